cmake_policy(SET CMP0057 NEW)
# Checks the Windows DLL: its export table holds exactly the names of the
# export lists that the Linux build checks (library/exports/*.txt,
# demangled), and its DllMain turns off the per-thread loader notifications.
#   cmake -DDLL=<dll> -DLISTS=<folder> -DNM=<nm> -DDLLMAIN_OBJECT=<object of DllMain>
#         (-DOBJDUMP=<objdump> -DCXXFILT=<c++filt> | -DREADOBJ=<llvm-readobj> -DUNDNAME=<llvm-undname>)
#         [-DIMPORTS=<dll,...>] -P check_dll.cmake
# The first pair is for the Itanium C++ ABI of MinGW-w64, the second for the
# Microsoft C++ ABI, whose demangled names are brought to the lists' spelling.
if(UNDNAME)
  execute_process(COMMAND ${READOBJ} --coff-exports ${DLL} OUTPUT_VARIABLE table RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READOBJ} failed on ${DLL}")
  endif()
  string(REGEX MATCHALL "Name: [^\n]+" mangled "${table}")
  list(TRANSFORM mangled REPLACE "^Name: " "")
  # Only the decorated names ("?...") go to llvm-undname, which fails on
  # others; a C name stays as it is.
  set(plain_names "${mangled}")
  list(FILTER plain_names EXCLUDE REGEX "^\\?")
  list(FILTER mangled INCLUDE REGEX "^\\?")
  # Without the parts the Itanium spelling lacks: access, storage, calling
  # convention and return type.
  set(demangler ${UNDNAME} --no-access-specifier --no-member-type --no-calling-convention
    --no-return-type)
else()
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
  set(demangler ${CXXFILT})
endif()
list(JOIN mangled "\n" mangled_text)
# The demangler reads the names from a file: write them out first.
set(names_file ${DLL}.exports.txt)
file(WRITE ${names_file} "${mangled_text}\n")
execute_process(COMMAND ${demangler} INPUT_FILE ${names_file} OUTPUT_VARIABLE demangled
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${demangler} failed")
endif()
string(STRIP "${demangled}" demangled)
if(UNDNAME)
  # llvm-undname answers each name with the name, its demangled form and a
  # blank line: keep the demangled forms.
  string(REGEX REPLACE "[^\n]*\n([^\n]*)(\n\n|$)" "\\1\n" demangled "${demangled}")
  string(STRIP "${demangled}" demangled)
endif()
# The Windows headers name the identifier struct _GUID (GUID is its typedef),
# and the mangled names carry the struct's name.
string(REGEX REPLACE "(^|[^A-Za-z0-9_])_GUID" "\\1GUID" demangled "${demangled}")
string(REPLACE "\n" ";" exported "${demangled}")
list(APPEND exported ${plain_names})

# A DLL exports a class's typeinfo and vtable but not the typeinfo's name
# string: the Windows C++ runtime compares type names by their text, so the
# string need not be shared.
set(abi_only "^typeinfo name for ")
if(UNDNAME)
  # The demangled names in the lists' spelling: a vftable as "vtable for",
  # no class/struct/enum keywords, "(void)" as "()", and "T const &", "T *"
  # as "T const&", "T*".
  set(mapped "")
  foreach(name IN LISTS exported)
    if(name MATCHES "^const (.+)::`vftable'$")
      set(name "vtable for ${CMAKE_MATCH_1}")
    else()
      string(REGEX REPLACE "(^|[(<, ])(class|struct|enum) " "\\1" name "${name}")
      string(REPLACE "(void)" "()" name "${name}")
      string(REPLACE " &" "&" name "${name}")
      string(REPLACE " *" "*" name "${name}")
    endif()
    list(APPEND mapped "${name}")
  endforeach()
  set(exported "${mapped}")
  # Type descriptors are per module in this ABI: nothing exports them, and a
  # catch matches them by their decorated name.
  set(abi_only "^typeinfo (name )?for ")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../library/ExportLists.cmake)
set(failures "")
qor_compare_export_lists("${exported}" ${LISTS} "${abi_only}" failures)

# -DIMPORTS=<dll,...>: the DLLs it may import, and no other (on the Microsoft
# ABI: the Universal CRT, vcruntime140, kernel32 and the host, no C++ runtime).
if(DEFINED IMPORTS)
  string(REPLACE "," ";" IMPORTS "${IMPORTS}")
  execute_process(COMMAND ${READOBJ} --coff-imports ${DLL} OUTPUT_VARIABLE table)
  string(REGEX MATCHALL "Name: [^\n]+[.]dll" imported "${table}")
  list(TRANSFORM imported REPLACE "^Name: " "")
  foreach(dll IN LISTS imported)
    if(NOT dll IN_LIST IMPORTS)
      string(APPEND failures "  unexpected import: ${dll}\n")
    endif()
  endforeach()
endif()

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
