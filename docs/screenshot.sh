#!/bin/bash
# Drives the typical use under Xvfb with a window manager and saves docs/kelvane.png: a routine typed
# with a label, stored and run with F5 to its RTN.
#   apt-get install -y xvfb openbox xdotool imagemagick && xvfb-run -a -s "-screen 0 1024x700x24" docs/screenshot.sh
set -e
cd "$(dirname "$0")/.."
rm -rf build/shot && mkdir -p build/shot && cd build/shot
openbox & sleep 1
../release/app/kelvane &
PID=$!
sleep 2
WID=$(xdotool search --name "Kelvane" | head -1)
xdotool windowactivate --sync $WID; sleep 0.5
key() { xdotool key "$@"; sleep 0.25; }
type() { xdotool type --delay 60 "$1"; sleep 0.25; }
# Label, OP code, Operand and Description of each line, Enter after each cell.
key Return; type LIA; key Return; type 03; key Return; type "Count from 3"; key Return
type again; key Return; type DECA; key Return; key Return; key Return
key Return; type JRNZM; key Return; type again; key Return; type "Back to again"; key Return
key Return; type RTN; key Return
# Store (the window opens centred on the 1024x700 screen), then Run.
xdotool mousemove 181 591 click 1; sleep 0.5
key F5; xdotool mousemove 600 400; sleep 0.5
import -window root -crop 922x556+52+85 ../../docs/kelvane.png
kill $PID
kill %1 2>/dev/null || true
