#!/bin/sh
# Every libFuzzer target listed in fuzz/CMakeLists.txt, each for
# QOR_FUZZ_SECONDS (default 60) from its seed corpus in fuzz/corpus. A crash,
# a sanitizer report, a leak, a failed property or an input running longer
# than 10 s fails the run; the input is left in build/fuzz/artifacts.
set -eu
seconds=${QOR_FUZZ_SECONDS:-60}

sh tools/install-packages.sh libclang-rt-14-dev

. .ci/lib/comma-locale.sh
cmake --workflow --preset fuzz

build=build/fuzz
rm -rf "$build/corpus" "$build/artifacts" "$build/logs"
mkdir -p "$build/corpus" "$build/artifacts" "$build/logs"
passed=0
failed=0
for target in $(cat "$build/fuzz-targets.txt"); do
    # New inputs go to the build tree; the seeds in the repository stay as they are.
    mkdir -p "$build/corpus/$target"
    log="$build/logs/$target.log"
    start=$(date +%s)
    if "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$target-" \
        "$build/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
        passed=$((passed + 1))
        echo "fuzz $target: passed in $(( $(date +%s) - start )) s," \
            "$(grep -o 'Done [0-9]* runs' "$log" | tail -n 1 | cut -d' ' -f2) runs"
    else
        failed=$((failed + 1))
        echo "fuzz $target: FAILED"
        tail -n 60 "$log"
        ls -l "$build/artifacts"
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
