# Every choice the build makes by platform, in one place: which system the
# programs are for, whether the Qt parts are built, whether this is a
# sanitizer or fuzzing build, which serial adapter each program reads
# through, how journex-cli is linked, and the compiler's settings.
#
# What the rest of the build reads:
#   JOURNEX_WINDOWS        the programs are for Windows (mingw-w64)
#   JOURNEX_WITH_QT        the window, the PDF report and Qt's serial adapter
#   JOURNEX_SANITIZED      built with sanitizers (the fuzzing build too)
#   JOURNEX_NATIVE_PORT    the system's own serial adapter (journex-cli's):
#                          journex_com_port on Windows, journex_posix_port
#   JOURNEX_WINDOW_PORT    the window's adapter: the native one on Windows,
#                          Qt SerialPort's elsewhere (journex_serial)
#   JOURNEX_STATIC_CLI     journex-cli carries its C++ runtime inside (Linux)
# and journex_platform_sources(TARGET WINDOWS ... POSIX ...), which adds the
# sources of the system built for.

option(JOURNEX_WITH_QT "Build the parts that need Qt (serial port adapter, desktop program)" ON)
option(JOURNEX_WERROR "Treat compiler warnings as errors (on in the test command and CI)" OFF)

set(JOURNEX_WINDOWS ${WIN32})

set(JOURNEX_SANITIZED OFF)
if(JOURNEX_FUZZ OR CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(JOURNEX_SANITIZED ON)
endif()

if(JOURNEX_WINDOWS)
  set(JOURNEX_NATIVE_PORT journex_com_port)
  set(JOURNEX_WINDOW_PORT journex_com_port)
else()
  set(JOURNEX_NATIVE_PORT journex_posix_port)
  set(JOURNEX_WINDOW_PORT journex_serial)
endif()

function(journex_platform_sources target)
  cmake_parse_arguments(arg "" "" "WINDOWS;POSIX" ${ARGN})
  if(JOURNEX_WINDOWS)
    target_sources(${target} PRIVATE ${arg_WINDOWS})
  else()
    target_sources(${target} PRIVATE ${arg_POSIX})
  endif()
endfunction()

# --- the compiler ------------------------------------------------------------
if(MSVC)
  # The sources are UTF-8 (the program's fixed texts among them).
  add_compile_options(/utf-8 /W3 /permissive- /Zc:__cplusplus)
  if(JOURNEX_WERROR)
    add_compile_options(/WX)
  endif()
else()
  add_compile_options(-Wall -Wextra)
  if(JOURNEX_WERROR)
    add_compile_options(-Werror)
  endif()
endif()
# GCC 12 at -O3 (the Release build) warns falsely about overlapping copies
# inside std::string's own concatenation (GCC bugs 105329 and 105651); later
# GCC versions no longer report it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
if(JOURNEX_WINDOWS)
  add_compile_definitions(NOMINMAX _CRT_SECURE_NO_WARNINGS)
endif()
# Every function and object in a section of its own, and the linker leaves
# out those no program uses: the statically linked journex-cli is a quarter
# smaller, and every command maps that much less of it at start-up. Off for
# coverage builds, whose reports would then leave out the code no program
# links.
option(JOURNEX_DROP_UNUSED_CODE "Leave unused functions out of the Linux programs" ON)
if(JOURNEX_DROP_UNUSED_CODE AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT JOURNEX_FUZZ)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
endif()

if(JOURNEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "JOURNEX_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Everything is instrumented for coverage and built with the address and
  # undefined-behaviour sanitizers; the fuzz programs add the engine.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# On Linux journex-cli carries the C++ runtime inside and needs only the C
# library to start: every command then starts as fast as a small C
# program, without loading and relocating the C++ runtime's shared
# libraries (a few milliseconds a command, most of a small file's time).
# libpq, which Debian ships only as a shared library, is loaded when a
# server book is used. Sanitizer builds cannot link so.
set(journex_static_cli_default OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT JOURNEX_SANITIZED)
  set(journex_static_cli_default ON)
endif()
option(JOURNEX_STATIC_CLI "Link the C++ runtime into journex-cli (Linux)" ${journex_static_cli_default})

# --- libraries found per platform ----------------------------------------------
if(CMAKE_CROSSCOMPILING)
  # Debian's package file for CLI11 puts the host's whole include folder on
  # the compiler's path, where the host's C headers would win over the
  # target's. CLI11 is header-only: its headers alone are staged instead.
  find_path(JOURNEX_CLI11_INCLUDE_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  file(COPY ${JOURNEX_CLI11_INCLUDE_DIR}/CLI DESTINATION ${CMAKE_BINARY_DIR}/cli11/include)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 INTERFACE ${CMAKE_BINARY_DIR}/cli11/include)
else()
  find_package(CLI11 CONFIG REQUIRED)
endif()
