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
# the C++ standard their headers need, hidden visibility (the export macros
# name what is exported), version and SONAME, a run path to their own folder
# once installed, and the define that turns the export macro to "export".
function(qor_setup_target target)
  cmake_parse_arguments(ARG "" "EXPORT_MACRO_DEFINE" "" ${ARGN})
  qor_strict_fp(${target})
  qor_warnings(${target})
  target_compile_features(${target} PUBLIC cxx_std_17)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/QORMoxShaders>)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    # The libraries of a prefix find each other wherever it is moved.
    INSTALL_RPATH $ORIGIN)
  if(WIN32)
    # QORMoxShaders.dll, as the platform names its DLLs (no "lib").
    set_target_properties(${target} PROPERTIES PREFIX "")
  endif()
  if(ARG_EXPORT_MACRO_DEFINE)
    target_compile_definitions(${target} PRIVATE ${ARG_EXPORT_MACRO_DEFINE})
  endif()
endfunction()

# qor_export_only_listed(target lists_folder)
# ELF targets: the link step exports exactly the names of lists_folder/*.txt
# (one demangled name a line, as the export checks read them) and makes every
# other symbol local, so no helper or standard-library instantiation leaks
# into the dynamic symbol table. The DLL exports what its export macros mark.
function(qor_export_only_listed target lists)
  if(WIN32 OR APPLE)
    return()
  endif()
  file(GLOB list_files CONFIGURE_DEPENDS ${lists}/*.txt)
  set(c_names "")
  set(cxx_names "")
  foreach(list_file IN LISTS list_files)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
    file(STRINGS ${list_file} names)
    foreach(name IN LISTS names)
      # A bare identifier is a C name; the rest are demangled C++ names,
      # matched literally in quotes.
      if(name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        string(APPEND c_names "    ${name};\n")
      else()
        string(APPEND cxx_names "      \"${name}\";\n")
      endif()
    endforeach()
  endforeach()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(CONFIGURE OUTPUT ${script} CONTENT
    "{\n  global:\n${c_names}    extern \"C++\" {\n${cxx_names}    };\n  local: *;\n};\n" @ONLY)
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# For executables of the project (tests, tools, benchmarks): the same
# floating-point rules and warnings, so tests evaluate expressions exactly as
# the library does.
function(qor_setup_program target)
  qor_strict_fp(${target})
  qor_warnings(${target})
endfunction()
