# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX thread model):
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Builds journex_core, a static journex-cli.exe and the tests that need no
# Qt; with Qt built for Windows (scripts/windows-qt.sh) named in
# CMAKE_PREFIX_PATH, plus QT_HOST_PATH=/usr and
# QT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake, also journex.exe
# and its tests. Add -DCMAKE_CROSSCOMPILING_EMULATOR=wine64 to run the
# tests with ctest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(JOURNEX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${JOURNEX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JOURNEX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${JOURNEX_MINGW_PREFIX}-windres)

# Qt for Windows lives outside the compiler's own folder: its prefix, given
# in CMAKE_PREFIX_PATH, is searched as a root of its own.
set(CMAKE_FIND_ROOT_PATH /usr/${JOURNEX_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs without Qt link the compiler's runtime statically and need
# nothing but the system's own DLLs; those with Qt share the runtime DLLs
# Qt's DLLs use (the JOURNEX_QT_RUNTIME target property).
add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:JOURNEX_QT_RUNTIME>>>:-static>")
