// The tempo synchronisation block: factors, host rates and phases, its record and randomising.
#include "plugin/parameters/ZeHostSync.h"

#include "core/ZeVariant.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/ZeHashedString.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioTimeInfo.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>

namespace
{
ZeString HostSyncText(const char* text)
{
    return ZeString::FromUTF8(text);
}

bool Has(ZeXMLElement& element, const char* key)
{
    return element.HasAttribute(ZeHashedString(HostSyncText(key)));
}

// GetAttribute takes no key: it reads the attribute that the HasAttribute call inside Has has just
// found. The lookup must therefore come directly before the read, with no other lookup on the same
// element between them.
int32_t IntOf(ZeXMLElement& element, const char* key)
{
    EXPECT_TRUE(Has(element, key)) << key;
    return element.GetAttribute().ToInt();
}

// Saving and loading both go through ZeStoreContext and the one Store method; only the kSaving
// flag sets the direction. Load passes 0 in its place, so the same element that Save filled can be
// handed straight back.
void Save(ZeHostSync& sync, ZeXMLElement& element)
{
    ZeStoreContext context{ZeStoreContext::kSaving, &element};
    sync.Store(context);
}

void Load(ZeHostSync& sync, ZeXMLElement& element)
{
    ZeStoreContext context{0, &element};
    sync.Store(context);
}

// The modulator's set of options: Phase and Count.
struct Block
{
    ZeHostSync sync;
    // The order matters. Options is written first because Setup reads it to decide such things as
    // the header's column count and the order value of Count, and UpdateFactor comes last because
    // it derives the factor from the values that Setup gave the parameters.
    explicit Block(uint8_t options)
    {
        sync.Options = options;
        sync.Setup(nullptr);
        sync.UpdateFactor();
    }
};
} // namespace

TEST(ZeHostSyncTest, SetUpNamesColumnsAndDefaults)
{
    Block all(ZeHostSync::kPhase | ZeHostSync::kCount | ZeHostSync::kModify);
    EXPECT_EQ(all.sync.Header.GetNameText(), "Synchronization");
    EXPECT_EQ(all.sync.Header.GetShortName(), "sync");
    EXPECT_EQ(all.sync.Header.GetColumnCount(), 3);
    EXPECT_EQ(all.sync.Header.GetCaption().ToUTF8(), "Sync");
    EXPECT_EQ(all.sync.Header.editorHints.colour.ToUInt32(), 0xff4f6c7fu);
    EXPECT_TRUE(all.sync.Header.HasEnableSwitch());
    EXPECT_FALSE(all.sync.IsOn());
    // The length is a list index and the factor is 2^(index - 7), so index 9 is a quarter note
    // with factor 4 and index 7 is the whole note.
    EXPECT_EQ(all.sync.Length.GetIndex(), 9);
    EXPECT_EQ(all.sync.Length.GetValueText(), "1 / 4");
    EXPECT_EQ(all.sync.Count.GetOrderValue(), 110300);
    EXPECT_EQ(all.sync.Modify.GetOrderValue(), 110300);
    EXPECT_DOUBLE_EQ(all.sync.Phase.GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(all.sync.Modify.GetValue(), 1.0);

    // With kCount and kCountLate both set, Count keeps the order value 110300 that kCount gives.
    // The block below sets only kCountLate and gets 160900, so the two bits differ in where Count
    // is placed.
    Block sources(ZeHostSync::kCount | ZeHostSync::kCountLate | ZeHostSync::kModify);
    EXPECT_EQ(sources.sync.Header.GetColumnCount(), 2);
    EXPECT_EQ(sources.sync.Count.GetOrderValue(), 110300) << "the first count bit wins";

    // Built by hand instead of through Block, because NameSuffix has to be in place before Setup
    // composes the names. The suffix ends up in the shown name and in the short name, so the ids
    // differ from those of a block without one.
    ZeHostSync suffixed;
    suffixed.NameSuffix = HostSyncText("2");
    suffixed.Options = ZeHostSync::kCountLate | ZeHostSync::kShortLengths;
    suffixed.Setup(nullptr);
    EXPECT_EQ(suffixed.Header.GetNameText(), "Synchronization 2");
    EXPECT_EQ(suffixed.Length.GetShortName(), "synclength__2");
    EXPECT_EQ(suffixed.Count.GetOrderValue(), 160900);
    EXPECT_EQ(suffixed.Header.GetColumnCount(), 3);
    EXPECT_EQ(suffixed.Length.GetValueText(), "1 / 8") << "second label list";
    suffixed.UpdateFactor();
    // kShortLengths changes only the text of the list: the label reads 1 / 8 while the factor
    // stays 4, the same as under the 1 / 4 label of the first block.
    EXPECT_DOUBLE_EQ(suffixed.GetFactor(), 4.0) << "the factor goes by index only";

    // The modulation sources' options: kept out of the editor's layout, the stores and the host,
    // the header's name led by their group.
    sources.sync.SetParameterOptions(true, false, false, HostSyncText("ModLFO"));
    // The casts give the braced list a single element type, which a range-for needs to deduce it
    // from pointers to different parameter classes.
    for (ZeValueParameter* p :
         {static_cast<ZeValueParameter*>(&sources.sync.Header), static_cast<ZeValueParameter*>(&sources.sync.Length),
          static_cast<ZeValueParameter*>(&sources.sync.Count)})
    {
        EXPECT_TRUE(p->editorHints.hiddenInEditor);
        EXPECT_FALSE(p->HasFlag(ZeParameterFlag::Stored));
        EXPECT_FALSE(p->HasFlag(ZeParameterFlag::Automatable));
    }
    EXPECT_TRUE(sources.sync.HeaderPrefixed);
    EXPECT_EQ(sources.sync.Header.GetShortName(), "sync") << "the stored id stays";
    EXPECT_FALSE(all.sync.HeaderPrefixed);
}

// The factor counts cycles per whole note: 2^(length index - 7), times 3/2 for triplets, 4/3 for
// dotted or 5/4 for tuplets, then divided by Count and by Modify. A dotted quarter gives 4 * 4/3 =
// 16/3, three quarters give 4 / 3, and a quarter with Modify 0.5 gives 4 / 0.5 = 8.
TEST(ZeHostSyncTest, FactorsFollowLengthTypeCountAndModify)
{
    struct Case
    {
        const char* name;
        int32_t length;
        int32_t type;
        int32_t count;
        double modify;
        double expected;
    };
    const Case cases[] = {
        {"1/4 straight", 9, 0, 1, 1.0, 4.0},
        {"1/4 triplets", 9, 1, 1, 1.0, 6.0},
        {"1/4 dotted", 9, 2, 1, 1.0, 16.0 / 3.0},
        {"1/4 tuplets", 9, 3, 1, 1.0, 5.0},
        {"1/4 three times", 9, 0, 3, 1.0, 4.0 / 3.0},
        {"whole note", 7, 0, 1, 1.0, 1.0},
        {"128 wholes", 0, 0, 1, 1.0, 1.0 / 128},
        {"1/128", 14, 0, 1, 1.0, 128.0},
        {"modified", 9, 0, 1, 0.5, 8.0},
    };
    // One block serves all the cases, so every row sets all four values; otherwise a type or count
    // from the row before would leak into the next factor. kPhase is left out because the phase
    // has no part in the factor.
    Block block(ZeHostSync::kCount | ZeHostSync::kModify);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        block.sync.Length.SetIndex(c.length);
        block.sync.Type.SetIndex(c.type);
        block.sync.Count.SetValue(c.count);
        block.sync.Modify.SetValue(c.modify);
        block.sync.UpdateFactor();
        EXPECT_NEAR(block.sync.GetFactor(), c.expected, 1e-12);
    }
}

// ComputeRateAndPhase returns its results through two references and writes each one only when the
// host data allows it. The value -5.0 is one that no case here produces, so finding it afterwards
// proves that the variable was left alone.
TEST(ZeHostSyncTest, RateAndPhaseFromTheHost)
{
    Block block(ZeHostSync::kPhase | ZeHostSync::kCount);
    ZeAudioTimeInfo time;
    time.tempo = 120.0;
    time.beatPosition = 2.0;
    time.flags = ZeAudioTimeInfo::kPlaying;
    double phase = -5.0;
    double rate = -5.0;
    block.sync.ComputeRateAndPhase(time, 48000.0, phase, rate);
    EXPECT_EQ(rate, -5.0) << "switched off: nothing written";
    EXPECT_EQ(block.sync.GetCycleLengthInSamples(time, 48000.0), 0);

    block.sync.Header.SetOn(true);
    block.sync.ComputeRateAndPhase(time, 48000.0, phase, rate);
    // 120 beats per minute are 2 beats per second, or half a whole note. Times factor 4 that is 2
    // cycles per second, and 2 / 48000 = 1 / 24000 cycles per sample. The cycle length is the
    // reciprocal, 24000 samples.
    EXPECT_DOUBLE_EQ(rate, 1.0 / 24000.0);
    // Beat 2 times 0.25 is half a whole note, times factor 4 is 2 cycles, plus the default phase
    // offset 0.25 gives 2.25. The result isn't wrapped into 0 to 1, so the caller receives whole
    // cycles as well.
    EXPECT_DOUBLE_EQ(phase, 2.0 * 4.0 * 0.25 + 0.25);
    EXPECT_EQ(block.sync.GetCycleLengthInSamples(time, 48000.0), 24000);

    phase = -5.0;
    rate = -5.0;
    // The rate needs only the tempo, so it is still written while the transport stands; the phase
    // also needs the playing flag and a beat position that isn't negative.
    time.flags = 0;
    block.sync.ComputeRateAndPhase(time, 48000.0, phase, rate);
    EXPECT_DOUBLE_EQ(rate, 1.0 / 24000.0);
    EXPECT_EQ(phase, -5.0) << "stopped transport: phase untouched";
    time.flags = ZeAudioTimeInfo::kPlaying;
    time.beatPosition = -1.0;
    block.sync.ComputeRateAndPhase(time, 48000.0, phase, rate);
    EXPECT_EQ(phase, -5.0) << "unknown beat position: phase untouched";

    rate = -5.0;
    time.tempo = -1.0;
    block.sync.ComputeRateAndPhase(time, 48000.0, phase, rate);
    EXPECT_EQ(rate, -5.0);
    // NaN is checked apart from -1 because each ordered comparison with NaN is false: a plain test
    // for tempo below zero would let it through into the rate.
    time.tempo = std::nan("");
    block.sync.ComputeRateAndPhase(time, 48000.0, phase, rate);
    EXPECT_EQ(rate, -5.0);
    // At tempo 0 a cycle would last forever. The length is an integer and can't hold infinity, so
    // 0 stands for "no cycle", as it does for a block that is switched off.
    time.tempo = 0.0;
    EXPECT_EQ(block.sync.GetCycleLengthInSamples(time, 48000.0), 0) << "no finite cycle at tempo 0";
}

TEST(ZeHostSyncTest, RecordWritesOnlyWhatDiffersAndLoadsNeutralValues)
{
    const uint8_t options = ZeHostSync::kPhase | ZeHostSync::kCount | ZeHostSync::kModify;
    Block fresh(options);
    ZeXMLElement saved(HostSyncText("Sync"));
    Save(fresh.sync, saved);
    // The record holds the distance from index 7, here 9 - 7 = 2. A load without the attribute
    // gives index 7, not the 9 that Setup chooses, so even an untouched block has to write its
    // length or it would come back as a whole note.
    EXPECT_EQ(IntOf(saved, "Length"), 2) << "index 9 saves 2";
    for (const char* key : {"Enabled", "Type", "Phase", "Count", "Modify"})
        EXPECT_FALSE(Has(saved, key)) << key;

    Block empty(options);
    // Each value is moved away from its neutral one first, so the checks after the load prove that
    // missing attributes reset the block and don't just leave it as it was.
    empty.sync.Header.SetOn(true);
    empty.sync.Type.SetIndex(2);
    empty.sync.Phase.SetValue(0.5);
    empty.sync.Count.SetValue(4);
    empty.sync.Modify.SetValue(1.2);
    ZeXMLElement none(HostSyncText("Sync"));
    Load(empty.sync, none);
    EXPECT_FALSE(empty.sync.IsOn());
    EXPECT_EQ(empty.sync.Length.GetIndex(), 7);
    EXPECT_EQ(empty.sync.Type.GetIndex(), 0);
    EXPECT_DOUBLE_EQ(empty.sync.Phase.GetValue(), 0.25);
    EXPECT_EQ(empty.sync.Count.GetValue(), 1);
    EXPECT_DOUBLE_EQ(empty.sync.Modify.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(empty.sync.GetFactor(), 1.0) << "the factor follows a load";
    ZeXMLElement whole(HostSyncText("Sync"));
    Save(empty.sync, whole);
    EXPECT_FALSE(Has(whole, "Length")) << "index 7 writes no length";

    Block changed(options);
    changed.sync.Header.SetOn(true);
    changed.sync.Length.SetIndex(12);
    changed.sync.Type.SetIndex(3);
    changed.sync.Phase.SetValue(0.75);
    changed.sync.Count.SetValue(5);
    changed.sync.Modify.SetValue(0.8);
    ZeXMLElement record(HostSyncText("Sync"));
    Save(changed.sync, record);
    // The target starts from the Setup defaults, which differ from the saved block in all six
    // values, so each match below can only have come from the record.
    Block loaded(options);
    Load(loaded.sync, record);
    EXPECT_TRUE(loaded.sync.IsOn());
    EXPECT_EQ(loaded.sync.Length.GetIndex(), 12);
    EXPECT_EQ(loaded.sync.Type.GetIndex(), 3);
    EXPECT_DOUBLE_EQ(loaded.sync.Phase.GetValue(), 0.75);
    EXPECT_EQ(loaded.sync.Count.GetValue(), 5);
    EXPECT_DOUBLE_EQ(loaded.sync.Modify.GetValue(), 0.8);

    ZeXMLElement wild(HostSyncText("Sync"));
    // The block still holds length 12 and count 5 from the load above. A length of 400 ends at the
    // last index, 14, and a count of -3 at the lowest count, 1, so a damaged record can't leave an
    // index outside the list.
    wild.SetAttribute(ZeHashedString(HostSyncText("Length")), ZeVariant(400));
    wild.SetAttribute(ZeHashedString(HostSyncText("Count")), ZeVariant(-3));
    Load(loaded.sync, wild);
    EXPECT_EQ(loaded.sync.Length.GetIndex(), 14) << "out-of-range records are clamped";
    EXPECT_EQ(loaded.sync.Count.GetValue(), 1);
}

TEST(ZeHostSyncTest, LegacyLengthsAndRandomising)
{
    Block block(ZeHostSync::kPhase);
    ZeXMLElement old(HostSyncText("Old"));
    // The return value tells whether an old key was found at all; an element without one gives
    // false.
    EXPECT_FALSE(block.sync.LoadLegacyLength(old));
    old.SetAttribute(ZeHashedString(HostSyncText("parametersynclength")), ZeVariant(2));
    EXPECT_TRUE(block.sync.LoadLegacyLength(old));
    EXPECT_EQ(block.sync.Length.GetIndex(), 6);
    // Both keys now hold the same 2, yet it means index 6 under the first key and index 5 under
    // the one with the underscore. The index therefore shows which key was read.
    old.SetAttribute(ZeHashedString(HostSyncText("parametersynclength_")), ZeVariant(2));
    EXPECT_TRUE(block.sync.LoadLegacyLength(old));
    EXPECT_EQ(block.sync.Length.GetIndex(), 5) << "the newer key wins";

    // The generator's state is shared by the whole process, so it is kept here and put back right
    // after Randomize, before the checks, to leave other users of it undisturbed.
    const uint64_t saved = ZeGlobalRandom::GetState();
    ZeGlobalRandom::SetState(12345);
    // The expected values repeat the draws by hand: one Advance per value, in the order length,
    // type, phase, using the 32 bits above the lowest 16. Modulo 15 and 4 cover the list indices 0
    // to 14 and 0 to 3. Changing the order or adding a draw in between would shift all later
    // values.
    uint64_t s = 12345;
    s = ZeGlobalRandom::Advance(s);
    const uint32_t length = static_cast<uint32_t>(s >> 16) % 15u;
    s = ZeGlobalRandom::Advance(s);
    const uint32_t type = static_cast<uint32_t>(s >> 16) % 4u;
    s = ZeGlobalRandom::Advance(s);
    // The remainder is at most 4294967294, one less than the divisor, so the phase can reach 0 but
    // never 1.
    const double phase = static_cast<double>(static_cast<uint32_t>(s >> 16) % 4294967295u) / 4294967295.0;
    block.sync.Randomize();
    ZeGlobalRandom::SetState(saved);
    EXPECT_EQ(block.sync.Length.GetIndex(), static_cast<int32_t>(length));
    EXPECT_EQ(block.sync.Type.GetIndex(), static_cast<int32_t>(type));
    EXPECT_DOUBLE_EQ(block.sync.Phase.GetValue(), phase);
}

TEST(ZeHostSyncTest, CombinedLengths)
{
    ZeHostSyncCombined sync;
    sync.Options = ZeHostSyncCombined::kCount;
    sync.Setup(nullptr);
    sync.UpdateFactor();
    EXPECT_EQ(sync.Length.GetValueText(), "1 / 4");
    EXPECT_DOUBLE_EQ(sync.GetFactor(), 4.0);
    EXPECT_EQ(sync.Header.GetColumnCount(), 2);
    EXPECT_EQ(sync.Count.GetOrderValue(), 160900);
    // The combined block has no separate type list: a single index carries both length and type.
    // Index 39 gives factor 6, the same as length 9 with type 1 in the plain block.
    sync.Length.SetIndex(39);
    sync.UpdateFactor();
    EXPECT_EQ(sync.Length.GetValueText(), "1 / 4 triplets");
    EXPECT_DOUBLE_EQ(sync.GetFactor(), 6.0);

    ZeXMLElement record(HostSyncText("Sync"));
    ZeStoreContext save{ZeStoreContext::kSaving, &record};
    sync.Store(save);
    // Here the record counts from index 28 instead of 7: 39 - 28 = 11, and loading adds the 28
    // again.
    EXPECT_EQ(IntOf(record, "Length"), 11);
    ZeHostSyncCombined loaded;
    loaded.Setup(nullptr);
    ZeStoreContext load{0, &record};
    loaded.Store(load);
    EXPECT_EQ(loaded.Length.GetIndex(), 39);
    ZeXMLElement none(HostSyncText("Sync"));
    ZeStoreContext loadNone{0, &none};
    // The block still holds 39 from the previous load, so ending at 28 shows that a missing
    // attribute resets the length.
    loaded.Store(loadNone);
    EXPECT_EQ(loaded.Length.GetIndex(), 28) << "missing length is index 28";
}

TEST(ZeHostSyncTest, ThePanelIsCalledSyncAndCarriesTheEnableButton)
{
    // Locals are destroyed in reverse order, so with the scope first and the panel last, the panel
    // goes before both the block whose parameters it shows and the root it hangs on.
    guitest::HeadlessScope scope;
    Block block(ZeHostSync::kPhase);
    ZeControl panel(&scope.root, ZeString("SyncPanel"));
    ZeParameterControls::CreatePanel(block.sync, &panel, true);
    EXPECT_EQ(panel.GetCaption(), "Sync");
    EXPECT_EQ(panel.captionType, 2);
    EXPECT_EQ(panel.help, block.sync.Header.GetHelpText());
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run when it
    // is empty.
    ASSERT_EQ(panel.captionButtons.Count(), 1);
    EXPECT_EQ(panel.captionButtons[0], ZeParameterControls::GetEnableButton(block.sync.Header));
    // The button switches the header.
    EXPECT_TRUE(panel.captionButtons[0]->SetSwitched(true));
    EXPECT_TRUE(block.sync.IsOn());
    ZeParameterControls::DetachControls(block.sync.Header);

    ZeControl plain(&scope.root, ZeString("Plain"));
    Block other(0);
    ZeParameterControls::CreatePanel(other.sync, &plain, false);
    EXPECT_EQ(plain.captionButtons.Count(), 0) << "the modulator's panel has no enable button";
}

TEST(ZeHostSyncTest, ThePanelHoldsTheControlsOfItsParametersInOrder)
{
    guitest::HeadlessScope scope;
    Block block(ZeHostSync::kPhase | ZeHostSync::kCount | ZeHostSync::kModify);
    ZeControl panel(&scope.root, ZeString("SyncPanel"));
    ZeParameterControls::CreatePanel(block.sync, &panel, false);
    ASSERT_EQ(panel.layouts.Count(), 1);
    auto* grid = dynamic_cast<ZeLayoutGrid*>(panel.layouts[0]);
    ASSERT_NE(grid, nullptr) << "a panel without a layout gets a grid";
    EXPECT_EQ(grid->GetColumns(), 6) << "two cells for each of the header's three columns";

    // Starting at -1 lets the first control sit at child index 0. The positions only have to rise,
    // so other children may lie between two main controls.
    int32_t previous = -1;
    for (ZeValueParameter* parameter : std::initializer_list<ZeValueParameter*>{
             &block.sync.Length, &block.sync.Type, &block.sync.Phase, &block.sync.Count, &block.sync.Modify})
    {
        SCOPED_TRACE(parameter->GetNameText().ToUTF8());
        ZeControl* control = ZeParameterControls::GetMainControl(*parameter);
        ASSERT_NE(control, nullptr);
        const auto found = std::find(panel.children.begin(), panel.children.end(), control);
        ASSERT_NE(found, panel.children.end());
        const int32_t at = static_cast<int32_t>(found - panel.children.begin());
        EXPECT_GT(at, previous) << "made in panel order";
        previous = at;
    }
    EXPECT_NE(ZeParameterControls::GetMainControl(block.sync.Count)->help.ToUTF8().find("Range: 1 to 64, default 1"),
              std::string::npos)
        << "the count's control carries the range line";

    // Without Phase and Modify only the two lists are made.
    ZeControl small(&scope.root, ZeString("Small"));
    // With no option bits the length and type lists still get their controls, while Phase has none
    // and its main control is null. Callers must expect null for a parameter that the options
    // leave out.
    Block lists(0);
    ZeParameterControls::CreatePanel(lists.sync, &small, false);
    EXPECT_NE(ZeParameterControls::GetMainControl(lists.sync.Length), nullptr);
    EXPECT_NE(ZeParameterControls::GetMainControl(lists.sync.Type), nullptr);
    EXPECT_EQ(ZeParameterControls::GetMainControl(lists.sync.Phase), nullptr);
}

// The modulation sources' blocks are kept out of the generic editor, not hidden: their own panel
// shows them, and a panel that goes first leaves its parameters without a control.
TEST(ZeHostSyncTest, HiddenBlocksStayShownInTheirPanelAndForgetItWhenItGoes)
{
    guitest::HeadlessScope scope;
    Block block(ZeHostSync::kPhase);
    block.sync.SetParameterOptions(true, false, false, ZeString());
    EXPECT_TRUE(block.sync.Length.editorHints.hiddenInEditor);
    EXPECT_TRUE(block.sync.Header.editorHints.hiddenInEditor);
    EXPECT_TRUE(block.sync.Length.HasFlag(ZeParameterFlag::Visible));
    EXPECT_FALSE(block.sync.Length.HasFlag(ZeParameterFlag::Stored));
    EXPECT_FALSE(block.sync.Length.HasFlag(ZeParameterFlag::Automatable));
    {
        // The inner braces end the panel's life while the block lives on. The parameters have to
        // drop their link to the control at that moment, or GetMainControl below would return a
        // dangling pointer.
        ZeControl panel(&scope.root, ZeString("SyncPanel"));
        ZeParameterControls::CreatePanel(block.sync, &panel, false);
        ZeControl* control = ZeParameterControls::GetMainControl(block.sync.Length);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(ZeParameterControls::UpdateControlStates(block.sync.Length)) << "shown, and it stays so";
        EXPECT_TRUE(control->flags.visible);
    }
    EXPECT_EQ(ZeParameterControls::GetMainControl(block.sync.Length), nullptr);
    EXPECT_EQ(ZeParameterControls::GetMainControl(block.sync.Phase), nullptr);
    // UpdateControlStates also accepts a parameter without a control and returns false. It gave
    // false for the visible, unchanged control above too, so false doesn't tell whether a control
    // exists.
    EXPECT_FALSE(ZeParameterControls::UpdateControlStates(block.sync.Phase));
}
