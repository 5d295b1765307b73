# Checks that a DLL exports none of the host's test hooks: no name of the
# namespaces znv::testing and qorhost::testing in its export table.
#   cmake -DDLL=<dll> -DOBJDUMP=<objdump> -P check_dll_hooks.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${DLL}")
endif()
# Mangled, the namespace is the length-prefixed "7testing".
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]*7testing[^\n]*" hooks "${headers}")
if(hooks)
  list(JOIN hooks "\n" hooks)
  message(FATAL_ERROR "${DLL} exports test hooks:\n${hooks}")
endif()
message(STATUS "${DLL} exports no test hooks")
