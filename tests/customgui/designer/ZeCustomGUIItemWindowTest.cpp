// Tests of the item settings window: what it builds for an item, its title and presets, the
// caption commands and the re-layout of the designer after a change.
#include "customgui/designer/ZeCustomGUIItemWindow.h"

#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeEvent.h"
#include "customgui/designer/ZeCustomGUIDesigner.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "gui/ZeCaptionButton.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"
#include "presets/ZePresetManager.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/customgui/model/ZeCustomGUIItemTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace itemwindowtest
{
namespace
{
std::vector<std::string> g_boxes;
void RecordBox(const ZeMessageBoxRequest& request)
{
    g_boxes.push_back(request.text);
}

ZeCaptionButton* FindCaptionButton(const ZeControl& control, const char* id)
{
    for (ZeCaptionButton* button : control.captionButtons)
        if (button->id.ToUTF8() == id)
            return button;
    return nullptr;
}

class ZeCustomGUIItemWindowTest : public ::testing::Test
{
protected:
    ZeCustomGUIItemWindowTest()
    {
        g_boxes.clear();
        m_box = ZeMessageBox::SetHook(&RecordBox);
        designer = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), nullptr);
    }
    ~ZeCustomGUIItemWindowTest() override
    {
        designer.reset();
        ZeMessageBox::SetHook(m_box);
    }
    ZeCustomGUI& Project() { return designer->GetProject(); }
    ZeCustomGUIItem& Add(const char* type)
    {
        return *Project().AddItem(ZeCustomGUIItem::Create(ZeString::FromUTF8(type)));
    }
    // Opens the settings of the item at the index the way a right click does.
    ZeCustomGUIItemWindow& Open(int32_t index)
    {
        Project().OpenSettingsOfItem(index);
        auto* window = dynamic_cast<ZeCustomGUIItemWindow*>(Project().itemSettingsWindow.get());
        EXPECT_NE(window, nullptr);
        return *window;
    }

    stylescopetest::ModuleScope scope;
    cguitest::DataScope data;
    std::unique_ptr<ZeCustomGUIDesigner> designer;

private:
    ZeMessageBoxHook m_box = nullptr;
};
} // namespace

TEST_F(ZeCustomGUIItemWindowTest, AKnobsWindowIsTitledByItsTypeAndSharesTheKnobPresets)
{
    Add("Knob");
    Add("Knob");
    ZeCustomGUIItemWindow& first = Open(0);
    EXPECT_EQ(first.id.ToUTF8(), "CustomGUIDesigner_ItemSettings");
    EXPECT_EQ(first.GetCaption().ToUTF8(), "Knob");
    EXPECT_EQ(first.GetPresets().GetPresetName().ToUTF8(), "CustomGUIDesigner_Knob");
    EXPECT_EQ(&first.GetPresets().GetCurrentPreset(), &Project().GetItem(0)->itemPreset);
    for (const char* id : {"ToAll", "Invert", "Copy", "Paste"})
        EXPECT_NE(FindCaptionButton(first, id), nullptr) << id;

    // The other knob's window replaces the first and offers the same preset file.
    const ZeString firstFile = first.GetPresets().GetPresetFileName();
    ZeCustomGUIItemWindow& second = Open(1);
    EXPECT_EQ(Project().itemSettingsWindow.get(), &second);
    EXPECT_EQ(second.GetPresets().GetPresetFileName(), firstFile);
    EXPECT_EQ(&second.GetPresets().GetCurrentPreset(), &Project().GetItem(1)->itemPreset);
}

TEST_F(ZeCustomGUIItemWindowTest, TheBuildersRunInOrderAndTheDisplayEditorsAreTheSpacerAlone)
{
    // The settings panel, then the flag switches, then the editor.
    Add("Knob");
    ZeCustomGUIItemWindow& window = Open(0);
    const auto position = [&window](const char* id)
    {
        for (int32_t i = 0; i < window.children.Count(); ++i)
            if (window.children[i]->id.ToUTF8() == id)
                return i;
        return -1;
    };
    ASSERT_GE(position("X"), 0);
    EXPECT_LT(position("X"), position("ShowHelp"));

    for (const char* type : {"Analyzer", "Meter", "Needle", "Tuner"})
    {
        SCOPED_TRACE(type);
        auto item = ZeCustomGUIItem::Create(ZeString::FromUTF8(type));
        ZeControl editor(scope.module.GetRootWindow(), ZeString("Editor"));
        editor.InitializeAsWindow(nullptr, item->typeName);
        item->CreateEditor(editor);
        std::vector<ZeControl*> content;
        for (ZeControl* child : editor.children)
            if (child->id.ToUTF8() != "CaptionPanel")
                content.push_back(child);
        ASSERT_EQ(content.size(), 1u);
        ZeControl* spacer = content[0];
        EXPECT_EQ(spacer->controlType, 0);
        EXPECT_EQ(spacer->minimalClientSize, ZeSize(8, 8));
        EXPECT_EQ(spacer->layoutRatio, ZePoint(0, 0));
    }
}

TEST_F(ZeCustomGUIItemWindowTest, InvertTwiceRestoresTheColoursAndEachClickRelaysOut)
{
    auto& knob = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    knob.nameColor = ZeColor::FromRGBA(100, 100, 100, 255);
    ZeCustomGUIItemWindow& window = Open(0);
    int32_t relayouts = 0;
    Project().relayoutRequested = [&relayouts] { ++relayouts; };
    ZeCaptionButton* invert = FindCaptionButton(window, "Invert");
    ASSERT_NE(invert, nullptr);
    ZeControlEventArgs args;
    invert->ClickEvent.ExecuteImmediately(args);
    EXPECT_NE(knob.nameColor, ZeColor::FromRGBA(100, 100, 100, 255));
    EXPECT_EQ(relayouts, 1);
    invert->ClickEvent.ExecuteImmediately(args);
    EXPECT_EQ(knob.nameColor, ZeColor::FromRGBA(100, 100, 100, 255));
    EXPECT_EQ(relayouts, 2);
}

TEST_F(ZeCustomGUIItemWindowTest, ALoadedPresetChangesTheLookButNotNamePlaceSizeOrTargets)
{
    auto& knob = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    knob.name = ZeString("Gain");
    knob.x = 12;
    knob.y = 34;
    knob.width = 56;
    knob.height = 78;
    knob.target = 3;
    knob.targetId = ZeString("gain");
    // A preset saved from another knob with another look and another place.
    auto other = ZeCustomGUIItem::Create(ZeString("Knob"));
    auto& source = static_cast<ZeCustomGUIKnobItem&>(*other);
    source.nameDepth = 0.3;
    source.x = 500;
    source.name = ZeString("Other");
    ZeXMLElement preset;
    preset.SetName(ZeString("preset"));
    ASSERT_TRUE(source.SavePreset(preset, 0, nullptr, true, ZeString()));

    ZeCustomGUIItemWindow& window = Open(0);
    int32_t relayouts = 0;
    Project().relayoutRequested = [&relayouts] { ++relayouts; };
    ASSERT_TRUE(window.GetPresets().ApplyPreset(preset, &window));
    EXPECT_EQ(knob.nameDepth, 0.3);
    EXPECT_EQ(knob.name.ToUTF8(), "Gain");
    EXPECT_EQ(std::vector<int32_t>({knob.x, knob.y, knob.width, knob.height}), std::vector<int32_t>({12, 34, 56, 78}));
    EXPECT_EQ(knob.target, 3);
    EXPECT_EQ(knob.targetId.ToUTF8(), "gain");
    EXPECT_GE(relayouts, 1);
}

TEST_F(ZeCustomGUIItemWindowTest, ToAllOfTheWindowCopiesTheWholeLookToItemsOfTheType)
{
    auto& source = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    auto& other = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    ZeCustomGUIItem& slider = Add("Slider");
    source.nameDepth = 0.25;
    source.shadowDepth = 0.75;
    source.name = ZeString("Source");
    source.x = 200;
    slider.shadowDepth = 0.1;
    ZeCustomGUIItemWindow& window = Open(0);
    ZeCaptionButton* toAll = FindCaptionButton(window, "ToAll");
    ASSERT_NE(toAll, nullptr);
    ZeControlEventArgs args;
    toAll->ClickEvent.ExecuteImmediately(args);
    EXPECT_DOUBLE_EQ(other.nameDepth, 0.25);
    EXPECT_DOUBLE_EQ(other.shadowDepth, 0.75);
    EXPECT_TRUE(other.name.IsEmpty());
    EXPECT_EQ(other.x, 0);
    EXPECT_DOUBLE_EQ(slider.shadowDepth, 0.1);
}

TEST_F(ZeCustomGUIItemWindowTest, DeletingAnItemClosesTheSettingsWindowBoundToIt)
{
    Add("Knob");
    Add("Slider");
    Open(1);
    Project().DeleteItem(1);
    EXPECT_EQ(Project().itemSettingsWindow, nullptr);
    EXPECT_EQ(Project().GetItemCount(), 1);
}

TEST_F(ZeCustomGUIItemWindowTest, TheItemForgetsTheWindowsControlsWhenItCloses)
{
    // A kind that records its release, standing for the kinds that keep control pointers.
    struct Recording : ZeCustomGUIItem
    {
        Recording()
            : ZeCustomGUIItem("Panel", 10, 10)
        {
        }
        void ReleaseSettingsControls() override { ++released; }
        int32_t released = 0;
    };
    Recording item;
    item.owner = &Project();
    {
        ZeCustomGUIItemWindow window(Project(), item, designer.get());
        EXPECT_EQ(item.released, 0);
    }
    EXPECT_EQ(item.released, 1);
}
} // namespace itemwindowtest

namespace itemwindowtest
{
// Arrow keys on the canvas move the item under its open settings window, which repaints to show
// the new place.
TEST_F(ZeCustomGUIItemWindowTest, NudgingTheItemRepaintsItsOpenSettingsWindow)
{
    ZeCustomGUIItem& text = Add("Text");
    text.selected = true;
    ZeCustomGUIItemWindow& window = Open(0);
    window.SetSize(ZeSize{520, 400});
    window.LayoutWindow();
    scope.system->Frame(&window);
    scope.system->Frame(&window);
    const int32_t paints = scope.system->GetPaintCount(&window);
    scope.system->Frame(&window);
    ASSERT_EQ(scope.system->GetPaintCount(&window), paints) << "nothing to paint";
    Project().NudgeSelectedItems(8, 0, false);
    EXPECT_EQ(text.x, 8);
    scope.system->Frame(&window);
    EXPECT_GT(scope.system->GetPaintCount(&window), paints);
}

// A picture of a Panel item's settings window with its shadow and colorize panels opened below,
// written for a look by eye.
TEST_F(ZeCustomGUIItemWindowTest, APanelsSettingsWindowPaints)
{
    auto& panel = static_cast<ZeCustomGUIPanelItem&>(Add("Panel"));
    panel.name = ZeString("Back panel");
    panel.x = 40;
    panel.y = 30;
    panel.width = 300;
    panel.height = 200;
    // Built and then laid out once, as the designer opens it.
    ZeCustomGUIItemWindow window(Project(), panel, designer.get());
    panel.shadowCollapsed = false;
    panel.CreateShadowPanel(window, nullptr);
    bool colorizeCollapsed = false;
    panel.colorAdjustment.m_enabled = true;
    ZePanel* colorize = panel.CreateColorizePanel(window, nullptr, panel.colorAdjustment, &colorizeCollapsed,
                                                  ZeString("Colorize"), nullptr, ZeCustomGUIGroup::kColorize);
    window.SetSize(ZeSize{520, 820});
    window.LayoutWindow();
    window.Invalidate();
    scope.system->Frame(&window);
    ZeBitmap* shot = scope.system->GetBackBuffer(&window);
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("custom-gui-item-settings-panel.png")));
    EXPECT_GT(shot->GetWidth(), 0);
    EXPECT_GT(colorize->size.height, 100) << "the opened colorize panel shows its controls";
}

// The window's state (written when it hides, read at its first layout) keeps its place and size
// only: the next item's window shows that item's name and image id, not the texts of the window
// closed before it, and a typed change would not carry the other item's text into it.
TEST_F(ZeCustomGUIItemWindowTest, TheStateOfOneItemsWindowIsNotLaidOverTheNextItems)
{
    ZeCustomGUIItem& drive = Add("Knob");
    drive.name = ZeString("Drive");
    drive.imageId = ZeString("DriveDisc");
    ZeCustomGUIItem& mix = Add("Knob");
    mix.name = ZeString("Mix");
    ZeCustomGUIItemWindow& first = Open(0);
    ASSERT_FALSE(first.SaveStateFile());
    ZeXMLElement state;
    state.LoadFromFile(first.GetStateFilePath());
    EXPECT_TRUE(state.HasAttribute("WindowSize"));
    EXPECT_EQ(state.GetFirstSubItem(), nullptr) << "no control's state is written";

    ZeCustomGUIItemWindow& second = Open(1);
    second.LoadStateFile();
    const auto text = [&second](const char* id)
    {
        auto* edit = dynamic_cast<ZeEdit*>(second.FindControl(ZeString::FromUTF8(id)));
        return edit != nullptr ? edit->GetText().ToUTF8() : std::string("(no edit)");
    };
    EXPECT_EQ(text("Name"), "Mix");
    EXPECT_EQ(text("ImageID"), "");
    EXPECT_EQ(mix.name.ToUTF8(), "Mix");
    EXPECT_TRUE(mix.imageId.IsEmpty());
}
} // namespace itemwindowtest
