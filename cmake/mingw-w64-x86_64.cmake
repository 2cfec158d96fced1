# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX thread model):
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Builds journex_core, a static journex-cli.exe and the tests that need no Qt.
# Add -DCMAKE_CROSSCOMPILING_EMULATOR=wine64 to run the tests with ctest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(JOURNEX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${JOURNEX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JOURNEX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${JOURNEX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${JOURNEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that need nothing but the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
