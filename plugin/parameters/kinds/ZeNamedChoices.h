// Enumerated plug-in settings kept by name: their name lists, the parse functions that turn a stored
// or typed name back into the enumerator, and the choice bindings of the feature editors.
#pragma once

#include "bindings/ZeValueBindingEnum.h"
#include "drawing/ZeContent.h"

#include <cstdint>
#include <vector>

// ---- Name lists (entry i names enumerator i) and their tables ----
//
// Every table below looks names up case-insensitively over the whole text (accented Latin letters
// folded to their base letters); an empty text or a text outside the list gives the table's fallback
// (its missIndex, also its default). Digits are no names: "2" gives the fallback as well. The keyword
// switch behind each table is built once, on the first non-empty lookup, and is then read-only, so
// the tables and the parse functions may be used from any thread.

#define ZE_NAMED_CHOICE_LISTS(M)                                                                                       \
    M(CrossoverMode, 8, 3)                                                                                             \
    M(CrossoverType, 14, 0)                                                                                            \
    M(MIDIAction, 7, 0)                                                                                                \
    M(EnvelopeMode, 2, 0)                                                                                              \
    M(FollowerMode, 4, 0)                                                                                              \
    M(ModulatorMode, 5, 0)                                                                                             \
    M(ModulatorRandomMode, 3, 0)                                                                                       \
    M(TransientMode, 4, 0)                                                                                             \
    M(ControlStyle, 33, 0)                                                                                             \
    M(MultiParameterMode, 5, 0)                                                                                        \
    M(PanelType, 19, 0)                                                                                                \
    M(ValueMode, 10, 0)                                                                                                \
    M(NoteControllerMode, 11, 0)                                                                                       \
    M(RangeMode, 5, 4)                                                                                                 \
    M(TVOBy, 3, 0)                                                                                                     \
    M(AnalyzerChannelMode, 4, 2)                                                                                       \
    M(WindowType, 9, 2)                                                                                                \
    M(ReleaseMode, 6, 0)                                                                                               \
    M(LoudnessMode, 4, 0)                                                                                              \
    M(ChannelMode, 13, 0)                                                                                              \
    M(DifferenceMeasure, 4, 0)                                                                                         \
    M(HorizontalAlignment, 3, 1)                                                                                       \
    M(LayoutOrientation, 3, 0)                                                                                         \
    M(FontRole, 11, 2)                                                                                                 \
    M(LevelMeasure, 4, 3)                                                                                              \
    M(FrequencyScale, 2, 0)                                                                                            \
    M(CombineOperation, 5, 0)                                                                                          \
    M(LabelPosition, 8, 0)                                                                                             \
    M(SidePosition, 8, 1)

#define ZE_DECLARE_NAMED_CHOICE_LIST(Name, Count, Fallback)                                                            \
    extern const char* const k##Name##Names[Count];                                                                    \
    extern const ZeNameTable k##Name##Table;
ZE_NAMED_CHOICE_LISTS(ZE_DECLARE_NAMED_CHOICE_LIST)
#undef ZE_DECLARE_NAMED_CHOICE_LIST

// ---- Parse functions: a name to its enumerator, the list's fallback for an empty or unknown text ----

int32_t ParseCrossoverMode(const ZeString& text);       ///< "6dB/oct A" ... "120dB/oct"; fallback 3 "24dB/oct"
int32_t ParseCrossoverType(const ZeString& text);       ///< "Analog" ... "Reserved 4"; fallback 0
int32_t ParseMIDIAction(const ZeString& text);          ///< "Start single" ... "Ignore"; fallback 0
int32_t ParseEnvelopeMode(const ZeString& text);        ///< "MIDI", "Audio"; fallback 0
int32_t ParseFollowerMode(const ZeString& text);        ///< "Linear" ... "Direct"; fallback 0
int32_t ParseModulatorMode(const ZeString& text);       ///< "Normal" ... "Pitch"; fallback 0
int32_t ParseModulatorRandomMode(const ZeString& text); ///< "Smooth", "Steps", "Change on MIDI note"; fallback 0
int32_t ParseTransientMode(const ZeString& text);       ///< "Enhanced" ... "Basic (attack only)"; fallback 0
int32_t ParseControlStyle(const ZeString& text);        ///< "Normal" ... "Order big"; fallback 0
int32_t ParseMultiParameterMode(const ZeString& text);  ///< "Normal" ... "Meter"; fallback 0
int32_t ParsePanelType(const ZeString& text);           ///< "Panel 1" ... "None"; fallback 0
int32_t ParseValueMode(const ZeString& text);           ///< "Percents" ... "Expression"; fallback 0
int32_t ParseNoteControllerMode(const ZeString& text);  ///< "Key" ... "Velocity (off)"; fallback 0
int32_t ParseRangeMode(const ZeString& text);           ///< "Up and down" ... "Interval"; fallback 4 "Interval"
int32_t ParseTVOBy(const ZeString& text);               ///< "Note-on velocity", "Constant", "Length"; fallback 0
int32_t ParseAnalyzerChannelMode(const ZeString& text); ///< "Left", "Right", "Mix", "Left and right"; fallback 2
int32_t ParseWindowType(const ZeString& text);          ///< "Rectangular" ... "Kaiser"; fallback 2 "Hann"
int32_t ParseReleaseMode(const ZeString& text);         ///< "Manual" ... "Opto"; fallback 0

int32_t NameToLoudnessMode(const ZeString& text);        ///< "Momentary" ... "Integrated"; default 0
int32_t NameToChannelMode(const ZeString& text);         ///< "Left + Right" ... "Ambisonics"; default 0
int32_t NameToDifferenceMeasure(const ZeString& text);   ///< "Peak-level difference" ... "Correlation"; default 0
int32_t NameToHorizontalAlignment(const ZeString& text); ///< "Left", "Center", "Right"; default 1
int32_t NameToOrientation(const ZeString& text);         ///< "Auto", "Horizontal", "Vertical"; default 0
int32_t NameToFontRole(const ZeString& text);            ///< "Title" ... "Misc 3"; default 2 "Parameter 1"
int32_t NameToLevelMeasure(const ZeString& text);        ///< "None" ... "Powered peak level"; default 3
int32_t NameToFrequencyScale(const ZeString& text);      ///< "Off", "Linear frequency"; default 0
int32_t NameToCombineOperation(const ZeString& text);    ///< "Mul", "Add", "Sub", "Max", "Min"; default 0
int32_t NameToWindowFunction(const ZeString& text);      ///< as ParseWindowType
int32_t NameToAnalyzerChannel(const ZeString& text);     ///< as ParseAnalyzerChannelMode
int32_t NameToLabelPosition(const ZeString& text);       ///< "Center" ... "Below knob"; default 0
int32_t NameToSidePosition(const ZeString& text);        ///< "Top" ... "Right-bottom"; default 1

/// The name of enumerator value of a table, the value clamped into the list first (never past it).
ZeString NameOfChoice(const ZeNameTable& table, int32_t value);

// ---- Choice bindings ----

/// A choice binding over one named list: an int variable holding an enumerator 0 .. N - 1, shown by
/// its name, typed and loaded from layouts by name ("default" and "value" are names; a name outside
/// the list gives the fallback), positioned at value / (N - 1) and selected from a position x as
/// rint(x N - 0.5) clamped into the list. The table is borrowed and lives as long as the program.
/// Threads: as the editor that owns it (GUI thread).
class ZeNamedChoiceBinding : public ZeValueBindingEnum
{
public:
    /// Binds the variable (or the binding's own storage) and clamps it into the list.
    ZeNamedChoiceBinding(const ZeValueRef<int32_t>& ref, const ZeNameTable& table);

    /// The enumerator a name gives, as a number (not a position).
    double TextToNormalized(const ZeString& text) override;
};

#define ZE_NAMED_CHOICE_BINDINGS(M)                                                                                    \
    M(ZeValueBinding_NoteControllerMode, NoteControllerMode)                                                           \
    M(ZeValueBinding_AnalyzerChannel, AnalyzerChannelMode)                                                             \
    M(ZeValueBinding_VelocitySource, TVOBy)                                                                            \
    M(ZeValueBinding_TriggerSource, EnvelopeMode)                                                                      \
    M(ZeValueBinding_TriggerAction, MIDIAction)                                                                        \
    M(ZeValueBinding_Curve, FollowerMode)                                                                              \
    M(ZeValueBinding_DetectorMode, TransientMode)                                                                      \
    M(ZeValueBinding_UpdateMode, ModulatorRandomMode)                                                                  \
    M(ZeValueBinding_ReleaseMode, ReleaseMode)                                                                         \
    M(ZeValueBinding_AnalyzerWindow, WindowType)                                                                       \
    M(ZeValueBinding_ValueDisplay, ValueMode)                                                                          \
    M(ZeValueBinding_PanelStyle, PanelType)                                                                            \
    M(ZeValueBinding_ControlStyle, ControlStyle)                                                                       \
    M(ZeValueBinding_ComparisonMode, DifferenceMeasure)                                                                \
    M(ZeValueBinding_LevelCompensation, LevelMeasure)                                                                  \
    M(ZeValueBinding_Alignment, HorizontalAlignment)                                                                   \
    M(ZeValueBinding_TextStyleRole, FontRole)                                                                          \
    M(ZeValueBinding_SliderDirection, LayoutOrientation)                                                               \
    M(ZeValueBinding_KnobUnitsPosition, LabelPosition)                                                                 \
    M(ZeValueBinding_EdgePosition, SidePosition)                                                                       \
    M(ZeValueBinding_ModulationDomain, FrequencyScale)                                                                 \
    M(ZeValueBinding_ModulationOperation, CombineOperation)

#define ZE_DECLARE_NAMED_CHOICE_BINDING(Class, List)                                                                   \
    class Class final : public ZeNamedChoiceBinding                                                                    \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Class(const ZeValueRef<int32_t>& ref)                                                                 \
            : ZeNamedChoiceBinding(ref, k##List##Table)                                                                \
        {                                                                                                              \
        }                                                                                                              \
    };
ZE_NAMED_CHOICE_BINDINGS(ZE_DECLARE_NAMED_CHOICE_BINDING)
#undef ZE_DECLARE_NAMED_CHOICE_BINDING

/// The range-mode binding ("Up and down" ... "Interval"): id "value", default 4 "Interval".
class ZeValueBinding_IntChoice5 final : public ZeNamedChoiceBinding
{
public:
    explicit ZeValueBinding_IntChoice5(const ZeValueRef<int32_t>& ref);
};

/// The note-action binding ("Start single" ... "Ignore"): id "value"; the default is the creator's,
/// an unknown name gives 0 "Start single".
class ZeValueBinding_IntChoice7 final : public ZeNamedChoiceBinding
{
public:
    ZeValueBinding_IntChoice7(const ZeValueRef<int32_t>& ref, int32_t defaultIndex);
};

/// An index over a list of content items, shown by the item's text (the multiparameter editor's
/// lists). The items are shared (reference counted) with whoever built the list.
class ZeValueBinding_ChoiceList : public ZeValueBindingIndex
{
public:
    ZeValueBinding_ChoiceList(const ZeValueRef<int32_t>& ref, std::vector<ZeContentPtr> items);
    ~ZeValueBinding_ChoiceList() override;

    /// The current item's text; the empty text when there are no items.
    ZeString GetValueText() override;
    ZeString GetValueString() override;
    /// The item at rint(x n - 0.5) clamped into the list; a null content when there are no items.
    ZeContentPtr NormalizedToContent(double position) override;
    ZeString NormalizedToText(double position) override;
    ZeContentPtr GetItemContent(int32_t index) override;
    /// Selects the first item whose text equals text ignoring case; false when none does or when it
    /// is the selected item already (the value still counts as set then).
    bool SetText(const ZeString& text) override;
    /// The position i / (n - 1) of the first item named text; 0 when none is (or n is 1).
    double TextToNormalized(const ZeString& text) override;

private:
    int32_t FindItem(const ZeString& text) const;

    std::vector<ZeContentPtr> m_items;
};

/// One choice of a ZeContentChoiceBinding: the content it shows, shared with whoever stored it.
struct ZeContentChoiceEntry
{
    ZeContentPtr content;
};

/// An index whose choices show contents stored elsewhere: an enable value and an array of
/// entries, both borrowed (they must outlive the binding). The choices follow the array as it
/// grows or shrinks; while the enable value is off, or without entries, the current choice shows
/// a new empty content. GUI thread.
class ZeContentChoiceBinding : public ZeValueBindingIndex
{
public:
    ZeContentChoiceBinding(const ZeValueRef<int32_t>& ref, const bool* enabled,
                           const std::vector<ZeContentChoiceEntry>* entries);
    ~ZeContentChoiceBinding() override;

    /// The shared content of the current entry, or a new empty content (see the class).
    ZeContentPtr GetContent() override;
    /// The shared content of entry index; no content for an index outside the array.
    ZeContentPtr GetItemContent(int32_t index) override;
    /// The number of entries (0 without an array).
    int32_t GetCount() override;
    ZeString GetValueText() override;
    ZeString GetValueString() override;
    /// Selects the first entry whose text equals text ignoring case; false when none does.
    bool SetText(const ZeString& text) override;
    ZeString NormalizedToText(double position) override;
    double TextToNormalized(const ZeString& text) override;

private:
    int32_t EntryCount() const noexcept;
    int32_t FindEntry(const ZeString& text) const;

    const bool* m_enabled;
    const std::vector<ZeContentChoiceEntry>* m_entries;
};

/// The bank choice of a multiparameter in "Banks" mode: one item per bank in bank order, the bound
/// int being the bank index; a typed bank name selects its bank (the item-text lookup of the list).
class ZeBankNameBinding final : public ZeValueBinding_ChoiceList
{
public:
    /// One item per bank from its name: a name beginning with '~' is STML (the rest of the name),
    /// an empty name an empty item, any other name a plain text item.
    ZeBankNameBinding(const ZeValueRef<int32_t>& ref, const std::vector<ZeString>& bankNames);
    /// The item of one bank name, as the constructor makes it.
    static ZeContentPtr MakeBankItem(const ZeString& name);
};
