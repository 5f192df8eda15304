#!/usr/bin/env bash
# Checks the formatting, then builds everything and runs every test: the plain build
# (warnings are errors), then the address and undefined-behaviour sanitizer build, the
# thread sanitizer build of the tests that start threads and the bounded fuzz runs.
# Installs missing packages first (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh

# Every tracked C and C++ source as .clang-format has it (script_frontend/ opts out in
# its own); clang-format names each line that differs.
git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | xargs -0 clang-format --dry-run -Werror ||
  { echo "sources not formatted: run clang-format -i on the files above" >&2; exit 1; }

jobs=$(nproc)
# Each stage's time is printed as it ends, and all of them again at the end.
stage_start=$SECONDS
stage_times=()
stage_done() {  # stage_done NAME
  local line
  line=$(printf '%-28s %5d s' "$1" $((SECONDS - stage_start)))
  echo "stage: $line"
  stage_times+=("$line")
  stage_start=$SECONDS
}
stage_done "format check"

# The checking builds (sanitizers, fuzzing) compile at -O1, as their runtimes advise,
# with line tables only: their reports need files and lines, not variables, and they
# compile in a third of the time.
checking_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
                -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
configure() {  # configure DIR [cmake options...]: its output in DIR.configure.log
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
}
build() {  # build DIR [cmake options...]
  configure "$@"
  cmake --build "$1" -j "$jobs"
}
passed=0
# One X server for the tests of a build, run side by side. It must not reset when its last
# client leaves: a test connecting during the reset loses its connection.
xvfb_args="-screen 0 1280x1024x24 -nolisten tcp -noreset"
run_ctest() {  # run_ctest DIR [ctest options...]
  local dir=$1; shift
  xvfb-run -a -s "$xvfb_args" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 "$@" | tee "$dir.ctest.log"
  local n
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$dir.ctest.log")
  passed=$((passed + ${n:-0}))
}

mkdir -p build
# The demo script may have turned tests and benchmarks off.
build build -DQUARN_TESTS=ON -DQUARN_BENCH=ON -DQUARN_WERROR=ON
stage_done "normal build"
run_ctest build
stage_done "normal tests"

if [ "${QUARN_QUICK:-0}" != 1 ]; then
  # Address, leak and undefined-behaviour checks; each ends the test that trips it. Leaks
  # the engine keeps on purpose are named in tools/lsan.supp.
  # __tls_get_addr is left alone: the runtime's record of dynamic TLS guesses a block's
  # bounds from a header that older C libraries put before it, but this one takes the
  # blocks from malloc, and a block that lands where the header would be gives bounds
  # read from the allocator's own header, whose scan at exit fails the leak check now and
  # then ("Tracer caught signal 11"). Left alone, the blocks are scanned as the heap.
  export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0
  export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  mkdir -p build-asan
  build build-asan -DQUARN_SANITIZE=ON -DQUARN_BENCH=OFF -DQUARN_DEPS_DIR="$PWD/build/_deps" \
    "${checking_flags[@]}"
  stage_done "address sanitizer build"
  run_ctest build-asan
  stage_done "address sanitizer tests"

  # ThreadSanitizer over every test that starts threads: the thread primitives, the real
  # input polling thread beside the main thread (input, windows made and destroyed, also
  # from outside), the engine binary itself, which the engine tests run, and the dialogs.
  # The test programs say which they are and how they run here (quarn_test's TSAN, in
  # cmake/Programs.cmake): the target tsan_tests builds them, the label tsan runs them.
  mkdir -p build-tsan
  configure build-tsan -DQUARN_TSAN=ON -DQUARN_BENCH=OFF -DQUARN_DEPS_DIR="$PWD/build/_deps" \
    "${checking_flags[@]}"
  cmake --build build-tsan -j "$jobs" --target tsan_tests
  stage_done "thread sanitizer build"
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tools/tsan.supp" run_ctest build-tsan -L tsan
  stage_done "thread sanitizer tests"

  # Each fuzz target runs for a bounded time from its seed corpus (fuzz/<area>/corpus-<name>),
  # with the same random seed each time, so that a failure is one any run repeats; another
  # QUARN_FUZZ_SEED looks further.
  mkdir -p build-fuzz
  CC=clang CXX=clang++ configure build-fuzz -DQUARN_FUZZ=ON -DQUARN_TESTS=OFF -DQUARN_BENCH=OFF \
    -DQUARN_DEPS_DIR="$PWD/build/_deps" "${checking_flags[@]}"
  # shellcheck disable=SC2046
  cmake --build build-fuzz -j "$jobs" --target $(cat build-fuzz/fuzz-targets.txt)
  stage_done "fuzz build"
  # Any crash, leak, undefined behaviour, hang or memory hog fails the run; the input that
  # did it is kept in build-fuzz/artifacts. An input that spins is caught by its budget of
  # processor time (fuzz/cpu_budget.cpp), which a busy machine does not use up; -timeout
  # only bounds one that blocks. Each target runs on one thread for a fixed time, so the
  # targets run side by side, as many at once as there are processors.
  mkdir -p build-fuzz/artifacts
  fuzz_one() {  # fuzz_one TARGET: its output in build-fuzz/TARGET.log; TARGET.failed if it fails
    local seeds work status=0
    seeds=$(find fuzz -type d -name "corpus-$1" | head -1)
    work=$(mktemp -d)
    "build-fuzz/bin/$1" -max_total_time="${QUARN_FUZZ_SECONDS:-60}" -seed="${QUARN_FUZZ_SEED:-1}" \
      -rss_limit_mb=2048 -timeout=120 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ \
      "$work" ${seeds:+"$seeds"} > "build-fuzz/$1.log" 2>&1 || status=$?
    rm -rf "$work"
    [ "$status" -eq 0 ] || echo "$status" > "build-fuzz/$1.failed"
  }
  export -f fuzz_one
  rm -f build-fuzz/*.failed
  echo "fuzzing $(grep -c . build-fuzz/fuzz-targets.txt) targets for ${QUARN_FUZZ_SECONDS:-60} s each, up to $jobs at once"
  grep . build-fuzz/fuzz-targets.txt | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {}
  while read -r target; do
    [ -n "$target" ] || continue
    echo "$target:" $(grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' \
      "build-fuzz/$target.log" | tr '\n' ' ')
    [ ! -f "build-fuzz/$target.failed" ] || { echo "fuzz target $target failed:"; tail -80 "build-fuzz/$target.log"; }
  done < build-fuzz/fuzz-targets.txt
  if ls build-fuzz/*.failed > /dev/null 2>&1; then exit 1; fi
  stage_done "fuzz runs"
fi

printf 'stage: %s\n' "${stage_times[@]}"
echo "tests: $passed passed, 0 failed"
