// ZeCustomGUIFont: one of a custom GUI project's eleven text styles, with its faces for the size
// variants.
#pragma once

#include "core/ZeEvent.h"
#include "core/text/ZeString.h"
#include "graphics/fonts/ZeFont.h"
#include "presets/ZeCurrentPreset.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <memory>

class ZeControl;
class ZeCustomGUI;
class ZeFontListBox;
class ZePresetManager;
class ZeXMLElement;
struct ZeStoreContext;

/// The record of the text style events: the style that changed.
struct ZeCustomGUIFontEventArgs
{
    class ZeCustomGUIFont* font = nullptr;
};

/// A text style of a project (one per text role: "Title", "Section", "Parameter 1" ...): face,
/// styles, sizes in pixels at the full size, spacing and shifts, and the faces prepared for each
/// size variant. Kept by value in its project (owner, not owned). GUI thread. Store throws what the
/// variant conversions throw; a face that cannot be loaded is reported in the project's load
/// errors instead.
class ZeCustomGUIFont : public ZePresetObject
{
public:
    ZeCustomGUIFont();
    ~ZeCustomGUIFont() override;
    ZeCustomGUIFont(const ZeCustomGUIFont&) = delete;
    ZeCustomGUIFont& operator=(const ZeCustomGUIFont&) = delete;

    /// Loads or saves "Font" (always written; kept when missing), "Bold", "Italic", "Width",
    /// "Height", "SpaceBetweenChars", "VerticalShift", "VerticalSpace", "IncludeGlobalFonts" (against
    /// the record's own default) and the preset sub-element "Preset"; the width is read within 0 to
    /// 1000 and the height within 1 to 1000. After loading, the faces are prepared and the owner's
    /// background rendered again.
    void Store(ZeStoreContext& context);
    /// Makes the canvas font for the canvas scale through ApplyShadowStyle (the face is kept when
    /// it already is the one asked for); a face that cannot be made keeps the previous font.
    void PrepareCanvasFont(double scale);
    ZeFont& GetCanvasFont() noexcept { return m_canvasFont; }
    /// Writes "font", "fontbold", "fontitalic", "fontheight", "fontwidth", "fontspacebetweenchars",
    /// "fontverticalshift" and "fontverticalspace" on a control element (the optional ones only
    /// when set).
    void ExportAttributes(ZeXMLElement& control) const;
    /// Copies the stored settings (not the faces, owner or name) of another record.
    void CopySettings(const ZeCustomGUIFont& other);
    /// Prepares the faces of the size variants 1 to sizeCount, each through ApplyShadowStyle with
    /// the variant's factor. A face that cannot be created appends "Could not load font {0}.\n" to
    /// errors and ends the preparation: that variant and the ones after it keep what they had.
    void PrepareFonts(int32_t sizeCount, ZeString& errors);
    /// Rebuilds a font of this style for a scale: the face, bold and italic at the height and width
    /// times the scale (a missing bold or italic face is made synthetically), then its character
    /// spacing round(scale x spacing x 64) in 1/64 pixel (single precision), its vertical shift
    /// round(shift x scale) and its vertical space round(space x scale), ties to even. When the face
    /// cannot be made (a ZeException, absorbed here) or the scale is not a finite number, the spacing
    /// and shifts stay as they were and the answer is false.
    bool ApplyShadowStyle(ZeFont& font, double scale) const;
    /// The prepared spacing (1/64 pixel), vertical shift and vertical space of a size variant: those
    /// its font carries.
    int32_t GetSpacing64(int32_t sizeIndex) const noexcept { return m_fonts[Slot(sizeIndex)].GetCharacterSpacing(); }
    int32_t GetVerticalShift(int32_t sizeIndex) const noexcept { return m_fonts[Slot(sizeIndex)].GetVerticalShift(); }
    int32_t GetVerticalSpace(int32_t sizeIndex) const noexcept { return m_fonts[Slot(sizeIndex)].GetVerticalSpace(); }
    /// The face prepared for a size variant (1 to 4).
    ZeFont& GetFont(int32_t sizeIndex) noexcept { return m_fonts[Slot(sizeIndex)]; }

    ZeCustomGUI* owner = nullptr;
    /// The style's name, shown in the caption of its settings window.
    ZeString styleName;
    ZeString face = ZeString("Roboto");
    bool bold = false;
    bool italic = false;
    double width = 0.0;
    double height = 20.0;
    double spaceBetweenChars = 0.0;
    int32_t verticalShift = 0;
    int32_t verticalSpace = 0;
    bool includeGlobalFonts = true;
    /// The default that "IncludeGlobalFonts" is written against.
    bool includeGlobalFontsDefault = true;
    ZeCurrentPreset preset;
    ZeEvent<ZeCustomGUIFontEventArgs> changedEvent;

    /// Shows and activates the style's settings window ("CustomGUIDesigner_Font", "Font " + the
    /// style's name): height, width, spacing, shifts, bold, italic, global fonts and the font list.
    /// Made on first use and kept by the style; its owner is the asking control's window (none when
    /// the asking control is a window itself). Every change raises changedEvent.
    void ShowSettingsWindow(ZeControl* asking);
    /// The settings window and its font list; null until first shown.
    ZeControl* GetSettingsWindow() const noexcept { return m_settingsWindow.get(); }
    ZeFontListBox* GetFontList() const noexcept { return m_fontList; }

private:
    void RaiseChanged();
    void OnGlobalFontsToggled();
    /// Shows loaded settings in an open settings window: its font list follows the global fonts
    /// switch and selects the face, and the window repaints.
    void RefreshSettingsWindow();
    /// The style's presets ("CustomGUIDesigner_Font"), made with the settings window; declared
    /// first so that the window, which shows its controls, goes before it.
    std::unique_ptr<ZePresetManager> m_presets;
    std::unique_ptr<ZeControl> m_settingsWindow;
    ZeFontListBox* m_fontList = nullptr;
    /// The face, styles and sizes times the factor.
    ZeFontDescription Describe(double factor) const;

    static int32_t Slot(int32_t sizeIndex) noexcept { return sizeIndex >= 1 && sizeIndex <= 4 ? sizeIndex - 1 : 0; }

    ZeFont m_fonts[4];
    ZeFont m_canvasFont;
};

/// The designer's preset object of a project's eleven text styles, saved and loaded as one preset.
/// The project is the caller's (not owned). GUI thread.
class ZeCustomGUIFontsPreset : public ZePresetObject
{
public:
    explicit ZeCustomGUIFontsPreset(ZeCustomGUI& project) noexcept
        : m_project(project)
    {
    }

    /// The base naming; when it succeeds, the text styles saved on the preset element.
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    /// The text styles loaded from the preset element; true.
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;

private:
    ZeCustomGUI& m_project;
};
