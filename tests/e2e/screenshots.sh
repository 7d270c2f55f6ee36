#!/usr/bin/env bash
# A screenshot of each page of the wizard under the Italian locale, as the end-to-end
# run passes it (the run's own checks are printed too):
#
#   tests/e2e/screenshots.sh OUT_DIR [DIST_DIR] [LANGUAGE]
#
# DIST_DIR defaults to build/dist; LANGUAGE is the window's, en (the default) or it.
# The PNGs are named after the pages. E2E_SCREEN sets the virtual screen's size (1280x1024
# unless given), and QT_SCALE_FACTOR reaches the program, so a small or a scaled screen
# can be looked at too:
#
#   E2E_SCREEN=1366x768 tests/e2e/screenshots.sh OUT build/dist it
#   E2E_SCREEN=1920x1080 QT_SCALE_FACTOR=2 tests/e2e/screenshots.sh OUT build/dist en
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?"usage: $0 OUT_DIR [DIST_DIR]"}
dist=${2:-$here/../../build/dist}
language=${3:-en}
mkdir -p "$out"
bash "$here/run_e2e.sh" "$dist" "$here/../data/e2e" --screenshots "$(cd "$out" && pwd)" --language "$language"
