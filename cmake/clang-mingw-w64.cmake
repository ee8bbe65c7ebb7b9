# Cross build for 64-bit Windows with clang 14 and lld over MinGW-w64's headers and import libraries and the
# posix-threads GCC's libstdc++: a second compiler for the same sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET x86_64-w64-windows-gnu)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-windows-gnu)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_SYSROOT /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Clang looks for GCC's files under a directory named by a plain version number; Debian's is "12-posix", which it
# skips, so it would fall back to the host's C++ headers. Name GCC's directory outright.
set(KESTROW_MINGW_GCC_DIR /usr/lib/gcc/x86_64-w64-mingw32/12-posix)
string(JOIN " " CMAKE_CXX_FLAGS_INIT -stdlib++-isystem ${KESTROW_MINGW_GCC_DIR}/include/c++
       -stdlib++-isystem ${KESTROW_MINGW_GCC_DIR}/include/c++/x86_64-w64-mingw32)
# -pthread puts winpthread inside the link's library group, where GCC's own driver puts it: libstdc++ and
# libgcc_eh of the posix-threads GCC call into it. Clang's driver picks the host's ld by default; lld is its own.
string(JOIN " " KESTROW_CLANG_LINK_FLAGS -fuse-ld=lld -pthread -L${KESTROW_MINGW_GCC_DIR})
set(CMAKE_EXE_LINKER_FLAGS_INIT "${KESTROW_CLANG_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${KESTROW_CLANG_LINK_FLAGS}")

# Tests run under Wine; the test script provides the prefix and the display.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
