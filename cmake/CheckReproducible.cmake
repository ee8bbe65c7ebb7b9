# Run by ctest: fails when the stripped executable carries what makes one commit build to different bytes in
# another place or at another time: a link time in its header, or the path of the source or build folder.
#   cmake -DFILE=<stripped exe> -DFOLDERS=<folder>;<folder> -P CheckReproducible.cmake
cmake_minimum_required(VERSION 3.20)

# A little-endian 32-bit number at the offset, as hex digits in the order they are read.
function(read_dword offset out)
  file(READ "${FILE}" bytes OFFSET ${offset} LIMIT 4 HEX)
  string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" bytes "${bytes}")
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# The PE header starts where the DOS header's last field says; its time stamp is 8 bytes in.
read_dword(60 header)
math(EXPR stamp_offset "0x${header} + 8")
read_dword(${stamp_offset} stamp)
set(problems "")
if(NOT stamp STREQUAL "00000000")
  list(APPEND problems "a link time (0x${stamp}) in its header")
endif()

file(STRINGS "${FILE}" texts)
foreach(folder IN LISTS FOLDERS)
  foreach(text IN LISTS texts)
    string(FIND "${text}" "${folder}" at)
    if(at GREATER -1)
      list(APPEND problems "the path ${folder}")
      break()
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems ", " text)
  message(FATAL_ERROR "${FILE} carries ${text}")
endif()
message("No link time and no build path in ${FILE}")
