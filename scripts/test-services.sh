#!/usr/bin/env bash
# Starts the background services that integration tests expect, when missing:
# a PulseAudio daemon (its null sink's monitor is the "system sound" source).
set -u
if command -v pulseaudio >/dev/null 2>&1; then
  if ! pactl info >/dev/null 2>&1; then
    pulseaudio -D --exit-idle-time=-1 >/dev/null 2>&1 || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do pactl info >/dev/null 2>&1 && break; sleep 0.3; done
  fi
fi
exit 0
