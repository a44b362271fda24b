# The hardening a distribution expects of a program: stack protector and
# checked string and memory calls (_FORTIFY_SOURCE) everywhere; for ELF
# builds also a position-independent executable with read-only relocations
# bound at start-up (-z relro -z now). PE, the mingw-w64 build, has no
# RELRO, and its linker marks the program for address randomisation itself.
#
# _FORTIFY_SOURCE needs optimisation, so it is left out of Debug builds,
# and out of sanitizer builds, whose own checks it would hide.
# At the link too: there mingw-w64 brings in libssp, which holds the checks.
add_compile_options(-fstack-protector-strong)
add_link_options(-fstack-protector-strong)
if(NOT VARLOK_SANITIZE)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
if(WIN32)
  return()
endif()

# -fPIE rather than CMake's POSITION_INDEPENDENT_CODE, which compiles the
# static libraries with -fPIC and so keeps calls between their functions
# from being inlined.
add_compile_options(-fPIE)
add_link_options(-pie LINKER:-z,relro LINKER:-z,now)
