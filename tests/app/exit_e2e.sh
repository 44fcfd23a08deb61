#!/usr/bin/env bash
# End to end: the built program, started from another working directory on its own X server with
# a window manager, shows a maximised "Vantorel" window and exits with 0 through File, Exit.
set -euo pipefail
exe=$(realpath "$1")
if [ -z "${VANTOREL_E2E_INNER:-}" ]; then
    VANTOREL_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$exe"
fi

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
sleep 1

cd "$(mktemp -d)"
"$exe" >log.txt 2>&1 &
app=$!

win=""
for _ in $(seq 1 100); do
    win=$(xdotool search --onlyvisible --name '^Vantorel$' 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    sleep 0.2
done
[ -n "$win" ] || { echo "no window titled Vantorel"; cat log.txt; exit 1; }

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

for _ in $(seq 1 50); do
    kill -0 $app 2>/dev/null || break
    sleep 0.2
done
if kill -0 $app 2>/dev/null; then
    echo "still running after File, Exit"
    kill $app
    exit 1
fi
wait $app
code=$?
echo "exit code $code"
[ "$code" -eq 0 ]
