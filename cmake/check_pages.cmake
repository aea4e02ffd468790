# The build's check of the manual pages in the source tree (see install.cmake): each doc/NAME must
# be its template filled in as the build fills it for the package.
#   cmake -DFILLED=... -DCOMMITTED=... -DPAGES=korvale.1,... -DBUILD=... -P cmake/check_pages.cmake
string(REPLACE "," ";" pages "${PAGES}")
set(stale)
foreach(page IN LISTS pages)
  file(READ "${FILLED}/${page}" filled)
  set(committed "")
  if(EXISTS "${COMMITTED}/${page}")
    file(READ "${COMMITTED}/${page}" committed)
  endif()
  if(NOT committed STREQUAL filled)
    list(APPEND stale "doc/${page}")
  endif()
endforeach()
if(stale)
  list(JOIN stale ", " names)
  message(FATAL_ERROR "${names}: not the filled-in template (doc/NAME.in) of this release. "
                      "Write the pages with `cmake --build ${BUILD} --target korvale_manual_pages` "
                      "and commit them.")
endif()
