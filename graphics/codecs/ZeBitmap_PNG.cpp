// ZeBitmap's PNG codec: libpng sessions over streams, decoding into true colour or palette mode, encoding.
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "graphics/codecs/ZeImageFiles_Internal.h"
#include "graphics/codecs/ZePNG_Internal.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace ze::detail
{

namespace
{

// libpng's error hook: no message is kept (the codec has its own texts); back to the jump point.
[[noreturn]] void PngError(png_structp png, png_const_charp)
{
    // The jump lands in the latest setjmp on this struct, so a function whose libpng calls may
    // fail sets its own jump point first and turns the jump into a false return.
    png_longjmp(png, 1);
}

// Warnings (ancillary chunk CRCs and the like) are not failures and are not reported.
void PngWarning(png_structp, png_const_charp)
{
}

void PngRead(png_structp png, png_bytep data, size_t length)
{
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    bool complete = false;
    try
    {
        // A short read counts as a failure just like a throw. The exception is parked in the
        // session because it must not unwind through libpng's C frames; ThrowFailure raises it
        // again later.
        complete = session->Stream().Read(data, static_cast<int64_t>(length)) == static_cast<int64_t>(length);
    }
    catch (...)
    {
        session->KeepStreamError();
    }
    // Only trivially destructible state is alive here: the long jump skips nothing.
    if (!complete)
        png_error(png, "read error");
}

void PngWrite(png_structp png, png_bytep data, size_t length)
{
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    bool written = false;
    try
    {
        session->Stream().Write(data, static_cast<int64_t>(length));
        // Reached only when Write returned normally, so a throw leaves the flag false and the
        // error is raised below.
        written = true;
    }
    catch (...)
    {
        session->KeepStreamError();
    }
    if (!written)
        png_error(png, "write error");
}

void PngFlush(png_structp png)
{
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    bool flushed = false;
    try
    {
        session->Stream().Flush();
        flushed = true;
    }
    catch (...)
    {
        session->KeepStreamError();
    }
    // Raised after the catch block has ended: a long jump out of the handler would leave the
    // caught exception unfinished.
    if (!flushed)
        png_error(png, "flush error");
}

} // namespace

PngSession::PngSession(ZeStream& stream, Direction direction)
    : m_stream(&stream)
    , m_direction(direction)
{
    // The version string lets libpng compare its header with the linked library; an incompatible
    // pair yields null here, as does a failed allocation.
    m_png = direction == Direction::Read
                ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning)
                : png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (m_png == nullptr)
        throw ZeException("", "Could not initialize libpng.");
    m_info = png_create_info_struct(m_png);
    if (m_info == nullptr)
    {
        // The destructor does not run for an object whose constructor throws, so the struct has to
        // be released here by hand.
        if (direction == Direction::Read)
            png_destroy_read_struct(&m_png, nullptr, nullptr);
        else
            png_destroy_write_struct(&m_png, nullptr);
        throw ZeException("", "Could not initialize libpng info structure.");
    }
    // The hooks get this address back through png_get_io_ptr, so the session must stay where it is
    // while libpng works with it.
    if (direction == Direction::Read)
        png_set_read_fn(m_png, this, PngRead);
    else
        png_set_write_fn(m_png, this, PngWrite, PngFlush);
}

PngSession::~PngSession()
{
    // Each destroy call takes only a struct made by its own create call, hence the stored
    // direction. The info structure goes with it.
    if (m_direction == Direction::Read)
        png_destroy_read_struct(&m_png, &m_info, nullptr);
    else
        png_destroy_write_struct(&m_png, &m_info);
}

void PngSession::ThrowFailure(const char* message) const
{
    // A parked stream exception wins over the codec's text, so the caller sees the real cause.
    // Call this only after a libpng step has returned false: by then the jump is over and throwing
    // is allowed again.
    if (m_streamError)
        std::rethrow_exception(m_streamError);
    throw ZeException("", ZeString::Borrow(message));
}

// Reads everything before the pixel data and registers the conversions that bring each supported
// format to one index byte or four colour bytes per pixel. On false the layout is left as it was.
// It has to run before any row is read, because PngReadRows depends on these conversions and on
// the pass count.
bool PngReadLayout(PngSession& session, PngChannelOrder order, PngLayout& layout) noexcept
{
    png_structp png = session.Png();
    png_infop info = session.Info();
    // The jump point is tied to this stack frame and is dead once the function returns, which is
    // why the row functions set theirs anew. Nothing changed after this line is read on the false
    // path.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    {
        // The filtered rows deflate to at least 1/1032 of their size: a file much shorter than
        // that cannot hold the image, which is refused before anything is allocated for it.
        const int64_t rowBytes = (static_cast<int64_t>(width) * bitDepth * png_get_channels(png, info) + 7) / 8 + 1;
        // Grey without alpha is kept as indices too, with a grey ramp for a palette; grey with
        // alpha is not, since an index has no room for a per-pixel alpha.
        const bool indexedImage = colorType == PNG_COLOR_TYPE_PALETTE || colorType == PNG_COLOR_TYPE_GRAY;
        const int64_t imageBytes = static_cast<int64_t>(width) * height * (indexedImage ? 1 : 4);
        // For 1000 x 1000 RGB at 8 bits, a row is 3000 bytes plus its filter byte, so 3,001,000
        // bytes must come out of at least about 2,900 stored ones, while the bitmap would take
        // 4,000,000. png_error jumps to the setjmp above and so ends in the false return.
        if (InputCannotHold(session.Stream(), imageBytes, rowBytes * height / kDeflateBestRatio))
            png_error(png, "image data too short");
    }
    // Grey samples are stretched to the full range, so a 1-bit 1 becomes 255 and picks white from
    // the grey ramp.
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Indices are only spread to one per byte and keep their value: a 2-bit 3 stays 3, as it has
    // to name the same palette entry.
    if (colorType == PNG_COLOR_TYPE_PALETTE && bitDepth < 8)
        png_set_packing(png);
    if (bitDepth > 8)
        png_set_scale_16(png);
    // RGB has no fourth byte; the filler supplies an opaque alpha behind the three colours.
    if (colorType == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const bool indexed = colorType == PNG_COLOR_TYPE_PALETTE || colorType == PNG_COLOR_TYPE_GRAY;
    // Index bytes have no channels to swap, so the order matters only for four-byte pixels.
    if (!indexed && order == PngChannelOrder::BGRA)
        png_set_bgr(png);
    // Gives 7 for an Adam7 image and 1 for a plain one. It must come before the update below,
    // which fixes the row format.
    layout.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The transformations above must give exactly one byte (index) or four bytes per pixel.
    const size_t expected = static_cast<size_t>(width) * (indexed ? 1u : 4u);
    // The buffers are sized from width and mode alone. A row 100 pixels wide must be exactly 100
    // or 400 bytes, otherwise png_read_row would write past its row.
    if (png_get_rowbytes(png, info) != expected)
        png_error(png, "unexpected row layout");
    layout.width = width;
    layout.height = height;
    layout.colorType = colorType;
    layout.indexed = indexed;
    return true;
}

bool PngBuildPalette(const PngSession& session, const PngLayout& layout, ZeColor* palette) noexcept
{
    // Entries the file does not define stay opaque white, so every possible index byte has a
    // defined colour.
    for (int i = 0; i < 256; ++i)
        palette[i] = ZeColor{255, 255, 255, 255};
    if (layout.colorType == PNG_COLOR_TYPE_GRAY)
    {
        for (int i = 0; i < 256; ++i)
        {
            const auto v = static_cast<uint8_t>(i);
            palette[i] = ZeColor{v, v, v, 255};
        }
        return true;
    }
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(session.Png(), session.Info(), &entries, &count) != 0)
    {
        if (count > 256)
            return false;
        // ZeColor is filled in the order blue, green, red, alpha.
        for (int i = 0; i < count; ++i)
            palette[i] = ZeColor{entries[i].blue, entries[i].green, entries[i].red, 255};
    }
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(session.Png(), session.Info(), &alphas, &alphaCount, nullptr) != 0 && alphas != nullptr)
    {
        // The alpha list may be shorter than the palette: with 16 colours and 3 alphas, entries 0
        // to 2 take theirs and 3 to 15 stay at 255.
        for (int i = 0; i < alphaCount && i < 256; ++i)
            palette[i].a = alphas[i];
    }
    return true;
}

// The rows must cover the whole image and keep their contents between passes, because each pass of
// an interlaced image adds only some of the pixels to what is already there. On false, rows
// decoded so far remain in the buffers.
bool PngReadRows(PngSession& session, int passes, png_bytep* rows, uint32_t count) noexcept
{
    png_structp png = session.Png();
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int pass = 0; pass < passes; ++pass)
    {
        for (uint32_t y = 0; y < count; ++y)
            png_read_row(png, rows[y], nullptr);
    }
    return true;
}

// Delivers the next row in file order, so a single sweep gives the finished image only when the
// layout's pass count is 1.
bool PngReadRow(PngSession& session, png_bytep row) noexcept
{
    png_structp png = session.Png();
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

} // namespace ze::detail

namespace
{

using ze::detail::PngSession;

// Everything of one encode that libpng may fail in; trivially destructible locals only.
bool PngWriteImage(PngSession& session, const ZeBitmap& bitmap, png_bytep* rows) noexcept
{
    png_structp png = session.Png();
    png_infop info = session.Info();
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Level 9 is zlib's strongest: it costs time, not quality.
    png_set_compression_level(png, 9);
    const bool palette = bitmap.IsPaletteMode();
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.GetWidth()), static_cast<png_uint_32>(bitmap.GetHeight()),
                 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette)
    {
        png_color entries[256];
        png_byte alphas[256];
        bool translucent = false;
        const ZeColor* colors = bitmap.GetPalette();
        for (int i = 0; i < 256; ++i)
        {
            entries[i] = png_color{colors[i].r, colors[i].g, colors[i].b};
            alphas[i] = colors[i].a;
            // One entry that is not fully opaque is enough to need the alpha chunk; an opaque
            // palette is written without it.
            translucent = translucent || colors[i].a != 255;
        }
        // All 256 entries go out, used or not, so no index in the plane can point past the stored
        // palette.
        png_set_PLTE(png, info, entries, 256);
        if (translucent)
            png_set_tRNS(png, info, alphas, 256, nullptr);
    }
    else
    {
        // The bitmap's B, G, R, A bytes go in as they are.
        png_set_bgr(png);
    }
    // Writes the header and, in palette mode, the palette chunks, so all of them must be set
    // before this call.
    png_write_info(png, info);
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        png_write_row(png, rows[y]);
    // Writes the closing chunk; without it the file is incomplete even though all rows are there.
    png_write_end(png, info);
    return true;
}

} // namespace

void ZeBitmap::LoadPNG(ZeStream& stream)
try
{
    // The old image is given up first, so a failed load does not bring it back.
    Clear();
    PngSession session(stream, PngSession::Direction::Read);
    ze::detail::PngLayout layout;
    if (!ze::detail::PngReadLayout(session, ze::detail::PngChannelOrder::BGRA, layout))
        session.ThrowFailure("Error loading a PNG file.");
    const auto width = static_cast<int32_t>(layout.width);
    const auto height = static_cast<int32_t>(layout.height);
    std::vector<png_bytep> rows(layout.height);
    if (layout.indexed)
    {
        ZeColor palette[256];
        if (!ze::detail::PngBuildPalette(session, layout, palette))
            throw ZeException("", "Error loading PNG palette.");
        SetSizePalette(width, height);
        std::copy(palette, palette + 256, GetPalette());
        // Rows a damaged file never delivers read as index 0, not as stale memory.
        std::memset(GetIndexPlane(), 0, static_cast<size_t>(width) * static_cast<size_t>(height));
        // Index rows lie back to back, one byte per pixel. The 64-bit product matters for large
        // images: row 50,000 at width 50,000 starts at 2,500,000,000, beyond 32 bits.
        for (int32_t y = 0; y < height; ++y)
            rows[static_cast<size_t>(y)] = GetIndexPlane() + static_cast<int64_t>(y) * width;
    }
    else
    {
        SetSize(width, height);
        for (int32_t y = 0; y < height; ++y)
            rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(GetRow(y));
    }
    // Set before the rows are read, because a failure halfway still leaves new pixels in the
    // bitmap.
    SetModified();
    if (!ze::detail::PngReadRows(session, layout.passes, rows.data(), layout.height))
        session.ThrowFailure("Error loading a PNG file.");
}
catch (const std::bad_alloc&)
{
    // A size that passed every check can still be more than the memory holds.
    ze::detail::ThrowImageTooLarge();
}

void ZeBitmap::SavePNG(ZeStream& stream)
{
    if (GetWidth() < 1 || GetHeight() < 1)
        throw ZeException("", "Empty image cannot be saved to PNG.");
    PngSession session(stream, PngSession::Direction::Write);
    std::vector<png_bytep> rows(static_cast<size_t>(GetHeight()));
    for (int32_t y = 0; y < GetHeight(); ++y)
    {
        // Both modes hand over pointers into the bitmap's own memory, so nothing is copied and the
        // bitmap must not be resized before the image is written.
        rows[static_cast<size_t>(y)] = IsPaletteMode() ? GetIndexPlane() + static_cast<int64_t>(y) * GetWidth()
                                                       : reinterpret_cast<png_bytep>(GetRow(y));
    }
    if (!PngWriteImage(session, *this, rows.data()))
        session.ThrowFailure("Error loading a PNG file.");
}

void ZeBitmap::LoadPNGFile(const ZeString& path)
{
    ze::detail::LoadImageFile(path, [this](ZeStream& file) { LoadPNG(file); });
}

void ZeBitmap::SavePNGFile(const ZeString& path)
{
    ze::detail::SaveImageFile(path, [this](ZeStream& file) { SavePNG(file); });
}

void ZeBitmap::LoadPNGFromMemory(const void* data, int64_t size)
{
    ZeMemoryStream memory;
    // The stream only reads: the block stays untouched.
    memory.AttachBuffer(const_cast<void*>(data), size);
    LoadPNG(memory);
}

void ZeBitmap::LoadPNGFromResource(ZeResourceEntry& entry)
{
    LoadPNG(entry.GetStream());
}
