// The row of analyzer buttons that a plug-in editor places beside a spectral analyzer's view:
// "Analyzer", "Fill", "Normalize", "Pause", "Settings" and "Sonogram".
#pragma once

#include <cstdint>

class ZeAnalyzerSettingsTarget;
class ZeControl;
class ZeSpectralAnalyzer;

/// Each builder adds its control to the parent's last layout (the parent must have one) and
/// answers it; the parent owns it. Styles: 1 a button with the icon and the caption, 2 a check box
/// (for the switches) or a plain caption button, any other an icon-only button where the row gives
/// one ("Normalize", "Pause", 24 pixels wide) and the caption elsewhere. The analyzer and the
/// target (may be null) are borrowed and must outlive the controls. GUI thread.
ZeControl* ZeAnalyzerButton_Analyzer(ZeControl* parent, ZeSpectralAnalyzer& analyzer, ZeAnalyzerSettingsTarget* target,
                                     int32_t style);
/// Null when the analyzer has no sonogram (CapabilityFlags bit 0); switching it on also switches
/// the analyzer on.
ZeControl* ZeAnalyzerButton_Fill(ZeControl* parent, ZeSpectralAnalyzer& analyzer, ZeAnalyzerSettingsTarget* target,
                                 int32_t style);
ZeControl* ZeAnalyzerButton_Normalize(ZeControl* parent, ZeSpectralAnalyzer& analyzer, int32_t style);
ZeControl* ZeAnalyzerButton_Pause(ZeControl* parent, ZeSpectralAnalyzer& analyzer, int32_t style);
/// Opens the analyzer's settings window (replacing an open one) with the full-settings flag;
/// withIcon chooses the icon and caption over the caption alone.
ZeControl* ZeAnalyzerButton_Settings(ZeControl* parent, ZeSpectralAnalyzer& analyzer, ZeAnalyzerSettingsTarget* target,
                                     bool fullSettings, bool withIcon);
/// Null when the analyzer has no sonogram (CapabilityFlags bit 0).
ZeControl* ZeAnalyzerButton_Sonogram(ZeControl* parent, ZeSpectralAnalyzer& analyzer, ZeAnalyzerSettingsTarget* target,
                                     int32_t style);
