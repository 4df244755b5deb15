#!/usr/bin/env bash
# Builds the door and starts a local visit (local logon, COM 0) at this
# terminal, in a scratch node directory made from demo/node on first use.
# Usage: scripts/play.sh [57]
set -euo pipefail
cd "$(dirname "$0")/.."

release=${1:-57}
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target "skyhol$release" >/dev/null

node=run/node1
if [ ! -d "$node" ]; then
    mkdir -p "$node"
    cp -R demo/node/. "$node/"
fi
cd "$node"
exec ../../build/bin/"skyhol$release" 1
