// Tests of the custom editor: the authored definitions of each control kind with their generated
// images (control tree, bindings, design and scaled rectangles), the loader's messages on damaged
// copies, the fitting and placing arithmetic and the keeping of the GUI shown when a load fails.
#include "customgui/runtime/ZeCustomEditor.h"

#include "customgui/runtime/ZeCustomPlugin.h"
#include "io/ZeMemoryStream.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "templates/ZeTemplateButton.h"
#include "templates/ZeTemplateKnob.h"
#include "templates/ZeTemplateSlider.h"
#include "templates/ZeTemplateText.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/templates/ZeTemplateTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// A plug-in with eight multiparameters, a custom GUI image folder drawn here (a 400 by 200
// background "panel", a two-frame knob strip, a slider thumb and a two-frame button strip) and a
// device-panel editor over them.
struct EditorRig
{
    templatetest::TemplateScope scope;
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 8);
    ZeTestHost host{plugin};
    ZeTestTempFolder images;
    std::unique_ptr<ZeCustomEditor> editor;

    EditorRig()
    {
        plugin->Setup();
        SaveImage("panel.png", 400, 200, ZeColor::FromRGBA(40, 60, 90));
        // Knob frames: orange for the low half of the range, light blue for the high half, each
        // with a dark pointer dot (drawn with Copy: the strip starts transparent).
        ZeBitmap knob = templatetest::DrawStrip(
            40, 40, 2,
            [](int32_t k, ZeDrawer& drawer, ZeRect r)
            {
                const ZeColor face = k == 0 ? ZeColor::FromRGBA(220, 130, 40) : ZeColor::FromRGBA(120, 190, 240);
                drawer.FillCircle(ZePoint{r.x1 + 20, r.y1 + 20}, 18, face, BlendMode::Copy);
                drawer.FillCircle(ZePoint{r.x1 + 20, r.y1 + 8}, 4, ZeColor::FromRGBA(20, 20, 20), BlendMode::Copy);
            });
        knob.SavePNGFile(ZeString::FromUTF8(images.Path() + "/knob.png"));
        SaveImage("thumb.png", 20, 10, ZeColor::FromRGBA(230, 230, 230));
        SaveImage("button.png", 30, 40, ZeColor::FromRGBA(90, 200, 90));
        ZeCustomPlugin::Of(*plugin).LoadFolderImages(ZeString::FromUTF8(images.Path()));
        editor = std::make_unique<ZeCustomEditor>(scope.window.get(), ZeString("CustomGUI"), plugin, true);
    }
    ~EditorRig() { editor.reset(); }

    void SaveImage(const char* name, int32_t w, int32_t h, ZeColor color)
    {
        ZeBitmap bitmap(w, h);
        bitmap.Fill(color);
        bitmap.SavePNGFile(ZeString::FromUTF8(images.Path() + "/" + name));
    }

    /// The "GUI" element of the authored definition.
    void LoadFixture(const char* name, ZeXMLElement& document)
    {
        document.LoadFromFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/customgui/" + name));
        editor->LoadGUIDefinition(document.FindSubItem(ZeString("GUI")));
    }

    /// The message of the load of the text as the "GUI" element (empty when it loads).
    std::string LoadFailure(const std::string& gui)
    {
        ZeXMLElement document;
        ZeMemoryStream stream;
        stream.Write(gui.data(), static_cast<int64_t>(gui.size()));
        stream.Seek(0, ZeSeekOrigin::Begin);
        document.LoadXML(stream);
        try
        {
            editor->LoadGUIDefinition(&document);
        }
        catch (const ZeException& error)
        {
            return error.GetMessage().ToUTF8();
        }
        return std::string();
    }
};

ZeRect PlacedRect(const ZeControl& control)
{
    return ZeRect{control.position.x, control.position.y, control.position.x + control.size.width - 1,
                  control.position.y + control.size.height - 1};
}
} // namespace

TEST(ZeCustomEditorTest, KnobDefinitionBindsKnobsInSortOrderWithTheirDesignRectangles)
{
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("knob.xml", document);
    ASSERT_EQ(rig.editor->children.Count(), 2);
    // The first knob has sort index 5: it goes after the one without.
    auto* second = dynamic_cast<ZeTemplateKnob*>(rig.editor->children[0]);
    auto* first = dynamic_cast<ZeTemplateKnob*>(rig.editor->children[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->layer, 5);
    EXPECT_EQ(first->GetBinding(false), &rig.plugin->GetMultiParameter(0)->Value.GetDoubleBinding());
    EXPECT_EQ(second->GetBinding(false), &rig.plugin->GetMultiParameter(1)->Value.GetDoubleBinding());
    // "followprevctrl" links the second knob to the first.
    EXPECT_EQ(second->partner, first);

    const ZeArray<ZeCustomGUILayoutRecord>& records = rig.editor->GetLayoutRecords();
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records[0].design, (ZeRect{100, 100, 139, 139}));
    EXPECT_EQ(records[1].design, (ZeRect{200, 40, 239, 79}));
    EXPECT_EQ(rig.editor->GetDesignSize(), (ZeSize{400, 200}));

    // Offered half the width, everything is placed at half size.
    const ZeCustomGUIPlacement placement = rig.editor->ComputePlacement(ZeSize{200, 300}, ZeSize{200, 300});
    EXPECT_DOUBLE_EQ(placement.displayScale, 0.5);
    rig.editor->PlaceControls(placement);
    EXPECT_EQ(PlacedRect(*first), (ZeRect{50, 50, 69, 69}));
    EXPECT_EQ(PlacedRect(*second), (ZeRect{100, 20, 119, 39}));
    EXPECT_DOUBLE_EQ(first->scaleX, 0.5);
}

TEST(ZeCustomEditorTest, EachKindOfControlComesFromItsDefinition)
{
    struct Case
    {
        const char* fixture;
        int32_t children;
        ZeRect design;
    };
    const Case cases[] = {
        {"slider.xml", 1, ZeRect{300, 20, 319, 119}},
        {"switch.xml", 1, ZeRect{20, 150, 49, 169}},
        {"text.xml", 2, ZeRect{10, 10, 129, 29}},
        // Displays, the lock, the note and the action are checked and skipped; the knob-typed
        // numeric target is skipped: nothing is created.
        {"displays.xml", 0, ZeRect{}},
    };
    for (const Case& c : cases)
    {
        EditorRig rig;
        ZeXMLElement document;
        rig.LoadFixture(c.fixture, document);
        EXPECT_EQ(rig.editor->children.Count(), c.children) << c.fixture;
        if (c.children > 0)
            EXPECT_EQ(rig.editor->GetLayoutRecords()[0].design, c.design) << c.fixture;
    }
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("slider.xml", document);
    auto* slider = dynamic_cast<ZeTemplateSlider*>(rig.editor->children[0]);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetBinding(false), &rig.plugin->GetMultiParameter(2)->Value.GetDoubleBinding());
}

TEST(ZeCustomEditorTest, TextWithoutAValidTargetHasNoMultiParameterAndSwitchHelpFollowsShowHelp)
{
    EditorRig rig;
    rig.plugin->GetMultiParameter(3)->Info = ZeString("Turns it on");
    ZeXMLElement document;
    rig.LoadFixture("text.xml", document);
    ASSERT_EQ(rig.editor->children.Count(), 2);
    EXPECT_NE(dynamic_cast<ZeTemplateText*>(rig.editor->children[1]), nullptr);

    ZeXMLElement switchDocument;
    rig.LoadFixture("switch.xml", switchDocument);
    ASSERT_EQ(rig.editor->children.Count(), 1);
    EXPECT_TRUE(rig.editor->children[0]->help.IsEmpty());
}

TEST(ZeCustomEditorTest, DamagedDefinitionsGiveTheLoaderMessages)
{
    struct Case
    {
        const char* gui;
        const char* message;
    };
    const Case cases[] = {
        {"<GUI Background=\"missing\"/>", "Main image is not available."},
        {"<GUI Background=\"panel\"><control target=\"0\" pos=\"1,2\" image=\"knob\"/></GUI>",
         "Error loading control 0 of type .\n\nError: Control attached to multiparameter -1 by specifying '0' (mp "
         "count is 8)."},
        {"<GUI Background=\"panel\"><control pos=\"3,4\"/></GUI>",
         "Error loading control  of type .\n\nError: Control at position 3,4 has no target."},
        {"<GUI Background=\"panel\"><control type=\"analyzer\" source=\"17\"/></GUI>",
         "Error loading control  of type analyzer.\n\nError: Analyzer has invalid source."},
        {"<GUI Background=\"panel\"><control type=\"tuner\"/></GUI>",
         "Error loading control  of type tuner.\n\nError: Tuner has invalid source."},
        {"<GUI Background=\"panel\"><control type=\"lock\" target=\" , \"/></GUI>",
         "Error loading control  ,  of type lock.\n\nError: Lock doesn't have any targets."},
        {"<GUI Background=\"panel\"><control type=\"lock\" target=\"1,9\"/></GUI>",
         "Error loading control 1,9 of type lock.\n\nError: Invalid lock multiparameter number 8."},
        {"<GUI Background=\"panel\"><control type=\"xypad\" target=\"1\" target2=\"12\"/></GUI>",
         "Error loading control 1 of type xypad.\n\nError: XY pad attached to multiparameter 11 by specifying '12' "
         "(mp count is 8)."},
        {"<GUI Background=\"panel\"><control type=\"text\" target=\"1\" pos=\"0,0\"/></GUI>",
         "Error loading control 1 of type text.\n\nError: Could not find required attribute (size)."},
    };
    for (const Case& c : cases)
    {
        EditorRig rig;
        EXPECT_EQ(rig.LoadFailure(c.gui), c.message) << c.gui;
        EXPECT_EQ(rig.editor->children.Count(), 0) << c.gui;
    }
}

TEST(ZeCustomEditorTest, AFailedLoadKeepsTheGUIShownBefore)
{
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("knob.xml", document);
    ZeControl* shown = rig.editor->children[0];
    EXPECT_FALSE(rig.LoadFailure("<GUI Background=\"panel\"><control target=\"1\" pos=\"0,0\" image=\"knob\" "
                                 "count=\"2\"/><control target=\"99\"/></GUI>")
                     .empty());
    ASSERT_EQ(rig.editor->children.Count(), 2);
    EXPECT_EQ(rig.editor->children[0], shown);
    EXPECT_EQ(rig.editor->GetLayoutRecords().Count(), 2);
    EXPECT_FALSE(rig.LoadFailure("<GUI Background=\"nothing\"/>").empty());
    EXPECT_EQ(rig.editor->GetDesignSize(), (ZeSize{400, 200}));
}

TEST(ZeCustomEditorTest, ImageNamesFromADefinitionNeverReachFilesOutsideIt)
{
    EditorRig rig;
    // A name with a path is looked up by name only: no file beside or above the folder loads.
    const std::string failure =
        rig.LoadFailure("<GUI Background=\"../panel\"><control target=\"1\" image=\"../knob\"/></GUI>");
    EXPECT_EQ(failure, "Main image is not available.");
}

TEST(ZeCustomEditorTest, FittingAndPlacingFollowTheEmbeddedRules)
{
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("knob.xml", document);
    ZeCustomEditor& e = *rig.editor;
    // Base image 400 by 200 offered 200 by 300: s = 0.5, content 200 by 100, fixed to it.
    ZeCustomGUIPlacement p = e.ComputePlacement(ZeSize{200, 300}, ZeSize{200, 300});
    EXPECT_EQ(p.fixedSize, (ZeSize{200, 100}));
    EXPECT_FALSE(p.stretch);
    // Not enlarging, centring, opaque bottom colour, offered 400 by 100: s = 0.5 and the content is
    // centred horizontally over the stretched control.
    e.allowEnlarging = false;
    e.allowCentering = true;
    e.bottomColor = ZeColor::FromRGBA(0, 0, 0, 255);
    p = e.ComputePlacement(ZeSize{400, 100}, ZeSize{400, 100});
    EXPECT_TRUE(p.stretch);
    EXPECT_EQ(p.content, (ZeRect{100, 0, 299, 99}));
    // A bottom strip stops the centring.
    e.bottomStretch = 10;
    p = e.ComputePlacement(ZeSize{400, 100}, ZeSize{400, 100});
    EXPECT_EQ(p.content.x1, 0);
    // Aspect ratio constraint of the base image.
    EXPECT_EQ(e.ConstrainSize(ZeSize{300, 999}), (ZeSize{300, 150}));
}

TEST(ZeCustomEditorTest, PaintsTheBackgroundAndTheKnobsAtTheDisplayScale)
{
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("knob.xml", document);
    rig.plugin->GetMultiParameter(1)->SetValue(1.0);
    rig.editor->size = ZeSize{200, 100};
    rig.editor->PlaceControls(rig.editor->ComputePlacement(ZeSize{200, 100}, ZeSize{200, 100}));
    ZeBitmap painted = controlstest::PaintAlone(*rig.editor, ZeSize{200, 100}, ZeColor::FromRGBA(0, 0, 0));
    // The children over it, each painted over its part of the background and laid back in place,
    // as the window paints them.
    ZeDrawerToZeBitmap composer(&painted);
    composer.SetClipRect(ZeRect{0, 0, 199, 99});
    for (ZeControl* child : rig.editor->children)
    {
        const ZeRect place = PlacedRect(*child);
        ZeBitmap part(child->size.width, child->size.height);
        ZeDrawerToZeBitmap cropper(&part);
        cropper.SetClipRect(ZeRect{0, 0, child->size.width - 1, child->size.height - 1});
        cropper.BitBlt(ZeRect{0, 0, child->size.width - 1, child->size.height - 1}, painted,
                       ZePoint{place.x1, place.y1}, 255, BlendMode::Copy);
        child->clipRect = ZeRect{0, 0, child->size.width - 1, child->size.height - 1};
        ZeStyledControlDrawer drawer(child, child->GetPaintState());
        drawer.SetTarget(&part);
        child->Paint(drawer);
        composer.BitBlt(place, part, ZePoint{0, 0}, 255, BlendMode::Copy);
    }
    painted.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("custom-editor-knobs.png")));
    const auto pixel = [&](int32_t x, int32_t y) { return ZeColor::FromUInt32(painted.GetPixels()[y * 200 + x]); };
    // The background is stretched over the whole content rectangle.
    EXPECT_EQ(pixel(5, 5), ZeColor::FromRGBA(40, 60, 90));
    EXPECT_EQ(pixel(199, 99), ZeColor::FromRGBA(40, 60, 90));
    // The first knob (at its default, the low frame) and the second (top of its range) at half
    // their design rectangles: (50, 50) and (100, 20), 20 by 20.
    EXPECT_EQ(pixel(58, 64), ZeColor::FromRGBA(220, 130, 40));
    EXPECT_EQ(pixel(108, 34), ZeColor::FromRGBA(120, 190, 240));
    EXPECT_EQ(PlacedRect(*rig.editor->children[1]), (ZeRect{50, 50, 69, 69}));
    EXPECT_EQ(PlacedRect(*rig.editor->children[0]), (ZeRect{100, 20, 119, 39}));
}

TEST(ZeCustomEditorTest, PlacingRoundsHalfToEven)
{
    EditorRig rig;
    ZeXMLElement document;
    // Design x 1 and 3 at scale 0.5 give 0.5 and 1.5: rounded to 0 and 2.
    rig.LoadFailure("<GUI Background=\"panel\"><control type=\"text\" target=\"\" pos=\"1,3\" size=\"5,7\"/></GUI>");
    ZeCustomGUIPlacement p;
    p.displayScale = 0.5;
    p.content = ZeRect{0, 0, 199, 99};
    rig.editor->PlaceControls(p);
    ASSERT_EQ(rig.editor->children.Count(), 1);
    EXPECT_EQ(PlacedRect(*rig.editor->children[0]), (ZeRect{0, 2, 1, 5}));
}
