// ZeValueToColor: the editor of a five-colour map from values to colours (the sonogram palette),
// shown as a gradient bar with a colour button per colour and presets of its own.
#pragma once

#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>

class ZePresetManager;

/// Edits five 0xAARRGGBB colours: the first for the minimum value, the last for the maximum, the
/// values between blending neighbouring colours. The map is the caller's (it must outlive the
/// control) and may be null: the control then paints only its pattern, binds its buttons to colours
/// of its own and its presets neither save nor load. The change event fires at every colour change
/// and after a preset load. The preset manager ("ZeValueToColor5") is public to the owner, which
/// places its buttons. GUI thread.
class ZeValueToColor : public ZeControl
{
public:
    static constexpr int32_t kColors = 5;
    /// The sonogram's default map, which a preset's missing colours keep in its preview.
    static constexpr uint32_t kDefaultMap[kColors] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};

    ZeValueToColor(ZeControl* parent, const ZeString& id, uint32_t* colors);
    ~ZeValueToColor() override;

    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;

    /// The colour of pixel column x of a bar whose whole rectangle runs from x1 to x2 (inclusive).
    static uint32_t ColumnColor(const uint32_t* colors, int32_t x, int32_t x1, int32_t x2) noexcept;
    /// Paints the map as a scale: the target pattern-filled with the control's background picture
    /// (rebuilt when the style's shape colour changed), then with a map one column per pixel of the
    /// target, coloured by its place in the scale rectangle (ColumnColor). map may be null.
    void PaintScale(ZeDrawer& drawer, const uint32_t* map, const ZeRect& scale, const ZeRect& target);
    /// The preview of a stored preset: the default map with the preset's colours, as a 200 x 24
    /// picture (scaled by the style), owned by the caller.
    ZeBitmap* MakePresetPreview(ZeXMLElement& preset);
    /// Takes the map's colours into the buttons (after the owner changed the map).
    void RefreshButtons();

    uint32_t* GetMap() const noexcept { return m_map; }
    ZePresetManager& GetPresets() noexcept { return *m_presets; }

private:
    class PresetObject;
    void OnButtonChanged(int32_t index);

    static constexpr int32_t kPatternSquare = 4;

    uint32_t* m_map;
    ZeBitmap m_pattern;
    ZeColor m_patternColor;
    /// The buttons' colours, mirrored into the map at every change.
    ZeColor m_buttonColors[kColors];
    std::unique_ptr<PresetObject> m_presetObject;
    std::unique_ptr<ZePresetManager> m_presets;
};
