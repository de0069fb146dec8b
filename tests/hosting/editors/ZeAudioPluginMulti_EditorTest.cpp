// The multi-effect host's editor on the headless window system: the globals group, a tab and a
// page per module, the "Enable" caption buttons, reordering by tabs, and the teardown.
#include "controls/panels/ZeTabSet.h"
#include "gui/ZeCaptionButton.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/editors/ZeHostEditorScope.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using hosteditortest::CaptionButton;
using hosteditortest::Find;
} // namespace

TEST(ZeAudioPluginMultiEditorTest, TabsAndPagesFollowTheModules)
{
    ZeHostEditorScope scope;
    ZeTestHost test(new ZeMultiTestPlugin());
    auto& multi = static_cast<ZeMultiTestPlugin&>(test.plugin());
    multi.SelectedPlugin = 1;
    multi.ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(multi).GetEditorWindow();
    ASSERT_NE(ZeAudioPluginMultiEditor::Of(multi).GetTabsPanel(), nullptr);
    EXPECT_EQ(ZeAudioPluginMultiEditor::Of(multi).GetTabsPanel()->id.ToUTF8(), "PluginTabs");
    ZeTabSet* tabs = ZeAudioPluginMultiEditor::Of(multi).GetTabSet();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabCount(), 3);
    EXPECT_EQ(tabs->GetSelection(), 1) << "the stored selection";
    EXPECT_NE(Find(window, "GroupGlobals"), nullptr) << "the globals group of the generic editor";
    for (const char* caption : {"Gain", "Delay", "Trim"})
    {
        SCOPED_TRACE(caption);
        ZeControl* page = Find(ZeAudioPluginMultiEditor::Of(multi).GetTabsPanel(), caption);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetCaption().ToUTF8(), caption);
        EXPECT_FALSE(page->children.IsEmpty()) << "the module's editor is built into its page";
        ASSERT_NE(CaptionButton(page, "Enable"), nullptr);
    }
    for (int32_t i = 0; i < multi.GetSubPluginCount(); ++i)
        EXPECT_EQ(multi.GetModule(i).GetPlugin().GetProcessorFlags(), 0x11) << "each editor is a page of the list";

    // The page's "Enable" switch takes the module out of the chain and its latency with it.
    const int32_t latency = multi.GetProcessingLatency();
    ASSERT_GT(latency, 0);
    ZeCaptionButton* enable =
        CaptionButton(Find(ZeAudioPluginMultiEditor::Of(multi).GetTabsPanel(), "Delay"), "Enable");
    // The module is set up again and the structure change is told at once, naming its plug-in.
    std::vector<void*> told;
    ZeEventReceiver receiver;
    multi.OnLatencyChangedEvent.AddHandler(&receiver,
                                           [&told](ZePluginEventArgs& args) { told.push_back(args.sender); });
    enable->SetSwitched(false);
    EXPECT_EQ(told, (std::vector<void*>{&multi.GetModule(1).GetPlugin()}));
    multi.OnLatencyChangedEvent.RemoveHandlersOf(&receiver);
    EXPECT_FALSE(multi.GetModule(1).PluginEnabled);
    EXPECT_EQ(multi.GetProcessingLatency(), 0);
    enable->SetSwitched(true);
    EXPECT_EQ(multi.GetProcessingLatency(), latency);

    // Dragging a tab reorders the processing.
    std::vector<int32_t>& map = *tabs->orderMap;
    map = {2, 0, 1};
    ZeControlEventArgs moved;
    tabs->ReorderEvent.ExecuteImmediately(moved);
    EXPECT_EQ(multi.ProcessingOrder[0], 2);
    EXPECT_EQ(multi.ProcessingOrder[1], 0);
    EXPECT_EQ(multi.ProcessingOrder[2], 1);

    multi.DestroyPluginWindow();
    EXPECT_EQ(ZeAudioPluginMultiEditor::Of(multi).GetTabsPanel(), nullptr);
    EXPECT_EQ(ZeAudioPluginMultiEditor::Of(multi).GetTabSet(), nullptr);
}
