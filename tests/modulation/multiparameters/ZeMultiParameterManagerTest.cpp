// Tests of the multiparameter manager and the multiparameter menu: rows, copy and paste (between
// two plug-ins and the refused sets), the template's include boxes, insert, delete, reorder by drag
// with one undo step that restores the stored state exactly, the menu's items and commands, quick
// learn, an editor drag as one host edit and the picture.
#include "modulation/editors/ZeMultiParameterManager.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListControl.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeEvent.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeListSelectDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeLearnMenu.h"
#include "modulation/editors/ZeModulationEditorKit.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/editors/ZeMultiParameterMenu.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "presets/ZeCurrentPreset.h"
#include "presets/ZePresetManager.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeEditorKitScope.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace mpmanagertest
{
using controlstest::StyledScope;

// Puts a ZeGainTestPlugin into a ZeTestHost and gives the tests short access to its
// multiparameters. The rig does not delete the plug-in itself. Declare it before a Shown or a
// window that uses it, so that those are destroyed while the plug-in still exists.
struct Rig
{
    // The plug-in is created inside the initializer of host, which stores the pointer in plugin on
    // the way. The count is the number of multiparameters; Setup() runs once the host holds the
    // plug-in.
    explicit Rig(int32_t count)
        : host(plugin = new ZeGainTestPlugin(3, count))
    {
        plugin->Setup();
    }
    // The result of GetMultiParameter is dereferenced unchecked, so i has to lie between 0 and the
    // count the rig was made with. The ZePluginModulation is a temporary and gone when the call
    // returns; the reference points to the plug-in's own object.
    ZeMultiParameter& Multi(int32_t i) { return *ZePluginModulation(*plugin).GetMultiParameter(i); }
    // Turns a position in the plug-in's extras into the parameter index that links store, so a
    // test can compare it with GetTargetIndex().
    int32_t Target(int32_t i) { return plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]); }
    int32_t UndoCount() { return plugin->GetUndoHistory().GetCount(); }
    /// Names every multiparameter "<i>" (so it is in use) but those listed as empty.
    void Name(std::initializer_list<int32_t> empty = {})
    {
        // Every position is written, also the ones a former step renamed, so a later call starts
        // again from known names. Groups, links and values stay as they are. With six
        // multiparameters, Name({4, 5}) gives "0,1,2,3,-,-" in the form of Names().
        for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
        {
            bool skip = false;
            for (int32_t e : empty)
                skip = skip || e == i;
            Multi(i).Name = skip ? ZeString() : ZeString::FromInteger(i);
        }
    }
    // Joins the names in order with commas and writes "-" for an empty one, so that one string
    // comparison checks both the order and which positions are unused.
    std::string Names()
    {
        std::string s;
        for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
            s += (i > 0 ? "," : "") + (Multi(i).Name.IsEmpty() ? std::string("-") : Multi(i).Name.ToUTF8());
        return s;
    }
    /// The stored form of every multiparameter with its links.
    std::unique_ptr<ZeXMLElement> Stored()
    {
        // Builds a detached tree with one "MP" item per multiparameter in order of position. Tests
        // take it before an action and Compare() it with a second one afterwards, where 0 means
        // that nothing stored differs.
        auto element = std::make_unique<ZeXMLElement>(ZeString("MultiParameters"));
        for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
        {
            ZeStoreContext saving{ZeStoreContext::kSaving, element->AddSubItem(ZeString("MP"))};
            Multi(i).StoreLocked(saving, true);
        }
        return element;
    }

    // Has to stay declared before host and without an initializer of its own: the initializer of
    // host assigns it, and a member initialized later would lose that value.
    ZeGainTestPlugin* plugin;
    ZeTestHost host;
};

// Collects the text of error boxes instead of showing them, for as long as the object lives. Its
// lambda holds this, so the object must not be copied or moved. Nested ones have to end in reverse
// order, as each puts back the hook it found.
struct ErrorBoxes
{
    ErrorBoxes()
    {
        // The old hook is saved before the new one replaces it; in the other order the destructor
        // would put back a lambda that points to a dead object.
        previous = GetHelpHooks().showErrorBox;
        GetHelpHooks().showErrorBox = [this](ZeControl*, const ZeContentPtr& message, const ZeString&)
        { messages.push_back(message.GetText().ToUTF8()); };
    }
    ~ErrorBoxes() { GetHelpHooks().showErrorBox = previous; }
    std::function<void(ZeControl*, const ZeContentPtr&, const ZeString&)> previous;
    std::vector<std::string> messages;
};

/// A manager shown headless on the rig's plug-in.
struct Shown
{
    // The manager is created without a parent window and with the given position, then shown in
    // the scope's headless window system so that it has a layout and can take mouse messages.
    Shown(StyledScope& s, Rig& rig, int32_t position = 0)
        : scope(s)
        , manager(new ZeMultiParameterManager(nullptr, rig.plugin, position))
        , owner(rig.plugin)
    {
        graphstest::ShowHeadless(scope, *manager);
    }
    // Closes by plug-in and not through the manager pointer. Many tests have closed the manager by
    // then, either directly or by a menu command, and the pointer would dangle; a second Close
    // finds nothing to do.
    ~Shown() { ZeMultiParameterManager::Close(owner); }
    // Replaces the whole selection. The first row given goes through SelectIndex and the others
    // are added to it, so the order of the list matters: put the row that is to be current first.
    void Select(std::initializer_list<int32_t> rows)
    {
        ZeListControl* list = manager->GetList();
        list->SelectAll(false, false);
        bool first = true;
        for (int32_t r : rows)
        {
            if (first)
                list->SelectIndex(r, false);
            else
                list->SetItemSelected(r, true, false);
            first = false;
        }
    }
    // Gives a point 30 to the right and 5 below the top left corner of a row, in window
    // coordinates, for use in mouse messages. It follows the layout at the time of the call, so
    // ask again after the list has scrolled.
    ZePoint RowPoint(int32_t row) const
    {
        ZeListControl* list = manager->GetList();
        const ZeRect r = list->GetItemRect(row);
        return ZePoint{list->windowPosition.x + r.x1 + 30, list->windowPosition.y + r.y1 + 5};
    }
    // The manager is invalidated first so that the frame draws it anew, and the picture is read
    // only after that frame.
    ZeBitmap* Paint()
    {
        manager->Invalidate();
        scope.system.Frame(manager);
        return scope.system.GetBackBuffer(manager);
    }

    StyledScope& scope;
    // Dangles as soon as the manager is closed. Use ZeMultiParameterManager::Find() with the
    // plug-in to learn whether it still exists.
    ZeMultiParameterManager* manager;
    const ZeAudioPlugin* owner;
};
} // namespace mpmanagertest

using namespace mpmanagertest;

// Uses one plug-in with few multiparameters and one with many, because the number of rows the list
// asks for follows the count only up to a limit: 8 gives 8, 64 gives 20.
TEST(ZeMultiParameterManagerTest, RowsScrollingAndOneManagerPerPlugin)
{
    StyledScope scope;
    Rig small(8);
    Rig big(64);
    auto* eight = new ZeMultiParameterManager(nullptr, small.plugin, 0);
    EXPECT_EQ(eight->GetList()->GetCount(), 8);
    EXPECT_EQ(eight->GetList()->minVisibleRows, 8);
    EXPECT_EQ(eight->id, ZeString("MultiParameterManager"));
    // The buttons are looked up by id, and EXPECT goes on after a miss, so one run names every id
    // that is absent.
    for (const char* id :
         {"List", "GroupEditing", "Set group", "Copy", "Paste", "Insert", "Delete", "Reset",
          "Current values > Defaults", "Defaults > Current values", "Save template", "Process template"})
        EXPECT_NE(eight->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_EQ(ZeMultiParameterManager::Find(small.plugin), eight);

    auto* many = new ZeMultiParameterManager(nullptr, big.plugin, 40);
    graphstest::ShowHeadless(scope, *many);
    EXPECT_EQ(many->GetList()->minVisibleRows, 20);
    // The position given to the constructor becomes the selected row, and the list scrolls to it.
    // With row 24 first, row 40 is the seventeenth row shown.
    EXPECT_EQ(many->GetList()->GetSelection(), 40);
    EXPECT_EQ(many->GetList()->GetFirstVisibleIndex(), 24);
    EXPECT_EQ(ZeMultiParameterManager::Find(big.plugin), many);

    // The row shows the colour cell and the label.
    big.Multi(3).Name = ZeString("Cut<off>");
    // The fields are written directly, so the row is refreshed by hand before its text is read.
    // Colour 0x102030 comes out as "102030FF", with full opacity appended. Index 3 is shown as 4,
    // and the angle brackets of the name are escaped because the row text is markup.
    big.Multi(3).GUIColor = 0x102030;
    many->RefreshRow(3);
    const ZeString text = many->GetRowText(3);
    EXPECT_NE(text.Find(ZeString("fill=\"102030FF\"")), -1) << text.ToUTF8();
    EXPECT_NE(text.Find(ZeString("4 : Cut&lt;off&gt;")), -1) << text.ToUTF8();

    // One manager was shown and the other was not; Close has to take both out of what Find() looks
    // through.
    ZeMultiParameterManager::Close(small.plugin);
    EXPECT_EQ(ZeMultiParameterManager::Find(small.plugin), nullptr);
    ZeMultiParameterManager::Close(big.plugin);
    EXPECT_EQ(ZeMultiParameterManager::Find(big.plugin), nullptr);
}

// Takes a set through both ways out of the source, BuildCopy for inspection and CopySelected for
// the clipboard, and pastes the clipboard into another plug-in. Rows 3, 5 and 6 are chosen for the
// gap at 4, which has to survive.
TEST(ZeMultiParameterManagerTest, CopyAndPasteBetweenTwoPlugins)
{
    StyledScope scope;
    Rig from(16);
    Rig to(16);
    from.Name();
    // Each copied row brings something different to check at the target: row 3 a link and a value,
    // row 5 a group, row 6 a name alone.
    from.Multi(3).AddLink(from.Target(0));
    from.Multi(3).Value.SetValue(0.25);
    from.Multi(5).Group = ZeString("G");
    Shown source(scope, from);
    source.Select({3, 5, 6});
    ZeXMLElement set;
    source.manager->BuildCopy(set);
    ASSERT_EQ(set.GetName(), ZeString("MultiParameterSet"));
    std::vector<int32_t> indexes;
    for (ZeXMLElement* mp = set.GetFirstSubItem(); mp != nullptr; mp = mp->GetNext())
        indexes.push_back(mp->GetRequiredAttribute(ZeHashedString(ZeString("Index"))).ToInt());
    // Indexes are stored relative to the first selected row: 3, 5 and 6 become 0, 2 and 3. That
    // lets the set land at another position with its gaps kept.
    EXPECT_EQ(indexes, (std::vector<int32_t>{0, 2, 3}));
    source.manager->CopySelected();
    // From here on just the clipboard carries the set, so the paste cannot lean on the source's
    // manager.
    ZeMultiParameterManager::Close(from.plugin);

    Shown target(scope, to);
    target.Select({10});
    // Gives the target a current preset by hand, so that the paste has something to clear.
    to.plugin->GetPluginPresetManager().GetCurrentPreset() = ZeCurrentPreset{ZeString("Lead"), ZeString("Lead")};
    const int32_t before = to.UndoCount();
    target.manager->PasteSelected();
    // Three rows are written, yet the user takes the whole paste back with a single undo.
    EXPECT_EQ(to.UndoCount(), before + 1);
    // The pasted settings are no longer the preset that was loaded.
    EXPECT_TRUE(to.plugin->GetPluginPresetManager().GetCurrentPreset().name.IsEmpty());
    EXPECT_TRUE(to.plugin->GetPluginPresetManager().GetCurrentPreset().id.IsEmpty());
    // The offsets are added to the selected row 10: 0 lands on 10, 2 on 12 and 3 on 13. Position
    // 11 matches the gap and stays empty.
    EXPECT_EQ(to.Multi(10).Name, ZeString("3"));
    EXPECT_EQ(to.Multi(12).Name, ZeString("5"));
    EXPECT_EQ(to.Multi(12).Group, ZeString("G"));
    EXPECT_EQ(to.Multi(13).Name, ZeString("6"));
    // Asserted, because the next line dereferences link 0.
    ASSERT_EQ(to.Multi(10).GetLinkCount(), 1);
    // The stored target index means the same parameter here because both rigs create the same
    // plug-in with the same count.
    EXPECT_EQ(to.Multi(10).GetLink(0)->GetTargetIndex(), to.Target(0));
    EXPECT_DOUBLE_EQ(to.Multi(10).GetValue(), 0.25);
    EXPECT_TRUE(to.Multi(11).Name.IsEmpty());
    // The row shows what was pasted.
    EXPECT_NE(target.manager->GetRowText(12).Find(ZeString("G - 5")), -1);
    // Undo brings the empty multiparameters back.
    to.plugin->Undo();
    // Undo has to remove the pasted links as well as the names.
    EXPECT_TRUE(to.Multi(10).Name.IsEmpty());
    EXPECT_EQ(to.Multi(10).GetLinkCount(), 0);
    ZeMultiParameterManager::Close(to.plugin);
}

// Pasted rows that would land past the last multiparameter are left out; the ones that fit load.
TEST(ZeMultiParameterManagerTest, APasteThatReachesPastTheEndLoadsTheRowsThatFit)
{
    StyledScope scope;
    Rig rig(8);
    rig.Name();
    Shown shown(scope, rig);
    // Rows 3 and 5 are stored with the offsets 0 and 2, so the set covers three positions from the
    // row it is pasted on.
    shown.Select({3, 5});
    shown.manager->CopySelected();
    // Pasted on row 5, the set just fits: "3" goes to 5 and "5" to 7. Pasted on row 7, "3" goes to
    // 7 while "5" would go to 9, past the last position 7, and is left out.
    struct Case
    {
        int32_t row;
        const char* names;
    } cases[] = {{5, "0,1,2,3,4,3,6,5"}, {7, "0,1,2,3,4,5,6,3"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        // Takes back what the case before pasted. The clipboard still holds the copy, as nothing
        // writes to it in between.
        rig.Name();
        shown.Select({c.row});
        ErrorBoxes errors;
        shown.manager->PasteSelected();
        // Leaving out rows is no error, so the user sees no box.
        EXPECT_TRUE(errors.messages.empty());
        EXPECT_EQ(rig.Names(), c.names);
    }
    ZeMultiParameterManager::Close(rig.plugin);
}

// A refused paste has to leave no trace: the stored state, the undo count and the current preset
// are each compared with their value just before it.
TEST(ZeMultiParameterManagerTest, APasteThatDoesNotParseChangesNothing)
{
    StyledScope scope;
    Rig rig(16);
    rig.Name();
    Shown shown(scope, rig);
    shown.Select({3, 5, 6});
    shown.manager->CopySelected();
    // The sets fail at different depths: the first is cut off in the middle of a tag, the second
    // is well formed but has another root name, and the third has the right root but an item
    // without its index.
    struct Case
    {
        const char* clipboard; // null: the copy above
        int32_t row;
        // Null where the wording is not fixed by this test; then just the single error box is
        // checked.
        const char* message;
    } cases[] = {
        {"<MultiParameterSet><MP Index=\"0\" Name=\"x\"", 0, nullptr},
        {"<Other><MP Index=\"0\" Name=\"x\"/></Other>", 0, "Value doesn't have correct format."},
        {"<MultiParameterSet><MP Name=\"x\"/></MultiParameterSet>", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clipboard != nullptr ? c.clipboard : "copy");
        if (c.clipboard != nullptr)
            ZeClipboard::SetText(ZeString::FromUTF8(c.clipboard));
        shown.Select({c.row});
        // Set again for each case, so that a cleared preset is noticed in the case that cleared
        // it.
        rig.plugin->GetPluginPresetManager().GetCurrentPreset() = ZeCurrentPreset{ZeString("Lead"), ZeString("Lead")};
        const std::unique_ptr<ZeXMLElement> stored = rig.Stored();
        const int32_t undo = rig.UndoCount();
        ErrorBoxes errors;
        shown.manager->PasteSelected();
        // Exactly one box is required, and the assertion also guards the access to messages[0]
        // below.
        ASSERT_EQ(errors.messages.size(), 1u);
        if (c.message != nullptr)
        {
            EXPECT_EQ(errors.messages[0], c.message);
        }
        EXPECT_EQ(rig.Stored()->Compare(*stored), 0) << "nothing changed";
        // The undo step must not be recorded before the set has been accepted, or the user would
        // get a step that undoes nothing.
        EXPECT_EQ(rig.UndoCount(), undo);
        EXPECT_EQ(rig.plugin->GetPluginPresetManager().GetCurrentPreset().name, ZeString("Lead"));
    }
    ZeMultiParameterManager::Close(rig.plugin);
}

// "Save template" asks in its file window what to include: sixteen boxes, ticked whenever the
// window opens; an unticked box leaves its attribute out of every written multiparameter.
TEST(ZeMultiParameterManagerTest, SaveTemplateWritesWhatItsIncludeBoxesKeep)
{
    StyledScope scope;
    Rig rig(4);
    // Positions 2 and 3 are left unnamed, and rows 0 and 1 are the ones selected for the template.
    rig.Name({2, 3});
    rig.Multi(0).GUIColor = 0xFF204060;
    Shown shown(scope, rig);
    shown.Select({0, 1});
    const std::string folder = scope.home.Path();
    // The path is typed without an extension while the file is read back as "looks.MPTemplate", so
    // this also checks that the extension is added.
    const ZeString typed = ZeString::FromUTF8((folder + "/looks").c_str());
    const ZeString written = ZeString::FromUTF8((folder + "/looks.MPTemplate").c_str());

    // Ids of the check boxes. They are mostly, but not wholly, the attribute names in the file:
    // the box "Index" controls the attribute "AIndex".
    static const char* const kIds[16] = {"Index",
                                         "Origin",
                                         "Color",
                                         "GroupColor",
                                         "EditorMode",
                                         "PanelType",
                                         "SeparateCollapse",
                                         "Visible",
                                         "Resizable",
                                         "ResizableY",
                                         "ShowName",
                                         "AllowSteppedContinuous",
                                         "FineControl",
                                         "Advanced",
                                         "Lockable",
                                         "Randomizable"};
    const std::vector<std::string> dropped = {"Index", "Color", "Lockable"};
    // The first run unticks three boxes and accepts with 1, the second leaves all ticked and ends
    // with 2. The file is read after both and still has to lack the three attributes, so the
    // second run must not write it again with everything included.
    struct Run
    {
        int32_t result;
        std::vector<std::string> untick;
    } runs[] = {{1, dropped}, {2, {}}};
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.result);
        std::string id;
        std::string caption;
        int32_t ticked = 0;
        // Runs while SaveTemplate() has its window open and plays the user. It captures locals of
        // this loop by reference, so the hook is taken out again before they go out of scope.
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
        {
            id = window->id.ToUTF8();
            // The window always ends here, whatever is missing in it.
            window->SetFullFilePath(typed, true);
            if (ZeControl* include = window->customPanel->FindControl(ZeString("Include")))
            {
                caption = include->GetCaption().ToUTF8();
                for (const char* box : kIds)
                {
                    auto* check = dynamic_cast<ZeCheckBox*>(include->FindControl(ZeString::FromUTF8(box)));
                    // An ASSERT would return from the lambda here and leave the window without its
                    // ConfirmAndAccept below; hence an expectation, and a continue that skips the
                    // missing box.
                    EXPECT_NE(check, nullptr) << box;
                    if (check == nullptr)
                        continue;
                    // Counted before the toggle, so the sum is the state in which the window
                    // opened. The second run reaches 16 again, which shows that unticking does not
                    // carry over to the next window.
                    ticked += check->IsChecked() ? 1 : 0;
                    if (std::find(run.untick.begin(), run.untick.end(), box) != run.untick.end())
                        check->Toggle();
                }
            }
            window->ConfirmAndAccept(run.result);
        };
        ErrorBoxes errors;
        shown.manager->SaveTemplate();
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        // The streamed text is evaluated only if the expectation fails, so messages[0] is not read
        // when there is no message.
        EXPECT_TRUE(errors.messages.empty()) << errors.messages[0];
        EXPECT_EQ(id, "File_MultiParameterTemplate");
        EXPECT_EQ(caption, "What to include");
        EXPECT_EQ(ticked, 16) << "every box ticked when the window opens";
    }

    ZeXMLElement tree(ZeString("x"));
    tree.LoadFromFile(written);
    EXPECT_EQ(tree.GetName(), ZeString("MultiParameterTemplate"));
    // One "p" item per selected row; the assertion stops the test before the loop could pass on an
    // empty file without checking anything.
    ASSERT_EQ(tree.CountSubItems(ZeString("p")), 2) << "the two selected, named rows";
    for (ZeXMLElement* p = tree.GetFirstSubItem(); p != nullptr; p = p->GetNext())
    {
        // The group has no box in kIds, so it has to be in each item whatever was unticked.
        EXPECT_TRUE(p->HasAttribute(ZeHashedString(ZeString("Group"))));
        for (const char* attribute : {"AIndex", "Color", "Lockable"})
            EXPECT_FALSE(p->HasAttribute(ZeHashedString(ZeString::FromUTF8(attribute)))) << attribute;
        // A sample of attributes whose boxes stayed ticked, to show that unticking some leaves
        // their neighbours alone.
        for (const char* attribute : {"Origin", "GroupColor", "EditorMode", "AllowSteppedContinuous", "Randomizable"})
            EXPECT_TRUE(p->HasAttribute(ZeHashedString(ZeString::FromUTF8(attribute)))) << attribute;
    }
}

// "Process template" records its undo step before its dialog opens; a template without an entry
// then changes nothing: no editor is closed and nothing is refreshed. One with an entry closes the
// multiparameter editors and applies it.
TEST(ZeMultiParameterManagerTest, ProcessTemplateTakesItsUndoStepFirstAndAnEmptyOneClosesNothing)
{
    StyledScope scope;
    Rig rig(4);
    rig.Name();
    Shown shown(scope, rig);
    const std::string folder = scope.home.Path();
    const ZeString empty = ZeString::FromUTF8((folder + "/empty.MPTemplate").c_str());
    // A valid root without any item: it loads, but has nothing to apply.
    ZeXMLElement(ZeString("MultiParameterTemplate")).SaveXMLToFile(empty, false);
    const ZeString one = ZeString::FromUTF8((folder + "/one.MPTemplate").c_str());
    {
        // Every multiparameter named (none left unidentified), the second one with a colour.
        ZeXMLElement root(ZeString("MultiParameterTemplate"));
        // The value of each entry is the name that Name() gave to that position, with an empty
        // group, so all four multiparameters find their entry.
        for (int32_t i = 0; i < 4; ++i)
        {
            ZeXMLElement* p = root.AddSubItem(ZeString("p"));
            p->SetValue(ZeVariant(ZeString::FromInteger(i)));
            p->SetAttribute(ZeHashedString(ZeString("Group")), ZeVariant(ZeString()));
            if (i == 1)
                p->SetAttribute(ZeHashedString(ZeString("Color")), ZeVariant(ZeString("11223344")));
        }
        root.SaveXMLToFile(one, false);
    }
    // The open settings window serves as a witness: it has to survive the empty template and be
    // closed by the other one.
    ASSERT_NE(ZeMultiParameterEditor::Open(rig.Multi(1), -1), nullptr);
    const uint32_t color = rig.Multi(1).GUIColor;

    ZeString chosen = empty;
    int32_t undoWhenShown = -1;
    // Captures chosen by reference, so the same hook serves both calls; changing the variable is
    // enough to pick the other file.
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
    {
        // Read while the window is up. A count taken after ProcessTemplate() could not tell
        // whether the step was recorded before or after the dialog.
        undoWhenShown = rig.UndoCount();
        window->SetFullFilePath(chosen, true);
        window->ConfirmAndAccept(1);
    };
    ErrorBoxes errors;
    const int32_t undo = rig.UndoCount();
    // The counter is compared and not reset: the empty template must leave it, and the second one
    // must raise it by exactly one.
    const int32_t told = rig.host.adapter.namesChanged;
    shown.manager->ProcessTemplate();
    EXPECT_EQ(undoWhenShown, undo + 1) << "the undo step comes before the dialog";
    EXPECT_NE(ZeMultiParameterEditor::Find(&rig.Multi(1)), nullptr) << "an empty template closes no editor";
    EXPECT_EQ(rig.host.adapter.namesChanged, told) << "and refreshes nothing";
    EXPECT_EQ(rig.Multi(1).GUIColor, color);

    chosen = one;
    shown.manager->ProcessTemplate();
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    EXPECT_TRUE(errors.messages.empty()) << errors.messages[0];
    EXPECT_EQ(ZeMultiParameterEditor::Find(&rig.Multi(1)), nullptr) << "applying closes the editors";
    // Checks just that the colour was replaced; the form in which the template's colour text is
    // converted is not fixed here.
    EXPECT_NE(rig.Multi(1).GUIColor, color);
    EXPECT_EQ(rig.host.adapter.namesChanged, told + 1);
}

// Goes through the group actions on one rig of six. Name() is called between the parts to bring
// the names back, and the undo count is read again where a part depends on it.
TEST(ZeMultiParameterManagerTest, DeleteInsertAndResetWithUndo)
{
    StyledScope scope;
    Rig rig(6);
    Shown shown(scope, rig);

    // Insert with row 2 current and position 5 the last unused one: it moves to 2.
    rig.Name({4, 5});
    // Before the insert the names are "0,1,2,3,-,-". The empty one at 5 moves to 2 and the ones
    // from 2 to 4 go down by one, so the empty one of position 4 ends at 5 and nothing in use is
    // lost.
    int32_t undo = rig.UndoCount();
    shown.Select({2});
    shown.manager->InsertEmpty();
    EXPECT_EQ(rig.Names(), "0,1,-,2,3,-");
    EXPECT_EQ(rig.UndoCount(), undo + 1);

    // Every position after the current row in use: the error, nothing moves, the undo step only.
    rig.Name();
    // Created only now, so the first insert runs with the normal hook; from here on it collects
    // for the rest of the test.
    ErrorBoxes errors;
    const std::unique_ptr<ZeXMLElement> full = rig.Stored();
    shown.Select({2});
    shown.manager->InsertEmpty();
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "Sorry, there are no more empty multiparameters left.");
    EXPECT_EQ(rig.Stored()->Compare(*full), 0);

    // Reset wipes the selected ones; "Set group" names the selected ones in one step.
    shown.Select({0, 2});
    shown.manager->ResetSelected();
    // Reset empties rows 0 and 2 where they stand. Unlike delete, it moves none of the others.
    EXPECT_EQ(rig.Names(), "-,1,-,3,4,5");
    // Fills in the dialog as a user would. The key and the close are posted, so they are handled
    // after this hook has returned and the dialog waits for messages.
    ZeGetEditDialogHooks().dialogShown = [&scope](ZeEditDialog* dialog)
    {
        dialog->editor->SetText(ZeString("Filters"));
        scope.system.PostKey(dialog, VK_RETURN);
        // Comes after the Return key in the queue: normally the dialog is accepted by then, and if
        // it is not, this ends it so that the test cannot hang.
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(dialog), WM_CLOSE);
    };
    shown.Select({3, 4});
    undo = rig.UndoCount();
    shown.manager->SetGroup();
    ZeGetEditDialogHooks().dialogShown = nullptr;
    EXPECT_EQ(rig.Multi(3).Group, ZeString("Filters"));
    EXPECT_EQ(rig.Multi(4).Group, ZeString("Filters"));
    // Row 5 was not selected and must keep its empty group.
    EXPECT_TRUE(rig.Multi(5).Group.IsEmpty());
    EXPECT_EQ(rig.UndoCount(), undo + 1);

    // Delete rows 1 and 3 of 6: order 0, 2, 4, 5, 1, 3 with both reset; one undo step.
    rig.Name();
    // The link sits on a row that is about to be deleted, so undo has more to bring back than
    // names.
    rig.Multi(1).AddLink(rig.Target(1));
    const std::unique_ptr<ZeXMLElement> stored = rig.Stored();
    undo = rig.UndoCount();
    shown.Select({1, 3});
    shown.manager->DeleteSelected();
    // Rows 0, 2, 4 and 5 close up, and the two deleted ones go empty to the end. Position 4 now
    // holds the former row 1, whose link has to be gone.
    EXPECT_EQ(rig.Names(), "0,2,4,5,-,-");
    EXPECT_EQ(rig.Multi(4).GetLinkCount(), 0);
    EXPECT_EQ(rig.UndoCount(), undo + 1);
    // The selection goes to the first deleted position, which now shows what moved up into it.
    EXPECT_EQ(shown.manager->GetList()->GetSelection(), 1);
    rig.plugin->Undo();
    EXPECT_EQ(rig.Stored()->Compare(*stored), 0) << "undo restores the stored state exactly";
    ZeMultiParameterManager::Close(rig.plugin);
}

// Drives the list with real mouse messages instead of calling a move function, as the number of
// undo steps depends on how one drag is put together from its messages.
TEST(ZeMultiParameterManagerTest, ReorderByDraggingIsOneUndoStep)
{
    StyledScope scope;
    Rig rig(6);
    rig.Name();
    rig.Multi(0).AddLink(rig.Target(0));
    Shown shown(scope, rig);
    const std::unique_ptr<ZeXMLElement> stored = rig.Stored();
    const int32_t undo = rig.UndoCount();
    shown.Select({0});
    const ZePoint from = shown.RowPoint(0);
    controlstest::Send(*shown.manager->GetList(), controlstest::Message(ZeControlMessage::LeftDown, from.x, from.y));
    // The row is carried over one neighbour at a time: "0,1,2,3" becomes "1,0,2,3", then
    // "1,2,0,3", then "1,2,3,0". Each step is a move of its own, which is what makes the single
    // undo step worth checking.
    for (int32_t row : {1, 2, 3})
    {
        const ZePoint p = shown.RowPoint(row);
        controlstest::Send(*shown.manager->GetList(), controlstest::Message(ZeControlMessage::MouseMove, p.x, p.y));
    }
    const ZePoint to = shown.RowPoint(3);
    controlstest::Send(*shown.manager->GetList(), controlstest::Message(ZeControlMessage::LeftUp, to.x, to.y));
    // Lets the queued events run before the results are read.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(rig.Names(), "1,2,3,0,4,5");
    ASSERT_EQ(rig.Multi(3).GetLinkCount(), 1) << "the links move with their multiparameter";
    EXPECT_EQ(rig.Multi(3).GetLink(0)->GetTargetIndex(), rig.Target(0));
    EXPECT_EQ(rig.UndoCount(), undo + 1) << "three moves of one drag, one step";
    // The row at index 3 is numbered from one and shows the moved name, so the list text was
    // refreshed along with the data.
    EXPECT_NE(shown.manager->GetRowText(3).Find(ZeString("4 : 0")), -1);
    rig.plugin->Undo();
    EXPECT_EQ(rig.Stored()->Compare(*stored), 0);
    ZeMultiParameterManager::Close(rig.plugin);
}

// Every group action that changes the multiparameters, and the multiparameter menu's moves, end in
// the plug-in's refresh: the host hears of the names that moved or went, and every multiparameter's
// steps follow its fine-control flag.
TEST(ZeMultiParameterManagerTest, EachActionBringsThePluginUpToDate)
{
    // Pairs a name for the failure trace with an action. The action is a plain function pointer,
    // so the lambdas capture nothing and get the rig and the manager as arguments.
    struct Case
    {
        const char* name;
        void (*action)(Rig& rig, Shown& shown);
    };
    const Case cases[] = {
        {"delete",
         [](Rig&, Shown& shown)
         {
             shown.Select({0});
             shown.manager->DeleteSelected();
         }},
        {"reset",
         [](Rig&, Shown& shown)
         {
             shown.Select({0});
             shown.manager->ResetSelected();
         }},
        {"insert",
         [](Rig&, Shown& shown)
         {
             shown.Select({1});
             shown.manager->InsertEmpty();
         }},
        {"paste",
         [](Rig&, Shown& shown)
         {
             shown.Select({0});
             ZeXMLElement set;
             // Hands the set over directly instead of through the clipboard, which keeps this case
             // to what the paste itself does.
             shown.manager->BuildCopy(set);
             shown.Select({1});
             shown.manager->PasteSet(set);
         }},
        // The multiparameter menu's "Insert" and "Delete" (which close the manager).
        {"menu insert", [](Rig& rig, Shown&) { ZeMultiParameterMenu::InsertEmptyHere(rig.Multi(1)); }},
        {"menu delete", [](Rig& rig, Shown&) { ZeMultiParameterMenu::DeleteAndMoveToEnd(rig.Multi(0)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Scope, rig and manager are new for each case, so no action sees the state another left
        // behind, and a manager closed by a menu action does not affect the next case.
        StyledScope scope;
        Rig rig(8);
        // Position 6 is left empty so that both inserts have an unused multiparameter to move.
        rig.Name({6});
        // Brings the names up to date before the counter is read, so the names set by hand are not
        // taken for the action's own notice.
        rig.plugin->ActualiseParameterNames(false);
        // Only the flag is written here, not the steps that depend on it. The steps can therefore
        // match afterwards only if the action has refreshed them.
        for (int32_t i = 0; i < 8; ++i)
            rig.Multi(i).GUIFineControl = true;
        Shown shown(scope, rig);
        const int32_t told = rig.host.adapter.namesChanged;
        c.action(rig, shown);
        EXPECT_EQ(rig.host.adapter.namesChanged, told + 1);
        for (int32_t i = 0; i < 8; ++i)
        {
            SCOPED_TRACE(i);
            // The flag is read after the action, since a reset or deleted multiparameter may have
            // lost it. With the flag the step is 2.5e-5, ten times finer than the 2.5e-4 without
            // it.
            EXPECT_NEAR(rig.Multi(i).Value.GetDoubleBinding().GetFineStep(),
                        rig.Multi(i).GUIFineControl ? 2.5e-5 : 2.5e-4, 1e-12);
        }
    }
}

// Compares the drawn manager with a stored picture. The rig mixes named and unnamed rows, rows
// with and without a group, different colours and two selected rows, so one picture covers these
// looks.
TEST(ZeMultiParameterManagerTest, Picture)
{
    StyledScope scope;
    Rig rig(8);
    const char* names[] = {"Cutoff", "Resonance", "Drive", "", "Mix", "", "", ""};
    const uint32_t colours[] = {0xC04040, 0x40A040, 0x4060C0, 0x808080, 0xC0A020, 0x808080, 0x808080, 0x808080};
    for (int32_t i = 0; i < 8; ++i)
    {
        rig.Multi(i).Name = ZeString::FromUTF8(names[i]);
        rig.Multi(i).GUIColor = colours[i];
    }
    rig.Multi(0).Group = ZeString("Filter");
    rig.Multi(1).Group = ZeString("Filter");
    Shown shown(scope, rig, 2);
    // Replaces the single selection that came from position 2 by two rows.
    shown.Select({1, 2});
    shown.manager->Repaint();
    graphstest::ExpectStoredPicture(*shown.Paint(), "multiparameter-manager.png");
    ZeMultiParameterManager::Close(rig.plugin);
}

// [SECTION] the multiparameter menu

namespace mpmanagertest
{
// Builds the menu without showing it and returns the ids of its controls, row by row. If
// rowOfManager is given, it receives the index of the row that holds "Manager", once for each time
// it occurs.
std::vector<std::string> MenuCaptions(ZeMultiParameter& multi, bool full, std::vector<int32_t>* rowOfManager = nullptr)
{
    ZeLearnMenu menu(nullptr);
    ZeMultiParameterMenu::AddMenuEntries(multi, menu, full);
    std::vector<std::string> captions;
    for (int32_t l = 0; l < menu.layouts.Count(); ++l)
        for (int32_t c = 0; c < menu.layouts[l]->controls.Count(); ++c)
        {
            ZeControl* control = menu.layouts[l]->controls[c];
            captions.push_back(control->id.ToUTF8());
            if (rowOfManager != nullptr && control->id == ZeString("Manager"))
                rowOfManager->push_back(l);
        }
    return captions;
}
// Compares whole strings, so "Reset" does not match "Reset all".
bool Has(const std::vector<std::string>& list, const char* text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}
} // namespace mpmanagertest

// Checks which items are there and in which row, first for the short menu and then for the full
// one, where "Reset all" is added.
TEST(ZeMultiParameterManagerTest, TheMenuOffersItsItemsByCondition)
{
    StyledScope scope;
    Rig rig(4);
    std::vector<int32_t> managerRow;
    const std::vector<std::string> plain = MenuCaptions(rig.Multi(0), false, &managerRow);
    for (const char* item :
         {"Learn", "Clear & Learn", "Reset", "Quick learn", "Manager", "Insert", "Delete", "Detect assignable"})
        EXPECT_TRUE(Has(plain, item)) << item;
    EXPECT_FALSE(Has(plain, "Reset all"));
    EXPECT_FALSE(Has(plain, "MIDI learn")) << "the test plug-in has no MIDI controllers";
    // The size is asserted first: it must be exactly one, and the next line reads the entry.
    ASSERT_EQ(managerRow.size(), 1u);
    EXPECT_EQ(managerRow[0], 2) << "the manager's row is the third";
    EXPECT_TRUE(Has(MenuCaptions(rig.Multi(0), true), "Reset all"));

    // Quick learn and Manager are drawn as buttons, the rows' other items as menu items.
    ZeLearnMenu menu(nullptr);
    ZeMultiParameterMenu::AddMenuEntries(rig.Multi(0), menu, true);
    struct Look
    {
        const char* id;
        bool button;
    } looks[] = {{"Quick learn", true}, {"Manager", true},    {"Insert", false},
                 {"Delete", false},     {"Reset all", false}, {"Detect assignable", false}};
    for (const Look& look : looks)
    {
        SCOPED_TRACE(look.id);
        // Asserting the cast catches both a missing item and one that is not a button.
        auto* item = dynamic_cast<ZeButton*>(menu.FindControl(ZeString::FromUTF8(look.id)));
        ASSERT_NE(item, nullptr);
        // Compares two truth values, so an item that wrongly became a button fails just like a
        // button that became an item.
        EXPECT_EQ(item->controlType == 8, look.button);
    }
}

// Sends the menu's commands by number, as the menu would, with no manager open. The parts follow
// on from each other: the report at the end reads the names that the delete before it has left.
TEST(ZeMultiParameterManagerTest, MenuInsertDeleteAndTheSwitchTimeReport)
{
    StyledScope scope;
    Rig rig(8);
    rig.Name({5, 7});
    ErrorBoxes errors;
    // Insert on position 2 with 5 and 7 empty: 7 moves to 2.
    ZeMultiParameterMenu::OnMenuCommand(rig.Multi(2), 32, false);
    // Before the command the names are "0,1,2,3,4,-,6,-". The last empty one is taken from 7 to 2,
    // and everything from 2 to 6 goes down by one, including the other empty one, which ends at 6.
    EXPECT_EQ(rig.Names(), "0,1,-,2,3,4,-,6");
    EXPECT_TRUE(errors.messages.empty());
    // On the last one there is never room.
    ZeMultiParameterMenu::OnMenuCommand(rig.Multi(7), 32, false);
    // Nothing follows position 7, so no unused multiparameter can be moved up to it, even if there
    // are some before it.
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "Sorry, there are no more empty multiparameters left.");

    // Delete on position 0 of eight: cleared at position 7, one undo step.
    rig.Name();
    const int32_t undo = rig.UndoCount();
    ZeMultiParameterMenu::OnMenuCommand(rig.Multi(0), 33, false);
    // The deleted one leaves position 0, the other seven move up by one, and it returns empty at
    // the end.
    EXPECT_EQ(rig.Names(), "1,2,3,4,5,6,7,-");
    EXPECT_EQ(rig.UndoCount(), undo + 1);

    // The report takes switch times from 1e-5 on.
    rig.Multi(1).SwitchTime.SetValue(0.00001);
    // Just below the limit of 1e-5, while the one before is right on it. This pins the comparison
    // as one that includes the limit.
    rig.Multi(2).SwitchTime.SetValue(0.000009);
    const std::string report = ZeMultiParameter::BuildSwitchTimeReport(*rig.plugin).ToUTF8();
    // After the delete, position 1 has the name "2". The line shows its number counted from one
    // and then its label "2 : 2".
    EXPECT_NE(report.find("MP 2 name 2 : 2 switch time 1e-05"), std::string::npos) << report;
    EXPECT_EQ(report.find("MP 3 "), std::string::npos) << report;
    rig.Multi(1).SwitchTime.SetValue(0.0);
    // The one at 0.000009 is still set, and the report is empty all the same.
    EXPECT_TRUE(ZeMultiParameter::BuildSwitchTimeReport(*rig.plugin).IsEmpty());
}

namespace mpmanagertest
{
// What the question hook saw and is to answer. These are globals because the hook is installed as
// a plain function, which cannot capture anything.
std::string g_asked;
bool g_answerYes = false;
// Stands in for the message box: it notes the question and answers with the index of the button
// labelled "Yes" or "No". It looks the button up by its text, so the order of the buttons does not
// matter; -1 means that the label was not offered.
int32_t AnswerQuestion(const ZeMessageBoxRequest& request)
{
    g_asked = request.text;
    for (size_t b = 0; b < request.buttons.size(); ++b)
        if (request.buttons[b] == (g_answerYes ? "Yes" : "No"))
            return static_cast<int32_t>(b);
    return -1;
}
} // namespace mpmanagertest

// Sends the same command twice, answered first with No and then with Yes, so the difference comes
// from the answer alone.
TEST(ZeMultiParameterManagerTest, ResetAllAsksFirstAndClearsEveryMultiParameterInOneUndoStep)
{
    StyledScope scope;
    Rig rig(4);
    rig.Name();
    rig.Multi(2).AddLink(rig.Target(0));
    const ZeQuestionBoxHook previous = ZeMessageBox::SetQuestionHook(&AnswerQuestion);
    const int32_t undo = rig.UndoCount();
    g_answerYes = false;
    ZeMultiParameterMenu::OnMenuCommand(rig.Multi(1), 21, true);
    EXPECT_EQ(g_asked, "Are you sure you want to reset all multiparameters?");
    EXPECT_EQ(rig.Names(), "0,1,2,3") << "No changes nothing";
    // The step must be recorded after the question and not before it, or a refused reset would
    // leave an undo step without effect.
    EXPECT_EQ(rig.UndoCount(), undo);
    g_answerYes = true;
    ZeMultiParameterMenu::OnMenuCommand(rig.Multi(1), 21, true);
    // Put back before the checks, as nothing after this line asks a question.
    ZeMessageBox::SetQuestionHook(previous);
    EXPECT_EQ(rig.Names(), "-,-,-,-");
    // Names alone would not show that the links were removed too.
    EXPECT_EQ(rig.Multi(2).GetLinkCount(), 0);
    EXPECT_EQ(rig.UndoCount(), undo + 1);
    rig.plugin->Undo();
    EXPECT_EQ(rig.Names(), "0,1,2,3");
}

// Replaces the installed kit by one that records what it is asked to run, and so checks the
// command's way to the kit without running an analysis.
TEST(ZeMultiParameterManagerTest, DetectAssignableRunsThePluginsAnalysis)
{
    StyledScope scope;
    Rig rig(2);
    // The developer tools' run, as a kit of a program that links them runs it.
    struct ToolsKit : ZeModulationEditorKit
    {
        void RunDeveloperTool(ZeAudioPlugin& plugin, const ZeString& tool) const override
        {
            on = &plugin;
            ran.push_back(tool.ToUTF8());
        }
        // Mutable because RunDeveloperTool is a const method of the kit and has to record its
        // calls.
        mutable std::vector<std::string> ran;
        mutable ZeAudioPlugin* on = nullptr;
    };
    const ToolsKit tools;
    {
        // Installed for the one command only; the braces end it before the results are read from
        // tools, which lives longer.
        const ZeEditorKitScope kitScope(tools);
        ZeMultiParameterMenu::OnMenuCommand(rig.Multi(1), 34, false);
    }
    // Comparing the whole list also shows that the tool was run just once.
    EXPECT_EQ(tools.ran, std::vector<std::string>{"Fix assignables"});
    EXPECT_EQ(tools.on, rig.plugin);
}

// Follows quick learn from the command to the link: the target is set, a move is reported, and the
// attaching is left to the periodic update. Both the update and the event queue have to run before
// the result can be read.
TEST(ZeMultiParameterManagerTest, QuickLearnAttachesTheNextMovedParameter)
{
    StyledScope scope;
    Rig rig(4);
    rig.Multi(1).Name = ZeString("old");
    ZeMultiParameterMenu::OnMenuCommand(rig.Multi(1), 12, false);
    // The target belongs to the plug-in, not to the multiparameter, which is why the command on
    // another one below takes it over.
    EXPECT_EQ(ZeMultiParameter::GetQuickLearnTarget(rig.plugin), &rig.Multi(1));
    ZeMultiParameterMenu::OnMenuCommand(rig.Multi(2), 12, false);
    EXPECT_EQ(ZeMultiParameter::GetQuickLearnTarget(rig.plugin), &rig.Multi(2)) << "one target at a time";
    EXPECT_FALSE(rig.Multi(1).IsQuickLearning());

    // Moving its own value does not count; moving a parameter attaches it over its full range.
    rig.plugin->ParameterChanged(rig.plugin->FindParameterObject(&rig.Multi(2).Value), 0.3);
    rig.plugin->ProcessUpdate();
    ZeGlobalEventQueue().Run();
    // Had its own value counted, the multiparameter would have been linked to itself.
    EXPECT_EQ(rig.Multi(2).GetLinkCount(), 0);
    // The value is set before the change is reported, so parameter and report agree when the
    // update attaches it.
    rig.plugin->extras[1]->SetNormalizedValue(0.75);
    const int32_t undo = rig.UndoCount();
    // The move may be reported on the audio thread: it must not allocate there.
    {
        ZeAllocationCount count;
        // Counted for this single call: the report may just note the move, and the link, which
        // needs memory, is made later in ProcessUpdate().
        rig.plugin->ParameterChanged(rig.Target(1), 0.75);
        EXPECT_EQ(count.Count(), 0);
    }
    rig.plugin->ProcessUpdate(); // the periodic update attaches it
    ZeGlobalEventQueue().Run();
    // Quick learn ends by itself after one parameter.
    EXPECT_EQ(ZeMultiParameter::GetQuickLearnTarget(rig.plugin), nullptr);
    ASSERT_EQ(rig.Multi(2).GetLinkCount(), 1);
    ZeParameterLink& link = *rig.Multi(2).GetLink(0);
    EXPECT_EQ(link.GetTargetIndex(), rig.Target(1));
    // The link covers the range from 0 to 1, so the multiparameter's value is the parameter's
    // normalized value. It takes over 0.75, the place the parameter was moved to.
    EXPECT_EQ(link.m_value.GetValue(), 0.0);
    EXPECT_EQ(link.m_maxValue.GetValue(), 1.0);
    EXPECT_EQ(rig.Multi(2).ValueMode, 2);
    EXPECT_NEAR(rig.Multi(2).GetValue(), 0.75, 1e-12);
    EXPECT_EQ(rig.UndoCount(), undo + 1);

    // The name: "group - name" splits at the first " - ", otherwise all of it with no group.
    const ZeString display = rig.plugin->GetParameterName(rig.Target(1), true);
    // The display name decides which rule is checked. A separator at the very start, where dash is
    // 0, would leave no group and falls under the second branch.
    const int32_t dash = display.Find(ZeString(" - "));
    if (dash > 0)
    {
        EXPECT_EQ(rig.Multi(2).Group, display.Mid(0, dash));
        // Skips the three characters of the separator. For "A - Gain", of length 8 with dash at 1,
        // the name starts at 4 and has 8 - 1 - 3 = 4 characters.
        EXPECT_EQ(rig.Multi(2).Name, display.Mid(dash + 3, display.Length() - dash - 3));
    }
    else
    {
        EXPECT_EQ(rig.Multi(2).Name, display);
        EXPECT_TRUE(rig.Multi(2).Group.IsEmpty());
    }
}

// Goes through the plug-in editor's menu action instead of opening the manager directly, so it
// also covers the connection between the editor kit and the multiparameter windows.
TEST(ZeMultiParameterManagerTest, ThePluginMenuOpensTheManagerAndAssigns)
{
    StyledScope scope;
    Rig rig(4);
    // Installing the program's kit again changes nothing: each action runs once.
    ZeEditorKit::Install(ZeEditorKit::GetInstalled());
    ZeAudioPluginEditor::Of(rig.plugin)
        ->OnModulationMenuAction(ZePluginEditorKit::ModulationAction::MultiParameterManager, -1, 2, -1);
    ZeMultiParameterManager* manager = ZeMultiParameterManager::Find(rig.plugin);
    ASSERT_NE(manager, nullptr);
    // The position passed with the action arrives as the selected row.
    EXPECT_EQ(manager->GetList()->GetSelection(), 2);
    // The same command closes the shown manager.
    graphstest::ShowHeadless(scope, *manager);
    ZeAudioPluginEditor::Of(rig.plugin)
        ->OnModulationMenuAction(ZePluginEditorKit::ModulationAction::MultiParameterManager, -1, 2, -1);
    // The manager pointer dangles from here on, so the check asks Find().
    EXPECT_EQ(ZeMultiParameterManager::Find(rig.plugin), nullptr);

    // Assigning: the first link over the full range, a second one added beside it.
    ZeAudioPluginEditor::Of(rig.plugin)
        ->OnModulationMenuAction(ZePluginEditorKit::ModulationAction::AssignMultiParameter, rig.Target(0), 1, -1);
    ZeAudioPluginEditor::Of(rig.plugin)
        ->OnModulationMenuAction(ZePluginEditorKit::ModulationAction::AssignMultiParameter, rig.Target(2), 1, -1);
    // The second assignment must not replace the first link; the order of the links is the order
    // of assigning.
    ASSERT_EQ(rig.Multi(1).GetLinkCount(), 2);
    EXPECT_EQ(rig.Multi(1).GetLink(0)->GetTargetIndex(), rig.Target(0));
    EXPECT_EQ(rig.Multi(1).GetLink(1)->GetTargetIndex(), rig.Target(2));
}

// Builds the button rows in a plain window and changes the multiparameters behind them. Where a
// field is written directly, ZeActualiseMultiParameterControls has to be called before the row
// shows it.
TEST(ZeMultiParameterManagerTest, TheButtonRowsFollowGroupsLearningAndMode)
{
    StyledScope scope;
    Rig rig(5);
    // Chosen to cover a group repeated in another spelling, an unnamed multiparameter in between,
    // and a new group that is then repeated as is.
    const char* groups[5] = {"Filter", "b#filter", "", "Amp", "Amp"};
    for (int32_t i = 0; i < 5; ++i)
    {
        rig.Multi(i).Group = ZeString::FromUTF8(groups[i]);
        rig.Multi(i).Name = i == 2 ? ZeString() : ZeString::FromInteger(i);
    }
    auto window = scope.MakeWindow("Editor");
    ZeCreateMultiParameterButtons(*rig.plugin, window.get());
    graphstest::ShowHeadless(scope, *window);
    // Fetches the row again on each call, so it gives the present state and not that of an older
    // copy.
    const auto heading = [&](int32_t i) { return ZeGetMultiParameterRow(*rig.plugin, i).group->flags.visible; };
    // "Filter" and "b#filter" share one heading (the part after "#", case ignored); the empty one
    // shows none and does not interrupt; "Amp" starts one.
    EXPECT_TRUE(heading(0));
    EXPECT_FALSE(heading(1));
    EXPECT_FALSE(heading(2));
    EXPECT_TRUE(heading(3));
    EXPECT_FALSE(heading(4));

    // Quick learn shows REC on the number button; switch mode swaps the value for the switch.
    const auto label = [&](int32_t i) { return ZeGetMultiParameterRow(*rig.plugin, i).label; };
    EXPECT_EQ(label(1).Find(ZeString("REC")), -1);
    ZeMultiParameterMenu::OnMenuCommand(rig.Multi(1), 12, false);
    EXPECT_NE(label(1).Find(ZeString("REC")), -1) << label(1).ToUTF8();
    // Ends the learning so that the later check sees the label return to its normal text.
    rig.Multi(1).StopQuickLearn();
    rig.Multi(3).Mode = ZeMultiParameter::kSwitch;
    ZeActualiseMultiParameterControls(*rig.plugin, false);
    EXPECT_FALSE(label(1).Find(ZeString("REC")) >= 0);
    const ZeMultiParameterRow row = ZeGetMultiParameterRow(*rig.plugin, 3);
    // The value and the switch are both part of the row and only change visibility. Row 0, left in
    // its normal mode, still shows its value.
    EXPECT_FALSE(row.value->flags.visible);
    EXPECT_TRUE(row.toggle->flags.visible);
    EXPECT_TRUE(ZeGetMultiParameterRow(*rig.plugin, 0).value->flags.visible);

    // The manual describes the first row only; a number button takes its multiparameter's colour.
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ZeGetMultiParameterRow(*rig.plugin, i).number->flags.documented, i == 0);
        EXPECT_EQ(ZeGetMultiParameterRow(*rig.plugin, i).menu->flags.documented, i == 0);
    }
    rig.Multi(4).GUIColor = 0xFF2040C0u;
    ZeActualiseMultiParameterControls(*rig.plugin, false);
    EXPECT_EQ(ZeGetMultiParameterRow(*rig.plugin, 4).number->colorize.ToUInt32(), 0xFF2040C0u);
    // Alpha 0 means that no colour is laid over the button; row 4 gets the full 0xFF2040C0, alpha
    // included.
    EXPECT_EQ(ZeGetMultiParameterRow(*rig.plugin, 0).number->colorize.a, 0) << "the default colours nothing";
    // Detaches the rows from the plug-in while the window still exists. Afterwards a row's number
    // control reads as null.
    ZeClearMultiParameterButtons(*rig.plugin);
    EXPECT_EQ(ZeGetMultiParameterRow(*rig.plugin, 0).number, nullptr);
}

// A plug-in asking for large multiparameter buttons gets rows of 300 x 40 with a 120 wide value;
// the others 240 x 26 and 70.
TEST(ZeMultiParameterManagerTest, TheLargeButtonsFlagSizesTheRows)
{
    struct Case
    {
        bool large;
        ZeSize number;
        int32_t value;
    };
    for (const Case& c : {Case{false, ZeSize{240, 26}, 70}, Case{true, ZeSize{300, 40}, 120}})
    {
        SCOPED_TRACE(c.large);
        // Made anew for each size, so the second case starts from default options and the check of
        // the default below holds for both.
        StyledScope scope;
        Rig rig(2);
        EXPECT_FALSE(rig.plugin->GetEditorOptions().largeMultiParameterButtons) << "off unless the plug-in asks";
        // Set before the rows are created, since they take their size when they are built.
        rig.plugin->GetEditorOptions().largeMultiParameterButtons = c.large;
        auto window = scope.MakeWindow("Editor");
        ZeCreateMultiParameterButtons(*rig.plugin, window.get());
        graphstest::ShowHeadless(scope, *window);
        const ZeMultiParameterRow row = ZeGetMultiParameterRow(*rig.plugin, 1);
        ASSERT_NE(row.number, nullptr);
        EXPECT_EQ(row.number->minimalClientSize.width, c.number.width);
        EXPECT_EQ(row.number->minimalClientSize.height, c.number.height);
        EXPECT_GE(row.number->size.height, c.number.height) << "the shown row is at least as tall";
        ASSERT_NE(row.value->parent, nullptr);
        EXPECT_EQ(row.value->parent->minimalClientSize.width, c.value);
        // The panel's left side layout holds the value button and keeps the layout spacing before
        // the rest of the panel; with nothing after the button that spacing is taken back from the
        // least width, so the panel is shown one spacing narrower than its minimal client width.
        const int32_t spacing = scope.style->GetStyleValue(4);
        // The layout may make the panel narrower than asked by one spacing, so the bound is
        // lowered by that amount and no more.
        EXPECT_GE(row.value->parent->size.width, c.value - spacing);
    }
}

// The menu button answers both mouse buttons, and a right click on the number button does what the
// menu button does: while the multiparameter learns, each ends the learning and opens nothing.
TEST(ZeMultiParameterManagerTest, BothMouseButtonsOfTheMenuAndARightClickOnTheNumberReachTheMenu)
{
    StyledScope scope;
    Rig rig(2);
    auto window = scope.MakeWindow("Editor");
    ZeCreateMultiParameterButtons(*rig.plugin, window.get());
    graphstest::ShowHeadless(scope, *window);
    const ZeMultiParameterRow row = ZeGetMultiParameterRow(*rig.plugin, 0);
    ASSERT_NE(row.menu, nullptr);
    EXPECT_EQ(row.menu->help, ZeFrameworkGlobals::Get().GetText(ZeString("F_MultiParameterSmartLearn")));
    ZeMultiParameter& m = rig.Multi(0);
    // Holds pointers to the events inside the row's controls, so the cases are valid only while
    // the rows exist; the rows are cleared after the loop.
    struct Case
    {
        const char* what;
        ZeControlEvent* event;
    } cases[] = {{"menu click", &static_cast<ZeButton*>(row.menu)->clickEvent},
                 {"menu right click", &row.menu->RightClickEvent},
                 {"number right click", &row.number->RightClickEvent}};
    for (const Case& c : cases)
    {
        // Learning is started again for each case because the case before has ended it.
        m.StartLearn(false);
        ASSERT_TRUE(m.IsLearning());
        ZeControlEventArgs args;
        // Runs the handlers before it returns, so the result can be read without running the event
        // queue.
        c.event->ExecuteImmediately(args);
        EXPECT_FALSE(m.IsLearning()) << c.what;
        EXPECT_EQ(ZeMultiParameterEditor::Find(&m), nullptr) << c.what << ": no settings window";
    }
    ZeClearMultiParameterButtons(*rig.plugin);
}

// The number button toggles the settings window; while its multiparameter learns, a click ends the
// learning and leaves the window open, and while editing is blocked a click changes nothing.
TEST(ZeMultiParameterManagerTest, TheNumberButtonTogglesTheSettingsWindowUnlessLearningOrBlocked)
{
    StyledScope scope;
    Rig rig(2);
    rig.Multi(0).Name = ZeString("Drive");
    auto window = scope.MakeWindow("Editor");
    ZeCreateMultiParameterButtons(*rig.plugin, window.get());
    graphstest::ShowHeadless(scope, *window);
    // Looks the row up on each call and clicks through the button's event, without mouse
    // positions.
    const auto click = [&]
    {
        ZeControlEventArgs args;
        static_cast<ZeButton*>(ZeGetMultiParameterRow(*rig.plugin, 0).number)->clickEvent.ExecuteImmediately(args);
    };
    ZeMultiParameter& m = rig.Multi(0);
    // The first click opens the window. The two that follow must leave it open, each for its own
    // reason, and the last one closes it, which shows that the button still toggles afterwards.
    click();
    ASSERT_NE(ZeMultiParameterEditor::Find(&m), nullptr);
    m.StartLearn(false);
    click();
    EXPECT_FALSE(m.IsLearning());
    EXPECT_NE(ZeMultiParameterEditor::Find(&m), nullptr) << "ending the learning keeps the window";
    ZeAudioPluginEditor::Of(*rig.plugin).SetEditingBlocked(true);
    click();
    EXPECT_NE(ZeMultiParameterEditor::Find(&m), nullptr) << "blocked: nothing changes";
    // Unblocked again, so that the last click is an ordinary one.
    ZeAudioPluginEditor::Of(*rig.plugin).SetEditingBlocked(false);
    click();
    EXPECT_EQ(ZeMultiParameterEditor::Find(&m), nullptr);
    ZeClearMultiParameterButtons(*rig.plugin);
}

// Checks that a command from the learn menu reaches both the undo history and the shown row.
TEST(ZeMultiParameterManagerTest, TheLearnMenusResetIsOneStepAndTheRowsFollowIt)
{
    StyledScope scope;
    Rig rig(3);
    rig.Multi(1).Name = ZeString("Drive");
    rig.Multi(1).AddLink(rig.Target(0));
    auto window = scope.MakeWindow("Editor");
    ZeCreateMultiParameterButtons(*rig.plugin, window.get());
    EXPECT_NE(ZeGetMultiParameterRow(*rig.plugin, 1).label.Find(ZeString("Drive")), -1);
    const int32_t undo = rig.UndoCount();
    rig.Multi(1).OnLearnMenuCommand(ZeLearnMenu::kReset);
    // The label is read after the queue has run, so that a refresh waiting there has been done.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(rig.UndoCount(), undo + 1);
    EXPECT_EQ(rig.Multi(1).GetLinkCount(), 0);
    EXPECT_EQ(ZeGetMultiParameterRow(*rig.plugin, 1).label.Find(ZeString("Drive")), -1)
        << ZeGetMultiParameterRow(*rig.plugin, 1).label.ToUTF8();
    // "Learn" itself stores no step.
    rig.Multi(1).OnLearnMenuCommand(ZeLearnMenu::kLearn);
    EXPECT_TRUE(rig.Multi(1).IsLearning());
    EXPECT_EQ(rig.UndoCount(), undo + 1);
    // Ends the learning before the rows are cleared, so that the test leaves nothing waiting for a
    // parameter.
    rig.Multi(1).StopLearn();
    ZeClearMultiParameterButtons(*rig.plugin);
}

// The plug-in's own editor shows one row per multiparameter inside its window; a rebuild of the
// contents makes new rows and closes the settings windows and the manager, and so does the close.
TEST(ZeMultiParameterManagerTest, ThePluginEditorShowsTheRowsAndItsTeardownClosesTheirWindows)
{
    stylescopetest::ModuleScope scope;
    // The editor gets its module from this static pointer. It is set before CreateEditor() and
    // reset at the end, because the module belongs to this test's scope.
    ZeAudioPluginEditor::s_editorModule = &scope.module;
    {
        // The rig lives in an inner block, so the plug-in and its editor are gone before the
        // module pointer is reset.
        Rig rig(2);
        // The options are set before CreateEditor(), which builds the contents from them.
        rig.plugin->GetEditorOptions().showToolbar = false;
        rig.plugin->GetEditorOptions().hasRightPanel = true;
        ASSERT_TRUE(rig.plugin->CreateEditor());
        ZeControl* window = ZeAudioPluginEditor::Of(rig.plugin)->GetEditorWindow();
        // Walks up the parents until it meets the editor window. A null control gives false, so a
        // missing row fails the check and does not crash it.
        const auto inWindow = [window](ZeControl* control)
        {
            for (; control != nullptr; control = control->parent)
                if (control == window)
                    return true;
            return false;
        };
        for (int32_t i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            ASSERT_NE(ZeGetMultiParameterRow(*rig.plugin, i).number, nullptr);
            EXPECT_TRUE(inWindow(ZeGetMultiParameterRow(*rig.plugin, i).number));
            EXPECT_NE(ZeGetMultiParameterRow(*rig.plugin, i).value, nullptr);
        }
        // Opens a manager and a settings window, so that the rebuild below has one of each to
        // close.
        ASSERT_NE(ZeMultiParameterManager::Open(window, rig.plugin, 0), nullptr);
        ASSERT_NE(ZeMultiParameterEditor::Open(rig.Multi(1), -1), nullptr);

        // The old row is marked; a new row is a control made afresh (it may take the old one's memory).
        ZeGetMultiParameterRow(*rig.plugin, 0).number->id = ZeString("StaleRow");
        // Rebuilds the contents while the plug-in stays loaded. Pointers to controls from before,
        // such as the old number button, must not be used after it.
        ASSERT_TRUE(ZeAudioPluginEditor::Of(rig.plugin)->ReCreatePluginWindow(false));
        EXPECT_EQ(ZeMultiParameterManager::Find(rig.plugin), nullptr);
        EXPECT_EQ(ZeMultiParameterEditor::Find(&rig.Multi(1)), nullptr);
        ZeControl* rebuilt = ZeGetMultiParameterRow(*rig.plugin, 0).number;
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_NE(rebuilt->id.ToUTF8(), "StaleRow");
        EXPECT_TRUE(inWindow(rebuilt));

        ASSERT_NE(ZeMultiParameterEditor::Open(rig.Multi(0), -1), nullptr);
        // Destroys the editor window, so window and rebuilt dangle from here on.
        rig.plugin->DestroyPluginWindow();
        EXPECT_EQ(ZeGetMultiParameterRow(*rig.plugin, 0).number, nullptr);
        EXPECT_EQ(ZeMultiParameterEditor::Find(&rig.Multi(0)), nullptr);
        // A change of the multiparameter after the close reaches no row.
        rig.Multi(0).Name = ZeString("After");
        // There are no rows left at this point; the call has to cope with that and must not touch
        // the controls of the closed window.
        ZeActualiseMultiParameterControls(*rig.plugin, true);
    }
    ZeAudioPluginEditor::s_editorModule = nullptr;
}

// Learning follows a parameter's whole move: every edit of a listed parameter reaches the learning
// multiparameter (not only the press), so the learned range spans the move and the link stays when
// learning ends.
TEST(ZeMultiParameterManagerTest, LearningFollowsEveryEditOfAMovedParameter)
{
    StyledScope scope;
    Rig rig(2);
    const int32_t gain = rig.plugin->FindParameterObject(&rig.plugin->gain);
    // The gain has to be in the plug-in's parameter list, as the learned link is compared with
    // this index at the end.
    ASSERT_GE(gain, 0);
    rig.Multi(0).StartLearn(false);
    ZeParameterTouch press;
    // Raises the press by hand; no control takes part in this test, so the touch and the edits
    // below are sent as events directly.
    rig.plugin->gain.OnTouch.ExecuteImmediately(press);
    for (const double v : {0.55, 0.6, 0.7})
    {
        rig.plugin->gain.SetNormalizedValue(v);
        // Each value is set first and the edit raised after it, so whoever handles the event finds
        // the new value in the parameter.
        ZeParameterEventArgs edited{&rig.plugin->gain};
        rig.plugin->gain.OnEdited.ExecuteImmediately(edited);
    }
    rig.plugin->ProcessUpdate(); // the plug-in's periodic update learns the moves
    ZeGlobalEventQueue().Run();
    // Learning is ended before the links are counted, because the point is that the link is still
    // there afterwards.
    rig.Multi(0).StopLearn();
    ASSERT_EQ(rig.Multi(0).GetLinkCount(), 1);
    EXPECT_EQ(rig.Multi(0).GetLinks()[0]->GetTargetIndex(), gain);
}

// A drag on a knob of the plug-in's own editor is one edit of its parameter: the host sees one
// begin, one value per change and one end; a drag on past the end of the range reports nothing
// more; quick learn and learning see the move through their rings (emptied by the periodic
// update); and the next block, which takes the ramp of the edit, allocates nothing.
TEST(ZeMultiParameterManagerTest, AnEditorDragOnAKnobIsOneHostEditThatLearningSees)
{
    stylescopetest::ModuleScope scope;
    ZeAudioPluginEditor::s_editorModule = &scope.module;
    {
        Rig rig(2);
        rig.plugin->GetEditorOptions().showToolbar = false;
        rig.plugin->GetEditorOptions().hasRightPanel = true;
        ASSERT_TRUE(rig.plugin->CreateEditor());
        // One block runs before the drag, so the block whose allocations are counted at the end is
        // not the first one.
        rig.host.Process(64);
        // The control is found by the id of its parameter. The assertion on its type makes sure
        // that the mouse messages below go to a control that drags a value.
        ZeControl* knob = ZeAudioPluginEditor::Of(rig.plugin)->GetEditorWindow()->FindControl(rig.plugin->gain.GetId());
        ASSERT_NE(dynamic_cast<ZeDragValueControl*>(knob), nullptr);
        const int32_t gain = rig.plugin->FindParameterObject(&rig.plugin->gain);
        ZeMultiParameterMenu::OnMenuCommand(rig.Multi(1), 12, false); // quick learn
        rig.Multi(0).StartLearn(false);
        // Leaves just the drag's calls in the log, so its first entry has to be the begin. The
        // list of values is not cleared, and its size is compared with the log further down.
        rig.host.adapter.log.clear();
        const double before = rig.plugin->gain.GetNormalisedValue();

        const ZePoint at{knob->windowPosition.x + 5, knob->windowPosition.y + 40};
        using controlstest::Message;
        controlstest::Send(*knob, Message(ZeControlMessage::LeftDown, at.x, at.y));
        // Three small steps upwards, at 2, 4 and 6 above the press, which raise the value without
        // reaching the end.
        for (int32_t y = 1; y <= 3; ++y)
            controlstest::Send(*knob, Message(ZeControlMessage::MouseMove, at.x, at.y - 2 * y));
        const double moved = rig.plugin->gain.GetNormalisedValue();
        EXPECT_GT(moved, before);
        const size_t reported = rig.host.adapter.values.size();
        // Carries on in steps of 100 up to 4000 above the press, enough to bring the value to its
        // end at 1.0 well before the last step.
        for (int32_t y = 1; y <= 40; ++y)
            controlstest::Send(*knob, Message(ZeControlMessage::MouseMove, at.x, at.y - 100 * y));
        EXPECT_EQ(rig.plugin->gain.GetNormalisedValue(), 1.0);
        const size_t atEnd = rig.host.adapter.values.size();
        // Five more moves even further out. The value cannot change any more, so the number of
        // reports has to stand still.
        for (int32_t y = 1; y <= 5; ++y)
            controlstest::Send(*knob, Message(ZeControlMessage::MouseMove, at.x, at.y - 5000 * y));
        EXPECT_EQ(rig.host.adapter.values.size(), atEnd) << "a drag past the end reports nothing";
        // The release closes the edit; without it there would be no "end" in the log.
        controlstest::Send(*knob, Message(ZeControlMessage::LeftUp, at.x, at.y - 5000));

        const std::vector<std::string>& log = rig.host.adapter.log;
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log.front(), "begin " + std::to_string(gain));
        EXPECT_EQ(log.back(), "end " + std::to_string(gain));
        EXPECT_EQ(std::count(log.begin(), log.end(), "begin " + std::to_string(gain)), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "end " + std::to_string(gain)), 1);
        // Ties the two records together: for each value the host received there is one "automate"
        // entry for the gain, and no value came from another parameter.
        EXPECT_EQ(static_cast<size_t>(std::count(log.begin(), log.end(), "automate " + std::to_string(gain))),
                  rig.host.adapter.values.size());
        EXPECT_GE(reported, 1u);
        EXPECT_EQ(rig.host.adapter.values.back(), 1.0);
        // The drag goes in one direction, so each report has to be larger than the one before; an
        // equal one would be a report without a change.
        for (size_t i = 1; i < rig.host.adapter.values.size(); ++i)
            EXPECT_GT(rig.host.adapter.values[i], rig.host.adapter.values[i - 1]) << "one report per change";

        rig.plugin->ProcessUpdate();
        ZeGlobalEventQueue().Run();
        // Quick learn and learning were both active during the drag, on different multiparameters,
        // and each has to end up with its own link to the gain.
        ASSERT_EQ(rig.Multi(1).GetLinkCount(), 1) << "quick learn took the dragged knob";
        EXPECT_EQ(rig.Multi(1).GetLink(0)->GetTargetIndex(), gain);
        rig.Multi(0).StopLearn();
        ASSERT_EQ(rig.Multi(0).GetLinkCount(), 1) << "learning followed the drag";
        EXPECT_EQ(rig.Multi(0).GetLink(0)->GetTargetIndex(), gain);

        // The quick-learned multiparameter's row now drives the gain.
        ZeControl* value = ZeGetMultiParameterRow(*rig.plugin, 1).value;
        ASSERT_NE(value, nullptr);
        // The point is that of the knob, which does no harm here, as the messages go straight to
        // the control and just the way of 20 downwards matters.
        controlstest::Send(*value, Message(ZeControlMessage::LeftDown, at.x, at.y));
        controlstest::Send(*value, Message(ZeControlMessage::MouseMove, at.x, at.y + 20));
        controlstest::Send(*value, Message(ZeControlMessage::LeftUp, at.x, at.y + 20));
        // Lets the linked change arrive at the gain before the two are compared.
        ZeGlobalEventQueue().Run();
        // The quick-learned link runs over the full range, so both normalized values are equal.
        // The gain stood at 1.0, and falling below 0.99 proves that the drag moved it.
        EXPECT_NEAR(rig.plugin->gain.GetNormalisedValue(), rig.Multi(1).Value.GetValue(), 1e-9);
        EXPECT_LT(rig.plugin->gain.GetNormalisedValue(), 0.99);

        // Counting starts after the edits, right before the block that has to ramp to the new
        // value.
        ZeAllocationCount count;
        rig.host.Process(64);
        EXPECT_EQ(count.Count(), 0);
    }
    ZeAudioPluginEditor::s_editorModule = nullptr;
}

// The picker is run twice with the same choice, once confirmed and once cancelled, so the answer
// depends on the closing key alone.
TEST(ZeMultiParameterManagerTest, SelectMultiParameterAnswersThePickedPositionOrMinusOne)
{
    StyledScope scope;
    Rig rig(3);
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->Name = ZeString("Drive");
    for (const bool confirm : {true, false})
    {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        std::vector<std::string> labels;
        // Called while the selection window is shown: it reads the rows, picks one and posts the
        // key. It refers to locals of the loop, so each run sets its own and the last one is
        // removed after the loop.
        ZeListSelectDialog::ShownHook() = [&](ZeControl& window)
        {
            EXPECT_EQ(window.id, ZeString("SelectMultiparameter"));
            auto& search = static_cast<ZeSearchListWindow&>(window);
            for (int32_t i = 0; i < search.list->GetItems().GetCount(); ++i)
                labels.push_back(search.list->GetItem(i)->GetContent().GetText().ToUTF8());
            // Picks row 1 while the call below passes 2, so the answer 1 can come only from this
            // choice.
            search.SelectIndex(1);
            scope.system.PostKey(&window, confirm ? VK_RETURN : VK_ESCAPE);
            // Queued behind the key, so the window also ends if the key did not close it.
            scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(&window), WM_CLOSE);
        };
        EXPECT_EQ(ZeAudioPluginEditor::Of(*rig.plugin).SelectMultiParameter(nullptr, ZeString("Pick"), 2),
                  confirm ? 1 : -1);
        // One label per multiparameter; the assertion also makes the access to labels[1] valid.
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_EQ(labels[1], ZePluginModulation(*rig.plugin).GetMultiParameter(1)->GetLabel(false, true).ToUTF8());
    }
    ZeListSelectDialog::ShownHook() = nullptr;
}
