#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include "core/text/search/ZeKeywordSwitch.h"
#include "drawing/ZeContent.h"

#include <algorithm>
#include <cmath>
#include <utility>

// ================================================================================================
// Name lists
// ================================================================================================

const char* const kCrossoverModeNames[8] = {"6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct",
                                            "48dB/oct",  "72dB/oct",  "96dB/oct", "120dB/oct"};
const char* const kCrossoverTypeNames[14] = {"Analog",   "Analog LP",  "Linear-phase", "Hybrid",    "Level",
                                             "Panorama", "Mid/Side",   "Parallel",     "Spectrum",  "Tonal/Transient",
                                             "Serial",   "Reserved 2", "Reserved 3",   "Reserved 4"};
const char* const kMIDIActionNames[7] = {"Start single", "Start", "Start forced", "Start legato",
                                         "Stop single",  "Stop",  "Ignore"};
const char* const kEnvelopeModeNames[2] = {"MIDI", "Audio"};
const char* const kFollowerModeNames[4] = {"Linear", "Squared", "Logarithmic", "Direct"};
const char* const kModulatorModeNames[5] = {"Normal", "Envelope", "MIDI Envelope", "Random", "Pitch"};
const char* const kModulatorRandomModeNames[3] = {"Smooth", "Steps", "Change on MIDI note"};
const char* const kTransientModeNames[4] = {"Enhanced", "Basic", "Enhanced (attack only)", "Basic (attack only)"};
const char* const kControlStyleNames[33] = {"Normal",
                                            "Big",
                                            "Button",
                                            "Button (label next to it)",
                                            "Button (label aligned)",
                                            "Slider",
                                            "Slider (label next to it)",
                                            "Slider (label aligned)",
                                            "Check-box",
                                            "Check-boxes",
                                            "Check-boxes horiz",
                                            "Check-boxes horiz below",
                                            "Switcher",
                                            "Switcher (no arrows)",
                                            "Selector",
                                            "Selector (big)",
                                            "Title button",
                                            "Title enable button",
                                            "XY-pad 1",
                                            "XY-pad 2",
                                            "XY-pad 3",
                                            "XY-pad 4",
                                            "Spacer",
                                            "Delimiter",
                                            "Meter up horizontal",
                                            "Meter down horizontal",
                                            "Meter up",
                                            "Meter down",
                                            "Bars start",
                                            "Bars start horizontal",
                                            "Bars end",
                                            "Order",
                                            "Order big"};
const char* const kMultiParameterModeNames[5] = {"Normal", "Switch", "Trigger", "Banks", "Meter"};
const char* const kPanelTypeNames[19] = {"Panel 1",   "Panel 2",   "Panel 3",   "Panel no title",
                                         "Control 1", "Control 2", "Control 3", "Control no title",
                                         "Display 1", "Display 2", "Display 3", "Display no title",
                                         "Edit 1",    "Edit 2",    "Edit 3",    "Edit no title",
                                         "Color",     "Rectangle", "None"};
const char* const kValueModeNames[10] = {"Percents",
                                         "Percents (-100% to 100%)",
                                         "By first parameter",
                                         "By bank name",
                                         "By bank names with percents",
                                         "By bank name interpolated",
                                         "By bank name interpolated log",
                                         "By bank number",
                                         "By bank number and name",
                                         "Expression"};
const char* const kNoteControllerModeNames[11] = {
    "Key",    "Key (in octave)",      "Linear",   "Logarithmic",   "On/Off",        "On/Off (all octaves)",
    "Switch", "Switch (all octaves)", "Velocity", "Velocity (on)", "Velocity (off)"};
const char* const kRangeModeNames[5] = {"Up and down", "Full range", "Up only", "Down only", "Interval"};
const char* const kTVOByNames[3] = {"Note-on velocity", "Constant", "Length"};
const char* const kAnalyzerChannelModeNames[4] = {"Left", "Right", "Mix", "Left and right"};
const char* const kWindowTypeNames[9] = {"Rectangular", "Hamming",  "Hann",  "Blackman", "Cosine",
                                         "Lanczos",     "Bartlett", "Gauss", "Kaiser"};
const char* const kReleaseModeNames[6] = {"Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};
const char* const kLoudnessModeNames[4] = {"Momentary", "ShortTerm", "ShortTerm max", "Integrated"};
const char* const kChannelModeNames[13] = {"Left + Right",
                                           "Left",
                                           "Right",
                                           "Mono",
                                           "Stereo",
                                           "Mono + Stereo",
                                           "Left + Right (neg)",
                                           "Left & zero Right",
                                           "Right & zero Left",
                                           "Mono & zero Stereo",
                                           "Stereo & zero Mono",
                                           "Surround",
                                           "Ambisonics"};
const char* const kDifferenceMeasureNames[4] = {"Peak-level difference", "Peak-level log difference",
                                                "Spectrum difference", "Correlation"};
const char* const kHorizontalAlignmentNames[3] = {"Left", "Center", "Right"};
const char* const kLayoutOrientationNames[3] = {"Auto", "Horizontal", "Vertical"};
const char* const kFontRoleNames[11] = {"Title",   "Section", "Parameter 1",    "Parameter 2", "Background units",
                                        "Units 1", "Units 2", "Units in knobs", "Misc 1",      "Misc 2",
                                        "Misc 3"};
const char* const kLevelMeasureNames[4] = {"None", "Peak level", "Average level", "Powered peak level"};
const char* const kFrequencyScaleNames[2] = {"Off", "Linear frequency"};
const char* const kCombineOperationNames[5] = {"Mul", "Add", "Sub", "Max", "Min"};
const char* const kLabelPositionNames[8] = {"Center",           "On name",       "Above name", "Below name",
                                            "Above/below name", "Opposite side", "Above knob", "Below knob"};
const char* const kSidePositionNames[8] = {"Top",         "Bottom",    "Left-top",     "Left-center",
                                           "Left-bottom", "Right-top", "Right-center", "Right-bottom"};

// Each table's lookup owns one keyword switch, a function-local static: its construction is
// thread-safe, and the switch builds itself once on its first lookup.
#define ZE_DEFINE_NAMED_CHOICE_LIST(Name, Count, Fallback)                                                             \
    namespace                                                                                                          \
    {                                                                                                                  \
    int32_t Find##Name(const ZeString& text)                                                                           \
    {                                                                                                                  \
        static ZeKeywordSwitch<Count> keywords(k##Name##Names);                                                        \
        return keywords.Find(text);                                                                                    \
    }                                                                                                                  \
    }                                                                                                                  \
    const ZeNameTable k##Name##Table = {nullptr, k##Name##Names, Count, Count, Fallback, Fallback, &Find##Name};
ZE_NAMED_CHOICE_LISTS(ZE_DEFINE_NAMED_CHOICE_LIST)
#undef ZE_DEFINE_NAMED_CHOICE_LIST

// ================================================================================================
// Parse functions
// ================================================================================================

#define ZE_DEFINE_PARSE(Function, Name)                                                                                \
    int32_t Function(const ZeString& text)                                                                             \
    {                                                                                                                  \
        return k##Name##Table.Lookup(text);                                                                            \
    }
ZE_DEFINE_PARSE(ParseCrossoverMode, CrossoverMode)
ZE_DEFINE_PARSE(ParseCrossoverType, CrossoverType)
ZE_DEFINE_PARSE(ParseMIDIAction, MIDIAction)
ZE_DEFINE_PARSE(ParseEnvelopeMode, EnvelopeMode)
ZE_DEFINE_PARSE(ParseFollowerMode, FollowerMode)
ZE_DEFINE_PARSE(ParseModulatorMode, ModulatorMode)
ZE_DEFINE_PARSE(ParseModulatorRandomMode, ModulatorRandomMode)
ZE_DEFINE_PARSE(ParseTransientMode, TransientMode)
ZE_DEFINE_PARSE(ParseControlStyle, ControlStyle)
ZE_DEFINE_PARSE(ParseMultiParameterMode, MultiParameterMode)
ZE_DEFINE_PARSE(ParsePanelType, PanelType)
ZE_DEFINE_PARSE(ParseValueMode, ValueMode)
ZE_DEFINE_PARSE(ParseNoteControllerMode, NoteControllerMode)
ZE_DEFINE_PARSE(ParseRangeMode, RangeMode)
ZE_DEFINE_PARSE(ParseTVOBy, TVOBy)
ZE_DEFINE_PARSE(ParseAnalyzerChannelMode, AnalyzerChannelMode)
ZE_DEFINE_PARSE(ParseWindowType, WindowType)
ZE_DEFINE_PARSE(ParseReleaseMode, ReleaseMode)
ZE_DEFINE_PARSE(NameToLoudnessMode, LoudnessMode)
ZE_DEFINE_PARSE(NameToChannelMode, ChannelMode)
ZE_DEFINE_PARSE(NameToDifferenceMeasure, DifferenceMeasure)
ZE_DEFINE_PARSE(NameToHorizontalAlignment, HorizontalAlignment)
ZE_DEFINE_PARSE(NameToOrientation, LayoutOrientation)
ZE_DEFINE_PARSE(NameToFontRole, FontRole)
ZE_DEFINE_PARSE(NameToLevelMeasure, LevelMeasure)
ZE_DEFINE_PARSE(NameToFrequencyScale, FrequencyScale)
ZE_DEFINE_PARSE(NameToCombineOperation, CombineOperation)
ZE_DEFINE_PARSE(NameToWindowFunction, WindowType)
ZE_DEFINE_PARSE(NameToAnalyzerChannel, AnalyzerChannelMode)
ZE_DEFINE_PARSE(NameToLabelPosition, LabelPosition)
ZE_DEFINE_PARSE(NameToSidePosition, SidePosition)
#undef ZE_DEFINE_PARSE

ZeString NameOfChoice(const ZeNameTable& table, int32_t value)
{
    return table.NameAt(std::clamp(value, 0, table.count - 1));
}

// ================================================================================================
// Choice bindings
// ================================================================================================

ZeNamedChoiceBinding::ZeNamedChoiceBinding(const ZeValueRef<int32_t>& ref, const ZeNameTable& table)
    : ZeValueBindingEnum(ref, table)
{
}

double ZeNamedChoiceBinding::TextToNormalized(const ZeString& text)
{
    return static_cast<double>(m_table.Lookup(text));
}

ZeValueBinding_IntChoice5::ZeValueBinding_IntChoice5(const ZeValueRef<int32_t>& ref)
    : ZeNamedChoiceBinding(ref, kRangeModeTable)
{
    SetId(ZeStringT<4>("value"));
    m_ref.assigned = true;
}

ZeValueBinding_IntChoice7::ZeValueBinding_IntChoice7(const ZeValueRef<int32_t>& ref, int32_t defaultIndex)
    : ZeNamedChoiceBinding(ref, kMIDIActionTable)
{
    SetId(ZeStringT<4>("value"));
    m_default = std::clamp(defaultIndex, 0, 6);
    m_ref.assigned = true;
}

ZeValueBinding_ChoiceList::ZeValueBinding_ChoiceList(const ZeValueRef<int32_t>& ref, std::vector<ZeContentPtr> items)
    : ZeValueBindingIndex(ref, static_cast<int32_t>(items.size()))
    , m_items(std::move(items))
{
}

ZeValueBinding_ChoiceList::~ZeValueBinding_ChoiceList() = default;

ZeString ZeValueBinding_ChoiceList::GetValueText()
{
    if (m_items.empty())
        return ZeString();
    return m_items[std::clamp(*m_ref.target, 0, m_count - 1)].GetText();
}

ZeString ZeValueBinding_ChoiceList::GetValueString()
{
    return GetValueText();
}

ZeContentPtr ZeValueBinding_ChoiceList::NormalizedToContent(double position)
{
    if (m_items.empty())
        return ZeContentPtr();
    return m_items[PositionToIndex(position)];
}

ZeString ZeValueBinding_ChoiceList::NormalizedToText(double position)
{
    const ZeContentPtr item = NormalizedToContent(position);
    return item.GetText();
}

ZeContentPtr ZeValueBinding_ChoiceList::GetItemContent(int32_t index)
{
    if (index < 0 || index >= m_count)
        return ZeContentPtr();
    return m_items[index];
}

int32_t ZeValueBinding_ChoiceList::FindItem(const ZeString& text) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_items[i].GetText().EqualsNoCase(text))
            return i;
    return -1;
}

bool ZeValueBinding_ChoiceList::SetText(const ZeString& text)
{
    const int32_t index = FindItem(text);
    if (index < 0)
        return false;
    return WriteIndex(index);
}

double ZeValueBinding_ChoiceList::TextToNormalized(const ZeString& text)
{
    const int32_t index = FindItem(text);
    // A one-item list has no span to divide; its only item sits at 0.
    if (index <= 0 || m_count <= 1)
        return 0.0;
    return static_cast<double>(index) / (m_count - 1);
}

namespace
{
// The text flags of a list item: single line, the default placement.
constexpr uint8_t kItemTextFlags = 0x18;
} // namespace

ZeBankNameBinding::ZeBankNameBinding(const ZeValueRef<int32_t>& ref, const std::vector<ZeString>& bankNames)
    : ZeValueBinding_ChoiceList(ref,
                                [&bankNames]
                                {
                                    std::vector<ZeContentPtr> items;
                                    items.reserve(bankNames.size());
                                    for (const ZeString& name : bankNames)
                                        items.push_back(MakeBankItem(name));
                                    return items;
                                }())
{
}

ZeContentPtr ZeBankNameBinding::MakeBankItem(const ZeString& name)
{
    if (name.IsEmpty())
        return ZeContentPtr();
    if (name[0] == u'~')
    {
        ZeContentPtr item;
        ZeContent& content = item.Edit();
        content.textFlags = kItemTextFlags;
        content.SetSTMLText(name.Mid(1, name.Length() - 1));
        return item;
    }
    return ZeContentPtr(name, kItemTextFlags);
}

ZeContentChoiceBinding::ZeContentChoiceBinding(const ZeValueRef<int32_t>& ref, const bool* enabled,
                                               const std::vector<ZeContentChoiceEntry>* entries)
    : ZeValueBindingIndex(ref, entries != nullptr ? static_cast<int32_t>(entries->size()) : 0)
    , m_enabled(enabled)
    , m_entries(entries)
{
}

ZeContentChoiceBinding::~ZeContentChoiceBinding() = default;

int32_t ZeContentChoiceBinding::EntryCount() const noexcept
{
    return m_entries != nullptr ? static_cast<int32_t>(m_entries->size()) : 0;
}

int32_t ZeContentChoiceBinding::GetCount()
{
    // The stored array may have changed since the last call: the steps follow it.
    m_count = EntryCount();
    return m_count;
}

ZeContentPtr ZeContentChoiceBinding::GetContent()
{
    const int32_t n = GetCount();
    if (m_enabled == nullptr || !*m_enabled || n <= 0)
        return ZeContentPtr(ZeString(), 0);
    return (*m_entries)[static_cast<size_t>(std::clamp(*m_ref.target, 0, n - 1))].content;
}

ZeContentPtr ZeContentChoiceBinding::GetItemContent(int32_t index)
{
    // Callers ask within the array; an index outside it gets no content rather than a stray read.
    if (index < 0 || index >= EntryCount())
        return ZeContentPtr();
    return (*m_entries)[static_cast<size_t>(index)].content;
}

ZeString ZeContentChoiceBinding::GetValueText()
{
    return GetContent().GetText();
}

ZeString ZeContentChoiceBinding::GetValueString()
{
    return GetValueText();
}

int32_t ZeContentChoiceBinding::FindEntry(const ZeString& text) const
{
    for (int32_t i = 0; i < EntryCount(); ++i)
        if ((*m_entries)[static_cast<size_t>(i)].content.GetText().EqualsNoCase(text))
            return i;
    return -1;
}

bool ZeContentChoiceBinding::SetText(const ZeString& text)
{
    const int32_t index = FindEntry(text);
    return index >= 0 && WriteIndex(index);
}

ZeString ZeContentChoiceBinding::NormalizedToText(double position)
{
    if (GetCount() <= 0)
        return ZeString();
    return (*m_entries)[static_cast<size_t>(PositionToIndex(position))].content.GetText();
}

double ZeContentChoiceBinding::TextToNormalized(const ZeString& text)
{
    const int32_t index = FindEntry(text);
    const int32_t n = GetCount();
    return index > 0 && n > 1 ? static_cast<double>(index) / (n - 1) : 0.0;
}
