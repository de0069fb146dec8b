// Tests of the item editors of the Slider, Panel, Text, Image, XYPad and Order items and of the
// spacer-only editors: the trees they build, the fields their controls write, and the button and
// list handlers behind them.
#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "customgui/designer/ZeCustomGUIDesigner.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "dialogs/files/ZeDirectoryTree.h"
#include "dialogs/files/ZeFileListBox.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "io/resources/ZeResourceLibrary.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/customgui/model/ZeCustomGUIItemTestSupport.h"
#include "tests/templates/ZeTemplateTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Counts the change events an item raises.
struct ChangeCounter : ZeEventReceiver
{
    // Only events raised after construction are counted, so the tests build the counter once the
    // item's fields are set up. The constructor takes the item by reference and does not keep it.
    int32_t count = 0;
    explicit ChangeCounter(ZeCustomGUIItem& item)
    {
        // The lambda captures this, so the counter has to stay at the address where it was built;
        // the tests keep it as a plain local and read count directly.
        item.changedEvent.AddHandler(this, [this](ZeCustomGUIItemEventArgs&) { ++count; });
    }
};

// A picture whose every pixel differs from the others: (x, y) holds x in red, y in green and a
// varying alpha.
ZeBitmap Numbered(int32_t width, int32_t height)
{
    // Red and green wrap at 256, so blue holds the overflow: x / 256 plus 7 per 256 rows. In a 300
    // x 100 picture, pixel (299, 99) gets red 43, green 99, blue 1 and alpha 255 - 398 % 200 = 57.
    // Alpha stays within 56 to 255, so no pixel is fully transparent.
    ZeBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.GetRow(y)[x] = ZeColor::FromRGBA(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                                    static_cast<uint8_t>(x / 256 + 7 * (y / 256)),
                                                    static_cast<uint8_t>(255 - (x + y) % 200))
                                      .ToUInt32();
    return bitmap;
}

// The size test comes first because the loops index both pictures with a's coordinates. Two empty
// pictures of the same size count as equal, since no pixel is compared.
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
    // Writes the pictures first and then the XML files that name them. The order of the entries in
    // each XML file matters: the first becomes row 0 and the second row 1, and the tests pick and
    // expect rows by these numbers.
    Collections()
    {
        // The name serves both as the PNG's file name and as the value of the image attributes
        // below, so renaming a picture means changing both places.
        const auto save = [this](const char* name, int32_t w, int32_t h, ZeColor colour)
        {
            ZeBitmap bitmap(w, h);
            bitmap.Fill(colour);
            SaveImage(std::string(name) + ".png", bitmap);
        };
        // The widths identify a template in later checks: a working track 8 wide comes from
        // GrooveA and one 12 wide from GrooveB, while a working thumb 24 wide comes from CapB.
        // Keep them different from each other.
        save("CapA", 20, 10, ZeColor::FromRGBA(200, 200, 200, 255));
        save("CapB", 24, 12, ZeColor::FromRGBA(90, 200, 90, 255));
        save("GrooveA", 8, 60, ZeColor::FromRGBA(40, 40, 40, 255));
        save("GrooveB", 12, 70, ZeColor::FromRGBA(40, 40, 140, 255));
        save("Dot", 14, 14, ZeColor::FromRGBA(60, 120, 255, 255));
        save("Field", 48, 48, ZeColor::FromRGBA(30, 34, 44, 255));
        WriteFile("SLIDERS.xml", "<s><slider id=\"CapA\"><V image=\"CapA\"/></slider>"
                                 "<slider id=\"CapB\"><V image=\"CapB\"/></slider></s>");
        // The grooves are a collection of their own and name their picture with imagebg, not
        // image. This is what lets the slider hold a thumb index and a track index that move
        // independently.
        WriteFile("SlidersBg.xml", "<s><slider id=\"GrooveA\"><V imagebg=\"GrooveA\"/></slider>"
                                   "<slider id=\"GrooveB\"><V imagebg=\"GrooveB\"/></slider></s>");
        // Both entries draw the same picture, so the pad tests tell them apart by index and id,
        // not by size.
        WriteFile("XYPADS.xml", "<x><xypad id=\"Dot\" image=\"Dot\"/><xypad id=\"Dot2\" image=\"Dot\"/></x>");
        // The two displays share a picture as well and differ in id and corner.
        WriteFile("DISPLAYS.xml", "<d><display id=\"Field\" image=\"Field\" corner=\"6,6\"/>"
                                  "<display id=\"Field2\" image=\"Field\" corner=\"4,4\"/></d>");
    }
};

// The kind of a control in a tree description.
std::string KindOf(ZeControl& c)
{
    // The first match wins, so a type that derives from another one in this chain has to be tested
    // before its base, or it would be reported as the base.
    if (dynamic_cast<ZeListBox*>(&c))
        return "List";
    if (dynamic_cast<ZeValueButton*>(&c))
        return "Value";
    if (dynamic_cast<ZeSwitcher*>(&c))
        return "Switcher";
    if (dynamic_cast<ZeSelector*>(&c))
        return "Selector";
    if (dynamic_cast<ZeColorSelectButton*>(&c))
        return "Color";
    if (dynamic_cast<ZeCheckBox*>(&c))
        return "Check";
    if (dynamic_cast<ZeButton*>(&c))
        return "Button";
    if (dynamic_cast<ZeEdit*>(&c))
        return "Edit";
    if (dynamic_cast<ZePanel*>(&c))
        return "Panel";
    // Spacers end up here, and so does a tab set. Describe does not go into a "Control", so the
    // pages of a tab set are missing from the window's description and the tests describe
    // "Template" and "Custom" separately.
    return "Control";
}

// Accepts null: dynamic_cast of a null pointer gives null and the result is an empty string.
// Callers can therefore pass c.label without checking whether the control has a label. A control
// that is no ZeStatic, or that has no content, also gives an empty string.
std::string TextOf(ZeControl* c)
{
    if (auto* content = dynamic_cast<ZeStatic*>(c))
        if (const ZeContent* shown = content->GetContentHandle()->Get())
            return shown->text.ToUTF8();
    return std::string();
}

// The text of the control's label; for a check box, its own caption.
std::string LabelOf(ZeControl& c)
{
    // A check box that does have a label is named by that label like any other control; its own
    // caption counts only when the label is missing.
    return dynamic_cast<ZeCheckBox*>(&c) != nullptr && c.label == nullptr ? TextOf(&c) : TextOf(c.label);
}

// The tree under a control, one entry per child in order: labels are folded into the control they
// label ("Depth=Value"), panels and lists show their caption and contents in brackets, buttons their
// text, caption buttons after a '+'; the shared blocks show as "Block:" and their caption.
std::string Describe(ZeControl& parent)
{
    // Recursive: the contents of a panel or list are described by the same rules as the window.
    // The expected strings in the tests compare the whole result, so any change of format or
    // separator here changes all of them.
    std::string text;
    for (int32_t i = 0; i < parent.children.Count(); ++i)
    {
        // A label is a child in its own right, with labelled pointing at its control. Without this
        // skip each label would appear a second time as an entry of its own.
        ZeControl& c = *parent.children[i];
        // Labels show with their control; the caption strips are the style's.
        if (c.labelled != nullptr || c.flags.decoration)
            continue;
        // The shared colorize, shadow and units inside panels are named only: their contents are
        // their own.
        const std::string id = c.id.ToUTF8();
        // Blocks are recognised by id, which has no spaces, but shown by caption: id
        // "Colorizebackground" appears as "Block:Colorize background". The continue keeps their
        // caption buttons and children out of the text.
        if (id == "Colorize" || id == "Colorizebackground" || id == "Shadow" || id == "UnitsInside")
        {
            text += (text.empty() ? "" : " ") + ("Block:" + c.caption.ToUTF8());
            continue;
        }
        // A name is chosen in this order: the label, then the own text of a button or check box,
        // then the caption. An edit captioned "Text" gives "Edit:Text", a labelled value gives
        // "Depth=Value", and a button without text gives "Button:" with nothing after the colon.
        std::string entry = KindOf(c);
        const std::string label = TextOf(c.label);
        if (!label.empty())
            entry = label + "=" + entry;
        else if (dynamic_cast<ZeButton*>(&c) != nullptr || dynamic_cast<ZeCheckBox*>(&c) != nullptr)
            entry += ":" + TextOf(&c);
        else if (!c.caption.IsEmpty())
            entry += ":" + c.caption.ToUTF8();
        // The preset bar shows as "+Presets" alone.
        for (int32_t b = 0; b < c.captionButtons.Count(); ++b)
        {
            // Six buttons of the preset bar are left out by id, so a panel with presets, "To all"
            // and a switch reads "Panel:Border+Presets+ToAll+Enable". The remaining ids keep the
            // order of the caption buttons.
            const std::string id = c.captionButtons[b]->id.ToUTF8();
            if (id != "Previous" && id != "Next" && id != "Random" && id != "Create" && id != "Copy" && id != "Paste")
                entry += "+" + id;
        }
        // Brackets appear only for panels and lists that have children. A template list has child
        // controls too, such as its depth value, and they show here; its rows are not children and
        // do not show.
        if ((KindOf(c) == "Panel" || KindOf(c) == "List") && !c.children.IsEmpty())
            entry += "[" + Describe(c) + "]";
        text += (text.empty() ? "" : " ") + entry;
    }
    return text;
}

// The first control under parent whose label (or caption, for panels) is the text, depth first.
ZeControl* Find(ZeControl& parent, const std::string& name)
{
    // Looks at all direct children before going into any of them, so a control on this level wins
    // over one of the same name deeper down. The second loop then searches the subtrees in order
    // and returns the first hit.
    for (int32_t i = 0; i < parent.children.Count(); ++i)
    {
        ZeControl& c = *parent.children[i];
        // The id is compared first, which is how controls without a visible name, such as
        // "TabSet", can be found.
        if (c.id.ToUTF8() == name && !name.empty())
            return &c;
        // A button's own text names it only when it has no label. The caption test further down
        // skips controls that label another one, so a search for "Depth" returns the value control
        // and not its label.
        const bool ownText = dynamic_cast<ZeButton*>(&c) != nullptr && c.label == nullptr;
        if (LabelOf(c) == name || (ownText && TextOf(&c) == name) ||
            (c.caption.ToUTF8() == name && c.labelled == nullptr))
            return &c;
    }
    for (int32_t i = 0; i < parent.children.Count(); ++i)
        if (ZeControl* found = Find(*parent.children[i], name))
            return found;
    return nullptr;
}

// The caption button of the control with that id, or null.
ZeCaptionButton* CaptionButton(ZeControl& control, const char* id)
{
    // Caption buttons are kept apart from the children, so Find does not reach them and they need
    // this lookup. Null is a valid answer, and some tests check for it to show that a panel has no
    // such button.
    for (int32_t b = 0; b < control.captionButtons.Count(); ++b)
        if (control.captionButtons[b]->id.ToUTF8() == id)
            return control.captionButtons[b];
    return nullptr;
}

// Resolves a path one name at a time, each below the control found before. "Border/Width" finds
// "Border" first (slash at 6, next start 7) and then "Width" inside it. The panel part is needed
// where several panels hold a "Depth". As every slash splits the path, a name that contains one,
// such as "Right/Bottom", cannot be looked up this way.
template <class C> C& Control(ZeControl& parent, const std::string& path)
{
    ZeControl* at = &parent;
    size_t start = 0;
    while (at != nullptr)
    {
        const size_t slash = path.find('/', start);
        at = Find(*at, path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // Covers both failures at once: a name that was not found leaves a null pointer, and a control
    // of another type makes the cast null. The exception names the path and fails the test instead
    // of letting it go on with a null reference.
    auto* control = dynamic_cast<C*>(at);
    if (control == nullptr)
        throw std::runtime_error("no control " + path);
    return *control;
}

// An item settings window stand-in: a window of the styled scope that the editor fills.
struct EditorWindow
{
    // The scope must stay above the window: the window is made from it, and members are destroyed
    // in reverse order, so the window goes while the scope still exists.
    Collections scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("CustomGUIDesigner_ItemSettings");

    // Fills the window and returns its tree. Nothing empties the window in between, so a test that
    // opens several editors makes a new window for each.
    std::string Build(ZeCustomGUIItem& item)
    {
        item.CreateEditor(*window);
        return Describe(*window);
    }
    // Types the text into the value control as the user would and runs the posted events.
    void Type(ZeValueControl& control, const char* text)
    {
        // The value goes in as display text, so it takes the same parsing path as a typed one. The
        // queue then has to run before the test looks at the field or at the change count.
        control.AcceptValueText(false, ZeString::FromUTF8(text));
        ZeGlobalEventQueue().Run();
    }
};

// Puts the row both into the list's selection and into the arguments' code, so a handler sees the
// same pick whichever of the two it reads. The tests pass the result straight to the handler, and
// it points to the list, which has to outlive it.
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
    // The picture is not square, so swapped sides show up in the size checks, and it is wider than
    // 256, so the blue byte takes part in telling pixels apart.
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
    // One turn raises one event, although it changes the picture, the width and the height.
    EXPECT_EQ(changes.count, 1);

    // A right turn undoes a left turn exactly, without resampling, so the whole picture can be
    // compared with the original.
    item.RotateImageRight();
    EXPECT_TRUE(SamePixels(item.image, original));
    EXPECT_EQ(item.width, 300);
    EXPECT_EQ(item.height, 100);

    // This turn starts from the original again, now with height 100: new (5, 250) comes from old
    // (250, 94).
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

    // Row 1 is the middle of three rows, so the first check depends on the horizontal mirror
    // alone. The second mirror works on the mirrored picture, which is why (0, 0) then holds the
    // old opposite corner (4, 2).
    item.MirrorImageHorizontally();
    EXPECT_EQ(item.image.GetPixel(0, 1), original.GetPixel(4, 1));
    item.MirrorImageVertically();
    EXPECT_EQ(item.image.GetPixel(0, 0), original.GetPixel(4, 2));
    EXPECT_EQ(changes.count, 2);

    // At the item's own size the picture stays as it is.
    item.image = original;
    // Resampling to the same size leaves the pixels alone but still raises the event: two mirrors
    // and two resamplings make the 4 below. Assigning item.image directly raises nothing.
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
    // The item has a size but no picture, so any write of the picture's size into the item would
    // show as a change from 120 x 40.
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
    // With width 0 there is no size to resample to, so the call leaves the picture 4 wide and
    // raises no event.
    item.width = 0;
    item.ResampleImageToItemSize();
    EXPECT_EQ(item.image.GetWidth(), 4);
    EXPECT_EQ(changes.count, 0);
}

TEST(ZeCustomGUIShapeEditorsTest, MaskTakesTheAlphaChannelAndClearAndInvertAlwaysNotify)
{
    ZeCustomGUIImageItem item;
    ChangeCounter changes(item);

    // The fully opaque picture has to give a mask of the same size with 255 in every byte; the
    // loop goes over the byte count, not over the pixels, so it reads the whole buffer.
    ZeBitmap opaque(6, 4);
    opaque.Fill(ZeColor::FromRGBA(10, 20, 30, 255));
    item.SetMaskFromAlpha(opaque);
    ASSERT_EQ(item.mask.GetWidth(), 6);
    ASSERT_EQ(item.mask.GetHeight(), 4);
    for (int32_t i = 0; i < item.mask.GetByteCount(); ++i)
        ASSERT_EQ(item.mask.GetBytes()[i], 255) << i;

    const ZeBitmap numbered = Numbered(7, 3);
    item.SetMaskFromAlpha(numbered);
    // The mask holds one byte per pixel, so the column is the index within the row. Pixel (5, 2)
    // has alpha 255 - 7 = 248, and inverting gives 7.
    EXPECT_EQ(item.mask.GetRow(2)[5], numbered.GetPixel(5, 2).a);
    item.InvertMask();
    EXPECT_EQ(item.mask.GetRow(2)[5], 255 - numbered.GetPixel(5, 2).a);
    EXPECT_EQ(changes.count, 3);

    // Clearing the mask, clearing it again and inverting the empty one each raise the event, which
    // takes the count from 3 to 6. Unlike the picture operations, these do not stay silent when
    // there is nothing to change.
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
    // The picture goes through a file, so its alpha has to survive saving and loading for the last
    // check of this test to hold.
    picture.SavePNGFile(ZeString::FromUTF8(folder + "/half.png"));

    ZeCustomGUIImageItem item;
    ZeBitmap opaque(2, 2);
    opaque.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    // The 2 x 2 mask marks the state before the window opens: a width of 2 afterwards means the
    // mask was kept. It is set before the counter exists, so it does not count as a change.
    item.SetMaskFromAlpha(opaque);
    ChangeCounter changes(item);

    // The hook plays the user's part while the window is shown. Ending the window with 2 makes
    // AskMaskFile return without a choice; if the hook did not end it, the call would keep waiting
    // for input.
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
        // The folder is set first because the file is then selected by name in the list of that
        // folder.
        w->selector->SetPath(ZeString::FromUTF8(folder));
        w->selector->list->SelectItemByName(ZeString("half.png"), false);
        w->OnOkClicked();
    };
    item.AskMaskFile();
    // The hooks are shared by all file windows and this lambda refers to locals of the test, so it
    // has to be removed before they go out of scope.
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
    // Gives the starting point: with template index 0 the working track is GrooveA, 8 wide.
    // Without it the later width of 12 would not show that the pick caused the change.
    slider.UpdateImages(true);
    EXPECT_EQ(slider.workingTrack.GetWidth(), 8);
    ZeListBox* tracks = slider.CreateSliderBackgroundTemplateList(&host, ZeString("Background templates"), 0);
    ZeControlEventArgs pick = PickOf(*tracks, 1);
    // The handler is called directly, so the new width comes from the handler itself and not from
    // a repaint or a queued event.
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
    // Covers a set border, none, and one already at -1. Each time only borderX changes to -1,
    // while borderY keeps its 5.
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
    // Picking the row that is already stored raises nothing, so the count stays at 1.
    panel.OnTemplatePicked(pick);
    EXPECT_EQ(panelChanges.count, 1);
}

// ---- Editor trees and field writes ----

TEST(ZeCustomGUIShapeEditorsTest, KindsWithoutEditorGetTheSpacerAlone)
{
    EditorWindow w;
    for (const char* kind : {"Analyzer", "Meter", "Needle", "Tuner"})
    {
        std::unique_ptr<ZeControl> window = w.scope.MakeWindow(kind);
        // The items are made by kind name, as the four kinds are handled only through the base
        // class here.
        std::unique_ptr<ZeCustomGUIItem> item = ZeCustomGUIItem::Create(ZeString::FromLatin1(kind));
        item->CreateEditor(*window);
        ASSERT_EQ(window->children.Count(), 1) << kind;
        ZeControl& spacer = *window->children[0];
        EXPECT_EQ(spacer.controlType, 0);
        EXPECT_EQ(spacer.minimalClientSize, ZeSize(8, 8));
        EXPECT_EQ(spacer.layoutRatio, ZePoint(0, 0));
        // Even an editor without any settings adds a layout to its window.
        EXPECT_EQ(window->layouts.Count(), 1);
    }
}

TEST(ZeCustomGUIShapeEditorsTest, TextEditorHasFourLayersAndTheTextEdit)
{
    EditorWindow w;
    ZeCustomGUITextItem item;
    // "Main" is the only layer without "+Enable", as it cannot be switched off, and "Background"
    // and "Main" have no "Size". The edit comes last because it fills the rest of the window as
    // its overlay control.
    EXPECT_EQ(w.Build(item), "Control "
                             "Panel:Background+Presets+ToAll+Enable[Depth=Value Color=Color Op=Switcher] "
                             "Panel:Main+Presets+ToAll[Depth=Value Color=Color Op=Switcher] "
                             "Panel:Outer glow+Presets+ToAll+Enable[Depth=Value Size=Value Color=Color Op=Switcher] "
                             "Panel:Outline+Presets+ToAll+Enable[Depth=Value Size=Value Color=Color Op=Switcher] "
                             "Edit:Text");
    // A new item: the three optional layers folded and off, "Main" open, the text edit folded.
    for (const char* layer : {"Background", "Outer glow", "Outline"})
    {
        // collapsed points to a flag and is not one itself, hence the dereference; a panel whose
        // pointer leads into the item writes its folding back there.
        ZeControl& panel = Control<ZePanel>(*w.window, layer);
        EXPECT_TRUE(panel.flags.collapsable) << layer;
        EXPECT_TRUE(*panel.collapsed) << layer;
        EXPECT_FALSE(CaptionButton(panel, "Enable")->IsSwitched()) << layer;
    }
    EXPECT_FALSE(Control<ZePanel>(*w.window, "Main").flags.collapsable);
    ZeEdit& edit = Control<ZeEdit>(*w.window, "Text");
    EXPECT_TRUE(*edit.collapsed);
    EXPECT_EQ(w.window->overlayControl, &edit);
}

TEST(ZeCustomGUIShapeEditorsTest, TextEditorControlsWriteTheirFieldsAndRaiseTheChange)
{
    EditorWindow w;
    ZeCustomGUITextItem item;
    // The outline size is set before the editor opens because its reset value is taken at that
    // moment. A blend mode of 40 is past the end of the choices, and the editor writes the highest
    // one, 26, back into the item.
    item.outlineSize = 5;
    item.glowOp = 40;
    w.Build(item);
    EXPECT_EQ(item.glowOp, 26) << "a stored blend mode is clamped when the editor opens";
    ChangeCounter changes(item);

    // Typed numbers are read as percent whatever their size: "50" stores 0.5 and "0.5" stores
    // 0.005. The texts read back show one decimal at 50.0% and two at 0.50%.
    w.Type(Control<ZeValueButton>(*w.window, "Outer glow/Depth"), "50");
    EXPECT_DOUBLE_EQ(item.glowDepth, 0.5);
    EXPECT_EQ(Control<ZeValueButton>(*w.window, "Outer glow/Depth").GetBinding(false)->GetValueText().ToUTF8(),
              "50.0%");
    w.Type(Control<ZeValueButton>(*w.window, "Background/Depth"), "0.5");
    EXPECT_DOUBLE_EQ(item.backgroundDepth, 0.005);
    EXPECT_EQ(Control<ZeValueButton>(*w.window, "Background/Depth").GetBinding(false)->GetValueText().ToUTF8(),
              "0.50%");
    // A switcher takes the name of a choice as text and stores its index, here 4. Together with
    // the two depths this makes three events, one for each value entered.
    w.Type(Control<ZeSwitcher>(*w.window, "Main/Op"), "Screen");
    EXPECT_EQ(item.op, 4);
    EXPECT_EQ(changes.count, 3);

    // Reset values: the glow's size goes back to 16, the outline's to the value it had on opening.
    ZeValueBinding* glowSize = Control<ZeValueButton>(*w.window, "Outer glow/Size").GetBinding(false);
    ZeValueBinding* outlineSize = Control<ZeValueButton>(*w.window, "Outline/Size").GetBinding(false);
    // Written straight into the fields to move them away from their reset values. The bindings
    // read and write these fields, so no further step is needed before the reset.
    item.glowSize = 40;
    item.outlineSize = 9;
    glowSize->ResetToDefault();
    outlineSize->ResetToDefault();
    EXPECT_EQ(item.glowSize, 16);
    EXPECT_EQ(item.outlineSize, 5);

    // The edit is multi-line and writes into the item's text.
    ZeEdit& edit = Control<ZeEdit>(*w.window, "Text");
    // The line break has to arrive in the item's text unchanged, which a single-line edit would
    // not show.
    edit.SetText(ZeString::FromUTF8("two\nlines"));
    EXPECT_EQ(item.text.ToUTF8(), "two\nlines");
    // An emptied text shows the item's name.
    item.name = ZeString("Caption");
    // The stored text is really empty; the name replaces it only in GetShownText, so the item does
    // not save its name as its text.
    edit.SetText(ZeString());
    EXPECT_TRUE(item.text.IsEmpty());
    EXPECT_EQ(item.GetShownText().ToUTF8(), "Caption");
}

TEST(ZeCustomGUIShapeEditorsTest, OrderEditorHoldsTheFontPanelWithClampedChoices)
{
    EditorWindow w;
    ZeCustomGUIOrderItem item;
    // One value is above its range and one below: the font is brought down to 10, the layout up to
    // 0, both in the item itself when the editor opens.
    item.textFont = 14;
    item.textLayout = -3;
    EXPECT_EQ(w.Build(item), "Control Panel:Font+Presets[Check:Space is newline Check:Uppercase Depth=Value "
                             "Font=Switcher Color=Color Layout=Selector Shift X=Value Shift Y=Value]");
    EXPECT_EQ(item.textFont, 10);
    EXPECT_EQ(item.textLayout, 0);
    ZePanel& panel = Control<ZePanel>(*w.window, "Font");
    EXPECT_TRUE(panel.flags.collapsable);
    EXPECT_EQ(CaptionButton(panel, "Enable"), nullptr);
    EXPECT_EQ(CaptionButton(panel, "ToAll"), nullptr);

    // Resets: role 2, "Center" and no shift, whatever the item held.
    for (const char* name : {"Font", "Layout"})
        Control<ZeValueControl>(panel, name).GetBinding(false)->ResetToDefault();
    item.textShiftX = 30;
    Control<ZeValueControl>(panel, "Shift X").GetBinding(false)->ResetToDefault();
    EXPECT_EQ(item.textFont, 2);
    EXPECT_EQ(item.textLayout, 1);
    EXPECT_EQ(item.textShiftX, 0);

    ChangeCounter changes(item);
    ZeCheckBox& upper = Control<ZeCheckBox>(panel, "Uppercase");
    // Toggle does not reach the item by itself in this test; the queue runs before the field and
    // the event are checked.
    upper.Toggle();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(item.upperCase);
    EXPECT_EQ(changes.count, 1);
}

TEST(ZeCustomGUIShapeEditorsTest, PanelEditorHasALayerSectionEachAndTheTemplateList)
{
    EditorWindow w;
    ZeCustomGUIPanelItem item;
    EXPECT_EQ(w.Build(item),
              "Control "
              "Panel:Blur overlay+Presets+ToAll+Enable[Depth=Value Op=Switcher] "
              "Panel:Adjustment+Presets+ToAll+Enable[Brightness=Value Contrast=Value Hue=Value Saturation=Value] "
              "Panel:Color overlay+Presets+ToAll+Enable[Check:Enable gradient Depth=Value Color 1=Color "
              "Color 2=Color Op=Switcher Gradient=Switcher] "
              "Panel:Border+Presets+ToAll+Enable[Depth=Value Width=Value Color=Color Op=Switcher] "
              "List:Templates+ToAll+Enable[Control Depth=Value Resize=Value Block:Colorize] "
              "Block:Shadow");
    // The item keeps a plain pointer to a list that the window owns. CreateEditor sets it and
    // ReleaseSettingsControls sets it back to null, which has to happen before the window is gone
    // if the item is used further.
    EXPECT_EQ(item.templateList, &Control<ZeListBox>(*w.window, "Templates"));
    EXPECT_EQ(item.templateList->GetCount(), 2) << "the display templates are read for the list";
    // Floating values read as percentages, the corner scale too.
    for (const char* name : {"Templates/Resize", "Templates/Depth"})
        EXPECT_EQ(Control<ZeValueButton>(*w.window, name).GetBinding(false)->GetValueText().ToUTF8(), "100.0%") << name;
    item.ReleaseSettingsControls();
    EXPECT_EQ(item.templateList, nullptr);
}

TEST(ZeCustomGUIShapeEditorsTest, PanelEditorResetsClampsAndLeavesValuesOfASwitchedOffSection)
{
    EditorWindow w;
    ZeCustomGUIPanelItem item;
    // The two choices lie outside their ranges, to be clamped on opening: 11 becomes 7 and -4
    // becomes 0. The brightness and border depth are the values that the resets below have to
    // bring back.
    item.gradientType = 11;
    item.fillOp = -4;
    item.brightness = 0.25;
    item.borderDepth = 0.7;
    w.Build(item);
    EXPECT_EQ(item.gradientType, 7);
    EXPECT_EQ(item.fillOp, 0);
    EXPECT_EQ(Control<ZeSwitcher>(*w.window, "Color overlay/Gradient").GetBinding(false)->GetValueText().ToUTF8(),
              "Horizontal double inverted");

    // "Width" resets to 1, the adjustment and the border depth to their values on opening.
    item.borderWidth = 12;
    // There are two sorts of reset value here. Width returns to 1 and the gradient to 2 whatever
    // the item held, while brightness returns to 0.25 and the border depth to 0.7, the values
    // found on opening.
    item.brightness = -0.5;
    item.borderDepth = 0.1;
    for (const char* name : {"Border/Width", "Adjustment/Brightness", "Border/Depth", "Color overlay/Gradient"})
        Control<ZeValueControl>(*w.window, name).GetBinding(false)->ResetToDefault();
    EXPECT_EQ(item.borderWidth, 1);
    EXPECT_DOUBLE_EQ(item.brightness, 0.25);
    EXPECT_DOUBLE_EQ(item.borderDepth, 0.7);
    EXPECT_EQ(item.gradientType, 2);

    ChangeCounter changes(item);
    ZeCaptionButton& enable = *CaptionButton(Control<ZePanel>(*w.window, "Border"), "Enable");
    EXPECT_TRUE(enable.IsSwitched());
    // Switching the section off clears only the item's flag and disables the controls. Width and
    // depth stay stored, so switching it on again shows the same border.
    enable.SetSwitched(false);
    EXPECT_FALSE(item.enableBorder);
    EXPECT_FALSE(Control<ZeValueButton>(*w.window, "Border/Width").IsEnabledUpToRoot());
    EXPECT_EQ(changes.count, 1);
    enable.SetSwitched(true);
    EXPECT_EQ(item.borderWidth, 1);
    EXPECT_DOUBLE_EQ(item.borderDepth, 0.7);
    EXPECT_TRUE(Control<ZeValueButton>(*w.window, "Border/Width").IsEnabledUpToRoot());
}

TEST(ZeCustomGUIShapeEditorsTest, ImageEditorHasTheImageAndMaskButtons)
{
    EditorWindow w;
    ZeCustomGUIImageItem item;
    // The two entries "Button:" without text are the turn buttons. They cannot be found by name,
    // which is why this test reaches one of them by its position.
    EXPECT_EQ(w.Build(item), "Control "
                             "Panel:Main[Button:Load stock image Button:Load image Button: Button: Button:Mirror H "
                             "Button:Mirror V Button:HQ resize Depth=Value Op=Switcher Block:Colorize] "
                             "Panel:Mask[Button:Load mask Button:Clear mask Button:Invert] "
                             "Block:Shadow");
    ZePanel& main = Control<ZePanel>(*w.window, "Main");
    EXPECT_FALSE(main.flags.collapsable);
    EXPECT_EQ(main.layoutRatio.y, 0);
    ChangeCounter changes(item);
    // The buttons run the item's operations: "Clear mask" raises the change even on an empty mask.
    Control<ZeButton>(*w.window, "Mask/Clear mask").clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(changes.count, 1);
    item.image = Numbered(30, 10);
    // Children 0 and 1 are the two load buttons, so child 2 is the first turn button. Inserting a
    // control before it changes what this line clicks.
    auto& turnLeft = dynamic_cast<ZeButton&>(*main.children[2]);
    turnLeft.clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(item.width, 10);
    EXPECT_EQ(item.height, 30);
    // The first seven children are the seven buttons; the depth and blend mode controls follow and
    // are not part of this check.
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(main.children[i]->minimalClientSize.height, 32) << i;
}

TEST(ZeCustomGUIShapeEditorsTest, SliderEditorTreeAndItsTabsSwitchBetweenTemplatesAndOwnImages)
{
    EditorWindow w;
    ZeCustomGUISliderItem item;
    // The second "Control" is the tab set, which the description does not open. Its two pages are
    // described on their own below.
    EXPECT_EQ(w.Build(item),
              "Control "
              "Panel:Color fill+Presets+ToAll+Enable[Color=Color Color bg=Color] "
              "Control "
              "Block:Colorize Block:Colorize background "
              "Panel:Units+Presets+ToAll+Enable[Check:Show text Check:Show lines Check:Right/Bottom "
              "Check:Both sides lines Units=Edit Font=Switcher Text depth=Value Line depth=Value Small depth=Value "
              "Text color=Color Line color=Color Op=Switcher Distance=Value Text distance=Value Border=Value "
              "Width=Value Length=Value Width small=Value Length small=Value Small count=Value] "
              "Block:Units inside Block:Shadow");
    auto& templates = Control<ZePanel>(*w.window, "Template");
    EXPECT_EQ(Describe(templates),
              "List:Templates[Control Depth=Value] List:Background templates[Control Depth=Value]");
    EXPECT_NE(CaptionButton(templates, "ToAll"), nullptr);
    EXPECT_EQ(item.templateList, &Control<ZeListBox>(templates, "Templates"));
    EXPECT_EQ(item.trackTemplateList, &Control<ZeListBox>(templates, "Background templates"));
    EXPECT_EQ(item.templateList->GetCount(), 2);
    EXPECT_EQ(item.trackTemplateList->GetCount(), 2);
    // The captions are compared letter for letter, including the space at the end of "Clear
    // imageshadow ", and the click further down has to use the same spelling.
    EXPECT_EQ(Describe(Control<ZePanel>(*w.window, "Custom")),
              "Corner bg X=Value Corner bg Y=Value Button:Load image Button:Clear image Button:Load image shadow "
              "Button:Clear imageshadow  Button:Load image background Button:Clear image background "
              "Button:Load image hightlight Button:Clear image hightlight");

    // The "Units" edit spans the three columns after its label.
    ZeEdit& units = Control<ZeEdit>(*w.window, "Units/Units");
    // The low 16 bits of layoutCell hold the number of columns the control spans, so the mask
    // drops whatever the upper bits say.
    EXPECT_EQ(units.layoutCell & 0xFFFF, 3);
    // Units off: the panel's controls are disabled but keep their values.
    EXPECT_FALSE(units.IsEnabledUpToRoot());
    EXPECT_EQ(units.GetText().ToUTF8(), "Silence;;;0dBFS");

    ZeTabSet& tabs = Control<ZeTabSet>(*w.window, "TabSet");
    ChangeCounter changes(item);
    // The item gets a picture of its own while it still uses templates, and the reload flag is
    // lowered, so the checks show that changing the tab raises the flag and keeps the picture.
    item.image = Numbered(10, 30);
    item.reloadImages = false;
    tabs.SetSelection(1, true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(item.custom, 1);
    EXPECT_TRUE(item.reloadImages);
    // Only a lower bound: the number of events a tab change raises is not fixed here, which is why
    // the later checks count from a saved value.
    EXPECT_GE(changes.count, 1);
    tabs.SetSelection(0, true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(item.custom, 0);
    EXPECT_EQ(item.image.GetWidth(), 10) << "the own images stay";

    // Clearing an image the slider does not have changes nothing.
    const int32_t before = changes.count;
    // No shadow image was ever loaded, so the button finds nothing to clear. The next click clears
    // the picture set above and raises exactly one event.
    Control<ZeButton>(*w.window, "Custom/Clear imageshadow ").clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(changes.count, before);
    Control<ZeButton>(*w.window, "Custom/Clear image").clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(item.image.GetWidth(), 0);
    EXPECT_EQ(changes.count, before + 1);

    // Both colorize panels are bound to one flag.
    EXPECT_EQ(Control<ZePanel>(*w.window, "Colorize").collapsed, &item.colorizeCollapsed);
    EXPECT_EQ(Control<ZePanel>(*w.window, "Colorize background").collapsed, &item.colorizeCollapsed);
    item.ReleaseSettingsControls();
    EXPECT_EQ(item.templateList, nullptr);
    EXPECT_EQ(item.trackTemplateList, nullptr);
}

// A loaded item (a preset, "To all") shows its templates in the open editor's lists at once; a
// template name not in the collection selects the first entry.
TEST(ZeCustomGUIShapeEditorsTest, ALoadReselectsTheOpenTemplateLists)
{
    struct Case
    {
        const char* name;
        const char* thumb;
        const char* track;
        int32_t thumbRow;
        int32_t trackRow;
    };
    // Each case names a thumb and a track from separate collections, so "mixed" shows that the two
    // lists follow their own names. The unknown names lead to row 0 in both.
    const Case cases[] = {
        {"second templates", "CapB", "GrooveB", 1, 1},
        {"mixed", "CapA", "GrooveB", 0, 1},
        {"unknown names", "Gone", "Missing", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorWindow w;
        w.scope.WriteFile("KNOBS.xml", "<k><knob id=\"KnobA\"/><knob id=\"KnobB\"/></k>");
        // Drops what was read before KNOBS.xml was written, so that GetKnobs reads the new file
        // and the knob editor finds its two entries.
        templatetest::ClearCollections();
        ZeTemplateCollection::GetKnobs();
        ZeCustomGUISliderItem slider;
        w.Build(slider);
        ASSERT_NE(slider.templateList, nullptr);
        ASSERT_NE(slider.trackTemplateList, nullptr);
        ZeXMLElement stored(ZeString("Item"));
        stored.SetAttribute(ZeHashedString("Template"), ZeVariant(ZeString::FromUTF8(c.thumb)));
        stored.SetAttribute(ZeHashedString("TemplateBg"), ZeVariant(ZeString::FromUTF8(c.track)));
        // A context of 0 loads, and kSaving further down saves. The context only points to the
        // stored element, so the same one can be filled again with another name for the knob.
        ZeStoreContext load{0, &stored};
        // Starts from row 1, so a load that should end on row 0 has to move the selection.
        slider.templateList->SelectIndex(1, false);
        slider.Store(load, false, ZeCustomGUIGroup::kImages);
        EXPECT_EQ(slider.templateList->GetSelection(), c.thumbRow);
        EXPECT_EQ(slider.trackTemplateList->GetSelection(), c.trackRow);
        EXPECT_EQ(slider.templateIndex, c.thumbRow);

        // The knob gets a window of its own, because the first one still holds the slider's editor
        // and the slider points to lists in it.
        std::unique_ptr<ZeControl> knobWindow = w.scope.MakeWindow("CustomGUIDesigner_ItemSettings");
        ZeCustomGUIKnobItem knob;
        knob.CreateEditor(*knobWindow);
        ASSERT_NE(knob.templateList, nullptr);
        ASSERT_EQ(knob.templateList->GetCount(), 2);
        knob.templateList->SelectIndex(1, false);
        // The knob reuses the element and overwrites only "Template". For an expected row of 0 it
        // gets a name that KNOBS.xml lacks, so it has to fall back to the first entry.
        stored.SetAttribute(ZeHashedString("Template"),
                            ZeVariant(ZeString::FromLatin1(c.thumbRow == 1 ? "KnobB" : "Gone")));
        knob.Store(load, false, ZeCustomGUIGroup::kImages);
        EXPECT_EQ(knob.templateList->GetSelection(), c.thumbRow);
        // Saving leaves the lists as they are.
        knob.templateList->SelectIndex(1, false);
        ZeStoreContext save{ZeStoreContext::kSaving, &stored};
        knob.Store(save, false, ZeCustomGUIGroup::kImages);
        EXPECT_EQ(knob.templateList->GetSelection(), 1);
        knob.ReleaseSettingsControls();
    }
}

// The same for the kinds that draw from button, display and XY pad templates: a loaded preset or
// group selects the loaded template in the open editor's list (the first entry for an unknown name),
// and each editor lists its collection though nothing has read it before.
TEST(ZeCustomGUIShapeEditorsTest, ALoadReselectsTheTemplateListsOfButtonUnitsPanelAndXYPad)
{
    struct Case
    {
        const char* name;
        const char* first;
        const char* second;
        int32_t firstRow;
        int32_t secondRow;
    };
    // first is looked up in BUTTONS.xml by the button item, second in DISPLAYS.xml by the units
    // and panel items and as the pad's background.
    const Case cases[] = {
        {"second templates", "B", "Field2", 1, 1},
        {"unknown names", "Gone", "Missing", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorWindow w;
        w.scope.WriteFile("BUTTONS.xml", "<b><button id=\"A\"/><button id=\"B\"/></b>");
        // Nothing has read a collection yet: each editor reads the ones its lists show.
        templatetest::ClearCollections();
        const ZeString first = ZeString::FromUTF8(c.first);
        const ZeString second = ZeString::FromUTF8(c.second);
        // The XY pad's locator template: the second of XYPADS.xml, or a name it lacks.
        const ZeString pad = ZeString::FromLatin1(c.firstRow == 1 ? "Dot2" : "Gone");

        // Builds a new element for each call, so one kind's attributes do not reach the next. key2
        // is null for the kinds with a single list and is set only for the pad, which stores two
        // template names.
        const auto load =
            [](ZeCustomGUIItem& item, const char* key, const ZeString& value, const char* key2, const ZeString& value2)
        {
            ZeXMLElement stored(ZeString("Item"));
            stored.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(value));
            if (key2 != nullptr)
                stored.SetAttribute(ZeHashedString(ZeString::FromLatin1(key2)), ZeVariant(value2));
            ZeStoreContext context{0, &stored};
            item.Store(context, false, ZeCustomGUIGroup::kImages);
        };
        // Each list shows the collection's two templates.
        const auto listed = [](ZeListBox* list) { return list != nullptr && list->GetCount() == 2; };

        {
            std::unique_ptr<ZeControl> window = w.scope.MakeWindow("CustomGUIDesigner_ItemSettings");
            ZeCustomGUIButtonItem button;
            button.CreateEditor(*window);
            ASSERT_TRUE(listed(button.templateList));
            // Selects the row that is not expected: 0 when 1 is due and 1 when 0 is due. The load
            // therefore has to move the list in both cases. The other three kinds do the same.
            button.templateList->SelectIndex(c.firstRow == 1 ? 0 : 1, false);
            load(button, "Template", first, nullptr, ZeString());
            EXPECT_EQ(button.templateList->GetSelection(), c.firstRow) << "Button";
            // Called while the window still exists; the item gives up its list pointer before the
            // end of the block destroys both.
            button.ReleaseSettingsControls();
        }
        {
            std::unique_ptr<ZeControl> window = w.scope.MakeWindow("CustomGUIDesigner_ItemSettings");
            ZeCustomGUIUnitsItem units;
            units.CreateEditor(*window);
            ASSERT_TRUE(listed(units.templateList));
            units.templateList->SelectIndex(c.secondRow == 1 ? 0 : 1, false);
            load(units, "Template", second, nullptr, ZeString());
            EXPECT_EQ(units.templateList->GetSelection(), c.secondRow) << "Units";
            units.ReleaseSettingsControls();
        }
        {
            std::unique_ptr<ZeControl> window = w.scope.MakeWindow("CustomGUIDesigner_ItemSettings");
            ZeCustomGUIPanelItem panel;
            panel.CreateEditor(*window);
            ASSERT_TRUE(listed(panel.templateList));
            panel.templateList->SelectIndex(c.secondRow == 1 ? 0 : 1, false);
            load(panel, "Template", second, nullptr, ZeString());
            EXPECT_EQ(panel.templateList->GetSelection(), c.secondRow) << "Panel";
            panel.ReleaseSettingsControls();
        }
        {
            std::unique_ptr<ZeControl> window = w.scope.MakeWindow("CustomGUIDesigner_ItemSettings");
            ZeCustomGUIXYPadItem xyPad;
            xyPad.CreateEditor(*window);
            ASSERT_TRUE(listed(xyPad.templateList));
            ASSERT_TRUE(listed(xyPad.backgroundTemplateList));
            xyPad.templateList->SelectIndex(c.firstRow == 1 ? 0 : 1, false);
            xyPad.backgroundTemplateList->SelectIndex(c.secondRow == 1 ? 0 : 1, false);
            // Both names are loaded in one call, so each list has to pick its own attribute.
            // Swapped attributes would lead to names the other collection does not have.
            load(xyPad, "Template", pad, "TemplateBg", second);
            EXPECT_EQ(xyPad.templateList->GetSelection(), c.firstRow) << "XY pad locator";
            EXPECT_EQ(xyPad.backgroundTemplateList->GetSelection(), c.secondRow) << "XY pad background";
            xyPad.ReleaseSettingsControls();
        }
    }
}

TEST(ZeCustomGUIShapeEditorsTest, XYPadEditorTreeFoldsItsColorizePanelsApartAndLoadsWithoutResizing)
{
    EditorWindow w;
    ZeCustomGUIXYPadItem item;
    // Set before the editor is built, as the tab set takes its first page from it.
    item.custom = 1;
    EXPECT_EQ(w.Build(item), "Control Control "
                             "Block:Colorize Block:Colorize background "
                             "Block:Shadow");
    EXPECT_EQ(Describe(Control<ZePanel>(*w.window, "Template")),
              "List:Templates[Control Resize=Value Depth=Value] "
              "List:Background templates[Control Resize=Value Depth=Value]");
    EXPECT_EQ(Describe(Control<ZePanel>(*w.window, "Custom")),
              "Button:Load image Button:Clear image Button:Load image background Button:Clear image background");
    EXPECT_EQ(Control<ZeTabSet>(*w.window, "TabSet").GetSelection(), 1) << "opens on the item's mode";
    EXPECT_EQ(item.templateList->GetCount(), 2);
    EXPECT_EQ(item.backgroundTemplateList->GetCount(), 2);
    // Each colorize panel has its own flag here, so folding one leaves the other as it is. The
    // slider binds both to a single flag.
    EXPECT_EQ(Control<ZePanel>(*w.window, "Colorize").collapsed, &item.colorizeCollapsed);
    EXPECT_EQ(Control<ZePanel>(*w.window, "Colorize background").collapsed, &item.colorizeBgCollapsed);

    ChangeCounter changes(item);
    Control<ZeButton>(*w.window, "Custom/Clear image background").clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(changes.count, 0);

    // "Load image" picks through the item's loader ("Load image", "CustomGUIDesigner_LoadImage") and
    // leaves the pad's size as it is; a cancelled pick changes nothing.
    static std::vector<std::string> asked;
    static bool pick = false;
    asked.clear();
    ZeCustomGUIItem::s_selectAndLoadImage =
        [](ZeControl*, ZeBitmap& image, const ZeString& title, const ZeString& id, const ZeString&)
    {
        asked.push_back(title.ToUTF8() + "|" + id.ToUTF8());
        if (pick)
            image = Numbered(300, 40);
        return pick;
    };
    // The size differs from the 300 x 40 picture in both directions, so any resizing by the load
    // would show.
    item.width = 120;
    item.height = 90;
    auto& load = Control<ZeButton>(*w.window, "Custom/Load image");
    load.clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(changes.count, 0);
    pick = true;
    load.clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    // The loader is a static member shared by all items, so it is taken out again as soon as the
    // clicks are done.
    ZeCustomGUIItem::s_selectAndLoadImage = nullptr;
    EXPECT_EQ(item.image.GetWidth(), 300);
    EXPECT_EQ(item.width, 120);
    EXPECT_EQ(item.height, 90);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"Load image|CustomGUIDesigner_LoadImage",
                                               "Load image|CustomGUIDesigner_LoadImage"}));
}

// ---- The item settings window of a Text item, as painted ----

TEST(ZeCustomGUIShapeEditorsTest, TextItemSettingsWindowLooksAsStored)
{
    stylescopetest::ModuleScope scope;
    cguitest::DataScope data;
    auto designer = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), nullptr);
    ZeCustomGUI& project = designer->GetProject();
    ZeCustomGUIItem* item = project.AddItem(ZeCustomGUIItem::Create(ZeString("Text")));
    auto& text = dynamic_cast<ZeCustomGUITextItem&>(*item);
    text.name = ZeString("Title");
    text.text = ZeString("Vellumar");
    // The glow panel and the text edit are opened in the item before the window is built, so that
    // the picture also shows their contents.
    text.glowCollapsed = false;
    text.glowEnabled = true;
    text.textCollapsed = false;
    project.OpenSettingsOfItem(0);
    ZeControl* window = project.itemSettingsWindow.get();
    ASSERT_NE(window, nullptr);
    // The picture is compared with a stored one, so the size is fixed first, then the layout is
    // done for that size, and only then is the window painted. Any other order would paint an
    // older layout.
    window->SetSize(ZeSize{520, 760});
    window->LayoutWindow();
    window->Invalidate();
    scope.system->Frame(window);
    ZeBitmap* shot = scope.system->GetBackBuffer(window);
    ASSERT_NE(shot, nullptr);
    cguitest::ExpectStoredPicture(*shot, "text-item-settings.png");
    // The window goes before the designer, because project is a reference into the designer and
    // the window edits an item of that project. The reference must not be used after the designer
    // is reset.
    project.itemSettingsWindow.reset();
    designer.reset();
}

// "Load stock image" starts in "Images" of the custom GUI data folder; "Load image" browses the
// computer. Each window keeps its state under its own id (the file windows prefix "File_"),
// followed by the item's image ID.
TEST(ZeCustomGUIShapeEditorsTest, ImageChoosersStartInTheStockFolderOrBrowseTheComputer)
{
    controlstest::StyledScope scope;
    ZeCustomGUIImageItem item;
    // The image ID ends up as the last part of both window ids, so each image item's window has
    // its own stored state.
    item.imageId = ZeString("7");
    std::vector<std::string> seen;
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* w)
    {
        seen.push_back(w->id.ToUTF8() + "|" + w->selector->tree->GetRootPath().ToUTF8());
        // Both calls open a modal window; ending each at once lets the test go on, as only its id
        // and starting folder matter.
        w->EndModal(2);
    };
    item.AskImageFile(true);
    item.AskImageFile(false);
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "File_CustomGUIDesigner_LoadStockImage7|" + ZeCustomGUIItem::GetStockImageFolder().ToUTF8());
    EXPECT_NE(seen[0].find("/Data/GUI/Images"), std::string::npos) << seen[0];
    // Only the id is checked for the browsing window, since its root path depends on the computer
    // the test runs on. The text before '|' is the id.
    EXPECT_EQ(seen[1].substr(0, seen[1].find('|')), "File_CustomGUIDesigner_LoadImage7");
}

// "To all" on a Text item's "Outer glow" panel copies the glow and leaves the other texts alone.
TEST(ZeCustomGUIShapeEditorsTest, ToAllOnTheOuterGlowCopiesTheGlowButNotTheText)
{
    stylescopetest::ModuleScope scope;
    cguitest::DataScope data;
    auto designer = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), nullptr);
    ZeCustomGUI& project = designer->GetProject();
    // The target is item 0 and the source item 1, so the settings window has to be opened for
    // index 1.
    auto& other = dynamic_cast<ZeCustomGUITextItem&>(*project.AddItem(ZeCustomGUIItem::Create(ZeString("Text"))));
    auto& source = dynamic_cast<ZeCustomGUITextItem&>(*project.AddItem(ZeCustomGUIItem::Create(ZeString("Text"))));
    other.text = ZeString("Other");
    source.text = ZeString("Source");
    source.glowEnabled = true;
    source.glowSize = 30;
    source.glowColor = ZeColor::FromRGBA(10, 200, 30, 255);
    // Set on the source only: a "To all" that copied more than the glow would switch the outline
    // on in the other item too.
    source.outlineEnabled = true;
    project.OpenSettingsOfItem(1);
    ZeControl& glow = Control<ZePanel>(*project.itemSettingsWindow, "Outer glow");
    ZeCaptionButton* toAll = CaptionButton(glow, "ToAll");
    ASSERT_NE(toAll, nullptr);
    // A caption button's event is ClickEvent, while the buttons inside the panels use clickEvent.
    toAll->ClickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_TRUE(other.glowEnabled);
    EXPECT_EQ(other.glowSize, 30);
    EXPECT_EQ(other.glowColor, source.glowColor);
    EXPECT_FALSE(other.outlineEnabled) << "only the glow's group";
    EXPECT_EQ(other.text.ToUTF8(), "Other");
    project.itemSettingsWindow.reset();
    designer.reset();
}

// The slider's load buttons size the item from the picked image: a tall handle makes the width its
// width and the height at least twice that, a wide one the other way round.
TEST(ZeCustomGUIShapeEditorsTest, SliderLoadButtonsSizeTheItemFromTheImage)
{
    EditorWindow w;
    ZeCustomGUISliderItem item;
    w.Build(item);
    // Static so that the lambda can read it without a capture. Each case sets it before the click,
    // and the loader then delivers a picture of that size.
    static ZeSize s_picked;
    ZeCustomGUIItem::s_selectAndLoadImage =
        [](ZeControl*, ZeBitmap& image, const ZeString&, const ZeString&, const ZeString&)
    {
        image = Numbered(s_picked.width, s_picked.height);
        return true;
    };
    struct Case
    {
        ZeSize item;
        ZeSize picked;
        const char* button;
        ZeSize expected;
    };
    // A 40 x 300 handle gives width 40, and as the item's 50 is below 2 * 40, the height becomes
    // 80. The 300 x 40 handle does the same with the sides swapped. The 20 x 20 background sets
    // the width to 20, while the height keeps its 400, which is already more than 40.
    const Case cases[] = {
        {{256, 50}, {40, 300}, "Custom/Load image", {40, 80}},
        {{50, 256}, {300, 40}, "Custom/Load image", {80, 40}},
        {{30, 400}, {20, 20}, "Custom/Load image background", {20, 400}},
    };
    for (const Case& c : cases)
    {
        item.width = c.item.width;
        item.height = c.item.height;
        // Lowered before each click, so the check after it depends on this case alone and not on
        // the one before.
        item.reloadImages = false;
        s_picked = c.picked;
        Control<ZeButton>(*w.window, c.button).clickEvent.ExecuteImmediately(ZeControlEventArgs{});
        EXPECT_EQ(ZeSize(item.width, item.height), c.expected) << c.button;
        EXPECT_TRUE(item.reloadImages);
    }
    ZeCustomGUIItem::s_selectAndLoadImage = nullptr;
    // Only the last case used the background button, so a width of 20 shows that its picture went
    // into imageBg and not into the handle's image.
    EXPECT_EQ(item.imageBg.GetWidth(), 20);
    // The slider's load and clear buttons carry no help text.
    for (const char* button : {"Custom/Load image", "Custom/Clear image", "Custom/Load image hightlight"})
        EXPECT_TRUE(Control<ZeButton>(*w.window, button).help.IsEmpty()) << button;
}

TEST(ZeCustomGUIShapeEditorsTest, APanelWithoutDisplayTemplatesStillGetsEverySection)
{
    EditorWindow w;
    // The scope has already written the file, so it is deleted, and the collections are cleared to
    // keep entries read earlier from filling the list.
    std::filesystem::remove(w.scope.folder + "/DISPLAYS.xml");
    cguitest::DataScope::ClearCollections();
    ZeCustomGUIPanelItem item;
    const std::string tree = w.Build(item);
    for (const char* section : {"Panel:Blur overlay", "Panel:Adjustment", "Panel:Color overlay", "Panel:Border",
                                "List:Templates", "Block:Shadow"})
        EXPECT_NE(tree.find(section), std::string::npos) << section;
    // The list is still created and the item points to it; it just has no rows.
    EXPECT_EQ(item.templateList->GetCount(), 0);
}
