#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, once,
# and any further packages named on the command line.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev)
packages+=(clang) # the second compiler scripts/test.sh builds with
packages+=(inetutils-telnetd telnet socat) # the telnet and pseudo-terminal callers
packages+=(util-linux mount) # unshare and mount: the serial caller's private /dev/ttyS0
packages+=(tmux)             # the sysop's view read back
packages+=(libfaketime)      # the idle and time limits on a sped-up clock
packages+=(dpkg-dev file lintian) # the Debian package: build flags, Depends, checks
packages+=(pkg-config libvterm-dev) # the caller's terminal in the screen tests
packages+=(zlib1g-dev)              # the PNG pictures and their test
packages+=(libclang-rt-dev) # libFuzzer and the sanitizers' runtime for clang, for scripts/fuzz.sh
packages+=("$@")                    # what a script needs beyond these

if ! command -v dpkg >/dev/null; then
    echo "install-deps.sh: not a Debian system; install these or their equivalents yourself:" >&2
    echo "    ${packages[*]}" >&2
    exit 0
fi
missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
# EUID is the shell's own word; an id(1) on PATH may not be the real one.
if [ "$EUID" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "install-deps.sh: missing packages: ${missing[*]}" >&2
        echo "This is not root and there is no sudo. Install them as root, then run this again:" >&2
        echo "    su -c 'apt-get update && apt-get install ${missing[*]}'" >&2
        exit 1
    fi
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
