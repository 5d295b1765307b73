#!/bin/sh
# Runs a command, typically the Windows target's workflow, in a fresh Wine
# prefix of its own with one persistent wineserver:
#   cmake/toolchains/wine-session.sh cmake --workflow --preset mingw64
# - The server and Wine's helper processes are started first with their output
#   sent to /dev/null: if a test started them, they would inherit its output
#   pipe and CTest would wait on them.
# - The AeDebug debugger names a program that does not exist, so that a crash
#   ends the program with an error instead of in Wine's debugger.
# - At the end the server and every Wine process of the prefix are stopped and
#   the prefix is removed.
set -eu
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/qor-wine.XXXXXX")
WINEARCH=win64
WINEDEBUG=-all
# No Mono or Gecko installers in a headless prefix.
WINEDLLOVERRIDES="mscoree=;mshtml="
export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

stop() {
    "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap stop EXIT
trap 'exit 130' INT TERM

"$wineserver" -p >/dev/null 2>&1 </dev/null
"$wine" wineboot --init >/dev/null 2>&1 </dev/null
"$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /t REG_SZ /d 'qor-no-debugger.exe' /f >/dev/null 2>&1 </dev/null
"$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1 </dev/null
"$@"
