// Tests of the colour editor, the colour buttons and the picker window: trackers, hex box, swatches,
// random colours, presets, the start box, state, Ok and Cancel of the picker, and pictures.
#include "graphs/special/ZeColorEditor.h"

#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/values/ZeTracker.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "graphs/special/ZeColorField.h"
#include "graphs/special/ZeSpecialControls.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

// These tests drive the editor through its trackers, hex box, swatches and handlers, then compare
// the bound colour, the field and the two colour boxes. Changes travel through the global event
// queue, so a test has to call Pump before it reads a change counter or the effect of a click.
// SetColor takes effect at once and posts no event. The picker test adds a script that a hook runs
// once the picker is open, while the later tests paint a swatch and the whole editor into bitmaps.
constexpr ZeColor kWhite = ZeColor::FromRGBA(255, 255, 255, 255);

// Runs the posted events, and those they post in turn.
void Pump()
{
    // The fixed number of rounds ends the loop even if a handler posts a new event on each run.
    for (int i = 0; i < 4; ++i)
        ZeGlobalEventQueue().Run();
}

// The modal button of the window with the value (1 Ok, 2 Cancel).
ZeButton* ModalButton(ZeControl& window, int32_t value)
{
    // Looks at direct children only and returns null when no button has the value, so callers have
    // to check the result.
    for (ZeControl* child : window.children)
        if (auto* b = dynamic_cast<ZeButton*>(child); b && b->modalValue == value)
            return b;
    return nullptr;
}

// Holds a shown window with an editor as its overlay and counts the editor's change events. The
// handler captures this object's address, so the object must stay where it was built for as long
// as the window lives.
struct ColorEditorEditorWindow
{
    std::unique_ptr<ZeControl> window;
    ZeColorEditor* editor = nullptr;
    int32_t changes = 0;

    ColorEditorEditorWindow(StyledScope& scope, const ZeValueRef<ZeColor>& color)
        : window(scope.MakeWindow("Editor"))
    {
        ZeRegisterSpecialControls();
        editor = new ZeColorEditor(window.get(), ZeString("ColorEditor"), color);
        window->SetOverlayControl(editor);
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
        // Added last, so that events run while the window is built and shown are not counted.
        editor->ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++changes; });
    }
    int32_t Value(int32_t tracker) const { return editor->GetTrackerValue(tracker); }
    // Writes the tracker's value through its binding and then posts the tracker's ChangeEvent by
    // hand, which is how the editor learns of the move. The position is normalized: 0.0 on tracker
    // 0 sets red to 0.
    void TrackerTo(int32_t tracker, double position)
    {
        auto* t = static_cast<ZeTracker*>(editor->trackers[tracker]);
        t->binding->SetNormalized(position);
        ZeControlEventArgs args;
        args.control = t;
        t->ChangeEvent.Post(args);
        Pump();
    }
    // The editor takes the typed text on the box's enter event, so setting the text alone is not
    // enough and the event is posted here too.
    void TypeHex(const char* text)
    {
        editor->hexEdit->SetText(ZeString::FromUTF8(text));
        ZeControlEventArgs args;
        args.control = editor->hexEdit;
        editor->hexEdit->enterEvent.Post(args);
        Pump();
    }
};

TEST(ZeColorEditor, ANewEditorShowsWhiteUntilItsOwnerSetsAColour)
{
    StyledScope scope;
    ColorEditorEditorWindow w(scope, ZeValueRef<ZeColor>());
    ZeColorEditor& e = *w.editor;
    ASSERT_EQ(e.trackers.Count(), 7);
    // The order matters beyond this test: the others address trackers by index, with 0 to 3 for
    // red, green, blue and alpha, 4 for hue, 5 for saturation and 6 for value.
    const char* ids[] = {"Red", "Green", "Blue", "Alpha", "Hue", "Saturation", "Value"};
    for (int32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(e.trackers[i]->id.ToUTF8(), ids[i]);
        // These are starting positions, not values worked out from white: a grey or white colour
        // passed to SetColor would put the saturation tracker at 0. The field likewise still has
        // its own start, hue 0 and saturation 128.
        EXPECT_EQ(w.Value(i), 255);
    }
    EXPECT_EQ(e.field->hue, 0);
    EXPECT_EQ(e.field->saturation, 128);
    EXPECT_EQ(e.GetBoundColor(), kWhite);
    EXPECT_EQ(e.colorBox->color, kWhite);
    EXPECT_EQ(e.previousBox->color, kWhite);
    EXPECT_NE(e.FindControl(ZeString("field")), nullptr);
    EXPECT_NE(e.FindControl(ZeString("hex")), nullptr);
    EXPECT_NE(e.FindControl(ZeString("20,1")), nullptr);
    EXPECT_TRUE(e.modeBoxes[0]->IsChecked());
}

TEST(ZeColorEditor, RedToZeroOnWhiteGivesCyanAndGreysAndBlackKeepHue)
{
    StyledScope scope;
    // Starts as blue so that the check after SetColor proves the editor wrote white through the
    // reference.
    ZeColor bound = ZeColor::FromRGBA(0, 0, 255, 255);
    ColorEditorEditorWindow w(scope, ZeValueRef<ZeColor>(&bound));
    ZeColorEditor& e = *w.editor;
    e.SetColor(ZeValueRef<ZeColor>(kWhite), true, true);
    EXPECT_EQ(bound, kWhite);
    // White without red is (0, 255, 255). Its largest component is 255 and its smallest 0, so
    // saturation and value are both 255.
    w.TrackerTo(0, 0.0);
    EXPECT_EQ(bound, ZeColor::FromRGBA(0, 255, 255, 255));
    EXPECT_EQ(e.hexEdit->GetText().ToUTF8(), "00FFFFFF");
    EXPECT_EQ(w.Value(5), 255);
    EXPECT_EQ(w.Value(6), 255);
    uint8_t h = 0, s = 0, v = 0;
    // The expected hue comes from ToHSV itself, so the test follows that method's rounding instead
    // of repeating it.
    bound.ToHSV(h, s, v);
    EXPECT_EQ(w.Value(4), h);
    EXPECT_EQ(e.field->hue, h);
    // The other trackers, the field and the hex box follow the move, yet the owner hears of one
    // change only.
    EXPECT_EQ(w.changes, 1);
    EXPECT_EQ(e.previousBox->color, kWhite);

    // Grey has no hue of its own, so the tracker keeps the cyan hue. Hex 80 is 128, which becomes
    // the value, and equal components give saturation 0.
    e.SetColor(ZeValueRef<ZeColor>(ZeColor::FromHexString(ZeString("808080FF"))), true, false);
    EXPECT_EQ(w.Value(4), h);
    EXPECT_EQ(w.Value(5), 0);
    EXPECT_EQ(w.Value(6), 128);
    e.SetColor(ZeValueRef<ZeColor>(ZeColor::FromRGBA(200, 30, 30, 255)), true, false);
    // Black defines neither hue nor saturation. Both are noted from a red first, so that the
    // checks below can show they survive while the value drops to 0.
    const int32_t hue = w.Value(4), saturation = w.Value(5);
    e.SetColor(ZeValueRef<ZeColor>(ZeColor::FromRGBA(0, 0, 0, 255)), true, false);
    EXPECT_EQ(w.Value(4), hue);
    EXPECT_EQ(w.Value(5), saturation);
    EXPECT_EQ(w.Value(6), 0);
    EXPECT_EQ(w.changes, 1); // SetColor posts nothing
}

TEST(ZeColorEditor, TheHexBoxReadsSixDigitsAsOpaque)
{
    struct Case
    {
        const char* text;
        ZeColor expected;
    };
    // Six digits get alpha 255, eight bring their own, here hex 80 = 128, and letter case does not
    // matter. The order helps: the last case follows one with alpha 128, so it also shows that six
    // digits reset the alpha and do not keep the old one.
    const Case cases[] = {{"ff0000", ZeColor::FromRGBA(255, 0, 0, 255)},
                          {"ff000080", ZeColor::FromRGBA(255, 0, 0, 128)},
                          {"0000FF", ZeColor::FromRGBA(0, 0, 255, 255)}};
    StyledScope scope;
    ColorEditorEditorWindow w(scope, ZeValueRef<ZeColor>());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const int32_t before = w.changes;
        w.TypeHex(c.text);
        EXPECT_EQ(w.editor->GetBoundColor(), c.expected);
        // The editor was built with an empty reference, so it holds the colour itself and both
        // getters have to agree.
        EXPECT_EQ(w.editor->GetColor(), c.expected);
        EXPECT_EQ(w.changes, before + 1);
    }
}

TEST(ZeColorEditor, RandomButtonsTakeFourStepsAndOnlyOneChangesAlpha)
{
    StyledScope scope;
    ColorEditorEditorWindow w(scope, ZeValueRef<ZeColor>());
    ZeColorEditor& e = *w.editor;
    // Alpha 77 differs from the opaque default, so a lost alpha would show after the first random
    // colour.
    e.SetColor(ZeValueRef<ZeColor>(ZeColor::FromRGBA(1, 2, 3, 77)), true, true);
    const uint64_t seed = 0x123456789ABull;
    // Replays the generator beside the editor. Each of four steps yields bits 16 to 23 of the
    // state; the first byte is alpha, then blue, green and, last, red. The state is taken by
    // reference, so that successive calls continue the same sequence.
    auto expected = [](uint64_t& state)
    {
        uint8_t b[4];
        for (uint8_t& x : b)
        {
            state = ZeRandom::Step(state);
            x = static_cast<uint8_t>((state >> 16) & 0xFF);
        }
        return ZeColor::FromRGBA(b[3], b[2], b[1], b[0]);
    };
    uint64_t state = seed;
    ZeRandom::SetState(seed);
    e.OnRandom();
    ZeColor want = expected(state);
    // The plain random button still draws the alpha byte but does not use it, so the expected
    // colour gets the old alpha back.
    want.a = 77;
    EXPECT_EQ(e.GetBoundColor(), want);
    // Equal states prove that exactly four steps were taken. Skipping the unused alpha draw would
    // shift the colours that follow.
    EXPECT_EQ(ZeRandom::GetState(), state);
    e.OnRandomWithAlpha();
    EXPECT_EQ(e.GetBoundColor(), expected(state));
    EXPECT_EQ(ZeRandom::GetState(), state);
    // Neither handler's event has been run until here; the two calls then count as two changes.
    Pump();
    EXPECT_EQ(w.changes, 2);
}

TEST(ZeColorEditor, SwatchesPaletteAndTheStartBoxSetTheColour)
{
    StyledScope scope;
    ColorEditorEditorWindow w(scope, ZeValueRef<ZeColor>());
    ZeColorEditor& e = *w.editor;
    const ZeColor start = ZeColor::FromRGBA(10, 20, 30, 40);
    e.SetColor(ZeValueRef<ZeColor>(start), true, true);
    // The swatches: nine greys, then four rows of ten saturated and ten pale colours.
    ZeArray<ZeColorButton*> swatches;
    // Collects the swatches in child order, which the indexes below depend on: 0 to 8 are the
    // greys and 9 is the first saturated colour.
    for (ZeControl* child : e.children)
        if (auto* s = dynamic_cast<ZeColorButton*>(child))
            swatches.Add(s);
    ASSERT_EQ(swatches.Count(), 9 + 80);
    // Grey i of the nine is 255 * i / 8 rounded down: 31 for i = 1, 127 for i = 4 and 255 for i =
    // 8.
    EXPECT_EQ(swatches[1]->GetColor(), ZeColor::FromRGBA(31, 31, 31, 255));
    EXPECT_EQ(swatches[8]->GetColor(), kWhite);
    EXPECT_EQ(swatches[9]->GetColor(), ZeColor::FromRGBA(255, 0, 0, 255));
    EXPECT_EQ(swatches[4]->controlType, 1);
    swatches[4]->Click();
    Pump();
    EXPECT_EQ(e.GetBoundColor(), ZeColor::FromRGBA(127, 127, 127, 255));
    // Choosing a swatch leaves the start box alone, so the colour set at the beginning can still
    // be brought back.
    EXPECT_EQ(e.previousBox->color, start);
    const int32_t before = w.changes;
    // Calls the start box's click handler directly. The whole start colour returns, including its
    // alpha of 40, and this counts as one change.
    e.OnPreviousClicked();
    Pump();
    EXPECT_EQ(e.GetBoundColor(), start);
    EXPECT_EQ(w.changes, before + 1);
}

TEST(ZeColorEditor, ModesMoveTheFieldsStripAndStateRestoresOnlyWhenAsked)
{
    StyledScope scope;
    ColorEditorEditorWindow w(scope, ZeValueRef<ZeColor>());
    ZeColorEditor& e = *w.editor;
    e.modeBoxes[2]->Toggle();
    Pump();
    EXPECT_EQ(e.field->mode, 2);
    e.SetColor(ZeValueRef<ZeColor>(ZeColor::FromRGBA(0, 255, 0, 255)), true, true);
    ZeXMLElement state;
    EXPECT_TRUE(e.SaveState(state));
    ASSERT_TRUE(state.HasAttribute(ZeHashedString("color")));
    // GetAttribute takes no name: it reads the attribute that the HasAttribute call just before it
    // found, so the two have to stay together.
    EXPECT_EQ(state.GetAttribute().ToString().ToUTF8(), "00FF00FF");
    // The stored colour is changed to blue, so that a load that takes effect can be told from one
    // that leaves the green.
    state.SetAttribute(ZeHashedString("color"), ZeVariant(ZeString("0000FFFF")));
    e.LoadState(state);
    EXPECT_EQ(e.GetBoundColor(), ZeColor::FromRGBA(0, 255, 0, 255));
    // With this flag clear the load above left the colour alone. With it set, the same state sets
    // the colour and the start box as well.
    e.flags.saveSubControlState = true;
    e.LoadState(state);
    EXPECT_EQ(e.GetBoundColor(), ZeColor::FromRGBA(0, 0, 255, 255));
    EXPECT_EQ(e.previousBox->color, ZeColor::FromRGBA(0, 0, 255, 255));
}

TEST(ZeColorEditor, PresetsStoreTheHexValueAndShowASwatchPicture)
{
    StyledScope scope;
    ColorEditorEditorWindow w(scope, ZeValueRef<ZeColor>());
    ZeColorEditor& e = *w.editor;
    e.SetColor(ZeValueRef<ZeColor>(ZeColor::FromRGBA(1, 2, 3, 4)), true, true);
    ZeXMLElement preset(ZeString("preset"));
    ZePresetObject* owner = &e.GetPresetObject();
    EXPECT_TRUE(owner->SavePreset(preset, 0, nullptr, false, ZeString()));
    ASSERT_TRUE(preset.HasAttribute(ZeHashedString("value")));
    EXPECT_EQ(preset.GetAttribute().ToString().ToUTF8(), "01020304");
    // Changes the stored value, so that loading has to bring a colour the editor does not already
    // show.
    preset.SetAttribute(ZeHashedString("value"), ZeVariant(ZeString("FF8000FF")));
    EXPECT_TRUE(owner->LoadPreset(preset, nullptr));
    EXPECT_EQ(e.GetBoundColor(), ZeColor::FromRGBA(255, 128, 0, 255));
    // Unlike a restored state, a preset leaves the start box at the colour from before the load.
    EXPECT_EQ(e.previousBox->color, ZeColor::FromRGBA(1, 2, 3, 4));
    ZeBitmap picture;
    e.GetPresetPicture(preset, picture);
    // The expected size goes through the editor's own scaling, so the check holds at other scale
    // factors too.
    EXPECT_EQ(picture.GetWidth(), e.ScaleWidth(48));
    EXPECT_EQ(picture.GetHeight(), e.ScaleHeight(24));
    EXPECT_EQ(picture.GetPixel(3, 3), ZeColor::FromRGBA(255, 128, 0, 255));
}

TEST(ZeColorEditor, TheLayoutWordBuildsAnEditorWithItsColour)
{
    StyledScope scope;
    // Has to run before LoadProperties, which can build the editor only if the layout word is
    // known.
    ZeRegisterSpecialControls();
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><coloreditor id=\"E\" color=\"FF000080\"/></window>");
    window->LoadProperties(layout);
    auto* e = dynamic_cast<ZeColorEditor*>(window->FindControl(ZeString("E")));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetBoundColor(), ZeColor::FromRGBA(255, 0, 0, 128));
    EXPECT_EQ(e->previousBox->color, ZeColor::FromRGBA(255, 0, 0, 128));
}

// ---- colour buttons and the picker ----

struct PickerScript
{
    // Counts the runs of the script; the test ends by expecting one run for Cancel and one for Ok.
    // The members are static because the hook takes a plain function, which cannot carry any data
    // of its own.
    static inline int32_t step = 0;
    static inline bool ok = false;
    // Plays the user in an open picker: sets blue, announces the change, then posts a click on Ok
    // or Cancel. SetColor posts nothing, so the ChangeEvent is posted by hand, and Pump lets the
    // preview reach the bound colour before the picker is closed.
    static void Run(ZeColorEditor& editor)
    {
        EXPECT_EQ(editor.id.ToUTF8(), "ColorEditor");
        editor.SetColor(ZeValueRef<ZeColor>(ZeColor::FromRGBA(0, 0, 255, 255)), true, false);
        ZeControlEventArgs args;
        args.control = &editor;
        editor.ChangeEvent.Post(args);
        Pump();
        ++step;
        ZeButton* button = ModalButton(editor, ok ? 1 : 2);
        ASSERT_NE(button, nullptr);
        // Clicked from inside the modal loop, as the user would.
        auto* system = static_cast<ZeHeadlessWindowSystem*>(ZeWindowSystem::GetCurrent());
        const ZeSize s = button->GetShownSize();
        // Aims at the middle of the button in window coordinates: its position plus half its shown
        // size.
        system->PostClick(&editor,
                          ZePoint{button->windowPosition.x + s.width / 2, button->windowPosition.y + s.height / 2});
    }
};

TEST(ZeColorPickerWindow, PreviewsEachChangeOkKeepsAndCancelRestores)
{
    StyledScope scope;
    ZeRegisterSpecialControls();
    // The former hook is kept and put back at the end, so that pickers opened by later tests do
    // not run this script.
    const ZeColorPickerOpenedHook previous = ZeSetColorPickerOpenedHook(&PickerScript::Run);
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeColor bound = ZeColor::FromRGBA(255, 0, 0, 255);
    auto* button = ZeColorSelectButton::ZeColorSelectButton_Bound(window.get(), ZeString("Tint"), &bound);
    window->SetOverlayControl(button);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    ZeArray<ZeColor> seen;
    // Records the value of the bound colour at the moment of each event, which is what makes the
    // passing preview visible afterwards.
    button->ChangeEvent.AddHandler(window.get(), [&seen, &bound](ZeControlEventArgs&) { seen.Add(bound); });
    for (bool ok : {false, true})
    {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        PickerScript::ok = ok;
        seen.Clear();
        // Each round starts from red again, so the Ok round does not depend on what Cancel left
        // behind.
        bound = ZeColor::FromRGBA(255, 0, 0, 255);
        button->Click();
        Pump();
        EXPECT_EQ(bound, ok ? ZeColor::FromRGBA(0, 0, 255, 255) : ZeColor::FromRGBA(255, 0, 0, 255));
        // The click, the preview and one more after the window closed.
        ASSERT_EQ(seen.Count(), 3);
        // The preview writes blue into the bound colour in both rounds, even the one that ends
        // with Cancel. The last event comes after the outcome is settled, so it already sees the
        // final colour.
        EXPECT_EQ(seen[1], ZeColor::FromRGBA(0, 0, 255, 255));
        EXPECT_EQ(seen[2], bound);
    }
    EXPECT_EQ(PickerScript::step, 2);
    ZeSetColorPickerOpenedHook(previous);
}

TEST(ZeColorButton, TheSwatchPaintsAtTheFramesStrengthAndReadsItsLayoutColour)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement layout;
    // Covers three forms of the attribute: eight digits with alpha hex 80 = 128, no attribute,
    // which gives white, and six digits, which give an opaque colour.
    controlstest::Parse(layout, "<window><horizontal><colorselectbutton id=\"A\" color=\"FF000080\"/>"
                                "<colorselectbutton id=\"B\"/><colorselectbutton id=\"C\" color=\"00FF00\"/>"
                                "</horizontal></window>");
    window->LoadProperties(layout);
    auto* a = dynamic_cast<ZeColorSelectButton*>(window->FindControl(ZeString("A")));
    auto* b = dynamic_cast<ZeColorSelectButton*>(window->FindControl(ZeString("B")));
    auto* c = dynamic_cast<ZeColorSelectButton*>(window->FindControl(ZeString("C")));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetColor(), ZeColor::FromRGBA(255, 0, 0, 128));
    EXPECT_EQ(b->GetColor(), kWhite);
    EXPECT_EQ(c->GetColor(), ZeColor::FromRGBA(0, 255, 0, 255));

    // The blue has alpha 0, yet the swatch must show it clearly: the strength of the paint comes
    // from the frame colour's alpha and not from the colour's own.
    ZeColorButton swatch(window.get(), ZeString(), ZeValueRef<ZeColor>(ZeColor::FromRGBA(0, 0, 255, 0)));
    swatch.SetButtonLook(false);
    // The corners are inclusive: 0 to 39 and 0 to 23 cover the 40 by 24 bitmap.
    swatch.clientRect = ZeRect{0, 0, 39, 23};
    ZeBitmap shot = controlstest::PaintAlone(swatch, ZeSize{40, 24}, ZeColor::FromRGBA(0, 0, 0, 255));
    // The qualified call is needed because the button's own GetColor, which returns the swatch's
    // colour, hides the indexed one of ZeControl.
    const ZeColor frame = swatch.ZeControl::GetColor(1);
    const ZeColor middle = shot.GetPixel(20, 12);
    // The bound scales with the frame: a frame alpha of 255 asks for more than 200, one of 128 for
    // more than 100.
    EXPECT_GT(middle.b, 200 * frame.a / 255);
    EXPECT_EQ(middle.r, 0);
}

TEST(ZeColorEditorPicture, TheEditorMatchesTheStoredPicture)
{
    StyledScope scope;
    ColorEditorEditorWindow w(scope, ZeValueRef<ZeColor>());
    // This first colour fills the start box; the second call then gives the editor a different
    // current colour, so the picture has two distinct colours to show.
    w.editor->SetColor(ZeValueRef<ZeColor>(ZeColor::FromRGBA(40, 160, 220, 255)), true, true);
    w.editor->SetColor(ZeValueRef<ZeColor>(ZeColor::FromRGBA(220, 120, 40, 200)), true, false);
    // The frame has to be painted before the back buffer is read.
    scope.system.Frame(w.window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(w.window.get());
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "color-editor.png");
}
} // namespace
