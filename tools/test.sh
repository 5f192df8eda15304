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
build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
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
run_ctest build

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
  build build-asan -DQUARN_SANITIZE=ON -DQUARN_BENCH=OFF -DQUARN_DEPS_DIR="$PWD/build/_deps"
  run_ctest build-asan

  # ThreadSanitizer over every test that starts threads: the thread primitives, the real
  # input polling thread beside the main thread (input, windows made and destroyed, also
  # from outside), the engine binary itself, which the engine tests run, and the dialogs.
  # The test programs say which they are and how they run here (quarn_test's TSAN, in
  # cmake/Programs.cmake): the target tsan_tests builds them, the label tsan runs them.
  mkdir -p build-tsan
  cmake -S . -B build-tsan -G Ninja -DQUARN_TSAN=ON -DQUARN_BENCH=OFF -DQUARN_DEPS_DIR="$PWD/build/_deps" \
    > build-tsan.configure.log 2>&1 || { cat build-tsan.configure.log; exit 1; }
  cmake --build build-tsan -j "$jobs" --target tsan_tests
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tools/tsan.supp" run_ctest build-tsan -L tsan

  # Each fuzz target runs for a bounded time from its seed corpus (fuzz/<area>/corpus-<name>),
  # with the same random seed each time, so that a failure is one any run repeats; another
  # QUARN_FUZZ_SEED looks further.
  mkdir -p build-fuzz
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUARN_FUZZ=ON -DQUARN_TESTS=OFF -DQUARN_BENCH=OFF \
    -DQUARN_DEPS_DIR="$PWD/build/_deps" > build-fuzz.configure.log 2>&1 || { cat build-fuzz.configure.log; exit 1; }
  # shellcheck disable=SC2046
  cmake --build build-fuzz -j "$jobs" --target $(cat build-fuzz/fuzz-targets.txt)
  # Any crash, leak, undefined behaviour, hang or memory hog fails the run; the input that
  # did it is kept in build-fuzz/artifacts. An input that spins is caught by its budget of
  # processor time (fuzz/cpu_budget.cpp), which a busy machine does not use up; -timeout
  # only bounds one that blocks.
  mkdir -p build-fuzz/artifacts
  while read -r target; do
    [ -n "$target" ] || continue
    seeds=$(find fuzz -type d -name "corpus-$target" | head -1)
    work=$(mktemp -d)
    echo "fuzzing $target for ${QUARN_FUZZ_SECONDS:-60} s"
    "build-fuzz/bin/$target" -max_total_time="${QUARN_FUZZ_SECONDS:-60}" -seed="${QUARN_FUZZ_SEED:-1}" \
      -rss_limit_mb=2048 -timeout=120 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ \
      "$work" ${seeds:+"$seeds"} > build-fuzz.log 2>&1 || { tail -80 build-fuzz.log; exit 1; }
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' build-fuzz.log || true
    rm -rf "$work"
  done < build-fuzz/fuzz-targets.txt
fi

echo "tests: $passed passed, 0 failed"
