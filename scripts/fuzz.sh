#!/usr/bin/env bash
# Builds the libFuzzer targets (build-fuzz: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them one after the other: each first
# runs its seed corpus in full, then fuzzes for the time given. Ends with one
# line per fuzzer,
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
if ! cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
       -DZEVRIN_FUZZ=ON -DZEVRIN_BENCH=OFF >/dev/null ||
   ! cmake --build build-fuzz --target "${fuzzers[@]}" -j "$(nproc)"; then
  echo "fuzz: the fuzz build failed" >&2
  exit 2
fi

results=()
found=0
for name in "${fuzzers[@]}"; do
  binary=build-fuzz/tests/fuzz/$name
  seeds=tests/fuzz/${name%_fuzz}_corpus
  corpus=build-fuzz/corpus/$name
  log=build-fuzz/$name.log
  findings=build-fuzz/findings
  mkdir -p "$corpus" "$findings"
  read -ra options <<<"$(fuzzer_options "$name")"
  echo "== $name: its seeds, then $what of fuzzing"
  if "$binary" -artifact_prefix="$findings/$name-" "$seeds"/* >"$log" 2>&1 &&
     "$binary" "${bound[@]}" -print_final_stats=1 -artifact_prefix="$findings/$name-" \
       "${options[@]}" "$corpus" "$seeds" >>"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    results+=("$name: ${runs:-?} runs, no finding")
  else
    tail -40 "$log" >&2
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    results+=("$name: finding, input in ${input:-(none written)} (log in $log)")
    found=1
  fi
done

for line in "${results[@]}"; do echo "$line"; done
exit $found
