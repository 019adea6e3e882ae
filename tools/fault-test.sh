#!/usr/bin/env bash
# The fault test: each asset file the game opens during a scripted run is, one at a time, deleted,
# replaced by 200 random bytes and cut to half, in a copy of the assets folder; the sanitizer build
# must play the script to its end and exit 0 with no sanitizer report every time. The files come
# from the run itself (the engine lists what it reads in LUMORA_OPENED_FILES), so the test follows
# the game as it opens more. Cases run in parallel, `nproc` at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
exe=${LUMORA_FAULT_EXE:-build/asan/lumora}
script=tests/e2e/taps.txt
jobs=$(nproc)
[ -x "$exe" ] || { echo "fault test: $exe is not built" >&2; exit 1; }

mkdir -p build
# Beside the sources, so that the copies can be hard links (a changed file is always replaced,
# never written into, so the originals stay as they are).
work=$(mktemp -d "$root/build/fault-XXXXXX")
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
# Anything a run shares goes into the scratch folder, never into the user's pictures.
export XDG_PICTURES_DIR="$work/pictures"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LUMORA_FAULT_ROOT=$root LUMORA_FAULT_WORK=$work LUMORA_FAULT_EXE=$exe LUMORA_FAULT_SCRIPT=$script

# One run of the game over the assets under $1 with data in $2, output to $3; 0 when it exits 0
# with no sanitizer report.
play() {
    local status attempt
    for attempt in 1 2 3; do
        status=0
        rm -rf "$2" && mkdir -p "$2"
        "$LUMORA_FAULT_ROOT/$LUMORA_FAULT_EXE" --headless --frames 300 --seed 1 \
            --script "$LUMORA_FAULT_ROOT/$LUMORA_FAULT_SCRIPT" --assets "$1" --data-dir "$2" >"$3" 2>&1 </dev/null ||
            status=$?
        # LeakSanitizer's own tracer now and then dies while it stops the driver's threads at exit
        # ("LeakSanitizer has encountered a fatal error"): a failure of the tool, not a finding, so
        # that run is repeated.
        grep -q 'LeakSanitizer has encountered a fatal error' "$3" && ! grep -q 'ERROR: AddressSanitizer' "$3" || break
    done
    # gcc 12's LeakSanitizer reads a bogus dynamic-TLS range on some runs (the system-font fallback
    # path hits it every time) and its tracer dies at exit, always. Such a run is checked once more
    # with AddressSanitizer and UndefinedBehaviorSanitizer only, and says so.
    if grep -q 'LeakSanitizer has encountered a fatal error' "$3" && ! grep -q 'ERROR: AddressSanitizer' "$3"; then
        echo "fault test: leak check skipped for $1 (LeakSanitizer's tracer fails on this run)" >&2
        status=0
        rm -rf "$2" && mkdir -p "$2"
        ASAN_OPTIONS="${ASAN_OPTIONS}:detect_leaks=0" "$LUMORA_FAULT_ROOT/$LUMORA_FAULT_EXE" --headless --frames 300 \
            --seed 1 --script "$LUMORA_FAULT_ROOT/$LUMORA_FAULT_SCRIPT" --assets "$1" --data-dir "$2" >"$3" 2>&1 \
            </dev/null || status=$?
    fi
    [ "$status" -eq 0 ] && ! grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' "$3"
}

# One case: "<delete|random|half> <asset path>".
fault_case() {
    local kind=$1 file=$2 n=$3
    local dir="$LUMORA_FAULT_WORK/case$n"
    mkdir -p "$dir/root" "$dir/data"
    cp -al "$LUMORA_FAULT_ROOT/assets" "$dir/root/assets" 2>/dev/null || cp -r "$LUMORA_FAULT_ROOT/assets" "$dir/root/assets"
    local target="$dir/root/$file"
    case $kind in
        delete) rm -f "$target" ;;
        random)
            rm -f "$target"
            perl -e 'srand($ARGV[0]); print map { chr(int(rand(256))) } 1 .. 200' "$n" >"$target"
            ;;
        half)
            head -c $(($(stat -c %s "$target") / 2)) "$target" >"$target.half"
            mv -f "$target.half" "$target"
            ;;
    esac
    if play "$dir/root" "$dir/data" "$dir/log"; then
        echo "ok     $kind $file"
        rm -rf "$dir"
    else
        echo "FAILED $kind $file"
        tail -n 30 "$dir/log" | sed 's/^/    /'
        return 1
    fi
}
export -f play fault_case

start=$(date +%s)
mkdir -p "$work/reference"
if ! LUMORA_OPENED_FILES="$work/opened.txt" play "$root" "$work/reference" "$work/reference.log"; then
    echo "fault test: the run with intact assets fails" >&2
    tail -n 30 "$work/reference.log" >&2
    exit 1
fi
# The files the game read that exist (it may also ask for files it does not ship).
mapfile -t files < <(sort -u "$work/opened.txt" | while read -r f; do [ -f "$root/$f" ] && echo "$f"; done)
[ "${#files[@]}" -gt 0 ] || { echo "fault test: the run opened no asset files" >&2; exit 1; }

n=0
cases=()
for f in "${files[@]}"; do
    for kind in delete random half; do
        n=$((n + 1))
        cases+=("$kind $f $n")
    done
done
status=0
printf '%s\n' "${cases[@]}" | xargs -P "$jobs" -L 1 bash -c 'fault_case "$@"' _ || status=$?
echo "fault test: ${#files[@]} files, ${#cases[@]} cases, $jobs at a time, $(($(date +%s) - start)) s"
[ "$status" -eq 0 ] || { echo "fault test: FAILED" >&2; exit 1; }
