// End-to-end test of the file selection window on a real window over a folder tree made here, with
// HOME pointed at it: a folder opened with a click in the directory tree, a name typed through XTest
// in save mode, Return, the overwrite question answered "Yes" with a click, and the path returned;
// the window's pixels are compared with the picture stored when it was checked by eye.
#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "dialogs/files/ZeDirectoryTree.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "tests/dialogs/e2e/ZeDialogsE2ESupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
using namespace dialogse2e;
namespace fs = std::filesystem;

// Runs the posted events every few milliseconds while a modal loop runs, as the GUI manager's frame
// tick does in the program.
class EventPump final : public ZeTimer
{
public:
    void OnTimer() override
    {
        // A question opened by a posted event runs its own loop inside this call: not again.
        if (m_running)
            return;
        m_running = true;
        ZeGlobalEventQueue().Run();
        m_running = false;
    }

private:
    bool m_running = false;
};

// A plain owner window on the screen for the scope: the file window takes its style.
struct FileDialogsE2EOwnerWindow
{
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl owner{&root, ZeString("Owner")};

    explicit FileDialogsE2EOwnerWindow(RealScreen& screen)
    {
        screen.SetUpWindow(owner, "Owner");
        owner.minimalClientSize = ZeSize{200, 100};
        screen.System().CreateNativeWindow(&owner);
    }
};

ZePoint RowCenter(ZeDirectoryTree& tree, ZeDirectoryTreeDynamic* node)
{
    const int32_t row = tree.GetRowIndex(node);
    const ZePoint origin = tree.window->GetScreenOrigin();
    return ZePoint{origin.x + tree.windowPosition.x + 60, origin.y + tree.windowPosition.y + tree.clientRect.y1 +
                                                              row * tree.rowHeight + tree.rowHeight / 2 -
                                                              tree.GetScrollPosition()};
}

TEST(ZeFileDialogsE2E, SaveIntoAnOpenedFolderAfterTheOverwriteQuestion)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    RealScreen screen;
    const fs::path sounds = fs::path(screen.home.Path()) / "Sounds";
    for (const char* folder : {"Drums", "Keys", "Pads"})
        fs::create_directories(sounds / folder);
    for (const char* file : {"Drums/old.png", "Drums/Kick 9.png", "Drums/Kick 10.png", "cover.png"})
        std::ofstream(sounds / file) << "picture";

    FileDialogsE2EOwnerWindow w(screen);
    w.owner.ShowWindow();
    screen.Pump(300);
    EventPump pump;
    pump.Start(20);
    std::unique_ptr<Later> open;
    std::unique_ptr<Later> look;
    std::unique_ptr<AnswerBox> type;
    std::unique_ptr<AnswerBox> answer;
    bool compared = false;
    bool asked = false;
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* fw)
    {
        open = std::make_unique<Later>(
            [&, fw]
            {
                ZeDirectoryTree& tree = *fw->selector->tree;
                ZeDirectoryTreeDynamic* drums = tree.FindNode(ZeString("Drums"), false);
                ASSERT_NE(drums, nullptr);
                ZeTestInputLater(ClickAt(RowCenter(tree, drums)));
            });
        open->Start(700);
        look = std::make_unique<Later>(
            [&, fw]
            {
                CompareWithStored(*fw, "file-selector-window.png");
                compared = true;
                fw->fileNameEdit->SetFocus();
                ZeTestInputLater("type --delay 60 'old'");
            });
        look->Start(2000);
        // Return again while the overwrite question has not come.
        type = std::make_unique<AnswerBox>(
            fw, [](ZeControl&) { return std::string("key Return"); }, 4000, [&] { return !asked; });
    };
    ZeGetMessageDialogHooks().dialogShown = [&](ZeMessageDialog* d)
    {
        asked = true;
        answer = std::make_unique<AnswerBox>(d, [d](ZeControl&) { return ClickAt(ZeE2EScreenCentre(*d->buttons[0])); });
    };
    ZeFileTypeFilterList png;
    png.Add(ZeString("PNG files"), ZeString("png"));
    ZeString path;
    const bool chosen = ZeSelectFile(&w.owner, ZeString("SaveShot"), true, ZeString("Save picture"), &png,
                                     ZeString::FromUTF8(sounds.c_str()), path);
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    ZeGetMessageDialogHooks().dialogShown = nullptr;
    pump.Stop();
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(compared);
    EXPECT_EQ(path.ToUTF8(), (sounds / "Drums" / "old.png").string());
}
} // namespace
