// ZePresetBrowser: construction of the window with its controls, the folder nodes and their captions,
// selection of a preset's folder and moving presets between folders.
//
// [SECTION] Shared helpers
// [SECTION] Construction
// [SECTION] Folder nodes
#include "dialogs/presets/ZePresetBrowser.h"

#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZeSplitter.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/search/ZeSearchPattern.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBrowser_Internal.h"
#include "dialogs/presets/ZePresetListControl.h"
#include "dialogs/presets/ZePresetTreeControl.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

namespace
{
using Node = ZePresetTree;

constexpr int32_t kWindowType = 2;
// The threshold is inclusive: a tree of 20 folders starts with auto-open on, one of 19 does not.
constexpr int32_t kAutoOpenFolders = 20;

// One set of callbacks serves all browser windows. The "Backup" and "Restore from backup" buttons
// test their hook at click time, so hooks set after a window was built still take effect.
ZePresetBrowser::Hooks g_hooks;

ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}

ZeContentPtr Icon(int32_t icon)
{
    return ZeContentPtr_LiteralIcon(nullptr, icon);
}

ZeContentPtr TextWithIcon(const char* text, int32_t icon)
{
    return ZeContentPtr_LiteralIcon(text, icon, 3, 24);
}

ZeCaptionButton* AddCaption(ZeControl* control, const char* id, const ZeContentPtr& content, const char* help,
                            const ZeBoolBinding& value = ZeBoolBinding())
{
    // The control takes the button over through AddCaptionButton; the returned pointer is for
    // connecting events and setting further fields.
    auto* button = new ZeCaptionButton(ZeString::FromUTF8(id), content, false, value);
    if (help)
        button->SetHelp(ZeString::FromUTF8(help));
    control->AddCaptionButton(button);
    return button;
}

ZeCaptionButton* AddSwitch(ZeControl* control, const char* id, const ZeContentPtr& content, const char* help,
                           bool* flag)
{
    // The button works on the caller's flag itself and not on a copy, so the flag must live as
    // long as the button. The callers here pass members of the browser, which click handlers then
    // read directly.
    ZeCaptionButton* button = AddCaption(control, id, content, help, ZeBoolBinding::Outside(flag));
    button->switchable = true;
    button->savesState = true;
    return button;
}

bool IsRandomizerName(const ZeString& name)
{
    // Case is ignored, so a randomizer folder spelled differently in a preset file is still
    // recognised and hidden.
    return name.EqualsNoCase(ZeString(ZePresetManager::kRandomizerFolder)) ||
           name.EqualsNoCase(ZeString(ZePresetManager::kRandomizerMultiFolder));
}
} // namespace

// [SECTION] Shared helpers

ZeString ze::detail::PresetText(const ZeXMLElement& element, const ZeHashedString& attribute)
{
    const ZeXMLAttribute* found = element.FindAttribute(attribute);
    // A missing attribute and an empty one both answer an empty string, so callers can join or
    // compare the result without a test.
    return found ? found->GetValue().ToString() : ZeString();
}

ZeString ze::detail::PresetText(const ZeXMLElement& element, const char* attribute)
{
    return PresetText(element, ZeHashedString(ZeString::FromUTF8(attribute)));
}

const ZeHashedString& ze::detail::NameKey()
{
    // Built once and kept, since PresetSearch::Count looks this key up for each preset it filters.
    // Presets carry a lower-case "name", whereas BuildFolderNodes reads folders by "Name".
    static const ZeHashedString key(ZeString("name"));
    return key;
}

const ZeHashedString& ze::detail::InfoKey()
{
    static const ZeHashedString key(ZeString("info"));
    return key;
}

const ZeHashedString& ze::detail::FavouriteKey()
{
    static const ZeHashedString key(ZeString("Favourite"));
    return key;
}

ze::detail::PresetSearch::Counts ze::detail::PresetSearch::Count(const ZeXMLElement& element)
{
    // Walks the subtree depth first, adding up presets and matches on the way back and storing the
    // sums of the root and of each folder. Example with a filter: folder A holds one match among 2
    // presets and B holds 2 among 2. A gets total 2, matching 1; B gets total 2, matching 2; the
    // root gets 4 and 3.
    static const ZeString presetName(kPresetElement);
    static const ZeString folderName(kFolderElement);
    static const ZeString space(" ");
    Counts counts;
    // Matches are appended in document order, so those of this subtree form one run in matched:
    // from firstMatch on, matching entries long. In the example above A starts at 0 and B at 1.
    // The run is meaningful with a filter only, as matched stays empty without one.
    counts.firstMatch = static_cast<int32_t>(matched.size());
    const ZeString& elementName = element.GetName();
    // The exact comparison settles the standard spelling first; the comparison that ignores case
    // runs only when it fails.
    if (elementName == presetName || elementName.EqualsNoCase(presetName))
    {
        ++counts.total;
        if (filter)
        {
            ZeString text = PresetText(element, NameKey());
            // The space keeps the last word of the name apart from the first of the information:
            // "Warm" and "pad" are searched as "Warm pad", so a keyword cannot match across the
            // seam as it would in "Warmpad".
            text.Append(space);
            text.Append(PresetText(element, InfoKey()));
            if (filter->Match(text))
            {
                ++counts.matching;
                // Counting only reads the tree; the list made from it holds its rows' elements.
                matched.push_back(const_cast<ZeXMLElement*>(&element));
            }
        }
    }
    // Descends into each sub-item whatever its name, so presets inside other elements count for
    // the folders around them.
    for (const ZeXMLElement* e = element.GetFirstSubItem(); e; e = e->GetNext())
    {
        const Counts below = Count(*e);
        counts.total += below.total;
        counts.matching += below.matching;
    }
    // With no filter every preset counts as matching, though none was added to matched. Callers
    // can thus use matching without asking whether a filter is set.
    if (!filter)
        counts.matching = counts.total;
    // An element without a parent is the root of the preset tree and is stored whatever its name.
    // Presets and other elements are not stored, so Of answers zeros for them.
    if (!element.GetParent() || elementName == folderName || elementName.EqualsNoCase(folderName))
        folders[&element] = counts;
    return counts;
}

ze::detail::PresetSearch::Counts ze::detail::PresetSearch::Of(const ZeXMLElement* element) const
{
    const auto found = folders.find(element);
    // An element that Count did not store, for example one outside the counted subtree, answers
    // zero counts and not an error.
    return found == folders.end() ? Counts{} : found->second;
}

bool ze::detail::PresetSearch::Accepts(const ZeXMLElement& preset) const
{
    if (!filter)
        return true;
    // The sorted copy is made at the first question after a count, because matched itself must
    // stay in document order for the firstMatch runs. A difference in size is the sign that the
    // copy is stale, which relies on matched only being appended to.
    if (m_sorted.size() != matched.size())
    {
        m_sorted.assign(matched.begin(), matched.end());
        std::sort(m_sorted.begin(), m_sorted.end());
    }
    // Compares addresses and not contents, so the presets asked about must be the very elements of
    // the counted tree. The sorted copy makes each question logarithmic instead of a scan through
    // all matches.
    return std::binary_search(m_sorted.begin(), m_sorted.end(), &preset);
}

void ze::detail::ShowPresetError(ZeControl* window, const ZeException& e)
{
    ShowErrorBox(window, ZeContentPtr(e.GetMessage(), 24), ZeString());
}

void ZePresetBrowser::SetHooks(const Hooks& hooks) noexcept
{
    g_hooks = hooks;
}

const ZePresetBrowser::Hooks& ZePresetBrowser::GetHooks() noexcept
{
    return g_hooks;
}

// [SECTION] Construction

ZePresetBrowser::ZePresetBrowser(ZePresetManager* manager, ZeControl* parent)
    : ZeControl(ze::detail::DialogRootFor(parent),
                ZeFormatter("Presets_{0}").AddString(manager->GetPresetName()).GetText())
    , m_manager(manager)
{
    controlType = kWindowType;
    // The caption falls back in three steps: the manager's window title, then its default caption,
    // then the plain word "Presets" when both are empty.
    const ZeString& caption =
        manager->GetWindowTitle().IsEmpty() ? manager->GetDefaultCaption() : manager->GetWindowTitle();
    InitializeAsWindow(parent, caption.IsEmpty() ? ZeString("Presets") : caption);
    flags.saveSubControlState = true;
    // The tree must be loaded before BuildControls, which builds the folder nodes from it, decides
    // from it which controls exist and looks up the current preset in it.
    m_manager->LoadXML();
    SetHelp(ZeString("<name>Preset management window</name> provides management for your presets."));
    BuildControls();
}

ZePresetBrowser::~ZePresetBrowser() = default;

ZeButton* ZePresetBrowser::AddRowButton(ZeControl* parent, ZeLayout* layout, const char* id,
                                        const ZeContentPtr& content, const char* help,
                                        void (*handler)(ZePresetBrowser&))
{
    auto* button = new ZeButton(parent, ZeString::FromUTF8(id), content);
    // Row buttons are left out of the Tab order by default; callers that want one in it set the
    // flag again on the returned button.
    button->flags.tabStop = false;
    if (help)
        button->SetHelp(ZeString::FromUTF8(help));
    layout->AddControl(button);
    // The handler is a plain function pointer, so the lambdas passed in cannot capture and receive
    // the browser as their argument. Being written inside BuildControls, they may still call its
    // private methods.
    button->clickEvent.AddHandler(this, [this, handler](ZeControlEventArgs&) { handler(*this); });
    return button;
}

void ZePresetBrowser::BuildControls()
{
    // Read once for the whole construction: the set of buttons stays as built, even when the
    // feature setting changes while the window is open.
    const bool secret = ZePresetManager::GetSecretFeatures();
    AddCaption(this, "Backup", Text("Backup"),
               "<name>Backup</name> button lets you backup presets for all KorvantaProduction software into a single "
               "file, so you can transfer it to a different machine and restore the presets there for example.")
        ->ClickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    if (g_hooks.backup)
                                        g_hooks.backup(this);
                                });
    AddCaption(this, "Restore", Text("Restore from backup"),
               "<name>Restore from backup</name> button lets you restore presets for all KorvantaProduction software "
               "from a single file created by the <reference>Backup</reference> button.")
        ->ClickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    if (g_hooks.restore)
                                        g_hooks.restore(*m_manager, this);
                                });

    ZeXMLElement& presets = m_manager->GetTree();
    m_root = new Node();
    // The tree control does not exist yet, so the new root still belongs to this function and is
    // freed when building the nodes fails. The member is cleared as well, so that no pointer to
    // the freed node remains.
    try
    {
        BuildFolderNodes(m_root, &presets);
    }
    catch (...)
    {
        delete m_root;
        m_root = nullptr;
        throw;
    }
    // The recursive test ensures that there is a first sub-item to look at. With no preset in the
    // tree the member keeps its initial value. The flag decides below whether the favourite, sort,
    // rename, search and information controls are made.
    if (presets.HasSubItemRecursive(ZeString(ze::detail::kPresetElement)))
        m_namedPresets = presets.GetSubItem()->FindAttribute("name") != nullptr;
    // Counts the folders of the preset data at all depths, including randomizer folders that get
    // no node, so the count can exceed the number of folders seen in the window.
    autoOpen = presets.CountSubItemsRecursive(ZeString(ze::detail::kFolderElement)) >= kAutoOpenFolders;

    m_splitter = new ZeSplitter(this, ZeString("splitter"), false);
    m_splitter->SetGridSize(2, 1);
    SetOverlayControl(m_splitter);

    // The folder tree.
    m_tree = new ZePresetTreeControl(m_splitter, ZeString("tree"), this);
    m_tree->SetCaption(ZeString("Folders"), 1);
    m_tree->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { ActualiseGuarded(); });
    m_tree->flags.enableSaveState = true;
    m_tree->SetHelp(ZeString(
        "<name>Folders tree</name> lets you organize your presets into any number of folders. Use the buttons at "
        "the bottom of the window to create, rename or delete sub-folders. Note that these are not actual files & "
        "folders on disk, but are records in the preset database."));
    // The tree control takes over the root here; m_root stays as a plain pointer for lookups. The
    // nodes are already complete, so the tree can be shown as it is.
    m_tree->SetRoot(m_root, true);
    m_tree->SetAutoOpen(autoOpen);
    // A tree large enough for auto-open starts collapsed and opens along with the selection; a
    // smaller one is left as SetRoot shows it.
    if (autoOpen)
        m_tree->CloseFirstLevel();

    AddSwitch(m_tree, "AutoOpen", Text("Auto-open"),
              "<name>Auto-open</name> switch makes the tree automatically open selected items, so that all "
              "sub-folders are visible, whenever you select one. This makes it easier to browse through large "
              "structures containing many folders. The switch also makes the browser show all presets available in "
              "the selected folder including all sub-folders (except when you select the root folder).",
              &autoOpen)
        ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_tree->SetAutoOpen(autoOpen); });
    AddCaption(m_tree, "OpenAll", Text("Open all"),
               "<name>Open all</name> button expands the whole tree, so you can see all of the folders. This may be "
               "handy when editing large preset structures.")
        ->ClickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    // A false answer ends the click without laying out and
                                    // repainting the tree.
                                    if (!m_tree->OpenAllFolders())
                                        return;
                                    m_tree->Actualise();
                                    m_tree->Invalidate();
                                });
    AddCaption(m_tree, "CloseAll", Text("Close all"),
               "<name>Close all</name> button collapses the whole tree except for the root folder. This may be handy "
               "when editing large preset structures.")
        ->ClickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    m_tree->CloseFirstLevel();
                                    m_tree->Actualise();
                                    m_tree->Invalidate();
                                });

    auto* exchangeRow = new ZeSideLayout(m_tree, 3);
    AddRowButton(m_tree, exchangeRow, "export", Text("Export"),
                 "<name><img icon=export> Export</name> button lets you export the selected folder including all "
                 "presets and sub-folders into a file, which you can then transfer to any computer. Or just use as a "
                 "back-up.",
                 [](ZePresetBrowser& b) { b.ExportFolder(); });
    m_import = AddRowButton(m_tree, exchangeRow, "import", Text("Import"),
                            "<name><img icon=import> Import</name> button lets you import a file containing presets "
                            "and sub-folders and add it to the selected folder. The importer will ask you whether to "
                            "destroy the original contents, so that the new presets replace previous ones, or to keep "
                            "both.",
                            [](ZePresetBrowser& b) { b.ImportFolder(); });
    // These two rows of the secret features are placed in the same layout, right after "Export"
    // and "Import".
    if (secret)
    {
        AddRowButton(m_tree, exchangeRow, "importall", Text("Import all"),
                     "<name><img icon=import> Import all</name> button lets you import all files from the specified "
                     "directory and add them to the selected folder.",
                     [](ZePresetBrowser& b) { b.ImportAllFiles(); });
        AddRowButton(m_tree, exchangeRow, "importall", Text("Authors"),
                     "<name><img icon=analyse> Authors</name> displays a report of the authors creating the presets.",
                     [](ZePresetBrowser& b) { b.ShowAuthors(); });
    }
    auto* folderRow = new ZeSideLayout(m_tree, 3);
    m_folderAdd =
        AddRowButton(m_tree, folderRow, "add", Text("Add"), "<name>Add</name> button creates a new folder in the tree",
                     [](ZePresetBrowser& b) { b.AddFolder(); });
    m_folderRename = AddRowButton(m_tree, folderRow, "rename", Text("Rename"),
                                  "<name>Rename</name> button lets you rename the selected folder.",
                                  [](ZePresetBrowser& b) { b.RenameFolder(); });
    m_folderDelete = AddRowButton(m_tree, folderRow, "delete", Text("Delete"),
                                  "<name>Delete</name> button deletes the folder including all the presets and "
                                  "subfolders in it.",
                                  [](ZePresetBrowser& b) { b.DeleteFolder(); });

    // The preset list.
    m_list = new ZePresetListControl(m_splitter, ZeString("listbox"), this);
    m_list->SetCaption(ZeString("Presets"), 1);
    m_list->minimalClientSize = ZeSize{150, 300};
    m_list->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowPresetInfo(); });
    m_list->ItemActivatedEvent.AddHandler(this, [this](ZeControlEventArgs&) { LoadSelectedPreset(); });
    // The two events work as a pair: RememberMovedRow stores where the drag began in m_moved, and
    // MoveRow later acts on the drop. RebuildFolderTree resets m_moved, so a drag does not carry
    // over to rebuilt folders.
    m_list->ItemMovingEvent.AddHandler(this, [this](ZeControlEventArgs& args) { RememberMovedRow(args.point.x); });
    m_list->ItemMovedEvent.AddHandler(this, [this](ZeControlEventArgs& args) { MoveRow(args.code, args.point.x); });
    m_list->flags.enableSaveState = true;
    m_list->SetHelp(ZeString(
        "<name>Presets list</name> contains all presets available in the selected folder. "
        "<control>Double-click</control> on a preset or use <control>Load</control> button to load a preset. Use "
        "the buttons at the bottom of the list to perform additional changes. Please note that these are not actual "
        "files & folders on disk, but are records in the preset database."));

    if (m_namedPresets)
    {
        AddCaption(m_list, "Favourite", Icon(kZeIconHeartFull),
                   "<name><img icon=heartfull> Favourite</name> button toggles the 'favourite' indicator for the "
                   "selected preset.")
            ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ToggleFavourite(); });
        // The switch sets favouritesOnly by itself; the handler only refreshes the list, which is
        // also how "Sort" below works with alphabetical.
        AddSwitch(m_list, "ShowFavourite", TextWithIcon("Show", kZeIconHeartFull),
                  "<name><img icon=heartfull> Show</name> button shows only the favourite presets and hides the "
                  "others.",
                  &favouritesOnly)
            ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ActualiseGuarded(); });
        AddSwitch(m_list, "Sort", Text("Sort"),
                  "<name><img icon=rotate> Sort</name> button shows the presets sorted alphabetically.", &alphabetical)
            ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ActualiseGuarded(); });
    }
    m_random = AddCaption(m_list, "RandomPreset", Icon(kZeIconRandomize),
                          "<name><img icon=randomize> Random</name> button selects and loads a random preset from the "
                          "current folder. This way you can quickly browse the presets in the folder in a completely "
                          "random order.");
    // The argument of StepPreset picks the way: 0 is random, 1 is the next preset and 2 the
    // previous one.
    m_random->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { StepPreset(0); });
    m_previous = AddCaption(m_list, "Previous", Icon(kZeIconLeftTriangle),
                            "<name><img icon=lefttriangle> Previous</name> button selects and loads the previous "
                            "preset from the current folder.");
    m_previous->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { StepPreset(2); });
    m_next = AddCaption(m_list, "Next", Icon(kZeIconRightTriangle),
                        "<name><img icon=righttriangle> Next</name> button selects and loads the next preset from the "
                        "current folder.");
    m_next->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { StepPreset(1); });

    auto* listExchangeRow = new ZeSideLayout(m_list, 3);
    m_submit = AddRowButton(m_list, listExchangeRow, "OnlinePresetExchange", Text("Submit preset"),
                            "<name><img icon=network> Submit preset</name> button submits the selected preset to the "
                            "online exchange servers and retrieves all the presets currently in the database. This "
                            "feature serves as an online database of presets available for all the user community. "
                            "Please do not submit garbage presets.",
                            [](ZePresetBrowser& b) { b.SubmitPreset(); });
    AddRowButton(m_list, listExchangeRow, "OnlinePresetExchange", Text("Download presets"),
                 "<name><img icon=network> Download presets</name> button retrieves all the presets currently in the "
                 "database. This feature serves as an online database of presets available for all the user "
                 "community. Please consider participating by submitting your presets as well.",
                 [](ZePresetBrowser& b) { b.DownloadPresets(); });
    auto* presetRow = new ZeSideLayout(m_list, 3);
    m_load = AddRowButton(m_list, presetRow, "load", Text("Load"),
                          "<name>Load</name> button loads the specified preset. Please note that you can do the same "
                          "thing by double-clicking the preset itself or pressing the Enter key.",
                          [](ZePresetBrowser& b) { b.LoadSelectedPreset(); });
    AddRowButton(m_list, presetRow, "add", Text("Add"),
                 "<name>Add</name> button creates a new preset using the current settings.",
                 [](ZePresetBrowser& b) { b.AddPreset(); });
    if (secret)
    {
        ZeButton* randomAdd =
            AddRowButton(m_list, presetRow, "add", TextWithIcon("Random", kZeIconAdd),
                         "<name><img icon=add> Add</name> button saves a new preset with a random name.",
                         [](ZePresetBrowser& b) { b.AddRandomPreset(); });
        // Overrides the default of AddRowButton, so this button and the random rename below can be
        // reached with Tab.
        randomAdd->flags.tabStop = true;
        if (m_namedPresets)
            AddRowButton(m_list, presetRow, "randomrename", TextWithIcon("Random", kZeIconPencil),
                         "<name><img icon=pencil> Random rename</name> button changes the name of the preset to a "
                         "random name.",
                         [](ZePresetBrowser& b) { b.RandomRenamePreset(); })
                ->flags.tabStop = true;
    }
    if (m_namedPresets)
        m_rename = AddRowButton(m_list, presetRow, "rename", Text("Rename"),
                                "<name>Rename</name> button lets you rename the selected preset.",
                                [](ZePresetBrowser& b) { b.RenamePreset(); });
    m_replace = AddRowButton(m_list, presetRow, "replace", Text("Replace"),
                             "<name><img icon=replace> Replace</name> button replaces the selected preset by one with "
                             "current settings.",
                             [](ZePresetBrowser& b) { b.ReplacePreset(); });
    m_delete = AddRowButton(m_list, presetRow, "delete", Text("Delete"),
                            "<name>Delete</name> button deletes the selected preset.",
                            [](ZePresetBrowser& b) { b.DeletePreset(); });
    // A different action from the "Sort" switch in the list's caption: the switch sets a flag for
    // the display, while this one calls SortFolder, whose result is permanent according to its
    // help.
    if (m_namedPresets && secret)
        m_sort = AddRowButton(m_list, presetRow, "sort", Text("Sort"),
                              "<name><img icon=rotate> Sort</name> button sorts the presets by name. Please note that "
                              "this change is permanent.",
                              [](ZePresetBrowser& b) { b.SortFolder(); });

    // The grid was set to two columns and one row above, so the folder tree goes to the left cell
    // and the preset list to the right one.
    m_splitter->SetCell(0, 0, m_tree);
    m_splitter->SetCell(1, 0, m_list);

    // The manager's current preset, found in the list of all presets, randomizer folders included.
    ZeArray<ZeXMLElement*> all;
    ZePresetManager::CollectPresets(presets, all, false);
    const int32_t index = ZePresetManager::FindPresetIndex(presets, all, m_manager->GetCurrentPreset().id);
    // A negative index means that the current preset is not in the tree, for example because none
    // was loaded yet; the window then opens without a preselection.
    if (index >= 0)
    {
        // Set before the call, because SelectPreset refreshes the window. The search and
        // information fields are created further below, so that first refresh must manage without
        // them.
        m_pendingPreset = all[index];
        SelectPreset(m_pendingPreset);
    }

    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());

    if (m_namedPresets)
    {
        auto* searchRow = new ZeSideLayout(this, 3);
        m_search = new ZeEdit(this, ZeString("Search"), ZeString(), false);
        ZeControlBuilder::AddWithLabel(this, Text("Search"), m_search);
        m_search->layoutRatio.x = 100;
        m_search->layoutBorder.y = 8;
        m_search->colorize = ZeColor::FromRGBA(127, 0, 0, 255);
        m_search->SetHelp(ZeString("<name>Search</name> filters the list of available presets to those containing the "
                                   "keywords in name or information."));
        // Each change of the text filters again at once, through the guarded refresh so that a
        // failure is shown to the user.
        m_search->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ActualiseGuarded(); });
        auto* clear = new ZeButton(this, ZeString("Clear"), Text("Clear"));
        clear->layoutRatio.x = 0;
        clear->SetHelp(ZeString("<name>Clear</name> button deletes all text in the search field."));
        searchRow->AddControl(clear);
        clear->clickEvent.AddHandler(this,
                                     [this](ZeControlEventArgs&)
                                     {
                                         m_search->SetText(ZeString());
                                         // Refreshes explicitly, so that clearing the filter does
                                         // not depend on SetText raising the change event.
                                         Actualise();
                                     });

        auto* infoRow = new ZeSideLayout(this, 3);
        m_info = ZeEdit::ZeEdit_MultiLine(this, ZeString("info"), ZeString(), false);
        // Read-only, since the text follows the selected preset; changes go through the "Edit"
        // caption button and EditPresetInfo.
        m_info->SetReadOnly(true);
        m_info->SetCaption(ZeString("Preset information"), 1);
        m_info->flags.collapsable = true;
        m_info->SetCollapsed(ZeBoolBinding::Value(true));
        m_info->minimalClientSize.height = 80;
        m_info->SetHelp(ZeString("<name>Preset information</name> field contains optional information about the "
                                 "preset, which you can edit when creating or renaming the preset."));
        infoRow->AddControl(m_info);
        AddCaption(m_info, "Edit", Text("Edit"), nullptr)
            ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { EditPresetInfo(); });
    }
    // Done last, when all controls exist, so that the keyboard starts in the preset list and not
    // in the search field.
    m_list->SetFocus();
}

// [SECTION] Folder nodes

void ZePresetBrowser::BuildFolderNodes(Node* node, ZeXMLElement* element)
{
    // Each node points at its folder's element without owning it. Captions, selection and moves
    // rely on this link, so the nodes have to be rebuilt when folder elements are removed.
    node->element = element;
    const bool secret = ZePresetManager::GetSecretFeatures();
    ZeXMLSubItemIterator folders;
    // Visits the folders directly below the element; deeper ones are reached by the recursion,
    // which gives each level of the data its own level of nodes.
    folders.Start(*element, ZeString(ze::detail::kFolderElement));
    while (folders.Next())
    {
        ZeXMLElement* folder = folders.GetCurrent();
        const ZeString name = folder->GetRequiredAttribute(ZeHashedString(ZeString("Name"))).ToString();
        // Skipped before a node is made, so everything below a randomizer folder is left out as
        // well. SelectPreset falls back to the root for presets in such folders.
        if (!secret && IsRandomizerName(name))
            continue;
        // The child is attached before its own folders are read, so a failure deeper down leaves
        // it within the tree that the caller cleans up and not as a stray node.
        Node* child = node->AddFolder(new Node());
        child->name = name;
        BuildFolderNodes(child, folder);
    }
    // Stable sort by name, ignoring case; equal names keep their document order.
    ZeArray<ZeTreeControlItem*>& children = node->children;
    for (int32_t i = 1; i < children.Count(); ++i)
    {
        ZeTreeControlItem* moving = children[i];
        // Refers to the name inside the node and not to the array slot, so it stays valid while
        // the loop below overwrites slot i.
        const ZeString& name = static_cast<Node*>(moving)->name;
        int32_t j = i;
        // The strict comparison makes the sort stable, since an equal name stops the shifting.
        // "pads", "Bass", "bass" becomes "Bass", "pads", "bass" after the first round and "Bass",
        // "bass", "pads" after the second.
        while (j > 0 && static_cast<Node*>(children[j - 1])->name.CompareNoCase(0, name, 0, 2147483647) > 0)
        {
            children[j] = children[j - 1];
            --j;
        }
        children[j] = moving;
    }
    // The sort moved pointers in the array alone; this call brings the links between the nodes
    // back in line with the new order.
    node->RelinkChildren();
}

void ZePresetBrowser::CountFolderPresets(const ZeXMLElement& element, const ZeSearchFilter* filter, int32_t& total,
                                         int32_t& matching)
{
    // The search is built for this one answer and dropped, so each call walks the whole subtree.
    // To get counts for many folders, count once and ask Of, as UpdateFolderCaptions does.
    ze::detail::PresetSearch search(filter);
    const ze::detail::PresetSearch::Counts counts = search.Count(element);
    total = counts.total;
    matching = counts.matching;
}

void ZePresetBrowser::UpdateFolderCaptions(Node* node, const ZeSearchFilter* filter)
{
    if (!node || !node->element)
        return;
    ze::detail::PresetSearch search(filter);
    // One pass counts all folders below the node, and ApplyFolderCaptions then merely looks them
    // up. Counting anew for each node would walk deep folders once per level.
    search.Count(*node->element);
    ApplyFolderCaptions(node, search);
}

void ZePresetBrowser::ApplyFolderCaptions(Node* node, const ze::detail::PresetSearch& search)
{
    if (!node || !node->element)
        return;
    // The top node was never given a name, so it gets a fixed one here.
    const ZeString name = node->parent ? node->name : ZeString("Root");
    ze::detail::PresetSearch::Counts counts = search.Of(node->element);
    // The counts are a local copy, so the subtraction changes the root's caption and leaves the
    // stored values alone. With 50 presets in all and 8 in a randomizer folder the root shows 42,
    // while that folder's own node, where there is one, still shows 8.
    if (!node->element->GetParent())
    {
        // The randomizer folders of the top level do not count for the whole tree.
        for (const char* hidden : {ZePresetManager::kRandomizerFolder, ZePresetManager::kRandomizerMultiFolder})
        {
            ZeXMLElement* folder = node->element->FindSubItemByAttribute(
                ZeString(ze::detail::kFolderElement), ZeString("Name"), ZeVariant(ZeString::FromUTF8(hidden)));
            if (!folder)
                continue;
            const ze::detail::PresetSearch::Counts below = search.Of(folder);
            counts.total -= below.total;
            counts.matching -= below.matching;
        }
    }
    // With a filter the caption gives matches and total, as in "Bass (3 of 12)"; without one it
    // gives the total alone, as in "Bass (12)".
    const ZeString text = search.filter ? ZeFormatter("<p singleline=1>{0} <alpha value=120><i>({1} of {2})")
                                              .AddString(name)
                                              .AddInteger(counts.matching)
                                              .AddInteger(counts.total)
                                              .GetText()
                                        : ZeFormatter("<p singleline=1>{0} <alpha value=120><i>({1})")
                                              .AddString(name)
                                              .AddInteger(counts.total)
                                              .GetText();
    // The text is parsed again only when it differs from the last one applied, which matters
    // because this runs for each folder at each refresh. The other two tests cover content that is
    // missing or no longer holds formatted text.
    if (text != node->captionSource || !node->content.Get() || !node->content.Get()->GetSTML())
    {
        node->content.Edit().SetSTMLText(text);
        node->captionSource = text;
    }
    for (ZeTreeControlItem* child : node->children)
        ApplyFolderCaptions(static_cast<Node*>(child), search);
}

void ZePresetBrowser::RebuildFolderTree()
{
    // Pending and moved presets are remembered by pointers or positions of the old state, so both
    // are dropped before anything can act on them.
    m_pendingPreset = nullptr;
    m_moved = MovedRow{};
    // The current node goes back to the root before Clear, so that the tree does not keep a
    // selected folder that is about to vanish.
    m_tree->MakeCurrent(m_tree->GetRootNode());
    m_tree->Clear();
    // Clear disposed of the nodes, so both members are emptied at once; ReselectFolder and
    // SelectPreset test them for null before use.
    m_root = nullptr;
    m_displayed = nullptr;
    Invalidate();
    m_root = new Node();
    // Unlike in BuildControls, the tree takes the root before the folders are added, so a failure
    // in BuildFolderNodes leaves no node without an owner and needs no clean-up here.
    m_tree->SetRoot(m_root, true);
    BuildFolderNodes(m_root, &m_manager->GetTree());
    if (autoOpen)
        m_tree->CloseFirstLevel();
    m_tree->Actualise();
    // Comes after the tree's own refresh, so that the list is filled from the new nodes.
    Actualise();
}

void ZePresetBrowser::SelectPreset(ZeXMLElement* preset)
{
    if (!preset || !m_root)
        return;
    ZeXMLElement* folder = preset->GetParent();
    // Climbs to the nearest enclosing folder and stops at the element without a parent, which
    // stands for the root. A preset inside some other element is thus found under the folder
    // around that element.
    while (folder && folder->GetParent() && !folder->GetName().EqualsNoCase(ZeString(ze::detail::kFolderElement)))
        folder = folder->GetParent();
    // The root node is compared first and its children are searched after it, so a preset at the
    // top level needs no walk through the tree.
    Node* node = m_root->element == folder ? m_root : nullptr;
    if (!node)
        for (ZeTreeControlItem* child : m_root->children)
            if ((node = Node::FindNodeOfRecord(static_cast<Node*>(child), folder)) != nullptr)
                break;
    // A folder without a node, such as a hidden randomizer folder, selects the root instead.
    m_tree->MakeCurrent(node ? node : m_root);
    // The list must show the new folder before the row is looked up; otherwise the search would
    // run over the rows of the previous one.
    Actualise();
    const int32_t row = m_list->FindRowOfElement(preset);
    // The preset may have no row, for instance when the search text or the favourites switch hides
    // it; the folder is then selected without a preset.
    if (row >= 0)
        m_list->SelectIndex(row, false);
}

void ZePresetBrowser::ReselectFolder()
{
    // Returns the tree to the folder whose presets the list shows. After a rebuild m_displayed is
    // null until a refresh sets it, and the current folder is then left as it is.
    if (m_displayed && m_tree->GetCurrent() != m_displayed)
        m_tree->MakeCurrent(m_displayed);
    Actualise();
}

void ZePresetBrowser::MoveSelectedPresetToFolder(Node* node)
{
    const int32_t index = m_list->GetSelection();
    ZeXMLElement* preset = m_list->GetPresetElement(index);
    // All conditions are tested before the preset is detached, so a move that cannot be completed
    // leaves the tree as it was.
    if (!preset || !node || !node->element || !preset->GetParent())
        return;
    Guarded(true,
            [&]
            {
                // Detaching comes first, as an element can hang under one parent only. Between the
                // two calls the preset belongs to no folder and is held by the local pointer
                // alone.
                preset->GetParent()->DetachSubItem(preset);
                node->element->AppendSubItem(preset);
                // Comes last because Save may rebuild the folder tree, after which the node passed
                // in no longer exists.
                Save();
            });
}

void ZePresetBrowser::ActualiseGuarded()
{
    // A refresh that repairs names saves; a failed save is reported here, as by any handler.
    Guarded(true, [&] { Actualise(); });
}

void ZePresetBrowser::Save()
{
    // Saving normalises the tree, which flattens the online exchange folder: when that removed
    // folders, the nodes that pointed at them are built again.
    ZeXMLElement& tree = m_manager->GetTree();
    const ZeString folder(ze::detail::kFolderElement);
    // Counted before the manager saves, to be compared afterwards. When the manager's Save throws,
    // the comparison is skipped and the exception goes to the caller.
    const int32_t folders = tree.CountSubItemsRecursive(folder);
    m_manager->Save();
    // The same number of folders is taken to mean that none was removed, so the nodes still point
    // at living elements and the user's open folders and selection can stay.
    if (tree.CountSubItemsRecursive(folder) == folders)
        return;
    // During a refresh the nodes are in use, and RebuildFolderTree itself ends in Actualise, so
    // rebuilding now would pull the tree from under the running refresh and start a second one
    // inside it. The flag puts the rebuild off instead.
    if (m_actualising)
        m_rebuildPending = true;
    else
        RebuildFolderTree();
}
