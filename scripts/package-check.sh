#!/usr/bin/env bash
# Builds the Debian source and binary packages, checks the binary package's
# layout and holds both to lintian (an error fails). As root in CI it then
# installs the package with dpkg and checks the service it sets up (its
# user, its state directory, its units, neither enabled nor started), runs
# the package's autopkgtest (through autopkgtest where it is installed, else
# its script directly), plays one visit with the installed skyhol57 in a
# copy of the installed demo node, the caller on pipes, and purges the
# package again. Elsewhere that part is skipped: it would change the
# machine's installed packages.
set -euo pipefail
cd "$(dirname "$0")/.."

built=$(scripts/package.sh | tail -n 2)
dsc=$(head -n 1 <<<"$built")
deb=$(tail -n 1 <<<"$built")
echo "package check: built $dsc and $deb"
scratch=$(mktemp -d)
door=
installed=false
finish() {
    if [ -n "$door" ]; then
        kill "$door" 2>/dev/null || true
    fi
    if $installed; then
        dpkg -P skyhollow >/dev/null 2>&1 || echo "package check: dpkg -P skyhollow failed"
    fi
    rm -rf "$scratch"
}
trap finish EXIT

# Where the manual pages, the guide and the README say things are.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in /usr/games/skyhol57 /usr/games/skyhol54 /usr/games/skyhol53 /usr/games/skyhol-node \
    /usr/sbin/skyhol-admin \
    /usr/share/man/man6/skyhol57.6.gz /usr/share/man/man6/skyhol54.6.gz /usr/share/man/man6/skyhol53.6.gz \
    /usr/share/man/man6/skyhol-node.6.gz /usr/share/man/man8/skyhol-admin.8.gz \
    /usr/share/doc/skyhollow/sysop-guide.md.gz /usr/share/doc/skyhollow/copyright \
    /usr/share/doc/skyhollow/examples/logrotate /usr/share/doc/skyhollow/examples/inetd.conf \
    /usr/lib/systemd/system/skyhol-node.socket /usr/lib/systemd/system/skyhol-node@.service \
    /usr/share/games/skyhollow/demo/node/INFO.1 /usr/share/games/skyhollow/demo/node/SKYHOL.DEF \
    /usr/share/games/skyhollow/demo/INFO.guest; do
    if ! grep -qxF ".$path" <<<"$contents"; then
        echo "package check: $path is not in the package"
        exit 1
    fi
done
# The browser gateway: its program, page, font, units and proxy example.
for path in /usr/games/skyhol-web /usr/share/man/man6/skyhol-web.6.gz \
    /usr/share/games/skyhollow/web/index.html /usr/share/games/skyhollow/web/skyhollow-pc.ttf \
    /usr/share/games/skyhollow/web/cp437.js /usr/share/games/skyhollow/web/vendor/xterm/xterm.js \
    /usr/lib/systemd/system/skyhol-web.socket /usr/lib/systemd/system/skyhol-web.service \
    /usr/share/doc/skyhollow/examples/nginx-skyhol-web.conf; do
    if ! grep -qxF ".$path" <<<"$contents"; then
        echo "package check: $path is not in the package"
        exit 1
    fi
done

lintian_status=0
lintian --fail-on error "$dsc" "$deb" >"$scratch/lintian" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$scratch/lintian" || true
if [ "$lintian_status" -ne 0 ]; then
    echo "package check: lintian reports errors"
    exit 1
fi

# The test command counts a line "package check: skipped: REASON" as a skip.
if [ "$EUID" -ne 0 ]; then
    echo "package check: lintian passed"
    echo "package check: skipped: installing the package needs root (and CI=true), which this is not"
    exit 0
fi
if [ "${CI:-}" != true ]; then
    echo "package check: lintian passed"
    echo "package check: skipped: installing the package changes this machine's packages and users; CI=true allows it"
    exit 0
fi
if dpkg -s skyhollow >/dev/null 2>&1; then
    echo "package check: lintian passed"
    echo "package check: skipped: skyhollow is installed already, and is left as it is"
    exit 0
fi

installed=true
dpkg -i "$deb" >/dev/null

# The service as installed: its user, its state directory made from the demo
# node, its units valid and neither enabled nor started.
state=/var/games/skyhollow
units=/usr/lib/systemd/system
getent passwd skyhollow >/dev/null || { echo "package check: no user skyhollow"; exit 1; }
[ "$(stat -c %U:%G "$state")" = skyhollow:skyhollow ] || { echo "package check: $state is not skyhollow's"; exit 1; }
[ -f "$state/SKYHOL.DEF" ] || { echo "package check: $state has no SKYHOL.DEF"; exit 1; }
if compgen -G "/etc/systemd/system/*.wants/skyhol-*" >/dev/null; then
    echo "package check: the package enabled its units"
    exit 1
fi
if ! verified=$(systemd-analyze verify --man=no "$units/skyhol-node.socket" "$units/skyhol-node@.service" \
    "$units/skyhol-web.socket" "$units/skyhol-web.service" 2>&1) ||
    [ -n "$verified" ]; then
    echo "package check: systemd-analyze verify: $verified"
    exit 1
fi
if command -v autopkgtest >/dev/null; then
    autopkgtest "$deb" . -- null
else
    debian/tests/front-door
fi
# An upgrade (here the same version again) leaves the state directory alone.
touch "$state/KEPT"
dpkg -i "$deb" >/dev/null
[ -e "$state/KEPT" ] || { echo "package check: installing again replaced $state"; exit 1; }

program=/usr/games/skyhol57
demo=/usr/share/games/skyhollow/demo/node
"$program" --version | head -n 1
/usr/sbin/skyhol-admin --version | head -n 1
node=$scratch/node
mkdir "$node"
cp -R "$demo/." "$node/"
# The caller on standard input and output: a COM port, and FOSSIL.
awk 'BEGIN { ORS = "\r\n" } { sub(/\r$/, "") } NR == 9 { $0 = "1" } NR == 12 { $0 = "FOSSIL" } { print }' \
    "$demo/INFO.1" >"$node/INFO.1"
mkfifo "$node/keys"
# No controlling terminal, as a BBS starts a door: no sysop's view.
(cd "$node" && exec setsid "$program" 1 <keys >screen) &
door=$!
exec 3>"$node/keys"

# await <text>: until the caller's screen holds it, for at most 20 seconds.
await() {
    for _ in $(seq 200); do
        grep -qaF -- "$1" "$node/screen" && return 0
        # A door that has just ended may have written it on its way out.
        kill -0 "$door" 2>/dev/null || { grep -qaF -- "$1" "$node/screen" && return 0; break; }
        sleep 0.1
    done
    echo "package check: the caller never saw \"$1\"; he saw:"
    cat -v "$node/screen"
    exit 1
}
await " MORE "
printf ' ' >&3
await "(I,J,V,S,R) "
printf 'R' >&3
await "Y'ALL COME BACK SOON NOW!......"
exec 3>&-
for _ in $(seq 200); do
    kill -0 "$door" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$door" 2>/dev/null; then
    echo "package check: the door did not end after the farewell"
    exit 1
fi
status=0
wait "$door" || status=$?
door=
if [ "$status" -ne 0 ]; then
    echo "package check: the door ended with status $status"
    exit 1
fi
grep -qa "exited SKYHOLLOW IGM" "$node/NODE1.LOG"
# The sysop's tool finds the visit's record.
/usr/sbin/skyhol-admin -d "$node" show "sysop demo" >/dev/null
echo "package check: one visit played with the installed $program"

installed=false
dpkg -P skyhollow >/dev/null
[ ! -e "$state" ] || { echo "package check: purging left $state"; exit 1; }
echo "package check: the service installed, played through and purged"
