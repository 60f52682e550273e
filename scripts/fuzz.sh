#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) and runs them
# all at once: first every seed of fuzz/corpus/<target>/ as it is (the inputs
# that once broke the studio stay fixed), then FUZZ_SECONDS (20) of fuzzing
# each. Any crash, sanitizer report, leak or hang fails the run; the input that
# caused it is left in build-fuzz/runs/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
jobs=${JOBS:-$(nproc)}

cmake -S . -B build-fuzz -G Ninja -DKORVEL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$jobs" --target korvel_fuzzers

runs=build-fuzz/runs
rm -rf "$runs"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

fuzz_one() {
  local target=$1 bin=build-fuzz/fuzz/fuzz_$1 work=$runs/$1
  mkdir -p "$work/found"
  "$bin" fuzz/corpus/"$target"/* >"$work/seeds.log" 2>&1 || { echo "seeds failed"; return 1; }
  # New inputs go to found/, the seeds stay as they are.
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/found" fuzz/corpus/"$target" >"$work/fuzz.log" 2>&1
}

declare -A pids
for dir in fuzz/corpus/*/; do
  target=$(basename "$dir")
  fuzz_one "$target" & pids[$target]=$!
done
failed=()
for target in "${!pids[@]}"; do
  if wait "${pids[$target]}"; then
    echo "fuzz $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$runs/$target/fuzz.log" | grep -o '[0-9]*$') runs, no crash"
  else
    failed+=("$target")
    echo "fuzz $target: FAILED (build-fuzz/runs/$target)"
    tail -n 40 "$runs/$target/fuzz.log" "$runs/$target/seeds.log" 2>/dev/null || true
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzzing found crashes in: ${failed[*]}"; exit 1; }
echo "all fuzz targets ran without a crash"
