// ZeParameterLink: one controlling object's tie to a target parameter of its plug-in (range, range
// mode, inversion, shape, expression and the target's value backup), and the range-mode function.
#pragma once

#include "core/text/ZeString.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "modulation/ZeParameterExpression.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

class ZeAudioPlugin;
class ZeLock;
struct ZeStoreContext;

/// The five ways a link spreads a control position over its target, in the order of the editors'
/// "Range mode" selector.
enum class ZeRangeMode : int32_t
{
    UpAndDown = 0,
    FullRange = 1,
    UpOnly = 2,
    DownOnly = 3,
    Interval = 4,
};

/// The target's normalised value for a signed control position a (-1..1): base, interval end and
/// range are the link's Value, MaxValue and Range; invert (non-zero) negates a first. Any other mode
/// gives the base. The result is clamped to 0..1 last. Inline: the block walks of the links and
/// MIDI controllers call it for every target.
inline double ApplyRangeMode(double a, double base, double end, double range, int32_t mode, int32_t invert) noexcept
{
    if (invert != 0)
        a = -a;
    const double h = range * 0.5;
    const double f = (a + 1.0) * 0.5;
    double t = base;
    switch (mode)
    {
    case 0: t = base + a * std::min(std::min(base, 1.0 - base), h); break;
    case 1: t = std::max(std::min(base, 1.0 - h), h) + a * h; break;
    case 2: t = base + f * std::min(range, 1.0 - base); break;
    case 3: t = base - f * std::min(range, base); break;
    case 4: t = base + f * (end - base); break;
    default: break;
    }
    // At most 1 first, then at least 0, so that a NaN-free overshoot either way lands on a limit.
    return std::max(std::min(t, 1.0), 0.0);
}

/// A stored "ValueBackup" as a link keeps it: a normalised value in 0..1 (a larger one is 1), or -1
/// for none, which a negative value or one that is not a finite number (NaN, an infinity) reads as.
inline double ZeLinkValueBackup(double stored) noexcept
{
    if (!(stored >= 0.0) || !std::isfinite(stored))
        return -1.0;
    return std::min(stored, 1.0);
}

/// One link. Created by its owner (ZeParameterLinkOwner), kept in the owner's list and destroyed
/// with it; does not own the plug-in. The range parameters ("Value", "MaxValue", "Range") have no
/// owner, so they never appear in the plug-in's host parameter list. GUI thread, except Map and
/// ApplyTo, which the audio thread runs under the owner's lock.
class ZeParameterLink
{
public:
    explicit ZeParameterLink(ZeAudioPlugin* plugin);
    /// Virtual: an owner's list may hold a form with more data (ZeMultiParameterLink).
    virtual ~ZeParameterLink();
    ZeParameterLink(const ZeParameterLink&) = delete;
    ZeParameterLink& operator=(const ZeParameterLink&) = delete;

    /// Takes the host parameter at index as target: its id text becomes the target name, its
    /// normalised value the backup (0 for an index outside the list).
    void SetTarget(int32_t index);
    /// Finds the target again by name (after loading or a change of the list). An empty name
    /// disables the link, sets the index to 0 and gives false. While a RenameScope is open, a
    /// legacy name that the plug-in's look-up translates becomes the parameter's current id.
    bool ResolveTarget();
    /// Open while the multiparameter list loads (any thread; counts nested scopes, process-wide):
    /// the links it resolves take the current ids of their legacy target names.
    class RenameScope
    {
    public:
        RenameScope() noexcept { s_renames.fetch_add(1, std::memory_order_relaxed); }
        ~RenameScope() { s_renames.fetch_sub(1, std::memory_order_relaxed); }
        RenameScope(const RenameScope&) = delete;
        RenameScope& operator=(const RenameScope&) = delete;
    };
    static bool RenamesTargets() noexcept { return s_renames.load(std::memory_order_relaxed) > 0; }
    /// The cached target name, with " (" + display name + ")" when they differ ignoring case.
    ZeString GetTargetDisplayName() const;
    /// The target's id text as the plug-in has it now, with " (" + display name + ")" when they
    /// differ ignoring case; empty when the index names no parameter of the plug-in (the editors'
    /// lists show this for a link without a name of its own).
    ZeString GetDescription() const;
    /// A random target (none of the modulation and controller parameters) with a random interval,
    /// up to 10 attempts; disables the link when none is found. Steps the shared 48-bit generator.
    void RandomizeTarget();
    /// Smart learn: widens the learned interval by x and, from the second distinct value on, makes
    /// the link an "Interval" over it.
    void LearnValue(double x);
    void ResetLearnedRange() noexcept;
    bool HasUsableRange() const noexcept;

    /// The shape step on a value in 0..1 (identity while the shape is off).
    double Shape(double v) noexcept;
    /// The modulator mapping of a bipolar source s: shape, then the range of rangeSource (this link
    /// or the owner's first link) with this link's inversion. 0..1.
    double MapBipolar(double s, const ZeParameterLink& rangeSource) noexcept;
    /// Sets the target to a normalised value when its index lies in the plug-in's list; a change is
    /// announced as the plug-in's set-parameter path does. An invalid index computes nothing here.
    void ApplyTo(double value);

    /// Loads or saves the link's attributes into the context's element.
    void Store(ZeStoreContext& context);

    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }
    /// The owner's attach step: the plug-in the link belongs to and the lock that guards the owner's
    /// link list (borrowed; null until attached).
    void Attach(ZeAudioPlugin* plugin, ZeLock* ownerLock) noexcept
    {
        m_plugin = plugin;
        m_ownerLock = ownerLock;
        LinkRanges();
    }
    ZeLock* GetOwnerLock() const noexcept { return m_ownerLock; }
    int32_t GetTargetIndex() const noexcept { return m_targetIndex; }
    const ZeString& GetTargetName() const noexcept { return m_targetName; }
    void SetTargetName(const ZeString& name) { m_targetName = name; }
    /// Points the link at a host index without touching its name or backup (renames, look-ups).
    void SetTargetIndex(int32_t index) noexcept { m_targetIndex = index; }
    const ZeString& GetName() const noexcept { return m_name; }
    void SetName(const ZeString& name) { m_name = name; }

    /// The range ends and the depth: percentages of the target's travel, whose own text-to-value
    /// reads a text as the link's target does.
    ZeTargetRangeParameter m_value;
    ZeTargetRangeParameter m_maxValue;
    ZeTargetRangeParameter m_range;
    int32_t m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
    bool m_invert = false;
    bool m_useFirstRange = false;
    bool m_enabled = true;
    bool m_shapeEnabled = false;
    ZeEnvelope m_shape;
    ZeEnvelopeFunction m_shapeFunction;
    double m_learnedMinimum = -1.0;
    double m_learnedMaximum = -1.0;
    bool m_learnFlag = false;
    /// The target's normalised value taken when the target was set or the owner was enabled; -1
    /// means none.
    double m_valueBackup = -1.0;
    ZeParameterExpression m_expression;

private:
    /// The range parameters follow the target of this link, of its plug-in.
    void LinkRanges() noexcept;
    void ResetShape();

    ZeAudioPlugin* m_plugin;
    ZeLock* m_ownerLock = nullptr;
    int32_t m_targetIndex = 0;
    ZeString m_targetName;
    static inline std::atomic<int32_t> s_renames{0};
    ZeString m_name;
};
