// The FX list on the headless window system: effects chosen in the browser, deleted, copied and
// pasted between two plug-ins, saved to and loaded from effects files; lists that do not parse or
// name an unknown effect change nothing and are reported.
#include "hosting/editors/ZeEffectPipelineEditor.h"

#include "controls/ZeButton.h"
#include "controls/menus/ZeMenu.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/ZeEffectPipeline.h"
#include "hosting/editors/ZeEffectPipelinePluginEditor.h"
#include "hosting/editors/ZeProcessorBrowser.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/editors/ZeHostEditorScope.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fxeditortest
{
/// A plug-in with a pipeline and its FX list in the plug-in's editor.
struct FxList
{
    FxList()
        : test(new ZeCopyTestPlugin())
        , pipeline(&test.plugin())
    {
        // The test family joins the effect registry once per process.
        static const bool registered = (RegisterTestPlugins(ZeEffectPipeline::GetEffectRegistry()), true);
        EXPECT_TRUE(registered);
        test.plugin().ShowEditor();
        editor = std::make_unique<ZeEffectPipelineEditor>(
            test.plugin(), ZeAudioPluginEditor::Of(test.plugin()).GetEditorContainer(), ZeString("FX"));
        editor->SetPipeline(&pipeline);
    }
    ~FxList()
    {
        editor.reset();
        test.plugin().DestroyPluginWindow();
    }
    /// The browser's choice of the registry entry of that name.
    void Choose(const char* name)
    {
        const ZePluginFactoryRegistry& registry = ZeEffectPipeline::GetEffectRegistry();
        for (int32_t i = 0; i < registry.GetCount(); ++i)
            if (registry.GetName(i) == ZeString::FromUTF8(name))
            {
                // The first entry of the name (other tests may register the family again).
                editor->OnEffectChosen(ZeProcessorBrowser::kFirstEntryChoice + i);
                return;
            }
    }
    std::string Names() const
    {
        std::string names;
        for (int32_t i = 0; i < pipeline.GetEffectCount(); ++i)
            names += (i > 0 ? "," : "") + pipeline.GetEffectName(i).ToUTF8();
        return names;
    }
    int32_t Steps() { return test.plugin().GetUndoHistory().GetCount(); }

    ZeTestHost test;
    ZeEffectPipeline pipeline;
    std::unique_ptr<ZeEffectPipelineEditor> editor;
};

struct FxErrors
{
    FxErrors()
    {
        previous = GetHelpHooks().showErrorBox;
        GetHelpHooks().showErrorBox = [this](ZeControl*, const ZeContentPtr& message, const ZeString&)
        { shown.push_back(message.GetText().ToUTF8()); };
    }
    ~FxErrors() { GetHelpHooks().showErrorBox = previous; }
    std::vector<std::string> shown;
    decltype(ZeHelpHooks::showErrorBox) previous;
};

constexpr float kEffectPipelineTwiceDBForChain = 6.020599913279624f;
constexpr const char* kFailed = "An attempt to create the plugin failed. You can try to reinstall it.";
} // namespace fxeditortest

using namespace fxeditortest;

TEST(ZeEffectPipelineEditorTest, ChosenEffectsAreAddedAndDeletedWithUndoSteps)
{
    ZeHostEditorScope scope;
    FxList fx;
    EXPECT_EQ(fx.editor->GetModel()->GetCount(), 1) << "an empty pipeline shows the plus row alone";
    fx.editor->ShowEffectBrowser();
    ASSERT_NE(fx.editor->GetBrowser(), nullptr);
    // The effects stand in their registry categories, one group per run of a category.
    ZeControl* byCategory = fx.editor->GetBrowser()->FindControl(ZeString("ByCategory"));
    ASSERT_NE(byCategory, nullptr);
    std::vector<std::string> groups;
    for (ZeControl* child : byCategory->children)
        groups.push_back(child->id.ToUTF8());
    ASSERT_GE(groups.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(groups.begin(), groups.begin() + 4),
              (std::vector<std::string>{"Dynamics", "Generators", "Utility", "Devices"}));
    fx.Choose("GainTest");
    fx.Choose("CopyTest");
    EXPECT_EQ(fx.Names(), "GainTest,CopyTest");
    EXPECT_EQ(fx.editor->GetModel()->GetCount(), 3);
    EXPECT_EQ(fx.editor->GetSelection(), 1) << "the new effect is selected";
    fx.editor->OnEffectChosen(5);
    fx.editor->OnEffectChosen(ZeProcessorBrowser::kFirstEntryChoice + 999);
    EXPECT_EQ(fx.pipeline.GetEffectCount(), 2) << "values below 10 or past the registry do nothing";

    fx.pipeline.SetMarked(1, true);
    fx.editor->OnDeleteEffect(2);
    EXPECT_EQ(fx.pipeline.GetEffectCount(), 2) << "the plus row deletes nothing";
    fx.editor->OnDeleteEffect(0);
    EXPECT_EQ(fx.Names(), "CopyTest");
    EXPECT_TRUE(fx.pipeline.IsMarked(0)) << "the other effects keep their marks";
    EXPECT_EQ(fx.test.plugin().m_automationDepth.load(), 0) << "every change bracket closed";
}

TEST(ZeEffectPipelineEditorTest, ChecksSwitchBypassClicksActAndDraggedRowsReorderTheProcessing)
{
    ZeHostEditorScope scope;
    FxList fx;
    fx.Choose("GainTest");
    fx.Choose("CopyTest");
    ZeEffectPipelineEditor& list = *fx.editor;
    ASSERT_EQ(fx.Names(), "GainTest,CopyTest");
    EXPECT_TRUE(list.ShowsCheckBoxes());
    EXPECT_EQ(list.GetItem(0)->GetCheck(), 1) << "a running effect is checked";

    // The check mark and the bypass follow each other.
    list.GetItem(1)->SetCheck(0);
    list.OnCheckChanged(1);
    EXPECT_TRUE(fx.pipeline.GetEffect(1).IsBypassed());
    list.Refresh();
    EXPECT_EQ(list.GetItem(1)->GetCheck(), 0);
    list.GetItem(1)->SetCheck(1);
    list.OnCheckChanged(1);
    EXPECT_FALSE(fx.pipeline.GetEffect(1).IsBypassed());

    // A dragged row moves its effect in the processing order.
    list.OnRowMoved(1, 0);
    EXPECT_EQ(fx.Names(), "CopyTest,GainTest");
    EXPECT_EQ(list.GetItem(0)->GetContent().GetText().ToUTF8(), "CopyTest");
    list.OnRowMoved(0, 5);
    EXPECT_EQ(fx.Names(), "GainTest,CopyTest") << "a target past the effects is the last effect";

    // Clicks: Shift switches the bypass, Alt deletes, the plus row opens the browser.
    list.SelectIndex(0, false);
    scope.system->modifiers = kModifierShift;
    list.OnClick(ZePoint{0, 0});
    EXPECT_TRUE(fx.pipeline.GetEffect(0).IsBypassed());
    EXPECT_EQ(list.GetItem(0)->GetCheck(), 0);
    scope.system->modifiers = kModifierAlt;
    list.SelectIndex(1, false);
    list.OnClick(ZePoint{0, 0});
    EXPECT_EQ(fx.Names(), "GainTest");
    scope.system->modifiers = 0;
    // Rows laid out by hand: 16 units high from the top of a 200 x 100 list.
    list.rowHeight = 16;
    list.columnWidth = 200;
    list.size = ZeSize{200, 100};
    list.clientRect = ZeRect{0, 0, 199, 99};
    list.SelectIndex(1, false);
    list.OnClick(ZePoint{-50, -50});
    EXPECT_EQ(list.GetBrowser(), nullptr) << "a click outside the plus row opens nothing";
    const ZeRect plus = list.GetItemRect(1);
    list.OnClick(ZePoint{(plus.x1 + plus.x2) / 2, (plus.y1 + plus.y2) / 2});
    EXPECT_NE(list.GetBrowser(), nullptr);
    EXPECT_EQ(fx.test.plugin().m_automationDepth.load(), 0);
}

TEST(ZeEffectPipelineEditorTest, ABypassSwitchedElsewhereShowsInItsCheckMark)
{
    ZeHostEditorScope scope;
    FxList fx;
    fx.Choose("GainTest");
    fx.Choose("CopyTest");
    ZeGlobalEventQueue().Run();
    ZeEffectPipelineEditor& list = *fx.editor;
    ASSERT_EQ(list.GetItem(1)->GetCheck(), 1);
    // As the effect's own editor or the host switches it.
    fx.pipeline.GetEffect(1).SetBypass(true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(list.GetItem(1)->GetCheck(), 0);
    // Subscribing again adds nothing twice: one change, one rebuild.
    auto& changed = fx.pipeline.GetEffect(1).GetBypassParameter().OnChange;
    const int32_t handlers = changed.GetHandlerCount();
    list.SubscribeEffects();
    EXPECT_EQ(changed.GetHandlerCount(), handlers);
    fx.pipeline.GetEffect(1).SetBypass(false);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(list.GetItem(1)->GetCheck(), 1);
}

TEST(ZeEffectPipelineEditorTest, AnEffectDraggedToAnotherListIsCopiedOrWithShiftMoved)
{
    ZeHostEditorScope scope;
    FxList source;
    FxList target;
    source.Choose("GainTest");
    source.Choose("CopyTest");
    static_cast<ZeGainTestPlugin&>(source.pipeline.GetEffect(0)).gain.SetValue(-7.0);
    const ZeString fxmove("fxmove");
    EXPECT_FALSE(source.editor->DragOver(source.editor.get(), fxmove, ZePoint{})) << "never its own effects";
    EXPECT_FALSE(target.editor->DragOver(source.editor.get(), ZeString("other"), ZePoint{}));
    EXPECT_TRUE(target.editor->DragOver(source.editor.get(), ZeString("FXMOVE"), ZePoint{}));

    // A plain drag copies the pressed effect with its settings to the end of the other list.
    source.editor->SelectIndex(0, false);
    source.editor->OnBeginDrag();
    ASSERT_TRUE(target.editor->Drop(source.editor.get(), fxmove, ZePoint{}));
    EXPECT_EQ(target.Names(), "GainTest");
    EXPECT_NEAR(static_cast<ZeGainTestPlugin&>(target.pipeline.GetEffect(0)).gain.GetValue(), -7.0, 1e-9);
    EXPECT_EQ(source.Names(), "GainTest,CopyTest");
    EXPECT_EQ(target.editor->GetCount(), 2) << "the row and the plus row";

    // With Shift the effect leaves its list.
    scope.system->modifiers = kModifierShift;
    source.editor->SelectIndex(1, false);
    source.editor->OnBeginDrag();
    scope.system->modifiers = 0;
    ASSERT_TRUE(target.editor->Drop(source.editor.get(), fxmove, ZePoint{}));
    EXPECT_EQ(target.Names(), "GainTest,CopyTest");
    EXPECT_EQ(source.Names(), "GainTest");
    // A press on the plus row marks nothing: the drop takes nothing.
    source.editor->SelectIndex(1, false);
    source.editor->OnBeginDrag();
    EXPECT_TRUE(target.editor->Drop(source.editor.get(), fxmove, ZePoint{}));
    EXPECT_EQ(target.Names(), "GainTest,CopyTest");
    EXPECT_EQ(target.test.plugin().m_automationDepth.load(), 0);
}

TEST(ZeEffectPipelineEditorTest, EffectListsTravelOverTheClipboardBetweenTwoPlugins)
{
    ZeHostEditorScope scope;
    FxErrors errors;
    FxList source;
    FxList target;
    source.Choose("GainTest");
    source.Choose("CopyTest");
    static_cast<ZeGainTestPlugin&>(source.pipeline.GetEffect(0)).gain.SetValue(-9.0);
    source.editor->OnMenu(ZeEffectPipelineEditor::kCopy);

    target.Choose("CopyTest");
    target.editor->OnMenu(ZeEffectPipelineEditor::kPasteAdd);
    EXPECT_EQ(target.Names(), "CopyTest,GainTest,CopyTest");
    target.editor->OnMenu(ZeEffectPipelineEditor::kPaste);
    EXPECT_EQ(target.Names(), "GainTest,CopyTest");
    EXPECT_NEAR(static_cast<ZeGainTestPlugin&>(target.pipeline.GetEffect(0)).gain.GetValue(), -9.0, 1e-9);
    EXPECT_TRUE(errors.shown.empty());

    // A list naming an unknown effect, and text that is no list, change nothing and are reported.
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<drumeffects><effect pluginname=\"GainTest\"/><effect pluginname=\"NoSuchEffect\"/></drumeffects>", kFailed},
        {"$%%%", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeClipboard::SetText(ZeString::FromUTF8(c.text));
        const size_t before = errors.shown.size();
        const int32_t steps = target.Steps();
        target.editor->OnMenu(ZeEffectPipelineEditor::kPaste);
        EXPECT_EQ(target.Names(), "GainTest,CopyTest") << "nothing created, nothing lost";
        EXPECT_EQ(target.Steps(), steps);
        ASSERT_EQ(errors.shown.size(), before + 1);
        if (c.message != nullptr)
        {
            EXPECT_EQ(errors.shown.back(), c.message);
        }
    }

    // An empty clipboard: Paste add changes nothing, Paste empties the pipeline.
    ZeClipboard::SetText(ZeString());
    target.editor->OnMenu(ZeEffectPipelineEditor::kPasteAdd);
    EXPECT_EQ(target.pipeline.GetEffectCount(), 2);
    target.editor->OnMenu(ZeEffectPipelineEditor::kPaste);
    EXPECT_EQ(target.pipeline.GetEffectCount(), 0);
}

TEST(ZeEffectPipelineEditorTest, EffectsFilesAreSavedWholeAndLoadedOnlyWhenTheyParse)
{
    ZeHostEditorScope scope;
    FxErrors errors;
    FxList source;
    FxList target;
    const std::filesystem::path folder = std::filesystem::path(scope.home.Path()) / "effects";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "chain.zefx").string();
    ZeString chosen = ZeString::FromUTF8(file);
    bool accept = true;
    auto choose = [&](bool, ZeString& path)
    {
        path = chosen;
        return accept;
    };
    source.editor->choosePath = choose;
    target.editor->choosePath = choose;

    // An older file is replaced whole; nothing else is left in the folder.
    std::ofstream(file) << "old";
    source.Choose("GainTest");
    source.Choose("DelayTest");
    source.editor->OnMenu(ZeEffectPipelineEditor::kSave);
    int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file is left";
    target.editor->OnMenu(ZeEffectPipelineEditor::kLoad);
    EXPECT_EQ(target.Names(), "GainTest,DelayTest");

    // A cancelled selector changes nothing; a damaged file is reported and loads nothing.
    accept = false;
    source.editor->OnMenu(ZeEffectPipelineEditor::kSave);
    target.editor->OnMenu(ZeEffectPipelineEditor::kLoad);
    EXPECT_TRUE(errors.shown.empty());
    accept = true;
    const std::string damaged = (folder / "damaged.zefx").string();
    std::ofstream(damaged) << "<Effects><effect pluginname=";
    chosen = ZeString::FromUTF8(damaged);
    target.editor->OnMenu(ZeEffectPipelineEditor::kLoad);
    EXPECT_EQ(target.Names(), "GainTest,DelayTest");
    EXPECT_EQ(errors.shown.size(), 1u);
}

// The Menu button's effects menu: its nine rows in order (a separator before the randomisations),
// and a choice runs the action: here Copy, whose list then pastes into the same pipeline.
TEST(ZeEffectPipelineEditorTest, TheMenuButtonOffersTheEffectsMenu)
{
    ZeHostEditorScope scope;
    FxErrors errors;
    FxList fx;
    fx.Choose("GainTest");
    auto* button = dynamic_cast<ZeButton*>(fx.editor->FindControl(ZeString("Menu")));
    ASSERT_NE(button, nullptr);
    // Below the Delete and Menu buttons the list keeps a small empty gap of its own.
    int32_t gaps = 0;
    for (ZeControl* child : fx.editor->children)
        if (child->id.IsEmpty() && child->minimalClientSize.width == 8 && child->minimalClientSize.height == 8 &&
            child->flags.layoutManaged)
            ++gaps;
    EXPECT_EQ(gaps, 1);
    button->ClickEvent.ExecuteImmediately(ZeControlEventArgs{});
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(button));
    ASSERT_NE(menu, nullptr) << "the effects menu pops up";
    std::vector<int64_t> values;
    for (int32_t i = 0; i < menu->GetItems().GetCount(); ++i)
        values.push_back(menu->GetMenuItem(i)->GetValue());
    EXPECT_EQ(values, (std::vector<int64_t>{1, 2, 10, 11, 12, 0, 20, 21, 22}));
    ZeControlEventArgs chosen;
    chosen.code = ZeEffectPipelineEditor::kCopy;
    menu->ChosenEvent.ExecuteImmediately(chosen);
    fx.editor->OnMenu(ZeEffectPipelineEditor::kPasteAdd);
    EXPECT_EQ(fx.Names(), "GainTest,GainTest");
    EXPECT_TRUE(errors.shown.empty());
}

// A double click on an effect opens its editor window titled with the list's caption (its line
// break a blank) and the effect's name; the plus row opens the browser instead.
TEST(ZeEffectPipelineEditorTest, ADoubleClickOnAnEffectOpensItsEditor)
{
    ZeHostEditorScope scope;
    FxList fx;
    fx.Choose("GainTest");
    fx.Choose("CopyTest");
    struct Case
    {
        const char* caption;
        const char* title;
    } cases[] = {{"Kick\nFX", "Kick FX : GainTest"}, {"", "GainTest"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        ZeAudioPlugin& effect = fx.pipeline.GetEffect(0);
        effect.DestroyPluginWindow();
        fx.editor->SetCaption(ZeString::FromUTF8(c.caption), fx.editor->captionType);
        fx.editor->SelectIndex(0, false);
        fx.editor->ItemActivatedEvent.ExecuteImmediately(ZeControlEventArgs{});
        ASSERT_NE(ZeAudioPluginEditor::Of(effect).GetPluginWindow(), nullptr);
        EXPECT_TRUE(effect.IsEditorShown());
        EXPECT_EQ(static_cast<ZeControl*>(ZeAudioPluginEditor::Of(effect).GetPluginWindow())->GetCaption().ToUTF8(),
                  c.title);
    }
    fx.editor->SelectIndex(2, false);
    fx.editor->ItemActivatedEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_NE(fx.editor->GetBrowser(), nullptr) << "the plus row opens the browser";
    for (int32_t i = 0; i < fx.pipeline.GetEffectCount(); ++i)
        fx.pipeline.GetEffect(i).DestroyPluginWindow();
}

TEST(ZeEffectPipelineEditorTest, AnFXChainPluginShowsItsListRunsItsEffectsAndStoresThem)
{
    ZeHostEditorScope scope;
    ZePluginFactoryRegistry registry;
    RegisterHostingTestPlugins(registry);
    ZeXMLElement tree(ZeString("state"));
    {
        ZeTestHost test(registry.CreatePlugin(ZeString("FXChainTest"), ZePluginCreationContext{}).release());
        auto& chain = static_cast<ZeFXChainTestPlugin&>(test.plugin());
        chain.gain.SetValue(kEffectPipelineTwiceDBForChain);
        test.plugin().ShowEditor();
        ZeEffectPipelineEditor* list = ZeEffectPipelinePluginEditor::Of(chain).GetEffectList();
        ASSERT_NE(list, nullptr) << "the editor shows the FX list";
        EXPECT_EQ(list->GetPipeline(), &chain.GetEffectPipeline());
        EXPECT_TRUE(list->IsShown()) << "and it has room in the window";
        // The browser's choice adds the effect, as a click on the plus row and a choice would.
        const ZePluginFactoryRegistry& effects = ZeEffectPipeline::GetEffectRegistry();
        for (int32_t i = 0; i < effects.GetCount(); ++i)
            if (effects.GetName(i) == ZeString("GainTest"))
            {
                list->OnEffectChosen(ZeProcessorBrowser::kFirstEntryChoice + i);
                break;
            }
        ASSERT_EQ(chain.GetEffectPipeline().GetEffectCount(), 1);
        static_cast<ZeGainTestPlugin&>(chain.GetEffectPipeline().GetEffect(0)).gain.SetValue(-6.0);
        // The editor with its FX list, for the eye (written to the test output).
        ZeControl* window = ZeAudioPluginEditor::Of(chain).GetEditorWindow();
        ASSERT_NE(scope.system, nullptr);
        window->LayoutWindow();
        scope.system->Frame(window);
        if (ZeBitmap* picture = scope.system->GetBackBuffer(window))
            picture->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("fx-chain-editor.png")));
        test.plugin().DestroyPluginWindow();
        // Its own gain (x2), then the effect's (x0.5012) on every block.
        const ZeConstantBlockResult r = RunConstantBlocks(test, 4, 128, 0.25f, 0.25f);
        EXPECT_NEAR(r.left, 0.25f * 2.0f * std::pow(10.0f, -6.0f / 20.0f), 1e-5);
        EXPECT_EQ(CountBlockAllocations(test, 128), 0) << "the chain's blocks allocate nothing";
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        chain.Store(save);
    }
    ASSERT_NE(tree.FindSubItem(ZeString("Effects")), nullptr);
    ZeTestHost again(registry.CreatePlugin(ZeString("FXChainTest"), ZePluginCreationContext{}).release());
    auto& chain = static_cast<ZeFXChainTestPlugin&>(again.plugin());
    ZeStoreContext load{0, &tree};
    chain.Store(load);
    ASSERT_EQ(chain.GetEffectPipeline().GetEffectCount(), 1) << "the effect comes back with the state";
    EXPECT_DOUBLE_EQ(static_cast<ZeGainTestPlugin&>(chain.GetEffectPipeline().GetEffect(0)).gain.GetValue(), -6.0);
    // A state without effects loads none.
    ZeXMLElement plain(ZeString("state"));
    ZeStoreContext loadPlain{0, &plain};
    chain.Store(loadPlain);
    EXPECT_EQ(chain.GetEffectPipeline().GetEffectCount(), 0);
}
