#!/usr/bin/env bash
# Installs what is missing, builds and starts KORVEL Studio.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target korvel-studio -j "$(nproc)"
exec ./build/korvel-studio
