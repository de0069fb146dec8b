// ZeModulationEditor: the pop-up window that edits one parameter's per-voice modulation, with its
// meters, its source selector and its transformation editors.
#pragma once

#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZeButton;
class ZeCaptionButton;
class ZeEnvelopeEditorWindow;
class ZeModulationSource;
class ZeParameterModulation;
class ZePopupWindow;
class ZeStatic;
class ZeSwitcher;

/// A level bar: from a start level to the current level (both 0..1 of the control), horizontal when
/// the control is wider than high, else growing upwards, in one style colour (2 red, 3 green, 4
/// blue). The modulation meters map a value of -1..1 to 0..1 and start at the middle (0.5). The
/// modulation is not owned. GUI thread.
class ZeModulationLevelMeter : public ZeControl
{
public:
    ZeModulationLevelMeter(ZeControl* parent, const ZeString& id, ZeParameterModulation* modulation,
                           int32_t colorIndex);
    ~ZeModulationLevelMeter() override;

    /// The level shown now, 0..1.
    virtual double GetLevel() = 0;
    /// 10 by 10 pixels.
    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return 3; }
    void PaintContents(ZeDrawer& drawer) override;

    /// 0.5 + 0.5 x value, value clamped to -1..1.
    static double ToLevel(double value) noexcept;
    /// The rows (vertical) or columns (horizontal) the bar fills in the rectangle (inclusive
    /// corners) from start to level, edges ordered.
    static ZeRect BarRect(const ZeRect& rect, double start, double level) noexcept;

    /// The style colour the bar is filled with.
    int32_t colorIndex = 4;
    double startLevel = 0.5;

protected:
    ZeParameterModulation* m_modulation;
};

/// The green meter: the parameter's modulated value as the primary voice's last block left it, or,
/// before any block and while the modulation is off, the overall level of the sources.
class ZeModulationIndicator : public ZeModulationLevelMeter
{
public:
    ZeModulationIndicator(ZeControl* parent, ZeParameterModulation* modulation);
    double GetLevel() override;
};

/// The red meter of one row: the row's combined value.
class ZeModulationRowMeter : public ZeModulationLevelMeter
{
public:
    ZeModulationRowMeter(ZeControl* parent, ZeParameterModulation* modulation, int32_t row);
    double GetLevel() override;
    int32_t row;
};

/// The blue meter of one slot: the source's value with its transformation, inversion, the row's
/// up-and-down (first column) and the slot's depth.
class ZeModulationSlotMeter : public ZeModulationLevelMeter
{
public:
    ZeModulationSlotMeter(ZeControl* parent, ZeParameterModulation* modulation, int32_t column, int32_t row);
    double GetLevel() override;
    int32_t column;
    int32_t row;
};

/// The window "Modulation" ("Mod: " and the parameter's name) on one ZeParameterModulation: the
/// "Enable" caption button, Depth and Analog drift, "Circular", the output "Transformation", the
/// output domain, the green indicator and four rows A..D of four slots, each with its source
/// button (which opens the source selector), settings pop-up, invert and transformation buttons,
/// operation switcher (columns 2..4), depth control and blue meter; each row has its "Up & Down"
/// switch and red meter. Every edit goes straight into the modulation: there is no apply step.
///
/// The modulation (and its parameter and set) must outlive the window; the window owns its
/// children, its transformation editor, its source selector and the source settings window it
/// opened. GUI thread.
class ZeModulationEditor : public ZeControl
{
public:
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kColumns = 4;

    ZeModulationEditor(ZeControl* parent, ZeParameterModulation* modulation);
    ~ZeModulationEditor() override;

    /// Captions and enabled states of every slot from the modulation (see the class comment).
    void ActualiseSlots();
    /// ActualiseSlots, the minimal size again and a repaint.
    void Refresh();
    /// The window's contents (not its caption row) are enabled exactly while the modulation is.
    void ApplyEnableSwitch();
    /// The modulation's settings were loaded under the editor (a preset, an undo, a whole state):
    /// the source selector closes, since the slot it was opened for may be gone, the slots show
    /// the loaded settings and the window lays itself out again.
    void AfterModulationLoaded();

    /// Opens the source selector for the slot (column, row) under its source button.
    void OpenSourceSelector(int32_t column, int32_t row);
    /// Writes the selector's choice v (a source index, or the set's count for "Off") into the slot
    /// recorded by OpenSourceSelector, then refreshes.
    void ApplySource(int32_t value);
    /// Toggles the transformation editor of a slot (column, row), or of the output for column -1.
    void ToggleTransformation(int32_t column, int32_t row);
    /// Toggles the settings window of the slot's source: shows it (made on first use, or made anew
    /// for another source), hides it while it is shown; nothing without a source or settings.
    void ToggleSourceSettings(int32_t column, int32_t row);

    /// A modulation source dragged over the window: it takes it anywhere.
    bool DragOver(ZeControl* source, const ZeString& text, ZePoint point) override;
    /// A modulation source dropped anywhere on the window gets a slot of the edited modulation at
    /// 20 % (ZeAddDroppedModulationSource, a failure in the error box) and the slots show it; the
    /// drop is taken whatever it changed. Other drops go to the base.
    bool Drop(ZeControl* source, const ZeString& text, ZePoint point) override;

    /// Runs a user's action on the editor in the frame of the plug-in's editor actions: one undo step
    /// of the root plug-in, a ZeException shown in the error box (without a plug-in engine the
    /// action just runs).
    void RunAction(const std::function<void()>& action);

    /// The text of the Depth at normalised position x: "{0.2}% , max {1}" with the depth in percent
    /// and the parameter's value text at the largest value the depth reaches.
    static ZeString DepthText(ZeParameterModulation& modulation, double x);
    /// The selector's apply step on the modulation alone (see ApplySource); sourceCount is the
    /// number of sources in the set (value == sourceCount is "Off").
    static void ApplySourceChoice(ZeParameterModulation& modulation, int32_t column, int32_t row, int32_t value,
                                  int32_t sourceCount);
    /// The caption of a source in the selector: its name, or "<cgreen>{0} <i>(used {1}x)".
    /// The tagged integer of a cell button (tag 0 its column, tag 1 its row); -1 without one.
    static int32_t GetCellTag(const ZeControl& control, uint32_t tag) noexcept;
    static ZeString SourceItemText(const ZeString& name, int32_t uses);
    /// The window "ModulationSource" (caption: the source's name) holding the source's
    /// settings panel (ZePluginEditorKit::CreateSettingsPanel), owned by the caller; null when the
    /// source makes no panel.
    static std::unique_ptr<ZeControl> CreateSourceSettingsWindow(ZeControl* owner, ZeModulationSource& source);

    ZeParameterModulation* GetModulation() const noexcept { return m_modulation; }
    ZeEnvelopeEditorWindow* GetTransformationEditor() const noexcept { return m_transformation.get(); }
    ZeControl* GetSourceSettingsWindow() const noexcept { return m_sourceSettings.get(); }
    ZePopupWindow* GetSourceSelector() const noexcept { return m_selector.get(); }

    ZeButton* sourceButtons[kRows][kColumns] = {};
    ZeButton* popupButtons[kRows][kColumns] = {};
    ZeButton* invertButtons[kRows][kColumns] = {};
    ZeButton* transformationButtons[kRows][kColumns] = {};
    /// Columns 2..4 of each row.
    ZeSwitcher* operationSwitchers[kRows][kColumns - 1] = {};
    ZeControl* depthControls[kRows][kColumns] = {};
    ZeModulationSlotMeter* slotMeters[kRows][kColumns] = {};
    ZeModulationRowMeter* rowMeters[kRows] = {};
    ZeCaptionButton* upAndDownButtons[kRows] = {};
    ZeModulationIndicator* indicator = nullptr;
    ZeCaptionButton* enableButton = nullptr;
    ZeButton* outputTransformationButton = nullptr;
    ZeButton* outputTransformationEnable = nullptr;
    ZePresetManager presets;

    /// The presets of type "ParameterModulation": saving and loading store the modulation.
    struct ModulationPresets final : ZeStoredPresetObject
    {
        explicit ModulationPresets(ZeParameterModulation* m)
            : modulation(m)
        {
        }
        void Store(ZeStoreContext& context) override;
        ZeParameterModulation* modulation;
    };

private:
    void BuildTop();
    void BuildRow(ZeControl* rows, int32_t row);
    void OnEnableChanged();

    ZeParameterModulation* m_modulation;
    ModulationPresets m_presetObject;
    /// The slot the open selector writes to.
    int32_t m_selectorColumn = -1;
    int32_t m_selectorRow = -1;
    /// The slot the transformation editor was opened for (column -1: the output).
    int32_t m_transformationColumn = -2;
    int32_t m_transformationRow = -1;
    uint8_t m_circular = 0;
    std::unique_ptr<ZeEnvelopeEditorWindow> m_transformation;
    std::unique_ptr<ZePopupWindow> m_selector;
    std::unique_ptr<ZeControl> m_sourceSettings;
    int32_t m_sourceSettingsIndex = -1;
};
