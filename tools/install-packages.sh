#!/bin/sh
# Installs the Debian packages of tools/packages.txt, and any named on the
# command line, that the machine lacks: the one installer of tools/ and .ci/.
#   sh tools/install-packages.sh [PACKAGE...]
# As root it runs apt-get; otherwise through sudo when sudo may be used.
# Without either it names the missing packages and the command that installs
# them, and exits 2. apt-get's own lines show the progress; while another apt
# or dpkg holds the lock, it waits (up to QOR_APT_LOCK_TIMEOUT seconds, 600 by
# default) instead of failing.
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

apt_get() {
    # shellcheck disable=SC2086 # as_root is one or two words
    $as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -q -o DPkg::Lock::Timeout="${QOR_APT_LOCK_TIMEOUT:-600}" "$@"
}

count=$(echo "$missing" | wc -w)
echo "install-packages: $count Debian packages to install: $missing"
# A fresh machine has no package lists yet, and an old list may lack a
# package: read the lists first when apt knows no candidate for one.
for package in $missing; do
    candidate=$(apt-cache policy "$package" 2>/dev/null | sed -n 's/^ *Candidate: //p')
    if [ -z "$candidate" ] || [ "$candidate" = "(none)" ]; then
        echo "install-packages: reading the package lists (apt-get update)"
        apt_get update || echo "install-packages: apt-get update failed; trying the lists at hand" >&2
        break
    fi
done
echo "install-packages: downloading and installing (apt-get install)"
# shellcheck disable=SC2086 # one word per package
apt_get install -y $missing || {
    echo "apt-get could not install: $missing" >&2
    exit 1
}
echo "install-packages: done"
