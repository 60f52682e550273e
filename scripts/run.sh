#!/usr/bin/env bash
# Installs what is missing, builds and starts KORVEL Studio from this source tree.
#
# Without a connected tenant it also starts the development cloud
# (korvel-cloud-dev) on a free loopback port and tells the studio its address
# (--demo-cloud), so the connection panel offers «Probar con la nube de
# demostración». It does so too when the saved session is a demo's (a
# development cloud on this machine, gone with yesterday's run) or when the
# saved tenant does not answer: the panel then offers to reconnect to the demo.
# The development cloud stops with the studio. An installed studio never does
# this: it is only this script's doing.
#
#   scripts/run.sh              set up, build, run
#   scripts/run.sh --no-build   run what is built (in $KORVEL_BUILD_DIR, default build/)
#   scripts/run.sh --no-demo    never start the development cloud
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVEL_BUILD_DIR:-$PWD/build}
do_build=1
demo=1
for a in "$@"; do
  case "$a" in
    --no-build) do_build=0 ;;
    --no-demo) demo=0 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: opción desconocida: $a" >&2; exit 2 ;;
  esac
done

if [ "$do_build" = 1 ]; then
  bash scripts/setup.sh
  cmake -S . -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target korvel-studio korvel-cloud-dev -j "$(nproc)"
fi

# A tenant is connected when the settings hold both its address and a token.
settings="${XDG_CONFIG_HOME:-$HOME/.config}/KORVEL Studio/config.json"
connected() {
  [ -f "$settings" ] || return 1
  grep -q '"tenant_url": *"[^"]' "$settings" && grep -q '"access_token": *"[^"]' "$settings"
}
saved_tenant() { sed -n 's/.*"tenant_url": *"\([^"]*\)".*/\1/p' "$settings" | head -n1; }
# The demo's session: a cloud on this machine (a real tenant is never one).
demo_session() {
  case "$(saved_tenant)" in
    http://127.0.0.1:*|http://localhost:*|http://\[::1\]:*) return 0 ;;
    *) return 1 ;;
  esac
}
# Whether the saved tenant's host accepts a connection within 5 s.
tenant_answers() {
  local url hostport host port
  url=$(saved_tenant)
  hostport=${url#*://}
  hostport=${hostport%%/*}
  host=${hostport%:*}
  port=${hostport##*:}
  if [ "$host" = "$hostport" ]; then
    case "$url" in https://*) port=443 ;; *) port=80 ;; esac
  fi
  timeout 5 bash -c ': >"/dev/tcp/$1/$2"' _ "$host" "$port" 2>/dev/null
}

if [ "$demo" = 0 ] || { connected && ! demo_session && tenant_answers; }; then
  exec "$build/korvel-studio"
fi
if connected; then
  echo "run.sh: la sesión guardada ($(saved_tenant)) no responde o era de la nube de demostración: «Conexión Tenant» ofrece reconectar."
fi

log=$(mktemp /tmp/korvel-cloud-dev-XXXXXX.log)
"$build/tools/cloud-dev/korvel-cloud-dev" --port 0 >"$log" 2>&1 &
cloud_pid=$!
studio_pid=""
stop_cloud() {
  kill "$cloud_pid" 2>/dev/null || true
  wait "$cloud_pid" 2>/dev/null || true
  rm -f "$log"
}
trap stop_cloud EXIT
# A stop asked of this script is passed to the studio, which closes its window
# as the user would; the development cloud is stopped once the studio has ended.
forward() { [ -n "$studio_pid" ] && kill "-$1" "$studio_pid" 2>/dev/null || exit 1; }
trap 'forward TERM' TERM
# (TERM for both: a background job of a script starts with SIGINT ignored.)
trap 'forward TERM' INT

url=""
for _ in $(seq 1 100); do
  url=$(sed -n 's/^listening on \(http:\/\/127\.0\.0\.1:[0-9]*\)$/\1/p' "$log" | head -n1)
  [ -n "$url" ] && break
  kill -0 "$cloud_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "run.sh: la nube de desarrollo no arrancó:" >&2
  cat "$log" >&2
  exit 1
fi
echo "run.sh: nube de desarrollo en $url (cuenta demo@korvel.dev / demo1234, código KRV-DEMO-2026-0001)"
# Not exec: this shell stays to stop the development cloud when the studio ends.
"$build/korvel-studio" --demo-cloud "$url" &
studio_pid=$!
status=0
# A trapped signal interrupts wait; wait again until the studio has really ended.
while kill -0 "$studio_pid" 2>/dev/null; do
  wait "$studio_pid" && status=0 || status=$?
done
exit "$status"
