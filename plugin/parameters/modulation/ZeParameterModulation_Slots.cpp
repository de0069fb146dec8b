// ZeParameterModulation: construction with its parameters, the slot editing, the queries, the
// modulation of a voice (one value or a block) with analog drift, and the display values.
//
// [SECTION] helpers
// [SECTION] the sources of a slot
// [SECTION] construction
// [SECTION] editing
// [SECTION] queries
// [SECTION] computation
// [SECTION] display
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMixKernels.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// [SECTION] helpers

namespace
{
// The length of the stack temporaries, so longer blocks are worked through in pieces of at most
// 1024 samples. A slot outside the common form holds three such arrays at worst (slot buffer,
// scratch and CombineBlock's constant), about 12 KB of audio-thread stack, which grows with this
// number. PlanCommonSlots also refuses blocks longer than this.
constexpr int32_t kChunk = 1024;

// The slot combine of a further source: g becomes a x op(g, m) + (1 - a) x g.
inline double Combine(int32_t op, double g, double m, double a) noexcept
{
    // An operation number outside the five known ones multiplies, as Mul does, so r is set
    // whatever a source carries.
    double r;
    switch (op)
    {
    case ZeParameterModulation::Add: r = g + m; break;
    case ZeParameterModulation::Sub: r = g - m; break;
    case ZeParameterModulation::Max: r = std::max(m, g); break;
    case ZeParameterModulation::Min: r = std::min(m, g); break;
    default: r = g * m; break;
    }
    // The amount is a blend between the running value and the operation's result: 0 leaves g as it
    // was, 1 takes the result whole. With Mul, g = 0.8, m = 0.5 and a = 0.25, r is 0.4 and the
    // slot becomes 0.25 x 0.4 + 0.75 x 0.8 = 0.7.
    return a * r + (1.0 - a) * g;
}

// In place over a block: g[i] = a x op(g[i], m[i]) + (1 - a) x g[i] (m null: the constant mc), each
// operation through its blend kernel. A product with a constant goes through the array kernel over
// a block filled with the constant, so that it rounds as the product with a rendered source does.
void CombineBlock(int32_t op, float* g, const float* m, float mc, float a, int32_t n) noexcept
{
    if (m == nullptr)
    {
        switch (op)
        {
        case ZeParameterModulation::Add: blendAddScalarFloat(g, n, mc, a); return;
        case ZeParameterModulation::Sub: blendSubtractScalarFloat(g, n, mc, a); return;
        case ZeParameterModulation::Max: blendMaxScalarFloat(g, n, mc, a); return;
        case ZeParameterModulation::Min: blendMinScalarFloat(g, n, mc, a); return;
        default:
        {
            alignas(32) float constant[kChunk];
            for (int32_t offset = 0; offset < n; offset += kChunk)
            {
                const int32_t length = std::min(kChunk, n - offset);
                std::fill_n(constant, length, mc);
                blendMultiplyArrayFloat(g + offset, constant, length, a);
            }
            return;
        }
        }
    }
    switch (op)
    {
    case ZeParameterModulation::Add: blendAddArrayFloat(g, m, n, a); break;
    case ZeParameterModulation::Sub: blendSubtractArrayFloat(g, m, n, a); break;
    case ZeParameterModulation::Max: blendMaxArrayFloat(g, m, n, a); break;
    case ZeParameterModulation::Min: blendMinArrayFloat(g, m, n, a); break;
    default: blendMultiplyArrayFloat(g, m, n, a); break;
    }
}

// The Catmull-Rom value between p1 and p2 at v, clamped to 0..1.
inline double CatmullRom(const ZeDriftPoints& e, double v) noexcept
{
    const double p0 = e.p0, p1 = e.p1, p2 = e.p2, p3 = e.p3;
    // The cubic gives exactly p1 at v = 0 and p2 at v = 1; p0 and p3 only shape the slopes.
    // Between the points it can overshoot: with points 0, 1, 1, 0 and v = 0.5 it reaches 1.125,
    // which the clamp brings back to 1, so drift never exceeds its amount.
    const double y = p1 + v * (p2 - p0) / 2.0 + v * v * (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) +
                     v * v * v * (3.0 * (p1 - p2) - p0 + p3) / 2.0;
    return std::clamp(y, 0.0, 1.0);
}

// Moves the curve on by one segment. The old p2 becomes p1, so the curve at phase 0 of the new
// segment starts at the value where the last one ended at phase 1, and there is no jump. The new
// random value w enters as p3 and is first reached at the end of the segment after this one.
inline void ShiftPoints(ZeDriftPoints& e, float w) noexcept
{
    e.p0 = e.p1;
    e.p1 = e.p2;
    e.p2 = e.p3;
    e.p3 = w;
}

// Indexed by slot number when the amounts are named, so it needs at least kSlotCount letters.
const char16_t kSlotLetters[] = u"ABCD";

// The shape's value at v, evaluated under its lock (only tried: while the editor changes the shape,
// or when the shape cannot be built, v passes unchanged). The function is made on the GUI side
// (PrepareTransformation): the blocks never allocate one.
double EvaluateShape(ZeLock& lock, const ZeEnvelope& shape, std::unique_ptr<ZeEnvelopeFunction>& function,
                     double v) noexcept
{
    if (!lock.Lock(false, 0, false))
        return v;
    if (function != nullptr)
    {
        // The callers are noexcept, so an exception leaving this function would end the program.
        // It is caught inside the locked region, so that the Unlock below is reached on this path
        // too.
        try
        {
            function->Build(shape, false, false);
            function->SeekBack(v);
            v = function->GetValue(v);
        }
        catch (...)
        {
            // A shape that cannot be built leaves the value as it is.
        }
    }
    lock.Unlock(0);
    return v;
}

/// The binding of a modulation's Depth: typed texts are percents, shown texts tell the value the
/// depth reaches (ZeParameterModulation::GetDepthText).
class DepthBinding final : public ZeValueBindingPercent
{
public:
    // The modulation owns the Depth parameter and the parameter owns this binding, so the
    // reference stays valid for as long as the binding lives.
    DepthBinding(const ZeValueRef<double>& ref, const ZeParameterModulation& modulation)
        : ZeValueBindingPercent(ref, 0.0, 1.0)
        , m_modulation(modulation)
    {
    }

protected:
    // Undoes in advance the 2x - 1 that GetDepthText applies: a value of 0.2 goes in as position
    // 0.6 and is shown as 20 percent.
    ZeString FormatValue(double value) override { return m_modulation.GetDepthText(0.5 * value + 0.5); }

private:
    const ZeParameterModulation& m_modulation;
};

class DepthParameter final : public ZeDoubleParameter
{
public:
    explicit DepthParameter(const ZeParameterModulation& modulation)
        : ZeDoubleParameter(ZeDoubleLaw::Percent)
    {
        // The binding refers to this object's own m_value, so the parameter must stay at one
        // address for its whole life. The modulation keeps it behind a unique_ptr for that reason
        // too.
        SetBinding(std::make_unique<DepthBinding>(ZeValueRef<double>(&m_value), modulation));
    }
};

/// A slot's depth: a percent on the bipolar square law, fine around the middle of its range.
class SlotDepthParameter final : public ZeDoubleParameter
{
public:
    SlotDepthParameter()
        : ZeDoubleParameter(ZeDoubleLaw::Percent)
    {
        m_value = 0.0;
        SetBinding(std::make_unique<ZeValueBinding_PercentBipolarSquare>(ZeValueRef<double>(&m_value), 0.0, 1.0));
    }
};

// Takes a parameter out of the plug-in's ordinary handling. The value is still saved, but by the
// modulation's own Store. The option bit is added to the flags already there, because
// SetOptionFlags takes the whole set.
void HideParameter(ZeDoubleParameter& parameter)
{
    parameter.SetFlag(ZeParameterFlag::Immediate, false);
    parameter.SetFlag(ZeParameterFlag::Stored, false);
    parameter.SetFlag(ZeParameterFlag::Automatable, false);
    parameter.SetOptionFlags(static_cast<uint8_t>(parameter.GetOptionFlags() | 0x01));
}
} // namespace

// ---- [SECTION] the sources of a slot ---------------------------------------------------------------

ZeParameterModulation::Source::Source()
    : lock(std::make_unique<ZeCriticalSectionLock>())
{
}

// Defined here, where the envelope types are complete; the header only declares them and a
// unique_ptr needs the full type to delete. Members go in reverse order of declaration: the
// function, then the shape, and the lock that the shape points to after both.
ZeParameterModulation::Source::~Source() = default;

// Inversion comes before the shape, so the shape is read at the inverted position: 0.3 inverted is
// looked up at 0.7. If the shape's lock is busy or there is no function, the inverted value is the
// result.
double ZeParameterModulation::Source::Transform(double v) noexcept
{
    if (invert)
        v = 1.0 - v;
    if (!transformationEnabled || transformation == nullptr)
        return v;
    return EvaluateShape(*lock, *transformation, function, v);
}

void ZeParameterModulation::Source::TransformBuffer(float* out, const float* in, int32_t n) noexcept
{
    if (n <= 0)
        return;
    // The result is first put into out, and the shape then works on out in place. So in is never
    // written unless the caller passed the same buffer, and a shape that is passed over still
    // leaves the inverted or copied values as a valid result.
    if (invert)
        subtractFromScalarFloat(out, in, n, 1.0f);
    else if (out != in)
        std::copy(in, in + n, out);
    if (!transformationEnabled || transformation == nullptr)
        return;
    // The whole block through the shape under one (tried) lock; a busy lock or a shape that cannot
    // be built leaves the values as they are.
    if (!lock->Lock(false, 0, false))
        return;
    if (function != nullptr)
    {
        try
        {
            function->Build(*transformation, false, false);
            function->ProcessBuffer(out, out, n);
        }
        catch (...)
        {
        }
    }
    lock->Unlock(0);
}

void ZeParameterModulation::Source::PrepareTransformation()
{
    if (transformation == nullptr)
        return;
    // The blocks only try this lock, so while the function is being built they do not wait but
    // pass values without the shape. Unlike in the blocks, a Build that throws here reaches the
    // caller.
    ZeLockGuard guard(*lock, true, 1);
    if (function == nullptr)
        function = std::make_unique<ZeEnvelopeFunction>();
    function->Build(*transformation, false, true);
}

// Empties the entry but leaves the slot's source count to the caller. With index -1, an entry
// after the first ends its slot's list of sources.
void ZeParameterModulation::Source::Clear()
{
    index = -1;
    invert = false;
    op = Mul;
    if (amount != nullptr && amount->SetValue(1.0))
        amount->NotifyChange(true, false, true);
    transformationEnabled = false;
    // The blocks evaluate the shape while they hold this lock, so both objects are deleted under
    // it and cannot vanish in the middle of a block.
    ZeLockGuard guard(*lock, true, 1);
    function.reset();
    transformation.reset();
}

void ZeParameterModulation::Source::CopyFrom(const Source& other)
{
    if (&other == this)
        return;
    index = other.index;
    invert = other.invert;
    op = other.op;
    if (amount != nullptr && other.amount != nullptr)
    {
        // The two amounts can have different ranges, since a first source runs from -1 to 1 and a
        // further one from 0 to 1. An amount of -0.5 copied from a first to a further entry
        // therefore arrives as 0.
        double value = other.amount->GetValue();
        value = std::min(value, amount->GetMaximum());
        value = std::max(value, amount->GetMinimum());
        amount->SetValue(value);
        amount->NotifyChange(true, false, true);
    }
    transformationEnabled = other.transformationEnabled;
    if (other.transformation == nullptr)
        return;
    // The copy is made before the lock is taken, so the lock is held only for the exchange and the
    // blocks miss the shape for as short a time as possible.
    auto shape = std::make_unique<ZeEnvelope>(*other.transformation);
    {
        ZeLockGuard guard(*lock, true, 1);
        // The shape must name the lock of the source that now owns it. Keeping the other source's
        // lock would guard the wrong shape, and the pointer would dangle once that source is gone.
        shape->lock = lock.get();
        transformation = std::move(shape);
        // The old function was built from the shape just replaced. Until PrepareTransformation
        // makes a new one, blocks find no function and pass values unchanged. The call stands
        // outside this scope because it takes the same lock itself.
        function.reset();
    }
    PrepareTransformation();
}

// ---- [SECTION] construction ----------------------------------------------------------------------

ZeParameterModulation::ZeParameterModulation() = default;

// Making the output function here means the blocks never have to allocate it. The lock is declared
// before the output shape that points to it, so it is also destroyed after it. m_depth,
// m_analogDrift and the amounts exist only in modulations made by this constructor; code reached
// from the default one must test them for null.
ZeParameterModulation::ZeParameterModulation(ZeModulatorSet* set, ZeValueParameter* parameter, ZeAudioPluginBase* owner)
    : m_set(set)
    , m_parameter(parameter)
    , m_lock(std::make_unique<ZeCriticalSectionLock>())
    , m_outputTransformation(std::make_unique<ZeEnvelope>())
    , m_outputFunction(std::make_unique<ZeEnvelopeFunction>())
{
    enabled = true;
    InitializeParameters(owner);
    m_outputTransformation->lock = m_lock.get();
    // The output shape works on the sum of the slots, which can be negative, so its range runs
    // from -1 to 1. Reset below goes back to the same range.
    m_outputTransformation->minY = -1.0;
    m_outputTransformation->maxY = 1.0;
    m_outputTransformation->Reset(0.0, 1.0);
}

// The handlers run in the destructor's body, before any member is destroyed, so they can still
// read the modulation. They must drop their pointer to it before they return.
ZeParameterModulation::~ZeParameterModulation()
{
    // The buttons outlive a modulation that is switched off while the editor is open.
    if (OnDestroyed.HasHandlers())
    {
        ZeParameterModulation* self = this;
        OnDestroyed.ExecuteImmediately(self);
    }
}

void ZeParameterModulation::InitializeParameters(ZeAudioPluginBase* owner)
{
    // The prefix that tells one parameter's modulation settings from another's. For a parameter
    // named Cutoff, the second source of slot C becomes "Cutoff mod  - C2". Without a parameter
    // the prefix is just " mod  - ".
    const ZeString group =
        ze::detail::JoinTexts(m_parameter != nullptr ? m_parameter->GetNameText() : ZeString(), ZeString(" mod  - "));
    // The parameters belong to the owner but stay out of its list: the modulation stores them itself
    // and they are never automated.
    m_depth = std::make_unique<DepthParameter>(*this);
    m_depth->SetOwner(owner);
    m_depth->SetupRangeBipolar(nullptr, ZeString("Depth"), ZeString(),
                               ZeString("<name>Depth</name> controls the overall modulation depth. You may think of "
                                        "it as the output volume for the modulator. It is processing the overall "
                                        "output after all sources and output transformation."),
                               -1.0, 1.0, 0.0);
    // Comes after the range setup, which gives the parameter the name that is read back here and
    // put behind the group prefix.
    m_depth->SetNames(ze::detail::JoinTexts(group, m_depth->GetNameText()), ZeString("Depth"));
    HideParameter(*m_depth);

    // A square law: small amounts of drift, the usual ones, get most of the control's travel.
    m_analogDrift = std::make_unique<ZeValueParameter_Quadratic>();
    m_analogDrift->SetOwner(owner);
    m_analogDrift->SetupRange(
        nullptr, ZeString("Analog drift"), ZeString("Analog"),
        ZeString("<name>Analog drift</name> controls the analog drift amount applied to this parameter. This feature "
                 "randomly modulates the target parameter, each voice differently, making things unpredictable and "
                 "moving, the same way the analog devices work. It's controlled mainly by the global amount available "
                 "directly from the main plugin, but each parameter has it's own depth as well. Note that this "
                 "feature will require additional CPU power."),
        0.0, 1.0, 0.0);
    m_analogDrift->SetNames(ze::detail::JoinTexts(group, m_analogDrift->GetNameText()), ZeString("Analog"));
    HideParameter(*m_analogDrift);

    for (int32_t i = 0; i < kSlotCount; ++i)
        for (int32_t j = 0; j < kSourcesPerSlot; ++j)
        {
            std::unique_ptr<ZeDoubleParameter> amount = std::make_unique<SlotDepthParameter>();
            amount->SetOwner(owner);
            ZeString name = group;
            name.AppendChar(kSlotLetters[i]);
            name.Append(ZeString::FromInteger(j + 1));
            // A first source's amount is a plain gain and may turn the source upside down, so it
            // goes down to -1. A further source's amount is the blend weight of Combine, which
            // only makes sense from 0 to 1. Both start at 1, full effect.
            if (j == 0)
                amount->SetupRangeBipolar(nullptr, name, ZeString("~"), ZeString(), -1.0, 1.0, 1.0);
            else
                amount->SetupRange(nullptr, name, ZeString("~"), ZeString(), 0.0, 1.0, 1.0);
            HideParameter(*amount);
            m_sources[i][j].amount = std::move(amount);
        }
}

void ZeParameterModulation::RegisterParameters(ZeAudioPluginBase* plugin, const ZeString& groupText)
{
    // Depth stands for all the others here: the constructor with a set makes the drift and the
    // sixteen amounts along with it, the default constructor none of them.
    if (plugin == nullptr || m_depth == nullptr)
        return;
    plugin->AddParameter(m_depth.get(), groupText);
    plugin->AddParameter(m_analogDrift.get(), groupText);
    for (auto& slot : m_sources)
        for (Source& source : slot)
            if (source.amount != nullptr)
                plugin->AddParameter(source.amount.get(), groupText);
}

// ---- [SECTION] editing --------------------------------------------------------------------------------

void ZeParameterModulation::AddSlot(int32_t sourceIndex, double amount, double depth)
{
    // Tested before anything is written, so that a refused call leaves the modulation as it was.
    if (count >= kSlotCount)
        throw ZeException(ZeString(), ZeString("All additive modulation slots are full."));
    Source& source = m_sources[count][0];
    // One source, whatever the slot held before: further entries left over from earlier use are
    // not read until the count is raised again.
    m_sourceCounts[count] = 1;
    source.index = sourceIndex;
    if (source.amount != nullptr)
    {
        source.amount->SetValue(std::clamp(amount, source.amount->GetMinimum(), source.amount->GetMaximum()));
        source.amount->NotifyChange(true, false, true);
    }
    // Raised only after the entry is filled in, since loops over the slots run up to count.
    ++count;
    enabled = true;
    // A slot at zero Depth would have no effect, so a Depth within 1e-5 of 0 is replaced by the
    // caller's. With depth 1, a Depth of 0 becomes 1, while one the user has set to 0.3 stays 0.3.
    if (m_depth != nullptr && std::fabs(m_depth->GetValue()) < 1e-5 && depth != kKeepDepth)
    {
        m_depth->SetValue(std::clamp(depth, -1.0, 1.0));
        m_depth->NotifyChange(true, false, true);
    }
    // The set counts how often its sources are used, so the count is renewed now that another
    // entry refers to one.
    if (m_set != nullptr)
        m_set->UpdateActiveModulators();
}

// Zeroing the slot and source counts is what takes the slots out of use; the entries behind them
// keep their index, operation, inversion and shape. Values are set without NotifyChange, unlike in
// AddSlot.
void ZeParameterModulation::Reset()
{
    if (m_depth != nullptr)
        m_depth->SetValue(m_depth->GetDefault());
    if (m_analogDrift != nullptr)
        m_analogDrift->SetValue(m_analogDrift->GetDefault());
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        m_sourceCounts[i] = 0;
        for (Source& source : m_sources[i])
            if (source.amount != nullptr)
                source.amount->SetValue(source.amount->GetDefault());
        upAndDown[i] = false;
    }
    circular = false;
    transformationEnabled = false;
    if (m_outputTransformation != nullptr)
    {
        // The output shape passes through a state without points between the two calls below. The
        // lock keeps a block from evaluating it then; the block finds the lock busy and leaves its
        // values unshaped.
        ZeLockGuard guard(*m_lock, true, 1);
        m_outputTransformation->minY = -1.0;
        m_outputTransformation->maxY = 1.0;
        m_outputTransformation->DeleteAllPoints();
        m_outputTransformation->Reset(0.0, 1.0);
    }
    count = 0;
    enabled = true;
}

void ZeParameterModulation::SetDriftDepth(double value)
{
    if (m_analogDrift == nullptr)
        return;
    m_analogDrift->SetValue(std::clamp(value, m_analogDrift->GetMinimum(), m_analogDrift->GetMaximum()));
    m_analogDrift->SetDefault(value);
}

// Only slots in use can be asked. For others the flag is left untouched, so the caller must look
// at the result before using it.
bool ZeParameterModulation::GetUpAndDown(int32_t slot, bool& flag) const noexcept
{
    if (slot < 0 || slot >= count)
        return false;
    flag = upAndDown[slot];
    return true;
}

bool ZeParameterModulation::SetUpAndDown(int32_t slot, bool flag) noexcept
{
    if (slot < 0 || slot >= count)
        return false;
    upAndDown[slot] = flag;
    return true;
}

// The clamp keeps every loop over a slot's sources inside its four entries: 7 is stored as 4 and
// -1 as 0. A slot number out of range is ignored.
void ZeParameterModulation::SetSourceCount(int32_t slot, int32_t sources) noexcept
{
    if (slot >= 0 && slot < kSlotCount)
        m_sourceCounts[slot] = std::clamp(sources, 0, kSourcesPerSlot);
}

// ---- [SECTION] queries ------------------------------------------------------------------------------

bool ZeParameterModulation::IsDriftActive() const noexcept
{
    if (m_set == nullptr || m_analogDrift == nullptr)
        return false;
    const ZeAnalogDriftSettings& drift = m_set->GetDriftSettings();
    // Drift values up to 1e-8 count as none, so that a parameter with its drift at zero costs no
    // drift work per voice.
    return drift.enabled && !drift.suspended && m_analogDrift->GetValue() > 1e-8;
}

double ZeParameterModulation::GetDriftAmount() const noexcept
{
    if (m_set == nullptr || m_analogDrift == nullptr)
        return 0.0;
    // The global depth and the parameter's own value multiply, so either at 0 silences the drift.
    // A depth of 0.5 and a value of 0.2 give 0.1, and the drift then moves within -0.1..0.1.
    return m_set->GetDriftSettings().depth * m_analogDrift->GetValue();
}

double ZeParameterModulation::GetDriftSpeed() const noexcept
{
    return m_set != nullptr ? m_set->GetDriftSettings().speed : 0.0;
}

bool ZeParameterModulation::IsActive() const noexcept
{
    // The owner's test mode switches off everything, drift included. This holds for callers that
    // ask IsActive first; ComputeModulation and its buffer form do not look at it.
    if (m_parameter != nullptr && m_parameter->GetOwner() != nullptr && m_parameter->GetOwner()->m_testMode)
        return false;
    return (enabled && (count >= 1 || directCount >= 1)) || IsDriftActive();
}

// Doubt counts as not constant: an entry without an index or with an unknown source gives false.
// With no drift and no slots the loops find nothing against it and the answer is true.
bool ZeParameterModulation::IsConstant() const noexcept
{
    if (IsDriftActive())
        return false;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < m_sourceCounts[i]; ++j)
        {
            const int32_t index = m_sources[i][j].index;
            if (index < 0)
                return false;
            ZeModulationSource* source = m_set != nullptr ? m_set->GetSource(index) : nullptr;
            if (source == nullptr)
                return false;
            if (!source->HasFlag(kModulationSourceConstantOutput) && source->IsEnabled())
                return false;
        }
    return true;
}

// Whether the source is enabled plays no part here, unlike in ForEnabledUses. With the slots off,
// or without a set, no source counts as used.
bool ZeParameterModulation::UsesSource(const ZeModulationSource* source) const noexcept
{
    if (!SlotsOn() || m_set == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < m_sourceCounts[i]; ++j)
            if (m_sources[i][j].index >= 0 && m_set->GetSource(m_sources[i][j].index) == source)
                return true;
    return false;
}

bool ZeParameterModulation::ReadsAMovingSource() const noexcept
{
    // The uses that ComputeModulation reads: the set's slots while they are on (every source named
    // there, enabled or not, to be safe) and the direct slots of an enabled modulation.
    if (SlotsOn() && m_set != nullptr)
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = 0; j < m_sourceCounts[i]; ++j)
                if (const ZeModulationSource* source = m_set->GetSource(m_sources[i][j].index))
                    if (source->ReadMovesState())
                        return true;
    if (enabled)
    {
        // directCount and the vector are separate public members, so the smaller of the two bounds
        // the loop and a count set too high cannot read past the end.
        const int32_t used = std::min(directCount, static_cast<int32_t>(directSlots.size()));
        for (int32_t s = 0; s < used; ++s)
        {
            const ZeModulationSource* source = directSlots[static_cast<size_t>(s)].source;
            if (source != nullptr && source->ReadMovesState())
                return true;
        }
    }
    return false;
}

bool ZeParameterModulation::OffersSource(const ZeModulationSource& source) const noexcept
{
    if (!readAtNoteStart)
        return true;
    const uint8_t known = readAtNoteStartAllowsNoteOff ? (kModulationSourceNoteStart | kModulationSourceNoteOff)
                                                       : kModulationSourceNoteStart;
    return source.HasFlag(known);
}

// Visits uses, not sources: a source named in two entries is passed to f twice, so CountUses adds
// 2 to it and ListMappings writes two lines.
template <class F> void ZeParameterModulation::ForEnabledUses(F f) const
{
    if (!SlotsOn() || m_set == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < m_sourceCounts[i]; ++j)
            if (ZeModulationSource* source = m_set->GetSource(m_sources[i][j].index))
                if (source->IsEnabled())
                    f(source);
}

void ZeParameterModulation::CountUses() const noexcept
{
    ForEnabledUses([](ZeModulationSource* source) { ++source->m_useAccumulator; });
}

void ZeParameterModulation::ListMappings(std::vector<ZeString>& list, const ZeString& targetName) const
{
    ForEnabledUses(
        [&](ZeModulationSource* source)
        {
            list.push_back(
                ze::detail::JoinTexts(ze::detail::JoinTexts(source->GetName(), ZeString("   >>>   ")), targetName));
        });
}

// ---- [SECTION] computation ----------------------------------------------------------------------------

template <class F> void ZeParameterModulation::ForFurtherSources(int32_t slot, F f)
{
    // A further entry of -1 ends the slot; a disabled source is passed over.
    for (int32_t j = 1; j < m_sourceCounts[slot]; ++j)
    {
        // An empty entry ends the list here, where a disabled source is only skipped. With entries
        // 3, -1, 5 the source 5 is not combined.
        Source& further = m_sources[slot][j];
        if (further.index < 0)
            break;
        ZeModulationSource* source = m_set->GetSource(further.index);
        if (source != nullptr && source->IsEnabled())
            f(further, source);
    }
}

// The one-value form of a slot, shared by the computation and the display, which differ only in
// valueOf and in how they treat a disabled first source. It needs a set, since m_set is used
// without a test. ComputeSlotBuffer follows the same steps for blocks.
template <class ValueOf> double ZeParameterModulation::CombineSlot(int32_t i, bool keepDisabledFirst, ValueOf valueOf)
{
    Source& first = m_sources[i][0];
    double g = 0.0;
    if (first.index >= 0)
    {
        ZeModulationSource* source = m_set->GetSource(first.index);
        // A disabled first source silences the whole slot, further sources included. The display
        // passes keepDisabledFirst to go on instead, with whatever valueOf gives for it. A slot
        // whose first entry is empty is a different case: it starts from 0 and still combines its
        // further sources.
        if (source == nullptr || (!keepDisabledFirst && !source->IsEnabled()))
            return 0.0;
        double v = valueOf(first, source);
        // The bipolar step comes before the amount and applies to the first source only. A value
        // of 0.75 becomes 0.5, and with an amount of 0.5 the slot starts at 0.25.
        if (upAndDown[i])
            v = 2.0 * v - 1.0;
        g = v * first.amount->GetValue();
    }
    ForFurtherSources(i, [&](Source& further, ZeModulationSource* source)
                      { g = Combine(further.op, g, valueOf(further, source), further.amount->GetValue()); });
    return g;
}

// Reads the source for this voice and parameter and then applies the entry's inversion and shape.
// Callers have already made sure that the set exists and that the entry has a source.
double ZeParameterModulation::SourceValue(ZeVoiceModulationState* voice, Source& source, int32_t samples) noexcept
{
    const double v = m_set->GetValue(voice, m_parameter, source.index, samples);
    return source.Transform(v);
}

double ZeParameterModulation::ApplyOutputTransformation(double value) noexcept
{
    return EvaluateShape(*m_lock, *m_outputTransformation, m_outputFunction, value);
}

// Takes the lock once for the whole block rather than per value, so an edit of the shape cannot
// fall between two samples. A busy lock leaves the whole block unshaped.
void ZeParameterModulation::ApplyOutputTransformation(float* values, int32_t n) noexcept
{
    if (!m_lock->Lock(false, 0, false))
        return;
    try
    {
        m_outputFunction->Build(*m_outputTransformation, false, false);
        for (int32_t i = 0; i < n; ++i)
        {
            // The slots' sum can go down as well as up from sample to sample, so each value seeks
            // before it is evaluated.
            m_outputFunction->SeekBack(values[i]);
            values[i] = static_cast<float>(m_outputFunction->GetValue(values[i]));
        }
    }
    catch (...)
    {
        // As above.
    }
    m_lock->Unlock(0);
}

double ZeParameterModulation::ComputeModulation(const ZeVoiceContext* context, int32_t samples) noexcept
{
    ZeVoiceModulationState* voice = context != nullptr ? context->modulation : nullptr;
    double s = 0.0;
    // A modulation with a set also has its Depth and output shape, because the same constructor
    // makes them. That is why they are used below without a null test.
    const bool slotsOn = SlotsOn() && m_set != nullptr;
    if (slotsOn)
    {
        for (int32_t i = 0; i < count; ++i)
            s += CombineSlot(i, false,
                             [&](Source& source, ZeModulationSource*) { return SourceValue(voice, source, samples); });
        if (transformationEnabled)
            s = ApplyOutputTransformation(s);
        // Depth scales only the set's slots, after the output shape. The drift and the direct
        // slots are added later and so are not reduced by a small Depth.
        s *= m_depth->GetValue();
    }
    // The one-value form draws a fresh random number instead of reading the smooth curve of
    // AddDrift, and leaves the curve's points and phase alone. With an amount of 0.1, a draw of
    // 0.75 adds 0.1 x 0.5 = 0.05.
    if (voice != nullptr && IsDriftActive())
        s += GetDriftAmount() * (2.0 * voice->NextUniform() - 1.0);
    if (enabled && directCount > 0)
    {
        float direct = 0.0f;
        AddDirectSlots(context, &direct, 1, false);
        s += direct;
    }
    return s;
}

// Makes one slot in out, with scratch for shaping further sources; both must hold n values and be
// different buffers. When skipped comes back true, out has not been written and the caller must
// treat the slot as 0.
void ZeParameterModulation::ComputeSlotBuffer(ZeVoiceModulationState* voice, int32_t slot, float* out, float* scratch,
                                              int32_t n, bool& skipped) noexcept
{
    skipped = false;
    Source& first = m_sources[slot][0];
    if (first.index < 0)
    {
        // Without a first source the slot starts from silence, and its further sources are still
        // combined with it: with Add and amount 1 the slot is simply the further source.
        std::fill(out, out + n, 0.0f);
    }
    else
    {
        ZeModulationSource* source = m_set->GetSource(first.index);
        if (source == nullptr || !source->IsEnabled())
        {
            skipped = true;
            return;
        }
        const float amount = static_cast<float>(first.amount->GetValue());
        ZeModulationVoiceState* state =
            voice != nullptr && voice->HasState() ? voice->GetSourceState(first.index) : nullptr;
        const float* rendered = nullptr;
        // A single value fills the block when there is no voice state, the source is constant for
        // the block, or the set gives no buffer. The order of the tests matters: GetBuffer is
        // asked only after the others have failed, because asking renders the source and needs a
        // voice with state.
        if (voice == nullptr || !voice->HasState() || source->IsConstantForBlock(voice, state, n) ||
            (rendered = m_set->GetBuffer(voice, m_parameter, first.index, n)) == nullptr)
        {
            double v = SourceValue(voice, first, n);
            if (upAndDown[slot])
                v = 2.0 * v - 1.0;
            std::fill(out, out + n, static_cast<float>(v * amount));
        }
        else
        {
            // Shaped into out rather than in place, because the rendered buffer belongs to the
            // voice's source and other slots or parameters may read it too.
            first.TransformBuffer(out, rendered, n);
            if (upAndDown[slot])
            {
                // amount x (2v - 1): the sum kernel's bipolar term, alone.
                const float* const terms[1] = {out};
                const uint8_t kinds[1] = {kSumTermBipolar};
                sumTermsFloat(out, terms, kinds, &amount, 1, n, 1.0f, false);
            }
            else if (std::fabs(amount - 1.0f) >= 1e-10f)
                applyGainRampFloat(out, out, n, amount, 0.0);
        }
    }
    ForFurtherSources(slot,
                      [&](Source& further, ZeModulationSource* source)
                      {
                          const float a = static_cast<float>(further.amount->GetValue());
                          ZeModulationVoiceState* state =
                              voice != nullptr && voice->HasState() ? voice->GetSourceState(further.index) : nullptr;
                          const float* rendered = nullptr;
                          if (voice == nullptr || !voice->HasState() || source->IsConstantForBlock(voice, state, n) ||
                              (rendered = m_set->GetBuffer(voice, m_parameter, further.index, n)) == nullptr)
                          {
                              CombineBlock(further.op, out, nullptr, static_cast<float>(SourceValue(voice, further, n)),
                                           a, n);
                              return;
                          }
                          // Only a source that is inverted or shaped is copied to scratch. Any
                          // other is read by the blend kernel straight from its own buffer, which
                          // stays unchanged either way.
                          if (further.invert || (further.transformationEnabled && further.transformation != nullptr))
                          {
                              further.TransformBuffer(scratch, rendered, n);
                              rendered = scratch;
                          }
                          CombineBlock(further.op, out, rendered, 0.0f, a, n);
                      });
}

// The phase runs from 0 to 1 between two drift points. At speed 0.5 the rate is 2 Hz, so at 48000
// Hz the step is 4 / 48000 and a new point comes every 12000 samples, a quarter of a second.
// AdvanceVoice works out the same step and must change along with this.
double ZeParameterModulation::DriftStep() const noexcept
{
    // New random targets 2 x rate times a second, rate 0.5 to 8 Hz over the engine's speed 0..1.
    const double rate = std::exp2(4.0 * GetDriftSpeed() - 1.0);
    // A time info without a sample rate falls back to 48000, which avoids a division by zero.
    const double sampleRate = m_set->GetTimeInfo().sampleRate > 0.0 ? m_set->GetTimeInfo().sampleRate : 48000.0;
    return 2.0 * rate / sampleRate;
}

void ZeParameterModulation::AddDrift(ZeVoiceModulationState* voice, float* out, int32_t n) noexcept
{
    ZeDriftPoints* const next = voice->NextDriftEntry();
    if (next == nullptr)
        return; // no room left for this sub-block (see NextDriftEntry)
    ZeDriftPoints& entry = *next;
    const double step = DriftStep();
    const double h = 2.0 * GetDriftAmount();
    // The stored phase may have just passed 1 at the end of the last block. Clamped to 1, it makes
    // the loop take a new point on its first sample.
    double v = std::clamp(entry.phase, 0.0, 1.0);
    for (int32_t k = 0; k < n; ++k)
    {
        if (v >= 1.0)
        {
            ShiftPoints(entry, static_cast<float>(voice->NextUniform()));
            v -= std::floor(v);
        }
        // The curve runs within 0..1 around its middle 0.5, and h is twice the drift amount, so
        // the drift stays within plus or minus the amount. With an amount of 0.1, a curve value of
        // 0.75 adds 0.2 x 0.25 = 0.05.
        out[k] += static_cast<float>(h * (CatmullRom(entry, v) - 0.5));
        v += step;
    }
    entry.phase = v;
}

bool ZeParameterModulation::SlotTerm(ZeVoiceModulationState* voice, int32_t slot, int32_t n, SumTerm& term) noexcept
{
    // The common slot: one source without inversion or shape, rendered or constant for the block.
    // The calls on the source are those of the slot's own pass (AddPlainSlot, then ComputeSlotBuffer's
    // constant fill), so that a refused slot is then made by that pass exactly as before.
    Source& source = m_sources[slot][0];
    if (m_sourceCounts[slot] != 1 || source.index < 0 || source.invert || source.transformationEnabled ||
        voice == nullptr || !voice->HasState())
        return false;
    ZeModulationSource* modulator = m_set->GetSource(source.index);
    if (modulator == nullptr || !modulator->IsEnabled())
        return false;
    // The voice may hold fewer sources than the set has. Reading its state at a larger index would
    // go past its end, so such a slot is left to ComputeSlotBuffer.
    if (source.index >= voice->GetSourceCount())
        return false;
    const float amount = static_cast<float>(source.amount->GetValue());
    term.gain = amount;
    term.values = nullptr;
    term.askedAgain = false;
    ZeModulationVoiceState* const state = voice->GetSourceState(source.index);
    if (modulator->IsConstantForBlock(voice, state, n))
    {
        // SourceValue of a source already found enabled for a voice with state, without inversion
        // or shape: the source's own value.
        double v = modulator->ComputeValue(voice, state, m_parameter, n);
        if (upAndDown[slot])
            v = 2.0 * v - 1.0;
        term.kind = kSumTermConstant;
        // A constant term has no values; its whole contribution sits in the gain. With a source at
        // 0.75, the bipolar switch on and an amount of 0.5, the gain is (2 x 0.75 - 1) x 0.5 =
        // 0.25.
        term.gain = static_cast<float>(v * amount);
        return true;
    }
    const float* rendered = m_set->GetBuffer(voice, m_parameter, source.index, n);
    if (rendered == nullptr)
        return false;
    term.values = rendered;
    // A source rendered for each target renders again into this buffer when a later slot of this
    // modulation asks for it: then the values must be summed before that.
    term.askedAgain = false;
    // Looks at every entry of the later slots, not only their first, since a further source
    // renders into the same buffer as a first one does.
    for (int32_t later = slot + 1; later < count && !term.askedAgain; ++later)
        for (int32_t j = 0; j < m_sourceCounts[later]; ++j)
            term.askedAgain = term.askedAgain || m_sources[later][j].index == source.index;
    if (upAndDown[slot])
        term.kind = kSumTermBipolar;
    else if (std::fabs(amount - 1.0f) >= 1e-10f)
        term.kind = kSumTermScaled;
    else
        term.kind = kSumTermPlain;
    return true;
}

void ZeParameterModulation::ComputeModulationBuffer(const ZeVoiceContext* context, float* out, int32_t n) noexcept
{
    if (n <= 0)
        return;
    ZeVoiceModulationState* voice = context != nullptr ? context->modulation : nullptr;
    // The engine worked this block out with the voice's neighbours before the voice rendered.
    if (voice != nullptr && voice->HasGatheredModulations())
        if (const float* gathered = voice->TakeGatheredModulation(this, n))
        {
            // Taken blocks are already scaled by Depth and complete, since only modulations
            // without output shape, drift and direct slots are gathered. Nothing more may be added
            // to them here.
            std::memcpy(out, gathered, sizeof(float) * static_cast<size_t>(n));
            return;
        }
    const bool slotsOn = SlotsOn() && m_set != nullptr;
    const bool drift = voice != nullptr && IsDriftActive();
    bool written = false;
    if (slotsOn && voice != nullptr && voice->HasState())
    {
        // The slots' sources' headers, asked for together: each voice has its own, and one after the
        // other they would be as many waits on the memory.
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t index = m_sources[i][0].index;
            if (index >= 0 && index < voice->GetSourceCount())
                __builtin_prefetch(voice->GetHeader(index));
        }
    }
    for (int32_t offset = 0; offset < n; offset += kChunk)
    {
        const int32_t length = std::min(kChunk, n - offset);
        float* target = out + offset;
        if (slotsOn)
        {
            // The slots' sum in float, slot after slot, then times Depth. Runs of common slots are
            // summed in one pass of the sum kernel; any other slot is made in a buffer of its own and
            // added, as the pass of its own did. Either way every element sees the same roundings.
            const float depth = static_cast<float>(m_depth->GetValue());
            // One place more than there are slots, because the partial sum already in the target
            // takes place 0 beside the slots' own terms.
            const float* inputs[kSlotCount + 1];
            uint8_t kinds[kSlotCount + 1];
            float gains[kSlotCount + 1];
            // The terms waiting for the pass; once the target holds a partial sum, it is term 0.
            int32_t terms = 0;
            bool targetHeld = false;
            // Sums the waiting terms into the target and makes that sum term 0 for what follows.
            // With two common slots and then a shaped one, the first two are summed in one pass,
            // the third is added in a second, and the last call multiplies the lot by Depth. Only
            // that last call may scale, or a partial sum would get Depth twice.
            auto flush = [&](bool scale)
            {
                // The target alone, unscaled, is already the result, so the pass is left out. With
                // scale it is still needed, to apply Depth.
                if (terms > 1 || (terms == 1 && (!targetHeld || scale)))
                    sumTermsFloat(target, inputs, kinds, gains, terms, length, depth, scale);
                inputs[0] = target;
                kinds[0] = kSumTermPlain;
                gains[0] = 1.0f;
                terms = 1;
                targetHeld = true;
            };
            for (int32_t i = 0; i < count; ++i)
            {
                SumTerm term;
                if (SlotTerm(voice, i, length, term))
                {
                    inputs[terms] = term.values;
                    kinds[terms] = term.kind;
                    gains[terms] = term.gain;
                    ++terms;
                    // This source's buffer will be rendered again for a later slot, so its values
                    // are added to the target now, while they are still the ones this slot asked
                    // for.
                    if (term.askedAgain)
                        flush(false);
                    continue;
                }
                // The terms still waiting point into the sources' buffers. They are summed first,
                // because making this slot asks sources to render, and because the slot then takes
                // place 1 behind the partial sum.
                if (i > 0)
                    flush(false);
                alignas(32) float slotBuffer[kChunk];
                alignas(32) float scratch[kChunk];
                bool skipped = false;
                ComputeSlotBuffer(voice, i, i == 0 ? target : slotBuffer, scratch, length, skipped);
                if (i == 0)
                {
                    if (skipped)
                        std::fill(target, target + length, 0.0f);
                    // The first slot was made directly in the target. Clearing the counters makes
                    // the flush skip the sum kernel and only record the target as term 0.
                    terms = 0;
                    targetHeld = false;
                    flush(false);
                }
                else if (!skipped)
                {
                    inputs[1] = slotBuffer;
                    kinds[1] = kSumTermPlain;
                    gains[1] = 1.0f;
                    // Flushed at once, because slotBuffer lives only until the end of this turn of
                    // the loop and must not stay among the waiting terms.
                    terms = 2;
                    flush(false);
                }
            }
            // The shape needs the finished sum of all slots in the target, so the waiting terms
            // are summed without Depth first. The flush after it then scales the shaped values.
            if (transformationEnabled)
            {
                flush(false);
                ApplyOutputTransformation(target, length);
            }
            flush(true);
        }
        else if (drift || (enabled && directCount > 0))
        {
            // The drift adds to what is in the target, so without slots the block has to start
            // from zero.
            std::fill(target, target + length, 0.0f);
        }
        if (drift)
            AddDrift(voice, target, length);
    }
    written = slotsOn || drift;
    if (enabled && directCount > 0)
    {
        if (!written)
        {
            AddDirectSlots(context, out, n, false);
        }
        else
        {
            // The direct slots add to what the set's slots and the drift made.
            for (int32_t offset = 0; offset < n; offset += kChunk)
            {
                const int32_t length = std::min(kChunk, n - offset);
                alignas(32) float direct[kChunk];
                AddDirectSlots(context, direct, length, false);
                for (int32_t k = 0; k < length; ++k)
                    out[offset + k] += direct[k];
            }
        }
        written = true;
    }
    if (!written)
        std::fill(out, out + n, 0.0f);
}

// Fills the first count entries of slots; the rest keep their defaults, and after a false none of
// them may be used. Longer blocks than kChunk are refused because the per-voice form asks the
// sources for them piece by piece, which this form would not repeat.
bool ZeParameterModulation::PlanCommonSlots(CommonSlot (&slots)[kSlotCount], int32_t n) noexcept
{
    // What SlotTerm finds out about a slot without looking at a voice. A source asked for by two
    // slots (a per-target one renders again for the second) and everything the sum does after the
    // slots are left to the per-voice form.
    if (!SlotsOn() || m_set == nullptr || n > kChunk || transformationEnabled || (enabled && directCount > 0) ||
        IsDriftActive())
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const Source& source = m_sources[i][0];
        if (m_sourceCounts[i] != 1 || source.index < 0 || source.invert || source.transformationEnabled)
            return false;
        for (int32_t earlier = 0; earlier < i; ++earlier)
            if (slots[earlier].index == source.index)
                return false;
        ZeModulationSource* modulator = m_set->GetSource(source.index);
        if (modulator == nullptr || !modulator->IsEnabled())
            return false;
        CommonSlot& slot = slots[i];
        slot.source = modulator;
        slot.index = source.index;
        // Read once for the whole run of voices, so all of them get the same amount even if the
        // parameter changes meanwhile.
        slot.amount = static_cast<float>(source.amount->GetValue());
        if (upAndDown[i])
            slot.kind = kSumTermBipolar;
        else if (std::fabs(slot.amount - 1.0f) >= 1e-10f)
            slot.kind = kSumTermScaled;
        else
            slot.kind = kSumTermPlain;
        slot.perTarget = modulator->IsPerTarget();
    }
    return true;
}

const float* ZeParameterModulation::TakeOrComputeModulationBuffer(const ZeVoiceContext* context, float* scratch,
                                                                  int32_t n) noexcept
{
    ZeVoiceModulationState* voice = context != nullptr ? context->modulation : nullptr;
    // A gathered block is handed out by pointer, which saves the copy that ComputeModulationBuffer
    // makes. Callers must read from the returned pointer and not from scratch. With n of 0 or
    // less, scratch comes back unwritten.
    if (voice != nullptr && voice->HasGatheredModulations() && n > 0)
        if (const float* gathered = voice->TakeGatheredModulation(this, n))
            return gathered;
    ComputeModulationBuffer(context, scratch, n);
    return scratch;
}

bool ZeParameterModulation::CanBeGatheredAhead(int32_t n) noexcept
{
    CommonSlot slots[kSlotCount];
    if (n <= 0 || !PlanCommonSlots(slots, n))
        return false;
    // The values are worked out before the voice renders, so a source that still changes during
    // the voice's own rendering would be read too early. One such source rules out the whole
    // modulation.
    for (int32_t i = 0; i < count; ++i)
        if (!slots[i].source->IsSettledBeforeTheVoiceRenders())
            return false;
    return true;
}

void ZeParameterModulation::ComputeModulationBuffers(const ZeVoiceContext* const* contexts, float* const* outs,
                                                     int32_t voices, int32_t n) noexcept
{
    if (n <= 0 || voices <= 0)
        return;
    CommonSlot slots[kSlotCount];
    // The plan is all or nothing: one shaped slot, active drift or a direct slot sends every voice
    // through the per-voice form.
    if (!PlanCommonSlots(slots, n))
    {
        for (int32_t v = 0; v < voices; ++v)
            ComputeModulationBuffer(contexts[v], outs[v], n);
        return;
    }
    const float depth = static_cast<float>(m_depth->GetValue());
    const auto voiceAt = [&](int32_t v) noexcept -> ZeVoiceModulationState*
    { return contexts[v] != nullptr ? contexts[v]->modulation : nullptr; };
    // Each voice's records lie apart in memory, and each step of the way to a source's buffer (the
    // voice, its header table, the header) waits on the one before. Three voices ahead the voice is
    // asked for, two ahead its table, one ahead its headers, so that the waits overlap the sums.
    const auto fetchAhead = [&](int32_t v) noexcept
    {
        if (v + 3 < voices && contexts[v + 3] != nullptr)
            __builtin_prefetch(contexts[v + 3]);
        if (v + 2 < voices)
            if (const ZeVoiceModulationState* voice = voiceAt(v + 2); voice != nullptr && voice->HasState())
                voice->PrefetchHeaderTable();
        if (v + 1 < voices)
            if (const ZeVoiceModulationState* voice = voiceAt(v + 1); voice != nullptr && voice->HasState())
                for (int32_t i = 0; i < count; ++i)
                    if (slots[i].index < voice->GetSourceCount())
                        __builtin_prefetch(voice->GetHeader(slots[i].index));
    };
    // fetchAhead starts three voices ahead, so the first three contexts are asked for here.
    // Prefetches are only hints and change no result.
    for (int32_t v = 0; v < 3 && v < voices; ++v)
        if (contexts[v] != nullptr)
            __builtin_prefetch(contexts[v]);
    for (int32_t v = 0; v < voices; ++v)
    {
        fetchAhead(v);
        ZeVoiceModulationState* voice = voiceAt(v);
        // SlotTerm refuses a slot of this voice when its source is beyond the voice's block or its
        // buffer is shorter than the block: such a voice is the per-voice form's, before any call.
        bool common = voice != nullptr && voice->HasState();
        // All slots are checked before the first source is called. If a later slot turned out
        // unfit after an earlier source had been asked, the per-voice form would ask that source a
        // second time.
        for (int32_t i = 0; common && i < count; ++i)
        {
            if (slots[i].index >= voice->GetSourceCount())
            {
                common = false;
                break;
            }
            const ZeModulatorVoiceHeader* header = voice->GetHeader(slots[i].index);
            // The buffer must exist and hold the whole block: with a capacity of 256 and n = 512
            // this voice takes the per-voice form, while the others stay in this one.
            common = header->buffer != nullptr && n <= header->capacity;
        }
        if (!common)
        {
            ComputeModulationBuffer(contexts[v], outs[v], n);
            continue;
        }
        // The terms as SlotTerm makes them, with the same calls on the sources in slot order.
        const float* inputs[kSlotCount];
        uint8_t kinds[kSlotCount];
        float gains[kSlotCount];
        for (int32_t i = 0; i < count; ++i)
        {
            const CommonSlot& slot = slots[i];
            ZeModulatorVoiceHeader* header = voice->GetHeader(slot.index);
            ZeModulationVoiceState* const state = voice->GetSourceState(slot.index);
            if (slot.source->IsConstantForBlock(voice, state, n))
            {
                double x = slot.source->ComputeValue(voice, state, m_parameter, n);
                if (upAndDown[i])
                    x = 2.0 * x - 1.0;
                inputs[i] = nullptr;
                kinds[i] = kSumTermConstant;
                gains[i] = static_cast<float>(x * slot.amount);
                continue;
            }
            // A buffer already rendered in this sub-block is taken as GetBuffer would take it.
            inputs[i] = !slot.perTarget && header->rendered != 0 && voice->IsActive(slot.index)
                            ? header->Take(n)
                            : m_set->GetBuffer(voice, m_parameter, slot.index, n);
            kinds[i] = slot.kind;
            gains[i] = slot.amount;
        }
        // One pass over all slots, with Depth applied, straight into the voice's output. That is
        // possible because no source appears in two slots, so no buffer is rendered again before
        // it is summed.
        sumTermsFloat(outs[v], inputs, kinds, gains, count, n, depth, true);
    }
}

void ZeParameterModulation::AdvanceVoice(const ZeVoiceContext* context, int32_t samples) noexcept
{
    ZeVoiceModulationState* voice = context != nullptr ? context->modulation : nullptr;
    if (voice == nullptr || m_set == nullptr)
        return;
    if (SlotsOn())
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = 0; j < m_sourceCounts[i]; ++j)
            {
                const int32_t index = m_sources[i][j].index;
                if (index < 0)
                {
                    // An empty first entry does not end the slot, since the further sources are
                    // combined with 0 in that case and have to move on too. An empty further entry
                    // ends it, as in ForFurtherSources.
                    if (j == 0)
                        continue;
                    break;
                }
                ZeModulationSource* source = m_set->GetSource(index);
                if (source == nullptr || !source->IsEnabled())
                    continue;
                ZeModulationVoiceState* state = voice->GetSourceState(index);
                // The results are dropped; the sources are asked because that is what moves them
                // on. The choice between value and buffer is the one the computing forms make, so
                // that a source is moved in the same way.
                if (source->IsConstantForBlock(voice, state, samples))
                    m_set->GetValue(voice, m_parameter, index, samples);
                else
                    m_set->GetBuffer(voice, m_parameter, index, samples);
            }
    ZeDriftPoints* const next = IsDriftActive() ? voice->NextDriftEntry() : nullptr;
    if (next != nullptr)
    {
        ZeDriftPoints& entry = *next;
        const double rate = std::exp2(4.0 * GetDriftSpeed() - 1.0);
        const double sampleRate = m_set->GetTimeInfo().sampleRate > 0.0 ? m_set->GetTimeInfo().sampleRate : 48000.0;
        // Jumps over the whole block at once instead of sample by sample. With a phase of 0.75 and
        // 24000 samples at a step of 1 / 12000, v is 2.75: two new points are drawn and the phase
        // stays at 0.75.
        double v = std::clamp(entry.phase, 0.0, 1.0) + samples * 2.0 * rate / sampleRate;
        // Four shifts replace all four points, so further ones would only spend random numbers.
        // The cap also bounds the loop for very long blocks, and the phase below still comes from
        // the uncapped v.
        const int32_t whole = static_cast<int32_t>(std::min(std::floor(v), 4.0));
        for (int32_t k = 0; k < whole; ++k)
            ShiftPoints(entry, static_cast<float>(voice->NextUniform()));
        entry.phase = v - std::floor(v);
    }
}

// ---- [SECTION] display ---------------------------------------------------------------------------------

ZeString ZeParameterModulation::GetDepthText(double x) const
{
    const double d = 2.0 * x - 1.0;
    // With x = 0.75 the depth is 0.5. A parameter at 0.7 would reach 1.2, which is shown as the
    // text at 0.2 when circular and at 1 otherwise. The wrap has to come before the clamp, which
    // would otherwise hide how far the value went.
    double v = (m_parameter != nullptr ? m_parameter->GetNormalisedValue() : 0.0) + d;
    if (circular)
        v -= std::floor(v);
    v = std::clamp(v, 0.0, 1.0);
    return ZeFormatter(ZeString("{0.2}% , max {1}"))
        .AddDouble(d * 100.0)
        .AddString(m_parameter != nullptr ? m_parameter->GetValueTextAt(v) : ZeString())
        .GetText();
}

// The source number comes first and the slot second, the reverse of GetSource. Out-of-range
// numbers and entries without a source give 0.
double ZeParameterModulation::GetSourceDisplayValue(int32_t j, int32_t i, bool transformed)
{
    if (m_set == nullptr || i < 0 || i >= kSlotCount || j < 0 || j >= kSourcesPerSlot)
        return 0.0;
    Source& source = m_sources[i][j];
    ZeModulationSource* modulator = m_set->GetSource(source.index);
    if (modulator == nullptr)
        return 0.0;
    const bool on = modulator->IsEnabled();
    const double v = on ? modulator->GetLastValue(m_parameter) : 0.0;
    // The untransformed view shows the source after its inversion only: a last value of 0.3 is
    // shown as 0.7 when inverted. The transformed view adds the shape, the bipolar step of a first
    // source and the amount.
    if (!transformed)
        return on ? (source.invert ? 1.0 - v : v) : 0.0;
    double c = on ? source.Transform(v) : 0.0;
    if (j == 0 && upAndDown[i])
        c = 2.0 * c - 1.0;
    return c * source.amount->GetValue();
}

// Uses the values the sources last reported for this parameter instead of asking for new ones, so
// drawing the display needs no voice. Unlike ComputeModulation, it does not look at whether the
// slots are switched on.
double ZeParameterModulation::GetSlotDisplayValue(int32_t i)
{
    if (m_set == nullptr || i < 0 || i >= kSlotCount)
        return 0.0;
    // The last reported values stand for the computed ones; a disabled first source counts as 0.
    return CombineSlot(i, true,
                       [&](Source& source, ZeModulationSource* modulator) {
                           return modulator->IsEnabled() ? source.Transform(modulator->GetLastValue(m_parameter)) : 0.0;
                       });
}

double ZeParameterModulation::GetDisplayTotal(bool finished)
{
    double s = 0.0;
    for (int32_t i = 0; i < count; ++i)
        s += GetSlotDisplayValue(i);
    // Finished means after the output shape and Depth, in the order of ComputeModulation; the
    // drift and the direct slots are not part of this total. The test for Depth also protects the
    // output shape and its lock, which a modulation made without a set does not have either.
    if (finished && m_depth != nullptr)
    {
        if (transformationEnabled)
            s = ApplyOutputTransformation(s);
        s *= m_depth->GetValue();
    }
    return s;
}
