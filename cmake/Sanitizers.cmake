# Two instrumented builds, each in a build directory of its own:
#   VQN4_SANITIZE  every target under AddressSanitizer (with leak checks) and
#                  UndefinedBehaviorSanitizer; the first finding ends the program.
#   VQN4_FUZZ      clang only: the fuzz targets under fuzz/ with libFuzzer, and the libraries they
#                  link instrumented for coverage and with the same sanitizers.
# wxWidgets and the system libraries stay as Debian built them.

option(VQN4_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VQN4_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

set(VQN4_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
# A long fuzz run may leave out "address" for speed, and replay what it found with it.
set(VQN4_FUZZ_SANITIZERS "address,undefined" CACHE STRING "Sanitizers of the fuzz build")

if(VQN4_SANITIZE)
  add_compile_options(${VQN4_SANITIZER_FLAGS})
  add_link_options(${VQN4_SANITIZER_FLAGS})
endif()

if(VQN4_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VQN4_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(fuzz_flags -fsanitize=${VQN4_FUZZ_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(-fsanitize=fuzzer-no-link ${fuzz_flags})
  add_link_options(${fuzz_flags})
endif()
