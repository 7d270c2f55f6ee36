#!/usr/bin/env bash
# Builds the Debian package (brevant_<version>_<architecture>.deb) into build-deb/,
# installing with apt-get what the build needs (as root, or with sudo). Install the
# package with: sudo apt install ./build-deb/brevant_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BREVANT_BUILD_DIR:-$PWD/build-deb}
bash scripts/install-deps.sh
# dpkg-shlibdeps (package dpkg-dev) works out which libraries the package depends on.
if ! command -v dpkg-shlibdeps >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get install -y -qq --no-install-recommends dpkg-dev
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANT_BUILD_TESTS=OFF -DBREVANT_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
(cd "$BUILD" && cpack -G DEB)
