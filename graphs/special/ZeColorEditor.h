// ZeColorEditor: the panel that edits one colour with alpha, and the colour picker window.
#pragma once

#include "bindings/ZeValueBinding.h"
#include "controls/panels/ZePanel.h"
#include "core/containers/ZeArray.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>

class ZeBitmap;
class ZeCheckBox;
class ZeColorBox;
class ZeColorField;
class ZeColorSelectButton;
class ZeEdit;
class ZeRadioGroup;
class ZeValueBindingInt;

/// Red, Green, Blue and Alpha trackers, Hue, Saturation and Value trackers with the choice of the
/// component on the HSV field's strip, grey and palette swatches, a hex box (RRGGBBAA; six digits
/// are opaque), two random buttons, "zecolor" presets and the current and start colour boxes. Every
/// control writes into one bound colour (its own, opaque white at first, or the owner's variable),
/// and each user change posts the editor's change event. Layout word "coloreditor".
///
/// The bound outside colour must outlive the editor. GUI thread.
class ZeColorEditor : public ZePanel
{
public:
    ZeColorEditor(ZeControl* parent, const ZeString& id, const ZeValueRef<ZeColor>& color);
    /// The layout word's form: an empty id and the editor's own colour.
    explicit ZeColorEditor(ZeControl* parent)
        : ZeColorEditor(parent, ZeString(), ZeValueRef<ZeColor>())
    {
    }
    ~ZeColorEditor() override;

    /// Binds or writes the colour (as the button's SetColor does), shows it on every control and,
    /// with updateField, in the HSV field; with updatePrevious also in the start box. Posts nothing.
    void SetColor(const ZeValueRef<ZeColor>& color, bool updateField, bool updatePrevious);
    /// The colour of the four RGBA trackers.
    ZeColor GetColor() const noexcept;
    /// The bound colour.
    ZeColor GetBoundColor() const noexcept { return *m_color.target; }

    void LoadProperties(ZeXMLElement& element) override;
    /// 32 x 32, scaled by the style.
    ZeSize GetContentMinimalSize(ZeSize size) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    /// A preset's picture: 48 x 24 (scaled by the style) filled with its "value" colour.
    void GetPresetPicture(ZeXMLElement& preset, ZeBitmap& picture) const;
    ZePresetManager& GetPresets() noexcept { return m_presets; }
    /// The editor's side of its presets (picture, save and load).
    ZePresetObject& GetPresetObject() noexcept { return m_presetObject; }
    /// The value of tracker index (Red, Green, Blue, Alpha, Hue, Saturation, Value).
    int32_t GetTrackerValue(int32_t index) const noexcept { return m_values[index]; }

    /// The random colours; four steps of the shared generator each (alpha, blue, green, red).
    void OnRandom();
    void OnRandomWithAlpha();
    /// Enter in the hex box.
    void OnHexChanged();
    /// A click on the start box: the colour the editor started with comes back.
    void OnPreviousClicked();

    ZeColorField* field = nullptr;
    ZeEdit* hexEdit = nullptr;
    ZeColorBox* colorBox = nullptr;
    ZeColorBox* previousBox = nullptr;
    /// Red, Green, Blue, Alpha, Hue, Saturation, Value.
    ZeArray<ZeControl*> trackers;
    ZeCheckBox* modeBoxes[3] = {};

private:
    class Presets final : public ZePresetObject
    {
    public:
        explicit Presets(ZeColorEditor& editor) noexcept
            : m_editor(editor)
        {
        }
        bool GetPresetName(ZeXMLElement& preset, ZeString& text, ZeControl* window) override;
        bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                        const ZeString& proposedName) override;
        bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;

    private:
        ZeColorEditor& m_editor;
    };

    void BuildSwatches();
    void BuildTrackers();
    ZeControl* AddSwatch(ZeControl* parent, ZeColor color);
    void PostChange();
    void ApplyUserColor(ZeColor color, bool updateField);
    void OnRGBAChanged();
    void OnHSVChanged();
    void OnFieldChanged();
    void OnModeChanged();
    void RandomColor(bool withAlpha);

    int32_t m_values[7] = {255, 255, 255, 255, 255, 255, 255};
    ZeValueBindingInt* m_bindings[7] = {};
    ZeValueRef<ZeColor> m_color;
    std::unique_ptr<ZeRadioGroup> m_modes;
    Presets m_presetObject;
    ZePresetManager m_presets;
};
