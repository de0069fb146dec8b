#!/usr/bin/env python3
"""The conventions check finds each kind of breach: run on copies of a small tree, each with one
breach planted in it, it fails and names the file, the line, what it found and the rule; on the tree
alone (whose files use every allowed form: a true index, measures named for icons, the key table, a
tier copy picked in place, the kernel tiers' options and AVX-512 copies, status bytes by name, UTF-8
bytes and flags masked with 0xF0, and test, benchmark and build folders that are not the product's)
it passes.

    conventions_check_test.py <check_conventions.py>
"""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from check_cases import check_case  # noqa: E402  (beside this script)


def filler(count):
    """count lines of plain code."""
    return "".join(f"int32_t g_value{i} = {i};\n" for i in range(count))


# A file of 900 lines whose index lists its three sections, marked in both forms the tree uses.
LONG_INDEXED = ("// ZeLong: three sections.\n//\n// [SECTION] Layout\n// [SECTION] Paint\n// [SECTION] Input\n"
                "#include \"gui/ZeLong.h\"\n\n// [SECTION] Layout ------------------------------------\n" +
                filler(290) + "// ---- [SECTION] Paint ----\n" + filler(300) + "// [SECTION] Input\n" + filler(300))

TREE = {
    "gui/ZeLong.cpp": LONG_INDEXED,
    "gui/ZeShort.cpp": "// ZeShort: short enough to need no index.\n" + filler(100),
    # The one table of key codes, and measures and sentinels named for icons and keys.
    "platform/ZeWindowMessages.h": ("#pragma once\nconstexpr int32_t VK_LEFT = 0x25;\nconstexpr int32_t VK_UP = 0x26;\n"
                                    "constexpr uint8_t kModifierControl = 16;\n"),
    "gui/ZeMeasures.h": ("#pragma once\nconstexpr int32_t kIconSize = 48;\nconstexpr int32_t kNoIcon = -1;\n"
                         "constexpr int32_t kKeyboardRows = 5;\nstatic constexpr int32_t kStateIconCount = 5;\n"
                         "constexpr int32_t kIconHelp = kZeIconHelp;\nconstexpr float kShift = 8388608.0f;\n"
                         "struct Entry\n{\n    int32_t icon = 0;\n};\n"),
    "gui/ZeButtons.cpp": ("// Buttons.\nvoid Make(ZeContent& content, Entry& entry)\n{\n"
                          "    content.Edit().SetIcon(kZeIconRandomize);\n    entry.icon = kZeIconHelp;\n"
                          "    // SetIcon(112) in a comment is no code\n    const char* text = \"icon = 30;\";\n}\n"),
    # The kernel tiers: copies in kernels/, one picked in place through the tier selector, and the
    # options in the function that builds the tiers.
    "kernels/ZeKernelTier.cpp": ("bool Avx2() { return __builtin_cpu_supports(\"avx2\"); }\n"
                                 "[[gnu::target(\"avx2\")]] void Wide() {}\n"
                                 "[[gnu::target(\"avx512f,avx512vl\")]] __m512 Widest()\n"
                                 "{\n    return _mm512_setzero_ps();\n}\n"),
    # A tier source that the build compiles for AVX-512 too holds AVX-512 code of its own.
    "drawing/ZeRows_Tiers.inl": ("// Kernel tiers: Base, AVX2 and AVX512\n#if defined(__AVX512VL__)\n"
                                 "inline __m256 Blend(__m256 a, __m256 b, __mmask8 m)\n"
                                 "{\n    return _mm256_mask_blend_ps(m, a, b);\n}\n"
                                 "#endif\n"),
    "dsp/ZeInPlace.cpp": ("// Picks its copy in place.\n[[gnu::target(\"avx2,fma\"), gnu::noinline]] void Wide() {}\n"
                          "void Run()\n{\n    if (ze::detail::ActiveKernelTier() >= KernelTier::AVX2)\n"
                          "        Wide();\n}\n"),
    "cmake/ZeLibrary.cmake": ("# No -march and no -mavx2 in the library's own options.\n"
                              "function(ze_add_kernel_tiers sources_var)\n    set(options -O3)\n"
                              "    list(APPEND options -mavx2 -mfma -mbmi2)\nendfunction()\n"),
    "dsp/CMakeLists.txt": "ze_add_library(ze_dsp FOLDER dsp DEPS ze_core)\n# \"-mavx2\" belongs to the tiers.\n",
    # Status bytes by name, and bytes that are no MIDI status.
    "audio/ZeMidi.cpp": ("// MIDI.\nbool Decode(const uint8_t* message)\n{\n"
                         "    const uint8_t status = message[0] & 0xF0;\n"
                         "    switch (status)\n    {\n    case kMidiNoteOn: return true;\n    default: break;\n    }\n"
                         "    return status == kMidiControlChange;\n}\n"),
    "core/ZeUtf8.cpp": ("// UTF-8.\nint Length(uint8_t b)\n{\n    if ((b & 0xE0) == 0xC0)\n        return 2;\n"
                        "    switch (b & 0xF0)\n    {\n    case 0xE0: return 3;\n    case 0xF0: return 4;\n    }\n"
                        "    return b == 0x80 ? 0 : 1;\n}\n"
                        "int Lead(const uint8_t* p)\n{\n    if ((*p & 0xF0) == 0xE0)\n        return 3;\n"
                        "    return (*p & 0xF8) == 0xF0 ? 4 : 1;\n}\n"),
    # The high four bits of flags, kept or tested whole, are no status.
    "dsp/ZeFlags.cpp": ("// Flags.\nbool Keep(uint8_t options)\n{\n"
                        "    const uint8_t kept = static_cast<uint8_t>((options & 0xF0) | 0x08);\n"
                        "    return kept == 0x88 || (options & 0xF0) == 0xF0 || (options & 0x0F) == 0x80;\n}\n"),
    # Test and benchmark programs, and a build tree, are not the product's code.
    "tests/gui/ZeLongTest.cpp": (filler(850) + "void T(ZeContent& c, uint8_t status)\n{\n    c.Edit().SetIcon(3);\n"
                                 "    switch (status)\n    {\n    case 0x90: break;\n    }\n"
                                 "    (void)__builtin_cpu_supports(\"avx2\");\n}\n"),
    "bench/ZeKernelBenchSupport.h": "inline bool Runs() { return __builtin_cpu_supports(\"avx2\"); }\n",
    "build/CMakeCache.txt": "# a build tree\n",
    "build/generated/ZeGenerated.cpp": "constexpr int32_t kIconHelp = 30;\n" + filler(900),
}

RULE_INDEX = "(rule: a .cpp over 800 lines opens with a [SECTION] index)"
RULE_TABLE = "(rule: one table of icons and key codes)"
RULE_TIERS = "(rule: processor-specific code only through the kernel tiers)"
RULE_MIDI = "(rule: MIDI status bytes by name)"

# (case, files written over the tree, breaches, what the output holds).
CASES = (
    ("clean", {}, 0, ["conventions: 13 files, 1 .cpp files over 800 lines; breaches: 0 section index"]),
    # A long file without an index, one whose index names a section the file does not mark (and so
    # leaves a marked one out), and one whose index has the sections in another order.
    ("unindexed", {"gui/ZeBig.cpp": "// ZeBig.\n#include \"gui/ZeBig.h\"\n" + filler(801)}, 1, [
        "gui/ZeBig.cpp:1: 803 lines: no // [SECTION] index in the file's opening comment " + RULE_INDEX,
    ]),
    ("stale-index",
     {"gui/ZeLong.cpp": LONG_INDEXED.replace("// [SECTION] Paint\n", "// [SECTION] Painting\n", 1)}, 2, [
        "gui/ZeLong.cpp:4: [SECTION] Painting: the index names a section that no // [SECTION] line below begins " +
        RULE_INDEX,
        "gui/ZeLong.cpp:299: [SECTION] Paint: a section the index at the top does not list " + RULE_INDEX,
    ]),
    ("index-order", {"gui/ZeLong.cpp": LONG_INDEXED.replace("// [SECTION] Paint\n// [SECTION] Input\n",
                                                            "// [SECTION] Input\n// [SECTION] Paint\n", 1)}, 1, [
        "gui/ZeLong.cpp:3: [SECTION] index: lists the sections in another order than the file has them " + RULE_INDEX,
    ]),
    # A local icon number (prefix or suffix name), a local key code (an enumerator), a key code
    # defined outside the key table, and bare icon numbers in a call and an assignment.
    ("icon-constant", {"gui/ZeMenu.cpp": "namespace\n{\nconstexpr int32_t kIconHelp = 30;\n}\n"}, 1, [
        "gui/ZeMenu.cpp:3: kIconHelp = 30: a local icon number; use the shared icon table (kZeIcon... in "
        "drawing/ZeStandardIconNames.h) " + RULE_TABLE,
    ]),
    ("icon-suffix", {"gui/ZeMenu.cpp": "static constexpr int32_t kEnableIcon{47};\n"}, 1, [
        "gui/ZeMenu.cpp:1: kEnableIcon = 47: a local icon number", RULE_TABLE,
    ]),
    ("key-constant", {"gui/ZeCanvas.cpp": "enum\n{\n    kKeyLeft = 37,\n};\n"}, 1, [
        "gui/ZeCanvas.cpp:3: kKeyLeft = 37: a local key code; use the shared key codes (VK_... in "
        "platform/ZeWindowMessages.h) " + RULE_TABLE,
    ]),
    ("modifier-bits", {"gui/ZeCanvas.cpp": "namespace\n{\nconstexpr uint8_t kCtrlShift = 0x10 | 0x40;\n}\n"}, 1, [
        "gui/ZeCanvas.cpp:3: kCtrlShift = 0x10 | 0x40: a local modifier bit; use the shared modifier bits "
        "(kModifierControl ... in platform/ZeWindowMessages.h) " + RULE_TABLE,
    ]),
    ("key-code", {"gui/ZeCanvas.cpp": "// Keys.\n#define VK_F2 0x71\n"}, 1, [
        "gui/ZeCanvas.cpp:2: VK_F2: a key code defined outside platform/ZeWindowMessages.h " + RULE_TABLE,
    ]),
    ("bare-icon", {"gui/ZeButtons.cpp": "void Make(ZeContent& content)\n{\n    content.Edit().SetIcon( 112 );\n}\n"},
     1, ["gui/ZeButtons.cpp:3: SetIcon(112): a bare icon number; name it from the shared icon table (kZeIcon...) " +
         RULE_TABLE]),
    ("icon-assignment", {"gui/ZeButtons.cpp": "void Make(Entry& entry)\n{\n    entry.icon = 30;\n}\n"}, 1, [
        "gui/ZeButtons.cpp:3: icon = 30: a bare icon number; name it from the shared icon table (kZeIcon...) " +
        RULE_TABLE,
    ]),
    # A copy for other instructions that nothing picks through the tier selector (attribute or
    # pragma), asking the processor outside kernels/, and an instruction-set option in a CMake list.
    ("target-attribute", {"dsp/ZeWide.cpp": "// Wide.\n__attribute__((target(\"avx2\"))) void Wide() {}\n"}, 1, [
        "dsp/ZeWide.cpp:2: __attribute__((target(: a processor-specific copy that the tier selector does not pick "
        "(this file never asks ActiveKernelTier()); give it a tier source (kernels/ZeKernelDispatch.h) " + RULE_TIERS,
    ]),
    ("target-pragma", {"dsp/ZeWide.cpp": "#pragma GCC push_options\n#pragma GCC target(\"avx2\")\n"}, 1, [
        "dsp/ZeWide.cpp:2: #pragma GCC target: a processor-specific copy that the tier selector does not pick",
    ]),
    ("cpu-query",
     {"dsp/ZeInPlace.cpp": TREE["dsp/ZeInPlace.cpp"] + "bool Fast() { return __builtin_cpu_supports(\"avx2\"); }\n"},
     1, ["dsp/ZeInPlace.cpp:8: __builtin_cpu_supports: asks the processor outside kernels/; the tier selector "
         "(ActiveKernelTier, the kernel dispatch) picks every copy " + RULE_TIERS]),
    ("cmake-option",
     {"dsp/CMakeLists.txt": TREE["dsp/CMakeLists.txt"] + "target_compile_options(ze_dsp PRIVATE -mavx2)\n"},
     1, ["dsp/CMakeLists.txt:3: -mavx2: an instruction-set option outside kernels/ and ze_add_kernel_tiers; the tier "
         "sources get theirs there " + RULE_TIERS]),
    # AVX-512 by hand in a file that picks its copies in place: a target, a type and an intrinsic
    # (the AVX-512 copies come from the kernel tiers alone).
    ("avx512", {"dsp/ZeInPlace.cpp": TREE["dsp/ZeInPlace.cpp"] +
                "[[gnu::target(\"avx2,fma,avx512f\"), gnu::noinline]] void Widest(float* p)\n{\n"
                "    const __m512 zero = _mm512_setzero_ps();\n    _mm512_storeu_ps(p, zero);\n}\n"}, 4, [
        'dsp/ZeInPlace.cpp:8: [[gnu::target("avx2,fma,avx512f"): a copy for AVX-512 (avx512f) outside kernels/; '
        "AVX-512 copies come only from the kernel tiers (ZE_KERNEL_OWN_AVX512, kernels/ZeKernelDispatch.h) " +
        RULE_TIERS,
        "dsp/ZeInPlace.cpp:10: __m512: AVX-512 code outside kernels/; AVX-512 copies come only from the kernel tiers",
        "dsp/ZeInPlace.cpp:10: _mm512_setzero_ps: AVX-512 code outside kernels/",
        "dsp/ZeInPlace.cpp:11: _mm512_storeu_ps: AVX-512 code outside kernels/",
    ]),
    # A tier source the build compiles for Base and AVX2 only, with AVX-512 in its macros, its
    # headers, its masked intrinsics and the registers of an asm.
    ("avx512-tier-source", {"drawing/ZeRows_Tiers.inl": "// Kernel tiers: Base and AVX2\n#include <avx512fintrin.h>\n"
                            "#if defined(__AVX512VL__)\ninline void Clear() { asm(\"vpxord %%zmm1, %%zmm1, "
                            "%%zmm1\" ::: \"xmm17\"); }\n#endif\n"}, 4, [
        "drawing/ZeRows_Tiers.inl:2: avx512fintrin.h: AVX-512 code outside kernels/",
        "drawing/ZeRows_Tiers.inl:3: __AVX512VL__: AVX-512 code outside kernels/",
        "drawing/ZeRows_Tiers.inl:4: zmm1: an AVX-512 register outside kernels/; AVX-512 copies come only from the "
        "kernel tiers (ZE_KERNEL_OWN_AVX512, kernels/ZeKernelDispatch.h) " + RULE_TIERS,
        "drawing/ZeRows_Tiers.inl:4: xmm17: an AVX-512 register outside kernels/",
    ]),
    # A copy picked by the AVX2 tier but built for what that tier does not check.
    ("tier-guarantee", {"dsp/ZeInPlace.cpp": TREE["dsp/ZeInPlace.cpp"].replace("avx2,fma", "avx2,fma,f16c") +
                        "#pragma GCC target(\"arch=haswell\")\n"}, 2, [
        'dsp/ZeInPlace.cpp:2: [[gnu::target("avx2,fma,f16c"): names f16c, which the AVX2 tier this file picks by '
        "does not guarantee (SSE3 to SSE4.2, POPCNT, AVX, AVX2, FMA and BMI2) " + RULE_TIERS,
        'dsp/ZeInPlace.cpp:8: #pragma GCC target("arch=haswell"): names arch=haswell, which the AVX2 tier',
    ]),
    # A bare status byte in a switch on a status, and one compared with a message's byte.
    ("midi-case", {"audio/ZeMidi.cpp": TREE["audio/ZeMidi.cpp"].replace("case kMidiNoteOn:", "case 0x90:")}, 1, [
        "audio/ZeMidi.cpp:7: case 0x90:: a bare status byte in a switch on status; name it (kMidiNoteOn ... in "
        "audio/midi/ZeMIDIStatus.h) " + RULE_MIDI,
    ]),
    ("midi-compare", {"audio/ZeMidi.cpp": TREE["audio/ZeMidi.cpp"] + "bool Bend(const uint8_t* message)\n{\n"
                      "    return (message[0] & 0xF0) == 0xE0;\n}\n"}, 1, [
        "audio/ZeMidi.cpp:14: (message[0] & 0xF0) == 0xE0: a bare status byte compared with a status; name it "
        "(kMidiNoteOn ... in audio/midi/ZeMIDIStatus.h) " + RULE_MIDI,
    ]),
    # A status nibble under any name: a byte masked with 0xF0 (either way round, or kept in a name)
    # compared with a channel status; in a file of UTF-8 leads too, when the nibble is no lead.
    ("midi-nibble", {"audio/ZeThru.cpp": "// Thru.\nbool Thru(const uint8_t* p, uint8_t s, uint8_t t)\n{\n"
                     "    if ((s & 0xF0) == 0xB0)\n        return true;\n    const uint8_t high = p[1] & 0xf0u;\n"
                     "    return 0x80 != (0xF0 & p[2]) && high != 0xC0u;\n}\n",
                     "core/ZeUtf8.cpp": TREE["core/ZeUtf8.cpp"] + "bool Odd(uint8_t b)\n{\n"
                     "    return (b & 0xF0) == 0x90;\n}\n"}, 4, [
        "audio/ZeThru.cpp:4: (s & 0xF0) == 0xB0: a bare status byte compared with a status; name it (kMidiNoteOn ... "
        "in audio/midi/ZeMIDIStatus.h) " + RULE_MIDI,
        "audio/ZeThru.cpp:7: 0x80 != (0xF0 & p[2]): a bare status byte compared with a status",
        "audio/ZeThru.cpp:7: high != 0xC0u: a bare status byte compared with a status",
        "core/ZeUtf8.cpp:21: (b & 0xF0) == 0x90: a bare status byte compared with a status",
    ]),
    ("midi-nibble-switch", {"audio/ZeThru.cpp": "// Thru.\nint Route(const uint8_t* p)\n{\n    switch (p[0] & 0xF0)\n"
                            "    {\n    case 0x90: return 1;\n    case 0xF0: return 0;\n    }\n"
                            "    const auto top = static_cast<uint8_t>(p[3] & 0xF0);\n    switch (top)\n    {\n"
                            "    case 0xA0: return 2;\n    }\n    return 3;\n}\n"}, 2, [
        "audio/ZeThru.cpp:6: case 0x90:: a bare status byte in a switch on p[0] & 0xF0; name it (kMidiNoteOn ... in "
        "audio/midi/ZeMIDIStatus.h) " + RULE_MIDI,
        "audio/ZeThru.cpp:12: case 0xA0:: a bare status byte in a switch on top; name it",
    ]),
)


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    script = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for case, planted, count, expected in CASES:
            tree = os.path.join(work, case)
            write(tree, TREE)
            write(tree, planted)
            if not check_case(script, tree, case, count, expected, figure=f"; {count} breaches\n"):
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
