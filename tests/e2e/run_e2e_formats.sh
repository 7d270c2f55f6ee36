#!/usr/bin/env bash
# The end-to-end run once for each way a spreadsheet program saves the models file
# (tests/data/e2e/make-spreadsheets.py): the comma CSV, then the semicolon CSV in
# Windows-1252, .xlsx, .xls and .ods, each through the window under it_IT with every
# check of run_e2e.sh; then every value of each catalogue is compared with the comma
# CSV's.
#
#   run_e2e_formats.sh DIST_DIR FIXTURE_DIR
#
# Exits 0 when every run passes and every catalogue is the same; otherwise says which.
set -uo pipefail

dist=${1:?"usage: $0 DIST_DIR FIXTURE_DIR"}
fixture=${2:?"usage: $0 DIST_DIR FIXTURE_DIR"}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/brevant-e2e-formats.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

failed=0
bash "$here/run_e2e.sh" "$dist" "$fixture" --models models.csv --dump "$work/models.csv.dump" ||
  { echo "e2e formats: FAIL: the run on models.csv failed" >&2; exit 1; }
for models in models-semicolon.csv models.xlsx models.xls models.ods; do
  echo "e2e formats: $models"
  if ! bash "$here/run_e2e.sh" "$dist" "$fixture" --models "$models" --dump "$work/$models.dump"; then
    echo "e2e formats: FAIL: the run on $models failed" >&2
    failed=1
    continue
  fi
  if diff -u "$work/models.csv.dump" "$work/$models.dump" >"$work/$models.diff"; then
    echo "ok   $models gives the catalogue models.csv gives ($(wc -l <"$work/$models.dump") lines)"
  else
    echo "FAIL $models gives another catalogue than models.csv:" >&2
    head -n 40 "$work/$models.diff" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "e2e formats: every catalogue is the one the comma CSV gives"
exit "$failed"
