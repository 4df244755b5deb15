#!/usr/bin/env bash
# Draws the pictures in docs/pictures/ from scripted visits of skyhol57: the
# caller's screen as a terminal emulator (libvterm) shows it, and the sysop's
# own view with its status lines, in an 8x16 PC console font; and the web
# page at the main menu as headless Chromium draws it. Run it after a
# change to what callers or the sysop see, and commit the pictures with it.
# FONT=<PSF font> draws with another console font.
set -euo pipefail
cd "$(dirname "$0")/.."

# console-data brings the PC font.
scripts/install-deps.sh tests console-data
font=${FONT:-/usr/share/consolefonts/default8x16.psf.gz}
build=build-relwithdebinfo
scripts/configure.sh "$build" -DSKY_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target screen_pictures page_picture
mkdir -p docs/pictures
"$build/bin/screen_pictures" "$font" docs/pictures >/dev/null
"$build/bin/page_picture" docs/pictures/web-main-menu.png
git status --short -- docs/pictures
ls -l docs/pictures
