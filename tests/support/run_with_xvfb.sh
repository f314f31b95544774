#!/bin/bash
# Runs a command under a private Xvfb server on a free display number and always stops the
# server afterwards. DISPLAY is exported to the command; its exit status is passed through.
set -u
# Listing a GoogleTest binary's cases needs no server.
for arg in "$@"; do
    [ "$arg" = --gtest_list_tests ] && exec "$@"
done
if ! command -v Xvfb >/dev/null; then
    echo "run_with_xvfb: Xvfb is not installed" >&2
    exit 1
fi
fdfile=$(mktemp)
exec 3<>"$fdfile"
# -displayfd makes Xvfb choose an unused display number and write it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -f "$fdfile"
}
trap cleanup EXIT INT TERM
display=""
for _ in $(seq 1 100); do
    display=$(tr -d '\n' <"$fdfile")
    [ -n "$display" ] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "run_with_xvfb: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "$display" ]; then
    echo "run_with_xvfb: Xvfb gave no display number" >&2
    exit 1
fi
export DISPLAY=":$display"
"$@"
