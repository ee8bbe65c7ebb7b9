# Run by ctest: fails when the executable gains an import library, or a function of the families the size
# measures keep out (the printf and scanf families, winpthread), beyond those it has by design. A growth of
# that kind is the runtime's code coming back, and is to be seen here rather than by eye.
#   cmake -DEXE=<unstripped exe> -DSTRIPPED=<stripped exe> -DNM=<nm> -DOBJDUMP=<objdump> -P CheckImports.cmake
cmake_minimum_required(VERSION 3.20)
# advapi32: the token queries that tell an administrator's window (the shield on its line).
set(allowed_libraries advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll)
# The runtime's own abort message (fprintf, vfprintf), user32's formatter, and the few winpthread functions
# libstdc++'s static initialisation takes.
set(allowed_functions __imp_fprintf __imp_vfprintf __imp_wsprintfW fprintf vfprintf pthread_getspecific
    pthread_key_create pthread_mutex_destroy pthread_mutex_init pthread_mutex_lock pthread_mutex_unlock
    pthread_once pthread_setspecific)

execute_process(COMMAND "${OBJDUMP}" -p "${STRIPPED}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "${OBJDUMP} could not read ${STRIPPED}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" names "${headers}")
set(extra "")
foreach(entry IN LISTS names)
  string(REPLACE "DLL Name: " "" library "${entry}")
  string(TOLOWER "${library}" library)
  if(NOT library IN_LIST allowed_libraries)
    list(APPEND extra "import library ${library}")
  endif()
endforeach()

execute_process(COMMAND "${NM}" "${EXE}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "${NM} could not read ${EXE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
foreach(line IN LISTS lines)
  # The section symbols (.text$name and the like) repeat the function names.
  if(line MATCHES " ([^ .$]*(printf|scanf|pthread_)[^ $]*)$")
    set(function "${CMAKE_MATCH_1}")
    if(NOT function IN_LIST allowed_functions AND NOT "function ${function}" IN_LIST extra)
      list(APPEND extra "function ${function}")
    endif()
  endif()
endforeach()

if(extra)
  list(JOIN extra ", " text)
  message(FATAL_ERROR "Kestrow.exe gained ${text}")
endif()
message("Imports: ${allowed_libraries}; no printf, scanf or winpthread code beyond the runtime's own")
