#!/bin/bash
# Runs a command with TMPDIR naming a new, empty directory whose path is 150 characters long, made
# below the TMPDIR given (or /tmp): the program and its tests must work wherever the temporary
# directory lies. Fails when the command fails or leaves anything in that directory, which is
# removed afterwards; the command's exit status is passed through otherwise.
set -u
length=150
parent=$(mktemp -d "${TMPDIR:-/tmp}/long.XXXXXX") || exit 1
trap 'rm -rf "$parent"' EXIT INT TERM
dir=$parent
while [ $((${#dir} + 10)) -le $((length - 2)) ]; do
    dir=$dir/long-path
done
pad=$((length - ${#dir} - 1))
[ "$pad" -lt 1 ] && pad=1
dir=$dir/$(head -c "$pad" /dev/zero | tr '\0' 'd')
mkdir -p "$dir" || exit 1
TMPDIR=$dir "$@"
status=$?
left=$(find "$dir" -mindepth 1 -maxdepth 1 | head -20)
if [ -n "$left" ]; then
    echo "run_with_long_tmpdir: left in the temporary directory:" >&2
    echo "$left" >&2
    [ "$status" -eq 0 ] && status=1
fi
exit "$status"
