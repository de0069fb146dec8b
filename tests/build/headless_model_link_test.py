#!/usr/bin/env python3
"""The plug-in model links without the control tree: on a copy of this build's archives, a call from
each of the model's libraries (ze_plugin, ze_modulation, ze_hosting) to a member of ZeControl that
the control tree's library (ze_gui) defines makes the link check fail, naming the model's library ->
ze_gui. The copy's archive of the model's library gets one object more, a function that calls ZeControl::Invalidate() (or, should that be gone, another
ZeControl member that libze_gui.a defines and the model does not call yet, so that no known breach
covers it), compiled from a one-line source that names the member by its symbol, so no header of
the tree is needed. The copy without that object must pass first,
so that the failure is the call's alone. Should a model's library depend on ze_gui again (directly
or through its dependencies), the call is a call downwards, the check passes and this test fails,
saying so.

    headless_model_link_test.py <check_links.py> <source tree> <build folder> <C++ compiler> <ar> <nm>
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

MODELS, CONTROLS = ("ze_plugin", "ze_modulation", "ze_hosting"), "ze_gui"
PREFERRED = "ZeControl::Invalidate()"
PROBE = "ZeHeadlessModelProbe.cpp"


def control_member(nm, archive, taken):
    """(mangled, demangled) of a ZeControl member function the archive defines (strong) and that the
    model does not take already (so that no known breach covers the probe's call): Invalidate() when
    it can be, else the first in the archive's order."""
    plain = subprocess.run([nm, "--defined-only", archive], capture_output=True, text=True, check=True).stdout
    shown = subprocess.run([nm, "--defined-only", "-C", archive], capture_output=True, text=True, check=True).stdout
    found = []
    for raw, readable in zip(plain.splitlines(), shown.splitlines()):
        a, b = raw.split(" ", 2), readable.split(" ", 2)
        if len(a) == 3 and len(b) == 3 and a[1] == "T" and b[2].startswith("ZeControl::") and "(" in b[2] and \
                b[2] not in taken:
            found.append((a[2], b[2]))
    for mangled, demangled in found:
        if demangled == PREFERRED:
            return mangled, demangled
    return found[0] if found else (None, None)


def run_check(script, root, build, nm):
    run = subprocess.run([sys.executable, "-S", script, "--root", root, "--build", build, "--nm", nm],
                         capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def probe(script, root, build, compiler, ar, nm, project, links, model_name, work):
    """0 when a call from model_name into the control tree fails the link check on a copy of the build."""
    copy = os.path.join(work, "build")
    # The archives in place, as the link check finds them: linked to the build's, but the model's,
    # which is copied to take the probe.
    for name, target in sorted(project.targets.items()):
        source = links.archive_path(build, target) if target.is_library else None
        if source is None or not os.path.isfile(source):
            continue
        placed = links.archive_path(copy, target)
        os.makedirs(os.path.dirname(placed), exist_ok=True)
        if name == model_name:
            shutil.copyfile(source, placed)
        else:
            os.symlink(os.path.realpath(source), placed)
    model = links.archive_path(copy, project.targets[model_name])
    controls = links.archive_path(copy, project.targets[CONTROLS])
    if not os.path.isfile(model) or not os.path.isfile(controls):
        print(f"FAILED: no archive of {model_name} or {CONTROLS} in {build}: build first")
        return 1

    status, output = run_check(script, root, copy, nm)
    if status != 0:
        print("FAILED: the link check fails on the copied archives before the probe is added:\n" + output)
        return 1

    taken = set(links.Archive(model_name, model).read(nm).undefined)
    mangled, member = control_member(nm, controls, taken)
    if mangled is None:
        print(f"FAILED: libze_gui.a defines no ZeControl member function that {model_name} does not call already")
        return 1
    source = os.path.join(work, PROBE)
    with open(source, "w") as f:
        f.write(f'void ZeProbeTarget() __asm__("{mangled}");\nvoid ZeHeadlessModelProbe() {{ ZeProbeTarget(); }}\n')
    obj = os.path.join(work, PROBE + ".o")
    subprocess.run([compiler, "-c", "-O0", "-o", obj, source], check=True)
    subprocess.run([ar, "q", model, obj], check=True)

    status, output = run_check(script, root, copy, nm)
    named = re.search(re.escape(f"lib{model_name}.a({PROBE}.o): {member}: {model_name} needs it, and only "
                                f"{CONTROLS} defines it"), output)
    if status == 1 and named:
        print(f"ok: a call from {model_name} to {member} fails the link check ({model_name} -> {CONTROLS})")
        return 0
    if status == 0:
        print(f"FAILED: the link check passes with {model_name} calling {member}: {model_name} still depends on "
              f"{CONTROLS} (directly or through its dependencies), so the model may reach the control tree:\n"
              + output)
    else:
        print(f"FAILED: the link check fails, but does not name {model_name} -> {CONTROLS} for {member}:\n" + output)
    return 1


def main():
    script, root, build, compiler, ar, nm = sys.argv[1:7]
    sys.path.insert(0, os.path.dirname(os.path.abspath(script)))
    import check_layering as layering  # noqa: E402  (beside the link check)
    import check_links as links  # noqa: E402

    project = layering.Project(os.path.realpath(root))
    project.read()
    failures = 0
    for model_name in MODELS:
        with tempfile.TemporaryDirectory() as work:
            failures += probe(script, root, build, compiler, ar, nm, project, links, model_name, work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
