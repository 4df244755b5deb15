#!/usr/bin/env bash
# Format check and clang-tidy over the project's own sources. clang-tidy
# reads the clang build's compile commands: GCC's own flags would confuse it.
# JOBS=<n> limits the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
build="build-clang"
files=$(git ls-files 'src/*.cpp' 'src/*.hpp' 'apps/*.cpp' 'apps/*.hpp' 'tests/*.cpp' 'tests/*.hpp' 'bench/*.cpp')
clang-format --dry-run --Werror $files
scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DSKY_TESTS=ON
cmake --build "$build" -j "$jobs" >/dev/null
git ls-files 'src/*.cpp' 'apps/*.cpp' | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet
