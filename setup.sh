#!/usr/bin/env bash
# Sets up a Debian 12 machine for Vantorel and then runs the program or the whole test suite.
#   ./setup.sh run    install what is missing, build, start vantorel
#   ./setup.sh test   install what is missing, build (plain, ASan+UBSan, fuzz), run every test
# JOBS=N sets how many compilers and tests run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-}
case "$mode" in
    run|test|build) ;;
    *) echo "usage: $0 run|test|build" >&2; exit 2 ;;
esac

packages=(
    cmake ninja-build g++ pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev
    libassimp-dev libmeshoptimizer-dev libglm-dev python3-glad libsquish-dev libstb-dev libopenexr-dev
    libgl1-mesa-dri libgl1-mesa-dev libxcb1-dev mesa-utils xvfb xauth x11-utils
)
if [ "$mode" = test ]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev openbox xdotool imagemagick assimp-testmodels)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=${JOBS:-$(nproc)}
case "$jobs" in
    ''|*[!0-9]*|0) echo "JOBS must be a whole number of at least 1, not '$jobs'" >&2; exit 2 ;;
esac
configure_and_build() { # DIR [cmake args...]
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j "$jobs"
}

# Tests and the program need a display; without one they get a virtual X server.
with_display() {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; fi
}

case "$mode" in
build)
    configure_and_build build
    ;;
run)
    configure_and_build build -DVANTOREL_BUILD_TESTS=OFF
    if [ -z "${DISPLAY:-}" ]; then
        echo "No DISPLAY: vantorel runs on a virtual X server, where nothing can be seen; Ctrl+C stops it."
    fi
    with_display build/bin/vantorel
    ;;
test)
    configure_and_build build -DVANTOREL_BUILD_TESTS=ON
    configure_and_build build-asan -DVANTOREL_SANITIZE=ON -DVANTOREL_BUILD_TESTS=ON
    if [ -f tests/texcontainer/fuzz/CMakeLists.txt ]; then
        configure_and_build build-fuzz -DVANTOREL_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
    fi
    status=0
    # The sanitizers abort on the first report, so any report fails its test.
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    for dir in build build-asan build-fuzz; do
        [ -d "$dir" ] || continue
        echo "== tests in $dir"
        (cd "$dir" && with_display ctest --output-on-failure -j "$jobs") || status=1
    done
    exit $status
    ;;
esac
