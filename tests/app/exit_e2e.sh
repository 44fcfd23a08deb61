#!/usr/bin/env bash
# End to end: the built program, started from another working directory on its own X server with
# a window manager, shows a maximised "Vantorel" window and exits with 0 through File, Exit.
set -euo pipefail
exe=$(realpath "$1")
. "$(dirname "$0")/window_e2e.sh"
on_own_display "$0" "$exe"
on_desktop
start_window "$exe"

state=""
for _ in $(seq 1 50); do
    state=$(xprop -id "$win" _NET_WM_STATE)
    case "$state" in *MAXIMIZED_VERT*MAXIMIZED_HORZ*|*MAXIMIZED_HORZ*MAXIMIZED_VERT*) break ;; esac
    sleep 0.2
done
echo "$state"
case "$state" in *MAXIMIZED_VERT*) ;; *) echo "window is not maximised"; exit 1 ;; esac
sleep 2
kill -0 $app || { echo "program did not stay up"; cat log.txt; exit 1; }

# File is the first menu; open it with a click, then pick its second item, "Exit".
xdotool mousemove --window "$win" 18 10 click 1
sleep 0.5
xdotool key Down Down Return

wait_for_end 10 "File, Exit"
[ "$code" -eq 0 ]
