#!/usr/bin/env bash
# End-to-end run of the built program as a user on an Italian desktop meets it: the
# program folder copied elsewhere, its INI pointing at a Windows-saved export
# (tests/data/e2e), started on a virtual display with LC_ALL=it_IT.UTF-8, driven with the
# keyboard through the five pages to a finished catalogue, Finish; then the catalogue
# is read back with sqlite3 and every value that a user would see is compared.
#
#   run_e2e.sh DIST_DIR FIXTURE_DIR [--screenshots OUT_DIR] [--language en|it] [--models FILE] [--dump OUT]
#
# DIST_DIR holds brevant, Quarzel-Empty.sqlite, no-image.jpg and translations/ (build/dist).
# With --screenshots, a PNG of each page goes to OUT_DIR as the run passes it.
# --language sets the INI's Language key, so the window speaks that language whatever
# the desktop's (English by default); the Alt keys pressed follow it.
# --models names the models file in FIXTURE_DIR (models.csv by default): the same models
# saved another way must give the same catalogue. --dump writes every value of the
# catalogue (but the moment each model was created) to OUT, for comparing catalogues.
# Exits 0 when every check passes; otherwise prints each failed check and exits 1.
# The virtual screen is 1280x1024 unless E2E_SCREEN gives another size (1366x768);
# QT_SCALE_FACTOR, when set, reaches the program.
# The whole run is bounded (BREVANT_E2E_TIMEOUT seconds, 120 by default); the
# program and the display are ended in every case. The work folder is removed after
# a pass and kept (its path printed) after a failure.

# The small predicates below are called through wait_for, and the cleanup through trap.
# shellcheck disable=SC2317
set -uo pipefail

TITLE='Quarzel Data Import Utility'
LIMIT=${BREVANT_E2E_TIMEOUT:-120}

dist=${1:-}
fixture=${2:-}
shots=""
language=en
models=models.csv
dump=""
usage() {
  echo "usage: $0 DIST_DIR FIXTURE_DIR [--screenshots OUT_DIR] [--language en|it] [--models FILE] [--dump OUT]" >&2
  exit 2
}
if [ -z "$dist" ] || [ -z "$fixture" ]; then usage; fi
shift 2
while [ $# -gt 0 ]; do
  case $1 in
    --screenshots) shots=${2:?"--screenshots needs a folder"}; shift 2 ;;
    --language) language=${2:-}; shift 2 || usage ;;
    --models) models=${2:?"--models needs a file name"}; shift 2 ;;
    --dump) dump=${2:?"--dump needs a file"}; shift 2 ;;
    *) usage ;;
  esac
done
# The Alt keys of Next and of the language box in each language; Finish is Alt+F in both.
case $language in
  en) next_key=alt+n; language_key=alt+l ;;
  it) next_key=alt+a; language_key=alt+l ;;
  *) usage ;;
esac
dist=$(cd "$dist" && pwd) || exit 2
fixture=$(cd "$fixture" && pwd) || exit 2
[ -f "$fixture/$models" ] || { echo "e2e: no models file $fixture/$models" >&2; exit 2; }
if [ -n "$dump" ]; then dump=$(cd "$(dirname "$dump")" && pwd)/$(basename "$dump") || exit 2; fi

die() {
  echo "e2e: FAIL: $*" >&2
  exit 1
}

for tool in Xvfb xdotool import sqlite3 vipsheader; do
  command -v "$tool" >/dev/null || die "$tool is not installed (bash scripts/install-deps.sh --tests)"
done
# The point of the run is the Italian locale; a machine without it would test nothing.
locale -a 2>/dev/null | grep -qiE '^it_IT\.utf-?8$' ||
  die "the locale it_IT.UTF-8 is missing (generate it: locale-gen it_IT.UTF-8)"
for f in brevant Quarzel-Empty.sqlite no-image.jpg; do
  [ -f "$dist/$f" ] || die "$dist/$f is missing (build the targets brevant and brevant_resources)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/brevant-e2e.XXXXXX") || exit 1
app=$work/app
xvfb_pid=""
prog_pid=""
passed=0

cleanup() {
  local pid
  for pid in "$prog_pid" "$xvfb_pid"; do
    [ -n "$pid" ] || continue
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
  done
  if [ "$passed" = 1 ]; then rm -rf "$work"; else echo "e2e: the work folder is kept: $work" >&2; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# ------------------------------------------------------------------ the user's folder

mkdir -p "$app" "$work/home" "$work/runtime" "$work/bin"
chmod 700 "$work/runtime"
cp "$dist/brevant" "$dist/Quarzel-Empty.sqlite" "$dist/no-image.jpg" "$app/"
if [ -d "$dist/translations" ]; then cp -r "$dist/translations" "$app/"; fi
cp -r "$fixture" "$work/data"
data=$work/data

# The INI as a user leaves it: a CSV source with its variants file, the pictures, the
# logo and home page; no SendToDevice yet, so no overwrite question. UTF8Encoding is left
# at its default (on): the Windows-1252 file must come through all the same. Language
# pins the window's language: the desktop below is Italian, the Alt keys pressed follow the INI.
printf '[Import]\r\nDebug=1\r\nLanguage=%s\r\nImportType=2\r\nPathExportCVS=%s\r\nPathVariants=%s\r\nStartNewDatabase=1\r\nUpdateOldDatabase=0\r\nDeletePreviousData=0\r\nImagePath=%s\r\nAnimationPath=\r\nImageQuality=0\r\nLogo=%s\r\nLogoLink=https://www.oreficeria.example/negozio\r\nFinalVacuum=1\r\n' \
  "$language" "$data/$models" "$data/variants.csv" "$data/pictures/" "$data/pictures/foto/rosa.png" >"$app/brevant.ini"

# The closing step of a run shows the catalogue in the file manager; here that is a
# note of what was asked, which also tells the script that the run has ended.
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >> "$work/opened"
EOF
chmod +x "$work/bin/xdg-open"

# ------------------------------------------------------------------ waiting

remaining() { echo $((LIMIT - SECONDS)); }

# The program's visible windows with the title: its main window, and any message box.
# Qt gives the title in _NET_WM_NAME only (WM_NAME stays empty), which xdotool's
# --name search does not read, so the windows are found by class and then by title.
windows() {
  local w
  for w in $(DISPLAY=:$display xdotool search --onlyvisible --classname '^brevant$' 2>/dev/null); do
    [ "$(DISPLAY=:$display xdotool getwindowname "$w" 2>/dev/null)" = "$TITLE" ] && echo "$w"
  done
}

explain() {
  local n
  n=$(windows | wc -l)
  [ "$n" -gt 1 ] && echo "e2e: $n windows titled \"$TITLE\" are open: a message box is waiting (see the screenshot)" >&2
  if [ -n "${display:-}" ] && command -v import >/dev/null; then
    DISPLAY=:$display import -window root "$work/failure.png" 2>/dev/null &&
      echo "e2e: screen at the failure: $work/failure.png" >&2
  fi
  if [ -f "$app/brevant.log" ]; then
    echo "e2e: last lines of brevant.log:" >&2
    tail -n 15 "$app/brevant.log" | sed 's/^/    /' >&2
  fi
  if [ -s "$work/program.out" ]; then
    echo "e2e: program output:" >&2
    tail -n 15 "$work/program.out" | sed 's/^/    /' >&2
  fi
}

# wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds, while the program
# lives and the time allows.
wait_for() {
  local what=$1
  shift
  while ! "$@"; do
    if [ -n "$prog_pid" ] && ! kill -0 "$prog_pid" 2>/dev/null; then
      explain
      die "the program ended while waiting for: $what"
    fi
    # A message box stops everything, and the script never answers one.
    if [ -n "${main_window:-}" ] && [ "$(windows | wc -l)" -gt 1 ]; then
      explain
      die "a message box appeared while waiting for: $what"
    fi
    if [ "$(remaining)" -le 0 ]; then
      explain
      die "no $what within ${LIMIT}s"
    fi
    sleep 0.2
  done
}

# ------------------------------------------------------------------ the display

: >"$work/displayfd"
Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x1024}x24" -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.out" 2>&1 &
xvfb_pid=$!
has_display() {
  kill -0 "$xvfb_pid" 2>/dev/null || die "Xvfb did not start: $(tail -n 5 "$work/xvfb.out")"
  grep -qE '^[0-9]+$' "$work/displayfd"
}
display=""
wait_for "virtual display" has_display
display=$(head -n1 "$work/displayfd")

screen_hash() { DISPLAY=:$display import -window root -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
last_shot=""
# shot NAME: once the screen differs from the previous shot and has stopped changing,
# saves it as OUT_DIR/NAME.png.
shot() {
  [ -n "$shots" ] || return 0
  local a b
  mkdir -p "$shots"
  a=$(screen_hash)
  while :; do
    b=$(screen_hash)
    [ "$a" = "$b" ] && [ "$b" != "$last_shot" ] && break
    [ "$(remaining)" -le 0 ] && die "the screen did not settle for the screenshot $1"
    a=$b
    sleep 0.3
  done
  last_shot=$b
  DISPLAY=:$display import -window root "$shots/$1.png" || die "no screenshot $1"
  echo "e2e: screenshot $shots/$1.png"
}

# ------------------------------------------------------------------ the program

(
  cd "$app" || exit 1
  # shellcheck disable=SC2093 # the subshell becomes the program, so $! is its pid
  exec env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u SESSION_MANAGER \
    DISPLAY=":$display" LC_ALL=it_IT.UTF-8 LANG=it_IT.UTF-8 LANGUAGE=it \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus" PATH="$work/bin:$PATH" \
    ./brevant
) >"$work/program.out" 2>&1 &
prog_pid=$!

main_window=""
window_up() {
  grep -q "Brevant opening" "$app/brevant.log" 2>/dev/null || return 1
  main_window=$(windows | head -n1)
  [ -n "$main_window" ]
}
wait_for "program window titled \"$TITLE\"" window_up
# No window manager runs, so the script gives the window the keyboard itself.
DISPLAY=:$display timeout 10 xdotool windowfocus --sync "$main_window" >/dev/null 2>&1 ||
  DISPLAY=:$display xdotool windowfocus "$main_window" || die "could not give the window the keyboard"
echo "e2e: the window is up (display :$display, window $main_window)"
shot page1-welcome

key() { DISPLAY=:$display xdotool key --delay 20 "$@" || die "xdotool could not press $*"; }

# One window only: a second one titled like the program is a message box, which means
# the step before went wrong.
no_message_box() {
  if [ "$(windows | wc -l)" -gt 1 ]; then
    explain
    die "a message box appeared $1"
  fi
}

# A button's Alt key clicks it 100 ms later, and a second press within that time makes
# no second click; so after each Next the script waits for the page title to change
# (the top of the window, where the title is drawn) before it presses the next key.
# The header is told painted by its text: more than a couple of colours.
header() {
  DISPLAY=:$display import -window "$main_window" -crop 640x64+0+0 +repage -depth 8 rgb:- 2>/dev/null |
    md5sum | cut -d' ' -f1
}
header_painted() {
  local colours
  colours=$(DISPLAY=:$display import -window "$main_window" -crop 640x64+0+0 +repage -format %k info: 2>/dev/null)
  [ "${colours:-0}" -gt 2 ]
}
next_page() { # DESCRIPTION OF THE PAGE THAT COMES
  local before
  before=$(header)
  key "$next_key"
  title_changed() { [ "$(header)" != "$before" ] && header_painted; }
  wait_for "$1" title_changed
}

wait_for "first painting of the window" header_painted

next_page "page \"Select the import method\""
shot page2-import-method
# Next checks page 2, saves the INI and loads the CSV.
next_page "page \"Filter data\" after loading the CSV"
tree_written() { [ -s "$app/brevant.tree" ]; }
wait_for "category tree file (brevant.tree) after loading the CSV" tree_written
no_message_box "while loading the CSV"
echo "e2e: the CSV is loaded"
shot page3-filter-data
if [ -n "$shots" ]; then
  # For the pictures only: the price columns of the grid (a click on the first model,
  # then to the right) and the language list opened.
  DISPLAY=:$display xdotool mousemove --window "$main_window" 60 94 click 1
  key Right Right Right Right Right Right Right Right Right Right Right Right Right Right
  shot page3-prices
  key "$language_key" alt+Down
  shot page3-language
  key Escape
  shot page3-back
fi
next_page "page \"Database creation options\""
shot page4-database-options
key "$next_key" # the generation run, which ends on the deploy page
run_ended() { [ -s "$work/opened" ]; }
wait_for "end of the generation run (the catalogue shown in the file manager)" run_ended
echo "e2e: the generation run has ended"
shot page5-deploy
key alt+f # Finish
ended() { ! kill -0 "$prog_pid" 2>/dev/null; }
wait_for "end of the program after Finish" ended
wait "$prog_pid"
code=$?
prog_pid=""
echo "e2e: the program has ended with exit code $code"

# ------------------------------------------------------------------ the checks

failures=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; failures=$((failures + 1)); }

if [ "$code" = 1 ]; then ok "exit code 1 after Finish"; else bad "exit code $code after Finish, expected 1"; fi
# The program reads Language and never writes it: the saves of the run keep the line.
if [ "$(grep -c '^Language=' "$app/brevant.ini")" = 1 ] && grep -q "^Language=$language"$'\r'"\?$" "$app/brevant.ini"; then
  ok "brevant.ini keeps its Language line as written"
else
  bad "brevant.ini lost or changed its Language line"
fi
if tail -n1 "$app/brevant.log" 2>/dev/null | grep -q ': ImportOrvexToIphone closing'; then
  ok "brevant.log ends with the closing line"
else
  bad "brevant.log does not end with the closing line"
fi
if grep -qF "$app/SendToDevice" "$work/opened"; then
  ok "the file manager was asked to show SendToDevice"
else
  bad "the file manager was asked for: $(cat "$work/opened")"
fi

db=$app/SendToDevice/Quarzel.sqlite
[ -f "$db" ] || { explain; die "no catalogue $db"; }

sql() { sqlite3 -batch -noheader -separator '|' "$db" "$1" 2>&1; }
lit() { printf "'%s'" "${1//\'/\'\'}"; }

# num MODEL COLUMN VALUE: the column holds the number VALUE, stored as a number.
num() {
  local where r
  where="ARTICOLO = $(lit "$1")"
  r=$(sql "SELECT typeof($2) IN ('integer','real'), $2 = $3, typeof($2) || ' ' || quote($2) FROM ANT_ART_PAD_FIG WHERE $where")
  case "$r" in
    "1|1|"*) ok "$1 $2 = $3" ;;
    "") bad "$1 $2: no model $1 in the catalogue" ;;
    *) bad "$1 $2: stored ${r#*|*|}, expected the number $3" ;;
  esac
}

# txt MODEL COLUMN TEXT: the column holds exactly TEXT.
txt() {
  local where r
  where="ARTICOLO = $(lit "$1")"
  r=$(sql "SELECT $2 = $(lit "$3"), quote($2) FROM ANT_ART_PAD_FIG WHERE $where")
  case "$r" in
    "1|"*) ok "$1 $2 = $3" ;;
    "") bad "$1 $2: no model $1 in the catalogue" ;;
    *) bad "$1 $2: stored ${r#*|}, expected '$3'" ;;
  esac
}

# row_is DESCRIPTION SQL EXPECTED: SQL prints EXPECTED.
row_is() {
  local r
  r=$(sql "$2")
  if [ "$r" = "$3" ]; then ok "$1"; else bad "$1: got '$r', expected '$3'"; fi
}

# picture MODEL WIDTH HEIGHT LOADER: the stored picture decodes at WIDTH x HEIGHT with
# LOADER (jpegload, pngload) and is upright (no orientation other than 1 left in it).
picture() {
  local f="$work/picture-$4-$2x$3-${1//[^A-Za-z0-9]/_}" n w h l o
  n=$(sql "SELECT length(IMMAGINE_BLOB) FROM ANT_ART_PAD_FIG WHERE ARTICOLO = $(lit "$1")")
  if [ -z "$n" ] || [ "$n" = 0 ]; then
    bad "$1 picture: none stored, expected a ${2}x$3 picture"
    return
  fi
  sql "SELECT writefile('$f', IMMAGINE_BLOB) FROM ANT_ART_PAD_FIG WHERE ARTICOLO = $(lit "$1")" >/dev/null
  w=$(vipsheader -f width "$f" 2>/dev/null)
  h=$(vipsheader -f height "$f" 2>/dev/null)
  l=$(vipsheader -f vips-loader "$f" 2>/dev/null)
  o=$(vipsheader -f orientation "$f" 2>/dev/null || echo 1)
  if [ "${w}x$h $l" = "${2}x$3 $4" ] && [ "$o" = 1 ]; then
    ok "$1 picture ${2}x$3 ($4)"
  else
    bad "$1 picture: stored ${w}x$h (${l:-not a picture}, orientation ${o:-?}), expected ${2}x$3 ($4, orientation 1)"
  fi
}

row_is "three models" "SELECT count(*) FROM ANT_ART_PAD_FIG" 3
if [ "$models" != models.csv ]; then
  if grep -qE "(read as an|are separated by semicolons)" "$app/brevant.log"; then
    ok "the run log says how $models was read"
  else
    bad "the run log does not say how $models was read"
  fi
fi

# Italian numbers: decimal comma, full stop for thousands, currencies, units.
num ZR100 TITOLO 750
num ZR100 COMM_PESO_LORDO 3.5
num ZR100 COMM_MISURA_BASE 12.5
num ZR100 COMM_PREZZO_1 1234.5
num ZR100 COMM_PREZZO_2 2500
num ZR100 COMM_PREZZO_3 99.9
num ZR100 LARGHEZZA 10.5
num ZR100 ALTEZZA 20.25
num ZR100 COEFF_DI_CALO_1 1.5
num ZR100 COSTO 1000.75
num "L'ANELLO" TITOLO 925
num "L'ANELLO" COMM_PESO_LORDO 12.75
num "L'ANELLO" COMM_PREZZO_1 45
num PN-3 COMM_PESO_LORDO 3.25
num PN-3 COMM_PREZZO_1 12.5
num PN-3 LARGHEZZA 7.5

# Texts of a Windows-1252 file: accented letters, the euro sign, apostrophes.
txt ZR100 DESCRIZIONE_ARTICOLO "Anello d'oro, Novità"
txt ZR100 DESCRIZIONE_CORNICE "Cornice è"
txt ZR100 DESCRIZIONE_FAMIGLIA "Novità"
txt ZR100 DESCRIZIONE_GRUPPO "Fedi d'oro"
txt ZR100 DESCRIZIONE_SOTTOGRUPPO "Più venduti"
txt ZR100 DESCRIZIONE_ATTRIBUTO1 "Perlè"
txt ZR100 COMM_ID_ANB_UNITA_MIS G
txt ZR100 ID_ANB_MONETE_1 EUR
txt ZR100 SIMBOLO_1 "€"
txt ZR100 SIMBOLO_2 "€"
txt ZR100 SIMBOLO_3 '$'
txt "L'ANELLO" DESCRIZIONE_ARTICOLO "Ciondolo cuore €"
txt "L'ANELLO" DESCRIZIONE_FAMIGLIA "Novità"
txt PN-3 DESCRIZIONE_ARTICOLO "Spilla è bella"
txt PN-3 DESCRIZIONE_GRUPPO "Città"
row_is "PN-3 without barcode gets its row number" \
  "SELECT CODICE_BARRE = CAST(rowid AS TEXT) FROM ANT_ART_PAD_FIG WHERE ARTICOLO = 'PN-3'" 1

# Pictures: turned upright from their EXIF orientation, found whatever the letter case.
picture ZR100 80 120 jpegload
picture "L'ANELLO" 64 48 jpegload
picture PN-3 48 40 pngload

# Variants from a Windows-1252 file with a weight written 1,25.
row_is "two variants" "SELECT count(*) FROM ANT_ART_VARIANTI" 2
row_is "variant 17: 18,5 mm weighing 1.25 of model 8001234567890" \
  "SELECT VALORE, DESCRIZIONE, typeof(PESO), PESO, CODICE_BARRE, RIF_CODICE_BARRE, ID_ANB_MONETE_MAGGIORAZIONE FROM ANT_ART_VARIANTI WHERE ID = 17" \
  "18,5|mm|real|1.25|400017|8001234567890|EUR"
row_is "variant 18: Misura è d'oro weighing 0.5" \
  "SELECT VALORE, DESCRIZIONE, typeof(PESO), PESO FROM ANT_ART_VARIANTI WHERE ID = 18" \
  "Misura è|d'oro|real|0.5"

# General settings: the logo byte for byte, the home page, the euro sign, the version.
row_is "the logo stored byte for byte" \
  "SELECT count(*) FROM GENERALE WHERE ID = 1 AND LOGO_BLOB = readfile($(lit "$data/pictures/foto/rosa.png"))" 1
row_is "home page, currency symbol and version" \
  "SELECT FACTORY_LINK, CURRENCY, VERSION FROM GENERALE WHERE ID = 1" \
  "https://www.oreficeria.example/negozio|€|1"

# Every value of every table, in row order; the creation date is the moment of the run.
if [ -n "$dump" ]; then
  : >"$dump"
  for table in $(sqlite3 -batch -noheader "$db" "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"); do
    columns=$(sqlite3 -batch -noheader "$db" "SELECT group_concat('quote(' || name || ')', ' || ''|'' || ') FROM pragma_table_info('$table') WHERE name <> 'DATA_CREAZIONE'")
    { echo "== $table"; sql "SELECT $columns FROM $table ORDER BY rowid"; } >>"$dump"
  done
  ok "catalogue written to $dump ($(wc -l <"$dump") lines)"
fi

echo
if [ "$failures" -eq 0 ]; then
  echo "e2e: all checks passed"
  passed=1
  exit 0
fi
echo "e2e: $failures check(s) failed"
exit 1
