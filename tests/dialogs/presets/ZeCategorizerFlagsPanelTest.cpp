// Tests of the categorizer flags panel: the grid, the clicks with their modifier keys, the
// favourites switch, the item marks and the change request of a preset creator.
#include "dialogs/presets/ZeCategorizerFlagsPanel.h"

#include "controls/ZeButton.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "platform/ZeWindowMessages.h"
#include "presets/ZeCategorizer.h"
#include "tests/controls/ZeControlsTestSupport.h"

namespace
{
using namespace controlstest;

std::string CategorizerFlagsPanelU(const ZeString& s)
{
    return s.ToUTF8();
}

/// A styled window with a flags panel over categories of 3, 5 and 2 flags.
struct PanelScope
{
    StyledScope styled;
    std::unique_ptr<ZeControl> window = std::make_unique<ZeControl>(&styled.root, ZeString("w"));
    ZeCategorizer categorizer;
    ZeCategoryState state;
    ZeCategorizerFlagsPanel* panel = nullptr;
    int32_t changes = 0;
    std::vector<std::pair<int32_t, int32_t>> requests;

    PanelScope()
    {
        // A window of the window system, so that the panel reads its modifier keys.
        window->InitializeAsWindow(nullptr, ZeString("w"));
        window->style = styled.style.get();
        static const char* const kType[] = {"Bass", "Lead", "Pad", nullptr};
        static const char* const kMood[] = {"Dark", "Bright", "Warm Soft", "Cold", "Wide", nullptr};
        static const char* const kUse[] = {"Live", "Studio", nullptr};
        categorizer.AddCategory("Type", kType);
        categorizer.AddCategory("Mood", kMood);
        categorizer.AddCategory("Use", kUse);
        panel = new ZeCategorizerFlagsPanel(window.get(), ZeString("Flags"), &categorizer, &state);
        panel->ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++changes; });
        panel->FlagChangeRequest.AddHandler(window.get(), [this](ZeFlagChangeEventArgs& args)
                                            { requests.emplace_back(args.category, args.flag); });
    }

    void Click(int32_t category, int32_t flag, uint8_t modifiers)
    {
        styled.system.modifiers = modifiers;
        panel->OnFlagClick(category, flag);
        styled.system.modifiers = 0;
    }
    /// "-" unswitched, "+" required (switched, style 3), "x" forbidden (switched, style 2).
    std::string Column(int32_t category) const
    {
        std::string text;
        for (int32_t f = 0; panel->GetFlagButton(category, f); ++f)
        {
            const ZeButton* b = panel->GetFlagButton(category, f);
            if (!b->IsSwitched())
                text += '-';
            else
                text += panel->GetSwitchedStyle(category, f) == 2 ? 'x' : '+';
        }
        return text;
    }
};
} // namespace

TEST(ZeCategorizerFlagsPanelTest, GridHasAColumnPerCategoryAndTheFavouritesSwitchBelowTheLastFlag)
{
    PanelScope s;
    auto* grid = dynamic_cast<ZeLayoutGrid*>(s.panel->layouts[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 3);
    EXPECT_EQ(grid->GetRowCount(), 6); // the labels and five flag rows
    EXPECT_EQ(CategorizerFlagsPanelU(grid->GetCell(1, 0)->id), "Label");
    EXPECT_EQ(grid->GetCell(1, 5), s.panel->GetFlagButton(1, 4));
    EXPECT_EQ(CategorizerFlagsPanelU(grid->GetCell(1, 3)->id), "WarmSoft");
    EXPECT_EQ(grid->GetCell(2, 3), s.panel->GetFavouritesButton());
    EXPECT_EQ(CategorizerFlagsPanelU(s.panel->GetFavouritesButton()->id), "Favourites");
    EXPECT_EQ(grid->GetCell(0, 4), nullptr);
    EXPECT_EQ(grid->GetCell(2, 4), nullptr);
}

TEST(ZeCategorizerFlagsPanelTest, ClicksRequireForbidAndReleaseFlags)
{
    struct Step
    {
        const char* name;
        int32_t flag;
        uint8_t modifiers;
        const char* column; // Mood after the click
    };
    const Step steps[] = {
        {"plain click requires", 0, 0, "+----"},
        {"second plain click releases", 0, 0, "-----"},
        {"plain click on another", 2, 0, "--+--"},
        {"ctrl turns required into forbidden", 2, kModifierControl, "--x--"},
        {"ctrl again releases", 2, kModifierControl, "-----"},
        {"ctrl on a free flag forbids", 1, kModifierControl, "-x---"},
        {"plain click on forbidden requires", 1, 0, "-+---"},
        {"alt alone is a plain click", 3, kModifierAlt, "-+-+-"},
        {"ctrl alt is ctrl", 4, kModifierControl | kModifierAlt, "-+-+x"},
        {"shift releases the category", 0, kModifierShift, "-----"},
    };
    PanelScope s;
    s.state.include[0] = 0b101; // another category keeps its flags
    s.panel->Actualise();
    int32_t expectedChanges = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        s.Click(1, step.flag, step.modifiers);
        EXPECT_EQ(s.Column(1), step.column);
        EXPECT_EQ(s.changes, ++expectedChanges);
    }
    EXPECT_EQ(s.Column(0), "+-+");
    EXPECT_EQ(s.state.include[0], 0b101u);
    EXPECT_TRUE(s.requests.empty());
}

TEST(ZeCategorizerFlagsPanelTest, CtrlAltShiftOnlyRequestsAChange)
{
    PanelScope s;
    s.state.include[2] = 0b01;
    const ZeCategoryState before = s.state;
    s.Click(2, 1, kModifierControl | kModifierAlt | kModifierShift);
    ASSERT_EQ(s.requests.size(), 1u);
    EXPECT_EQ(s.requests[0], std::make_pair(2, 1));
    EXPECT_EQ(s.changes, 0);
    EXPECT_EQ(std::memcmp(s.state.include, before.include, sizeof(before.include)), 0);
    EXPECT_EQ(std::memcmp(s.state.exclude, before.exclude, sizeof(before.exclude)), 0);
}

TEST(ZeCategorizerFlagsPanelTest, ItemMarksAndTheFavouritesSwitch)
{
    PanelScope s;
    ZeCategorizerItem item("A.dev");
    item.state.include[1] = 0b10010;
    s.panel->ShowItemFlags(&item);
    EXPECT_EQ(s.panel->GetMark(1, 1), 3);
    EXPECT_EQ(s.panel->GetMark(1, 4), 3);
    EXPECT_EQ(s.panel->GetMark(1, 0), 0);
    EXPECT_TRUE(s.panel->GetFlagButton(1, 4)->marked);
    s.panel->ShowItemFlags(nullptr);
    for (int32_t f = 0; f < 5; ++f)
        EXPECT_EQ(s.panel->GetMark(1, f), 0);

    // The switch sets ShowFavourites and posts the change.
    s.panel->GetFavouritesButton()->Click();
    ZeGlobalEventQueue().Run(); // the click
    ZeGlobalEventQueue().Run(); // the change it posts
    EXPECT_EQ(s.state.ShowFavourites, 1);
    EXPECT_GE(s.changes, 1);

    // The switch follows the state it is bound to when the panel is brought up to date.
    s.state.ShowFavourites = 0;
    s.panel->Actualise();
    EXPECT_FALSE(s.panel->GetFavouritesButton()->IsSwitched());
    s.state.ShowFavourites = 1;
    s.panel->Actualise();
    EXPECT_TRUE(s.panel->GetFavouritesButton()->IsSwitched());
}

TEST(ZeCategorizerFlagsPanelTest, ButtonClicksReachThePanel)
{
    PanelScope s;
    s.panel->GetFlagButton(0, 2)->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(s.state.include[0], 0b100u);
    EXPECT_EQ(s.Column(0), "--+");
}
