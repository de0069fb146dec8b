// Tests of ZeControlBuilder's knobs, value buttons and captioned rows on a binding.
#include "controls/ZeControlBuilder.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "gui/ZeControl.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

// A binding that tells when it dies, to see who owns it.
class WatchedBinding : public ZeValueBindingInt
{
public:
    WatchedBinding(int32_t* value, bool* dead)
        : ZeValueBindingInt(ZeValueRef<int32_t>(value), 0, 9)
        , m_dead(dead)
    {
    }
    ~WatchedBinding() override { *m_dead = true; }

private:
    bool* m_dead;
};

struct ValueControlBuilders : ::testing::Test
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Dialog");
    int32_t value = 4;
};

TEST_F(ValueControlBuilders, KnobsAndValueButtonsGoWhereTheirBuilderSays)
{
    ZeLayout* row = new ZeSideLayout(window.get(), 2);
    ZeValueBindingInt shared(ZeValueRef<int32_t>(&value), 0, 9);

    ZeKnob* inLayout = ZeControlBuilder::AddKnob(window.get(), ZeString("Gain"), ZeString("gain"), &shared, false);
    ZeKnob* loose =
        ZeControlBuilder::AddKnobWithCaption(window.get(), ZeString("Pan"), ZeString("pan"), &shared, false);
    ZeValueButton* button = ZeControlBuilder::AddValueButtonToLayout(window.get(), ZeString("steps"), &shared, false);
    ZeValueButton* looseButton = ZeControlBuilder::AddValueButton(window.get(), ZeString("rate"), &shared, false);

    struct Case
    {
        const char* name;
        ZeControl* made;
        const char* id;
        ZeLayout* layout;
        ZeValueBinding* bound;
    } const cases[] = {
        {"AddKnob", inLayout, "gain", row, inLayout->binding},
        {"AddKnobWithCaption", loose, "pan", nullptr, loose->binding},
        {"AddValueButtonToLayout", button, "steps", row, button->binding},
        {"AddValueButton", looseButton, "rate", nullptr, looseButton->binding},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.made->parent, window.get());
        EXPECT_EQ(c.made->id.ToUTF8(), c.id);
        EXPECT_EQ(c.made->ownerLayout, c.layout);
        EXPECT_EQ(c.bound, &shared);
    }
    // Knob captions are one-line text contents (option 24 made centred by the knob).
    EXPECT_EQ(inLayout->GetCaptionHandle()->GetText(), ZeString("Gain"));
    EXPECT_EQ(loose->GetCaptionHandle()->GetText(), ZeString("Pan"));
    EXPECT_EQ(inLayout->GetNameContent().GetText(), ZeString("Gain"));
    // The row took the two laid-out controls in order.
    ASSERT_EQ(row->controls.Count(), 2);
    EXPECT_EQ(row->controls[0], inLayout);
    EXPECT_EQ(row->controls[1], button);
    // The knob edits the caller's variable through the binding.
    value = 9;
    EXPECT_DOUBLE_EQ(inLayout->binding->GetNormalized(), 1.0);

    // Children die before the binding they share, which none of them owns.
    window->DeleteChildren(0);
}

TEST_F(ValueControlBuilders, KnobsToGridSpanTwoCellsEachInANewOrTheLastGrid)
{
    ZeValueBindingInt shared(ZeValueRef<int32_t>(&value), 0, 9);
    ZeKnob* first = ZeControlBuilder::AddKnobToGrid(window.get(), ZeContentPtr(ZeString("Top border"), 24),
                                                    ZeString("top"), &shared, false);
    ASSERT_EQ(window->layouts.Count(), 1);
    auto* grid = dynamic_cast<ZeLayoutGrid*>(window->layouts[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 2);
    ZeKnob* second = ZeControlBuilder::AddKnobToGrid(window.get(), ZeContentPtr(ZeString("Bottom border"), 24),
                                                     ZeString("bottom"), &shared, false);
    EXPECT_EQ(window->layouts.Count(), 1); // the second knob reuses the grid
    EXPECT_EQ(grid->GetCell(0, 0), first);
    EXPECT_EQ(grid->GetCell(0, 1), second);    // the span of two filled the first row
    EXPECT_EQ(ZeLayout::GetCellLow(first), 2); // its column span
    EXPECT_EQ(first->GetCaptionHandle()->GetText(), ZeString("Top border"));
    EXPECT_EQ(second->binding, &shared);

    // In a four-column grid two knobs share a row.
    auto other = scope.MakeWindow("Other");
    auto* wide = new ZeLayoutGrid(other.get(), 4);
    ZeKnob* a =
        ZeControlBuilder::AddKnobToGrid(other.get(), ZeContentPtr(ZeString("A"), 24), ZeString("a"), &shared, false);
    ZeKnob* b =
        ZeControlBuilder::AddKnobToGrid(other.get(), ZeContentPtr(ZeString("B"), 24), ZeString("b"), &shared, false);
    EXPECT_EQ(wide->GetCell(0, 0), a);
    EXPECT_EQ(wide->GetCell(2, 0), b);
    EXPECT_EQ(wide->GetRowCount(), 1);

    // The layout pass stacks the two knobs of the two-column grid.
    window->size = ZeSize{300, 300};
    window->LayoutWindow();
    EXPECT_GT(first->size.height, 0);
    EXPECT_GE(second->position.y, first->position.y + first->size.height);
    EXPECT_EQ(second->position.x, first->position.x);

    window->DeleteChildren(0);
    other->DeleteChildren(0);
}

TEST_F(ValueControlBuilders, WithoutALayoutNothingIsMadeAndAHandedBindingIsFreed)
{
    using Build = void (*)(ZeControl*, ZeValueBinding*);
    struct Case
    {
        const char* name;
        Build build;
    } const cases[] = {
        {"AddKnob",
         [](ZeControl* w, ZeValueBinding* b) { ZeControlBuilder::AddKnob(w, ZeString("K"), ZeString("k"), b, true); }},
        {"AddValueButtonToLayout",
         [](ZeControl* w, ZeValueBinding* b) { ZeControlBuilder::AddValueButtonToLayout(w, ZeString("v"), b, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t before = window->children.Count();
        bool dead = false;
        EXPECT_THROW(c.build(window.get(), new WatchedBinding(&value, &dead)), ZeException);
        EXPECT_EQ(window->children.Count(), before);
        EXPECT_TRUE(dead);
    }
}

TEST_F(ValueControlBuilders, AnOwnedBindingDiesWithItsControl)
{
    new ZeSideLayout(window.get(), 2);
    bool knobBindingDead = false;
    bool buttonBindingDead = false;
    ZeControlBuilder::AddKnob(window.get(), ZeString("K"), ZeString("k"), new WatchedBinding(&value, &knobBindingDead),
                              true);
    ZeControlBuilder::AddValueButton(window.get(), ZeString("v"), new WatchedBinding(&value, &buttonBindingDead), true);
    EXPECT_FALSE(knobBindingDead);
    window->DeleteChildren(0);
    EXPECT_TRUE(knobBindingDead);
    EXPECT_TRUE(buttonBindingDead);
}
// The control's own font and colours are the style's answers for it.
TEST_F(ValueControlBuilders, FontAndColoursComeFromTheStyle)
{
    ZeGuiStyleServices* services = ZeGuiStyleServices::Get();
    ASSERT_NE(services, nullptr);
    auto* control = new ZeControl(window.get(), ZeString("c"));
    ZeFont* normal = control->GetFont();
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal, services->GetFont(control, 0));
    control->SetFont(1);
    EXPECT_EQ(control->GetFont(), services->GetFont(control, 1));
    EXPECT_NE(control->GetFont(), normal);
    for (int32_t index : {0, 1, 2})
    {
        SCOPED_TRACE(index);
        const ZeColor expected = services->GetColor(control, control->GetPaintState(), index);
        const ZeColor got = control->GetColor(index);
        EXPECT_EQ(got.r, expected.r);
        EXPECT_EQ(got.g, expected.g);
        EXPECT_EQ(got.b, expected.b);
        EXPECT_EQ(got.a, expected.a);
    }
    // Without the style services there is no font, and colours are cleared.
    ZeGuiStyleServices::Set(nullptr);
    EXPECT_EQ(control->GetFont(), nullptr);
    EXPECT_EQ(control->GetColor(0).a, 0);
    ZeGuiStyleServices::Set(services);
}

TEST_F(ValueControlBuilders, CaptionedRowsHoldACaptionAboveTheirControl)
{
    struct Case
    {
        const char* name;
        ZeControl* (*build)(ZeControl&, ZeContentPtr, const ZeString&, ZeValueBinding*, bool, ZeControl**, ZeControl**);
    };
    const Case cases[] = {
        {"selector",
         [](ZeControl& c, ZeContentPtr t, const ZeString& id, ZeValueBinding* b, bool add, ZeControl** p,
            ZeControl** l) -> ZeControl* { return ZeControlBuilder::AddCaptionedSelector(&c, t, id, b, add, p, l); }},
        {"switcher",
         [](ZeControl& c, ZeContentPtr t, const ZeString& id, ZeValueBinding* b, bool add, ZeControl** p,
            ZeControl** l) -> ZeControl* { return ZeControlBuilder::AddCaptionedSwitcher(&c, t, id, b, add, p, l); }},
        {"tracker",
         [](ZeControl& c, ZeContentPtr t, const ZeString& id, ZeValueBinding* b, bool add, ZeControl** p,
            ZeControl** l) -> ZeControl* { return ZeControlBuilder::AddCaptionedTracker(&c, t, id, b, add, p, l); }},
        {"value button",
         [](ZeControl& c, ZeContentPtr t, const ZeString& id, ZeValueBinding* b, bool add, ZeControl** p,
            ZeControl** l) -> ZeControl*
         { return ZeControlBuilder::AddCaptionedValueButton(&c, t, id, b, add, p, l); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        new ZeSideLayout(window.get(), 2);
        ZeValueBindingInt binding(ZeValueRef<int32_t>(&value), 0, 9);
        ZeContentPtr shared(ZeString("Amount"), 24);
        const uint8_t alignmentBefore = shared.Get()->alignment;
        ZeControl* panel = nullptr;
        ZeControl* caption = nullptr;
        ZeControl* control = c.build(*window, shared, ZeString("Amount"), &binding, true, &panel, &caption);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(panel->id, ZeString("Amount"));
        EXPECT_EQ(control->id, ZeString("Amount"));
        EXPECT_EQ(control->parent->id, ZeString("C"));
        EXPECT_EQ(control->parent->parent, panel);
        EXPECT_EQ(control->parent->overlayControl, control);
        EXPECT_NE(panel->ownerLayout, nullptr);
        EXPECT_EQ(shared.Get()->alignment, alignmentBefore);
        auto* label = dynamic_cast<ZeStatic*>(caption);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetContentHandle()->Get()->alignment, 9);
        EXPECT_EQ(control->layoutPlacement, 4);
        control->SetVisible(false);
        EXPECT_FALSE(caption->flags.visible);
        control->SetVisible(true);
        control->SetEnabled(false);
        EXPECT_FALSE(caption->flags.enabled);
        // The binding stays the caller's: deleting the row leaves it alone.
        window->DeleteChildren(0);
    }
    // Without addToLayout the row is in no layout.
    ZeValueBindingInt binding(ZeValueRef<int32_t>(&value), 0, 9);
    ZeControl* panel = nullptr;
    ZeControlBuilder::AddCaptionedValueButton(window.get(), ZeContentPtr(), ZeString("Free"), &binding, false, &panel,
                                              nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ownerLayout, nullptr);
    window->DeleteChildren(0);
}
} // namespace
