#!/usr/bin/env bash
# Builds Brevant and runs every test. Installs what is missing (Debian 12, apt-get),
# starts the services the tests need (tests/*/service.sh) and stops them again,
# also when tests fail.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${BREVANT_BUILD_DIR:-$ROOT/build}

bash scripts/install-deps.sh --tests
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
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
ctest --output-on-failure -j "$(nproc)" --timeout 600
