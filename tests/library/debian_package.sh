#!/bin/sh
# The binary packages of a build: cpack makes the .deb packages and the
# .tar.gz. Each .deb holds its part of the install and no other (the runtime
# package the shared libraries, the -dev package headers, unversioned links,
# CMake package and pkg-config file, the tool package moxpreview and the
# presets, the Python package python3-qormox where it is built), names its
# maintainer, carries a copyright file in Debian's machine-readable format
# that names the Apache-2.0 licence, and depends on the runtime package as it
# should. The CMake package and the pkg-config file carry the licence's SPDX
# identifier; pkg-config prints plain /usr paths and no system -L. The runtime and -dev packages are unpacked
# into a scratch root with dpkg -x, the consumer project is built against that
# root and run; so is moxpreview, unpacked beside them. The runtime package's
# shlibs file gives other packages their dependency on it.
#   debian_package.sh BUILD_DIR WORK_DIR CONSUMER_DIR CXX GENERATOR HAS_MOXPREVIEW CPACK CTEST LIBDIR
set -eu
if ! command -v dpkg >/dev/null 2>&1; then
    echo "dpkg is not installed"
    exit 77
fi
build=$1 work=$2 consumer=$3 cxx=$4 generator=$5 has_moxpreview=$6 cpack=$7 ctest=$8 libdir=$9
rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$work/packages" >"$work/cpack.log" || {
    cat "$work/cpack.log"
    exit 1
}
tgz=$(ls "$work"/packages/*.tar.gz)
tar -tzf "$tgz" | grep -q "/$libdir/libQORMoxShaders\.so\.1\$"

failures=0
fail() {
    echo "$*" >&2
    failures=$((failures + 1))
}
# package NAME: the .deb of that package.
package() {
    found=$(ls "$work"/packages/"$1"_*.deb 2>/dev/null) || true
    [ -n "$found" ] || {
        echo "no package $1 among: $(ls "$work/packages")" >&2
        exit 1
    }
    echo "$found"
}
# check DEB PATTERN...: every file of the package (./usr/...) matches one of
# the extended regular expressions, and each of them matches some file.
check() {
    deb=$1
    shift
    files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$')
    for pattern in "$@"; do
        printf '%s\n' "$files" | grep -Eq "^\./($pattern)\$" ||
            fail "$(basename "$deb"): nothing matches $pattern"
    done
    all=$(printf '%s|' "$@")
    printf '%s\n' "$files" | grep -Ev "^\./(${all%|})\$" | while read -r file; do
        echo "$(basename "$deb"): unexpected $file" >&2
        echo x
    done | grep -q x && failures=$((failures + 1))
    dpkg-deb -f "$deb" Maintainer | grep -Eq '^.+ <[^@ ]+@[^> ]+>$' ||
        fail "$(basename "$deb"): no maintainer with an address"
    name=$(dpkg-deb -f "$deb" Package)
    copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$name/copyright")
    printf '%s\n' "$copyright" | head -n 1 |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$name: the copyright file is not in the machine-readable format"
    for field in "Files: \*" "License: Apache-2.0" \
        ' can be found in "/usr/share/common-licenses/Apache-2.0".'; do
        printf '%s\n' "$copyright" | grep -qx "$field" ||
            fail "$name: the copyright file lacks the line '$field'"
    done
}

runtime=$(package libqormoxshaders1)
dev=$(package libqormoxshaders-dev)
lib="usr/$libdir"
check "$runtime" "$lib/libQORMoxShaders\.so\.1(\.0\.0)?" "$lib/libQORHost\.so\.1(\.0\.0)?" \
    "usr/share/doc/libqormoxshaders1/copyright"
check "$dev" "$lib/libQORMoxShaders\.so" "$lib/libQORHost\.so" "usr/include/QORMoxShaders/.+\.h" \
    "$lib/cmake/QORMoxShaders/.+\.cmake" "$lib/pkgconfig/QORMoxShaders\.pc" \
    "usr/share/doc/libqormoxshaders-dev/copyright"
version=$(dpkg-deb -f "$runtime" Version)
dpkg-deb -f "$dev" Depends | grep -q "libqormoxshaders1 (= $version)" ||
    fail "libqormoxshaders-dev does not depend on libqormoxshaders1 (= $version)"
dpkg-deb -f "$runtime" Depends | grep -q libstdc++ ||
    fail "libqormoxshaders1 does not depend on the C++ runtime"
# Packages built against the libraries take their dependency from this.
dpkg-deb -e "$runtime" "$work/control"
for library in libQORMoxShaders libQORHost; do
    grep -q "^$library 1 libqormoxshaders1 (>= $version)\$" "$work/control/shlibs" ||
        fail "libqormoxshaders1's shlibs file does not name $library"
done

dpkg -x "$runtime" "$work/root"
dpkg -x "$dev" "$work/root"
prefix="$work/root/usr"
for metadata in "$lib/pkgconfig/QORMoxShaders.pc" "$lib/cmake/QORMoxShaders/QORMoxShadersConfig.cmake"; do
    grep -qx '# SPDX-License-Identifier: Apache-2.0' "$work/root/$metadata" ||
        fail "$metadata carries no SPDX licence identifier"
done
if command -v pkg-config >/dev/null 2>&1; then
    flags=$(PKG_CONFIG_PATH="$work/root/$lib/pkgconfig" pkg-config --cflags --libs QORMoxShaders |
        sed 's/ *$//')
    [ "$flags" = "-I/usr/include/QORMoxShaders -lQORMoxShaders -lQORHost" ] ||
        fail "pkg-config on the .deb's file prints: $flags"
fi
"$ctest" --build-and-test "$consumer" "$work/consumer" --build-generator "$generator" \
    --build-options -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" \
    --test-command "$ctest" --output-on-failure --no-tests=error

if [ "$has_moxpreview" = 1 ]; then
    tool=$(package moxpreview)
    check "$tool" "usr/bin/moxpreview" "usr/share/QORMoxShaders/presets/.+\.rsc" \
        "usr/share/doc/moxpreview/copyright" "usr/share/man/man1/moxpreview\.1\.gz"
    dpkg-deb -f "$tool" Depends | grep -q "libqormoxshaders1 (= $version)" ||
        fail "moxpreview does not depend on libqormoxshaders1 (= $version)"
    dpkg -x "$tool" "$work/root"
    "$prefix/bin/moxpreview" list >/dev/null
    # The manual page names every run option and every texture option of the
    # help texts, and groff reads it without a warning.
    manual=$(gzip -dc "$prefix/share/man/man1/moxpreview.1.gz")
    options=$("$prefix/bin/moxpreview" help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p')
    for texture in $("$prefix/bin/moxpreview" list | sed -n 's/^  \([a-z-]*\)$/\1/p'); do
        options="$options $("$prefix/bin/moxpreview" help "$texture" |
            sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p')"
    done
    [ "$(echo "$options" | wc -w)" -gt 20 ] || fail "moxpreview help lists no options: $options"
    for option in $options; do
        printf '%s\n' "$manual" | sed 's/\\-/-/g' | grep -q -e "^\.B $option\b" ||
            fail "the manual page lacks $option"
    done
    if command -v groff >/dev/null 2>&1; then
        warnings=$(printf '%s\n' "$manual" | groff -man -Tutf8 -ww -z 2>&1)
        [ -z "$warnings" ] || fail "groff warns on the manual page: $warnings"
    fi
fi
# The Python package, where the build made it: its files, its dependencies,
# and Debian's interpreter importing it from the unpacked root, where it finds
# the unpacked libraries by its run path.
if ls "$work"/packages/python3-qormox_*.deb >/dev/null 2>&1; then
    python=$(package python3-qormox)
    check "$python" "usr/lib/python3/dist-packages/qormox/.+" \
        "usr/share/doc/python3-qormox/copyright"
    dpkg-deb -f "$python" Depends | grep -q "libqormoxshaders1 (= $version)" ||
        fail "python3-qormox does not depend on libqormoxshaders1 (= $version)"
    dpkg-deb -f "$python" Depends | grep -q "python3-numpy" ||
        fail "python3-qormox does not depend on python3-numpy"
    dpkg -x "$python" "$work/root"
    PYTHONPATH="$prefix/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c \
        "import qormox, qormox.dask; assert qormox.__file__.startswith('$prefix'); qormox.fbm(0.5, 0.5, 0.5)" ||
        fail "python3-qormox: the unpacked package does not import"
fi
[ "$failures" -eq 0 ]
