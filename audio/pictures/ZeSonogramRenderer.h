// ZeSonogramRenderer: a sonogram (time against frequency, level as colour) of a sample buffer.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/threads/ZeThreadPool.h"
#include "dsp/spectral/ZeFFT.h"
#include "dsp/spectral/ZeSignalWindow.h"
#include "dsp/spectral/ZeSpectrumMapper.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ZeBitmap;
class ZeSampleBuffer;
class ZeSonogramRenderer;

/// One worker's share of a sonogram: a range of picture columns, each one windowed FFT of channel 0
/// mapped onto 1024 logarithmic display points and coloured through the palette. Owned by its
/// renderer; it keeps its transform, window and mapper between renders.
class ZeSonogramTask : public ZeTask
{
public:
    explicit ZeSonogramTask(const ZeSonogramRenderer* settings) noexcept
        : m_settings(settings)
    {
    }

    void Execute(ZeThreadPool* pool, ZeThreadPool::Worker* worker) override;
    /// The task body: paints the columns from the first up to the end (exclusive).
    void RenderColumns();

private:
    friend class ZeSonogramRenderer;

    const ZeSonogramRenderer* m_settings;
    const ZeSampleBuffer* m_buffer = nullptr;
    ZeBitmap* m_bitmap = nullptr;
    int32_t m_firstColumn = 0;
    int32_t m_endColumn = 0;
    ZeFFT m_fft;
    ZeSignalWindow m_window;
    ZeAlignedArray<float> m_work;
    ZeSpectrumMapper m_mapper;
    /// Per picture row of the running render: the display point it starts from and how far
    /// towards the next one it lies; and the display points that some row reads.
    std::vector<int32_t> m_rowPoint;
    std::vector<double> m_rowFraction;
    std::vector<uint8_t> m_pointRead;
    std::vector<int32_t> m_readPoints;
};

/// Paints the sonogram of channel 0 of a buffer into the whole of a 32-bit bitmap: time runs left to
/// right and frequency bottom to top (vertical: frequency left to right, time bottom to top). Levels
/// from minLevel to max(minLevel + 1, maxLevel) dB run through the five palette colours, each taking
/// a fifth. The columns are split over tasks on the first global worker pool, one per hardware thread
/// but one (taskCount, when set above 0 before the first render, chooses another number); the
/// picture does not depend on the split. Render runs on the caller's thread and returns when every
/// task has finished; the caller must not change the buffer, bitmap or settings meanwhile.
/// Raises "Bitmap is not initialized." for a bitmap without pixels.
class ZeSonogramRenderer
{
public:
    ZeSonogramRenderer();
    ~ZeSonogramRenderer();
    ZeSonogramRenderer(const ZeSonogramRenderer&) = delete;
    ZeSonogramRenderer& operator=(const ZeSonogramRenderer&) = delete;

    void Render(const ZeSampleBuffer& buffer, ZeBitmap& bitmap);

    bool vertical = false;
    int32_t startSample = 0;
    int32_t endSample = 2147483647;
    double frequencyFrom = 0.0;
    double frequencyTo = 1.0;
    double minLevel = -100.0;
    double maxLevel = 0.0;
    /// B, G, R, A bytes, as 32-bit pixels (A R G B written in hexadecimal).
    uint32_t palette[5] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};
    int32_t taskCount = 0;
    /// When set, the spectra of rendered columns are kept (those of about four pictures, by their
    /// centre sample) and a later render of the same samples takes a column with the same centre
    /// from them instead of transforming it again; the picture is the same either way. The caller
    /// must call ClearColumnCache when the samples change in place.
    bool cacheColumns = false;
    /// Forgets the kept spectra.
    void ClearColumnCache() noexcept;

private:
    friend class ZeSonogramTask;
    // Looks the columns' centres up among the kept spectra and gives each missing one a slot.
    void PrepareColumns(const ZeSampleBuffer& buffer, int32_t columns);
    // Records the slots filled by this render.
    void FinishColumns();

    ZeArray<std::unique_ptr<ZeSonogramTask>> m_tasks;
    /// Per picture column of the running render: kept spectrum to read, or slot to fill (or none).
    std::vector<const float*> m_columnSource;
    std::vector<float*> m_columnStore;
    std::vector<int64_t> m_columnCentre;
    /// Kept spectra, one slot of display points each, the centre each holds (or none), and the
    /// slots sorted by centre for look-ups.
    std::vector<float> m_slots;
    std::vector<int64_t> m_slotCentre;
    std::vector<std::pair<int64_t, int32_t>> m_index;
    std::vector<uint8_t> m_slotPinned;
    int32_t m_nextSlot = 0;
    /// What the kept spectra were made from.
    const float* m_cachedSamples = nullptr;
    int64_t m_cachedLength = 0;
    double m_cachedRate = 0.0;
};
