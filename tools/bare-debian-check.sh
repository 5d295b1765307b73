#!/bin/sh
# Runs README's set-up as a new user meets it: a minimal Debian 12 root
# (debootstrap's minbase, plus ca-certificates and sudo), a copy of the
# committed tree, and README's commands in it, as root. Needs root, the
# Debian mirror of /etc/apt/sources.list and about 4 GB in the work folder.
#   sudo sh tools/bare-debian-check.sh WORK_DIR [COMMAND...]
# COMMAND defaults to "sh tools/test.sh"; the root is kept in WORK_DIR/root.
set -eu
cd "$(dirname "$0")/.."
work=$1
shift
[ "$#" -gt 0 ] || set -- sh tools/test.sh
[ "$(id -u)" -eq 0 ] || {
    echo "bare-debian-check: run as root (debootstrap and chroot need it)" >&2
    exit 2
}
sh tools/install-packages.sh debootstrap
root=$work/root
mirror=$(sed -n 's/^URIs: *//p;s/^deb \([^ ]*\) .*/\1/p' /etc/apt/sources.list.d/*.sources \
    /etc/apt/sources.list 2>/dev/null | grep -v security | head -n 1)
if [ ! -x "$root/usr/bin/apt-get" ]; then
    echo "bare-debian-check: debootstrap bookworm from ${mirror:-http://deb.debian.org/debian}"
    debootstrap --variant=minbase --include=ca-certificates,sudo bookworm "$root" \
        "${mirror:-http://deb.debian.org/debian}"
fi
rm -rf "$root/src"
mkdir -p "$root/src"
# As a clone under the usual umask 022 would be: folders that group and
# others cannot write (git archive's default, 002, leaves them group-writable,
# which the presets folder check refuses).
git -c tar.umask=0022 archive HEAD | tar -x -C "$root/src"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
trap 'umount "$root/dev" "$root/proc"' EXIT
echo "bare-debian-check: packages before: $(chroot "$root" dpkg-query -W -f '.\n' | wc -l)"
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    sh -c 'cd /src && "$@"' sh "$@"
