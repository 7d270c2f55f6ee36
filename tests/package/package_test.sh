#!/usr/bin/env bash
# The Debian package: built with cpack from the build folder (into a folder of its own),
# its control fields and file list, the desktop entry and the AppStream metainfo
# validated, the icons at their sizes; then the program started once from the unpacked
# package (an installed layout) with a home folder of its own, on the offscreen
# platform, and closed as the desktop closes it at log-out (SIGTERM). Installed, it must
# keep its settings and run log in the user's XDG folders, write nothing beside itself,
# and say in its run log where its files are.
#
# Usage: package_test.sh BUILD_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
ID=com.quarzel.Brevant
FAILS=0
fail() {
  echo "FAIL: $*" >&2
  FAILS=$((FAILS + 1))
}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (bash scripts/install-deps.sh --tests installs it)" >&2
    exit 1
  fi
done

WORK=$(mktemp -d)
PID=""
cleanup() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then kill -KILL "$PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# --- building the package ---------------------------------------------------------
if ! (cd "$BUILD" && cpack -G DEB -B "$WORK/out") >"$WORK/cpack.log" 2>&1; then
  cat "$WORK/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
shopt -s nullglob
debs=("$WORK"/out/brevant_*.deb)
shopt -u nullglob
if [ ${#debs[@]} -ne 1 ]; then
  echo "FAIL: expected one brevant_*.deb, found: ${debs[*]:-none}" >&2
  exit 1
fi
DEB=${debs[0]}

field() { dpkg-deb -f "$DEB" "$1"; }
VERSION=$(field Version)
[ "$(field Package)" = brevant ] || fail "package name is '$(field Package)'"
[ "$(basename "$DEB")" = "brevant_${VERSION}_$(field Architecture).deb" ] || fail "file name $(basename "$DEB")"
DEPENDS=$(field Depends)
# The linked libraries come from dpkg-shlibdeps; the Firebird client is loaded at run time.
for dep in libqt6widgets6 libqt6network6 libvips42 libsqlite3-0 libqt6keychain1 libjemalloc2 libfbclient2 libzip4 libfreexl1; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$DEPENDS" || fail "Depends lacks $dep: $DEPENDS"
done

# --- the file list ----------------------------------------------------------------
# Compared in byte order, whatever the locale's collation.
dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's#^\./#/#' | grep -v '/$' | LC_ALL=C sort >"$WORK/files"
LC_ALL=C sort >"$WORK/expected" <<EOF
/usr/bin/brevant
/usr/share/applications/$ID.desktop
/usr/share/brevant/Quarzel-Empty.sqlite
/usr/share/brevant/no-image.jpg
/usr/share/icons/hicolor/128x128/apps/$ID.png
/usr/share/icons/hicolor/256x256/apps/$ID.png
/usr/share/icons/hicolor/48x48/apps/$ID.png
/usr/share/icons/hicolor/scalable/apps/$ID.svg
/usr/share/metainfo/$ID.metainfo.xml
EOF
# Translations join the list as they come; nothing else may. The Italian one is there.
grep -Ev '^/usr/share/brevant/translations/[^/]+\.qm$' "$WORK/files" >"$WORK/files-known" || true
grep -qx '/usr/share/brevant/translations/brevant_it.qm' "$WORK/files" || fail "no Italian translation (brevant_it.qm)"
if ! diff -u "$WORK/expected" "$WORK/files-known" >&2; then fail "file list differs (- expected, + in the package)"; fi

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
[ -x "$ROOT/usr/bin/brevant" ] || fail "/usr/bin/brevant is not executable"

# --- desktop entry ----------------------------------------------------------------
DESKTOP=$ROOT/usr/share/applications/$ID.desktop
desktop-file-validate "$DESKTOP" >&2 || fail "desktop-file-validate rejects $ID.desktop"
for line in "Name=Brevant" "Exec=brevant %f" "Icon=$ID" "MimeType=text/csv;application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;application/vnd.ms-excel;application/vnd.oasis.opendocument.spreadsheet;" "Type=Application"; do
  grep -qxF "$line" "$DESKTOP" || fail "desktop entry lacks the line '$line'"
done
for key in "Comment=" "Comment\[it\]=" "Categories="; do
  grep -Eq "^$key.+" "$DESKTOP" || fail "desktop entry has no ${key//\\/}"
done

# --- icons: the PNGs are the sizes their folders say ---------------------------------
png_size() { # width x height from the PNG header
  od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
}
for size in 48 128 256; do
  png=$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/$ID.png
  [ -f "$png" ] && [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { fail "$png is no PNG"; continue; }
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png"), not ${size}x${size}"
done
grep -q '<svg' "$ROOT/usr/share/icons/hicolor/scalable/apps/$ID.svg" || fail "the scalable icon is no SVG"

# --- AppStream metainfo ------------------------------------------------------------
META=$ROOT/usr/share/metainfo/$ID.metainfo.xml
appstreamcli validate --no-net --strict "$META" >&2 || fail "appstreamcli validate rejects $ID.metainfo.xml"
grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$META" || fail "metainfo names another desktop entry"
grep -Eq '<image>https://[^<]+</image>' "$META" || fail "metainfo has no screenshot address"
# The newest release entry (the first) is this package's version: a new version needs its entry.
newest=$(grep -o '<release version="[^"]*"' "$META" | head -n 1 | sed 's/.*="//; s/"//')
[ "$newest" = "$VERSION" ] || fail "newest release in the metainfo is '$newest', the package is $VERSION"

# --- the installed program, started once -------------------------------------------
HOMEDIR=$WORK/home
mkdir -p "$HOMEDIR"
(cd "$ROOT" && find . | LC_ALL=C sort) >"$WORK/tree-before"
LOG=$HOMEDIR/.local/state/brevant/brevant.log
INI=$HOMEDIR/.config/brevant/brevant.ini
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME -u DISPLAY -u WAYLAND_DISPLAY \
  HOME="$HOMEDIR" QT_QPA_PLATFORM=offscreen "$ROOT/usr/bin/brevant" >"$WORK/stdout" 2>&1 &
PID=$!
# SIGTERM closes the window once the program has taken it over (main() does that when
# the window is built), so the signal is sent only when /proc shows it caught.
catches_term() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$PID/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}
for _ in $(seq 1 600); do
  catches_term && break
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$PID" 2>/dev/null; then
  cat "$WORK/stdout" >&2
  echo "FAIL: the program ended before it was closed" >&2
  exit 1
fi
kill -TERM "$PID"
rc=0
wait "$PID" || rc=$?
PID=""
[ "$rc" -eq 1 ] || fail "the program ended with exit code $rc, not 1 (stdout/stderr: $(cat "$WORK/stdout"))"

if [ -f "$LOG" ]; then
  grep -q ': Brevant opening' "$LOG" || fail "run log has no opening line"
  grep -q ': ImportOrvexToIphone closing' "$LOG" || fail "run log has no closing line"
  where=$(grep -F "Files (installed in $ROOT/usr)" "$LOG" || true)
  for p in "$INI" "$LOG" "$HOMEDIR/.local/share/brevant/brevant.tree" "$HOMEDIR/.local/share/brevant/SendToDevice/" \
           "$ROOT/usr/share/brevant/"; do
    grep -qF "$p" <<<"$where" || fail "run log does not say where '$p' is: $where"
  done
else
  fail "no run log at $LOG"
fi
[ -f "$INI" ] && grep -q '^\[Import\]' "$INI" || fail "no settings with [Import] at $INI"
[ -d "$HOMEDIR/.local/share/brevant" ] || fail "the data folder $HOMEDIR/.local/share/brevant was not made"
(cd "$ROOT" && find . | LC_ALL=C sort) >"$WORK/tree-after"
if ! diff -u "$WORK/tree-before" "$WORK/tree-after" >&2; then fail "the program wrote into its installed tree"; fi

if [ "$FAILS" -ne 0 ]; then
  echo "$FAILS check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$DEB"): file list, desktop entry, metainfo, icons and installed start checked"
