#!/usr/bin/env bash
# Builds the libFuzzer targets (build-fuzz: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them side by side, one core each: each
# first runs its seed corpus in full, then fuzzes for the time given. Ends with
# one line per fuzzer,
#   NAME: N runs, no finding
#   NAME: finding, input in PATH (log in LOG)
# and exits non-zero when anything was found or the build failed.
#
#   scripts/fuzz.sh [MINUTES]          each fuzzer for MINUTES (default 10)
#   scripts/fuzz.sh --seconds SECONDS  the bounded runs of scripts/test.sh, on
#                                      short inputs
#   scripts/fuzz.sh --runs N           each fuzzer for N inputs, however long
#
# Needs what `scripts/setup.sh test` installs. New inputs are kept in
# build-fuzz/corpus/NAME, so a later run starts where the last one ended.
set -uo pipefail
cd "$(dirname "$0")/.."

# The longest bridge input: 64 bytes past the bridge's 1 MiB message limit
# (kMaxBridgeMessageBytes), so that fuzzing reaches both sides of it. The
# bounded runs of scripts/test.sh keep to inputs of a few KiB instead, which
# run some thirty times faster; the seeds past the limit run in full in every
# seed run. tests/fuzz/CMakeLists.txt gives the same lengths.
bridge_long_max_len=1048640
bridge_short_max_len=4096
case ${1:-} in
  --seconds) bound=(-max_total_time="${2:?--seconds needs a number}") what="${2}s"
             bridge_max_len=$bridge_short_max_len ;;
  --runs) bound=(-runs="${2:?--runs needs a number}") what="$2 inputs" bridge_max_len=$bridge_long_max_len ;;
  *) bound=(-max_total_time=$((${1:-10} * 60))) what="$((${1:-10} * 60))s" bridge_max_len=$bridge_long_max_len ;;
esac
fuzzers=(responder_fuzz bridge_fuzz)

# Options of one fuzzer beyond the common ones.
fuzzer_options() {
  case $1 in
    bridge_fuzz) echo "-dict=tests/fuzz/bridge.dict -max_len=$bridge_max_len" ;;
  esac
}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is missing; run scripts/setup.sh test first" >&2
  exit 2
fi
# The libraries compile in batches of files (CMAKE_UNITY_BUILD), as in every
# build made once and never edited against.
if ! cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
       -DCMAKE_UNITY_BUILD=ON -DZEVRIN_FUZZ=ON -DZEVRIN_BENCH=OFF >/dev/null ||
   ! cmake --build build-fuzz --target "${fuzzers[@]}" -j "$(nproc)"; then
  echo "fuzz: the fuzz build failed" >&2
  exit 2
fi

# One fuzzer's run; its result line goes to build-fuzz/NAME.result.
fuzz_one() {
  local name=$1
  local binary=build-fuzz/tests/fuzz/$name
  local seeds=tests/fuzz/${name%_fuzz}_corpus
  local corpus=build-fuzz/corpus/$name
  local log=build-fuzz/$name.log
  local findings=build-fuzz/findings
  local options runs input
  mkdir -p "$corpus" "$findings"
  read -ra options <<<"$(fuzzer_options "$name")"
  if "$binary" -artifact_prefix="$findings/$name-" "$seeds"/* >"$log" 2>&1 &&
     "$binary" "${bound[@]}" -print_final_stats=1 -artifact_prefix="$findings/$name-" \
       "${options[@]}" "$corpus" "$seeds" >>"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$name: ${runs:-?} runs, no finding" >"build-fuzz/$name.result"
  else
    tail -40 "$log" >&2
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    echo "$name: finding, input in ${input:-(none written)} (log in $log)" >"build-fuzz/$name.result"
    return 1
  fi
}

pids=()
for name in "${fuzzers[@]}"; do
  echo "== $name: its seeds, then $what of fuzzing"
  rm -f "build-fuzz/$name.result"
  fuzz_one "$name" &
  pids+=($!)
done
found=0
for pid in "${pids[@]}"; do wait "$pid" || found=1; done
for name in "${fuzzers[@]}"; do
  cat "build-fuzz/$name.result" 2>/dev/null || { echo "$name: no result: its run ended early"; found=1; }
done
exit $found
