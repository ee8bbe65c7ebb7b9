# Fails when a unit other than the three that reach other windows (src/app/OtherWindows.cpp;
# src/app/WindowCatalogue.cpp for what a refresh lists; src/app/Processes.cpp for the copies of the program and
# the rights of a window's program) calls a user32 function that reaches another program's window; names each
# call found by file, line and function.
#   cmake -DROOT=<source dir> -P CheckWindowReach.cmake
#
# Scope. src/app and src/Kestrow.cpp are checked against the whole list. The component layer moves, raises,
# fades and keeps data on its own windows with some of the same calls (SetWindowPos, SetForegroundWindow,
# GetAncestor of its own controls, SetLayeredWindowAttributes on the picker's window, SetWindowLongPtrW and
# window properties for its own objects), so src/vcl is checked against the calls it has no use for on a
# window of its own. Reads count as reaches too (whether a window exists, its style, its thread, its class,
# its properties), and a read or a property call is a reach only on another window: one whose first argument
# is a window the unit keeps itself (a member, F..., or a Handle() of its own or of a component's) is the
# unit's own business; any other window handed to one is taken as another program's. A call is the name followed by "(";
# a name after "." or "->" (a member of ours) or after a type name (a declaration) is no call. Comments and
# string literals are left out.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source dir> -P CheckWindowReach.cmake")
endif()

set(reach_calls SetWindowLongW SetWindowLongPtrW SetLayeredWindowAttributes GetLayeredWindowAttributes
    SetWindowPos WindowFromPoint SendMessageTimeoutW SendMessageCallbackW ShowWindowAsync SetForegroundWindow
    GetAncestor GetShellWindow SetPropW GetPropW RemovePropW IsWindow GetWindowLongW GetWindowLongPtrW
    GetWindowThreadProcessId GetClassNameW GetWindowTextW GetParent IsWindowVisible IsIconic)
set(vcl_calls SetWindowLongW GetLayeredWindowAttributes WindowFromPoint SendMessageTimeoutW
    SendMessageCallbackW ShowWindowAsync GetShellWindow GetClassNameW IsWindow)
# Calls that are the unit's own business on a window of its own.
set(own_window_calls SetPropW GetPropW RemovePropW IsWindow GetWindowLongW GetWindowLongPtrW
    GetWindowThreadProcessId GetClassNameW GetWindowTextW GetParent IsWindowVisible IsIconic)
set(manager_units src/app/OtherWindows.cpp src/app/WindowCatalogue.cpp src/app/Processes.cpp)

file(GLOB_RECURSE app_units RELATIVE ${ROOT} ${ROOT}/src/app/*.cpp ${ROOT}/src/app/*.h)
file(GLOB_RECURSE vcl_units RELATIVE ${ROOT} ${ROOT}/src/vcl/*.cpp ${ROOT}/src/vcl/*.h)
list(REMOVE_ITEM app_units ${manager_units})
if(EXISTS ${ROOT}/src/Kestrow.cpp)
  list(APPEND app_units src/Kestrow.cpp)
endif()

string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)
set(found 0)
foreach(unit IN LISTS app_units vcl_units)
  if(unit MATCHES "^src/vcl/")
    set(calls ${vcl_calls})
  else()
    set(calls ${reach_calls})
  endif()
  list(JOIN calls "|" names)
  file(READ ${ROOT}/${unit} text)
  # A list element ends at a semicolon, and brackets hold semicolons together: neither may stay in a line.
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open_bracket}" text "${text}")
  string(REPLACE "]" "${close_bracket}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  set(in_comment FALSE)
  set(current_function "(file scope)")
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(original "${line}")
    if(in_comment)
      string(FIND "${line}" "*/" close)
      if(close EQUAL -1)
        continue()
      endif()
      math(EXPR close "${close} + 2")
      string(SUBSTRING "${line}" ${close} -1 line)
      set(in_comment FALSE)
    endif()
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" line "${line}")
    string(REGEX REPLACE "'([^'\\\\]|\\\\.)'" "''" line "${line}")
    string(REGEX REPLACE "/\\*.*\\*/" " " line "${line}")
    string(REGEX REPLACE "//.*$" "" line "${line}")
    string(FIND "${line}" "/*" open)
    if(NOT open EQUAL -1)
      string(SUBSTRING "${line}" 0 ${open} line)
      set(in_comment TRUE)
    endif()
    # The function a call is in: the last definition begun at the line's start (a namespace's members are
    # not indented).
    if(NOT line MATCHES "^(namespace|struct|class|enum|using|typedef|static_assert|template)[ <]" AND
       NOT line MATCHES ";[ \t]*$" AND line MATCHES "^[A-Za-z_][^=]*[ *&]([A-Za-z_~][A-Za-z0-9_:~]*)\\(")
      set(current_function "${CMAKE_MATCH_1}")
    endif()
    if(NOT line MATCHES "(^|[^A-Za-z0-9_])(${names})[ \t]*\\(")
      continue()
    endif()
    foreach(call IN LISTS calls)
      if(NOT line MATCHES "(^|[^A-Za-z0-9_])${call}[ \t]*\\(")
        continue()
      endif()
      if(line MATCHES "(\\.|->)[ \t]*${call}[ \t]*\\(")
        continue()
      endif()
      if(line MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t*&]+${call}[ \t]*\\(" AND
         NOT CMAKE_MATCH_1 MATCHES "^(return|else|do|case|throw)$")
        continue()
      endif()
      if(call IN_LIST own_window_calls AND
         line MATCHES "${call}[ \t]*\\([ \t]*(F[A-Z][A-Za-z0-9_]*(\\.get\\(\\))?|([A-Za-z_][A-Za-z0-9_.]*(\\.|->))?Handle\\(\\))[ \t]*[,)]")
        continue()
      endif()
      string(REPLACE "${semicolon}" ";" original "${original}")
      string(REPLACE "${open_bracket}" "[" original "${original}")
      string(REPLACE "${close_bracket}" "]" original "${original}")
      string(STRIP "${original}" original)
      message("${unit}:${number}: ${call} in ${current_function} reaches another window: ask OtherWindows\n"
              "    ${original}")
      math(EXPR found "${found} + 1")
    endforeach()
  endforeach()
endforeach()

if(found GREATER 0)
  message(FATAL_ERROR "${found} call(s) to another program's window outside the window manager")
endif()
list(LENGTH app_units app_count)
list(LENGTH vcl_units vcl_count)
message(STATUS "No unit but the three reaches another window (${app_count} application units, "
               "${vcl_count} component-layer units read)")
