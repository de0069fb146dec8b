// ZeStyleConfiguration: the windows that change a running style (the configuration window base and the
// colour settings window) and the colour scheme selector helper.
#pragma once

#include "core/ZeColor.h"
#include "core/containers/ZeArray.h"
#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeStyleSettingsPresets.h"

#include <cstdint>

class ZeSelector;
class ZeVellumar;
class ZeValueBinding_NameList;

/// The base of the windows that change a running style: a top-level window captioned "Style
/// configuration" that edits one style, keeps the style's settings as they were when it opened
/// (for Cancel) and owns the style's colour scheme presets. Loading a scheme preset refreshes the
/// window from the style (ApplySettings(false, true)).
///
/// The style is not owned: the window follows its window's style, which the window system may swap
/// for a private copy while the window is open. The window registers itself with the GUI manager
/// while it lives. GUI thread; style and file errors pass to the caller.
class ZeBaseStyleConfiguration : public ZeControl
{
public:
    /// Hook that puts the preset caption buttons of a preset manager into a panel's caption; the
    /// preset bar installs it. Without one the panel has no preset buttons.
    using PresetButtonsFactory = void (*)(ZePresetManager& presets, ZeControl* panel);

    ZeBaseStyleConfiguration(ZeControl* parent, ZeVellumar* style);
    ~ZeBaseStyleConfiguration() override;

    /// Applies the window's settings to the style; nothing in the base.
    virtual void ApplySettings(bool setDefaultColors, bool refreshOnly)
    {
        (void)setDefaultColors;
        (void)refreshOnly;
    }

    /// The style the window edits: its window's style (which follows a copy made unique), else the
    /// style it was opened with.
    ZeVellumar* GetEditedStyle() const noexcept;
    ZeStyleSettingsPresets& GetPresets() noexcept { return m_presets; }
    const ZeXMLElement& GetSavedSettings() const noexcept { return m_savedSettings; }

    static PresetButtonsFactory SetPresetButtonsFactory(PresetButtonsFactory factory) noexcept;
    static PresetButtonsFactory GetPresetButtonsFactory() noexcept;

    /// Prepares the window's style again (a private copy of the module's style first with
    /// makeUnique), marks the window changed, re-applies the style to the windows painted with it
    /// and activates the window (or the colour scheme window in front of it, which keeps its size).
    void ApplyStyleChange(bool makeUnique);

    /// Set whenever ApplyStyleChange re-applies a changed style for this window.
    bool changed = false;

protected:
    /// The style applies the settings element: a style with a fixed definition takes the settings
    /// onto its definition (it has no style file to switch).
    static void ApplySettingsToStyle(ZeVellumar& style, ZeXMLElement& settings);
    /// Makes the module's style unique when the edited style belongs to a GUI module.
    void MakeModuleStyleUnique();

    ZeStyleSettingsPresets m_presets;
    ZeXMLElement m_savedSettings;
    ZeVellumar* m_style;
};

/// The colour settings window: the style file, the resize factor, the five main colours, inverted
/// colours, upper-case labels and the colour scheme presets of the style. Every change applies to
/// the running style at once; "Ok" keeps it (modal result 1), "Cancel" restores the settings the
/// style had at opening (modal result 2). Writes no file.
class ZeColorSettingsWindow : public ZeBaseStyleConfiguration
{
public:
    /// The resize percentages the "Resize" selector offers.
    static constexpr int32_t kResizeCount = 12;
    static const int32_t kResizePercents[kResizeCount];

    ZeColorSettingsWindow(ZeControl* parent, ZeVellumar* style);
    ~ZeColorSettingsWindow() override;

    /// A new colour settings window for the style, owned by the caller, that stays open when
    /// another window becomes active.
    static std::unique_ptr<ZeColorSettingsWindow> CreateColorSettingsWindow(ZeControl* owner, ZeVellumar* style);

    void ApplySettings(bool setDefaultColors, bool refreshOnly) override;
    void OnCancel();
    /// Points the colour scheme presets at the selected style.
    void LoadColorSchemes();
    /// Sets the presets up under "StyleSettings_" followed by the selected style's name reduced to
    /// ASCII letters and digits (nothing after the prefix without styles), so that every style keeps
    /// its own colour schemes.
    void UpdatePresetName();

    /// The resize selector's index for a resize factor: the first percentage at least 100 times
    /// the factor (rounded), or 100% above the largest.
    static int32_t ResizeIndexOf(double resize) noexcept;
    /// The columns of the styles grid for that many names.
    static int32_t StyleColumnsFor(int32_t names) noexcept;

    /// The selected style name (empty without names).
    ZeString GetSelectedStyleName() const;
    ZeSelector* GetStylesSelector() const noexcept { return m_stylesSelector; }
    const ZeArray<ZeString>& GetStyleNames() const noexcept { return m_styleNames; }
    int32_t GetResizeIndex() const noexcept { return m_resizeIndex; }
    ZeColor GetMainColor(int32_t index) const noexcept { return m_colors[index]; }
    bool GetInvertColors() const noexcept { return m_invert; }
    bool GetUpperCase() const noexcept { return m_upperCase; }

private:
    /// A style chosen in the grid: applied when its file reads, else reported and the selection
    /// goes back to the style in use.
    void OnStyleChosen();
    void CopyFromStyle();
    /// A switch in the panel's caption bound to the flag; each change applies the settings.
    void AddFlagButton(ZeControl* panel, const char* id, const char* text, bool* flag, const char* help);

    ZeSelector* m_stylesSelector = nullptr;
    ZeArray<ZeString> m_styleNames;
    int32_t m_resizeIndex = 4;
    bool m_invert = false;
    bool m_upperCase = false;
    ZeColor m_colors[ZeXMLStyle::kMainColorCount];
};

/// Refills a colour scheme selector with up to eight scheme previews of the named style (its
/// presets set up and loaded first; an empty name, as without styles, loads nothing), keeps the
/// selection it had (clamped; the binding told and a repaint asked when that moved it), and shows
/// the single item "Default color scheme" when the style has no schemes.
void FillColorSchemeSelector(ZeSelector& selector, ZeStyleSettingsPresets& presets, const ZeString& styleName,
                             ZeControl* window);
