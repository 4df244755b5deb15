#!/usr/bin/env bash
# Rewrites the golden transcripts of tests/golden/ and the caller's screens
# of tests/screens/golden/ from the door as it is now, then shows what
# changed: review the difference before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-relwithdebinfo
scripts/configure.sh "$build" -DSKY_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target golden_test info_test caller_screens_test
SKY_UPDATE_GOLDEN=1 "$build/bin/golden_test" >/dev/null
SKY_UPDATE_GOLDEN=1 "$build/bin/info_test" >/dev/null
SKY_UPDATE_GOLDEN=1 "$build/bin/caller_screens_test" >/dev/null
git status --short -- tests/golden tests/screens/golden
git diff --stat -- tests/golden tests/screens/golden
