#!/usr/bin/env python3
"""The layering check finds each kind of breach: run on copies of a small tree, each with one breach
laid over it, it fails and names the file, the line, the include (or the cycle) and the rule; on the
tree itself it passes and still counts the includes it checked across libraries. A breach its list
of known breaches holds passes, a listed breach that no longer occurs fails, and the list it writes
passes when read again.

    layering_check_test.py <check_layering.py> <fixture folder: tree/ and planted/<case>/>
"""
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from check_cases import check_case  # noqa: E402  (beside this script)

# (case, the planted folders laid over the tree, violations, what the output holds); "clean" is the
# tree alone.
CASES = (
    ("clean", (), 0, ["layering: 12 libraries and 3 programs, 36 files, 47 includes checked, 28 across libraries, "
                      "0 known breaches, 0 violations"]),
    # An include one floor up is a missing dependency, and with the dependency the other way a cycle.
    ("upward", ("upward",), 2, [
        'core/ZeValue.cpp:3: #include "gui/ZeWidget.h": ze_core does not depend on ze_gui, directly or '
        "through its dependencies (rule: includes follow the declared dependencies)",
        "core/ZeValue.cpp:3: cycle ze_core -> ze_gui -> ze_core: ze_core, ze_gui depend on each other "
        "(ze_core -> ze_gui: include at core/ZeValue.cpp:3; ze_gui -> ze_core: declared at gui/CMakeLists.txt:1) "
        "(rule: no cycle between libraries)",
    ]),
    # The same with angle brackets: a header of the tree on the include path (a system header is not).
    ("angle", ("angle",), 2, [
        "core/ZeValue.cpp:3: #include <gui/ZeWidget.h>: ze_core does not depend on ze_gui, directly or "
        "through its dependencies (rule: includes follow the declared dependencies)",
        "core/ZeValue.cpp:3: cycle ze_core -> ze_gui -> ze_core",
    ]),
    # A cycle of declarations alone, three libraries long.
    ("cycle", ("cycle",), 1, [
        "controls/CMakeLists.txt:1: cycle ze_controls -> ze_gui -> ze_core -> ze_controls: ze_controls, ze_core, "
        "ze_gui depend on each other",
        "ze_core -> ze_controls: declared at core/CMakeLists.txt:1) (rule: no cycle between libraries)",
    ]),
    # The model includes a control it may link with: the within-library rule, not the dependencies.
    ("headless", ("headless",), 1, [
        'plugin/parameters/ZeParameter.cpp:3: #include "controls/ZeKnob.h": plugin/ outside its editors/ folders '
        "includes nothing of controls/ (rule: controls, dialogs and graphs only in editors/)",
    ]),
    # The model takes the value bindings (their own library, which the tree's parameter includes) and
    # nothing of gui/.
    ("binding", ("binding",), 1, [
        'plugin/parameters/ZeParameter.cpp:3: #include "gui/ZeWidget.h": the model (plugin/ outside editors/) '
        "includes nothing of gui/ (rule: the headless model)",
    ]),
    # The modulation and hosting models are headless too, in sub-folders as well (the tree's
    # hosting/multiband/editors/ includes the same knob).
    ("modulation", ("modulation",), 1, [
        'modulation/ZeLFO.cpp:3: #include "controls/ZeKnob.h": modulation/ outside its editors/ folders includes '
        "nothing of controls/ (rule: controls, dialogs and graphs only in editors/)",
    ]),
    ("hosting", ("hosting",), 1, [
        "hosting/multiband/ZeBandSplit.cpp:3: #include <controls/ZeKnob.h>: hosting/ outside its editors/ folders "
        "includes nothing of controls/ (rule: controls, dialogs and graphs only in editors/)",
    ]),
    # A folder of the model that is not an editors/ folder includes a dialog.
    ("dialogs", ("dialogs",), 1, [
        'plugin/state/ZeStore.cpp:4: #include "dialogs/ZeDialog.h": plugin/ outside its editors/ folders '
        "includes nothing of dialogs/ (rule: controls, dialogs and graphs only in editors/)",
    ]),
    # The model reaches no editors/ folder, its own library's or another's.
    ("editors", ("editors",), 1, [
        'modulation/ZeLFO.cpp:3: #include "plugin/editors/ZeParameterEditor.h": the model (modulation/ outside '
        "editors/) includes nothing of plugin/editors/ (rule: the headless model)",
    ]),
    # A test's header-only helper is checked for the test program that includes it, against its DEPS.
    ("program", ("program",), 1, [
        'tests/gui/ZeGuiTestSupport.h:4: #include "controls/ZeKnob.h": ze_gui_tests does not depend on '
        "ze_controls, directly or through its dependencies (included into ze_gui_tests)",
    ]),
    # A library takes nothing from the test programs: neither a program's header nor a header-only helper.
    ("foreign", ("foreign",), 2, [
        'app/Application.cpp:4: #include "tests/gui/ZeGuiTestSupport.h": ze_app includes a header of no library',
        'app/Application.cpp:5: #include "tests/gui/ZeWidgetProbe.h": ze_app includes a header of the program '
        "ze_gui_tests (rule: includes follow the declared dependencies)",
    ]),
    # An include through a macro is the include of the header it names: defined in the file, or in
    # a header of the tree it includes (there as a macro naming another).
    ("macro", ("macro",), 2, [
        'plugin/parameters/ZeParameter.cpp:4: #include ZE_PROBE_H ("controls/ZeKnob.h"): plugin/ outside its '
        "editors/ folders includes nothing of controls/ (rule: controls, dialogs and graphs only in editors/)",
        "plugin/state/ZeStore.cpp:5: #include ZE_STORE_DIALOG (<dialogs/ZeDialog.h>): plugin/ outside its editors/ "
        "folders includes nothing of dialogs/ (rule: controls, dialogs and graphs only in editors/)",
    ]),
    # A macro the check cannot resolve (defined nowhere it reads, or function-like) hides the header
    # from every rule: a breach in the product; the test programs may (the planted test does).
    ("macro-unknown", ("macro-unknown",), 2, [
        "plugin/state/ZeStore.cpp:5: #include ZE_STORE_HEADER: an include through a macro that neither "
        "plugin/state/ZeStore.cpp nor a header of the tree it includes defines as a header's name; write the "
        "header's path (rule: an include names its header)",
        "plugin/state/ZeStore.cpp:6: #include ZE_STRINGIFY(dialogs/ZeDialog.h): an include through a macro",
    ]),
    # SDL2's headers, however written (the tree's platform/ and its tests include them), only in platform/.
    ("sdl", ("sdl",), 3, [
        'gui/ZeWidget.cpp:3: #include "SDL.h": only platform/ includes SDL2\'s headers; gui/ goes through the '
        "platform layer (rule: SDL headers only in platform/)",
        "modulation/ZeLFO.cpp:4: #include ZE_CLOCK_HEADER (<SDL_timer.h>): only platform/ includes SDL2's headers",
        "plugin/state/ZeStore.cpp:4: #include <SDL2/SDL.h>: only platform/ includes SDL2's headers; plugin/ goes",
    ]),
    # The custom GUI's item model takes the list models, the value bindings and the GUI definitions
    # (the tree's model does), and nothing else of the control tree, the designer or the run-time.
    ("customgui", ("customgui",), 3, [
        'customgui/model/ZeCustomGUIItem.cpp:4: #include "customgui/designer/ZeCustomGUIArrangement.h": the '
        "custom GUI's item model (customgui/model/) includes nothing of customgui/designer/ (rule: the custom "
        "GUI's item model)",
        'customgui/model/ZeCustomGUIItem.cpp:5: #include "customgui/runtime/ZeCustomEditor.h": the custom GUI\'s '
        "item model (customgui/model/) includes nothing of customgui/runtime/ but customgui/runtime/ZeGUIDefinition.h",
        'customgui/model/ZeCustomGUIItem.cpp:6: #include "gui/ZeWidget.h": the custom GUI\'s item model '
        "(customgui/model/) includes nothing of gui/ (rule: the custom GUI's item model)",
    ]),
    # A breach the baseline lists is known and passes; a listed breach that no longer occurs fails.
    ("known", ("headless", "known"), 0, [
        'known: plugin/parameters/ZeParameter.cpp:3: #include "controls/ZeKnob.h": plugin/ outside',
        ", 1 known breaches, 0 violations",
        "known breaches by rule and library: controls, dialogs and graphs only in editors/ 1 (ze_plugin 1)",
    ]),
    ("stale", ("stale",), 1, [
        "scripts/layering_baseline.txt:2: stale: remove it: plugin/parameters/ZeParameter.cpp: controls/ZeKnob.h "
        "no longer occurs (rule: the known breaches only shrink)",
    ]),
    # --write-baseline makes every breach known (a cycle stays a violation).
    ("write", ("headless", "upward"), 1, [
        "wrote 2 known breaches to scripts/layering_baseline.txt",
        ", 2 known breaches, 1 violations",
        "cycle ze_core -> ze_gui -> ze_core",
    ]),
)


def main():
    script, fixtures = sys.argv[1], sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for case, planted, count, expected in CASES:
            tree = os.path.join(work, case)
            shutil.copytree(os.path.join(fixtures, "tree"), tree)
            for folder in planted:
                shutil.copytree(os.path.join(fixtures, "planted", folder), tree, dirs_exist_ok=True)
            if not check_case(script, tree, case, count, expected, written_again=", 2 known breaches, 1 violations\n"):
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
