#!/usr/bin/env bash
# Builds the libraries of the Windows cross build from Debian's own source
# packages (the same versions the Linux build links): libcurl (Schannel TLS),
# libsodium, RE2, utf8proc and GoogleTest, static, into one prefix.
#   scripts/windows-deps.sh [PREFIX]      (default: build-win-deps)
# Quick when the prefix is already complete. Needs the deb-src entries that
# scripts/setup.sh adds for the cross build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
prefix=$(realpath -m "${1:-build-win-deps}")
triple=x86_64-w64-mingw32
jobs=$(nproc)
stamp="$prefix/.complete-1"
[ -f "$stamp" ] && exit 0

work="$prefix/src"
mkdir -p "$work" "$prefix/lib" "$prefix/include"
toolchain="$root/cmake/mingw-w64.cmake"
cmake_common=(-G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

# Unpacks a Debian source package into $work/<name> once (no build dependencies needed).
unpack() {
  local name=$1
  [ -d "$work/$name" ] && return 0
  (cd "$work" && apt-get source -q --download-only "$name" >/dev/null 2>&1)
  local orig
  orig=$(ls "$work"/"${name}"_*.orig.tar.* | head -1)
  mkdir -p "$work/$name"
  tar -xf "$orig" -C "$work/$name" --strip-components=1
}

echo "windows-deps: utf8proc"
unpack utf8proc
"$triple-gcc-posix" -O2 -DUTF8PROC_STATIC -c "$work/utf8proc/utf8proc.c" -o "$work/utf8proc/utf8proc.o"
"$triple-gcc-ar-posix" rcs "$prefix/lib/libutf8proc.a" "$work/utf8proc/utf8proc.o"
cp "$work/utf8proc/utf8proc.h" "$prefix/include/"

echo "windows-deps: libsodium"
unpack libsodium
(cd "$work/libsodium" && { [ -x configure ] || autoreconf -fi >/dev/null 2>&1; } && ./configure -q --host="$triple" CC="$triple-gcc-posix" --prefix="$prefix" \
  --disable-shared --enable-static --disable-dependency-tracking >/dev/null && make -s -j "$jobs" install >/dev/null)

echo "windows-deps: re2"
unpack re2
# Debian's source drops the generated tables: make them from the system's Unicode data.
if [ ! -f "$work/re2/re2/perl_groups.cc" ]; then
  sed -i 's|^_UNICODE_DIR = .*|_UNICODE_DIR = "/usr/share/unicode"|' "$work/re2/re2/unicode.py"
  perl "$work/re2/re2/make_perl_groups.pl" >"$work/re2/re2/perl_groups.cc"
  (cd "$work/re2/re2" && python3 make_unicode_groups.py >unicode_groups.cc && python3 make_unicode_casefold.py >unicode_casefold.cc)
fi
cmake -S "$work/re2" -B "$work/re2/build" "${cmake_common[@]}" -DRE2_BUILD_TESTING=OFF >/dev/null
cmake --build "$work/re2/build" -j "$jobs" --target install >/dev/null

echo "windows-deps: curl"
unpack curl
cmake -S "$work/curl" -B "$work/curl/build" "${cmake_common[@]}" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
  -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_USE_LIBSSH2=OFF \
  -DCURL_USE_LIBPSL=OFF -DENABLE_IPV6=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_DISABLE_LDAP=ON \
  -DHTTP_ONLY=ON >/dev/null
cmake --build "$work/curl/build" -j "$jobs" --target install >/dev/null

echo "windows-deps: googletest"
cmake -S /usr/src/googletest -B "$work/googletest" "${cmake_common[@]}" -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$work/googletest" -j "$jobs" --target install >/dev/null

touch "$stamp"
echo "windows-deps: ready in $prefix"
