#!/usr/bin/env bash
# Builds the Debian package of the three programs into dist/: an optimised
# build with symbols, installed under /usr and stripped by CPack, its
# Depends worked out by dpkg-shlibdeps from the libraries the programs use.
# Prints the package's path last. JOBS=<n> limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-package
# Debian's hardening flags, and games where Debian keeps them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags=$(dpkg-buildflags --get CPPFLAGS)" "$(dpkg-buildflags --get CXXFLAGS)
scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
# quietly <log> <command...>: the output only when the command fails.
quietly() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        exit 1
    fi
}
quietly "$build/build.log" cmake --build "$build" -j "${JOBS:-$(nproc)}"
mkdir -p dist
rm -f dist/skyhollow_*.deb
quietly "$build/cpack.log" cpack --config "$build/CPackConfig.cmake" -B "$PWD/$build/cpack"
mv "$build"/cpack/skyhollow_*.deb dist/
ls dist/skyhollow_*.deb
