// zerfpack: compiles a resource definition into a resource library file ("zerfpack definition.xml out.zerf").
//
// The definition is an element tree whose "resources" item lists "resource" items with "id",
// "filename" (relative to the definition's folder) and optional "compressed"; the library's index is
// the completed definition. The output is replaced only once it is complete.
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "io/resources/ZeResourceLibrary.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: zerfpack <definition.xml> <library.zerf>\n");
        return 2;
    }
    try
    {
        ZeResourceLibrary::BuildToFile(ZeString::FromUTF8(argv[1]), ZeString::FromUTF8(argv[2]));
    }
    catch (const ZeException& e)
    {
        std::fprintf(stderr, "zerfpack: %s: %s\n", argv[1], e.GetMessage().ToUTF8().c_str());
        return 1;
    }
    return 0;
}
