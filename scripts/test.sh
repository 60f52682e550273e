#!/usr/bin/env bash
# Builds the studio and runs every test: the normal build with all labels, then
# the unit and integration labels again under AddressSanitizer + UBSan, and a
# short run of every fuzz target (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
jobs=$(nproc)

# End-to-end tests drive the page with playwright-core from the lock file.
if [ -f tests/e2e/package-lock.json ]; then
  (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
fi

# Services some integration tests use (PulseAudio for the audio capture tests).
bash scripts/test-services.sh || true

cmake -S . -B build -G Ninja -DKORVEL_WERROR=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600)

cmake -S . -B build-asan -G Ninja -DKORVEL_WERROR=ON -DKORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900 -L 'unit|integration')

# Every fuzz target on its seeds, then FUZZ_SECONDS (20) of fuzzing each, all at once.
JOBS=$jobs bash scripts/fuzz.sh
echo "all test runs passed ($root)"
