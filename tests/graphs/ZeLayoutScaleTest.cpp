// Tests that a window layout file of very many sibling controls goes the whole road (element tree,
// controls made by the factory, layout, measure, paint, state save) in time near-linear in its size:
// run in a child process under a processor-time cap that kills a runaway.
#include "controls/ZeStandardControls.h"
#include "core/ZeException.h"
#include "dialogs/ZeMessageDialog.h"
#include "graphics/ZeBitmap.h"
#include "graphs/special/ZeSpecialControls.h"
#include "gui/ZeControl.h"
#include "gui/ZeStyledControlDrawer.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
using controlstest::StyledScope;

// Paints every shown control of the window alone into a bitmap of its size.
void PaintAll(ZeControl& control)
{
    const ZeSize size = control.GetShownSize();
    if (control.IsShown() && size.width > 0 && size.height > 0 && size.width <= 2048 && size.height <= 2048)
    {
        ZeBitmap bitmap(size.width, size.height);
        control.clipRect = ZeRect{0, 0, size.width - 1, size.height - 1};
        ZeStyledControlDrawer drawer(&control, control.GetPaintState());
        drawer.SetTarget(&bitmap);
        control.Paint(drawer);
    }
    for (int32_t i = 0; i < control.children.Count(); ++i)
        PaintAll(*control.children[i]);
}

// For a death test: loads a layout of count copies of the given element as siblings under a
// processor-time cap of 20 s and takes it along the whole road, the window's deletion included;
// exits 0 when the window held them all, 1 when it did not, 2 on the framework's error, 3 when the
// cap cannot be set (the cap's signal ends a runaway).
[[noreturn]] void ExitTakingSiblingsAlongTheRoad(const std::string& element, int32_t count)
{
    const rlimit seconds = {20, 20};
    if (setrlimit(RLIMIT_CPU, &seconds) != 0)
        _exit(3);
    try
    {
        StyledScope scope;
        ZeRegisterStandardDialogs();
        ZeRegisterSpecialControls();
        std::string text = "<window caption=\"Many\">";
        text.reserve(text.size() + (element.size() + 24) * static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            text += element;
        text += "</window>";
        ZeXMLElement layout;
        ZeMemoryStream stream;
        stream.AttachBuffer(reinterpret_cast<uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
        layout.LoadFromStream(stream, int64_t{1} << 26);
        auto window = std::make_unique<ZeControl>(&scope.root, ZeString("ManyWindow"));
        window->controlType = 2;
        window->style = scope.style.get();
        ZeControl::CreateChildren(window.get(), layout, true);
        window->ComputeMinimalSize();
        window->SetSize(ZeSize{640, 480});
        window->LayoutWindow();
        PaintAll(*window);
        ZeXMLElement state;
        window->SaveState(state);
        window->LoadState(state);
        const bool whole = window->children.Count() == count;
        window.reset(); // the controls and their layouts let go of each other too
        _exit(whole ? 0 : 1);
    }
    catch (const ZeException&)
    {
        _exit(2);
    }
}
} // namespace

TEST(ZeLayoutScale, AHundredThousandSiblingsGoTheWholeRoadWithinACap)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Plain controls, containers with one id for all, and value controls.
    for (const char* element : {"<button/>", "<panel id=\"P\"/>", "<knob caption=\"K\"/>"})
    {
        SCOPED_TRACE(element);
        EXPECT_EXIT(ExitTakingSiblingsAlongTheRoad(element, 100000), testing::ExitedWithCode(0), "");
    }
}
