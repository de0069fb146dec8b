"""What the tests of the checks (layering, link and conventions) share: one case run on
its tree and judged by its output."""
import subprocess
import sys


def run_check(script, tree, *options):
    """(exit status, output) of the check script run on the tree."""
    run = subprocess.run([sys.executable, "-S", script, "--root", tree, *options], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def check_case(script, tree, case, count, expected, written_again=None, figure=None):
    """Runs the check on tree and prints "ok: case" or what went wrong; True when it went right: the
    check fails exactly when count > 0, counts count violations and prints every text of expected.
    The case "write" runs it with --write-baseline, and then again without: that run must say
    written_again (the list it wrote, read back). A check that counts its breaches in a figure of its
    own gives that figure, which the output must hold instead of the violations count."""
    status, output = run_check(script, tree, *(["--write-baseline"] if case == "write" else []))
    problems = []
    if status != (1 if count else 0):
        problems.append(f"exit status {status}")
    if figure is not None:
        if figure not in output:
            problems.append(f"no figure {figure.strip()!r}")
    elif f", {count} violations\n" not in output:
        problems.append(f"not {count} violations")
    problems += [f"no line holding: {text}" for text in expected if text not in output]
    if case == "write":
        _, again = run_check(script, tree)
        if written_again not in again:
            problems.append(f"the written baseline read again, no line holding {written_again}: " + again)
    if problems:
        print(f"FAILED: {case}: " + "; ".join(problems) + "; the check said:\n" + output)
        return False
    print(f"ok: {case}")
    return True
