// Tests of the modulation editors' kit: without it the modulation model is headless (the plug-in
// editor's own kit makes no panel, no control and no window for the parts), with it the same
// requests make the editors' panels and windows.
#include "controls/panels/ZePanel.h"
#include "gui/ZeControl.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulationPartMaker.h"
#include "modulation/ZeModulationSources.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/editors/ZeArpEditor.h"
#include "modulation/editors/ZeModulationEditorKit.h"
#include "modulation/editors/ZeModulatorsPanel.h"
#include "modulation/editors/ZeParamLockEditor.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
/// The plug-in editor's own kit installed for the scope (as in a program that links no modulation
/// editors), and the kit installed before put back after it, whatever the test did.
class PlainKitInstalled
{
public:
    PlainKitInstalled() { ZeEditorKit::Install(&m_plain); }
    ~PlainKitInstalled() { ZeEditorKit::Install(m_previous); }
    PlainKitInstalled(const PlainKitInstalled&) = delete;
    PlainKitInstalled& operator=(const PlainKitInstalled&) = delete;

private:
    const ZeEditorKit* m_previous = ZeEditorKit::GetInstalled();
    ZePluginEditorKit m_plain;
};

/// A gain plug-in with two extra parameters and every modulation part: two modulators, two
/// multiparameters, the arpeggiator, the parameter lock and two MIDI controllers, on a null host.
struct PartsRig
{
    PartsRig()
        : plugin(new ZeGainTestPlugin(2, 2))
    {
        plugin->SetHasArpeggiator(true);
        plugin->SetHasParameterLock(true);
        plugin->SetSetupMIDIControllerCount(2);
        host = std::make_unique<ZeTestHost>(plugin, 48000.0);
        plugin->CreateModulators(2);
        plugin->Setup();
    }
    ZeGainTestPlugin* plugin;
    std::unique_ptr<ZeTestHost> host;
};

/// The six sources with settings, each asked for its panel under parent; how many made one.
int32_t CountSettingsPanels(ZeControl* parent)
{
    ZeEnvelopeSource envelope;
    ZeRandomSource random;
    ZeKeyScaleSource key;
    ZeProcessSource process;
    ZeAttackSource attack;
    ZeOscillatorSource oscillator;
    int32_t made = 0;
    for (ZeModulationSource* source :
         std::initializer_list<ZeModulationSource*>{&envelope, &random, &key, &process, &attack, &oscillator})
    {
        source->Setup(nullptr, ZeString());
        EXPECT_TRUE(source->HasEditor()) << "the source keeps its settings, only the panel is the editors'";
        std::unique_ptr<ZeControl> panel(ZePluginEditorKit::Get().CreateSettingsPanel(*source, parent));
        made += panel != nullptr ? 1 : 0;
    }
    return made;
}
} // namespace

TEST(ZeModulationPartsTest, WithoutTheModulationEditorsKitTheModulationModelIsHeadless)
{
    controlstest::StyledScope scope;
    auto window = scope.MakeWindow("Parts");
    {
        PartsRig rig;
        // After the program's start, which installed the modulation editors' kit.
        PlainKitInstalled uninstalled;
        const ZePluginEditorKit& kit = ZePluginEditorKit::Get();
        EXPECT_EQ(CountSettingsPanels(window.get()), 0);
        // A modulator's meters drop what they are fed: no page shows them.
        for (int32_t kind = 0; kind < 2; ++kind)
            EXPECT_EQ(rig.plugin->GetModulatorBank()->Get(0).GetMeterFeed(kind).GetDisplay(), nullptr);

        ZeAudioPlugin& plugin = *rig.plugin;
        ZeModulatorBank* bank = plugin.GetModulatorBank();
        ZeMultiParameterList* list = plugin.GetMultiParameters();
        ZeArp* arp = plugin.GetArp();
        ZeParamLock* lock = plugin.GetParamLock();
        ZeMIDIControllerSet* controllers = plugin.GetMIDIControllerSet();
        ASSERT_NE(bank, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(arp, nullptr);
        ASSERT_NE(lock, nullptr);
        ASSERT_NE(controllers, nullptr);

        // The parts get nothing built into the editor's panel and have no window to give or close.
        ZePanel panel(window.get(), ZeString("LFOs"), false);
        kit.CreateEditorControls(*bank, &panel, 2);
        kit.CreateEditorControls(*list, &panel, 2);
        EXPECT_EQ(panel.children.Count(), 0);
        for (ZePluginPart* part : std::initializer_list<ZePluginPart*>{bank, list, arp, lock, controllers})
        {
            EXPECT_EQ(kit.CreateDocumentedEditor(*part), nullptr);
            EXPECT_FALSE(kit.IsEditorWindowOpen(*part));
            kit.ActualiseEditorControls(*part);
            kit.DestroyEditorControls(*part);
        }
        kit.ReopenEditorWindow(*arp);
        EXPECT_EQ(ZeArpEditor::Find(arp), nullptr);
        kit.OpenSettingsWindow(*lock);
        EXPECT_EQ(ZeParamLockEditor::Find(lock), nullptr);
        // The parameter menu's "Lock" is the editors' and leaves the lock as it was.
        kit.ToggleParameterLock(*lock, plugin.GetParameterID(plugin.FindParameterObject(&rig.plugin->gain)));
        EXPECT_EQ(lock->GetLinkCount(), 0);
        EXPECT_FALSE(lock->Enabled);

        // The model's own work goes on: a block runs the modulators, and quick learn attaches the
        // parameter moved next.
        bank->Get(0).Enabled.SetOn(true);
        bank->Get(0).AddLink(plugin.FindParameterObject(&rig.plugin->gain));
        rig.host->Process(256);
        ZeMultiParameter& multi = list->Get(0);
        multi.StartQuickLearn();
        const int32_t extra = plugin.FindParameterObject(rig.plugin->extras[1]);
        plugin.ReportParameterChange(extra, 0.75);
        list->ProcessIdle();
        EXPECT_FALSE(multi.IsQuickLearning());
        ASSERT_EQ(multi.GetLinkCount(), 1);
        EXPECT_EQ(multi.GetLink(0)->GetTargetIndex(), extra);
    }

    // With the modulation editors' kit back the same requests make the editors' panels and windows.
    const ZePluginEditorKit& kit = ZePluginEditorKit::Get();
    ASSERT_NE(dynamic_cast<const ZeModulationEditorKit*>(&kit), nullptr);
    EXPECT_EQ(CountSettingsPanels(window.get()), 6);
    PartsRig rig;
    ZePanel panel(window.get(), ZeString("LFOs"), false);
    kit.CreateEditorControls(*rig.plugin->GetModulatorBank(), &panel, 2);
    EXPECT_NE(ZeModulatorsPanel::GetPanel(*rig.plugin->GetModulatorBank()), nullptr);
    EXPECT_EQ(panel.children.Count(), 1);
    ZeArp& arp = *rig.plugin->GetArp();
    std::unique_ptr<ZeControl> arpWindow(kit.CreateDocumentedEditor(arp));
    EXPECT_NE(arpWindow, nullptr);
    EXPECT_TRUE(kit.IsEditorWindowOpen(arp));
    arpWindow.reset();
    EXPECT_FALSE(kit.IsEditorWindowOpen(arp));
}

// Installing the modulation editors' kit installs the modulation library's part maker as well; a
// program without editors installs the maker itself, and its plug-ins have their parts and a
// headless editor object.
TEST(ZeModulationPartsTest, TheKitInstallsThePartMakerAndAHeadlessProgramInstallsItItself)
{
    const ZeEditorKit* previous = ZeEditorKit::GetInstalled();
    const ZePluginPartMaker* previousMaker = ZeAudioPlugin::GetPartMaker();
    ZeAudioPlugin::SetPartMaker(nullptr);
    {
        const ZeModulationEditorKit kit;
        ZeEditorKit::Install(&kit);
        EXPECT_EQ(ZeAudioPlugin::GetPartMaker(), &ZeModulationPartMaker::Get());
    }
    // The headless program: no kit, the maker set by hand.
    ZeEditorKit::Install(nullptr);
    ZeAudioPlugin::SetPartMaker(&ZeModulationPartMaker::Get());
    {
        ZeGainTestPlugin plugin(2, 2);
        plugin.CreateModulators(2);
        plugin.CreateMultiParameters(2);
        ASSERT_NE(plugin.GetModulatorBank(), nullptr);
        EXPECT_EQ(plugin.GetModulatorBank()->GetCount(), 2);
        ASSERT_NE(plugin.GetMultiParameters(), nullptr);
        EXPECT_EQ(plugin.GetMultiParameterCount(), 2);
        EXPECT_FALSE(plugin.EnsureEditor().CreateEditorWindow()) << "the editor object is the headless one";
    }
    ZeEditorKit::Install(previous);
    ZeAudioPlugin::SetPartMaker(previousMaker);
}
