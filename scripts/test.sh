#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test in each
# configuration: as built for sysops, as a Release build, under
# AddressSanitizer and UndefinedBehaviorSanitizer, and with clang; then
# checks the format and runs clang-tidy (scripts/lint.sh), checks the Debian
# package (scripts/package-check.sh) and runs each fuzzer briefly, each
# counted as one test more. A broken
# configuration does not stop the others; the last line sums up all of them
# as "N passed, N failed, N skipped", each skipped test's reason above it,
# and the exit status is non-zero if anything failed.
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
skipped=0
broken=()
# One line a skip: configuration, test, reason.
: >"$logs/skips"

# skips <configuration> <JUnit file>: the tests ctest did not run, each with
# the reason its output gives (a skipped GoogleTest's message, or the whole
# output of a test that exits with its skip status).
skips() {
    awk -v config="$1" '
        function text(s) {
            gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
            gsub(/&amp;/, "\\&", s)
            return s
        }
        function flush() {
            if (name != "") {
                reason = (told != "") ? told : whole
                gsub(/[ \t]+/, " ", reason); sub(/^ /, "", reason); sub(/ $/, "", reason)
                printf "%s\t%s\t%s\n", config, name, (reason == "" ? "(no reason given)" : reason)
            }
            name = ""; told = ""; whole = ""; out = 0; telling = 0
        }
        /<testcase / {
            flush()
            if ($0 ~ /status="notrun"/ && match($0, /name="[^"]*"/)) {
                name = text(substr($0, RSTART + 6, RLENGTH - 7))
            }
        }
        name != "" && /<system-out>/ { out = 1; sub(/.*<system-out>/, "") }
        name != "" && out {
            line = $0
            last = sub(/<\/system-out>.*/, "", line)
            line = text(line)
            if (line ~ /^\[  SKIPPED \]/) { telling = 0 }
            else if (telling) { told = told " " line }
            else if (line ~ /: Skipped$/) { telling = 1 }
            whole = whole " " line
            if (last) { out = 0 }
        }
        END { flush() }
    ' "$2" >>"$logs/skips"
}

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
    # Whole outputs in the JUnit file, which is where the skips' reasons are.
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error --output-junit "$logs/$name.xml" \
        --test-output-size-passed 100000 | tee "$logs/$name" || status=$?
    # ctest closes with "98% tests passed, 1 tests failed out of 60".
    local summary
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$' "$logs/$name" || true)
    if [[ ! $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        broken+=("$name: ctest ran no tests")
        return
    fi
    local failures=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    # ctest counts a skipped test among the passed ones.
    local before after
    before=$(wc -l <"$logs/skips")
    [ -f "$logs/$name.xml" ] && skips "$name" "$logs/$name.xml"
    after=$(wc -l <"$logs/skips")
    passed=$((passed + total - failures - (after - before)))
    failed=$((failed + failures))
    skipped=$((skipped + after - before))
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
if JOBS=$jobs scripts/package-check.sh | tee "$logs/package"; then
    passed=$((passed + 1))
    # The installed package's part, which only CI as root plays.
    if part=$(sed -n 's/^package check: skipped: //p' "$logs/package") && [ -n "$part" ]; then
        printf 'package\tthe installed package\t%s\n' "$part" >>"$logs/skips"
        skipped=$((skipped + 1))
    fi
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
# The same skip in several configurations is told once, naming them.
awk -F '\t' '
    {
        key = $2 FS $3
        if (key in configs) { configs[key] = configs[key] ", " $1 } else { order[++n] = key; configs[key] = $1 }
    }
    END { for (i = 1; i <= n; i++) { split(order[i], part, FS); printf "skipped: %s (%s): %s\n", part[1], configs[order[i]], part[2] } }
' "$logs/skips"
for problem in "${broken[@]}"; do
    echo "$problem"
done
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ ${#broken[@]} -eq 0 ]
