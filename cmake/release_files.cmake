# The files that go beside the program: the manual page with the project's
# version and its release date from NEWS.md, the licence, and for the Debian
# package its copyright file (the licence in the machine-readable format) and
# its changelog (NEWS.md); for the Windows zip the manual rendered as text.
# They are written at configure time; a change of their sources configures
# again.
#
#   build/release/varlok.1                  the manual page
#   build/release/doc/varlok.1.gz           installed as share/man/man1/varlok.1.gz
#   build/release/doc/copyright             installed as share/doc/varlok/copyright
#   build/release/doc/changelog.gz          installed as share/doc/varlok/changelog.gz
#   build/windows/doc/varlok.txt            the zip's bin/varlok.txt, CR LF
#   build/windows/doc/LICENSE               the zip's LICENSE, CR LF
set(VARLOK_MAINTAINER "varlok developers <varlok@example.org>")
include(${PROJECT_SOURCE_DIR}/cmake/release_date.cmake)
varlok_release_date(${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_VERSION} VARLOK_RELEASE_DATE
                    VARLOK_RELEASE_EPOCH)
set(VARLOK_MANUAL ${PROJECT_BINARY_DIR}/varlok.1)
configure_file(${PROJECT_SOURCE_DIR}/man/varlok.1.in ${VARLOK_MANUAL} @ONLY)
set(varlok_doc ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${varlok_doc})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS.md)

# Directories made by the installation are rwxr-xr-x whatever the umask of
# whoever builds, as a package's must be.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# strip leaves the .comment section, the compilers' names and versions,
# which a shipped program has no use for.
if(CMAKE_OBJCOPY)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:varlok>\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
endif()

if(WIN32)
  # The zip: the manual as plain text beside varlok.exe and the licence at
  # its top, both with the line ends of Windows text. mandoc draws bold and
  # underlined letters by overstriking (letter, backspace, letter); the text
  # keeps the letters alone.
  find_program(VARLOK_MANDOC mandoc REQUIRED)
  execute_process(COMMAND ${VARLOK_MANDOC} -T ascii ${VARLOK_MANUAL} OUTPUT_VARIABLE manual_text
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "mandoc could not render ${VARLOK_MANUAL}")
  endif()
  string(ASCII 8 backspace)
  string(REGEX REPLACE ".${backspace}" "" manual_text "${manual_text}")
  string(REPLACE "\n" "\r\n" manual_text "${manual_text}")
  file(WRITE ${varlok_doc}/varlok.txt "${manual_text}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
  string(REPLACE "\n" "\r\n" licence_text "${licence_text}")
  file(WRITE ${varlok_doc}/LICENSE "${licence_text}")
  install(FILES ${varlok_doc}/varlok.txt DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${varlok_doc}/LICENSE DESTINATION .)
  return()
endif()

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
