// ZePNGReader: a PNG decoder that hands over one row at a time.
#pragma once

#include "core/ZeColor.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeStream;

namespace ze::detail
{
class PngSession;
}

/// Reads a PNG row by row, for callers that process images too large to hold at once or that
/// want the rows as they come. After Open the owner asks for the size, the palette flag, the
/// palette and the row size, then calls ReadRow once per row from the top.
///
/// Rows: true-colour images (RGB, RGBA, grey with alpha) give width x 4 bytes in R, G, B, A order
/// (RGB with alpha 255); palette and grey images give width index bytes into the 256-entry
/// palette (grey as the ramp (i, i, i, 255)). 16-bit samples are scaled to 8 bits. Interlaced
/// images are decoded whole at Open and then handed over row by row.
///
/// Ownership: the stream is borrowed and must outlive the open reader. Not copyable. One thread.
/// Failures throw ZeException (code 0): "Could not initialize libpng.", "Could not initialize
/// libpng info structure.", "Error loading a PNG file." (any libpng failure; a stream's own
/// exception passes unchanged), "Error loading PNG palette.". A failed Open leaves the reader
/// closed.
class ZePNGReader
{
public:
    ZePNGReader() noexcept;
    ~ZePNGReader();
    ZePNGReader(const ZePNGReader&) = delete;
    ZePNGReader& operator=(const ZePNGReader&) = delete;

    /// Closes any previous image, then reads the header of the PNG at the stream's position.
    void Open(ZeStream& stream);
    /// Reads the next row into buffer (GetRowSize() bytes). Reading past the last row does nothing.
    void ReadRow(void* buffer);
    /// Releases the decoder; nothing when already closed.
    void Close() noexcept;

    bool IsOpen() const noexcept { return m_session != nullptr; }
    int32_t GetWidth() const noexcept { return m_width; }
    int32_t GetHeight() const noexcept { return m_height; }
    /// True for index rows (palette and grey images).
    bool IsPalette() const noexcept { return m_palette; }
    /// The 256 palette entries (B, G, R, A); meaningful when IsPalette().
    const ZeColor* GetPalette() const noexcept { return m_colors; }
    /// Bytes of one row: width x 4, or width for index rows.
    int32_t GetRowSize() const noexcept { return m_rowSize; }

private:
    std::unique_ptr<ze::detail::PngSession> m_session;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_palette = false;
    int32_t m_rowSize = 0;
    int32_t m_nextRow = 0;
    ZeColor m_colors[256];
    // The whole image of an interlaced file, decoded at Open.
    std::vector<uint8_t> m_interlacedRows;
};
