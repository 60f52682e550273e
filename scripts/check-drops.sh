#!/usr/bin/env bash
# Errors dropped on purpose in src/ go through base::IgnoreError with their
# reason (src/base/error.h), so every drop can be found by its name. A `(void)`
# or `static_cast<void>` cast, or `std::ignore =`, would hide one without it:
# this prints the file:line of each and fails. Comments and texts are not read.
#   bash scripts/check-drops.sh [ROOT]   (ROOT defaults to this checkout)
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
[[ -d "$root/src" ]] || { echo "check-drops: no src/ in $root" >&2; exit 2; }

# file:line:code with texts emptied and the line comment cut off, then the casts in what is left.
found=$(cd "$root" && grep -rnE --include='*.cpp' --include='*.cc' --include='*.h' --include='*.hpp' \
          '\(void\)|static_cast<void>|std::ignore' src |
        sed -E 's#"([^"\\]|\\.)*"#""#g; s#//.*$##' |
        grep -E '^[^:]+:[0-9]+:.*(^|[^A-Za-z0-9_])(\(void\)|static_cast<void>|std::ignore[[:space:]]*=)' || true)

if [[ -n "$found" ]]; then
  echo "$found"
  echo "check-drops: an error dropped without base::IgnoreError(err, \"why\") (or a value cast to void:" \
       "give it a name with [[maybe_unused]])" >&2
  exit 1
fi
echo "check-drops: no (void) drops in src/"
