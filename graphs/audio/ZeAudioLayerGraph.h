// ZeAudioLayerGraph: a graph layer that shows a sample buffer as a waveform, a level curve or a
// sonogram, rendered once per change.
#pragma once

#include "audio/pictures/ZeSonogramRenderer.h"
#include "audio/pictures/ZeWaveformPeaks.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraph.h"

#include <cstdint>

class ZeSampleBuffer;

/// A render target: a bitmap of its own, or a bitmap shared with another holder (not owned; it must
/// outlive the holder's use).
struct ZeBitmapHolder
{
    ZeBitmap own;
    ZeBitmap* inUse = &own;

    ZeBitmapHolder() = default;
    ZeBitmapHolder(const ZeBitmapHolder&) = delete;
    ZeBitmapHolder& operator=(const ZeBitmapHolder&) = delete;
    bool IsOwn() const noexcept { return inUse == &own; }
};

/// Shows a `ZeSampleBuffer` inside a graph editor as a picture: a waveform (value scale 0), a level
/// curve in decibels (scales 3 and 4) or a sonogram. The visible part of the buffer is rendered into
/// a bitmap sized like the editor's plot rectangle and kept until the data, the view or the size
/// changes; every paint blits it with the graph's alpha. The buffer is not owned and must outlive
/// its use; the layer's sonogram renderer spreads its work over the worker pool. The waveform's
/// min–max blocks and the sonogram's column spectra are kept until SetData hands over data again
/// (a buffer whose samples change in place is shown anew that way). GUI thread.
class ZeAudioLayerGraph : public ZeGraph
{
public:
    static constexpr uint8_t kVertical = 0x01;
    static constexpr uint8_t kDirty = 0x02;
    static constexpr uint8_t kSonogram = 0x04;
    static constexpr uint8_t kShowDuration = 0x08;

    ZeAudioLayerGraph();
    ~ZeAudioLayerGraph() override;

    /// A new buffer; the picture takes the holder's target, is cleared and rendered anew.
    void SetData(ZeSampleBuffer* newBuffer, const ZeBitmapHolder& holder);
    /// As above; with an editor the picture is cleared only when asked and the editor repaints.
    /// keepSummaries: the same buffer with the same samples (a view change); its waveform blocks and
    /// sonogram spectra are kept.
    void SetData(ZeGraphEditor* owner, ZeSampleBuffer* newBuffer, const ZeBitmapHolder& holder, bool clear,
                 bool keepSummaries = false);
    /// Renders the picture for the editor's plot when the data, view or size changed.
    void Render(ZeGraphEditor& owner, ZeDrawer& drawer);
    /// What one render needs, read from the editor and the style on the GUI thread.
    struct RenderJob
    {
        ZeBitmap* picture = nullptr;
        ZeColor first;
        ZeColor second;
        bool vertical = false;
        int32_t timeSize = 0;
        int32_t firstFrame = 0;
        int32_t lastFrame = 0;
        double valueStart = 0;
        double valueEnd = 1;
    };
    /// Sizes the picture and fills the job when a render is due (false when not, the picture then
    /// being as it should). GUI thread.
    bool PrepareRender(ZeGraphEditor& owner, ZeDrawer& drawer, RenderJob& job);
    /// Draws the prepared picture. Touches only this layer's picture and summaries and reads the
    /// buffer, so the layers of one editor may run theirs on different threads at once.
    void RunRender(const RenderJob& job);
    ZeBitmap& GetPicture() noexcept { return *m_picture.inUse; }
    /// The duration text of a buffer: seconds and three-digit milliseconds ("1.500").
    static ZeString FormatDuration(int32_t length, double sampleRate);

    void Paint(ZeGraphEditor& owner, ZeDrawer& drawer) override;
    /// A view or plot change: render again at the next paint.
    void UpdateTransform(ZeGraphEditor& owner) override;

    ZeSampleBuffer* buffer = nullptr;
    uint8_t layerFlags = kDirty;
    double sonogramFloor = -140.0;
    double sonogramCeiling = 0.0;
    int32_t fontIndex = 4;
    /// 0 signed waveform, 3 level over 80 dB, 4 level over 120 dB.
    int32_t valueScale = 0;
    /// The one channel shown; -1 for all.
    int32_t channel = -1;
    ZeSonogramRenderer sonogramRenderer;
    /// Renders done (a repaint without a change does none).
    int32_t renderCount = 0;

private:
    void TakeTarget(const ZeBitmapHolder& holder);
    // Drops the waveform blocks and sonogram spectra of the previous data.
    void ForgetSummaries() noexcept;

    ZeBitmapHolder m_picture;
    ZeWaveformPeaks m_peaks;
};
