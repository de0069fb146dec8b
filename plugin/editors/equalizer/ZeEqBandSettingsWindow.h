// ZeEqBandSettingsWindow: the window with every setting of one band of an equalizer.
#pragma once

#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>

class ZeButton;
class ZeCaptionButton;
class ZeDoubleParameter;
class ZeEqualizer;
class ZeEqualizerBand;
class ZeSelector;

/// The band panel, the window "EqBandSettings" ("Band {n} settings") on one band: the band-number row that switches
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
    /// Shows each type button with its icon, its name and, for the filters whose slope follows the
    /// order, that slope; marks the band's type; and enables the order, gain and Q controls that the
    /// band's type uses (the pass filters have an order and no gain, the 6 dB ones no Q either).
    void UpdateTypeButtons();
    /// The markup of a type button: the icon, then the type's name in bold and, for the pass
    /// filters, their slope at the order on a second line in italics.
    static ZeString TypeButtonCaption(int32_t type, int32_t order);
    /// The band's edit reaches the filters, the editor and the parameters.
    void BandChanged();
    /// A parameter's own control changed: the band's value takes the parameter's, then the filters,
    /// the editor and the type list follow.
    void OnParameterChanged(ZeDoubleParameter& parameter, double& target);
    /// The "Channels" choice: 0 the first channel, 1 both, 2 the second.
    void OnChannels();
    /// A band preset was loaded into the band: its values are clamped and reach the filters.
    void OnPresetLoaded();
    /// The window shows the band again: the Enable switch enables or disables the window's contents
    /// as the band's flag says, the Solo switch shows the solo test, then the window repaints.
    void Actualise() override;
    /// The window's contents (not its caption row) are enabled exactly while the band is.
    void ApplyEnableSwitch();

    /// The presets of one band ("EqBand"): saving and loading store the band.
    struct BandPresets final : ZeStoredPresetObject
    {
        explicit BandPresets(ZeEqBandSettingsWindow* window)
            : owner(window)
        {
        }
        /// False when the panel has no band or the naming was cancelled; else the band is stored.
        bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                        const ZeString& proposedName) override;
        void Store(ZeStoreContext& context) override;
        ZeEqBandSettingsWindow* owner;
    };

    /// Fired with the index of a band-number button's band (the opener re-opens the window on it).
    ZeControlEvent SwitchBandEvent;

    ZeEqualizerBand* band = nullptr;
    ZeEqualizer* equalizer = nullptr;
    int32_t bandIndex = 0;
    ZeButton* typeButtons[10] = {};
    ZeCaptionButton* enableButton = nullptr;
    ZeCaptionButton* soloButton = nullptr;
    ZeCaptionButton* muteButton = nullptr;
    ZeCaptionButton* linearButton = nullptr;
    /// The control of the Gain value (the parameter's own, or the window's value button).
    ZeControl* gainControl = nullptr;
    /// The control of the Q value (the bandwidth), made like the gain's.
    ZeControl* qControl = nullptr;
    /// The order of the pass filters (their slope).
    ZeSelector* slopeSelector = nullptr;
    /// Null when the equalizer offers no channel choice.
    ZeSelector* channelsSelector = nullptr;
    BandPresets bandPresets{this};

private:
    /// The filters, the editor, Solo and the type list show the band's edit (and, with
    /// writeParameters, the parameters take the bands' values); then the change event fires.
    void ShowBandEdit(bool writeParameters);

    /// The band values that parameters' own controls edit (frequency, Q, gain and the two harmonics).
    struct ParameterValue
    {
        ZeDoubleParameter* parameter;
        double* target;
    };
    ParameterValue m_parameterValues[5] = {};
    int32_t m_parameterValueCount = 0;

public:
    ZePresetManager presets;
    bool soloState = false;
    int32_t channelSelection = 1;
    uint32_t harmonicMask = 0;
};
