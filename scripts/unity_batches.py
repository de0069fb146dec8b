#!/usr/bin/env python3
"""Shares a target's source files out into unity batches in which no two files clash.

A unity build compiles several source files as one translation unit, so names that each file keeps
to itself (in an unnamed namespace, or declared static) meet: the same name twice is a redefinition,
and two overloads of one name can silently change which one a call picks. This script reads every
file, gathers the names it keeps to itself, and puts files that share such a name into different
batches. A file that leaks a macro into the files after it (one it does not undefine) comes last
in its batch: no file joins the batch after it (so does one that includes Xlib's headers, whose
macros are common words); one that defines a macro before an include is compiled alone. A
using-directive at file scope leaks too: a file joins a batch only when it has every
using-directive of the files before it, so that it sees no name it would not see alone (only from
its first line on rather than from its own directive), and one with a using-directive that the
batch's files lack comes last. Files of a static library
share a batch only when they use the same outside libraries (see libraries_of); a program links
all its files anyway.

    unity_batches.py --batch N [--program] --output FILE source...

--program says that the sources are a program's, not a static library's. FILE receives one line
per source, "<path>;<batch number>", or "<path>;-" for a file compiled alone.
It is written only when its content changes. Files keep their order: each goes into the first batch
that has room and no clash.
"""
import argparse
import bisect
import json
import os
import re

TOKEN = re.compile(r"[A-Za-z_]\w*|::|\S")
KEYWORDS = {
    "alignas", "auto", "bool", "char", "char8_t", "char16_t", "char32_t", "class", "const", "consteval",
    "constexpr", "constinit", "double", "enum", "extern", "float", "inline", "int", "long", "noexcept",
    "operator", "short", "signed", "static", "struct", "template", "thread_local", "typename", "union",
    "unsigned", "using", "void", "volatile", "wchar_t", "final", "override", "namespace",
}


# The lookahead lets the search skip at once the characters that start none of the alternatives.
LITERALS = re.compile(r'(?=[/R"\'])(?://[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'
                      r'(?<!\w)\'(?:\\.|[^\'\\\n])*\')', re.S)


def strip(text):
    """The text without comments, and with string and character literals emptied."""
    def replace(match):
        token = match.group(0)
        if token.startswith("/"):
            return "\n" * token.count("\n") or " "
        return "''" if token.startswith("'") else '""'
    return LITERALS.sub(replace, text)


def preprocessor_lines(text):
    """The directives of the text (continued lines joined) and the text without them."""
    directives, rest = [], []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.lstrip().startswith("#"):
            full = line
            while full.endswith("\\") and i + 1 < len(lines):
                i += 1
                full = full[:-1] + lines[i]
            directives.append(full.strip())
            rest.append("")
        else:
            rest.append(line)
        i += 1
    return directives, "\n".join(rest)


def declared_name(statement):
    """The name a file-scope declaration introduces: the last identifier before its parameter list,
    initialiser, body or end (skipping template parameter lists)."""
    depth = 0
    name = None
    previous = None
    for token in statement:
        if token == "<":
            depth += 1
        elif token == ">" and depth:
            depth -= 1
        elif depth:
            continue
        elif token in ("(", "=", ";", "{", "[", ":"):
            if token == ":" and previous in ("public", "private", "protected"):
                continue
            return name
        elif re.match(r"[A-Za-z_]\w*$", token) and token not in KEYWORDS:
            # A qualified name defines a member or a namespace's function declared elsewhere.
            name = None if previous == "::" else token
        previous = token
    return name


def file_scope_name(statement):
    """The name a statement at namespace scope declares, if two files could clash over it: macro
    invocations (TEST, ZE_KERNEL and their kind) and qualified definitions declare none."""
    if not statement or re.match(r"[A-Z][A-Z0-9_]*$", statement[0]) or statement[0] == "using" and \
            len(statement) > 1 and statement[1] == "namespace":
        return None
    return declared_name(statement)


def local_names(code):
    """Names a source file declares at namespace scope: in an unnamed namespace, static, inline or
    with external linkage. Files in one batch see each other's, so two files that share one must not
    meet: the same name is a redefinition or an ambiguity, and another overload of it can take a
    call silently."""
    tokens = TOKEN.findall(code)
    names = set()
    scopes = []  # "anon", "named" or "block"
    blocks = 0  # the "block" entries of scopes: at file scope when there are none
    statement = []
    count = len(tokens)
    # Inside a function or class body only its braces count: the loop steps from brace to brace.
    braces = [i for i, token in enumerate(tokens) if token == "{" or token == "}"]
    i = 0
    while i < count:
        if blocks:
            next_brace = bisect.bisect_left(braces, i)
            if next_brace == len(braces):
                break
            i = braces[next_brace]
        token = tokens[i]
        at_file_scope = blocks == 0
        if token == "namespace" and at_file_scope:
            j = i + 1
            while j < count and tokens[j] not in ("{", ";", "="):
                j += 1
            if j < count and tokens[j] == "{":
                scopes.append("anon" if j == i + 1 else "named")
                statement = []
                i = j + 1
                continue
        if token == "{":
            if at_file_scope and statement == ["extern", '""']:
                scopes.append("named")
                statement = []
                i += 1
                continue
            if at_file_scope and statement:
                name = file_scope_name(statement + ["{"])
                if name:
                    names.add(name)
            scopes.append("block")
            blocks += 1
            statement = []
        elif token == "}":
            if scopes and scopes.pop() == "block":
                blocks -= 1
            statement = []
        elif token == ";":
            if at_file_scope and statement:
                name = file_scope_name(statement + [";"])
                if name:
                    names.add(name)
            statement = []
        elif at_file_scope:
            statement.append(token)
        i += 1
    return names


HEADER_NAMES = {}  # header path: the names it and its includes declare
HEADER_CACHE = {}  # header path: [modification time, names it declares itself, headers it includes]
CHANGED = set()  # the headers whose entry this run made


def header_names(path, root, seen):
    """Names declared by a project header and the project headers it includes, once per header."""
    if path in HEADER_NAMES:
        return HEADER_NAMES[path]
    if path in seen or not os.path.isfile(path):
        return set()
    seen.add(path)
    stamp = os.stat(path).st_mtime_ns
    cached = HEADER_CACHE.get(path)
    if not cached or cached[0] != stamp:
        with open(path, encoding="utf-8", errors="replace") as header:
            raw = header.read()
        _, code = preprocessor_lines(strip(raw))
        cached = HEADER_CACHE[path] = [stamp, sorted(local_names(code)), list(included(raw, root))]
        CHANGED.add(path)
    names = set(cached[1])
    for include in cached[2]:
        names |= header_names(include, root, seen)
    HEADER_NAMES[path] = names
    return names


def included(raw, root):
    """The project headers the raw text includes (its string literals are still in place)."""
    if root:
        for m in re.finditer(r'^\s*#\s*include\s*"([^"]+)"', raw, re.M):
            yield os.path.join(root, m.group(1))


# Headers of the C library, the system and the compiler, and of the test and benchmark frameworks:
# including them ties a file to no library of its own.
SYSTEM_HEADER = re.compile(r"(sys/|bits/|gtest/|gmock/|benchmark/)|"
                           r"(unistd|fcntl|dirent|time|signal|sched|pthread|string|stdlib|stdio|errno|spawn|"
                           r"semaphore|pwd|dlfcn|cpuid|poll|netdb|termios|limits|locale|wchar|math|"
                           r"[a-z0-9]*intrin)\.h$")


# Outside headers that define macros of common words (Xlib's None, Bool, Status, True, Success ...):
# a file that includes one leaks them into the files after it as its own macros would.
MACRO_HEADER = re.compile(r"^\s*#\s*include\s*<X11/", re.M)


def libraries_of(raw):
    """The outside libraries a file includes headers of (SDL.h, curl/curl.h, png.h and the like).
    Files only share a batch with files that use the same ones: a static library's program links
    a batch whole, and would otherwise load libraries that none of the code it calls needs."""
    headers = set()
    for m in re.finditer(r"^\s*#\s*include\s*<([^>]+)>", raw, re.M):
        name = m.group(1)
        if ("/" in name or name.endswith(".h")) and not SYSTEM_HEADER.match(name):
            headers.add(name.split("/")[0])
    return frozenset(headers)


def analyse(path, root=None):
    """The names a source declares itself, the names the project headers it includes declare, the
    outside libraries it uses, whether it leaks a macro into the files after it ("alone" when it
    defines one before an include: the headers it includes may already have been read without it),
    and the namespaces its file-scope using-directives name."""
    with open(path, encoding="utf-8", errors="replace") as source:
        raw = source.read()
    directives, code = preprocessor_lines(strip(raw))
    seen_names = set()
    for include in included(raw, root):
        seen_names |= header_names(include, root, set())
    # A name the included headers declare is theirs: the file defines or overloads it openly.
    own = local_names(code) - seen_names
    defined, undefined = set(), set()
    configures = False
    for directive in directives:
        m = re.match(r"#\s*(define|undef)\s+(\w+)", directive)
        if m:
            (defined if m.group(1) == "define" else undefined).add(m.group(2))
        elif re.match(r"#\s*include\b", directive) and defined:
            configures = True
    leaks = "alone" if configures else bool(defined - undefined) or bool(MACRO_HEADER.search(raw))
    return own, seen_names, libraries_of(raw), leaks, file_scope_usings(code)


def file_scope_usings(code):
    """The namespaces named by using-directives outside every function and class body ("?" for a
    directive whose name this cannot read: it matches no other file's)."""
    if not re.search(r"(?=u)\busing\s+namespace\b", code):
        return frozenset()
    depth_kinds = []
    usings = set()
    for m in re.finditer(r"\bnamespace\s*\w*\s*\{|\{|\}|\busing\s+namespace\b\s*([\w:\s]*);?", code):
        token = m.group(0)
        if token.startswith("namespace"):
            depth_kinds.append("ns")
        elif token == "{":
            depth_kinds.append("block")
        elif token == "}":
            if depth_kinds:
                depth_kinds.pop()
        elif all(kind == "ns" for kind in depth_kinds):
            name = re.sub(r"\s+", "", m.group(1) or "")
            usings.add(name if token.endswith(";") and name else "?")
    return frozenset(usings)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--batch", type=int, required=True)
    parser.add_argument("--program", action="store_true", help="the sources are a program's")
    parser.add_argument("--output", required=True)
    parser.add_argument("--root", help="the folder project includes are relative to")
    parser.add_argument("--cache", help="a file that keeps what the headers declare between runs")
    parser.add_argument("sources", nargs="*")
    args = parser.parse_args()

    if args.cache and os.path.exists(args.cache):
        try:
            with open(args.cache, encoding="utf-8") as cache:
                HEADER_CACHE.update(json.load(cache))
        except ValueError:
            pass

    # A batch: the names its files declare, the names their headers declare, its file count, the
    # outside libraries its files use, their file-scope using-directives, whether it is closed (its
    # last file leaks into whatever would follow) and the position of its last file. Two files clash
    # when one declares a name the other declares or sees in a header; a header both include
    # declares its names once, so seeing the same header is no clash.
    def clash(batch, own, seen):
        return bool(batch[0] & (own | seen)) or bool(batch[1] & own)

    batches = []
    choice = {}  # position of a file: its batch, or None for a file compiled alone
    files = []
    for position, path in enumerate(args.sources):
        own, seen, libraries, leaks, usings = analyse(path, args.root)
        files.append((path, own, seen, libraries, leaks, usings))
        if leaks == "alone":
            choice[position] = None
            continue
        for batch in batches:
            if not batch[5] and batch[2] < args.batch and (args.program or batch[3] == libraries) and \
                    batch[4] == usings and "?" not in usings and not clash(batch, own, seen):
                batch[0] |= own
                batch[1] |= seen
                batch[2] += 1
                batch[6] = position
                break
        else:
            batch = [set(own), set(seen), 1, libraries, usings, leaks, position]
            batches.append(batch)
        choice[position] = batch

    # A file left alone in its batch by its using-directives or its macros may still come last in
    # another batch: one whose files all come before it, whose using-directives it has too, and
    # which it then closes. It takes the fullest such batch.
    for position, (path, own, seen, libraries, leaks, usings) in enumerate(files):
        single = choice[position]
        if single is None or single[2] != 1 or not (leaks or usings):
            continue
        fits = [batch for batch in batches
                if batch is not single and not batch[5] and batch[2] < args.batch and batch[6] < position and
                (args.program or batch[3] == libraries) and batch[4] <= usings and "?" not in batch[4] and
                not clash(batch, own, seen)]
        if fits:
            batch = max(fits, key=lambda batch: batch[2])
            batch[0] |= own
            batch[1] |= seen
            batch[2] += 1
            batch[5] = True
            batch[6] = position
            batches.remove(single)
            choice[position] = batch

    numbers = {id(batch): number for number, batch in enumerate(batches)}
    lines = [f"{path};{'-' if choice[position] is None else numbers[id(choice[position])]}"
             for position, (path, *_) in enumerate(files)]

    if args.cache and CHANGED:
        store_json(args.cache, HEADER_CACHE)
    write_plan(args.output, lines)


def store_json(path, data):
    """Replaces the file with the data in one step, so that a configure stopped halfway leaves no
    half-written cache."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + ".new", "w", encoding="utf-8") as stored:
        json.dump(data, stored)
    os.replace(path + ".new", path)


def write_plan(path, lines):
    """Writes one line per source, only when the content changes (so that a configure that decides
    the same rebuilds nothing)."""
    content = "\n".join(lines) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    if not os.path.exists(path) or open(path, encoding="utf-8").read() != content:
        with open(path, "w", encoding="utf-8") as out:
            out.write(content)


if __name__ == "__main__":
    main()
