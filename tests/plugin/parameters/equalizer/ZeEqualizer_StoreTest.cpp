// Tests of the equalizer's stored settings: points, harmonics, areas, auto-listen and the side
// chain's filters, the equalizer as a level detector's side-chain equalizer (its settings and
// sections), and its editor on the level detector panel.
#include "plugin/parameters/equalizer/ZeEqualizer.h"

#include "controls/values/ZeValueControl.h"
#include "dsp/dynamics/ZeLevelDetector.h"
#include "dsp/dynamics/ZeSideChainFilter.h"
#include "graphs/panels/ZeLevelDetectorPanel.h"
#include "gui/ZeCaptionButton.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/equalizer/ZeEqBandSettingsWindow.h"
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"
#include "plugin/parameters/ZeParameter.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
/// An equalizer whose bands (six, or the count given) are at the stored format's defaults.
struct StoredEqualizer : ZeEqualizer
{
    explicit StoredEqualizer(int32_t count = ZeSideChainFilter::kEqualizerBands)
    {
        SetWantedBandCount(count);
        SetBandCount(true);
        for (int32_t i = 0; i < count; ++i)
            GetBand(i).ResetStored();
    }
};

void StoreSettings(ZeEqualizer& settings, ZeXMLElement& element, bool saving)
{
    ZeStoreContext context{saving ? ZeStoreContext::kSaving : 0u, &element};
    settings.Store(context);
}

std::string Attribute(ZeXMLElement& element, const char* name)
{
    return element.GetAttributeString(ZeHashedString(ZeString::FromLatin1(name)), ZeString("<none>")).ToUTF8();
}

const char* const kHighPassSlopes[] = {"Off",   "HP 6",  "HP 12", "HP 24", "HP 36",  "HP 48",
                                       "HP 60", "HP 72", "HP 84", "HP 96", "HP 108", "HP 120"};
const char* const kLowPassSlopes[] = {"Off",   "LP 6",  "LP 12", "LP 24", "LP 36",  "LP 48",
                                      "LP 60", "LP 72", "LP 84", "LP 96", "LP 108", "LP 120"};

/// The side chain's two filters, outside the settings as a detector keeps them.
struct SideChainFilters
{
    SideChainFilters(double high, double low, int32_t highIndex, int32_t lowIndex)
        : highPass(high)
        , lowPass(low)
    {
        highSlope.SetupChoice(nullptr, ZeString("HP"), ZeString(), ZeString(), kHighPassSlopes, 12, highIndex);
        lowSlope.SetupChoice(nullptr, ZeString("LP"), ZeString(), ZeString(), kLowPassSlopes, 12, lowIndex);
    }
    void Attach(ZeEqualizer& settings)
    {
        settings.highPassFrequency = &highPass;
        settings.highPassSlope = &highSlope;
        settings.lowPassFrequency = &lowPass;
        settings.lowPassSlope = &lowSlope;
    }
    double highPass;
    double lowPass;
    ZeChoiceParameter highSlope;
    ZeChoiceParameter lowSlope;
};

// A stored equalizer of one point at 1 kHz, +6 dB, with one attribute of the point set to a text.
void LoadPointWith(StoredEqualizer& loaded, const char* key, const char* text, const char* depth = nullptr)
{
    ZeXMLElement root(ZeString("SideChainEq"));
    ZeXMLElement* point = root.AddSubItem(ZeString("Graph"))->AddSubItem(ZeString("point"));
    point->SetAttribute(ZeHashedString(ZeString("X")), ZeVariant(3.0));
    point->SetAttribute(ZeHashedString(ZeString("Y")), ZeVariant(6.0));
    if (depth != nullptr)
        point->SetAttribute(ZeHashedString(ZeString("Harmonics.Depth")), ZeVariant(ZeString::FromUTF8(depth)));
    point->SetAttribute(ZeHashedString(ZeString::FromUTF8(key)), ZeVariant(ZeString::FromUTF8(text)));
    loaded.SetSampleRate(48000.0);
    StoreSettings(loaded, root, false);
}
} // namespace

TEST(ZeEqualizerStoreTest, DefaultsWriteOnlyWhatTheFormatAlwaysHas)
{
    StoredEqualizer settings(2);
    settings.GetBand(1).q = std::pow((20.0 - 0.70711) / 19.95, 4.0); // Q 0.70711: within 1e-5
    ZeXMLElement root(ZeString("SideChainEq"));
    StoreSettings(settings, root, true);
    EXPECT_EQ(root.GetAttributeCount(), 0);
    ZeXMLElement* graph = root.FindSubItem(ZeString("Graph"));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->CountSubItems(ZeString("point")), 2);
    ZeXMLElement* point = graph->FindSubItem(ZeString("point"));
    EXPECT_EQ(point->GetAttributeCount(), 0) << "a band at the defaults writes no attribute";
    EXPECT_EQ(point->GetSubItemCount(), 1);
    EXPECT_NE(point->FindSubItem(ZeString("Harmonics")), nullptr);
    ZeXMLElement* areas = root.FindSubItem(ZeString("Areas"));
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(areas->GetAttributeCount(), 0);
    EXPECT_EQ(areas->GetSubItemCount(), 0);
}

TEST(ZeEqualizerStoreTest, PointsRoundTripAndClamp)
{
    StoredEqualizer settings;
    ZeEqualizerBand& band = settings.GetBand(0);
    band.frequency = 3.0;
    band.gain = -6.5;
    band.enabled = false;
    band.q = 0.5;
    band.type = 8;
    band.slope = 2;
    band.harmonics.depth = 0.25;
    band.harmonics.maxCount = 5;
    band.harmonics.interval = 7.0;
    band.harmonics.linear = true;
    band.firstChannel = false;
    band.muted = true;
    auto item = std::make_unique<ZeXMLElement>(ZeString("Item"));
    item->SetAttribute(ZeHashedString(ZeString("Gain")), ZeVariant(0.5));
    band.harmonicItems.push_back(std::move(item));

    ZeXMLElement root(ZeString("SideChainEq"));
    StoreSettings(settings, root, true);
    ZeXMLElement* point = root.FindSubItem(ZeString("Graph"))->FindSubItem(ZeString("point"));
    EXPECT_EQ(Attribute(*point, "type"), "BandPass");
    EXPECT_NEAR(std::stod(Attribute(*point, "q")), 20.0 - 19.95 * std::pow(0.5, 0.25), 1e-9);
    EXPECT_EQ(Attribute(*point, "R"), "<none>");
    EXPECT_EQ(Attribute(*point, "L"), ZeVariant(false).ToString().ToUTF8());

    StoredEqualizer loaded;
    StoreSettings(loaded, root, false);
    const ZeEqualizerBand& back = loaded.GetBand(0);
    EXPECT_EQ(back.frequency, 3.0);
    EXPECT_EQ(back.gain, -6.5);
    EXPECT_FALSE(back.enabled);
    EXPECT_NEAR(back.q, 0.5, 1e-12);
    EXPECT_EQ(back.type, 8);
    EXPECT_EQ(back.slope, 2);
    EXPECT_EQ(back.harmonics.depth, 0.25);
    EXPECT_EQ(back.harmonics.maxCount, 5);
    EXPECT_EQ(back.harmonics.interval, 7.0);
    EXPECT_TRUE(back.harmonics.linear);
    EXPECT_FALSE(back.firstChannel);
    EXPECT_TRUE(back.secondChannel);
    EXPECT_TRUE(back.muted);
    ASSERT_EQ(back.harmonicItems.size(), 1u);
    EXPECT_EQ(Attribute(*back.harmonicItems[0], "Gain"), ZeVariant(0.5).ToString().ToUTF8());
    EXPECT_EQ(back.previousFrequency, 3.0);
    EXPECT_NEAR(back.previousQ, 0.5, 1e-12);
    for (int32_t i = 1; i < loaded.GetBandCount(); ++i)
        EXPECT_TRUE(loaded.GetBand(i).enabled) << "written enabled by default";

    // Two points only: the other bands stay disabled; X and Y are clamped into the graph.
    ZeXMLElement two(ZeString("SideChainEq"));
    ZeXMLElement* graph = two.AddSubItem(ZeString("Graph"));
    graph->AddSubItem(ZeString("point"))->SetAttribute(ZeHashedString(ZeString("X")), ZeVariant(9.0));
    graph->AddSubItem(ZeString("point"))->SetAttribute(ZeHashedString(ZeString("Y")), ZeVariant(-99.0));
    StoreSettings(loaded, two, false);
    EXPECT_TRUE(loaded.GetBand(0).enabled);
    EXPECT_NEAR(loaded.GetBand(0).frequency, ZeEqualizer::kHighestFrequency, 1e-12);
    EXPECT_EQ(loaded.GetBand(1).gain, -24.0);
    EXPECT_NEAR(loaded.GetBand(1).frequency, ZeEqualizer::kLowestFrequency, 1e-12);
    for (int32_t i = 2; i < loaded.GetBandCount(); ++i)
        EXPECT_FALSE(loaded.GetBand(i).enabled) << i;
    EXPECT_EQ(loaded.GetBand(0).type, 0);
    EXPECT_TRUE(loaded.GetBand(0).harmonicItems.empty());
}

// A load moves every stored point into the graph's ranges, down to the maximum first and then up
// to the minimum, so that ranges in the wrong order leave the points on the minimum.
TEST(ZeEqualizerStoreTest, ALoadClampsThePointsIntoTheGraph)
{
    struct Case
    {
        const char* name;
        double xMin, xMax, yMin, yMax;
        double x, y;
        double frequency, gain;
    };
    const Case cases[] = {
        {"inside stays", 1.3, 4.3, -24.0, 24.0, 3.0, 6.0, 3.0, 6.0},
        {"beyond the maximum", 1.3, 4.3, -24.0, 24.0, 9.0, 30.0, 4.3, 24.0},
        {"left of the minimum", 1.3, 4.3, -24.0, 24.0, 0.5, -99.0, 1.3, -24.0},
        {"minimum above the maximum", 3.5, 2.0, 12.0, -12.0, 3.0, 0.0, 3.5, 12.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement root(ZeString("SideChainEq"));
        ZeXMLElement* point = root.AddSubItem(ZeString("Graph"))->AddSubItem(ZeString("point"));
        point->SetAttribute(ZeHashedString(ZeString("X")), ZeVariant(c.x));
        point->SetAttribute(ZeHashedString(ZeString("Y")), ZeVariant(c.y));
        StoredEqualizer loaded;
        loaded.xRange[0] = c.xMin;
        loaded.xRange[1] = c.xMax;
        loaded.yRange[0] = c.yMin;
        loaded.yRange[1] = c.yMax;
        StoreSettings(loaded, root, false);
        EXPECT_DOUBLE_EQ(loaded.GetBand(0).frequency, c.frequency);
        EXPECT_DOUBLE_EQ(loaded.GetBand(0).gain, c.gain);
        // The bands without a stored point are clamped as well.
        EXPECT_DOUBLE_EQ(loaded.GetBand(1).frequency, std::max(std::min(0.0, c.xMax), c.xMin));
    }
}

TEST(ZeEqualizerStoreTest, AreasAutoListenAndFilters)
{
    StoredEqualizer settings;
    auto area = std::make_unique<ZeEqArea>();
    area->minimum = 2.0;
    area->color = ZeColor::FromRGBA(0x10, 0x20, 0x30, 0x40);
    area->row = 2;
    settings.areas.items.push_back(std::make_unique<ZeEqArea>());
    settings.areas.items.push_back(std::move(area));
    settings.areas.rowHeight = 30;
    settings.areas.alpha = 0.25;
    settings.autoListenEnabled = true;
    SideChainFilters filters(2.0, ZeEqualizer::kHighestFrequency, 2, 5);
    filters.Attach(settings);

    ZeXMLElement root(ZeString("SideChainEq"));
    StoreSettings(settings, root, true);
    EXPECT_EQ(Attribute(root, "HighPassType"), "HP 12") << "written at its default too";
    EXPECT_EQ(Attribute(root, "LowPassType"), "LP 48");
    EXPECT_EQ(Attribute(root, "LowPassF"), "<none>");
    EXPECT_NE(Attribute(root, "HighPassF"), "<none>");
    EXPECT_NE(Attribute(root, "AutoListenEnabled"), "<none>");
    ZeXMLElement* areas = root.FindSubItem(ZeString("Areas"));
    ASSERT_EQ(areas->CountSubItems(ZeString("Item")), 2);
    ZeXMLElement* first = areas->FindSubItem(ZeString("Item"));
    EXPECT_EQ(Attribute(*first, "Color"), "FF000064");
    EXPECT_EQ(Attribute(*first, "Name"), "Undefined");
    EXPECT_EQ(Attribute(*first, "Enabled"), "1");
    EXPECT_EQ(Attribute(*first, "Row"), "0") << "every key of an area is written";
    EXPECT_EQ(Attribute(*first, "Height"), "1");

    StoredEqualizer loaded;
    SideChainFilters back(0.0, 0.0, 0, 0);
    back.Attach(loaded);
    loaded.bandPanelOpen = true;
    StoreSettings(loaded, root, false);
    EXPECT_EQ(back.highPass, 2.0);
    EXPECT_NEAR(back.lowPass, ZeEqualizer::kHighestFrequency, 1e-12);
    EXPECT_EQ(back.highSlope.GetIndex(), 2);
    EXPECT_EQ(back.lowSlope.GetIndex(), 5);
    EXPECT_TRUE(loaded.autoListenEnabled);
    EXPECT_FALSE(loaded.bandPanelOpen);
    EXPECT_EQ(loaded.areas.rowHeight, 30);
    EXPECT_EQ(loaded.areas.alpha, 0.25);
    ASSERT_EQ(loaded.areas.items.size(), 2u);
    EXPECT_EQ(loaded.areas.items[1]->minimum, 2.0);
    EXPECT_EQ(loaded.areas.items[1]->color, ZeColor::FromRGBA(0x10, 0x20, 0x30, 0x40));
    EXPECT_EQ(loaded.areas.items[1]->row, 2);

    // Unknown keywords load as the parsers' defaults; a missing slope leaves the choice.
    root.SetAttribute(ZeHashedString(ZeString("HighPassType")), ZeVariant(ZeString("HP 13")));
    root.RemoveAttribute(ZeHashedString(ZeString("LowPassType")));
    back.lowSlope.SetIndex(7);
    StoreSettings(loaded, root, false);
    EXPECT_EQ(back.highSlope.GetIndex(), 2);
    EXPECT_EQ(back.lowSlope.GetIndex(), 7);
}

TEST(ZeEqualizerStoreTest, TheLevelDetectorReadsAndWritesTheContent)
{
    ZeSideChainFilter filter;
    filter.Initialize(nullptr);
    filter.equalizerEnabled = true;
    StoredEqualizer settings;
    settings.GetBand(0).frequency = 3.0;
    settings.GetBand(0).gain = 6.0;
    settings.GetBand(1).enabled = false;
    settings.GetBand(2).muted = true;
    settings.GetBand(3).secondChannel = false;
    settings.WriteTo(filter);
    EXPECT_TRUE(filter.equalizerChanged);

    // The detector's own store writes the content and reads it back.
    ZeXMLElement saved(ZeString("Detector"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    filter.Store(save, true);
    ZeSideChainFilter reloaded;
    reloaded.Initialize(nullptr);
    ZeStoreContext load{0, &saved};
    reloaded.Store(load, true);
    StoredEqualizer back;
    back.ReadFrom(reloaded);
    EXPECT_EQ(back.GetBand(0).frequency, 3.0);
    EXPECT_EQ(back.GetBand(0).gain, 6.0);
    EXPECT_FALSE(back.GetBand(1).enabled);

    // Sections for the enabled, unmuted bands; the channel switches pick the channels.
    back.ApplyTo(reloaded.equalizer, 48000.0);
    ASSERT_EQ(reloaded.equalizer.GetBandCount(), 4);
    EXPECT_NEAR(20.0 * std::log10(reloaded.equalizer.bands[0]->section.GetMagnitude(1000.0)), 6.0, 0.01);
    EXPECT_TRUE(reloaded.equalizer.bands[0]->oddChannels);
    EXPECT_TRUE(reloaded.equalizer.bands[1]->evenChannels) << "the fourth band, right switched off";
    EXPECT_FALSE(reloaded.equalizer.bands[1]->oddChannels);
}

namespace
{
/// Installs the detector content for one test and removes it afterwards.
struct DetectorContentScope
{
    DetectorContentScope() { ZeEqualizer::InstallDetectorContent(); }
    ~DetectorContentScope() { ZeEqualizer::RemoveDetectorContent(); }
};

void FillDetectorElement(ZeXMLElement& detector)
{
    detector.SetAttribute(ZeHashedString("SideChainEqEnabled"), ZeVariant(true));
    ZeXMLElement* graph = detector.AddSubItem(ZeString("SideChainEq"))->AddSubItem(ZeString("Graph"));
    ZeXMLElement* first = graph->AddSubItem(ZeString("point"));
    first->SetAttribute(ZeHashedString("X"), ZeVariant(3.0));
    first->SetAttribute(ZeHashedString("Y"), ZeVariant(6.0));
    ZeXMLElement* second = graph->AddSubItem(ZeString("point"));
    second->SetAttribute(ZeHashedString("X"), ZeVariant(2.0));
    second->SetAttribute(ZeHashedString("Mute"), ZeVariant(true));
}

double SectionGainDb(const ZeSideChainFilter& filter, int32_t band, double frequency)
{
    return 20.0 * std::log10(filter.equalizer.bands[static_cast<size_t>(band)]->section.GetMagnitude(frequency));
}
} // namespace

TEST(ZeEqualizerStoreTest, AnInstalledContentIsTheDetectorsStoredEqualizer)
{
    DetectorContentScope scope;
    ZeSideChainFilter filter;
    filter.Initialize(nullptr);
    ZeEqualizer* content = ZeEqualizer::Of(filter);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetBandCount(), ZeSideChainFilter::kEqualizerBands);
    filter.SetSampleRate(48000.0);

    // A detector element as earlier versions kept it loads into the content: two points read, the
    // muted one gives no section, the bands without a point are disabled.
    ZeXMLElement detector(ZeString("Detector"));
    FillDetectorElement(detector);
    ZeStoreContext load{0, &detector};
    filter.Store(load, true);
    EXPECT_TRUE(filter.equalizerChanged);
    EXPECT_EQ(filter.storedEqualizer, nullptr) << "the content replaces the kept element";
    EXPECT_EQ(content->GetBand(0).frequency, 3.0);
    EXPECT_TRUE(content->GetBand(1).muted);
    EXPECT_FALSE(content->GetBand(2).enabled);
    ASSERT_EQ(filter.equalizer.GetBandCount(), 1);
    EXPECT_NEAR(SectionGainDb(filter, 0, 1000.0), 6.0, 0.01);

    // Saving writes the content's own format, which loads back to the same element.
    ZeXMLElement saved(ZeString("Detector"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    filter.Store(save, true);
    ZeXMLElement* eq = saved.FindSubItem(ZeString("SideChainEq"));
    ASSERT_NE(eq, nullptr);
    ASSERT_NE(eq->FindSubItem(ZeString("Areas")), nullptr);
    ZeArray<ZeXMLElement*> points;
    eq->FindSubItem(ZeString("Graph"))->GetSubItems(ZeString("point"), points);
    EXPECT_EQ(points.Count(), ZeSideChainFilter::kEqualizerBands);

    ZeSideChainFilter reloaded;
    reloaded.Initialize(nullptr);
    ZeStoreContext loadAgain{0, &saved};
    reloaded.Store(loadAgain, true);
    ZeXMLElement again(ZeString("Detector"));
    ZeStoreContext saveAgain{ZeStoreContext::kSaving, &again};
    reloaded.Store(saveAgain, true);
    EXPECT_EQ(again.Compare(saved), 0);

    // Without a sample rate the sections wait for one; setting it sets them up.
    ASSERT_EQ(reloaded.equalizer.GetBandCount(), 1);
    reloaded.SetSampleRate(44100.0);
    EXPECT_NEAR(SectionGainDb(reloaded, 0, 1000.0), 6.0, 0.01);

    // A fresh detector writes nothing of its equalizer.
    ZeSideChainFilter fresh;
    fresh.Initialize(nullptr);
    ZeXMLElement empty(ZeString("Detector"));
    ZeStoreContext saveFresh{ZeStoreContext::kSaving, &empty};
    fresh.Store(saveFresh, true);
    EXPECT_EQ(empty.GetAttributeCount(), 0);
    EXPECT_EQ(empty.GetSubItemCount(), 0);
}

TEST(ZeEqualizerStoreTest, AnEditorCopiesThroughTheDetectorsContent)
{
    DetectorContentScope scope;
    ZeSideChainFilter filter;
    filter.Initialize(nullptr);
    filter.SetSampleRate(48000.0);
    filter.equalizerEnabled = true;

    StoredEqualizer edited;
    edited.GetBand(0).frequency = 2.5;
    edited.GetBand(0).gain = -6.0;
    for (int32_t i = 1; i < edited.GetBandCount(); ++i)
        edited.GetBand(i).enabled = false;
    filter.equalizerChanged = false;
    edited.WriteTo(filter);
    EXPECT_TRUE(filter.equalizerChanged);
    ASSERT_EQ(filter.equalizer.GetBandCount(), 1);
    EXPECT_NEAR(SectionGainDb(filter, 0, std::pow(10.0, 2.5)), -6.0, 0.01);

    StoredEqualizer back;
    back.ReadFrom(filter);
    EXPECT_EQ(back.GetBand(0).gain, -6.0);
    EXPECT_FALSE(back.GetBand(1).enabled);
}

namespace
{
/// A level detector with its settings, lock and side chain (at 48 kHz), as a plug-in keeps them.
struct PanelDetector
{
    ZeLevelDetector detector;
    ZeLevelDetectorSettings settings;
    ZeSideChainFilter sideChain;
    ZeCriticalSectionLock lock;
    PanelDetector()
    {
        detector.lock = &lock;
        sideChain.Initialize(nullptr);
        sideChain.SetSampleRate(48000.0);
    }
};

/// The level detector panel, shown headless, with its change events counted.
struct PanelWindow
{
    controlstest::StyledScope& scope;
    ZeLevelDetectorPanel panel;
    int32_t changes = 0;

    PanelWindow(controlstest::StyledScope& s, PanelDetector& d)
        : scope(s)
        , panel(&s.root, ZeString("AdvancedSettings"), &d.detector, &d.settings, &d.sideChain,
                ZeEqualizerEditor::SideChainEditorHooks())
    {
        graphstest::ShowHeadless(s, panel);
        panel.ChangeEvent.AddHandler(&s.root, [this](ZeControlEventArgs&) { ++changes; });
    }
    ~PanelWindow() { panel.ChangeEvent.RemoveHandlersOf(&scope.root); }

    ZeEqualizerEditor* Editor() const { return dynamic_cast<ZeEqualizerEditor*>(panel.sideChainEqualizerEditor); }
    void Pump()
    {
        scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
    }
    /// Band i's handle in window coordinates.
    ZePoint Handle(int32_t i) const
    {
        const ZePoint at = Editor()->handles.HandleCentre(i);
        return ZePoint{Editor()->windowPosition.x + at.x, Editor()->windowPosition.y + at.y};
    }
    void ClickEnable()
    {
        ZeControl* button = nullptr;
        for (ZeCaptionButton* item : panel.sideChainEqualizerPanel->captionButtons)
            if (item->id == ZeString("Enable"))
                button = item->panelButton;
        ASSERT_NE(button, nullptr);
        scope.system.PostClick(&panel, graphstest::Centre(*button));
        Pump();
    }
    ZeBitmap* Paint()
    {
        panel.Invalidate();
        scope.system.Frame(&panel);
        return scope.system.GetBackBuffer(&panel);
    }
};

/// The gain (dB) of the side chain on a 48 kHz sine of the frequency, measured over its last half.
double SideChainGain(ZeSideChainFilter& filter, double hz)
{
    constexpr int32_t kLength = 9600;
    std::vector<float> input(kLength), output(kLength);
    for (int32_t i = 0; i < kLength; ++i)
        input[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * i / 48000.0));
    ZeSideChainChannel channel;
    filter.Process(channel, input.data(), output.data(), kLength, true);
    double in = 0.0;
    double out = 0.0;
    for (int32_t i = kLength / 2; i < kLength; ++i)
    {
        in += double(input[static_cast<size_t>(i)]) * input[static_cast<size_t>(i)];
        out += double(output[static_cast<size_t>(i)]) * output[static_cast<size_t>(i)];
    }
    return 10.0 * std::log10(out / in);
}
} // namespace

TEST(ZeEqualizerStoreTest, TheLevelDetectorPanelEditsTheSideChainEqualizer)
{
    DetectorContentScope installed;
    controlstest::StyledScope scope;
    PanelDetector d;
    ZeEqualizer* content = ZeEqualizer::Of(d.sideChain);
    ASSERT_NE(content, nullptr);
    // A detector's equalizer starts as the equalizer does: bands spread over the graph, the middle one on.
    EXPECT_FALSE(content->GetBand(0).enabled);
    EXPECT_EQ(content->GetBand(0).type, 2);
    EXPECT_TRUE(content->GetBand(3).enabled);
    EXPECT_EQ(content->GetBand(5).type, 3);
    ASSERT_EQ(d.sideChain.equalizer.GetBandCount(), 1);

    auto w = std::make_unique<PanelWindow>(scope, d);
    ZeEqualizerEditor* editor = w->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->id.ToUTF8(), "EqEditor");
    EXPECT_EQ(editor->parent, w->panel.sideChainEqualizerPanel);
    EXPECT_EQ(w->panel.sideChainEqualizerPanel->overlayControl, editor);
    EXPECT_EQ(ZeEqualizerEditor::Of(*content), editor);
    EXPECT_EQ(editor->GetEqualizer()->GetBandCount(), ZeSideChainFilter::kEqualizerBands);
    EXPECT_EQ(editor->GetEqualizer()->GetBand(3).frequency, content->GetBand(3).frequency);

    // Enable on: the side chain hears its equalizer.
    w->ClickEnable();
    EXPECT_TRUE(d.sideChain.equalizerEnabled);
    const int32_t afterEnable = w->changes;
    EXPECT_GE(afterEnable, 1);
    const double hz = std::pow(10.0, content->GetBand(3).frequency);
    EXPECT_NEAR(SideChainGain(d.sideChain, hz), 0.0, 0.05);

    // Dragging the middle band up by a quarter of the graph's height raises its gain: the stored
    // band, the side chain's section and what the side chain lets through all follow.
    const ZePoint from = w->Handle(3);
    const int32_t lift = static_cast<int32_t>(std::lround(12.0 / -editor->handles.mapping.yInverseScale));
    scope.system.PostMouse(&w->panel, WM_LBUTTONDOWN, from, kModifierLeftButton);
    scope.system.PostMouse(&w->panel, WM_MOUSEMOVE, ZePoint{from.x, from.y - lift / 2}, kModifierLeftButton);
    scope.system.PostMouse(&w->panel, WM_MOUSEMOVE, ZePoint{from.x, from.y - lift}, kModifierLeftButton);
    scope.system.PostMouse(&w->panel, WM_LBUTTONUP, ZePoint{from.x, from.y - lift});
    w->Pump();
    EXPECT_NEAR(content->GetBand(3).gain, 12.0, 0.5);
    EXPECT_EQ(content->GetBand(3).previousGain, content->GetBand(3).gain);
    EXPECT_DOUBLE_EQ(content->GetBand(3).frequency, std::log10(hz)) << "a vertical drag keeps the frequency";
    ASSERT_EQ(d.sideChain.equalizer.GetBandCount(), 1);
    EXPECT_NEAR(SectionGainDb(d.sideChain, 0, hz), content->GetBand(3).gain, 0.01);
    EXPECT_NEAR(SideChainGain(d.sideChain, hz), content->GetBand(3).gain, 0.1);
    EXPECT_GT(w->changes, afterEnable) << "the editor's edits are the panel's changes";

    // Double clicking beside the handles brings the band that is off nearest to the pointer there: a
    // second section.
    const ZePoint beside{w->Handle(0).x + 4, from.y + 30};
    scope.system.PostMouse(&w->panel, WM_LBUTTONDBLCLK, beside, kModifierLeftButton);
    scope.system.PostMouse(&w->panel, WM_LBUTTONUP, beside);
    w->Pump();
    EXPECT_TRUE(content->GetBand(0).enabled);
    EXPECT_LT(content->GetBand(0).frequency, content->GetBand(3).frequency);
    EXPECT_EQ(d.sideChain.equalizer.GetBandCount(), 2);
    const double boosted = content->GetBand(3).gain;

    // Enable off: the side chain passes the signal unchanged and stores no equalizer; the edits stay.
    w->ClickEnable();
    EXPECT_FALSE(d.sideChain.equalizerEnabled);
    EXPECT_NEAR(SideChainGain(d.sideChain, hz), 0.0, 1e-4);
    EXPECT_EQ(content->GetBand(3).gain, boosted);
    ZeXMLElement saved(ZeString("Detector"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    d.sideChain.Store(save, true);
    EXPECT_EQ(saved.FindSubItem(ZeString("SideChainEq")), nullptr);

    // A load while the panel is open shows the loaded bands.
    ZeXMLElement detector(ZeString("Detector"));
    FillDetectorElement(detector);
    ZeStoreContext load{0, &detector};
    d.sideChain.Store(load, true);
    EXPECT_EQ(editor->GetEqualizer()->GetBand(0).frequency, 3.0);
    EXPECT_EQ(editor->GetEqualizer()->GetBand(0).gain, 6.0);
    EXPECT_TRUE(editor->GetEqualizer()->GetBand(1).muted);
    EXPECT_FALSE(editor->GetEqualizer()->GetBand(2).enabled);

    // Closing the panel: the equalizer forgets its editor.
    w.reset();
    EXPECT_EQ(ZeEqualizerEditor::Of(*content), nullptr);
}

TEST(ZeEqualizerStoreTest, TheDetectorSavesAndLoadsTheEqualizerItsPanelEdits)
{
    DetectorContentScope installed;
    controlstest::StyledScope scope;
    PanelDetector d;
    d.sideChain.equalizerEnabled = true;
    ZeEqualizer* equalizer = ZeEqualizer::Of(d.sideChain);
    ASSERT_NE(equalizer, nullptr);
    {
        PanelWindow w(scope, d);
        ASSERT_EQ(w.Editor()->GetEqualizer(), equalizer) << "the panel edits the detector's own equalizer";
        w.Editor()->MoveBand(3, 3.0, -6.0);
        w.Editor()->RunBandCommand(1, ZeEqualizerEditor::kEnable);
        w.Editor()->BandsEdited(3, true);
    }
    ASSERT_EQ(d.sideChain.equalizer.GetBandCount(), 2);
    EXPECT_NEAR(SectionGainDb(d.sideChain, 1, 1000.0), -6.0, 0.01);

    ZeXMLElement saved(ZeString("Detector"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    d.sideChain.Store(save, true);
    ZeArray<ZeXMLElement*> points;
    saved.FindSubItem(ZeString("SideChainEq"))->FindSubItem(ZeString("Graph"))->GetSubItems(ZeString("point"), points);
    ASSERT_EQ(points.Count(), ZeSideChainFilter::kEqualizerBands);
    EXPECT_EQ(Attribute(*points[3], "X"), ZeVariant(3.0).ToString().ToUTF8());
    EXPECT_EQ(Attribute(*points[3], "Y"), ZeVariant(-6.0).ToString().ToUTF8());
    EXPECT_EQ(Attribute(*points[1], "Enabled"), "<none>");

    ZeSideChainFilter reloaded;
    reloaded.Initialize(nullptr);
    ZeStoreContext load{0, &saved};
    reloaded.Store(load, true);
    reloaded.SetSampleRate(48000.0);
    const ZeEqualizer& back = *ZeEqualizer::Of(reloaded);
    EXPECT_EQ(back.GetBand(3).frequency, 3.0);
    EXPECT_EQ(back.GetBand(3).gain, -6.0);
    EXPECT_TRUE(back.GetBand(1).enabled);
    EXPECT_EQ(back.GetBand(1).frequency, equalizer->GetBand(1).frequency);
    ASSERT_EQ(reloaded.equalizer.GetBandCount(), 2);
    EXPECT_NEAR(SectionGainDb(reloaded, 1, 1000.0), -6.0, 0.01);
}

TEST(ZeEqualizerStoreTest, ThePanelWithTheEqualizerEditorMatchesTheStoredPicture)
{
    DetectorContentScope installed;
    controlstest::StyledScope scope;
    PanelDetector d;
    d.settings.releaseMode = 6;
    d.sideChain.equalizerEnabled = true;
    // A low shelf cut, the middle band boosted, a notch high up.
    ZeEqualizer* content = ZeEqualizer::Of(d.sideChain);
    ASSERT_NE(content, nullptr);
    content->GetBand(0).enabled = true;
    content->GetBand(0).gain = -6.0;
    content->GetBand(3).gain = 9.0;
    content->GetBand(4).enabled = true;
    content->GetBand(4).type = 9;
    d.sideChain.ApplyContent();
    PanelWindow w(scope, d);
    w.Editor()->SetSelectedBand(3);
    graphstest::ExpectStoredPicture(*w.Paint(), "level-detector-panel-equalizer.png");
}

TEST(ZeEqualizerStoreTest, ADetectorInitialisedAgainLeavesTheOpenEditorEmpty)
{
    DetectorContentScope installed;
    controlstest::StyledScope scope;
    PanelDetector d;
    auto w = std::make_unique<PanelWindow>(scope, d);
    ZeEqualizerEditor* editor = w->Editor();
    ASSERT_NE(editor, nullptr);
    // The new content has no editor; the old one went with its equalizer.
    d.sideChain.Initialize(nullptr);
    EXPECT_EQ(editor->GetEqualizer(), nullptr);
    EXPECT_EQ(editor->handles.BandAt(w->Handle(3)), -1);
    EXPECT_EQ(ZeEqualizerEditor::Of(*ZeEqualizer::Of(d.sideChain)), nullptr);
    w->Paint();
    w.reset();
    EXPECT_EQ(ZeEqualizerEditor::Of(*ZeEqualizer::Of(d.sideChain)), nullptr);
}

TEST(ZeEqualizerStoreTest, ASecondPanelTakesTheEditorAndKeepsItWhenTheFirstCloses)
{
    DetectorContentScope installed;
    controlstest::StyledScope scope;
    PanelDetector d;
    ZeEqualizer* content = ZeEqualizer::Of(d.sideChain);
    ASSERT_NE(content, nullptr);
    auto first = std::make_unique<PanelWindow>(scope, d);
    auto second = std::make_unique<PanelWindow>(scope, d);
    ZeEqualizerEditor* editor = second->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(ZeEqualizerEditor::Of(*content), editor);
    EXPECT_EQ(first->Editor()->GetEqualizer(), nullptr) << "the equalizer has one editor";
    first.reset();
    EXPECT_EQ(ZeEqualizerEditor::Of(*content), editor);
    ASSERT_NE(editor->GetEqualizer(), nullptr);
    editor->MoveBand(3, 3.0, -6.0);
    editor->BandsEdited(3, true);
    EXPECT_EQ(content->GetBand(3).gain, -6.0);
    second.reset();
    EXPECT_EQ(ZeEqualizerEditor::Of(*content), nullptr);
}

// On the level detector panel, Shift and a drag over the side chain's graph move its equalizer's
// probe across 20 Hz .. 20 kHz and the graph's height; a Shift drag that starts on a band handle
// still moves the band, at its frequency.
TEST(ZeEqualizerStoreTest, TheSideChainEditorDragsTheProbe)
{
    DetectorContentScope installed;
    controlstest::StyledScope scope;
    PanelDetector d;
    ZeEqualizer* content = ZeEqualizer::Of(d.sideChain);
    ASSERT_NE(content, nullptr);
    PanelWindow w(scope, d);
    ZeEqualizerEditor* editor = w.Editor();
    ASSERT_NE(editor, nullptr);
    w.Paint();
    const ZeSideChainEqualizer& probe = content->sideChainEqualizer;
    const ZeRect plot = editor->plotRect;
    const ZePoint origin = editor->windowPosition;
    const auto at = [&](int32_t x, int32_t y) { return ZePoint{origin.x + x, origin.y + y}; };
    constexpr uint8_t kShiftLeft = kModifierLeftButton | kModifierShift;
    // Low on the graph between the second and third handles: no handle there.
    const ZePoint start = at(plot.x1 + 1, plot.y2 - 1);
    ASSERT_LT(editor->handles.BandAt(ZePoint{start.x - origin.x, start.y - origin.y}), 0);

    scope.system.modifiers = kModifierShift;
    scope.system.PostMouse(&w.panel, WM_LBUTTONDOWN, start, kShiftLeft);
    w.Pump();
    EXPECT_TRUE(probe.probeDragging);
    EXPECT_TRUE(probe.probeMoved);
    EXPECT_NEAR(probe.probeFrequency, 20.0, 0.5);
    struct Case
    {
        const char* name;
        ZePoint point;
        double frequency, level;
    };
    const Case cases[] = {
        {"above the top", at(plot.x2, plot.y1 - 30), 20000.0, 1.0},
        {"below the bottom", at(plot.x2 + 30, plot.y2 + 30), 20000.0, 0.0},
        {"left of the plot", at(plot.x1 - 30, plot.y1), 20.0, 1.0},
        {"the middle", at((plot.x1 + plot.x2 + 1) / 2, (plot.y1 + plot.y2) / 2), 20.0 * std::sqrt(1000.0), 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scope.system.PostMouse(&w.panel, WM_MOUSEMOVE, c.point, kShiftLeft);
        w.Pump();
        EXPECT_NEAR(probe.probeFrequency, c.frequency, c.frequency * 0.02);
        EXPECT_NEAR(probe.probeLevel, c.level, 0.01);
    }
    scope.system.PostMouse(&w.panel, WM_LBUTTONUP, cases[3].point);
    w.Pump();
    EXPECT_FALSE(probe.probeDragging) << "the release ends the probe drag";

    // Shift on the middle band's handle: the band moves up and down at its frequency; the probe
    // stays.
    const double gain = content->GetBand(3).gain;
    const double frequency = content->GetBand(3).frequency;
    const ZePoint handle = w.Handle(3);
    scope.system.PostMouse(&w.panel, WM_LBUTTONDOWN, handle, kShiftLeft);
    scope.system.PostMouse(&w.panel, WM_MOUSEMOVE, ZePoint{handle.x + 40, handle.y - 40}, kShiftLeft);
    scope.system.PostMouse(&w.panel, WM_LBUTTONUP, ZePoint{handle.x + 40, handle.y - 40});
    w.Pump();
    EXPECT_FALSE(probe.probeDragging);
    EXPECT_EQ(content->GetBand(3).frequency, frequency);
    EXPECT_GT(content->GetBand(3).gain, gain);
    scope.system.modifiers = 0;
}

// A band's harmonics and its slope reach the side chain and the editor's curve alike: a peak with
// three harmonics an octave apart boosts 1, 2, 4 and 8 kHz; the linear series puts them at 2, 3 and
// 4 kHz; a negative depth cuts every other one; a low-pass of slope 2 is three sections.
TEST(ZeEqualizerStoreTest, HarmonicsAndSlopeShapeTheSideChain)
{
    DetectorContentScope installed;
    controlstest::StyledScope scope;
    PanelDetector d;
    d.sideChain.equalizerEnabled = true;
    ZeEqualizer* content = ZeEqualizer::Of(d.sideChain);
    ASSERT_NE(content, nullptr);
    PanelWindow w(scope, d);
    ZeEqualizerEditor* editor = w.Editor();
    ASSERT_NE(editor, nullptr);
    for (int32_t i = 0; i < content->GetBandCount(); ++i)
        content->GetBand(i).enabled = false;
    ZeEqualizerBand& band = content->GetBand(0);
    band.enabled = true;
    band.type = 0;
    band.frequency = 3.0;
    band.gain = 6.0;
    band.q = 0.1;
    band.harmonics.maxCount = 3;

    struct Case
    {
        const char* name;
        double depth;
        bool linear;
        int32_t sections;
        double at;
        double expected;
    };
    const Case cases[] = {
        {"no depth: the band alone", 0.0, false, 1, 2000.0, 0.0},
        {"octaves: 2 kHz", 1.0, false, 4, 2000.0, 6.0},
        {"octaves: 8 kHz", 1.0, false, 4, 8000.0, 6.0},
        {"octaves skip 3 kHz", 1.0, false, 4, 3000.0, 0.0},
        {"linear: 3 kHz", 1.0, true, 4, 3000.0, 6.0},
        {"negative depth cuts 2 kHz", -1.0, false, 4, 2000.0, -6.0},
        {"negative depth boosts 4 kHz", -1.0, false, 4, 4000.0, 6.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        band.harmonics.depth = c.depth;
        band.harmonics.linear = c.linear ? 1 : 0;
        editor->BandsEdited(0, true);
        ASSERT_EQ(d.sideChain.equalizer.GetBandCount(), c.sections);
        EXPECT_EQ(content->GetSectionCount(), c.sections);
        // The side chain's sections and the editor's curve tell the same.
        double chain = 0.0;
        for (int32_t s = 0; s < c.sections; ++s)
            chain += SectionGainDb(d.sideChain, s, c.at);
        EXPECT_NEAR(chain, c.expected, 0.6);
        editor->curve.CollectSections();
        EXPECT_NEAR(editor->curve.GetResponse(std::log10(c.at)), chain, 1e-6);
        editor->bandCurve.band = 0;
        editor->bandCurve.CollectSections();
        EXPECT_NEAR(editor->bandCurve.GetResponse(std::log10(c.at)), chain, 1e-6) << "the band's own curve";
    }

    // Through the band panel: a Ctrl-click on the band's handle opens it, and its Harmonics control
    // at full depth gives the band its three harmonics, in the side chain too.
    band.harmonics.depth = 0.0;
    band.harmonics.linear = 0;
    editor->BandsEdited(0, true);
    ASSERT_EQ(d.sideChain.equalizer.GetBandCount(), 1);
    w.Paint();
    scope.system.modifiers = kModifierControl;
    scope.system.PostClick(&w.panel, w.Handle(0));
    w.Pump();
    scope.system.modifiers = 0;
    ZeEqBandSettingsWindow* bandPanel = editor->GetBandSettingsWindow();
    ASSERT_NE(bandPanel, nullptr);
    auto* depth = dynamic_cast<ZeValueControl*>(bandPanel->FindControl(ZeString("HarmonicsDepth")));
    ASSERT_NE(depth, nullptr);
    depth->binding->SetNormalized(1.0);
    depth->FireChangeEvent();
    w.Pump();
    EXPECT_DOUBLE_EQ(band.harmonics.depth, 1.0);
    EXPECT_EQ(d.sideChain.equalizer.GetBandCount(), 4);
    EXPECT_NEAR(SideChainGain(d.sideChain, 4000.0), 6.0, 0.6);
    editor->CloseBandSettings();

    // The picture: the band at 1 kHz with its three harmonics an octave apart, selected.
    band.harmonics.depth = 0.8;
    editor->BandsEdited(0, true);
    editor->SetSelectedBand(0);
    w.Paint()->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("side-chain-equalizer-harmonics.png")));

    // A low-pass of slope 2: three identical sections, 18 dB of cut an octave above its frequency
    // where one section gives about 6.
    band.harmonics.depth = 0.0;
    band.type = 4;
    band.slope = 2;
    editor->BandsEdited(0, true);
    ASSERT_EQ(d.sideChain.equalizer.GetBandCount(), 3);
    const double one = SectionGainDb(d.sideChain, 0, 4000.0);
    EXPECT_LT(one, -3.0);
    EXPECT_NEAR(SectionGainDb(d.sideChain, 1, 4000.0), one, 1e-9);
    EXPECT_NEAR(SectionGainDb(d.sideChain, 2, 4000.0), one, 1e-9);
    EXPECT_NEAR(SideChainGain(d.sideChain, 4000.0), 3.0 * one, 0.3);

    // Six bands with sixteen harmonics each, a semitone apart: 102 sections, and a detector's
    // channel made before the edit filters with every one of them.
    for (int32_t i = 0; i < content->GetBandCount(); ++i)
    {
        ZeEqualizerBand& b = content->GetBand(i);
        b.enabled = true;
        b.muted = false;
        b.type = 0;
        b.slope = 0;
        b.gain = 3.0;
        b.q = 0.1;
        b.frequency = std::log10(40.0 * (1 << i));
        b.harmonics.depth = 1.0;
        b.harmonics.maxCount = 16;
        b.harmonics.interval = 1.0;
        b.harmonics.linear = 0;
    }
    editor->BandsEdited(0, true);
    ASSERT_EQ(d.sideChain.equalizer.GetBandCount(), 6 * 17);
    double all = 0.0;
    for (int32_t s = 0; s < 6 * 17; ++s)
        all += SectionGainDb(d.sideChain, s, 1280.0);
    EXPECT_GT(all, 6.0);
    EXPECT_NEAR(SideChainGain(d.sideChain, 1280.0), all, 0.3);
}

// A damaged stored band loads within the ranges of the band's parameters (a NaN at the maximum, as
// every stored double of a parameter; a NaN Q as the default): a harmonic depth that is not a
// number once made every section of the side chain NaN.
// The slope and the maximal harmonic count come from the file as plain integers; a damaged one
// loads within what the band offers ("1" to "10", 1 to 16 harmonics) instead of driving the
// filter design with thousands of sections or none at all.
TEST(ZeEqualizerStoreTest, DamagedSlopeAndHarmonicCountLoadWithinTheBandsChoices)
{
    struct Case
    {
        const char* key;
        const char* text;
        int32_t slope, maxCount;
    };
    const Case cases[] = {
        {"Order", "4", 4, 16},
        {"Order", "-3", 0, 16},
        {"Order", "100000", 9, 16},
        {"Harmonics.MaxCount", "5", 0, 5},
        {"Harmonics.MaxCount", "0", 0, 1},
        {"Harmonics.MaxCount", "-7", 0, 1},
        {"Harmonics.MaxCount", "2147483647", 0, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        StoredEqualizer loaded;
        LoadPointWith(loaded, c.key, c.text);
        const ZeEqualizerBand& band = loaded.GetBand(0);
        EXPECT_EQ(band.slope, c.slope);
        EXPECT_EQ(band.harmonics.maxCount, c.maxCount);
        for (double hz : {50.0, 1000.0, 15000.0})
            EXPECT_TRUE(std::isfinite(loaded.GetMagnitude(hz))) << hz;
    }
}

TEST(ZeEqualizerStoreTest, DamagedBandValuesLoadWithinTheParametersRanges)
{
    struct Case
    {
        const char* key;
        const char* text;
        double depth, semitones, q;
    };
    const double defaultQ = 0.8746168546108434;
    const Case cases[] = {
        {"Harmonics.Depth", "nan", 1.0, 12.0, defaultQ},
        {"Harmonics.Depth", "inf", 1.0, 12.0, defaultQ},
        {"Harmonics.Depth", "-1e300", -1.0, 12.0, defaultQ},
        {"Harmonics.Depth", "0.5", 0.5, 12.0, defaultQ},
        {"Harmonics.Semitones", "0", 1.0, 1.0, defaultQ},
        {"Harmonics.Semitones", "-5", 1.0, 1.0, defaultQ},
        {"Harmonics.Semitones", "nan", 1.0, 48.0, defaultQ},
        {"Harmonics.Semitones", "1e8", 1.0, 48.0, defaultQ},
        {"q", "nan", 1.0, 12.0, defaultQ},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        StoredEqualizer loaded;
        LoadPointWith(loaded, c.key, c.text, "1");
        const ZeEqualizerBand& band = loaded.GetBand(0);
        EXPECT_EQ(band.harmonics.depth, c.depth);
        EXPECT_EQ(band.harmonics.interval, c.semitones);
        EXPECT_EQ(band.q, c.q);
        for (double hz : {50.0, 1000.0, 2000.0, 15000.0})
            EXPECT_TRUE(std::isfinite(loaded.GetMagnitude(hz))) << hz;
    }
}
