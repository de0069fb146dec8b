// ZeAudioGraphEditor and ZeAudioGraphSettings: a graph editor that shows one sample buffer as a
// waveform, a level curve and a sonogram over time.
#pragma once

#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/audio/ZeAudioLayerGraph.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeCollapsiblePanel;
class ZeSampleBuffer;
struct ZeStoreContext;

/// Which layers an audio graph editor shows, their opacities and the sonogram's level range; may be
/// shared by several editors (the owner keeps it alive for all of them). Stored attributes are
/// written only when they differ from their stored defaults.
struct ZeAudioGraphSettings
{
    bool showWaveform = true;
    bool showLevel = false;
    bool showSonogram = true;
    bool highResolution = false;
    bool offerHighResolution = true;
    bool settingsCollapsed = true;
    double waveformOpacity = 0.5;
    double levelOpacity = 0.5;
    double sonogramOpacity = 0.5;
    int32_t sonogramMinimum = -140;
    int32_t sonogramMaximum = 0;

    /// "ShowWave", "ShowdB", "ShowSonogram", "AlphaWave", "AlphadB", "AlphaSonogram",
    /// "ResolutionSonogramMin", "ResolutionSonogramMax".
    void Store(ZeStoreContext& context);
};

/// A graph editor with three layers of one buffer (sonogram painted first, then the level, then the
/// waveform on top), a time axis in seconds rebuilt from the buffer's duration, a dB value axis over
/// 80 or 120 dB and, on the right, a logarithmic frequency axis for the sonogram. An optional
/// collapsible "Settings" panel edits the settings record. Editors joined in a ring (`ringNext`)
/// are invalidated and refreshed together. The buffer and shared settings are borrowed. GUI thread.
class ZeAudioGraphEditor : public ZeGraphEditor
{
public:
    static constexpr uint8_t kVerticalFlag = 0x01;
    static constexpr uint8_t kFrequencyAxisFlag = 0x02;
    static constexpr uint8_t kKeepHorizontalAxis = 0x04;
    static constexpr uint8_t kKeepVerticalAxis = 0x08;

    /// externalSettings null: the editor's own settings.
    ZeAudioGraphEditor(ZeControl* parent, const ZeString& id, ZeAudioGraphSettings* externalSettings,
                       bool withSettingsPanel);
    ~ZeAudioGraphEditor() override;

    /// Hands the buffer to the three layers (the waveform takes a copy of the holder's target) and
    /// sets the axes up again. The layers' waveform blocks and sonogram spectra are made anew, so
    /// this is also how samples changed in place are shown.
    void SetData(ZeSampleBuffer* buffer, const ZeBitmapHolder& waveformHolder, bool clear);
    /// The channel all three layers show; -1 for all.
    void SetChannel(int32_t channel);
    /// The "Settings" panel in the parent.
    ZeCollapsiblePanel* CreateSettingsPanel(ZeControl* parent);
    /// Rebuilds the time axis from the buffer's duration and the value axes.
    void SetupAxes();
    /// The time axis' grid step for a duration in seconds.
    static double GetTimeStep(double seconds) noexcept;

    /// Each layer's visibility and opacity from the settings, then the editor's paint.
    void PaintContents(ZeDrawer& drawer) override;
    /// Invalidates every editor of the ring.
    void Invalidate() override;
    /// Renders every editor of the ring anew.
    void Actualise() override;
    void LoadState(ZeXMLElement& element) override;

    ZeGraphAxis dbAxis120{-120.0, 0.0, 10, ZeString("dB")};
    ZeGraphAxis dbAxis80{-80.0, 0.0, 10, ZeString("dB")};
    std::unique_ptr<ZeGraphAxis> frequencyAxis;
    ZeGraphAxis timeAxis;
    bool timeAxisVertical = false;
    /// The duration and step the time axis's lines were last built for (a view change keeps them).
    double timeAxisDuration = -1;
    double timeAxisStep = 0;
    ZeAudioLayerGraph waveformLayer;
    ZeAudioLayerGraph sonogramLayer;
    ZeAudioLayerGraph levelLayer;
    ZeAudioGraphSettings ownSettings;
    ZeAudioGraphSettings* settings = nullptr;
    ZeAudioGraphEditor* ringNext = nullptr;
    uint8_t editorFlags = kFrequencyAxisFlag;

private:
    // Renders the visible layers whose pictures are due at once, each on a thread of its own (the
    // waveform on this one), so that the sonogram's transforms overlap the curves.
    void RenderLayers(ZeDrawer& drawer);

    void BuildSettingsContent(ZeControl* content);
    void RefreshRing();
    // SetData; keepSummaries: the samples are the same (a view change), the layers keep their blocks.
    void SetLayerData(ZeSampleBuffer* buffer, const ZeBitmapHolder& waveformHolder, bool clear, bool keepSummaries);

    /// A check box's state byte and the settings flag it edits.
    struct CheckBinding
    {
        bool* flag;
        uint8_t state;
        bool refresh;
    };
    std::vector<std::unique_ptr<CheckBinding>> m_checks;
    bool m_invalidating = false;
};
