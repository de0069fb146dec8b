// libFuzzer target: arbitrary bytes through the form-detecting tree loader, then the writers.
#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeXMLElement.h"

#include <cstddef>
#include <cstdint>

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
    // Whatever loads must also save, in both forms.
    try
    {
        ZeMemoryStream out;
        root.SaveToStream(out, false);
        out.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement again;
        again.LoadFromStream(out);
        ZeMemoryStream text;
        root.SaveXML(text, false, false);
    }
    catch (const ZeException&)
    {
    }
    return 0;
}
