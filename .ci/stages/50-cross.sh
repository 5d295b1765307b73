#!/bin/sh
# The same digests on every target: x86-64 Release with g++ and clang++, a
# build for FMA hardware (-march=haswell), aarch64 under qemu-user, the
# Windows DLLs (MinGW-w64, and clang for the Microsoft C++ ABI) under Wine,
# and WebAssembly (emscripten) under node, with the JavaScript module's tests.
# Each target's workflow preset builds and runs its tests; qor_digest compares
# each function's digest with tests/digest/expected.txt.
set -eu
cd "$(dirname "$0")/../.."

# The cross toolchains and emulators, installed once per machine.
packages="g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64 wine64 googletest clang-14 lld-14 llvm-14 wine64-tools libc++-14-dev libxsimd-dev libfast-float-dev emscripten node-acorn"
# shellcheck disable=SC2086 # one word per package
sh tools/install-packages.sh $packages

run() {
    name=$1
    shift
    start=$(date +%s)
    echo "---- $name"
    "$@"
    echo "---- $name passed in $(( $(date +%s) - start )) s"
}

run release-gcc cmake --workflow --preset release-gcc
run release-clang cmake --workflow --preset release-clang
if grep -qw fma /proc/cpuinfo && grep -qw avx2 /proc/cpuinfo; then
    run haswell cmake --workflow --preset haswell
else
    echo "---- haswell skipped: this CPU has no FMA/AVX2, so -march=haswell code cannot run"
fi
run aarch64 cmake --workflow --preset aarch64
# The two Windows test presets run a failing test once more: now and then a
# Wine process fails to start (no output within a tenth of a second), while a
# real fault fails both runs.
run mingw64 cmake/toolchains/wine-session.sh cmake --workflow --preset mingw64
run msvc-abi cmake/toolchains/wine-session.sh cmake --workflow --preset msvc-abi
run wasm cmake --workflow --preset wasm

# The DLLs of both Windows targets carry the names an MSVC build gives them,
# and the library imports the host by that name.
dlls() {
    for target in mingw64 msvc-abi; do
        for dll in build/$target/bin/QORMoxShaders.dll build/$target/bin/QORHost.dll; do
            if [ ! -f "$dll" ]; then
                echo "no $dll" >&2
                return 1
            fi
        done
        x86_64-w64-mingw32-objdump -p build/$target/bin/QORMoxShaders.dll |
            grep -q 'DLL Name: QORHost.dll' || {
            echo "$target: QORMoxShaders.dll does not import QORHost.dll" >&2
            return 1
        }
    done
}
run dll-names dlls
