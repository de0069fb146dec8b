// Tests of an envelope's parameter block: which members and placeholders exist, their defaults from
// the envelope, and a modulation source's modulatable members, their marks and drift, the host
// parameters of their modulations, and the members bound to the envelope's values.
#include "modulation/ZeEnvelopeParameterBlock.h"

#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "synthesis/ZeADSR.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Collects names in index order and skips an index whose member is null, so a member the block did
// not make shortens the list instead of leaving an empty entry. Comparing with a full list
// therefore checks presence and order together.
std::vector<std::string> MemberNames(const ZeEnvelopeParameterBlock& block)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < ZeADSRParameterBlock::kCount; ++i)
        if (ZeDoubleParameter* member = block.GetMember(i))
            names.push_back(member->GetNameText().ToUTF8());
    return names;
}

// Keeps the order in which the block holds its placeholders. This shows only which ones exist;
// their places between the members are checked through the host numbers in the last test of this
// file.
std::vector<std::string> PlaceholderNames(const ZeEnvelopeParameterBlock& block)
{
    std::vector<std::string> names;
    for (const auto& placeholder : block.GetPlaceholders())
        names.push_back(placeholder->GetNameText().ToUTF8());
    return names;
}

TEST(ZeEnvelopeParameterBlockTest, MembersAndPlaceholdersFollowTheFlagsAndTheLayout)
{
    // Ten names in index order. The four tremolo-related ones of the full list are absent:
    // "Tremolo fade-in", "Hold level", "Tremolo" and "Tremolo rate".
    const std::vector<std::string> base{"Delay",   "Attack",    "Hold",         "Decay",       "Release",
                                        "Sustain", "Smoothing", "Attack shape", "Decay shape", "Release shape"};
    // All fourteen names in index order, where "Hold level" stands before "Smoothing". The host
    // order checked further down has these two the other way round, so the lists cannot be
    // swapped.
    const std::vector<std::string> all{"Delay",           "Attack",      "Hold",          "Decay",       "Release",
                                       "Tremolo fade-in", "Sustain",     "Hold level",    "Smoothing",   "Tremolo",
                                       "Attack shape",    "Decay shape", "Release shape", "Tremolo rate"};
    struct Case
    {
        const char* name;
        bool shared;
        bool tremolo;
        bool oldLayout;
        std::vector<std::string> members;
        std::vector<std::string> placeholders;
    };
    // The first and last cases differ only in the shared flag: with the same older layout, the
    // unshared block gets no placeholder and the shared one gets a single "Reserved". With the
    // tremolo members, the number in a reserved name is its place in the host order counted from
    // 0: fourteen members and seven placeholders fill the places 0 to 20.
    const Case cases[] = {
        {"a source's block", false, false, true, base, {}},
        {"a modulator's block of today's layout", true, true, false, all, {}},
        {"a modulator's block of an older layout",
         true,
         true,
         true,
         all,
         {"Reserved 6", "Reserved 11", "Reserved 12", "Reserved 16", "Reserved 17", "Reserved 19", "Reserved 20"}},
        {"an older layout without the tremolo members", true, false, true, base, {"Reserved"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGainTestPlugin plugin;
        // Both layout settings are in place before Setup receives the plug-in, because the
        // expected placeholders depend on them.
        plugin.SetAutomationCompatibilityV10(c.oldLayout);
        plugin.SetParameterLayoutVersion(c.oldLayout ? 110000 : 120000);
        ZeADSR envelope;
        ZeEnvelopeParameterBlock block(envelope, c.shared);
        EXPECT_EQ(block.flags, ZeEnvelopeParameterBlock::kTremoloMembers) << "a block starts with the tremolo members";
        // Assigned between construction and Setup: the check above needs the untouched starting
        // flags, and Setup is the step that makes the members from them.
        block.flags = c.tremolo ? ZeEnvelopeParameterBlock::kTremoloMembers : 0;
        block.Setup(&plugin, ZeString("Env"), false, nullptr);
        EXPECT_EQ(MemberNames(block), c.members);
        EXPECT_EQ(PlaceholderNames(block), c.placeholders);
        // Compares addresses, not contents: the envelope has to point at the block's own voice
        // values, and a copy with equal numbers would fail.
        EXPECT_EQ(envelope.parameters, &block.GetVoiceValues()) << "the voices read the block";
    }
}

TEST(ZeEnvelopeParameterBlockTest, DefaultsAreTheEnvelopesValuesAndASourcesMembersAreModulatable)
{
    ZeADSR envelope;
    // Set before Setup, since the members are expected to take these numbers as their defaults as
    // well as their values. Each lies inside its member's range, so no clamping hides a wrong
    // default.
    envelope.settings.Attack = 0.25;
    envelope.settings.Sustain = 0.75;
    envelope.settings.ReleaseShape = -0.5;
    ZeModulatorSet set;
    ZeEnvelopeParameterBlock block(envelope, false);
    // A null plug-in is accepted here, so a block can be set up and read without any host
    // parameter list. The modulator set is what gives the members their modulations.
    block.Setup(nullptr, ZeString("ModADSR"), false, &set);
    struct Case
    {
        int32_t index;
        double value;
        double minimum;
        double maximum;
    };
    // One member for each kind of range: a time from 0 to 10, a level from 0 to 1 and a shape from
    // -1 to 1.
    for (const Case c :
         {Case{ZeADSRParameters::Attack, 0.25, 0.0, 10.0}, Case{ZeADSRParameters::Sustain, 0.75, 0.0, 1.0},
          Case{ZeADSRParameters::ReleaseShape, -0.5, -1.0, 1.0}})
    {
        SCOPED_TRACE(c.index);
        ZeDoubleParameter* member = block.GetMember(c.index);
        ASSERT_NE(member, nullptr);
        EXPECT_DOUBLE_EQ(member->GetValue(), c.value);
        EXPECT_DOUBLE_EQ(member->GetDefault(), c.value);
        EXPECT_DOUBLE_EQ(member->GetMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ(member->GetMaximum(), c.maximum);
        EXPECT_NE(member->GetModulation(), nullptr) << "a source's members are modulatable";
        EXPECT_FALSE(member->HasFlag(ZeParameterFlag::Stored)) << "the source stores them itself";
    }
    EXPECT_TRUE(block.GetPlaceholders().empty());
}

TEST(ZeEnvelopeParameterBlockTest, MembersOfAPlugInTakeItsOrderAndTellItOfTheirChanges)
{
    ZeGainTestPlugin plugin;
    // The members are expected to take this minimum as their order value, which is checked on the
    // attack below.
    plugin.SetMinimumOrderValue(4000);
    int32_t told = 0;
    plugin.OnBoundParameterChange.AddHandler(&plugin, [&told](ZeParameterEventArgs&) { ++told; });
    ZeADSR envelope;
    envelope.settings.Attack = 25.0; // past the range: the member and the envelope keep its end
    ZeModulatorSet set;
    ZeEnvelopeParameterBlock block(envelope, true);
    block.Setup(&plugin, ZeString("ModADSR"), true, &set);
    ZeDoubleParameter* attack = block.GetMember(ZeADSRParameters::Attack);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->GetOrderValue(), 4000);
    // 25.0 lies above the maximum of 10.0, so Setup brings it to 10.0. The next check shows that
    // the envelope's own setting is corrected too, which keeps the member and the envelope equal
    // from the start.
    EXPECT_DOUBLE_EQ(attack->GetDefault(), 10.0);
    EXPECT_DOUBLE_EQ(envelope.settings.Attack, 10.0);
    EXPECT_TRUE(attack->SetNormalizedValue(0.5));
    EXPECT_DOUBLE_EQ(envelope.settings.Attack, attack->GetValue()) << "the member edits the envelope's value";
    // The count is read after two runs of the queue, so that a call which the first run only posts
    // is included. One edit must still give exactly one call.
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(told, 1);
    // The block is declared after the plug-in and so is destroyed first. Clearing the list here
    // means the plug-in keeps no record of the block's members once they are gone.
    plugin.ClearParameters();
}

TEST(ZeEnvelopeParameterBlockTest, ASourcesMembersDriftAreReadAtNoteStartAndLetTheReleaseTakeNoteOffSources)
{
    ZeADSR envelope;
    ZeModulatorSet set;
    ZeEnvelopeParameterBlock block(envelope, false);
    block.Setup(nullptr, ZeString("ModADSR"), false, &set);
    // One row for each of the fourteen members. Eight start with a drift of 0.1: attack, hold,
    // decay, release, sustain and the three shapes; the other six start with none. Only the
    // release time and the release shape accept note-off sources while being read at note start.
    const struct
    {
        int32_t index;
        double drift;
        bool noteOff;
    } cases[] = {
        {ZeADSRParameters::Delay, 0.0, false},       {ZeADSRParameters::Attack, 0.1, false},
        {ZeADSRParameters::Hold, 0.1, false},        {ZeADSRParameters::Decay, 0.1, false},
        {ZeADSRParameters::Release, 0.1, true},      {ZeADSRParameters::TremoloFadeIn, 0.0, false},
        {ZeADSRParameters::Sustain, 0.1, false},     {ZeADSRParameters::HoldLevel, 0.0, false},
        {ZeADSRParameters::Smoothing, 0.0, false},   {ZeADSRParameters::Tremolo, 0.0, false},
        {ZeADSRParameters::AttackShape, 0.1, false}, {ZeADSRParameters::DecayShape, 0.1, false},
        {ZeADSRParameters::ReleaseShape, 0.1, true}, {ZeADSRParameters::TremoloRate, 0.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        ZeDoubleParameter* member = block.GetMember(c.index);
        ASSERT_NE(member, nullptr) << "a block has the tremolo members unless told otherwise";
        ZeParameterModulation* modulation = member->GetModulation();
        ASSERT_NE(modulation, nullptr);
        EXPECT_NEAR(modulation->GetAnalogDrift()->GetValue(), c.drift, 1e-12);
        // The default is checked along with the value, so that putting the drift back to its
        // default gives the member's own amount, for example 0.1 for the attack and not 0.
        EXPECT_NEAR(modulation->GetAnalogDrift()->GetDefault(), c.drift, 1e-12);
        EXPECT_EQ(modulation->readAtNoteStartAllowsNoteOff, c.noteOff);
        EXPECT_TRUE(modulation->readAtNoteStart);
    }
    // Switched off first because the marks start on: a call that did nothing would pass a check
    // for true. Switching on again then shows that the call works in both directions for every
    // member.
    block.SetReadAtNoteStart(false);
    for (const auto& c : cases)
        EXPECT_FALSE(block.GetMember(c.index)->GetModulation()->readAtNoteStart) << c.index;
    block.SetReadAtNoteStart(true);
    for (const auto& c : cases)
        EXPECT_TRUE(block.GetMember(c.index)->GetModulation()->readAtNoteStart) << c.index;

    // A block without a set has no modulations to mark.
    ZeADSR plain;
    ZeEnvelopeParameterBlock unmodulated(plain, false);
    unmodulated.Setup(nullptr, ZeString("Plain"), false, nullptr);
    // Must get through members whose modulation is null, which is what Setup leaves when it is
    // given no modulator set.
    unmodulated.SetReadAtNoteStart(false);
    EXPECT_EQ(unmodulated.GetMember(ZeADSRParameters::Attack)->GetModulation(), nullptr);
}

TEST(ZeEnvelopeParameterBlockTest, MembersShowTheirUnitsOnLinearPositions)
{
    ZeADSR envelope;
    ZeEnvelopeParameterBlock block(envelope, false);
    block.Setup(nullptr, ZeString("ModADSR"), false, nullptr);
    // Positions are (value - minimum) / (maximum - minimum): an attack of 0.25 in 0 to 10 gives
    // 0.025, and a shape of -0.5 in -1 to 1 gives 0.25. The texts use other units than the values:
    // 0.25 reads as 250 ms, and a tremolo rate of 1.0 reads as 10.00 Hz, so that value is not the
    // frequency in hertz.
    const struct
    {
        int32_t index;
        double value;
        double position; // the plain position of the value in the member's range
        const char* text;
    } cases[] = {
        {ZeADSRParameters::Attack, 0.25, 0.025, "250 ms"},      {ZeADSRParameters::TremoloFadeIn, 2.0, 0.2, "2000 ms"},
        {ZeADSRParameters::Sustain, 0.5, 0.5, "50.0%"},         {ZeADSRParameters::AttackShape, -0.5, 0.25, "-50.0%"},
        {ZeADSRParameters::TremoloRate, 1.0, 0.75, "10.00 Hz"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        ZeDoubleParameter& member = *block.GetMember(c.index);
        member.SetValue(c.value);
        EXPECT_NEAR(member.GetNormalisedValue(), c.position, 1e-12) << "the host and the modulation move it linearly";
        EXPECT_EQ(member.GetValueText().ToUTF8(), c.text);
    }
}

// An edit in the envelope's own editor fires the envelope's change event of that value (in the
// order Delay, Attack, Hold, Decay, Release, Tremolo fade-in, Sustain, Smoothing, Hold level,
// Tremolo, the three shapes, Tremolo rate): exactly that member announces its change.
TEST(ZeEnvelopeParameterBlockTest, AnEditInTheEnvelopesEditorIsAnnouncedByItsMember)
{
    ZeADSR envelope;
    ZeEnvelopeParameterBlock block(envelope, true);
    // Every member is used below without a null check, so the tremolo members have to be asked for
    // before Setup.
    block.flags |= ZeEnvelopeParameterBlock::kTremoloMembers;
    block.Setup(nullptr, ZeString("Envelope"), false, nullptr);
    // Translates an event number into a member index. The two orders part at events 7 and 8:
    // smoothing fires before the hold level, while the hold level has the lower index. Using the
    // event number as the index would mix up these two.
    const int32_t byEvent[] = {
        ZeADSRParameters::Delay,        ZeADSRParameters::Attack,      ZeADSRParameters::Hold,
        ZeADSRParameters::Decay,        ZeADSRParameters::Release,     ZeADSRParameters::TremoloFadeIn,
        ZeADSRParameters::Sustain,      ZeADSRParameters::Smoothing,   ZeADSRParameters::HoldLevel,
        ZeADSRParameters::Tremolo,      ZeADSRParameters::AttackShape, ZeADSRParameters::DecayShape,
        ZeADSRParameters::ReleaseShape, ZeADSRParameters::TremoloRate};
    std::vector<int32_t> edits(ZeADSRParameterBlock::kCount, 0);
    ZeEventReceiver receiver;
    // The index is captured by value, because the loop variable is gone when a handler runs; the
    // counters are captured by reference and outlive the loop.
    for (int32_t i = 0; i < ZeADSRParameterBlock::kCount; ++i)
        block.GetMember(i)->OnEdited.AddHandler(&receiver, [&edits, i](ZeParameterEventArgs&) { ++edits[i]; });
    for (int32_t event = 0; event < 14; ++event)
    {
        SCOPED_TRACE(event);
        // Cleared before each event, so that the counts below belong to this event alone.
        std::fill(edits.begin(), edits.end(), 0);
        ZeADSR* sender = &envelope;
        // The handlers run inside this call, so the counts can be read straight away without
        // running the event queue.
        envelope.changed[event].ExecuteImmediately(sender);
        // Looks at all the counters, not only the expected one: this catches an event wired to a
        // second member as well as a member that announces one edit twice.
        for (int32_t i = 0; i < ZeADSRParameterBlock::kCount; ++i)
            EXPECT_EQ(edits[i], i == byEvent[event] ? 1 : 0) << i;
    }
}

TEST(ZeEnvelopeParameterBlockTest, AMemberIsTheEnvelopesValueAndTheVoicesReadItsCurrentCopy)
{
    ZeADSR envelope;
    envelope.settings.Attack = 0.25;
    // Gives the voices' copy a known start of 0.25, so that the later checks can tell it apart
    // from the edited settings.
    envelope.effective = envelope.settings;
    ZeEnvelopeParameterBlock block(envelope, false);
    block.Setup(nullptr, ZeString("ModADSR"), false, nullptr);
    ZeDoubleParameter& attack = *block.GetMember(ZeADSRParameters::Attack);
    ZeDoubleParameter& sustain = *block.GetMember(ZeADSRParameters::Sustain);

    // An edit of the envelope (its editor, a preset) is the member's value, and the reverse.
    envelope.settings.Attack = 1.5;
    EXPECT_DOUBLE_EQ(attack.GetValue(), 1.5);
    sustain.SetValue(0.4);
    EXPECT_DOUBLE_EQ(envelope.settings.Sustain, 0.4);

    // The voices read the envelope's current values: an edit reaches them when a note takes the
    // edited settings.
    EXPECT_DOUBLE_EQ(attack.GetVoiceValue(nullptr), 0.25);
    envelope.effective = envelope.settings;
    EXPECT_DOUBLE_EQ(attack.GetVoiceValue(nullptr), 1.5);
    EXPECT_DOUBLE_EQ(sustain.GetVoiceValue(nullptr), 0.4);
    // A host's change taken over by the processing side writes the current copy too.
    attack.SetValue(2.0);
    // SetValue alone changes the envelope's settings; Snapshot is the step that carries the 2.0
    // into the copy the voices read, here without assigning the whole settings.
    attack.Snapshot();
    EXPECT_DOUBLE_EQ(envelope.effective.Attack, 2.0);
}
} // namespace

TEST(ZeEnvelopeParameterBlockTest, AModulatableMemberRegistersItsModulationsDepthDriftAndSixteenAmounts)
{
    struct Host : ZeGainTestPlugin
    {
        // The constructor body runs after the set, the envelope and the block have been built, so
        // Setup can use all three. The members must exist before CreateParameters registers them.
        Host() { block.Setup(this, ZeString("Env"), false, &set); }
        void CreateParameters() override
        {
            // The base class's parameters are registered before those of the block.
            ZeGainTestPlugin::CreateParameters();
            block.RegisterParameters(this, ZeString("Env"), 0);
        }
        ZeModulatorSet set;
        ZeADSR envelope;
        ZeEnvelopeParameterBlock block{envelope, false};
    };
    auto* plugin = new Host();
    // The test host takes over the plug-in, so nothing here deletes it and the pointer is good
    // only while the host lives.
    ZeTestHost host(plugin);
    for (int32_t index : {ZeADSRParameters::Attack, ZeADSRParameters::Sustain, ZeADSRParameters::TremoloRate})
    {
        SCOPED_TRACE(index);
        ZeDoubleParameter* member = plugin->block.GetMember(index);
        ASSERT_NE(member, nullptr);
        ZeParameterModulation* modulation = member->GetModulation();
        ASSERT_NE(modulation, nullptr);
        EXPECT_GE(plugin->FindParameterObject(member), 0);
        // The modulation's own parameters share one rank: Depth, Analog drift, then A1 .. D4 in
        // registration order.
        std::vector<ZeParameter*> expected{modulation->GetDepth(), modulation->GetAnalogDrift()};
        // The inner loop runs over the sources, so all amounts of one slot come before the next
        // slot's: A1 to A4, then B1.
        for (int32_t slot = 0; slot < ZeParameterModulation::kSlotCount; ++slot)
            for (int32_t source = 0; source < ZeParameterModulation::kSourcesPerSlot; ++source)
                expected.push_back(modulation->GetSource(slot, source).amount.get());
        // The depth's host number is the base for the rest: the drift must be at depth + 1, A1 at
        // depth + 2 and, with sixteen amounts, D4 at depth + 17. A gap or a swap in the
        // registration fails at the entry concerned.
        const int32_t depth = plugin->FindParameterObject(expected[0]);
        ASSERT_GE(depth, 0);
        for (size_t k = 1; k < expected.size(); ++k)
            EXPECT_EQ(plugin->FindParameterObject(expected[k]), depth + static_cast<int32_t>(k)) << k;
    }
}

TEST(ZeEnvelopeParameterBlockTest, TheHostNumbersTheMembersAndPlaceholdersInTheOrderTheReservedNamesCount)
{
    struct Host : ZeGainTestPlugin
    {
        Host(uint8_t flags, bool oldLayout)
        {
            // The layout fields and the flags are written before Setup, which decides from them
            // which members and placeholders to make.
            m_automationCompatibilityV10 = oldLayout;
            m_parameterLayoutVersion = oldLayout ? 110000 : 120000;
            block.flags = flags;
            block.Setup(this, ZeString("Env"), false, nullptr);
        }
        void CreateParameters() override
        {
            ZeGainTestPlugin::CreateParameters();
            block.RegisterParameters(this, ZeString("Env"), 0);
        }
        ZeADSR envelope;
        // Built as a shared block, since an unshared one gets no placeholders even in an older
        // layout.
        ZeEnvelopeParameterBlock block{envelope, true};
    };
    struct Case
    {
        const char* name;
        uint8_t flags;
        bool oldLayout;
        std::vector<std::string> order;
    };
    // Host order, not index order: "Smoothing" comes before "Hold level". In the older layout with
    // tremolo members each reserved name carries its own place: six members fill 0 to 5, "Reserved
    // 6" follows and "Sustain" is at 7. Without those members, the single "Reserved" comes last.
    const Case cases[] = {
        {"no tremolo members, no placeholders",
         0,
         false,
         {"Delay", "Attack", "Hold", "Decay", "Release", "Sustain", "Smoothing", "Attack shape", "Decay shape",
          "Release shape"}},
        {"tremolo members of today's layout",
         ZeEnvelopeParameterBlock::kTremoloMembers,
         false,
         {"Delay", "Attack", "Hold", "Decay", "Release", "Tremolo fade-in", "Sustain", "Smoothing", "Hold level",
          "Tremolo", "Attack shape", "Decay shape", "Release shape", "Tremolo rate"}},
        {"tremolo members of an older layout",
         ZeEnvelopeParameterBlock::kTremoloMembers,
         true,
         {"Delay",        "Attack",       "Hold",        "Decay",         "Release",     "Tremolo fade-in",
          "Reserved 6",   "Sustain",      "Smoothing",   "Hold level",    "Tremolo",     "Reserved 11",
          "Reserved 12",  "Attack shape", "Decay shape", "Release shape", "Reserved 16", "Reserved 17",
          "Tremolo rate", "Reserved 19",  "Reserved 20"}},
        {"an older layout without the tremolo members",
         0,
         true,
         {"Delay", "Attack", "Hold", "Decay", "Release", "Sustain", "Smoothing", "Attack shape", "Decay shape",
          "Release shape", "Reserved"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new Host(c.flags, c.oldLayout);
        ZeTestHost host(plugin);
        // Members in index order, then the placeholders. This is not the host order, which is
        // worked out from the parameter numbers below.
        std::vector<ZeDoubleParameter*> block;
        for (int32_t i = 0; i < ZeADSRParameterBlock::kCount; ++i)
            if (ZeDoubleParameter* member = plugin->block.GetMember(i))
                block.push_back(member);
        for (const auto& placeholder : plugin->block.GetPlaceholders())
            block.push_back(placeholder.get());
        // Has to hold before the numbering: the offsets are checked against this size, and the
        // final comparison needs as many names as expected.
        ASSERT_EQ(block.size(), c.order.size());
        // Starts from the record count, which is above every valid number, and falls to the lowest
        // number of the block. A parameter missing from the list has a negative number, which
        // makes the minimum negative and stops the test at the assertion below.
        int32_t first = plugin->GetRecordCount();
        for (ZeDoubleParameter* parameter : block)
            first = std::min(first, plugin->FindParameterObject(parameter));
        ASSERT_GE(first, 0);
        // The block's parameters take consecutive host numbers in this order.
        std::vector<std::string> numbered(block.size());
        for (ZeDoubleParameter* parameter : block)
        {
            // The place inside the block, independent of how many parameters the plug-in
            // registered before it. The two bounds keep the write below inside the vector. If two
            // parameters shared an offset, another entry would stay empty and the comparison at
            // the end would fail.
            const int32_t offset = plugin->FindParameterObject(parameter) - first;
            ASSERT_GE(offset, 0);
            ASSERT_LT(offset, static_cast<int32_t>(block.size()));
            numbered[static_cast<size_t>(offset)] = parameter->GetNameText().ToUTF8();
        }
        EXPECT_EQ(numbered, c.order);
    }
}
