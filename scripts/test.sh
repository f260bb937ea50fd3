#!/usr/bin/env bash
# Builds Zevrin and runs every test suite: unit tests (also under AddressSanitizer
# and UndefinedBehaviorSanitizer), bounded fuzzing runs of the content responder
# and of the page-command path (scripts/fuzz.sh), the page program's tests, the
# real executable under Xvfb, and the desktop files.
# Prints one summary line per suite and exits non-zero if any test failed.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test || exit 1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVRIN_TESTS=ON -DZEVRIN_E2E_TOOLS=ON -DZEVRIN_BENCH=ON &&
  cmake --build build || exit 1

jobs=$(nproc)
fuzz_seconds=${ZEVRIN_FUZZ_SECONDS:-30}
summaries=()
failed=0

# Records one suite's result: name, passed, failed.
total_passed=0
total_failed=0
record() {
  summaries+=("$1: $2 passed, $3 failed")
  total_passed=$((total_passed + $2))
  total_failed=$((total_failed + $3))
  [ "$3" -eq 0 ] || failed=1
}

# Runs one suite's command and records the counts that its runner prints:
#   suite NAME PASSED-SED FAILED-SED COMMAND...
# A command that fails with no failure counted (a crash) counts as one failure.
suite() {
  local name=$1 passed_pattern=$2 failed_pattern=$3; shift 3
  local log; log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local passed failures
  passed=$(sed -n "$passed_pattern" "$log" | tail -1)
  failures=$(sed -n "$failed_pattern" "$log" | tail -1)
  passed=${passed:-0}; failures=${failures:-0}
  [ "$status" -eq 0 ] || [ "$failures" -gt 0 ] || failures=1
  record "$name" "$passed" "$failures"
  rm -f "$log"
}
gtest_suite() {
  local name=$1; shift
  suite "$name" 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' \
    "$@" --gtest_brief=1
}
node_suite() {
  local name=$1; shift
  suite "$name" 's/^# pass \([0-9]*\)$/\1/p' 's/^# fail \([0-9]*\)$/\1/p' node "$@"
}

echo "== unit tests"
gtest_suite unit xvfb-run -a build/tests/zevrin_unit_tests

echo "== unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEVRIN_SANITIZE=ON -DZEVRIN_BENCH=OFF >/dev/null &&
  cmake --build build-asan --target zevrin_unit_tests zevrin -j "$jobs" &&
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan-libraries.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    gtest_suite unit-sanitized xvfb-run -a build-asan/tests/zevrin_unit_tests ||
  record unit-sanitized 0 1

echo "== fuzzing: each fuzzer for ${fuzz_seconds}s"
fuzz_results=$(mktemp)
scripts/fuzz.sh --seconds "$fuzz_seconds" | tee "$fuzz_results"
fuzz_status=${PIPESTATUS[0]}
fuzz_lines=0
while IFS= read -r line; do
  fuzz_lines=$((fuzz_lines + 1))
  if [[ $line == *", no finding" ]]; then record "${line%%: *}" 1 0; else record "${line%%: *}" 0 1; fi
done < <(grep -E '^[a-z_]+_fuzz: ' "$fuzz_results")
# A build that failed reports no fuzzer.
[ "$fuzz_status" -eq 0 ] || [ "$fuzz_lines" -gt 0 ] || record fuzz 0 1
rm -f "$fuzz_results"

echo "== page program"
node_suite page --test tests/page/

echo "== the real executable under Xvfb"
node_suite e2e --experimental-websocket --no-warnings --test --test-concurrency=1 tests/e2e/

echo "== installing: desktop files, install tree and the Debian package"
node_suite install --experimental-websocket --no-warnings --test --test-concurrency=1 tests/install/

echo
for line in "${summaries[@]}"; do echo "$line"; done
echo "total: $total_passed passed, $total_failed failed"
exit $failed
