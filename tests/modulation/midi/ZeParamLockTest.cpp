// Tests of the parameter lock: locked values across settings and preset loads, nested loads, a
// target that is gone, the lock's stored form with its damaged forms, and presets that keep it.
#include "modulation/midi/ZeParamLock.h"

#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/editors/ZeParamLockEditor.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace
{
/// A gain plug-in with two plain parameters ("1", "2") and a parameter lock that locks "1".
struct LockRig
{
    // Each test starts from this state: the lock is on and holds one link, at index 0, to "1",
    // while "2" stays free. Link counts expected later include this link unless the test resets,
    // deletes or reloads the links first.
    LockRig()
        : plugin(new ZeGainTestPlugin(2))
    {
        // The plug-in is told to have a lock before it meets its host and is set up; the pointer
        // fetched below is used at once without a null test, so keep this order.
        plugin->SetHasParameterLock(true);
        host = std::make_unique<ZeTestHost>(plugin, 48000.0);
        plugin->Setup();
        lock = plugin->GetParamLock();
        lock->Lock(plugin->FindParameterIndex(ZeString("1")));
        lock->Enabled = true;
    }
    // Writes both parameters through their index, looked up by name. The lock does not stop these
    // direct writes: tests use them to change "1" while it is locked, and only a load bracket puts
    // a value back.
    void Set(double first, double second)
    {
        plugin->SetParameterValue(plugin->FindParameterIndex(ZeString("1")), first);
        plugin->SetParameterValue(plugin->FindParameterIndex(ZeString("2")), second);
    }
    // Reads the parameter object itself, not the lock or a lookup by name, so a test sees the
    // value the plug-in really holds.
    double First() const { return plugin->extras[0]->GetValue(); }
    double Second() const { return plugin->extras[1]->GetValue(); }
    // Returns a tree of its own, so a test can change the live values afterwards and still load
    // the old ones from it.
    std::unique_ptr<ZeXMLElement> SaveState()
    {
        auto tree = std::make_unique<ZeXMLElement>(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, tree.get()};
        plugin->StoreSettings(save, true, false);
        return tree;
    }
    void LoadState(ZeXMLElement& tree)
    {
        // A mode without kSaving makes the same StoreSettings call read from the tree instead of
        // writing to it.
        ZeStoreContext load{0, &tree};
        plugin->StoreSettings(load, true, false);
    }

    ZeGainTestPlugin* plugin;
    std::unique_ptr<ZeTestHost> host;
    ZeParamLock* lock = nullptr;
};

// Parses XML text into an element the caller owns, so that tests can feed the lock forms it would
// not write itself.
std::unique_ptr<ZeXMLElement> Tree(const char* text)
{
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    // Writing leaves the stream position behind the text; without going back to the start the
    // parser would find nothing to read.
    stream.Seek(0, ZeSeekOrigin::Begin);
    auto tree = std::make_unique<ZeXMLElement>();
    tree->LoadFromStream(stream);
    return tree;
}
} // namespace

TEST(ZeParamLockTest, LockedParametersKeepTheirValuesAcrossASettingsLoad)
{
    LockRig rig;
    rig.Set(0.25, 0.25);
    const std::unique_ptr<ZeXMLElement> state = rig.SaveState();
    // Saved and live values must differ for the result to mean anything: the tree holds 0.25 for
    // both, the plug-in now 0.75 for both. After the load "1" is still 0.75, and "2" at 0.25
    // proves that the load took place.
    rig.Set(0.75, 0.75);
    rig.LoadState(*state);
    EXPECT_NEAR(rig.First(), 0.75, 1e-9) << "locked";
    EXPECT_NEAR(rig.Second(), 0.25, 1e-9);
    // StoreSettings opens and closes the lock's bracket by itself; a depth left above 0 would make
    // the next load look like a nested one.
    EXPECT_EQ(rig.lock->GetLoadDepth(), 0);
}

TEST(ZeParamLockTest, LockedParametersKeepTheirValuesAcrossAPresetLoadAndThePresetKeepsTheLock)
{
    LockRig rig;
    rig.Set(0.25, 0.25);
    auto preset = std::make_unique<ZeXMLElement>(ZeString("preset"));
    ASSERT_TRUE(rig.plugin->SavePresetContent(*preset));
    // The preset holds a lock of its own that would lock nothing.
    ZeXMLElement* stored = preset->FindOrAddSubItem(ZeString("ParamLock"));
    // With its links removed, the stored lock would bring the link count to 0 if the preset load
    // took it over, which the count of 1 below rules out.
    stored->RemoveAllSubItems();
    preset->SetFlags(ZeXMLElement::kRootFlag);
    rig.Set(0.75, 0.75);
    rig.plugin->LoadPreset(*preset);
    EXPECT_NEAR(rig.First(), 0.75, 1e-9);
    EXPECT_NEAR(rig.Second(), 0.25, 1e-9);
    EXPECT_EQ(rig.lock->GetLinkCount(), 1) << "a preset leaves the lock's own settings";
    EXPECT_TRUE(rig.lock->Enabled);
}

TEST(ZeParamLockTest, NestedLoadsSaveAndRestoreOnlyAtTheOutermostLevel)
{
    LockRig rig;
    rig.Set(0.25, 0.25);
    rig.plugin->ParamLockSaveValues();
    // The inner start comes at 0.5 and must not overwrite the 0.25 kept by the outer one. The
    // depth goes 1, 2, then back to 1 and 0, and only the step to 0 writes the locked value back.
    rig.Set(0.5, 0.5);
    rig.plugin->ParamLockSaveValues();
    EXPECT_EQ(rig.lock->GetLoadDepth(), 2);
    rig.Set(0.9, 0.9);
    rig.plugin->ParamLockRestoreValues();
    EXPECT_NEAR(rig.First(), 0.9, 1e-9) << "the inner end restores nothing";
    rig.plugin->ParamLockRestoreValues();
    EXPECT_NEAR(rig.First(), 0.25, 1e-9) << "the value of the outer start";
    EXPECT_EQ(rig.lock->GetLoadDepth(), 0);
}

TEST(ZeParamLockTest, ALockThatIsOffOrSwitchedDuringALoadFollowsItsStartState)
{
    LockRig rig;
    rig.lock->Enabled = false;
    rig.Set(0.25, 0.25);
    rig.plugin->ParamLockSaveValues();
    // Switching the lock on inside the bracket must have no effect on it: nothing was to be kept
    // at the start, so the end leaves 0.5 alone. The bracket still has to be closed, so that the
    // depth returns to 0.
    rig.lock->Enabled = true;
    rig.Set(0.5, 0.5);
    rig.plugin->ParamLockRestoreValues();
    EXPECT_NEAR(rig.First(), 0.5, 1e-9);
    EXPECT_EQ(rig.lock->GetLoadDepth(), 0);
}

TEST(ZeParamLockTest, ALockSwitchedOffInsideANestedLoadStillClosesTheOuterBracket)
{
    // A host plug-in's state may switch its lock off before its sub-plug-ins load and open their
    // own brackets on it: the outer bracket keeps the state it began with, and the lock keeps
    // working for the next load.
    LockRig rig;
    rig.Set(0.25, 0.25);
    rig.plugin->ParamLockSaveValues();
    // From here until both ends have run the lock is off, so the outer end cannot decide by the
    // current Enabled; it has to go by the state noted at the outer start.
    rig.lock->Enabled = false;
    rig.plugin->ParamLockSaveValues();
    rig.Set(0.9, 0.9);
    rig.plugin->ParamLockRestoreValues();
    rig.plugin->ParamLockRestoreValues();
    EXPECT_NEAR(rig.First(), 0.25, 1e-9) << "the outer bracket began with the lock on";
    EXPECT_EQ(rig.lock->GetLoadDepth(), 0);

    // A second, plain bracket shows that no depth was left over. If one had been, this start would
    // count as nested, 0.4 would not be recorded and "1" would not return to it.
    rig.lock->Enabled = true;
    rig.Set(0.4, 0.4);
    rig.plugin->ParamLockSaveValues();
    rig.Set(0.8, 0.8);
    rig.plugin->ParamLockRestoreValues();
    EXPECT_NEAR(rig.First(), 0.4, 1e-9) << "the next load still keeps the locked value";
    EXPECT_NEAR(rig.Second(), 0.8, 1e-9);
    EXPECT_EQ(rig.lock->GetLoadDepth(), 0);
}

TEST(ZeParamLockTest, ALinkWhoseTargetIsGoneKeepsItsNameAndLocksNothing)
{
    LockRig rig;
    const std::unique_ptr<ZeXMLElement> tree = Tree("<ParamLock Enabled=\"1\"><Parameter ParameterName=\"Gone "
                                                    "parameter\"/><Parameter ParameterName=\"2\"/></ParamLock>");
    ZeStoreContext load{0, tree.get()};
    // Loading replaces the rig's own link, which is why "1" is no longer locked below.
    rig.lock->Store(load);
    ASSERT_EQ(rig.lock->GetLinkCount(), 2);
    ZeParameterLink* gone = rig.lock->GetLink(0);
    // A negative index marks a link without a target. Code that uses the index must test for this
    // first, or it would address a wrong parameter.
    EXPECT_LT(gone->GetTargetIndex(), 0);
    EXPECT_TRUE(rig.lock->IsLocked(ZeString("2")));
    EXPECT_TRUE(rig.plugin->IsParameterLocked(ZeString("2")));
    EXPECT_FALSE(rig.lock->IsLocked(ZeString("1")));
    rig.Set(0.25, 0.25);
    rig.plugin->ParamLockSaveValues();
    rig.Set(0.5, 0.5);
    rig.plugin->ParamLockRestoreValues();
    EXPECT_NEAR(rig.First(), 0.5, 1e-9) << "no other parameter is locked in its place";
    EXPECT_NEAR(rig.Second(), 0.25, 1e-9);

    // Saving again must not lose the name that found no target; the link is written with the name
    // it was loaded with.
    ZeXMLElement saved(ZeString("ParamLock"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    rig.lock->Store(save);
    ASSERT_NE(saved.GetFirstSubItem(), nullptr);
    EXPECT_TRUE(saved.GetFirstSubItem()->HasAttribute(ZeHashedString(ZeString("ParameterName"))));
    // GetAttribute takes no name here; the HasAttribute call just before it names the attribute,
    // so keep the two together.
    EXPECT_EQ(saved.GetFirstSubItem()->GetAttribute().ToString(), ZeString("Gone parameter"));
}

TEST(ZeParamLockTest, StoredFormRoundTripsAndLoadingEndsLearning)
{
    LockRig rig;
    ZeXMLElement saved(ZeString("ParamLock"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    rig.lock->Store(save);
    EXPECT_EQ(saved.GetSubItemCount(), 1);

    rig.lock->Reset();
    EXPECT_EQ(rig.lock->GetLinkCount(), 0);
    // Learning is started on the emptied lock so that the load has something to end.
    rig.lock->StartLearn(false);
    ZeStoreContext load{0, &saved};
    rig.lock->Store(load);
    EXPECT_FALSE(rig.lock->IsLearning());
    EXPECT_TRUE(rig.lock->Enabled);
    EXPECT_TRUE(rig.lock->IsLocked(ZeString("1")));

    // An element without attributes or links is valid input and stands for a lock that is off and
    // empty; the load clears what was there instead of keeping it.
    ZeXMLElement empty(ZeString("ParamLock"));
    ZeStoreContext loadEmpty{0, &empty};
    rig.lock->Store(loadEmpty);
    EXPECT_EQ(rig.lock->GetLinkCount(), 0);
    EXPECT_FALSE(rig.lock->Enabled);
    // The reverse holds too: a lock that is off and empty writes neither attribute nor sub-item,
    // which is the form just loaded.
    ZeXMLElement off(ZeString("ParamLock"));
    ZeStoreContext saveOff{ZeStoreContext::kSaving, &off};
    rig.lock->Store(saveOff);
    EXPECT_EQ(off.GetAttributeCount(), 0);
    EXPECT_EQ(off.GetSubItemCount(), 0);
}

// The lock's links are stored with their own fields only (the lock keeps no value backup); a link
// that does not load leaves the lock's old links as they were.
TEST(ZeParamLockTest, TheLinksAreStoredWithoutABackupAndADamagedOneKeepsTheOldLinks)
{
    LockRig rig;
    // The backup is given a value first, so its absence from the stored link shows that it is left
    // out on purpose and not merely for being unset.
    rig.lock->GetLink(0)->m_valueBackup = 0.25;
    ZeXMLElement saved(ZeString("ParamLock"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    rig.lock->Store(save);
    ZeXMLElement* link = saved.FindSubItem(ZeString("Parameter"));
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->HasAttribute(ZeString("ValueBackup")));
    EXPECT_EQ(link->GetAttributeString(ZeString("ParameterName"), ZeString()).ToUTF8(), "1");

    ZeXMLElement damaged(ZeString("ParamLock"));
    damaged.SetAttribute(ZeHashedString("Enabled"), ZeVariant(true));
    ZeXMLElement* item = damaged.AddSubItem(ZeString("Parameter"));
    // The name is a valid one, so a half-loaded link that was kept would show up as a lock on "2".
    // It is the shape's text below that fails to load.
    item->SetAttribute(ZeHashedString("ParameterName"), ZeVariant(ZeString("2")));
    item->SetAttribute(ZeHashedString("ShapeEnabled"), ZeVariant(true));
    item->AddSubItem(ZeString("Shape"))->SetAttribute(ZeHashedString("ENVPRESET"), ZeVariant(ZeString("$!!")));
    ZeStoreContext load{0, &damaged};
    // The exception leaves Store, and the old link to "1" must survive it. That holds only while
    // the old links are not given up before the new ones have loaded completely.
    EXPECT_THROW(rig.lock->Store(load), ZeException);
    ASSERT_EQ(rig.lock->GetLinkCount(), 1);
    EXPECT_TRUE(rig.lock->IsLocked(ZeString("1")));
    EXPECT_FALSE(rig.lock->IsLocked(ZeString("2")));
}

// The lock attaches every link it loads or makes: the plug-in and the lock's own list lock.
TEST(ZeParamLockTest, LoadedAndToggledLinksAreAttachedToTheLock)
{
    LockRig rig;
    ZeXMLElement saved(ZeString("ParamLock"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    rig.lock->Store(save);
    rig.lock->Reset();
    ZeStoreContext load{0, &saved};
    rig.lock->Store(load);
    // "2" has no link yet, so toggling makes one. The loop below then checks one loaded link and
    // one made link by the same rule.
    ZeParamLockEditor::ToggleParameterLock(*rig.lock, ZeString("2"));
    ASSERT_EQ(rig.lock->GetLinkCount(), 2);
    for (const std::unique_ptr<ZeParameterLink>& link : rig.lock->GetLinks())
    {
        EXPECT_EQ(link->GetPlugin(), rig.plugin);
        EXPECT_EQ(link->GetOwnerLock(), &rig.lock->GetLock());
    }
    EXPECT_TRUE(rig.lock->IsLocked(ZeString("2")));
}

// A multiparameter's lock button locks its host parameter by name: the link that names it (case
// ignored) or a new one; locking switches the lock on, freeing keeps the link and the lock's switch.
TEST(ZeParamLockTest, LockingByNameFindsOrMakesTheLinkAndSwitchesTheLockOn)
{
    LockRig rig;
    // Starts switched off, so that the first case can show that locking turns the lock on.
    rig.lock->Enabled = false;
    struct Case
    {
        const char* name;
        const char* parameter;
        bool locked;
        int32_t links;
        bool lockOn;
        // Differs from the requested state in the last case: the new link points to the nearest
        // parameter, so asking for "nothing" still answers false although a link was added.
        bool lockedAfter;
    } cases[] = {
        {"a parameter without a link gets one and the lock goes on", "2", true, 2, true, true},
        {"freeing it keeps its link and the lock's switch", "2", false, 2, true, false},
        {"the lock's first link is found by its name", "1", true, 2, true, true},
        {"an unknown name links the nearest parameter, not itself", "nothing", true, 3, true, false},
    };
    // The cases share one rig and build on each other, so their order matters: the link count goes
    // from 1 to 2 with the first case, stays at 2 for the next two and reaches 3 with the unknown
    // name.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rig.lock->SetLocked(ZeString::FromUTF8(c.parameter), c.locked);
        EXPECT_EQ(rig.lock->GetLinkCount(), c.links);
        EXPECT_EQ(rig.lock->Enabled, c.lockOn);
        EXPECT_EQ(rig.lock->IsLocked(ZeString::FromUTF8(c.parameter)), c.lockedAfter);
    }
    // Index 1 is the link the first case made for "2"; index 0 is the rig's own.
    EXPECT_EQ(rig.lock->GetLink(1)->GetOwnerLock(), &rig.lock->GetLock()) << "a made link is attached";
}

TEST(ZeParamLockTest, RenamedParametersAreFoundAgainByTheirNewNames)
{
    LockRig rig;
    rig.lock->DeleteLinks();
    const std::unique_ptr<ZeXMLElement> tree = Tree("<ParamLock Enabled=\"1\"><Parameter ParameterName=\"Old one\"/>"
                                                    "<Parameter ParameterName=\"Legacy 2\"/>"
                                                    "<Parameter ParameterName=\"Unrelated\"/></ParamLock>");
    ZeStoreContext load{0, tree.get()};
    rig.lock->Store(load);
    ASSERT_EQ(rig.lock->GetLinkCount(), 3);
    EXPECT_LT(rig.lock->GetLink(0)->GetTargetIndex(), 0);
    ZeHashMap<ZeString, ZeString> names;
    names.Insert(ZeString("Old one"), ZeString("1"));
    // Two ways of renaming are covered. The map turns "Old one" into "1" as a whole name. The
    // lists replace a prefix, new one first: "Legacy 2" loses "Legacy " and gets "", which gives
    // "2". The space at the end of the old prefix counts, since " 2" would name no parameter.
    rig.lock->ApplyParameterRenames(&names, {ZeString("")}, {ZeString("Legacy ")});
    EXPECT_EQ(rig.lock->GetLink(0)->GetTargetName(), ZeString("1"));
    // The new name alone is not enough; the link must also have looked up its target again, as its
    // index was negative before.
    EXPECT_EQ(rig.lock->GetLink(0)->GetTargetIndex(), rig.plugin->FindParameterIndex(ZeString("1")));
    EXPECT_EQ(rig.lock->GetLink(1)->GetTargetName(), ZeString("2"));
    EXPECT_EQ(rig.lock->GetLink(1)->GetTargetIndex(), rig.plugin->FindParameterIndex(ZeString("2")));
    // A name that neither the map nor a prefix matches stays as it was, still without a target.
    EXPECT_EQ(rig.lock->GetLink(2)->GetTargetName(), ZeString("Unrelated"));
    EXPECT_LT(rig.lock->GetLink(2)->GetTargetIndex(), 0);
}

// A lock preset replaces Enabled and the links with those of its "Data" item; a preset without one
// loads as an empty lock and gets the item.
TEST(ZeParamLockTest, LoadingALockPresetReplacesTheLinksAndAPresetWithoutDataEmptiesTheLock)
{
    struct Case
    {
        const char* text;
        bool enabled;
        int links;
        bool locksSecond;
    };
    const Case cases[] = {
        {"<Preset Name=\"Two\"><Data Enabled=\"1\"><Parameter ParameterName=\"2\"/></Data></Preset>", true, 1, true},
        {"<Preset Name=\"Bare\"/>", false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A fresh rig for each case, so the lock is on and holds "1" before each load; both must
        // give way to what the preset says.
        LockRig rig;
        auto preset = Tree(c.text);
        EXPECT_TRUE(rig.lock->LoadPreset(*preset, nullptr));
        EXPECT_EQ(rig.lock->Enabled, c.enabled);
        EXPECT_EQ(rig.lock->GetLinkCount(), c.links);
        EXPECT_FALSE(rig.lock->IsLocked(ZeString("1")));
        EXPECT_EQ(rig.lock->IsLocked(ZeString("2")), c.locksSecond);
        // LoadPreset may change the tree it is given: the bare preset has no "Data" item before
        // the call and has one after it.
        EXPECT_NE(preset->FindSubItem(ZeString("Data")), nullptr);
    }
}
