#!/usr/bin/env bash
# Runs the window under the Orca screen reader for one whole session and
# prints what Orca spoke at each step: start, a search, two sorts, a refused
# character, a change of an entry and its saving. Everything runs on a
# private X server and a private D-Bus session, with speech going to a
# silent sound device, so nothing reaches the desktop or the speakers.
#
#   tests/a11y/orca_session.sh [BUILD_DIR] [OUT_DIR]
#
# Needs orca, espeak-ng, speech-dispatcher, python3-speechd, xvfb, xdotool
# and dbus, and openbox if at hand (Debian: apt-get install orca espeak-ng
# speech-dispatcher-espeak-ng python3-speechd xvfb xdotool dbus openbox).
# Orca's own log goes to OUT_DIR/orca-debug.txt; what it spoke, step by
# step, to OUT_DIR/spoken.txt. Not part of the tests run by CI: the
# timing of a real screen reader is not something to fail a build on.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=$(mkdir -p "${2:-$build/orca-session}" && cd "${2:-$build/orca-session}" && pwd)

if [ -z "${ABONIX_ORCA_INNER:-}" ]; then
  for tool in orca Xvfb xdotool dbus-run-session speech-dispatcher; do
    command -v "$tool" >/dev/null || { echo "orca_session: $tool is missing" >&2; exit 2; }
  done
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -noreset -screen 0 1280x1024x24 >"$out/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  sleep 1
  DISPLAY=$display ABONIX_ORCA_INNER=1 dbus-run-session -- "$0" "$build" "$out"
  exit $?
fi

# --- inside the private session ---
home="$out/home"
rm -rf "$home"
mkdir -p "$home/.config/speech-dispatcher" "$home/run"
chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 GTK_A11Y=atspi
# A sound device that swallows everything.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$home/.asoundrc"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
LogLevel 4
LogDir "default"
DefaultModule espeak-ng
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
CONF

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$out/at-spi.log" 2>&1 &
sleep 1
# A window manager, when there is one, gives the focus back to the main
# window when a dialog closes, as on a desktop; without one X leaves it
# nowhere and Qt tells no focus.
if command -v openbox >/dev/null; then
  openbox >"$out/wm.log" 2>&1 &
  sleep 1
fi
speech-dispatcher -d -t 0 >"$out/speechd-start.log" 2>&1 || true

table="$home/book.dbf"
cp "$build/demo/phonebook.dbf" "$table"

orca --replace --debug-file="$out/orca-debug.txt" >"$out/orca.log" 2>&1 &
orca=$!
sleep 6

"$build/src/ui/abonix" "$table" >"$out/abonix.log" 2>&1 &
app=$!
trap 'kill $app $orca 2>/dev/null || true' EXIT
sleep 3

step() {  # marks the start of a step in Orca's log
  echo "=== STEP $* ===" >>"$out/steps.txt"
  sleep 0.3
  grep -c '' "$out/orca-debug.txt" >>"$out/steps.txt" || echo 0 >>"$out/steps.txt"
}
window() { xdotool search --sync --name "$1" | head -1; }
keys() { xdotool key --delay 150 "$@"; sleep 2.5; }
typein() { xdotool type --delay 150 "$1"; sleep 2.5; }

: >"$out/steps.txt"
step "start: the first start's message, answered with Enter"
xdotool windowfocus --sync "$(window 'Abonix_2')" || true
keys Return
sleep 2
main=$(window 'Abonix - ')
xdotool windowfocus --sync "$main" || true
sleep 2

step "search: Пет in the surname field, then Enter"
typein "Пет"
keys Return

step "sort: Ctrl+3 (by address)"
keys ctrl+3
step "sort again: Ctrl+3 (the other direction)"
keys ctrl+3

step "refused character: № in the flat field"
keys Tab Tab Tab Tab
typein "№"
sleep 1
step "back to the surname field: Shift+Tab four times"
keys shift+Tab shift+Tab shift+Tab shift+Tab

step "the fields' pop-up menu: the Menu key in the surname field, Down, then Escape"
keys Menu
keys Down
keys Escape

step "the grid's pop-up menu from the keyboard: Shift+F10 with the grid focused, then Escape"
xdotool mousemove --window "$main" 200 90 click 1
sleep 1.5
keys shift+F10
keys Down
keys Escape

step "the grid's pop-up menu: a right click on the grid, then Escape"
xdotool mousemove --window "$main" 200 90 click 3
sleep 1.5
keys Escape
xdotool windowfocus --sync "$main" || true

step "the file dialog: Ctrl+F in the surname field, then Escape"
xdotool mousemove --window "$main" 60 250 click 1
sleep 1
keys ctrl+f
sleep 2
keys Escape
sleep 2

step "edit mode on: Alt, Right to «Редактирование», Down, Enter on «вкл.»"
keys alt
keys Right
keys Down
keys Return
step "change the selected entry: Alt, Right, Down, Down, Down, Enter on «редактировать»"
keys alt
keys Right
keys Down Down Down
keys Return
step "a new surname (Ctrl+A, typed), then Tab to «Сохранить» and Enter"
keys ctrl+a
typein "Петрова А.А."
keys Tab Tab Tab Tab Tab
keys Return
sleep 2

step "end"

kill $app 2>/dev/null || true
sleep 1
kill $orca 2>/dev/null || true

# What was spoken, step by step.
python3 - "$out" <<'PY'
import re, sys
out = sys.argv[1]
debug = open(f"{out}/orca-debug.txt", encoding="utf-8", errors="replace").read().splitlines()
marks = open(f"{out}/steps.txt", encoding="utf-8").read().splitlines()
steps = [(marks[i][9:-4], int(marks[i + 1])) for i in range(0, len(marks) - 1, 2)]
steps.append(("", len(debug)))
spoken = re.compile(r"SPEECH OUTPUT: '(.*?)' ?\{")
with open(f"{out}/spoken.txt", "w", encoding="utf-8") as f:
    for (name, start), (_, end) in zip(steps, steps[1:]):
        f.write(f"== {name}\n")
        for line in debug[start:end]:
            m = spoken.search(line)
            if m and m.group(1).strip():
                f.write(f"   {m.group(1)}\n")
print(open(f"{out}/spoken.txt", encoding="utf-8").read())
PY
