#!/usr/bin/env bash
# Builds the Debian source and binary packages of debian/ with
# dpkg-buildpackage, unsigned, into dist/: the .dsc and its tarball, the .deb
# and its debug symbols, the .buildinfo and the .changes. It builds in a
# scratch copy of the files git knows, as they are now (ignored files left
# out), so that nothing lands in the tree or beside it. Prints the paths of
# the .dsc and the .deb last. JOBS=<n> limits the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh package
version=$(dpkg-parsechangelog -S Version)
project=$(sed -n 's/^project(skyhollow VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
if [ "$version" != "$project" ]; then
    echo "package.sh: debian/changelog is at $version but CMakeLists.txt at $project" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source=$scratch/skyhollow-$version
mkdir "$source"
# Files deleted from the tree but not yet from git's index are left out.
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
        if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
    done |
    tar -c --null -T - -f - | tar -x -C "$source" -f -

log=$scratch/build.log
if ! (cd "$source" && dpkg-buildpackage -us -uc -J"${JOBS:-$(nproc)}") >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
mkdir -p dist
rm -f dist/skyhollow_* dist/skyhollow-dbgsym_*
find "$scratch" -maxdepth 1 -type f -name 'skyhollow*' -exec mv -t dist/ {} +
debs=(dist/skyhollow_"$version"_*.deb)
printf '%s\n' dist/skyhollow_"$version".dsc "${debs[0]}"
