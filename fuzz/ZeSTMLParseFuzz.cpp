// libFuzzer target: arbitrary bytes as STML rich text, parsed and dumped.
#include "core/ZeException.h"
#include "drawing/ZeSTMLDocument.h"
#include "io/ZeMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream only reads the borrowed bytes.
    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    ZeSTMLDocument document;
    try
    {
        document.ParseStream(stream);
    }
    catch (const ZeException&)
    {
    }
    // Whatever was built before a refusal stays a well-formed tree.
    const std::string tree = document.DumpTree();
    return tree.empty() ? 1 : 0;
}
