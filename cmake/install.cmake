# Installation and the Debian package: both programs, their manual pages and that of the network
# file (with the release's version and date, compressed), their Bash completion and the
# documentation folder: README, the licence as the copyright file, the changelog and the sample
# network DEMO as an example.
include(GNUInstallDirs)

find_program(KORVALE_GZIP gzip REQUIRED)
set(compressed_docs)
# Compressed as Debian's packaging tools compress: at the highest level, without name or time.
function(korvale_compressed source)
  get_filename_component(name ${source} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${KORVALE_GZIP} -9 -n -k -f ${name}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/doc
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(compressed_docs ${compressed_docs} ${compressed} PARENT_SCOPE)
endfunction()

# Bash completion for both programs, in bash-completion's folder: the completionsdir its
# pkg-config file names, with this installation's data folder for bash-completion's own (so that
# it lies under the prefix: /usr/share/bash-completion/completions for the package), else
# share/bash-completion/completions under the prefix. bash-completion loads a program's script
# from there the first time the program is completed.
set(KORVALE_COMPLETIONS_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
execute_process(
  COMMAND ${PKG_CONFIG_EXECUTABLE} --define-variable=prefix=${CMAKE_INSTALL_PREFIX}
          --define-variable=datadir=${CMAKE_INSTALL_FULL_DATADIR} --variable=completionsdir bash-completion
  OUTPUT_VARIABLE completions_dir
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE completions_found)
if(completions_found EQUAL 0 AND IS_ABSOLUTE "${completions_dir}")
  file(RELATIVE_PATH completions_dir ${CMAKE_INSTALL_PREFIX} ${completions_dir})
  if(NOT completions_dir MATCHES "^\\.\\./" AND NOT completions_dir STREQUAL "")
    set(KORVALE_COMPLETIONS_DIR ${completions_dir})
  endif()
endif()
set(KORVALE_FULL_COMPLETIONS_DIR ${CMAKE_INSTALL_PREFIX}/${KORVALE_COMPLETIONS_DIR})

# The manual pages are templates, doc/NAME.in, filled in with the release's version and date and
# the documentation and completion folders of this installation.
set(manual_pages korvale.1 korvale-net.1 korvale.5)
foreach(page IN LISTS manual_pages)
  configure_file(${PROJECT_SOURCE_DIR}/doc/${page}.in ${PROJECT_BINARY_DIR}/doc/${page} @ONLY)
  korvale_compressed(${PROJECT_BINARY_DIR}/doc/${page})
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/doc/changelog ${PROJECT_BINARY_DIR}/doc/changelog COPYONLY)
korvale_compressed(${PROJECT_BINARY_DIR}/doc/changelog)

# The source tree holds each page filled in too (doc/NAME, readable with `man ./doc/korvale.1`),
# in the package's form: the documentation folder /usr/share/doc/korvale, the completion folder
# /usr/share/bash-completion/completions. The build checks that they are the templates filled in
# for this release, and fails when one is not; the target korvale_manual_pages writes them. It
# checks rather than writes because a build must leave the source tree alone: the tree may be
# read-only (a packager's unpacked source), several build folders (the presets, the package)
# build from one tree at once and would race to write the same files, and a file changed by a
# build would show up as a change nobody made. A new release in doc/changelog thus fails the
# build until its pages are written and committed with it.
function(korvale_source_page page)
  set(CMAKE_INSTALL_FULL_DOCDIR /usr/share/doc/${PROJECT_NAME})
  set(KORVALE_FULL_COMPLETIONS_DIR /usr/share/bash-completion/completions)
  configure_file(${PROJECT_SOURCE_DIR}/doc/${page}.in ${PROJECT_BINARY_DIR}/doc/source/${page} @ONLY)
endfunction()
set(source_pages)
set(committed_pages)
foreach(page IN LISTS manual_pages)
  korvale_source_page(${page})
  list(APPEND source_pages ${PROJECT_BINARY_DIR}/doc/source/${page})
  # A page missing from the tree is no dependency (make would stop at it); the check names it.
  if(EXISTS ${PROJECT_SOURCE_DIR}/doc/${page})
    list(APPEND committed_pages ${PROJECT_SOURCE_DIR}/doc/${page})
  endif()
endforeach()
string(JOIN "," page_names ${manual_pages})
set(pages_checked ${PROJECT_BINARY_DIR}/doc/source/checked)
add_custom_command(
  OUTPUT ${pages_checked}
  COMMAND ${CMAKE_COMMAND} -DFILLED=${PROJECT_BINARY_DIR}/doc/source -DCOMMITTED=${PROJECT_SOURCE_DIR}/doc
          -DPAGES=${page_names} -DBUILD=${PROJECT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_pages.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${pages_checked}
  DEPENDS ${source_pages} ${committed_pages} ${PROJECT_SOURCE_DIR}/cmake/check_pages.cmake
  COMMENT "Checking the manual pages of the source tree"
  VERBATIM)
add_custom_target(korvale_docs ALL DEPENDS ${compressed_docs} ${pages_checked})
add_custom_target(korvale_manual_pages
  COMMAND ${CMAKE_COMMAND} -E copy ${source_pages} ${PROJECT_SOURCE_DIR}/doc
  COMMENT "Writing the manual pages of the source tree from their templates"
  VERBATIM)

install(TARGETS korvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/doc/korvale.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/doc/korvale.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
if(TARGET korvale-net)
  install(TARGETS korvale-net RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/doc/korvale-net.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/completion/korvale DESTINATION ${KORVALE_COMPLETIONS_DIR})
if(TARGET korvale-net)
  install(FILES ${PROJECT_SOURCE_DIR}/completion/korvale-net DESTINATION ${KORVALE_COMPLETIONS_DIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/demo/DEMO DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR "DEB")
# The package installs where the build was configured to, so that the manual pages name the
# package's own paths (make package configures /usr).
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PACKAGE_NAME "korvale")
set(CPACK_PACKAGE_VENDOR "QUILLSTAR")
set(CPACK_PACKAGE_CONTACT "${KORVALE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build, inspect and document a network of neural nodes")
set(CPACK_PACKAGE_DESCRIPTION [=[
KORVALE is a full-screen program for the terminal with which one person builds
a directed network of up to 50 numbered neural nodes, each with a one-line
description, linked by directed links that carry numeric values. It lists the
nodes in use, shows what a node links to and which nodes link to it, finds the
'free space' nodes and every path from one node to another with its Path Sum,
saves networks to text files and prints reports through the print spooler.

korvale-net answers the same questions about saved network files on the
command line, counts and ranks their paths, draws a network as a Graphviz
graph, and exchanges networks with other network tools as JSON, GraphML or
CSV.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Reports are printed with lp; korvale-net's pictures are drawn with Graphviz.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "graphviz")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
