# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers, the posix thread variant
# (std::thread and std::mutex need it). scripts/windows.sh passes this file to CMake together with
# the wx-config of the toolkit it built for Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VQN4_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VQN4_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VQN4_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${VQN4_MINGW_HOST}-windres)

# Libraries and headers come from the MinGW tree only, programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VQN4_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static, the compiler's own runtime and the thread library included: the programs run
# without a DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and gtest_discover_tests run the programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine.sh)
