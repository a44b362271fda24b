# Cross-compiles varlok and its tests for IBM Z Linux with Debian's
# g++-s390x-linux-gnu, run under qemu-s390x (package qemu-user). s390x is
# big-endian: the byte-order switch of the word and block code takes its
# other branch there; and Debian's default processor level has no vector
# unit, so g++ lowers the vector code to plain words. Used by the `s390x`
# preset:
#
#   cmake --preset s390x && cmake --build --preset s390x && ctest --preset s390x
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VARLOK_CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
