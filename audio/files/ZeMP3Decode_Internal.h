// The MP3 decoding record and the callbacks through which the MP3 reader's decoding loop fills it.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstddef>
#include <cstdint>
#include <exception>

class ZeStream;
struct mpg123_handle_struct;

namespace ze::detail::audio
{

/// The decoding record of an MP3 file: the input, either bytes in memory (their length set to 0
/// once handed over) or a stream read a block at a time (borrowed), the format of the last decoded
/// frame and the gathered channels (at most two).
struct ZeMP3DecodeRecord
{
    static constexpr size_t kBlockBytes = 65536;

    const unsigned char* input = nullptr;
    size_t inputLength = 0;
    ZeStream* source = nullptr;
    unsigned char* block = nullptr; ///< kBlockBytes of scratch for the stream's blocks (borrowed)
    int32_t sampleRate = 0;
    int32_t channelCount = 0;
    ZeAlignedArray<float> channels[2];
    std::exception_ptr failure;
};

constexpr int32_t kMp3FlowContinue = 0;
constexpr int32_t kMp3FlowStop = 16;

/// Hands the bytes in memory to the decoder once, then the stream's next block at each call
/// (continue); stops decoding when neither has anything left.
int32_t Mp3InputCallback(ZeMP3DecodeRecord& record, mpg123_handle_struct* decoder) noexcept;
/// Appends one decoded frame (count frames of interleaved floats) to the channels, each clamped to
/// -1 … 1, at the position given by channel 0's count; a mono frame writes channel 0 only.
int32_t Mp3OutputCallback(ZeMP3DecodeRecord& record, int32_t sampleRate, int32_t channels, const float* samples,
                          int32_t count) noexcept;
/// Decoding errors are skipped: continue.
int32_t Mp3ErrorCallback(ZeMP3DecodeRecord& record, int32_t error) noexcept;

} // namespace ze::detail::audio
