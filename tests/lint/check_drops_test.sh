#!/usr/bin/env bash
# scripts/check-drops.sh on small trees: every kind of cast is caught with its
# file and line; IgnoreError, comments and `f(void)` are not.
set -euo pipefail
check="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/mod"

cat > "$tmp/src/mod/clean.cpp" <<'CPP'
// A comment may say (void)call(); it is not code.
int count(void);
void tidy() { base::IgnoreError(base::RemoveFile(p), "tidying (void) in a reason"); }
const char* text = "a (void) inside a text";  // (void)x;
CPP
bash "$check" "$tmp" > "$tmp/out" || { cat "$tmp/out"; echo "FAIL: a clean tree was refused"; exit 1; }

cat > "$tmp/src/mod/drops.cpp" <<'CPP'
void a() {
  (void)base::RemoveFile(p);
  if (x) (void) save();
  static_cast<void>(page.Close(ctx));
  std::ignore = writeIndex();
  (void)unused;
}
CPP
if bash "$check" "$tmp" > "$tmp/out" 2>&1; then cat "$tmp/out"; echo "FAIL: drops were let through"; exit 1; fi
for line in 2 3 4 5 6; do
  grep -q "^src/mod/drops.cpp:$line:" "$tmp/out" || { cat "$tmp/out"; echo "FAIL: line $line not named"; exit 1; }
done
if grep -q "clean.cpp" "$tmp/out"; then cat "$tmp/out"; echo "FAIL: the clean file was named"; exit 1; fi
echo "check-drops: all cases pass"
