// Tests of ZeFormatter: placeholder order, modifiers, number texts, braces and bad patterns.
#include "core/text/format/ZeFormatter.h"

#include "core/ZeException.h"
#include "core/text/ZeHashedString.h"

#include <clocale>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
std::string Utf8(const ZeString& text)
{
    return text.ToUTF8();
}

// The callback does the feeding, so one helper serves every kind of argument, and the text is read
// only after it returns. The pattern goes in as Latin-1 and the result comes out as UTF-8, so one
// character may take several bytes in an expected text.
std::string Format(const std::string& pattern, const std::function<void(ZeFormatter&)>& feed)
{
    ZeFormatter formatter{ZeString::FromLatin1(pattern.c_str(), static_cast<int32_t>(pattern.size()))};
    feed(formatter);
    return Utf8(formatter.GetText());
}

// Pattern and expected text are strings and not literals because some rows build them at run time,
// such as 61 zeros behind a minus.
struct Case
{
    const char* name;
    std::string pattern;
    std::function<void(ZeFormatter&)> feed;
    std::string expected;
};

// Stops at no failure: EXPECT_EQ lets the remaining rows run, and the trace names the row that
// differs.
void RunCases(const Case* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Format(c.pattern, c.feed), c.expected);
    }
}

// Expects the constructor to refuse the pattern with the message and code 0.
void FormatterExpectRefused(const char* pattern, const char* message)
{
    // Nothing is fed below, so the whole pattern has to be checked while the formatter is built.
    SCOPED_TRACE(pattern);
    try
    {
        ZeFormatter formatter{ZeString::FromLatin1(pattern)};
        ADD_FAILURE() << "no exception for " << pattern;
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), message);
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}
} // namespace

TEST(ZeFormatterTest, ArgumentsLandAtTheirPlaceholdersWhateverTheFeedingOrder)
{
    // The n-th argument fed belongs to index n, wherever that index stands in the pattern. An
    // index used twice keeps only its last place: "{0}{1}{0}" with A and B gives "BA", as the A
    // moves behind the B. An index without a placeholder still uses up its argument, so in
    // "{0}/{2}" the 2 vanishes and the 3 goes to the end.
    const Case cases[] = {
        {"one", "{0}", [](ZeFormatter& f) { f.AddString(ZeString("abc")); }, "abc"},
        {"swapped with space", "{1} {0}", [](ZeFormatter& f) { f.AddString(ZeString("A")).AddString(ZeString("B")); },
         "B A"},
        {"adjacent", "{0}{1}", [](ZeFormatter& f) { f.AddString(ZeString("A")).AddString(ZeString("B")); }, "AB"},
        {"adjacent swapped", "{1}{0}", [](ZeFormatter& f) { f.AddString(ZeString("A")).AddString(ZeString("B")); },
         "BA"},
        {"three adjacent", "{0}{2}{1}",
         [](ZeFormatter& f) { f.AddString(ZeString("A")).AddString(ZeString("B")).AddString(ZeString("C")); }, "ACB"},
        {"literals around", "<{1}|{0}>",
         [](ZeFormatter& f) { f.AddString(ZeString("first")).AddString(ZeString("second")); }, "<second|first>"},
        {"empty braces are argument 0", "a{}b", [](ZeFormatter& f) { f.AddInteger(7); }, "a7b"},
        {"repeated index shows at its last place", "{0}x{0}", [](ZeFormatter& f) { f.AddString(ZeString("A")); }, "xA"},
        {"repeated index after another placeholder", "{0}{1}{0}",
         [](ZeFormatter& f) { f.AddString(ZeString("A")).AddString(ZeString("B")); }, "BA"},
        {"repeated index behind the other at one place", "{1}{0}{1}",
         [](ZeFormatter& f) { f.AddString(ZeString("A")).AddString(ZeString("B")); }, "AB"},
        {"missing argument leaves no text", "{0}-{1}", [](ZeFormatter& f) { f.AddString(ZeString("A")); }, "A-"},
        {"gap in the numbering drops its argument", "{0}/{2}",
         [](ZeFormatter& f) { f.AddInteger(1).AddInteger(2).AddInteger(3); }, "1/3"},
        {"more arguments than placeholders", "{0}",
         [](ZeFormatter& f)
         {
             // Eight more arguments than there are slots. The surplus must have no effect, and
             // those for slots 1 to 31 have no place in the pattern.
             for (int i = 0; i < 40; ++i)
                 f.AddInteger(i);
         },
         "0"},
        {"highest slot", "[{31}]",
         [](ZeFormatter& f)
         {
             // Fills slots 0 to 31 in turn, so the last value fed is the one that belongs to the
             // highest index a pattern may use.
             for (int i = 0; i < 32; ++i)
                 f.AddInteger(i);
         },
         "[31]"},
    };
    RunCases(cases, std::size(cases));
}

// Covers base, forced sign, pad and width, alone and together, for signed and unsigned numbers.
TEST(ZeFormatterTest, IntegerModifiers)
{
    // In ";02" the 0 is the pad and the 2 the least number of digits. The sign is not counted: -5
    // gives "-05", and -1 with width 62 gives a minus, 61 zeros and a 1, which makes 63
    // characters. A forced plus is left out for zero. The radix calls bring their own base and
    // ignore the x: -64 in base 8 is "-100". The most negative number in base 2 has 64 digits
    // behind its minus.
    const Case cases[] = {
        {"hex padded 10", "{0x;02}", [](ZeFormatter& f) { f.AddInteger(10); }, "0A"},
        {"hex padded 255", "{0x;02}", [](ZeFormatter& f) { f.AddInteger(255); }, "FF"},
        {"width is a minimum", "{0x;02}", [](ZeFormatter& f) { f.AddInteger(4096); }, "1000"},
        {"forced sign positive", "{0+}", [](ZeFormatter& f) { f.AddInteger(5); }, "+5"},
        {"forced sign zero", "{0+}", [](ZeFormatter& f) { f.AddInteger(0); }, "0"},
        {"forced sign negative", "{0+}", [](ZeFormatter& f) { f.AddInteger(-3); }, "-3"},
        {"minus before zero pad", "{0;02}", [](ZeFormatter& f) { f.AddInteger(-5); }, "-05"},
        {"plus before zero pad", "{0+;03}", [](ZeFormatter& f) { f.AddInteger(7); }, "+007"},
        {"space pad", "{0 4}", [](ZeFormatter& f) { f.AddInteger(7); }, "   7"},
        {"colon is skipped", "{0:04}", [](ZeFormatter& f) { f.AddInteger(42); }, "0042"},
        {"second argument padded", "{0}:{1;02}", [](ZeFormatter& f) { f.AddInteger(9).AddInteger(5); }, "9:05"},
        {"width never cuts", "{0;02}", [](ZeFormatter& f) { f.AddInteger(12345); }, "12345"},
        {"negative width pads nothing", "{0;0-5}", [](ZeFormatter& f) { f.AddInteger(3); }, "3"},
        {"widest width", "{0;062}", [](ZeFormatter& f) { f.AddInteger(-1); }, "-" + std::string(61, '0') + "1"},
        {"most negative", "{0}", [](ZeFormatter& f) { f.AddInteger(std::numeric_limits<int64_t>::min()); },
         "-9223372036854775808"},
        {"narrow widths convert", "{0} {1} {2}",
         [](ZeFormatter& f) { f.AddInteger(int8_t{-8}).AddInteger(int16_t{-16}).AddInteger(int32_t{-32}); },
         "-8 -16 -32"},
        {"unsigned largest", "{0}", [](ZeFormatter& f) { f.AddUnsigned(std::numeric_limits<uint64_t>::max()); },
         "18446744073709551615"},
        {"unsigned hex", "{0x;08}", [](ZeFormatter& f) { f.AddUnsigned(0xBEEFu); }, "0000BEEF"},
        {"unsigned forced sign", "{0+} {1+}", [](ZeFormatter& f) { f.AddUnsigned(3).AddUnsigned(0); }, "+3 0"},
        {"radix 2", "{0;08}", [](ZeFormatter& f) { f.AddIntegerRadix(5, 2); }, "00000101"},
        {"radix ignores hex flag", "{0x}", [](ZeFormatter& f) { f.AddIntegerRadix(-64, 8); }, "-100"},
        {"radix 2 most negative", "{0}",
         [](ZeFormatter& f) { f.AddIntegerRadix(std::numeric_limits<int64_t>::min(), 2); },
         "-1" + std::string(63, '0')},
        {"unsigned radix 2 largest", "{0;062}",
         [](ZeFormatter& f) { f.AddUnsignedRadix(std::numeric_limits<uint64_t>::max(), 2); }, std::string(64, '1')},
        {"unsigned radix 16", "{0}", [](ZeFormatter& f) { f.AddUnsignedRadix(0xABCDEFu, 16); }, "ABCDEF"},
    };
    RunCases(cases, std::size(cases));
}

// Pins down how the number of decimals selects the form of the text, and how rounding and signs
// interact.
TEST(ZeFormatterTest, FloatingPointDecimals)
{
    // Up to nine decimals the text is fixed point; from ten on, the number counts significant
    // digits and trailing zeros go, so "{0.12}" leaves 1234.5678 as it is. Exact ties go to the
    // even digit: 2.5 gives "2", 3.5 gives "4" and 1.25 with one decimal gives "1.2". The plus is
    // decided before rounding, so 0.04 becomes "+0.0", but a negative value that rounds to zero
    // loses its minus. Decimals passed in the call win over the pattern's.
    const Case cases[] = {
        {"four decimals by default", "{0}", [](ZeFormatter& f) { f.AddDouble(2.5); }, "2.5000"},
        {"two decimals", "{0.2}", [](ZeFormatter& f) { f.AddDouble(3.14159); }, "3.14"},
        {"point without digits is 0 decimals", "{0.}", [](ZeFormatter& f) { f.AddDouble(2.5); }, "2"},
        {"0 decimals ties to even up", "{0.0}", [](ZeFormatter& f) { f.AddDouble(3.5); }, "4"},
        {"0 decimals ties to even negative", "{0.0}", [](ZeFormatter& f) { f.AddDouble(-2.5); }, "-2"},
        {"0 decimals rounds to unsigned zero", "{0.0}", [](ZeFormatter& f) { f.AddDouble(-0.4); }, "0"},
        {"0 decimals beyond 32 bits in full", "{0.0}", [](ZeFormatter& f) { f.AddDouble(5e9); }, "5000000000"},
        {"forced sign rounds to zero", "{0+.1}%", [](ZeFormatter& f) { f.AddDouble(0.04); }, "+0.0%"},
        {"forced sign zero", "{0+.1}%", [](ZeFormatter& f) { f.AddDouble(0.0); }, "0.0%"},
        {"forced sign two decimals", "{0+.2}%", [](ZeFormatter& f) { f.AddDouble(12.345678); }, "+12.35%"},
        {"negative keeps its minus", "{0+.2}", [](ZeFormatter& f) { f.AddDouble(-1.5); }, "-1.50"},
        {"tiny value prints as zero", "{0.2}", [](ZeFormatter& f) { f.AddDouble(-0.0000004); }, "0.00"},
        {"rounded fixed", "{0.2}", [](ZeFormatter& f) { f.AddDouble(1234.5678); }, "1234.57"},
        {"ten and more are significant digits", "{0.12}", [](ZeFormatter& f) { f.AddDouble(1234.5678); }, "1234.5678"},
        {"general form exponent", "{0.10}", [](ZeFormatter& f) { f.AddDouble(1e20); }, "1e+20"},
        {"width and pad do not apply", "{0;08.1}", [](ZeFormatter& f) { f.AddDouble(1.25); }, "1.2"},
        {"caller decimals", "{0.5}", [](ZeFormatter& f) { f.AddDoubleDecimals(2.0 / 3.0, 3); }, "0.667"},
        {"largest double fixed", "{0.9}", [](ZeFormatter& f) { f.AddDouble(std::numeric_limits<double>::max()); },
         "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458"
         "953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304"
         "583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.000000000"},
        {"99 significant digits", "{0.99}", [](ZeFormatter& f) { f.AddDouble(0.1); },
         "0.1000000000000000055511151231257827021181583404541015625"},
        {"infinity", "{0.2}", [](ZeFormatter& f) { f.AddDouble(std::numeric_limits<double>::infinity()); }, "inf"},
    };
    RunCases(cases, std::size(cases));
}

// The formatter's number texts are ZeString's, with the slot's base, width, pad and decimals.
TEST(ZeFormatterTest, NumberTextsAreZeStringNumberTexts)
{
    // Includes both ends of the 64-bit range, where sign handling and digit counts are at their
    // limits.
    const int64_t integers[] = {
        0, 7, -5, 4096, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    for (const int64_t v : integers)
    {
        SCOPED_TRACE(v);
        EXPECT_EQ(Format("{0}", [v](ZeFormatter& f) { f.AddInteger(v); }), ZeString::FromInteger(v).ToUTF8());
        EXPECT_EQ(Format("{0x;06}", [v](ZeFormatter& f) { f.AddInteger(v); }),
                  ZeString::FromInteger(v, 16, 6, u'0').ToUTF8());
        // The cast turns negative values into large unsigned ones, -5 into 18446744073709551611.
        // Width 62 is the widest a pattern may ask for.
        EXPECT_EQ(Format("{0 62}", [v](ZeFormatter& f) { f.AddUnsigned(static_cast<uint64_t>(v)); }),
                  ZeString::FromUnsigned(static_cast<uint64_t>(v), 10, 62, u' ').ToUTF8());
        // Every base from 2 to 16, each with zero padding to three digits, so that short values
        // like 7 are padded and long ones pass unchanged.
        for (int8_t radix = 2; radix <= 16; ++radix)
            EXPECT_EQ(Format("{0;03}", [v, radix](ZeFormatter& f) { f.AddIntegerRadix(v, radix); }),
                      ZeString::FromInteger(v, radix, 3, u'0').ToUTF8());
    }
    // Holds ties, a negative value that rounds to zero, very large and very small magnitudes and
    // an infinity, so that each rule of the decimals test is also compared with ZeString.
    const double reals[] = {2.5,
                            3.5,
                            -2.5,
                            -0.4,
                            0.0000004,
                            -1234.5678,
                            1e300,
                            std::numeric_limits<double>::min(),
                            -std::numeric_limits<double>::infinity()};
    for (const double v : reals)
    {
        // 9 and 10 stand on either side of the change from fixed point to significant digits.
        for (const int8_t decimals : {0, 1, 4, 9, 10, 17, 99})
        {
            // The count is cast to int because an int8_t would be streamed as a character.
            SCOPED_TRACE(testing::Message() << v << " with " << int(decimals) << " decimals");
            EXPECT_EQ(Format("{0}", [=](ZeFormatter& f) { f.AddDoubleDecimals(v, decimals); }),
                      ZeString::FromDouble(v, decimals).ToUTF8());
        }
    }
}

TEST(ZeFormatterTest, CharactersBracesAndLiteralText)
{
    // Stands in both the pattern and the expected text, so a character lost or doubled anywhere in
    // a long literal run makes the row fail.
    const std::string longText(600, 'q');
    // Braces pair up from the left: in "{{{0}}}" the first two give one brace, then comes the
    // placeholder, then the last two give the closing brace. In "{{0}}" no placeholder is left, so
    // the argument fed has no place and is dropped. A single closing brace at the end of the
    // pattern leaves no text.
    const Case cases[] = {
        {"doubled braces", "{{0}}", [](ZeFormatter& f) { f.AddInteger(1); }, "{0}"},
        {"closing braces after a number", "50}}%", [](ZeFormatter&) {}, "50}%"},
        {"placeholder inside braces", "{{{0}}}", [](ZeFormatter& f) { f.AddInteger(9); }, "{9}"},
        {"trailing closing brace ends the pattern", "ab}", [](ZeFormatter&) {}, "ab"},
        {"600 literal characters", longText, [](ZeFormatter&) {}, longText},
        {"placeholder behind 600 characters", longText + "{0}", [](ZeFormatter& f) { f.AddChar(u'!'); },
         longText + "!"},
        {"character", "[{0}]", [](ZeFormatter& f) { f.AddChar(u'\u00e9'); }, "[\xc3\xa9]"},
        {"zero character is a space", "[{0}]", [](ZeFormatter& f) { f.AddChar(0); }, "[ ]"},
        {"short string type", "{0}", [](ZeFormatter& f) { f.AddString(ZeStringT<4>::FromLatin1("longer")); }, "longer"},
    };
    RunCases(cases, std::size(cases));
}

// Reading, copying and feeding may be mixed in any order; the steps below depend on the state left
// by those before them.
TEST(ZeFormatterTest, ResultIsReadableBeforeAndAfterFeedingAndCopies)
{
    ZeFormatter formatter{ZeString("{0} and {1}")};
    // Placeholders not yet fed add nothing, so only the literal text shows. Reading it must not
    // end the feeding, which goes on below.
    EXPECT_EQ(Utf8(formatter.GetText()), " and ");
    formatter.AddString(ZeString::FromUTF8("\xe2\x82\xac"));
    // Copied between two feeds, so it has to carry both the text so far and the place of the next
    // argument. The 1 added to the original afterwards must not appear in it.
    const ZeFormatter copy = formatter;
    formatter.AddInteger(1);
    EXPECT_EQ(Utf8(formatter.GetText()), "\xe2\x82\xac and 1");

    // The first copy is const, so a second one is made to be fed. Its next argument must land at
    // index 1, which gives "and 2" where the original has "and 1".
    ZeFormatter second = copy;
    second.AddInteger(2);
    EXPECT_EQ(Utf8(second.GetText()), "\xe2\x82\xac and 2");

    ZeString assigned = "old";
    // The chain ends in a formatter that converts to a ZeString on assignment. The temporary is
    // gone after this statement, so the assigned string has to hold its own text.
    assigned = ZeFormatter(ZeString("{0}!")).AddInteger(3);
    EXPECT_EQ(Utf8(assigned), "3!");

    // The result fed back into itself.
    ZeFormatter self{ZeString("<{0}>{1}")};
    self.AddString(ZeString("abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz"));
    // The result goes in as argument 1 of the same formatter. At this point it is 62 characters
    // between angle brackets, 64 in all, and it must be added whole behind itself to give 128.
    self.AddString(self.GetText());
    EXPECT_EQ(Utf8(self.GetText()), "<abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz>"
                                    "<abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz>");
}

// The end of the pattern is tried in each part of a placeholder: before the index, after it, in
// the flags, in the width and in the decimals. In "{{0}}{" the doubled braces are complete and
// only the last brace opens a placeholder.
TEST(ZeFormatterTest, PatternEndingInsidePlaceholderIsRefused)
{
    for (const char* pattern : {"{", "abc{0", "{1;0", "{0x", "{0.2", "{{0}}{"})
        FormatterExpectRefused(pattern, "Formatting string ends in an argument specification.");
}

TEST(ZeFormatterTest, IndexesWidthsAndDecimalsOutsideTheBuffersAreRefused)
{
    // The slots are 0 to 31, so 32 is the first index too high. In the last pattern a valid
    // placeholder comes first, so the check has to cover each one and not just the first.
    for (const char* pattern : {"{32}", "{-1}", "{999}", "ok {0} {100;02}"})
        FormatterExpectRefused(pattern, "Invalid argument index in formatting string.");
    // 62 is still accepted and 63 is not, whatever the pad character or base.
    for (const char* pattern : {"{0;063}", "{0 99}", "{1x;099}"})
        FormatterExpectRefused(pattern, "Invalid argument width in formatting string.");
    // A negative number of decimals is refused, unlike a negative width, which is accepted and
    // pads nothing.
    FormatterExpectRefused("{0.-2}", "Invalid argument precision in formatting string.");
}

TEST(ZeFormatterTest, ExceptionTakesTheFormatterResult)
{
    // The formatter is a temporary that ends with this statement, yet the message is read
    // afterwards, so the exception must keep the finished text itself.
    const ZeException e("ctx", ZeFormatter(ZeString("Item {0} of {1}.")).AddInteger(3).AddInteger(7), 256);
    EXPECT_EQ(Utf8(e.GetMessage()), "Item 3 of 7.");
    EXPECT_EQ(e.GetCode(), 256);
    EXPECT_EQ(Utf8(e.GetContext()), "ctx");

    // Without the third argument the code is 0.
    const ZeException general("", ZeFormatter(ZeString("{0}")).AddString(ZeString("x")));
    EXPECT_EQ(general.GetCode(), 0);
    EXPECT_EQ(Utf8(general.GetMessage()), "x");
}

TEST(ZeFormatterTest, NumbersIgnoreTheProcessLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    // The same locale goes by different names on different systems, so the names are tried in turn
    // until one is accepted.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"})
    {
        if (std::setlocale(LC_ALL, name))
        {
            comma = name;
            break;
        }
    }
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // One argument for each way to a number text: default decimals, fixed point, significant
    // digits and integer. The last would also show digit grouping, which these locales may define.
    const std::string text = Format("{0} {1.2} {2.12} {3}", [](ZeFormatter& f)
                                    { f.AddDouble(2.5).AddDouble(1234.5678).AddDouble(0.125).AddInteger(1234567); });
    // The text was made while the other locale was active and is only compared after the switch
    // back, so a failed check can't leave the process in the wrong locale.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "2.5000 1234.57 0.125 1234567") << "under " << comma;
}

TEST(ZeFormatterTest, HashedNameFeedsItsText)
{
    // Fed once as a named object and once as a temporary. The expected text shows that the name
    // itself is printed and that its numbering follows the same rule as for other strings.
    const ZeHashedString name(ZeString::FromLatin1("VolumeKnob"));
    EXPECT_EQ(Format("[{1}] {0}", [&](ZeFormatter& f) { f.AddString(name).AddString(ZeHashedString("x")); }),
              "[x] VolumeKnob");
}
