# Sourced by the end-to-end scripts that drive the program's window: the script on its own X
# server, a window manager, the program started from another working directory with its output in
# log.txt, its window found, and its end awaited.

fail() { echo "FAIL: $*"; exit 1; }

on_own_display() { # SCRIPT ARGUMENTS...: runs the script again under xvfb-run, once
    if [ -z "${VANTOREL_E2E_INNER:-}" ]; then
        VANTOREL_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"
    fi
}

# A window manager, and a fresh working folder ($work, removed at exit) with a private
# XDG_RUNTIME_DIR, which Qt wants.
on_desktop() {
    work=$(mktemp -d)
    cd "$work"
    mkdir -m 700 run
    export XDG_RUNTIME_DIR=$work/run
    openbox >/dev/null 2>&1 &
    wm=$!
    trap 'kill $wm 2>/dev/null || true; rm -rf "$work"' EXIT
    sleep 1
}

# Sets $app (the process) and $win (the window). After on_desktop.
start_window() { # EXE [ARGUMENTS...]
    "$@" >log.txt 2>&1 &
    app=$!

    win=""
    for _ in $(seq 1 300); do
        win=$(xdotool search --onlyvisible --name '^Vantorel$' 2>/dev/null | head -n1 || true)
        [ -n "$win" ] && break
        sleep 0.2
    done
    [ -n "$win" ] || { echo "no window titled Vantorel"; cat log.txt; exit 1; }
}

# The program's exit code in $code once it has ended, at most SECONDS after the call; when it is
# still running then, WHAT is said, the log shown, and the script fails.
wait_for_end() { # SECONDS WHAT
    for _ in $(seq 1 $(($1 * 5))); do
        kill -0 $app 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 $app 2>/dev/null; then
        echo "still running $1 s after $2"
        kill $app
        cat log.txt
        exit 1
    fi
    code=0
    wait $app || code=$?
    echo "exit code $code"
}
