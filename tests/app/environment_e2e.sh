#!/usr/bin/env bash
# End to end: panoramas converted by vantorel-envmap replace the program's two environments. The
# sky and the light on a showcase ball follow the given files, keys 1 and 2 switch between them,
# from the start: the viewport has the keyboard without a click. Bad files and usage errors:
# startup_e2e.sh.
set -euo pipefail
exe=$(realpath "$1")
envmap=$(realpath "$2")
. "$(dirname "$0")/window_e2e.sh"
on_own_display "$0" "$exe" "$envmap"
on_desktop

# 16 x 8 flat RGBE panoramas: mantissas 64 and 2 or 3 with exponent 129, about 0.5 and 0.02 (a
# pixel starting 2, 2 would read as a run-length scan line).
sky() { # FILE R G B
    printf '#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 16\n' >"$1"
    for _ in $(seq 128); do printf "\\x$2\\x$3\\x$4\\x81"; done >>"$1"
}
sky red.hdr 40 02 02
sky blue.hdr 02 03 40
"$envmap" red.hdr --out red.ktx --size 32 >/dev/null
"$envmap" blue.hdr --out blue.dds --size 32 >/dev/null

# Mean colour of a box of the window, as "R G B" in 0..255.
colour() { # WIN X Y W H
    import -window "$1" shot.png
    convert shot.png -crop "$4x$5+$2+$3" -resize 1x1! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}
# Whether channel $2 (1 red, 3 blue) of "R G B" in $1 exceeds the other two by 40.
dominant() {
    set -- $1 "$2"
    local r=$1 g=$2 b=$3 c=$4
    if [ "$c" -eq 1 ]; then [ "$r" -gt $((g + 40)) ] && [ "$r" -gt $((b + 40)) ]; else [ "$b" -gt $((r + 40)) ] && [ "$b" -gt $((g + 40)) ]; fi
}
# Sky: the viewport's upper left; the light: the striped showcase ball, its white band. Polled,
# as the switch re-runs the lighting precompute (slow under the sanitizers).
check() { # WIN CHANNEL WHAT [KEY]
    local sky ball
    # The key is held until the switch shows, as a hand holds it: the viewport takes a key held
    # over two frames, and the frames after a switch are slow.
    [ -z "${4:-}" ] || xdotool keydown "$4"
    for _ in $(seq 1 60); do
        sky=$(colour "$1" 40 120 60 40)
        ball=$(colour "$1" 448 430 24 12)
        dominant "$sky" "$2" && dominant "$ball" "$2" && break
        sleep 0.5
    done
    [ -z "${4:-}" ] || xdotool keyup "$4"
    echo "$3: sky $sky, ball $ball"
    dominant "$sky" "$2" || fail "$3: sky $sky"
    dominant "$ball" "$2" || fail "$3: ball $ball"
}

start_window "$exe" --environment red.ktx --environment blue.dds
check "$win" 1 "environment 0 (red.ktx)"
check "$win" 3 "key 2 (blue.dds)" 2
check "$win" 1 "key 1 (red.ktx)" 1
kill $app
wait $app || true

echo "environments from files: ok"
