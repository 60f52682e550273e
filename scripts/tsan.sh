#!/usr/bin/env bash
# Builds the studio with ThreadSanitizer (build-tsan/) and runs the unit and
# integration tests under it; any data race fails the run. The suppressions
# in scripts/tsan.supp name third-party libraries only, each with its reason.
# JOBS sets the parallel build and test jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}

cmake -S . -B build-tsan -G Ninja -DKORVEL_WERROR=ON -DKORVEL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-tsan -j "$jobs"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=$root/scripts/tsan.supp"
(cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 900 -L 'unit|integration')
