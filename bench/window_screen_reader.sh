#!/bin/sh
# abonix-bench-window as an Orca user runs the window: on an X server (Xvfb,
# the xcb platform), in a session bus of its own with the accessibility bus
# and its registry (at-spi2-core), a listener registered for the events a
# screen reader listens to, and Qt's accessibility bridge on. Each round runs
# the bench once with the bridge on and once without it, in turn, every case
# timed to the answer of the last question a screen reader asked about it.
#
#   bench/window_screen_reader.sh BENCH TABLE [--rounds N] [--log FILE] [--orca] [--monitor FILE]
#                                 [--get-children] [bench options...]
#
# --orca starts Orca itself beside the listener (speech goes nowhere: no
# sound device); --monitor writes what passes on the accessibility bus
# (dbus-monitor) into FILE; --get-children has the listener ask the grid for
# all its children at each new selection (see screen_reader_listener.py).
# Needs Xvfb, dbus-run-session, at-spi2-core and python3-pyatspi
# (apt-get install xvfb dbus at-spi2-core python3-pyatspi).
set -eu

if [ "${ABONIX_IN_SESSION:-}" != 1 ]; then
    [ $# -ge 2 ] || { echo "usage: $0 BENCH TABLE [--rounds N] [--log FILE] [bench options...]" >&2; exit 2; }
    ABONIX_IN_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

bench=$1 table=$2
shift 2
rounds=1 log=/dev/null orca=0 monitor= children=
while [ $# -gt 0 ]; do
    case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    --orca) orca=1; shift ;;
    --monitor) monitor=$2; shift 2 ;;
    --get-children) children=--get-children; shift ;;
    *) break ;;
    esac
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

display=:$((50 + $$ % 200))
Xvfb "$display" -noreset -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log" &
pids="$pids $!"
export DISPLAY=$display
launcher=$(ls /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher 2>/dev/null | head -n 1)
"$launcher" --launch-immediately &
pids="$pids $!"
# The listener finds the accessibility bus through the session bus, once the
# launcher has taken its name there.
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done
if [ -n "$monitor" ]; then
    a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
    dbus-monitor --address "$a11y" >"$monitor" 2>&1 &
    pids="$pids $!"
fi
if [ "$orca" = 1 ]; then
    HOME=$work orca --replace >"$work/orca.log" 2>&1 &
    pids="$pids $!"
    sleep 5
fi
/usr/bin/python3 "$here/screen_reader_listener.py" --log "$log" $children >"$work/listener.out" &
pids="$pids $!"
for _ in $(seq 100); do
    grep -q ready "$work/listener.out" 2>/dev/null && break
    sleep 0.1
done

# What a desktop without a screen reader says: Qt's bridge stays off unless
# told to be on.
accessibility() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:"$1" >/dev/null
}

for round in $(seq "$rounds"); do
    echo "== round $round, bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)"
    accessibility true
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$bench" "$table" --until-quiet "$@"
    echo "== round $round, bridge off"
    accessibility false
    env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_QPA_PLATFORM=xcb "$bench" "$table" --until-quiet "$@"
done
