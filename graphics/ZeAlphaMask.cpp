// ZeAlphaMask: sizing, byte operations, resampling, blur, dilation, derived data and the "MASK" stream.
#include "graphics/ZeAlphaMask.h"

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "graphics/ZeImageStore_Internal.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{

// Keeps a plane of coverage bytes and the data worked out from it: a distance map, a tinted bitmap
// and a list of runs. New bytes come in through SetSize, which allocates an uninitialised block,
// or through Adopt, which takes over a finished one; both start with Clear. Operations that cannot
// work in place, such as Resample, Blur and Dilate, pass through a temporary mask. The derived
// data are built on request from the current bytes and kept until dropped or rebuilt. Reading a
// stream fills a separate block first and hands it to Adopt only once it is complete.
constexpr uint32_t kMaskMagic = 0x4B53414D; // "MASK" read as a little-endian word
constexpr int32_t kHeaderBytes = 20;
// The bytes are read in pieces of this size, so a damaged header announcing a huge mask fails at
// the end of a short stream before more than the stream's size (plus one piece) was allocated.
constexpr int64_t kReadPiece = int64_t{1} << 20;

[[noreturn]] void ThrowInvalidMask()
{
    throw ZeException(ZeString(), ZeString("Alphamask stream content is invalid."), ZeErrorCode::InvalidContent);
}

// Assembles the word byte by byte, so the result does not depend on the machine's byte order: 4D
// 41 53 4B gives 0x4B53414D. Each byte is widened to unsigned before its shift, because a byte of
// 128 or more shifted by 24 would not fit a signed int.
int32_t ReadInt32(ZeStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) != 4)
        ZeStream::ThrowReadError();
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void PutInt32(uint8_t* bytes, uint32_t value) noexcept
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

// The widths of the four box passes that approximate a Gaussian of the given sigma.
void BoxSizes(int32_t sigma, int32_t sizes[4]) noexcept
{
    // The four widths together have to reach the variance sigma * sigma, a box of width w adding
    // (w * w - 1) / 12. For sigma 2, c is 48, w is 3 and m is 3, so the widths are 3, 3, 3, 5 and
    // their variances add up to (8 + 8 + 8 + 24) / 12 = 4. Sigma 0 gives four widths of 1, which
    // blur nothing.
    const int64_t c = 12 * static_cast<int64_t>(sigma) * sigma;
    int64_t w = static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(c / 4 + 1))));
    // An odd width gives each box a centre pixel, so that (width - 1) / 2 is an exact radius in
    // Blur.
    if (w % 2 == 0)
        --w;
    const double m =
        std::nearbyint(static_cast<double>(c - (4 * w * (w + 4) + 12)) / static_cast<double>(-4 * (w + 1)));
    for (int32_t pass = 0; pass < 4; ++pass)
        sizes[pass] = static_cast<int32_t>(pass < m ? w : w + 2);
}

} // namespace

ZeAlphaMask::ZeAlphaMask(int32_t width, int32_t height)
{
    SetSize(width, height);
}

// The base is default-constructed rather than copied, so the new mask starts without other's image
// state and takes just the size and bytes through CopyFrom.
ZeAlphaMask::ZeAlphaMask(const ZeAlphaMask& other)
    : ZeImage()
{
    CopyFrom(other);
}

ZeAlphaMask& ZeAlphaMask::operator=(const ZeAlphaMask& other)
{
    CopyFrom(other);
    return *this;
}

ZeAlphaMask::~ZeAlphaMask()
{
    Clear();
}

// Pointers and references obtained from GetSpans, GetDistanceMap and GetColouredBitmap dangle
// after this call. The remembered colour can stay, since GetColouredBitmap tests the bitmap
// pointer before it compares colours.
void ZeAlphaMask::DropDerivedData() noexcept
{
    m_distanceMap.reset();
    m_colouredBitmap.reset();
    m_spans.reset();
}

void ZeAlphaMask::Clear() noexcept
{
    m_bytes.reset();
    DropDerivedData();
    ReleaseTexture();
    ResetGeometry();
}

void ZeAlphaMask::Adopt(int32_t width, int32_t height, std::unique_ptr<uint8_t[]> bytes) noexcept
{
    // The incoming block is held by the parameter, so clearing the mask first cannot free it. With
    // a non-positive size the block is released on return and the mask stays empty.
    Clear();
    if (width <= 0 || height <= 0)
        return;
    m_bytes = std::move(bytes);
    SetGeometry(width, height);
}

void ZeAlphaMask::SetSize(int32_t width, int32_t height)
{
    // The old contents go before the size check and the allocation, so a throw from either leaves
    // an empty mask, not the previous one. The geometry is set last, once there are bytes to match
    // it.
    Clear();
    if (width <= 0 || height <= 0)
        return;
    CheckSize(width, height, 1);
    m_bytes.reset(new uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
    SetGeometry(width, height);
}

void ZeAlphaMask::Fill(uint8_t value) noexcept
{
    if (m_bytes)
        std::memset(m_bytes.get(), value, static_cast<size_t>(GetByteCount()));
    DropDerivedData();
}

void ZeAlphaMask::CopyFrom(const ZeAlphaMask& other)
{
    // Without this test SetSize would free the very bytes that are about to be copied.
    if (this == &other)
        return;
    SetSize(other.GetWidth(), other.GetHeight());
    if (m_bytes)
        std::memcpy(m_bytes.get(), other.m_bytes.get(), static_cast<size_t>(GetByteCount()));
}

void ZeAlphaMask::Invert() noexcept
{
    uint8_t* bytes = m_bytes.get();
    const int64_t count = GetByteCount();
    for (int64_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(255 - bytes[i]);
}

void ZeAlphaMask::Normalize() noexcept
{
    uint8_t* bytes = m_bytes.get();
    const int64_t count = GetByteCount();
    uint32_t largest = 0;
    for (int64_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, bytes[i]);
    if (largest == 0)
        return;
    // The quotient is a fixed-point factor with 24 fraction bits. No byte exceeds largest, so the
    // product fits 32 bits. With largest 128, q is 33554431: 128 becomes 255 and 64 becomes 127.
    // With largest 255 the bytes stay as they are.
    const uint32_t q = 0xFFFFFFFFu / largest;
    for (int64_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>((bytes[i] * q) >> 24);
}

void ZeAlphaMask::RotateClockwise(ZeAlphaMask& target) const
{
    // Sizing the target frees its bytes, which would destroy the source if both were the same
    // mask.
    ZE_ASSERT(&target != this && "ZeAlphaMask::RotateClockwise: the target must be another mask");
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    target.SetSize(height, width);
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* row = GetRow(y);
        // Row y becomes column height - 1 - y. In a mask 3 wide and 2 high, (0, 0) goes to (1, 0)
        // and (2, 1) goes to (0, 2).
        for (int32_t x = 0; x < width; ++x)
            target.GetRow(x)[height - 1 - y] = row[x];
    }
}

void ZeAlphaMask::RotateCounterClockwise(ZeAlphaMask& target) const
{
    ZE_ASSERT(&target != this && "ZeAlphaMask::RotateCounterClockwise: the target must be another mask");
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    target.SetSize(height, width);
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* row = GetRow(y);
        // Row y becomes column y, filled from the bottom up. In a mask 3 wide, (2, 0) goes to (0,
        // 0) and (0, 0) goes to (0, 2).
        for (int32_t x = 0; x < width; ++x)
            target.GetRow(width - 1 - x)[y] = row[x];
    }
}

void ZeAlphaMask::ResampleFrom(const ZeAlphaMask& source, int32_t width, int32_t height, int32_t quality)
{
    // SetSize below would discard the source bytes, so a mask resampled from itself takes the
    // route through Resample and its temporary.
    if (&source == this)
    {
        Resample(width, height, quality);
        return;
    }
    if (source.GetWidth() == width && source.GetHeight() == height)
    {
        CopyFrom(source);
    }
    else
    {
        SetSize(width, height);
        if (width > source.GetWidth() && quality < 2)
            quality = 1;
        // An empty source leaves nothing to stretch: the mask is then transparent, never garbage.
        if (source.IsEmpty())
            Fill(0);
        ZeRect whole = GetBounds();
        // The source corners are inclusive pixel positions, hence width - 1 and height - 1. Level
        // 255 leaves samples unchanged, as ((v + 1) * 255) >> 8 equals v for 0 to 255.
        StretchCopy(whole, source, 0.0f, 0.0f, static_cast<float>(source.GetWidth() - 1),
                    static_cast<float>(source.GetHeight() - 1), 255, quality);
    }
    SetModified();
}

void ZeAlphaMask::Resample(int32_t width, int32_t height, int32_t quality)
{
    if (width == GetWidth() && height == GetHeight())
        return;
    ZeAlphaMask temporary;
    // A non-positive size does not empty the mask: its own bytes go through the temporary and come
    // back at the old size. The derived data and the texture are dropped all the same.
    if (width <= 0 || height <= 0)
        temporary.CopyFrom(*this);
    else
        temporary.ResampleFrom(*this, width, height, quality);
    // Moving the byte pointer does not alter the temporary's width and height, so the order in
    // which these arguments are evaluated does not matter.
    Adopt(temporary.GetWidth(), temporary.GetHeight(), std::move(temporary.m_bytes));
    SetModified();
}

void ZeAlphaMask::Blur(int32_t radius)
{
    if (IsEmpty())
        return;
    // A negative radius becomes 0, and the upper limit is half the shorter side: a 20 x 10 mask
    // blurs with sigma 5 at most.
    const int32_t sigma = std::max(0, std::min(radius, std::min(GetWidth(), GetHeight()) / 2));
    int32_t sizes[4];
    BoxSizes(sigma, sizes);
    ZeAlphaMask temporary(GetWidth(), GetHeight());
    for (int32_t pass = 0; pass < 4; ++pass)
    {
        const int32_t r = (sizes[pass] - 1) / 2;
        // Each pass goes along the rows into the temporary and along the columns back into this
        // mask, so the result ends up here without a final copy.
        BoxBlurH(temporary, r);
        temporary.BoxBlurV(*this, r);
    }
    DropDerivedData();
    SetModified();
}

void ZeAlphaMask::Dilate(int32_t count)
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // An empty mask gives a limit of 0, so the loop and the swap after it are skipped, as they are
    // for a negative count.
    count = std::min(count, std::min(width, height) / 2);
    ZeAlphaMask temporary(width, height);
    temporary.Fill(0);
    ZeAlphaMask* source = this;
    ZeAlphaMask* target = &temporary;
    for (int32_t pass = 0; pass < count; ++pass)
    {
        for (int32_t y = 1; y <= height - 2; ++y)
        {
            const uint8_t* above = source->GetRow(y - 1);
            const uint8_t* row = source->GetRow(y);
            const uint8_t* below = source->GetRow(y + 1);
            uint8_t* out = target->GetRow(y);
            for (int32_t x = 1; x <= width - 2; ++x)
            {
                out[x] = std::max({above[x - 1], above[x], above[x + 1], row[x - 1], row[x], row[x + 1], below[x - 1],
                                   below[x], below[x + 1]});
            }
        }
        // After the swap, source points at the newest result. With count 3 the data go to the
        // temporary, back to this mask and to the temporary again, so an odd count ends there and
        // its block has to be exchanged for this mask's.
        std::swap(source, target);
    }
    if (source == &temporary)
    {
        std::swap(m_bytes, temporary.m_bytes);
        DropDerivedData();
        SetModified();
    }
}

ZeBitmap& ZeAlphaMask::GetColouredBitmap(ZeColor color)
{
    // The pointer test comes first because the stored colour means nothing until a bitmap has been
    // made.
    if (!m_colouredBitmap || !(m_colouredBitmapColor == color))
    {
        auto bitmap = std::make_unique<ZeBitmap>(GetWidth(), GetHeight());
        const uint32_t rgb = color.ToUInt32() & 0x00FFFFFFu;
        // Adding 1 lets the shift by 8 stand in for a division by 255: alpha 255 keeps a mask
        // value of 200 at 200, and alpha 127 turns it into 100. The product never passes 255 after
        // the shift, so it fits the top byte.
        const uint32_t alphaFactor = static_cast<uint32_t>(color.a) + 1;
        uint32_t* pixels = bitmap->GetPixels();
        const int64_t count = GetByteCount();
        for (int64_t i = 0; i < count; ++i)
            pixels[i] = rgb | ((alphaFactor * m_bytes[i]) >> 8) << 24;
        m_colouredBitmap = std::move(bitmap);
        m_colouredBitmapColor = color;
    }
    return *m_colouredBitmap;
}

std::vector<ZeRect> ZeAlphaMask::ToRegion(int32_t threshold) const
{
    // Row bands: the runs of one row; a band grows downwards while the next row has the same runs.
    std::vector<ZeRect> region;
    std::vector<std::pair<int32_t, int32_t>> previous;
    std::vector<std::pair<int32_t, int32_t>> runs;
    size_t bandStart = 0;
    for (int32_t y = 0; y < GetHeight(); ++y)
    {
        runs.clear();
        const uint8_t* row = GetRow(y);
        for (int32_t x = 0; x < GetWidth();)
        {
            if (row[x] < threshold)
            {
                ++x;
                continue;
            }
            const int32_t first = x;
            while (x < GetWidth() && row[x] >= threshold)
                ++x;
            runs.emplace_back(first, x - 1);
        }
        if (y > 0 && runs == previous)
        {
            // The rectangles from bandStart onwards belong to the current band, so moving their
            // lower edge extends it. If rows 0 to 2 have the run 1 to 3 and row 3 also has 5 to 5,
            // the result is (1, 0)-(3, 2), (1, 3)-(3, 3) and (5, 3)-(5, 3). A band of rows without
            // runs owns no rectangles, so nothing is extended.
            for (size_t i = bandStart; i < region.size(); ++i)
                region[i].y2 = y;
            continue;
        }
        bandStart = region.size();
        for (const auto& run : runs)
            region.push_back(ZeRect{run.first, y, run.second, y});
        std::swap(previous, runs);
    }
    return region;
}

void ZeAlphaMask::BuildSpans()
{
    auto spans = std::make_unique<std::vector<Span>>();
    for (int32_t y = 0; y < GetHeight(); ++y)
    {
        const uint8_t* row = GetRow(y);
        for (int32_t x = 0; x < GetWidth();)
        {
            if (row[x] == 0)
            {
                ++x;
                continue;
            }
            const int32_t first = x;
            while (x < GetWidth() && row[x] != 0)
                ++x;
            spans->push_back(Span{y, first, x - 1});
        }
    }
    // The list is installed only when complete, so a failed allocation leaves the former one in
    // place. An empty mask gets an empty list, not null.
    m_spans = std::move(spans);
}

bool ZeAlphaMask::IsInterior(int32_t x, int32_t y) const noexcept
{
    const ZeRect& clip = GetClipRect();
    // This test has to precede the row reads: it keeps the 3 x 3 block within the clip rectangle,
    // and thereby within the mask as long as that rectangle lies inside it.
    if (x - 1 < clip.x1 || x + 1 > clip.x2 || y - 1 < clip.y1 || y + 1 > clip.y2)
        return false;
    for (int32_t dy = -1; dy <= 1; ++dy)
    {
        const uint8_t* row = GetRow(y + dy);
        if (row[x - 1] == 0 || row[x] == 0 || row[x + 1] == 0)
            return false;
    }
    return true;
}

void ZeAlphaMask::BuildDistanceMap()
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int64_t count = GetByteCount();
    auto map = std::make_unique<float[]>(static_cast<size_t>(std::max<int64_t>(count, 1)));
    std::vector<int64_t> interior;
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const int64_t index = static_cast<int64_t>(y) * width + x;
            if (IsInterior(x, y))
            {
                // A large starting value marks the pixel as not reached yet; the sweeps below
                // lower it from the edge inwards.
                map[index] = 1000000.0f;
                interior.push_back(index);
            }
            else
            {
                map[index] = static_cast<float>(m_bytes[index]) * 0.003921569f;
            }
        }
    }
    // Interior pixels have all 8 neighbours inside the mask, so the neighbour reads stay inside.
    const auto relax = [&](int64_t index)
    {
        const float* above = &map[index - width];
        const float* row = &map[index];
        const float* below = &map[index + width];
        const float least = std::min({above[-1], above[0], above[1], row[-1], row[1], below[-1], below[0], below[1]});
        // The margin of 0.01 ignores differences that are mere float rounding, so the sweeps
        // settle instead of chasing them.
        if (least + 1.0f < map[index] - 0.01f)
        {
            map[index] = least + 1.0f;
            return true;
        }
        return false;
    };
    bool changed = true;
    // The forward sweep carries distances right and down within one pass, the backward one left
    // and up; the loop ends when neither changes anything. In a 5 x 5 mask of 255 with a full clip
    // rectangle, the border is 1, the ring inside it 2 and the centre 3.
    while (changed)
    {
        changed = false;
        for (const int64_t index : interior)
            changed |= relax(index);
        for (auto it = interior.rbegin(); it != interior.rend(); ++it)
            changed |= relax(*it);
    }
    m_distanceMap = std::move(map);
}

// Fills the same map as BuildDistanceMap and replaces it, but in a single pass, with one flat
// value where the other computes distances.
void ZeAlphaMask::MarkInterior(float value)
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    auto map = std::make_unique<float[]>(static_cast<size_t>(std::max<int64_t>(GetByteCount(), 1)));
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const int64_t index = static_cast<int64_t>(y) * width + x;
            map[index] = IsInterior(x, y) ? value : static_cast<float>(m_bytes[index]) * 0.003921569f;
        }
    }
    m_distanceMap = std::move(map);
}

void ZeAlphaMask::WriteToStream(ZeStream& stream) const
{
    // Zero-initialising the header supplies the two reserved words at its end. A 3 x 2 mask takes
    // 26 bytes in the stream.
    uint8_t header[kHeaderBytes] = {};
    PutInt32(header, kMaskMagic);
    PutInt32(header + 4, static_cast<uint32_t>(GetWidth()));
    PutInt32(header + 8, static_cast<uint32_t>(GetHeight()));
    stream.Write(header, kHeaderBytes);
    if (GetByteCount() > 0)
        stream.Write(m_bytes.get(), GetByteCount());
}

void ZeAlphaMask::ReadFromStream(ZeStream& stream)
{
    if (static_cast<uint32_t>(ReadInt32(stream)) != kMaskMagic)
        ThrowInvalidMask();
    const int32_t width = ReadInt32(stream);
    const int32_t height = ReadInt32(stream);
    ReadInt32(stream);
    ReadInt32(stream);
    // A damaged header must not size the mask: negative sizes, and sizes no mask may have, are
    // invalid content. A zero dimension is the stored form of the empty mask.
    if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > kMaxByteCount)
        ThrowInvalidMask();
    const int64_t count = width == 0 || height == 0 ? 0 : static_cast<int64_t>(width) * height;

    // Read everything before touching the mask, growing the block piece by piece so that a short
    // stream fails before its announced size is allocated. The whole count must arrive.
    std::unique_ptr<uint8_t[]> bytes;
    int64_t capacity = 0;
    int64_t filled = 0;
    while (filled < count)
    {
        if (filled == capacity)
        {
            // The block starts at one piece and doubles, capped at the count: 5 MiB of pixels are
            // read through blocks of 1, 2, 4 and 5 MiB.
            const int64_t grown = std::min(count, std::max(std::min(count, kReadPiece), capacity * 2));
            auto larger = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(grown));
            if (filled > 0)
                std::memcpy(larger.get(), bytes.get(), static_cast<size_t>(filled));
            bytes = std::move(larger);
            capacity = grown;
        }
        // A read may deliver less than requested; the loop then asks for the remainder, and only a
        // result of 0 or less counts as the end.
        const int64_t got = stream.Read(bytes.get() + filled, capacity - filled);
        if (got <= 0)
            ZeStream::ThrowReadError();
        filled += got;
    }
    Adopt(width, height, std::move(bytes));
}

void ZeAlphaMask::LoadFromMemory(const void* data, int64_t size, bool compressed)
{
    ZeMemoryStream memory;
    memory.AttachBuffer(const_cast<void*>(data), size);
    if (compressed)
    {
        // A failed attempt leaves the mask unchanged, so the second read starts from the same
        // state. Exceptions other than ZeException, such as std::bad_alloc, pass through without a
        // retry.
        try
        {
            ZeZLIBStream inflater;
            inflater.Open(&memory, false, 0);
            ReadFromStream(inflater);
            return;
        }
        catch (const ZeException&)
        {
            // Not compressed after all (or damaged): read the plain bytes below.
        }
        // The failed attempt may have consumed part of the buffer, so the plain read has to start
        // again from the first byte.
        memory.Seek(0, ZeSeekOrigin::Begin);
    }
    ReadFromStream(memory);
}

// Being noexcept, it would end the program if an exception escaped, so both callbacks, which can
// throw, run inside the helper.
void ZeAlphaMask::Store(ZeStoreContext& context) noexcept
{
    // A damaged stored mask reads as empty.
    ze::detail::StoreThroughBuffer(
        context, *this, [this](ZeStream& stream) { WriteToStream(stream); },
        [this](ZeStream& stream) { ReadFromStream(stream); }, "ZeAlphaMask::Store");
}
