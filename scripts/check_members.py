#!/usr/bin/env python3
"""Checks that every member of a class is defined in its class's library.

A class belongs to the library of the file that holds its body (the class definition, "class ZeFoo
{ ... };"), as the CMake lists give files to libraries (read by check_layering.py: one library per
folder, the editors/ folders of plugin/, modulation/ and hosting/ libraries of their own). A member
defined elsewhere ties the class's library to the one that defines it: the plug-in model's class
with an editor's member defined in an editors/ folder links only together with that folder, and
the member is out of sight of whoever reads the class. So:

  - no library's archive holds a strong definition of a member function or static data member of a
    class whose body is in another library ("ZeGroupParameter::CreateEnableButton(ZeControl*)" in
    libze_plugin_editors.a while ZeGroupParameter's body is in plugin/parameters/, ze_plugin);
  - no nested class has its body outside its outer class's library ("class ZeAudioPlugin::ZeLFO
    { ... }" in modulation/ while ZeAudioPlugin's body is in plugin/core/).

The members come from the archives of the build (nm -C, as check_links.py reads them): only strong
definitions count, because inline members and template instances are weak and emitted by whoever
uses them; thunks, vtables and type information follow the members they come with. The class
bodies come from a scan of the tree's files that libraries own (comments, strings and directives
left out), with their namespaces and outer classes; a class in an anonymous namespace or a function
is local and not checked, nor is a member of a class whose body the scan does not find.

Known breaches: scripts/member_baseline.txt lists them, one a line as "Class::member: defining
library (class library)", with no path or line, so files may move. A listed breach passes as known,
one not listed fails, and a listed one that no longer occurs fails as stale, so the list only
shrinks. --write-baseline rewrites it from the build.

    check_members.py [--root DIR] [--build DIR] [--nm NM] [--baseline FILE] [--write-baseline]

Prints the known breaches by class and library pair, then every violation as "where: what: why
(rule: ...)", then the figures; exits with 1 when there is a violation, or when a library of the
tree has no archive in the build. Standard library only.
"""
import argparse
import os
import re
import sys
from dataclasses import dataclass

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering as layering  # noqa: E402  (beside this script)
import check_links as links  # noqa: E402

MEMBERS = "every member is defined in its class's library"
NESTED = "a nested class has its body in its outer class's library"

# Names nm gives to what comes with a member or a class rather than being one.
COMPANIONS = ("vtable for ", "VTT for ", "construction vtable for ", "typeinfo for ", "typeinfo name for ",
              "typeinfo fn for ", "guard variable for ", "non-virtual thunk to ", "virtual thunk to ",
              "covariant return thunk to ", "TLS init function for ", "TLS wrapper function for ",
              "reference temporary ", "transaction clone for ", "construction vtable ")


# [SECTION] class bodies in the sources ------------------------------------------------------------

# Comments and literals (raw strings first), whose insides are no code; preprocessor lines with their
# continuations, whose braces belong to no scope.
SOURCE_NOISE = re.compile(r'''
      (?P<raw>R"(?P<delim>[^()\\\s"]{0,16})\(.*?\)(?P=delim)")
    | (?P<line>//[^\n]*)
    | (?P<block>/\*.*?\*/)
    | (?P<string>"(?:\\.|[^"\\\n])*")
    | (?P<number>\b\d[\w']*)
    | (?P<char>'(?:\\.|[^'\\\n])*')
    | (?P<directive>^[ \t]*\#(?:\\\n|[^\n])*)
''', re.S | re.X | re.M)
NAMESPACE_HEAD = re.compile(r"\b(?:inline\s+)?namespace\s*([\w:]*)\s*(?:\[\[[^\]]*\]\]\s*)?$")
EXTERN_HEAD = re.compile(r'\bextern\s*"\s*"\s*$')
# The head of a class body: the key, attributes and macros before the name, the name (qualified, a
# specialisation's arguments included), final, and the bases (one ':', never a '::').
CLASS_HEAD = re.compile(r"(?<![\w:])(?P<key>class|struct|union)\s+"
                        r"(?:(?:\[\[.*?\]\]|alignas\s*\([^()]*\))\s*|[A-Z][A-Z0-9_]+\s+)*"
                        r"(?P<name>(?:[A-Za-z_]\w*(?:<[^{};]*?>)?\s*::\s*)*[A-Za-z_]\w*(?:<[^{};]*>)?)"
                        r"\s*(?:final\s*)?(?::(?!:)[^{};]*)?$", re.S)


def blanked(text):
    """The code of a source: comments, literals' insides and directives as spaces, lines kept."""
    def blank(m):
        if m.lastgroup == "number":
            return m.group()
        if m.lastgroup in ("string", "char", "raw"):
            return m.group()[0] + re.sub(r"[^\n]", " ", m.group()[1:-1]) + m.group()[-1]
        return re.sub(r"[^\n]", " ", m.group())

    return SOURCE_NOISE.sub(blank, text)


def normal(name):
    """A class name as nm writes it: no spaces but the ones inside template arguments' words."""
    name = re.sub(r"\s*(::|<|>|,|\*|&)\s*", r"\1", name.strip())
    return re.sub(r"\s+", " ", name)


def without_arguments(name):
    """The name without any template arguments: "ZeArray<int>::Entry" is "ZeArray::Entry"."""
    out, depth = [], 0
    for c in name:
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif depth == 0:
            out.append(c)
    return "".join(out)


# A function-like macro whose replacement defines a class named by one of its parameters
# ("#define ZE_CURVE_CLASS(Name, Slopes) class Name final : public ZeCurveSegment { ... }").
MACRO_DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)((?:\\\n|[^\n])*)", re.M)


def class_macros(text):
    """Macro name -> the index of the parameter that names the class its replacement defines."""
    macros = {}
    for m in MACRO_DEFINE.finditer(text) if "define" in text else ():
        for index, parameter in enumerate(p.strip() for p in m.group(2).split(",")):
            if parameter and re.search(r"\b(?:class|struct|union)\s+" + re.escape(parameter) + r"\b[^;{]*\{",
                                       m.group(3)):
                macros[m.group(1)] = index
    return macros


def macro_argument(code, start, index):
    """The argument at index of the macro call whose "(" is at start, spaces trimmed; "" if none."""
    depth, begin, arguments = 0, start + 1, []
    for i in range(start, len(code)):
        if code[i] in "([{<":
            depth += 1
        elif code[i] in ")]}>":
            depth -= 1
            if depth == 0:
                arguments.append(code[begin:i])
                break
        elif code[i] == "," and depth == 1:
            arguments.append(code[begin:i])
            begin = i + 1
    return arguments[index].strip() if index < len(arguments) else ""


def class_bodies(text, macros=None):
    """(qualified name, line) of every class body at namespace or class scope of a source, those that
    the calls of macros (class_macros) define too."""
    code = blanked(text)
    found = []
    stack = []          # ("namespace" | "class" | "extern" | "other", name)
    last = 0
    events = r"[{};]"
    if macros:
        events += r"|\b(?:" + "|".join(re.escape(name) for name in sorted(macros)) + r")\s*\("
    for m in re.finditer(events, code):
        c = m.group()
        if len(c) > 1:
            # A call of a macro that defines a class: a body at this scope, named by the argument.
            name = macro_argument(code, m.end() - 1, macros[c[:-1].strip()])
            scopes = [n for kind, n in stack if kind in ("namespace", "class")]
            if re.fullmatch(r"[A-Za-z_]\w*", name) and not any(kind == "other" for kind, _ in stack) and \
                    None not in scopes:
                found.append(("::".join(scopes + [name]), code.count("\n", 0, m.start()) + 1))
            continue
        if c != "{":
            if c == "}" and stack:
                stack.pop()
            last = m.end()
            continue
        head = code[last:m.start()]
        last = m.end()
        if any(kind == "other" for kind, _ in stack):
            stack.append(("other", None))
            continue
        namespace = NAMESPACE_HEAD.search(head)
        if namespace:
            stack.append(("namespace", namespace.group(1) or None))
            continue
        if EXTERN_HEAD.search(head):
            stack.append(("extern", None))
            continue
        body = CLASS_HEAD.search(head)
        if body and not re.search(r"\benum\s*$", head[:body.start()]):
            name = normal(body.group("name"))
            scopes = [n for kind, n in stack if kind in ("namespace", "class")]
            stack.append(("class", name))
            if None in scopes:
                continue        # an anonymous namespace: local to its file
            found.append(("::".join(scopes + [name]), code.count("\n", 0, m.start() - len(head) + body.start()) + 1))
            continue
        stack.append(("other", None))
    return found


@dataclass
class Body:
    name: str
    path: str
    line: int
    library: str


def library_of_file(project, owners, path):
    """The library that owns a file of the tree, or None (a program's file, or no target's)."""
    names = sorted(n for n in owners.get(path, ()) if project.targets[n].is_library)
    return names[0] if names else None


def scan_classes(project, owners):
    """Qualified class name -> its Bodies, over every file a library owns."""
    texts = {}
    for path in sorted(owners):
        library = library_of_file(project, owners, path)
        if library is None or not path.endswith(layering.SOURCE_SUFFIXES):
            continue
        with open(os.path.join(project.root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        if "class" in text or "struct" in text or "union" in text:
            texts[path] = (library, text)
    macros = {}
    for library, text in texts.values():
        macros.update(class_macros(text))
    classes = {}
    for path, (library, text) in texts.items():
        used = {name: index for name, index in macros.items() if name in text}
        for name, line in class_bodies(text, used):
            classes.setdefault(name, []).append(Body(name, path, line, library))
    return classes


# [SECTION] members in the archives ----------------------------------------------------------------

def name_parts(symbol):
    """The qualified name of a demangled function or variable, split at its top-level "::" (the
    member last, without its arguments); None for what comes with a member (thunks, vtables ...)."""
    if symbol.startswith(COMPANIONS):
        return None
    parts, current, depth, i = [], [], 0, 0
    while i < len(symbol):
        if depth == 0 and symbol.startswith("(anonymous namespace)", i):
            current.append("(anonymous namespace)")
            i += len("(anonymous namespace)")
            continue
        if depth == 0 and symbol.startswith("operator", i) and (i == 0 or symbol[i - 1] in ": ") and \
                not re.match(r"\w", symbol[i + 8:i + 9]):
            m = re.compile(r'operator\s*(?:\(\)|\[\]|new\[\]|delete\[\]|""\s*\w+|[^\w\s(]+|\w[^(]*)').match(symbol, i)
            current.append(m.group() if m else "operator")
            break
        c = symbol[i]
        if depth == 0 and c == "(":
            # Past the arguments, "::" names something local to the function (a lambda, a static).
            level, close = 0, len(symbol)
            for j in range(i, len(symbol)):
                level += {"(": 1, ")": -1}.get(symbol[j], 0)
                if level == 0:
                    close = j
                    break
            if re.match(r"(?: const| volatile| &| &&)*::", symbol[close + 1:]):
                return None
            break
        if c in "<([{":
            depth += 1
        elif c in ">)]}":
            depth -= 1
        elif depth == 0 and symbol.startswith("::", i):
            parts.append("".join(current))
            current = []
            i += 2
            continue
        elif depth == 0 and c == " ":
            # What came before was a return type (a template function's, as nm writes it).
            parts, current = [], []
            i += 1
            continue
        current.append(c)
        i += 1
    parts.append("".join(current).strip())
    return parts


def member_name(member):
    """A member's name without a template's arguments (an operator's name as it is)."""
    return member if member.startswith("operator") else without_arguments(member)


class MemberCheck:
    def __init__(self, project, archives, classes, build):
        self.project = project
        self.archives = archives
        self.classes = classes
        self.build = build
        self.members = 0        # strong definitions of members of the classes found
        self.violations = []

    def class_named(self, qualifier):
        """The Bodies of the class a member's qualifier names (a specialisation's own, else the
        template's), or None when the qualifier is no class of the tree (a namespace, say)."""
        if "(" in qualifier or "{" in qualifier:
            return None         # a function's local class or a lambda
        return self.classes.get(qualifier) or self.classes.get(without_arguments(qualifier))

    def run(self):
        for name, archive in sorted(self.archives.items()):
            shown = os.path.relpath(archive.path, self.build)
            for symbol in sorted(archive.strong - archive.unique):
                parts = name_parts(symbol)
                if parts is None or len(parts) < 2 or not parts[-1]:
                    continue
                qualifier = "::".join(parts[:-1])
                bodies = self.class_named(qualifier)
                if bodies is None:
                    continue
                self.members += 1
                libraries = sorted({b.library for b in bodies})
                if name in libraries:
                    continue
                cls = bodies[0].name if len(bodies) == 1 else without_arguments(qualifier)
                where = ", ".join(f"{b.path}:{b.line}" for b in bodies)
                self.violations.append(layering.Violation(
                    f"{shown}({archive.where.get(symbol, '?')})", symbol, MEMBERS,
                    f"defined in {name}, while the body of {cls} is in {where} ({', '.join(libraries)})",
                    f"{cls}::{member_name(parts[-1])}: {name} ({', '.join(libraries)})"))
        self.check_nested()

    def check_nested(self):
        """A class body "class Outer::Inner { ... }" outside the library of Outer's body."""
        for name, bodies in sorted(self.classes.items()):
            if "::" not in without_arguments(name):
                continue
            outer_name = name.rsplit("::", 1)[0]
            outer = self.classes.get(outer_name) or self.classes.get(without_arguments(outer_name))
            if not outer:
                continue
            libraries = sorted({b.library for b in outer})
            for body in bodies:
                if body.library not in libraries:
                    where = ", ".join(f"{b.path}:{b.line}" for b in outer)
                    self.violations.append(layering.Violation(
                        f"{body.path}:{body.line}", f"class {name}", NESTED,
                        f"its body is in {body.library}, while the body of {outer[0].name} is in {where} "
                        f"({', '.join(libraries)})", f"{name}: {body.library} ({', '.join(libraries)})"))


BASELINE_HEADING = (
    "The members defined outside their class's library today, one a line as \"Class::member: defining",
    "library (class library)\", and the nested classes whose body is outside their outer class's library",
    "as \"Outer::Inner: library (outer class library)\" (read by scripts/check_members.py: a breach listed",
    "here passes as known, one not listed fails, and a line that no longer occurs fails as stale, so the",
    "list only shrinks). After a build of a changed tree, rewrite it with",
    "    python3 scripts/check_members.py --build build --write-baseline",
    "and look at the difference: it may lose lines, never gain any.",
)


def pair_of(key):
    """"Class: defining library (class library)" of a key, the member left out."""
    name, _, libraries = key.partition(": ")
    return f"{name.rsplit('::', 1)[0]}: {libraries}"


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--root", default=here, help="the source tree (default: the one this script is in)")
    parser.add_argument("--build", help="the build folder (default: build/ of the tree)")
    parser.add_argument("--nm", default="nm", help="the nm program (default: nm)")
    parser.add_argument("--baseline", help="the known breaches (default: scripts/member_baseline.txt of the tree; "
                                           "a missing file knows none)")
    parser.add_argument("--write-baseline", action="store_true", help="write every breach as known, then check")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    build = os.path.realpath(args.build or os.path.join(root, "build"))
    path = args.baseline or os.path.join(root, "scripts", "member_baseline.txt")
    shown = os.path.relpath(path, root) if path.startswith(root + os.sep) else path

    project = layering.Project(root)
    project.read()
    owners = layering.owners_of_files(project)
    classes = scan_classes(project, owners)
    archives, missing = links.read_archives(project, build, args.nm)
    check = MemberCheck(project, archives, classes, build)
    check.run()

    baseline = layering.Baseline(path, shown)
    if args.write_baseline:
        baseline.write(BASELINE_HEADING, [(rule, [v.key for v in check.violations if v.rule == rule])
                                          for rule in (NESTED, MEMBERS)])
        print(f"wrote {len({v.key for v in check.violations})} known breaches to {shown}")
        baseline = layering.Baseline(path, shown)
    known, new, stale = baseline.split(check.violations)
    failures = new + stale
    unbuilt = [name for name in missing if project.targets[name].folder]
    for name in unbuilt:
        failures.append(layering.Violation(os.path.relpath(links.archive_path(build, project.targets[name]), build),
                                           name, "every library is read", "no archive: build first"))

    # One breach per key (the overloads of a member share theirs), grouped by class and library pair.
    unique = {v.key: v for v in known}
    pairs = {}
    for key in sorted(unique):
        pairs.setdefault(pair_of(key), []).append(key)
    for pair, keys in sorted(pairs.items()):
        members = ", ".join(k.split(": ", 1)[0].rsplit("::", 1)[1] for k in keys)
        print(f"known: {pair}: {len(keys)}: {members}")
    for v in failures:
        print(v)
    print(f"members: {len(archives)} libraries read, {len(classes)} classes, {check.members} members defined, "
          f"{len(unique)} known breaches, {len(failures)} violations")
    if pairs:
        print("known breaches by class and library pair: " +
              ", ".join(f"{pair} {len(keys)}" for pair, keys in
                        sorted(pairs.items(), key=lambda kv: (-len(kv[1]), kv[0]))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
