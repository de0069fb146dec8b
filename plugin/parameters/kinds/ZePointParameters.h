// ZePointParameters: the points of a user-drawn envelope exposed as host parameters (X, Y,
// curvature and smoothness of each point), and ZePointParameter, the value-less parameter that
// forwards every operation to its group.
#pragma once

#include "core/ZeEvent.h"
#include "plugin/parameters/ZeParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeEnvelope;
class ZeLock;
class ZePointParameters;
class ZeSignalGenerator;

/// One component of one envelope point as a host parameter. It owns no value: every value, text
/// and cache operation goes to its group with its index (point index / 4, component index % 4).
class ZePointParameter final : public ZeParameter
{
public:
    ZePointParameter(ZePointParameters& group, int32_t index);

    int32_t GetKind() const override;
    /// The host path: the cached point changes; OnValueApplied runs at once.
    void ApplyNormalizedValue(double position) override;
    /// The editor path: the live point changes, then the change is announced.
    bool SetNormalizedValue(double position) override;
    double GetNormalisedProcessingValue() override;
    double GetNormalisedValue() override;
    /// The processing value's jump to the current one: the group's, for this parameter's index.
    void Snapshot() override;
    void Refresh() override;
    ZeString GetName(bool preferShort) const override;
    ZeString GetValueText() override;
    ZeString GetValueTextAt(double position) override;
    double NormalizedFromText(const ZeString& text) override;

    int32_t GetIndex() const noexcept { return m_index; }

private:
    ZePointParameters& m_group;
    int32_t m_index;
};

/// The point parameters of one envelope: 4 per point for the first MaximumPoints points, created
/// and deleted all together as the envelope's "assignable" option asks. Values read and written
/// through the live points take the envelope's lock (exclusive for writes, shared for reads; a lock
/// that cannot be taken raises ZeException "Could not acquire lock." and nothing changes); the host's
/// processing path reads and writes the envelope's point cache without it. Inside a plug-in block
/// (ZeAudioThreadScope) a write only tries the lock: a refused try keeps the value, which the next
/// write that gets the lock applies first. The plug-in and the envelope are borrowed; the
/// parameters are owned.
class ZePointParameters
{
public:
    static constexpr int32_t kX = 0;
    static constexpr int32_t kY = 1;
    static constexpr int32_t kCurvature = 2;
    static constexpr int32_t kSmoothness = 3;
    /// The point flag bit of a Y value that the parameters may not move.
    static constexpr uint8_t kYFixed = 0x02;

    ZePointParameters();
    virtual ~ZePointParameters();
    ZePointParameters(const ZePointParameters&) = delete;
    ZePointParameters& operator=(const ZePointParameters&) = delete;

    /// Marks the envelope's points as published and adds every parameter to the plug-in's list.
    virtual void RegisterParameters(ZeAudioPluginBase* plugin);
    int32_t GetKind(int32_t n) const;
    /// Host path (see the class comment); the cached copy of the point changes.
    virtual void SetCachedValue(int32_t n, double position);
    /// Editor path; the live point changes. True when the point exists.
    bool SetValue(int32_t n, double position);
    /// The jump of parameter n's processing value to its current one. The processing reads the
    /// point cache, which the host path writes at once, so nothing glides here; a derived group whose
    /// processing value follows the points with a delay overrides it.
    virtual void JumpToValue(int32_t /*n*/) {}
    double GetCachedValue(int32_t n) const;
    double GetValue(int32_t n);
    void UpdateCache();
    /// "Point {0} X", "Point {0} Y", "Point {0} curvature", "Point {0} smoothness".
    ZeString GetName(int32_t n) const;
    /// The live component as a percentage (curvature from -100 % to 100 %).
    ZeString GetValueText(int32_t n);
    ZeString FormatValue(int32_t n, double position) const;
    double ParseValue(int32_t n, const ZeString& text) const;

    /// Remembers plug-in, envelope and group text, follows the envelope's points-changed event
    /// (events[2], once; a group attached to another envelope leaves the former one's), then makes
    /// the parameters the envelope asks for.
    void Attach(ZeAudioPluginBase* plugin, ZeEnvelope* envelope, const ZeString& groupText);
    /// Creates (all) or deletes (all) the parameters as the envelope's option asks. Without the
    /// option: true when parameters were deleted, false when there were none. With it: true.
    bool UpdateParameters();
    /// With the envelope's assignable option on: whether the root plug-in reports one of the point
    /// parameters as targeted; false otherwise.
    bool IsAnyTargeted(ZeAudioPlugin& root) const;
    /// Sets the envelope's assignable option to IsAnyTargeted (it stays off when it was off).
    void UpdateAssignable(ZeAudioPlugin& root);
    /// The envelope's points changed (index, or -1 for all): their parameters announce it, and the
    /// point cache is refreshed (not while the envelope's cacheRefreshSuspended bit is set, when
    /// there are parameters).
    void OnPointsChanged(int32_t index);

    int32_t GetParameterCount() const noexcept { return static_cast<int32_t>(m_parameters.size()); }
    ZePointParameter* GetParameter(int32_t n) const noexcept;

    int32_t OrderValue = 0;
    bool Automatable = false;
    int32_t MaximumPoints = 32;
    int32_t AutomatablePoints = 0;
    /// Parameters exist even without the envelope's option; the plug-in's automation compatibility
    /// option has the same effect.
    bool CompatibilityMode = false;
    ZeString GroupText;

protected:
    ZeAudioPluginBase* m_plugin = nullptr;
    ZeEnvelope* m_envelope = nullptr;

private:
    /// The deferred post's call: the envelope's editor event posted on the side that runs the queue.
    static void PostEditorChange(void* group) noexcept;
    /// Takes a write's lock (waiting; inside a block only tried) and answers it, null when the
    /// envelope has none; kept is set when a refused try kept the value instead (nothing is held).
    /// A lock that cannot be waited for raises "Could not acquire lock.".
    ZeLock* LockForWrite(int32_t n, double position, uint8_t way, bool& kept);
    /// Under the envelope's lock: the values that refused tries kept, applied in index order.
    void ApplyKeptValues();
    bool IsValid(int32_t n) const noexcept { return n >= 0 && n < GetParameterCount(); }
    bool CacheRefreshSuspended() const noexcept;
    void SetComponent(int32_t pointIndex, int32_t component, double position, bool cached);
    double ComponentValue(int32_t pointIndex, int32_t component, bool cached) const;

    /// Holds the subscription to the envelope's points-changed event, which ends with the group.
    ZeEventReceiver m_receiver;
    std::vector<std::unique_ptr<ZePointParameter>> m_parameters;
    /// Per parameter, a value a refused try kept: its way (0 none, 1 the point cache, 2 the live
    /// point) and position. Made with the parameters, so a block never allocates.
    struct KeptValue
    {
        std::atomic<uint8_t> way{0};
        std::atomic<double> position{0.0};
    };
    std::unique_ptr<KeptValue[]> m_kept;
    std::atomic<bool> m_anyKept{false};
    /// A point moved through the editor path may come from the audio thread (a MIDI controller, a
    /// link): the editor hears of it through this lock-free post, which allocates nothing.
    ZeDeferredPost m_editorPost{&ZePointParameters::PostEditorChange, this};
};

/// The point parameters of one of a signal generator's envelopes (its drawn shape and its two shape
/// transformations): as the plain group, and a value the host sets also marks the generator
/// changed, so that its table is rendered again from the moved point (the render reads the point
/// cache) by the owner's next update. Inside a plug-in block the mark is a lock-free deferred call
/// that the GUI side runs, as marking posts the generator's change event. The generator is borrowed
/// and outlives the group.
class ZeShapeProxyParameterSet final : public ZePointParameters
{
public:
    void SetCachedValue(int32_t n, double position) override;

    ZeSignalGenerator* Generator = nullptr;

private:
    static void MarkGeneratorChanged(void* set) noexcept;
    ZeDeferredPost m_generatorPost{&ZeShapeProxyParameterSet::MarkGeneratorChanged, this};
};
