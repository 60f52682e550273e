#!/usr/bin/env bash
# check_install.sh BUILD_DIR VERSION: installs the built studio into a
# temporary prefix and checks what a desktop finds there, then builds the .deb
# and checks its control fields and content. Nothing is installed on the
# machine itself: the package is only unpacked and its installation simulated.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d /tmp/korvel-packaging-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== install into a temporary prefix"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
p=$work/prefix
for f in bin/korvel-studio share/applications/korvel-studio.desktop share/metainfo/app.korvel.Studio.metainfo.xml \
         share/icons/hicolor/scalable/apps/korvel-studio.svg; do
  [ -e "$p/$f" ] || fail "not installed: $f"
done
for size in 48 128 256; do
  icon=$p/share/icons/hicolor/${size}x${size}/apps/korvel-studio.png
  [ -e "$icon" ] || fail "icon ${size} not installed"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon ${size}: $(file "$icon")"
done
# The development cloud is a tool of the source tree, never installed.
[ ! -e "$p/bin/korvel-cloud-dev" ] || fail "korvel-cloud-dev was installed"

desktop-file-validate "$p/share/applications/korvel-studio.desktop"
grep -qx 'Name\[es\]=KORVEL Studio' "$p/share/applications/korvel-studio.desktop" || fail "no Spanish name"
grep -q '^Comment\[es\]=Convierte grabaciones de pantalla' "$p/share/applications/korvel-studio.desktop" || fail "no Spanish comment"
appstreamcli validate --no-net --explain "$p/share/metainfo/app.korvel.Studio.metainfo.xml"
# The metainfo names the desktop entry that was installed, and the release is this build's.
grep -q '<launchable type="desktop-id">korvel-studio.desktop</launchable>' "$p/share/metainfo/app.korvel.Studio.metainfo.xml"
grep -q "<release version=\"$version\"" "$p/share/metainfo/app.korvel.Studio.metainfo.xml" || fail "metainfo release is not $version"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$p/bin/korvel-studio" --version)
[ "$out" = "korvel-studio $version" ] || fail "installed --version printed: $out"

echo "== the Debian package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" || { cat "$work/cpack.log"; fail cpack; }
deb=$(ls "$work"/pkg/korvel-studio_"$version"_*.deb)
dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
for d in ffmpeg libwebkit2gtk-4.1-0 libgtk-3-0 xdg-utils libcurl4 libsodium23 libre2-9; do
  echo "$depends" | tr ',' '\n' | grep -q "^ *$d\b" || fail "Depends lacks $d"
done
echo "$recommends" | grep -q '\bchromium\b' || fail "Recommends lacks chromium"
echo "$depends" | grep -q chromium && fail "chromium must be a recommendation, not a dependency"
dpkg-deb -c "$deb" >"$work/content"
for f in ./usr/bin/korvel-studio ./usr/share/applications/korvel-studio.desktop \
         ./usr/share/metainfo/app.korvel.Studio.metainfo.xml ./usr/share/icons/hicolor/256x256/apps/korvel-studio.png; do
  grep -q " $f\$" "$work/content" || fail "package lacks $f"
done
# Unpacked (not installed), the packaged program runs.
dpkg-deb -x "$deb" "$work/root"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/korvel-studio" --version)
[ "$out" = "korvel-studio $version" ] || fail "packaged --version printed: $out"
# Whether apt could install it here, without installing it.
if command -v apt-get >/dev/null && [ -r /var/lib/dpkg/status ]; then
  apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install the package"; }
  grep -E '^(Inst|Conf) korvel-studio' "$work/apt.log"
fi
echo "packaging: OK"
