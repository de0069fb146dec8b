// ZeTuningDisplay: the tuner's display, a single-note readout or one cell per string.
#pragma once

#include "graphs/tuner/ZeTuningPitchDetector.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>

class ZeFont;
class ZePolyTuningDetector;
class ZeTuningSettingsWindow;

/// Shows a tuner: the single-note readout (note, deviation bar, cents and frequency) of a
/// `ZeTuningPitchDetector`, or one cell per string of a `ZePolyTuningDetector`; with the automatic
/// switch it shows the strings while more than four are detected. A left click switches the shown
/// tuner on and off; a right click opens the tuning settings window ("TunerSettings"), which the
/// display owns and keeps. The detectors are the owner's (not owned; they must outlive the
/// display); the owner feeds them and calls Actualise. GUI thread; the detectors' results are read
/// without a lock except the single-note frequency.
class ZeTuningDisplay : public ZeControl
{
public:
    /// `displayFlags` bits.
    static constexpr uint8_t kColumns = 1;
    static constexpr uint8_t kOwnFonts = 2;
    static constexpr uint8_t kSmallerFonts = 4;
    static constexpr uint8_t kAutoSwitch = 8;
    static constexpr uint8_t kSingleOnly = 16;

    /// Either detector may be null (not both). Columns and the automatic switch are on.
    ZeTuningDisplay(ZeControl* parent, const ZeString& id, ZePolyTuningDetector* polyDetector,
                    ZeTuningPitchDetector* singleDetector);
    ~ZeTuningDisplay() override;

    /// Makes the display and both detectors use the record (not owned; it must outlive them), or
    /// the display's own record for null.
    void SetSettings(ZeTuningSettings* record);
    ZeTuningSettings& GetSettings() const noexcept { return *m_settingsInUse; }
    ZeTuningPitchDetector* GetSingleDetector() const noexcept { return m_singleDetector; }
    ZePolyTuningDetector* GetPolyDetector() const noexcept { return m_polyDetector; }
    /// The settings window once a right click has opened it, else null.
    ZeTuningSettingsWindow* GetSettingsWindow() const noexcept { return m_settingsWindow.get(); }
    /// Opens (creating on first use) and shows the settings window.
    void OpenSettingsWindow();
    /// The text shown while the shown tuner is off ("Disabled", "PolyTuner Disabled" or "Tuner
    /// Disabled"); empty while it is on.
    ZeString GetDisabledText() const;
    /// Whether the string view is shown now (see the class comment).
    bool ShowsStrings() const noexcept;

    /// Repaints only while the shown tuner is on.
    void Actualise() override;
    /// The documentation run: the settings window that a right click opens, built for the run and
    /// documented as a pop-up of the display (the display's own settings window is left alone).
    void DocumentationHook(void* argument) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    void PaintContents(ZeDrawer& drawer) override;

    /// Green in tune, blue sharp, red flat (deviation in semitones, 0.02 either way in tune).
    static ZeColor DeviationStateColor(double deviation) noexcept;
    /// Green fading to the sharp or flat colour, reached at 1/8 semitone.
    static ZeColor DeviationColor(double deviation) noexcept;

    uint8_t displayFlags = kColumns | kAutoSwitch;

private:
    bool ShownTunerEnabled() const noexcept;
    int32_t CountDetectedStrings() const noexcept;
    void PaintSingle(ZeDrawer& drawer, const ZeRect& r);
    void PaintStrings(ZeDrawer& drawer, const ZeRect& r);

    ZePolyTuningDetector* m_polyDetector;
    ZeTuningPitchDetector* m_singleDetector;
    std::unique_ptr<ZeFont> m_noteFont;
    std::unique_ptr<ZeFont> m_smallFont;
    std::unique_ptr<ZeFont> m_stringFont;
    std::unique_ptr<ZeTuningSettingsWindow> m_settingsWindow;
    ZeTuningSettings m_settings;
    ZeTuningSettings* m_settingsInUse = &m_settings;
    bool m_settingsAssigned = false;
};
