# 64-bit Windows for the Microsoft C++ ABI (decorated names, one destructor
# slot, exceptions and RTTI through vcruntime140), built with clang and
# lld-link against Wine's Microsoft-compatible runtime: the Universal CRT and
# vcruntime140 headers and import libraries of Debian's wine64-tools, with
# libc++'s headers as the C++ library. Programs run under Wine. msvc-abi/
# holds the few headers and the static runtime pieces this needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_LINKER lld-link-14)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RC_COMPILER llvm-rc-14)
set(CMAKE_MT llvm-mt-14)

set(QOR_MSVC_ABI_DIR ${CMAKE_CURRENT_LIST_DIR}/msvc-abi)
set(QOR_WINE_INCLUDE /usr/include/wine/wine)
set(QOR_WINE_LIBS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
  OUTPUT_VARIABLE qor_clang_resource OUTPUT_STRIP_TRAILING_WHITESPACE)

# Debian's header-only libraries that the adaptations use (fast_float, for
# msvc-abi/include-first/charconv), each seen through a link in a folder of
# the build tree, so that the rest of this machine's /usr/include stays out of
# sight.
set(QOR_MSVC_ABI_DEBIAN_INCLUDE ${CMAKE_BINARY_DIR}/msvc-abi-include)
if(NOT CMAKE_IN_TRY_COMPILE)
  file(MAKE_DIRECTORY ${QOR_MSVC_ABI_DEBIAN_INCLUDE})
  foreach(dir fast_float)
    file(CREATE_LINK /usr/include/${dir} ${QOR_MSVC_ABI_DEBIAN_INCLUDE}/${dir} SYMBOLIC)
  endforeach()
endif()

# Headers, in this order: what libc++'s and the compiler's own headers lack
# (include-first), libc++, the compiler's own, the adaptations, Wine's C
# runtime and Windows headers, Debian's header-only libraries. libc++ is used
# from its headers only: no auto-link of a libc++.lib, no dllimport of its
# symbols. WCHAR is wchar_t, as in the Windows SDK (Wine's headers make it
# char16_t otherwise).
string(JOIN " " CMAKE_CXX_FLAGS_INIT
  -nostdinc
  -isystem ${QOR_MSVC_ABI_DIR}/include-first
  -isystem /usr/lib/llvm-14/include/c++/v1
  -isystem ${qor_clang_resource}/include
  -isystem ${QOR_MSVC_ABI_DIR}/include
  -isystem ${QOR_WINE_INCLUDE}/msvcrt
  -isystem ${QOR_WINE_INCLUDE}/windows
  -isystem ${QOR_MSVC_ABI_DEBIAN_INCLUDE}
  -D_LIBCPP_NO_AUTO_LINK -D_LIBCPP_DISABLE_VISIBILITY_ANNOTATIONS -DWINE_UNICODE_NATIVE
  -fms-compatibility-version=19.29)

# Linked with lld-link against the import libraries of ucrtbase, vcruntime140
# and kernel32, and no default libraries: the static runtime pieces come from
# msvc-abi/runtime (the qor_msvc_runtime library, see msvc-abi/Runtime.cmake),
# programs entered at its mainCRTStartup.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-fuse-ld=lld -nostdlib -Xlinker /nodefaultlib -Xlinker /entry:mainCRTStartup")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib -Xlinker /nodefaultlib")
set(CMAKE_CXX_STANDARD_LIBRARIES
  "${QOR_WINE_LIBS}/libvcruntime140.a ${QOR_WINE_LIBS}/libucrtbase.a ${QOR_WINE_LIBS}/libkernel32.a")
set(CMAKE_PROJECT_INCLUDE ${QOR_MSVC_ABI_DIR}/Runtime.cmake)

set(CMAKE_FIND_ROOT_PATH ${QOR_WINE_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine finds the DLLs beside each program, and ucrtbase and vcruntime140
# among its own (the folder given is that of Wine's Windows DLLs).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${QOR_WINE_LIBS})
set(CMAKE_OBJDUMP llvm-objdump-14)
