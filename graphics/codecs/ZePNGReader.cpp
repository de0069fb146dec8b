// ZePNGReader: row-by-row PNG decoding over a stream.
#include "graphics/codecs/ZePNGReader.h"

#include "core/ZeException.h"
#include "graphics/ZeImage.h"
#include "graphics/codecs/ZePNG_Internal.h"

#include <cstring>

ZePNGReader::ZePNGReader() noexcept = default;

// Defined here because the header only forward-declares PngSession, and the unique_ptr needs the
// complete type to delete it.
ZePNGReader::~ZePNGReader() = default;

void ZePNGReader::Open(ZeStream& stream)
{
    Close();
    // The session stays local until every step that can fail is done. A throw below destroys it
    // and leaves m_session null, so the reader stays closed.
    auto session = std::make_unique<ze::detail::PngSession>(stream, ze::detail::PngSession::Direction::Read);
    ze::detail::PngLayout layout;
    if (!ze::detail::PngReadLayout(*session, ze::detail::PngChannelOrder::RGBA, layout))
        session->ThrowFailure("Error loading a PNG file.");
    if (layout.indexed && !ze::detail::PngBuildPalette(*session, layout, m_colors))
        throw ZeException("", "Error loading PNG palette.");
    const int32_t rowSize = static_cast<int32_t>(layout.width) * (layout.indexed ? 1 : 4);
    if (layout.passes > 1)
    {
        // Interlaced rows are complete only after the last pass: decode the whole image now.
        ZeImage::CheckSize(static_cast<int32_t>(layout.width), static_cast<int32_t>(layout.height),
                           layout.indexed ? 1 : 4);
        // These vectors live in this function, not in PngReadRows, which answers false on a libpng
        // failure. Their destructors therefore run normally when ThrowFailure throws.
        std::vector<uint8_t> pixels(static_cast<size_t>(rowSize) * layout.height);
        std::vector<png_bytep> rows(layout.height);
        for (uint32_t y = 0; y < layout.height; ++y)
            rows[y] = pixels.data() + static_cast<size_t>(rowSize) * y;
        if (!ze::detail::PngReadRows(*session, layout.passes, rows.data(), layout.height))
            session->ThrowFailure("Error loading a PNG file.");
        m_interlacedRows = std::move(pixels);
    }
    m_session = std::move(session);
    m_width = static_cast<int32_t>(layout.width);
    m_height = static_cast<int32_t>(layout.height);
    m_palette = layout.indexed;
    m_rowSize = rowSize;
    m_nextRow = 0;
}

void ZePNGReader::ReadRow(void* buffer)
{
    if (m_session == nullptr || m_nextRow >= m_height)
        return;
    // Only an interlaced image fills this buffer; otherwise the row is decoded now, straight into
    // the caller's memory.
    if (!m_interlacedRows.empty())
    {
        std::memcpy(buffer, m_interlacedRows.data() + static_cast<size_t>(m_rowSize) * m_nextRow,
                    static_cast<size_t>(m_rowSize));
    }
    else if (!ze::detail::PngReadRow(*m_session, static_cast<png_bytep>(buffer)))
    {
        m_session->ThrowFailure("Error loading a PNG file.");
    }
    // Reached only when the row was delivered, so a failed read does not count.
    ++m_nextRow;
}

void ZePNGReader::Close() noexcept
{
    m_session.reset();
    m_interlacedRows.clear();
    // clear alone keeps the capacity, which may be a whole decoded image.
    m_interlacedRows.shrink_to_fit();
    m_width = 0;
    m_height = 0;
    m_palette = false;
    m_rowSize = 0;
    m_nextRow = 0;
}
