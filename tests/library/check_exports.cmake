cmake_policy(SET CMP0057 NEW)
# Checks the shared library's dynamic symbol table against the export lists:
# every name listed must be exported and nothing else may be. Also checks that
# the library has no static initialisers.
#   cmake -DLIBRARY=<path> -DLISTS=<folder> -DNM=<nm> -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
  OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(exported "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>": keep the name.
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ExportLists.cmake)
set(failures "")
qor_compare_export_lists("${exported}" ${LISTS} "" failures)

execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE all_symbols)
if(all_symbols MATCHES "_GLOBAL__sub_I_[^\n]*")
  string(APPEND failures "  static initialiser: ${CMAKE_MATCH_0}\n")
endif()

if(failures)
  message(FATAL_ERROR "Export table of ${LIBRARY} differs from ${LISTS}/*.txt:\n${failures}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exported symbols, as listed")
