# The static runtime of every module of the Microsoft-ABI build
# (msvc-abi/runtime): the pieces that the Visual C++ static runtime and a
# compiled libc++ would bring. Included after each project(); every target
# created after it links it. It is linked into the library, so it keeps the
# library's floating-point rules too.
if(NOT TARGET qor_msvc_runtime)
  file(GLOB qor_msvc_runtime_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/runtime/*.cpp)
  add_library(qor_msvc_runtime STATIC ${qor_msvc_runtime_sources})
  set_target_properties(qor_msvc_runtime PROPERTIES
    CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
  target_compile_options(qor_msvc_runtime PRIVATE -ffp-contract=off -fno-fast-math)
  link_libraries($<BUILD_INTERFACE:qor_msvc_runtime>)
endif()
