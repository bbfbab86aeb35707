#!/bin/bash
# Drives the typical use under Xvfb with a window manager and saves docs/kelvane.png:
#   apt-get install -y xvfb openbox xdotool imagemagick && xvfb-run -a -s "-screen 0 1024x640x24" docs/screenshot.sh
set -e
cd "$(dirname "$0")/.."
rm -rf build/shot && mkdir -p build/shot && cd build/shot
openbox & sleep 1
../release/app/kelvane &
PID=$!
sleep 2
WID=$(xdotool search --name "Kelvane" | head -1)
xdotool windowactivate --sync $WID; sleep 0.5
xdotool key Return; sleep 0.3
xdotool type --delay 100 "LIA"; sleep 0.3; xdotool key Return; sleep 0.3
xdotool type --delay 100 "5A"; sleep 0.3; xdotool key Return; sleep 0.3
xdotool type --delay 100 "Load A"; xdotool key Return; sleep 0.2
xdotool key Return; sleep 0.2
xdotool type --delay 100 "RTN"; xdotool key Return; sleep 0.3
xdotool key Return; xdotool type --delay 100 "Back"; xdotool key Return; sleep 0.3
# Store, then Execute (the window opens centred on the 1024x640 screen).
xdotool mousemove 181 580 click 1; sleep 0.5
xdotool mousemove 264 580 click 1; sleep 0.5; xdotool mousemove 600 400; sleep 0.5
import -window root -crop 922x556+52+55 ../../docs/kelvane.png
kill $PID
kill %1 2>/dev/null || true
