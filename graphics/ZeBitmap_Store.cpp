// ZeBitmap's stored form inside an element: PNG file bytes in the element's buffer value.
#include "graphics/ZeBitmap.h"

#include "graphics/ZeImageStore_Internal.h"

void ZeBitmap::Store(ZeStoreContext& context) noexcept
{
    ze::detail::StoreThroughBuffer(
        context, *this, [this](ZeStream& stream) { SavePNG(stream); }, [this](ZeStream& stream) { LoadPNG(stream); },
        "ZeBitmap::Store");
}
