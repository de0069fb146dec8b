#!/usr/bin/env python3
"""The link check finds a library that takes a symbol from a library above it, and libraries that
need each other's symbols: on a tree of three floors and a library beside them, built into tiny
archives of one-line sources, it passes as built, fails and names the library, the symbol and the
definer when one source calls upward, fails on the cycle when the callee depends on the caller, and
treats its list of known breaches as check_layering.py does (known passes, stale fails, the written
list passes read again).

    link_check_test.py <check_links.py> <C++ compiler> <ar>
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from check_cases import check_case  # noqa: E402  (beside this script)

LISTS = {
    "CMakeLists.txt": "project(LinkFixture LANGUAGES CXX)\n"
                      "add_subdirectory(low)\nadd_subdirectory(mid)\nadd_subdirectory(high)\nadd_subdirectory(side)\n",
    "low/CMakeLists.txt": "ze_add_library(ze_low FOLDER low)\n",
    "mid/CMakeLists.txt": "ze_add_library(ze_mid FOLDER mid DEPS ze_low)\n",
    "high/CMakeLists.txt": "ze_add_library(ze_high FOLDER high DEPS ze_mid)\n",
    "side/CMakeLists.txt": "ze_add_library(ze_side FOLDER side DEPS ze_low)\n",
}
# Every library's source: high calls down two floors, mid and side one; mid also calls an inline
# function that low and side both emit (weak), which resolves from the floor below.
SOURCES = {
    "low/Low.cpp": "inline int ZeShared() { return 4; } int ZeLow() { return ZeShared(); }",
    "mid/Mid.cpp": "int ZeLow(); int ZeShared(); int ZeMid() { return ZeLow() + ZeShared(); }",
    "high/High.cpp": "int ZeLow(); int ZeMid(); int ZeHigh() { return ZeMid() + ZeLow(); }",
    "side/Side.cpp": "int ZeLow(); inline int ZeShared() { return 4; } int ZeSide() { return ZeLow() + ZeShared(); }",
}
UPWARD_MID = "inline int ZeShared() { return 4; } int ZeMid(); int ZeLow() { return ZeShared(); } "\
             "int ZeLowAgain() { return ZeMid(); }"
KNOWN = "ze_low -> ze_mid: ZeMid()\ncycle: ze_low, ze_mid\n"

# (case, sources replaced, baseline, violations, what the output holds)
CASES = (
    ("clean", {}, None, 0, ["links: 4 libraries read, 5 undefined symbols resolved among them, 0 known breaches"]),
    # A call to the library beside, which the caller does not depend on: the upward call alone.
    ("beside", {"mid/Mid.cpp": "int ZeSide(); int ZeMid() { return ZeSide(); }"}, None, 1, [
        "mid/libze_mid.a(Mid.cpp.o): ZeSide(): ze_mid needs it, and only ze_side defines it, which ze_mid does not "
        "depend on (rule: no symbol from a library above)",
    ]),
    # One floor up, to a library that depends on the caller: the upward call and the cycle.
    ("cycle", {"low/Low.cpp": UPWARD_MID}, None, 2, [
        "low/libze_low.a(Low.cpp.o): ZeMid(): ze_low needs it, and only ze_mid defines it, which ze_low does not "
        "depend on (rule: no symbol from a library above)",
        "low/libze_low.a(Low.cpp.o): cycle ze_low -> ze_mid -> ze_low: ze_low, ze_mid need each other's symbols "
        "(ze_low -> ze_mid: ZeMid(); ze_mid -> ze_low: ZeLow()) (rule: no cycle between libraries through symbols)",
    ]),
    ("known", {"low/Low.cpp": UPWARD_MID}, KNOWN, 0, [
        "known: cycle: ze_low, ze_mid: cycle ze_low -> ze_mid -> ze_low",
        "known: ze_low -> ze_mid: 1 symbol, e.g. ZeMid() (at low/libze_low.a(Low.cpp.o))",
        ", 2 known breaches, 0 violations",
        "known breaches by library pair: cycle: ze_low, ze_mid 1, ze_low -> ze_mid 1",
    ]),
    ("stale", {}, KNOWN, 2, [
        "scripts/link_baseline.txt:1: stale: remove it: ze_low -> ze_mid: ZeMid() no longer occurs "
        "(rule: the known breaches only shrink)",
        "scripts/link_baseline.txt:2: stale: remove it: cycle: ze_low, ze_mid no longer occurs",
    ]),
    ("write", {"low/Low.cpp": UPWARD_MID}, None, 0, ["wrote 2 known breaches to scripts/link_baseline.txt",
                                                     ", 2 known breaches, 0 violations"]),
)


def build(tree, compiler, ar, sources):
    for rel, text in {**LISTS, **sources}.items():
        os.makedirs(os.path.join(tree, os.path.dirname(rel)), exist_ok=True)
        with open(os.path.join(tree, rel), "w") as f:
            f.write(text + "\n")
    for rel in sources:
        folder, name = os.path.split(rel)
        out = os.path.join(tree, "build", folder)
        os.makedirs(out, exist_ok=True)
        obj = os.path.join(out, name + ".o")
        subprocess.run([compiler, "-c", "-O0", "-o", obj, os.path.join(tree, rel)], check=True)
        subprocess.run([ar, "qc", os.path.join(out, f"libze_{folder}.a"), obj], check=True)


def main():
    script, compiler, ar = sys.argv[1:4]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for case, replaced, baseline, count, expected in CASES:
            tree = os.path.join(work, case)
            build(tree, compiler, ar, {**SOURCES, **replaced})
            if baseline is not None:
                os.makedirs(os.path.join(tree, "scripts"))
                with open(os.path.join(tree, "scripts", "link_baseline.txt"), "w") as f:
                    f.write(baseline)
            if not check_case(script, tree, case, count, expected, written_again=", 2 known breaches, 0 violations\n"):
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
