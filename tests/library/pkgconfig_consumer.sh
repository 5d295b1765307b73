#!/bin/sh
# Builds the consumer with the flags of the installed pkg-config file and runs
# it. pkg-config carries no language standard, so the program asks for the
# C++17 that the headers need, and no run path, so the program names the
# library folder itself; the libraries then find each other.
#   pkgconfig_consumer.sh CXX SOURCE PKG_CONFIG_PATH PROGRAM
set -eu
if ! command -v pkg-config >/dev/null 2>&1; then
    echo "pkg-config is not installed"
    exit 77
fi
PKG_CONFIG_PATH=$3
export PKG_CONFIG_PATH
libdir=$(pkg-config --variable=libdir QORMoxShaders)
# shellcheck disable=SC2046 # the flags are words
"$1" -std=c++17 "$2" -o "$4" $(pkg-config --cflags --libs QORMoxShaders) -Wl,-rpath,"$libdir"
"$4"
