#!/usr/bin/env python3
"""The layering check finds each kind of breach: run on copies of a small tree, each with one breach
laid over it, it fails and names the file, the line, the include (or the cycle) and the rule; on the
tree itself it passes and still counts the includes it checked across libraries.

    layering_check_test.py <check_layering.py> <fixture folder: tree/ and planted/<case>/>
"""
import os
import shutil
import sys
import tempfile

from check_case import check_case

# (case, violations, what the output holds); "clean" is the tree alone.
CASES = (
    ("clean", 0, ["layering: 6 libraries and 2 programs, 17 files, 11 includes across libraries checked"]),
    # An include one floor up is a missing dependency, and with the dependency the other way a cycle.
    ("upward", 2, [
        'core/ZeValue.cpp:3: #include "gui/ZeWidget.h": ze_core does not depend on ze_gui, directly or '
        "through its dependencies (rule: includes follow the declared dependencies)",
        "core/ZeValue.cpp:3: cycle ze_core -> ze_gui -> ze_core: ze_core, ze_gui depend on each other "
        "(ze_core -> ze_gui: include at core/ZeValue.cpp:3; ze_gui -> ze_core: declared at gui/CMakeLists.txt:1) "
        "(rule: no cycle between libraries)",
    ]),
    # A cycle of declarations alone, three libraries long.
    ("cycle", 1, [
        "controls/CMakeLists.txt:1: cycle ze_controls -> ze_gui -> ze_core -> ze_controls: ze_controls, ze_core, "
        "ze_gui depend on each other",
        "ze_core -> ze_controls: declared at core/CMakeLists.txt:1) (rule: no cycle between libraries)",
    ]),
    # The model includes a control it may link with: the within-library rule, not the dependencies.
    ("headless", 1, [
        'plugin/parameters/ZeParameter.cpp:3: #include "controls/ZeKnob.h": plugin/ outside plugin/editors/ '
        "includes nothing of controls/ (rule: the headless plug-in model)",
    ]),
    # A test's header-only helper is checked for the test program that includes it, against its DEPS.
    ("program", 1, [
        'tests/gui/ZeGuiTestSupport.h:4: #include "controls/ZeKnob.h": ze_gui_tests does not depend on '
        "ze_controls, directly or through its dependencies (included into ze_gui_tests)",
    ]),
    # A library takes nothing from the test programs: neither a program's header nor a header-only helper.
    ("foreign", 2, [
        'app/Application.cpp:4: #include "tests/gui/ZeGuiTestSupport.h": ze_app includes a header of no library',
        'app/Application.cpp:5: #include "tests/gui/ZeWidgetProbe.h": ze_app includes a header of the program '
        "ze_gui_tests (rule: includes follow the declared dependencies)",
    ]),
)


def main():
    script, fixtures = sys.argv[1], sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for case, count, expected in CASES:
            tree = os.path.join(work, case)
            shutil.copytree(os.path.join(fixtures, "tree"), tree)
            if case != "clean":
                shutil.copytree(os.path.join(fixtures, "planted", case), tree, dirs_exist_ok=True)
            if not check_case(script, tree, case, count, f", {count} violations\n", expected):
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
