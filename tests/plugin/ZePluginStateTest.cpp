// Tests of the plug-in's stored state: stored forms of parameters and of the global record, the
// settings snapshot, settings files, the host chunk, A-H slots and the store sequence.
#include "ZeTestPlugins.h"
#include "core/ZeException.h"
#include "gui/windowing/ZeClipboard.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeAutomationGuard.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"
#include "plugin/parameters/kinds/ZeFrequencyParameter.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "plugin/state/ZeMissingFiles.h"
#include "plugin/state/ZePluginPresetManager.h"
#include "presets/ZePresetObject.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Attribute look-ups here take a hashed string, so the literals of the tests pass through this
// helper. FromLatin1 reads one byte per character, which is enough because the names used are
// plain ASCII.
ZeHashedString Key(const char* name)
{
    return ZeHashedString(ZeString::FromLatin1(name));
}

// Walks the linked attribute list from its head, so the vector keeps the order in which the
// element holds its attributes. Tests compare the whole vector, so a changed order or an
// additional attribute fails as surely as a missing one.
std::vector<std::string> AttributeNames(const ZeXMLElement& element)
{
    std::vector<std::string> names;
    for (const ZeXMLAttribute* a = element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        names.push_back(a->GetName().Text().ToUTF8());
    return names;
}

// Opens the file in binary mode so that line ends arrive as stored; a text-mode read on Windows
// would turn "\r\n" into "\n" and break the check on the settings file's last two bytes. A file
// that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The parameter values of a plug-in, exactly.
std::vector<double> Values(ZeGainTestPlugin& plugin)
{
    // The order is gain, side-chain mix, then the extras by index. Vectors from two calls are
    // compared with ==, so equality means equal doubles and not nearly equal ones. Parameters
    // other than these are not covered.
    std::vector<double> values = {plugin.gain.GetValue(), plugin.sideChainMix.GetValue()};
    for (ZeDoubleParameter* extra : plugin.extras)
        values.push_back(extra->GetValue());
    return values;
}

/// Values whose every bit counts (the binary forms keep them exactly).
void SetOdd(ZeGainTestPlugin& plugin)
{
    // For example 0.1 + 0.2 is 0.30000000000000004, which a store with twelve digits would bring
    // back as 0.3. A form that rounds on the way therefore shows up in an exact comparison. The
    // extras get 1/3, 1/4, 1/5 and so on, so neighbours also differ from each other.
    plugin.gain.SetValue(-3.1415926535897931);
    plugin.sideChainMix.SetValue(0.1 + 0.2);
    for (size_t i = 0; i < plugin.extras.size(); ++i)
        plugin.extras[i]->SetValue(1.0 / (3.0 + static_cast<double>(i)));
}

/// Values that twelve significant digits hold exactly (the XML text form writes twelve).
void SetShort(ZeGainTestPlugin& plugin)
{
    // These are sums of a few powers of two with few decimal digits: the extras get 0.0625, 0.125,
    // 0.1875 and so on. Writing them as decimal text and reading them back yields the same double,
    // so the XML form can be held to exact equality too.
    plugin.gain.SetValue(-3.25);
    plugin.sideChainMix.SetValue(0.375);
    for (size_t i = 0; i < plugin.extras.size(); ++i)
        plugin.extras[i]->SetValue(0.0625 * static_cast<double>(i + 1));
}

// Called between a save and a load. SetOdd and SetShort leave no listed parameter of the fixture
// at 0, so a load that skips one of them cannot pass by accident.
void SetDefaults(ZeGainTestPlugin& plugin)
{
    plugin.gain.SetValue(0.0);
    plugin.sideChainMix.SetValue(0.0);
    for (ZeDoubleParameter* extra : plugin.extras)
        extra->SetValue(0.0);
}

// Gives each test a freshly hosted plug-in with three extra parameters and a recorder in place of
// real message boxes. The constructor argument is the number of extras. The name holds a space and
// a hyphen so that tests can see what becomes of them in a root element's name.
struct StateFixture : ::testing::Test
{
    StateFixture()
        : host(new ZeGainTestPlugin(3))
        , plugin(static_cast<ZeGainTestPlugin&>(host.plugin()))
    {
        // The recorder is reached through static functions, so its contents outlive a single test.
        // Clearing it here and again in the destructor keeps boxes raised by one test out of the
        // counts of the next.
        ZeTestMessageBoxes::Install();
        ZeTestMessageBoxes::Clear();
        plugin.SetName(ZeString("My Plug-2"));
    }
    ~StateFixture() override { ZeTestMessageBoxes::Clear(); }

    // The host has to be declared before the reference: members are initialised in declaration
    // order, and the reference is bound to the plug-in that the host holds.
    ZeTestHost host;
    ZeGainTestPlugin& plugin;
};
} // namespace

// Saves the global record twice. The first save has nothing but default values and shows which
// attribute is written regardless; the second turns on the device-only view and shows the
// additional size attribute and its place in front.
TEST_F(StateFixture, GlobalRecordAtDefaultsWritesOnlyTheEditorSize)
{
    ZeXMLElement element(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    plugin.StoreGlobal(save);
    EXPECT_EQ(AttributeNames(element), std::vector<std::string>{"EditorSize"});
    EXPECT_EQ(element.GetSubItemCount(), 0) << "no program-change block and no slots";
    EXPECT_EQ(element.GetAttributeString(Key("EditorSize"), ZeString()).ToUTF8(), "0,0");

    // With a device-only view the record holds two editor sizes. The 800 by 600 set here comes
    // back under "EditorSize", while "EditorSizeEasy" stands for the other view and is written
    // first.
    plugin.SetHasDeviceOnlyView(true);
    plugin.GetEditorRecord().editorWidth = 800;
    plugin.GetEditorRecord().editorHeight = 600;
    ZeXMLElement both(ZeString("state"));
    ZeStoreContext saveBoth{ZeStoreContext::kSaving, &both};
    plugin.StoreGlobal(saveBoth);
    EXPECT_EQ(AttributeNames(both), (std::vector<std::string>{"EditorSizeEasy", "EditorSize"}));
    EXPECT_EQ(both.GetAttributeString(Key("EditorSize"), ZeString()).ToUTF8(), "800,600");
}

// Saves the same list into an empty element and into one that already has attributes. The first
// save supplies the reference order and values, so the test needs no fixed list of parameter
// names.
TEST_F(StateFixture, ParameterListSavesAfterWhatTheElementHoldsAndAssignsMatchingNames)
{
    SetShort(plugin);
    ZeXMLElement fresh(ZeString("state"));
    ZeStoreContext saveFresh{ZeStoreContext::kSaving, &fresh};
    plugin.StoreParameterList(saveFresh);
    const std::vector<std::string> names = AttributeNames(fresh);
    // The expected order below uses names[0], names[1] and everything from the third name on, so
    // fewer than three names would leave the merge untested or index past the end.
    ASSERT_GE(names.size(), 3u);

    // An element that already holds a name of the list (in other letter case) and one of its own:
    // the matching name takes the value in place, the rest follows in the list's order.
    std::string upper = names[1];
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and plain char may be signed.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ZeXMLElement element(ZeString("state"));
    element.SetAttribute(Key("Other"), ZeVariant(1));
    element.SetAttribute(Key(upper.c_str()), ZeVariant(ZeString("stale")));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    plugin.StoreParameterList(save);
    // With a fresh list n0, n1, n2, n3 and an element that holds Other and N1, the result is
    // Other, N1, n0, n2, n3. The existing attribute keeps its place and its own spelling, and the
    // foreign one is left alone.
    std::vector<std::string> expected = {"Other", upper, names[0]};
    expected.insert(expected.end(), names.begin() + 2, names.end());
    EXPECT_EQ(AttributeNames(element), expected);
    // The look-up uses the list's spelling although the element holds one name in capitals, so it
    // also proves that attribute names match without regard to case. The "stale" text must have
    // been replaced by the current value.
    for (const std::string& name : names)
        EXPECT_EQ(element.GetAttributeString(Key(name.c_str()), ZeString()).ToUTF8(),
                  fresh.GetAttributeString(Key(name.c_str()), ZeString()).ToUTF8())
            << name;
}

// Runs the load side of the global record in three parts: a table of single keys, the nested
// program-change block with its limits, and a load from an empty element that has to restore
// defaults over changed settings.
TEST_F(StateFixture, GlobalRecordLoadsItsKeysByTheirRules)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, ZeVariant>> attributes;
        int32_t maximalChannels;
        int32_t mode;
        int32_t upsampling;
        int32_t values;
    };
    // Mode 11 is "Surround" and 0 is the default that unknown names fall back to. The older switch
    // overrides a stored "Mono", but has no effect when the plug-in allows just two channels. The
    // upsampling column holds the parameter's index after the load, not the stored number: a
    // stored 3 gives index 2, 10 gives 8, and 2000 falls back to 0.
    const Case cases[] = {
        {"surround in lower case", {{"ChannelMode", ZeVariant(ZeString("surround"))}}, 8, 11, 0, 128},
        {"unknown name", {{"ChannelMode", ZeVariant(ZeString("Quadraphonic"))}}, 8, 0, 0, 128},
        {"legacy surround switch",
         {{"ChannelMode", ZeVariant(ZeString("Mono"))}, {"EnableSurroundProcessing", ZeVariant(true)}},
         8,
         11,
         0,
         128},
        {"surround without channels", {{"EnableSurroundProcessing", ZeVariant(true)}}, 2, 0, 0, 128},
        {"factor 3", {{"Upsampling", ZeVariant(3)}}, 8, 0, 2, 128},
        {"factor 10", {{"Upsampling", ZeVariant(10)}}, 8, 0, 8, 128},
        {"factor 2000", {{"Upsampling", ZeVariant(2000)}}, 8, 0, 0, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The channel limit is set before the load because the load consults it: with 2 channels
        // the surround switch must leave mode 0, with 8 it gives mode 11.
        plugin.SetMaximalChannels(c.maximalChannels);
        ZeXMLElement element(ZeString("state"));
        for (const auto& [key, value] : c.attributes)
            element.SetAttribute(Key(key), value);
        // A context with flags 0 loads; with kSaving the same Store call writes instead. The
        // direction is thus a property of the context and not of the method that is called.
        ZeStoreContext load{0, &element};
        plugin.StoreGlobal(load);
        EXPECT_EQ(plugin.GetRequestedChannelMode(), c.mode);
        EXPECT_EQ(plugin.GetOversamplingNormalParameter().GetIndex(), c.upsampling);
    }
    plugin.SetMaximalChannels(8);

    ZeXMLElement program(ZeString("state"));
    // A stored 1 comes back as 2 and a stored 500 as 128, so the count is held in the range 2 to
    // 128 whatever the tree says.
    program.FindOrAddSubItem(ZeString("SimulateProgramChange"))->SetAttribute(Key("Values"), ZeVariant(1));
    // A save writes the size with a comma, as in "800,600". The semicolon here shows that the
    // reader accepts the other separator as well.
    program.SetAttribute(Key("EditorSize"), ZeVariant(ZeString("1024;768")));
    ZeStoreContext load{0, &program};
    plugin.StoreGlobal(load);
    EXPECT_EQ(plugin.GetMIDIOptions().simulateProgramValues, 2);
    EXPECT_EQ(plugin.GetEditorRecord().editorWidth, 1024);
    EXPECT_EQ(plugin.GetEditorRecord().editorHeight, 768);
    EXPECT_EQ(program.GetSubItemCount(), 1) << "a load leaves the block it read";
    // The same element is loaded a second time through the same context, which points at the tree
    // and so sees the changed attribute.
    program.FindSubItem(ZeString("SimulateProgramChange"))->SetAttribute(Key("Values"), ZeVariant(500));
    plugin.StoreGlobal(load);
    EXPECT_EQ(plugin.GetMIDIOptions().simulateProgramValues, 128);

    // Missing keys load the table's defaults.
    plugin.GetPluginSettings().smartBypass = false;
    plugin.GetMIDIOptions().channelMask = 5;
    plugin.GetMIDIOptions().simulateProgramValues = 5;
    plugin.GetMIDIOptions().previousNextController.enabled = true;
    plugin.GetMIDIOptions().mainControllersPresetName = ZeString("Pads");
    ZeXMLElement empty(ZeString("state"));
    ZeStoreContext loadEmpty{0, &empty};
    plugin.StoreGlobal(loadEmpty);
    EXPECT_TRUE(plugin.GetPluginSettings().smartBypass);
    EXPECT_EQ(plugin.GetMIDIOptions().channelMask, -1);
    EXPECT_EQ(plugin.GetMIDIOptions().simulateProgramValues, 128) << "a missing block loads its defaults";
    EXPECT_FALSE(plugin.GetMIDIOptions().previousNextController.enabled);
    EXPECT_TRUE(plugin.GetMIDIOptions().mainControllersPresetName.IsEmpty());
    EXPECT_EQ(empty.GetSubItemCount(), 0) << "no empty block is left behind";
    // A load may alter the tree it reads: an empty block goes away, while a block with content was
    // seen above to stay. Callers that need an unchanged tree have to take this into account.
    empty.AddSubItem(ZeString("ProgramChange"));
    plugin.StoreGlobal(loadEmpty);
    EXPECT_EQ(empty.GetSubItemCount(), 0) << "an empty block read is removed";
}

TEST_F(StateFixture, DamagedMPESettingsLoadIntoTheirRanges)
{
    // The MPE zone (any stored zone but 0 is the upper one), its member channels and the master's
    // pitch-bend range (at most what a sensitivity message can set, 127 semitones and 127 cents)
    // come back inside their ranges: a damaged state never makes a bend of infinite depth.
    struct Case
    {
        const char* name;
        const char* key;
        ZeVariant stored;
        int32_t zone;
        int32_t members;
        double masterRange;
    };
    // Not-a-number compares false with everything, so a limit written as a pair of plain
    // comparisons can let it through. It has a row of its own for that reason.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comes to 128.27 semitones. The check below compares doubles exactly, so this expression has
    // to produce the same double as the limit the load applies.
    const double most = 127.0 + 127 * 0.01;
    // A row changes one key, and the other two settings must then stand at their defaults: zone 0,
    // 15 members, range 2. Members end up between 1 and 15, so 300 becomes 15 and -200 becomes 1.
    // Zones 7 and -3 both become 1. A range below 0 becomes 0, while a huge, undefined or infinite
    // one becomes the upper limit.
    const Case cases[] = {
        {"plain", "MPEZoneChannels", ZeVariant(4), 0, 4, 2.0},
        {"too many members", "MPEZoneChannels", ZeVariant(300), 0, 15, 2.0},
        {"negative members", "MPEZoneChannels", ZeVariant(-200), 0, 1, 2.0},
        {"unknown zone", "MPEZoneActive", ZeVariant(7), 1, 15, 2.0},
        {"negative zone", "MPEZoneActive", ZeVariant(-3), 1, 15, 2.0},
        {"huge range", "MPEMasterPitchBendRange", ZeVariant(1e300), 0, 15, most},
        {"negative range", "MPEMasterPitchBendRange", ZeVariant(-12.0), 0, 15, 0.0},
        {"range not a number", "MPEMasterPitchBendRange", ZeVariant(nan), 0, 15, most},
        {"range as text", "MPEMasterPitchBendRange", ZeVariant(ZeString("inf")), 0, 15, most},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement element(ZeString("state"));
        element.SetAttribute(Key(c.key), c.stored);
        ZeStoreContext load{0, &element};
        plugin.StoreGlobal(load);
        EXPECT_EQ(plugin.GetMIDIOptions().mpeZoneActive, c.zone);
        EXPECT_EQ(plugin.GetMIDIOptions().mpeZoneChannels, c.members);
        // Exact equality also rejects a result that is not a number, since such a value is unequal
        // to any expected one.
        EXPECT_EQ(plugin.GetMIDIOptions().mpeMasterPitchBendRange, c.masterRange);
    }
}

TEST_F(StateFixture, ChannelModesAreStoredByTheNamesTheChoiceListShows)
{
    // Every mode but the default is written under its name, and both the record's load and the
    // editors' choice list read that name back as the same mode.
    struct Case
    {
        int32_t mode;
        const char* stored;
    } cases[] = {{1, "Left"},      {5, "Mono + Stereo"}, {6, "Left + Right (neg)"}, {10, "Stereo & zero Mono"},
                 {11, "Surround"}, {12, "Ambisonics"}};
    // Some of the modes, surround among them, need more than two channels, so the limit is raised
    // before they are requested.
    plugin.SetMaximalChannels(8);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        plugin.SetChannelMode(c.mode);
        ZeXMLElement element(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, &element};
        plugin.StoreGlobal(save);
        const ZeString stored = element.GetAttributeString(Key("ChannelMode"), ZeString());
        EXPECT_EQ(stored.ToUTF8(), c.stored);
        EXPECT_EQ(NameToChannelMode(stored), c.mode);
        // The mode goes back to the default before the load. Otherwise the value left by
        // SetChannelMode would satisfy the check even if the name were not understood.
        plugin.SetChannelMode(0);
        ZeStoreContext load{0, &element};
        plugin.StoreGlobal(load);
        EXPECT_EQ(plugin.GetRequestedChannelMode(), c.mode);
    }
    // Starts at 1 because the default mode writes no name. The bound is the table's own count, so
    // an entry added later is covered as well: its name must lead back to its own index and not to
    // that of an entry with a similar name.
    for (int32_t mode = 1; mode < kChannelModeTable.count; ++mode)
    {
        plugin.SetChannelMode(mode);
        ZeXMLElement element(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, &element};
        plugin.StoreGlobal(save);
        EXPECT_EQ(NameToChannelMode(element.GetAttributeString(Key("ChannelMode"), ZeString())), mode);
    }
}

// Compares two stores of one plug-in: the settings snapshot, which must leave slots and their
// index out, and the whole state, which must carry a filled slot.
TEST_F(StateFixture, SnapshotIsNamedAfterThePluginAndHoldsNoSlots)
{
    // The space and the hyphen are dropped and the digit stays, so "My Plug-2" becomes "MyPlug2"
    // with "settings" appended. The "Plugin" attribute keeps the name unaltered.
    EXPECT_EQ(plugin.GetSettingsRootName().ToUTF8(), "MyPlug2settings");
    ZeXMLElement tree(plugin.GetSettingsRootName());
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    // A slot is filled before the snapshot is taken, so that the absence of slot data does not
    // merely come from there being none to write.
    plugin.SaveCurrentAHSlot();
    plugin.StoreSettingsSnapshot(save);
    EXPECT_EQ(tree.GetAttributeString(Key("Plugin"), ZeString()).ToUTF8(), "My Plug-2");
    EXPECT_EQ(AttributeNames(tree).back(), "Plugin") << "written last";
    EXPECT_FALSE(tree.HasAttribute(Key("PresetIndex")));
    EXPECT_EQ(tree.FindSubItem(ZeString("Preset1")), nullptr);
    EXPECT_TRUE(tree.HasAttribute(Key("#")));
    EXPECT_EQ(tree.GetAttributeString(Key("Version"), ZeString()).ToUTF8(), "65536");
    EXPECT_FALSE(tree.HasAttribute(Key("#Gain"))) << "parameters at their defaults write nothing";

    // The whole state of a plug-in that holds a slot writes it beside the live state.
    ZeXMLElement whole(ZeString("state"));
    ZeStoreContext saveWhole{ZeStoreContext::kSaving, &whole};
    // Assigning the snapshot makes slot 1 non-empty. Slots without content are left out of a
    // stored state, so this is what gives the following save something to write as "Preset1".
    plugin.GetAHSlot(1).Assign(tree);
    plugin.StoreSettings(saveWhole, true, true);
    EXPECT_NE(whole.FindSubItem(ZeString("Preset1")), nullptr);
    EXPECT_EQ(whole.FindSubItem(ZeString("Preset0")), nullptr) << "the current slot is the live state";
}

// A snapshot is named after the identifier that products carry, the host's chunk after the plug-in's
// name; a plug-in without an identifier of its own names both after its name. Reading looks at
// neither root name.
TEST_F(StateFixture, SnapshotsAreNamedAfterTheIdentifierAndTheChunkAfterTheName)
{
    struct Case
    {
        const char* identifier;
        const char* snapshotRoot;
        const char* pluginAttribute;
    };
    // The second row shows the same clean-up on an identifier: "Ze Tone-X 3" gives
    // "ZeToneX3settings", while the attribute holds the identifier as it was set.
    const Case cases[] = {
        {"", "MyPlug2settings", "My Plug-2"},
        {"Ze Tone-X 3", "ZeToneX3settings", "Ze Tone-X 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        plugin.SetPluginIdentifier(ZeString::FromUTF8(c.identifier));
        EXPECT_EQ(plugin.GetSettingsRootName().ToUTF8(), c.snapshotRoot);
        ZeString text;
        plugin.SettingsToText(text);
        ZeXMLElement snapshot;
        snapshot.LoadFromString(text);
        EXPECT_EQ(snapshot.GetName().ToUTF8(), c.snapshotRoot);
        EXPECT_EQ(snapshot.GetAttributeString(Key("Plugin"), ZeString()).ToUTF8(), c.pluginAttribute);

        ZeMemoryStream chunk;
        host.adapter.SaveState(chunk);
        // Saving leaves the stream positioned after the written bytes, so it has to be rewound
        // before the tree can be read from it.
        chunk.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement state;
        state.LoadFromStream(chunk);
        EXPECT_EQ(state.GetName().ToUTF8(), "MyPlug2settings");

        // Both load whatever their root is called.
        snapshot.SetName(ZeString("Othersettings"));
        const ZeString renamed = snapshot.SaveToString();
        // Moves the gain off the stored 0 so that the load has a visible effect; the same is done
        // again before the chunk is loaded.
        plugin.gain.SetValue(-12.0);
        plugin.SettingsFromText(renamed);
        EXPECT_EQ(plugin.gain.GetValue(), 0.0) << "the snapshot was taken at the default";
        plugin.gain.SetValue(-12.0);
        EXPECT_TRUE(host.adapter.LoadState(chunk.GetData(), chunk.GetSize()));
        EXPECT_EQ(plugin.gain.GetValue(), 0.0);
    }
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

// Saves through the settings file as XML, the settings file as text, the text form and the host
// chunk, then loads them one by one from a cleared plug-in. A last part covers a chunk that was
// written in another encoding.
TEST_F(StateFixture, ParametersRoundTripBitForBitThroughEveryForm)
{
    ZeTestTempFolder folder;
    const ZeString xmlPath = ZeString::FromUTF8(folder.Path() + "/xml.zesettings");
    const ZeString textPath = ZeString::FromUTF8(folder.Path() + "/text.zesettings");
    // The XML file is saved with the short values and the other three forms with the odd ones,
    // because the XML text holds twelve digits and could not return the odd values bit for bit.
    SetShort(plugin);
    const std::vector<double> shortValues = Values(plugin);
    // The last argument picks the form of the file: true writes XML, false the one-line text that
    // starts with "$".
    plugin.SaveSettingsFile(xmlPath, true);
    SetOdd(plugin);
    const std::vector<double> stored = Values(plugin);
    plugin.SaveSettingsFile(textPath, false);
    ZeString text;
    plugin.SettingsToText(text);
    ZeMemoryStream chunk;
    host.adapter.SaveState(chunk);
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());

    const std::string xml = ReadFile(folder.Path() + "/xml.zesettings");
    // A result of 0 from rfind with start position 0 means that the text begins with the
    // declaration; the search cannot match further in.
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    EXPECT_NE(xml.find("<MyPlug2settings"), std::string::npos);
    const std::string line = ReadFile(folder.Path() + "/text.zesettings");
    // The length is asserted before the first character and the last two are read. A file that was
    // not written gives an empty string, on which these accesses would be out of range.
    ASSERT_GE(line.size(), 3u);
    EXPECT_EQ(line[0], '$');
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(text.ToUTF8()[0], '$');
    ASSERT_GE(chunk.GetSize(), 2);
    // In a zlib stream the first byte names the method and the window size; 0x78 stands for
    // deflate with a 32 KB window.
    EXPECT_EQ(static_cast<const uint8_t*>(chunk.GetData())[0], 0x78) << "a zlib stream";

    // Pairs a way to load with the values it has to restore. The member is a reference, so the two
    // vectors above must outlive the table, and the loaders likewise capture the paths, the text
    // and the chunk by reference.
    struct Form
    {
        const char* name;
        std::function<void()> load;
        const std::vector<double>& expected;
    };
    const Form forms[] = {
        {"settings file as XML", [&] { plugin.LoadSettingsFile(xmlPath); }, shortValues},
        {"settings file as text", [&] { plugin.LoadSettingsFile(textPath); }, stored},
        {"text", [&] { plugin.SettingsFromText(text); }, stored},
        {"host chunk", [&] { EXPECT_TRUE(host.adapter.LoadState(chunk.GetData(), chunk.GetSize())); }, stored},
    };
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.name);
        // Each form starts from zeros. Without this step a form that loads nothing would pass on
        // the values left by the one before it.
        SetDefaults(plugin);
        form.load();
        EXPECT_EQ(Values(plugin), form.expected);
        EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    }

    // A chunk written while ZBL is disabled (XML text inside zlib) loads once it is enabled again.
    SetShort(plugin);
    // The switch is static and therefore affects the whole process. It is turned back before the
    // load, which both puts the default reader to the test and keeps later tests from writing XML
    // by accident.
    ZeXMLElement::SetDisableZBL(true);
    ZeMemoryStream xmlChunk;
    host.adapter.SaveState(xmlChunk);
    ZeXMLElement::SetDisableZBL(false);
    SetDefaults(plugin);
    EXPECT_TRUE(host.adapter.LoadState(xmlChunk.GetData(), xmlChunk.GetSize()));
    EXPECT_EQ(Values(plugin), shortValues);
}

// Feeds a damaged chunk, an empty block, a damaged file and a damaged text to their loaders. The
// common rule is that a failed load leaves the parameter values untouched; the ways of reporting
// differ, since the first three show a message box and the text form throws.
TEST_F(StateFixture, DamagedInputFailsWithItsErrorAndKeepsTheState)
{
    ZeTestTempFolder folder;
    SetOdd(plugin);
    const std::vector<double> before = Values(plugin);
    ZeMemoryStream chunk;
    host.adapter.SaveState(chunk);

    // A chunk cut in half.
    EXPECT_FALSE(host.adapter.LoadState(chunk.GetData(), chunk.GetSize() / 2));
    // Take hands over the recorded boxes and empties the recorder, which is why the next failure
    // is again counted as one and not as two.
    std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    // The check covers the start of the text alone: the plug-in's name and the blank line are
    // fixed, and what follows is the error's own message.
    EXPECT_EQ(boxes[0].text.rfind("Error loading plugin settings for My Plug-2.\n\n", 0), 0u);
    EXPECT_EQ(Values(plugin), before);
    EXPECT_FALSE(host.adapter.LoadState(nullptr, 0)) << "an empty block";
    EXPECT_EQ(ZeTestMessageBoxes::Take().size(), 1u);

    // A damaged settings file.
    const std::string path = folder.Path() + "/damaged.zesettings";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the load opens it. The gain stands ahead of the unclosed element, so a reader that
    // applied attributes as it met them would set it to 2 before failing.
    std::ofstream(path, std::ios::binary) << "<MyPlug2settings #=\"1\" #Gain=\"2\"><unclosed>";
    // An error box with the failure's own message (the host chunk's warning text is not it).
    plugin.LoadSettingsFile(ZeString::FromUTF8(path));
    boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].icon, ZeMessageBoxIcon::Error);
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(boxes[0].text.find("plugin settings"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(Values(plugin), before);

    // A text that is no stored tree.
    try
    {
        // The "$" marks the text as a stored tree, so the reader takes it for one and fails on
        // what follows instead of trying to read it as XML.
        plugin.SettingsFromText(ZeString("$not base64 at all"));
        // Reached when no exception was thrown. ADD_FAILURE records the failure without leaving
        // the test, so the comparison of the values still runs.
        ADD_FAILURE() << "the text must not load";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), 256);
    }
    EXPECT_EQ(Values(plugin), before);
}

namespace
{
/// A plug-in whose saved state holds an element name that no stored form can hold.
class ZeUnsavableTestPlugin : public ZeGainTestPlugin
{
public:
    // Calls the base first, so the rest of the content is complete before the bad name is added,
    // and adds it on a save alone, so that loads behave as in the base class.
    void StorePresetContent(ZeStoreContext& context) override
    {
        ZeGainTestPlugin::StorePresetContent(context);
        if (context.IsSaving())
            context.element->AddSubItem(ZeString::FromUTF16(std::u16string_view(u"x\0y", 3)));
    }
};
} // namespace

// Makes a save fail at the point where the tree is turned into bytes, once for a file and once for
// the host. In both cases the target must be as it was before: the file keeps its content and the
// stream stays empty. This holds as long as the bytes are complete before the target is opened or
// written.
TEST(ZePluginStateTest, SavingKeepsTheOldFileWhenTheStateCannotBeWritten)
{
    // The test runs without the fixture because it needs a plug-in class of its own, so it has to
    // install and clear the recorder itself.
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    ZeTestHost host(new ZeUnsavableTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetName(ZeString("Broken"));
    ZeTestTempFolder folder;
    const std::string path = folder.Path() + "/kept.zesettings";
    std::ofstream(path, std::ios::binary) << "old";
    plugin.SaveSettingsFile(ZeString::FromUTF8(path), false);
    std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error") << "an error box with the failure's own message";
    EXPECT_EQ(boxes[0].text.find("plugin settings"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(ReadFile(path), "old") << "the old file stays";
    // The host chunk is made whole first: nothing reaches the host's stream.
    ZeMemoryStream chunk;
    host.adapter.SaveState(chunk);
    EXPECT_EQ(chunk.GetSize(), 0);
    boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Error saving plugin settings for Broken.\n\n", 0), 0u);
}

// Follows the gain through the slots. Leaving slot A stores 5, empty slot C loads the initial 0,
// and -7 set in C is stored when slot A is selected again. Later steps use the remembered previous
// slot and a program change.
TEST_F(StateFixture, AHSlotsSwitchSaveAndRestore)
{
    ASSERT_GT(plugin.GetAHInitialState().GetAttributeCount(), 0) << "slot A was stored at the initial set-up";
    plugin.gain.SetValue(5.0);
    plugin.SelectAHSlot(2);
    EXPECT_EQ(plugin.GetAHCurrent(), 2);
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 0.0) << "an empty slot loads the initial state";
    plugin.gain.SetValue(-7.0);
    plugin.SelectAHSlot(0);
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 5.0) << "slot A holds what was left in it";
    plugin.SelectAHSlot(2);
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), -7.0) << "leaving slot C stored it";

    // "A/B" returns to the previous slot and back.
    plugin.SelectAHSlot(3);
    plugin.OnAHPresetAB();
    EXPECT_EQ(plugin.GetAHCurrent(), 2);
    plugin.OnAHPresetAB();
    EXPECT_EQ(plugin.GetAHCurrent(), 3);

    // Program change 10 selects slot C.
    plugin.ProcessProgramChange(10, 0);
    EXPECT_EQ(plugin.GetAHCurrent(), 2);
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), -7.0);
}

// Sends program changes the way a host does, as raw MIDI messages with an audio block, and checks
// that the slot has changed once the global event queue has run.
TEST_F(StateFixture, MIDIProgramChangesSelectTheirSlotOnTheGUISide)
{
    struct Case
    {
        const char* name;
        bool enabled;
        uint8_t status;
        uint8_t program;
        int32_t expected;
    };
    // The upper half of the status byte, 0xC, means program change, and the lower half is the
    // channel counted from 0, so 0xC5 is channel 6. The switched-off row sends program 1, which
    // would select slot B if it were obeyed.
    const Case cases[] = {
        {"program 10 on channel 1 selects C", true, 0xC0, 10, 2},
        {"program 3 on channel 6 selects D", true, 0xC5, 3, 3},
        {"switched off, nothing changes", false, 0xC0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Returns to slot A first, so that the expected slot comes from this row's message and not
        // from the row before.
        plugin.SelectAHSlot(0);
        plugin.GetMIDIOptions().midiProgramChangeEnable = c.enabled;
        const uint8_t message[4] = {c.status, c.program, 0, 0};
        // The order of the next three steps matters: the event is scheduled, the block of 32
        // samples consumes it, and running the queue carries out the slot switch that was put off
        // to the GUI side.
        plugin.ScheduleMIDIEvent(0, message);
        host.Process(32);
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(plugin.GetAHCurrent(), c.expected);
    }
}

TEST(ZePluginStateTest, AProgramChangeLeavesAPluginWithoutSlotsAsItWas)
{
    auto* raw = new ZeGainTestPlugin();
    // The slots are switched off before the host receives the plug-in, so that the set-up the host
    // performs already sees a plug-in without them.
    raw->SetHasAHSlots(false);
    ZeTestHost host(raw);
    raw->gain.SetValue(5.0);
    // Program 10 would select slot C in a plug-in with slots and load the initial state there,
    // taking the gain from 5 back to 0.
    const uint8_t message[4] = {0xC0, 10, 0, 0};
    raw->ScheduleMIDIEvent(0, message);
    host.Process(32);
    ZeGlobalEventQueue().Run();
    EXPECT_DOUBLE_EQ(raw->gain.GetValue(), 5.0) << "no empty slot state is loaded over the settings";
    EXPECT_EQ(raw->GetAHCurrent(), 0);
}

// Covers the two ways in which events move the current preset: steps forward and back, and program
// changes that pick a preset by position from one folder. A real preset file is written because
// the manager reads its presets from there.
TEST_F(StateFixture, PresetStepsAndFolderProgramChangesMoveTheAttachedPresetManager)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ze-auc-preset-steps";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "steps.presets";
    {
        // The inner block closes the stream, so the file is complete on disk before the manager is
        // attached to it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // Three presets stand at the top level and two in the folder "PROGRAMS". The differing
        // names show which of the two lists a step or a program change has used.
        out << "<r><preset name=\"p0\"/><preset name=\"p1\"/><preset name=\"p2\"/>"
               "<Directory Name=\"PROGRAMS\"><preset name=\"q0\"/><preset name=\"q1\"/></Directory></r>";
    }
    ZePresetManager& manager = plugin.GetPluginPresetManager();
    // Without an editor the manager is not attached to a file: a step moves nothing.
    ZePluginEventArgs forward{&plugin, 1};
    plugin.OnPresetStep.ExecuteImmediately(forward);
    EXPECT_TRUE(manager.GetCurrentPreset().name.IsEmpty());

    // Attaches the manager to the file by hand, since no editor exists here to do it. The steps
    // that follow depend on this call.
    manager.Setup(&static_cast<ZePluginPresetManager&>(manager).GetPresetObject(), plugin.GetName(), nullptr,
                  ZeString::FromUTF8(file.string()));
    struct Step
    {
        int32_t step;
        const char* expected;
    };
    // With no current preset a step of 1 lands on the first one, p0; the next step gives p1, and
    // -1 goes back to p0.
    for (const Step& s : {Step{1, "p0"}, Step{1, "p1"}, Step{-1, "p0"}})
    {
        SCOPED_TRACE(s.expected);
        ZePluginEventArgs args{&plugin, s.step};
        plugin.OnPresetStep.ExecuteImmediately(args);
        EXPECT_EQ(manager.GetCurrentPreset().name.ToUTF8(), s.expected);
    }
    // With this option a program change picks from the folder. Program 1 is counted from 0 and
    // gives q1, and program 7 is past the two presets and is held at the last. Without the option
    // it would have selected a slot.
    plugin.GetMIDIOptions().programChangeFromFolder = true;
    plugin.ProcessProgramChange(1, 0);
    EXPECT_EQ(manager.GetCurrentPreset().name.ToUTF8(), "q1") << "the program-th preset of the folder";
    plugin.ProcessProgramChange(7, 0);
    EXPECT_EQ(manager.GetCurrentPreset().name.ToUTF8(), "q1") << "clamped to the folder's last preset";
    EXPECT_EQ(plugin.GetAHCurrent(), 0) << "folder presets leave the slots alone";
    std::filesystem::remove_all(folder);
}

// There is no previous slot to return to yet, so A/B has to supply one: it goes to slot 1 and
// records slot 0 as the previous one, which makes the next call lead back to A.
TEST(ZePluginStateTest, AToBBeforeAnySwitchSelectsB)
{
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.OnAHPresetAB();
    EXPECT_EQ(plugin.GetAHCurrent(), 1);
    EXPECT_EQ(plugin.GetAHPrevious(), 0);
}

// Loads a snapshot over a changed state and inspects what the load leaves behind: one more undo
// entry, counters and flags at rest, and a parameter list that is built again.
TEST_F(StateFixture, LoadsRecordOneUndoStepAndRestoreTheirCounters)
{
    ZeXMLElement tree(plugin.GetSettingsRootName());
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    plugin.gain.SetValue(2.0);
    plugin.StoreSettingsSnapshot(save);
    const int32_t entries = plugin.GetUndoHistory().GetCount();
    // The gain is changed after the snapshot, so the tree holds 2 and the live state 4. Undo has
    // to bring back 4, which proves that the undo entry was taken just before the load.
    plugin.gain.SetValue(4.0);
    ZeStoreContext load{0, &tree};
    plugin.StoreSettingsSnapshot(load);
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 2.0);
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), entries + 1);
    // A load raises these counters and flags while it runs. One left standing would keep edits
    // from the undo history or hold back list rebuilds from then on, so all of them must be back
    // at rest.
    EXPECT_EQ(plugin.m_automationDepth.load(), 0);
    EXPECT_EQ(plugin.m_undoSuspension.load(), 0);
    EXPECT_FALSE(plugin.m_deferParameterRebuild);
    EXPECT_FALSE(plugin.IsStoreInProgress());
    EXPECT_EQ(plugin.GetStoreNesting(), 0);
    EXPECT_GT(plugin.GetRecordCount(), 0) << "the host-parameter list is rebuilt";
    // Undo returns to the state before the load.
    plugin.Undo();
    EXPECT_DOUBLE_EQ(plugin.gain.GetValue(), 4.0);
    // The host chunk records no undo step.
    ZeMemoryStream chunk;
    host.adapter.SaveState(chunk);
    host.adapter.LoadState(chunk.GetData(), chunk.GetSize());
    EXPECT_EQ(plugin.GetUndoHistory().GetCount(), 0) << "a load from the host empties the history";
}

// Checks the two lists of findings that loads collect, the missing resources and the replacement
// log, by filling and reporting them directly.
TEST_F(StateFixture, MissingResourcesAreReportedOnceAfterTheOutermostLoad)
{
    plugin.AddMissingResource(ZeString("Piano.wav"));
    // The same name in other letter case is not a second entry, and the spelling that came first
    // is the one that is kept and reported.
    plugin.AddMissingResource(ZeString("PIANO.WAV"));
    ASSERT_EQ(plugin.GetMissingResources().size(), 1u);
    EXPECT_EQ(plugin.GetMissingResources()[0].ToUTF8(), "Piano.wav");
    // Reporting empties the list, so a second report would have nothing to repeat.
    plugin.ReportMissingResources();
    std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("install the missing samples.\n\nPiano.wav"), std::string::npos);
    EXPECT_TRUE(plugin.GetMissingResources().empty());

    // Replacement log: discarded without force and without "SecretFeatures".
    plugin.GetSharedState().replacementLog = ZeString("a   >>>>   b\n");
    plugin.FlushParameterReplacementLog(false, ZeString());
    EXPECT_TRUE(plugin.GetSharedState().replacementLog.IsEmpty());
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

// Uses a group parameter without a plug-in to check when its switch and its collapsed state are
// written, and which of the two a preset may change.
TEST(ZePluginStateTest, GroupSwitchAndCollapsedStateFollowTheirRules)
{
    ZeGroupParameter group;
    group.Setup(nullptr, ZeString("Glide"), ZeString(), ZeString(), false);
    ZeXMLElement nothing(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &nothing};
    // The second argument forces a store even at default values. Nothing may be written all the
    // same, since a group without these features has no state to keep.
    group.Store(save, true);
    EXPECT_EQ(nothing.GetAttributeCount(), 0) << "without switch or collapsible panel nothing is stored";

    group.SetLayoutFlags(ZeGroupParameter::kEnableButton);
    group.SetGroupOptions(
        static_cast<uint8_t>(0x50 | ZeGroupParameter::kCollapsible | ZeGroupParameter::kCollapsedByDefault));
    group.SetCollapsed(true);
    ZeXMLElement element(ZeString("state"));
    ZeStoreContext saveGroup{ZeStoreContext::kSaving, &element};
    // This save is not forced, so the switch, which is off by default, is left out while the
    // collapsed state is written.
    group.Store(saveGroup, false);
    EXPECT_EQ(AttributeNames(element), std::vector<std::string>{"#GlideCollapsed"}) << "switch at default";
    ASSERT_TRUE(element.HasAttribute(Key("#GlideCollapsed")));
    // GetAttribute takes no name and refers to the attribute that the HasAttribute call before it
    // has found. The two lines belong together, and a look-up placed between them would change
    // what is read.
    EXPECT_TRUE(element.GetAttribute().ToBool());
    group.SetCollapsed(false);
    group.SetOn(true);
    ZeXMLElement expanded(ZeString("state"));
    ZeStoreContext saveExpanded{ZeStoreContext::kSaving, &expanded};
    group.Store(saveExpanded, false);
    EXPECT_EQ(AttributeNames(expanded), (std::vector<std::string>{"#Glide", "#GlideCollapsed"}));
    // The panel is collapsed by default, so an expanded one must be written as an explicit value;
    // leaving it out would load as collapsed.
    EXPECT_FALSE(expanded.GetAttributeString(Key("#GlideCollapsed"), ZeString()).IsEmpty());

    // A preset tree changes neither the collapsed state nor the switch of a group without AlwaysStored.
    expanded.SetFlags(ZeXMLElement::kRootFlag);
    group.SetFlag(ZeParameterFlag::AlwaysStored, false);
    // The live group is set to the opposite of what the tree holds, which is switch on and panel
    // expanded, so any value taken from the tree becomes visible.
    group.SetOn(false);
    group.SetCollapsed(true);
    // The flags hold no kSaving, so this is a load although the value is not 0.
    ZeStoreContext loadPreset{ZeStoreContext::kCompactNames, &expanded};
    group.Store(loadPreset, false);
    EXPECT_FALSE(group.IsOn());
    group.SetFlag(ZeParameterFlag::AlwaysStored, true);
    group.Store(loadPreset, false);
    EXPECT_TRUE(group.IsOn());
    EXPECT_TRUE(group.IsCollapsed()) << "the collapsed state never follows a preset";
}

namespace
{
/// Counts the editor updates the periodic update asks for.
class ZeUpdateCountingPlugin : public ZeGainTestPlugin
{
public:
    // Overrides the two update calls without passing them on to the base, so the test counts
    // requests and needs no real window. The reference leads back to the plug-in because that is
    // where the test reads the counts.
    class Editor : public ZeAudioPluginEditor
    {
    public:
        explicit Editor(ZeUpdateCountingPlugin& plugin)
            : ZeAudioPluginEditor(plugin)
            , m_counts(plugin)
        {
        }
        void RelayoutEditor() override { ++m_counts.relayouts; }
        void RepaintEditor() override { ++m_counts.repaints; }

    private:
        ZeUpdateCountingPlugin& m_counts;
    };
    // The editor is made through this factory method, so overriding it is how the counting version
    // takes the place of the standard one.
    std::unique_ptr<ZeAudioPluginEditorInterface> CreateEditorObject() override
    {
        return std::make_unique<Editor>(*this);
    }
    int32_t relayouts = 0;
    int32_t repaints = 0;
};
} // namespace

// A relayout includes drawing everything again, so when both are requested one relayout is enough
// and the repaint is dropped.
TEST(ZePluginStateTest, PeriodicUpdateRelayoutsOnceForBothBits)
{
    ZeUpdateCountingPlugin plugin;
    // Called for its effect: it makes sure that an editor object exists, because without one the
    // update would have nobody to ask.
    ZeAudioPluginEditor::Of(plugin);
    plugin.RequestEditorUpdate(ZeAudioPlugin::kUpdateRepaint | ZeAudioPlugin::kUpdateRelayout);
    plugin.ProcessUpdate();
    // The second call must find no request left. This shows that the first one consumed both bits,
    // including the repaint it did not carry out separately.
    plugin.ProcessUpdate();
    EXPECT_EQ(plugin.relayouts, 1);
    EXPECT_EQ(plugin.repaints, 0);
    plugin.RequestEditorUpdate(ZeAudioPlugin::kUpdateRepaint);
    plugin.ProcessUpdate();
    EXPECT_EQ(plugin.repaints, 1);
}

// Records the order of the two reset events and looks at the plug-in from inside the second one,
// where the old parameter list is gone and the new one is yet to be built.
TEST(ZePluginStateTest, ResetRebuildsBetweenItsEventsAndKeepsThePresetNameUnlessFull)
{
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetPresetName(ZeString("Warm"));
    std::vector<std::string> events;
    // The first argument is the key under which the handler is registered; the removal at the end
    // of the test uses the same key.
    plugin.OnBeforeReset.AddHandler(&plugin, [&](ZePluginEventArgs&) { events.push_back("before"); });
    plugin.OnAfterReset.AddHandler(&plugin,
                                   [&](ZePluginEventArgs&)
                                   {
                                       events.push_back("after");
                                       EXPECT_EQ(plugin.GetRecordCount(), 0) << "the list was cleared";
                                       EXPECT_EQ(plugin.GetResetInProgress(), 1);
                                   });
    ZeAudioPlugin::Reset(plugin, false);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(plugin.GetPresetName().ToUTF8(), "Warm");
    EXPECT_EQ(plugin.GetResetInProgress(), 0);
    ZeAudioPlugin::Reset(plugin, true);
    EXPECT_TRUE(plugin.GetPresetName().IsEmpty());
    // The handlers capture the local list of events by reference, and that list is destroyed
    // before the host and its plug-in. They are removed here so that nothing can call them
    // afterwards.
    plugin.OnBeforeReset.RemoveHandlersOf(&plugin);
    plugin.OnAfterReset.RemoveHandlersOf(&plugin);
}

namespace
{
/// A hosted plug-in that reports what a load asks of it.
class ZeChildTestPlugin : public ZeGainTestPlugin
{
public:
    // The counter shows whether the after-load step ran for the child; the base version is still
    // carried out.
    void AfterLoadSetup(bool lock) override
    {
        ++afterLoads;
        ZeGainTestPlugin::AfterLoadSetup(lock);
    }
    void StorePresetContent(ZeStoreContext& context) override
    {
        ZeGainTestPlugin::StorePresetContent(context);
        if (!context.IsSaving())
        {
            // Adds a missing file and asks for the report at once, from within the nested load.
            // This is the case in which the report has to be held back until the outer load has
            // ended.
            AddMissingResource(ZeString("Strings.wav"));
            ReportMissingResources();
            if (logsReplacement)
                GetSharedState().replacementLog.Append(ZeString("Old   >>>>   New\n"));
        }
    }
    int32_t afterLoads = 0;
    bool logsReplacement = false;
};

/// A plug-in that hosts a child and stores it inside its own state.
class ZeParentTestPlugin : public ZeGainTestPlugin
{
public:
    void StorePresetContent(ZeStoreContext& context) override
    {
        ZeGainTestPlugin::StorePresetContent(context);
        // The host sets up the parent, which stores its initial state, before the test initialises
        // the child. A child that is not ready is skipped, as its own state cannot be stored yet.
        if (!child.IsInitialized())
            return;
        if (logsReplacement && !context.IsSaving())
            GetSharedState().replacementLog.Append(ZeString("Host   >>>>   Parent\n"));
        // The sub-context carries the direction of the outer one over to the child's own element,
        // so one method serves saves and loads alike. On a load of a tree without the element an
        // empty one is added.
        ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(ZeString("Child")));
        child.StoreSettingsFull(sub);
        // Copied right after the nested store has returned, while the outer load is still running.
        // It therefore shows what the child left in the log before the outer load reports and
        // empties it.
        logAfterChild = GetSharedState().replacementLog;
    }
    ZeChildTestPlugin child;
    bool logsReplacement = false;
    ZeString logAfterChild;
};
} // namespace

// Takes the list as the set-up built it and requires the same identifiers in the same order after
// a plain and after a full reset. Hosts refer to parameters by their place in this list, so a
// reset must not move any.
TEST(ZePluginStateTest, ResetBuildsTheHostParameterListAgain)
{
    ZeTestHost host(new ZeGainTestPlugin(3, 2));
    ZeAudioPlugin& plugin = host.plugin();
    const int32_t records = plugin.GetRecordCount();
    ASSERT_GT(records, 0);
    std::vector<std::string> ids;
    for (int32_t i = 0; i < records; ++i)
        ids.push_back(plugin.GetParameterID(i).ToUTF8());
    const int32_t automatable = plugin.GetParameterCount();
    for (const bool full : {false, true})
    {
        SCOPED_TRACE(full ? "full" : "plain");
        ZeAudioPlugin::Reset(plugin, full);
        // Asserted and not just expected, because the loop below indexes the remembered
        // identifiers by record number.
        ASSERT_EQ(plugin.GetRecordCount(), records);
        EXPECT_EQ(plugin.GetParameterCount(), automatable);
        for (int32_t i = 0; i < records; ++i)
            EXPECT_EQ(plugin.GetParameterID(i).ToUTF8(), ids[static_cast<size_t>(i)]) << i;
    }
}

// Loads a parent whose content store loads a child in turn. What belongs to the load as a whole
// must happen once: the undo entry, the emptying of the missing list and the report.
TEST(ZePluginStateTest, NestedLoadsMakeOneUndoStepAndOneReport)
{
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    ZeTestHost host(new ZeParentTestPlugin());
    auto& parent = static_cast<ZeParentTestPlugin&>(host.plugin());
    // Hooks the child up to its parent. From here on the parent's stores include a "Child"
    // element.
    ZeAudioPlugin::InitializeSubPlugin(parent, parent.child, false);
    parent.child.gain.SetValue(3.0);
    ZeXMLElement tree(parent.GetSettingsRootName());
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    parent.StoreSettingsSnapshot(save);
    ASSERT_NE(tree.FindSubItem(ZeString("Child")), nullptr);
    EXPECT_TRUE(tree.FindSubItem(ZeString("Child"))->HasAttribute(Key("#Gain")));

    // The child's gain is taken off the stored 3 so that the load has to restore it, and "Old.wav"
    // stands for a finding from an earlier load that must not appear in the next report.
    parent.child.gain.SetValue(0.0);
    parent.AddMissingResource(ZeString("Old.wav"));
    const int32_t entries = parent.GetUndoHistory().GetCount();
    ZeStoreContext load{0, &tree};
    parent.StoreSettingsSnapshot(load);
    EXPECT_DOUBLE_EQ(parent.child.gain.GetValue(), 3.0);
    EXPECT_EQ(parent.GetUndoHistory().GetCount(), entries + 1) << "one undo step for both loads";
    EXPECT_EQ(parent.child.afterLoads, 0) << "the child's hooks wait for its host's load";
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty()) << "no report while the outer load runs";
    ASSERT_EQ(parent.GetMissingResources().size(), 1u) << "emptied when the outermost load started";
    EXPECT_EQ(parent.GetMissingResources()[0].ToUTF8(), "Strings.wav");
    parent.ReportMissingResources();
    EXPECT_EQ(ZeTestMessageBoxes::Take().size(), 1u);
    // The child's list is cleared while parent and child both still exist, before the parent
    // begins to be destroyed.
    parent.child.ClearParameters();
}

// The replacement log of a load that loads hosted plug-ins collects the lines of every nested load:
// only the outermost load empties it when it starts and reports it when it ends.
TEST(ZePluginStateTest, TheOutermostLoadAloneEmptiesAndReportsTheReplacementLog)
{
    ZeTestHost host(new ZeParentTestPlugin());
    auto& parent = static_cast<ZeParentTestPlugin&>(host.plugin());
    ZeAudioPlugin::InitializeSubPlugin(parent, parent.child, false);
    ZeXMLElement tree(parent.GetSettingsRootName());
    // The tree is saved before logging is switched on, so the lines in the log can come from the
    // load alone.
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    parent.StoreSettingsSnapshot(save);
    parent.logsReplacement = true;
    parent.child.logsReplacement = true;
    parent.GetSharedState().replacementLog = ZeString("Stale   >>>>   Line\n");
    ZeStoreContext load{0, &tree};
    parent.StoreSettingsSnapshot(load);
    // Three things show in this one text: the stale line went when the outer load started, the
    // parent's line survived the child's load, and the child's line was added after it.
    EXPECT_EQ(parent.logAfterChild.ToUTF8(), "Host   >>>>   Parent\nOld   >>>>   New\n");
    EXPECT_TRUE(parent.GetSharedState().replacementLog.IsEmpty()) << "reported once, at the end";
    parent.child.ClearParameters();
}

// A first save at default values must leave the element empty. A second one writes the changed
// source and the preset reference, and a load from another tree then restores defaults for what is
// missing.
TEST_F(StateFixture, MainControllersWriteOnlyWhatDiffers)
{
    ZeXMLElement element(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    plugin.StoreMainControllers(save);
    EXPECT_EQ(element.GetAttributeCount(), 0);
    EXPECT_EQ(element.GetSubItemCount(), 0);
    // Sources are stored under names counted from 1, so index 2 is written as "MC3". The MPE flag
    // set next to it must not appear, because the plug-in does not have that option.
    plugin.GetMIDIOptions().mainControllerSources[2] = 64;
    plugin.GetMIDIOptions().mainControllerMPE[0] = true;
    plugin.GetMIDIOptions().mainControllersPresetId = ZeString("Bank~Strings");
    plugin.StoreMainControllers(save);
    EXPECT_EQ(AttributeNames(element), std::vector<std::string>{"MC3"}) << "MPE flags only with the MPE option";
    ASSERT_NE(element.FindSubItem(ZeString("MainControllers")), nullptr);

    plugin.GetMIDIOptions().mainControllersPresetName = ZeString();
    element.FindSubItem(ZeString("MainControllers"))->RemoveAttribute(Key("CurrentPresetName"));
    ZeXMLElement empty(ZeString("state"));
    // The tree holds an identifier but no name, so the load has to derive the name from the part
    // after the "~": "Bank~Pads" gives "Pads".
    empty.AddSubItem(ZeString("MainControllers"))
        ->SetAttribute(Key("CurrentPresetID"), ZeVariant(ZeString("Bank~Pads")));
    ZeStoreContext load{0, &empty};
    plugin.StoreMainControllers(load);
    // The 64 set above is replaced by 11, the default of this source, because the loaded tree has
    // no "MC3".
    EXPECT_EQ(plugin.GetMIDIOptions().mainControllerSources[2], 11) << "a missing key restores the default";
    EXPECT_TRUE(plugin.GetMIDIOptions().mainControllerMPE[0]) << "kept without the MPE option";
    EXPECT_EQ(plugin.GetMIDIOptions().mainControllersPresetName.ToUTF8(), "Pads");
}

namespace
{
/// A host that lists its child's parameters under "Child".
class ZeListingHostPlugin : public ZeGainTestPlugin
{
public:
    void CreateParameters() override
    {
        ZeGainTestPlugin::CreateParameters();
        // The parent's list is first built while the host sets it up, when the child is not
        // initialised yet. Its parameters are therefore skipped on that run and appear when the
        // list is built again.
        if (child.IsInitialized())
            RegisterSubPluginParameters(*this, child, ZeString("Child"), true);
    }
    ZeGainTestPlugin child;
};
} // namespace

namespace
{
/// A gain whose preset content store can fail: 0 stores, 1 raises the system's own exception, 2 any other.
class FailingContentPlugin : public ZeGainTestPlugin
{
public:
    void StorePresetContent(ZeStoreContext& context) override
    {
        // Both failures are raised before the base class stores anything, so a failed run leaves
        // no half-written content in the preset.
        if (failure == 1)
            throw ZeException(ZeString("Test"), ZeString("No room."));
        if (failure == 2)
            throw std::runtime_error("broken");
        ZeGainTestPlugin::StorePresetContent(context);
    }
    int32_t failure = 0;
};

// The two hooks installed by the test are lambdas without captures, so what they record and how
// they answer has to live outside them.
std::vector<std::string> g_presetLog;
int32_t g_nameAnswers = 0;
} // namespace

// Saving a preset asks for its name first (a cancelled dialog saves nothing and answers false);
// a content store that fails still answers true, logging only what is not the system's own error.
TEST(ZePluginStateTest, SavingAPresetNamesItThenStoresItsContentGuarded)
{
    ZeTestHost host(new FailingContentPlugin());
    auto& plugin = static_cast<FailingContentPlugin&>(host.plugin());
    plugin.gain.SetValue(3.0);
    ZePresetObject& object = static_cast<ZePluginPresetManager&>(plugin.GetPluginPresetManager()).GetPresetObject();
    // The setter returns the dialog that was installed before. It applies to the whole process, so
    // it is put back at the end of the test, as is the log function.
    const ZePresetNameDialog previousDialog = ZePresetObject::SetNameDialog(
        [](ZeControl*, const ZeString&, ZeString& name, const ZeString&, ZeString&)
        {
            name = ZeString("Named");
            // Counts the remaining confirmations down. With 1 the first question is answered yes
            // and a further one no; with 0 the dialog counts as cancelled at once.
            return g_nameAnswers-- > 0;
        });
    const ZeDebugLogFunction previousLog =
        ZeSetDebugLogFunction([](const ZeString& text) { g_presetLog.push_back(text.ToUTF8()); });
    struct Case
    {
        const char* name;
        int32_t answers;
        int32_t failure;
        bool result;
        bool content;
        const char* logged;
    };
    // The columns after the name are the confirmations, the kind of failure, the expected return
    // value, whether content is stored and the expected log line. A failed content store still
    // returns true because the preset has been named by then; false is kept for the cancelled
    // dialog.
    const Case cases[] = {
        {"cancelled", 0, 0, false, false, nullptr},
        {"named and stored", 1, 0, true, true, nullptr},
        {"own error dropped", 1, 1, true, false, nullptr},
        {"other error logged", 1, 2, true, false, "SYSTEM EXCEPTION! ZeAudioPlugin::SavePreset"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_nameAnswers = c.answers;
        g_presetLog.clear();
        plugin.failure = c.failure;
        ZeXMLElement preset(ZeString("preset"));
        EXPECT_EQ(object.SavePreset(preset, 0, nullptr, false, ZeString()), c.result);
        EXPECT_EQ(preset.HasAttribute(ZeHashedString(ZeString("name"))), c.answers > 0);
        // Naming alone gives the preset up to two attributes, so content is recognised by a
        // sub-item or by a third attribute.
        EXPECT_EQ(preset.GetSubItemCount() > 0 || preset.GetAttributeCount() > 2, c.content);
        if (c.logged != nullptr)
            EXPECT_EQ(g_presetLog, std::vector<std::string>{c.logged});
        else
            EXPECT_TRUE(g_presetLog.empty());
    }
    ZeSetDebugLogFunction(previousLog);
    ZePresetObject::SetNameDialog(previousDialog);
}

// A host list built outside a load starts its replacement log afresh.
TEST(ZePluginStateTest, BuildingTheHostListEmptiesTheReplacementLog)
{
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.GetSharedState().replacementLog = ZeString("Old   >>>>   New\n");
    // The list built at the set-up is dropped first, so that the following call builds a new one;
    // building it is what empties the log.
    plugin.ClearParameters();
    plugin.InitializeParameters(true);
    EXPECT_TRUE(plugin.GetSharedState().replacementLog.IsEmpty());
    EXPECT_GT(plugin.GetRecordCount(), 0);
}

TEST(ZePluginStateTest, HostListsItsSubPluginsParameters)
{
    ZeTestHost host(new ZeListingHostPlugin());
    auto& parent = static_cast<ZeListingHostPlugin&>(host.plugin());
    ZeAudioPlugin::InitializeSubPlugin(parent, parent.child, false);
    // The list made at the set-up lacks the child's parameters, since the child was not
    // initialised then. Clearing and building it again takes them in.
    parent.ClearParameters();
    parent.InitializeParameters(true);
    // The child's entries carry the name given at their registration as a prefix, so its gain does
    // not collide with the parent's own.
    const int32_t index = parent.FindParameterByID(ZeString("Child - Gain"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(parent.GetRecord(index)->parameter, &parent.child.gain);
    EXPECT_FALSE(parent.child.gain.HasFlag(ZeParameterFlag::Automatable));
    // The parent goes first because its records point to parameters of the child. The child is
    // also a member of a derived class and is destroyed before the base class part, so records
    // left until then would refer to parameters that no longer exist.
    parent.ClearParameters();
    parent.child.ClearParameters();
}

// Checks two properties of the complete store sequence: a missing version is read as 0 and does
// not keep the old number, and a lightweight plug-in leaves out the version, the editor size and
// the toolbar state.
TEST_F(StateFixture, VersionAndLightweightPlugins)
{
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext load{0, &tree};
    plugin.GetSharedState().storedVersion = 7;
    plugin.Store(load);
    EXPECT_EQ(plugin.GetSharedState().storedVersion, 0) << "a record without \"Version\" loads 0";

    plugin.SetLightweightPlugin(true);
    ZeXMLElement light(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &light};
    plugin.Store(save);
    EXPECT_FALSE(light.HasAttribute(Key("Version")));
    EXPECT_FALSE(light.HasAttribute(Key("EditorSize")));
    EXPECT_FALSE(light.HasAttribute(Key("PluginToolbarCollapsed")));
    plugin.SetLightweightPlugin(false);
}

// Saves the global record with slot 5 selected, then changes the tree by hand and loads it again
// to see how an index out of range and a slot that has gone are treated.
TEST_F(StateFixture, SlotsTravelInTheGlobalStateAndAStoredIndexIsClamped)
{
    plugin.gain.SetValue(2.0);
    // Leaving slot 0 stores the gain of 2 there. That makes it the one slot written besides the
    // live state.
    plugin.SelectAHSlot(5);
    ZeXMLElement whole(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &whole};
    plugin.StoreGlobal(save);
    EXPECT_EQ(whole.GetAttributeString(Key("PresetIndex"), ZeString()).ToUTF8(), "5");
    EXPECT_NE(whole.FindSubItem(ZeString("Preset0")), nullptr) << "the slot left holds the state";
    EXPECT_EQ(whole.FindSubItem(ZeString("Preset1")), nullptr) << "empty slots are not written";
    EXPECT_EQ(whole.FindSubItem(ZeString("Preset5")), nullptr) << "the current slot is the live state";

    // The last of the eight slots has index 7, so 9 is brought back to 7, both for the current
    // slot and for the requested one. If the two differed, a switch would still seem to be
    // pending.
    whole.SetAttribute(Key("PresetIndex"), ZeVariant(9));
    whole.RemoveSubItems(ZeString("Preset0"));
    ZeStoreContext load{0, &whole};
    plugin.StoreGlobal(load);
    EXPECT_EQ(plugin.GetAHCurrent(), 7);
    EXPECT_EQ(plugin.GetAHRequested(), 7);
    EXPECT_EQ(plugin.GetAHSlot(0).GetAttributeCount(), 0) << "a slot missing from the tree is emptied";
}

// Copies and pastes the settings in both text forms, pastes into all slots, and tries a damaged
// text. The clipboard is reached through a scope without real windows.
TEST(ZePluginStateTest, TheClipboardCarriesTheSameSnapshot)
{
    guitest::HeadlessScope scope;
    ZeTestHost host(new ZeGainTestPlugin(2));
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    SetOdd(plugin);
    const std::vector<double> stored = Values(plugin);
    // The "$" form goes first because it restores the values exactly, so the XML round again
    // copies the original values. After the XML round they are rounded to twelve digits.
    for (const bool xmlForm : {false, true})
    {
        SCOPED_TRACE(xmlForm ? "XML text" : "\"$\" text");
        ZeAudioPlugin& p = plugin;
        ZeAudioPluginEditor::Of(p).CopySettingsToClipboard(xmlForm);
        EXPECT_EQ(ZeClipboard::GetText().ToUTF8()[0], xmlForm ? '<' : '$');
        SetDefaults(plugin);
        ZeAudioPluginEditor::Of(p).PasteSettingsFromClipboard(false);
        // Twelve significant digits turn the gain into -3.14159265359, which is about 2e-13 away
        // from the original and well inside the tolerance.
        if (xmlForm)
            EXPECT_NEAR(plugin.gain.GetValue(), stored[0], 1e-10) << "XML text keeps twelve digits";
        else
            EXPECT_EQ(Values(plugin), stored);
    }
    // Pasting into all slots fills the eight slots with the snapshot.
    ZeAudioPluginEditor::Of(plugin).PasteSettingsFromClipboard(true);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_GT(plugin.GetAHSlot(i).GetAttributeCount(), 0) << i;
    // Damaged text on the clipboard changes nothing.
    SetOdd(plugin);
    ZeClipboard::SetText(ZeString("<MyPlug2settings"));
    ZeAudioPluginEditor::Of(plugin).PasteSettingsFromClipboard(false);
    EXPECT_EQ(Values(plugin), stored);
}

// Tries the layout version on both sides of the limit: 119999 keeps the automation flag of a
// standard parameter and 120000 loses it, although the compatibility switch is on in both runs.
TEST(ZePluginStateTest, StandardParametersLoseAutomationOutsideTheCompatibilityMode)
{
    for (const int32_t version : {119999, 120000})
    {
        SCOPED_TRACE(version);
        ZeGainTestPlugin plugin;
        // These settings come before InitializePlugin, so that the set-up already works with them.
        // No test host is used, which is why the plug-in is initialised and later cleared by hand.
        plugin.SetAutomationCompatibilityV10(true);
        plugin.SetParameterLayoutVersion(version);
        plugin.InitializePlugin();
        // The flag is set explicitly and the list is then built again. The build is the step that
        // removes it, so the check looks at its effect and not at the flag's initial value.
        plugin.GetOversamplingNormalParameter().SetFlag(ZeParameterFlag::Automatable, true);
        plugin.ClearParameters();
        plugin.InitializeParameters(true);
        EXPECT_EQ(plugin.GetOversamplingNormalParameter().HasFlag(ZeParameterFlag::Automatable), version < 120000);
        plugin.ClearParameters();
    }
}

namespace
{
/// A parameter whose load fails, to see what a failing group preset leaves behind.
class ZeFailingLoadParameter : public ZeDoubleParameter
{
public:
    // Fails on a load and not on a save, so the test can first store a good preset with the same
    // parameter.
    void Store(ZeStoreContext& context, bool force) override
    {
        if (!context.IsSaving() && fail)
            throw ZeException(ZeString(), ZeString("broken"));
        ZeDoubleParameter::Store(context, force);
    }
    bool fail = false;
};

/// A plug-in with one group ("Glide": a switch and a time) that keeps presets of the group.
class ZeGroupTestPlugin : public ZeGainTestPlugin
{
public:
    // Sets up the group, gives it a switch, adds the time parameter and then attaches a preset
    // manager to the group. The last argument is the value that the test reads back as the bar
    // options.
    ZeGroupTestPlugin()
    {
        glide.Setup(this, ZeString("Glide"), ZeString(), ZeString(), false);
        glide.SetLayoutFlags(ZeGroupParameter::kEnableButton);
        time.SetupRange(this, ZeString("Glide time"), ZeString("GlideTime"), ZeString(), 0.0, 1.0, 0.0);
        ZePresetManagerPluginGroupBase::Create(glide, ZeString("GlideTest"), 7);
    }
    // The parameters are members of this class and are destroyed before the base class part.
    // Clearing the list here removes the records that point to them while they still exist.
    ~ZeGroupTestPlugin() override { ClearParameters(); }
    // Counts the refreshes, so the test can see that a load ends with exactly one, whether it
    // succeeds or fails.
    void RefreshAfterLoad() override
    {
        ++refreshes;
        ZeGainTestPlugin::RefreshAfterLoad();
    }
    ZeGroupParameter glide;
    ZeFailingLoadParameter time;
    int32_t refreshes = 0;
};
} // namespace

// Saves and loads a preset of one group through the group's owner. The gain lies outside the group
// and serves as the probe that nothing else gets into the preset.
TEST(ZePluginStateTest, GroupPresetsStoreTheGroupThroughItsOwner)
{
    ZeTestHost host(new ZeGroupTestPlugin());
    auto& plugin = static_cast<ZeGroupTestPlugin&>(host.plugin());
    ZePresetManagerPluginGroupBase* presets = plugin.glide.GetPresetManager();
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->GetBarOptions(), 7);
    plugin.glide.SetOn(true);
    plugin.time.SetValue(0.25);
    plugin.gain.SetValue(4.0);
    ZeXMLElement preset(ZeString("preset"));
    EXPECT_TRUE(presets->GetPresetObject().SavePreset(preset, 0, nullptr, true, ZeString()));
    EXPECT_TRUE(preset.HasAttribute(Key("#Glide")));
    EXPECT_TRUE(preset.HasAttribute(Key("#GlideTime")));
    EXPECT_FALSE(preset.HasAttribute(Key("#Gain"))) << "only the group";
    EXPECT_NE(preset.FindSubItem(ZeString("#GlidePresetManager")), nullptr);

    plugin.glide.SetOn(false);
    plugin.time.SetValue(0.75);
    EXPECT_TRUE(presets->GetPresetObject().LoadPreset(preset, nullptr));
    EXPECT_TRUE(plugin.glide.IsOn());
    EXPECT_DOUBLE_EQ(plugin.time.GetValue(), 0.25);
    EXPECT_EQ(plugin.refreshes, 1);

    // A failing group store answers false and still refreshes.
    plugin.time.fail = true;
    EXPECT_FALSE(presets->GetPresetObject().LoadPreset(preset, nullptr));
    EXPECT_EQ(plugin.refreshes, 2);

    // A group without an owner neither saves nor loads.
    ZeGroupParameter orphan;
    ZePresetManagerPluginGroupBase* orphanPresets =
        ZePresetManagerPluginGroupBase::Create(orphan, ZeString("Orphan"), 0);
    EXPECT_FALSE(orphanPresets->GetPresetObject().LoadPreset(preset, nullptr));
    EXPECT_FALSE(orphanPresets->GetPresetObject().SavePreset(preset, 0, nullptr, true, ZeString()));
}

namespace
{
/// An element tree from XML text.
std::unique_ptr<ZeXMLElement> TreeFromText(const char* text)
{
    // The text goes through a stream in order to use the same reader as stored files. The position
    // is moved back to the start because writing leaves it behind the last byte.
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    stream.Seek(0, ZeSeekOrigin::Begin);
    auto tree = std::make_unique<ZeXMLElement>();
    tree->LoadFromStream(stream);
    return tree;
}

// Keeps the order of the sub-items and repeats a name that occurs twice, so comparing the result
// also checks the store order and finds duplicates.
std::vector<std::string> SubItemNames(const ZeXMLElement& element)
{
    std::vector<std::string> names;
    for (const ZeXMLElement* e = element.GetFirstSubItem(); e != nullptr; e = e->GetNext())
        names.push_back(e->GetName().ToUTF8());
    return names;
}

// The order is significant: one test compares it directly with the order in which a save writes
// these parts.
const char* const kParts[] = {"MultiParameters", "LFOs", "Arp", "ParamLock"};

/// The names of the four kept parts among the element's sub-items, in their order.
std::vector<std::string> PartNames(const ZeXMLElement& element)
{
    // Other sub-items that a complete state contains, such as the meters, are passed over, so
    // tests of the four parts do not depend on them.
    std::vector<std::string> names;
    for (const std::string& name : SubItemNames(element))
        if (std::find(std::begin(kParts), std::end(kParts), name) != std::end(kParts))
            names.push_back(name);
    return names;
}

// Holds nested items, attributes and the master switch turned off, which differs from its default.
// A part that was rebuilt from defaults, or copied without its children, would therefore compare
// as different.
constexpr const char* kPartsState = "<state Version=\"65536\">"
                                    "<MultiParameters><MultiParameter0 Name=\"Drive\" Value=\"0.25\">"
                                    "<Link0 Target=\"Gain\"/></MultiParameter0></MultiParameters>"
                                    "<LFOs Enabled=\"0\"><LFO0 Speed=\"2.5\"/><LFO1 Shape=\"3\"/></LFOs>"
                                    "<Arp Mode=\"2\" Steps=\"16\"/>"
                                    "<ParamLock><Item0 Id=\"Gain\"/></ParamLock>"
                                    "</state>";

// The four options are switched together, and tests turn them off again when they are done.
void SetParts(ZeAudioPlugin& plugin, bool on)
{
    plugin.SetHasMultiParameters(on);
    plugin.SetHasModulators(on);
    plugin.SetHasArpeggiator(on);
    plugin.SetHasParameterLock(on);
}

// Uses the plug-in's complete Store. The tree is not const because a load may change it, for
// instance by removing an empty block.
void LoadState(ZeAudioPlugin& plugin, ZeXMLElement& tree)
{
    ZeStoreContext load{0, &tree};
    plugin.Store(load);
}

// The counterpart of LoadState: it runs the same Store in the other direction into a new element,
// so nothing from an earlier save can remain in the result.
std::unique_ptr<ZeXMLElement> SavedState(ZeAudioPlugin& plugin)
{
    auto saved = std::make_unique<ZeXMLElement>(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, saved.get()};
    plugin.Store(save);
    return saved;
}
} // namespace

// Loads a full state and saves it again, then compares the four parts as trees. A second save
// after a change of the master switch shows that this switch is written from the plug-in's own
// setting while the modulators are kept as read.
TEST_F(StateFixture, MultiparameterModulatorArpeggiatorAndLockPartsRoundTripAsRead)
{
    // The parts have to be switched on before the load, since a plug-in without them does not
    // write them.
    SetParts(plugin, true);
    const std::unique_ptr<ZeXMLElement> stored = TreeFromText(kPartsState);
    LoadState(plugin, *stored);
    EXPECT_FALSE(plugin.AreModulatorsEnabled()) << "the master switch is the plug-in's own";

    const std::unique_ptr<ZeXMLElement> saved = SavedState(plugin);
    for (const char* part : kParts)
    {
        SCOPED_TRACE(part);
        const ZeXMLElement* written = saved->FindSubItem(ZeString::FromLatin1(part));
        ASSERT_NE(written, nullptr);
        // Compare answers 0 for equal trees. Comparing with the loaded tree avoids a second copy
        // of the expected content in the test.
        EXPECT_EQ(written->Compare(*stored->FindSubItem(ZeString::FromLatin1(part))), 0);
    }
    EXPECT_EQ(PartNames(*saved), (std::vector<std::string>(std::begin(kParts), std::end(kParts))));

    // The switch turned on writes no "Enabled"; the modulators stay as they were.
    plugin.SetModulatorsEnabled(true);
    const std::unique_ptr<ZeXMLElement> again = SavedState(plugin);
    ZeXMLElement* lfos = again->FindSubItem(ZeString("LFOs"));
    ASSERT_NE(lfos, nullptr);
    EXPECT_FALSE(lfos->HasAttribute(Key("Enabled")));
    EXPECT_EQ(SubItemNames(*lfos), (std::vector<std::string>{"LFO0", "LFO1"}));
    SetParts(plugin, false);
}

// Loads the same text under three conditions and checks which parts a save then writes. The preset
// row differs in one part: the lock is emptied and the others are taken over.
TEST_F(StateFixture, PartsOfAPresetTreeAPluginWithoutThemAndALightweightPlugin)
{
    struct Case
    {
        const char* name;
        bool parts;
        bool preset;
        bool lightweight;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"preset tree resets the lock", true, true, false, {"MultiParameters", "LFOs", "Arp", "ParamLock"}},
        {"plug-in without the parts", false, false, false, {}},
        {"lightweight plug-in", true, false, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The parts of the full state first, so that a reset or a skipped part shows.
        SetParts(plugin, true);
        // The temporary tree lives until the end of this statement. That is long enough for the
        // load, as long as the plug-in keeps no pointer into it.
        LoadState(plugin, *TreeFromText(kPartsState));
        SetParts(plugin, c.parts);
        plugin.SetLightweightPlugin(c.lightweight);
        const std::unique_ptr<ZeXMLElement> stored = TreeFromText(kPartsState);
        if (c.preset)
            stored->SetFlags(ZeXMLElement::kRootFlag);
        LoadState(plugin, *stored);
        const std::unique_ptr<ZeXMLElement> saved = SavedState(plugin);
        EXPECT_EQ(PartNames(*saved), c.written);
        if (c.preset)
        {
            const ZeXMLElement* lock = saved->FindSubItem(ZeString("ParamLock"));
            // The lock part is still written, but without items or attributes: loading a preset
            // resets it and does not take the items the preset holds.
            EXPECT_EQ(lock->GetSubItemCount() + lock->GetAttributeCount(), 0);
            EXPECT_EQ(saved->FindSubItem(ZeString("Arp"))->Compare(*stored->FindSubItem(ZeString("Arp"))), 0)
                << "the other parts load from a preset tree";
        }
        // The lightweight switch and the parts are put back, because the next row starts with a
        // full load that needs them.
        plugin.SetLightweightPlugin(false);
        SetParts(plugin, false);
    }
}

// The parts are filled and then overwritten by a state that lacks them. They must become empty and
// the master switch must be on, so nothing from the first state survives.
TEST_F(StateFixture, AStateWithoutThePartsLoadsThemAtTheirDefaults)
{
    SetParts(plugin, true);
    LoadState(plugin, *TreeFromText(kPartsState));
    ZeXMLElement empty(ZeString("state"));
    LoadState(plugin, empty);
    EXPECT_TRUE(plugin.AreModulatorsEnabled()) << "a record without \"Enabled\" loads the switch on";
    const std::unique_ptr<ZeXMLElement> saved = SavedState(plugin);
    for (const char* part : kParts)
    {
        SCOPED_TRACE(part);
        const ZeXMLElement* written = saved->FindSubItem(ZeString::FromLatin1(part));
        ASSERT_NE(written, nullptr) << "found or added, empty";
        EXPECT_EQ(written->GetSubItemCount() + written->GetAttributeCount(), 0);
    }
    SetParts(plugin, false);
}

namespace
{
/// The XML text of an element as a settings file holds it, without the declaration and the line
/// breaks between elements (the values here hold none).
std::string XmlText(const ZeXMLElement& element)
{
    ZeMemoryStream stream;
    // The text runs through the same writer as a settings file, so the comparisons cover the form
    // as written, with attribute order and quoting, and not just the content.
    element.SaveXML(stream, false, true);
    std::string text(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    // Drops everything up to the end of the declaration; the two added are the length of the "?>"
    // itself. It depends on the declaration being present, which SaveXML writes with these
    // arguments.
    text.erase(0, text.find("?>") + 2);
    std::erase(text, '\n');
    return text;
}

// A missing part gives an empty string and an empty part gives its tag, such as "<Arp/>", so the
// two cases stay distinguishable in a comparison.
std::string PartText(const ZeXMLElement& state, const char* name)
{
    const ZeXMLElement* part = state.FindSubItem(ZeString::FromLatin1(name));
    return part == nullptr ? std::string() : XmlText(*part);
}

const char* const kControllerParts[] = {"Controllers", "NoteControllers", "ActivePreset"};

// The parts are compared as text, so the order of the attributes here has to be the order in which
// a save writes them. The controllers are numbered 0 and 2 on purpose: the gap must survive, and
// the items may not be renumbered.
constexpr const char* kControllersState =
    "<state NoteControllersEnabled=\"1\" ControllersEnabled=\"0\">"
    "<Controllers CurrentPresetName=\"Live\" DoNotLoadFromPresets=\"1\" SingleChannel=\"0\">"
    "<Controller0 ParameterName=\"Gain\" Controller=\"7\"/><Controller2 ParameterName=\"Mix\"/></Controllers>"
    "<NoteControllers><NoteController1 ParameterName=\"Gain\" Shift=\"12\"/></NoteControllers>"
    "<ActivePreset Edit=\"0\" DeviceMetersCollapsed=\"1\" DeviceSelectorCollapsed=\"1\" ShowLocks=\"1\" "
    "Continuous=\"1\" Advanced=\"1\" CurrentActivePresetName=\"Bass\"><APPreset CurrentPresetName=\"Warm\"/>"
    "</ActivePreset></state>";

/// A preset of the same parts, every value different.
constexpr const char* kControllersPreset =
    "<state>"
    "<Controllers CurrentPresetName=\"Other\"><Controller1 ParameterName=\"Mix\"/></Controllers>"
    "<NoteControllers><NoteController0 ParameterName=\"Mix\"/></NoteControllers>"
    "<ActivePreset Edit=\"1\" CurrentActivePresetName=\"Lead\"><APPreset CurrentPresetName=\"Cold\"/>"
    "</ActivePreset></state>";

void SetControllerParts(ZeAudioPlugin& plugin, bool on)
{
    // The devices the states name, so that their device presets ("APPreset") belong to a device.
    if (on && plugin.GetDeviceCount() == 0)
    {
        ZeXMLElement list(ZeString("Devices"));
        for (const char* name : {"Bass", "Lead"})
        {
            // The element is allocated without an owner because AppendSubItem hands it over to the
            // list, which then takes care of its deletion.
            auto* device = new ZeXMLElement(ZeString("preset"));
            device->SetAttribute(ZeString("Name"), ZeVariant(ZeString::FromLatin1(name)));
            list.AppendSubItem(device);
        }
        plugin.ReadDeviceList(list);
    }
    plugin.SetHasControllers(on);
    plugin.SetHasNoteControllers(on);
    plugin.SetOffersDevices(on);
    plugin.SetHasDevicePresets(on);
    plugin.SetHasDeviceLockSwitch(on);
}
} // namespace

// Goes one step further than comparing trees: the parts must give the same text after a load and a
// save, and a second pass over the saved state must reproduce the whole of it.
TEST_F(StateFixture, ControllerAndDevicePartsRoundTripByteForByte)
{
    SetControllerParts(plugin, true);
    const std::unique_ptr<ZeXMLElement> stored = TreeFromText(kControllersState);
    LoadState(plugin, *stored);
    EXPECT_FALSE(plugin.GetMIDIOptions().controllersEnabled);
    EXPECT_TRUE(plugin.GetMIDIOptions().doNotLoadControllersFromPresets);
    EXPECT_FALSE(plugin.GetMIDIOptions().singleChannel);
    EXPECT_FALSE(plugin.GetDeviceView().deviceEditMode);

    const std::unique_ptr<ZeXMLElement> saved = SavedState(plugin);
    for (const char* part : kControllerParts)
    {
        SCOPED_TRACE(part);
        EXPECT_EQ(PartText(*saved, part), PartText(*stored, part));
    }
    EXPECT_EQ(saved->GetAttributeString(Key("NoteControllersEnabled"), ZeString()).ToUTF8(), "1");
    EXPECT_EQ(saved->GetAttributeString(Key("ControllersEnabled"), ZeString()).ToUTF8(), "0");

    // The saved state loads and saves back to the same bytes, whole.
    LoadState(plugin, *saved);
    // The first save may add what the short test state lacks, so it cannot be compared as a whole
    // with the input. From the first save on, the text has to be stable.
    EXPECT_EQ(XmlText(*SavedState(plugin)), XmlText(*saved));
}

// With both sets of parts switched on, the complete list of sub-items fixes the order of the store
// sequence, including where the controllers stand among the modulators and the arpeggiator.
TEST_F(StateFixture, ControllerAndDevicePartsTakeTheirPlaceInTheStoreOrder)
{
    SetParts(plugin, true);
    SetControllerParts(plugin, true);
    const std::unique_ptr<ZeXMLElement> saved = SavedState(plugin);
    EXPECT_EQ(SubItemNames(*saved),
              (std::vector<std::string>{"MultiParameters", "LFOs", "Controllers", "NoteControllers", "ActivePreset",
                                        "Arp", "ParamLock", "Meters2"}));
    EXPECT_EQ(PartText(*saved, "ActivePreset"), "<ActivePreset CurrentActivePresetName=\"\"><APPreset/></ActivePreset>")
        << "a device list names its current device always, empty while there is none, and writes the record of "
           "its device presets";
}

// Loads a first state, then a second tree that differs from it everywhere, and checks part by part
// which of the two a save gives back. The result depends on whether the second tree is a preset
// and whether the controllers refuse presets.
TEST_F(StateFixture, ControllerAndDevicePartsOfPresetTreesAndPluginsWithoutThem)
{
    struct Case
    {
        const char* name;
        bool parts;
        bool lightweight;
        bool preset;
        bool doNotLoadFromPresets;
        // What the save after loading the preset holds: the state's or the preset's part.
        const char* controllers;
        // These columns name the tree whose part must be found after the second load; a null
        // pointer means that the part must not be written.
        const char* noteControllers;
        const char* device;
    };
    // The refusal applies to preset trees alone: the first row keeps the state's controllers,
    // while the third has the same setting but loads a full state and takes the new ones.
    const Case cases[] = {
        {"preset kept from the controllers", true, false, true, true, "state", "preset", "preset"},
        {"preset loads the controllers", true, false, true, false, "preset", "preset", "preset"},
        {"full state", true, false, false, true, "preset", "preset", "preset"},
        {"plug-in without them", false, false, false, false, nullptr, nullptr, nullptr},
        {"lightweight plug-in", true, true, false, false, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetControllerParts(plugin, true);
        plugin.SetLightweightPlugin(false);
        // Multiparameters in use keep a device-only view through presets (see below).
        plugin.SetHasMultiParameters(true);
        const std::unique_ptr<ZeXMLElement> state = TreeFromText(kControllersState);
        LoadState(plugin, *state);
        // Set after the first load, because the state just loaded contains this option itself and
        // would overwrite a value that was set earlier.
        plugin.GetMIDIOptions().doNotLoadControllersFromPresets = c.doNotLoadFromPresets;
        // The row's own options follow once the first state is in place, so that a plug-in without
        // the parts still has loaded content that it must not write.
        SetControllerParts(plugin, c.parts);
        plugin.SetLightweightPlugin(c.lightweight);
        const std::unique_ptr<ZeXMLElement> preset = TreeFromText(kControllersPreset);
        if (c.preset)
            preset->SetFlags(ZeXMLElement::kRootFlag);
        LoadState(plugin, *preset);
        const std::unique_ptr<ZeXMLElement> saved = SavedState(plugin);
        // Picks the tree that a column names and returns the text of the part there. The trees are
        // captured by reference and belong to the current row.
        const auto expected = [&](const char* from, const char* part)
        {
            if (from == nullptr)
                return std::string();
            const ZeXMLElement& source = std::string(from) == "state" ? *state : *preset;
            return PartText(source, part);
        };
        if (c.controllers == nullptr)
        {
            for (const char* part : kControllerParts)
                EXPECT_EQ(saved->FindSubItem(ZeString::FromLatin1(part)), nullptr) << part;
            EXPECT_FALSE(saved->HasAttribute(Key("NoteControllersEnabled")));
            EXPECT_FALSE(saved->HasAttribute(Key("ControllersEnabled")));
            // A row without the parts ends here, because the checks below read parts that do not
            // exist for it.
            continue;
        }
        const std::string controllers = PartText(*saved, "Controllers");
        if (std::string(c.controllers) == "state")
        {
            EXPECT_EQ(controllers, expected("state", "Controllers"));
            EXPECT_FALSE(plugin.GetMIDIOptions().controllersEnabled) << "the controllers' switch stays too";
        }
        else
        {
            // The preset's controllers, with the switches it does not hold at their defaults.
            EXPECT_EQ(controllers, "<Controllers CurrentPresetName=\"Other\"><Controller1 ParameterName=\"Mix\"/>"
                                   "</Controllers>");
            EXPECT_TRUE(plugin.GetMIDIOptions().controllersEnabled);
        }
        EXPECT_EQ(PartText(*saved, "NoteControllers"), expected(c.noteControllers, "NoteControllers"));
        // The first state turned this switch on and the second tree does not mention it. It is off
        // in each of these rows, preset or not, unlike the controllers' switch, which can stay as
        // it was.
        EXPECT_FALSE(plugin.GetMIDIOptions().noteControllersEnabled)
            << "the note controllers' switch follows every tree";
        // From a preset the view switches stay; the device and its preset follow every tree.
        const std::string views = c.preset ? " Edit=\"0\" DeviceMetersCollapsed=\"1\" DeviceSelectorCollapsed=\"1\" "
                                             "ShowLocks=\"1\" Continuous=\"1\" Advanced=\"1\""
                                           : "";
        EXPECT_EQ(PartText(*saved, "ActivePreset"), "<ActivePreset" + views +
                                                        " CurrentActivePresetName=\"Lead\">"
                                                        "<APPreset CurrentPresetName=\"Cold\"/></ActivePreset>");
    }
    plugin.SetLightweightPlugin(false);

    // Without multiparameters a device-only view has nothing to show: a preset opens edit mode.
    SetControllerParts(plugin, true);
    // This is the exception to the rule checked above: without multiparameters the edit mode
    // changes from off to on when a preset is loaded, while the remaining view switches keep their
    // values.
    plugin.SetHasMultiParameters(false);
    LoadState(plugin, *TreeFromText(kControllersState));
    ASSERT_FALSE(plugin.GetDeviceView().deviceEditMode);
    const std::unique_ptr<ZeXMLElement> preset = TreeFromText(kControllersPreset);
    preset->SetFlags(ZeXMLElement::kRootFlag);
    LoadState(plugin, *preset);
    EXPECT_TRUE(plugin.GetDeviceView().deviceEditMode);
    EXPECT_TRUE(plugin.GetDeviceView().deviceContinuous) << "the other view switches stay";
}

// The attribute is written when the plug-in has no audio inputs or has at least one of modulators,
// controllers and note controllers. The rows turn on one condition at a time.
TEST_F(StateFixture, MIDIThruIsStoredByPluginsThatTakeMIDI)
{
    struct Case
    {
        const char* name;
        int32_t inputs;
        bool modulators;
        bool controllers;
        bool noteControllers;
        bool written;
    };
    const Case cases[] = {
        {"effect", 2, false, false, false, false},
        {"instrument without inputs", 0, false, false, false, true},
        {"effect with modulators", 1, true, false, false, true},
        {"effect with controllers", 1, false, true, false, true},
        {"effect with note controllers", 1, false, false, true, true},
    };
    // Turned on for the whole table, so a missing attribute results from the kind of plug-in and
    // not from the value.
    plugin.m_midiThru = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plugin.SetBusCounts(c.inputs, 1);
        plugin.SetHasModulators(c.modulators);
        plugin.SetHasControllers(c.controllers);
        plugin.SetHasNoteControllers(c.noteControllers);
        EXPECT_EQ(SavedState(plugin)->HasAttribute(Key("MIDIThru")), c.written);
    }
    // Gives the plug-in a stereo input again, so that the counts of the last row do not remain.
    plugin.SetBusCounts(2, 1);
}

// The part has two layouts. With a device folder it holds device information and a current item;
// with a device list it holds the name of the current device. The table loads one of them per row
// and compares the text that is saved.
TEST_F(StateFixture, DevicePartOfEitherModeAndOfAStateWithoutIt)
{
    struct Case
    {
        const char* name;
        bool deviceList;
        bool devicePresets;
        const char* stored;
        const char* written;
    };
    const Case cases[] = {
        // Without a device folder the device presets are detached: their record is empty.
        {"device folder", false, true,
         "<ActivePreset Edit=\"0\" DeviceMetersCollapsed=\"1\" ShowImages=\"0\"><CategoryItemInfo Author=\"Me\"/>"
         "<Current Name=\"Pads/Warm.device\"/><APPreset CurrentPresetName=\"Soft\"/></ActivePreset>",
         "<ActivePreset Edit=\"0\" DeviceMetersCollapsed=\"1\" ShowImages=\"0\"><CategoryItemInfo Author=\"Me\"/>"
         "<Current Name=\"Pads/Warm.device\"/><APPreset/></ActivePreset>"},
        {"device list without device presets", true, false,
         "<ActivePreset Continuous=\"1\" CurrentActivePresetName=\"Bass\"><APPreset CurrentPresetName=\"Warm\"/>"
         "</ActivePreset>",
         "<ActivePreset Continuous=\"1\" CurrentActivePresetName=\"Bass\"/>"},
        // The device presets belong to the current device: without one (no device list here) the
        // record is empty, and a device list with device presets always writes it.
        {"device list without the lock switch", true, true,
         "<ActivePreset ShowLocks=\"1\" CurrentActivePresetName=\"Bass\"/>",
         "<ActivePreset CurrentActivePresetName=\"Bass\"><APPreset/></ActivePreset>"},
    };
    // A device folder that never loaded writes its edit mode, empty device information and an empty
    // current device.
    plugin.SetOffersDevices(true);
    // Set before any load, so the save below shows what a device folder writes from its initial
    // values.
    plugin.SetUsesDeviceList(false);
    EXPECT_EQ(PartText(*SavedState(plugin), "ActivePreset"),
              "<ActivePreset Edit=\"1\"><CategoryItemInfo/><Current/></ActivePreset>");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plugin.SetUsesDeviceList(c.deviceList);
        plugin.SetHasDevicePresets(c.devicePresets);
        const std::unique_ptr<ZeXMLElement> state =
            TreeFromText((std::string("<state>") + c.stored + "</state>").c_str());
        LoadState(plugin, *state);
        const std::unique_ptr<ZeXMLElement> saved = SavedState(plugin);
        EXPECT_EQ(PartText(*saved, "ActivePreset"), c.written == nullptr ? std::string(c.stored) : c.written);
    }

    // A state without the part leaves the device as it is; a device list opens in edit mode.
    plugin.SetUsesDeviceList(true);
    plugin.GetDeviceView().deviceEditMode = false;
    ZeXMLElement empty(ZeString("state"));
    LoadState(plugin, empty);
    EXPECT_TRUE(plugin.GetDeviceView().deviceEditMode);
    EXPECT_EQ(PartText(*SavedState(plugin), "ActivePreset"),
              "<ActivePreset CurrentActivePresetName=\"Bass\"><APPreset/></ActivePreset>");
}

namespace
{
/// A gain plug-in that can leave its side-chain mix out of its host-parameter list.
class ZeShrinkingGainPlugin : public ZeGainTestPlugin
{
public:
    // Does not call the base version: it picks the gain and, if wanted, the side-chain mix, and
    // then adds the standard parameters. The rest of the order comes from the plug-in's own
    // parameter list, so leaving out the mix moves the records behind it up by one.
    void CreateParameters() override
    {
        for (ZeParameter* parameter : GetParameterList())
            if (parameter == &gain || (parameter == &sideChainMix && !dropMix))
                AddParameter(parameter, ZeString());
        AddStandardParameters();
    }
    bool dropMix = false;
};

// Reads the host-parameter list by record index, so two results are equal only if the same
// parameters stand in the same places.
std::vector<std::string> ParameterIDs(ZeAudioPlugin& plugin)
{
    std::vector<std::string> ids;
    for (int32_t i = 0; i < plugin.GetRecordCount(); ++i)
        ids.push_back(plugin.GetParameterID(i).ToUTF8());
    return ids;
}
} // namespace

// A load clears and rebuilds the records. The test checks that edits still reach the host once
// afterwards, then repeats this with a parameter left out, back in the list, and listed under
// another name.
TEST(ZePluginStateTest, ALoadRebuildsTheHostParameterListWithWorkingRecords)
{
    ZeTestHost host(new ZeShrinkingGainPlugin());
    auto& plugin = static_cast<ZeShrinkingGainPlugin&>(host.plugin());
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    plugin.Store(save);
    const std::vector<std::string> before = ParameterIDs(plugin);
    // Makes an edit as a control would and returns how many values the host received. A result of
    // 0 means that no record listens, and 2 would mean that handlers of the old list are still
    // attached.
    auto editOnce = [&](ZeParameter& parameter)
    {
        const size_t sent = host.adapter.values.size();
        // The new value lies on the other side of the middle, 0.75 from below 0.5 and 0.25
        // otherwise, so the parameter really changes however often this is called.
        parameter.SetNormalizedValue(parameter.GetNormalisedValue() < 0.5 ? 0.75 : 0.25);
        ZeParameterEventArgs args{&parameter};
        parameter.OnEdited.ExecuteImmediately(args);
        return host.adapter.values.size() - sent;
    };

    LoadState(plugin, tree);
    EXPECT_EQ(ParameterIDs(plugin), before) << "the same list";
    EXPECT_EQ(editOnce(plugin.gain), 1u) << "an edit reaches the host once";
    // Ends the gesture that the edit above may have left open. Otherwise the touch below could be
    // taken as a part of it, and the host would not be told of a new beginning.
    host.adapter.EndAllAutomation();
    host.adapter.log.clear();
    ZeParameterTouch press{nullptr, 0, 0};
    plugin.gain.OnTouch.ExecuteImmediately(press);
    ASSERT_FALSE(host.adapter.log.empty());
    EXPECT_EQ(host.adapter.log.front(), "begin " + std::to_string(plugin.FindParameterObject(&plugin.gain)));

    // A load after which a parameter is no longer listed: its record and handlers are gone.
    plugin.dropMix = true;
    LoadState(plugin, tree);
    // Without its record the parameter cannot be found, and its edits must not reach the host
    // although the parameter itself still exists and keeps its event.
    EXPECT_EQ(plugin.FindParameterObject(&plugin.sideChainMix), -1);
    EXPECT_EQ(plugin.GetRecordCount(), static_cast<int32_t>(before.size()) - 1);
    EXPECT_EQ(editOnce(plugin.sideChainMix), 0u);
    EXPECT_EQ(editOnce(plugin.gain), 1u);
    plugin.dropMix = false;
    LoadState(plugin, tree);
    EXPECT_EQ(ParameterIDs(plugin), before);
    EXPECT_EQ(editOnce(plugin.sideChainMix), 1u);

    // A load after which a parameter is listed under another name: the list follows the name.
    const int32_t mixIndex = plugin.FindParameterObject(&plugin.sideChainMix);
    std::vector<std::string> renamed = before;
    renamed[static_cast<size_t>(mixIndex)] = "Side mix";
    const ZeString shortName = plugin.sideChainMix.GetShortName();
    // The short name is passed back unchanged, so just the name shown in the list differs.
    plugin.sideChainMix.SetNames(ZeString("Side mix"), shortName);
    LoadState(plugin, tree);
    EXPECT_EQ(ParameterIDs(plugin), renamed);
    EXPECT_EQ(plugin.FindParameterIndex(ZeString("Side mix")), mixIndex);
    EXPECT_EQ(editOnce(plugin.sideChainMix), 1u);
    EXPECT_EQ(editOnce(plugin.gain), 1u);
}

namespace
{
/// A gain plug-in whose after-load set-up does nothing of the base's.
class ZeQuietSetupGainPlugin : public ZeGainTestPlugin
{
public:
    ZeQuietSetupGainPlugin()
        : ZeGainTestPlugin(2)
    {
    }
    // Leaves out the refresh that the base set-up would do, so the load itself has to bring the
    // records' last values up to date.
    void AfterLoadSetup(bool) override {}
};
} // namespace

TEST(ZePluginStateTest, EveryLoadLeavesTheRecordsLastValuesAtTheLoadedValues)
{
    // However a load ends (with or without the after-load set-up), each host-parameter record's
    // last value is its parameter's value when the load returns, and no refresh is left owed; the
    // set-up sends the host the loaded values.
    struct Case
    {
        // The load is a plain function pointer, which works because the lambdas in the table
        // capture nothing and receive plug-in and tree as arguments. The last field says whether
        // the host is expected to be sent the gain.
        const char* name;
        bool quietSetup;
        void (*load)(ZeAudioPlugin&, ZeXMLElement&);
        bool hostHearsTheGain;
    };
    const Case cases[] = {
        {"settings snapshot", false,
         [](ZeAudioPlugin& p, ZeXMLElement& tree)
         {
             ZeStoreContext load{0, &tree};
             p.StoreSettingsSnapshot(load);
         },
         true},
        {"host chunk", false,
         [](ZeAudioPlugin& p, ZeXMLElement& tree)
         {
             ZeStoreContext load{0, &tree};
             p.StoreSettings(load, true, true);
         },
         true},
        {"preset", false, [](ZeAudioPlugin& p, ZeXMLElement& tree) { p.LoadPreset(tree); }, true},
        {"without the after-load hooks", false,
         [](ZeAudioPlugin& p, ZeXMLElement& tree)
         {
             ZeStoreContext load{0, &tree};
             p.StoreSettings(load, false, false);
         },
         false},
        {"a set-up that does not refresh", true,
         [](ZeAudioPlugin& p, ZeXMLElement& tree)
         {
             ZeStoreContext load{0, &tree};
             p.StoreSettings(load, false, true);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(c.quietSetup ? new ZeQuietSetupGainPlugin() : new ZeGainTestPlugin(2));
        auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
        SetShort(plugin);
        ZeXMLElement tree(plugin.GetSettingsRootName());
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        plugin.StoreSettingsSnapshot(save);
        SetDefaults(plugin);
        // Brings the records to the default values after the snapshot was taken. The value
        // remembered below is then that of the default, and the final check can tell it from the
        // loaded one.
        plugin.RefreshParameterValues();
        const int32_t gainIndex = plugin.FindParameterObject(&plugin.gain);
        const double before = plugin.GetRecord(gainIndex)->lastValue;
        // The log, the values and the request are emptied right before the load, so what is found
        // afterwards was caused by the load.
        host.adapter.log.clear();
        host.adapter.values.clear();
        host.adapter.SetLatencyCheckRequest(0);

        c.load(plugin, tree);
        EXPECT_EQ(host.adapter.GetLatencyCheckRequest(), c.hostHearsTheGain ? 2 : 0) << "the host's restart request";
        // The parameter's index is looked up again, because the load has rebuilt the list.
        const auto sent = std::find(host.adapter.log.begin(), host.adapter.log.end(),
                                    "automate " + std::to_string(plugin.FindParameterObject(&plugin.gain)));
        // Asserted because the position found is used below to index the values; without an entry
        // it would point past the end.
        ASSERT_EQ(sent != host.adapter.log.end(), c.hostHearsTheGain);
        if (c.hostHearsTheGain)
        {
            // The log and the values were cleared together and grow in step, so the position of
            // the "automate" line is also the position of the value sent with it.
            EXPECT_EQ(host.adapter.values[static_cast<size_t>(sent - host.adapter.log.begin())],
                      plugin.gain.GetNormalisedValue());
        }
        EXPECT_FALSE(plugin.m_valueRefreshPending);
        EXPECT_FALSE(plugin.m_deferValueRefresh);
        ASSERT_GT(plugin.GetRecordCount(), 0);
        for (int32_t i = 0; i < plugin.GetRecordCount(); ++i)
        {
            // The record is fetched after the load. Pointers taken before it would belong to the
            // list that the load has replaced.
            const ZeAudioPluginBase::Parameter* record = plugin.GetRecord(i);
            EXPECT_EQ(record->lastValue, record->parameter->GetNormalisedValue()) << "record " << i;
        }
        // Without this check the loop above would also pass if the load had changed nothing at
        // all.
        EXPECT_NE(plugin.GetRecord(plugin.FindParameterObject(&plugin.gain))->lastValue, before)
            << "the loaded gain is not the default";
    }
}

TEST(ZePluginStateTest, WideStateLoadsItsGlobalRecordWhereverItsKeysStand)
{
    // A load reads the parameter list, the global record and the editor state of one wide element
    // through one table of its names: each key loads what the element holds, before or after
    // hundreds of parameters, and a key the tree lacks loads its default.
    struct Case
    {
        const char* name;
        bool keysFirst;
        bool withMode;
    };
    const Case cases[] = {
        {"keys after the parameters", false, true},
        {"keys before the parameters", true, true},
        {"no channel mode", true, false},
    };
    // The names that count as global keys. Everything else in the saved element is treated as a
    // parameter when the two groups are copied below.
    const std::vector<std::string> globals = {"Version", "ChannelMode", "Upsampling", "EditorSize"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeGainTestPlugin(300));
        auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
        plugin.SetMaximalChannels(8);
        // Sets the extras to a rising series and the global settings to the given values; the
        // height is half the width, so 1024 gives 512. One call prepares the state to save and
        // another a different state to load over.
        auto setAll = [&](double base, int32_t mode, int32_t upsampling, int32_t width)
        {
            for (size_t i = 0; i < plugin.extras.size(); ++i)
                plugin.extras[i]->SetValue(base + 0.001 * static_cast<double>(i));
            plugin.SetChannelMode(mode);
            plugin.GetOversamplingNormalParameter().SetIndex(upsampling);
            plugin.GetEditorRecord().editorWidth = width;
            plugin.GetEditorRecord().editorHeight = width / 2;
        };
        setAll(0.5, 11, 2, 1024);
        ZeXMLElement saved(plugin.GetSettingsRootName());
        ZeStoreContext save{ZeStoreContext::kSaving, &saved};
        plugin.StoreSettingsSnapshot(save);
        ZeXMLElement tree(saved.GetName());
        // Copies one of the two groups of attributes from the saved element. Calling it once for
        // each group, in either order, puts the global keys before or after the parameters, and
        // the channel mode is left out if the row asks for it.
        auto copy = [&](bool global)
        {
            for (ZeXMLAttribute* a = saved.GetFirstAttribute(); a != nullptr; a = a->GetNext())
            {
                const std::string name = ZeString(a->GetName().Text()).ToUTF8();
                const bool isGlobal = std::find(globals.begin(), globals.end(), name) != globals.end();
                if (isGlobal == global && (c.withMode || name != "ChannelMode"))
                    tree.SetAttribute(a->GetName(), a->GetValue());
            }
        };
        copy(c.keysFirst);
        copy(!c.keysFirst);
        // Confirms that the tree is really wide. Values at their defaults would not be written,
        // and the test would then lose its point without failing.
        ASSERT_GT(tree.GetAttributeCount(), 300);

        // The live mode is 12 and not 0, so the row without a stored mode can show that the
        // default was loaded and not merely left in place.
        setAll(0.0, 12, 0, 0);
        plugin.GetSharedState().storedVersion = 0;
        ZeStoreContext load{0, &tree};
        plugin.StoreSettingsSnapshot(load);
        EXPECT_EQ(plugin.GetRequestedChannelMode(), c.withMode ? 11 : 0);
        EXPECT_EQ(plugin.GetOversamplingNormalParameter().GetIndex(), 2);
        EXPECT_EQ(plugin.GetEditorRecord().editorWidth, 1024);
        EXPECT_EQ(plugin.GetEditorRecord().editorHeight, 512);
        EXPECT_EQ(plugin.GetSharedState().storedVersion, 65536);
        // Looks at the first, a middle and the last of the 300 parameters. The expected value
        // repeats the expression used to set it, so exact equality is justified.
        for (size_t i : {size_t{0}, size_t{150}, size_t{299}})
            EXPECT_EQ(plugin.extras[i]->GetValue(), 0.5 + 0.001 * static_cast<double>(i)) << "parameter " << i;
    }
}

namespace
{
/// A plug-in with one parameter of each floating kind that carries a modulation.
class ZeModulatedTestPlugin : public ZeAudioPlugin
{
public:
    // Starts without the standard parts so that the state consists mainly of the three parameters,
    // whose types differ. Modulation is enabled on each of them, which is what makes GetModulation
    // return an object.
    ZeModulatedTestPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        cutoff.SetupRange(this, ZeString("Cutoff"), ZeString("Cutoff"), ZeString(), 0.0, 1.0, 0.5);
        range.SetupRange(this, ZeString("Range"), ZeString("Range"), ZeString(), 0.0, 1.0, 1.0);
        frequency.SetupDefault_Frequency(this, ZeString("Frequency"), ZeString("Freq"), ZeString(), 1000.0);
        cutoff.EnableModulation(nullptr);
        range.EnableModulation(nullptr);
        frequency.EnableModulation(nullptr);
    }
    // As with other parameters that are members, the list must be cleared before they are
    // destroyed.
    ~ZeModulatedTestPlugin() override { ClearParameters(); }
    void ProcessBasicPlugin(float** /*inputs*/, float** /*outputs*/, int32_t /*n*/) override {}

    // The order matches the arrays of settings and names in the test, which are indexed in
    // parallel.
    std::array<ZeDoubleParameter*, 3> Modulated() { return {&cutoff, &range, &frequency}; }

    ZeDoubleParameter cutoff{ZeDoubleLaw::Percent};
    ZeTargetRangeParameter range;
    ZeFrequencyParameter frequency;
};

struct ModulationSettings
{
    bool enabled;
    bool circular;
    int32_t domain;
};

// The assertion guards the accesses that follow. If it fails it leaves this helper alone, and the
// calling test continues with a recorded failure.
void SetModulation(ZeDoubleParameter& parameter, const ModulationSettings& settings)
{
    ZeParameterModulation* modulation = parameter.GetModulation();
    ASSERT_NE(modulation, nullptr);
    modulation->enabled = settings.enabled;
    modulation->circular = settings.circular;
    modulation->domain = settings.domain;
}

void ExpectModulation(ZeDoubleParameter& parameter, const ModulationSettings& settings)
{
    ZeParameterModulation* modulation = parameter.GetModulation();
    ASSERT_NE(modulation, nullptr);
    EXPECT_EQ(modulation->enabled, settings.enabled);
    EXPECT_EQ(modulation->circular, settings.circular);
    EXPECT_EQ(modulation->domain, settings.domain);
}
} // namespace

TEST(ZePluginStateTest, ParameterModulationTravelsInTheStateOfEveryKindThatCarriesIt)
{
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    // What is saved, and what the loading plug-in holds before: every setting differs.
    const ModulationSettings saved[] = {
        {true, true, ZeParameterModulation::kFrequencyDomain}, {false, false, 0}, {true, false, 1}};
    const ModulationSettings before[] = {
        {false, false, 0}, {true, true, ZeParameterModulation::kFrequencyDomain}, {false, true, 0}};
    const char* const names[] = {"MOD#Cutoff", "MOD#Range", "MOD#Freq"};

    ZeTestHost saving(new ZeModulatedTestPlugin);
    auto& a = static_cast<ZeModulatedTestPlugin&>(saving.plugin());
    for (size_t i = 0; i < 3; ++i)
        SetModulation(*a.Modulated()[i], saved[i]);

    // The parameters stand at their defaults, so no value is written, but each modulation is.
    ZeXMLElement element(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    a.Store(save);
    // The parameters are at their default values and write no attribute of their own. The
    // modulation must therefore be stored independently of whether the value is.
    EXPECT_FALSE(element.HasAttribute(Key("#Cutoff")));
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_NE(element.FindSubItem(ZeString::FromLatin1(name)), nullptr);
    }
    ZeMemoryStream chunk;
    saving.adapter.SaveState(chunk);

    struct Form
    {
        const char* name;
        std::function<void(ZeTestHost&)> load;
    };
    // The same saved state is loaded once as a tree in memory and once through the packed host
    // chunk, each time into a new plug-in.
    const Form forms[] = {
        {"tree",
         [&](ZeTestHost& host)
         {
             ZeStoreContext load{0, &element};
             host.plugin().Store(load);
         }},
        {"host chunk",
         [&](ZeTestHost& host) { EXPECT_TRUE(host.adapter.LoadState(chunk.GetData(), chunk.GetSize())); }},
    };
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.name);
        ZeTestHost loading(new ZeModulatedTestPlugin);
        auto& b = static_cast<ZeModulatedTestPlugin&>(loading.plugin());
        for (size_t i = 0; i < 3; ++i)
            SetModulation(*b.Modulated()[i], before[i]);
        form.load(loading);
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(names[i]);
            ExpectModulation(*b.Modulated()[i], saved[i]);
        }
    }

    // Domain names are read without regard to case; one that is not known reads as 0 ("Off").
    ZeXMLElement* cutoff = element.FindSubItem(ZeString("MOD#Cutoff"));
    ASSERT_NE(cutoff, nullptr);
    EXPECT_EQ(cutoff->GetAttributeString(Key("Domain"), ZeString()).ToUTF8(), "Linear frequency");
    // The domain in the tree is overwritten in place for each row. The enabled flag is checked
    // too, to show that an unknown name does not make the load give up the rest of the modulation.
    for (const auto& [text, domain] : {std::pair<const char*, int32_t>{"linear FREQUENCY", 1}, {"Nonsense", 0}})
    {
        SCOPED_TRACE(text);
        cutoff->SetAttribute(Key("Domain"), ZeVariant(ZeString::FromUTF8(text)));
        ZeTestHost loading(new ZeModulatedTestPlugin);
        auto& b = static_cast<ZeModulatedTestPlugin&>(loading.plugin());
        ZeStoreContext load{0, &element};
        b.Store(load);
        EXPECT_EQ(b.cutoff.GetModulation()->domain, domain);
        EXPECT_TRUE(b.cutoff.GetModulation()->enabled);
    }
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

// [Reports: the replacement log, the missing resources and the search for missing files]

TEST(ZePluginStateTest, MissingFilesAreMatchedByTheLongestEndOfTheirPath)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> missing;
        std::vector<const char*> found;
        std::vector<const char*> expected; ///< one found path per missing file, "" for none
    };
    // Against "/X/Kit2/Snare.wav" the first candidate shares "/Snare.wav", 10 characters, and the
    // second "/Kit2/Snare.wav", 15, so the second wins. The name "ab.wav" has 6 characters:
    // "cab.wav" shares all 6 and qualifies, while "b.wav" shares 5 and does not.
    const Case cases[] = {
        {"case is ignored", {"/Old/Kick.wav"}, {"/New/Drums/kick.WAV"}, {"/New/Drums/kick.WAV"}},
        {"the longest common end wins",
         {"/X/Kit2/Snare.wav"},
         {"/A/Kit1/Snare.wav", "/B/Kit2/Snare.wav"},
         {"/B/Kit2/Snare.wav"}},
        {"a name that ends with the missing name qualifies", {"/X/ab.wav"}, {"/Y/cab.wav"}, {"/Y/cab.wav"}},
        {"a shorter common end does not", {"/X/ab.wav"}, {"/Y/b.wav", "/Y/zz.txt"}, {""}},
        {"several files, some without a match",
         {"/S/one.wav", "/S/two.wav", "/S/three.wav"},
         {"/T/three.wav", "/T/one.wav", "/T/other.wav"},
         {"/T/one.wav", "", "/T/three.wav"}},
        {"no files found", {"/S/one.wav"}, {}, {""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ZeString> missing;
        for (const char* m : c.missing)
            missing.push_back(ZeString::FromUTF8(m));
        ZeArray<ZeString> found;
        for (const char* f : c.found)
            found.Add(ZeString::FromUTF8(f));
        ZeString report;
        const std::vector<ZeFileReplacement> replacements = ZeMatchMissingFiles(missing, found, report);
        std::string expectedReport;
        // Counts the matches separately from the missing files, since a file without a match
        // leaves no entry among the replacements. In the fourth row the third missing file is the
        // second replacement.
        size_t next = 0;
        for (size_t i = 0; i < c.missing.size(); ++i)
        {
            if (std::string(c.expected[i]).empty())
                continue;
            ASSERT_LT(next, replacements.size());
            EXPECT_EQ(replacements[next].missing.ToUTF8(), c.missing[i]);
            EXPECT_EQ(replacements[next].found.ToUTF8(), c.expected[i]);
            // The report holds one line per replacement in the form "missing -> found", in the
            // order of the missing files.
            expectedReport += std::string(c.missing[i]) + " -> " + c.expected[i] + "\n";
            ++next;
        }
        // Catches replacements beyond the expected ones, which the loop would not have looked at.
        EXPECT_EQ(replacements.size(), next);
        EXPECT_EQ(report.ToUTF8(), expectedReport);
    }
}

namespace
{
/// A plug-in with an editor whose report steps are recorded: the "Errors" viewer answers find, the
/// search answers searched, and the installer check keeps the list it was given.
class ZeReportTestPlugin : public ZeGainTestPlugin
{
public:
    // Reports take the way through the editor for a plug-in that has an editor window, and that
    // way is the one under test.
    bool HasEditorWindow() const override { return true; }
    class Editor : public ZeAudioPluginEditor
    {
    public:
        explicit Editor(ZeReportTestPlugin& plugin)
            : ZeAudioPluginEditor(plugin)
            , m_steps(plugin)
        {
        }
        // Stands in for the real search: it counts the call and returns the prepared answer, true
        // for a search that ran to its end and false for a cancelled one.
        bool FindMissingFiles() override
        {
            ++m_steps.searches;
            return m_steps.searched;
        }
        // Copies the names, because the list that is passed belongs to the caller and is emptied
        // once the report is done.
        void CheckDeviceRequirements(const std::vector<ZeString>& missing) override
        {
            std::vector<std::string> names;
            for (const ZeString& name : missing)
                names.push_back(name.ToUTF8());
            m_steps.checks.push_back(names);
        }

    private:
        ZeReportTestPlugin& m_steps;
    };
    std::unique_ptr<ZeAudioPluginEditorInterface> CreateEditorObject() override
    {
        return std::make_unique<Editor>(*this);
    }
    bool searched = false;
    int32_t searches = 0;
    // Each call adds one list, so a check with an empty list can be told from no check at all.
    std::vector<std::vector<std::string>> checks;
};
} // namespace

TEST(ZePluginStateTest, ReportsCarryTheirTitlesAndTheErrorsViewerOffersTheSearch)
{
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    ZeTestHost host(new ZeReportTestPlugin());
    auto& plugin = static_cast<ZeReportTestPlugin&>(host.plugin());

    // The replacement log, forced, in its titled window; the message stands above the log.
    plugin.GetSharedState().replacementLog = ZeString("Old   >>>>   New\n");
    // The first argument forces the window; without it the log would be discarded, as another test
    // shows. The text given here is placed in front of the collected lines.
    plugin.FlushParameterReplacementLog(true, ZeString("Loaded.\n"));
    std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Parameter replacement log");
    EXPECT_EQ(boxes[0].text, "Loaded.\nOld   >>>>   New\n");
    EXPECT_TRUE(plugin.GetSharedState().replacementLog.IsEmpty());

    struct Case
    {
        const char* name;
        int32_t answer; ///< the viewer's button: 0 "Find", 1 the other one
        bool searched;
        int32_t searches;
        std::vector<std::vector<std::string>> checks;
    };
    // After a completed search the check still runs, but with an empty list. After a closed viewer
    // or a cancelled search it receives the missing names.
    const Case cases[] = {
        {"closed without the search", 1, false, 0, {{"Piano.wav"}}},
        {"a search that ran to its end", 0, true, 1, {{}}},
        {"a search that was cancelled", 0, false, 1, {{"Piano.wav"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plugin.searched = c.searched;
        plugin.searches = 0;
        plugin.checks.clear();
        // Has to be set before the report, because the recorded box answers at once and the answer
        // decides whether the search runs.
        ZeTestMessageBoxes::SetAnswer(c.answer);
        plugin.AddMissingResource(ZeString("Piano.wav"));
        plugin.ReportMissingResources();
        boxes = ZeTestMessageBoxes::Take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Errors");
        EXPECT_NE(boxes[0].text.find("install the missing samples.\n\nPiano.wav"), std::string::npos);
        ASSERT_EQ(boxes[0].buttons.size(), 2u);
        EXPECT_EQ(boxes[0].buttons[0], "Find");
        EXPECT_EQ(plugin.searches, c.searches);
        EXPECT_EQ(plugin.checks, c.checks);
        EXPECT_TRUE(plugin.GetMissingResources().empty());
    }
    // Takes the prepared answer back. It is static like the recorder and would otherwise also
    // answer the boxes of later tests.
    ZeTestMessageBoxes::SetAnswer(-1);
}

TEST(ZePluginStateTest, TheSearchForMissingFilesSaysWhenThereAreNone)
{
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    ZeTestHost host(new ZeGainTestPlugin());
    // With nothing missing the search counts as completed, so the answer is true, and the user
    // gets a message instead of a file dialog.
    EXPECT_TRUE(ZeAudioPluginEditor::Of(host.plugin()).FindMissingFiles());
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "There are no missing files. If this is not true, please contact our support.");
}

namespace
{
/// A gain plug-in whose editor counts the closings of its pop-up editors.
class ZePopupTestPlugin : public ZeGainTestPlugin
{
public:
    class Editor : public ZeAudioPluginEditor
    {
    public:
        explicit Editor(ZePopupTestPlugin& plugin)
            : ZeAudioPluginEditor(plugin)
            , m_owner(plugin)
        {
        }
        // Counts first and then passes the call on, so the pop-up editors are really closed as
        // well.
        void CloseEditorPopups() override
        {
            ++m_owner.closings;
            ZeAudioPluginEditor::CloseEditorPopups();
        }

    private:
        ZePopupTestPlugin& m_owner;
    };
    std::unique_ptr<ZeAudioPluginEditorInterface> CreateEditorObject() override
    {
        return std::make_unique<Editor>(*this);
    }
    int32_t closings = 0;
};
} // namespace

// A load closes the pop-up editors of the old state first unless the plug-in keeps them; a save
// never does.
TEST(ZePluginStateTest, ALoadClosesThePopupEditorsUnlessThePluginKeepsThem)
{
    for (const bool keep : {true, false})
    {
        SCOPED_TRACE(keep ? "kept" : "closed");
        ZeTestHost host(new ZePopupTestPlugin());
        auto& plugin = static_cast<ZePopupTestPlugin&>(host.plugin());
        plugin.SetKeepsPopupEditorsOnLoad(keep);
        // Creates the editor before the load. The closing goes through the editor object, so
        // without one there would be nothing to count.
        ZeAudioPluginEditor::Of(plugin);
        ZeXMLElement preset(ZeString("Preset"));
        plugin.SavePresetContent(preset);
        ZeXMLElement tree(plugin.GetSettingsRootName());
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        // Saves the complete state, and the preset content has been saved before it. The count
        // must still be 0, which ties the closing to the load.
        plugin.StoreSettings(save, true, true);
        EXPECT_EQ(plugin.closings, 0) << "a save closes nothing";
        plugin.LoadPreset(preset);
        EXPECT_EQ(plugin.closings, keep ? 0 : 1);
    }
}

namespace
{
// A gain plug-in that counts how often its host-parameter list is built.
class ZeCountingGainPlugin final : public ZeGainTestPlugin
{
public:
    // Every build of the list ends with this call, so counting here counts finished builds.
    void FinishParameters() override
    {
        ZeGainTestPlugin::FinishParameters();
        ++builds;
    }
    int32_t builds = 0;
};
} // namespace

// Work that rebuilds parts of a plug-in nests its deferrals: the list is built once, when the
// outermost scope ends, and an error only restores the flag.
TEST(ZePluginStateTest, NestedRebuildDeferralsBuildTheParameterListOnce)
{
    ZeTestHost host(new ZeCountingGainPlugin());
    auto& plugin = static_cast<ZeCountingGainPlugin&>(host.plugin());
    // Starts from an empty list. The number of builds so far, which includes the one at the
    // set-up, is the base for the comparisons.
    plugin.ClearParameters();
    const int32_t before = plugin.builds;
    {
        const ZeParameterInitDeferGuard outer(&plugin);
        {
            // The inner guard ends at once. It must leave the flag set and build nothing, because
            // the outer guard is still active.
            const ZeParameterInitDeferGuard inner(&plugin);
        }
        EXPECT_TRUE(plugin.m_deferParameterRebuild);
        EXPECT_EQ(plugin.builds, before);
        EXPECT_EQ(plugin.GetRecordCount(), 0);
    }
    EXPECT_FALSE(plugin.m_deferParameterRebuild);
    EXPECT_EQ(plugin.builds, before + 1);
    EXPECT_GT(plugin.GetRecordCount(), 0);

    plugin.ClearParameters();
    try
    {
        // The exception leaves the scope while the guard exists, so its destructor runs during
        // unwinding. It has to recognise this and restore the flag without building a list in a
        // state that may be incomplete.
        const ZeParameterInitDeferGuard failing(&plugin);
        throw ZeException(ZeString(), ZeString("Could not acquire lock."));
    }
    catch (const ZeException&)
    {
    }
    EXPECT_FALSE(plugin.m_deferParameterRebuild);
    EXPECT_EQ(plugin.builds, before + 1);
    // A guard without a plug-in is allowed and does nothing, so callers need no check of their
    // own.
    const ZeParameterInitDeferGuard empty(nullptr);
}

// The automation depth counts nested scopes and never ends below 0, even when something reset it
// inside a scope.
TEST(ZePluginStateTest, AutomationScopesNeverLeaveTheDepthBelowZero)
{
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    {
        // Two guards in one scope raise the depth to 2, and both are undone at its end, in the
        // reverse order of their creation.
        const ZeAutomationGuard outer(&plugin);
        const ZeAutomationGuard inner(&plugin);
        EXPECT_EQ(plugin.m_automationDepth.load(), 2);
    }
    EXPECT_EQ(plugin.m_automationDepth.load(), 0);
    {
        const ZeAutomationGuard scope(&plugin);
        // Sets the depth to 0 while the guard still counts on its own 1. A plain decrement at the
        // end of the scope would give -1, and the next guard would then raise the depth just to 0,
        // as if no automation were running.
        plugin.m_automationDepth.store(0);
    }
    EXPECT_EQ(plugin.m_automationDepth.load(), 0);
    {
        const ZeAutomationGuard empty(nullptr);
    }
    EXPECT_EQ(plugin.m_automationDepth.load(), 0);
}
