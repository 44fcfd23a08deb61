#!/usr/bin/env bash
# End to end: how the built program starts, case by case: its exit code, the first line it writes
# on stderr and whether a window titled "Vantorel" appeared. Files are checked before the window
# opens; --help and usage errors need no display. A case that opens the window is closed with
# Ctrl+Q, which must end it as File, Exit does (exit code 0).
set -euo pipefail
exe=$(realpath "$1")
envmap=$(realpath "$2")
. "$(dirname "$0")/window_e2e.sh"
on_own_display "$0" "$exe" "$envmap"
on_desktop

# A 16 x 8 flat RGBE panorama, converted into a small cube map; the same panorama cut short; a PNG;
# a 2D texture of the scene's (no cube map); the scene's sphere as a model.
printf '#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 16\n' >sky.hdr
for _ in $(seq 128); do printf '\x40\x40\x40\x81'; done >>sky.hdr
"$envmap" sky.hdr --out sky.ktx --size 16 >/dev/null
head -c 100 sky.hdr >cut.hdr
printf '\x89PNG\r\n\x1a\n' >picture.png
cp "$(dirname "$exe")/data/textures/gold_albedo.ktx" flat.ktx
cp "$(dirname "$exe")/data/meshes/sphere.glb" ball.glb
mkdir folder.ktx

# One case: NAME | DISPLAY (yes, no, or no-xdg: a display without XDG_RUNTIME_DIR) | EXIT |
# FIRST STDERR LINE ("" for none) | WINDOW (yes/no) | ARGS...
# Paths in the expected lines are absolute: the program names the file it was given, made absolute.
cases=(
    "no arguments|yes|0||yes"
    "no XDG_RUNTIME_DIR, no warning|no-xdg|0||yes"
    "good --environment|yes|0||yes|--environment sky.ktx"
    "good panorama twice|yes|0||yes|--environment sky.hdr --environment sky.ktx"
    "--aa none --stats|yes|0||yes|--aa none --stats"
    "--aa twice|yes|2|vantorel: --aa is given more than once (see --help)|no|--aa none --aa fxaa"
    "--samples 16|yes|0||yes|--samples 16"
    "--samples 0|no|2|vantorel: --samples must be a whole number from 1 to 256, not 0 (see --help)|no|--samples 0"
    "--samples 257|no|2|vantorel: --samples must be a whole number from 1 to 256, not 257 (see --help)|no|--samples 257"
    "good --model|yes|0||yes|--model ball.glb"
    "missing model|yes|1|vantorel: cannot load model $work/missing.glb: no such file|no|--model missing.glb"
    "--model twice|yes|2|vantorel: --model is given more than once (see --help)|no|--model ball.glb --model ball.glb"
    "missing file|yes|1|vantorel: cannot read $work/missing.hdr: no such file|no|--environment missing.hdr"
    "a folder|yes|1|vantorel: cannot read $work/folder.ktx: it is a folder|no|--environment folder.ktx"
    "a PNG|yes|1|vantorel: cannot load $work/picture.png: not a DDS, KMG or KTX 1 file|no|--environment picture.png"
    "a panorama cut short|yes|1|vantorel: cannot load $work/cut.hdr: the Radiance file ends before its last pixel|no|--environment cut.hdr"
    "a 2D texture|yes|1|vantorel: cannot load $work/flat.ktx: holds a TARGET_2D texture, not a TARGET_CUBE|no|--environment flat.ktx"
    "the second one bad|yes|1|vantorel: cannot read $work/missing.dds: no such file|no|--environment sky.ktx --environment missing.dds"
    "--environment three times|yes|2|vantorel: --environment is given at most twice (see --help)|no|--environment sky.ktx --environment sky.ktx --environment sky.ktx"
    "--help|yes|0||no|--help"
    "--help without a display|no|0||no|--help"
    "unknown option|yes|2|vantorel: Unknown option 'x' (see --help)|no|-x"
    "unknown option without a display|no|2|vantorel: Unknown option 'x' (see --help)|no|-x"
    "bad --aa without a display|no|2|vantorel: --aa must be none or fxaa, not fast (see --help)|no|--aa fast"
    "stray argument|yes|2|vantorel: unexpected argument sky.ktx (see --help)|no|sky.ktx"
    "no display|no|1|vantorel: no display to make an OpenGL context on (DISPLAY is not set; try xvfb-run -a)|no|"
)

failures=0
for c in "${cases[@]}"; do
    IFS='|' read -r name display code first window args <<<"$c"
    read -r -a argv <<<"$args"
    case "$display" in
        yes) runner=() ;;
        no) runner=(env -u DISPLAY) ;;
        no-xdg) runner=(env -u XDG_RUNTIME_DIR) ;;
    esac
    "${runner[@]}" "$exe" "${argv[@]}" >out.txt 2>err.txt &
    app=$!
    seen=no
    for _ in $(seq 1 150); do
        kill -0 $app 2>/dev/null || break
        if win=$(xdotool search --onlyvisible --name '^Vantorel$' 2>/dev/null | head -n1) && [ -n "$win" ]; then
            seen=yes
            sleep 1 # the first frames, so a failure during set-up would show
            xdotool windowactivate --sync "$win" key ctrl+q 2>/dev/null || true
            break
        fi
        sleep 0.2
    done
    for _ in $(seq 1 100); do
        kill -0 $app 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 $app 2>/dev/null; then
        kill $app
        wait $app || true
        echo "FAIL $name: still running"
        failures=$((failures + 1))
        continue
    fi
    set +e
    wait $app
    got=$?
    set -e
    line=$(head -n1 err.txt)
    echo "$name: exit $got, window $seen, stderr: ${line:-(none)}"
    if [ "$got" != "$code" ] || [ "$line" != "$first" ] || [ "$seen" != "$window" ]; then
        echo "FAIL $name: want exit $code, window $window, stderr: ${first:-(none)}"
        sed 's/^/  | /' err.txt | head -n 5
        failures=$((failures + 1))
    fi
    if [ "$name" = "--help without a display" ]; then
        grep -q -- '--environment <FILE>' out.txt || { echo "FAIL $name: no --environment in the help"; failures=$((failures + 1)); }
        grep -q 'F12' out.txt || { echo "FAIL $name: no controls in the help"; failures=$((failures + 1)); }
    fi
done
[ "$failures" -eq 0 ] || fail "$failures of ${#cases[@]} start-up cases"
echo "start-up cases: ok"
