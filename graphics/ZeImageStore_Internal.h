// The stored form of an image inside an element: its stream bytes in the element's buffer value.
#pragma once

#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

namespace ze::detail
{

/// Saves the image into, or loads it from, the buffer value of the context's element: write(stream)
/// puts the image's bytes into a stream, read(stream) builds the image from one. An empty image
/// saves nothing; loading clears the image first and reads only a non-empty buffer. Damaged stored
/// data leaves the image as reading made it; any other failure is logged under where.
template <typename Image, typename Write, typename Read>
void StoreThroughBuffer(ZeStoreContext& context, Image& image, Write write, Read read, const char* where) noexcept
{
    try
    {
        ZeXMLElement& element = *context.element;
        if (context.IsSaving())
        {
            if (image.IsEmpty())
                return;
            ZeMemoryStream memory;
            write(memory);
            element.SetBuffer(memory.GetData(), memory.GetSize(), false);
            return;
        }
        image.Clear();
        ZeMemoryStream memory;
        element.GetBufferToStream(memory, false);
        if (memory.GetSize() > 0)
            read(memory);
    }
    catch (const ZeException&)
    {
        // Damaged stored data: the image keeps what reading made of it.
    }
    catch (...)
    {
        ZeLogSystemException(where);
    }
}

} // namespace ze::detail
