// libFuzzer target: arbitrary bytes as a style's definition tree. The tree is loaded in any form
// the loader knows and becomes the index of a style library whose data block is the built-in
// style's (so the "resource" items of the tree find the built-in pictures, or fail to), optionally
// with one image entry replaced by bytes of the input. The library is read as a style file is,
// given to a style, prepared, and a fixed window of the standard controls is laid out at two sizes
// with it, painted control by control, and its state saved and loaded back, on the headless window
// system. Bad definitions must end in the framework's own error (with a message), never in a
// crash, and a style must never exhaust memory.
//
// The built-in style is read from ZE_FUZZ_STYLE_FILE (a "zestyle" file, as the default build
// writes build/app/ZeVellumars/Charcoal.zestyle), else from the "zestyle" resource of the
// resource file ZE_FUZZ_RESOURCE_FILE names (build/app/zevellumareditor.zerf). The fonts a
// definition names go through fontconfig, which keeps its configuration until the process ends:
// LSAN_OPTIONS=suppressions=tests/sanitizers/lsan.supp keeps the leak check at exit from reporting it.
//
// Input: the tree's bytes, optionally followed by "\n@@image " and a resource id, a line break and
// the bytes of that resource. The resource item of that id (added when the tree has none) is
// pointed at those bytes, stored uncompressed after the built-in data block.
#include "controls/ZeStandardControls.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "fuzz/ZeFuzzSupport.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeVellumar.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
// One of each standard control, inside panels with each caption size, and frames of the kinds
// that have looks of their own.
constexpr char kLayout[] = R"(<window caption="Style" captiontype="large">
  <menubar id="Bar"><item text="File"><item text="Open"/><item text="Close"/></item><item text="Edit"/></menubar>
  <top>
    <panel id="Buttons" caption="Buttons" captiontype="small">
      <horizontal>
        <button id="Button" text="Button"/>
        <repeaterbutton id="Repeat" text="Repeat"/>
        <checkbox id="Check" text="Check" check="1"/>
        <checkbox id="Radio" text="Radio" radiobutton="1"/>
        <checkbox id="Grayed" text="Grayed" threestate="1" check="2"/>
      </horizontal>
    </panel>
    <panel id="Values" caption="Values" captiontype="normal" collapsable="1">
      <grid columns="2">
        <label text="Tracker"/>
        <tracker id="Tracker" minclientsizex="120"><value type="percents" value="0.4"/></tracker>
        <label text="Progress"/>
        <progressbar id="Progress" min="0" max="100" value="60" minclientsizex="120"/>
        <label text="Value"/>
        <valuebutton id="ValueButton"><value type="panorama" value="-0.5"/></valuebutton>
        <label text="Switcher"/>
        <switcher id="Switcher"><value type="int" min="0" max="4" value="2"/></switcher>
        <label text="Selector"/>
        <selector id="Selector"><item>First</item><item>Second</item></selector>
        <label text="Edit"/>
        <edit id="Edit" text="Text" minclientsizex="100"/>
      </grid>
    </panel>
  </top>
  <left>
    <vtracker id="VTracker" minclientsizey="100"><value type="volume" value="0.7"/></vtracker>
  </left>
  <top>
    <panel id="Dials" caption="Dials" captiontype="large">
      <horizontal>
        <knob id="Knob" label="Knob"><value type="volume" value="0.5"/></knob>
        <knob id="Bipolar" label="Pan"><value type="panorama" value="0.2"/></knob>
        <rotator id="Rotator" label="Rotator"><value type="frequency" min="10" max="100000" value="440"/></rotator>
      </horizontal>
    </panel>
  </top>
  <top>
    <tabset id="Tabs"><items><item>One</item><item>Two</item><item>Three</item></items></tabset>
  </top>
  <horizontal>
    <listbox id="List" minclientsizex="100" minclientsizey="50">
      <item>One</item><item check="1" hascheckbox="1">Two</item><item selected="1">Three</item>
      <item enabled="0">Four</item>
    </listbox>
    <treecontrol id="Tree" minclientsizex="100" minclientsizey="50">
      <item text="Root"><item text="Leaf"/><item text="Branch"><item text="Deep"/></item></item>
    </treecontrol>
    <scrollbar id="Scroll" minclientsizey="60"/>
    <display id="Display" minclientsizex="60" minclientsizey="40">
      <knob id="DisplayKnob"><value type="volume" value="0.3"/></knob>
    </display>
    <editor id="Editor" minclientsizex="60" minclientsizey="40">
      <rotator id="EditorRotator"><value type="volume" value="0.8"/></rotator>
    </editor>
    <control id="Control" minclientsizex="60" minclientsizey="40">
      <tracker id="ControlTracker"><value type="volume" value="0.1"/></tracker>
    </control>
  </horizontal>
  <bottom>
    <splitter id="Split"/>
    <zoomer id="Zoom"/>
  </bottom>
</window>)";

struct World
{
    ZeHeadlessWindowSystem system;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeXMLElement layout;
    std::vector<uint8_t> data; // the built-in style's data block
};

World* g_world = nullptr;

void Fail(const char* message)
{
    std::fprintf(stderr, "ze_style_definition_fuzz: %s\n", message);
    std::abort();
}

void LoadBuiltInStyle(ZeResourceLibrary& style)
{
    if (const char* path = std::getenv("ZE_FUZZ_STYLE_FILE"))
    {
        style.LoadFromFile(ZeString::FromUTF8(path));
        return;
    }
    if (ZeResourceLibrary::BuiltIn().HasResource(ZeString("zestyle")))
    {
        style.LoadFromStream(ZeResourceLibrary::BuiltIn().GetResource(ZeString("zestyle")).GetStream());
        return;
    }
    Fail("set ZE_FUZZ_STYLE_FILE to a style file or ZE_FUZZ_RESOURCE_FILE to the program's resource file");
}

void LayOutAndPaint(ZeControl& window, ZeSize size)
{
    window.SetSize(size);
    window.LayoutWindow();
    ze::detail::PaintFuzzSubtree(window, 0, ze::detail::FuzzPaint::Shown);
}

// A TGA header asks for up to 65535 x 65535 pixels, which the decoder sizes before it reads them:
// within the 2 GB cap of an image by design (the image target skips such inputs too), but such a
// picture only tests the allocator and the fuzzer's memory limit.
bool IsHugeTGA(const ze::detail::StyleFuzzInput& input)
{
    if (!input.hasImage || input.imageSize < 18)
        return false;
    const int64_t width = input.image[12] | (input.image[13] << 8);
    const int64_t height = input.image[14] | (input.image[15] << 8);
    return width * height > (int64_t{1} << 22);
}

// Makes, lays out, paints, saves and loads the fixed window with the style, and a pop-up menu.
void ExerciseWindow(ZeVellumar& style)
{
    auto window = std::make_unique<ZeControl>(&g_world->root, ZeString("FuzzWindow"));
    window->controlType = 2;
    window->style = &style;
    ZeControl::CreateChildren(window.get(), g_world->layout, true);
    window->ComputeMinimalSize();
    // Roomy, then as small as the style lets the window be.
    LayOutAndPaint(*window, ZeSize{1000, 700});
    LayOutAndPaint(*window, window->minimalSize);

    auto menu = std::make_unique<ZeMenu>(window.get(), ZeString("FuzzMenu"));
    menu->AddMenuItem(ZeString("Open"), 35, 1);
    menu->AddSeparator();
    menu->AddHeading(ZeString("Recent"));
    menu->AddMenuItem(ZeString("Close"), -1, 2)->SetCheck(1);
    menu->ComputeMinimalSize();
    menu->SetSize(ZeSize{160, 120});
    menu->LayoutWindow();
    ze::detail::PaintFuzzSubtree(*menu, 0, ze::detail::FuzzPaint::EvenHidden);
    menu.reset();

    ZeXMLElement state;
    window->SaveState(state);
    window->LoadState(state);
    window->LayoutWindow();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZeFont::InitializeLibrary();
    if (const char* resources = std::getenv("ZE_FUZZ_RESOURCE_FILE"))
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(resources));
    ZeRegisterStandardControls();
    g_world = new World;
    ZeResourceLibrary style;
    LoadBuiltInStyle(style);
    const ZeMemoryBlock& block = style.GetDataBlock();
    g_world->data.assign(block.GetData(), block.GetData() + block.GetSize());
    ZeMemoryStream layout;
    layout.Write(kLayout, static_cast<int64_t>(std::strlen(kLayout)));
    layout.Seek(0, ZeSeekOrigin::Begin);
    g_world->layout.LoadXML(layout);
    ZeWindowSystem::SetCurrent(&g_world->system);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ze::detail::StyleFuzzInput input = ze::detail::SplitStyleFuzzInput(data, size);
    if (IsHugeTGA(input))
        return 0;
    ZeXMLElement tree;
    if (!ze::detail::LoadStyleFuzzTree(input, tree))
        return 0;
    try
    {
        if (input.hasImage)
            ze::detail::ReplaceStyleFuzzImage(tree, input, static_cast<int64_t>(g_world->data.size()));
        ZeMemoryStream file;
        ze::detail::WriteStyleFuzzFile(tree, g_world->data, input, file);
        auto library = std::make_unique<ZeResourceLibrary>();
        library->LoadFromStream(file);
        auto style = std::make_unique<ZeVellumar>();
        style->SetDefinition(std::move(library));
        style->PrepareElements(nullptr);
        ExerciseWindow(*style);
    }
    catch (const ZeException& failure)
    {
        // The framework's own error for a definition it cannot use says what is wrong.
        if (failure.GetMessage().IsEmpty())
            Fail("a refusal without a message");
    }
    catch (const std::bad_alloc&)
    {
        // A style must not be able to exhaust memory: sizes and counts are capped by the readers.
        std::abort();
    }
    return 0;
}
