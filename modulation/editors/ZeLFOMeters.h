// ZeLFOMeters: the meters a modulator's follower or envelope page shows: the detector level, the
// modulator's value and the input waveform over time, with two draggable level lines.
#pragma once

#include "core/ZeEvent.h"
#include "graphs/ZeValueGraph.h"
#include "modulation/ZeLFO.h"
#include "plugin/editors/meters/ZeMeterSlot.h"

#include <cstdint>
#include <memory>

class ZeControl;
class ZeDoubleParameter;
class ZeLock;
class ZeMeters;
class ZeXMLElement;
struct ZeStoreContext;

/// A level line of the modulator's meter graph: its value is a level in dB, its position on the
/// graph (level + 80) x 0.0125 (-80 dB at 0, 0 dB at 1, unclamped), so that the fine Ctrl drag
/// steps positions as on every other line. GUI thread.
class ZeLevelMarkerGraph final : public ZeHorizontalMarkerGraph
{
public:
    double ValueToPosition(double level) override { return (level + 80.0) * 0.0125; }
    double PositionToValue(double position) override { return position / 0.0125 - 80.0; }
};

/// One modulator kind's meters panel. The modulator window owns this object; its page builds the
/// panel into a control of the window (Build), which attaches it to the modulator's feed of the
/// kind, and the window's close takes it down again (Destroy) before its controls go, leaving the
/// panel's settings with the feed. The audio thread feeds it through the modulator's feed, under
/// the plug-in's meter lock; Build and Destroy hold that lock. The two level lines edit the values
/// of the parameters they stand for (in dB) and announce each drag as that parameter's change.
class ZeLFOMeters : public ZeLFOMeterDisplay, public ZeEventReceiver
{
public:
    ZeLFOMeters();
    ~ZeLFOMeters() override;
    ZeLFOMeters(const ZeLFOMeters&) = delete;
    ZeLFOMeters& operator=(const ZeLFOMeters&) = delete;

    /// The time graph with its three meters inside parent, fed at sampleRate from feed (whose kept
    /// settings it takes); the lines stand for first and second and carry the names given. The
    /// feed must outlive the panel. GUI thread.
    void Build(ZeLFOMeterFeed& feed, ZeControl* parent, ZeLock& lock, double sampleRate, int32_t minimumHeight,
               ZeDoubleParameter& first, ZeDoubleParameter& second, const char* firstName, const char* secondName);
    /// Takes the panel down (the controls it was built into are about to go); its settings stay
    /// with the feed. GUI thread.
    void Destroy() noexcept;
    bool IsBuilt() const noexcept { return m_meters != nullptr; }
    /// The periodic update of the open page. GUI thread.
    void UpdateDisplay();

    /// A block: the detector level (linear), the modulator's value (-1..1) and the input samples.
    /// Audio thread, under the meter lock (the feed holds it).
    void Feed(double level, double value, float* const* inputs, int32_t n, int32_t channels) noexcept override;
    /// The shown panel's settings (time scale, mode, enabled, guides, meters). GUI thread.
    void Store(ZeStoreContext& context) override;
    /// The shown panel's meters, histories and trace sources start again (nothing while none is
    /// shown). GUI thread.
    void ResetDisplay() override;
    /// The shown panel's time resolution at the rate, its meters and histories started over.
    void Prepare(double sampleRate) override;

    ZeMeters* GetMeters() const noexcept { return m_meters.get(); }
    ZeMeterSlot level{ZeMeterKind::ModulatorLevel, "Level detector"};
    ZeMeterSlot value{ZeMeterKind::ModulatorValue, "Value"};
    ZeMeterSlot waveform{ZeMeterKind::Waveform, "Input waveform"};
    ZeLevelMarkerGraph markers[2];

private:
    std::unique_ptr<ZeMeters> m_meters;
    ZeLock* m_lock = nullptr;
    /// The modulator's feed the panel is attached to while it is built.
    ZeLFOMeterFeed* m_feed = nullptr;
};
