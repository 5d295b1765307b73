#!/bin/sh
# README's second command: installs what is missing, builds and runs every
# test (tools/workflow.sh test), then names each skipped test and why.
set -u
cd "$(dirname "$0")/.."
output=$(mktemp) && status_file=$(mktemp) || exit 2
trap 'rm -f "$output" "$status_file"' EXIT
{
    sh tools/workflow.sh test
    echo $? >"$status_file"
} 2>&1 | tee "$output"
status=$(cat "$status_file")

# CTest lists the tests that did not run; each one's output, in CTest's log,
# says why: a skipped GoogleTest prints its message under "...: Skipped", a
# test standing in for a missing tool prints "skipped: <reason>".
skipped=$(sed -n '/^The following tests did not run:/,/^$/s/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$output")
if [ -n "$skipped" ]; then
    echo
    echo "Skipped tests:"
    printf '%s\n' "$skipped" | while IFS= read -r name; do
        reason=$(awk -v name="$name" '
            /^[0-9]+\/[0-9]+ Testing: / {
                test = $0
                sub(/^[0-9]+\/[0-9]+ Testing: /, "", test)
                inside = (test == name); gtest = 0; taken = 0; next
            }
            !inside || taken { next }
            gtest { print; taken = 1; next }
            /: Skipped$/ { gtest = 1; next }
            /^skipped: / { sub(/^skipped: /, ""); print; taken = 1 }
        ' build/test/Testing/Temporary/LastTest.log 2>/dev/null)
        echo "  $name: ${reason:-no reason given}"
    done
fi
exit "$status"
