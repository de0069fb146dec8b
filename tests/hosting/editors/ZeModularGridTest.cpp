// The modular designer's grid and the processor browser on the headless window system: the cell
// layout, hit testing and contrast rule, the mouse edits with their undo steps, the browser's tabs,
// search and Paste button, clipboard round trips of a module between two plug-ins, and pictures of
// the grid with three connected modules and of the browser.
#include "hosting/editors/ZeModularGrid.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListControl.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZeScroller.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeValueButton.h"
#include "controls/values/ZeValueControl.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/ZeModularBanksWindow.h"
#include "hosting/editors/ZeModularPluginPanel.h"
#include "hosting/editors/ZeModularProcessorSettings.h"
#include "hosting/editors/ZeModuleBanksEditor.h"
#include "hosting/editors/ZeModuleListPanel.h"
#include "hosting/editors/ZePluginPanel.h"
#include "hosting/editors/ZeProcessorBrowser.h"
#include "modulation/midi/ZeMIDIController.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "presets/ZeCategoryColor.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/editors/ZeHostEditorScope.h"
#include "tests/support/ZeLockHeldElsewhere.h"
#include "tests/support/ZeTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <type_traits>

namespace modulargridtest
{
/// A modular test plug-in with its editor shown and a grid in its editor area, laid out by hand
/// to the size given (client rectangle from (0, 0)).
struct GridEditor
{
    // The client rectangle starts at (0, 0), so grid and window coordinates agree until the editor
    // lays its contents out again. A ZeHostEditorScope has to be alive before this constructor
    // runs, because ShowEditor opens the editor in the module that the scope sets.
    explicit GridEditor(ZeSize size = ZeSize{406, 366})
        : test(new ZeModularTestPlugin())
        , modular(static_cast<ZeModularTestPlugin&>(test.plugin()))
    {
        // The editor is shown first because the grid becomes a child of the editor's container,
        // and the size is given last because Layout works on the finished grid.
        modular.ShowEditor();
        grid = std::make_unique<ZeModularGrid>(ZeAudioPluginEditor::Of(modular).GetEditorContainer(), modular);
        Layout(size);
    }
    ~GridEditor()
    {
        // The grid goes before the window. Destroying the window deletes the controls of the
        // editor, so a grid still held by the unique_ptr at that point would be deleted twice. A
        // test that has already released the grid leaves null here, and the reset then does
        // nothing.
        grid.reset();
        modular.DestroyPluginWindow();
    }
    void Layout(ZeSize size)
    {
        // Stands in for the layout pass of a real window. The rectangles have inclusive corners,
        // hence the minus one: a width of 406 gives x2 = 405. ComputeSpans comes last, after the
        // size and the rectangles it can draw on are set. Call this again after placing modules if
        // exact positions matter, since the editor may have moved or resized the grid meanwhile.
        grid->size = size;
        grid->clientRect = ZeRect{0, 0, size.width - 1, size.height - 1};
        grid->clipRect = grid->clientRect;
        grid->windowPosition = ZePoint{0, 0};
        grid->ComputeSpans();
    }
    /// The centre of a cell in grid coordinates.
    ZePoint Centre(int32_t lane, int32_t row) const
    {
        // The result is in grid coordinates, halved in integers: a lane from 6 to 100 has its
        // centre at 53. Code that sends mouse messages must add the grid's window position, as
        // Press does.
        const ZeRect r = grid->CellRect(lane, row);
        return ZePoint{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    }
    /// A mouse message at the centre of the cell, in window coordinates as the window hands it on
    /// (the editor lays its contents out again when a module's editor is shown beside the grid).
    void Press(int32_t code, int32_t lane, int32_t row, uint8_t modifiers = 0)
    {
        // The centre is computed anew for each message, so a press still hits its cell after an
        // earlier one made the editor move the grid. Two presses in a row therefore need no new
        // Layout between them.
        const ZePoint p = Centre(lane, row);
        controlstest::Send(
            *grid, controlstest::Message(code, p.x + grid->windowPosition.x, p.y + grid->windowPosition.y, modifiers));
    }
    /// Paints the grid alone, without the keyboard focus (showing a placed module's editor beside
    /// it moves the focus).
    ZeBitmap Picture(ZeSize size)
    {
        // A grid outside a window has no focus to clear, so the null case is skipped. Without the
        // clearing, the picture would depend on which control was last focused or hovered and
        // could not be compared pixel by pixel.
        if (grid->window != nullptr)
            grid->window->ClearFocusAndHover();
        return controlstest::PaintAlone(*grid, size, ZeColor::FromRGBA(40, 40, 40, 255));
    }
    // The count is absolute. Tests read it just before the action and compare the difference,
    // because placing modules for the set-up may add steps of its own.
    int32_t Steps() { return modular.GetUndoHistory().GetCount(); }

    // The declaration order matters. The host is built first because the reference below is taken
    // from the plug-in it holds, and it is destroyed last, after the grid that works on that
    // plug-in.
    ZeTestHost test;
    ZeModularTestPlugin& modular;
    std::unique_ptr<ZeModularGrid> grid;
};

/// The error boxes shown while the scope lives.
struct ErrorBoxes
{
    // The hook's lambda holds a pointer to this object, so the scope must stay where it was built
    // and must not be copied. The destructor puts back the hook it found, which lets scopes nest
    // as long as they end in reverse order.
    ErrorBoxes()
    {
        previous = GetHelpHooks().showErrorBox;
        GetHelpHooks().showErrorBox = [this](ZeControl*, const ZeContentPtr& message, const ZeString&)
        { shown.push_back(message.GetText().ToUTF8()); };
    }
    ~ErrorBoxes() { GetHelpHooks().showErrorBox = previous; }
    std::vector<std::string> shown;
    decltype(ZeHelpHooks::showErrorBox) previous;
};

/// A catalogue for the browser: two delays in one category split by a reverb, and a processor
/// whose name begins with a lower-case letter.
ZeProcessorType BrowserType(const char* category, const char* name)
{
    // Starts from the gain type, so the result can still create a working processor, and then
    // changes the category and names. The identifier, the base name and the display name are all
    // equal here; a test that needs them to differ changes one afterwards, as the EchoTest type
    // does.
    ZeProcessorType type = ZeGainTestType();
    type.category = ZeString::FromUTF8(category);
    type.displayName = type.typeName = type.baseName = ZeString::FromUTF8(name);
    return type;
}

class BrowserHost : public ZeAudioPluginModular
{
public:
    BrowserHost()
    {
        // The types are static because their addresses are handed to the host and must stay valid
        // as long as it can use them. The loop below takes them by reference for the same reason:
        // the address of a loop copy would be dead after its round. The order of the entries
        // matters too, since the two "Time" types must not be neighbours.
        static const ZeProcessorType types[] = {BrowserType("Time", "Delay"), BrowserType("Space", "Reverb"),
                                                BrowserType("Time", "Model 2 delay"), BrowserType("Filter", "vocoder")};
        for (const ZeProcessorType& type : types)
            AddProcessorType(&type);
    }
};

/// The settings text of the module as the module settings window copies it.
ZeString ClipboardTextOf(ZeAudioPluginModular::Module& module)
{
    // The result is the identifier, a semicolon and the stored settings, for example "GainTest;"
    // followed by the saved element. The paste side takes the part before the first semicolon as
    // the type, so the identifier goes in and not the display name or the module's own name.
    ZeXMLElement settings{ZeString("Settings")};
    ZeStoreContext save{ZeStoreContext::kSaving, &settings};
    module.Store(save);
    ZeString text = module.GetType().typeName;
    text.AppendChar(u';');
    text.Append(settings.SaveToString());
    return text;
}

/// Writes the picture to the test output and compares it with the stored one, pixel by pixel.
void ExpectStoredPicture(ZeBitmap& bitmap, const std::string& name)
{
    // The picture is written before anything is compared, so a failing run still leaves it behind
    // to look at. The two size checks stop this helper before rows of different lengths are read;
    // being ASSERTs in a helper, they mark the test as failed but return only from here, and the
    // calling test goes on.
    bitmap.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath(name)));
    ZeBitmap stored;
    stored.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/hosting/" + name));
    ASSERT_EQ(stored.GetWidth(), bitmap.GetWidth()) << name;
    ASSERT_EQ(stored.GetHeight(), bitmap.GetHeight()) << name;
    // Differing pixels are counted and reported once at the end, where an expectation per pixel
    // could print one failure for each of the 480 x 360 pixels of the grid picture. A pixel counts
    // once however many of its channels differ.
    int64_t differing = 0;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            differing += stored.GetRow(y)[x] != bitmap.GetRow(y)[x] ? 1 : 0;
    EXPECT_EQ(differing, 0) << name << ": pixels differ from the stored picture";
}
} // namespace modulargridtest

using namespace modulargridtest;

// Checks the arithmetic of ComputeSpans and its reverse in CellFromPoint on a size that divides
// evenly. Cell rows are numbered from the first processing row, so the output row is cell row 16
// although it is the eighteenth and last of the row spans, which also hold the input row.
TEST(ZeModularGridTest, LanesAndRowsAreLaidOutWithSixPixelGaps)
{
    ZeHostEditorScope scope;
    GridEditor e;
    e.modular.LaneCount = 4;
    // The fixture built its grid before the lane count changed, so a second one is built for four
    // lanes and needs its own Layout. The assignment creates the new grid first and then deletes
    // the old one, so both are children of the container for a moment.
    e.grid = std::make_unique<ZeModularGrid>(ZeAudioPluginEditor::Of(e.modular).GetEditorContainer(), e.modular);
    e.Layout(ZeSize{406, 366});
    const auto& lanes = e.grid->GetLaneSpans();
    ASSERT_EQ(lanes.size(), 4u);
    // With one gap of 6 taken off, a lane and its gap share (406 - 6) / 4 = 100 pixels. Lane i
    // therefore runs from 100 * i + 6 to 100 * i + 100, which gives 206 to 300 for lane 2.
    const int32_t expected[4][2] = {{6, 100}, {106, 200}, {206, 300}, {306, 400}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(lanes[static_cast<size_t>(i)].first, expected[i][0]) << i;
        EXPECT_EQ(lanes[static_cast<size_t>(i)].last, expected[i][1]) << i;
    }
    // Rows: the input row (the plug-in has inputs), 16 processing rows and the output row.
    const auto& rows = e.grid->GetRowSpans();
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[0].first, 6);
    // The integer division gives 20, the same as (366 - 6) / 18 for a row with its gap. The first
    // row thus covers 6 to 20, and the later rows follow in steps of about 20 pixels.
    EXPECT_EQ(rows[0].last, 361 / 18);
    // Hits: a cell centre, the gap between two boxes, the output row and outside.
    EXPECT_EQ(e.grid->CellFromPoint(e.Centre(2, 5)).lane, 2);
    EXPECT_EQ(e.grid->CellFromPoint(e.Centre(2, 5)).row, 5);
    // Lane 0 ends at 100 and lane 1 begins at 106, so x = 103 lies between them while y is inside
    // a valid row. A miss is reported as lane -1 and not as the nearest cell, so callers must test
    // the lane before using it.
    EXPECT_EQ(e.grid->CellFromPoint(ZePoint{103, e.Centre(1, 5).y}).lane, -1) << "the gap hits nothing";
    EXPECT_EQ(e.grid->CellFromPoint(e.Centre(3, 16)).row, 16) << "the output row";
    EXPECT_EQ(e.grid->CellFromPoint(ZePoint{2, 2}).lane, -1);
    EXPECT_EQ(e.grid->CellFromPoint(ZePoint{500, 30}).lane, -1);
}

// Contrast is called without a grid or an editor, so this test needs no scope. The dark fills show
// the rule: the colour is raised until its strongest channel reaches 255, so blue 100 with green
// 50 becomes 255 and 127, and half of both gives the same text. The bright green fill takes black,
// and pure black, which has no channel to raise, takes white.
TEST(ZeModularGridTest, TextOnAFillTakesTheContrastColour)
{
    struct Case
    {
        ZeColor fill;
        uint8_t b, g, r;
    };
    // The table lists blue, green and red, while FromRGBA wants red first; the lambda swaps them.
    // The alpha is 200 and not 255, so a result that was simply made opaque would be noticed.
    auto bgr = [](uint8_t b, uint8_t g, uint8_t r) { return ZeColor::FromRGBA(r, g, b, 200); };
    const Case cases[] = {
        {bgr(100, 50, 0), 255, 127, 0}, {bgr(40, 20, 0), 255, 127, 0}, {bgr(10, 128, 0), 0, 0, 0},
        {bgr(0, 0, 0), 255, 255, 255},  {bgr(0, 0, 1), 0, 0, 255},
    };
    for (const Case& c : cases)
    {
        const ZeColor text = ZeModularGrid::Contrast(c.fill);
        EXPECT_EQ(text.b, c.b);
        EXPECT_EQ(text.g, c.g);
        EXPECT_EQ(text.r, c.r);
        EXPECT_EQ(text.a, 200) << "the alpha is kept";
    }
}

// One long session on one grid: each section builds on the state the one before it left. The gain
// ends up at lane 2, row 3 after the drag, the copy stays at lane 1, row 0 until the Alt press,
// and inserting a step in the middle can change what the later ones hit.
TEST(ZeModularGridTest, MouseEditsSelectMoveToggleAndDeleteWithUndoSteps)
{
    ZeHostEditorScope scope;
    GridEditor e;
    auto* gain = e.modular.PlaceModule(0, 0, ZeGainTestType(), true);
    e.modular.PlaceModule(1, 0, ZeCopyTestType(), true);
    int32_t changes = 0;
    // The counter is captured by reference and the receiver is declared after the fixture, so the
    // receiver is gone before the grid whose event it listens to. Keep this order when adding
    // handlers.
    ZeEventReceiver receiver;
    e.grid->ChangeEvent.AddHandler(&receiver, [&](ZeControlEventArgs&) { ++changes; });

    // A press on a module selects it and fires the change event at once.
    e.Press(ZeControlMessage::LeftDown, 1, 0);
    EXPECT_EQ(e.modular.SelectedLane, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(e.grid->IsDragging());
    // The press above began a drag on the copy. It must be ended here, because the next section
    // starts its own drag from another cell.
    controlstest::Send(*e.grid, controlstest::Message(ZeControlMessage::LeftUp));
    EXPECT_FALSE(e.grid->IsDragging());

    // Dragging: onto an occupied cell nothing, onto an empty one the module moves (one undo step),
    // onto the output row nothing.
    e.Press(ZeControlMessage::LeftDown, 0, 0);
    // Press hands its messages straight to the grid, so the pressed state that belongs to a held
    // button is set by hand. Without it the moves below would not describe a drag. The flag stays
    // set for the rest of this test.
    e.grid->flags.leftPressed = true;
    // Read after the press, so that the difference counts the move of the module alone. The
    // refused move onto the occupied cell falls into the counted part as well and must add
    // nothing.
    int32_t steps = e.Steps();
    e.Press(ZeControlMessage::MouseMove, 1, 0);
    EXPECT_EQ(e.modular.GetModuleAt(0, 0), gain) << "an occupied cell takes nothing";
    e.Press(ZeControlMessage::MouseMove, 2, 3);
    EXPECT_EQ(e.modular.GetModuleAt(2, 3), gain);
    EXPECT_EQ(e.modular.GetModuleAt(0, 0), nullptr);
    // The selection travels with the module. Were it left on cell (0, 0), it would point at an
    // empty cell and the panel beside the grid would lose the dragged module.
    EXPECT_EQ(e.modular.SelectedLane, 2);
    EXPECT_EQ(e.modular.SelectedRow, 3);
    EXPECT_EQ(e.Steps(), steps + 1);
    e.Press(ZeControlMessage::MouseMove, 2, 16);
    EXPECT_EQ(e.modular.GetModuleAt(2, 3), gain) << "the output row takes no module";
    e.Press(ZeControlMessage::LeftUp, 2, 3);

    // The output row toggles its lane, and back.
    ASSERT_GE(e.modular.LaneOutputEnabled.size(), 3u);
    // The earlier value is remembered and compared, so the test does not depend on whether lanes
    // start out enabled. The second press has to bring exactly that value back.
    const uint8_t before = e.modular.LaneOutputEnabled[2];
    e.Press(ZeControlMessage::LeftDown, 2, 16);
    EXPECT_NE(e.modular.LaneOutputEnabled[2], before);
    e.Press(ZeControlMessage::LeftUp, 2, 16);
    e.Press(ZeControlMessage::LeftDown, 2, 16);
    EXPECT_EQ(e.modular.LaneOutputEnabled[2], before);
    e.Press(ZeControlMessage::LeftUp, 2, 16);

    // A double-click flips "Enabled"; Ctrl flips the hosted plug-in's bypass.
    EXPECT_TRUE(gain->Enabled.IsOn());
    e.Press(ZeControlMessage::LeftDoubleClick, 2, 3);
    EXPECT_FALSE(gain->Enabled.IsOn());
    e.Press(ZeControlMessage::LeftUp, 2, 3);
    // "Enabled" is still off from the double-click above. The bypass is thus a separate switch
    // that can be set on a module which is already disabled, and Ctrl must not touch "Enabled".
    e.Press(ZeControlMessage::LeftDown, 2, 3, 0x10);
    EXPECT_TRUE(gain->GetPlugin().IsBypassed());
    e.Press(ZeControlMessage::LeftUp, 2, 3);

    // The middle button: an empty cell opens nothing, a module its editor window.
    e.Press(ZeControlMessage::MiddleDown, 4, 4);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(e.modular).GetExternalEditors().Count(), 0);
    e.Press(ZeControlMessage::MiddleDown, 2, 16);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(e.modular).GetExternalEditors().Count(), 0);
    // This window stays open on purpose for the next section, which deletes its module and expects
    // the count of editor windows to fall back to 0.
    e.Press(ZeControlMessage::MiddleDown, 1, 0);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(e.modular).GetExternalEditors().Count(), 1);

    // Alt deletes the module with an undo step.
    steps = e.Steps();
    // The same left press that would otherwise select the module and start a drag deletes it when
    // Alt comes with it. A window left open would show the editor of a plug-in that no longer
    // exists, so it has to close in the same step.
    e.Press(ZeControlMessage::LeftDown, 1, 0, 0x20);
    EXPECT_EQ(e.modular.GetModuleAt(1, 0), nullptr);
    EXPECT_EQ(e.Steps(), steps + 1);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(e.modular).GetExternalEditors().Count(), 0)
        << "its editor window went with it";
    e.Press(ZeControlMessage::LeftUp, 1, 0);
}

// A module's editor window, opened with the middle button, asks for a height of 300 unless its
// plug-in keeps its editor's own height.
TEST(ZeModularGridTest, AModulesWindowTakesTheDefaultHeightUnlessItsPluginKeepsItsOwn)
{
    ZeHostEditorScope scope;
    GridEditor e;
    auto* tall = e.modular.PlaceModule(0, 0, ZeGainTestType(), true);
    auto* own = e.modular.PlaceModule(1, 0, ZeGainTestType(), true);
    // The option is set before the middle button opens the window, because the minimal height is
    // decided on opening. Both modules are of the same type, so the flag is the one difference
    // between the two windows.
    own->GetPlugin().GetEditorOptions().noDefaultEditorHeight = true;
    e.Press(ZeControlMessage::MiddleDown, 0, 0);
    e.Press(ZeControlMessage::MiddleDown, 1, 0);
    ZeAudioPluginModularEditor& editor = ZeAudioPluginModularEditor::Of(e.modular);
    ZePluginPanel* tallWindow = editor.FindExternalEditor(*tall);
    ZePluginPanel* ownWindow = editor.FindExternalEditor(*own);
    ASSERT_NE(tallWindow, nullptr);
    ASSERT_NE(ownWindow, nullptr);
    // A lower bound and not an equality: an editor that is taller by itself, or a frame around it,
    // may ask for more than 300.
    EXPECT_GE(tallWindow->minimalClientSize.height, 300);
    EXPECT_LT(ownWindow->minimalClientSize.height, 300) << "the gain editor's own height is smaller";
}

TEST(ZeModularGridTest, ThePointerShowsTheDeleteCodeOverAModuleWhileAltIsHeld)
{
    ZeHostEditorScope scope;
    GridEditor e;
    e.modular.PlaceModule(1, 0, ZeGainTestType(), true);
    ASSERT_NE(scope.system, nullptr);
    struct Case
    {
        const char* name;
        int32_t lane;
        int32_t row;
        uint8_t modifiers;
        int32_t expected;
    };
    // Rows count from 0, so the row count is also the index of the row right after the last
    // processing row, which is the output row. It holds no module and must therefore show the
    // normal code even with Alt.
    const int32_t outputRow = e.modular.RowCount;
    const Case cases[] = {
        {"a module", 1, 0, 0, 4},
        {"a module with Alt", 1, 0, kModifierAlt, 7},
        {"a module with Ctrl", 1, 0, kModifierControl, 4},
        {"an empty cell with Alt", 2, 0, kModifierAlt, 4},
        {"the output row with Alt", 1, outputRow, kModifierAlt, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // GetHitTestCode has no argument for the modifiers, so they are set on the window system,
        // from which the grid learns them. Press works differently and puts them into the message.
        scope.system->modifiers = c.modifiers;
        ZeObject* cursor = nullptr;
        EXPECT_EQ(e.grid->GetHitTestCode(e.Centre(c.lane, c.row), &cursor), c.expected);
    }
    scope.system->modifiers = 0;
}

// The press remembers the cell and opens the browser; OnBrowserChoice then acts on that cell. The
// tests call it with the result code directly, in place of clicking a button in the browser.
TEST(ZeModularGridTest, AnEmptyCellOpensTheBrowserWhoseChoicePlacesAModule)
{
    ZeHostEditorScope scope;
    GridEditor e;
    ZeClipboard::SetText(ZeString());
    e.Press(ZeControlMessage::LeftDown, 3, 2);
    ZeProcessorPasteBrowser* browser = e.grid->GetBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->id.ToUTF8(), "SelectPlugin");
    EXPECT_EQ(browser->GetPasteButton(), nullptr) << "an empty clipboard offers nothing";
    // Taken after the browser has opened, so a step added by merely opening it would not be hidden
    // in the difference, and the one step expected below comes from the placing.
    const int32_t steps = e.Steps();
    // The catalogue's third entry (CopyTest).
    e.grid->OnBrowserChoice(ZeProcessorBrowser::kFirstEntryChoice + 2);
    // Result codes are kFirstEntryChoice plus the position in the catalogue, counted from 0.
    // Position 2 is therefore the third type, and it lands at lane 3, row 2, the cell that was
    // pressed.
    ASSERT_NE(e.modular.GetModuleAt(3, 2), nullptr);
    EXPECT_EQ(e.modular.GetModuleAt(3, 2)->Id.ToUTF8(), "CopyTest");
    EXPECT_EQ(e.Steps(), steps + 1);
    // The result code can be any number, so it is checked against the catalogue before it is used
    // as an index. The count of 1 afterwards is the module placed above, which also has to
    // survive.
    e.grid->OnBrowserChoice(ZeProcessorBrowser::kFirstEntryChoice + 99);
    EXPECT_EQ(e.modular.GetModuleCount(), 1) << "a choice beyond the catalogue places nothing";
    e.Press(ZeControlMessage::LeftUp, 3, 2);
}

TEST(ZeModularGridTest, AModuleTravelsOverTheClipboardBetweenTwoPlugins)
{
    ZeHostEditorScope scope;
    GridEditor source;
    GridEditor target;
    auto* gain = source.modular.PlaceModule(0, 1, ZeGainTestType(), true);
    // The gain, the mute and the feedback channel are given values of their own, so that a paste
    // which created a fresh module and skipped the settings would differ from the source.
    static_cast<ZeGainTestPlugin&>(gain->GetPlugin()).gain.SetValue(-6.0);
    gain->Mute = true;
    gain->FeedbackChannel = 2;
    ZeClipboard::SetText(ClipboardTextOf(*gain));

    // The clipboard is filled before this press, because the browser decides on opening whether it
    // has something to paste. A text copied later would not add the button to a browser already
    // open.
    target.Press(ZeControlMessage::LeftDown, 2, 4);
    ZeProcessorPasteBrowser* browser = target.grid->GetBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(browser->GetPasteButton(), nullptr);
    // The types are compared by address. ZeGainTestType returns the one shared object, and the
    // browser answers with the entry of its own catalogue, so source and target plug-in agree on
    // the same type.
    EXPECT_EQ(browser->GetPasteType(), &ZeGainTestType());
    const int32_t steps = target.Steps();
    target.grid->OnBrowserChoice(ZeProcessorBrowser::kPasteChoice);
    ZeAudioPluginModular::Module* pasted = target.modular.GetModuleAt(2, 4);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(target.Steps(), steps + 1) << "one undo step";
    EXPECT_TRUE(pasted->Mute);
    EXPECT_NEAR(static_cast<ZeGainTestPlugin&>(pasted->GetPlugin()).gain.GetValue(), -6.0, 1e-9);
    target.Press(ZeControlMessage::LeftUp, 2, 4);

    // Pasted into the source as well: the copy takes a fresh name beside the original.
    source.Press(ZeControlMessage::LeftDown, 1, 1);
    // The text on the clipboard is still the first module's, and a paste does not use it up. The
    // name stored in it is already taken in this network, which is why the pasted module cannot
    // keep it.
    source.grid->OnBrowserChoice(ZeProcessorBrowser::kPasteChoice);
    ASSERT_NE(source.modular.GetModuleAt(1, 1), nullptr);
    EXPECT_NE(source.modular.GetModuleAt(1, 1)->Name.ToUTF8(), gain->Name.ToUTF8());
    source.Press(ZeControlMessage::LeftUp, 1, 1);
}

// Two stages can refuse a text. The browser checks the form and the type name and offers no button
// when they do not fit; the settings are read only on the paste itself. In either case the grid
// must stay as it was, with one error box for the attempt.
TEST(ZeModularGridTest, AClipboardTextThatDoesNotParseCreatesNothing)
{
    ZeHostEditorScope scope;
    GridEditor e;
    ErrorBoxes errors;
    struct Case
    {
        const char* text;
        bool pasteButton;
    };
    const Case cases[] = {
        {"GainTest;$notbase64!!", true}, // a known type whose settings do not parse
        {"GainTest;", true},             // a known type without settings
        {"UnknownTest;$AAAA", false},    // a type the catalogue does not hold
        {"Gain:Test;$AAAA", false},      // a character outside the allowed set
        {";$AAAA", false},               // no name
        {"GainTest", false},             // no ';'
    };
    // Settings whose values have the wrong form.
    ZeXMLElement wrong{ZeString("Settings")};
    wrong.SetAttribute(ZeHashedString("FeedbackChannel"), ZeVariant(ZeString("abc")));
    wrong.SetAttribute(ZeHashedString("BankCount"), ZeVariant(ZeString("many")));
    const std::string wrongText = "GainTest;" + wrong.SaveToString().ToUTF8();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeClipboard::SetText(ZeString::FromUTF8(c.text[0] == '*' ? wrongText.c_str() : c.text));
        // Nothing is placed in any round, so cell (0, 0) stays empty and a press on it opens a
        // browser each time, which reads the text just set.
        e.Press(ZeControlMessage::LeftDown, 0, 0);
        ASSERT_NE(e.grid->GetBrowser(), nullptr);
        EXPECT_EQ(e.grid->GetBrowser()->GetPasteButton() != nullptr, c.pasteButton);
        const size_t shown = errors.shown.size();
        const int32_t steps = e.Steps();
        // The paste is asked for even in the rounds without a button. The result code alone must
        // not bring in a module, so the handler has to check for itself that there is something to
        // paste.
        e.grid->OnBrowserChoice(ZeProcessorBrowser::kPasteChoice);
        EXPECT_EQ(e.modular.GetModuleCount(), 0) << "no half-set module";
        EXPECT_EQ(e.Steps(), steps) << "no undo step";
        EXPECT_EQ(errors.shown.size(), shown + 1) << "the error is shown";
        e.Press(ZeControlMessage::LeftUp, 0, 0);
    }
}

// The browsers here are local objects inside the editor's container. Every one lives in its own
// block or scope, so that it is gone before the editor window is destroyed at the end.
TEST(ZeProcessorBrowserTest, TabsGroupsLettersAndSearch)
{
    ZeHostEditorScope scope;
    ZeTestHost test(new BrowserHost());
    auto& host = static_cast<BrowserHost&>(test.plugin());
    host.ShowEditor();
    {
        ZeProcessorBrowser browser(ZeAudioPluginEditor::Of(host).GetEditorContainer(), host, 2147483647, false, {});
        EXPECT_EQ(browser.GetCaption().ToUTF8(), "Select plugin");
        // Both tabs list every entry: four buttons each.
        ASSERT_EQ(browser.GetButtons().size(), 8u);
        // Delay and Model 2 delay are split by Reverb: two "Time" groups.
        ZeControl* byCategory = browser.FindControl(ZeString("ByCategory"));
        ASSERT_NE(byCategory, nullptr);
        // Neighbouring entries of one category share a group, and a change of category starts a
        // new one. The catalogue runs Time, Space, Time, Filter, so "Time" has to appear twice and
        // the groups must not be merged or sorted.
        int32_t timeGroups = 0;
        for (ZeControl* child : byCategory->children)
        {
            timeGroups += child->id == ZeString("Time") ? 1 : 0;
            // Each group wears its category's colour at alpha 75.
            ZeColor tint = ZeColor::FromUInt32(GetCategoryColor(child->id));
            // The alpha is replaced after the look-up because the category colour comes with one
            // of its own. The two "Time" groups are compared with the same tint, since it depends
            // on the name and not on the position.
            tint.a = 75;
            EXPECT_EQ(child->colorize, tint) << child->id.ToUTF8();
        }
        EXPECT_EQ(timeGroups, 2);
        // The lower-case initial goes under Z; the others under their letters.
        EXPECT_EQ(browser.GetLetters(), (std::vector<char16_t>{u'D', u'M', u'R', u'Z'}));

        // The text is in capitals while the names hold "Del" and "del", the second in the middle
        // of a word. The search thus ignores the case and matches anywhere in the name. Setting
        // the text alone is not relied on here; ApplySearch brings the buttons up to date at once.
        browser.GetSearchField()->SetText(ZeString("DEL"));
        browser.ApplySearch();
        // The list covers both tabs, so the search acts on the hidden tab as well. Entries that do
        // not match are disabled and stay in their place, and the number of buttons does not
        // change.
        for (ZeButton* button : browser.GetButtons())
        {
            const bool match = button->id == ZeString("Delay") || button->id == ZeString("Model 2 delay");
            EXPECT_EQ(button->flags.enabled, match) << button->id.ToUTF8();
        }
        ZeControl* clear = browser.FindControl(ZeString("Clear"));
        ASSERT_NE(clear, nullptr);
        static_cast<ZeButton*>(clear)->ClickEvent.ExecuteImmediately(ZeControlEventArgs{});
        for (ZeButton* button : browser.GetButtons())
            EXPECT_TRUE(button->flags.enabled) << "clearing enables every button";
    }
    {
        // A filter leaves entries off the category tab only.
        ZeProcessorBrowser browser(ZeAudioPluginEditor::Of(host).GetEditorContainer(), host, 1, false,
                                   [](const ZeProcessorType& type) { return type.category != ZeString("Time"); });
        // Two entries outside "Time" remain on the category tab and the name tab keeps its four,
        // which makes 6.
        EXPECT_EQ(browser.GetButtons().size(), 6u);
    }
    {
        // The browser opens on the tab used last, one memory per kind of entries.
        ZeControl* parent = ZeAudioPluginEditor::Of(host).GetEditorContainer();
        // A lambda cannot call itself by name unless the name has a type first, hence the
        // std::function captured by reference. It walks depth first and answers the first tab set
        // it meets, so it finds the browser's own tabs whatever panels lie around them.
        const std::function<ZeTabSet*(ZeControl*)> firstTabSet = [&firstTabSet](ZeControl* control) -> ZeTabSet*
        {
            for (ZeControl* child : control->children)
            {
                if (auto* set = dynamic_cast<ZeTabSet*>(child))
                    return set;
                if (ZeTabSet* inner = firstTabSet(child))
                    return inner;
            }
            return nullptr;
        };
        {
            // The inner block ends the first browser before the second is built. The selection has
            // to come from the memory that outlives a browser, not from one still open.
            ZeProcessorBrowser browser(parent, host, 1, false, {});
            ZeTabSet* tabs = firstTabSet(&browser);
            ASSERT_NE(tabs, nullptr);
            tabs->SetSelection(1, true);
        }
        ZeProcessorBrowser again(parent, host, 1, false, {});
        ZeTabSet* tabs = firstTabSet(&again);
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->GetSelection(), 1);
        // The remembered tab would outlast this test. Going back to the first tab keeps later
        // browsers, and pictures taken of them, independent of the order in which the tests run.
        tabs->SetSelection(0, true);
    }
    {
        // An empty catalogue: two empty tabs and no letters.
        ZeProcessorBrowser browser(ZeAudioPluginEditor::Of(host).GetEditorContainer(),
                                   std::vector<ZeProcessorBrowser::Entry>{}, 1, false, AcceptAnyBrowserEntry);
        EXPECT_TRUE(browser.GetButtons().empty());
        EXPECT_TRUE(browser.GetLetters().empty());
    }
    {
        // A letter's entries sort by name with case ignored: "DELAY C" goes after "Delay b".
        std::vector<ZeProcessorBrowser::Entry> entries;
        for (const char* name : {"Delay b", "DELAY C", "Delay a"})
            entries.push_back(ZeProcessorBrowser::Entry{ZeString("Time"), ZeString::FromUTF8(name)});
        ZeProcessorBrowser browser(ZeAudioPluginEditor::Of(host).GetEditorContainer(), std::move(entries), 1, false,
                                   AcceptAnyBrowserEntry);
        ASSERT_EQ(browser.GetButtons().size(), 6u);
        std::vector<std::string> byName;
        // The buttons are listed tab by tab: 0 to 2 belong to the category tab and 3 to 5 to the
        // name tab. A comparison by character codes would put "DELAY C" first, since the capital E
        // sorts before the small one.
        for (size_t i = 3; i < 6; ++i)
            byName.push_back(browser.GetButtons()[i]->id.ToUTF8());
        EXPECT_EQ(byName, (std::vector<std::string>{"Delay a", "Delay b", "DELAY C"}));
    }
    host.DestroyPluginWindow();
}

TEST(ZeProcessorBrowserTest, ThePasteButtonNamesTheClipboardsProcessorByItsTypeNameAfterItsAlias)
{
    ZeHostEditorScope scope;
    // A processor whose display name differs from its identifier, and an old name of it.
    class EchoHost : public ZeAudioPluginModular
    {
    public:
        EchoHost()
        {
            // The initialiser runs once, and the address stays valid for every host built later.
            // The display name alone is changed, so the identifier remains "EchoTest" and a
            // caption built from the wrong field would read "Paste Echo delay".
            static const ZeProcessorType echo = []
            {
                ZeProcessorType type = BrowserType("Time", "EchoTest");
                type.displayName = ZeString("Echo delay");
                return type;
            }();
            AddProcessorType(&echo);
            // The old identifier leads to the present one. A text copied under the name "OldEcho"
            // is thus accepted, and from then on the type found counts, not the word on the
            // clipboard.
            AddTypeAlias(ZeString("OldEcho"), ZeString("EchoTest"));
        }
    };
    ZeTestHost test(new EchoHost());
    auto& host = static_cast<EchoHost&>(test.plugin());
    host.ShowEditor();
    struct Case
    {
        const char* name;
        const char* clipboard;
        const char* caption; // null: no "Paste" button
    };
    const Case cases[] = {
        {"identifier and settings", "EchoTest;$", "Paste EchoTest"},
        {"identifier alone", "EchoTest;", "Paste EchoTest"},
        {"an old identifier: its alias", "OldEcho;$", "Paste EchoTest"},
        {"no separator", "EchoTest", nullptr},
        {"separator first", ";EchoTest", nullptr},
        {"unknown identifier", "Chorus;$", nullptr},
        {"character outside the identifier set", "Echo_Test;$", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new browser is built for each text because the clipboard is read while it is built.
        // The text comes first for that reason.
        ZeClipboard::SetText(ZeString::FromUTF8(c.clipboard));
        ZeProcessorPasteBrowser browser(ZeAudioPluginEditor::Of(host).GetEditorContainer(), host, false, {});
        if (c.caption == nullptr)
        {
            EXPECT_EQ(browser.GetPasteButton(), nullptr);
            continue;
        }
        ASSERT_NE(browser.GetPasteButton(), nullptr);
        EXPECT_EQ(browser.GetPasteButton()->GetContentHandle()->GetText().ToUTF8(), c.caption);
    }
    host.DestroyPluginWindow();
}

namespace
{
// The modules of the stored grid picture: a gain, a delay below it to the right, and a copy with
// feedback; the selection on the delay. Answers the copy.
template <typename Editor> auto* PlaceThePicturedModules(Editor& e)
{
    // Three placements come before the selection, because placing a module selects it: otherwise
    // the copy, placed last, would carry the selection in the picture. Both picture tests use this
    // set-up, so a change here needs a new stored picture.
    e.modular.PlaceModule(0, 0, ZeGainTestType(), true);
    e.modular.PlaceModule(1, 1, ZeDelayTestType(), true);
    auto* copy = e.modular.PlaceModule(0, 2, ZeCopyTestType(), true);
    copy->FeedbackChannel = 0;
    e.modular.SelectedLane = 1;
    e.modular.SelectedRow = 1;
    // The feedback channel was written directly into the module, which redoes no plan. The rebuild
    // brings the connections in line with it, so that the picture shows the feedback.
    e.modular.RebuildLocked();
    return copy;
}
} // namespace

TEST(ZeModularGridTest, PicturesOfTheGridAndTheBrowser)
{
    ZeHostEditorScope scope;
    GridEditor e(ZeSize{480, 360});
    auto* copy = PlaceThePicturedModules(e);
    // Without connections the picture could still be painted but would no longer cover the drawing
    // of the lines, so the test stops here.
    ASSERT_FALSE(e.modular.GetConnections().empty());
    // Placing the modules made the editor show theirs beside the grid and lay out again. The size
    // and the position from the constructor are restored, or the picture would depend on the
    // editor's own layout.
    e.Layout(ZeSize{480, 360});
    ZeBitmap grid = e.Picture(ZeSize{480, 360});
    ExpectStoredPicture(grid, "modular-grid.png");

    // The text makes the browser show its Paste button, which is part of the stored picture.
    // Without it the button's space would be missing and the comparison would fail.
    ZeClipboard::SetText(ClipboardTextOf(*copy));
    auto browser =
        std::make_unique<ZeProcessorPasteBrowser>(e.grid.get(), e.modular, false, ZeProcessorBrowser::Filter());
    browser->ShowAtCursor();
    ASSERT_NE(browser->GetPasteButton(), nullptr);
    ASSERT_NE(scope.system, nullptr);
    // The layout comes before the frame, because the frame paints the controls where they stand.
    // The back buffer belongs to the window, so it is used while the browser is still alive.
    browser->LayoutWindow();
    scope.system->Frame(browser.get());
    ZeBitmap* picture = scope.system->GetBackBuffer(browser.get());
    ASSERT_NE(picture, nullptr);
    // The processors of one category stand one under another in their group, below its header.
    std::vector<ZeButton*> group;
    // Buttons with the same parent as the first one form the first group of the category tab. The
    // same processors appear again on the name tab under other parents and must stay out of this
    // list, since their positions count from another origin.
    for (ZeButton* button : browser->GetButtons())
        if (button->parent == browser->GetButtons().front()->parent)
            group.push_back(button);
    ASSERT_GE(group.size(), 2u);
    for (size_t i = 1; i < group.size(); ++i)
    {
        EXPECT_EQ(group[i]->position.x, group[0]->position.x) << group[i]->id.ToUTF8();
        EXPECT_GT(group[i]->position.y, group[i - 1]->position.y) << group[i]->id.ToUTF8();
    }
    ExpectStoredPicture(*picture, "processor-browser.png");
}

TEST(ZeModularGridTest, APaintDrawsTheHandedOverConnectionsWithoutWaitingForTheProcessLock)
{
    // The grid paints the copy of the connections the last plan change handed over: with the
    // process lock held by another thread (a block, or a change) it paints the same picture at once.
    ZeHostEditorScope scope;
    // Everything that changes the network happens before the lock is taken by the other thread.
    // Placing modules or rebuilding afterwards would itself need the lock and could hang the test.
    GridEditor e(ZeSize{480, 360});
    PlaceThePicturedModules(e);
    e.Layout(ZeSize{480, 360});
    ZeLockHeldElsewhere held(e.modular.GetProcessLock());
    ZeBitmap grid = e.Picture(ZeSize{480, 360});
    // Checked right after the paint, before the slow comparison. The picture is compared with the
    // same stored file as in the test above, so painting under a held lock must not leave out the
    // connections either.
    EXPECT_FALSE(held.Finish()) << "the paint waited for the process lock";
    ExpectStoredPicture(grid, "modular-grid.png");
}

namespace modulargridtest
{
/// An order or selector test plug-in with its editor shown and its module list panel.
template <class Plugin> struct ListEditor
{
    // The same pattern as GridEditor for the plug-ins that keep their modules in a list. The panel
    // made here is one more beside the panel the editor builds for itself, and notices from the
    // plug-in go to the editor's ListPanel unless a test points that at this one.
    ListEditor()
        : test(new Plugin())
        , plugin(static_cast<Plugin&>(test.plugin()))
    {
        plugin.ShowEditor();
        // The branch is chosen while compiling: the order plug-in gets rows that can be dragged,
        // and any other type takes the selector form. A third plug-in type used with this template
        // would fall into the else branch unnoticed.
        if constexpr (std::is_same_v<Plugin, ZeOrderTestPlugin>)
            panel = ZeModuleListPanel::ZeModuleListPanel_Order(ZeAudioPluginEditor::Of(plugin).GetEditorContainer(),
                                                               plugin);
        else
            panel = ZeModuleListPanel::ZeModuleListPanel_Selector(ZeAudioPluginEditor::Of(plugin).GetEditorContainer(),
                                                                  plugin);
    }
    ~ListEditor()
    {
        // The panel is held by a plain pointer and must be deleted before the window, which would
        // otherwise delete it together with the editor's other controls.
        delete panel;
        plugin.DestroyPluginWindow();
    }
    /// The browser's choice of catalogue entry k (0 GainTest, 1 SineTest, 2 CopyTest, 3 DelayTest).
    void AddEntry(int32_t k) { panel->OnBrowserResult(ZeProcessorBrowser::kFirstEntryChoice + k); }
    int32_t Steps() { return plugin.GetUndoHistory().GetCount(); }

    ZeTestHost test;
    Plugin& plugin;
    ZeModuleListPanel* panel = nullptr;
};
} // namespace modulargridtest

TEST(ZeModuleListPanelTest, AddRefusesBeyondTheLimitAndOffersOnlyEffectsToAHostWithInputs)
{
    ZeHostEditorScope scope;
    ErrorBoxes errors;
    {
        ListEditor<ZeOrderTestPlugin> e;
        // An empty clipboard keeps the Paste button away, so that the seven buttons counted below
        // are processors: three on the category tab and four on the name tab.
        ZeClipboard::SetText(ZeString());
        e.panel->Add();
        ASSERT_NE(e.panel->GetBrowser(), nullptr);
        // SineTest (a generator) is left off the category tab; the name tab lists all four.
        EXPECT_EQ(e.panel->GetBrowser()->GetButtons().size(), 7u);
        const int32_t steps = e.Steps();
        // AddEntry passes the result code straight to the panel, so the browser is not opened
        // twelve times. With twelve modules the order form is full, and the thirteenth attempt has
        // to be refused by Add before anything is placed.
        for (int32_t i = 0; i < 12; ++i)
            e.AddEntry(0);
        EXPECT_EQ(e.plugin.GetModuleCount(), 12);
        EXPECT_EQ(e.Steps(), steps + 12) << "one undo step per module";
        EXPECT_EQ(e.panel->GetRowCount(), 12);
        e.panel->Add();
        ASSERT_EQ(errors.shown.size(), 1u);
        EXPECT_EQ(errors.shown[0], "Sorry, but you cannot add any more items.");
        EXPECT_EQ(e.plugin.GetModuleCount(), 12);
    }
    {
        ListEditor<ZeSelectorTestPlugin> e;
        for (int32_t i = 0; i < 64; ++i)
            e.AddEntry(3);
        EXPECT_EQ(e.plugin.GetModuleCount(), 64);
        e.panel->Add();
        // The error scope covers both blocks, so the selector's message is the second one in the
        // list. Its limit is 64, against 12 in the order form.
        ASSERT_EQ(errors.shown.size(), 2u);
        EXPECT_EQ(errors.shown[1], "Sorry, but you cannot add any more items.");
    }
}

// Modules keep their index for good and a drag changes only the permutation. Row texts are asked
// for by position, GetModule by index, and the two differ as soon as the order is not the original
// one.
TEST(ZeModuleListPanelTest, ARowDraggedInTheOrderFormMovesItsModuleInTheProcessingOrder)
{
    ZeHostEditorScope scope;
    ListEditor<ZeOrderTestPlugin> e;
    e.AddEntry(0);
    e.AddEntry(2);
    e.AddEntry(3);
    ASSERT_EQ(e.plugin.GetModuleCount(), 3);
    ZeModuleOrderControl* order = e.panel->GetOrderControl();
    ASSERT_NE(order, nullptr) << "the order form lists its modules in an order control";
    EXPECT_EQ(e.panel->GetList(), nullptr);
    EXPECT_EQ(order->id.ToUTF8(), "Order");
    EXPECT_TRUE((order->options & ZeOrderControl::kVertical) != 0) << "a column of rows";
    EXPECT_EQ(order->GetItemCount(), 3);
    EXPECT_EQ(order->GetItem(1).color, e.plugin.GetModule(1).GetPlugin().GetDefaultColor())
        << "each row carries its plug-in's colour";
    // The name is read before the drag and kept as text, so the checks afterwards can tell the
    // dragged row wherever it ends up.
    const std::string first = e.plugin.GetModule(0).Name.ToUTF8();
    // The first row dragged down to the last place: modules 1, 2, 0 run in that order. The panel
    // is not laid out here, so the rows get a column of 90 pixels (again after each repaint).
    const auto centre = [&](int32_t element)
    {
        // The height of 90 gives each of the three rows 30 pixels. The centre is asked for again
        // before every message because GetItem counts items and not places, and an item's
        // rectangle moves when the order changes.
        order->clientRect = ZeRect{0, 0, 99, 89};
        order->LayoutItems();
        const ZeRect r = order->GetItem(element).rect;
        return ZePoint{order->windowPosition.x + (r.x1 + r.x2) / 2, order->windowPosition.y + (r.y1 + r.y2) / 2};
    };
    const ZePoint from = centre(0);
    controlstest::Send(*order, controlstest::Message(ZeControlMessage::LeftDown, from.x, from.y));
    order->flags.leftPressed = true;
    // The pointer passes the middle row on its way. The order starts as 0, 1, 2, becomes 1, 0, 2
    // over item 1 and 1, 2, 0 over item 2. The moves do the reordering, so the button can be
    // released at the starting point without taking anything back.
    for (int32_t element : {1, 2})
    {
        const ZePoint to = centre(element);
        controlstest::Send(*order, controlstest::Message(ZeControlMessage::MouseMove, to.x, to.y));
    }
    controlstest::Send(*order, controlstest::Message(ZeControlMessage::LeftUp, from.x, from.y));
    order->flags.leftPressed = false;
    const ZePermutationCode& permutation = e.plugin.GetPermutation();
    EXPECT_EQ((std::vector<int32_t>{permutation.positions[0], permutation.positions[1], permutation.positions[2]}),
              (std::vector<int32_t>{1, 2, 0}));
    EXPECT_NE(permutation.code, 0);
    EXPECT_NEAR(e.plugin.m_order.GetValue(), permutation.code, 1e-9) << "the host parameter holds the code";
    // The selection counts rows. Module 0 was row 0 and is now row 2, so the number has to change
    // for the same module to stay selected.
    EXPECT_EQ(e.plugin.GetSelected(), 2) << "the dragged module stays selected";
    EXPECT_EQ(e.panel->GetRowText(2).ToUTF8(), first) << "the rows follow";
    // A fresh panel shows the stored order.
    e.panel->Refresh();
    EXPECT_EQ(e.panel->GetRowText(2).ToUTF8(), first);
    // Module 1 has moved up to the first row but is still reached with index 1.
    EXPECT_EQ(e.panel->GetRowText(0).ToUTF8(), e.plugin.GetModule(1).Name.ToUTF8());
}

TEST(ZeModuleListPanelTest, AnOrderTheHostAutomatesReordersTheRows)
{
    ZeHostEditorScope scope;
    ListEditor<ZeOrderTestPlugin> e;
    // The editor passes changes that come from the host on to its ListPanel, so the fixture's
    // panel is put there for the length of the test. It has to be taken out again at the end,
    // before the fixture deletes the panel, or the editor would keep a dead pointer.
    ZeAudioPluginListBaseEditor::Of(e.plugin).ListPanel = e.panel;
    e.AddEntry(0);
    e.AddEntry(2);
    e.AddEntry(3);
    const std::string first = e.plugin.GetModule(0).Name.ToUTF8();
    // The refreshes that the three additions posted are run first. What the queue does after the
    // automation is then the work of the automation alone.
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(e.panel->GetRowText(0).ToUTF8(), first);
    // Code 4 runs modules 1, 2, 0 (as the row dragged to the last place).
    const int32_t order = e.plugin.FindParameterObject(&e.plugin.m_order);
    ASSERT_GE(order, 0);
    // The host sends parameter values as fractions from 0 to 1, so the code 4 is divided by the
    // greatest code the parameter takes. The event sits at the start of a block of 64 samples and
    // is applied while that block is processed.
    e.test.Process(64, {{0, order, 4.0 / 479001599.0}});
    const ZePermutationCode& permutation = e.plugin.GetPermutation();
    EXPECT_EQ((std::vector<int32_t>{permutation.positions[0], permutation.positions[1], permutation.positions[2]}),
              (std::vector<int32_t>{1, 2, 0}));
    // Processing changes the permutation at once but leaves the controls alone; the rows follow
    // when the posted event runs. Reading the row text before this line would still give the old
    // order.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(e.panel->GetRowText(2).ToUTF8(), first) << "the rows follow";
    ZeAudioPluginListBaseEditor::Of(e.plugin).ListPanel = nullptr;
}

TEST(ZeModuleListPanelTest, ASelectionTheHostAutomatesShowsInTheSelectorList)
{
    ZeHostEditorScope scope;
    ListEditor<ZeSelectorTestPlugin> e;
    ZeAudioPluginListBaseEditor::Of(e.plugin).ListPanel = e.panel;
    for (int32_t k : {0, 2, 3})
        e.AddEntry(k);
    e.panel->Refresh();
    // Adding a module selects it, so without this line the selection would already stand on row 2
    // and the automation would change nothing.
    e.plugin.SetSelected(0);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(e.panel->GetList()->GetSelection(), 0);
    const int32_t selector = e.plugin.FindParameterObject(&e.plugin.m_selector);
    ASSERT_GE(selector, 0);
    // The selector has 64 places, numbered 0 to 63, and the host sends a fraction: 2 / 63 selects
    // row 2. The plug-in has the new selection straight after the block, the list only after the
    // queue has run.
    e.test.Process(64, {{0, selector, 2.0 / 63.0}});
    EXPECT_EQ(e.plugin.GetSelected(), 2);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(e.panel->GetList()->GetSelection(), 2);
    ZeAudioPluginListBaseEditor::Of(e.plugin).ListPanel = nullptr;
}

TEST(ZeModuleListPanelTest, ADoubleClickInTheSelectorFormOpensTheBrowser)
{
    ZeHostEditorScope scope;
    ListEditor<ZeSelectorTestPlugin> e;
    EXPECT_EQ(e.panel->GetBrowser(), nullptr);
    ZeControlEventArgs click;
    e.panel->GetList()->DoubleClickEvent.ExecuteImmediately(click);
    EXPECT_NE(e.panel->GetBrowser(), nullptr);
}

TEST(ZeModuleListPanelTest, DeleteAndRenameWithTheirMessagesAndQuestion)
{
    ZeHostEditorScope scope;
    ErrorBoxes errors;
    ListEditor<ZeOrderTestPlugin> e;
    // With no modules both commands must stop at their message. Neither the name dialog nor the
    // question is replaced yet, so reaching one of them here would open the real thing.
    e.panel->Delete();
    e.panel->Rename();
    ASSERT_EQ(errors.shown.size(), 2u);
    EXPECT_EQ(errors.shown[0], "There are no items to delete.");
    EXPECT_EQ(errors.shown[1], "There are no items to rename.");

    e.AddEntry(0);
    e.AddEntry(3);
    e.AddEntry(2);
    // Deleting the last row moves the selection to the new last row.
    e.panel->SelectRow(2, false);
    // Rows 0 to 2 become 0 and 1, so a selection left at 2 would lie outside the list. It falls
    // back to 1.
    e.panel->Delete();
    EXPECT_EQ(e.plugin.GetModuleCount(), 2);
    EXPECT_EQ(e.panel->GetSelectedRow(), 1);

    // Rename: a refused question changes nothing; an entered name is taken with one undo step; an
    // empty name gives a fresh unique one.
    std::string asked;
    ZeString answer("Lead");
    // Stands in for the name dialog: the text comes in with the present name, goes out with the
    // entered one, and true means it was confirmed. The incoming text is stored before it is
    // overwritten, or the check of the shown name would see the answer.
    e.panel->editName = [&](ZeString& text)
    {
        asked = text.ToUTF8();
        text = answer;
        return true;
    };
    bool yes = false;
    // The question is asked after the name has been entered. Both lambdas hold references to the
    // local variables, so the test changes an answer by assigning to "yes" or "answer" between two
    // calls of Rename.
    e.panel->confirmRename = [&] { return yes; };
    // The row is turned into a module index, because in the order form the second row need not be
    // module 1. The reference stays good over the renames, which add and remove no modules.
    ZeAudioPluginListBase::Module& second = e.plugin.GetModule(e.plugin.PositionToIndex(1));
    const std::string before = second.Name.ToUTF8();
    e.panel->Rename();
    EXPECT_EQ(asked, before) << "the dialog shows the present name";
    EXPECT_EQ(second.Name.ToUTF8(), before) << "No changes nothing";
    yes = true;
    const int32_t steps = e.Steps();
    e.panel->Rename();
    EXPECT_EQ(second.Name.ToUTF8(), "Lead");
    EXPECT_TRUE(second.Renamed);
    EXPECT_EQ(e.Steps(), steps + 1);
    EXPECT_EQ(e.panel->GetRowText(1).ToUTF8(), "Lead") << "the row follows";
    // Confirmed but empty is not the same as cancelled: the present name "Lead" must go, and a
    // generated one takes its place.
    answer = ZeString();
    e.panel->Rename();
    EXPECT_FALSE(second.Name.IsEmpty());
    EXPECT_NE(second.Name.ToUTF8(), "Lead");
}

TEST(ZeModuleListPanelTest, AnEmptyNameGivesTheSmallestFreeNumberWhateverTheCase)
{
    ZeHostEditorScope scope;
    ListEditor<ZeSelectorTestPlugin> e;
    e.AddEntry(0);
    e.AddEntry(0);
    ASSERT_EQ(e.plugin.GetModule(0).Name.ToUTF8(), "GainTest 1");
    ASSERT_EQ(e.plugin.GetModule(1).Name.ToUTF8(), "GainTest 2");
    ZeString answer;
    e.panel->editName = [&](ZeString& text)
    {
        text = answer;
        return true;
    };
    e.panel->confirmRename = [] { return true; };
    // Selects the row, feeds the name to the replaced dialog and answers what the module is called
    // afterwards. The row is used as the module index directly, which holds in the selector form,
    // where rows are not reordered.
    const auto rename = [&](int32_t row, const char* name)
    {
        answer = ZeString::FromUTF8(name);
        e.panel->SelectRow(row, false);
        e.panel->Rename();
        return e.plugin.GetModule(row).Name.ToUTF8();
    };
    // After the first two calls the names are "Lead" and "gaintest 1". Number 1 is then taken for
    // the third call and 2 has become free, so the first module gets 2. In the last call 1 is the
    // module's own name and 2 was just given away, which leaves 3.
    EXPECT_EQ(rename(0, "Lead"), "Lead");
    EXPECT_EQ(rename(1, "gaintest 1"), "gaintest 1");
    EXPECT_EQ(rename(0, ""), "GainTest 2") << "1 is taken, in another case";
    EXPECT_EQ(rename(1, ""), "GainTest 3") << "the module's own name counts as taken too";
}

TEST(ZeModuleListPanelTest, AModuleTravelsOverTheClipboardBetweenTwoListHosts)
{
    ZeHostEditorScope scope;
    ErrorBoxes errors;
    ListEditor<ZeSelectorTestPlugin> source;
    ListEditor<ZeOrderTestPlugin> target;
    source.AddEntry(0);
    auto& module = source.plugin.GetModule(0);
    static_cast<ZeGainTestPlugin&>(module.GetPlugin()).gain.SetValue(-12.0);
    // Builds the same form as ClipboardTextOf, the identifier, a semicolon and the saved element,
    // but from a module of a list plug-in. The selector and the order form share it, so a module
    // can change from one kind of host to the other.
    ZeXMLElement settings{ZeString("Settings")};
    ZeStoreContext save{ZeStoreContext::kSaving, &settings};
    module.StoreModule(save);
    ZeString text("GainTest;");
    text.Append(settings.SaveToString());
    ZeClipboard::SetText(text);

    target.panel->Add();
    ASSERT_NE(target.panel->GetBrowser(), nullptr);
    ASSERT_NE(target.panel->GetBrowser()->GetPasteButton(), nullptr);
    const int32_t steps = target.Steps();
    target.panel->OnBrowserResult(ZeProcessorBrowser::kPasteChoice);
    ASSERT_EQ(target.plugin.GetModuleCount(), 1);
    EXPECT_EQ(target.Steps(), steps + 1);
    EXPECT_NEAR(static_cast<ZeGainTestPlugin&>(target.plugin.GetModule(0).GetPlugin()).gain.GetValue(), -12.0, 1e-9);

    // The processor the browser offered is the one pasted, also when the clipboard changed since.
    target.panel->Add();
    // The clipboard changes between the opening of the browser and the choice. The browser has
    // kept the text it read on opening, so the user gets the processor named on the button and not
    // whatever was copied since.
    ZeClipboard::SetText(ZeString("Something else"));
    target.panel->OnBrowserResult(ZeProcessorBrowser::kPasteChoice);
    ASSERT_EQ(target.plugin.GetModuleCount(), 2);
    EXPECT_NEAR(static_cast<ZeGainTestPlugin&>(target.plugin.GetModule(1).GetPlugin()).gain.GetValue(), -12.0, 1e-9);

    // Settings that do not parse add nothing and are reported.
    ZeClipboard::SetText(ZeString("GainTest;$%%%"));
    target.panel->Add();
    target.panel->OnBrowserResult(ZeProcessorBrowser::kPasteChoice);
    // The type is known, so the Paste button is offered and the failure shows only when the
    // settings are read. The module created for them must not stay behind half set.
    EXPECT_EQ(target.plugin.GetModuleCount(), 2);
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0], "Could not read the required data from stream.");
}

// Uses the panel the editor builds for itself and goes the whole way from window message to posted
// event, where the tests above call the panel's methods. It runs once for each form with a host of
// its own.
TEST(ZeModuleListPanelTest, TheEditorsListIsWorkedByClicksOnItsButtonsTheBrowserAndItsRows)
{
    ZeHostEditorScope scope;
    ErrorBoxes errors;
    for (const bool selectorForm : {false, true})
    {
        SCOPED_TRACE(selectorForm ? "selector" : "order");
        // The two branches have unrelated pointer types, which a conditional expression cannot
        // join. The casts bring both to the common base class; the cast below then goes to the
        // list base that both plug-ins derive from.
        ZeTestHost test(selectorForm ? static_cast<ZeAudioPlugin*>(new ZeSelectorTestPlugin())
                                     : static_cast<ZeAudioPlugin*>(new ZeOrderTestPlugin()));
        auto& host = static_cast<ZeAudioPluginListBase&>(test.plugin());
        host.ShowEditor();
        ZeAudioPluginListBaseEditor& editor = ZeAudioPluginListBaseEditor::Of(host);
        ZeModuleListPanel* panel = editor.ListPanel;
        ASSERT_NE(panel, nullptr);
        ZeControl* window = ZeAudioPluginEditor::Of(host).GetEditorWindow();
        ASSERT_NE(window, nullptr);
        // A click as the user makes it: through the window's messages, then the posted events.
        const auto click = [&](ZeControl* control)
        {
            // This ASSERT leaves the lambda and not the test, so after a missing button the test
            // goes on and fails at its next check.
            ASSERT_NE(control, nullptr);
            // The position is read after the layout, since a window just opened or a panel just
            // changed may not have placed its controls yet.
            control->window->LayoutWindow();
            scope.system->Frame(control->window);
            // Moves the clock on by a second, so that two clicks in a row stay apart in time and
            // are not joined into a double-click.
            scope.system->clockMs += 1000;
            scope.system->PostClick(control->window, ZePoint{control->windowPosition.x + control->size.width / 2,
                                                             control->windowPosition.y + control->size.height / 2});
            scope.system->ProcessMessages();
            // The frame ticks that follow run what the click posted, and what that posted.
            for (int32_t tick = 0; tick < 8 && ZeGlobalEventQueue().Count() > 0; ++tick)
                ZeGlobalEventQueue().Run();
        };
        const auto button = [&](const char* id) { return hosteditortest::Find(panel, id); };
        // The error list spans both rounds of the loop, so positions in it are counted from here.
        const size_t errorsBefore = errors.shown.size();
        click(button("Delete"));
        click(button("Rename"));
        ASSERT_EQ(errors.shown.size(), errorsBefore + 2);
        EXPECT_EQ(errors.shown[errorsBefore], "There are no items to delete.");
        EXPECT_EQ(errors.shown[errorsBefore + 1], "There are no items to rename.");

        // "Add" opens the browser; a click on a processor there adds it as the selected last row,
        // whose editor the parameters panel shows.
        ZeClipboard::SetText(ZeString());
        for (const char* name : {"DelayTest", "GainTest"})
        {
            SCOPED_TRACE(name);
            click(button("Add"));
            ZeProcessorPasteBrowser* browser = panel->GetBrowser();
            ASSERT_NE(browser, nullptr);
            browser->LayoutWindow();
            ZeButton* entry = nullptr;
            // Each processor has a button on both tabs under the same id. The one on the hidden
            // tab cannot be clicked, so the first that is shown is taken. If none is found, the
            // click below fails on the null pointer.
            for (ZeButton* b : browser->GetButtons())
                if (b->id.ToUTF8() == name && b->IsShown() && entry == nullptr)
                    entry = b;
            click(entry);
            const int32_t last = host.GetModuleCount() - 1;
            ASSERT_GE(last, 0);
            // A new module goes to the last row, and that row's index comes from PositionToIndex,
            // which works for both forms.
            EXPECT_EQ(host.GetModule(host.PositionToIndex(last)).GetType().typeName.ToUTF8(), name);
            EXPECT_EQ(panel->GetSelectedRow(), last) << "the new module's row is selected";
            EXPECT_EQ(host.GetSelected(), last);
            ASSERT_NE(editor.ParametersPanel, nullptr);
            EXPECT_EQ(editor.ParametersPanel->GetPlugin(), &host.GetModule(host.PositionToIndex(last)).GetPlugin())
                << "the new module's editor shows";
        }
        ASSERT_EQ(host.GetModuleCount(), 2);

        // "Rename" asks for the name, then the question with "Yes" recommended.
        panel->editName = [](ZeString& text)
        {
            text = ZeString("Lead");
            return true;
        };
        ZeTestMessageBoxes::Clear();
        // The question is not replaced here as the name dialog is, so the real message box request
        // is made. Answer 0 presses its first button, "Yes". The answer is set back right after
        // the click, so that it does not serve later boxes.
        ZeTestMessageBoxes::SetAnswer(0);
        click(button("Rename"));
        ZeTestMessageBoxes::SetAnswer(-1);
        const std::vector<ZeMessageBoxRequest> asked = ZeTestMessageBoxes::Take();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "Are you sure you want to change the name?\n\nChanging name of a module may destroy "
                                 "connections to modulators, multiparameters and other subsystems.");
        ASSERT_FALSE(asked[0].buttons.empty());
        EXPECT_EQ(asked[0].buttons[0], "Yes");
        EXPECT_EQ(asked[0].defaultButton, 0) << "\"Yes\" is recommended";
        EXPECT_EQ(host.GetModule(host.PositionToIndex(1)).Name.ToUTF8(), "Lead");
        EXPECT_EQ(panel->GetRowText(1).ToUTF8(), "Lead");

        // The selected row is still the last one, so "Lead" goes and the module added first
        // remains. The parameters panel must move to it at once, because the editor it showed
        // belonged to the deleted module.
        click(button("Delete"));
        EXPECT_EQ(host.GetModuleCount(), 1);
        EXPECT_EQ(panel->GetRowCount(), 1);
        EXPECT_EQ(editor.ParametersPanel->GetPlugin(), &host.GetModule(0).GetPlugin());
        host.DestroyPluginWindow();
    }
}

TEST(ZeModuleListPanelTest, ADoubleClickOnARowOfTheOrderFormSwitchesItsModuleAndFadesTheRow)
{
    ZeHostEditorScope scope;
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& host = static_cast<ZeOrderTestPlugin&>(test.plugin());
    // The modules exist before the editor is shown, so the list is built from them and needs no
    // refresh before the first double-click.
    host.AddModule(ZeGainTestType(), false);
    host.AddModule(ZeCopyTestType(), false);
    host.AddModule(ZeDelayTestType(), false);
    host.ShowEditor();
    ZeModuleListPanel* panel = ZeAudioPluginListBaseEditor::Of(host).ListPanel;
    ASSERT_NE(panel, nullptr);
    ZeModuleOrderControl* order = panel->GetOrderControl();
    ASSERT_NE(order, nullptr);
    ZeControl* window = ZeAudioPluginEditor::Of(host).GetEditorWindow();
    window->LayoutWindow();
    const auto doubleClick = [&](int32_t position)
    {
        order->LayoutItems();
        // The helper takes a place in the list and looks up the item that stands there, as GetItem
        // counts items. The release after the double-click ends the press, and the queue runs
        // before the next layout because the switching may be posted.
        const ZeRect r = order->GetItem(order->GetPermutation().items[position]).rect;
        const ZePoint at{order->windowPosition.x + (r.x1 + r.x2) / 2, order->windowPosition.y + (r.y1 + r.y2) / 2};
        controlstest::Send(*order, controlstest::Message(ZeControlMessage::LeftDoubleClick, at.x, at.y));
        controlstest::Send(*order, controlstest::Message(ZeControlMessage::LeftUp, at.x, at.y));
        ZeGlobalEventQueue().Run();
        window->LayoutWindow();
    };
    ASSERT_TRUE(order->IsItemEnabled(1));
    doubleClick(1);
    EXPECT_FALSE(host.GetModule(1).Enabled.IsOn()) << "the module of the row is switched off";
    EXPECT_FALSE(order->IsItemEnabled(1));
    EXPECT_TRUE(order->IsItemEnabled(0));
    EXPECT_TRUE(host.GetModule(0).Enabled.IsOn());
    // The row of the switched-off module is drawn faded (for the eye: written to the test output).
    ZeBitmap faded = controlstest::PaintAlone(*order, order->size, ZeColor::FromRGBA(40, 40, 40, 255));
    faded.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("hosting-order-list-switched-off.png")));
    doubleClick(1);
    EXPECT_TRUE(host.GetModule(1).Enabled.IsOn()) << "a second double click switches it on again";
    ZeBitmap on = controlstest::PaintAlone(*order, order->size, ZeColor::FromRGBA(40, 40, 40, 255));
    const ZeRect r = order->GetItem(1).rect;
    const ZePoint centre{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    // Both pictures are painted from the order control alone, so the item's rectangle fits them
    // without a window offset. The pixel compared lies 3 to the right of the row's left edge at
    // half its height; the rest of the row is not checked.
    EXPECT_NE(faded.GetRow(centre.y)[r.x1 + 3], on.GetRow(centre.y)[r.x1 + 3]) << "the faded row differs";
    host.DestroyPluginWindow();
}

TEST(ZeModuleBanksEditorTest, CountInsertDeleteAndTheirMessages)
{
    ZeHostEditorScope scope;
    ErrorBoxes errors;
    GridEditor e;
    auto* module = e.modular.PlaceModule(0, 0, ZeGainTestType(), true);
    ZeModuleBanksEditor banks(ZeAudioPluginEditor::Of(e.modular).GetEditorContainer(), *module);
    EXPECT_EQ(banks.GetList()->GetModel()->GetCount(), 1);
    banks.DeleteBank();
    // One bank is the least a module can have, so the count stays at 1 and the user gets a
    // message.
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0], "There are no banks left to delete.");

    // Lowering the count keeps the banks beyond it for a later raise.
    banks.SetBankCount(4);
    module->Banks[3]->name = ZeString("Fourth");
    banks.SetBankCount(2);
    // The list shows the two banks that count, although the vector still holds four. Code that
    // walks the banks must go by the bank count and not by the size of the vector.
    EXPECT_EQ(banks.GetList()->GetModel()->GetCount(), 2);
    banks.SetBankCount(4);
    EXPECT_EQ(module->Banks[3]->name.ToUTF8(), "Fourth");

    // Insert before the current bank 2: the empty bank is current, the old one moves to 3.
    module->Banks[2]->name = ZeString("Third");
    banks.SelectBank(2);
    banks.InsertBank();
    // The banks behind the insertion point move up by one, so "Third" goes from 2 to 3. The index
    // of the current bank stays 2 and now means the new empty bank, which is the one the following
    // deletion removes, bringing "Third" back to 2.
    EXPECT_EQ(module->BankCount, 5);
    EXPECT_EQ(module->CurrentBank, 2);
    EXPECT_TRUE(module->Banks[2]->name.IsEmpty());
    EXPECT_EQ(module->Banks[3]->name.ToUTF8(), "Third");
    banks.DeleteBank();
    EXPECT_EQ(module->BankCount, 4);
    EXPECT_EQ(module->Banks[2]->name.ToUTF8(), "Third");

    banks.SetBankCount(128);
    // 128 is the upper limit, so the insertion is refused before any bank moves. The error is read
    // from the end of the list because an earlier message is already in it.
    banks.InsertBank();
    EXPECT_EQ(errors.shown.back(), "There are too many banks.");
    EXPECT_EQ(module->BankCount, 128);
}

// The current bank before the drag is B with the gain at -9, while the dragged bank A holds -6.
// The two values differ, so a load caused by the new selection would show in the gain.
TEST(ZeModuleBanksEditorTest, ADraggedRowTakesItsBankAlongAndStaysCurrentWithoutALoad)
{
    ZeHostEditorScope scope;
    GridEditor e;
    auto* module = e.modular.PlaceModule(0, 0, ZeGainTestType(), true);
    ZeModuleBanksEditor banks(ZeAudioPluginEditor::Of(e.modular).GetEditorContainer(), *module);
    banks.SetBankCount(4);
    const char* names[] = {"A", "B", "C", "D"};
    for (int32_t i = 0; i < 4; ++i)
        module->Banks[static_cast<size_t>(i)]->name = ZeString::FromUTF8(names[i]);
    auto& gain = static_cast<ZeGainTestPlugin&>(module->GetPlugin());
    banks.saveLoadOnChange = true;
    banks.SelectBank(0);
    gain.gain.SetValue(-6.0);
    // Saved by hand, so bank A holds -6 for sure before the selection leaves it. The posted events
    // are run before the drag as well, so that none of them mixes with the move.
    banks.SaveBank();
    banks.SelectBank(1);
    gain.gain.SetValue(-9.0);
    ZeGlobalEventQueue().Run();

    // The list moves the grabbed row 0 to row 2 and selects it, then reports the move.
    ZeListControl& list = *banks.GetList();
    list.GetModel()->MoveItem(0, 2);
    list.SelectIndex(2, false);
    // The list itself is already up to date when the event comes: model and selection have moved.
    // The handler has to bring the module's banks in line and must not move the row a second time.
    // The event's point carries the new row, 2, in x.
    ZeControlEventArgs moved;
    moved.code = 0;
    moved.point = ZePoint{2, 0};
    list.ItemMovedEvent.ExecuteImmediately(moved);
    ZeGlobalEventQueue().Run();
    std::string order;
    for (int32_t i = 0; i < 4; ++i)
        order += module->Banks[static_cast<size_t>(i)]->name.ToUTF8();
    // Bank A is taken out and put in at place 2, which moves B and C down by one and leaves D.
    // Swapping the two ends would give "CBAD".
    EXPECT_EQ(order, "BCAD");
    EXPECT_EQ(module->CurrentBank, 2);
    EXPECT_NEAR(module->BankParameter.GetValue(), 2.0, 1e-12);
    EXPECT_NEAR(gain.gain.GetValue(), -9.0, 1e-9) << "nothing is loaded, though save and load on change is on";
    EXPECT_EQ(list.GetItem(2)->GetContent().GetText().ToUTF8(), module->GetBankText(2).ToUTF8());
    EXPECT_EQ(banks.GetNameEdit()->GetText().ToUTF8(), "A");
    // The moved bank kept its settings.
    banks.LoadBank();
    // Loading is now asked for explicitly. The current bank is 2, which is A with its saved -6, so
    // the settings moved together with the name.
    EXPECT_NEAR(gain.gain.GetValue(), -6.0, 1e-9);
}

TEST(ZeModuleBanksEditorTest, BankNamesTravelOverTheClipboardOnePerLine)
{
    ZeHostEditorScope scope;
    GridEditor e;
    auto* module = e.modular.PlaceModule(0, 0, ZeGainTestType(), true);
    ZeModuleBanksEditor banks(ZeAudioPluginEditor::Of(e.modular).GetEditorContainer(), *module);
    banks.SetBankCount(3);
    module->Banks[0]->name = ZeString("Soft");
    module->Banks[2]->name = ZeString("Loud");
    banks.CopyBankNames();
    // Each name ends with a line feed, the last one too, and the unnamed bank 1 gives an empty
    // line. Without that line "Loud" would move up to bank 1 on pasting.
    EXPECT_EQ(ZeClipboard::GetText().ToUTF8(), "Soft\n\nLoud\n");

    struct Case
    {
        const char* text;
        const char* names[3];
    };
    // A line end of either kind closes a name, and the one at the very end starts no further name,
    // so the third bank keeps its own in the first case. An empty line clears a name, and the
    // fourth line of the last case is dropped without adding a bank.
    const Case cases[] = {
        {"A\r\nB\r\n", {"A", "B", "Keep"}},
        {"A\n\nB", {"A", "", "B"}},
        {"A\nB\nC\nD\n", {"A", "B", "C"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The names are set anew before every case, so a bank the paste did not reach can be told
        // from one it cleared.
        for (int32_t i = 0; i < 3; ++i)
            module->Banks[static_cast<size_t>(i)]->name = ZeString("Keep");
        ZeClipboard::SetText(ZeString::FromUTF8(c.text));
        banks.PasteBankNames();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(module->Banks[static_cast<size_t>(i)]->name.ToUTF8(), c.names[i]) << i;
    }

    // Saving a bank and selecting it again with save and load on change brings its settings back.
    auto& gain = static_cast<ZeGainTestPlugin&>(module->GetPlugin());
    // With the switch on, leaving a bank stores the gain in it and entering one loads it. The
    // first change stores -3 in bank 0, the way back stores -20 in bank 1 and loads -3, and the
    // last change loads -20 again.
    banks.saveLoadOnChange = true;
    banks.SelectBank(0);
    gain.gain.SetValue(-3.0);
    banks.SelectBank(1);
    gain.gain.SetValue(-20.0);
    banks.SelectBank(0);
    EXPECT_NEAR(gain.gain.GetValue(), -3.0, 1e-9);
    banks.SelectBank(1);
    EXPECT_NEAR(gain.gain.GetValue(), -20.0, 1e-9);
}

/// The caption buttons of the panel with the id.
int32_t CountCaptionButtons(const ZeControl& control, const char* id)
{
    int32_t count = 0;
    for (int32_t i = 0; i < control.captionButtons.Count(); ++i)
        count += control.captionButtons[i]->id.ToUTF8() == id ? 1 : 0;
    return count;
}

TEST(ZeModularBanksWindowTest, TheBanksButtonOfTheModulePanelOpensTheWindowOfTheModuleShown)
{
    ZeHostEditorScope scope;
    GridEditor e;
    ZeModularTestPlugin& modular = e.modular;
    auto* gain = modular.PlaceModule(0, 0, ZeGainTestType(), true);
    modular.PlaceModule(1, 2, ZeCopyTestType(), true);
    // Placing the copy selected it, so the selection is put back on the gain before its editor is
    // shown. The fields are written directly, which tells the panel nothing; ShowSelectedEditor
    // does that.
    modular.SelectedLane = 0;
    modular.SelectedRow = 0;
    ZeAudioPluginModularEditor::Of(modular).ShowSelectedEditor();
    ZeModularPluginPanel* panel = ZeAudioPluginModularEditor::Of(modular).PluginPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetModule(), gain);
    EXPECT_EQ(CountCaptionButtons(*panel, "Banks"), 1);
    ZeAudioPluginModularEditor::Of(modular).ShowSelectedEditor();
    EXPECT_EQ(CountCaptionButtons(*panel, "Banks"), 1) << "the same module shown again keeps one button";

    // The button's click opens the window; a second click replaces it.
    for (int32_t i = 0; i < panel->captionButtons.Count(); ++i)
        if (panel->captionButtons[i]->id.ToUTF8() == "Banks")
        {
            ZeControlEventArgs args;
            panel->captionButtons[i]->ClickEvent.ExecuteImmediately(args);
        }
    ZeModularBanksWindow* window = panel->GetBanksWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetCaption().ToUTF8(), "Banks - " + gain->Name.ToUTF8());
    EXPECT_TRUE(window->GetBanks().saveLoadOnChange) << "on with every new window";
    EXPECT_EQ(window->GetBankCountButton()->GetBinding(false)->GetValueText().ToUTF8(), "Off");
    // Goes straight to the handler that the button leads to. The window opened before is deleted
    // in the process, so the pointer above must not be used any more and the panel is asked again.
    ZeAudioPluginModularEditor::Of(modular).OnBanksButton(*panel);
    ASSERT_NE(panel->GetBanksWindow(), nullptr);

    // Another cell selected: the window of the module shown before goes.
    modular.SelectedLane = 1;
    modular.SelectedRow = 2;
    ZeAudioPluginModularEditor::Of(modular).ShowSelectedEditor();
    // The banks window works on one module by reference, so it cannot stay open when the panel
    // turns to another.
    EXPECT_EQ(panel->GetBanksWindow(), nullptr);
    EXPECT_EQ(panel->GetModule(), modular.GetModuleAt(1, 2));
    // So does the window of a module that is deleted.
    ZeAudioPluginModularEditor::Of(modular).OnBanksButton(*panel);
    ASSERT_NE(panel->GetBanksWindow(), nullptr);
    // The deletion goes through the plug-in and not through the editor. The window has to close on
    // the way, because its module is gone afterwards.
    modular.DeleteModule(1, 2, true);
    EXPECT_EQ(panel->GetBanksWindow(), nullptr);
    EXPECT_EQ(panel->GetModule(), nullptr);
    EXPECT_EQ(CountCaptionButtons(*panel, "Banks"), 0) << "an empty panel has no Banks button";
}

// Two grids exist here: the fixture's own and the DesignerGrid that the editor builds. The checks
// concern the designer's layout, which changes its form with the number of lanes.
TEST(ZeModularGridTest, TheDesignerSplitsWideGridsOffAndItsPanelOpensTheModulesOwnWindow)
{
    ZeHostEditorScope scope;
    GridEditor e;
    ZeModularTestPlugin& modular = e.modular;
    auto* gain = modular.PlaceModule(0, 0, ZeGainTestType(), true);
    modular.SelectedLane = 0;
    modular.SelectedRow = 0;
    ZeAudioPluginModularEditor::Of(modular).ShowSelectedEditor();
    ZeControl* area = ZeAudioPluginEditor::Of(modular).GetEditorContainer();
    // Everything lies in a sideways scroller that fills the editor area, wide enough at first for
    // the grid and the module's editor.
    auto* scroller = dynamic_cast<ZeScroller*>(area->FindControl(ZeString("ModularHScroller")));
    // The cast answers null both for a missing control and for one of another type, so this check
    // covers the two at once.
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(area->overlayControl, scroller);
    EXPECT_TRUE(scroller->IsScrolling(ZeScroller::kHorizontal));
    EXPECT_FALSE(scroller->IsScrolling(ZeScroller::kVertical));
    EXPECT_GE(scroller->minimalClientSize.width,
              ZeAudioPluginModularEditor::Of(modular).DesignerGrid->minimalSize.width);
    EXPECT_NE(area->FindControl(ZeString("ModularCollapse")), nullptr);
    EXPECT_EQ(area->FindControl(ZeString("ModularCollapse"))->parent, scroller->container);
    EXPECT_EQ(area->FindControl(ZeString("ModularScroller")), nullptr) << "six lanes fit beside the panel";
    ASSERT_NE(ZeAudioPluginModularEditor::Of(modular).PluginPanel, nullptr);
    EXPECT_TRUE(ZeAudioPluginModularEditor::Of(modular).PluginPanel->IsCaptionMode());
    EXPECT_EQ(CountCaptionButtons(*ZeAudioPluginModularEditor::Of(modular).PluginPanel, "Maximize"), 1);

    // Maximize moves the module's editor into a window of its own.
    ZeControlEventArgs args;
    ZeAudioPluginModularEditor::Of(modular).PluginPanel->MaximizeEvent.ExecuteImmediately(args);
    ASSERT_NE(ZeAudioPluginModularEditor::Of(modular).FindExternalEditor(*gain), nullptr);
    // A module's editor is in one place at a time. While it has a window of its own the panel is
    // empty, but the panel still knows which module a second Maximize concerns.
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).PluginPanel->GetPlugin(), nullptr);
    EXPECT_EQ(CountCaptionButtons(*ZeAudioPluginModularEditor::Of(modular).FindExternalEditor(*gain), "Banks"), 0)
        << "its window keeps no Banks";
    ZeAudioPluginModularEditor::Of(modular).PluginPanel->MaximizeEvent.ExecuteImmediately(args);
    // The window does not close inside the event. The queue and the plug-in's update have to run
    // first, and after that the editor can return to the panel.
    ZeGlobalEventQueue().Run();
    modular.ProcessUpdate();
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).FindExternalEditor(*gain), nullptr)
        << "the second Maximize closes it again";
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).PluginPanel->GetPlugin(), gain->GetPluginPointer())
        << "and the editor comes back";

    // The module's own window goes with the designer: rebuilt, the designer shows the module in its
    // panel again.
    ZeAudioPluginModularEditor::Of(modular).PluginPanel->MaximizeEvent.ExecuteImmediately(args);
    ASSERT_NE(ZeAudioPluginModularEditor::Of(modular).FindExternalEditor(*gain), nullptr);

    // More than six lanes: the grid scrolls on its own in the splitter's left cell.
    modular.LaneCount = 8;
    // The rebuild deletes every control of the editor, the fixture's own grid among them.
    (void)e.grid.release();
    // Giving up the fixture's grid leaves its pointer null, so the fixture's destructor deletes
    // nothing later. Every control pointer taken before this call is dead afterwards, the scroller
    // and the old area included, which is why the area is fetched again.
    ASSERT_TRUE(ZeAudioPluginEditor::Of(modular).ReCreatePluginWindow(false));
    area = ZeAudioPluginEditor::Of(modular).GetEditorContainer();
    EXPECT_NE(area->FindControl(ZeString("ModularScroller")), nullptr);
    EXPECT_EQ(area->FindControl(ZeString("ModularCollapse")), nullptr);
    ASSERT_NE(ZeAudioPluginModularEditor::Of(modular).DesignerGrid, nullptr);
    ASSERT_NE(ZeAudioPluginModularEditor::Of(modular).PluginPanel, nullptr);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).FindExternalEditor(*gain), nullptr);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).PluginPanel->GetPlugin(), gain->GetPluginPointer());
}

// The window is opened through the panel, so closing it at the end is the panel's job too. Edits
// in its fields are expected in the module at once, without a confirmation.
TEST(ZeModularBanksWindowTest, TheFieldsEditTheSelectedBanksNameAndTheUpdateSettings)
{
    ZeHostEditorScope scope;
    ErrorBoxes errors;
    GridEditor e;
    auto* module = e.modular.PlaceModule(0, 0, ZeGainTestType(), true);
    e.modular.SelectedLane = 0;
    e.modular.SelectedRow = 0;
    ZeAudioPluginModularEditor::Of(e.modular).ShowSelectedEditor();
    ASSERT_NE(ZeAudioPluginModularEditor::Of(e.modular).PluginPanel, nullptr);
    ZeModularBanksWindow* window = ZeAudioPluginModularEditor::Of(e.modular).PluginPanel->OpenBanksWindow();
    ASSERT_NE(window, nullptr);
    ZeModuleBanksEditor& banks = window->GetBanks();
    banks.SetBankCount(3);
    EXPECT_EQ(window->GetBankCountButton()->GetBinding(false)->GetValueText().ToUTF8(), "3");

    // The name field follows the selected bank and writes its name.
    banks.saveLoadOnChange = false;
    banks.SelectBank(1);
    // With save and load on change off, a selection still moves the current bank and its
    // parameter; only the settings stay as they are.
    EXPECT_EQ(module->CurrentBank, 1);
    EXPECT_NEAR(module->BankParameter.GetValue(), 1.0, 1e-12);
    banks.GetNameEdit()->SetText(ZeString("Lead"));
    EXPECT_EQ(module->Banks[1]->name.ToUTF8(), "Lead");
    banks.SelectBank(2);
    // Selecting another bank fills the field with that bank's name, empty here. That change of the
    // text must not be written back to the bank left behind, which the check of "Lead" below
    // confirms.
    EXPECT_TRUE(banks.GetNameEdit()->GetText().IsEmpty());
    banks.GetNameEdit()->SetText(ZeString("Pad"));
    EXPECT_EQ(module->Banks[1]->name.ToUTF8(), "Lead");
    EXPECT_EQ(module->Banks[2]->name.ToUTF8(), "Pad");

    auto* mps = dynamic_cast<ZeEdit*>(window->FindControl(ZeString("BankUpdateMP")));
    ASSERT_NE(mps, nullptr);
    mps->SetText(ZeString("2,3"));
    EXPECT_EQ(module->BankUpdateMP.ToUTF8(), "2,3");

    // Copy bank and Paste bank carry a saved bank to another one.
    auto& gain = static_cast<ZeGainTestPlugin&>(module->GetPlugin());
    banks.SelectBank(0);
    gain.gain.SetValue(-6.0);
    // Save and load on change is off, so the gain reaches bank 0 through this call alone. Copying
    // without it would carry the bank's older settings.
    banks.SaveBank();
    banks.RunButton(4);
    banks.SelectBank(2);
    // The gain is moved away from -6 first, so the value found after the paste can come from the
    // pasted bank and from nothing else.
    gain.gain.SetValue(-1.0);
    banks.RunButton(5);
    EXPECT_NEAR(gain.gain.GetValue(), -6.0, 1e-9) << "the pasted bank is loaded";
    EXPECT_TRUE(errors.shown.empty());
    ZeAudioPluginModularEditor::Of(e.modular).PluginPanel->CloseBanksWindow();
}

TEST(ZeModularGridTest, TheDesignerShowsTheGridBesideTheSelectedModulesEditor)
{
    ZeHostEditorScope scope;
    ZeTestHost test(new ZeModularTestPlugin());
    auto& modular = static_cast<ZeModularTestPlugin&>(test.plugin());
    // The modules and the selection exist before the editor is shown, so the designer must pick up
    // the selected module while it is built and not wait for a change.
    auto* gain = modular.PlaceModule(0, 0, ZeGainTestType(), true);
    modular.PlaceModule(1, 2, ZeCopyTestType(), true);
    modular.SelectedLane = 0;
    modular.SelectedRow = 0;
    modular.ShowEditor();
    ASSERT_NE(ZeAudioPluginModularEditor::Of(modular).DesignerGrid, nullptr);
    ASSERT_NE(ZeAudioPluginModularEditor::Of(modular).PluginPanel, nullptr);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).DesignerGrid->id.ToUTF8(), "ModularGrid");
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).PluginPanel->id.ToUTF8(), "ModularPlugin");
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).PluginPanel->GetPlugin(), gain->GetPluginPointer());

    // A press on the other module shows its editor in the panel.
    ZeModularGrid& grid = *ZeAudioPluginModularEditor::Of(modular).DesignerGrid;
    ASSERT_FALSE(grid.GetLaneSpans().empty()) << "the grid was laid out";
    // This grid was placed by the editor's own layout, so its offset in the window is added to the
    // cell's centre by hand, as Press does for the fixture's grid.
    const ZeRect cell = grid.CellRect(1, 2);
    controlstest::Send(grid, controlstest::Message(ZeControlMessage::LeftDown,
                                                   grid.windowPosition.x + (cell.x1 + cell.x2) / 2,
                                                   grid.windowPosition.y + (cell.y1 + cell.y2) / 2));
    EXPECT_EQ(modular.SelectedLane, 1);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).PluginPanel->GetPlugin(),
              modular.GetModuleAt(1, 2)->GetPluginPointer());
    controlstest::Send(grid, controlstest::Message(ZeControlMessage::LeftUp));

    // The window takes its controls with it, and the editor's pointers have to be null afterwards.
    // The reference to the grid above is dead from here on.
    modular.DestroyPluginWindow();
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).DesignerGrid, nullptr);
    EXPECT_EQ(ZeAudioPluginModularEditor::Of(modular).PluginPanel, nullptr);
}

namespace modulargridtest
{
/// The gain processor with another input and output count (kept for the modules that use it).
const ZeProcessorType& GainWithPorts(int32_t inputs, int32_t outputs)
{
    // The modules keep using their type, so the types live until the program ends. They are held
    // through pointers, because a vector of plain objects would move them when it grows and leave
    // earlier references dangling. Every call adds a new type, even for counts asked for before.
    static std::vector<std::unique_ptr<ZeProcessorType>> types;
    auto type = std::make_unique<ZeProcessorType>(ZeGainTestType());
    type->inputCount = inputs;
    type->outputCount = outputs;
    types.push_back(std::move(type));
    return *types.back();
}

int32_t CountControls(ZeControl& root, const char* id)
{
    // Counts the root itself and everything below it. Several panels use the same ids, and a plain
    // search would stop at the first one.
    int32_t count = root.id.ToUTF8() == id ? 1 : 0;
    for (int32_t i = 0; i < root.children.Count(); ++i)
        count += CountControls(*root.children[i], id);
    return count;
}
} // namespace modulargridtest

TEST(ZeModularProcessorSettingsTest, PanelsFollowTheProcessorsPortsTheLanesAndTheVoicedMode)
{
    ZeHostEditorScope scope;
    struct Case
    {
        const char* name;
        int32_t inputs;
        int32_t outputs;
        int32_t lanes;
        bool voiced;
        int32_t inputPanels; // "Input", "Side-chain", "Side-chain 2"
        int32_t laneBoxes;   // check boxes of a multi-input module
        bool outputPanel;    // the "Outputs" panel
        int32_t columns;
    };
    // A count of -1 means any number: the module then gets boxes per lane in place of the input
    // panels, so 4 lanes with two boxes each make 8. With a fixed count there is one panel per
    // input, and none without inputs. Eight lanes need so much width that the panels go into one
    // column.
    const Case cases[] = {
        {"one input, 6 lanes", 1, 1, 6, false, 1, 0, false, 2},
        {"three inputs, 8 lanes", 3, 1, 8, false, 3, 0, false, 1},
        {"any inputs and outputs, 4 lanes", -1, -1, 4, false, 0, 8, true, 2},
        {"no input, voiced", 0, 1, 6, true, 0, 0, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GridEditor e;
        e.modular.SetInactiveInstance(c.voiced);
        auto* module = e.modular.PlaceModule(0, 0, GainWithPorts(c.inputs, c.outputs), true);
        // The lane count the window reads (the grid itself keeps its six lanes).
        e.modular.LaneCount = c.lanes;
        ZeModularProcessorSettings window(e.modular, *module);
        // The window reads the lane count while it is built, so the number is put back at once.
        // The grid and the plug-in must not meet a count they were not laid out for.
        e.modular.LaneCount = 6;
        EXPECT_EQ(window.id.ToUTF8(), "PluginSettings");
        EXPECT_EQ(window.caption.ToUTF8(), "Plugin settings - " + module->Name.ToUTF8());
        EXPECT_EQ(window.GetColumnCount(), c.columns);
        // The first input's panel is recognised by its "StealInput" control and the further ones
        // by their own ids. Three inputs give 1 + 2 = 3, and the voiced module without inputs
        // gives 0.
        EXPECT_EQ(CountControls(window, "Side-chain") + CountControls(window, "Side-chain 2") +
                      (window.FindControl(ZeString("StealInput")) != nullptr ? 1 : 0),
                  c.inputPanels);
        EXPECT_EQ(window.FindControl(ZeString("Inputs")) != nullptr ? CountControls(window, "1") : 0,
                  c.laneBoxes > 0 ? 2 : 0);
        EXPECT_EQ(window.FindControl(ZeString("Outputs")) != nullptr, c.outputPanel);
        EXPECT_EQ(window.FindControl(ZeString("Generate feedback")) != nullptr, !c.voiced);
        EXPECT_EQ(window.FindControl(ZeString("SmartBypass")) != nullptr, !c.voiced);
        ZeControl* midi = window.FindControl(ZeString("MIDI"));
        if (c.voiced)
        {
            ASSERT_NE(midi, nullptr);
            EXPECT_EQ(midi->caption.ToUTF8(), "MIDI filter");
        }
        EXPECT_FALSE(window.flags.closeOnDeactivate) << "a lost focus never ends the window";
        // Holds for the first case alone, so one picture is written. The window has to be shown,
        // laid out and painted in this order before its back buffer has anything in it.
        if (c.inputs == 1)
        {
            // The picture of the usual window, for the eye (written to the test output).
            window.ShowAtCursor();
            window.LayoutWindow();
            ASSERT_NE(scope.system, nullptr);
            scope.system->Frame(&window);
            ZeBitmap* picture = scope.system->GetBackBuffer(&window);
            ASSERT_NE(picture, nullptr);
            EXPECT_GT(picture->GetWidth(), 300);
            picture->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("module-settings.png")));
            window.Finish(ZeModularProcessorSettings::kClose);
        }
    }
}

TEST(ZeModularProcessorSettingsTest, AProcessorThatTakesMIDIShowsItsInputWithTheTriggeringFolded)
{
    ZeHostEditorScope scope;
    GridEditor e;
    auto* module = e.modular.PlaceModule(0, 0, GainWithPorts(1, 1), true);
    // Both switches are set before the window is built, since its panels and boxes take their
    // state from the module then. "TNoteOff" starts at false, so one toggle has to end at true.
    module->EnableMIDIInput = true;
    module->TNoteOff = false;
    ZeModularProcessorSettings window(e.modular, *module);
    ZeControl* midi = window.FindControl(ZeString("MIDI"));
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->caption.ToUTF8(), "MIDI input");
    auto* triggering = dynamic_cast<ZeCollapsiblePanel*>(window.FindControl(ZeString("Triggering")));
    ASSERT_NE(triggering, nullptr);
    EXPECT_TRUE(triggering->IsPanelCollapsed()) << "the modular test plug-in has audio inputs";
    // The check boxes write the module's switches.
    auto* noteOff = dynamic_cast<ZeCheckBox*>(window.FindControl(ZeString("NoteOff")));
    ASSERT_NE(noteOff, nullptr);
    noteOff->Toggle();
    EXPECT_TRUE(module->TNoteOff);
    // The triggering controller is chosen by its name.
    auto* cc = dynamic_cast<ZeValueControl*>(window.FindControl(ZeString("CC")));
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->GetBinding(false)->GetValueText().ToUTF8(), ZeMIDISource::GetNames()[66]) << "the default, 66";
    // SetText answers whether the text was understood. The name is looked up among the controller
    // names, and its number, 1, is what the module stores.
    ASSERT_TRUE(cc->GetBinding(false)->SetText(ZeString("Global 001 Modulation wheel")));
    EXPECT_EQ(module->TCC, 1);
    // The channel and the note range write the module and re-fire the window's change, so that
    // the grid rebuilds the network's MIDI routing.
    int32_t changes = 0;
    ZeEventReceiver receiver;
    window.ChangeEvent.AddHandler(&receiver, [&](ZeControlEventArgs&) { ++changes; });
    struct Step
    {
        const char* id;
        int32_t steps;
        const int32_t* field;
        int32_t expected;
    };
    // The expected values are worked out while the table is built, before any step is taken. The
    // field is held as a pointer, so the check reads what the module contains after the step. The
    // upper note goes down and the other two go up.
    const Step edits[] = {{"Channel", 1, &module->MIDIChannel, module->MIDIChannel + 1},
                          {"NoteMin", 1, &module->NoteMin, module->NoteMin + 1},
                          {"NoteMax", -1, &module->NoteMax, module->NoteMax - 1}};
    for (const Step& edit : edits)
    {
        SCOPED_TRACE(edit.id);
        auto* control = dynamic_cast<ZeValueControl*>(midi->FindControl(ZeString::FromUTF8(edit.id)));
        ASSERT_NE(control, nullptr);
        const int32_t before = changes;
        control->StepValue(edit.steps, false);
        // The change is posted and not fired at once, so the queue runs before the count is read.
        // The limit of 4 rounds keeps events that post further events from looping forever.
        for (int32_t tick = 0; tick < 4 && ZeGlobalEventQueue().Count() > 0; ++tick)
            ZeGlobalEventQueue().Run();
        EXPECT_EQ(*edit.field, edit.expected);
        // Exactly one more, because each firing makes the grid rebuild the network. A control that
        // reported the same step twice would cost two rebuilds.
        EXPECT_EQ(changes, before + 1);
    }
    // The picture, for the eye.
    window.ShowAtCursor();
    window.LayoutWindow();
    scope.system->Frame(&window);
    ZeBitmap* picture = scope.system->GetBackBuffer(&window);
    ASSERT_NE(picture, nullptr);
    picture->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("module-settings-midi.png")));
    window.Finish(ZeModularProcessorSettings::kClose);
}

TEST(ZeModularProcessorSettingsTest, SelectionsWriteTheModuleAndFireTheChange)
{
    ZeHostEditorScope scope;
    GridEditor e;
    auto* module = e.modular.PlaceModule(1, 0, GainWithPorts(2, -1), true);
    ZeModularProcessorSettings window(e.modular, *module);
    int32_t changes = 0;
    ZeEventReceiver receiver;
    window.ChangeEvent.AddHandler(&receiver, [&](ZeControlEventArgs&) { ++changes; });
    // The selectors count their cells from 0, and the module stores something shifted. For an
    // input, cell 0 is "Auto" and is stored as -1, and cell 3 is lane 2. For the outputs, cell 0
    // already means one output, so cell 2 is stored as 3.
    window.SetInput(0, 0);
    EXPECT_EQ(module->InputIndex[0], -1) << "Auto";
    window.SetInput(1, 3);
    EXPECT_EQ(module->InputIndex[1], 2);
    window.SetOutputCount(2);
    EXPECT_EQ(module->OutputCount, 3);
    EXPECT_EQ(changes, 3);
}

// A hosted plug-in that synchronises its phase gets the "Group" panel (never in the voiced mode):
// the selector shows its group + 1, a choice sets the group, and the module's settings keep it.
TEST(ZeModularProcessorSettingsTest, TheLaneBoxesAndTheFeedbackChannelWriteTheModule)
{
    ZeHostEditorScope scope;
    GridEditor e;
    auto* module = e.modular.PlaceModule(0, 0, GainWithPorts(-1, 1), true);
    // Three lanes are enough to tell the boxes apart. The count is raised back to the plug-in's
    // six as soon as the window has read it.
    e.modular.LaneCount = 3;
    ZeModularProcessorSettings window(e.modular, *module);
    e.modular.LaneCount = 6;
    const auto run = []
    {
        for (int32_t tick = 0; tick < 4 && ZeGlobalEventQueue().Count() > 0; ++tick)
            ZeGlobalEventQueue().Run();
    };
    // The "Inputs" panel: per lane an "Input" box, then a "Steal input" box.
    ZeControl* inputs = window.FindControl(ZeString("Inputs"));
    ASSERT_NE(inputs, nullptr);
    std::vector<ZeCheckBox*> boxes;
    // The children come in the order in which they were added, so box 2 * lane is the input and
    // box 2 * lane + 1 the steal box of that lane. Box 5 is therefore the steal box of lane 2,
    // whose bit has the value 4.
    for (ZeControl* child : inputs->children)
        if (auto* box = dynamic_cast<ZeCheckBox*>(child))
            boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 6u);
    boxes[0]->Toggle(); // input of lane 0
    boxes[4]->Toggle(); // input of lane 2
    boxes[5]->Toggle(); // steal of lane 2
    run();
    EXPECT_EQ(module->MaskIn, 5u) << "bits 0 and 2";
    EXPECT_EQ(module->MaskInSteal, 4u);
    // Unticking takes just the two input bits away. The steal mask is a field of its own and is
    // not asked for again here.
    boxes[0]->Toggle();
    boxes[4]->Toggle();
    run();
    EXPECT_EQ(module->MaskIn, 0u) << "no box ticked";

    // "Channel" of "Generate feedback": the first cell is none (-1), "16" is channel 15.
    ZeControl* feedback = window.FindControl(ZeString("Generate feedback"));
    ASSERT_NE(feedback, nullptr);
    auto* channel = dynamic_cast<ZeSelector*>(feedback->FindControl(ZeString("Channel")));
    ASSERT_NE(channel, nullptr);
    // Sixteen channels and the cell for none in front of them make 17. The stored channel is the
    // cell minus one at both ends: cell 16 gives 15 and cell 0 gives -1.
    ASSERT_EQ(channel->GetItemCount(), 17);
    channel->SetSelection(16, true);
    run();
    EXPECT_EQ(module->FeedbackChannel, 15);
    channel->SetSelection(0, true);
    run();
    EXPECT_EQ(module->FeedbackChannel, -1);
    window.Finish(ZeModularProcessorSettings::kClose);
}

TEST(ZeModularProcessorSettingsTest, TheSyncGroupOfAHostedPluginThatSynchronisesItsPhase)
{
    ZeHostEditorScope scope;
    GridEditor e;
    auto* module = e.modular.PlaceModule(0, 0, ZeGainTestType(), true);
    {
        ZeModularProcessorSettings window(e.modular, *module);
        EXPECT_EQ(window.FindControl(ZeString("Synchronize phases")), nullptr) << "the gain has no phase";
    }
    ZeAudioPlugin& hosted = module->GetPlugin();
    hosted.GetEditorOptions().supportsPhaseSynchronisation = true;
    // The index counts from 0 and -1 stands for none, so group index 1 shows as cell 2 of the
    // selector. It is set before the windows are built, which read it then.
    hosted.SetSynchronizePhaseIndex(1);
    // In the voiced mode the panel must be missing although the plug-in supports the
    // synchronisation and has a group set. The mode is switched off again for the window used in
    // the rest of the test.
    e.modular.SetInactiveInstance(true);
    {
        ZeModularProcessorSettings window(e.modular, *module);
        EXPECT_EQ(window.FindControl(ZeString("Synchronize phases")), nullptr) << "voiced mode";
    }
    e.modular.SetInactiveInstance(false);
    ZeModularProcessorSettings window(e.modular, *module);
    ZeControl* panel = window.FindControl(ZeString("Synchronize phases"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->caption.ToUTF8(), "Synchronize rate & phase");
    auto* group = dynamic_cast<ZeSelector*>(panel->FindControl(ZeString("Group")));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetItemCount(), 5) << "none, then Group 1 to Group 4";
    EXPECT_EQ(group->GetSelection(), 2);
    // The picture, for the eye.
    window.ShowAtCursor();
    window.LayoutWindow();
    scope.system->Frame(&window);
    ZeBitmap* picture = scope.system->GetBackBuffer(&window);
    ASSERT_NE(picture, nullptr);
    picture->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("module-settings-sync.png")));
    int32_t changes = 0;
    ZeEventReceiver receiver;
    window.ChangeEvent.AddHandler(&receiver, [&](ZeControlEventArgs&) { ++changes; });
    window.SetSyncGroup(4);
    EXPECT_EQ(hosted.GetSynchronizePhaseIndex(), 3);
    window.SetSyncGroup(0);
    EXPECT_EQ(hosted.GetSynchronizePhaseIndex(), -1) << "none";
    // Both calls above changed the group, so the 0 is not the result of a choice that changed
    // nothing.
    EXPECT_EQ(changes, 0) << "the group fires no change: the network's graph does not depend on it";
    // Saves the module into a fresh element each time and reads one attribute back, with an empty
    // text as the default. A missing attribute thus answers "", and nothing from an earlier save
    // can remain.
    const auto stored = [&]
    {
        ZeXMLElement element;
        ZeStoreContext context;
        context.flags = ZeStoreContext::kSaving;
        context.element = &element;
        module->Store(context);
        return element.GetAttributeString(ZeHashedString(ZeString("SynchronizePhaseIndex")), ZeString()).ToUTF8();
    };
    EXPECT_EQ(stored(), "") << "none is not written";
    window.SetSyncGroup(3);
    EXPECT_EQ(stored(), "2");
    // The stored index 2 has to survive the whole way over the clipboard, into another plug-in. As
    // in the other paste tests, the clipboard is filled before the press opens the browser.
    GridEditor target;
    ZeClipboard::SetText(ClipboardTextOf(*module));
    target.Press(ZeControlMessage::LeftDown, 2, 4);
    target.grid->OnBrowserChoice(ZeProcessorBrowser::kPasteChoice);
    target.Press(ZeControlMessage::LeftUp, 2, 4);
    ZeAudioPluginModular::Module* pasted = target.modular.GetModuleAt(2, 4);
    ASSERT_NE(pasted, nullptr);
    // The group belongs to the hosted plug-in and not to the module, so the paste must set it on
    // the new plug-in it has created.
    EXPECT_EQ(pasted->GetPlugin().GetSynchronizePhaseIndex(), 2);
    window.Finish(ZeModularProcessorSettings::kClose);
}

TEST(ZeModularProcessorSettingsTest, AChangeInTheWindowOpenedFromTheGridBringsThePluginUpToDate)
{
    ZeHostEditorScope scope;
    GridEditor e;
    e.modular.PlaceModule(0, 0, ZeGainTestType(), true);
    e.modular.PlaceModule(1, 0, ZeGainTestType(), true);
    e.modular.SelectedLane = 1;
    e.modular.SelectedRow = 0;
    // Two modules are placed and the selection is put on the other one, so that a right press
    // which also selected its cell would be noticed.
    e.Press(ZeControlMessage::RightDown, 0, 0);
    ZeModularProcessorSettings* window = e.grid->GetSettings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(e.modular.SelectedLane, 1) << "a right press opens the settings and keeps the selection";
    EXPECT_FALSE(e.grid->IsDragging());
    // Both questions are replaced on the window that the grid opened. The rename then runs through
    // the grid's own handling of the window's change event, which a window built by the test
    // itself would not have.
    window->editName = [](ZeString& text)
    {
        text = ZeString("Drive");
        return true;
    };
    window->confirmRename = [] { return true; };
    // The module's parameters carry its name: the host reads their names anew once.
    const int32_t before = e.test.adapter.namesChanged;
    window->Rename();
    // One rename asks the host to read the names once. Rereading all parameter names is work for
    // the host, so the count has to rise by exactly one.
    EXPECT_EQ(e.test.adapter.namesChanged, before + 1);
}

TEST(ZeModularProcessorSettingsTest, RenameCopyAndTheButtonsThatEndTheWindow)
{
    ZeHostEditorScope scope;
    GridEditor e;
    auto* module = e.modular.PlaceModule(0, 0, ZeGainTestType(), true);
    // A copy of the name, since the module's own text changes during the test.
    const ZeString before = module->Name;
    {
        ZeModularProcessorSettings window(e.modular, *module);
        // A cancelled name or a "No" changes nothing.
        window.editName = [](ZeString&) { return false; };
        window.confirmRename = [] { return true; };
        const int32_t steps = e.Steps();
        // Two ways of saying no are tried: the dialog is cancelled although the question would be
        // answered with yes, and then the name is entered but the question refused. The undo count
        // is read before both.
        window.Rename();
        window.editName = [](ZeString& text)
        {
            text = ZeString("Drive");
            return true;
        };
        window.confirmRename = [] { return false; };
        window.Rename();
        EXPECT_EQ(module->Name, before);
        EXPECT_FALSE(module->Renamed);
        EXPECT_EQ(e.Steps(), steps);
        // Yes: one undo step, and the window's caption follows.
        window.confirmRename = [] { return true; };
        window.Rename();
        EXPECT_EQ(module->Name.ToUTF8(), "Drive");
        EXPECT_TRUE(module->Renamed);
        EXPECT_EQ(e.Steps(), steps + 1);
        EXPECT_EQ(window.caption.ToUTF8(), "Plugin settings - Drive");
        // An empty name takes a fresh one from the type's base name.
        window.editName = [](ZeString& text)
        {
            text = ZeString();
            return true;
        };
        // The expected name is asked for just before the rename, while the module is still called
        // "Drive". After the rename the generated name is taken, and the same call would answer
        // another one.
        const ZeString fresh = e.modular.MakeUniqueName(module->GetType().baseName);
        window.Rename();
        EXPECT_EQ(module->Name.ToUTF8(), fresh.ToUTF8());
        EXPECT_FALSE(module->Name.IsEmpty());

        window.Copy();
        EXPECT_EQ(ZeClipboard::GetText(), ClipboardTextOf(*module));

        // The caption's "Enabled" switches the module and rebuilds the plan without it.
        ZeCaptionButton* enabled = nullptr;
        for (ZeCaptionButton* button : window.captionButtons)
            if (button->id == ZeString("Enabled"))
                enabled = button;
        ASSERT_NE(enabled, nullptr);
        EXPECT_TRUE(enabled->IsSwitched());
        // The enabled module is one step of the plan. Switched off it drops out, and switched on
        // again it must come back, so the count falls by one and returns. The caption button has
        // to rebuild the plan itself, as nothing else in this test does.
        const int32_t planned = e.modular.GetPlanStepCount();
        EXPECT_TRUE(enabled->SetSwitched(false));
        EXPECT_FALSE(module->Enabled.IsOn());
        EXPECT_EQ(e.modular.GetPlanStepCount(), planned - 1);
        enabled->SetSwitched(true);
        EXPECT_TRUE(module->Enabled.IsOn());
        EXPECT_EQ(e.modular.GetPlanStepCount(), planned);
    }

    // From the grid: a right press opens the window; "Show in popup" opens the editor window and
    // "Delete" deletes the module in one undo step.
    e.Press(ZeControlMessage::RightDown, 0, 0);
    ASSERT_NE(e.grid->GetSettings(), nullptr);
    // The cell is handed over with the result, and the handler looks the module up there. It does
    // not rely on the selection, which a right press leaves alone.
    e.grid->OnSettingsResult(ZeModularGrid::Cell{0, 0}, ZeModularProcessorSettings::kShowInPopup);
    EXPECT_NE(ZeAudioPluginModularEditor::Of(e.modular).FindExternalEditor(*module), nullptr);
    ZeAudioPluginModularEditor::Of(e.modular).ExternalEditor(0, 0); // closes it again
    // Read after the editor window has been opened and closed again, so the one step expected
    // below belongs to the deletion.
    const int32_t steps = e.Steps();
    e.grid->OnSettingsResult(ZeModularGrid::Cell{0, 0}, ZeModularProcessorSettings::kClose);
    EXPECT_NE(e.modular.GetModuleAt(0, 0), nullptr);
    e.grid->OnSettingsResult(ZeModularGrid::Cell{0, 0}, ZeModularProcessorSettings::kDelete);
    EXPECT_EQ(e.modular.GetModuleAt(0, 0), nullptr);
    EXPECT_EQ(e.Steps(), steps + 1);
    // A second result for the same cell finds it empty. The handler has to check for a module
    // before deleting, because the network may have changed while the window was open.
    e.grid->OnSettingsResult(ZeModularGrid::Cell{0, 0}, ZeModularProcessorSettings::kDelete);
    EXPECT_EQ(e.modular.GetModuleCount(), 0) << "a gone module is not deleted twice";
}

// The changes here are made on the plug-in, not through the grid or the panel. The panel must
// follow them by itself, so code that adds a new way of changing the network has to send the same
// notices.
TEST(ZeModularGridTest, ThePanelFollowsTheNetworkWhoeverChangesIt)
{
    ZeHostEditorScope scope;
    GridEditor e;
    ZeModularTestPlugin& modular = e.modular;
    ZeAudioPluginModularEditor& editor = ZeAudioPluginModularEditor::Of(modular);
    ASSERT_NE(editor.PluginPanel, nullptr);
    // A module placed through the plug-in (the browser's choice, a script) is selected and shown.
    auto* gain = modular.PlaceModule(0, 0, ZeGainTestType(), true);
    EXPECT_EQ(editor.PluginPanel->GetModule(), gain);
    auto* copy = modular.PlaceModule(2, 3, ZeCopyTestType(), true);
    EXPECT_EQ(editor.PluginPanel->GetModule(), copy);
    EXPECT_EQ(editor.PluginPanel->GetCaption().ToUTF8(), copy->Name.ToUTF8());
    // Soloing shows the selected module again in a panel that was emptied meanwhile.
    editor.ShowModule(editor.PluginPanel, nullptr, false);
    // Soloing the gain switches the copy off but leaves the selection on it. The panel therefore
    // shows the copy again, a disabled module, and not the one that was soloed.
    modular.ToggleSolo(*gain);
    EXPECT_FALSE(copy->Enabled.IsOn());
    EXPECT_EQ(editor.PluginPanel->GetModule(), copy);
    // Deleting the selected module empties the panel.
    modular.DeleteModule(2, 3, true);
    // After the deletion the panel does not turn to the gain, though that module still exists. A
    // panel left on the old module would hold a pointer to something deleted.
    EXPECT_EQ(editor.PluginPanel->GetModule(), nullptr);
}
