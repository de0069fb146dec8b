// ZeStyleSettingsWizard: the "User interface configuration wizard" that picks the style, its
// colour scheme and the size of all windows, previewing each choice on the running style.
#pragma once

#include "core/containers/ZeArray.h"
#include "graphs/special/ZePageWizard.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeStyleSettingsPresets.h"

#include <cstdint>

class ZeSelector;
class ZeWindowsModule;

/// A page wizard with the pages "Introduction", "Style", "Size", "Editor mode" and "Tips". The
/// style page offers at most 8 style files (the house styles first) and the colour schemes of the
/// chosen style; the size page the resize factors 60 % to 300 %. Every choice is written into the
/// settings element ("StyleConfiguration") and applied to the module's running style at once;
/// demonstration panels show it. RestoreOpeningSettings puts the style of the opening back.
///
/// The window belongs to the caller (ShowStyleWizard); the module must outlive it. GUI thread;
/// style and file errors pass to the caller.
class ZeStyleSettingsWindow : public ZePageWizard
{
public:
    static constexpr int32_t kMaxStyles = 8;
    /// The resize choices are the colour settings window's (60 % to 300 %).
    static constexpr int32_t kResizeCount = 12;

    ZeStyleSettingsWindow(ZeControl* parent, const ZeString& id);
    ~ZeStyleSettingsWindow() override;

    /// The style or colour scheme selector changed: "Style", "SetDefaultColors" 1 and
    /// "ColorScheme" are written and previewed.
    void OnStyleOrSchemeChanged();
    /// The resize selector changed: "Resize" is written and previewed.
    void OnResizeChanged();
    /// Applies the settings element to the module's style (made unique first) and re-styles every
    /// window.
    void PreviewSettings();
    /// Applies the settings the style had when the wizard opened (a cancelled wizard leaves no
    /// preview running).
    void RestoreOpeningSettings();

    /// Moves the house styles to the front in their order (a missing one is skipped) and keeps the
    /// first 8 names.
    static void OrderStyleNames(ZeArray<ZeString>& names);
    /// The resize index for a factor: the first percentage at least 100 times the factor
    /// (rounded), 4 (100 %) above the largest.
    static int32_t ResizeIndexOf(double resize) noexcept;

    ZeXMLElement settings;
    ZeArray<ZeString> styleNames;
    ZeSelector* styleSelector = nullptr;
    ZeSelector* colorSchemeSelector = nullptr;
    ZeSelector* resizeSelector = nullptr;
    ZeStyleSettingsPresets presets;
    int32_t resizeIndex = 4;
    ZeWindowsModule* guiModule = nullptr;

private:
    void BuildStylePage();
    void BuildSizePage();
    ZeString SelectedStyleName() const;

    ZeXMLElement m_openingSettings;
};

/// Runs the wizard (id "StyleWizard") modally for the module; confirmed (modal result 1) it saves
/// the style configuration (ZeWindowsModule::SaveStyleConfiguration with where) and answers true;
/// otherwise it puts the opening style back and answers false. A ZeException is shown in an error
/// box and answers false.
bool ShowStyleWizard(ZeWindowsModule* module, ZeControl* parent, int32_t where);
