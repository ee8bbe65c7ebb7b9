# The build's own guards, checked: the window reach check names every call of its fixture (a name dropped from
# its lists fails here), and the size ceiling is the figure docs/ARCHITECTURE.md gives (a ceiling set ten
# times too large fails here).
#   cmake -DROOT=<source dir> -P CheckGuards.cmake
cmake_minimum_required(VERSION 3.20)
set(fixture ${ROOT}/tests/guards/reach)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${fixture} -P ${ROOT}/cmake/CheckWindowReach.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "the window reach check passed its fixture, which reaches other windows on every line")
endif()
set(missed "")
foreach(unit src/app/Planted.cpp src/vcl/Planted.cpp)
  file(STRINGS ${fixture}/${unit} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^    ::([A-Za-z]+)\\(")
      if(NOT err MATCHES "${unit}:${number}: ${CMAKE_MATCH_1} in ")
        list(APPEND missed "${unit}:${number} ${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
endforeach()
if(missed)
  message(FATAL_ERROR "the window reach check let these calls through: ${missed}")
endif()

file(READ ${ROOT}/src/CMakeLists.txt build_text)
if(NOT build_text MATCHES "set\\(KESTROW_SIZE_CEILING ([0-9]+)\\)")
  message(FATAL_ERROR "no size ceiling in src/CMakeLists.txt")
endif()
set(ceiling ${CMAKE_MATCH_1})
# The documented figure with its thousands separated by commas, as the page writes it.
string(REGEX REPLACE "([0-9])([0-9][0-9][0-9])$" "\\1,\\2" shown "${ceiling}")
file(READ ${ROOT}/docs/ARCHITECTURE.md architecture)
# The page's lines are wrapped anywhere: any run of white space stands for one.
if(NOT architecture MATCHES "ceiling of[ \t\r\n]+[0-9]+[ \t\r\n]+KiB[ \t\r\n]+\\(${shown}[ \t\r\n]+bytes")
  message(FATAL_ERROR "the size ceiling, ${ceiling} bytes, is not the one docs/ARCHITECTURE.md gives")
endif()
message(STATUS "The reach check names every call of its fixture; the size ceiling is the documented ${shown} bytes")
