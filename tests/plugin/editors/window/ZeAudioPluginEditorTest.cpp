// Tests of a plug-in's editor on the headless window system: the window's life under the editor
// lock, the generic parameter editor's tree and layout hints, the range help, the caption buttons
// per feature set, the parameter context menu, dropped settings files, and a rebuild and a teardown
// while blocks run on another thread.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeRepeaterButton.h"
#include "controls/lists/ZeTreeControl.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZeCaptionPanel.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/panels/ZeParameterSelectorWindow.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeClipboard.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/editors/ZeModulationEditorKit.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeEditorKit.h"
#include "plugin/core/ZePluginPart.h"
#include "plugin/editors/modulation/ZeModulationEditor.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/panel/ZePluginEditorPanel.h"
#include "plugin/editors/panel/ZePluginPiano.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeTabParameter.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "style/ZeVellumar.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeObservingEditorKit.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeEditorKitScope.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
/// The plug-in with the compact caption form of its toolbar (channel mode, MIDI, copy and paste on
/// the caption), the form these tests look at; the full toolbar has tests of its own.
template <class Plugin> Plugin* Compact(Plugin* plugin)
{
    // The flag changes before the editor exists: the tests call this on the plug-in before they
    // show an editor, so the first build already sees the compact form. The pointer comes back in
    // its own type, so the call can wrap a new expression and the result can still be used as the
    // concrete test class.
    plugin->GetEditorOptions().showToolbar = false;
    return plugin;
}

/// A GUI module on the headless window system that the plug-ins' editors open in.
struct AudioPluginEditorEditorScope : stylescopetest::ModuleScope
{
    // The module pointer is a static of the editor class, so it counts for every plug-in of the
    // process and not for one host. The tests declare the scope before their ZeTestHost; locals go
    // in reverse order, so the plug-in and its editor are gone before the module is withdrawn.
    AudioPluginEditorEditorScope() { ZeAudioPluginEditor::s_editorModule = &module; }
    // The body runs before the base class and its module are destroyed, so the static never points
    // at a module that no longer exists. Leaving it null also gives later tests a known start: the
    // test of a failed GUI start needs a process without a module.
    ~AudioPluginEditorEditorScope() { ZeAudioPluginEditor::s_editorModule = nullptr; }
};

// Searches depth first, the control itself before its children, and returns the first match.
// Hidden controls are found too, unlike in Tree, so a hit proves that a control was built and not
// that it shows. Caption buttons are kept in a list of their own, captionButtons, which this walk
// does not read; AudioPluginEditorCaptionById searches that one.
ZeControl* AudioPluginEditorFind(ZeControl* control, const std::string& id)
{
    // A null start gives a null result, so a lookup below a window or panel that was never made
    // ends in the test's own null check instead of a crash.
    if (control == nullptr)
        return nullptr;
    // The comparison is exact, including case. If a parent and one of its descendants had the same
    // id, the parent would win because it is tested first.
    if (control->id.ToUTF8() == id)
        return control;
    for (ZeControl* child : control->children)
        if (ZeControl* found = AudioPluginEditorFind(child, id))
            return found;
    return nullptr;
}

/// The ids of the subtree, depth first, in a line ("a(b c)"), without the scroll bars and the
/// controls that carry no id.
std::string Tree(ZeControl* control)
{
    // The control given by the caller is written without any check, so a root that is hidden or
    // has no id still starts the line. The visibility and id checks below apply to descendants.
    std::string out = control->id.ToUTF8();
    std::string inner;
    for (ZeControl* child : control->children)
    {
        // Skipping a child skips everything below it as well. A named control inside an unnamed or
        // hidden one is therefore missing from the line, even though AudioPluginEditorFind would
        // reach it.
        if (child->id.IsEmpty() || !child->flags.visible)
            continue;
        if (!inner.empty())
            inner += ' ';
        inner += Tree(child);
    }
    // The parentheses appear only around listed children. A container p with children a and b
    // gives "p(a b)", while one with nothing to list gives plain "p"; the sine plug-in's empty top
    // container is recognised by that.
    if (!inner.empty())
        out += "(" + inner + ")";
    return out;
}

std::vector<std::string> AudioPluginEditorCaptionIds(ZeControl* window)
{
    // The order of the result is the order in the window's own list. A button without an id stands
    // as its text in angle brackets, such as "<Active>", and one with neither id nor text as "<>".
    // Hidden buttons are listed too, which is why MissingFiles appears in the expected rows
    // although it does not show.
    std::vector<std::string> ids;
    for (ZeCaptionButton* button : window->captionButtons)
        ids.push_back(button->id.IsEmpty() ? "<" + button->content.GetText().ToUTF8() + ">" : button->id.ToUTF8());
    return ids;
}

// Declared ahead because the caption button tests use it long before its definition, which follows
// in a later unnamed namespace of this file. Both blocks are the same namespace within one
// translation unit, so the two declarations mean the same function.
ZeCaptionButton* AudioPluginEditorCaptionById(ZeControl* window, const std::string& id);

// RecordBox is a free function without an object to write to, so the texts land in this global. A
// test that installs the hook clears the list first, or it would count boxes of an earlier test.
std::vector<std::string> g_boxes;
void RecordBox(const ZeMessageBoxRequest& request)
{
    g_boxes.push_back(request.text);
}

/// A plug-in with the layout hints the generic editor reads: a value before any group, a group
/// with two values (one with a label, spanning two cells), a tab with a page, and a hidden value.
class HintsPlugin : public ZeAudioPlugin
{
public:
    HintsPlugin()
    {
        // The order of the setup calls below is the order in which the editor meets the
        // parameters, and the layout depends on it: what comes before the group goes to the top
        // container, what follows the group goes into it, and what follows the tab goes onto the
        // tab's page.
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        top.SetupRange(this, ZeString("Top"), ZeString(), ZeString("<name>Top</name> level."), -24.0, 24.0, 0.0);
        group.Setup(this, ZeString("Main Group"), ZeString(), ZeString(), false);
        // This flag is what gives the group its enable button; the layout test checks that the
        // button exists and is owned by the group's control.
        group.SetLayoutFlags(ZeGroupParameter::kEnableButton);
        // The count is in parameters and not in grid cells. Each parameter takes a label cell and
        // a control cell, so 3 here becomes a grid of 6 columns.
        group.SetColumnCount(3);
        first.SetupRange(this, ZeString("First"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        second.SetupRange(this, ZeString("Second"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        // The bit is or-ed in, so the flags that SetupRange left stay as they are. The layout test
        // then expects a "SecondLabel" control in the group.
        second.SetControlFlags(static_cast<uint8_t>(second.GetControlFlags() | 0x04));
        second.SetControlKind(0x02);
        second.editorHints.columnSpan = 2;
        // This asks for a gap behind the control, which the layout test finds in the group under
        // the id "spacer".
        second.editorHints.spacerAfter = true;
        tab.Setup(this, ZeString("Page One"), ZeString(), ZeString(), 0);
        paged.SetupRange(this, ZeString("Paged"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
        hidden.SetupRange(this, ZeString("Hidden"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
        // The parameter stays a full parameter of the plug-in. The hint only keeps the generic
        // editor from making a control, so its main control stays null.
        hidden.editorHints.hiddenInEditor = true;
    }
    // The parameters are members of this class, so they are already destroyed when the base class
    // destructor runs. Clearing them has to happen here, while they still exist.
    ~HintsPlugin() override { ClearParameters(); }
    void ProcessBasicPlugin(float**, float**, int32_t) override {}

    ZeDoubleParameter top{ZeDoubleLaw::Plain};
    ZeGroupParameter group;
    ZeDoubleParameter first{ZeDoubleLaw::Percent};
    ZeDoubleParameter second{ZeDoubleLaw::Percent};
    ZeTabParameter tab;
    ZeDoubleParameter paged{ZeDoubleLaw::Percent};
    ZeDoubleParameter hidden{ZeDoubleLaw::Percent};
};
} // namespace

// [SECTION] window life ---------------------------------------------------------------------------------

TEST(ZeAudioPluginEditorTest, ShowEditorBuildsTheWindowOnceAndDestroyForgetsEveryPointer)
{
    AudioPluginEditorEditorScope scope;
    // The plug-in is made with new and handed to the host; the tests keep only a reference or raw
    // pointer to it and never delete it themselves.
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    plugin.ShowEditor();
    ZeAudioPluginWindow* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(plugin.IsEditorShown());
    EXPECT_TRUE(plugin.HasEditorWindow());
    EXPECT_EQ(window->GetPlugin(), &plugin);
    EXPECT_TRUE(window->flags.layoutLive) << "painting is held only while the contents are built";
    // A window present already: CreateEditor changes nothing.
    EXPECT_TRUE(plugin.CreateEditor());
    // The same pointer before and after shows that the second CreateEditor reported success for
    // the window that was there and did not replace it.
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), window);
    ASSERT_NE(ZeAudioPluginEditor::Of(plugin).GetParameterEditor(), nullptr);
    // Two independent routes have to meet: the link stored with the parameter and the search for
    // the id in the window. If a build made the control but did not link it, value changes would
    // have no control to go to, and only this comparison would tell.
    EXPECT_EQ(ZeParameterControls::GetMainControl(plugin.gain), AudioPluginEditorFind(window, "Gain"));

    // This takes down the window and its contents while the plug-in lives on. The editor object
    // can still be asked through Of afterwards, so the pointers it keeps to the panel and the
    // buttons must be null rather than stale.
    plugin.DestroyPluginWindow();
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetParameterEditor(), nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetBypassButton(), nullptr);
    EXPECT_EQ(ZeParameterControls::GetMainControl(plugin.gain), nullptr);
    // The editor's handler left the plug-in's layout event with the panel.
    ZePluginEventArgs args;
    // No expectation follows, since reaching the end is the test. A handler still registered for
    // the removed panel would now run on a destroyed object.
    plugin.OnParameterLayoutChanged.ExecuteImmediately(args);
}

// A rebuild replaces what is inside the window and keeps the window object, so a host or caller
// that holds the window pointer can go on using it. The links from parameters to controls have to
// be renewed, because the old controls are gone.
TEST(ZeAudioPluginEditorTest, ReCreateRebuildsTheContentsInTheSameWindow)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    plugin.ShowEditor();
    ZeAudioPluginWindow* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    ZePluginEditorPanel* before = ZeAudioPluginEditor::Of(plugin).GetParameterEditor();
    // Taken before the rebuild, so the later comparison catches a build that adds a second set of
    // caption buttons to the surviving window.
    const size_t buttons = window->captionButtons.Count();
    EXPECT_TRUE(ZeAudioPluginEditor::Of(plugin).ReCreatePluginWindow(true));
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), window);
    EXPECT_NE(ZeAudioPluginEditor::Of(plugin).GetParameterEditor(), nullptr);
    EXPECT_EQ(static_cast<size_t>(window->captionButtons.Count()), buttons) << "no caption button twice";
    // The link has to name the Gain control that is in the window now. A link left over from the
    // first build would differ from what the search finds.
    EXPECT_EQ(ZeParameterControls::GetMainControl(plugin.gain), AudioPluginEditorFind(window, "Gain"));
    (void)before;
    // Without a window a rebuild creates one.
    plugin.DestroyPluginWindow();
    // The call succeeds without a window too and takes the creating path. Callers therefore need
    // not ask first whether an editor is open.
    EXPECT_TRUE(ZeAudioPluginEditor::Of(plugin).ReCreatePluginWindow(false));
    EXPECT_NE(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), nullptr);
}

// The two entry points fail differently: CreateEditor answers false, which a host can handle,
// while ShowEditor raises. The message box must come up for the first failure and stay away for
// the next two attempts, so that a host that asks repeatedly does not flood the user.
TEST(ZeAudioPluginEditorTest, AFailedGuiStartIsReportedOnceThenShowEditorRaises)
{
    g_boxes.clear();
    ZeMessageBoxHook previous = ZeMessageBox::SetHook(&RecordBox);
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    // No GUI module anywhere: the start fails.
    ZeAudioPluginEditor::s_editorModule = nullptr;
    EXPECT_FALSE(plugin.CreateEditor());
    EXPECT_FALSE(plugin.CreateEditor());
    try
    {
        plugin.ShowEditor();
        // Reached only if ShowEditor returned normally. Without this line a ShowEditor that
        // silently did nothing would pass, because the checks in the handler would simply not run.
        ADD_FAILURE() << "ShowEditor must raise";
    }
    catch (const ZeException& failure)
    {
        EXPECT_EQ(failure.GetMessage().ToUTF8(), "Cannot display plugin editor.");
    }
    // The previous hook goes back before the first ASSERT. A failed ASSERT leaves the test
    // function at once, and RecordBox would then stay installed for the tests that follow.
    ZeMessageBox::SetHook(previous);
    // Three attempts were made, two CreateEditor and one ShowEditor, and one box is expected. The
    // size has to be asserted before g_boxes[0] is read, since an empty vector has no element 0.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Could not load the required resources. The software hasn't been installed correctly. "
                          "Please reinstall the software and contact our support if that doesn't help.");
}

TEST(ZeAudioPluginEditorTest, WithoutAnInstalledEditorThePluginIsHeadless)
{
    // A program that links no editor library: the plug-in runs, takes notifications and stores as
    // before, and only ShowEditor fails.
    AudioPluginEditorEditorScope scope;
    // The installed kit is shared by the whole process, so it is remembered here and put back
    // below. Otherwise the tests after this one would run without editors.
    const ZeEditorKit* installed = ZeEditorKit::GetInstalled();
    {
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
        // After the host's entry, which installs the editors.
        ZeEditorKit::Install(nullptr);
        // EnsureEditor returns a reference and so has to supply an object even without a kit. The
        // failed cast shows that it is some other implementation of the interface, which the calls
        // below then exercise.
        ZeAudioPluginEditorInterface& editor = plugin.EnsureEditor();
        EXPECT_EQ(dynamic_cast<ZeAudioPluginEditor*>(&editor), nullptr);
        EXPECT_FALSE(plugin.CreateEditor());
        EXPECT_FALSE(plugin.HasEditorWindow());
        EXPECT_EQ(editor.GetEditorWindow(), nullptr);
        // Changing a value and announcing it must work with no controls to update; these two lines
        // only have to return.
        plugin.gain.SetValue(0.25);
        plugin.NotifyValuesChanged();
        // Answering false tells the caller that no menu was opened, so a request for one does not
        // have to be guarded.
        EXPECT_FALSE(plugin.ShowParameterMenu(0, nullptr));
        try
        {
            plugin.ShowEditor();
            ADD_FAILURE() << "ShowEditor must raise";
        }
        catch (const ZeException& failure)
        {
            EXPECT_EQ(failure.GetMessage().ToUTF8(), "Cannot display plugin editor.");
        }
        // Removing a window that was never made must be harmless, and afterwards the plug-in
        // reports no editor object at all.
        plugin.DestroyPluginWindow();
        EXPECT_EQ(plugin.GetEditor(), nullptr);
    }
    // The kit returns only after the block has ended and the headless plug-in's host is gone. The
    // second host then shows that the kit is asked when an editor is made: the same plug-in class
    // now gets a ZeAudioPluginEditor.
    ZeEditorKit::Install(installed);
    // The installed kit makes the plug-in editor again.
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    EXPECT_NE(dynamic_cast<ZeAudioPluginEditor*>(&host.plugin().EnsureEditor()), nullptr);
}

TEST(ZeAudioPluginEditorTest, HidingKeepsTheControlsAndShowingAgainReusesThem)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    plugin.ShowEditor();
    // This pointer is compared after the hide and show. Hiding gives up the native window only, so
    // the control tree with its parameter links must stay the same objects.
    ZeControl* knob = ZeParameterControls::GetMainControl(plugin.gain);
    plugin.SetEditorShown(false);
    EXPECT_FALSE(plugin.IsEditorShown());
    // The window object is still there to be asked, while its native counterpart is gone. That is
    // the difference between hiding and DestroyPluginWindow, after which GetPluginWindow answers
    // null.
    EXPECT_FALSE(ZeAudioPluginEditor::Of(plugin).GetPluginWindow()->flags.hasNativeWindow);
    plugin.ShowEditor();
    EXPECT_EQ(ZeParameterControls::GetMainControl(plugin.gain), knob);
    EXPECT_TRUE(plugin.IsEditorShown());
}

// A host that shows the editor itself asks for the native window as a child (not visible yet) and
// then marks the editor shown; without the child flag the window shows at once.
TEST(ZeAudioPluginEditorTest, TheNativeWindowStartsVisibleOnlyWithoutTheChildFlag)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    // The order matters for this check: nothing has shown an editor yet, and the call must not
    // create one on the side.
    plugin.CreateEditorNativeWindow(false);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), nullptr) << "nothing without an editor window";
    plugin.ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    ASSERT_NE(window, nullptr);
    // ShowEditor has made a native window already, so it is taken away again. Only then can the
    // next call be seen to make one.
    plugin.SetEditorShown(false);
    ASSERT_FALSE(window->flags.hasNativeWindow);
    // With the child flag the native window exists while the visible flag is still off.
    // SetEditorShown(true) then completes the pair in the order a hosting program uses: create
    // first, show second.
    plugin.CreateEditorNativeWindow(true);
    EXPECT_TRUE(window->flags.hasNativeWindow);
    EXPECT_FALSE(window->flags.visible) << "the host shows a child window itself";
    plugin.SetEditorShown(true);
    EXPECT_TRUE(plugin.IsEditorShown());
    plugin.SetEditorShown(false);
    EXPECT_FALSE(window->flags.hasNativeWindow);
    // The same call with false makes the window and sets it visible in one go. The editor was
    // hidden just before, so both flags come from this call alone.
    plugin.CreateEditorNativeWindow(false);
    EXPECT_TRUE(window->flags.hasNativeWindow);
    EXPECT_TRUE(window->flags.visible);
}

// A host that placed the editor in a window of its own gets it back out of that window when the
// editor is hidden, before its native window goes; shown again, the editor is a free window.
TEST(ZeAudioPluginEditorTest, HidingTakesTheEditorOutOfTheHostsWindow)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    plugin.ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    // Placing the window in a host window sets the embedded flag. The test asserts that flag
    // first, because the later check that it is off would otherwise prove nothing.
    window->SetHostWindow(0x4200001);
    ASSERT_TRUE(window->flags.embedded);
    // The headless system logs each parent it is given, and SetHostWindow above may have added
    // one. After the clearing, the log holds only what hiding does.
    scope.system->parentsGiven.clear();
    plugin.SetEditorShown(false);
    // Exactly one change of parent, to 0, is expected. Comparing the whole list also catches a
    // hide that sets a parent twice or leaves the parent alone.
    EXPECT_EQ(scope.system->parentsGiven, std::vector<ZeNativeWindowId>{0});
    EXPECT_FALSE(window->flags.embedded);
    EXPECT_FALSE(window->flags.hasNativeWindow);
    plugin.ShowEditor();
    EXPECT_FALSE(window->flags.embedded);
    // The flag and the behaviour are checked separately: a window that is out of the host but
    // still refuses to be moved would not be a free window.
    EXPECT_TRUE(window->IsMovable());
}

// [SECTION] generic editor --------------------------------------------------------------------------------

TEST(ZeAudioPluginEditorTest, PanelTreeOfTheTestPlugins)
{
    AudioPluginEditorEditorScope scope;
    {
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        host.plugin().ShowEditor();
        ZeControl* panel =
            AudioPluginEditorFind(ZeAudioPluginEditor::Of(host.plugin()).GetPluginWindow(), "PluginEditor");
        ASSERT_NE(panel, nullptr);
        // Gain and SideMix are the plug-in's own parameters. Its standard ones, such as bypass,
        // are missing from the line because the caption row shows them. The string fixes order and
        // nesting at once, so a changed container or an extra named control shows up here.
        EXPECT_EQ(Tree(panel), "PluginEditor(FillContainer(PluginBasicEditor_TopContainer(Gain SideMix)))");
    }
    {
        ZeTestHost host(Compact(new ZeSineTestPlugin()));
        host.plugin().ShowEditor();
        ZeControl* panel =
            AudioPluginEditorFind(ZeAudioPluginEditor::Of(host.plugin()).GetPluginWindow(), "PluginEditor");
        ASSERT_NE(panel, nullptr);
        // Only standard parameters, which the caption buttons show: an empty top container.
        EXPECT_EQ(Tree(panel), "PluginEditor(FillContainer(PluginBasicEditor_TopContainer))");
    }
}

TEST(ZeAudioPluginEditorTest, LayoutFollowsTheParameterHints)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new HintsPlugin()));
    auto& plugin = static_cast<HintsPlugin&>(host.plugin());
    plugin.ShowEditor();
    ZeControl* panel = AudioPluginEditorFind(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), "PluginEditor");
    ASSERT_NE(panel, nullptr);
    // The searches below start from the top container, the group or the tab set and not from the
    // window. That way they prove where a control was put and not merely that it exists.
    ZeControl* top = AudioPluginEditorFind(panel, "PluginBasicEditor_TopContainer");
    ASSERT_NE(top, nullptr);
    EXPECT_NE(AudioPluginEditorFind(top, "Top"), nullptr)
        << "parameters before the first group go into the top container";
    EXPECT_NE(AudioPluginEditorFind(panel, "4"), nullptr) << "the gap between the top container and the first group";
    ZeControl* group = AudioPluginEditorFind(panel, "GroupMainGroup");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(ZeParameterControls::GetMainControl(plugin.group), group);
    // Three parameters to a row, each a label cell and a control cell.
    ZeLayoutGrid* grid = nullptr;
    // A group can have several layouts, and only one of them is the grid. The loop keeps the last
    // one that casts; none at all leaves null, which the ASSERT reports.
    for (ZeLayout* layout : group->layouts)
        if (auto* g = dynamic_cast<ZeLayoutGrid*>(layout))
            grid = g;
    ASSERT_NE(grid, nullptr);
    // SetColumnCount(3) counted parameters: 3 times a label cell and a control cell makes 6 grid
    // columns.
    EXPECT_EQ(grid->GetColumns(), 6);
    EXPECT_NE(AudioPluginEditorFind(group, "First"), nullptr);
    EXPECT_NE(AudioPluginEditorFind(group, "Second"), nullptr);
    EXPECT_NE(AudioPluginEditorFind(group, "SecondLabel"), nullptr) << "a control that asks for a label gets one";
    EXPECT_NE(AudioPluginEditorFind(group, "spacer"), nullptr);
    ASSERT_NE(ZeParameterControls::GetEnableButton(plugin.group), nullptr);
    // The enable button is reached through its owner: it belongs to the group's control, so it
    // switches that group and goes with it in a rebuild.
    EXPECT_EQ(ZeParameterControls::GetEnableButton(plugin.group)->owner, group);
    ZeControl* tabs = AudioPluginEditorFind(panel, "TabSet");
    ASSERT_NE(tabs, nullptr);
    // The tab parameter's link must name the tab set that the panel's own tab holder keeps, not
    // another one made beside it.
    EXPECT_EQ(ZeParameterControls::GetTabSet(plugin.tab),
              static_cast<ZePluginEditorPanel*>(ZeAudioPluginEditor::Of(plugin).GetParameterEditor())
                  ->GetTabHolder()
                  ->tabSet);
    // The page carries the tab parameter's name as its id. Finding "Paged" below it shows that
    // parameters after a tab go onto the page instead of the group before it.
    ZeControl* page = AudioPluginEditorFind(tabs, "Page One");
    ASSERT_NE(page, nullptr);
    EXPECT_NE(AudioPluginEditorFind(page, "Paged"), nullptr);
    EXPECT_EQ(AudioPluginEditorFind(panel, "Hidden"), nullptr) << "a parameter hidden in the editor gets no control";
    EXPECT_EQ(ZeParameterControls::GetMainControl(plugin.hidden), nullptr);
}

TEST(ZeAudioPluginEditorTest, MoveByMovesOnceAndAnAdvancedParameterGetsTheWindowAndButton)
{
    AudioPluginEditorEditorScope scope;
    // The argument gives the plug-in three extra parameters, whose controls have the ids 1, 2 and
    // 3. There is no Compact here, so the editor is built with its toolbar.
    ZeTestHost host(new ZeGainTestPlugin(3));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    // Both hints are set before ShowEditor because the panel reads them while it is built. A
    // change afterwards shows only after a rebuild, as the end of this test relies on.
    plugin.gain.editorHints.moveBy = 2;
    plugin.extras[2]->editorHints.showInAdvancedWindow = true;
    plugin.ShowEditor();
    ZeControl* top =
        AudioPluginEditorFind(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), "PluginBasicEditor_TopContainer");
    ASSERT_NE(top, nullptr);
    std::vector<std::string> order;
    for (ZeControl* child : top->children)
        order.push_back(child->id.ToUTF8());
    // Without hints the order would be Gain, SideMix, 1, 2, 3. Gain moves two places on and lands
    // behind 1, and 3 is missing because it went to the advanced window. The result also shows
    // that Gain is moved once: taking the hint again after the move would carry it further.
    EXPECT_EQ(order, (std::vector<std::string>{"SideMix", "1", "Gain", "2"}));
    ZePluginEditorPanel* panel = ZeAudioPluginEditor::Of(plugin).GetParameterEditor();
    ASSERT_NE(panel->GetAdvancedWindow(), nullptr);
    EXPECT_EQ(panel->GetAdvancedWindow()->id.ToUTF8(), "PluginAdvanced");
    // The search starts in the advanced window itself, so the third parameter must have its
    // control there. The order above has already shown that it has none in the top container.
    EXPECT_NE(AudioPluginEditorFind(panel->GetAdvancedWindow(), "3"), nullptr);
    EXPECT_NE(AudioPluginEditorFind(panel, "AdvancedButton"), nullptr);
    // The button toggles the window.
    panel->OnAdvancedButton();
    EXPECT_TRUE(panel->GetAdvancedWindow()->IsNativeWindowVisible());
    panel->OnAdvancedButton();
    EXPECT_FALSE(panel->GetAdvancedWindow()->IsNativeWindowVisible());
    // A button made elsewhere toggles it the same way.
    ZeButton* other =
        ZeAudioPluginEditor::Of(plugin).CreateAdvancedSettingsButton(panel, ZeString("MoreSettings"), ZeString("More"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->parent, panel);
    // The event is raised directly, without a mouse. Two clicks on this button must open and close
    // the same window as OnAdvancedButton does, so both work on one shown state rather than on a
    // state kept per button.
    other->ClickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_TRUE(panel->GetAdvancedWindow()->IsNativeWindowVisible());
    other->ClickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_FALSE(panel->GetAdvancedWindow()->IsNativeWindowVisible());
    // Without any advanced parameter there is neither.
    plugin.extras[2]->editorHints.showInAdvancedWindow = false;
    // The hint is read again during this rebuild. With no parameter asking for it, neither the
    // window nor the button may be left over from the first build.
    ZeAudioPluginEditor::Of(plugin).ReCreatePluginWindow(false);
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetParameterEditor()->GetAdvancedWindow(), nullptr);
    EXPECT_EQ(AudioPluginEditorFind(ZeAudioPluginEditor::Of(plugin).GetParameterEditor(), "AdvancedButton"), nullptr);
    plugin.DestroyPluginWindow();
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).CreateAdvancedSettingsButton(nullptr, ZeString("MoreSettings"),
                                                                           ZeString("More")),
              nullptr)
        << "no parameter editor, no button";
}

TEST(ZeAudioPluginEditorTest, TheAdvancedButtonGoesWhereTheGroupsAskOrToTheFootOfTheLastPanel)
{
    // No group hosts it: a push button at the foot of the last panel (the tab's page), whose layout
    // comes first among the page's layouts. A group with GroupHostsAdvancedButton: the same button
    // in the group, below a gap. One with GroupHostsAdvancedCaption: a caption button of the group.
    // Every form toggles the advanced window.
    const struct
    {
        const char* name;
        uint8_t groupOptions;
        uint8_t layoutFlags;
        const char* parent;
    } cases[] = {
        {"no host", 0x00, ZeGroupParameter::kEnableButton, "Page One"},
        {"button host", 0x80, ZeGroupParameter::kEnableButton, "GroupMainGroup"},
        {"caption host", 0x00, ZeGroupParameter::kEnableButton | 0x01, "GroupMainGroup"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The scope is made anew for each row, so a window or menu of one case cannot reach the
        // next.
        AudioPluginEditorEditorScope scope;
        auto* made = new HintsPlugin();
        made->group.SetGroupOptions(c.groupOptions);
        made->group.SetLayoutFlags(c.layoutFlags);
        // One advanced parameter is enough to call for the window and its button. It is the one on
        // the tab's page, so the group holds no advanced parameter itself and hosts the button
        // only because its flags say so.
        made->paged.editorHints.showInAdvancedWindow = true;
        ZeTestHost host(made);
        auto& plugin = static_cast<HintsPlugin&>(host.plugin());
        plugin.ShowEditor();
        ZePluginEditorPanel* panel = ZeAudioPluginEditor::Of(plugin).GetParameterEditor();
        ASSERT_NE(panel->GetAdvancedWindow(), nullptr);
        ZeControl* parent = AudioPluginEditorFind(panel, c.parent);
        ASSERT_NE(parent, nullptr);
        // The caption form is told apart by the same bit that the case table sets, since its
        // button is in a different list and has a different help text.
        if (c.layoutFlags & 0x01)
        {
            EXPECT_EQ(AudioPluginEditorFind(panel, "AdvancedButton"), nullptr) << "no push button";
            ZeCaptionButton* caption = nullptr;
            // A caption button is not among the children, so AudioPluginEditorFind cannot see it.
            // The null result above and the hit in this loop together say that the button was made
            // in one form and not in both.
            for (ZeCaptionButton* button : parent->captionButtons)
                if (button->id.ToUTF8() == "AdvancedButton")
                    caption = button;
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->help.ToUTF8(), "<name>Advanced</name> button displays additional settings.");
            caption->ClickEvent.ExecuteImmediately(ZeControlEventArgs{});
        }
        else
        {
            ZeControl* button = AudioPluginEditorFind(panel, "AdvancedButton");
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->parent, parent);
            EXPECT_EQ(button->help.ToUTF8(), "<name>Advanced settings</name> button displays additional settings.");
            EXPECT_EQ(button->layoutBorder.x, 50);
            const int32_t layouts = parent->layouts.Count();
            // The checks below index the last two layouts or the first one, so a shorter list has
            // to end the test before it is read out of range.
            ASSERT_GE(layouts, 2);
            if (c.groupOptions & 0x80)
            {
                // The last two layouts: the gap, then the button.
                ASSERT_EQ(parent->layouts[layouts - 2]->controls.Count(), 1);
                EXPECT_EQ(parent->layouts[layouts - 2]->controls[0]->id.ToUTF8(), "spacer");
                ASSERT_EQ(parent->layouts[layouts - 1]->controls.Count(), 1);
                EXPECT_EQ(parent->layouts[layouts - 1]->controls[0], button);
            }
            else
            {
                EXPECT_EQ(button->layoutBorder.y, 8);
                ASSERT_EQ(parent->layouts[0]->controls.Count(), 1);
                EXPECT_EQ(parent->layouts[0]->controls[0], button) << "the button's layout comes first";
            }
            static_cast<ZeButton*>(button)->ClickEvent.ExecuteImmediately(ZeControlEventArgs{});
        }
        EXPECT_TRUE(panel->GetAdvancedWindow()->IsNativeWindowVisible());
        // Closes the advanced window again, so the plug-in's window is taken down from the same
        // state in each case.
        panel->OnAdvancedButton();
        plugin.DestroyPluginWindow();
    }
}

TEST(ZeAudioPluginEditorTest, FillingWithTheSamePluginDoesNotRebuildAndNullEmpties)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    plugin.ShowEditor();
    ZePluginEditorPanel* panel = ZeAudioPluginEditor::Of(plugin).GetParameterEditor();
    ZeControl* knob = ZeParameterControls::GetMainControl(plugin.gain);
    // The panel already shows this plug-in, so the call must leave the controls alone. An
    // unchanged knob pointer proves it, since a rebuild would have made new controls.
    panel->Fill(&plugin, false);
    EXPECT_EQ(ZeParameterControls::GetMainControl(plugin.gain), knob);
    // Null is a valid argument and means an empty panel. The parameters' links have to be cleared
    // along with the controls, because the parameters outlive them.
    panel->Fill(nullptr, false);
    EXPECT_EQ(ZeParameterControls::GetMainControl(plugin.gain), nullptr);
    EXPECT_EQ(panel->GetFillPanel()->children.Count(), 0);
}

TEST(ZeAudioPluginEditorTest, EachControlsHelpEndsWithItsRangeLine)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    plugin.ShowEditor();
    ZeControl* knob = ZeParameterControls::GetMainControl(plugin.gain);
    ASSERT_NE(knob, nullptr);
    const std::string help = knob->help.ToUTF8();
    // The range line is added to the parameter's own help text after a paragraph mark. Minimum and
    // maximum carry a sign and the default of zero does not, so the texts come from the
    // parameter's own formatting with its unit.
    EXPECT_EQ(help, "<name>Gain</name> of the signal.<p><range>Range: -24.00 dB to +24.00 dB, default 0.00 dB</range>");
    // A parameter without help gets none, so no range line either.
    EXPECT_TRUE(ZeParameterControls::GetMainControl(plugin.sideChainMix)->help.IsEmpty());
}

// [SECTION] caption buttons ---------------------------------------------------------------------------------

TEST(ZeAudioPluginEditorTest, CaptionButtonsPerFeatureSet)
{
    AudioPluginEditorEditorScope scope;
    struct Case
    {
        const char* name;
        bool bypass;
        bool sleep;
        bool multiCore;
        bool renderTools;
        bool noMIDI; // the plug-in class clears the MIDI flag, so no MIDI button and no preset bar
        std::vector<std::string> expected;
    };
    // The rows are read against each other. MIDI adds its button behind ChannelMode and the five
    // preset buttons behind Paste; multi-core puts its button between Panic and Settings; the
    // sleep indicator and the render tools follow Contact. Clearing an option removes its own
    // button and leaves the order of the others alone.
    const Case cases[] = {
        {"defaults: a plug-in takes MIDI",
         true,
         false,
         false,
         false,
         false,
         {"ChannelMode", "MIDI", "Copy", "Paste", "Presets", "Previous", "Next", "Random", "Create", "Bypass",
          "MissingFiles", "Panic", "Settings", "Contact"}},
        {"no MIDI",
         true,
         false,
         false,
         false,
         true,
         {"ChannelMode", "Copy", "Paste", "Bypass", "MissingFiles", "Panic", "Settings", "Contact"}},
        {"no bypass",
         false,
         false,
         false,
         false,
         true,
         {"ChannelMode", "Copy", "Paste", "MissingFiles", "Panic", "Settings", "Contact"}},
        {"sleep",
         true,
         true,
         false,
         false,
         true,
         {"ChannelMode", "Copy", "Paste", "Bypass", "MissingFiles", "Panic", "Settings", "Contact", "<Active>"}},
        {"multi-core",
         true,
         false,
         true,
         false,
         true,
         {"ChannelMode", "Copy", "Paste", "Bypass", "MissingFiles", "Panic", "MultiCore", "Settings", "Contact"}},
        {"render tools",
         false,
         false,
         false,
         true,
         true,
         {"ChannelMode", "Copy", "Paste", "MissingFiles", "Panic", "Settings", "Contact", "WAV", "WAV+", "IR"}},
    };
    // The developer tools' offline tools, as a kit of a program that links them makes them.
    struct RenderToolsKit : ZeModulationEditorKit
    {
        // The kit's answer decides whether the tool buttons are made at all. The rows without
        // render tools never install this kit, and their lists have no such buttons.
        bool HasOfflineTools() const override { return true; }
        void RunRenderTool(ZeAudioPlugin&, int32_t tool) const override { ran.push_back(tool); }
        // RunRenderTool is a const member of the interface, so the record it writes has to be
        // mutable.
        mutable std::vector<int32_t> ran;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        ZeAudioPlugin& plugin = host.plugin();
        // The options are set after the host has taken the plug-in and before ShowEditor. The
        // caption row is put together while the window is built, so this is the last moment at
        // which they count.
        plugin.GetEditorOptions().showBypassButton = c.bypass;
        plugin.GetEditorOptions().sleepSupported = c.sleep;
        plugin.GetEditorOptions().multiCoreCapable = c.multiCore;
        if (c.noMIDI)
            plugin.SetTakesMIDI(false);
        // Declared before kitScope on purpose: locals are destroyed in reverse order, so the scope
        // takes the kit out of use before the kit itself goes.
        const RenderToolsKit renderTools;
        // An optional lets the loop install the kit for one row only and still have it removed
        // automatically at the end of that pass.
        std::optional<ZeEditorKitScope> kitScope;
        if (c.renderTools)
            kitScope.emplace(renderTools);
        const std::vector<int32_t>& ran = renderTools.ran;
        plugin.ShowEditor();
        EXPECT_EQ(AudioPluginEditorCaptionIds(ZeAudioPluginEditor::Of(plugin).GetPluginWindow()), c.expected);
        // Nothing is missing: the missing-files button stays hidden.
        ASSERT_NE(ZeAudioPluginEditor::Of(plugin).GetMissingFilesButton(), nullptr);
        // A hidden button keeps its place in the row and can be switched on later without a
        // rebuild. That is why the id list above contains it while its shown flag is off.
        EXPECT_FALSE(ZeAudioPluginEditor::Of(plugin).GetMissingFilesButton()->shown);
        if (c.renderTools)
        {
            for (const char* tool : {"WAV", "WAV+", "IR"})
            {
                ZeCaptionButton* button =
                    AudioPluginEditorCaptionById(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), tool);
                ASSERT_NE(button, nullptr);
                ZeControlEventArgs args;
                button->ClickEvent.ExecuteImmediately(args);
            }
            // The tool number is the button's position: WAV gives 0, WAV+ gives 1 and IR gives 2.
            // Comparing the whole vector also catches a click that runs a tool twice.
            EXPECT_EQ(ran, (std::vector<int32_t>{0, 1, 2}));
        }
    }
}

TEST(ZeAudioPluginEditorTest, BypassButtonSwitchesTheParameterAndTellsTheHost)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    plugin.ShowEditor();
    ZeCaptionButton* bypass = ZeAudioPluginEditor::Of(plugin).GetBypassButton();
    ASSERT_NE(bypass, nullptr);
    EXPECT_FALSE(bypass->IsSwitched());
    // The handler reads the state the button already has, so the state must be switched before the
    // event is raised. Raising the event first would pass on the old state.
    bypass->SetSwitched(true);
    ZeControlEventArgs args;
    bypass->ClickEvent.ExecuteImmediately(args);
    // Only the last entry is looked at, since building the editor may have written others before
    // it. It shows that the change went to the host and not just into the parameter.
    EXPECT_EQ(host.adapter.log.back(), "bypass on");
}

// [SECTION] context menu ---------------------------------------------------------------------------------------

/// The gain plug-in with a parameter lock whose answer the test sets.
class LockGainPlugin : public ZeGainTestPlugin
{
public:
    // One answer for all ids is enough, as each case asks about a single parameter.
    bool IsParameterLocked(const ZeString&) const override { return locked; }
    class Editor : public ZeAudioPluginEditor
    {
    public:
        explicit Editor(LockGainPlugin& plugin)
            : ZeAudioPluginEditor(plugin)
            , m_calls(plugin.lockCalls)
        {
        }
        void OnParameterLockMenu(const ZeString& id, bool settings) override
        {
            m_calls.push_back(id.ToUTF8() + (settings ? " settings" : " lock"));
        }

    private:
        std::vector<std::string>& m_calls;
    };
    // The plug-in decides which editor class it gets. This override makes ZeAudioPluginEditor::Of
    // return the recording editor for the tests below without any change to the installed kit.
    std::unique_ptr<ZeAudioPluginEditorInterface> CreateEditorObject() override
    {
        return std::make_unique<Editor>(*this);
    }
    bool locked = false;
    std::vector<std::string> lockCalls;
};

TEST(ZeAudioPluginEditorTest, ContextMenuEntries)
{
    // There is no editor scope in this test: the entry list is built from the plug-in's flags and
    // parameters alone, and the lock entries are handled without a window.
    struct Case
    {
        const char* name;
        bool help;
        bool lock;
        bool locked;
        bool takesMIDI;
        std::vector<std::pair<std::string, int32_t>> expected;
        int32_t lockIcon;
    };
    // A separator is an entry with value -1 and stands between sections, not after each of them:
    // with no MIDI, no lock and no help only "Default value" is left, without any separator. A
    // locked parameter keeps the caption "Lock"; only its icon changes, from 92 to 93.
    const Case cases[] = {
        {"with help",
         true,
         false,
         false,
         true,
         {{"Default value", 1}, {"", -1}, {"MIDI learn", 2}, {"Open MIDI settings", 3}, {"", -1}, {"Help", 4}},
         0},
        {"without help",
         false,
         false,
         false,
         true,
         {{"Default value", 1}, {"", -1}, {"MIDI learn", 2}, {"Open MIDI settings", 3}},
         0},
        {"no MIDI (preset triggers alone take none), without help",
         false,
         false,
         false,
         false,
         {{"Default value", 1}},
         0},
        {"unlocked parameter",
         false,
         true,
         false,
         false,
         {{"Default value", 1}, {"", -1}, {"Lock", 5}, {"Parameter lock settings", 6}},
         92},
        {"locked parameter",
         true,
         true,
         true,
         false,
         {{"Default value", 1}, {"", -1}, {"Lock", 5}, {"Parameter lock settings", 6}, {"", -1}, {"Help", 4}},
         93},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* raw = Compact(new LockGainPlugin());
        ZeTestHost host(raw);
        auto& plugin = *raw;
        plugin.SetHasParameterLock(c.lock);
        plugin.locked = c.locked;
        plugin.SetTakesMIDI(c.takesMIDI);
        // Preset triggers are on in the rows where MIDI is off. That way those rows also show that
        // triggers alone do not bring in the MIDI entries.
        plugin.SetHasPresetTriggers(!c.takesMIDI);
        // The help column picks the parameter: gain was set up with a help text and sideChainMix
        // without one. The menu's "Help" entry follows the text and is not an option of its own.
        const ZeParameter* target = c.help ? static_cast<ZeParameter*>(&plugin.gain) : &plugin.sideChainMix;
        const int32_t index = plugin.FindParameterObject(target);
        ASSERT_GE(index, 0);
        std::vector<ZeAudioPlugin::MenuEntry> list;
        ZeAudioPluginEditor::BuildParameterMenu(plugin, index, list);
        std::vector<std::pair<std::string, int32_t>> got;
        for (const auto& e : list)
            got.emplace_back(e.caption.ToUTF8(), e.value);
        EXPECT_EQ(got, c.expected);
        if (c.lock)
        {
            // Index 2 is "Lock" in both lock rows: "Default value" is 0 and the separator is 1.
            // The comparison of the whole list above has already confirmed those positions.
            EXPECT_EQ(list[2].icon, c.lockIcon);
            // Value 5 must reach OnParameterLockMenu with settings false and 6 with settings true.
            // The log then reads as the parameter's id followed by "lock" and by "settings", in
            // that order.
            ZeAudioPluginEditor::Of(plugin).OnParameterMenu(index, 5);
            ZeAudioPluginEditor::Of(plugin).OnParameterMenu(index, 6);
            const std::string id = plugin.GetParameterID(index).ToUTF8();
            EXPECT_EQ(plugin.lockCalls, (std::vector<std::string>{id + " lock", id + " settings"}));
        }
        // The last entry depends on which sections exist, so this is checked for each row. A
        // separator written after a section instead of before the next one would be caught here.
        EXPECT_NE(list.back().value, -1) << "the menu never ends with a separator";
        EXPECT_EQ(list.front().icon, 116);
        EXPECT_EQ(list.front().help.ToUTF8(), "Resets the parameter to its default value.");
        if (c.help)
        {
            EXPECT_EQ(list.back().icon, 30);
            EXPECT_EQ(list.back().help.ToUTF8(), "Displays information about the parameter.");
        }
    }
}

/// A part that answers the menu's questions from a table: its item count, the links that name a
/// parameter (list, item, link, name) and the parameter that is its item 0's value.
class TablePart final : public ZePluginPart
{
public:
    // A link has a place and the name stored there. The place is list, item and link number, all
    // counted from 0: {0, 2, 1} is the second link of the third item in the first list.
    struct Link
    {
        ZePluginPartLink at;
        const char* name;
    };
    TablePart(int32_t count, std::vector<Link> links, const ZeParameter* owned = nullptr)
        : m_count(count)
        , m_links(std::move(links))
        , m_owned(owned)
    {
    }
    void Store(ZeStoreContext&) override {}
    int32_t GetCount() const noexcept override { return m_count; }
    // List 0 has the given count and any other list has one item. For the MIDI controllers this
    // gives the controllers in list 0 and a single note controller in list 1.
    int32_t GetListCount(int32_t list) const override { return list == 0 ? m_count : 1; }
    void FindLinksNamed(const ZeString& name, std::vector<ZePluginPartLink>& found) const override
    {
        // The names are compared without case, so links stored as "gain" and "GAIN" both belong to
        // the parameter Gain. Matches are appended in table order, which is the order the menu
        // shows them in.
        for (const Link& link : m_links)
            if (ZeString::FromLatin1(link.name).EqualsNoCase(name))
                found.push_back(link.at);
    }
    int32_t FindItemOwning(const ZeParameter* parameter) const override
    {
        // The null check comes first because m_owned is null by default. Without it a null
        // parameter would equal the missing owner and be reported as item 0.
        return parameter != nullptr && parameter == m_owned ? 0 : -1;
    }

private:
    int32_t m_count;
    std::vector<Link> m_links;
    const ZeParameter* m_owned;
};

/// What the menu's multiparameter, modulator and MIDI-editor actions asked for, as text.
struct ActionLog
{
    // Both lambdas keep the address of this object, so an ActionLog has to stay where it was made:
    // a copy or a moved one would still write into the original.
    ActionLog()
    {
        kit.modulationMenuAction =
            [this](ZeAudioPlugin&, ZePluginEditorKit::ModulationAction action, int32_t, int32_t item, int32_t link)
        {
            // The names are indexed by the value of ModulationAction, so their order has to match
            // the enumeration. An action added there needs an entry here, or the index runs past
            // the array.
            static const char* const names[] = {"multi settings", "manager", "mod settings", "assign multi",
                                                "assign mod"};
            calls.push_back(std::string(names[static_cast<int32_t>(action)]) + " " + std::to_string(item) + " " +
                            std::to_string(link));
        };
        kit.showMIDISettings = [this](ZeAudioPlugin&, int32_t controller)
        { calls.push_back("MIDI editor " + std::to_string(controller)); };
    }
    /// The actions and the MIDI settings go to the log instead of the modulation editors.
    ZeObservingEditorKit kit;
    std::vector<std::string> calls;
};

TEST(ZeAudioPluginEditorTest, ContextMenuModulationEntriesAndTheirActions)
{
    using Entries = std::vector<std::pair<std::string, int32_t>>;
    struct Case
    {
        const char* name;
        int32_t multiParameters; // -1: no part; the gain is item 0's value with ownsGain
        bool ownsGain;
        std::vector<TablePart::Link> multiLinks;
        int32_t modulators;
        std::vector<TablePart::Link> modLinks;
        std::vector<TablePart::Link> controllerLinks; // with a controller part
        bool deviceOnlyView;
        Entries expected;
        std::vector<std::string> actions; // of the entries past "Default value", in order
    };
    // An entry's value packs where the link is: the third byte is the kind (1 multiparameter, 2
    // modulator, 3 controller, 4 note controller), the second the item, the lowest the link. Item
    // 2, link 1 gives 0x10201 with the caption "MultiParameter 3 settings", since captions count
    // from 1. The MIDI editor numbers note controllers after the controllers: with five
    // controllers, note controller item 1 becomes 5 + 1 = 6.
    const Case cases[] = {
        {"second link of the third multiparameter",
         3,
         false,
         {{{0, 2, 1}, "Gain"}, {{0, 1, 0}, "Other"}},
         -1,
         {},
         {},
         false,
         {{"Default value", 1},
          {"", -1},
          {"Assign to a multiparameter", 20},
          {"MultiParameter 3 settings", 0x10201},
          {"", -1},
          {"Help", 4}},
         {"multi settings 2 1"}},
        {"assigned twice to one multiparameter",
         1,
         false,
         {{{0, 0, 0}, "gain"}, {{0, 0, 3}, "GAIN"}},
         -1,
         {},
         {},
         false,
         {{"Default value", 1},
          {"", -1},
          {"Assign to a multiparameter", 20},
          {"MultiParameter 1 settings", 0x10000},
          {"MultiParameter 1 settings", 0x10003},
          {"", -1},
          {"Help", 4}},
         {"multi settings 0 0", "multi settings 0 3"}},
        {"a multiparameter's own value",
         2,
         true,
         {},
         -1,
         {},
         {},
         false,
         {{"Default value", 1},
          {"", -1},
          {"MultiParameter settings", 10},
          {"Manager", 11},
          {"", -1},
          {"Assign to a multiparameter", 20},
          {"", -1},
          {"Help", 4}},
         {"multi settings 0 -1", "manager 0 -1"}},
        {"second modulator",
         -1,
         false,
         {},
         2,
         {{{0, 1, 0}, "Gain"}},
         {},
         false,
         {{"Default value", 1},
          {"", -1},
          {"Assign to a modulator", 21},
          {"Mod 2 settings", 0x20100},
          {"", -1},
          {"Help", 4}},
         {"mod settings 1 0"}},
        {"two controllers and a note controller",
         -1,
         false,
         {},
         -1,
         {},
         {{{0, 0, 0}, "Gain"}, {{0, 4, 0}, "Gain"}, {{1, 1, 0}, "Gain"}},
         false,
         {{"Default value", 1},
          {"", -1},
          {"MIDI learn", 2},
          {"Open MIDI settings", 3},
          {"MIDI controller 1 settings", 0x30000},
          {"MIDI controller 5 settings", 0x30400},
          {"MIDI note controller 2 settings", 0x40100},
          {"", -1},
          {"Help", 4}},
         {"MIDI editor 0", "MIDI editor 4", "MIDI editor 6"}},
        {"device-only view hides multiparameters and modulators",
         2,
         true,
         {{{0, 0, 0}, "Gain"}},
         2,
         {{{0, 0, 0}, "Gain"}},
         {},
         true,
         {{"Default value", 1}, {"", -1}, {"Help", 4}},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* raw = Compact(new ZeGainTestPlugin());
        ZeTestHost host(raw);
        auto& plugin = *raw;
        plugin.SetHasPresetTriggers(false);
        // A plug-in that takes no MIDI, so that the MIDI entries come only from its controllers.
        plugin.SetTakesMIDI(false);
        // This flag must win over the parts adopted below. The last row gives the plug-in
        // multiparameters, modulators and links to both, and still expects only "Default value"
        // and "Help".
        plugin.SetHasDeviceOnlyView(c.deviceOnlyView);
        // A count of -1 leaves the part out altogether, which is not the same as a part with no
        // items: without a part the menu has no assign entry for it.
        if (c.multiParameters >= 0)
            plugin.AdoptMultiParameters(nullptr, std::make_unique<TablePart>(c.multiParameters, c.multiLinks,
                                                                             c.ownsGain ? &plugin.gain : nullptr));
        if (c.modulators >= 0)
            plugin.AdoptModulatorBank(nullptr, std::make_unique<TablePart>(c.modulators, c.modLinks));
        // The controller part and its flag come together, and only in the row with controller
        // links. MIDI is off for the plug-in, so "MIDI learn" in that row can only come from the
        // controllers.
        if (!c.controllerLinks.empty())
        {
            // Five controllers and one note controller.
            plugin.AdoptMIDIControllers(nullptr, std::make_unique<TablePart>(5, c.controllerLinks));
            plugin.SetHasControllers(true);
        }
        const int32_t index = plugin.FindParameterObject(&plugin.gain);
        ASSERT_GE(index, 0);
        // The tables name their links "Gain", so the lookup by name works only if that is the
        // parameter's id. If it changed, this line would say so instead of a puzzling list
        // difference.
        ASSERT_EQ(plugin.GetParameterID(index).ToUTF8(), "Gain");
        std::vector<ZeAudioPlugin::MenuEntry> list;
        ZeAudioPluginEditor::BuildParameterMenu(plugin, index, list);
        Entries got;
        for (const auto& e : list)
            got.emplace_back(e.caption.ToUTF8(), e.value);
        EXPECT_EQ(got, c.expected);
        ActionLog log;
        for (const auto& e : list)
        {
            // Values from 10 up belong to the modulation and controller entries, and each is run
            // through the editor. 20 and 21 are left out because they do not act at once: they
            // open a second menu, which the next test covers.
            if (e.value >= 10 && e.value != 20 && e.value != 21)
            {
                EXPECT_EQ(e.icon, 114) << e.caption.ToUTF8();
                ZeAudioPluginEditor::Of(plugin).OnParameterMenu(index, e.value);
            }
            else if (e.value == 20 || e.value == 21)
            {
                EXPECT_EQ(e.icon, 12);
            }
        }
        // A multiparameter's own value is not a link, so its actions carry link -1: "multi
        // settings 0 -1". The settings of a link pass its number instead, as in "multi settings 2
        // 1".
        EXPECT_EQ(log.calls, c.actions);
        // The parts go before the host does. One of them points at the plug-in's gain, so it is
        // removed while the plug-in is still whole.
        plugin.AdoptMultiParameters(nullptr, nullptr);
        plugin.AdoptModulatorBank(nullptr, nullptr);
        plugin.AdoptMIDIControllers(nullptr, nullptr);
    }
}

TEST(ZeAudioPluginEditorTest, AssignEntriesOfferEveryItemAndHandOnTheChoice)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    // The parts have items but no links: the assign menu offers what exists, whether or not the
    // parameter is assigned to it. The counts 2 and 3 differ so that the two menus cannot be
    // mistaken for each other.
    plugin.AdoptMultiParameters(nullptr, std::make_unique<TablePart>(2, std::vector<TablePart::Link>{}));
    plugin.AdoptModulatorBank(nullptr, std::make_unique<TablePart>(3, std::vector<TablePart::Link>{}));
    // The window has to be open here, unlike in the tests that only build a list: the assign menu
    // is a real menu and the test looks it up by its owner, the plug-in's window.
    plugin.ShowEditor();
    const int32_t index = plugin.FindParameterObject(&plugin.gain);
    ActionLog log;
    const struct
    {
        int32_t value;
        std::vector<int64_t> values;
        const char* chosen;
    } cases[] = {
        {20, {0, 1}, "assign multi 1 -1"},
        {21, {0, 1, 2}, "assign mod 1 -1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Cleared before each pass, because the expected log holds only the entry of this choice.
        log.calls.clear();
        ZeAudioPluginEditor::Of(plugin).OnParameterMenu(index, c.value);
        auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(ZeAudioPluginEditor::Of(plugin).GetPluginWindow()));
        ASSERT_NE(menu, nullptr);
        // The editor has to remember the parameter while the menu is open, since the choice made
        // later brings only an item number.
        EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetMenuParameter(), index);
        std::vector<int64_t> values;
        for (int32_t i = 0; i < menu->GetCount(); ++i)
            values.push_back(menu->GetMenuItem(i)->GetValue());
        EXPECT_EQ(values, c.values) << "one entry per item";
        ZeControlEventArgs args;
        // The chosen value travels in code. Item 1 of the multiparameters gives "assign multi 1
        // -1"; the -1 says that no existing link is meant.
        args.code = 1;
        menu->ChosenEvent.ExecuteImmediately(args);
        EXPECT_EQ(log.calls, std::vector<std::string>{c.chosen});
    }
    // The window goes first, so no menu that was filled from the parts is left when the parts are
    // removed.
    plugin.DestroyPluginWindow();
    plugin.AdoptMultiParameters(nullptr, nullptr);
    plugin.AdoptModulatorBank(nullptr, nullptr);
}

TEST(ZeAudioPluginEditorTest, RightClickOpensTheMenuAndDefaultValueRestores)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    plugin.SetTakesMIDI(true);
    plugin.ShowEditor();
    plugin.gain.SetValue(6.0);
    ZeControl* knob = ZeParameterControls::GetMainControl(plugin.gain);
    ASSERT_NE(knob, nullptr);
    ZeControlEventArgs args;
    args.code = 4;
    // The handler learns from the control in the arguments which parameter was clicked, so it has
    // to be set along with the code.
    args.control = knob;
    static_cast<ZeValueControl*>(knob)->MenuEvent.ExecuteImmediately(args);
    // Handlers answer through the arguments: a code of -1 marks the gesture as used. Left
    // unchanged, it would let the control go on with its own treatment of the click.
    EXPECT_EQ(args.code, -1) << "the plug-in took the gesture";
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetMenuParameter(), plugin.FindParameterObject(&plugin.gain));
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(ZeAudioPluginEditor::Of(plugin).GetPluginWindow()));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->id.ToUTF8(), "Menu");
    // The count with both separators is default value, separator, MIDI learn, MIDI settings,
    // separator, help. The help entry is there because gain has a help text.
    ASSERT_EQ(menu->GetCount(), 6) << "default value, MIDI learn and settings, help, two separators";
    ZeAudioPluginEditor::Of(plugin).OnParameterMenu(ZeAudioPluginEditor::Of(plugin).GetMenuParameter(), 1);
    // Nothing was stored as a reset value yet, so the parameter goes from 6.0 to the default it
    // was set up with, 0.0.
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 0.0);
    // A value kept as the reset value is what "Default value" goes back to.
    plugin.gain.SetValue(-3.0);
    // From here on the menu entry goes back to -3.0 and not to 0.0. The value is moved to 6.0
    // again first, so the reset has something to undo.
    plugin.gain.StoreResetValue();
    plugin.gain.SetValue(6.0);
    ZeAudioPluginEditor::Of(plugin).OnParameterMenu(ZeAudioPluginEditor::Of(plugin).GetMenuParameter(), 1);
    EXPECT_NEAR(plugin.gain.GetValue(), -3.0, 1e-9);
}

// [SECTION] dropped files ------------------------------------------------------------------------------------------

TEST(ZeAudioPluginEditorTest, DroppedSettingsFileLoadsAndABadOneIsReportedKeepingTheState)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    plugin.ShowEditor();
    const std::string folder = scope.home.Path();
    plugin.gain.SetValue(7.5);
    // The capital letters are deliberate: the drop has to recognise the extension without regard
    // to case, as the load at the end shows.
    const ZeString good = ZeString::FromUTF8(folder + "/good.ZESETTINGS");
    plugin.SaveSettingsFile(good, false);
    plugin.gain.SetValue(-3.0);
    {
        // The block ends the stream's life, so the file is written and closed before the window
        // tries to read it.
        ZeFileStream bad(ZeString::FromUTF8(folder + "/bad.zesettings"), ZeFileStream::kCreate | ZeFileStream::kWrite);
        bad.Write("not settings", 12);
    }
    std::vector<std::string> errors;
    // The lambda refers to a local vector, so the hook must be taken out before the test ends; the
    // last line does that. Left in place, a later error box would write to a vector that is gone.
    GetHelpHooks().showErrorBox = [&errors](ZeControl*, const ZeContentPtr& message, const ZeString&)
    { errors.push_back(message.GetText().ToUTF8()); };
    ZeArray<ZeString> paths;
    paths.Add(ZeString::FromUTF8(folder + "/notes.txt"));
    paths.Add(ZeString::FromUTF8(folder + "/bad.zesettings"));
    // Neither path loads. The text file is passed over without a message and the damaged one is
    // reported, so one error for two files is right. The result is false because no file was
    // taken.
    EXPECT_FALSE(ZeAudioPluginEditor::Of(plugin).GetPluginWindow()->AcceptFiles(paths));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), -3.0) << "a bad file loses nothing";
    // The damaged file is still in the list before the good one, so this also shows that a failure
    // does not stop the files behind it.
    paths.Add(good);
    EXPECT_TRUE(ZeAudioPluginEditor::Of(plugin).GetPluginWindow()->AcceptFiles(paths));
    EXPECT_NEAR(plugin.gain.GetValue(), 7.5, 1e-9);
    GetHelpHooks().showErrorBox = nullptr;
}

TEST(ZeAudioPluginEditorTest, ASettingsFileErrorShowsItsMessageInAnErrorBoxOverTheEditor)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    plugin.ShowEditor();
    const std::string folder = scope.home.Path();
    // The folder "missing" is never created, so opening the file for writing fails whatever rights
    // the test runs with.
    const ZeString unwritable = ZeString::FromUTF8(folder + "/missing/settings.zesettings");
    const ZeString damaged = ZeString::FromUTF8(folder + "/damaged.zesettings");
    {
        ZeFileStream bad(damaged, ZeFileStream::kCreate | ZeFileStream::kWrite);
        bad.Write("not settings", 12);
    }
    // The messages the file services give for the two files.
    auto messageOf = [](const auto& fail)
    {
        try
        {
            // The expected texts are taken from the file classes themselves instead of being
            // written out here, so the test does not depend on how the platform words an error. It
            // compares the message that was raised with the message that was shown.
            fail();
        }
        catch (const ZeException& e)
        {
            return e.GetMessage().ToUTF8();
        }
        return std::string();
    };
    const std::string saveMessage =
        messageOf([&] { ZeFileStream(unwritable, ZeFileStream::kWrite | ZeFileStream::kCreate); });
    const std::string loadMessage = messageOf([&] { ZeXMLElement().LoadFromFile(damaged); });
    // messageOf returns an empty text when nothing was raised. That would mean the prepared file
    // is no error after all, and the comparison below would be pointless.
    ASSERT_FALSE(saveMessage.empty());
    ASSERT_FALSE(loadMessage.empty());

    struct Shown
    {
        ZeControl* owner;
        std::string text;
        std::string title;
    };
    // Static, so the lambda can use it without a capture. It keeps its contents if the test is run
    // again in the same process, hence the clear that follows.
    static std::vector<Shown> shown;
    shown.clear();
    GetHelpHooks().showErrorBox = [](ZeControl* owner, const ZeContentPtr& message, const ZeString& title) {
        shown.push_back({owner, message.GetText().ToUTF8(), title.ToUTF8()});
    };
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    plugin.gain.SetValue(-3.0);
    struct Case
    {
        const char* name;
        std::function<void()> run;
        std::string message;
    };
    const Case cases[] = {
        {"saving where no folder is", [&] { plugin.SaveSettingsFile(unwritable, true); }, saveMessage},
        {"loading a damaged file", [&] { plugin.LoadSettingsFile(damaged); }, loadMessage},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        shown.clear();
        c.run();
        ASSERT_EQ(shown.size(), 1u);
        // The box belongs to the editor's container. Its owner shows that the error reached the
        // user through the editor that is open.
        EXPECT_EQ(shown[0].owner, ZeAudioPluginEditor::Of(plugin).GetEditorContainer());
        EXPECT_EQ(shown[0].text, c.message) << "the exception's message alone";
        EXPECT_EQ(shown[0].title, "") << "the box's default title";
        // The error must be shown once: the hook has caught it, so the ordinary message boxes must
        // have stayed silent.
        EXPECT_TRUE(ZeTestMessageBoxes::Take().empty()) << "no warning box besides";
        // Neither the failed save nor the failed load may touch the value set before the loop.
        EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), -3.0);
    }
    GetHelpHooks().showErrorBox = nullptr;
}

// [SECTION] threads ---------------------------------------------------------------------------------------------------

TEST(ZeAudioPluginEditorTest, RebuildAndTeardownWhileBlocksRunOnAnotherThread)
{
    AudioPluginEditorEditorScope scope;
    // Eight extra parameters make each rebuild longer, which leaves the blocks on the other thread
    // more chance to overlap it.
    ZeTestHost host(new ZeGainTestPlugin(8));
    ZeAudioPlugin& plugin = host.plugin();
    plugin.ShowEditor();
    // Both variables are shared between the threads, so they are atomic; a plain bool here would
    // be a data race.
    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    // Between this point and join there must be no ASSERT: it would return from the function with
    // the thread still joinable, and destroying a joinable std::thread ends the program.
    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                host.Process(64);
                ++blocks;
            }
        });
    // Even passes rebuild with refocus and odd ones without, ten of each, so both ways run against
    // live processing.
    for (int32_t i = 0; i < 20; ++i)
        ZeAudioPluginEditor::Of(plugin).ReCreatePluginWindow(i % 2 == 0);
    // The window is also destroyed, made from nothing and destroyed again, since these paths
    // differ from a rebuild inside an existing window.
    plugin.DestroyPluginWindow();
    plugin.ShowEditor();
    plugin.DestroyPluginWindow();
    // Let the audio thread run at least a few blocks across the rebuilds.
    while (blocks.load() < 10)
        std::this_thread::yield();
    // The flag ends the loop after the block in progress. The join must come before the host goes
    // out of scope, because the thread uses the host until then.
    stop = true;
    audio.join();
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), nullptr);
    // The wait above ends only at ten blocks or more, so a count below that cannot pass as success
    // if the wait is ever changed.
    EXPECT_GE(blocks.load(), 10);
}

TEST(ZeAudioPluginEditorTest, SwitchCaptionButtonFollowsTheSwitchBothWays)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    plugin.ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    // The parameter is a local of the test, set up against the plug-in but shown only by the
    // button made below. That keeps the generic editor's own controls out of the picture.
    ZeSwitchParameter toggle;
    toggle.SetupSwitch(&plugin, ZeString("Solo"), ZeString("S"), ZeString("<name>Solo</name>."), false);
    ZeCaptionButton* button = ZeParameterControls::CreateCaptionButton(toggle, window);
    EXPECT_EQ(button->owner, window);
    EXPECT_EQ(button->content.GetText().ToUTF8(), "S");
    EXPECT_EQ(button->help.ToUTF8(), "<name>Solo</name>.");
    EXPECT_FALSE(button->IsSwitched());
    // A click switches the button (as its caption panel does), then writes the value.
    button->SetSwitched(true);
    // The event is raised after the switch, as the handler takes the button's state as the new
    // value: on here, so the parameter turns on.
    ZeControlEventArgs args;
    button->ClickEvent.ExecuteImmediately(args);
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(button->IsSwitched()) << "the pulse leaves the shown state alone";
    // A change of the value shows on the button.
    toggle.SetOn(false);
    // The value is set first and the event raised second, because the button reads the parameter
    // when it is told of a change. The test raises the event itself, so the update does not depend
    // on a queue.
    ZeParameterEventArgs change{&toggle};
    toggle.OnChange.ExecuteImmediately(change);
    EXPECT_FALSE(button->IsSwitched());
    // The event belongs to the parameter, which is still alive when the button goes. Its handler
    // has to be taken out first, or the parameter would keep a handler for a control that no
    // longer exists.
    toggle.OnChange.RemoveHandlersOf(button);
    button->Remove();
}

TEST(ZeAudioPluginEditorTest, RememberedSizeIsClampedToTheWorkAreaAndRaisedToTheMinimalSize)
{
    AudioPluginEditorEditorScope scope;
    // Measured on an editor without a remembered size, so the first row compares against the
    // natural layout and not against fixed numbers that would change with fonts or controls.
    ZeSize layout;
    {
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        ASSERT_TRUE(host.plugin().CreateEditor());
        layout = ZeAudioPluginEditor::Of(host.plugin()).GetPluginWindow()->size;
    }
    struct Case
    {
        const char* name;
        int32_t width;
        int32_t height;
        ZeSize expected;
    };
    // A stored 0 by 0 means that there is no remembered size. The expected 0 by 0 of the last row
    // is a marker too: the minimal size is known only once the window exists, so the loop fills it
    // in. 5000 by 4000 is cut to the 1920 by 1080 of the headless screen.
    const Case cases[] = {
        {"never had an editor", 0, 0, layout},
        {"larger than the work area", 5000, 4000, ZeSize{1920, 1080}},
        {"below the minimal size", 10, 10, ZeSize{0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        ZeAudioPlugin& plugin = host.plugin();
        // The record has to be written before CreateEditor, which reads it while it sizes the new
        // window.
        plugin.GetEditorRecord().editorWidth = c.width;
        plugin.GetEditorRecord().editorHeight = c.height;
        ASSERT_TRUE(plugin.CreateEditor());
        ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
        const ZeSize expected = c.expected.width > 0 ? c.expected : window->minimalSize;
        EXPECT_EQ(window->size.width, expected.width);
        EXPECT_EQ(window->size.height, expected.height);
    }
}

// A loaded state that carries the editor's size (a settings snapshot) gives it to the open window at
// the end of the load; a preset, which carries no size, leaves the window as the user made it.
TEST(ZeAudioPluginEditorTest, ALoadedEditorSizeIsAppliedToTheOpenWindow)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    plugin.ShowEditor();
    ZeAudioPluginWindow* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    // The minimal size is computed before it is read, since the sizes below are all derived from
    // it.
    window->ComputeMinimalSize();
    // The three sizes are distinct by construction: stored is the minimum plus 120 by 80, moved is
    // stored plus 60 by 40, so the minimum plus 180 by 120. Whichever one the window ends up with,
    // the source is clear.
    const ZeSize stored{window->minimalSize.width + 120, window->minimalSize.height + 80};
    window->SetSize(stored);
    ZeString snapshot;
    plugin.SettingsToText(snapshot);
    // A preset tree carries the restricted mark: no global state, so no size.
    ZeXMLElement preset(ZeString("Preset"));
    // The flag is or-ed in so that the element's other flags stay.
    preset.SetFlags(static_cast<uint8_t>(preset.GetFlags() | ZeXMLElement::kRootFlag));
    plugin.SavePresetContent(preset);
    const ZeSize moved{stored.width + 60, stored.height + 40};

    // The window is moved off the stored size before each load. If it still had that size, a load
    // that changes nothing could not be told from one that applies it.
    window->SetSize(moved);
    plugin.LoadPreset(preset);
    EXPECT_EQ(window->size.width, moved.width) << "a preset carries no size";
    EXPECT_EQ(window->size.height, moved.height);
    plugin.SettingsFromText(snapshot);
    EXPECT_EQ(window->size.width, stored.width);
    EXPECT_EQ(window->size.height, stored.height);
    // The mark that a size was loaded is down again once the size is applied, so a later load
    // without a size does not bring the old one back.
    EXPECT_FALSE(plugin.GetEditorRecord().editorSizeLoaded);

    // A loaded size below the window's minimal size is applied as it was saved.
    const ZeSize small{window->minimalSize.width - 20, window->minimalSize.height - 10};
    window->SetSize(small);
    ZeString smallSnapshot;
    plugin.SettingsToText(smallSnapshot);
    // Back to the larger size, so the small one can only come from the snapshot.
    window->SetSize(moved);
    plugin.SettingsFromText(smallSnapshot);
    EXPECT_EQ(window->size.width, small.width) << "the loaded size is not raised to the minimum";
    EXPECT_EQ(window->size.height, small.height);
}

TEST(ZeAudioPluginEditorTest, AHostNamedReasonTakesTheKeyboard)
{
    AudioPluginEditorEditorScope scope;
    struct Case
    {
        const char* host;
        bool keyboard;
    };
    // The first two rows differ in case and in what follows the name, and both must match; the
    // third has only the beginning of the name and must not.
    const Case cases[] = {{"REASON 12", false}, {"reason", false}, {"Reas", true}, {"Bitwig", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host);
        // The setting is shared by the process and showing the editor can turn it off, so each row
        // starts from true. Otherwise the rows after a match would see false whatever the host is
        // called.
        ZeGetGlobalSettings().enablePluginKeyboardInput = true;
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        // The name is put into the host adapter before ShowEditor, since the setting is checked
        // right after the editor is shown.
        host.adapter.m_hostTexts[1] = ZeString::FromUTF8(c.host);
        host.plugin().ShowEditor();
        EXPECT_EQ(ZeGetGlobalSettings().enablePluginKeyboardInput, c.keyboard);
    }
    // The setting outlives this test, so it is left at the value the rows started from.
    ZeGetGlobalSettings().enablePluginKeyboardInput = true;
}

TEST(ZeAudioPluginEditorTest, SizeChangesGoToTheHostAndBecomeTheRememberedSize)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    plugin.ShowEditor();
    ZeAudioPluginWindow* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    // Showing the editor may already have reported sizes, so the check is for growth and not for a
    // fixed number of reports.
    const size_t before = host.adapter.resizes.size();
    window->SetSize(ZeSize{400, 300});
    ASSERT_GT(host.adapter.resizes.size(), before);
    // The log packs a size into 64 bits, width in the low half and height in the high half: 400
    // and 300 give 400 + 300 * 2^32. The ull suffix is needed, since shifting a 32-bit value by 32
    // is undefined.
    EXPECT_EQ(host.adapter.resizes.back(), 400u | (300ull << 32));
    EXPECT_EQ(plugin.GetEditorRecord().editorWidth, 400);
    EXPECT_EQ(plugin.GetEditorRecord().editorHeight, 300);
    // The same size again is no news for the host.
    const size_t reported = host.adapter.resizes.size();
    // Old and new size are equal here. Reporting it anyway could start a loop with a host that
    // answers each report by setting the size.
    window->OnSizeChanged(ZeSize{400, 300}, ZeSize{400, 300});
    EXPECT_EQ(host.adapter.resizes.size(), reported);
}

namespace
{
/// Parameters in groups, one of them a group that goes last and one reserved.
class GroupedPlugin : public ZeAudioPlugin
{
public:
    GroupedPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        // Four of the five parameters are set up here without names and get them below; plain
        // stays as it was constructed.
        for (ZeDoubleParameter* p : {&trigger, &cutoff, &reserved, &level})
            p->SetupRange(this, ZeString(), ZeString(), ZeString(), 0.0, 1.0, 0.0);
        trigger.SetNames(ZeString("Next"), ZeString());
        cutoff.SetNames(ZeString("Cutoff"), ZeString());
        reserved.SetNames(ZeString("Reserved 1"), ZeString());
        level.SetNames(ZeString("Level"), ZeString());
    }
    ~GroupedPlugin() override { ClearParameters(); }
    // The second argument is the group each parameter is filed under. "Preset trigger" is added
    // first although the selector should show it last, the two "Filter" parameters must share one
    // folder, and the empty group puts plain directly into the root.
    void CreateParameters() override
    {
        AddParameter(&trigger, ZeString("Preset trigger"));
        AddParameter(&cutoff, ZeString("Filter"));
        AddParameter(&reserved, ZeString("Filter"));
        AddParameter(&level, ZeString("Amp"));
        AddParameter(&plain, ZeString());
    }
    void ProcessBasicPlugin(float**, float**, int32_t) override {}

    ZeDoubleParameter trigger{ZeDoubleLaw::Percent};
    ZeDoubleParameter cutoff{ZeDoubleLaw::Percent};
    ZeDoubleParameter reserved{ZeDoubleLaw::Percent};
    ZeDoubleParameter level{ZeDoubleLaw::Percent};
    ZeDoubleParameter plain{ZeDoubleLaw::Percent};
};

std::vector<std::string> g_folders;
// Written each time the selector opens. A test that wants to know whether it opened sets a value
// no list can have, such as -7, and looks whether it is still there.
int32_t g_listed = -1;
// The answer for the next selector window: a parameter index to choose, or a negative number to
// cancel.
int64_t g_pick = -1;
// Runs in place of the user while the selector is up: it notes what the window lists, then answers
// through its result, 2 for cancelled and 1 for confirmed. The notes are taken before the
// selection changes, because choosing a value can move the window to another folder with another
// list.
int32_t AnswerSelector(ZeControl& control)
{
    auto& window = static_cast<ZeParameterSelectorWindow&>(control);
    g_listed = window.list->GetCount();
    g_folders.clear();
    for (ZeTreeControlItem* folder : window.tree->GetRoot()->children)
        g_folders.push_back(folder->GetText().ToUTF8());
    if (g_pick < 0)
        return 2;
    window.SetSelectedValue(static_cast<uint64_t>(g_pick));
    return 1;
}
} // namespace

TEST(ZeAudioPluginEditorTest, ChooseParametersFilesTheHostParametersByGroup)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new GroupedPlugin()));
    auto& plugin = static_cast<GroupedPlugin&>(host.plugin());
    plugin.ShowEditor();
    // The hook is static and shared by all editors, so the test takes it out again at its end.
    ZeAudioPluginEditor::s_selectorShown = &AnswerSelector;
    const int32_t cutoff = plugin.FindParameterObject(&plugin.cutoff);
    const int32_t level = plugin.FindParameterObject(&plugin.level);
    g_pick = level;
    // Without a vector the call is a single choice: it starts at cutoff and returns the index
    // picked, here that of level. A start value different from the answer shows that the choice
    // counts and not the current parameter.
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).ChooseParameters(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(),
                                                               nullptr, cutoff),
              level);
    // The "Preset trigger" group goes after the others; the reserved parameter is left out.
    ASSERT_GE(g_folders.size(), 3u);
    EXPECT_EQ(g_folders.back(), "Preset trigger");
    // Two parameters were added under "Filter", and one folder is expected for both.
    EXPECT_EQ(std::count(g_folders.begin(), g_folders.end(), "Filter"), 1);
    EXPECT_LT(std::find(g_folders.begin(), g_folders.end(), "Filter") - g_folders.begin(),
              std::find(g_folders.begin(), g_folders.end(), "Preset trigger") - g_folders.begin());
    // Cancelled: -1.
    g_pick = -1;
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).ChooseParameters(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(),
                                                               nullptr, cutoff),
              -1);
    // Multiple choice appends the chosen ones and answers -1; the window shows the root folder's
    // parameters (the ones without a group) as it opens.
    g_pick = cutoff;
    // Given a vector, the same call is a multiple choice. The result goes into the vector, and the
    // return value is -1 even when something was chosen, so it cannot be used to detect a cancel
    // here.
    std::vector<int64_t> chosen;
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).ChooseParameters(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(),
                                                               &chosen, -1),
              -1);
    EXPECT_EQ(chosen, (std::vector<int64_t>{cutoff}));
    // Only plain has no group, so the list that opens at the root has one entry.
    EXPECT_EQ(g_listed, 1);
    ZeAudioPluginEditor::s_selectorShown = nullptr;
    // The label names the display name after the id when the two differ.
    EXPECT_EQ(plugin.GetSelectorLabel(cutoff).ToUTF8().rfind("Filter - Cutoff", 0), 0u);
}

TEST(ZeAudioPluginEditorTest, ASingleChoiceAtAnUnlistedParameterRaisesBeforeTheWindowShows)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new GroupedPlugin()));
    auto& plugin = static_cast<GroupedPlugin&>(host.plugin());
    plugin.ShowEditor();
    ZeAudioPluginEditor::s_selectorShown = &AnswerSelector;
    g_pick = -1;
    struct Case
    {
        const char* name;
        int32_t current;
    };
    // Both indices have no entry in the selector for different reasons: the record count is one
    // past the last valid index, while the reserved parameter exists but is left out of the list.
    const Case cases[] = {
        {"past the last parameter", plugin.GetRecordCount()},
        {"a reserved parameter", plugin.FindParameterObject(&plugin.reserved)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // AnswerSelector overwrites this when the window comes up. Still -7 afterwards means the
        // error was raised before the user saw anything.
        g_listed = -7;
        try
        {
            ZeAudioPluginEditor::Of(plugin).ChooseParameters(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), nullptr,
                                                             c.current);
            ADD_FAILURE() << "the choice must raise";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Unknown item to set.");
        }
        EXPECT_EQ(g_listed, -7) << "the window never showed";
    }
    // Without a current parameter (a link that lost its target) the single choice opens, as a
    // multiple choice does.
    g_listed = -7;
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).ChooseParameters(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(),
                                                               nullptr, -1),
              -1);
    // Here the opposite is wanted: -1 as the current parameter means none, and the window has to
    // open, so the marker must have changed. g_pick is still -1, so the choice is cancelled.
    EXPECT_NE(g_listed, -7);
    g_listed = -7;
    std::vector<int64_t> chosen;
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).ChooseParameters(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(),
                                                               &chosen, -1),
              -1);
    EXPECT_NE(g_listed, -7);
    ZeAudioPluginEditor::s_selectorShown = nullptr;
}

// [SECTION] caption button actions ----------------------------------------------------------------------

namespace
{
/// A gain plug-in that records the missing-files search, the installer check and the custom data
/// path dialog instead of opening their windows, and offers an extra caption button.
class ActionsPlugin : public ZeGainTestPlugin
{
public:
    class Editor : public ZeAudioPluginEditor
    {
    public:
        // Both members are bound to fields of the plug-in. The editor thus sees a later change of
        // extra at its next build and needs no setter, and it must not outlive the plug-in.
        explicit Editor(ActionsPlugin& plugin)
            : ZeAudioPluginEditor(plugin)
            , m_log(plugin.log)
            , m_extra(plugin.extra)
        {
        }
        ZeCaptionButton* CreateExtraCaptionButton() override
        {
            // Null is the agreed answer for "no extra button"; the caption row is then built
            // without a gap.
            if (!m_extra)
                return nullptr;
            // Each call makes a new button. The editor asks again at each rebuild, when the old
            // buttons are gone, so a button kept here would be a pointer to a removed control.
            return new ZeCaptionButton(ZeString("Extra"), ZeContentPtr(ZeString("Extra"), 24), false, ZeBoolBinding());
        }
        bool FindMissingFiles() override
        {
            // Reports success without taking anything off the plug-in's list of missing files, so
            // the requirement check that follows still gets all entries.
            m_log.push_back("find");
            return true;
        }
        void CheckDeviceRequirements(const std::vector<ZeString>& missing) override
        {
            // The number of files is logged along with the call, so a test can tell whether the
            // check got what is still missing or an empty list.
            m_log.push_back("check " + std::to_string(missing.size()));
        }
        void SelectCustomDataPath() override { m_log.push_back("data path"); }

    private:
        std::vector<std::string>& m_log;
        const bool& m_extra;
    };
    std::unique_ptr<ZeAudioPluginEditorInterface> CreateEditorObject() override
    {
        return std::make_unique<Editor>(*this);
    }
    std::vector<std::string> log;
    bool extra = false;
};

void AudioPluginEditorClick(ZeCaptionButton* button)
{
    // ASSERT can be used here because the function returns void. It leaves only this helper: the
    // test goes on after a failed click, with the failure recorded.
    ASSERT_NE(button, nullptr);
    ZeControlEventArgs args;
    button->ClickEvent.ExecuteImmediately(args);
}

ZeCaptionButton* AudioPluginEditorCaptionById(ZeControl* window, const std::string& id)
{
    // Returns the first button with that id, or null. Tests use the null to show that a button was
    // not made, so it is not an error in itself.
    for (ZeCaptionButton* button : window->captionButtons)
        if (button->id.ToUTF8() == id)
            return button;
    return nullptr;
}
} // namespace

TEST(ZeAudioPluginEditorTest, StandardCaptionButtonsComeInTheirOrder)
{
    AudioPluginEditorEditorScope scope;
    struct Case
    {
        const char* name;
        bool random;
        bool randomIcon;
        bool extra;
        bool midi;
        std::vector<std::string> expected;
    };
    // The editor's own random button has no id, so it appears by its text, "<Random>", or as "<>"
    // when it has only an icon. The preset bar brings a different button with the id Random; the
    // last row has both, each in its place.
    const Case cases[] = {
        {"random text",
         true,
         false,
         false,
         false,
         {"ChannelMode", "Copy", "Paste", "<Random>", "Bypass", "MissingFiles", "Panic", "Settings", "Contact"}},
        {"random icon",
         true,
         true,
         false,
         false,
         {"ChannelMode", "Copy", "Paste", "<>", "Bypass", "MissingFiles", "Panic", "Settings", "Contact"}},
        {"extra button after missing files",
         false,
         false,
         true,
         false,
         {"ChannelMode", "Copy", "Paste", "Bypass", "MissingFiles", "Extra", "Panic", "Settings", "Contact"}},
        {"the channel mode and MIDI first with the compact toolbar, the preset bar for a MIDI plug-in",
         true,
         false,
         true,
         true,
         {"ChannelMode", "MIDI", "Copy", "Paste", "Presets", "Previous", "Next", "Random", "Create", "<Random>",
          "Bypass", "MissingFiles", "Extra", "Panic", "Settings", "Contact"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* raw = Compact(new ActionsPlugin());
        ZeTestHost host(raw);
        raw->GetEditorOptions().randomButton = c.random;
        raw->GetEditorOptions().randomIcon = c.randomIcon;
        raw->extra = c.extra;
        raw->SetTakesMIDI(c.midi);
        raw->ShowEditor();
        EXPECT_EQ(AudioPluginEditorCaptionIds(ZeAudioPluginEditor::Of(raw)->GetPluginWindow()), c.expected);
        if (c.randomIcon)
        {
            // Index 3 is the random button of that row, behind ChannelMode, Copy and Paste. The
            // comparison of the whole row just before makes this index reliable.
            EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetPluginWindow()->captionButtons[3]->content.Get()->pictureIndex,
                      112);
        }
        // The extra button is made again for a rebuild, not moved between windows.
        ZeAudioPluginEditor::Of(raw)->ReCreatePluginWindow(false);
        EXPECT_EQ(AudioPluginEditorCaptionIds(ZeAudioPluginEditor::Of(raw)->GetPluginWindow()), c.expected);
    }
    // The parameter editor alone keeps the standard buttons, the preset bar of a MIDI plug-in
    // among them, and the sleep indicator; nothing else.
    auto* raw = Compact(new ActionsPlugin());
    ZeTestHost host(raw);
    raw->GetEditorOptions().parameterEditorOnly = true;
    raw->SetTakesMIDI(true);
    raw->GetEditorOptions().sleepSupported = true;
    raw->ShowEditor();
    EXPECT_EQ(AudioPluginEditorCaptionIds(ZeAudioPluginEditor::Of(raw)->GetPluginWindow()),
              (std::vector<std::string>{"Presets", "Previous", "Next", "Random", "Create", "Bypass", "MissingFiles",
                                        "<Active>"}));
}

TEST(ZeAudioPluginEditorTest, MissingFilesButtonSearchesThenChecksTheDevicesWithWhatIsStillMissing)
{
    AudioPluginEditorEditorScope scope;
    auto* raw = Compact(new ActionsPlugin());
    ZeTestHost host(raw);
    // The entries are added before the editor exists, so the build itself has to deal with them.
    // Those added further down come when the window is already open and need the explicit update
    // call.
    raw->AddMissingResource(ZeString("/nowhere/one.wav"));
    raw->AddMissingResource(ZeString("/nowhere/two.wav"));
    raw->ShowEditor();
    // The build reports what the last load missed first (the viewer declined: no search, the
    // installer check with both), so the button starts hidden with nothing left to find.
    EXPECT_EQ(raw->log, (std::vector<std::string>{"check 2"}));
    ZeCaptionButton* button = ZeAudioPluginEditor::Of(raw)->GetMissingFilesButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->shown);
    // Cleared so that the last comparison holds only what the click does, without the check that
    // ran during the build.
    raw->log.clear();
    raw->AddMissingResource(ZeString("/nowhere/one.wav"));
    raw->AddMissingResource(ZeString("/nowhere/two.wav"));
    ZeAudioPluginEditor::Of(raw)->UpdateMissingFilesButton();
    EXPECT_TRUE(button->shown);
    AudioPluginEditorClick(button);
    // The order is the point: the search runs first and the requirement check second, with what
    // the search left. The recording search finds nothing, so both files are still counted.
    EXPECT_EQ(raw->log, (std::vector<std::string>{"find", "check 2"}));
}

TEST(ZeAudioPluginEditorTest, MissingFilesButtonHidesWhenTheOnlyMissingFileExistsByNow)
{
    AudioPluginEditorEditorScope scope;
    // A real file in the test's temporary folder. Its content does not matter, only that the path
    // exists when the button is updated.
    const std::string path = ::testing::TempDir() + "ze_found_now.wav";
    {
        ZeFileStream out(ZeString::FromUTF8(path), 6);
        out.Write("x", 1);
        out.Close();
    }
    struct Case
    {
        const char* name;
        std::vector<std::string> missing;
        bool shown;
    };
    // The button goes away only if the single missing entry exists by now. With two entries it
    // stays even though one of them is there, because the search still has to be offered for the
    // other.
    const Case cases[] = {
        {"only entry exists", {path}, false},
        {"only entry still missing", {"/nowhere/missing.wav"}, true},
        {"two entries, one exists", {path, "/nowhere/missing.wav"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* raw = Compact(new ActionsPlugin());
        ZeTestHost host(raw);
        // The editor is shown before the entries are added. The other way round the build would
        // report them first, and the update below would find nothing to decide on.
        raw->ShowEditor();
        for (const std::string& entry : c.missing)
            raw->AddMissingResource(ZeString::FromUTF8(entry));
        ZeAudioPluginEditor::Of(raw)->UpdateMissingFilesButton();
        EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetMissingFilesButton()->shown, c.shown);
    }
}

TEST(ZeAudioPluginEditorTest, BypassWithControlAltShiftStaysUnbypassedAndAsksForTheDataPath)
{
    struct Case
    {
        const char* name;
        uint8_t modifiers;
        bool bypassed;
        std::vector<std::string> log;
    };
    // All three keys are needed. The row with two of them behaves like a plain click, so an
    // incomplete combination cannot keep the plug-in from being bypassed.
    const Case cases[] = {
        {"plain click", 0, true, {}},
        {"ctrl and alt only", kModifierControl | kModifierAlt, true, {}},
        {"ctrl, alt and shift", kModifierControl | kModifierAlt | kModifierShift, false, {"data path"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioPluginEditorEditorScope scope;
        auto* raw = Compact(new ActionsPlugin());
        ZeTestHost host(raw);
        raw->ShowEditor();
        ZeCaptionButton* bypass = ZeAudioPluginEditor::Of(raw)->GetBypassButton();
        ASSERT_NE(bypass, nullptr);
        // The headless system answers questions about the keyboard from this field. It is held
        // only for the click and reset at once, so nothing afterwards sees pressed keys.
        scope.system->modifiers = c.modifiers;
        bypass->SetSwitched(true);
        AudioPluginEditorClick(bypass);
        scope.system->modifiers = 0;
        EXPECT_EQ(raw->IsBypassed(), c.bypassed);
        // The click had switched the button on before the handler ran. With the full combination
        // the handler has to switch it off again, or the button would show a bypass that is not in
        // effect; the host is told "bypass off".
        EXPECT_EQ(bypass->IsSwitched(), c.bypassed);
        EXPECT_EQ(raw->log, c.log);
        EXPECT_EQ(host.adapter.log.back(), c.bypassed ? "bypass on" : "bypass off");
    }
}

TEST(ZeAudioPluginEditorTest, RandomDrawsTheRandomizableParametersAndPanicReachesTheBlock)
{
    AudioPluginEditorEditorScope scope;
    auto* raw = Compact(new ActionsPlugin());
    ZeTestHost host(raw);
    raw->GetEditorOptions().randomButton = true;
    raw->ShowEditor();
    const double before = raw->gain.GetNormalisedValue();
    // The editor's own "Random" has no id; the preset bar's random preset button is another one.
    ZeCaptionButton* random = nullptr;
    // The empty id is what tells the editor's button from the preset bar's, as both are connected
    // with "Random".
    for (ZeCaptionButton* button : ZeAudioPluginEditor::Of(raw)->GetPluginWindow()->captionButtons)
        if (button->id.IsEmpty() && button->content.GetText().ToUTF8() == "Random")
            random = button;
    ASSERT_NE(random, nullptr);
    // A draw may by chance give the value the parameter already has. Up to four clicks are
    // allowed, and the loop stops at the first change.
    for (int32_t i = 0; i < 4 && raw->gain.GetNormalisedValue() == before; ++i)
        AudioPluginEditorClick(random);
    EXPECT_NE(raw->gain.GetNormalisedValue(), before);
    // Bypass is no randomisable parameter: a draw never bypasses the plug-in.
    EXPECT_FALSE(raw->IsBypassed());

    raw->DestroyPluginWindow();

    // "Panic" goes through the editor's queue: the next block performs all notes off on every channel.
    auto* copy = Compact(new ZeCopyTestPlugin());
    ZeTestHost copyHost(copy);
    copy->ShowEditor();
    AudioPluginEditorClick(AudioPluginEditorCaptionById(ZeAudioPluginEditor::Of(copy)->GetPluginWindow(), "Panic"));
    // Nothing arrives at the click itself: the request waits in a queue for the audio side, so the
    // plug-in is not called from the window's thread in the middle of a block.
    EXPECT_TRUE(copy->midi.empty());
    copyHost.Process(64);
    // Sixteen entries of 123, one for each MIDI channel; 123 is the MIDI controller number for all
    // notes off.
    EXPECT_EQ(copy->midi, std::vector<int32_t>(16, 123));
}

TEST(ZeAudioPluginEditorTest, TheEditorIsWideEnoughForItsWholeTitle)
{
    // The editor is a main window; its minimal width is that of an ordinary window that fits the
    // whole caption, for short and long titles alike.
    AudioPluginEditorEditorScope scope;
    for (const char* title : {"G", "GainTest", "GainTest with a title longer than its controls"})
    {
        SCOPED_TRACE(title);
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        ZeAudioPlugin& plugin = host.plugin();
        plugin.SetName(ZeString::FromUTF8(title));
        // Without the preset bar, so that the row holds the title and fixed buttons only.
        plugin.SetTakesMIDI(false);
        plugin.ShowEditor();
        ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
        auto* style = dynamic_cast<ZeVellumar*>(window->GetStyle());
        ASSERT_NE(style, nullptr);
        ASSERT_NE(ZeCaptionPanel::Find(*window), nullptr);
        // The width is taken twice from the same window, first as the main window the editor is
        // and then as an ordinary one. Title, font and buttons are identical in both, so only the
        // treatment of the caption can make a difference.
        window->ComputeMinimalSize();
        const int32_t editor = window->minimalSize.width;

        window->flags.mainWindow = false;
        // The caption panel takes its settings from the window's flags when it is prepared, so
        // changing the flag alone would leave the first measurement in place.
        ZeCaptionPanel::Prepare(*window, *style);
        window->ComputeMinimalSize();
        const int32_t whole = window->minimalSize.width;
        // The flag is set back and the panel prepared once more, so the window is taken down as
        // the kind of window it was built as.
        window->flags.mainWindow = true;
        ZeCaptionPanel::Prepare(*window, *style);
        EXPECT_EQ(editor, whole);
        EXPECT_GT(whole, 0);
    }
}

// The editor lays itself out again only while it is shown: a hidden editor (its host closed the
// view) and a plug-in without an editor window are left as they are.
TEST(ZeAudioPluginEditorTest, TheEditorsRelayoutWaitsForTheEditorToBeShown)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    // Both calls come before any editor was shown. They must return without doing anything, and
    // above all must not create a window on the way.
    ZeAudioPluginEditor::Of(plugin).RelayoutEditor();
    ZeAudioPluginEditor::Of(plugin).RepaintEditor();
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetEditorWindow(), nullptr) << "nothing was made";
    plugin.ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    ASSERT_NE(window, nullptr);
    window->ComputeMinimalSize();
    const int32_t before = window->minimalSize.width;
    // The editor's content now asks for more room than the window was measured for.
    window->minimalClientSize.width = before + 400;
    plugin.SetEditorShown(false);
    ZeAudioPluginEditor::Of(plugin).RelayoutEditor();
    EXPECT_EQ(window->minimalSize.width, before) << "hidden: not measured again";
    plugin.SetEditorShown(true);
    // The same call as above, now with the editor shown, has to take the extra 400 into account.
    // The check is for at least that much, since frame and caption come on top of the client area.
    ZeAudioPluginEditor::Of(plugin).RelayoutEditor();
    EXPECT_GE(window->minimalSize.width, before + 400) << "shown: measured again";
}

// A title given to the plug-in takes the name's place in the editor's caption; without one the
// caption is the name.
TEST(ZeAudioPluginEditorTest, AGivenTitleReplacesTheNameInTheCaption)
{
    AudioPluginEditorEditorScope scope;
    const struct
    {
        const char* title;
        // An empty title means that none was given, so the caption falls back to the name. The
        // second row shows that a title replaces the name in the caption alone and leaves GetName
        // as it was.
        const char* caption;
    } cases[] = {{"", "GainTest"}, {"Gain Deluxe", "Gain Deluxe"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.caption);
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        ZeAudioPlugin& plugin = host.plugin();
        plugin.SetName(ZeString("GainTest"));
        plugin.SetTitle(ZeString::FromUTF8(c.title));
        plugin.ShowEditor();
        ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetCaption().ToUTF8(), c.caption);
        EXPECT_EQ(plugin.GetName().ToUTF8(), "GainTest") << "the name stays";
        EXPECT_EQ(plugin.GetTitle().ToUTF8(), c.title);
    }
}

TEST(ZeAudioPluginEditorTest, TheTitleShowsNameAndVersionWholeAtTheSmallestSize)
{
    // The caption is the name with the application icon and the version in parentheses; at its
    // minimal width the editor's caption text area still holds all of it, for short and long names.
    AudioPluginEditorEditorScope scope;
    const struct
    {
        const char* name;
        const char* markup;
    } cases[] = {
        {"G", "G <normal>(1.0)"},
        {"GainTest", "GainTest <normal>(1.0)"},
        {"GainTest & <friends>", "GainTest &amp; &lt;friends&gt; <normal>(1.0)"},
    };
    const std::string icon = "<tr height=100%><td valign=center width=26><img number=0><td valign=center>";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        ZeAudioPlugin& plugin = host.plugin();
        plugin.SetName(ZeString::FromUTF8(c.name));
        plugin.ShowEditor();
        ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
        // GetCaption stays the bare, unescaped name. The rich form with icon and version is kept
        // beside it as the caption content.
        EXPECT_EQ(window->GetCaption().ToUTF8(), c.name);
        EXPECT_EQ(ZeAudioPluginEditor::GetEditorTitleText(plugin.GetName()).ToUTF8(), icon + c.markup);
        EXPECT_TRUE(window->captionContent && window->captionContent->Get()) << "the rich title is the caption content";
        ZeCaptionPanel* panel = ZeCaptionPanel::Find(*window);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->textPanel, nullptr);
        // The version and the icon's cell make the painted title wider than the name alone.
        ZeFont* font = panel->textPanel->GetFont();
        ASSERT_NE(font, nullptr);
        // The 26 is the width of the icon's cell in the markup above. The whole title must be
        // wider than name and icon together, since the version comes on top.
        EXPECT_GT(panel->wholeTextWidth, font->GetTextWidth(window->GetCaption()) + 8 + 26);
        window->ComputeMinimalSize();
        // The window is set to exactly its minimal size and laid out before measuring. Only then
        // is the width of the text area the one a user gets at the smallest size.
        window->SetSize(window->minimalSize);
        window->LayoutWindow();
        EXPECT_GE(panel->textPanel->size.width, panel->wholeTextWidth) << "the title is whole";
    }
}

// [SECTION] MIDI button and piano view ------------------------------------------------------------------

TEST(ZeAudioPluginEditorTest, MIDICaptionButtonPerFeatureSet)
{
    AudioPluginEditorEditorScope scope;
    struct Case
    {
        const char* name;
        bool showButton;
        bool takesMIDI;
        bool noteControllers;
        bool expected;
    };
    // The button needs two things: it must be wanted, and the plug-in must either take MIDI or
    // have note controllers. The last row meets the second condition twice and still gets no
    // button, because it is not wanted.
    const Case cases[] = {
        {"takes MIDI, no controllers", true, true, false, true},
        {"no MIDI, no controllers", true, false, false, false},
        {"note controllers only", true, false, true, true},
        {"button not wanted", false, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> opened;
        ZeObservingEditorKit kit;
        kit.showMIDISettings = [&opened](ZeAudioPlugin&, int32_t controller) { opened.push_back(controller); };
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        ZeAudioPlugin& plugin = host.plugin();
        plugin.GetEditorOptions().showMIDIButton = c.showButton;
        plugin.SetTakesMIDI(c.takesMIDI);
        plugin.SetHasNoteControllers(c.noteControllers);
        plugin.ShowEditor();
        ZeCaptionButton* midi = AudioPluginEditorCaptionById(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), "MIDI");
        EXPECT_EQ(midi != nullptr, c.expected);
        if (midi != nullptr)
        {
            AudioPluginEditorClick(midi);
            // The caption button asks for the MIDI settings as a whole and passes -1, whereas the
            // entries of a parameter's menu pass the number of the controller to show.
            EXPECT_EQ(opened, std::vector<int32_t>{-1});
        }
    }
}

TEST(ZeAudioPluginEditorTest, PianoViewPlaysTheInstrumentThroughItsMIDIQueue)
{
    AudioPluginEditorEditorScope scope;
    auto* sine = Compact(new ZeSineTestPlugin());
    ZeTestHost host(sine);
    sine->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(sine)->GetPluginWindow();
    ASSERT_NE(AudioPluginEditorFind(window, "PianoView"), nullptr);
    ZePluginPiano* piano = ZeAudioPluginEditor::Of(sine)->GetPiano();
    ASSERT_NE(piano, nullptr);
    // The piano is found by its id inside the window as well as through the editor's pointer, and
    // both must name the same control.
    EXPECT_EQ(AudioPluginEditorFind(window, "piano"), piano);
    // The keyboard of mode 3: scrolled by a zoomer with zoom buttons, not fitted into the width.
    EXPECT_NE(piano->zoomer, nullptr);
    EXPECT_NE(piano->pianoFlags & ZePianoKeyboard::kScrollable, 0);
    EXPECT_EQ(piano->pianoFlags & ZePianoKeyboard::kFit, 0);

    // A block before any key is pressed gives the silent starting point, so the sound checked
    // below can only come from the press.
    host.Process(64);
    EXPECT_EQ(sine->amplitude, 0.0);
    // A press on the key of A4 (through the control's message handler) plays 440 Hz.
    piano->PressKey(69);
    EXPECT_EQ(piano->GetPlayingKey(), 69);
    EXPECT_EQ(piano->active[69], 1);
    host.Process(64);
    EXPECT_DOUBLE_EQ(sine->frequency, 440.0);
    EXPECT_NEAR(sine->amplitude, 100.0 / 127.0, 1e-12);
    // A sine may start with a zero sample, so one sample other than 0 anywhere in the block is
    // taken as sound.
    bool sounding = false;
    for (float x : host.outputs[0])
        sounding = sounding || x != 0.0f;
    EXPECT_TRUE(sounding);

    // The release is one of the strip's clicks, also off the keys.
    int32_t clicks = 0;
    ZeEventReceiver listener;
    // The handler only counts. The notification is not delivered within OnMessage; it runs with
    // the global event queue, which is why the count is read after Run.
    piano->NotifyEvent.AddHandler(&listener, [&clicks](ZeControlEventArgs&) { ++clicks; });
    ZeControlMessage up;
    up.code = ZeControlMessage::LeftUp;
    // The message has no coordinates set, so the button is released away from the key that sounds.
    // The key must end all the same, or a note would hang when the mouse leaves it.
    piano->OnMessage(up);
    EXPECT_EQ(piano->GetPlayingKey(), -1);
    EXPECT_EQ(piano->active[69], 0);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(clicks, 1);
    // A press while a key still sounds (its release went elsewhere) only ends that key.
    piano->PressKey(69);
    ZeControlMessage down;
    down.code = ZeControlMessage::LeftDown;
    // Without the release the press would normally start a key. With one still sounding it ends
    // that key and starts nothing, so the playing key is -1 and not another number.
    piano->OnMessage(down);
    EXPECT_EQ(piano->GetPlayingKey(), -1);
    EXPECT_EQ(piano->active[69], 0);
    ZeGlobalEventQueue().Run();

    // Without the flag there is no piano view, and a rebuild forgets the old piano.
    sine->GetEditorOptions().showPianoView = false;
    ZeAudioPluginEditor::Of(sine)->ReCreatePluginWindow(false);
    EXPECT_EQ(ZeAudioPluginEditor::Of(sine)->GetPiano(), nullptr);
    EXPECT_EQ(AudioPluginEditorFind(ZeAudioPluginEditor::Of(sine)->GetPluginWindow(), "PianoView"), nullptr);
}

// With the toolbar, the piano's bottom layout follows the toolbar's (which keeps the whole right edge)
// and a collapsed piano view leaves its Expand button on the toolbar's left side.
// The piano's note sender: a velocity 0..1 becomes 0..127, a note-on at least 1 (0 would end the
// note); the notes reach the plug-in at its next block; a full queue answers false.
TEST(ZeAudioPluginEditorTest, ThePianosNoteSenderScalesTheVelocityAndQueuesForTheNextBlock)
{
    AudioPluginEditorEditorScope scope;
    auto* sine = Compact(new ZeSineTestPlugin());
    ZeTestHost host(sine);
    sine->ShowEditor();
    ZePluginPiano* piano = ZeAudioPluginEditor::Of(sine)->GetPiano();
    ASSERT_NE(piano, nullptr);
    struct Case
    {
        const char* name;
        int32_t note;
        double velocity;
        double frequency;
        double amplitude;
    };
    // 0.5 gives 63.5 and is rounded to 64, hence 64/127. 0.0 is raised to 1, since MIDI treats a
    // note-on with velocity 0 as a note-off, and 2.0 is limited to 127. The notes are octaves
    // around 69: 81 is twice 440 Hz and 57 is half of it.
    for (const Case& c : {Case{"full", 69, 1.0, 440.0, 1.0}, Case{"half", 81, 0.5, 880.0, 64.0 / 127.0},
                          Case{"silent press", 57, 0.0, 220.0, 1.0 / 127.0}, Case{"beyond", 69, 2.0, 440.0, 1.0}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(piano->SendKeyboardNote(c.note, true, c.velocity));
        // The amplitude is still that of the silence before, because the note waits in the queue
        // until the next block is processed.
        EXPECT_EQ(sine->amplitude, 0.0) << "nothing before the next block";
        host.Process(64);
        EXPECT_DOUBLE_EQ(sine->frequency, c.frequency);
        EXPECT_NEAR(sine->amplitude, c.amplitude, 1e-12);
        EXPECT_TRUE(piano->SendKeyboardNote(c.note, false, 0.0));
        host.Process(64);
        EXPECT_EQ(sine->amplitude, 0.0) << "the note off ends it";
    }
    // Every note asks the plug-in (and what it is nested in) to wake at its next block.
    host.Process(64);
    ASSERT_EQ(sine->GetWakeFlags() & ZeAudioPlugin::kWakeRequested, 0u);
    // A note-off is used here: it has to wake the plug-in just like a note-on, or a sleeping
    // plug-in would not take it up.
    EXPECT_TRUE(piano->SendKeyboardNote(60, false, 0.0));
    EXPECT_NE(sine->GetWakeFlags() & ZeAudioPlugin::kWakeRequested, 0u);
    host.Process(64);
    int32_t queued = 0;
    // The second condition ends the loop at 257 if the queue never fills up. The comparison below
    // then fails, instead of the test running forever. The block before it emptied the queue, so
    // its whole room is counted.
    while (piano->SendKeyboardNote(60, true, 1.0) && queued <= 256)
        ++queued;
    EXPECT_EQ(queued, 256) << "the queue's room, then false";
}

TEST(ZeAudioPluginEditorTest, ACollapsedPianoViewExpandsFromTheToolbar)
{
    AudioPluginEditorEditorScope scope;
    auto* sine = new ZeSineTestPlugin();
    // The record is set before the editor is built, so the panel starts collapsed instead of being
    // collapsed by a click. The plug-in is used without Compact, because the button this test is
    // about sits on the toolbar.
    sine->GetEditorRecord().pianoViewCollapsed = true;
    ZeTestHost host(sine);
    sine->ShowEditor();
    ZeAudioPluginEditor& editor = *ZeAudioPluginEditor::Of(sine);
    ZeControl* window = editor.GetPluginWindow();
    auto* panel = dynamic_cast<ZeCollapsiblePanel*>(AudioPluginEditorFind(window, "PianoView"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(editor.GetToolbarContainer(), nullptr);
    ASSERT_GE(window->layouts.Count(), 2);
    ASSERT_EQ(window->layouts[0]->controls.Count(), 1);
    // Layouts take their space in list order, so the first one gets the whole edge. The toolbar
    // has to be at 0 and the piano directly behind it at 1.
    EXPECT_EQ(window->layouts[0]->controls[0], editor.GetToolbarContainer());
    ASSERT_EQ(window->layouts[1]->controls.Count(), 1);
    EXPECT_EQ(window->layouts[1]->controls[0], panel) << "right after the toolbar's layout";

    ZeButton* expand = panel->expandButton;
    ASSERT_NE(expand, nullptr);
    // The button belongs to the panel, which keeps the pointer to it, but it is placed in the
    // toolbar. While the panel's container is hidden, this is the way back.
    EXPECT_EQ(expand->parent, editor.GetToolbarContainer());
    const auto& left = editor.GetToolbarLeftLayout()->controls;
    EXPECT_NE(std::find(left.begin(), left.end(), expand), left.end());
    EXPECT_TRUE(expand->flags.visible);
    EXPECT_FALSE(panel->container->flags.visible);
    ZeControlEventArgs args;
    panel->OnToggle(args);
    // The panel has no state of its own to be saved: toggling it changes the plug-in's record,
    // where the next build finds it. Once expanded, the Expand button has nothing left to do and
    // hides.
    EXPECT_FALSE(sine->GetEditorRecord().pianoViewCollapsed) << "the panel's state is the plug-in's flag";
    EXPECT_FALSE(expand->flags.visible);
}

// A documentation run of the whole plug-in ("Doc" 2) leaves the MIDI window and the piano's keys out.
TEST(ZeAudioPluginEditorTest, TheWholePluginDocumentationSkipsTheMIDIButtonAndThePianoKeys)
{
    AudioPluginEditorEditorScope scope;
    // The documentation setting is global, so its value is kept and written back after the loop.
    const int32_t doc = ZeGetGlobalSettings().doc;
    for (int32_t mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        ZeGetGlobalSettings().doc = mode;
        auto* sine = Compact(new ZeSineTestPlugin());
        sine->GetEditorOptions().showMIDIButton = true;
        ZeTestHost host(sine);
        sine->ShowEditor();
        ZeControl* window = ZeAudioPluginEditor::Of(sine)->GetPluginWindow();
        ZeCaptionButton* midi = AudioPluginEditorCaptionById(window, "MIDI");
        ASSERT_NE(midi, nullptr);
        // The button is made in both modes and only its documented flag differs. A documentation
        // run therefore sees the same window as the user and merely skips this part.
        EXPECT_EQ(midi->documented, mode != 2);
        ZeControl* panel = AudioPluginEditorFind(window, "PianoView");
        ASSERT_NE(panel, nullptr);
        // The panel itself stays in the documentation; the flag keeps the run from going into its
        // children, the keys.
        EXPECT_EQ(panel->flags.documentChildren, mode != 2);
        sine->DestroyPluginWindow();
    }
    ZeGetGlobalSettings().doc = doc;
}

TEST(ZeAudioPluginEditorTest, ThePianoViewShowsTheNotesTheChainHolds)
{
    AudioPluginEditorEditorScope scope;
    auto* sine = Compact(new ZeSineTestPlugin());
    ZeTestHost host(sine);
    sine->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(sine)->GetPluginWindow();
    ZePluginPiano* piano = ZeAudioPluginEditor::Of(sine)->GetPiano();
    ASSERT_NE(piano, nullptr);
    // The keys' marks are brought up to date by painting and not by the audio side. Each check of
    // the active marks therefore needs a frame first, and the invalidation makes sure that the
    // frame paints.
    const auto paint = [&]
    {
        window->Invalidate();
        scope.system->Frame(window);
    };
    // Two host notes on key 60 and one on 64: the keys show as held from the next paint on.
    const uint8_t on60[4] = {0x90, 60, 90, 0};
    const uint8_t on64[4] = {0x90, 64, 70, 0};
    const uint8_t off60[4] = {0x80, 60, 0, 0};
    const uint8_t silent64[4] = {0x90, 64, 0, 0};
    const uint8_t allOff[4] = {0xB0, 123, 0, 0};
    sine->ScheduleMIDIEvent(0, on60);
    sine->ScheduleMIDIEvent(0, on60);
    sine->ScheduleMIDIEvent(0, on64);
    host.Process(64);
    // Notes are counted per key and not just flagged, so two note-ons for key 60 need two
    // note-offs before the key is free.
    EXPECT_EQ(sine->GetHeldNoteCount(60), 2);
    EXPECT_EQ(sine->GetHeldNoteCount(64), 1);
    EXPECT_EQ(piano->active[60], 0) << "marked by the paint";
    paint();
    EXPECT_EQ(piano->active[60], 1);
    EXPECT_EQ(piano->active[64], 1);
    EXPECT_EQ(piano->active[62], 0);
    // The picture is for looking at and no check depends on it. It is left out when the headless
    // system has no back buffer for the window.
    if (ZeBitmap* shot = scope.system->GetBackBuffer(window))
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("plugin-piano-held-notes.png")));
    // One note-off leaves the second note of key 60 held; a note-on at velocity 0 ends key 64.
    sine->ScheduleMIDIEvent(0, off60);
    sine->ScheduleMIDIEvent(0, silent64);
    host.Process(64);
    paint();
    EXPECT_EQ(piano->active[60], 1);
    EXPECT_EQ(piano->active[64], 0);
    // The key the mouse plays stays shown while other notes come and go; all notes off clears the rest.
    piano->PressKey(69);
    host.Process(64);
    sine->ScheduleMIDIEvent(0, allOff);
    host.Process(64);
    EXPECT_EQ(sine->GetHeldNoteCount(60), 0);
    paint();
    EXPECT_EQ(piano->active[60], 0);
    EXPECT_EQ(piano->active[69], 1);
    // A stray note-off never counts below zero.
    sine->ScheduleMIDIEvent(0, off60);
    host.Process(64);
    EXPECT_EQ(sine->GetHeldNoteCount(60), 0);
    // Keys run from 0 to 127. A question for 128 has to answer 0 instead of reading past the
    // table.
    EXPECT_EQ(sine->GetHeldNoteCount(128), 0);
}

TEST(ZeAudioPluginEditorTest, PianoVelocityFollowsTheHeightOfThePress)
{
    struct Case
    {
        bool black;
        int32_t y;
        double expected;
    };
    // A keyboard from 10 to 110: a white key is silent at the top edge and full from three quarters
    // of the height on; a black key is full from half the height on.
    const Case cases[] = {{false, 10, 0.0}, {false, 60, 1.0 - 4.0 / 3.0 * 0.25},
                          {false, 85, 1.0}, {false, 110, 1.0},
                          {true, 10, 0.0},  {true, 35, 0.5},
                          {true, 60, 1.0},  {true, 100, 1.0},
                          {false, 0, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(ZePluginPiano::VelocityAt(c.black, c.y, 10, 110), c.expected, 1e-12) << c.black << " " << c.y;
    // Top and bottom are equal, so there is no height to divide by. Full velocity is the answer
    // for this case.
    EXPECT_EQ(ZePluginPiano::VelocityAt(false, 10, 50, 50), 1.0);
    EXPECT_EQ(ZePluginPiano::MIDIVelocity(0.0), 1) << "a note-on never has velocity 0";
    EXPECT_EQ(ZePluginPiano::MIDIVelocity(1.0), 127);

    // Pressed through the control's handler, the height of the press sets the note's loudness.
    AudioPluginEditorEditorScope scope;
    auto* sine = Compact(new ZeSineTestPlugin());
    ZeTestHost host(sine);
    sine->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(sine)->GetPluginWindow();
    ZePluginPiano* piano = ZeAudioPluginEditor::Of(sine)->GetPiano();
    ASSERT_NE(piano, nullptr);
    window->Invalidate();
    scope.system->Frame(window);
    // The lowest point of a white key (the label strip lies below the keys).
    int32_t low = piano->clientRect.y2;
    int32_t key = -1;
    // Goes up from the bottom edge one pixel at a time until a key is hit, as the strip below the
    // keys answers with no key. The loop still counts down once after the hit, and the increment
    // below puts low back on the pixel that matched.
    for (; low > piano->clientRect.y1 && key < 0; --low)
        key = piano->KeyFromPoint(ZePoint{piano->clientRect.x1 + 200, low});
    ++low;
    ASSERT_GE(key, 0);
    const ZeRect rect = piano->GetKeyRect(key);
    const auto press = [&](int32_t code, int32_t y)
    {
        ZeControlMessage m;
        m.code = code;
        // The message wants window coordinates while the key's rectangle is relative to the piano,
        // so the piano's position is added. The block at the end carries the queued note to the
        // plug-in, so the amplitude can be read straight after a press.
        m.x = piano->windowPosition.x + (rect.x1 + rect.x2) / 2;
        m.y = piano->windowPosition.y + y;
        piano->OnMessage(m);
        host.Process(64);
    };
    const int32_t top = piano->GetKeyRect(0).y1;
    const int32_t bottom = piano->GetLowerRect(0).y2;
    // The geometry of the keys and the pixel search must agree on the lowest row. Otherwise the
    // height used for the velocity would not be the one the mouse can reach.
    EXPECT_EQ(bottom, low);
    press(ZeControlMessage::LeftDown, low);
    EXPECT_EQ(piano->GetPlayingKey(), key);
    EXPECT_NEAR(sine->amplitude, 1.0, 1e-12) << "white key " << key << " low on the keyboard";
    press(ZeControlMessage::LeftUp, low);
    EXPECT_EQ(piano->GetPlayingKey(), -1);
    const int32_t middle = top + (bottom - top) / 2;
    press(ZeControlMessage::LeftDown, middle);
    // The expectation goes through the same two functions that were checked with fixed numbers
    // above, so this part only tests that the handler passes the right key colour and edges to
    // them.
    const double expected = ZePluginPiano::MIDIVelocity(ZePluginPiano::VelocityAt(false, middle, top, bottom)) / 127.0;
    EXPECT_NEAR(sine->amplitude, expected, 1e-12);
    EXPECT_LT(sine->amplitude, 1.0);
    press(ZeControlMessage::LeftUp, middle);
}

TEST(ZeAudioPluginEditorTest, ThePianoViewKeepsItsCollapsedStateAcrossRebuilds)
{
    AudioPluginEditorEditorScope scope;
    auto* sine = Compact(new ZeSineTestPlugin());
    ZeTestHost host(sine);
    sine->GetEditorRecord().pianoViewCollapsed = true;
    sine->ShowEditor();
    auto* panel = dynamic_cast<ZeCollapsiblePanel*>(
        AudioPluginEditorFind(ZeAudioPluginEditor::Of(sine)->GetPluginWindow(), "PianoView"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsPanelCollapsed());
    ZeControlEventArgs args;
    panel->OnToggle(args);
    EXPECT_FALSE(sine->GetEditorRecord().pianoViewCollapsed);
    ZeAudioPluginEditor::Of(sine)->ReCreatePluginWindow(false);
    // The old panel was destroyed by the rebuild, so the pointer has to be fetched again. The new
    // panel takes its state from the record, which the toggle had changed to expanded.
    panel = dynamic_cast<ZeCollapsiblePanel*>(
        AudioPluginEditorFind(ZeAudioPluginEditor::Of(sine)->GetPluginWindow(), "PianoView"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsPanelCollapsed());
}

// [SECTION] channel mode and oversampling ----------------------------------------------------------------

namespace
{
/// A gain plug-in that counts as hosted inside another plug-in.
class HostedGainPlugin : public ZeGainTestPlugin
{
public:
    // The member is set directly, so nothing has to nest the plug-in for real. The menus and the
    // caption row take it for a hosted one from this alone.
    HostedGainPlugin() { m_isSubPlugin = true; }
};

// Reduces the menu to its values in order, with -1 for a separator. The captions are left out, so
// the rows can state the structure compactly.
std::vector<int32_t> AudioPluginEditorMenuValues(ZeAudioPlugin& plugin)
{
    std::vector<ZeAudioPlugin::MenuEntry> list;
    ZeAudioPluginEditor::BuildChannelModeMenu(plugin, list);
    std::vector<int32_t> values;
    for (const ZeAudioPlugin::MenuEntry& entry : list)
        values.push_back(entry.value);
    return values;
}
} // namespace

TEST(ZeAudioPluginEditorTest, ChannelModeMenuRowsPerChannelRange)
{
    struct Case
    {
        const char* name;
        int32_t minimal;
        int32_t maximal;
        bool surroundCapable;
        bool alwaysOn;
        bool surround;
        bool ambisonics;
        int32_t mode;
        std::vector<int32_t> expected;
    };
    // Values from 100 up stand for a channel mode plus 100: choosing 105 asks for mode 5. The mono
    // row lacks 100, 105 and 106, which need two channels.
    const std::vector<int32_t> stereo = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
    // Takes the list by value, so each row extends a copy and the shared stereo list stays as it
    // is.
    auto with = [](std::vector<int32_t> a, std::initializer_list<int32_t> b)
    {
        a.insert(a.end(), b);
        return a;
    };
    // 111 appears once more than two channels are possible. Behind it come the surround entries:
    // 11 is the switch that is offered when surround is not always on, 13 is the ambisonics
    // switch, and 10 or 12 is added while mode 11 or 12 is in use. 112 needs ambisonics to be on.
    const Case cases[] = {
        {"mono only", 1, 1, false, true, false, false, 0, {101, 102, 103, 104, 107, 108, 109, 110}},
        {"stereo, no surround section", 1, 2, false, true, false, false, 0, stereo},
        {"surround, mode 0", 1, 8, true, true, false, false, 0, with(stereo, {111, -1, 13})},
        {"surround, mode 11", 1, 8, true, true, false, false, 11, with(stereo, {111, -1, 10, -1, 13})},
        {"switchable surround, off", 1, 8, true, false, false, false, 0, with(stereo, {111, -1, 11, 13})},
        {"ambisonics on, mode 12", 1, 64, true, true, false, true, 12, with(stereo, {111, 112, -1, 12, -1, 13})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        ZeAudioPlugin& plugin = host.plugin();
        plugin.SetMinimalChannels(c.minimal);
        plugin.SetMaximalChannels(c.maximal);
        plugin.SetSurroundCapable(c.surroundCapable);
        plugin.GetEditorOptions().surroundAlwaysOn = c.alwaysOn;
        // Both switches are static and apply to all plug-ins, so each row sets both. They are put
        // back to off at the end of the test.
        ZeAudioPlugin::s_surroundEnabled = c.surround;
        ZeAudioPlugin::s_ambisonicsEnabled = c.ambisonics;
        plugin.SetChannelMode(c.mode);
        EXPECT_EQ(AudioPluginEditorMenuValues(plugin), c.expected);
    }
    {
        SCOPED_TRACE("hosted: \"All\" first, no surround section");
        ZeTestHost host(Compact(new HostedGainPlugin()));
        ZeAudioPlugin& plugin = host.plugin();
        plugin.SetMinimalChannels(1);
        plugin.SetMaximalChannels(8);
        plugin.SetSurroundCapable(true);
        plugin.SetChannelMode(11);
        // The same channel range as in the surround rows, but hosted: mode 11 moves to the front,
        // is called "All", and the section with the switches is missing although the plug-in could
        // do surround.
        std::vector<int32_t> expected = {111};
        expected.insert(expected.end(), stereo.begin(), stereo.end());
        EXPECT_EQ(AudioPluginEditorMenuValues(plugin), expected);
        EXPECT_EQ(plugin.GetChannelModeCaption().ToUTF8(), "All");
    }
    ZeAudioPlugin::s_surroundEnabled = false;
    ZeAudioPlugin::s_ambisonicsEnabled = false;
}

TEST(ZeAudioPluginEditorTest, ChannelModeButtonOpensTheMenuAndAChoiceChangesTheModeAndTheCaption)
{
    AudioPluginEditorEditorScope scope;
    g_boxes.clear();
    ZeMessageBoxHook previous = ZeMessageBox::SetHook(&RecordBox);
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    plugin.GetEditorOptions().showChannelModeButton = true;
    // Without this the menu would have no surround section and so no ambisonics switch to choose
    // below.
    plugin.SetSurroundCapable(true);
    plugin.ShowEditor();
    ZeCaptionButton* button = ZeAudioPluginEditor::Of(plugin).GetChannelModeButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->content.GetText().ToUTF8(), "L+R");
    AudioPluginEditorClick(button);
    // The click must open the menu over the plug-in's window. The choice is then passed to the
    // editor directly, which is what the menu would do with the value of an entry.
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(ZeAudioPluginEditor::Of(plugin).GetPluginWindow()));
    ASSERT_NE(menu, nullptr);
    ZeAudioPluginEditor::Of(plugin).OnChannelModeMenu(105);
    // The request is checked rather than the mode in use, while the button's caption changes at
    // once from "L+R" to "M+S".
    EXPECT_EQ(plugin.GetRequestedChannelMode(), 5);
    EXPECT_EQ(button->content.GetText().ToUTF8(), "M+S");

    // The ambisonics switch turns the process-wide option on and says so; the menu then offers
    // to turn it off.
    ZeAudioPluginEditor::Of(plugin).OnChannelModeMenu(13);
    EXPECT_TRUE(ZeAudioPlugin::s_ambisonicsEnabled);
    // The notice is a rich text, which the recorded platform box does not carry: one box each.
    EXPECT_EQ(g_boxes.size(), 1u);
    // The list is built again after the switch, because its last caption depends on the state and
    // a list made earlier would still offer to activate.
    std::vector<ZeAudioPlugin::MenuEntry> list;
    ZeAudioPluginEditor::BuildChannelModeMenu(plugin, list);
    EXPECT_EQ(list.back().caption.ToUTF8(), "Deactivate ambisonics");
    // Choosing the same value again turns the option off, with a second notice. It also leaves the
    // static as the test found it.
    ZeAudioPluginEditor::Of(plugin).OnChannelModeMenu(13);
    EXPECT_FALSE(ZeAudioPlugin::s_ambisonicsEnabled);
    EXPECT_EQ(g_boxes.size(), 2u);
    ZeMessageBox::SetHook(previous);
    plugin.DestroyPluginWindow();
    EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetChannelModeButton(), nullptr);
}

TEST(ZeAudioPluginEditorTest, OversamplingButtonShowsTheFactorAndOpensItsSettings)
{
    AudioPluginEditorEditorScope scope;
    int32_t opened = 0;
    // The hook takes the place of the settings window and refers to a local counter, so it is
    // removed at the end of the test.
    ZeAudioPluginEditor::s_showOversamplingSettings = [&opened](ZeAudioPlugin&) { ++opened; };
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    plugin.ShowEditor();
    // This button is not part of the standard row: it is made on request for a given parent, and
    // the editor keeps the pointer so that it can update the caption.
    ZeCaptionButton* button =
        ZeAudioPluginEditor::Of(plugin).CreateOversamplingButton(ZeAudioPluginEditor::Of(plugin).GetPluginWindow());
    ASSERT_EQ(ZeAudioPluginEditor::Of(plugin).GetOversamplingButton(), button);
    EXPECT_EQ(button->content.GetText().ToUTF8(), "1x");
    // The button follows the choice by itself, at the next frame tick.
    plugin.SetOversamplingFactor(4);
    // Changing the factor only puts the update in the queue. Without this run the button would
    // still say "1x".
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(button->content.GetText().ToUTF8(), "4x");
    AudioPluginEditorClick(button);
    EXPECT_EQ(opened, 1);
    ZeAudioPluginEditor::s_showOversamplingSettings = nullptr;
}

// [SECTION] legacy-name lookup ------------------------------------------------------------------------

TEST(ZeAudioPluginEditorTest, FindParameterWithReplacementsRenamesThenLooksUp)
{
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    const int32_t gain = plugin.FindParameterByID(ZeString("Gain"));
    const int32_t sideMix = plugin.FindParameterByID(ZeString("Side-chain mix"));
    ASSERT_GE(gain, 0);
    ASSERT_GE(sideMix, 0);
    // An exact table from old to new names, asked before the prefixes. "Volume" becomes "Gain"
    // although neither prefix matches it.
    ZeHashMap<ZeString, ZeString> names;
    names.Insert(ZeString("Volume"), ZeString("Gain"));
    const std::vector<ZeString> replacements = {ZeString("Side-chain"), ZeString("")};
    // The two vectors belong together by position, so they must have the same length. "Wet mix"
    // starts with the first old prefix, which is exchanged for the first replacement while the
    // rest stays: "Side-chain" plus " mix".
    const std::vector<ZeString> old = {ZeString("Wet"), ZeString("old ")};
    struct Case
    {
        const char* name;
        const char* stored;
        const char* renamed;
        int32_t index;
    };
    const Case cases[] = {
        {"table", "Volume", "Gain", gain},
        {"first matching prefix", "Wet mix", "Side-chain mix", sideMix},
        {"prefix without case", "OLD Gain", "Gain", gain},
        {"nothing matches", "Unknown", "Unknown", 42},
        {"table before prefixes", "Volume", "Gain", gain},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeString name = ZeString::FromUTF8(c.stored);
        // The start value of 42 is no result of a lookup. When no rule applies, the function must
        // leave both the name and the index alone, and the row "nothing matches" expects to see 42
        // again.
        int32_t index = 42;
        ZeAudioPluginBase::FindParameterWithReplacements(plugin, &names, replacements, old, name, index);
        EXPECT_EQ(name.ToUTF8(), c.renamed);
        EXPECT_EQ(index, c.index);
    }
    // Without a table only the prefixes apply.
    ZeString name("Volume");
    int32_t index = 42;
    ZeAudioPluginBase::FindParameterWithReplacements(plugin, nullptr, replacements, old, name, index);
    EXPECT_EQ(name.ToUTF8(), "Volume");
    EXPECT_EQ(index, 42);
}

TEST(ZeAudioPluginEditorTest, CopyAndPasteCaptionButtonsCarryTheSettingsThroughTheClipboard)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    plugin.ShowEditor();
    plugin.gain.SetValue(0.25);
    AudioPluginEditorClick(AudioPluginEditorCaptionById(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), "Copy"));
    // A snapshot is plain text that begins with "$", which is how the pasted text can be told from
    // anything else that is on the clipboard.
    EXPECT_EQ(ZeClipboard::GetText().ToUTF8()[0], '$');
    // The value is changed between copy and paste, so getting 0.25 back can only be the work of
    // the paste.
    plugin.gain.SetValue(0.75);
    AudioPluginEditorClick(AudioPluginEditorCaptionById(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), "Paste"));
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 0.25);
    // Text that is no snapshot changes nothing.
    ZeClipboard::SetText(ZeString("not a snapshot"));
    // The clipboard belongs to the user and may hold anything. A paste of other text has to be
    // ignored without touching the parameters.
    AudioPluginEditorClick(AudioPluginEditorCaptionById(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), "Paste"));
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 0.25);
}

// A plug-in takes MIDI unless its class clears the flag; the MIDI entries of a parameter's menu come
// with it for a top-level plug-in, and for a hosted one only with MIDI controllers of its own.
TEST(ZeAudioPluginEditorTest, TheMIDIEntriesOfAParameterFollowTheFlagAndTheHostedState)
{
    AudioPluginEditorEditorScope scope;
    const auto captions = [](ZeAudioPlugin& host)
    {
        // The cast is valid for both plug-ins used here, since the hosted one derives from the
        // gain test plug-in. The list is built anew at each call, so it reflects the flag as it is
        // at that moment.
        auto& plugin = static_cast<ZeGainTestPlugin&>(host);
        std::vector<ZeAudioPlugin::MenuEntry> list;
        ZeAudioPluginEditor::BuildParameterMenu(plugin, plugin.FindParameterObject(&plugin.gain), list);
        std::vector<std::string> texts;
        for (const ZeAudioPlugin::MenuEntry& entry : list)
            texts.push_back(entry.caption.ToUTF8());
        return texts;
    };
    const auto has = [](const std::vector<std::string>& texts, const char* text)
    { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    {
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        EXPECT_TRUE(host.plugin().TakesMIDI()) << "the default";
        EXPECT_TRUE(has(captions(host.plugin()), "MIDI learn"));
        EXPECT_TRUE(has(captions(host.plugin()), "Open MIDI settings"));
        host.plugin().SetTakesMIDI(false);
        EXPECT_FALSE(has(captions(host.plugin()), "MIDI learn"));
    }
    {
        ZeTestHost host(Compact(new HostedGainPlugin()));
        // The flag is still set for the hosted plug-in, so the missing entries are due to its
        // being hosted and not to a different default.
        EXPECT_TRUE(host.plugin().TakesMIDI());
        EXPECT_FALSE(has(captions(host.plugin()), "MIDI learn")) << "hosted, without MIDI controllers";
    }
}

TEST(ZeAudioPluginEditorTest, SettingsOpensItsHookAndAHostedPluginHasNeitherPanicNorSettings)
{
    AudioPluginEditorEditorScope scope;
    int32_t opened = 0;
    ZeAudioPluginEditor::s_showPluginSettings = [&opened](ZeAudioPlugin&) { ++opened; };
    {
        ZeTestHost host(Compact(new ZeGainTestPlugin()));
        host.plugin().ShowEditor();
        AudioPluginEditorClick(
            AudioPluginEditorCaptionById(ZeAudioPluginEditor::Of(host.plugin()).GetPluginWindow(), "Settings"));
        EXPECT_EQ(opened, 1);
    }
    {
        ZeTestHost host(Compact(new HostedGainPlugin()));
        // The multi-core button normally stands between Panic and Settings. With it at the end of
        // the row, the list shows that Panic is missing before it and that Settings and Contact
        // are missing behind it.
        host.plugin().GetEditorOptions().multiCoreCapable = true;
        host.plugin().ShowEditor();
        // A hosted plug-in keeps the preset bar of a plug-in that takes MIDI, but no MIDI button of its own
        // while it has no MIDI controllers.
        EXPECT_EQ(AudioPluginEditorCaptionIds(ZeAudioPluginEditor::Of(host.plugin()).GetPluginWindow()),
                  (std::vector<std::string>{"ChannelMode", "Copy", "Paste", "Presets", "Previous", "Next", "Random",
                                            "Create", "Bypass", "MissingFiles", "MultiCore"}));
    }
    ZeAudioPluginEditor::s_showPluginSettings = nullptr;
}

namespace
{
// The control of the window that shows the parameter (its "PARA" property), depth first.
ZeControl* ControlShowing(ZeControl* control, const ZeParameter* parameter)
{
    // Controls keep the parameter they show in a property slot under a tag. A negative slot means
    // that the control shows none, and it has to be tested before the value is read.
    const int32_t slot = control->propertySlots.Find(ZeMakeTag("PARA"));
    // The same parameter is recognised by its address, not by its name. A control that is not
    // shown does not count, but its children are still searched.
    if (slot >= 0 && control->propertySlots.GetValue(slot).GetObject() == parameter && control->IsShown())
        return control;
    for (ZeControl* child : control->children)
        if (ZeControl* found = ControlShowing(child, parameter))
            return found;
    return nullptr;
}

ZePoint CentreInWindow(const ZeControl& control)
{
    // The size as shown is used because the result is where the mouse is sent, in pixels of the
    // window.
    const ZeSize size = control.GetShownSize();
    return ZePoint{control.windowPosition.x + size.width / 2, control.windowPosition.y + size.height / 2};
}
} // namespace

// A source's settings window offers a handle that drags the source; dropped on a parameter's control
// in the plug-in's window it adds a slot of that source at 20 %. A drag of anything else, or of a
// source the parameter's set does not have, changes nothing; a modulation without a free slot says so.
TEST(ZeAudioPluginEditorTest, AModulationSourceDroppedOnAParameterModulatesIt)
{
    AudioPluginEditorEditorScope scope;
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    auto* sine = Compact(new ZeSineTestPlugin());
    ZeTestHost host(sine);
    sine->SetupGainModulation(1);
    sine->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(sine)->GetPluginWindow();
    // One frame is run before the knob is looked for, since its position is needed for the mouse
    // messages.
    scope.system->Frame(window);
    ZeControl* knob = ControlShowing(window, &sine->gain);
    ASSERT_NE(knob, nullptr);
    ZeParameterModulation& m = *sine->gain.GetModulation();
    // The setup may already have filled slots, so the test works relative to this count. The
    // ASSERT makes sure that there is room for at least one more.
    const int32_t before = m.count;
    ASSERT_LT(before, ZeParameterModulation::kSlotCount);

    // The test owns this window through the pointer. It is a second window beside the editor's, so
    // the drag below really goes from one window to another.
    std::unique_ptr<ZeControl> settings = ZeModulationEditor::CreateSourceSettingsWindow(window, sine->random);
    ASSERT_NE(settings, nullptr);
    auto* handle = dynamic_cast<ZeDragSourceButton*>(settings->FindControl(ZeString("DragSource")));
    ASSERT_NE(handle, nullptr);
    // The text that is dragged is a tag followed by the index of the source in its set. Counting
    // starts at 0, so the second source has a 1.
    EXPECT_EQ(handle->dragText.ToUTF8(), "aDdd1") << "the random source is the set's second";
    settings->ShowWindow();
    scope.system->Frame(settings.get());
    const auto dropOnKnob = [&]
    {
        // The move carries the held left button, as a real drag does; the release follows at the
        // same point. Posted messages wait in the queue, so nothing happens until ProcessMessages.
        scope.system->PostMouse(knob->window, WM_MOUSEMOVE, CentreInWindow(*knob), kModifierLeftButton);
        scope.system->PostMouse(knob->window, WM_LBUTTONUP, CentreInWindow(*knob));
        scope.system->ProcessMessages();
        EXPECT_EQ(ZeWindows::s_dragSource, nullptr) << "the drop ended the drag";
    };

    // The press on the handle starts the drag, the release over the knob drops it.
    scope.system->PostMouse(handle->window, WM_LBUTTONDOWN, CentreInWindow(*handle), kModifierLeftButton);
    scope.system->ProcessMessages();
    ASSERT_EQ(ZeWindows::s_dragSource, handle);
    dropOnKnob();
    // Slots are appended, so the new one has the old count as its index. Its source must be index
    // 1, the random source, with an amount of 0.2 for the 20 percent.
    ASSERT_EQ(m.count, before + 1);
    EXPECT_EQ(m.GetSource(before, 0).index, 1);
    EXPECT_NEAR(m.GetSource(before, 0).amount->GetValue(), 0.2, 1e-12);

    struct Case
    {
        const char* name;
        const char* text;
    };
    // Each text breaks one rule: no tag at all, a tag without an index, an index outside the set
    // of sources, and the tag in the wrong case. The drag has to end normally each time, but
    // without a new slot.
    for (const Case& c : {Case{"no tag", "Gain"}, Case{"tag without index", "aDdd"},
                          Case{"index outside the set", "aDdd2"}, Case{"other case", "ADDD0"}})
    {
        SCOPED_TRACE(c.name);
        // The drag is started directly with the given text, as the handle itself would only supply
        // the valid one.
        ZeControl::StartDragDrop(handle, ZeString::FromUTF8(c.text));
        dropOnKnob();
        EXPECT_EQ(m.count, before + 1);
    }
    // A drop that means nothing to the parameter is ignored silently. Only the full modulation
    // further down is worth a message.
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());

    // Fills the remaining slots directly, so the next drop is a valid one that finds no room.
    while (m.count < ZeParameterModulation::kSlotCount)
        m.AddSlot(0, 1.0, ZeParameterModulation::kKeepDepth);
    ZeControl::StartDragDrop(handle, handle->dragText);
    dropOnKnob();
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "All additive modulation slots are full.");
    // The count stays at the limit: the drop is refused and does not push out an existing slot.
    EXPECT_EQ(m.count, ZeParameterModulation::kSlotCount);
}

// The editor built again, with or without taking the focus, keeps its caption row: the title and
// the Help button, however many times it is rebuilt.
TEST(ZeAudioPluginEditorTest, TheCaptionRowSurvivesEveryRebuild)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    plugin.ShowEditor();
    // Fetched once and used after each rebuild, which relies on the window object surviving while
    // its contents are replaced.
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    ASSERT_NE(window, nullptr);
    const struct
    {
        const char* name;
        bool refocus;
    } cases[] = {{"rebuilt", true}, {"rebuilt again", true}, {"rebuilt without refocus", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeAudioPluginEditor::Of(plugin).ReCreatePluginWindow(c.refocus);
        window->LayoutWindow();
        // The caption panel is looked up in each pass, since a pointer from before the rebuild may
        // belong to a panel that was removed.
        ZeCaptionPanel* panel = ZeCaptionPanel::Find(*window);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->textPanel, nullptr);
        EXPECT_TRUE(panel->textPanel->flags.visible);
        ASSERT_NE(panel->helpButton, nullptr);
        EXPECT_TRUE(panel->helpButton->flags.visible);
    }
}

// The host frames and owns the editor's window: of the standard caption buttons only Help shows,
// when the editor opens and after it is built again.
TEST(ZeAudioPluginEditorTest, TheHostFramedEditorShowsOnlyTheHelpButton)
{
    AudioPluginEditorEditorScope scope;
    ZeTestHost host(Compact(new ZeGainTestPlugin()));
    ZeAudioPlugin& plugin = host.plugin();
    plugin.ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    ASSERT_NE(window, nullptr);
    // A button may be missing altogether or be there and hidden. Both count as not shown, so the
    // test does not depend on which way the caption panel takes.
    const auto shown = [](const ZeCaptionPanelButton* button) { return button != nullptr && button->flags.visible; };
    for (const char* step : {"opened", "rebuilt", "rebuilt without refocus"})
    {
        SCOPED_TRACE(step);
        // The first pass looks at the editor as it was opened and must not rebuild it. The second
        // rebuilds with refocus and the third without.
        if (std::string(step) != "opened")
            ZeAudioPluginEditor::Of(plugin).ReCreatePluginWindow(std::string(step) == "rebuilt");
        // A rebuild without refocus leaves the laying out to its caller.
        window->LayoutWindow();
        window->Invalidate();
        scope.system->Frame(window);
        ZeCaptionPanel* panel = ZeCaptionPanel::Find(*window);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(window->captionButtonSet, 8);
        EXPECT_TRUE(shown(panel->helpButton));
        EXPECT_FALSE(shown(panel->minimizeButton));
        EXPECT_FALSE(shown(panel->maximizeButton));
        EXPECT_FALSE(shown(panel->closeButton));
        EXPECT_FALSE(shown(panel->collapseButton));
    }
    scope.system->GetBackBuffer(window)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("plugin-editor-caption-help-only.png")));
}
