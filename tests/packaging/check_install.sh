#!/usr/bin/env bash
# check_install.sh BUILD_DIR VERSION: installs the built studio into a
# temporary prefix and checks what a desktop finds there, then builds the .deb
# and checks its control fields, its content and what lintian says of it.
# Nothing is installed on the machine itself: the package is only unpacked
# and its installation simulated, whether or not it is installed already.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d /tmp/korvel-packaging-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== install into a temporary prefix"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
p=$work/prefix
desktop=share/applications/app.korvel.Studio.desktop
for f in bin/korvel-studio $desktop share/metainfo/app.korvel.Studio.metainfo.xml \
         share/icons/hicolor/scalable/apps/korvel-studio.svg share/doc/korvel-studio/copyright \
         share/doc/korvel-studio/changelog.gz share/man/man1/korvel-studio.1.gz; do
  [ -e "$p/$f" ] || fail "not installed: $f"
done
for size in 48 128 256; do
  icon=$p/share/icons/hicolor/${size}x${size}/apps/korvel-studio.png
  [ -e "$icon" ] || fail "icon ${size} not installed"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon ${size}: $(file "$icon")"
done
# The development cloud is a tool of the source tree, never installed.
[ ! -e "$p/bin/korvel-cloud-dev" ] || fail "korvel-cloud-dev was installed"

desktop-file-validate "$p/$desktop"
grep -qx 'Name\[es\]=KORVEL Studio' "$p/$desktop" || fail "no Spanish name"
grep -q '^Comment\[es\]=Convierte grabaciones de pantalla' "$p/$desktop" || fail "no Spanish comment"
# The manual page reads without a complaint and names the batch jobs.
man_warnings=$(man --warnings -l "$p/share/man/man1/korvel-studio.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the manual page: $man_warnings"
zcat "$p/share/man/man1/korvel-studio.1.gz" | grep -q '^.SH TRABAJOS POR LOTES' || fail "the manual page lacks the batch jobs"
zcat "$p/share/doc/korvel-studio/changelog.gz" | head -1 | grep -q "^korvel-studio ($version) " || fail "the changelog is not of $version"
appstreamcli validate --no-net --explain "$p/share/metainfo/app.korvel.Studio.metainfo.xml"
# The metainfo names the desktop entry that was installed, and the release is this build's.
grep -q '<launchable type="desktop-id">app.korvel.Studio.desktop</launchable>' "$p/share/metainfo/app.korvel.Studio.metainfo.xml" ||
  fail "the metainfo does not name app.korvel.Studio.desktop"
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
for r in chromium gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-pipewire fonts-noto-color-emoji fonts-noto-cjk; do
  echo "$recommends" | tr ',' '\n' | grep -q "^ *$r\b" || fail "Recommends lacks $r"
done
echo "$depends" | grep -q chromium && fail "chromium must be a recommendation, not a dependency"
dpkg-deb -c "$deb" >"$work/content"
for f in ./usr/bin/korvel-studio ./usr/share/applications/app.korvel.Studio.desktop ./usr/share/doc/korvel-studio/copyright \
         ./usr/share/metainfo/app.korvel.Studio.metainfo.xml ./usr/share/icons/hicolor/256x256/apps/korvel-studio.png; do
  grep -q " $f\$" "$work/content" || fail "package lacks $f"
done
# Unpacked (not installed), the packaged program runs.
dpkg-deb -x "$deb" "$work/root"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/korvel-studio" --version)
[ "$out" = "korvel-studio $version" ] || fail "packaged --version printed: $out"
# The program is built with the distribution's hardening: full RELRO with
# BIND_NOW, and the checked (fortified) library calls.
# (Read whole first: grep -q leaving early would make readelf fail under pipefail.)
readelf -d -lW --dyn-syms "$work/root/usr/bin/korvel-studio" >"$work/elf.txt"
grep -Eq 'FLAGS.*BIND_NOW' "$work/elf.txt" || fail "the program is not linked with BIND_NOW"
grep -q GNU_RELRO "$work/elf.txt" || fail "the program has no RELRO"
grep -q '__[a-z_]*_chk@' "$work/elf.txt" || fail "the program has no fortified calls"
# lintian, as the distribution checks a package: no error and no warning.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log"
  fail "lintian found errors or warnings"
}
cat "$work/lintian.log"
# Whether apt could install it here, without installing it. --reinstall: a
# machine where this version is already installed plans the same installation.
if command -v apt-get >/dev/null && [ -r /var/lib/dpkg/status ]; then
  apt-get install --simulate --reinstall --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install the package"; }
  grep -E '^(Inst|Conf) korvel-studio' "$work/apt.log" || { cat "$work/apt.log"; fail "apt planned no installation of korvel-studio"; }
fi
echo "packaging: OK"
