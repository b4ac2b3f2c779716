#!/usr/bin/env bash
# One entry point for players and contributors on Debian 12:
#   tools/build.sh play [game flags...]   install what is missing, build, start the game
#   tools/build.sh test                   install what is missing, build, run every test, then
#                                         build and test everything once more with clang
#   tools/build.sh bench                  build and run the benchmarks
#   tools/build.sh package                build a Release .deb into build-release/
# All modes share one configuration of build/, so switching between them rebuilds nothing.
set -euo pipefail

mode=${1:-play}
shift || true
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORBICLAST_BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libglm-dev libbullet-dev
  nlohmann-json3-dev libstb-dev libcli11-dev libwebp-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri nodejs clang
  desktop-file-utils appstream dpkg-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
}

configure() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORBICLAST_WERROR=ON "$@" >/dev/null
}

# Rendering tests need an X server; start a private one when there is no display. A server
# that does not come up is an error: the rendering tests would only skip.
ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local n=99
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  local log="$build/xvfb.log"
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >"$log" 2>&1 &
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

# The code must build warning-free with clang as well, and behave the same.
clang_check() {
  local dir="$build-clang"
  CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORBICLAST_WERROR=ON -DORBICLAST_REQUIRE_NODE=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

case "$mode" in
  play)
    install_missing
    configure
    cmake --build "$build" --target orbiclast -j "$jobs"
    exec "$build/orbiclast" "$@"
    ;;
  test)
    install_missing
    # Only the test command insists on node: without it the converter's test would be missing.
    configure -DORBICLAST_REQUIRE_NODE=ON
    cmake --build "$build" -j "$jobs"
    ensure_display
    (cd "$build" && ctest --output-on-failure -j "$jobs" "$@")
    clang_check "$@"
    ;;
  bench)
    install_missing
    configure
    cmake --build "$build" --target bench -j "$jobs"
    for b in "$build"/bench/bench_*; do [ -x "$b" ] && "$b" "$@"; done
    ;;
  package)
    install_missing
    release=${ORBICLAST_RELEASE_DIR:-$root/build-release}
    # Installed under /usr, and blind to this checkout: the program reads only its own prefix.
    cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr -DORBICLAST_SOURCE_TREE_FALLBACK=OFF >/dev/null
    cmake --build "$release" -j "$jobs"
    (cd "$release" && cpack -G DEB)
    ;;
  *)
    echo "usage: tools/build.sh play|test|bench|package [args...]" >&2
    exit 2
    ;;
esac
