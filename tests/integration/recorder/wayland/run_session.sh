#!/bin/bash
# A headless Wayland desktop for the recorder's tests: its own D-Bus session,
# sway (headless, software rendering) with one 1280x720 output on a solid red
# background, PipeWire with WirePlumber and its pulse server, and the desktop
# portal with the wlroots backend set to cast that output without a dialog.
# Runs COMMAND inside it and stops everything it started, however it ends.
#
#   run_session.sh WORK_DIR PRELOAD_SHIM COMMAND [ARGS...]
#
# As root the desktop runs as nobody: sway refuses to start as root. WORK_DIR
# receives the logs (logs/) and is the desktop's home; COMMAND's exit status is
# this script's.
set -euo pipefail

if [ "${1:-}" != "--inner" ]; then
    WORK=$1 SHIM=$2; shift 2
    mkdir -p "$WORK/run" "$WORK/logs" "$WORK/home" "$WORK/config/xdg-desktop-portal-wlr"
    chmod 700 "$WORK/run"
    cat > "$WORK/config/xdg-desktop-portal-wlr/config" <<'CONF'
[screencast]
output_name=HEADLESS-1
chooser_type=none
max_fps=30
CONF
    cat > "$WORK/sway.conf" <<'CONF'
output HEADLESS-1 {
    mode 1280x720@60Hz
    position 0,0
    bg #ff0000 solid_color
}
xwayland disable
CONF
    cp "$0" "$WORK/run_session.sh"
    DROP=()
    if [ "$(id -u)" = 0 ]; then
        # nobody may not reach the build folder (a clone in a private folder):
        # the desktop gets its own copies of the preload and of the command.
        if [ -n "$SHIM" ] && [ -f "$SHIM" ]; then cp "$SHIM" "$WORK/preload.so"; SHIM=$WORK/preload.so; fi
        cp "$1" "$WORK/command"
        set -- "$WORK/command" "${@:2}"
        chown -R 65534:65534 "$WORK"
        DROP=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    exec "${DROP[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
        WORK="$WORK" SHIM="$SHIM" HOME="$WORK/home" XDPW_LOG="${XDPW_LOG:-ERROR}" \
        XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/config" \
        XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        dbus-run-session -- bash "$WORK/run_session.sh" --inner "$@"
fi
shift

L=$WORK/logs
PIDS=()
cleanup() {
    for ((i=${#PIDS[@]}-1; i>=0; i--)); do kill "${PIDS[$i]}" 2>/dev/null || true; done
    for p in "${PIDS[@]}"; do
        for _ in $(seq 40); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$p" 2>/dev/null || true
    done
}
trap cleanup EXIT
waitfor() {  # waitfor WHAT SECONDS COMMAND...
    local what=$1 limit=$2; shift 2
    for _ in $(seq $((limit * 20))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
    echo "run_session: $what not ready after ${limit}s" >&2; return 1
}
on_bus() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}

pipewire > "$L/pipewire.log" 2>&1 & PIDS+=($!)
waitfor "pipewire" 20 test -S "$XDG_RUNTIME_DIR/pipewire-0"
wireplumber > "$L/wireplumber.log" 2>&1 & PIDS+=($!)
waitfor "wireplumber" 20 sh -c 'wpctl status | grep -q WirePlumber'
pipewire-pulse > "$L/pipewire-pulse.log" 2>&1 & PIDS+=($!)
waitfor "pipewire-pulse" 20 test -S "$XDG_RUNTIME_DIR/pulse/native"

sway -c "$WORK/sway.conf" > "$L/sway.log" 2>&1 & SWAY=$!; PIDS+=($SWAY)
waitfor "sway" 20 test -S "$XDG_RUNTIME_DIR/wayland-1"
export WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$XDG_RUNTIME_DIR/sway-ipc.$(id -u).$SWAY.sock"
waitfor "sway IPC" 20 swaymsg -t get_version

# Started by hand so that they see WAYLAND_DISPLAY (bus activation would not).
LD_PRELOAD="$SHIM" /usr/libexec/xdg-desktop-portal-wlr -l "$XDPW_LOG" > "$L/xdpw.log" 2>&1 & PIDS+=($!)
waitfor "portal backend" 20 on_bus org.freedesktop.impl.portal.desktop.wlr
/usr/libexec/xdg-desktop-portal > "$L/xdp.log" 2>&1 & PIDS+=($!)
waitfor "portal" 30 on_bus org.freedesktop.portal.Desktop

set +e
"$@"
rc=$?
set -e
exit $rc
