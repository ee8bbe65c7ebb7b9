# Shared compile settings: C++20, warnings on, and on Windows a Unicode, statically linked program kept small.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
# clang-tidy (scripts/tidy.sh) reads the compile commands of a build tree.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_library(kestrow_options INTERFACE)
target_compile_options(kestrow_options INTERFACE -Wall -Wextra)
if(WIN32)
  target_compile_definitions(kestrow_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                             _WIN32_WINNT=0x0601 WINVER=0x0601)
  # A bare Windows has no MinGW runtime DLLs: link libgcc, libstdc++ and winpthread in.
  target_link_options(kestrow_options INTERFACE -static -static-libgcc -static-libstdc++)
  # No run-time type information: a record for every polymorphic class and every event handler's lambda, about
  # 10 KB of the stripped executable. Exceptions keep theirs (the compiler emits it for what is thrown);
  # TObject::InheritsFrom stands in for dynamic_cast.
  target_compile_options(kestrow_options INTERFACE -fno-rtti)
  # The program waits on Win32 calls, not on its own loops: size buys more than speed, to the compiler's
  # smallest form (-Oz, 1 KB under -Os). One section per function lets the linker drop what nothing calls.
  target_compile_options(kestrow_options INTERFACE
                         $<$<CONFIG:Release,MinSizeRel>:-Oz -ffunction-sections -fdata-sections>)
  target_link_options(kestrow_options INTERFACE $<$<CONFIG:Release,MinSizeRel>:LINKER:--gc-sections>)
  # No link time in the header (GNU ld and lld alike), so that one commit links to the same bytes wherever and
  # whenever it is built; the PE checksum then follows.
  target_link_options(kestrow_options INTERFACE LINKER:--no-insert-timestamp)
  # libstdc++'s default terminate handler prints the exception's demangled type to stderr before it aborts; a
  # GUI program has no stderr, yet the demangler and printf behind it would be linked in. Aborting at once
  # ends the process the same way (exit code 3). lld has no --defsym for PE targets.
  set(gui_with_gnu_ld $<AND:$<BOOL:$<TARGET_PROPERTY:WIN32_EXECUTABLE>>,$<CXX_COMPILER_ID:GNU>>)
  target_link_options(kestrow_options INTERFACE
                      $<${gui_with_gnu_ld}:LINKER:--defsym=_ZN9__gnu_cxx27__verbose_terminate_handlerEv=abort>)
endif()
