// The plug-in's upkeep of the links of its parts: targets found again by name when the host list
// is built again (and the failure on a busy link list), the refresh of the link owners, the
// multiparameters' formulas compiled again, their values given back by their targets, the
// running modulators' step at the set-up, and a load that waits for a busy link list.
#include "core/ZeException.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/midi/ZeMIDIController.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace
{
/// A gain plug-in with three plain parameters ("1" to "3"), two multiparameters, one modulator, a
/// parameter lock and two MIDI controllers, on a null host.
struct LinkRig
{
    LinkRig()
        : plugin(new ZeGainTestPlugin(3, 2))
    {
        plugin->SetHasParameterLock(true);
        plugin->SetSetupMIDIControllerCount(2);
        host = std::make_unique<ZeTestHost>(plugin, 48000.0);
        plugin->CreateModulators(1);
        plugin->Setup();
        target = plugin->FindParameterIndex(ZeString("2"));
    }
    ZeMultiParameter& Multi(int32_t i) { return *ZePluginModulation(*plugin).GetMultiParameter(i); }
    ZeLFO& Lfo() { return *ZePluginModulation(*plugin).GetModulator(0); }
    ZeMIDIController& Controller(int32_t i) { return plugin->GetMIDIControllerSet()->GetController(i); }
    /// Links every holder to "2": a multiparameter, the modulator, the lock and the first controller.
    void LinkAll()
    {
        Multi(0).AddLink(target);
        Lfo().AddLink(target);
        plugin->GetParamLock()->Lock(target);
        Controller(0).Assign(0, ZeString("2"), 0.0, 1.0);
    }
    /// Every cached index pointed elsewhere; the names stay.
    void Scramble()
    {
        Multi(0).GetLink(0)->SetTargetIndex(0);
        Lfo().GetLink(0)->SetTargetIndex(0);
        plugin->GetParamLock()->GetLink(0)->SetTargetIndex(0);
        Controller(0).targetIndex = 0;
        Controller(1).targetIndex = 0;
    }
    int32_t Index(const char* name) { return plugin->FindParameterIndex(ZeString::FromUTF8(name)); }
    double Value(const char* name) { return plugin->GetRecord(Index(name))->parameter->GetNormalisedValue(); }
    void SetValue(const char* name, double value) { plugin->SetParameterValue(Index(name), value); }

    ZeGainTestPlugin* plugin;
    std::unique_ptr<ZeTestHost> host;
    int32_t target = -1;
};
} // namespace

TEST(ZeAudioPluginLinksTest, EveryLinkFindsItsTargetByNameWhenTheListIsBuiltAgain)
{
    LinkRig rig;
    ASSERT_GT(rig.target, 0);
    rig.LinkAll();
    rig.Scramble();
    // The editors' "rebuild the parameter list" path: the indices follow the names.
    rig.plugin->RebuildParameterSet();
    EXPECT_EQ(rig.Multi(0).GetLink(0)->GetTargetIndex(), rig.target);
    EXPECT_EQ(rig.Lfo().GetLink(0)->GetTargetIndex(), rig.target);
    EXPECT_EQ(rig.plugin->GetParamLock()->GetLink(0)->GetTargetIndex(), rig.target);
    EXPECT_EQ(rig.Controller(0).targetIndex, rig.target);
    EXPECT_EQ(rig.Controller(1).targetIndex, -1) << "a controller without a parameter name stays unassigned";
    EXPECT_TRUE(rig.plugin->IsParameterTargeted(rig.plugin->GetRecord(rig.target)->parameter));
}

TEST(ZeAudioPluginLinksTest, ABusyLinkListStopsTheResolutionAfterTheListsBeforeIt)
{
    LinkRig rig;
    rig.LinkAll();
    rig.Scramble();
    {
        ZeLockHeldElsewhere held(rig.Lfo().GetLock());
        try
        {
            rig.plugin->ResolveParameterLinks();
            ADD_FAILURE() << "no failure";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage(), ZeString("Could not acquire lock."));
        }
        EXPECT_FALSE(held.Finish()) << "the resolution waited for the lock";
    }
    // The multiparameters come first and stay resolved; the modulator and what follows it do not.
    EXPECT_EQ(rig.Multi(0).GetLink(0)->GetTargetIndex(), rig.target);
    EXPECT_EQ(rig.Lfo().GetLink(0)->GetTargetIndex(), 0);
    EXPECT_EQ(rig.Controller(0).targetIndex, 0);
    rig.plugin->ResolveParameterLinks();
    EXPECT_EQ(rig.Lfo().GetLink(0)->GetTargetIndex(), rig.target);
    EXPECT_EQ(rig.Controller(0).targetIndex, rig.target);
}

TEST(ZeAudioPluginLinksTest, RefreshingTheLinkOwnersDropsTheirSwitchedOffLinks)
{
    LinkRig rig;
    const int32_t other = rig.plugin->FindParameterIndex(ZeString("3"));
    rig.Multi(0).Name = ZeString("Tone");
    rig.Multi(0).AddLink(rig.target);
    rig.Multi(0).AddLink(other)->m_enabled = false;
    rig.Lfo().AddLink(rig.target)->m_enabled = false;
    rig.Lfo().AddLink(other);
    rig.plugin->RefreshLinkOwners();
    ASSERT_EQ(rig.Multi(0).GetLinkCount(), 1);
    EXPECT_EQ(rig.Multi(0).GetLink(0)->GetTargetIndex(), rig.target);
    ASSERT_EQ(rig.Lfo().GetLinkCount(), 1);
    EXPECT_EQ(rig.Lfo().GetLink(0)->GetTargetIndex(), other);
}

TEST(ZeAudioPluginLinksTest, TheFormulasOfALoadAreBoundToTheLoadedMultiparameters)
{
    LinkRig rig;
    // The second multiparameter's link reads the first one's value: it follows the first.
    rig.Multi(1).Name = ZeString("Follower");
    ZeParameterLink* link = rig.Multi(1).AddLink(rig.target);
    link->m_expression.SetEnabled(true);
    link->m_expression.SetExpression(ZeString("mp1"));
    rig.Multi(1).RegisterExpressionDependencies();
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    rig.plugin->StoreSettings(save, true, false);

    rig.Multi(0).ClearDependents();
    ZeStoreContext load{0, &tree};
    rig.plugin->StoreSettings(load, true, false);
    ASSERT_EQ(rig.Multi(1).GetLinkCount(), 1);
    EXPECT_EQ(rig.Multi(1).GetLink(0)->m_expression.GetText(), ZeString("mp1"));
    EXPECT_EQ(rig.Multi(0).GetDependents(), std::vector<int32_t>{1});

    // Called again directly, it makes the same dependents from the formulas.
    rig.Multi(0).ClearDependents();
    rig.plugin->RecompileMultiParameterLinks();
    EXPECT_EQ(rig.Multi(0).GetDependents(), std::vector<int32_t>{1});
}

TEST(ZeAudioPluginLinksTest, MultiparametersTakeTheValueTheirTargetsGiveBack)
{
    struct Case
    {
        const char* name;
        bool enabled;
        int32_t mode;
        bool changes;
    };
    const Case cases[] = {
        {"an enabled multiparameter", true, ZeMultiParameter::kNormal, true},
        {"a switch", true, ZeMultiParameter::kSwitch, true},
        {"a disabled one", false, ZeMultiParameter::kNormal, false},
        {"a trigger", true, ZeMultiParameter::kTrigger, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        ZeMultiParameter& multi = rig.Multi(0);
        multi.Name = ZeString("Tone");
        multi.Mode = c.mode;
        ZeParameterLink* link = multi.AddLink(rig.target);
        link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
        link->m_value.SetValue(0.2);
        link->m_maxValue.SetValue(0.6);
        multi.Enabled.SetOn(c.enabled);
        multi.Value.SetValue(0.5);
        // The target moves by itself (the host, a random variation): to 0.3, a quarter of the way.
        rig.SetValue("2", 0.3);
        rig.plugin->UpdateMultiParameters(true, false);
        if (c.changes)
            EXPECT_NEAR(multi.GetValue(), 0.25, 1e-9);
        else
            EXPECT_EQ(multi.GetValue(), 0.5);
        EXPECT_NEAR(rig.Value("2"), 0.3, 1e-12) << "the target stays where it went";
        // A value that already gives the target its value stays.
        const double kept = multi.GetValue();
        rig.plugin->UpdateMultiParameters(true, false);
        EXPECT_EQ(multi.GetValue(), kept);
    }
}

TEST(ZeAudioPluginLinksTest, ARandomVariationLeavesTheMultiparametersWhereTheirTargetsWent)
{
    LinkRig rig;
    ZeMultiParameter& multi = rig.Multi(0);
    multi.Name = ZeString("Tone");
    ZeParameterLink* link = multi.AddLink(rig.target);
    link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
    link->m_value.SetValue(0.0);
    link->m_maxValue.SetValue(1.0);
    multi.Value.SetValue(0.5);
    multi.ApplyValue(false, true);
    ZeRandom::SetState(12345);
    rig.plugin->OnRandomize(kModifierControl);
    // The variation moved "2"; the multiparameter now shows the value that gives "2" its value.
    EXPECT_NEAR(multi.MapThroughFirstLink(multi.GetValue()), rig.Value("2"), 1e-6);
}

TEST(ZeAudioPluginLinksTest, ANewChannelCountRunsTheSwitchedOnModulatorsOnceAtTheSetUp)
{
    struct Case
    {
        const char* name;
        bool on;
        int32_t channels;
        bool moved;
    };
    const Case cases[] = {
        {"switched on, mono now", true, 1, true},
        {"switched off, mono now", false, 1, false},
        {"switched on, still stereo", true, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        ZeParameterLink* link = rig.Lfo().AddLink(rig.target);
        link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
        link->m_value.SetValue(0.9);
        link->m_maxValue.SetValue(1.0);
        rig.Lfo().Enabled.SetOn(c.on);
        rig.SetValue("2", 0.1);
        // No block runs: the set-up for another channel count alone puts a running modulator's
        // target into its range; one for the same count leaves the target as it is.
        rig.plugin->SetHostChannelCount(c.channels);
        rig.plugin->Setup();
        EXPECT_EQ(rig.plugin->GetProcessedChannelCount(), c.channels);
        if (c.moved)
            EXPECT_GE(rig.Value("2"), 0.9 - 1e-9);
        else
            EXPECT_NEAR(rig.Value("2"), 0.1, 1e-12);
    }
}

// A load empties the link lists first, each under its owner's lock (the blocks read the lists). A
// list whose lock another thread holds is left as it stands while the load waits for the lock; once
// the lock is given back the load goes on and ends whole, and it leaves the lock free.
TEST(ZeAudioPluginLinksTest, ALoadWaitsForABusyLinkListAndThenLoadsWhole)
{
    struct Case
    {
        const char* name;
        bool holdModulator;
    };
    for (const Case& c : {Case{"a multiparameter's list", false}, Case{"a modulator's list", true}})
    {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        const int32_t other = rig.Index("3");
        rig.Multi(0).Name = ZeString("Tone");
        rig.Multi(0).AddLink(rig.target);
        rig.Lfo().AddLink(rig.target);
        ZeXMLElement tree(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        rig.plugin->StoreSettings(save, true, false);
        // The lists change after the save; the load brings back one link to "2" in each.
        rig.Multi(0).AddLink(other);
        rig.Lfo().GetLink(0)->SetTarget(other);

        ZeCriticalSectionLock& busy = c.holdModulator ? rig.Lfo().GetLock() : rig.Multi(0).GetLock();
        std::atomic<bool> loaded{false};
        {
            ZeLockHeldElsewhere held(busy);
            std::thread loader(
                [&]
                {
                    ZeStoreContext load{0, &tree};
                    rig.plugin->StoreSettings(load, true, false);
                    loaded.store(true);
                });
            while (!busy.HasWaiters() && !loaded.load())
                std::this_thread::yield();
            EXPECT_FALSE(loaded.load()) << "the load did not wait for the lock";
            // The busy list is untouched while its lock is held elsewhere.
            if (c.holdModulator)
            {
                ASSERT_EQ(rig.Lfo().GetLinkCount(), 1);
                EXPECT_EQ(rig.Lfo().GetLink(0)->GetTargetIndex(), other);
            }
            else
            {
                EXPECT_EQ(rig.Multi(0).GetLinkCount(), 2);
            }
            EXPECT_FALSE(held.Finish()) << "the holder gave up before the load took the lock";
            loader.join();
        }
        EXPECT_TRUE(loaded.load());
        ASSERT_EQ(rig.Multi(0).GetLinkCount(), 1);
        EXPECT_EQ(rig.Multi(0).GetLink(0)->GetTargetIndex(), rig.target);
        ASSERT_EQ(rig.Lfo().GetLinkCount(), 1);
        EXPECT_EQ(rig.Lfo().GetLink(0)->GetTargetIndex(), rig.target);
        // Both locks are free again: another thread's try (the blocks') takes each at once.
        bool free = false;
        std::thread blocks(
            [&]
            {
                free = rig.Multi(0).GetLock().TryLockInline() && rig.Lfo().GetLock().TryLockInline();
                if (free)
                {
                    rig.Lfo().GetLock().UnlockInline();
                    rig.Multi(0).GetLock().UnlockInline();
                }
            });
        blocks.join();
        EXPECT_TRUE(free);
    }
}
