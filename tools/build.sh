#!/usr/bin/env bash
# One entry point for players and contributors on Debian 12:
#   tools/build.sh play [game flags...]   install what is missing, build, start the game
#   tools/build.sh test                   install what is missing, build, run every test, then
#                                         build everything with clang and run its tests there
#   tools/build.sh bench                  build and run the benchmarks
#   tools/build.sh package                build a Release .deb into build-release/
#   tools/build.sh web                    build the browser version into build-web/
#   tools/build.sh serve [port]           serve build-web/ on 127.0.0.1 (port 8080 unless given)
# All modes share build/: play builds only the game (no tests, no warnings as errors) when it
# configures the folder itself, and uses a contributor's configuration where one exists.
set -euo pipefail

mode=${1:-play}
shift || true
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORBICLAST_BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)

# What playing needs: the compiler, the libraries and the font.
play_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libglm-dev libbullet-dev
  nlohmann-json3-dev libstb-dev libcli11-dev libwebp-dev zlib1g-dev fonts-dejavu-core libgl1-mesa-dri
)
# What the browser version needs: its compiler, the header-only libraries, the font it packs,
# node for its build steps and server, and dpkg-dev to fetch the sources of its libraries.
web_packages=(
  emscripten cmake ninja-build libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core
  nodejs dpkg-dev
)
# What testing, measuring and packaging add: test frameworks, a private X server, the second
# compiler, the converter's node, the packaging checkers, and a compiler cache.
contributor_packages=(
  "${play_packages[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth nodejs clang ccache
  desktop-file-utils appstream dpkg-dev lintian
  emscripten chromium
)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
}

# npm for the browser test's driver: Debian's, unless the machine's node brings its own.
install_npm() {
  command -v npm >/dev/null 2>&1 || install_missing npm
}

# A compiler cache where one is installed: rebuilds after a branch switch or in a second
# checkout cost a cache lookup per file. Paths under the checkout are hashed relative to it.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root"
fi

# The contributor's configuration: tests, warnings as errors, node required for the
# converter's test. The player's build has none of these (a newer compiler's new warning must
# not stop a player), but reuses a contributor's build folder as it is configured.
configure_contributor() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DBUILD_TESTING=ON -DORBICLAST_WERROR=ON -DORBICLAST_REQUIRE_NODE=ON "$@" >/dev/null
}
configure_player() {
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" >/dev/null
  else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
      -DBUILD_TESTING=OFF -DORBICLAST_WERROR=OFF >/dev/null
  fi
}

# Rendering tests need an X server; start a private one when there is no display. A server
# that does not come up is an error: the rendering tests would fail. -noreset keeps it
# accepting connections between clients: a server that resets when its last client leaves
# refuses the next one for a moment, and a test's window would not open.
ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local n=99
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  local log="$build/xvfb.log"
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp -noreset >"$log" 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    [ -e "/tmp/.X11-unix/X$n" ] && return 0
    sleep 0.1
  done
  echo "error: Xvfb did not start on :$n, so the rendering tests cannot run:" >&2
  cat "$log" >&2
  exit 1
}

# Test names must be the same in every build, or CTest's timings never match a test again.
check_test_names() {
  local unstable
  unstable=$(cd "$1" && ctest -N | grep -E 'GetParam\(\) = [0-9]+-byte object' || true)
  if [ -n "$unstable" ]; then
    echo "error: test names carry raw parameter bytes; give the parameter type a PrintTo:" >&2
    echo "$unstable" >&2
    return 1
  fi
}

# The code must build warning-free with clang as well. Its optimised code runs every test
# whose outcome the compiler decides (evaluation order, undefined behaviour, floating point,
# the standard library's templates); the rendering tests are left out: they exercise the
# same code through the GL driver, which is the same for both compilers. No debug
# information, and -O1: this build is checked, never debugged.
clang_check() {
  local dir="$build-clang"
  CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" "${launcher[@]}" \
    -DBUILD_TESTING=ON -DORBICLAST_WERROR=ON -DORBICLAST_REQUIRE_NODE=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" -LE '^render$' "$@")
}

case "$mode" in
  play)
    install_missing "${play_packages[@]}"
    configure_player
    cmake --build "$build" --target orbiclast -j "$jobs"
    exec "$build/orbiclast" "$@"
    ;;
  test)
    started=$(date +%s)
    last=$started
    phase() {
      local now; now=$(date +%s)
      echo "== $1: $(( (now - last) / 60 )) min $(( (now - last) % 60 )) s"
      last=$now
    }
    install_missing "${contributor_packages[@]}"
    phase "packages"
    configure_contributor
    cmake --build "$build" -j "$jobs"
    ensure_display
    (cd "$build" && ctest --output-on-failure -j "$jobs" "$@")
    check_test_names "$build"
    phase "gcc build and tests"
    clang_check "$@"
    phase "clang build and tests"
    install_npm
    # The browser build and its test in headless chromium (libraries cached after the first run).
    # The page's picture is compared with this build's.
    ORBICLAST_DESKTOP="$build/orbiclast" "$root/tools/web/build.sh" test
    phase "browser build and test"
    echo "tests passed in $(( ($(date +%s) - started) / 60 )) min $(( ($(date +%s) - started) % 60 )) s"
    ;;
  bench)
    install_missing "${contributor_packages[@]}"
    configure_contributor
    cmake --build "$build" --target bench orbiclast -j "$jobs"
    for b in "$build"/bench/bench_*; do [ -x "$b" ] && "$b" "$@"; done
    # The browser version's figures beside the desktop's (bench/web/bench.js).
    install_npm
    web=${ORBICLAST_WEB_BUILD:-$root/build-web}
    ORBICLAST_WEB_BUILD=$web "$root/tools/web/build.sh" bench
    ensure_display
    node "$root/bench/web/bench.js" "$web" "$build"
    ;;
  package)
    install_missing "${contributor_packages[@]}"
    release=${ORBICLAST_RELEASE_DIR:-$root/build-release}
    # Installed under /usr, and blind to this checkout: the program reads only its own prefix.
    cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr -DORBICLAST_SOURCE_TREE_FALLBACK=OFF >/dev/null
    cmake --build "$release" -j "$jobs"
    (cd "$release" && cpack -G DEB)
    ;;
  web)
    install_missing "${web_packages[@]}"
    ORBICLAST_WEB_BUILD=${ORBICLAST_WEB_BUILD:-$root/build-web} "$root/tools/web/build.sh"
    echo "The page is in ${ORBICLAST_WEB_BUILD:-$root/build-web}/: tools/build.sh serve shows it"
    ;;
  serve)
    install_missing nodejs
    page=${ORBICLAST_WEB_BUILD:-$root/build-web}
    if [ ! -f "$page/sw.js" ]; then
      echo "error: no page in $page yet: run tools/build.sh web first" >&2
      exit 1
    fi
    exec node "$root/tools/web/serve.js" "$page" "${1:-8080}"
    ;;
  *)
    echo "usage: tools/build.sh play|test|bench|package|web|serve [args...]" >&2
    exit 2
    ;;
esac
