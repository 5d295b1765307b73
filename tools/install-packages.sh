#!/bin/sh
# Installs the Debian packages of tools/packages.txt, and any named on the
# command line, that the machine lacks: the one installer of tools/ and .ci/.
#   sh tools/install-packages.sh [PACKAGE...]
# As root it runs apt-get (after an apt-get update when the first try fails);
# otherwise through sudo when sudo may be used. Without either it names the
# missing packages and the command that installs them, and exits 2.
set -eu
cd "$(dirname "$0")/.."

# One package a line; "#" starts a comment, blank lines are skipped.
listed=$(sed -e 's/#.*//' tools/packages.txt)

missing=""
for package in $listed "$@"; do
    case " $missing " in *" $package "*) continue ;; esac
    dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
        missing="$missing $package"
done
[ -n "$missing" ] || exit 0
missing=${missing# }

refuse() {
    echo "missing Debian packages: $missing" >&2
    echo "install them as root with: apt-get install -y $missing" >&2
    exit 2
}

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root="sudo -n"
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
    # sudo may ask for a password on the terminal; a refusal ends below.
    sudo -v 2>/dev/null || refuse
    as_root="sudo"
else
    refuse
fi

echo "installing: $missing"
# shellcheck disable=SC2086 # one word per package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null 2>&1 || {
    $as_root apt-get update -qq
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
} || {
    echo "apt-get could not install: $missing" >&2
    exit 1
}
