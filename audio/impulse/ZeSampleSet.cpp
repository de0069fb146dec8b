/*
 * Keeps a bank of equal-length impulse responses as rows of one flat array, row j starting at j *
 * length, and convolves a signal with a row position that moves cyclically through them. The rows
 * come from a folder of WAVE files, a binary stream or named library resources, and are brought to
 * the requested rate on the way in. A loader has to run before Process, because it sets the row
 * count, the row length, the rate and one gain per row. Process leaves the set unchanged and keeps
 * the running tail, write position and phase in the voice.
 */
#include "audio/impulse/ZeSampleSet.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeString.h"
#include "io/resources/ZeResourceLibrary.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMixKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Assembles the value from bytes, least significant first, so the result doesn't depend on the
// host's byte order: 44 AC 00 00 in hex gives 44100. The bytes are widened to unsigned first, so
// that shifting the top one by 24 cannot overflow a signed int.
int32_t ReadInt32(ZeStream& stream)
{
    uint8_t b[4];
    stream.ReadExactly(b, 4);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void WriteInt32(ZeStream& stream, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    stream.Write(b, 4);
}

[[noreturn]] void ThrowInvalid(const char* detail)
{
    ZeString message("Invalid file contents. ");
    message.Append(ZeString::FromUTF8(detail));
    throw ZeException("", message, ZeErrorCode::InvalidContent);
}

/// Largest values a stored set may hold: 2^28 samples in all.
constexpr int64_t kMaxStoredSamples = int64_t(1) << 28;

void ReadFloats(ZeStream& stream, float* out, int64_t n)
{
    stream.ReadExactly(out, n * 4); // little-endian float32 on this platform
}

bool EndsWithWav(const ZeString& name)
{
    const std::string utf8 = name.ToUTF8();
    if (utf8.size() < 4)
        return false;
    std::string tail = utf8.substr(utf8.size() - 4);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // of non-ASCII names can be where char is signed.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".wav";
}
} // namespace

// Rounds a hundredth of x up, so 250 gives 3.
int32_t CeilDiv100(double x) noexcept
{
    return static_cast<int32_t>(std::ceil(x * 0.01));
}

void ZeSampleSet::LoadFolder(const ZeString& folder, double rate, bool highQuality)
{
    sampleRate = rate;
    ZeArray<ZeString> names;
    ZeFile::GetFileList(false, true, folder, folder, false, names, nullptr, nullptr);
    std::vector<ZeString> files;
    for (int32_t i = 0; i < names.Count(); ++i)
        if (EndsWithWav(names[i]))
            files.push_back(names[i]);
    // File order becomes row order, and Process blends neighbouring rows, so the sort decides
    // which responses lie next to each other in the cycle.
    std::sort(files.begin(), files.end(),
              [](const ZeString& a, const ZeString& b) { return a.CompareNoCase(0, b, 0, 2147483647) < 0; });
    std::vector<std::unique_ptr<ZeSampleBuffer>> rows;
    int32_t longest = 0;
    for (const ZeString& name : files)
    {
        auto buffer = std::make_unique<ZeSampleBuffer>();
        try
        {
            buffer->LoadWAVE(ZeFile::CombinePath(folder, name));
        }
        catch (const ZeException&)
        {
            // A file that fails to load is skipped without a gap: the files after it move up one
            // row.
            continue;
        }
        if (buffer->GetChannelCount() <= 0)
            continue;
        if (std::lround(buffer->GetSampleRate()) != std::lround(rate) && buffer->GetLength() > 0)
        {
            buffer->Resample(static_cast<int32_t>(buffer->GetLength() * rate / buffer->GetSampleRate()), highQuality,
                             false);
            buffer->SetSampleRate(rate);
        }
        longest = std::max(longest, buffer->GetLength());
        rows.push_back(std::move(buffer));
    }
    length = longest;
    count = static_cast<int32_t>(rows.size());
    if (count == 0)
    {
        samples.clear();
        samples.shrink_to_fit();
        return;
    }
    // Zero-filling pads rows shorter than the longest one. Three files with a longest of 500
    // samples give 1500 floats, with the third row at 1000. Just the first channel of each file is
    // copied.
    samples.assign(static_cast<size_t>(count) * static_cast<size_t>(length), 0.0f);
    for (int32_t j = 0; j < count; ++j)
    {
        const int32_t n = std::min(rows[j]->GetLength(), length);
        std::memcpy(samples.data() + static_cast<size_t>(j) * length, rows[j]->GetChannel(0),
                    sizeof(float) * static_cast<size_t>(n));
    }
    gains.assign(static_cast<size_t>(count), 1.0f);
}

void ZeSampleSet::LoadStream(ZeStream& stream, double rate, bool highQuality)
{
    const int32_t storedRate = ReadInt32(stream);
    const int32_t storedLength = ReadInt32(stream);
    const int32_t storedCount = ReadInt32(stream);
    ReadInt32(stream); // reserved
    const int32_t values = ReadInt32(stream);
    // The signs are checked before the product, which is formed in 64 bits so it cannot wrap. All
    // this precedes the allocation, so a damaged header cannot request a huge buffer.
    if (storedLength < 0 || storedCount < 0 || storedRate <= 0 ||
        static_cast<int64_t>(storedLength) * storedCount > kMaxStoredSamples ||
        static_cast<int64_t>(values) != static_cast<int64_t>(storedLength) * storedCount)
        ThrowInvalid("The sample set's sizes do not agree.");
    std::vector<float> stored(static_cast<size_t>(values));
    ReadFloats(stream, stored.data(), values);
    sampleRate = rate;
    if (std::lround(rate) == storedRate || storedLength == 0)
    {
        samples.swap(stored);
        length = storedLength;
        count = storedCount;
    }
    else
    {
        // The product is computed before the division and the result truncated: 1000 samples
        // stored at 44100 become 1088 at 48000. Each row gets this same length, which keeps the
        // flat layout valid.
        const auto newLength = static_cast<int32_t>(static_cast<int64_t>(storedLength) * rate / storedRate);
        std::vector<float> resampled(static_cast<size_t>(storedCount) * static_cast<size_t>(std::max(newLength, 0)));
        ZeSampleBuffer row;
        for (int32_t j = 0; j < storedCount; ++j)
        {
            row.SetFormat(1, storedRate, storedLength, false);
            std::memcpy(row.GetChannel(0), stored.data() + static_cast<size_t>(j) * storedLength,
                        sizeof(float) * static_cast<size_t>(storedLength));
            row.Resample(newLength, highQuality, false);
            std::memcpy(resampled.data() + static_cast<size_t>(j) * newLength, row.GetChannel(0),
                        sizeof(float) * static_cast<size_t>(std::min(newLength, row.GetLength())));
        }
        samples.swap(resampled);
        length = newLength;
        count = storedCount;
    }
    gains.assign(static_cast<size_t>(count), 1.0f);
}

// Writes the five-integer header in the order LoadStream reads it, then the rows. The gains are
// not part of the format, so a set read back starts with gains of 1.
void ZeSampleSet::SaveStream(ZeStream& stream) const
{
    WriteInt32(stream, static_cast<int32_t>(std::lround(sampleRate)));
    WriteInt32(stream, length);
    WriteInt32(stream, count);
    WriteInt32(stream, 0);
    WriteInt32(stream, static_cast<int32_t>(samples.size()));
    stream.Write(samples.data(), static_cast<int64_t>(samples.size()) * 4);
}

void ZeSampleSet::LoadGains(ZeStream& stream)
{
    const int32_t n = ReadInt32(stream);
    if (n < 0 || n > (1 << 24))
        ThrowInvalid("The gain count is out of range.");
    std::vector<float> read(static_cast<size_t>(n));
    ReadFloats(stream, read.data(), n);
    // Pads with 1 when the stream has fewer gains than there are rows, so that Process can index a
    // gain for each row. Surplus gains are kept but not scaled below.
    read.resize(static_cast<size_t>(std::max(count, n)), 1.0f);
    gains.swap(read);
    const int32_t m = std::min(count, static_cast<int32_t>(gains.size()));
    if (m <= 0)
        return;
    const auto [lo, hi] = std::minmax_element(gains.begin(), gains.begin() + m);
    const float sum = *lo + *hi;
    if (std::fabs(sum) < 1e-30f)
        return;
    // Scales the gains so that the smallest and largest average 1: gains from 1 to 3 have the sum
    // 4 and the scale 0.5, and end up from 0.5 to 1.5. A sum near zero returns earlier, which
    // avoids the division.
    const float scale = 2.0f / sum;
    for (int32_t i = 0; i < m; ++i)
        gains[i] *= scale;
}

// Tries the resource named for the rounded rate, such as name plus 48000, and on any ZeException
// the 44100 one, which LoadStream resamples. A failure of the second reaches the caller. Gains are
// read last because LoadGains needs the row count, and they are optional: on failure every row
// gets 1.
void ZeSampleSet::Load(ZeResourceLibrary& library, const ZeString& name, double rate)
{
    sampleRate = rate;
    auto loadFrom = [&](const ZeString& id)
    {
        std::unique_ptr<ZeStream> stream = library.GetResource(id).CreateStream();
        LoadStream(*stream, rate, true);
    };
    ZeString id(name);
    id.Append(ZeString::FromInteger(static_cast<int64_t>(std::lround(rate))));
    try
    {
        loadFrom(id);
    }
    catch (const ZeException&)
    {
        ZeString fallback(name);
        fallback.Append(ZeString("44100"));
        loadFrom(fallback);
    }
    try
    {
        ZeString gainId(name);
        gainId.Append(ZeString("Gain"));
        std::unique_ptr<ZeStream> stream = library.GetResource(gainId).CreateStream();
        LoadGains(*stream);
    }
    catch (const ZeException&)
    {
        gains.assign(static_cast<size_t>(count), 1.0f);
    }
}

// Each input sample adds a whole scaled row into a ring of l samples, starting at the current
// slot, so the cost per sample grows with l. A row is picked at the time its input arrives, and
// tails already in the ring keep the rows they began with. Input and output may be the same
// buffer, since input[i] is read before output[i] is written.
void ZeSampleSet::Process(ZeSampleSetVoice& voice, const float* input, float* output, int32_t n) const
{
    if (count <= 0 || length <= 0)
    {
        if (output != input && n > 0)
            std::memmove(output, input, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    const int32_t l = std::max(1, std::min(voice.maxLength, length));
    // The ring is enlarged but never shrunk here, and resizing allocates on the calling thread
    // unless the voice was sized beforehand.
    if (static_cast<int32_t>(voice.accumulator.size()) < l)
        voice.accumulator.resize(static_cast<size_t>(l), 0.0f);
    float* acc = voice.accumulator.data();
    const int32_t c = count;
    // u is the position in rows: with 4 rows and a phase of 0.3 it is 1.2, meaning row 1 and a
    // fraction of 0.2.
    double u = c * voice.phase;
    // A response at a higher rate has more samples to sum, so the input is scaled down to hold the
    // level: 0.5 at 88200.
    const double scale = 44100.0 / sampleRate;
    // The double modulo also wraps negative indices, as the cubic read asks for row j - 1: with 4
    // rows, -1 becomes 3.
    auto row = [&](int32_t r) { return samples.data() + static_cast<size_t>(((r % c) + c) % c) * length; };
    // gainDepth moves the weight from the row's own gain at 0 to a flat 1 at 1; a gain of 0.5 at
    // depth 0.5 gives 0.75.
    auto weight = [&](int32_t r)
    { return gainDepth + (1.0 - gainDepth) * gains[static_cast<size_t>(((r % c) + c) % c)]; };
    int32_t position = voice.position;
    for (int32_t i = 0; i < n; ++i)
    {
        const auto j = static_cast<int32_t>(static_cast<int64_t>(u) % c);
        // The modulo folds a position equal to l back to 0, and one beyond l if the voice's
        // maxLength was lowered between blocks.
        const int32_t o = position % l;
        const double t = scale * input[i];
        const double f = u - std::floor(u);
        // The rows go into the accumulator from o on, wrapping at l: one row through the multiply-add
        // kernel, two through the two-row blend, four through the four-row cubic blend, which takes the
        // fraction and the rows' own weights.
        const int32_t first = l - o;
        if (interpolation == 1)
        {
            const float* r0 = row(j);
            const float* r1 = row(j + 1);
            const auto g0 = static_cast<float>((1.0 - f) * t * weight(j));
            const auto g1 = static_cast<float>(f * t * weight(j + 1));
            mixAddFloat(acc + o, r0, r1, first, g0, g1);
            mixAddFloat(acc, r0 + first, r1 + first, l - first, g0, g1);
        }
        else if (interpolation == 2)
        {
            const float* r[4];
            float w[4];
            for (int32_t m = 0; m < 4; ++m)
            {
                r[m] = row(j - 1 + m);
                w[m] = static_cast<float>(t * weight(j - 1 + m));
            }
            const auto fraction = static_cast<float>(f);
            blendCubic4WeightedAddFloat(acc + o, r[0], r[1], r[2], r[3], first, fraction, w[0], w[1], w[2], w[3]);
            blendCubic4WeightedAddFloat(acc, r[0] + first, r[1] + first, r[2] + first, r[3] + first, l - first,
                                        fraction, w[0], w[1], w[2], w[3]);
        }
        else
        {
            const float* r0 = row(j);
            const auto g0 = static_cast<float>(t * weight(j));
            addScaledFloat(acc + o, r0, first, g0);
            addScaledFloat(acc, r0 + first, l - first, g0);
        }
        // The slot now holds everything due at this sample, including the current input times the
        // row's first value, so no delay is added. It must be cleared after reading, because it
        // next serves the sample l steps later.
        const float y = acc[o];
        acc[o] = 0.0f;
        output[i] = y;
        position = o + 1;
        u += c * voice.rowRate;
    }
    voice.position = position;
    // Only the fraction of a cycle is stored, which keeps u small and precise over long runs.
    const double cycles = u / c;
    voice.phase = cycles - std::floor(cycles);
}
