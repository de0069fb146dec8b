// Named-item bindings: the fixed name tables of layout and preset files, their case-insensitive
// lookup, the bindings that show and store an item by its name, and the index bindings of item lists.
#pragma once

#include "bindings/ZeValueBinding.h"

/// A constant table of item names in index order with its lookup from name to index.
struct ZeNameTable
{
    /// The layout word that creates a binding over the table; null for tables without one.
    const char* word;
    const char* const* names;
    /// Number of items the binding steps through.
    int32_t count;
    /// Number of names held (at least count; a name past count is shown but never stepped to).
    int32_t nameCount;
    int32_t defaultIndex;
    /// The index an empty text or a name outside the table selects.
    int32_t missIndex;
    /// The index of the name equal to the text ignoring case and accents, or -1 (built on first use).
    int32_t (*find)(const ZeString& text);

    /// The index for a text: its name's index, or missIndex for an empty or unknown text.
    int32_t Lookup(const ZeString& text) const;
    /// The name at index; the empty text for an index outside the names.
    ZeString NameAt(int32_t index) const;
};

/// Every name table, by what it names.
enum class ZeNameTableId : int32_t
{
    CheckboxState,
    HorizontalObjectLayout,
    VerticalObjectLayout,
    CaptionType,
    ModalValue,
    StdBitmap,
    StdColor,
    ThreadPriority,
    StdFont,
    StdCursor,
    ControlType,
    StdIcon,
    Language,
    Country,
    // Tables without a layout word.
    AlignmentWords,
    SyncModes,
    NoteLengths,
    PitchDetectionModes,
    HarmonicModes,
    HarmonicDetectionMode,
    PitchDetectionMode,
    EnvelopeMenuMode,
    AxisScale,
    BlendMode,
    BrightnessMode,
    Inversion,
    Shape,
    Orientation,
    FontStyle,
    Count
};

/// The table of an id.
const ZeNameTable& GetNameTable(ZeNameTableId id) noexcept;
/// The table whose layout word is word (ignoring case), or null.
const ZeNameTable* FindNameTableByWord(const ZeString& word);
/// Index of a name in a table; an empty or unknown text gives the table's miss index.
int32_t LookupName(ZeNameTableId id, const ZeString& text);
/// The graph axis scales ("None", "Percents", ..., "EBU +27"); unknown gives 0.
int32_t AxisScaleFromName(const ZeString& text);
/// The pitch detection modes of the tuner ("Robust", "Spectrum", "Loudest frequency"); unknown gives 0.
int32_t PitchDetectionModeFromName(const ZeString& text);

/// An int variable holding the index of one item of a name table, shown, typed and stored by name.
/// Values written from outside the binding are clamped by Validate; texts are only ever read at an
/// index inside the table.
class ZeValueBindingEnum : public ZeValueBinding
{
public:
    /// Binds the variable; the default is the table's default. The value is validated.
    ZeValueBindingEnum(const ZeValueRef<int32_t>& ref, const ZeNameTable& table);
    ZeValueBindingEnum(const ZeValueRef<int32_t>& ref, ZeNameTableId id);

    ZeString GetValueString() override;
    ZeString GetText() override;
    ZeString GetValueText() override;
    void SetValueString(const ZeString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() override;
    /// Reads "id", then "default" and "value" as names, then validates.
    void Load(ZeXMLElement& element) override;
    const ZeCharacterFilter& GetInputFilter() override;
    bool SetText(const ZeString& text) override;
    void Validate() override;
    bool StepBy(int32_t delta, int32_t accelerationShift) override;
    bool StepByWheel(int32_t notches) override;
    double GetNormalized() override;
    double GetNormalizedQuantized() override;
    bool SetNormalized(double position) override;
    ZeString NormalizedToText(double position) override;
    double TextToNormalized(const ZeString& text) override;
    int32_t GetCount() override;
    ZeContentPtr GetItemContent(int32_t index) override;
    /// Writes the index as given (callers pass 0 .. count - 1); no validation.
    bool SetIndex(int32_t index) override;

    int32_t GetValue() const noexcept { return *m_ref.target; }
    int32_t GetDefault() const noexcept { return m_default; }
    bool IsAssigned() const noexcept { return m_ref.assigned; }
    const ZeNameTable& GetTable() const noexcept { return m_table; }

protected:
    /// The item of a position: rint(x x N - 0.5) limited to 0 .. N - 1.
    int32_t PositionToIndex(double position) const noexcept;
    bool WriteIndex(int32_t index);

    const ZeNameTable& m_table;
    ZeValueRef<int32_t> m_ref;
    int32_t m_default;
};

/// An index over a count of positions whose names another object provides.
class ZeValueBindingIndex : public ZeValueBinding
{
public:
    /// The value is clamped to 0 .. count - 1 and becomes the default.
    ZeValueBindingIndex(const ZeValueRef<int32_t>& ref, int32_t count);

    bool ResetToDefault() override;
    bool IsDefault() override;
    bool StepBy(int32_t delta, int32_t accelerationShift) override;
    bool StepByWheel(int32_t notches) override;
    void Validate() override;
    double GetNormalized() override;
    bool SetNormalized(double position) override;
    int32_t GetCount() override;
    bool SetIndex(int32_t index) override;

    int32_t GetValue() const noexcept { return *m_ref.target; }

protected:
    int32_t PositionToIndex(double position) const noexcept;
    bool WriteIndex(int32_t index);

    int32_t m_count;
    int32_t m_default;
    ZeValueRef<int32_t> m_ref;
};

/// An index binding over an owner's array of names (choice parameters). The array is borrowed and
/// must hold count texts for the binding's life.
class ZeValueBinding_NameList : public ZeValueBindingIndex
{
public:
    ZeValueBinding_NameList(const ZeValueRef<int32_t>& ref, const char* const* names, int32_t count);

    ZeString GetValueString() override;
    ZeString GetValueText() override;
    /// Case-insensitive search; no match keeps the value and returns false.
    bool SetText(const ZeString& text) override;
    ZeString NormalizedToText(double position) override;
    double TextToNormalized(const ZeString& text) override;
    ZeContentPtr GetItemContent(int32_t index) override;

private:
    int32_t Find(const ZeString& text) const;
    ZeString NameAt(int32_t index) const;

    const char* const* m_names;
};

/// The fixed choice bindings of the editors; each is a named-item binding over its table.
#define ZE_CHOICE_BINDING(Class, Table)                                                                                \
    class Class final : public ZeValueBindingEnum                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Class(const ZeValueRef<int32_t>& ref)                                                                 \
            : ZeValueBindingEnum(ref, ZeNameTableId::Table)                                                            \
        {                                                                                                              \
        }                                                                                                              \
    };
ZE_CHOICE_BINDING(ZeValueBinding_HarmonicDetectionMode, HarmonicDetectionMode)
ZE_CHOICE_BINDING(ZeValueBinding_PitchDetectionMode, PitchDetectionMode)
ZE_CHOICE_BINDING(ZeValueBinding_TempoSync, NoteLengths)
ZE_CHOICE_BINDING(ZeValueBinding_EnvelopeMenuMode, EnvelopeMenuMode)
ZE_CHOICE_BINDING(ZeValueBinding_BlendMode, BlendMode)
ZE_CHOICE_BINDING(ZeValueBinding_BrightnessMode, BrightnessMode)
ZE_CHOICE_BINDING(ZeValueBinding_Inversion, Inversion)
ZE_CHOICE_BINDING(ZeValueBinding_Shape, Shape)
ZE_CHOICE_BINDING(ZeValueBinding_Orientation, Orientation)
ZE_CHOICE_BINDING(ZeValueBinding_FontStyle, FontStyle)
#undef ZE_CHOICE_BINDING
