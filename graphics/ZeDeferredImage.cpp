// ZeDeferredImage and ZeImageVariants: loading on first use, recoloured copies, numbered sizes and halving.
#include "graphics/ZeDeferredImage.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeMemoryStream.h"

namespace
{

bool IsZIMGExtension(const ZeString& extension)
{
    return extension.EqualsNoCase(ZeString("zimg"));
}

// Whether SetFile would find a file to read for path: the file itself for an extension other than
// "zimg", else the ZIMG file (".zimg" added to a bare name) or the PNG file of the same name.
bool HasImageFile(const ZeString& path)
{
    const ZeString extension = ZeFile::GetFileExtension(path);
    if (!extension.IsEmpty() && !IsZIMGExtension(extension))
        return ZeFile::Exists(path, true);
    const ZeString zimg = extension.IsEmpty() ? ZeString(path).Append(ZeString(".zimg")) : path;
    return ZeFile::Exists(zimg, true) || ZeFile::Exists(ZeFile::ChangeExtension(zimg, ZeString("png")), true);
}

// The image of that name in the cache (when given), then in the global map; null when neither has it.
ZeDeferredImage* FindImage(const ZeString& name, ZeDeferredImageMap* cache) noexcept
{
    if (cache != nullptr)
    {
        if (const auto* found = cache->Find(name))
            return found->get();
    }
    if (const auto* found = ZeDeferredImage::GetGlobalMap().Find(name))
        return found->get();
    return nullptr;
}

} // namespace

// ---- ZeDeferredImage ---------------------------------------------------------------------------

ZeDeferredImage::~ZeDeferredImage() = default;

void ZeDeferredImage::Reset(const ZeColorAdjustment& adjustment, bool bleed) noexcept
{
    m_loaded.store(false, std::memory_order_relaxed);
    m_source = nullptr;
    m_path.Clear();
    m_data = nullptr;
    m_dataSize = 0;
    m_adjustment = adjustment;
    m_bleed = bleed;
    m_bitmap.Clear();
    m_width = 0;
    m_height = 0;
    m_loadCount.store(0, std::memory_order_relaxed);
}

void ZeDeferredImage::MarkLoaded() noexcept
{
    m_loaded.store(true, std::memory_order_release);
}

void ZeDeferredImage::SetFile(const ZeString& path, const ZeColorAdjustment& adjustment, bool bleed)
{
    Reset(adjustment, bleed);
    const ZeString extension = ZeFile::GetFileExtension(path);
    ZeString filePath = path;
    if (extension.IsEmpty())
    {
        filePath.Append(ZeString(".zimg"));
    }
    else if (!IsZIMGExtension(extension))
    {
        // Other formats carry no size to read ahead: they are loaded now, and without bleeding.
        m_bleed = false;
        m_path = path;
        m_loadCount.fetch_add(1, std::memory_order_relaxed);
        m_bitmap.Load(path);
        m_bitmap.AdjustColors(m_adjustment);
        MarkLoaded();
        return;
    }
    if (ZeFile::Exists(filePath, true))
    {
        m_path = filePath;
        ZeBitmap header;
        header.ReadZIMGFileSize(filePath);
        m_width = header.GetWidth();
        m_height = header.GetHeight();
        return;
    }
    // No ZIMG file: the PNG file of the same name stands in for it, loaded now.
    m_path = ZeFile::ChangeExtension(filePath, ZeString("png"));
    m_loadCount.fetch_add(1, std::memory_order_relaxed);
    m_bitmap.Load(m_path);
    m_bitmap.AdjustColors(m_adjustment);
    MarkLoaded();
}

void ZeDeferredImage::SetData(const void* data, int64_t size, const ZeColorAdjustment& adjustment, bool bleed)
{
    Reset(adjustment, bleed);
    ZeBitmap header;
    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<void*>(data), size);
    header.ReadZIMGSize(stream);
    m_data = data;
    m_dataSize = size;
    m_width = header.GetWidth();
    m_height = header.GetHeight();
}

void ZeDeferredImage::SetCopyOf(ZeDeferredImage& source, const ZeColorAdjustment& adjustment, bool bleed)
{
    ZE_ASSERT(&source != this && "ZeDeferredImage::SetCopyOf: an image cannot be a copy of itself");
    Reset(adjustment, bleed);
    m_source = &source;
    m_width = source.GetWidth();
    m_height = source.GetHeight();
}

void ZeDeferredImage::SetHalfSizeOf(ZeDeferredImage& other)
{
    ZE_ASSERT(&other != this && "ZeDeferredImage::SetHalfSizeOf: an image cannot halve itself");
    // The other's pixels must be there: halving the size read ahead would read pixels that do not exist.
    const ZeBitmap& source = other.Get();
    Reset(ZeColorAdjustment{}, false);
    m_loadCount.store(1, std::memory_order_relaxed);
    m_bitmap.HalveFrom(source);
    MarkLoaded();
}

ZeDeferredImage* ZeDeferredImage::RegisterData(ZeDeferredImageMap& map, const ZeString& name, const void* data,
                                               int64_t size)
{
    auto image = std::make_unique<ZeDeferredImage>();
    image->SetData(data, size, ZeColorAdjustment{}, false);
    return map.Insert(name, std::move(image)).get();
}

ZeBitmap& ZeDeferredImage::Get()
{
    if (m_loaded.load(std::memory_order_acquire))
        return m_bitmap;
    std::lock_guard<std::mutex> lock(m_loadLock);
    // Another thread may have loaded while this one waited.
    if (m_loaded.load(std::memory_order_relaxed))
        return m_bitmap;

    // Whatever happens below, the image counts as loaded afterwards: a failure is reported once and
    // the readers waiting on the lock then take the (empty or partial) bitmap without trying again.
    struct PublishOnExit
    {
        ZeDeferredImage& image;
        ~PublishOnExit() { image.MarkLoaded(); }
    } publish{*this};

    m_loadCount.fetch_add(1, std::memory_order_relaxed);
    // The size read ahead is dropped: only real pixels count from now on.
    m_bitmap.Clear();
    try
    {
        LoadPixels();
        if (m_bleed)
            m_bitmap.BleedColour();
    }
    catch (const ZeException&)
    {
        if (m_source != nullptr)
            throw ZeException("", ZeString("Error loading image from a copy."));
        if (m_data != nullptr)
            throw ZeException("", ZeString("Error loading image from a data storage."));
        throw ZeException("", ZeFormatter(ZeString("Error loading image {0}.")).AddString(m_path));
    }
    m_bitmap.AdjustColors(m_adjustment);
    return m_bitmap;
}

void ZeDeferredImage::LoadPixels()
{
    if (m_source != nullptr)
    {
        const ZeBitmap& source = m_source->Get();
        m_bitmap.Clear();
        m_bitmap.CopyFrom(source);
    }
    else if (m_data != nullptr)
    {
        m_bitmap.LoadZIMGFromMemory(m_data, m_dataSize);
    }
    else
    {
        m_bitmap.LoadZIMGFile(m_path);
    }
}

ZeDeferredImageMap& ZeDeferredImage::GetGlobalMap() noexcept
{
    // Made on first use, after the framework globals, so it is destroyed before them.
    static ZeDeferredImageMap s_map;
    return s_map;
}

void ZeDeferredImage::ClearGlobalMap() noexcept
{
    GetGlobalMap().Clear();
}

// ---- ZeImageVariants ---------------------------------------------------------------------------

bool ZeImageVariants::AddImage(const ZeString& name, ZeDeferredImageMap* cache, const ZeColorAdjustment& adjustment,
                               const ZeString& folder)
{
    ZeDeferredImage* image = FindImage(name, cache);
    if (image == nullptr)
    {
        if (folder.IsEmpty() || cache == nullptr)
            return false;
        auto created = std::make_unique<ZeDeferredImage>();
        created->SetFile(ZeFile::CombinePath(folder, name), ZeColorAdjustment{}, false);
        image = cache->Insert(name, std::move(created)).get();
    }
    if (adjustment.IsActive() && cache != nullptr)
    {
        // One recoloured copy per name and adjustment, shared by everyone who asks for it.
        ZeString key = name;
        key.AppendChar(u'#');
        key.Append(adjustment.GetKeyText());
        ZeDeferredImage* copy = FindImage(key, cache);
        if (copy == nullptr)
        {
            auto created = std::make_unique<ZeDeferredImage>();
            created->SetCopyOf(*image, adjustment, false);
            copy = cache->Insert(key, std::move(created)).get();
        }
        image = copy;
    }
    Insert(0, image, false);
    return true;
}

bool ZeImageVariants::CanAdd(const ZeString& name, ZeDeferredImageMap* cache, const ZeString& folder)
{
    if (FindImage(name, cache) != nullptr)
        return true;
    return cache != nullptr && !folder.IsEmpty() && HasImageFile(ZeFile::CombinePath(folder, name));
}

void ZeImageVariants::AddNumberedImages(const ZeString& name, ZeDeferredImageMap* cache,
                                        const ZeColorAdjustment& adjustment, const ZeString& folder)
{
    if (name.IsEmpty() || !AddImage(name, cache, adjustment, folder))
        return;

    // The decimal digits that end the name; the first character never belongs to them.
    int32_t digits = name.Length();
    while (digits > 1 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9')
        --digits;
    int64_t next = 2;
    if (digits < name.Length())
    {
        int64_t value = 0;
        for (int32_t i = digits; i < name.Length(); ++i)
        {
            value = value * 10 + (name[i] - u'0');
            if (value > 2147483646)
                return;
        }
        next = value + 1;
    }
    const ZeString base = name.Mid(0, digits);
    for (int64_t number = next; number <= 63; ++number)
    {
        ZeString numbered = base;
        numbered.Append(ZeString::FromInteger(number));
        // A numbered size that is nowhere to be found ends the series quietly.
        if (!CanAdd(numbered, cache, folder) || !AddImage(numbered, cache, adjustment, folder))
            return;
    }
}

ZeBitmap& ZeImageVariants::GetForSize(int32_t size, bool allowHalving)
{
    ZE_ASSERT(!m_images.IsEmpty() && "ZeImageVariants::GetForSize: the list is empty");
    const int32_t count = m_images.Count();
    int32_t chosen = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const int64_t width = m_images[i]->GetWidth();
        const bool last = i == count - 1;
        if (width >= 8 && (last || width + 2 >= size))
        {
            chosen = i;
            break;
        }
    }
    if (chosen < 0)
        return m_images[count - 1]->Get();

    ZeDeferredImage& entry = *m_images[chosen];
    if (allowHalving && chosen == 0)
    {
        const int32_t width = entry.GetWidth();
        const int32_t height = entry.GetHeight();
        if (size <= width / 2 + 2 && width % 2 == 0 && height % 2 == 0)
        {
            auto half = std::make_unique<ZeDeferredImage>();
            half->SetHalfSizeOf(entry);
            ZeDeferredImage* image = half.release();
            Insert(0, image, true);
            return image->Get();
        }
    }
    return entry.Get();
}

void ZeImageVariants::Insert(int32_t index, ZeDeferredImage* image, bool owned)
{
    std::unique_ptr<ZeDeferredImage> holder(owned ? image : nullptr);
    if (owned)
        m_owned.Reserve(m_owned.Count() + 1);
    m_images.Insert(index, image);
    if (holder)
        m_owned.Add(std::move(holder));
}
