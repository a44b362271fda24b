# CPack settings: a Debian package with bin/varlok, the manual page, the
# copyright file and the changelog, or a zip of varlok.exe, the manual as
# text and LICENSE for the Windows build. The version is the project's; the
# time of every file is SOURCE_DATE_EPOCH, by default the last commit's
# (package_time.cmake.in).
#
#   cmake --build build/release && (cd build/release && cpack -G DEB)
#   ->  varlok_<version>_amd64.deb
#
# Tested by tests/packaging/debian_package.sh (unpacks the .deb, runs it and
# has lintian check it), tests/packaging/reproducible_package.sh (two builds
# give the same bytes) and tests/packaging/windows_zip.sh.
set(CPACK_PACKAGE_NAME varlok)
set(CPACK_PACKAGE_VENDOR "varlok developers")
set(CPACK_PACKAGE_CONTACT "${VARLOK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "filter that lists a public-domain software archive index as a table")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
configure_file(${PROJECT_SOURCE_DIR}/cmake/package_time.cmake.in
               ${PROJECT_BINARY_DIR}/package_time.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package_time.cmake)
# No mode in the package depends on the umask of whoever packs.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_staged_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_member_modes.cmake)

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
