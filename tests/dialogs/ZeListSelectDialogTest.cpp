// Tests of the list selection dialog on the headless window system: the preselection, the search
// field's narrowing (the answer is the index in the given list), confirming and cancelling.
#include "dialogs/ZeListSelectDialog.h"

#include "controls/lists/ZeListBox.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>

TEST(ZeListSelectDialogTest, PreselectionSearchAndTheAnswers)
{
    controlstest::StyledScope scope;
    ZeArray<ZeString> texts;
    for (const char* text : {"Cutoff", "Resonance", "Drive"})
        texts.Add(ZeString::FromUTF8(text));
    struct Case
    {
        const char* name;
        int32_t preselected;
        const char* search;
        // Row to select in the list as it is shown after the search, or -1 to leave the selection
        // alone.
        int32_t row;
        int32_t key;
        bool confirmed;
        int32_t index;
    };
    const Case cases[] = {
        {"Enter keeps the preselection", 1, "", -1, VK_RETURN, true, 1},
        {"the search narrows, the answer is the given list's index", -1, "dri", 0, VK_RETURN, true, 2},
        {"Escape cancels", 0, "", -1, VK_ESCAPE, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string id;
        int32_t rows = 0;
        // Runs while the dialog waits inside Run, the only moment its window can be inspected and
        // driven. It captures the locals of this iteration by reference, so each case installs its
        // own hook.
        ZeListSelectDialog::ShownHook() = [&](ZeControl& window)
        {
            id = window.id.ToUTF8();
            auto& search = static_cast<ZeSearchListWindow&>(window);
            if (*c.search != 0)
                search.SetSearchText(ZeString::FromUTF8(c.search));
            // The row counts in the narrowed list: "dri" leaves Drive alone in row 0, yet the
            // dialog has to answer 2, its place among the given texts.
            if (c.row >= 0)
                search.SelectIndex(c.row);
            rows = search.list->GetItems().GetCount();
            // The caller's texts are names: the list shows them as written.
            EXPECT_FALSE(search.list->flags.captionTextOption);
            scope.system.PostKey(&window, c.key);
            // Queued after the key, so it only matters if the key did not end the dialog; Run then
            // returns and the test fails instead of hanging.
            scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(&window), WM_CLOSE);
        };
        ZeListSelectDialog dialog(ZeString("PickOne"), nullptr, ZeString("Pick one"), texts);
        dialog.Select(c.preselected);
        EXPECT_EQ(dialog.Run() == 1, c.confirmed);
        EXPECT_EQ(id, "PickOne");
        EXPECT_EQ(rows, *c.search != 0 ? 1 : 3);
        // Also checked after Escape: cancelling leaves the preselected 0 in place, so only the
        // result of Run tells a confirmed choice from a cancelled one.
        EXPECT_EQ(dialog.GetSelectedIndex(), c.index);
    }
    // The last hook refers to variables that no longer exist after the loop, so it must not stay
    // installed.
    ZeListSelectDialog::ShownHook() = nullptr;
}
