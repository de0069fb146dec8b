#!/usr/bin/env python3
"""Checks the house conventions that a compiler cannot see, on the product's sources.

  - a .cpp over 800 lines opens with a [SECTION] index: its opening comment lists the file's sections
    ("// [SECTION] name", one a line), and the index is true: the same names, in the same order, as
    the "// [SECTION] name" lines (dashes around them allowed) where the sections begin below;
  - one table of icons and key codes: no constant named for an icon or a key (kIcon..., k...Icon,
    kKey..., k...Key) or for a modifier bit (kCtrl, kModifierAlt ...) holds a number of its own
    (measures such as kIconSize and the "no icon" -1 are not icon numbers), no VK_ code or modifier
    bit is defined outside the file that defines VK_LEFT, and no bare number goes where an icon
    number goes (SetIcon(112), icon = 30): the shared table (drawing/ZeStandardIconNames.h,
    kZeIcon...) and the key codes and modifier bits (VK_..., kModifier...) name them;
  - processor-specific code only through the kernel tiers: outside kernels/, a target attribute or
    pragma only in a file that picks the copy in place by ze::detail::ActiveKernelTier(), never
    __builtin_cpu_supports, and no instruction-set option (-mavx..., -msse4..., -mfma, -mbmi...,
    -march=) in a CMake list outside kernels/ and the body of the function that builds the kernel
    tiers (ze_add_kernel_tiers); the tier selector picks every copy;
  - MIDI status bytes by name: no "case 0x80:" ... "case 0xF0:" in a switch on something that names
    a status, a message, its kind or bytes[0], and no 0x80 ... 0xF0 compared (== or !=) with such a
    thing; audio/midi/ZeMIDIStatus.h names them (kMidiNoteOn ...). Other bytes (UTF-8 lead bytes,
    flags) are compared with their own names or none.

The product's sources are every C++ source and CMake list of the tree outside tests/ and bench/ (test
and benchmark programs pin raw numbers and ask the processor on purpose), hidden folders and build
trees (folders holding a CMakeCache.txt). Comments and string literals are not code to these rules.

    check_conventions.py [--root DIR]

Prints every breach as "file:line: what: why (rule: <rule>)" and the figures, and exits with 1 when
there is one. Standard library only.
"""
import argparse
import bisect
import os
import re
import sys
from dataclasses import dataclass

CPP_SUFFIXES = (".h", ".hpp", ".inl", ".inc", ".cpp", ".cc", ".c")
NOT_PRODUCT = ("tests", "bench")

RULE_INDEX = "a .cpp over 800 lines opens with a [SECTION] index"
RULE_TABLE = "one table of icons and key codes"
RULE_TIERS = "processor-specific code only through the kernel tiers"
RULE_MIDI = "MIDI status bytes by name"

INDEX_LINE_LIMIT = 800


@dataclass
class Breach:
    where: str
    text: str
    why: str
    rule: str

    def __str__(self):
        return f"{self.where}: {self.text}: {self.why} (rule: {self.rule})"


# [SECTION] reading sources ---------------------------------------------------------------------------

# Comments, string and character literals (raw strings first), and numbers (so that a digit separator
# in 1'000 never opens a character literal).
CPP_TOKEN = re.compile(r'''
      (?P<raw>R"(?P<delim>[^()\\\s"]{0,16})\(.*?\)(?P=delim)")
    | (?P<line>//[^\n]*)
    | (?P<block>/\*.*?\*/)
    | (?P<string>"(?:\\.|[^"\\\n])*")
    | (?P<number>\b\d[\w']*)
    | (?P<char>'(?:\\.|[^'\\\n])*')
''', re.S | re.X)


def blank_comments_and_strings(text):
    """The text with comments and the insides of literals turned to spaces, lines kept."""
    def blank(m):
        if m.lastgroup == "number":
            return m.group()
        value = m.group()
        if m.lastgroup in ("string", "char", "raw"):
            return value[0] + re.sub(r"[^\n]", " ", value[1:-1]) + value[-1]
        return re.sub(r"[^\n]", " ", value)

    return CPP_TOKEN.sub(blank, text)


class Lines:
    """Line numbers of offsets into one text."""

    def __init__(self, text):
        self.starts = [0] + [m.end() for m in re.finditer(r"\n", text)]

    def of(self, offset):
        return bisect.bisect_right(self.starts, offset)


def product_files(root):
    """Root-relative paths of the product's C++ sources and CMake lists, sorted."""
    found = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d not in NOT_PRODUCT]
        dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and
                             not os.path.isfile(os.path.join(dirpath, d, "CMakeCache.txt")))
        for n in sorted(filenames):
            if n.endswith(CPP_SUFFIXES) or n == "CMakeLists.txt" or n.endswith(".cmake"):
                found.append(n if rel_dir == "." else f"{rel_dir}/{n}")
    return found


# [SECTION] the section index -------------------------------------------------------------------------

SECTION = re.compile(r"^[ \t]*//[ \t]*(?:-+[ \t]*)?\[SECTION\][ \t]*(.*?)[ \t-]*$")


def check_index(path, text, breaches):
    """A long .cpp's opening comment lists its sections, as the section lines below name them."""
    lines = text.split("\n")
    count = len(lines) - 1 if text.endswith("\n") else len(lines)
    if count <= INDEX_LINE_LIMIT:
        return False
    opening = 0
    while opening < len(lines) and (lines[opening].strip() == "" or lines[opening].lstrip().startswith("//")):
        opening += 1
    index = [(i + 1, SECTION.match(lines[i]).group(1)) for i in range(opening) if SECTION.match(lines[i])]
    marked = [(i + 1, SECTION.match(lines[i]).group(1)) for i in range(opening, len(lines))
              if SECTION.match(lines[i])]
    if not index:
        breaches.append(Breach(f"{path}:1", f"{count} lines", "no // [SECTION] index in the file's opening comment",
                               RULE_INDEX))
        return True
    names = [name for _, name in index]
    marked_names = [name for _, name in marked]
    if names == marked_names:
        return True
    for line, name in index:
        if name not in marked_names:
            breaches.append(Breach(f"{path}:{line}", f"[SECTION] {name}",
                                   "the index names a section that no // [SECTION] line below begins", RULE_INDEX))
    for line, name in marked:
        if name not in names:
            breaches.append(Breach(f"{path}:{line}", f"[SECTION] {name}",
                                   "a section the index at the top does not list", RULE_INDEX))
    if set(names) == set(marked_names):
        breaches.append(Breach(f"{path}:{index[0][0]}", "[SECTION] index",
                               "lists the sections in another order than the file has them", RULE_INDEX))
    return True


# [SECTION] icons and key codes -----------------------------------------------------------------------

NUMBER = r"(?:0[xX][0-9a-fA-F']+|\d[\d']*)[uUlL]*"
# A constant named for an icon or a key, given a number: constexpr/const variables and enumerators.
NAMED_NUMBER = re.compile(r"\b(k[A-Z]\w*)\s*(?:=\s*|\{\s*)(" + NUMBER + r"(?:\s*\|\s*" + NUMBER + r")*)\s*[;,}]")
ICON_OR_KEY_NAME = re.compile(r"k(?:Icon|Key)[A-Z0-9]\w*|k\w+(?:Icon|Key)")
# The modifier bits of key and mouse messages (kModifierControl ...) belong to the key codes' table.
MODIFIER_NAME = re.compile(r"kModifier\w+|k(?:Ctrl|Control|Alt|Shift)+")
# Words that make such a name a measure or a count, not an icon number or a key code.
MEASURE_WORDS = re.compile(r"(Count|Size|Cell|Width|Height|Gap|Margin|Spacing|Padding|Alpha|Length|Bytes|Bits|"
                           r"Tag|Columns|Rows|Limit|Max|Min|Offset)(?=[A-Z0-9_]|$)")
KEY_CODE = re.compile(r"#[ \t]*define[ \t]+(VK_\w+)[ \t]+\S|\b(VK_\w+)\s*=\s*" + NUMBER + r"\s*[;,}]")
SET_ICON = re.compile(r"\bSetIcon\s*\(\s*(" + NUMBER + r")\s*\)")
# An assignment to a member or a variable named for an icon ("x.icon = 30", "icon = 30;" as a
# statement, ".icon = 30" in an initialiser); a declaration's default ("int32_t icon = 0;") is not one.
ICON_ASSIGNMENT = re.compile(r"(?:\.|->|^)[ \t]*([A-Za-z_]\w*)\s*=\s*(" + NUMBER + r")\s*[;,}]", re.M)
ICON_NAME = re.compile(r"\w*[iI]con")


def key_code_files(sources):
    """The files that define VK_LEFT: the one table of key codes."""
    defines = re.compile(r"\bVK_LEFT\s*=|define\s+VK_LEFT\b")
    return {path for path, code in sources if "VK_LEFT" in code and defines.search(code)}


def check_icons_and_keys(path, code, lines, key_tables, breaches):
    for m in NAMED_NUMBER.finditer(code):
        name = m.group(1)
        if MODIFIER_NAME.fullmatch(name):
            if path not in key_tables:
                breaches.append(Breach(f"{path}:{lines.of(m.start(1))}", f"{name} = {m.group(2)}",
                                       "a local modifier bit; use the shared modifier bits (kModifierControl ... "
                                       "in platform/ZeWindowMessages.h)", RULE_TABLE))
            continue
        if not ICON_OR_KEY_NAME.fullmatch(name) or MEASURE_WORDS.search(name[1:]):
            continue
        kind = "icon number" if "Icon" in name else "key code"
        table = "the shared icon table (kZeIcon... in drawing/ZeStandardIconNames.h)" if kind == "icon number" \
            else "the shared key codes (VK_... in platform/ZeWindowMessages.h)"
        breaches.append(Breach(f"{path}:{lines.of(m.start(1))}", f"{name} = {m.group(2)}",
                               f"a local {kind}; use {table}", RULE_TABLE))
    if path not in key_tables and "VK_" in code:
        for m in KEY_CODE.finditer(code):
            name = m.group(1) or m.group(2)
            start = m.start(1) if m.group(1) else m.start(2)
            breaches.append(Breach(f"{path}:{lines.of(start)}", name,
                                   f"a key code defined outside {', '.join(sorted(key_tables)) or 'the key codes'}",
                                   RULE_TABLE))
    for m in SET_ICON.finditer(code):
        breaches.append(Breach(f"{path}:{lines.of(m.start())}", f"SetIcon({m.group(1)})",
                               "a bare icon number; name it from the shared icon table (kZeIcon...)", RULE_TABLE))
    for m in ICON_ASSIGNMENT.finditer(code) if "con" in code else ():
        if not ICON_NAME.fullmatch(m.group(1)):
            continue
        breaches.append(Breach(f"{path}:{lines.of(m.start(1))}", f"{m.group(1)} = {m.group(2)}",
                               "a bare icon number; name it from the shared icon table (kZeIcon...)", RULE_TABLE))


# [SECTION] processor-specific code -------------------------------------------------------------------

# A copy compiled for other instructions (picked in place where the file asks the tier selector), and
# asking the processor itself (never, outside kernels/: the tier selector is the one that asks).
TARGET_CODE = re.compile(r"__attribute__\s*\(\(\s*(?:target|target_clones)\s*\(|\[\[\s*gnu::target(?:_clones)?\s*\("
                         r"|#[ \t]*pragma[ \t]+(?:GCC|clang)[ \t]+(?:target|attribute\b[^\n]*\btarget)")
PROCESSOR_QUERY = re.compile(r"__builtin_cpu_(?:supports|is|init)\b")
TIER_SELECTOR = re.compile(r"\bActiveKernelTier\s*\(\s*\)")
INSTRUCTION_OPTION = re.compile(r"(?<![\w-])-m(?:avx\w*|sse4[\w.]*|ssse3|fma\w*|bmi\w*|f16c|arch=[\w-]+)")
CMAKE_COMMENT = re.compile(r'"(?:\\.|[^"\\])*"|(#[^\n]*)')
CMAKE_FUNCTION = re.compile(r"^[ \t]*(function|endfunction)[ \t]*\(([^)\s]*)", re.M | re.I)
KERNEL_TIER_FUNCTION = "ze_add_kernel_tiers"


def in_kernels(path):
    return path.startswith("kernels/")


def check_processor_code(path, code, lines, breaches):
    if in_kernels(path):
        return
    # A library's copy for a tier, picked in place (see core/system/ZeKernelTier.h), sits in the file that
    # asks ze::detail::ActiveKernelTier() which copy to run.
    if "target" in code and not TIER_SELECTOR.search(code):
        for m in TARGET_CODE.finditer(code):
            breaches.append(Breach(f"{path}:{lines.of(m.start())}", " ".join(m.group().split()),
                                   "a processor-specific copy that the tier selector does not pick (this file never "
                                   "asks ActiveKernelTier()); give it a tier source (kernels/ZeKernelDispatch.h)",
                                   RULE_TIERS))
    for m in PROCESSOR_QUERY.finditer(code) if "__builtin_cpu_" in code else ():
        breaches.append(Breach(f"{path}:{lines.of(m.start())}", m.group(),
                               "asks the processor outside kernels/; the tier selector (ActiveKernelTier, the "
                               "kernel dispatch) picks every copy", RULE_TIERS))


def check_cmake_options(path, text, breaches):
    if in_kernels(path):
        return
    code = CMAKE_COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group()) if m.group(1) else m.group(), text)
    lines = Lines(code)
    # The body of the function that builds the kernel tiers gives the tier sources their options.
    allowed = []
    start = None
    for m in CMAKE_FUNCTION.finditer(code):
        if m.group(1).lower() == "function" and m.group(2).lower() == KERNEL_TIER_FUNCTION:
            start = m.end()
        elif m.group(1).lower() == "endfunction" and start is not None:
            allowed.append((start, m.start()))
            start = None
    for m in INSTRUCTION_OPTION.finditer(code):
        if any(a <= m.start() < b for a, b in allowed):
            continue
        breaches.append(Breach(f"{path}:{lines.of(m.start())}", m.group(),
                               f"an instruction-set option outside kernels/ and {KERNEL_TIER_FUNCTION}; the tier "
                               "sources get theirs there", RULE_TIERS))


# [SECTION] MIDI status bytes -------------------------------------------------------------------------

STATUS_LITERAL = r"0[xX][89a-fA-F]0"
CASE_STATUS = re.compile(r"\bcase\s+(" + STATUS_LITERAL + r")\s*:")
COMPARED_STATUS = re.compile(r"(==|!=)\s*(" + STATUS_LITERAL + r")\b|\b(" + STATUS_LITERAL + r")\s*(==|!=)")
NAMES_STATUS = re.compile(r"status|message|midi|kind|bytes\s*\[\s*0\s*\]", re.I)
SWITCH = re.compile(r"\bswitch\s*\(")


def matching(code, start, opening, closing, step):
    """The offset just past the bracket that closes the one at start (step -1 walks backwards)."""
    depth = 0
    i = start
    while 0 <= i < len(code):
        if code[i] == opening:
            depth += 1
        elif code[i] == closing:
            depth -= 1
            if depth == 0:
                return i + 1 if step > 0 else i
        i += step
    return -1


def operand_before(code, end):
    """The text of the operand that ends at end: a bracketed group or a name with members and indexes."""
    i = end
    while i > 0 and code[i - 1] in " \t\n":
        i -= 1
    stop = i
    while i > 0:
        c = code[i - 1]
        if c == ")" or c == "]":
            i = matching(code, i - 1, c, "(" if c == ")" else "[", -1)
            if i < 0:
                return code[:stop]
        elif c.isalnum() or c in "_.:>*&" or (c == "-" and code[i:i + 1] == ">"):
            i -= 1
        else:
            break
    return code[i:stop]


def operand_after(code, start):
    """The text of the operand that begins at start."""
    m = re.compile(r"\s*(\(|[\w.:\->\[\]*&]+)").match(code, start)
    if not m:
        return ""
    if m.group(1) == "(":
        end = matching(code, m.start(1), "(", ")", 1)
        return code[m.start(1):end if end > 0 else len(code)]
    return m.group(1)


def switch_bodies(code):
    """(body start, body end, the switch's expression) of every switch."""
    bodies = []
    for m in SWITCH.finditer(code):
        close = matching(code, m.end() - 1, "(", ")", 1)
        if close < 0:
            continue
        brace = re.compile(r"\s*\{").match(code, close)
        if not brace:
            continue
        end = matching(code, brace.end() - 1, "{", "}", 1)
        bodies.append((brace.end(), end if end > 0 else len(code), code[m.end():close - 1]))
    return bodies


def check_midi(path, code, lines, breaches):
    cases = list(CASE_STATUS.finditer(code))
    if cases:
        bodies = switch_bodies(code)
        for m in cases:
            around = [b for b in bodies if b[0] <= m.start() < b[1]]
            if not around:
                continue
            expression = max(around, key=lambda b: b[0])[2]
            if NAMES_STATUS.search(expression):
                breaches.append(Breach(f"{path}:{lines.of(m.start())}", f"case {m.group(1)}:",
                                       f"a bare status byte in a switch on {' '.join(expression.split())}; name it "
                                       "(kMidiNoteOn ... in audio/midi/ZeMIDIStatus.h)", RULE_MIDI))
    for m in COMPARED_STATUS.finditer(code):
        if m.group(1):
            operator, literal = m.group(1), m.group(2)
            other = operand_before(code, m.start())
        else:
            literal, operator = m.group(3), m.group(4)
            other = operand_after(code, m.end())
        if NAMES_STATUS.search(other):
            other = " ".join(other.split())
            shown = f"{other} {operator} {literal}" if m.group(1) else f"{literal} {operator} {other}"
            breaches.append(Breach(f"{path}:{lines.of(m.start())}", shown,
                                   "a bare status byte compared with a status; name it (kMidiNoteOn ... in "
                                   "audio/midi/ZeMIDIStatus.h)", RULE_MIDI))


# [SECTION] the run -----------------------------------------------------------------------------------

def check(root):
    """(files read, long .cpp files checked for an index, breaches)."""
    breaches = []
    sources = []
    long_files = 0
    paths = product_files(root)
    for path in paths:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        if path.endswith(CPP_SUFFIXES):
            if path.endswith(".cpp") and check_index(path, text, breaches):
                long_files += 1
            sources.append((path, blank_comments_and_strings(text)))
        else:
            check_cmake_options(path, text, breaches)
    key_tables = key_code_files(sources)
    for path, code in sources:
        lines = Lines(code)
        check_icons_and_keys(path, code, lines, key_tables, breaches)
        check_processor_code(path, code, lines, breaches)
        check_midi(path, code, lines, breaches)

    def order(b):
        file, _, line = b.where.rpartition(":")
        return (file, int(line) if line.isdigit() else 0, b.text)

    return len(paths), long_files, sorted(breaches, key=order)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the source tree (default: the one this script is in)")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    files, long_files, breaches = check(root)
    for b in breaches:
        print(b)
    counts = {rule: sum(1 for b in breaches if b.rule == rule) for rule in (RULE_INDEX, RULE_TABLE, RULE_TIERS,
                                                                               RULE_MIDI)}
    print(f"conventions: {files} files, {long_files} .cpp files over {INDEX_LINE_LIMIT} lines; breaches: "
          f"{counts[RULE_INDEX]} section index, {counts[RULE_TABLE]} icons and keys, {counts[RULE_TIERS]} "
          f"processor-specific, {counts[RULE_MIDI]} MIDI status; {len(breaches)} breaches")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
