// The file wrappers shared by the image codecs: read-only loading and replace-only-when-complete saving.
#pragma once

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeString.h"
#include "io/ZeFileStream.h"
#include "io/ZeZLIBStream.h"

#include <algorithm>

namespace ze::detail
{

/// Pixel buffers of this many bytes or more are large: before allocating one, a decoder checks
/// that its input can hold that many pixels at the format's best compression.
constexpr int64_t kLargeImageBytes = int64_t(1) << 26;
/// The most bytes that deflate makes of one byte of its input (runs of 258 in about two bits).
constexpr int64_t kDeflateBestRatio = 1032;

/// The bytes from the stream's position to its end, or -1 when the stream cannot tell.
inline int64_t BytesLeft(ZeStream& stream) noexcept
{
    try
    {
        const int64_t size = stream.GetSize();
        const int64_t position = stream.GetPosition();
        // A position past the end (a seek beyond it) leaves nothing to read.
        return size >= 0 && position >= 0 ? std::max<int64_t>(size - position, 0) : -1;
    }
    catch (...)
    {
        return -1;
    }
}

/// The most bytes the stream can still give, or -1 when it cannot tell: the bytes left for a plain
/// stream; for an inflating zlib stream (compressed images inside style files and resources) what
/// the compressed bytes left, with those it holds, inflate to at most (and a match inflate has not
/// finished handing out).
inline int64_t MostBytesLeft(ZeStream& stream) noexcept
{
    auto* inflater = dynamic_cast<ZeZLIBStream*>(&stream);
    if (inflater == nullptr || inflater->IsCompressing())
        return BytesLeft(stream);
    try
    {
        if (inflater->IsEndOfStream())
            return 0;
    }
    catch (...)
    {
        return -1;
    }
    ZeStream* inner = inflater->GetSubStream();
    const int64_t left = inner != nullptr ? MostBytesLeft(*inner) : -1;
    if (left < 0 || left > (int64_t(1) << 52))
        return -1;
    return (left + inflater->GetPendingInput()) * kDeflateBestRatio + 258;
}

/// True when a pixel buffer of imageBytes is large and the stream tells that fewer than
/// leastInputBytes remain: the input cannot describe the image, so nothing should be allocated.
inline bool InputCannotHold(ZeStream& stream, int64_t imageBytes, int64_t leastInputBytes) noexcept
{
    if (imageBytes < kLargeImageBytes)
        return false;
    const int64_t left = MostBytesLeft(stream);
    return left >= 0 && left < leastInputBytes;
}

/// Raises ZeException "Invalid file contents. The image is too large to load." (code 256): what
/// the decoders report, instead of std::bad_alloc, when the memory for an image cannot be had.
[[noreturn]] inline void ThrowImageTooLarge()
{
    throw ZeException("", "Invalid file contents. The image is too large to load.", ZeErrorCode::InvalidContent);
}

/// Opens path read-only, runs decode on it and closes it (also when decode throws).
template <class Decode> void LoadImageFile(const ZeString& path, Decode&& decode)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    decode(static_cast<ZeStream&>(file));
    file.Close();
}

/// Creates path anew and runs encode on it. The bytes go to a temporary file that replaces path
/// only when encode has finished; when encode throws, the temporary file is removed and path is
/// left as it was (or absent), so a failed save never leaves a half-written image behind.
template <class Encode> void SaveImageFile(const ZeString& path, Encode&& encode)
{
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    try
    {
        encode(static_cast<ZeStream&>(file));
    }
    catch (...)
    {
        file.Abandon();
        throw;
    }
    file.Close();
}

} // namespace ze::detail
