#!/usr/bin/env python3
"""The member check finds a member defined outside its class's library: on a tree of three floors,
built into tiny archives, it passes as built (members beside their classes; weak inline members,
template instances and namespace functions defined anywhere), fails and names the class, the member,
the defining library and the class's library when a library above defines a member function, a
static data member or a member of a class a macro makes, or holds the body of another library's
nested class, and treats its list of known breaches as check_layering.py does (known passes, stale
fails, the written list passes read again).

    member_check_test.py <check_members.py> <C++ compiler> <ar>
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from check_cases import check_case  # noqa: E402  (beside this script)

LISTS = {
    "CMakeLists.txt": "project(MemberFixture LANGUAGES CXX)\n"
                      "add_subdirectory(low)\nadd_subdirectory(mid)\nadd_subdirectory(high)\n",
    "low/CMakeLists.txt": "ze_add_library(ze_low FOLDER low)\n",
    "mid/CMakeLists.txt": "ze_add_library(ze_mid FOLDER mid DEPS ze_low)\n",
    "high/CMakeLists.txt": "ze_add_library(ze_high FOLDER high DEPS ze_mid)\n",
}
# The low floor's classes: one with a nested class it defines itself and one it only declares, a
# class template, a class a macro makes, and a namespace of helpers.
LOW_HEADER = """#pragma once
namespace ze::detail
{
int Helper();
}
class ZeLow
{
public:
    struct Inside
    {
        int Depth() const;
    };
    struct Part;
    int Value() const;
    int Extra() const;
    int Fast() const;
    static int s_count;
};
template <class T> struct ZeBox
{
    T Get() const { return T(); }
};
#define ZE_SHAPE(Name) \\
    struct Name        \\
    {                  \\
        int Area() const; \\
    }
ZE_SHAPE(ZeSquare);
"""
MID_HEADER = """#pragma once
#include "low/ZeLow.h"
class ZeMid
{
public:
    int Value() const;
};
"""
SOURCES = {
    "low/ZeLow.h": LOW_HEADER,
    "low/ZeLow.cpp": '#include "low/ZeLow.h"\nint ZeLow::s_count = 1;\nint ZeLow::Value() const { return 1; }\n'
                     "int ZeLow::Extra() const { return 2; }\nint ZeLow::Inside::Depth() const { return 3; }\n"
                     "int ZeSquare::Area() const { return 4; }\nint ze::detail::Helper() { return 5; }\n",
    "mid/ZeMid.h": MID_HEADER,
    # An inline member of the floor below, a template instance and a helper of the floor below's
    # namespace: weak or no member, defined anywhere.
    "mid/ZeMid.cpp": '#include "mid/ZeMid.h"\ninline int ZeLow::Fast() const { return 6; }\n'
                     "template struct ZeBox<int>;\nnamespace ze::detail\n{\nint MidHelper() { return 7; }\n}\n"
                     "int ZeMid::Value() const { return ZeLow().Fast() + ZeBox<long>().Get(); }\n",
    "high/ZeHigh.cpp": '#include "mid/ZeMid.h"\nint ZeHigh() { return ZeMid().Value(); }\n',
}
UPWARD = {"high/ZeHigh.cpp": SOURCES["high/ZeHigh.cpp"] + "int ZeLow::Extra2() const { return 8; }\n"}
KNOWN = "ZeLow::Extra2: ze_high (ze_low)\nZeLow::Part: ze_mid (ze_low)\n"
NESTED = {"mid/ZeMid.h": MID_HEADER + "struct ZeLow::Part\n{\n    int Size() const;\n};\n",
          "mid/ZeMid.cpp": SOURCES["mid/ZeMid.cpp"] + "int ZeLow::Part::Size() const { return 9; }\n"}


def low_with(declaration):
    """The low header with one more member declared in ZeLow's body."""
    return {"low/ZeLow.h": LOW_HEADER.replace("    static int s_count;\n", "    static int s_count;\n" + declaration)}


# (case, sources replaced, baseline, violations, what the output holds)
CASES = (
    ("clean", {}, None, 0, ["members: 3 libraries read, 5 classes, 6 members defined, 0 known breaches, "
                            "0 violations"]),
    # A member function of the floor below defined above it.
    ("member", {**low_with("    int Extra2() const;\n"), **UPWARD}, None, 1, [
        "high/libze_high.a(ZeHigh.cpp.o): ZeLow::Extra2() const: defined in ze_high, while the body of ZeLow is in "
        "low/ZeLow.h:6 (ze_low) (rule: every member is defined in its class's library)",
    ]),
    # A static data member, and a member of a class that a macro makes.
    ("static-and-macro", {**low_with("    static int s_limit;\n"),
                          "high/ZeHigh.cpp": SOURCES["high/ZeHigh.cpp"] +
                          "int ZeLow::s_limit = 3;\nint ZeSquare::Area() const { return 4; }\n",
                          "low/ZeLow.cpp": SOURCES["low/ZeLow.cpp"].replace(
                              "int ZeSquare::Area() const { return 4; }\n", "")}, None, 2, [
        "high/libze_high.a(ZeHigh.cpp.o): ZeLow::s_limit: defined in ze_high, while the body of ZeLow is in "
        "low/ZeLow.h:6 (ze_low)",
        "high/libze_high.a(ZeHigh.cpp.o): ZeSquare::Area() const: defined in ze_high, while the body of ZeSquare is "
        "in low/ZeLow.h:29 (ze_low)",
    ]),
    # The body of a nested class in the floor above (its members beside it are then no breach).
    ("nested", NESTED, None, 1, [
        "mid/ZeMid.h:8: class ZeLow::Part: its body is in ze_mid, while the body of ZeLow is in low/ZeLow.h:6 "
        "(ze_low) (rule: a nested class has its body in its outer class's library)",
    ]),
    ("known", {**low_with("    int Extra2() const;\n"), **UPWARD, **NESTED}, KNOWN, 0, [
        "known: ZeLow: ze_high (ze_low): 1: Extra2",
        "known: ZeLow: ze_mid (ze_low): 1: Part",
        ", 2 known breaches, 0 violations",
        "known breaches by class and library pair: ZeLow: ze_high (ze_low) 1, ZeLow: ze_mid (ze_low) 1",
    ]),
    ("stale", {}, KNOWN, 2, [
        "scripts/member_baseline.txt:1: stale: remove it: ZeLow::Extra2: ze_high (ze_low) no longer occurs "
        "(rule: the known breaches only shrink)",
        "scripts/member_baseline.txt:2: stale: remove it: ZeLow::Part: ze_mid (ze_low) no longer occurs",
    ]),
    ("write", {**low_with("    int Extra2() const;\n"), **UPWARD, **NESTED}, None, 0, [
        "wrote 2 known breaches to scripts/member_baseline.txt", ", 2 known breaches, 0 violations"]),
)


def build(tree, compiler, ar, sources):
    for rel, text in {**LISTS, **sources}.items():
        os.makedirs(os.path.join(tree, os.path.dirname(rel)), exist_ok=True)
        with open(os.path.join(tree, rel), "w") as f:
            f.write(text)
    for rel in sources:
        if not rel.endswith(".cpp"):
            continue
        folder, name = os.path.split(rel)
        out = os.path.join(tree, "build", folder)
        os.makedirs(out, exist_ok=True)
        obj = os.path.join(out, name + ".o")
        subprocess.run([compiler, "-std=c++20", "-c", "-O0", "-I", tree, "-o", obj, os.path.join(tree, rel)],
                       check=True)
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
                with open(os.path.join(tree, "scripts", "member_baseline.txt"), "w") as f:
                    f.write(baseline)
            if not check_case(script, tree, case, count, expected, written_again=", 2 known breaches, 0 violations\n"):
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
