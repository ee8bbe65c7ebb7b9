# Shared compile settings: C++20, warnings on, and on Windows a Unicode, statically linked program.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_library(kestrow_options INTERFACE)
target_compile_options(kestrow_options INTERFACE -Wall -Wextra)
if(WIN32)
  target_compile_definitions(kestrow_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                             _WIN32_WINNT=0x0601 WINVER=0x0601)
  # A bare Windows has no MinGW runtime DLLs: link libgcc, libstdc++ and winpthread in.
  target_link_options(kestrow_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()
