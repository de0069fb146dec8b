"""What the fixture tests of the tree checks share: one run of a check on a tree, judged."""
import subprocess
import sys


def check_case(script, tree, case, count, figure, expected):
    """Runs `script --root tree` and prints "ok: case", or "FAILED: case" with what went wrong and the
    check's output; true when the check exits 1 exactly when count (the breaches planted) is not 0, its
    output holds the figure (the count as the check prints it) and every expected text."""
    run = subprocess.run([sys.executable, "-S", script, "--root", tree], capture_output=True, text=True)
    output = run.stdout + run.stderr
    problems = []
    if run.returncode != (1 if count else 0):
        problems.append(f"exit status {run.returncode}")
    if figure not in output:
        problems.append(f"no figure {figure.strip()!r}")
    problems += [f"no line holding: {text}" for text in expected if text not in output]
    if problems:
        print(f"FAILED: {case}: " + "; ".join(problems) + "; the check said:\n" + output)
        return False
    print(f"ok: {case}")
    return True
