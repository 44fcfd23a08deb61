#!/usr/bin/env bash
# End to end: panoramas converted by vantorel-envmap replace the program's two environments. The
# sky and the light on a showcase ball follow the given files, keys 1 and 2 switch between them; a
# missing file gives the texture load's log entry and the "Scene setup" box. Also --help and the
# usage errors, which need no display.
set -euo pipefail
exe=$(realpath "$1")
envmap=$(realpath "$2")
if [ -z "${VANTOREL_E2E_INNER:-}" ]; then
    VANTOREL_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$exe" "$envmap"
fi
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -m 700 run
export XDG_RUNTIME_DIR=$work/run

help=$("$exe" --help)
case "$help" in *--environment*FILE*) ;; *) fail "--help does not list --environment: $help" ;; esac
set +e
"$exe" --environment a.ktx --environment b.ktx --environment c.ktx >out.txt 2>err.txt
code=$?
set -e
[ "$code" -eq 2 ] || fail "three environments exit $code, not 2"
[ "$(grep '^vantorel:' err.txt)" = "vantorel: --environment is given at most twice (see --help)" ] || fail "usage error: $(cat err.txt)"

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

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1

window() { # wait for a visible window titled $1, print its id
    local win=""
    for _ in $(seq 1 150); do
        win=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        [ -n "$win" ] && break
        sleep 0.2
    done
    echo "$win"
}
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

"$exe" --environment red.ktx --environment blue.dds >log.txt 2>&1 &
app=$!
win=$(window '^Vantorel$')
[ -n "$win" ] || { cat log.txt; fail "no window titled Vantorel"; }
check "$win" 1 "environment 0 (red.ktx)"
# A click gives the viewport the keyboard focus (the tab bar has it first).
xdotool mousemove --window "$win" 200 300 click 1
sleep 0.5
check "$win" 3 "key 2 (blue.dds)" 2
check "$win" 1 "key 1 (red.ktx)" 1
kill $app
wait $app || true

"$exe" --environment missing.hdr >log.txt 2>&1 &
app=$!
box=$(window '^Scene setup$')
[ -n "$box" ] || { cat log.txt; fail "no Scene setup box for a missing file"; }
entries=$(grep -c -x "Failed to load texture:  $work/missing.hdr" log.txt || true)
[ "$entries" -eq 1 ] || { cat log.txt; fail "$entries texture-load entries for missing.hdr, not 1"; }
kill $app
wait $app || true
echo "environments from files: ok"
