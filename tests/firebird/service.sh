#!/usr/bin/env bash
# A Firebird 3 server for the photo-catalogue tests, started by hand (no systemd).
#
#   service.sh start DIR   sets a test SYSDBA password, starts the guardian as the
#                          firebird user on 127.0.0.1:3050, creates the fixture
#                          databases below DIR/firebird and prints KEY=VALUE lines
#                          for the tests' environment.
#   service.sh stop DIR    stops the guardian started by "start DIR", by its PID.
#
# Needs root (the password is written into the server's security database).
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ACTION=${1:-}
DIR=${2:-}
[ -n "$ACTION" ] && [ -n "$DIR" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

STATE=$DIR/firebird
GUARD_PID_FILE=$STATE/guardian.pid
PORT=3050
FB_USER=SYSDBA
FB_PASSWORD=Brv7test
SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb

log() { echo "firebird service: $*" >&2; }

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }

# A process re-parented to PID 1 may stay a zombie for a while; a zombie is gone for us.
alive() {
  local pid=$1 state
  [ -r "/proc/$pid/status" ] || return 1
  state=$(awk '/^State:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$state" ] && [ "$state" != "Z" ]
}

wait_gone() {  # pid, tenths of a second
  local pid=$1 n=$2
  while [ "$n" -gt 0 ]; do
    alive "$pid" || return 0
    sleep 0.1
    n=$((n - 1))
  done
  ! alive "$pid"
}

stop() {
  local pid server
  [ -f "$GUARD_PID_FILE" ] || return 0
  pid=$(cat "$GUARD_PID_FILE")
  server=$(cat "$STATE/server.pid" 2>/dev/null || true)
  if alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    # The guardian gives a server that ignores TERM three seconds before killing it.
    if ! wait_gone "$pid" 80; then
      log "guardian $pid did not stop; killing it"
      kill -KILL "$pid" 2>/dev/null || true
      wait_gone "$pid" 20 || true
    fi
  fi
  if [ -n "$server" ] && alive "$server" && grep -q firebird "/proc/$server/cmdline" 2>/dev/null; then
    kill -TERM "$server" 2>/dev/null || true
    wait_gone "$server" 50 || { kill -KILL "$server" 2>/dev/null || true; wait_gone "$server" 20 || true; }
  fi
  rm -f "$GUARD_PID_FILE"
}

# The fixture scripts name the picture folder as @PICTURES@.
create_database() {  # file, scripts...
  local file=$1
  shift
  {
    echo "SET NAMES UTF8;"
    echo "CREATE DATABASE 'localhost:$file' USER '$FB_USER' PASSWORD '$FB_PASSWORD' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;"
    sed "s|@PICTURES@|$STATE/pictures|g" "$@"
  } | isql-fb -q -b >"$STATE/isql.out" 2>&1 || { cat "$STATE/isql.out" >&2; return 1; }
}

make_pictures() {
  local p=$STATE/pictures name colour
  mkdir -p "$p"
  for name in famiglia-01:red gruppo-01-01:orange gruppo-01-02:green gruppo-02-01:blue sottogruppo-01-01-01:yellow; do
    colour=${name#*:}
    name=${name%%:*}
    if command -v convert >/dev/null 2>&1; then
      convert -size 24x16 "xc:$colour" "$p/$name.jpg"
    else
      printf '\xff\xd8\xff\xe0%s\xff\xd9' "$name" >"$p/$name.jpg"
    fi
  done
  chmod -R a+rX "$p"
}

start() {
  [ "$(id -u)" -eq 0 ] || { log "must run as root"; return 1; }
  command -v isql-fb >/dev/null && [ -x /usr/sbin/fbguard ] || { log "Firebird 3 server is not installed"; return 1; }
  if [ -f "$GUARD_PID_FILE" ]; then stop; fi
  if port_open; then
    log "port $PORT is taken by another server; not starting"
    return 1
  fi
  rm -rf "$STATE"
  install -d -o firebird -g firebird -m 0770 /run/firebird3.0 /tmp/firebird
  # Others may pass through to the pictures; the database files themselves stay 0660.
  install -d -o firebird -g firebird -m 0771 "$STATE"

  # An embedded write to the security database, which works only with the server stopped.
  echo "create or alter user $FB_USER password '$FB_PASSWORD' using plugin Srp; commit;" \
    | isql-fb -q -user "$FB_USER" "$SECURITY_DB" >"$STATE/password.out" 2>&1 \
    || { cat "$STATE/password.out" >&2; return 1; }

  # The server signals the guardian's parent with USR1 once it runs; as the firebird
  # user that signal cannot reach this root shell, and the trap covers the rest.
  trap '' USR1
  (
    trap - USR1
    exec setpriv --reuid=firebird --regid=firebird --init-groups -- \
      /usr/sbin/fbguard -onetime -pidfile "$STATE/server.pid" </dev/null >>"$STATE/fbguard.out" 2>&1
  ) &
  echo $! >"$GUARD_PID_FILE"

  local n=100
  until port_open; do
    n=$((n - 1))
    if [ "$n" -le 0 ] || ! alive "$(cat "$GUARD_PID_FILE")"; then
      log "server did not open port $PORT"
      cat "$STATE/fbguard.out" >&2 || true
      stop
      return 1
    fi
    sleep 0.05
  done

  make_pictures
  if ! create_database "$STATE/fixture.fdb" "$HERE/fixture-schema.sql" "$HERE/fixture-data.sql" \
     || ! create_database "$STATE/empty.fdb" "$HERE/fixture-schema.sql" \
     || ! create_database "$STATE/embedded.fdb" "$HERE/fixture-schema.sql" "$HERE/fixture-data.sql"; then
    stop
    return 1
  fi

  echo "BREVANT_FB_DATABASE=127.0.0.1:$STATE/fixture.fdb"
  echo "BREVANT_FB_EMPTY_DATABASE=127.0.0.1:$STATE/empty.fdb"
  # Only the in-process engine opens this one: the server holds its files exclusively.
  echo "BREVANT_FB_EMBEDDED_DATABASE=$STATE/embedded.fdb"
  echo "BREVANT_FB_USER=$FB_USER"
  echo "BREVANT_FB_PASSWORD=$FB_PASSWORD"
  echo "BREVANT_FB_PICTURES=$STATE/pictures"
}

case "$ACTION" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
