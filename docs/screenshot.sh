#!/bin/bash
# Drives the typical use under Xvfb with a window manager and saves docs/kelvane.png: a routine typed
# with a label, stored with F7 and run with F5 to its RTN, the window at its default size.
#   apt-get install -y xvfb openbox xdotool imagemagick && xvfb-run -a -s "-screen 0 1024x700x24" docs/screenshot.sh [KELVANE]
# KELVANE: the program to run (default build/release/app/kelvane); its settings file is made beside a copy.
set -e
cd "$(dirname "$0")/.."
PROGRAM=$(realpath "${1:-build/release/app/kelvane}")
rm -rf build/shot && mkdir -p build/shot && cd build/shot
cp "$PROGRAM" kelvane
openbox & sleep 1
./kelvane &
PID=$!
sleep 3
WID=$(xdotool search --onlyvisible --name "Kelvane" | head -1)
xdotool windowactivate --sync $WID; sleep 0.5
key() { xdotool key "$@"; sleep 0.25; }
type() { xdotool type --delay 60 "$1"; sleep 0.25; }
# Label, OP code, Operand and Description of each line, Enter after each cell.
key Return; type LIA; key Return; type 03; key Return; type "Count from 3"; key Return
type again; key Return; type DECA; key Return; key Return; key Return
key Return; type JRNZM; key Return; type again; key Return; type "Back to again"; key Return
key Return; type RTN; key Return
key F7; sleep 0.5
key F5; sleep 0.5
eval "$(xdotool getwindowgeometry --shell $WID)"; echo "window $WID at $X,$Y size ${WIDTH}x$HEIGHT" >&2
xdotool mousemove $((X + WIDTH + 20)) $((Y + 20)); sleep 0.3
import -window $WID ../../docs/kelvane.png
kill $PID
kill %1 2>/dev/null || true
