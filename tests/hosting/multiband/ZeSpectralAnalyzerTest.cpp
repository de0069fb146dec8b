// The spectrum analyzer's settings store: absent-key defaults, older keys, names, and the clamps
// that keep a damaged state from sizing or indexing the analysis.
#include "hosting/multiband/ZeSpectralAnalyzer.h"

#include "io/xml/ZeXMLElement.h"

#include <gtest/gtest.h>

namespace
{
void SpectralAnalyzerLoad(ZeSpectralAnalyzer& analyzer, ZeXMLElement& element)
{
    ZeStoreContext load{0, &element};
    analyzer.Store(load);
}

ZeSpectralAnalyzer Offering()
{
    ZeSpectralAnalyzer analyzer;
    analyzer.CapabilityFlags |= 0x06;
    return analyzer;
}
} // namespace

TEST(ZeSpectralAnalyzerTest, AnEmptyElementGivesTheAbsentKeyDefaults)
{
    ZeSpectralAnalyzer analyzer = Offering();
    analyzer.RainbowEnabled = true;
    analyzer.GraphEnabled[0] = false;
    analyzer.SonogramPalette[2] = 0x12345678u;
    ZeXMLElement element(ZeString("a"));
    SpectralAnalyzerLoad(analyzer, element);
    EXPECT_EQ(analyzer.Source, 3);
    EXPECT_EQ(analyzer.Smoothness, 0.01);
    EXPECT_FALSE(analyzer.RainbowEnabled);
    EXPECT_TRUE(analyzer.GraphEnabled[0]);
    EXPECT_EQ(analyzer.SonogramPalette[2], 0xFFBE6E00u);
    EXPECT_FALSE(analyzer.ComparisonEnable);
    EXPECT_EQ(analyzer.SmoothnessEnvelope.GetPointCount(), 2);
    EXPECT_EQ(analyzer.WindowType, 2);
    EXPECT_NEAR(analyzer.SmoothingWidth, 10.24, 1e-9);
}

TEST(ZeSpectralAnalyzerTest, KeysTable)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> attributes;
        int32_t fftPow;
        int32_t overlapPow;
        int32_t window;
        int32_t channelMode;
    };
    const Case cases[] = {
        {"older FFT size 4096", {{"FFTSize", "4096"}}, 12, 2, 2, 2},
        {"older FFT size 1000 floors", {{"FFTSize", "1000"}, {"Overlap", "8"}}, 10, 3, 2, 2},
        {"older size wins over the power", {{"FFTSizePow", "14"}, {"FFTSize", "4096"}}, 12, 2, 2, 2},
        {"window names ignore case", {{"WindowType", "hamming"}}, 12, 2, 1, 2},
        {"unknown window", {{"WindowType", "Triangle"}}, 12, 2, 2, 2},
        {"channel mode in capitals", {{"AnalyzerChannelMode", "LEFT AND RIGHT"}}, 12, 2, 2, 3},
        // Damaged values are brought into the ranges the editor offers.
        {"huge FFT power", {{"FFTSizePow", "40"}, {"OverlapPow", "-7"}}, 18, 0, 2, 2},
        {"tiny FFT size", {{"FFTSize", "1"}}, 10, 2, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectralAnalyzer analyzer = Offering();
        ZeXMLElement element(ZeString("a"));
        for (auto& [key, value] : c.attributes)
            element.SetAttribute(ZeString::FromUTF8(key), ZeVariant(ZeString::FromUTF8(value)));
        SpectralAnalyzerLoad(analyzer, element);
        EXPECT_EQ(analyzer.FFTSizePow, c.fftPow);
        EXPECT_EQ(analyzer.OverlapPow, c.overlapPow);
        EXPECT_EQ(analyzer.WindowType, c.window);
        EXPECT_EQ(analyzer.AnalyzerChannelMode, c.channelMode);
    }
}

TEST(ZeSpectralAnalyzerTest, DamagedNumbersAreClamped)
{
    ZeSpectralAnalyzer analyzer;
    analyzer.CapabilityFlags = static_cast<uint8_t>((analyzer.CapabilityFlags & ~0x02) | 0x04); // input only
    ZeXMLElement element(ZeString("a"));
    element.SetAttribute(ZeString("Source"), ZeVariant(ZeString("99")));
    element.SetAttribute(ZeString("ViewType"), ZeVariant(ZeString("-4")));
    element.SetAttribute(ZeString("ResolutiondB"), ZeVariant(ZeString("7")));
    element.SetAttribute(ZeString("Smoothness"), ZeVariant(ZeString("1e9")));
    element.SetAttribute(ZeString("Alpha"), ZeVariant(ZeString("5")));
    SpectralAnalyzerLoad(analyzer, element);
    EXPECT_EQ(analyzer.Source, 2);
    EXPECT_EQ(analyzer.ViewType, 0);
    EXPECT_EQ(analyzer.ResolutiondB, -30);
    EXPECT_EQ(analyzer.Smoothness, 0.2);
    EXPECT_EQ(analyzer.Alpha, 1.0f);
    // An analyzer that offers neither stage ends every store with source 0, saving too.
    ZeSpectralAnalyzer bare;
    bare.CapabilityFlags &= static_cast<uint8_t>(~0x06);
    bare.Source = 4;
    ZeXMLElement saved(ZeString("a"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    bare.Store(save);
    EXPECT_EQ(bare.Source, 0);
}

TEST(ZeSpectralAnalyzerTest, ComparisonAndFreshSave)
{
    ZeSpectralAnalyzer analyzer = Offering();
    ZeXMLElement element(ZeString("a"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    analyzer.Store(save);
    for (const char* key : {"Source", "Smoothness", "RainbowEnabled", "WindowType", "AxisColor", "GridColor"})
        EXPECT_NE(element.FindAttribute(ZeString::FromUTF8(key)), nullptr) << key;
    EXPECT_NE(element.FindSubItem(ZeString("AP0")), nullptr);
    EXPECT_EQ(element.FindSubItem(ZeString("AP1")), nullptr) << "a default graph leaves no element";
    EXPECT_EQ(element.FindSubItem(ZeString("Colors")), nullptr);
    EXPECT_EQ(element.FindSubItem(ZeString("Sonogram")), nullptr);

    // A comparison of 512 floats is stretched to 1024; "ShowComparison" overrides the switch.
    ZeXMLElement stored(ZeString("a"));
    stored.SetAttribute(ZeString("ComparisonEnable"), ZeVariant(ZeString("1")));
    std::vector<float> half(512);
    for (size_t i = 0; i < half.size(); ++i)
        half[i] = static_cast<float>(i);
    stored.FindOrAddSubItem(ZeString("Comparison"))->GetValue().SetBuffer(half.data(), 2048, false);
    ZeSpectralAnalyzer loaded = Offering();
    SpectralAnalyzerLoad(loaded, stored);
    EXPECT_TRUE(loaded.ComparisonEnable);
    EXPECT_NEAR(loaded.ComparisonCurve[1023], 511.0f, 1e-3f);
    EXPECT_NEAR(loaded.ComparisonCurve[0], 0.0f, 1e-6f);
    stored.SetAttribute(ZeString("ShowComparison"), ZeVariant(ZeString("0")));
    ZeSpectralAnalyzer off = Offering();
    SpectralAnalyzerLoad(off, stored);
    EXPECT_FALSE(off.ComparisonEnable);
    EXPECT_EQ(off.ComparisonCurve[1023], 0.0f) << "the element is then not read";
}
