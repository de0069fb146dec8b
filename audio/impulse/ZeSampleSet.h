// ZeSampleSet: a matrix of equally long mono responses with a gain per row, and the convolution
// with a response that cycles through the rows over time.
#pragma once

#include "core/ZeForward.h"

#include <cstdint>
#include <vector>

class ZeResourceLibrary;

/// The running state of one stream through a sample set.
struct ZeSampleSetVoice
{
    int32_t position = 0;           ///< write position in the accumulator
    std::vector<float> accumulator; ///< grown to min(maxLength, row length) zeros
    double phase = 0.0;             ///< position in the row cycle, 0 to 1
    double rowRate = 0.0;           ///< cycles per sample
    int32_t maxLength = 0x7fffffff; ///< longest accumulator
};

/// Rows loaded from a folder of WAVE files, a stored set stream or a resource library, resampled to
/// the processing rate. Process adds, for every input sample, a scaled copy of the current row (or
/// a linear or cubic blend of neighbouring rows) into the voice's accumulator.
///
/// Stored set stream (little-endian): int32 sample rate (whole hertz), int32 length, int32 count,
/// int32 reserved, then the samples as one counted float array (int32 count x length, then the
/// float32 values, row after row). Gain stream: int32 n, then n float32 gains. Failures: the stream
/// read error on short data, "Invalid file contents. ..." (code 256) for impossible sizes. Loading
/// on the owner's thread; Process on one thread per voice.
class ZeSampleSet
{
public:
    std::vector<float> samples; ///< count x length values, row after row
    int32_t count = 0;
    int32_t length = 0;
    std::vector<float> gains; ///< one per row
    double sampleRate = 0.0;
    int32_t interpolation = 0; ///< 0 current row, 1 linear between two rows, 2 cubic over four
    double gainDepth = 0.0;    ///< the row gain applies as gainDepth + (1 - gainDepth) x gain

    /// The "wav" files of the folder in name order (ignoring case), first channels as rows; files
    /// that fail to load are skipped.
    void LoadFolder(const ZeString& folder, double rate, bool highQuality);
    void LoadStream(ZeStream& stream, double rate, bool highQuality);
    /// Reads the gains and scales the first count of them so that the middle of their range is 1.
    void LoadGains(ZeStream& stream);
    /// The resource name followed by round(rate) (falling back to name + "44100"), and the gains
    /// from name + "Gain" (unit gains when missing).
    void Load(ZeResourceLibrary& library, const ZeString& name, double rate);
    /// Writes the stored set stream of the current rows.
    void SaveStream(ZeStream& stream) const;

    /// Convolves n samples (input may be output); with no rows it copies.
    void Process(ZeSampleSetVoice& voice, const float* input, float* output, int32_t n) const;
};

/// ceil(x x 0.01) as an int.
int32_t CeilDiv100(double x) noexcept;
