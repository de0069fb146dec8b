// Tests of the ABCD morphing pad: the start position by slot, the corner values with empty slots,
// the blend written into morphable parameters only, and the pointer handling of the handle.
#include "plugin/editors/window/ZeABCDMorphingEditor.h"

#include "../../ZeTestPlugins.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
/// The gain plug-in with one extra parameter: gain and the extra morph, the mix does not. Slots A to
/// D hold gain -12, 0 (empty: the initial state), 12 and 24 dB and extra 0.2, 0.5, 0.8 and 0.6.
struct MorphFixture
{
    // Members are built in this order and destroyed in reverse, so the window goes before the
    // scope that made it, and the reference below can bind to the plug-in of a host that already
    // exists.
    controlstest::StyledScope scope;
    ZeTestHost host{new ZeGainTestPlugin(1)};
    ZeGainTestPlugin& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Editor");
    int32_t gainIndex = -1;
    int32_t extraIndex = -1;
    int32_t mixIndex = -1;

    MorphFixture()
    {
        // The mix gets no Morphable flag. It is the control sample: a morph that touched it would
        // show in the test of the centre.
        plugin.gain.SetFlag(ZeParameterFlag::Morphable, true);
        plugin.extras[0]->SetFlag(ZeParameterFlag::Morphable, true);
        gainIndex = plugin.FindParameterObject(&plugin.gain);
        extraIndex = plugin.FindParameterObject(plugin.extras[0]);
        mixIndex = plugin.FindParameterObject(&plugin.sideChainMix);
        // Slot 1 is left out on purpose of the table, which is what keeps B empty and makes the
        // editor fall back to the initial state for that corner.
        const struct
        {
            int32_t slot;
            double gain;
            double extra;
        } slots[] = {{0, -12.0, 0.2}, {2, 12.0, 0.8}, {3, 24.0, 0.6}};
        for (const auto& s : slots)
        {
            plugin.SelectAHSlot(s.slot);
            plugin.gain.SetValue(s.gain);
            plugin.extras[0]->SetValue(s.extra);
            // The mix differs from slot to slot (0, 0.5 and 0.75 for slots 0, 2 and 3), so a blend
            // written into it by mistake could not go unnoticed.
            plugin.sideChainMix.SetValue(0.25 * s.slot);
        }
        // Slot 5 is none of the four corners. Its gain of 3 dB gives the live state a value that
        // no corner holds, so both a lost state and a missing morph can be told apart from it.
        plugin.SelectAHSlot(5);
        plugin.gain.SetValue(3.0);
        graphstest::ShowHeadless(scope, *window);
    }
    // Takes the index that FindParameterObject gave, which is also the index into the editor's
    // cornerValues, so the two can be compared directly.
    double Normalised(int32_t index) { return plugin.GetRecord(index)->parameter->GetNormalisedValue(); }
};

/// A bitmap drawer that writes down the lines, circles, filled rectangles and texts it is asked for.
class PadRecorder : public ZeDrawerToZeBitmap
{
public:
    using ZeDrawerToZeBitmap::ZeDrawerToZeBitmap;
    // Grows for the life of the recorder and is not cleared by it; a test that wants the calls of
    // a single paint makes a new recorder.
    std::vector<std::string> calls;

    // Decimal channels with the alpha last: opaque black becomes "0/0/0/255".
    static std::string Colour(ZeColor c)
    {
        return std::to_string(c.r) + "/" + std::to_string(c.g) + "/" + std::to_string(c.b) + "/" + std::to_string(c.a);
    }
    static std::string Point(ZePoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    using ZeDrawerToZeBitmap::Line;
    // The using declaration keeps the base's other Line overloads visible, which this override
    // would otherwise hide. Of the pen just the colour is written down.
    void Line(ZePoint from, ZePoint to, ZePen pen) override
    {
        calls.push_back("Line " + Point(from) + " " + Point(to) + " " + Colour(pen.color));
        ZeDrawerToZeBitmap::Line(from, to, pen);
    }
    void FillCircle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend) override
    {
        calls.push_back("FillCircle " + Point(centre) + " " + std::to_string(radius) + " " + Colour(color));
        ZeDrawerToZeBitmap::FillCircle(centre, radius, color, blend);
    }
    void Circle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend) override
    {
        calls.push_back("Circle " + Point(centre) + " " + std::to_string(radius) + " " + Colour(color));
        ZeDrawerToZeBitmap::Circle(centre, radius, color, blend);
    }
    void FillRectangle(ZeRect rect, ZeColor color, BlendMode blend) override
    {
        calls.push_back("FillRectangle " + Point({rect.x1, rect.y1}) + " " + Point({rect.x2, rect.y2}) + " " +
                        Colour(color));
        ZeDrawerToZeBitmap::FillRectangle(rect, color, blend);
    }
    // The entry holds the text, the top-left corner, the flags and the colour, such as "Text D
    // 83,83 9 0/0/0/255". The font and the far corner are left out.
    void AlignedTextOutDirect(ZeFont& font, ZeRect rect, const ZeString& text, uint8_t flags, ZeColor color,
                              BlendMode blend) override
    {
        calls.push_back("Text " + text.ToUTF8() + " " + Point({rect.x1, rect.y1}) + " " + std::to_string(flags) + " " +
                        Colour(color));
        ZeDrawerToZeBitmap::AlignedTextOutDirect(font, rect, text, flags, color, blend);
    }
};

// Compares whole entries, so a caller has to spell out the colour too. Neither the order nor the
// number of calls matters.
bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    for (const std::string& c : calls)
        if (c == call)
            return true;
    return false;
}
} // namespace

TEST(ZeABCDMorphingEditorTest, StartsAtTheCurrentSlotAndGathersTheCorners)
{
    MorphFixture f;
    const struct
    {
        int32_t slot;
        double x;
        double y;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {5, 0.5, 0.5}};
    // For the corners the slot number splits into x = slot % 2 and y = slot / 2: slot 2 gives (0,
    // 1). A slot outside A to D has no corner and starts in the middle.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        f.plugin.SelectAHSlot(c.slot);
        ZeABCDMorphingEditor editor(f.window.get(), &f.plugin);
        EXPECT_EQ(editor.id, ZeString("ZeABCDMorphingEditor"));
        EXPECT_EQ(editor.GetCaption(), ZeString("ABCD morphing"));
        EXPECT_EQ(editor.minimalClientSize, (ZeSize{300, 300}));
        EXPECT_EQ(editor.positionX, c.x);
        EXPECT_EQ(editor.positionY, c.y);
    }
    // The corners: slot B is empty and gives the initial state (gain 0 dB); the state is back after.
    f.plugin.SelectAHSlot(5);
    // Gathering needs the values of other slots than the current one; the gain of slot 5 must read
    // 3 dB again once the constructor is done.
    const double before = f.plugin.gain.GetValue();
    ZeABCDMorphingEditor editor(f.window.get(), &f.plugin);
    EXPECT_DOUBLE_EQ(f.plugin.gain.GetValue(), before);
    // Guards the indexing below. cornerValues is indexed by parameter first and then by corner, 0
    // to 3 for A to D.
    ASSERT_GT(editor.cornerValues.size(), static_cast<size_t>(f.extraIndex));
    const auto& extra = editor.cornerValues[static_cast<size_t>(f.extraIndex)];
    EXPECT_NEAR(extra[0], 0.2, 1e-9);
    EXPECT_NEAR(extra[2], 0.8, 1e-9);
    EXPECT_NEAR(extra[3], 0.6, 1e-9);
    // The decibel law is not assumed here, just that it rises: -12 dB in corner A has to lie below
    // the 0 dB of the empty corner B.
    EXPECT_LT(editor.cornerValues[static_cast<size_t>(f.gainIndex)][0],
              editor.cornerValues[static_cast<size_t>(f.gainIndex)][1]);
}

TEST(ZeABCDMorphingEditorTest, TheCentreIsTheMeanOfMorphableParameters)
{
    MorphFixture f;
    ZeABCDMorphingEditor editor(f.window.get(), &f.plugin);
    const double mixBefore = f.Normalised(f.mixIndex);
    editor.positionX = 0.5;
    editor.positionY = 0.5;
    // Writing the position fields changes nothing in the plug-in by itself; the values move when
    // ApplyMorph runs.
    editor.ApplyMorph();
    for (int32_t index : {f.gainIndex, f.extraIndex})
    {
        const auto& v = editor.cornerValues[static_cast<size_t>(index)];
        // In the middle each corner weighs a quarter, so the extra parameter gets (0.2 + 0.5 + 0.8
        // + 0.6) / 4 = 0.525. The tolerance equals the step below which the morph does not write.
        EXPECT_NEAR(f.Normalised(index), (v[0] + v[1] + v[2] + v[3]) / 4.0, 1e-5) << index;
    }
    EXPECT_DOUBLE_EQ(f.Normalised(f.mixIndex), mixBefore) << "not morphable";
    // Corner D gives slot D's values.
    editor.positionX = 1.0;
    editor.positionY = 1.0;
    editor.ApplyMorph();
    EXPECT_NEAR(f.plugin.extras[0]->GetValue(), 0.6, 1e-5);
    EXPECT_NEAR(f.plugin.gain.GetValue(), 24.0, 1e-3);
    // A difference of 1e-5 or less is not written.
    f.plugin.extras[0]->SetNormalizedValue(editor.cornerValues[static_cast<size_t>(f.extraIndex)][3] + 5e-6);
    // Read back after setting, so that any rounding by the parameter is already in the number and
    // the comparison can be exact.
    const double kept = f.plugin.extras[0]->GetNormalisedValue();
    editor.ApplyMorph();
    EXPECT_EQ(f.plugin.extras[0]->GetNormalisedValue(), kept);
    // The arguments are the corners A, B, C, D, then x and y. The middle gives (0 + 1 + 2 + 3) / 4
    // = 1.5, x alone leads to B and y alone to C.
    EXPECT_DOUBLE_EQ(ZeABCDMorphingEditor::Blend(0, 1, 2, 3, 0.5, 0.5), 1.5);
    EXPECT_DOUBLE_EQ(ZeABCDMorphingEditor::Blend(0, 1, 2, 3, 1.0, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(ZeABCDMorphingEditor::Blend(0, 1, 2, 3, 0.0, 1.0), 2.0);
}

// A morph that meets a block in progress (the processing lock held on another thread) waits for it
// and then applies the whole step, instead of dropping it.
TEST(ZeABCDMorphingEditorTest, AMorphWaitsForTheBlockInProgress)
{
    MorphFixture f;
    ZeABCDMorphingEditor editor(f.window.get(), &f.plugin);
    editor.positionX = 1.0;
    editor.positionY = 1.0;
    // The concrete type is needed for HasWaiters. A cast to a reference throws when the lock is of
    // another kind, so the test cannot go on with a null pointer.
    auto& process = dynamic_cast<ZeCriticalSectionPair::Section&>(f.plugin.GetProcessLock());
    // The two flags order the threads: the morph starts after the lock is held, and the block lets
    // go after the morph waits or has ended.
    std::atomic<bool> held{false};
    std::atomic<bool> morphEnded{false};
    std::thread block(
        [&]
        {
            ASSERT_TRUE(process.Lock(true, 1, false));
            held = true;
            // Released once the morph waits for it (or, should it not wait, once it has ended).
            while (!process.HasWaiters() && !morphEnded)
                std::this_thread::yield();
            process.Unlock(1);
        });
    // Without this wait the morph could run before the lock is taken, and the test would pass
    // without any meeting of the two.
    while (!held)
        std::this_thread::yield();
    // The exception is noted instead of let through: leaving the function while the thread is
    // still joinable would end the program in std::terminate.
    bool threw = false;
    try
    {
        editor.ApplyMorph();
    }
    catch (const ZeException&)
    {
        threw = true;
    }
    // Set on both ways out of the try block, so the thread's loop ends even when the morph failed,
    // and join can return.
    morphEnded = true;
    block.join();
    EXPECT_FALSE(threw);
    EXPECT_NEAR(f.plugin.gain.GetValue(), 24.0, 1e-3) << "corner D, applied after the block";
    EXPECT_NEAR(f.plugin.extras[0]->GetValue(), 0.6, 1e-5);
}

TEST(ZeABCDMorphingEditorTest, PointerJumpsOrDragsTheHandle)
{
    MorphFixture f;
    ZeABCDMorphingEditor editor(f.window.get(), &f.plugin);
    graphstest::ShowHeadless(f.scope, editor);
    const ZeRect r = editor.clientRect;
    // Takes a point in the editor's own coordinates and adds the window position that the message
    // carries. OnMessage is called directly, so the effect is complete when send returns.
    const auto send = [&](int32_t code, ZePoint p)
    {
        ZeControlMessage m;
        m.target = &editor;
        m.code = code;
        m.x = p.x + editor.windowPosition.x;
        m.y = p.y + editor.windowPosition.y;
        editor.OnMessage(m);
    };
    // The cursor: the move cursor over the 16 x 16 handle, the base cursor beside it.
    ZeObject* cursor = nullptr;
    // The qualified call skips the editor's override and gives the base answer, which is what the
    // points beside the handle are expected to return.
    const int32_t plain = editor.ZeControl::GetHitTestCode(ZePoint{r.x1, r.y1}, &cursor);
    const ZePoint c = editor.GetHandleCentre();
    // The handle reaches from centre - 8 to centre + 7, which makes 16 pixels and leaves no pixel
    // exactly in the middle.
    for (const ZePoint& on : {ZePoint{c.x - 8, c.y - 8}, ZePoint{c.x + 7, c.y + 7}, c})
        EXPECT_EQ(editor.GetHitTestCode(on, &cursor), 9) << on.x << "," << on.y;
    // One pixel further out on the left, right and lower side, to pin both ends of that uneven
    // range.
    for (const ZePoint& off : {ZePoint{c.x - 9, c.y}, ZePoint{c.x + 8, c.y}, ZePoint{c.x, c.y + 8}})
        EXPECT_EQ(editor.GetHitTestCode(off, &cursor), plain) << off.x << "," << off.y;
    // A press on the handle itself does not move it.
    send(ZeControlMessage::LeftDown, ZePoint{c.x + 5, c.y - 6});
    EXPECT_EQ(editor.positionX, 0.5);
    EXPECT_TRUE(editor.dragging);
    // The offset is the press minus the handle's centre, here (5, -6), and is subtracted again
    // from each later pointer position.
    EXPECT_EQ(editor.grabOffset.x, 5);
    EXPECT_EQ(editor.grabOffset.y, -6);
    EXPECT_EQ(editor.GetHitTestCode(ZePoint{r.x1, r.y1}, &cursor), 13) << "no cursor while dragging";
    // Dragging keeps the grab offset; beyond the pad it is clamped.
    send(ZeControlMessage::MouseMove, ZePoint{r.x1 + 8 + 5, r.y1 + 8 - 6});
    // Less the grab offset the pointer stands at (x1 + 8, y1 + 8), the nearest to the corner that
    // the centre can get with the whole handle inside the pad.
    EXPECT_DOUBLE_EQ(editor.positionX, 0.0);
    EXPECT_DOUBLE_EQ(editor.positionY, 0.0);
    send(ZeControlMessage::MouseMove, ZePoint{r.x2 + 100, r.y2 + 100});
    EXPECT_DOUBLE_EQ(editor.positionX, 1.0);
    EXPECT_DOUBLE_EQ(editor.positionY, 1.0);
    EXPECT_NEAR(f.plugin.extras[0]->GetValue(), 0.6, 1e-5) << "the drag applies the morph";
    send(ZeControlMessage::LeftUp, ZePoint{0, 0});
    EXPECT_FALSE(editor.dragging);
    // At (1, 1) the handle covers the bottom-right 16 x 16 pixels of the pad.
    EXPECT_EQ(editor.GetHitTestCode(ZePoint{r.x2 - 15, r.y2 - 15}, &cursor), 9);
    // The client rectangle includes its last pixel. With the centre at x2 - 7 the handle covers x2
    // - 15 to x2, so x2 - 16 is the first miss.
    EXPECT_EQ(editor.GetHitTestCode(ZePoint{r.x2, r.y2}, &cursor), 9);
    EXPECT_EQ(editor.GetHitTestCode(ZePoint{r.x2 - 16, r.y2}, &cursor), plain);
    // A press elsewhere jumps there.
    send(ZeControlMessage::LeftDown, ZePoint{r.x1 + 8, r.y2 - 7});
    // The press was at (x1 + 8, y2 - 7), which is exactly the handle's centre for the position (0,
    // 1), so no rounding enters.
    EXPECT_DOUBLE_EQ(editor.positionX, 0.0);
    EXPECT_DOUBLE_EQ(editor.positionY, 1.0);
    EXPECT_EQ(editor.grabOffset.x, 0);
    EXPECT_EQ(editor.grabOffset.y, 0);
    send(ZeControlMessage::LeftUp, ZePoint{0, 0});

    editor.positionX = 0.3;
    editor.positionY = 0.6;
    // The fields were set without a message, so the repaint has to be asked for before the frame
    // is drawn. The picture is saved for viewing and not compared.
    editor.Invalidate();
    f.scope.system.Frame(&editor);
    ZeBitmap shot = *f.scope.system.GetBackBuffer(&editor);
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("ABCDMorphingPad.png")));
}

// The pad on a 100 x 100 client: faint guides in colour 4 meeting at 49, 17-pixel corner squares
// with their letters in the middle, and the point in colour 1 whose disc is faint.
TEST(ZeABCDMorphingEditorTest, ThePadPaintsItsGuidesCornersAndPoint)
{
    MorphFixture f;
    ZeABCDMorphingEditor editor(f.window.get(), &f.plugin);
    graphstest::ShowHeadless(f.scope, editor);
    // Both corners are inclusive, so 0 to 99 is 100 pixels, and the middle of the guides is 99 / 2
    // = 49 in integers.
    editor.clientRect = ZeRect{0, 0, 99, 99};
    const ZeColor guide = editor.GetColor(4);
    const ZeColor point = editor.GetColor(1);
    ZeColor faint = guide;
    // Adding 1 lets an opaque 255 count as 256: the guides get 256 * 5 / 16 = 80 and the disc
    // below 256 * 60 / 256 = 60.
    faint.a = static_cast<uint8_t>((guide.a + 1) * 5 / 16);
    ZeColor disc = point;
    disc.a = static_cast<uint8_t>((point.a + 1) * 60 / 256);
    const std::string g = PadRecorder::Colour(guide);
    const std::string black = PadRecorder::Colour(ZeColor::FromRGBA(0, 0, 0, 255));

    struct Case
    {
        const char* name;
        double x, y;
        // The centre travels from 8 to 92, so the middle is 8 + 84 / 2 = 50, one pixel beside the
        // 49 where the guides meet.
        const char* centre;
    } cases[] = {{"middle", 0.5, 0.5, "50,50"}, {"corner A", 0.0, 0.0, "8,8"}, {"corner D", 1.0, 1.0, "92,92"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        editor.positionX = c.x;
        editor.positionY = c.y;
        ZeBitmap target;
        target.SetSize(100, 100);
        PadRecorder drawer(&target);
        editor.PaintContents(drawer);
        const std::vector<std::string>& calls = drawer.calls;
        for (const char* line : {"Line 0,0 99,99 ", "Line 0,99 99,0 ", "Line 49,0 49,99 ", "Line 0,49 99,49 "})
            EXPECT_TRUE(Has(calls, line + PadRecorder::Colour(faint))) << line;
        EXPECT_TRUE(Has(calls, "FillCircle 49,49 3 " + g));
        for (const char* square : {"0,0 16,16", "83,0 99,16", "0,83 16,99", "83,83 99,99"})
            EXPECT_TRUE(Has(calls, std::string("FillRectangle ") + square + " " + g)) << square;
        const std::string at(c.centre);
        // The point is made of three calls around one centre: a faint disc and a ring of radius 8,
        // and a solid dot of radius 2.
        EXPECT_TRUE(Has(calls, "FillCircle " + at + " 8 " + PadRecorder::Colour(disc)));
        EXPECT_TRUE(Has(calls, "Circle " + at + " 8 " + PadRecorder::Colour(point)));
        EXPECT_TRUE(Has(calls, "FillCircle " + at + " 2 " + PadRecorder::Colour(point)));
        ASSERT_NE(editor.GetFont(), nullptr);
        EXPECT_TRUE(Has(calls, "Text D 83,83 9 " + black)) << "centred both ways in its square";
    }
}

TEST(ZeABCDMorphingEditorTest, TheMorphIsKeptInSlotEOrUndone)
{
    // The message boxes are answered by the test, so the question does not wait for a user. Clear
    // drops requests left by earlier tests.
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    struct Case
    {
        const char* name;
        int32_t slot;
        // 1 keeps the morph and 2 cancels it.
        int32_t result;  // the pad's modal result
        // 0 moves the morph to slot E, 1 replaces the current slot. No question comes up for slot
        // F, which is not a corner.
        int32_t answer;  // the button of the question (-1: none asked)
        bool kept;       // the morph stays live
        int32_t current; // the slot afterwards
    } cases[] = {
        {"cancelled", 2, 2, -1, false, 2},
        {"kept in slot F", 5, 1, -1, true, 5},
        {"slot C, moved to E", 2, 1, 0, true, 4},
        {"slot C, replaced", 2, 1, 1, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MorphFixture f;
        f.plugin.SelectAHSlot(c.slot);
        const double before = f.plugin.extras[0]->GetValue();
        ZeABCDMorphingEditor editor(f.window.get(), &f.plugin);
        editor.positionX = 1.0;
        editor.positionY = 1.0;
        // The morph is written into the live plug-in right away, before the dialog is answered,
        // which is why a cancel has something to undo.
        editor.ApplyMorph();
        // Has to be set before the next call, which asks its question and acts on the answer
        // before it returns.
        ZeTestMessageBoxes::SetAnswer(c.answer);
        ZeAudioPluginEditor::Of(f.plugin).FinishAHPresetMorph(editor, c.result);
        const std::vector<ZeMessageBoxRequest> asked = ZeTestMessageBoxes::Take();
        EXPECT_EQ(asked.size(), c.answer >= 0 ? 1u : 0u);
        if (!asked.empty())
        {
            EXPECT_EQ(asked[0].buttons.size(), 2u) << "yes or no";
        }
        EXPECT_EQ(f.plugin.GetAHCurrent(), c.current);
        if (c.kept)
            EXPECT_NEAR(f.plugin.extras[0]->GetValue(), 0.6, 1e-5);
        else
            EXPECT_DOUBLE_EQ(f.plugin.extras[0]->GetValue(), before);
        if (c.current == 4)
        {
            // Slot C keeps what it held before the morph.
            f.plugin.SelectAHSlot(2);
            EXPECT_NEAR(f.plugin.extras[0]->GetValue(), 0.8, 1e-9);
        }
    }
    // The answer outlives this test, so it goes back to -1 for the tests that follow.
    ZeTestMessageBoxes::SetAnswer(-1);
}
