// Loading a custom GUI of 60 knobs with its images (a 1200 by 600 background and a 64-frame knob
// strip, written as PNG files of the GUI's folder) to the first painted frame: the folder's images
// read, the definition loaded, the controls placed at the editor's scale and everything painted.
// Budget 200 ms; each run reports budget / time as "budget_ratio".
#include "bench/ZePluginBenchSupport.h"
#include "controls/ZeStandardControls.h"
#include "core/files/ZeFile_Internal.h"
#include "customgui/runtime/ZeCustomEditor.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulatorBank.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/ZeParameter.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace
{
// The world's constructor prepares everything untimed: the headless GUI, a plug-in with 60
// multiparameters, two PNG files and an XML tree that names these files without their extension. A
// timed round reads the folder into the plug-in, lets a new editor load the tree, places the
// controls, then paints editor and children. The images must be read and the controls placed
// before painting, as the bitmaps of the children take the sizes they have by then. World, XML
// tree and target frame are shared by the rounds, the editor is not.
constexpr int32_t kCustomGUIControls = 60;

class CustomGUIBenchPlugin : public ZeAudioPlugin
{
public:
    CustomGUIBenchPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        // One multiparameter for each control, so the targets 1 to 60 of the definition match the
        // count.
        m_multiParameterCount = kCustomGUIControls;
    }
    ~CustomGUIBenchPlugin() override { ClearParameters(); }
    void ProcessBasicPlugin(float**, float**, int32_t) override {}
};

/// Ten rows of six knobs over the background.
void BuildCustomGUIDefinition(ZeXMLElement& gui)
{
    gui.SetAttribute(ZeHashedString("Background"), ZeVariant(ZeString("benchpanel")));
    for (int32_t i = 0; i < kCustomGUIControls; ++i)
    {
        ZeXMLElement* control = gui.AddSubItem(ZeString("control"));
        control->SetAttribute(ZeHashedString("target"), ZeVariant(ZeString::FromInteger(i + 1)));
        // Six knobs to a row, as text "x,y" in background pixels: i = 59 gives column 5 and row 9,
        // so "970,532". A 48 pixel knob there ends at 1017 and 579, inside 1200 by 600.
        ZeString pos = ZeString::FromInteger(20 + (i % 6) * 190);
        pos.Append(ZeString(","));
        pos.Append(ZeString::FromInteger(10 + (i / 6) * 58));
        control->SetAttribute(ZeHashedString("pos"), ZeVariant(pos));
        control->SetAttribute(ZeHashedString("image"), ZeVariant(ZeString("benchknob")));
        // Must equal the number of 48 pixel frames in benchknob.png, which is 48 * 64 = 3072
        // pixels high.
        control->SetAttribute(ZeHashedString("count"), ZeVariant(int32_t{64}));
    }
}

struct CustomGUIBenchWorld
{
    ZeTestTempFolder home;
    // Reads the path of home, so it has to be declared after it; members go in reverse order, so
    // the variable is undone before the folder.
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ZeTestTempFolder images;
    ZeWindowsModule module;
    zebench::NullHost host;
    CustomGUIBenchPlugin* plugin = nullptr;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeXMLElement gui{ZeString("GUI")};

    CustomGUIBenchWorld()
    {
        // The member initialisers have already set HOME at this point, so paths looked up from
        // here on start from the private folder.
        ze::detail::ResetSpecialPathCache();
        ZeFont::InitializeLibrary();
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
        module.InitializeGUI(nullptr, nullptr, std::make_unique<ZeHeadlessWindowSystem>());
        plugin = new CustomGUIBenchPlugin();
        zebench::AttachForBench(host, plugin);
        plugin->Setup();
        ZeBitmap background(1200, 600);
        background.Fill(ZeColor::FromRGBA(40, 60, 90));
        background.SavePNGFile(ZeString::FromUTF8(images.Path() + "/benchpanel.png"));
        ZeBitmap knob(48, 48 * 64);
        ZeDrawerToZeBitmap drawer(&knob);
        drawer.SetClipRect(ZeRect{0, 0, 47, 48 * 64 - 1});
        // Radius 22 around the middle of a frame leaves a margin: frame 1 covers rows 48 to 95 and
        // its disc about 50 to 94. The red value k * 4 ends at 252, which still fits a byte.
        for (int32_t k = 0; k < 64; ++k)
            drawer.FillCircle(ZePoint{24, k * 48 + 24}, 22, ZeColor::FromRGBA(static_cast<uint8_t>(k * 4), 120, 200),
                              BlendMode::Copy);
        knob.SavePNGFile(ZeString::FromUTF8(images.Path() + "/benchknob.png"));
        BuildCustomGUIDefinition(gui);
    }
    ~CustomGUIBenchWorld()
    {
        module.CloseZeWindows();
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
        ze::detail::ResetSpecialPathCache();
    }
};

// Read the images, load the GUI, place it at 75 % and paint the editor and every knob once.
void ZeCustomGUILoad60ToFirstFrame(benchmark::State& state)
{
    CustomGUIBenchWorld world;
    ZeBitmap frame(900, 450);
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        world.plugin->AdoptCustomPlugin(nullptr, nullptr);
        ZeCustomPlugin::Of(*world.plugin).LoadFolderImages(ZeString::FromUTF8(world.images.Path()));
        ZeCustomEditor editor(&world.root, ZeString("CustomGUI"), world.plugin, true);
        editor.LoadGUIDefinition(&world.gui);
        // 900 by 450 is 0.75 of the 1200 by 600 background in both directions, and equals the size
        // of the frame bitmap. Rectangles include their last pixel, hence 899 and 449 in the clip.
        editor.size = ZeSize{900, 450};
        editor.PlaceControls(editor.ComputePlacement(editor.size, editor.size));
        editor.clipRect = ZeRect{0, 0, 899, 449};
        ZeStyledControlDrawer drawer(&editor, editor.GetPaintState());
        drawer.SetTarget(&frame);
        editor.Paint(drawer);
        for (ZeControl* child : editor.children)
        {
            // Each knob is painted in its own coordinates into a bitmap of its own and is not
            // blended into the frame; a child 36 pixels wide gets the clip 0 to 35.
            child->clipRect = ZeRect{0, 0, child->size.width - 1, child->size.height - 1};
            ZeBitmap part(child->size.width, child->size.height);
            ZeStyledControlDrawer childDrawer(child, child->GetPaintState());
            childDrawer.SetTarget(&part);
            child->Paint(childDrawer);
            benchmark::DoNotOptimize(part.GetPixels());
        }
        benchmark::DoNotOptimize(frame.GetPixels());
        // Taken while the editor still exists, so its destruction at the end of the round counts
        // in the library's own time but not in the ratio.
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double each = total / static_cast<double>(state.iterations());
    // Above 1 is within the budget: a mean of 50 ms gives 4, one of 400 ms gives 0.5. A zero mean
    // reports 0 instead of dividing.
    state.counters["budget_ratio"] = each > 0.0 ? 200.0 / each : 0.0;
}
BENCHMARK(ZeCustomGUILoad60ToFirstFrame)->Unit(benchmark::kMillisecond);
} // namespace
