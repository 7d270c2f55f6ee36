#!/usr/bin/env bash
# A screenshot of each page of the wizard under the Italian locale, as the end-to-end
# run passes it (the run's own checks are printed too):
#
#   tests/e2e/screenshots.sh OUT_DIR [DIST_DIR]
#
# DIST_DIR defaults to build/dist. The PNGs are named after the pages.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?"usage: $0 OUT_DIR [DIST_DIR]"}
dist=${2:-$here/../../build/dist}
mkdir -p "$out"
bash "$here/run_e2e.sh" "$dist" "$here/../data/e2e" --screenshots "$(cd "$out" && pwd)"
