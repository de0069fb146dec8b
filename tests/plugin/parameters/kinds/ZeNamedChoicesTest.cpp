// Named enumerated settings: name lists, parse functions, keyword tables and the choice bindings.
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/text/search/ZeKeywordSwitch.h"
#include "drawing/ZeContent.h"
#include "io/xml/ZeXMLElement.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
// Checks named settings, where a list of names stands for the integers from 0 up. A typed or
// loaded name goes through the keyword table of its list to an index, and a text that is no name
// gives that list's fallback. The bindings sit on top: they refer to an outside int32_t, clamp it
// to the list and convert between index, name and normalized position. A choice list, whose items
// are supplied at run time, keeps its selection when the name is unknown instead of using a
// fallback.
ZeString NamedChoicesText(const char* text)
{
    return ZeString::FromUTF8(text);
}

// Both key and value are written as text, the form in which names and digits such as "3" reach the
// bindings.
void SetAttribute(ZeXMLElement& element, const char* key, const char* value)
{
    element.SetAttribute(ZeHashedString(NamedChoicesText(key)), ZeVariant(NamedChoicesText(value)));
}

// Checks a built table slot by slot: KeyAt gives the index of a name, NextAt the slot to try after
// it, and N ends a chain. With {1, 2} for two names, slot 0 leads to slot 1 and slot 1 is the end.
// Lists that are left empty restrict the check to the prefix length.
template <int N>
void ExpectTable(ZeKeywordSwitch<N>& table, int32_t prefixLength, const std::vector<int32_t>& slots,
                 const std::vector<int32_t>& next)
{
    table.Build();
    EXPECT_EQ(table.PrefixLength(), prefixLength);
    // Without this return the loop would index into empty vectors.
    if (slots.empty())
        return;
    for (int32_t s = 0; s < N; ++s)
    {
        SCOPED_TRACE(s);
        EXPECT_EQ(table.KeyAt(s), slots[s]);
        EXPECT_EQ(table.NextAt(s), next[s]);
    }
}
} // namespace

// The fallback belongs to the list and need not be the first name: crossover mode gives 3, range
// mode 4, MIDI action 0. Matching takes the whole name, since some names begin others: "Stop" is 5
// while "Stop single" is 4, and "Sto" is neither. A digit is not taken as an index, so "3" in
// range mode also ends at 4.
TEST(ZeNamedChoicesTest, ParseFunctionsIgnoreCaseMatchWholeNamesAndFallBack)
{
    struct Case
    {
        const char* name;
        int32_t (*parse)(const ZeString&);
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"crossover type empty", ParseCrossoverType, "", 0},
        {"crossover type unknown", ParseCrossoverType, "Digital", 0},
        {"crossover type lower case", ParseCrossoverType, "analog lp", 1},
        {"crossover type serial", ParseCrossoverType, "Serial", 10},
        {"crossover mode empty", ParseCrossoverMode, "", 3},
        {"crossover mode unknown", ParseCrossoverMode, "18dB/oct", 3},
        {"crossover mode capitals", ParseCrossoverMode, "24DB/OCT", 3},
        {"crossover mode last", ParseCrossoverMode, "120dB/oct", 7},
        {"range mode empty", ParseRangeMode, "", 4},
        {"range mode unknown", ParseRangeMode, "Sideways", 4},
        {"range mode digit is no name", ParseRangeMode, "3", 4},
        {"range mode first", ParseRangeMode, "up and down", 0},
        {"MIDI action whole name", ParseMIDIAction, "Stop", 5},
        {"MIDI action longer name", ParseMIDIAction, "Stop single", 4},
        {"MIDI action prefix only", ParseMIDIAction, "Sto", 0},
        {"envelope mode", ParseEnvelopeMode, "audio", 1},
        {"follower mode", ParseFollowerMode, "Direct", 3},
        {"modulator mode", ParseModulatorMode, "midi envelope", 2},
        {"random modulator mode", ParseModulatorRandomMode, "Change on MIDI note", 2},
        {"transient mode", ParseTransientMode, "Basic (attack only)", 3},
        {"control style", ParseControlStyle, "Order big", 32},
        {"control style near name", ParseControlStyle, "Order", 31},
        {"multiparameter mode", ParseMultiParameterMode, "Meter", 4},
        {"panel type", ParsePanelType, "None", 18},
        {"value mode", ParseValueMode, "Expression", 9},
        {"note controller mode", ParseNoteControllerMode, "Velocity (off)", 10},
        {"TVO by", ParseTVOBy, "length", 2},
        {"analyzer channel", ParseAnalyzerChannelMode, "Left and right", 3},
        {"analyzer channel empty", ParseAnalyzerChannelMode, "", 2},
        {"window hann", ParseWindowType, "hann", 2},
        {"window HANN", NameToWindowFunction, "HANN", 2},
        {"window Hanning is no name", NameToWindowFunction, "Hanning", 2},
        {"window kaiser", NameToWindowFunction, "kaiser", 8},
        {"release mode", ParseReleaseMode, "Opto", 5},
        {"loudness mode", NameToLoudnessMode, "ShortTerm max", 2},
        {"channel mode pair", NameToChannelMode, "Left + Right", 0},
        {"channel mode negated", NameToChannelMode, "Left + Right (neg)", 6},
        {"channel mode left", NameToChannelMode, "Left", 1},
        {"difference measure", NameToDifferenceMeasure, "Correlation", 3},
        {"alignment empty", NameToHorizontalAlignment, "", 1},
        {"alignment right", NameToHorizontalAlignment, "right", 2},
        {"orientation", NameToOrientation, "Vertical", 2},
        {"font role", NameToFontRole, "Units in knobs", 7},
        {"font role unknown", NameToFontRole, "Misc 4", 2},
        {"level measure empty", NameToLevelMeasure, "", 3},
        {"frequency scale", NameToFrequencyScale, "Linear frequency", 1},
        {"combine operation", NameToCombineOperation, "min", 4},
        {"analyzer channel alias", NameToAnalyzerChannel, "Mix", 2},
        {"label position", NameToLabelPosition, "Above knob", 6},
        {"side position empty", NameToSidePosition, "", 1},
        {"side position", NameToSidePosition, "Right-bottom", 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.parse(NamedChoicesText(c.text)), c.expected);
    }
}

TEST(ZeNamedChoicesTest, AnEmptyTextNeverTouchesTheKeywordTable)
{
    // A table whose lookup would fail the test: the empty text must give the fallback before it.
    static const char* const names[2] = {"A", "B"};
    const ZeNameTable table = {nullptr,
                               names,
                               2,
                               2,
                               1,
                               1,
                               [](const ZeString&) -> int32_t
                               {
                                   ADD_FAILURE() << "the keyword table was consulted";
                                   return 0;
                               }};
    // A result of 1 can only be the fallback, because the lookup function would have returned 0
    // after recording the failure.
    EXPECT_EQ(table.Lookup(ZeString()), 1);
}

// Slots and chains are pinned for the three lists with prefix length 1; for the longer prefixes
// empty vectors leave just the length to compare.
TEST(ZeNamedChoicesTest, KeywordTablesBuildAsDocumented)
{
    ZeKeywordSwitch<8> modes(kCrossoverModeNames);
    ExpectTable(modes, 1, {1, 6, 5, 3, 2, 4, 7, 0}, {8, 8, 8, 8, 6, 8, 1, 0});
    ZeKeywordSwitch<14> types(kCrossoverTypeNames);
    // A worked start: the one-character hash of "Analog" is 484, and 484 % 14 = 8. Slot 8 holds
    // index 0 and leads on to slot 2 with index 1, the entry that "analog lp" parses to; its next
    // value 14 ends the chain.
    ExpectTable(types, 1, {8, 5, 1, 3, 4, 7, 10, 9, 0, 2, 12, 11, 6, 13},
                {6, 5, 14, 14, 14, 14, 14, 14, 2, 4, 14, 13, 14, 10});
    ZeKeywordSwitch<2> envelope(kEnvelopeModeNames);
    ExpectTable(envelope, 1, {0, 1}, {1, 2});
    ZeKeywordSwitch<7> actions(kMIDIActionNames);
    ExpectTable(actions, 7, {}, {});
    ZeKeywordSwitch<33> styles(kControlStyleNames);
    ExpectTable(styles, 12, {}, {});
    ZeKeywordSwitch<19> panels(kPanelTypeNames);
    ExpectTable(panels, 9, {}, {});
    ZeKeywordSwitch<10> valueModes(kValueModeNames);
    ExpectTable(valueModes, 14, {}, {});
    ZeKeywordSwitch<11> noteModes(kNoteControllerModeNames);
    ExpectTable(noteModes, 11, {}, {});
    EXPECT_EQ(ze::detail::HashKeywordPrefix(ZeString("Analog").Ref(), 1), 484);
    EXPECT_EQ(ze::detail::HashKeywordPrefix(ZeString("MIDI").Ref(), 1), 544);
}

// Four threads look up the same tables at once, and each name must give its own index. Two names
// in one list that differ only in case would fail here, since the lookup could return only one of
// the two indices.
TEST(ZeNamedChoicesTest, EveryNameOfEveryListParsesBackToItsIndexFromManyThreads)
{
    struct List
    {
        const ZeNameTable* table;
    };
// ZE_NAMED_CHOICE_LISTS applies the macro to its lists, so a list added there is tested here
// without further work; only the name is used, Count and Fallback are dropped.
#define ZE_LIST(Name, Count, Fallback) {&k##Name##Table},
    const List lists[] = {ZE_NAMED_CHOICE_LISTS(ZE_LIST)};
#undef ZE_LIST
    std::vector<std::thread> threads;
    // One counter per thread, in a vector that keeps its size, so the threads share no element;
    // the expectations wait until after the joins.
    std::vector<int32_t> failures(4, 0);
    // The thread number is captured by value because the loop goes on changing it while the thread
    // runs; lists and failures are captured by reference and outlive the threads through the joins
    // below.
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (const List& list : lists)
                    for (int32_t i = 0; i < list.table->count; ++i)
                        if (list.table->Lookup(ZeString::Borrow(list.table->names[i])) != i)
                            ++failures[t];
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t t = 0; t < 4; ++t)
        EXPECT_EQ(failures[t], 0);
}

TEST(ZeNamedChoicesTest, LayoutElementsGiveDefaultAndValueByName)
{
    int32_t channel = 0;
    ZeValueBinding_AnalyzerChannel channelBinding{ZeValueRef<int32_t>(&channel)};
    ZeXMLElement mix(NamedChoicesText("Selector"));
    SetAttribute(mix, "value", "Mix");
    channelBinding.Load(mix);
    EXPECT_EQ(channel, 2);
    EXPECT_EQ(channelBinding.GetDefault(), 2);

    int32_t window = 0;
    ZeValueBinding_AnalyzerWindow windowBinding{ZeValueRef<int32_t>(&window)};
    ZeXMLElement both(NamedChoicesText("Selector"));
    SetAttribute(both, "default", "Hann");
    SetAttribute(both, "value", "Kaiser");
    windowBinding.Load(both);
    EXPECT_EQ(window, 8);
    EXPECT_EQ(windowBinding.GetDefault(), 2);

    ZeXMLElement none(NamedChoicesText("Selector"));
    windowBinding.Load(none);
    EXPECT_EQ(window, 8) << "no attributes: only the clamping runs";
    EXPECT_EQ(windowBinding.GetDefault(), 2);

    int32_t range = 0;
    ZeValueBinding_IntChoice5 rangeBinding{ZeValueRef<int32_t>(&range)};
    EXPECT_EQ(rangeBinding.GetId(), ZeStringT<4>("value"));
    EXPECT_EQ(rangeBinding.GetDefault(), 4);
    // Index 3 exists in this list, yet the text "3" is looked up as a name and gives the fallback.
    ZeXMLElement digits(NamedChoicesText("Selector"));
    SetAttribute(digits, "value", "3");
    rangeBinding.Load(digits);
    EXPECT_EQ(range, 4) << "digits are no name";
}

TEST(ZeNamedChoicesTest, TextsAndPositionsOfTheChoiceBindings)
{
    int32_t style = 40; // set from outside past the list: clamped at construction
    ZeValueBinding_ControlStyle styles{ZeValueRef<int32_t>(&style)};
    EXPECT_EQ(style, 32);
    EXPECT_EQ(styles.GetValueText(), "Order big");
    EXPECT_DOUBLE_EQ(styles.GetNormalized(), 1.0);
    EXPECT_EQ(styles.NormalizedToText(0.0), "Normal");
    EXPECT_EQ(styles.NormalizedToText(1.0), "Order big");
    EXPECT_EQ(styles.NormalizedToText(-3.0), "Normal");
    EXPECT_EQ(styles.NormalizedToText(7.0), "Order big");
    // A position becomes an index by position x N - 0.5, rounded: 0.5 x 33 - 0.5 = 16. The way
    // back divides by N - 1, so 16 / 32 is 0.5 again.
    EXPECT_TRUE(styles.SetNormalized(0.5));
    EXPECT_EQ(style, 16);
    EXPECT_DOUBLE_EQ(styles.GetNormalized(), 0.5);
    EXPECT_TRUE(styles.SetNormalized(0.0));
    EXPECT_EQ(style, 0);

    int32_t source = 0;
    ZeValueBinding_TriggerSource sources{ZeValueRef<int32_t>(&source)};
    // With two names 0.25 gives 0 and 0.75 gives 1, while 0.5 comes to 0.5, which rounds to the
    // even 0.
    EXPECT_EQ(sources.NormalizedToText(0.25), "MIDI");
    EXPECT_EQ(sources.NormalizedToText(0.75), "Audio");
    EXPECT_EQ(sources.NormalizedToText(0.5), "MIDI") << "ties round to even";

    int32_t release = 0;
    ZeValueBinding_ReleaseMode releases{ZeValueRef<int32_t>(&release)};
    EXPECT_TRUE(releases.SetNormalized(1.0));
    EXPECT_EQ(release, 5) << "5.5 rounds to 6, clamped to the last mode";

    // x N - 0.5 as one fused operation: one step above 1/3 on a three-item list is the second item,
    // where a product rounded before the subtraction gives exactly 0.5 and rounds to the first.
    int32_t by = 0;
    ZeValueBinding_VelocitySource bys{ZeValueRef<int32_t>(&by)};
    EXPECT_TRUE(bys.SetNormalized(std::nextafter(1.0 / 3.0, 1.0)));
    EXPECT_EQ(by, 1);

    int32_t valueMode = 0;
    ZeValueBinding_ValueDisplay modes{ZeValueRef<int32_t>(&valueMode)};
    // The result is the index 9 itself, not a position between 0 and 1.
    EXPECT_DOUBLE_EQ(modes.TextToNormalized(NamedChoicesText("Expression")), 9.0);
    int32_t window = 0;
    ZeValueBinding_AnalyzerWindow windows{ZeValueRef<int32_t>(&window)};
    EXPECT_DOUBLE_EQ(windows.TextToNormalized(ZeString()), 2.0);
}

// SetText and SetNormalized return whether the value changed, not whether the text was a known
// name. The first call names the value already held, so it returns false and yet marks the binding
// as assigned.
TEST(ZeNamedChoicesTest, TypedNamesMarkTheValueAndReportChanges)
{
    int32_t level = 3;
    ZeValueBinding_LevelCompensation levels{ZeValueRef<int32_t>(&level)};
    ASSERT_FALSE(levels.IsAssigned());
    EXPECT_FALSE(levels.SetText(NamedChoicesText("powered peak level"))) << "already 3";
    EXPECT_TRUE(levels.IsAssigned());
    EXPECT_TRUE(levels.SetText(NamedChoicesText("Peak level")));
    EXPECT_EQ(levels.GetValue(), 1);
    EXPECT_TRUE(levels.SetText(NamedChoicesText("Loudest")));
    EXPECT_EQ(levels.GetValue(), 3) << "an unknown name gives the default";

    int32_t scale = 0;
    ZeValueBinding_ModulationDomain scales{ZeValueRef<int32_t>(&scale)};
    EXPECT_FALSE(scales.SetNormalized(0.5)) << "rint(0.5) is 0";
    EXPECT_TRUE(scales.SetNormalized(0.8));
    EXPECT_EQ(scale, 1);
}

TEST(ZeNamedChoicesTest, ChoiceListShowsItsItems)
{
    int32_t selected = 1;
    std::vector<ZeContentPtr> banks;
    banks.emplace_back(NamedChoicesText("Soft"), uint8_t{0});
    banks.emplace_back(NamedChoicesText("Hard"), uint8_t{0});
    ZeValueBinding_ChoiceList list(ZeValueRef<int32_t>(&selected), std::move(banks));
    EXPECT_EQ(list.GetValueText(), "Hard");
    // 0.2 x 2 - 0.5 = -0.1 rounds to the first item; 2.0 lies past the range and is held at the
    // last.
    EXPECT_EQ(list.NormalizedToText(0.2), "Soft");
    EXPECT_EQ(list.NormalizedToText(2.0), "Hard");
    EXPECT_DOUBLE_EQ(list.TextToNormalized(NamedChoicesText("hard")), 1.0);
    EXPECT_DOUBLE_EQ(list.TextToNormalized(NamedChoicesText("soft")), 0.0);
    // The choice list has no fallback name, so an unknown text changes nothing and returns false.
    EXPECT_FALSE(list.SetText(NamedChoicesText("Medium")));
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(list.SetText(NamedChoicesText("SOFT")));
    EXPECT_EQ(selected, 0);

    // Index 0 has no item in an empty list; the texts must then come out empty.
    int32_t nothing = 0;
    ZeValueBinding_ChoiceList empty(ZeValueRef<int32_t>(&nothing), {});
    EXPECT_EQ(empty.GetValueText(), "");
    EXPECT_EQ(empty.NormalizedToText(0.5), "");
}

TEST(ZeNamedChoicesTest, ContentChoiceShowsTheStoredContentWhileEnabled)
{
    std::vector<ZeContentChoiceEntry> stored(2);
    stored[0].content = ZeContentPtr(NamedChoicesText("Dry"), 0);
    stored[1].content = ZeContentPtr(NamedChoicesText("Wet"), 0);
    std::vector<ZeContentChoiceEntry> none;
    struct Case
    {
        const char* name;
        bool enabled;
        const std::vector<ZeContentChoiceEntry>* entries;
        const char* shown; ///< null: a new empty content
    } cases[] = {
        {"enabled", true, &stored, "Wet"},
        {"disabled", false, &stored, nullptr},
        {"empty array", true, &none, nullptr},
        {"no array", true, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t index = 1;
        bool enabled = c.enabled;
        // The binding gets the addresses of the flag and of the array, so both must outlive it; a
        // null array is allowed.
        ZeContentChoiceBinding binding(ZeValueRef<int32_t>(&index), &enabled, c.entries);
        const ZeContentPtr content = binding.GetContent();
        ASSERT_NE(content.Get(), nullptr) << "never a null content";
        if (c.shown != nullptr)
        {
            EXPECT_EQ(content.Get(), stored[1].content.Get()) << "the stored content itself, shared";
            EXPECT_EQ(binding.GetValueText(), ZeString::FromUTF8(c.shown));
        }
        else
            EXPECT_EQ(content.GetText(), "");
    }

    // Choices by index are the stored contents, even while the current one is switched off; the
    // steps follow the array.
    int32_t index = 0;
    bool enabled = false;
    ZeContentChoiceBinding binding(ZeValueRef<int32_t>(&index), &enabled, &stored);
    EXPECT_EQ(binding.GetItemContent(0).Get(), stored[0].content.Get());
    // Past the end GetItemContent gives a null content, unlike GetContent, which gives a new empty
    // one when it has nothing to show.
    EXPECT_EQ(binding.GetItemContent(2).Get(), nullptr);
    EXPECT_TRUE(binding.SetText(NamedChoicesText("wet")));
    EXPECT_EQ(index, 1);
    // Growing the vector may move its entries, so the binding has to reach them through the vector
    // each time. 1.0 x 3 - 0.5 = 2.5 then rounds to the even 2, the new last entry.
    stored.push_back(ZeContentChoiceEntry{ZeContentPtr(NamedChoicesText("Room"), 0)});
    EXPECT_EQ(binding.GetCount(), 3);
    EXPECT_EQ(binding.NormalizedToText(1.0), "Room");
}

// Two tables built from one name list must agree slot by slot, so a build may depend on nothing
// but the names.
TEST(ZeNamedChoicesTest, WindowTypeTableIsDeterministic)
{
    ZeKeywordSwitch<9> first(kWindowTypeNames);
    ZeKeywordSwitch<9> second(kWindowTypeNames);
    first.Build();
    second.Build();
    EXPECT_EQ(first.PrefixLength(), second.PrefixLength());
    for (int32_t s = 0; s < 9; ++s)
    {
        EXPECT_EQ(first.KeyAt(s), second.KeyAt(s));
        EXPECT_EQ(first.NextAt(s), second.NextAt(s));
    }
    EXPECT_EQ(first.Find(ZeString("hAnN")), 2);
    // "Hannxyz" begins with the name "Hann", so the lookup has to compare the whole text and not
    // just its start.
    EXPECT_EQ(ParseWindowType(ZeString("Hannxyz")), 2) << "a longer text is no name: the default";
    EXPECT_EQ(ParseWindowType(ZeString("Bartlett")), 6);
    EXPECT_EQ(ParseWindowType(ZeString()), 2);
}

TEST(ZeNamedChoicesTest, EditorLayoutLoadersReadNames)
{
    struct Case
    {
        const char* name;
        const char* attribute;
        const char* text;
        int32_t expectedValue;
        int32_t expectedDefault;
    };
    int32_t direction = 0;
    ZeValueBinding_SliderDirection directions{ZeValueRef<int32_t>(&direction)};
    int32_t alignment = 0;
    ZeValueBinding_Alignment alignments{ZeValueRef<int32_t>(&alignment)};
    int32_t compensation = 0;
    ZeValueBinding_LevelCompensation compensations{ZeValueRef<int32_t>(&compensation)};
    int32_t role = 0;
    ZeValueBinding_TextStyleRole roles{ZeValueRef<int32_t>(&role)};
    struct Target
    {
        ZeNamedChoiceBinding* binding;
        int32_t* value;
    };
    // Each row gives one attribute, and that sets both value and default. The rows run in order on
    // shared variables: direction holds 1 when "Diagonal" arrives, so the 0 is the fallback at
    // work and not a value left over. An empty default also counts as given and yields 3, the
    // fallback for level compensation.
    const std::pair<Case, Target> cases[] = {
        {{"lower-case name", "value", "horizontal", 1, 1}, {&directions, &direction}},
        {{"unknown name", "value", "Diagonal", 0, 0}, {&directions, &direction}},
        {{"default alone", "default", "Right", 2, 2}, {&alignments, &alignment}},
        {{"empty default", "default", "", 3, 3}, {&compensations, &compensation}},
        {{"text style role", "value", "Units 2", 6, 6}, {&roles, &role}},
    };
    for (const auto& [c, target] : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement layout(NamedChoicesText("Selector"));
        SetAttribute(layout, c.attribute, c.text);
        target.binding->Load(layout);
        EXPECT_EQ(*target.value, c.expectedValue);
        EXPECT_EQ(target.binding->GetDefault(), c.expectedDefault);
    }
}

// TextToNormalized answers 0 for an unknown bank, the same as for the first one, so its result
// alone does not tell them apart. SetText returns false both for an unknown name and for the bank
// already selected.
TEST(ZeNamedChoicesTest, BankNamesSelectBanks)
{
    int32_t bank = 0;
    ZeBankNameBinding binding(ZeValueRef<int32_t>(&bank), {NamedChoicesText("Intro"), NamedChoicesText("Chorus")});
    EXPECT_DOUBLE_EQ(binding.TextToNormalized(NamedChoicesText("Chorus")), 1.0);
    EXPECT_DOUBLE_EQ(binding.TextToNormalized(NamedChoicesText("Intro")), 0.0);
    EXPECT_DOUBLE_EQ(binding.TextToNormalized(NamedChoicesText("Bridge")), 0.0);
    EXPECT_FALSE(binding.SetText(NamedChoicesText("Bridge")));
    EXPECT_EQ(bank, 0);
    EXPECT_FALSE(binding.SetText(NamedChoicesText("intro"))) << "the selected bank: no change";
    EXPECT_TRUE(binding.SetText(NamedChoicesText("CHORUS")));
    EXPECT_EQ(bank, 1);
    EXPECT_EQ(binding.GetValueText(), "Chorus");
}

TEST(ZeNamedChoicesTest, BankItemsFromNames)
{
    // Starts at 2, not 0, so that a reset while the items are built would show.
    int32_t bank = 2;
    ZeBankNameBinding binding(ZeValueRef<int32_t>(&bank),
                              {NamedChoicesText("Soft"), NamedChoicesText(""), NamedChoicesText("~<b>Hard</b>")});
    ASSERT_EQ(binding.GetCount(), 3);
    const ZeContentPtr plain = binding.GetItemContent(0);
    EXPECT_EQ(plain.GetText(), "Soft");
    EXPECT_EQ(plain.Get()->flags & ZeContent::kSTML, 0);
    EXPECT_TRUE(binding.GetItemContent(1).IsEmpty()) << "an empty name gives an empty item";
    const ZeContentPtr rich = binding.GetItemContent(2);
    ASSERT_NE(rich.Get(), nullptr);
    EXPECT_NE(rich.Get()->flags & ZeContent::kSTML, 0) << "'~' makes the rest of the name STML";
    EXPECT_NE(rich.Get()->GetSTML(), nullptr);
    EXPECT_EQ(bank, 2) << "building the items leaves the selection";
}

TEST(ZeNamedChoicesTest, NoteActionBindingTakesTheCreatorsDefaultAndFallsBackToTheFirstAction)
{
    int32_t action = 11;
    // The second argument is the default, 5 here, and it is separate from the fallback for unknown
    // names, which is 0. That is why "Bogus" below moves the value from 3 to 0 and not to 5.
    ZeValueBinding_IntChoice7 actions{ZeValueRef<int32_t>(&action), 5};
    EXPECT_EQ(actions.GetId(), ZeStringT<4>("value"));
    EXPECT_EQ(action, 6) << "a value past the list is clamped to the last action";
    EXPECT_EQ(actions.GetDefault(), 5);
    EXPECT_EQ(actions.GetValueText(), "Ignore");
    EXPECT_DOUBLE_EQ(actions.GetNormalized(), 1.0);
    EXPECT_TRUE(actions.SetText(NamedChoicesText("start LEGATO")));
    EXPECT_EQ(action, 3);
    actions.SetText(NamedChoicesText("Bogus"));
    EXPECT_EQ(action, 0) << "an unknown name gives the first action";
    EXPECT_EQ(actions.GetItemContent(2).GetText(), "Start forced");

    // Clamping works at both ends: -3 comes up to 0, and the default 99 comes down to 6, the last
    // of seven actions.
    int32_t below = -3;
    ZeValueBinding_IntChoice7 clamped{ZeValueRef<int32_t>(&below), 99};
    EXPECT_EQ(below, 0);
    EXPECT_EQ(clamped.GetDefault(), 6) << "a default outside the list is kept inside it";
}
