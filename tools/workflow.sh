#!/bin/sh
# Installs the missing packages of tools/packages.txt, and any named after the
# preset (tools/install-packages.sh), then runs the workflow preset named by $1.
#   sh tools/workflow.sh PRESET [PACKAGE...]
set -eu
cd "$(dirname "$0")/.."
preset=$1
shift
sh tools/install-packages.sh "$@"
exec cmake --workflow --preset "$preset"
