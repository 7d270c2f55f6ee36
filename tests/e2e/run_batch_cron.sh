#!/usr/bin/env bash
# The unattended run as cron starts it: from /, with nothing of the environment but a
# path and a home (`env -i`), so no locale variable says how the Italian export writes its
# numbers. The user's ~/.config/locale.conf says it; the prices read back with sqlite3
# must be the Italian ones. Then the same run with no locale anywhere must refuse
# (exit 2, saying how to set one) and leave the catalogue as it was.
#
#   run_batch_cron.sh DIST_DIR FIXTURE_DIR
#
# Exits 0 when every check passes; otherwise prints each failed check and exits 1.
set -uo pipefail

dist=${1:-}
fixture=${2:-}
if [ -z "$dist" ] || [ -z "$fixture" ]; then
  echo "usage: $0 DIST_DIR FIXTURE_DIR" >&2
  exit 2
fi
dist=$(cd "$dist" && pwd) || exit 2
fixture=$(cd "$fixture" && pwd) || exit 2
command -v sqlite3 >/dev/null || { echo "e2e: FAIL: sqlite3 is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brevant-cron.XXXXXX") || exit 1
passed=0
cleanup() { if [ "$passed" = 1 ]; then rm -rf "$work"; else echo "e2e: the work folder is kept: $work" >&2; fi; }
trap cleanup EXIT

app=$work/app
mkdir -p "$app" "$work/home/.config"
cp "$dist/brevant" "$dist/Quarzel-Empty.sqlite" "$dist/no-image.jpg" "$app/"
cp -r "$fixture" "$work/data"
data=$work/data
printf '[Import]\r\nImportType=2\r\nPathExportCVS=%s\r\nPathVariants=%s\r\nStartNewDatabase=1\r\nUpdateOldDatabase=0\r\nImagePath=%s\r\nImageQuality=0\r\nLogoLink=https://www.oreficeria.example/negozio\r\n' \
  "$data/models.csv" "$data/variants.csv" "$data/pictures/" >"$app/brevant.ini"
printf '# written by the desktop\nLANG=it_IT.UTF-8\n' >"$work/home/.config/locale.conf"

failures=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; failures=$((failures + 1)); }

# The crontab line of the README, with the environment cron gives.
(cd / && env -i PATH=/usr/bin:/bin HOME="$work/home" "$app/brevant" --batch --overwrite </dev/null) >"$work/run1.out" 2>&1
code=$?
if [ "$code" = 0 ]; then ok "exit code 0 from cron"; else bad "exit code $code from cron: $(tail -n 5 "$work/run1.out")"; fi
db=$app/SendToDevice/Quarzel.sqlite
num() { # MODEL COLUMN VALUE
  local r
  r=$(sqlite3 -batch -noheader "$db" "SELECT $2 = $3, quote($2) FROM ANT_ART_PAD_FIG WHERE ARTICOLO = '${1//\'/\'\'}'" 2>&1)
  case "$r" in
    "1|"*) ok "$1 $2 = $3" ;;
    *) bad "$1 $2: stored ${r#*|}, expected $3" ;;
  esac
}
num ZR100 COMM_PREZZO_1 1234.5
num ZR100 COMM_PREZZO_2 2500
num ZR100 COMM_PREZZO_3 99.9
num ZR100 COMM_PESO_LORDO 3.5
num ZR100 COSTO 1000.75
num ZR100 LARGHEZZA 10.5
num "L'ANELLO" COMM_PREZZO_1 45
num PN-3 COMM_PREZZO_1 12.5
if grep -q 'Numbers are read with the decimal separator "," and the thousands separator "." (it_IT.UTF-8 from .*/home/.config/locale.conf (LANG))' "$app/brevant.log"; then
  ok "the run log says which separators, and whose"
else
  bad "the run log does not say which separators were used"
fi

# No locale anywhere: the user's file gone, and no system file read.
rm "$work/home/.config/locale.conf"
before=$(sha256sum "$db")
(cd / && env -i PATH=/usr/bin:/bin HOME="$work/home" BREVANT_LOCALE_FILES=/nonexistent/locale.conf \
  "$app/brevant" --batch --overwrite </dev/null) >"$work/run2.out" 2>&1
code=$?
if [ "$code" = 2 ]; then ok "exit code 2 without a locale"; else bad "exit code $code without a locale, expected 2"; fi
if grep -q -- '--locale it_IT.UTF-8' "$work/run2.out"; then ok "says how to set a locale"; else bad "no word on how to set a locale: $(cat "$work/run2.out")"; fi
if [ "$(sha256sum "$db")" = "$before" ]; then ok "the catalogue was left as it was"; else bad "the catalogue changed"; fi

echo
if [ "$failures" -eq 0 ]; then
  echo "e2e: all checks passed"
  passed=1
  exit 0
fi
echo "e2e: $failures check(s) failed"
exit 1
