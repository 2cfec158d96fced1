# The program's core is built in floors, one library per folder of src/,
# each using only the floors below it:
#
#   base <- journal <- link
#                   <- files <- filter, archive, settings, export <- commands
#                            filter, archive <- store <- commands
#
# journex_floor(FLOOR USES LOWER...) makes the library journex_FLOOR. Its
# sources see, through their include path, the headers of their own folder
# and of the floors it uses (and the floors those use), and nothing else:
# an #include of a higher floor's header from a lower floor does not
# compile. Each floor's path is a folder in the build made of links to the
# folders it may see. An include relative to the including file that
# climbs with ".." would go round those paths: the build refuses it
# (CheckIncludes.cmake) before any floor is compiled.

file(GLOB_RECURSE journex_floor_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.hpp ${PROJECT_SOURCE_DIR}/src/*.h)
set(journex_include_stamp ${PROJECT_BINARY_DIR}/floors/includes-checked.stamp)
add_custom_command(
  OUTPUT ${journex_include_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -DSTAMP=${journex_include_stamp}
          -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake
  DEPENDS ${journex_floor_sources} ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake
  COMMENT "Checking that no include climbs out of its folder"
  VERBATIM)
add_custom_target(journex_include_check DEPENDS ${journex_include_stamp})

function(journex_floor floor)
  cmake_parse_arguments(arg "" "" "USES" ${ARGN})
  add_library(journex_${floor} STATIC)
  add_dependencies(journex_${floor} journex_include_check)
  set(visible ${floor})
  foreach(lower IN LISTS arg_USES)
    if(NOT TARGET journex_${lower})
      message(FATAL_ERROR "floor ${floor} uses ${lower}, which is not a floor below it")
    endif()
    target_link_libraries(journex_${floor} PUBLIC journex_${lower})
    get_property(lower_visible GLOBAL PROPERTY JOURNEX_FLOOR_SEES_${lower})
    list(APPEND visible ${lower_visible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY JOURNEX_FLOOR_SEES_${floor} ${visible})

  set(dir ${PROJECT_BINARY_DIR}/floors/${floor})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(folder IN LISTS visible)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${dir}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(journex_${floor} PUBLIC ${dir})
endfunction()
