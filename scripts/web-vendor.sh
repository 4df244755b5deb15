#!/usr/bin/env bash
# Brings the page's xterm.js into web/vendor/xterm/ from npm, exactly as
# web/package-lock.json pins it (npm ci checks its integrity): the built
# script and style sheet the page loads, its TypeScript source and licence.
# The build and the package use the copy in the tree and never the network;
# run this after changing the pinned version, and commit what it changed.
# Needs npm.
set -euo pipefail
cd "$(dirname "$0")/../web"

# The lock file names no registry: npm takes the one it is set up with and
# checks the integrity the lock file holds.
npm ci --ignore-scripts --no-audit --no-fund >/dev/null
from=node_modules/@xterm/xterm
rm -rf vendor/xterm
mkdir -p vendor/xterm
cp "$from/lib/xterm.js" "$from/css/xterm.css" "$from/LICENSE" vendor/xterm/
cp -r "$from/src" vendor/xterm/src
rm -rf node_modules
git status --short -- vendor
