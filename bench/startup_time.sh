#!/bin/bash
# Measures the time from starting qel to its first mapped window, under a private Xvfb, with a
# fresh user directory each run. Usage: bench/startup_time.sh [build dir] [runs]
set -eu
build=${1:-build}
runs=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
measure() {
    for _ in $(seq 1 "$runs"); do
        dir=$(mktemp -d)
        mkdir -p "$dir/user" "$dir/tmp" && chmod 700 "$dir/tmp"
        start=$(date +%s%N)
        QELDIR="$root/$build/qelx" QELUSERDIR="$dir/user" QELTMPDIR="$dir/tmp" "$root/$build/qel" -q &
        pid=$!
        until xdotool search --onlyvisible --name "QEL/X" >/dev/null 2>&1; do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.005
        done
        end=$(date +%s%N)
        echo "first window after $(((end - start) / 1000000)) ms"
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        rm -rf "$dir"
    done
}
export -f measure
export root build runs
"$root/tests/support/run_with_xvfb.sh" bash -c measure
