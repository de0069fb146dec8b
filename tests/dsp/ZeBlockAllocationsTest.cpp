// The audio thread never allocates: every processor a plug-in runs per block is set up (which may
// allocate), then several blocks of changing lengths run under the allocation counter.
#include "dsp/ZeDualInputProcessor.h"
#include "dsp/ZeOversampledSaturator.h"
#include "dsp/ZeOversampler.h"
#include "dsp/ZePinkNoise.h"
#include "dsp/ZePitchDetector.h"
#include "dsp/ZeSaturator.h"
#include "dsp/ZeStereoWideners.h"
#include "dsp/delays/ZeCrossfadeDelay.h"
#include "dsp/delays/ZeDelayLine.h"
#include "dsp/delays/ZeDetuneDelay.h"
#include "dsp/delays/ZeLatencyDelay.h"
#include "dsp/delays/ZeSampleDelay.h"
#include "dsp/dynamics/ZeBlockDelay.h"
#include "dsp/dynamics/ZeDynamicsProcessor.h"
#include "dsp/dynamics/ZeLevelDetector.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/filters/ZeCrossoverFilter.h"
#include "dsp/filters/ZeLatticeFilter.h"
#include "dsp/loudness/ZeAutoGain.h"
#include "dsp/loudness/ZeBlockBufferedProcessor.h"
#include "dsp/loudness/ZeLevelDistribution.h"
#include "dsp/loudness/ZeShortTermLoudness.h"
#include "dsp/spectral/ZeConvolution.h"
#include "dsp/spectral/ZeFFTBlockProcessor.h"
#include "dsp/spectral/ZeFFTFilter.h"
#include "dsp/spectral/ZeFFTFilterBank.h"
#include "dsp/spectral/ZeIRConvolver.h"
#include "dsp/spectral/ZeLinearPhaseCrossover.h"
#include "dsp/spectral/ZeSpectralBandSplitter.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Builds a table of named cases and checks for each one that running it causes no heap allocation.
// A case's set-up creates a processor and its state, and returns a closure that shares ownership
// of both. The closure is then called once per entry of the block lengths, and the helper that
// counts allocations reports the first pass and the later ones separately. Set-up finishes before
// counting starts, so memory has to be reserved there, for the longest block. One set of signal
// buffers serves the whole table, so what a case leaves in the outputs is what the next one finds
// there.
constexpr int32_t kLongestBlock = 1024;
/// The block lengths every case runs, all within the longest block it was set up for.
constexpr int32_t kBlockLengths[] = {1024, 64, 17, 512, 1024, 128, 1000, 256};
constexpr double kBlockRate = 48000.0;

/// Two channels of noise and the outputs they are processed into (float and double).
struct BlockSignals
{
    // Fills the inputs once; the outputs start as zeros from resize. The pointer tables refer to
    // this object's own vectors, so a copy of it would still point into the original. Pass it by
    // reference and do not resize the vectors afterwards.
    BlockSignals()
    {
        // Declared outside the channel loop, so the second channel continues the sequence instead
        // of repeating the first. The fixed start makes each run see the same noise.
        uint32_t seed = 12345;
        for (int32_t c = 0; c < 2; ++c)
        {
            in[c].resize(kLongestBlock);
            out[c].resize(kLongestBlock);
            inDouble[c].resize(kLongestBlock);
            outDouble[c].resize(kLongestBlock);
            for (int32_t k = 0; k < kLongestBlock; ++k)
            {
                // A linear congruential step that relies on unsigned arithmetic wrapping at 32
                // bits.
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits convert to float exactly and are mapped to [-0.5, 0.5). A
                // shifted seed of 0 gives -0.5, 8388608 gives 0 and 12582912 gives 0.5 * (1.5 - 1)
                // = 0.25.
                const float v = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
                in[c][k] = v;
                inDouble[c][k] = v;
            }
            // Taken only after the resizes above, which may move the storage.
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }
    std::vector<float> in[2], out[2];
    std::vector<double> inDouble[2], outDouble[2];
    float* inputs[2];
    float* outputs[2];
};

/// A case: its set-up returns the block it runs (a length in, the shared signals at hand).
using BlockRun = std::function<void(BlockSignals& s, int32_t n)>;
// The set-up is a function, so the table itself holds no processors: one is built when its case
// comes up. An entry that gives only a name and a set-up leaves the last member null and is held
// to zero allocations from the first pass on.
struct BlockCase
{
    const char* name;
    // The returned closures capture shared pointers because std::function needs a copyable target,
    // which a closure owning a unique_ptr is not.
    std::function<BlockRun()> setUp;
    /// Null where even the first blocks allocate nothing; else what the first blocks at a new
    /// length still allocate (the later blocks are held to nothing all the same).
    const char* firstBlocksAllocate = nullptr;
};

/// A convolver of a fixed decaying response per channel.
class FixedResponseConvolver : public ZeIRConvolver
{
public:
    // Cancelled in this destructor and not left to the base class: once this body has ended, a
    // virtual call of GenerateIR no longer reaches the override below.
    ~FixedResponseConvolver() override { CancelRebuild(); }
    void GenerateIR(ConvolutionSet& set) override
    {
        std::vector<float> response(6000);
        // Each seventh sample is positive, the others negative, and 1 + k makes them decay: sample
        // 0 is 0.5, sample 1 is -0.25 / 2 = -0.125 and sample 7 is 0.5 / 8 = 0.0625.
        for (size_t k = 0; k < response.size(); ++k)
            response[k] = (k % 7 == 0 ? 0.5f : -0.25f) / static_cast<float>(1 + k);
        // The set decides how many convolutions there are; each one gets the same response.
        for (int32_t c = 0; c < set.Count(); ++c)
            set.convolutions[c]->Initialize(response.data(), static_cast<int32_t>(response.size()), true);
    }
};

// One channel of convolution, with or without threading. The state is initialised from the engine
// only after the engine has its response, and the closure keeps the two together because Process
// needs both.
BlockRun Convolution(bool threading)
{
    auto engine = std::make_shared<ZeConvolution>();
    engine->SetThreading(threading);
    std::vector<float> response(9000);
    // The integer division makes the decay a staircase of 64 samples: samples 0 to 63 are divided
    // by 1, samples 64 to 127 by 2, and the last one, 8999, by 141.
    for (size_t k = 0; k < response.size(); ++k)
        response[k] = (k % 5 == 0 ? 0.5f : -0.125f) / static_cast<float>(1 + k / 64);
    engine->Initialize(response.data(), static_cast<int32_t>(response.size()), true);
    auto state = std::make_shared<ZeConvolution::State>();
    engine->InitializeState(*state);
    return [engine, state](BlockSignals& s, int32_t n) { engine->Process(*state, s.inputs[0], s.outputs[0], n); };
}

// Runs a full trip up to the higher rate and back. The rate and factor are set first, then the
// state is reset and prepared for the longest block, so that the counted calls find their buffers
// in place.
BlockRun Oversampling(int32_t factor, bool linearPhase)
{
    auto oversampler = std::make_shared<ZeOversampler>();
    oversampler->SetRate(kBlockRate, factor, linearPhase);
    auto state = std::make_shared<ZeOversamplerState>();
    oversampler->ResetState(*state);
    oversampler->PrepareState(*state, kLongestBlock);
    return [oversampler, state](BlockSignals& s, int32_t n)
    {
        oversampler->Upsample(*state, s.inputs[0], n);
        // No input pointer is passed here: the call works from what Upsample has just left behind,
        // so the two stay in this order and take the same n.
        oversampler->Downsample(*state, s.outputs[0], n, false);
    };
}

// Shared settings for the dynamics cases and the level detector, with a curve of a single stage.
// Callers may still change fields outside the shape afterwards, but a new threshold or ratio would
// need the curve built again.
ZeDynamicsShaperSettings Compressing(double threshold, double ratio)
{
    ZeDynamicsShaperSettings settings;
    settings.sampleRate = kBlockRate;
    settings.attack = 0.002;
    settings.release = 0.05;
    settings.rmsLength = 0.01;
    settings.peakHold = 0.005;
    // The range is set before BuildCurve, which is handed this same shape.
    settings.shape.maxX = settings.shape.maxY = 10;
    ZeDynamicsStage stage{threshold, ratio, 0, 96, 1};
    ZeDynamicsProcessor::BuildCurve(&stage, 1, nullptr, settings.shape, 20, false);
    return settings;
}

/// A dynamics processor of two channels with its side-chain filter; with analysis each block also
/// runs as the gain curves alone.
BlockRun Dynamics(ZeDynamicsShaperSettings settings, bool analysis)
{
    auto processor = std::make_shared<ZeDynamicsProcessor>();
    processor->InitializeSideChain(nullptr);
    processor->SetSampleRate(kBlockRate);
    processor->Setup(settings);
    auto channels = std::make_shared<std::vector<ZeDynamicsChannel>>(2);
    for (ZeDynamicsChannel& channel : *channels)
        processor->ResetChannel(channel);
    return [processor, channels, analysis](BlockSignals& s, int32_t n)
    {
        // The table of channel pointers is an array on the stack, so building it for each block
        // adds nothing to the count. A vector here would make the test fail by itself.
        ZeDynamicsChannel* states[2] = {&(*channels)[0], &(*channels)[1]};
        processor->Process(s.inputs, s.outputs, nullptr, n, 2, states, false);
        // The second call gets the same channel states as the first, so with analysis on they go
        // through each block twice.
        if (analysis)
            processor->Process(s.inputs, s.outputs, nullptr, n, 2, states, true);
    };
}

/// A pitch detector set up for one of its modes and fed eight times each block, so that its
/// first frames (the time-domain pre-check of the robust mode included) fall in the first pass.
BlockRun PitchDetector(int32_t mode, int32_t harmonics)
{
    auto processor = std::make_shared<ZePitchDetectorProcessor>();
    ZePitchDetector& d = processor->m_detector;
    // The detector's fields are filled in before SetSampleRate, so that whatever it sizes from
    // them is sized during set-up and not in a counted block.
    d.m_mode = mode;
    d.m_harmonics = harmonics;
    d.m_minimumLevel = 0.001;
    d.m_maximumFrequency = 1000.0;
    processor->SetSampleRate(kBlockRate, 4096);
    return [processor](BlockSignals& s, int32_t n)
    {
        // One pass over the block lengths is 4025 samples, just short of the 4096 given to
        // SetSampleRate. Eight calls per block raise that to 32200.
        for (int32_t i = 0; i < 8; ++i)
            processor->Process(s.inputs[0], n);
    };
}

/// A stream resynthesised through the pitch detector's peak shifter, as a plug-in's shifter runs
/// it: the peaks and the envelope of each spectrum, then the shift (upwards, downwards through the
/// phase scratch, or with the formants moved).
class PeakShifter : public ZeSpectralProcessor
{
public:
    // The block size and overlap are given twice, to the overlap stage and to the detector, and
    // have to agree: OnSpectrum passes the spectra of the one to the other. UpdateBlockSize
    // follows the two assignments it depends on, and PrepareState follows Setup.
    PeakShifter(double ratio, double formantRatio)
        : m_ratio(ratio)
        , m_formantRatio(formantRatio)
    {
        m_overlap.m_blockSize = 1024;
        m_overlap.m_overlapRatio = 0.75;
        UpdateBlockSize();
        m_detector.Setup(0.75, kBlockRate, 1024);
        m_detector.PrepareState(m_state);
    }

    ZePitchDetector m_detector;
    ZePitchDetector::SynthesisState m_state;

protected:
    // The steps build on each other through the detector's own members: the analysis feeds the
    // peak search, and the shift uses the peaks and the envelope. The shift gets the same spectrum
    // pointer, so it works on the buffer that came in.
    void OnSpectrum(int32_t size, float* spectrum) override
    {
        const int32_t h = size / 2;
        m_detector.AnalyseSpectrum(spectrum, 0, h);
        m_detector.FindPeaks(h);
        m_detector.ComputeEnvelope(kBlockRate);
        // Exact comparison works here because the callers pass the literal 1.0 unchanged. A
        // formant ratio of 0.8 turns the third argument of the shift to 1.0, while 1.0 leaves it
        // at 0.0.
        const bool formants = m_formantRatio != 1.0;
        m_detector.PitchShift(m_ratio, 1.0, formants ? 1.0 : 0.0, m_formantRatio, m_state, spectrum, false);
    }

private:
    double m_ratio;
    double m_formantRatio;
};

BlockRun PitchShifter(double ratio, double formantRatio)
{
    auto shifter = std::make_shared<PeakShifter>(ratio, formantRatio);
    return [shifter](BlockSignals& s, int32_t n) { shifter->Process(s.inputs[0], s.outputs[0], n); };
}

// To add a case, do the allocating work in the outer lambda and return an inner one that captures
// its objects by shared pointer. Objects created in the inner lambda would be counted.
const BlockCase kBlockCases[] = {
    {"Butterworth cascade",
     []() -> BlockRun
     {
         auto cascade = std::make_shared<ZeBiquadCascade>();
         cascade->SetupLowpass(2000, kBlockRate, 8);
         auto state = std::make_shared<ZeBiquadState>();
         return [cascade, state](BlockSignals& s, int32_t n)
         { cascade->Process(*state, s.inputs[0], s.outputs[0], n); };
     }},
    {"K-weighting",
     []() -> BlockRun
     {
         auto filter = std::make_shared<ZeKWeightingFilter>();
         filter->Setup(kBlockRate);
         auto state = std::make_shared<ZeKWeightingState>();
         return [filter, state](BlockSignals& s, int32_t n) { filter->Process(*state, s.inputs[0], s.outputs[0], n); };
     }},
    {"crossover, streaming bands",
     []() -> BlockRun
     {
         auto crossover = std::make_shared<ZeCrossoverFilter>();
         // Four bands need three split frequencies, in ascending order.
         const double frequencies[] = {200, 1000, 5000};
         crossover->Setup(4, frequencies, kBlockRate, 4);
         auto state = std::make_shared<ZeCrossoverState>();
         state->SetBandCount(4);
         // The band count is set before the reservation, and both come before the first block.
         state->ReserveBlock(kLongestBlock);
         return [crossover, state](BlockSignals& s, int32_t n)
         {
             // Bands 0 and 2 write to output 0, bands 1 and 3 to output 1. Sharing the buffers
             // does no harm, since the case looks at allocations and not at samples.
             for (int32_t band = 0; band < 4; ++band)
                 crossover->ProcessBand(*state, band, s.inputs[0], s.outputs[band & 1], n);
             for (int32_t band = 0; band < 4; ++band)
                 crossover->ProcessBandDouble(*state, band, s.inDouble[0].data(), s.outDouble[0].data(), n);
         };
     }},
    {"linear-phase crossover",
     []() -> BlockRun
     {
         auto crossover = std::make_shared<ZeCrossoverFilter>();
         const double frequencies[] = {300, 3000};
         crossover->Setup(3, frequencies, kBlockRate, 4);
         auto linear = std::make_shared<ZeLinearPhaseCrossover>();
         linear->Setup(*crossover, 1024);
         auto states = std::make_shared<std::vector<ZeFFTFilterState64>>(3);
         linear->PrepareStates(*states, kLongestBlock);
         // The crossover is captured though the body does not call it, which keeps it alive for as
         // long as the object set up from it.
         return [crossover, linear, states](BlockSignals& s, int32_t n)
         {
             for (int32_t band = 0; band < 3; ++band)
                 linear->ProcessBand(*states, band, s.inDouble[0].data(), s.outDouble[0].data(), n);
         };
     }},
    {"lattice predictor",
     []() -> BlockRun
     {
         auto lattice = std::make_shared<ZeLattice>();
         lattice->Init(12);
         lattice->ReserveBlock(kLongestBlock);
         std::vector<float> a(kLongestBlock), b(kLongestBlock);
         // A repeating pattern of 23 values from -0.5 to about 0.457: k = 1 gives 17 / 23 - 0.5 =
         // 0.239, and k = 2 gives 11 / 23 - 0.5 = -0.022. It gives Analyze a signal to work on
         // before the filters run.
         for (int32_t k = 0; k < kLongestBlock; ++k)
             a[k] = b[k] = static_cast<float>((k * 17) % 23) / 23.0f - 0.5f;
         lattice->Analyze(nullptr, 12, a.data(), b.data(), kLongestBlock);
         return [lattice](BlockSignals& s, int32_t n)
         {
             // The two filter calls work in place, so the block is copied first. Running them on
             // the input would change the noise for the cases that follow.
             std::copy_n(s.inputs[0], n, s.outputs[0]);
             lattice->InverseFilter(s.outputs[0], n);
             lattice->Synthesize(s.outputs[0], n);
         };
     }},
    {"level distribution",
     []() -> BlockRun
     {
         auto distribution = std::make_shared<ZeLevelDistribution>();
         distribution->SetFormat(0, kBlockRate);
         distribution->ReserveBlock(kLongestBlock);
         return [distribution](BlockSignals& s, int32_t n) { distribution->Process(s.inputs, n, 2); };
     }},
    {"FFT filter",
     []() -> BlockRun
     {
         auto filter = std::make_shared<ZeFFTFilter>();
         filter->DesignLowpass(5000, kBlockRate, 511, 0, true);
         filter->Prepare();
         auto state = std::make_shared<ZeFFTFilterState>();
         // Order matters: the kernel is designed, the filter prepared from it, and only then the
         // state sized for that filter and the longest block.
         filter->PrepareState(*state, kLongestBlock);
         return [filter, state](BlockSignals& s, int32_t n) { filter->Process(*state, s.inputs[0], s.outputs[0], n); };
     }},
    {"FFT filter bank",
     []() -> BlockRun
     {
         auto bank = std::make_shared<ZeFFTFilterBank64>();
         bank->SetChannelCount(2);
         for (int32_t c = 0; c < 2; ++c)
         {
             bank->GetFilter(c).Kernel().assign(300, 0.0);
             // Each kernel is a single one, at sample 0 for the first channel and sample 10 for
             // the second: a pass-through and a delay of ten samples.
             bank->GetFilter(c).Kernel()[c * 10] = 1.0;
             bank->GetFilter(c).Prepare();
         }
         // A vector of unique pointers cannot be copied, so it sits behind a shared pointer to
         // keep the closure copyable.
         auto states = std::make_shared<std::vector<std::unique_ptr<ZeFFTFilterState64>>>();
         states->push_back(std::make_unique<ZeFFTFilterState64>());
         states->push_back(std::make_unique<ZeFFTFilterState64>());
         bank->PrepareStates(*states, kLongestBlock);
         return [bank, states](BlockSignals& s, int32_t n)
         {
             for (int32_t c = 0; c < 2; ++c)
                 bank->ProcessChannel(*states, c, s.inDouble[c].data(), s.outDouble[c].data(), n);
         };
     }},
    {"spectral band splitter",
     []() -> BlockRun
     {
         auto splitter = std::make_shared<ZeSpectralBandSplitter>();
         ZeSpectralBandSplitterSettings settings;
         settings.mode = 1;
         settings.channels = 2;
         settings.fftSize = 1024;
         settings.bands = 2;
         settings.sampleRate = kBlockRate;
         // One level is enough to separate two bands.
         settings.crossoverLevels = {-20.0};
         settings.smoothingBins = 2;
         settings.maximumBlock = kLongestBlock;
         splitter->Setup(settings);
         return [splitter](BlockSignals& s, int32_t n)
         {
             splitter->GetBand(0, s.inputs, s.outputs, n);
             splitter->GetBand(1, s.inputs, s.outputs, n);
         };
     }},
    {"impulse-response convolver",
     []() -> BlockRun
     {
         auto convolver = std::make_shared<FixedResponseConvolver>();
         convolver->Setup(2, kBlockRate, true);
         return [convolver](BlockSignals& s, int32_t n) { convolver->Process(s.inputs, s.outputs, n); };
     }},
    {"level detector",
     []() -> BlockRun
     {
         auto detector = std::make_shared<ZeLevelDetector>();
         ZeLevelDetectorSettings settings = Compressing(0.1, 4);
         detector->Setup(settings);
         auto channels = std::make_shared<std::vector<ZeLevelDetectorChannel>>(2);
         for (ZeLevelDetectorChannel& channel : *channels)
             detector->ResetChannel(channel);
         return [detector, channels](BlockSignals& s, int32_t n)
         {
             ZeLevelDetectorChannel* states[2] = {&(*channels)[0], &(*channels)[1]};
             detector->ProcessChannels(s.inputs, s.outputs, n, 2, states, 0.5);
             // Takes the buffer just given to ProcessChannels as output and reuses the first
             // channel's state, so the single-channel path continues from where the joint one
             // stopped.
             detector->ProcessBlock((*channels)[0], s.outputs[0], n);
         };
     }},
    {"compressor with side-chain filter", [] { return Dynamics(Compressing(0.1, 4), true); }},
    {"limiter",
     []
     {
         ZeDynamicsShaperSettings settings = Compressing(0.25, 20);
         // Attack and the limit flag lie outside the shape, so changing them after Compressing
         // leaves its curve valid.
         settings.attack = 0;
         settings.limitLevel = true;
         return Dynamics(settings, false);
     }},
    {"block delay",
     []() -> BlockRun
     {
         auto delay = std::make_shared<ZeBlockDelay>();
         // A length between the block sizes: blocks of 17 to 256 are shorter than the delay, those
         // of 512 and more are longer.
         delay->SetLength(300);
         return [delay](BlockSignals& s, int32_t n) { delay->Process(s.inputs[0], s.outputs[0], n); };
     }},
    {"delay lines",
     []() -> BlockRun
     {
         auto line = std::make_shared<ZeDelayLine>();
         line->SetLengthAndClear(480);
         auto latency = std::make_shared<ZeLatencyDelay>(77);
         auto sample = std::make_shared<ZeSampleDelay>();
         sample->SetDelay(1500);
         auto crossfade = std::make_shared<ZeCrossfadeDelay>();
         crossfade->SetCrossfadeLength(200);
         crossfade->SetDelay(300);
         // A lambda's call operator is const unless marked mutable, so the counter lives behind a
         // pointer. It also carries on from one pass to the next.
         auto step = std::make_shared<int32_t>(0);
         return [line, latency, sample, crossfade, step](BlockSignals& s, int32_t n)
         {
             line->ProcessRMS(s.inputs[0], s.outputs[0], n);
             latency->Process(s.inputs[0], s.outputs[1], n);
             sample->Process(s.inputs[1], s.outputs[1], n);
             // A change of delay within the line's ring fades across blocks.
             crossfade->SetDelay(*step % 2 == 0 ? 250 : 300);
             // Even steps ask for 250 and odd ones for 300, so each block brings a change. A pass
             // has eight blocks, so each pass starts on an even step and repeats the same pattern.
             ++*step;
             crossfade->ProcessWithCrossfade(s.inputs[0], s.outputs[0], n);
         };
     }},
    {"detune delay",
     []() -> BlockRun
     {
         auto detuner = std::make_shared<ZeDetuneDelay>();
         detuner->detune = 1.0;
         detuner->span = 0.5;
         detuner->delayScale = 0.5;
         detuner->start = 0.2;
         detuner->splitFrequency = 400;
         detuner->split = true;
         // The public fields are set before SetFormat, and the state is prepared from the detuner
         // after it, so both see the final values.
         detuner->SetFormat(kBlockRate, 2);
         auto state = std::make_shared<ZeDetuneDelayState>();
         state->Prepare(*detuner);
         return [detuner, state](BlockSignals& s, int32_t n)
         {
             // A separate table of const pointers, because float** does not convert to const
             // float**. It is on the stack and allocates nothing.
             const float* in[2] = {s.inputs[0], s.inputs[1]};
             detuner->Process(*state, in, s.outputs, n);
         };
     }},
    {"oversampler, linear phase", [] { return Oversampling(4, true); }},
    {"oversampler, minimum phase", [] { return Oversampling(8, false); }},
    {"oversampler, minimum phase, its filter bank at the high rate", [] { return Oversampling(16, false); }},
    {"saturators",
     []() -> BlockRun
     {
         auto saturator = std::make_shared<ZeSaturator>();
         saturator->Setup(2, 0.5, true, true);
         auto oversampled = std::make_shared<ZeOversampledSaturator>();
         oversampled->SetSampleRate(kBlockRate);
         oversampled->SetShape(2, 0.8, 0.5, true);
         auto states = std::make_shared<ZeSaturatorState[]>(2);
         auto oversampledState = std::make_shared<ZeOversampledSaturatorState>();
         return [saturator, oversampled, states, oversampledState](BlockSignals& s, int32_t n)
         {
             saturator->ProcessChannels(states.get(), s.inputs, s.outputs, n, 2, true, 0.5, 1e-4, 1.0, 0.0, 0.1, 0.0);
             oversampled->Process(*oversampledState, s.inputs[0], s.outputs[0], n);
         };
     }},
    {"saturators, block path",
     []() -> BlockRun
     {
         // The waveshaper kernels: anti-aliased, with a threshold, and folding.
         auto saturators = std::make_shared<ZeSaturator[]>(3);
         saturators[0].Setup(4, 0.0, true, true);
         saturators[1].Setup(1, 0.3, false, true);
         saturators[2].Setup(8, 0.0, true, false);
         auto states = std::make_shared<ZeSaturatorState[]>(3);
         return [saturators, states](BlockSignals& s, int32_t n)
         {
             // Each saturator keeps a state of its own. The first and third use channel 0, the
             // second channel 1.
             for (int32_t k = 0; k < 3; ++k)
                 saturators[k].Process(states[k], s.inputs[k & 1], s.outputs[k & 1], n, 0.7, 0.0, 0.2, 0.0);
         };
     }},
    {"stereo wideners",
     []() -> BlockRun
     {
         auto allPass = std::make_shared<ZeAllPassWidener>();
         allPass->Setup(kBlockRate, 20, 100, 8000, 0.5, 0.7);
         auto allPassState = std::make_shared<ZeAllPassWidenerState>();
         auto delay = std::make_shared<ZeDelayWidener>();
         delay->Setup(kBlockRate, 300, 0.5, 100);
         auto delayState = std::make_shared<ZeDelayWidenerState>();
         // Applied to the state after Setup and before the first block.
         delay->ApplyDelays(*delayState);
         return [allPass, allPassState, delay, delayState](BlockSignals& s, int32_t n)
         {
             // Both wideners work in place on the outputs, the second on the result of the first.
             // Their material is whatever the preceding case left there, or zeros if nothing has
             // run before.
             allPass->Process(*allPassState, s.outputs, n, 2, 0.5f, 0.0f, 0.5f, 0.0f);
             delay->Process(*delayState, s.outputs, n, 2, 0.5f, 0.0f, 0.3f, 0.0f, 0.5f, 0.0f);
         };
     }},
    {"dual-input processor",
     []() -> BlockRun
     {
         auto processor = std::make_shared<ZeDualInputProcessor>();
         // Type 1 reads the carrier back by depth * maximum delay * (1 - modulator). With depth
         // 0.5, a maximum of 2000 and noise within 0.5 of zero, the delay moves between about 500
         // and 1500 samples. The outputs buffer is the carrier and is overwritten with the result.
         processor->Setup(2, 0.5, 1, 2000, true);
         return [processor](BlockSignals& s, int32_t n)
         { processor->Process(s.inputs, s.outputs, n, 0.5, 0.0, false, 0.5, 1e-5, true); };
     }},
    {"pink noise",
     []() -> BlockRun
     {
         auto state = std::make_shared<ZePinkNoiseState>();
         state->seed = 99;
         return [state](BlockSignals& s, int32_t n) { GeneratePinkNoise(*state, s.outputs[0], n); };
     }},
    {"auto-gain",
     []() -> BlockRun
     {
         auto gain = std::make_shared<ZeAutoGain>();
         gain->Setup(2, kBlockRate, 0.0f);
         return [gain](BlockSignals& s, int32_t n)
         {
             // Measured before the gain is applied, with the same n, so both halves of the gain
             // stage see the same block.
             gain->MeasureInput(s.inputs, n, 2);
             gain->ApplyToOutput(s.outputs, n, 2);
         };
     }},
    {"short-term loudness",
     []() -> BlockRun
     {
         auto loudness = std::make_shared<ZeShortTermLoudness>();
         loudness->Setup(2, kBlockRate, 0.0f);
         // The channel count comes before the length here, the other way round from the auto-gain
         // calls. Both are integers, so swapping them would still compile.
         return [loudness](BlockSignals& s, int32_t n) { loudness->Process(s.inputs, 2, n); };
     }},
    {"integrated loudness and loudness range",
     []() -> BlockRun
     {
         auto integrated = std::make_shared<ZeIntegratedLoudnessMeter>();
         auto range = std::make_shared<ZeLoudnessRangeMeter>();
         // The casts give the braced list one element type, without which the loop would not
         // compile. The rate and channel count are set before Reset.
         for (ZeLoudnessMeterBase* meter :
              {static_cast<ZeLoudnessMeterBase*>(integrated.get()), static_cast<ZeLoudnessMeterBase*>(range.get())})
         {
             meter->sampleRate = kBlockRate;
             meter->channels = 2;
             meter->Reset();
         }
         return [integrated, range](BlockSignals& s, int32_t n)
         {
             // Blocks of the whole range meter's block length go by, so that both meters finish
             // blocks and keep their block powers.
             const float* table[2] = {s.inputs[0], s.inputs[1]};
             // The same block is pushed 150 times, which makes a pass 150 * 4025 = 603750 samples,
             // about 12.6 seconds at 48 kHz.
             for (int32_t i = 0; i < 150; ++i)
             {
                 integrated->Push(table, n);
                 range->Push(table, n);
             }
         };
     }},
    {"pitch detector, robust", []() { return PitchDetector(ZePitchDetector::Robust, 0); }},
    {"pitch detector, spectrum", []() { return PitchDetector(ZePitchDetector::Spectrum, 8); }},
    {"pitch detector, loudest frequency", []() { return PitchDetector(ZePitchDetector::LoudestFrequency, 0); }},
    {"pitch shifter, upwards", []() { return PitchShifter(1.5, 1.0); }},
    {"pitch shifter, downwards", []() { return PitchShifter(0.75, 1.0); }},
    {"pitch shifter, formants moved", []() { return PitchShifter(1.25, 0.8); }},
};

// Takes the closure by reference, so it is not copied while counting. One pass is the whole list
// of lengths, which goes down and up again, so short blocks are followed by longer ones.
ZeBlockPassCounts CountBlocks(const BlockRun& run, BlockSignals& signals)
{
    return ZeCountBlockPasses(
        [&]
        {
            for (int32_t n : kBlockLengths)
                run(signals, n);
        });
}
} // namespace

TEST(ZeBlockAllocationsTest, EveryBlockProcessorRunsItsBlocksWithoutAllocating)
{
    BlockSignals signals;
    for (const BlockCase& c : kBlockCases)
    {
        SCOPED_TRACE(c.name);
        // The set-up is evaluated as an argument, before CountBlocks is entered, so its
        // allocations stay out of the count. The closure is a temporary and releases its processor
        // at the end of this statement, before the next case is built.
        const ZeBlockPassCounts counts = CountBlocks(c.setUp(), signals);
        // An expectation and not an assertion, so one failing case does not hide the ones after
        // it; the trace names the case.
        EXPECT_EQ(counts.later, 0);
        if (c.firstBlocksAllocate == nullptr)
        {
            EXPECT_EQ(counts.first, 0);
        }
    }
}

// Runs the plain convolution engine apart from the table, once per threading mode, and holds both
// modes to zero from the first pass without exception.
TEST(ZeBlockAllocationsTest, ConvolutionRunsItsBlocksWithoutAllocating)
{
    // With and without the stage threads, and through the impulse-response convolver's sets.
    BlockSignals signals;
    for (bool threading : {false, true})
    {
        SCOPED_TRACE(threading);
        const ZeBlockPassCounts counts = CountBlocks(Convolution(threading), signals);
        EXPECT_EQ(counts.first, 0);
        EXPECT_EQ(counts.later, 0);
    }
}
