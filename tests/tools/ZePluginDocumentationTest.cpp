// The documentation page of a plug-in's editor on the headless window system: the main view, the
// edit view as its own section, the full manual's editor windows (the modulation parts' among
// them, with the first modulator at work in the main view), one section per device showing that
// device, the device step's busy flag, the multiband editor's band menu, and nothing of it all
// outside a documentation run.
#include "controls/ZeButton.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/windowing/ZeWindows.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/multiband/ZeBandMenu.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeArpEditor.h"
#include "modulation/editors/ZeLFOEditor.h"
#include "modulation/editors/ZeMIDISettingsWindow.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/editors/ZeParamLockEditor.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "plugin/state/ZeDevices.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/hosting/multiband/ZeMBTestPlugin.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"
#include "tools/ZeDocumentationGenerator.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace plugindoctest
{
namespace fs = std::filesystem;

/// A GUI module with the device test data installed, the generator registered, error boxes
/// recorded and the documentation mode of the scope.
struct Scope : stylescopetest::ModuleScope
{
    ZeGlobalSettings saved = ZeGetGlobalSettings();
    std::vector<std::string> errors;

    explicit Scope(int32_t doc)
    {
        ZeAudioPluginEditor::s_editorModule = &module;
        ZeInstallDeviceTestData();
        ZeRegisterPresetWindows();
        ZeDocumentationGenerator::Register();
        GetHelpHooks().showErrorBox = [this](ZeControl*, const ZeContentPtr& message, const ZeString&)
        { errors.push_back(message.GetDisplayText().ToUTF8()); };
        ZeGetGlobalSettings().doc = doc;
    }
    ~Scope()
    {
        ZeGetGlobalSettings() = saved;
        GetHelpHooks().showErrorBox = nullptr;
        ZeSetPopupDocumenter(nullptr);
        ZeSetNamedPopupDocumenter(nullptr);
        ZeSetWindowDocumenter(nullptr);
        ZeAudioPluginEditor::s_editorModule = nullptr;
    }
};

/// The page of the editor and its folder.
struct Page
{
    std::string html;
    fs::path folder;
};

Page WritePage(ZeControl& editor)
{
    Page page;
    const fs::path path = ZeDocumentationGenerator::WriteIndexPage(&editor).ToUTF8();
    page.html = ZeTestReadFile(path.string());
    page.folder = path.parent_path();
    return page;
}

/// Where the heading of a section stands in the page (npos: nowhere).
size_t Heading(const std::string& html, const std::string& title)
{
    for (int level = 1; level <= 5; ++level)
    {
        const std::string tag = "<h" + std::to_string(level) + ">" + title + "</h" + std::to_string(level) + ">";
        if (const size_t at = html.find(tag); at != std::string::npos)
            return at;
    }
    return std::string::npos;
}

/// The first picture after a place of the page.
std::string PictureAfter(const std::string& html, size_t from)
{
    const std::string key = "src=\"images/";
    const size_t at = html.find(key, from);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + key.size();
    return html.substr(start, html.find('"', start) - start);
}

/// The device test plug-in with its editor shown on the headless window system.
struct DeviceEditor
{
    ZeDeviceTestPlugin* plugin = new ZeDeviceTestPlugin();
    ZeTestHost host{plugin};
    ZeControl* editor = nullptr;

    explicit DeviceEditor(bool documentDevices)
    {
        plugin->SetName(ZeString("DeviceTest"));
        plugin->SetDocumentDevices(documentDevices);
        // An instrument's editor has the Presets caption button, whose manager the full manual
        // documents as the preset selector.
        plugin->SetTakesMIDI(true);
        plugin->ShowEditor();
        editor = ZeAudioPluginEditor::Of(plugin)->GetEditorWindow();
    }
    ~DeviceEditor() { plugin->DestroyPluginWindow(); }
};

/// A phrase of the devices' text that the main view's help gains.
constexpr const char* kDevicesText = "switches the edit mode on and off";

/// What the plug-in shows each time the generator is about to capture a window of it.
struct Shots
{
    struct Shot
    {
        int32_t device;
        bool editMode;
        bool devicesHelp;
    };
    std::vector<Shot> shots;
    ZeEventReceiver receiver;
    explicit Shots(ZeAudioPlugin& plugin)
    {
        ZeWindows::OnDocumentWindow().AddHandler(
            &receiver,
            [this, &plugin](ZeControlEventArgs& args)
            {
                if (args.control == ZeAudioPluginEditor::Of(plugin).GetEditorWindow())
                    shots.push_back({plugin.GetAppliedDevice(), plugin.GetDeviceView().deviceEditMode,
                                     args.control->help.ToUTF8().find(kDevicesText) != std::string::npos});
            });
    }
    ~Shots() { ZeWindows::OnDocumentWindow().RemoveHandlersOf(&receiver); }
};

/// A gain plug-in with every modulation part that has a window of its own: two modulators, two
/// multiparameters, an arpeggiator, a parameter lock and MIDI controllers; its editor shown on the
/// headless window system. Nothing is linked or switched on yet.
struct ModulationEditor
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 2);
    std::unique_ptr<ZeTestHost> host;
    ZeControl* editor = nullptr;

    ModulationEditor()
    {
        plugin->SetSetupMIDIControllerCount(2);
        plugin->SetHasArpeggiator(true);
        plugin->SetHasParameterLock(true);
        plugin->CreateModulators(2);
        host = std::make_unique<ZeTestHost>(plugin);
        plugin->Setup();
        plugin->SetName(ZeString("ModulationTest"));
        plugin->ShowEditor();
        editor = ZeAudioPluginEditor::Of(plugin)->GetEditorWindow();
    }
    ~ModulationEditor() { plugin->DestroyPluginWindow(); }
    ZeLFO& FirstModulator() { return *ZePluginModulation(*plugin).GetModulator(0); }
    /// Whether a window of a part is open.
    bool AnyPartWindowOpen()
    {
        return ZeLFOEditor::Find(&FirstModulator()) != nullptr ||
               ZeMultiParameterEditor::Find(ZePluginModulation(*plugin).GetMultiParameter(0)) != nullptr ||
               ZeArpEditor::Find(plugin->GetArp()) != nullptr ||
               ZeParamLockEditor::Find(plugin->GetParamLock()) != nullptr ||
               ZeMIDISettingsWindow::Find(plugin) != nullptr;
    }
};

/// The sections of the parts' windows, in the order the full manual gives them.
const char* const kPartSections[] = {"Modulator editor", "MultiParameter editor", "Arpeggiator editor",
                                     "Parameter lock editor", "MIDI editor"};
} // namespace plugindoctest

using namespace plugindoctest;

TEST(ZePluginDocumentationTest, TheManualHasTheMainViewTheEditViewTheEditorWindowsAndEveryDevice)
{
    Scope scope(1);
    DeviceEditor rig(true);
    ASSERT_NE(rig.editor, nullptr);
    const ZeString help = rig.editor->help;
    Shots shots(*rig.plugin);
    const Page page = WritePage(*rig.editor);
    ASSERT_TRUE(scope.errors.empty()) << scope.errors[0];
    const std::string& html = page.html;

    // The sections in their order: the main view (with the devices' text), the edit view, the
    // full manual's windows, then the second and third device.
    const size_t main = Heading(html, "DeviceTest");
    const size_t edit = Heading(html, "Edit mode");
    const size_t presets = Heading(html, "Preset selector");
    const size_t settings = Heading(html, "Plugin settings");
    const size_t bright = Heading(html, "Bright");
    const size_t wide = Heading(html, "Wide");
    for (const size_t at : {main, edit, presets, settings, bright, wide})
        ASSERT_NE(at, std::string::npos) << html;
    EXPECT_LT(main, edit);
    EXPECT_LT(edit, presets);
    EXPECT_LT(presets, settings);
    EXPECT_LT(settings, bright);
    EXPECT_LT(bright, wide);
    EXPECT_LT(Heading(html, "Warm"), edit) << "the first device is the main view";
    // The main view's own text ends with the devices' text (the edit button's section follows).
    const size_t firstButton = html.find("<h6>", main);
    EXPECT_NE(html.substr(main, firstButton - main).find(kDevicesText), std::string::npos) << html;
    EXPECT_NE(html.find("shows the whole engine of the plugin", edit), std::string::npos);
    // The main view describes the devices' controls: the device documentation option is set.
    EXPECT_NE(html.find("Device selector", main), std::string::npos);

    // Captures: the Easy screen of the first device, the edit view, then each further device on
    // its Easy screen (the windows between them are not the editor).
    ASSERT_GE(shots.shots.size(), 4u);
    EXPECT_EQ(shots.shots.front().device, 0);
    EXPECT_FALSE(shots.shots.front().editMode);
    EXPECT_TRUE(shots.shots.front().devicesHelp) << "the main view's help tells of the devices";
    bool sawEdit = false;
    for (const auto& shot : shots.shots)
        sawEdit = sawEdit || shot.editMode;
    EXPECT_TRUE(sawEdit);
    EXPECT_EQ(shots.shots[shots.shots.size() - 2].device, 1);
    EXPECT_EQ(shots.shots.back().device, 2);
    EXPECT_FALSE(shots.shots.back().editMode);

    // Each device's section opens with its own picture of the whole editor, and they differ.
    const std::string brightPicture = PictureAfter(html, bright);
    const std::string widePicture = PictureAfter(html, wide);
    const std::string mainPicture = PictureAfter(html, main);
    ASSERT_FALSE(brightPicture.empty());
    ASSERT_NE(brightPicture, widePicture);
    ZeBitmap a;
    ZeBitmap b;
    ZeBitmap m;
    a.LoadPNGFile(ZeString::FromUTF8((page.folder / "images" / brightPicture).c_str()));
    b.LoadPNGFile(ZeString::FromUTF8((page.folder / "images" / widePicture).c_str()));
    m.LoadPNGFile(ZeString::FromUTF8((page.folder / "images" / mainPicture).c_str()));
    EXPECT_EQ(a.GetWidth(), rig.editor->size.width);
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    bool differ = false;
    for (int32_t y = 0; y < a.GetHeight() && !differ; ++y)
        for (int32_t x = 0; x < a.GetWidth() && !differ; ++x)
            differ = a.GetRow(y)[x] != b.GetRow(y)[x];
    EXPECT_TRUE(differ) << "the sections of two devices show the same picture";
    if (const char* keep = std::getenv("ZE_KEEP_DOCUMENTATION"))
        fs::copy(page.folder, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    // The editor is back as it was: its help, its marks, open; the last device stays applied.
    EXPECT_EQ(rig.editor->help, help);
    EXPECT_TRUE(rig.editor->flags.documentChildren);
    EXPECT_TRUE(rig.editor->flags.helpCountsForParent);
    EXPECT_TRUE(rig.editor->IsVisibleWithParents(true));
    EXPECT_EQ(rig.plugin->GetAppliedDevice(), 2);
    EXPECT_EQ(ZeAudioPluginEditor::Of(rig.plugin)->GetPluginSettingsWindow(), nullptr);
}

TEST(ZePluginDocumentationTest, WithoutTheDeviceOptionTheMainViewIsAPictureAndNoDeviceHasASection)
{
    struct Case
    {
        const char* name;
        int32_t doc;
        bool editorWindows;
    };
    for (const Case c : {Case{"full manual", 1, true}, Case{"introduction", 2, false}})
    {
        SCOPED_TRACE(c.name);
        Scope scope(c.doc);
        DeviceEditor rig(false);
        const Page page = WritePage(*rig.editor);
        ASSERT_TRUE(scope.errors.empty()) << scope.errors[0];
        const size_t main = Heading(page.html, "DeviceTest");
        const size_t edit = Heading(page.html, "Edit mode");
        ASSERT_NE(main, std::string::npos) << page.html;
        ASSERT_NE(edit, std::string::npos) << page.html;
        // The devices' controls are left out of the main view, but the edit view describes its own.
        EXPECT_EQ(page.html.substr(main, edit - main).find("Device selector"), std::string::npos) << page.html;
        EXPECT_EQ(Heading(page.html, "Bright"), std::string::npos);
        EXPECT_EQ(Heading(page.html, "Preset selector") != std::string::npos, c.editorWindows);
        EXPECT_EQ(rig.plugin->GetAppliedDevice(), 0);
        EXPECT_TRUE(rig.editor->flags.documentChildren) << "the edit view's step sets the mark again";
    }
}

TEST(ZePluginDocumentationTest, ASecondDeviceRunWhileOneRunsReturnsAtOnce)
{
    Scope scope(1);
    DeviceEditor first(true);
    DeviceEditor second(true);
    second.plugin->SetName(ZeString("DeviceTestB"));
    ASSERT_EQ(second.plugin->GetAppliedDevice(), 0);
    struct Attempt
    {
        DeviceEditor& first;
        DeviceEditor& second;
        ZeDocumentationContext context;
        int32_t tried = 0;
    } attempt{first, second, {}, 0};
    ZeEventReceiver receiver;
    ZeWindows::OnDocumentWindow().AddHandler(
        &receiver,
        [&attempt](ZeControlEventArgs& args)
        {
            if (args.control != attempt.first.editor || attempt.first.plugin->GetAppliedDevice() < 1)
                return;
            ++attempt.tried;
            ZeAudioPluginEditor::Of(attempt.second.plugin)->DocumentDevices(*attempt.second.editor, &attempt.context);
        });
    WritePage(*first.editor);
    ZeWindows::OnDocumentWindow().RemoveHandlersOf(&receiver);
    EXPECT_EQ(attempt.tried, 2);
    EXPECT_EQ(second.plugin->GetAppliedDevice(), 0) << "the second run switched devices";
    EXPECT_EQ(attempt.context.writtenSections.Count(), 0);
    EXPECT_TRUE(scope.errors.empty());
}

TEST(ZePluginDocumentationTest, OutsideADocumentationRunTheStepsDoNothing)
{
    Scope scope(0);
    DeviceEditor rig(true);
    const ZeString help = rig.editor->help;
    Shots shots(*rig.plugin);
    const Page page = WritePage(*rig.editor);
    EXPECT_EQ(Heading(page.html, "Edit mode"), std::string::npos);
    EXPECT_EQ(Heading(page.html, "Bright"), std::string::npos);
    EXPECT_TRUE(shots.shots.empty()) << "plain mode fires no preparation";

    // In a documentation mode, but with no window being documented: a reset of the editor (as the
    // user's reset of the window state) and direct calls change nothing either.
    ZeGetGlobalSettings().doc = 1;
    rig.plugin->GetDeviceView().deviceEditMode = true;
    ZeAudioPluginEditor::Of(rig.plugin)->ActualiseDevicePanel(false);
    rig.editor->ResetState();
    ZeAudioPluginEditor::Of(rig.plugin)->DocumentEditors(nullptr);
    EXPECT_TRUE(rig.plugin->GetDeviceView().deviceEditMode);
    EXPECT_EQ(rig.editor->help, help);
    EXPECT_TRUE(rig.editor->flags.documentChildren);
    ZeDocumentationContext context;
    ZeAudioPluginEditor::Of(rig.plugin)->DocumentDevices(*rig.editor, &context);
    EXPECT_EQ(rig.plugin->GetAppliedDevice(), 0);
    EXPECT_EQ(context.writtenSections.Count(), 0) << "a device run without a page";
}

TEST(ZePluginDocumentationTest, TheMultibandEditorDocumentsItsBandMenuAsAPopup)
{
    for (const int32_t doc : {0, 1})
    {
        SCOPED_TRACE(doc);
        Scope scope(doc);
        auto* plugin = new ZeMBTestPlugin(3, false);
        ZeTestHost host(plugin);
        plugin->SetName(ZeString("MBTest"));
        plugin->ShowEditor();
        ZeControl* editor = ZeAudioPluginEditor::Of(plugin)->GetEditorWindow();
        ASSERT_NE(editor, nullptr);
        const int32_t windowsBefore = scope.module.GetRootWindow()->children.Count();
        // The menu is built for no band: no band shows as expanded (none is).
        std::vector<bool> expandShown;
        ZeEventReceiver receiver;
        ZeWindows::OnDocumentWindow().AddHandler(
            &receiver,
            [&expandShown](ZeControlEventArgs& args)
            {
                if (auto* menu = dynamic_cast<ZeBandMenu*>(args.control))
                {
                    auto* expand = dynamic_cast<ZeButton*>(menu->FindControl("Expand"));
                    expandShown.push_back(expand != nullptr && expand->IsSwitched());
                }
            });
        const Page page = WritePage(*editor);
        ZeWindows::OnDocumentWindow().RemoveHandlersOf(&receiver);
        EXPECT_EQ(expandShown, std::vector<bool>(doc != 0 ? 1 : 0, false));
        ASSERT_TRUE(scope.errors.empty()) << scope.errors[0];
        const size_t menu = page.html.find("src=\"images/BandMenu");
        EXPECT_EQ(menu != std::string::npos, doc != 0) << page.html;
        if (menu != std::string::npos)
        {
            const size_t block = page.html.rfind("<div class=\"subwindow\">", menu);
            EXPECT_NE(block, std::string::npos);
            EXPECT_NE(page.html.find("Band management", block), std::string::npos);
            EXPECT_TRUE(fs::exists(page.folder / "images" / "BandMenu.png"));
        }
        EXPECT_EQ(ZeAudioPluginMBEditor::Of(*plugin).GetBandMenu(), nullptr)
            << "the user's band menu is not the documented one";
        EXPECT_EQ(scope.module.GetRootWindow()->children.Count(), windowsBefore) << "the documented menu stayed";
        plugin->DestroyPluginWindow();
    }
}

TEST(ZePluginDocumentationTest, TheFullManualShowsTheModulationPartsWindowsAndAModulatorAtWork)
{
    struct Case
    {
        const char* name;
        int32_t doc;
        bool fullManual;
    };
    for (const Case c : {Case{"full manual", 1, true}, Case{"introduction", 2, false}})
    {
        SCOPED_TRACE(c.name);
        Scope scope(c.doc);
        ModulationEditor rig;
        ASSERT_NE(rig.editor, nullptr);
        ZeLFO& modulator = rig.FirstModulator();
        ASSERT_FALSE(modulator.Enabled.IsOn());
        ASSERT_EQ(modulator.GetLinkCount(), 0);
        const int32_t windowsBefore = scope.module.GetRootWindow()->children.Count();
        // What the main view's picture shows: the editor captured with the first modulator at work.
        struct Shots
        {
            ModulationEditor& rig;
            std::vector<std::pair<bool, int32_t>> onAndLinks;
        } shots{rig, {}};
        ZeEventReceiver receiver;
        ZeWindows::OnDocumentWindow().AddHandler(&receiver,
                                                 [&shots](ZeControlEventArgs& args)
                                                 {
                                                     ZeLFO& first = shots.rig.FirstModulator();
                                                     if (args.control == shots.rig.editor)
                                                         shots.onAndLinks.emplace_back(first.Enabled.IsOn(),
                                                                                       first.GetLinkCount());
                                                 });
        const Page page = WritePage(*rig.editor);
        ZeWindows::OnDocumentWindow().RemoveHandlersOf(&receiver);
        ASSERT_TRUE(scope.errors.empty()) << scope.errors[0];
        ASSERT_FALSE(shots.onAndLinks.empty());
        EXPECT_EQ(shots.onAndLinks.front(), std::make_pair(c.fullManual, c.fullManual ? 1 : 0));

        // Each window has its section with its own picture, after the main view and in order.
        size_t previous = Heading(page.html, "ModulationTest");
        ASSERT_NE(previous, std::string::npos) << page.html;
        for (const char* section : kPartSections)
        {
            SCOPED_TRACE(section);
            const size_t at = Heading(page.html, section);
            EXPECT_EQ(at != std::string::npos, c.fullManual) << page.html;
            if (at == std::string::npos)
                continue;
            EXPECT_GT(at, previous);
            const std::string picture = PictureAfter(page.html, at);
            ASSERT_FALSE(picture.empty());
            EXPECT_TRUE(fs::exists(page.folder / "images" / picture));
            previous = at;
        }
        // Of the sixteen main controllers only the first one's switcher has its section.
        if (c.fullManual)
        {
            const std::string switcher = "defines the MIDI controller associated to this Main controller.";
            size_t count = 0;
            for (size_t at = page.html.find(switcher); at != std::string::npos; at = page.html.find(switcher, at + 1))
                ++count;
            EXPECT_EQ(count, 1u);
        }
        // No part's editor is reported missing ("Modulator editor not available." and its kin);
        // help texts may say "not available" of other things.
        EXPECT_EQ(page.html.find(" editor not available."), std::string::npos);
        if (const char* keep = std::getenv("ZE_KEEP_DOCUMENTATION"); keep != nullptr && c.fullManual)
            fs::copy(page.folder, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

        // The modulator's link: the first host parameter over its full range, an interval.
        if (c.fullManual)
        {
            const ZeParameterLink* link = modulator.GetLink(0);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->GetTargetIndex(), 0);
            EXPECT_DOUBLE_EQ(link->m_value.GetValue(), 0.0);
            EXPECT_DOUBLE_EQ(link->m_maxValue.GetValue(), 1.0);
            EXPECT_EQ(link->m_rangeMode, static_cast<int32_t>(ZeRangeMode::Interval));
        }
        // The multiparameter and the lock were linked for their windows, which all went again; the
        // multiparameter's target is the plug-in's first own parameter, past the multiparameters'.
        ZeMultiParameter& multi = *ZePluginModulation(*rig.plugin).GetMultiParameter(0);
        EXPECT_EQ(multi.GetLinkCount(), c.fullManual ? 1 : 0);
        if (c.fullManual && multi.GetLinkCount() == 1)
        {
            EXPECT_EQ(rig.plugin->GetRecord(multi.GetLink(0)->GetTargetIndex())->parameter, &rig.plugin->gain);
        }
        EXPECT_EQ(rig.plugin->GetParamLock()->GetLinkCount(), c.fullManual ? 1 : 0);
        EXPECT_FALSE(rig.AnyPartWindowOpen());
        EXPECT_EQ(scope.module.GetRootWindow()->children.Count(), windowsBefore);

        // What the run changed is undone as the user undoes an edit: one step for the main view's
        // modulator, one for the links the windows needed.
        int32_t steps = 0;
        for (; rig.plugin->CanUndo() && steps < 8; ++steps)
            rig.plugin->Undo();
        EXPECT_EQ(steps, c.fullManual ? 2 : 0);
        EXPECT_FALSE(rig.FirstModulator().Enabled.IsOn());
        EXPECT_EQ(rig.FirstModulator().GetLinkCount(), 0);
        EXPECT_EQ(ZePluginModulation(*rig.plugin).GetMultiParameter(0)->GetLinkCount(), 0);
        // The lock keeps its links through undo steps, as through every partial load.
        EXPECT_EQ(rig.plugin->GetParamLock()->GetLinkCount(), c.fullManual ? 1 : 0);
    }
}

TEST(ZePluginDocumentationTest, AModulationWindowThatCannotBeMadeEndsTheRunWithItsMessage)
{
    struct Case
    {
        const char* name;
        void (*spoil)(ModulationEditor& rig);
        const char* message;
    };
    const Case cases[] = {
        // A plug-in that blocks editing opens no multiparameter window.
        {"multiparameter", [](ModulationEditor& rig) { ZeAudioPluginEditor::Of(*rig.plugin).SetEditingBlocked(true); },
         "MultiParameter editor not available."},
        // A learning lock only ends its learning.
        {"parameter lock", [](ModulationEditor& rig) { rig.plugin->GetParamLock()->StartLearn(false); },
         "ParamLock editor not available."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scope scope(1);
        ModulationEditor rig;
        c.spoil(rig);
        std::string message;
        try
        {
            WritePage(*rig.editor);
        }
        catch (const ZeException& e)
        {
            message = e.GetMessage().ToUTF8();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_FALSE(rig.AnyPartWindowOpen());
        EXPECT_TRUE(rig.editor->IsVisibleWithParents(true));
    }
}
