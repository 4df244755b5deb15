#!/usr/bin/env bash
# Builds the door and measures what it costs while a caller sits at the
# main menu (the share of one core used over ten seconds), then how long the
# start-up search of a full player file takes.
set -euo pipefail
cd "$(dirname "$0")/.."

build="build-relwithdebinfo"
scripts/install-deps.sh
scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TESTS=ON
cmake --build "$build" --target skyhol57 idle_cpu player_search >/dev/null
status=0
"$build/bin/idle_cpu" "$build/bin/skyhol57" "${1:-10}" || status=1
"$build/bin/player_search" || status=1
exit "$status"
