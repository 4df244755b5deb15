#!/usr/bin/env bash
# Builds the door and measures what it costs while a caller sits at the
# main menu: the share of one core used over ten seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

build="build-relwithdebinfo"
scripts/install-deps.sh
scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TESTS=ON
cmake --build "$build" --target skyhol57 idle_cpu >/dev/null
"$build/bin/idle_cpu" "$build/bin/skyhol57" "${1:-10}"
