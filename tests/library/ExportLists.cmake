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
  set(failures "${${failures_var}}")
  foreach(name IN LISTS expected)
    if(NOT name IN_LIST exported)
      string(APPEND failures "  missing export: ${name}\n")
    endif()
  endforeach()
  foreach(name IN LISTS exported)
    if(NOT name IN_LIST expected)
      string(APPEND failures "  unexpected export: ${name}\n")
    endif()
  endforeach()
  set(${failures_var} "${failures}" PARENT_SCOPE)
endfunction()
