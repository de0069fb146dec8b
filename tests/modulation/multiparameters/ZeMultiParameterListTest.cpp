// Tests of the multiparameter list: reorder and move with one undo step each and references that
// follow, the manager's reset and default actions, seeded random settings, the output gain
// correction, templates (and their failures) and the bank editing; the "Random" action by its
// modifier keys, the host ordering of the multiparameters' parameters and their automation alone.
#include "modulation/multiparameters/ZeMultiParameterList.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZeParameterExpression.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/midi/ZeMIDIController.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/midi/ZeParamLock.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace
{
// The fixture the tests below share: a gain test plug-in with three plain extra parameters and a
// chosen number of multiparameters, run inside a test host. The host gets the plug-in as a raw
// pointer, which stays here as a shortcut; nothing in this struct deletes it.
struct Rig
{
    // The plug-in is created inside the host's initializer, so `plugin` is already set when the
    // body calls Setup. That relies on `plugin` being declared before `host`; keep the two members
    // in this order.
    explicit Rig(int32_t count = 3)
        : host(plugin = new ZeGainTestPlugin(3, count))
    {
        plugin->Setup();
    }
    // Slots are counted from 0, while names, labels and formulas count from 1, so Multi(2) is
    // "mp3". The pointer is dereferenced unchecked, so `i` must be below the count given to the
    // constructor. Settings travel between slots, so ask again for the slot after a move.
    ZeMultiParameter& Multi(int32_t i) { return *ZePluginModulation(*plugin).GetMultiParameter(i); }
    ZeMultiParameterList& List() { return *plugin->GetMultiParameters(); }
    // Looks the extra parameter up in the plug-in's present parameter list, as links are made by
    // index and not by pointer. A rebuilt list can give another index, so don't keep the result
    // over a rebuild. `i` runs from 0 to 2.
    int32_t Target(int32_t i) { return plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]); }
    int32_t UndoCount() { return plugin->GetUndoHistory().GetCount(); }

    ZeGainTestPlugin* plugin;
    ZeTestHost host;
};

/// A temporary folder removed at the end.
struct TempFolder
{
    // mkdtemp creates the directory and writes its unique name over the six X characters, so the
    // pattern has to be a writable array and not a pointer to a literal.
    TempFolder()
    {
        char pattern[] = "/tmp/ze_mptemplate_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    // Only joins the path; neither the file nor folders inside `name` are created. One test uses
    // this to get a target whose folder doesn't exist.
    ZeString File(const char* name) const { return ZeString::FromUTF8((path + "/" + name).c_str()); }
    std::string path;
};

/// Records the error boxes instead of showing them.
struct ErrorBoxes
{
    // Swaps the process-wide hook for one that appends to `messages`, and the destructor puts the
    // former hook back. The lambda captures `this`, so the object must stay where it was built for
    // as long as the hook is installed.
    ErrorBoxes()
    {
        previous = GetHelpHooks().showErrorBox;
        GetHelpHooks().showErrorBox = [this](ZeControl*, const ZeContentPtr& message, const ZeString&)
        { messages.push_back(message.GetText()); };
    }
    ~ErrorBoxes() { GetHelpHooks().showErrorBox = previous; }
    std::function<void(ZeControl*, const ZeContentPtr&, const ZeString&)> previous;
    std::vector<ZeString> messages;
};
} // namespace

// With the names 1, 2, 3, 4 and the values 0.1 to 0.4, moving slot 0 to slot 2 takes the first
// out, shifts the next two forward by one and leaves the last alone, which gives 2, 3, 1, 4.
TEST(ZeMultiParameterListTest, MovingMovesSettingsFromSlotToSlotInOneUndoStep)
{
    Rig rig(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        rig.Multi(i).Name = ZeString::FromInteger(i + 1);
        rig.Multi(i).Value.SetValue(0.1 * (i + 1));
    }
    rig.Multi(0).AddLink(rig.Target(0));
    // Multiparameter 4 drives the value of multiparameter 1, which moves to position 3.
    rig.Multi(3).AddLink(rig.plugin->FindParameterObject(&rig.Multi(0).Value));
    const int32_t before = rig.UndoCount();
    // Puts the moved value at 0.1 again after the link was made, so the 0.4 expected in slot 2 has
    // to come from multiparameter 4 driving it. It also lies between the two undo counts, so
    // setting a value must not add a step.
    rig.Multi(0).Value.SetValue(0.1);
    rig.List().MoveTo(0, 2);
    EXPECT_EQ(rig.UndoCount(), before + 1);
    const char* names[4] = {"2", "3", "1", "4"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(rig.Multi(i).Name, ZeString::FromUTF8(names[i])) << i;
    EXPECT_EQ(rig.Multi(2).GetLinkCount(), 1);
    EXPECT_EQ(rig.Multi(2).GetLink(0)->GetTargetIndex(), rig.Target(0));
    EXPECT_NEAR(rig.Multi(0).GetValue(), 0.2, 1e-12);
    EXPECT_NEAR(rig.Multi(2).GetValue(), 0.4, 1e-12) << "driven by multiparameter 4 through the renamed link";
    EXPECT_EQ(rig.Multi(0).GetLinkCount(), 0);
    // ASSERT rather than EXPECT, because the next check dereferences link 0.
    ASSERT_EQ(rig.Multi(3).GetLinkCount(), 1);
    EXPECT_EQ(rig.Multi(3).GetLink(0)->GetTargetName(), ZeString("MultiParameters - Param 3"))
        << "a reference to the moved multiparameter follows it";
    // Undo brings the old order back.
    rig.plugin->Undo();
    EXPECT_EQ(rig.Multi(0).Name, ZeString("1"));
}

// The move maps 1 to 3, 2 to 1 and 3 to 2. "mp9" has no multiparameter behind it in a rig of four
// and stays as it is, and the letter case of each prefix is kept. The reader sits in slot 3,
// outside the moved range, so just its formulas change and not its place.
TEST(ZeMultiParameterListTest, ExpressionsReadMovedMultiParametersAtTheirNewPlaces)
{
    Rig rig(4);
    ZeMultiParameter& reader = rig.Multi(3);
    ZeParameterLink* link = reader.AddLink(rig.Target(1));
    link->m_expression.SetEnabled(true);
    link->m_expression.SetExpression(ZeString("x*MP1+mp2-mp9"));
    reader.ValueMode = ZeMultiParameter::kExpressionValueMode;
    reader.VMExpression = ZeString("{mp1*100}");
    rig.List().MoveTo(0, 2);
    EXPECT_EQ(rig.Multi(3).GetLink(0)->m_expression.GetText(), ZeString("x*MP3+mp1-mp9"));
    EXPECT_EQ(rig.Multi(3).VMExpression, ZeString("{mp3*100}"));
}

TEST(ZeMultiParameterListTest, ReplacementsRunFromTheLastPositionAndNumbersMayChangeLength)
{
    // Rewriting from the end of a text keeps the positions still to be handled valid even when a
    // replacement is longer or shorter than what it replaces. The order has to be stable: 9 gives
    // b then e, 3 gives a then c, and 0 gives d.
    std::vector<ZeExpressionRename> list{{3, 0, ZeString("a")},
                                         {9, 0, ZeString("b")},
                                         {3, 0, ZeString("c")},
                                         {0, 0, ZeString("d")},
                                         {9, 0, ZeString("e")}};
    SortReplacementsByPosition(list);
    ZeString order;
    for (const ZeExpressionRename& r : list)
        order.Append(r.text);
    EXPECT_EQ(order, ZeString("beacd")) << "largest position first, equal positions in their order";

    // Moving the last of twelve to the front turns every reference one digit longer or shorter.
    Rig rig(12);
    ZeMultiParameter& reader = rig.Multi(5);
    reader.ValueMode = ZeMultiParameter::kExpressionValueMode;
    reader.VMExpression = ZeString("{mp9+mp12*mp1}");
    // Number 12 becomes 1 and all lower numbers go up by one, so "mp9" grows to "mp10" and "mp12"
    // shrinks to "mp1". The old "mp1" becomes "mp2", but the "mp1" just written must not be
    // renumbered again. The reader itself shifts from slot 5 to slot 6.
    rig.List().MoveTo(11, 0);
    EXPECT_EQ(rig.Multi(6).VMExpression, ZeString("{mp10+mp1*mp2}"));
}

TEST(ZeMultiParameterListTest, RenumberingExchangesReferencesAndLeavesLongerNumbersAlone)
{
    // Twelve are needed so that "mp12" is a real reference which begins with the same characters
    // as "mp1".
    Rig rig(12);
    // The identities of multiparameters 1 and 2 stand for each other; the twelfth is not mapped.
    ZeHashMap<ZeString, ZeString> identities;
    // The map leads from the old identity to the new one. Both directions are entered, so the
    // numbers must be exchanged in one pass: replacing one after the other would turn "mp1-mp2"
    // into "mp2-mp2" and then "mp1-mp1".
    identities.InsertText(rig.Multi(0).GetIdentityText(), rig.Multi(1).GetIdentityText());
    identities.InsertText(rig.Multi(1).GetIdentityText(), rig.Multi(0).GetIdentityText());
    struct Case
    {
        const char* name;
        bool enabled;
    };
    // The text has to be rewritten whether or not the formula is switched on. Only the enabled one
    // is expected to hold a compiled program afterwards.
    for (const Case c : {Case{"a compiled formula", true}, Case{"a switched-off formula", false}})
    {
        SCOPED_TRACE(c.name);
        ZeParameterExpression expression;
        expression.SetEnabled(c.enabled);
        expression.SetExpression(ZeString("mp1-mp2+mp12"));
        expression.RenumberReferences(*rig.plugin, identities);
        EXPECT_EQ(expression.GetText(), ZeString("mp2-mp1+mp12"));
        EXPECT_EQ(expression.HasProgram(), c.enabled) << "a switched-off formula stays without a program";
    }
    // A template: both blocks' references follow, each occurrence once; "Text to value" too.
    ZeMultiParameter& reader = rig.Multi(5);
    reader.ValueMode = ZeMultiParameter::kExpressionValueMode;
    reader.VMExpression = ZeString("{MP1*100;0} / {mp1+mp2;1}");
    reader.VMExpressionToValue = ZeString("x*mp2");
    // The two empty arguments leave the identity map as the only source of renaming. Since
    // "{MP1*100;0}" and "{mp1+mp2;1}" use the same numbers, a second pass over either block would
    // swap them back.
    reader.RenameReferences(identities, {}, {});
    EXPECT_EQ(reader.VMExpression, ZeString("{MP2*100;0} / {mp2+mp1;1}"));
    EXPECT_EQ(reader.VMExpressionToValue, ZeString("x*mp1"));
    rig.Multi(0).SetValue(0.25);
    rig.Multi(1).SetValue(0.5);
    // After the exchange the first block reads multiparameter 2, so 0.5 * 100 gives "50" without
    // decimals; the old number would give "25". The second gives 0.5 + 0.25 = 0.75, shown as "0.8"
    // with one decimal. The 0.3 passed in has no effect, since the template has no x.
    EXPECT_EQ(reader.GetValueText(0.3), ZeString("50 / 0.8")) << "the parsed template reads the new numbers";
}

// The number in front is the slot plus one. In the first form the tags are dropped, "&amp;"
// becomes "&" and the group comes before the name. In the second the group is left out and the
// name is escaped character by character, so even the ampersand of its "&amp;" turns into
// "&amp;amp;".
TEST(ZeMultiParameterListTest, LabelsWithoutMarkupShowPlainText)
{
    Rig rig;
    ZeMultiParameter& multi = rig.Multi(1);
    multi.Name = ZeString("<b>Drive</b> &amp; tone");
    multi.Group = ZeString("Amp");
    EXPECT_EQ(multi.GetLabel(false, true), ZeString("2 : Amp - Drive & tone"));
    EXPECT_EQ(multi.GetLabel(true, false), ZeString("2 : &lt;b&gt;Drive&lt;/b&gt; &amp;amp; tone"));
}

TEST(ZeMultiParameterListTest, AssignableRangesMoveWithTheirMultiParameterAndReachTheHost)
{
    Rig rig(3);
    rig.plugin->SetExposesMultiParameterSettings(true);
    rig.Multi(0).Name = ZeString("ranged");
    rig.Multi(0).AddLink(rig.Target(0));
    rig.Multi(0).ParameterRangesEnabled = true;
    // The ranges flag and the link are set first, and the link parameters are looked for only
    // after this Reset. No such call follows MoveTo below, so the move itself has to build the
    // block in the new slot and refresh the host's list.
    ZeAudioPlugin::Reset(*rig.plugin, false);
    ASSERT_NE(rig.Multi(0).GetLinkParameters(), nullptr);
    // FindParameterObject gives an index into the host list, so a value of 0 or more means that
    // the link's first parameter is registered and not merely allocated.
    ASSERT_GE(rig.plugin->FindParameterObject(&(*rig.Multi(0).GetLinkParameters())[0].parameters[0]), 0);

    rig.List().MoveTo(0, 2);

    EXPECT_EQ(rig.Multi(2).Name, ZeString("ranged"));
    EXPECT_TRUE(rig.Multi(2).ParameterRangesEnabled);
    EXPECT_EQ(rig.Multi(0).GetLinkParameters(), nullptr) << "the slot the ranges left drops its block";
    ASSERT_NE(rig.Multi(2).GetLinkParameters(), nullptr);
    EXPECT_GE(rig.plugin->FindParameterObject(&(*rig.Multi(2).GetLinkParameters())[0].parameters[0]), 0)
        << "the new slot's link parameters are host parameters at once";
}

// A reorder must name each slot exactly once. The three bad lists repeat 0 and lose 2, are one
// entry short, and name slot 3 in a list of three. Each must be refused before anything is moved
// or an undo step is stored, which the name and the count check afterwards.
TEST(ZeMultiParameterListTest, ReorderRefusesAPermutationThatWouldLoseSettings)
{
    Rig rig;
    rig.Multi(0).Name = ZeString("A");
    const int32_t before = rig.UndoCount();
    EXPECT_THROW(rig.List().Reorder({0, 0, 1}), ZeException);
    EXPECT_THROW(rig.List().Reorder({0, 1}), ZeException);
    EXPECT_THROW(rig.List().Reorder({0, 1, 3}), ZeException);
    EXPECT_EQ(rig.Multi(0).Name, ZeString("A"));
    EXPECT_EQ(rig.UndoCount(), before);
    // The same operation through the plug-in's modulation interface, with a valid permutation: {2,
    // 1, 0} reverses the three, so "A" goes from slot 0 to slot 2.
    ZePluginModulation(*rig.plugin).ReorderMultiParameters({2, 1, 0});
    EXPECT_EQ(rig.Multi(2).Name, ZeString("A"));
    EXPECT_EQ(rig.UndoCount(), before + 1) << "one undo step";
}

TEST(ZeMultiParameterListTest, AMultiParameterWhoseOnlyContentIsItsBankNamesIsStored)
{
    Rig rig;
    ZeMultiParameter& multi = rig.Multi(1);
    EXPECT_FALSE(multi.IsInUse()) << "a fresh multiparameter is empty";
    multi.Mode = ZeMultiParameter::kBanks;
    // Element 2 is written without a resize, which relies on a fresh multiparameter already
    // holding at least three bank names.
    multi.BankName[2] = ZeString("Soft");
    EXPECT_TRUE(multi.IsInUse());

    ZeXMLElement element(ZeString("MultiParameters"));
    // Store works in both directions and the context decides which: kSaving fills the element
    // here, while flags of 0 read the same element back into another rig below.
    ZeStoreContext saving{ZeStoreContext::kSaving, &element};
    rig.List().Store(saving);
    // Stored items are numbered from 0, so "MultiParameter1" is slot 1, unlike the names shown to
    // the user, where the same slot is number 2.
    ASSERT_NE(element.FindSubItem(ZeString("MultiParameter1")), nullptr) << "the named banks were not stored";
    EXPECT_EQ(element.FindSubItem(ZeString("MultiParameter2")), nullptr) << "an empty one is still left out";

    Rig other;
    ZeStoreContext loading{0, &element};
    other.List().Store(loading);
    // Checks the size first so that a failed load ends the test instead of reading past the end of
    // the vector.
    ASSERT_GE(other.Multi(1).BankName.size(), 3u);
    EXPECT_EQ(other.Multi(1).BankName[2], ZeString("Soft"));
}

TEST(ZeMultiParameterListTest, OneUndoStepForNestedGuards)
{
    Rig rig;
    const int32_t before = rig.UndoCount();
    // A plain assignment to the field stores no undo state. It comes after the count is read, so
    // the step expected at the end is the one of the guards alone.
    rig.Multi(0).Name = ZeString("x");
    {
        // The outer guard stores the one step for the whole block. The inner guard, MoveTo and
        // ResetSelected all run while it is alive and must not add theirs, although MoveTo by
        // itself makes one.
        ZeUndoStoreGuard outer(rig.plugin);
        rig.Multi(1).Name = ZeString("y");
        ZeUndoStoreGuard inner(rig.plugin);
        rig.List().MoveTo(1, 2);
        rig.List().ResetSelected({true});
    }
    // Counted after the block has closed, so that anything the guards do in their destructors is
    // included.
    EXPECT_EQ(rig.UndoCount(), before + 1);
}

TEST(ZeMultiParameterListTest, ResetAndDefaultActionsActOnTheSelectedRows)
{
    Rig rig;
    rig.Multi(0).Name = ZeString("a");
    rig.Multi(1).Name = ZeString("b");
    // The selection may be shorter than the list: with {false, true} row 0 is kept, row 1 is reset
    // and row 2 has no entry.
    rig.List().ResetSelected({false, true});
    EXPECT_EQ(rig.Multi(0).Name, ZeString("a"));
    EXPECT_TRUE(rig.Multi(1).Name.IsEmpty());
    rig.Multi(0).Value.SetValue(0.7);
    rig.List().CurrentValuesToDefaults({true});
    EXPECT_EQ(rig.Multi(0).Value.GetDefault(), 0.7);
    // A default outside the range gives the nearest bound; a disabled one drives nothing.
    rig.Multi(1).AddLink(rig.Target(1));
    rig.Multi(1).Value.SetDefault(0.5);
    // The order matters here. The value goes to 0.0 while the multiparameter still drives its
    // target, and only then is it switched off. The target staying at 0.0 afterwards shows that
    // the restored 0.5 wasn't passed on.
    rig.Multi(1).Value.SetValue(0.0);
    rig.Multi(1).Enabled.SetOn(false);
    rig.List().DefaultsToCurrentValues({false, true});
    EXPECT_EQ(rig.Multi(1).GetValue(), 0.5);
    EXPECT_EQ(rig.Multi(1).GetSwitchPosition(), 1.0);
    EXPECT_EQ(rig.plugin->extras[1]->GetValue(), 0.0);
    // An empty selection. Row 0 must read 0.7 after it, which at this point is both its value and
    // the default taken over above.
    rig.List().DefaultsToCurrentValues({});
    EXPECT_EQ(rig.Multi(0).GetValue(), 0.7);
}

// Below an amount of 0.5 the result stays within that amount of the current value and is clipped
// to 0..1, so 0.95 with 0.1 gives 0.85 to 1.0. The third multiparameter is never set by the test,
// so its 0.5 is its starting value.
TEST(ZeMultiParameterListTest, RandomSettingsOfTheMultiParametersAreSeededAndBounded)
{
    Rig rig;
    for (int32_t i = 0; i < 3; ++i)
        rig.Multi(i).Name = ZeString("m");
    rig.Multi(2).Name = ZeString("*hidden");
    rig.Multi(0).Value.SetValue(0.95);
    for (uint64_t seed : {1ull, 77ull, 123456789ull})
    {
        ZeRandom::SetState(seed);
        // Set again in every round, because the round before has moved the value and the bounds
        // below are counted from 0.95.
        rig.Multi(0).Value.SetValue(0.95);
        ZePluginModulation(*rig.plugin).GenerateRandomSettingsForMultiParameters(0.1);
        EXPECT_GE(rig.Multi(0).GetValue(), 0.85);
        EXPECT_LE(rig.Multi(0).GetValue(), 1.0);
        EXPECT_EQ(rig.Multi(2).GetValue(), 0.5) << "a '*' name is never randomised";
    }
    // From 0.5 on the current value is ignored: the same seed gives the same value.
    ZeRandom::SetState(99);
    // The two runs start from opposite ends of the range, 0.0 and 1.0, with the same seed. An
    // influence of the current value would show as a difference between the results.
    rig.Multi(0).Value.SetValue(0.0);
    ZePluginModulation(*rig.plugin).GenerateRandomSettingsForMultiParameters(0.7);
    const double first = rig.Multi(0).GetValue();
    ZeRandom::SetState(99);
    rig.Multi(0).Value.SetValue(1.0);
    ZePluginModulation(*rig.plugin).GenerateRandomSettingsForMultiParameters(0.7);
    EXPECT_EQ(rig.Multi(0).GetValue(), first);
}

// The amount decides what happens to the multiparameters: four variations at 0.1 change parameter
// values but keep the name and the link, while 1.0 clears both.
TEST(ZeMultiParameterListTest, AFullRandomResetsTheMultiParametersAndAVariationKeepsThem)
{
    Rig rig;
    rig.Multi(0).Name = ZeString("kept");
    rig.Multi(0).AddLink(rig.Target(0));
    rig.plugin->extras[1]->SetValue(0.95);
    for (uint64_t seed : {3ull, 4ull, 5ull, 6ull})
    {
        ZeRandom::SetState(seed);
        rig.plugin->extras[1]->SetValue(0.95);
        rig.plugin->GenerateRandomSettings(0.1);
        EXPECT_GE(rig.plugin->extras[1]->GetValue(), 0.85);
        EXPECT_LE(rig.plugin->extras[1]->GetValue(), 1.0);
    }
    EXPECT_EQ(rig.Multi(0).Name, ZeString("kept"));
    rig.plugin->GenerateRandomSettings(1.0);
    EXPECT_TRUE(rig.Multi(0).Name.IsEmpty());
    EXPECT_EQ(rig.Multi(0).GetLinkCount(), 0);
}

TEST(ZeMultiParameterListTest, OutputGainRefusesBadFactorsAndBringsItsMultiParameterInLine)
{
    Rig rig;
    rig.plugin->gain.SetFlag(ZeParameterFlag::OutputGain, true);
    const int32_t gain = rig.plugin->FindParameterObject(&rig.plugin->gain);
    EXPECT_TRUE(rig.plugin->HasOutputGain());
    const double before = rig.plugin->gain.GetValue();
    // The factor is linear and is turned into decibels, so zero, negative numbers and NaN have no
    // usable logarithm. They must be refused with false and leave the gain as it was.
    EXPECT_FALSE(ZePluginModulation(*rig.plugin).ApplyOutputGain(0.0));
    EXPECT_FALSE(ZePluginModulation(*rig.plugin).ApplyOutputGain(-1.0));
    EXPECT_FALSE(ZePluginModulation(*rig.plugin).ApplyOutputGain(std::nan("")));
    EXPECT_EQ(rig.plugin->gain.GetValue(), before);
    // Multiparameter 2 drives only the gain, and shows it by its first parameter.
    ZeMultiParameter& m = rig.Multi(1);
    m.AddLink(gain);
    m.ValueMode = 2;
    ASSERT_TRUE(ZePluginModulation(*rig.plugin).ApplyOutputGain(0.5));
    // Halving is 20 * log10(0.5) = -6.0206 dB, added to the gain's earlier value.
    EXPECT_NEAR(rig.plugin->gain.GetValue(), before - 6.0206, 1e-3);
    // The multiparameter has to be moved along with the gain it drives. If its own value stayed
    // behind, its text would differ from the gain's, and its next change would pull the gain back.
    EXPECT_EQ(m.GetValueText(m.GetValue()), rig.plugin->gain.GetValueText());
}

// The search takes a multiparameter named "output gain", then one named "gain", both in any letter
// case, and accepts it only if its target carries the OutputGain flag. If neither fits, the
// flagged parameter with the lowest index is used, and -1 means that there is none.
TEST(ZeMultiParameterListTest, TheGainSearchFallsBackFromOutputGainToGainToTheFlag)
{
    Rig rig;
    rig.plugin->SetSearchMultiParameterGain(true);
    const int32_t gain = rig.plugin->FindParameterObject(&rig.plugin->gain);
    rig.plugin->gain.SetFlag(ZeParameterFlag::OutputGain, true);
    rig.plugin->extras[1]->SetFlag(ZeParameterFlag::OutputGain, true);
    rig.Multi(0).Name = ZeString("OUTPUT GAIN");
    rig.Multi(0).AddLink(rig.Target(0)); // not flagged
    rig.Multi(1).Name = ZeString("gain");
    rig.Multi(1).AddLink(rig.Target(1));
    // Slot 0 has the preferred name, but its target isn't flagged, so the search goes on to slot
    // 1, whose target is.
    EXPECT_EQ(ZePluginModulation(*rig.plugin).FindOutputGainParameter(), rig.Target(1));
    rig.Multi(1).DeleteLinks();
    // Without links the name "gain" leads nowhere. Two flagged parameters remain, and the one that
    // comes first in the list wins, hence the minimum of the two indices.
    EXPECT_EQ(ZePluginModulation(*rig.plugin).FindOutputGainParameter(), std::min(gain, rig.Target(1)));
    rig.plugin->gain.SetFlag(ZeParameterFlag::OutputGain, false);
    rig.plugin->extras[1]->SetFlag(ZeParameterFlag::OutputGain, false);
    EXPECT_EQ(ZePluginModulation(*rig.plugin).FindOutputGainParameter(), -1);
    EXPECT_FALSE(ZePluginModulation(*rig.plugin).ApplyOutputGain(2.0));
}

TEST(ZeMultiParameterListTest, TemplatesCarryLooksAndPositionsByGroupAndName)
{
    TempFolder folder;
    Rig rig;
    rig.Multi(0).Name = ZeString("Drive");
    rig.Multi(0).Group = ZeString("Amp");
    rig.Multi(0).GUIColor = 0xFF204060;
    rig.Multi(0).GUIEditorMode = 5;
    rig.Multi(1).Name = ZeString("Tone");
    rig.Multi(1).GUIPanelType = 4;
    rig.Multi(1).Visible.SetOn(false);
    const ZeString path = folder.File("looks.MPTemplate");
    // All three rows are selected, but the third has no name, so only two entries are expected in
    // the file.
    rig.List().SaveTemplate(path, {true, true, true}, ZeTemplateInclude());
    ZeXMLElement written(ZeString("x"));
    written.LoadFromFile(path);
    EXPECT_EQ(written.GetName(), ZeString("MultiParameterTemplate"));
    EXPECT_EQ(written.CountSubItems(ZeString("p")), 2) << "an empty name is never written";

    // Another set-up: the same multiparameters at other places, with other looks.
    Rig other;
    other.Multi(2).Name = ZeString("drive;old");
    other.Multi(2).Name = ZeString("DRIVE");
    other.Multi(2).Group = ZeString("amp");
    other.Multi(0).Name = ZeString("Tone");
    other.Multi(1).Name = ZeString("Lonely");
    // Matching goes by group and name and ignores case, so "DRIVE" in "amp" is the template's
    // "Drive" in "Amp". The slots change from Tone, Lonely, DRIVE to Drive, Tone, Lonely. The
    // result lists the names the template doesn't know.
    const std::vector<ZeString> unidentified = other.List().ProcessTemplate(path);
    EXPECT_EQ(other.Multi(0).Name, ZeString("Drive"));
    EXPECT_EQ(other.Multi(0).Group, ZeString("Amp")) << "the template's letter case";
    EXPECT_EQ(other.Multi(0).GUIColor, 0xFF204060u);
    EXPECT_EQ(other.Multi(0).GUIEditorMode, 5);
    EXPECT_EQ(other.Multi(1).Name, ZeString("Tone"));
    EXPECT_EQ(other.Multi(1).GUIPanelType, 4);
    EXPECT_FALSE(other.Multi(1).Visible.IsOn());
    EXPECT_EQ(other.Multi(2).Name, ZeString("Lonely")) << "the unplaced one takes the free position";
    ASSERT_EQ(unidentified.size(), 1u);
    EXPECT_EQ(unidentified[0], ZeString("Lonely"));
}

TEST(ZeMultiParameterListTest, TemplateFailuresChangeNothingAndShowTheMessage)
{
    TempFolder folder;
    ErrorBoxes boxes;
    Rig rig;
    rig.Multi(0).Name = ZeString("A");
    rig.Multi(1).Name = ZeString("B");
    // Two entries with one position: not enough free positions; nothing is reordered.
    const ZeString path = folder.File("twice.MPTemplate");
    ZeXMLElement root(ZeString("MultiParameterTemplate"));
    // The file is built by hand, as SaveTemplate wouldn't write such a clash. Each entry holds the
    // name as its value, with the group and the wanted position as attributes.
    for (const char* name : {"A", "B"})
    {
        ZeXMLElement* p = root.AddSubItem(ZeString("p"));
        p->SetValue(ZeVariant(ZeString::FromUTF8(name)));
        p->SetAttribute(ZeHashedString(ZeString("Group")), ZeVariant(ZeString()));
        p->SetAttribute(ZeHashedString(ZeString("AIndex")), ZeVariant(1));
    }
    root.SaveXMLToFile(path, false);
    // The manager's action catches the failure and passes its text to the error box hook, whereas
    // ProcessTemplate itself throws, as the direct call further down expects.
    ZeMultiParameterManager::ProcessTemplateAction(rig.List(), path);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], ZeString("Something went wrong, there are not enough free indices."));
    EXPECT_EQ(rig.Multi(0).Name, ZeString("A"));
    // The same multiparameter twice.
    root.GetLastSubItem()->SetValue(ZeVariant(ZeString("A")));
    // The second entry gets a position of its own, so the clash of positions is gone and only the
    // repeated "A" is left. The 0 in the expected message is the slot of "A".
    root.GetLastSubItem()->SetAttribute(ZeHashedString(ZeString("AIndex")), ZeVariant(2));
    root.SaveXMLToFile(path, false);
    ZeMultiParameterManager::ProcessTemplateAction(rig.List(), path);
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(boxes.messages[1], ZeString("Duplicate index 0."));
    // A position outside the list is refused.
    root.GetLastSubItem()->SetValue(ZeVariant(ZeString("B")));
    // The entries name A and B once each again, so the position 70 is the only thing wrong in a
    // list of three.
    root.GetLastSubItem()->SetAttribute(ZeHashedString(ZeString("AIndex")), ZeVariant(70));
    root.SaveXMLToFile(path, false);
    EXPECT_THROW(rig.List().ProcessTemplate(path), ZeException);
    EXPECT_EQ(rig.Multi(1).Name, ZeString("B"));
    // A damaged file and an unwritable target.
    const ZeString damaged = folder.File("damaged.MPTemplate");
    // Written as raw text, since the file has to break off in the middle of a tag and the XML
    // writer would close it.
    FILE* file = fopen(damaged.ToUTF8().c_str(), "wb");
    fputs("<MultiParameterTemplate><p", file);
    fclose(file);
    ZeMultiParameterManager::ProcessTemplateAction(rig.List(), damaged);
    EXPECT_EQ(boxes.messages.size(), 3u);
    // The folders "missing/folder" were never created, so the file can't be opened for writing.
    // The failure must arrive as one more message and not as an exception.
    ZeMultiParameterManager::SaveTemplateAction(rig.List(), folder.File("missing/folder/x.MPTemplate"), {true},
                                                ZeTemplateInclude());
    EXPECT_EQ(boxes.messages.size(), 4u);
    // Saving over a file replaces it whole or not at all.
    const ZeString kept = folder.File("kept.MPTemplate");
    rig.List().SaveTemplate(kept, {true}, ZeTemplateInclude());
    EXPECT_TRUE(std::filesystem::exists(kept.ToUTF8()));
}

TEST(ZeMultiParameterListTest, BankSortingReversingAndResampling)
{
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.BankCount = 3;
    m.ResizeBankNames();
    m.BankName = {ZeString("1"), ZeString("2"), ZeString("3")};
    // AddLink returns the general link type, but the bank values belong to the link type of
    // multiparameters. The cast is valid only for links created by a multiparameter.
    ZeMultiParameterLink& link = static_cast<ZeMultiParameterLink&>(*m.AddLink(rig.Target(0)));
    // Differs from bank 3 by only 5e-11, which the sort is meant to treat as equal. A strict
    // comparison would put bank 3 before bank 1 in the ascending order.
    link.m_bankValues[0] = 0.5 + 5e-11;
    link.m_bankValues[1] = 0.2;
    link.m_bankValues[2] = 0.5;
    // Mode 1 sorts ascending by the values of link 0: 0.2 comes first, and the two nearly equal
    // banks keep their order, which gives 2, 1, 3. Mode 2 below is descending and gives 1, 3, 2
    // under the same rule.
    ZeMultiParameterBanks::Sort(m, 1, 0);
    EXPECT_EQ(m.BankName[0], ZeString("2"));
    EXPECT_EQ(m.BankName[1], ZeString("1"));
    EXPECT_EQ(m.BankName[2], ZeString("3"));
    ZeMultiParameterBanks::Sort(m, 2, 0);
    EXPECT_EQ(m.BankName[0], ZeString("1"));
    EXPECT_EQ(m.BankName[1], ZeString("3"));
    EXPECT_EQ(m.BankName[2], ZeString("2"));
    m.BankName = {ZeString("B10"), ZeString("b2"), ZeString("B1")};
    // Modes 3 and 4 sort by name, and no link is needed, so -1 is passed. Digits compare as
    // numbers and case is ignored, so b2 lies between B1 and B10; plain text order would put B10
    // before b2.
    ZeMultiParameterBanks::Sort(m, 3, -1);
    EXPECT_EQ(m.BankName[0], ZeString("B1"));
    EXPECT_EQ(m.BankName[1], ZeString("b2"));
    EXPECT_EQ(m.BankName[2], ZeString("B10"));
    ZeMultiParameterBanks::Sort(m, 4, -1);
    EXPECT_EQ(m.BankName[0], ZeString("B10")) << "descending natural order";
    EXPECT_EQ(m.BankName[1], ZeString("b2"));
    EXPECT_EQ(m.BankName[2], ZeString("B1"));
    ZeMultiParameterBanks::Sort(m, 3, -1);
    ZeMultiParameterBanks::Reverse(m);
    EXPECT_EQ(m.BankName[0], ZeString("B10"));
    EXPECT_EQ(m.BankName[1], ZeString("b2"));
    // Interpolating two banks 0 and 1 to five, plain and cyclic.
    m.BankCount = 2;
    m.ResizeBankNames();
    link.m_bankValues[0] = 0.0;
    link.m_bankValues[1] = 1.0;
    // Without the cyclic mode the ends stay fixed: new bank j reads the old position j * (2 - 1) /
    // (5 - 1), which is 0.25 * j.
    ZeMultiParameterBanks::Interpolate(m, 5);
    for (int32_t j = 0; j < 5; ++j)
        EXPECT_NEAR(link.m_bankValues[j], 0.25 * j, 1e-12) << j;
    m.BankCount = 2;
    // In cyclic mode the last bank leads back to the first. New bank j reads the old position j *
    // 2 / 4, so 0, 0.5, 1, 1.5, 2, where 2 is bank 0 again. That gives 0, 0.5, 1, 0.5, 0.
    m.CyclicMode = true;
    link.m_bankValues[0] = 0.0;
    link.m_bankValues[1] = 1.0;
    ZeMultiParameterBanks::Interpolate(m, 5);
    const double cyclic[5] = {0.0, 0.5, 1.0, 0.5, 0.0};
    for (int32_t j = 0; j < 5; ++j)
        EXPECT_NEAR(link.m_bankValues[j], cyclic[j], 1e-12) << j;
    // Three banks to five without interpolation: banks 1, 1, 2, 3, 3.
    m.CyclicMode = false;
    m.BankCount = 3;
    // With interpolation off for the link, each new bank copies one old bank. The old positions
    // are 0, 0.5, 1, 1.5 and 2; the halves go to bank indices 0 and 2, so the result is symmetric.
    link.m_interpolate = false;
    link.m_bankValues[0] = 0.1;
    link.m_bankValues[1] = 0.2;
    link.m_bankValues[2] = 0.3;
    ZeMultiParameterBanks::Interpolate(m, 5);
    const double nearest[5] = {0.1, 0.1, 0.2, 0.3, 0.3};
    for (int32_t j = 0; j < 5; ++j)
        EXPECT_NEAR(link.m_bankValues[j], nearest[j], 1e-12) << j;
    EXPECT_EQ(m.BankCount, 5);
    // 129 is just above the upper limit, so neither the bank count nor the values may change.
    ZeMultiParameterBanks::Interpolate(m, 129);
    EXPECT_EQ(m.BankCount, 5) << "counts outside 2..128 do nothing";
}

TEST(ZeMultiParameterListTest, BankValueOperationsMovesAndNames)
{
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.BankCount = 5;
    m.ResizeBankNames();
    m.BankName = {ZeString("1"), ZeString("2"), ZeString("3"), ZeString("4"), ZeString("5")};
    ZeMultiParameterLink& a = static_cast<ZeMultiParameterLink&>(*m.AddLink(rig.Target(0)));
    ZeMultiParameterLink& b = static_cast<ZeMultiParameterLink&>(*m.AddLink(rig.Target(1)));
    // Each bank's value equals the number in its name, so after a move one table of expected
    // numbers can check both the values and the names.
    for (int32_t k = 0; k < 5; ++k)
        a.m_bankValues[k] = k + 1;
    // Takes bank 0 out and puts it in at index 3. The banks between move forward by one and the
    // last stays, which gives 2, 3, 4, 1, 5.
    ZeMultiParameterBanks::Move(m, 0, 3);
    const double moved[5] = {2, 3, 4, 1, 5};
    for (int32_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ(a.m_bankValues[k], moved[k]) << k;
        EXPECT_EQ(m.BankName[static_cast<size_t>(k)], ZeString::FromInteger(static_cast<int64_t>(moved[k]))) << k;
    }
    m.BankCount = 4;
    // Spreads the four banks evenly from 0 to 1, so bank k gets k / 3. Inverting replaces v by 1 -
    // v, which makes 2/3 out of 1/3 in bank 1.
    ZeMultiParameterBanks::Distribute(m);
    EXPECT_NEAR(b.m_bankValues[1], 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(b.m_bankValues[3], 1.0, 1e-15);
    ZeMultiParameterBanks::Invert(m);
    EXPECT_NEAR(b.m_bankValues[1], 2.0 / 3.0, 1e-15);
    ZeMultiParameterBanks::SetAllByFirst(m);
    EXPECT_EQ(b.m_bankValues[0], a.m_bankValues[0]);
    m.BankCount = 2;
    m.ResizeBankNames();
    // Bank k gets 1 for link k and 0 for the other link, so link a holds 1, 0 and link b has its 1
    // in bank 1.
    ZeMultiParameterBanks::SingleParameterPerBank(m);
    EXPECT_EQ(a.m_bankValues[0], 1.0);
    EXPECT_EQ(a.m_bankValues[1], 0.0);
    EXPECT_EQ(b.m_bankValues[1], 1.0);
    m.BankName = {ZeString("A"), ZeString()};
    // Every name ends with a line break, the last and empty ones too, so an unnamed bank keeps its
    // line and the names stay in step with their banks.
    EXPECT_EQ(ZeMultiParameterBanks::CopyNames(m), ZeString("A\n\n"));
    // Windows line ends are accepted without a stray carriage return in the names. The third line
    // has no bank to go to, as there are only two, and is dropped.
    ZeMultiParameterBanks::PasteNames(m, ZeString("X\r\nY\r\nZ"));
    EXPECT_EQ(m.BankName[0], ZeString("X"));
    EXPECT_EQ(m.BankName[1], ZeString("Y"));
    // Bank 0 is named by the text that the target of link 0 shows at that bank's value, which is
    // 1.0 since the call of SingleParameterPerBank.
    ZeMultiParameterBanks::SetNamesByValues(m, 0);
    EXPECT_EQ(m.BankName[0], rig.plugin->extras[0]->GetValueTextAt(1.0));
    // Saving a bank takes the targets' values; selecting it brings them back.
    rig.plugin->extras[0]->SetValue(0.3);
    rig.plugin->extras[1]->SetValue(0.6);
    m.SaveBank(1);
    // Moves the first target away from the saved 0.3, so that finding 0.3 again proves the bank
    // was applied.
    rig.plugin->extras[0]->SetValue(0.0);
    m.SelectBank(1);
    EXPECT_NEAR(rig.plugin->extras[0]->GetValue(), 0.3, 1e-12);
    EXPECT_NEAR(rig.plugin->extras[1]->GetValue(), 0.6, 1e-12);
    ZeRandom::SetState(5);
    ZeMultiParameterBanks::Randomize(m, 0, true);
    // The bank value was 1.0 before, and the variation may move it by at most 0.05. The 1e-12 only
    // allows for rounding.
    EXPECT_NEAR(a.m_bankValues[0], 1.0, 0.05 + 1e-12);
}

// Three other places refer to a parameter: a MIDI controller by its ID text and a resolved index,
// and the parameter lock and a modulator by links. All of them must point to slot 2 after the
// move; otherwise they would control whichever multiparameter took over slot 0.
TEST(ZeMultiParameterListTest, MIDIControllersModulatorsAndTheParameterLockFollowAMovedMultiParameter)
{
    auto* plugin = new ZeGainTestPlugin(3, 4);
    // These counts and switches have to be set before the host takes the plug-in and before Setup
    // runs, which Rig doesn't allow, so the plug-in is created by hand here.
    plugin->SetSetupMIDIControllerCount(2);
    plugin->SetHasParameterLock(true);
    plugin->SetSetupModulatorCount(1);
    ZeTestHost host(plugin);
    plugin->Setup();
    ASSERT_NE(plugin->GetMIDIControllerSet(), nullptr);
    ASSERT_NE(plugin->GetParamLock(), nullptr);
    ASSERT_NE(plugin->GetModulatorBank(), nullptr);
    ASSERT_EQ(plugin->GetModulatorBank()->GetCount(), 1);
    const int32_t first = plugin->FindParameterObject(&ZePluginModulation(*plugin).GetMultiParameter(0)->Value);
    const ZeString firstId = plugin->GetParameterID(first);
    ZeMIDIController& controller = plugin->GetMIDIControllerSet()->GetController(0);
    controller.ParameterName = firstId;
    // Setting the name alone doesn't connect the controller; this looks up the parameter with that
    // ID and stores its index. The assertion makes sure that the old target was in place before
    // the move.
    controller.ResolveTarget();
    ASSERT_EQ(controller.targetIndex, first);
    plugin->GetParamLock()->AddLink(first);
    plugin->GetModulatorBank()->Get(0).AddLink(first);
    ZePluginModulation(*plugin).GetMultiParameter(0)->Name = ZeString("moved");
    plugin->GetMultiParameters()->MoveTo(0, 2);
    // The index is looked up afresh after the move, because the slot's parameter is what the
    // references have to match, whatever place it has in the list.
    const int32_t moved = plugin->FindParameterObject(&ZePluginModulation(*plugin).GetMultiParameter(2)->Value);
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(2)->Name, ZeString("moved"));
    EXPECT_EQ(controller.ParameterName, plugin->GetParameterID(moved));
    EXPECT_EQ(controller.targetIndex, moved);
    EXPECT_EQ(plugin->GetParamLock()->GetLink(0)->GetTargetIndex(), moved);
    EXPECT_EQ(plugin->GetModulatorBank()->Get(0).GetLink(0)->GetTargetIndex(), moved);
}

TEST(ZeMultiParameterListTest, TheRandomActionChoosesByModifiersInOneUndoStepAndRepeatsWithItsSeed)
{
    struct Case
    {
        const char* name;
        uint8_t modifiers;
        bool resetsMultiParameters;
    };
    // The last field says whether slot 0 loses its name, the sign of a full random. Ctrl alone
    // varies and keeps it; Alt alone starts over. Both keys together act like no key at all.
    const Case cases[] = {
        {"Ctrl: a variation of 0.1", kModifierControl, false},
        {"Alt: a full random", kModifierAlt, true},
        {"none: smart, without presets a full random first", 0, true},
        {"Ctrl and Alt: smart", kModifierControl | kModifierAlt, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Builds a new rig for every run, so that both runs of a case start from the same state
        // and differ only if the random numbers do.
        const auto run = [&](std::vector<double>& values, int32_t& undoSteps)
        {
            Rig rig;
            rig.plugin->GetPluginSettings().randomizerCompensation = false;
            rig.Multi(0).Name = ZeString("kept");
            rig.Multi(0).AddLink(rig.Target(0));
            rig.plugin->extras[1]->SetValue(0.95);
            const int32_t before = rig.UndoCount();
            // Seeded after the rig is built, right before the action, so numbers drawn during
            // construction can't shift the sequence.
            ZeRandom::SetState(77);
            rig.plugin->OnRandomize(c.modifiers);
            undoSteps = rig.UndoCount() - before;
            EXPECT_EQ(rig.Multi(0).Name.IsEmpty(), c.resetsMultiParameters);
            if (c.modifiers == kModifierControl)
            {
                EXPECT_GE(rig.plugin->extras[1]->GetValue(), 0.85);
                EXPECT_LE(rig.plugin->extras[1]->GetValue(), 1.0);
            }
            for (ZeDoubleParameter* p : rig.plugin->extras)
                values.push_back(p->GetValue());
            // Every automation started during the action must have been ended again, so the
            // counter has to be back at 0.
            EXPECT_EQ(rig.plugin->m_automationDepth.load(), 0);
        };
        std::vector<double> first, second;
        int32_t firstSteps = 0, secondSteps = 0;
        run(first, firstSteps);
        run(second, secondSteps);
        // The values are compared exactly, without a tolerance, as the same seed and the same
        // start have to give identical results.
        EXPECT_EQ(first, second) << "a seeded run repeats";
        EXPECT_EQ(firstSteps, 1);
    }
}

TEST(ZeMultiParameterListTest, TheDeviceOnlyViewRandomisesOnlyTheMultiParameters)
{
    Rig rig;
    rig.plugin->GetPluginSettings().randomizerCompensation = false;
    // Together with the edit mode being off, this changes what the action does. Alt would
    // otherwise run a full random and clear the names, as the test before shows; here only the
    // values of the multiparameters may change.
    rig.plugin->SetHasDeviceOnlyView(true);
    rig.plugin->GetDeviceView().deviceEditMode = false;
    rig.plugin->SetDefaultDeviceFromConfiguration(false);
    rig.Multi(0).Name = ZeString("Tone");
    // The link goes to extra 2, so extra 1, which is checked below for an exact 0.4, can't be
    // moved indirectly by the multiparameter.
    rig.Multi(0).AddLink(rig.Target(2));
    rig.plugin->extras[1]->SetValue(0.4);
    const double before = rig.Multi(0).GetValue();
    ZeRandom::SetState(1234);
    rig.plugin->OnRandomize(kModifierAlt);
    EXPECT_EQ(rig.Multi(0).Name, ZeString("Tone")) << "no full random";
    EXPECT_NE(rig.Multi(0).GetValue(), before);
    EXPECT_EQ(rig.plugin->extras[1]->GetValue(), 0.4) << "the other parameters stay";
}

namespace
{
/// A host that lists its child's parameters under "Child", the multiparameters not automatable.
class ListingHost : public ZeGainTestPlugin
{
public:
    void CreateParameters() override
    {
        ZeGainTestPlugin::CreateParameters();
        // False while the host's list is built for the first time, since the child is initialised
        // later by the test. The child's parameters therefore appear only after the list has been
        // built again.
        if (child.IsInitialized())
            RegisterSubPluginParameters(*this, child, ZeString("Child"), true);
    }
    ZeGainTestPlugin child{1, 2};
};
} // namespace

// A sub-plug-in that shows only its devices' view gives its host its multiparameters' values and
// its switch, as second names of its own records; any other gives all of its records.
TEST(ZeMultiParameterListTest, ADeviceViewSubPluginListsOnlyItsMultiParametersInItsHost)
{
    for (const bool deviceView : {false, true})
    {
        SCOPED_TRACE(deviceView ? "device view" : "whole list");
        ZeTestHost host(new ListingHost());
        auto& parent = static_cast<ListingHost&>(host.plugin());
        ZeGainTestPlugin& child = parent.child;
        child.SetHasDeviceOnlyView(deviceView);
        // The order counts: the view flag is set before the child is initialised, and the parent's
        // list is then cleared and built anew, so that CreateParameters finds an initialised child
        // and registers it.
        ZeAudioPlugin::InitializeSubPlugin(parent, child, false);
        parent.ClearParameters();
        parent.InitializeParameters(true);
        std::vector<ZeParameter*> listed;
        // The child's records are recognised by their ID, whose first eight characters are "Child
        // - ". The parameter pointers are collected so that they can be compared with the child's
        // own objects.
        for (int32_t i = 0; i < parent.GetRecordCount(); ++i)
            if (ZeString(parent.GetParameterID(i)).Mid(0, 8) == ZeString("Child - "))
            {
                listed.push_back(parent.GetRecord(i)->parameter);
                EXPECT_TRUE(parent.GetRecord(i)->alias);
            }
        ZeParameter* const first = &ZePluginModulation(child).GetMultiParameter(0)->Value;
        ZeParameter* const second = &ZePluginModulation(child).GetMultiParameter(1)->Value;
        // Requires exactly one entry, so a parameter listed twice fails as well as a missing one.
        const auto has = [&listed](ZeParameter* p) { return std::count(listed.begin(), listed.end(), p) == 1; };
        EXPECT_TRUE(has(first));
        EXPECT_TRUE(has(second));
        EXPECT_TRUE(has(&child.GetBypassParameter()));
        EXPECT_EQ(has(&child.gain), !deviceView);
        EXPECT_EQ(has(child.extras[0]), !deviceView);
        if (deviceView)
        {
            // Three are the two multiparameter values and the bypass switch. The comparison after
            // it checks that the multiparameters also keep their order in the host's list.
            EXPECT_EQ(listed.size(), 3u) << "no unnamed device choice";
            EXPECT_LT(std::find(listed.begin(), listed.end(), first), std::find(listed.begin(), listed.end(), second));
        }
        EXPECT_FALSE(first->HasFlag(ZeParameterFlag::Automatable));
        // The parent's records point to parameters inside the child, so its list is emptied before
        // the child's.
        parent.ClearParameters();
        child.ClearParameters();
    }
}

TEST(ZeMultiParameterListTest, BothRandomNamesStepTheOneSharedState)
{
    ZeRandom::SetState(42);
    const uint32_t a = ZeRandom::Next();
    // Setting the state through the second name goes back to 42, so the next number must equal the
    // one drawn through the first.
    ZeGlobalRandom::SetState(42);
    EXPECT_EQ(ZeGlobalRandom::Next(), a);
    EXPECT_EQ(ZeRandom::GetState(), ZeGlobalRandom::GetState());
}

// A value's order number decides its place in the host's list, and each setting of a
// multiparameter has its own. A base other than 0 replaces them all from index `first` on: 200000
// with first 1 holds for index 1, while with first 2 the same multiparameter keeps the usual
// numbers.
TEST(ZeMultiParameterListTest, HostOrderValuesAndTheRegistrationFlagFollowThePluginsOrdering)
{
    struct Case
    {
        const char* name;
        // The inputs given to the plug-in; `index` further down picks the multiparameter to look
        // at, and the numbers after it are the order values expected for it.
        int32_t base, first, flagged, fixedSlots;
        bool longOrder, acm;
        int32_t layout;
        int32_t index;
        int32_t value, enabled, speed, set5;
        bool flag;
    };
    // For the flag three things must come together: the V10 mode, an index below the flagged count
    // and a layout below 120000. Index 1 passes with a count of 2 and layout 119999, and fails
    // with a count of 1 or with layout 120000.
    const Case cases[] = {
        {"defaults: fixed slots", 0, 0, 0, 0x7FFFFFFF, false, false, 120000, 1, -2, 100500, 80501, 71, false},
        {"a base from index 1", 200000, 1, 0, 0, false, false, 120000, 1, 200000, 200000, 200000, 200000, false},
        {"below the first index no base", 200000, 2, 0, 0, false, false, 120000, 1, 0, 100500, 80501, 71, false},
        {"long order", 0, 0, 0, 0, true, false, 120000, 0, 30, 100500, 80501, 71, false},
        {"flagged in the V10 mode", 0, 0, 2, 0, false, true, 119999, 1, 0, 100500, 80501, 71, true},
        {"not flagged beyond the count", 0, 0, 1, 0, false, true, 119999, 1, 0, 100500, 80501, 71, false},
        {"not flagged from layout 120000", 0, 0, 2, 0, false, true, 120000, 1, 0, 100500, 80501, 71, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeGainTestPlugin(0, 2);
        // All of these are read while the parameters are registered, so they have to be set before
        // the test host is created. Nothing in this test builds the list again later.
        plugin->SetMultiParameterOrderBase(c.base);
        plugin->SetMultiParameterOrderFirst(c.first);
        plugin->SetMultiParameterFlaggedCount(c.flagged);
        plugin->SetMultiParameterFixedSlots(c.fixedSlots);
        plugin->SetMultiParameterLongOrder(c.longOrder);
        plugin->SetAutomationCompatibilityV10(c.acm);
        plugin->SetParameterLayoutVersion(c.layout);
        plugin->SetExposesMultiParameterSettings(true);
        ZeTestHost host(plugin);
        ZeMultiParameter& m = *ZePluginModulation(*plugin).GetMultiParameter(c.index);
        EXPECT_EQ(m.Value.GetOrderValue(), c.value);
        EXPECT_EQ(m.Enabled.GetOrderValue(), c.enabled);
        EXPECT_EQ(m.Speed.GetOrderValue(), c.speed);
        EXPECT_EQ(m.Enabled.HasFlag(ZeParameterFlag::Automatable), c.flag);
        EXPECT_EQ(m.SwitchTime.HasFlag(ZeParameterFlag::Automatable), c.flag);
        EXPECT_TRUE(m.Value.HasFlag(ZeParameterFlag::Automatable)) << "the value stays automatable";
        // The block may be absent, but not in the V10 mode, which the else branch checks. Within
        // it, link 1 follows the expected flag, while link 5 is never automatable, even in the
        // flagged case.
        if (auto* block = m.GetLinkParameters())
        {
            EXPECT_EQ((*block)[5].parameters[0].GetOrderValue(), c.set5);
            EXPECT_FALSE((*block)[5].parameters[0].HasFlag(ZeParameterFlag::Automatable));
            EXPECT_EQ((*block)[1].parameters[0].HasFlag(ZeParameterFlag::Automatable), c.flag);
        }
        else
            EXPECT_FALSE(c.acm) << "the V10 mode keeps the links' host faces";
    }
}

TEST(ZeMultiParameterListTest, OnlyTheMultiParametersAndTheModulatorSwitchesAreAutomatedWhenAsked)
{
    struct Case
    {
        const char* name;
        bool only;
        bool deviceOnlyView;
        bool gain;    ///< the plug-in's own parameter
        bool enabled; ///< each modulator's "Enabled"
        int32_t enabledOrder;
    };
    // The multiparameters' values stay automatable in all three cases. Asking for them alone takes
    // the gain out but leaves the modulators' switches, with an order value of 120000; the
    // device-only view takes these out too.
    const Case cases[] = {
        {"by default", false, false, true, true, 0},
        {"multiparameters only", true, false, false, true, 120000},
        {"multiparameters only, device-only view", true, true, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeGainTestPlugin(0, 2);
        plugin->SetMultiParametersOnlyAutomation(c.only);
        plugin->SetHasDeviceOnlyView(c.deviceOnlyView);
        ZeTestHost host(plugin);
        // The bank joins the host list, built again with it.
        plugin->CreateModulators(2);
        // Modulator 1 existing means that both were created, so the loop below may dereference
        // them.
        ASSERT_NE(ZePluginModulation(*plugin).GetModulator(1), nullptr);
        EXPECT_EQ(plugin->gain.HasFlag(ZeParameterFlag::Automatable), c.gain);
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_TRUE(ZePluginModulation(*plugin).GetMultiParameter(i)->Value.HasFlag(ZeParameterFlag::Automatable))
                << i;
            ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(i);
            EXPECT_EQ(lfo.Enabled.HasFlag(ZeParameterFlag::Automatable), c.enabled) << i;
            EXPECT_EQ(lfo.Enabled.GetOrderValue(), c.enabledOrder) << i;
            EXPECT_FALSE(lfo.Frequency.HasFlag(ZeParameterFlag::Automatable)) << i;
        }
        // Only the second case gets here; in the others the switches have no order value of their
        // own to sort by.
        if (c.only && c.enabled)
        {
            // The switches sort after the multiparameters' values, automatable before the rest.
            const int32_t enabled = plugin->FindParameterObject(&ZePluginModulation(*plugin).GetModulator(0)->Enabled);
            // The expected order is the multiparameters' values, then the modulator switches, then
            // the gain, which isn't automatable here.
            EXPECT_GT(enabled, plugin->FindParameterObject(&ZePluginModulation(*plugin).GetMultiParameter(1)->Value));
            EXPECT_LT(enabled, plugin->FindParameterObject(&plugin->gain));
        }
    }
}

TEST(ZeMultiParameterListTest, ARandomLeavesTheParametersThePluginExcludes)
{
    struct Excluding : ZeGainTestPlugin
    {
        Excluding()
            : ZeGainTestPlugin(2, 1)
        {
        }
        // The index of the excluded parameter is looked up on each call instead of being stored,
        // so it stays right when the list is rebuilt.
        bool CanRandomizeParameter(int32_t index) override { return index != FindParameterObject(extras[0]); }
    };
    auto* plugin = new Excluding();
    ZeTestHost host(plugin);
    plugin->Setup();
    plugin->extras[0]->SetValue(0.4);
    plugin->extras[1]->SetValue(0.4);
    ZeRandom::SetState(11);
    // At 0.7 the current value no longer limits the result, so the excluded parameter would most
    // likely leave 0.4 if it were touched. The fixed seed makes the check on the other one
    // repeatable.
    plugin->GenerateRandomSettings(0.7);
    EXPECT_EQ(plugin->extras[0]->GetValue(), 0.4);
    EXPECT_NE(plugin->extras[1]->GetValue(), 0.4);
}

// The enable button in slot 2 looks both ways from its place and links its group until a named
// multiparameter of another group stops it. Slots 0, 1 and 3 get it as their enabler. "Drive" in
// slot 4 stops the run, so "Mix" stays out, and the button itself has none.
TEST(ZeMultiParameterListTest, GroupEnablersLinkTheRunOfTheEnableButtonsGroup)
{
    struct Case
    {
        const char* name;
        const char* group;
        bool titleEnable;
        int32_t enabler; // expected index of the group enabler, -1: none
    };
    const Case cases[] = {
        {"Cutoff", "Filter", false, 2},
        // Unnamed (unused) multiparameters of another group do not end the run: they join it.
        {"", "", false, 2},
        {"On", "Filter", true, -1},
        {"Resonance", "Filter", false, 2},
        // A named one of another group ends it: the same group further on stays unlinked.
        {"Drive", "Amp", false, -1},
        {"Mix", "Filter", false, -1},
    };
    Rig rig(6);
    for (int32_t i = 0; i < 6; ++i)
    {
        rig.Multi(i).Name = ZeString::FromLatin1(cases[i].name);
        rig.Multi(i).Group = ZeString::FromLatin1(cases[i].group);
        rig.Multi(i).GUIEditorMode = cases[i].titleEnable ? ZeMultiParameter::kTitleEnableButtonMode : 0;
    }
    // A link of an earlier grouping goes.
    rig.Multi(5).m_groupEnabler = &rig.Multi(0);
    // Writes the link of every slot, including those outside a run: slot 5 was given an old
    // pointer to slot 0 just above and must come back as null.
    ZePluginModulation(*rig.plugin).LinkGroupEnablers();
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(rig.Multi(i).m_groupEnabler, cases[i].enabler < 0 ? nullptr : &rig.Multi(cases[i].enabler));
    }
}

TEST(ZeMultiParameterListTest, GroupRunsCompareTheGroupAfterItsTabIgnoringCase)
{
    // The head's group "A#x" is "x": a tab prefix and the case do not matter, another text does.
    struct Case
    {
        const char* name;
        const char* group;
        bool titleEnable;
        int32_t head;
    };
    // Slot 3 is the head with group "x". "B#X", "x" and "C#x" all reduce to it and are linked.
    // "x2" only begins the same and ends the run on both sides, so "Far" in slot 0 stays unlinked
    // although its group is "x".
    const Case cases[] = {
        {"Far", "x", false, -1},  {"Stop", "x2", false, -1},      {"Before", "B#X", false, 3}, {"On", "A#x", true, -1},
        {"After", "x", false, 3}, {"Other tab", "C#x", false, 3}, {"End", "x2", false, -1},
    };
    // The count comes from the table, so the rig and the loops follow when a row is added; only
    // the `head` indices need adjusting by hand.
    constexpr int32_t kCount = static_cast<int32_t>(std::size(cases));
    Rig rig(kCount);
    std::vector<ZeMultiParameter*> items;
    for (int32_t i = 0; i < kCount; ++i)
    {
        rig.Multi(i).Name = ZeString::FromLatin1(cases[i].name);
        rig.Multi(i).Group = ZeString::FromLatin1(cases[i].group);
        rig.Multi(i).GUIEditorMode = cases[i].titleEnable ? ZeMultiParameter::kTitleEnableButtonMode : 0;
        items.push_back(&rig.Multi(i));
    }
    // This function works on a plain array of pointers and a count, without the plug-in, so the
    // order in `items` is what defines the neighbours of a run.
    LinkItemGroups(items.data(), kCount);
    for (int32_t i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(rig.Multi(i).m_groupEnabler, cases[i].head < 0 ? nullptr : &rig.Multi(cases[i].head));
    }
}
