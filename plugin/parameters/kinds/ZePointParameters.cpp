/*
 * Exposes envelope points as host parameters, four consecutive indices per point, so index n
 * stands for point n / 4 and component n % 4. The parameter objects hold no value and forward to
 * their group, which converts between positions in 0..1 and the envelope's own units. Host writes
 * go to the point cache; editor writes go to the live points, from which the cache is then copied.
 * Both take the envelope's lock through LockForWrite, and a write refused inside an audio block is
 * parked per parameter and replayed by ApplyKeptValues before the next successful write. Work that
 * must not run in the block, such as posting editor events, goes through deferred posts.
 */
#include "plugin/parameters/kinds/ZePointParameters.h"

#include "core/ZeException.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "synthesis/ZeSignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace
{
// The smallest distance in x that SetComponent leaves between a moved point and its neighbour, so
// that two points don't share one x through a parameter write.
constexpr double kGap = 1e-10;

// NaN fails both comparisons and comes back unchanged, which is why SetComponent tests for it
// before clamping.
double Clamp01(double value) noexcept
{
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

// The envelope's lock for a scope (none when the envelope has no lock); mode 1 exclusive, 0 shared.
class EnvelopeLock
{
public:
    EnvelopeLock(ZeEnvelope& envelope, int32_t mode)
    {
        if (envelope.lock != nullptr)
            m_guard.emplace(*envelope.lock, true, mode);
    }

private:
    std::optional<ZeLockGuard> m_guard;
};

// Releases the exclusive hold LockForWrite took, when it took one.
struct HeldLock
{
    ZeLock* lock;
    // Unlocks with mode 1, the mode LockForWrite locked with. The pointer is null when the
    // envelope has no lock or the value was kept, and then there is nothing to release.
    ~HeldLock()
    {
        if (lock != nullptr)
            lock->Unlock(1);
    }
};
} // namespace

// ================================================================================================
// ZePointParameter
// ================================================================================================

ZePointParameter::ZePointParameter(ZePointParameters& group, int32_t index)
    : m_group(group)
    , m_index(index)
{
    // The point itself lives in the envelope, so the parameter has no value of its own to store.
    SetFlag(ZeParameterFlag::Stored, false);
}

int32_t ZePointParameter::GetKind() const
{
    return m_group.GetKind(m_index);
}

void ZePointParameter::ApplyNormalizedValue(double position)
{
    // SetCachedValue reports nothing back, so the applied notification fires even when the value
    // was only kept for later or the point does not exist.
    m_group.SetCachedValue(m_index, position);
    FireValueApplied();
}

bool ZePointParameter::SetNormalizedValue(double position)
{
    // True means the point exists and the lock was obtained, not that a number differs: writing to
    // a locked point still posts the event. A kept value gives false and posts none.
    const bool changed = m_group.SetValue(m_index, position);
    if (changed)
        PostChangeEvent();
    return changed;
}

double ZePointParameter::GetNormalisedProcessingValue()
{
    return m_group.GetCachedValue(m_index);
}

double ZePointParameter::GetNormalisedValue()
{
    return m_group.GetValue(m_index);
}

void ZePointParameter::Snapshot()
{
    m_group.JumpToValue(m_index);
}

void ZePointParameter::Refresh()
{
    m_group.UpdateCache();
}

ZeString ZePointParameter::GetName(bool) const
{
    return m_group.GetName(m_index);
}

ZeString ZePointParameter::GetValueText()
{
    return m_group.GetValueText(m_index);
}

ZeString ZePointParameter::GetValueTextAt(double position)
{
    return m_group.FormatValue(m_index, position);
}

double ZePointParameter::NormalizedFromText(const ZeString& text)
{
    return m_group.ParseValue(m_index, text);
}

// ================================================================================================
// ZePointParameters
// ================================================================================================

ZePointParameters::ZePointParameters() = default;
ZePointParameters::~ZePointParameters() = default;

ZePointParameter* ZePointParameters::GetParameter(int32_t n) const noexcept
{
    // Null for an index out of range, which covers every index while the parameters have not been
    // created.
    return IsValid(n) ? m_parameters[static_cast<size_t>(n)].get() : nullptr;
}

void ZePointParameters::RegisterParameters(ZeAudioPluginBase* plugin)
{
    // The option is set before the plug-in is tested, so the envelope is marked even when there is
    // no list to add to. The plug-in receives raw pointers; the group keeps ownership.
    if (m_envelope != nullptr)
        m_envelope->options |= ZeEnvelope::publishedPoints;
    if (plugin == nullptr)
        return;
    for (const auto& parameter : m_parameters)
        plugin->AddParameter(parameter.get(), GroupText);
}

int32_t ZePointParameters::GetKind(int32_t) const
{
    return 1;
}

// Callers have already checked that the envelope exists and that pointIndex fits the chosen array,
// and they hold the envelope's lock if it has one. A locked point ignores all four components,
// while a fixed one still accepts Y, curvature and smoothness.
void ZePointParameters::SetComponent(int32_t pointIndex, int32_t component, double x, bool cached)
{
    ZeEnvelope& envelope = *m_envelope;
    ZeEnvelopePoint& point = cached ? envelope.pointCache[pointIndex] : envelope.GetPoint(pointIndex);
    if (point.Has(ZeEnvelopePoint::locked))
        return;
    // A host or a typed text may hand in anything: a position is held to 0..1, so that a point
    // stays inside the envelope's ranges and its curvature and smoothing in theirs, and a value
    // that is not a number changes nothing.
    if (std::isnan(x))
        return;
    x = Clamp01(x);
    switch (component)
    {
    case kX:
    {
        if (point.Has(ZeEnvelopePoint::fixed))
            return;
        // With an x range of 0..4, position 0.25 gives 1.0. If the previous point sits at 1.5, the
        // result is raised to 1.5 + 1e-10.
        double value = envelope.minX + x * (envelope.maxX - envelope.minX);
        // The neighbours come from the live points: a point may not pass either of them.
        if (pointIndex > 0)
            value = std::max(value, envelope.GetPoint(pointIndex - 1).x + kGap);
        // Applied after the lower bound, so the next point's limit has the last word. The last
        // point has no upper neighbour and is bounded only by the envelope's range.
        if (pointIndex + 1 < envelope.GetPointCount())
            value = std::min(value, envelope.GetPoint(pointIndex + 1).x - kGap);
        point.x = value;
        break;
    }
    case kY:
        if (!point.Has(kYFixed))
            point.y = envelope.minY + x * (envelope.maxY - envelope.minY);
        break;
    // Position 0..1 maps to curvature -1..1: 0.75 gives 0.5, and ComponentValue turns 0.5 back
    // into 0.75.
    case kCurvature: point.curvature = 2.0 * x - 1.0; break;
    // Smoothness drives both smoothing values together, so ComponentValue needs to read only the
    // first one back.
    default:
        point.smoothX1 = x;
        point.smoothX2 = x;
        break;
    }
}

double ZePointParameters::ComponentValue(int32_t pointIndex, int32_t component, bool cached) const
{
    const ZeEnvelope& envelope = *m_envelope;
    const ZeEnvelopePoint& point = cached ? envelope.pointCache[pointIndex] : envelope.GetPoint(pointIndex);
    switch (component)
    {
    // A point may lie outside the envelope's range by other means than these parameters; the clamp
    // still gives the host a position in 0..1.
    case kX: return Clamp01((point.x - envelope.minX) / (envelope.maxX - envelope.minX));
    case kY: return Clamp01((point.y - envelope.minY) / (envelope.maxY - envelope.minY));
    case kCurvature: return 0.5 + 0.5 * point.curvature;
    default: return point.smoothX1;
    }
}

ZeLock* ZePointParameters::LockForWrite(int32_t n, double position, uint8_t way, bool& kept)
{
    kept = false;
    ZeLock* lock = m_envelope->lock;
    if (lock == nullptr)
        return nullptr;
    // The first argument allows waiting only outside an audio block. Inside one the call must
    // return at once, so a refusal there is an expected outcome and not an error.
    if (!lock->Lock(!ZeAudioThreadScope::IsActive(), 1, false))
    {
        if (!ZeAudioThreadScope::IsActive())
            throw ZeException("", "Could not acquire lock.", ZeErrorCode::General);
        // One slot per parameter: a later refused write replaces the earlier one, including its
        // way, so only the newest value survives.
        KeptValue& value = m_kept[static_cast<size_t>(n)];
        value.position.store(position, std::memory_order_relaxed);
        // Stored after the position and with release order, so that a reader that sees the way
        // through its acquire load also sees the position belonging to it.
        value.way.store(way, std::memory_order_release);
        m_anyKept.store(true, std::memory_order_release);
        kept = true;
        return nullptr;
    }
    return lock;
}

void ZePointParameters::ApplyKeptValues()
{
    // The flag is cleared before the slots are read. A value kept while this pass runs sets it
    // again and is picked up by the next write instead of being lost.
    if (!m_anyKept.exchange(false, std::memory_order_acq_rel))
        return;
    // The live points first and the cache copied from them, then the values kept for the cache,
    // which the copy would otherwise overwrite.
    const int32_t points = m_envelope->GetPointCount();
    for (const uint8_t way : {uint8_t{2}, uint8_t{1}})
    {
        for (int32_t n = 0; n < GetParameterCount(); ++n)
        {
            KeptValue& kept = m_kept[static_cast<size_t>(n)];
            const int32_t pointIndex = n / 4;
            if (kept.way.load(std::memory_order_acquire) != way || pointIndex >= points ||
                (way == 1 && pointIndex >= ZeEnvelope::kPointCacheSize))
                continue;
            kept.way.store(0, std::memory_order_relaxed);
            // Index 9, for example, is point 2, component 1, its Y. Way 1 selects the cached copy
            // and way 2 the live point.
            SetComponent(pointIndex, n % 4, kept.position.load(std::memory_order_relaxed), way == 1);
        }
        if (way == 2)
            m_envelope->UpdatePointCache();
    }
    // One advance covers the whole batch, after both the live points and the cache are final.
    m_envelope->AdvanceChangeCounter();
}

void ZePointParameters::SetCachedValue(int32_t n, double position)
{
    if (!IsValid(n) || m_envelope == nullptr)
        return;
    bool kept = false;
    // The holder releases the lock on each return below. It must be built before kept is tested,
    // because LockForWrite sets that flag.
    const HeldLock lock{LockForWrite(n, position, 1, kept)};
    if (kept)
        return;
    // Older kept values go first; applied afterwards, one kept for this same parameter would
    // overwrite the new position.
    ApplyKeptValues();
    const int32_t pointIndex = n / 4;
    if (pointIndex >= m_envelope->GetPointCount() || pointIndex >= ZeEnvelope::kPointCacheSize)
        return;
    SetComponent(pointIndex, n % 4, position, true);
    m_envelope->AdvanceChangeCounter();
    // Runs its handlers at once, while this method still holds the envelope's lock, so a handler
    // runs with the cache already updated and inside the exclusive hold.
    m_envelope->events[1].ExecuteImmediately(m_envelope);
}

bool ZePointParameters::SetValue(int32_t n, double position)
{
    if (!IsValid(n) || m_envelope == nullptr)
        return false;
    bool kept = false;
    const HeldLock lock{LockForWrite(n, position, 2, kept)};
    if (kept)
        return false;
    ApplyKeptValues();
    if (n / 4 >= m_envelope->GetPointCount())
        return false;
    SetComponent(n / 4, n % 4, position, false);
    // While the refresh is suspended the live point has moved but the cache and change counter
    // stay as they were, so GetCachedValue keeps answering the former value. The editor is told in
    // either case.
    if (!CacheRefreshSuspended())
    {
        m_envelope->UpdatePointCache();
        m_envelope->AdvanceChangeCounter();
    }
    if (m_envelope->events[0].HasHandlers())
        m_editorPost.Defer();
    return true;
}

void ZePointParameters::PostEditorChange(void* group) noexcept
{
    // Called under the global event lock by the queue's run.
    auto* self = static_cast<ZePointParameters*>(group);
    try
    {
        // Handlers are tested again because they may have gone between the deferral and this run.
        if (self->m_envelope != nullptr && self->m_envelope->events[0].HasHandlers())
            self->m_envelope->events[0].Post(self->m_envelope);
    }
    catch (...)
    {
        ZeLogSystemException("ZePointParameters::PostEditorChange");
    }
}

double ZePointParameters::GetCachedValue(int32_t n) const
{
    // No lock is taken, so the audio side can read here without waiting. The bound is the cache's
    // size, not the live point count.
    if (!IsValid(n) || m_envelope == nullptr || n / 4 >= ZeEnvelope::kPointCacheSize)
        return 0.0;
    return ComponentValue(n / 4, n % 4, true);
}

double ZePointParameters::GetValue(int32_t n)
{
    if (!IsValid(n) || m_envelope == nullptr)
        return 0.0;
    // The lock is taken before the count is checked, so that the point cannot be removed between
    // the check and the read.
    EnvelopeLock lock(*m_envelope, 0);
    if (n / 4 >= m_envelope->GetPointCount())
        return 0.0;
    return ComponentValue(n / 4, n % 4, false);
}

bool ZePointParameters::CacheRefreshSuspended() const noexcept
{
    return (m_envelope->stateBits & ZeEnvelope::cacheRefreshSuspended) != 0;
}

void ZePointParameters::UpdateCache()
{
    if (m_envelope != nullptr)
        m_envelope->UpdatePointCache();
}

ZeString ZePointParameters::GetName(int32_t n) const
{
    static const char* const kComponents[4] = {" X", " Y", " curvature", " smoothness"};
    if (!IsValid(n))
        return ZeString();
    // Points are numbered from 1 in names: index 6 gives 6 / 4 + 1 = 2 and component 2, "Point 2
    // curvature".
    return ZeString::FromUTF8("Point " + std::to_string(n / 4 + 1) + kComponents[n % 4]);
}

ZeString ZePointParameters::GetValueText(int32_t n)
{
    if (!IsValid(n) || m_envelope == nullptr)
        return ZeString();
    EnvelopeLock lock(*m_envelope, 0);
    if (n / 4 >= m_envelope->GetPointCount())
        return ZeString();
    // Curvature is shown from its own -1..1 value, not from the 0..1 position: -0.5 reads as -50
    // percent, where the position would be 0.25.
    if (n % 4 == kCurvature)
        return FormatRatioAsPercent(m_envelope->GetPoint(n / 4).curvature);
    return FormatRatioAsPercent(ComponentValue(n / 4, n % 4, false));
}

ZeString ZePointParameters::FormatValue(int32_t n, double position) const
{
    if (!IsValid(n))
        return ZeString();
    return FormatRatioAsPercent(n % 4 == kCurvature ? 2.0 * position - 1.0 : position);
}

double ZePointParameters::ParseValue(int32_t n, const ZeString& text) const
{
    if (!IsValid(n))
        return 0.0;
    const double number = text.ToDouble();
    // Inverse of FormatValue: "-50" for a curvature gives 0.5 - 0.25 = 0.25, and "30" for another
    // component gives 0.3. The result is not clamped here, so "150" gives 1.5 and SetComponent
    // limits it on writing.
    return n % 4 == kCurvature ? 0.5 + 0.005 * number : number * 0.01;
}

void ZePointParameters::Attach(ZeAudioPluginBase* plugin, ZeEnvelope* envelope, const ZeString& groupText)
{
    m_plugin = plugin;
    if (m_envelope != envelope)
    {
        // Held while the subscription moves from one envelope to the other, since event handlers
        // run under this same lock.
        ZeGlobalEventLock lock;
        if (m_envelope != nullptr)
            m_envelope->events[2].RemoveHandlersOf(&m_receiver);
        // The envelope's editor announces a point it moved on events[2]: the point's parameters
        // tell the host and the cache follows.
        if (envelope != nullptr)
            envelope->events[2].AddHandlerUnique(&m_receiver, [this](ZeEnvelope*& sender)
                                                 { OnPointsChanged(sender != nullptr ? sender->changedPoint : -1); });
    }
    m_envelope = envelope;
    GroupText = groupText;
    // Must follow the assignment of m_envelope, whose assignable option decides whether the
    // parameters exist.
    UpdateParameters();
}

bool ZePointParameters::UpdateParameters()
{
    // The plug-in's automation compatibility option keeps the points in the host's list even
    // while the envelope does not offer them, so that automation recorded with them still lands.
    const auto* audioPlugin = dynamic_cast<const ZeAudioPlugin*>(m_plugin);
    const bool compatibility =
        CompatibilityMode || (audioPlugin != nullptr && audioPlugin->GetAutomationCompatibilityV10());
    const bool wanted = (m_envelope != nullptr && m_envelope->assignable) || compatibility;
    if (!wanted)
    {
        const bool had = !m_parameters.empty();
        m_parameters.clear();
        return had;
    }
    // Existing parameters are left alone, so pointers handed out earlier stay valid. Changes to
    // MaximumPoints, Automatable or OrderValue therefore take effect only after the set was
    // deleted and made again.
    if (!m_parameters.empty())
        return true;
    const int32_t count = 4 * MaximumPoints;
    m_parameters.reserve(static_cast<size_t>(count));
    m_kept = std::make_unique<KeptValue[]>(static_cast<size_t>(count));
    m_anyKept.store(false);
    for (int32_t n = 0; n < count; ++n)
    {
        auto parameter = std::make_unique<ZePointParameter>(*this, n);
        // With AutomatablePoints at 8, indices 0 to 31 are automatable and the rest exist without
        // automation; Automatable off excludes them all.
        parameter->SetFlag(ZeParameterFlag::Automatable, Automatable && n < 4 * AutomatablePoints);
        parameter->SetOrderValue(OrderValue);
        m_parameters.push_back(std::move(parameter));
    }
    return true;
}

void ZePointParameters::OnPointsChanged(int32_t index)
{
    if (m_envelope == nullptr)
        return;
    if (!m_parameters.empty())
    {
        const int32_t points = std::min(MaximumPoints, m_envelope->GetPointCount());
        // Point 3 announces indices 12 to 15. A point beyond the parameter set yields an empty
        // range, so nothing is announced for it, yet the cache is still refreshed below.
        const int32_t first = index < 0 ? 0 : 4 * index;
        const int32_t end = index < 0 ? 4 * points : std::min(4 * index + 4, GetParameterCount());
        for (int32_t n = first; n < end && n < GetParameterCount(); ++n)
            m_parameters[static_cast<size_t>(n)]->NotifyChange(false, false, true);
        if (CacheRefreshSuspended())
            return;
    }
    // Taken only after the notifications, so that they do not run inside this exclusive hold.
    EnvelopeLock lock(*m_envelope, 1);
    m_envelope->UpdatePointCache();
    m_envelope->AdvanceChangeCounter();
}

bool ZePointParameters::IsAnyTargeted(ZeAudioPlugin& root) const
{
    if (m_envelope == nullptr || !m_envelope->assignable)
        return false;
    for (const auto& parameter : m_parameters)
        if (root.IsParameterTargeted(parameter.get()))
            return true;
    return false;
}

void ZePointParameters::UpdateAssignable(ZeAudioPlugin& root)
{
    // IsAnyTargeted answers false once the option is off, so this can only keep it on or turn it
    // off. The parameters themselves stay until UpdateParameters is called.
    if (m_envelope != nullptr)
        m_envelope->assignable = IsAnyTargeted(root);
}

// ================================================================================================
// ZeShapeProxyParameterSet
// ================================================================================================

void ZeShapeProxyParameterSet::SetCachedValue(int32_t n, double position)
{
    // The point is written first, so that the generator is marked only once the cache it renders
    // from holds the new value.
    ZePointParameters::SetCachedValue(n, position);
    if (Generator == nullptr || n < 0 || n >= GetParameterCount())
        return;
    // A value a busy lock kept is applied by the next write, which marks the generator again.
    if (ZeAudioThreadScope::IsActive())
        m_generatorPost.Defer();
    else
        Generator->SetChanged();
}

void ZeShapeProxyParameterSet::MarkGeneratorChanged(void* set) noexcept
{
    // Called under the global event lock by the queue's run.
    try
    {
        // The generator is tested again at run time, as the pointer is public and may have been
        // cleared since the deferral. Exceptions end here because the function is noexcept.
        if (auto* self = static_cast<ZeShapeProxyParameterSet*>(set); self->Generator != nullptr)
            self->Generator->SetChanged();
    }
    catch (...)
    {
        ZeLogSystemException("ZeShapeProxyParameterSet::MarkGeneratorChanged");
    }
}
