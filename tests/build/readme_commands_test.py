#!/usr/bin/env python3
"""Runs the commands of the README, so that a renamed command or option fails the suite.

Every fenced "sh" block of the README carries a marker comment on the line before it, saying how the
suite treats it:

  <!-- ci: run -->       the block runs as one bash script (stopping at the first failure) in a
                        temporary folder where build/ is this build folder and scripts/, tests/ and
                        assets/ are the sources'; HOME and TMPDIR point into the temporary folder
  <!-- ci: parse -->     each command names a plug-in (--plugin); it runs with an unknown plug-in
                        instead, which the driver reports only after it has read every option
  <!-- ci: list -->      each command is a ctest call; it runs with -N and must select some tests
  <!-- ci: no: why -->   not run (it builds or starts the whole suite, or opens the editor)

and two other blocks are compared with what they quote:

  <!-- ci: usage -->                  the "text" block is the driver's usage, as it prints it
  <!-- ci: example <source file> -->  the "cpp" block is the file's text between its lines
                                      "// [README example begin]" and "// [README example end]"

An "sh" block without a marker fails, so that every new command is given its treatment.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

UNKNOWN_PLUGIN = "QqNoSuchPlugin"
MARKER = re.compile(r"^<!-- ci: (run|parse|list|usage|example [^ ]+|no: .+) -->$")
FENCE = re.compile(r"^```(\w*)$")


def blocks(readme):
    """(line number, marker or None, language, text) of every fenced block."""
    lines = readme.splitlines()
    found = []
    i = 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if not fence or not fence.group(1):
            i += 1
            continue
        marker = MARKER.match(lines[i - 1]) if i > 0 else None
        end = i + 1
        while end < len(lines) and lines[end] != "```":
            end += 1
        found.append((i + 1, marker.group(1) if marker else None, fence.group(1), "\n".join(lines[i + 1:end]) + "\n"))
        i = end + 1
    return found


def commands(text):
    """The block's commands: continuation lines joined, comments after the command dropped."""
    joined = text.replace("\\\n", " ")
    result = []
    for line in joined.splitlines():
        line = re.sub(r"\s+#.*$", "", line).strip()
        if line and not line.startswith("#"):
            result.append(line)
    return result


def scratch(source, build):
    """A temporary folder whose build/ is the build folder and whose source folders are the sources'."""
    folder = tempfile.mkdtemp(prefix="ze_readme_")
    os.symlink(build, os.path.join(folder, "build"))
    for name in ("scripts", "tests", "assets"):
        os.symlink(os.path.join(source, name), os.path.join(folder, name))
    os.makedirs(os.path.join(folder, "home"))
    env = dict(os.environ, HOME=os.path.join(folder, "home"), TMPDIR=folder)
    env.pop("XDG_DATA_HOME", None)
    return folder, env


def run(args, cwd, env, shell_text=None):
    if shell_text is not None:
        args = ["bash", "-euo", "pipefail", "-c", shell_text]
    done = subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def check(source, build):
    with open(os.path.join(source, "README.md"), encoding="utf-8") as handle:
        readme = handle.read()
    tools = os.path.join(build, "tools", "ze_plugin_tools")
    failures = []
    counts = {}
    for line, marker, language, text in blocks(readme):
        kind = marker.split(" ")[0] if marker else None
        where = "README.md:%d" % line
        if language == "sh" and kind not in ("run", "parse", "list", "no:"):
            failures.append("%s: an sh block without its ci marker" % where)
            continue
        if kind is None:
            continue
        counts[kind] = counts.get(kind, 0) + 1
        if kind == "usage":
            code, out, err = run([tools], build, os.environ)
            if code != 2 or err != text:
                failures.append("%s: the usage block differs from the driver's usage (exit %d):\n%s" % (where, code, err))
        elif kind == "example":
            path = marker.split(" ", 1)[1]
            with open(os.path.join(source, path), encoding="utf-8") as handle:
                compiled = handle.read()
            match = re.search(r"// \[README example begin\]\n(.*?)// \[README example end\]\n", compiled, re.S)
            if match is None or match.group(1) != text:
                failures.append("%s: the example block differs from %s between its marker lines" % (where, path))
        elif kind == "run":
            folder, env = scratch(source, build)
            code, out, err = run(None, folder, env, text)
            if code != 0:
                failures.append("%s: the block ended with %d:\n%s\n%s%s" % (where, code, text, out, err))
            shutil.rmtree(folder, ignore_errors=True)
        elif kind == "parse":
            for command in commands(text):
                words = command.split()
                if "--plugin" not in words or not words[0].endswith("ze_plugin_tools"):
                    failures.append("%s: %s names no plug-in of the driver" % (where, command))
                    continue
                words[words.index("--plugin") + 1] = UNKNOWN_PLUGIN
                folder, env = scratch(source, build)
                code, out, err = run(words, folder, env)
                if "hasn't been found" not in out + err:
                    failures.append("%s: %s was not read whole (exit %d):\n%s%s" % (where, command, code, out, err))
                shutil.rmtree(folder, ignore_errors=True)
        elif kind == "list":
            for command in commands(text):
                words = command.split()
                if words[0] != "ctest":
                    failures.append("%s: %s is no ctest call" % (where, command))
                    continue
                code, out, err = run(words + ["-N"], build, os.environ)
                total = re.search(r"Total Tests: (\d+)", out)
                if code != 0 or total is None or int(total.group(1)) == 0:
                    failures.append("%s: %s selects no test:\n%s%s" % (where, command, out, err))
    for kind in ("run", "parse", "list", "usage", "example"):
        if counts.get(kind, 0) == 0:
            failures.append("no block marked ci: %s" % kind)
    for failure in failures:
        print(failure)
    print("%s; %d failures" % (", ".join("%d %s" % (n, k) for k, n in sorted(counts.items())), len(failures)))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    arguments = parser.parse_args()
    return check(os.path.abspath(arguments.source), os.path.abspath(arguments.build))


if __name__ == "__main__":
    sys.exit(main())
