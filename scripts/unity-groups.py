#!/usr/bin/env python3
"""Splits a library's sources into units of a few files that may be compiled together.

A library compiles as units of several source files each (cmake/Velomar.cmake): most of a file's
compile time went into parsing the same standard and project headers again. Files compiled
together share their anonymous namespaces, so two files that give a file-local name twice must
land in different units: a second definition does not compile, and two functions of one name
with different parameters would become overloads, where a call may quietly take the other
file's function. A macro defined in a source file reaches every file after it in its unit, so
it counts as a name as well, and so do the names a file's own project headers declare: a
file-local name of one file hides a header's function of that name from a file after it.
Explicit instantiations of one template stay apart too: clang rejects a member instantiated twice
in one unit, once by name and once with its whole class.

Usage: unity-groups.py <size> <listing>, where each line of the listing file is "<library>:<source>".
Prints "<library>:<unit>:<source>" for each source, in the listing's order.
"""
import importlib.util
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
_spec = importlib.util.spec_from_file_location("check_test_names", HERE / "check-test-names.py")
_names = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_names)

MACRO = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)")
# The later names of "constexpr int kOn = 33, kOff = 34;" (the first one is a declaration's own).
MORE_DECLARATORS = re.compile(r",\s*([A-Za-z_]\w*)\s*=(?!=)")
# "template class Of<A>;" or "template bool Of<A>::Blit(...);": the template's name.
INSTANTIATION = re.compile(r"^\s*template\s+(?!<)(?:[^;(<]*?\s)?([A-Za-z_]\w*)\s*<")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ROOT = HERE.parent
_header_names = {}


def header_names(header):
    if header not in _header_names:
        path = ROOT / header
        _header_names[header] = set(_names.declarations(path)) if path.is_file() else set()
    return _header_names[header]


def names(path):
    """(own, seen): the file's own namespace-scope names and macros, less those its project
    headers declare (a definition of a header's function is no file-local name), and the names of
    those headers."""
    own = set(_names.declarations(path))
    seen = set()
    for line in path.read_text(encoding="latin-1").splitlines():
        include = INCLUDE.match(line)
        if include:
            seen |= header_names(include.group(1))
            continue
        match = MACRO.match(line)
        if match:
            own.add(match.group(1))
            continue
        match = INSTANTIATION.match(line)
        if match:
            own.add("template " + match.group(1))
        elif line[:1].isalpha() and "=" in line:
            own.update(MORE_DECLARATORS.findall(line))
    return own - seen, seen


def groups(size, sources):
    """Greedy, in the order given (files of one folder stay together): each file joins the first
    unit with room where no file-local name meets a name of another file, its own or its headers'."""
    units = []  # [own names, header names, file count]
    for source in sources:
        own, seen = names(pathlib.Path(source))
        for index, unit in enumerate(units):
            if unit[2] < size and not (own & (unit[0] | unit[1])) and not (unit[0] & (own | seen)):
                unit[0] |= own
                unit[1] |= seen
                unit[2] += 1
                yield index, source
                break
        else:
            units.append([own, seen, 1])
            yield len(units) - 1, source


def main():
    size = int(sys.argv[1])
    libraries = {}
    for line in pathlib.Path(sys.argv[2]).read_text().splitlines():
        library, _, source = line.partition(":")
        if source:
            libraries.setdefault(library, []).append(source)
    for library, sources in libraries.items():
        for index, source in groups(size, sources):
            print(f"{library}:{index}:{source}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
