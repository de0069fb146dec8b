#!/usr/bin/env python3
"""Runs the commands of the README, so that a renamed command or option fails the suite.

Every fenced "sh" block of the README carries a marker comment on the line before it, saying how the
suite treats it:

  <!-- ci: run -->       the block runs as one bash script (stopping at the first failure) in a
                        temporary folder that stands for the clone: build/ is this build folder and
                        every other entry is the sources'; HOME and TMPDIR point into the temporary
                        folder, and the block must leave nothing behind in the folder it runs in
  <!-- ci: entry NAME --> as "run", but by the suite's entry NAME (which runs this script with
                        --entry NAME), for a block that takes long enough to deserve an entry of its own
  <!-- ci: parse -->     each command names a plug-in (--plugin); it runs with an unknown plug-in
                        instead, which the driver reports only after it has read every option
  <!-- ci: list -->      each command is a ctest call, run from the temporary folder with -N: it
                        must select some tests, and it writes its log into a copy of build/'s
                        entries, never into the log of the run of ctest that runs this script
  <!-- ci: no: why -->   not run (it builds or starts the whole suite, or opens the editor)

and two other blocks are compared with what they quote:

  <!-- ci: usage -->                  the "text" block is the driver's usage, as it prints it
  <!-- ci: example <source file> -->  the "cpp" (or "cmake") block is the file's text between its
                                      lines "// [README example begin]" and "// [README example
                                      end]" ("#" instead of "//" in a CMake file)

An "sh" block without a marker fails, so that every new command is given its treatment. Prose lines
(outside blocks and tables) are at most 110 characters long.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

UNKNOWN_PLUGIN = "QqNoSuchPlugin"
MARKER = re.compile(r"^<!-- ci: (run|parse|list|usage|example [^ ]+|entry [^ ]+|no: .+) -->$")
PROSE_WIDTH = 110
# The scratch folder's own entries, beside the clone's.
SCRATCH_ENTRIES = ("build", "home", "tmp")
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


def scratch(source, build, shadow_build=False):
    """A temporary folder that stands for the clone: its build/ is the build folder (or, with
    shadow_build, a folder of links to the build folder's entries but its ctest logs in Testing/, so
    that a ctest call run there keeps its log apart) and every other entry links to the sources'."""
    folder = tempfile.mkdtemp(prefix="ze_readme_")
    if shadow_build:
        os.makedirs(os.path.join(folder, "build"))
        for name in os.listdir(build):
            if name != "Testing":
                os.symlink(os.path.join(build, name), os.path.join(folder, "build", name))
    else:
        os.symlink(build, os.path.join(folder, "build"))
    for name in os.listdir(source):
        if name not in SCRATCH_ENTRIES and not name.startswith("build") and name != ".git":
            os.symlink(os.path.join(source, name), os.path.join(folder, name))
    os.makedirs(os.path.join(folder, "home"))
    os.makedirs(os.path.join(folder, "tmp"))
    env = dict(os.environ, HOME=os.path.join(folder, "home"), TMPDIR=os.path.join(folder, "tmp"))
    env.pop("XDG_DATA_HOME", None)
    return folder, env


def run_block(source, build, where, text, failures):
    """Runs a "run" block in a scratch folder; what it leaves in the folder it ran in is a failure."""
    folder, env = scratch(source, build)
    before = set(os.listdir(folder))
    code, out, err = run(None, folder, env, text)
    if code != 0:
        failures.append("%s: the block ended with %d:\n%s\n%s%s" % (where, code, text, out, err))
    left = sorted(set(os.listdir(folder)) - before)
    if left:
        failures.append("%s: the block leaves %s in the folder it runs in" % (where, ", ".join(left)))
    shutil.rmtree(folder, ignore_errors=True)


def long_prose_lines(readme):
    """Line numbers of prose lines (outside fenced blocks and tables) over PROSE_WIDTH characters."""
    found = []
    inside = False
    for number, line in enumerate(readme.splitlines(), 1):
        if line.startswith("```"):
            inside = not inside
            continue
        if not inside and not line.startswith("|") and len(line) > PROSE_WIDTH:
            found.append(number)
    return found


def run(args, cwd, env, shell_text=None, timeout=300):
    if shell_text is not None:
        args = ["bash", "-euo", "pipefail", "-c", shell_text]
    done = subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def run_entry(source, build, name):
    """Runs the block marked "ci: entry NAME" (the suite's entry NAME)."""
    with open(os.path.join(source, "README.md"), encoding="utf-8") as handle:
        readme = handle.read()
    failures = []
    found = [(line, text) for line, marker, _, text in blocks(readme) if marker == "entry " + name]
    if len(found) != 1:
        failures.append("README.md: %d blocks marked ci: entry %s, not one" % (len(found), name))
    for line, text in found:
        folder, env = scratch(source, build)
        before = set(os.listdir(folder))
        code, out, err = run(None, folder, env, text, timeout=1200)
        print(out + err)
        if code != 0:
            failures.append("README.md:%d: the block ended with %d" % (line, code))
        left = sorted(set(os.listdir(folder)) - before)
        if left:
            failures.append("README.md:%d: the block leaves %s in the folder it runs in" % (line, ", ".join(left)))
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def check(source, build):
    with open(os.path.join(source, "README.md"), encoding="utf-8") as handle:
        readme = handle.read()
    tools = os.path.join(build, "tools", "ze_plugin_tools")
    failures = []
    counts = {}
    for number in long_prose_lines(readme):
        failures.append("README.md:%d: a prose line over %d characters" % (number, PROSE_WIDTH))
    for line, marker, language, text in blocks(readme):
        kind = marker.split(" ")[0] if marker else None
        where = "README.md:%d" % line
        if language == "sh" and kind not in ("run", "parse", "list", "entry", "no:"):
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
            match = re.search(r"(?://|#) \[README example begin\]\n(.*?)(?://|#) \[README example end\]\n", compiled,
                              re.S)
            if match is None or match.group(1) != text:
                failures.append("%s: the example block differs from %s between its marker lines" % (where, path))
        elif kind == "run":
            run_block(source, build, where, text, failures)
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
                # From where the README says to stand, with a build/ whose Testing/ is its own: the
                # run of ctest that runs this script keeps its log (Testing/Temporary/LastTest.log,
                # and the list of failures that ./test.sh reads).
                folder, env = scratch(source, build, shadow_build=True)
                code, out, err = run(words + ["-N"], folder, env)
                total = re.search(r"Total Tests: (\d+)", out)
                if code != 0 or total is None or int(total.group(1)) == 0:
                    failures.append("%s: %s selects no test from the clone's root:\n%s%s" % (where, command, out, err))
                elif not os.path.isfile(os.path.join(folder, "build", "Testing", "Temporary", "LastTest.log")):
                    failures.append("%s: %s wrote its log elsewhere than into the copy of build/" % (where, command))
                shutil.rmtree(folder, ignore_errors=True)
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
    parser.add_argument("--entry", help="run only the block marked ci: entry ENTRY")
    arguments = parser.parse_args()
    if arguments.entry:
        return run_entry(os.path.abspath(arguments.source), os.path.abspath(arguments.build), arguments.entry)
    return check(os.path.abspath(arguments.source), os.path.abspath(arguments.build))


if __name__ == "__main__":
    sys.exit(main())
