# The export table of a Windows DLL, read the same way by both DLL checks.
# The script's own -D variables choose the ABI: READOBJ and UNDNAME for the
# Microsoft C++ ABI, OBJDUMP and CXXFILT for the Itanium C++ ABI of MinGW-w64.
#
# qor_read_dll_exports(<dll> <out>): the mangled names of the export table.
# qor_demangle(<out> <names>...): the names demangled, one a line, in the
# spelling of the export lists as far as the demangler goes.

function(qor_read_dll_exports dll out)
  if(UNDNAME)
    execute_process(COMMAND ${READOBJ} --coff-exports ${dll} OUTPUT_VARIABLE table
      RESULT_VARIABLE status)
    string(REGEX MATCHALL "Name: [^\n]+" mangled "${table}")
    list(TRANSFORM mangled REPLACE "^Name: " "")
  else()
    execute_process(COMMAND ${OBJDUMP} -p ${dll} OUTPUT_VARIABLE table RESULT_VARIABLE status)
    # The names of the export table: "\t[   n] <mangled name>" lines after the
    # "[Ordinal/Name Pointer] Table" heading, up to the next blank line.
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
  endif()
  if(NOT status EQUAL 0 OR NOT mangled)
    message(FATAL_ERROR "reading the export table of ${dll} failed")
  endif()
  set(${out} "${mangled}" PARENT_SCOPE)
endfunction()

function(qor_demangle out)
  if(UNDNAME)
    # Without the parts the Itanium spelling lacks: access, storage, calling
    # convention and return type.
    set(demangler ${UNDNAME} --no-access-specifier --no-member-type --no-calling-convention
      --no-return-type)
  else()
    set(demangler ${CXXFILT})
  endif()
  # The demangler reads the names from a file: write them out first.
  list(JOIN ARGN "\n" names_text)
  string(MD5 key "${names_text}")
  set(names_file ${CMAKE_CURRENT_BINARY_DIR}/exports-${key}.txt)
  file(WRITE ${names_file} "${names_text}\n")
  execute_process(COMMAND ${demangler} INPUT_FILE ${names_file} OUTPUT_VARIABLE demangled
    RESULT_VARIABLE status)
  file(REMOVE ${names_file})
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
  set(${out} "${demangled}" PARENT_SCOPE)
endfunction()
