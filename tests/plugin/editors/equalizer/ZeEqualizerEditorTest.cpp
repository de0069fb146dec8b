// Tests of the equalizer's editor: the response curve, dragging, wheel, double clicks, keys and the
// band menu on the bands and their parameters, the editor's life with its equalizer, and a picture.
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"

#include "controls/ZeStatic.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeValueText.h"
#include "dsp/dynamics/ZeSideChainEqualizer.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeStyledControlDrawer.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/editors/equalizer/ZeEqBandSettingsWindow.h"
#include "plugin/editors/panel/ZeCursorReadout.h"
#include "plugin/editors/panel/ZePluginEditorHelpers.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/io/ZeIoTestSupport.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using controlstest::StyledScope;

// Six bands at 48 kHz with their parameters, shown in an editor of 480 x 300.
struct EqWindow
{
    StyledScope& scope;
    ZeAudioPluginBase plugin;
    ZeEqualizer eq;
    std::unique_ptr<ZeControl> window;
    ZeEqualizerEditor* editor = nullptr;
    int32_t changes = 0;

    explicit EqWindow(StyledScope& s)
        : scope(s)
        , window(s.MakeWindow("Eq"))
    {
        eq.SetWantedBandCount(6);
        eq.SetBandCount(true);
        eq.CreateBandParameters(&plugin, ZeString());
        eq.SetSampleRate(48000.0);
        eq.UpdateFilters(false);
        editor = ZeEqualizerEditor::CreateEditor(eq, window.get());
        editor->minimalClientSize = ZeSize{480, 300};
        window->SetOverlayControl(editor);
        editor->ChangeEvent.AddHandler(&scope.root, [this](ZeControlEventArgs&) { ++changes; });
        s.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(s.system, *window);
        Paint();
    }
    ~EqWindow() { editor->ChangeEvent.RemoveHandlersOf(&scope.root); }

    ZeBitmap* Paint()
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        editor->handles.UpdateTransform(*editor);
        return scope.system.GetBackBuffer(window.get());
    }
    int32_t Send(int32_t code, ZePoint at, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        ZeControlMessage m = controlstest::Message(code, at.x, at.y, modifiers);
        m.wheelDelta = wheel;
        const int32_t answer = editor->handles.OnMessage(*editor, m);
        ZeGlobalEventQueue().Run();
        return answer;
    }
    int32_t Key(int32_t key, uint8_t modifiers = 0)
    {
        ZeControlMessage m = controlstest::Message(ZeControlMessage::KeyDown, 0, 0, modifiers);
        m.key = key;
        return editor->OnMessage(m);
    }
    ZeEqualizerBand& Band(int32_t i) { return eq.GetBand(i); }
    ZePoint Handle(int32_t i) const { return editor->handles.HandleCentre(i); }
};

} // namespace

TEST(ZeEqualizerEditor, IsTheEqualizersEditorAndLeavesWithIt)
{
    StyledScope scope;
    auto eq = std::make_unique<ZeEqualizer>();
    eq->SetWantedBandCount(4);
    eq->SetBandCount(true);
    auto window = scope.MakeWindow("Eq");
    ZeEqualizerEditor* editor = ZeEqualizerEditor::CreateEditor(*eq, window.get());
    EXPECT_EQ(editor->id.ToUTF8(), "EqEditor");
    EXPECT_EQ(ZeEqualizerEditor::Of(*eq), editor);
    EXPECT_EQ(editor->parent, window.get());
    EXPECT_DOUBLE_EQ(editor->xMinimum, std::log10(20.0));
    EXPECT_DOUBLE_EQ(editor->xMaximum, std::log10(20000.0));
    EXPECT_DOUBLE_EQ(editor->yMinimum, -24.0);
    EXPECT_DOUBLE_EQ(editor->yMaximum, 24.0);
    EXPECT_EQ(editor->GetXValueText(3.0).ToUTF8(), ZeEqualizer::FrequencyText(3.0).ToUTF8());

    // A second editor replaces the first, which then shows nothing.
    ZeEqualizerEditor* second = ZeEqualizerEditor::CreateEditor(*eq, window.get());
    EXPECT_EQ(ZeEqualizerEditor::Of(*eq), second);
    EXPECT_EQ(editor->GetEqualizer(), nullptr);
    // The equalizer going away leaves its editor empty; an editor going away is forgotten.
    eq.reset();
    EXPECT_EQ(second->GetEqualizer(), nullptr);
    EXPECT_EQ(second->handles.BandAt(ZePoint{100, 100}), -1);
    ZeEqualizer other;
    other.SetWantedBandCount(2);
    other.SetBandCount(true);
    delete ZeEqualizerEditor::CreateEditor(other, window.get());
    EXPECT_EQ(ZeEqualizerEditor::Of(other), nullptr);
}

namespace
{
// One band: a 6 dB peak at 1 kHz.
ZeEqualizerBand& OnePeak(ZeEqualizer& eq)
{
    eq.SetWantedBandCount(1);
    eq.SetBandCount(true);
    ZeEqualizerBand& band = eq.GetBand(0);
    band.type = 0;
    band.frequency = 3.0;
    band.gain = 6.0;
    return band;
}
} // namespace

TEST(ZeEqualizerEditor, CurveResponse)
{
    ZeEqualizer eq;
    ZeEqualizerBand& band = OnePeak(eq);
    ZeEqCurveGraph whole(&eq, -1);
    ZeEqCurveGraph single(&eq, 0);
    EXPECT_FALSE(whole.CollectSections()) << "no sample rate: nothing to show";

    eq.SetSampleRate(48000.0);
    eq.UpdateFilters(false);
    ASSERT_TRUE(whole.CollectSections());
    ASSERT_TRUE(single.CollectSections());
    EXPECT_NEAR(whole.GetResponse(3.0), 6.0, 0.01) << "the peak's gain at its frequency";
    EXPECT_NEAR(single.GetResponse(3.0), 6.0, 0.01);
    EXPECT_NEAR(whole.GetResponse(1.5), 0.0, 0.1) << "far from the peak";
    EXPECT_EQ(whole.GetResponse(std::log10(24000.0)), -200.0) << "half the sample rate";

    band.muted = true;
    eq.UpdateFilters(false);
    ASSERT_TRUE(single.CollectSections());
    EXPECT_EQ(single.GetResponse(3.0), 0.0) << "a muted band draws a flat line";
    ASSERT_TRUE(whole.CollectSections());
    EXPECT_EQ(whole.GetResponse(3.0), 0.0);
}

TEST(ZeEqualizerEditor, CurveFollowsItsChannelAndTheFixedCascades)
{
    ZeEqualizer eq;
    ZeEqualizerBand& band = OnePeak(eq);
    band.secondChannel = 0; // the first channel only
    eq.SetSampleRate(48000.0);
    eq.UpdateFilters(false);

    ZeEqCurveGraph first(&eq, -1);
    ZeEqCurveGraph second(&eq, -1);
    second.channel = 1;
    ZeEqCurveGraph singleSecond(&eq, 0);
    singleSecond.channel = 1;
    ASSERT_TRUE(first.CollectSections());
    ASSERT_TRUE(second.CollectSections());
    ASSERT_TRUE(singleSecond.CollectSections());
    EXPECT_NEAR(first.GetResponse(3.0), 6.0, 0.01);
    EXPECT_NEAR(second.GetResponse(3.0), 0.0, 1e-9) << "the band leaves the second channel alone";
    EXPECT_NEAR(singleSecond.GetResponse(3.0), 0.0, 1e-9);

    // An enabled fixed high-pass shapes the whole curve on every channel, not a band's own curve.
    eq.highPass.count = 1;
    eq.highPass.sections[0].Setup(ZeBiquad::HighPass, 0, 1000.0, 48000.0, 0.7071067811865476);
    eq.highPassEnabled = true;
    const double cut = 20.0 * std::log10(eq.highPass.sections[0].GetMagnitude(1000.0));
    ASSERT_LT(cut, -2.9);
    ZeEqCurveGraph single(&eq, 0);
    ASSERT_TRUE(first.CollectSections());
    ASSERT_TRUE(second.CollectSections());
    ASSERT_TRUE(single.CollectSections());
    EXPECT_NEAR(first.GetResponse(3.0), 6.0 + cut, 0.01);
    EXPECT_NEAR(second.GetResponse(3.0), cut, 0.01);
    EXPECT_NEAR(single.GetResponse(3.0), 6.0, 0.01);
    eq.highPass.count = 0;
    ASSERT_TRUE(first.CollectSections());
    EXPECT_NEAR(first.GetResponse(3.0), 6.0, 0.01) << "a cascade without sections passes everything";
    eq.highPassEnabled = false;

    // Without any section the whole curve is flat up to half the sample rate and -200 dB from there
    // on; a band's curve stays at 0 dB.
    band.enabled = false;
    eq.UpdateFilters(false);
    ASSERT_TRUE(first.CollectSections());
    ASSERT_TRUE(single.CollectSections());
    EXPECT_EQ(first.GetResponse(3.0), 0.0);
    EXPECT_EQ(first.GetResponse(std::log10(24000.0)), -200.0);
    EXPECT_EQ(single.GetResponse(std::log10(24000.0)), 0.0);
}

TEST(ZeEqualizerEditor, TheSecondChannelCurveShowsOnlyWhileABandProcessesOneChannel)
{
    StyledScope scope;
    EqWindow w(scope);
    w.Band(3).gain = 9.0;
    w.eq.UpdateFilters(false);
    const auto picture = [&w](bool second)
    {
        if (second)
            w.editor->secondCurve.flags |= ZeGraph::kVisible;
        else
            w.editor->secondCurve.flags &= static_cast<uint8_t>(~ZeGraph::kVisible);
        const ZeBitmap* bitmap = w.Paint();
        return std::vector<uint32_t>(bitmap->GetPixels(),
                                     bitmap->GetPixels() + bitmap->GetWidth() * bitmap->GetHeight());
    };
    // Pixels of a plainly red or green line (the curves of the two channels).
    const auto count = [](const std::vector<uint32_t>& pixels, int32_t channel)
    {
        int32_t n = 0;
        for (uint32_t p : pixels)
        {
            const ZeColor c = ZeColor::FromUInt32(p);
            const int32_t own = channel == 0 ? c.r : c.g, other = channel == 0 ? c.g : c.r;
            n += own > 180 && other < 80 && c.b < 80 ? 1 : 0;
        }
        return n;
    };
    const std::vector<uint32_t> one = picture(true);
    EXPECT_EQ(one, picture(false)) << "every band on both channels: one curve";
    w.Band(3).firstChannel = 0;
    w.eq.UpdateFilters(false);
    const std::vector<uint32_t> two = picture(true);
    EXPECT_NE(two, picture(false)) << "the boost on the second channel only gets its own line";
    EXPECT_GT(count(two, 0), count(one, 0) + 50) << "the first channel's curve turns red";
    EXPECT_GT(count(two, 1), count(one, 1) + 50) << "the second channel's curve is green";
}

TEST(ZeEqualizerEditor, DragMovesTheBandAndItsParameters)
{
    StyledScope scope;
    EqWindow w(scope);
    // Band 4 (index 3) is the enabled middle band, a peak.
    const ZePoint at = w.Handle(3);
    EXPECT_EQ(w.editor->handles.BandAt(at), 3);
    const double f0 = w.Band(3).frequency;
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, at), 1);
    EXPECT_EQ(w.editor->GetSelectedBand(), 3);
    // Each step moves the pointer from where the last one left it; a fine (Ctrl) step puts the
    // pointer back, so the next step starts from the same place.
    struct Case
    {
        const char* name;
        int32_t dx;
        int32_t dy;
        uint8_t modifiers;
        double frequencyStep;
        double gainStep;
        double widthStep;
    };
    const ZeGraphMapping& m = w.editor->handles.mapping;
    // Ctrl: the visible span (3 decades, 48 dB) times 0.0005 per pixel.
    const Case cases[] = {
        {"plain drag", 40, -30, 0, 40 * m.xInverseScale, -30 * m.yInverseScale, 0.0},
        {"Ctrl: fine", 20, -10, kModifierControl, 3.0 * 20 * 0.0005, 48.0 * 10 * 0.0005, 0.0},
        {"Shift keeps the frequency", 10, -10, kModifierShift, 0.0, -10 * m.yInverseScale, 0.0},
        {"Alt keeps the gain", 10, 10, kModifierAlt, 10 * m.xInverseScale, 0.0, 0.0},
    };
    ZePoint last = at;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeEqualizerBand before = w.Band(3);
        const ZePoint to{last.x + c.dx, last.y + c.dy};
        w.Send(ZeControlMessage::MouseMove, to, c.modifiers);
        EXPECT_NEAR(w.Band(3).frequency - before.frequency, c.frequencyStep, 1e-9);
        EXPECT_NEAR(w.Band(3).gain - before.gain, c.gainStep, 1e-9);
        EXPECT_NEAR(w.Band(3).q - before.q, c.widthStep, 1e-9);
        if ((c.modifiers & kModifierControl) == 0)
            last = to;
    }
    // Alt + Shift: the frequency follows the pointer, the width its vertical movement.
    const double q = w.Band(3).q;
    w.Send(ZeControlMessage::MouseMove, ZePoint{last.x + 10, last.y - 20}, kModifierAlt | kModifierShift);
    EXPECT_NEAR(w.Band(3).frequency, m.DataX(last.x + 10), 1e-9);
    EXPECT_NEAR(w.Band(3).q, q + 20 * 0.005, 1e-9);
    EXPECT_GT(w.Band(3).frequency, f0);
    w.Send(ZeControlMessage::MouseMove, ZePoint{at.x + 40, at.y - 30});
    const int32_t before = w.changes;
    ASSERT_EQ(w.Send(ZeControlMessage::LeftUp, ZePoint{at.x + 40, at.y - 30}), 1);
    EXPECT_GT(w.changes, before);
    EXPECT_GT(w.Band(3).gain, 0.0);
    EXPECT_NEAR(w.eq.GetParameterSet(3).frequency.GetValue(), w.Band(3).frequency, 1e-9);
    EXPECT_NEAR(w.eq.GetParameterSet(3).gain.GetValue(), w.Band(3).gain, 1e-9);
    EXPECT_NEAR(w.eq.GetMagnitude(std::pow(10.0, w.Band(3).frequency)), std::pow(10.0, w.Band(3).gain / 20), 1e-3)
        << "the filters follow";

    // Far out of the plot the band stops at the ends of the ranges.
    w.Send(ZeControlMessage::LeftDown, w.Handle(3));
    w.Send(ZeControlMessage::MouseMove, ZePoint{w.Handle(3).x + 5000, w.Handle(3).y - 5000});
    w.Send(ZeControlMessage::LeftUp, ZePoint{0, 0});
    EXPECT_DOUBLE_EQ(w.Band(3).frequency, std::log10(20000.0));
    EXPECT_DOUBLE_EQ(w.Band(3).gain, 24.0);

    // A high-pass has no gain: only its frequency moves.
    w.Band(1).enabled = true;
    w.Band(1).type = 5;
    w.Band(1).gain = 0.0;
    w.Paint();
    const ZePoint hp = w.Handle(1);
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, hp), 1);
    w.Send(ZeControlMessage::MouseMove, ZePoint{hp.x - 20, hp.y - 40});
    w.Send(ZeControlMessage::LeftUp, ZePoint{hp.x - 20, hp.y - 40});
    EXPECT_EQ(w.Band(1).gain, 0.0);
    EXPECT_LT(w.Band(1).frequency, 2.5);

    // A press beside every handle selects nothing and starts a rubber band.
    const ZePoint corner{w.editor->plotRect.x1 + 2, w.editor->plotRect.y1 + 2};
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDown, corner), 1);
    EXPECT_EQ(w.editor->GetSelectedBand(), -1);
    EXPECT_TRUE(w.editor->handles.GetPointerState(0).rubberBand);
    w.Send(ZeControlMessage::LeftUp, corner);

    // A press and release that move nothing tell nobody of a change.
    const int32_t still = w.changes;
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, w.Handle(3)), 1);
    w.Send(ZeControlMessage::LeftUp, w.Handle(3));
    EXPECT_EQ(w.changes, still);
}

// A band's edit announces the parameters it moved, each as it moves, and no other: a sideways drag
// its frequency alone, a move that changes nothing nobody, the wheel its width.
TEST(ZeEqualizerEditor, ABandsEditAnnouncesOnlyTheParametersThatMoved)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerBandParameters& set = w.eq.GetParameterSet(3);
    int32_t edits[ZeEqualizerBandParameters::kCount] = {};
    ZeEventReceiver listener;
    for (int32_t i = 0; i < ZeEqualizerBandParameters::kCount; ++i)
        set.Get(i)->OnEdited.AddHandler(&listener, [&edits, i](ZeParameterEventArgs&) { ++edits[i]; });
    const auto count = [&](const ZeParameter& p)
    {
        for (int32_t i = 0; i < ZeEqualizerBandParameters::kCount; ++i)
            if (set.Get(i) == &p)
                return edits[i];
        return -1;
    };
    const ZePoint at = w.Handle(3);
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, at), 1);
    w.Send(ZeControlMessage::MouseMove, ZePoint{at.x + 30, at.y});
    EXPECT_EQ(count(set.frequency), 1);
    EXPECT_EQ(count(set.gain), 0) << "a sideways drag keeps the gain";
    EXPECT_DOUBLE_EQ(set.frequency.GetAppliedPosition(), set.frequency.GetNormalisedValue());
    w.Send(ZeControlMessage::MouseMove, ZePoint{at.x + 30, at.y});
    EXPECT_EQ(count(set.frequency), 1) << "nothing moved";
    w.Send(ZeControlMessage::MouseMove, ZePoint{at.x + 50, at.y});
    w.Send(ZeControlMessage::LeftUp, ZePoint{at.x + 50, at.y});
    EXPECT_EQ(count(set.frequency), 2);
    // With the auto-mark on an edit marks the side chain changed.
    w.eq.sideChainEqualizer.autoMark = true;
    w.eq.sideChainEqualizer.changedMark = false;
    w.Send(ZeControlMessage::Wheel, w.Handle(3), 0, 120);
    EXPECT_TRUE(w.eq.sideChainEqualizer.changedMark);
    EXPECT_EQ(count(set.q), 1);
    EXPECT_EQ(count(set.gain), 0);
    EXPECT_EQ(count(set.enable), 0);
    EXPECT_EQ(count(set.type), 0);
    // The band menu: a type change announces the type, a solo of another band nothing here.
    w.editor->RunBandCommand(3, ZeEqualizerEditor::kTypeCommand + 2);
    EXPECT_EQ(count(set.type), 1);
    w.editor->RunBandCommand(4, ZeEqualizerEditor::kSolo);
    EXPECT_EQ(count(set.type), 1);
    EXPECT_EQ(count(set.enable), 0);
    for (int32_t i = 0; i < ZeEqualizerBandParameters::kCount; ++i)
        set.Get(i)->OnEdited.RemoveHandlersOf(&listener);
}

TEST(ZeEqualizerEditor, HitTestsOfHandlesAndWidthMarkers)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerGraph& h = w.editor->handles;
    // Two overlapping handles: the later one in the list answers, unless the other is selected.
    w.Band(2).enabled = true;
    w.Band(2).frequency = w.Band(3).frequency;
    w.Band(2).gain = w.Band(3).gain;
    w.Band(2).type = w.Band(3).type;
    w.Paint();
    const ZePoint at = h.HitCentre(3); // the pixel the hit tests measure from
    EXPECT_EQ(h.BandAt(at), 3);
    w.editor->SetSelectedBand(2);
    EXPECT_EQ(h.BandAt(at), 2);
    // The tolerance is half a radius beyond the handle on each axis, a square.
    const int32_t t = w.editor->ScaleWidth(h.handleSize) * 3 / 2;
    EXPECT_EQ(h.BandAt(ZePoint{at.x + t, at.y - t}), 2);
    EXPECT_EQ(h.BandAt(ZePoint{at.x + t + 1, at.y}), -1);
    // Width markers only for the selected band, within the outer offset on the handle's row.
    w.editor->SetSelectedBand(3);
    const int32_t outer = h.WidthMarkerOuter();
    EXPECT_EQ(h.WidthHandleAt(1, ZePoint{at.x - outer, at.y}, true), 3);
    EXPECT_TRUE(h.pointerSides[1]) << "left of the handle";
    EXPECT_EQ(h.WidthHandleAt(1, ZePoint{at.x + outer, at.y}, true), 3);
    EXPECT_FALSE(h.pointerSides[1]);
    EXPECT_EQ(h.WidthHandleAt(1, ZePoint{at.x + outer + 1, at.y}, true), -1);
    EXPECT_EQ(h.WidthHandleAt(-1, ZePoint{at.x + outer, at.y + w.editor->ScaleWidth(h.handleSize) + 1}, false), -1);
    w.editor->SetSelectedBand(-1);
    EXPECT_EQ(h.WidthHandleAt(-1, ZePoint{at.x + outer, at.y}, false), -1) << "an unselected band has none";
    // Dragging the right marker outward widens the band, the left one the same way outward.
    w.editor->SetSelectedBand(3);
    w.Band(3).q = 0.5;
    w.Paint();
    const ZePoint right{at.x + (h.WidthMarkerInner() + h.WidthMarkerOuter()) / 2, at.y};
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, right), 1);
    w.Send(ZeControlMessage::MouseMove, ZePoint{right.x + 10, right.y});
    w.Send(ZeControlMessage::LeftUp, ZePoint{right.x + 10, right.y});
    EXPECT_GT(w.Band(3).q, 0.5);
    const double widened = w.Band(3).q;
    const ZePoint left{2 * at.x - right.x, at.y};
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, left), 1);
    w.Send(ZeControlMessage::MouseMove, ZePoint{left.x - 10, left.y});
    w.Send(ZeControlMessage::LeftUp, ZePoint{left.x - 10, left.y});
    EXPECT_GT(w.Band(3).q, widened);
    EXPECT_DOUBLE_EQ(w.eq.GetParameterSet(3).q.GetValue(), w.Band(3).q);
    // An empty equalizer hits nothing.
    EqWindow empty(scope);
    empty.eq.SetWantedBandCount(0);
    empty.eq.SetBandCount(true);
    EXPECT_EQ(empty.editor->handles.BandAt(ZePoint{100, 100}), -1);
    EXPECT_EQ(empty.editor->handles.WidthHandleAt(-1, ZePoint{100, 100}, false), -1);
}

// The hit tests measure from the band's pixel truncated: a handle whose point falls on 0.7 of a
// pixel is painted on the next pixel but hit from the one before it.
TEST(ZeEqualizerEditor, HitTestsMeasureFromTheTruncatedPixel)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerGraph& h = w.editor->handles;
    w.editor->SetSelectedBand(3);
    const double column = std::floor(h.mapping.PixelX(w.Band(3).frequency)) + 0.7;
    w.Band(3).frequency = (column - h.mapping.xOrigin) / h.mapping.xScale - h.mapping.xOffset;
    w.Paint();
    const ZePoint painted = w.Handle(3);
    const ZePoint hit = h.HitCentre(3);
    ASSERT_EQ(hit.x, static_cast<int32_t>(std::floor(column)));
    ASSERT_EQ(painted.x, hit.x + 1);
    const int32_t t = w.editor->ScaleWidth(h.handleSize) * 3 / 2;
    EXPECT_EQ(h.BandAt(ZePoint{hit.x - t, hit.y}), 3);
    EXPECT_EQ(h.BandAt(ZePoint{hit.x + t + 1, hit.y}), -1) << "within reach of the painted pixel only";
    const int32_t outer = h.WidthMarkerOuter();
    EXPECT_EQ(h.WidthHandleAt(-1, ZePoint{hit.x - outer, hit.y}, false), 3);
    EXPECT_EQ(h.WidthHandleAt(-1, ZePoint{hit.x + outer + 1, hit.y}, false), -1);
}

// A band held by its handle or under the pointer hints its point and, for a type with a width, its
// Q; while its width marker is dragged the Q line alone is the hint, and the release clears it.
TEST(ZeEqualizerEditor, TheHintTellsTheBandsQ)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerGraph& h = w.editor->handles;
    w.Band(3).q = 0.5;
    w.Paint();
    const ZePoint at = w.Handle(3);
    const std::string point = ZeEqualizer::PointHint(w.Band(3).frequency, w.Band(3).gain).ToUTF8();
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, at), 1);
    EXPECT_EQ(w.editor->hintText.ToUTF8(), point + "\nQ 3.22");
    w.Send(ZeControlMessage::LeftUp, at);

    w.editor->SetSelectedBand(3);
    w.Paint();
    const ZePoint right{at.x + (h.WidthMarkerInner() + h.WidthMarkerOuter()) / 2, at.y};
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, right), 1);
    EXPECT_EQ(w.editor->hintText.ToUTF8(), "Q 3.22");
    w.Send(ZeControlMessage::MouseMove, ZePoint{right.x + 10, right.y});
    const std::string q = FormatFilterQLabel(w.Band(3).q, w.Band(3).type).ToUTF8();
    EXPECT_EQ(w.editor->hintText.ToUTF8(), q);
    EXPECT_NE(q, "Q 3.22");
    w.editor->mousePosition = ZePoint{right.x + 10, right.y};
    w.Paint();
    EXPECT_EQ(w.editor->hintText.ToUTF8(), q) << "each paint keeps the marker's line";
    w.Send(ZeControlMessage::LeftUp, ZePoint{right.x + 10, right.y});
    EXPECT_EQ(w.editor->hintText.ToUTF8(), "");

    // Hovering: the band under the pointer hints at each paint; beside the handles nothing does.
    w.editor->mousePosition = at;
    w.Paint()->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("equalizer-band-hint.png")));
    EXPECT_EQ(w.editor->hintText.ToUTF8(), h.BandHint(3).ToUTF8());
    EXPECT_EQ(w.editor->hintPosition, at);
    w.editor->mousePosition = ZePoint{w.editor->plotRect.x1 + 2, w.editor->plotRect.y1 + 2};
    ASSERT_LT(h.BandAt(w.editor->mousePosition), 0);
    w.Paint();
    EXPECT_EQ(w.editor->hintText.ToUTF8(), "");
    // Over the selected band's width marker: its line alone.
    w.editor->mousePosition = right;
    w.Paint();
    EXPECT_EQ(w.editor->hintText.ToUTF8(), FormatFilterQLabel(w.Band(3).q, w.Band(3).type).ToUTF8());

    // A type without a width (a first-order low-pass) has no Q line.
    w.Band(3).type = 6;
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, at), 1);
    EXPECT_EQ(w.editor->hintText.ToUTF8(), ZeEqualizer::PointHint(w.Band(3).frequency, w.Band(3).gain).ToUTF8());
    w.Send(ZeControlMessage::LeftUp, at);
}

TEST(ZeEqualizerEditor, WheelAndDoubleClicks)
{
    StyledScope scope;
    EqWindow w(scope);
    const double q = w.Band(3).q;
    // A notch changes the width by one step over the width markers' span (1/40 at 100 %), a
    // notch with Ctrl by 0.0005.
    const double notch = 1.0 / (w.editor->ScaleWidth(w.editor->handles.handleSize + 50) -
                                w.editor->ScaleWidth(w.editor->handles.handleSize + 10));
    EXPECT_EQ(w.Send(ZeControlMessage::Wheel, w.Handle(3), 0, 240), 1);
    EXPECT_NEAR(w.Band(3).q, q + 2 * notch, 1e-12);
    w.Send(ZeControlMessage::Wheel, w.Handle(3), kModifierControl, -120);
    EXPECT_NEAR(w.Band(3).q, q + 2 * notch - 0.0005, 1e-12);
    EXPECT_NEAR(w.eq.GetParameterSet(3).q.GetValue(), w.Band(3).q, 1e-12);
    for (int32_t i = 0; i < 100; ++i)
        w.Send(ZeControlMessage::Wheel, w.Handle(3), 0, 120);
    EXPECT_EQ(w.Band(3).q, 1.0) << "the width stops at its end";
    EXPECT_EQ(w.Send(ZeControlMessage::Wheel, ZePoint{w.editor->plotRect.x1 + 1, w.editor->plotRect.y1 + 1}, 0, 120), 0)
        << "beside the handles the wheel zooms";
    EXPECT_EQ(w.Send(ZeControlMessage::Wheel, w.Handle(3), kModifierAlt, 120), 0) << "Alt leaves the wheel alone";

    // A double click on a handle switches the band off and on.
    ASSERT_FALSE(w.Band(0).enabled);
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDoubleClick, w.Handle(3)), 1);
    EXPECT_FALSE(w.Band(3).enabled);
    EXPECT_FALSE(w.eq.GetParameterSet(3).enable.IsOn());
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDoubleClick, w.Handle(3)), 1);
    EXPECT_TRUE(w.Band(3).enabled);

    // Beside the handles it brings the switched-off band nearest to the pointer there, with its
    // type and its width and dynamic gain back at their defaults, ready to be dragged on.
    w.Band(1).q = 0.2;
    w.Band(1).dynamicGain = 5.0;
    const ZePoint empty{w.Handle(1).x + 5, w.editor->plotRect.y1 + 20};
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDoubleClick, empty), 1);
    EXPECT_TRUE(w.Band(1).enabled);
    EXPECT_FALSE(w.Band(0).enabled) << "not the first switched-off band, the nearest";
    EXPECT_EQ(w.editor->GetSelectedBand(), 1);
    EXPECT_NEAR(w.Band(1).frequency, w.editor->handles.mapping.DataX(empty.x), 1e-9);
    EXPECT_NEAR(w.Band(1).gain, w.editor->handles.mapping.DataY(empty.y), 1e-9);
    EXPECT_EQ(w.Band(1).q, ZeEqualizerBand::kDefaultBandwidth);
    EXPECT_EQ(w.Band(1).dynamicGain, 0.0);
    EXPECT_TRUE(w.eq.GetParameterSet(1).enable.IsOn());
    w.Send(ZeControlMessage::MouseMove, ZePoint{empty.x + 30, empty.y});
    EXPECT_NEAR(w.Band(1).frequency, w.editor->handles.mapping.DataX(empty.x + 30), 1e-9) << "the drag goes on";
    w.Send(ZeControlMessage::LeftUp, ZePoint{empty.x + 30, empty.y});
    // Every band on: a double click beside the handles does nothing.
    for (int32_t i = 0; i < 6; ++i)
        w.Band(i).enabled = true;
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDoubleClick, ZePoint{w.editor->plotRect.x1 + 3, w.editor->plotRect.y2 - 3}),
              0);
}

TEST(ZeEqualizerEditor, KeysEditTheSelectedBand)
{
    StyledScope scope;
    EqWindow w(scope);
    const double f3 = w.Band(3).frequency;
    w.Key(VK_LEFT);
    EXPECT_EQ(w.Band(3).frequency, f3) << "no band selected: the keys go to the view";
    EXPECT_EQ(w.Key(VK_TAB), 1);
    EXPECT_EQ(w.editor->GetSelectedBand(), 0);
    EXPECT_EQ(w.Key(VK_TAB, kModifierShift), 1);
    EXPECT_EQ(w.editor->GetSelectedBand(), 5);
    w.editor->SetSelectedBand(2);
    struct Case
    {
        int32_t key;
        uint8_t modifiers;
        double frequency;
        double gain;
        double q;
    };
    const Case cases[] = {
        {VK_RIGHT, 0, 0.01, 0, 0}, {VK_LEFT, kModifierShift, -0.1, 0, 0},
        {VK_UP, 0, 0, 0.5, 0},     {VK_DOWN, kModifierShift, 0, -3.0, 0},
        {VK_NEXT, 0, 0, 0, -0.02}, {VK_PRIOR, kModifierShift, 0, 0, 0.1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const ZeEqualizerBand before = w.Band(2);
        EXPECT_EQ(w.Key(c.key, c.modifiers), 1);
        EXPECT_NEAR(w.Band(2).frequency - before.frequency, c.frequency, 1e-12);
        EXPECT_NEAR(w.Band(2).gain - before.gain, c.gain, 1e-12);
        EXPECT_NEAR(w.Band(2).q - before.q, c.q, 1e-12);
    }
    EXPECT_NEAR(w.eq.GetParameterSet(2).gain.GetValue(), -2.5, 1e-12);
    EXPECT_EQ(w.Key(VK_SPACE), 1);
    EXPECT_TRUE(w.Band(2).enabled);
    EXPECT_TRUE(w.eq.GetParameterSet(2).enable.IsOn());
    EXPECT_EQ(w.Key(VK_SPACE), 1);
    EXPECT_FALSE(w.Band(2).enabled);
}

TEST(ZeEqualizerEditor, BandMenu)
{
    StyledScope scope;
    EqWindow w(scope);
    w.Band(2).enabled = true;
    ZeMenu menu(nullptr, ZeString("Menu"));
    w.editor->BuildBandMenu(menu, 2);
    std::vector<int64_t> commands;
    for (int32_t i = 0; i < menu.GetCount(); ++i)
        if (menu.GetMenuItem(i)->GetValue() != 0)
            commands.push_back(menu.GetMenuItem(i)->GetValue());
    const std::vector<int64_t> expected = {1, 2, 3, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 4, 5, 6, 7, 8};
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(menu.GetMenuItem(1)->GetValue(), ZeEqualizerEditor::kEnable);
    EXPECT_EQ(menu.GetMenuItem(1)->GetCheck(), 1);
    EXPECT_EQ(menu.GetMenuItem(2)->GetCheck(), 0) << "not muted";

    struct Step
    {
        const char* name;
        int32_t band;
        int32_t command;
        bool enabled[6];
        bool muted[6];
    };
    w.Band(2).gain = 6.0;
    const Step steps[] = {
        {"solo band 3", 2, ZeEqualizerEditor::kSolo, {0, 0, 1, 1, 0, 0}, {0, 0, 0, 1, 0, 0}},
        {"solo again restores", 2, ZeEqualizerEditor::kSolo, {0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"mute", 3, ZeEqualizerEditor::kMute, {0, 0, 1, 1, 0, 0}, {0, 0, 0, 1, 0, 0}},
        {"enable band 1", 0, ZeEqualizerEditor::kEnable, {1, 0, 1, 1, 0, 0}, {0, 0, 0, 1, 0, 0}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        w.editor->RunBandCommand(s.band, s.command);
        for (int32_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(w.Band(i).enabled, s.enabled[i]) << i;
            EXPECT_EQ(w.Band(i).muted, s.muted[i]) << i;
        }
    }
    EXPECT_FALSE(w.editor->IsSoloed(2)) << "band 1 is on and not muted";

    w.editor->RunBandCommand(2, ZeEqualizerEditor::kInvertGain);
    EXPECT_EQ(w.Band(2).gain, -6.0);
    w.editor->RunBandCommand(2, ZeEqualizerEditor::kTypeCommand + 4);
    EXPECT_EQ(w.Band(2).type, 4);
    EXPECT_EQ(w.eq.GetParameterSet(2).type.GetIndex(), 4);
    ZeMenu lowPass(nullptr, ZeString("Menu"));
    w.editor->BuildBandMenu(lowPass, 2);
    for (int32_t i = 0; i < lowPass.GetCount(); ++i)
    {
        const ZeMenuItem* item = lowPass.GetMenuItem(i);
        if (item->GetValue() == ZeEqualizerEditor::kInvertGain || item->GetValue() == ZeEqualizerEditor::kResetGain)
        {
            EXPECT_FALSE(item->IsEnabled()) << "a low-pass has no gain";
        }
        if (item->GetValue() == ZeEqualizerEditor::kTypeCommand + 4)
        {
            EXPECT_EQ(item->GetCheck(), 1);
        }
    }
    w.editor->RunBandCommand(2, ZeEqualizerEditor::kResetBand);
    EXPECT_EQ(w.Band(2).type, 0);
    EXPECT_EQ(w.Band(2).gain, 0.0);
    w.editor->RunBandCommand(2, 999);
    w.editor->RunBandCommand(17, ZeEqualizerEditor::kEnable);
}

TEST(ZeEqualizerEditor, Picture)
{
    StyledScope scope;
    EqWindow w(scope);
    // A low shelf cut, a peak boost and a switched-off high shelf; band 3 selected.
    w.Band(0).enabled = true;
    w.Band(0).gain = -6.0;
    w.Band(2).enabled = true;
    w.Band(2).gain = 9.0;
    w.Band(3).type = 9;
    w.Band(3).frequency = std::log10(5000.0);
    w.eq.UpdateFilters(false);
    w.editor->SetSelectedBand(2);
    graphstest::ExpectStoredPicture(*w.Paint(), "equalizer-editor.png");
}

// A handle's colour is its entry of the graph colour table brought to the shape colour's
// brightness (kept within 50..200), opaque when selected and at 51/256 of the graph colour's alpha
// otherwise; past the table the graph colour itself. The selected band's halo is at 60/256 of it.
TEST(ZeEqualizerEditor, HandleColoursComeFromTheGraphColourTable)
{
    const ZeColor graph = ZeColor::FromRGBA(90, 90, 90, 255);
    struct Case
    {
        const char* name;
        int32_t index;
        int32_t brightness;
        bool selected;
        int32_t largest;
        uint8_t alpha;
    } cases[] = {{"first band, selected", 0, 200, true, 200, 255},
                 {"second band, unselected", 1, 50, false, 50, 50},
                 {"tenth band", 9, 120, true, 120, 255}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeColor color = ZeEqualizerGraph::BandColor(c.index, graph, c.brightness, c.selected);
        EXPECT_EQ(std::max({color.r, color.g, color.b}), c.largest);
        EXPECT_EQ(color.a, c.alpha);
        uint8_t h = 0, sat = 0, v = 0, tableHue = 0, tableSat = 0, tableValue = 0;
        color.ToHSV(h, sat, v);
        ZeGraphColorTable()[static_cast<size_t>(c.index)].ToHSV(tableHue, tableSat, tableValue);
        EXPECT_NEAR(h, tableHue, 2) << "the table's hue";
    }
    const ZeColor past = ZeEqualizerGraph::BandColor(10, graph, 200, false);
    EXPECT_EQ(past, ZeColor::FromRGBA(90, 90, 90, 255 * 51 / 256)) << "past the table: the graph colour";
    EXPECT_EQ(ZeEqualizerGraph::HandleBrightness(ZeColor::FromRGBA(255, 255, 255, 255)), 200);
    EXPECT_EQ(ZeEqualizerGraph::HandleBrightness(ZeColor::FromRGBA(0, 0, 0, 255)), 50);
    EXPECT_EQ(ZeEqualizerGraph::HandleBrightness(ZeColor::FromRGBA(120, 30, 10, 255)), 120);
    EXPECT_EQ(ZeEqualizerGraph::HaloAlpha(255), 60);
    EXPECT_EQ(ZeEqualizerGraph::HaloAlpha(50), 11);
}

// On the screen: the selected band's disc is opaque in its colour with a halo ring around it, an
// unselected one is faint, a switched-off band keeps a ring alone, and the one-side options paint
// the width and gain markers on the side of the value only.
TEST(ZeEqualizerEditor, HandlesShowTheSelectionTheirWidthAndARingWhenOff)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerGraph& h = w.editor->handles;
    w.Band(2).enabled = true;
    w.Band(2).gain = 9.0;
    w.Band(3).q = 0.8;
    w.eq.UpdateFilters(false);
    w.editor->SetSelectedBand(3);
    const ZePoint origin = w.editor->windowPosition;
    const auto pixel = [&](const ZeBitmap& b, ZePoint p, int32_t dx = 0, int32_t dy = 0)
    { return b.GetPixel(origin.x + p.x + dx, origin.y + p.y + dy); };
    ZeBitmap shot = *w.Paint();
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("equalizer-handles.png")));
    ZeBitmap probeTarget(4, 4);
    ZeStyledControlDrawer probe(w.editor, 1);
    probe.SetTarget(&probeTarget);
    const ZeColor graph = h.GetColor(w.editor, probe);
    const int32_t brightness = ZeEqualizerGraph::HandleBrightness(probe.GetStyleColor(1));
    const auto opaque = [](ZeColor c) { return ZeColor::FromRGBA(c.r, c.g, c.b, 255); };
    ASSERT_EQ(graph.a, 255);
    const ZeColor selected = ZeEqualizerGraph::BandColor(3, graph, brightness, true);
    EXPECT_EQ(opaque(pixel(shot, w.Handle(3), 0, 2)), opaque(selected)) << "the selected disc is opaque";
    const ZeColor faint = pixel(shot, w.Handle(2), 0, 2);
    EXPECT_NE(opaque(faint), opaque(ZeEqualizerGraph::BandColor(2, graph, brightness, true))) << "unselected: faint";

    // The halo ring lies beyond the disc: without it the pixel there is the background's.
    const int32_t r = w.editor->ScaleWidth(h.handleSize);
    const ZePoint ring{w.Handle(3).x, w.Handle(3).y - r - w.editor->ScaleWidth(4)};
    h.extraOptions = 0;
    const ZeBitmap bare = *w.Paint();
    EXPECT_NE(pixel(shot, ring), pixel(bare, ring)) << "the halo";
    EXPECT_EQ(pixel(bare, w.Handle(3), 0, 2), pixel(shot, w.Handle(3), 0, 2));

    // One side: a width of 0.8 keeps the right marker only.
    const int32_t d =
        static_cast<int32_t>(std::lround(0.8 * (h.WidthMarkerOuter() - h.WidthMarkerInner()))) + h.WidthMarkerInner();
    h.markerOptions = 0;
    const ZeBitmap none = *w.Paint();
    h.markerOptions = ZeEqualizerGraph::kWidthMarkers;
    const ZeBitmap both = *w.Paint();
    h.markerOptions = ZeEqualizerGraph::kWidthMarkers | ZeEqualizerGraph::kOneSideWidth | ZeEqualizerGraph::kWidthLeft |
                      ZeEqualizerGraph::kWidthRight;
    const ZeBitmap one = *w.Paint();
    EXPECT_NE(pixel(both, w.Handle(3), -d), pixel(none, w.Handle(3), -d)) << "the left marker";
    EXPECT_NE(pixel(both, w.Handle(3), d), pixel(none, w.Handle(3), d)) << "the right marker";
    EXPECT_EQ(pixel(one, w.Handle(3), -d), pixel(none, w.Handle(3), -d)) << "no left marker on one side";
    EXPECT_EQ(pixel(one, w.Handle(3), d), pixel(both, w.Handle(3), d));
    // The gain markers likewise: a dynamic gain above 0 dB keeps the upper one.
    w.Band(3).dynamicGainEnabled = true;
    w.Band(3).dynamicGain = 12.0;
    const int32_t e =
        static_cast<int32_t>(std::lround(0.75 * (h.WidthMarkerOuter() - h.WidthMarkerInner()))) + h.WidthMarkerInner();
    const uint8_t gain = ZeEqualizerGraph::kGainHandles | ZeEqualizerGraph::kGainAbove | ZeEqualizerGraph::kGainBelow;
    h.markerOptions = 0;
    const ZeBitmap noGain = *w.Paint();
    h.markerOptions = gain;
    const ZeBitmap bothGains = *w.Paint();
    h.markerOptions = gain | ZeEqualizerGraph::kOneSideGain;
    const ZeBitmap upper = *w.Paint();
    EXPECT_NE(pixel(bothGains, w.Handle(3), 0, -e), pixel(noGain, w.Handle(3), 0, -e)) << "the upper gain marker";
    EXPECT_NE(pixel(bothGains, w.Handle(3), 0, e), pixel(noGain, w.Handle(3), 0, e)) << "the lower gain marker";
    EXPECT_EQ(pixel(upper, w.Handle(3), 0, -e), pixel(bothGains, w.Handle(3), 0, -e));
    EXPECT_EQ(pixel(upper, w.Handle(3), 0, e), pixel(noGain, w.Handle(3), 0, e)) << "no lower one on one side";
    w.Band(3).dynamicGainEnabled = false;
    h.markerOptions = ZeEqualizerGraph::kWidthMarkers;

    // Switched off: a ring alone, no markers; a double click on it switches it on again.
    const ZePoint off = w.Handle(2);
    w.Band(2).enabled = false;
    w.eq.UpdateFilters(false);
    ZeBitmap offShot = *w.Paint();
    offShot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("equalizer-handle-off.png")));
    h.markerOptions = 0;
    w.Band(2).frequency += 1.0; // away: what lies under the handle without it
    const ZeBitmap under = *w.Paint();
    w.Band(2).frequency -= 1.0;
    h.markerOptions = ZeEqualizerGraph::kWidthMarkers;
    EXPECT_EQ(pixel(offShot, off, 0, 2), pixel(under, off, 0, 2)) << "the inside of the disc is gone";
    EXPECT_NE(pixel(offShot, off, 0, r), pixel(under, off, 0, r)) << "its ring stays";
    EXPECT_EQ(h.BandAt(off), 2);
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDoubleClick, off), 1);
    EXPECT_TRUE(w.Band(2).enabled);
}

namespace
{
/// A lock that is never had.
struct RefusingLock final : ZeLock
{
    bool Lock(bool, int32_t, bool) override { return false; }
    void Unlock(int32_t) override {}
};
} // namespace

// The handles are painted under the graph's lock when it has one; one that cannot be had stops the
// painting with the lock's error, and nothing is painted without bands.
TEST(ZeEqualizerEditor, HandlesArePaintedUnderTheGraphsLock)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerGraph& h = w.editor->handles;
    EXPECT_EQ(h.lock, nullptr) << "the bands change on the GUI thread only";
    ZeBitmap target(w.window->size.width, w.window->size.height);
    ZeStyledControlDrawer drawer(w.editor, 1);
    drawer.SetTarget(&target);
    RefusingLock refusing;
    h.lock = &refusing;
    try
    {
        h.Paint(*w.editor, drawer);
        ADD_FAILURE() << "painted without the lock";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not acquire lock.");
    }
    w.eq.SetWantedBandCount(0);
    w.eq.SetBandCount(true);
    EXPECT_NO_THROW(h.Paint(*w.editor, drawer)) << "no bands: nothing to paint, no lock asked for";
    h.lock = nullptr;
}

// The gradient runs through its nine stops; between two stops each channel is mixed by the
// rounded fraction, in bytes.
TEST(ZeEqualizerEditor, GradientColorsStepThroughTheNineStops)
{
    struct Case
    {
        const char* name;
        double position;
        ZeColor expected;
    } cases[] = {{"before the start", -1.0, ZeColor::FromRGBA(80, 0, 0, 255)},
                 {"start", 0.0, ZeColor::FromRGBA(80, 0, 0, 255)},
                 {"half way to red", 0.5 / 9.0, ZeColor::FromRGBA(167, 0, 0, 254)},
                 {"second stop", 1.0 / 9.0, ZeColor::FromRGBA(255, 0, 0, 255)},
                 {"green stop", 4.0 / 9.0, ZeColor::FromRGBA(23, 184, 47, 255)},
                 {"end", 1.0, ZeColor::FromRGBA(180, 10, 238, 255)},
                 {"past the end", 3.0, ZeColor::FromRGBA(180, 10, 238, 255)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeEqCurveGraph::GradientColor(c.position), c.expected);
    }
}

// The curve's other forms on a cut and a boost: the split fill leaves the cut to the fill and draws
// the line at 0 dB there; bars in the gradient's colours step across the view, the cut's low bars
// reaching down from the baseline.
TEST(ZeEqualizerEditor, SplitFillAndGradientBars)
{
    StyledScope scope;
    EqWindow w(scope);
    w.Band(0).enabled = true;
    w.Band(0).gain = -9.0;
    w.Band(2).enabled = true;
    w.Band(2).gain = 9.0;
    w.eq.UpdateFilters(false);
    ZeEqCurveGraph& curve = w.editor->curve;
    const ZeRect plot = w.editor->plotRect;
    // Graph coordinates are the editor's; the back buffer is the window's.
    const ZePoint origin = w.editor->windowPosition;
    const auto at = [origin](const ZeBitmap& b, int32_t x, int32_t y)
    { return b.GetPixel(origin.x + x, origin.y + y); };
    const ZeBitmap plain = *w.Paint();
    // A column deep in the cut, and its rows of the curve and of 0 dB.
    int32_t column = -1;
    for (int32_t x = plot.x1 + 4; x < plot.x2 && column < 0; ++x)
        if (curve.GetResponse(curve.mapping.DataX(x)) < -6.0)
            column = x;
    ASSERT_GE(column, 0);
    const int32_t cutRow =
        static_cast<int32_t>(std::lround(curve.mapping.PixelY(curve.GetResponse(curve.mapping.DataX(column)))));
    const int32_t zeroRow = static_cast<int32_t>(std::lround(curve.mapping.PixelY(0.0)));
    curve.splitFill = true;
    ZeBitmap split = *w.Paint();
    split.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("equalizer-split-fill.png")));
    EXPECT_NE(at(split, column, cutRow), at(plain, column, cutRow)) << "no line along the cut";
    EXPECT_NE(at(split, column, zeroRow), at(plain, column, zeroRow)) << "the line at 0 dB instead";
    curve.lineFlags = 3;
    EXPECT_EQ(at(*w.Paint(), column, cutRow), at(plain, column, cutRow)) << "both parts' lines";

    curve.splitFill = false;
    curve.lineFlags = 1;
    curve.barCount = 12;
    curve.gradient = true;
    ZeBitmap bars = *w.Paint();
    bars.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("equalizer-gradient-bars.png")));
    // The first bar hangs from the baseline into the cut in the gradient's dark red, the background
    // shows between the first two bars, and no curve is drawn.
    const ZeColor first = at(bars, plot.x1 + 2, zeroRow + 3);
    EXPECT_GT(first.r, first.g);
    EXPECT_GT(first.r, first.b);
    const int32_t firstRight = static_cast<int32_t>(curve.mapping.PixelX(
        curve.mapping.DataX(plot.x1) + (curve.mapping.DataX(plot.x2 + 1) - curve.mapping.DataX(plot.x1)) / 12.0));
    EXPECT_NE(at(bars, firstRight + 1, zeroRow + 3), first) << "the gap after the first bar";
    EXPECT_NE(at(bars, column, cutRow), at(plain, column, cutRow)) << "no curve";
}

TEST(ZeEqualizerEditor, BandRowsFollowTheirBands)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Bands");
    ZeEqualizer eq;
    eq.SetWantedBandCount(3);
    eq.SetBandCount(true);
    // The rows belong to the editor's band panel: its editor shows them.
    ZeEqualizerEditor* editor = ZeEqualizerEditor::CreateEditor(eq, window.get());
    struct Row
    {
        ZeStatic* label;
        ZeControl* panel;
        ZeControl* other;
        ZeControl* gain;
        ZeControl* width;
    };
    std::vector<Row> made;
    std::vector<ZeEqBandRow> rows;
    for (int32_t i = 0; i < 3; ++i)
    {
        auto* panel = new ZeControl(window.get(), ZeString("Row"));
        Row r{new ZeStatic(panel, ZeString("Type"), ZeContentPtr()), panel, new ZeControl(panel, ZeString("Enable")),
              new ZeControl(panel, ZeString("Gain")), new ZeControl(panel, ZeString("Q"))};
        ZeEqBandRow row;
        row.typeLabel = r.label;
        row.panel = panel;
        row.controls.Add(r.other);
        row.controls.Add(r.gain);
        row.controls.Add(r.width);
        row.gainControls.Add(r.gain);
        row.widthControl = r.width;
        rows.push_back(std::move(row));
        made.push_back(r);
    }
    editor->SetBandRows(std::move(rows));
    EXPECT_EQ(editor->GetBandRowCount(), 3);

    const struct
    {
        int32_t type;
        bool enabled;
        const char* label;
        bool other, gain, width;
    } cases[] = {
        {0, true, "Peak", true, true, true},          {6, true, "LowPass6", true, false, false}, // no gain, no width
        {4, true, "LowPass", true, false, true},                                                 // a width but no gain
        {6, false, "LowPass6", false, false, false}, // a band that is off greys its whole row
        {3, false, "HighShelf", false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        for (int32_t i = 0; i < 3; ++i)
        {
            eq.GetBand(i).type = c.type;
            eq.GetBand(i).enabled = c.enabled;
        }
        // Every control starts switched the other way, so that each must be set.
        for (const Row& r : made)
            for (ZeControl* control : {r.other, r.gain, r.width})
                control->SetEnabled(!c.enabled);
        eq.RefreshBandRows();
        for (const Row& r : made)
        {
            EXPECT_EQ(r.label->GetContent(nullptr, ZeSize{}).GetText().ToUTF8(), c.label);
            EXPECT_EQ(r.other->flags.enabled, c.other);
            EXPECT_EQ(r.gain->flags.enabled, c.gain);
            EXPECT_EQ(r.width->flags.enabled, c.width);
        }
    }
    // A band change through its parameters refreshes the rows too; releasing the editor forgets them.
    ZeAudioPluginBase plugin;
    eq.CreateBandParameters(&plugin, ZeString());
    eq.GetBand(1).type = 0;
    eq.GetBand(1).enabled = true;
    eq.WriteBandParameters(1);
    ZeParameterEventArgs args{&eq.GetParameterSet(1).type};
    eq.OnBandParametersChanged(args);
    EXPECT_EQ(made[1].label->GetContent(nullptr, ZeSize{}).GetText().ToUTF8(), "Peak");
    EXPECT_TRUE(made[1].gain->flags.enabled);
    eq.ReleaseEditor();
    EXPECT_EQ(editor->GetBandRowCount(), 0);
}

TEST(ZeEqualizerEditor, BandPointImagesComeFromTheLibraryAndMissingOnesAreReported)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Eq");
    // A library with a picture for the first point and a damaged one for the third; none for the
    // second.
    ZeTestFolder folder;
    ZeBitmap red;
    red.SetSize(4, 4);
    red.Fill(ZeColor::FromRGBA(200, 40, 40, 255));
    red.SaveTGAFile(folder.ZePath("one.tga"));
    ZeWriteTestFile(folder.Path("three.tga"), "not a picture");
    ZeWriteTestFile(folder.Path("definition.xml"), "<style><resources>"
                                                   "<resource id=\"eqeqpoint1\" filename=\"one.tga\"/>"
                                                   "<resource id=\"EqEqPoint3\" filename=\"three.tga\"/>"
                                                   "</resources></style>");
    ZeResourceLibrary::BuildToFile(folder.ZePath("definition.xml"), folder.ZePath("points.zerf"));
    ZeResourceLibrary library;
    library.LoadFromFile(folder.ZePath("points.zerf"));

    std::vector<std::string> boxes;
    GetHelpHooks().showErrorBox = [&boxes](ZeControl*, const ZeContentPtr& message, const ZeString&)
    { boxes.push_back(message.GetText().ToUTF8()); };
    std::vector<ZeEqBandPointImage> points(3);
    EXPECT_EQ(ZeEqualizerEditor::LoadBandPointImages(points, window.get(), library), 1);
    GetHelpHooks().showErrorBox = nullptr;

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Cannot find requested resource (eqeqpoint2).");
    EXPECT_FALSE(boxes[1].empty());
    EXPECT_TRUE(points[0].loaded);
    EXPECT_FALSE(points[1].loaded);
    EXPECT_FALSE(points[2].loaded);
    EXPECT_TRUE(points[1].bitmap.IsEmpty());
    EXPECT_TRUE(points[2].bitmap.IsEmpty());
    // The picture is tinted in the first band's colour: a red pixel takes on its hue.
    ASSERT_EQ(points[0].bitmap.GetWidth(), 4);
    const ZeColor pixel = points[0].bitmap.GetPixel(1, 1);
    uint8_t h = 0, sat = 0, v = 0, bandHue = 0, bandSat = 0, bandValue = 0;
    pixel.ToHSV(h, sat, v);
    ZeEqualizer::GetBandColor(0).ToHSV(bandHue, bandSat, bandValue);
    EXPECT_GT(sat, 0);
    EXPECT_NEAR(h, bandHue, 2);
    EXPECT_EQ(pixel.a, 255);
}

TEST(ZeEqualizerEditor, AHandleWithAPictureIsPaintedWithIt)
{
    StyledScope scope;
    EqWindow w(scope);
    const ZeColor green = ZeColor::FromRGBA(10, 200, 30, 255);
    w.editor->handles.images.resize(2);
    w.editor->handles.images[1].bitmap.SetSize(17, 17);
    w.editor->handles.images[1].bitmap.Fill(green);
    w.editor->handles.images[1].loaded = true;
    // Band 0's picture is there but not loaded: it keeps its disc.
    w.editor->handles.images[0].bitmap.SetSize(17, 17);
    w.editor->handles.images[0].bitmap.Fill(green);
    w.Band(1).enabled = true;
    w.eq.UpdateFilters(false);
    ZeBitmap* shot = w.Paint();
    const ZePoint origin = w.editor->windowPosition;
    const ZePoint one = w.Handle(1);
    const ZePoint zero = w.Handle(0);
    EXPECT_EQ(shot->GetPixel(origin.x + one.x, origin.y + one.y + 4), green);
    EXPECT_NE(shot->GetPixel(origin.x + zero.x, origin.y + zero.y + 4), green);
}

// A picture of two frames a side shows its first cell only, at the cell's size.
TEST(ZeEqualizerEditor, AHandlePictureOfSeveralFramesShowsItsFirstCell)
{
    StyledScope scope;
    EqWindow w(scope);
    const ZeColor green = ZeColor::FromRGBA(10, 200, 30, 255);
    const ZeColor red = ZeColor::FromRGBA(220, 20, 20, 255);
    w.editor->handles.images.resize(2);
    ZeEqBandPointImage& image = w.editor->handles.images[1];
    image.bitmap.SetSize(34, 34);
    image.bitmap.Fill(red);
    image.bitmap.FillRect(ZeRect::FromSize(17, 17), green);
    image.loaded = true;
    image.frameCount = 2;
    w.Band(1).enabled = true;
    w.eq.UpdateFilters(false);
    ZeBitmap* shot = w.Paint();
    const ZePoint origin = w.editor->windowPosition;
    const ZePoint one = w.Handle(1);
    for (const ZePoint offset : {ZePoint{0, 0}, ZePoint{4, 4}, ZePoint{-4, -4}, ZePoint{-7, 7}})
    {
        SCOPED_TRACE(testing::Message() << offset.x << "," << offset.y);
        EXPECT_EQ(shot->GetPixel(origin.x + one.x + offset.x, origin.y + one.y + offset.y), green);
    }
    // The other cells stay out, beside the handle as well.
    for (const ZePoint offset : {ZePoint{12, 0}, ZePoint{0, 12}, ZePoint{12, 12}, ZePoint{-12, 0}})
    {
        SCOPED_TRACE(testing::Message() << offset.x << "," << offset.y);
        EXPECT_NE(shot->GetPixel(origin.x + one.x + offset.x, origin.y + one.y + offset.y), red);
    }
}

namespace
{
/// Counts the probe drags that ended.
struct ProbeEqualizer final : ZeSideChainEqualizer
{
    int32_t ended = 0;
    void OnProbeEnded() override { ++ended; }
};
} // namespace

TEST(ZeEqualizerEditor, TheProbeIsDraggedThroughTheCursorReadout)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Probe"));
    ProbeEqualizer eq;
    ZeCursorReadout readout(&eq);
    auto* editor = new ZeGraphEditor(window.get(), ZeString("Graph"));
    editor->minimalClientSize = ZeSize{480, 300};
    window->SetOverlayControl(editor);
    editor->AddGraph(&readout, false);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    scope.system.Frame(window.get());
    const ZeRect plot = editor->plotRect;
    ASSERT_GT(plot.x2 - plot.x1, 100);
    const auto send = [&](int32_t code, int32_t x, int32_t y, uint8_t modifiers = 0)
    {
        ZeControlMessage m =
            controlstest::Message(code, x + editor->windowPosition.x, y + editor->windowPosition.y, modifiers);
        editor->OnMessage(m);
    };
    const int32_t middle = (plot.y1 + plot.y2) / 2;

    send(ZeControlMessage::LeftDown, plot.x1 + 10, middle);
    EXPECT_FALSE(eq.probeDragging) << "a plain press without the probe switch is the editor's";
    send(ZeControlMessage::LeftUp, plot.x1 + 10, middle);

    send(ZeControlMessage::LeftDown, plot.x1, middle, kModifierShift);
    EXPECT_TRUE(eq.probeDragging) << "Shift starts a probe drag";
    EXPECT_TRUE(eq.probeMoved);
    EXPECT_NEAR(eq.probeFrequency, 20.0, 1e-9);
    EXPECT_NEAR(eq.probeLevel, 0.5, 0.01);
    struct Case
    {
        const char* name;
        int32_t x, y;
        double frequency, level;
    };
    const Case cases[] = {
        {"above the top", plot.x2, plot.y1 - 40, 20000.0, 1.0},
        {"below the bottom", plot.x2 + 40, plot.y2 + 40, 20000.0, 0.0},
        {"left of the plot", plot.x1 - 40, plot.y2, 20.0, 0.0},
        {"the middle", (plot.x1 + plot.x2 + 1) / 2, plot.y1, 20.0 * std::sqrt(1000.0), 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eq.probeMoved = false;
        send(ZeControlMessage::MouseMove, c.x, c.y);
        EXPECT_TRUE(eq.probeMoved);
        EXPECT_NEAR(eq.probeFrequency, c.frequency, c.frequency * 0.02);
        EXPECT_DOUBLE_EQ(eq.probeLevel, c.level);
    }
    send(ZeControlMessage::LeftUp, plot.x1, middle);
    EXPECT_FALSE(eq.probeDragging);
    EXPECT_EQ(eq.ended, 1);
    eq.probeMoved = false;
    send(ZeControlMessage::MouseMove, plot.x2, middle);
    EXPECT_FALSE(eq.probeMoved) << "moves after the release leave the probe";

    // With the probe switch on a plain press inside the plot drags; one outside does not.
    eq.probeSwitch = true;
    send(ZeControlMessage::LeftDown, plot.x2 + 30, middle);
    EXPECT_FALSE(eq.probeDragging);
    send(ZeControlMessage::LeftUp, plot.x2 + 30, middle);
    send(ZeControlMessage::LeftDown, plot.x2, middle);
    EXPECT_TRUE(eq.probeDragging);
    EXPECT_NEAR(eq.probeFrequency, 20000.0, 1e-6);
    send(ZeControlMessage::LeftUp, plot.x2, middle);
    EXPECT_EQ(eq.ended, 2);
    editor->RemoveAllGraphs(false, false);
}

namespace
{
/// Gives band i the first type with a gain and a dynamic gain that is on.
void MakeDynamicGainBand(EqWindow& w, int32_t i, double dynamicGain)
{
    int32_t gainType = 0;
    while (!ZeEqualizer::TypeHasGain(gainType))
        ++gainType;
    w.Band(i).type = gainType;
    w.Band(i).dynamicGainEnabled = true;
    w.Band(i).dynamicGain = dynamicGain;
}
} // namespace

// The gain handles above and below the selected band's handle, by the options' bits.
TEST(ZeEqualizerEditor, HitTestsOfGainHandles)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerGraph& h = w.editor->handles;
    MakeDynamicGainBand(w, 3, 6.0);
    w.Paint();
    w.editor->SetSelectedBand(3);
    const ZePoint at = h.HitCentre(3);
    const int32_t d = h.WidthMarkerOuter();
    const int32_t r = w.editor->ScaleWidth(h.handleSize);
    using H = ZeEqualizerGraph;
    struct Case
    {
        const char* name;
        uint8_t options;
        ZePoint point;
        int32_t expected;
    };
    const uint8_t both = H::kGainHandles | H::kGainAbove | H::kGainBelow;
    const Case cases[] = {
        {"gain handles off", H::kGainAbove | H::kGainBelow, ZePoint{at.x, at.y - d}, -1},
        {"d above", both, ZePoint{at.x, at.y - d}, 3},
        {"d + 1 above", both, ZePoint{at.x, at.y - d - 1}, -1},
        {"d below", both, ZePoint{at.x, at.y + d}, 3},
        {"below without the lower handle", H::kGainHandles | H::kGainAbove, ZePoint{at.x, at.y + 1}, -1},
        {"above without the upper handle", H::kGainHandles | H::kGainBelow, ZePoint{at.x, at.y - 1}, -1},
        {"r beside the column", both, ZePoint{at.x + r, at.y - 5}, 3},
        {"r + 1 beside the column", both, ZePoint{at.x + r + 1, at.y - 5}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        h.markerOptions = c.options;
        EXPECT_EQ(h.GainHandleAt(-1, c.point, true), c.expected);
    }
    // The side: above (true) or below (false) on request; always true with the one-side option.
    h.markerOptions = both;
    EXPECT_EQ(h.GainHandleAt(2, ZePoint{at.x, at.y + 4}, true), 3);
    EXPECT_FALSE(h.pointerSides[2]);
    EXPECT_EQ(h.GainHandleAt(2, ZePoint{at.x, at.y - 4}, true), 3);
    EXPECT_TRUE(h.pointerSides[2]);
    h.pointerSides[2] = false;
    EXPECT_EQ(h.GainHandleAt(2, ZePoint{at.x, at.y + 4}, false), 3);
    EXPECT_TRUE(h.pointerSides[2]) << "no side asked for";
    h.markerOptions = both | H::kOneSideGain;
    h.pointerSides[2] = false;
    EXPECT_EQ(h.GainHandleAt(2, ZePoint{at.x, at.y + 4}, true), 3);
    EXPECT_TRUE(h.pointerSides[2]);
    // Without a dynamic gain, or unselected: no gain handle.
    w.Band(3).dynamicGainEnabled = false;
    EXPECT_EQ(h.GainHandleAt(-1, ZePoint{at.x, at.y - 4}, true), -1);
    w.Band(3).dynamicGainEnabled = true;
    w.editor->SetSelectedBand(-1);
    EXPECT_EQ(h.GainHandleAt(-1, ZePoint{at.x, at.y - 4}, true), -1);
}

// Dragging a gain handle away from the band's handle raises its dynamic gain by 0.24 dB a pixel
// (0.005 of its 48 dB range) on either side, the hint showing that line alone; a band dragged by its
// handle adds the line to its point's hint.
TEST(ZeEqualizerEditor, DraggingAGainHandleMovesTheDynamicGain)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerGraph& h = w.editor->handles;
    MakeDynamicGainBand(w, 3, 0.0);
    h.markerOptions = ZeEqualizerGraph::kGainHandles | ZeEqualizerGraph::kGainAbove | ZeEqualizerGraph::kGainBelow;
    w.Paint();
    w.editor->SetSelectedBand(3);
    ZeBitmap* shot = w.Paint();
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("equalizer-gain-handles.png")));
    const ZePoint at = w.Handle(3);
    const int32_t inner = h.WidthMarkerInner();
    const int32_t span = h.WidthMarkerOuter() - inner;
    const int32_t e = static_cast<int32_t>(std::lround(0.5 * span)) + inner;
    const int32_t quarter = span / 4;
    const double gain = w.Band(3).gain;
    struct Case
    {
        const char* name;
        int32_t side; // -1 the upper handle, 1 the lower one
        int32_t away; // pixels moved away from the band's handle
        double gain;
    };
    const Case cases[] = {
        {"upper, away", -1, quarter, 0.24 * quarter},         {"upper, toward", -1, -quarter, -0.24 * quarter},
        {"lower, away", 1, quarter, 0.24 * quarter},          {"lower, toward", 1, -quarter, -0.24 * quarter},
        {"far beyond the outer offset", -1, 10 * span, 24.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        w.Band(3).dynamicGain = 0.0;
        ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, ZePoint{at.x, at.y + c.side * e}), 1);
        EXPECT_EQ(h.gainBand, 3);
        w.Send(ZeControlMessage::MouseMove, ZePoint{at.x, at.y + c.side * (e + c.away)});
        EXPECT_NEAR(w.Band(3).dynamicGain, c.gain, 1e-9);
        EXPECT_EQ(w.Band(3).gain, gain) << "the band's own gain stays";
        EXPECT_EQ(w.editor->hintText.ToUTF8(), ZeEqualizerGraph::GetDynamicGainText(c.gain).ToUTF8());
        const int32_t before = w.changes;
        ASSERT_EQ(w.Send(ZeControlMessage::LeftUp, ZePoint{at.x, at.y + c.side * (e + c.away)}), 1);
        EXPECT_EQ(h.gainBand, -1);
        EXPECT_GT(w.changes, before);
    }
    EXPECT_EQ(ZeEqualizerGraph::GetDynamicGainText(6.0).ToUTF8(), "Dynamic gain +6.00 dB");
    // The pointer over the gain handle: each paint hints that line alone.
    w.editor->mousePosition = ZePoint{at.x, at.y - e};
    w.Paint();
    EXPECT_EQ(w.editor->hintText.ToUTF8(), ZeEqualizerGraph::GetDynamicGainText(w.Band(3).dynamicGain).ToUTF8());

    w.Band(3).dynamicGain = 6.0;
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, at), 1);
    EXPECT_EQ(h.dragBand, 3);
    const std::string point = ZeEqualizer::PointHint(w.Band(3).frequency, w.Band(3).gain).ToUTF8();
    EXPECT_EQ(w.editor->hintText.ToUTF8(), point + "\nDynamic gain +6.00 dB");
    w.Send(ZeControlMessage::LeftUp, at);
    w.Band(3).dynamicGainEnabled = false;
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, at), 1);
    EXPECT_EQ(w.editor->hintText.ToUTF8(), point) << "no dynamic gain, no line";
    w.Send(ZeControlMessage::LeftUp, at);
}

// Every press on a band's handle, on its width marker and on its gain handle reaches that band's
// own event at once, with where it was and the modifier keys; other bands hear nothing.
TEST(ZeEqualizerEditor, PressesOnABandsHandlesReachTheBandsOwnEvents)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerGraph& h = w.editor->handles;
    MakeDynamicGainBand(w, 3, 0.0);
    h.markerOptions = ZeEqualizerGraph::kWidthMarkers | ZeEqualizerGraph::kGainHandles | ZeEqualizerGraph::kGainAbove |
                      ZeEqualizerGraph::kGainBelow;
    w.Paint();
    w.editor->SetSelectedBand(3);
    w.Paint();
    std::vector<std::string> heard;
    // Which event of which band spoke: "pressed 3" and the like, one text per event.
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(3 * w.eq.GetBandCount()));
    for (int32_t i = 0; i < w.eq.GetBandCount(); ++i)
    {
        ZeEqualizerBand& band = w.Band(i);
        const auto log = [&heard, &names, i](const char* what)
        {
            names.push_back(std::string(what) + " " + std::to_string(i));
            const std::string* name = &names.back();
            return [&heard, name](ZeEqBandPressArgs& args)
            {
                heard.push_back(*name + " band " + std::to_string(args.band) + " at " + std::to_string(args.x) + "," +
                                std::to_string(args.y) + " keys " + std::to_string(args.modifiers));
            };
        };
        band.OnPressed.AddHandler(&scope.root, log("pressed"));
        band.OnSecondHandlePressed.AddHandler(&scope.root, log("second"));
        band.OnThirdHandlePressed.AddHandler(&scope.root, log("third"));
    }
    const ZePoint at = w.Handle(3);
    const int32_t inner = h.WidthMarkerInner();
    const int32_t span = h.WidthMarkerOuter() - inner;
    const int32_t d = static_cast<int32_t>(std::lround(std::clamp(w.Band(3).q, 0.0, 1.0) * span)) + inner;
    const int32_t e = static_cast<int32_t>(std::lround(0.5 * span)) + inner;
    const auto where = [](ZePoint p) { return " at " + std::to_string(p.x) + "," + std::to_string(p.y); };
    struct Case
    {
        const char* name;
        ZePoint point;
        uint8_t modifiers;
        std::string expected;
    };
    const ZePoint onHandle = at;
    const ZePoint onWidth{at.x + d, at.y};
    const ZePoint onGain{at.x, at.y - e};
    const Case cases[] = {
        {"the handle", onHandle, 0, "pressed 3 band 3" + where(onHandle) + " keys 0"},
        {"the handle with Ctrl", onHandle, kModifierControl,
         "pressed 3 band 3" + where(onHandle) + " keys " + std::to_string(kModifierControl)},
        {"the width marker", onWidth, 0, "second 3 band 3" + where(onWidth) + " keys 0"},
        {"the gain handle", onGain, 0, "third 3 band 3" + where(onGain) + " keys 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        heard.clear();
        w.Send(ZeControlMessage::LeftDown, c.point, c.modifiers);
        w.Send(ZeControlMessage::LeftUp, c.point, c.modifiers);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], c.expected);
        w.editor->SetSelectedBand(3);
        w.Paint();
    }
    heard.clear();
    w.Send(ZeControlMessage::LeftDown, ZePoint{w.editor->plotRect.x1 + 2, w.editor->plotRect.y1 + 2});
    w.Send(ZeControlMessage::LeftUp, ZePoint{w.editor->plotRect.x1 + 2, w.editor->plotRect.y1 + 2});
    EXPECT_TRUE(heard.empty()) << "a press beside every band is no band's";
    for (int32_t i = 0; i < w.eq.GetBandCount(); ++i)
    {
        w.Band(i).OnPressed.RemoveHandlersOf(&scope.root);
        w.Band(i).OnSecondHandlePressed.RemoveHandlersOf(&scope.root);
        w.Band(i).OnThirdHandlePressed.RemoveHandlersOf(&scope.root);
    }
}

// The areas stand behind the curve as labelled bars, outlined by their colour's luminance; a
// side chain's editor reads out the frequency under the pointer where no handle is.
TEST(ZeEqualizerEditor, AreaBarsAndTheCursorReadout)
{
    StyledScope scope;
    EqWindow w(scope);
    const auto area = [&](const char* name, double fromHz, double toHz, ZeColor color, int32_t row)
    {
        auto item = std::make_unique<ZeEqArea>();
        item->name = ZeString::FromUTF8(name);
        item->minimum = std::log10(fromHz);
        item->maximum = std::log10(toHz);
        item->color = color;
        item->row = row;
        w.eq.areas.items.push_back(std::move(item));
        return w.eq.areas.items.back().get();
    };
    ZeEqArea* white = area("Low band", 30.0, 33.0, ZeColor::FromRGBA(255, 255, 255, 200), 3);
    ZeEqArea* blue = area("Low band", 500.0, 5000.0, ZeColor::FromRGBA(0, 0, 255, 200), 1);
    area("Off", 100.0, 200.0, ZeColor::FromRGBA(0, 255, 0, 200), 2)->checkState = 0;
    w.Band(2).enabled = true;
    w.Band(2).gain = 9.0;
    w.eq.UpdateFilters(false);
    ZeBitmap* shot = w.Paint();
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("equalizer-areas.png")));
    const int32_t h = w.editor->ScaleHeight(w.eq.areas.rowHeight);
    const auto pixel = [&](int32_t x, int32_t y)
    {
        const ZePoint at{x + w.editor->windowPosition.x, y + w.editor->windowPosition.y};
        return shot->GetPixels()[at.y * shot->GetWidth() + at.x] & 0xFFFFFFu;
    };
    struct Case
    {
        const char* name;
        ZeEqArea* area;
        int32_t row;
        uint32_t outline;
    };
    const Case cases[] = {{"white gets a black outline", white, 3, 0x000000u},
                          {"blue gets a white outline", blue, 1, 0xFFFFFFu}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeRect rect = w.editor->areaGraph.AreaRect(*c.area, c.row, h, false);
        EXPECT_EQ(rect.GetHeight(), h);
        EXPECT_EQ(rect.y2, w.editor->plotRect.y2 - c.row * h);
        EXPECT_EQ(pixel(rect.x1, (rect.y1 + rect.y2) / 2), c.outline);
    }

    // The readout: off in a plain editor, the frequency and its note in a side chain's.
    const ZePoint at{static_cast<int32_t>(std::lround(w.editor->handles.mapping.PixelX(3.0))),
                     w.editor->plotRect.y1 + 3};
    ASSERT_LT(w.editor->handles.BandAt(at), 0);
    w.editor->mousePosition = at;
    w.editor->hintText = ZeString();
    w.Paint();
    EXPECT_EQ(w.editor->hintText, ZeString());
    w.editor->cursorReadout = true;
    w.Paint();
    const double hz = std::pow(10.0, w.editor->handles.mapping.DataX(at.x));
    ZeString expected = FormatFrequency(hz);
    expected.Append(ZeString("\n"));
    expected.Append(FormatFrequencyAsNote(hz));
    EXPECT_EQ(w.editor->hintText.ToUTF8(), expected.ToUTF8());
    EXPECT_NEAR(hz, 1000.0, 20.0);
}

// A frequency line places a frequency on the graph by its logarithm over 20 Hz .. 20 kHz, clamped.
TEST(ZeEqualizerEditor, FrequencyLinePositions)
{
    ZeFrequencyMarkerGraph line;
    const double cases[][2] = {{20.0, 0.0}, {632.4555320336759, 0.5}, {20000.0, 1.0}, {10.0, 0.0}, {40000.0, 1.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(line.ValueToPosition(c[0]), c[1], 1e-9) << c[0];
    EXPECT_NEAR(line.PositionToValue(0.5), 632.4555320336759, 1e-9);
    EXPECT_EQ(line.ValueToPosition(0.0), 0.0);
}

// Shift clicks and the rubber band select several bands, which then move together and each show
// their markers; the selection leaves out switched-off bands.
TEST(ZeEqualizerEditor, SeveralSelectedBandsMoveTogether)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerGraph& h = w.editor->handles;
    for (int32_t i = 1; i <= 4; ++i)
        w.Band(i).enabled = true;
    w.Band(5).enabled = false;
    w.Paint();
    // A rubber band around bands 2 to 4 (indexes 1 to 3), drawn from above the left one.
    const ZePoint from{w.Handle(1).x - 5, w.editor->plotRect.y1 + 2};
    const ZePoint to{w.Handle(3).x + 5, w.editor->plotRect.y2 - 2};
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, from), 1);
    w.Send(ZeControlMessage::MouseMove, to);
    w.Paint()->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("equalizer-rubber-band.png")));
    w.Send(ZeControlMessage::LeftUp, to);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(h.IsBandSelected(i), i >= 1 && i <= 3) << i;
    EXPECT_EQ(w.editor->GetSelectedBand(), 1) << "the editor shows the first of them";
    // Each selected band has its width markers.
    const int32_t outer = h.WidthMarkerOuter();
    EXPECT_EQ(h.WidthHandleAt(-1, ZePoint{h.HitCentre(2).x + outer, h.HitCentre(2).y}, false), 2);
    EXPECT_EQ(h.WidthHandleAt(-1, ZePoint{h.HitCentre(4).x + outer, h.HitCentre(4).y}, false), -1);

    // Shift-click takes band 3 (index 2) out and puts band 5 (index 4) in; a plain press on a
    // selected band keeps the selection, and its drag moves every selected band alike.
    w.Send(ZeControlMessage::LeftDown, w.Handle(2), kModifierShift);
    w.Send(ZeControlMessage::LeftUp, w.Handle(2), kModifierShift);
    w.Send(ZeControlMessage::LeftDown, w.Handle(4), kModifierShift);
    w.Send(ZeControlMessage::LeftUp, w.Handle(4), kModifierShift);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(h.IsBandSelected(i), i == 1 || i == 3 || i == 4) << i;
    double frequency[6];
    double gain[6];
    for (int32_t i = 0; i < 6; ++i)
    {
        frequency[i] = w.Band(i).frequency;
        gain[i] = w.Band(i).gain;
    }
    const ZePoint at = w.Handle(3);
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, at), 1);
    w.Send(ZeControlMessage::MouseMove, ZePoint{at.x + 12, at.y - 20});
    const int32_t before = w.changes;
    w.Send(ZeControlMessage::LeftUp, ZePoint{at.x + 12, at.y - 20});
    EXPECT_GT(w.changes, before);
    const double dx = w.Band(3).frequency - frequency[3];
    const double dy = w.Band(3).gain - gain[3];
    EXPECT_GT(dx, 0.0);
    EXPECT_GT(dy, 0.0);
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const bool moved = i == 1 || i == 3 || i == 4;
        EXPECT_NEAR(w.Band(i).frequency - frequency[i], moved ? dx : 0.0, 1e-9);
        EXPECT_NEAR(w.Band(i).gain - gain[i], moved ? dy : 0.0, 1e-9);
        EXPECT_NEAR(w.eq.GetParameterSet(i).frequency.GetValue(), w.Band(i).frequency, 1e-9);
    }
    // A rubber band around switched-off bands only selects nothing.
    const ZePoint off{w.Handle(5).x - 5, w.editor->plotRect.y1 + 2};
    w.Send(ZeControlMessage::LeftDown, off);
    w.Send(ZeControlMessage::MouseMove, ZePoint{w.editor->plotRect.x2 - 1, w.editor->plotRect.y2 - 2});
    w.Send(ZeControlMessage::LeftUp, ZePoint{w.editor->plotRect.x2 - 1, w.editor->plotRect.y2 - 2});
    EXPECT_EQ(h.FirstSelectedBand(), -1);
    EXPECT_EQ(w.editor->GetSelectedBand(), -1);
}

// The right button: on a band it opens the band menu with the filter types, on the selected bands'
// width marker it puts their widths back, on a gain handle their dynamic gains; the cursor and the
// mouse help are the point graph's, with the filter-type line.
TEST(ZeEqualizerEditor, TheRightButtonTheCursorAndTheHelp)
{
    StyledScope scope;
    EqWindow w(scope);
    ZeEqualizerGraph& h = w.editor->handles;
    ASSERT_EQ(w.Send(ZeControlMessage::RightDown, w.Handle(3)), 1);
    ASSERT_EQ(w.Send(ZeControlMessage::RightUp, w.Handle(3)), 1);
    ASSERT_NE(w.editor->GetBandMenu(), nullptr);
    EXPECT_EQ(w.editor->GetSelectedBand(), 3);
    int32_t types = 0;
    for (int32_t i = 0; i < w.editor->GetBandMenu()->GetCount(); ++i)
    {
        const int64_t value = w.editor->GetBandMenu()->GetMenuItem(i)->GetValue();
        types += value >= ZeEqualizerEditor::kTypeCommand && value < ZeEqualizerEditor::kTypeCommand + 10 ? 1 : 0;
    }
    EXPECT_EQ(types, 10) << "the filter types";
    ZeControlEventArgs choice;
    choice.code = ZeEqualizerEditor::kTypeCommand + 2;
    w.editor->GetBandMenu()->ChosenEvent.ExecuteImmediately(choice);
    EXPECT_EQ(w.Band(3).type, 2) << "the menu's filter type";

    // Two selected bands (far enough apart for their markers to leave each other alone): a right click on one's width
    // marker resets both widths.
    w.Band(1).enabled = true;
    MakeDynamicGainBand(w, 1, 9.0);
    MakeDynamicGainBand(w, 3, -9.0);
    w.Band(1).q = 0.3;
    w.Band(3).q = 0.4;
    h.markerOptions |= ZeEqualizerGraph::kGainHandles | ZeEqualizerGraph::kGainAbove;
    w.editor->SetSelectedBand(1);
    w.Send(ZeControlMessage::LeftDown, w.Handle(3), kModifierShift);
    w.Send(ZeControlMessage::LeftUp, w.Handle(3), kModifierShift);
    ASSERT_TRUE(h.IsBandSelected(1) && h.IsBandSelected(3));
    const ZePoint marker{w.Handle(3).x + (h.WidthMarkerInner() + h.WidthMarkerOuter()) / 2, w.Handle(3).y};
    EXPECT_EQ(h.GetCursor(*w.editor, marker), 12);
    w.Send(ZeControlMessage::RightDown, marker);
    w.Send(ZeControlMessage::RightUp, marker);
    EXPECT_EQ(w.Band(1).q, ZeEqualizerBand::kDefaultBandwidth);
    EXPECT_EQ(w.Band(3).q, ZeEqualizerBand::kDefaultBandwidth);
    EXPECT_EQ(w.eq.GetParameterSet(1).q.GetValue(), ZeEqualizerBand::kDefaultBandwidth);
    const ZePoint gainHandle{w.Handle(3).x, w.Handle(3).y - h.WidthMarkerInner()};
    EXPECT_EQ(h.GetCursor(*w.editor, gainHandle), 11);
    w.Send(ZeControlMessage::RightDown, gainHandle);
    w.Send(ZeControlMessage::RightUp, gainHandle);
    EXPECT_EQ(w.Band(1).dynamicGain, 0.0);
    EXPECT_EQ(w.Band(3).dynamicGain, 0.0);

    // The cursor: over a band, while dragging, elsewhere.
    EXPECT_EQ(h.GetCursor(*w.editor, w.Handle(4)), 9);
    EXPECT_EQ(h.GetCursor(*w.editor, ZePoint{w.editor->plotRect.x1 + 2, w.editor->plotRect.y1 + 2}), -1);
    w.Send(ZeControlMessage::LeftDown, w.Handle(4));
    EXPECT_EQ(h.GetCursor(*w.editor, ZePoint{w.editor->plotRect.x1 + 2, w.editor->plotRect.y1 + 2}), 13);
    w.Send(ZeControlMessage::LeftUp, w.Handle(4));

    ZeXMLElement help(ZeString("help"));
    h.GetHelp(help);
    ZeArray<ZeXMLElement*> items;
    help.GetSubItems(ZeString("controlitem"), items);
    ASSERT_EQ(items.Count(), 5);
    EXPECT_EQ(items[0]->GetValue().ToString().ToUTF8().rfind("<control>Left mouse button</control> can be used to "
                                                             "drag a <i>point</i> or <i>point width</i>.",
                                                             0),
              0u);
    EXPECT_EQ(items[3]->GetValue().ToString().ToUTF8(),
              "<control>Mouse wheel</control> modifies a <i>point width</i>. Hold <control>Ctrl</control> for more "
              "accuracy.");
    EXPECT_EQ(items[4]->GetValue().ToString().ToUTF8(),
              "<control>Right mouse button</control> can be used to change filter type of a band.");
}
