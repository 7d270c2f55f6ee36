#!/usr/bin/env bash
# Builds Brevant and starts it. Installs what is missing (Debian 12, apt-get).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BREVANT_BUILD_DIR:-$PWD/build}
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANT_BUILD_TESTS=OFF -DBREVANT_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Brevant is a desktop program and needs a graphical display, but none is set (DISPLAY is empty)." >&2
  echo "Start it from a desktop session, or under Xvfb: xvfb-run -a $BUILD/dist/brevant" >&2
  exit 1
fi
exec "$BUILD/dist/brevant"
