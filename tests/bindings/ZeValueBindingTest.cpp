/*
 * Checks the bindings that connect a variable and its range to a control position from 0 to 1, to
 * steps, to typed and shown text, and to XML attributes. A test builds a binding over a
 * ZeValueRef, which holds a value of its own, points to an outside variable or is left without a
 * value, then drives it through one of these paths and reads the result back through another.
 * Defaults are taken when the binding is built or loaded, so the order of construction, outside
 * writes and Load matters. XML cases parse a small element with the Load helper, and the store
 * context's flag decides whether Store writes or reads it. The last tests compare block
 * conversions with single ones bit for bit.
 */
#include "bindings/ZeValueBinding.h"

#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "bindings/ZeValueBinding_Bool.h"
#include "bindings/ZeValueBinding_Color.h"
#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/text/format/ZeValueText.h"
#include "core/text/search/ZeCharacterFilter.h"
#include "drawing/ZeContent.h"
#include "drawing/kernels/ZeBlendModes.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZePowerKernels.h"
#include "presets/ZeCurrentPreset.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Parses literal XML into an element by way of a memory stream. The stream has to be rewound after
// the write, since reading would otherwise start behind the text. The terminating zero is not
// written.
void Load(ZeXMLElement& e, const char* text)
{
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    stream.Seek(0, ZeSeekOrigin::Begin);
    e.LoadXML(stream);
}

ZeString Text(const char* s)
{
    return ZeString::FromLatin1(s);
}
// Expected text of a MIDI note: the number, then its name in parentheses. The name comes from
// FormatNoteName, so the tests using this fix the layout and not the naming of the notes.
ZeString NoteText(int32_t note)
{
    ZeString text = ZeString::FromInteger(note);
    text.Append(ZeString(" (")).Append(FormatNoteName(note)).Append(ZeString(")"));
    return text;
}
} // namespace

// ---- value reference -----------------------------------------------------------------------------

TEST(ZeValueBinding, OwnStorageStartsWithTheRecordsValueAndOutsideVariablesAreWrittenInPlace)
{
    // A reference built from a value gives the binding storage of its own, and that first value
    // doubles as the default.
    ZeValueBindingDouble own(ZeValueRef<double>(0.25), 0.0, 1.0);
    EXPECT_DOUBLE_EQ(own.GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(own.GetDefault(), 0.25);

    ZeValueBindingDouble unassigned(ZeValueRef<double>(), 0.0, 1.0);
    EXPECT_DOUBLE_EQ(unassigned.GetValue(), 0.0);

    double outside = 0.5;
    // Built from a pointer, the reference makes the binding work on the caller's variable, which
    // must therefore outlive it.
    ZeValueBindingDouble bound(ZeValueRef<double>(&outside), 0.0, 1.0);
    EXPECT_TRUE(bound.SetNormalized(0.75));
    EXPECT_DOUBLE_EQ(outside, 0.75);
    outside = 0.1; // other code changes the variable; the binding sees it at the next read
    EXPECT_DOUBLE_EQ(bound.GetNormalized(), 0.1);
}

// The setters return whether the stored value moved, not whether the request was valid. The
// default was taken from v at construction, so the reset to 0.5 is no change either.
TEST(ZeValueBinding, WritingTheSameValueReportsNoChange)
{
    double v = 0.5;
    ZeValueBindingDouble b(ZeValueRef<double>(&v), 0.0, 1.0);
    EXPECT_FALSE(b.SetNormalized(0.5));
    EXPECT_FALSE(b.ResetToDefault());
    // Raised from outside, past the binding. The step up is then clamped back to 1.0 and reports
    // no change.
    v = 1.0;
    EXPECT_FALSE(b.StepBy(1, 0)); // already at the maximum
    EXPECT_TRUE(b.IsAssigned());
}

// ---- steps ---------------------------------------------------------------------------------------

TEST(ZeValueBinding, StepsFollowTheRange)
{
    // The fine step is the width of the range divided by 4000 and the coarse one the width divided
    // by 400: 19980 / 4000 = 4.995 and 19980 / 400 = 49.95. A range without a positive width gets
    // 1 and 10 instead.
    struct Case
    {
        const char* name;
        double minimum, maximum, fine, coarse;
    } cases[] = {
        {"unit range", 0.0, 1.0, 0.00025, 0.0025},
        {"audio range", 20.0, 20000.0, 4.995, 49.95},
        {"empty range", 5.0, 5.0, 1.0, 10.0},
        {"inverted range", 1.0, 0.0, 1.0, 10.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeValueBindingDouble b(ZeValueRef<double>(), c.minimum, c.maximum);
        EXPECT_NEAR(b.GetFineStep(), c.fine, 1e-12);
        EXPECT_NEAR(b.GetCoarseStep(), c.coarse, 1e-12);
    }
    // For 0..100 the divisions would give 0.025 and 0.25, too small for an integer, and the steps
    // are 1 and 10. From 0..1000000 the divisions apply again: 250 and 2500.
    ZeValueBindingInt i100(ZeValueRef<int32_t>(), 0, 100);
    EXPECT_EQ(i100.GetFineStep(), 1);
    EXPECT_EQ(i100.GetCoarseStep(), 10);
    ZeValueBindingInt big(ZeValueRef<int32_t>(), 0, 1000000);
    EXPECT_EQ(big.GetFineStep(), 250);
    EXPECT_EQ(big.GetCoarseStep(), 2500);
    EXPECT_FALSE(big.IsDiscrete());
    // The limit lies between 33 and 34 possible values: 0..32 still counts as discrete, 0..33 no
    // longer does.
    EXPECT_TRUE(ZeValueBindingInt(ZeValueRef<int32_t>(), 0, 32).IsDiscrete());
    EXPECT_FALSE(ZeValueBindingInt(ZeValueRef<int32_t>(), 0, 33).IsDiscrete());
}

TEST(ZeValueBinding, StepByAcceleratesUpToTheCoarseStepAndWheelDividesIntegerNotches)
{
    // The second argument of StepBy is a number of doublings of the fine step, capped at the
    // coarse step. With 0.1 and 1.0, four doublings give 1.6, which the cap turns into 1.
    ZeValueBindingDouble d(ZeValueRef<double>(0.0), -100.0, 100.0);
    d.SetSteps(0.1, 1.0);
    EXPECT_TRUE(d.StepBy(3, 4)); // 3 x min(1.6, 1)
    EXPECT_DOUBLE_EQ(d.GetValue(), 3.0);
    d.StepBy(1, 33); // shift taken modulo 32: 0.2
    EXPECT_DOUBLE_EQ(d.GetValue(), 3.2);

    // Four notches make one integer step, the remainder is dropped toward zero, and a turn too
    // small for a full step still moves by one: -9 / 4 gives -2, while 1 / 4 would give 0 and
    // becomes 1. No notches move nothing.
    struct Case
    {
        const char* name;
        int32_t notches;
        int32_t expected;
    } ints[] = {{"-9 notches", -9, -2}, {"1 notch", 1, 1}, {"4 notches", 4, 1}, {"8 notches", 8, 2}, {"none", 0, 0}};
    for (const Case& c : ints)
    {
        SCOPED_TRACE(c.name);
        ZeValueBindingInt b(ZeValueRef<int32_t>(0), -50, 50);
        b.StepByWheel(c.notches);
        EXPECT_EQ(b.GetValue(), c.expected);
    }
    // A floating-point binding takes each notch as one fine step, without the division by four: -9
    // * 0.5 = -4.5.
    ZeValueBindingDouble half(ZeValueRef<double>(0.0), -10.0, 10.0);
    half.SetSteps(0.5, 5.0);
    half.StepByWheel(-9);
    EXPECT_DOUBLE_EQ(half.GetValue(), -4.5);

    // A huge delta and shift on an integer saturates at the range instead of wrapping.
    ZeValueBindingInt wide(ZeValueRef<int32_t>(0), std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
    wide.StepBy(std::numeric_limits<int32_t>::max(), 31);
    EXPECT_EQ(wide.GetValue(), std::numeric_limits<int32_t>::max());
}

// ---- positions -----------------------------------------------------------------------------------

TEST(ZeValueBinding, PositionsOfEveryWidth)
{
    ZeValueBindingInt i(ZeValueRef<int32_t>(0), 0, 10);
    EXPECT_TRUE(i.SetNormalized(0.45)); // 4.5 rounds half up
    EXPECT_EQ(i.GetValue(), 5);
    EXPECT_EQ(i.GetCount(), 11);
    EXPECT_EQ(i.GetIndex(), 5);
    EXPECT_TRUE(i.SetIndex(10));
    EXPECT_EQ(i.GetValue(), 10);
    // Holds when the call reports no change or when it leaves 0 behind. It fails only if a NaN
    // position moves the value to something other than 0.
    EXPECT_FALSE(i.SetNormalized(std::numeric_limits<double>::quiet_NaN()) && i.GetValue() != 0);

    ZeValueBindingInt16 s(ZeValueRef<int16_t>(), -100, 100);
    s.SetNormalized(1.0);
    EXPECT_EQ(s.GetValue(), 100);
    s.SetNormalized(1e30); // far outside: clamped, no overflow
    EXPECT_EQ(s.GetValue(), 100);

    // The maximum lies above 2147483647, so a conversion that went through 32 bits would miss the
    // midpoint of 2000000000.
    ZeValueBindingInt64 l(ZeValueRef<int64_t>(), 0, 4000000000LL);
    l.SetNormalized(0.5);
    EXPECT_EQ(l.GetValue(), 2000000000LL);
    EXPECT_EQ(l.GetValueString(), Text("2000000000"));

    ZeValueBindingFloat f(ZeValueRef<float>(), 0.0f, 2.0f);
    f.SetNormalized(0.25);
    EXPECT_FLOAT_EQ(f.GetValue(), 0.5f);
    EXPECT_EQ(f.GetValueString(), Text("0.50000000"));
    // A count of 0 marks a continuous range, in contrast to the 11 values of the integer range
    // above.
    EXPECT_EQ(f.GetCount(), 0);

    // A range without width has nothing to divide by; the position and the index are fixed at 0.
    ZeValueBindingDouble same(ZeValueRef<double>(3.0), 3.0, 3.0);
    EXPECT_EQ(same.GetNormalized(), 0.0);
    EXPECT_EQ(same.GetIndex(), 0);
    EXPECT_FALSE(same.SetIndex(7)); // count 0: position 0, already there

    // The array is converted in place: positions go in and values come out, so 0.5 on 10..20
    // becomes 10 + 0.5 * 10 = 15.
    double arr[3] = {0.0, 0.5, 1.0};
    ZeValueBindingDouble d(ZeValueRef<double>(), 10.0, 20.0);
    d.NormalizedToValues(arr, 3);
    EXPECT_DOUBLE_EQ(arr[1], 15.0);
    EXPECT_DOUBLE_EQ(arr[2], 20.0);
}

// Five positions put the detents at 0, 0.25, 0.5, 0.75 and 1: 0.3 * 4 = 1.2 rounds to 1, which is
// 0.25. Until a count is set on a continuous binding, the position comes back as it is.
TEST(ZeValueBinding, QuantizedPositionsSnapToTheDetents)
{
    ZeValueBindingDouble d(ZeValueRef<double>(0.3), 0.0, 1.0);
    EXPECT_DOUBLE_EQ(d.GetNormalizedQuantized(), 0.3);
    d.SetPositionsCount(5);
    EXPECT_DOUBLE_EQ(d.GetNormalizedQuantized(), 0.25);
}

TEST(ZeValueBinding, ImpossibleValuesAreClamped)
{
    struct Case
    {
        const char* name;
        double written;
        double expected;
    } cases[] = {
        {"NaN becomes the maximum", std::numeric_limits<double>::quiet_NaN(), 1.0},
        {"+inf", std::numeric_limits<double>::infinity(), 1.0},
        {"-inf", -std::numeric_limits<double>::infinity(), -1.0},
        {"above", 7.0, 1.0},
        {"below", -7.0, -1.0},
        {"inside", 0.5, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Construction already validates: v itself is corrected before the first call. A NaN
        // becomes the maximum 1.0, not the default 0.0 passed as the last argument.
        double v = c.written;
        ZeValueBindingDouble b(ZeValueRef<double>(&v), -1.0, 1.0, 0.0);
        EXPECT_DOUBLE_EQ(v, c.expected);
        EXPECT_TRUE(std::isfinite(b.GetNormalized()));
        // The constructor's check cannot catch a later write. Reading the position has to cope
        // with the bad value and stay within 0..1, and Validate then puts the corrected value into
        // the variable.
        v = c.written; // written from outside after construction
        EXPECT_GE(b.GetNormalized(), 0.0);
        EXPECT_LE(b.GetNormalized(), 1.0);
        b.Validate();
        EXPECT_DOUBLE_EQ(v, c.expected);
    }
}

// ---- texts ---------------------------------------------------------------------------------------

TEST(ZeValueBinding, TextsWithAndWithoutFormat)
{
    // The two texts differ in precision: GetText shows four decimals here, while GetValueString
    // formats with a precision argument of 10.
    ZeValueBindingDouble d(ZeValueRef<double>(0.5), 0.0, 10.0);
    EXPECT_EQ(d.GetText(), Text("0.5000"));
    EXPECT_EQ(d.GetValueString(), ZeString::FromDouble(0.5, 10));
    // A comma is accepted as the decimal separator. Text that parses to a number outside the range
    // is not refused but clamped, so 99 ends at 10.
    EXPECT_TRUE(d.SetText(Text("2,5")));
    EXPECT_DOUBLE_EQ(d.GetValue(), 2.5);
    EXPECT_TRUE(d.SetText(Text("99"))); // clamped
    EXPECT_DOUBLE_EQ(d.GetValue(), 10.0);
    EXPECT_DOUBLE_EQ(d.TextToNormalized(Text("5")), 0.5);
    // The filters are compared by address: the binding has to return the shared filter object
    // itself, not an equal copy.
    EXPECT_EQ(&d.GetInputFilter(), &ZeCharacterFilter::Decimal());

    d.SetFormat(Text("{0;.01} s"));
    d.SetValue(2.0);
    EXPECT_EQ(d.GetText(), Text("2.0 s"));
    EXPECT_EQ(d.NormalizedToText(0.5), Text("5.0 s"));
    // Literal characters of a format are part of what must be typed, so 5 is refused where =5 is
    // taken. SetText can report the mismatch and keep the old value; TextToNormalized has no such
    // result and gives position 0.
    ZeValueBindingDouble tagged(ZeValueRef<double>(2.0), 0.0, 10.0);
    tagged.SetFormat(Text("={0}"));
    EXPECT_FALSE(tagged.SetText(Text("5"))); // does not match the format: unchanged
    EXPECT_DOUBLE_EQ(tagged.GetValue(), 2.0);
    EXPECT_EQ(tagged.TextToNormalized(Text("5")), 0.0);
    EXPECT_TRUE(tagged.SetText(Text("=5")));
    EXPECT_DOUBLE_EQ(tagged.GetValue(), 5.0);
    EXPECT_TRUE(d.SetText(Text("3.5 s")));
    EXPECT_DOUBLE_EQ(d.GetValue(), 3.5);

    ZeValueBindingInt i(ZeValueRef<int32_t>(0), -100, 100);
    EXPECT_EQ(&i.GetInputFilter(), &ZeCharacterFilter::Integer());
    // Integer text is read up to the first character that does not belong to the number, so -42abc
    // gives -42. Text without a leading number gives 0, which counts as a change here because the
    // value was -42.
    EXPECT_TRUE(i.SetText(Text("-42abc")));
    EXPECT_EQ(i.GetValue(), -42);
    EXPECT_TRUE(i.SetText(Text("x")));
    EXPECT_EQ(i.GetValue(), 0);
}

TEST(ZeValueBinding, ABrokenFormatFallsBackToThePlainNumberInsteadOfThrowing)
{
    // A format can come from loaded XML, so a malformed one must not raise an exception through
    // any of the four text paths. Where the calls' results are not compared, the absence of an
    // exception is the check.
    for (const char* format : {"{", "{0", "{99}", "{0;.999}"})
    {
        SCOPED_TRACE(format);
        ZeValueBindingDouble d(ZeValueRef<double>(0.5), 0.0, 1.0);
        d.SetFormat(Text(format));
        ZeString shown;
        EXPECT_NO_THROW(shown = d.GetText());
        EXPECT_NO_THROW(d.NormalizedToText(0.25));
        EXPECT_NO_THROW(d.SetText(Text("0.3")));
        EXPECT_NO_THROW(d.TextToNormalized(Text("0.3")));
        EXPECT_FALSE(shown.IsEmpty());
    }
}

// ---- storing -------------------------------------------------------------------------------------

TEST(ZeValueBinding, StoreWritesOnlyNonDefaultValuesAndResetsMissingOnes)
{
    ZeXMLElement e;
    Load(e, "<p/>");
    // The same element serves both directions: with kSaving the binding writes its attribute, with
    // flags of 0 it reads it.
    ZeStoreContext save{ZeStoreContext::kSaving, &e};
    ZeStoreContext load{0, &e};

    // The value at construction, 0.25, is the default. The first save therefore writes nothing,
    // and the absence of the attribute stands for 0.25.
    double v = 0.25;
    ZeValueBindingDouble b(ZeValueRef<double>(&v), 0.0, 1.0);
    b.SetId(Text("gain"));
    b.Store(save);
    EXPECT_EQ(e.FindAttribute("gain"), nullptr);

    v = 0.75;
    b.Store(save);
    ASSERT_NE(e.FindAttribute("gain"), nullptr);
    EXPECT_EQ(e.GetAttributeString("gain", ZeString()), Text("0.75"));

    // Set to a value that is neither the stored 0.75 nor the default 0.25, so the load has to do
    // the work for the check to pass.
    v = 0.0;
    b.Store(load);
    EXPECT_DOUBLE_EQ(v, 0.75);

    // A missing attribute means the default, since saving leaves defaults out. Keeping the current
    // 0.75 instead would carry an old setting into a state saved at its default.
    e.RemoveAttribute("gain");
    b.Store(load);
    EXPECT_DOUBLE_EQ(v, 0.25);

    e.SetAttribute("gain", ZeVariant(Text("12")));
    b.Store(load); // a stored value outside the range is clamped on load
    EXPECT_DOUBLE_EQ(v, 1.0);
}

// A colour is saved even at its default and its reset reports a change; an on/off setting is saved
// only away from its default and reports a reset only when it moved.
TEST(ZeValueBinding, AColourSettingIsAlwaysSavedAndAlwaysReset)
{
    ZeXMLElement e;
    Load(e, "<p/>");
    ZeStoreContext save{ZeStoreContext::kSaving, &e};

    ZeValueBinding_Color colour;
    // The colour denies being at its default even when untouched, and that is what makes Store
    // write it and makes the reset report a change while the colour is already opaque white.
    EXPECT_FALSE(colour.IsDefault());
    colour.Store(save);
    EXPECT_EQ(e.GetAttributeString("value", ZeString()), Text("FFFFFFFF"));
    EXPECT_TRUE(colour.ResetToDefault());
    colour.SetValue(ZeColor::FromRGBA(1, 2, 3, 4));
    EXPECT_TRUE(colour.ResetToDefault());
    EXPECT_EQ(colour.GetValue(), ZeColor::FromRGBA(255, 255, 255, 255));

    // A fresh element, because neither binding was given an id and both store under the name
    // value: the colour's attribute in the first element would hide that the flag wrote none.
    ZeXMLElement f;
    Load(f, "<p/>");
    ZeStoreContext saveFlag{ZeStoreContext::kSaving, &f};
    // The constructor argument is both the current state and the default, so true is left out when
    // saving and false is stored as 0.
    ZeValueBinding_Bool flag(true);
    EXPECT_TRUE(flag.IsDefault());
    flag.Store(saveFlag);
    EXPECT_EQ(f.FindAttribute("value"), nullptr);
    EXPECT_FALSE(flag.ResetToDefault());
    flag.SetValue(false);
    flag.Store(saveFlag);
    EXPECT_EQ(f.GetAttributeString("value", ZeString()), Text("0"));
    EXPECT_TRUE(flag.ResetToDefault());
}

TEST(ZeValueBinding, LoadReadsRangeDefaultValueAndFormat)
{
    ZeXMLElement e;
    // The range from the element has to be in force before the value is clamped: against the
    // constructor's 0..1 the 2 would end as 1. Without a default attribute the loaded value
    // becomes the default too.
    Load(e, "<value id=\"x\" min=\"-5\" max=\"5\" value=\"2\" format=\"{0} dB\"/>");
    ZeValueBindingInt b(ZeValueRef<int32_t>(0), 0, 1);
    b.Load(e);
    EXPECT_EQ(b.GetId(), Text("x"));
    EXPECT_EQ(b.GetMinimum(), -5);
    EXPECT_EQ(b.GetMaximum(), 5);
    EXPECT_EQ(b.GetValue(), 2);
    EXPECT_EQ(b.GetDefault(), 2);
    EXPECT_EQ(b.GetText(), Text("2 dB"));

    // With both attributes present they stay apart: the value is 3 and a later reset would go to
    // 1.
    ZeXMLElement both;
    Load(both, "<value default=\"1\" value=\"3\"/>");
    ZeValueBindingInt c(ZeValueRef<int32_t>(0), 0, 10);
    c.Load(both);
    EXPECT_EQ(c.GetValue(), 3);
    EXPECT_EQ(c.GetDefault(), 1);
}

// ---- special doubles -----------------------------------------------------------------------------

TEST(ZeValueBindingSpecial, TypedTextsInTheirUnits)
{
    // The variable holds a linear gain and the text is in decibels: -6 gives 10^(-6 / 20) =
    // 0.501187, and 0 dB gives 1.
    ZeValueBindingVolume volume(ZeValueRef<double>(1.0), 0.0, 1.0);
    EXPECT_TRUE(volume.SetText(Text("-6")));
    EXPECT_NEAR(volume.GetValue(), 0.501187, 1e-6);
    volume.SetText(Text("0"));
    EXPECT_DOUBLE_EQ(volume.GetValue(), 1.0);
    EXPECT_EQ(volume.GetText(), FormatDecibels(1.0));

    // The variable is in seconds and typed text in milliseconds, so 250 becomes 0.25. A period is
    // already in seconds and is stored as it is.
    ZeValueBindingTime time(ZeValueRef<double>(1.0), 0.0, 1.0);
    time.SetText(Text("250"));
    EXPECT_DOUBLE_EQ(time.GetValue(), 0.25);
    EXPECT_EQ(time.GetText(), FormatMilliseconds(0.25));
    EXPECT_TRUE(time.SetFromPeriod(0.5));
    EXPECT_DOUBLE_EQ(time.GetValue(), 0.5);

    // Typed panning is in percent of one side, so 50 means 0.5. The centre is the position of the
    // value 0, halfway along -1..1, and does not follow the current value.
    ZeValueBindingPanorama pan(ZeValueRef<double>(0.0), -1.0, 1.0);
    pan.SetText(Text("50"));
    EXPECT_DOUBLE_EQ(pan.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(pan.GetCenterNormalized(), 0.5);
    EXPECT_EQ(pan.GetText(), FormatPanning(0.5));

    ZeValueBindingPercent pct(ZeValueRef<double>(0.0), 0.0, 1.0);
    pct.SetText(Text("50"));
    EXPECT_DOUBLE_EQ(pct.GetValue(), 0.5);
    EXPECT_EQ(pct.GetText(), FormatRatioAsPercent(0.5));

    // Zero is shown bare, while another pitch carries its sign and two decimals. Position 0.5 on
    // -12..12 is the value 0, so it shows the bare form as well.
    ZeValueBindingPitch pitch(ZeValueRef<double>(0.0), -12.0, 12.0);
    EXPECT_EQ(pitch.GetText(), Text("0"));
    pitch.SetValue(1.5);
    EXPECT_EQ(pitch.GetText(), Text("+1.50"));
    EXPECT_EQ(pitch.NormalizedToText(0.5), Text("0"));
}

TEST(ZeValueBindingSpecial, Frequencies)
{
    // A linear frequency has its own steps of 1 and 100 on this wide range, where the general rule
    // would give 4.995 and 49.95.
    ZeValueBindingFrequency lin(ZeValueRef<double>(1000.0), 20.0, 20000.0);
    EXPECT_DOUBLE_EQ(lin.GetFineStep(), 1.0);
    EXPECT_DOUBLE_EQ(lin.GetCoarseStep(), 100.0);
    // A period in seconds is turned into a frequency: 1 / 0.002 = 500. A period of 0 has no
    // frequency, so it is refused and the value stays.
    EXPECT_TRUE(lin.SetFromPeriod(0.002));
    EXPECT_DOUBLE_EQ(lin.GetValue(), 500.0);
    EXPECT_FALSE(lin.SetFromPeriod(0.0));
    EXPECT_DOUBLE_EQ(lin.GetValue(), 500.0);
    lin.SetText(Text("2 kHz"));
    EXPECT_DOUBLE_EQ(lin.GetValue(), 2000.0);

    // On a range of only 50 the steps shrink to a hundredth and a tenth of the width, 0.5 and 5.
    ZeValueBindingFrequency narrow(ZeValueRef<double>(1.0), 0.0, 50.0);
    EXPECT_DOUBLE_EQ(narrow.GetFineStep(), 0.5);
    EXPECT_DOUBLE_EQ(narrow.GetCoarseStep(), 5.0);

    // The starting value 0 lies below the range and is raised to 20, which also keeps it clear of
    // the logarithm of 0.
    ZeValueBindingFrequencyLog log(ZeValueRef<double>(0.0), 20.0, 20000.0);
    EXPECT_DOUBLE_EQ(log.GetValue(), 20.0);
    EXPECT_NEAR(log.NormalizedToValue(0.0), 20.0, 1e-9);
    EXPECT_NEAR(log.NormalizedToValue(1.0), 20000.0, 1e-7);
    // Halfway along a logarithmic scale is the geometric mean of the ends, sqrt(20 * 20000) =
    // 632.4555, not their average.
    EXPECT_NEAR(log.NormalizedToValue(0.5), 632.4555, 1e-3);
    EXPECT_DOUBLE_EQ(log.ValueToNormalized(1.0), 0.0);
    log.SetValue(632.4555320336759);
    EXPECT_NEAR(log.GetNormalized(), 0.5, 1e-12);
    // The wheel moves the position and not the value: 400 * 0.00025 = 0.1, from 0.5 to 0.6,
    // whatever frequency that is.
    EXPECT_TRUE(log.StepByWheel(400)); // 400 notches: 0.1 of the position scale
    EXPECT_NEAR(log.GetNormalized(), 0.6, 1e-12);
    float positions[2] = {0.0f, 1.0f};
    log.NormalizedToValues(positions, 2);
    EXPECT_NEAR(positions[0], 20.0f, 1e-3f);
    EXPECT_NEAR(positions[1], 20000.0f, 1e-1f);

    // Here the variable holds the base-10 logarithm of the frequency, and texts and periods are in
    // real units: 1 kHz is stored as 3, and a period of 0.01 s, or 100 Hz, as 2. A frequency that
    // is not positive has no logarithm and is refused.
    ZeValueBindingLog10Frequency l10(ZeValueRef<double>(std::log10(440.0)), std::log10(20.0), std::log10(20000.0));
    EXPECT_EQ(l10.GetText(), FormatFrequency(440.0));
    EXPECT_TRUE(l10.SetText(Text("1 kHz")));
    EXPECT_DOUBLE_EQ(l10.GetValue(), 3.0);
    EXPECT_FALSE(l10.SetText(Text("-5"))); // not a positive frequency: unchanged
    EXPECT_EQ(l10.TextToNormalized(Text("0")), 0.0);
    EXPECT_TRUE(l10.SetFromPeriod(0.01));
    EXPECT_DOUBLE_EQ(l10.GetValue(), 2.0);
}

TEST(ZeValueBindingSpecial, LogarithmicFrequencyConstructorTakesTheRangeSteps)
{
    // Built in code over an outside variable: named "value", the variable's value as default, the
    // range's own steps (not the linear frequency's 1 and 100), continuous.
    double hz = 440.0;
    ZeValueBindingFrequencyLog wide(ZeValueRef<double>(&hz), 20.0, 20000.0);
    EXPECT_EQ(wide.GetId(), ZeStringT<4>("value"));
    EXPECT_DOUBLE_EQ(wide.GetDefault(), 440.0);
    EXPECT_NEAR(wide.GetFineStep(), 4.995, 1e-12);
    EXPECT_NEAR(wide.GetCoarseStep(), 49.95, 1e-12);
    EXPECT_FALSE(wide.IsDiscrete());
    // ln(200 / 20) / ln(20000 / 20) is a third: 200 Hz lies one decade into a range of three.
    EXPECT_NEAR(wide.ValueToNormalized(200.0), std::log(10.0) / std::log(1000.0), 1e-12);
    double fixed = 50.0;
    ZeValueBindingFrequencyLog empty(ZeValueRef<double>(&fixed), 50.0, 50.0);
    EXPECT_DOUBLE_EQ(empty.GetFineStep(), 1.0);
    EXPECT_DOUBLE_EQ(empty.GetCoarseStep(), 10.0);
}

// Zero, a negative number and NaN have no finite logarithm, yet an element can supply them as the
// minimum. Load must end with a positive minimum, or the positions, values and texts taken from
// the scale would be unusable.
TEST(ZeValueBindingSpecial, ALogarithmicScaleWithANonPositiveMinimumStaysFinite)
{
    for (double minimum : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE(minimum);
        ZeXMLElement e;
        Load(e, "<value/>");
        e.SetAttribute("min", ZeVariant(minimum));
        ZeValueBindingFrequencyLog b(ZeValueRef<double>(100.0), 20.0, 20000.0);
        b.Load(e);
        EXPECT_GT(b.GetMinimum(), 0.0);
        for (double p : {0.0, 0.5, 1.0})
        {
            EXPECT_TRUE(std::isfinite(b.NormalizedToValue(p)));
            b.SetNormalized(p);
            EXPECT_TRUE(std::isfinite(b.GetNormalized()));
            EXPECT_FALSE(b.GetText().IsEmpty());
        }
    }
    // With equal ends the logarithmic width is 0, and the position is fixed at 0 instead of being
    // a division of 0 by 0.
    ZeValueBindingFrequencyLog empty(ZeValueRef<double>(50.0), 50.0, 50.0);
    EXPECT_EQ(empty.GetNormalized(), 0.0);
}

TEST(ZeValueBindingSpecial, StepDoubleSnapsAndRejectsAZeroStep)
{
    // Without a loaded step the values snap to multiples of 0.01, so 0.123 becomes 0.12. With the
    // step of 0.25 loaded below, 0.3 / 0.25 = 1.2 rounds to 1 and gives 0.25.
    ZeValueBindingStepDouble b{ZeValueRef<double>()};
    EXPECT_DOUBLE_EQ(b.GetValue(), 0.0);
    b.SetValue(0.123);
    EXPECT_DOUBLE_EQ(b.GetValue(), 0.12);

    ZeXMLElement quarter;
    Load(quarter, "<value step=\"0.25\"/>");
    b.Load(quarter);
    b.SetValue(0.3);
    EXPECT_DOUBLE_EQ(b.GetValue(), 0.25);

    // Zero, a negative number and text that is no number are unusable as steps, and the step stays
    // at 0.01. Each case gets a new binding, since the one above now has a step of 0.25.
    for (const char* step : {"0", "-1", "abc"})
    {
        SCOPED_TRACE(step);
        ZeXMLElement e;
        Load(e, "<value/>");
        e.SetAttribute("step", ZeVariant(Text(step)));
        ZeValueBindingStepDouble s{ZeValueRef<double>()};
        s.Load(e);
        EXPECT_DOUBLE_EQ(s.GetStep(), 0.01);
        s.SetValue(0.5);
        EXPECT_DOUBLE_EQ(s.GetValue(), 0.5);
        EXPECT_TRUE(std::isfinite(s.GetNormalized()));
    }
}

TEST(ZeValueBindingSpecial, SquareLawCurves)
{
    // The value is the square of the position, scaled to the range, and the position is the root
    // of the scaled value: sqrt(0.25) = 0.5 one way and 0.75 * 0.75 = 0.5625 the other.
    ZeValueBinding_PercentQuadratic pq(ZeValueRef<double>(0.25), 0.0, 1.0);
    EXPECT_DOUBLE_EQ(pq.GetNormalized(), 0.5);
    EXPECT_FALSE(pq.SetNormalized(0.5)); // maps back to the same 0.25
    EXPECT_TRUE(pq.SetNormalized(0.75));
    EXPECT_DOUBLE_EQ(pq.GetValue(), 0.5625);
    pq.SetNormalized(1.0);
    EXPECT_DOUBLE_EQ(pq.GetValue(), 1.0);
    EXPECT_EQ(pq.GetText(), FormatRatioAsPercent(1.0));

    ZeValueBinding_IntRangeQuadratic iq(ZeValueRef<int32_t>(0), 0, 100);
    iq.SetNormalized(0.5);
    EXPECT_EQ(iq.GetValue(), 25);

    // Values outside 0..4 are brought to the ends before the root is taken, so -1 gives position 0
    // and not NaN. Inside, 1 gives sqrt(1 / 4) = 0.5.
    ZeValueBinding_DecibelsQuadratic dq(ZeValueRef<double>(0.0), 0.0, 4.0);
    EXPECT_EQ(dq.ValueToNormalized(-1.0), 0.0);
    EXPECT_EQ(dq.ValueToNormalized(9.0), 1.0);
    EXPECT_DOUBLE_EQ(dq.ValueToNormalized(1.0), 0.5);

    ZeValueBinding_MillisecondsSqrt ms(ZeValueRef<double>(0.0), 0.0, 1.0);
    EXPECT_TRUE(std::isnan(ms.WarpPosition(-1.0))); // unclamped curve, only on a direct call
    EXPECT_DOUBLE_EQ(ms.ValueToNormalized(-1.0), 0.0);

    // The given text replaces the number at the minimum only. Position 0.5 is 0.25 s on this curve
    // and is shown in milliseconds.
    ZeValueBinding_MillisecondsMinTextSqrt off(ZeValueRef<double>(0.0), 0.0, 1.0, Text("Off"));
    EXPECT_EQ(off.GetText(), Text("Off"));
    EXPECT_EQ(off.NormalizedToText(0.5), FormatMilliseconds(0.25));

    double block[3] = {0.0, 0.5, 1.0};
    ZeValueBinding_DoubleQuadratic d(ZeValueRef<double>(0.0), 0.0, 8.0);
    d.NormalizedToValues(block, 3);
    EXPECT_DOUBLE_EQ(block[1], 2.0);
    EXPECT_DOUBLE_EQ(block[2], 8.0);
}

// A step moves the position by 0.00025 wherever the value is; a value step would move a square-law
// control much further near the bottom of its range than near the top.
TEST(ZeValueBindingSpecial, SquareLawStepsMoveThePosition)
{
    // Each case builds its own binding type over the variable that the loop hands to make, so one
    // loop covers types that share only the ZeValueBinding interface.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ZeValueBinding>(double*)> make;
        double value;
        int32_t delta;
        double expectedPosition;
    };
    const Case cases[] = {
        {"double, 0.81 up one",
         [](double* v) { return std::make_unique<ZeValueBinding_DoubleQuadratic>(ZeValueRef<double>(v), 0.0, 1.0); },
         0.81, 1, 0.90025},
        {"percent, 0 up four",
         [](double* v) { return std::make_unique<ZeValueBinding_PercentQuadratic>(ZeValueRef<double>(v), 0.0, 1.0); },
         0.0, 4, 0.001},
        {"milliseconds, 0.25 down two",
         [](double* v)
         { return std::make_unique<ZeValueBinding_MillisecondsQuadratic>(ZeValueRef<double>(v), 0.0, 1.0); },
         0.25, -2, 0.4995},
        {"decibels on 0..4, 1 up one",
         [](double* v) { return std::make_unique<ZeValueBinding_DecibelsQuadratic>(ZeValueRef<double>(v), 0.0, 4.0); },
         1.0, 1, 0.50025},
        {"at the top, held there",
         [](double* v) { return std::make_unique<ZeValueBinding_DoubleQuadratic>(ZeValueRef<double>(v), 0.0, 1.0); },
         1.0, 3, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the binding, which points to it and is destroyed first.
        double value = c.value;
        std::unique_ptr<ZeValueBinding> binding = c.make(&value);
        // The four doublings have no effect on these position steps: 0.81 sits at 0.9 and one step
        // leads to 0.90025, not to 0.904. Two steps down from 0.5 give 0.4995.
        binding->StepBy(c.delta, 4);
        EXPECT_NEAR(binding->GetNormalized(), c.expectedPosition, 1e-12);
    }
    // 250000 of 1000000 is position 0.5. The step leads to 0.50025, whose square times 1000000 is
    // 250250.06, stored as 250250; without the curve the same position change would add 250 as
    // well, but to 500000.
    int32_t count = 250000;
    ZeValueBinding_IntRangeQuadratic attempts(ZeValueRef<int32_t>(&count), 0, 1000000);
    EXPECT_TRUE(attempts.StepBy(1, 0));
    EXPECT_EQ(count, 250250) << "position 0.5 + 0.00025, squared";
    // A range without width leaves no room for a step, so the call reports no change and the
    // variable keeps its 3.0.
    double empty = 3.0;
    ZeValueBinding_DoubleQuadratic none(ZeValueRef<double>(&empty), 3.0, 3.0);
    EXPECT_FALSE(none.StepBy(1, 0));
    EXPECT_DOUBLE_EQ(empty, 3.0);
}

// ---- named items ---------------------------------------------------------------------------------

TEST(ZeValueBindingEnum, NameTablesHaveTheirSizesAndDefaults)
{
    // The expected size, default item and default name of each table. Values are stored and passed
    // around as indexes, so an entry added or dropped in the middle of a table would shift the
    // meaning of those behind it.
    struct Case
    {
        ZeNameTableId id;
        const char* word;
        int32_t count;
        int32_t defaultIndex;
        const char* defaultName;
    } cases[] = {
        {ZeNameTableId::CheckboxState, "checkboxstate", 3, 0, "off"},
        {ZeNameTableId::HorizontalObjectLayout, "horizontalobjectlayout", 3, 1, "Center"},
        {ZeNameTableId::VerticalObjectLayout, "verticalobjectlayout", 3, 1, "Center"},
        {ZeNameTableId::CaptionType, "captiontype", 4, 0, "none"},
        {ZeNameTableId::ModalValue, "modalvalue", 5, 0, "none"},
        {ZeNameTableId::StdBitmap, "stdbitmap", 5, 0, "yes"},
        {ZeNameTableId::StdColor, "stdcolor", 5, 1, "shape"},
        {ZeNameTableId::ThreadPriority, "threadpriority", 7, 3, "Normal"},
        {ZeNameTableId::StdFont, "stdfont", 8, 0, "normal"},
        {ZeNameTableId::StdCursor, "stdcursor", 16, 0, "arrow"},
        {ZeNameTableId::ControlType, "controltype", 25, 2, "window"},
        {ZeNameTableId::StdIcon, "stdicon", 138, 0, "left"},
        {ZeNameTableId::Language, "language", 142, 31, "English"},
        {ZeNameTableId::Country, "country", 241, 0, "Default"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        const ZeNameTable* table = FindNameTableByWord(Text(c.word));
        // Compared by address: finding a table by its word and by its id has to lead to the same
        // object.
        ASSERT_EQ(table, &GetNameTable(c.id));
        EXPECT_EQ(table->count, c.count);
        ZeXMLElement e;
        Load(e, "<value/>");
        // The element has no value attribute, so the starting index must survive the load and
        // still select the expected name.
        ZeValueBindingEnum b(ZeValueRef<int32_t>(c.defaultIndex), *table);
        b.Load(e);
        EXPECT_EQ(b.GetValue(), c.defaultIndex);
        EXPECT_EQ(b.GetText(), Text(c.defaultName));
        EXPECT_EQ(b.GetCount(), c.count);
        // Every name finds its own index (empty names select the first item).
        for (int32_t i = 0; i < table->count; ++i)
        {
            const ZeString name = table->NameAt(i);
            EXPECT_EQ(table->Lookup(name), name.IsEmpty() ? 0 : i) << "item " << i;
        }
    }
    // Table words ignore case, and an unknown word gives null, which a caller has to check before
    // using the table.
    EXPECT_EQ(FindNameTableByWord(Text("CheckBoxState")), &GetNameTable(ZeNameTableId::CheckboxState));
    EXPECT_EQ(FindNameTableByWord(Text("nosuchtable")), nullptr);
    // The last entries, each at its table's count minus one, catch a shift that the totals alone
    // would not show.
    EXPECT_EQ(GetNameTable(ZeNameTableId::Country).NameAt(240), Text("Zimbabwe"));
    EXPECT_EQ(GetNameTable(ZeNameTableId::Language).NameAt(141), Text("Nynorsk"));
    EXPECT_EQ(GetNameTable(ZeNameTableId::StdIcon).NameAt(137), Text("stepsequencer"));
}

TEST(ZeValueBindingEnum, TheBlendModeChoiceNamesEveryModeByItsStoredName)
{
    // The choice lists "None" and the 26 modes under the names that settings store, each at its
    // mode's value, so that a chosen index is the mode that gets drawn.
    const ZeNameTable& table = GetNameTable(ZeNameTableId::BlendMode);
    // One more than the number of modes, because index 0 is None. The loop below therefore runs up
    // to and including kBlendModeCount.
    ASSERT_EQ(table.count, kBlendModeCount + 1);
    EXPECT_EQ(table.nameCount, kBlendModeCount + 1);
    struct Case
    {
        const char* text;
        int32_t mode;
    } cases[] = {{"None", 0},     {"alphablend", static_cast<int32_t>(BlendMode::AlphaBlend)},
                 {"CopyS", 10},   {"COPY", static_cast<int32_t>(BlendMode::Copy)},
                 {"Overlay", 13}, {"DarkenByContrast", static_cast<int32_t>(BlendMode::DarkenByContrast)},
                 {"Multiply", 0}, {"", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LookupName(ZeNameTableId::BlendMode, Text(c.text)), c.mode);
    }
    // The table and kBlendModeNames must agree index by index, since the choice uses an index as
    // the mode itself.
    for (int32_t mode = 0; mode <= kBlendModeCount; ++mode)
        EXPECT_EQ(table.NameAt(mode), ZeString::FromLatin1(kBlendModeNames[mode])) << "mode " << mode;
}

// A lookup has no way to report failure: an unknown spelling such as greyed gives the same 0 as
// the real first name. Callers that must tell the two apart have to check the name themselves.
TEST(ZeValueBindingEnum, LookupIgnoresCaseAndSelectsTheFirstItemForUnknownNames)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    } cases[] = {{"grayed", 2}, {"GRAYED", 2}, {"Grayed", 2}, {"greyed", 0}, {"", 0}, {"on", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LookupName(ZeNameTableId::CheckboxState, Text(c.text)), c.expected);
    }
    // The comma belongs to the name: right,bottom is looked up as one item, at index 10, and not
    // as two words.
    EXPECT_EQ(LookupName(ZeNameTableId::AlignmentWords, Text("right,bottom")), 10);
    EXPECT_EQ(LookupName(ZeNameTableId::NoteLengths, Text("1/64 T")), 24);
    EXPECT_EQ(AxisScaleFromName(Text("ebu +27")), 9);
    EXPECT_EQ(PitchDetectionModeFromName(Text("loudest frequency")), 2);
    // The harmonic detection choice falls back to its last item, not the first.
    EXPECT_EQ(LookupName(ZeNameTableId::HarmonicDetectionMode, Text("1")), 2);
    EXPECT_EQ(LookupName(ZeNameTableId::HarmonicDetectionMode, Text("ACCURATE BY PITCH")), 2);
    // A shown-only name is not a value to select.
    EXPECT_EQ(LookupName(ZeNameTableId::BrightnessMode, Text("Stretch")), 0);
}

TEST(ZeValueBindingEnum, PositionsWheelAndTexts)
{
    ZeValueBindingEnum b(ZeValueRef<int32_t>(0), ZeNameTableId::CheckboxState);
    // With three items the index is the position times 2, rounded: 0.34 * 2 = 0.68 gives 1.
    // Positions outside 0..1 end at the first or last item.
    struct Case
    {
        double position;
        int32_t index;
    } cases[] = {{1.0, 2}, {0.5, 1}, {0.0, 0}, {0.34, 1}, {-3.0, 0}, {7.0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        b.SetNormalized(c.position);
        EXPECT_EQ(b.GetValue(), c.index);
        EXPECT_EQ(b.NormalizedToText(c.position), GetNameTable(ZeNameTableId::CheckboxState).NameAt(c.index));
    }
    // The last case left index 2 behind, so the 0 shows that NaN selects the first item instead of
    // being ignored.
    b.SetNormalized(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(b.GetValue(), 0);
    EXPECT_DOUBLE_EQ(b.TextToNormalized(Text("on")), 0.5);

    ZeValueBindingEnum country(ZeValueRef<int32_t>(1), ZeNameTableId::Country);
    // 241 items have 240 gaps between them, so item 1 sits at 1 / 240.
    EXPECT_DOUBLE_EQ(country.GetNormalized(), 1.0 / 240.0);

    ZeValueBindingEnum cursor(ZeValueRef<int32_t>(0), ZeNameTableId::StdCursor);
    // The wheel follows the integer rule: 8 notches are two items, and a single notch still moves
    // one. Large steps stop at the last item and do not wrap around.
    EXPECT_TRUE(cursor.StepByWheel(8));
    EXPECT_EQ(cursor.GetValue(), 2);
    cursor.StepByWheel(1);
    EXPECT_EQ(cursor.GetValue(), 3);
    cursor.StepBy(100, 0);
    EXPECT_EQ(cursor.GetValue(), 15);
    // The last items of this table have empty names, so an empty text is a valid answer here and
    // no sign of a failed read.
    EXPECT_EQ(cursor.GetText(), ZeString());
    EXPECT_EQ(cursor.NormalizedToText(14.0 / 15.0), ZeString());
}

TEST(ZeValueBindingEnum, OutsideValuesAreReadAtCheckedIndexesAndLoadReadsNames)
{
    int32_t v = 0;
    ZeValueBindingEnum b(ZeValueRef<int32_t>(&v), ZeNameTableId::CaptionType);
    // The binding cannot see this write, so texts and positions must bound the index on each read:
    // 1000 is read as the last of four items, -5 as the first. Validate then writes the bounded
    // index into v.
    v = 1000; // written from outside
    EXPECT_EQ(b.GetText(), Text("large"));
    EXPECT_DOUBLE_EQ(b.GetNormalized(), 1.0);
    v = -5;
    EXPECT_EQ(b.GetText(), Text("none"));
    EXPECT_EQ(b.GetItemContent(99).Get() != nullptr, true); // an empty text, never a read past the table
    b.Validate();
    EXPECT_EQ(v, 0);

    ZeXMLElement e;
    // The value attribute is a name, matched without regard to case, and the item found becomes
    // the default as well. An empty name selects item 0.
    Load(e, "<value value=\"Large\"/>");
    b.Load(e);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(b.GetDefault(), 3);
    ZeXMLElement empty;
    Load(empty, "<value value=\"\"/>");
    b.Load(empty);
    EXPECT_EQ(v, 0);

    ZeXMLElement store;
    Load(store, "<p/>");
    ZeStoreContext save{ZeStoreContext::kSaving, &store};
    b.SetId(Text("caption"));
    // Saved under the item's name and not its index. The preceding load made item 0 the default,
    // so small differs from it and is written.
    b.SetText(Text("small"));
    b.Store(save);
    EXPECT_EQ(store.GetAttributeString("caption", ZeString()), Text("small"));

    // Index 3 lies past the three items that can be chosen and is reduced to 2 in the variable as
    // soon as the binding is built.
    int32_t brightness = 3;
    ZeValueBinding_BrightnessMode mode{ZeValueRef<int32_t>(&brightness)};
    EXPECT_EQ(brightness, 2); // validated to the stepped items
    EXPECT_EQ(mode.GetCount(), 3);
}

TEST(ZeValueBindingEnum, IndexAndNameListBindings)
{
    static const char* const kNames[] = {"Sine", "Saw", "Square"};
    // Past the end of the three names: construction corrects v to 2, and that corrected index, not
    // the 7, becomes the default.
    int32_t v = 7;
    ZeValueBinding_NameList b(ZeValueRef<int32_t>(&v), kNames, 3);
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(b.IsDefault());
    EXPECT_EQ(b.GetText(), Text("Square"));
    EXPECT_TRUE(b.SetText(Text("saw")));
    EXPECT_EQ(v, 1);
    // A name list refuses an unknown name and keeps its value, where the table-based bindings
    // would select their fallback item.
    EXPECT_FALSE(b.SetText(Text("triangle")));
    EXPECT_EQ(v, 1);
    EXPECT_DOUBLE_EQ(b.TextToNormalized(Text("SQUARE")), 1.0);
    EXPECT_EQ(b.NormalizedToText(0.0), Text("Sine"));
    b.SetNormalized(1.0);
    EXPECT_EQ(v, 2);
    // Position 1.0 has just selected index 2 again, which is the default, so there is nothing to
    // reset.
    EXPECT_TRUE(b.ResetToDefault() == false);

    // With no names at all, not even index 0 has an entry. The value becomes 0, the text stays
    // empty and no position can move it.
    int32_t none = 5;
    ZeValueBinding_NameList emptyList(ZeValueRef<int32_t>(&none), nullptr, 0);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(emptyList.GetText(), ZeString());
    EXPECT_EQ(emptyList.GetNormalized(), 0.0);
    EXPECT_FALSE(emptyList.SetNormalized(0.7));
}

TEST(ZeValueBindingEnum, ChoiceBindingPositionTexts)
{
    ZeValueBinding_HarmonicDetectionMode h{ZeValueRef<int32_t>()};
    EXPECT_EQ(h.NormalizedToText(0.0), Text("Quick"));
    EXPECT_EQ(h.NormalizedToText(0.5), Text("Accurate by detection"));
    EXPECT_EQ(h.NormalizedToText(1.0), Text("Accurate by pitch"));
    ZeValueBinding_TempoSync t{ZeValueRef<int32_t>()};
    EXPECT_EQ(t.NormalizedToText(0.0), Text("Off"));
    EXPECT_EQ(t.NormalizedToText(1.0), Text("1/64 T"));
    ZeXMLElement e;
    // The 2 has to be taken as a name: read as an index it would select the item at 2 instead of
    // 9.
    Load(e, "<value value=\"2\"/>");
    t.Load(e);
    EXPECT_EQ(t.GetValue(), 9); // the choice named "2"
}

// ---- current preset ------------------------------------------------------------------------------

TEST(ZeCurrentPreset, StoresTheIdAndDerivesTheName)
{
    ZeXMLElement e;
    Load(e, "<p/>");
    ZeStoreContext save{ZeStoreContext::kSaving, &e};
    ZeStoreContext load{0, &e};
    ZeCurrentPreset p;
    // An empty preset leaves no attributes behind.
    p.Store(save);
    EXPECT_EQ(e.GetAttributeCount(), 0);

    p.id = Text("Factory~Pads~Warm");
    p.name = Text("ignored");
    p.Store(save);
    EXPECT_EQ(e.GetAttributeCount(), 1);
    ZeCurrentPreset q;
    q.Store(load);
    EXPECT_EQ(q.id, Text("Factory~Pads~Warm"));
    EXPECT_EQ(q.name, Text("Warm"));

    // Without a separator the whole id serves as the name.
    e.SetAttribute("CurrentPresetID", ZeVariant(Text("Plain")));
    q.Store(load);
    EXPECT_EQ(q.name, Text("Plain"));

    // A name stored in the element takes precedence over the one derived from the id.
    e.SetAttribute("CurrentPresetName", ZeVariant(Text("Other")));
    q.Store(load);
    EXPECT_EQ(q.name, Text("Other"));

    ZeXMLElement none;
    Load(none, "<p/>");
    ZeStoreContext loadNone{0, &none};
    // q still holds an id and a name from the earlier loads. An element without the attributes
    // must clear both, or the previous preset would seem to be selected.
    q.Store(loadNone);
    EXPECT_TRUE(q.id.IsEmpty());
    EXPECT_TRUE(q.name.IsEmpty());
}

// ---- integer bindings with their own texts -------------------------------------------------------

TEST(ZeValueBindingSpecial, PowerOfTwoTexts)
{
    // The variable holds the exponent and the texts show the power: 10 is shown as 1024, and the
    // ends 8 and 15 as 256 and 32768.
    ZeValueBinding_PowerOfTwo p(ZeValueRef<int32_t>(10), 8, 15);
    EXPECT_EQ(p.GetText(), Text("1024"));
    EXPECT_EQ(p.NormalizedToText(0.0), Text("256"));
    EXPECT_EQ(p.NormalizedToText(1.0), Text("32768"));
    // Typed numbers are rounded down to a power of two, then the exponent is clamped: 1000 lies
    // between 512 and 1024 and gives 9, 8x gives 3 and is raised to 8, and 99999999 gives 26 and
    // is lowered to 15.
    struct Case
    {
        const char* typed;
        int32_t exponent;
    } cases[] = {{"1000", 9}, {"8x", 8}, {"-4", 8}, {"", 8}, {"4096", 12}, {"99999999", 15}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        p.SetText(Text(c.typed));
        EXPECT_EQ(p.GetValue(), c.exponent); // clamped into 8..15
    }
    // Exponent 10 is two steps into the seven of 8..15.
    EXPECT_DOUBLE_EQ(p.TextToNormalized(Text("1024")), 2.0 / 7.0);
    p.SetFormat(Text("{0}x"));
    p.SetValue(9);
    EXPECT_EQ(p.GetText(), Text("512x"));
    // Exponent -1 wraps to 31, and 2^31 = 2147483648 no longer fits an int32_t, so the text has to
    // come from a wider or unsigned type.
    ZeValueBinding_PowerOfTwo wide(ZeValueRef<int32_t>(-1), -40, 40); // exponents wrap modulo 32
    EXPECT_EQ(wide.GetText(), Text("2147483648"));
}

TEST(ZeValueBindingSpecial, PowerOfTwoReadsTheExponentBeforeClamping)
{
    // On a range wide enough that nothing is clamped, the exponents show as they are read.
    ZeValueBinding_PowerOfTwo p(ZeValueRef<int32_t>(5), 0, 20);
    struct Case
    {
        const char* typed;
        int32_t exponent;
        const char* shown;
    } cases[] = {{"1000", 9, "512"}, {"8x", 3, "8"}, {"1", 0, "1"}, {"3", 1, "2"}, {"-8", 0, "1"}, {"", 0, "1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Put back to 5 before each text, so that the result comes from this case and not from the
        // one before it. No case expects 5.
        p.SetValue(5);
        p.SetText(Text(c.typed));
        EXPECT_EQ(p.GetValue(), c.exponent);
        EXPECT_EQ(p.GetText(), Text(c.shown));
    }
}

TEST(ZeValueBindingChoice, CycleChoiceWrapsAroundAtBothEnds)
{
    // The sum of start and steps is taken modulo the count and brought back to 0 or above: 1 - 10
    // = -9 becomes 3 with four choices. Changed compares the values before and after, so a whole
    // turn, 2 + 8 back to 2, reports false.
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t start;
        int32_t steps;
        int32_t expected;
        bool changed;
    } cases[] = {
        {"back from the first to the last", 4, 0, -1, 3, true},
        {"five on from the first is the second", 4, 0, 5, 1, true},
        {"a whole turn stays", 4, 2, 8, 2, false},
        {"forward past the last", 4, 3, 1, 0, true},
        {"far back", 4, 1, -10, 3, true},
        {"a single choice stays", 1, 0, 3, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeValueBindingInt binding(ZeValueRef<int32_t>(c.start), 0, c.count - 1);
        ASSERT_EQ(binding.GetCount(), c.count);
        EXPECT_EQ(binding.CycleChoice(c.steps), c.changed);
        EXPECT_EQ(binding.GetValue(), c.expected);
    }
}

TEST(ZeValueBindingSpecial, SpecialValueAndMidiNoteTexts)
{
    // The value 1 is the minimum and also the special value, so Off replaces its number in the
    // text and in the item list.
    ZeValueBinding_IntSpecialValue s(ZeValueRef<int32_t>(1), 1, 100, 1, Text("Off"));
    EXPECT_EQ(s.GetText(), Text("Off"));
    EXPECT_EQ(s.GetItemContent(0).GetText(), Text("Off"));
    // Items count from the minimum: item 49 is the value 1 + 49 = 50, at position 49 / 99 of the
    // range 1..100.
    EXPECT_EQ(s.GetItemContent(49).GetText(), s.NormalizedToText(49.0 / 99.0));
    EXPECT_EQ(s.NormalizedToText(49.0 / 99.0), Text("50"));
    s.SetValue(7);
    EXPECT_EQ(s.GetText(), Text("7"));

    ZeValueBinding_MIDINote n(ZeValueRef<int32_t>(-1), -1, 127);
    EXPECT_EQ(n.GetText(), Text("Off"));
    n.SetValue(0);
    EXPECT_EQ(n.GetText(), NoteText(0));
    // The item list does not follow the range, which starts at -1. Items 0..127 are the notes of
    // the same number and Off comes last, at 128; counting from the minimum would put note 59 at
    // item 60.
    EXPECT_EQ(n.GetItemContent(128).GetText(), Text("Off"));
    EXPECT_EQ(n.GetItemContent(60).GetText(), NoteText(60));
}

TEST(ZeValueBindingTest, BindingToAValueRecordFollowsItsKind)
{
    double outside = 0.25;
    ZeValueBindingDouble b(ZeValueRef<double>(0.5), 0.0, 1.0);
    // An outside variable: read and written in place.
    b.BindTarget(ZeValueRef<double>(&outside));
    EXPECT_EQ(b.GetTarget(), &outside);
    EXPECT_DOUBLE_EQ(b.GetValue(), 0.25);
    // A record of its own with a value: the current variable (still the outside one) receives it.
    b.BindTarget(ZeValueRef<double>(0.75));
    EXPECT_EQ(b.GetTarget(), &outside);
    EXPECT_DOUBLE_EQ(outside, 0.75);
    // A record of its own without a value: back to the binding's storage, whose value is unchanged.
    b.BindTarget(ZeValueRef<double>());
    EXPECT_NE(b.GetTarget(), &outside);
    // The 0.5 is the value the binding was built with. Neither the 0.25 read from outside nor the
    // 0.75 written there ever reached its own storage.
    EXPECT_DOUBLE_EQ(b.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(outside, 0.75);
}

namespace
{
/// count positions spread over 0..1 by the golden ratio, none twice.
std::vector<double> SpreadPositions(int32_t count)
{
    std::vector<double> positions(count);
    // Taking the fractional part keeps the positions below 1: i = 1 gives 0.618 and i = 2 gives
    // 1.236 - 1 = 0.236. The first position is exactly 0.
    for (int32_t i = 0; i < count; ++i)
        positions[i] = (i * 0.6180339887498949) - std::floor(i * 0.6180339887498949);
    return positions;
}
} // namespace

// A block of positions becomes the same values as the positions one at a time: the double binding's
// single conversion is one fused multiply-add, and so is the block's (the array kernel).
TEST(ZeValueBinding, ABlockOfPositionsGivesTheValuesOfEachPositionBitForBit)
{
    // Ends such as 0.1 and 0.7 have no exact binary form, so a multiplication and an addition
    // rounded separately could differ in the last bit from a fused one.
    ZeValueBindingDouble d(ZeValueRef<double>(), 0.1, 0.7);
    ZeValueBindingFloat f(ZeValueRef<float>(), -3.3f, 12.9f);
    constexpr int32_t kCount = 1000;
    const std::vector<double> doubles = SpreadPositions(kCount);
    const std::vector<float> floats(doubles.begin(), doubles.end());
    // Copies, because the conversion overwrites its input and the loop still needs the original
    // positions.
    std::vector<double> blockD = doubles;
    std::vector<float> blockF = floats;
    d.NormalizedToValues(blockD.data(), kCount);
    f.NormalizedToValues(blockF.data(), kCount);
    for (int32_t i = 0; i < kCount; ++i)
    {
        ASSERT_EQ(blockD[i], d.NormalizedToValue(doubles[i])) << i;
        // The float result is checked against the formula itself, with the width computed in
        // float. A width computed in double could round differently and break the exact
        // comparison.
        ASSERT_EQ(blockF[i], std::fma(floats[i], 12.9f - -3.3f, -3.3f)) << i;
    }
}

// The logarithmic frequency scale exponentiates a block through the vector exponential: the block,
// one position at a time and the kernel over the positions' logarithms give the same bits, within a
// last bit of the C library's exponential.
TEST(ZeValueBinding, ALogarithmicBlockIsExponentiatedByTheVectorKernel)
{
    ZeValueBindingFrequencyLog log(ZeValueRef<double>(0.0), 20.0, 20000.0);
    const double logMinimum = std::log(20.0), span = std::log(20000.0) - logMinimum;
    constexpr int32_t kCount = 1000;
    const std::vector<double> positions = SpreadPositions(kCount);
    const std::vector<float> floats(positions.begin(), positions.end());
    std::vector<double> block = positions, logarithms(kCount);
    std::vector<float> blockF = floats, logarithmsF(kCount);
    log.NormalizedToValues(block.data(), kCount);
    log.NormalizedToValues(blockF.data(), kCount);
    for (int32_t i = 0; i < kCount; ++i)
    {
        // The position becomes a logarithm with a single rounding. For floats the width and the
        // minimum are narrowed before the fused step, and this order has to match the binding's
        // for the bits to agree.
        logarithms[i] = std::fma(positions[i], span, logMinimum);
        logarithmsF[i] = std::fma(floats[i], static_cast<float>(span), static_cast<float>(logMinimum));
    }
    std::vector<double> expected(kCount);
    std::vector<float> expectedF(kCount);
    exponentialDouble(expected.data(), logarithms.data(), kCount);
    exponentialFloat(expectedF.data(), logarithmsF.data(), kCount);
    int32_t differFromTheLibrary = 0;
    for (int32_t i = 0; i < kCount; ++i)
    {
        ASSERT_EQ(block[i], expected[i]) << i;
        ASSERT_EQ(block[i], log.NormalizedToValue(positions[i])) << i;
        ASSERT_EQ(blockF[i], expectedF[i]) << i;
        // The bounds scale with the value: 3e-16 and 1.2e-7 are slightly above the relative
        // spacing of double and float, which allows about one last bit at 20 as well as at 20000.
        ASSERT_NEAR(block[i], std::exp(logarithms[i]), 3e-16 * block[i]) << i;
        ASSERT_NEAR(blockF[i], std::exp(logarithmsF[i]), 1.2e-7f * blockF[i]) << i;
        // Adds 1 for an index where the double or the float result differs from std::exp. The
        // count must end above 0, which shows that the values did not come from the library
        // function.
        differFromTheLibrary += block[i] != std::exp(logarithms[i]) || blockF[i] != std::exp(logarithmsF[i]);
    }
    // The kernel is not the library's function: a few last bits tell them apart.
    EXPECT_GT(differFromTheLibrary, 0);
}
