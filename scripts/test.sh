#!/usr/bin/env bash
# Builds Brevant and runs every test twice: under C.UTF-8 and under it_IT.UTF-8, where
# the decimal separator is a comma, as on the users' desktops. Both runs must pass.
# Installs what is missing (Debian 12, apt-get), generates the Italian locale when it
# is missing, starts the services the tests need (tests/*/service.sh) and stops them
# again, also when tests fail.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${BREVANT_BUILD_DIR:-$ROOT/build}

bash scripts/install-deps.sh --tests

# The locale the second run needs; locale-gen builds only what /etc/locale.gen lists.
ensure_locale() {
  local name=$1
  if locale -a 2>/dev/null | grep -qix "${name%%.*}\.utf-\?8"; then return; fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Generating the locale $name"
  if ! grep -qx "$name UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$name UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null
}
ensure_locale it_IT.UTF-8
# A file that includes from a layer above its own fails the run before anything is built.
bash scripts/check-layers.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANT_BUILD_TESTS=ON -DBREVANT_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

SERVICES=()
stop_services() {
  local s
  for s in "${SERVICES[@]}"; do
    bash "$s" stop "$BUILD/services" || true
  done
}
trap stop_services EXIT
mkdir -p "$BUILD/services"
for s in "$ROOT"/tests/*/service.sh; do
  [ -f "$s" ] || continue
  SERVICES+=("$s")
  # A service prints KEY=VALUE lines that the tests read from their environment.
  while IFS='=' read -r key value; do
    [ -n "$key" ] && export "$key=$value"
  done < <(bash "$s" start "$BUILD/services")
done

cd "$BUILD"
# Each run gets the locale through the environment alone; the tests set none of their own.
failed=()
for loc in C.UTF-8 it_IT.UTF-8; do
  echo "== tests under LC_ALL=$loc"
  if ! LC_ALL=$loc ctest --output-on-failure -j "$(nproc)" --timeout 600; then
    failed+=("$loc")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Tests failed under: ${failed[*]}" >&2
  exit 1
fi
