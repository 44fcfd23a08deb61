#!/usr/bin/env bash
# Makes the README's pictures from the renderer as it is now, so they never show a frame the code no
# longer draws:
#   docs/screenshot.png               the application's window, 1280 x 800, under openbox
#   docs/vantorel-render.png          vantorel-render's default view, 1280 x 720
#   docs/vantorel-render-views.png    vantorel-render --view all at 320 x 180
#   tools/docs/pictures.sh [BUILD]          writes them (BUILD defaults to build/)
#   tools/docs/pictures.sh --check [BUILD]  says which differ from what the build draws; exit 1 if any
# Needs the built tree, Xvfb, openbox, xdotool and ImageMagick (setup.sh's test packages). Also the
# CMake target `docs_pictures`.
set -euo pipefail
script=$(realpath "$0")
check=no
if [ "${1:-}" = --check ]; then check=yes; shift; fi
build=$(realpath "${1:-$(dirname "$script")/../../build}")
cd "$(dirname "$script")/../.."
bin=$build/bin
[ -x "$bin/vantorel" ] && [ -x "$bin/vantorel-render" ] || { echo "pictures.sh: no built vantorel in $bin" >&2; exit 2; }
docs=$PWD/docs

# The application's own end-to-end steps: its own X server (1280 x 800), openbox, a private folder.
. tests/app/window_e2e.sh
again=("$script")
[ "$check" = no ] || again+=(--check)
on_own_display "${again[@]}" "$build"
on_desktop
out=$work

"$bin/vantorel-render" --out "$out/vantorel-render.png" >/dev/null
"$bin/vantorel-render" --size 320x180 --view all --out "$out/vantorel-render-views.png" >/dev/null

# The window once its first frames are on screen: F12 saves a frame only after one was drawn.
start_window "$bin/vantorel"
sleep 1 # maximised by the window manager
xdotool windowactivate --sync "$win" key F12
for _ in $(seq 1 300); do
    ls "$out"/vantorel-2*.png >/dev/null 2>&1 && break
    sleep 0.2
done
ls "$out"/vantorel-2*.png >/dev/null 2>&1 || { cat log.txt; echo "pictures.sh: no frame saved" >&2; exit 1; }
sleep 1 # that frame composed into the window
import -window root "$out/screenshot.png"
kill $app
wait $app 2>/dev/null || true

status=0
for name in screenshot vantorel-render vantorel-render-views; do
    if [ "$check" = yes ]; then
        differ=$(compare -metric AE "$docs/$name.png" "$out/$name.png" null: 2>&1 || true)
        echo "docs/$name.png: $differ pixels differ from what the build draws"
        [ "$differ" = 0 ] || status=1
    else
        cp "$out/$name.png" "$docs/$name.png"
        echo "wrote docs/$name.png"
    fi
done
exit $status
