#!/usr/bin/env bash
# Builds the studio with ThreadSanitizer (build-tsan/) and runs the unit and
# integration tests under it; any data race fails the run. The suppressions
# in scripts/tsan.supp name third-party libraries only, each with its reason.
# The tests of the studio in its GTK window (a whole GTK + WebKitGTK stack,
# none of it built with ThreadSanitizer) are left out: every hand-off through
# GLib's main loop is invisible to it and reads as a race. So are the Wayland
# sessions, whose probes run as another user in a clean environment that
# TSAN_OPTIONS (and with it the suppressions) does not reach.
# JOBS sets the parallel build and test jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}

cmake -S . -B build-tsan -G Ninja -DKORVEL_WERROR=ON -DKORVEL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-tsan -j "$jobs"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=$root/scripts/tsan.supp"
left_out='^(GtkWindowTest\.|StudioWindowManagerTest\.|StudioFrameTest\.|StudioDisplayLossTest\.|StudioProcessTest\.(WithADisplay|ASecondStart|TheMinimumSize)|WaylandRecording\.)'
(cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 900 -L 'unit|integration' -E "$left_out")
