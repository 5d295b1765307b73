#!/bin/sh
# The binary packages of a build: cpack makes the .deb and the .tar.gz, the
# .deb is unpacked into a scratch root with dpkg -x, the consumer project is
# built against that root and run, and so is the unpacked moxpreview.
#   debian_package.sh BUILD_DIR WORK_DIR CONSUMER_DIR CXX GENERATOR HAS_MOXPREVIEW CPACK CTEST
set -eu
if ! command -v dpkg >/dev/null 2>&1; then
    echo "dpkg is not installed"
    exit 77
fi
build=$1 work=$2 consumer=$3 cxx=$4 generator=$5 has_moxpreview=$6 cpack=$7 ctest=$8
rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$work/packages" >"$work/cpack.log" || {
    cat "$work/cpack.log"
    exit 1
}
deb=$(ls "$work"/packages/*.deb)
tgz=$(ls "$work"/packages/*.tar.gz)
tar -tzf "$tgz" | grep -q '/lib/libQORMoxShaders\.so\.1$'

dpkg -x "$deb" "$work/root"
prefix="$work/root/usr"
"$ctest" --build-and-test "$consumer" "$work/consumer" --build-generator "$generator" \
    --build-options -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" \
    --test-command "$ctest" --output-on-failure --no-tests=error
if [ "$has_moxpreview" = 1 ]; then
    "$prefix/bin/moxpreview" list
fi
# The Python package, where the build made it: Debian's interpreter imports it
# from the unpacked dist-packages folder, and it finds the unpacked libraries.
if [ -d "$prefix/lib/python3/dist-packages/qormox" ]; then
    PYTHONPATH="$prefix/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c \
        "import qormox, qormox.dask; assert qormox.__file__.startswith('$prefix'); print(qormox.fbm(0.5, 0.5, 0.5))"
fi
