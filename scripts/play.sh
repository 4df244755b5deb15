#!/usr/bin/env bash
# Builds the door and starts a local visit (local logon, COM 0) at this
# terminal, in a scratch node directory made from demo/node on first use.
# Usage: scripts/play.sh [57]
set -euo pipefail
cd "$(dirname "$0")/.."

release=${1:-57}
build="build-relwithdebinfo"
scripts/install-deps.sh build
echo "Building skyhol$release in $build/"
scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target "skyhol$release"

node=run/node1
if [ ! -d "$node" ]; then
    mkdir -p "$node"
    cp -R demo/node/. "$node/"
fi
cd "$node"
exec "../../$build/bin/skyhol$release" 1
