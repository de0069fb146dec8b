// Tests of the device save dialog: the item name from the chosen sub-folder, the flags and the
// information stored with the device, and a failed write shown as an error with no name returned.
#include "dialogs/presets/ZeDeviceSaveDialog.h"

#include "controls/edit/ZeEdit.h"
#include "dialogs/files/ZeDirectoryTree.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/presets/ZeCategorizerFlagsPanel.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeCategorizer.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <fstream>

namespace
{
using namespace controlstest;

/// A device folder with a sub-folder, a categorizer on it and the dialog in a styled scope.
struct DialogScope
{
    StyledScope styled;
    std::string folder = styled.home.Path() + "/Devices";
    std::unique_ptr<ZeControl> owner = std::make_unique<ZeControl>(&styled.root, ZeString("owner"));
    ZeCategorizer categorizer;
    ZeCategoryState device;
    ZeDeviceInfo info;

    DialogScope()
    {
        std::filesystem::create_directories(folder + "/Sub");
        owner->InitializeAsWindow(nullptr, ZeString("owner"));
        owner->style = styled.style.get();
        categorizer.SetFolder(ZeString::FromUTF8(folder));
        categorizer.SetDefaultExtensions("dev");
        categorizer.SetKeyText("dialog key");
        categorizer.SetVersion("1");
        static const char* const kType[] = {"Bass", "Lead", "Pad", nullptr};
        categorizer.AddCategory("Type", kType);
        categorizer.LoadCache();
        ZeTestMessageBoxes::Clear();
    }
    std::unique_ptr<ZeDeviceSaveDialog> Open(const char* name)
    {
        auto dialog =
            std::make_unique<ZeDeviceSaveDialog>(owner.get(), ZeString("SaveDevice"), ZeString("Export device"),
                                                 &categorizer, &device, &info, ZeString::FromUTF8(name));
        dialog->style = styled.style.get();
        return dialog;
    }
};
} // namespace

TEST(ZeDeviceSaveDialogTest, SavesIntoTheChosenSubFolderWithFlagsAndInformation)
{
    DialogScope s;
    auto dialog = s.Open("Night Pad");
    EXPECT_EQ(dialog->id.ToUTF8(), "File_SaveDevice");
    ASSERT_NE(dialog->selector, nullptr);
    dialog->selector->tree->SelectRelativePath(ZeString("Sub"), false);
    // Flags set in the "State" panel and information typed into "Info".
    EXPECT_EQ(dialog->GetFlagsPanel()->id.ToUTF8(), "State");
    dialog->GetFlagsPanel()->OnFlagClick(0, 2);
    dialog->GetInfoField("Author")->SetText(ZeString("Ann"));
    s.info = dialog->GetInfoCopy(); // the owner copies the information back before saving
    EXPECT_EQ(s.info.Author.ToUTF8(), "Ann");
    ZeXMLElement content(ZeString("Device"));
    const ZeString name = dialog->SaveDevice(content);
    EXPECT_EQ(name.ToUTF8(), "Sub/Night Pad.dev");
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());

    ZeCategorizer reread;
    reread.SetFolder(ZeString::FromUTF8(s.folder));
    reread.SetDefaultExtensions("dev");
    reread.SetKeyText("dialog key");
    reread.SetVersion("1");
    static const char* const kType[] = {"Bass", "Lead", "Pad", nullptr};
    reread.AddCategory("Type", kType);
    reread.LoadCache();
    ZeCategorizerItem* item = reread.FindItem(ZeString("Sub/Night Pad.dev"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->state.include[0], 0b100u);
    reread.EnsureItemInfo(*item);
    EXPECT_EQ(item->info.Author.ToUTF8(), "Ann");
    ZeXMLElement cache;
    cache.LoadFromFile(ZeString::FromUTF8(s.folder + "/cache.dat"));
    EXPECT_EQ(cache.FindSubItem(ZeString("Item"))->GetAttributeString("C0", ZeString()).ToUTF8(), "4");
}

TEST(ZeDeviceSaveDialogTest, AFailedWriteShowsTheErrorAndReturnsNoName)
{
    DialogScope s;
    // A file stands where the item's folder would have to be created.
    std::ofstream(s.folder + "/Blocked") << "not a folder";
    auto dialog = s.Open("Blocked/Pad");
    ZeXMLElement content(ZeString("Device"));
    EXPECT_TRUE(dialog->SaveDevice(content).IsEmpty());
    EXPECT_EQ(ZeTestMessageBoxes::Take().size(), 1u);
    EXPECT_EQ(s.categorizer.GetItemCount(), 0);

    auto unnamed = s.Open("");
    EXPECT_TRUE(unnamed->SaveDevice(content).IsEmpty());
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please enter a file name.");
}
