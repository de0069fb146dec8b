// ZeMultiParameterManager: the window's construction, its rows, and the group actions.
#include "modulation/editors/ZeMultiParameterManager.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/lists/ZeListControl.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeClipboard.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "presets/ZeCurrentPreset.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <utility>

namespace
{
// One row: the multiparameter position it shows (renumbered after a move).
class ManagerRow final : public ZeListBoxItem
{
public:
    // A new row shows the multiparameter at its own place in the list; Rebuild creates the rows in
    // that order.
    explicit ManagerRow(int32_t shown)
        : position(shown)
    {
        hasCheckBox = 0;
    }
    // Equal to the row's index except between a drag and OnReordered, which reads the old
    // positions from here to learn what moved and then renumbers them.
    int32_t position;
    // The markup last put into the row's content, kept because GetRowText hands it out; RefreshRow
    // writes both together.
    ZeString source;
};

// The open managers, one per plug-in (GUI thread).
std::vector<std::pair<const ZeAudioPlugin*, ZeMultiParameterManager*>>& OpenManagers()
{
    // A static inside the function is built on first use, so the list is ready whatever the
    // initialisation order of other globals.
    static std::vector<std::pair<const ZeAudioPlugin*, ZeMultiParameterManager*>> managers;
    return managers;
}

ZeString Text(const char* latin1)
{
    return ZeString::FromLatin1(latin1);
}

void ShowError(ZeControl* over, const ZeString& message)
{
    ShowErrorBox(over, ZeContentPtr(message, 0), ZeString());
}

// Runs an action of the window, showing a ZeException's message in the error box over it; what
// the action changed before the failure stays.
template <class Action> void ShowingErrors(ZeControl* over, Action&& action)
{
    // Just ZeException becomes a box; other exceptions pass on to the caller. Guards inside the
    // action are already released when the box appears. A return within the action leaves the
    // action alone, so code after ShowingErrors still runs, which ProcessTemplate relies on.
    try
    {
        action();
    }
    catch (const ZeException& e)
    {
        ShowError(over, e.GetMessage());
    }
}

struct ButtonSpec
{
    // Null marks the end of a table row: places without an initialiser are zeroed.
    const char* caption;
    void (ZeMultiParameterManager::*action)();
    const char* help;
};
} // namespace

// Closes the windows that work on multiparameters before these are changed or moved. The manager's
// own actions must pass false, because Close deletes the manager and the action would go on in a
// destroyed object. With a null plugin the matcher step is skipped, and CloseAll receives the
// null.
void ZeCloseMultiParameterEditors(ZeAudioPlugin* plugin, bool closeManager)
{
    if (closeManager)
        ZeMultiParameterManager::Close(plugin);
    // The parameter matcher drives the targets of the multiparameters about to change.
    if (plugin != nullptr)
        ZePluginEditorKit::Get().CloseParameterMatcher(*plugin);
    ZeMultiParameterEditor::CloseAll(plugin);
}

// The plugin must not be null, as its multiparameter count is read here, while the opener may be.
// The rows are built before the selection is set, and the window enters OpenManagers as the last
// step, so Find cannot return one that is still under construction.
ZeMultiParameterManager::ZeMultiParameterManager(ZeControl* opener, ZeAudioPlugin* plugin, int32_t position)
    : ZeControl(ze::detail::DialogRootFor(opener), ZeString("MultiParameterManager"))
    , m_plugin(plugin)
{
    if (opener != nullptr)
        module = opener->module;
    controlType = 2;
    // The opener's window is preferred as owner; an opener without one serves itself, and without
    // an opener the owner is null.
    ZeControl* owner = opener != nullptr && opener->window != nullptr ? opener->window : opener;
    InitializeAsWindow(owner, Text("Manage multiparameters"));
    flags.saveSubControlState = false;
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());

    m_list = new ZeListControl(this, ZeString("List"));
    // Movable rows feed OnDragStart and OnReordered, and multiple selection feeds the group
    // actions through GetSelectedRows.
    m_list->listFlags |= ZeListControl::kItemMovable | ZeListControl::kMultiSelect;
    m_list->listFlags &= static_cast<uint8_t>(~ZeListControl::kSelectCurrentWhenNone);
    m_list->itemOptions |= ZeItemControl::kItemHeightInPixels;
    m_list->itemHeight = kRowHeight;
    const int32_t count = plugin->GetMultiParameterCount();
    // A plug-in with 8 multiparameters asks for 8 visible rows, one with 100 for 20.
    m_list->minVisibleRows = std::min(count, 20);
    SetOverlayControl(m_list);
    Rebuild();
    // A position outside the list, such as -1, opens the window without selecting or scrolling to
    // a row.
    if (position >= 0 && position < count)
    {
        m_list->SelectIndex(position, false);
        // Scrolls to a row 16 places earlier, so that rows before the selected one can be seen
        // too: position 40 scrolls to 24, position 5 to 0.
        m_list->ScrollToItem(std::max(0, position - 16));
    }
    // The two events frame a drag: the first stores the undo state while the old order still
    // holds, the second carries the new order over to the plug-in.
    m_list->ItemMovingEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDragStart(); });
    m_list->ItemMovedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnReordered(); });
    // A double click on a row, as Return on it, opens its settings (the click before it selected the row).
    m_list->ItemActivatedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnActivate(); });
    m_list->DoubleClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnActivate(); });

    auto* panel = new ZePanel(this, ZeString("GroupEditing"), true);
    panel->SetCaption(Text("Group editing"), 2);
    (new ZeSideLayout(this, 3))->AddControl(panel);
    // Must stay static, because the click handlers read this table long after the constructor has
    // returned. The first index is the button row in the panel, the second the button within it.
    static const ButtonSpec rows[3][6] = {
        {{"Set group", &ZeMultiParameterManager::SetGroup,
          "<name>Set group</name> button lets you set a group name to the selected set of multiparameters."},
         {"Copy", &ZeMultiParameterManager::CopySelected,
          "<name>Copy</name> button copies the selected multiparameters into the system clipboard."},
         {"Paste", &ZeMultiParameterManager::PasteSelected,
          "<name>Paste</name> button loads the selected multiparameters from the system clipboard."},
         {"Insert", &ZeMultiParameterManager::InsertEmpty,
          "<name>Insert</name> button inserts one empty multiparameter to the specified position if possible."},
         {"Delete", &ZeMultiParameterManager::DeleteSelected,
          "<name>Delete</name> button resets selected multiparameters and moves them to the end of the list."},
         {"Reset", &ZeMultiParameterManager::ResetSelected,
          "<name>Reset</name> completely wipes the selected multiparameters."}},
        {{"Current values > Defaults", &ZeMultiParameterManager::CurrentToDefaults,
          "<name>Current values -> Defaults</name> button sets the default value of all selected multiparameters "
          "according to their current values."},
         {"Defaults > Current values", &ZeMultiParameterManager::DefaultsToCurrent,
          "<name>Defaults -> Current values</name> button sets all multiparameters to their default values."}},
        {{"Save template", &ZeMultiParameterManager::SaveTemplate,
          "<name>Save template</name> button lets you save various settings of selected multiparameters into a "
          "file. You can then use the <reference>Process template</reference> button to apply these on different "
          "settings. It is for example useful to change visual properties and order of the multiparameters."},
         {"Process template", &ZeMultiParameterManager::ProcessTemplate,
          "<name>Process template</name> button lets you apply settings stored using <reference>Save "
          "template</reference> button onto the current set of mutliparameters, where the Group and Name "
          "parameters match. Note that all the multiparameters are checked for matches, not just the selected "
          "ones."}}};
    for (int32_t r = 0; r < 3; ++r)
    {
        const auto& row = rows[r];
        auto* layout = new ZeSideLayout(panel, 2);
        bool first = true;
        for (int32_t b = 0; b < 6; ++b)
        {
            const ButtonSpec& spec = row[b];
            // The second row has two buttons, so its loop ends at b = 2.
            if (spec.caption == nullptr)
                break;
            auto* button = new ZeButton(panel, Text(spec.caption), ZeContentPtr(Text(spec.caption), 24));
            button->SetHelp(Text(spec.help));
            if (first)
                button->minimalClientSize.height = 24;
            first = false;
            // The handler keeps the table place (a member pointer would not fit the event's room).
            const int32_t place = r * 6 + b;
            // The place is split again on a click: "Process template" has r = 2 and b = 1, so
            // place is 13, and 13 / 6 = 2 and 13 % 6 = 1 lead back to its entry.
            button->clickEvent.AddHandler(this, [this, place](ZeControlEventArgs&)
                                          { (this->*rows[place / 6][place % 6].action)(); });
            layout->AddControl(button);
        }
    }
    // From here on Find and Close can reach this window; the destructor takes the entry out again.
    OpenManagers().emplace_back(plugin, this);
}

// Removes the entry by window rather than by plug-in, so the list keeps no pointer to a destroyed
// manager, however it came to be deleted.
ZeMultiParameterManager::~ZeMultiParameterManager()
{
    auto& managers = OpenManagers();
    managers.erase(
        std::remove_if(managers.begin(), managers.end(), [this](const auto& entry) { return entry.second == this; }),
        managers.end());
}

// Returns null when the plug-in has no open manager. The pointer is good until Close or another
// deletion of the window, so it should not be kept.
ZeMultiParameterManager* ZeMultiParameterManager::Find(const ZeAudioPlugin* plugin) noexcept
{
    for (const auto& entry : OpenManagers())
        if (entry.first == plugin)
            return entry.second;
    return nullptr;
}

// Does nothing when no manager is open. Otherwise the window is hidden and closed before it is
// deleted, and its destructor removes it from OpenManagers. Pointers to the manager are invalid
// afterwards.
void ZeMultiParameterManager::Close(const ZeAudioPlugin* plugin)
{
    if (ZeMultiParameterManager* manager = Find(plugin))
    {
        manager->HideWindow();
        manager->CloseWindow();
        delete manager;
    }
}

// Works as a switch: when a manager is visible, it is closed and null is returned, so callers must
// accept null. One that exists but is hidden or has no size is replaced by a new window, built for
// the given position.
ZeMultiParameterManager* ZeMultiParameterManager::Open(ZeControl* parent, ZeAudioPlugin* plugin, int32_t position)
{
    ZeUndoStoreGuard undo(plugin);
    if (ZeMultiParameterManager* open = Find(plugin))
    {
        // Both values have to be read before Close, which deletes the window they come from.
        const ZeSize shown = open->GetShownSize();
        const bool visible = shown.width > 0 && shown.height > 0 && open->IsVisibleWithParents(true);
        Close(plugin);
        if (visible)
            return nullptr;
    }
    auto* manager = new ZeMultiParameterManager(parent, plugin, position);
    manager->ShowWindow();
    return manager;
}

// Replaces all rows with new ones, in contrast to Repaint, which refreshes the existing ones.
void ZeMultiParameterManager::Rebuild()
{
    const int32_t count = m_plugin->GetMultiParameterCount();
    ZeArray<ZeListItem*> items;
    for (int32_t i = 0; i < count; ++i)
        items.Add(new ManagerRow(i));
    m_list->SetItems(std::move(items), true);
    // A second pass is needed because RefreshRow fetches its item from the list, so the items must
    // have been handed over first.
    for (int32_t i = 0; i < count; ++i)
        RefreshRow(i);
}

// Writes the colour cell and label of one row. The multiparameter is looked up by the row's stored
// position, not by the row index, so positions must be renumbered before a repaint. A missing row
// or multiparameter leaves everything as it was.
void ZeMultiParameterManager::RefreshRow(int32_t row)
{
    auto* item = static_cast<ManagerRow*>(m_list->GetItem(row));
    if (item == nullptr)
        return;
    ZeMultiParameter* multi = ZePluginModulation(*m_plugin).GetMultiParameter(item->position);
    if (multi == nullptr)
        return;
    // The top byte is set to FF whatever GUIColor holds there: 0x00336699 becomes 0xFF336699.
    const ZeString colour = ZeColor::FromUInt32(0xFF000000u | multi->GUIColor).ToHexString();
    ZeString text = ZeFormatter(Text("<tr><td width=20 border=1 borderalpha=0 fill=\"{0}\"><td><p singleline=1>"))
                        .AddString(colour)
                        .GetText();
    text.Append(multi->GetLabel(true, true));
    ZeContentPtr content;
    content.Edit().SetSTMLText(text);
    item->content = content;
    item->source = text;
    m_list->InvalidateItem(row);
}

// Gives the row's markup, tags included, or an empty string when there is no such row.
ZeString ZeMultiParameterManager::GetRowText(int32_t row) const
{
    const auto* item = static_cast<const ManagerRow*>(m_list->GetItem(row));
    return item != nullptr ? item->source : ZeString();
}

// Rows keep their items and positions here; just their text and colour are read again from the
// multiparameters.
void ZeMultiParameterManager::Repaint()
{
    for (int32_t i = 0; i < m_list->GetCount(); ++i)
        RefreshRow(i);
    Invalidate();
}

// One flag per row. The group actions use the index directly as a multiparameter index, which
// holds because positions match rows outside a drag. With nothing selected the flags are all
// false, but the vector still has the full length.
std::vector<bool> ZeMultiParameterManager::GetSelectedRows() const
{
    std::vector<bool> selected(static_cast<size_t>(m_list->GetCount()), false);
    for (int32_t i = 0; i < m_list->GetCount(); ++i)
        selected[static_cast<size_t>(i)] = m_list->GetItem(i)->IsSelected();
    return selected;
}

// [SECTION] reordering ---------------------------------------------------------------------------------

void ZeMultiParameterManager::OnDragStart()
{
    // Further start events of the same drag are ignored until OnReordered clears the flag, so they
    // cannot store a half-moved state.
    if (m_moving)
        return;
    // One drag is one undo step: the snapshot before the first move.
    {
        ZeUndoStoreGuard undo(m_plugin);
    }
    m_moving = true;
}

void ZeMultiParameterManager::OnReordered()
{
    ShowingErrors(this,
                  [&]
                  {
                      // Cleared before anything that can throw; otherwise a failed reorder would
                      // leave the next drag without its undo state.
                      m_moving = false;
                      const int32_t count = m_list->GetCount();
                      std::vector<int32_t> order(static_cast<size_t>(count));
                      bool moved = false;
                      for (int32_t i = 0; i < count; ++i)
                      {
                          auto* row = static_cast<ManagerRow*>(m_list->GetItem(i));
                          // order[i] is the old index of the multiparameter now at place i.
                          // Dragging the first of three rows to the end leaves the positions 1, 2,
                          // 0, so order is {1, 2, 0}, and the rows are then renumbered 0, 1, 2.
                          order[static_cast<size_t>(i)] = row->position;
                          moved = moved || row->position != i;
                          row->position = i;
                      }
                      // A row dropped where it started leaves the order as it was, so open editors
                      // stay open.
                      if (!moved)
                          return;
                      ZeCloseMultiParameterEditors(m_plugin, false);
                      ZePluginModulation(*m_plugin).ReorderMultiParameters(order);
                      RefreshPlugin(false);
                      // Comes after the reorder because the rows are already renumbered and now
                      // read their labels from the new places.
                      Repaint();
                  });
}

void ZeMultiParameterManager::OnActivate()
{
    // A double click can arrive without a selected row, so the index is checked before the row is
    // used.
    const int32_t row = m_list->GetSelection();
    if (row < 0 || row >= m_list->GetCount())
        return;
    ZePluginEditorKit::ModulationAction action = ZePluginEditorKit::ModulationAction::MultiParameterSettings;
    ZeAudioPluginEditor::Of(m_plugin)->OnModulationMenuAction(
        action, -1, static_cast<ManagerRow*>(m_list->GetItem(row))->position, -1);
}

// [SECTION] the group actions --------------------------------------------------------------------------

void ZeMultiParameterManager::SetGroup()
{
    ShowingErrors(this,
                  [&]
                  {
                      const std::vector<bool> selected = GetSelectedRows();
                      ZeString group;
                      // The dialog starts with the group of the last selected row: with rows 2 and
                      // 5 selected it shows that of row 5. Without a selection it starts empty.
                      for (int32_t i = 0; i < static_cast<int32_t>(selected.size()); ++i)
                          if (selected[static_cast<size_t>(i)])
                              group = ZePluginModulation(*m_plugin).GetMultiParameter(i)->Group;
                      // Cancelling leaves before the undo step is stored and before any editor is
                      // closed.
                      if (!EditDialog(this, Text("Set group for selected multiparameters"), group))
                          return;
                      ZeUndoStoreGuard undo(m_plugin);
                      ZeCloseMultiParameterEditors(m_plugin, false);
                      for (int32_t i = 0; i < static_cast<int32_t>(selected.size()); ++i)
                          if (selected[static_cast<size_t>(i)])
                              ZePluginModulation(*m_plugin).GetMultiParameter(i)->Group = group;
                      RefreshPlugin(false);
                      Repaint();
                  });
}

// Fills the set with one MP entry per selected row, in list order. With no selection the set has
// its name but no entries, which PasteSet accepts and loads nothing from.
void ZeMultiParameterManager::BuildCopy(ZeXMLElement& set) const
{
    set.Clear();
    set.SetName(ZeString("MultiParameterSet"));
    const std::vector<bool> selected = GetSelectedRows();
    int32_t first = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(selected.size()); ++i)
    {
        if (!selected[static_cast<size_t>(i)])
            continue;
        if (first < 0)
            first = i;
        ZeXMLElement* mp = set.AddSubItem(ZeString("MP"));
        // Indices are relative to the first selected row, so the gaps survive: rows 4, 6 and 7 are
        // stored as 0, 2 and 3, and pasting at row 10 fills 10, 12 and 13.
        mp->SetAttribute(ZeHashedString(ZeString("Index")), ZeVariant(i - first));
        // StoreLocked serves both directions: with kSaving it fills mp here, and with flags of 0
        // in PasteSet it loads from it.
        ZeStoreContext saving{ZeStoreContext::kSaving, mp};
        ZePluginModulation(*m_plugin).GetMultiParameter(i)->StoreLocked(saving, true);
    }
}

void ZeMultiParameterManager::CopySelected()
{
    ShowingErrors(this,
                  [&]
                  {
                      ZeXMLElement set;
                      BuildCopy(set);
                      ZeClipboard::SetXML(set, GetModifierKeys() != 0);
                  });
}

void ZeMultiParameterManager::PasteSelected()
{
    ShowingErrors(this,
                  [&]
                  {
                      ZeXMLElement set;
                      // If reading the clipboard throws, PasteSet is not reached and no
                      // multiparameter is touched.
                      ZeClipboard::GetXML(set);
                      PasteSet(set);
                  });
}

void ZeMultiParameterManager::PasteSet(ZeXMLElement& set)
{
    const int32_t count = m_list->GetCount();
    // Without a selection the paste starts at row 0.
    const int32_t base = std::max(0, m_list->GetSelection());
    // Everything is checked before anything loads: a set that is not one, or an entry without its
    // index, leaves every multiparameter as it was. Entries that land past the last multiparameter
    // are left out; the others load.
    std::vector<std::pair<ZeXMLElement*, int32_t>> targets;
    if (set.GetName() != ZeString("MultiParameterSet"))
        throw ZeException("", "Value doesn't have correct format.", ZeErrorCode::General);
    for (ZeXMLElement* mp = set.GetFirstSubItem(); mp != nullptr; mp = mp->GetNext())
    {
        if (mp->GetName() != ZeString("MP"))
            continue;
        // With base 5 an Index of 2 lands on row 7. The index comes from outside and may be
        // negative, so the row is tested at both ends before it is used.
        const int32_t row = base + mp->GetRequiredAttribute(ZeHashedString(ZeString("Index"))).ToInt();
        if (row >= 0 && row < count)
            targets.emplace_back(mp, row);
    }
    // Stored after the checks above, so a rejected set adds no undo step, and before the current
    // preset is replaced.
    ZeUndoStoreGuard undo(m_plugin);
    // The pasted settings are no longer the loaded preset.
    m_plugin->GetPluginPresetManager().GetCurrentPreset() = ZeCurrentPreset();
    ZeCloseMultiParameterEditors(m_plugin, false);
    for (const auto& [mp, row] : targets)
    {
        ZeMultiParameter* multi = ZePluginModulation(*m_plugin).GetMultiParameter(row);
        ZeStoreContext loading{0, mp};
        multi->StoreLocked(loading, true);
        multi->ApplyValue(true, true);
    }
    // Done once after the loop, when all pasted multiparameters have their new settings.
    m_plugin->GetMultiParameters()->UpdateActive();
    RefreshPlugin(true);
    Repaint();
    m_plugin->FlushParameterReplacementLog(false, ZeString());
}

// Looks for an unused multiparameter from the end of the list upwards and moves it to the current
// row, so the unused one nearest the end is taken. Rows up to and including the current one are
// not searched.
void ZeMultiParameterManager::InsertEmpty()
{
    ShowingErrors(this,
                  [&]
                  {
                      ZeUndoStoreGuard undo(m_plugin);
                      const int32_t count = m_plugin->GetMultiParameterCount();
                      const int32_t current = std::max(0, m_list->GetSelection());
                      for (int32_t i = count - 1; i > current; --i)
                      {
                          if (ZePluginModulation(*m_plugin).GetMultiParameter(i)->IsInUse())
                              continue;
                          // The editors are closed once a free place is found, so they stay open
                          // when the search ends in the message below.
                          ZeCloseMultiParameterEditors(m_plugin, false);
                          m_plugin->GetMultiParameters()->MoveTo(i, current);
                          RefreshPlugin(false);
                          Repaint();
                          return;
                      }
                      ShowError(this, Text("Sorry, there are no more empty multiparameters left."));
                  });
}

// Resets the selected multiparameters and gathers them at the end in their old relative order.
// Going from the last row up, each one goes one place before the previous. With five rows and 1
// and 3 selected, order runs from 0 1 2 3 4 through 0 1 2 4 3 to 0 2 4 1 3.
void ZeMultiParameterManager::DeleteSelected()
{
    ShowingErrors(this,
                  [&]
                  {
                      ZeUndoStoreGuard undo(m_plugin);
                      ZeCloseMultiParameterEditors(m_plugin, false);
                      const int32_t current = m_list->GetSelection();
                      const std::vector<bool> selected = GetSelectedRows();
                      const int32_t count = static_cast<int32_t>(selected.size());
                      std::vector<int32_t> order(static_cast<size_t>(count));
                      for (int32_t i = 0; i < count; ++i)
                          order[static_cast<size_t>(i)] = i;
                      int32_t target = count - 1;
                      for (int32_t row = count - 1; row >= 0; --row)
                      {
                          if (!selected[static_cast<size_t>(row)])
                              continue;
                          // row is still a valid index here, because nothing moves in the plug-in
                          // until the loop has finished.
                          ZePluginModulation(*m_plugin).GetMultiParameter(row)->Reset();
                          // The entry of row goes to the target place; the entries between close up.
                          order.erase(std::find(order.begin(), order.end(), row));
                          // The erase leaves count - 1 entries, so the first insertion, at count -
                          // 1, appends.
                          order.insert(order.begin() + std::min(target, static_cast<int32_t>(order.size())), row);
                          --target;
                      }
                      // Uses the same meaning as OnReordered: each entry is the old index of what
                      // comes to that place.
                      ZePluginModulation(*m_plugin).ReorderMultiParameters(order);
                      RefreshPlugin(false);
                      // Selects the same row number again, which may now show the multiparameter
                      // that moved up into it.
                      m_list->SelectIndex(current, false);
                      Repaint();
                  });
}

void ZeMultiParameterManager::ResetSelected()
{
    ShowingErrors(this,
                  [&]
                  {
                      ZeCloseMultiParameterEditors(m_plugin, false);
                      // The order stays as it is, unlike in DeleteSelected, so the rows need just
                      // a repaint.
                      m_plugin->GetMultiParameters()->ResetSelected(GetSelectedRows());
                      Repaint();
                      RefreshPlugin(false);
                  });
}

void ZeMultiParameterManager::CurrentToDefaults()
{
    ShowingErrors(this,
                  [&]
                  {
                      ZeCloseMultiParameterEditors(m_plugin, false);
                      m_plugin->GetMultiParameters()->CurrentValuesToDefaults(GetSelectedRows());
                  });
}

void ZeMultiParameterManager::DefaultsToCurrent()
{
    m_plugin->GetMultiParameters()->DefaultsToCurrentValues(GetSelectedRows());
}

// [SECTION] templates ----------------------------------------------------------------------------------

namespace
{
// The file selector options of the plug-in's file dialogs.
constexpr uint16_t kTemplateFileOptions = 62;

// The "What to include" panel of the template save dialog: one check box per optional attribute,
// each on its own byte and ticked whenever the dialog opens; the bytes reach include as the boxes
// change.
void AddTemplateIncludeBoxes(ZePanel& custom, ZeTemplateInclude& include)
{
    // The member pointer ties a check box to its field, so one loop can build them all; a new
    // optional attribute needs a field in ZeTemplateInclude and a line in the table.
    struct Box
    {
        const char* id;
        const char* caption;
        bool ZeTemplateInclude::*flag;
    };
    static const Box kBoxes[] = {
        {"Index", "Index", &ZeTemplateInclude::index},
        {"Origin", "Origin", &ZeTemplateInclude::origin},
        {"Color", "Color", &ZeTemplateInclude::color},
        {"GroupColor", "Group color", &ZeTemplateInclude::groupColor},
        {"EditorMode", "Editor mode", &ZeTemplateInclude::editorMode},
        {"PanelType", "Panel type", &ZeTemplateInclude::panelType},
        {"SeparateCollapse", "SeparateCollapse", &ZeTemplateInclude::separateCollapse},
        {"Visible", "Visible", &ZeTemplateInclude::visible},
        {"Resizable", "Resizable X", &ZeTemplateInclude::resizable},
        {"ResizableY", "Resizable Y", &ZeTemplateInclude::resizableY},
        {"ShowName", "Show name", &ZeTemplateInclude::showName},
        {"AllowSteppedContinuous", "Allow stepped/continuous", &ZeTemplateInclude::allowSteppedContinuous},
        {"FineControl", "Fine control", &ZeTemplateInclude::fineControl},
        {"Advanced", "Advanced", &ZeTemplateInclude::advanced},
        {"Lockable", "Lockable", &ZeTemplateInclude::lockable},
        {"Randomizable", "Randomizable", &ZeTemplateInclude::randomizable},
    };
    auto* panel = new ZePanel(&custom, ZeString("Include"), true);
    panel->SetCaption(Text("What to include"), 2);
    // Every box starts ticked, whatever the dialog's stored state held.
    panel->flags.enableSaveState = false;
    panel->flags.saveSubControlState = false;
    (new ZeSideLayout(&custom, 2))->AddControl(panel);
    auto* grid = new ZeLayoutGrid(panel, 4);
    for (const Box& box : kBoxes)
    {
        // Points straight into the caller's include, which must therefore live for as long as the
        // boxes can change. In SaveTemplate it spans the whole of RunDialog.
        bool* flag = &(include.*box.flag);
        *flag = true;
        auto* check =
            new ZeCheckBox(panel, Text(box.id), ZeContentPtr(Text(box.caption), 0), ZeCheckStateReference::Value(1));
        // check and flag are captured by value because both are locals of one loop pass; a
        // reference would dangle by the time a box is clicked.
        check->ChangeEvent.AddHandler(&custom, [check, flag](ZeControlEventArgs&) { *flag = check->IsChecked(); });
        grid->AddControl(check);
    }
}

// The template file dialog for processing ("MPTemplate files"); false when cancelled.
bool ChooseTemplateFile(ZeControl* owner, ZeString& path)
{
    ZeFileTypeFilterList filters;
    filters.Add(Text("MPTemplate files"), ZeString("MPTemplate"));
    return ZeSelectFile(owner, Text("MultiParameterTemplateProcess"), false, Text("Process multiparameter template"),
                        &filters, ZeString(), path);
}
} // namespace

void ZeMultiParameterManager::SaveTemplate()
{
    ShowingErrors(this,
                  [&]
                  {
                      ZeFileTypeFilterList filters;
                      filters.Add(Text("MPTemplate files"), ZeString("MPTemplate"));
                      ZeNormalCursorGuard normalCursor;
                      // The window is built here rather than through ZeSelectFile, because the
                      // check boxes must be added to its custom panel before the dialog runs.
                      ZeFileSelectorWindow window(this, Text("MultiParameterTemplate"), true,
                                                  Text("Save multiparameter template"), &filters, ZeString(),
                                                  kTemplateFileOptions);
                      ZeTemplateInclude include;
                      AddTemplateIncludeBoxes(*window.customPanel, include);
                      // Any result but 1 counts as cancelled, and nothing is written.
                      if (window.RunDialog() != 1)
                          return;
                      const ZeString path = window.GetFullPath();
                      // The selection is read after the dialog has closed, together with the
                      // include flags as the boxes left them. An empty path saves nothing.
                      if (!path.IsEmpty())
                          SaveTemplateAction(*m_plugin->GetMultiParameters(), path, GetSelectedRows(), include);
                  });
}

void ZeMultiParameterManager::ProcessTemplate()
{
    // The undo step holds the state from before the dialog, whatever the template then does.
    ZeUndoStoreGuard undo(m_plugin);
    // Starts true and can turn false just through the result of ProcessTemplateAction, so a
    // cancelled dialog or an exception still leads to the refresh below.
    bool refresh = true;
    ShowingErrors(this,
                  [&]
                  {
                      ZeString path;
                      if (!ChooseTemplateFile(this, path))
                          return;
                      // Closing the editors is passed in as a callback instead of being done up
                      // front, so cancelling the file dialog leaves them open.
                      refresh = ProcessTemplateAction(*m_plugin->GetMultiParameters(), path,
                                                      [this] { ZeCloseMultiParameterEditors(m_plugin, false); });
                  });
    // A template without an entry changed nothing; otherwise, whatever the dialog and the template
    // did, the plug-in and the rows show it.
    if (!refresh)
        return;
    RefreshPlugin(true);
    Repaint();
}

// The plug-in is brought up to date before its controls, which show its state. full reaches just
// the controls: pasting and processing a template pass true, while reordering, grouping,
// inserting, deleting and resetting pass false.
void ZeMultiParameterManager::RefreshPlugin(bool full)
{
    m_plugin->ActualiseAfterChange();
    ZeActualiseMultiParameterControls(*m_plugin, full);
}
