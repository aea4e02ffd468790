# make uninstall: removes what `cmake --install BUILD_DIR --prefix PREFIX` puts under DESTDIR.
#   cmake -DBUILD_DIR=... -DPREFIX=... [-DDESTDIR=...] -P cmake/uninstall.cmake
# The list comes from installing the same build into a scratch folder, so it is exactly what make
# install installs for that PREFIX, whatever was installed before and wherever. The program's own
# folders (named korvale, such as its documentation folder) go too once they are empty; no other
# folder is touched.
foreach(required BUILD_DIR PREFIX)
  if(NOT ${required})
    message(FATAL_ERROR "uninstall.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT IS_ABSOLUTE "${PREFIX}")
  message(FATAL_ERROR "PREFIX must be an absolute path: ${PREFIX}")
endif()
get_filename_component(stage "${BUILD_DIR}/uninstall-stage" ABSOLUTE)
file(REMOVE_RECURSE "${stage}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${stage}" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
  OUTPUT_QUIET
  RESULT_VARIABLE staged)
if(NOT staged EQUAL 0)
  message(FATAL_ERROR "the list of installed files could not be made")
endif()

# Paths below the prefix: the prefix itself may hold «korvale» (/opt/korvale) and is never removed.
set(root "${stage}${PREFIX}")
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
set(own_folders)
foreach(file IN LISTS files)
  set(installed "${DESTDIR}${PREFIX}/${file}")
  if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
    message(STATUS "Removing: ${installed}")
    file(REMOVE "${installed}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  while(folder MATCHES "(^|/)korvale(/|$)")
    list(APPEND own_folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()

# Deepest first, so that a folder is empty once the folders in it are gone.
list(REMOVE_DUPLICATES own_folders)
list(SORT own_folders ORDER DESCENDING)
foreach(folder IN LISTS own_folders)
  set(installed "${DESTDIR}${PREFIX}/${folder}")
  file(GLOB left "${installed}/*")
  if(IS_DIRECTORY "${installed}" AND NOT left)
    message(STATUS "Removing: ${installed}/")
    file(REMOVE_RECURSE "${installed}")
  endif()
endforeach()
file(REMOVE_RECURSE "${stage}")
