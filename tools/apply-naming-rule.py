#!/usr/bin/env python3
"""Renames free functions that break the naming rule of docs/style.md.

A free function a header in src/ declares is PascalCase, unless its name is
one the product's documented vocabulary fixes (docs/style.md lists them; the
list is read from that file). The tool finds the camelCase ones with Universal
Ctags, renames each at word boundaries across src/, tests/, bench/ and fuzz/
(in code and comments, never inside string literals: a bridge method or a
JSON key keeps its text), and prints the rename list with what it skipped:

- names kept by the vocabulary;
- functions of a `detail` or anonymous namespace (internal to their header);
- names that clash: also a method, member, variable or parameter name, used
  after `.` or `->` (a library's member) or `::` of another library (std::bind),
  or whose PascalCase form already names something else.

  tools/apply-naming-rule.py [--dry-run] [ROOT]

Run it on a clean tree, then build and run the tests: the renames are one commit.
"""

import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys

CODE_DIRS = ("src", "tests", "bench", "fuzz")
CODE_EXTS = (".h", ".hpp", ".cpp", ".cc")
FUNCTION_KINDS = {"function", "prototype"}


def code_files(root):
    for top in CODE_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if d not in ("node_modules", "build")]
            for name in sorted(filenames):
                if name.endswith(CODE_EXTS):
                    yield os.path.join(dirpath, name)


def ctags(paths, kinds):
    if not shutil.which("ctags"):
        sys.exit("apply-naming-rule: Universal Ctags is needed (apt-get install universal-ctags)")
    out = subprocess.run(
        ["ctags", "--output-format=json", "--language-force=C++", f"--kinds-C++={kinds}",
         "--fields=+KZSs", "-f", "-", "-L", "-"],
        input="\n".join(paths), capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") == "tag":
            yield tag


def kept_names(root):
    """The names listed under "Kept names" in docs/style.md, one `name` each."""
    text = open(os.path.join(root, "docs", "style.md"), encoding="utf-8").read()
    section = re.search(r"^## Kept names\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    if not section:
        sys.exit("apply-naming-rule: docs/style.md has no \"## Kept names\" section")
    return set(re.findall(r"`([A-Za-z_]\w*)`", section.group(1)))


def pascal(name):
    return name[0].upper() + name[1:]


def is_camel(name):
    return name[0].islower() and not name.startswith("operator")


def is_internal(scope):
    parts = (scope or "").split("::")
    return any(p == "detail" or p.startswith("__anon") for p in parts)


# Code and comments, and the string and character literals between them
# (raw strings included), so renames never touch a literal's text.
LITERAL = re.compile(r'R"(?P<delim>[^(\s]{0,16})\((?:.|\n)*?\)(?P=delim)"'
                     r'|"(?:\\.|[^"\\\n])*"'
                     r"|'(?:\\.|[^'\\\n])*'")


def split_literals(text):
    pos = 0
    for m in LITERAL.finditer(text):
        # a digit separator (1'000) is no character literal
        if m.group(0).startswith("'") and m.start() > 0 and text[m.start() - 1].isalnum():
            continue
        yield False, text[pos:m.start()]
        yield True, m.group(0)
        pos = m.end()
    yield False, text[pos:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--dry-run", action="store_true", help="print the list, change nothing")
    parser.add_argument("--only", action="append", default=[], metavar="PREFIX",
                        help="rename only functions declared in headers under PREFIX (src/render...); repeatable")
    args = parser.parse_args()
    root = args.root

    files = list(code_files(root))
    headers = [f for f in files if f.startswith(os.path.join(root, "src") + os.sep) and f.endswith((".h", ".hpp"))]
    keep = kept_names(root)

    # Free functions the headers of src/ declare.
    free = collections.defaultdict(set)  # name -> headers
    internal = set()
    for tag in ctags(headers, "fp"):
        if tag.get("scopeKind") not in (None, "namespace"):
            continue
        name = tag["name"]
        if is_internal(tag.get("scope")):
            internal.add(name)
            continue
        free[name].add(os.path.relpath(tag["path"], root))
    internal -= set(free)

    # Every other use of a name in the code: methods, members, variables,
    # parameters, types... anything but a free function of a namespace.
    other = collections.defaultdict(set)
    for tag in ctags(files, "*"):
        kind, scope_kind = tag.get("kind"), tag.get("scopeKind")
        if kind in FUNCTION_KINDS and scope_kind in (None, "namespace"):
            continue
        if kind in ("header", "using"):
            continue
        other[tag["name"]].add(kind)

    texts = {f: open(f, encoding="utf-8").read() for f in files}
    code = {f: "".join(part for lit, part in split_literals(t) if not lit) for f, t in texts.items()}
    # Words of the code, but not a test suite's name (TEST(Suite, Case) makes
    # the class Suite_Case_Test: a function of that name does not clash).
    words = collections.Counter()
    for c in code.values():
        words.update(re.findall(r"\b[A-Za-z_]\w*\b", re.sub(r"\bTEST(?:_F|_P)?\(\s*\w+", "TEST(", c)))

    renames, skipped = {}, collections.defaultdict(list)
    for name in sorted(n for n in free if is_camel(n)):
        target = pascal(name)
        if name in keep:
            skipped["kept by the vocabulary"].append(name)
        elif other.get(name):
            skipped["also a " + "/".join(sorted(other[name])) + " name"].append(name)
        elif any(re.search(r"(?:\.|->)\s*" + name + r"\b", c) for c in code.values()):
            skipped["also used as a member (.x or ->x)"].append(name)
        elif any(re.search(r"\b(?!korvel\b)(?:std|fmt|httplib|nlohmann|testing)::" + name + r"\b", c)
                 for c in code.values()):
            skipped["also a library's name"].append(name)
        elif words[target] or target in other or target in free:
            skipped[f"{target} already names something"].append(name)
        elif args.only and not any(h.startswith(tuple(args.only)) for h in free[name]):
            skipped["outside --only"].append(name)
        else:
            renames[name] = target

    pascal_count = sum(1 for n in free if not is_camel(n))
    print(f"free functions in src/ headers: {len(free)} ({pascal_count} PascalCase, {len(free) - pascal_count} camelCase)")
    print(f"internal (detail or anonymous namespace), left as they are: {len(internal)}")
    print(f"renamed: {len(renames)}")
    for old, new in sorted(renames.items()):
        print(f"  {old} -> {new}    ({', '.join(sorted(free[old]))})")
    for why, names in sorted(skipped.items()):
        print(f"skipped, {why}: {len(names)}")
        print("  " + " ".join(names))
    if args.dry_run or not renames:
        return

    pattern = re.compile(r"\b(" + "|".join(map(re.escape, sorted(renames, key=len, reverse=True))) + r")\b")
    changed = 0
    for f, text in texts.items():
        out = "".join(part if lit else pattern.sub(lambda m: renames[m.group(1)], part)
                      for lit, part in split_literals(text))
        if out != text:
            with open(f, "w", encoding="utf-8") as fh:
                fh.write(out)
            changed += 1
    print(f"files changed: {changed}")


if __name__ == "__main__":
    main()
