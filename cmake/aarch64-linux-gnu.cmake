# Cross-compiles varlok and its tests for 64-bit Arm Linux with Debian's
# g++-aarch64-linux-gnu, run under qemu-aarch64 (package qemu-user). There
# the vector code runs as NEON, and the bit mask of a block of bytes comes
# from its word-arithmetic twin. Used by the `aarch64` preset:
#
#   cmake --preset aarch64 && cmake --build --preset aarch64 && ctest --preset aarch64
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VARLOK_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
