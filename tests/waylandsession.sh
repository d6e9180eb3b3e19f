#!/bin/sh
# Runs one program on a headless sway with the desktop portal (xdg-desktop-portal and its wlroots
# backend) on a private D-Bus session bus, as on a pupil's Wayland desktop. Every part that cannot
# start ends the run with the reason; nothing is skipped.
#   waylandsession.sh PROGRAM [ARGS…]
# PROGRAM sees WAYLAND_DISPLAY (an absolute socket path), SWAYSOCK, QUIRE_WAYLAND_SESSION (a folder
# of this session that sway's user can read) and QT_QPA_PLATFORM=wayland.
set -u
fail() { echo "waylandsession: $*" >&2; exit 2; }
for tool in sway swaymsg swaybg dbus-run-session pipewire setpriv /usr/libexec/xdg-desktop-portal \
    /usr/libexec/xdg-desktop-portal-wlr; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/deps.sh --test installs it)"
done

if [ -z "${QUIRE_WAYLAND_BUS:-}" ]; then
    QUIRE_WAYLAND_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

session=$(mktemp -d /tmp/quire-wayland.XXXXXX) || fail "no temporary folder"
chmod 755 "$session"
pids=""
# The wlroots backend writes every screenshot to /tmp/out.png; one this run made goes with it.
[ -e /tmp/out.png ] && keep_out_png=1 || keep_out_png=0
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$session"
    [ $keep_out_png -eq 1 ] || rm -f /tmp/out.png
}
trap cleanup EXIT
trap 'exit 3' INT TERM

# sway 1.7 refuses to run as root: it runs as nobody with its own runtime folder.
swayrt="$session/sway"
mkdir -m 700 "$swayrt"
chown 65534:65534 "$swayrt"
cat >"$session/sway.conf" <<CONF
output * mode 1280x720 bg #000000 solid_color
default_border none
default_floating_border none
focus_on_window_activation none
# The pupil's windows stay off the screen (still mapped), so the picture under test is what the
# screen shows when the portal takes it; a test that looks at its own windows on the screen gives
# its program the desktop file name quire-onscreen.
for_window [app_id="^(?!quire-onscreen\$)"] move scratchpad
CONF
chmod 644 "$session/sway.conf"
env -i PATH="$PATH" HOME="$swayrt" XDG_RUNTIME_DIR="$swayrt" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    setpriv --reuid=65534 --regid=65534 --clear-groups sway -c "$session/sway.conf" \
    >"$session/sway.log" 2>&1 &
pids="$pids $!"
tries=0
while :; do
    socket=$(ls "$swayrt" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -n 1)
    ipc=$(ls "$swayrt" 2>/dev/null | grep -E '^sway-ipc\..*\.sock$' | head -n 1)
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    tries=$((tries + 1))
    [ $tries -gt 100 ] && { cat "$session/sway.log" >&2; fail "sway did not start"; }
    sleep 0.1
done
export WAYLAND_DISPLAY="$swayrt/$socket" SWAYSOCK="$swayrt/$ipc"
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland
unset DISPLAY

# The portal side runs as this user with its own runtime folder.
export XDG_RUNTIME_DIR="$session/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
pipewire >"$session/pipewire.log" 2>&1 &
pids="$pids $!"
tries=0
until [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && { cat "$session/pipewire.log" >&2; fail "pipewire did not start"; }
    sleep 0.1
done
/usr/libexec/xdg-desktop-portal-wlr >"$session/portal-wlr.log" 2>&1 &
pids="$pids $!"

# xdg-desktop-portal 1.16 offers Screenshot only when some backend lists the Access interface.
export XDG_DESKTOP_PORTAL_DIR="$session/portals"
mkdir "$XDG_DESKTOP_PORTAL_DIR"
cp /usr/share/xdg-desktop-portal/portals/wlr.portal "$XDG_DESKTOP_PORTAL_DIR/"
cat >"$XDG_DESKTOP_PORTAL_DIR/quiretest.portal" <<CONF
[portal]
DBusName=org.freedesktop.impl.portal.desktop.quiretest
Interfaces=org.freedesktop.impl.portal.Access;${QUIRE_WAYLAND_EXTRA_INTERFACES:-}
UseIn=sway
CONF
export QUIRE_WAYLAND_SESSION="$session"
if [ -n "${QUIRE_WAYLAND_FAKE_BACKEND:-}" ]; then
    "$QUIRE_WAYLAND_FAKE_BACKEND" >"$session/fake-backend.log" 2>&1 &
    pids="$pids $!"
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetNameOwner string:org.freedesktop.impl.portal.desktop.quiretest \
        >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -gt 100 ] && { cat "$session/fake-backend.log" >&2; fail "the fake portal backend did not start"; }
        sleep 0.1
    done
fi
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetNameOwner string:org.freedesktop.impl.portal.desktop.wlr >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && { cat "$session/portal-wlr.log" >&2; fail "xdg-desktop-portal-wlr did not start"; }
    sleep 0.1
done
/usr/libexec/xdg-desktop-portal >"$session/portal.log" 2>&1 &
pids="$pids $!"
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetNameOwner string:org.freedesktop.portal.Desktop >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && { cat "$session/portal.log" >&2; fail "xdg-desktop-portal did not start"; }
    sleep 0.1
done

"$@"
rc=$?
if [ $rc -ne 0 ]; then
    for log in "$session"/*.log; do
        echo "--- $log" >&2
        tail -n 20 "$log" >&2
    done
fi
exit $rc
