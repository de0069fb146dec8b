// Process-wide state of the fonts: the FreeType library, the shared face list and the system font list.
#pragma once

#include "core/containers/ZeArray.h"
#include "graphics/fonts/ZeFont.h"

#include <cstdint>
#include <memory>

struct FT_LibraryRec_;

namespace ze::detail
{
struct FontGlobals
{
    FT_LibraryRec_* library = nullptr;
    int32_t libraryUsers = 0;
    /// The shared faces in creation order; changed only under the face-list lock.
    ZeArray<ZeFontFace*> faces;
    /// One descriptor per font file; sorted once a scan has ended.
    ZeArray<std::unique_ptr<ZeFontDescriptor>> systemFonts;
    bool scanned = false;
    bool nameCacheEnabled = true;
    int32_t lastScanOpenCount = 0;
};

FontGlobals& GetFontGlobals() noexcept;

/// The face-list lock (the framework globals' font-list lock).
ZeCriticalSectionLock& FontListLock() noexcept;

/// The FreeType library of the process, or null before InitializeLibrary.
FT_LibraryRec_* FontLibrary() noexcept;

/// Empties the system font list and clears the scanned flag.
void ClearSystemFontList() noexcept;
} // namespace ze::detail
