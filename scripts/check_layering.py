#!/usr/bin/env python3
"""Checks that every library stays on its floor: includes follow the declared dependencies.

The build makes one static library per top-level folder (ze_add_library in <folder>/CMakeLists.txt)
and a few more (the program's module in app/, the tests' support libraries), and programs on top of
them (the editor, the test programs, the generators, the benchmarks and fuzz targets). This script
reads the CMake lists the way the build does (add_subdirectory from the root, the project's helpers
in cmake/ZeLibrary.cmake as they define their targets), gives every source file to its targets, and
checks every include of a file of the tree ("folder/.../Name.h", or <folder/.../Name.h>: the root is
on the include path; of the system headers only their names are checked) of those files:

  - an include of a header of another library needs a dependency on it, declared directly or
    through the dependencies (programs are checked against their own link lists, the test
    programs against their DEPS);
  - a header of a program is included by that program only;
  - no two libraries depend on each other, by declaration or through includes;
  - the folder rules below: the plug-in model (plugin/, modulation/ and hosting/ outside their
    editors/ folders) is headless, only the editors/ folders of those libraries reach the
    controls, the dialogs and the graphs, and the custom GUI's item model (customgui/model/)
    reaches neither the control tree's windows nor the designer's and the run-time's;
  - only platform/ includes SDL2's headers (its own tests and the benchmarks may too);
  - an include through a macro ("#define ZE_X_H "gui/ZeControl.h"" then "#include ZE_X_H") is
    checked as the header the macro names, where the file or a header of the tree it includes
    defines it; one the check cannot resolve is a breach in the product (outside tests/ and
    bench/), but for FreeType's FT_..._H after <ft2build.h>.

A header that no target lists (a test's header-only support, say) is checked for every target that
includes it. Imported targets (PkgConfig::, GTest:: ...) and generated files are not ours to check.

Known breaches: scripts/layering_baseline.txt lists the includes that break a rule today, one a
line as "file: included header" (no line numbers, so edits elsewhere in a file do not touch it). A
breach listed there is reported as known and passes; a breach not listed fails; a listed breach that
no longer occurs fails too ("stale: remove it"), so the list only shrinks. --write-baseline rewrites
it from the tree (after files move, say). Cycles are never known: they always fail.

    check_layering.py [--root DIR] [--baseline FILE] [--write-baseline]

Prints every known breach ("known: ..."), then every violation as "file:line: <include or cycle>:
<why> (rule: <rule>)" and the figures, and exits with 1 when there is a violation. Standard library
only; a run over the whole tree takes a fraction of a second.
"""
import argparse
import bisect
import fnmatch
import os
import posixpath
import re
import sys
from dataclasses import dataclass, field

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".inc", ".cpp", ".cc", ".c")
HEADER_SUFFIXES = (".h", ".hpp", ".inl", ".inc")


@dataclass(frozen=True)
class FolderRule:
    """Files under one of `within` (but not under one of `outside_of`) include nothing under one of
    `forbidden` but what one of `allowed` names.

    A pattern is a folder ("gui/"), a folder of that name at any depth ("**/editors/") or a file
    pattern ("controls/lists/ZeListModel*.h", where * stays inside one name)."""
    name: str
    within: tuple
    outside_of: tuple
    forbidden: tuple
    allowed: tuple = ()
    # What the breach means, given the includer's top folder and the forbidden folder.
    why: str = ""
    # What the allowed files of a forbidden folder are, in the breach's message ("but the list
    # models (controls/lists/...)"); empty: the message names the files alone.
    allowed_name: str = ""


# Every folder named editors/, at any depth (plugin/editors/, hosting/editors/multiband/ ...).
EDITORS = "**/editors/"
# The plug-in model's libraries: outside their editors/ folders they hold no control and no window.
MODEL_LIBRARIES = ("plugin/", "modulation/", "hosting/")
# The GUI floors: the control tree and everything built on it, and every editors/ folder.
GUI_FLOORS = ("gui/", "style/", "controls/", "templates/", "graphs/", "dialogs/", "editor/", "tools/",
              "customgui/", EDITORS)

# Themes inside a library that must not reach certain folders, although the library depends on them.
# An include is reported under the first rule it breaks.
FOLDER_RULES = (
    # The controls, the dialogs and the graphs belong to a plug-in's editor: in the model's
    # libraries only the editors/ folders include them.
    FolderRule(name="controls, dialogs and graphs only in editors/", within=MODEL_LIBRARIES,
               outside_of=(EDITORS,), forbidden=("controls/", "dialogs/", "graphs/"),
               why="{top} outside its editors/ folders includes nothing of {floor}"),
    # The plug-in model works without its editor, as JUCE's processors do: the parameters bind to
    # controls through the value bindings (bindings/, a library below gui/), and the model includes
    # nothing of the GUI floors.
    FolderRule(name="the headless model", within=MODEL_LIBRARIES, outside_of=(EDITORS,), forbidden=GUI_FLOORS,
               why="the model ({top} outside editors/) includes nothing of {floor}"),
    # The custom GUI's item model (the item kinds, their settings, presets and working images, their
    # render into the background and their paint on the canvas) paints through drawing/ and
    # templates/ and lists through the list models; the control tree and its windows, the plug-ins'
    # editors and the designer's and the run-time's windows use the items, never the other way. Of
    # the run-time it reads the GUI definitions' format only.
    FolderRule(name="the custom GUI's item model", within=("customgui/model/",), outside_of=(),
               forbidden=("gui/", "style/", "controls/", "dialogs/", "graphs/", "editor/", "tools/",
                          "customgui/designer/", "customgui/runtime/", EDITORS),
               allowed=("controls/lists/ZeListModel.h", "customgui/runtime/ZeGUIDefinition.h"),
               why="the custom GUI's item model (customgui/model/) includes nothing of {floor}"),
)


@dataclass(frozen=True)
class SystemHeaderRule:
    """Files of the tree (but those under one of `outside_of`) include no system header whose name
    `forbidden` matches."""
    name: str
    outside_of: tuple
    forbidden: object       # a compiled pattern, searched in the header's name as written
    why: str = ""


# The system headers only some folders include. SDL2 feeds the platform layer's own message queue,
# windows and clipboard: everything above reaches it through platform/. The platform layer's own
# tests may drive SDL2 directly, and the benchmarks measure it as a peer.
SYSTEM_HEADER_RULES = (
    SystemHeaderRule(name="SDL headers only in platform/", outside_of=("platform/", "tests/platform/", "bench/"),
                     forbidden=re.compile(r"(?:^|/)SDL2?/|(?:^|/)SDL(?:_\w+)?\.h$"),
                     why="only platform/ includes SDL2's headers; {top} goes through the platform layer"),
)

# The folders that are not the product: the test and benchmark programs may include what the
# product must name plainly (an include through a macro of a system library's, say).
NOT_PRODUCT = ("tests/", "bench/")

# Include macros that a system header defines (the check reads no system header): FreeType names its
# headers by macros (FT_FREETYPE_H ...) that <ft2build.h> defines, and they name FreeType's own headers.
SYSTEM_INCLUDE_MACROS = (
    ("ft2build.h", re.compile(r"FT_\w+_H")),
)

# The test-folder helper's sub-folders that hold programs of their own (see ze_add_test_folder).
TEST_FOLDER_PROGRAM_DIRS = re.compile(r"(^|/)(e2e|programs|gl)/")

# An include or an object-like macro, in the order the preprocessor meets them: an include names its
# header ("..." or <...>) or a macro (group "macro", with what follows it: a function-like macro's
# arguments); a definition gives the macro's name and its replacement.
DIRECTIVE = re.compile(r'^[ \t]*#[ \t]*(?:include(?:[ \t]*"(?P<quoted>[^"]+)"|[ \t]*<(?P<angle>[^>]+)>|'
                       r'[ \t]+(?P<macro>[A-Za-z_]\w*)(?P<after>[^\n]*))'
                       r'|define[ \t]+(?P<name>[A-Za-z_]\w*)(?![\w(])[ \t]*(?P<value>[^\n]*))', re.M)
CMAKE_TOKEN = re.compile(r'''
      (?P<bracket>\[(?P<eq>=*)\[.*?\](?P=eq)\])
    | (?P<quoted>"(?:\\.|[^"\\])*")
    | (?P<comment>\#(?:\[(?P<ceq>=*)\[.*?\](?P=ceq)\]|[^\n]*))
    | (?P<open>\()
    | (?P<close>\))
    | (?P<word>[^\s()#"]+)
    | (?P<space>\s+)
''', re.S | re.X)
VARIABLE = re.compile(r"\$\{([A-Za-z0-9_]+)\}")


@dataclass
class Target:
    name: str
    is_library: bool
    where: str                                  # "file:line" of the command that made it
    folder: str = None                          # the folder of a ze_add_library library
    excluded: tuple = ()
    sources: set = field(default_factory=set)   # root-relative paths
    deps: dict = field(default_factory=dict)    # dependency name -> "file:line" of its declaration


@dataclass
class Violation:
    where: str
    text: str
    rule: str
    why: str
    key: str = None     # "file: included header" for a breach a baseline may hold; None for the others

    def __str__(self):
        return f"{self.where}: {self.text}: {self.why} (rule: {self.rule})"


# [SECTION] the known breaches --------------------------------------------------------------------

class Baseline:
    """The breaches known today, one key a line; "#" starts a comment. The list only shrinks: a key
    that no longer occurs is stale."""

    RULE = "the known breaches only shrink"

    def __init__(self, path, shown):
        self.path = path
        self.shown = shown          # the path in messages
        self.lines = {}             # key -> line number
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    line = line.strip()
                    if line and not line.startswith("#"):
                        self.lines.setdefault(line, number)

    def split(self, violations):
        """(known, new): the violations whose key the baseline holds, and the others; then the stale
        lines, as violations."""
        known = [v for v in violations if v.key is not None and v.key in self.lines]
        new = [v for v in violations if v.key is None or v.key not in self.lines]
        occurring = {v.key for v in known}
        stale = [Violation(f"{self.shown}:{number}", "stale: remove it", self.RULE, f"{key} no longer occurs")
                 for key, number in sorted(self.lines.items(), key=lambda item: item[1]) if key not in occurring]
        return known, new, stale

    def write(self, heading, groups):
        """Writes heading (comment lines) and, under a comment naming each group, its keys sorted."""
        lines = [f"# {line}".rstrip() for line in heading]
        for name, keys in groups:
            if keys:
                lines += ["", f"# {name}"] + sorted(set(keys))
        os.makedirs(os.path.dirname(os.path.abspath(self.path)), exist_ok=True)
        with open(self.path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


# [SECTION] reading the CMake lists ---------------------------------------------------------------

def cmake_commands(text):
    """The commands of a CMake list as (name, arguments, line), outside function and macro bodies."""
    commands = []
    tokens = [(m.lastgroup, m.group(), m.start()) for m in CMAKE_TOKEN.finditer(text)]
    line_starts = [0] + [m.end() for m in re.finditer(r"\n", text)]
    body_depth = 0
    i = 0
    while i < len(tokens):
        kind, value, offset = tokens[i]
        if kind != "word":
            i += 1
            continue
        j = i + 1
        while j < len(tokens) and tokens[j][0] == "space":
            j += 1
        if j >= len(tokens) or tokens[j][0] != "open":
            i += 1
            continue
        depth, args, k = 1, [], j + 1
        while k < len(tokens) and depth:
            akind, avalue, _ = tokens[k]
            if akind == "open":
                depth += 1
            elif akind == "close":
                depth -= 1
            elif akind == "word":
                args.append(avalue)
            elif akind == "quoted":
                args.append(avalue[1:-1])
            elif akind == "bracket":
                args.append(avalue[avalue.index("[", 1) + 1:avalue.rindex("]", 0, -1)])
            k += 1
        name = value.lower()
        if name in ("function", "macro"):
            body_depth += 1
        elif name in ("endfunction", "endmacro"):
            body_depth -= 1
        elif body_depth == 0:
            commands.append((name, args, bisect.bisect_right(line_starts, offset)))
        i = k
    return commands


class Project:
    """The targets of the build, read from the CMake lists reached from the root's."""

    def __init__(self, root):
        self.root = root
        self.targets = {}
        self.problems = []

    def rel(self, path):
        return os.path.relpath(path, self.root).replace(os.sep, "/")

    def read(self, folder="", variables=None):
        lists = os.path.join(self.root, folder, "CMakeLists.txt")
        with open(lists, encoding="utf-8") as f:
            text = f.read()
        variables = dict(variables or {})
        here = os.path.join(self.root, folder)
        variables.update(CMAKE_SOURCE_DIR=self.root, PROJECT_SOURCE_DIR=self.root, CMAKE_CURRENT_SOURCE_DIR=here)
        lists_rel = self.rel(lists)
        for name, args, line in cmake_commands(text):
            where = f"{lists_rel}:{line}"
            args = self.expand(args, variables)
            handler = getattr(self, "on_" + name, None)
            if handler is not None and args:
                handler(args, where, here, variables)

    @staticmethod
    def expand(args, variables):
        """The arguments with ${NAME} replaced; a list variable standing alone gives its items."""
        def text_of(m):
            value = variables.get(m.group(1))
            return value if isinstance(value, str) else m.group(0)

        out = []
        for arg in args:
            whole = VARIABLE.fullmatch(arg)
            value = variables.get(whole.group(1)) if whole else None
            if isinstance(value, list):
                out.extend(value)
            else:
                out.append(VARIABLE.sub(text_of, arg))
        return out

    def source_path(self, here, arg):
        """The root-relative path of a source argument; None for generated or missing files."""
        if "$" in arg or arg.startswith("-"):
            return None
        path = os.path.normpath(os.path.join(here, arg))
        if not path.startswith(self.root + os.sep) or not os.path.isfile(path):
            return None
        return self.rel(path)

    def add_target(self, name, is_library, where):
        if "$" in name:
            return None
        if name in self.targets:
            self.problems.append(Violation(where, name, "one target per name",
                                           f"made twice (first at {self.targets[name].where})"))
            return self.targets[name]
        target = Target(name, is_library, where)
        self.targets[name] = target
        return target

    def add_sources(self, target, here, args):
        for arg in args:
            path = self.source_path(here, arg)
            if path is not None:
                target.sources.add(path)

    @staticmethod
    def add_deps(target, names, where):
        for dep in names:
            if dep not in ("PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE"):
                target.deps.setdefault(dep, where)

    # The commands that make targets, add sources and declare dependencies.

    def on_add_subdirectory(self, args, where, here, variables):
        self.read(self.rel(os.path.join(here, args[0])), variables)

    def on_set(self, args, where, here, variables):
        values = args[1:]
        for stop in ("CACHE", "PARENT_SCOPE"):
            if stop in values:
                values = values[:values.index(stop)]
        variables[args[0]] = values if len(values) != 1 else values[0]

    def on_file(self, args, where, here, variables):
        if args[0] not in ("GLOB", "GLOB_RECURSE") or len(args) < 3:
            return
        found = []
        for pattern in args[2:]:
            if pattern in ("CONFIGURE_DEPENDS", "FOLLOW_SYMLINKS") or "$" in pattern:
                continue
            folder, _, wildcard = os.path.join(here, pattern).rpartition("/")
            regex = re.compile(re.escape(wildcard).replace(r"\*", "[^/]*").replace(r"\?", "[^/]") + "$")
            for dirpath, dirnames, filenames in os.walk(folder):
                found.extend(os.path.join(dirpath, n) for n in sorted(filenames) if regex.match(n))
                if args[0] == "GLOB":
                    break
        variables[args[1]] = found

    def on_ze_add_library(self, args, where, here, variables):
        target = self.add_target(args[0], True, where)
        if target is None:
            return
        section = None
        excluded = []
        for arg in args[1:]:
            if arg in ("FOLDER", "DEPS", "EXCLUDE"):
                section = arg
            elif section == "FOLDER":
                target.folder = arg.strip("/")
            elif section == "DEPS":
                self.add_deps(target, [arg], where)
            elif section == "EXCLUDE":
                excluded.append(arg.strip("/"))
        target.excluded = tuple(f"{target.folder}/{e}/" for e in excluded)

    def on_add_library(self, args, where, here, variables):
        if "IMPORTED" in args or "ALIAS" in args or "INTERFACE" in args[1:2]:
            return
        target = self.add_target(args[0], True, where)
        if target is not None:
            self.add_sources(target, here, args[1:])

    def on_add_executable(self, args, where, here, variables):
        if "IMPORTED" in args or "ALIAS" in args:
            return
        target = self.add_target(args[0], False, where)
        if target is not None:
            self.add_sources(target, here, args[1:])

    def on_target_sources(self, args, where, here, variables):
        if args[0] in self.targets:
            self.add_sources(self.targets[args[0]], here, args[1:])

    def on_target_link_libraries(self, args, where, here, variables):
        if args[0] in self.targets:
            self.add_deps(self.targets[args[0]], args[1:], where)

    def on_ze_add_test_folder(self, args, where, here, variables):
        # tests/<folder>/**/*.cpp without the sub-folders of programs of their own become
        # ze_<folder>_tests, linked with its DEPS and the shared test main (ze_test_program).
        target = self.add_target(f"ze_{args[0]}_tests", False, where)
        if target is None:
            return
        folder = os.path.join(here, args[0])
        excluded = set()
        if "EXCLUDE" in args:
            for name in args[args.index("EXCLUDE") + 1:]:
                if name in ("DEPS", "LABELS"):
                    break
                excluded.add(os.path.normpath(os.path.join(folder, name)))
        for dirpath, dirnames, filenames in os.walk(folder):
            dirnames.sort()
            for n in sorted(filenames):
                path = os.path.join(dirpath, n)
                if (n.endswith(".cpp") and not TEST_FOLDER_PROGRAM_DIRS.search(os.path.relpath(path, folder) + "/")
                        and os.path.normpath(path) not in excluded):
                    target.sources.add(self.rel(path))
        deps = args[args.index("DEPS") + 1:] if "DEPS" in args else []
        for keyword in ("LABELS", "EXCLUDE"):
            if keyword in deps:
                deps = deps[:deps.index(keyword)]
        self.add_deps(target, deps + ["ze_test_main"], where)

    def on_ze_test_program(self, args, where, here, variables):
        if args[0] in self.targets:
            self.add_deps(self.targets[args[0]], ["ze_test_main"], where)

    def on_ze_add_fuzz_target(self, args, where, here, variables):
        target = self.add_target(args[0], False, where)
        if target is not None and len(args) > 1:
            self.add_sources(target, here, args[1:2])
            self.add_deps(target, args[2:], where)


# [SECTION] the files of each target --------------------------------------------------------------

def owners_of_files(project):
    """Root-relative path -> the names of the targets that compile or list it."""
    owners = {}
    for target in project.targets.values():
        files = set(target.sources)
        if target.folder:
            top = os.path.join(project.root, target.folder)
            for dirpath, dirnames, filenames in os.walk(top):
                for n in filenames:
                    if n.endswith(SOURCE_SUFFIXES):
                        files.add(project.rel(os.path.join(dirpath, n)))
            files = {f for f in files if not f.startswith(target.excluded)} if target.excluded else files
        # A header beside a listed source of the same name is that source's.
        for source in list(files):
            stem, suffix = os.path.splitext(source)
            if suffix not in HEADER_SUFFIXES:
                for header_suffix in HEADER_SUFFIXES:
                    if os.path.isfile(os.path.join(project.root, stem + header_suffix)):
                        files.add(stem + header_suffix)
        for f in files:
            owners.setdefault(f, set()).add(target.name)
    return owners


def reachable(project):
    """Target name -> every target it depends on, directly or through its dependencies."""
    closure = {}
    for name in project.targets:
        found, queue = set(), [name]
        while queue:
            for dep in project.targets[queue.pop()].deps:
                if dep in project.targets and dep not in found:
                    found.add(dep)
                    queue.append(dep)
        closure[name] = found
    return closure


# [SECTION] the checks ----------------------------------------------------------------------------

def strongly_connected(edges):
    """The groups of more than one node that reach each other (Tarjan's algorithm), each sorted."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(start):
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            for child in children:
                if child not in index:
                    index[child] = low[child] = len(index)
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            else:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    group = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        group.append(member)
                        if member == node:
                            break
                    if len(group) > 1:
                        groups.append(sorted(group))

    for start in sorted(edges):
        if start not in index:
            visit(start)
    return sorted(groups)


def shortest_cycle(edges, group):
    """The shortest way from the group's first node back to itself, by breadth, ends included."""
    first, members = group[0], set(group)
    previous, queue = {first: None}, [first]
    while queue:
        node = queue.pop(0)
        for child in sorted(edges[node]):
            if child == first:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [first]
            if child in members and child not in previous:
                previous[child] = node
                queue.append(child)
    return [first, first]


def find_cycles(project, include_edges):
    """One violation per group of libraries that depend on each other (declared or by includes)."""
    edges = {name: {} for name in project.targets}
    for name, target in project.targets.items():
        for dep, where in target.deps.items():
            if dep in project.targets and dep != name:
                edges[name][dep] = f"declared at {where}"
    for (a, b), where in include_edges.items():
        edges[a].setdefault(b, f"include at {where}")

    violations = []
    for group in strongly_connected(edges):
        path = shortest_cycle(edges, group)
        steps = "; ".join(f"{a} -> {b}: {edges[a][b]}" for a, b in zip(path, path[1:]))
        where = edges[path[0]][path[1]].split(" at ", 1)[1]
        violations.append(Violation(where, "cycle " + " -> ".join(path), "no cycle between libraries",
                                    f"{', '.join(group)} depend on each other ({steps})"))
    return violations


def pattern_match(path, pattern):
    """The part of path that pattern names (the folder, or the whole path for a file pattern); else None."""
    if pattern.startswith("**/"):
        folder = "/" + pattern[3:]
        at = ("/" + path).find(folder)
        return path[:at + len(folder) - 1] if at >= 0 else None
    if pattern.endswith("/"):
        return pattern if path.startswith(pattern) else None
    return path if fnmatch.fnmatchcase(path, pattern) else None


def matches_any(path, patterns):
    return any(pattern_match(path, p) is not None for p in patterns)


def folder_rule_breach(includer, included, rules=FOLDER_RULES):
    """The first rule includer breaks by including included, and the forbidden folder; else None."""
    for rule in rules:
        if matches_any(includer, rule.within) and not matches_any(includer, rule.outside_of) and \
                not matches_any(included, rule.allowed):
            for forbidden in rule.forbidden:
                floor = pattern_match(included, forbidden)
                if floor is not None:
                    return rule, floor
    return None


@dataclass
class _FileIncludes:
    """What one file's directives name, in the order they come."""
    tree: list = field(default_factory=list)            # (line, include as written, root-relative path)
    system: list = field(default_factory=list)          # (line, include as written, header's name)
    defines: dict = field(default_factory=dict)         # macro -> its replacements, the included headers' too
    system_names: set = field(default_factory=set)      # system headers included, through the tree's too


def strip_comment(text):
    """The text of a directive's tail without a comment, spaces trimmed."""
    return re.sub(r"//.*|/\*.*?(\*/|$)", "", text).strip()


def expand_include_macro(macro, after, defines, depth=0):
    """The header names [(name, quoted)] an include through macro gives, where every definition of it
    is a quoted name, a name in angle brackets or another such macro; None otherwise (no
    definition, a function-like macro, a pasted or computed name)."""
    values = defines.get(macro)
    if not values or after or depth > 16:
        return None
    names = []
    for value in values:
        m = re.fullmatch(r'"([^"]+)"|<([^>]+)>|([A-Za-z_]\w*)', value)
        if m is None:
            return None
        if m.group(3) is not None:
            inner = expand_include_macro(m.group(3), "", defines, depth + 1)
            if inner is None:
                return None
            names.extend(n for n in inner if n not in names)
        else:
            name = (m.group(1), True) if m.group(1) is not None else (m.group(2), False)
            if name not in names:
                names.append(name)
    return names


class IncludeCheck:
    """Walks the includes of every target's files; a header no target lists is walked once for each
    target that reaches it."""

    DEPENDENCIES = "includes follow the declared dependencies"
    NAMED = "an include names its header"

    def __init__(self, project):
        self.project = project
        self.root = project.root
        self.owners = owners_of_files(project)
        self.closure = reachable(project)
        self.source_folders = {name: {posixpath.dirname(f) for f in t.sources} for name, t in project.targets.items()}
        self.checked_for = {}       # path -> the targets its includes were checked for
        self.includes_of = {}       # path -> its _FileIncludes
        self.known = {}             # root-relative path -> whether the file exists
        self.include_edges = {}     # (target, library) -> "file:line" of the first include between them
        self.seen_lines = set()     # ("file:line", header) of the includes already counted and folder-checked
        self.reported = set()
        self.across = 0
        self.violations = []

    def run(self):
        queue = []
        for path, names in self.owners.items():
            self.checked_for[path] = set(names)
            queue.append((path, frozenset(names)))
        while queue:
            path, names = queue.pop()
            for line, shown, included in self.includes(path):
                grown = self.check_include(path, f"{path}:{line}", shown, included, names)
                if grown:
                    queue.append((included, grown))

    def exists(self, path):
        if path not in self.known:
            self.known[path] = path in self.owners or os.path.isfile(os.path.join(self.root, path))
        return self.known[path]

    def includes(self, path):
        """The includes of a file that name a file of the tree, as (line, the include as written, the
        root-relative path of the file)."""
        return self.read_file(path).tree

    def read_file(self, path):
        """The directives of a file, read once (a _FileIncludes); checks its system headers and its
        includes through macros on the way."""
        if path in self.includes_of:
            return self.includes_of[path]
        read = _FileIncludes()
        # Set before the includes are read, so that headers that include each other end.
        self.includes_of[path] = read
        with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        line, counted = 1, 0
        for m in DIRECTIVE.finditer(text):
            line += text.count("\n", counted, m.start())
            counted = m.start()
            if m.group("name") is not None:
                read.defines.setdefault(m.group("name"), []).append(strip_comment(m.group("value")))
                continue
            if m.group("macro") is None:
                quoted = m.group("quoted") is not None
                written = m.group("quoted") if quoted else m.group("angle")
                names = [(written, quoted)]
                shown = f'#include "{written}"' if quoted else f"#include <{written}>"
            else:
                macro, after = m.group("macro"), strip_comment(m.group("after"))
                shown = f"#include {macro}{after}"
                names = expand_include_macro(macro, after, read.defines)
                if names is None:
                    self.unresolved_macro(path, line, shown, macro, read)
                    continue
                shown += " (" + ", ".join(f'"{n}"' if q else f"<{n}>" for n, q in names) + ")"
            for written, quoted in names:
                candidate = self.tree_file(path, written, quoted)
                if candidate is None:
                    read.system.append((line, shown, written))
                    read.system_names.add(written)
                    self.check_system_header(path, line, shown, written)
                    continue
                read.tree.append((line, shown, candidate))
                # What the header defines and includes is seen by the rest of this file.
                included = self.read_file(candidate)
                for name, values in included.defines.items():
                    read.defines.setdefault(name, []).extend(v for v in values if v not in read.defines[name])
                read.system_names |= included.system_names
        return read

    def tree_file(self, path, written, quoted):
        """The root-relative path of the tree's file an include names, or None for a system header.
        A quoted name is written from the root, or else (a generator's own header, say) from the
        includer's folder; a name in angle brackets is on the include path only (the root's files)."""
        candidates = (written, posixpath.join(posixpath.dirname(path), written)) if quoted else (written,)
        for candidate in candidates:
            candidate = posixpath.normpath(candidate)
            if not candidate.startswith(("../", "/")) and candidate.endswith(SOURCE_SUFFIXES) and \
                    self.exists(candidate):
                return candidate
        return None

    def unresolved_macro(self, path, line, shown, macro, read):
        """An include through a macro the check cannot resolve: a breach in the product, unless a
        system header the file reached defines the macro (FreeType's FT_..._H); the test and
        benchmark programs may write such includes."""
        if any(header in read.system_names and pattern.fullmatch(macro) for header, pattern in SYSTEM_INCLUDE_MACROS):
            return
        if path.startswith(NOT_PRODUCT):
            return
        self.violations.append(Violation(
            f"{path}:{line}", shown, self.NAMED,
            f"an include through a macro that neither {path} nor a header of the tree it includes defines "
            "as a header's name; write the header's path", f"{path}: {macro}"))

    def check_system_header(self, path, line, shown, written):
        for rule in SYSTEM_HEADER_RULES:
            if not matches_any(path, rule.outside_of) and rule.forbidden.search(written):
                self.violations.append(Violation(f"{path}:{line}", shown, rule.name,
                                                 rule.why.format(top=path.split("/", 1)[0] + "/"),
                                                 f"{path}: {written}"))

    def in_folders(self, path, name):
        folder = self.project.targets[name].folder
        return posixpath.dirname(path) in self.source_folders[name] or bool(folder and path.startswith(folder + "/"))

    def check_include(self, path, where, shown, included, names):
        """Checks one include of path for the targets names; returns the targets an unlisted header
        is newly reached for (its own includes are then checked for them)."""
        targets = self.project.targets
        first_time = (where, included) not in self.seen_lines
        self.seen_lines.add((where, included))
        key = f"{path}: {included}"
        breach = folder_rule_breach(path, included) if first_time else None
        if breach:
            rule, floor = breach
            why = rule.why.format(top=path.split("/", 1)[0] + "/", floor=floor)
            spared = [a for a in rule.allowed if pattern_match(a, floor)]
            if spared:
                why += f" but {rule.allowed_name} ({', '.join(spared)})" if rule.allowed_name else \
                    f" but {', '.join(spared)}"
            self.violations.append(Violation(where, shown, rule.name, why, key))
        header_owners = self.owners.get(included)
        if header_owners is None:
            # A header no target lists belongs to whoever includes it; a library takes such headers
            # from its own folders only (elsewhere they are the programs' helpers).
            for name in sorted(names):
                if targets[name].is_library and not self.in_folders(included, name) and \
                        (where, name) not in self.reported:
                    self.reported.add((where, name))
                    self.violations.append(Violation(where, shown, self.DEPENDENCIES,
                                                     f"{name} includes a header of no library (a program's helper)",
                                                     key))
            grown = set(names) - self.checked_for.setdefault(included, set())
            self.checked_for[included] |= grown
            return frozenset(grown)
        crossing = False
        for name in sorted(names):
            if name in header_owners:
                continue
            crossing = True
            reached = [o for o in sorted(header_owners) if o in self.closure[name]]
            for o in reached:
                if targets[o].is_library:
                    self.include_edges.setdefault((name, o), where)
            if reached:
                continue
            owner = sorted(header_owners)[0]
            if targets[name].is_library:
                self.include_edges.setdefault((name, owner), where)
            into = "" if path in self.owners else f" (included into {name})"
            if not targets[owner].is_library:
                why = f"{name} includes a header of the program {owner}{into}"
            else:
                why = f"{name} does not depend on {owner}, directly or through its dependencies{into}"
            self.violations.append(Violation(where, shown, self.DEPENDENCIES, why, key))
        if crossing and first_time:
            self.across += 1
        return None


@dataclass
class Result:
    libraries: int
    programs: int
    files: int
    includes: int           # includes of files of the tree checked
    across: int             # of them, includes across libraries
    violations: list        # every breach, known or not
    library_of: dict        # file -> the library (or else the program) it belongs to


def check(root):
    """Reads the tree under root and checks it; returns a Result."""
    project = Project(root)
    project.read()
    walk = IncludeCheck(project)
    walk.run()

    def order(v):
        file, _, line = v.where.rpartition(":")
        return (file, int(line) if line.isdigit() else 0, v.text)

    violations = sorted(project.problems + walk.violations, key=order)
    violations.extend(find_cycles(project, walk.include_edges))
    libraries = sum(1 for t in project.targets.values() if t.is_library)
    library_of = {}
    for path, names in walk.owners.items():
        names = sorted(names, key=lambda n: (not project.targets[n].is_library, n))
        library_of[path] = names[0]
    return Result(libraries, len(project.targets) - libraries, len(walk.checked_for), len(walk.seen_lines),
                  walk.across, violations, library_of)


def count_by(items, *keys):
    """"name count (inner ...)" of items grouped by the first key, the second inside each group."""
    groups = {}
    for item in items:
        groups.setdefault(keys[0](item), []).append(item)
    parts = []
    for name, members in sorted(groups.items(), key=lambda kv: (-len(kv[1]), kv[0])):
        inner = f" ({count_by(members, *keys[1:])})" if len(keys) > 1 else ""
        parts.append(f"{name} {len(members)}{inner}")
    return ("; " if len(keys) > 1 else ", ").join(parts)


BASELINE_HEADING = (
    "The includes that break a layering rule today, one a line as \"file: included header\" (read by",
    "scripts/check_layering.py: a breach listed here passes as known, one not listed fails, and a line",
    "that no longer occurs fails as stale, so the list only shrinks). After files move, rewrite it with",
    "    python3 scripts/check_layering.py --write-baseline",
    "and look at the difference: it may lose lines, never gain any.",
)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the source tree (default: the one this script is in)")
    parser.add_argument("--baseline", help="the known breaches (default: scripts/layering_baseline.txt "
                                           "of the tree; a missing file knows none)")
    parser.add_argument("--write-baseline", action="store_true",
                        help="write every breach of the tree as known (cycles excepted), then check")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    path = args.baseline or os.path.join(root, "scripts", "layering_baseline.txt")
    shown = os.path.relpath(path, root) if path.startswith(root + os.sep) else path
    result = check(root)
    baseline = Baseline(path, shown)
    if args.write_baseline:
        keyed = [v for v in result.violations if v.key is not None]
        rules = [r.name for r in FOLDER_RULES] + [r.name for r in SYSTEM_HEADER_RULES] + \
            [IncludeCheck.NAMED, IncludeCheck.DEPENDENCIES]
        baseline.write(BASELINE_HEADING, [(rule, [v.key for v in keyed if v.rule == rule]) for rule in rules])
        print(f"wrote {len({v.key for v in keyed})} known breaches to {shown}")
        baseline = Baseline(path, shown)
    known, new, stale = baseline.split(result.violations)
    for v in known:
        print(f"known: {v}")
    failures = new + stale
    for v in failures:
        print(v)
    # One breach per key (an include of a header that no library lists can break the rule once for
    # each program that includes the header).
    unique = list({v.key: v for v in known}.values())
    print(f"layering: {result.libraries} libraries and {result.programs} programs, {result.files} files, "
          f"{result.includes} includes checked, {result.across} across libraries, {len(unique)} known breaches, "
          f"{len(failures)} violations")
    if unique:
        file_of = lambda v: v.key.split(": ", 1)[0]
        print("known breaches by rule and library: " +
              count_by(unique, lambda v: v.rule, lambda v: result.library_of.get(file_of(v), file_of(v))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
