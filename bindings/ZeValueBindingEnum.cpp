/*
 * Ties an int32 variable to a list of names, so that controls, menus and files handle the number
 * as text. Fixed lists are rows of kTables, picked by ZeNameTableId or by word, and a row turns
 * text into an index and back. ZeValueBindingEnum works on such a row; ZeValueBindingIndex works
 * on a bare count, and ZeValueBinding_NameList adds a caller's names to it. Stepping, resetting
 * and loading write the index through m_ref and then run Validate, which pulls it back into 0 to
 * count - 1. Both families put item k of N at position k / (N - 1) and read a position back by
 * cutting 0 to 1 into N equal cells.
 */
#include "bindings/ZeValueBindingEnum.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/text/locale/ZeLanguageCodes.h"
#include "core/text/search/ZeCharacterFilter.h"
#include "core/text/search/ZeKeywordSwitch.h"
#include "core/threads/ZeThread.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeStandardIconNames.h"
#include "drawing/ZeStdBitmapNames.h"
#include "drawing/kernels/ZeBlendModes.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLKeywords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr uint8_t kValueTextFlags = 0x18;

#include "bindings/ZeNameTables.inc"

// In these arrays the place of a name is the value stored in the variable ("grayed" is 2), so
// inserting or reordering names changes what existing numbers mean, and the default indices in
// kTables must follow.
constexpr const char* kCheckboxState[] = {"off", "on", "grayed"};
constexpr const char* kHorizontalObjectLayout[] = {"Left", "Center", "Right"};
constexpr const char* kVerticalObjectLayout[] = {"Top", "Center", "Bottom"};
constexpr const char* kCaptionType[] = {"none", "small", "normal", "large"};
constexpr const char* kModalValue[] = {"none", "ok", "cancel", "yes", "no"};
constexpr const char* kStdColor[] = {"text", "shape", "red", "green", "blue"};
constexpr const char* kStdCursor[] = {"arrow",     "wait", "cross", "ibeam",   "link",    "no",     "pen", "eraser",
                                      "selection", "move", "size",  "arrowud", "arrowlr", "hollow", "",    ""};
constexpr const char* kControlType[] = {"empty",      "nobackground", "window",   "panel",    "control",
                                        "display",    "editor",       "static",   "button",   "captionbutton",
                                        "checkbox",   "tracker",      "vtracker", "rotator",  "knob",
                                        "hscrollbar", "vscrollbar",   "edit",     "switcher", "value",
                                        "selector",   "progressbar",  "tabset",   "menu",     "menubar"};
// The index is the horizontal choice plus four times the vertical one: "right,bottom" is 2 + 4 x 2
// = 10. The entries at 3 and 7 keep that spacing, so they cannot be removed without shifting the
// rows after them.
constexpr const char* kAlignmentWords[] = {"center,center", "left,center", "right,center", "yyy",
                                           "center,top",    "left,top",    "right,top",    "xxx",
                                           "center,bottom", "left,bottom", "right,bottom"};
constexpr const char* kSyncModes[] = {
    "Off", "Straight", "Straight & Triplets (4)", "Straight & Triplets (8)", "Straight & Triplets (16)", "1/16",
    "1/8", "1/4"};
constexpr const char* kNoteLengths[] = {"Off",   "32",   "32 T",   "16",   "16 T",   "8",     "8 T",   "4",     "4 T",
                                        "2",     "2 T",  "1",      "1 T",  "1/2",    "1/2 T", "1/4",   "1/4 T", "1/8",
                                        "1/8 T", "1/16", "1/16 T", "1/32", "1/32 T", "1/64",  "1/64 T"};
constexpr const char* kPitchDetectionModes[] = {"Quick", "Accurate by detection", "Accurate by pitch"};
constexpr const char* kHarmonicModes[] = {"Normal", "Harmonics"};
constexpr const char* kTunerPitchDetection[] = {"Robust", "Spectrum", "Loudest frequency"};
constexpr const char* kEnvelopeMenuMode[] = {"Normal", "Drawing", "Bells"};
constexpr const char* kAxisScale[] = {"None",  "Percents", "-100% to 100%", "dB",      "dB exp",
                                      "-80dB", "-40dB",    "EBU +9",        "EBU +18", "EBU +27"};
constexpr const char* kBrightnessMode[] = {"Full brightness", "Linear brightness", "Brightness only saturated",
                                           "Stretch"};

// One keyword switch per name array, built on its first lookup.
template <auto& Names> int32_t FindIn(const ZeString& text)
{
    // The static belongs to the instantiation, so each array gets its own switch, and two tables
    // naming the same array share one. The language makes its first construction safe when several
    // threads arrive together.
    static ZeKeywordSwitch<static_cast<int>(std::size(Names))> s_switch(Names);
    return s_switch.Find(text);
}

template <auto& Names> constexpr int32_t SizeOf()
{
    return static_cast<int32_t>(std::size(Names));
}

// word, names, steps, names held, default, miss index, lookup
#define ZE_TABLE(word, names, def, miss)                                                                               \
    {                                                                                                                  \
        word, names, SizeOf<names>(), SizeOf<names>(), def, miss, &FindIn<names>                                       \
    }
// GetNameTable indexes this array with the id, so the rows must stand in the order of
// ZeNameTableId. Rows with a null word are reachable by id only. kPitchDetectionModes appears
// twice because the miss index differs: unknown text gives item 0 in one row and item 2 in the
// other.
const ZeNameTable kTables[] = {
    ZE_TABLE("checkboxstate", kCheckboxState, 0, 0),
    ZE_TABLE("horizontalobjectlayout", kHorizontalObjectLayout, 1, 0),
    ZE_TABLE("verticalobjectlayout", kVerticalObjectLayout, 1, 0),
    ZE_TABLE("captiontype", kCaptionType, 0, 0),
    ZE_TABLE("modalvalue", kModalValue, 0, 0),
    ZE_TABLE("stdbitmap", kZeStdBitmapNames, 0, 0),
    ZE_TABLE("stdcolor", kStdColor, 1, 0),
    ZE_TABLE("threadpriority", ZeThread::kPriorityNames, ZeThread::kNormalPriority, 0),
    ZE_TABLE("stdfont", kZeStdFontNames, 0, 0),
    ZE_TABLE("stdcursor", kStdCursor, 0, 0),
    ZE_TABLE("controltype", kControlType, 2, 0),
    ZE_TABLE("stdicon", ZeStandardIconNames, 0, 0),
    ZE_TABLE("language", ZeLanguageCodes::kNames, ZeLanguageCodes::kEnglish, 0),
    ZE_TABLE("country", kCountry, 0, 0),
    ZE_TABLE(nullptr, kAlignmentWords, 0, 0),
    ZE_TABLE(nullptr, kSyncModes, 0, 0),
    ZE_TABLE(nullptr, kNoteLengths, 0, 0),
    ZE_TABLE(nullptr, kPitchDetectionModes, 0, 0),
    ZE_TABLE(nullptr, kHarmonicModes, 0, 0),
    ZE_TABLE(nullptr, kPitchDetectionModes, 0, 2),
    ZE_TABLE(nullptr, kTunerPitchDetection, 0, 0),
    ZE_TABLE(nullptr, kEnvelopeMenuMode, 0, 0),
    ZE_TABLE(nullptr, kAxisScale, 0, 0),
    ZE_TABLE(nullptr, kBlendModeNames, 0, 0),
    // The fourth brightness name is shown for the value 3 but is not one of the steps.
    {nullptr, kBrightnessMode, 3, 4, 0, 0, &FindIn<kBrightnessMode>},
    ZE_TABLE(nullptr, kZeInversionNames, 0, 0),
    ZE_TABLE(nullptr, kZeCornerTypeNames, 0, 0),
    ZE_TABLE(nullptr, kZeGradientTypeNames, 0, 0),
    ZE_TABLE(nullptr, kZeStdFontNames, 0, 0),
};
#undef ZE_TABLE
// Catches an id added without its row, or the reverse. It compares counts only, so two swapped
// rows still compile.
static_assert(std::size(kTables) == static_cast<size_t>(ZeNameTableId::Count), "one table per id");

// Leaves out untouched and returns false when the attribute is missing. HasAttribute has to come
// first, as GetAttribute takes no name of its own.
bool ReadAttributeText(ZeXMLElement& element, const ZeHashedString& name, ZeString& out)
{
    if (!element.HasAttribute(name))
        return false;
    out = element.GetAttribute().ToString();
    return true;
}
} // namespace

// ================================================================================================
// Name tables
// ================================================================================================

int32_t ZeNameTable::Lookup(const ZeString& text) const
{
    // Empty text is a miss and is not searched for.
    if (text.IsEmpty())
        return missIndex;
    // For the brightness table, "Stretch" is found at 3, but its count is 3, so the result is the
    // miss index 0.
    const int32_t index = find(text);
    // A name past the stepped items (a shown-only name) is not a legal value to select.
    return index < 0 || index >= count ? missIndex : index;
}

// The limit is nameCount, not count, so that shown-only names can be read too: index 3 of the
// brightness table gives "Stretch". An index outside the names gives an empty string.
ZeString ZeNameTable::NameAt(int32_t index) const
{
    if (index < 0 || index >= nameCount)
        return ZeString();
    return ZeString::Borrow(names[index]);
}

// The id is used as an index without a check, so it must be below ZeNameTableId::Count.
const ZeNameTable& GetNameTable(ZeNameTableId id) noexcept
{
    return kTables[static_cast<int32_t>(id)];
}

// Compares without regard to case and returns null when no row has the word. The result points
// into the static table, so the caller does not own it.
const ZeNameTable* FindNameTableByWord(const ZeString& word)
{
    for (const ZeNameTable& table : kTables)
        if (table.word != nullptr && word.EqualsNoCase(ZeString::Borrow(table.word)))
            return &table;
    return nullptr;
}

// A miss comes back as the table's miss index, so the caller cannot tell unknown text from the
// name at that index.
int32_t LookupName(ZeNameTableId id, const ZeString& text)
{
    return GetNameTable(id).Lookup(text);
}
int32_t AxisScaleFromName(const ZeString& text)
{
    return LookupName(ZeNameTableId::AxisScale, text);
}
int32_t PitchDetectionModeFromName(const ZeString& text)
{
    return LookupName(ZeNameTableId::PitchDetectionMode, text);
}

// ================================================================================================
// ZeValueBindingEnum
// ================================================================================================

ZeValueBindingEnum::ZeValueBindingEnum(const ZeValueRef<int32_t>& ref, const ZeNameTable& table)
    : m_table(table)
    , m_ref(ref)
    , m_default(table.defaultIndex)
{
    m_discrete = true;
    // Runs this class's own Validate, even when a derived class is being built, and may write to
    // the caller's variable if it holds an index outside the items. The default comes from the
    // table, not from the variable.
    Validate();
}

ZeValueBindingEnum::ZeValueBindingEnum(const ZeValueRef<int32_t>& ref, ZeNameTableId id)
    : ZeValueBindingEnum(ref, GetNameTable(id))
{
}

// Files hold the name and not the number. Saved text therefore survives a reordering of the table,
// but a renamed item reads back as the miss index.
ZeString ZeValueBindingEnum::GetValueString()
{
    return GetValueText();
}
ZeString ZeValueBindingEnum::GetText()
{
    return GetValueText();
}

ZeString ZeValueBindingEnum::GetValueText()
{
    const int32_t value = *m_ref.target;
    // A shown-only name past the steps is shown as it is; any other value outside the items shows
    // its nearest item instead of reading outside the table.
    if (value >= 0 && value < m_table.nameCount)
        return m_table.NameAt(value);
    // The variable can be changed from outside between validations, hence the clamp on reading. In
    // the brightness table 3 still shows its own name, while 7 shows item 2.
    return m_table.NameAt(std::clamp(value, 0, m_table.count - 1));
}

void ZeValueBindingEnum::SetValueString(const ZeString& text)
{
    SetText(text);
    Validate();
}

// Does not check the index; callers pass a legal one or validate afterwards. Set runs even for an
// equal value, because it also marks the variable as assigned.
bool ZeValueBindingEnum::WriteIndex(int32_t index)
{
    const bool changed = *m_ref.target != index;
    m_ref.Set(index);
    return changed;
}

bool ZeValueBindingEnum::ResetToDefault()
{
    const int32_t before = *m_ref.target;
    m_ref.Set(m_default);
    Validate();
    // Compared after Validate, so the answer describes the value that finally stands, even if the
    // default itself had to be clamped.
    return *m_ref.target != before;
}

bool ZeValueBindingEnum::IsDefault()
{
    return *m_ref.target == m_default;
}

// The default is read before the value, so that an explicit value wins over it. With the colour
// names, default "red" and value "blue" give default 2 and value 4; value "blue" alone makes both
// 4; default "red" alone makes both 2. With neither attribute the default stays and the variable
// is only validated.
void ZeValueBindingEnum::Load(ZeXMLElement& element)
{
    ZeValueBinding::Load(element);
    ZeString text;
    const bool hasDefault = ReadAttributeText(element, "default", text);
    if (hasDefault)
    {
        m_default = m_table.Lookup(text);
        m_ref.Set(m_default);
    }
    if (ReadAttributeText(element, "value", text))
    {
        m_ref.Set(m_table.Lookup(text));
        if (!hasDefault)
            m_default = *m_ref.target;
    }
    Validate();
}

const ZeCharacterFilter& ZeValueBindingEnum::GetInputFilter()
{
    return ZeCharacterFilter::AnyCharacter();
}

// Unknown text is not refused: it selects the table's miss item, and the result is true if that
// moves the value.
bool ZeValueBindingEnum::SetText(const ZeString& text)
{
    return WriteIndex(m_table.Lookup(text));
}

// The limit is count, so a shown-only index is not kept: 3 in the brightness table becomes 2. The
// assigned mark is set only when a correction is made.
void ZeValueBindingEnum::Validate()
{
    int32_t& value = *m_ref.target;
    if (value < 0)
    {
        value = 0;
        m_ref.assigned = true;
    }
    if (value > m_table.count - 1)
    {
        value = m_table.count - 1;
        m_ref.assigned = true;
    }
}

bool ZeValueBindingEnum::StepBy(int32_t delta, int32_t)
{
    const int32_t before = *m_ref.target;
    // The sum is formed in 64 bits so that a large delta cannot overflow. Clamping to one place
    // beyond either end fits it back into 32 bits, and Validate then stops it at the last item
    // instead of wrapping: with 5 items, 3 + 10 = 13 becomes 5, then 4.
    m_ref.Set(static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(before) + delta, -1, m_table.count)));
    Validate();
    return *m_ref.target != before;
}

bool ZeValueBindingEnum::StepByWheel(int32_t notches)
{
    // Four notches count as one item, but any movement gives at least one: 3 moves by 1, 9 by 2,
    // -9 by -2. Zero notches still give a magnitude of 1, which the sign of 0 cancels.
    const int32_t magnitude = std::max(1, std::abs(notches / 4));
    const int32_t sign = notches > 0 ? 1 : (notches < 0 ? -1 : 0);
    return StepBy(sign * magnitude, 0);
}

double ZeValueBindingEnum::GetNormalized()
{
    // A single item has no spread, and count - 1 would divide by zero.
    if (m_table.count <= 1)
        return 0.0;
    const int32_t index = std::clamp(*m_ref.target, 0, m_table.count - 1);
    return static_cast<double>(index) / (m_table.count - 1);
}

double ZeValueBindingEnum::GetNormalizedQuantized()
{
    return GetNormalized();
}

// Inverse of GetNormalized. With 5 items, index 3 lies at 0.75, and 0.75 x 5 - 0.5 = 3.25 rounds
// back to 3. With 4 items, position 1 gives 3.5, which rounds to 4 and is held at 3.
int32_t ZeValueBindingEnum::PositionToIndex(double position) const noexcept
{
    // One fused multiply-add, rounded once: a position a hair above k / N (as a control gives for
    // the border between two items) then lands on the item above, whatever the compiler contracts.
    const double index = std::rint(std::fma(position, static_cast<double>(m_table.count), -0.5));
    // Written as a negated comparison so that NaN also ends at item 0 and never reaches the
    // integer cast.
    if (!(index >= 0.0))
        return 0;
    return index > m_table.count - 1 ? m_table.count - 1 : static_cast<int32_t>(index);
}

bool ZeValueBindingEnum::SetNormalized(double position)
{
    const bool changed = WriteIndex(PositionToIndex(position));
    Validate();
    return changed;
}

ZeString ZeValueBindingEnum::NormalizedToText(double position)
{
    return m_table.NameAt(PositionToIndex(position));
}

// Unknown text gives the position of the miss item: a table of 3 names with miss index 2 answers
// 1.0.
double ZeValueBindingEnum::TextToNormalized(const ZeString& text)
{
    if (m_table.count <= 1)
        return 0.0;
    return static_cast<double>(m_table.Lookup(text)) / (m_table.count - 1);
}

int32_t ZeValueBindingEnum::GetCount()
{
    return m_table.count;
}

ZeContentPtr ZeValueBindingEnum::GetItemContent(int32_t index)
{
    return ZeContentPtr(m_table.NameAt(index), kValueTextFlags);
}

// Writes the index as given, without clamping, so the caller must keep it within 0 to count - 1.
bool ZeValueBindingEnum::SetIndex(int32_t index)
{
    return WriteIndex(index);
}

// ================================================================================================
// ZeValueBindingIndex and the name list
// ================================================================================================

ZeValueBindingIndex::ZeValueBindingIndex(const ZeValueRef<int32_t>& ref, int32_t count)
    : m_count(count)
    , m_default(0)
    , m_ref(ref)
{
    // The starting value, once clamped, becomes the default: a variable holding 9 with 5 items is
    // set to 4, and resetting later returns to 4. The variable is written only if clamping changed
    // it, but it counts as assigned either way. A count of 0 or less gives 0.
    const int32_t before = *m_ref.target;
    const int32_t clamped = count <= 0 ? 0 : std::clamp(before, 0, count - 1);
    if (clamped != before)
        *m_ref.target = clamped;
    m_ref.assigned = true;
    m_default = clamped;
    m_discrete = true;
}

bool ZeValueBindingIndex::WriteIndex(int32_t index)
{
    const bool changed = *m_ref.target != index;
    m_ref.Set(index);
    return changed;
}

bool ZeValueBindingIndex::ResetToDefault()
{
    const int32_t before = *m_ref.target;
    m_ref.Set(m_default);
    Validate();
    return *m_ref.target != before;
}

bool ZeValueBindingIndex::IsDefault()
{
    return *m_ref.target == m_default;
}

bool ZeValueBindingIndex::StepBy(int32_t delta, int32_t)
{
    const int32_t before = *m_ref.target;
    // An empty list is covered too: with count 0 the sum is held within -1 to 0, and Validate
    // turns either into 0.
    m_ref.Set(static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(before) + delta, -1, m_count)));
    Validate();
    return *m_ref.target != before;
}

bool ZeValueBindingIndex::StepByWheel(int32_t notches)
{
    const int32_t magnitude = std::max(1, std::abs(notches / 4));
    const int32_t sign = notches > 0 ? 1 : (notches < 0 ? -1 : 0);
    return StepBy(sign * magnitude, 0);
}

void ZeValueBindingIndex::Validate()
{
    int32_t& value = *m_ref.target;
    // An empty list has no legal item, so the value is fixed at 0. The assigned mark is set only
    // when that changes something.
    if (m_count <= 0 || value < 0)
    {
        if (value != 0)
            m_ref.assigned = true;
        value = 0;
    }
    else if (value >= m_count)
    {
        value = m_count - 1;
        m_ref.assigned = true;
    }
}

double ZeValueBindingIndex::GetNormalized()
{
    if (m_count <= 1)
        return 0.0;
    return static_cast<double>(std::clamp(*m_ref.target, 0, m_count - 1)) / (m_count - 1);
}

int32_t ZeValueBindingIndex::PositionToIndex(double position) const noexcept
{
    // Without this exit an empty list would reach the upper limit below and return -1.
    if (m_count <= 1)
        return 0;
    const double index = std::rint(position * m_count - 0.5);
    if (!(index >= 0.0))
        return 0;
    return index > m_count - 1 ? m_count - 1 : static_cast<int32_t>(index);
}

bool ZeValueBindingIndex::SetNormalized(double position)
{
    const bool changed = WriteIndex(PositionToIndex(position));
    Validate();
    return changed;
}

int32_t ZeValueBindingIndex::GetCount()
{
    return m_count;
}

bool ZeValueBindingIndex::SetIndex(int32_t index)
{
    return WriteIndex(index);
}

// Only the pointer to the names is kept, so the array must hold at least count entries and outlive
// the binding.
ZeValueBinding_NameList::ZeValueBinding_NameList(const ZeValueRef<int32_t>& ref, const char* const* names,
                                                 int32_t count)
    : ZeValueBindingIndex(ref, count)
    , m_names(names)
{
}

ZeString ZeValueBinding_NameList::NameAt(int32_t index) const
{
    if (m_names == nullptr || index < 0 || index >= m_count)
        return ZeString();
    return ZeString::Borrow(m_names[index]);
}

// Ignores case and returns the first match, or -1 for no match or a null array. If two items share
// a name, the later one cannot be reached by text: its saved name reads back as the earlier index.
int32_t ZeValueBinding_NameList::Find(const ZeString& text) const
{
    for (int32_t i = 0; i < m_count && m_names != nullptr; ++i)
        if (text.EqualsNoCase(ZeString::Borrow(m_names[i])))
            return i;
    return -1;
}

ZeString ZeValueBinding_NameList::GetValueString()
{
    return GetValueText();
}

ZeString ZeValueBinding_NameList::GetValueText()
{
    // std::clamp needs its upper bound at or above the lower one, which count - 1 is not for an
    // empty list.
    if (m_count <= 0)
        return ZeString();
    return NameAt(std::clamp(*m_ref.target, 0, m_count - 1));
}

// Unlike the table binding, unknown text leaves the variable as it was. False therefore means
// either no match or a name that was already selected.
bool ZeValueBinding_NameList::SetText(const ZeString& text)
{
    const int32_t index = Find(text);
    if (index < 0)
        return false;
    return WriteIndex(index);
}

ZeString ZeValueBinding_NameList::NormalizedToText(double position)
{
    if (m_count <= 1)
        return ZeString();
    return NameAt(PositionToIndex(position));
}

// Unknown text gives 0.0, the same answer as the first item. A match at index 3 of 5 gives 3 / 4 =
// 0.75.
double ZeValueBinding_NameList::TextToNormalized(const ZeString& text)
{
    const int32_t index = Find(text);
    if (index < 0 || m_count <= 1)
        return 0.0;
    return static_cast<double>(index) / (m_count - 1);
}

ZeContentPtr ZeValueBinding_NameList::GetItemContent(int32_t index)
{
    return ZeContentPtr(NameAt(index), kValueTextFlags);
}
