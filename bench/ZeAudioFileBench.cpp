// Decoding and encoding a 5-minute stereo 48 kHz file in each audio format, beside libsndfile (WAVE,
// AIFF, FLAC), libFLAC called directly with its MD5 check on (FLAC, the same work as ours: libsndfile
// does not check), libmpg123 called directly and a decoder written like libmad's own example (MP3),
// in the same run. The WAVE encode is timed into memory (16 and 24 bits, beside libsndfile's virtual
// I/O) apart from the file saves, which sync their file. All by wall clock, since FLAC decodes and
// encodes on worker threads.
#include "audio/buffer/ZeSampleBuffer.h"
#include "io/ZeMemoryStream.h"

#include <FLAC/stream_decoder.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mad.h>
#include <memory>
#include <mpg123.h>
#include <sndfile.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int32_t kFrames = 48000 * 300;

/// The folder of the benchmark's input files, shared by every run on the machine and made once:
/// 16-bit WAVE, AIFF and FLAC and a 192 kbit/s MP3. A run that makes them writes them into a folder
/// of its own and renames each into place (the MP3, whose presence says the set is whole, last), so
/// that runs started side by side never read a half-written file.
const std::string& AudioFolder()
{
    static const std::string folder = []
    {
        const std::string path = (std::filesystem::temp_directory_path() / "ze-audio-bench").string();
        std::filesystem::create_directories(path);
        if (std::filesystem::exists(path + "/a.mp3"))
            return path;
        const std::string staging = path + "/make-" + std::to_string(::getpid());
        std::filesystem::create_directories(staging);
        ZeSampleBuffer b;
        b.SetFormat(2, 48000, kFrames, false);
        uint64_t state = 77;
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kFrames; ++i)
            {
                state = (state * 25214903917ull + 11) & ((uint64_t{1} << 48) - 1);
                b.GetChannel(c)[i] = static_cast<float>(0.6 * std::sin(i * (0.05 + 0.01 * c)) +
                                                        0.1 * ((state >> 16) / 4294967296.0 - 0.5));
            }
        b.SetBits(16);
        b.SaveWAVE(ZeString::FromUTF8(staging + "/a.wav"), ZeString());
        b.SaveFLAC(ZeString::FromUTF8(staging + "/a.flac"));
        const std::string quiet = " >/dev/null 2>&1";
        if (std::system(("sox " + staging + "/a.wav " + staging + "/a.aiff" + quiet).c_str()) != 0 ||
            std::system(("lame --quiet -b 192 " + staging + "/a.wav " + staging + "/a.mp3" + quiet).c_str()) != 0)
            std::abort();
        for (const char* name : {"a.wav", "a.flac", "a.aiff", "a.mp3"})
            std::filesystem::rename(staging + "/" + name, path + "/" + name);
        std::filesystem::remove_all(staging);
        return path;
    }();
    return folder;
}

/// The folder this run writes its encoded files into, its own so that runs side by side never
/// write the same file; removed when the run ends.
const std::string& OutputFolder()
{
    struct Folder
    {
        std::string path;
        Folder()
            : path(AudioFolder() + "/run-" + std::to_string(::getpid()))
        {
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

ZeString File(const char* name)
{
    return ZeString::FromUTF8(AudioFolder() + "/" + name);
}

void ZeDecode(benchmark::State& state, const char* name)
{
    const ZeString path = File(name);
    for (auto _ : state)
    {
        ZeSampleBuffer b;
        b.LoadFile(path);
        benchmark::DoNotOptimize(b.GetChannel(0));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void SndDecode(benchmark::State& state, const char* name)
{
    const std::string path = AudioFolder() + "/" + name;
    for (auto _ : state)
    {
        // A fresh destination each time, as a load into a new buffer has.
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
        sf_readf_float(file, frames.data(), info.frames);
        sf_close(file);
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

/// libFLAC's stream decoder on the file by name with its MD5 check on, each frame converted to
/// floats into storage per channel sized from the stream information (not zero-filled), as ours.
struct CheckedFLAC
{
    std::unique_ptr<float[]> channels[2];
    uint64_t frames = 0;
    uint64_t written = 0;
    float step = 0.0f;
};

FLAC__StreamDecoderWriteStatus CheckedWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const buffer[], void* client)
{
    auto& c = *static_cast<CheckedFLAC*>(client);
    const uint32_t n = frame->header.blocksize;
    if (frame->header.channels != 2 || c.written + n > c.frames)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    for (int ch = 0; ch < 2; ++ch)
        for (uint32_t i = 0; i < n; ++i)
            c.channels[ch][c.written + i] = static_cast<float>(buffer[ch][i]) * c.step;
    c.written += n;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void CheckedMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
{
    auto& c = *static_cast<CheckedFLAC*>(client);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    c.frames = metadata->data.stream_info.total_samples;
    c.step = std::ldexp(1.0f, 1 - static_cast<int>(metadata->data.stream_info.bits_per_sample));
    for (auto& channel : c.channels)
        channel.reset(new float[c.frames]);
}

void CheckedError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
{
}

void LibFLACCheckedDecode(benchmark::State& state)
{
    const std::string path = AudioFolder() + "/a.flac";
    for (auto _ : state)
    {
        CheckedFLAC c;
        FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
        FLAC__stream_decoder_set_md5_checking(decoder, true);
        FLAC__stream_decoder_init_file(decoder, path.c_str(), CheckedWrite, CheckedMetadata, CheckedError, &c);
        const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder) != 0;
        const bool matches = FLAC__stream_decoder_finish(decoder) != 0;
        FLAC__stream_decoder_delete(decoder);
        if (!decoded || !matches || c.written != kFrames)
        {
            state.SkipWithError("libFLAC did not decode the file whole with its signature");
            break;
        }
        benchmark::DoNotOptimize(c.channels[0].get());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

/// The file save: written to a temporary file beside the target, synced and renamed into place.
void ZeEncode(benchmark::State& state, bool flac)
{
    ZeSampleBuffer b;
    b.LoadFile(File("a.wav"));
    const ZeString path = ZeString::FromUTF8(OutputFolder() + (flac ? "/out.flac" : "/out.wav"));
    for (auto _ : state)
        flac ? b.SaveFLAC(path) : b.SaveWAVE(path, ZeString());
    state.SetItemsProcessed(state.iterations() * kFrames);
}

/// The source file's frames, interleaved as libsndfile takes them.
std::vector<float> SndInterleavedSource()
{
    std::vector<float> frames(static_cast<size_t>(kFrames) * 2);
    SF_INFO in{};
    SNDFILE* source = sf_open((AudioFolder() + "/a.wav").c_str(), SFM_READ, &in);
    sf_readf_float(source, frames.data(), in.frames);
    sf_close(source);
    return frames;
}

void SndEncode(benchmark::State& state, bool flac)
{
    const std::vector<float> frames = SndInterleavedSource();
    const std::string path = OutputFolder() + (flac ? "/sf.flac" : "/sf.wav");
    for (auto _ : state)
    {
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = (flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (flac)
        {
            double level = 1.0; // libFLAC's level 8, as ours
            sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
        }
        sf_writef_float(file, frames.data(), kFrames);
        sf_close(file);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

/// The WAVE encode alone: the whole buffer written into memory whose room is reserved once, so
/// that only the conversion and the copy are timed.
void ZeEncodeWAVEMemory(benchmark::State& state, int32_t bits)
{
    ZeSampleBuffer b;
    b.LoadFile(File("a.wav"));
    b.SetBits(bits);
    ZeMemoryStream stream;
    stream.SetSize(static_cast<int64_t>(kFrames) * 2 * (bits / 8) + 4096);
    for (auto _ : state)
    {
        stream.Seek(0, ZeSeekOrigin::Begin);
        b.WriteWAVE(stream, ZeString());
        benchmark::DoNotOptimize(stream.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

/// libsndfile's virtual I/O over memory of the same reserved room.
struct SndMemory
{
    std::vector<unsigned char> bytes;
    sf_count_t size = 0;
    sf_count_t position = 0;
};

sf_count_t SndMemoryLength(void* user)
{
    return static_cast<SndMemory*>(user)->size;
}

sf_count_t SndMemorySeek(sf_count_t offset, int whence, void* user)
{
    auto& m = *static_cast<SndMemory*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.position : m.size;
    m.position = std::max<sf_count_t>(0, base + offset);
    return m.position;
}

sf_count_t SndMemoryRead(void* out, sf_count_t count, void* user)
{
    auto& m = *static_cast<SndMemory*>(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, m.size - m.position));
    std::memcpy(out, m.bytes.data() + m.position, static_cast<size_t>(n));
    m.position += n;
    return n;
}

sf_count_t SndMemoryWrite(const void* in, sf_count_t count, void* user)
{
    auto& m = *static_cast<SndMemory*>(user);
    if (m.position + count > static_cast<sf_count_t>(m.bytes.size()))
        m.bytes.resize(static_cast<size_t>(m.position + count));
    std::memcpy(m.bytes.data() + m.position, in, static_cast<size_t>(count));
    m.position += count;
    m.size = std::max(m.size, m.position);
    return count;
}

sf_count_t SndMemoryTell(void* user)
{
    return static_cast<SndMemory*>(user)->position;
}

void SndEncodeWAVEMemory(benchmark::State& state, int32_t bits)
{
    const std::vector<float> frames = SndInterleavedSource();
    SndMemory memory;
    memory.bytes.resize(static_cast<size_t>(kFrames) * 2 * static_cast<size_t>(bits / 8) + 4096);
    SF_VIRTUAL_IO io{SndMemoryLength, SndMemorySeek, SndMemoryRead, SndMemoryWrite, SndMemoryTell};
    for (auto _ : state)
    {
        memory.size = memory.position = 0;
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | (bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
        SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
        // Samples beyond full scale are clipped, as ours are.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        sf_writef_float(file, frames.data(), kFrames);
        sf_close(file);
        benchmark::DoNotOptimize(memory.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// A decoder written as libmad's example program does it: the whole file as one input buffer and
// an output callback that scales each sample to 16 bits.
struct MiniMad
{
    std::vector<unsigned char> bytes;
    bool given = false;
    std::vector<int16_t> out;
};

enum mad_flow MiniInput(void* data, struct mad_stream* stream)
{
    auto* m = static_cast<MiniMad*>(data);
    if (m->given)
        return MAD_FLOW_STOP;
    m->given = true;
    mad_stream_buffer(stream, m->bytes.data(), m->bytes.size());
    return MAD_FLOW_CONTINUE;
}

int16_t MiniScale(mad_fixed_t sample)
{
    sample += (1L << (MAD_F_FRACBITS - 16));
    if (sample >= MAD_F_ONE)
        sample = MAD_F_ONE - 1;
    else if (sample < -MAD_F_ONE)
        sample = -MAD_F_ONE;
    return static_cast<int16_t>(sample >> (MAD_F_FRACBITS + 1 - 16));
}

enum mad_flow MiniOutput(void* data, struct mad_header const*, struct mad_pcm* pcm)
{
    auto* m = static_cast<MiniMad*>(data);
    for (unsigned i = 0; i < pcm->length; ++i)
        for (unsigned c = 0; c < pcm->channels; ++c)
            m->out.push_back(MiniScale(pcm->samples[c][i]));
    return MAD_FLOW_CONTINUE;
}

enum mad_flow MiniError(void*, struct mad_stream*, struct mad_frame*)
{
    return MAD_FLOW_CONTINUE;
}

void MadExampleDecode(benchmark::State& state)
{
    const std::string path = AudioFolder() + "/a.mp3";
    for (auto _ : state)
    {
        MiniMad m;
        std::ifstream in(path, std::ios::binary);
        m.bytes.assign(std::istreambuf_iterator<char>(in), {});
        struct mad_decoder decoder;
        mad_decoder_init(&decoder, &m, MiniInput, nullptr, nullptr, MiniOutput, MiniError, nullptr);
        mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
        mad_decoder_finish(&decoder);
        benchmark::DoNotOptimize(m.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

/// libmpg123 as a program would call it: the file opened by name, every frame decoded to 32-bit
/// floats (encoder delay and padding kept, as the sample buffer keeps them) and appended to one
/// interleaved array reserved for the foreseen length.
void Mpg123Decode(benchmark::State& state)
{
    const std::string path = AudioFolder() + "/a.mp3";
    mpg123_init();
    for (auto _ : state)
    {
        mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
        mpg123_param(decoder, MPG123_FLAGS, MPG123_QUIET, 0.0);
        mpg123_param(decoder, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
        mpg123_format_none(decoder);
        mpg123_format(decoder, 48000, MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (mpg123_open(decoder, path.c_str()) != MPG123_OK)
        {
            state.SkipWithError("libmpg123 refused the file");
            mpg123_delete(decoder);
            break;
        }
        std::vector<float> out;
        for (;;)
        {
            off_t frame = 0;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            const int status = mpg123_decode_frame(decoder, &frame, &audio, &bytes);
            if (status == MPG123_OK)
            {
                const auto* samples = reinterpret_cast<const float*>(audio);
                out.insert(out.end(), samples, samples + bytes / sizeof(float));
            }
            else if (status == MPG123_NEW_FORMAT)
            {
                // The destination sized at the first format from the length the decoder foresees
                // (and a frame to spare), as the reader sizes its buffer.
                const off_t foreseen = mpg123_length(decoder);
                if (out.empty() && foreseen > 0)
                    out.reserve((static_cast<size_t>(foreseen) + 1152) * 2);
            }
            else
                break;
        }
        mpg123_close(decoder);
        mpg123_delete(decoder);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
} // namespace

BENCHMARK_CAPTURE(ZeDecode, WAVE16, "a.wav")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SndDecode, WAVE16, "a.wav")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ZeDecode, AIFF16, "a.aiff")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SndDecode, AIFF16, "a.aiff")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ZeDecode, FLAC16, "a.flac")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SndDecode, FLAC16, "a.flac")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibFLACCheckedDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ZeDecode, MP3, "a.mp3")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Mpg123Decode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MadExampleDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ZeEncodeWAVEMemory, WAVE16, 16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SndEncodeWAVEMemory, WAVE16, 16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ZeEncodeWAVEMemory, WAVE24, 24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SndEncodeWAVEMemory, WAVE24, 24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ZeEncode, WAVE16, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SndEncode, WAVE16, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ZeEncode, FLAC16, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SndEncode, FLAC16, true)->Unit(benchmark::kMillisecond)->UseRealTime();
