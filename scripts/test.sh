#!/usr/bin/env bash
# Builds Zevrin and runs its test suites: unit tests (also under AddressSanitizer
# and UndefinedBehaviorSanitizer), bounded fuzzing runs of the content responder
# and of the page-command path (scripts/fuzz.sh), the page program's tests, the
# real executable under Xvfb, and the desktop files and the Debian package.
#
#   scripts/test.sh                   every suite, side by side
#   scripts/test.sh SUITE [ARG...]    one suite alone, after building what it
#                                     needs: unit, unit-sanitized, fuzz, page,
#                                     e2e or install; ARGs are test files for
#                                     page, e2e and install, GoogleTest options
#                                     for the unit suites
#
# Prints one summary line per suite as it ends (a test cancelled, skipped or
# left to do counts as failed), keeps each suite's whole output in
# build/test-logs/, and ends with the total; exits non-zero if any test failed.
# ZEVRIN_E2E_JOBS sets how many end-to-end files run at once (default: half
# the cores), ZEVRIN_FUZZ_SECONDS how long each fuzzer runs (default 30).
set -uo pipefail
cd "$(dirname "$0")/.."

all_suites=(unit unit-sanitized fuzz page e2e install)
only=
if [ $# -gt 0 ]; then
  only=$1; shift
  [[ " ${all_suites[*]} " == *" $only "* ]] || {
    echo "test.sh: no suite \"$only\"; the suites: ${all_suites[*]}" >&2
    exit 2
  }
fi
args=("$@")

cores=$(nproc)
# Each end-to-end file runs a display, the program, its web and network
# processes and its input tools, in bursts: half the cores leaves them room.
e2e_jobs=${ZEVRIN_E2E_JOBS:-$(((cores + 1) / 2))}
fuzz_seconds=${ZEVRIN_FUZZ_SECONDS:-30}
logs=build/test-logs
node_options=(--no-warnings)

started=$SECONDS
scripts/setup.sh test || exit 1
rm -rf "$logs"
mkdir -p "$logs"

# Every suite, and every build, runs with a HOME of its own, removed as the
# run ends: what their programs write under a home (Mesa's shader cache, for
# one) stays out of the home of whoever runs the tests.
homes=$(mktemp -d "${TMPDIR:-/tmp}/zevrin-test-homes.XXXXXX") || {
  echo "test.sh: could not make a folder for the suites' homes in ${TMPDIR:-/tmp}: set TMPDIR to a writable folder" >&2
  exit 1
}
trap 'rm -rf "$homes"' EXIT
#   own_home NAME CMD...
own_home() {
  local home=$homes/$1; shift
  mkdir -p "$home"
  HOME=$home XDG_CACHE_HOME=$home/.cache XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_STATE_HOME=$home/.local/state "$@"
}

# build/: first all that the end-to-end tests run (zevrin_e2e_programs), then
# the rest (the unit tests, the benchmarks). `build_main e2e` stops after the first.
build_main() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVRIN_TESTS=ON -DZEVRIN_E2E_TOOLS=ON \
    -DZEVRIN_BENCH=ON >/dev/null && cmake --build build --target zevrin_e2e_programs || return
  [ "${1:-}" = e2e ] || nice -n 10 cmake --build build
}
# Line tables (-g1) are all that a sanitizer's report reads, and a quarter less
# to compile than full debug information. The sanitized build is made once and
# never edited against, so its libraries compile in batches of files
# (CMAKE_UNITY_BUILD), in half the time; build/ compiles them a file at a time,
# which keeps a rebuild after an edit short and each file's includes complete.
# A build that fails removes the sanitized program, and then touches the
# marker that the leak test waits for: the program an older build left would
# be run as if it were this one's, and the leak test says that there is none.
build_sanitized() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_UNITY_BUILD=ON -DZEVRIN_SANITIZE=ON -DZEVRIN_BENCH=OFF >/dev/null &&
    cmake --build build-asan --target zevrin_unit_tests zevrin
  local status=$?
  [ "$status" -eq 0 ] || rm -f build-asan/host/zevrin
  touch "$logs/sanitized-build.done"
  return "$status"
}

# Runs a command on an X server of its own, on a display number the server
# picks itself, so that runs side by side never take each other's display.
# A server that names no display within a minute, on however loaded a
# machine, is taken for one that never will.
on_own_display() {
  local number_file server number status deadline=$((SECONDS + 60))
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
  server=$!
  until [ -s "$number_file" ]; do
    if ! kill -0 "$server" 2>/dev/null; then
      echo "Xvfb did not start" >&2
    elif [ "$SECONDS" -ge "$deadline" ]; then
      echo "Xvfb named no display within 60 s; stopped" >&2
      kill "$server"
    else
      sleep 0.1
      continue
    fi
    wait "$server" 2>/dev/null
    rm -f "$number_file"
    return 1
  done
  number=$(head -1 "$number_file")
  rm -f "$number_file"
  DISPLAY=":$number" "$@"
  status=$?
  kill "$server"
  wait "$server" 2>/dev/null
  return "$status"
}

# The counts in a suite's log, into `passed`, `failed` and `detail`: `failed`
# counts every test that did not pass, and `detail` names those that did not
# fail yet did not pass either ("2 cancelled, 1 skipped").
gtest_counts() {
  local skipped
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$1" | tail -1)
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$1" | tail -1)
  skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) test.*/\1/p' "$1" | tail -1)
  passed=${passed:-0} failed=$((${failed:-0} + ${skipped:-0})) detail=
  [ "${skipped:-0}" -eq 0 ] || detail="$skipped skipped"
}
node_counts() {
  local name value
  passed=0 failed=0 detail=
  for name in pass fail cancelled skipped todo; do
    value=$(sed -n "s/^# $name \([0-9]*\)$/\1/p" "$1" | tail -1)
    value=${value:-0}
    case $name in
      pass) passed=$value ;;
      *) failed=$((failed + value)) ;;
    esac
    [[ $name == pass || $name == fail || $value -eq 0 ]] || detail+="${detail:+, }$value $name"
  done
}

minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# One suite's summary line, from its counts.
#   summary NAME PASSED FAILED [DETAIL]
summary() { echo "$1: $2 passed, $3 failed${4:+ ($4)}"; }
# A suite's result, for `summarize`: its two counts, then its line, in
# $logs/NAME.result (the suites run in processes of their own).
#   record NAME PASSED FAILED LINE
record() { printf '%d %d %s\n' "$2" "$3" "$4" >"$logs/$1.result"; }

# Records one suite's result and prints its line, from `passed`, `failed` and
# `detail`, with the time since `suite_started`. A command that failed with
# nothing counted as failed (a crash, a build that failed) counts as one
# failure.
#   finish NAME STATUS
finish() {
  local name=$1 status=$2
  [ "$status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
  local line
  line="$(summary "$name" "$passed" "$failed" "$detail") in $(minutes $((SECONDS - suite_started)))"
  record "$name" "$passed" "$failed" "$line"
  # Alone, the suite's output was on the terminal and its line comes last.
  [ -z "$show" ] || return 0
  echo "$line"
  [ "$failed" -eq 0 ] || echo "  $name's whole output: $logs/$name.log"
}

# A suite's command: its output goes to the suite's log, and to the terminal
# as well when the suite runs alone (`show`).
show=
run_logged() {
  local log=$1 home; shift
  home=$(basename "$log" .log)
  if [ -n "$show" ]; then own_home "$home" "$@" 2>&1 | tee -a "$log"; return "${PIPESTATUS[0]}"; fi
  own_home "$home" "$@" >>"$log" 2>&1
}
# The failed tests of a failed suite, for the terminal; the rest is in its log.
failures_of() {
  [ -n "$show" ] || grep -E '^\[  (FAILED|SKIPPED) \] [^0-9]|^\s*not ok ' "$1" | head -40 | sed 's/^/  /'
}

suite_unit() {
  local log=$logs/unit.log status suite_started=$SECONDS
  run_logged "$log" on_own_display build/tests/zevrin_unit_tests --gtest_brief=1 "${args[@]}"
  status=$?
  gtest_counts "$log"
  [ "$failed" -eq 0 ] || failures_of "$log"
  finish unit "$status"
}

suite_unit_sanitized() {
  local log=$logs/unit-sanitized.log status suite_started=$SECONDS
  run_logged "$log" build_sanitized
  status=$?
  if [ "$status" -ne 0 ]; then
    [ -n "$show" ] || tail -30 "$log"
    passed=0 failed=1 detail="the sanitized build failed"
    finish unit-sanitized 1
    return
  fi
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan-libraries.supp \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_logged "$log" on_own_display build-asan/tests/zevrin_unit_tests --gtest_brief=1 "${args[@]}"
  status=$?
  gtest_counts "$log"
  [ "$failed" -eq 0 ] || failures_of "$log"
  finish unit-sanitized "$status"
}

# Each fuzzer counts as one test: passed when it found nothing.
suite_fuzz() {
  local log=$logs/fuzz.log status line fuzzers=0 suite_started=$SECONDS
  run_logged "$log" scripts/fuzz.sh --seconds "$fuzz_seconds"
  status=$?
  passed=0 failed=0 detail=
  while IFS= read -r line; do
    fuzzers=$((fuzzers + 1))
    if [[ $line == *", no finding" ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    [ -n "$show" ] || [[ $line == *", no finding" ]] || echo "  $line"
  done < <(grep -E '^[a-z_]+_fuzz: ' "$log")
  # A build that failed reports no fuzzer.
  [ -n "$show" ] || [ "$fuzzers" -gt 0 ] || tail -30 "$log"
  finish fuzz "$status"
}

suite_page() {
  local log=$logs/page.log status suite_started=$SECONDS
  run_logged "$log" node --test --test-reporter=tap "${args[@]:-tests/page/}"
  status=$?
  node_counts "$log"
  [ "$failed" -eq 0 ] || failures_of "$log"
  finish page "$status"
}

# Test files side by side (tests/run_files.mjs), each with its own log in a
# folder beside the suite's; a line for each file as it ends.
#   files_suite NAME JOBS [RUNNER-OPTION...]
files_suite() {
  local name=$1 jobs=$2 status suite_started=$SECONDS; shift 2
  own_home "$name" node "${node_options[@]}" tests/run_files.mjs --jobs "$jobs" --logs "$logs/$name" "$@" \
    "${args[@]:-tests/$name/}" 2>&1 | tee "$logs/$name.log" | grep --line-buffered -v '^# ' | sed -u "s/^/$name: /"
  status=${PIPESTATUS[0]}
  node_counts "$logs/$name.log"
  finish "$name" "$status"
}
# The Orca files take turns (one screen reader a user); the leak test waits
# for the sanitized build that it runs.
suite_e2e() {
  files_suite e2e "$e2e_jobs" --in-turn screen-reader --hold "leaks.test.mjs=$logs/sanitized-build.done"
}
# The package suite's two package builds run side by side within its file,
# which may take longer than an end-to-end file's 20 minutes on a small machine;
# they build from a copy of the sources, while the install tree is build/'s.
suite_install() { files_suite install 2 --minutes 60 --hold "install-tree.test.mjs=$logs/main-build.done"; }

summarize() {
  local name line total_passed=0 total_failed=0 passed failed
  echo
  for name in "$@"; do
    if [ -f "$logs/$name.result" ]; then
      read -r passed failed line <"$logs/$name.result"
    else
      passed=0 failed=1 line=$(summary "$name" 0 1 "it did not end")
    fi
    echo "$line"
    total_passed=$((total_passed + passed)) total_failed=$((total_failed + failed))
  done
  echo "wall time: $(minutes $((SECONDS - started))) on $cores cores"
  echo "total: $total_passed passed, $total_failed failed"
  [ "$total_failed" -eq 0 ]
}

if [ -n "$only" ]; then
  # One suite, its output on the terminal as it comes.
  show=1 suite_started=$SECONDS
  case $only in
    unit | e2e | install)
      if ! own_home build build_main; then
        passed=0 failed=1 detail="the build failed"
        finish "$only" 1
        summarize "$only"
        exit 1
      fi
      touch "$logs/main-build.done" ;;
  esac
  case $only in
    # The leak test runs the sanitized program.
    e2e)
      if [ ${#args[@]} -eq 0 ] || [[ " ${args[*]} " == *leaks.test.mjs* ]]; then
        own_home unit-sanitized build_sanitized ||
          echo "e2e: the sanitized build failed (above): leaks.test.mjs finds no program to run, and its skip counts as failed"
      fi
      touch "$logs/sanitized-build.done"
      suite_e2e ;;
    unit-sanitized) suite_unit_sanitized ;;
    *) "suite_$only" ;;
  esac
  summarize "$only"
  exit
fi

if [ ${#args[@]} -gt 0 ]; then
  echo "test.sh: test files and options go with one suite: scripts/test.sh SUITE ARG..." >&2
  exit 2
fi
# Every suite, the end-to-end files, the longest chain, started as soon as they
# can be. The fuzzers' and the two package builds, and the page's tests, start at
# once, beside the build of what the end-to-end tests run; the end-to-end suite
# and the sanitized build start once that is built (the leak test waits for the
# sanitized program, so that build keeps the tests' priority), the unit suite and
# the install-tree file once the rest of build/ is.
# Each suite prints its summary line as it ends, the end-to-end and install
# suites a line for each file too. The fuzzers, the package builds and the rest
# of build/ run at a lower priority, on the cores that the tests leave idle: a
# test waiting for the program to answer is not kept waiting by a compiler.
echo "== building what the end-to-end tests run, the fuzzers' and the package builds beside it"
# Each suite in a process group of its own, ended with its children when the
# run is interrupted.
suites=()
stop_suites() {
  local group
  for group in "${suites[@]}"; do kill -TERM -- "-$group" 2>/dev/null; done
}
trap 'stop_suites; exit 130' INT TERM
#   in_background [--low] SUITE-FUNCTION    --low: at the lower priority
in_background() {
  set -m
  if [ "$1" = --low ]; then (renice -n 10 -p "$BASHPID" >/dev/null; "$2") & else "$1" & fi
  suites+=($!)
  set +m
}
# The build's line, with the end of its output, and a line for each suite that
# needed what it did not build. The suites already running end as they would:
# killed, their tests could not remove what they made.
#   build_failed SUITE...
build_failed() {
  local name
  for name in "$@"; do record "$name" 0 1 "$(summary "$name" 0 1 "not run: the build failed")"; done
  tail -30 "$logs/build.log" | sed 's/^/  /'
  passed=0 failed=1 detail="the build failed"
  finish build 1
}
in_background suite_page
in_background --low suite_install
in_background --low suite_fuzz
suite_started=$SECONDS
if run_logged "$logs/build.log" build_main e2e; then
  echo "== the end-to-end files, $e2e_jobs at a time, beside the sanitized build and the rest of build/"
  in_background suite_e2e
  in_background suite_unit_sanitized
  if run_logged "$logs/build.log" build_main; then in_background suite_unit; else build_failed unit; fi
else
  build_failed unit unit-sanitized e2e
fi
# After a failed build, the install-tree file finds what build/ lacks.
touch "$logs/main-build.done"
wait
if [ -f "$logs/build.result" ]; then summarize build "${all_suites[@]}"; else summarize "${all_suites[@]}"; fi
