# The program's layers: one static library per folder, korvale_NAME from NAME/, with dependencies
# that point down only.
#
# A layer's headers are included as "NAME/header.h" through an include folder of the build that
# holds NAME alone, and a library sees the include folders of the layers it takes and of nothing
# else. So a source sees only its own layer and the layers its library takes: an include that
# points up, or to a layer not taken, is not found and the build fails there.
#
# Layers are defined lowest first; a layer may take only layers defined before it, so the order of
# definition is the order of the layers and no dependency can point up or go round in a circle.

set_property(GLOBAL PROPERTY KORVALE_LAYERS "")  # the layers defined so far, lowest first
set(KORVALE_LAYER_ROOTS ${PROJECT_BINARY_DIR}/layers)
file(REMOVE_RECURSE ${KORVALE_LAYER_ROOTS})

# korvale_layer(NAME SOURCES source... [DEPENDS layer...] [LIBRARIES target...])
#   SOURCES    the layer's sources, every one of them in NAME/
#   DEPENDS    the lower layers it takes (their names, without korvale_)
#   LIBRARIES  other libraries it takes (packages)
function(korvale_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "SOURCES;DEPENDS;LIBRARIES")
  get_property(defined GLOBAL PROPERTY KORVALE_LAYERS)
  if(name IN_LIST defined)
    message(FATAL_ERROR "The layer ${name} is defined twice")
  endif()
  foreach(dependency IN LISTS layer_DEPENDS)
    if(NOT dependency IN_LIST defined)
      message(FATAL_ERROR "The layer ${name} takes ${dependency}, which is no layer below it")
    endif()
  endforeach()
  foreach(source IN LISTS layer_SOURCES)
    if(NOT source MATCHES "^${name}/")
      message(FATAL_ERROR "The layer ${name} lists ${source}, which lies outside ${name}/")
    endif()
  endforeach()

  set(root ${KORVALE_LAYER_ROOTS}/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${name} ${root}/${name} SYMBOLIC)

  add_library(korvale_${name} STATIC ${layer_SOURCES})
  target_include_directories(korvale_${name} PUBLIC ${root})
  list(TRANSFORM layer_DEPENDS PREPEND korvale_)
  target_link_libraries(korvale_${name} PUBLIC ${layer_DEPENDS} ${layer_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY KORVALE_LAYERS ${name})
endfunction()
