#!/usr/bin/env bash
# Builds the studio and runs every test: the normal build with all labels, then
# the unit and integration labels again under AddressSanitizer + UBSan and
# under ThreadSanitizer (scripts/tsan.sh), and a short run of every fuzz target
# (scripts/fuzz.sh). Each stage's time is printed at the end, also when a
# stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

stage_names=()
stage_seconds=()
stage_started=$SECONDS
stage_name=""
# Ends the running stage (if any) and starts the one named.
stage() {
  if [ -n "$stage_name" ]; then
    stage_names+=("$stage_name")
    stage_seconds+=($((SECONDS - stage_started)))
  fi
  stage_name=$1
  stage_started=$SECONDS
}
print_stages() {
  stage ""
  echo "stage times:"
  for i in "${!stage_names[@]}"; do
    printf '  %-34s %4d:%02d\n' "${stage_names[$i]}" $((stage_seconds[$i] / 60)) $((stage_seconds[$i] % 60))
  done
  printf '  %-34s %4d:%02d\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
}
trap print_stages EXIT

stage "setup"

bash scripts/setup.sh
jobs=$(nproc)

# End-to-end tests drive the page with playwright-core from the lock file.
if [ -f tests/e2e/package-lock.json ]; then
  (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
fi

# Services some integration tests use (PulseAudio for the audio capture tests).
bash scripts/test-services.sh || true

stage "build"
cmake -S . -B build -G Ninja -DKORVEL_WERROR=ON
cmake --build build -j "$jobs"
stage "tests"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600)

stage "ASan+UBSan build"
cmake -S . -B build-asan -G Ninja -DKORVEL_WERROR=ON -DKORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j "$jobs"
stage "ASan+UBSan tests"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900 -L 'unit|integration')

# The same labels under ThreadSanitizer (its own build and test stages).
stage "TSan build and tests"
JOBS=$jobs bash scripts/tsan.sh

# Every fuzz target on its seeds, then FUZZ_SECONDS (20) of fuzzing each, all at once.
stage "fuzzing"
JOBS=$jobs bash scripts/fuzz.sh
echo "all test runs passed ($root)"
