// ZeMultiParameterEditor: the settings window of one multiparameter (behaviour, appearance, the
// parameter links and the bank panel).
#pragma once

#include "core/ZeColor.h"
#include "core/containers/ZeArray.h"
#include "gui/ZeControl.h"
#include "plugin/parameters/bindings/ZeMultiParameterValueBinding.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeButton;
class ZeCaptionButton;
class ZeCheckBox;
class ZeColorBox;
class ZeColorSelectButton;
class ZeEdit;
class ZeEditDialog;
class ZeParameterLink;
class ZeSwitchParameter;
class ZeValueButton;
class ZeListBox;
class ZeMultiParameter;
class ZePanel;
class ZeStatic;
class ZeTabSet;

/// The owner of the value bindings that a multiparameter's editor builds over values shown in the
/// multiparameter's value text (its "Default" and "Origin"): the text conversion is the
/// multiparameter's, the unit helper of the value's entry dialog is the editor's. The
/// multiparameter must outlive it. GUI thread.
class ZeMultiParameterValueEntry final : public ZeMultiParameterValueBinding::Owner
{
public:
    explicit ZeMultiParameterValueEntry(ZeMultiParameter& multi) noexcept
        : m_multi(multi)
    {
    }

    double TextToValue(const ZeString& text) override;
    ZeString ValueToText(double value) override;
    /// The unit helper of the value's entry dialog that the multiparameter's value text asks for
    /// (ZeMultiParameter::GetValueEntryHelper): the tempo panel, or the note panel of 20 to
    /// 20000 Hz; nothing otherwise. The dialog owns the helper.
    void AddValueEntryHelper(ZeControl& dialog) override;

private:
    ZeMultiParameter& m_multi;
};

/// The window "MultiParameter_Settings" ("Multiparameter {n} : {name}"): the "Behaviour" panel
/// (mode, value mode, speed, switch time, steps, the value expressions with their compile
/// messages), the "Appearance" panel (name, group), and the "Parameters" section: the link list
/// "ParameterList" with its buttons and the "ParameterSettings" panel of the selected link, whose
/// "Normal" panel (range mode, Value, Max and Depth, Invert, first range, expression) shows outside
/// the Banks mode and whose "Bank" panel (number of banks, powers, cyclic mode, one row per bank
/// with Load, Save and Random) in it. Every change reaches the multiparameter at once; link edits
/// are one undo step each. At most one window per multiparameter (Open). The multiparameter and
/// its plug-in must outlive the window. GUI thread.
class ZeMultiParameterEditor final : public ZeControl
{
public:
    ZeMultiParameterEditor(ZeMultiParameter& multi, int32_t link);
    ~ZeMultiParameterEditor() override;

    /// Opens the multiparameter's window showing link (-1: the first), closing an open one first;
    /// while the multiparameter is learning, the learning stops instead and null is answered, and
    /// while the plug-in blocks editing nothing opens (null).
    static ZeMultiParameterEditor* Open(ZeMultiParameter& multi, int32_t link);
    /// The multiparameter's button: with toggle an open window closes (null), else Open with link;
    /// while the multiparameter learns or editing is blocked, Open's rules hold.
    static ZeMultiParameterEditor* ToggleSettingsEditor(ZeMultiParameter& multi, bool toggle, int32_t link);
    static ZeMultiParameterEditor* Find(const ZeMultiParameter* multi) noexcept;
    /// Closes and deletes every settings window of the plug-in's multiparameters.
    static void CloseAll(const ZeAudioPlugin* plugin);
    /// Every settings window of the plug-in's multiparameters rebuilds its link controls on the
    /// links as they are now (emptied by a load) and once more at its next refresh, when the load
    /// has made the links anew. The windows stay open.
    static void ResetAll(const ZeAudioPlugin* plugin);

    void UpdateCaption();
    /// The mode's rules: which controls are enabled and whether "Normal" or "Bank" shows.
    void UpdateModeControls();
    /// The link list, the selected link's controls and the bank rows rebuilt.
    void UpdateLinkControls();
    /// A range setting of the selected link changed ("Range mode", "Invert", "Use first parameter's
    /// range", "Interpolate values"): the value is applied again and the link's controls follow.
    void OnRefreshParameters();
    /// The repaint after a change: the link list, and in "Banks" mode the highlight of the bank
    /// numbers, which fades from one bank to the next as the value moves between them.
    void Actualise() override;
    /// The highlight (0..255) of bank b's number, 0 outside the shown rows.
    uint8_t GetBankHighlight(int32_t bank) const noexcept;
    /// The selected link's value button in a bank row; null outside the shown rows or without links.
    ZeValueButton* GetBankValueButton(int32_t bank) const noexcept;
    int32_t GetSelectedLink() const noexcept { return m_selected; }
    ZeMultiParameter& GetMultiParameter() const noexcept { return m_multi; }

    // ---- handlers (the controls call these) ----
    void OnModeChange(int32_t mode);
    /// The base reset, then the multiparameter back in "Normal" mode with the panel following.
    void ResetState() override;
    /// The manual's extra section: the multiparameter goes to the Banks mode with 4 banks and the
    /// "Bank" panel is documented as a nested section of its own (nothing without a context).
    void DocumentationHook(void* argument) override;
    void OnNameChange();
    /// The value expressions compiled again; the message of a failing one shows under its edit.
    void OnExpressionChange();
    /// Inserts links to the parameters after the selected link, the last one selected. One undo step.
    void OnAddLinks(const std::vector<int32_t>& parameters);
    /// "Add": the parameters picked in the plug-in's chooser become links (OnAddLinks).
    void OnAddParameters();
    /// The "Parameter" button and a double click in the list: the chooser, opened at the selected
    /// link's target, picks its new target; without a selected link it adds links instead.
    void OnChooseParameter();
    void OnDeleteParameter();
    void OnMakeFirst();
    /// The selected link one place up (-1) or down (+1); no undo step.
    void OnMoveParameter(int32_t direction);
    void OnLearn(bool on);
    void OnListSelection(int32_t link);
    void OnListItemCheck(int32_t link, bool enabled);
    void OnLinkNameChange(const ZeString& name);
    void OnParameterExpression(const ZeString& text);
    /// The target of the selected link (no undo step, as the chooser's pick).
    void OnChooseTarget(int32_t parameter);
    /// The selected link's "Value" (role 0), "MaxValue" (1) or "Depth" (2) control changed: the
    /// link's host face of that role announces the change (one of the first eight links, while the
    /// faces exist), then the value is applied.
    void OnRangeValueChange(int32_t role);

    // ---- the bank panel ----
    void OnBankCountChanged(int32_t count);
    /// The XY pad between the banks (3 or more): this multiparameter gives X, the next one Y.
    void OnXYPadChanged(bool on);
    /// The multiparameter goes to bank's position and is applied.
    void OnLoadBank(int32_t bank);
    /// "Value power" or "XY power" changed: the value applied again.
    void OnBankPowerChange();
    /// "Set interpolate to all parameters": every link takes the selected link's interpolation.
    void OnSetInterpolateToAll();
    /// Every link's value in the bank becomes its target's current value.
    void OnSaveBank(int32_t bank);
    /// New values of the bank, under the plug-in's bank-randomising flag and busy count: Ctrl small
    /// moves (within 0.05) and Alt (or a plug-in with the plain-randomisation flag) uniform values,
    /// both drawn from the framework's shared generator (so that clicks in any window continue one
    /// sequence); otherwise the values the targets take when the
    /// plug-in's random action runs, everything else of the plug-in's state put back afterwards.
    /// A failure keeps what was written so far; the bank is selected either way.
    void OnRandomizeBank(int32_t bank, uint8_t modifiers);
    /// The bank menu's "Auto-gain": one undo step; with the plug-in's "AGC" option on (put back
    /// afterwards), every bank selected in turn, measured (an effect's live AGC after four seconds
    /// behind a processing dialog) and its links' target values stored into it; then the value
    /// applied and the controls refreshed. The measurement's ZeException passes on.
    void AutoGainBanks();
    /// The pause between the 40 progress steps of an effect's measurement, in milliseconds.
    static int32_t s_autoGainSettleMilliseconds;
    /// The panel's "Menu": sorting, reversing, resampling, the value operations and the bank names
    /// on the clipboard (OnBankMenuItem).
    void ShowBankMenu();
    /// A bank menu item (1 to 21; others ignored); each ends with the value applied and the bank
    /// panel rebuilt. Value changes store one undo step.
    void OnBankMenuItem(int32_t value);
    /// Resamples every link's banks to count banks (2 to 128) through its bank values (with
    /// interpolation, cyclic wrap, value power and shape); the names are kept, cut or extended.
    void OnInterpolateBankCount(int32_t count);
    /// The row menu of a bank: "Move to bank " with every other bank (OnMoveBank).
    void ShowBankRowMenu(int32_t bank);
    /// The row menu's bank moved to position to (the banks between shift by one), with its names;
    /// then it is selected.
    void OnMoveBank(int32_t to);
    // ---- behaviour and appearance ----
    /// A preset of the multiparameter was loaded: every control shows it again.
    void OnPresetLoaded();
    /// The multiparameter changed from outside (learning, its menu, a load): the links, name,
    /// group, mode and default show again, the mode's controls follow, and the plug-in refreshes.
    void OnMultiParameterChanged();
    /// "Default" or "Origin" was edited: the default value is the multiparameter's again.
    void OnValueChange();
    void OnSetDefaultFromValue();
    void OnSetOriginFromValue();
    /// The origin becomes exactly 0.5.
    void OnSetOriginCenter();
    void OnColorChange();
    /// "Set": every multiparameter of this one's group run (tab prefixes removed, case ignored)
    /// takes this one's group colour as colour and group colour, and its panel type.
    void OnSetGroupColors();
    void OnFineControl();
    /// "Info": the information text (else "<name>" + name + "</name>") in a non-modal edit dialog,
    /// which goes with the window (one opened before is dismissed first).
    void OnInfo();
    void OnInfoEdited(const ZeString& text);
    /// The selected link's transformation shape in the modal envelope editor
    /// "MultiParameter_TransformationShape"; each change of the shape reaches the link at once.
    void OnTransformationShape();
    /// The selected link's shape function built again from its shape, then the value applied.
    void OnShapeChanged();
    /// The "Enable" switch of the transformation shape flipped.
    void OnShapeEnabled();
    /// "Assignable parameter ranges" flipped: the plug-in's parameters are made again, and the
    /// names the rebuild had to translate are shown.
    void OnAssignableRanges();
    /// The parameter expression's "Enable" and "Post" switches reach the selected link.
    void OnExpressionSwitchesChanged();
    /// "Rename bank" (check: "Rename bank for checkboxes") in the modal edit dialog.
    void OnRenameBank(int32_t bank, bool check);
    /// Runs with the shape editor before its modal loop starts; tests close it here.
    static std::function<void(ZeControl& window)>& ShapeEditorShownHook() noexcept;

    /// The panel names the tests and the documentation reach.
    ZeListBox* linkList = nullptr;
    ZePanel* linkSettings = nullptr;
    ZePanel* normalPanel = nullptr;
    ZePanel* bankPanel = nullptr;
    ZeEdit* nameEdit = nullptr;
    ZeEdit* groupEdit = nullptr;
    ZeEdit* expressionEdit = nullptr;
    ZeEdit* expressionToValueEdit = nullptr;
    ZeStatic* expressionMessage = nullptr;
    ZeButton* learnButton = nullptr;
    ZeTabSet* modeTabs = nullptr;
    ZeCaptionButton* randomizerButton = nullptr;
    ZeCaptionButton* actLikeRandomizerButton = nullptr;
    ZeCaptionButton* xyPadButton = nullptr;
    ZeValueButton* defaultButton = nullptr;
    ZeValueButton* originButton = nullptr;
    ZeColorSelectButton* colorButton = nullptr;
    ZeColorSelectButton* groupColorButton = nullptr;
    ZeButton* infoButton = nullptr;

private:
    /// What a flag box runs after it wrote its flag.
    enum class FlagAction
    {
        None,
        Actualise,
        FineControl,
    };
    /// A check box's state and what it writes.
    struct FlagBox
    {
        uint8_t state = 0;
        bool* flag = nullptr;
        ZeSwitchParameter* parameter = nullptr;
        FlagAction action = FlagAction::None;
        ZeCheckBox* box = nullptr;
    };
    void OnFlagBoxChanged(const FlagBox& record);
    /// Appends an item (a flag box's record) to the item list that SyncFlagBoxes walks.
    void AddItem(FlagBox* item);
    /// Every flag box takes its flag's or parameter's current state (a preset load, a reset,
    /// automation or another multiparameter may have changed it).
    void SyncFlagBoxes();
    /// A check box on a flag of the multiparameter, or on its switch parameter (parameter set).
    ZeCheckBox* AddFlagBox(ZeControl* parent, const char* id, const char* caption, bool* flag,
                           ZeSwitchParameter* parameter, FlagAction action);
    void BuildDisplayFlags(ZePanel* appearance);
    void BuildExpressionPanel(ZeParameterLink& link);
    /// The multiparameters' controls refreshed, the plug-in's settings marked changed and the
    /// plug-in brought up to date (ZeAudioPlugin::ActualiseAfterChange).
    void ActualiseAfterChange();
    /// The mode (clamped to the five modes) under the plug-in's and the multiparameter's locks, then
    /// the panel's mode-dependent controls.
    void SetMode(int32_t mode);
    /// After a link was added, deleted or moved: the host hears the host-parameter values that
    /// changed with the link order (the link faces stand for links by position).
    void SendChangedAutomation();
    ZePanel* BuildBehaviour(ZePanel* global);
    ZePanel* BuildAppearance(ZePanel* global);
    void BuildParameters();
    void BuildLinkSettings();
    void BuildBankRows();
    uint32_t NextRandom() noexcept;
    /// The value applied, the bank panel rebuilt and repainted, the controls refreshed.
    void RefreshAfterBankChange();
    void Relayout();
    /// The "Info" dialog dismissed (ZeEditDialog::Dismiss), its handlers on this window removed.
    void DismissInfoDialog() noexcept;

    ZeMultiParameter& m_multi;
    ZeAudioPlugin* m_plugin;
    /// The number box of each shown bank row (null past the bank count and outside "Banks" mode).
    std::array<ZeColorBox*, 128> m_bankNumbers{};
    /// The selected link's value button of each shown bank row (null where there is none).
    std::array<ZeValueButton*, 128> m_bankValues{};
    /// Per link, its value buttons of the bank rows in bank order.
    std::vector<std::vector<ZeValueButton*>> m_linkBankValues;
    int32_t m_selected = 0;
    /// Set by ResetAll: the next refresh rebuilds the link controls on the loaded links.
    bool m_rebuildLinksOnRefresh = false;
    /// What the range controls show while there is no link.
    int32_t m_ownRangeMode = 4;
    double m_ownValues[3] = {0.0, 1.0, 1.0};
    int32_t m_menuBank = 0;
    int32_t m_modeChoice = 0;
    uint8_t m_learnState = 0;
    /// OnRandomizeBank's third way: the whole state and the multiparameter's own kept, the random
    /// action run, the targets' values saved into the bank, the state put back, the bank kept.
    void RandomizeBankThroughPlugin(int32_t bank);
    /// The flag boxes' records (their boxes point into it) and the editor's item list over them.
    std::array<FlagBox, 24> m_flagBoxes{};
    ZeArray<FlagBox*> m_items;
    double m_defaultValue = 0.5;
    /// The conversion of the two bindings below, which must not outlive it.
    ZeMultiParameterValueEntry m_valueEntry{m_multi};
    std::unique_ptr<ZeMultiParameterValueBinding> m_defaultBinding;
    std::unique_ptr<ZeMultiParameterValueBinding> m_originBinding;
    ZeColor m_color;
    ZeColor m_groupColor;
    bool m_expressionEnabled = false;
    bool m_expressionPost = false;
    bool m_expressionCollapsed = true;
    /// The "Info" dialog until it is deleted; the window dismisses it when it goes.
    ZeEditDialog* m_infoDialog = nullptr;
};
