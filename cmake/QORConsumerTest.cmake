# Tests of the installed package as its users meet it: the build installed
# into a scratch prefix, programs built against that prefix and run without
# LD_LIBRARY_PATH, then the same once the whole prefix has moved elsewhere.
#
# qor_add_consumer_test(<name> <project folder>)
#   Adds the tests <name> and <name>.Relocated. Each configures and builds the
#   CMake project of <project folder> with find_package(QORMoxShaders) finding
#   the prefix (CMAKE_PREFIX_PATH), with the compiler of this build, then runs
#   that project's own CTest tests: the project calls enable_testing() and
#   add_test(). A project without tests fails.
#
# qor_add_package_test(<name> COMMAND <command>...)
#   Adds the tests <name> and <name>.Relocated, which run <command> with
#   @PREFIX@ in its arguments replaced by the prefix and @VARIANT@ by "" or
#   ".Relocated". A command that exits 77 reports its test as skipped.
#
# Both prefixes hold what `cmake --install` of this build installs, in
# <build>/package/prefix, then moved to <build>/package/moved; the tests of the
# moved one run after every test of the first (CTest fixtures). Any folder may
# include() this file and call the functions.

set(qor_package_prefix ${PROJECT_BINARY_DIR}/package/prefix)
set(qor_package_moved_prefix ${PROJECT_BINARY_DIR}/package/moved)

# The two fixtures, defined with the first test that needs them.
function(qor_define_package_fixtures)
  get_property(defined GLOBAL PROPERTY QOR_PACKAGE_FIXTURES_DEFINED)
  if(defined)
    return()
  endif()
  set_property(GLOBAL PROPERTY QOR_PACKAGE_FIXTURES_DEFINED TRUE)
  add_test(NAME Package.Install
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${qor_package_prefix}
      -DMOVED=${qor_package_moved_prefix} -P ${PROJECT_SOURCE_DIR}/cmake/QORInstallScratch.cmake)
  set_tests_properties(Package.Install PROPERTIES FIXTURES_SETUP qor_package LABELS package)
  # Runs after every test of the first prefix; moving it leaves no trace of
  # the old place.
  add_test(NAME Package.Relocate
    COMMAND ${CMAKE_COMMAND} -E rename ${qor_package_prefix} ${qor_package_moved_prefix})
  set_tests_properties(Package.Relocate PROPERTIES FIXTURES_CLEANUP qor_package
    FIXTURES_SETUP qor_package_moved LABELS package)
endfunction()

function(qor_add_package_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  qor_define_package_fixtures()
  foreach(variant "" ".Relocated")
    if(variant)
      set(prefix ${qor_package_moved_prefix})
      set(fixture qor_package_moved)
    else()
      set(prefix ${qor_package_prefix})
      set(fixture qor_package)
    endif()
    string(REPLACE "@PREFIX@" "${prefix}" command "${ARG_COMMAND}")
    string(REPLACE "@VARIANT@" "${variant}" command "${command}")
    add_test(NAME ${name}${variant} COMMAND ${command})
    # The libraries must find each other by their own run paths.
    set_tests_properties(${name}${variant} PROPERTIES FIXTURES_REQUIRED ${fixture}
      ENVIRONMENT_MODIFICATION LD_LIBRARY_PATH=unset: SKIP_RETURN_CODE 77 LABELS package)
  endforeach()
endfunction()

function(qor_add_consumer_test name project)
  string(MAKE_C_IDENTIFIER ${name} folder)
  qor_add_package_test(${name} COMMAND ${CMAKE_CTEST_COMMAND} --build-and-test
    ${project} ${PROJECT_BINARY_DIR}/package/consumers/${folder}@VARIANT@
    --build-generator ${CMAKE_GENERATOR}
    --build-options -DCMAKE_PREFIX_PATH=@PREFIX@ -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    --test-command ${CMAKE_CTEST_COMMAND} --output-on-failure --no-tests=error)
endfunction()
