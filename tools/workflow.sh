#!/bin/sh
# Installs the missing packages of tools/packages.txt, and any named after the
# preset, with apt-get (through sudo when not root), then runs the workflow
# preset named by $1.
#   sh tools/workflow.sh PRESET [PACKAGE...]
set -eu
cd "$(dirname "$0")/.."
preset=$1
shift

missing=""
for package in $(grep -v '^#' tools/packages.txt) "$@"; do
    dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
        missing="$missing $package"
done
if [ -n "$missing" ]; then
    echo "installing:$missing"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null 2>&1 || {
        $sudo apt-get update -qq
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
    }
fi

exec cmake --workflow --preset "$preset"
