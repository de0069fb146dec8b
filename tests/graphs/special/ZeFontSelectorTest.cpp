// Tests of the font chooser and the font list: defaults, the family list and its previews, the font
// written and shown, the state round trip, failures and the painted chooser.
#include "graphs/special/ZeFontSelector.h"

#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZeCaptionPanel.h"
#include "core/ZeException.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeCaptionButton.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

// The tests set the chooser's public fields or load a state into it, then look at the font it
// produces, the state it saves and the events it posts. GetFont reads the fields when it is called
// and uses either the selected family or, if a path is given, the user's font file. Events wait in
// the global queue, so this function has to run before a change counter is read, also where the
// test expects no change. The list tests at the end build font lists directly and examine their
// rows.
void FontSelectorPump()
{
    for (int i = 0; i < 3; ++i)
        ZeGlobalEventQueue().Run();
}

// Keeps a shown window with the chooser as its overlay. The change handler captures this object's
// address and is added last, so that events run while the window is shown are not counted.
struct ChooserWindow
{
    std::unique_ptr<ZeControl> window;
    ZeFontSelector* chooser = nullptr;
    int32_t changes = 0;

    explicit ChooserWindow(StyledScope& scope)
        : window(scope.MakeWindow("Fonts"))
    {
        chooser = new ZeFontSelector(window.get(), ZeString("fontselector"), 100.0);
        window->SetOverlayControl(chooser);
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
        chooser->ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++changes; });
    }
};

// Besides answering, a successful check selects the attribute that a following GetAttribute
// without a name returns. A call for another key must therefore not come between the two.
bool HasKey(ZeXMLElement& e, const char* key)
{
    return e.HasAttribute(ZeHashedString(ZeString::FromUTF8(key)));
}

TEST(ZeFontSelector, ANewChooserHasTheDefaultsAndAFontThatExists)
{
    StyledScope scope;
    ChooserWindow w(scope);
    ZeFontSelector& c = *w.chooser;
    EXPECT_DOUBLE_EQ(c.height, 20.0);
    EXPECT_DOUBLE_EQ(c.width, 0.0);
    EXPECT_DOUBLE_EQ(c.space, 0.0);
    EXPECT_EQ(c.verticalShift, 0);
    EXPECT_EQ(c.verticalSpace, 0);
    EXPECT_FALSE(c.bold);
    EXPECT_FALSE(c.italic);
    EXPECT_TRUE(c.userFontPath->GetText().IsEmpty());
    EXPECT_EQ(c.controlType, 3);
    EXPECT_GT(c.fontList->GetItems().GetCount(), 0);
    // The test relies on this family being installed on the machine.
    EXPECT_EQ(c.fontList->GetSelectedName().ToUTF8(), "DejaVu Sans");
    ZeFont font;
    c.GetFont(font);
    EXPECT_TRUE(font.HasFace());
    // The ids are searched from the chooser down; the streamed id tells which control is missing
    // when a check fails.
    for (const char* id : {"height", "width", "space", "VerticalShift", "VerticalSpace", "userfontpath",
                           "loaduserfontbutton", "bold", "italic", "fontlistbox", "toolbar"})
        EXPECT_NE(c.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
}

TEST(ZeFontSelector, TheFontTakesTheSettingsAndShowsThemBack)
{
    StyledScope scope;
    ChooserWindow w(scope);
    ZeFontSelector& c = *w.chooser;
    c.space = 0.5;
    c.verticalShift = 3;
    c.verticalSpace = -2;
    c.bold = true;
    ZeFont font;
    c.GetFont(font);
    // The font counts its spacing in 64ths, so a space of 0.5 becomes 32.
    EXPECT_EQ(font.GetCharacterSpacing(), 32);
    EXPECT_EQ(font.GetVerticalShift(), 3);
    EXPECT_EQ(font.GetVerticalSpace(), -2);
    EXPECT_TRUE(font.GetDescription().bold);

    // -64 stands for a space of -1, which lies below the lower limit and is shown as 0. The fields
    // are first set to other values, so that SetFont has to write them for the checks to pass.
    font.SetCharacterSpacing(-64);
    c.bold = false;
    c.space = 7;
    c.SetFont(font);
    EXPECT_DOUBLE_EQ(c.space, 0.0);
    EXPECT_TRUE(c.bold);
    EXPECT_EQ(c.fontList->GetSelectedName().ToUTF8(), "DejaVu Sans");
    EXPECT_TRUE(c.userFontPath->GetText().IsEmpty());
    FontSelectorPump();
    // Showing a font in the chooser is no change by the user. The queue is run first, since an
    // event still waiting would go unnoticed.
    EXPECT_EQ(w.changes, 0);
}

TEST(ZeFontSelector, SelectByNameTakesAListedFamilyQuietlyAndIgnoresAnUnknownOne)
{
    StyledScope scope;
    ChooserWindow w(scope);
    ZeFontSelector& c = *w.chooser;
    c.SelectByName(ZeString("Roboto"));
    EXPECT_EQ(c.fontList->GetSelectedName().ToUTF8(), "Roboto");
    // An unknown name neither clears the selection nor raises an error; Roboto stays selected.
    c.SelectByName(ZeString("No Such Family"));
    EXPECT_EQ(c.fontList->GetSelectedName().ToUTF8(), "Roboto");
    FontSelectorPump();
    EXPECT_EQ(w.changes, 0);
}

TEST(ZeFontSelector, StateRoundTripsAndLeavesOutZeroWidthAndSpace)
{
    StyledScope scope;
    ChooserWindow w(scope);
    ZeFontSelector& c = *w.chooser;
    c.height = 31;
    c.italic = true;
    ZeXMLElement state;
    ASSERT_TRUE(c.SaveState(state));
    // Zero width and space are left out of the state, and there is no path because a listed family
    // is in use.
    EXPECT_FALSE(HasKey(state, "width"));
    EXPECT_FALSE(HasKey(state, "space"));
    EXPECT_FALSE(HasKey(state, "path"));
    ASSERT_TRUE(HasKey(state, "face"));
    EXPECT_EQ(state.GetAttribute().ToString().ToUTF8(), "DejaVu Sans");

    // Every setting is moved away from the saved one. Width and space are absent from the state,
    // so they must return to 0 and not stay at 9 and 3.
    c.height = 50;
    c.width = 9;
    c.space = 3;
    c.italic = false;
    c.LoadState(state);
    EXPECT_DOUBLE_EQ(c.height, 31);
    EXPECT_DOUBLE_EQ(c.width, 0);
    EXPECT_DOUBLE_EQ(c.space, 0);
    EXPECT_TRUE(c.italic);
    FontSelectorPump();
    // One load gives one event, although it restores several settings.
    EXPECT_EQ(w.changes, 1);

    // A preset holds the same attributes in its "state" element.
    ZeXMLElement preset(ZeString("preset"));
    ASSERT_TRUE(c.GetPresetObject().SavePreset(preset, 0, nullptr, true, ZeString()));
    ZeXMLElement* stored = preset.FindSubItem(ZeString("state"));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(HasKey(*stored, "height"));
    EXPECT_FALSE(HasKey(*stored, "width"));
    c.height = 44;
    EXPECT_TRUE(c.GetPresetObject().LoadPreset(preset, nullptr));
    EXPECT_DOUBLE_EQ(c.height, 31);

    // Without "path" and "face" nothing changes; a missing height reads 20.
    ZeXMLElement empty;
    // An element with neither key is ignored as a whole, so the height does not fall back to its
    // default.
    c.LoadState(empty);
    EXPECT_DOUBLE_EQ(c.height, 31);
    ZeXMLElement faceOnly;
    faceOnly.SetAttribute(ZeHashedString("face"), ZeVariant(ZeString("DejaVu Sans")));
    // The face alone makes the state count. Each setting absent from it then takes its default:
    // the height goes from 31 to 20, and italic is switched off.
    c.LoadState(faceOnly);
    EXPECT_DOUBLE_EQ(c.height, 20);
    EXPECT_FALSE(c.italic);
}

// A state or preset file's numbers are read within the trackers' ranges: a "height" of "inf" had the
// preview's font never finish sizing.
TEST(ZeFontSelector, StateNumbersLoadWithinTheTrackersRanges)
{
    StyledScope scope;
    ChooserWindow w(scope);
    ZeFontSelector& c = *w.chooser;
    // One text is stored under all three keys, and each key applies its own range: height 1 to
    // 100, width 0 to 100, space 0 to 32. Thus "inf" gives 100, 100 and 32, and "-0" gives height
    // 1 because 0 lies below its range. "nan" cannot be clamped and gives the defaults 20, 0 and
    // 0. "2147483648" and "4294967296" are one more than the largest signed and unsigned 32-bit
    // numbers, where a conversion made before the clamp could go wrong.
    struct Case
    {
        const char* value; // the height, width and space of the state
        double height;
        double width;
        double space;
    };
    const Case cases[] = {
        {"inf", 100, 100, 32},
        {"1e999", 100, 100, 32},
        {"-inf", 1, 0, 0},
        {"nan", 20, 0, 0},
        {"1e308", 100, 100, 32},
        {"2147483648", 100, 100, 32},
        {"4294967296", 100, 100, 32},
        {"-0", 1, 0, 0},
        {"12", 12, 12, 12},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.value);
        ZeXMLElement state;
        state.SetAttribute(ZeHashedString("face"), ZeVariant(ZeString("DejaVu Sans")));
        for (const char* key : {"height", "width", "space"})
            state.SetAttribute(ZeHashedString(ZeString::FromUTF8(key)), ZeVariant(ZeString::FromUTF8(k.value)));
        c.LoadState(state);
        // An exact comparison is fine here, since the limits and 12 are whole numbers that a
        // double holds exactly.
        EXPECT_EQ(c.height, k.height);
        EXPECT_EQ(c.width, k.width);
        EXPECT_EQ(c.space, k.space);
        // The preview paints with the font the state gives.
        const ZeBitmap painted = controlstest::PaintAlone(c, ZeSize{300, 200}, ZeColor::FromRGBA(0, 0, 0));
        EXPECT_EQ(painted.GetWidth(), 300);
        ZeFont font;
        c.GetFont(font);
        // The limited height has to reach the font itself, not just the chooser's field.
        EXPECT_EQ(font.GetDescription().height, k.height);
    }
}

TEST(ZeFontSelector, AUserFileIsStoredAsPathWithoutStylesAndAMissingOneFails)
{
    StyledScope scope;
    ChooserWindow w(scope);
    ZeFontSelector& c = *w.chooser;
    // The file is not created in this test. Loading the state merely stores the path, and the
    // error comes later, when GetFont needs the file.
    const std::string file = scope.home.Path() + "/own-font.ttf";
    ZeXMLElement state;
    state.SetAttribute(ZeHashedString("path"), ZeVariant(ZeString::FromUTF8(file)));
    // The state asks for bold, but a state with a path ignores the styles; neither they nor the
    // face are written when it is saved again.
    state.SetAttribute(ZeHashedString("bold"), ZeVariant(int32_t{1}));
    c.LoadState(state);
    EXPECT_EQ(c.userFontPath->GetText().ToUTF8(), file);
    EXPECT_FALSE(c.bold);
    ZeXMLElement saved;
    c.SaveState(saved);
    EXPECT_TRUE(HasKey(saved, "path"));
    EXPECT_FALSE(HasKey(saved, "bold"));
    EXPECT_FALSE(HasKey(saved, "face"));
    ZeFont font;
    EXPECT_THROW(c.GetFont(font), ZeException);

    // Neither a file nor a family: the chooser's own error.
    c.userFontPath->SetText(ZeString());
    // With the path empty and the list cleared, GetFont has no source left.
    c.fontList->ClearItems();
    try
    {
        c.GetFont(font);
        ADD_FAILURE() << "no error";
    }
    catch (const ZeException& e)
    {
        // Searches for the sentence within the message, so additional text around it does not
        // matter.
        EXPECT_NE(e.GetMessage().ToUTF8().find("No font is available."), std::string::npos);
    }
}

TEST(ZeFontSelector, TheLoadButtonTakesAFontFileChosenInTheFileWindow)
{
    StyledScope scope;
    ChooserWindow w(scope);
    ZeFontSelector& c = *w.chooser;
    const std::string file = scope.home.Path() + "/own-font.ttf";
    // The file contains just the word "font". That is enough because the test checks the path
    // taken over and never asks for the font.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("font", f);
    std::fclose(f);
    auto* load = dynamic_cast<ZeButton*>(c.FindControl(ZeString("loaduserfontbutton")));
    ASSERT_NE(load, nullptr);
    // Cancel has to come first: it expects the path to be still empty, which it would not be after
    // Ok.
    for (const bool accept : {false, true})
    {
        SCOPED_TRACE(accept ? "Ok" : "Cancel");
        std::string id;
        std::string caption;
        // Starts as true, so that the false expected below can only come from the hook.
        bool filtered = true;
        // Runs when the file window is shown and answers it in the user's place: it enters the
        // path and closes the window with 1 for Ok or 2 for Cancel. The lambda refers to locals of
        // this round, so the hook is cleared before they go out of scope.
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
        {
            id = window->id.ToUTF8();
            caption = window->GetCaption().ToUTF8();
            filtered = window->filters != nullptr;
            window->SetFullFilePath(ZeString::FromUTF8(file), false);
            window->ConfirmAndAccept(accept ? 1 : 2);
        };
        const int32_t before = w.changes;
        load->Click();
        FontSelectorPump();
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        EXPECT_EQ(id, "File_UserFont");
        EXPECT_EQ(caption, "Locate a font file");
        EXPECT_FALSE(filtered);
        EXPECT_EQ(c.userFontPath->GetText().ToUTF8(), accept ? file : "");
        EXPECT_EQ(w.changes > before, accept);
    }
}

TEST(ZeFontSelector, ThePresetBarSitsInTheCaptionAndOverflowsOnANarrowPage)
{
    StyledScope scope;
    ChooserWindow w(scope);
    ZeFontSelector& c = *w.chooser;
    // Titled as the editor's font pages title it.
    c.SetCaption(ZeString("Font selector"), 2);
    // Sorts a copy, so the chooser's own order is untouched. The stable sort keeps buttons with
    // equal positions in the order in which they were added.
    std::vector<ZeCaptionButton*> bar(c.captionButtons.begin(), c.captionButtons.end());
    std::stable_sort(bar.begin(), bar.end(),
                     [](const ZeCaptionButton* a, const ZeCaptionButton* b) { return a->position < b->position; });
    std::string order;
    for (const ZeCaptionButton* b : bar)
    {
        EXPECT_TRUE(b->mayOverflow) << b->id.ToUTF8();
        const std::string id = b->id.ToUTF8();
        // Buttons with other ids are passed over, so the check covers the order of these five and
        // not what else stands between them.
        if (id == "Presets" || id == "Copy" || id == "Paste" || id == "Load" || id == "Save")
            order += (order.empty() ? "" : ",") + id;
    }
    EXPECT_EQ(order, "Presets,Copy,Paste,Load,Save");
    EXPECT_NE(std::find_if(bar.begin(), bar.end(),
                           [](const ZeCaptionButton* b) { return b->content.GetText() == ZeString("Random"); }),
              bar.end())
        << "the randomizer's Random button, with its text";
    EXPECT_EQ(c.GetPresets().GetFileExtension().ToUTF8(), "zefontpreset");

    // With the bar held in the row the chooser would be wider than with the bar free to overflow.
    for (ZeCaptionButton* b : bar)
        b->mayOverflow = false;
    // Clearing the flag makes the layout measure the minimal size anew; otherwise the size from
    // before the buttons changed could be used.
    w.window->flags.minimalSizeValid = false;
    w.window->LayoutWindow();
    // The width needed when no button may move to the overflow list. It serves as the upper bound
    // for the narrow layout below.
    const int32_t whole = c.minimalSize.width;
    for (ZeCaptionButton* b : bar)
        b->mayOverflow = true;
    w.window->flags.minimalSizeValid = false;
    w.window->LayoutWindow();
    EXPECT_LT(c.minimalSize.width, whole);
    // At its minimal width the chooser shows the first buttons and lists the rest under the
    // overflow button.
    const ZeCaptionPanel* caption = ZeCaptionPanel::Find(c);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->overflowButton, nullptr);
    // The rest depends on this: if the chooser were shown at the full width, no button would have
    // to overflow.
    ASSERT_LT(c.GetShownSize().width, whole);
    EXPECT_TRUE(caption->overflowButton->flags.visible);
    EXPECT_TRUE(caption->overflowButton->size.width > 0);
    // Counts the buttons without a visible place in the row. The count has to lie strictly between
    // none and all, so that some are shown and some are listed.
    int32_t hidden = 0;
    for (const ZeCaptionButton* b : bar)
        hidden += b->panelButton->flags.visible ? 0 : 1;
    EXPECT_GT(hidden, 0);
    EXPECT_LT(hidden, static_cast<int32_t>(bar.size()));
    scope.system.Frame(w.window.get());
    // The picture is written for viewing and is not compared with a stored one.
    if (ZeBitmap* shot = scope.system.GetBackBuffer(w.window.get()))
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("font-selector-overflow.png")));
}

TEST(ZeFontListBox, OnlySystemFamiliesWithoutIncludeAllAndEachRowShowsItsFace)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* all = new ZeFontListBox(window.get(), ZeString("all"), true);
    auto* system = new ZeFontListBox(window.get(), ZeString("system"), false);
    // Equal counts are allowed, since a machine may have no fonts besides the system's.
    EXPECT_LE(system->GetItems().GetCount(), all->GetItems().GetCount());
    for (int32_t i = 0; i < system->GetItems().GetCount(); ++i)
    {
        auto* item = static_cast<ZeFontListItem*>(system->GetItems().GetItem(i));
        // A family may come without a path, and then there is nothing to check.
        if (item->path)
        {
            EXPECT_TRUE(ZeFontListBox::IsSystemFontPath(*item->path)) << item->path->ToUTF8();
        }
    }
    // The name is given in lower case on purpose: the search ignores case, and the item keeps its
    // own spelling.
    system->SelectByText(ZeString("dejavu sans"), false);
    ASSERT_GE(system->GetSelection(), 0);
    auto* item = static_cast<ZeFontListItem*>(system->GetItems().GetItem(system->GetSelection()));
    EXPECT_EQ(item->name.ToUTF8(), "DejaVu Sans");
    // The preview is drawn on demand. It does not exist until GetContent is called for the row.
    EXPECT_EQ(item->GetPreview(), nullptr);
    item->GetContent();
    ASSERT_NE(item->GetPreview(), nullptr);
    EXPECT_EQ(item->GetPreview()->GetHeight(), 24);
    // Counts the pixels that are not fully transparent. More than 50 of them show that text was
    // drawn, without tying the test to exact glyph shapes.
    int32_t inked = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < item->GetPreview()->GetWidth(); ++x)
            inked += item->GetPreview()->GetPixel(x, y).a != 0 ? 1 : 0;
    EXPECT_GT(inked, 50);
    EXPECT_EQ(item->MeasureHeight(system, 100, false), 24);
    // A family that cannot be drawn shows its plain name.
    ZeFontListItem missing(system, ZeString("No Such Family Here"), nullptr, false, false);
    EXPECT_EQ(missing.GetContent().GetText().ToUTF8(), "No Such Family Here");
}

TEST(ZeFontSelectorPicture, TheChooserMatchesTheStoredPicture)
{
    StyledScope scope;
    ChooserWindow w(scope);
    // The list keeps only the DejaVu Sans faces that the project's packages install, so that the
    // picture does not depend on which other fonts the machine has.
    ZeFontListBox& list = *w.chooser->fontList;
    // The families are read from the system and not from the list, which is cleared before the
    // chosen ones are added again.
    ZeArray<ZeFontFamily> families;
    ZeFont::GetSystemFontFamilies(families);
    list.ClearItems();
    for (const ZeFontFamily& family : families)
    {
        // rfind with position 0 tests for a prefix, so related families such as "DejaVu Sans Mono"
        // are kept as well.
        if (family.faceName.ToUTF8().rfind("DejaVu Sans", 0) == 0)
            list.AddItem(new ZeFontListItem(&list, family.faceName, family.path, family.hasBold, family.hasItalic));
    }
    // Clearing the list removed the selected item, so the family is selected again before
    // painting.
    list.SelectByText(ZeString("DejaVu Sans"), false);
    // Fixes the client size for the picture; the layout has to follow before the frame is painted.
    w.window->minimalClientSize = ZeSize{700, 420};
    w.window->LayoutWindow();
    scope.system.Frame(w.window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(w.window.get());
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "font-selector.png");
}
} // namespace
