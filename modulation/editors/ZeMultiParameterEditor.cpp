// ZeMultiParameterEditor: construction of the settings window, its refreshes, the link handlers
// and the bank panel.
#include "modulation/editors/ZeMultiParameterEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/ZeForward.h"
#include "core/ZeGlobalDefaults.h"
#include "core/text/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "drawing/ZeContent.h"
#include "gui/bindings/ZeValueBinding.h"
#include "gui/bindings/ZeValueBindingEnum.h"
#include "gui/layouts/ZeLayout.h"
#include "modulation/ZeParameterExpression.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/ZeNamedChoices.h"

#include <algorithm>
#include <utility>

namespace
{
ZeString Latin(const char* text)
{
    return ZeString::FromLatin1(text);
}

std::vector<std::pair<const ZeMultiParameter*, ZeMultiParameterEditor*>>& OpenEditors()
{
    static std::vector<std::pair<const ZeMultiParameter*, ZeMultiParameterEditor*>> editors;
    return editors;
}

ZePanel* AddPanel(ZeControl* parent, const char* id, const char* caption, int32_t side)
{
    auto* panel = new ZePanel(parent, Latin(id), caption != nullptr);
    if (caption != nullptr)
        panel->SetCaption(Latin(caption), 2);
    (new ZeSideLayout(parent, side))->AddControl(panel);
    return panel;
}

// A control with its label on a row of its own along the top of the parent.
template <class Control> Control* AddRow(ZeControl* parent, const char* label, Control* control)
{
    auto* row = new ZeSideLayout(parent, 2);
    if (label != nullptr)
        row->AddControl(new ZeStatic(parent, ZeString(), ZeContentPtr(Latin(label), 0)));
    row->AddControl(control);
    return control;
}

ZeButton* AddButton(ZeControl* parent, ZeLayout* row, const char* id, const char* help)
{
    auto* button = new ZeButton(parent, Latin(id), ZeContentPtr(Latin(id), 24));
    if (help != nullptr)
        button->SetHelp(Latin(help));
    row->AddControl(button);
    return button;
}

// What the link list and the "Parameter" button show of a link: its target's id, and the display
// name in parentheses when that differs; empty for a target that is not there.
ZeString LinkDescription(ZeAudioPlugin* plugin, const ZeParameterLink& link)
{
    const int32_t target = link.GetTargetIndex();
    if (target < 0 || target >= plugin->GetParameterCount())
        return ZeString();
    ZeString text = plugin->GetParameterID(target);
    const ZeString name = plugin->GetParameterName(target, true);
    if (!name.EqualsNoCase(text))
    {
        text.Append(ZeString(" ("));
        text.Append(name);
        text.Append(ZeString(")"));
    }
    return text;
}

// The root's processing and plug-in locks, for changes the audio thread must see whole.
struct PluginLocks
{
    explicit PluginLocks(ZeAudioPlugin* plugin)
        : process(plugin->GetRoot().GetProcessLock(), true, 1)
        , locked(plugin->GetRoot().GetPluginLock(), true, 1)
    {
    }
    ZeLockGuard process;
    ZeLockGuard locked;
};
} // namespace

// [SECTION] opening and closing ------------------------------------------------------------------------

ZeMultiParameterEditor* ZeMultiParameterEditor::Find(const ZeMultiParameter* multi) noexcept
{
    for (const auto& entry : OpenEditors())
        if (entry.first == multi)
            return entry.second;
    return nullptr;
}

ZeMultiParameterEditor* ZeMultiParameterEditor::Open(ZeMultiParameter& multi, int32_t link)
{
    if (multi.IsLearning())
    {
        multi.StopLearn();
        return nullptr;
    }
    if (ZeMultiParameterEditor* open = Find(&multi))
    {
        open->HideWindow();
        open->CloseWindow();
        delete open;
    }
    auto* editor = new ZeMultiParameterEditor(multi, link);
    editor->ShowWindow();
    return editor;
}

void ZeMultiParameterEditor::CloseAll(const ZeAudioPlugin* plugin)
{
    std::vector<ZeMultiParameterEditor*> closing;
    for (const auto& entry : OpenEditors())
        if (entry.second->m_plugin == plugin)
            closing.push_back(entry.second);
    for (ZeMultiParameterEditor* editor : closing)
    {
        editor->HideWindow();
        editor->CloseWindow();
        delete editor;
    }
}

// [SECTION] construction -------------------------------------------------------------------------------

ZeMultiParameterEditor::ZeMultiParameterEditor(ZeMultiParameter& multi, int32_t link)
    : ZeControl(ze::detail::DialogRootFor(multi.GetPlugin()->GetEditorWindow()), ZeString("MultiParameter_Settings"))
    , m_multi(multi)
    , m_plugin(multi.GetPlugin())
    , m_randomState(ZeRandom::GetState())
{
    ZeControl* parent = m_plugin->GetEditorWindow();
    if (parent != nullptr)
        module = parent->module;
    controlType = 2;
    InitializeAsWindow(parent, ZeString());
    minimalClientSize.width = 700;
    flags.saveSubControlState = false;
    SetHelp(Latin("<name>Multiparameter settings</name> window edits the behaviour, the look and the parameters of "
                  "one multiparameter. Every change applies at once."));
    AddCloseButton(ZeContentPtr());
    auto* global = AddPanel(this, "global", nullptr, 2);
    BuildBehaviour(global);
    BuildAppearance(global);
    BuildParameters();
    if (link >= 0)
        m_selected = link;
    OpenEditors().emplace_back(&multi, this);
    // What changes the multiparameter from outside (learning, a reset from its menu) shows here.
    multi.OnChange.AddHandler(this,
                              [this](ZeLinkOwnerEventArgs<ZeMultiParameter>&)
                              {
                                  nameEdit->SetText(m_multi.Name);
                                  groupEdit->SetText(m_multi.Group);
                                  UpdateLinkControls();
                                  UpdateCaption();
                              });
    UpdateLinkControls();
    UpdateModeControls();
    UpdateCaption();
    flags.minimalSizeValid = false;
}

ZeMultiParameterEditor::~ZeMultiParameterEditor()
{
    auto& editors = OpenEditors();
    editors.erase(std::remove_if(editors.begin(), editors.end(), [this](const auto& e) { return e.second == this; }),
                  editors.end());
}

void ZeMultiParameterEditor::BuildBehaviour(ZePanel* global)
{
    auto* behaviour = AddPanel(global, "Behaviour", "Behaviour", 2);
    m_modeChoice = std::clamp(m_multi.Mode, 0, 4);
    auto* mode = AddRow(
        behaviour, "Mode",
        new ZeSwitcher(behaviour, ZeString("Mode"),
                       new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m_modeChoice), kMultiParameterModeNames, 5),
                       true, true));
    mode->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnModeChanged(m_modeChoice); });
    auto* knobs = new ZeSideLayout(behaviour, 2);
    struct KnobSpec
    {
        const char* id;
        ZeParameter* parameter;
    } specs[] = {{"Speed", &m_multi.Speed}, {"SwitchTime", &m_multi.SwitchTime}, {"Steps", &m_multi.StepCount}};
    for (const KnobSpec& spec : specs)
    {
        auto* knob = new ZeKnob(behaviour, Latin(spec.id), spec.parameter->GetBinding(), false);
        knob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_multi.UpdateSteps(); });
        knobs->AddControl(knob);
    }
    m_multi.ValueMode = std::clamp(m_multi.ValueMode, 0, 9);
    auto* valueMode =
        AddRow(behaviour, "Value mode",
               new ZeSwitcher(behaviour, ZeString("ValueMode"),
                              new ZeValueBinding_NameList(ZeValueRef<int32_t>(&m_multi.ValueMode), kValueModeNames, 10),
                              true, true));
    valueMode->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { UpdateModeControls(); });
    expressionEdit =
        AddRow(behaviour, "Expression", new ZeEdit(behaviour, ZeString("VMExpression"), m_multi.VMExpression, false));
    expressionToValueEdit =
        AddRow(behaviour, "Expression to value",
               new ZeEdit(behaviour, ZeString("VMExpressionToValue"), m_multi.VMExpressionToValue, false));
    for (ZeEdit* edit : {expressionEdit, expressionToValueEdit})
        edit->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnValueExpressionsChanged(); });
    expressionMessage =
        AddRow(behaviour, nullptr, new ZeStatic(behaviour, ZeString("ExpressionMessage"), ZeContentPtr(ZeString(), 0)));
}

void ZeMultiParameterEditor::BuildAppearance(ZePanel* global)
{
    auto* appearance = AddPanel(global, "Appearance", "Appearance", 2);
    nameEdit = AddRow(appearance, "Name", new ZeEdit(appearance, ZeString("Name"), m_multi.Name, false));
    groupEdit = AddRow(appearance, "Group", new ZeEdit(appearance, ZeString("Group"), m_multi.Group, false));
    for (ZeEdit* edit : {nameEdit, groupEdit})
        edit->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnNameChanged(); });
}

void ZeMultiParameterEditor::BuildParameters()
{
    auto* section = new ZePanel(this, ZeString("MultiParamParameters"), true);
    section->SetCaption(Latin("Parameters"), 2);
    section->SetHelp(Latin("<name>Parameters panel</name> configures how the multiparameter assigns values to the "
                           "target parameters."));
    SetOverlayControl(section);
    auto* left = new ZePanel(section, ZeString("Links"), false);
    left->minimalClientSize.width = 250;
    (new ZeSideLayout(section, 0))->AddControl(left);
    auto* buttons = new ZeSideLayout(left, 2);
    AddButton(
        left, buttons, "Add",
        "<name>Add</name> button adds a parameter to the list of controlled parameters. Alternatively you can use "
        "the learn feature available by right-clicking the multiparameter button.")
        ->clickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    std::vector<int64_t> chosen;
                                    m_plugin->ChooseParameters(this, &chosen, -1);
                                    std::vector<int32_t> parameters(chosen.begin(), chosen.end());
                                    OnAddLinks(parameters);
                                });
    AddButton(left, buttons, "Delete",
              "<name>Delete</name> button deletes the selected parameter from the list of controlled parameters.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDeleteLink(); });
    AddButton(left, buttons, "Make first",
              "<name>Make first</name> button moves the selected parameter to the first item in the list.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMakeFirst(); });
    learnButton = AddButton(left, buttons, "Learn",
                            "<name>Learn</name> button starts or stops the learning. Click it, then move some "
                            "parameters in the plugin, then click it again.");
    learnButton->switchable = true;
    learnButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLearn(!m_multi.IsLearning()); });
    AddButton(left, buttons, "Up", "<name>Up</name> button moves the selected parameter up one item, if possible.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMoveLink(-1); });
    AddButton(left, buttons, "Down",
              "<name>Down</name> button moves the selected parameter down one item, if possible.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMoveLink(1); });
    linkList = new ZeListBox(left, ZeString("ParameterList"));
    linkList->itemOptions |= ZeItemControl::kItemChecks;
    left->SetOverlayControl(linkList);
    linkList->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                               { OnLinkSelected(linkList->GetSelection()); });
    linkList->CheckChangedEvent.AddHandler(this,
                                           [this](ZeControlEventArgs& args)
                                           {
                                               const auto i = static_cast<int32_t>(args.code);
                                               if (ZeListItem* item = linkList->GetItem(i))
                                                   OnLinkChecked(i, item->GetCheck() != 0);
                                           });
    linkSettings = new ZePanel(section, ZeString("ParameterSettings"), false);
    linkSettings->minimalClientSize.width = 150;
    section->SetOverlayControl(linkSettings);
}

// The selected link's controls, made again for the link (they bind straight to its fields).
void ZeMultiParameterEditor::BuildLinkSettings()
{
    linkSettings->DeleteChildren(0);
    normalPanel = nullptr;
    bankPanel = nullptr;
    ZeParameterLink* link = m_multi.GetLink(m_selected);
    const bool banks = m_multi.Mode == ZeMultiParameter::kBanks;
    ZeControl* settings = linkSettings;
    if (link != nullptr)
    {
        const ZeString description = LinkDescription(m_plugin, *link);
        auto* target =
            AddRow(settings, "Parameter", new ZeButton(settings, ZeString("Parameter"), ZeContentPtr(description, 24)));
        target->SetHelp(Latin("<name>Parameter</name> defines the target parameter which is being modulated."));
        auto* name = AddRow(settings, "Name", new ZeEdit(settings, ZeString("Name"), link->GetName(), false));
        name->ChangeEvent.AddHandler(this, [this, name](ZeControlEventArgs&) { OnLinkNameChanged(name->GetText()); });
    }
    if (!banks)
    {
        normalPanel = new ZePanel(settings, ZeString("Normal"), false);
        settings->SetOverlayControl(normalPanel);
        if (link == nullptr)
            return;
        const bool own = m_selected == 0 || !link->m_useFirstRange;
        const bool interval = m_multi.Mode == ZeMultiParameter::kMeter ||
                              link->m_rangeMode == static_cast<int32_t>(ZeRangeMode::Interval);
        link->m_rangeMode = std::clamp(link->m_rangeMode, 0, 4);
        auto* rangeMode = AddRow(
            normalPanel, "Range mode",
            new ZeSwitcher(normalPanel, ZeString("RangeMode"),
                           new ZeValueBinding_NameList(ZeValueRef<int32_t>(&link->m_rangeMode), kRangeModeNames, 5),
                           true, true));
        rangeMode->SetEnabled(own && m_multi.Mode != ZeMultiParameter::kMeter);
        rangeMode->ChangeEvent.AddHandler(this,
                                          [this](ZeControlEventArgs&)
                                          {
                                              m_multi.ApplyValue(true, true);
                                              UpdateLinkControls();
                                          });
        auto* knobs = new ZeSideLayout(normalPanel, 2);
        struct KnobSpec
        {
            const char* id;
            ZeDoubleParameter* parameter;
            bool enabled;
        } specs[] = {{"Value", &link->m_value, own},
                     {"MaxValue", &link->m_maxValue, own && interval},
                     {"Depth", &link->m_range, own && !interval}};
        for (const KnobSpec& spec : specs)
        {
            auto* knob = new ZeKnob(normalPanel, Latin(spec.id), spec.parameter->GetBinding(), false);
            knob->SetEnabled(spec.enabled);
            knob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_multi.ApplyValue(true, true); });
            knobs->AddControl(knob);
        }
        struct CheckSpec
        {
            const char* id;
            const char* caption;
            bool* flag;
        } checks[] = {{"Invert", "Invert", &link->m_invert},
                      {"UseFirstRange", "Use first parameter's range", &link->m_useFirstRange}};
        for (const CheckSpec& spec : checks)
        {
            auto* box = AddRow(normalPanel, nullptr,
                               new ZeCheckBox(normalPanel, Latin(spec.id), ZeContentPtr(Latin(spec.caption), 0),
                                              ZeCheckStateReference::Value(*spec.flag ? 1 : 0)));
            box->ChangeEvent.AddHandler(this,
                                        [this, box](ZeControlEventArgs&)
                                        {
                                            if (ZeParameterLink* selected = m_multi.GetLink(m_selected))
                                                (box->id == ZeString("Invert") ? selected->m_invert
                                                                               : selected->m_useFirstRange) =
                                                    box->IsChecked();
                                            m_multi.ApplyValue(true, true);
                                            UpdateLinkControls();
                                        });
            if (spec.flag == &link->m_useFirstRange)
                box->SetEnabled(m_selected > 0);
        }
        auto* expression =
            AddRow(normalPanel, "Parameter expression",
                   new ZeEdit(normalPanel, ZeString("ParameterExpression"), link->m_expression.GetText(), false));
        expression->ChangeEvent.AddHandler(this, [this, expression](ZeControlEventArgs&)
                                           { OnLinkExpressionChanged(expression->GetText()); });
        AddRow(normalPanel, nullptr,
               new ZeStatic(normalPanel, ZeString("ParameterExpressionMessage"),
                            ZeContentPtr(link->m_expression.GetError(), 0)));
        return;
    }
    bankPanel = new ZePanel(settings, ZeString("Bank"), false);
    settings->SetOverlayControl(bankPanel);
    BuildBankRows();
}

void ZeMultiParameterEditor::BuildBankRows()
{
    ZeParameterLink* link = m_multi.GetLink(m_selected);
    auto* cyclic = AddRow(bankPanel, nullptr,
                          new ZeCheckBox(bankPanel, ZeString("CyclicMode"), ZeContentPtr(Latin("Cyclic mode"), 0),
                                         ZeCheckStateReference::Value(m_multi.CyclicMode ? 1 : 0)));
    cyclic->ChangeEvent.AddHandler(this,
                                   [this, cyclic](ZeControlEventArgs&) { m_multi.CyclicMode = cyclic->IsChecked(); });
    if (auto* bankLink = static_cast<ZeMultiParameterLink*>(link))
    {
        auto* interpolate =
            AddRow(bankPanel, nullptr,
                   new ZeCheckBox(bankPanel, ZeString("Interpolate"), ZeContentPtr(Latin("Interpolate values"), 0),
                                  ZeCheckStateReference::Value(bankLink->m_interpolate ? 1 : 0)));
        interpolate->ChangeEvent.AddHandler(this,
                                            [this, interpolate](ZeControlEventArgs&)
                                            {
                                                if (ZeMultiParameterLink* selected = m_multi.GetBankLink(m_selected))
                                                    selected->m_interpolate = interpolate->IsChecked();
                                                m_multi.ApplyValue(true, true);
                                            });
    }
    auto* xyPad =
        AddRow(bankPanel, nullptr,
               new ZeCheckBox(bankPanel, ZeString("XYPad4Banks"), ZeContentPtr(Latin("XY-pad between banks"), 0),
                              ZeCheckStateReference::Value(m_multi.XYPad4Banks ? 1 : 0)));
    xyPad->SetHelp(Latin("<name>XY-pad between banks</name> switch lets you create XY pads, that would interpolate "
                         "between 3 or more banks that you specify. The next multiparameter gives the Y value."));
    xyPad->SetEnabled(m_multi.BankCount >= 3);
    xyPad->ChangeEvent.AddHandler(this, [this, xyPad](ZeControlEventArgs&) { OnXYPadChanged(xyPad->IsChecked()); });
    auto* count =
        AddRow(bankPanel, "Number of banks",
               new ZeValueButton(bankPanel, ZeString("Banks"),
                                 new ZeValueBindingInt(ZeValueRef<int32_t>(&m_multi.BankCount), 2, 128), true));
    count->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnBankCountChanged(m_multi.BankCount); });
    auto* xyPower = AddRow(
        bankPanel, "XY power",
        new ZeValueButton(bankPanel, ZeString("XYPower"),
                          new ZeValueBindingDouble(ZeValueRef<double>(&m_multi.XYRatioPower), 0.1, 10.0, 1.0), true));
    xyPower->SetEnabled(m_multi.XYPad4Banks && m_multi.BankCount >= 3);
    xyPower->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_multi.ApplyValue(true, true); });
    for (int32_t b = 0; b < m_multi.BankCount; ++b)
    {
        auto* row = new ZePanel(bankPanel, ZeString::FromInteger(b + 1), false);
        (new ZeSideLayout(bankPanel, 2))->AddControl(row);
        auto* line = new ZeSideLayout(row, 0);
        line->AddControl(
            new ZeStatic(row, ZeString::FromInteger(b + 1), ZeContentPtr(ZeString::FromInteger(b + 1), 0)));
        AddButton(row, line, "Load",
                  "<name>Load</name> button loads the bank settings by setting all associated parameters to the values "
                  "in the particular bank.")
            ->clickEvent.AddHandler(this, [this, b](ZeControlEventArgs&) { OnLoadBank(b); });
        AddButton(row, line, "Save",
                  "<name>Save</name> button saves the current values of all associated parameters into the "
                  "particular bank.")
            ->clickEvent.AddHandler(this, [this, b](ZeControlEventArgs&) { OnSaveBank(b); });
        AddButton(row, line, "Random",
                  "<name>Random</name> button gives the bank random values of all associated parameters; with Ctrl "
                  "held the values only move a little.")
            ->clickEvent.AddHandler(this, [this, b](ZeControlEventArgs&) { OnRandomizeBank(b, GetModifierKeys()); });
        if (link != nullptr)
        {
            auto* bankLink = static_cast<ZeMultiParameterLink*>(link);
            auto* value = new ZeValueButton(
                row, ZeString("Value"),
                new ZeValueBindingDouble(ZeValueRef<double>(&bankLink->m_bankValues[b]), 0.0, 1.0, 0.5), true);
            value->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_multi.ApplyValue(true, true); });
            line->AddControl(value);
        }
    }
}

// [SECTION] refreshes ----------------------------------------------------------------------------------

void ZeMultiParameterEditor::UpdateCaption()
{
    ZeString caption = ZeFormatter(Latin("Multiparameter {0}")).AddInteger(m_multi.GetIndex() + 1).GetText();
    if (!m_multi.Name.IsEmpty())
    {
        caption.Append(ZeString(" : "));
        caption.Append(m_multi.Name);
    }
    SetCaption(caption, 3);
}

void ZeMultiParameterEditor::UpdateModeControls()
{
    const int32_t mode = m_multi.Mode;
    if (ZeControl* control = FindControl(ZeString("SwitchTime")))
        control->SetEnabled(mode == ZeMultiParameter::kSwitch || mode == ZeMultiParameter::kTrigger);
    if (ZeControl* control = FindControl(ZeString("Speed")))
        control->SetEnabled(mode == ZeMultiParameter::kNormal || mode == ZeMultiParameter::kBanks);
    const bool expression = m_multi.ValueMode == ZeMultiParameter::kExpressionValueMode;
    expressionEdit->SetEnabled(expression);
    expressionToValueEdit->SetEnabled(expression);
    // The link section shows "Normal" or "Bank" as the mode asks.
    const bool wantsBanks = mode == ZeMultiParameter::kBanks;
    if ((wantsBanks && bankPanel == nullptr) || (!wantsBanks && normalPanel == nullptr))
        BuildLinkSettings();
    Invalidate();
}

void ZeMultiParameterEditor::UpdateLinkControls()
{
    {
        ZeLockGuard guard(m_multi.GetLock(), true, 1);
        ZeArray<ZeListItem*> items;
        for (int32_t i = 0; i < m_multi.GetLinkCount(); ++i)
        {
            ZeParameterLink& link = *m_multi.GetLink(i);
            auto* item = new ZeListBoxItem(link.GetName().IsEmpty() ? LinkDescription(m_plugin, link) : link.GetName());
            item->check = link.m_enabled ? 1 : 0;
            items.Add(item);
        }
        linkList->SetItems(std::move(items), true);
        m_selected = std::clamp(m_selected, 0, std::max(0, m_multi.GetLinkCount() - 1));
    }
    if (m_multi.GetLinkCount() > 0)
        linkList->SelectIndex(m_selected, false);
    linkSettings->SetEnabled(m_multi.GetLinkCount() > 0);
    m_learnState = m_multi.IsLearning() ? 1 : 0;
    learnButton->SetSwitched(m_multi.IsLearning());
    BuildLinkSettings();
    Relayout();
    Invalidate();
}

void ZeMultiParameterEditor::Relayout()
{
    // The rebuilt controls measure differently: the window's minimal size is measured again.
    flags.minimalSizeValid = false;
    if (flags.hasNativeWindow)
        LayoutWindow();
}

// [SECTION] the behaviour handlers ---------------------------------------------------------------------

void ZeMultiParameterEditor::OnModeChanged(int32_t mode)
{
    ZeUndoStoreGuard undo(m_plugin);
    {
        PluginLocks locks(m_plugin);
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        m_multi.Mode = std::clamp(mode, 0, 4);
        m_modeChoice = m_multi.Mode;
    }
    m_multi.ResetTransitionState();
    m_plugin->GetMultiParameters()->UpdateActive();
    normalPanel = nullptr;
    bankPanel = nullptr;
    UpdateModeControls();
    UpdateLinkControls();
}

void ZeMultiParameterEditor::OnNameChanged()
{
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        m_multi.Name = nameEdit->GetText();
        m_multi.Group = groupEdit->GetText();
    }
    UpdateCaption();
}

void ZeMultiParameterEditor::OnValueExpressionsChanged()
{
    m_multi.VMExpression = expressionEdit->GetText();
    m_multi.VMExpressionToValue = expressionToValueEdit->GetText();
    // Each text is compiled on its own so that the message names the failing one.
    ZeString message;
    for (const auto& [caption, text] :
         {std::pair<const char*, ZeString>{"Expression: ", m_multi.VMExpression},
          std::pair<const char*, ZeString>{"Expression to value: ", m_multi.VMExpressionToValue}})
    {
        ZeParameterExpressionProgram program;
        program.Compile(text);
        if (!program.GetError().IsEmpty())
        {
            if (!message.IsEmpty())
                message.Append(ZeString(" "));
            message.Append(Latin(caption));
            message.Append(program.GetError());
        }
    }
    expressionMessage->SetContent(ZeContentPtr(message, 0));
    m_multi.ApplyValue(true, true);
}

// [SECTION] the link handlers --------------------------------------------------------------------------

void ZeMultiParameterEditor::OnAddLinks(const std::vector<int32_t>& parameters)
{
    if (parameters.empty())
        return;
    ZeUndoStoreGuard undo(m_plugin);
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        for (int32_t parameter : parameters)
        {
            const int32_t at = m_multi.GetLinkCount() == 0 ? 0 : std::clamp(m_selected + 1, 0, m_multi.GetLinkCount());
            ZeParameterLink* made = m_multi.AddLink(parameter);
            auto& links = m_multi.GetLinks();
            std::unique_ptr<ZeParameterLink> taken = std::move(links.back());
            links.pop_back();
            links.insert(links.begin() + at, std::move(taken));
            (void)made;
            m_selected = at;
        }
    }
    m_multi.CreateLinkParametersIfNeeded();
    m_plugin->GetMultiParameters()->UpdateActive();
    UpdateLinkControls();
}

void ZeMultiParameterEditor::OnDeleteLink()
{
    if (m_multi.GetLinkCount() == 0)
        return;
    ZeUndoStoreGuard undo(m_plugin);
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        auto& links = m_multi.GetLinks();
        links.erase(links.begin() + std::clamp(m_selected, 0, m_multi.GetLinkCount() - 1));
    }
    m_multi.CreateLinkParametersIfNeeded();
    m_plugin->GetMultiParameters()->UpdateActive();
    UpdateLinkControls();
}

void ZeMultiParameterEditor::OnMakeFirst()
{
    if (m_multi.GetLinkCount() == 0 || m_selected <= 0)
        return;
    ZeUndoStoreGuard undo(m_plugin);
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        auto& links = m_multi.GetLinks();
        std::rotate(links.begin(), links.begin() + m_selected, links.begin() + m_selected + 1);
    }
    m_selected = 0;
    UpdateLinkControls();
}

void ZeMultiParameterEditor::OnMoveLink(int32_t direction)
{
    const int32_t to = m_selected + direction;
    if (m_multi.GetLinkCount() < 2 || to < 0 || to >= m_multi.GetLinkCount())
        return;
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        auto& links = m_multi.GetLinks();
        std::swap(links[static_cast<size_t>(m_selected)], links[static_cast<size_t>(to)]);
    }
    m_selected = to;
    UpdateLinkControls();
}

void ZeMultiParameterEditor::OnLearn(bool on)
{
    if (on)
        m_multi.StartLearn(false);
    else
        m_multi.StopLearn();
    learnButton->SetSwitched(m_multi.IsLearning());
    learnButton->Invalidate();
}

void ZeMultiParameterEditor::OnLinkSelected(int32_t link)
{
    if (link < 0 || link == m_selected)
        return;
    m_selected = link;
    UpdateLinkControls();
}

void ZeMultiParameterEditor::OnLinkChecked(int32_t link, bool enabled)
{
    if (ZeParameterLink* target = m_multi.GetLink(link))
    {
        target->m_enabled = enabled;
        m_plugin->GetMultiParameters()->UpdateActive();
        m_multi.ApplyValue(true, true);
    }
}

void ZeMultiParameterEditor::OnLinkNameChanged(const ZeString& name)
{
    if (ZeParameterLink* link = m_multi.GetLink(m_selected))
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        link->SetName(name);
    }
    if (ZeListItem* item = linkList->GetItem(m_selected))
        static_cast<ZeListBoxItem*>(item)->content =
            ZeContentPtr(name.IsEmpty() ? LinkDescription(m_plugin, *m_multi.GetLink(m_selected)) : name, 0);
    linkList->Invalidate();
}

void ZeMultiParameterEditor::OnLinkExpressionChanged(const ZeString& text)
{
    ZeParameterLink* link = m_multi.GetLink(m_selected);
    if (link == nullptr)
        return;
    link->m_expression.SetEnabled(true);
    link->m_expression.SetExpression(text);
    if (ZeControl* message =
            normalPanel != nullptr ? normalPanel->FindControl(ZeString("ParameterExpressionMessage")) : nullptr)
        static_cast<ZeStatic*>(message)->SetContent(ZeContentPtr(link->m_expression.GetError(), 0));
    m_multi.ApplyValue(true, true);
}

void ZeMultiParameterEditor::OnChooseTarget(int32_t parameter)
{
    ZeParameterLink* link = m_multi.GetLink(m_selected);
    if (link == nullptr || parameter < 0)
        return;
    {
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        link->SetTarget(parameter);
    }
    UpdateLinkControls();
}

// [SECTION] the bank panel -----------------------------------------------------------------------------

void ZeMultiParameterEditor::OnBankCountChanged(int32_t count)
{
    {
        PluginLocks locks(m_plugin);
        m_multi.BankCount = std::clamp(count, 2, 128);
        m_multi.ResizeBankNames();
    }
    bankPanel = nullptr;
    UpdateModeControls();
    Relayout();
}

void ZeMultiParameterEditor::OnXYPadChanged(bool on)
{
    {
        PluginLocks locks(m_plugin);
        m_multi.XYPad4Banks = on;
    }
    m_plugin->GetMultiParameters()->UpdateActive();
    m_multi.ApplyValue(true, true);
    bankPanel = nullptr;
    UpdateModeControls();
    Relayout();
}

void ZeMultiParameterEditor::OnLoadBank(int32_t bank)
{
    m_multi.SelectBank(bank);
}

void ZeMultiParameterEditor::OnSaveBank(int32_t bank)
{
    m_multi.SaveBank(bank);
    UpdateLinkControls();
}

uint32_t ZeMultiParameterEditor::NextRandom() noexcept
{
    m_randomState = ZeRandom::Step(m_randomState);
    return static_cast<uint32_t>((m_randomState >> 16) % 4294967295u);
}

void ZeMultiParameterEditor::OnRandomizeBank(int32_t bank, uint8_t modifiers)
{
    if (bank < 0 || bank >= ZeMultiParameterLink::kBankValues)
        return;
    const bool small = (modifiers & kModifierControl) != 0;
    {
        PluginLocks locks(m_plugin);
        ZeLockGuard own(m_multi.GetLock(), true, 1);
        for (int32_t i = 0; i < m_multi.GetLinkCount(); ++i)
        {
            double& v = m_multi.GetBankLink(i)->m_bankValues[bank];
            const uint32_t r = NextRandom();
            v = small ? std::clamp(v + r * (0.1 / 4294967295.0) - 0.05, 0.0, 1.0) : r * 2.3283064370807974e-10;
        }
    }
    m_multi.SelectBank(bank);
    UpdateLinkControls();
}
