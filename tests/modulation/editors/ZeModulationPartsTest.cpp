// Tests of the modulation editors' install: without the hooks it installs the modulation model is
// headless (no panel, no control, no window), with them the same members make the editors' panels
// and windows.
#include "modulation/editors/ZeModulationParts.h"

#include "controls/panels/ZePanel.h"
#include "gui/ZeControl.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulationSources.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/editors/ZeLFOMeters.h"
#include "modulation/editors/ZeModulatorsPanel.h"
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
/// Every editor hook of the modulation model set aside for the scope (as in a program that links
/// no modulation editors) and put back after it, whatever the test did.
class HooksUninstalled
{
public:
    HooksUninstalled()
    {
        ZeEnvelopeSource::s_makeSettingsPanel = nullptr;
        ZeRandomSource::s_makeSettingsPanel = nullptr;
        ZeNoteSource::s_makeSettingsPanel = nullptr;
        ZeProcessSource::s_makeSettingsPanel = nullptr;
        ZeAttackSource::s_makeSettingsPanel = nullptr;
        ZeOscillatorSource::s_makeSettingsPanel = nullptr;
        ZeLFOMeterFeed::s_makeMeters = nullptr;
        ZeModulatorBank::s_editorHooks = {};
        ZeMultiParameterList::s_editorHooks = {};
        ZeMultiParameter::s_editorHooks = {};
        ZeArp::s_editorHooks = {};
        ZeParamLock::s_editorHooks = {};
        ZeMIDIControllerSet::s_editorHooks = {};
    }
    ~HooksUninstalled()
    {
        ZeEnvelopeSource::s_makeSettingsPanel = m_envelope;
        ZeRandomSource::s_makeSettingsPanel = m_random;
        ZeNoteSource::s_makeSettingsPanel = m_note;
        ZeProcessSource::s_makeSettingsPanel = m_process;
        ZeAttackSource::s_makeSettingsPanel = m_attack;
        ZeOscillatorSource::s_makeSettingsPanel = m_oscillator;
        ZeLFOMeterFeed::s_makeMeters = m_meters;
        ZeModulatorBank::s_editorHooks = m_bank;
        ZeMultiParameterList::s_editorHooks = m_list;
        ZeMultiParameter::s_editorHooks = m_multi;
        ZeArp::s_editorHooks = m_arp;
        ZeParamLock::s_editorHooks = m_lock;
        ZeMIDIControllerSet::s_editorHooks = m_controllers;
    }
    HooksUninstalled(const HooksUninstalled&) = delete;
    HooksUninstalled& operator=(const HooksUninstalled&) = delete;

private:
    ZeSettingsPanelMaker<ZeEnvelopeSource> m_envelope = ZeEnvelopeSource::s_makeSettingsPanel;
    ZeSettingsPanelMaker<ZeRandomSource> m_random = ZeRandomSource::s_makeSettingsPanel;
    ZeSettingsPanelMaker<ZeNoteSource> m_note = ZeNoteSource::s_makeSettingsPanel;
    ZeSettingsPanelMaker<ZeProcessSource> m_process = ZeProcessSource::s_makeSettingsPanel;
    ZeSettingsPanelMaker<ZeAttackSource> m_attack = ZeAttackSource::s_makeSettingsPanel;
    ZeSettingsPanelMaker<ZeOscillatorSource> m_oscillator = ZeOscillatorSource::s_makeSettingsPanel;
    std::unique_ptr<ZeLFOMeterFeed> (*m_meters)() = ZeLFOMeterFeed::s_makeMeters;
    ZeModulatorBank::EditorHooks m_bank = ZeModulatorBank::s_editorHooks;
    ZeMultiParameterList::EditorHooks m_list = ZeMultiParameterList::s_editorHooks;
    ZeMultiParameter::EditorHooks m_multi = ZeMultiParameter::s_editorHooks;
    ZeArp::EditorHooks m_arp = ZeArp::s_editorHooks;
    ZeParamLock::EditorHooks m_lock = ZeParamLock::s_editorHooks;
    ZeMIDIControllerSet::EditorHooks m_controllers = ZeMIDIControllerSet::s_editorHooks;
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
        std::unique_ptr<ZeControl> panel(source->CreateSettingsPanel(parent));
        made += panel != nullptr ? 1 : 0;
    }
    return made;
}
} // namespace

TEST(ZeModulationPartsTest, WithoutTheEditorHooksTheModulationModelIsHeadless)
{
    controlstest::StyledScope scope;
    auto window = scope.MakeWindow("Parts");
    {
        PartsRig rig;
        // After the host's entry, which installs the editors.
        HooksUninstalled uninstalled;
        EXPECT_EQ(CountSettingsPanels(window.get()), 0);
        // A modulator's meters drop what they are fed.
        const std::unique_ptr<ZeLFOMeterFeed> meters = ZeMakeLFOMeters();
        ASSERT_NE(meters, nullptr);
        EXPECT_EQ(dynamic_cast<ZeLFOMeters*>(meters.get()), nullptr);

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

        // The parts build nothing into the editor's panel and have no window to give or close.
        ZePanel panel(window.get(), ZeString("LFOs"), false);
        bank->CreateEditorControls(&panel, 2);
        list->CreateEditorControls(&panel, 2);
        EXPECT_EQ(panel.children.Count(), 0);
        for (ZePluginPart* part : std::initializer_list<ZePluginPart*>{bank, list, arp, lock, controllers})
        {
            EXPECT_EQ(part->CreateDocumentedEditor(), nullptr);
            EXPECT_FALSE(part->IsEditorWindowOpen());
            part->ActualiseEditorControls();
            part->DestroyEditorControls();
        }
        EXPECT_EQ(arp->ToggleEditor(false), nullptr);
        EXPECT_EQ(lock->OpenEditor(false), nullptr);
        // The parameter menu's "Lock" is the editors' and leaves the lock as it was.
        lock->ToggleParameterLock(plugin.GetParameterID(plugin.FindParameterObject(&rig.plugin->gain)));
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

    // With the hooks back the same members make the editors' panels and windows.
    EXPECT_EQ(CountSettingsPanels(window.get()), 6);
    PartsRig rig;
    ZePanel panel(window.get(), ZeString("LFOs"), false);
    rig.plugin->GetModulatorBank()->CreateEditorControls(&panel, 2);
    EXPECT_NE(ZeModulatorsPanel::GetPanel(*rig.plugin->GetModulatorBank()), nullptr);
    EXPECT_EQ(panel.children.Count(), 1);
    ZeArp& arp = *rig.plugin->GetArp();
    std::unique_ptr<ZeControl> arpWindow(arp.CreateDocumentedEditor());
    EXPECT_NE(arpWindow, nullptr);
    EXPECT_TRUE(arp.IsEditorWindowOpen());
    arpWindow.reset();
    EXPECT_FALSE(arp.IsEditorWindowOpen());
}
