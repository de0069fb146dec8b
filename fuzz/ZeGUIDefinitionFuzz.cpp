// libFuzzer target: arbitrary bytes as the "plugin.xml" of a custom plug-in's data folder, read by
// ZeCustomPlugin::LoadDefinition as the custom plug-in window reads it, then built into a custom
// editor by ZeCustomEditor::LoadGUIDefinition (the root's GUI, its variants, preset IDs and
// controls), and, when the tree has a "GUI" element as a device file has, that element or each of
// its tabs built into editors of their own as a device panel builds them. Every GUI that loads is
// fitted and placed at two sizes and painted control by control, on the headless window system.
//
// A file that does not load must fail with the framework's own error and leave the definition as it
// was; a GUI that does not build must fail with a message and leave the GUI shown before (a small
// GUI of two knobs and an analyzer, built first) as it was, its analyzer still fed.
//
// The plug-in is a gain effect of this file with eight multiparameters and a parameter lock. Its
// data folder (one temporary folder of the process, which HOME also points at) holds the images
// the authored definitions name: "panel" 400 x 200, a two-frame "knob" strip, "thumb" and "button".
// The fonts a text control names go through fontconfig, which keeps its configuration until the
// process ends (suppressed below).
//
// The custom GUI designer exports a project with an item of every kind into the data folder on
// start, so that its definition finds its images there; set ZE_GUI_DEFINITION_FUZZ_SEEDS to a folder
// to have that definition written there too (the seed "designer.xml" of fuzz/corpus/guidefinition).
#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/ZeString.h"
#include "customgui/ZeCustomGUIKit.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "customgui/runtime/ZeCustomEditor.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "fuzz/ZeFuzzSupport.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulatorBank.h"
#include "platform/ZeMessageBox.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/parameters/ZeParameter.h"
#include "style/ZeVellumar.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
/// Aborts with the line of the check that failed.
void Check(bool condition, int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "ZeGUIDefinitionFuzz.cpp:%d: check failed\n", line);
    std::abort();
}

void IgnoreBox(const ZeMessageBoxRequest&)
{
}

int32_t AnswerNone(const ZeMessageBoxRequest&)
{
    return -1;
}

/// A host that takes no gestures, values or requests.
class FuzzHost : public ZeAudioPluginInterface
{
public:
    void HostBeginEdit(int32_t) override {}
    void HostAutomate(int32_t, double) override {}
    void HostEndEdit(int32_t) override {}
};

/// A stereo gain with eight multiparameters, as a small custom plug-in has.
class FuzzPlugin : public ZeAudioPlugin
{
public:
    FuzzPlugin()
    {
        SetBusCounts(1, 1);
        m_multiParameterCount = 8;
        SetSetupMIDIControllerCount(0);
        SetHasParameterLock(false);
        SetOffersDevices(false);
        gain.Initialize(this, ZeString("Gain"), ZeString(), ZeString());
        mix.SetupRange(this, ZeString("Mix"), ZeString(), ZeString(), 0.0, 1.0, 1.0);
    }
    ~FuzzPlugin() override { ClearParameters(); }

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        const auto factor = static_cast<float>(mix.GetValue());
        for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
            for (int32_t k = 0; k < n; ++k)
                outputs[c][k] = inputs[c][k] * factor;
    }

    ZeDecibelParameter gain;
    ZeDoubleParameter mix{ZeDoubleLaw::Percent};
};

// The GUI every editor shows before the fuzzed one: two knobs and an analyzer on the panel.
constexpr char kShownGUI[] = R"(<plugin Background="panel">
  <control type="analyzer" pos="0,0" size="100,50" source="1"/>
  <control target="1" pos="100,100" image="knob" count="2" sortindex="5"/>
  <control target="2" pos="200,40" image="knob" count="2" followprevctrl="1"/>
</plugin>)";

struct World
{
    ZeHeadlessWindowSystem system;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeVellumar> style;
    std::string folder;
    ZeXMLElement shownGUI;
};

World* g_world = nullptr;

/// The plug-in on its host at 48 kHz stereo, its custom plug-in reading the data folder, and a
/// window for its editors.
struct Rig
{
    Rig()
    {
        plugin->SetHostChannelCount(2);
        host.AttachPlugin(plugin, ZeString("Fuzz"));
        host.SetSampleRate(48000.0);
        host.SetChannelCounts(2, 2);
        host.ApplyChannelConfiguration(false);
        plugin->Setup();
        plugin->CreateParamLock();
        ZeCustomPlugin::Of(*plugin).LoadFolderImages(ZeString::FromUTF8(g_world->folder), true);
        window->controlType = 2;
        window->style = g_world->style.get();
    }
    ~Rig()
    {
        // The editors go before the plug-in they are bound to.
        window.reset();
    }

    FuzzHost host;
    FuzzPlugin* plugin = new FuzzPlugin();
    std::unique_ptr<ZeControl> window = std::make_unique<ZeControl>(&g_world->root, ZeString("FuzzWindow"));
};

/// The tree in the uncompressed binary form, as bytes to compare.
std::string TreeBytes(const ZeXMLElement& tree)
{
    ZeMemoryStream stream;
    tree.SaveToStream(stream, false);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

/// What an editor shows: its controls and their design rectangles, and the display slots of the
/// custom plug-in that feed its analyzers and tuners.
struct Shown
{
    std::vector<std::pair<const ZeControl*, ZeRect>> controls;
    std::vector<const void*> displays;
    uint8_t displaysPresent = 0;

    Shown(const ZeCustomEditor& editor, const ZeCustomPlugin& custom)
    {
        for (const ZeCustomGUILayoutRecord& record : editor.GetLayoutRecords())
            controls.emplace_back(record.control, record.design);
        for (const ZeControl* child : editor.children)
            controls.emplace_back(child, ZeRect{});
        for (int32_t i = 0; i < ZeCustomPlugin::kDisplaySlots; ++i)
        {
            displays.push_back(custom.analyzerSlots[i].get());
            displays.push_back(custom.tunerSlots[i].get());
        }
        displaysPresent = custom.displaysPresent;
    }
    bool operator==(const Shown& other) const
    {
        return controls == other.controls && displays == other.displays && displaysPresent == other.displaysPresent;
    }
};

// Fits and places the GUI for a size offered, then paints it.
void FitAndPaint(ZeCustomEditor& editor, ZeSize offered)
{
    editor.size = offered;
    editor.UpdateClipRect();
    ze::detail::PaintFuzzSubtree(editor, 0, ze::detail::FuzzPaint::Shown);
}

/// An editor that shows the small GUI (nothing when the root's preset IDs refuse it).
ZeCustomEditor* MakeEditor(Rig& rig)
{
    auto* editor = new ZeCustomEditor(rig.window.get(), ZeString("CustomGUI"), rig.plugin, true);
    try
    {
        editor->LoadGUIDefinition(&g_world->shownGUI);
    }
    catch (const ZeException&)
    {
        // The custom plug-in's root holds preset IDs that the loader refuses with any GUI.
    }
    return editor;
}

/// Builds the element (null: the root) into the editor: a GUI that fails must leave the one shown
/// before, a GUI that builds is fitted and painted.
void BuildEditor(Rig& rig, ZeCustomEditor& editor, ZeXMLElement* element)
{
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(*rig.plugin);
    const Shown before(editor, custom);
    try
    {
        editor.LoadGUIDefinition(element);
    }
    catch (const ZeException& error)
    {
        // The loader's own message, and the GUI shown before stays, its displays fed as before.
        Check(!error.GetMessage().IsEmpty());
        Check(Shown(editor, custom) == before);
        return;
    }
    FitAndPaint(editor, ZeSize{640, 480});
    FitAndPaint(editor, ZeSize{97, 61});
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void SaveImage(const char* name, ZeBitmap& bitmap)
{
    bitmap.SavePNGFile(ZeString::FromUTF8(g_world->folder + "/" + name));
}

void SaveFilledImage(const char* name, int32_t width, int32_t height, ZeColor color)
{
    ZeBitmap bitmap(width, height);
    bitmap.Fill(color);
    SaveImage(name, bitmap);
}

/// The designer's export of a project with an item of each kind into the device folder (throws
/// what the export throws).
void ExportProject(const std::string& device, const std::vector<const char*>& kinds)
{
    ZeCustomGUI project;
    project.settings.output = ZeString("Fuzz.device");
    project.deviceFolder = ZeString::FromUTF8(device);
    project.background = ZeBitmap(40, 20);
    project.background.Fill(ZeColor::FromRGBA(40, 60, 90));
    int32_t n = 0;
    for (const char* kind : kinds)
    {
        ZeCustomGUIItem* item = project.AddItem(ZeCustomGUIItem::Create(ZeString::FromLatin1(kind)));
        item->name = ZeString::FromLatin1(kind);
        item->target = n % 8;
        item->target2 = (n + 1) % 8;
        item->x = 2 * n;
        item->y = n++;
    }
    project.Export();
}

/// The designer's export of a project with an item of every kind that exports without a template
/// collection (there is none here), each on a multiparameter of its own, into a device folder of the data folder; its
/// images are copied into the data folder, so that the exported definition finds them there, and with seeds the
/// definition is written there as XML text.
void ExportDesignerGUI(const char* seeds)
{
    const std::string device = g_world->folder + "/device";
    ZeFile::CreatePath(ZeString::FromUTF8(device));
    Check(WriteFile(device + "/Fuzz.device", reinterpret_cast<const uint8_t*>("<device/>"), 9));
    std::vector<const char*> kinds;
    for (const char* kind : {"Analyzer", "Button", "Image", "Knob", "Menu", "Meter", "Needle", "Order", "Panel",
                             "Selector", "Slider", "Text", "Tuner", "Units", "XYPad"})
    {
        try
        {
            ExportProject(device, {kind});
            kinds.push_back(kind);
        }
        catch (const ZeException&)
        {
            // A kind that needs a template collection.
        }
    }
    ExportProject(device, kinds);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(device + "/.Fuzz", error))
        std::filesystem::copy_file(entry.path(), g_world->folder + "/" + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    if (seeds != nullptr)
    {
        ZeXMLElement exported;
        exported.LoadFromFile(ZeString::FromUTF8(device + "/Fuzz.xml"));
        exported.SaveXMLToFile(ZeString::FromUTF8(std::string(seeds) + "/designer.xml"), false);
    }
}
} // namespace

// Fontconfig keeps its configuration for the life of the process (the faces are looked up through
// it): not a leak of a run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZeMessageBox::SetHook(&IgnoreBox);
    ZeMessageBox::SetQuestionHook(&AnswerNone);
    char pattern[] = "/tmp/ze_gui_definition_fuzz_XXXXXX";
    Check(mkdtemp(pattern) != nullptr);
    setenv("HOME", pattern, 1);
    unsetenv("XDG_DATA_HOME");
    ZeFont::InitializeLibrary();
    if (const char* resources = std::getenv("ZE_FUZZ_RESOURCE_FILE"))
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(resources));
    // The program's one editor kit: the custom GUI's, over the hosting and modulation editors.
    static const ZeCustomGUIKit kit;
    ZeEditorKit::Install(&kit);
    g_world = new World;
    g_world->folder = pattern;
    // A run that ends normally takes its folder with it; one that fails leaves it to be looked into.
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove_all(g_world->folder, error);
        });
    g_world->style = std::make_unique<ZeVellumar>();
    g_world->style->PrepareElements(nullptr);
    ZeWindowSystem::SetCurrent(&g_world->system);

    SaveFilledImage("panel.png", 400, 200, ZeColor::FromRGBA(40, 60, 90));
    ZeBitmap knob(40, 80);
    knob.Fill(ZeColor::FromRGBA(220, 130, 40));
    for (int32_t i = 40 * 40; i < 40 * 80; ++i)
        knob.GetPixels()[i] = ZeColor::FromRGBA(120, 190, 240).ToUInt32();
    SaveImage("knob.png", knob);
    SaveFilledImage("thumb.png", 20, 10, ZeColor::FromRGBA(230, 230, 230));
    SaveFilledImage("button.png", 30, 40, ZeColor::FromRGBA(90, 200, 90));

    ZeMemoryStream shown;
    shown.Write(kShownGUI, static_cast<int64_t>(std::strlen(kShownGUI)));
    shown.Seek(0, ZeSeekOrigin::Begin);
    g_world->shownGUI.LoadXML(shown);
    try
    {
        ExportDesignerGUI(std::getenv("ZE_GUI_DEFINITION_FUZZ_SEEDS"));
    }
    catch (const ZeException& error)
    {
        std::fprintf(stderr, "ze_gui_definition_fuzz: the designer's export failed: %s\n",
                     error.GetMessage().ToUTF8().c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Check(WriteFile(g_world->folder + "/plugin.xml", data, size));
    Rig rig;
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(*rig.plugin);
    custom.root.Assign(g_world->shownGUI);
    const std::string definition = TreeBytes(custom.root);
    // The custom plug-in window's editor shows the GUI of the definition in use.
    ZeCustomEditor* window = MakeEditor(rig);
    try
    {
        try
        {
            custom.LoadDefinition(ZeString::FromUTF8(g_world->folder));
        }
        catch (const ZeException&)
        {
            // The framework's own error: the definition in use stays.
            Check(TreeBytes(custom.root) == definition);
            return 0;
        }
        custom.ApplyLimits(*rig.plugin);
        BuildEditor(rig, *window, nullptr);
        // A device file's GUI: the element itself, or one editor per tab when it has two or more.
        if (ZeXMLElement* gui = custom.root.FindSubItem(ZeString("GUI")))
        {
            std::vector<ZeXMLElement*> tabs;
            for (ZeXMLElement* sub = gui->GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
                if (sub->GetName().EqualsNoCase(ZeString("tab")))
                    tabs.push_back(sub);
            if (tabs.size() < 2)
                BuildEditor(rig, *MakeEditor(rig), tabs.empty() ? gui : tabs[0]);
            else
                for (ZeXMLElement* tab : tabs)
                    BuildEditor(rig, *MakeEditor(rig), tab);
        }
    }
    catch (const std::bad_alloc&)
    {
        // A definition must not be able to exhaust memory: the readers cap sizes and counts.
        std::abort();
    }
    return 0;
}
