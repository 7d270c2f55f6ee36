#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Brevant needs.
# Does nothing when they are all present already. Safe to run again.
set -euo pipefail

BUILD_PKGS=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  libvips-dev libsqlite3-dev libzip-dev libsodium-dev libicu-dev libjemalloc-dev libfreexl-dev libxxhash-dev
  qtkeychain-qt6-dev firebird-dev libfbclient2
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libgtest-dev libgmock-dev
)
RUN_PKGS=(
  libqt6widgets6 libqt6network6 libqt6dbus6 qt6-qpa-plugins libvips42 libqt6keychain1 libjemalloc2 libzip4 libfreexl1 libxxhash0
  fonts-dejavu-core qt6-translations-l10n
)
TEST_PKGS=(
  firebird3.0-server firebird3.0-server-core firebird3.0-utils
  minisign openssl python3 sqlite3 xvfb xauth xdotool imagemagick libvips-tools procps locales
  dpkg-dev desktop-file-utils appstream dbus-daemon
  python3-openpyxl python3-odf python3-xlwt xlsx2csv
)

want=("${BUILD_PKGS[@]}" "${RUN_PKGS[@]}")
if [ "${1:-}" = "--tests" ]; then want+=("${TEST_PKGS[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
# The Firebird server asks for a SYSDBA password at install time; the tests set their own later.
echo 'firebird3.0-server shared/firebird/sysdba_password/first_install password masterkey' | $SUDO debconf-set-selections
echo 'firebird3.0-server shared/firebird/sysdba_password/new_password password masterkey' | $SUDO debconf-set-selections
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
