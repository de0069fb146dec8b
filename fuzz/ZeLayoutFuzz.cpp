// libFuzzer target: arbitrary bytes as a window's layout file. The element tree is loaded in any
// form the loader knows, the window's controls are made from it by the control factory with every
// standard, dialog, special and envelope-graph control registered, and the window is laid out,
// measured, painted control by control and its state saved, on the headless window system. Bad
// layouts must end in the framework's own error, never in a crash.
#include "controls/ZeStandardControls.h"
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "dialogs/ZeMessageDialog.h"
#include "fuzz/ZeFuzzSupport.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/special/ZeSpecialControls.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeVellumar.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
struct World
{
    ZeHeadlessWindowSystem system;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeVellumar> style;
};

World* g_world = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZeFont::InitializeLibrary();
    if (const char* resources = std::getenv("ZE_FUZZ_RESOURCE_FILE"))
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(resources));
    ZeRegisterStandardControls();
    ZeRegisterStandardDialogs();
    ZeRegisterSpecialControls();
    ZeRegisterEnvelopeGraph();
    g_world = new World;
    g_world->style = std::make_unique<ZeVellumar>();
    g_world->style->PrepareElements(nullptr);
    ZeWindowSystem::SetCurrent(&g_world->system);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZeXMLElement layout;
    {
        // The stream only reads the borrowed bytes.
        ZeMemoryStream stream;
        stream.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
        try
        {
            layout.LoadFromStream(stream, int64_t{1} << 24);
        }
        catch (const ZeException&)
        {
            return 0;
        }
    }
    auto window = std::make_unique<ZeControl>(&g_world->root, ZeString("FuzzWindow"));
    window->controlType = 2;
    window->style = g_world->style.get();
    try
    {
        ZeControl::CreateChildren(window.get(), layout, true);
        window->ComputeMinimalSize();
        window->SetSize(ZeSize{640, 480});
        window->LayoutWindow();
        ze::detail::PaintFuzzSubtree(*window, 0, ze::detail::FuzzPaint::Shown);
        ZeXMLElement state;
        window->SaveState(state);
        window->LoadState(state);
    }
    catch (const ZeException&)
    {
        // The framework's own error for a layout it cannot use.
    }
    catch (const std::bad_alloc&)
    {
        // A layout must not be able to exhaust memory: sizes and counts are capped by the readers.
        std::abort();
    }
    return 0;
}
