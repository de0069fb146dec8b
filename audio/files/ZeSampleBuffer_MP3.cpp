// ZeSampleBuffer MP3 files through libmad's synchronous decoder. No exception crosses libmad's frames:
// the output callback records a failure and answers "break"; the failure is raised afterwards.
#include "audio/buffer/ZeSampleBuffer.h"

#include "core/ZeException.h"
#include "core/ZeStream.h"
#include "io/ZeFileStream.h"
#include "platform/ZePages.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <mad.h>
#include <vector>

namespace
{
/// The client data of the libmad callbacks.
struct ZeMP3DecodeState
{
    const unsigned char* data = nullptr;
    size_t remaining = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    std::vector<float> left;
    std::vector<float> right;
    std::exception_ptr failure;
};

enum mad_flow Mp3Input(void* client, struct mad_stream* stream) noexcept
{
    auto& state = *static_cast<ZeMP3DecodeState*>(client);
    if (state.remaining == 0)
        return MAD_FLOW_STOP;
    mad_stream_buffer(stream, state.data, static_cast<unsigned long>(state.remaining));
    state.remaining = 0;
    return MAD_FLOW_CONTINUE;
}

float FixedToFloat(mad_fixed_t v) noexcept
{
    const float x = static_cast<float>(v) * (1.0f / static_cast<float>(1 << MAD_F_FRACBITS));
    return std::min(1.0f, std::max(-1.0f, x));
}

enum mad_flow Mp3Output(void* client, struct mad_header const*, struct mad_pcm* pcm) noexcept
{
    auto& state = *static_cast<ZeMP3DecodeState*>(client);
    try
    {
        state.sampleRate = static_cast<int32_t>(pcm->samplerate);
        state.channels = pcm->channels;
        const size_t offset = state.left.size();
        const size_t length = pcm->length;
        if (offset + length > static_cast<size_t>(INT32_MAX - 8))
            throw ZeException("", "Out of memory.");
        for (unsigned c = 0; c < pcm->channels && c < 2; ++c)
        {
            std::vector<float>& out = c == 0 ? state.left : state.right;
            // A channel that missed earlier frames (a mono frame among stereo ones) stays aligned.
            out.resize(offset + length, 0.0f);
            const mad_fixed_t* in = pcm->samples[c];
            for (size_t i = 0; i < length; ++i)
                out[offset + i] = FixedToFloat(in[i]);
        }
    }
    catch (...)
    {
        state.failure = std::current_exception();
        return MAD_FLOW_BREAK;
    }
    return MAD_FLOW_CONTINUE;
}

enum mad_flow Mp3Error(void*, struct mad_stream*, struct mad_frame*) noexcept
{
    return MAD_FLOW_CONTINUE;
}
} // namespace

void ZeSampleBuffer::ReadMP3(ZeStream& stream)
{
    Clear();
    // The whole file in one block, with libmad's guard of zero bytes after it so that the last
    // frame decodes too.
    const int64_t size = stream.GetSize();
    const int64_t rest = size >= 0 ? size - stream.GetPosition() : -1;
    const uint64_t physical = ZePages::PhysicalMemory();
    if (rest > 0 && physical != 0 && static_cast<uint64_t>(rest) > physical)
        throw ZeException("", "Out of memory.");
    std::vector<unsigned char> bytes;
    if (rest >= 0)
    {
        bytes.resize(static_cast<size_t>(rest) + MAD_BUFFER_GUARD, 0);
        bytes.resize(static_cast<size_t>(std::max<int64_t>(stream.Read(bytes.data(), rest), 0)) + MAD_BUFFER_GUARD);
    }
    else
    {
        unsigned char piece[65536];
        for (int64_t n; (n = stream.Read(piece, sizeof(piece))) > 0;)
            bytes.insert(bytes.end(), piece, piece + n);
        bytes.resize(bytes.size() + MAD_BUFFER_GUARD, 0);
    }
    ZeMP3DecodeState state;
    state.data = bytes.data();
    state.remaining = bytes.size();
    struct mad_decoder decoder;
    mad_decoder_init(&decoder, &state, Mp3Input, nullptr, nullptr, Mp3Output, Mp3Error, nullptr);
    mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
    mad_decoder_finish(&decoder);
    if (state.failure)
        std::rethrow_exception(state.failure);
    const int32_t frames = static_cast<int32_t>(state.left.size());
    if (frames <= 0)
        throw ZeException("", "Empty or incompatible mp3 file.");
    const int32_t channels = std::max(1, std::min(state.channels, 2));
    if (channels != m_channels || frames != m_length || std::fabs(state.sampleRate - m_sampleRate) >= 1e-10 ||
        !HasStorage())
    {
        Clear();
        m_sampleRate = state.sampleRate;
        SetSize(channels, frames);
    }
    std::memcpy(m_samples[0], state.left.data(), static_cast<size_t>(frames) * 4);
    if (channels == 2)
    {
        state.right.resize(static_cast<size_t>(frames), 0.0f);
        std::memcpy(m_samples[1], state.right.data(), static_cast<size_t>(frames) * 4);
    }
}

void ZeSampleBuffer::LoadMP3(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    ReadMP3(file);
    file.Close();
}
