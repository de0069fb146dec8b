#!/usr/bin/env python3
"""Chooses, for each header check, the precompiled tier of headers it may start from.

Each header must compile alone. Most of a header check's time is parsing the headers it includes,
so the checks start from a precompiled header (a tier) when that gives the same result as
compiling the header alone: when the header reaches every header of the tier by itself, none of
the tier's project headers reaches the header, and every project file it reaches keeps its
#include lines above its first declaration (so that no file uses a name before including what
declares it). Then everything the tier holds is parsed in the check alone too, and the header
itself still comes after it, on its own; a file of its reach that used a name without including
what declares it would fail its own check, which starts from no more than that file reaches. A
header whose includes this script cannot follow for certain (an include it cannot find, an
include by macro, an include under a condition) is compiled alone.

    header_check_tiers.py --root DIR --tiers FILE --cache FILE --output FILE header... -- compiler flags...

--tiers lists one tier a line, "<precompiled header> <header names...>", the largest first; a
name with a "/" is a project header (relative to --root), any other a standard header. --output
receives one line per header, "<header>;<precompiled header>" or "<header>;-" for one compiled
alone; it is written only when its content changes. The compiler and flags after
"--" list what each standard header reaches (-M), once per header and flags (kept in --cache).
The choice is made at each configure, as the unity batches are: an edit that removes an include
from a header is judged again at the next configure.
"""
import argparse
import concurrent.futures
import functools
import json
import os
import re
import subprocess
import sys

from unity_batches import store_json, write_plan

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(?:"([^"]+)"|<([^>]+)>|(.*))')
CONDITIONAL = re.compile(r"^[ \t]*#[ \t]*(if|ifdef|ifndef)\b")
END_CONDITIONAL = re.compile(r"^[ \t]*#[ \t]*endif\b")
ALLOWED_DIRECTIVE = re.compile(r"^[ \t]*#[ \t]*(if|ifdef|ifndef|elif|else|endif|pragma)")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/")
LINE_COMMENT = re.compile(r"//.*")
STANDARD_HEADER = re.compile(r"/c\+\+/[0-9]+/([^/]+)$")

SCANNED = {}  # path: what scan() found, or the Unknown it raised


class Unknown(Exception):
    """An include this script cannot follow: the header is compiled alone."""


def scan(path):
    """The project includes, the system includes and whether the file keeps its #include lines
    above its first declaration (comments, blank lines and the conditional, #pragma and #include
    directives may come before it; anything else counts as a declaration). Once per file."""
    if path not in SCANNED:
        try:
            SCANNED[path] = scan_file(path)
        except Unknown as unknown:
            SCANNED[path] = unknown
    if isinstance(SCANNED[path], Unknown):
        raise SCANNED[path]
    return SCANNED[path]


def scan_file(path):
    quoted, system = [], []
    ordered = True
    code = False
    comment = False
    depth = 0
    with open(path, encoding="utf-8", errors="replace") as source:
        for raw in source:
            line = raw.rstrip("\n")
            if not comment and "/" not in line and "#" not in line:
                # No comment and no directive: a declaration unless blank (most lines of a file).
                if line.strip():
                    code = True
                continue
            if comment:
                end = line.find("*/")
                if end < 0:
                    continue
                line = line[end + 2:]
                comment = False
            line = BLOCK_COMMENT.sub("", line)
            start = line.find("/*")
            if start >= 0:
                line = line[:start]
                comment = True
            line = LINE_COMMENT.sub("", line)
            if not line.strip():
                continue
            m = INCLUDE.match(line)
            if m:
                if depth:
                    raise Unknown(f"{path}: an include under a condition")
                if m.group(3) is not None:
                    raise Unknown(f"{path}: an include by macro")
                (quoted if m.group(1) else system).append(m.group(1) or m.group(2))
                if code:
                    ordered = False
                continue
            if CONDITIONAL.match(line):
                depth += 1
            elif END_CONDITIONAL.match(line):
                depth = max(depth - 1, 0)
            if ALLOWED_DIRECTIVE.match(line):
                continue
            code = True
    return quoted, system, ordered


def project_reach(header, include_dirs):
    """Every project file the header reaches and the system headers they include."""
    files, system = set(), set()
    pending = [os.path.realpath(header)]
    while pending:
        path = pending.pop()
        if path in files:
            continue
        files.add(path)
        quoted, included, ordered = scan(path)
        if not ordered:
            raise Unknown(f"{path}: a declaration above an include")
        system.update(included)
        for name in quoted:
            found = resolve(os.path.dirname(path), tuple(include_dirs), name)
            if found is None:
                raise Unknown(f"{path}: {name} not found")
            pending.append(found)
    return files, system


@functools.lru_cache(maxsize=None)
def resolve(folder, include_dirs, name):
    """The real path of the file an include of name finds from a file in folder, or None. The same
    includes recur in most headers: each is looked up once."""
    for candidate_folder in (folder,) + include_dirs:
        candidate = os.path.join(candidate_folder, name)
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    return None


def system_reach(name, compiler):
    """The files a system header reaches when it is included alone, or None if it is not found."""
    result = subprocess.run(compiler + ["-M", "-x", "c++", "-"], input=f"#include <{name}>\n",
                            capture_output=True, text=True)
    if result.returncode:
        return None
    return sorted(token for token in result.stdout.replace("\\\n", " ").split()[1:] if token != "-")


def main():
    arguments, compiler = sys.argv[1:], []
    if "--" in arguments:
        split = arguments.index("--")
        arguments, compiler = arguments[:split], arguments[split + 1:]
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--tiers", required=True)
    parser.add_argument("--cache", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("headers", nargs="*")
    args = parser.parse_args(arguments)

    tiers = []
    with open(args.tiers, encoding="utf-8") as listing:
        for line in listing:
            fields = line.split()
            if fields:
                tiers.append((fields[0], fields[1:]))

    key = " ".join(compiler)
    cache = {}
    if os.path.exists(args.cache):
        try:
            with open(args.cache, encoding="utf-8") as stored:
                cache = json.load(stored).get(key, {})
        except ValueError:
            cache = {}

    reaches = {}
    for header in args.headers:
        try:
            reaches[header] = project_reach(header, [args.root])
        except Unknown:
            reaches[header] = None

    wanted = sorted({name for reach in reaches.values() if reach for name in reach[1]} - cache.keys())
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        for name, files in zip(wanted, pool.map(lambda name: system_reach(name, compiler), wanted)):
            cache[name] = files
    if wanted:
        store_json(args.cache, {key: cache})

    # A tier's project headers and every project file they reach (None when one cannot be followed).
    holds = []
    for pch, names in tiers:
        project = [os.path.realpath(os.path.join(args.root, name)) for name in names if "/" in name]
        try:
            reached = set().union(*(project_reach(path, [args.root])[0] for path in project))
        except (Unknown, OSError):
            reached = None
        holds.append((pch, [name for name in names if "/" not in name], set(project), reached))

    lines = []
    for header in args.headers:
        choice = "-"
        reach = reaches[header]
        if reach is not None and all(cache.get(name) is not None for name in reach[1]):
            files = {path for name in reach[1] for path in cache[name]}
            standard = {m.group(1) for m in map(STANDARD_HEADER.search, files) if m}
            own = os.path.realpath(header)
            for pch, names, project, reached in holds:
                if (standard.issuperset(names) and reached is not None and project.issubset(reach[0])
                        and own not in reached):
                    choice = pch
                    break
        lines.append(f"{header};{choice}")
    write_plan(args.output, lines)


if __name__ == "__main__":
    main()
