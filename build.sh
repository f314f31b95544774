#!/bin/bash
# Sets up a fresh Debian machine for QEL/X and then either starts the program or runs every test.
#
#   ./build.sh run [qel options]   install what is missing, build, assemble build/qelx/, start qel
#   ./build.sh test                the same set-up, then the format and floor checks and every test,
#                                  in a normal build and again in a build with AddressSanitizer and
#                                  UBSan, then the fuzz targets for a minute each in a clang build
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

PACKAGES=(
    build-essential cmake g++ python3 pkg-config ccache clang-format
    libx11-dev libxtst-dev libgtest-dev libgmock-dev googletest libbenchmark-dev zlib1g-dev
    xvfb xdotool x11-apps x11-utils xclip ghostscript netpbm python3-pil libtiff-tools
    wamerican libhangul-dev bc openssl libwps-tools plotutils hp2xx
    libfreetype-dev fonts-nanum fonts-unfonts-core fonts-dejavu-core
    clang libclang-rt-14-dev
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
    cmake -S "$ROOT" -B "$dir" -DQEL_WERROR=ON "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$(jobs)"
}

FUZZ_TARGETS=(fuzz_inflate fuzz_doc_reader fuzz_font_file fuzz_text_import fuzz_prn_desc fuzz_dir_cache fuzz_worksheet fuzz_eqn_script fuzz_gif fuzz_plot fuzz_eps_header fuzz_pictures)
FUZZ_SECONDS=60

# Builds the fuzz targets with clang and libFuzzer in build-fuzz/ and runs them side by side for
# FUZZ_SECONDS each, every one on a scratch copy of its seed corpus (tests/fuzz/corpus/<target>/)
# in a private temporary directory. A target that stops on a crash, a leak, a hang or undefined
# behaviour fails the script; its crash input is kept in build-fuzz/crashes/<target>/.
run_fuzz() {
    local dir=$ROOT/build-fuzz
    local launcher=()
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
    # Warnings are the gcc build's to enforce; clang's own extra ones do not stop the fuzzing.
    cmake -S "$ROOT" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQEL_FUZZ=ON \
        -DQEL_WERROR=OFF -DQEL_BENCH=OFF "${launcher[@]}" >/dev/null
    cmake --build "$dir" --target qel_fuzz_targets -j "$(jobs)"

    local scratch
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/qel-fuzz.XXXXXX")
    rm -rf "$dir/crashes"
    local -A pids=()
    local target work
    for target in "${FUZZ_TARGETS[@]}"; do
        work=$scratch/$target
        mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
        cp "$ROOT/tests/fuzz/corpus/$target/"* "$work/corpus/"
        (cd "$work" && TMPDIR=$work/tmp UBSAN_OPTIONS=print_stacktrace=1 \
            timeout $((FUZZ_SECONDS + 240)) "$dir/tests/fuzz/$target" -max_total_time="$FUZZ_SECONDS" \
            -timeout=60 -artifact_prefix="$work/artifacts/" corpus >"$work/log" 2>&1) &
        pids[$target]=$!
    done
    local failed=()
    for target in "${FUZZ_TARGETS[@]}"; do
        work=$scratch/$target
        if wait "${pids[$target]}"; then
            echo "Fuzzing $target: $(grep -m1 '^Done ' "$work/log" || echo 'done')"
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
    rm -rf "$scratch"
    if [ ${#failed[@]} -gt 0 ]; then
        echo "Fuzz targets that failed: ${failed[*]}" >&2
        return 1
    fi
    echo "Fuzz targets ran clean for ${FUZZ_SECONDS} s each: ${FUZZ_TARGETS[*]}"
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
        clang-format --dry-run --Werror $files
    fi
    echo "Format check passed."
}

# Runs a build's tests in random order with a fresh, empty TMPDIR; a test that leaves anything
# behind there fails the run.
run_tests() {
    local dir=$1
    local scratch
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/qel-ctest-XXXXXX")
    (cd "$dir" && TMPDIR=$scratch ctest --output-on-failure --schedule-random -j "$(jobs)")
    local left
    left=$(find "$scratch" -mindepth 1 -maxdepth 1 | head -20)
    rm -rf "$scratch"
    if [ -n "$left" ]; then
        echo "Tests left files in their temporary directory:" >&2
        echo "$left" >&2
        exit 1
    fi
}

case "${1:-}" in
run)
    shift
    install_packages
    build build
    export QELDIR="$ROOT/build/qelx"
    exec "$ROOT/build/qel" "$@"
    ;;
test)
    install_packages
    check_format
    python3 "$ROOT/devtools/check_layers.py" "$ROOT"
    build build
    run_tests build
    build build-asan -DQEL_SANITIZE=ON -DQEL_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    run_fuzz
    ;;
*)
    echo "usage: $0 run [qel options] | $0 test" >&2
    exit 2
    ;;
esac
