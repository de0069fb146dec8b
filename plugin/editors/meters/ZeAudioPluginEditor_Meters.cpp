// The plug-in editor's standard meters: the meters panel the editor builds from the plug-in's meter
// kinds, over the meter set that the plug-in's processing feeds (ZePluginMeterSet.cpp).
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/threads/ZeLock.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/meters/ZeAxisPanel.h"
#include "plugin/editors/meters/ZeLoudnessMeterSources.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"

#include <algorithm>
#include <cmath>

namespace
{
// The colour comes as one word, alpha in the top byte, then red, green and blue: 0xff800080 gives
// red 128, green 0, blue 128 and alpha 255.
ZeMeterSlotSettings Settings(uint32_t argb, bool displayMaximum, float a, float b, int32_t mode, int32_t offset,
                             const char* groups)
{
    ZeMeterSlotSettings s;
    // Zero as a whole word stands for no colour, which the true-peak meter uses; opaque black
    // therefore has to be written 0xff000000, as the gain meters do.
    s.hasColor = argb != 0;
    s.color = ZeColor::FromRGBA(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24));
    s.displayMaximum = displayMaximum;
    s.trace[0] = a;
    s.trace[1] = b;
    s.traceMode = mode;
    s.traceOffset = offset;
    s.groups = ZeString::FromLatin1(groups);
    return s;
}

ZeString Text(const char* key)
{
    return ZeFrameworkGlobals::Get().GetText(ZeString::FromLatin1(key));
}
} // namespace

// Makes the set only when the plug-in has none, so its buffer size follows the channel maximum at
// that first call. CreateMeters calls this with the meter lock held and afterwards replaces only
// the ZeMeters inside the set.
ZePluginMeterSet& ZeAudioPluginEditor::EnsureMeterSet()
{
    if (!m_plugin.GetMeterSet())
    {
        // The plug-in takes ownership first and the address is published second, so the pointer
        // handed out already has an owner.
        m_plugin.SetMeterSet(std::make_unique<ZePluginMeterSet>(m_plugin.GetMaximumMeterChannels()));
        // From now on SetMeterGain writes the set's gain buffers without a lock.
        m_plugin.PublishGainMeterFeed(m_plugin.GetMeterSet());
    }
    return *ZePluginMeterSet::Of(m_plugin);
}

// [SECTION] building --------------------------------------------------------------------------------

void ZeAudioPluginEditor::CreateMeters(ZeControl* parent)
{
    // Leaves before the lock and DestroyMeters, so a null parent does not disturb a panel that
    // already exists.
    if (!parent)
        return;
    // The audio thread drops its blocks while the panel is built.
    ZeLockGuard guard(m_plugin.GetMeterLock(), true, 1);
    ZePluginMeterSet& set = EnsureMeterSet();
    // DestroyMeters takes the meter lock again on this thread, so the lock must allow nested
    // holding. It also saves the old panel's settings, which is why it runs before the stored
    // record is loaded below.
    m_plugin.DestroyMeters();
    set.meters = std::make_unique<ZeMeters>();
    ZeMeters& meters = *set.meters;
    try
    {
        meters.lock = &m_plugin.GetMeterLock();
        meters.maximumChannels = std::max(1, m_plugin.GetMaximumMeterChannels());
        // Keeps the count between 1 and the maximum: with a maximum of 2, six processed channels
        // give 2, and zero, before any set-up, gives 1.
        const int32_t channels = std::min(meters.maximumChannels, std::max(1, m_plugin.GetProcessedChannels()));
        meters.channelCount = channels;
        // The meters are fed at the processing rate (oversampled, when the plug-in oversamples);
        // before the first set-up only the host's rate is known.
        const double rate =
            m_plugin.GetProcessingSampleRate() >= 1.0 ? m_plugin.GetProcessingSampleRate() : m_plugin.GetSampleRate();
        meters.sampleRate = rate;
        if (m_plugin.GetMetersRecord())
        {
            // A context with 0 loads; DestroyMeters passes kSaving for the other direction.
            // Loading comes before Build so that the restored settings are in place when the panel
            // is built.
            ZeStoreContext load{0, m_plugin.GetMetersRecord()};
            meters.Store(load);
        }
        meters.Build(parent, 1);
        meters.SetTimeResolution(channels, rate);

        // A plug-in without inputs has nothing to measure before its processing.
        if (m_plugin.GetInputBusCount() == 0)
            m_plugin.SetMeterKinds(m_plugin.GetMeterKinds() &
                                   ~(ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterSideChain |
                                     ZeAudioPlugin::kMeterGainReduction | ZeAudioPlugin::kMeterGain));
        // Read only after the input kinds were cleared above, so nothing below builds a meter for
        // them. The plug-in's own kinds were changed too, not just this copy, so the removal
        // outlasts this panel.
        const uint32_t k = m_plugin.GetMeterKinds();
        // True when at least one of the given bits is set, not when all are. A condition that
        // needs two kinds together has to call it twice, as the side-chain test does.
        auto on = [k](uint32_t bits) { return (k & bits) != 0; };

        // The order decides when several kinds are set: the gain meter wins over the short level
        // axis, so a plug-in with both gets a floor of -80 and not -40.
        if (on(ZeAudioPlugin::kMeterGain))
        {
            meters.firstAxis.kind = 4;
            meters.levelFloor = -80;
        }
        else if (on(ZeAudioPlugin::kMeterShortLevelAxis))
        {
            meters.firstAxis.kind = 6;
            meters.levelFloor = -40;
        }
        else
        {
            meters.firstAxis.kind = 5;
            meters.levelFloor = -80;
        }
        // Only the loudness kind sets the second axis; the loudness range alone leaves it as it
        // was.
        if (on(ZeAudioPlugin::kMeterLoudness))
            meters.secondAxis.kind = 8;
        // Called after both axis kinds and the level floor are chosen, so that it works from the
        // final values.
        meters.UpdateGraphAxes();

        const bool detector = on(ZeAudioPlugin::kMeterLevelDetector);
        // Exactly one of these two flags is true. They become displayMaximum: without a level
        // detector the peak meters show their maximum and the waveforms do not, and with one it is
        // the reverse.
        const bool v = !detector;
        const bool w = detector;
        // Needs exactly two input buses as well as both kinds, so a plug-in with one or three
        // buses gets no side-chain meters.
        const bool sideChain =
            on(ZeAudioPlugin::kMeterInput) && on(ZeAudioPlugin::kMeterSideChain) && m_plugin.GetInputBusCount() == 2;
        auto addAxis = [&](ZeControl* panel) { meters.AddMeterControl(panel); };
        auto levelScale = [&] { ZeAxisRangePanel::AddLevelScale(meters); };
        // The index picks the flag that keeps this group's collapsed state; it is not the order on
        // screen, since Gain uses 5 and is built before Crest with 4. The flag's address is bound,
        // so the editor record has to outlive the panel.
        auto group = [&](const char* caption, int32_t index)
        {
            if (ZeCollapsiblePanel* g = meters.BeginGroup(ZeString::FromLatin1(caption)))
                g->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.GetEditorRecord().metersCollapsed[index]));
        };

        // Inputs and outputs.
        if (on(ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterOutput | ZeAudioPlugin::kMeterTruePeak))
        {
            group("Inputs & Outputs", 0);
            levelScale();
            if (on(ZeAudioPlugin::kMeterInput))
            {
                set.input.Create(meters, Settings(0xff001028, v, 0.5f, 1.0f, 2, -10, "Global,Peak meter"));
                set.inputWaveform.Create(meters, Settings(0xff001028, w, 0.8f, 0.5f, 1, -10, "Global,Waveform"));
            }
            if (sideChain)
            {
                set.sideChain.Create(meters, Settings(0xff800080, v, 0.5f, 1.0f, 2, -10, "Global,Peak meter"));
                set.sideChainWaveform.Create(meters, Settings(0xff800080, w, 0.8f, 0.5f, 1, -10, "Global,Waveform"));
            }
            if (on(ZeAudioPlugin::kMeterOutput))
            {
                set.output.Create(meters, Settings(0xff00347f, v, 0.5f, 1.0f, 2, -10, "Global,Peak meter"));
                set.outputWaveform.Create(meters, Settings(0xff00347f, w, 0.8f, 0.5f, 1, -10, "Global,Waveform"));
            }
            if (on(ZeAudioPlugin::kMeterTruePeak))
                set.truePeak.Create(meters, Settings(0, false, 0.5f, 1.0f, 1, 0, ""));
        }
        // Stereo.
        if (on(ZeAudioPlugin::kMeterMidSide | ZeAudioPlugin::kMeterWidth))
        {
            group("Stereo", 1);
            if (on(ZeAudioPlugin::kMeterMidSide))
            {
                levelScale();
                // One slot carries two traces here, each with its own colour but the same offset
                // and groups.
                set.stereo.CreatePair(meters, Settings(0xff0000ac, false, 0.0f, 1.0f, 2, -15, "Global,Stereo"),
                                      Settings(0xffac0000, false, 0.0f, 1.0f, 2, -15, "Global,Stereo"));
            }
            if (on(ZeAudioPlugin::kMeterWidth))
            {
                addAxis(new ZeWidthAxisPanel(&meters, meters.GetContainer()));
                set.width.Create(meters, Settings(0xffa8a800, false, 0.0f, 1.0f, 3, -15, "Global,Stereo"));
                // The settings above pass false for the maximum, and it is corrected here once the
                // display exists. Value and default are set together, so the meter does not start
                // out differing from its default.
                if (set.width.display)
                    set.width.display->displayMaximum = set.width.display->displayMaximumDefault =
                        on(ZeAudioPlugin::kMeterWidthMaximum);
            }
        }
        // Loudness.
        if (on(ZeAudioPlugin::kMeterLoudness | ZeAudioPlugin::kMeterLoudnessRange))
        {
            group("Loudness", 2);
            auto loudnessScale = [&] { ZeAxisRangePanel::AddGainScale(meters); };
            if (on(ZeAudioPlugin::kMeterLoudness))
            {
                loudnessScale();
                set.loudness.Create(meters, Settings(0xff800000, true, 0.0f, 1.0f, 3, -12, "Global,Loudness"));
            }
            if (on(ZeAudioPlugin::kMeterLoudnessRange))
            {
                // Both loudness meters read against the same scale, so it is added here only when
                // the loudness meter has not already added it.
                if (!on(ZeAudioPlugin::kMeterLoudness))
                    loudnessScale();
                set.loudnessRange.Create(meters, Settings(0xff7f2a00, true, 0.5f, 0.5f, 1, -12, "Global,Loudness"));
            }
        }
        if (on(ZeAudioPlugin::kMeterPLR))
        {
            group("PLR", 3);
            // A range of 20 in 5 steps puts 4 units in each; the gain reduction and crest scales
            // keep the same spacing.
            addAxis(new ZeAxisRangePanel(&meters, meters.GetContainer(), 0.0, 20.0, 5, ZeString()));
            set.plr.Create(meters, Settings(0xff1a8000, false, 0.0f, 1.0f, 3, -12, "Global,Loudness"));
        }
        // Gain.
        if (on(ZeAudioPlugin::kMeterGainReduction | ZeAudioPlugin::kMeterGain | ZeAudioPlugin::kMeterSaturation))
        {
            group("Gain", 5);
            if (on(ZeAudioPlugin::kMeterGainReduction))
            {
                addAxis(new ZeAxisRangePanel(&meters, meters.GetContainer(), -20.0, 0.0, 5, ZeString()));
                set.gainReduction.Create(meters,
                                         Settings(0xff000000, false, 0.5f, 1.0f, 3, -20, "Global,Gain reduction"));
            }
            if (on(ZeAudioPlugin::kMeterGain))
            {
                // A positive step count from the options is used as it is. Otherwise there is one
                // step for every 4 units of range: -24 to 24 spans 48 and gives 12, while a span
                // of 30 gives 7.5, which lround takes to 8.
                const int32_t steps =
                    m_plugin.GetEditorOptions().gainMeterSteps > 0
                        ? m_plugin.GetEditorOptions().gainMeterSteps
                        : static_cast<int32_t>(std::lround((m_plugin.GetEditorOptions().gainMeterMaximum -
                                                            m_plugin.GetEditorOptions().gainMeterMinimum) *
                                                           0.25));
                addAxis(new ZeAxisRangePanel(&meters, meters.GetContainer(),
                                             m_plugin.GetEditorOptions().gainMeterMinimum,
                                             m_plugin.GetEditorOptions().gainMeterMaximum, steps, ZeString()));
                // The limits are set before Create, so the slot already holds the range of the
                // scale beside it when its meter is made.
                set.gain.gainMinimum = m_plugin.GetEditorOptions().gainMeterMinimum;
                set.gain.gainMaximum = m_plugin.GetEditorOptions().gainMeterMaximum;
                set.gain.Create(meters, Settings(0xff000000, false, 0.5f, 1.0f, 3, -20, "Global,Gain"));
            }
            if (on(ZeAudioPlugin::kMeterSaturation))
                set.saturation.Create(meters, Settings(0xff000080, false, 0.5f, 1.0f, 3, -20, "Global"));
        }
        if (detector)
            set.levelDetector.Create(meters, Settings(0xff006464, false, 0.2f, 1.0f, 1, -20, "Global,Level detector"));
        if (on(ZeAudioPlugin::kMeterCrest))
        {
            group("Crest", 4);
            addAxis(new ZeAxisRangePanel(&meters, meters.GetContainer(), -40.0, 0.0, 10, ZeString()));
            set.crest.Create(meters, Settings(0xff1a8000, false, 0.0f, 1.0f, 3, -12, "Global,Loudness"));
        }
        // The gain meters read the set's buffers that SetMeterGain fills (unity until it does);
        // they are kept from panel to panel, since SetMeterGain writes them without a lock.

        AddCustomMeters();
        // The help is put together in a fixed order: the general text, the plug-in's own text,
        // then one paragraph for each kind of meter present.
        ZeString help = Text("FM_Info");
        help.Append(m_plugin.GetMetersHelp());
        auto paragraph = [&](bool present, const char* key)
        {
            if (!present)
                return;
            help.Append(ZeString("<p><p>"));
            help.Append(Text(key));
        };
        paragraph(on(ZeAudioPlugin::kMeterInput), "FM_Input");
        paragraph(on(ZeAudioPlugin::kMeterOutput), "FM_Output");
        paragraph(on(ZeAudioPlugin::kMeterTruePeak), "FM_TruePeak");
        paragraph(on(ZeAudioPlugin::kMeterGainReduction), "FM_GainReduction");
        paragraph(on(ZeAudioPlugin::kMeterGain), "FM_Gain");
        paragraph(on(ZeAudioPlugin::kMeterSaturation), "FM_Saturation");
        paragraph(on(ZeAudioPlugin::kMeterWidth), "FM_StereoWidth");
        paragraph(on(ZeAudioPlugin::kMeterMidSide), "FM_MS");
        // Handled outside the paragraph helper because a literal lead-in goes in front of the
        // looked-up text.
        if (on(ZeAudioPlugin::kMeterLoudness))
        {
            help.Append(ZeString("<p><p><value>LU meter</value> shows the output loudness in EBU-18 scale. "));
            help.Append(Text("FM_Loudness"));
            // The cast relies on the loudness slot getting its source from Create as a
            // ZeLoudnessMeterSource. The source can be null, and then the paragraph about modes is
            // left out.
            auto* source = static_cast<ZeLoudnessMeterSource*>(set.loudness.source);
            if (source && source->modeSelectable)
                paragraph(true, "FM_Loudness_Modes");
        }
        if (on(ZeAudioPlugin::kMeterLoudnessRange))
        {
            help.Append(ZeString("<p><p><value>LU-R meter</value> shows the output loudness range in EBU-18 scale. "));
            help.Append(Text("FM_LoudnessRange"));
        }
        paragraph(on(ZeAudioPlugin::kMeterPLR), "FM_PLR");
        paragraph(on(ZeAudioPlugin::kMeterCrest), "FM_Crest");
        // Set as the last steps of the try block: an exception earlier on leaves the parent's help
        // as it was and skips EndCreateMeters.
        parent->SetHelp(help);
        EndCreateMeters();
    }
    catch (const ZeException&)
    {
        // The meters built so far stay; the editor is built on.
    }
    catch (...)
    {
        // Reached only by exceptions that are not a ZeException; those are logged, while a
        // ZeException passes without a log entry.
        ZeLogSystemException("ZeAudioPluginEditor::CreateMeters");
    }
    // Outside the try block on purpose of control flow: a panel cut short by an exception is
    // finished and switched on like a complete one. The lock is held until the method returns, so
    // feeding starts only after this.
    meters.FinishBuild();
    m_plugin.SetMetersOn(true);
}
