// The spectrum analyzer's settings store: absent-key defaults, older keys, names, and the clamps
// that keep a damaged state from sizing or indexing the analysis; analysis curves on the
// clipboard and in CSV files.
#include "hosting/multiband/ZeSpectralAnalyzer.h"

#include "core/ZeException.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/editors/multiband/ZeAnalyzerSettingsWindow.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
void SpectralAnalyzerLoad(ZeSpectralAnalyzer& analyzer, ZeXMLElement& element)
{
    ZeStoreContext load{0, &element};
    analyzer.Store(load);
}

/// The lines of a CSV text, each checked for its CR LF end.
std::vector<std::string> CSVLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

double Level(const std::string& line)
{
    return std::stod(line.substr(line.find(',') + 1));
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

TEST(ZeSpectralAnalyzerTest, MissingSubElementsGiveTheirDefaultsToo)
{
    // An analyzer changed since construction loads a state without the envelope and zoom elements:
    // those settings return to their defaults like absent attributes, and the tree gains nothing.
    ZeSpectralAnalyzer analyzer = Offering();
    analyzer.PrefilterEnvelope.Reset(10.0, -30.0);
    analyzer.PrefilterDepth = 0.25;
    analyzer.SmoothnessEnvelope.Reset(0.5, 0.5);
    analyzer.ViewMinX = 0.3;
    analyzer.ViewMaxY = 0.6;
    analyzer.ViewLX = true;
    ZeXMLElement element(ZeString("a"));
    SpectralAnalyzerLoad(analyzer, element);
    EXPECT_TRUE(analyzer.PrefilterEnvelope.IsConstant(0.0));
    EXPECT_EQ(analyzer.PrefilterDepth, 1.0);
    ASSERT_EQ(analyzer.SmoothnessEnvelope.GetPointCount(), 2);
    EXPECT_EQ(analyzer.SmoothnessEnvelope.GetPoint(0).y, 1.0);
    EXPECT_EQ(analyzer.SmoothnessEnvelope.GetPoint(1).y, 0.0);
    EXPECT_EQ(analyzer.ViewMinX, 0.0);
    EXPECT_EQ(analyzer.ViewMaxY, 1.0);
    EXPECT_FALSE(analyzer.ViewLX);
    EXPECT_EQ(element.GetSubItemCount(), 0);
    EXPECT_EQ(element.GetAttributeCount(), 0);

    // Comparison on without its element: the shown curve stays, its look takes the defaults.
    analyzer.ComparisonCurve[7] = 2.5f;
    ZeXMLElement on(ZeString("a"));
    on.SetAttribute(ZeString("ComparisonEnable"), ZeVariant(ZeString("1")));
    SpectralAnalyzerLoad(analyzer, on);
    EXPECT_TRUE(analyzer.ComparisonEnable);
    EXPECT_EQ(analyzer.ComparisonCurve[7], 2.5f);
    EXPECT_EQ(analyzer.GraphStyles[5].Fill, 1.0f);
    EXPECT_EQ(analyzer.GraphStyles[5].LineWidth, 1);
    EXPECT_EQ(on.FindSubItem(ZeString("Comparison")), nullptr);
}

TEST(ZeSpectralAnalyzerTest, ADamagedZoomStaysInsideTheView)
{
    struct Case
    {
        const char* name;
        const char* minX;
        const char* maxX;
        double wantMinX;
        double wantMaxX;
    };
    const Case cases[] = {
        {"in range", "0.25", "0.5", 0.25, 0.5},
        {"not numbers", "nan", "inf", 0.0, 1.0},
        {"start past the end", "0.8", "0.2", 0.8, 0.8 + 1e-10},
        {"outside 0 to 1", "-3", "7", 0.0, 1.0},
        {"start at the very end", "1", "1", 0.9999999999, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectralAnalyzer analyzer = Offering();
        ZeXMLElement element(ZeString("a"));
        ZeXMLElement* zoom = element.FindOrAddSubItem(ZeString("Zoom"));
        zoom->SetAttribute(ZeString("MinX"), ZeVariant(ZeString::FromUTF8(c.minX)));
        zoom->SetAttribute(ZeString("MaxX"), ZeVariant(ZeString::FromUTF8(c.maxX)));
        zoom->SetAttribute(ZeString("MinY"), ZeVariant(ZeString::FromUTF8(c.minX)));
        zoom->SetAttribute(ZeString("MaxY"), ZeVariant(ZeString::FromUTF8(c.maxX)));
        SpectralAnalyzerLoad(analyzer, element);
        EXPECT_DOUBLE_EQ(analyzer.ViewMinX, c.wantMinX);
        EXPECT_DOUBLE_EQ(analyzer.ViewMaxX, c.wantMaxX);
        EXPECT_DOUBLE_EQ(analyzer.ViewMinY, c.wantMinX);
        EXPECT_DOUBLE_EQ(analyzer.ViewMaxY, c.wantMaxX);
    }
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
    element.SetAttribute(ZeString("Slope"), ZeVariant(ZeString("nan")));
    element.SetAttribute(ZeString("Gain"), ZeVariant(ZeString("1e300")));
    element.SetAttribute(ZeString("PeakDetectionThreshold"), ZeVariant(ZeString("-1e9")));
    SpectralAnalyzerLoad(analyzer, element);
    EXPECT_EQ(analyzer.Slope, 3.0) << "no number: the default tilt";
    EXPECT_EQ(analyzer.Gain, 48.0);
    EXPECT_EQ(analyzer.PeakDetectionThreshold, -100.0);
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

TEST(ZeSpectralAnalyzerTest, DamagedGraphLooksAreBroughtIntoTheirPanelsRanges)
{
    // Opacities far off 0 to 1 would be cast to alpha bytes past the int range, and a line width of
    // two billion pixels names no pen the view can draw.
    struct Case
    {
        const char* fill;
        const char* line;
        const char* width;
        float wantFill;
        float wantLine;
        int32_t wantWidth;
    };
    const Case cases[] = {
        {"0.25", "0.5", "3", 0.25f, 0.5f, 3},
        {"1e30", "-1e30", "2000000000", 1.0f, 0.0f, 10},
        {"nan", "inf", "-2000000000", 1.0f, 1.0f, 1},
        {"-0.5", "7", "0", 0.0f, 1.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.fill) + " " + c.line + " " + c.width);
        ZeXMLElement element(ZeString("a"));
        element.SetAttribute(ZeString("ComparisonEnable"), ZeVariant(ZeString("1")));
        for (const char* name : {"AP0", "AP3", "Comparison"})
        {
            ZeXMLElement* graph = element.FindOrAddSubItem(ZeString::FromUTF8(name));
            graph->SetAttribute(ZeString("Fill"), ZeVariant(ZeString::FromUTF8(c.fill)));
            graph->SetAttribute(ZeString("Line"), ZeVariant(ZeString::FromUTF8(c.line)));
            graph->SetAttribute(ZeString("LineWidth"), ZeVariant(ZeString::FromUTF8(c.width)));
        }
        ZeSpectralAnalyzer analyzer = Offering();
        SpectralAnalyzerLoad(analyzer, element);
        for (int32_t i : {0, 3, 5})
        {
            EXPECT_EQ(analyzer.GraphStyles[i].Fill, c.wantFill) << i;
            EXPECT_EQ(analyzer.GraphStyles[i].Line, c.wantLine) << i;
            EXPECT_EQ(analyzer.GraphStyles[i].LineWidth, c.wantWidth) << i;
        }
    }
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

TEST(ZeSpectralAnalyzerTest, AnalysisCSVOfTwoTonesHasThePeaksAtTheirLines)
{
    // Two tones through the analysis engine, then the export of its display curve.
    ZeSpectrumAnalyzer engine;
    engine.openViews = 1;
    engine.source = 0;
    engine.Setup(48000.0);
    std::vector<float> x(4096);
    int64_t t = 0;
    for (int32_t block = 0; block < 24; ++block)
    {
        for (float& v : x)
        {
            v = static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 1000.0 * t / 48000.0) +
                                   0.125 * std::sin(2 * 3.141592653589793 * 5000.0 * t / 48000.0));
            ++t;
        }
        const float* channels[2] = {x.data(), x.data()};
        engine.AnalyzeBlock(channels, nullptr, channels, 4096, 2);
    }
    float curve[1024];
    ASSERT_TRUE(engine.GetDisplaySpectrum(0, curve, 0));
    ZeTestTempFolder folder;
    const std::string path = folder.Path() + "/analysis.csv";
    {
        // Another locale's decimal comma changes nothing.
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        ZeSpectralAnalyzer::WriteAnalysisCSV(ZeString::FromUTF8(path), curve);
        std::setlocale(LC_ALL, previous.c_str());
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> lines = CSVLines(text.str());
    ASSERT_EQ(lines.size(), 1024u);
    EXPECT_EQ(lines[0].substr(0, 8), "20.0000,");
    EXPECT_EQ(lines[1023].substr(0, 11), "20000.0000,");
    EXPECT_EQ(lines[341].substr(0, 9), "200.0000,") << "20 x 1000^(341/1023)";
    // The line of 1 kHz (1023 log10(50) / 3 = 579) holds the loudest point; the one of 5 kHz (818)
    // a peak about 12 dB lower, less what the finer resolution bands lift the 1 kHz line by
    // (band i adds i x 0.31622776 to the logarithm of its share of a point).
    int32_t loudest = 0;
    for (int32_t i = 0; i < 1024; ++i)
        if (Level(lines[size_t(i)]) > Level(lines[size_t(loudest)]))
            loudest = i;
    EXPECT_NEAR(loudest, 579, 2);
    EXPECT_EQ(lines[size_t(loudest)].substr(lines[size_t(loudest)].find(',')), ",0.0000");
    int32_t second = 760;
    for (int32_t i = 760; i < 880; ++i)
        if (Level(lines[size_t(i)]) > Level(lines[size_t(second)]))
            second = i;
    EXPECT_NEAR(second, 818, 2);
    auto lift = [](int32_t point)
    {
        double l = 0.0;
        for (int32_t band = 1; band < ZeSpectrumAnalyzer::kLevels; ++band)
            l += ZeSpectrumAnalyzer::BandWeight(band, point) * band * 0.3162277638912201;
        return l * 20.0 / std::log(10.0);
    };
    EXPECT_NEAR(Level(lines[size_t(second)]), -12.04 - (lift(579) - lift(818)), 1.5);
    EXPECT_EQ(text.str().find(';'), std::string::npos);
}

TEST(ZeSpectralAnalyzerTest, AnalysisCSVLevels)
{
    std::vector<float> zeros(1024, 0.0f);
    for (const std::string& line : CSVLines(ZeSpectralAnalyzer::AnalysisCSVText(zeros.data()).ToUTF8()))
        EXPECT_NEAR(Level(line), -200.0, 1e-3) << "not normalized, the floor on every line";
    std::vector<float> one(1024, 0.25f);
    one[100] = 0.5f;
    const std::vector<std::string> lines = CSVLines(ZeSpectralAnalyzer::AnalysisCSVText(one.data()).ToUTF8());
    EXPECT_EQ(lines[100].substr(lines[100].find(',')), ",0.0000");
    EXPECT_NEAR(Level(lines[0]), -6.0206, 1e-4);

    // A file that cannot be written raises the stream's error; an existing file is replaced whole.
    ZeTestTempFolder folder;
    EXPECT_THROW(ZeSpectralAnalyzer::WriteAnalysisCSV(ZeString::FromUTF8(folder.Path() + "/missing/a.csv"), one.data()),
                 ZeException);
    const std::string path = folder.Path() + "/a.csv";
    std::ofstream(path) << "old contents that are longer than nothing";
    ZeSpectralAnalyzer::WriteAnalysisCSV(ZeString::FromUTF8(path), zeros.data());
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(CSVLines(text.str()).size(), 1024u);
}

TEST(ZeSpectralAnalyzerTest, AnExportedCurveIsSmoothedAlongTheSmoothnessCurve)
{
    ZeSpectralAnalyzer analyzer;
    std::vector<float> spike(1024, 0.0f);
    spike[500] = 1.0f;
    std::vector<float> curve = spike;
    analyzer.Smoothness = 0.0;
    analyzer.SetupSmoothing();
    analyzer.SmoothCurve(curve.data());
    EXPECT_EQ(curve, spike) << "no smoothness, no change";

    analyzer.Smoothness = 0.02;
    analyzer.SetupSmoothing();
    analyzer.SmoothCurve(curve.data());
    EXPECT_LT(curve[500], 1.0f);
    EXPECT_GT(curve[505], 0.0f) << "the spike spreads to its neighbours";
    EXPECT_NEAR(curve[495], curve[505], 1e-6);
    // The exported levels are those of the smoothed curve: the peak stays the loudest point.
    const std::vector<std::string> lines = CSVLines(ZeSpectralAnalyzer::AnalysisCSVText(curve.data()).ToUTF8());
    EXPECT_EQ(lines[500].substr(lines[500].find(',')), ",0.0000");
    EXPECT_GT(Level(lines[505]), -200.0);
}

TEST(ZeSpectralAnalyzerTest, ANewAnalyzerSmoothsByItsDefaultSmoothness)
{
    // Smoothness 0.05 of 1024 bins, the narrowest width 1.0 times that: before any load or edit.
    const ZeSpectralAnalyzer analyzer;
    EXPECT_NEAR(analyzer.SmoothingWidth, 51.2, 1e-9);
    EXPECT_NEAR(analyzer.SmoothingMinWidth, 51.2, 1e-9);
    std::vector<float> curve(1024, 0.0f);
    curve[500] = 1.0f;
    analyzer.SmoothCurve(curve.data());
    EXPECT_LT(curve[500], 1.0f) << "a spike spreads without any set-up";
}

// A wide smoothing spreads a spike only as far as its widths reach: the exported file shows the
// floor of -200 dB beyond them, with no rounding noise of a fast convolution.
TEST(ZeSpectralAnalyzerTest, AnExportedCurveIsSilentBeyondTheSmoothingWidths)
{
    ZeSpectralAnalyzer analyzer;
    analyzer.Smoothness = 0.05; // widths of up to 52 points
    analyzer.SetupSmoothing();
    std::vector<float> curve(1024, 0.0f);
    curve[500] = 1.0f;
    analyzer.SmoothCurve(curve.data());
    const std::vector<std::string> lines = CSVLines(ZeSpectralAnalyzer::AnalysisCSVText(curve.data()).ToUTF8());
    ASSERT_EQ(lines.size(), 1024u);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const size_t distance = i > 500 ? i - 500 : 500 - i;
        if (distance > 60)
        {
            ASSERT_EQ(lines[i].substr(lines[i].find(',')), ",-200.0000") << i;
        }
        else if (distance < 20)
        {
            ASSERT_GT(Level(lines[i]), -200.0) << i;
        }
    }
}

// A stored comparison curve of any length is brought to the 1024 display points end to end: the
// first and last points line up and the points between interpolate linearly. Both roads: a pasted
// curve and the comparison of stored analyzer settings (those of a custom GUI's analyzer too).
TEST(ZeSpectralAnalyzerTest, AStoredCurveOfAnyLengthFillsTheDisplayPoints)
{
    const struct
    {
        const char* name;
        int32_t stored;
    } cases[] = {{"one value", 1}, {"stretched", 300}, {"as it is", 1024}, {"shrunk", 2500}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A straight line from 0 to 1 (a constant 0.5 for one value): every display point on it.
        std::vector<float> stored(static_cast<size_t>(c.stored));
        for (int32_t i = 0; i < c.stored; ++i)
            stored[static_cast<size_t>(i)] = c.stored == 1 ? 0.5f : static_cast<float>(i) / (c.stored - 1);
        ZeXMLElement element(ZeString("ZeAnalyzerSpectrum"));
        element.SetBuffer(stored.data(), int64_t(c.stored) * 4, false);
        float pasted[1024] = {};
        ZeStoreContext load{0, &element};
        ZeSpectralAnalyzer::StoreSpectrumCurve(pasted, load);
        ZeXMLElement settings(ZeString("a"));
        settings.SetAttribute(ZeString("ComparisonEnable"), ZeVariant(ZeString("1")));
        settings.FindOrAddSubItem(ZeString("Comparison"))
            ->GetValue()
            .SetBuffer(stored.data(), int64_t(c.stored) * 4, false);
        ZeSpectralAnalyzer loaded = Offering();
        SpectralAnalyzerLoad(loaded, settings);
        for (const float* curve :
             {static_cast<const float*>(pasted), static_cast<const float*>(loaded.ComparisonCurve)})
        {
            SCOPED_TRACE(curve == pasted ? "pasted" : "from the settings");
            for (int32_t i = 0; i < 1024; ++i)
                ASSERT_NEAR(curve[i], c.stored == 1 ? 0.5 : i / 1023.0, 1e-6) << i;
            if (c.stored == 1024)
            {
                EXPECT_EQ(std::memcmp(curve, stored.data(), sizeof pasted), 0) << "a plain copy";
            }
            EXPECT_EQ(curve[1023], stored.back());
        }
    }
}

TEST(ZeSpectralAnalyzerTest, SpectrumCurvesThroughTheClipboard)
{
    // 512 stored floats are stretched to 1024 points; fewer than four bytes change nothing.
    std::vector<float> half(512);
    for (size_t i = 0; i < half.size(); ++i)
        half[i] = static_cast<float>(i);
    ZeXMLElement element(ZeString("ZeAnalyzerSpectrum"));
    element.SetBuffer(half.data(), 512 * 4, false);
    float curve[1024] = {};
    ZeStoreContext load{0, &element};
    ZeSpectralAnalyzer::StoreSpectrumCurve(curve, load);
    EXPECT_FLOAT_EQ(curve[0], 0.0f);
    EXPECT_FLOAT_EQ(curve[1023], 511.0f);
    EXPECT_NEAR(curve[512], 511.0 * 512 / 1023, 1e-3);
    const char tiny[3] = {1, 2, 3};
    element.SetBuffer(tiny, 3, false);
    curve[5] = 7.0f;
    ZeSpectralAnalyzer::StoreSpectrumCurve(curve, load);
    EXPECT_FLOAT_EQ(curve[5], 7.0f);

    // A curve holding a value that is no finite number is refused whole; the curve stays.
    struct Damaged
    {
        const char* name;
        float bad;
        int32_t at;
    } damaged[] = {{"NaN first", std::numeric_limits<float>::quiet_NaN(), 0},
                   {"infinity inside", std::numeric_limits<float>::infinity(), 200},
                   {"minus infinity last", -std::numeric_limits<float>::infinity(), 511}};
    for (const Damaged& d : damaged)
    {
        SCOPED_TRACE(d.name);
        std::vector<float> bad(512, 0.25f);
        bad[static_cast<size_t>(d.at)] = d.bad;
        element.SetBuffer(bad.data(), 512 * 4, false);
        ZeSpectralAnalyzer::StoreSpectrumCurve(curve, load);
        EXPECT_FLOAT_EQ(curve[5], 7.0f);
        EXPECT_FLOAT_EQ(curve[1023], 511.0f);
    }

    // Copy and paste: the comparison takes the curve; a clipboard without one keeps it.
    std::vector<float> values(1024);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 0.001f * static_cast<float>(i);
    ZeAnalyzerSettingsWindow::CopySpectrum(values.data());
    EXPECT_EQ(ZeClipboard::GetText().ToUTF8().substr(0, 1), "$") << "the compact form";
    ZeSpectralAnalyzer analyzer;
    ZeAnalyzerSettingsWindow::PasteSpectrum(analyzer, nullptr);
    EXPECT_TRUE(analyzer.ComparisonEnable);
    EXPECT_FLOAT_EQ(analyzer.ComparisonCurve[700], values[700]);
    ZeClipboard::SetText(ZeString("no curve here"));
    analyzer.ComparisonEnable = false;
    ZeAnalyzerSettingsWindow::PasteSpectrum(analyzer, nullptr);
    EXPECT_TRUE(analyzer.ComparisonEnable);
    EXPECT_FLOAT_EQ(analyzer.ComparisonCurve[700], values[700]);
    // A pasted analysis with a NaN level keeps the comparison as it was.
    std::vector<float> withNaN(values);
    withNaN[3] = std::numeric_limits<float>::quiet_NaN();
    ZeAnalyzerSettingsWindow::CopySpectrum(withNaN.data());
    ZeAnalyzerSettingsWindow::PasteSpectrum(analyzer, nullptr);
    EXPECT_FLOAT_EQ(analyzer.ComparisonCurve[3], values[3]);
    EXPECT_FLOAT_EQ(analyzer.ComparisonCurve[700], values[700]);
}

namespace
{
/// A mono signal fed to the engine's output stage in blocks of 512.
void FeedOutputStage(ZeSpectrumAnalyzer& engine, const std::vector<float>& x)
{
    for (size_t done = 0; done + 512 <= x.size(); done += 512)
    {
        const float* channel = x.data() + done;
        engine.AnalyzeBlock(nullptr, nullptr, &channel, 512, 1);
    }
}

std::vector<float> SettingsTestSine(double hz, size_t length)
{
    std::vector<float> x(length);
    for (size_t i = 0; i < length; ++i)
        x[i] = static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * hz * double(i) / 48000.0));
    return x;
}
} // namespace

TEST(ZeSpectralAnalyzerTest, TheEngineTakesTheSettingsItAnalysesBy)
{
    struct Case
    {
        const char* name;
        void (*change)(ZeSpectralAnalyzer&);
        bool (*check)(const ZeSpectrumAnalyzer&);
    };
    const Case cases[] = {
        {"no overlap", [](ZeSpectralAnalyzer& a) { a.OverlapPow = 0; },
         [](const ZeSpectrumAnalyzer& e) { return e.overlap == 0.0; }},
        {"4x overlap", [](ZeSpectralAnalyzer& a) { a.OverlapPow = 2; },
         [](const ZeSpectrumAnalyzer& e) { return e.overlap == 0.75; }},
        {"4096x overlap", [](ZeSpectralAnalyzer& a) { a.OverlapPow = 12; },
         [](const ZeSpectrumAnalyzer& e) { return e.overlap == 1.0 - 1.0 / 4096.0; }},
        {"FFT size 2^14", [](ZeSpectralAnalyzer& a) { a.FFTSizePow = 14; },
         [](const ZeSpectrumAnalyzer& e) { return e.fftOrder == 14 && !e.superResolution; }},
        {"super-resolution: 2048", [](ZeSpectralAnalyzer& a) { a.SuperResolution = true; },
         [](const ZeSpectrumAnalyzer& e) { return e.fftOrder == 11 && e.superResolution; }},
        {"peak detection", [](ZeSpectralAnalyzer& a) { a.PeakDetection = 0.7, a.PeakDetectionThreshold = -25.0; },
         [](const ZeSpectrumAnalyzer& e) { return e.peakDetection == 0.7 && e.peakDetectionThreshold == -25.0; }},
        {"deharmonize", [](ZeSpectralAnalyzer& a) { a.Deharmonize = 0.4; },
         [](const ZeSpectrumAnalyzer& e) { return e.deharmonize == 0.4; }},
        {"input and side-chain offered", [](ZeSpectralAnalyzer& a) { a.CapabilityFlags |= 0x06; },
         [](const ZeSpectrumAnalyzer& e) { return e.inputAvailable && e.sideChainAvailable; }},
        {"neither offered", [](ZeSpectralAnalyzer& a) { a.CapabilityFlags &= 0xF9; },
         [](const ZeSpectrumAnalyzer& e) { return !e.inputAvailable && !e.sideChainAvailable; }},
        {"a flat prefilter weighs nothing", [](ZeSpectralAnalyzer&) {},
         [](const ZeSpectrumAnalyzer& e) { return !e.HasDisplayWeighting(); }},
        {"a raised prefilter weighs", [](ZeSpectralAnalyzer& a) { a.PrefilterEnvelope.Reset(12.0, 12.0); },
         [](const ZeSpectrumAnalyzer& e) { return e.HasDisplayWeighting(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectralAnalyzer settings;
        ZeSpectrumAnalyzer engine;
        c.change(settings);
        settings.ConfigureEngine(engine);
        EXPECT_TRUE(c.check(engine));
    }
}

// Only the averaging kinds that a shown graph or the sonogram reads are averaged: the others give
// no display spectrum, and a kind switched on after a set-up averages from the next one.
TEST(ZeSpectralAnalyzerTest, OnlyTheKindsOfTheShownGraphsAndTheSonogramAreAveraged)
{
    struct Case
    {
        const char* name;
        bool enabled;
        bool graphs[5];
        bool sonogram;
        bool averaged[5];
    };
    const Case cases[] = {
        {"the default: the first graph",
         true,
         {true, false, false, false, false},
         false,
         {true, false, false, false, false}},
        {"max and decay graphs", true, {false, false, true, true, false}, false, {false, false, true, true, false}},
        {"the sonogram reads the first kind",
         true,
         {false, false, false, false, true},
         true,
         {true, false, false, false, true}},
        {"an analyzer switched off", false, {true, true, true, true, true}, false, {false, false, false, false, false}},
        {"switched off, with the sonogram",
         false,
         {true, true, true, true, true},
         true,
         {true, false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectralAnalyzer settings;
        settings.Enabled = c.enabled;
        settings.SonogramEnabled = c.sonogram;
        std::copy(std::begin(c.graphs), std::end(c.graphs), settings.GraphEnabled);
        ZeSpectrumAnalyzer engine;
        settings.ConfigureEngine(engine);
        // The views are fed whatever the settings say, so that only the kinds decide.
        engine.spectrumActive = true;
        engine.openViews = 1;
        engine.Setup(48000.0);
        const std::vector<float> tone = SettingsTestSine(1000.0, 48000);
        {
            // The blocks skip the kinds not made, and allocate nothing either way.
            const ZeAllocationCount count;
            FeedOutputStage(engine, tone);
            EXPECT_EQ(count.Count(), 0);
        }
        float spectrum[1024];
        for (int32_t kind = 0; kind < 5; ++kind)
        {
            SCOPED_TRACE(kind);
            EXPECT_EQ(engine.kindEnabled[kind], c.averaged[kind]);
            EXPECT_EQ(engine.GetDisplaySpectrum(0, spectrum, kind), c.averaged[kind]);
        }
    }

    // Switching the infinite graph on takes effect with the next set-up; switching the first off
    // drops its averages.
    ZeSpectralAnalyzer settings;
    ZeSpectrumAnalyzer engine;
    settings.ConfigureEngine(engine);
    engine.openViews = 1;
    engine.Setup(48000.0);
    settings.GraphEnabled[0] = false;
    settings.GraphEnabled[1] = true;
    settings.ConfigureEngine(engine);
    engine.Setup(48000.0);
    FeedOutputStage(engine, SettingsTestSine(1000.0, 48000));
    float spectrum[1024];
    EXPECT_FALSE(engine.GetDisplaySpectrum(0, spectrum, 0));
    ASSERT_TRUE(engine.GetDisplaySpectrum(0, spectrum, 1));
    const auto point = static_cast<size_t>(std::lround(1023.0 * std::log(1000.0 / 20.0) / std::log(1000.0)));
    EXPECT_GT(spectrum[point], 0.1f) << "the tone shows in the kind switched on";
}

TEST(ZeSpectralAnalyzerTest, TheOverlapSetsHowOftenTheAnalysisUpdates)
{
    const std::vector<float> x = SettingsTestSine(1000.0, 48000);
    int64_t frames[2] = {};
    const int32_t powers[2] = {0, 3};
    for (int32_t i = 0; i < 2; ++i)
    {
        ZeSpectralAnalyzer settings;
        settings.OverlapPow = powers[i];
        ZeSpectrumAnalyzer engine;
        settings.ConfigureEngine(engine);
        engine.openViews = 1;
        engine.Setup(48000.0);
        FeedOutputStage(engine, x);
        frames[i] = engine.GetFrameCount(0);
    }
    // A second of 4096-sample frames: 11 without overlap; 8x overlap moves by 512 samples.
    EXPECT_EQ(frames[0], 48000 / 4096);
    EXPECT_EQ(frames[1], (48000 - 4096) / 512 + 1);
}

TEST(ZeSpectralAnalyzerTest, ThePrefilterCurveWeighsTheDisplayByItsDepth)
{
    ZeSpectralAnalyzer settings;
    float gains[1024];
    EXPECT_FALSE(settings.RenderPrefilter(gains)) << "a flat line at 0 dB";
    // From +20 dB at 20 Hz down to -20 dB at 20 kHz, straight over the logarithm of the frequency.
    settings.PrefilterEnvelope.Reset(20.0, -20.0);
    for (double depth : {1.0, 0.5})
    {
        SCOPED_TRACE(depth);
        settings.PrefilterDepth = depth;
        ASSERT_TRUE(settings.RenderPrefilter(gains));
        EXPECT_NEAR(20.0 * std::log10(gains[0]), 20.0 * depth, 1e-3);
        EXPECT_NEAR(20.0 * std::log10(gains[1023]), -20.0 * depth, 1e-3);
        EXPECT_NEAR(20.0 * std::log10(gains[511]), 20.0 * depth / 1023.0, 0.05);
    }
    settings.PrefilterDepth = 0.0;
    EXPECT_FALSE(settings.RenderPrefilter(gains)) << "no depth";

    // Through the engine: a 1 kHz tone shown 10 dB lower under a curve at -10 dB.
    settings.PrefilterDepth = 1.0;
    settings.PrefilterEnvelope.Reset(-10.0, -10.0);
    // The maximum graph is shown, so its kind is averaged.
    settings.GraphEnabled[3] = true;
    ZeSpectrumAnalyzer engine;
    settings.ConfigureEngine(engine);
    engine.openViews = 1;
    engine.Setup(48000.0);
    FeedOutputStage(engine, SettingsTestSine(1000.0, 48000));
    float weighted[1024], plain[1024];
    ASSERT_TRUE(engine.GetDisplaySpectrum(0, weighted, 3));
    engine.SetDisplayWeighting(nullptr);
    ASSERT_TRUE(engine.GetDisplaySpectrum(0, plain, 3));
    const auto point = static_cast<size_t>(std::lround(1023.0 * std::log(1000.0 / 20.0) / std::log(1000.0)));
    EXPECT_NEAR(20.0 * std::log10(weighted[point] / plain[point]), -10.0, 1e-3);
}

// The settings' listed channels become the engine's, each with its own averaging kinds, also
// while the analyzer's own graphs are off; they are the owner's run-time state and stay out of
// the stored settings.
TEST(ZeSpectralAnalyzerTest, TheListedChannelsReachTheEngineWithTheirOwnKinds)
{
    ZeSpectralAnalyzer settings;
    settings.Enabled = false;
    settings.ListedChannels.push_back({0x21, 0});
    settings.ListedChannels.push_back({-1, 1});
    ZeSpectrumAnalyzer engine;
    settings.ConfigureEngine(engine);
    engine.openViews = 1;
    engine.enableWhenHidden = true;
    engine.Setup(48000.0);
    ASSERT_EQ(engine.GetListedChannelCount(), 2);
    EXPECT_EQ(engine.GetChannelKindMask(2), 0x21);
    EXPECT_EQ(engine.GetChannelFollows(3), 1);
    const bool first[5] = {true, true, false, false, false};
    for (int32_t kind = 0; kind < 5; ++kind)
    {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(engine.AveragesKind(0, kind)) << "the analyzer is off";
        EXPECT_EQ(engine.AveragesKind(2, kind), first[kind]);
        EXPECT_TRUE(engine.AveragesKind(3, kind));
    }
    FeedOutputStage(engine, SettingsTestSine(1000.0, 48000));
    float spectrum[1024];
    ASSERT_TRUE(engine.GetDisplaySpectrum(2, spectrum, 1));
    const auto point = static_cast<size_t>(std::lround(1023.0 * std::log(1000.0 / 20.0) / std::log(1000.0)));
    EXPECT_GT(spectrum[point], 0.1f) << "the listed channel analyses the tone";

    // A changed list: the first channel takes its new mask, the second goes.
    settings.ListedChannels[0].KindMask = 0x5;
    settings.ListedChannels.pop_back();
    settings.ConfigureEngine(engine);
    engine.Setup(48000.0);
    EXPECT_EQ(engine.GetListedChannelCount(), 1);
    EXPECT_TRUE(engine.AveragesKind(2, 4));
    EXPECT_FALSE(engine.AveragesKind(2, 0));
    EXPECT_FALSE(engine.IsListedChannel(3));
    // Another main channel to follow lists the channel again at its index.
    settings.ListedChannels[0].Follows = 1;
    settings.ConfigureEngine(engine);
    EXPECT_EQ(engine.GetChannelFollows(2), 1);
    EXPECT_EQ(engine.GetChannelKindMask(2), 0x5);
    settings.ListedChannels.clear();
    settings.ConfigureEngine(engine);
    EXPECT_EQ(engine.GetListedChannelCount(), 0);

    // Saved alike with or without listed channels, and a load leaves the owner's list.
    ZeSpectralAnalyzer listing;
    listing.ListedChannels.push_back({0x3, 0});
    ZeXMLElement with(ZeString("a"));
    ZeXMLElement without(ZeString("a"));
    ZeStoreContext saveWith{ZeStoreContext::kSaving, &with};
    ZeStoreContext saveWithout{ZeStoreContext::kSaving, &without};
    listing.Store(saveWith);
    ZeSpectralAnalyzer().Store(saveWithout);
    EXPECT_EQ(with.SaveToString().ToUTF8(), without.SaveToString().ToUTF8());
    ZeStoreContext load{0, &without};
    listing.Store(load);
    ASSERT_EQ(listing.ListedChannels.size(), 1u);
    EXPECT_EQ(listing.ListedChannels[0].KindMask, 0x3);
}

TEST(ZeSpectralAnalyzerTest, TheComparisonCurveComesBackFromATextFormFile)
{
    // A settings file written as XML text holds the curve as BASE64 text, and packed bytes
    // unpack: the settings store reads the curve as the curve store does.
    ZeSpectralAnalyzer analyzer = Offering();
    analyzer.ComparisonEnable = true;
    for (int32_t i = 0; i < 1024; ++i)
        analyzer.ComparisonCurve[i] = 0.25f + static_cast<float>(i) / 2048.0f;
    ZeXMLElement element(ZeString("a"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    analyzer.Store(save);
    ZeXMLElement text(ZeString("a"));
    text.LoadFromString(element.SaveToString());
    ZeSpectralAnalyzer loaded = Offering();
    SpectralAnalyzerLoad(loaded, text);
    ASSERT_TRUE(loaded.ComparisonEnable);
    EXPECT_EQ(std::memcmp(loaded.ComparisonCurve, analyzer.ComparisonCurve, sizeof analyzer.ComparisonCurve), 0);

    ZeXMLElement packed(ZeString("a"));
    packed.SetAttribute(ZeString("ComparisonEnable"), ZeVariant(ZeString("1")));
    packed.FindOrAddSubItem(ZeString("Comparison"))->SetBuffer(analyzer.ComparisonCurve, 4096, true);
    ZeSpectralAnalyzer unpacked = Offering();
    SpectralAnalyzerLoad(unpacked, packed);
    EXPECT_EQ(std::memcmp(unpacked.ComparisonCurve, analyzer.ComparisonCurve, sizeof analyzer.ComparisonCurve), 0);
}
