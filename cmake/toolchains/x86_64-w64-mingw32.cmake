# 64-bit Windows with MinGW-w64; programs run under Wine. The -posix compilers
# use the POSIX thread model, which GoogleTest's std::mutex needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(QOR_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QOR_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QOR_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QOR_CROSS_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QOR_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime DLLs (libstdc++, libgcc, winpthread), found
# through Wine's search path.
set(qor_runtime_dirs "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(dir ${dir} REALPATH)
  list(APPEND qor_runtime_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES qor_runtime_dirs)
string(REPLACE ";" ":" qor_runtime_dirs "${qor_runtime_dirs}")
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${qor_runtime_dirs})
