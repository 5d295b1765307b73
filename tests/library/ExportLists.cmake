# The comparison both export checks share (the shared library's dynamic
# symbol table and the Windows DLL's export table).
#
# qor_compare_export_lists(<exported> <lists folder> <exclude regex> <failures>)
# reads every <lists folder>/*.txt (one demangled name a line), leaves out the
# names matching <exclude regex> (none when it is empty), and appends to the
# variable <failures> one line for each listed name that is not exported and
# each exported name that is not listed.
function(qor_compare_export_lists exported lists exclude failures_var)
  file(GLOB list_files ${lists}/*.txt)
  set(expected "")
  foreach(list_file IN LISTS list_files)
    file(STRINGS ${list_file} names)
    list(APPEND expected ${names})
  endforeach()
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
