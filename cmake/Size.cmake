# Prints the stripped executable's size; with a ceiling, as ctest runs it, fails when the size is above it.
#   cmake -DFILE=<stripped exe> [-DCEILING=<bytes>] -P Size.cmake
cmake_minimum_required(VERSION 3.20)
file(SIZE "${FILE}" size)
math(EXPR kib "(${size} + 1023) / 1024")
if(NOT DEFINED CEILING)
  message(STATUS "Stripped Kestrow.exe: ${size} bytes (${kib} KiB)")
elseif(size GREATER CEILING)
  math(EXPR over "${size} - ${CEILING}")
  message(FATAL_ERROR "Stripped Kestrow.exe: ${size} bytes, ${over} over the ceiling of ${CEILING}")
else()
  math(EXPR room "${CEILING} - ${size}")
  message("Stripped Kestrow.exe: ${size} bytes (${kib} KiB), ${room} under the ceiling of ${CEILING}")
endif()
