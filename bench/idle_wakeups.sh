#!/bin/bash
# Measures how often an idle qel window wakes and how much processor time it takes, beside xedit
# (the peer, which sleeps until input) in the same private Xvfb: context switches a second and the
# share of one CPU over an idle stretch, after start-up has settled. A fresh user directory each
# run. Usage: bench/idle_wakeups.sh [build dir] [seconds] [runs]
set -eu
build=${1:-build}
seconds=${2:-10}
runs=${3:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
measure() {
    # name pid: wakeups a second and CPU percent over the stretch
    switches() { awk '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ { n += $2 } END { print n }' "/proc/$2/status"; }
    ticks() { awk '{ print $14 + $15 }' "/proc/$2/stat"; }
    local s0 t0 n0 s1 t1 n1
    s0=$(switches "$1" "$2")
    t0=$(ticks "$1" "$2")
    n0=$(date +%s%N)
    sleep "$seconds"
    s1=$(switches "$1" "$2")
    t1=$(ticks "$1" "$2")
    n1=$(date +%s%N)
    echo "$1: $(echo "scale=2; ($s1 - $s0) * 1000000000 / ($n1 - $n0)" | bc) wakeups/s," \
        "$(echo "scale=2; 100 * ($t1 - $t0) / $(getconf CLK_TCK) * 1000000000 / ($n1 - $n0)" | bc) % CPU"
}
run() {
    for _ in $(seq 1 "$runs"); do
        dir=$(mktemp -d)
        mkdir -p "$dir/user" "$dir/tmp" "$dir/work" && chmod 700 "$dir/tmp"
        (cd "$dir/work" && QELDIR="$root/$build/qelx" QELUSERDIR="$dir/user" QELTMPDIR="$dir/tmp" \
            exec "$root/$build/qel") >/dev/null 2>&1 &
        qel=$!
        xedit >/dev/null 2>&1 &
        peer=$!
        sleep 4
        measure qel "$qel"
        measure xedit "$peer"
        kill "$qel" "$peer" 2>/dev/null || true
        wait "$qel" "$peer" 2>/dev/null || true
        rm -rf "$dir"
    done
}
export -f measure run
export root build seconds runs
"$root/tests/support/run_with_xvfb.sh" bash -c run
