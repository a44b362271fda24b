# CPack settings: a Debian package with bin/varlok, the manual page, the
# copyright file and the changelog, or a zip of varlok.exe, the manual page
# and LICENSE for the Windows build. The version is the project's.
#
#   cmake --build build/release && (cd build/release && cpack -G DEB)
#   ->  varlok_<version>_amd64.deb
#
# Tested by tests/packaging/debian_package.sh (unpacks the .deb, runs it and
# has lintian check it).
set(CPACK_PACKAGE_NAME varlok)
set(CPACK_PACKAGE_VENDOR "varlok developers")
set(CPACK_PACKAGE_CONTACT "${VARLOK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "filter that lists a public-domain software archive index as a table")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps (package dpkg-dev) derives the libc6 and libstdc++6
# dependencies, with their versions, from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "varlok reads the index of a public-domain software archive, one record per\n\
line, selects lines with a small regular-expression engine of its own and\n\
prints them as a table under a heading for each directory.")

include(CPack)
