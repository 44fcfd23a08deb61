#!/usr/bin/env bash
# End to end: the program's window destroyed from outside (XDestroyWindow, as a window manager or
# another client can do) while it draws. It used to go on drawing into the window that was gone
# (or die in a rendering thread); it must end with exit code 0 and no sanitizer report.
set -euo pipefail
exe=$(realpath "$1")
. "$(dirname "$0")/window_e2e.sh"
on_own_display "$0" "$exe"
on_desktop
start_window "$exe"
# Frames are being drawn when the window goes.
sleep 2
kill -0 $app || { echo "program did not stay up"; cat log.txt; exit 1; }
xdotool windowclose "$win"

wait_for_end 30 "its window was destroyed"
cat log.txt
if grep -q -E "ERROR: AddressSanitizer|runtime error:|LeakSanitizer" log.txt; then
    echo "sanitizer report"
    exit 1
fi
[ "$code" -eq 0 ]
