#!/bin/bash
# Saves docs/lcd.png: the PC-1403 chosen in the settings file, docs/lcd-hello.asm opened, stored, the
# LCD shown with Ctrl+L and the routine run with F5 to its RTN.
#   apt-get install -y xvfb openbox xdotool imagemagick && xvfb-run -a -s "-screen 0 1024x800x24" docs/lcd-screenshot.sh [KELVANE]
# KELVANE: the program to run (default build/release/app/kelvane); its settings file is made beside a copy.
set -e
cd "$(dirname "$0")/.."
PROGRAM=$(realpath "${1:-build/release/app/kelvane}")
rm -rf build/lcdshot && mkdir -p build/lcdshot && cd build/lcdshot
cp "$PROGRAM" kelvane
printf '[Machine]\r\nModel=PC-1403\r\n' > kelvane.env
openbox & sleep 1
./kelvane ../../docs/lcd-hello.asm &
PID=$!
sleep 3
WID=$(xdotool search --onlyvisible --name "Kelvane" | head -1)
xdotool windowactivate --sync $WID; sleep 0.5
eval "$(xdotool getwindowgeometry --shell $WID)"; echo "window $WID at $X,$Y size ${WIDTH}x$HEIGHT" >&2
# Store: the second footer button, above the status bar.
xdotool mousemove $((X + 127)) $((Y + HEIGHT - 64)) click 1; sleep 0.5
xdotool key ctrl+l; sleep 0.5
xdotool key F5; sleep 0.5
eval "$(xdotool getwindowgeometry --shell $WID)"; echo "window $WID at $X,$Y size ${WIDTH}x$HEIGHT" >&2
xdotool mousemove $((X + WIDTH + 20)) $((Y + 20)); sleep 0.3
import -window root -crop ${WIDTH}x${HEIGHT}+${X}+${Y} ../../docs/lcd.png
kill $PID
kill %1 2>/dev/null || true
