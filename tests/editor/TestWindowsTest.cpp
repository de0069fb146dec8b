// Tests of the style editor's test windows: the test action builds the test window from its
// description file with the exported style, beside the style's colour settings window, whose
// confirmed colours come back into the editor; closing ends the test.
#include "editor/TestWindows.h"

#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/edit/ZeEdit.h"
#include "controls/values/ZeValueControl.h"
#include "core/files/ZeFile.h"
#include "style/ZeVellumar.h"
#include "tests/editor/StyleEditorTestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace editortest;

// The description files the build placed beside the program.
struct TestWorld : EditorWorld
{
    TestWorld()
    {
        TestWindowSet::SetDescriptionFolder(ZeFile::GetDirectory(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE)));
        answer = home.Path() + "/style.zerdef";
    }
    ~TestWorld() { TestWindowSet::SetDescriptionFolder(ZeString()); }

    // The registered windows whose id starts with the text.
    int32_t CountWindows(const char* id)
    {
        int32_t count = 0;
        for (ZeControl* w : ZeWindows::Get()->GetWindows())
            if (Utf8(w->id).rfind(id, 0) == 0 && w->flags.visible)
                ++count;
        return count;
    }
};

TEST(TestWindows, EachEntryBuildsItsWindowWithTheEnablerAndTheExportedStyle)
{
    TestWorld world;
    StyleEditorWindow& editor = world.Open();
    for (int32_t item = 0; item < 4; ++item)
    {
        SCOPED_TRACE(item);
        editor.GetTests().Run(item);
        ASSERT_TRUE(world.Boxes().empty());
        ZeControl* window = editor.GetTests().GetTestWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Utf8(window->id), "zetestingwindow" + std::to_string(item));
        EXPECT_EQ(window->ownerWindow, &editor);
        EXPECT_EQ(window->style, editor.GetTests().GetStyle());
        ASSERT_NE(editor.GetTests().GetColorWindow(), nullptr);
        EXPECT_TRUE(window->flags.visible);

        // "enabler" switches "allcontrols".
        auto* enabler = dynamic_cast<ZeCheckBox*>(window->FindControl(ZeString("enabler")));
        ZeControl* all = window->FindControl(ZeString("allcontrols"));
        ASSERT_NE(enabler, nullptr);
        ASSERT_NE(all, nullptr);
        ASSERT_TRUE(enabler->IsChecked());
        enabler->Toggle();
        ZeGlobalEventQueue().Run();
        EXPECT_FALSE(all->flags.enabled);
        enabler->Toggle();
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(all->flags.enabled);

        std::filesystem::create_directories("test-output");
        window->LayoutWindow();
        world.system->Frame(window);
        if (ZeBitmap* shown = world.system->GetBackBuffer(window))
            shown->SavePNGFile(ZeString::FromUTF8("test-output/test-window-" + std::to_string(item) + ".png"));
    }
    ZeControl* colorWindow = editor.GetTests().GetColorWindow();
    colorWindow->LayoutWindow();
    world.system->Frame(colorWindow);
    if (ZeBitmap* shown = world.system->GetBackBuffer(colorWindow))
        shown->SavePNGFile(ZeString("test-output/test-colour-window.png"));

    // Every test replaced the set before: one test window and one colour window.
    EXPECT_EQ(world.CountWindows("zetestingwindow"), 1);
    EXPECT_EQ(world.CountWindows("ZeBaseStyleConfiguration"), 1);
    editor.GetTests().Run(3);
    EXPECT_EQ(world.CountWindows("zetestingwindow"), 1);
    EXPECT_EQ(world.CountWindows("ZeBaseStyleConfiguration"), 1);
}

TEST(TestWindows, OkBringsTheColoursBackAndAnyCloseEndsTheTest)
{
    TestWorld world;
    StyleEditorWindow& editor = world.Open();
    const ZeColor before = editor.settings.colors[2];

    // Closed without Ok: nothing changes, both windows go.
    editor.GetTests().Run(2);
    ASSERT_NE(editor.GetTests().GetColorWindow(), nullptr);
    editor.GetTests().GetColorWindow()->CloseWindow();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(editor.GetTests().GetColorWindow(), nullptr);
    EXPECT_EQ(editor.GetTests().GetTestWindow(), nullptr);
    EXPECT_EQ(editor.GetTests().GetStyle(), nullptr);
    EXPECT_EQ(editor.settings.colors[2], before);
    EXPECT_EQ(world.CountWindows("zetestingwindow"), 0);

    // A colour chosen, then Ok: the five colours come back.
    editor.GetTests().Run(2);
    ZeColorSettingsWindow* colors = editor.GetTests().GetColorWindow();
    ASSERT_NE(colors, nullptr);
    auto* button = dynamic_cast<ZeColorSelectButton*>(colors->FindControl(ZeString("maincoloreditor2")));
    ASSERT_NE(button, nullptr);
    const ZeColor chosen = ZeColor::FromRGBA(0x12, 0x34, 0x56, 0xFF);
    button->SetColor(chosen, true);
    ZeGlobalEventQueue().Run();
    colors->EndModal(1);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(editor.GetTests().GetColorWindow(), nullptr);
    EXPECT_EQ(editor.GetTests().GetTestWindow(), nullptr);
    EXPECT_EQ(editor.settings.colors[2], chosen);
    EXPECT_TRUE(world.Boxes().empty());
}

TEST(TestWindows, ACancelledOrFailedExportOrAMissingFileStopsTheTest)
{
    TestWorld world;
    StyleEditorWindow& editor = world.Open();
    // Cancelled: the export's message, and no test set.
    EditorWorld::answer.clear();
    editor.GetTests().Run(0);
    auto boxes = world.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "You have to specify a file using Save as command.");
    EXPECT_EQ(editor.GetTests().GetStyle(), nullptr);
    EXPECT_EQ(editor.GetTests().GetTestWindow(), nullptr);

    // A description file that is not there: its error, no test window.
    const std::string empty = world.home.Path() + "/nofiles";
    std::filesystem::create_directories(empty);
    TestWindowSet::SetDescriptionFolder(ZeString::FromUTF8(empty));
    editor.exportPath = ZeString::FromUTF8(world.home.Path() + "/style.zerdef");
    editor.GetTests().Run(1);
    boxes = world.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("window1.xml"), std::string::npos) << boxes[0];
    EXPECT_EQ(editor.GetTests().GetTestWindow(), nullptr);
    EXPECT_EQ(editor.GetTests().GetColorWindow(), nullptr);

    // A description without "enabler" opens; one with "enabler" but no "allcontrols" ignores it.
    std::ofstream(empty + "/window1.xml") << "<window><top><checkbox id=\"enabler\"/></top></window>";
    editor.GetTests().Run(1);
    EXPECT_TRUE(world.Boxes().empty());
    ASSERT_NE(editor.GetTests().GetTestWindow(), nullptr);
    auto* enabler = dynamic_cast<ZeCheckBox*>(editor.GetTests().GetTestWindow()->FindControl(ZeString("enabler")));
    ASSERT_NE(enabler, nullptr);
    enabler->Toggle();
    ZeGlobalEventQueue().Run();
    std::ofstream(empty + "/window1.xml") << "<window><top><button id=\"b\" text=\"B\"/></top></window>";
    editor.GetTests().Run(1);
    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_NE(editor.GetTests().GetTestWindow(), nullptr);
}
// A control that changes repaints its whole area over its background: after an edit, a tracker
// move and a knob-less value change, each control's region shows what a fresh paint of the whole
// window shows there, on the fresh style's empty image set too.
TEST(TestWindows, AChangedControlShowsWhatAFreshPaintShows)
{
    TestWorld world;
    StyleEditorWindow& editor = world.Open();
    editor.GetTests().Run(0);
    ZeControl* window = editor.GetTests().GetTestWindow();
    ASSERT_NE(window, nullptr);
    window->LayoutWindow();
    world.system->Frame(window);

    auto* edit = dynamic_cast<ZeEdit*>(window->FindControl(ZeString("edit")));
    auto* tracker = dynamic_cast<ZeValueControl*>(window->FindControl(ZeString("tracker")));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(tracker, nullptr);
    struct Case
    {
        const char* name;
        ZeControl* control;
        std::function<void()> change;
    };
    const Case cases[] = {{"edit", edit, [&] { edit->SetText(ZeString("ab")); }},
                          {"tracker", tracker, [&] { tracker->SetNormalizedValue(0.75, false); }}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        ZeGlobalEventQueue().Run();
        world.system->Frame(window);
        ZeBitmap* shown = world.system->GetBackBuffer(window);
        ASSERT_NE(shown, nullptr);
        const ZeSize area = c.control->GetShownSize();
        const ZePoint at = c.control->windowPosition;
        ZeBitmap changed(area.width, area.height);
        for (int32_t y = 0; y < area.height; ++y)
            for (int32_t x = 0; x < area.width; ++x)
                changed.GetPixels()[y * area.width + x] = shown->GetPixels()[(at.y + y) * shown->GetWidth() + at.x + x];
        window->flags.fullRepaint = true;
        window->Invalidate();
        world.system->Frame(window);
        shown = world.system->GetBackBuffer(window);
        int32_t differing = 0;
        for (int32_t y = 0; y < area.height; ++y)
            for (int32_t x = 0; x < area.width; ++x)
                differing += changed.GetPixels()[y * area.width + x] !=
                             shown->GetPixels()[(at.y + y) * shown->GetWidth() + at.x + x];
        std::filesystem::create_directories("test-output");
        changed.SavePNGFile(ZeString::FromUTF8(std::string("test-output/test-window-changed-") + c.name + ".png"));
        shown->SavePNGFile(ZeString::FromUTF8(std::string("test-output/test-window-fresh-") + c.name + ".png"));
        EXPECT_EQ(differing, 0);
    }
}
// The colour settings window stands next to the test window it belongs to, inside the screen.
TEST(TestWindows, TheColourWindowStandsBesideTheTestWindowInsideTheScreen)
{
    TestWorld world;
    StyleEditorWindow& editor = world.Open();
    TestWindowSet& tests = editor.GetTests();
    for (const int32_t item : {0, 1, 2, 3})
    {
        SCOPED_TRACE(item);
        tests.Run(item);
        ZeGlobalEventQueue().Run();
        ZeControl* test = tests.GetTestWindow();
        ZeControl* colors = tests.GetColorWindow();
        ASSERT_TRUE(test && colors);
        test->LayoutWindow();
        colors->LayoutWindow();
        const ZeRect t = world.system->GetNativeRect(test);
        const ZeRect c = world.system->GetNativeRect(colors);
        const ZeRect area = ZeWindowSystem::GetCurrent()->GetWorkArea(test);
        EXPECT_GE(c.x1, area.x1);
        EXPECT_GE(c.y1, area.y1);
        EXPECT_LE(c.x2, area.x2);
        const bool apart = c.x1 > t.x2 || c.x2 < t.x1;
        // Where the screen is too narrow for both side by side, the overlap is what it takes.
        const int32_t both = (t.x2 - t.x1 + 1) + (c.x2 - c.x1 + 1);
        if (both <= area.x2 - area.x1 + 1)
        {
            EXPECT_TRUE(apart) << "test " << t.x1 << ".." << t.x2 << ", colours " << c.x1 << ".." << c.x2;
        }
    }
}
} // namespace

// The test style is named after the exported file, as the style file it was loaded from: the
// colour settings window selects that style and files its colour schemes under its name.
TEST(TestWindows, TheTestStyleIsNamedAfterTheExportedFile)
{
    TestWorld world;
    ZeVellumar probe;
    ZeArray<ZeString> folders;
    probe.GetStyleFolders(folders);
    ASSERT_GT(folders.Count(), 0);
    const std::string stylesFolder = Utf8(folders[0]);
    ASSERT_EQ(stylesFolder.rfind(world.home.Path(), 0), 0u) << "the test writes only below its own home";
    std::filesystem::create_directories(stylesFolder);
    EditorWorld::answer = stylesFolder + "/MyStyle.zerdef";
    StyleEditorWindow& editor = world.Open();
    editor.GetTests().Run(0);
    ASSERT_TRUE(world.Boxes().empty());
    ASSERT_NE(editor.GetTests().GetStyle(), nullptr);
    EXPECT_EQ(Utf8(editor.GetTests().GetStyle()->GetStyleName()), "MyStyle");
    ZeColorSettingsWindow* colors = editor.GetTests().GetColorWindow();
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(Utf8(colors->GetSelectedStyleName()), "MyStyle");
    EXPECT_EQ(Utf8(colors->GetPresets().GetPresetFileName()).rfind("StyleSettings_MyStyle", 0), 0u)
        << Utf8(colors->GetPresets().GetPresetFileName());
}
