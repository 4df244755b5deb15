#!/usr/bin/env bash
# Builds the door and prints each performance figure with its goal and the
# ratio between them: idle cost and wake-ups at the main menu, key to first
# response byte, start-up, bytes drawn for the sysop per byte sent to the
# caller, memory against file sizes, the start-up search of a full player
# file, sixteen nodes starting at once against it, their searches side by
# side against one after another, then what the browser gateway adds to a
# key, its memory per caller and its idle cost. Exits non-zero when any goal
# is missed.
#   scripts/bench.sh [door's idle seconds, at most 55] [gateway's idle seconds]
# JOBS=<n> limits the parallel build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

build="build-relwithdebinfo"
scripts/install-deps.sh tests
scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TESTS=ON
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target skyhol57 skyhol54 skyhol53 idle_cpu key_latency start_up_time one_byte \
    view_bytes peak_memory player_search start_together web_gateway >/dev/null
bin="$build/bin"
status=0
"$bin/idle_cpu" "$bin/skyhol57" "${1:-50}" || status=1
"$bin/key_latency" "$bin/skyhol57" || status=1
"$bin/start_up_time" "$bin/skyhol57" "$bin/one_byte" || status=1
"$bin/view_bytes" "$bin/skyhol57" "$bin/skyhol54" "$bin/skyhol53" || status=1
"$bin/peak_memory" "$bin/skyhol57" || status=1
"$bin/player_search" || status=1
"$bin/start_together" "$bin/skyhol57" || status=1
"$bin/web_gateway" "${2:-60}" || status=1
exit "$status"
