# Checks the shipped host's DLL: it exports no name of the test support (the
# namespaces znv::testing and qorhost::testing, the hook table) and as many
# names as its export list (host/exports/*.txt) holds, less the ones this ABI
# does not export. The names themselves are spelled per ABI (size_t, LCID and
# DISPID differ from Linux), so the Linux check compares them one by one.
#   cmake -DDLL=<dll> -DLISTS=<folder> (-DOBJDUMP=<objdump> | -DREADOBJ=<llvm-readobj>)
#         -P check_dll_hooks.cmake
if(READOBJ)
  # The Microsoft ABI: decorated names, no type descriptors exported.
  execute_process(COMMAND ${READOBJ} --coff-exports ${DLL} OUTPUT_VARIABLE table
    RESULT_VARIABLE status)
  string(REGEX MATCHALL "Name: [^\n]+" names "${table}")
  list(TRANSFORM names REPLACE "^Name: " "")
  set(abi_only "^typeinfo (name )?for ")
else()
  execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE table RESULT_VARIABLE status)
  string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" names "${table}")
  list(TRANSFORM names REPLACE "^\t\\[ *[0-9]+\\] " "")
  # A DLL exports a class's typeinfo but not the typeinfo's name string.
  set(abi_only "^typeinfo name for ")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "reading the export table of ${DLL} failed")
endif()

set(failures "")
# Mangled, a namespace is its length-prefixed name ("7testing") or "@testing@".
foreach(name IN LISTS names)
  if(name MATCHES "7testing|@testing@|QORHostHooks")
    string(APPEND failures "  test support exported: ${name}\n")
  endif()
endforeach()

file(GLOB list_files ${LISTS}/*.txt)
set(expected "")
foreach(list_file IN LISTS list_files)
  file(STRINGS ${list_file} lines)
  list(APPEND expected ${lines})
endforeach()
list(FILTER expected EXCLUDE REGEX "${abi_only}")
list(LENGTH expected expected_count)
list(LENGTH names count)
if(NOT count EQUAL expected_count)
  string(APPEND failures
    "  ${count} names exported, ${expected_count} listed in ${LISTS}:\n    ${names}\n")
endif()

if(failures)
  message(FATAL_ERROR "${DLL}:\n${failures}")
endif()
message(STATUS "${DLL}: ${count} names, as many as listed, no test support")
