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
if(UNDNAME)
  execute_process(COMMAND ${READOBJ} --coff-exports ${DLL} OUTPUT_VARIABLE table
    RESULT_VARIABLE status)
  string(REGEX MATCHALL "Name: [^\n]+" mangled "${table}")
  list(TRANSFORM mangled REPLACE "^Name: " "")
  set(demangler ${UNDNAME} --no-access-specifier --no-member-type --no-calling-convention
    --no-return-type)
  # Type descriptors are per module in this ABI: nothing exports them.
  set(abi_only "^typeinfo (name )?for ")
else()
  execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE table RESULT_VARIABLE status)
  # The "[Ordinal/Name Pointer] Table" lines, up to the next blank line.
  string(REPLACE "\n" ";" lines "${table}")
  set(in_table FALSE)
  set(mangled "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
      list(APPEND mangled "${CMAKE_MATCH_1}")
    elseif(in_table)
      set(in_table FALSE)
    endif()
  endforeach()
  set(demangler ${CXXFILT})
  # A DLL exports a class's typeinfo but not the typeinfo's name string.
  set(abi_only "^typeinfo name for ")
endif()
if(NOT status EQUAL 0 OR NOT mangled)
  message(FATAL_ERROR "reading the export table of ${DLL} failed")
endif()

set(failures "")
# Mangled, a namespace is its length-prefixed name ("7testing") or "@testing@".
foreach(name IN LISTS mangled)
  if(name MATCHES "7testing|@testing@|QORHostHooks")
    string(APPEND failures "  test support exported: ${name}\n")
  endif()
endforeach()

list(JOIN mangled "\n" mangled_text)
set(names_file ${DLL}.host-exports.txt)
file(WRITE ${names_file} "${mangled_text}\n")
execute_process(COMMAND ${demangler} INPUT_FILE ${names_file} OUTPUT_VARIABLE demangled
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${demangler} failed")
endif()
string(STRIP "${demangled}" demangled)
if(UNDNAME)
  # llvm-undname answers each name with the name, its demangled form and a
  # blank line: keep the demangled forms; a vftable reads "vtable for".
  string(REGEX REPLACE "[^\n]*\n([^\n]*)(\n\n|$)" "\\1\n" demangled "${demangled}")
  string(REGEX REPLACE "(^|\n)const ([^\n]+)::`vftable'" "\\1vtable for \\2" demangled
    "${demangled}")
  string(STRIP "${demangled}" demangled)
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
file(GLOB list_files ${LISTS}/*.txt)
set(expected "")
foreach(list_file IN LISTS list_files)
  file(STRINGS ${list_file} lines)
  list(APPEND expected ${lines})
endforeach()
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

foreach(name IN LISTS expected)
  if(NOT name IN_LIST exported)
    string(APPEND failures "  missing export: ${name}\n")
  endif()
endforeach()
foreach(name IN LISTS exported)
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
  if(NOT name IN_LIST expected)
    string(APPEND failures "  unexpected export: ${name}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${DLL} differs from ${LISTS}/*.txt:\n${failures}")
endif()
list(LENGTH exported count)
message(STATUS "${DLL}: ${count} names, as listed, no test support")
