// The parameters' modulation buttons: the small and the large "Modulation" button or the spacer,
// which of them the parameter remembers, the links with the modulation, the on/off gestures and
// the painting in the modulation's state colour.
#include "plugin/editors/modulation/ZeModulationButton.h"

#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatedParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;

constexpr uint32_t kRightButtonDown = 0x0204;

// A modulatable percent parameter; with modulation its setting exists but is off.
struct Parameter
{
    ZeDoubleParameter parameter{ZeDoubleLaw::Percent};

    explicit Parameter(bool modulated)
    {
        parameter.SetupRange(nullptr, ZeString("Mix"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        if (modulated)
            parameter.SetModulation(std::make_unique<ZeParameterModulation>());
    }
    ZeParameterModulation* Modulation() { return parameter.GetModulation(); }
};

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
        ZeControl* made = c.large ? p.parameter.CreateModulationPanel(window.get())
                                  : p.parameter.CreateModulationButton(window.get());
        if (c.id == nullptr)
        {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(p.parameter.GetModulationControl(), nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->id, ZeString::FromUTF8(c.id));
        EXPECT_EQ(made->parent, window.get());
        if (!c.modulated)
        {
            // A plain control that keeps rows aligned; the parameter does not remember it.
            EXPECT_EQ(dynamic_cast<ZeStatic*>(made), nullptr);
            EXPECT_EQ(made->minimalSize, (ZeSize{8, 8}));
            EXPECT_TRUE(made->flags.fixedSize);
            EXPECT_EQ(p.parameter.GetModulationControl(), nullptr);
        }
        else
        {
            EXPECT_EQ(p.parameter.GetModulationControl(), made);
            EXPECT_EQ(made->help, ZeString::FromUTF8(ZeModulationButton::kHelp));
            if (c.large)
            {
                EXPECT_EQ(p.Modulation()->GetLargeButton(), made);
                EXPECT_NE(dynamic_cast<ZeModulationMeterButton*>(made), nullptr);
            }
            else
            {
                EXPECT_EQ(p.Modulation()->GetButton(), made);
                auto* button = dynamic_cast<ZeModulationButton*>(made);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->GetModulation(), p.Modulation());
                EXPECT_EQ(button->GetParameter(), &p.parameter);
            }
        }
        delete made;
        // The modulation forgets a destroyed button; the editor's teardown clears the parameter's.
        if (c.modulated)
        {
            EXPECT_EQ(p.Modulation()->GetButton(), nullptr);
            EXPECT_EQ(p.Modulation()->GetLargeButton(), nullptr);
        }
        p.parameter.DetachControls();
        EXPECT_EQ(p.parameter.GetModulationControl(), nullptr);
    }

    // Kinds without modulation buttons make none; the option bit asks for the compact form.
    ZeChoiceParameter choice;
    EXPECT_EQ(choice.CreateModulationButton(window.get()), nullptr);
    EXPECT_EQ(choice.CreateModulationPanel(window.get()), nullptr);
    Parameter compact(true);
    compact.parameter.SetOptionFlags(0x01);
    auto* small = dynamic_cast<ZeModulationButton*>(compact.parameter.CreateModulationButton(window.get()));
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(small->IsCompact());
    delete small;
}

TEST(ZeModulationButton, AModulatedParameterMakesTheButtonsOfItsModulation)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Editor");
    ZeModulatedParameter p;
    p.Initialize(nullptr, ZeString("Drive"), ZeString(), ZeString());
    EXPECT_EQ(p.GetBinding(), nullptr);
    double start = -1, step = -1;
    EXPECT_FALSE(p.GetRamp(32, start, step, 1.0));
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(step, 0.0);

    // Without modulation: the spacer, not remembered, and no large button.
    ZeControl* spacer = p.CreateModulationButton(window.get());
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->id, ZeString("spacer"));
    EXPECT_EQ(p.GetModulationControl(), nullptr);
    EXPECT_EQ(p.CreateModulationPanel(window.get()), nullptr);
    delete spacer;

    ASSERT_TRUE(p.SetModulatable(nullptr, true));
    EXPECT_FALSE(p.SetModulatable(nullptr, true)) << "already modulatable";
    ASSERT_NE(p.GetModulation(), nullptr);
    EXPECT_TRUE(p.HasFlag(ZeParameterFlag::Modulated));
    auto* small = dynamic_cast<ZeModulationButton*>(p.CreateModulationButton(window.get()));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetParameter(), &p);
    EXPECT_EQ(p.GetModulation()->GetButton(), small);
    EXPECT_EQ(p.GetModulationControl(), small);
    ZeControl* large = p.CreateModulationPanel(window.get());
    EXPECT_NE(dynamic_cast<ZeModulationMeterButton*>(large), nullptr);
    EXPECT_EQ(p.GetModulationControl(), large);
    delete small;
    delete large;
    p.DetachControls();
    EXPECT_EQ(p.GetModulationControl(), nullptr);
    ASSERT_TRUE(p.SetModulatable(nullptr, false));
    EXPECT_EQ(p.GetModulation(), nullptr);
    EXPECT_FALSE(p.HasFlag(ZeParameterFlag::Modulated));
}

TEST(ZeModulationButton, ButtonsOutliveARemovedModulation)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Editor");
    Parameter p(true);
    auto* small = dynamic_cast<ZeModulationButton*>(p.parameter.CreateModulationButton(window.get()));
    auto* large = dynamic_cast<ZeModulationMeterButton*>(p.parameter.CreateModulationPanel(window.get()));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    p.parameter.SetModulatable(nullptr, false);
    EXPECT_EQ(p.parameter.GetModulationControl(), nullptr);
    EXPECT_EQ(small->GetModulation(), nullptr);
    EXPECT_EQ(small->GetParameter(), nullptr);
    EXPECT_EQ(large->GetModulation(), nullptr);
    EXPECT_EQ(ZeModulationStateIndex(small->GetModulation()), 1);
    scope.system.modifiers = 16;
    small->Click(); // nothing left to switch
    scope.system.modifiers = 0;
    // A second small button replaces the first in the modulation, and the first stops acting on it.
    p.parameter.SetModulatable(nullptr, true);
    auto* first = dynamic_cast<ZeModulationButton*>(p.parameter.CreateModulationButton(window.get()));
    auto* second = dynamic_cast<ZeModulationButton*>(p.parameter.CreateModulationButton(window.get()));
    EXPECT_EQ(p.Modulation()->GetButton(), second);
    EXPECT_EQ(first->GetModulation(), nullptr);
    delete first;
    EXPECT_EQ(p.Modulation()->GetButton(), second);
}

// The small and the large button side by side in a shown window.
struct ButtonWindow
{
    StyledScope& scope;
    Parameter p{true};
    std::unique_ptr<ZeControl> window;
    ZeModulationButton* small = nullptr;
    ZeModulationMeterButton* large = nullptr;

    explicit ButtonWindow(StyledScope& s)
        : scope(s)
        , window(s.MakeWindow("Editor"))
    {
        auto* row = new ZeSideLayout(window.get(), 0);
        small = dynamic_cast<ZeModulationButton*>(p.parameter.CreateModulationButton(window.get()));
        large = dynamic_cast<ZeModulationMeterButton*>(p.parameter.CreateModulationPanel(window.get()));
        large->minimalClientSize = ZeSize{64, 32};
        row->AddControl(small);
        row->AddControl(large);
        graphstest::ShowHeadless(s, *window);
    }
    ZeBitmap Paint()
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        return *scope.system.GetBackBuffer(window.get());
    }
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
    ZeModulationSource* none = nullptr;
    modulation.directSlots.push_back({none, 0.5f});
    modulation.directCount = 1;
    EXPECT_EQ(ZeModulationStateIndex(&modulation), 3);
    ZeBitmap active = w.Paint();
    active.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("modulation-buttons-active.png")));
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
                changedSmall += p.x >= s.x && p.x < s.x + ss.width && p.y >= s.y && p.y < s.y + ss.height ? 1 : 0;
                changedLarge += p.x >= l.x && p.x < l.x + ls.width && p.y >= l.y && p.y < l.y + ls.height ? 1 : 0;
            }
        }
    EXPECT_EQ(sameOff, off.GetWidth() * off.GetHeight());
    EXPECT_GT(changedSmall, 0);
    EXPECT_GT(changedLarge, 0);
}
} // namespace
