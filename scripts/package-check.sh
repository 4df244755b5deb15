#!/usr/bin/env bash
# Builds the Debian source and binary packages, checks the binary package's
# layout and holds both to lintian (an error fails). As root in CI it then
# installs the package with dpkg, plays one visit with the installed
# skyhol57 in a copy of the installed demo node, the caller on pipes, and
# removes the package again. Elsewhere that part is skipped: it would change
# the machine's installed packages.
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
        dpkg -r skyhollow >/dev/null 2>&1 || echo "package check: dpkg -r skyhollow failed"
    fi
    rm -rf "$scratch"
}
trap finish EXIT

# Where the manual pages, the guide and the README say things are.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in /usr/games/skyhol57 /usr/games/skyhol54 /usr/games/skyhol53 /usr/games/skyhol-node \
    /usr/games/skyhol-admin \
    /usr/share/man/man6/skyhol57.6.gz /usr/share/man/man6/skyhol54.6.gz /usr/share/man/man6/skyhol53.6.gz \
    /usr/share/man/man6/skyhol-node.6.gz /usr/share/man/man8/skyhol-admin.8.gz \
    /usr/share/doc/skyhollow/sysop-guide.md.gz /usr/share/doc/skyhollow/copyright \
    /usr/share/doc/skyhollow/examples/logrotate /usr/share/doc/skyhollow/examples/skyhol-node.socket \
    /usr/share/doc/skyhollow/examples/skyhol-node@.service /usr/share/doc/skyhollow/examples/inetd.conf \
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
    /lib/systemd/system/skyhol-web.socket /lib/systemd/system/skyhol-web.service \
    /usr/share/doc/skyhollow/examples/nginx-skyhol-web.conf; do
    # debhelper puts units in /lib or, on a merged /usr, in /usr/lib.
    if ! grep -qxF ".$path" <<<"$contents" && ! grep -qxF "./usr$path" <<<"$contents"; then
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

if [ "${CI:-}" != true ] || [ "$EUID" -ne 0 ]; then
    echo "package check: not installing it outside CI as root; lintian passed"
    exit 0
fi
if dpkg -s skyhollow >/dev/null 2>&1; then
    echo "package check: skyhollow is installed already; leaving it as it is"
    exit 0
fi

installed=true
dpkg -i "$deb" >/dev/null

program=/usr/games/skyhol57
demo=/usr/share/games/skyhollow/demo/node
"$program" --version | head -n 1
/usr/games/skyhol-admin --version | head -n 1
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
/usr/games/skyhol-admin -d "$node" show "sysop demo" >/dev/null
echo "package check: one visit played with the installed $program"
