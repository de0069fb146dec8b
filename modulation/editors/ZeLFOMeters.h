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

/// One modulator kind's meters. The modulator owns this object for its lifetime; the page builds
/// the panel into a control of the editor (Build) and the editor's close takes it down again
/// (Destroy) before its controls go. The audio thread feeds it through Feed, which only tries the
/// plug-in's meter lock; Build and Destroy hold that lock. The two level lines edit the values of
/// the parameters they stand for (in dB) and announce each drag as that parameter's change.
class ZeLFOMeters : public ZeLFOMeterFeed, public ZeEventReceiver
{
public:
    ZeLFOMeters();
    ~ZeLFOMeters() override;
    ZeLFOMeters(const ZeLFOMeters&) = delete;
    ZeLFOMeters& operator=(const ZeLFOMeters&) = delete;

    /// The time graph with its three meters inside parent, fed at sampleRate; the lines stand for
    /// first and second and carry the names given. GUI thread.
    void Build(ZeControl* parent, ZeLock& lock, double sampleRate, int32_t minimumHeight, ZeDoubleParameter& first,
               ZeDoubleParameter& second, const char* firstName, const char* secondName);
    /// Takes the panel down (the controls it was built into are about to go). GUI thread.
    void Destroy() noexcept;
    bool IsBuilt() const noexcept { return m_meters != nullptr; }
    /// The periodic update of the open page. GUI thread.
    void UpdateDisplay();

    /// A block: the detector level (linear), the modulator's value (-1..1) and the input samples.
    /// Audio thread; a busy lock drops the block.
    void Feed(ZeLock& lock, double level, double value, float* const* inputs, int32_t n,
              int32_t channels) noexcept override;
    /// The panel's settings (time scale, mode, enabled, guides, meters): those of the shown panel,
    /// else those kept from the last panel or load, which the next Build applies. GUI thread.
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
    /// The settings while no panel is shown (kept when one goes, or loaded), with whether any are.
    std::unique_ptr<ZeXMLElement> m_kept;
};

/// Lets every modulator made from now on feed ZeLFOMeters (ZeLFOMeterFeed::s_makeMeters); called by
/// ZeInstallModulationParts.
void ZeInstallLFOMeters();
