// ZeStyleSettingsPresets: the preset manager of a style's colour schemes, with its preset object and previews.
#pragma once

#include "presets/ZePresetManager.h"
#include "style/ZeXMLStyle.h"

#include <cstdint>
#include <memory>

class ZeBitmap;

/// The colour schemes of a style as presets: a preset manager of the kind "StyleSettings" (no
/// window, no second text) whose preset object reads and writes the five main colours and the two
/// flags of the style it is given (ZeStyleSettingsPresetObject). SetupColorSchemePresets then
/// points it at the scheme file of one style. A scheme is shown by its preview: five swatches side
/// by side, one per main colour.
///
/// The style is not owned and may be replaced (SetStyle) when the window's style is swapped for a
/// copy. GUI thread; the manager's file errors pass to the caller.
class ZeStyleSettingsPresets : public ZePresetManager
{
public:
    explicit ZeStyleSettingsPresets(ZeXMLStyle* style);

    void SetStyle(ZeXMLStyle* style) noexcept { m_object.SetStyle(style); }
    ZeStyleSettingsPresetObject& GetPresetObject() noexcept { return m_object; }
    /// Sets the manager up for the schemes of the named style.
    void SetupForStyle(const ZeString& styleName) { SetupColorSchemePresets(*this, &m_object, styleName); }
    /// The preview of a stored scheme: five swatches of swatchWidth x swatchHeight, each filled with
    /// one of the preset's "MainColor0" to "MainColor4" (opaque white when missing).
    std::unique_ptr<ZeBitmap> MakePreview(ZeXMLElement& preset) const;

    int32_t swatchWidth = 24;
    int32_t swatchHeight = 24;

private:
    ZeStyleSettingsPresetObject m_object;
};
