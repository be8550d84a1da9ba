#!/bin/sh
# under_wm.sh PROGRAM [ARG...]: runs PROGRAM on a display of its own (Xvfb)
# with a window manager (openbox), as on a workstation: the window manager's
# close and a click reach the program as they do at a laboratory's desk.
set -eu
dir=$(mktemp -d /tmp/quorvane-wm.XXXXXX)
xpid=""
wmpid=""
finish() {
    [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null || true
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 1' INT TERM
# Waits (ten seconds at most) until COMMAND succeeds, while PID (NAME, logging
# to LOG) lives: await NAME PID LOG COMMAND [ARG...].
await() {
    name=$1 pid=$2 log=$3
    shift 3
    i=0
    until "$@"; do
        i=$((i + 1))
        if [ "$i" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "$name did not start:" >&2
            cat "$log" >&2
            exit 1
        fi
        sleep 0.1
    done
}
wmUp() { wmctrl -m >/dev/null 2>&1; }
# The server picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xpid=$!
await Xvfb "$xpid" "$dir/xvfb.log" test -s "$dir/display"
DISPLAY=":$(head -n1 "$dir/display")"
export DISPLAY
openbox --sm-disable --config-file /dev/null >"$dir/openbox.log" 2>&1 &
wmpid=$!
# The window manager is up once it names itself on the root window.
await openbox "$wmpid" "$dir/openbox.log" wmUp
QT_QPA_PLATFORM=xcb "$@"
