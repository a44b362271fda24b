# Run by cpack after it packs (CPACK_POST_BUILD_SCRIPTS). A .deb is an ar
# archive of three members, and cpack gives each the mode of the file it
# wrote for it, so the umask of whoever packs would show in the package's
# bytes. Each member's mode becomes rw-r--r--, in place: an ar member's
# 60-byte header holds the mode as 8 octal digits and blanks at offset 40
# and its size as 10 decimal digits and blanks at offset 48.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  find_program(varlok_dd dd REQUIRED)
  set(varlok_mode_field "${CPACK_TEMPORARY_DIRECTORY}/ar-member-mode")
  file(WRITE "${varlok_mode_field}" "100644  ")
  file(SIZE "${package}" package_size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  set(offset 8)
  while(offset LESS package_size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    math(EXPR mode_offset "${offset} + 40")
    execute_process(COMMAND "${varlok_dd}" "if=${varlok_mode_field}" "of=${package}" bs=1
                            "seek=${mode_offset}" conv=notrunc status=none
                    COMMAND_ERROR_IS_FATAL ANY)
    # Members begin at even offsets.
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
