// ZeIRConvolver: the base of effects that convolve with a response they compute themselves, with a
// spare set of convolutions rebuilt on a worker and crossfaded in; ZeConvolutionNoise, its
// decaying-noise kind.
#pragma once

#include "core/threads/ZeThreadPool.h"
#include "dsp/spectral/ZeConvolution.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/// An effect that convolves every channel with a response of its own making. It keeps two complete
/// convolution sets: the current one, which the audio thread processes, and the next one, which is
/// built on a worker of the convolution pool when a rebuild is requested (or on the caller's thread
/// by Setup with buildNow). When the next set is ready, Process crossfades from the current set to
/// it over the crossfade time and swaps them; a request that arrives while a build or a fade runs
/// waits until they end. The audio thread never touches the set being built.
///
/// Threads: Setup, the setters and destruction on the owner's thread; Process on one audio thread;
/// GenerateIR on the owner's thread or a pool worker. Setup and destruction cancel a queued build
/// and wait for a running one. A derived class must call CancelRebuild in its own destructor,
/// before its members go, because a running build calls its GenerateIR. Failures of GenerateIR on a
/// worker end the build (the task records them); std::bad_alloc otherwise.
class ZeIRConvolver
{
public:
    /// One convolution and one running state per channel, both owned.
    struct ConvolutionSet
    {
        std::vector<std::unique_ptr<ZeConvolution>> convolutions;
        std::vector<std::unique_ptr<ZeConvolution::State>> states;

        /// Destroys the states and convolutions from n on, or appends empty ones up to n.
        void SetCount(int32_t n);
        /// Empties every convolution (no response: they pass their input through).
        void Clear() noexcept;
        int32_t Count() const noexcept { return static_cast<int32_t>(convolutions.size()); }
    };

    ZeIRConvolver();
    virtual ~ZeIRConvolver();
    ZeIRConvolver(const ZeIRConvolver&) = delete;
    ZeIRConvolver& operator=(const ZeIRConvolver&) = delete;

    /// Stores the format, cancels a build and the fade; with buildNow builds the next set on this
    /// thread and makes it current.
    virtual void Setup(int32_t channels, double sampleRate, bool buildNow);
    /// Convolves each channel with the set's convolution of that channel.
    virtual void ProcessSet(ConvolutionSet& set, const float* const* in, float* const* out, int32_t samples,
                            int32_t channels);
    /// Sizes the set to the channel count, fills it through GenerateIR and initialises the states.
    virtual void Build(ConvolutionSet& set);
    /// The audio entry: queues a requested build, processes the current set and crossfades to a
    /// newly built one. in may equal out.
    virtual void Process(const float* const* in, float* const* out, int32_t samples);
    /// Fills the convolutions of the set (already sized to the channel count) with the response,
    /// or clears the set.
    virtual void GenerateIR(ConvolutionSet& set) = 0;

    /// Asks for a rebuild; the next Process queues it on the convolution pool. Any thread.
    void RequestRebuild() noexcept { m_rebuildRequested.store(true); }
    /// Cancels a queued build and waits for a running one.
    void CancelRebuild() noexcept;
    /// Cancels the build and destroys both sets.
    void ClearSets() noexcept;

    void SetCrossfadeTime(double seconds) noexcept { m_crossfadeTime = seconds; }
    double GetCrossfadeTime() const noexcept { return m_crossfadeTime; }
    int32_t GetChannelCount() const noexcept { return m_channels; }
    double GetSampleRate() const noexcept { return m_sampleRate; }
    bool IsFading() const noexcept { return m_fading; }
    /// Samples of crossfade still to go (0 when not fading).
    int32_t GetFadeSamplesLeft() const noexcept { return m_fadeSamplesLeft; }
    /// True from the queuing of a build until its fade starts.
    bool IsRebuilding() const noexcept { return m_taskQueued; }
    ConvolutionSet& GetCurrentSet() noexcept { return *m_current; }
    /// The errors of failed background builds, one per line.
    const ZeString& GetRebuildErrors() const noexcept { return m_task.GetErrorText(); }

protected:
    int32_t m_channels = 0;
    double m_sampleRate = 0.0;

private:
    class RebuildTask final : public ZeTask
    {
    public:
        explicit RebuildTask(ZeIRConvolver& owner) noexcept
            : m_owner(owner)
        {
        }
        void Execute(ZeThreadPool* pool, ZeThreadPool::Worker* worker) override;

    private:
        ZeIRConvolver& m_owner;
    };

    /// Fades one piece of at most kFadePiece samples from offset on (the fade is running).
    void FadePiece(const float* const* in, float* const* out, int32_t offset, int32_t samples);

    /// The longest piece a fade processes at once; longer blocks fade in pieces.
    static constexpr int32_t kFadePiece = 1024;

    RebuildTask m_task;
    /// The convolution pool, its workers started by the constructor.
    ZeThreadPool* m_pool = nullptr;
    ConvolutionSet m_sets[2];
    /// Made by Setup so that fading neither allocates nor waits for a lock: per channel a copy of
    /// the input piece and the next set's output, and the channel pointers into the caller's blocks.
    std::vector<float> m_fadeScratch;
    std::vector<const float*> m_pieceIn;
    std::vector<float*> m_pieceOut;
    std::vector<float*> m_nextIn;
    std::vector<float*> m_nextOut;
    ConvolutionSet* m_current = &m_sets[0];
    ConvolutionSet* m_next = &m_sets[1];
    float m_fadeGain = 0.0f;
    float m_fadeStep = 0.0f;
    int32_t m_fadeSamplesLeft = 0;
    std::atomic<bool> m_rebuildRequested{false};
    bool m_fading = false;
    bool m_taskQueued = false;
    std::atomic<bool> m_newSetReady{false};
    double m_crossfadeTime = 0.05;
};

/// A decaying-noise response (the convonoise node's): seeded noise under an exponential or shaped
/// 60 dB decay, normalised, then optionally swept by a closing low-pass and an opening high-pass.
/// It fills only the set's first convolution (one channel per convolver).
class ZeConvolutionNoise : public ZeIRConvolver
{
public:
    ~ZeConvolutionNoise() override;

    void GenerateIR(ConvolutionSet& set) override;
    /// Writes the response of the current settings into out (length samples).
    void GenerateResponse(std::vector<float>& out) const;

    double responseSampleRate = 0.0;
    int32_t length = -1;
    double decayShape = 0.0;
    double lowPassEnd = 20000.0;
    double lowPassQ = 0.4;
    double lowPassCurve = 0.0;
    double highPassEnd = 20.0;
    double highPassQ = 0.7071067811865476;
    double highPassCurve = 0.0;
    int32_t seed = 0;
};
