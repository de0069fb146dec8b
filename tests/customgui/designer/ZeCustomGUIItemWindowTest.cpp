// Tests of the item settings window: what it builds for an item, its title and presets, the
// caption commands and the re-layout of the designer after a change.
#include "customgui/designer/ZeCustomGUIItemWindow.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeEvent.h"
#include "customgui/designer/ZeCustomGUIDesigner.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "gui/ZeCaptionButton.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"
#include "presets/ZePresetManager.h"
#include "templates/ZeTemplateCollection.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/customgui/model/ZeCustomGUIItemTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <utility>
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

// Every way of resizing in the designer ends with the kind's proportions: the drag of an item's
// corner on the canvas, Alt and an arrow key on the canvas, and a size typed into the item's
// settings. A knob becomes square at its smaller side, a button whose template keeps its image's
// ratio takes the height of its width, a panel keeps what it was given.
TEST_F(ZeCustomGUIItemWindowTest, EveryResizeKeepsTheKindsProportions)
{
    // One button template, 40 x 30, that keeps its ratio.
    const std::string folder = ZeTemplateCollection::GetTemplatesFolder().ToUTF8();
    std::filesystem::create_directories(folder);
    ZeBitmap face(40, 30);
    face.Fill(ZeColor::FromRGBA(0, 0, 255, 255));
    face.SavePNGFile(ZeString::FromUTF8(folder + "/ratio0.png"));
    std::ofstream(folder + "/BUTTONS.xml") << "<b><button id=\"Ratio\" keepratio=\"1\" image0=\"ratio0\"/></b>";
    // The collections read their files again on their next use.
    cguitest::DataScope::ClearCollections();

    Project().settings.snap = 20;
    Project().settings.animate = 0.0;
    auto& button = static_cast<ZeCustomGUIButtonItem&>(Add("Button"));
    button.showText = false;
    button.x = 700;
    button.y = 600;
    button.width = 80;
    ZeCustomGUIItem& panel = Add("Panel");
    panel.x = 700;
    panel.y = 100;
    auto& knob = static_cast<ZeCustomGUIKnobItem&>(Add("Knob"));
    knob.custom = 1; // its own images: no knob template is installed here
    knob.x = 100;
    knob.y = 100;
    knob.width = knob.height = 260;
    designer->LayoutWindow();
    designer->SetWindowRect(ZeRect{0, 0, 1199, 899});
    designer->LayoutWindow();
    Project().SetSize(1);
    ZeGlobalEventQueue().Run();
    scope.system->Frame(designer.get());
    ASSERT_TRUE(g_boxes.empty()) << g_boxes[0];
    ASSERT_TRUE(button.keepRatio) << "read from the template";
    EXPECT_EQ(button.height, 60) << "30 x 80 / 40 once the template was read";
    ZeControl* canvas = designer->FindControl(ZeString("Canvas"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_GT(Project().canvasScale, 0.0);
    // A point of the background as the designer's window sees it.
    const auto at = [&](int32_t code, int32_t bx, int32_t by, uint8_t modifiers = 0)
    {
        const double scale = Project().canvasScale;
        const int32_t x =
            canvas->windowPosition.x + Project().imageRect.x1 + static_cast<int32_t>(std::lround(bx * scale));
        const int32_t y =
            canvas->windowPosition.y + Project().imageRect.y1 + static_cast<int32_t>(std::lround(by * scale));
        controlstest::Send(*canvas, controlstest::Message(code, x, y, modifiers));
        ZeGlobalEventQueue().Run();
    };
    const auto sizeOf = [](const ZeCustomGUIItem& item) { return std::make_pair(item.width, item.height); };

    // The knob's corner dragged to 300 x 200: square at 200.
    at(ZeControlMessage::LeftDown, 150, 150);
    at(ZeControlMessage::LeftUp, 150, 150);
    ASSERT_TRUE(knob.selected);
    at(ZeControlMessage::LeftDown, 355, 355);
    ASSERT_TRUE(Project().resizing);
    at(ZeControlMessage::MouseMove, 395, 295);
    EXPECT_EQ(sizeOf(knob), std::make_pair(200, 200));
    at(ZeControlMessage::LeftUp, 395, 295);
    EXPECT_FALSE(Project().resizing);

    // Alt and the right arrow: the knob takes the step on both sides.
    ZeControlMessage key = controlstest::Message(ZeControlMessage::KeyDown, 0, 0, 0x20);
    key.key = 39;
    controlstest::Send(*canvas, key);
    EXPECT_EQ(sizeOf(knob), std::make_pair(220, 220));

    // The button: Alt and the arrow widen it by Snap, its height follows its image (30 x 100 / 40).
    for (int32_t i = 0; i < Project().GetItemCount(); ++i)
        Project().GetItem(i)->selected = Project().GetItem(i) == &button;
    controlstest::Send(*canvas, key);
    EXPECT_EQ(sizeOf(button), std::make_pair(100, 75));

    // A typed size: the button's W, the knob's H, the panel's W and H as typed.
    struct Case
    {
        ZeCustomGUIItem* item;
        const char* id;
        const char* typed;
        std::pair<int32_t, int32_t> expected;
    };
    const Case cases[] = {
        {&button, "W", "160", {160, 120}}, {&button, "H", "10", {160, 120}}, {&knob, "H", "200", {200, 200}},
        {&knob, "W", "300", {200, 200}},   {&panel, "W", "300", {300, 256}}, {&panel, "H", "200", {300, 200}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.item->typeName.ToUTF8()) + " " + c.id + " " + c.typed);
        int32_t index = 0;
        while (Project().GetItem(index) != c.item)
            ++index;
        ZeCustomGUIItemWindow& window = Open(index);
        auto* value = dynamic_cast<ZeValueButton*>(window.FindControl(ZeString::FromUTF8(c.id)));
        ASSERT_NE(value, nullptr);
        value->AcceptValueText(false, ZeString::FromUTF8(c.typed));
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(sizeOf(*c.item), c.expected);
        auto* other = dynamic_cast<ZeValueButton*>(window.FindControl(ZeString(c.id[0] == 'W' ? "H" : "W")));
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->GetBinding(false)->GetValueText().ToUTF8(),
                  std::to_string(c.id[0] == 'W' ? c.expected.second : c.expected.first))
            << "the other side shows the adjusted size";
    }
}

// A name typed into a Text item's settings is the text it shows while its own text is empty: the
// window retitles and the item tells one change more (AfterEdit), which re-renders the designer.
TEST_F(ZeCustomGUIItemWindowTest, ANameTypedForATextWithoutTextIsToldOnceMore)
{
    auto& text = static_cast<ZeCustomGUITextItem&>(Add("Text"));
    int32_t changes = 0;
    ZeEventReceiver receiver;
    text.changedEvent.AddHandler(&receiver, [&changes](ZeCustomGUIItemEventArgs&) { ++changes; });
    const auto typeName = [&](const char* typed)
    {
        ZeCustomGUIItemWindow& window = Open(0);
        auto* edit = dynamic_cast<ZeEdit*>(window.FindControl(ZeString("Name")));
        ASSERT_NE(edit, nullptr);
        edit->SetText(ZeString::FromUTF8(typed));
        edit->ChangeEvent.Post(ZeControlEventArgs{0, edit, {}});
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(window.GetCaption().ToUTF8(), "Text");
    };
    typeName("Drive");
    EXPECT_EQ(text.name.ToUTF8(), "Drive");
    EXPECT_EQ(changes, 2) << "the typed name, then AfterEdit of the empty text";
    text.text = ZeString("Gain");
    changes = 0;
    typeName("Level");
    EXPECT_EQ(changes, 1) << "the typed name alone";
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
    ZeTestShowWindow(*scope.system, window);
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

// Every button of an item's settings window says what it does in its help, opening with its label;
// only the Slider's image load and clear buttons carry none.
TEST_F(ZeCustomGUIItemWindowTest, EveryButtonOfEveryKindsWindowHasItsHelp)
{
    for (const char* type : {"Analyzer", "Button", "Image", "Knob", "Menu", "Meter", "Needle", "Order", "Panel",
                             "Selector", "Slider", "Text", "Tuner", "Units", "XYPad"})
    {
        SCOPED_TRACE(type);
        ZeCustomGUIItem& item = Add(type);
        int32_t index = 0;
        while (index < Project().GetItemCount() && Project().GetItem(index) != &item)
            ++index;
        ZeCustomGUIItemWindow& window = Open(index);
        ASSERT_EQ(&window.GetItem(), &item);
        std::vector<const ZeControl*> pending{&window};
        int32_t buttons = 0;
        while (!pending.empty())
        {
            const ZeControl* control = pending.back();
            pending.pop_back();
            for (const ZeControl* child : control->children)
                pending.push_back(child);
            if (typeid(*control) != typeid(ZeButton))
                continue;
            ++buttons;
            const std::string help = control->help.ToUTF8();
            const ZeContent* face =
                const_cast<ZeButton*>(static_cast<const ZeButton*>(control))->GetContentHandle()->Get();
            const std::string caption = face != nullptr ? face->text.ToUTF8() : std::string();
            if (std::string(type) == "Slider" &&
                (caption.rfind("Load image", 0) == 0 || caption.rfind("Clear image", 0) == 0))
            {
                EXPECT_EQ(help, "") << caption;
                continue;
            }
            EXPECT_EQ(help.rfind("<name>", 0), 0u)
                << "a button without help: \"" << control->id.ToUTF8() << "\" in \""
                << (control->parent != nullptr ? control->parent->id.ToUTF8() : "") << "\"";
        }
        EXPECT_GT(buttons, 0) << "the window's buttons were found";
    }
}
} // namespace itemwindowtest
