// The parameters' modulation buttons: the small, the large and the template "Modulation" button or
// the spacer, which of them the editor keeps as the parameter's, the links with the modulation, the on/off
// gestures, the painting in the modulation's state colour and the pulse while something is dragged.
#include "plugin/editors/modulation/ZeModulationButton.h"

#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "platform/ZeClock.h"
#include "plugin/editors/modulation/ZeModulationEditor.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatedParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;

// Click posts 0x0201, the left press, unless told otherwise; passing this value as the down
// message turns the same helper into a right click.
constexpr uint32_t kRightButtonDown = 0x0204;

// A modulatable percent parameter; with modulation its setting exists but is off.
struct Parameter
{
    // The parameter takes ownership of the modulation through a unique_ptr, so the raw pointer
    // Modulation() returns is good only until SetModulatable(nullptr, false) or the end of this
    // struct. Fetch it again after switching modulation off and on.
    ZeDoubleParameter parameter{ZeDoubleLaw::Percent};

    // With false the parameter starts without modulation. Tests that need a depth bar pass false
    // and then install a modulation built over a ZeModulatorSet, since the default-built one made
    // here is given no set.
    explicit Parameter(bool modulated)
    {
        parameter.SetupRange(nullptr, ZeString("Mix"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        if (modulated)
            parameter.SetModulation(std::make_unique<ZeParameterModulation>());
    }
    ZeParameterModulation* Modulation() { return parameter.GetModulation(); }
};

// Runs the four combinations of size and modulation through the two factory calls, and checks two
// separate records each time: the control kept for the parameter and the button kept for its
// modulation. The spacer appears in neither, and the large form without modulation gives no
// control at all.
TEST(ZeModulationButton, ParametersMakeTheButtonsOrTheSpacer)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Editor");
    struct Case
    {
        const char* name;
        bool modulated;
        bool large;
        const char* id; // null: no control
    };
    const Case cases[] = {
        {"small, modulated", true, false, "Modulation"},
        {"small, not modulated", false, false, "spacer"},
        {"large, modulated", true, true, "Modulation"},
        {"large, not modulated", false, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Parameter p(c.modulated);
        ZeControl* made = c.large ? ZeParameterControls::CreateModulationPanel(p.parameter, window.get())
                                  : ZeParameterControls::CreateModulationButton(p.parameter, window.get());
        // Only the large, unmodulated case lands here. There is nothing to delete or detach, so
        // the loop goes on before the code below that uses made.
        if (c.id == nullptr)
        {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(ZeParameterControls::GetModulationControl(p.parameter), nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->id, ZeString::FromUTF8(c.id));
        EXPECT_EQ(made->parent, window.get());
        if (!c.modulated)
        {
            // A plain control that keeps rows aligned; the editor does not connect it.
            EXPECT_EQ(dynamic_cast<ZeStatic*>(made), nullptr);
            EXPECT_EQ(made->minimalSize, (ZeSize{8, 8}));
            EXPECT_TRUE(made->flags.fixedSize);
            EXPECT_EQ(ZeParameterControls::GetModulationControl(p.parameter), nullptr);
        }
        else
        {
            // The parameter's record holds whichever button was made, small or large, while the
            // modulation keeps the two kinds apart: GetButton answers for the small one and
            // GetLargeButton for the large one.
            EXPECT_EQ(ZeParameterControls::GetModulationControl(p.parameter), made);
            EXPECT_EQ(made->help, ZeString::FromUTF8(ZeModulationButton::kHelp));
            if (c.large)
            {
                EXPECT_EQ(ZeParameterControls::GetLargeButton(*p.Modulation()), made);
                EXPECT_NE(dynamic_cast<ZeModulationMeterButton*>(made), nullptr);
            }
            else
            {
                EXPECT_EQ(ZeParameterControls::GetButton(*p.Modulation()), made);
                auto* button = dynamic_cast<ZeModulationButton*>(made);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->GetModulation(), p.Modulation());
                EXPECT_EQ(button->GetParameter(), &p.parameter);
            }
        }
        // Deleted by hand while the window and p are still alive, because the checks that follow
        // look at what the button's destructor leaves behind in p's modulation.
        delete made;
        // A destroyed button is no longer the modulation's; the editor's teardown clears the parameter's.
        if (c.modulated)
        {
            EXPECT_EQ(ZeParameterControls::GetButton(*p.Modulation()), nullptr);
            EXPECT_EQ(ZeParameterControls::GetLargeButton(*p.Modulation()), nullptr);
        }
        // The parameter's own record is read only after this call. Deleting the button clears the
        // link in the modulation, but the parameter's link needs this separate step, so an editor
        // that drops its controls has to make both.
        ZeParameterControls::DetachControls(p.parameter);
        EXPECT_EQ(ZeParameterControls::GetModulationControl(p.parameter), nullptr);
    }

    // Kinds without modulation buttons make none; the option bit asks for the compact form.
    ZeChoiceParameter choice;
    EXPECT_EQ(ZeParameterControls::CreateModulationButton(choice, window.get()), nullptr);
    EXPECT_EQ(ZeParameterControls::CreateModulationPanel(choice, window.get()), nullptr);
    Parameter compact(true);
    // Bit 0x01 has to be set before the button is made here, as the factory call that follows
    // builds the button in the form the parameter's options ask for.
    compact.parameter.SetOptionFlags(0x01);
    auto* small =
        dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(compact.parameter, window.get()));
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(small->IsCompact());
    delete small;
}

// Follows one ZeModulatedParameter through its life: no modulation, then modulation switched on
// with both buttons made, then switched off again. The buttons are deleted and detached before the
// last step, so this covers the orderly teardown; ButtonsOutliveARemovedModulation covers the
// other order.
TEST(ZeModulationButton, AModulatedParameterMakesTheButtonsOfItsModulation)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Editor");
    ZeModulatedParameter p;
    p.Initialize(nullptr, ZeString("Drive"), ZeString(), ZeString());
    EXPECT_EQ(p.GetBinding(), nullptr);
    // The -1 seeds differ from the expected zeros, so the two checks show that GetRamp writes both
    // outputs even when it returns false.
    double start = -1, step = -1;
    EXPECT_FALSE(p.GetRamp(32, start, step, 1.0));
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(step, 0.0);

    // Without modulation: the spacer, not remembered, and no large button.
    ZeControl* spacer = ZeParameterControls::CreateModulationButton(p, window.get());
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->id, ZeString("spacer"));
    EXPECT_EQ(ZeParameterControls::GetModulationControl(p), nullptr);
    EXPECT_EQ(ZeParameterControls::CreateModulationPanel(p, window.get()), nullptr);
    delete spacer;

    // SetModulatable returns whether it changed anything: true here, false for the repeated call,
    // and true again when modulation is switched off at the end. The modulation object and the
    // Modulated flag come and go together.
    ASSERT_TRUE(p.SetModulatable(nullptr, true));
    EXPECT_FALSE(p.SetModulatable(nullptr, true)) << "already modulatable";
    ASSERT_NE(p.GetModulation(), nullptr);
    EXPECT_TRUE(p.HasFlag(ZeParameterFlag::Modulated));
    auto* small = dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(p, window.get()));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetParameter(), &p);
    EXPECT_EQ(ZeParameterControls::GetButton(*p.GetModulation()), small);
    EXPECT_EQ(ZeParameterControls::GetModulationControl(p), small);
    // The parameter keeps a single control, the latest one made: GetModulationControl returned
    // small a moment ago and returns large after this call, though small still exists.
    ZeControl* large = ZeParameterControls::CreateModulationPanel(p, window.get());
    EXPECT_NE(dynamic_cast<ZeModulationMeterButton*>(large), nullptr);
    EXPECT_EQ(ZeParameterControls::GetModulationControl(p), large);
    delete small;
    delete large;
    ZeParameterControls::DetachControls(p);
    EXPECT_EQ(ZeParameterControls::GetModulationControl(p), nullptr);
    ASSERT_TRUE(p.SetModulatable(nullptr, false));
    EXPECT_EQ(p.GetModulation(), nullptr);
    EXPECT_FALSE(p.HasFlag(ZeParameterFlag::Modulated));
}

// Covers the order in which the modulation goes first and its buttons stay. The buttons hold
// pointers into the modulation, so its removal has to clear them, or the next click or paint would
// use freed memory.
TEST(ZeModulationButton, ButtonsOutliveARemovedModulation)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Editor");
    Parameter p(true);
    auto* small =
        dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(p.parameter, window.get()));
    auto* large =
        dynamic_cast<ZeModulationMeterButton*>(ZeParameterControls::CreateModulationPanel(p.parameter, window.get()));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // One call cuts the links in both directions: the parameter forgets its control, and the small
    // and large buttons lose their modulation. From here until modulation is switched on again,
    // p.Modulation() must not be dereferenced.
    p.parameter.SetModulatable(nullptr, false);
    EXPECT_EQ(ZeParameterControls::GetModulationControl(p.parameter), nullptr);
    EXPECT_EQ(small->GetModulation(), nullptr);
    EXPECT_EQ(small->GetParameter(), nullptr);
    EXPECT_EQ(large->GetModulation(), nullptr);
    // The state index accepts a null modulation and gives 1 for it, so a button that has lost its
    // modulation can still ask for its state. A modulation with a slot in use gives 3, as the
    // painting test below shows.
    EXPECT_EQ(ZeModulationStateIndex(small->GetModulation()), 1);
    // 16 is the modifier value of the Ctrl+click steps. Click is called directly, without posted
    // messages, so the switching path runs with no modulation behind it; getting past the call is
    // the check. The modifier is reset at once so that it can't affect later input.
    scope.system.modifiers = 16;
    small->Click(); // nothing left to switch
    scope.system.modifiers = 0;
    // A second small button replaces the first in the modulation, and the first stops acting on it.
    p.parameter.SetModulatable(nullptr, true);
    auto* first =
        dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(p.parameter, window.get()));
    auto* second =
        dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(p.parameter, window.get()));
    EXPECT_EQ(ZeParameterControls::GetButton(*p.Modulation()), second);
    EXPECT_EQ(first->GetModulation(), nullptr);
    // By now the modulation points at second. The destructor of first may clear the link only if
    // it still names first; clearing it regardless would cut off the button that replaced it.
    delete first;
    EXPECT_EQ(ZeParameterControls::GetButton(*p.Modulation()), second);
}

// The small and the large button side by side in a shown window.
struct ButtonWindow
{
    StyledScope& scope;
    // Declared before window, so it is destroyed after it: the parameter and its modulation are
    // still there while the window goes. Keep this order when adding members.
    Parameter p{true};
    std::unique_ptr<ZeControl> window;
    ZeModulationButton* small = nullptr;
    ZeModulationMeterButton* large = nullptr;

    explicit ButtonWindow(StyledScope& s)
        : scope(s)
        , window(s.MakeWindow("Editor"))
    {
        auto* row = new ZeSideLayout(window.get(), 0);
        small =
            dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(p.parameter, window.get()));
        large = dynamic_cast<ZeModulationMeterButton*>(
            ZeParameterControls::CreateModulationPanel(p.parameter, window.get()));
        // Gives the large button a definite size beside the small one, so that it has an area of
        // its own to click, point at and compare pixels in.
        large->minimalClientSize = ZeSize{64, 32};
        row->AddControl(small);
        row->AddControl(large);
        graphstest::ShowHeadless(s, *window);
    }
    // Invalidates the whole window before running a frame, so the picture doesn't depend on what
    // happened to be dirty. It is returned by value so that a test can hold several pictures and
    // compare them.
    ZeBitmap Paint()
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        return *scope.system.GetBackBuffer(window.get());
    }
    // Sends a click the long way: the modifiers are set first because the handlers read them while
    // the messages are processed, then the posted click is dispatched, then the global event queue
    // runs whatever the click left there. Clearing the modifiers last keeps a Ctrl from one step
    // out of the next.
    void Click(ZeControl& button, uint8_t modifiers, uint32_t downMessage = 0x0201)
    {
        scope.system.modifiers = modifiers;
        scope.system.PostClick(window.get(), graphstest::Centre(button), downMessage);
        scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
        scope.system.modifiers = 0;
    }
};

TEST(ZeModulationButton, CtrlClickAndRightClickSwitchTheModulation)
{
    StyledScope scope;
    ButtonWindow w(scope);
    ZeParameterModulation& modulation = *w.p.Modulation();
    struct Step
    {
        const char* name;
        bool large;
        uint8_t modifiers;
        uint32_t downMessage;
        bool enabledAfter;
    };
    // The steps share one modulation, so each starts from the state the one before left. Beginning
    // at off, the plain click keeps it off, Ctrl+click turns it on, the right click turns it off,
    // and the large button repeats that pair. Reordering the rows changes the expected values.
    const Step steps[] = {
        {"plain click", false, 0, 0x0201, false},
        {"Ctrl+click", false, 16, 0x0201, true},
        {"right click", false, 0, kRightButtonDown, false},
        {"Ctrl+click on the large button", true, 16, 0x0201, true},
        {"right click on the large button", true, 0, kRightButtonDown, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        w.Click(s.large ? static_cast<ZeControl&>(*w.large) : *w.small, s.modifiers, s.downMessage);
        EXPECT_EQ(modulation.enabled, s.enabledAfter);
    }
    // A Ctrl release outside the large button (after a press inside) is no click.
    ZeControlMessage outside = controlstest::Message(ZeControlMessage::LeftUp, w.large->windowPosition.x - 1,
                                                     w.large->windowPosition.y - 1, 16);
    w.large->OnMessage(outside);
    EXPECT_FALSE(modulation.enabled);
}

TEST(ZeModulationButton, LayoutAndPaintingFollowTheModulationState)
{
    StyledScope scope;
    ButtonWindow w(scope);
    ZeParameterModulation& modulation = *w.p.Modulation();
    // The large button's frame is 8 on each side; its display takes half of what remains.
    ZeRect outer{0, 0, 99, 49}, inner{2, 2, 97, 47};
    w.large->AdjustRects(outer, inner);
    EXPECT_EQ(outer, (ZeRect{8, 8, 91, 41}));
    EXPECT_EQ(inner, (ZeRect{10, 10, 89, 39}));
    EXPECT_EQ(w.large->displayWidth, 42);

    // Enabled without a slot is not active: the same picture as off. A slot in use turns both
    // icons to the state colour at the next paint.
    const ZeBitmap off = w.Paint();
    modulation.enabled = true;
    const ZeBitmap enabledOnly = w.Paint();
    // The slot has no source, which is enough: what makes the modulation active is being enabled
    // with a slot in use. directCount has to be raised along with the push, as the list and its
    // count are set separately here.
    ZeModulationSource* none = nullptr;
    modulation.directSlots.push_back({none, 0.5f});
    modulation.directCount = 1;
    EXPECT_EQ(ZeModulationStateIndex(&modulation), 3);
    ZeBitmap active = w.Paint();
    active.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("modulation-buttons-active.png")));
    // sameOff must reach the full pixel count, for example 5000 in a 100 by 50 picture, because
    // off and enabled without a slot have to match everywhere. The two changed counts only have to
    // be above zero, so the test doesn't depend on the exact shape of the icons.
    int32_t sameOff = 0, changedSmall = 0, changedLarge = 0;
    for (int32_t y = 0; y < off.GetHeight(); ++y)
        for (int32_t x = 0; x < off.GetWidth(); ++x)
        {
            sameOff += off.GetPixel(x, y) == enabledOnly.GetPixel(x, y) ? 1 : 0;
            if (off.GetPixel(x, y) != active.GetPixel(x, y))
            {
                const ZePoint p{x, y};
                const ZePoint s = w.small->windowPosition, l = w.large->windowPosition;
                const ZeSize ss = w.small->GetShownSize(), ls = w.large->GetShownSize();
                // The far edges are left out: a button at x 10 with width 20 covers columns 10 to
                // 29. Each button gets its own count, so a change in one can't hide that the other
                // stayed the same.
                changedSmall += p.x >= s.x && p.x < s.x + ss.width && p.y >= s.y && p.y < s.y + ss.height ? 1 : 0;
                changedLarge += p.x >= l.x && p.x < l.x + ls.width && p.y >= l.y && p.y < l.y + ls.height ? 1 : 0;
            }
        }
    EXPECT_EQ(sameOff, off.GetWidth() * off.GetHeight());
    EXPECT_GT(changedSmall, 0);
    EXPECT_GT(changedLarge, 0);
}

// The template button beside a value display it repaints with, in a shown window of a running
// window module (its frame tick is the module's).
struct TemplateWindow
{
    // A module scope and not the plain styled one, since the frame tick test raises the TickEvent
    // of the running ZeWindows. The scope has to outlive this struct, which keeps only a
    // reference.
    stylescopetest::ModuleScope& scope;
    Parameter p{true};
    std::unique_ptr<ZeControl> window;
    ZeStatic* attached = nullptr;
    ZeModulationTemplateButton* button = nullptr;

    explicit TemplateWindow(stylescopetest::ModuleScope& s)
        : scope(s)
        , window(s.MakeWindow("Editor"))
    {
        auto* row = new ZeSideLayout(window.get(), 0);
        // Made before the button, because the button receives it at creation as the control it
        // repaints with.
        attached = new ZeStatic(window.get(), ZeString("Value"), ZeContentPtr(ZeString("50 %"), 24));
        button = dynamic_cast<ZeModulationTemplateButton*>(
            ZeParameterControls::CreateModulationTemplateButton(p.parameter, window.get(), attached));
        button->minimalClientSize = ZeSize{40, 24};
        row->AddControl(attached);
        row->AddControl(button);
        window->flags.autoSaveState = false;
        scope.system->CreateNativeWindow(window.get());
        window->ShowWindow();
        // Click, PointAt and Changed all work from the controls' positions, so the layout has to
        // be done by the time the constructor returns.
        window->LayoutWindow();
        scope.system->Frame(window.get());
    }
    // The drag source is a global that tests point at this window or a control in it. The
    // destructor body runs before the members are destroyed, so it is cleared while the window
    // still exists and the next test starts without a drag.
    ~TemplateWindow() { ZeWindows::s_dragSource = nullptr; }
    ZeBitmap Paint()
    {
        window->Invalidate();
        scope.system->Frame(window.get());
        return *scope.system->GetBackBuffer(window.get());
    }
    void Click(uint8_t modifiers, uint32_t downMessage = 0x0201)
    {
        scope.system->modifiers = modifiers;
        scope.system->PostClick(window.get(), graphstest::Centre(*button), downMessage);
        scope.system->ProcessMessages();
        ZeGlobalEventQueue().Run();
        scope.system->modifiers = 0;
    }
    // The cursor is kept in screen coordinates while Centre gives a point within the window, so
    // the native window's top left corner is added: with the window at 100,50 and a centre of
    // 20,12, the cursor goes to 120,62.
    void PointAt(const ZeControl& control)
    {
        const ZeRect native = scope.system->GetNativeRect(window.get());
        const ZePoint centre = graphstest::Centre(control);
        scope.system->cursorScreen = ZePoint{native.x1 + centre.x, native.y1 + centre.y};
    }
    /// Pixels of the picture that differ from the other inside the control's rectangle.
    static int32_t Changed(const ZeBitmap& a, const ZeBitmap& b, const ZeControl& control)
    {
        // Both pictures must be at least large enough to hold the control's rectangle, as happens
        // when they come from the same window at the same size. The function is static so that the
        // tests of the small and large buttons can use it too.
        const ZePoint at = control.windowPosition;
        const ZeSize size = control.GetShownSize();
        int32_t n = 0;
        for (int32_t y = at.y; y < at.y + size.height; ++y)
            for (int32_t x = at.x; x < at.x + size.width; ++x)
                n += a.GetPixel(x, y) != b.GetPixel(x, y) ? 1 : 0;
        return n;
    }
};

TEST(ZeModulationTemplateButton, TheParameterMakesItWithItsModulationAndTheAttachedControl)
{
    stylescopetest::ModuleScope scope;
    auto window = scope.MakeWindow("Editor");
    auto* display = new ZeStatic(window.get(), ZeString("Value"), ZeContentPtr(ZeString("1"), 24));

    // Without modulation, or a kind without modulation buttons: none, and nothing remembered.
    Parameter plain(false);
    EXPECT_EQ(ZeParameterControls::CreateModulationTemplateButton(plain.parameter, window.get(), display), nullptr);
    EXPECT_EQ(ZeParameterControls::GetModulationControl(plain.parameter), nullptr);
    ZeChoiceParameter choice;
    EXPECT_EQ(ZeParameterControls::CreateModulationTemplateButton(choice, window.get(), display), nullptr);

    // Over a modulator set the modulation has its Depth, which the depth bar drags.
    ZeModulatorSet set;
    // Declared before p, so it outlives the modulation that is given its address.
    Parameter p(false);
    p.parameter.SetModulation(std::make_unique<ZeParameterModulation>(&set, &p.parameter, nullptr));
    p.parameter.SetOptionFlags(0x01);
    ZeControl* made = ZeParameterControls::CreateModulationTemplateButton(p.parameter, window.get(), display);
    auto* button = dynamic_cast<ZeModulationTemplateButton*>(made);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(made->id, ZeString("Modulation"));
    EXPECT_EQ(made->help, ZeString::FromUTF8(ZeModulationButton::kHelp));
    EXPECT_EQ(made->parent, window.get());
    EXPECT_EQ(ZeParameterControls::GetModulationControl(p.parameter), made);
    EXPECT_EQ(ZeParameterControls::GetTemplateButton(*p.Modulation()), button);
    EXPECT_EQ(button->GetModulation(), p.Modulation());
    EXPECT_EQ(button->GetParameter(), &p.parameter);
    EXPECT_EQ(button->GetParameterBinding(), p.parameter.GetBinding());
    EXPECT_EQ(button->GetAttachedControl(), display);
    // The depth bar sits inside it, in the compact form the parameter asks for.
    ASSERT_NE(button->GetDepthBar(), nullptr);
    EXPECT_EQ(button->GetDepthBar()->parent, made);
    EXPECT_EQ(button->GetDepthBar()->minimalClientSize, (ZeSize{12, 0}));

    // A second one replaces the first in the modulation, which stops acting on it; a removed
    // modulation leaves the remaining one with nothing.
    auto* second = dynamic_cast<ZeModulationTemplateButton*>(
        ZeParameterControls::CreateModulationTemplateButton(p.parameter, window.get(), nullptr));
    EXPECT_EQ(ZeParameterControls::GetTemplateButton(*p.Modulation()), second);
    EXPECT_EQ(button->GetModulation(), nullptr);
    // Deletes the replaced button while its successor is registered, to show that its destructor
    // leaves the modulation's link to second alone.
    delete button;
    EXPECT_EQ(ZeParameterControls::GetTemplateButton(*p.Modulation()), second);
    p.parameter.SetModulatable(nullptr, false);
    EXPECT_EQ(second->GetModulation(), nullptr);
    EXPECT_EQ(second->GetParameterBinding(), nullptr);
    delete second;
}

TEST(ZeModulationTemplateButton, ClickOpensTheEditorAndCtrlClickOrRightClickSwitchTheModulation)
{
    stylescopetest::ModuleScope scope;
    TemplateWindow w(scope);
    ZeParameterModulation& modulation = *w.p.Modulation();
    // The starting state is read, not assumed, and the steps are written relative to it. Each
    // gesture comes twice, so the pair ends where it began and the plain clicks below start from a
    // known state.
    const bool before = modulation.enabled;
    struct Step
    {
        const char* name;
        uint8_t modifiers;
        uint32_t downMessage;
        bool enabledAfter;
    };
    const Step steps[] = {
        {"right click", 0, kRightButtonDown, !before},
        {"right click again", 0, kRightButtonDown, before},
        {"Ctrl+click", 16, 0x0201, !before},
        {"Ctrl+click again", 16, 0x0201, before},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        w.Click(s.modifiers, s.downMessage);
        EXPECT_EQ(modulation.enabled, s.enabledAfter);
        EXPECT_EQ(w.button->GetEditor(), nullptr) << "switching opens no editor";
    }
    // A plain click opens the modulation's editor under the button, a second hides it and keeps
    // it, a third shows that same editor again; the parameter's value stays as it was.
    const double value = w.p.parameter.GetValue();
    // A plain click must go to the editor only. The pointer is compared after every click because
    // hiding keeps the editor object; a newly created one would mean that the old one had been
    // dropped.
    w.Click(0);
    ZeModulationEditor* editor = w.button->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsShown());
    w.Click(0);
    EXPECT_EQ(w.button->GetEditor(), editor);
    EXPECT_FALSE(editor->IsShown());
    // Later than a double click after the second.
    scope.system->clockMs += 1000;
    w.Click(0);
    EXPECT_EQ(w.button->GetEditor(), editor);
    EXPECT_TRUE(editor->IsShown());
    EXPECT_EQ(w.p.parameter.GetValue(), value);
    EXPECT_EQ(modulation.enabled, before);
}

TEST(ZeModulationTemplateButton, ItPaintsTheStateColourAndPulsesOnlyUnderADrag)
{
    stylescopetest::ModuleScope scope;
    TemplateWindow w(scope);
    ZeParameterModulation& modulation = *w.p.Modulation();

    // A disabled modulation paints as one without rows even when it has a row; enabling it turns
    // the button to the state colour.
    modulation.enabled = false;
    ZeModulationSource* none = nullptr;
    modulation.directSlots.push_back({none, 0.5f});
    modulation.directCount = 1;
    // The pointer rests on the button for both pictures, so the difference between them comes from
    // the modulation's state and not from where the pointer is.
    w.PointAt(*w.button);
    const ZeBitmap off = w.Paint();
    modulation.enabled = true;
    const ZeBitmap active = w.Paint();
    EXPECT_GT(TemplateWindow::Changed(off, active, *w.button), 0);
    EXPECT_EQ(TemplateWindow::Changed(off, active, *w.attached), 0);

    // Without a drag the pulse is never drawn, wherever the pointer is.
    w.PointAt(*w.attached);
    // The reference picture was taken with the pointer on the button and this one with it on the
    // display. Zero differences therefore show that the pointer's place alone changes nothing on
    // the button.
    EXPECT_EQ(TemplateWindow::Changed(w.Paint(), active, *w.button), 0);
    // A drag with the pointer elsewhere: no pulse either.
    ZeWindows::s_dragSource = w.attached;
    EXPECT_EQ(TemplateWindow::Changed(w.Paint(), active, *w.button), 0);
    // Over the button it shows, unless the pulse stood at its transparent end just then.
    w.PointAt(*w.button);
    // The pulse depends on the time of painting, so the paint is bracketed by two clock readings
    // and each millisecond between them is tested. If the alpha falls below 8 at any of them, the
    // pixel check is skipped, as the pulse may have been too faint to see. A paint that takes a
    // whole 250 ms beat is skipped for the same reason.
    const uint64_t start = ZeClock::MonotonicMilliseconds();
    ZeBitmap pulsing = w.Paint();
    const uint64_t end = ZeClock::MonotonicMilliseconds();
    pulsing.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("modulation-template-button-pulse.png")));
    bool visible = true;
    for (uint64_t t = start; t <= end; ++t)
        visible = visible && ZeModulationDragPulseAlpha(255, t) >= 8;
    if (visible)
    {
        EXPECT_GT(TemplateWindow::Changed(pulsing, active, *w.button), 0);
    }
}

TEST(ZeModulationTemplateButton, TheFrameTickRepaintsTheAttachedControlOnlyWhileDragging)
{
    stylescopetest::ModuleScope scope;
    TemplateWindow w(scope);
    struct Case
    {
        const char* name;
        bool dragging;
        bool attachedRepainted;
    };
    const Case cases[] = {{"no drag", false, false}, {"a drag across the editor", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts each case with a clean window. The ASSERT matters: dirt left from the setup or
        // the previous case would look like a repaint caused by the tick.
        w.window->FlushNativeDirtyRect();
        ASSERT_FALSE(w.window->nativeDirty);
        ZeWindows::s_dragSource = c.dragging ? w.window.get() : nullptr;
        // The tick is raised by hand and handled at once, so the result can be read on the next
        // line without running a timer.
        ZeTimerEventArgs tick;
        ZeWindows::Get()->TickEvent.ExecuteImmediately(tick);
        const ZePoint at = w.attached->windowPosition;
        // A dirty window is not proof enough, since something else in it could have asked for the
        // repaint. The dirty rectangle must also start at or before the display's top left corner.
        const bool repainted =
            w.window->nativeDirty && w.window->nativeDirtyRect.x1 <= at.x && w.window->nativeDirtyRect.y1 <= at.y;
        EXPECT_EQ(repainted, c.attachedRepainted);
    }
}

namespace
{
// Under a drag the button under the pointer pulses and the other one stays as it was.
void ExpectPulseOnlyUnderThePointer(StyledScope& scope, ButtonWindow& w, ZeControl& button, ZeControl& other)
{
    const ZeRect native = scope.system.GetNativeRect(w.window.get());
    const auto pointAt = [&](const ZeControl& control)
    {
        const ZePoint centre = graphstest::Centre(control);
        scope.system.cursorScreen = ZePoint{native.x1 + centre.x, native.y1 + centre.y};
    };
    pointAt(button);
    // Taken before the drag begins but with the pointer already on the button, so that the later
    // comparison differs from it by the drag alone.
    const ZeBitmap still = w.Paint();
    ZeWindows::s_dragSource = w.window.get();
    pointAt(other);
    EXPECT_EQ(TemplateWindow::Changed(w.Paint(), still, button), 0) << "the pointer is elsewhere";
    pointAt(button);
    const uint64_t start = ZeClock::MonotonicMilliseconds();
    const ZeBitmap pulsing = w.Paint();
    const uint64_t end = ZeClock::MonotonicMilliseconds();
    // Cleared here because ButtonWindow, unlike TemplateWindow, has no destructor that does it; a
    // leftover pointer would outlive the window and put later tests under a drag.
    ZeWindows::s_dragSource = nullptr;
    // Only a paint inside the pulse's visible part can show it.
    bool visible = true;
    for (uint64_t t = start; t <= end; ++t)
        visible = visible && ZeModulationDragPulseAlpha(255, t) >= 8;
    if (visible)
    {
        EXPECT_GT(TemplateWindow::Changed(pulsing, still, button), 0);
    }
}
} // namespace

TEST(ZeModulationButton, TheSmallButtonPulsesOnlyUnderTheDraggedPointer)
{
    StyledScope scope;
    ButtonWindow w(scope);
    ExpectPulseOnlyUnderThePointer(scope, w, *w.small, *w.large);
}

// The large button has the small one's depth bar at its right edge and its pulse under a drag.
TEST(ZeModulationButton, TheLargeButtonCarriesTheDepthBarAndPulsesUnderADrag)
{
    StyledScope scope;
    {
        auto window = scope.MakeWindow("Editor");
        // The set has to live longer than the parameters made in the loop, as each of their
        // modulations is given its address.
        ZeModulatorSet set;
        struct Case
        {
            const char* name;
            uint32_t options;
            ZeSize minimal;
        } cases[] = {{"full form", 0, {12, 20}}, {"compact form", 0x01, {12, 0}}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Parameter p(false);
            p.parameter.SetModulation(std::make_unique<ZeParameterModulation>(&set, &p.parameter, nullptr));
            p.parameter.SetOptionFlags(c.options);
            auto* large = dynamic_cast<ZeModulationMeterButton*>(
                ZeParameterControls::CreateModulationPanel(p.parameter, window.get()));
            ASSERT_NE(large, nullptr);
            ASSERT_NE(large->GetDepthBar(), nullptr);
            EXPECT_EQ(large->GetDepthBar()->parent, large);
            EXPECT_EQ(large->GetDepthBar()->id, ZeString("Depth"));
            EXPECT_EQ(large->GetDepthBar()->minimalClientSize, c.minimal);
            // The parameter ends with each pass of the loop while the window lives on, so the
            // button is deleted before its parameter goes.
            delete large;
        }
    }
    ButtonWindow w(scope);
    ExpectPulseOnlyUnderThePointer(scope, w, *w.large, *w.small);
}

// Pins the pulse down as a function of time alone, which is what lets the painting tests work out
// whether a pulse could have been seen. One beat lasts 250 ms, starts at half the given alpha,
// rises to nearly all of it, and falls through half to zero.
TEST(ZeModulationButton, TheDragPulseRunsFourTimesASecond)
{
    struct Case
    {
        const char* name;
        uint8_t alpha;
        uint64_t t;
        uint8_t expected;
    };
    // A quarter beat is 62.5 ms, so 62 falls just short of the peak and gives 199 out of 200. The
    // last row is four whole beats of 250 plus 62, which lands on the same point and gives 254 out
    // of 255.
    const Case cases[] = {
        {"start of a beat: half", 200, 0, 100},        {"a quarter on: full", 200, 62, 199},
        {"half way: half again", 200, 125, 100},       {"three quarters: transparent", 200, 188, 0},
        {"the next beat as the first", 200, 250, 100}, {"opaque colour at the peak", 255, 1062, 254},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeModulationDragPulseAlpha(c.alpha, c.t), c.expected);
    }
}
} // namespace

namespace
{
// Drag types against whether the modulation buttons take them.
struct DragTypeCase
{
    const char* type;
    bool accepted;
};
// One table serves the tests of all three buttons. The row with an added s shows that the whole
// name has to match, not just its beginning.
constexpr DragTypeCase kDragTypes[] = {{"modsource", true},   {"ModSource", true}, {"MODSOURCE", true},
                                       {"modsources", false}, {"preset", false},   {"", false}};
} // namespace

// The buttons take the modulation-source drag type in any case; any other type goes up to the
// window, which takes nothing here.
TEST(ZeModulationButton, TheButtonsAcceptTheModulationSourceDragTypeInAnyCase)
{
    StyledScope scope;
    ButtonWindow w(scope);
    for (const DragTypeCase& c : kDragTypes)
    {
        SCOPED_TRACE(c.type);
        const ZeString type = ZeString::FromLatin1(c.type);
        // Checks the rule by itself and then through DragOver on both buttons, so a button that
        // stopped following the rule would be noticed. The source passed to DragOver is null,
        // which leaves the type name to decide the answer.
        EXPECT_EQ(ZeModulationButton::AcceptsDrag(type), c.accepted);
        EXPECT_EQ(w.small->DragOver(nullptr, type, graphstest::Centre(*w.small)), c.accepted);
        EXPECT_EQ(w.large->DragOver(nullptr, type, graphstest::Centre(*w.large)), c.accepted);
    }
}

TEST(ZeModulationTemplateButton, ItAcceptsTheModulationSourceDragTypeInAnyCase)
{
    stylescopetest::ModuleScope scope;
    TemplateWindow w(scope);
    for (const DragTypeCase& c : kDragTypes)
    {
        SCOPED_TRACE(c.type);
        // The template button is asked only through DragOver, at its own centre, against the same
        // table, so it can't drift from what the small and large buttons accept.
        EXPECT_EQ(w.button->DragOver(nullptr, ZeString::FromLatin1(c.type), graphstest::Centre(*w.button)), c.accepted);
    }
}
