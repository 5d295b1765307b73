cmake_policy(SET CMP0057 NEW)
# Checks the Windows DLL: its export table holds exactly the names of the
# export lists that the Linux build checks (tests/library/exports/*.txt,
# demangled), and its DllMain turns off the per-thread loader notifications.
#   cmake -DDLL=<dll> -DLISTS=<folder> -DOBJDUMP=<objdump> -DCXXFILT=<c++filt>
#         -DNM=<nm> -DDLLMAIN_OBJECT=<object file of DllMain> -P check_dll.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${DLL}")
endif()

# The names of the export table: "\t[   n] <mangled name>" lines after the
# "[Ordinal/Name Pointer] Table" heading, up to the next blank line.
string(REPLACE "\n" ";" lines "${headers}")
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
list(JOIN mangled "\n" mangled_text)
# c++filt reads the names from a file: write them out first.
set(names_file ${DLL}.exports.txt)
file(WRITE ${names_file} "${mangled_text}\n")
execute_process(COMMAND ${CXXFILT} INPUT_FILE ${names_file} OUTPUT_VARIABLE demangled
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CXXFILT} failed")
endif()
string(STRIP "${demangled}" demangled)
# The Windows headers name the identifier struct _GUID (GUID is its typedef),
# and the mangled names carry the struct's name.
string(REGEX REPLACE "(^|[^A-Za-z0-9_])_GUID" "\\1GUID" demangled "${demangled}")
string(REPLACE "\n" ";" exported "${demangled}")

# A DLL exports a class's typeinfo and vtable but not the typeinfo's name
# string: the Windows C++ runtime compares type names by their text, so the
# string need not be shared.
include(${CMAKE_CURRENT_LIST_DIR}/../library/ExportLists.cmake)
set(failures "")
qor_compare_export_lists("${exported}" ${LISTS} "^typeinfo name for " failures)

# The MinGW runtime brings a DllMain of its own that would also call
# DisableThreadLibraryCalls, so the check is on the project's object file:
# it defines DllMain and calls DisableThreadLibraryCalls.
execute_process(COMMAND ${NM} ${DLLMAIN_OBJECT} OUTPUT_VARIABLE symbols)
if(NOT symbols MATCHES "T DllMain\n")
  string(APPEND failures "  ${DLLMAIN_OBJECT} defines no DllMain\n")
endif()
if(NOT symbols MATCHES "U __imp_DisableThreadLibraryCalls\n")
  string(APPEND failures "  DllMain does not call DisableThreadLibraryCalls\n")
endif()

if(failures)
  message(FATAL_ERROR "${DLL} differs from ${LISTS}/*.txt:\n${failures}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exported names, as listed; DllMain calls DisableThreadLibraryCalls")
