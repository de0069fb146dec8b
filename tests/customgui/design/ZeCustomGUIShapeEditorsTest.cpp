// Tests of the item editors of the Slider, Panel, Text, Image, XYPad and Order items and of the
// spacer-only editors: the trees they build, the fields their controls write, and the button and
// list handlers behind them.
#include "controls/lists/ZeListBox.h"
#include "customgui/design/ZeCustomGUIDisplayItems.h"
#include "customgui/design/ZeCustomGUIPanelItem.h"
#include "customgui/design/ZeCustomGUIValueItem.h"
#include "customgui/design/ZeCustomGUIXYPadItem.h"
#include "dialogs/files/ZeFileListBox.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "gui/ZeControl.h"
#include "tests/templates/ZeTemplateTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Counts the change events an item raises.
struct ChangeCounter : ZeEventReceiver
{
    int32_t count = 0;
    explicit ChangeCounter(ZeCustomGUIItem& item)
    {
        item.changedEvent.AddHandler(this, [this](ZeCustomGUIItemEventArgs&) { ++count; });
    }
};

// A picture whose every pixel differs from the others: (x, y) holds x in red, y in green and a
// varying alpha.
ZeBitmap Numbered(int32_t width, int32_t height)
{
    ZeBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.GetRow(y)[x] = ZeColor::FromRGBA(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                                    static_cast<uint8_t>(x / 256 + 7 * (y / 256)),
                                                    static_cast<uint8_t>(255 - (x + y) % 200))
                                      .ToUInt32();
    return bitmap;
}

bool SamePixels(const ZeBitmap& a, const ZeBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

// Two templates in each collection the editors list, each a plain picture of its own size.
struct Collections : templatetest::TemplateScope
{
    Collections()
    {
        const auto save = [this](const char* name, int32_t w, int32_t h, ZeColor colour)
        {
            ZeBitmap bitmap(w, h);
            bitmap.Fill(colour);
            SaveImage(std::string(name) + ".png", bitmap);
        };
        save("CapA", 20, 10, ZeColor::FromRGBA(200, 200, 200, 255));
        save("CapB", 24, 12, ZeColor::FromRGBA(90, 200, 90, 255));
        save("GrooveA", 8, 60, ZeColor::FromRGBA(40, 40, 40, 255));
        save("GrooveB", 12, 70, ZeColor::FromRGBA(40, 40, 140, 255));
        save("Dot", 14, 14, ZeColor::FromRGBA(60, 120, 255, 255));
        save("Field", 48, 48, ZeColor::FromRGBA(30, 34, 44, 255));
        WriteFile("SLIDERS.xml", "<s><slider id=\"CapA\"><V image=\"CapA\"/></slider>"
                                 "<slider id=\"CapB\"><V image=\"CapB\"/></slider></s>");
        WriteFile("SlidersBg.xml", "<s><slider id=\"GrooveA\"><V imagebg=\"GrooveA\"/></slider>"
                                   "<slider id=\"GrooveB\"><V imagebg=\"GrooveB\"/></slider></s>");
        WriteFile("XYPADS.xml", "<x><xypad id=\"Dot\" image=\"Dot\"/><xypad id=\"Dot2\" image=\"Dot\"/></x>");
        WriteFile("DISPLAYS.xml", "<d><display id=\"Field\" image=\"Field\" corner=\"6,6\"/>"
                                  "<display id=\"Field2\" image=\"Field\" corner=\"4,4\"/></d>");
    }
};

ZeControlEventArgs PickOf(ZeListBox& list, int32_t row)
{
    list.SelectIndex(row, false);
    ZeControlEventArgs args;
    args.control = &list;
    args.code = row;
    return args;
}
} // namespace

// ---- Image item handlers ----

TEST(ZeCustomGUIShapeEditorsTest, RotatingTurnsTheImageAndTheItemAndBackAgain)
{
    ZeCustomGUIImageItem item;
    const ZeBitmap original = Numbered(300, 100);
    item.image = original;
    item.width = 300;
    item.height = 100;
    ChangeCounter changes(item);

    item.RotateImageLeft();
    ASSERT_EQ(item.image.GetWidth(), 100);
    ASSERT_EQ(item.image.GetHeight(), 300);
    EXPECT_EQ(item.width, 100);
    EXPECT_EQ(item.height, 300);
    // new (x, y) = old (W - 1 - y, x)
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 299}, {37, 112}})
        EXPECT_EQ(item.image.GetPixel(x, y), original.GetPixel(300 - 1 - y, x)) << x << "," << y;
    EXPECT_EQ(changes.count, 1);

    item.RotateImageRight();
    EXPECT_TRUE(SamePixels(item.image, original));
    EXPECT_EQ(item.width, 300);
    EXPECT_EQ(item.height, 100);

    item.RotateImageRight();
    // new (x, y) = old (y, H - 1 - x)
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {5, 250}})
        EXPECT_EQ(item.image.GetPixel(x, y), original.GetPixel(y, 100 - 1 - x)) << x << "," << y;
    EXPECT_EQ(changes.count, 3);
}

TEST(ZeCustomGUIShapeEditorsTest, MirrorsAndResampleChangeThePixelsAsNamed)
{
    ZeCustomGUIImageItem item;
    const ZeBitmap original = Numbered(5, 3);
    item.image = original;
    item.width = 5;
    item.height = 3;
    ChangeCounter changes(item);

    item.MirrorImageHorizontally();
    EXPECT_EQ(item.image.GetPixel(0, 1), original.GetPixel(4, 1));
    item.MirrorImageVertically();
    EXPECT_EQ(item.image.GetPixel(0, 0), original.GetPixel(4, 2));
    EXPECT_EQ(changes.count, 2);

    // At the item's own size the picture stays as it is.
    item.image = original;
    item.ResampleImageToItemSize();
    EXPECT_TRUE(SamePixels(item.image, original));
    item.width = 10;
    item.height = 7;
    item.ResampleImageToItemSize();
    EXPECT_EQ(item.image.GetWidth(), 10);
    EXPECT_EQ(item.image.GetHeight(), 7);
    EXPECT_EQ(changes.count, 4);
}

// The image buttons on an item without a picture change nothing: turning an empty picture would
// make the item 0 x 0 and lose it on the canvas.
TEST(ZeCustomGUIShapeEditorsTest, ImageButtonsLeaveAnItemWithoutPictureAlone)
{
    ZeCustomGUIImageItem item;
    item.width = 120;
    item.height = 40;
    ChangeCounter changes(item);
    item.RotateImageLeft();
    item.RotateImageRight();
    item.MirrorImageHorizontally();
    item.MirrorImageVertically();
    item.ResampleImageToItemSize();
    EXPECT_EQ(item.width, 120);
    EXPECT_EQ(item.height, 40);
    EXPECT_EQ(changes.count, 0);

    // An item of no size keeps its picture on "HQ resize".
    item.image = Numbered(4, 4);
    item.width = 0;
    item.ResampleImageToItemSize();
    EXPECT_EQ(item.image.GetWidth(), 4);
    EXPECT_EQ(changes.count, 0);
}

TEST(ZeCustomGUIShapeEditorsTest, MaskTakesTheAlphaChannelAndClearAndInvertAlwaysNotify)
{
    ZeCustomGUIImageItem item;
    ChangeCounter changes(item);

    ZeBitmap opaque(6, 4);
    opaque.Fill(ZeColor::FromRGBA(10, 20, 30, 255));
    item.SetMaskFromAlpha(opaque);
    ASSERT_EQ(item.mask.GetWidth(), 6);
    ASSERT_EQ(item.mask.GetHeight(), 4);
    for (int32_t i = 0; i < item.mask.GetByteCount(); ++i)
        ASSERT_EQ(item.mask.GetBytes()[i], 255) << i;

    const ZeBitmap numbered = Numbered(7, 3);
    item.SetMaskFromAlpha(numbered);
    EXPECT_EQ(item.mask.GetRow(2)[5], numbered.GetPixel(5, 2).a);
    item.InvertMask();
    EXPECT_EQ(item.mask.GetRow(2)[5], 255 - numbered.GetPixel(5, 2).a);
    EXPECT_EQ(changes.count, 3);

    item.ClearMask();
    EXPECT_EQ(item.mask.GetByteCount(), 0);
    item.ClearMask();
    item.InvertMask();
    EXPECT_EQ(item.mask.GetByteCount(), 0);
    EXPECT_EQ(changes.count, 6);
}

TEST(ZeCustomGUIShapeEditorsTest, LoadMaskGoesThroughTheFileWindowAndACancelKeepsTheMask)
{
    controlstest::StyledScope scope;
    const std::string folder = scope.home.Path() + "/pictures";
    std::filesystem::create_directories(folder);
    ZeBitmap picture = Numbered(9, 5);
    picture.SavePNGFile(ZeString::FromUTF8(folder + "/half.png"));

    ZeCustomGUIImageItem item;
    ZeBitmap opaque(2, 2);
    opaque.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    item.SetMaskFromAlpha(opaque);
    ChangeCounter changes(item);

    ZeGetFileSelectorWindowHooks().windowShown = [](ZeFileSelectorWindow* w)
    {
        EXPECT_EQ(w->GetCaption().ToUTF8(), "Load mask");
        w->EndModal(2);
    };
    item.AskMaskFile();
    EXPECT_EQ(item.mask.GetWidth(), 2);
    EXPECT_EQ(changes.count, 0);

    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* w)
    {
        w->selector->SetPath(ZeString::FromUTF8(folder));
        w->selector->list->SelectItemByName(ZeString("half.png"), false);
        w->OnOkClicked();
    };
    item.AskMaskFile();
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    ASSERT_EQ(item.mask.GetWidth(), 9);
    EXPECT_EQ(item.mask.GetRow(4)[3], picture.GetPixel(3, 4).a);
    EXPECT_EQ(changes.count, 1);
}

// ---- Template picks ----

TEST(ZeCustomGUIShapeEditorsTest, TemplatePicksStoreTheIndexAndDoWhatEachKindNeeds)
{
    Collections scope;
    ZeControl& host = *scope.window;

    // A slider rebuilds its working images at once, before any repaint.
    ZeCustomGUISliderItem slider;
    slider.width = 30;
    slider.height = 200;
    slider.UpdateImages(true);
    EXPECT_EQ(slider.workingTrack.GetWidth(), 8);
    ZeListBox* tracks = slider.CreateSliderBackgroundTemplateList(&host, ZeString("Background templates"), 0);
    ZeControlEventArgs pick = PickOf(*tracks, 1);
    slider.OnSliderBackgroundTemplatePicked(pick);
    EXPECT_EQ(slider.trackTemplateIndex, 1);
    EXPECT_EQ(slider.workingTrack.GetWidth(), 12);
    ZeListBox* thumbs = slider.CreateSliderTemplateList(&host, ZeString("Templates"), 0);
    pick = PickOf(*thumbs, 1);
    slider.OnSliderTemplatePicked(pick);
    EXPECT_EQ(slider.templateIndex, 1);
    EXPECT_EQ(slider.workingThumb.GetWidth(), 24);

    // The editors read these collections before they list them.
    ZeTemplateCollection::GetDisplays();
    ZeTemplateCollection::GetXYPads();
    // A pad's background pick gives the template its own corner whatever the border was.
    ZeCustomGUIXYPadItem pad;
    ChangeCounter padChanges(pad);
    for (int32_t before : {7, 0, -1})
    {
        pad.borderX = before;
        pad.borderY = 5;
        ZeListBox* displays = pad.CreateDisplayTemplateList(&host, ZeString("Background templates"), 0);
        pick = PickOf(*displays, 1);
        pad.OnBackgroundTemplatePicked(pick);
        EXPECT_EQ(pad.borderX, -1) << before;
        EXPECT_EQ(pad.borderY, 5);
        EXPECT_EQ(pad.backgroundTemplateIndex, 1);
    }
    ZeListBox* locators = pad.CreateXYPadTemplateList(&host, ZeString("Templates"), 0);
    pick = PickOf(*locators, 1);
    pad.OnLocatorTemplatePicked(pick);
    EXPECT_EQ(pad.templateIndex, 1);
    EXPECT_EQ(padChanges.count, 0) << "the lists raise the change event themselves";

    // A panel raises the change event again so that the rendered background shows the new template.
    ZeCustomGUIPanelItem panel;
    ChangeCounter panelChanges(panel);
    ZeListBox* list = panel.CreateDisplayTemplateList(&host, ZeString("Templates"), 0);
    pick = PickOf(*list, 1);
    panel.OnTemplatePicked(pick);
    EXPECT_EQ(panel.templateIndex, 1);
    EXPECT_EQ(panelChanges.count, 1);
    panel.OnTemplatePicked(pick);
    EXPECT_EQ(panelChanges.count, 1);
}
