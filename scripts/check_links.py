#!/usr/bin/env python3
"""Checks that every library links without the libraries above it: the symbols it uses come from
itself, from the libraries it depends on, or from outside the project (the system's libraries).

The includes of a library can follow its floor while its objects still call upward: a member
defined in a file of a higher floor, an inline function that a header above emits. Only the final
link of a program, which takes every library, then resolves the call. This script reads the static
archives of the build (nm, once an archive, in parallel) and, for every symbol a library's objects
leave undefined and do not define themselves, finds the project's libraries that define it:

  - when none of them is in the library's dependency closure (as the CMake lists declare it, read
    by check_layering.py), the library needs a library above it: a breach;
  - libraries that reach each other through such symbols form a cycle: a breach too.

Known breaches: scripts/link_baseline.txt lists them, one a line as "library -> defining library:
symbol" (C++ names demangled) or "cycle: library, library ...". A listed breach is reported as known
and passes; one not listed fails; a listed breach that no longer occurs fails ("stale: remove
it"), so the list only shrinks. --write-baseline rewrites it from the build.

    check_links.py [--root DIR] [--build DIR] [--nm NM] [--baseline FILE] [--write-baseline]

Prints the known breaches by pair of libraries, then every violation, then the figures; exits with 1
when there is a violation, or when a library of the tree has no archive in the build.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering as layering  # noqa: E402  (beside this script)

# The symbol kinds nm shows for a definition another object can link to: global (upper case) but
# undefined (U) and debugging (N), and GNU's unique globals (u) and indirect functions (i).
# "W" and "V" are weak definitions (inline functions, template instances); lower case "w" and "v"
# are weak references, which may stay undefined.
DEFINED = set("ABCDGRSTVW") | {"u", "i"}
WEAK = {"V", "W"}
# "<value or blanks> <kind> <name>" after the "archive:member:" prefix of nm -A.
NM_LINE = re.compile(r"^(?P<member>[^:]*):(?:[0-9A-Fa-f]+)? +(?P<kind>\S) (?P<name>.+)$")

UPWARD = "no symbol from a library above"
CYCLE = "no cycle between libraries through symbols"


class Archive:
    """The symbols of one library's archive: what it defines and what it leaves undefined."""

    def __init__(self, name, path):
        self.name = name
        self.path = path
        self.strong = set()         # defined, not weak
        self.weak = set()           # defined weak only
        self.unique = set()         # of the strong, GNU's unique globals (the statics of inline functions)
        self.where = {}             # strong symbol -> the first member that defines it
        self.undefined = {}         # symbol -> the first member that needs it

    def read(self, nm):
        run = subprocess.run([nm, "-A", "-C", self.path], capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError(f"{nm} {self.path}: {run.stderr.strip()}")
        prefix = len(self.path) + 1
        for line in run.stdout.splitlines():
            m = NM_LINE.match(line[prefix:])
            if m is None:
                continue
            kind, name = m.group("kind"), m.group("name")
            if kind == "U":
                self.undefined.setdefault(name, m.group("member"))
            elif kind in DEFINED:
                (self.weak if kind in WEAK else self.strong).add(name)
                if kind not in WEAK:
                    self.where.setdefault(name, m.group("member"))
                if kind == "u":
                    self.unique.add(name)
        self.weak -= self.strong
        for name in self.strong | self.weak:
            self.undefined.pop(name, None)
        return self


def archive_path(build, target):
    """Where the build puts a library's archive: beside the binary folder of the list that made it."""
    lists = target.where.rsplit(":", 1)[0]
    return os.path.join(build, os.path.dirname(lists), f"lib{target.name}.a")


def read_archives(project, build, nm):
    """(name -> Archive of every built library, names of the libraries with no archive)."""
    found, missing = {}, []
    for name, target in sorted(project.targets.items()):
        if not target.is_library:
            continue
        path = archive_path(build, target)
        if os.path.isfile(path):
            found[name] = Archive(name, path)
        else:
            missing.append(name)
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        list(pool.map(lambda a: a.read(nm), found.values()))
    return found, missing


class LinkCheck:
    def __init__(self, project, archives, build):
        self.project = project
        self.archives = archives
        self.build = build
        self.closure = layering.reachable(project)
        self.definers = {}          # symbol -> [(library, weak)]
        for archive in archives.values():
            for symbol in archive.strong:
                self.definers.setdefault(symbol, []).append((archive.name, False))
            for symbol in archive.weak:
                self.definers.setdefault(symbol, []).append((archive.name, True))
        self.resolved = 0
        self.edges = {name: {} for name in archives}    # library -> library -> (symbol, member)
        self.violations = []

    def choose(self, libraries):
        """The library that gives the symbol: a strong definition first, then the lowest floor."""
        return min(libraries, key=lambda d: (d[1], len(self.closure[d[0]]), d[0]))[0]

    def run(self):
        for name, archive in sorted(self.archives.items()):
            shown = os.path.relpath(archive.path, self.build)
            for symbol, member in sorted(archive.undefined.items()):
                definers = self.definers.get(symbol)
                if not definers:
                    continue
                self.resolved += 1
                below = [d for d in definers if d[0] in self.closure[name]]
                giver = self.choose(below or definers)
                self.edges[name].setdefault(giver, (symbol, member))
                if not below:
                    self.violations.append(layering.Violation(
                        f"{shown}({member})", symbol, UPWARD,
                        f"{name} needs it, and only {', '.join(sorted({d[0] for d in definers}))} defines it, "
                        f"which {name} does not depend on", f"{name} -> {giver}: {symbol}"))
        self.violations.extend(self.cycles())

    def cycles(self):
        """One violation per group of libraries that reach each other through symbols."""
        groups = layering.strongly_connected(self.edges)
        violations = []
        for group in groups:
            path = layering.shortest_cycle(self.edges, group)
            steps = "; ".join(f"{a} -> {b}: {self.edges[a][b][0]}" for a, b in zip(path, path[1:]))
            member = self.edges[path[0]][path[1]][1]
            where = f"{os.path.relpath(self.archives[path[0]].path, self.build)}({member})"
            violations.append(layering.Violation(where, "cycle " + " -> ".join(path), CYCLE,
                                                 f"{', '.join(group)} need each other's symbols ({steps})",
                                                 "cycle: " + ", ".join(group)))
        return violations


BASELINE_HEADING = (
    "The symbols that libraries take from libraries above them today, one a line as",
    "\"library -> defining library: symbol\", and the cycles they make (read by scripts/check_links.py: a",
    "breach listed here passes as known, one not listed fails, and a line that no longer occurs fails as",
    "stale, so the list only shrinks). After a build of a changed tree, rewrite it with",
    "    python3 scripts/check_links.py --build build --write-baseline",
    "and look at the difference: it may lose lines, never gain any.",
)


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--root", default=here, help="the source tree (default: the one this script is in)")
    parser.add_argument("--build", help="the build folder (default: build/ of the tree)")
    parser.add_argument("--nm", default="nm", help="the nm program (default: nm)")
    parser.add_argument("--baseline", help="the known breaches (default: scripts/link_baseline.txt of the tree; "
                                           "a missing file knows none)")
    parser.add_argument("--write-baseline", action="store_true", help="write every breach as known, then check")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    build = os.path.realpath(args.build or os.path.join(root, "build"))
    path = args.baseline or os.path.join(root, "scripts", "link_baseline.txt")
    shown = os.path.relpath(path, root) if path.startswith(root + os.sep) else path

    project = layering.Project(root)
    project.read()
    archives, missing = read_archives(project, build, args.nm)
    check = LinkCheck(project, archives, build)
    check.run()

    baseline = layering.Baseline(path, shown)
    if args.write_baseline:
        baseline.write(BASELINE_HEADING, [(rule, [v.key for v in check.violations if v.rule == rule])
                                          for rule in (CYCLE, UPWARD)])
        print(f"wrote {len(check.violations)} known breaches to {shown}")
        baseline = layering.Baseline(path, shown)
    known, new, stale = baseline.split(check.violations)
    failures = new + stale
    # A library of the tree that the build has no archive of is not checked: say so and fail (the
    # libraries made by ze_add_library always build; the others only when their folder's option is on).
    unbuilt = [name for name in missing if project.targets[name].folder]
    for name in unbuilt:
        failures.append(layering.Violation(os.path.relpath(archive_path(build, project.targets[name]), build),
                                           name, "every library is read", "no archive: build first"))

    pairs = {}
    for v in known:
        pairs.setdefault(v.key if v.rule == CYCLE else v.key.split(": ", 1)[0], []).append(v)
    for pair, members in sorted(pairs.items()):
        count = f"{len(members)} symbol{'s' if len(members) > 1 else ''}, e.g. " if members[0].rule == UPWARD else ""
        print(f"known: {pair}: {count}{members[0].text} (at {members[0].where})")
    for v in failures:
        print(v)
    not_read = sorted(set(missing) - set(unbuilt))
    print(f"links: {len(archives)} libraries read{f' ({len(not_read)} not built)' if not_read else ''}, "
          f"{check.resolved} undefined symbols resolved among them, {len(known)} known breaches, "
          f"{len(failures)} violations")
    if pairs:
        print("known breaches by library pair: " +
              ", ".join(f"{pair} {len(members)}" for pair, members in
                        sorted(pairs.items(), key=lambda kv: (-len(kv[1]), kv[0]))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
