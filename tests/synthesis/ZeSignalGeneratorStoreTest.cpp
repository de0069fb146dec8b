// Tests of the generator's stored form: keys written only when they differ, the step, operation,
// custom sample and harmonics parts, round trips through every stored form, and damaged values.
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/synthesis/ZeSynthesisTestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{

// Every custom sample these tests build has exactly this many values, one full table, so the loops
// below can compare it index by index.
constexpr int32_t SignalGeneratorStoreN = ZeSignalGenerator::kLength;

// Names go into a set, so the order of attributes does not matter, while comparing with an exact
// set reports an unexpected key as well as a missing one.
std::set<std::string> AttributeNames(const ZeXMLElement& e)
{
    std::set<std::string> names;
    for (ZeXMLAttribute* a = e.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        names.insert(a->GetName().Text().ToUTF8());
    return names;
}

// Walks the direct children only, not deeper levels. Two sub-items of the same name count once,
// since the set drops duplicates.
std::set<std::string> SubItemNames(const ZeXMLElement& e)
{
    std::set<std::string> names;
    for (ZeXMLElement* s = e.GetFirstSubItem(); s != nullptr; s = s->GetNext())
        names.insert(s->GetName().ToUTF8());
    return names;
}

// The element through one of the stored forms of the element tree.
using Form = std::function<void(const ZeXMLElement&, ZeXMLElement&)>;

// Each form writes an element out and reads it back into an empty one. The label ends up in
// SCOPED_TRACE, so a failure tells which form lost the value. The lambdas capture nothing, so the
// list can be returned by value. A new stored form added here is picked up by both round trip
// tests.
std::vector<std::pair<const char*, Form>> StoredForms()
{
    return {
        {"ZBL",
         [](const ZeXMLElement& in, ZeXMLElement& out)
         {
             ZeMemoryStream s;
             in.SaveToStream(s, false);
             // Writing has moved the stream position past the data, so it has to go back to the
             // start before the load.
             s.Seek(0, ZeSeekOrigin::Begin);
             // The load call is the same for all four stream forms and gets no hint about the
             // format, so the reader has to recognise from the data itself whether it is binary or
             // text and whether it is compressed.
             out.LoadFromStream(s);
         }},
        {"compressed ZBL",
         [](const ZeXMLElement& in, ZeXMLElement& out)
         {
             ZeMemoryStream s;
             in.SaveToStream(s, true);
             s.Seek(0, ZeSeekOrigin::Begin);
             out.LoadFromStream(s);
         }},
        {"XML text",
         [](const ZeXMLElement& in, ZeXMLElement& out)
         {
             ZeMemoryStream s;
             in.SaveXML(s, false, false);
             s.Seek(0, ZeSeekOrigin::Begin);
             out.LoadFromStream(s);
         }},
        {"compressed XML text",
         [](const ZeXMLElement& in, ZeXMLElement& out)
         {
             ZeMemoryStream s;
             in.SaveXML(s, true, true);
             s.Seek(0, ZeSeekOrigin::Begin);
             out.LoadFromStream(s);
         }},
        {"$ text", [](const ZeXMLElement& in, ZeXMLElement& out) { out.LoadFromString(in.SaveToString()); }},
    };
}

} // namespace

// Pins the smallest stored form. An extra key here means that some setting no longer equals the
// default it is compared with on saving, which would also change every element saved from an
// unedited generator.
TEST(ZeSignalGeneratorStoreTest, AFreshGeneratorSavesOnlyWhatIsAlwaysWritten)
{
    ZeSignalGenerator g;
    ZeXMLElement e;
    e.SetName(Z("Shape"));
    Save(g, e);
    EXPECT_EQ(AttributeNames(e), std::set<std::string>({"STEPPRESET"}));
    EXPECT_EQ(SubItemNames(e), std::set<std::string>({"Zoom", "Step", "Operations"}));
    // The sub-items exist but carry no attributes, because each of their values still equals its
    // default.
    EXPECT_EQ(e.FindSubItem(Z("Step"))->GetAttributeCount(), 0);
    EXPECT_EQ(e.FindSubItem(Z("Operations"))->GetAttributeCount(), 0);
    EXPECT_EQ(e.FindSubItem(Z("Zoom"))->GetAttributeCount(), 0);
}

TEST(ZeSignalGeneratorStoreTest, StepValuesAndTypes)
{
    ZeSignalGenerator g;
    // The fresh pattern alternates between 1 and -1, with the odd steps at -1. This replaces one
    // of the -1 entries, so the pattern is no longer the one a fresh generator saves by preset
    // alone.
    g.edited.stepValues[3] = 0.5;
    g.stepTypes[2] = 7;
    ZeXMLElement e;
    Save(g, e);
    // Once the steps are edited the preset key is dropped and the values are written one by one
    // instead.
    EXPECT_FALSE(e.FindAttribute(ZeHashedString(Z("STEPPRESET"))) != nullptr);
    const ZeXMLElement& step = *e.FindSubItem(Z("Step"));
    // An item is written when it differs from 1. Item0, Item2, Item4 and Item6 are 1 and stay out;
    // Item1, Item5 and Item7 are -1 and Item3 is 0.5, so they go in. Types2 is the one type that
    // was changed.
    EXPECT_EQ(AttributeNames(step), std::set<std::string>({"Item1", "Item3", "Item5", "Item7", "Types2"}));
    EXPECT_EQ(step.GetAttributeString(ZeHashedString(Z("Item3")), ZeString()).ToDouble(), 0.5);
    EXPECT_EQ(step.GetAttributeString(ZeHashedString(Z("Item1")), ZeString()).ToDouble(), -1.0);
    // Loading: a missing item is 1, not the alternating default.
    ZeXMLElement f;
    // Only the count is stored, so each of the four values has to come from the loader's default.
    // That default must stay 1, because the writer leaves out exactly the items equal to 1;
    // loading -1 for a missing odd item would alter saved patterns.
    f.FindOrAddSubItem(Z("Step"))->SetAttribute(ZeHashedString(Z("StepItemCount")), ZeVariant(int32_t(4)));
    ZeSignalGenerator h;
    Load(h, f);
    EXPECT_EQ(h.stepCount, 4);
    EXPECT_EQ(h.edited.stepValues[1], 1.0);
    // Checks the active copy too: a load has to carry the edited values over to the settings in
    // use.
    EXPECT_EQ(h.active.stepValues[1], 1.0);
    // A count beyond the arrays is limited, types too.
    ZeXMLElement big;
    ZeXMLElement* s = big.FindOrAddSubItem(Z("Step"));
    // Loaded into the generator that now has 4 steps, so the result comes from this element: 1000
    // becomes 32 steps, and type 99 becomes 36, the highest accepted.
    s->SetAttribute(ZeHashedString(Z("StepItemCount")), ZeVariant(int32_t(1000)));
    s->SetAttribute(ZeHashedString(Z("Types0")), ZeVariant(int32_t(99)));
    Load(h, big);
    EXPECT_EQ(h.stepCount, 32);
    EXPECT_EQ(h.stepTypes[0], 36);
}

// A setting left at its default would pass here even if it were never stored, since a missing key
// loads as the default. A new setting therefore needs a value of its own in this list and a check
// in the loop.
TEST(ZeSignalGeneratorStoreTest, EverySettingRoundTripsThroughEveryStoredForm)
{
    ZeSignalGenerator g;
    g.Normalize = false;
    g.Invert = true;
    g.Interpolate10 = false;
    g.edited.value = 7.25;
    g.edited.Smoothness = 0.3;
    g.edited.EnvelopeDepth = 0.4;
    g.customShape.AddPoint(ZeEnvelopePoint(0.5, 0.2, 0));
    // The new point lies in the middle of the curve, so the points are sorted by position again
    // before the envelope is used.
    g.customShape.SortPoints();
    g.edited.StepDepth = 0.6;
    g.stepCount = 12;
    // With 12 steps, index 11 is the last one in use, so this also catches a loop over the items
    // that stops one short.
    g.edited.stepValues[11] = -0.25;
    g.stepTypes[5] = 20;
    g.StepBaseLowest = false;
    g.edited.Phase = 0.1;
    g.edited.Skew = -0.2;
    g.edited.FullSkew = 0.3;
    g.edited.Halve = 0.1;
    g.edited.PostEnable = true;
    g.edited.PostWrap = true;
    g.edited.PostScale = 1.5;
    g.edited.PostAdd = 0.2;
    g.edited.harmonicLevels[4] = 0.7;
    g.edited.harmonicPhases[4] = 0.125;
    g.fundamentalLevel = 0.8;
    g.TransformEnable = true;
    g.transform.AddPoint(ZeEnvelopePoint(0.5, 0.75, 0));
    g.transform.SortPoints();
    g.viewMinX = 0.25;
    g.viewMaxY = 0.5;
    std::vector<float> sample(SignalGeneratorStoreN);
    // Three whole sine cycles at half amplitude, so the sample ends where it begins.
    for (int32_t i = 0; i < SignalGeneratorStoreN; ++i)
        sample[i] = static_cast<float>(std::sin(6.283185307179586 * 3 * i / SignalGeneratorStoreN) * 0.5);
    g.LoadCustomSample(sample.data(), SignalGeneratorStoreN, false);
    g.edited.Depth = 0.35;
    // The fields above were assigned directly. ApplySettings takes the edited values into use and
    // Update renders them; without both, the table of g would not match the one a loaded generator
    // renders at the end of the test.
    g.ApplySettings();
    g.Update();
    ZeXMLElement saved;
    saved.SetName(Z("SignalGenerator"));
    Save(g, saved);
    for (const auto& [name, form] : StoredForms())
    {
        SCOPED_TRACE(name);
        ZeXMLElement copy;
        // Element and generator are new in each pass, so a value lost by one form cannot be
        // covered by what an earlier form loaded.
        form(saved, copy);
        ZeSignalGenerator h;
        Load(h, copy);
        EXPECT_EQ(h.Normalize, false);
        EXPECT_EQ(h.Invert, true);
        EXPECT_EQ(h.Interpolate10, false);
        EXPECT_DOUBLE_EQ(h.active.value, 7.25);
        EXPECT_DOUBLE_EQ(h.edited.Smoothness, 0.3);
        EXPECT_DOUBLE_EQ(h.edited.EnvelopeDepth, 0.4);
        // Four points of the fresh curve plus the one added above; the transform curve likewise
        // goes from two to three.
        EXPECT_EQ(h.customShape.GetPointCount(), 5);
        EXPECT_EQ(h.stepCount, 12);
        EXPECT_DOUBLE_EQ(h.edited.stepValues[11], -0.25);
        EXPECT_EQ(h.stepTypes[5], 20);
        EXPECT_EQ(h.StepBaseLowest, false);
        EXPECT_DOUBLE_EQ(h.edited.Halve, 0.1);
        EXPECT_DOUBLE_EQ(h.edited.PostAdd, 0.2);
        EXPECT_DOUBLE_EQ(h.edited.harmonicPhases[4], 0.125);
        EXPECT_DOUBLE_EQ(h.fundamentalLevel, 0.8);
        EXPECT_TRUE(h.TransformEnable);
        EXPECT_EQ(h.transform.GetPointCount(), 3);
        EXPECT_DOUBLE_EQ(h.viewMinX, 0.25);
        EXPECT_DOUBLE_EQ(h.viewMaxY, 0.5);
        EXPECT_TRUE(h.HasCustomSample());
        EXPECT_DOUBLE_EQ(h.edited.Depth, 0.35);
        // The custom sample is stored as FLAC, which holds integers, so the floats may come back
        // slightly rounded and are compared with a tolerance. The stride keeps the loop short, and
        // ASSERT stops at the first mismatch.
        for (int32_t i = 0; i < SignalGeneratorStoreN; i += 61)
            ASSERT_NEAR(h.GetCustomSample()[i], g.GetCustomSample()[i], 1e-6) << i;
        // The loaded generator renders the same table.
        for (int32_t i = 0; i < SignalGeneratorStoreN; i += 37)
            ASSERT_NEAR(h.GetTable()[i], g.GetTable()[i], 1e-5) << i;
    }
}

TEST(ZeSignalGeneratorStoreTest, HarmonicsPartAndItsRoundTrip)
{
    ZeSignalGenerator g;
    g.Mode = ZeSignalGenerator::Harmonics;
    g.harmonicsCount = 256;
    for (int32_t k = 0; k < 256; ++k)
    {
        // Magnitudes fall as 1, 0.5, 0.333 and so on, no two alike, so a shifted or reordered
        // buffer would show. The phases repeat every seven entries, from 0 to 6/7.
        g.editedSpectrum.magnitudes[k] = 1.0f / (k + 1);
        g.editedSpectrum.phases[k] = (k % 7) / 7.0f;
    }
    g.editedSpectrum.Harmonize = 0.25;
    // Larger than 2147483647, the highest signed 32-bit value, so the seed survives only if it is
    // stored and read as unsigned.
    g.seed = 4000000000u;
    g.DetectionMode = ZeSignalGenerator::Quick;
    g.sampleFilePath = Z("/tmp/voice.wav");
    ZeXMLElement e;
    e.SetName(Z("SignalGenerator"));
    Save(g, e);
    EXPECT_EQ(e.GetAttributeString(ZeHashedString(Z("Mode")), ZeString()).ToUTF8(), "Harmonics");
    const ZeXMLElement& h = *e.FindSubItem(Z("Harmonics"));
    uint8_t bytes[2048];
    // 256 floats of 4 bytes each make 1024 bytes.
    EXPECT_EQ(h.FindSubItem(Z("Magnitudes"))->GetBuffer(bytes, sizeof bytes, true, 1), 1024);
    EXPECT_EQ(h.FindSubItem(Z("Phases"))->GetBuffer(bytes, sizeof bytes, true, 1), 1024);
    EXPECT_EQ(h.GetAttributeString(ZeHashedString(Z("DetectionMode")), ZeString()).ToUTF8(), "Quick");
    // In this mode the Harmonics part takes the place of Step and Operations, which are not
    // written at all.
    EXPECT_EQ(SubItemNames(e), std::set<std::string>({"Zoom", "Harmonics"}));
    for (const auto& [name, form] : StoredForms())
    {
        SCOPED_TRACE(name);
        ZeXMLElement copy;
        form(e, copy);
        ZeSignalGenerator l;
        Load(l, copy);
        EXPECT_EQ(l.Mode, ZeSignalGenerator::Harmonics);
        EXPECT_EQ(l.harmonicsCount, 256);
        EXPECT_EQ(l.seed, 4000000000u);
        EXPECT_EQ(l.DetectionMode, ZeSignalGenerator::Quick);
        EXPECT_EQ(l.sampleFilePath.ToUTF8(), "/tmp/voice.wav");
        EXPECT_DOUBLE_EQ(l.activeSpectrum.Harmonize, 0.25);
        for (int32_t k = 0; k < 256; ++k)
        {
            // Compared without tolerance: the spectrum is stored as the bytes of its floats, so
            // every stored form has to return the same values.
            ASSERT_EQ(l.activeSpectrum.magnitudes[k], g.editedSpectrum.magnitudes[k]);
            ASSERT_EQ(l.activeSpectrum.phases[k], g.editedSpectrum.phases[k]);
        }
    }
    // An element without "Mode" switches the generator back to "Normal".
    ZeXMLElement plain;
    ZeSignalGenerator back;
    // The first load puts the generator into Harmonics mode. A fresh one is in Normal mode
    // already, so loading only the plain element would prove nothing.
    Load(back, e);
    Load(back, plain);
    EXPECT_EQ(back.Mode, ZeSignalGenerator::Normal);
}

TEST(ZeSignalGeneratorStoreTest, DamagedValuesLoadSafely)
{
    // A short spectrum buffer leaves the spectrum as it was.
    ZeXMLElement e;
    e.SetAttribute(ZeHashedString(Z("Mode")), ZeVariant(Z("Harmonics")));
    ZeXMLElement* h = e.FindOrAddSubItem(Z("Harmonics"));
    h->SetAttribute(ZeHashedString(Z("Count")), ZeVariant(int32_t(256)));
    const float few[3] = {0.5f, 0.5f, 0.5f};
    // Three floats are 12 bytes where 1024 are needed, and the 7 bytes of the next buffer are not
    // even a whole number of floats.
    h->FindOrAddSubItem(Z("Magnitudes"))->SetBuffer(few, sizeof few, true);
    h->FindOrAddSubItem(Z("Phases"))->SetBuffer("garbage", 7, false);
    ZeSignalGenerator g;
    Load(g, e);
    // 1 for the first harmonic and 0 for the next is the spectrum of a fresh generator, so none of
    // the 0.5 values got in.
    EXPECT_EQ(g.activeSpectrum.magnitudes[0], 1.0f);
    EXPECT_EQ(g.activeSpectrum.magnitudes[1], 0.0f);
    // A count beyond 256 is limited.
    h->SetAttribute(ZeHashedString(Z("Count")), ZeVariant(int32_t(100000)));
    Load(g, e);
    EXPECT_EQ(g.harmonicsCount, 256);

    // Broken FLAC data, and FLAC of another length, load as silence.
    ZeSignalGenerator s;
    std::vector<float> sample(SignalGeneratorStoreN, 0.5f);
    s.LoadCustomSample(sample.data(), SignalGeneratorStoreN, false);
    ZeXMLElement good;
    Save(s, good);
    ZeXMLElement broken;
    // Saved twice on purpose: one element gets damaged below, the other stays intact to refill the
    // generator later.
    Save(s, broken);
    broken.FindSubItem(Z("CustomSample"))->SetBuffer("fLaC not really", 15, false);
    ZeSignalGenerator l;
    Load(l, broken);
    // The sample still counts as present although its data cannot be read; it is there, filled
    // with zeros.
    EXPECT_TRUE(l.HasCustomSample());
    for (int32_t i = 0; i < SignalGeneratorStoreN; i += 97)
        ASSERT_EQ(l.GetCustomSample()[i], 0.0f);
    ZeSampleBuffer shorter;
    // Valid FLAC this time, but with 100 samples instead of a full table, so decoding succeeds and
    // the length has to be checked on its own.
    shorter.SetFormat(1, 48000, 100, true);
    ZeMemoryStream stream;
    shorter.WriteFLAC(stream);
    broken.FindSubItem(Z("CustomSample"))->SetBufferFromStream(stream, false);
    // Puts 0.5 into the sample first. After the earlier load it holds zeros, and the check after
    // the next load would pass even if that load did nothing.
    Load(l, good);
    EXPECT_NEAR(l.GetCustomSample()[10], 0.5f, 1e-6);
    Load(l, broken);
    EXPECT_EQ(l.GetCustomSample()[10], 0.0f);

    // Smoothness is limited to 0 ... 1; ShowHighlightPosition is one flag for all generators.
    ZeXMLElement smooth;
    smooth.SetAttribute(ZeHashedString(Z("Smoothness")), ZeVariant(7.0));
    smooth.SetAttribute(ZeHashedString(Z("ShowHighlightPosition")), ZeVariant(false));
    ZeSignalGenerator m;
    Load(m, smooth);
    EXPECT_EQ(m.edited.Smoothness, 1.0);
    EXPECT_FALSE(ZeSignalGenerator::GetShowHighlightPosition());
    ZeXMLElement none;
    // A missing key turns the flag back on. As the flag is shared by all generators, this load
    // also undoes the change for the tests that run afterwards.
    Load(m, none);
    EXPECT_TRUE(ZeSignalGenerator::GetShowHighlightPosition());
}

TEST(ZeSignalGeneratorStoreTest, NumberedArraysReadSubItemsAndAttributes)
{
    ZeXMLElement e;
    e.SetAttribute(ZeHashedString(Z("V1")), ZeVariant(2.5));
    e.FindOrAddSubItem(Z("V2"))->SetAttribute(ZeHashedString(Z("value")), ZeVariant(Z("-3")));
    ZeStoreContext load;
    load.element = &e;
    // Filled with a value that no result may have, so an entry the loader skips shows up as 9.
    double d[3] = {9, 9, 9};
    // Reads keys V0 to V2. V0 is missing and gives the default 1, V1 is an attribute, and V2 is a
    // sub-item whose "value" text is converted to -3.
    ZeSignalGenerator::StoreDoubleArray(load, d, Z("V"), 0, 3, 1.0);
    EXPECT_EQ(d[0], 1.0);
    EXPECT_EQ(d[1], 2.5);
    EXPECT_EQ(d[2], -3.0);
    int32_t n[3] = {9, 9, 9};
    ZeSignalGenerator::StoreIntArray(load, n, Z("V"), 0, 3, 4);
    EXPECT_EQ(n[0], 4);
    EXPECT_EQ(n[2], -3);
    // Integers beyond the int range and texts that are no number load as the nearest int or 0.
    ZeXMLElement wide;
    wide.SetAttribute(ZeHashedString(Z("W0")), ZeVariant(Z("1e300")));
    wide.SetAttribute(ZeHashedString(Z("W1")), ZeVariant(Z("-1e300")));
    wide.SetAttribute(ZeHashedString(Z("W2")), ZeVariant(Z("nan")));
    ZeStoreContext loadWide;
    loadWide.element = &wide;
    ZeSignalGenerator::StoreIntArray(loadWide, n, Z("W"), 0, 3, 4);
    EXPECT_EQ(n[0], 2147483647);
    // The lowest int, written as a difference because 2147483648 does not fit into an int before
    // the minus sign applies.
    EXPECT_EQ(n[1], -2147483647 - 1);
    EXPECT_EQ(n[2], 0);
    float f[2] = {7, 7};
    // The first number belongs to the key, not to the array: starting at 1, V1 goes to f[0] and V2
    // to f[1]. There is no default to pass here.
    ZeSignalGenerator::StoreFloatArray(load, f, Z("V"), 1, 2);
    EXPECT_EQ(f[0], 2.5f);
    EXPECT_EQ(f[1], -3.0f);
    // Saving: doubles only when they differ, floats always.
    ZeXMLElement out;
    ZeStoreContext save;
    // The same store methods work in both directions. This flag makes them write; the contexts
    // above leave it unset and read.
    save.flags = ZeStoreContext::kSaving;
    save.element = &out;
    double values[2] = {1.0, 2.0};
    // Numbering starts at 5: D5 equals the default 1 and is left out, D6 is 2 and is written. Both
    // floats are 1 as well, yet F0 and F1 are written.
    ZeSignalGenerator::StoreDoubleArray(save, values, Z("D"), 5, 2, 1.0);
    float floats[2] = {1.0f, 1.0f};
    ZeSignalGenerator::StoreFloatArray(save, floats, Z("F"), 0, 2);
    EXPECT_EQ(AttributeNames(out), std::set<std::string>({"D6", "F0", "F1"}));
}

TEST(ZeSignalGeneratorStoreTest, OutOfRangeOperationsRenderWithinThePeriod)
{
    // Stored values are taken as they are; rendering keeps every index inside the period.
    struct Case
    {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"Halve", "5"},   {"Halve", "-7"},      {"Halve", "nan"},   {"Phase", "1e300"},          {"Phase", "-0.75"},
        {"Skew", "1000"}, {"FullSkew", "-400"}, {"Harmonic3", "1"}, {"HarmonicPhase3", "1e300"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        ZeXMLElement e;
        // Stored as text, since that is how "nan" or "1e300" can stand in a file and reach the
        // number conversion of the loader.
        e.FindOrAddSubItem(Z("Operations"))->SetAttribute(ZeHashedString(Z(c.key)), ZeVariant(Z(c.value)));
        ZeSignalGenerator g;
        Load(g, e);
        // The table has an extra entry before index 0 that repeats the last one, so interpolation
        // can step back over the start of the period. NaN is unequal to itself, so this check also
        // fails if that entry is not a number.
        EXPECT_EQ(g.GetTable()[-1], g.GetTable()[ZeSignalGenerator::kLength - 1]);
    }
    ZeXMLElement e;
    ZeXMLElement* h = e.FindOrAddSubItem(Z("Harmonics"));
    e.SetAttribute(ZeHashedString(Z("Mode")), ZeVariant(Z("Harmonics")));
    // NaN compares false with any bound, so an ordinary range check does not catch it. The
    // analysis has to end with its report instead of deriving an index from this position.
    h->SetAttribute(ZeHashedString(Z("SamplePosition")), ZeVariant(Z("nan")));
    ZeSignalGenerator g;
    Load(g, e);
    g.analysedSample.SetFormat(1, 44100, 20000, true);
    g.AnalyzeSample();
    EXPECT_EQ(g.analysisReport.ToUTF8(), "Unable to detect the sample pitch.");
}

TEST(ZeSignalGeneratorStoreTest, DamagedSettingsNeverRenderValuesThatAreNotNumbers)
{
    // Each of these stored values once turned the whole table (and so every oscillator reading it)
    // into NaN; the table now holds only numbers.
    struct Case
    {
        const char* item;
        const char* key;
        const char* value;
    };
    // 1e300 is finite as a double but far beyond the float range of about 3.4e38, so it becomes a
    // problem only where the result is narrowed to float. A check for infinity on the stored value
    // alone would let it through.
    const Case cases[] = {
        {"Step", "StepDepth", "inf"},         {"Step", "StepDepth", "1e300"},   {"Operations", "PostScale", "nan"},
        {"Operations", "PostScale", "inf"},   {"Operations", "PostAdd", "nan"}, {"Operations", "Harmonic3", "inf"},
        {"Operations", "Harmonic3", "1e300"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        ZeXMLElement e;
        ZeXMLElement* item = e.FindOrAddSubItem(Z(c.item));
        item->SetAttribute(ZeHashedString(Z(c.key)), ZeVariant(Z(c.value)));
        // For the Operations cases this finds the sub-item that already holds the damaged value;
        // for the Step cases it adds a second one.
        e.FindOrAddSubItem(Z("Operations"))->SetAttribute(ZeHashedString(Z("PostEnable")), ZeVariant(true));
        ZeSignalGenerator g;
        Load(g, e);
        int32_t notNumbers = 0;
        // Runs from -1 to kLength inclusive, because the table has one extra entry at each end.
        // Counting gives one failure per case instead of thousands.
        for (int32_t i = -1; i <= ZeSignalGenerator::kLength; ++i)
            notNumbers += std::isfinite(g.GetTable()[i]) ? 0 : 1;
        EXPECT_EQ(notNumbers, 0);
    }
}

TEST(ZeSignalGeneratorStoreTest, AHarmonicThatIsNoNumberStaysSilent)
{
    // Harmonics 1 and 2 sound; harmonic 3's magnitude and harmonic 4's phase are damaged.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> magnitudes(256, 0.0f), phases(256, 0.0f);
    magnitudes[0] = 1.0f;
    magnitudes[1] = 0.5f;
    // Index k holds harmonic k + 1, so index 2 is harmonic 3. Harmonic 4 has a valid magnitude but
    // an infinite phase, and either kind of damage has to silence the harmonic.
    magnitudes[2] = nan;
    magnitudes[3] = 0.5f;
    phases[3] = inf;
    ZeXMLElement e;
    e.SetAttribute(ZeHashedString(Z("Mode")), ZeVariant(Z("Harmonics")));
    ZeXMLElement* h = e.FindOrAddSubItem(Z("Harmonics"));
    h->SetAttribute(ZeHashedString(Z("Count")), ZeVariant(int32_t(256)));
    // The full 1024 bytes, so the buffer is not turned down for its length and the damaged floats
    // reach the generator.
    h->FindOrAddSubItem(Z("Magnitudes"))->SetBuffer(magnitudes.data(), 1024, true);
    h->FindOrAddSubItem(Z("Phases"))->SetBuffer(phases.data(), 1024, true);
    ZeSignalGenerator g;
    Load(g, e);
    int32_t notNumbers = 0;
    float peak = 0.0f;
    for (int32_t i = -1; i <= ZeSignalGenerator::kLength; ++i)
    {
        notNumbers += std::isfinite(g.GetTable()[i]) ? 0 : 1;
        // With the running peak as its first argument, std::max keeps it when the other value is
        // NaN. The peak alone would therefore hide such entries, which is why they are counted
        // separately.
        peak = std::max(peak, std::fabs(g.GetTable()[i]));
    }
    EXPECT_EQ(notNumbers, 0);
    // Silencing everything would pass the count above; a peak of 1 shows that the table still
    // carries sound.
    EXPECT_NEAR(peak, 1.0f, 1e-5f) << "the sound harmonics are still there, normalised";
}

TEST(ZeSignalGeneratorStoreTest, ADamagedCustomSampleNeverRendersValuesThatAreNotNumbers)
{
    // The older stored form keeps the custom sample as raw floats; a damaged one may hold NaN or
    // infinities, and a damaged "Depth" may be no number. Either once reached the table.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float damaged;
        const char* depth;
    };
    // Sample and depth are damaged in separate cases: where the depth is bad, 0.25 is an ordinary
    // sample value, so a failure points to one cause.
    const Case cases[] = {
        {"NaN sample", nan, "1"},    {"infinite sample", inf, "1"},    {"negative infinite sample", -inf, "0.5"},
        {"NaN depth", 0.25f, "nan"}, {"infinite depth", 0.25f, "inf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> sample(SignalGeneratorStoreN);
        for (int32_t i = 0; i < SignalGeneratorStoreN; ++i)
            sample[i] = std::sin(6.283185307179586 * i / SignalGeneratorStoreN) * 0.5f;
        // Two places are damaged, one on each side of index 2048, which is checked below as an
        // intact value between them.
        sample[100] = c.damaged;
        sample[5000] = c.damaged;
        ZeXMLElement e;
        ZeXMLElement* item = e.FindOrAddSubItem(Z("CustomSample"));
        item->SetAttribute(ZeHashedString(Z("Depth")), ZeVariant(Z(c.depth)));
        // Raw float bytes with no key to say so; the loader has to tell them from FLAC data by
        // itself.
        item->SetBuffer(sample.data(), static_cast<int32_t>(sample.size() * sizeof(float)), false);
        ZeSignalGenerator g;
        Load(g, e);
        // Stops this test if there is no sample, since the loops below read through its pointer.
        ASSERT_TRUE(g.HasCustomSample());
        int32_t notNumbers = 0;
        for (int32_t i = 0; i < SignalGeneratorStoreN; ++i)
            notNumbers += std::isfinite(g.GetCustomSample()[i]) ? 0 : 1;
        EXPECT_EQ(notNumbers, 0) << "in the custom sample";
        // The undamaged samples are kept as they were stored.
        EXPECT_EQ(g.GetCustomSample()[2048], sample[2048]);
        // Both comparisons are false for NaN, so this also rejects a depth that is no number.
        EXPECT_TRUE(g.edited.Depth >= 0.0 && g.edited.Depth <= 1.0) << g.edited.Depth;
        notNumbers = 0;
        for (int32_t i = -1; i <= ZeSignalGenerator::kLength; ++i)
            notNumbers += std::isfinite(g.GetTable()[i]) ? 0 : 1;
        EXPECT_EQ(notNumbers, 0) << "in the table";
    }
}
