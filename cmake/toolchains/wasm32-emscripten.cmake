# WebAssembly (wasm32) with Debian's emscripten; programs run under node.
# Emscripten's own platform file sets the compilers (em++, emar) and the
# sysroot of its prebuilt C and C++ libraries; this file adds what the
# project needs on top.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emscripten's JavaScript optimiser needs acorn, which Debian's node-acorn
# installs outside node's default search path.
set(QOR_WASM_NODE_PATH /usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${QOR_WASM_NODE_PATH})

# libc++ as emscripten ships it has no floating-point std::from_chars: the
# one the Microsoft-ABI build supplies over Debian's header-only fast_float
# takes its place, each seen through a link in a folder of the build tree so
# that the rest of the machine's /usr/include stays out of sight.
set(QOR_WASM_INCLUDE_FIRST ${CMAKE_BINARY_DIR}/wasm-include-first)
if(NOT CMAKE_IN_TRY_COMPILE)
  file(MAKE_DIRECTORY ${QOR_WASM_INCLUDE_FIRST})
  file(CREATE_LINK ${CMAKE_CURRENT_LIST_DIR}/msvc-abi/include-first/charconv
    ${QOR_WASM_INCLUDE_FIRST}/charconv SYMBOLIC)
  file(CREATE_LINK /usr/include/fast_float ${QOR_WASM_INCLUDE_FIRST}/fast_float SYMBOLIC)
endif()
set(CMAKE_CXX_FLAGS_INIT "-isystem ${QOR_WASM_INCLUDE_FIRST}")

# Programs run under node: the memory grown on demand, files as node reads
# them, and the module compiled synchronously from the file beside the
# program (node 20's fetch takes a file path for a URL). C++ exceptions stay
# emscripten's default: thrown, never caught (the library throws none).
# -O1: the objects are optimised already; the link's -O3 (binaryen) costs six
# seconds a test program on one core, and qormox.wasm and the bench program,
# which ship or are timed, link with -O3.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-O1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sEXIT_RUNTIME=1")
set(CMAKE_CROSSCOMPILING_EMULATOR node)
