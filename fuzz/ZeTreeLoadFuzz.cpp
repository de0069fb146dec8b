// libFuzzer target: arbitrary bytes through the form-detecting tree loader, then the writers.
#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream only reads the borrowed bytes.
    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    ZeXMLElement root;
    try
    {
        root.LoadFromStream(stream);
    }
    catch (const ZeException&)
    {
        return 0;
    }
    // Whatever the ZBL writer accepts must load back: a save must never leave an unreadable file.
    ZeMemoryStream out;
    try
    {
        root.SaveToStream(out, false);
    }
    catch (const ZeException&)
    {
        return 0;
    }
    out.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement again;
    try
    {
        again.LoadFromStream(out);
    }
    catch (const ZeException&)
    {
        std::abort();
    }
    try
    {
        ZeMemoryStream text;
        root.SaveXML(text, false, false);
    }
    catch (const ZeException&)
    {
    }
    return 0;
}
