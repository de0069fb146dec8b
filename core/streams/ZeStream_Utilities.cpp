// ZeStream utilities: copying, comparing, filling, formatted text and 8-bit text lines.
#include "core/streams/ZeStream.h"

#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr int64_t kCopyPiece = 65536;
constexpr int64_t kCopyAllPiece = 1048576;
constexpr int64_t kComparePiece = 4096;
constexpr int64_t kFillPiece = 1024;
constexpr int64_t kFormatBuffer = 8192;
constexpr int64_t kLinePiece = 256;
// A ZeString counts its characters in 32 bits: a longer line cannot be held.
constexpr size_t kMaxTextLength = 0x7FFFFFF0;

[[noreturn]] void ThrowLineError()
{
    throw ZeException("", "Could not load a line from stream.", ZeErrorCode::InvalidContent);
}

ZeString Latin1Text(const std::string& bytes)
{
    return ZeString::FromLatin1(bytes.data(), static_cast<int32_t>(bytes.size()));
}
} // namespace

namespace
{
// The copy loop of CopyData and CopyDataWithProgress; beforePiece (when not null) runs before every
// read.
int64_t CopyInPieces(ZeStream& source, ZeStream& target, int64_t maximum, const std::function<void()>* beforePiece)
{
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kCopyPiece);
    int64_t total = 0;
    int64_t remaining = maximum;
    while (remaining > 0)
    {
        if (beforePiece != nullptr)
            (*beforePiece)();
        const int64_t want = remaining < kCopyPiece ? remaining : kCopyPiece;
        int64_t got = source.Read(buffer.get(), want);
        if (got > want)
            got = want;
        if (got > 0)
        {
            target.Write(buffer.get(), got);
            total += got;
            remaining -= got;
        }
        if (got != kCopyPiece)
            break;
    }
    return total;
}
} // namespace

int64_t ZeStream::CopyData(ZeStream& source, ZeStream& target, int64_t maximum)
{
    return CopyInPieces(source, target, maximum, nullptr);
}

int64_t ZeStream::CopyDataWithProgress(ZeStream& source, ZeStream& target, const ZeCopyProgress& progress,
                                       int64_t maximum)
{
    float fraction = 0.0f;
    const std::function<void()> report = [&]()
    {
        // An empty or unsized source would make the share infinite (or negative), which no bar can
        // show; it stays at 0 instead.
        const int64_t size = source.GetSize();
        if (size > 0)
            fraction += static_cast<float>(kCopyPiece) / static_cast<float>(size);
        if (progress.dialog)
            progress.dialog(static_cast<double>(fraction));
        if (progress.progressBar)
            progress.progressBar(static_cast<double>(fraction));
    };
    return CopyInPieces(source, target, maximum, &report);
}

int64_t ZeStream::CopyAll(ZeStream& source, ZeStream& target)
{
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kCopyAllPiece);
    int64_t total = 0;
    for (;;)
    {
        int64_t got = source.Read(buffer.get(), kCopyAllPiece);
        if (got > kCopyAllPiece)
            got = kCopyAllPiece;
        if (got > 0)
        {
            target.Write(buffer.get(), got);
            total += got;
        }
        if (got < kCopyAllPiece)
            return total;
    }
}

int32_t ZeStream::Compare(ZeStream& first, ZeStream& second)
{
    uint8_t a[kComparePiece];
    uint8_t b[kComparePiece];
    int32_t result = 0;
    for (;;)
    {
        const int64_t gotA = first.Read(a, kComparePiece);
        const int64_t gotB = second.Read(b, kComparePiece);
        if (gotA != gotB)
            return static_cast<int32_t>(gotA - gotB);
        if (gotA <= 0)
            break;
        const int64_t n = gotA < kComparePiece ? gotA : kComparePiece;
        if (const int diff = std::memcmp(a, b, static_cast<size_t>(n)); diff != 0)
        {
            result = diff < 0 ? -1 : 1;
            break;
        }
        if (n < kComparePiece)
            break;
    }
    first.Seek(0, ZeSeekOrigin::Begin);
    second.Seek(0, ZeSeekOrigin::Begin);
    return result;
}

void ZeStream::WriteFill(uint8_t value, int64_t count)
{
    if (count <= 0)
        return;
    uint8_t buffer[kFillPiece];
    std::memset(buffer, value, sizeof buffer);
    while (count > 0)
    {
        const int64_t piece = count < kFillPiece ? count : kFillPiece;
        Write(buffer, piece);
        count -= piece;
    }
}

void ZeStream::WriteRandom(int64_t count)
{
    uint64_t state = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count()) &
                     ZeGlobalRandom::kMask;
    while (count > 0)
    {
        state = ZeGlobalRandom::Advance(state);
        const uint32_t value = static_cast<uint32_t>((state >> 16) % 4294967295ull);
        uint8_t word[8] = {static_cast<uint8_t>(value),
                           static_cast<uint8_t>(value >> 8),
                           static_cast<uint8_t>(value >> 16),
                           static_cast<uint8_t>(value >> 24),
                           0,
                           0,
                           0,
                           0};
        const int64_t piece = count < 8 ? count : 8;
        Write(word, piece);
        count -= piece;
    }
}

void ZeStream::WriteFormatted(const char* format, ...)
{
    char buffer[kFormatBuffer];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written <= 0)
        return;
    const int64_t length = written < kFormatBuffer ? written : kFormatBuffer - 1;
    Write(buffer, length);
}

bool ZeStream::ReadLine(ZeString& text, bool decodeUTF8)
{
    text.Clear();
    std::string bytes;
    char piece[kLinePiece];
    ZeLineResult result;
    do
    {
        result = ReadLineRaw(piece, kLinePiece);
        // A piece ends at its first zero byte: readers that store zero bytes cut the line there.
        bytes.append(piece, strnlen(piece, kLinePiece - 1));
        if (bytes.size() > kMaxTextLength)
            ThrowLineError();
    } while (result == ZeLineResult::Continues);
    if (bytes.empty() && result == ZeLineResult::Ended)
        return false;
    text = decodeUTF8 ? ZeString::FromUTF8(bytes) : Latin1Text(bytes);
    return true;
}

ZeString ZeStream::ReadLineOrThrow(bool decodeUTF8)
{
    ZeString line;
    if (!ReadLine(line, decodeUTF8))
        ThrowLineError();
    return line;
}

ZeString ZeStream::ReadLines(int32_t count)
{
    ZeString text;
    ZeString line;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!ReadLine(line, false))
            break;
        text.AppendChar(u'\n');
        text.Append(line);
    }
    return text;
}

ZeString ZeStream::ReadAllText(bool rewind)
{
    if (rewind)
        Seek(0, ZeSeekOrigin::Begin);
    std::string bytes;
    char piece[kLinePiece];
    for (;;)
    {
        int64_t got = Read(piece, kLinePiece);
        if (got <= 0)
            break;
        if (got > kLinePiece)
            got = kLinePiece;
        for (int64_t i = 0; i < got; ++i)
        {
            const unsigned char byte = static_cast<unsigned char>(piece[i]);
            // Zero bytes become line feeds; other control characters but tab and line feed go.
            if (byte == 0)
                bytes.push_back('\n');
            else if (byte >= 32 || byte == '\t' || byte == '\n')
                bytes.push_back(static_cast<char>(byte));
        }
        if (bytes.size() > kMaxTextLength)
            throw ZeException("", "Could not read the required data from stream.", ZeErrorCode::InvalidContent);
    }
    return Latin1Text(bytes);
}

char16_t ZeStream::ReadChar()
{
    uint8_t byte;
    while (Read(&byte, 1) >= 1)
    {
        if (byte != 0 && byte != '\r')
            return static_cast<char16_t>(byte);
    }
    return 0;
}
