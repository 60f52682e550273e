#!/usr/bin/env bash
# Installs every Debian package the studio needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  # build and tests
  cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  # bundles the page's modules and styles into one file each at build time
  esbuild
  # libraries
  libfmt-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev libre2-dev
  libutf8proc-dev libsodium-dev libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxtst-dev
  # runtime programs
  ffmpeg chromium xdg-utils ca-certificates fonts-dejavu-core fonts-noto-color-emoji fonts-noto-cjk
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  # test programs
  xvfb xauth xdotool espeak-ng poppler-utils pulseaudio imagemagick procps iproute2 nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# npm may come with the machine's own Node.js rather than a Debian package.
if command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do [ "$p" = npm ] || [ "$p" = nodejs ] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
