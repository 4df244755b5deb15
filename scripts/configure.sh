#!/usr/bin/env bash
# Configures one of the scripts' build directories, warnings as errors. Each
# configuration has a directory of its own, apart from a plain `cmake -B build`,
# so that none of them trips over another's generator or compiler.
# Usage: scripts/configure.sh <directory> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

directory=$1
shift
generator=(-G Ninja)
# A directory made by hand keeps the generator it was made with.
[ -f "$directory/CMakeCache.txt" ] && generator=()
cmake -S . -B "$directory" "${generator[@]}" -DSKY_WERROR=ON "$@" >/dev/null
