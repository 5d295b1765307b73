# One helper sets up every target of the project.

# The texture arithmetic is fixed in order and rounding: a fused multiply-add
# rounds once where the code rounds twice, so contraction is off on every
# compiler and target (ARM64 and any -march with FMA would fuse by default).
function(qor_strict_fp target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /fp:precise /fp:contract-)
  else()
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
  endif()
endfunction()

function(qor_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${QOR_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion
      -Wdouble-promotion -Wshadow $<$<BOOL:${QOR_WERROR}>:-Werror>)
  endif()
endfunction()

# qor_setup_target(target [EXPORT_MACRO_DEFINE name])
# For the project's libraries: strict floating point, warnings, include paths,
# version and SONAME, and the define that turns the export macro to "export".
function(qor_setup_target target)
  cmake_parse_arguments(ARG "" "EXPORT_MACRO_DEFINE" "" ${ARGN})
  qor_strict_fp(${target})
  qor_warnings(${target})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/QORMoxShaders>)
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  if(ARG_EXPORT_MACRO_DEFINE)
    target_compile_definitions(${target} PRIVATE ${ARG_EXPORT_MACRO_DEFINE})
  endif()
endfunction()

# For executables of the project (tests, tools, benchmarks): the same
# floating-point rules and warnings, so tests evaluate expressions exactly as
# the library does.
function(qor_setup_program target)
  qor_strict_fp(${target})
  qor_warnings(${target})
endfunction()
