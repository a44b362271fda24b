# Cross-compiles varlok for 64-bit Windows consoles with Debian's mingw-w64
# toolchain (package g++-mingw-w64-x86-64). Used by the `windows` preset:
#
#   cmake --preset windows && cmake --build --preset windows
#   WINEDEBUG=-all wine build/windows/varlok.exe -f examples/murvex.idx
#
# Covered by scripts/test-windows.sh, which runs the end-to-end suite
# against the resulting varlok.exe under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARLOK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARLOK_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VARLOK_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${VARLOK_MINGW_TRIPLET}-windres)

# Headers and libraries come from the cross sysroot only; programs (cmake's
# own helpers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VARLOK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Lets `ctest` or a custom command run the cross-built program on Linux.
find_program(VARLOK_WINE NAMES wine64 wine)
if(VARLOK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARLOK_WINE})
endif()
