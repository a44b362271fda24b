# The part that the Linux cross toolchain files share (aarch64-linux-gnu.cmake,
# s390x-linux-gnu.cmake): Debian's cross g++ for VARLOK_CROSS_TRIPLET, its
# sysroot /usr/TRIPLET, and qemu-user to run what it builds on this machine.
#
# Nothing registers qemu with the kernel (binfmt_misc), so every target
# program is started through the emulator by name: CMake's
# CMAKE_CROSSCOMPILING_EMULATOR for the test binary (ctest and test
# discovery use it), and VARLOK_E2E_EMULATOR for the varlok that the
# end-to-end harness starts. The programs stay dynamically linked, as a
# distribution ships them; -L gives qemu the target's loader and libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VARLOK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VARLOK_CROSS_TRIPLET}-g++)

set(VARLOK_CROSS_SYSROOT /usr/${VARLOK_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${VARLOK_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VARLOK_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR})
if(VARLOK_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARLOK_QEMU} -L ${VARLOK_CROSS_SYSROOT})
  # -0 sets the argv[0] the program sees, so its messages start "varlok:"
  # as on a native run.
  set(VARLOK_E2E_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR} -0 varlok)
endif()
