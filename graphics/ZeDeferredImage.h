// ZeDeferredImage: a picture that loads its pixels on first use; ZeImageVariants: one picture in several sizes.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/containers/ZeHashMap.h"
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeColorAdjustment.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class ZeDeferredImage;

/// A name-to-image cache: a style, a custom GUI or the framework itself holds one. The map owns
/// the images inserted into it; names compare ignoring case and accents. No lock: the holder fills
/// it on one thread (the global map at start-up, before other threads look at it).
using ZeDeferredImageMap = ZeHashMap<ZeString, std::unique_ptr<ZeDeferredImage>>;

/// One picture whose pixels are loaded the first time it is drawn: from a ZIMG file, from a ZIMG
/// block in memory (a resource of a library, a linked-in image) or as a recoloured copy of another
/// deferred image. Until then only its size is known (read from the ZIMG header or taken from the
/// source); files of other formats are loaded at once when the source is set.
///
/// Lifecycle: unloaded -> loaded, exactly once, at the first Get (or at once for a non-ZIMG file or
/// a half-size copy). A failed load throws once, at that first Get, and leaves the image loaded and
/// empty: later calls return the empty bitmap without trying again. Painters call Get before
/// drawing; until then the bitmap holds no pixels (and no size), so drawing it draws nothing.
///
/// Ownership: the image owns its bitmap and path; it borrows the memory block of SetData and the
/// source of SetCopyOf, which must outlive it (a cache holds both).
///
/// Threads: the Set... calls prepare the image on one thread before it is shared. After that, Get,
/// IsLoaded, GetWidth and GetHeight may be called from any number of threads at once: one of them
/// loads, the others wait for it and then all read the same finished bitmap (a reader never sees a
/// bitmap being written). Drawing into the returned bitmap is the caller's business.
///
/// Throws: Get "Error loading image from a copy.", "Error loading image from a data storage." or
/// "Error loading image {0}." (code 0) in place of the codec's ZeException; SetFile and SetData the
/// codecs' errors of the immediate load or of reading the header.
class ZeDeferredImage
{
public:
    /// Not loaded, no source, empty path, no data, neutral adjustment, bleed off, empty bitmap.
    ZeDeferredImage() = default;
    ~ZeDeferredImage();
    ZeDeferredImage(const ZeDeferredImage&) = delete;
    ZeDeferredImage& operator=(const ZeDeferredImage&) = delete;

    /// A file: any extension but "zimg" is loaded at once (ZeBitmap::Load) and adjusted, the bleed
    /// flag unused. A ZIMG file (".zimg" is appended to a path without extension) is read later,
    /// only its size now; when it does not exist, the same path with the extension "png" is loaded
    /// at once instead.
    void SetFile(const ZeString& path, const ZeColorAdjustment& adjustment, bool bleed);
    /// A borrowed block of size bytes holding a ZIMG container; reads its size now.
    void SetData(const void* data, int64_t size, const ZeColorAdjustment& adjustment, bool bleed);
    /// A copy of source (borrowed) with its own adjustment; takes the source's current size.
    void SetCopyOf(ZeDeferredImage& source, const ZeColorAdjustment& adjustment, bool bleed);
    /// Loaded at once: the half-size reduction of other's pixels (loading other first).
    void SetHalfSizeOf(ZeDeferredImage& other);

    /// Creates an image over a ZIMG block (neutral adjustment, bleed off), reads its size and
    /// inserts it into map under name. Returns the stored image. Throws what SetData throws, and
    /// then inserts nothing.
    static ZeDeferredImage* RegisterData(ZeDeferredImageMap& map, const ZeString& name, const void* data, int64_t size);

    /// The pixels, loaded on the first call. See the class comment for failures and threads.
    ZeBitmap& Get();

    /// True once the pixels are present or their loading was tried.
    bool IsLoaded() const noexcept { return m_loaded.load(std::memory_order_acquire); }
    /// The size read ahead while unloaded, the bitmap's size once loaded (0 x 0 after a failure).
    int32_t GetWidth() const noexcept { return IsLoaded() ? m_bitmap.GetWidth() : m_width; }
    int32_t GetHeight() const noexcept { return IsLoaded() ? m_bitmap.GetHeight() : m_height; }
    /// How many times the pixels were loaded or made (0 or 1 for a correct image; for tests and
    /// diagnostics).
    int32_t GetLoadCount() const noexcept { return m_loadCount.load(std::memory_order_relaxed); }

    const ZeString& GetPath() const noexcept { return m_path; }
    ZeDeferredImage* GetSource() const noexcept { return m_source; }
    const ZeColorAdjustment& GetAdjustment() const noexcept { return m_adjustment; }
    bool GetBleed() const noexcept { return m_bleed; }

    /// The framework-wide image map, searched after a caller's cache. Built-in images are registered
    /// into it at start-up (RegisterData); it lives until the process ends. Images registered over
    /// blocks of the built-in resource library must be removed (ClearGlobalMap) before the library
    /// is emptied.
    static ZeDeferredImageMap& GetGlobalMap() noexcept;
    /// Deletes every image of the global map.
    static void ClearGlobalMap() noexcept;

private:
    // Forgets the previous source description and any pixels; the image becomes unloaded.
    void Reset(const ZeColorAdjustment& adjustment, bool bleed) noexcept;
    // Step 3 and 4 of the first Get: fills the bitmap from the source description.
    void LoadPixels();
    void MarkLoaded() noexcept;

    std::atomic<bool> m_loaded{false};
    ZeDeferredImage* m_source = nullptr;
    ZeString m_path;
    const void* m_data = nullptr;
    int64_t m_dataSize = 0;
    ZeColorAdjustment m_adjustment;
    bool m_bleed = false;
    ZeBitmap m_bitmap;
    // The size read ahead, answered until the pixels are loaded.
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::atomic<int32_t> m_loadCount{0};
    // Held by the thread that loads; others wait on it.
    std::mutex m_loadLock;
};

/// One picture in several sizes: an ordered list of deferred images (the most recently added first)
/// from which a painter takes the one that fits the size it must draw. The images come from a
/// cache (and belong to it) or are half-size copies that the variants object makes itself (and
/// owns).
///
/// Ownership: the list borrows the cache's images, which must outlive it. Thread: one painter at a
/// time; the images themselves may be shared with other threads. Throws what ZeDeferredImage::SetFile
/// and ZeDeferredImage::Get throw.
class ZeImageVariants
{
public:
    ZeImageVariants() = default;
    ZeImageVariants(const ZeImageVariants&) = delete;
    ZeImageVariants& operator=(const ZeImageVariants&) = delete;

    /// Adds the image of that name at the front: from the cache, then the global map, else from the
    /// folder's file of that name, registered in the cache. An active adjustment adds a recoloured
    /// copy registered as name + "#" + the adjustment's key text (shared by everyone who asks for
    /// the same). False, adding nothing, when the name is unknown and there is no cache or no
    /// folder. cache may be null. A file that is missing or cannot be read throws as SetFile.
    bool AddImage(const ZeString& name, ZeDeferredImageMap* cache, const ZeColorAdjustment& adjustment,
                  const ZeString& folder);
    /// Adds the name, then the numbered names that follow it (knob, knob2, knob3 ... or knob7,
    /// knob8 ...) up to 63, stopping at the first that cannot be added: one that no map holds and
    /// no file of the folder provides ends the series without an error.
    void AddNumberedImages(const ZeString& name, ZeDeferredImageMap* cache, const ZeColorAdjustment& adjustment,
                           const ZeString& folder);
    /// The bitmap to draw at size: the first entry at least 8 pixels wide whose width + 2 reaches the
    /// size (the last entry always does); with allowHalving, a first entry of even sides at least
    /// about twice the size is halved into a new entry at the front. The list must not be empty.
    ZeBitmap& GetForSize(int32_t size, bool allowHalving);
    /// Inserts at index (clamped to 0..count). With owned, the variants object takes the image over
    /// and deletes it with itself.
    void Insert(int32_t index, ZeDeferredImage* image, bool owned);

    int32_t Count() const noexcept { return m_images.Count(); }
    bool IsEmpty() const noexcept { return m_images.IsEmpty(); }
    ZeDeferredImage* GetImage(int32_t index) const noexcept { return m_images[index]; }

private:
    // Whether the name is in a map or a file of the folder would provide it.
    static bool CanAdd(const ZeString& name, ZeDeferredImageMap* cache, const ZeString& folder);

    ZeSmallArray<ZeDeferredImage*, 4> m_images;
    ZeArray<std::unique_ptr<ZeDeferredImage>> m_owned;
};
