# The build's own guards, checked: the window reach check names every call of its fixture (a name dropped from
# its lists fails here), the size ceiling is the figure docs/ARCHITECTURE.md gives (a ceiling set ten times too
# large fails here), and the size check fails a file ten times its ceiling (a comparison that accepts any figure
# fails here).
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

# The size check's own comparison, over two files of its own: one ten times the ceiling must fail it, one of the
# ceiling's size exactly must pass.
string(RANDOM LENGTH 12 tag)
set(fixture_file ${CMAKE_CURRENT_BINARY_DIR}/kestrow-size-fixture-${tag}.bin)
math(EXPR blocks "${ceiling} / 1024")
math(EXPR rest "${ceiling} % 1024")
string(REPEAT "K" 1024 block)
string(REPEAT "${block}" ${blocks} body)
string(REPEAT "K" ${rest} tail)
foreach(times 10 1)
  file(WRITE ${fixture_file} "")
  foreach(i RANGE 1 ${times})
    file(APPEND ${fixture_file} "${body}${tail}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DFILE=${fixture_file} -DCEILING=${ceiling} -P ${ROOT}/cmake/Size.cmake
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(times EQUAL 10 AND result EQUAL 0)
    file(REMOVE ${fixture_file})
    message(FATAL_ERROR "the size check passed a file ten times its ceiling")
  elseif(times EQUAL 1 AND NOT result EQUAL 0)
    file(REMOVE ${fixture_file})
    message(FATAL_ERROR "the size check failed a file of its ceiling's size")
  endif()
endforeach()
file(REMOVE ${fixture_file})
message(STATUS "The reach check names every call of its fixture; the size ceiling is the documented ${shown} bytes "
               "and the size check fails a file ten times over it")
