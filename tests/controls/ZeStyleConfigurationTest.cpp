// Tests of the style configuration windows: the colour scheme selector and its previews, the re-application
// of a changed style to the windows, the colour settings window's Ok and Cancel, and a painted window.
#include "controls/ZeStyleConfiguration.h"

#include "ZeControlsTestSupport.h"
#include "ZeStyleModuleScope.h"
#include "controls/ZeButton.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeEvent.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "tests/support/ZeTestWindows.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
using stylescopetest::ModuleScope;

// The schemes differ in the red byte of MainColor2 alone. The cast wraps above 255, so scheme 10
// gets 400 - 256 = 144, and the eleven schemes of the largest case still have eleven different
// colours. A count of 0 would add no preset but still save.
void WriteSchemes(const ZeString& styleName, int32_t count)
{
    ZeStyleSettingsPresets presets(nullptr);
    presets.SetupForStyle(styleName);
    for (int32_t i = 0; i < count; ++i)
    {
        ZeXMLElement* preset = presets.GetTree().AddSubItem(ZeString("preset"));
        preset->SetAttribute(ZeHashedString("MainColor2"),
                             ZeVariant(ZeColor::FromRGBA(static_cast<uint8_t>(40 * i), 0, 0, 255).ToHexString()));
    }
    presets.Save();
}

TEST(FillColorSchemeSelector, ShowsUpToEightSchemePreviewsOrTheDefaultItem)
{
    ModuleScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    struct Case
    {
        // Used as the trace text, so a failing check tells which case it belongs to.
        const char* name;
        const char* style;
        // The value -1 means that no scheme file is written before the selector is filled; the
        // branches below treat it like an empty set.
        int32_t schemes;
        int32_t expectedItems;
    };
    // The eleven-scheme case goes past the limit: eight cells are expected, not eleven. The first
    // two cases must both end in the single default item, one for a style without a file and one
    // for an empty style name.
    for (const Case& c : {Case{"no scheme file", "Plain", -1, 1}, Case{"no styles", "", -1, 1},
                          Case{"two", "Two", 2, 2}, Case{"three", "Three", 3, 3}, Case{"eleven", "Many", 11, 8}})
    {
        SCOPED_TRACE(c.name);
        if (c.schemes >= 0)
            WriteSchemes(ZeString::FromUTF8(c.style), c.schemes);
        auto* selector = new ZeSelector(window.get(), ZeString("schemes"), nullptr, false, false);
        // Leftovers that the fill has to throw away. Were they kept, the first case would count 5
        // + 1 = 6 items instead of 1.
        for (int32_t i = 0; i < 5; ++i)
            selector->AddItem(ZeContentPtr(ZeString("old"), 24));
        // Index 2 is picked so that both outcomes occur: with two schemes it has to drop to 1,
        // with three or eight it can stay at 2.
        selector->SetSelection(2, false);
        ZeStyleSettingsPresets presets(scope.Style());
        FillColorSchemeSelector(*selector, presets, ZeString::FromUTF8(c.style), window.get());
        ASSERT_EQ(selector->GetItemCount(), c.expectedItems);
        if (c.schemes <= 0)
        {
            EXPECT_EQ(selector->GetItemContent(0).GetText(), ZeString("Default color scheme"));
            EXPECT_EQ(selector->GetSelection(), 0);
        }
        else
        {
            // The old selection is kept within the new cells; each cell shows five swatches.
            EXPECT_EQ(selector->GetSelection(), std::min(2, c.expectedItems - 1));
            // Cell 1 exists in every case that gets here, since the smallest expected count in
            // this branch is 2.
            const ZeImage* preview = selector->GetItemContent(1).Get()->GetOwnedPicture();
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->GetWidth(), 120);
            EXPECT_EQ(preview->GetHeight(), 24);
        }
        // Removed by hand so that the next case fills a fresh selector under the same window.
        delete selector;
    }
}

TEST(ZeStyleSettingsPresets, APreviewShowsFiveSwatchesWithWhiteForMissingColours)
{
    // No style is passed: the preview is built from the preset element alone.
    ZeStyleSettingsPresets presets(nullptr);
    ZeXMLElement preset;
    // The text is in red, green, blue, alpha order while the pixels checked below hold alpha
    // first, so FF000080 is expected as 0x80FF0000.
    preset.SetAttribute(ZeHashedString("MainColor2"), ZeVariant(ZeString("FF000080")));
    std::unique_ptr<ZeBitmap> preview = presets.MakePreview(preset);
    ASSERT_EQ(preview->GetWidth(), 120);
    ASSERT_EQ(preview->GetHeight(), 24);
    // Points at the first pixel of the last of the 24 rows, which shows that the swatches reach
    // down to the bottom edge.
    const uint32_t* row = preview->GetPixels() + 23 * 120;
    EXPECT_EQ(row[0], 0xFFFFFFFFu);
    // Five swatches share 120 pixels, so one is 24 wide and colour 2 covers columns 2 * 24 = 48 to
    // 71. Columns 47 and 72 are its direct neighbours, and a swatch shifted by one pixel would
    // fail here.
    EXPECT_EQ(row[47], 0xFFFFFFFFu);
    EXPECT_EQ(row[48], 0x80FF0000u);
    EXPECT_EQ(row[71], 0x80FF0000u);
    EXPECT_EQ(row[72], 0xFFFFFFFFu);
    EXPECT_EQ(row[119], 0xFFFFFFFFu);
}

TEST(ZeXMLStyle, ApplyStyleChangeGivesEveryWindowOfTheStyleTheNewCopy)
{
    ModuleScope scope;
    std::unique_ptr<ZeControl> other = scope.MakeWindow("Other");
    other->minimalClientSize = ZeSize{200, 100};
    scope.system->CreateNativeWindow(other.get());
    ZeTestShowWindow(*scope.system, *other);
    other->ShowWindow();
    // Painting a frame clears nativeDirty. Without this the flag could still be set from the
    // creation of the window, and the check after the style change would prove nothing.
    scope.system->Frame(other.get());
    ASSERT_FALSE(other->nativeDirty);
    // Another holder shares the style (as a second module with the same configuration would).
    ZeObject* shared = scope.module.GetStyle();
    // The extra holder keeps the old style alive through the change, so the pointer comparison
    // below is made against an object that still exists. ReleaseStyle at the end gives this hold
    // back.
    ZeWindows::Get()->AddStyle(shared);
    ZeBaseStyleConfiguration window(other.get(), scope.Style());
    EXPECT_EQ(window.ownerWindow, other.get());
    EXPECT_EQ(window.GetCaption(), ZeString("Style configuration"));
    EXPECT_FALSE(window.changed);

    window.ApplyStyleChange(true);
    // The module has to be asked again, because the pointer taken earlier still refers to the
    // style from before the change.
    ZeObject* copy = scope.module.GetStyle();
    EXPECT_NE(copy, shared);
    // The configuration window, its owner and the module must all end up with one and the same
    // copy; otherwise a later change would reach some of them and not the others.
    EXPECT_EQ(window.style, copy);
    EXPECT_EQ(other->style, copy);
    EXPECT_TRUE(window.changed);
    // The other window was told to lay itself out and paint again with the copy.
    EXPECT_TRUE(other->nativeDirty);
    ZeWindows::Get()->RemoveWindow(other.get());
    ZeWindows::Get()->ReleaseStyle(shared);
}

TEST(ZeColorSettingsWindow, ResizeChoicesAndStyleColumnsFollowTheirTables)
{
    struct Resize
    {
        double factor;
        int32_t index;
    };
    // The two ends behave differently. A factor below the range, 0.3, is held at index 0 just like
    // 0.6, but 3.5, above the 3.0 of index 11, falls back to index 4, the entry for 1.0.
    for (const Resize& r : {Resize{1.05, 5}, Resize{1.0, 4}, Resize{3.5, 4}, Resize{0.6, 0}, Resize{0.3, 0},
                            Resize{3.0, 11}, Resize{2.2, 10}})
    {
        SCOPED_TRACE(r.factor);
        EXPECT_EQ(ZeColorSettingsWindow::ResizeIndexOf(r.factor), r.index);
    }
    struct Columns
    {
        int32_t names;
        int32_t columns;
    };
    // No names still gives one column, so the selector is not left without any. The second column
    // appears between 3 and 4 names.
    for (const Columns& c : {Columns{0, 1}, Columns{1, 1}, Columns{3, 1}, Columns{4, 2}, Columns{9, 3}, Columns{30, 4}})
    {
        SCOPED_TRACE(c.names);
        EXPECT_EQ(ZeColorSettingsWindow::StyleColumnsFor(c.names), c.columns);
    }
}

// Opens the colour settings window over an owner window for one test. The scope is held by
// reference, so a test must declare its ModuleScope first. The window is declared after the owner
// it is created with, and is therefore destroyed before it.
struct ColorWindow
{
    ModuleScope& scope;
    std::unique_ptr<ZeControl> owner;
    std::unique_ptr<ZeColorSettingsWindow> window;

    explicit ColorWindow(ModuleScope& s)
        : scope(s)
        , owner(s.MakeWindow("Owner"))
        , window(ZeColorSettingsWindow::CreateColorSettingsWindow(owner.get(), s.Style()))
    {
        // The settings window is the one given a native window and shown; the owner just serves as
        // its parent in the call that creates it.
        s.system->CreateNativeWindow(window.get());
        ZeTestShowWindow(*s.system, *window);
    }
    // Runs before the members are destroyed, so the owner is still a live object when it is taken
    // out of the window list.
    ~ColorWindow() { ZeWindows::Get()->RemoveWindow(owner.get()); }
    // Asks the window on each call because applying a change can put a new style object in place.
    // A pointer kept from before a change may be stale. The result is null if the style is of
    // another type.
    ZeVellumar* Style() const { return dynamic_cast<ZeVellumar*>(window->GetStyle()); }
    // Gives null both for an unknown id and for a control of a different type than T.
    template <class T> T* Find(const char* id) const
    {
        return dynamic_cast<T*>(window->FindControl(ZeString::FromUTF8(id)));
    }
    // Makes two edits, main colour 1 and resize index 6, which stands for the factor 1.4. The
    // queue is run once after both, and the tests read the style only after that.
    void ChangeSettings()
    {
        Find<ZeColorSelectButton>("maincoloreditor1")->SetColor(ZeColor::FromRGBA(0x12, 0x34, 0x56, 0xFF), true);
        Find<ZeSelector>("Resize")->SetSelection(6, true);
        ZeGlobalEventQueue().Run();
    }
};

TEST(ZeColorSettingsWindow, OpensOnTheStylesSettings)
{
    ModuleScope scope;
    ColorWindow w(scope);
    EXPECT_FALSE(w.window->flags.closeOnDeactivate);
    // The two names are Charcoal at index 0 and Slate at index 1; the other tests select by these
    // positions.
    ASSERT_EQ(w.window->GetStyleNames().Count(), 2);
    EXPECT_EQ(w.window->GetSelectedStyleName(), ZeString("Charcoal"));
    EXPECT_EQ(w.window->GetStylesSelector()->columns, 1);
    // Index 4 is the entry for the factor 1.0, so the style opens unscaled.
    EXPECT_EQ(w.window->GetResizeIndex(), 4);
    // Compared with the configured colours, which stay the same when inversion is switched on,
    // rather than with those GetMainColor returns.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(w.window->GetMainColor(i), w.Style()->GetConfiguredMainColor(i));
    EXPECT_EQ(w.window->GetUpperCase(), w.Style()->GetUpperCase());
    for (const char* id :
         {"Styles", "size", "colors", "Resize", "ok", "cancel", "maincoloreditor0", "maincoloreditor4"})
    {
        SCOPED_TRACE(id);
        EXPECT_NE(w.window->FindControl(ZeString::FromUTF8(id)), nullptr);
    }
    EXPECT_EQ(w.Find<ZeControl>("colors")->GetCaption(), ZeString("Color settings"));
}

TEST(ZeColorSettingsWindow, ChangesApplyAtOnceAndOkKeepsThem)
{
    ModuleScope scope;
    ColorWindow w(scope);
    w.ChangeSettings();
    // Fetched after ChangeSettings, not before, so that it is the style the changes were applied
    // to.
    ZeVellumar* style = w.Style();
    EXPECT_EQ(style, scope.module.GetStyle());
    EXPECT_EQ(style->GetConfiguredMainColor(1), ZeColor::FromRGBA(0x12, 0x34, 0x56, 0xFF));
    EXPECT_DOUBLE_EQ(style->GetResize(), 1.4);
    EXPECT_TRUE(w.window->changed);
    w.Find<ZeButton>("ok")->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(w.window->modalResult, 1);
    // Looked up again after Ok instead of reusing the earlier pointer, so the checks hold for
    // whatever style object the module has once the window is finished.
    style = dynamic_cast<ZeVellumar*>(scope.module.GetStyle());
    EXPECT_EQ(style->GetConfiguredMainColor(1), ZeColor::FromRGBA(0x12, 0x34, 0x56, 0xFF));
    EXPECT_DOUBLE_EQ(style->GetResize(), 1.4);
}

TEST(ZeColorSettingsWindow, CancelRestoresTheSettingsOfTheOpening)
{
    ModuleScope scope;
    // Taken as values before the window opens. A style pointer would not do, since the changes
    // below put other style objects in its place.
    const ZeColor before = scope.Style()->GetConfiguredMainColor(1);
    const bool upper = scope.Style()->GetUpperCase();
    ColorWindow w(scope);
    w.ChangeSettings();
    // Another style file, with its own default colours.
    w.window->GetStylesSelector()->SetSelection(1, true);
    ZeGlobalEventQueue().Run();
    // Choosing a style file also moves the presets to that style's own settings name. The colour
    // 123456 edited before must not be carried over: Slate shows its own 204060.
    EXPECT_EQ(w.Style()->GetStyleName(), ZeString("Slate"));
    EXPECT_EQ(w.window->GetPresets().GetPresetName(), ZeString("StyleSettings_Slate"));
    EXPECT_EQ(w.Style()->GetConfiguredMainColor(1), ZeColor::FromHexString(ZeString("204060FF")));
    EXPECT_EQ(w.window->GetMainColor(1), w.Style()->GetConfiguredMainColor(1));
    // The style, the window's own copy of the colour and the editor button have to agree, or the
    // next edit would start from an outdated colour.
    EXPECT_EQ(w.Find<ZeColorSelectButton>("maincoloreditor1")->GetColor(), w.window->GetMainColor(1));

    w.Find<ZeButton>("cancel")->Click();
    ZeGlobalEventQueue().Run();
    // Cancel ends with 2 where Ok ends with 1.
    EXPECT_EQ(w.window->modalResult, 2);
    auto* style = dynamic_cast<ZeVellumar*>(scope.module.GetStyle());
    EXPECT_EQ(style->GetStyleName(), ZeString("Charcoal"));
    // The presets follow the restored style again.
    EXPECT_EQ(w.window->GetSelectedStyleName(), ZeString("Charcoal"));
    EXPECT_EQ(w.window->GetPresets().GetPresetName(), ZeString("StyleSettings_Charcoal"));
    EXPECT_EQ(style->GetConfiguredMainColor(1), before);
    // The factor 1.4 was set before the style was switched, so Cancel has to undo both steps and
    // not just the last one.
    EXPECT_DOUBLE_EQ(style->GetResize(), 1.0);
    EXPECT_EQ(style->GetUpperCase(), upper);
}

// A style file that cannot be read is listed, but choosing it shows the reader's error and keeps
// the style the window had; the next good choice applies as before.
TEST(ZeColorSettingsWindow, ADamagedStyleFileIsReportedAndTheCurrentStyleStays)
{
    ModuleScope scope;
    // Made just to learn the folder in which style files are looked up.
    ZeVellumar probe;
    const std::string folder = probe.GetStylesFolder().ToUTF8();
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    // It has to exist before the window is created, which is when the names are listed.
    std::ofstream(folder + "/Broken.zestyle") << "not a style";
    ZeTestMessageBoxes::Install();
    // Starts the record empty, so that the single box counted below can come only from this test.
    ZeTestMessageBoxes::Clear();
    ColorWindow w(scope);
    ASSERT_EQ(w.window->GetStyleNames().Count(), 3);
    // The list is sorted by name, so Broken takes index 0 and pushes Charcoal to 1 and Slate to 2.
    ASSERT_EQ(w.window->GetStyleNames()[0], ZeString("Broken"));
    w.window->GetStylesSelector()->SetSelection(0, true);
    ZeGlobalEventQueue().Run();
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(w.Style()->GetStyleName(), ZeString("Charcoal"));
    // The selection itself must go back too; otherwise the selector would name a style that the
    // window does not use.
    EXPECT_EQ(w.window->GetSelectedStyleName(), ZeString("Charcoal"));

    // Slate is at index 2 here, not at 1 as in the tests without the damaged file.
    w.window->GetStylesSelector()->SetSelection(2, true);
    ZeGlobalEventQueue().Run();
    // The first Take handed over the earlier box, so an empty result means that the good choice
    // raised no new one.
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    EXPECT_EQ(w.Style()->GetStyleName(), ZeString("Slate"));
}

TEST(ZeColorSettingsWindow, TheCaptionSwitchesInvertTheColoursAndTurnCapitalsOff)
{
    ModuleScope scope;
    ColorWindow w(scope);
    ZeControl* colors = w.Find<ZeControl>("colors");
    ASSERT_NE(colors, nullptr);
    ASSERT_EQ(colors->captionButtons.Count(), 2);
    ZeCaptionButton* invert = colors->captionButtons[0];
    ZeCaptionButton* upper = colors->captionButtons[1];
    EXPECT_EQ(invert->id, ZeString("InvertColors"));
    EXPECT_EQ(upper->id, ZeString("EnableUpperCase"));
    EXPECT_EQ(invert->content.GetText(), ZeString("Invert"));
    EXPECT_EQ(upper->content.GetText(), ZeString("Upper-case"));
    // Read while inversion is off, when the shown and the configured colour are equal.
    const ZeColor background = w.Style()->GetMainColor(0);
    ASSERT_TRUE(invert->SetSwitched(true));
    EXPECT_TRUE(w.Style()->GetInvertColors());
    EXPECT_NE(w.Style()->GetMainColor(0), background);
    // Inversion acts on the colour that is handed out and leaves the stored one alone, so
    // switching it off again can give back the exact original.
    EXPECT_EQ(w.Style()->GetConfiguredMainColor(0), background);
    ASSERT_TRUE(upper->SetSwitched(false));
    EXPECT_FALSE(w.Style()->GetUpperCase());
    // Applying the second switch must not reset the first. Neither switch needs the event queue to
    // be run before its effect can be seen.
    EXPECT_TRUE(w.Style()->GetInvertColors());
}

TEST(ZeColorSettingsWindow, ALoadedSchemeRefreshesTheWindowFromTheStyle)
{
    ModuleScope scope;
    {
        // The writer lives in its own block and saves before the window opens, so the window's
        // presets find the scheme in the file.
        ZeStyleSettingsPresets writer(nullptr);
        writer.SetupForStyle(ZeString("Charcoal"));
        ZeXMLElement* scheme = writer.GetTree().AddSubItem(ZeString("preset"));
        scheme->SetAttribute(ZeHashedString("MainColor0"), ZeVariant(ZeString("102030FF")));
        scheme->SetAttribute(ZeHashedString("EnableUpperCase"), ZeVariant(0));
        writer.Save();
    }
    ColorWindow w(scope);
    int changes = 0;
    w.window->ChangeEvent.AddHandler(w.window.get(), [&changes](ZeControlEventArgs&) { ++changes; });
    ASSERT_TRUE(w.window->GetPresets().SelectPresetByIndex(w.window.get(), 0));
    const ZeColor scheme = ZeColor::FromHexString(ZeString("102030FF"));
    EXPECT_EQ(w.Style()->GetConfiguredMainColor(0), scheme);
    EXPECT_EQ(w.window->GetMainColor(0), scheme);
    EXPECT_FALSE(w.window->GetUpperCase());
    EXPECT_FALSE(w.Style()->GetUpperCase());
    // Loading the scheme changes a colour and the capitals setting, yet is announced as one change
    // and not as one per setting.
    EXPECT_EQ(changes, 1);
}

TEST(ZeColorSelectButton, KeepsItsColourInLayoutAndStateAndEditsItWithTheEditor)
{
    ModuleScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeColor bound = ZeColor::FromRGBA(1, 2, 3, 255);
    // The button works on the caller's variable through this pointer, so the checks below read the
    // result directly from it.
    ZeColorSelectButton* button = ZeColorSelectButton::ZeColorSelectButton_Bound(window.get(), ZeString("c"), &bound);
    int changes = 0;
    button->ChangeEvent.AddHandler(window.get(), [&changes](ZeControlEventArgs&) { ++changes; });
    ZeXMLElement layout;
    layout.SetAttribute(ZeHashedString("color"), ZeVariant(ZeString("A0B0C0FF")));
    button->LoadProperties(layout);
    EXPECT_EQ(bound, ZeColor::FromRGBA(0xA0, 0xB0, 0xC0, 0xFF));
    ZeXMLElement state;
    button->SaveState(state);
    ASSERT_TRUE(state.HasAttribute(ZeHashedString("color")));
    // GetAttribute is given no name here; it follows the HasAttribute call for the colour and is
    // expected to return that attribute's value.
    EXPECT_EQ(state.GetAttribute().ToString(), ZeString("A0B0C0FF"));

    // Without an editor a click changes nothing; with one the edited colour is taken and posted.
    ZeColorSelectButton::ColorEditor previous = ZeColorSelectButton::SetColorEditor(nullptr);
    button->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(bound, ZeColor::FromRGBA(0xA0, 0xB0, 0xC0, 0xFF));
    // The editor writes its choice into the reference and returns true to have it accepted.
    ZeColorSelectButton::SetColorEditor(
        [](ZeColorSelectButton*, ZeColor& color)
        {
            color = ZeColor::FromRGBA(9, 8, 7, 255);
            return true;
        });
    // Loading the layout may already have raised the event, so the count is compared with its
    // value just before the click and not with zero.
    const int before = changes;
    button->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(bound, ZeColor::FromRGBA(9, 8, 7, 255));
    EXPECT_GT(changes, before);
    // The editor is set for the class, not for one button, so the previous one must be put back or
    // later tests would run with this one.
    ZeColorSelectButton::SetColorEditor(previous);

    ZeXMLElement restored;
    restored.SetAttribute(ZeHashedString("color"), ZeVariant(ZeString("11223344")));
    button->LoadState(restored);
    EXPECT_EQ(bound, ZeColor::FromHexString(ZeString("11223344")));
    ZeWindows::Get()->RemoveWindow(window.get());
}

TEST(ZeColorSettingsWindow, TheBuiltInStyleTakesTheColoursOntoItsOwnDefinition)
{
    controlstest::StyledScope scope;
    // The built-in definition handed over as the style's fixed definition, as the GUI module does.
    auto library = std::make_unique<ZeResourceLibrary>();
    library->LoadFromStream(ZeResourceLibrary::BuiltIn().GetResource(ZeString("zestyle")).GetStream());
    // The library is moved into the style, which owns it from here on; the local pointer is null
    // afterwards.
    scope.style->SetDefinition(std::move(library));
    scope.style->PrepareElements(nullptr);
    ASSERT_TRUE(scope.style->IsDefinitionFixed());
    // Without a GUI module the window is made under the root it is given.
    std::unique_ptr<ZeColorSettingsWindow> window =
        ZeColorSettingsWindow::CreateColorSettingsWindow(&scope.root, scope.style.get());
    const ZeColor before = scope.style->GetConfiguredMainColor(1);
    auto* button = dynamic_cast<ZeColorSelectButton*>(window->FindControl(ZeString("maincoloreditor1")));
    ASSERT_NE(button, nullptr);
    button->SetColor(ZeColor::FromRGBA(0x12, 0x34, 0x56, 0xFF), true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(scope.style->GetConfiguredMainColor(1), ZeColor::FromRGBA(0x12, 0x34, 0x56, 0xFF));
    // Called directly instead of through the button, and the colour is expected back at once,
    // without a run of the event queue.
    window->OnCancel();
    EXPECT_EQ(scope.style->GetConfiguredMainColor(1), before);
}

TEST(ZeColorSettingsWindow, PaintsWithTheStyle)
{
    ModuleScope scope;
    ColorWindow w(scope);
    scope.system->Frame(w.window.get());
    ZeBitmap* shot = scope.system->GetBackBuffer(w.window.get());
    ASSERT_NE(shot, nullptr);
    EXPECT_GE(shot->GetWidth(), 300);
    EXPECT_GE(shot->GetHeight(), 200);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("color-settings-window.png")));
    ZeSelector* styles = w.window->GetStylesSelector();
    const ZeRect r0 = styles->GetItemRect(0);
    const ZeRect r1 = styles->GetItemRect(1);
    // The selected style's cell is filled with the accent, the other is not.
    const uint32_t* pixels = shot->GetPixels();
    // Item rectangles count from the selector's own corner, so its position in the window is added
    // before the pixel index is formed as y * width + x. The 3 extra pixels step inside the cell,
    // away from its edge.
    const ZePoint origin = styles->windowPosition;
    EXPECT_NE(pixels[(origin.y + r0.y1 + 3) * shot->GetWidth() + origin.x + r0.x1 + 3],
              pixels[(origin.y + r1.y1 + 3) * shot->GetWidth() + origin.x + r1.x1 + 3]);
}
} // namespace

namespace
{
// The average colour of the face of a button of the built-in style painted, with the rest of its
// window, with a colorize colour; the window's picture is kept beside the test's output.
ZeColor PaintedButtonAverage(ModuleScope& scope, ZeColor colorize, const char* picture)
{
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window caption=\"Tint\" captiontype=\"normal\" minclientsizex=\"160\"><top>"
                                "<button id=\"b\" text=\"Button\" layoutsizex=\"120\" layoutsizey=\"32\"/>"
                                "</top></window>");
    window->LoadProperties(layout);
    ZeControl* button = window->FindControl(ZeString("b"));
    // EXPECT is used together with a return because the ASSERT macros of GoogleTest can't be used
    // in a function that returns a value. The caller then goes on with an empty colour and the
    // test is already marked as failed.
    EXPECT_NE(button, nullptr);
    if (button == nullptr)
        return ZeColor{};
    // Has to be set before the frame is painted, since the colours are read from that one picture.
    button->colorize = colorize;
    scope.system->CreateNativeWindow(window.get());
    ZeTestShowWindow(*scope.system, *window);
    scope.system->Frame(window.get());
    ZeBitmap* shot = scope.system->GetBackBuffer(window.get());
    EXPECT_NE(shot, nullptr);
    if (shot == nullptr)
        return ZeColor{};
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath(picture)));
    // The face away from the border and the caption text: the left quarter of the button.
    const ZePoint at = button->windowPosition;
    const ZeSize size = button->GetShownSize();
    int64_t r = 0, g = 0, b = 0, n = 0;
    // The margin of 6 keeps the border out. For a button shown at 120 by 32 this reads 24 columns,
    // 6 to 29, and 20 rows, 6 to 25, so 480 pixels.
    for (int32_t y = at.y + 6; y < at.y + size.height - 6; ++y)
        for (int32_t x = at.x + 6; x < at.x + size.width / 4; ++x)
        {
            const ZeColor c = shot->GetPixel(x, y);
            r += c.r, g += c.g, b += c.b, ++n;
        }
    EXPECT_GT(n, 0);
    // A button too small for the margins leaves no pixel to read, and the averages below would
    // divide by zero.
    if (n == 0)
        return ZeColor{};
    return ZeColor::FromRGBA(static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n));
}
} // namespace

TEST(ZeBuiltInStyle, CharcoalTintsButtonsByTheirColorize)
{
    ModuleScope scope;
    // The reference picture uses a grey colorize with alpha 0, against which the two opaque ones
    // are measured.
    const ZeColor plain =
        PaintedButtonAverage(scope, ZeColor::FromRGBA(0x80, 0x80, 0x80, 0), "charcoal-button-plain.png");
    const ZeColor red = PaintedButtonAverage(scope, ZeColor::FromRGBA(255, 0, 0, 255), "charcoal-button-red.png");
    const ZeColor blue = PaintedButtonAverage(scope, ZeColor::FromRGBA(0, 0, 255, 255), "charcoal-button-blue.png");
    // Comparing the difference of two channels cancels the brightness of the face. If the plain
    // face is an even grey, its difference is 0 and red must lead blue by more than 20. The bytes
    // are widened to int, so a negative difference is fine.
    EXPECT_GT(red.r - red.b, plain.r - plain.b + 20) << "a red colorize turns the face red";
    EXPECT_GT(blue.b - blue.r, plain.b - plain.r + 20) << "a blue colorize turns the face blue";
}

// A style's text shadow alpha per control type reaches the painting: "Charcoal" gives windows 90,
// panels 60 and buttons 80, a type it leaves out none, and a control with text shadows off none.
TEST(StyleTextShadow, ControlsPaintTextWithTheirTypesShadowAlpha)
{
    ModuleScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("ShadowWindow");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window caption=\"Shadows\" minclientsizex=\"200\"><top>"
                                "<panel id=\"p\" caption=\"Panel\"><vertical><static id=\"s\" text=\"Static\"/>"
                                "<button id=\"b\" text=\"Shadowed text\"/></vertical></panel></top></window>");
    window->LoadProperties(layout);
    ZeControl* panel = window->FindControl(ZeString("p"));
    ZeControl* label = window->FindControl(ZeString("s"));
    ZeControl* button = window->FindControl(ZeString("b"));
    ASSERT_TRUE(panel && label && button);
    struct Case
    {
        const char* name;
        ZeControl* control;
        uint8_t expected;
    } cases[] = {{"window", window.get(), 90}, {"panel", panel, 60}, {"button", button, 80}, {"static", label, 0}};
    // Checked before any window is shown: the alpha depends on the control's type and flags and
    // needs no painting.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ze::detail::StyleServicesTextShadowAlpha(c.control), c.expected);
    }

    scope.system->CreateNativeWindow(window.get());
    ZeTestShowWindow(*scope.system, *window);
    scope.system->Frame(window.get());
    ZeBitmap* shot = scope.system->GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    // A full copy is needed because the back buffer is painted again below; a pointer would end up
    // comparing the second picture with itself.
    ZeBitmap shadowed = *shot;
    shadowed.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("text-shadow-on.png")));

    button->flags.textShadow = false;
    EXPECT_EQ(ze::detail::StyleServicesTextShadowAlpha(button), 0);
    // The flag is a plain field, so the window is told explicitly to repaint before the second
    // frame.
    window->Invalidate();
    scope.system->Frame(window.get());
    shot = scope.system->GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("text-shadow-off.png")));
    // Only the button's text changed: its shadow is gone, everything outside the button is as it was.
    const ZeRect b{button->windowPosition.x, button->windowPosition.y,
                   button->windowPosition.x + button->GetShownSize().width - 1,
                   button->windowPosition.y + button->GetShownSize().height - 1};
    int32_t inside = 0;
    int32_t outside = 0;
    for (int32_t y = 0; y < shot->GetHeight(); ++y)
        for (int32_t x = 0; x < shot->GetWidth(); ++x)
        {
            const ZeColor p = shot->GetPixel(x, y);
            const ZeColor q = shadowed.GetPixel(x, y);
            // Alpha is left out, so a pixel counts as changed only when its visible colour
            // differs.
            if (p.r == q.r && p.g == q.g && p.b == q.b)
                continue;
            (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2 ? inside : outside) += 1;
        }
    // A small lower bound rather than an exact count, since the number of shadow pixels depends on
    // how the text is drawn. Outside the button even one changed pixel fails.
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}
