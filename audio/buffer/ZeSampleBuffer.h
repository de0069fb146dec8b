// ZeSampleBuffer: planar multichannel float audio with its storage, editing, measuring, PCM conversion,
// resampling, mixing and audio files.
#pragma once

#include "core/ZeColor.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ZeBitmap;
class ZeEnvelopeFunction;
class ZeLock;
class ZeStream;
class ZeWaveChunkList;
class ZeWaveformPeaks;

/// The framework's container of audio: `channels` separate float arrays of the same length, with the
/// sample rate, the bit depth and number format of the file the samples came from (or are to be
/// written in), the last measured peak, a name and the extra chunks of the WAVE file they came from.
///
/// Storage: channel c is a contiguous, 32-byte aligned float array framed by zero guard samples (one
/// before sample 0, three after the last), so interpolating readers may look one sample back and up to
/// three ahead. Blocks come from the aligned heap, or from per-channel regions of reserved virtual
/// memory when a virtual reserve is set (then the channel pointers never move while the length
/// changes). A buffer may borrow arrays (`AttachExternal`, `ReferTo`); it then never frees them.
/// A buffer may also hold signed 16-bit samples (`SetFormat16`) until `ConvertToFloat`.
///
/// Ranges given by a first and a last position are inclusive; a start and a count are half-open.
/// Gains within 1e-10 of 1 change nothing; rates closer than 1e-10 are equal.
///
/// Not locked: whoever shares a buffer between threads guards it with a ZeLock of their own.
/// Failures throw ZeException: "Out of memory." when storage cannot be had, the file readers
/// "Invalid file contents. ..." (code 256) for damaged files, and the messages named below.
class ZeSampleBuffer
{
public:
    static constexpr uint8_t kFlagExternal = 1;
    static constexpr uint8_t kFlag16Bit = 4;
    static constexpr uint8_t kFlagFloat = 2;

    ZeSampleBuffer();
    ZeSampleBuffer(const ZeSampleBuffer& other);
    ZeSampleBuffer& operator=(const ZeSampleBuffer& other);
    ~ZeSampleBuffer();

    // [Storage] ZeSampleBuffer.cpp

    /// Frees owned channel blocks, empties the tables, length and capacity 0, drops the chunk list and
    /// the external and wrapped states. Channels, rate, peak, bits, flags, reserve and name stay.
    void Clear() noexcept;
    /// Fresh (uninitialised) storage of channels × length unless both equal the current values.
    void SetSize(int32_t channels, int32_t length);
    void SetFormat(int32_t channels, double sampleRate, int32_t length, bool zero);
    void SetFormatLike(const ZeSampleBuffer& other, bool zero);
    /// As SetFormat for signed 16-bit storage (length counts 16-bit samples).
    void SetFormat16(int32_t channels, double sampleRate, int32_t length, bool zero);
    /// Changes the length, keeping samples; see the .cpp for the growth, reuse and wrap rules.
    void SetLength(int32_t length, bool zeroNew, bool wrap);
    void Reserve(int32_t channels, int32_t capacity);
    /// Removes channels from the end or adds channels that copy channel 0.
    void SetChannelCount(int32_t channels);
    /// A mono buffer gets a second channel copying the first; raises "There are no channels." without channels.
    void MakeStereo();
    void ShrinkToFit();
    void SetVirtualReserve(int32_t samples);
    void SetVirtualReserve16(int32_t samples);
    int32_t GetMemorySize() const noexcept;
    void Zero() noexcept;

    /// Borrows arrays[i] + offset as channel i (the caller owns and keeps them alive).
    void AttachExternal(float** arrays, int32_t count, int32_t length, int32_t offset);
    /// Borrows every channel of other from sample offset on, up to maxLength samples (other must
    /// outlive the use; offset + the length stays within other's length).
    void ReferTo(const ZeSampleBuffer& other, int32_t maxLength, int32_t offset);
    /// Forgets the storage without freeing any block.
    void Detach() noexcept;
    /// Gives a borrowing buffer blocks of its own holding the borrowed samples.
    void MakeOwnCopy();
    /// Exchanges storage and format; names, wrapped states and ready words stay.
    void Swap(ZeSampleBuffer& other) noexcept;
    /// Copies samples, rate, peak, bits and the float and 16-bit flags (not name, chunks or reserve).
    void CopyFrom(const ZeSampleBuffer& other);
    /// Turns 16-bit storage into floats s × gain / 32767, swapping under lock (may be null).
    void ConvertToFloat(ZeLock* lock, float gain);

    /// count samples of channel at start + k × step with 4-point interpolation; 0 at or past length − 2.
    void ReadInterpolated(float* out, int32_t count, int32_t channel, double start, double step) const;

    /// Gives channel a new block of samples samples with zero guards; raises "Out of memory.".
    void AllocateChannel(int32_t channel, int32_t samples);
    /// Zeroes the guards of channel for the length at.
    void SetGuardSamples(int32_t channel, int32_t at) noexcept;

    // Accessors.
    int32_t GetChannelCount() const noexcept { return m_channels; }
    int32_t GetLength() const noexcept { return m_length; }
    int32_t GetCapacity() const noexcept { return m_capacity; }
    double GetSampleRate() const noexcept { return m_sampleRate; }
    void SetSampleRate(double rate) noexcept { m_sampleRate = rate; }
    int32_t GetBits() const noexcept { return m_bits; }
    void SetBits(int32_t bits) noexcept { m_bits = bits; }
    bool IsFloat() const noexcept { return (m_flags & kFlagFloat) != 0; }
    void SetFloat(bool isFloat) noexcept;
    bool IsExternal() const noexcept { return (m_flags & kFlagExternal) != 0; }
    bool Is16Bit() const noexcept { return (m_flags & kFlag16Bit) != 0; }
    bool IsWrapped() const noexcept { return m_wrapped; }
    bool HasStorage() const noexcept { return !m_samples.IsEmpty(); }
    int32_t GetVirtualReserve() const noexcept { return m_virtualReserve; }
    float GetPeak() const noexcept { return m_peak; }
    void SetPeak(float peak) noexcept { m_peak = peak; }
    const ZeString& GetName() const noexcept { return m_name; }
    void SetName(const ZeString& name) { m_name = name; }
    /// Sample 0 of a channel (float storage), or null without storage.
    float* GetChannel(int32_t channel) noexcept { return channel < m_samples.Count() ? m_samples[channel] : nullptr; }
    const float* GetChannel(int32_t channel) const noexcept
    {
        return channel < m_samples.Count() ? m_samples[channel] : nullptr;
    }
    /// Sample 0 of a channel of 16-bit storage.
    int16_t* GetChannel16(int32_t channel) noexcept { return reinterpret_cast<int16_t*>(GetChannel(channel)); }
    /// The kept WAVE chunks (owned by the buffer), or null.
    ZeWaveChunkList* GetChunkList() const noexcept { return m_chunks.get(); }
    /// Replaces (and deletes) the chunk list; takes ownership.
    void SetChunkList(std::unique_ptr<ZeWaveChunkList> chunks) noexcept;

    // [Editing] ZeSampleBuffer_Editing.cpp

    void Gain(float gain, int32_t first, int32_t last);
    void GainChannel(int32_t channel, float gain);
    void NormalizeToPeak(float target);
    void NormalizeChannel(int32_t channel, float target);
    void NormalizeChannels(float target);
    /// Linear ramp from startGain at first to endGain at last, pulled toward 1 by 1 − depth.
    /// Raises "Begin cannot follow the end in fade-in/out processing." when first > last.
    void FadeInOut(int32_t first, float startGain, int32_t last, float endGain, float depth);
    /// Exponential fade to −60 dB over first … last. Raises "Begin cannot follow the end in fade-out
    /// processing." when first > last.
    void FadeOut(int32_t first, int32_t last, float depth);
    void Pan(float gain, float pan);
    void SetFrom(const ZeSampleBuffer& other, float gain);
    void AddFrom(const ZeSampleBuffer& other, float gain);
    void CopyChannelToAll(int32_t channel);
    void InsertSilence(int32_t count);
    void AppendSilence(int32_t count);
    void Append(const ZeSampleBuffer& other);
    void AppendArrays(float** arrays, int32_t count, int32_t arrayCount, bool wrap);
    void AppendRange(const ZeSampleBuffer& other, int32_t start, int32_t count);
    void RemoveFromStart(int32_t count);
    void RemoveFromEnd(int32_t count);
    /// 0 when moved (or nothing to move), 1 when this buffer holds too few samples.
    int32_t TakeFromStart(ZeSampleBuffer& destination);
    int32_t TakeRange(ZeSampleBuffer& destination, int32_t start, int32_t count);
    void TrimStart(float threshold);
    void TrimEnd(float threshold);
    void Trim(float threshold);
    void ZeroRange(int32_t first, int32_t last) noexcept;
    void ZeroSamples(int32_t start, int32_t count) noexcept;
    void Shift(int32_t offset) noexcept;
    void ShiftChannel(int32_t channel, int32_t offset) noexcept;
    void ShiftLeft(int32_t count, bool zeroTail) noexcept;
    void Rotate(int32_t count);
    void RotateChannel(int32_t channel, int32_t count);
    void Reverse() noexcept;
    void CopyRangeTo(int32_t start, int32_t count, ZeSampleBuffer& destination, int32_t destStart) const noexcept;
    static void CopySamples(const ZeSampleBuffer& source, int32_t sourceStart, int32_t count,
                            ZeSampleBuffer& destination, int32_t destStart) noexcept;

    // [Measurements] ZeSampleBuffer_Measure.cpp

    double FindPeak() noexcept;
    float ChannelPeak(int32_t channel) const noexcept;
    /// Raises "Begin cannot follow the end in maximum detection." when last < first.
    double FindPeakInRange(int32_t first, int32_t last);
    float MaxRMS(double seconds) const;
    float MaxRMSInRange(double seconds, int32_t first, int32_t last) const;
    float MaxRMSChannel(double seconds, int32_t channel) const;
    float MaxRMSChannelInRange(double seconds, int32_t channel, int32_t first, int32_t last) const;
    float AverageAbove(float threshold) const noexcept;
    bool AllWithin(float threshold) const noexcept;
    bool IsMono(float tolerance) const noexcept;
    float ChannelMean(int32_t channel) const noexcept;
    void AddToChannel(int32_t channel, float value) noexcept;
    void RemoveDC() noexcept;
    double LevelRatio(int32_t maxSamples) const noexcept;

    // [PCM conversion and resampling] ZeSampleBuffer_PCM.cpp

    /// Interleaved PCM into the channels; extraChannels samples after each frame's channels are skipped.
    /// startFrame ≤ 0 sizes the buffer first. Raises "Invalid source bitrate." for other depths.
    void ImportPCM(const void* data, int64_t byteCount, int32_t bits, int32_t channels, bool isFloat,
                   int32_t extraChannels, int32_t startFrame);
    /// One non-interleaved run (8, 16, 24 or 32 bits) into floats.
    static void ImportChannel(float* out, const void* in, int64_t byteCount, int32_t bits, bool isFloat);
    /// All frames interleaved into *out (allocate: a new block the caller frees with FreePCM).
    /// Returns the byte count. Raises "Conversion target is not a supported audio file format.".
    int64_t ExportPCM(void** out, bool clip, bool allocate, int32_t bits, bool isFloat) const;
    /// Frees a block allocated by ExportPCM.
    static void FreePCM(void* block) noexcept;
    void ExportChannel16(int16_t* out, int32_t channel, bool clip) const noexcept;
    void ExportChannel24(char* out, int32_t channel, bool clip) const noexcept;
    void ExportChannel32(int32_t* out, int32_t channel, bool clip) const noexcept;
    void Resample(int32_t newLength, bool highQuality, bool compensateGain);
    /// Resamples to newRate. Raises "Invalid sample rate." for a rate that is not a positive finite
    /// number and "Out of memory." when the resampled length passes the int range, before anything changes.
    void ChangeSampleRate(double newRate, bool highQuality, bool compensateGain);

    // [Spectra] audio/spectral/ZeSampleBuffer_Spectra.cpp

    /// The mean magnitude spectrum of a channel: N/2 values from Hann-windowed N-point frames every
    /// hop samples (N a power of two). A buffer of length 0 gives zeros.
    void AverageSpectrum(int32_t channel, int32_t fftSize, int32_t hop, float* out) const;
    /// Splits a channel into rectangular frames of N samples every N/2, each transformed to its packed
    /// real spectrum (N floats). Allocates the frames when *frames is null (N x ceil(length / (N/2))
    /// floats, 32-byte aligned; the caller frees them with ze::detail::AlignedFree). Returns the frame count.
    int32_t SplitIntoFrames(int32_t channel, float** frames, int32_t fftSize) const;
    /// Writes the channel's whole length back from frames made by SplitIntoFrames, crossfading the
    /// overlapping halves; unchanged frames give the channel back.
    void JoinFrames(int32_t channel, const float* frames, int32_t fftSize);

    // [Analysis] audio/spectral/ZeSampleBuffer_Analysis.cpp
    /// The median pitch of channel 0 in Hz over at most 120 blocks of 4096 samples (at 48 kHz),
    /// short samples fed repeatedly; -1 when none is found. mode as ZePitchDetector's.
    double DetectPitch(int32_t mode, double minFrequency, double maxFrequency) const;
    /// Fills this buffer (source's channels, length and rate) with the source run through a
    /// ZeSpectralBlockProcessor per channel (block size blockBase at 48 kHz, scaled to the rate;
    /// factors passed on in order), channels 0 and 1 as mid and side when there are two or more.
    /// The processor's latency is taken away; the source is not changed.
    void ProcessSpectral(const ZeSampleBuffer& source, double factor1, double factor2, double factor3,
                         int32_t blockBase);
    /// Filters every channel in place through the four-stage weighting equaliser (stages above
    /// half the sample rate pass unchanged).
    void ApplyWeighting();
    /// The lag of channelB behind channelA by FFT cross-correlation of their first maxLength
    /// samples, within +-maxLag; the correlation of largest magnitude counts (an inverted copy too).
    int32_t FindCorrelationLag(int32_t channelA, int32_t channelB, int32_t maxLength, int32_t maxLag) const;
    /// The offset from start in this buffer's channel 0 at which the other buffer's range lines
    /// up: a coarse search on moving-RMS envelopes (window in seconds), then a search on the raw
    /// samples within refineSeconds around it (0: none). 0 when either buffer is too short.
    int32_t FindAlignment(const ZeSampleBuffer& other, int32_t otherStart, int32_t otherCount, int32_t start,
                          int32_t count, double windowSeconds, double refineSeconds, double refineLengthSeconds) const;

    // [Pictures] audio/pictures/ZeSampleBuffer_Waveform.cpp

    /// Draws samples first … last of every channel into a 32-bit bitmap: time along x (or, vertical,
    /// along y from the bottom up), the value range max … min along the other axis, channels 0, 2, …
    /// in colourEven and 1, 3, … in colourOdd, on scale 0 (signed), 1 (magnitude), 2 (power), 3 (80 dB)
    /// or 4 (120 dB). More samples than pixels draw min–max spans per pixel, fewer draw anti-aliased
    /// lines; drawn pixels get an alpha of at least 240. Raises "Bitmap is not initialized." for a
    /// bitmap without pixels. peaks, when given and built for this buffer, supplies the min–max
    /// spans (the same picture, faster for long ranges).
    void PaintWaveform(ZeBitmap& bitmap, bool vertical, int32_t first, int32_t last, double min, double max,
                       ZeColor colourEven, ZeColor colourOdd, int32_t scale,
                       const ZeWaveformPeaks* peaks = nullptr) const;
    /// The waveform's value scale of a sample (scale 0 … 4 as above).
    static float WaveformScale(float value, int32_t scale) noexcept;

    // [Mixing] ZeSampleBuffer_Mix.cpp

    // The envelope, when given, is a gain over the source position in samples, multiplied by gain;
    // evaluating it moves its cursor, so it belongs to the calling thread.

    /// Renders source 1:1 from sourceStart into targetStart … (mix adds, otherwise replaces).
    void MixFrom(int32_t targetStart, int32_t count, const ZeSampleBuffer& source, int32_t sourceStart, float gain,
                 float pan, float width, ZeEnvelopeFunction* envelope, bool mix);
    /// Plays source from position at a constant step; returns the position after the last frame.
    double MixFromResampled(int32_t targetStart, int32_t count, const ZeSampleBuffer& source, double position,
                            double step, float gain, float pan, float width, ZeEnvelopeFunction* envelope, bool mix);
    /// Plays source from position at the speed 2^pitch, the pitch envelope's value in octaves at the
    /// source position, evaluated once per 8 frames; stops where the position reaches endSample.
    /// Returns the position after the last frame rendered.
    double MixFromPitched(int32_t targetStart, int32_t count, const ZeSampleBuffer& source, double position,
                          double endSample, float gain, float pan, float width, ZeEnvelopeFunction& pitchEnvelope,
                          ZeEnvelopeFunction* envelope, bool mix);

    // [Audio files] audio/files/

    void LoadWAVE(const ZeString& path);
    void ReadWAVE(ZeStream& stream);
    void SaveWAVE(const ZeString& path, const ZeString& text);
    void WriteWAVE(ZeStream& stream, const ZeString& text);
    static void WriteWAVEStream(ZeStream& stream, int32_t channels, double sampleRate, int32_t frames, const void* pcm,
                                const ZeString& text, int32_t bits, bool isFloat, const ZeWaveChunkList* chunkList);
    void ReadZAF(ZeStream& stream);
    void LoadZAF(const ZeString& path);
    void WriteZAF(ZeStream& stream);
    void SaveZAF(const ZeString& path);
    /// ZAF, else WAVE, from the stream's position; "Empty audio file." when nothing was read.
    void ReadAudioStream(ZeStream& stream);
    void ReadAIFF(ZeStream& stream);
    void LoadAIFF(const ZeString& path);
    void ReadFLAC(ZeStream& stream, int32_t sampleLimit);
    void LoadFLAC(const ZeString& path, int32_t sampleLimit);
    void WriteFLAC(ZeStream& stream);
    void SaveFLAC(const ZeString& path);
    void ReadMP3(ZeStream& stream);
    void LoadMP3(const ZeString& path);
    /// Picks the reader by extension, or tries WAVE, AIFF, ZAF, FLAC (and MP3 for mpg/mpeg).
    void LoadFile(const ZeString& path);
    /// Loads resampled to rate, reading and refreshing the hidden cache file beside the source.
    /// A rate that is not a positive finite number raises "Invalid sample rate." before anything is read.
    void LoadFileAtRate(const ZeString& path, double rate, bool highQuality);
    /// The "StoreResampledFiles" setting (default on): whether LoadFileAtRate writes cache files.
    static void SetStoreResampledFiles(bool store) noexcept;
    static bool GetStoreResampledFiles() noexcept;

private:
    /// Raises "Invalid sample rate." unless rate is a positive finite number.
    static void CheckSampleRate(double rate);
    /// The length this buffer takes at newRate; raises "Out of memory." past the int range.
    int32_t LengthAtRate(double newRate) const;
    void SizeTables(int32_t count);
    void FreeChannelBlock(int32_t channel) noexcept;
    /// Bytes of a block holding samples samples (with guards) in the current storage width.
    int64_t BlockBytes(int32_t samples) const noexcept;
    /// Takes over the storage of temporary (which then frees nothing); keeps format and peak.
    void TakeStorageFrom(ZeSampleBuffer& temporary) noexcept;

    std::atomic<int32_t> m_readyWord{1};
    ZeSmallArray<float*, 2> m_samples;
    ZeSmallArray<void*, 2> m_blocks;
    int32_t m_length = 0;
    double m_sampleRate = 48000.0;
    int32_t m_channels = 0;
    float m_peak = 0.0f;
    int32_t m_capacity = 0;
    int32_t m_virtualReserve = 0;
    std::unique_ptr<ZeWaveChunkList> m_chunks;
    int32_t m_bits = 32;
    bool m_wrapped = false;
    uint8_t m_flags = kFlagFloat;
    ZeString m_name;
};
