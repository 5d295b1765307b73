# Included by CTest: registers each case of a plain test program as one test,
# named as the program lists it. Set by the including file: program_name,
# program, emulator.
execute_process(COMMAND ${emulator} ${program} --list OUTPUT_VARIABLE names
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  add_test(${program_name}_NOT_LISTED ${program} --list)
  return()
endif()
string(REPLACE "\n" ";" names "${names}")
foreach(name IN LISTS names)
  if(name)
    add_test(${name} ${emulator} ${program} ${name})
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[SKIP\\] ")
  endif()
endforeach()
