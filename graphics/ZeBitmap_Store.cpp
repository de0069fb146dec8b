// ZeBitmap's stored form inside an element: PNG file bytes in the element's buffer value.
#include "core/ZeException.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeXMLElement.h"

void ZeBitmap::Store(ZeStoreContext& context) noexcept
{
    try
    {
        ZeXMLElement& element = *context.element;
        if (context.IsSaving())
        {
            if (IsEmpty())
                return;
            ZeMemoryStream memory;
            SavePNG(memory);
            element.SetBuffer(memory.GetData(), memory.GetSize(), false);
            return;
        }
        Clear();
        ZeMemoryStream memory;
        element.GetBufferToStream(memory, false);
        if (memory.GetSize() > 0)
            LoadPNG(memory);
    }
    catch (const ZeException&)
    {
        // Damaged stored data: the bitmap keeps what decoding made of it.
    }
    catch (...)
    {
        ZeLogSystemException("ZeBitmap::Store");
    }
}
