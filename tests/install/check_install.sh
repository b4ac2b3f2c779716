#!/usr/bin/env bash
# Stages an install of the build folder and checks it as a packager would: the validators accept
# the desktop entry and the metadata, every icon is there, the program is stripped, the manual
# page names every flag, and the installed game started from / finds its data and exits 0.
set -euo pipefail
build=$1
id=org.orbiclast.Orbiclast
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
usr=$stage/usr
fail() { echo "install check: $*" >&2; exit 1; }

desktop-file-validate "$usr/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$id.metainfo.xml"

for size in 16 22 24 32 48 64 128 256 512; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -s "$icon" ] || fail "missing $icon"
done
[ -s "$usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "missing the scalable icon"
for doc in README.md LICENSE NOTICE; do
  [ -s "$usr/share/doc/orbiclast/$doc" ] || fail "missing share/doc/orbiclast/$doc"
done
[ -d "$usr/share/orbiclast/assets/shaders" ] || fail "missing the shaders"

if readelf -S "$usr/bin/orbiclast" | grep -q '\.symtab'; then fail "bin/orbiclast is not stripped"; fi

# Every long option of --help is documented in the manual page.
man=$usr/share/man/man6/orbiclast.6
for flag in $("$usr/bin/orbiclast" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$(printf '%s' "$flag" | sed 's/-/\\\\-/g')" "$man" || fail "$flag is not in the manual page"
done

# From another folder, with the source tree's data out of reach by name, the installed program
# must read its own data. A data folder it does not own keeps the run private.
(cd / && ORBICLAST_ASSETS_DIR= "$usr/bin/orbiclast" --headless --frames 30 --data-dir "$work/data") \
  || fail "the installed game did not run from /"
echo "install check passed"
