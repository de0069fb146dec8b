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
    pragma only in a file that picks the copy in place by ze::detail::ActiveKernelTier(), naming
    only instruction sets that the tier it picks by (KernelTier::AVX2 ...) guarantees, never
    __builtin_cpu_supports, and no instruction-set option (-mavx..., -msse4..., -mfma, -mbmi...,
    -march=) in a CMake list outside kernels/ and the body of the function that builds the kernel
    tiers (ze_add_kernel_tiers); the tier selector picks every copy. No AVX-512 outside kernels/
    (a target naming avx512..., its types, intrinsics, headers, macros and registers): its copies
    come from the kernel tiers alone, in kernels/ or a tier source the build compiles for AVX-512
    too ("// Kernel tiers: Base, AVX2 and AVX512");
  - MIDI status bytes by name: no "case 0x80:" ... "case 0xF0:" in a switch on something that names
    a status, a message, its kind or bytes[0], and no 0x80 ... 0xF0 compared (== or !=) with such a
    thing; nor, whatever the names, a channel status 0x80 ... 0xE0 compared with or switched over a
    byte masked with 0xF0 ((s & 0xF0) == 0xB0, switch (b & 0xF0), or a name given such a byte);
    audio/midi/ZeMIDIStatus.h names them (kMidiNoteOn ...). Other bytes (UTF-8 lead bytes, flags)
    are compared with their own names or none: a byte the file also tests as a UTF-8 lead
    ((b & 0xE0) == 0xC0 or (b & 0xF8) == 0xF0) may have its 0xC0 ... 0xE0 nibble compared.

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


def blank_comments_and_strings(text, keep_strings=False):
    """The text with comments and the insides of literals turned to spaces, lines and offsets kept;
    with keep_strings, the literals stay as written (what a target attribute or an asm names)."""
    def blank(m):
        if m.lastgroup == "number":
            return m.group()
        value = m.group()
        if m.lastgroup in ("string", "char", "raw"):
            return value if keep_strings else value[0] + re.sub(r"[^\n]", " ", value[1:-1]) + value[-1]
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
TIER_NAME = re.compile(r"\bKernelTier::(Base|AVX2|AVX512)\b")
# The instruction sets each tier's processor level checks (core/system/ZeProcessorLevel.cpp): the base is
# x86-64 itself; level 8 (the AVX2 tier) adds SSE3 to SSE4.2, POPCNT, AVX, AVX2, FMA and BMI2.
TIER_FEATURES = {
    "Base": frozenset({"mmx", "sse", "sse2", "fxsr"}),
    "AVX2": frozenset({"mmx", "sse", "sse2", "fxsr", "sse3", "ssse3", "sse4", "sse4.1", "sse4.2", "popcnt", "avx",
                       "avx2", "fma", "bmi2"}),
}
TIER_SUMMARY = {"Base": "x86-64 alone", "AVX2": "SSE3 to SSE4.2, POPCNT, AVX, AVX2, FMA and BMI2"}
# AVX-512 in code: its vector and mask types, its intrinsics (the 512-bit ones, and the masked and
# mask-producing forms of the 128- and 256-bit ones), the mask register intrinsics, its headers and
# the macros of a build for it; and, in asm text, its registers (zmm, and xmm16 to ymm31).
AVX512_CODE = re.compile(r"\b(?:_mm512_\w+|__m512\w*|__mmask\d+|_mm(?:256)?_maskz?_\w+|_mm(?:256)?_\w+_mask"
                         r"|_k(?:and|andn|or|xor|xnor|not|mov|shiftl|shiftr|test|ortest|add|unpack)\w*_mask\d+"
                         r"|avx512\w*intrin\.h|__AVX512\w*)\b")
AVX512_REGISTER = re.compile(r"\b(?:zmm(?:[12]?\d|3[01])|[xy]mm(?:1[6-9]|2\d|3[01]))\b")


def in_kernels(path):
    return path.startswith("kernels/")


def target_features(literal_code, end):
    """The instruction sets a target attribute or pragma names, from the string literals that follow
    its opening (at end) up to its closing bracket, or the end of the pragma's line."""
    depth, i = 1, end
    stop = literal_code.find("\n", end) if literal_code[:end].rstrip().endswith("target") else -1
    limit = stop if stop >= 0 else len(literal_code)
    while i < limit and (stop >= 0 or depth):
        c = literal_code[i]
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        i += 1
    features = []
    for literal in re.findall(r'"((?:\\.|[^"\\\n])*)"', literal_code[end:i]):
        features += [f.strip() for f in literal.split(",") if f.strip()]
    return features


def tier_guarantees(code):
    """What the tiers a file names (KernelTier::AVX2 ...) guarantee the copies it picks by them: the
    instruction sets the processor level of the highest one checks. The AVX512 tier gives nothing
    more here: outside kernels/ no copy is built for AVX-512."""
    named = set(TIER_NAME.findall(code))
    return TIER_FEATURES["AVX2"] if named & {"AVX2", "AVX512"} else TIER_FEATURES["Base"]


def own_avx512_tier_source(path, text):
    """Whether the file is a kernel tier source that the build compiles for AVX-512 too (its own
    line says so, as ze_add_kernel_tiers reads it)."""
    return path.endswith("_Tiers.inl") and re.search(r"^// Kernel tiers: Base, AVX2 and AVX512$", text, re.M)


def check_processor_code(path, code, literal_code, lines, breaches, avx512_tiers=False):
    if in_kernels(path):
        return
    # A library's copy for a tier, picked in place (see core/system/ZeKernelTier.h), sits in the file
    # that asks ze::detail::ActiveKernelTier() which copy to run, and is built only for what that tier
    # guarantees; never for AVX-512, whose copies come from the kernel tiers alone.
    if "target" in code:
        picked = bool(TIER_SELECTOR.search(code))
        guaranteed = tier_guarantees(code) if picked else ()
        for m in TARGET_CODE.finditer(code):
            where, shown = f"{path}:{lines.of(m.start())}", " ".join(m.group().split())
            features = target_features(literal_code, m.end())
            named = shown + ('"' if shown.endswith("(") else '("') + ",".join(features) + '")'
            wide = [f for f in features if "avx512" in f.lower() and not f.startswith("no-")]
            if wide:
                breaches.append(Breach(where, named,
                                       f"a copy for AVX-512 ({', '.join(wide)}) outside kernels/; AVX-512 copies "
                                       "come only from the kernel tiers (ZE_KERNEL_OWN_AVX512, "
                                       "kernels/ZeKernelDispatch.h)", RULE_TIERS))
            elif not picked:
                breaches.append(Breach(where, shown,
                                       "a processor-specific copy that the tier selector does not pick (this file "
                                       "never asks ActiveKernelTier()); give it a tier source "
                                       "(kernels/ZeKernelDispatch.h)", RULE_TIERS))
            else:
                beyond = [f for f in features if not f.startswith(("no-", "tune=")) and f.lower() not in guaranteed]
                if beyond:
                    tier = "AVX2" if guaranteed is TIER_FEATURES["AVX2"] else "Base"
                    breaches.append(Breach(where, named,
                                           f"names {', '.join(beyond)}, which the {tier} tier this file picks by "
                                           f"does not guarantee ({TIER_SUMMARY[tier]})", RULE_TIERS))
    if not avx512_tiers:
        # A tier source built for AVX-512 too (ZE_KERNEL_OWN_AVX512) holds the AVX-512 copies.
        found = {}
        for m in AVX512_CODE.finditer(code):
            found.setdefault((lines.of(m.start()), m.group()), "AVX-512 code")
        for m in AVX512_REGISTER.finditer(literal_code) if "mm" in literal_code else ():
            found.setdefault((lines.of(m.start()), m.group()), "an AVX-512 register")
        for (line, text), what in found.items():
            breaches.append(Breach(f"{path}:{line}", text, f"{what} outside kernels/; AVX-512 copies come only from "
                                   "the kernel tiers (ZE_KERNEL_OWN_AVX512, kernels/ZeKernelDispatch.h)", RULE_TIERS))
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

STATUS_LITERAL = r"0[xX][89a-fA-F]0[uU]?"
CASE_STATUS = re.compile(r"\bcase\s+(" + STATUS_LITERAL + r")\s*:")
COMPARED_STATUS = re.compile(r"(==|!=)\s*(" + STATUS_LITERAL + r")\b|\b(" + STATUS_LITERAL + r")\s*(==|!=)")
NAMES_STATUS = re.compile(r"status|message|midi|kind|bytes\s*\[\s*0\s*\]", re.I)
SWITCH = re.compile(r"\bswitch\s*\(")
# A status nibble, whatever its variable is called: a byte masked with 0xF0 (the high four bits,
# a channel message's kind) and compared with, or switched over, a channel status 0x80 ... 0xE0.
KIND_MASK = r"0[xX][fF]0[uU]?"
MASKED = re.compile(r"(?<!&)&(?![&=])\s*" + KIND_MASK + r"\b|\b" + KIND_MASK + r"\s*&(?![&=])")
MASKED_WHOLE = re.compile(r"(.+?)\s*&\s*" + KIND_MASK + r"|" + KIND_MASK + r"\s*&\s*(.+)", re.S)
CHANNEL_STATUS = re.compile(r"0[xX][89a-eA-E]0[uU]?")
# A statement that gives a name a value ("const uint8_t high = bytes[0] & 0xF0"), the ';' left out.
ASSIGNED = re.compile(r"[^=;{}]*?\b([A-Za-z_]\w*)\s*=(?!=)([^;{}]*)", re.S)
CAST = re.compile(r"(?:static_cast\s*<[^<>]*>|u?int(?:8|16|32)_t|int|unsigned)\s*\(")
# UTF-8 lead bytes are masked with 0xF0 too: a byte that a file also tests as a lead of two or of four
# bytes ((b & 0xE0) == 0xC0, (b & 0xF8) == 0xF0) is text, and its 0xC0 ... 0xE0 nibbles are leads.
UTF8_LEAD = re.compile(r"\(\s*([^()]+?)\s*&\s*0[xX](?:[eE]0[uU]?\s*\)\s*[=!]=\s*0[xX][cC]0"
                       r"|[fF]8[uU]?\s*\)\s*[=!]=\s*0[xX][fF]0)\b")
UTF8_LEAD_NIBBLES = ("C0", "D0", "E0")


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


def unwrapped(text):
    """The text without the brackets and casts around it: "static_cast<uint8_t>((b & 0xF0))" is "b & 0xF0"."""
    text = text.strip()
    while True:
        cast = CAST.match(text)
        start = cast.end() - 1 if cast else (0 if text.startswith("(") else -1)
        if start < 0 or matching(text, start, "(", ")", 1) != len(text):
            return text
        text = text[start + 1:-1].strip()


def masked_byte(text):
    """The byte that text masks with 0xF0 as a whole ("(bytes[i] & 0xF0)" gives "bytes[i]"), without
    spaces; None when text is not such a mask."""
    m = MASKED_WHOLE.fullmatch(unwrapped(text))
    if m is None:
        return None
    byte = re.sub(r"\s+", "", m.group(1) or m.group(2))
    return None if re.search(r"[|^&?,=+/%!~]", byte) else byte


def nibble_names(code):
    """The names given a byte masked with 0xF0 alone, and the byte each was given."""
    names = {}
    for m in MASKED.finditer(code):
        start = max(code.rfind(c, 0, m.start()) for c in ";{}") + 1
        end = code.find(";", m.end())
        statement = ASSIGNED.fullmatch(code, start, end if end >= 0 else len(code))
        byte = masked_byte(statement.group(2)) if statement else None
        if byte is not None:
            names.setdefault(statement.group(1), byte)
    return names


def status_nibble(text, literal, names, text_bytes):
    """Whether text, compared with or switched over literal, is a status nibble: a byte masked with
    0xF0 (or a name given one) against a channel status, unless the byte is a UTF-8 lead."""
    if not CHANNEL_STATUS.fullmatch(literal):
        return False
    byte = masked_byte(text)
    if byte is None:
        byte = names.get(text.strip())
    if byte is None:
        return False
    return not (byte in text_bytes and literal[2:4].upper() in UTF8_LEAD_NIBBLES)


def check_midi(path, code, lines, breaches):
    masked = ("xF0" in code or "xf0" in code or "XF0" in code or "Xf0" in code) and bool(MASKED.search(code))
    names = nibble_names(code) if masked else {}
    text_bytes = {re.sub(r"\s+", "", m.group(1)) for m in UTF8_LEAD.finditer(code)} if masked else set()
    cases = list(CASE_STATUS.finditer(code))
    if cases:
        bodies = switch_bodies(code)
        for m in cases:
            around = [b for b in bodies if b[0] <= m.start() < b[1]]
            if not around:
                continue
            expression = max(around, key=lambda b: b[0])[2]
            if NAMES_STATUS.search(expression) or status_nibble(expression, m.group(1), names, text_bytes):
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
        if NAMES_STATUS.search(other) or status_nibble(other, literal, names, text_bytes):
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
            sources.append((path, blank_comments_and_strings(text), text))
        else:
            check_cmake_options(path, text, breaches)
    key_tables = key_code_files([(path, code) for path, code, _ in sources])
    for path, code, text in sources:
        lines = Lines(code)
        check_icons_and_keys(path, code, lines, key_tables, breaches)
        if "target" in code or "mm" in code or "512" in code:
            # The literals matter only to a target attribute or pragma and to an asm's registers.
            literals = TARGET_CODE.search(code) or re.search(r"\b(?:asm|__asm__)\b", code)
            check_processor_code(path, code, blank_comments_and_strings(text, keep_strings=True) if literals else code,
                                 lines, breaches, avx512_tiers=bool(own_avx512_tier_source(path, text)))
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
