// The Button, Selector and Menu items' rendered strips for every size variant, and the editors of
// the Knob, Button, Selector, Units and Menu items.
#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeValueButton.h"
#include "customgui/designer/ZeCustomGUIDesigner.h"
#include "customgui/designer/ZeCustomGUIItemWindow.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/panel/ZePluginEditorPanel.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/customgui/model/ZeCustomGUIItemTestSupport.h"
#include "tests/templates/ZeTemplateTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cguicontrols
{
namespace
{
constexpr ZeColor kRed = ZeColor::FromRGBA(230, 40, 40, 255);
constexpr ZeColor kGreen = ZeColor::FromRGBA(40, 200, 60, 255);
constexpr ZeColor kBlue = ZeColor::FromRGBA(40, 80, 230, 255);

ZeColor Pixel(const ZeBitmap& bitmap, int32_t x, int32_t y)
{
    return ZeColor::FromUInt32(bitmap.GetRow(y)[x]);
}

// Within 5 per channel: stretched blits round their alpha a little below 255.
void ExpectNear(ZeColor actual, ZeColor expected, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, 5) << what;
    EXPECT_NEAR(actual.g, expected.g, 5) << what;
    EXPECT_NEAR(actual.b, expected.b, 5) << what;
    EXPECT_NEAR(actual.a, expected.a, 5) << what;
}

template <class T> T& Add(ZeCustomGUI& project, int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto item = std::make_unique<T>();
    item->x = x;
    item->y = y;
    item->width = width;
    item->height = height;
    item->showShadow = false;
    return static_cast<T&>(*project.AddItem(std::move(item)));
}

template <class T> void AddValueImage(T& item, const ZeBitmap& image, const char* name)
{
    item.valueImages.Add(new ZeBitmap(image));
    item.valueImageNames.Add(new ZeListBoxItem(ZeString::FromLatin1(name)));
}

// A project of two size variants (1 and 0.5) on a plain background.
struct Project
{
    cguitest::DataScope data;
    ZeCustomGUI project;
    Project()
    {
        project.settings.subSizeCount = 2;
        project.background = templatetest::Solid(200, 100, ZeColor::FromRGBA(20, 20, 20, 255));
    }
};
} // namespace

// A Selector of three value images in custom mode: every frame shows all three segments, the
// selected one at full opacity and the others at the non-selected alpha, at full and half size.
TEST(ZeCustomGUIControlImagesTest, SelectorOfThreeValueImages)
{
    Project p;
    auto& selector = Add<ZeCustomGUISelectorItem>(p.project, 10, 10, 120, 40);
    selector.custom = 1;
    selector.spacing = 6;
    selector.images[0] = templatetest::Solid(8, 8, ZeColor::FromRGBA(70, 70, 70, 255));
    selector.images[1] = templatetest::Solid(8, 8, ZeColor::FromRGBA(230, 230, 230, 255));
    selector.corner = 2;
    selector.enableValueImages = true;
    selector.nonSelectedAlpha = 0.25;
    AddValueImage(selector, templatetest::Solid(16, 16, kRed), "Red");
    AddValueImage(selector, templatetest::Ring(16, kGreen), "Green");
    // Larger than its segment: shrunk to fit, keeping its proportions.
    AddValueImage(selector, templatetest::Solid(60, 20, kBlue), "Blue");

    struct Case
    {
        int32_t sizeIndex;
        int32_t w, h;
        const char* picture;
    };
    for (const Case c : {Case{1, 120, 40, "selector-values-size1.png"}, Case{2, 60, 20, "selector-values-size2.png"}})
    {
        SCOPED_TRACE(c.sizeIndex);
        p.project.RenderBackground(c.sizeIndex);
        EXPECT_FALSE(selector.live);
        EXPECT_EQ(selector.frameCount, 3);
        ASSERT_EQ(selector.strip.GetWidth(), c.w);
        ASSERT_EQ(selector.strip.GetHeight(), 3 * c.h);
        // Segment j runs from L j / 3 to L (j + 1) / 3 - spacing - 1 with L = w + spacing.
        const int32_t gap = c.sizeIndex == 1 ? 6 : 3;
        const int32_t length = c.w + gap;
        for (int32_t frame = 0; frame < 3; ++frame)
        {
            const int32_t cy = frame * c.h + c.h / 2;
            const int32_t red = (length * 1 / 3 - gap - 1) / 2;
            const ZeColor selectedRed = Pixel(selector.strip, red, cy);
            // Selected: over the light "on" look at full opacity; else over the dark one at alpha 64.
            EXPECT_NEAR(selectedRed.r, frame == 0 ? kRed.r : (kRed.r * 64 + 191 * 70) >> 8, 5) << frame;
            // Between the segments the strip stays transparent.
            EXPECT_EQ(Pixel(selector.strip, length / 3 - 2, cy).a, 0) << frame;
        }
        // The blue image (60 x 20, three times as wide as high) keeps its proportions in its segment.
        const int32_t from = length * 2 / 3;
        const int32_t to = c.w - 1;
        const int32_t mid = (from + to) / 2;
        EXPECT_NEAR(Pixel(selector.strip, mid, 2 * c.h + c.h / 2).b, kBlue.b, 5);
        int32_t blueRows = 0;
        for (int32_t y = 2 * c.h; y < 3 * c.h; ++y)
        {
            const ZeColor c2 = Pixel(selector.strip, mid, y);
            blueRows += c2.a > 0 && c2.r < 100 ? 1 : 0;
        }
        const int32_t segmentWidth = to - from + 1;
        EXPECT_EQ(blueRows, segmentWidth / 3);
        cguitest::ExpectStoredPicture(selector.strip, c.picture);
    }
}

// The export writes a custom Button's rendered strip for every size variant.
TEST(ZeCustomGUIControlImagesTest, TheExportWritesTheRenderedStrips)
{
    // The export prepares the project's fonts.
    struct FontScope
    {
        FontScope() { ZeFont::InitializeLibrary(); }
        ~FontScope() { ZeFont::ReleaseLibrary(); }
    } fonts;
    Project p;
    ZeTestTempFolder folder;
    std::ofstream(folder.Path() + "/Synth.dev") << "device";
    p.project.deviceFolder = ZeString::FromUTF8(folder.Path());
    p.project.settings.output = ZeString("Synth.dev");
    auto& button = Add<ZeCustomGUIButtonItem>(p.project, 10, 10, 40, 20);
    button.custom = 1;
    button.target = 0;
    button.imageId = ZeString("Power");
    button.showText = false;
    button.images[0] = templatetest::Solid(8, 8, kRed);
    button.images[1] = templatetest::Solid(8, 8, kGreen);
    p.project.Export();
    for (const int32_t sizeIndex : {1, 2})
    {
        SCOPED_TRACE(sizeIndex);
        ZeBitmap saved;
        saved.Load(ZeString::FromUTF8(folder.Path() + (sizeIndex == 1 ? "/.Synth/Power.zimg" : "/.Synth/Power2.zimg")));
        const int32_t h = sizeIndex == 1 ? 20 : 10;
        ASSERT_EQ(saved.GetWidth(), 2 * h);
        ASSERT_EQ(saved.GetHeight(), 2 * h);
        ExpectNear(Pixel(saved, h, h / 2), kRed, "off");
        ExpectNear(Pixel(saved, h, h + h / 2), kGreen, "on");
    }
}

// A Selector without a target, entries or value images has the two states "1" and "2".
TEST(ZeCustomGUIControlImagesTest, SelectorWithoutEntriesHasTwoStates)
{
    ZeCustomGUISelectorItem selector;
    const ZeArray<ZeString> texts = selector.GetStateTexts();
    ASSERT_EQ(texts.Count(), 2);
    EXPECT_EQ(texts[0], ZeString("1"));
    EXPECT_EQ(texts[1], ZeString("2"));
    selector.enableValueImages = true;
    EXPECT_EQ(selector.GetStateTexts().Count(), 1);
    EXPECT_TRUE(selector.GetStateTexts()[0].IsEmpty());
}

// A Menu with arrows and its own face: one frame without value images, one per image with them,
// the arrows at both ends, at full and half size.
TEST(ZeCustomGUIControlImagesTest, MenuWithArrows)
{
    Project p;
    auto& menu = Add<ZeCustomGUIMenuItem>(p.project, 10, 50, 120, 40);
    menu.custom = 1;
    menu.image = templatetest::Solid(12, 12, ZeColor::FromRGBA(90, 90, 110, 255));
    menu.cornerX = 3;
    menu.cornerY = 3;
    menu.showArrows = true;
    menu.arrowSize = 0.5;
    menu.arrowWidening = 1.0;
    menu.arrowColor = ZeColor::FromRGBA(255, 255, 255, 255);
    menu.arrowFillColor = ZeColor::FromRGBA(250, 200, 40, 255);

    p.project.RenderBackground(1);
    ASSERT_EQ(menu.valueStrip.GetWidth(), 120);
    ASSERT_EQ(menu.valueStrip.GetHeight(), 40) << "no value images: one frame";
    // half = 20, a = round(20 x 0.5) = 10, aw = 10; the left arrow points left from x 0.
    EXPECT_EQ(menu.arrowX, 0);
    EXPECT_EQ(menu.arrowPixelWidth, 10);
    EXPECT_EQ(menu.arrowPixelHeight, 10);
    EXPECT_EQ(menu.arrowsWidth, 14);
    ExpectNear(Pixel(menu.valueStrip, 7, 19), menu.arrowFillColor, "left arrow");
    ExpectNear(Pixel(menu.valueStrip, 112, 19), menu.arrowFillColor, "right arrow");
    ExpectNear(Pixel(menu.valueStrip, 60, 19), ZeColor::FromRGBA(90, 90, 110, 255), "face");

    menu.enableValueImages = true;
    AddValueImage(menu, templatetest::Solid(10, 10, kRed), "Red");
    AddValueImage(menu, templatetest::Solid(10, 10, kGreen), "Green");
    menu.invertArrowColors = true;
    for (const int32_t sizeIndex : {1, 2})
    {
        SCOPED_TRACE(sizeIndex);
        p.project.RenderBackground(sizeIndex);
        const int32_t h = sizeIndex == 1 ? 40 : 20;
        ASSERT_EQ(menu.valueStrip.GetHeight(), 2 * h);
        ExpectNear(Pixel(menu.valueStrip, menu.valueStrip.GetWidth() / 2, h / 2), kRed, "image 0");
        ExpectNear(Pixel(menu.valueStrip, menu.valueStrip.GetWidth() / 2, h + h / 2), kGreen, "image 1");
        cguitest::ExpectStoredPicture(menu.valueStrip,
                                      sizeIndex == 1 ? "menu-arrows-size1.png" : "menu-arrows-size2.png");
    }
    // Inverted: white becomes black (value 255 - 255 = 0, no saturation); the yellow keeps its hue.
    EXPECT_EQ(menu.effectiveArrowColor, ZeColor::FromRGBA(0, 0, 0, 255));
    const ZeColor yellow = menu.effectiveArrowFillColor;
    EXPECT_EQ(yellow.r, 107);
    EXPECT_EQ(yellow.g, 85);
    EXPECT_EQ(yellow.b, 17);
}

// The Button: exported as a control when the run time can draw it; otherwise two frames, and a
// round rectangle on its own is visible in the strip (it keeps its alpha over transparent pixels).
TEST(ZeCustomGUIControlImagesTest, ButtonFramesOrControl)
{
    Project p;
    auto& button = Add<ZeCustomGUIButtonItem>(p.project, 10, 10, 40, 20);
    button.showText = false;
    button.templateEnable = false;
    button.controlIfPossible = true;
    p.project.GetFont(button.textFont).includeGlobalFonts = false;
    p.project.RenderBackground(1);
    EXPECT_TRUE(button.live);
    EXPECT_EQ(button.strip.GetWidth(), 0);

    button.controlIfPossible = false;
    button.rectEnable = true;
    button.rectFilled0 = 0.0;
    button.alpha1 = 0.5;
    for (const int32_t sizeIndex : {1, 2})
    {
        SCOPED_TRACE(sizeIndex);
        p.project.RenderBackground(sizeIndex);
        EXPECT_FALSE(button.live);
        const int32_t h = sizeIndex == 1 ? 20 : 10;
        ASSERT_EQ(button.strip.GetHeight(), 2 * h);
        // State 0 is an outline only, state 1 filled in dark red at about half opacity.
        EXPECT_EQ(Pixel(button.strip, button.strip.GetWidth() / 2, h / 2).a, 0);
        const ZeColor on = Pixel(button.strip, button.strip.GetWidth() / 2, h + h / 2);
        EXPECT_EQ(on.r, 128);
        EXPECT_NEAR(on.a, 128, 2);
        if (sizeIndex == 1)
        {
            EXPECT_EQ(Pixel(button.strip, 0, 5).a, 255) << "the outline of state 0";
        }
    }
}
} // namespace cguicontrols

// ---- the editors ----

namespace cguicontrols
{
namespace
{
ZeControlEventArgs g_args;

// The designer with one item of a kind and that item's settings window.
class ZeCustomGUIControlEditorsTest : public ::testing::Test
{
protected:
    ZeCustomGUIControlEditorsTest()
    {
        designer = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), nullptr);
    }
    ~ZeCustomGUIControlEditorsTest() override
    {
        ze::detail::g_pickValueImage = nullptr;
        designer.reset();
    }
    ZeCustomGUI& Project() { return designer->GetProject(); }
    template <class T> T& Add(const char* type)
    {
        auto& item = static_cast<T&>(*Project().AddItem(ZeCustomGUIItem::Create(ZeString::FromUTF8(type))));
        item.changedEvent.AddHandler(&receiver, [this](ZeCustomGUIItemEventArgs&) { ++changes; });
        return item;
    }
    ZeControl& Open()
    {
        Project().OpenSettingsOfItem(0);
        EXPECT_NE(Project().itemSettingsWindow, nullptr);
        return *Project().itemSettingsWindow;
    }
    // The control id inside the control panel of the window (both found by id).
    template <class T = ZeControl> T* Find(ZeControl& window, const char* panel, const char* id)
    {
        ZeControl* p = window.FindControl(ZeString::FromUTF8(panel));
        ZeControl* c = p != nullptr ? p->FindControl(ZeString::FromUTF8(id)) : nullptr;
        EXPECT_NE(c, nullptr) << panel << "/" << id;
        return dynamic_cast<T*>(c);
    }
    // Types the text into a value control and lets it report its change, as an edit does.
    void Type(ZeControl& window, const char* panel, const char* id, const char* text)
    {
        auto* button = Find<ZeValueButton>(window, panel, id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->binding->SetText(ZeString::FromUTF8(text))) << id;
        button->ChangeEvent.ExecuteImmediately(g_args);
    }
    static void Click(ZeControl* button)
    {
        ASSERT_NE(dynamic_cast<ZeButton*>(button), nullptr);
        static_cast<ZeButton*>(button)->clickEvent.ExecuteImmediately(g_args);
    }

    stylescopetest::ModuleScope scope;
    cguitest::DataScope data;
    std::unique_ptr<ZeCustomGUIDesigner> designer;
    ZeEventReceiver receiver;
    int32_t changes = 0;
};

// The editor's spacer: the last plain 8 x 8 control (the settings panel and the flag switches,
// built before the editor, have their own).
int32_t SpacerIndex(const ZeControl& window)
{
    for (int32_t i = window.children.Count() - 1; i >= 0; --i)
        if (window.children[i]->id.IsEmpty() && window.children[i]->minimalClientSize == ZeSize(8, 8))
            return i;
    return -1;
}

// The ids of the editor's blocks: the window's children after the spacer.
std::vector<std::string> EditorIds(const ZeControl& window)
{
    std::vector<std::string> ids;
    for (int32_t i = SpacerIndex(window) + 1; i > 0 && i < window.children.Count(); ++i)
    {
        const ZeControl* child = window.children[i];
        if (!child->id.IsEmpty() && child->id.ToUTF8() != "CaptionPanel")
            ids.push_back(child->id.ToUTF8());
    }
    return ids;
}
} // namespace

// Each kind's editor follows the spacer; the Selector runs the Button's builder without its
// button-only controls, the Menu the Units' builder without its template list.
TEST_F(ZeCustomGUIControlEditorsTest, BuilderTreesPerKind)
{
    struct Case
    {
        const char* kind;
        std::vector<std::string> sections;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"Knob",
         {"48", "64", "96", "128", "160", "192", "256", "Tabs", "Colorize", "KnobName", "Units", "UnitsInside",
          "Shadow", "Border0", "Border1"},
         {"OverrideCount", "OverrideHeight", "BaseAngle", "Blend", "Load image rotated", "DotLength", "BorderShiftY"},
         {}},
        {"Button", {"Tabs", "Colorize", "Text", "Rectangle", "Shadow"}, {"DefaultSize", "TextPressed", "Corner"}, {}},
        {"Selector",
         {"Tabs", "Colorize", "Text", "Rectangle", "Shadow", "ValueImages"},
         {"ColorPressed", "OpPressed"},
         {"DefaultSize", "TextPressed"}},
        {"Units", {"Font", "Highlight", "Templates", "Shadow"}, {"Layout", "SpaceChars", "BorderY"}, {}},
        {"Menu",
         {"Font", "Highlight", "Shadow", "Tabs", "Colorize", "Arrows", "ValueImages"},
         {"Invert", "FillColor", "IncludeText", "LoadImage"},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Project().ClearItems();
        Add<ZeCustomGUIItem>(c.kind);
        ZeControl& window = Open();
        ASSERT_GE(SpacerIndex(window), 0) << "the editor starts with the spacer";
        EXPECT_EQ(EditorIds(window), c.sections);
        for (const char* id : c.present)
            EXPECT_NE(window.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
        for (const char* id : c.absent)
            EXPECT_EQ(window.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    }
    // The Menu's only template list is the one in its "Templates" tab.
    Project().ClearItems();
    auto& menu = Add<ZeCustomGUIMenuItem>("Menu");
    Open();
    ASSERT_NE(menu.templateList, nullptr);
    EXPECT_EQ(menu.templateList->parent->id.ToUTF8(), "Templates");
    EXPECT_EQ(menu.templateList->GetCaption().ToUTF8(), "Template");
}

// The text's show switch is a Button setting: the Selector neither stores nor offers it, so its
// "Text" section has no "Enable" button whose setting a reload would drop.
TEST_F(ZeCustomGUIControlEditorsTest, OnlyTheButtonOffersTheTextSwitch)
{
    struct Case
    {
        const char* kind;
        bool textSwitch;
    };
    for (const Case& c : {Case{"Button", true}, Case{"Selector", false}})
    {
        SCOPED_TRACE(c.kind);
        Project().ClearItems();
        Add<ZeCustomGUIItem>(c.kind);
        ZeControl& window = Open();
        ZeControl* text = window.FindControl(ZeString("Text"));
        ASSERT_NE(text, nullptr);
        bool found = false;
        for (const ZeCaptionButton* b : text->captionButtons)
            found = found || b->id.ToUTF8() == "Enable";
        EXPECT_EQ(found, c.textSwitch);
    }
}

// Every labelled control of these editors explains itself in a help text that starts with its
// name in a name tag.
TEST_F(ZeCustomGUIControlEditorsTest, LabelledControlsHaveTheirHelp)
{
    for (const char* kind : {"Knob", "Button", "Menu"})
    {
        SCOPED_TRACE(kind);
        Project().ClearItems();
        Add<ZeCustomGUIItem>(kind);
        std::vector<ZeControl*> open{&Open()};
        int32_t labelled = 0;
        while (!open.empty())
        {
            ZeControl* c = open.back();
            open.pop_back();
            if (c->label != nullptr)
            {
                ++labelled;
                EXPECT_EQ(c->help.ToUTF8().rfind("<name>", 0), 0u) << c->id.ToUTF8();
            }
            for (ZeControl* child : c->children)
                open.push_back(child);
        }
        EXPECT_GT(labelled, 5);
    }
}

// Every control writes its field as it is edited and raises the item's change event; ratios are
// typed as percentages.
TEST_F(ZeCustomGUIControlEditorsTest, KnobControlsWriteTheirFields)
{
    auto& knob = Add<ZeCustomGUIKnobItem>("Knob");
    ZeControl& window = Open();
    struct Case
    {
        const char* panel;
        const char* id;
        const char* text;
        double expected;
        double (*read)(const ZeCustomGUIKnobItem&);
    };
    const Case cases[] = {
        {"Templates", "Depth", "30", 0.3, [](const ZeCustomGUIKnobItem& k) { return k.templateDepth; }},
        {"Custom", "BaseAngle", "90", 90.0, [](const ZeCustomGUIKnobItem& k) { return k.baseAngle; }},
        {"KnobName", "Depth", "50", 0.5, [](const ZeCustomGUIKnobItem& k) { return k.nameDepth; }},
        {"KnobName", "ShiftY", "-12", -12.0, [](const ZeCustomGUIKnobItem& k) { return double(k.nameShiftY); }},
        {"Units", "XStretch", "150", 1.5, [](const ZeCustomGUIKnobItem& k) { return k.unitXStretch; }},
        {"Units", "DotSize", "9", 9.0, [](const ZeCustomGUIKnobItem& k) { return double(k.unitDotSize); }},
        {"Border1", "BorderSize", "80", 0.8, [](const ZeCustomGUIKnobItem& k) { return k.borders[1].size; }},
        {"Border0", "BorderShiftX", "7", 7.0, [](const ZeCustomGUIKnobItem& k) { return double(k.borders[0].shiftX); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.panel) + "/" + c.id);
        const int32_t before = changes;
        Type(window, c.panel, c.id, c.text);
        EXPECT_DOUBLE_EQ(c.read(knob), c.expected);
        EXPECT_EQ(changes, before + 1);
    }
    // The two border panels keep separate values and "To all" groups but share one preset list.
    EXPECT_DOUBLE_EQ(knob.borders[0].size, 1.05);
    EXPECT_EQ(knob.borders[0].shiftX, 7);
    EXPECT_EQ(knob.borders[1].shiftX, 0);
    for (int32_t i = 0; i < 2; ++i)
    {
        ZeControl* panel = window.FindControl(ZeString::FromUTF8(("Border" + std::to_string(i)).c_str()));
        ASSERT_NE(panel, nullptr);
        bool toAll = false;
        for (ZeCaptionButton* b : panel->captionButtons)
            if (b->id.ToUTF8() == "ToAll")
                toAll = b->slots.GetValue(b->slots.Find(0)).GetPlain() == static_cast<intptr_t>(18 + i);
        EXPECT_TRUE(toAll) << i;
    }
    // "Dot length" at 0 reads "Off".
    auto* dotLength = Find<ZeValueButton>(window, "Units", "DotLength");
    ASSERT_NE(dotLength, nullptr);
    EXPECT_EQ(dotLength->binding->GetValueText().ToUTF8(), "Off");
}

// A border image panel keeps its record, image included, in its state (what its presets save).
TEST_F(ZeCustomGUIControlEditorsTest, BorderPanelsKeepTheirImageInTheirState)
{
    auto& knob = Add<ZeCustomGUIKnobItem>("Knob");
    knob.borders[1].image = templatetest::Solid(6, 6, kBlue);
    knob.borders[1].size = 0.7;
    ZeControl& window = Open();
    ZeControl* panel = window.FindControl(ZeString("Border1"));
    ASSERT_NE(panel, nullptr);
    ZeXMLElement state;
    panel->SaveState(state);
    knob.borders[1].image.Clear();
    knob.borders[1].size = 1.05;
    panel->LoadState(state);
    EXPECT_EQ(knob.borders[1].image.GetWidth(), 6);
    EXPECT_DOUBLE_EQ(knob.borders[1].size, 0.7);
    EXPECT_EQ(knob.borders[0].image.GetWidth(), 0) << "the other panel keeps its own";
}

// Size buttons make the knob square; the frame-height rule follows the own images and the overrides,
// whose controls raise no change of their own.
TEST_F(ZeCustomGUIControlEditorsTest, KnobSizesAndFrameHeight)
{
    auto& knob = Add<ZeCustomGUIKnobItem>("Knob");
    knob.width = 256;
    knob.height = 256;
    ZeControl& window = Open();
    Click(window.FindControl(ZeString("96")));
    EXPECT_EQ(knob.width, 96);
    EXPECT_EQ(knob.height, 96);
    EXPECT_EQ(changes, 1);

    // Template mode: the overrides leave the height alone.
    Type(window, "Custom", "OverrideCount", "50");
    EXPECT_EQ(knob.height, 96);
    knob.overrideCount = 0;

    // "Load image" with a 64 x 6400 strip gives square frames.
    knob.custom = 1;
    ZeCustomGUIItem::s_selectAndLoadImage =
        [](ZeControl*, ZeBitmap& image, const ZeString&, const ZeString&, const ZeString&)
    {
        image = templatetest::Solid(64, 6400, kRed);
        return true;
    };
    Click(Find(window, "Custom", "Load image"));
    ZeCustomGUIItem::s_selectAndLoadImage = nullptr;
    EXPECT_EQ(knob.width, 64);
    EXPECT_EQ(knob.height, 64) << "square frames";
    knob.UpdateKnobFrameHeight();
    EXPECT_EQ(knob.height, 64);
    struct Step
    {
        const char* id;
        const char* text;
        int32_t height;
    };
    const int32_t before = changes;
    for (const Step& s :
         {Step{"OverrideCount", "50", 128}, Step{"OverrideHeight", "80", 80}, Step{"OverrideHeight", "0", 128}})
    {
        SCOPED_TRACE(std::string(s.id) + " " + s.text);
        Type(window, "Custom", s.id, s.text);
        EXPECT_EQ(knob.height, s.height);
    }
    EXPECT_EQ(changes, before);
    EXPECT_EQ(knob.width, 64);

    // Without a main image the arc image gives the frames.
    knob.image.Clear();
    knob.imageArc = templatetest::Solid(40, 400, kRed);
    knob.overrideCount = 0;
    knob.UpdateKnobFrameHeight();
    EXPECT_EQ(knob.height, 40);
}

// The tab set opens on the item's mode and switching tabs stores it, marks the images stale and
// raises the change event.
TEST_F(ZeCustomGUIControlEditorsTest, KnobTabsFollowTheMode)
{
    auto& knob = Add<ZeCustomGUIKnobItem>("Knob");
    knob.custom = 1;
    ZeControl& window = Open();
    auto* tabs = dynamic_cast<ZeTabSetHolder*>(window.FindControl(ZeString("Tabs")));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabSet->GetSelection(), 1);
    // No re-render here, which would use up the stale mark at once.
    Project().relayoutRequested = [] {};
    knob.reloadImages = false;
    tabs->tabSet->SetSelection(0, false);
    tabs->tabSet->ChangeEvent.ExecuteImmediately(g_args);
    EXPECT_EQ(knob.custom, 0);
    EXPECT_TRUE(knob.reloadImages);
    EXPECT_GE(changes, 1);
}

// "Default size" gives a Button the size of its normal image at the next rendering; picking a
// template stores its index.
TEST_F(ZeCustomGUIControlEditorsTest, ButtonDefaultSizeAndTemplatePick)
{
    auto& button = Add<ZeCustomGUIButtonItem>("Button");
    button.custom = 1;
    button.images[0] = templatetest::Solid(120, 40, kRed);
    ZeControl& window = Open();
    Click(window.FindControl(ZeString("DefaultSize")));
    EXPECT_EQ(changes, 1);
    Project().RenderBackground(1);
    EXPECT_EQ(button.width, 120);
    EXPECT_EQ(button.height, 40);
    // The pressed-state text and colour are switched by their check-box labels.
    auto* label = window.FindControl(ZeString("TextPressedLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->labelled, window.FindControl(ZeString("TextPressed")));
}

// The value image buttons add, delete and replace entries by position, named after their files.
TEST_F(ZeCustomGUIControlEditorsTest, ValueImagesAddDeleteReplace)
{
    auto& selector = Add<ZeCustomGUISelectorItem>("Selector");
    Open();
    ASSERT_NE(selector.valueImageList, nullptr);
    std::vector<ZeButton*> buttons;
    for (ZeControl* child : selector.valueImageList->children)
        if (auto* b = dynamic_cast<ZeButton*>(child))
            buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 3u) << "Add, Delete, Replace";
    static std::vector<std::string> s_paths;
    static bool s_cancel = false;
    ze::detail::g_pickValueImage = [](ZeControl*, ZeBitmap& image, ZeString& path)
    {
        if (s_cancel || s_paths.empty())
            return false;
        path = ZeString::FromUTF8(s_paths.front().c_str());
        s_paths.erase(s_paths.begin());
        image = templatetest::Solid(4, 4 + static_cast<int32_t>(s_paths.size()), kBlue);
        return true;
    };
    const auto names = [&selector]
    {
        std::vector<std::string> out;
        for (ZeListBoxItem* row : selector.valueImageNames)
            out.push_back(row->content.Get()->text.ToUTF8());
        return out;
    };
    s_paths = {"/images/On.state.png", "C:\\GUI\\Knob.png", "/a/plain"};
    for (int32_t i = 0; i < 3; ++i)
        Click(buttons[0]);
    EXPECT_EQ(names(), (std::vector<std::string>{"On.state", "Knob", "plain"}));
    EXPECT_EQ(selector.valueImages.Count(), 3);
    EXPECT_EQ(changes, 3);

    // Delete and Replace need a selected row; a cancelled pick changes nothing.
    selector.valueImageList->SelectIndex(-1, false);
    Click(buttons[1]);
    Click(buttons[2]);
    s_cancel = true;
    Click(buttons[0]);
    EXPECT_EQ(selector.valueImages.Count(), 3);
    EXPECT_EQ(changes, 3);
    s_cancel = false;

    const ZeBitmap* last = selector.valueImages[2];
    selector.valueImageList->SelectIndex(1, false);
    Click(buttons[1]);
    EXPECT_EQ(names(), (std::vector<std::string>{"On.state", "plain"}));
    EXPECT_EQ(selector.valueImages[1], last) << "the former third is now second";

    s_paths = {"/x/Lit.png"};
    selector.valueImageList->SelectIndex(0, false);
    Click(buttons[2]);
    EXPECT_EQ(names(), (std::vector<std::string>{"Lit", "plain"}));
    EXPECT_EQ(selector.valueImages.Count(), 2);
    EXPECT_EQ(changes, 5);
}

// The Units editor's "Depth" and "Font" take a whole row each; a Menu opens on its face's tab.
TEST_F(ZeCustomGUIControlEditorsTest, UnitsAndMenuLayouts)
{
    auto& menu = Add<ZeCustomGUIMenuItem>("Menu");
    menu.custom = 1;
    ZeControl& window = Open();
    auto* tabs = dynamic_cast<ZeTabSetHolder*>(window.FindControl(ZeString("Tabs")));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabSet->GetSelection(), 1);
    ZeControl* depth = Find(window, "Font", "Depth");
    ZeControl* font = nullptr;
    for (ZeControl* child : window.FindControl(ZeString("Font"))->children)
        if (child->id.ToUTF8() == "Font")
            font = child;
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(ZeLayout::GetCellLow(depth), 3);
    EXPECT_EQ(ZeLayout::GetCellLow(font), 3);
    Type(window, "Arrows", "Size", "40");
    EXPECT_DOUBLE_EQ(menu.arrowSize, 0.4);
    Type(window, "Highlight", "BorderX", "-5");
    EXPECT_EQ(menu.highlightBorderX, -5);
}

// The Units item's "Font" panel offers the text's three alignments in its Layout selector (it
// showed an empty strip), with the item's own alignment selected.
TEST_F(ZeCustomGUIControlEditorsTest, TheUnitsLayoutSelectorOffersTheThreeAlignments)
{
    auto& units = Add<ZeCustomGUIUnitsItem>("Units");
    units.textLayout = 2;
    ZeControl& window = Open();
    auto* layout = Find<ZeSelector>(window, "Font", "Layout");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetItemCount(), 3);
    EXPECT_EQ(layout->GetSelection(), 2);
}

// A knob edited in its settings window: its base angle and name depth change, "To all" gives the
// name settings to the other knob only, and both the saved project and the export carry the edits.
TEST_F(ZeCustomGUIControlEditorsTest, AnEditedKnobIsSavedAndExported)
{
    ZeTestTempFolder folder;
    std::ofstream(folder.Path() + "/Synth.dev") << "device";
    Project().deviceFolder = ZeString::FromUTF8(folder.Path());
    Project().settings.output = ZeString("Synth.dev");
    Project().background = templatetest::Solid(200, 100, ZeColor::FromRGBA(20, 20, 20, 255));
    ZeCustomGUIKnobItem* knobs[2] = {};
    for (int32_t i = 0; i < 2; ++i)
    {
        auto& knob = Add<ZeCustomGUIKnobItem>("Knob");
        knob.custom = 1;
        knob.image = templatetest::KnobStrip(32, 4);
        knob.imageId = ZeString::FromUTF8(("K" + std::to_string(i)).c_str());
        knob.target = i;
        knob.x = 10 + 60 * i;
        knob.width = 32;
        knob.height = 32;
        knob.showName = false;
        knobs[i] = &knob;
    }
    auto& slider = Add<ZeCustomGUISliderItem>("Slider");
    slider.enabled = false;
    ZeControl& window = Open();
    Type(window, "Custom", "BaseAngle", "75");
    Type(window, "KnobName", "Depth", "40");
    ZeControl* name = window.FindControl(ZeString("KnobName"));
    ASSERT_NE(name, nullptr);
    for (ZeCaptionButton* b : name->captionButtons)
        if (b->id.ToUTF8() == "ToAll")
            b->ClickEvent.ExecuteImmediately(g_args);
    EXPECT_DOUBLE_EQ(knobs[1]->nameDepth, 0.4);
    EXPECT_DOUBLE_EQ(knobs[1]->baseAngle, 40.0) << "only the name group is copied";
    EXPECT_DOUBLE_EQ(slider.unitTextDepth, 0.5);

    const ZeString path = ZeString::FromUTF8((folder.Path() + "/Project.zecustomgui").c_str());
    Project().SaveToFile(path);
    ZeCustomGUI reloaded;
    reloaded.LoadFromFile(path);
    ASSERT_EQ(reloaded.GetItemCount(), 3);
    EXPECT_DOUBLE_EQ(static_cast<ZeCustomGUIKnobItem*>(reloaded.GetItem(0))->baseAngle, 75.0);
    EXPECT_DOUBLE_EQ(static_cast<ZeCustomGUIKnobItem*>(reloaded.GetItem(1))->nameDepth, 0.4);

    Project().Export();
    ZeXMLElement definition;
    definition.LoadFromFile(ZeString::FromUTF8((folder.Path() + "/Synth.xml").c_str()));
    int32_t angled = 0;
    std::vector<ZeXMLElement*> open{&definition};
    while (!open.empty())
    {
        ZeXMLElement* e = open.back();
        open.pop_back();
        if (e->HasAttribute(ZeHashedString("baseangle")))
        {
            ++angled;
            EXPECT_DOUBLE_EQ(e->GetAttribute().ToDouble(), 75.0);
            EXPECT_EQ(e->GetAttributeString(ZeHashedString("image"), ZeString()).ToUTF8(), "K0");
        }
        for (ZeXMLElement* sub = e->GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
            open.push_back(sub);
    }
    EXPECT_EQ(angled, 1);
}

// The Knob's settings window as it opens, compared with a stored picture.
TEST_F(ZeCustomGUIControlEditorsTest, KnobWindowPicture)
{
    // With the "Name" panel open, so that its rows and four-column grid show.
    Add<ZeCustomGUIKnobItem>("Knob").nameCollapsed = false;
    ZeControl& window = Open();
    window.LayoutWindow();
    scope.system->Frame(&window);
    ZeBitmap* shown = scope.system->GetBackBuffer(&window);
    ASSERT_NE(shown, nullptr);
    cguitest::ExpectStoredPicture(*shown, "knob-item-window.png");
}
} // namespace cguicontrols
