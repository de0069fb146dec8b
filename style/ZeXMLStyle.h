// ZeXMLStyle: the style defined by a style definition (fonts, colours, style values, icons, cursors, bitmaps,
// settings).
#pragma once

#include "core/ZeColor.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "presets/ZePresetObject.h"
#include "style/ZeStyle.h"

#include <cstdint>
#include <memory>

struct ZeStandardIconData;
class ZePresetManager;
class ZeXMLStyle;

/// Sets the preset manager up for the colour schemes of a style: the preset name "StyleSettings_"
/// followed by the style name's ASCII letters and digits, no window, no explicit path.
void SetupColorSchemePresets(ZePresetManager& presets, ZePresetObject* owner, const ZeString& styleName);

/// The preset object of a style's colour schemes: a scheme holds the configured main colours as
/// "MainColor0" to "MainColor4" (RRGGBBAA texts), "InvertColors" and "EnableUpperCase". Loading a
/// scheme gives the style those colours (configured and shown, missing ones defaulting as in the
/// style settings) and the two flags; saving writes the style's. The style is not owned.
class ZeStyleSettingsPresetObject final : public ZeStoredPresetObject
{
public:
    explicit ZeStyleSettingsPresetObject(ZeXMLStyle* style) noexcept
        : m_style(style)
    {
    }
    void Store(ZeStoreContext& context) override;
    /// Points the object at another style (not owned).
    void SetStyle(ZeXMLStyle* style) noexcept { m_style = style; }
    ZeXMLStyle* GetStyle() const noexcept { return m_style; }

private:
    ZeXMLStyle* m_style;
};

/// The style whose whole look comes from a style definition: a resource library whose index root
/// holds the settings and whose entries hold the images and fonts. Keeps the definition (owned,
/// or borrowed by a scaled copy of a style whose definition is fixed), and what PrepareElements
/// reads from it: the eight fonts, the ten colours, the 50 style values, the state alpha factors,
/// the 138 standard icons (unpacked on first use), the 16 cursors, the five message bitmaps, the
/// main colours and the resize factor. Its numbers are read within ranges that keep the looks'
/// arithmetic inside 32 bits: lengths within 65535 pixels either way, fractional factors within 256,
/// the resize factor from 0.1 (a smaller one, or none, is 1) to 16.
///
/// GUI thread. Throws "Style resources have not been loaded." when the definition is needed and
/// missing; definition readers throw the resource library's errors; preparation throws "Could not
/// find required subitem ({0})." for a definition without its fonts.
class ZeXMLStyle : public ZeStyle
{
public:
    static constexpr int32_t kCursorCount = 16;
    static constexpr int32_t kFontCount = 8;
    static constexpr int32_t kIconCount = 138;
    static constexpr int32_t kBitmapCount = 5;
    static constexpr int32_t kColorCount = 10;
    static constexpr int32_t kStyleValueCount = 50;
    static constexpr int32_t kMainColorCount = 5;

    ZeXMLStyle();
    ~ZeXMLStyle() override;

    // Definition (ZeXMLStyle.cpp).
    void LoadDefinition(ZeStream& stream) override;
    void SetDefinition(std::unique_ptr<ZeResourceLibrary> library) override;
    void SaveDefinition(ZeStream& stream) override;
    /// Writes the definition as a style file: into a temporary file of the same folder that
    /// replaces the old file only once complete, so a failed save leaves the old file as it was.
    void SaveDefinitionToFile(const ZeString& path);
    /// The definition; throws "Style resources have not been loaded." when there is none.
    ZeResourceLibrary& GetDefinition();
    bool HasDefinition() const noexcept { return m_definition != nullptr; }
    bool IsDefinitionFixed() const noexcept { return m_definitionFixed; }
    /// The styles folder: the override, else the first of "ZeVellumars" in the machine-wide data
    /// folder, in the per-user data folder, beside the program, and the program's folder that holds
    /// a style file; when none does, the first of them that exists. A data folder that cannot be
    /// created is passed over.
    ZeString GetStylesFolder() override;
    /// The candidate styles folders in the order above (the override alone when there is one).
    void GetStyleFolders(ZeArray<ZeString>& folders);
    /// The named style's "zestyle" file in the first candidate folder that holds it; empty when none.
    ZeString FindStyleFile(const ZeString& name);
    /// Appends the names of the "zestyle" files of every candidate folder, each once, sorted.
    void ListStyles(ZeArray<ZeString>& names) override;
    /// Reads the built-in "zestyle" resource; when it is missing or unreadable, loads the default
    /// style through the settings road instead.
    void LoadBuiltInDefinition();
    void PrepareElements(ZeModule* module) override;

    // Settings (ZeXMLStyle_Settings.cpp).
    void LoadSettings(ZeXMLElement& configuration) override;
    void SaveSettings(ZeXMLElement& configuration) override;
    bool MatchesSettings(ZeXMLElement& configuration) override;
    /// With "SetDefaultColors" and "ColorScheme", merges the style's colour scheme preset into the
    /// configuration; when it cannot be had, drops the configuration's colours instead.
    void ApplyDefaultColorScheme(ZeXMLElement& configuration);
    /// MainColor0 to MainColor4 of the element, with the defaults for missing ones.
    static void ReadMainColors(ZeXMLElement& element, ZeColor (&colors)[kMainColorCount]);
    int32_t ScaleX(int32_t length) override;
    int32_t ScaleY(int32_t length) override;
    double GetResizeFactor() override { return m_resizeFactor; }
    double GetResize() const noexcept { return m_resize; }
    int32_t GetColorScheme() const noexcept { return m_colorScheme; }
    bool GetInvertColors() const noexcept { return m_invertColors; }
    bool GetUpperCase() const noexcept { return m_upperCase; }
    ZeColor GetMainColor(int32_t index) const noexcept { return m_mainColors[index]; }
    ZeColor GetConfiguredMainColor(int32_t index) const noexcept { return m_configuredMainColors[index]; }

    // Colours and style values (ZeXMLStyle_Colors.cpp).
    int32_t GetStyleValue(int32_t index) override { return m_styleValues[index]; }
    /// The name of style value 0 to 49.
    static const char* GetStyleValueName(int32_t index) noexcept;
    /// The index of the style value of that exact name; -1 for none.
    static int32_t FindStyleValue(const char* name) noexcept;
    ZeColor GetColor(int32_t index, const ZeStyleTarget* target, uint8_t paintState) override;
    ZeColor GetHalfTintColor(ZeColor color) override;
    /// The last main colour at half its alpha ((A + 1) / 2).
    ZeColor GetOverlayColor() override;
    ZeColor GetReadableColor(ZeColor color, const ZeStyleTarget* target, uint8_t paintState) override;
    bool IsBackgroundBright(const ZeStyleTarget* target, uint8_t paintState) override;
    ZeColor GetValueControlColor(const ZeStyleTarget& target);
    ZeColor GetSelectorColor(const ZeStyleTarget& target);
    ZeColor GetBarMeterColor(const ZeStyleTarget& target);
    /// The factor by which a paint state scales alphas.
    float GetStateAlphaFactor(uint8_t paintState) const noexcept;
    /// The alpha scaled by the paint state's factor, limited to 0..255 and truncated.
    uint8_t ApplyStateAlpha(uint8_t alpha, uint8_t paintState) const noexcept;
    /// The colour table entry 0 to 9 as prepared.
    ZeColor GetTableColor(int32_t index) const noexcept { return m_colors[index]; }

    // Fonts (ZeXMLStyle_Fonts.cpp).
    ZeFont* GetFont(int32_t index, const ZeStyleTarget* target) override;
    uint8_t GetTextShadowAlpha(const ZeStyleTarget* target) override;
    uint8_t GetTextShadowAlphaOfType(int32_t type) const noexcept { return m_textShadowAlphas[type]; }
    /// Reads "height" and "width" of the element, times factor, into w and h in pixels (each held
    /// within 65535 before scaling); nothing without "height".
    void ReadFontSize(ZeXMLElement& element, double factor, double& width, double& height);
    static uint8_t ReadTextShadowAlpha(ZeXMLElement& element);

    // Icons, cursors and bitmaps (ZeXMLStyle_Images.cpp).
    ZeAlphaMask* GetStandardIcon(int32_t index) override;
    ZeBitmap* GetBitmap(int32_t index) override { return &m_bitmaps[index]; }
    ZeStyleCursor* GetCursor(int32_t index) override;
    /// The icon size (width = height) chosen by the last preparation.
    int32_t GetStandardIconSize() const noexcept { return m_iconSize; }
    /// The definition's resource as a TGA or JPEG image (a missing resource, or one that is neither,
    /// or an empty image: one transparent pixel), resampled by the resize factor when scale is set.
    void LoadBitmapResource(ZeBitmap& bitmap, const ZeString& name, bool scale);
    /// The definition's resource as an alpha mask (cleared when missing; read errors are swallowed).
    void LoadAlphaMaskResource(ZeAlphaMask& mask, const ZeString& name, bool scale);
    /// The name of standard icon 0 to 137.
    static const char* GetStandardIconName(int32_t index) noexcept;
    /// The index of the icon named so (ignoring case); 0 for an unknown name.
    static int32_t FindStandardIcon(const ZeString& name) noexcept;

protected:
    /// Appends the full paths of the folder's files with the extension (any case) and sorts the
    /// whole list ignoring case.
    static void ListFilesSorted(const ZeString& folder, const char* extension, ZeArray<ZeString>& files);
    /// Uses another style's definition without owning it (a scaled copy of a style whose definition
    /// is fixed); the definition must outlive this style, which never deletes it.
    void BorrowDefinition(ZeResourceLibrary& library) noexcept;
    /// Deletes an owned definition, forgets a borrowed one.
    void DropDefinition() noexcept;
    void LoadFonts(ZeXMLElement& root);
    void LoadColors(ZeXMLElement& root);
    void LoadStyleValues(ZeXMLElement& root);
    void LoadMainColors(ZeXMLElement& root);
    void LoadMessageBitmaps(ZeXMLElement& root);
    void LoadTextShadowAlphas(ZeXMLElement& root);
    void ChooseStandardIcons();
    ZeColor MixTint(ZeColor tint, ZeColor color) const noexcept;
    ZeColor TintedValueColor(const ZeStyleTarget& target, int32_t colorize);

    ZeStyleCursor m_cursors[kCursorCount];
    ZeFont m_fonts[kFontCount];
    ZeAlphaMask m_icons[kIconCount];
    ZeBitmap m_bitmaps[kBitmapCount];
    ZeColor m_colors[kColorCount];
    int32_t m_styleValues[kStyleValueCount] = {};
    const ZeStandardIconData* m_iconTable = nullptr;
    int32_t m_iconSize = 0;
    float m_disabledAlpha = 1.0f;
    float m_focusedAlpha = 1.0f;
    float m_highlightedAlpha = 1.0f;
    float m_clickedAlpha = 1.0f;
    std::unique_ptr<ZeResourceLibrary> m_definition;
    friend class ZeStyleSettingsPresetObject;

    bool m_invertColors = false;
    bool m_upperCase = true;
    ZeColor m_mainColors[kMainColorCount];
    ZeColor m_configuredMainColors[kMainColorCount];
    double m_resize = 1.0;
    double m_resizeFactor = 1.0;
    int32_t m_colorScheme = -1;
    bool m_definitionFixed = false;
    bool m_definitionBorrowed = false;
    int32_t m_defaultLayoutBorders[kControlTypeCount][2] = {};
    uint8_t m_textShadowAlphas[kControlTypeCount] = {};
};
