// ZeValueBinding: the link between one typed variable and the controls, menus and files that edit it;
// the value reference record and the numeric range bindings over int16, int32, int64, float and double.
#pragma once

#include "core/ZeObject.h"
#include "core/text/ZeString.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>

class ZeCharacterFilter;
class ZeContentPtr;
class ZeControl;
class ZeXMLElement;
struct ZeStoreContext;

/// The record through which a caller hands a variable to a binding: either an outside variable
/// (target points elsewhere) or storage of its own (target points at value). Copying keeps an outside
/// target and re-points an own target at the copy's own value, so a record never points into another.
template <typename T> struct ZeValueRef
{
    T value{};
    T* target;
    bool assigned = false;

    /// Own storage, not assigned (value 0).
    ZeValueRef() noexcept
        : target(&value)
    {
    }
    /// Own storage holding initial, assigned.
    explicit ZeValueRef(T initial) noexcept
        : value(initial)
        , target(&value)
        , assigned(true)
    {
    }
    /// The outside variable; the binding reads and writes it in place.
    explicit ZeValueRef(T* outside) noexcept
        : target(outside != nullptr ? outside : &value)
    {
    }

    ZeValueRef(const ZeValueRef& other) noexcept
        : target(&value)
        , assigned(other.assigned)
    {
        CopyTarget(other);
    }
    ZeValueRef& operator=(const ZeValueRef& other) noexcept
    {
        if (this != &other)
        {
            assigned = other.assigned;
            CopyTarget(other);
        }
        return *this;
    }

    bool IsOwnStorage() const noexcept { return target == &value; }
    T& Get() const noexcept { return *target; }
    /// Writes the variable; an arithmetic one through a relaxed atomic store, as a parameter's value
    /// that the audio thread reads (Load) while the GUI side or a load writes it.
    void Set(T v) noexcept
    {
        if constexpr (std::is_arithmetic_v<T>)
            std::atomic_ref<T>(*target).store(v, std::memory_order_relaxed);
        else
            *target = v;
        assigned = true;
    }
    /// The variable through a relaxed atomic load, for readers on another thread than the one that
    /// writes it (a meter that the audio thread moves). As cheap as a plain load on x86-64.
    T Load() const noexcept requires std::is_arithmetic_v<T>
    {
        return std::atomic_ref<T>(*target).load(std::memory_order_relaxed);
    }
    /// Set through a relaxed atomic store, for a variable that other threads read with Load while
    /// this one writes it. The assigned mark is written only when it changes, so that a variable
    /// written every block leaves it alone.
    void Publish(T v) noexcept requires std::is_arithmetic_v<T>
    {
        std::atomic_ref<T>(*target).store(v, std::memory_order_relaxed);
        if (!assigned)
            assigned = true;
    }

private:
    void CopyTarget(const ZeValueRef& other) noexcept
    {
        if (other.IsOwnStorage())
        {
            target = &value;
            value = other.assigned ? other.value : T{};
        }
        else
            target = other.target;
    }
};

/// The abstract binding: a variable's legal set, default, steps and texts, and every value on one
/// position scale from 0 to 1, so that knobs, sliders, selectors, menus, edit fields and preset files
/// work any kind of value through the same operations. Every changing operation returns whether the
/// stored value changed; the caller decides about repainting and change events.
///
/// Ownership: the value control that receives a binding owns it. The attached object (kind 2 with the
/// owned flag) is deleted with the binding. GUI thread (or the thread owning the parameter); no lock.
/// No operation throws on bad values or texts: they are clamped, read as 0, or leave the value as it
/// was; a display format that cannot be parsed falls back to the plain number form.
class ZeValueBinding : public ZeObject
{
public:
    ZeValueBinding();
    ~ZeValueBinding() override;
    ZeValueBinding(const ZeValueBinding&) = delete;
    ZeValueBinding& operator=(const ZeValueBinding&) = delete;

    // ---- storage form, default and files --------------------------------------------------------
    /// The text stored in files.
    virtual ZeString GetValueString();
    /// Reads the stored form; the value is then validated.
    virtual void SetValueString(const ZeString& text);
    virtual bool ResetToDefault();
    virtual bool IsDefault();
    /// Saves the value under the id when it differs from the default; loads it, or resets to the
    /// default when the attribute is missing; validates last.
    virtual void Store(ZeStoreContext& context);
    /// Reads the binding's settings from a layout element ("id" here; range, value, format in kinds).
    virtual void Load(ZeXMLElement& element);
    virtual const ZeCharacterFilter& GetInputFilter();

    // ---- display form ---------------------------------------------------------------------------
    virtual ZeString GetText();
    virtual ZeString GetValueText() = 0;
    /// A vertically centred single-line text content of GetText.
    virtual ZeContentPtr GetContent();
    /// Reads a typed text; false when the value stayed as it was.
    virtual bool SetText(const ZeString& text) = 0;
    /// An optional helper object for the control (tuning or sync tool); owned by the caller. None here.
    virtual std::unique_ptr<ZeObject> CreateValueTool(ZeControl& control);
    /// Brings the value back into the legal set.
    virtual void Validate() = 0;
    /// Adjusts the text-entry dialog a value control opens for this value (nothing here).
    virtual void PrepareEditDialog(ZeControl& dialog);

    // ---- stepping -------------------------------------------------------------------------------
    virtual bool StepBy(int32_t delta, int32_t accelerationShift);
    virtual bool StepByWheel(int32_t notches);
    /// Sets the value from a period in seconds (tapped tempo, measured cycle); false when not accepted.
    virtual bool SetFromPeriod(double periodSeconds);

    // ---- position scale -------------------------------------------------------------------------
    /// The curve from the linear position to the shown position (identity here).
    virtual double WarpPosition(double position);
    virtual double UnwarpPosition(double position);
    virtual void UnwarpPositions(double* positions, int32_t count);
    virtual void UnwarpPositions(float* positions, int32_t count);
    virtual double ValueToNormalized(double value);
    virtual double GetNormalized() = 0;
    /// GetNormalized snapped to the detent positions.
    virtual double GetNormalizedQuantized();
    virtual bool SetNormalized(double position) = 0;
    virtual ZeString NormalizedToText(double position) = 0;
    virtual ZeContentPtr NormalizedToContent(double position);
    virtual double TextToNormalized(const ZeString& text) = 0;
    virtual double GetCenterNormalized();
    /// Number of discrete positions; 0 for a continuous value.
    virtual int32_t GetCount();
    virtual ZeContentPtr GetItemContent(int32_t index);
    virtual bool SetIndex(int32_t index);
    /// Items per column of an item menu; 0 for one column.
    virtual int32_t GetMenuGroupSize();

    /// The current item index: rint(GetNormalized() x (count - 1)), 0 when the count is 1 or less.
    int32_t GetIndex();
    /// Moves by a number of choices, wrapping around at both ends; answers whether the value changed.
    bool CycleChoice(int32_t steps);

    const ZeStringT<4>& GetId() const noexcept { return m_id; }
    void SetId(const ZeStringT<4>& id) { m_id = id; }
    bool IsDiscrete() const noexcept { return m_discrete; }
    void SetDiscrete(bool discrete) noexcept { m_discrete = discrete; }

    /// The attached object: kind 2 with owned set makes the binding delete it.
    void Attach(int32_t kind, ZeObject* object, bool owned) noexcept;
    ZeObject* GetAttachedObject() const noexcept { return m_attachedObject; }

    /// Counts the changes of how the numeric bindings of the process turn a position into their
    /// value (a range set or loaded, a variable bound): it moves on after each. Code that keeps
    /// what it found out about a binding's law reads the count first; while it stands still, every
    /// binding's range and variable are as they were (any thread, without a lock).
    static uint64_t GetLawGeneration() noexcept { return s_lawGeneration.load(std::memory_order_acquire); }

protected:
    /// Moves the law generation on, after the write it follows.
    static void MarkLawChanged() noexcept { s_lawGeneration.fetch_add(1, std::memory_order_acq_rel); }
    static std::atomic<uint64_t> s_lawGeneration;

    /// The position of an item index over count positions (0 when count <= 1).
    static double IndexToPosition(int32_t index, int32_t count) noexcept;

    ZeStringT<4> m_id;
    int32_t m_attachedKind = 0;
    ZeObject* m_attachedObject = nullptr;
    bool m_attachedOwned = false;
    bool m_discrete = false;
};

/// A range binding over a numeric type: minimum, maximum, fine and coarse steps, default, detent
/// positions (float and double), centre position and an optional display format ("{0;.02} s").
/// The value is clamped into the range by Validate, which turns NaN into the maximum.
template <typename T> class ZeValueBindingNumeric : public ZeValueBinding
{
public:
    ZeValueBindingNumeric(const ZeValueRef<T>& ref, T minimum, T maximum, T defaultValue);

    ZeString GetValueString() override;
    void SetValueString(const ZeString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() override;
    /// Reads "id", "min", "max", "default", "value", "format", "inc", "maxinc", then UpdateSteps.
    void Load(ZeXMLElement& element) override;
    const ZeCharacterFilter& GetInputFilter() override;
    ZeString GetValueText() override;
    bool SetText(const ZeString& text) override;
    void Validate() override;
    bool StepBy(int32_t delta, int32_t accelerationShift) override;
    bool StepByWheel(int32_t notches) override;
    double ValueToNormalized(double value) override;
    double GetNormalized() override;
    double GetNormalizedQuantized() override;
    bool SetNormalized(double position) override;
    ZeString NormalizedToText(double position) override;
    double TextToNormalized(const ZeString& text) override;
    double GetCenterNormalized() override;
    int32_t GetCount() override;

    /// Validates, then sets the fine step to a 4000th of the range and the coarse step to ten fine.
    virtual void UpdateSteps();
    /// The steps of UpdateSteps without validating the value first (an empty range: 1 and 10).
    void UpdateStepsOnly() noexcept;
    virtual T NormalizedToValue(double position);
    virtual void NormalizedToValues(double* positions, int32_t count);
    virtual void NormalizedToValues(float* positions, int32_t count);

    T GetValue() const noexcept { return *m_ref.target; }
    /// Writes a value known to lie inside the range, without validation, through a relaxed atomic
    /// store: for a variable that one thread writes while others read its position (GetNormalized,
    /// GetNormalizedPlain), as a meter parameter is.
    void PublishValue(T value) noexcept { m_ref.Publish(value); }
    /// Points the binding at an outside variable (null: its own storage) without writing it; the
    /// variable must outlive the binding.
    void BindTarget(T* target) noexcept
    {
        m_ref.target = target != nullptr ? target : &m_ref.value;
        MarkLawChanged();
    }
    T* GetTarget() const noexcept { return m_ref.target; }
    /// Points the binding as a value record asks: at its outside variable (marked assigned); for a
    /// record of its own that holds a value (assigned), the binding keeps its variable and receives
    /// that value, written only when it differs (marked assigned); for one without a value, back at
    /// the binding's own storage, leaving the value as it is.
    void BindTarget(const ZeValueRef<T>& record) noexcept
    {
        if (!record.IsOwnStorage())
        {
            m_ref.target = record.target;
            m_ref.assigned = true;
            MarkLawChanged();
        }
        else if (record.assigned)
        {
            if (!(*m_ref.target == record.value))
                m_ref.Set(record.value);
            m_ref.assigned = true;
        }
        else
        {
            m_ref.target = &m_ref.value;
            MarkLawChanged();
        }
    }
    /// Writes the value (assigned set) and validates; true when it changed.
    bool SetValue(T value);
    /// SetNormalized without the virtual calls, for a caller that knows the binding's class keeps
    /// this class's own conversion and validation (it overrides none of SetNormalized,
    /// NormalizedToValue, UnwarpPosition and Validate): the same value and the same result. The
    /// host's values of the common floating parameters take this way on the audio thread.
    /// (A member template, so that the explicit instantiations of the other types leave it out.)
    template <class U = T> bool SetNormalizedPlain(double position) noexcept requires std::is_same_v<U, double>
    {
        // ClampIntoRange on the value before it is written: the variable is written once.
        const T before = *m_ref.target;
        T value = LinearValue(position);
        if (!(value <= m_maximum))
            value = m_maximum;
        if (m_minimum > value)
            value = m_minimum;
        m_ref.Set(value);
        return !(value == before);
    }
    /// SetValue without the virtual call, for a caller that knows the binding's class keeps this
    /// class's own validation (it does not override Validate): the same value and the same result.
    bool SetValuePlain(T value) noexcept
    {
        const T before = *m_ref.target;
        m_ref.Set(value);
        ClampIntoRange();
        return !(*m_ref.target == before);
    }
    /// GetNormalized without the virtual calls, for a caller that knows the binding's class keeps
    /// this class's own conversion (it overrides neither ValueToNormalized nor WarpPosition): the
    /// same position. The variable is read through a relaxed atomic load: the undo refresh and the
    /// automation send ask this of meters that the audio thread writes meanwhile (PublishValue).
    double GetNormalizedPlain() const noexcept
    {
        return m_minimum == m_maximum ? 0.0 : LinearPosition(static_cast<double>(m_ref.Load()));
    }
    T GetMinimum() const noexcept { return m_minimum; }
    T GetMaximum() const noexcept { return m_maximum; }
    T GetDefault() const noexcept { return m_default; }
    T GetFineStep() const noexcept { return m_fineStep; }
    T GetCoarseStep() const noexcept { return m_coarseStep; }
    bool IsAssigned() const noexcept { return m_ref.assigned; }
    void SetRange(T minimum, T maximum);
    /// The range between the two ends (the smaller one first), with the centre where 0 lies between
    /// them: first end / (first end - second end), so -12..12 puts it at 0.5 and 3..-1 at 0.75
    /// (0 for two equal ends).
    void SetRangeBipolar(T firstEnd, T secondEnd);
    /// The centre position as set (SetCenterPosition, SetRangeBipolar), before any warp.
    double GetCenterPosition() const noexcept { return m_center; }
    void SetDefault(T value) noexcept { m_default = value; }
    void SetSteps(T fine, T coarse) noexcept;
    void SetPositionsCount(int32_t count) noexcept { m_positions = count; }
    void SetCenterPosition(double position) noexcept { m_center = position; }
    void SetFormat(const ZeString& format) { m_format = format; }
    const ZeStringT<4>& GetFormat() const noexcept { return m_format; }

protected:
    /// The display text of a value: the format when there is one (and it parses), else the plain form.
    virtual ZeString FormatValue(T value);
    /// Reads a typed text into out; false when the text does not match the format.
    virtual bool ParseText(const ZeString& text, T& out);
    /// The plain number form of the display text (4 decimals or the decimal integer).
    ZeString PlainText(T value) const;
    /// Writes v and validates; true when the final value differs from the one before.
    bool WriteAndValidate(T value);
    /// The floating law of NormalizedToValue on an unwarped position.
    T LinearValue(double u) const noexcept requires std::is_floating_point_v<T>
    {
        if constexpr (std::is_same_v<T, float>)
            return (m_maximum - m_minimum) * static_cast<float>(u) + m_minimum;
        else
            return std::fma(u, m_maximum - m_minimum, m_minimum);
    }
    /// The position of value on the range before any warp, clamped into 0..1 (NaN gives 1).
    double LinearPosition(double value) const noexcept
    {
        double p = (value - static_cast<double>(m_minimum)) /
                   (static_cast<double>(m_maximum) - static_cast<double>(m_minimum));
        if (!(p <= 1.0))
            p = 1.0;
        if (p < 0.0)
            p = 0.0;
        return p;
    }
    /// This class's validation: the value clamped into the range (NaN becomes the maximum).
    void ClampIntoRange() noexcept
    {
        T& value = *m_ref.target;
        if (!(value <= m_maximum))
        {
            value = m_maximum;
            m_ref.assigned = true;
        }
        if (m_minimum > value)
        {
            value = m_minimum;
            m_ref.assigned = true;
        }
    }

    ZeValueRef<T> m_ref;
    T m_minimum;
    T m_maximum;
    T m_fineStep{};
    T m_coarseStep{};
    T m_default;
    int32_t m_positions = 0;
    double m_center = 0.0;
    ZeStringT<4> m_format;
};

extern template class ZeValueBindingNumeric<int16_t>;
extern template class ZeValueBindingNumeric<int32_t>;
extern template class ZeValueBindingNumeric<int64_t>;
extern template class ZeValueBindingNumeric<float>;
extern template class ZeValueBindingNumeric<double>;

/// 32-bit integer range; discrete when the range spans fewer than 33 values.
class ZeValueBindingInt : public ZeValueBindingNumeric<int32_t>
{
public:
    /// The default is the value the variable holds.
    ZeValueBindingInt(const ZeValueRef<int32_t>& ref, int32_t minimum, int32_t maximum);
    ZeValueBindingInt(const ZeValueRef<int32_t>& ref, int32_t minimum, int32_t maximum, int32_t defaultValue);
    /// A 0..1 toggle on its own storage holding 0.
    static std::unique_ptr<ZeValueBindingInt> CreateToggle();
};

class ZeValueBindingInt16 : public ZeValueBindingNumeric<int16_t>
{
public:
    ZeValueBindingInt16(const ZeValueRef<int16_t>& ref, int16_t minimum, int16_t maximum);
};

class ZeValueBindingInt64 : public ZeValueBindingNumeric<int64_t>
{
public:
    ZeValueBindingInt64(const ZeValueRef<int64_t>& ref, int64_t minimum, int64_t maximum);
};

class ZeValueBindingFloat : public ZeValueBindingNumeric<float>
{
public:
    ZeValueBindingFloat(const ZeValueRef<float>& ref, float minimum, float maximum);
};

class ZeValueBindingDouble : public ZeValueBindingNumeric<double>
{
public:
    ZeValueBindingDouble(const ZeValueRef<double>& ref, double minimum, double maximum);
    ZeValueBindingDouble(const ZeValueRef<double>& ref, double minimum, double maximum, double defaultValue);
};
