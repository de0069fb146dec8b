// A small program with its own module, run by the resource-file tests: it reports the entries of
// the built-in resource library that its module loaded at start-up.
#include "core/module/ZeModule.h"
#include "core/module/ZeWinMain.h"
#include "io/resources/ZeResourceLibrary.h"

#include <cstdio>
#include <string>

namespace
{
class ProbeModule : public ZeModule
{
public:
    int32_t Main() override
    {
        ZeResourceLibrary& library = ZeResourceLibrary::BuiltIn();
        std::printf("ENTRIES %d\n", library.GetEntryCount());
        for (int32_t i = 0; i < library.GetEntryCount(); ++i)
        {
            ZeResourceEntry& entry = library.GetEntry(i);
            ZeStream& stream = entry.GetStream();
            std::string content;
            char piece[256];
            for (int64_t got; (got = stream.Read(piece, sizeof piece)) > 0;)
                content.append(piece, static_cast<size_t>(got));
            std::printf("RESOURCE %s %s\n", entry.GetName().ToUTF8().c_str(), content.c_str());
        }
        std::fflush(stdout);
        return 7;
    }
};
} // namespace

std::unique_ptr<ZeModule> CreateApplicationModule(const ZeString& name)
{
    auto module = std::make_unique<ProbeModule>();
    module->SetName(name);
    return module;
}

int main(int argc, char** argv)
{
    ZeResourceLibrary::InstallBuiltIn();
    return ZeWinMainGuarded(argc, argv);
}
