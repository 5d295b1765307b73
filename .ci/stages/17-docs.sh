#!/bin/sh
# The HTML reference of the installed headers: any Doxygen warning, an
# undocumented public member included, fails the run.
set -eu
cd "$(dirname "$0")/../.."

if ! command -v doxygen >/dev/null 2>&1; then
    echo "installing: doxygen"
    apt-get install -y -qq doxygen >/dev/null 2>&1 ||
        { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq doxygen >/dev/null; }
fi

cmake --workflow --preset docs
test -s build/docs/html/index.html
echo "docs: build/docs/html/index.html"
