# qor_add_initialiser_tests(FORMAT elf|pe OBJDUMP <tool> [NM <tool>] [RUNTIME <name>...]):
# Library.NothingRunsAtLoad reads the library's initialiser tables
# (check_initialisers.cmake) and passes only the entries of RUNTIME, the
# toolchain's own start-up functions; a fixture library with one static
# initialiser shows that the check sees one.
function(qor_add_initialiser_tests)
  cmake_parse_arguments(ARG "" "FORMAT;OBJDUMP;NM" "RUNTIME" ${ARGN})
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    qor_add_skipped_test(Library.NothingRunsAtLoad
      "the sanitizers add initialisers of their own" LABELS library)
    return()
  endif()
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_initialisers.cmake)
  add_library(qor_initialiser_fixture SHARED
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/initialisers/fixture.cpp)
  if(TARGET qor_cross_tests)
    add_dependencies(qor_cross_tests qor_initialiser_fixture)
  endif()
  list(JOIN ARG_RUNTIME "," runtime)
  set(check ${CMAKE_COMMAND} -DFORMAT=${ARG_FORMAT} -DOBJDUMP=${ARG_OBJDUMP} -DNM=${ARG_NM}
    "-DRUNTIME=${runtime}")
  add_test(NAME Library.NothingRunsAtLoad
    COMMAND ${check} -DBINARY=$<TARGET_FILE:QORMoxShaders> -P ${script})
  add_test(NAME Library.InitialiserCheckSeesAStaticInitialiser
    COMMAND ${check} -DBINARY=$<TARGET_FILE:qor_initialiser_fixture> -P ${script})
  set_tests_properties(Library.InitialiserCheckSeesAStaticInitialiser PROPERTIES
    PASS_REGULAR_EXPRESSION "(init_array|ctors|CRT): 0x")
  set_tests_properties(Library.NothingRunsAtLoad Library.InitialiserCheckSeesAStaticInitialiser
    PROPERTIES LABELS library)
endfunction()
