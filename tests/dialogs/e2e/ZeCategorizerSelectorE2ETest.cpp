// End-to-end test: the categorizer item selector over a device folder in image mode on a real
// window; a flag clicked through XTest filters the thumbnails, a click on a thumbnail fires the
// selection event, and the window's pixels are compared with the picture stored when it was
// checked by eye.
#include "controls/ZeButton.h"
#include "dialogs/presets/ZeCategorizerFlagsPanel.h"
#include "dialogs/presets/ZeCategorizerItemList.h"
#include "dialogs/presets/ZeCategorizerItemSelector.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeCategorizer.h"
#include "tests/dialogs/e2e/ZeDialogsE2ESupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace dialogse2e;

// A picture of two colour bands, so that each thumbnail is told apart by eye.
ZeBitmap Picture(ZeColor top, ZeColor bottom)
{
    ZeBitmap picture(640, 400);
    picture.Fill(top);
    // Rectangle corners are inclusive: rows 200 to 399 are the lower half of the 400.
    picture.FillRect(ZeRect{0, 200, 639, 399}, bottom);
    return picture;
}

// Adds the window's screen origin, the list's place in that window and the middle of the entry's
// rectangle. The result holds only for the current layout, so ask again after the list has been
// filtered.
ZePoint ScreenPointOfEntry(ZeCategorizerItemList& list, int32_t index)
{
    const ZeRect r = list.GetItemRect(index);
    const ZePoint origin = list.window->GetScreenOrigin();
    return ZePoint{origin.x + list.windowPosition.x + (r.x1 + r.x2) / 2,
                   origin.y + list.windowPosition.y + (r.y1 + r.y2) / 2};
}

// Joins the names in the selector's own order, so one string comparison checks both which items
// are shown and how they are sorted.
std::string Names(const ZeCategorizerItemSelector& selector)
{
    std::string names;
    for (const ZeString& n : selector.GetNames())
        names += (names.empty() ? "" : ",") + n.ToUTF8();
    return names;
}

TEST(ZeCategorizerSelectorE2E, FlagClickFiltersAndThumbnailClickSelects)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    RealScreen screen;
    const std::string folder = screen.home.Path() + "/Devices";
    std::filesystem::create_directories(folder);

    ZeCategorizer categorizer;
    categorizer.SetFolder(ZeString::FromUTF8(folder));
    categorizer.SetDefaultExtensions("dev");
    categorizer.SetKeyText("e2e key");
    categorizer.SetVersion("1");
    static const char* const kType[] = {"Bass", "Lead", "Pad", nullptr};
    categorizer.AddCategory("Type", kType);
    struct Device
    {
        const char* name;
        // A bit mask over kType: bit n stands for the nth name, so 4 (1 << 2) is "Pad".
        uint64_t type;
        ZeColor top;
        ZeColor bottom;
    };
    const Device devices[] = {
        {"Deep Bass.dev", 1, ZeColor::FromRGBA(40, 60, 160), ZeColor::FromRGBA(20, 20, 60)},
        {"Bright Lead.dev", 2, ZeColor::FromRGBA(240, 200, 40), ZeColor::FromRGBA(200, 80, 20)},
        {"Warm Pad.dev", 4, ZeColor::FromRGBA(200, 90, 60), ZeColor::FromRGBA(90, 40, 30)},
        {"Cold Pad.dev", 4, ZeColor::FromRGBA(120, 200, 220), ZeColor::FromRGBA(40, 90, 120)},
    };
    for (const Device& d : devices)
    {
        ZeCategoryState state;
        // Index 0 is the "Type" category, the only one added.
        state.include[0] = d.type;
        ZeXMLElement content(ZeString("Device"));
        ZeCategorizerItem* item = categorizer.StoreItem(ZeString::FromUTF8(d.name), state, ZeDeviceInfo(), content);
        categorizer.MakeItemImage(*item, Picture(d.top, d.bottom), true);
    }
    categorizer.LoadCache();
    categorizer.MarkUsed(ZeString("Deep Bass.dev"));
    categorizer.ToggleFavourite(ZeString("Cold Pad.dev"));
    categorizer.SetTreeEnabled(false);

    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl editor{&root, ZeString("Devices")};
    screen.SetUpWindow(editor, "Devices");
    editor.minimalClientSize = ZeSize{420, 420};
    screen.System().CreateNativeWindow(&editor);
    ZeCategoryState view;
    ZeCategoryState device;
    view.ShowImages = 1;
    view.ImageColumns = 2;
    auto* selector = new ZeCategorizerItemSelector(&editor, ZeString("Selector"), &categorizer, &view, &device, true);
    editor.SetOverlayControl(selector);
    std::vector<std::string> chosen;
    // The handler reads the selection when the event fires. This name keeps its ".dev" extension,
    // while GetNames gives names without it.
    selector->SelectionEvent.AddHandler(&editor, [&chosen, selector](ZeControlEventArgs&)
                                        { chosen.push_back(selector->GetSelectedItemName().ToUTF8()); });
    editor.ShowWindow();
    screen.Pump(400);
    // Waits at most 50 rounds of 100 ms and stops as soon as the window has a size.
    for (int i = 0; i < 50 && editor.GetShownSize().width <= 0; ++i)
        screen.Pump(100);
    ASSERT_GT(editor.GetShownSize().width, 0) << "the selector's window did not appear";
    // The order is by name: neither the used "Deep Bass" nor the favourite "Cold Pad" moves to the
    // front.
    EXPECT_EQ(Names(*selector), "Bright Lead,Cold Pad,Deep Bass,Warm Pad");

    // "Pad" required: only the two pads stay.
    ZeButton* pad = selector->GetFlagsPanel()->GetFlagButton(0, 2);
    // Category 0, flag 2 is "Pad". The pointer is dereferenced next, so a null has to end the test
    // here.
    ASSERT_NE(pad, nullptr);
    ZeTestInputLater(ClickAt(ZeE2EScreenCentre(*pad)));
    // The click is handled only while the screen is pumped. The loop also ends on a timeout, hence
    // the same check again after it.
    for (int i = 0; i < 50 && Names(*selector) != "Cold Pad,Warm Pad"; ++i)
        screen.Pump(100);
    ASSERT_EQ(Names(*selector), "Cold Pad,Warm Pad") << "the flag click did not filter the list";

    // A click on the second thumbnail chooses "Warm Pad.dev".
    screen.Pump(200);
    // The position is taken after filtering, because index 1 was "Cold Pad" in the full list and
    // is "Warm Pad" now.
    ZeTestInputLater(ClickAt(ScreenPointOfEntry(*selector->GetList(), 1)));
    for (int i = 0; i < 50 && chosen.empty(); ++i)
        screen.Pump(100);
    // Comparing the whole vector also shows that the event has fired just once so far.
    ASSERT_EQ(chosen, std::vector<std::string>{"Warm Pad.dev"}) << "the thumbnail click fired no selection";
    screen.Pump(300);
    // The picture is compared last, so it has to show the "Pad" filter on and "Warm Pad" chosen;
    // the window must still be visible to be read.
    CompareWithStored(editor, "categorizer-selector.png");
    editor.HideWindow();
}
} // namespace
