file(SIZE "${FILE}" size)
math(EXPR kib "(${size} + 1023) / 1024")
message(STATUS "Stripped Kestrow.exe: ${size} bytes (${kib} KiB)")
