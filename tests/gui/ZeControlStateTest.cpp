// Tests of control state: what SaveState writes, what LoadState applies, and the state file
// round trip of a window.
#include "core/files/ZeFile.h"
#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using guitest::HeadlessScope;
using guitest::StackLayout;

std::string Attr(ZeXMLElement& e, const char* name)
{
    return e.GetAttributeString(ZeHashedString(ZeString::FromUTF8(name)), ZeString::Borrow("<none>")).ToUTF8();
}

/// A child with state of its own: it writes "v" when it has a value and counts default loads.
class Stateful : public ZeControl
{
public:
    Stateful(ZeControl* parentControl, const char* controlId)
        : ZeControl(parentControl, ZeString::FromUTF8(controlId))
    {
    }
    bool SaveState(ZeXMLElement& element) override
    {
        if (value.empty())
            return false;
        element.SetAttribute("v", ZeVariant(ZeString::FromUTF8(value)));
        return true;
    }
    void LoadState(ZeXMLElement& element) override { value = Attr(element, "v"); }
    void LoadDefaultState() override { ++defaults; }

    std::string value;
    int32_t defaults = 0;
};

struct State : ::testing::Test
{
    HeadlessScope scope;
    ZeControl window{&scope.root, ZeString::Borrow("StateWin")};

    void SetUp() override
    {
        scope.system.CreateNativeWindow(&window);
        window.minimalClientSize = {100, 80};
        window.flags.autoSaveState = false;
        // A window that may grow both ways, so that stored sizes apply (a fixed one keeps its own).
        window.flags.resizeFromTree = false;
        window.LayoutWindow();
        window.minimalSize = {100, 80};
    }
};

TEST_F(State, WindowWritesPositionSizeAndRemovesMaximized)
{
    window.SetWindowRect(ZeRect{30, 40, 229, 189});
    ZeXMLElement e;
    e.SetAttribute("maximized", ZeVariant(ZeString::Borrow("1")));
    EXPECT_TRUE(window.SaveState(e));
    EXPECT_EQ(Attr(e, "WindowPos"), "30,40");
    EXPECT_EQ(Attr(e, "WindowSize"), "200,150");
    EXPECT_EQ(Attr(e, "maximized"), "<none>");
    EXPECT_EQ(Attr(e, "collapsed"), "<none>");
    window.flags.resizableWidth = true;
    window.MaximizeWindow();
    ZeXMLElement m;
    window.SaveState(m);
    EXPECT_EQ(Attr(m, "maximized"), "1");
}

TEST_F(State, PositionTextsAndMissingPartsTable)
{
    struct Case
    {
        const char* name;
        const char* pos;
        const char* size;
        ZeRect expected;
    };
    // The work area is 0,0 .. 1919,1079; the window starts at 10,10 with 100 x 80.
    const Case cases[] = {
        {"comma", "200,300", "150,90", {200, 300, 349, 389}},
        {"semicolon", "200;300", "150;90", {200, 300, 349, 389}},
        {"no size keeps the size", "200,300", nullptr, {200, 300, 299, 379}},
        {"no position changes nothing", nullptr, "150,90", {10, 10, 109, 89}},
        {"far right is pulled back", "1900,1070", nullptr, {1820, 1000, 1919, 1079}},
        {"larger than the area shrinks", "-50,-50", "5000,3000", {0, 0, 1919, 1079}},
        {"unreadable numbers are 0", "x,y", nullptr, {0, 0, 99, 79}},
        // A damaged or hand-edited file may hold any numbers: the window still lands on the work
        // area, never at a place past the 32-bit range.
        {"largest numbers", "2147483647,2147483647", "2147483647,2147483647", {0, 0, 1919, 1079}},
        {"largest position", "2147483647,2147483647", nullptr, {1820, 1000, 1919, 1079}},
        {"smallest position", "-2147483648,-2147483648", "2147483647,2147483647", {0, 0, 1919, 1079}},
        {"smallest numbers", "-2147483648,-2147483648", "-2147483648,-2147483648", {0, 0, 99, 79}},
        {"empty size", "100,100", "-100,0", {100, 100, 199, 179}},
        {"past 32 bits", "99999999999999,5", "99999999999,99999999999", {0, 0, 1919, 1079}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        window.SetWindowRect(ZeRect{10, 10, 109, 89});
        window.flags.stateHadPosition = false;
        ZeXMLElement e;
        if (c.pos)
            e.SetAttribute("WindowPos", ZeVariant(ZeString::FromUTF8(c.pos)));
        if (c.size)
            e.SetAttribute("WindowSize", ZeVariant(ZeString::FromUTF8(c.size)));
        window.LoadState(e);
        const ZeRect r = window.GetWindowRect();
        EXPECT_EQ(r.x1, c.expected.x1);
        EXPECT_EQ(r.y1, c.expected.y1);
        EXPECT_EQ(r.x2, c.expected.x2);
        EXPECT_EQ(r.y2, c.expected.y2);
        EXPECT_EQ(window.flags.stateHadPosition, c.pos != nullptr);
    }
}

// A stored size applies only in the directions the window's layout lets it grow: a fixed window keeps
// its extent whatever the file says (a file written by another version, or by hand), and the size
// limits told to the desktop say the same.
TEST_F(State, StoredSizesNeverEnlargeADirectionThatCannotGrow)
{
    struct Case
    {
        const char* name;
        bool growWidth;
        bool growHeight;
        ZeSize expected;
        ZeSize minLimit;
        ZeSize maxLimit;
    };
    const Case cases[] = {
        {"grows both ways", true, true, {1500, 900}, {100, 80}, {0, 0}},
        {"grows in width only", true, false, {1500, 80}, {100, 80}, {0, 80}},
        {"grows in height only", false, true, {100, 900}, {100, 80}, {100, 0}},
        {"fixed", false, false, {100, 80}, {100, 80}, {100, 80}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        window.flags.resizableWidth = c.growWidth;
        window.flags.resizableHeight = c.growHeight;
        window.SetWindowRect(ZeRect{10, 10, 109, 89});
        ZeXMLElement e;
        e.SetAttribute("WindowPos", ZeVariant(ZeString::Borrow("20,30")));
        e.SetAttribute("WindowSize", ZeVariant(ZeString::Borrow("1500,900")));
        window.LoadState(e);
        EXPECT_EQ(window.size.width, c.expected.width);
        EXPECT_EQ(window.size.height, c.expected.height);
        EXPECT_EQ(window.position.x, 20);
        ZeSize minSize;
        ZeSize maxSize;
        scope.system.GetSizeLimits(&window, minSize, maxSize);
        EXPECT_EQ(minSize.width, c.minLimit.width);
        EXPECT_EQ(minSize.height, c.minLimit.height);
        EXPECT_EQ(maxSize.width, c.maxLimit.width == 0 ? 0 : c.expected.width);
        EXPECT_EQ(maxSize.height, c.maxLimit.height == 0 ? 0 : c.expected.height);
    }
}

TEST_F(State, MaximizedIsReadOnlyForWindowsThatMayMaximize)
{
    ZeXMLElement e;
    e.SetAttribute("maximized", ZeVariant(ZeString::Borrow("1")));
    e.SetAttribute("WindowPos", ZeVariant(ZeString::Borrow("50,60")));
    window.flags.resizableWidth = true;
    window.flags.resizableHeight = false;
    window.LoadState(e);
    EXPECT_FALSE(window.IsMaximized());
    EXPECT_EQ(window.position.x, 50);
    window.flags.resizableHeight = true;
    window.captionButtonSet = 31 & ~2;
    window.LoadState(e);
    EXPECT_FALSE(window.IsMaximized());
    window.captionButtonSet = 31;
    window.LoadState(e);
    EXPECT_TRUE(window.IsMaximized());
}

TEST_F(State, ChildrenWithoutEntriesGetDefaultsAndEmptyStatesLeaveNoElement)
{
    auto* kept = new Stateful(&window, "kept");
    auto* empty = new Stateful(&window, "empty");
    auto* skipped = new Stateful(&window, "skipped");
    skipped->flags.enableSaveState = false;
    kept->value = "7";
    skipped->value = "9";
    window.flags.saveWindowPos = false;
    window.flags.saveWindowSize = false;
    ZeXMLElement e;
    EXPECT_TRUE(window.SaveState(e));
    EXPECT_NE(e.FindSubItem(ZeString::Borrow("kept")), nullptr);
    EXPECT_EQ(e.FindSubItem(ZeString::Borrow("empty")), nullptr);
    EXPECT_EQ(e.FindSubItem(ZeString::Borrow("skipped")), nullptr);
    kept->value.clear();
    window.LoadState(e);
    EXPECT_EQ(kept->value, "7");
    EXPECT_EQ(empty->defaults, 1);
    EXPECT_EQ(skipped->defaults, 0);
}

TEST_F(State, PresetsKeepTheSubControlsButNotTheWindowsPlaceOrCollapse)
{
    Stateful* child = new Stateful(&window, "k");
    child->value = "first";
    window.flags.saveSubControlState = false; // a preset takes the sub-controls all the same
    window.flags.collapsable = true;
    window.SetWindowRect(ZeRect{30, 40, 229, 189});

    ZeXMLElement preset;
    ASSERT_TRUE(window.SavePreset(preset, 0, nullptr, true, ZeString()));
    EXPECT_FALSE(window.flags.saveSubControlState) << "the switch is back as it was";
    ZeXMLElement* state = preset.FindSubItem(ZeString::Borrow("state"));
    ASSERT_NE(state, nullptr);
    ZeXMLElement* sub = state->FindSubItem(ZeString::Borrow("k"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Attr(*sub, "v"), "first");
    EXPECT_EQ(Attr(*state, "WindowPos"), "30,40");

    // Elsewhere and collapsed now, with another value: loading brings back the value only.
    child->value = "second";
    window.SetWindowRect(ZeRect{300, 400, 399, 479});
    window.SetCollapsed(ZeBoolBinding::Value(true));
    ASSERT_TRUE(window.LoadPreset(preset));
    EXPECT_EQ(child->value, "first");
    EXPECT_EQ(window.position.x, 300);
    EXPECT_EQ(window.position.y, 400);
    EXPECT_TRUE(window.IsCollapsed());
    EXPECT_TRUE(window.flags.collapsable);
    EXPECT_TRUE(window.flags.saveWindowPos);

    // A preset without a state: the children take their defaults.
    ZeXMLElement empty;
    EXPECT_TRUE(window.LoadPreset(empty));
    EXPECT_EQ(child->defaults, 1);
}

// Loading a preset refreshes the control from its data once, and lays the window out once after
// everything is loaded (not while the children take their states).
TEST_F(State, LoadingAPresetRefreshesTheControlAndLaysTheWindowOutOnce)
{
    struct Counting : Stateful
    {
        using Stateful::Stateful;
        void Actualise() override
        {
            ++actualised;
            liveDuringLoad = window->flags.layoutLive;
        }
        int32_t actualised = 0;
        bool liveDuringLoad = true;
    };
    Counting* child = new Counting(&window, "k");
    child->flags.enableSaveState = true;
    window.flags.layoutLive = true;
    ZeXMLElement preset;
    ASSERT_TRUE(child->LoadPreset(preset));
    EXPECT_EQ(child->actualised, 1);
    EXPECT_FALSE(child->liveDuringLoad);
    EXPECT_TRUE(window.flags.layoutLive);
}

TEST_F(State, APresetThatIsNotNamedWritesNothing)
{
    // No naming dialog is installed: saving an unnamed preset is a cancel.
    ZeXMLElement preset;
    EXPECT_FALSE(window.SavePreset(preset, 0, nullptr, false, ZeString("Proposed")));
    EXPECT_EQ(preset.FindSubItem(ZeString::Borrow("state")), nullptr);
}

// The work area that clamps a stored place is that of the monitor at the place, not the one the
// window is on before the state applies: a window saved on a second monitor comes back there.
TEST_F(State, AWindowSavedOnASecondMonitorComesBackOnIt)
{
    scope.system.otherWorkAreas.push_back(ZeRect{1920, 0, 3199, 1023});
    window.SetWindowRect(ZeRect{10, 10, 109, 89});
    ZeXMLElement e;
    e.SetAttribute("WindowPos", ZeVariant(ZeString::Borrow("3150,500")));
    e.SetAttribute("WindowSize", ZeVariant(ZeString::Borrow("100,80")));
    window.LoadState(e);
    // Pulled back from the second monitor's right edge, not onto the first monitor.
    EXPECT_EQ(window.GetWindowRect(), (ZeRect{3100, 500, 3199, 579}));
}

TEST_F(State, CollapsableControlWithoutCollapsedIsExpanded)
{
    auto* panel = new ZeControl(&window, ZeString::Borrow("panel"));
    panel->flags.collapsable = true;
    panel->SetCollapsed(ZeBoolBinding::Value(true));
    ZeXMLElement e;
    window.LoadState(*e.AddSubItem(ZeString::Borrow("x"))); // the window has no entry for it
    ZeXMLElement own;
    panel->LoadState(own);
    EXPECT_FALSE(panel->IsCollapsed());
    own.SetAttribute("collapsed", ZeVariant(ZeString::Borrow("257"))); // low byte 1
    panel->LoadState(own);
    EXPECT_TRUE(panel->IsCollapsed());
    ZeXMLElement saved;
    EXPECT_TRUE(panel->SaveState(saved));
    EXPECT_EQ(Attr(saved, "collapsed"), "1");
}

TEST(StateFile, HidingWritesAndTheFirstLayoutReadsItBack)
{
    HeadlessScope scope;
    ZeRect remembered;
    {
        ZeControl first{&scope.root, ZeString::Borrow("Remembered")};
        scope.system.CreateNativeWindow(&first);
        first.minimalClientSize = {120, 90};
        first.flags.resizeFromTree = false; // may grow both ways, without layouts to say so
        first.ShowWindow();
        first.SetWindowRect(ZeRect{300, 200, 459, 329});
        remembered = first.GetWindowRect();
        first.HideWindow();
        EXPECT_TRUE(ZeFile::FileExists(first.GetStateFilePath(), false));
    }
    ZeControl second{&scope.root, ZeString::Borrow("Remembered")};
    scope.system.CreateNativeWindow(&second);
    second.minimalClientSize = {120, 90};
    second.flags.resizeFromTree = false;
    second.LayoutWindow();
    EXPECT_TRUE(second.flags.stateApplied);
    EXPECT_TRUE(second.flags.stateHadPosition);
    EXPECT_EQ(second.position.x, remembered.x1); // not centred
    EXPECT_EQ(second.position.y, remembered.y1);
    EXPECT_EQ(second.size.width, 160);
    EXPECT_EQ(second.size.height, 130);
}

// The first layout applies the stored state before it measures: a panel that the state collapses
// is measured collapsed in that same pass, so the window leaves it with valid minimal sizes that are
// the ones a window with the panel collapsed by hand gets.
TEST(StateFile, TheFirstLayoutMeasuresWhatTheStateCollapsed)
{
    HeadlessScope scope;
    struct Window
    {
        ZeControl window;
        ZeControl* panel;
        Window(ZeControl* root, bool autoSave)
            : window(root, ZeString::Borrow("Collapsing"))
        {
            window.flags.autoSaveState = autoSave;
            window.flags.resizeFromTree = false;
            auto* layout = new StackLayout(&window);
            panel = new ZeControl(&window, ZeString::Borrow("panel"));
            panel->flags.collapsable = true;
            panel->minimalClientSize = {200, 150};
            panel->collapsedSize = {200, 20};
            layout->AddControl(panel);
        }
    };
    {
        Window stored(&scope.root, false);
        scope.system.CreateNativeWindow(&stored.window);
        stored.panel->SetCollapsed(ZeBoolBinding::Value(true));
        stored.window.SaveStateFile();
        ASSERT_TRUE(ZeFile::FileExists(stored.window.GetStateFilePath(), false));
    }
    Window byHand(&scope.root, false);
    scope.system.CreateNativeWindow(&byHand.window);
    byHand.panel->SetCollapsed(ZeBoolBinding::Value(true));
    byHand.window.LayoutWindow();

    Window restored(&scope.root, true);
    scope.system.CreateNativeWindow(&restored.window);
    restored.window.LayoutWindow();
    EXPECT_TRUE(restored.window.flags.stateApplied);
    EXPECT_TRUE(restored.panel->IsCollapsed());
    EXPECT_TRUE(restored.window.flags.minimalSizeValid);
    EXPECT_EQ(restored.window.minimalSize, byHand.window.minimalSize);
    EXPECT_EQ(restored.window.GetShownSize(), byHand.window.GetShownSize());
}

TEST(StateFile, SaveOnlyOnAcceptKeepsTheOldFileWhenCancelled)
{
    HeadlessScope scope;
    ZeControl w{&scope.root, ZeString::Borrow("Accepting")};
    scope.system.CreateNativeWindow(&w);
    w.minimalClientSize = {120, 90};
    w.flags.saveOnlyOnAccept = true;
    w.ShowWindow();
    w.SetWindowRect(ZeRect{100, 100, 219, 189});
    w.modalResult = 1;
    w.HideWindow();
    w.ShowWindow();
    w.SetWindowRect(ZeRect{500, 500, 619, 589});
    w.modalResult = 2;
    w.HideWindow();
    ZeXMLElement saved;
    saved.LoadFromFile(w.GetStateFilePath());
    EXPECT_EQ(Attr(saved, "WindowPos"), "100,100");
}

TEST(StateFile, DamagedFileAndUnusableIdsLeaveTheDefaults)
{
    HeadlessScope scope;
    ZeControl w{&scope.root, ZeString::Borrow("../escape")};
    scope.system.CreateNativeWindow(&w);
    EXPECT_EQ(w.LoadStateFile(), 1);
    EXPECT_TRUE(w.SaveStateFile()); // refused, reported as a failure
    ZeControl damaged{&scope.root, ZeString::Borrow("Damaged")};
    scope.system.CreateNativeWindow(&damaged);
    const ZeString path = damaged.GetStateFilePath();
    {
        FILE* f = std::fopen(path.ToUTF8().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a state", f);
        std::fclose(f);
    }
    damaged.minimalClientSize = {50, 50};
    damaged.LayoutWindow();
    EXPECT_EQ(damaged.LoadStateFile(), 1);
    EXPECT_FALSE(damaged.flags.stateHadPosition);
}
} // namespace
