#!/bin/bash
# Builds the browser version of the game into build-web/ with Debian's emscripten.
#
#   tools/web/build.sh            Bullet (once, cached), then the page
#   tools/web/build.sh deps       only the libraries (Bullet, zlib, libwebp) and the include folder
#   tools/web/build.sh test       the page, then the browser tests (Debian's chromium, driven by
#                                 puppeteer-core from npm, installed into tools/web/ once):
#                                 browser.test.js (the game) and page.test.js (the page around it)
#   tools/web/build.sh play       the page, then play.test.js (every tool and panel on a phone)
#   tools/web/build.sh bench      the page, the test driver and the WebAssembly build of the
#                                 beam case that bench/web/bench.js runs
#
# Nothing is downloaded at build time but Debian's source package of Bullet, fetched once
# through a private apt configuration (the machine's own sources, as deb-src entries; its apt
# setup is never changed) and built into the cache: $ORBICLAST_WEB_CACHE, else
# ~/.cache/orbiclast-web. The header-only libraries come from their Debian packages through an
# include folder in the cache that links to their folders only. Emscripten's ports are not used:
# they download their sources while building.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${ORBICLAST_WEB_CACHE:-${HOME:-/tmp}/.cache/orbiclast-web}
out=${ORBICLAST_WEB_BUILD:-$root/build-web}
jobs=${ORBICLAST_WEB_JOBS:-$(nproc)}
# Emscripten's JavaScript tools need Debian's node modules (acorn), also under a node that is
# not Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

need() {
    command -v "$1" >/dev/null || { echo "build.sh: $1 not found; install it: apt-get install -y $2" >&2; exit 1; }
}
need emcmake emscripten
need em++ emscripten
need cmake cmake
need ninja ninja-build
for dir in /usr/include/glm /usr/include/nlohmann /usr/include/stb /usr/include/CLI; do
    [ -d "$dir" ] || { echo "build.sh: $dir missing; install libglm-dev nlohmann-json3-dev libstb-dev libcli11-dev" >&2; exit 1; }
done

# A source package unpacked into $work/src, through apt with its lists and sources in a private
# folder.
fetch_source() {
    local package=$1 work=$2
    local apt=$work/apt
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/archives/partial" "$work/download"
    # Every enabled binary entry of this machine, as a source entry of the same suites.
    local n=0
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$n.sources"
        n=$((n + 1))
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] || continue
        sed -nE 's/^deb (.*)/deb-src \1/p' "$f" >"$apt/sources.list.d/$n.list"
        n=$((n + 1))
    done
    local opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::Archives=$apt/archives"
                -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")
    apt-get "${opts[@]}" -qq update
    (cd "$work/download" && apt-get "${opts[@]}" -qq source --download-only "$package")
    local dsc
    dsc=$(ls "$work"/download/"$package"_*.dsc | head -1)
    (cd "$work" && dpkg-source --no-check -x "$dsc" src >/dev/null)
}

build_bullet() {
    local prefix=$cache/bullet
    [ -f "$prefix/.built" ] && return
    local work=$cache/work-bullet
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    echo "build.sh: fetching and building Bullet for the browser (once)"
    fetch_source bullet "$work"
    # Only what the game links: collision, dynamics and linear math.
    emcmake cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
        -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
        -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF \
        -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_SOFTBODY=OFF \
        -DBUILD_INVERSE_DYNAMICS=OFF -DUSE_DOUBLE_PRECISION=OFF -DCMAKE_CXX_FLAGS="-pthread -w" >/dev/null
    cmake --build "$work/build" -j "$jobs" --target BulletCollision BulletDynamics LinearMath
    mkdir -p "$prefix/lib" "$prefix/include/bullet"
    find "$work/build" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
    (cd "$work/src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
    basename "$(ls "$work"/download/bullet_*.dsc | head -1)" .dsc >"$prefix/.built"
    rm -rf "$work"
}

# zlib checks a picture's compressed data before it is decoded, and compresses the PNG files
# the page writes (stb's own deflate is several times slower).
build_zlib() {
    local prefix=$cache/zlib
    # A cache from before the deflate side was built has no "deflate" in its mark.
    [ -f "$prefix/.built" ] && grep -q deflate "$prefix/.built" && return
    local work=$cache/work-zlib
    rm -rf "$work" "$prefix"
    mkdir -p "$work" "$prefix/include" "$prefix/lib"
    echo "build.sh: fetching and building zlib for the browser (once)"
    fetch_source zlib "$work"
    local objects=()
    for f in adler32 crc32 inflate inftrees inffast zutil deflate trees compress; do
        emcc -O2 -pthread -c "$work/src/$f.c" -o "$work/$f.o"
        objects+=("$work/$f.o")
    done
    emar rcs "$prefix/lib/libz.a" "${objects[@]}"
    cp "$work/src/zlib.h" "$work/src/zconf.h" "$prefix/include/"
    echo "$(basename "$(ls "$work"/download/zlib_*.dsc | head -1)" .dsc) inflate deflate" >"$prefix/.built"
    rm -rf "$work"
}

# WebP for the clips: the encoder, mux and demux libraries.
build_webp() {
    local prefix=$cache/webp
    [ -f "$prefix/.built" ] && return
    local work=$cache/work-webp
    rm -rf "$work" "$prefix"
    mkdir -p "$work" "$prefix/include/webp" "$prefix/lib"
    echo "build.sh: fetching and building libwebp for the browser (once)"
    fetch_source libwebp "$work"
    emcmake cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
        -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
        -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
        -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_WEBP_JS=OFF -DWEBP_ENABLE_SIMD=OFF \
        -DCMAKE_C_FLAGS="-pthread -w" >/dev/null
    cmake --build "$work/build" -j "$jobs" --target webp webpdemux libwebpmux
    find "$work/build" -name 'libwebp*.a' -exec cp {} "$prefix/lib/" \;
    cp "$work"/src/src/webp/*.h "$prefix/include/webp/"
    basename "$(ls "$work"/download/libwebp_*.dsc | head -1)" .dsc >"$prefix/.built"
    rm -rf "$work"
}

# Links to the header-only libraries' folders (CLI11 reads the page's address as a command
# line), so the build never sees the rest of /usr/include.
make_include_folder() {
    local inc=$cache/include
    mkdir -p "$inc"
    for dir in glm nlohmann stb CLI; do
        ln -sfn "/usr/include/$dir" "$inc/$dir"
    done
}

build_bullet
build_zlib
build_webp
make_include_folder
[ "${1:-}" = deps ] && exit 0

emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBICLAST_WEB=ON \
    -DORBICLAST_WEB_DEPS="$cache" -DORBICLAST_WEB_BULLET="$cache/bullet" \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out" -j "$jobs"
case "${1:-}" in test | bench | play) ;; *) exit 0 ;; esac

need node nodejs
need chromium chromium
if [ ! -d "$root/tools/web/node_modules/puppeteer-core" ]; then
    (cd "$root/tools/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent)
fi
if [ "${1:-}" = bench ]; then
    cmake --build "$out" -j "$jobs" --target beam_case
    exit 0
fi
# Every tool and panel on a phone, alone: on two busy cores a tap on the tool bar is lost
# once the alien ship circles (not yet understood), so it is not part of the test command.
if [ "${1:-}" = play ]; then
    exec node "$root/tools/web/play.test.js" "$out"
fi
# The game in the page and the page around it (installing, offline start, sharing); both run.
status=0
node "$root/tools/web/browser.test.js" "$out" || status=1
node "$root/tools/web/page.test.js" "$out" || status=1
exit $status
