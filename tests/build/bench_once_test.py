#!/usr/bin/env python3
"""Runs every benchmark of the benchmark program once, so that a benchmark that throws or crashes fails
the suite: the first instance of each benchmark (its first arguments), one short run each
(--benchmark_min_time=0), all in one process. The other instances of a benchmark differ only in their
arguments; a whole run of them takes long (some play audio in real time for a minute).
"""
import argparse
import re
import subprocess
import sys

ERE_SPECIAL = set(".[]()*+?{}|^$\\")


def escape(name):
    return "".join("\\" + c if c in ERE_SPECIAL else c for c in name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    arguments = parser.parse_args()
    listed = subprocess.run([arguments.program, "--benchmark_list_tests"], stdout=subprocess.PIPE, check=True,
                            timeout=120).stdout.decode().splitlines()
    first = {}
    for name in filter(None, (line.strip() for line in listed)):
        first.setdefault(name.split("/")[0], name)
    names = list(first.values())
    pattern = "^(" + "|".join(escape(n) for n in names) + ")$"
    done = subprocess.run([arguments.program, "--benchmark_min_time=0", "--benchmark_filter=" + pattern],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = done.stdout.decode(errors="replace")
    ran = [n for n in names if re.search(r"^" + re.escape(n) + r"(_mean|_median|_stddev|_cv)?\s", out, re.M)]
    missing = [n for n in names if n not in ran]
    errors = [line for line in out.splitlines() if "ERROR OCCURRED" in line]
    if done.returncode != 0 or missing or errors:
        for line in errors:
            print(line)
        print(out[-4000:])
        print("the benchmark program ended with %d; %d of %d benchmarks ran; the first that did not: %s"
              % (done.returncode, len(ran), len(names), missing[0] if missing else "-"))
        return 1
    print("%d benchmarks ran once" % len(names))
    return 0


if __name__ == "__main__":
    sys.exit(main())
