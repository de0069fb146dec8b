// Tests of the equalizer's editor: the response curve, dragging, wheel, double clicks, keys and the
// band menu on the bands and their parameters, the editor's life with its equalizer, and a picture.
#include "plugin/parameters/ZeEqualizerEditor.h"

#include "controls/menus/ZeMenu.h"
#include "gui/ZeControlMessage.h"
#include "plugin/core/ZeAudioPluginBase.h"
#include "plugin/parameters/ZeEqualizer.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::StyledScope;

// Key() puts these into the message's key field; the values are those of the Windows virtual-key
// codes.
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeySpace = 32;
constexpr int32_t kKeyPageUp = 33;
constexpr int32_t kKeyPageDown = 34;
constexpr int32_t kKeyLeft = 37;
constexpr int32_t kKeyUp = 38;
constexpr int32_t kKeyRight = 39;
constexpr int32_t kKeyDown = 40;

// Six bands at 48 kHz with their parameters, shown in an editor of 480 x 300.
struct EqWindow
{
    // Held by reference and used again in the destructor, so the tests declare the scope before
    // the EqWindow and it is destroyed after it.
    StyledScope& scope;
    // Members are destroyed in reverse order: the window goes before the equalizer, and the
    // equalizer before the plug-in whose address its parameters were given.
    ZeAudioPluginBase plugin;
    ZeEqualizer eq;
    std::unique_ptr<ZeControl> window;
    // Raw pointer from CreateEditor, which parents the editor to the window; this struct never
    // deletes it.
    ZeEqualizerEditor* editor = nullptr;
    int32_t changes = 0;

    explicit EqWindow(StyledScope& s)
        : scope(s)
        , window(s.MakeWindow("Eq"))
    {
        // SetBandCount takes no number of its own, so the wanted count has to be set before it.
        eq.SetWantedBandCount(6);
        eq.SetBandCount(true);
        eq.CreateBandParameters(&plugin, ZeString());
        // The rate has to be known before UpdateFilters, since without one the curve has no
        // sections to show.
        eq.SetSampleRate(48000.0);
        eq.UpdateFilters(false);
        editor = eq.CreateEditor(window.get());
        // The minimal size must be in place before LayoutWindow, because the plot's scales and the
        // handle positions used below come from that layout.
        editor->minimalClientSize = ZeSize{480, 300};
        window->SetOverlayControl(editor);
        // The root serves as the key of this subscription; the destructor hands in the same key to
        // take it off again.
        editor->ChangeEvent.AddHandler(&scope.root, [this](ZeControlEventArgs&) { ++changes; });
        s.system.CreateNativeWindow(window.get());
        window->LayoutWindow();
        Paint();
    }
    // The handler captures this, so it has to go before the object does. The destructor's body
    // runs ahead of the members' destruction, so the editor still exists here.
    ~EqWindow() { editor->ChangeEvent.RemoveHandlersOf(&scope.root); }

    // Draws a frame and then brings the handles' mapping up to date with it. A test that writes to
    // a band directly calls this before it asks Handle() for the band's position.
    ZeBitmap* Paint()
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        editor->handles.UpdateTransform(*editor);
        return scope.system.GetBackBuffer(window.get());
    }
    // Hands the message straight to the handles rather than to the editor, so the answer is
    // theirs: 1 when they took it, 0 when it is left to the editor. The queue is run before
    // returning, so changes that were posted have arrived when the caller looks at them.
    int32_t Send(int32_t code, ZePoint at, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        ZeControlMessage m = controlstest::Message(code, at.x, at.y, modifiers);
        m.wheelDelta = wheel;
        const int32_t answer = editor->handles.OnMessage(*editor, m);
        ZeGlobalEventQueue().Run();
        return answer;
    }
    // Unlike Send, this goes through the editor's own OnMessage and does not run the event queue.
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
    // Held by pointer so that the test can destroy the equalizer while the window and both editors
    // are still there.
    auto eq = std::make_unique<ZeEqualizer>();
    eq->SetWantedBandCount(4);
    eq->SetBandCount(true);
    auto window = scope.MakeWindow("Eq");
    ZeEqualizerEditor* editor = eq->CreateEditor(window.get());
    EXPECT_EQ(editor->id.ToUTF8(), "EqEditor");
    EXPECT_EQ(eq->GetEditor(), editor);
    EXPECT_EQ(editor->parent, window.get());
    // The horizontal axis holds the base-10 logarithm of the frequency: 20 Hz is about 1.301, 1000
    // Hz is 3.0 and 20000 Hz is about 4.301. The vertical axis is in decibels.
    EXPECT_DOUBLE_EQ(editor->xMinimum, std::log10(20.0));
    EXPECT_DOUBLE_EQ(editor->xMaximum, std::log10(20000.0));
    EXPECT_DOUBLE_EQ(editor->yMinimum, -24.0);
    EXPECT_DOUBLE_EQ(editor->yMaximum, 24.0);
    EXPECT_EQ(editor->GetXValueText(3.0).ToUTF8(), ZeEqualizer::FrequencyText(3.0).ToUTF8());

    // A second editor replaces the first, which then shows nothing.
    ZeEqualizerEditor* second = eq->CreateEditor(window.get());
    EXPECT_EQ(eq->GetEditor(), second);
    // The first editor is cut off from the equalizer but not deleted, so its pointer may still be
    // used here.
    EXPECT_EQ(editor->GetEqualizer(), nullptr);
    // The equalizer going away leaves its editor empty; an editor going away is forgotten.
    eq.reset();
    EXPECT_EQ(second->GetEqualizer(), nullptr);
    // With no equalizer there are no bands to hit, and -1 stands for no band.
    EXPECT_EQ(second->handles.BandAt(ZePoint{100, 100}), -1);
    ZeEqualizer other;
    other.SetWantedBandCount(2);
    other.SetBandCount(true);
    // The opposite order to the one above: the editor dies first, and the equalizer must not keep
    // a pointer to it.
    delete other.CreateEditor(window.get());
    EXPECT_EQ(other.GetEditor(), nullptr);
}

TEST(ZeEqualizerEditor, CurveResponse)
{
    // No plug-in and no parameters are needed here: the curve reads the bands and their filters
    // directly.
    ZeEqualizer eq;
    eq.SetWantedBandCount(1);
    eq.SetBandCount(true);
    ZeEqualizerBand& band = eq.GetBand(0);
    // Type 0 is the peak, and 3.0 is 1000 Hz on the logarithmic scale.
    band.type = 0;
    band.frequency = 3.0;
    band.gain = 6.0;
    // The second argument picks a band by its index; -1 takes the whole equalizer.
    ZeEqCurveGraph whole(&eq, -1);
    ZeEqCurveGraph single(&eq, 0);
    EXPECT_FALSE(whole.CollectSections()) << "no sample rate: nothing to show";

    // The order matters: the rate, then the filters computed from it, then the sections collected
    // from the filters, and only then a response.
    eq.SetSampleRate(48000.0);
    eq.UpdateFilters(false);
    ASSERT_TRUE(whole.CollectSections());
    ASSERT_TRUE(single.CollectSections());
    EXPECT_NEAR(whole.GetResponse(3.0), 6.0, 0.01) << "the peak's gain at its frequency";
    EXPECT_NEAR(single.GetResponse(3.0), 6.0, 0.01);
    // 1.5 is about 32 Hz, some five octaves below the peak, where a little of its skirt may
    // remain; hence the wider tolerance.
    EXPECT_NEAR(whole.GetResponse(1.5), 0.0, 0.1) << "far from the peak";
    // The comparison is exact because at half the sample rate the curve returns a fixed floor in
    // place of a computed level.
    EXPECT_EQ(whole.GetResponse(std::log10(24000.0)), -200.0) << "half the sample rate";

    band.muted = true;
    eq.UpdateFilters(false);
    // The sections are collected again after the filters changed. Collecting still succeeds for a
    // muted band; it is the response that becomes exactly 0 dB.
    ASSERT_TRUE(single.CollectSections());
    EXPECT_EQ(single.GetResponse(3.0), 0.0) << "a muted band draws a flat line";
    ASSERT_TRUE(whole.CollectSections());
    EXPECT_EQ(whole.GetResponse(3.0), 0.0);
}

TEST(ZeEqualizerEditor, DragMovesTheBandAndItsParameters)
{
    StyledScope scope;
    EqWindow w(scope);
    // Band 4 (index 3) is the enabled middle band, a peak.
    const ZePoint at = w.Handle(3);
    EXPECT_EQ(w.editor->handles.BandAt(at), 3);
    // The logarithm of the frequency at the press, from which the expected positions below are
    // counted.
    const double f0 = w.Band(3).frequency;
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, at), 1);
    EXPECT_EQ(w.editor->GetSelectedBand(), 3);
    // The steps are in the band's own units: the logarithm of the frequency and decibels. dy is in
    // screen pixels, which grow downwards, so -30 is a move up.
    struct Case
    {
        const char* name;
        int32_t dx;
        int32_t dy;
        uint8_t modifiers;
        double frequencyStep;
        double gainStep;
    };
    const ZeGraphMapping& m = w.editor->handles.mapping;
    // The inverse scales turn pixels into data units. With Ctrl a tenth of the way counts, so 40
    // and -30 pixels act as 4 and -3; with Shift the vertical part is dropped.
    const Case cases[] = {
        {"plain drag", 40, -30, 0, 40 * m.xInverseScale, -30 * m.yInverseScale},
        {"Ctrl: a tenth", 40, -30, controlstest::kCtrl, 4 * m.xInverseScale, -3 * m.yInverseScale},
        {"Shift keeps the gain", 40, -30, controlstest::kShift, 40 * m.xInverseScale, 0.0},
    };
    // All cases run within one press. The drag is measured from where it began and not from the
    // previous move: the second case expects 4 pixels' worth from f0, not 40 plus 4.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        w.Send(ZeControlMessage::MouseMove, ZePoint{at.x + c.dx, at.y + c.dy}, c.modifiers);
        EXPECT_NEAR(w.Band(3).frequency, f0 + c.frequencyStep, 1e-9);
        // The gain is compared with the step itself, as the band starts at 0 dB. The Shift case
        // therefore also shows that the gain returns to its starting value.
        EXPECT_NEAR(w.Band(3).gain, c.gainStep, 1e-9);
    }
    // The Shift case left the gain at 0, so the plain position is taken up again before the
    // release; otherwise the check for a positive gain below would fail.
    w.Send(ZeControlMessage::MouseMove, ZePoint{at.x + 40, at.y - 30});
    const int32_t before = w.changes;
    ASSERT_EQ(w.Send(ZeControlMessage::LeftUp, ZePoint{at.x + 40, at.y - 30}), 1);
    EXPECT_GT(w.changes, before);
    EXPECT_GT(w.Band(3).gain, 0.0);
    EXPECT_NEAR(w.eq.GetParameterSet(3).frequency.GetValue(), w.Band(3).frequency, 1e-9);
    EXPECT_NEAR(w.eq.GetParameterSet(3).gain.GetValue(), w.Band(3).gain, 1e-9);
    // GetMagnitude takes hertz and answers with a linear factor, so both sides are converted: 6
    // dB, for instance, is 10^(6/20), about 1.995. Band 4 is the one enabled band, so its gain at
    // its centre is that of the whole equalizer.
    EXPECT_NEAR(w.eq.GetMagnitude(std::pow(10.0, w.Band(3).frequency)), std::pow(10.0, w.Band(3).gain / 20), 1e-3)
        << "the filters follow";

    // Far out of the plot the band stops at the ends of the ranges.
    w.Send(ZeControlMessage::LeftDown, w.Handle(3));
    // 5000 pixels is far more than the editor's 480 x 300, so both values would overshoot without
    // a limit.
    w.Send(ZeControlMessage::MouseMove, ZePoint{w.Handle(3).x + 5000, w.Handle(3).y - 5000});
    w.Send(ZeControlMessage::LeftUp, ZePoint{0, 0});
    EXPECT_DOUBLE_EQ(w.Band(3).frequency, std::log10(20000.0));
    EXPECT_DOUBLE_EQ(w.Band(3).gain, 24.0);

    // A high-pass has no gain: only its frequency moves.
    w.Band(1).type = 5;
    w.Band(1).gain = 0.0;
    // The type and gain were written past the editor, so the handle's position has to be refreshed
    // before it is asked for.
    w.Paint();
    const ZePoint hp = w.Handle(1);
    ASSERT_EQ(w.Send(ZeControlMessage::LeftDown, hp), 1);
    // The 40 pixels upwards would raise the gain of a peak; the exact 0.0 below shows that they
    // are ignored here.
    w.Send(ZeControlMessage::MouseMove, ZePoint{hp.x - 20, hp.y - 40});
    w.Send(ZeControlMessage::LeftUp, ZePoint{hp.x - 20, hp.y - 40});
    EXPECT_EQ(w.Band(1).gain, 0.0);
    EXPECT_LT(w.Band(1).frequency, 2.5);

    // A press beside every handle selects nothing and leaves the press to the editor.
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDown, ZePoint{w.editor->plotRect.x1 + 2, w.editor->plotRect.y1 + 2}), 0);
    // The high-pass was selected by the press before, so this also shows that a press beside the
    // handles clears a selection.
    EXPECT_EQ(w.editor->GetSelectedBand(), -1);
}

TEST(ZeEqualizerEditor, WheelAndDoubleClicks)
{
    StyledScope scope;
    EqWindow w(scope);
    const double q = w.Band(3).q;
    // A wheel notch is 120, so 240 is two notches of 0.02 each.
    EXPECT_EQ(w.Send(ZeControlMessage::Wheel, w.Handle(3), 0, 240), 1);
    EXPECT_NEAR(w.Band(3).q, q + 0.04, 1e-12);
    w.Send(ZeControlMessage::Wheel, w.Handle(3), controlstest::kCtrl, -120);
    // Ctrl makes a notch a quarter as large: 0.04 for the first turn less 0.005 for this one
    // leaves 0.035.
    EXPECT_NEAR(w.Band(3).q, q + 0.035, 1e-12);
    EXPECT_NEAR(w.eq.GetParameterSet(3).q.GetValue(), w.Band(3).q, 1e-12);
    // A hundred notches would add 2.0, well past the end of the range, so the result must be
    // exactly 1.0.
    for (int32_t i = 0; i < 100; ++i)
        w.Send(ZeControlMessage::Wheel, w.Handle(3), 0, 120);
    EXPECT_EQ(w.Band(3).q, 1.0) << "the width stops at its end";
    EXPECT_EQ(w.Send(ZeControlMessage::Wheel, ZePoint{w.editor->plotRect.x1 + 1, w.editor->plotRect.y1 + 1}, 0, 120), 0)
        << "beside the handles the wheel zooms";

    // A double click on a handle switches the band; beside them it brings the first disabled band.
    ASSERT_FALSE(w.Band(0).enabled);
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDoubleClick, w.Handle(3)), 1);
    EXPECT_FALSE(w.Band(3).enabled);
    EXPECT_FALSE(w.eq.GetParameterSet(3).enable.IsOn());
    const ZePoint empty{(w.editor->plotRect.x1 + w.editor->plotRect.x2) / 2, w.editor->plotRect.y1 + 20};
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDoubleClick, empty), 1);
    EXPECT_TRUE(w.Band(0).enabled);
    EXPECT_EQ(w.editor->GetSelectedBand(), 0);
    // The new band is placed where the click was: the mapping turns the point's x into the
    // logarithm of the frequency and, further down, its y into the gain.
    EXPECT_NEAR(w.Band(0).frequency, w.editor->handles.mapping.DataX(empty.x), 1e-9);
    EXPECT_EQ(w.Band(0).type, 2) << "a low shelf keeps its type";
    EXPECT_NEAR(w.Band(0).gain, w.editor->handles.mapping.DataY(empty.y), 1e-9);
}

TEST(ZeEqualizerEditor, KeysEditTheSelectedBand)
{
    StyledScope scope;
    EqWindow w(scope);
    const double f3 = w.Band(3).frequency;
    w.Key(kKeyLeft);
    EXPECT_EQ(w.Band(3).frequency, f3) << "no band selected: the keys go to the view";
    // With nothing selected Tab begins at the first band; Shift and Tab then step back from index
    // 0 and wrap round to index 5.
    EXPECT_EQ(w.Key(kKeyTab), 1);
    EXPECT_EQ(w.editor->GetSelectedBand(), 0);
    EXPECT_EQ(w.Key(kKeyTab, controlstest::kShift), 1);
    EXPECT_EQ(w.editor->GetSelectedBand(), 5);
    // This band is switched off, so the cases below also show that the keys edit a disabled band.
    w.editor->SelectBand(2);
    struct Case
    {
        int32_t key;
        uint8_t modifiers;
        double frequency;
        double gain;
        double q;
    };
    // An arrow moves the frequency by 0.01 of a decade, about 2.3 percent, and ten times that with
    // Shift. The gain steps are 0.5 and 3 dB, the width steps 0.02 and 0.1.
    const Case cases[] = {
        {kKeyRight, 0, 0.01, 0, 0},     {kKeyLeft, controlstest::kShift, -0.1, 0, 0},
        {kKeyUp, 0, 0, 0.5, 0},         {kKeyDown, controlstest::kShift, 0, -3.0, 0},
        {kKeyPageDown, 0, 0, 0, -0.02}, {kKeyPageUp, controlstest::kShift, 0, 0, 0.1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // A copy and not a reference: the key changes the band itself, and the difference is taken
        // against the values before it.
        const ZeEqualizerBand before = w.Band(2);
        EXPECT_EQ(w.Key(c.key, c.modifiers), 1);
        EXPECT_NEAR(w.Band(2).frequency - before.frequency, c.frequency, 1e-12);
        EXPECT_NEAR(w.Band(2).gain - before.gain, c.gain, 1e-12);
        EXPECT_NEAR(w.Band(2).q - before.q, c.q, 1e-12);
    }
    // The two gain steps added up from 0 dB: 0.5 - 3.0 = -2.5. The parameter has followed the
    // band.
    EXPECT_NEAR(w.eq.GetParameterSet(2).gain.GetValue(), -2.5, 1e-12);
    EXPECT_EQ(w.Key(kKeySpace), 1);
    EXPECT_TRUE(w.Band(2).enabled);
    EXPECT_TRUE(w.eq.GetParameterSet(2).enable.IsOn());
    EXPECT_EQ(w.Key(kKeySpace), 1);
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
    // Items with the value 0 carry no command and are left out of the comparison.
    for (int32_t i = 0; i < menu.GetCount(); ++i)
        if (menu.GetMenuItem(i)->GetValue() != 0)
            commands.push_back(menu.GetMenuItem(i)->GetValue());
    const std::vector<int64_t> expected = {1, 2, 3, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 4, 5, 6};
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(menu.GetMenuItem(1)->GetValue(), ZeEqualizerEditor::kEnable);
    EXPECT_EQ(menu.GetMenuItem(1)->GetCheck(), 1);
    EXPECT_EQ(menu.GetMenuItem(2)->GetCheck(), 0) << "not muted";

    // The arrays give the state of all six bands after the step. The steps build on one another,
    // so their order cannot be changed freely.
    struct Step
    {
        const char* name;
        int32_t band;
        int32_t command;
        bool enabled[6];
        bool muted[6];
    };
    w.Band(2).gain = 6.0;
    // Solo mutes just the other bands that are on: index 3 becomes muted, while the four disabled
    // bands keep their flags. A second solo on the same band takes the mute off again.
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
    // A type is chosen by adding its index to kTypeCommand, so this sets type 4, the low-pass.
    w.editor->RunBandCommand(2, ZeEqualizerEditor::kTypeCommand + 4);
    EXPECT_EQ(w.Band(2).type, 4);
    EXPECT_EQ(w.eq.GetParameterSet(2).type.GetIndex(), 4);
    // A second menu is built because checks and enabled states are settled while building, and the
    // band's type has changed since the first.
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
    // An unknown command and a band index beyond the six: nothing is expected afterwards except
    // that both calls return.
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
    // The bands were written directly, so the filters must be recomputed before the curve is drawn
    // from them.
    w.eq.UpdateFilters(false);
    w.editor->SelectBand(2);
    graphstest::ExpectStoredPicture(*w.Paint(), "equalizer-editor.png");
}
