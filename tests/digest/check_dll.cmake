cmake_policy(SET CMP0057 NEW)
# Checks the Windows DLL: its export table holds exactly the names of the
# export lists that the Linux build checks (library/exports/*.txt,
# demangled), and its DllMain turns off the per-thread loader notifications.
#   cmake -DDLL=<dll> -DLISTS=<folder> -DNM=<nm> -DDLLMAIN_OBJECT=<object of DllMain>
#         (-DOBJDUMP=<objdump> -DCXXFILT=<c++filt> | -DREADOBJ=<llvm-readobj> -DUNDNAME=<llvm-undname>)
#         [-DIMPORTS=<dll,...>] -P check_dll.cmake
# The first pair is for the Itanium C++ ABI of MinGW-w64, the second for the
# Microsoft C++ ABI, whose demangled names are brought to the lists' spelling.
include(${CMAKE_CURRENT_LIST_DIR}/../library/DllExports.cmake)
qor_read_dll_exports(${DLL} mangled)
set(plain_names "")
if(UNDNAME)
  # Only the decorated names ("?...") go to llvm-undname, which fails on
  # others; a C name stays as it is.
  set(plain_names "${mangled}")
  list(FILTER plain_names EXCLUDE REGEX "^\\?")
  list(FILTER mangled INCLUDE REGEX "^\\?")
endif()
qor_demangle(demangled ${mangled})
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
