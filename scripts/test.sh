#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test in each
# configuration: as built for sysops, as a Release build, under
# AddressSanitizer and UndefinedBehaviorSanitizer, and with clang; then
# checks the format and runs clang-tidy (scripts/lint.sh), checks the Debian
# package (scripts/package-check.sh) and runs each fuzzer briefly, each
# counted as one test more. A broken
# configuration does not stop the others; the last line sums up all of them
# as "N passed, N failed", and the exit status is non-zero if anything failed.
# JOBS=<n> limits the parallel jobs (default: every core); FUZZ_SECONDS=<n>
# runs each fuzzer that long (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh tests
jobs=${JOBS:-$(nproc)}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

passed=0
failed=0
broken=()

# check <name> <build directory> <cmake options...>
check() {
    local name=$1 build=$2
    shift 2
    echo "== $name ($build/)"
    if ! scripts/configure.sh "$build" -DSKY_TESTS=ON "$@" || ! cmake --build "$build" -j "$jobs"; then
        broken+=("$name: the build failed")
        return
    fi
    local status=0
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error | tee "$logs/$name" ||
        status=$?
    # ctest closes with "98% tests passed, 1 tests failed out of 60".
    local summary
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$' "$logs/$name" || true)
    if [[ ! $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        broken+=("$name: ctest ran no tests")
        return
    fi
    local failures=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    passed=$((passed + total - failures))
    failed=$((failed + failures))
    if [ "$status" -ne 0 ] && [ "$failures" -eq 0 ]; then
        broken+=("$name: ctest failed (status $status)")
    fi
}

check relwithdebinfo build-relwithdebinfo -DCMAKE_BUILD_TYPE=RelWithDebInfo
check release build-release -DCMAKE_BUILD_TYPE=Release
check sanitize build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSKY_SANITIZE=ON
check clang build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++

echo "== lint (build-clang/)"
if scripts/lint.sh; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
    broken+=("lint: clang-format or clang-tidy found something")
fi

echo "== package (dist/)"
if JOBS=$jobs scripts/package-check.sh; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
    broken+=("package: the package check failed")
fi

echo "== fuzz (build-fuzz/)"
if JOBS=$jobs FUZZ_SEED=${FUZZ_SEED:-1} scripts/fuzz.sh "${FUZZ_SECONDS:-3}"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
fi

echo
for problem in "${broken[@]}"; do
    echo "$problem"
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ ${#broken[@]} -eq 0 ]
