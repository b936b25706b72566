#!/usr/bin/env python3
"""Fails when two files of one test program declare the same name at namespace scope.

A test program compiles its files together, several to a translation unit (cmake/Velomar.cmake),
so their anonymous namespaces are one. A name declared twice then either does not compile, or,
for functions of different parameters, becomes an overload set in which a call may quietly take
the other file's function. The check looks at lines that start in the first column (the
project's formatting puts namespace-scope declarations there) of each test program's files and
of its folder's tests/support/. Allowed: a support header and its own source file, and the same
type alias or outside declaration written alike in several files.
"""
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SKIP_DIRS = {"build", ".git"}

TYPE = re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:class|struct|union|enum class|enum)\s+([A-Za-z_]\w*)\b(?!\s*;)")
ALIAS = re.compile(r"^(?:template\s*<[^>]*>\s*)?using\s+([A-Za-z_]\w*)\s*=")
VARIABLE = re.compile(
    r"^(?!return|else|case|goto|class |struct |union |enum )(?:(?:inline|static|constexpr|const|extern|thread_local)\s+)*[\w:<>,\*& ]+?[\s\*&]([A-Za-z_]\w*)\s*"
    r"(?:\[[^\]]*\])?\s*(?:=|\{|;)")
FUNCTION = re.compile(
    r"^(?!return|else|case|namespace|TEST|INSTANTIATE|using namespace)"
    r"(?:(?:inline|static|constexpr|const|extern|\[\[nodiscard\]\])\s+)*(?:template\s*<[^>]*>\s*)?"
    r"[A-Za-z_][\w:<>,\*& ]*?[\s\*&]([A-Za-z_]\w*)\s*\((?!\*)")
IGNORED = {"operator", "main", "override", "const"}


def declarations(path):
    """Name -> first declaring line, for the namespace-scope declarations of one file."""
    found = {}
    for line in path.read_text(encoding="latin-1").splitlines():
        if not line or line[0] in " \t#/}{)" or line.startswith(("namespace", "using namespace")):
            continue
        for pattern in (TYPE, ALIAS, VARIABLE, FUNCTION):
            match = pattern.match(line)
            if match:
                name = match.group(1)
                if name not in IGNORED:
                    found.setdefault(name, line.strip())
                break
    return found


def programs():
    """Each test program's files: tests/*.cpp or tests/slow/*.cpp, with tests/support/."""
    for tests in sorted(ROOT.rglob("tests")):
        if not tests.is_dir() or SKIP_DIRS & set(tests.relative_to(ROOT).parts):
            continue
        support = sorted((tests / "support").glob("*.cpp")) + sorted((tests / "support").glob("*.h"))
        for own in (tests, tests / "slow"):
            sources = sorted(own.glob("*.cpp"))
            if sources:
                yield own.relative_to(ROOT), sources + support


def main():
    faults = []
    for program, files in programs():
        seen = collections.defaultdict(dict)
        for path in files:
            for name, line in declarations(path).items():
                seen[name][path] = line
        for name, where in sorted(seen.items()):
            stems = {path.with_suffix("") for path in where}
            if len(stems) < 2:
                continue
            lines = set(where.values())
            if len(lines) == 1 and (ALIAS.match(next(iter(lines))) or next(iter(lines)).startswith("extern ")):
                continue
            names = ", ".join(str(path.relative_to(ROOT)) for path in where)
            faults.append(f"{program}: '{name}' is declared in {names}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print("Files compiled into one test program need names of their own (rename one of them).",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
