// ZeTIFFReader and ZeTIFFWriter: libtiff over file streams, with errors recorded and raised after each library call.
#include "graphics/codecs/ZeTIFFReader.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "graphics/codecs/ZeImageFiles_Internal.h"
#include "io/ZeFileStream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <tiffio.h>

using ze::detail::ZeTIFFStatus;

namespace
{

// ---- Client procedures: the stream is reached through the status record, and no exception ever
// returns into libtiff. A failing stream makes the procedure report failure to libtiff, which then
// fails its own call; the owner raises the stream's exception afterwards.

ZeTIFFStatus& StatusOf(thandle_t handle)
{
    return *static_cast<ZeTIFFStatus*>(handle);
}

void Hold(ZeTIFFStatus& status) noexcept
{
    if (!status.pending)
        status.pending = std::current_exception();
}

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t count)
{
    ZeTIFFStatus& status = StatusOf(handle);
    try
    {
        return static_cast<tmsize_t>(status.stream->Read(buffer, count));
    }
    catch (...)
    {
        Hold(status);
    }
    return -1;
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t count)
{
    ZeTIFFStatus& status = StatusOf(handle);
    try
    {
        status.stream->Write(buffer, count);
        return count;
    }
    catch (...)
    {
        Hold(status);
    }
    return -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    ZeTIFFStatus& status = StatusOf(handle);
    try
    {
        const ZeSeekOrigin origin = whence == SEEK_CUR   ? ZeSeekOrigin::Current
                                    : whence == SEEK_END ? ZeSeekOrigin::End
                                                         : ZeSeekOrigin::Begin;
        status.stream->Seek(static_cast<int64_t>(offset), origin);
        return static_cast<toff_t>(status.stream->GetPosition());
    }
    catch (...)
    {
        Hold(status);
    }
    return static_cast<toff_t>(-1);
}

// The owner closes the stream.
int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    ZeTIFFStatus& status = StatusOf(handle);
    try
    {
        return static_cast<toff_t>(status.stream->GetSize());
    }
    catch (...)
    {
        Hold(status);
    }
    return 0;
}

int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t)
{
}

// The handle's own error handler: keeps libtiff's first message (formatted without the module
// name, at most 1023 characters). Later messages are consequences of the first.
int ErrorHandler(TIFF*, void* userData, const char*, const char* format, va_list arguments)
{
    ZeTIFFStatus& status = *static_cast<ZeTIFFStatus*>(userData);
    if (!status.hasError)
    {
        char text[1024];
        const int length = std::vsnprintf(text, sizeof(text), format, arguments);
        const int kept = length < 0 ? 0 : (length > 1023 ? 1023 : length);
        try
        {
            status.error = ZeString::FromLatin1(text, kept);
        }
        catch (...)
        {
            Hold(status);
        }
        status.hasError = true;
    }
    return 1;
}

// Warnings are dropped.
int WarningHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Opens libtiff over the status record's stream with the handle's own handlers. The name only
// appears in libtiff's messages: the path's characters cut to 8 bits.
TIFF* OpenClient(const ZeString& path, const char* mode, ZeTIFFStatus& status)
{
    // Messages that libtiff gives without a handle go nowhere rather than to standard error.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);

    std::string name(static_cast<size_t>(path.Length()), ' ');
    for (int32_t i = 0; i < path.Length(); ++i)
        name[static_cast<size_t>(i)] = static_cast<char>(path[i] & 0xFF);

    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, &status);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, &status);
    TIFF* handle = TIFFClientOpenExt(name.c_str(), mode, &status, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                     MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (handle == nullptr)
    {
        if (status.pending)
            std::rethrow_exception(status.pending);
        throw ZeException("", ZeFormatter(ZeString("Error opening file \"{0}\".")).AddString(path));
    }
    return handle;
}

// False when the file is too short for imageBytes of a large image at the best ratio of its
// compression; true where the method has no useful bound (those files are read as they come).
bool FileCanHoldImage(TIFF* tiff, int64_t imageBytes, ZeStream& file)
{
    if (imageBytes < ze::detail::kLargeImageBytes)
        return true;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    int64_t ratio = 0; // the most image bytes that one byte of the file can carry
    switch (compression)
    {
    case COMPRESSION_NONE: ratio = 1; break;
    case COMPRESSION_PACKBITS:
        ratio = 64; // a run of 128 in two bytes
        break;
    case COMPRESSION_LZW:
        ratio = 4096; // one code of 9 to 12 bits for a string of at most 4096 bytes
        break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: ratio = ze::detail::kDeflateBestRatio; break;
    default: return true;
    }
    const int64_t size = file.GetSize();
    return size < 0 || size >= imageBytes / ratio;
}

[[noreturn]] void ThrowInvalid(const char* detail)
{
    throw ZeException("", ZeString("Invalid file contents. ").Append(ZeString::Borrow(detail)),
                      ZeErrorCode::InvalidContent);
}

} // namespace

// ---- ZeTIFFStatus -------------------------------------------------------------------------------

void ZeTIFFStatus::ThrowIfFailed()
{
    if (pending)
        std::rethrow_exception(pending);
    if (hasError)
        throw ZeException("", error);
}

void ZeTIFFStatus::Throw(const char* fallback)
{
    ThrowIfFailed();
    throw ZeException("", ZeString::Borrow(fallback));
}

// ---- ZeTIFFReader -------------------------------------------------------------------------------

ZeTIFFReader::ZeTIFFReader() = default;

ZeTIFFReader::~ZeTIFFReader()
{
    Close();
}

void ZeTIFFReader::Close() noexcept
{
    if (m_tiff != nullptr)
    {
        TIFFCleanup(m_tiff);
        m_tiff = nullptr;
    }
    if (m_stream)
    {
        m_stream->Abandon(); // read-only: closes without anything to keep
        m_stream.reset();
    }
    m_status.reset();
}

void ZeTIFFReader::Open(const ZeString& path)
{
    Close();
    m_status = std::make_unique<ZeTIFFStatus>();
    m_stream = std::make_unique<ZeFileStream>(path, ZeFileStream::kRead);
    m_status->stream = m_stream.get();
    m_tiff = OpenClient(path, "r", *m_status);
    m_status->ThrowIfFailed();

    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &height);
    // A bitmap's sides are positive 32-bit values; a side of 0 or beyond that is a damaged header.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        ThrowInvalid("The TIFF image size is out of range.");
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);

    uint16_t orientation = 0;
    if (TIFFGetField(m_tiff, TIFFTAG_ORIENTATION, &orientation) && orientation != ORIENTATION_TOPLEFT)
        throw ZeException("", "Invalid image orientation.");

    uint16_t photometric = 0;
    m_photometric = TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric) ? photometric : -1;

    uint16_t bitsPerSample = 0;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    m_bitsPerSample = bitsPerSample;
    if (bitsPerSample != 8)
        throw ZeException("", "The image does not have 8 bit-per-sample resolution.");

    uint16_t planar = 0;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (planar != PLANARCONFIG_CONTIG)
        throw ZeException("", "Only planar TIFF files are supported.");

    uint16_t samples = 0;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    m_samplesPerPixel = samples;

    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    if (TIFFGetField(m_tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount > 0 && extraKinds != nullptr)
        m_extraSample = extraKinds[0];

    m_scanlineSize = static_cast<int64_t>(TIFFScanlineSize64(m_tiff));
    m_status->ThrowIfFailed();
    if (m_scanlineSize <= 0)
        ThrowInvalid("The TIFF scanline size is out of range.");
    if (!FileCanHoldImage(m_tiff, m_scanlineSize * m_height, *m_stream))
        ThrowInvalid("The TIFF image data could not be read.");
    m_rowBufferSize = IsPalette() ? m_scanlineSize : m_scanlineSize * 3;
    m_row = 0;
}

void ZeTIFFReader::GetSize(int32_t& width, int32_t& height) const noexcept
{
    width = m_width;
    height = m_height;
}

void ZeTIFFReader::GetPalette(ZeColor* palette)
{
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (!TIFFGetField(m_tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || red == nullptr || green == nullptr ||
        blue == nullptr)
        throw ZeException("", "Could not retrieve image palette.");
    // libtiff's colour map holds 2^BitsPerSample entries: all 256 for the 8-bit images read here.
    const int32_t count = m_bitsPerSample >= 8 ? 256 : (1 << m_bitsPerSample);
    for (int32_t i = 0; i < 256; ++i)
    {
        if (i < count)
            palette[i] = ZeColor::FromRGBA(static_cast<uint8_t>(red[i] >> 8), static_cast<uint8_t>(green[i] >> 8),
                                           static_cast<uint8_t>(blue[i] >> 8), 255);
        else
            palette[i] = ZeColor::FromRGBA(0, 0, 0, 255);
    }
}

void ZeTIFFReader::ReadRow(uint8_t* buffer)
{
    const int row = TIFFReadScanline(m_tiff, buffer, static_cast<uint32_t>(m_row), 0);
    ++m_row;
    if (row < 0)
        m_status->Throw("Invalid file contents. The TIFF image data could not be read.");
    m_status->ThrowIfFailed();
}

// ---- ZeTIFFWriter -------------------------------------------------------------------------------

ZeTIFFWriter::ZeTIFFWriter() = default;

ZeTIFFWriter::~ZeTIFFWriter()
{
    Abandon();
}

void ZeTIFFWriter::Abandon() noexcept
{
    if (m_tiff != nullptr)
    {
        TIFFCleanup(m_tiff);
        m_tiff = nullptr;
    }
    if (m_stream)
    {
        m_stream->Abandon();
        m_stream.reset();
    }
    m_status.reset();
}

void ZeTIFFWriter::Open(const ZeString& path, bool compress)
{
    Abandon();
    m_status = std::make_unique<ZeTIFFStatus>();
    m_stream = std::make_unique<ZeFileStream>(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    m_status->stream = m_stream.get();
    m_tiff = OpenClient(path, "w", *m_status);
    TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, compress ? COMPRESSION_DEFLATE : COMPRESSION_NONE);
    m_status->ThrowIfFailed();
    m_row = 0;
}

void ZeTIFFWriter::SetFormat(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    ZE_ASSERT((bitsPerPixel == 8 || bitsPerPixel == 32) && width > 0 && height > 0 &&
              "ZeTIFFWriter::SetFormat: 8 or 32 bits per pixel of a non-empty image");
    m_width = width;
    m_height = height;
    m_rowBytes = bitsPerPixel / 8 * width;
    m_rowCopy.reset(new uint8_t[static_cast<size_t>(m_rowBytes)]);
    const bool palette = bitsPerPixel == 8;
    TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(m_tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, bitsPerPixel / 8);
    TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(m_tiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
    TIFFSetField(m_tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, 1);
    if (!palette)
    {
        // The fourth sample is straight alpha; saying so lets other readers take it as such.
        const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(m_tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    m_status->ThrowIfFailed();
}

void ZeTIFFWriter::SetPalette(const ZeColor* palette)
{
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
    for (int32_t i = 0; i < 256; ++i)
    {
        red[i] = static_cast<uint16_t>(palette[i].r * 256);
        green[i] = static_cast<uint16_t>(palette[i].g * 256);
        blue[i] = static_cast<uint16_t>(palette[i].b * 256);
    }
    if (!TIFFSetField(m_tiff, TIFFTAG_COLORMAP, red, green, blue))
        m_status->Throw("Could not set image palette.");
    m_status->ThrowIfFailed();
}

void ZeTIFFWriter::WriteRow(const uint8_t* row)
{
    // libtiff may reverse the bits of the row in place for the fill order, so it gets a copy.
    ZE_ASSERT(m_rowCopy && m_row < m_height &&
              "ZeTIFFWriter::WriteRow: SetFormat first, and no more rows than the height");
    std::copy(row, row + m_rowBytes, m_rowCopy.get());
    const int result = TIFFWriteScanline(m_tiff, m_rowCopy.get(), static_cast<uint32_t>(m_row), 0);
    ++m_row;
    if (result < 0)
        m_status->Throw("Error writing tiff file.");
    m_status->ThrowIfFailed();
}

void ZeTIFFWriter::Close()
{
    if (m_tiff == nullptr)
        return;
    const int flushed = TIFFFlush(m_tiff);
    TIFFCleanup(m_tiff);
    m_tiff = nullptr;
    if (!flushed)
        m_status->Throw("Error writing tiff file.");
    m_status->ThrowIfFailed();
    m_stream->Close();
    m_stream.reset();
    m_status.reset();
}
