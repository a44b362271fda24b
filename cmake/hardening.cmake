# The hardening a distribution expects of a program, for every ELF build:
# position-independent executable, read-only relocations bound at start-up
# (-z relro -z now), stack protector, and checked string and memory calls
# (_FORTIFY_SOURCE).
#
# _FORTIFY_SOURCE needs optimisation, so it is left out of Debug builds,
# and out of sanitizer builds, whose own checks it would hide. PE (the
# mingw-w64 build) has no RELRO; Windows builds get none of this.
if(WIN32)
  return()
endif()

# -fPIE rather than CMake's POSITION_INDEPENDENT_CODE, which compiles the
# static libraries with -fPIC and so keeps calls between their functions
# from being inlined.
add_compile_options(-fPIE -fstack-protector-strong)
add_link_options(-pie)
if(NOT VARLOK_SANITIZE)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
