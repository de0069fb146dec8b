// The standard message bitmaps: their names, which contents, STML and layout files give, and the
// names of the style resources that hold their pictures.
#pragma once

#include <cstdint>

/// Every table of the message bitmaps is generated from this list, in the order of their indexes.
#define ZE_STD_BITMAPS(M) M(yes) M(no) M(notice) M(question) M(exclamation)

/// The number of standard message bitmaps.
inline constexpr int32_t kZeStdBitmapCount = 5;

/// The name of each message bitmap, by index: 0 is "yes", 4 "exclamation".
inline constexpr const char* kZeStdBitmapNames[] = {
#define ZE_STD_BITMAP_NAME(name) #name,
    ZE_STD_BITMAPS(ZE_STD_BITMAP_NAME)
#undef ZE_STD_BITMAP_NAME
};

/// The style resource of each message bitmap's picture, by index: "bitmapyes" ... "bitmapexclamation".
inline constexpr const char* kZeStdBitmapResourceNames[] = {
#define ZE_STD_BITMAP_RESOURCE_NAME(name) "bitmap" #name,
    ZE_STD_BITMAPS(ZE_STD_BITMAP_RESOURCE_NAME)
#undef ZE_STD_BITMAP_RESOURCE_NAME
};

static_assert(sizeof(kZeStdBitmapNames) / sizeof(kZeStdBitmapNames[0]) == kZeStdBitmapCount,
              "one name per message bitmap");
