cmake_policy(SET CMP0057 NEW)
# Checks the shipped host's DLL against its export list (host/exports/*.txt):
# it exports no name of the test support (the namespaces znv::testing and
# qorhost::testing, the hook table), and the names it exports, without their
# parameter lists, are those of the list. Parameter types are spelled per ABI
# (size_t, LCID, DISPID and the automation structs differ from Linux), so the
# Linux check compares whole signatures and this one what each ABI shares.
#   cmake -DDLL=<dll> -DLISTS=<folder>
#         (-DOBJDUMP=<objdump> -DCXXFILT=<c++filt> | -DREADOBJ=<llvm-readobj> -DUNDNAME=<llvm-undname>)
#         -P check_dll_hooks.cmake
include(${CMAKE_CURRENT_LIST_DIR}/DllExports.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ExportLists.cmake)
qor_read_dll_exports(${DLL} mangled)
if(UNDNAME)
  # Type descriptors are per module in this ABI: nothing exports them.
  set(abi_only "^typeinfo (name )?for ")
else()
  # A DLL exports a class's typeinfo but not the typeinfo's name string.
  set(abi_only "^typeinfo name for ")
endif()

set(failures "")
# Mangled, a namespace is its length-prefixed name ("7testing") or "@testing@".
foreach(name IN LISTS mangled)
  if(name MATCHES "7testing|@testing@|QORHostHooks")
    string(APPEND failures "  test support exported: ${name}\n")
  endif()
endforeach()

qor_demangle(demangled ${mangled})
if(UNDNAME)
  # A vftable reads "vtable for".
  string(REGEX REPLACE "(^|\n)const ([^\n]+)::`vftable'" "\\1vtable for \\2" demangled
    "${demangled}")
endif()

# names_of(<out> <names>...): each name without its parameter list and
# qualifiers, once.
function(names_of out)
  set(result "")
  foreach(name IN LISTS ARGN)
    string(REGEX REPLACE "\\(.*$" "" name "${name}")
    string(STRIP "${name}" name)
    list(APPEND result "${name}")
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

string(REPLACE "\n" ";" exported "${demangled}")
names_of(exported ${exported})
qor_read_export_lists(${LISTS} expected)
set(listed "${expected}")
list(FILTER expected EXCLUDE REGEX "${abi_only}")
names_of(expected ${expected})

# The exported classes: those with a listed constructor or type information.
set(classes "")
foreach(name IN LISTS listed)
  if(name MATCHES "^typeinfo for (.+)$")
    list(APPEND classes "${CMAKE_MATCH_1}")
  endif()
endforeach()
foreach(name IN LISTS expected)
  if(name MATCHES "^(([A-Za-z_][A-Za-z0-9_]*::)*([A-Za-z_][A-Za-z0-9_]*))::([A-Za-z_][A-Za-z0-9_]*)$")
    if(CMAKE_MATCH_3 STREQUAL CMAKE_MATCH_4)
      list(APPEND classes "${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()

# The exported names a list must hold: every listed one, and every other but
# those the ABI adds.
set(claimed "")
foreach(name IN LISTS exported)
  if(name IN_LIST expected)
    list(APPEND claimed "${name}")
    continue()
  endif()
  # A DLL exports the vtable of every exported class, ELF only of the ones
  # whose key function it defines: a vtable of a listed class is no new name.
  if(name MATCHES "^vtable for (.+)$")
    if(CMAKE_MATCH_1 IN_LIST classes)
      continue()
    endif()
  endif()
  # The Microsoft ABI exports every member of an exported class, the inline
  # and implicit ones too.
  if(UNDNAME AND name MATCHES "([A-Za-z_][A-Za-z0-9_:]*)::[^:]*$" AND CMAKE_MATCH_1 IN_LIST classes)
    continue()
  endif()
  list(APPEND claimed "${name}")
endforeach()
qor_compare_names(expected claimed failures)

if(failures)
  message(FATAL_ERROR "${DLL} differs from ${LISTS}/*.txt:\n${failures}")
endif()
list(LENGTH exported count)
message(STATUS "${DLL}: ${count} names, as listed, no test support")
