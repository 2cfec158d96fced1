# Run by the build (cmake -P) before any floor is compiled: no #include in
# src/ may climb out of its folder with "..". The floors' include paths
# (Floors.cmake) keep a lower floor from naming a higher floor's header;
# a path relative to the including file would go round them.
#
#   cmake -DSOURCE_DIR=<src> -DSTAMP=<file> -P CheckIncludes.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.h")
set(climbing "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    string(STRIP "${line}" line)
    string(APPEND climbing "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(climbing)
  message(FATAL_ERROR "an include climbs out of its folder (name the floor's header from the "
                      "floor's own folder, e.g. \"files/line_io.hpp\"):${climbing}")
endif()
file(TOUCH "${STAMP}")
