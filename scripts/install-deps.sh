#!/usr/bin/env bash
# Installs on a Debian machine, once, what one of the project's commands
# needs, without recommended packages, and any further packages named:
#   scripts/install-deps.sh [build|package|tests] [package...]
#   build    what a build of the programs needs (scripts/play.sh)
#   package  that, and what builds the Debian package and checks it
#   tests    that, and every tool the tests and the fuzzers use (the default;
#            scripts/test.sh)
# A service that comes with the tools (telnetd needs an inetd and a syslog
# daemon) is installed stopped and left out of the boot: the tests start what
# they need themselves.
set -euo pipefail

group=tests
case "${1:-}" in
build | package | tests)
    group=$1
    shift
    ;;
esac

packages=(cmake ninja-build g++)
packages+=(pkg-config libwebsockets-dev zlib1g-dev) # skyhol-web, and the font made for its page
packages+=(console-data)                            # the PC font the page's web font is made from
if [ "$group" != build ]; then
    packages+=(build-essential debhelper) # dpkg-buildpackage and dh
    packages+=(lintian)
fi
if [ "$group" = tests ]; then
    packages+=(libgtest-dev libgmock-dev)
    packages+=(clang)                          # the second compiler scripts/test.sh builds with
    packages+=(clang-format clang-tidy)        # scripts/lint.sh, which scripts/test.sh runs
    packages+=(inetutils-telnetd telnet socat) # the telnet and pseudo-terminal callers
    packages+=(inetutils-inetd systemd)        # skyhol-node behind inetd and socket activation
    packages+=(shellcheck)                     # skyhol-node checked as a POSIX shell script
    packages+=(util-linux mount)               # unshare and mount: private mounts for COM1 and a full disk
    packages+=(tmux)                           # the sysop's view read back
    packages+=(libfaketime)                    # the idle and time limits on a sped-up clock
    packages+=(libvterm-dev)                   # the caller's terminal in the screen tests
    packages+=(groff-base)                     # the manual pages rendered for warnings
    packages+=(libclang-rt-dev)                # libFuzzer and the sanitizers' runtime for clang
    packages+=(glusterfs-server glusterfs-client iproute2) # a network file system shared by two machines' nodes
    packages+=(chromium nlohmann-json3-dev)    # the web page in headless Chromium, over its DevTools pipe
    packages+=(nginx openssl)                  # the reverse proxy example under nginx -t
fi
packages+=("$@")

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
        echo "    su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" >&2
        exit 1
    fi
    sudo=(sudo)
fi

installed() {
    dpkg-query -W -f '${db:Status-Status} ${Package}\n' | awk '$1 == "installed" { print $2 }' | sort
}
before=$(installed)

# No service starts while the packages are set up. A policy the machine has
# already (a container's, say) stays in charge.
policy=/usr/sbin/policy-rc.d
ours=false
finish() {
    if $ours; then
        "${sudo[@]}" rm -f "$policy"
    fi
}
trap finish EXIT
if [ ! -e "$policy" ]; then
    ours=true
    printf '#!/bin/sh\n# Put here by scripts/install-deps.sh of SKY HOLLOW for one install; remove\n# it if it is still here.\nexit 101\n' |
        "${sudo[@]}" tee "$policy" >/dev/null
    "${sudo[@]}" chmod 755 "$policy"
fi

as_root() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "$@"
}
as_root apt-get update -q
as_root apt-get install -y -q --no-install-recommends "${missing[@]}"

# keepOutOfBoot <package>: its init scripts and service units disabled.
keepOutOfBoot() {
    local file name disable
    while read -r file; do
        name=${file##*/}
        case "$file" in
        /etc/init.d/*) disable=(update-rc.d "$name" disable) ;;
        /lib/systemd/system/*.service | /lib/systemd/system/*.socket | /usr/lib/systemd/system/*.service | \
            /usr/lib/systemd/system/*.socket)
            # Without systemd no unit starts at boot anyway.
            command -v systemctl >/dev/null || continue
            disable=(systemctl disable --quiet "$name")
            ;;
        *) continue ;;
        esac
        if as_root "${disable[@]}" >/dev/null 2>&1; then
            echo "install-deps.sh: $name (of $1) is not started at boot"
        else
            echo "install-deps.sh: could not keep $name (of $1) out of the boot" >&2
        fi
    done < <(dpkg -L "$1")
}
while read -r package; do
    # systemd's own units run only when it is the init, which installing the
    # package (for systemd-socket-activate) does not make it.
    [ "$package" = systemd ] && continue
    keepOutOfBoot "$package"
done < <(comm -13 <(echo "$before") <(installed))
