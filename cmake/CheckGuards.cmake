# The build's own guards, checked: the window reach check names every call of its fixture (a name dropped from
# its lists fails here), and the size check passes a file of its ceiling's size and fails one a byte or ten times
# longer (a comparison that accepts any figure, or one off by a byte, fails here).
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

include(${ROOT}/cmake/SizeCeiling.cmake)
set(ceiling ${KESTROW_SIZE_CEILING})

# The size check's own comparison, over files of its own: one of the ceiling's size exactly must pass it, one a
# byte longer and one ten times as long must fail it.
string(RANDOM LENGTH 12 tag)
set(fixture_file ${CMAKE_CURRENT_BINARY_DIR}/kestrow-size-fixture-${tag}.bin)
math(EXPR blocks "${ceiling} / 1024")
math(EXPR rest "${ceiling} % 1024")
string(REPEAT "K" 1024 block)
string(REPEAT "${block}" ${blocks} body)
string(REPEAT "K" ${rest} tail)
# Each file's size and whether the check must pass it.
foreach(case "1;0;pass" "1;1;fail" "10;0;fail")
  list(GET case 0 times)
  list(GET case 1 extra)
  list(GET case 2 expected)
  file(WRITE ${fixture_file} "")
  foreach(i RANGE 1 ${times})
    file(APPEND ${fixture_file} "${body}${tail}")
  endforeach()
  if(extra)
    file(APPEND ${fixture_file} "K")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DFILE=${fixture_file} -DCEILING=${ceiling} -P ${ROOT}/cmake/Size.cmake
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if((expected STREQUAL "pass" AND NOT result EQUAL 0) OR (expected STREQUAL "fail" AND result EQUAL 0))
    file(REMOVE ${fixture_file})
    message(FATAL_ERROR "the size check did not ${expected} a file of ${times} x ${ceiling} + ${extra} bytes")
  endif()
endforeach()
file(REMOVE ${fixture_file})
message(STATUS "The reach check names every call of its fixture; the size check holds a file to its ceiling, "
               "${ceiling} bytes, to the byte")
