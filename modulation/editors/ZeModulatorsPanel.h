// ZeModulatorsPanel: the strip of modulator buttons of a plug-in's editor, with their enable boxes,
// smart learn and the bank menu.
#pragma once

#include "controls/panels/ZePanel.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <functional>
#include <vector>

class ZeAudioPlugin;
class ZeButton;
class ZeCheckBox;
class ZeLFO;
class ZeMenu;
class ZeModulatorBank;

/// The panel "Modulators": per modulator i a button "lfo" + i ("Mod i+1", "REC" while learning, the
/// active colour while enabled and editable) holding a smart-learn button "Menu" and an "enable" + i
/// box on its "Enabled"; then the bank's "LFOMenu" button (its own side layout with a separate
/// menu, else in the last row). A new row starts every perRow buttons. A plain click on a button
/// posts OpenEditorEvent (code: the modulator's index) after ending a learn; the bank's presets are
/// of type "ZeModulators".
///
/// The plug-in and the bank must outlive the panel; the panel is the bank's shown one (GetPanel)
/// from its construction until it is destroyed. GUI thread.
class ZeModulatorsPanel : public ZePanel
{
public:
    ZeModulatorsPanel(ZeControl* parent, ZeAudioPlugin& plugin, ZeModulatorBank& bank, bool separateMenu,
                      int32_t perRow);
    ~ZeModulatorsPanel() override;

    /// The bank's panel shown now, or null; each panel sets itself and clears itself at its end.
    static ZeModulatorsPanel* GetPanel(const ZeModulatorBank& bank) noexcept;
    static void SetPanel(const ZeModulatorBank& bank, ZeModulatorsPanel* panel);

    /// Captions and colours of every button from its modulator's state.
    void ActualiseButtons();
    /// The smart-learn gesture (the "Menu" button, the button's right click): ends a learn, else opens
    /// the modulator's learn menu at its "Menu" button (OpenMenu); then the buttons.
    void SmartLearn(int32_t index);
    /// The modulator's menu button: while learning, learning ends and nothing opens; otherwise the
    /// learn menu opens at the control (ShowLearnMenu), flag going to the modulator's own rows.
    static void OpenMenu(ZeLFO& modulator, ZeControl* at, bool flag);
    /// The bank menu "Menu" with its four items, under the pointer.
    void ShowBankMenu();
    /// A bank menu choice: 0 presets, 1 the preset randomizer, 2 and 3 the bank's randomisation (all
    /// modulators, the enabled ones), 5 the modulators' master switch.
    void OnBankMenu(int32_t code);
    /// Every enabled, editable modulator sets its targets back to their remembered values, under the
    /// plug-in's processing lock.
    void RestoreModulatorTargets();
    /// Runs a user's action on the panel as one undo step; a ZeException goes to the error box;
    /// then the buttons are refreshed.
    void RunAction(const std::function<void()>& action);

    /// The presets of the whole bank: saving and loading store the bank's "LFO" elements.
    struct BankPresets final : ZeStoredPresetObject
    {
        explicit BankPresets(ZeModulatorBank* b)
            : bank(b)
        {
        }
        void Store(ZeStoreContext& context) override;
        ZeModulatorBank* bank;
    };

    std::vector<ZeButton*> buttons;
    std::vector<ZeButton*> learnButtons;
    std::vector<ZeCheckBox*> enableBoxes;
    ZeButton* menuButton = nullptr;
    ZeMenu* bankMenu = nullptr;
    ZePresetManager presets;
    /// Posted with the modulator's index when a click opens its editor (a click while the editor is
    /// shown closes it instead).
    ZeControlEvent OpenEditorEvent;

private:
    void OnButtonClick(int32_t index);
    void OnEnableBox(int32_t index);
    /// What a modulator's button and box show: bit 0 enabled, bit 1 active, bit 2 learning.
    uint8_t ShownStateOf(int32_t index);
    /// At each frame: refreshes the buttons when a modulator's state changed elsewhere (its own
    /// window's Enable, an undo, a preset, the host).
    void FollowModulators();

    ZeAudioPlugin& m_plugin;
    ZeModulatorBank& m_bank;
    BankPresets m_presetObject;
    std::vector<uint8_t> m_enableStates;
    std::vector<uint8_t> m_shownStates;
};
