#!/bin/sh
# Configures tests/library/subproject, which adds the library as a folder,
# and installs it without building: with no install rules of the library's
# the install succeeds and writes nothing.
#   subproject_install.sh SOURCE_DIR WORK_DIR GENERATOR CXX
set -eu
source=$1 work=$2 generator=$3 cxx=$4
rm -rf "$work"
cmake -S "$source/tests/library/subproject" -B "$work/build" -G "$generator" \
    -DCMAKE_CXX_COMPILER="$cxx" -DQOR_SOURCE_DIR="$source" >"$work.log" 2>&1 || {
    cat "$work.log"
    exit 1
}
cmake --install "$work/build" --prefix "$work/prefix"
if [ -e "$work/prefix" ]; then
    echo "installed by a project that did not ask for it:"
    find "$work/prefix" -type f
    exit 1
fi
