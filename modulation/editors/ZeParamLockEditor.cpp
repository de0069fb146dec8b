// ZeParamLockEditor: the window's construction and list, the add, delete, retarget and learn
// actions, opening and closing through the lock, and the "Lock" button.
#include "modulation/editors/ZeParamLockEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/layouts/ZeLayout.h"
#include "modulation/ZeParameterLink.h"
#include "modulation/editors/ZeLearnActions.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/midi/ZeParamLock.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <utility>

namespace
{
std::vector<std::pair<const ZeParamLock*, ZeParamLockEditor*>>& OpenLockEditors()
{
    static std::vector<std::pair<const ZeParamLock*, ZeParamLockEditor*>> editors;
    return editors;
}

// Runs a change of the link list under the lock's lock with the lock switched off meanwhile.
template <class Change> void WithLinksHeld(ZeParamLock& lock, Change&& change)
{
    ZeLockGuard guard(lock.GetLock(), false, 1);
    // The lock's switch comes back however the change ends.
    struct HeldOff
    {
        ZeParamLock& lock;
        const bool enabled;
        ~HeldOff() { lock.Enabled = enabled; }
    } heldOff{lock, lock.Enabled};
    lock.Enabled = false;
    change();
}
} // namespace

ZeParamLockEditor* ZeParamLockEditor::Find(const ZeParamLock* lock) noexcept
{
    for (const auto& entry : OpenLockEditors())
        if (entry.first == lock)
            return entry.second;
    return nullptr;
}

ZeParamLockEditor::ZeParamLockEditor(ZeAudioPlugin* plugin, ZeParamLock* lock)
    : ZeControl(ze::detail::DialogRootFor(ZeAudioPluginEditor::Of(plugin)->GetEditorWindow()),
                ZeString("ParamLock_Settings"))
    , m_plugin(plugin)
    , m_lock(lock)
{
    ZeControl* owner = ZeAudioPluginEditor::Of(plugin)->GetEditorWindow();
    if (owner != nullptr)
        module = owner->module;
    controlType = 2;
    InitializeAsWindow(owner != nullptr && owner->window != nullptr ? owner->window : owner,
                       ZeString::FromLatin1("Parameter lock"));
    flags.saveSubControlState = false;
    minimalClientSize.height = 300;
    SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_ParamLock")));
    // The lock's own presets and their clipboard; a loaded preset shows in the list, the lock button
    // and the multiparameter controls.
    ZePresetManager& presets = lock->GetPresets();
    ZePresetBar::CreatePresetButtons(presets, this, 0, false, false, true);
    ZePresetBar::AddClipboardButtons(presets, this);
    presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { OnPresetLoaded(); });

    m_list = new ZeListBox(this, ZeString("ParameterList"));
    m_list->SetCaption(ZeString("Parameters"), 1);
    m_list->SetHelp(ZeString("<name>Parameters panel</name> configures the list of the parameters which are locked."));
    m_list->minimalClientSize.width = 250;
    m_list->itemOptions |= ZeItemControl::kItemChecks;
    m_list->listFlags &= static_cast<uint8_t>(~ZeListControl::kSelectCurrentWhenNone);
    SetOverlayControl(m_list);
    auto* row = new ZeSideLayout(this, 2);
    struct ButtonSpec
    {
        const char* id;
        int32_t icon;
        const char* help;
    } specs[] = {{"add", kZeIconAdd,
                  "<name><img icon=add> Add</name> button adds a parameter to the list of locked parameters. "
                  "Alternatively you can use the learn feature available by right-clicking the paramlock button for "
                  "example."},
                 {"delete", kZeIconDelete,
                  "<name><img icon=delete> Delete</name> button deletes the selected parameter from the list of "
                  "controlled parameters."}};
    for (int32_t b = 0; b < 2; ++b)
    {
        auto* button = new ZeButton(this, ZeString::FromLatin1(specs[b].id),
                                    ZeContentPtr_LiteralIcon(nullptr, specs[b].icon, 1, 24));
        button->SetHelp(ZeString::FromLatin1(specs[b].help));
        if (b == 0)
            button->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Add(); });
        else
            button->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { DeleteSelected(); });
        row->AddControl(button);
    }
    // A switch button that shows whether the lock learns: its click has switched it already, and the
    // list refreshes bring it back to the lock's state when learning starts or ends elsewhere.
    m_learnButton = new ZeButton(this, ZeString("Learn"), ZeContentPtr(ZeString("Learn"), 24));
    m_learnButton->switchable = true;
    m_learnButton->SetSwitched(lock->IsLearning());
    m_learnButton->SetHelp(
        ZeString("<name>Learn</name> button starts or stops the learning. Click it, then move some "
                 "parameters in the plugin, then click it again. Learning can also be accessed from the "
                 "global parameter lock menu."));
    m_learnButton->clickEvent.AddHandler(this,
                                         [this](ZeControlEventArgs&) { SetLearning(m_learnButton->IsSwitched()); });
    row->AddControl(m_learnButton);

    m_list->SelectionChangedEvent.AddHandler(this,
                                             [this](ZeControlEventArgs&)
                                             {
                                                 m_selected = m_list->GetSelection();
                                                 UpdateLinkControls();
                                             });
    m_list->CheckChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRowCheck(); });
    // A double click on a row, as Return on it, lets the user choose its target (the click before it
    // selected the row).
    m_list->ItemActivatedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRowActivated(); });
    m_list->DoubleClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRowActivated(); });
    m_lock->OnChange.AddHandler(this, [this](auto&) { OnLinksChanged(); });
    UpdateLinkControls();
    OpenLockEditors().emplace_back(lock, this);
}

ZeParamLockEditor::~ZeParamLockEditor()
{
    m_lock->OnChange.RemoveHandlersOf(this);
    // The lock's preset menu acts at the window it was opened at: not at this one any more.
    ZePresetManager& presets = m_lock->GetPresets();
    if (presets.GetMenuWindow() == this)
        presets.SetMenuWindow(nullptr);
    auto& editors = OpenLockEditors();
    editors.erase(std::remove_if(editors.begin(), editors.end(), [this](const auto& e) { return e.second == this; }),
                  editors.end());
}

void ZeParamLockEditor::UpdateLinkControls()
{
    {
        // The list is read whole under the lock's own lock (the audio thread only tries it).
        ZeLockGuard guard(m_lock->GetLock(), true, 1);
        FillListLocked();
    }
    m_list->ownSelection = m_selected;
    m_list->Invalidate();
}

void ZeParamLockEditor::FillListLocked()
{
    const int32_t count = m_lock->GetLinkCount();
    if (m_list->GetItems().GetCount() != count)
    {
        m_list->ClearItems();
        for (int32_t i = 0; i < count; ++i)
            m_list->AddText(ZeString());
    }
    for (int32_t i = 0; i < count; ++i)
    {
        ZeParameterLink* link = m_lock->GetLink(i);
        const int32_t target = link->GetTargetIndex();
        if (link->GetTargetName().IsEmpty() && target >= 0 && target < m_plugin->GetParameterCount())
            link->SetTargetName(m_plugin->GetParameterID(target));
        auto* item = static_cast<ZeListBoxItem*>(m_list->GetItems().GetItem(i));
        item->content = ZeContentPtr(link->GetName().IsEmpty() ? link->GetDescription() : link->GetName(), 0);
        item->check = link->m_enabled ? 1 : 0;
    }
    m_selected = count == 0 ? -1 : std::clamp(m_selected, 0, count - 1);
    ShowLearning();
}

void ZeParamLockEditor::ShowLearning()
{
    if (m_learnButton != nullptr && m_learnButton->IsSwitched() != m_lock->IsLearning())
        m_learnButton->SetSwitched(m_lock->IsLearning());
}

void ZeParamLockEditor::GuardedRefresh(const ZeParamLock* source, RefreshCause cause, int32_t selection)
{
    // Filling the list lays it out again, which would come back here: the busy flag keeps one
    // refresh at a time, whichever thread asks.
    ZeReentryGuard busy(m_refreshBusy);
    if (!busy.IsHeld())
        return;
    const bool tryOnly = RefreshMustNotWait(source, cause, selection);
    ZeLock& lock = m_lock->GetLock();
    if (!lock.Lock(!tryOnly, 1, false))
        return;
    {
        struct Held
        {
            ZeLock& lock;
            ~Held() { lock.Unlock(1); }
        } held{lock};
        if (m_list == nullptr)
            return;
        if (selection >= 0)
            m_selected = selection;
        FillListLocked();
    }
    if (m_list != nullptr)
    {
        m_list->ownSelection = m_selected;
        m_list->Invalidate();
    }
}

bool ZeParamLockEditor::RefreshMustNotWait(const ZeParamLock* /*source*/, RefreshCause cause,
                                           int32_t /*selection*/) const noexcept
{
    return cause == RefreshCause::Layout;
}

void ZeParamLockEditor::OnLinksChanged()
{
    GuardedRefresh(m_lock, RefreshCause::Announced, -1);
}

void ZeParamLockEditor::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    // A window laid out again shows the links as they are now (a learn may have added some).
    GuardedRefresh(m_lock, RefreshCause::Layout, -1);
}

void ZeParamLockEditor::OnPresetLoaded()
{
    UpdateLinkControls();
    RequestRepaint();
    ZeActualiseEditorParamLockButton(*m_plugin);
    ZeActualiseMultiParameterControls(*m_plugin, false);
}

void ZeParamLockEditor::AddParameters(const std::vector<int32_t>& indexes)
{
    for (int32_t index : indexes)
        WithLinksHeld(*m_lock,
                      [&]
                      {
                          auto& links = m_lock->GetLinks();
                          m_selected = std::clamp(m_selected + 1, 0, static_cast<int32_t>(links.size()));
                          m_lock->Lock(index);
                          std::rotate(links.begin() + m_selected, links.end() - 1, links.end());
                      });
    UpdateLinkControls();
    // The multiparameter controls mark the parameters that are locked.
    ZeActualiseMultiParameterControls(*m_plugin, false);
}

void ZeParamLockEditor::Add()
{
    std::vector<int64_t> chosen;
    ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(this, &chosen, -1);
    std::vector<int32_t> indexes;
    for (int64_t c : chosen)
        indexes.push_back(static_cast<int32_t>(c));
    AddParameters(indexes);
}

void ZeParamLockEditor::DeleteSelected()
{
    if (m_selected < 0 || m_lock->GetLinkCount() == 0)
        return;
    WithLinksHeld(*m_lock,
                  [&]
                  {
                      if (m_selected >= m_lock->GetLinkCount())
                          throw ZeException(ZeString(), ZeString("Index out of range."));
                      m_lock->GetLinks().erase(m_lock->GetLinks().begin() + m_selected);
                  });
    UpdateLinkControls();
    ZeActualiseMultiParameterControls(*m_plugin, false);
}

void ZeParamLockEditor::RetargetSelected(int32_t index)
{
    ZeParameterLink* link = m_lock->GetLink(m_selected);
    if (link == nullptr || index < 0)
        return;
    WithLinksHeld(*m_lock, [&] { link->SetTarget(index); });
    UpdateLinkControls();
}

void ZeParamLockEditor::OnRowActivated()
{
    ZeParameterLink* link = m_lock->GetLink(m_selected);
    if (link == nullptr)
        return;
    const int32_t chosen = ZeAudioPluginEditor::Of(m_plugin)->ChooseParameters(this, nullptr, link->GetTargetIndex());
    if (chosen < 0)
        return;
    // The user chose: this waits for the lock's own lock (the audio thread only tries it), and the
    // lock stays off while its link changes.
    ZeLockGuard guard(m_lock->GetLock(), true, 1);
    const bool enabled = m_lock->Enabled;
    m_lock->Enabled = false;
    link->SetTarget(chosen);
    m_lock->Enabled = enabled;
    guard.Release();
    UpdateLinkControls();
    ZeActualiseMultiParameterControls(*m_plugin, false);
}

void ZeParamLockEditor::OnRowCheck()
{
    for (int32_t i = 0; i < m_lock->GetLinkCount(); ++i)
        if (i < m_list->GetItems().GetCount())
            m_lock->GetLink(i)->m_enabled = m_list->GetItems().GetItem(i)->GetCheck() != 0;
    ZeActualiseMultiParameterControls(*m_plugin, false);
}

void ZeParamLockEditor::SetLearning(bool on)
{
    OnLearnButton(*m_lock, this, on);
}

// [SECTION] opening, closing and the button -----------------------------------------------------------

ZeParamLockEditor* ZeParamLockEditor::OpenEditor(ZeParamLock& lock, bool toggle)
{
    if (lock.IsLearning())
    {
        lock.StopLearn();
        return nullptr;
    }
    if (ZeParamLockEditor* open = Find(&lock))
    {
        // A window the user closed is kept but no longer open: it goes, and the click opens anew.
        const bool wasOpen = open->flags.shown;
        open->HideWindow();
        open->CloseWindow();
        delete open;
        if (toggle && wasOpen)
            return nullptr;
    }
    auto* editor = new ZeParamLockEditor(lock.GetPlugin(), &lock);
    editor->ShowWindow();
    return editor;
}

void ZeParamLockEditor::CloseEditor(ZeParamLock& lock, bool destroy)
{
    if (!destroy)
        return;
    if (ZeParamLockEditor* open = Find(&lock))
    {
        open->CloseWindow();
        delete open;
    }
}

ZeParamLockEditor* ZeParamLockEditor::OpenDocumentedEditor(ZeParamLock& lock)
{
    // The window lists the locked parameters: an empty list would show nothing of it.
    if (lock.GetLinkCount() == 0 && lock.GetPlugin()->GetRecordCount() > 0)
        lock.Lock(0);
    return OpenEditor(lock, false);
}

void ZeParamLockEditor::ToggleParameterLock(ZeParamLock& lock, const ZeString& id)
{
    ZeAudioPlugin* plugin = lock.GetPlugin();
    lock.SetLocked(id, !lock.IsLocked(id));
    if (ZeParamLockEditor* open = Find(&lock))
        open->UpdateLinkControls();
    ZeActualiseMultiParameterControls(*plugin, false);
    ZeActualiseEditorParamLockButton(*plugin);
}

void ZeActualiseEditorParamLockButton(ZeAudioPlugin& plugin)
{
    ZeAudioPluginEditor* editor = ZeAudioPluginEditor::Of(&plugin);
    ZeControl* window = editor != nullptr ? editor->GetEditorWindow() : nullptr;
    if (window != nullptr)
        if (auto* button = dynamic_cast<ZeButton*>(window->FindControl(ZeString("ParamLock"))))
            ZeActualiseParamLockButton(plugin, *button);
}

void ZeActualiseParamLockButton(ZeAudioPlugin& plugin, ZeButton& button)
{
    ZeParamLock* lock = plugin.GetParamLock();
    if (lock == nullptr)
        return;
    const bool learning = lock->IsLearning();
    // While learning the button keeps the state it shows in its own storage, else it shows whether
    // the lock is on.
    if (learning)
    {
        if (button.switched.flag != &button.switched.value)
            button.switched.value = *button.switched.flag;
        button.BindChecked(ZeBoolBinding::Own());
    }
    else
        button.BindChecked(ZeBoolBinding::Outside(&lock->Enabled));
    button.fontIndex = learning ? 1 : 0;
    button.SetContent(ZeContentPtr(ZeString::FromLatin1(learning ? "REC" : "Lock"), 24));
    // The open window's "Learn" switch follows too.
    if (ZeParamLockEditor* open = ZeParamLockEditor::Find(lock))
        open->ShowLearning();
}

namespace
{
/// The lock button's menu: the learn menu (or the end of learning), then the button and the
/// multiparameter controls follow the lock's state.
void OnLockButtonMenu(ZeParamLock& lock, ZeButton& button, ZeControl* at)
{
    ShowLearnMenu(lock, at, false);
    ZeActualiseParamLockButton(*lock.GetPlugin(), button);
    ZeActualiseMultiParameterControls(*lock.GetPlugin(), false);
}
} // namespace

ZeButton* ZeCreateParamLockButton(ZeAudioPlugin& plugin, ZeControl* parent)
{
    ZeParamLock* lock = plugin.GetParamLock();
    if (lock == nullptr)
        return nullptr;
    auto* button = new ZeButton(parent, ZeString("ParamLock"), ZeContentPtr(ZeString("Lock"), 24));
    button->colorize = ZeColor::FromRGBA(127, 0, 0, 255);
    button->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_ParamLockButton")));
    button->switchable = true;
    // The pressed look only shows whether the lock is on: a click opens the lock's window and the
    // "Enable" box inside switches the lock, so looking at the list never turns the lock off.
    button->toggleOnClick = false;
    button->BindChecked(ZeBoolBinding::Outside(&lock->Enabled));
    button->clickEvent.AddHandler(button,
                                  [lock, button](ZeControlEventArgs&)
                                  {
                                      ZeParamLockEditor::OpenEditor(*lock, true);
                                      ZeActualiseParamLockButton(*lock->GetPlugin(), *button);
                                  });
    button->RightClickEvent.AddHandler(button, [lock, button](ZeControlEventArgs&)
                                       { OnLockButtonMenu(*lock, *button, button); });

    auto* menu = new ZeButton(button, ZeString("Menu"), ZeContentPtr());
    ZeContentPtr icon = ZeContentPtr_LiteralIcon(nullptr, kZeIconMenu);
    menu->SetContent(icon);
    menu->minimalClientSize.width = 24;
    // The sender is the menu button: the menu opens at it.
    const auto onMenu = [lock, button](ZeControlEventArgs& a)
    { OnLockButtonMenu(*lock, *button, a.control != nullptr ? a.control : button); };
    menu->clickEvent.AddHandler(button, onMenu);
    menu->RightClickEvent.AddHandler(button, onMenu);
    (new ZeSideLayout(button, 1))->AddControl(menu);

    // The box shows and switches the lock's own flag, so it agrees with the button however the lock
    // is switched (the button, a reset, a load); a two-state box writes only 0 and 1 into it.
    static_assert(sizeof(bool) == 1);
    auto* enable = new ZeCheckBox(button, ZeString("Enable"), ZeContentPtr(ZeString(), 0),
                                  ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(&lock->Enabled)));
    // The flag is the lock's state, kept with the plug-in's settings: a window's saved state (or its
    // default when none was saved) must not switch it.
    enable->flags.enableSaveState = false;
    enable->ChangeEvent.AddHandler(button, [enable](ZeControlEventArgs&) { enable->parent->Invalidate(); });
    enable->layoutRatio = ZePoint{0, 100};
    (new ZeSideLayout(button, 0))->AddControl(enable);
    ZeActualiseMultiParameterControls(plugin, false);
    return button;
}
