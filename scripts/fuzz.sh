#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 10) from its
# seed corpus in tests/fuzz/corpus/<target>/. Exits non-zero on any finding:
# a crash, a sanitizer report, a broken promise, a leak, a hang or a target
# that leaves files behind. Each finding is copied into its target's corpus
# directory, where the replay test of every build keeps it as a regression
# case; fix the fault and commit the file. What the fuzzers learn besides
# stays in a scratch directory, so a run never changes the seeds.
# Usage: scripts/fuzz.sh [SECONDS]   (JOBS=<n> limits the build's jobs)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
if [[ ! $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi

scripts/install-deps.sh tests
build="build-fuzz"
scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DSKY_TESTS=ON -DSKY_SANITIZE=ON -DSKY_FUZZ=ON
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target fuzzers

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
shopt -s nullglob

# FUZZ_SEED fixes libFuzzer's seed, so a run (CI's) can be repeated.
seed=()
[ -n "${FUZZ_SEED:-}" ] && seed=(-seed="$FUZZ_SEED")

failed=()
for fuzzer in "$build"/bin/*_fuzz; do
    target=$(basename "$fuzzer" _fuzz)
    corpus=tests/fuzz/corpus/$target
    work=$scratch/$target
    mkdir -p "$work/learnt" "$work/findings" "$work/tmp"
    status=0
    # The first corpus directory is where libFuzzer writes what it learns.
    TMPDIR=$work/tmp "$fuzzer" "${seed[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$work/findings/" "$work/learnt" "$corpus" >"$work/log" 2>&1 || status=$?
    findings=("$work"/findings/*)
    left=("$work"/tmp/*)
    if [ "$status" -eq 0 ] && [ ${#findings[@]} -eq 0 ] && [ ${#left[@]} -eq 0 ]; then
        runs=$(grep -oE 'Done [0-9]+ runs' "$work/log" | grep -oE '[0-9]+' || echo "?")
        echo "$target: $runs runs in ${seconds}s, no finding"
        continue
    fi
    failed+=("$target")
    echo "$target: FINDING (status $status)"
    tail -n 40 "$work/log" | sed 's/^/    /'
    if [ "$status" -eq 0 ] && [ ${#left[@]} -ne 0 ]; then
        echo "    left behind in its temporary directory: ${left[*]#"$work/tmp/"}"
    fi
    for finding in "${findings[@]}"; do
        kept=$corpus/finding-$(basename "$finding")
        cp "$finding" "$kept"
        echo "    kept as $kept (run again: $fuzzer $kept)"
    done
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz.sh: findings in ${failed[*]}"
    exit 1
fi
echo "fuzz.sh: no findings"
