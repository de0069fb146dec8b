// ZeEqBandSettingsWindow: the window with every setting of one band of an equalizer.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>

class ZeButton;
class ZeCaptionButton;
class ZeEqualizer;
class ZeEqualizerBand;

/// The window "EqBandSettings" ("Band {n} settings") on one band: the band-number row that switches
/// to another band, Solo, Mute and Enable, the ten filter types on the left, and the "General"
/// (invert gain, frequency, Q, gain, slope, channels) and "Harmonics" panels on the right. Every
/// change is written into the band at once, refreshes the equalizer's filters and its editor and
/// copies the band into its parameters. The equalizer and the band must outlive the window.
/// GUI thread.
class ZeEqBandSettingsWindow : public ZeControl
{
public:
    ZeEqBandSettingsWindow(ZeControl* parent, ZeEqualizerBand* band, ZeEqualizer* equalizer, int32_t bandIndex);
    ~ZeEqBandSettingsWindow() override;

    /// The solo test: the band is enabled and unmuted, every other enabled band is muted, and there
    /// is at least one other enabled band.
    bool IsSoloed() const;
    void OnSolo();
    void OnMute();
    void OnEnable();
    void OnInvertGain();
    void OnType(int32_t type);
    /// Marks the type buttons of the band's type.
    void UpdateTypeButtons();
    /// The band's edit reaches the filters, the editor and the parameters.
    void BandChanged();

    /// Fired with the index of a band-number button's band (the opener re-opens the window on it).
    ZeControlEvent SwitchBandEvent;

    ZeEqualizerBand* band = nullptr;
    ZeEqualizer* equalizer = nullptr;
    int32_t bandIndex = 0;
    ZeButton* typeButtons[10] = {};
    ZeCaptionButton* enableButton = nullptr;
    ZeCaptionButton* soloButton = nullptr;
    ZeCaptionButton* muteButton = nullptr;
    bool soloState = false;
    int32_t channelSelection = 1;
    uint32_t harmonicMask = 0;
};
