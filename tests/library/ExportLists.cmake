# The export lists and the comparison both export checks share (the shared
# library's dynamic symbol table and the Windows DLL's export table).
#
# qor_read_export_lists(<lists folder> <out>) sets <out> to the names of
# every <lists folder>/*.txt, one demangled name a line, in file order.
function(qor_read_export_lists lists out)
  file(GLOB list_files ${lists}/*.txt)
  set(names "")
  foreach(list_file IN LISTS list_files)
    file(STRINGS ${list_file} lines)
    list(APPEND names ${lines})
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# qor_compare_names(<expected> <exported> <failures>) appends to the variable
# <failures> one line for each name of the list variable <expected> that is
# not in the list variable <exported>, and one for each the other way round.
function(qor_compare_names expected_var exported_var failures_var)
  set(found "${${failures_var}}")
  foreach(name IN LISTS ${expected_var})
    if(NOT name IN_LIST ${exported_var})
      string(APPEND found "  missing export: ${name}\n")
    endif()
  endforeach()
  foreach(name IN LISTS ${exported_var})
    if(NOT name IN_LIST ${expected_var})
      string(APPEND found "  unexpected export: ${name}\n")
    endif()
  endforeach()
  set(${failures_var} "${found}" PARENT_SCOPE)
endfunction()

# qor_compare_export_lists(<exported> <lists folder> <exclude regex> <failures>)
# reads every <lists folder>/*.txt (one demangled name a line), leaves out the
# names matching <exclude regex> (none when it is empty), and appends to the
# variable <failures> one line for each listed name that is not exported and
# each exported name that is not listed.
function(qor_compare_export_lists exported lists exclude failures_var)
  qor_read_export_lists(${lists} expected)
  if(exclude)
    list(FILTER expected EXCLUDE REGEX "${exclude}")
  endif()
  qor_compare_names(expected exported ${failures_var})
  set(${failures_var} "${${failures_var}}" PARENT_SCOPE)
endfunction()
