#!/bin/sh
# The test runner of the Windows target: runs one Windows program under Wine.
#   wine-run.sh DLL_DIRS PROGRAM [ARGUMENTS...]
# DLL_DIRS: colon-separated folders of the DLLs the program needs besides
# those beside it (the compiler's runtime). Run it inside wine-session.sh.
# - Wine's output ends lines in CR LF; the CRs are dropped, so that CTest and
#   GoogleTest's test discovery read the lines as on Linux.
# - Under Wine a crash can still exit 0, so Wine's report of an unhandled
#   exception or page fault in the output fails the run as well.
set -u
if [ -z "${WINEPREFIX:-}" ]; then
    echo "wine-run.sh: no WINEPREFIX; run the build under cmake/toolchains/wine-session.sh" >&2
    exit 2
fi
WINEPATH=$(printf '%s\n' "$1" | tr ':' '\n' | sed 's|^|Z:|' | paste -sd ';')
export WINEPATH
shift

out=$(mktemp) && err=$(mktemp) || exit 2
trap 'rm -f "$out" "$err"' EXIT
/usr/lib/wine/wine64 "$@" >"$out" 2>"$err" </dev/null
status=$?
tr -d '\r' <"$out"
tr -d '\r' <"$err" >&2
if grep -q -e '^wine: Unhandled' -e 'Unhandled exception' -e 'page fault' "$out" "$err"; then
    echo "wine-run.sh: $1 crashed (exit status $status)" >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
