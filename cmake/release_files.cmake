# The files that go beside the program: the manual page with the project's
# version, the licence, and for the Debian package its copyright file (the
# licence in the machine-readable format) and its changelog (NEWS.md).
# The page, the copyright file and the changelog are written at configure
# time; a change of their sources configures again.
#
#   build/release/varlok.1                  the manual page
#   build/release/doc/varlok.1.gz           installed as share/man/man1/varlok.1.gz
#   build/release/doc/copyright             installed as share/doc/varlok/copyright
#   build/release/doc/changelog.gz          installed as share/doc/varlok/changelog.gz
set(VARLOK_MAINTAINER "varlok developers <varlok@example.org>")
set(VARLOK_MANUAL ${PROJECT_BINARY_DIR}/varlok.1)
configure_file(${PROJECT_SOURCE_DIR}/man/varlok.1.in ${VARLOK_MANUAL} @ONLY)

if(WIN32)
  # The zip: the manual page as it is, and the licence at its top.
  install(FILES ${VARLOK_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  return()
endif()

set(varlok_doc ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${varlok_doc})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS.md)

# gzip -n: no name and no time stamp, so the same sources give the same bytes.
find_program(VARLOK_GZIP gzip REQUIRED)
function(varlok_gzip input output)
  execute_process(COMMAND ${VARLOK_GZIP} -9n -c ${input} OUTPUT_FILE ${output}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${input} failed")
  endif()
endfunction()
varlok_gzip(${VARLOK_MANUAL} ${varlok_doc}/varlok.1.gz)

include(${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake)
varlok_debian_changelog(${PROJECT_SOURCE_DIR}/NEWS.md ${varlok_doc}/changelog
                        "${VARLOK_MAINTAINER}")
varlok_gzip(${varlok_doc}/changelog ${varlok_doc}/changelog.gz)

# The copyright file: the licence's notice and terms, each line of the terms
# indented by one blank and an empty line written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
set(notice "")
set(terms "")
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(notice "${CMAKE_MATCH_1}")
  elseif(notice AND line STREQUAL "")
    string(APPEND terms " .\n")
  elseif(notice)
    string(APPEND terms " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" terms "${terms}")
file(WRITE ${varlok_doc}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: varlok\n"
     "\n"
     "Files: *\n"
     "Copyright: ${notice}\n"
     "License: Expat\n"
     "${terms}")

install(FILES ${varlok_doc}/varlok.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${varlok_doc}/copyright ${varlok_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
