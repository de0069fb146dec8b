// Shared internals of the PNG codec: libpng sessions over a ZeStream whose failures never unwind through libpng.
#pragma once

#include "core/ZeColor.h"

#include <cstdint>
#include <exception>
#include <png.h>

class ZeStream;

namespace ze::detail
{

// How libpng failures reach the framework. libpng reports errors by long-jumping to the
// png_jmpbuf of its structure. Every function below that calls a libpng routine which may fail
// sets that jump point itself and holds only trivially destructible locals, so the long jump
// skips no destructor; it answers false instead of throwing. The stream callbacks catch the
// stream's ZeException, keep it in the session and only then raise libpng's error, so no C++
// exception ever crosses a libpng frame. The session's owner throws afterwards: the stream's own
// exception when there is one, else the codec's fixed message.

/// libpng read or write structures plus the stream they work on. Destroys the structures.
class PngSession
{
public:
    enum class Direction
    {
        Read,
        Write,
    };

    /// Creates the structures; throws "Could not initialize libpng." or "Could not initialize
    /// libpng info structure." (code 0).
    PngSession(ZeStream& stream, Direction direction);
    ~PngSession();
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;

    png_structp Png() const noexcept { return m_png; }
    png_infop Info() const noexcept { return m_info; }
    ZeStream& Stream() const noexcept { return *m_stream; }

    /// Called by the stream callbacks with the exception in flight.
    void KeepStreamError() noexcept { m_streamError = std::current_exception(); }
    /// Rethrows the stream's exception when one was kept; otherwise throws message (code 0).
    [[noreturn]] void ThrowFailure(const char* message) const;

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    ZeStream* m_stream;
    Direction m_direction;
    std::exception_ptr m_streamError;
};

/// What the decoding transformations make of an image.
struct PngLayout
{
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 0;
    int passes = 1;
    /// Index rows (palette and grey images): one byte per pixel; else four bytes per pixel.
    bool indexed = false;
};

/// How true-colour rows are delivered.
enum class PngChannelOrder
{
    RGBA,
    BGRA,
};

/// Reads the header and sets the transformations: grey below 8 bits expanded, palette indices
/// below 8 bits unpacked, 16-bit samples scaled to 8, RGB given a filler byte 255, grey with
/// alpha turned into RGBA, interlaced images handled by passes. False when libpng failed.
bool PngReadLayout(PngSession& session, PngChannelOrder order, PngLayout& layout) noexcept;

/// The 256-entry palette of an index image: opaque white, then PLTE and tRNS for palette images,
/// the grey ramp for grey images. False when the PLTE has more than 256 entries.
bool PngBuildPalette(const PngSession& session, const PngLayout& layout, ZeColor* palette) noexcept;

/// Reads rows [0, count) of every pass into rows[]; false when libpng failed. Rows decoded before
/// a failure stay in place.
bool PngReadRows(PngSession& session, int passes, png_bytep* rows, uint32_t count) noexcept;

/// Reads the next row of a non-interlaced image into row; false when libpng failed.
bool PngReadRow(PngSession& session, png_bytep row) noexcept;

} // namespace ze::detail
