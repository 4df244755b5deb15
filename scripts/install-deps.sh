#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, once.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev)
packages+=(clang) # the second compiler scripts/test.sh builds with
packages+=(libclang-rt-dev) # libFuzzer and the sanitizers' runtime for clang, for scripts/fuzz.sh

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
if [ "$(id -u)" -ne 0 ]; then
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
