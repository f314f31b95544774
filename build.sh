#!/bin/bash
# Sets up a fresh Debian machine for QEL/X and then either starts the program or runs every test.
#
#   ./build.sh run [qel options]   install what is missing, build, assemble build/qelx/, start qel
#   ./build.sh test                the same set-up, then the format and floor checks, the program's
#                                  own tests in the normal build (build/), every test in a clang
#                                  build with AddressSanitizer and UBSan (build-asan/), and the fuzz
#                                  targets of that build for FUZZ_SECONDS of CPU time each
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

PACKAGES=(
    build-essential cmake g++ python3 pkg-config ccache clang-format
    libx11-dev libxtst-dev libgtest-dev libgmock-dev googletest libbenchmark-dev zlib1g-dev
    xvfb xdotool x11-apps x11-utils xclip ghostscript netpbm python3-pil libtiff-tools
    wamerican libhangul-dev bc openssl libwps-tools python3-dbf python3-dbfread plotutils hp2xx strace hunspell hunspell-ko hunspell-en-us scowl python3-icu python3-ephem
    libhangul-data rime-essay unicode-data debian-faq-ko fonts-droid-fallback fonts-arphic-uming
    libfreetype-dev fonts-nanum fonts-unfonts-core fonts-dejavu-core libharfbuzz-bin
    clang-16 libclang-rt-16-dev lld
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "build.sh: these packages are missing and only root can install them: ${missing[*]}" >&2
        echo "Run this script as root, install sudo, or have root run:" >&2
        echo "    apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing missing packages: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

jobs() { nproc 2>/dev/null || echo 2; }

# build <directory> [cmake options...]
build() {
    local dir=$1
    shift
    local launcher=()
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
    cmake -S "$ROOT" -B "$dir" -DQEL_WERROR=ON "${launcher[@]}" "$@" >/dev/null || return
    cmake --build "$dir" -j "$(jobs)"
}

FUZZ_TARGETS=(fuzz_inflate fuzz_doc_reader fuzz_font_file fuzz_text_import fuzz_prn_desc fuzz_dir_cache fuzz_worksheet fuzz_eqn_script fuzz_gif fuzz_plot fuzz_eps_header fuzz_pictures fuzz_doc_render fuzz_spell_dics fuzz_office_files fuzz_tips fuzz_hanja_dic fuzz_dict_file fuzz_pasted_text fuzz_quick_finder fuzz_dbf_source fuzz_spell_text fuzz_dict_window fuzz_settings)
FUZZ_SECONDS=15

# Scratch directories the stages make; removed however the script ends.
SCRATCH=()
remove_scratch() {
    if [ ${#SCRATCH[@]} -gt 0 ]; then rm -rf "${SCRATCH[@]}"; fi
}
trap remove_scratch EXIT
# new_scratch <tag>: a new scratch directory, in NEW_SCRATCH.
new_scratch() {
    NEW_SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/qel-$1.XXXXXX") || return
    SCRATCH+=("$NEW_SCRATCH")
}

# How long each stage took, printed at the end whether the run passed or not.
STAGE_TIMES=()
print_stage_times() {
    local status=$?
    remove_scratch
    if [ ${#STAGE_TIMES[@]} -gt 0 ]; then
        echo "Stage times:"
        printf '    %s\n' "${STAGE_TIMES[@]}"
    fi
    return $status
}
stage() {
    local name=$1
    shift
    local start=$SECONDS status=0
    echo "== $name"
    "$@" || status=$?
    STAGE_TIMES+=("$(printf '%-20s %5d s%s' "$name" $((SECONDS - start)) "$([ $status -eq 0 ] || echo '  FAILED')")")
    return $status
}

# The sanitizer build is also the fuzzing build: clang instruments everything for AddressSanitizer,
# UBSan and libFuzzer's coverage once, and the tests and the fuzz targets link the same objects.
build_sanitized() {
    build "$ROOT/build-asan" -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DQEL_SANITIZE=ON -DQEL_FUZZ=ON
}

run_sanitized_tests() {
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests "$ROOT/build-asan"
}

# Runs the fuzz targets of build-asan/, each until it has had FUZZ_SECONDS of CPU time, every one on
# a scratch copy of its seed corpus (tests/fuzz/corpus/<target>/). libFuzzer's time limit is
# wall-clock time and some targets spend much of it waiting on the files they write, so a target
# runs again on the corpus it has grown until its CPU time is reached (at most ten runs); twice as
# many run at a time as there are processors, so that one waiting leaves its processor to another.
# Each target's line says its CPU time. A target that stops on a crash, a leak, a hang or undefined
# behaviour fails the script; its crash input is kept in build-asan/crashes/<target>/.
# fuzz_cpu_seconds <file>: the user and system time of the children's line of "times" in <file>
# ("0m15.310s 0m0.420s"), added up in seconds.
fuzz_cpu_seconds() {
    tail -n 1 "$1" | awk '{ t = 0; for (i = 1; i <= NF; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%.1f", t }'
}

run_fuzz() {
    local dir=$ROOT/build-asan
    new_scratch fuzz || return
    local scratch=$NEW_SCRATCH
    rm -rf "$dir/crashes"
    local target work
    # Every target needs its seeds before any starts: a stage that fails half-way would leave
    # fuzzers running in the scratch directory it removes.
    for target in "${FUZZ_TARGETS[@]}"; do
        if [ -z "$(ls -A "$ROOT/tests/fuzz/corpus/$target" 2>/dev/null)" ]; then
            echo "Fuzz target $target has no seed corpus in tests/fuzz/corpus/$target" >&2
            return 1
        fi
    done
    for target in "${FUZZ_TARGETS[@]}"; do
        work=$scratch/$target
        mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp" || return
        cp "$ROOT/tests/fuzz/corpus/$target/"* "$work/corpus/" || return
    done
    local -A target_of=() status_of=()
    local running=0 width pid status
    width=$(($(jobs) * 2))
    for target in "${FUZZ_TARGETS[@]}" ""; do
        # Before each start, and at the end for all that still run: wait for one to finish.
        while [ $running -gt 0 ] && { [ $running -ge "$width" ] || [ -z "$target" ]; }; do
            status=0
            wait -n -p pid || status=$?
            status_of[${target_of[$pid]}]=$status
            running=$((running - 1))
        done
        [ -n "$target" ] || break
        work=$scratch/$target
        # The subshell's "times" gives the CPU time of the runs so far.
        (cd "$work" || exit 1
        runs=0 cpu=0
        while :; do
            TMPDIR=$work/tmp UBSAN_OPTIONS=print_stacktrace=1 timeout $((FUZZ_SECONDS + 240)) \
                "$dir/tests/fuzz/$target" -max_total_time=$((FUZZ_SECONDS - cpu)) -timeout=60 \
                -artifact_prefix="$work/artifacts/" corpus >>"$work/log" 2>&1 || exit
            runs=$((runs + 1))
            times >"$work/times"
            cpu=$(fuzz_cpu_seconds "$work/times")
            cpu=${cpu%.*}
            if [ "$cpu" -ge "$FUZZ_SECONDS" ] || [ $runs -ge 10 ]; then exit 0; fi
        done) &
        target_of[$!]=$target
        running=$((running + 1))
    done
    local failed=()
    for target in "${FUZZ_TARGETS[@]}"; do
        work=$scratch/$target
        if [ "${status_of[$target]}" -eq 0 ]; then
            echo "Fuzzing $target: $(grep -c '^Done ' "$work/log") runs, $(fuzz_cpu_seconds "$work/times") CPU-seconds, last: $(grep '^Done ' "$work/log" | tail -n 1)"
        else
            failed+=("$target")
            mkdir -p "$dir/crashes/$target"
            cp "$work/artifacts/"* "$dir/crashes/$target/" 2>/dev/null || true
            echo "Fuzzing $target FAILED; the end of its log:"
            tail -n 60 "$work/log"
            echo "Fuzzing $target FAILED; crash input: $(ls -d "$dir/crashes/$target/"* 2>/dev/null || echo 'none written')"
            echo "  (run again with: $dir/tests/fuzz/$target <crash input>)"
        fi
    done
    if [ ${#failed[@]} -gt 0 ]; then
        echo "Fuzz targets that failed: ${failed[*]}" >&2
        return 1
    fi
    echo "Fuzz targets ran clean for ${FUZZ_SECONDS} CPU-seconds each, ${width} at a time: ${FUZZ_TARGETS[*]}"
}

check_format() {
    local files
    if git -C "$ROOT" rev-parse >/dev/null 2>&1; then
        files=$(git -C "$ROOT" ls-files '*.cpp' '*.h')
    else
        files=$(find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
    fi
    if [ -n "$files" ]; then
        # shellcheck disable=SC2086
        clang-format --dry-run --Werror $files || return
    fi
    echo "Format check passed."
}

# Runs a build's tests in random order with a fresh, empty TMPDIR; a test that leaves anything
# behind there fails the run. The TMPDIR's path is at least 150 characters long, as a user's may
# be, so that a path built from it that meets a short fixed limit fails a test.
run_tests() {
    local dir=$1
    new_scratch ctest || return
    local scratch=$NEW_SCRATCH
    while [ ${#scratch} -lt 150 ]; do scratch="$scratch/a-long-temporary-directory"; done
    mkdir -p "$scratch" || return
    (cd "$dir" && TMPDIR=$scratch ctest --output-on-failure --schedule-random -j "$(jobs)") || return
    local left
    left=$(find "$scratch" -mindepth 1 -maxdepth 1 | head -20)
    if [ -n "$left" ]; then
        echo "Tests left files in their temporary directory:" >&2
        echo "$left" >&2
        return 1
    fi
}

case "${1:-}" in
run)
    shift
    install_packages
    build build -DQEL_UNIT_TESTS=OFF -DQEL_BENCH=ON
    export QELDIR="$ROOT/build/qelx"
    exec "$ROOT/build/qel" "$@"
    ;;
test)
    trap print_stage_times EXIT
    stage "packages" install_packages
    stage "format check" check_format
    stage "floor check" python3 "$ROOT/devtools/check_layers.py" "$ROOT"
    stage "build" build build -DQEL_UNIT_TESTS=OFF -DQEL_BENCH=OFF
    stage "tests" run_tests build
    stage "sanitizer build" build_sanitized
    stage "sanitizer tests" run_sanitized_tests
    stage "fuzzing" run_fuzz
    ;;
*)
    echo "usage: $0 run [qel options] | $0 test" >&2
    exit 2
    ;;
esac
