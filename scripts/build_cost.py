#!/usr/bin/env python3
"""Reports what a build cost, from ninja's own log (<build>/.ninja_log).

Run it after a cold build (an empty build folder, the compiler cache off) to see where the compile
time goes: summed seconds per library and per kind of step (sources, tests, header checks, kernel
tier copies, precompiled headers, generators, links), the slowest translation units, and the
summed milliseconds per line of the tree's C++ (its .cpp, .h and .inl files), a figure that stays
comparable as the code grows.

    scripts/build_cost.py [build-folder] [--top N]

The times are wall-clock seconds of each step as ninja recorded them, so a build run with more jobs
than cores inflates them; build with as many jobs as cores for figures worth comparing.
"""
import argparse
import os
import re
import sys
from collections import defaultdict


def read_log(path):
    """The last record of every output: a rebuilt output replaces its older lines. A step with
    several outputs (a generator's files, each also under its absolute name) logs one line per
    output with the same times and command hash; it counts once, under its first output."""
    records = {}
    with open(path, encoding="utf-8", errors="replace") as log:
        header = log.readline()
        if not header.startswith("# ninja log"):
            sys.exit(f"{path}: not a ninja log")
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            start, end, output, command = int(fields[0]), int(fields[1]), fields[3], fields[4]
            records[output] = (start, end, command)
    steps = {}
    seen = set()
    for output, (start, end, command) in records.items():
        if (start, end, command) not in seen:
            seen.add((start, end, command))
            steps[output] = (start, end)
    return steps


# <folder>/CMakeFiles/<target>.dir/<object path>
TARGET = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/(.*)$")


def classify(output):
    """Returns (kind, owner) of one ninja output."""
    match = TARGET.search(output)
    if not match:
        if output.endswith((".a", ".so")) or "/" not in output or os.path.basename(output).startswith(("ze_", "zevellumareditor", "zerfpack", "zestylegen", "zefiltericons")):
            return "links", os.path.basename(output)
        return "generators", os.path.basename(output)
    target, obj = match.groups()
    if not obj.endswith(".o") and not obj.endswith(".gch"):
        return "other", target
    if obj.endswith(".gch") or "cmake_pch" in obj:
        kind = "precompiled headers"
    elif "/header_check/" in obj or target.endswith("_header_check"):
        kind = "header checks"
        target = target[: -len("_header_check")] if target.endswith("_header_check") else target
    elif "/kernel_tiers/" in obj:
        kind = "kernel tier copies"
    elif output.startswith("tests/") or target.endswith("_tests") or target in ("ze_test_main",):
        kind = "tests"
    elif output.startswith("bench/"):
        kind = "benchmarks"
    elif output.startswith(("generators/", "fuzz/")):
        kind = "generators"
    else:
        kind = "sources"
    return kind, target


def source_folder(build):
    """The source folder the build folder was configured from, or None."""
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as cache:
            for line in cache:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return None


def cpp_lines(root):
    """Lines of the C++ files (.cpp, .h, .inl) below the folder, outside build folders and the
    repository's own files."""
    lines = 0
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [name for name in subfolders
                         if not name.startswith(".") and not os.path.exists(os.path.join(folder, name, "CMakeCache.txt"))]
        for name in files:
            if name.endswith((".cpp", ".h", ".inl")):
                with open(os.path.join(folder, name), "rb") as source:
                    lines += source.read().count(b"\n")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build", help="the build folder (default: build)")
    parser.add_argument("--top", type=int, default=10, help="how many of the slowest units to list")
    args = parser.parse_args()

    steps = read_log(os.path.join(args.build, ".ninja_log"))
    if not steps:
        sys.exit("the log holds no steps")
    by_kind = defaultdict(float)
    by_owner = defaultdict(float)
    count_kind = defaultdict(int)
    units = []
    for output, (start, end) in steps.items():
        seconds = (end - start) / 1000.0
        kind, owner = classify(output)
        by_kind[kind] += seconds
        count_kind[kind] += 1
        by_owner[owner] += seconds
        if output.endswith((".o", ".gch")):
            units.append((seconds, output))
    total = sum(by_kind.values())
    span = (max(e for _, e in steps.values()) - min(s for s, _ in steps.values())) / 1000.0

    print(f"{len(steps)} steps, {total:.0f} s summed, {span:.0f} s from the first step to the last")
    root = source_folder(args.build)
    lines = cpp_lines(root) if root and os.path.isdir(root) else 0
    if lines:
        print(f"{lines} lines of C++, {1000 * total / lines:.2f} ms summed per line")
    print("\nby kind:")
    for kind, seconds in sorted(by_kind.items(), key=lambda item: -item[1]):
        print(f"  {kind:22} {seconds:8.1f} s  {100 * seconds / total:5.1f} %  {count_kind[kind]:5} steps")
    print("\nby library or program:")
    for owner, seconds in sorted(by_owner.items(), key=lambda item: -item[1]):
        if seconds >= 0.5:
            print(f"  {owner:34} {seconds:8.1f} s")
    print(f"\nthe {args.top} slowest translation units:")
    for seconds, output in sorted(units, reverse=True)[: args.top]:
        print(f"  {seconds:7.1f} s  {output}")


if __name__ == "__main__":
    main()
