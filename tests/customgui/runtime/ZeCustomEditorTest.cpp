// Tests of the custom editor: the authored definitions of each control kind with their generated
// images (control tree, bindings, design and scaled rectangles), the loader's messages on damaged
// copies, the fitting and placing arithmetic and the keeping of the GUI shown when a load fails.
#include "customgui/runtime/ZeCustomEditor.h"

#include "controls/ZeCheckBox.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeXYPad.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFile_Internal.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/threads/ZeLock.h"
#include "customgui/ZeCustomGUIKit.h"
#include "customgui/runtime/ZeCustomEditorSettingsMenu.h"
#include "customgui/runtime/ZeCustomEditorWindow.h"
#include "customgui/runtime/ZeCustomGUIControls.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "customgui/runtime/ZeCustomPluginEditor.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "drawing/ZeSTMLDocument.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeClipboard.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "hosting/multiband/ZeSpectralAnalyzer.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/editors/ZeMultiParameterMeter.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "plugin/parameters/bindings/ZeSmallBindings.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/settings/ZePluginOnline.h"
#include "templates/ZeTemplateButton.h"
#include "templates/ZeTemplateKnob.h"
#include "templates/ZeTemplateOrder.h"
#include "templates/ZeTemplateSlider.h"
#include "templates/ZeTemplateText.h"
#include "templates/ZeUnitsDisplay.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeEditorKitScope.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"
#include "tests/templates/ZeTemplateTestSupport.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

ZE_TEST_COUNTING_OPERATOR_NEW()

namespace
{
/// The gain test plug-in that keeps every MIDI message its blocks perform.
struct NoteRecordingPlugin : ZeGainTestPlugin
{
    NoteRecordingPlugin()
        : ZeGainTestPlugin(3, 8)
    {
    }
    void ProcessMIDIEvent(const uint8_t* message) override { messages.push_back({message[0], message[1], message[2]}); }
    std::vector<std::array<uint8_t, 3>> messages;
};

// A plug-in with eight multiparameters, a custom GUI image folder drawn here (a 400 by 200
// background "panel", a two-frame knob strip, a slider thumb and a two-frame button strip) and a
// device-panel editor over them.
struct EditorRig
{
    templatetest::TemplateScope scope;
    NoteRecordingPlugin* plugin = new NoteRecordingPlugin();
    ZeTestHost host{plugin};
    ZeTestTempFolder images;
    std::unique_ptr<ZeCustomEditor> editor;

    explicit EditorRig(bool embedded = true)
    {
        plugin->Setup();
        plugin->CreateParamLock();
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
        editor = std::make_unique<ZeCustomEditor>(scope.window.get(), ZeString("CustomGUI"), plugin, embedded);
    }
    ~EditorRig() { editor.reset(); }

    void SaveImage(const char* name, int32_t w, int32_t h, ZeColor color)
    {
        ZeBitmap bitmap(w, h);
        bitmap.Fill(color);
        bitmap.SavePNGFile(ZeString::FromUTF8(images.Path() + "/" + name));
    }

    /// The editor as the content of a shown 400 by 200 window, laid out.
    ZeControl& ShowInWindow()
    {
        ZeControl& window = *scope.window;
        window.minimalClientSize = ZeSize{400, 200};
        window.SetOverlayControl(editor.get());
        scope.system.CreateNativeWindow(&window);
        ZeTestShowWindow(scope.system, window);
        return window;
    }

    /// The "GUI" element of the authored definition.
    void LoadFixture(const char* name, ZeXMLElement& document)
    {
        document.LoadFromFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/customgui/" + name));
        try
        {
            editor->LoadGUIDefinition(document.FindSubItem(ZeString("GUI")));
        }
        catch (const ZeException& error)
        {
            ADD_FAILURE() << name << ": " << error.GetMessage().ToUTF8();
        }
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

/// The message a control receives for a press (or release) at a point of its own.
ZeControlMessage PointerAt(ZeControl& control, int32_t code, ZePoint point)
{
    ZeControlMessage message;
    message.target = &control;
    message.code = code;
    message.x = control.windowPosition.x + point.x;
    message.y = control.windowPosition.y + point.y;
    return message;
}

/// The images of a custom plug-in data folder: a 400 by 200 background "panel", a two-frame knob
/// strip and a slider thumb.
void SaveCustomPluginImages(const std::string& folder)
{
    const auto save = [&folder](const char* name, int32_t w, int32_t h, ZeColor color)
    {
        ZeBitmap bitmap(w, h);
        bitmap.Fill(color);
        bitmap.SavePNGFile(ZeString::FromUTF8(folder + "/" + name));
    };
    save("panel.png", 400, 200, ZeColor::FromRGBA(40, 60, 90));
    save("knob.png", 40, 80, ZeColor::FromRGBA(220, 130, 40));
    save("thumb.png", 20, 10, ZeColor::FromRGBA(230, 230, 230));
}

ZeRect PlacedRect(const ZeControl& control)
{
    return ZeRect{control.position.x, control.position.y, control.position.x + control.size.width - 1,
                  control.position.y + control.size.height - 1};
}

/// The editor painted alone at the size, then its children over it, each painted over its part of
/// the background and laid back in place, as the window paints them.
ZeBitmap PaintWithChildren(ZeCustomEditor& editor, ZeSize size)
{
    ZeBitmap painted = controlstest::PaintAlone(editor, size, ZeColor::FromRGBA(0, 0, 0));
    ZeDrawerToZeBitmap composer(&painted);
    composer.SetClipRect(ZeRect{0, 0, size.width - 1, size.height - 1});
    for (ZeControl* child : editor.children)
    {
        if (!child->flags.visible)
            continue;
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
    return painted;
}

/// A modulation source that offers custom GUIs a template button of its own (with two step texts
/// of its own), or none.
struct ButtonSource final : ZeModulationSource
{
    explicit ButtonSource(bool offers)
        : offers(offers)
    {
    }
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* buffer,
                int32_t samples) noexcept override
    {
        std::fill(buffer, buffer + samples, 0.0f);
    }
    ZeControl* CreateGUIButton(ZeControl* editor) override
    {
        if (!offers)
            return nullptr;
        auto* button = new ZeTemplateButton(editor, nullptr, ZeString("Modulation"));
        button->stepTexts.Add(ZeString("Off"));
        button->stepTexts.Add(ZeString("On"));
        return button;
    }
    bool offers;
};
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
    EXPECT_EQ(first->GetBinding(false),
              &ZePluginModulation(*rig.plugin).GetMultiParameter(0)->Value.GetDoubleBinding());
    EXPECT_EQ(second->GetBinding(false),
              &ZePluginModulation(*rig.plugin).GetMultiParameter(1)->Value.GetDoubleBinding());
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

// The settings gesture on the custom GUI: a left release with Ctrl and Alt held on a knob opens the
// settings window of the knob's multiparameter; a release without both keys, or while the plug-in
// blocks editing, opens nothing.
TEST(ZeCustomEditorTest, CtrlAltLeftReleaseOnAKnobOpensItsMultiParametersSettings)
{
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("knob.xml", document);
    ZeControl& window = rig.ShowInWindow();
    ASSERT_EQ(rig.editor->children.Count(), 2);
    struct Case
    {
        const char* name;
        int32_t child;
        uint8_t keys;
        bool blocked;
        const char* opened;
    };
    // The knob of multiparameter 1 sorts before the one of multiparameter 0.
    const Case cases[] = {
        {"Ctrl+Alt on the knob of 0", 1, kModifierControl | kModifierAlt, false, "0"},
        {"Ctrl+Alt on the knob of 1", 0, kModifierControl | kModifierAlt, false, "1"},
        {"plain", 1, 0, false, ""},
        {"Ctrl", 1, kModifierControl, false, ""},
        {"Ctrl+Alt while editing is blocked", 1, kModifierControl | kModifierAlt, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeControl& knob = *rig.editor->children[c.child];
        ZeAudioPluginEditor::Of(*rig.plugin).SetEditingBlocked(c.blocked);
        rig.scope.system.modifiers = c.keys;
        rig.scope.system.PostClick(&window, ZePoint{knob.windowPosition.x + knob.size.width / 2,
                                                    knob.windowPosition.y + knob.size.height / 2});
        rig.scope.system.ProcessMessages();
        std::string opened;
        for (int32_t i = 0; i < rig.plugin->GetMultiParameterCount(); ++i)
            if (ZeMultiParameterEditor::Find(ZePluginModulation(*rig.plugin).GetMultiParameter(i)) != nullptr)
                opened += std::to_string(i);
        EXPECT_EQ(opened, c.opened);
        ZeMultiParameterEditor::CloseAll(rig.plugin);
    }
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
        {"menu.xml", 1, ZeRect{20, 20, 99, 39}},
        {"xypad.xml", 1, ZeRect{200, 20, 319, 139}},
        {"image.xml", 1, ZeRect{5, 150, 34, 189}},
        {"needle.xml", 1, ZeRect{150, 100, 209, 159}},
        {"units.xml", 1, ZeRect{100, 150, 159, 165}},
        {"order.xml", 1, ZeRect{10, 170, 189, 189}},
        {"set.xml", 1, ZeRect{40, 10, 69, 21}},
        // The analyzer, the tuner, the lock and the note button; the action is skipped in a device
        // panel and the knob-typed numeric target is skipped.
        {"displays.xml", 4, ZeRect{0, 0, 99, 49}},
    };
    for (const Case& c : cases)
    {
        EditorRig rig;
        ZeXMLElement document;
        rig.LoadFixture(c.fixture, document);
        EXPECT_EQ(rig.editor->children.Count(), c.children) << c.fixture;
        if (c.children > 0)
        {
            EXPECT_EQ(rig.editor->GetLayoutRecords()[0].design, c.design) << c.fixture;
        }
    }
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("slider.xml", document);
    auto* slider = dynamic_cast<ZeTemplateSlider*>(rig.editor->children[0]);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetBinding(false),
              &ZePluginModulation(*rig.plugin).GetMultiParameter(2)->Value.GetDoubleBinding());

    // A press on the set control gives its multiparameter the element's value.
    EditorRig setRig;
    ZeXMLElement setDocument;
    setRig.LoadFixture("set.xml", setDocument);
    ASSERT_EQ(setRig.editor->children.Count(), 1);
    ZeControl& set = *setRig.editor->children[0];
    ZeControlMessage press = PointerAt(set, ZeControlMessage::LeftDown, ZePoint{1, 1});
    set.OnMessage(press);
    EXPECT_DOUBLE_EQ(ZePluginModulation(*setRig.plugin).GetMultiParameter(1)->GetValue(), 0.75);
}

// "enableparams" gives each item of an order the value of a multiparameter as its switch (0: none);
// the multiparameter's Info gives the items before the element's own "items".
TEST(ZeCustomEditorTest, AnOrderSwitchesItsItemsThroughTheEnableParametersAndTakesItemsFromInfo)
{
    EditorRig rig;
    ZeMultiParameter& drive = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    ZeMultiParameter& width = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
    drive.SetValue(1.0);
    width.SetValue(1.0);
    ZeXMLElement document;
    rig.LoadFixture("order.xml", document);
    ASSERT_EQ(rig.editor->children.Count(), 1);
    auto* order = dynamic_cast<ZeTemplateOrder*>(rig.editor->children[0]);
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->GetItemCount(), 3);
    ASSERT_EQ(order->switches.size(), 3u);
    EXPECT_NE(order->switches[0], nullptr);
    EXPECT_EQ(order->switches[1], nullptr);
    EXPECT_NE(order->switches[2], nullptr);
    drive.SetValue(0.0);
    EXPECT_FALSE(order->IsItemEnabled(0)) << "the item follows its multiparameter";
    EXPECT_TRUE(order->IsItemEnabled(1));
    EXPECT_TRUE(order->SetItemEnabled(2, false));
    EXPECT_EQ(width.GetValue(), 0.0) << "switching the item sets its multiparameter";

    ZePluginModulation(*rig.plugin).GetMultiParameter(3)->Info = ZeString("Low;High<p>Band order");
    EXPECT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"order\" target=\"4\" size=\"90,20\" "
                              "items=\"A;B;C\"/></GUI>"),
              "");
    auto* fromInfo = dynamic_cast<ZeTemplateOrder*>(rig.editor->children[0]);
    ASSERT_NE(fromInfo, nullptr);
    ASSERT_EQ(fromInfo->GetItemCount(), 2);
    EXPECT_EQ(fromInfo->GetItem(1).content.GetText().ToUTF8(), "High");
}

TEST(ZeCustomEditorTest, TextWithoutAValidTargetHasNoMultiParameterAndSwitchHelpFollowsShowHelp)
{
    EditorRig rig;
    ZePluginModulation(*rig.plugin).GetMultiParameter(3)->Info = ZeString("Turns it on");
    ZeXMLElement document;
    rig.LoadFixture("text.xml", document);
    ASSERT_EQ(rig.editor->children.Count(), 2);
    EXPECT_NE(dynamic_cast<ZeTemplateText*>(rig.editor->children[1]), nullptr);

    ZeXMLElement switchDocument;
    rig.LoadFixture("switch.xml", switchDocument);
    ASSERT_EQ(rig.editor->children.Count(), 1);
    EXPECT_TRUE(rig.editor->children[0]->help.IsEmpty());

    // With its help, a control takes its multiparameter's "Include in doc": the GUI's documentation
    // lists it only when that is on.
    ZePluginModulation(*rig.plugin).GetMultiParameter(0)->Info = ZeString("Drive");
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->Info = ZeString("Tone");
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->GenerateDoc = false;
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control target=\"1\" image=\"knob\" count=\"2\"/>"
                              "<control target=\"2\" pos=\"50,0\" image=\"knob\" count=\"2\"/></GUI>"),
              "");
    ASSERT_EQ(rig.editor->children.Count(), 2);
    EXPECT_EQ(rig.editor->children[0]->help.ToUTF8(), "Drive");
    EXPECT_TRUE(rig.editor->children[0]->flags.helpCountsForParent);
    EXPECT_EQ(rig.editor->children[1]->help.ToUTF8(), "Tone");
    EXPECT_FALSE(rig.editor->children[1]->flags.helpCountsForParent);
}

// A control's help from its multiparameter is the multiparameter's help text: a plain info text
// gets a paragraph for each line feed, and "#" with a key gives the built-in text.
TEST(ZeCustomEditorTest, AControlTakesItsMultiParametersHelpText)
{
    EditorRig rig;
    ZePluginModulation(*rig.plugin).GetMultiParameter(0)->Info = ZeString("Drive\nharder");
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->Info = ZeString("#F_MIDI");
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control target=\"1\" image=\"knob\" count=\"2\"/>"
                              "<control target=\"2\" pos=\"50,0\" image=\"knob\" count=\"2\"/></GUI>"),
              "");
    ASSERT_EQ(rig.editor->children.Count(), 2);
    EXPECT_EQ(rig.editor->children[0]->help.ToUTF8(), "Drive<p>harder");
    EXPECT_EQ(rig.editor->children[1]->help.ToUTF8(),
              ZePluginModulation(*rig.plugin).GetMultiParameter(1)->GetHelpText().ToUTF8());
    EXPECT_NE(rig.editor->children[1]->help.ToUTF8(), "#F_MIDI");
}

// "static" makes a visualisation: the pointer over it reaches the GUI behind it, not the value. A
// knob or slider of a meter is static whatever the element says.
TEST(ZeCustomEditorTest, StaticControlsAndTheControlsOfMetersTakeNoInput)
{
    EditorRig rig;
    ZePluginModulation(*rig.plugin).GetMultiParameter(2)->Mode = ZeMultiParameter::kMeter;
    for (int32_t i = 0; i < 4; ++i)
        ZePluginModulation(*rig.plugin).GetMultiParameter(i)->SetValue(0.5);
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\">"
                              "<control target=\"1\" pos=\"0,0\" image=\"knob\" count=\"2\"/>"
                              "<control target=\"2\" pos=\"50,0\" image=\"knob\" count=\"2\" static=\"1\"/>"
                              "<control target=\"3\" pos=\"100,0\" image=\"knob\" count=\"2\"/>"
                              "<control type=\"slider\" target=\"3\" pos=\"150,0\" image=\"thumb\" height=\"100\"/>"
                              "<control type=\"switch\" target=\"4\" pos=\"200,0\" image=\"button\" count=\"2\" "
                              "static=\"1\"/></GUI>"),
              "");
    ZeControl& window = rig.ShowInWindow();
    ASSERT_EQ(rig.editor->children.Count(), 5);
    struct Case
    {
        const char* name;
        int32_t multiParameter;
        bool takesInput;
    };
    const Case cases[] = {
        {"knob", 0, true},
        {"static knob", 1, false},
        {"knob of a meter", 2, false},
        {"slider of a meter", 2, false},
        {"static switch", 3, false},
    };
    for (int32_t i = 0; i < 5; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ZeControl& control = *rig.editor->children[i];
        EXPECT_EQ(control.flags.interactive, c.takesInput);
        const ZePoint centre{control.windowPosition.x + control.size.width / 2,
                             control.windowPosition.y + control.size.height / 2};
        // A drag upwards from the control's centre.
        const ZePoint above{centre.x, centre.y - 30};
        rig.scope.system.PostMouse(&window, WM_MOUSEMOVE, centre);
        rig.scope.system.PostMouse(&window, WM_LBUTTONDOWN, centre, 1);
        rig.scope.system.PostMouse(&window, WM_MOUSEMOVE, above, 1);
        rig.scope.system.PostMouse(&window, WM_LBUTTONUP, above);
        rig.scope.system.ProcessMessages();
        EXPECT_EQ(ZePluginModulation(*rig.plugin).GetMultiParameter(c.multiParameter)->GetValue() != 0.5, c.takesInput);
        ZePluginModulation(*rig.plugin).GetMultiParameter(c.multiParameter)->SetValue(0.5);
    }
}

// A switch of a Trigger multiparameter shows its press, not the value: each press raises the
// trigger and the release lowers it again, so that the next press fires as the first did.
TEST(ZeCustomEditorTest, ASwitchOfATriggerFiresAtEveryPress)
{
    EditorRig rig;
    ZeMultiParameter& trigger = *ZePluginModulation(*rig.plugin).GetMultiParameter(3);
    trigger.Mode = ZeMultiParameter::kTrigger;
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"switch\" target=\"4\" pos=\"20,150\" "
                              "image=\"button\" count=\"2\"/></GUI>"),
              "");
    ASSERT_EQ(rig.editor->children.Count(), 1);
    auto* button = dynamic_cast<ZeTemplateButton*>(rig.editor->children[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->GetBinding(false), &trigger.Value.GetDoubleBinding());
    int32_t clicks = 0;
    button->ClickEvent.AddHandler(rig.editor.get(), [&clicks](ZeControlEventArgs&) { ++clicks; });
    for (int32_t press = 1; press <= 2; ++press)
    {
        SCOPED_TRACE(press);
        ZeControlMessage down = PointerAt(*button, ZeControlMessage::LeftDown, ZePoint{5, 5});
        button->OnMessage(down);
        EXPECT_DOUBLE_EQ(trigger.GetValue(), 1.0);
        EXPECT_DOUBLE_EQ(button->GetBinding(false)->GetNormalized(), 1.0) << "pressed while held";
        ZeControlMessage up = PointerAt(*button, ZeControlMessage::LeftUp, ZePoint{5, 5});
        button->OnMessage(up);
        EXPECT_DOUBLE_EQ(trigger.GetValue(), 0.0);
        EXPECT_DOUBLE_EQ(button->GetBinding(false)->GetNormalized(), 0.0);
        EXPECT_EQ(clicks, press);
    }
    button->ClickEvent.RemoveHandlersOf(rig.editor.get());

    // A switch of a Switch multiparameter still toggles its value and keeps it.
    EditorRig switchRig;
    ZePluginModulation(*switchRig.plugin).GetMultiParameter(3)->Mode = ZeMultiParameter::kSwitch;
    ASSERT_EQ(switchRig.LoadFailure("<GUI Background=\"panel\"><control type=\"switch\" target=\"4\" "
                                    "pos=\"20,150\" image=\"button\" count=\"2\"/></GUI>"),
              "");
    ZeControl& toggle = *switchRig.editor->children[0];
    ZeControlMessage down = PointerAt(toggle, ZeControlMessage::LeftDown, ZePoint{5, 5});
    toggle.OnMessage(down);
    ZeControlMessage up = PointerAt(toggle, ZeControlMessage::LeftUp, ZePoint{5, 5});
    toggle.OnMessage(up);
    EXPECT_DOUBLE_EQ(ZePluginModulation(*switchRig.plugin).GetMultiParameter(3)->GetValue(), 1.0);
}

// The note button and a trigger's switch hold their press in an on/off flag of their own: off when
// loaded, on while held, off again at the release, whatever the multiparameter's value; a typed
// text turns it on unless it begins with '0'.
TEST(ZeCustomEditorTest, ControlsWithAPressOfTheirOwnHoldItInAnOnOffFlag)
{
    struct Case
    {
        const char* name;
        const char* definition;
    };
    const Case cases[] = {
        {"note button", "<GUI Background=\"panel\"><control type=\"generatenote\" target=\"play\" note=\"60\" "
                        "image=\"button\" pos=\"10,10\"/></GUI>"},
        {"switch of a trigger", "<GUI Background=\"panel\"><control type=\"switch\" target=\"4\" pos=\"20,150\" "
                                "image=\"button\" count=\"2\"/></GUI>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        ZeMultiParameter& trigger = *ZePluginModulation(*rig.plugin).GetMultiParameter(3);
        trigger.Mode = ZeMultiParameter::kTrigger;
        trigger.SetValue(0.25);
        ASSERT_EQ(rig.LoadFailure(c.definition), "");
        auto* button = dynamic_cast<ZeTemplateButton*>(rig.editor->children[0]);
        ASSERT_NE(button, nullptr);
        auto* flag = dynamic_cast<ZeValueBinding_Char*>(button->GetBinding(false));
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->GetValue(), 0) << "off when loaded";
        EXPECT_EQ(flag->GetCount(), 2) << "two positions, 0 and 1";
        ZeControlMessage down = PointerAt(*button, ZeControlMessage::LeftDown, ZePoint{2, 2});
        button->OnMessage(down);
        EXPECT_EQ(flag->GetValue(), 1) << "on while held";
        ZeControlMessage up = PointerAt(*button, ZeControlMessage::LeftUp, ZePoint{2, 2});
        button->OnMessage(up);
        EXPECT_EQ(flag->GetValue(), 0) << "off at the release";
        EXPECT_TRUE(flag->SetText(ZeString("7")));
        EXPECT_EQ(flag->GetValue(), 1) << "a typed 7 is on, not 7";
        EXPECT_TRUE(flag->SetText(ZeString("0")));
        EXPECT_EQ(flag->GetValue(), 0);
    }
}

// A menu lists its multiparameter's items: the banks (names, or the value texts of the steps). A
// choice sets and applies the multiparameter, and the multiparameter's changes move the menu.
TEST(ZeCustomEditorTest, AMenuChoosesAmongItsMultiParametersBanks)
{
    EditorRig rig;
    ZeMultiParameter& mp = *ZePluginModulation(*rig.plugin).GetMultiParameter(4);
    mp.Mode = ZeMultiParameter::kBanks;
    mp.BankCount = 3;
    mp.BankName = {ZeString("Soft"), ZeString("Mid"), ZeString("Hard")};
    mp.SetValue(0.5);
    ZeXMLElement document;
    rig.LoadFixture("menu.xml", document);
    ASSERT_EQ(rig.editor->children.Count(), 1);
    auto* menu = dynamic_cast<ZeValueControl*>(rig.editor->children[0]);
    ASSERT_NE(menu, nullptr);
    ZeValueBinding& items = *menu->GetBinding(false);
    ASSERT_EQ(items.GetCount(), 3);
    EXPECT_EQ(items.GetItemContent(2).GetText().ToUTF8(), "Hard");
    EXPECT_EQ(items.GetIndex(), 1) << "the middle bank is current";

    menu->SelectChoiceFromMenu(2);
    EXPECT_DOUBLE_EQ(mp.GetValue(), 1.0);
    mp.SetValue(0.0);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(items.GetIndex(), 0);

    // Cyclic banks: the last position is the first bank again, so each bank is a third of the range.
    mp.CyclicMode = true;
    ZeXMLElement cyclicDocument;
    rig.LoadFixture("menu.xml", cyclicDocument);
    auto* cyclic = dynamic_cast<ZeValueControl*>(rig.editor->children[0]);
    ASSERT_NE(cyclic, nullptr);
    cyclic->SelectChoiceFromMenu(1);
    EXPECT_NEAR(mp.GetValue(), 1.0 / 3.0, 1e-9);
}

// An XY pad over a plane of banks (three or more, with a multiparameter after it) shows one point
// per bank, named by the bank or by its letter; other pads keep their four corners.
TEST(ZeCustomEditorTest, AnXYPadOverAPlaneOfBanksShowsOnePointPerBank)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t banks;
        bool plane;
        int32_t points;
    };
    const Case cases[] = {
        {"plane of five banks", ZeMultiParameter::kBanks, 5, true, 5},
        {"two banks", ZeMultiParameter::kBanks, 2, true, 4},
        {"banks without the plane", ZeMultiParameter::kBanks, 5, false, 4},
        {"normal", ZeMultiParameter::kNormal, 5, true, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        ZeMultiParameter& x = *ZePluginModulation(*rig.plugin).GetMultiParameter(5);
        x.Mode = c.mode;
        x.BankCount = c.banks;
        x.XYPad4Banks = c.plane;
        x.BankName = {ZeString("Soft"), ZeString(), ZeString("Hard")};
        ZeXMLElement document;
        rig.LoadFixture("xypad.xml", document);
        ASSERT_EQ(rig.editor->children.Count(), 1);
        auto* pad = dynamic_cast<ZeXYPad*>(rig.editor->children[0]);
        ASSERT_NE(pad, nullptr);
        ASSERT_EQ(pad->GetPointCount(), c.points);
        if (c.points == 5)
        {
            EXPECT_EQ(pad->pointContents[0].GetText().ToUTF8(), "Soft");
            EXPECT_EQ(pad->pointContents[1].GetText().ToUTF8(), "B");
            EXPECT_EQ(pad->pointContents[4].GetText().ToUTF8(), "E");
            EXPECT_DOUBLE_EQ(pad->GetExponent(), x.XYRatioPower);
        }
    }
}

// A value that changes from outside the GUI (automation, a preset, the A/B slots, undo) repaints
// the controls that show it: the knob of the multiparameter and the XY pad of its Y axis.
TEST(ZeCustomEditorTest, ControlsRepaintWhenTheirMultiParametersChangeFromOutside)
{
    struct Case
    {
        const char* fixture;
        int32_t child;
        int32_t multiParameter;
    };
    const Case cases[] = {{"knob.xml", 1, 0}, {"knob.xml", 0, 1}, {"xypad.xml", 0, 5}, {"xypad.xml", 0, 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.multiParameter));
        EditorRig rig;
        ZeXMLElement document;
        rig.LoadFixture(c.fixture, document);
        ZeControl& window = rig.ShowInWindow();
        rig.scope.system.Frame(&window);
        ASSERT_FALSE(window.nativeDirty);
        ZePluginModulation(*rig.plugin).GetMultiParameter(c.multiParameter)->SetValue(0.9);
        ZeGlobalEventQueue().Run();
        const ZeControl& control = *rig.editor->children[c.child];
        const ZePoint centre{control.windowPosition.x + control.size.width / 2,
                             control.windowPosition.y + control.size.height / 2};
        // The window's dirty rectangle (right and bottom exclusive) holds the control.
        const ZeRect& dirty = window.nativeDirtyRect;
        EXPECT_TRUE(window.nativeDirty && centre.x >= dirty.x1 && centre.x < dirty.x2 && centre.y >= dirty.y1 &&
                    centre.y < dirty.y2);
    }
    // The bypass switch of the custom plug-in window follows a bypass set by the host.
    EditorRig rig(false);
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control target=\"bypass\" image=\"button\" count=\"2\" "
                              "pos=\"100,100\"/></GUI>"),
              "");
    ZeControl& window = rig.ShowInWindow();
    rig.scope.system.Frame(&window);
    ASSERT_FALSE(window.nativeDirty);
    rig.plugin->GetBypassParameter().SetNormalizedValue(1.0);
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(window.nativeDirty);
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
         "Error loading control  of type tuner.\n\nError: Could not find required attribute (source)."},
        {"<GUI Background=\"panel\"><control type=\"tuner\" source=\"0\"/></GUI>",
         "Error loading control  of type tuner.\n\nError: Tuner has invalid source."},
        {"<GUI Background=\"panel\"><control type=\"generatenote\" target=\"n\" image=\"button\"/></GUI>",
         "Error loading control n of type generatenote.\n\nError: Could not find required attribute (note)."},
        {"<GUI Background=\"panel\"><control type=\"lock\" target=\" , \"/></GUI>",
         "Error loading control  ,  of type lock.\n\nError: Lock doesn't have any targets."},
        {"<GUI Background=\"panel\"><control type=\"lock\" target=\"1,9\"/></GUI>",
         "Error loading control 1,9 of type lock.\n\nError: Invalid lock multiparameter number 9."},
        {"<GUI Background=\"panel\"><control type=\"xypad\" target=\"1\" target2=\"12\"/></GUI>",
         "Error loading control 1 of type xypad.\n\nError: XY pad attached to multiparameter 11 by specifying '12' "
         "(mp count is 8)."},
        {"<GUI Background=\"panel\"><control type=\"order\" target=\"1\" size=\"90,20\" items=\"A;B;C\" "
         "enableparams=\"1,2\"/></GUI>",
         "Error loading control 1 of type order.\n\nError: Order has incorrect number of enableparams."},
        {"<GUI Background=\"panel\"><control type=\"order\" target=\"1\" size=\"90,20\" items=\"A;B\" "
         "enableparams=\"1;12\"/></GUI>",
         "Error loading control 1 of type order.\n\nError: Control attached to multiparameter 11 (mp count is 8)."},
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

// A definition of thousands of controls replaces the GUI shown, loaded or refused, with the
// editor's own children kept in their places (the controls of the old GUI go in one pass).
TEST(ZeCustomEditorTest, ALargeDefinitionReplacesTheGUIShownAndAFailedOneLeavesIt)
{
    EditorRig rig;
    auto* own = new ZeControl(rig.editor.get(), ZeString("Own"));
    const auto definition = [](int32_t controls, bool damaged)
    {
        std::string text = "<GUI Background=\"panel\">";
        for (int32_t i = 0; i < controls; ++i)
            text += "<control target=\"" + std::to_string(i % 8 + 1) + "\" pos=\"" + std::to_string(i % 300) +
                    ",10\" image=\"knob\" count=\"2\"/>";
        return text + (damaged ? "<control target=\"99\"/></GUI>" : "</GUI>");
    };
    ASSERT_EQ(rig.LoadFailure(definition(3000, false)), "");
    ASSERT_EQ(rig.editor->children.Count(), 3001);
    ASSERT_EQ(rig.LoadFailure(definition(2000, false)), "");
    ASSERT_EQ(rig.editor->children.Count(), 2001);
    EXPECT_EQ(rig.editor->children[0], own);
    const std::vector<ZeControl*> shown(rig.editor->children.begin(), rig.editor->children.end());
    const ZeArray<ZeCustomGUILayoutRecord>& records = rig.editor->GetLayoutRecords();
    ASSERT_EQ(records.Count(), 2000);
    for (int32_t i = 0; i < records.Count(); ++i)
        ASSERT_EQ(records[i].control, shown[static_cast<size_t>(i + 1)]) << i;

    EXPECT_NE(rig.LoadFailure(definition(4000, true)), "");
    EXPECT_EQ(std::vector<ZeControl*>(rig.editor->children.begin(), rig.editor->children.end()), shown);
    EXPECT_EQ(rig.editor->GetLayoutRecords().Count(), 2000);
}

TEST(ZeCustomEditorTest, AFailedLoadKeepsTheDisplaysOfTheGUIShownBeforeFed)
{
    struct Case
    {
        const char* name;
        // A preset ID of the custom plug-in's root (none when null) and the GUI that fails.
        const char* presetID;
        const char* gui;
        const char* message;
    };
    const Case cases[] = {
        {"a control that fails", nullptr, "<GUI Background=\"panel\"><control target=\"99\"/></GUI>",
         "Error loading control 99 of type .\n\nError: Control attached to multiparameter 98 by specifying '99' (mp "
         "count is 8)."},
        {"a preset ID without a name", "<presetid id=\"tone\">1</presetid>",
         "<GUI Background=\"panel\"><control target=\"1\" image=\"knob\"/></GUI>",
         "Could not find required attribute (name)."},
        {"a preset ID of a missing module", "<presetid name=\"Tone\" Modules=\"eq\">1</presetid>",
         "<GUI Background=\"panel\"><control target=\"1\" image=\"knob\"/></GUI>",
         "Module with id eq has not been found."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"analyzer\" source=\"3\" size=\"100,50\"/>"
                                  "<control type=\"tuner\" source=\"16\" size=\"100,50\" pos=\"100,0\"/></GUI>"),
                  "");
        ZeCustomPlugin& custom = ZeCustomPlugin::Of(*rig.plugin);
        const auto analyzer = custom.analyzerSlots[2];
        const auto tuner = custom.tunerSlots[15];
        ASSERT_NE(analyzer, nullptr);
        ASSERT_NE(tuner, nullptr);
        if (c.presetID != nullptr)
        {
            ZeMemoryStream stream;
            stream.Write(c.presetID, static_cast<int64_t>(std::strlen(c.presetID)));
            stream.Seek(0, ZeSeekOrigin::Begin);
            custom.root.AddSubItem(ZeString())->LoadXML(stream);
        }
        EXPECT_EQ(rig.LoadFailure(c.gui), c.message);
        // The displays shown are still the ones the audio thread feeds.
        ASSERT_EQ(rig.editor->children.Count(), 2);
        EXPECT_EQ(custom.analyzerSlots[2], analyzer);
        EXPECT_EQ(custom.tunerSlots[15], tuner);
        EXPECT_EQ(custom.displaysPresent, 1);
    }
}

TEST(ZeCustomEditorTest, HugeLengthsOfADefinitionAreFittedPlacedAndPaintedWithinThirtyTwoBits)
{
    struct Case
    {
        const char* name;
        const char* gui;
        ZeRect design;
        // The height the editor is fixed to at the scale 1.6 (0: it stretches over what it is offered).
        int32_t fixedHeight;
    };
    const Case cases[] = {
        {"a huge position and size",
         "<GUI Background=\"panel\"><control target=\"1\" pos=\"2000000000,0\" size=\"2000000000,10\" "
         "image=\"knob\"/></GUI>",
         ZeRect{1000000, 0, 1999999, 9}, 320},
        {"a size past 32 bits",
         "<GUI Background=\"panel\"><control target=\"1\" size=\"15555555555555555500,10\" image=\"knob\"/></GUI>",
         ZeRect{0, 0, 999999, 9}, 320},
        {"a huge height",
         "<GUI Background=\"panel\" Height=\"2000000000\"><control target=\"1\" image=\"knob\"/></GUI>",
         ZeRect{0, 0, 39, 39}, 1600000},
        {"a huge bottom strip",
         "<GUI Background=\"panel\" BottomStretch=\"2000000000\"><control target=\"1\" image=\"knob\"/></GUI>",
         ZeRect{0, 0, 39, 39}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        ASSERT_EQ(rig.LoadFailure(c.gui), "");
        ASSERT_EQ(rig.editor->GetLayoutRecords().Count(), 1);
        EXPECT_EQ(rig.editor->GetLayoutRecords()[0].design, c.design);
        // Offered 640 by 480: the 400 by 200 panel at the scale 1.6.
        rig.editor->size = ZeSize{640, 480};
        rig.editor->UpdateClipRect();
        EXPECT_EQ(rig.editor->size.height, c.fixedHeight > 0 ? c.fixedHeight : 480);
        const ZeControl& knob = *rig.editor->children[0];
        EXPECT_EQ(knob.position.x, static_cast<int32_t>(std::nearbyint(c.design.x1 * 1.6)));
        EXPECT_EQ(knob.size.width, static_cast<int32_t>(std::nearbyint((c.design.x2 - c.design.x1 + 1) * 1.6)));
        EXPECT_EQ(knob.size.height, static_cast<int32_t>(std::nearbyint((c.design.y2 - c.design.y1 + 1) * 1.6)));
        // The panel over the content rectangle, and a bottom strip asking for more rows than it has
        // below it: the rows were counted in 32 bits, past their range (scripts/sanitize.sh reports
        // that overflow).
        if (c.fixedHeight == 0)
        {
            const ZeBitmap painted =
                controlstest::PaintAlone(*rig.editor, rig.editor->size, ZeColor::FromRGBA(0, 0, 0));
            EXPECT_EQ(ZeColor::FromUInt32(painted.GetPixels()[300 * 640 + 5]), ZeColor::FromRGBA(38, 58, 88, 253));
        }
    }
}

// The background is copied, not laid over what the window held: a translucent image leaves its own
// colour and alpha, also in the fill colour's area and in the bottom strip stretched below it.
TEST(ZeCustomEditorTest, ATranslucentBackgroundReplacesWhatTheWindowHeld)
{
    struct Case
    {
        const char* name;
        const char* gui;
        int32_t belowY; // a row under the content rectangle, -1 when the content reaches the bottom
        ZeColor below;
    };
    // The 400 by 200 glass at the scale 1.6: every sample mixes two equal neighbours each way, which
    // takes one off each channel per step (40, 60, 90 and alpha 128 become 38, 58, 88 and 126).
    const ZeColor glass = ZeColor::FromRGBA(38, 58, 88, 126);
    const Case cases[] = {
        {"over the whole window", "<GUI Background=\"glass\"/>", -1, ZeColor()},
        {"with a bottom strip", "<GUI Background=\"glass\" BottomStretch=\"20\"/>", 400, glass},
        {"with a bottom strip, its fill colour unused",
         "<GUI Background=\"glass\" BottomStretch=\"20\" BottomColor=\"00FF00FF\"/>", 400, glass},
        // The fill colour is laid over the window first; the glass replaces it in the content rectangle.
        {"over the fill colour", "<GUI Background=\"glass\" BottomColor=\"00FF00FF\"/>", 400,
         ZeColor::FromRGBA(0, 255, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        rig.SaveImage("glass.png", 400, 200, ZeColor::FromRGBA(40, 60, 90, 128));
        ZeCustomPlugin::Of(*rig.plugin).LoadFolderImages(ZeString::FromUTF8(rig.images.Path()), true);
        ASSERT_EQ(rig.LoadFailure(c.gui), "");
        rig.editor->size = ZeSize{640, 480};
        rig.editor->UpdateClipRect();
        // The last frame left the window opaque red.
        const ZeBitmap painted = controlstest::PaintAlone(*rig.editor, rig.editor->size, ZeColor::FromRGBA(255, 0, 0));
        const int32_t width = rig.editor->size.width;
        const auto pixel = [&](int32_t x, int32_t y)
        { return ZeColor::FromUInt32(painted.GetPixels()[y * width + x]); };
        EXPECT_EQ(pixel(5, 5), glass);
        EXPECT_EQ(pixel(600, 300), glass);
        if (c.belowY >= 0)
        {
            ASSERT_GT(rig.editor->size.height, c.belowY);
            EXPECT_EQ(pixel(5, c.belowY), c.below);
        }
    }
}

// A units control's text sizes and lengths are read within the largest size of a face: with
// "fontheight" of "inf" (or "1e999") painting it never ended, as the face's size stayed infinite at
// every reduction.
TEST(ZeCustomEditorTest, FontSizesOfADefinitionAreReadWithinTheLargestFaceAndPaint)
{
    struct Case
    {
        const char* height;
        const char* width;
        const char* spacing; // "fontspacebetweenchars", and "fontverticalshift" after it
        const char* shift;
        double expectedHeight;
        double expectedWidth;
        bool textShows; // the text's pixels land on the control
    };
    const Case cases[] = {
        {"inf", "0", "0", "0", 65535.0, 0.0, false},
        {"1e999", "1e999", "0", "0", 65535.0, 65535.0, false},
        {"-inf", "0", "0", "0", -65535.0, 0.0, false},
        {"nan", "nan", "0", "0", 20.0, 0.0, true},
        {"1e308", "0", "0", "0", 65535.0, 0.0, false},
        {"2147483648", "0", "0", "0", 65535.0, 0.0, false},
        {"4294967296", "-0", "0", "0", 65535.0, 0.0, false},
        {"-0", "0", "0", "0", 0.0, 0.0, false}, // a face of one pixel
        {"14", "7", "1e999", "2147483647", 14.0, 7.0, false},
        {"14", "7", "-inf", "-2147483648", 14.0, 7.0, false},
        {"14", "0", "nan", "0", 14.0, 0.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.height) + " " + c.width + " " + c.spacing + " " + c.shift);
        EditorRig rig;
        ASSERT_EQ(rig.LoadFailure(std::string("<GUI Background=\"panel\"><control type=\"units\" target=\"1\" "
                                              "pos=\"100,150\" size=\"60,16\" image=\"button\" color=\"FFFFFF\" "
                                              "fontheight=\"") +
                                  c.height + "\" fontwidth=\"" + c.width + "\" fontspacebetweenchars=\"" + c.spacing +
                                  "\" fontverticalshift=\"" + c.shift + "\"/></GUI>"),
                  "");
        ASSERT_EQ(rig.editor->children.Count(), 1);
        auto* units = dynamic_cast<ZeUnitsDisplay*>(rig.editor->children[0]);
        ASSERT_NE(units, nullptr);
        EXPECT_EQ(units->textTemplate.fontHeight, c.expectedHeight);
        EXPECT_EQ(units->textTemplate.fontWidth, c.expectedWidth);
        EXPECT_LE(std::fabs(units->textTemplate.spaceBetweenChars), 65535.0);
        EXPECT_LE(std::abs(units->textTemplate.verticalShift), 65535);
        ZeBitmap painted = controlstest::PaintAlone(*units, units->size, ZeColor::FromRGBA(0, 0, 0));
        ASSERT_TRUE(units->textTemplate.font.HasFace());
        EXPECT_EQ(units->textTemplate.font.GetDescription().height, c.expectedHeight * units->scaleY);
        // White text over the green plate (the value's highlight bar is a pale green line).
        int32_t textPixels = 0;
        for (int32_t i = 0; i < painted.GetWidth() * painted.GetHeight(); ++i)
            textPixels += ZeColor::FromUInt32(painted.GetPixels()[i]).r > 200 ? 1 : 0;
        EXPECT_EQ(textPixels > 0, c.textShows) << textPixels;
    }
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

// The fitted editor either keeps the fitted size or stretches over its parent, and never gets
// smaller than an eighth of its base image (only the width's eighth under an outer frame).
TEST(ZeCustomEditorTest, AFittedGUIStretchesOrStaysFixedAndKeepsItsMinimumSize)
{
    struct Case
    {
        const char* name;
        bool opaqueBottom;
        int32_t bottomStretch;
        bool framed;
        bool stretches;
        ZeSize minimum;
    };
    // Base image 400 by 200 offered 640 by 480: s = 1.6, fitted 640 by 320.
    const Case cases[] = {
        {"fixed", false, 0, false, false, ZeSize{50, 25}},
        {"opaque bottom colour", true, 0, false, true, ZeSize{50, 25}},
        {"bottom strip", false, 10, false, true, ZeSize{50, 25}},
        {"under an outer frame", false, 0, true, false, ZeSize{50, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        ZeXMLElement document;
        rig.LoadFixture("knob.xml", document);
        ZeCustomEditor& e = *rig.editor;
        ZeControl frame(rig.scope.window.get(), ZeString("Frame"));
        // The frame's client area holds the page's 640 by 480 and its border.
        frame.clientRect = ZeRect{0, 0, 639 + 2 * e.effectiveBorder.x, 479 + 2 * e.effectiveBorder.y};
        if (c.framed)
            e.outerFrame = &frame;
        if (c.opaqueBottom)
            e.bottomColor = ZeColor::FromRGBA(0, 0, 0, 255);
        e.bottomStretch = c.bottomStretch;
        e.size = ZeSize{640, 480};
        e.UpdateClipRect();
        EXPECT_EQ(e.flags.resizableWidth, c.stretches);
        EXPECT_EQ(e.flags.resizableHeight, c.stretches);
        EXPECT_EQ(e.flags.fixedSize, !c.stretches);
        EXPECT_EQ(e.size, c.stretches ? (ZeSize{640, 480}) : (ZeSize{640, 320}));
        EXPECT_EQ(e.minimalSize, c.minimum);
        e.outerFrame = nullptr;
    }
}

// A GUI that may not enlarge, fitted to the height of its outer frame, fits the room the frame's
// layout gives it: the frame's client area less the page's own border, so that none of its rows
// is cut off at the bottom.
TEST(ZeCustomEditorTest, AGUIFittedToItsFramesHeightKeepsWithinThePagesBorder)
{
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("knob.xml", document);
    ZeCustomEditor& e = *rig.editor;
    e.allowEnlarging = false;
    ZeControl frame(rig.scope.window.get(), ZeString("Frame"));
    // A wide frame whose client area is 204 high: the page inside keeps 2 pixels on each side.
    frame.clientRect = ZeRect{0, 0, 999, 203};
    e.outerFrame = &frame;
    e.layoutBorder = ZePoint{2, 2};
    e.UpdateBorders();
    ASSERT_EQ(e.effectiveBorder, (ZePoint{2, 2}));
    e.size = ZeSize{996, 200};
    e.UpdateClipRect();
    // Base image 400 by 200 in 996 by 200: shown one to one, not at 204 / 200.
    EXPECT_EQ(e.size, (ZeSize{400, 200}));
    EXPECT_DOUBLE_EQ(e.scaleX, 1.0);
    e.outerFrame = nullptr;
}

// A style change drops what the fitting fixed: a device's GUI starts over from the first-load
// scale with no fixed size, so that the next layout fits it to its panel again.
TEST(ZeCustomEditorTest, AStyleChangeLetsAnEmbeddedGUIFitItsPanelAgain)
{
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("knob.xml", document);
    ZeCustomEditor& e = *rig.editor;
    e.scaleX = e.scaleY = 0.25;
    e.SetFixedSize(ZeSize{100, 50});
    e.ReleaseStyleResources();
    // GUI images are drawn for twice the standard density: half the display scale.
    EXPECT_DOUBLE_EQ(e.scaleX, 0.5);
    EXPECT_DOUBLE_EQ(e.scaleY, 0.5);
    EXPECT_EQ(e.size, (ZeSize{0, 0}));
    EXPECT_EQ(e.minimalSize, (ZeSize{0, 0}));
    // The custom plug-in window keeps its size and scale: it is not fitted to a panel.
    EditorRig own(false);
    own.LoadFixture("knob.xml", document);
    own.editor->scaleX = 0.75;
    own.editor->SetFixedSize(ZeSize{300, 150});
    own.editor->ReleaseStyleResources();
    EXPECT_EQ(own.editor->size, (ZeSize{300, 150}));
    EXPECT_DOUBLE_EQ(own.editor->scaleX, 0.75);
}

// A GUI's fitting starts at half the display scale of its window, on whatever display it is:
// its images are drawn for twice the standard density.
TEST(ZeCustomEditorTest, TheFirstLayoutStartsAtHalfTheWindowsDisplayScale)
{
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("knob.xml", document);
    auto* system = dynamic_cast<ZeHeadlessWindowSystem*>(ZeWindowSystem::GetCurrent());
    ASSERT_NE(system, nullptr);
    const bool savedHdpi = ZeGetGlobalSettings().hdpi;
    const double savedScale = system->displayScale;
    struct Case
    {
        bool hdpi;
        double display;
        double first;
    };
    const Case cases[] = {{false, 2.0, 0.5}, {true, 1.0, 0.5}, {true, 1.5, 0.75}, {true, 2.0, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "hdpi " << c.hdpi << ", display " << c.display);
        ZeGetGlobalSettings().hdpi = c.hdpi;
        system->displayScale = c.display;
        system->UpdateWindowScale(rig.scope.window.get(), true);
        EXPECT_DOUBLE_EQ(rig.editor->GetFirstLayoutScale(), c.first);
        rig.editor->ReleaseStyleResources();
        EXPECT_DOUBLE_EQ(rig.editor->scaleX, c.first);
    }
    ZeGetGlobalSettings().hdpi = savedHdpi;
    system->displayScale = savedScale;
    system->UpdateWindowScale(rig.scope.window.get(), true);
}

TEST(ZeCustomEditorTest, PaintsTheBackgroundAndTheKnobsAtTheDisplayScale)
{
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("knob.xml", document);
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->SetValue(1.0);
    rig.editor->size = ZeSize{200, 100};
    rig.editor->PlaceControls(rig.editor->ComputePlacement(ZeSize{200, 100}, ZeSize{200, 100}));
    ZeBitmap painted = PaintWithChildren(*rig.editor, ZeSize{200, 100});
    painted.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("custom-editor-knobs.png")));
    const auto pixel = [&](int32_t x, int32_t y) { return ZeColor::FromUInt32(painted.GetPixels()[y * 200 + x]); };
    // The background is copied stretched over the whole content rectangle: where a pixel falls
    // between source pixels both ways, the bilinear mix takes one off each channel per step; the
    // last pixel falls on the last source pixel exactly.
    EXPECT_EQ(pixel(5, 5), ZeColor::FromRGBA(38, 58, 88, 253));
    EXPECT_EQ(pixel(199, 99), ZeColor::FromRGBA(40, 60, 90));
    // The first knob (at its default, the low frame) and the second (top of its range) at half
    // their design rectangles: (50, 50) and (100, 20), 20 by 20, blended over the background (whose
    // alpha they keep).
    EXPECT_EQ(pixel(58, 64), ZeColor::FromRGBA(220, 130, 40, 253));
    EXPECT_EQ(pixel(108, 34), ZeColor::FromRGBA(120, 190, 240, 253));
    EXPECT_EQ(PlacedRect(*rig.editor->children[1]), (ZeRect{50, 50, 69, 69}));
    EXPECT_EQ(PlacedRect(*rig.editor->children[0]), (ZeRect{100, 20, 119, 39}));
}

TEST(ZeCustomEditorTest, MetersShowTheirMultiParametersValueUpOrDown)
{
    EditorRig rig;
    // The second multiparameter is shown as a "Meter down" (editor mode 27).
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->GUIEditorMode = 27;
    ZePluginModulation(*rig.plugin).GetMultiParameter(0)->SetValue(0.25);
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->SetValue(0.25);
    ZeXMLElement document;
    rig.LoadFixture("meter.xml", document);
    ASSERT_EQ(rig.editor->children.Count(), 2);
    auto* up = dynamic_cast<ZeMultiParameterMeter*>(rig.editor->children[0]);
    auto* down = dynamic_cast<ZeMultiParameterMeter*>(rig.editor->children[1]);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_FALSE(up->IsDown());
    EXPECT_TRUE(down->IsDown());
    EXPECT_EQ(down->step, 1);
    EXPECT_EQ(rig.editor->GetLayoutRecords()[0].design, (ZeRect{10, 10, 29, 109}));
    // The bar shades its colours a little.
    const auto red = [](ZeColor c) { return c.r > 150 && c.g < 80 && c.b < 80; };
    const auto green = [](ZeColor c) { return c.g > 150 && c.r < 80 && c.b < 80; };
    const ZeColor black = ZeColor::FromRGBA(0, 0, 0);
    // Vertical bars of 20 x 100 fill from the bottom: the up meter its lowest quarter (in the
    // lower colour), the down meter from a quarter up to the top (lower colour to half, then the
    // upper colour).
    for (ZeMultiParameterMeter* meter : {up, down})
    {
        ZeBitmap painted = controlstest::PaintAlone(*meter, ZeSize{20, 100}, black);
        const auto at = [&](int32_t y) { return ZeColor::FromUInt32(painted.GetPixels()[y * 20 + 10]); };
        SCOPED_TRACE(meter->IsDown() ? "down" : "up");
        EXPECT_EQ(red(at(90)), !meter->IsDown());
        EXPECT_EQ(red(at(60)), meter->IsDown());
        EXPECT_EQ(green(at(20)), meter->IsDown());
    }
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

// The displays take slots of the custom plug-in (a second analyzer of a source replaces the first
// there), the tuner keeps six notes, and the processed blocks feed them without allocating; a block
// that meets the display lock held is passed over.
TEST(ZeCustomEditorTest, DisplaysTakeTheirSourceSlotsAndAreFedWithoutAllocating)
{
    EditorRig rig;
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\">"
                              "<control type=\"analyzer\" source=\"3\" size=\"100,50\"/>"
                              "<control type=\"analyzer\" source=\"3\" size=\"100,50\" pos=\"0,50\"/>"
                              "<control type=\"tuner\" source=\"16\" size=\"100,50\" pos=\"100,0\" "
                              "notes=\"40,45,50,55,59,64,67,72\"/></GUI>"),
              "");
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(*rig.plugin);
    ASSERT_EQ(rig.editor->children.Count(), 3);
    auto* first = dynamic_cast<ZeCustomGUIAnalyzerDisplay*>(rig.editor->children[0]);
    auto* second = dynamic_cast<ZeCustomGUIAnalyzerDisplay*>(rig.editor->children[1]);
    auto* tuner = dynamic_cast<ZeCustomGUITunerDisplay*>(rig.editor->children[2]);
    ASSERT_TRUE(first != nullptr && second != nullptr && tuner != nullptr);
    EXPECT_EQ(custom.analyzerSlots[2], second->GetAnalyzer());
    EXPECT_NE(custom.analyzerSlots[2], first->GetAnalyzer());
    EXPECT_EQ(custom.tunerSlots[15], tuner->GetTuner());
    EXPECT_EQ(custom.displaysPresent, 1);
    const int32_t expectedNotes[] = {40, 45, 50, 55, 59, 64, -1};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(tuner->GetTuner()->settings.notes[i], expectedNotes[i]) << i;

    // A full-scale signal through the plug-in feeds the analyzer of source 3.
    const auto blocks = [&]
    {
        for (int32_t b = 0; b < 16; ++b)
        {
            for (auto& channel : rig.host.inputs)
                for (size_t i = 0; i < channel.size(); ++i)
                    channel[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i + 512 * b)));
            rig.host.Process(512);
        }
    };
    rig.host.Process(512);
    const ZeBlockPassCounts counts = ZeCountBlockPasses(blocks);
    // As in the meters' feed, the tuner's pitch detector sizes its transforms in its first frames;
    // from then on no block allocates.
    EXPECT_EQ(counts.later, 0);
    const int64_t frames = custom.analyzerSlots[2]->engine.GetFrameCount(0);
    EXPECT_GT(frames, 0);
    {
        // Held by another thread (the GUI thread rebuilding the displays), the lock is only tried.
        std::atomic<int32_t> step{0};
        std::thread holder(
            [&]
            {
                ZeLockGuard held(custom.displayLock, true, 1);
                step = 1;
                while (step.load() != 2)
                    std::this_thread::yield();
            });
        while (step.load() != 1)
            std::this_thread::yield();
        rig.host.Process(8192);
        step = 2;
        holder.join();
    }
    EXPECT_EQ(custom.analyzerSlots[2]->engine.GetFrameCount(0), frames);
    // A rebuild empties the slots first; the old displays keep their own analysis.
    custom.ClearDisplays();
    EXPECT_EQ(custom.analyzerSlots[2], nullptr);
    EXPECT_NE(first->GetAnalyzer(), nullptr);
}

// The analyzer display paints what its settings ask for: every enabled graph, both channels of
// "Left and right", each in its graph's colour, and the engine analyses by those settings.
TEST(ZeCustomEditorTest, TheAnalyzerDisplayPaintsTheGraphsAndChannelsOfItsSettings)
{
    constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u;
    struct Case
    {
        const char* name;
        bool graph0;
        bool graph2;
        uint32_t low;
        uint32_t high;
    };
    const Case cases[] = {
        {"graph 0 of both channels", true, false, kRed, kGreen},
        {"graph 2 of both channels", false, true, kBlue, kYellow},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectralAnalyzer settings;
        settings.AnalyzerChannelMode = 3;
        settings.OverlapPow = 3;
        settings.Alpha = 1.0f;
        settings.Slope = 0.0;
        settings.Normalize = false;
        settings.GraphEnabled[0] = c.graph0;
        settings.GraphEnabled[2] = c.graph2;
        settings.GraphStyles[0].Color0 = kRed;
        settings.GraphStyles[0].Color1 = kGreen;
        settings.GraphStyles[2].Color0 = kBlue;
        settings.GraphStyles[2].Color1 = kYellow;
        ZeXMLElement tree(ZeString("Analyzer"));
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        settings.Store(save);
        EditorRig rig;
        ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"analyzer\" source=\"3\" "
                                  "size=\"200,90\">" +
                                  tree.SaveToString().ToUTF8() + "</control></GUI>"),
                  "");
        auto* display = dynamic_cast<ZeCustomGUIAnalyzerDisplay*>(rig.editor->children[0]);
        ASSERT_NE(display, nullptr);
        ZeSpectrumAnalyzer& engine = display->GetAnalyzer()->engine;
        EXPECT_EQ(engine.channelMode, 3);
        EXPECT_EQ(engine.overlap, 0.875) << "the engine analyses by the settings";
        ASSERT_TRUE(engine.UsesExtraGraphs());
        // 200 Hz on the left, 3 kHz on the right, straight into the engine.
        const double rate = engine.sampleRate;
        std::vector<float> left(512), right(512);
        for (int32_t b = 0; b < 64; ++b)
        {
            for (int32_t i = 0; i < 512; ++i)
            {
                const double t = double(512 * b + i) / rate;
                left[size_t(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * 200.0 * t));
                right[size_t(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * 3000.0 * t));
            }
            const float* channels[2] = {left.data(), right.data()};
            engine.AnalyzeBlock(nullptr, nullptr, channels, 512, 2);
        }
        const int32_t w = display->size.width, h = display->size.height;
        ZeBitmap picture(w, h);
        std::fill(picture.GetPixels(), picture.GetPixels() + w * h, 0u);
        {
            ZeDrawerToZeBitmap drawer(&picture);
            display->PaintContents(drawer);
        }
        picture.SavePNGFile(ZeString::FromUTF8(
            controlstest::OutputPath(std::string("custom-analyzer-") + (c.graph0 ? "graph0" : "graph2") + ".png")));
        // The highest painted pixel in the columns next to a frequency's.
        const auto topColour = [&](double hz)
        {
            const auto column = static_cast<int32_t>(w * std::log(hz / 20.0) / std::log(1000.0));
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = std::max(0, column - 1); x <= std::min(w - 1, column + 1); ++x)
                    if (picture.GetPixel(x, y).ToUInt32() != 0)
                        return picture.GetPixel(x, y).ToUInt32();
            return 0u;
        };
        EXPECT_EQ(topColour(200.0), c.low) << "the left channel in Color0";
        EXPECT_EQ(topColour(3000.0), c.high) << "the right channel in Color1";
    }
}

TEST(ZeCustomEditorTest, DisplaysFollowTheSampleRateThatTheHostSetsUp)
{
    EditorRig rig;
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"analyzer\" source=\"3\" size=\"100,50\"/>"
                              "<control type=\"tuner\" source=\"16\" size=\"100,50\" pos=\"100,0\"/></GUI>"),
              "");
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(*rig.plugin);
    ASSERT_NE(custom.analyzerSlots[2], nullptr);
    EXPECT_DOUBLE_EQ(custom.analyzerSlots[2]->engine.sampleRate, rig.plugin->GetSampleRate());
    ASSERT_TRUE(rig.host.adapter.SetSampleRate(96000.0));
    rig.plugin->Setup();
    EXPECT_DOUBLE_EQ(custom.analyzerSlots[2]->engine.sampleRate, 96000.0);
}

// Held down, a note button sounds its note with the velocity of the press's height, and the
// release ends it; the press wakes a sleeping plug-in first.
TEST(ZeCustomEditorTest, NoteButtonsWakeTheSleepingPluginAndPlayTheirNote)
{
    EditorRig rig;
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"generatenote\" target=\"play\" note=\"60\" "
                              "image=\"button\" pos=\"10,10\"/></GUI>"),
              "");
    auto* button = dynamic_cast<ZeCustomGUINoteButton*>(rig.editor->children[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetNote(), 60);
    rig.plugin->EnterSleep();
    ASSERT_TRUE(rig.plugin->IsSleepingFlag());
    const int32_t h = button->size.height;
    ZeControlMessage down = PointerAt(*button, ZeControlMessage::LeftDown, ZePoint{2, 0});
    button->OnMessage(down);
    EXPECT_FALSE(rig.plugin->IsSleepingFlag());
    EXPECT_GE(button->GetBinding(false)->GetNormalized(), 0.5);
    rig.host.Process(64);
    ZeControlMessage up = PointerAt(*button, ZeControlMessage::LeftUp, ZePoint{2, h});
    button->OnMessage(up);
    EXPECT_LT(button->GetBinding(false)->GetNormalized(), 0.5);
    rig.host.Process(64);
    ASSERT_EQ(rig.plugin->messages.size(), 2u);
    EXPECT_EQ(rig.plugin->messages[0], (std::array<uint8_t, 3>{0x90, 60, 127}));
    EXPECT_EQ(rig.plugin->messages[1], (std::array<uint8_t, 3>{0x80, 60, 0}));

    // Whoever plays the note, the button flashes: its own press, then the host's note; another
    // note leaves it dark.
    ZeGlobalEventQueue().Run();
    EXPECT_NE(button->flashStart, 0) << "the button's own note";
    struct Case
    {
        uint8_t note;
        bool flashes;
    };
    for (const Case c : {Case{62, false}, Case{60, true}})
    {
        button->flashStart = 0;
        const uint8_t on[4] = {0x90, c.note, 100, 0};
        rig.plugin->ScheduleMIDIEvent(0, on);
        rig.host.Process(64);
        EXPECT_EQ(button->flashStart, 0) << "nothing flashes before the GUI side takes the notes";
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(button->flashStart != 0, c.flashes) << int(c.note);
    }
}

// A lock button gives every multiparameter it lists the lock of the first; a number past the
// count stops the load after the ones before it got the lock; a plug-in without a parameter lock,
// or a first multiparameter that may not lock, has no lock button.
TEST(ZeCustomEditorTest, LockButtonsShareTheFirstMultiParametersLock)
{
    {
        EditorRig rig;
        ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"lock\" target=\"3, 4\" "
                                  "image=\"button\"/></GUI>"),
                  "");
        ASSERT_EQ(rig.editor->children.Count(), 1);
        const bool* lock = ZePluginModulation(*rig.plugin).GetMultiParameter(2)->m_lockIndicator;
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(ZePluginModulation(*rig.plugin).GetMultiParameter(3)->m_lockIndicator, lock);
        auto* button = dynamic_cast<ZeTemplateButton*>(rig.editor->children[0]);
        ASSERT_NE(button, nullptr);
        button->GetBinding(false)->SetNormalized(1.0);
        EXPECT_TRUE(*lock);
        // The device panel's GUI goes: the multiparameters are unlocked.
        rig.editor.reset();
        EXPECT_EQ(ZePluginModulation(*rig.plugin).GetMultiParameter(3)->m_lockIndicator, nullptr);
        EXPECT_FALSE(*lock);
    }
    {
        EditorRig rig;
        EXPECT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"lock\" target=\"3,4,9\" "
                                  "image=\"button\"/></GUI>"),
                  "Error loading control 3,4,9 of type lock.\n\nError: Invalid lock multiparameter number 9.");
        EXPECT_NE(ZePluginModulation(*rig.plugin).GetMultiParameter(3)->m_lockIndicator, nullptr);
    }
    {
        EditorRig rig;
        ZePluginModulation(*rig.plugin).GetMultiParameter(5)->GUILockable = true;
        EXPECT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"lock\" target=\"3\" image=\"button\"/>"
                                  "<control type=\"lock\" target=\"6\" image=\"button\"/></GUI>"),
                  "");
        ASSERT_EQ(rig.editor->children.Count(), 1);
        EXPECT_EQ(ZePluginModulation(*rig.plugin).GetMultiParameter(2)->m_lockIndicator, nullptr);
    }
}

// A lock button locks its multiparameters in the plug-in's parameter lock, so that their values
// survive a preset load, and a second click unlocks them; the button shows a lock made elsewhere.
TEST(ZeCustomEditorTest, LockButtonsLockTheirMultiParametersThroughAPresetLoad)
{
    EditorRig rig;
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"lock\" target=\"3, 4\" "
                              "image=\"button\"/></GUI>"),
              "");
    ASSERT_EQ(rig.editor->children.Count(), 1);
    auto* button = dynamic_cast<ZeTemplateButton*>(rig.editor->children[0]);
    ASSERT_NE(button, nullptr);
    ZeValueBinding* binding = button->GetBinding(false);
    ZeParamLock* lock = rig.plugin->GetParamLock();
    const bool* flag = ZePluginModulation(*rig.plugin).GetMultiParameter(2)->m_lockIndicator;
    ASSERT_NE(flag, nullptr);
    const auto locked = [&](int32_t mp)
    {
        const int32_t index =
            rig.plugin->FindParameterObject(&ZePluginModulation(*rig.plugin).GetMultiParameter(mp)->Value);
        return rig.plugin->IsParameterLocked(rig.plugin->GetParameterID(index));
    };

    binding->SetNormalized(1.0);
    EXPECT_TRUE(lock->Enabled);
    EXPECT_TRUE(locked(2));
    EXPECT_TRUE(locked(3));
    EXPECT_FALSE(locked(0));
    EXPECT_TRUE(*flag);

    // The locked values stay through a preset load, while an unlocked one takes what the load gives.
    for (const int32_t mp : {0, 2, 3})
        ZePluginModulation(*rig.plugin).GetMultiParameter(mp)->SetValue(0.25);
    auto preset = std::make_unique<ZeXMLElement>(ZeString("preset"));
    ASSERT_TRUE(rig.plugin->SavePresetContent(*preset));
    preset->SetFlags(ZeXMLElement::kRootFlag);
    const auto loadOver = [&](double value)
    {
        for (const int32_t mp : {0, 2, 3})
            ZePluginModulation(*rig.plugin).GetMultiParameter(mp)->SetValue(value);
        rig.plugin->LoadPreset(*preset);
    };
    loadOver(0.75);
    const double loaded = ZePluginModulation(*rig.plugin).GetMultiParameter(0)->GetValue();
    EXPECT_NE(loaded, 0.75);
    EXPECT_NEAR(ZePluginModulation(*rig.plugin).GetMultiParameter(2)->GetValue(), 0.75, 1e-9);
    EXPECT_NEAR(ZePluginModulation(*rig.plugin).GetMultiParameter(3)->GetValue(), 0.75, 1e-9);

    // A second click unlocks both, and the next load reaches them too.
    binding->SetNormalized(0.0);
    EXPECT_FALSE(locked(2));
    EXPECT_FALSE(locked(3));
    EXPECT_FALSE(*flag);
    EXPECT_DOUBLE_EQ(binding->GetNormalized(), 0.0);
    loadOver(0.75);
    EXPECT_NEAR(ZePluginModulation(*rig.plugin).GetMultiParameter(2)->GetValue(), loaded, 1e-9);
    EXPECT_NEAR(ZePluginModulation(*rig.plugin).GetMultiParameter(3)->GetValue(), loaded, 1e-9);

    // Locked from elsewhere (the Easy screen's lock of the second one), the button shows it.
    ZeMultiParameterControls::ToggleLock(*ZePluginModulation(*rig.plugin).GetMultiParameter(3));
    EXPECT_TRUE(locked(2));
    EXPECT_TRUE(locked(3));
    EXPECT_DOUBLE_EQ(binding->GetNormalized(), 1.0);
}

// Action targets make buttons in the custom plug-in window whatever their type, and nothing in a
// device panel; "a" and "b" switch the A/B slots, "presetnext" names a preset ID that must exist.
TEST(ZeCustomEditorTest, ActionControlsBelongToTheCustomPluginWindow)
{
    const char* gui = "<GUI Background=\"panel\"><control target=\"undo\" type=\"knob\" image=\"button\"/>"
                      "<control target=\"a\" image=\"button\" count=\"2\" pos=\"40,0\"/>"
                      "<control target=\"b\" image=\"button\" count=\"2\" pos=\"80,0\"/></GUI>";
    {
        EditorRig rig(true);
        EXPECT_EQ(rig.LoadFailure(gui), "");
        EXPECT_EQ(rig.editor->children.Count(), 0);
    }
    EditorRig rig(false);
    EXPECT_EQ(rig.LoadFailure(gui), "");
    ASSERT_EQ(rig.editor->children.Count(), 3);
    auto* undo = dynamic_cast<ZeCustomGUIActionButton*>(rig.editor->children[0]);
    auto* b = dynamic_cast<ZeCustomGUIActionButton*>(rig.editor->children[2]);
    ASSERT_TRUE(undo != nullptr && b != nullptr);
    EXPECT_EQ(undo->action, ZeCustomGUIAction::Undo);
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(*rig.plugin);
    custom.ApplyLimits(*rig.plugin);
    EXPECT_EQ(custom.currentSlot, 0);
    // The press toggles B's indicator; the switch makes B current and sets both indicators.
    ZeControlMessage press = PointerAt(*b, ZeControlMessage::LeftDown, ZePoint{1, 1});
    b->OnMessage(press);
    EXPECT_EQ(custom.currentSlot, 1);
    EXPECT_EQ(custom.aIndicator, 0);
    EXPECT_EQ(custom.bIndicator, 1);

    EditorRig unknown(false);
    EXPECT_EQ(unknown.LoadFailure("<GUI Background=\"panel\"><control target=\"presetnext\" presetid=\"Bass\" "
                                  "image=\"button\"/></GUI>"),
              "Error loading control presetnext of type .\n\nError: Unknown preset ID.");
}

// The next GUI variant is stored as "GUI" of the global configuration and built from its own
// element; with two variants the third switch comes back to the first.
TEST(ZeCustomEditorTest, NextGUIBuildsTheNextVariant)
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ze::detail::ResetSpecialPathCache();
    EditorRig rig(false);
    ZeXMLElement document;
    const std::string text = "<GUI Background=\"panel\" GUICount=\"2\">"
                             "<GUI0 Background=\"panel\"><control type=\"text\" pos=\"1,1\" size=\"5,5\"/></GUI0>"
                             "<GUI1 Background=\"panel\"><control type=\"text\" pos=\"2,2\" size=\"5,5\"/>"
                             "<control type=\"text\" pos=\"3,3\" size=\"5,5\"/></GUI1></GUI>";
    ZeMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    document.LoadXML(stream);
    rig.editor->LoadGUIDefinition(&document);
    EXPECT_EQ(rig.editor->children.Count(), 1);
    rig.editor->NextGUI();
    EXPECT_EQ(rig.editor->children.Count(), 2);
    EXPECT_EQ(rig.editor->GetLayoutRecords().Count(), 2);
    ZeXMLElement configuration;
    rig.plugin->LoadGlobalConfiguration(configuration, false);
    EXPECT_EQ(configuration.GetAttributeString(ZeHashedString("GUI"), ZeString()), ZeString("1"));
    rig.editor->NextGUI();
    EXPECT_EQ(rig.editor->children.Count(), 1);
    ze::detail::ResetSpecialPathCache();
}

// "DeviceCustomGUI": missing reads as on; set and toggled through the global configuration.
TEST(ZeCustomEditorTest, DeviceCustomGUISwitch)
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ze::detail::ResetSpecialPathCache();
    {
        EditorRig rig;
        EXPECT_TRUE(rig.plugin->IsDeviceCustomGUIEnabled());
        rig.plugin->ToggleDeviceCustomGUI();
        EXPECT_FALSE(rig.plugin->IsDeviceCustomGUIEnabled());
        rig.plugin->ToggleDeviceCustomGUI();
        EXPECT_TRUE(rig.plugin->IsDeviceCustomGUIEnabled());
        rig.plugin->SetDeviceCustomGUIEnabled(false);
        EXPECT_FALSE(rig.plugin->IsDeviceCustomGUIEnabled());
        ZeXMLElement configuration;
        rig.plugin->LoadGlobalConfiguration(configuration, false);
        configuration.SetAttribute(ZeHashedString("DeviceCustomGUI"), ZeVariant(ZeString("256")));
        rig.plugin->SaveGlobalConfiguration(configuration);
        // Only the low byte counts.
        EXPECT_FALSE(rig.plugin->IsDeviceCustomGUIEnabled());
    }
    ze::detail::ResetSpecialPathCache();
}

// A device with a GUI definition beside it shows it on the Easy screen of the plug-in editor: an
// embedded editor over the device's images, framed by the Easy screen's panel.
TEST(ZeCustomEditorTest, ADeviceWithAGUIDefinitionShowsItOnTheEasyScreen)
{
    stylescopetest::ModuleScope scope;
    ZeAudioPluginEditor::s_editorModule = &scope.module;
    ZeInstallDeviceTestData();
    const std::string devices = scope.home.Path() + "/.local/share/KorvantaProduction/Common/DeviceTestDevices";
    std::filesystem::create_directories(devices + "/.Warm");
    std::ofstream(devices + "/Warm.xml") << "<device><GUI Background=\"panel\">"
                                            "<control target=\"1\" pos=\"60,60\" image=\"knob\" count=\"2\"/>"
                                            "</GUI></device>";
    ZeBitmap panel(400, 240);
    panel.Fill(ZeColor::FromRGBA(40, 60, 90));
    panel.SavePNGFile(ZeString::FromUTF8(devices + "/.Warm/panel.png"));
    ZeBitmap knob(40, 80);
    knob.Fill(ZeColor::FromRGBA(220, 130, 40));
    knob.SavePNGFile(ZeString::FromUTF8(devices + "/.Warm/knob.png"));
    {
        auto* plugin = new ZeDeviceTestPlugin();
        ZeTestHost host(plugin);
        plugin->SelectDevice(false, false);
        // The knob's multiparameter sits in the group of an enable button that is off.
        ZeMultiParameter& cutoff = *ZePluginModulation(*plugin).GetMultiParameter(0);
        ZeMultiParameter& on = *ZePluginModulation(*plugin).GetMultiParameter(1);
        cutoff.Name = ZeString("Cutoff");
        cutoff.Group = ZeString("Filter");
        on.Name = ZeString("On");
        on.Group = ZeString("Filter");
        on.GUIEditorMode = ZeMultiParameter::kTitleEnableButtonMode;
        on.SetValue(0.0);
        ZeGlobalEventQueue().Run();
        plugin->ShowEditor();
        ZeControl* found = nullptr;
        std::function<void(ZeControl*)> find = [&](ZeControl* c)
        {
            if (auto* e = dynamic_cast<ZeCustomEditor*>(c))
                found = e;
            for (ZeControl* child : c->children)
                find(child);
        };
        find(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors);
        auto* editor = dynamic_cast<ZeCustomEditor*>(found);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->IsEmbedded());
        ASSERT_EQ(editor->children.Count(), 1);
        EXPECT_EQ(editor->GetDesignSize(), (ZeSize{400, 240}));
        // The device panel links the group before it builds the GUI.
        EXPECT_EQ(cutoff.m_groupEnabler, &on);
        EXPECT_FALSE(editor->children[0]->flags.enabled);
        // An "Advanced" multiparameter's knob is disabled and hidden in basic mode; the Easy
        // screen's Basic / Advanced switch rebuilds the panel, and the knob comes back.
        on.SetValue(1.0);
        cutoff.GUIAdvanced = true;
        ZeGlobalEventQueue().Run();
        for (const bool advanced : {false, true})
        {
            SCOPED_TRACE(advanced ? "advanced" : "basic");
            plugin->GetDeviceView().deviceAdvanced = advanced;
            ZeAudioPluginEditor::Of(plugin)->ActualiseDevicePanel(false);
            found = nullptr;
            find(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors);
            auto* rebuilt = dynamic_cast<ZeCustomEditor*>(found);
            ASSERT_NE(rebuilt, nullptr);
            ASSERT_EQ(rebuilt->children.Count(), 1);
            EXPECT_EQ(rebuilt->children[0]->flags.enabled, advanced);
            EXPECT_EQ(rebuilt->children[0]->flags.visible, advanced);
            // The one page replaces the standard controls, not the switches they ask for.
            EXPECT_NE(ZeAudioPluginEditor::Of(plugin)->m_deviceEditors->FindControl(ZeString("Advanced")), nullptr);
            EXPECT_EQ(ZeAudioPluginEditor::Of(plugin)->m_customPartControl, rebuilt);
        }
        plugin->DestroyPluginWindow();
    }
    // With "tab" elements, one editor per tab on the pages of the Easy screen's tab set, before
    // the tabs of the standard groups ("Tone", "Out" and "Bands" in the test devices); a standard
    // tab named like a custom page is left to the custom page.
    struct TabCase
    {
        const char* name;
        const char* first;
        const char* second;
        std::vector<std::string> tabs;
        bool drive;
    };
    const TabCase tabCases[] = {
        {"two custom pages", "One", "Two", {"One", "Two", "Tone", "Out", "Bands"}, true},
        {"a custom Tone page", "Tone", "Two", {"Tone", "Two", "Out", "Bands"}, false},
    };
    for (const TabCase& c : tabCases)
    {
        SCOPED_TRACE(c.name);
        std::ofstream(devices + "/Warm.xml") << "<device><GUI><tab name=\"" << c.first
                                             << "\" Background=\"panel\">"
                                                "<control target=\"1\" pos=\"60,60\" image=\"knob\" count=\"2\"/></tab>"
                                                "<tab name=\""
                                             << c.second << "\" Background=\"panel\"/></GUI></device>";
        auto* plugin = new ZeDeviceTestPlugin();
        ZeTestHost host(plugin);
        plugin->SelectDevice(false, false);
        plugin->ShowEditor();
        int32_t editors = 0;
        ZeTabSet* tabs = nullptr;
        std::function<void(ZeControl*)> find = [&](ZeControl* c)
        {
            editors += dynamic_cast<ZeCustomEditor*>(c) != nullptr ? 1 : 0;
            if (auto* t = dynamic_cast<ZeTabSet*>(c))
                tabs = t;
            for (ZeControl* child : c->children)
                find(child);
        };
        ZeControl* panel = ZeAudioPluginEditor::Of(plugin)->m_deviceEditors;
        find(panel);
        EXPECT_EQ(editors, 2);
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->id.ToUTF8(), "EasyScreenTabset");
        std::vector<std::string> captions;
        for (int32_t i = 0; i < tabs->GetTabCount(); ++i)
            captions.push_back(tabs->GetTab(i)->content.GetText().ToUTF8());
        EXPECT_EQ(captions, c.tabs);
        EXPECT_EQ(ZeAudioPluginEditor::Of(plugin)->m_customPartControl, tabs->GetTab(0)->page)
            << "the first page is the device image's part";
        EXPECT_EQ(panel->FindControl(ZeString("Drive")) != nullptr, c.drive);
        // A build that keeps the images does not read them again; the next plain build does.
        struct CountingKit : ZeCustomGUIKit
        {
            mutable int32_t loads = 0;
            void LoadDeviceCustomGUIImages(ZeAudioPlugin& p, ZeXMLElement& g) const override
            {
                ++loads;
                ZeCustomGUIKit::LoadDeviceCustomGUIImages(p, g);
            }
        };
        const CountingKit counting;
        {
            const ZeEditorKitScope kitScope(counting);
            ZeAudioPluginEditor::Of(plugin)->BuildEasyScreen(true);
            EXPECT_EQ(counting.loads, 0);
            EXPECT_NE(ZeAudioPluginEditor::Of(plugin)->m_customPartControl, nullptr)
                << "the pages are built all the same";
            ZeAudioPluginEditor::Of(plugin)->BuildEasyScreen(false);
            EXPECT_EQ(counting.loads, 1);
        }
        // A "tab" without a name stops the build with the loader's error.
        ZeXMLElement* gui = plugin->GetDeviceSideSettings().FindSubItem(ZeString("GUI"));
        ASSERT_NE(gui, nullptr);
        gui->AppendSubItem(new ZeXMLElement(ZeString("tab")));
        try
        {
            ZeAudioPluginEditor::Of(plugin)->BuildEasyScreen(false);
            ADD_FAILURE() << "a tab without a name builds";
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetMessage().ToUTF8(), "Could not find required attribute (name).");
        }
        plugin->DestroyPluginWindow();
    }
    ZeAudioPluginEditor::s_editorModule = nullptr;
}

// The custom plug-in window opens on a data folder: "plugin.xml" with its limits, the folder's
// images and the GUI built from the root, a top-level window "CustomEditor" of the custom plug-in;
// its preset control shows the global preset ID's current preset.
TEST(ZeCustomEditorTest, ControlsMarkedHideOnBypassFollowThePluginsBypass)
{
    EditorRig rig;
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control target=\"1\" pos=\"10,10\" image=\"knob\" "
                              "count=\"2\" hideonbypass=\"1\"/><control target=\"2\" pos=\"60,10\" "
                              "image=\"knob\" count=\"2\" hideonbypass=\"0\"/></GUI>"),
              "");
    const ZeArray<ZeCustomGUILayoutRecord>& records = rig.editor->GetLayoutRecords();
    ASSERT_EQ(records.Count(), 2);
    EXPECT_TRUE(records[0].hideOnBypass);
    EXPECT_FALSE(records[1].hideOnBypass);
    const auto pump = []
    {
        for (int i = 0; i < 3; ++i)
            ZeGlobalEventQueue().Run();
    };
    rig.plugin->SetBypass(true);
    pump();
    EXPECT_FALSE(records[0].control->flags.visible);
    EXPECT_TRUE(records[1].control->flags.visible);
    rig.plugin->SetBypass(false);
    pump();
    EXPECT_TRUE(records[0].control->flags.visible);

    // A GUI built while the plug-in is bypassed starts with those controls hidden.
    rig.plugin->SetBypass(true);
    pump();
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control target=\"1\" pos=\"10,10\" image=\"knob\" "
                              "count=\"2\" hideonbypass=\"1\"/></GUI>"),
              "");
    EXPECT_FALSE(rig.editor->GetLayoutRecords()[0].control->flags.visible);
}

// A multiparameter's control is enabled and shown as its multiparameter is: "Enabled", "Visible",
// and an "Advanced" one only while the plug-in shows advanced controls (disabled and hidden in
// basic mode).
TEST(ZeCustomEditorTest, ControlsFollowTheirMultiparametersEnabledVisibleAndAdvancedStates)
{
    struct Case
    {
        const char* name;
        bool enabled;
        bool visible;
        bool advancedOnly;
        bool advancedShown;
        bool expectEnabled;
        bool expectShown;
    };
    const Case cases[] = {
        {"plain", true, true, false, false, true, true},
        {"disabled", false, true, false, false, false, true},
        {"invisible", true, false, false, false, true, false},
        {"advanced in basic mode", true, true, true, false, false, false},
        {"advanced in advanced mode", true, true, true, true, true, true},
        {"disabled advanced in advanced mode", false, true, true, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        ZeMultiParameter& mp = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
        mp.Enabled.SetOn(c.enabled);
        mp.Visible.SetOn(c.visible);
        mp.GUIAdvanced = c.advancedOnly;
        rig.plugin->GetDeviceView().deviceAdvanced = c.advancedShown;
        ASSERT_EQ(
            rig.LoadFailure("<GUI Background=\"panel\"><control target=\"1\" pos=\"10,10\" image=\"knob\" "
                            "count=\"2\"/><control target=\"2\" pos=\"60,10\" image=\"knob\" count=\"2\"/></GUI>"),
            "");
        const ZeArray<ZeCustomGUILayoutRecord>& records = rig.editor->GetLayoutRecords();
        ASSERT_EQ(records.Count(), 2);
        EXPECT_EQ(records[0].control->flags.enabled, c.expectEnabled);
        EXPECT_EQ(records[0].control->flags.visible, c.expectShown);
        // The other multiparameter's control keeps its own state.
        EXPECT_TRUE(records[1].control->flags.enabled);
        EXPECT_TRUE(records[1].control->flags.visible);
    }
}

// A collapsed multiparameter's control is hidden while the plug-in's multiparameter panel is
// collapsed as well; either one open shows it. The plug-in's refresh applies the rule.
TEST(ZeCustomEditorTest, ControlsOfACollapsedMultiparameterHideWhileTheMultiparameterPanelIsCollapsed)
{
    struct Case
    {
        const char* name;
        bool collapsed;
        bool panelCollapsed;
        bool expectShown;
    };
    const Case cases[] = {
        {"both collapsed", true, true, false},
        {"only the multiparameter", true, false, true},
        {"only the panel", false, true, true},
        {"neither", false, false, true},
    };
    EditorRig rig;
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control target=\"1\" pos=\"10,10\" image=\"knob\" "
                              "count=\"2\"/><control target=\"2\" pos=\"60,10\" image=\"knob\" count=\"2\"/></GUI>"),
              "");
    const ZeArray<ZeCustomGUILayoutRecord>& records = rig.editor->GetLayoutRecords();
    ASSERT_EQ(records.Count(), 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZePluginModulation(*rig.plugin).GetMultiParameter(0)->GUICollapsed = c.collapsed;
        rig.plugin->GetEditorRecord().multiParametersCollapsed = c.panelCollapsed;
        ZeActualiseMultiParameterControls(*rig.plugin, false);
        EXPECT_EQ(records[0].control->flags.visible, c.expectShown);
        EXPECT_TRUE(records[0].control->flags.enabled) << "collapsing only hides";
        EXPECT_TRUE(records[1].control->flags.visible) << "the other multiparameter is not collapsed";
    }
}

// "Advanced" ticked and cleared in the multiparameter's settings window reaches the open GUI at
// once: the control goes in basic mode and comes back, without the GUI being loaded again. The
// show-advanced switch's refresh brings it back as well.
TEST(ZeCustomEditorTest, AnAdvancedMarkSetInTheSettingsWindowReachesTheOpenGUIAtOnce)
{
    EditorRig rig;
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control target=\"1\" pos=\"10,10\" image=\"knob\" "
                              "count=\"2\"/></GUI>"),
              "");
    rig.ShowInWindow();
    const ZeControl& knob = *rig.editor->GetLayoutRecords()[0].control;
    ASSERT_TRUE(knob.flags.visible);
    ZeMultiParameter& mp = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    ZeMultiParameterEditor* settings = ZeMultiParameterEditor::Open(mp, -1);
    ASSERT_NE(settings, nullptr);
    auto* advanced = dynamic_cast<ZeCheckBox*>(settings->FindControl(ZeString("Advanced")));
    ASSERT_NE(advanced, nullptr);
    advanced->Toggle();
    ZeGlobalEventQueue().Run();
    ASSERT_TRUE(mp.GUIAdvanced);
    EXPECT_FALSE(knob.flags.visible) << "basic mode hides an advanced control";
    EXPECT_FALSE(knob.flags.enabled);

    // The show-advanced switch on: the refresh that follows it shows the control again.
    rig.plugin->GetDeviceView().deviceAdvanced = true;
    ZeActualiseMultiParameterControls(*rig.plugin, false);
    EXPECT_TRUE(knob.flags.visible);
    EXPECT_TRUE(knob.flags.enabled);
    rig.plugin->GetDeviceView().deviceAdvanced = false;

    advanced->Toggle();
    ZeGlobalEventQueue().Run();
    ASSERT_FALSE(mp.GUIAdvanced);
    EXPECT_TRUE(knob.flags.visible);
    EXPECT_TRUE(knob.flags.enabled);
    ZeMultiParameterEditor::CloseAll(rig.plugin);
}

// The controls follow "Enabled" and "Visible" as they change; a control hidden on bypass stays
// hidden when the bypass ends while its multiparameter is invisible.
TEST(ZeCustomEditorTest, ControlsFollowTheirMultiparametersEnabledAndVisibleChanges)
{
    EditorRig rig(false);
    ZeMultiParameter& first = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    ZeMultiParameter& second = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
    first.SetValue(1.0);
    second.SetValue(1.0);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control target=\"1\" pos=\"100,100\" image=\"knob\" "
                              "count=\"2\"/><control target=\"2\" pos=\"200,40\" image=\"knob\" count=\"2\" "
                              "hideonbypass=\"1\"/></GUI>"),
              "");
    const ZeArray<ZeCustomGUILayoutRecord>& records = rig.editor->GetLayoutRecords();
    ASSERT_EQ(records.Count(), 2);
    ZeControl& firstKnob = *records[0].control;
    ZeControl& secondKnob = *records[1].control;
    const auto pump = []
    {
        for (int i = 0; i < 3; ++i)
            ZeGlobalEventQueue().Run();
    };
    rig.editor->size = ZeSize{400, 200};
    rig.editor->PlaceControls(rig.editor->ComputePlacement(ZeSize{400, 200}, ZeSize{400, 200}));
    const auto pixel = [](ZeBitmap& b, int32_t px, int32_t py)
    { return ZeColor::FromUInt32(b.GetPixels()[py * 400 + px]); };
    const ZeColor face = ZeColor::FromRGBA(120, 190, 240);
    const ZeColor background = ZeColor::FromRGBA(40, 60, 90);
    ZeBitmap before = PaintWithChildren(*rig.editor, ZeSize{400, 200});
    EXPECT_EQ(pixel(before, 216, 68), face);

    first.Enabled.SetNormalizedValue(0.0);
    second.Visible.SetNormalizedValue(0.0);
    pump();
    EXPECT_FALSE(firstKnob.flags.enabled);
    EXPECT_TRUE(firstKnob.flags.visible);
    EXPECT_FALSE(secondKnob.flags.visible);
    ZeBitmap changed = PaintWithChildren(*rig.editor, ZeSize{400, 200});
    changed.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("custom-editor-multiparameter-states.png")));
    EXPECT_EQ(pixel(changed, 216, 68), background) << "the invisible multiparameter's knob is not painted";
    const ZeColor faded = pixel(changed, 116, 128);
    EXPECT_NE(faded, face) << "the disabled multiparameter's knob is faded";
    EXPECT_NE(faded, background);

    // The bypass ending does not bring back a control whose multiparameter is invisible.
    rig.plugin->SetBypass(true);
    pump();
    rig.plugin->SetBypass(false);
    pump();
    EXPECT_FALSE(secondKnob.flags.visible);

    first.Enabled.SetNormalizedValue(1.0);
    second.Visible.SetNormalizedValue(1.0);
    pump();
    EXPECT_TRUE(firstKnob.flags.enabled);
    EXPECT_TRUE(secondKnob.flags.visible);
}

TEST(ZeCustomEditorTest, TheDesignerToggleShowsAndHidesTheDesignerWindow)
{
    stylescopetest::ModuleScope scope;
    auto* plugin = new NoteRecordingPlugin();
    ZeTestHost host(plugin);
    plugin->Setup();
    // A program without the custom GUI (the hosting editors' kit alone), then a custom GUI whose
    // designer is a plain window.
    struct StandInDesignerKit : ZeCustomGUIKit
    {
        explicit StandInDesignerKit(ZeControl* root)
            : m_root(root)
        {
        }
        std::unique_ptr<ZeControl> MakeDesigner(ZeAudioPlugin&, ZeControl* owner) const override
        {
            ++made;
            auto window = std::make_unique<ZeControl>(m_root, ZeString("CustomGUIDesigner"));
            window->InitializeAsWindow(owner, ZeString("Custom GUI designer"));
            window->SetSize(ZeSize{700, 500});
            return window;
        }
        mutable int32_t made = 0;
        ZeControl* m_root;
    };
    const ZeHostingEditorKit noDesigner;
    {
        const ZeEditorKitScope kitScope(noDesigner);
        ZeAudioPluginEditor::Of(plugin)->ToggleCustomGUIDesigner();
    }
    EXPECT_EQ(ZeCustomPluginEditor::Of(*plugin).designerWindow, nullptr) << "no designer to make: nothing";
    ZeAudioPluginEditor::s_editorModule = &scope.module;
    const StandInDesignerKit standIn(scope.module.GetRootWindow());
    const ZeEditorKitScope kitScope(standIn);
    const int32_t& made = standIn.made;
    ZeAudioPluginEditor::Of(plugin)->ToggleCustomGUIDesigner();
    ZeControl* designer = ZeCustomPluginEditor::Of(*plugin).designerWindow.get();
    ASSERT_NE(designer, nullptr);
    EXPECT_TRUE(designer->IsNativeWindowVisible());
    ZeAudioPluginEditor::Of(plugin)->ToggleCustomGUIDesigner();
    EXPECT_FALSE(designer->IsNativeWindowVisible());
    ZeAudioPluginEditor::Of(plugin)->ToggleCustomGUIDesigner();
    EXPECT_TRUE(designer->IsNativeWindowVisible());
    EXPECT_EQ(ZeCustomPluginEditor::Of(*plugin).designerWindow.get(), designer);
    EXPECT_EQ(made, 1);
    ZeCustomPluginEditor::Of(*plugin).designerWindow.reset();
}

// Asking for a custom plug-in's data folder closes the custom window shown first and asks over the
// plug-in's window; a cancelled question leaves it closed.
TEST(ZeCustomEditorTest, TheDataFolderQuestionShowsOverThePluginsWindowAfterTheOldWindowClosed)
{
    stylescopetest::ModuleScope scope;
    ZeTestTempFolder folder;
    std::filesystem::copy_file(std::string(ZE_TEST_DATA_DIR) + "/customgui/TestCustomPlugin/plugin.xml",
                               folder.Path() + "/plugin.xml");
    SaveCustomPluginImages(folder.Path());
    {
        auto* plugin = new NoteRecordingPlugin();
        ZeTestHost host(plugin);
        plugin->Setup();
        ZeAudioPluginEditor::s_editorModule = &scope.module;
        plugin->ShowEditor();
        ZeControl* pluginWindow = ZeAudioPluginEditor::Of(plugin)->GetEditorWindow();
        ASSERT_NE(pluginWindow, nullptr);
        ASSERT_NE(ZeCustomEditorWindow::Open(*plugin, ZeString::FromUTF8(folder.Path())), nullptr);
        ZeCustomPluginEditor& windows = ZeCustomPluginEditor::Of(ZeCustomPlugin::Of(*plugin));
        bool asked = false;
        ZeGetDirectorySelectorHooks().windowShown = [&](ZeDirectorySelectorWindow* w)
        {
            asked = true;
            EXPECT_EQ(w->ownerWindow, pluginWindow);
            EXPECT_EQ(w->GetCaption().ToUTF8(), "Select custom plugin data path");
            EXPECT_EQ(windows.editorWindow, nullptr) << "the old window goes before the question";
            w->EndModal(2);
        };
        ZeCustomEditorWindow::AskAndOpen(*plugin);
        ZeGetDirectorySelectorHooks().windowShown = nullptr;
        EXPECT_TRUE(asked);
        EXPECT_EQ(windows.editorWindow, nullptr);
        plugin->DestroyPluginWindow();
    }
    ZeAudioPluginEditor::s_editorModule = nullptr;
}

TEST(ZeCustomEditorTest, TheCustomPluginWindowOpensOnItsDataFolder)
{
    stylescopetest::ModuleScope scope;
    ZeTestTempFolder folder;
    std::filesystem::copy_file(std::string(ZE_TEST_DATA_DIR) + "/customgui/TestCustomPlugin/plugin.xml",
                               folder.Path() + "/plugin.xml");
    SaveCustomPluginImages(folder.Path());
    {
        auto* plugin = new NoteRecordingPlugin();
        ZeTestHost host(plugin);
        plugin->Setup();
        ZeAudioPluginEditor::s_editorModule = &scope.module;
        ZeCustomEditor* window = ZeCustomEditorWindow::Open(*plugin, ZeString::FromUTF8(folder.Path()));
        ASSERT_NE(window, nullptr);
        ZeCustomPlugin& custom = ZeCustomPlugin::Of(*plugin);
        EXPECT_EQ(ZeCustomPluginEditor::Of(custom).editorWindow.get(), window);
        EXPECT_EQ(window->id, ZeString("CustomEditor"));
        EXPECT_FALSE(window->IsEmbedded());
        EXPECT_FALSE(custom.resizable);
        EXPECT_EQ(custom.oversamplingMaximum, 2);
        EXPECT_EQ(window->GetLayoutRecords().Count(), 2);
        EXPECT_EQ(window->GetDesignSize(), (ZeSize{400, 200}));
        // The window's own controls, which a rebuild of the GUI keeps.
        const int32_t own = window->children.Count() - window->GetLayoutRecords().Count();
        // The definition's preset IDs were read by the load.
        EXPECT_EQ(custom.FindPresetID(ZeString("Tone")), 1);

        // A preset control of the window shows "INIT" until a preset is loaded.
        ZeXMLElement document;
        const std::string text = "<plugin Background=\"panel\"><control target=\"presets\" image=\"knob\" "
                                 "count=\"2\"/></plugin>";
        ZeMemoryStream stream;
        stream.Write(text.data(), static_cast<int64_t>(text.size()));
        stream.Seek(0, ZeSeekOrigin::Begin);
        document.LoadXML(stream);
        window->LoadGUIDefinition(&document);
        ASSERT_EQ(window->GetLayoutRecords().Count(), 1);
        EXPECT_EQ(window->children.Count(), own + 1);
        auto* presets = dynamic_cast<ZeCustomPluginPresetControl*>(window->GetLayoutRecords()[0].control);
        ASSERT_NE(presets, nullptr);
        EXPECT_EQ(presets->GetPresetText(), ZeString("INIT"));
        custom.presetIDs[0]->folders[0] = ZeString("Bass");
        custom.presetIDs[0]->presetNames[0] = ZeString("Deep");
        EXPECT_EQ(presets->GetPresetText(), ZeString("Bass / Deep"));

        // The settings menu: "Copy settings" puts the public values on the clipboard, "Paste
        // settings" brings them back.
        ZePluginModulation(*plugin).GetMultiParameter(0)->SetValue(0.25);
        ZeCustomEditorWindow::ShowSettingsMenu(*window);
        auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(window));
        ASSERT_NE(menu, nullptr);
        ZeControlEventArgs copy;
        copy.code = 220;
        menu->ChosenEvent.ExecuteImmediately(copy);
        EXPECT_EQ(ZeClipboard::GetText().Mid(0, 1), ZeString("$"));
        ZePluginModulation(*plugin).GetMultiParameter(0)->SetValue(0.75);
        ZeControlEventArgs paste;
        paste.code = 221;
        menu->ChosenEvent.ExecuteImmediately(paste);
        EXPECT_DOUBLE_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 0.25);
        // "GPU acceleration" switches "Enable" between 0 and 2, saved in "GPU.xml".
        const int32_t enable = ZeGetGlobalSettings().enable;
        ZeControlEventArgs gpu;
        gpu.code = 300;
        menu->ChosenEvent.ExecuteImmediately(gpu);
        EXPECT_EQ(ZeGetGlobalSettings().enable, enable != 0 ? 0 : 2);
        menu->ChosenEvent.ExecuteImmediately(gpu);
        EXPECT_EQ(ZeGetGlobalSettings().enable, enable != 0 ? 2 : 0);
        ZeGetGlobalSettings().enable = enable;
        // "Contact" mails the product's address, or the built-in contact address without one, with
        // the plug-in's identifier as subject; the web items open the plug-in's pages on the maker's
        // site.
        static std::string mailedTo;
        static std::string subject;
        static std::string opened;
        ZePluginLinkHooks hooks;
        hooks.openMail = [](const ZeString& address, const ZeString& text)
        {
            mailedTo = address.ToUTF8();
            subject = text.ToUTF8();
            return true;
        };
        hooks.openWeb = [](const ZeString& address) { opened = address.ToUTF8(); };
        const ZePluginLinkHooks previous = ZeSetPluginLinkHooks(hooks);
        // A plug-in without an identifier of its own is named by its name.
        const ZeString name = plugin->GetName();
        plugin->SetName(ZeString("ZeToneName"));
        ZeCustomEditorWindow::ShowSettingsMenu(*window);
        menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(window));
        ASSERT_NE(menu, nullptr);
        ZeControlEventArgs mail;
        mail.code = 202;
        menu->ChosenEvent.ExecuteImmediately(mail);
        EXPECT_EQ(subject, "ZeToneName");
        ZeControlEventArgs named;
        named.code = 200;
        menu->ChosenEvent.ExecuteImmediately(named);
        EXPECT_EQ(opened, ZeGetPluginOnlineSettings().webAddress.ToUTF8() + "/ZeToneName/");
        plugin->SetName(name);
        plugin->SetPluginIdentifier(ZeString("ZeTone"));
        ZeCustomEditorWindow::ShowSettingsMenu(*window);
        menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(window));
        ASSERT_NE(menu, nullptr);
        menu->ChosenEvent.ExecuteImmediately(mail);
        EXPECT_EQ(mailedTo, ZeGetPluginOnlineSettings().supportEmail.ToUTF8());
        EXPECT_EQ(subject, "ZeTone");
        custom.root.SetAttribute(ZeHashedString("email"), ZeVariant(ZeString("sound@example.org")));
        menu->ChosenEvent.ExecuteImmediately(mail);
        EXPECT_EQ(mailedTo, "sound@example.org");
        const std::string site = ZeGetPluginOnlineSettings().webAddress.ToUTF8();
        for (const auto& [id, address] :
             {std::pair{200, site + "/ZeTone/"}, std::pair{204, site + "/ZeTone/version-check?v=1.0"}})
        {
            ZeControlEventArgs web;
            web.code = id;
            menu->ChosenEvent.ExecuteImmediately(web);
            EXPECT_EQ(opened, address) << id;
        }
        // A program that sets its own version shows it in the "Version: " item and checks it.
        const ZePluginOnlineSettings online = ZeGetPluginOnlineSettings();
        ZePluginOnlineSettings versioned = online;
        versioned.version = ZeString("2.7.1");
        ZeSetPluginOnlineSettings(versioned);
        ZeCustomEditorWindow::ShowSettingsMenu(*window);
        menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(window));
        ASSERT_NE(menu, nullptr);
        std::string versionRow;
        for (int32_t i = 0; i < menu->GetCount(); ++i)
        {
            const ZeContent* content = menu->GetMenuItem(i)->content.Get();
            if (menu->GetMenuItem(i)->GetValue() == 204 && content != nullptr && content->GetSTML() != nullptr)
                content->GetSTML()->Dump(versionRow, 0);
        }
        EXPECT_NE(versionRow.find("Version: 2.7.1"), std::string::npos) << versionRow;
        ZeControlEventArgs versionCheck;
        versionCheck.code = 204;
        menu->ChosenEvent.ExecuteImmediately(versionCheck);
        EXPECT_EQ(opened, site + "/ZeTone/version-check?v=2.7.1");
        ZeSetPluginOnlineSettings(online);
        ZeSetPluginLinkHooks(previous);
        // "Set default settings" writes the window's own "DefaultSettings.zbl" (not the plug-in's
        // default settings); the next menu offers "Clear default settings", which deletes it.
        const auto hasItem = [&window](int32_t id)
        {
            ZeCustomEditorWindow::ShowSettingsMenu(*window);
            auto* shown = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(window));
            for (int32_t i = 0; shown != nullptr && i < shown->GetCount(); ++i)
                if (shown->GetMenuItem(i)->GetValue() == id)
                    return true;
            return false;
        };
        const std::string defaults = ZeCustomEditorSettingsMenu::GetDefaultSettingsPath().ToUTF8();
        EXPECT_EQ(std::filesystem::path(defaults).filename(), "DefaultSettings.zbl");
        EXPECT_FALSE(hasItem(223));
        // A plug-in that may sleep offers "Intelligent sleep on silence"; one that may not, none.
        EXPECT_TRUE(hasItem(301));
        plugin->SetSleepEffective(false);
        EXPECT_FALSE(hasItem(301));
        plugin->SetSleepEffective(true);
        ZeControlEventArgs setDefaults;
        setDefaults.code = 222;
        dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(window))->ChosenEvent.ExecuteImmediately(setDefaults);
        ASSERT_TRUE(std::filesystem::exists(defaults));
        EXPECT_FALSE(ZeFile::FileExists(plugin->GetDefaultSettingsPath(), false));
        ZeXMLElement written;
        written.LoadFromFile(ZeString::FromUTF8(defaults));
        EXPECT_EQ(written.GetName(), ZeString("Settings"));
        ASSERT_TRUE(hasItem(223));
        ZeControlEventArgs clearDefaults;
        clearDefaults.code = 223;
        dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(window))->ChosenEvent.ExecuteImmediately(clearDefaults);
        EXPECT_FALSE(std::filesystem::exists(defaults));
    }
    ZeAudioPluginEditor::s_editorModule = nullptr;
}

// The size items scale the design (400 x 200, drawn at twice the size shown at 100 %) by their
// percentage at the window's display scale.
TEST(ZeCustomEditorTest, TheSettingsMenuSizesTheWindowAtTheDisplayScale)
{
    stylescopetest::ModuleScope scope;
    ZeTestTempFolder folder;
    {
        // A window the user may resize keeps the size it is given.
        std::ifstream in(std::string(ZE_TEST_DATA_DIR) + "/customgui/TestCustomPlugin/plugin.xml");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find("resizable=\"0\"");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 13, "resizable=\"1\"");
        std::ofstream(folder.Path() + "/plugin.xml") << text;
    }
    SaveCustomPluginImages(folder.Path());
    static std::vector<std::string> boxes;
    boxes.clear();
    const ZeMessageBoxHook previousBox =
        ZeMessageBox::SetHook([](const ZeMessageBoxRequest& request) { boxes.push_back(request.text); });
    const bool hdpi = ZeGetGlobalSettings().hdpi;
    {
        auto* plugin = new NoteRecordingPlugin();
        ZeTestHost host(plugin);
        plugin->Setup();
        ZeAudioPluginEditor::s_editorModule = &scope.module;
        ZeCustomEditor* window = ZeCustomEditorWindow::Open(*plugin, ZeString::FromUTF8(folder.Path()));
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->GetDesignSize(), (ZeSize{400, 200}));
        struct Case
        {
            const char* name;
            bool hdpi;
            double scale;
            int32_t id;
            ZeSize expected;
        };
        const Case cases[] = {
            {"50 %, scale 1 (HDPI off)", false, 2.0, 0, {100, 50}},
            {"150 %, scale 1 (HDPI off)", false, 2.0, 3, {300, 150}},
            {"100 %, scale 2", true, 2.0, 2, {400, 200}},
            {"150 %, scale 1.5", true, 1.5, 3, {450, 225}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            ZeGetGlobalSettings().hdpi = c.hdpi;
            scope.system->displayScale = c.scale;
            ZeCustomEditorWindow::ShowSettingsMenu(*window);
            auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(window));
            ASSERT_NE(menu, nullptr);
            ZeControlEventArgs size;
            size.code = c.id;
            menu->ChosenEvent.ExecuteImmediately(size);
            EXPECT_EQ(window->size, c.expected);
        }
        ZeGetGlobalSettings().hdpi = hdpi;
        scope.system->displayScale = 1.0;
        EXPECT_TRUE(boxes.empty());
    }
    ZeMessageBox::SetHook(previousBox);
    ZeAudioPluginEditor::s_editorModule = nullptr;
}

// Emptying the Easy screen closes the custom plug-in window: it is forgotten at once and closed and
// deleted from the global event queue, so that an action of the window itself that rebuilds the
// Easy screen finishes on a live window. A plug-in that never had a custom part gets none.
TEST(ZeCustomEditorTest, EmptyingTheEasyScreenClosesTheCustomPluginWindowAfterTheActionThatAsked)
{
    stylescopetest::ModuleScope scope;
    ZeTestTempFolder folder;
    std::filesystem::copy_file(std::string(ZE_TEST_DATA_DIR) + "/customgui/TestCustomPlugin/plugin.xml",
                               folder.Path() + "/plugin.xml");
    SaveCustomPluginImages(folder.Path());
    struct Sentinel : ZeControl
    {
        Sentinel(ZeControl* parent, bool& gone)
            : ZeControl(parent, ZeString("Sentinel"))
            , m_gone(gone)
        {
        }
        ~Sentinel() override { m_gone = true; }
        bool& m_gone;
    };
    {
        auto* plugin = new NoteRecordingPlugin();
        ZeTestHost host(plugin);
        plugin->Setup();
        ZeAudioPluginEditor::s_editorModule = &scope.module;
        ZeAudioPluginEditor::Of(*plugin).ClearEasyScreen();
        EXPECT_EQ(plugin->GetCustomPlugin(), nullptr);

        ZeCustomEditor* window = ZeCustomEditorWindow::Open(*plugin, ZeString::FromUTF8(folder.Path()));
        ASSERT_NE(window, nullptr);
        bool gone = false;
        new Sentinel(window, gone);
        struct Action
        {
            ZeAudioPlugin* plugin;
            ZeCustomEditor* window;
            ZeString seenAfter;
        } action{plugin, window, ZeString()};
        window->ClickEvent.AddHandler(window,
                                      [probe = &action](ZeControlEventArgs&)
                                      {
                                          ZeAudioPluginEditor::Of(*probe->plugin).ClearEasyScreen();
                                          probe->seenAfter = probe->window->id;
                                      });
        ZeControlEventArgs click;
        window->ClickEvent.ExecuteImmediately(click);
        EXPECT_EQ(action.seenAfter, ZeString("CustomEditor"));
        EXPECT_EQ(ZeCustomPluginEditor::Of(*plugin).editorWindow, nullptr);
        EXPECT_FALSE(gone);
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(gone);

        // A window still waiting when the plug-in goes is closed with it.
        window = ZeCustomEditorWindow::Open(*plugin, ZeString::FromUTF8(folder.Path()));
        ASSERT_NE(window, nullptr);
        bool goneWithPlugin = false;
        new Sentinel(window, goneWithPlugin);
        ZeAudioPluginEditor::Of(*plugin).ClearEasyScreen();
        EXPECT_FALSE(goneWithPlugin);
        ZeCustomPlugin::Of(*plugin).editor.reset();
        EXPECT_TRUE(goneWithPlugin);
        ZeGlobalEventQueue().Run();
    }
    ZeAudioPluginEditor::s_editorModule = nullptr;
}

/// A resizable custom plug-in window over a 400 by 200 background with one knob at design (100, 100),
/// open for the life of the object.
struct KnobPluginWindow
{
    KnobPluginWindow()
    {
        std::ofstream(folder.Path() + "/plugin.xml")
            << "<plugin publicmulti=\"4\" Background=\"panel\"><control target=\"1\" pos=\"100,100\" "
               "image=\"knob\" count=\"2\"/></plugin>";
        SaveCustomPluginImages(folder.Path());
        plugin->Setup();
        ZeAudioPluginEditor::s_editorModule = &scope.module;
        window = ZeCustomEditorWindow::Open(*plugin, ZeString::FromUTF8(folder.Path()));
    }
    ~KnobPluginWindow()
    {
        ZeCustomPluginEditor::Of(*plugin).editorWindow.reset();
        ZeAudioPluginEditor::s_editorModule = nullptr;
    }
    stylescopetest::ModuleScope scope;
    ZeTestTempFolder folder;
    NoteRecordingPlugin* plugin = new NoteRecordingPlugin();
    ZeTestHost host{plugin};
    ZeCustomEditor* window = nullptr;
};

// A resizable custom plug-in window opens at its GUI's first-layout size (half the base image on a
// standard-density display), may shrink to half of that and no further, and places its controls at
// the scale of the size it is given.
TEST(ZeCustomEditorTest, AResizableCustomPluginWindowOpensAtItsGUIsSize)
{
    KnobPluginWindow open;
    ZeCustomEditor* window = open.window;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ZeCustomPlugin::Of(*open.plugin).resizable);
    EXPECT_EQ(window->size, (ZeSize{200, 100}));
    auto* system = dynamic_cast<ZeHeadlessWindowSystem*>(ZeWindowSystem::GetCurrent());
    ASSERT_NE(system, nullptr);
    ZeSize smallest;
    ZeSize largest;
    system->GetSizeLimits(window, smallest, largest);
    EXPECT_EQ(smallest, (ZeSize{100, 50}));
    EXPECT_EQ(largest, (ZeSize{0, 0})) << "no largest size";

    window->SetWindowRect(ZeRect{0, 0, 49, 29});
    EXPECT_EQ(window->size, (ZeSize{100, 50}));
    window->SetWindowRect(ZeRect{0, 0, 299, 149});
    window->UpdateClipRect();
    ASSERT_EQ(window->GetLayoutRecords().Count(), 1);
    EXPECT_EQ(PlacedRect(*window->GetLayoutRecords()[0].control), (ZeRect{75, 75, 104, 104}));
}

// Resizing the custom plug-in window by its edges keeps the background's aspect ratio (the width
// leads for a wide image), and a drag of the left or top edge keeps the opposite edge in place.
TEST(ZeCustomEditorTest, ResizingTheCustomPluginWindowKeepsItsAspectRatio)
{
    KnobPluginWindow open;
    ZeCustomEditor* window = open.window;
    ASSERT_NE(window, nullptr);
    auto* system = dynamic_cast<ZeHeadlessWindowSystem*>(ZeWindowSystem::GetCurrent());
    ASSERT_NE(system, nullptr);
    window->SetWindowRect(ZeRect{0, 0, 399, 199});
    ASSERT_EQ(window->size, (ZeSize{400, 200}));

    struct Case
    {
        const char* name;
        uint8_t edges;
        ZePoint press;
        ZePoint release;
        ZeSize size;
        bool rightStays;
        bool bottomStays;
    };
    const Case cases[] = {
        {"corner out", 2 | 8, {399, 199}, {599, 219}, {600, 300}, false, false},
        {"right edge in", 2, {599, 100}, {299, 100}, {300, 150}, false, false},
        {"left edge out", 1, {0, 50}, {-100, 50}, {400, 200}, true, false},
        {"bottom edge alone", 8, {200, 199}, {200, 399}, {400, 200}, false, false},
        {"top edge alone", 4, {200, 0}, {200, -150}, {400, 200}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeRect before = window->GetWindowRect();
        window->BeginWindowDrag(c.press, c.edges);
        ASSERT_EQ(window->resizeEdges, c.edges);
        system->SetNativeCursorPosition(window, c.release);
        window->TrackWindowDrag(c.release);
        window->EndWindowDrag(c.release);
        const ZeRect after = window->GetWindowRect();
        EXPECT_EQ(window->size, c.size);
        EXPECT_EQ(after.x2 - after.x1 + 1, c.size.width);
        EXPECT_EQ(after.y2 - after.y1 + 1, c.size.height);
        if (c.rightStays)
            EXPECT_EQ(after.x2, before.x2);
        else
            EXPECT_EQ(after.x1, before.x1);
        if (c.bottomStays)
            EXPECT_EQ(after.y2, before.y2);
        else
            EXPECT_EQ(after.y1, before.y1);
    }
    // The placed knob follows the new width: the design point (100, 100) at half scale.
    window->BeginWindowDrag(ZePoint{399, 199}, 2 | 8);
    system->SetNativeCursorPosition(window, ZePoint{199, 99});
    window->EndWindowDrag(ZePoint{199, 99});
    window->UpdateClipRect();
    EXPECT_EQ(window->size, (ZeSize{200, 100}));
    ASSERT_EQ(window->GetLayoutRecords().Count(), 1);
    EXPECT_EQ(PlacedRect(*window->GetLayoutRecords()[0].control).x1, 50);
}

// A "modulationbutton" is the button its multiparameter's first modulation source makes: none when
// the multiparameter has no source or the first offers no button; else loaded and placed as a
// button, remembering the multiparameter, showing its press and none of the source's step texts.
TEST(ZeCustomEditorTest, AModulationButtonIsTheFirstSourcesOwnButton)
{
    EditorRig rig;
    const std::string gui = "<GUI Background=\"panel\"><control type=\"modulationbutton\" target=\"3\" "
                            "pos=\"20,30\" image=\"button\" count=\"2\"/></GUI>";
    ButtonSource none(false);
    ButtonSource offering(true);
    ZeMultiParameter& mp = *ZePluginModulation(*rig.plugin).GetMultiParameter(2);
    struct Case
    {
        const char* name;
        std::vector<ZeModulationSource*> sources;
        bool made;
    };
    const Case cases[] = {
        {"no source", {}, false},
        {"a first source without a button", {&none, &offering}, false},
        {"a first source with one", {&offering, &none}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mp.m_modulationSources = c.sources;
        ASSERT_EQ(rig.LoadFailure(gui), "");
        ASSERT_EQ(rig.editor->children.Count(), c.made ? 1 : 0);
        ASSERT_EQ(rig.editor->GetLayoutRecords().Count(), c.made ? 1 : 0);
    }
    auto* button = dynamic_cast<ZeTemplateButton*>(rig.editor->children[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->multiParameterIndex, 2);
    EXPECT_TRUE(button->stateDisplay);
    EXPECT_EQ(button->stepTexts.Count(), 0);
    // Read from the element as buttons are: the two-frame strip.
    EXPECT_EQ(button->frameCount, 2);
    const ZeCustomGUILayoutRecord& record = rig.editor->GetLayoutRecords()[0];
    EXPECT_EQ(record.control, button);
    EXPECT_EQ(record.scale, &button->scaleX);
    EXPECT_EQ(record.design.x1, 20);
    EXPECT_EQ(record.design.y1, 30);
    // A target outside the multiparameters is the loader's error, as for every multiparameter control.
    EXPECT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control type=\"modulationbutton\" target=\"9\"/></GUI>"),
              "Error loading control 9 of type modulationbutton.\n\nError: Control attached to multiparameter 8 by "
              "specifying '9' (mp count is 8).");
    mp.m_modulationSources.clear();
}

// What the loader makes of every kind of control, from the authored definitions and from a few
// made here (a trigger's switch, the controls of meters, a modulation button): the editor's tree,
// its layout records with their multiparameters, the XY pairings and the picture at the design size,
// pinned to a reference, so that a change of the loader shows as the controls it changes.
TEST(ZeCustomEditorTest, EveryKindOfControlLoadsAsItsReference)
{
    struct Case
    {
        const char* name;
        const char* fixture;
        const char* gui;
        int32_t mode;
        bool modulationSource;
    };
    const int32_t plain = ZeMultiParameter::kNormal;
    const Case cases[] = {
        {"knob", "knob.xml", nullptr, plain, false},
        {"slider", "slider.xml", nullptr, plain, false},
        {"switch", "switch.xml", nullptr, plain, false},
        {"text", "text.xml", nullptr, plain, false},
        {"menu", "menu.xml", nullptr, plain, false},
        {"xypad", "xypad.xml", nullptr, plain, false},
        {"image", "image.xml", nullptr, plain, false},
        {"needle", "needle.xml", nullptr, plain, false},
        {"units", "units.xml", nullptr, plain, false},
        {"order", "order.xml", nullptr, plain, false},
        {"set", "set.xml", nullptr, plain, false},
        {"meter", "meter.xml", nullptr, plain, false},
        {"displays", "displays.xml", nullptr, plain, false},
        {"knob of a meter", "knob.xml", nullptr, ZeMultiParameter::kMeter, false},
        {"slider of a meter", "slider.xml", nullptr, ZeMultiParameter::kMeter, false},
        {"switch of a trigger", "switch.xml", nullptr, ZeMultiParameter::kTrigger, false},
        {"modulation button", nullptr,
         "<GUI Background=\"panel\"><control type=\"modulationbutton\" target=\"3\" pos=\"20,30\" "
         "image=\"button\" count=\"2\" hideonbypass=\"1\"/><control type=\"knob\" target=\"1\" pos=\"60,30\" "
         "image=\"knob\" count=\"2\" ShowHelp=\"0\"/></GUI>",
         plain, true},
    };
    std::string text;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        ButtonSource offering(true);
        const int32_t count = rig.plugin->GetMultiParameterCount();
        for (int32_t i = 0; i < count; ++i)
            ZePluginModulation(*rig.plugin).GetMultiParameter(i)->Mode = c.mode;
        if (c.modulationSource)
            ZePluginModulation(*rig.plugin).GetMultiParameter(2)->m_modulationSources = {&offering};
        ZeXMLElement document;
        if (c.fixture != nullptr)
            rig.LoadFixture(c.fixture, document);
        else
            EXPECT_EQ(rig.LoadFailure(c.gui), "");
        text += std::string("== ") + c.name + '\n' + controlstest::DescribeTree(*rig.editor);
        const ZeArray<ZeCustomGUILayoutRecord>& records = rig.editor->GetLayoutRecords();
        for (int32_t i = 0; i < records.Count(); ++i)
        {
            const ZeCustomGUILayoutRecord& r = records[i];
            // The scale pair as its place in the control's object: the same member whatever the address.
            const std::ptrdiff_t scaleAt =
                r.scale == nullptr ? -1 : reinterpret_cast<char*>(r.scale) - reinterpret_cast<char*>(r.control);
            text += "record '" + r.control->id.ToUTF8() + "' design " + std::to_string(r.design.x1) + ',' +
                    std::to_string(r.design.y1) + ',' + std::to_string(r.design.x2) + ',' +
                    std::to_string(r.design.y2) + " scale at " + std::to_string(scaleAt) + " multiparameter " +
                    std::to_string(r.multiParameter != nullptr ? r.multiParameter->GetIndex() : -1) +
                    " hides on bypass " + std::to_string(r.hideOnBypass) + '\n';
        }
        for (int32_t i = 0; i < count; ++i)
            if (const ZeMultiParameter* partner = ZePluginModulation(*rig.plugin).GetMultiParameter(i)->m_xyPartner)
                text += "pair " + std::to_string(i) + ' ' + std::to_string(partner->GetIndex()) + '\n';
        for (ZeControl* child : rig.editor->children)
            if (auto* knob = dynamic_cast<ZeTemplateKnob*>(child))
                text += "knob '" + knob->id.ToUTF8() + "' follows " +
                        (knob->partner != nullptr ? knob->partner->id.ToUTF8() : std::string("-")) + '\n';
        rig.editor->size = ZeSize{400, 200};
        rig.editor->PlaceControls(rig.editor->ComputePlacement(ZeSize{400, 200}, ZeSize{400, 200}));
        text += "pixels " + controlstest::DescribePixels(PaintWithChildren(*rig.editor, ZeSize{400, 200})) + '\n';
        ZePluginModulation(*rig.plugin).GetMultiParameter(2)->m_modulationSources.clear();
    }
    ZeTestExpectReferenceText(std::string(ZE_TEST_DATA_DIR) + "/customgui/loaded-controls.txt", text);
}

// An XY pad makes its two multiparameters each other's partner; a control attached anew to one of
// them ends that one's pairing.
TEST(ZeCustomEditorTest, AnXYPadPairsItsMultiParameters)
{
    EditorRig rig;
    ZeMultiParameter& x = *ZePluginModulation(*rig.plugin).GetMultiParameter(5);
    ZeMultiParameter& y = *ZePluginModulation(*rig.plugin).GetMultiParameter(6);
    ZeXMLElement document;
    rig.LoadFixture("xypad.xml", document);
    EXPECT_EQ(x.m_xyPartner, &y);
    EXPECT_EQ(y.m_xyPartner, &x);
    ASSERT_EQ(rig.LoadFailure("<GUI Background=\"panel\"><control target=\"6\" image=\"knob\" count=\"2\"/></GUI>"),
              "");
    EXPECT_EQ(x.m_xyPartner, nullptr);
    EXPECT_EQ(y.m_xyPartner, &x);
}

// In the custom plug-in window a "Title enable button" multiparameter switches the controls of its
// group: they are disabled (painted at the disabled alpha) while it is off, and follow it.
TEST(ZeCustomEditorTest, AGroupsEnableButtonSwitchesTheControlsOfItsGroup)
{
    EditorRig rig(false);
    ZeMultiParameter& on = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
    ZeMultiParameter& cutoff = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
    on.Name = ZeString("On");
    on.Group = ZeString("Filter");
    on.GUIEditorMode = ZeMultiParameter::kTitleEnableButtonMode;
    cutoff.Name = ZeString("Cutoff");
    cutoff.Group = ZeString("Filter");
    on.SetValue(0.0);
    cutoff.SetValue(1.0);
    ZeGlobalEventQueue().Run();
    ZeXMLElement document;
    rig.LoadFixture("knob.xml", document);
    EXPECT_EQ(cutoff.m_groupEnabler, &on);
    ASSERT_EQ(rig.editor->children.Count(), 2);
    // Sorted by sort index: the enable knob (index 5) is the second child.
    ZeControl& cutoffKnob = *rig.editor->children[0];
    ZeControl& enableKnob = *rig.editor->children[1];
    EXPECT_TRUE(enableKnob.flags.enabled);
    EXPECT_FALSE(cutoffKnob.flags.enabled);

    rig.editor->size = ZeSize{400, 200};
    rig.editor->PlaceControls(rig.editor->ComputePlacement(ZeSize{400, 200}, ZeSize{400, 200}));
    ZeBitmap disabled = PaintWithChildren(*rig.editor, ZeSize{400, 200});
    disabled.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("custom-editor-group-disabled.png")));
    on.SetValue(1.0);
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(cutoffKnob.flags.enabled);
    ZeBitmap enabled = PaintWithChildren(*rig.editor, ZeSize{400, 200});
    enabled.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("custom-editor-group-enabled.png")));
    // The cutoff knob's face (its high frame) at (216, 68): faded over the background while disabled.
    const auto pixel = [](ZeBitmap& b, int32_t px, int32_t py)
    { return ZeColor::FromUInt32(b.GetPixels()[py * 400 + px]); };
    EXPECT_EQ(pixel(enabled, 216, 68), ZeColor::FromRGBA(120, 190, 240));
    const ZeColor faded = pixel(disabled, 216, 68);
    EXPECT_NE(faded, ZeColor::FromRGBA(120, 190, 240));
    EXPECT_NE(faded, ZeColor::FromRGBA(40, 60, 90));
    // The enable knob itself is never disabled by its own group.
    on.SetValue(0.0);
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(enableKnob.flags.enabled);
    EXPECT_FALSE(cutoffKnob.flags.enabled);
}

// The "www" and "help" actions of a description without addresses open the plug-in configuration's
// web site and help page ("www", then "www" followed by "wwwhelp"); the description's own
// addresses come first.
TEST(ZeCustomEditorTest, LinkActionsFallBackToThePluginConfiguration)
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ze::detail::ResetSpecialPathCache();
    static std::vector<std::string> opened;
    opened.clear();
    ZePluginLinkHooks hooks;
    hooks.openWeb = [](const ZeString& address) { opened.push_back(address.ToUTF8()); };
    const ZePluginLinkHooks previous = ZeSetPluginLinkHooks(hooks);
    const char* gui = "<GUI Background=\"panel\"><control target=\"www\" image=\"button\"/>"
                      "<control target=\"help\" image=\"button\" pos=\"40,0\"/></GUI>";
    const auto click = [](ZeControl* button)
    {
        for (int32_t code : {ZeControlMessage::LeftDown, ZeControlMessage::LeftUp})
        {
            ZeControlMessage m = PointerAt(*button, code, ZePoint{1, 1});
            button->OnMessage(m);
        }
    };
    {
        // No configuration file: both open an empty address.
        EditorRig rig(false);
        ASSERT_EQ(rig.LoadFailure(gui), "");
        ASSERT_EQ(rig.editor->children.Count(), 2);
        click(rig.editor->children[0]);
        click(rig.editor->children[1]);
        EXPECT_EQ(opened, (std::vector<std::string>{"", ""}));
    }
    opened.clear();
    {
        EditorRig rig(false);
        ZeXMLElement configuration;
        configuration.SetAttribute(ZeHashedString("www"), ZeVariant(ZeString("https://maker.example/")));
        configuration.SetAttribute(ZeHashedString("wwwhelp"), ZeVariant(ZeString("help/manual.html")));
        ZeAudioPlugin::SavePluginConfigurationFile(configuration);
        ASSERT_EQ(rig.LoadFailure(gui), "");
        click(rig.editor->children[0]);
        click(rig.editor->children[1]);
        EXPECT_EQ(opened,
                  (std::vector<std::string>{"https://maker.example/", "https://maker.example/help/manual.html"}));
    }
    opened.clear();
    {
        EditorRig rig(false);
        ZeCustomPlugin::Of(*rig.plugin)
            .root.SetAttribute(ZeHashedString("www"), ZeVariant(ZeString("https://own.example")));
        ASSERT_EQ(rig.LoadFailure(gui), "");
        auto* www = dynamic_cast<ZeCustomGUIActionButton*>(rig.editor->children[0]);
        ASSERT_NE(www, nullptr);
        EXPECT_EQ(www->configurationLink, 0);
        EXPECT_EQ(www->address.ToUTF8(), "https://own.example");
    }
    ZeSetPluginLinkHooks(previous);
    ze::detail::ResetSpecialPathCache();
}

// A press on the set control is its multiparameter's change made in code: the value is applied and
// the host hears the edit, as for any other change the user makes.
TEST(ZeCustomEditorTest, ASetPressAnnouncesItsMultiparametersChange)
{
    EditorRig rig;
    ZeXMLElement document;
    rig.LoadFixture("set.xml", document);
    ASSERT_EQ(rig.editor->children.Count(), 1);
    ZeControl& set = *rig.editor->children[0];
    ZeMultiParameter& mp = *ZePluginModulation(*rig.plugin).GetMultiParameter(1);
    int32_t edits = 0;
    mp.Value.OnEdited.AddHandler(rig.editor.get(), [&edits](ZeParameterEventArgs&) { ++edits; });
    ZeControlMessage press = PointerAt(set, ZeControlMessage::LeftDown, ZePoint{1, 1});
    EXPECT_EQ(set.OnMessage(press), 1);
    EXPECT_DOUBLE_EQ(mp.GetValue(), 0.75);
    EXPECT_EQ(edits, 1);
    const std::vector<std::string>& log = rig.host.adapter.log;
    EXPECT_NE(std::find(log.begin(), log.end(), "automate 1"), log.end());
}

// Turning a custom GUI control is an edit of its multiparameter, as on the plug-in's own panels:
// the host hears it (an automation report, the gesture opened and closed around it) and the next
// block processes the parameter that the multiparameter drives. A table over the kinds that set values, each moved as a
// user moves it (a drag, a click, a choice from the menu, a value set in code). The block that takes the edit allocates
// nothing.
TEST(ZeCustomEditorTest, MovingACustomGUIControlIsAHostEditThatTheNextBlockProcesses)
{
    enum class Move
    {
        DragUp,
        DragRight,
        Click,
        DragDiagonal,
        Code,
        Choose
    };
    struct Case
    {
        const char* name;
        const char* fixture;
        int32_t record;             // the control's layout record
        std::vector<int32_t> moved; // the multiparameters (0 on) the move changes
        Move move;
        ZePoint at; // the press, in the control
    };
    const Case cases[] = {
        {"knob dragged", "knob.xml", 0, {0}, Move::DragUp, ZePoint{20, 30}},
        {"knob set in code", "knob.xml", 1, {1}, Move::Code, ZePoint{}},
        {"slider dragged", "slider.xml", 0, {2}, Move::DragUp, ZePoint{10, 60}},
        {"switch clicked", "switch.xml", 0, {3}, Move::Click, ZePoint{10, 10}},
        {"xy pad dragged", "xypad.xml", 0, {5, 6}, Move::DragDiagonal, ZePoint{60, 60}},
        {"units dragged", "units.xml", 0, {0}, Move::DragUp, ZePoint{30, 8}},
        {"order dragged", "order.xml", 0, {3}, Move::DragRight, ZePoint{10, 10}},
        {"menu choice", "menu.xml", 0, {4}, Move::Choose, ZePoint{}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        ZePluginModulation modulation(*rig.plugin);
        if (c.move == Move::Choose)
        {
            ZeMultiParameter& banks = *modulation.GetMultiParameter(4);
            banks.Mode = ZeMultiParameter::kBanks;
            banks.BankCount = 3;
        }
        ZeXMLElement document;
        rig.LoadFixture(c.fixture, document);
        rig.ShowInWindow();
        ZeControl* control = rig.editor->GetLayoutRecords()[c.record].control;
        ASSERT_NE(control, nullptr);
        // The first moved multiparameter drives the gain, which the blocks process.
        ZeDecibelParameter& gain = rig.plugin->gain;
        modulation.GetMultiParameter(c.moved[0])->AddLink(rig.plugin->FindParameterObject(&gain));
        // Sound in, so that the plug-in stays awake and every block runs its processing.
        rig.host.Process(64);
        for (std::vector<float>& channel : rig.host.inputs)
            std::fill(channel.begin(), channel.end(), 0.5f);
        rig.host.Process(64);
        const double gainBefore = rig.plugin->lastGain;
        std::vector<double> before;
        for (int32_t m : c.moved)
            before.push_back(modulation.GetMultiParameter(m)->Value.GetNormalisedValue());
        rig.host.adapter.log.clear();

        using controlstest::Message;
        const ZePoint at{control->windowPosition.x + c.at.x, control->windowPosition.y + c.at.y};
        switch (c.move)
        {
        case Move::DragUp:
        case Move::DragRight:
        case Move::DragDiagonal:
        {
            const ZePoint step = c.move == Move::DragUp      ? ZePoint{0, -15}
                                 : c.move == Move::DragRight ? ZePoint{60, 0}
                                                             : ZePoint{20, -20};
            controlstest::Send(*control, Message(ZeControlMessage::LeftDown, at.x, at.y));
            for (int32_t k = 1; k <= 2; ++k)
                controlstest::Send(*control,
                                   Message(ZeControlMessage::MouseMove, at.x + k * step.x, at.y + k * step.y));
            controlstest::Send(*control, Message(ZeControlMessage::LeftUp, at.x + 2 * step.x, at.y + 2 * step.y));
            break;
        }
        case Move::Click:
            controlstest::Send(*control, Message(ZeControlMessage::LeftDown, at.x, at.y));
            controlstest::Send(*control, Message(ZeControlMessage::LeftUp, at.x, at.y));
            break;
        case Move::Code: dynamic_cast<ZeValueControl&>(*control).SetNormalizedValue(0.9, false); break;
        case Move::Choose: dynamic_cast<ZeValueControl&>(*control).SelectChoiceFromMenu(2); break;
        }
        ZeGlobalEventQueue().Run();
        const int32_t blocks = rig.plugin->calls;
        int32_t allocations = 0;
        {
            const ZeAllocationCount count;
            rig.host.Process(64);
            allocations = count.Count();
        }
        ASSERT_EQ(rig.plugin->calls, blocks + 1);
        EXPECT_EQ(allocations, 0) << "the block that takes the edit allocates nothing";

        // The multiparameter was applied: the next block processes the gain it drives, as a
        // factor of its decibels (the banks of the menu's multiparameter hold no link values here,
        // so a choice moves no gain).
        EXPECT_DOUBLE_EQ(rig.plugin->lastGain, std::exp(gain.GetValue() * 0.11512925464970228));
        if (c.move != Move::Choose)
        {
            EXPECT_NE(rig.plugin->lastGain, gainBefore) << "the move reached the processing";
        }
        const std::vector<std::string>& log = rig.host.adapter.log;
        for (size_t k = 0; k < c.moved.size(); ++k)
        {
            ZeParameter& value = modulation.GetMultiParameter(c.moved[k])->Value;
            const double now = value.GetNormalisedValue();
            EXPECT_NE(now, before[k]) << "the control moved multiparameter " << c.moved[k];
            const std::string index = std::to_string(rig.plugin->FindParameterObject(&value));
            std::string heard;
            for (const std::string& line : log)
                heard += line + "; ";
            SCOPED_TRACE(heard);
            EXPECT_NE(std::find(log.begin(), log.end(), "begin " + index), log.end()) << index;
            EXPECT_NE(std::find(log.begin(), log.end(), "automate " + index), log.end()) << index;
            // A drag of a knob, slider or units display closes the host's edit at the release
            // (the other edits end when the host interface finds them idle).
            if (c.move == Move::DragUp)
            {
                EXPECT_NE(std::find(log.begin(), log.end(), "end " + index), log.end()) << index;
            }
        }
    }
}
