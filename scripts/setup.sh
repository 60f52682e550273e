#!/usr/bin/env bash
# Installs every Debian package the studio needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  # build and tests
  cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev
  # bundles the page's modules and styles into one file each at build time
  esbuild
  # libraries
  libfmt-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev libre2-dev
  libutf8proc-dev libsodium-dev libgtk-3-dev libwebkit2gtk-4.1-dev libegl-dev libx11-dev
  libxi-dev libxi6 libxfixes-dev
  # the desktop's secret service keeps the cloud token (libsecret)
  libsecret-1-dev
  # the recording's controls in the desktop's status area (a StatusNotifierItem, with the XEmbed tray as fall-back)
  libayatana-appindicator3-dev
  # runtime programs
  ffmpeg chromium xdg-utils ca-certificates fonts-dejavu-core fonts-noto-color-emoji fonts-noto-cjk
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  # screen capture in a Wayland session: the desktop portal's PipeWire stream through GStreamer
  # (gst-launch-1.0, pipewiresrc, x264enc, h264parse, mp4mux; after a pause compositor, multifilesrc, pngdec)
  gstreamer1.0-tools gstreamer1.0-pipewire gstreamer1.0-plugins-ugly gstreamer1.0-plugins-bad
  # render tests read burned captions back from frames
  tesseract-ocr tesseract-ocr-eng
  # Spanish texts in GTK's own dialogs (es_ES.UTF-8 generated below)
  locales
  # packaging: the .deb (CPack with dpkg-shlibdeps, the hardening flags of dpkg-buildflags), the
  # desktop-file and AppStream checks, lintian, and the manual page's check (man)
  dpkg-dev file desktop-file-utils appstream lintian man-db
  # test programs
  xvfb xauth xdotool webkit2gtk-driver espeak-ng poppler-utils pulseaudio imagemagick procps iproute2 nodejs npm
  # small X programs the window tests look with and record (xprop, xwininfo, xmessage)
  x11-utils
  # a window manager for the window's tests (work area, focus)
  openbox
  # a real secret service for the token's tests, on a private session bus
  gnome-keyring
  # the headless Wayland desktop of the recorder's Wayland test (and the preload it builds for the portal)
  # (pactl makes its test sound sources on PipeWire's pulse server)
  sway swaybg xdg-desktop-portal xdg-desktop-portal-wlr pipewire pipewire-bin wireplumber pipewire-pulse
  dbus dbus-user-session libwayland-dev util-linux pulseaudio-utils
)
# fuzzing (scripts/fuzz.sh): clang and its runtime libraries, which hold libFuzzer
packages+=(clang libclang-rt-14-dev)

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
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

# GTK's file chooser and tooltips speak Spanish only when a Spanish locale exists.
if ! locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$'; then
  echo "setup: generating the es_ES.UTF-8 locale"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  if [ -f /etc/locale.gen ] && command -v locale-gen >/dev/null; then
    $SUDO sed -i 's/^# *\(es_ES.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^es_ES.UTF-8 UTF-8' /etc/locale.gen || echo 'es_ES.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  else
    $SUDO localedef -i es_ES -f UTF-8 es_ES.UTF-8
  fi
fi
