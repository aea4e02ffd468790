# Installation and the Debian package.
include(GNUInstallDirs)

install(TARGETS korvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/korvale.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET korvale-net)
  install(TARGETS korvale-net RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/korvale-net.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "korvale")
set(CPACK_PACKAGE_VENDOR "QUILLSTAR")
set(CPACK_PACKAGE_CONTACT "QUILLSTAR <support@quillstar.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Build, inspect and document a network of neural nodes")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
