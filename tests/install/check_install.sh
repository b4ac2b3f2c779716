#!/usr/bin/env bash
# Stages an install of the build folder and checks it as a packager would: the validators accept
# the desktop entry and the metadata, every icon is there, the program is stripped and holds no
# source file names, the manual page names every flag, the installed game started from / finds
# its data and exits 0, and lintian finds no error or warning in the Debian package.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
id=org.orbiclast.Orbiclast
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
usr=$stage/usr
fail() { echo "install check: $*" >&2; exit 1; }

desktop-file-validate "$usr/share/applications/$id.desktop"
# With the network: every address in the metadata must answer (so it names none that do not).
appstreamcli validate --pedantic "$usr/share/metainfo/$id.metainfo.xml"

for size in 16 22 24 32 48 64 128 256 512; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -s "$icon" ] || fail "missing $icon"
done
[ -s "$usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "missing the scalable icon"
for doc in README.md LICENSE NOTICE copyright changelog.gz; do
  [ -s "$usr/share/doc/orbiclast/$doc" ] || fail "missing share/doc/orbiclast/$doc"
done
[ -d "$usr/share/orbiclast/assets/shaders" ] || fail "missing the shaders"

# A game's program lives in games/ (Debian policy for the section games).
game=$usr/games/orbiclast
[ -x "$game" ] || fail "missing games/orbiclast"
if readelf -S "$game" | grep -q '\.symtab'; then fail "games/orbiclast is not stripped"; fi
# Source file names are relative to the checkout; the only path of it a build from the source
# tree keeps is its assets/ folder, the last fallback (packages turn it off).
pattern="$(printf '%s' "$source_dir" | sed 's/[][\.*^$/]/\\&/g')/[^[:space:]]*"
named=$(strings "$game" | grep -o -- "$pattern" | grep -vxF "$source_dir/assets" | sort -u || true)
[ -z "$named" ] || fail "games/orbiclast names files of the source tree: $(echo $named | head -c 300)"

# Every long option of --help is documented in the manual page.
man=$work/orbiclast.6
gzip -dc "$usr/share/man/man6/orbiclast.6.gz" >"$man"
for flag in $("$game" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$(printf '%s' "$flag" | sed 's/-/\\\\-/g')" "$man" || fail "$flag is not in the manual page"
done

# From another folder, with the source tree's data out of reach by name, the installed program
# must read its own data. A data folder it does not own keeps the run private.
(cd / && ORBICLAST_ASSETS_DIR= "$game" --headless --frames 30 --data-dir "$work/data") \
  || fail "the installed game did not run from /"

# The Debian package of the same build, as lintian (Debian policy) sees it.
if command -v lintian >/dev/null && command -v cpack >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
  if ! report=$(lintian --fail-on error,warning "$work"/deb/*.deb 2>&1); then
    printf '%s\n' "$report" >&2
    fail "lintian found errors or warnings in the package"
  fi
else
  echo "install check: lintian or cpack not found, the package is not checked" >&2
fi
echo "install check passed"
