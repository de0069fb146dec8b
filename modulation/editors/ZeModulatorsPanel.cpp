// ZeModulatorsPanel: building the modulator buttons, their states, smart learn and the bank menu.
#include "modulation/editors/ZeModulatorsPanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/menus/ZeMenu.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/threads/ZeLock.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/editors/ZeLFOEditor.h"
#include "modulation/editors/ZeLearnActions.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <utility>
#include <vector>

namespace
{
// Builds a strip with one button per modulator of a bank and keeps it in step with the modulators.
// Clicks and box changes on the strip run through RunAction, which makes each one an undo step and
// then redraws the buttons from the modulators' state. Changes made elsewhere are found by the
// frame tick, which compares a stored state byte per modulator. The enable boxes and the code
// share the bytes of m_enableStates: a box writes its byte, OnEnableBox passes it on to the
// modulator, and ActualiseButtons copies the real state back. A list outside the class records
// which panel each bank shows.
constexpr uint8_t kCaptionSize = 24;

ZeContentPtr Caption(const ZeString& text, int32_t colorIndex)
{
    ZeContentPtr content(text, kCaptionSize);
    content.Edit().textColorIndex = colorIndex;
    return content;
}

ZeContentPtr Icon(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, kCaptionSize);
    return content;
}

// The index counts from 0 and the caption from 1: index 0 gives "Mod 1".
ZeString ModulatorCaption(int32_t index)
{
    ZeString text("Mod ");
    text.Append(ZeString::FromInteger(index + 1));
    return text;
}
} // namespace

namespace
{
/// The panel each bank shows now (one a bank; GUI thread).
std::vector<std::pair<const ZeModulatorBank*, ZeModulatorsPanel*>>& ShownPanels()
{
    // Created at the first call. The entries are plain pointers that own neither bank nor panel,
    // so an entry has to go before its panel does.
    static std::vector<std::pair<const ZeModulatorBank*, ZeModulatorsPanel*>> panels;
    return panels;
}
} // namespace

ZeModulatorsPanel* ZeModulatorsPanel::GetPanel(const ZeModulatorBank& bank) noexcept
{
    for (const auto& entry : ShownPanels())
        if (entry.first == &bank)
            return entry.second;
    return nullptr;
}

// The bank's old entry is erased first, so a bank has at most one; a null panel only erases. A
// second panel on the same bank takes the entry over from the first.
void ZeModulatorsPanel::SetPanel(const ZeModulatorBank& bank, ZeModulatorsPanel* panel)
{
    auto& panels = ShownPanels();
    std::erase_if(panels, [&bank](const auto& entry) { return entry.first == &bank; });
    if (panel != nullptr)
        panels.emplace_back(&bank, panel);
}

void ZeModulatorsPanel::BankPresets::Store(ZeStoreContext& context)
{
    bank->StoreWhole(context);
}

ZeModulatorsPanel::ZeModulatorsPanel(ZeControl* parent, ZeAudioPlugin& plugin, ZeModulatorBank& bank, bool separateMenu,
                                     int32_t perRow)
    : ZePanel(parent, ZeString("Modulators"), false)
    , m_plugin(plugin)
    , m_bank(bank)
    , m_presetObject(&bank)
{
    const int32_t count = bank.GetCount();
    // A perRow of zero or less counts as one column, which also keeps the modulo in the loop from
    // dividing by zero.
    const int32_t columns = perRow > 0 ? perRow : 1;
    // Sized in full before the loop, because each box keeps the address of its element; growing
    // the vector later could move the elements and leave the boxes with stale addresses.
    m_enableStates.assign(static_cast<size_t>(count), 0);
    ZeSideLayout* row = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        // With perRow 4, buttons 0 to 3 share the first row and button 4 opens the second.
        if (i % columns == 0)
            row = ZeSideLayout::ZeSideLayout_Top(this);
        ZeString id("lfo");
        id.Append(ZeString::FromInteger(i));
        auto* button = new ZeButton(this, id, Caption(ModulatorCaption(i), 0));
        button->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_ModulatorButton")));
        button->clickEvent.AddHandler(this,
                                      [this, i](ZeControlEventArgs&) { RunAction([this, i] { OnButtonClick(i); }); });
        // The middle button acts as the left one: it ends a learn or toggles the editor.
        button->MiddleClickEvent.AddHandler(this, [this, i](ZeControlEventArgs&)
                                            { RunAction([this, i] { OnButtonClick(i); }); });
        button->RightClickEvent.AddHandler(this,
                                           [this, i](ZeControlEventArgs&) { RunAction([this, i] { SmartLearn(i); }); });
        row->AddControl(button);

        // The learn button and the enable box are children of the modulator's button, not of the
        // panel, each in a side layout of its own there.
        auto* learn = new ZeButton(button, ZeString("Menu"), Icon(kZeIconMenu));
        learn->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_ModulatorSmartLearn")));
        learn->clickEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { RunAction([this, i] { SmartLearn(i); }); });
        learn->RightClickEvent.AddHandler(this,
                                          [this, i](ZeControlEventArgs&) { RunAction([this, i] { SmartLearn(i); }); });
        (new ZeSideLayout(button, 1))->AddControl(learn);

        ZeString boxId("enable");
        boxId.Append(ZeString::FromInteger(i));
        // Written before the box exists, so that the box starts with the modulator's real state.
        m_enableStates[static_cast<size_t>(i)] = bank.Get(i).Enabled.IsOn() ? 1 : 0;
        auto* box = new ZeCheckBox(button, boxId, ZeContentPtr(ZeString(), kCaptionSize),
                                   ZeCheckStateReference::Outside(&m_enableStates[static_cast<size_t>(i)]));
        box->SetHelp(bank.Get(i).Enabled.GetHelpText());
        box->ChangeEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { RunAction([this, i] { OnEnableBox(i); }); });
        (new ZeSideLayout(button, 0))->AddControl(box);

        buttons.push_back(button);
        learnButtons.push_back(learn);
        enableBoxes.push_back(box);
    }

    menuButton = new ZeButton(this, ZeString("LFOMenu"), Icon(kZeIconMenu));
    menuButton->SetHelp(ZeString("<name><img icon=menu> Menu</name> button displays additional menu containing "
                                 "features for modulator presets and randomization."));
    menuButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowBankMenu(); });
    // A bank without modulators never made a row, so the menu button then gets its own layout
    // whatever separateMenu says.
    if (separateMenu || row == nullptr)
        ZeSideLayout::ZeSideLayout_Top(this)->AddControl(menuButton);
    else
        row->AddControl(menuButton);

    presets.Setup(&m_presetObject, ZeString("ZeModulators"), this, ZeString());
    SetPanel(m_bank, this);
    // Has to be sized before ActualiseButtons, which writes an element for every button.
    m_shownStates.assign(static_cast<size_t>(count), 0);
    ActualiseButtons();
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.AddHandler(this, [this](ZeTimerEventArgs&) { FollowModulators(); });
}

ZeModulatorsPanel::~ZeModulatorsPanel()
{
    // A newer panel of the same bank may have taken the entry over; it is cleared only while it
    // still names this panel.
    if (GetPanel(m_bank) == this)
        SetPanel(m_bank, nullptr);
    delete bankMenu;
}

// The inner lambda holds the action by reference, so it relies on being run before this call
// returns.
void ZeModulatorsPanel::RunAction(const std::function<void()>& action)
{
    // One undo step of the plug-in's root; a failure (a busy lock ...) goes to the error box and the
    // buttons show the state as it is.
    ZeAudioPluginEditor::Of(m_plugin).RunEditorAction([this, &action] { ZeRunAsUndoStep(&m_plugin, action); });
    ActualiseButtons();
}

// Learning takes precedence over the enabled colour. The boxes are repainted by hand because their
// state bytes are changed here behind their backs, and storing the shown state keeps the next tick
// from refreshing again.
void ZeModulatorsPanel::ActualiseButtons()
{
    for (int32_t i = 0; i < static_cast<int32_t>(buttons.size()); ++i)
    {
        ZeLFO& modulator = m_bank.Get(i);
        if (modulator.IsLearning())
            buttons[static_cast<size_t>(i)]->SetContent(Caption(ZeString("REC"), 2));
        else
        {
            // An enabled modulator whose editing is suspended keeps its box ticked, but its button
            // loses the active colour.
            const bool active = modulator.Enabled.IsOn() && !modulator.IsEditingSuspended();
            buttons[static_cast<size_t>(i)]->SetContent(Caption(ModulatorCaption(i), active ? 3 : 0));
        }
        m_enableStates[static_cast<size_t>(i)] = modulator.Enabled.IsOn() ? 1 : 0;
        m_shownStates[static_cast<size_t>(i)] = ShownStateOf(i);
        enableBoxes[static_cast<size_t>(i)]->Invalidate();
    }
}

uint8_t ZeModulatorsPanel::ShownStateOf(int32_t index)
{
    ZeLFO& modulator = m_bank.Get(index);
    const bool on = modulator.Enabled.IsOn();
    // Enabled, editable and learning gives 1 + 2 + 4 = 7; enabled but suspended gives 1. Bit 1 is
    // never set without bit 0.
    return static_cast<uint8_t>((on ? 1 : 0) | (on && !modulator.IsEditingSuspended() ? 2 : 0) |
                                (modulator.IsLearning() ? 4 : 0));
}

void ZeModulatorsPanel::FollowModulators()
{
    for (int32_t i = 0; i < static_cast<int32_t>(buttons.size()); ++i)
        if (m_shownStates[static_cast<size_t>(i)] != ShownStateOf(i))
        {
            // One refresh covers all buttons and stores all their states, so the search can stop
            // at the first difference.
            ActualiseButtons();
            return;
        }
}

// A click does one of three things, tried in this order: end a running learn, close the
// modulator's open editor, or announce and open the editor.
void ZeModulatorsPanel::OnButtonClick(int32_t index)
{
    ZeLFO& modulator = m_bank.Get(index);
    if (modulator.IsLearning())
    {
        modulator.StopLearn();
        ActualiseButtons();
        return;
    }
    // The button toggles the window: a click while it is shown closes it.
    if (ZeLFOEditor::Close(modulator))
        return;
    ZeControlEventArgs args;
    args.code = index;
    args.control = this;
    OpenEditorEvent.Post(args);
    ZeLFOEditor::Open(modulator, -1);
}

void ZeModulatorsPanel::OnEnableBox(int32_t index)
{
    ZeLFO& modulator = m_bank.Get(index);
    // The box has already written its byte when this runs. OnEnabledChanged follows only when
    // SetOn answers true, and the refresh below sets the byte back to what the switch really
    // holds.
    if (modulator.Enabled.SetOn(m_enableStates[static_cast<size_t>(index)] != 0))
        modulator.OnEnabledChanged();
    buttons[static_cast<size_t>(index)]->Invalidate();
    ActualiseButtons();
}

void ZeModulatorsPanel::OpenMenu(ZeLFO& modulator, ZeControl* at, bool flag)
{
    ShowLearnMenu(modulator, at, flag);
}

void ZeModulatorsPanel::SmartLearn(int32_t index)
{
    // While learning the modulator's menu ends it; otherwise it opens the learn menu, whose "Learn"
    // starts it.
    OpenMenu(m_bank.Get(index), learnButtons[static_cast<size_t>(index)], false);
    // Refreshed here as well as in RunAction, since this method is public and may be called
    // without it.
    ActualiseButtons();
}

void ZeModulatorsPanel::ShowBankMenu()
{
    // The menu of the previous call stays alive until this point or the destructor, so at most one
    // exists.
    delete bankMenu;
    bankMenu = new ZeMenu(this, ZeString("Menu"));
    // The last argument of each item is the code that OnBankMenu switches on.
    bankMenu->AddItem(new ZeMenuItem(ZeString("Enable all modulators"), ZeString("Enables or disables the modulators."),
                                     m_plugin.AreModulatorsEnabled() ? kZeIconCheckBoxOn : kZeIconCheckBoxOff, 5));
    bankMenu->AddItem(new ZeMenuItem(ZeString("Randomize"),
                                     ZeString("Generates random settings for the modulators using full randomization."),
                                     kZeIconRandomize, 2));
    bankMenu->AddItem(new ZeMenuItem(ZeString("Randomize (only enabled)"),
                                     ZeString("Generates random settings, but only for enabled modulators."),
                                     kZeIconRandomize, 3));
    bankMenu->AddItem(new ZeMenuItem(ZeString("Presets"), ZeString("Shows modulator presets."), kZeIconPresets, 0));
    // Rows added here reach the plug-in through the default case of OnBankMenu, so their codes
    // have to differ from 0, 1, 2, 3 and 5.
    ZeAudioPluginEditor::Of(m_plugin).AddModulatorMenuItems(*bankMenu);
    bankMenu->ChosenEvent.AddHandler(this,
                                     [this](ZeControlEventArgs& args) { OnBankMenu(static_cast<int32_t>(args.code)); });
    if (bankMenu->flags.hasNativeWindow)
        bankMenu->ShowAtCursor();
}

void ZeModulatorsPanel::OnBankMenu(int32_t code)
{
    switch (code)
    {
    case 0: ZePresetMenu::ShowPresetWindow(presets, this, false); break;
    case 1: presets.RunRandomizer(); break;
    case 2: RunAction([this] { m_bank.RandomizeModulators(); }); break;
    case 3: RunAction([this] { m_bank.RandomizeEnabledModulators(); }); break;
    case 5:
    {
        // Read before the switch is flipped: only turning the modulators off puts the targets back
        // to their remembered values.
        const bool wasOn = m_plugin.AreModulatorsEnabled();
        m_plugin.SetModulatorsEnabled(!wasOn);
        if (wasOn)
            RestoreModulatorTargets();
        break;
    }
    default: RunAction([this, code] { m_plugin.OnModulatorMenuItem(code); }); break;
    }
}

void ZeModulatorsPanel::RestoreModulatorTargets()
{
    // Held until the function ends, so all modulators are restored under one hold of the locks.
    const ZeAudioPlugin::ChangeLocks locks(m_plugin, ZeAudioPlugin::ChangeWait::Try);
    for (int32_t i = 0; i < m_bank.GetCount(); ++i)
    {
        ZeLFO& modulator = m_bank.Get(i);
        if (modulator.Enabled.IsOn() && !modulator.IsEditingSuspended())
            modulator.RestoreOriginalValues();
    }
}
