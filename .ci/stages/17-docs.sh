#!/bin/sh
# The HTML reference of the installed headers: any Doxygen warning, an
# undocumented public member included, fails the run.
set -eu
cd "$(dirname "$0")/../.."

sh tools/workflow.sh docs doxygen
test -s build/docs/html/index.html
echo "docs: build/docs/html/index.html"
