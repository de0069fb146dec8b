// ZeModuleListPanel: the rows of a list host's modules and the Add, Rename and Delete actions.
#include "hosting/editors/ZeModuleListPanel.h"

#include "controls/ZeButton.h"
#include "controls/lists/ZeListControl.h"
#include "controls/lists/ZeListModel.h"
#include "core/ZeException.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/ZeAudioPluginOrder.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/ZeHostingEditors_Internal.h"
#include "hosting/editors/ZeProcessorBrowser.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <memory>

namespace
{
// The captions, ids and messages of the panel are UTF-8 literals; they all become ZeString here,
// so the callers below can pass plain text.
ZeString ListText(const char* text)
{
    return ZeString::FromUTF8(text);
}

/// A module's "Enabled" as the switch of its row in the order form.
class ModuleEnabledSwitch final : public ZeOrderSwitch
{
public:
    // The switch holds a reference to the module's own parameter, not a copy of its state. It must
    // therefore go when the module goes, which is why ZeModuleOrderControl::Refresh clears the
    // switches and adopts new ones together with the rows.
    explicit ModuleEnabledSwitch(ZeSwitchParameter& enabled)
        : m_enabled(enabled)
    {
    }
    double GetValue() override { return m_enabled.IsOn() ? 1.0 : 0.0; }
    // The row's value is a number while the parameter is on or off, so the middle decides: 0.5
    // switches the module on, 0.49 switches it off.
    void SetValueFromUserInterface(double value) override { m_enabled.SetOn(value >= 0.5); }
    void NotifyChange(bool edited, bool force, bool post) override { m_enabled.NotifyChange(edited, force, post); }

private:
    ZeSwitchParameter& m_enabled;
};

void ShowListError(ZeControl* owner, const char* text)
{
    ShowErrorBox(owner, ZeContentPtr(ListText(text), 24), ZeString());
}
} // namespace

// Default of the panel's confirmRename. It lies outside the unnamed namespace so that other code
// in the program can put the same question; the rename goes ahead on true.
bool ze::detail::ConfirmModuleRename(ZeControl* owner)
{
    return AskQuestion(owner,
                       ZeContentPtr(ListText("Are you sure you want to change the name?\n\nChanging name of a module "
                                             "may destroy connections to modulators, multiparameters and other "
                                             "subsystems."),
                                    24),
                       true, ZeString());
}

// The permutation's places are the rows from top to bottom, and items[place] is the index of the
// module shown there. Items and switches themselves stay in module order, so reordering touches
// the permutation alone.
ZeModuleOrderControl::ZeModuleOrderControl(ZeControl* parent, ZeAudioPluginOrder& owner)
    : ZeOrderControl(parent, ListText("Order"), nullptr)
    , m_owner(&owner)
{
    // A column of rows; the selected one (the module whose editor shows) is framed and fuller.
    options = kVertical | kFrameSelected;
    backgroundAlpha = 60;
    selectedBackgroundAlpha = 160;
}

ZeModuleOrderControl::~ZeModuleOrderControl() = default;

// Runs without raising the control's events, so a rebuild that the host caused does not come back
// to the host as a user's choice.
void ZeModuleOrderControl::Refresh()
{
    // Read before the items are cleared, since the row to restore could not be asked for
    // afterwards.
    const int32_t previous = GetSelection();
    ClearItems();
    ClearSwitches();
    // One row per module in module order; the permutation places them in processing order.
    const int32_t count = std::min(m_owner->GetModuleCount(), ZeOrderPermutation::kMaxCount);
    for (int32_t i = 0; i < count; ++i)
    {
        ZeAudioPluginListBase::Module& module = m_owner->GetModule(i);
        AddItem(module.GetPlugin().GetContent(), module.GetPlugin().GetDefaultColor());
        // Added in the same pass as its item, so switch i and item i belong to the same module i.
        AdoptSwitch(std::make_unique<ModuleEnabledSwitch>(module.Enabled));
    }
    ZeOrderPermutation& order = GetPermutation();
    // Reset gives the permutation its size; the plug-in's positions are then laid over it. With
    // three modules and positions 2, 0, 1 the top row shows module 2, then 0, then 1. The loop
    // stops at the shorter of the two counts, and places beyond it keep what Reset put there.
    order.Reset(count);
    const ZePermutationCode& positions = m_owner->GetPermutation();
    for (int32_t p = 0; p < count && p < positions.count; ++p)
        order.items[p] = positions.positions[p];
    // Has to follow the loop, because the items were written directly and the encoded form is made
    // from them.
    order.Encode();
    // Cuts a selection that lies past the end: row 4 of a list that now has three rows becomes row
    // 2. Without modules the result is -1, no selection.
    SetSelection(nullptr, std::min(previous, count - 1), false);
}

// The position is a place in the list, so it goes through the permutation to reach the module. A
// place that is out of range, or whose module no longer exists because the rows have not been
// refreshed yet, counts as on and is not drawn faded.
bool ZeModuleOrderControl::IsItemEnabled(int32_t position)
{
    const ZeOrderPermutation& order = GetPermutation();
    if (position < 0 || position >= order.count || order.items[position] >= m_owner->GetModuleCount())
        return true;
    return m_owner->GetModule(order.items[position]).Enabled.IsOn();
}

// Uses the same range checks as IsItemEnabled, but a place without a module answers false and
// nothing is written.
bool ZeModuleOrderControl::SetItemEnabled(int32_t position, bool on)
{
    const ZeOrderPermutation& order = GetPermutation();
    if (position < 0 || position >= order.count || order.items[position] >= m_owner->GetModuleCount())
        return false;
    ZeSwitchParameter& enabled = m_owner->GetModule(order.items[position]).Enabled;
    enabled.SetOn(on);
    // The flags stand in the order edited, force, post: a user's edit, not forced, and posted.
    enabled.NotifyChange(true, false, true);
    return true;
}

// A null order is what marks the selector form; IsOrderForm, the limit and the choice of list
// follow from it. The two factory functions call Build straight after this constructor, and the
// row methods rely on that because they use the list Build creates.
ZeModuleListPanel::ZeModuleListPanel(ZeControl* parent, ZeAudioPluginListBase& owner, ZeAudioPluginOrder* order)
    : ZePanel(parent, ZeString(), false)
    , m_owner(&owner)
    , m_order(order)
{
    // Both questions are replaceable functions, so Rename can run without dialogs. Rename treats
    // an empty function like a cancelled one.
    editName = [this](ZeString& text) { return EditDialog(this, ListText("Rename module"), text); };
    confirmRename = [this] { return ze::detail::ConfirmModuleRename(this); };
}

ZeModuleListPanel::~ZeModuleListPanel()
{
    // The browser was given this panel as its parent and calls back into it, so it is destroyed
    // first, while the panel's other members still exist.
    m_browser.reset();
}

ZeModuleListPanel* ZeModuleListPanel::ZeModuleListPanel_Order(ZeControl* parent, ZeAudioPluginOrder& owner)
{
    // The plug-in is passed twice: as the general list host, and as the order plug-in, which
    // selects the order form.
    auto* panel = new ZeModuleListPanel(parent, owner, &owner);
    panel->Build(ListText("Order"));
    return panel;
}

ZeModuleListPanel* ZeModuleListPanel::ZeModuleListPanel_Selector(ZeControl* parent, ZeAudioPluginSelector& owner)
{
    auto* panel = new ZeModuleListPanel(parent, owner, nullptr);
    panel->Build(ListText("Selector"));
    return panel;
}

ZeAudioPluginOrderEditor::ZeAudioPluginOrderEditor(ZeAudioPluginOrder& plugin)
    : ZeAudioPluginListBaseEditor(plugin)
    , m_order(plugin)
{
    // The rows are the modules in processing order: they are listed again, not only repainted.
    m_order.m_order.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { RefreshListControl(); });
}

ZeModuleListPanel* ZeAudioPluginOrderEditor::CreateListPanel(ZeControl* parent)
{
    return ZeModuleListPanel::ZeModuleListPanel_Order(parent, m_order);
}

ZeAudioPluginSelectorEditor::ZeAudioPluginSelectorEditor(ZeAudioPluginSelector& plugin)
    : ZeAudioPluginListBaseEditor(plugin)
    , m_selector(plugin)
{
    // A change of the selector parameter moves the running module but leaves the set of rows
    // alone, so moving the highlight is enough here.
    m_selector.m_selector.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { RepaintListControl(); });
}

ZeModuleListPanel* ZeAudioPluginSelectorEditor::CreateListPanel(ZeControl* parent)
{
    return ZeModuleListPanel::ZeModuleListPanel_Selector(parent, m_selector);
}

void ZeAudioPluginSelectorEditor::OnListPanelChanged()
{
    // The selector takes in the changed list before the editor of its selected module is shown.
    m_selector.OnListChanged();
    ShowSelectedEditor();
}

void ZeAudioPluginSelectorEditor::RepaintListControl()
{
    // The parameter can change while no list panel exists; there is then nothing to update.
    if (ListPanel != nullptr)
        ListPanel->ShowSelectedRow(m_selector.GetSelected());
}

// Creates exactly one of m_orderControl and m_list; the other stays null, and the row methods
// below use that to tell the forms apart. The buttons and the first filling of the rows are common
// to both forms.
void ZeModuleListPanel::Build(const ZeString& listId)
{
    if (IsOrderForm())
    {
        // Rows are dragged into the processing order; the order code follows.
        m_orderControl = new ZeModuleOrderControl(this, *m_order);
        SetOverlayControl(m_orderControl);
        m_orderControl->ChangeEvent.AddHandler(this,
                                               [this](ZeControlEventArgs&)
                                               {
                                                   // The host gets the new selection before the change
                                                   // event fires, so a listener that asks the host sees
                                                   // the row just chosen. The selector form's handler
                                                   // keeps the same order.
                                                   m_owner->SetSelected(m_orderControl->GetSelection());
                                                   FireChangeEvent();
                                               });
        m_orderControl->OrderEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnOrderChanged(); });
    }
    else
    {
        m_list = new ZeListControl(this, listId);
        m_model = new ZeListBoxModel(true);
        m_list->SetModel(m_model, true);
        SetOverlayControl(m_list);
        ZeControl::ForwardChangeEvent(this, m_list);
        m_list->SelectionChangedEvent.AddHandler(this,
                                                 [this](ZeControlEventArgs&)
                                                 {
                                                     m_owner->SetSelected(m_list->GetSelection());
                                                     FireChangeEvent();
                                                 });
        m_list->minimalClientSize.width = 180;
        m_list->SetFont(4);
        // In the selector form, activating or double-clicking a row opens the browser just as the
        // Add button does. The order form has no such shortcut, since a double click there
        // switches the module on or off.
        m_list->ItemActivatedEvent.AddHandler(this, [this](ZeControlEventArgs&) { Add(); });
        m_list->DoubleClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Add(); });
    }
    auto* row = new ZeSideLayout(this, 2);
    // Each button shows its standard icon beside its caption.
    const auto captioned = [](const char* text, int32_t icon) { return ZeContentPtr_LiteralIcon(text, icon, 1, 0); };
    m_add = new ZeButton(this, ListText("Add"), captioned("Add", kZeIconAdd));
    m_rename = new ZeButton(this, ListText("Rename"), captioned("Rename", kZeIconPencil));
    m_delete = new ZeButton(this, ListText("Delete"), captioned("Delete", kZeIconDelete));
    m_add->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Add(); });
    m_rename->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Rename(); });
    m_delete->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Delete(); });
    row->AddControl(m_add);
    row->AddControl(m_rename);
    row->AddControl(m_delete);
    Refresh();
    // Refresh keeps the list's own earlier selection, which a newly built list does not have, so
    // the host's selection is applied afterwards. It is cut to the last row and set without
    // events, because the host already knows it.
    SelectRow(std::min(m_owner->GetSelected(), m_owner->GetModuleCount() - 1), false);
}

int32_t ZeModuleListPanel::GetRowCount() const
{
    return m_orderControl != nullptr ? m_orderControl->GetItemCount() : m_list->GetCount();
}

int32_t ZeModuleListPanel::GetSelectedRow() const
{
    return m_orderControl != nullptr ? m_orderControl->GetSelection() : m_list->GetSelection();
}

// A row outside the list gives an empty string. The order form stores its items in module order,
// so the row is translated through the permutation; the selector form's rows can be read directly.
ZeString ZeModuleListPanel::GetRowText(int32_t row) const
{
    if (row < 0 || row >= GetRowCount())
        return ZeString();
    if (m_orderControl != nullptr)
        return m_orderControl->GetItem(m_orderControl->GetPermutation().items[row]).content.GetText();
    return m_list->GetItem(row)->GetContent().GetText();
}

void ZeModuleListPanel::SelectRow(int32_t row, bool notify)
{
    if (m_orderControl != nullptr)
        m_orderControl->SetSelection(nullptr, row, notify);
    else
        m_list->SelectIndex(row, notify);
}

// Dragging the last of three rows to the top turns the places 0, 1, 2 into 2, 0, 1, and these are
// copied place by place. The order is handed over first, then the selection, and the change event
// comes last, so listeners find both up to date.
void ZeModuleListPanel::OnOrderChanged()
{
    // The control's order becomes the plug-in's code, as a drag of the host's "Order" would set it.
    const ZeOrderPermutation& shown = m_orderControl->GetPermutation();
    ZePermutationCode code;
    code.count = shown.count;
    for (int32_t p = 0; p < shown.count; ++p)
        code.positions[p] = shown.items[p];
    // The plug-in takes the single encoded number, not the places, so encoding must come after the
    // loop has filled them.
    code.Encode();
    m_order->SetOrderCode(code.code);
    m_owner->SetSelected(m_orderControl->GetSelection());
    FireChangeEvent();
}

void ZeModuleListPanel::Refresh()
{
    if (m_orderControl != nullptr)
    {
        m_orderControl->Refresh();
        // The column of rows grows or shrinks with the modules: the editor's window lays out again.
        if (window != nullptr)
            window->RequestLayout();
        Invalidate();
        return;
    }
    // Taken before Clear, for the same reason as in the order control's Refresh.
    const int32_t previous = m_list->GetSelection();
    m_model->Clear();
    const int32_t count = m_owner->GetModuleCount();
    // The order form lists the modules in processing order, the selector form in module order.
    for (int32_t position = 0; position < count; ++position)
        m_model->Add(
            new ZeListBoxItem(m_owner->GetModule(m_owner->PositionToIndex(position)).GetPlugin().GetContent()));
    // With no modules this selects -1; no event is raised, so callers that change the modules
    // announce it themselves.
    m_list->SelectIndex(std::min(previous, count - 1), false);
    Invalidate();
}

void ZeModuleListPanel::ShowSelectedRow(int32_t row)
{
    // A row the user chose whose selection event is still on its way wins: that event makes it
    // the host's selection.
    if (m_orderControl != nullptr)
    {
        // Selecting is skipped while a user's choice is pending, when the row does not exist, and
        // when it is selected already. The repaint at the end happens in each of these cases too.
        if (m_orderControl->ChangeEvent.GetPendingCount() == 0 && row >= 0 && row < GetRowCount() &&
            row != GetSelectedRow())
            SelectRow(row, false);
    }
    else if (m_list->SelectionChangedEvent.GetPendingCount() == 0 && row >= 0 && row < m_owner->GetModuleCount() &&
             row != m_list->GetSelection())
        m_list->SelectIndex(row, false);
    Invalidate();
}

// Gives a list position, not a module index; Rename converts it with PositionToIndex. It is -1
// only when there are no modules. Otherwise the selection is brought into range: with three
// modules, -1 (nothing selected) becomes 0 and 5 becomes 2.
int32_t ZeModuleListPanel::SelectedPosition() const
{
    const int32_t count = m_owner->GetModuleCount();
    if (count == 0)
        return -1;
    return std::clamp(GetSelectedRow(), 0, count - 1);
}

void ZeModuleListPanel::Add()
{
    // Checked before the browser opens, so the user is not asked to choose something that cannot
    // be added.
    if (m_owner->GetModuleCount() >= GetLimit())
    {
        ShowListError(this, "Sorry, but you cannot add any more items.");
        return;
    }
    ZeProcessorBrowser::Filter filter;
    // A host with input buses passes sound through its modules and is offered effects; one without
    // inputs is offered generators.
    if (m_owner->GetInputBusCount() != 0)
        filter = [](const ZeProcessorType& type) { return ZeAudioPluginProcessorHost::AcceptsEffectType(type); };
    else
        filter = [](const ZeProcessorType& type) { return ZeAudioPluginProcessorHost::AcceptsGeneratorType(type); };
    // Destroys the earlier browser before the next one is built; assigning alone would let both
    // exist for a moment. The browser is otherwise kept after a choice, because OnBrowserResult
    // still reads its clipboard text.
    m_browser.reset();
    // A host that plays its modules as voices shows the voiced processors' help.
    m_browser = std::make_unique<ZeProcessorPasteBrowser>(this, *m_owner, m_owner->IsInactiveInstance(), filter);
    // Attached before the browser is shown, so no choice can be missed.
    m_browser->ItemChosenEvent.AddHandler(this, [this](ZeControlEventArgs& args) { OnBrowserResult(args.code); });
    m_browser->ShowAtCursor();
}

// Works in stages: find the type (and read the settings for a paste), add the module, load the
// settings, then bring the rows up to date. A ZeException from any of the first three ends in the
// error box.
void ZeModuleListPanel::OnBrowserResult(int64_t value)
{
    const std::vector<const ZeProcessorType*>& types = m_owner->GetProcessorTypes();
    const ZeProcessorType* type = nullptr;
    ZeXMLElement settings{ZeString("Settings")};
    bool paste = false;
    bool added = false;
    try
    {
        if (value == ZeProcessorBrowser::kPasteChoice)
        {
            // Everything is read before anything changes: a text that names no type or whose
            // settings do not parse adds nothing and is reported.
            // The text the browser read when it offered the processor: its Paste button names it.
            const ZeString text = m_browser != nullptr ? m_browser->GetClipboardText() : ZeClipboard::GetText();
            // The type is looked up among the host's processors, so text that is valid elsewhere
            // but unknown to this host is refused as well.
            type = ZeProcessorClipboardText::FindType(*m_owner, text);
            if (type == nullptr)
                throw ZeException(ZeString("ZeModuleListPanel::OnBrowserResult"),
                                  ZeString("The clipboard does not hold a processor."));
            ZeProcessorClipboardText::ReadSettings(text, settings);
            paste = true;
        }
        else if (value >= ZeProcessorBrowser::kFirstEntryChoice &&
                 value - ZeProcessorBrowser::kFirstEntryChoice < static_cast<int64_t>(types.size()))
        {
            // Choices are offset by kFirstEntryChoice, which is 10: value 12 is catalogue entry 2.
            // The upper bound is tested on the difference, so a value past the end of the
            // catalogue leaves the type null.
            type = types[static_cast<size_t>(value - ZeProcessorBrowser::kFirstEntryChoice)];
        }
        // Any value that names no type ends here, before an undo step is opened or a row is
        // touched.
        if (type == nullptr)
            return;
        // A paste is one undo step: the add and the settings load together.
        std::unique_ptr<ZeStructuralEdit> edit;
        // Lives until the end of the try block, so it encloses both the add and the load. When
        // something throws, it is destroyed before the error box appears.
        if (paste)
            edit = std::make_unique<ZeStructuralEdit>(*m_owner, true);
        ZeAudioPluginListBase::Module* module = nullptr;
        // The cast in the other branch holds because a panel without an order is created only by
        // the selector factory.
        if (m_order != nullptr)
            module = m_order->AddModuleLast(*type);
        else
            module = static_cast<ZeAudioPluginSelector*>(m_owner)->AddSelectorModule(*type);
        // A plain add keeps the new module's own settings; a null module means that nothing was
        // added, so there is nothing to load into.
        if (paste && module != nullptr)
        {
            ZeStoreContext load{0, &settings};
            try
            {
                module->StoreModule(load);
            }
            catch (const ZeException&)
            {
                // Settings that fail half way take the new module with them (it is the last row).
                m_owner->RemoveModule(m_owner->GetModuleCount() - 1, true);
                // Passed on to the outer handler, which reports it; the removal above has already
                // taken the half-loaded module away.
                throw;
            }
        }
        // Reached only when nothing threw. A null module counts as not added, without a message.
        added = module != nullptr;
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(this, ZeContentPtr(failure.GetMessage(), 24), ZeString());
    }
    // Runs after a failure too, so that the rows match the host's modules even when an added
    // module was taken out again.
    Refresh();
    if (!added)
        return;
    // The new module is always the last row: it is selected and its editor follows the change.
    SelectRow(GetRowCount() - 1, false);
    // SelectRow was silent, so this is the notice that both the list and the selection changed.
    ChangeEvent.Post(ZeControlEventArgs{0, this, {}});
}

void ZeModuleListPanel::Delete()
{
    const int32_t position = SelectedPosition();
    if (position < 0)
    {
        ShowListError(this, "There are no items to delete.");
        return;
    }
    m_owner->RemoveModule(position, true);
    // Refresh keeps the row number and cuts it to the new end. Deleting row 1 of four leaves row 1
    // selected, now showing the following module; deleting row 3 selects row 2. An emptied list
    // skips the host's selection, but the change is still posted.
    Refresh();
    // The row that took the deleted one's place (or the new last row) is the selected module now.
    if (GetRowCount() > 0)
        m_owner->SetSelected(GetSelectedRow());
    ChangeEvent.Post(ZeControlEventArgs{0, this, {}});
}

void ZeModuleListPanel::Rename()
{
    const int32_t position = SelectedPosition();
    if (position < 0)
    {
        ShowListError(this, "There are no items to rename.");
        return;
    }
    // The row is a place in the list, while GetModule wants the module's index; in the order form
    // the two differ as soon as the rows have been rearranged.
    ZeAudioPluginListBase::Module& module = m_owner->GetModule(m_owner->PositionToIndex(position));
    // The dialog starts with the present name and edits this local text; the module keeps its name
    // until RenameModule, so cancelling either question changes nothing.
    ZeString text = module.Name;
    if (!editName || !editName(text))
        return;
    if (!confirmRename || !confirmRename())
        return;
    m_owner->RenameModule(module, text);
    // The rows take their text from the plug-ins' content when they are built, so they are rebuilt
    // to show the new name before the change is posted.
    Refresh();
    ChangeEvent.Post(ZeControlEventArgs{0, this, {}});
}
