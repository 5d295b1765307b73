# A dependency provider for cross builds, which find no GoogleTest built for
# their target: find_package(GTest) builds it from the distribution's sources
# (Debian's googletest package) inside the project instead. Nothing is
# downloaded. Enabled with -DCMAKE_PROJECT_TOP_LEVEL_INCLUDES=<this file>.
set(QOR_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest sources, built for the target when cross-compiling")

macro(qor_provide_gtest method package)
  if("${package}" STREQUAL "GTest")
    if(NOT TARGET GTest::gtest)
      if(NOT EXISTS ${QOR_GTEST_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "No GoogleTest sources in ${QOR_GTEST_SOURCE_DIR} (install googletest)")
      endif()
      set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      add_subdirectory(${QOR_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    endif()
    set(GTest_FOUND TRUE)
  endif()
endmacro()

cmake_language(SET_DEPENDENCY_PROVIDER qor_provide_gtest SUPPORTED_METHODS FIND_PACKAGE)
