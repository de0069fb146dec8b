// The create-product dialog's record and fields, and the results window's lists and unticking.
#include "plugin/editors/window/ZeCreateProductWindows.h"

#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "graphics/ZeBitmap.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>
#include <string>

using controlstest::StyledScope;

namespace
{
/// Lays the window out as its modal run would, paints it and writes its picture for a look.
void WriteProductWindowPicture(StyledScope& scope, ZeControl& window, const char* name)
{
    // The window keeps a bare pointer to the style that the scope owns, so the scope has to
    // outlive the window. Both tests declare the scope first for this reason: locals are destroyed
    // in reverse order.
    window.style = scope.style.get();
    ze::detail::PlaceDialogWindow(window);
    ZeTestShowWindow(scope.system, window);
    window.Invalidate();
    // The frame has to run before the back buffer is read, and the invalidation before it marks
    // the window for painting.
    scope.system.Frame(&window);
    // The picture is written for a person to look at and is not compared with anything. Without a
    // back buffer the step is skipped and the test still passes.
    if (ZeBitmap* shot = const_cast<ZeBitmap*>(scope.system.GetBackBuffer(&window)))
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath(name).c_str()));
}
} // namespace

// Follows the data both ways: the constructor's folders and defaults into the controls, then texts
// set in the controls back into `choices` through ReadChoices.
TEST(ZeCreateProductWindows, TheDialogStartsWithDevicesAndSamplesAndHandsTextsOnUnchanged)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    const std::string devices = scope.home.Path() + "/Devices";
    ZeCreateProductWindow dialog(owner.get(), ZeString::FromUTF8(devices), ZeString::FromUTF8(scope.home.Path()));
    EXPECT_EQ(dialog.GetCaption(), ZeString("Create a product"));
    EXPECT_EQ(dialog.minimalClientSize.width, 600);
    EXPECT_FALSE(dialog.choices.presets.enabled);
    EXPECT_TRUE(dialog.choices.devices.enabled);
    EXPECT_TRUE(dialog.choices.samples.enabled);
    // The enable buttons switch their panels: presets start off.
    EXPECT_FALSE(dialog.panels[0]->flags.enabled);
    EXPECT_TRUE(dialog.panels[1]->flags.enabled);
    // The panel index runs 0 presets, 1 devices, 2 samples, as the texts written below and the
    // fields they arrive in show. The three panels use the same control names, so a lookup has to
    // start from the panel and not from the dialog.
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(dialog.panels[i]->FindControl(ZeString("Folder")), nullptr);
        EXPECT_EQ(dialog.panels[i]->FindControl(ZeString("KeywordsInclude")), dialog.includes[i]);
        EXPECT_EQ(dialog.panels[i]->FindControl(ZeString("KeywordsExclude")), dialog.excludes[i]);
        // Typed folders and keywords are shown as typed.
        EXPECT_FALSE(dialog.includes[i]->flags.captionTextOption);
        EXPECT_FALSE(dialog.excludes[i]->flags.captionTextOption);
    }
    EXPECT_FALSE(dialog.folders[0]->flags.captionTextOption);
    // Folder 1 is a path selector with its edit nested inside, while folder 0 is a plain edit. The
    // static_casts are unchecked, so they must change along with the control types.
    EXPECT_FALSE(static_cast<ZePathSelector*>(dialog.folders[1])->edit->flags.captionTextOption);
    dialog.includes[0]->SetText(ZeString("bass;lead"));
    dialog.excludes[2]->SetText(ZeString("old"));
    static_cast<ZeEdit*>(dialog.folders[0])->SetText(ZeString("Factory/Bass"));
    // A folder chosen inside the device folder arrives relative to it.
    static_cast<ZePathSelector*>(dialog.folders[1])->ApplyChosenPath(ZeString::FromUTF8(devices + "/Kits/Rock"));
    // Setting a text does not touch the record in this test's flow; ReadChoices gathers the
    // control texts, so it comes after the last change and before the first comparison.
    dialog.ReadChoices();
    EXPECT_EQ(dialog.choices.presets.keywordsInclude.ToUTF8(), "bass;lead");
    EXPECT_EQ(dialog.choices.presets.folder.ToUTF8(), "Factory/Bass");
    EXPECT_EQ(dialog.choices.devices.folder.ToUTF8(), "Kits/Rock");
    EXPECT_EQ(dialog.choices.samples.keywordsExclude.ToUTF8(), "old");
    // A field nobody typed into comes back empty, which also shows that the "bass;lead" of panel 0
    // did not spill into panel 1.
    EXPECT_TRUE(dialog.choices.devices.keywordsInclude.IsEmpty());
    WriteProductWindowPicture(scope, dialog, "CreateProductDialog.png");
}

TEST(ZeCreateProductWindows, ResultsListsAndUntickedFiles)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    ZeCreateProductResultsWindow results(owner.get());
    EXPECT_EQ(results.GetCaption(), ZeString("Create a product"));
    EXPECT_FALSE(results.flags.saveSubControlState);

    ZeArray<ZeString> none;
    // An empty list makes no list box and gives null, so a caller has to check the result before
    // using it.
    EXPECT_EQ(results.AddFileList(&results, ZeString("Presets"), false, none), nullptr);
    ZeArray<ZeString> devices;
    devices.Add(ZeString("a.zedevice"));
    devices.Add(ZeString("b.zedevice"));
    devices.Add(ZeString("c.zedevice"));
    // The third argument decides about the check boxes: true here shows them, false for the
    // presets further down does not.
    ZeListBox* list = results.AddFileList(&results, ZeString("Devices"), true, devices);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->ShowsCheckBoxes());
    EXPECT_EQ(list->minVisibleRows, 16);
    EXPECT_FALSE(list->flags.captionTextOption) << "file names as they are on the disk";
    ASSERT_EQ(list->GetItems().GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(list->GetItems().GetItem(i)->GetCheck(), 1);
    list->GetItems().GetItem(1)->SetCheck(0);
    // Rows and array entries are matched by index and the array is edited in place. With row 1
    // unticked, {a, b, c} becomes {a, c}, in the old order. The list itself keeps its three rows,
    // which the mismatch check below relies on.
    ZeCreateProductResultsWindow::KeepCheckedFiles(devices, list);
    ASSERT_EQ(devices.Count(), 2);
    EXPECT_EQ(devices[0].ToUTF8(), "a.zedevice");
    EXPECT_EQ(devices[1].ToUTF8(), "c.zedevice");
    // A list of more items than texts is a mismatch, not a read past the array.
    EXPECT_THROW(ZeCreateProductResultsWindow::KeepCheckedFiles(none, list), ZeException);

    ZeArray<ZeString> presets;
    presets.Add(ZeString("Factory/Bass 1"));
    // The result is used without a null check because the array holds one entry; an empty one
    // would give null.
    EXPECT_FALSE(results.AddFileList(&results, ZeString("Presets"), false, presets)->ShowsCheckBoxes());
    ZeArray<ZeString> samples;
    samples.Add(ZeString("Drums/Kick 1.wav"));
    samples.Add(ZeString("Drums/Snare 2.wav"));
    results.AddFileList(&results, ZeString("Samples"), true, samples);
    WriteProductWindowPicture(scope, results, "CreateProductResults.png");
}
