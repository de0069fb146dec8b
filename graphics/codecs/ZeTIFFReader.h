// ZeTIFFReader and ZeTIFFWriter: scanline-by-scanline TIFF reading and writing through libtiff over file streams.
#pragma once

#include "core/ZeColor.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <exception>
#include <memory>

struct tiff;
class ZeFileStream;

namespace ze::detail
{
/// What a libtiff handle reports back to its owner: the first error message libtiff gave (through
/// the handle's own error handler, at most 1023 characters) and the first exception a client
/// procedure caught from the stream. Neither ever travels through libtiff's frames; the owner
/// raises them once the library call has returned.
struct ZeTIFFStatus
{
    ZeFileStream* stream = nullptr;
    std::exception_ptr pending;
    ZeString error;
    bool hasError = false;

    /// Raises the held-back stream exception, else the libtiff message (code 0); nothing when
    /// neither is there.
    void ThrowIfFailed();
    /// ThrowIfFailed, and when there is nothing to raise, the fallback message (code 0).
    [[noreturn]] void Throw(const char* fallback);
};
} // namespace ze::detail

/// Reads a TIFF file scanline by scanline. Open checks the layouts the codec can decode: 8 bits
/// per sample, contiguous samples, top-left orientation. The reader owns its libtiff handle and
/// its file stream; the destructor closes both. One thread at a time.
/// Failures throw ZeException (code 0): "Error opening file \"{0}\".", "Invalid image
/// orientation.", "The image does not have 8 bit-per-sample resolution.", "Only planar TIFF files
/// are supported.", "Could not retrieve image palette.", libtiff's own error texts, and the file
/// stream's failures. Damaged sizes are refused with "Invalid file contents. ..." (code 256).
class ZeTIFFReader
{
public:
    ZeTIFFReader();
    virtual ~ZeTIFFReader();
    ZeTIFFReader(const ZeTIFFReader&) = delete;
    ZeTIFFReader& operator=(const ZeTIFFReader&) = delete;

    /// Opens path read-only and checks the image (see the class comment).
    void Open(const ZeString& path);
    /// Releases the libtiff handle and closes the stream; nothing when closed.
    virtual void Close() noexcept;
    virtual bool IsOpen() const noexcept { return m_tiff != nullptr; }
    virtual int32_t GetBitsPerSample() const noexcept { return m_bitsPerSample; }
    /// Photometric interpretation 3.
    virtual bool IsPalette() const noexcept { return m_photometric == 3; }
    /// Photometric interpretation 2.
    virtual bool IsRGB() const noexcept { return m_photometric == 2; }
    virtual void GetSize(int32_t& width, int32_t& height) const noexcept;
    /// Fills 256 entries from the colour map's high bytes, alpha 255; entries the file's colour
    /// map does not hold (it has 2^bits entries) stay opaque black.
    virtual void GetPalette(ZeColor* palette);
    /// Bytes a ReadRow buffer needs: the scanline size, times 3 for images other than palette ones.
    virtual int64_t GetRowBufferSize() const noexcept { return m_rowBufferSize; }
    /// Reads the next scanline into buffer (at least GetRowBufferSize bytes).
    virtual void ReadRow(uint8_t* buffer);

    /// libtiff's size of one scanline in bytes.
    int64_t GetScanlineSize() const noexcept { return m_scanlineSize; }
    int32_t GetSamplesPerPixel() const noexcept { return m_samplesPerPixel; }
    int32_t GetPhotometric() const noexcept { return m_photometric; }
    /// The ExtraSamples kind of the first extra sample (0 unspecified, 1 associated alpha,
    /// 2 unassociated alpha), or -1 when the file has none.
    int32_t GetExtraSampleKind() const noexcept { return m_extraSample; }

private:
    tiff* m_tiff = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_photometric = -1;
    int64_t m_rowBufferSize = 0;
    int32_t m_row = 0;
    int32_t m_bitsPerSample = 0;
    int32_t m_samplesPerPixel = 0;
    int64_t m_scanlineSize = 0;
    int32_t m_extraSample = -1;
    std::unique_ptr<ZeFileStream> m_stream;
    std::unique_ptr<ze::detail::ZeTIFFStatus> m_status;
};

/// Writes a TIFF file scanline by scanline: 8-bit palette images or 8-bit RGBA, one row per strip.
/// The new file replaces path only when Close has written it completely; a writer destroyed
/// before that (or whose Close fails) leaves the old file, or none, behind. Owns its handle and
/// stream. One thread at a time. Failures throw ZeException (code 0): "Error opening file
/// \"{0}\".", "Could not set image palette.", "Error writing tiff file.", libtiff's own error
/// texts and the file stream's failures.
class ZeTIFFWriter
{
public:
    ZeTIFFWriter();
    ~ZeTIFFWriter();
    ZeTIFFWriter(const ZeTIFFWriter&) = delete;
    ZeTIFFWriter& operator=(const ZeTIFFWriter&) = delete;

    /// Creates path anew; compress selects Deflate, else no compression.
    void Open(const ZeString& path, bool compress);
    /// Sets the image tags for width x height at 8 (palette) or 32 (RGBA) bits per pixel.
    void SetFormat(int32_t width, int32_t height, int32_t bitsPerPixel);
    /// Sets the colour map from 256 B, G, R, A entries (each channel x 256).
    void SetPalette(const ZeColor* palette);
    /// Writes the next scanline of row bytes (width or width x 4 bytes).
    void WriteRow(const uint8_t* row);
    /// Writes the directory, closes the handle and puts the file in place.
    void Close();

private:
    /// Drops the handle without writing anything more and removes the unfinished file.
    void Abandon() noexcept;

    tiff* m_tiff = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_rowBytes = 0;
    int32_t m_row = 0;
    std::unique_ptr<uint8_t[]> m_rowCopy;
    std::unique_ptr<ZeFileStream> m_stream;
    std::unique_ptr<ze::detail::ZeTIFFStatus> m_status;
};
