// The item selector of the device categorizer: building, the list's rebuild and search, the
// entry choices, the buttons, the options menu and the flag change of the selected item.
#include "dialogs/presets/ZeCategorizerItemSelector.h"

#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/search/ZeSearchPattern.h"
#include "dialogs/presets/ZeCategorizerFlagsPanel.h"
#include "dialogs/presets/ZeCategorizerItemList.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeCategorizer.h"

#include <algorithm>

namespace
{
constexpr uint8_t kTextFlags = 24;

struct ButtonSpec
{
    const char* id;
    int32_t icon;
    int32_t size; // 0: no size hint
    const char* help;
};

// The rows are added to the button row in this order. The constructor picks the click handler by
// id, and an id it does not know gets the options menu, as "Images" does.
const ButtonSpec kButtons[] = {
    {"Favourite", 109, 0,
     "<name><img icon=heartfull> Favourite</name> button toggles the 'favourite' indicator for selected device."},
    {"Randomize", 112, 32,
     "<name><img icon=Randomize> Randomize</name> button selectes a random device and a its random preset if "
     "available."},
    {"Prev", 9, 16, "<name><img icon=LeftTriangle> Previous</name> button selectes previous device."},
    {"Next", 8, 16, "<name><img icon=RightTriangle> Next</name> button selectes next device."},
    {"Images", 115, 16,
     "<name>Menu</name> button displays a menu with additional options.<p><p><value>Search in device info</value> "
     "option makes the search engine look into the information about each device too, not just the name. This "
     "requires more CPU power."},
};

ZeContentPtr IconContent(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, kTextFlags);
    return content;
}

// The folder part of an item name: before its last "\" or "/".
ZeString FolderOf(const ZeString& name)
{
    // "Synths\Bass\Sub.abc" gives "Synths\Bass", and a name without a separator gives an empty
    // folder. The "/" counts only when there is no "\", as in FileTitleOf.
    int32_t slash = name.ReverseFindChar(u'\\', name.Length());
    if (slash < 0)
        slash = name.ReverseFindChar(u'/', name.Length());
    return slash < 0 ? ZeString() : name.Mid(0, slash);
}

// Equal over the shorter of the two lengths, ignoring case.
bool SharesPrefixNoCase(const ZeString& a, const ZeString& b) noexcept
{
    // Works in both directions: the folder "Pads" matches the item "Pads\Warm.abc" because only
    // four characters are compared. An empty string matches everything, so an empty folder path
    // filters nothing and an empty item name never moves the tree.
    return a.CompareNoCase(0, b, 0, std::min(a.Length(), b.Length())) == 0;
}
} // namespace

// [SECTION] Folder tree

ZeCategorizerFolderTree::ZeCategorizerFolderTree(ZeControl* parent, const ZeString& id, ZeCategorizer* categorizer)
    : ZeDirectoryTree(parent, id, categorizer->GetFolder(), false, false)
    , m_categorizer(categorizer)
{
}

// The count is asked for with the relative path, while the root shows "All" in place of its folder
// name. The name is encoded first, so that special characters in a folder name are not read as
// markup.
ZeString ZeCategorizerFolderTree::GetNodeCaption(const ZeString& name, const ZeString& relativePath, bool isRoot) const
{
    const int32_t count = m_categorizer->CountPresetsInFolder(relativePath);
    ZeString shown = isRoot ? ZeString("All") : name;
    shown.EncodeEntities();
    return ZeFormatter("<p singleline=1>{0} <alpha value=120><i>({1})").AddString(shown).AddInteger(count).GetText();
}

ZeContentPtr ZeCategorizerFolderTree::GetNodeContent(ZeTreeControlItem* node)
{
    auto* folder = static_cast<ZeDirectoryTreeDynamic*>(node);
    const bool isRoot = folder == GetRootNode();
    const ZeString relative = GetRelativePathOf(folder);
    ZeContentPtr content(ZeString(), kTextFlags);
    content.Edit().SetSTMLText(GetNodeCaption(ZeFile::GetFileName(folder->GetPath()), relative, isRoot));
    return content;
}

// [SECTION] Building

ZeCategorizerItemSelector::ZeCategorizerItemSelector(ZeControl* parent, const ZeString& id, ZeCategorizer* categorizer,
                                                     ZeCategoryState* viewState, ZeCategoryState* deviceState,
                                                     bool stacked)
    : ZeControl(parent, id)
    , m_deviceState(deviceState)
    , m_viewState(viewState)
    , m_categorizer(categorizer)
{
    // The panels bind to plain bool members, while the view state holds numbers. The values are
    // copied in here and copied back by the panels' change handlers, so both directions are needed
    // for the state to follow.
    m_collapseCategories = viewState->CollapseCategories != 0;
    m_collapseTree = viewState->CollapseTree != 0;

    auto* first = new ZeSideLayout(this, stacked ? 2 : 0);
    auto* categories = new ZeCollapsiblePanel(this, ZeString("Categories"), ZeString("Categories"), stacked ? 0 : 3,
                                              stacked ? 2 : 0, nullptr, nullptr, false, false);
    categories->BindCollapsed(ZeBoolBinding::Outside(&m_collapseCategories));
    categories->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                       { m_viewState->CollapseCategories = m_collapseCategories ? 1 : 0; });
    // The flags panel edits the view state, which decides what is listed. The device state is
    // written elsewhere, in OnChangeItemFlag.
    m_flagsPanel = new ZeCategorizerFlagsPanel(categories->container, id, categorizer, viewState);
    categories->container->SetOverlayControl(m_flagsPanel);
    m_flagsPanel->FlagChangeRequest.AddHandler(this, &ZeCategorizerItemSelector::OnChangeItemFlag);
    // A changed flag or favourites switch changes which items pass the filter, so the whole list
    // is refreshed.
    m_flagsPanel->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Actualise(); });
    first->AddControl(categories);

    // Without a tree m_tree stays null, and the methods that use it test for that.
    if (categorizer->IsTreeEnabled())
    {
        auto* second = new ZeSideLayout(this, 0);
        auto* treePanel =
            new ZeCollapsiblePanel(this, ZeString("Tree"), ZeString("Tree"), 3, 0, nullptr, nullptr, false, false);
        treePanel->BindCollapsed(ZeBoolBinding::Outside(&m_collapseTree));
        treePanel->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                          { m_viewState->CollapseTree = m_collapseTree ? 1 : 0; });
        m_tree = new ZeCategorizerFolderTree(treePanel->container, ZeString("Tree"), categorizer);
        m_tree->minimalClientSize.width = 180;
        treePanel->container->SetOverlayControl(m_tree);
        // The stored folder is selected without notification and before the handler is attached.
        // OnFolderSelected rebuilds the list, which needs m_list and m_search, and neither exists
        // yet at this point.
        m_tree->SelectRelativePath(viewState->SelectedTree, false);
        m_tree->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnFolderSelected(); });
        second->AddControl(treePanel);
    }

    m_list = new ZeCategorizerItemList(this, ZeString("ListBox"), categorizer);
    // No list behaviour flag, but the list still owns (and deletes) its model of entries.
    m_list->listFlags &= ZeListControl::kOwnsModel;
    m_list->EntryClickedEvent.AddHandler(this, [this](ZeControlEventArgs& args)
                                         { OnEntryClicked(static_cast<int32_t>(args.code)); });
    SetOverlayControl(m_list);

    auto* buttons = new ZeSideLayout(this, 3);
    for (const ButtonSpec& spec : kButtons)
    {
        auto* button = new ZeButton(this, ZeString::FromUTF8(spec.id), IconContent(spec.icon));
        if (spec.size > 0)
            button->minimalClientSize = ZeSize{spec.size, spec.size};
        button->SetHelp(ZeString::FromUTF8(spec.help));
        buttons->AddControl(button);
        // The handler is chosen by comparing the id, so renaming a button in kButtons without
        // changing it here would connect it to the options menu.
        const ZeString name = button->id;
        if (name == "Favourite")
            button->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnFavouriteClick(); });
        else if (name == "Randomize")
        {
            m_randomize = button;
            button->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRandomizeClick(); });
        }
        else if (name == "Prev")
            button->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnPrevClick(); });
        else if (name == "Next")
            button->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnNextClick(); });
        else
            button->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMenuClick(); });
    }

    auto* searchRow = new ZeSideLayout(this, 3);
    m_search = new ZeEdit(this, ZeString("Search"), ZeString(), false);
    m_search->SetHelp(ZeString("<name>Search</name> filters the list of available devices to those containing the "
                               "keywords in their name or information fields."));
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("Search"), kTextFlags), m_search);
    // The list is filtered again at each change of the text, without waiting for Return.
    m_search->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Actualise(); });
    auto* clear = new ZeButton(this, ZeString("Clear"), IconContent(kZeIconDelete));
    clear->SetHelp(ZeString("<name>Clear</name> button deletes all text in the search field."));
    clear->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnClearClick(); });
    searchRow->AddControl(clear);

    auto* spacerRow = new ZeSideLayout(this, 3);
    auto* spacer = new ZeControl(this, ZeString("8"));
    spacer->minimalClientSize = ZeSize{8, 8};
    spacerRow->AddControl(spacer);

    // Comes last because it reads the search field, the tree and the list created above.
    RebuildList();
}

// [SECTION] The list

void ZeCategorizerItemSelector::Actualise()
{
    // Rebuilds the list while keeping the selected item. Errors end here in the log, so they do
    // not reach the event handlers and the clip update that call this.
    try
    {
        Invalidate();
        // Taken as a string before the rebuild, because RebuildList deletes the entries and resets
        // the selection. The item is then looked up again by this name.
        const ZeString selected = GetSelectedItemName();
        RebuildList();
        SelectItemByName(selected, true);
        ActualiseSelectedFlags();
    }
    catch (...)
    {
        ZeLogSystemException("ZeCategorizerItemSelector::Actualise");
    }
}

// A change of the clip rectangle also refreshes the list, so this path runs the full filter again.
void ZeCategorizerItemSelector::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    Actualise();
}

// Sets the list up for text or images, filters the categorizer's items and creates new entries. It
// leaves nothing selected; callers that want to keep the selection save the name first and call
// SelectItemByName afterwards.
void ZeCategorizerItemSelector::RebuildList()
{
    const bool imageMode = m_categorizer->IsImagesEnabled() && m_viewState->ShowImages;
    if (imageMode)
    {
        // The stored count is limited here, so a value outside 1 to 8 in the state still gives a
        // usable grid. Three columns ask for a minimal width of 3 * 160 = 480.
        const int32_t columns = std::clamp(m_viewState->ImageColumns, 1, 8);
        m_list->minimalClientSize = ZeSize{columns * 160, 300};
        m_list->columnCount = columns;
        // Room for the picture and one and a half lines of title.
        ZeFont* font = GetFont();
        const auto* face = font ? font->GetFace() : nullptr;
        // Uses the larger of the two height measures so that no glyph is cut off, and 16 when
        // there is no font or face.
        const int32_t line =
            face ? std::max(face->GetAscent() + face->GetDescent(), static_cast<int32_t>(face->GetHeight())) : 16;
        m_list->itemOptions |= ZeItemControl::kItemHeightInPixels;
        // A line of 16 gives 104 + 24 = 128 pixels. The division is by whole numbers, so a line of
        // 15 gives 104 + 22 = 126.
        SetEntryHeight(104 + 3 * line / 2);
    }
    else
    {
        m_list->minimalClientSize = ZeSize{100, 0};
        m_list->columnCount = 1;
        // The pixel-height option must be taken back when leaving image mode, as the same list
        // object serves both modes. The cast is needed because the complement is computed as an
        // int.
        m_list->itemOptions &= static_cast<uint8_t>(~ZeItemControl::kItemHeightInPixels);
        SetEntryHeight(0);
    }
    m_list->imageMode = imageMode;

    // Has to run before the loop below, which skips items by their visible flag.
    m_categorizer->FilterByState(*m_viewState);
    ZeString query = m_search->GetText();
    // Spaces become "&" for the search parser, so "warm pad" is parsed as "warm&pad".
    query.ReplaceChar(u' ', u'&');
    ZeSearchFilter filter;
    filter.Parse(query);
    // An empty search field lists each item that passes the other tests, without asking the filter
    // at all.
    const bool searching = !m_search->GetText().IsEmpty();
    // The path of the selected folder, relative to the tree's root. It stays empty without a tree
    // or a current node, and an empty prefix lets every item through.
    const ZeString prefix =
        m_tree && m_tree->GetCurrent() ? m_tree->GetRelativePathOf(m_tree->GetCurrent()) : ZeString();

    m_list->ClearEntries();
    m_names.Clear();
    for (int32_t i = 0; i < m_categorizer->GetItemCount(); ++i)
    {
        ZeCategorizerItem* item = m_categorizer->GetItem(i);
        // The cheap tests come first, so hidden items and those of other folders never have their
        // information read.
        if (!item->visible || !SharesPrefixNoCase(item->name, prefix))
            continue;
        // The search sees the title without folder and extension, the same text the list displays.
        bool listed = !searching || filter.Match(ZeCategorizerListItem::FileTitleOf(item->name));
        if (!listed && m_searchInInfo)
        {
            try
            {
                // Reached only when the title did not match and the option is on, because fetching
                // the information costs time.
                m_categorizer->EnsureItemInfo(*item);
                const ZeDeviceInfo& info = item->info;
                listed = filter.Match(info.Info) || filter.Match(info.Author) || filter.Match(info.EMail) ||
                         filter.Match(info.WWW) || filter.Match(info.Requirements);
            }
            catch (const ZeException&)
            {
                // An item whose information cannot be read is left out of the search quietly.
            }
        }
        if (!listed)
            continue;
        auto* entry = new ZeCategorizerListItem(m_categorizer, item, imageMode);
        // m_names runs parallel to the list: name i belongs to entry i. SelectItemByName uses its
        // index directly on the list, so both must be filled and cleared together.
        m_names.Add(entry->GetDisplayName());
        m_list->AddEntry(entry);
    }
    m_list->Actualise();
}

void ZeCategorizerItemSelector::SetEntryHeight(int32_t height)
{
    // Returning early for an unchanged height avoids a needless layout of the list on each
    // rebuild.
    if (m_list->itemHeight == height)
        return;
    m_list->itemHeight = height;
    if (m_list->IsShown())
        m_list->Actualise();
}

void ZeCategorizerItemSelector::RebuildAndRepaint()
{
    RebuildList();
    Invalidate();
}

void ZeCategorizerItemSelector::ClearList()
{
    // Emptying the list first drops the selection, so Actualise finds no former name to restore
    // when it fills the list again.
    m_list->ClearEntries();
    m_names.Clear();
    Actualise();
}

// Selects the entry with the title of the given item name. With followTree the tree may first move
// to the item's folder; without it the current folder stays as it is.
void ZeCategorizerItemSelector::SelectItemByName(const ZeString& name, bool followTree)
{
    if (followTree && m_tree)
    {
        const ZeString current = m_tree->GetCurrent() ? m_tree->GetRelativePathOf(m_tree->GetCurrent()) : ZeString();
        // Moves the tree only when the item lies outside the current folder: with "Bass" current,
        // "Pads\Warm.abc" selects "Pads".
        if (!SharesPrefixNoCase(current, name))
        {
            m_tree->SelectRelativePath(FolderOf(name), false);
            // The folder was selected without notification, so the list has to be rebuilt by hand
            // before the search in m_names.
            RebuildList();
        }
    }
    const ZeString title = ZeCategorizerListItem::FileTitleOf(name);
    // The comparison ignores case and the first matching title is selected. Without a match the
    // selection stays as it is.
    for (int32_t i = 0; i < m_names.Count(); ++i)
        if (m_names[i].EqualsNoCase(title))
        {
            m_list->SelectIndex(i, false);
            return;
        }
}

ZeString ZeCategorizerItemSelector::GetSelectedItemName() const
{
    const ZeCategorizerItem* item = GetSelectedItem();
    return item ? item->name : ZeString();
}

ZeCategorizerItem* ZeCategorizerItemSelector::GetSelectedItem() const
{
    // With nothing selected GetEntry answers null, which callers receive as "no item".
    const ZeCategorizerListItem* entry = m_list->GetEntry(m_list->GetSelection());
    return entry ? entry->GetItem() : nullptr;
}

void ZeCategorizerItemSelector::ActualiseSelectedFlags()
{
    try
    {
        m_flagsPanel->ShowItemFlags(GetSelectedItem());
    }
    catch (...)
    {
        ZeLogSystemException("ZeCategorizerItemSelector::ActualiseSelectedFlags");
    }
}

// [SECTION] Choices

void ZeCategorizerItemSelector::FireSelection()
{
    // Shared end of every choice, by click or by button. The listeners run first and the flag
    // marks are updated after them, so the marks show the item that is selected once the listeners
    // are done.
    ZeControlEventArgs args;
    args.control = this;
    SelectionEvent.ExecuteImmediately(args);
    ActualiseSelectedFlags();
}

void ZeCategorizerItemSelector::SelectAndFire(int32_t index)
{
    m_list->SelectIndex(index, true);
    FireSelection();
}

void ZeCategorizerItemSelector::OnListClick(ZePoint listPoint)
{
    OnEntryClicked(m_list->GetItemAtPoint(listPoint));
}

void ZeCategorizerItemSelector::OnEntryClicked(int32_t index)
{
    // A point outside the entries may give an index that does not exist; such clicks are dropped
    // here.
    if (index < 0 || index >= m_list->GetEntryCount())
        return;
    // A press handled by the list has already selected the entry. This covers calls that arrive
    // through OnListClick.
    if (m_list->GetSelection() != index)
        m_list->SelectIndex(index, false);
    FireSelection();
}

void ZeCategorizerItemSelector::OnPrevClick()
{
    const int32_t n = m_list->GetEntryCount();
    if (n == 0)
        return;
    const int32_t c = m_list->GetSelection();
    // Steps back and wraps at the start: with 5 entries, index 3 gives 11 % 5 = 2 and index 0
    // gives 9 % 5 = 4, the last one.
    SelectAndFire((c + n - 1 + n) % n);
}

void ZeCategorizerItemSelector::OnNextClick()
{
    const int32_t n = m_list->GetEntryCount();
    if (n == 0)
        return;
    const int32_t c = m_list->GetSelection();
    // Starts at the first entry when nothing is selected and wraps from the last one back to 0.
    SelectAndFire(c < 0 ? 0 : (c + 1) % n);
}

void ZeCategorizerItemSelector::OnRandomizeClick()
{
    const int32_t n = m_list->GetEntryCount();
    if (n == 0)
        return;
    const uint64_t seed = ZeGlobalRandom::Step();
    // The low 16 bits of the random value are dropped before the remainder is taken. If 12 is left
    // and there are 5 entries, entry 2 is chosen.
    SelectAndFire(static_cast<int32_t>((seed >> 16) % static_cast<uint64_t>(n)));
    // Fired after the selection event on purpose: through ZeConnectDeviceMode the selection loads
    // the device, and this event then asks for a random preset.
    ZeControlEventArgs args;
    args.control = this;
    RandomizeEvent.ExecuteImmediately(args);
}

void ZeCategorizerItemSelector::OnFavouriteClick()
{
    const ZeString name = GetSelectedItemName();
    if (name.IsEmpty())
        return;
    // The item is looked up in the categorizer by name, its indicator is flipped and the
    // favourites are saved at once. The refresh afterwards rebuilds the entry, which adds or
    // removes the heart.
    if (ZeCategorizerItem* item = m_categorizer->FindItem(name))
    {
        item->favourite = item->favourite ? 0 : 1;
        m_categorizer->SaveFavourites();
    }
    Actualise();
}

void ZeCategorizerItemSelector::OnClearClick()
{
    m_search->SetText(ZeString());
    Actualise();
}

void ZeCategorizerItemSelector::OnFolderSelected()
{
    // Stored in the view state, from which the constructor selects the folder again.
    m_viewState->SelectedTree =
        m_tree && m_tree->GetCurrent() ? m_tree->GetRelativePathOf(m_tree->GetCurrent()) : ZeString();
    const ZeString selected = GetSelectedItemName();
    RebuildList();
    // The tree must not follow the old item here: it would jump back to that item's folder and
    // undo the choice just made.
    SelectItemByName(selected, false);
}

// [SECTION] Options menu and flag changes

void ZeCategorizerItemSelector::OnMenuClick()
{
    auto* menu = new ZeMenu(this, ZeString("Menu"));
    ZeMenuOwnerSlot::Hold(window ? window : this, menu);
    // Each option shows one of two icons, depending on whether it is on.
    constexpr int32_t kOn = 93;
    constexpr int32_t kOff = 92;
    if (m_categorizer->IsImagesEnabled())
    {
        menu->AddMenuItem(ZeString("Show images"), m_viewState->ShowImages ? kOn : kOff, kMenuShowImages);
        menu->AddMenuItem(ZeString("1 column"), m_viewState->ImageColumns == 1 ? kOn : kOff, 1);
        // The column items use their number of columns as the menu code. OnMenuSelect therefore
        // reads 1 to 99 as a column count, and the codes of the other options must stay outside
        // that range.
        for (int32_t v = 2; v <= 8; ++v)
            menu->AddMenuItem(ZeFormatter("{0} columns").AddInteger(v).GetText(),
                              m_viewState->ImageColumns == v ? kOn : kOff, v);
        menu->AddSeparator();
    }
    menu->AddMenuItem(ZeString("Search in device info"), m_searchInInfo ? kOn : kOff, kMenuSearchInfo);
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args) { OnMenuSelect(static_cast<int32_t>(args.code)); });
    menu->ShowAtCursor();
}

void ZeCategorizerItemSelector::Relayout()
{
    // RebuildList changes the list's minimal size, so it has to run before the minimal size of the
    // selector is computed again.
    RebuildList();
    UpdateMinimalSize(true);
    if (window)
        window->RequestRepaint();
}

void ZeCategorizerItemSelector::OnMenuSelect(int32_t value)
{
    if (value >= 1 && value <= 99)
    {
        m_viewState->ImageColumns = value;
        Relayout();
    }
    else if (value == kMenuShowImages)
    {
        m_viewState->ShowImages = m_viewState->ShowImages ? 0 : 1;
        Relayout();
    }
    else if (value == kMenuSearchInfo)
        m_searchInInfo = !m_searchInInfo;
}

// Answers Ctrl+Alt+Shift+click in the flags panel, which changes nothing itself. The flag is
// changed in the selected item, copied to the device state and written to the item's file; without
// a selected item the click has no effect.
void ZeCategorizerItemSelector::OnChangeItemFlag(ZeFlagChangeEventArgs& args)
{
    ZeCategorizerItem* item = GetSelectedItem();
    if (!item)
        return;
    try
    {
        m_categorizer->GetFlagName(args.category, args.flag);
        const uint64_t bit = uint64_t(1) << args.flag;
        // Requiring is toggled and forbidding always cleared, so an item never ends up with both
        // for this flag. For flag 1 (bit value 2), include 5 becomes 7, and a second click makes
        // it 5 again.
        item->state.include[args.category] ^= bit;
        item->state.exclude[args.category] &= ~bit;
        *m_deviceState = item->state;
        // The item's file is read first because SaveItemFile takes the loaded content together
        // with the changed item.
        ZeXMLElement content;
        m_categorizer->LoadItemFile(item->name, content);
        m_categorizer->SaveItemFile(*item, content);
        m_flagsPanel->Actualise();
        // The new flag can make the item fail the current filter. The list is therefore rebuilt,
        // and the marks are cleared if the item is no longer listed and selected.
        Actualise();
        ActualiseSelectedFlags();
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), kTextFlags), ZeString());
    }
}

// Connects a selector to the object that loads devices: a selection loads the device by name, and
// the randomize event then loads a random preset. Both objects are captured by address, so they
// must be alive whenever one of the events fires.
void ZeConnectDeviceMode(ZeCategorizerItemSelector& selector, ZeDeviceModeOwner& owner)
{
    ZeDeviceModeOwner* target = &owner;
    ZeCategorizerItemSelector* source = &selector;
    selector.SelectionEvent.AddHandler(target, [target, source](ZeControlEventArgs&)
                                       { target->LoadDevice(*source, source->GetSelectedItemName()); });
    selector.RandomizeEvent.AddHandler(target,
                                       [target, source](ZeControlEventArgs&) { target->LoadRandomPreset(*source); });
}
