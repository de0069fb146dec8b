// The concrete modulation sources (envelope, random, note information, process, controller, timer,
// attack and oscillator sources) and the transfer shape they share.
//
// [SECTION] shared helpers
// [SECTION] ZeModulationShape
// [SECTION] ZeEnvelopeSource
// [SECTION] ZeRandomSource
// [SECTION] note sources
// [SECTION] ZeProcessSource
// [SECTION] ZeVoiceSourceRamp
// [SECTION] ZeControllerSource
// [SECTION] ZeTimerSource
// [SECTION] ZeAttackSource
// [SECTION] ZeOscillatorSource
#include "modulation/ZeModulationSources.h"

#include "dsp/ZeGainRamps.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeOscillatorKernels.h"
#include "plugin/core/ZeAudioTimeInfo.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/parameters/modulation/ZeModulationVoiceStates.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "synthesis/ZeShapeBlock.h"
#include "synthesis/ZeSignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <thread>

// [SECTION] shared helpers

namespace
{
// Temporaries of the sources' blocks live on the stack up to this length.
constexpr int32_t kSourceChunk = 1024;

// Sets up one of a source's parameters: named, its name prefixed with the source's group name, kept
// out of the generic stores (the source stores it itself) and not automated.
void SetupSourceParameter(ZeDoubleParameter& parameter, ZeAudioPluginBase* owner, const ZeString& groupName,
                          const char* name, const char* shortName, const char* help, double minimum, double maximum,
                          double defaultValue)
{
    parameter.SetupRange(owner, ZeString::FromUTF8(name), ZeString::FromUTF8(shortName), ZeString::FromUTF8(help),
                         minimum, maximum, defaultValue);
    if (!groupName.IsEmpty())
        parameter.SetNames(
            ze::detail::JoinTexts(ze::detail::JoinTexts(groupName, ZeString(" - ")), parameter.GetNameText()),
            parameter.GetShortName());
    parameter.SetFlag(ZeParameterFlag::Stored, false);
    parameter.SetFlag(ZeParameterFlag::Automatable, false);
}

// The modulator set whose sources modulate a source's own parameters per voice: the set that holds
// the source, else the owner's first set; null while neither is known.
ZeModulatorSet* ModulatingSet(const ZeModulationSource& source, ZeAudioPluginBase* owner)
{
    if (source.GetSet() != nullptr)
        return source.GetSet();
    if (owner != nullptr && !owner->GetModulatorSets().empty())
        return owner->GetModulatorSets().front();
    return nullptr;
}

// Makes a source parameter modulatable by the set, with an analog drift of its own when drift is
// positive and, when asked, read only when a note starts; nothing without a set.
void MakeSourceModulatable(ZeDoubleParameter& parameter, ZeModulatorSet* set, double drift = 0.0,
                           bool readAtNoteStart = false)
{
    if (set == nullptr || !parameter.SetModulatable(set, true))
        return;
    ZeParameterModulation* modulation = parameter.GetModulation();
    if (drift > 0.0)
        modulation->SetDriftDepth(drift);
    modulation->readAtNoteStart = readAtNoteStart;
}

// A source parameter's value under its key, then its modulation (nothing without one).
void StoreWithModulation(ZeDoubleParameter& parameter, ZeStoreContext& context, const char* key)
{
    parameter.StoreValue(context, ZeString::FromUTF8(key), parameter.GetDefault());
    parameter.StoreModulation(context, false);
}

// The voice's value of a source parameter at the block start (its own modulation for the voice).
inline double VoiceValue(ZeDoubleParameter& parameter, ZeVoiceModulationState* voice, int32_t samples)
{
    return parameter.GetModulatedValue(voice != nullptr ? &voice->context : nullptr, samples);
}

// Multiplies the block by the level unless it is 1 within 1e-10.
inline void ApplyLevel(float* out, int32_t n, double level) noexcept
{
    if (std::fabs(level - 1.0) < 1e-10)
        return;
    const float l = static_cast<float>(level);
    for (int32_t i = 0; i < n; ++i)
        out[i] *= l;
}

// Whether a source parameter is read once per sample rather than once per block: it has an active
// modulation and either its value moved since the last block or some source of its modulation
// changes within a voice. Longer blocks than the stack temporaries take one value per block.
bool ReadsPerSample(ZeDoubleParameter& parameter, int32_t samples)
{
    if (samples < 2 || samples > kSourceChunk)
        return false;
    ZeParameterModulation* modulation = parameter.GetModulation();
    if (modulation == nullptr || !modulation->IsActive())
        return false;
    if (std::fabs(parameter.GetProcessingValue() - parameter.GetRampStart()) >= 1e-10 || !modulation->IsConstant())
        return true;
    const int32_t direct = std::min(modulation->directCount, static_cast<int32_t>(modulation->directSlots.size()));
    for (int32_t i = 0; i < direct; ++i)
    {
        const ZeModulationSource* source = modulation->directSlots[static_cast<size_t>(i)].source;
        if (source != nullptr && !source->HasFlag(kModulationSourceConstantOutput) && source->IsEnabled())
            return true;
    }
    return false;
}

// The voice's values of a source parameter, one per sample of the block.
inline void VoiceBuffer(ZeDoubleParameter& parameter, ZeVoiceModulationState* voice, float* out, int32_t samples)
{
    parameter.RenderModulatedBuffer(voice != nullptr ? &voice->context : nullptr, samples, out);
}

// The same values in double precision, for the sources that step a phase or make a time constant
// from them in double precision.
inline void VoiceBufferDouble(ZeDoubleParameter& parameter, ZeVoiceModulationState* voice, double* out, int32_t samples)
{
    parameter.RenderModulatedBufferDouble(voice != nullptr ? &voice->context : nullptr, samples, out);
}

// Multiplies n values by Level: per sample when it is read so (samples is the block's length, n <=
// samples the part written), else by its one value.
void ApplySourceLevel(ZeDoubleParameter& level, ZeVoiceModulationState* voice, float* out, int32_t n, int32_t samples)
{
    if (!ReadsPerSample(level, samples))
    {
        ApplyLevel(out, n, VoiceValue(level, voice, samples));
        return;
    }
    float levels[kSourceChunk];
    VoiceBuffer(level, voice, levels, samples);
    const float* from = levels + (samples - n);
    for (int32_t i = 0; i < n; ++i)
        out[i] *= from[i];
}

// The group a source's point parameters are listed under: the set-up's group joined with the
// source's name. A source set up before its set named it has a group without the name; the name is
// joined now, so that the points of two sources never share an id.
ZeString PointGroup(const ZeModulationSource& source)
{
    const ZeString& group = source.GetGroupName();
    const ZeString& name = source.GetName();
    if (name.IsEmpty() || group == name)
        return group;
    if (group.IsEmpty())
        return name;
    const ZeString tail = ze::detail::JoinTexts(ZeString(" - "), name);
    if (group.Length() > tail.Length() && group.Mid(group.Length() - tail.Length(), tail.Length()) == tail)
        return group;
    return ze::detail::JoinTexts(group, tail);
}

// Tries a lock for a scope (a block never waits for one); a missing lock counts as taken.
class TriedLock
{
public:
    explicit TriedLock(ZeLock* lock) noexcept
        : m_lock(lock != nullptr && lock->Lock(false, 1, false) ? lock : nullptr)
        , m_taken(lock == nullptr || m_lock != nullptr)
    {
    }
    ~TriedLock()
    {
        if (m_lock != nullptr)
            m_lock->Unlock(1);
    }
    TriedLock(const TriedLock&) = delete;
    TriedLock& operator=(const TriedLock&) = delete;

    bool IsTaken() const noexcept { return m_taken; }

private:
    ZeLock* const m_lock;
    const bool m_taken;
};

const char kLevelHelp[] =
    "<name>Level</name> controls the output level of the modulation source. By changing this value you can in a way "
    "change the amount of modulation to all modulation targets it is associated to.By default it is 100%, which means "
    "that the modulation goes from 0 to 1, hence the full range.";
} // namespace

// ---- [SECTION] ZeModulationShape ------------------------------------------------------------------

ZeModulationShape::ZeModulationShape(double startY, double endY)
    : m_envelope(std::make_unique<ZeEnvelope>())
    , m_function(std::make_unique<ZeEnvelopeFunction>())
    , m_startY(startY)
    , m_endY(endY)
{
    m_envelope->lock = &m_lock;
    m_envelope->assignable = false;
    m_envelope->Reset(startY, endY);
    Rebuild();
    // The point parameters announce a moved point on the envelope: the editor path by a posted
    // event (events[0]), the host path at once (events[1], under the shape's recursive lock).
    for (int32_t e : {0, 1})
        m_envelope->events[e].AddHandler(&m_receiver, [this](ZeEnvelope*&) { Rebuild(); });
}

ZeModulationShape::~ZeModulationShape() = default;

void ZeModulationShape::AttachPoints(ZeAudioPluginBase* owner, const ZeString& groupText)
{
    m_points.Attach(owner, m_envelope.get(), groupText);
    // Made now (a shape assignable from the start, the compatibility mode), the parameters mark
    // the points published; the owner's list build adds them to its list. A shape that offers no
    // points keeps building from its live points alone.
    if (m_points.GetParameterCount() > 0)
        m_points.RegisterParameters(nullptr);
}

void ZeModulationShape::RegisterPoints(ZeAudioPluginBase* plugin, const ZeString& groupText)
{
    m_points.GroupText = groupText;
    if (m_points.GetParameterCount() > 0)
        m_points.RegisterParameters(plugin);
}

bool ZeModulationShape::UpdatePoints()
{
    const bool result = m_points.UpdateParameters();
    // Made now, the parameters mark the points published (the function then reads the point
    // cache that the host path writes); the owner adds them to its list as it rebuilds it.
    if (m_points.GetParameterCount() > 0)
        m_points.RegisterParameters(nullptr);
    return result;
}

void ZeModulationShape::ActualisePoints(ZeAudioPlugin& root)
{
    m_points.UpdateAssignable(root);
}

void ZeModulationShape::AfterLoad(bool unusedAfterOldLoad)
{
    if (unusedAfterOldLoad)
        m_envelope->assignable = false;
}

class ZeModulationShape::WriteScope
{
public:
    explicit WriteScope(ZeModulationShape& shape) noexcept
        : m_shape(shape)
    {
        // A reader holds the shape for one block of one voice at the most.
        m_shape.m_writing.fetch_add(1, std::memory_order_seq_cst);
        while (m_shape.m_readers.load(std::memory_order_seq_cst) != 0)
            std::this_thread::yield();
    }
    ~WriteScope() { m_shape.m_writing.fetch_sub(1, std::memory_order_release); }

private:
    ZeModulationShape& m_shape;
};

void ZeModulationShape::Rebuild()
{
    ZeLockGuard guard(m_lock, true, 1);
    const WriteScope writing(*this);
    m_function->Build(*m_envelope, false, false);
}

bool ZeModulationShape::BeginRead() noexcept
{
    m_readers.fetch_add(1, std::memory_order_seq_cst);
    if (m_writing.load(std::memory_order_seq_cst) == 0)
        return true;
    m_readers.fetch_sub(1, std::memory_order_release);
    return false;
}

double ZeModulationShape::EvaluateRead(double x, int32_t& cursor) const noexcept
{
    return m_function->GetValueFrom(x, cursor);
}

void ZeModulationShape::EndRead() noexcept
{
    m_readers.fetch_sub(1, std::memory_order_release);
}

double ZeModulationShape::Evaluate(double x) noexcept
{
    // A reader like any other: voices rendered side by side evaluate the same shape.
    if (!BeginRead())
        return x;
    int32_t cursor = 0;
    const double y = m_function->GetValueFrom(x, cursor);
    EndRead();
    return y;
}

void ZeModulationShape::EvaluateBuffer(float* out, const float* in, int32_t n) noexcept
{
    if (!BeginRead())
    {
        if (out != in)
            std::copy(in, in + n, out);
        return;
    }
    // The buffer form keeps its segment cursor on the stack: it only reads the function.
    m_function->ProcessBuffer(out, in, n);
    EndRead();
}

void ZeModulationShape::Store(ZeStoreContext& context, const ZeString& name)
{
    ZeXMLElement* item =
        context.IsSaving() ? context.element->FindOrAddSubItem(name) : context.element->FindSubItem(name);
    {
        ZeLockGuard guard(m_lock, true, 1);
        if (item != nullptr)
        {
            ZeStoreContext sub = context.Sub(item);
            m_envelope->Store(sub, false);
        }
        if (!context.IsSaving() && (item == nullptr || m_envelope->GetPointCount() == 0))
            m_envelope->Reset(m_startY, m_endY);
    }
    Rebuild();
}

// ---- [SECTION] ZeEnvelopeSource -----------------------------------------------------------------

struct ZeEnvelopeVoiceState : ZeModulationVoiceState
{
    ZeADSRVoice adsr;
    bool gate = false;
    float levelOnTrigger = 1.0f;
};

ZeEnvelopeSource::ZeEnvelopeSource()
{
    SetDescription(ZeString(
        "<name>Envelope</name> modulation source provides a versatile attack/decay/sustain/release envelope. Unlike "
        "traditional ADSR envelopes, this also contains features such as delay, hold, tremolo, custom shapes... "
        "Envelopes are used to create some sort of movement in the sound."));
    // Set before the first rebuild, which makes the tremolo's generator on the same lock.
    adsr.lock = &adsrLock;
    adsr.sampleRate = 48000.0;
    adsr.effective = adsr.settings;
    adsr.Update();
}

ZeEnvelopeSource::~ZeEnvelopeSource() = default;

void ZeEnvelopeSource::Setup(ZeAudioPluginBase* owner, const ZeString& groupText)
{
    ZeModulationSource::Setup(owner, groupText);
    SetFlags(static_cast<uint8_t>(GetFlags() & ~kModulationSourceStartFirst));
    const ZeString& group = GetGroupName();
    SetupSourceParameter(level, owner, group, "Level", "Level", kLevelHelp, -2.0, 2.0, 1.0);
    SetupSourceParameter(
        levelOnTrigger, owner, group, "Level on trigger", "LevelOnTrigger",
        "<name>Level on trigger</name> controls the output level of the modulation source and unlike "
        "<reference>Level</reference> it is constant during the entire envelope existence. It is useful when you need "
        "to trigger the envelope and set its level by some modulation source which is changing however, such as MIDI "
        "or note time. This way the envelope takes the current value of that source and keeps it until is triggered "
        "again. By default it is 100%, which means that the modulation goes from 0 to 1, hence the full range.",
        -2.0, 2.0, 1.0);
    SetupSourceParameter(time, owner, group, "Time", "Time",
                         "<name>Time</name> lets you change the envelope speed. It's defined as the time multiplier "
                         "for convenience, since everything else here is defined in terms of time.",
                         -4.0, 4.0, 0.0);
    SetupSourceParameter(retrigger, owner, group, "Retrigger", "Retrigger",
                         "<name>Retrigger</name> lets you restart the envelope at any moment, globally or per-voice. "
                         "To do that go from Off (below 50%) to On (above 50%).",
                         0.0, 1.0, 0.0);
    // The output parameters and the shape parameters are modulated per voice by the owner's
    // sources: those of the set that holds this source, else of the owner's first set.
    ZeModulatorSet* set = ModulatingSet(*this, owner);
    for (ZeDoubleParameter* parameter :
         std::initializer_list<ZeDoubleParameter*>{&level, &levelOnTrigger, &time, &retrigger})
        MakeSourceModulatable(*parameter, set);
    shapeParameters.Setup(owner, group, owner != nullptr, set);
    shapeParameters.SetReadAtNoteStart(!Option(customRun));
}

void ZeEnvelopeSource::SetCustomRun(bool on)
{
    SetOption(customRun, on);
    shapeParameters.SetReadAtNoteStart(!on);
}

bool ZeEnvelopeSource::InTriggerMode() const noexcept
{
    return Option(trigger) || (GetSet() != nullptr && GetSet()->GetTimeInfo().triggerMode);
}

double ZeEnvelopeSource::HostTempo() const noexcept
{
    return GetSet() != nullptr ? GetSet()->GetTimeInfo().tempo : -1.0;
}

bool ZeEnvelopeSource::IsReleasePermitted() const noexcept
{
    const double pedal = GetSet() != nullptr ? GetSet()->GetTimeInfo().sustain : 0.0;
    if (pedal < 0.1)
        return Option(releaseIfSustainOff);
    if (pedal <= 0.9)
        return Option(releaseIfSustainPartial);
    return Option(releaseIfSustainOn);
}

int32_t ZeEnvelopeSource::InitVoiceState(void* memory)
{
    if (memory != nullptr)
    {
        // Made on the set-up side: the notes of the voice then build its envelope in this room.
        auto* state = new (memory) ZeEnvelopeVoiceState();
        adsr.PrepareVoice(state->adsr);
        // The voice states are being built anew: the state shown may be gone.
        DisplayState().store(nullptr, std::memory_order_relaxed);
    }
    return sizeof(ZeEnvelopeVoiceState);
}

namespace
{
// The shape values a start takes for its voice (the tremolo's and the hold level are read block by
// block).
constexpr int32_t kStartShapes[] = {ZeADSRParameters::Delay,      ZeADSRParameters::Attack,
                                    ZeADSRParameters::Hold,       ZeADSRParameters::Decay,
                                    ZeADSRParameters::Release,    ZeADSRParameters::Sustain,
                                    ZeADSRParameters::Smoothing,  ZeADSRParameters::AttackShape,
                                    ZeADSRParameters::DecayShape, ZeADSRParameters::ReleaseShape};
} // namespace

template <class Function> void ZeEnvelopeSource::ForEachStartModulation(Function function) noexcept
{
    if (ZeParameterModulation* modulation = levelOnTrigger.GetModulation())
        function(*modulation);
    for (int32_t index : kStartShapes)
        if (ZeDoubleParameter* parameter = shapeParameters.GetMember(index))
            if (ZeParameterModulation* modulation = parameter->GetModulation())
                function(*modulation);
}

void ZeEnvelopeSource::TriggerLevels(ZeVoiceModulationState* voice, ZeModulationVoiceState* state) noexcept
{
    if (state != nullptr)
        static_cast<ZeEnvelopeVoiceState*>(state)->levelOnTrigger =
            static_cast<float>(VoiceValue(levelOnTrigger, voice, 0));
    // The values the start took show on their modulation displays: each modulated value was noted
    // as it was worked out for the voice; a modulation that moves nothing shows none.
    const ZeVoiceContext* context = voice != nullptr ? &voice->context : nullptr;
    const bool ownValues = state != nullptr && static_cast<ZeEnvelopeVoiceState*>(state)->adsr.ownValues;
    if (!ownValues && (context == nullptr || context->voice == 0))
        ShowVoiceShapeValues(voice);
    ForEachStartModulation(
        [context](ZeParameterModulation& modulation)
        {
            if (!modulation.IsActive())
                modulation.NotePrimaryVoiceValue(context, ZeParameterModulation::kNoValue);
        });
}

void ZeEnvelopeSource::ShowVoiceShapeValues(ZeVoiceModulationState* voice) noexcept
{
    // Working a value out draws the voice's analog drift from its random stream; the stream is put
    // back afterwards, so that the voice draws the same drift next as it would without the display.
    // A modulation that reads a source which moves when read (a sequence, a timer, an envelope ...)
    // is not worked out: reading it here would change what the voice's later reads give, so its
    // display shows none.
    const uint64_t seed = voice != nullptr ? voice->seed : 0;
    const ZeVoiceContext* context = voice != nullptr ? &voice->context : nullptr;
    for (int32_t index : kStartShapes)
    {
        ZeDoubleParameter* parameter = shapeParameters.GetMember(index);
        ZeParameterModulation* modulation = parameter != nullptr ? parameter->GetModulation() : nullptr;
        if (modulation == nullptr || !modulation->IsActive())
            continue;
        if (modulation->ReadsAMovingSource())
            modulation->NotePrimaryVoiceValue(context, ZeParameterModulation::kNoValue);
        else
            (void)parameter->GetVoiceValue(context); // noted for the display as it is worked out
    }
    if (voice != nullptr)
        voice->seed = seed;
}

void ZeEnvelopeSource::ClearShownValues(ZeVoiceModulationState* voice) noexcept
{
    const ZeVoiceContext* context = voice != nullptr ? &voice->context : nullptr;
    ForEachStartModulation([context](ZeParameterModulation& modulation)
                           { modulation.NotePrimaryVoiceValue(context, ZeParameterModulation::kNoValue); });
}

void ZeEnvelopeSource::VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state)
{
    if (state == nullptr)
        return;
    auto* s = static_cast<ZeEnvelopeVoiceState*>(state);
    s->adsr = ZeADSRVoice();
    s->gate = false;
    // The settings edited since the last note become the ADSR's current ones for this note (voices
    // that read their values take them; voices already playing keep what they started with), and a
    // loaded ADSR marked changed is rebuilt. The ADSR's lock is only tried: while another thread
    // holds it the note starts from the settings the ADSR had, and the edit waits for a later note.
    const TriedLock guard(adsr.lock);
    if (guard.IsTaken())
    {
        adsr.effective = adsr.settings;
        if (adsr.dirty)
        {
            adsr.dirty = false;
            adsr.Update();
        }
    }
    if (Option(customRun))
    {
        ClearShownValues(voice); // the envelope waits for the Retrigger gate
        return;
    }
    ZeVoiceContext* context = voice != nullptr ? &voice->context : nullptr;
    // The tempo first: the voice's stage times are quantised to it as the voice builds them.
    adsr.UpdateVoiceTremolo(s->adsr, HostTempo(), context, 0);
    adsr.StartVoice(s->adsr, 0.0, context);
    if (InTriggerMode())
        adsr.ReleaseVoice(s->adsr, 0.0, false, context);
    TriggerLevels(voice, state);
}

void ZeEnvelopeSource::VoiceNoteOff(ZeVoiceModulationState* voice, ZeModulationVoiceState* state)
{
    // A note-off releases while the pedal still holds the voice only when asked to.
    if (state == nullptr || Option(customRun) || !Option(releaseOnNoteOff) || !IsReleasePermitted())
        return;
    adsr.ReleaseVoice(static_cast<ZeEnvelopeVoiceState*>(state)->adsr, 0.0, true,
                      voice != nullptr ? &voice->context : nullptr);
    ClearShownValues(voice);
}

void ZeEnvelopeSource::VoiceRelease(ZeVoiceModulationState* voice, ZeModulationVoiceState* state)
{
    if (state == nullptr || Option(customRun) || !IsReleasePermitted())
        return;
    adsr.ReleaseVoice(static_cast<ZeEnvelopeVoiceState*>(state)->adsr, 0.0, true,
                      voice != nullptr ? &voice->context : nullptr);
    ClearShownValues(voice);
}

void ZeEnvelopeSource::VoiceRetrigger(ZeVoiceModulationState* voice, ZeModulationVoiceState* state)
{
    if (state == nullptr)
        return;
    auto* s = static_cast<ZeEnvelopeVoiceState*>(state);
    if (Option(brutal))
        s->adsr = ZeADSRVoice();
    if (Option(customRun))
        return;
    adsr.UpdateVoiceTremolo(s->adsr, HostTempo(), voice != nullptr ? &voice->context : nullptr, 0);
    // From the shared settings; a running envelope resumes from its current level.
    adsr.StartVoice(s->adsr, 0.0, nullptr);
    if (InTriggerMode())
        adsr.ReleaseVoice(s->adsr, 0.0, false, nullptr);
    TriggerLevels(voice, state);
}

void ZeEnvelopeSource::VoiceStop(ZeVoiceModulationState*, ZeModulationVoiceState* state)
{
    if (state == nullptr)
        return;
    // Only while this voice is the one shown: a worker may have made another voice the shown one.
    ZeADSRVoice* shown = &static_cast<ZeEnvelopeVoiceState*>(state)->adsr;
    DisplayState().compare_exchange_strong(shown, nullptr, std::memory_order_relaxed);
}

bool ZeEnvelopeSource::CustomRunStep(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, bool gate) noexcept
{
    if (state == nullptr)
        return false;
    auto* s = static_cast<ZeEnvelopeVoiceState*>(state);
    const bool running = !IsFinished(state);
    ZeVoiceContext* context = voice != nullptr ? &voice->context : nullptr;
    if (gate)
    {
        if (running)
            return false;
        s->adsr = ZeADSRVoice();
        adsr.StartVoice(s->adsr, 0.0, context);
        if (InTriggerMode())
            adsr.ReleaseVoice(s->adsr, 0.0, false, context);
        TriggerLevels(voice, state);
        return true;
    }
    if (!running)
        return false;
    adsr.ReleaseVoice(s->adsr, 0.0, true, context);
    ClearShownValues(voice);
    return true;
}

void ZeEnvelopeSource::ProcessGlobal(int32_t /*samples*/)
{
    // The ADSR renders at the engine's rate; a change of rate rebuilds its stages (rarely). A
    // rebuild that met the ADSR's lock held elsewhere is made by a later block.
    const double rate = GetSampleRate();
    if (adsr.sampleRate != rate)
    {
        adsr.sampleRate = rate;
        adsr.Update();
    }
    else if (adsr.IsUpdatePending())
    {
        adsr.Update();
    }
}

void ZeEnvelopeSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                              float* buffer, int32_t samples) noexcept
{
    if (state == nullptr || samples <= 0)
        return;
    auto* s = static_cast<ZeEnvelopeVoiceState*>(state);
    // The editor's display follows the last reporting voice.
    if (voice != nullptr && voice->reporting && DisplayState().load(std::memory_order_relaxed) != &s->adsr)
        DisplayState().store(&s->adsr, std::memory_order_relaxed);
    // The settings window or a preset may be changing the ADSR under its lock: the block then
    // leaves the shared parts alone. The voice keeps its tempo and tremolo, Retrigger edges wait
    // for the next block (which sees the gate as it is then), and the voice renders on from its
    // own state.
    const TriedLock guard(adsr.lock);
    const bool taken = guard.IsTaken();
    if (taken)
        adsr.UpdateVoiceTremolo(s->adsr, HostTempo(), voice != nullptr ? &voice->context : nullptr, samples);

    // Time t makes the envelope 2^t times as long: one speed for the block, or one per sample.
    const bool speedPerSample = ReadsPerSample(time, samples);
    float speeds[kSourceChunk];
    double speed = 1.0;
    if (speedPerSample)
    {
        // The times in double precision, each taken to its speed before the speed is rounded.
        double times[kSourceChunk];
        VoiceBufferDouble(time, voice, times, samples);
        for (int32_t i = 0; i < samples; ++i)
            speeds[i] = static_cast<float>(std::exp(-times[i] * 0.6931472));
    }
    else
    {
        speed = std::exp2(-VoiceValue(time, voice, samples));
    }
    // The gate (Retrigger above 0.5): one value for the block, or one per sample when Retrigger
    // is modulated within the block.
    const bool gatePerSample = taken && ReadsPerSample(retrigger, samples);
    float gates[kSourceChunk];
    bool blockGate = false;
    if (gatePerSample)
        VoiceBuffer(retrigger, voice, gates, samples);
    else
        blockGate = VoiceValue(retrigger, voice, samples) > 0.5;

    // The block is rendered in segments, each ending at a gate change that restarted, started or
    // released the envelope; the change acts from the start of its segment. The mode holds for the
    // whole block.
    const bool custom = Option(customRun);
    int32_t p = 0;
    while (p < samples)
    {
        int32_t length = samples - p;
        if (!gatePerSample)
        {
            if (taken && blockGate != s->gate)
            {
                s->gate = blockGate;
                if (custom)
                    CustomRunStep(voice, state, blockGate);
                else if (blockGate)
                    VoiceRetrigger(voice, state);
            }
        }
        else
        {
            // In custom-run mode the gate as it stands holds first: a gate still on starts an
            // envelope that has ended, one still off releases a running one.
            if (custom)
                CustomRunStep(voice, state, s->gate);
            for (int32_t i = p; i < samples; ++i)
            {
                const bool gate = gates[i] > 0.5f;
                if (gate == s->gate)
                    continue;
                s->gate = gate;
                // Outside custom-run mode only a rising gate acts (a restart).
                bool acted = gate;
                if (custom)
                    acted = CustomRunStep(voice, state, gate);
                else if (gate)
                    VoiceRetrigger(voice, state);
                if (acted)
                {
                    length = i - p + 1;
                    break;
                }
            }
        }
        float* out = buffer + p;
        if (custom && IsFinished(state))
            std::fill(out, out + length, 0.0f);
        else if (speedPerSample)
            adsr.ProcessBlockWithSteps(s->adsr, out, length, speeds + p);
        else
            adsr.ProcessBlock(s->adsr, out, length, speed);
        p += length;
    }
    ApplySourceLevel(level, voice, buffer, samples, samples);
    ApplyLevel(buffer, samples, s->levelOnTrigger);
    StoreLastValue(voice, target, buffer[samples - 1]);
}

bool ZeEnvelopeSource::IsFinished(ZeModulationVoiceState* state) const noexcept
{
    if (state == nullptr)
        return true;
    ZeADSRVoice& v = static_cast<ZeEnvelopeVoiceState*>(state)->adsr;
    if (!v.finished && (v.position >= v.end || v.position <= -1e10))
        v.finished = true;
    return v.finished;
}

void ZeEnvelopeSource::Store(ZeStoreContext& context)
{
    ZeModulationSource::Store(context);
    // Each output parameter, then its modulation.
    StoreWithModulation(level, context, "Level");
    StoreWithModulation(levelOnTrigger, context, "LevelOnTrigger");
    StoreWithModulation(time, context, "Time");
    StoreWithModulation(retrigger, context, "Retrigger");
    adsr.Store(context);
    const auto option = [&context](const char* name, uint8_t& value, bool defaultValue)
    {
        bool on = Option(value);
        ZeValueParameter::StoreAttribute_Bool(context, ZeString::FromUTF8(name), on, defaultValue);
        SetOption(value, on);
    };
    option("Trigger", trigger, false);
    option("Brutal", brutal, false);
    option("CustomRun", customRun, false);
    option("ReleaseOnNoteOff", releaseOnNoteOff, false);
    option("RIS0", releaseIfSustainOff, true);
    option("RISX", releaseIfSustainPartial, true);
    option("RIS1", releaseIfSustainOn, true);
    SetCustomRun(Option(customRun));
    // The shape parameters' values are the ADSR's own settings (stored above); their modulations
    // follow, in the envelope's order.
    for (const int32_t index : {ZeADSRParameters::Delay, ZeADSRParameters::Attack, ZeADSRParameters::Hold,
                                ZeADSRParameters::Decay, ZeADSRParameters::Release, ZeADSRParameters::TremoloFadeIn,
                                ZeADSRParameters::Sustain, ZeADSRParameters::Smoothing, ZeADSRParameters::HoldLevel,
                                ZeADSRParameters::Tremolo, ZeADSRParameters::AttackShape, ZeADSRParameters::DecayShape,
                                ZeADSRParameters::ReleaseShape, ZeADSRParameters::TremoloRate})
        if (ZeDoubleParameter* member = shapeParameters.GetMember(index))
            member->StoreModulation(context, false);
    if (!context.IsSaving())
    {
        adsr.effective = adsr.settings;
        adsr.Update();
    }
}

// ---- [SECTION] ZeRandomSource -------------------------------------------------------------------

struct ZeRandomVoiceState : ZeModulationVoiceState
{
    /// Reserved when the state is built (InitVoiceState), never grown by a block.
    std::vector<ZeRandomSource::Stream> streams;
    ZeRandomSource::Stream embedded;
    int32_t next = 0;
};

ZeRandomSource::ZeRandomSource()
{
    SetDescription(ZeString("<name>Random</name> source provides a per-voice random signal generator, which is useful "
                            "to bring unpredictable movement to the sound. If used mildly it can be used to mimic "
                            "analogue instruments."));
}

ZeRandomSource::~ZeRandomSource() = default;

void ZeRandomSource::Setup(ZeAudioPluginBase* owner, const ZeString& groupText)
{
    ZeModulationSource::Setup(owner, groupText);
    SetFlags(static_cast<uint8_t>(GetFlags() & ~kModulationSourceStartFirst));
    const ZeString& group = GetGroupName();
    SetupSourceParameter(level, owner, group, "Level", "Level", kLevelHelp, -2.0, 2.0, 1.0);
    SetupSourceParameter(speed, owner, group, "Speed", "Speed",
                         "<name>Speed</name> defines the speed of the random changes proportional to the current "
                         "tempo. 0% means that the speed is the same as your song's tempo.",
                         -5.0, 5.0, 0.0);
    SetupSourceParameter(speedMultiply, owner, group, "Speed multiply", "SpeedMul",
                         "<name>Speed multiply</name> lets you change the speed parameter. It is mainly provided for "
                         "backwards compatibility purposes since the original speed range doesn't seem to be high "
                         "enough. However it can be practical when the speed is being modulated and controlled at the "
                         "same time.",
                         0.0, 4.0, 1.0);
    SetupSourceParameter(smoothness, owner, group, "Smoothness", "Smoothness",
                         "<name>Smoothness</name> defines the amount of smoothing of the randomizer curve in order to "
                         "minimize abrupt edges. 100% means fully smooth, 0% produces segments of linearly "
                         "interpolated values, -100% generates steps from individual values without any "
                         "interpolation.",
                         -1.0, 1.0, 1.0);
    randomTarget.SetupSwitch(owner, ZeString("Random for each target"), ZeString("RandomTarget"),
                             ZeString("<name>Random for each target</name> makes the generator produce different "
                                      "values for each parameter it is associated to. If you disable this option, all "
                                      "parameters will be modulated the same way."),
                             true);
    randomTarget.SetFlag(ZeParameterFlag::Stored, false);
    MakeSourceModulatable(level, ModulatingSet(*this, owner));
    transformation.AttachPoints(owner, GetGroupName());
}

bool ZeRandomSource::UpdateParameterSet()
{
    return transformation.UpdatePoints();
}

void ZeRandomSource::RegisterParameterSet(ZeAudioPluginBase* plugin)
{
    transformation.RegisterPoints(plugin, PointGroup(*this));
}

void ZeRandomSource::Actualise(ZeAudioPlugin& root)
{
    transformation.ActualisePoints(root);
}

void ZeRandomSource::AfterLoad()
{
    transformation.AfterLoad(IsUnusedAfterOldLoad());
}

int32_t ZeRandomSource::InitVoiceState(void* memory)
{
    if (memory != nullptr)
    {
        // Room for a stream per target the source drives now (at least sixteen), made here where
        // voice states are built: the blocks never grow the list.
        auto* state = new (memory) ZeRandomVoiceState();
        state->streams.reserve(static_cast<size_t>(std::max(16, GetUseCount())));
    }
    return sizeof(ZeRandomVoiceState);
}

float ZeRandomSource::Point(ZeVoiceModulationState& voice) noexcept
{
    return static_cast<float>(transformation.Evaluate(voice.NextUniform()));
}

void ZeRandomSource::InitializeStream(ZeVoiceModulationState& voice, Stream& stream) noexcept
{
    stream.p0 = Point(voice);
    stream.p1 = Point(voice);
    stream.p2 = Point(voice);
    stream.p3 = Point(voice);
    stream.phase = 0.0;
    stream.lastWhole = voice.NextRandom() % 4294967295u;
}

void ZeRandomSource::VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state)
{
    if (voice == nullptr || state == nullptr)
        return;
    auto* s = static_cast<ZeRandomVoiceState*>(state);
    s->streams.clear();
    s->next = 0;
    InitializeStream(*voice, s->embedded);
}

void ZeRandomSource::ProcessGlobal(int32_t /*samples*/)
{
}

void ZeRandomSource::ProcessVoice(ZeVoiceModulationState*, ZeModulationVoiceState* state, int32_t)
{
    if (state != nullptr)
        static_cast<ZeRandomVoiceState*>(state)->next = 0;
}

void ZeRandomSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                            float* out, int32_t n) noexcept
{
    if (voice == nullptr || state == nullptr || n <= 0)
        return;
    auto* s = static_cast<ZeRandomVoiceState*>(state);
    Stream* stream = &s->embedded;
    if (randomTarget.IsOn())
    {
        if (s->next == static_cast<int32_t>(s->streams.size()) && s->streams.size() < s->streams.capacity())
        {
            Stream fresh;
            fresh.target = target;
            InitializeStream(*voice, fresh);
            s->streams.push_back(fresh); // within the reserved room: no allocation
        }
        // A target beyond the room reserved when the voice state was built (mapped since) shares
        // the voice's one stream until the states are built again, rather than allocating here.
        if (s->next < static_cast<int32_t>(s->streams.size()))
            stream = &s->streams[static_cast<size_t>(s->next++)];
    }
    const float smooth = static_cast<float>(smoothness.GetProcessingValue());
    const float rounded = std::nearbyint(smooth);
    const bool exact = std::fabs(smooth - rounded) < 1e-10f;
    const double g = std::exp2(speed.GetProcessingValue() * speedMultiply.GetProcessingValue());
    const ZeModulationTimeInfo& time = GetSet() != nullptr ? GetSet()->GetTimeInfo() : ZeModulationTimeInfo();
    double phase =
        time.playing && time.beatPosition >= 0.0 ? std::max(0.0, time.beatPosition) * g : std::max(0.0, stream->phase);
    const double tempo = time.tempo > 0.0 ? time.tempo : 120.0;
    const double increment = g * (1.0 / GetSampleRate()) * tempo / 60.0;
    // The branch is chosen once per block; the curve's coefficients change only with the points.
    enum class Join
    {
        Steps,
        Lines,
        Curves,
        Blend,
        PartialLines,
    };
    const Join join = exact && rounded == -1.0f  ? Join::Steps
                      : exact && rounded == 0.0f ? Join::Lines
                      : exact                    ? Join::Curves
                      : smooth >= 0.0f           ? Join::Blend
                                                 : Join::PartialLines;
    float c1 = 0, c2 = 0, c3 = 0, d = 0;
    auto coefficients = [&]()
    {
        const float p0 = stream->p0, p1 = stream->p1, p2 = stream->p2, p3 = stream->p3;
        d = p2 - p1;
        c1 = 0.5f * (p2 - p0);
        c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
    };
    coefficients();
    // The phase only grows: its whole part changes only where it passes the next whole number, so
    // the conversion runs there and not per sample.
    double whole = std::floor(phase);
    double boundary = -1.0;
    for (int32_t i = 0; i < n; ++i)
    {
        if (phase >= boundary)
        {
            const uint64_t w = static_cast<uint64_t>(phase);
            whole = static_cast<double>(w);
            boundary = whole + 1.0;
            if (w != stream->lastWhole)
            {
                stream->lastWhole = w;
                const float p = Point(*voice);
                stream->p0 = stream->p1;
                stream->p1 = stream->p2;
                stream->p2 = stream->p3;
                stream->p3 = p;
                coefficients();
            }
        }
        // The phase is never negative, so its whole part is its floor.
        const float f = static_cast<float>(phase - whole);
        const float p1 = stream->p1;
        float y;
        switch (join)
        {
        case Join::Steps: y = p1; break;
        case Join::Lines: y = p1 + f * d; break;
        case Join::Curves: y = std::clamp(p1 + c1 * f + c2 * f * f + c3 * f * f * f, 0.0f, 1.0f); break;
        case Join::Blend:
        {
            const float linear = p1 + f * d;
            const float curve = std::clamp(p1 + c1 * f + c2 * f * f + c3 * f * f * f, 0.0f, 1.0f);
            y = std::clamp(linear + smooth * (curve - linear), 0.0f, 1.0f);
            break;
        }
        default: y = p1 + (1.0f + smooth) * f * d; break;
        }
        out[i] = y;
        phase += increment;
    }
    stream->phase = phase;
    SetFlags(
        static_cast<uint8_t>(bipolar ? GetFlags() | kModulationSourceBipolar : GetFlags() & ~kModulationSourceBipolar));
    if (bipolar)
        for (int32_t i = 0; i < n; ++i)
            out[i] = 2.0f * out[i] - 1.0f;
    // Level per sample while its own modulation moves within the block, else one value.
    ApplySourceLevel(level, voice, out, n, n);
    StoreLastValue(voice, target, out[n - 1]);
}

void ZeRandomSource::Store(ZeStoreContext& context)
{
    ZeModulationSource::Store(context);
    StoreWithModulation(level, context, "Level");
    speed.StoreValue(context, ZeString("Speed"), speed.GetDefault());
    speedMultiply.StoreValue(context, ZeString("SpeedMul"), speedMultiply.GetDefault());
    smoothness.StoreValue(context, ZeString("Smoothness"), smoothness.GetDefault());
    randomTarget.StoreNamed_Bool(context, ZeString("RandomTarget"));
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("Bipolar"), bipolar, false);
    transformation.Store(context, ZeString("Transformation"));
}

// ---- [SECTION] note sources ---------------------------------------------------------------------

ZeNoteSource::ZeNoteSource() = default;
ZeNoteSource::~ZeNoteSource() = default;

void ZeNoteSource::Setup(ZeAudioPluginBase* owner, const ZeString& groupText)
{
    ZeModulationSource::Setup(owner, groupText);
    transformation.AttachPoints(owner, GetGroupName());
}

bool ZeNoteSource::UpdateParameterSet()
{
    return transformation.UpdatePoints();
}

void ZeNoteSource::RegisterParameterSet(ZeAudioPluginBase* plugin)
{
    transformation.RegisterPoints(plugin, PointGroup(*this));
}

void ZeNoteSource::Actualise(ZeAudioPlugin& root)
{
    transformation.ActualisePoints(root);
}

void ZeNoteSource::AfterLoad()
{
    transformation.AfterLoad(IsUnusedAfterOldLoad());
}

int32_t ZeNoteSource::InitVoiceState(void* memory)
{
    if (memory != nullptr)
        new (memory) ZeBasicVoiceState();
    return sizeof(ZeBasicVoiceState);
}

void ZeNoteSource::VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state)
{
    if (voice == nullptr || state == nullptr)
        return;
    const double note = GetNoteValue(*voice);
    inputMarker.store(note, std::memory_order_relaxed);
    static_cast<ZeBasicVoiceState*>(state)->value = transformation.Evaluate(note);
}

bool ZeNoteSource::IsConstantForBlock(ZeVoiceModulationState*, ZeModulationVoiceState*, int32_t)
{
    return !FollowsVoice();
}

double ZeNoteSource::ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                                  int32_t /*samples*/)
{
    if (voice == nullptr || state == nullptr)
        return 0.0;
    auto* s = static_cast<ZeBasicVoiceState*>(state);
    if (FollowsVoice())
        s->value = transformation.Evaluate(GetNoteValue(*voice));
    StoreLastValue(voice, target, s->value);
    return s->value;
}

void ZeNoteSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                          float* buffer, int32_t samples) noexcept
{
    if (voice == nullptr || state == nullptr)
        return;
    const float v = static_cast<float>(ComputeValue(voice, state, target, samples));
    std::fill(buffer, buffer + std::max(samples, 0), v);
}

void ZeNoteSource::Store(ZeStoreContext& context)
{
    ZeModulationSource::Store(context);
    transformation.Store(context, ZeString("Transformation"));
}

ZeKeyScaleSource::ZeKeyScaleSource()
{
    SetFlags(static_cast<uint8_t>(GetFlags() | kModulationSourceNoteStart));
    SetDescription(ZeString(
        "<name>Key scale</name> lets you respond to which key is being pressed. By default lowest of the 128 MIDI keys "
        "produces value of 0%, the highest produces 100%, but you can adjust the response freely using the "
        "transformation curve.<p><example>You may, for example, want to increase a filter frequency for higher keys. "
        "While the filters can generally follow the keys directly, you may need some sort of limited/specialized "
        "response, where the filter frequency is not constant nor following the keys 1:1.</example>"));
}

double ZeKeyScaleSource::GetNoteValue(const ZeVoiceModulationState& voice) const noexcept
{
    double k = voice.note;
    if (followPitchBend && voice.pitchBend > 0.0)
        k += std::log(voice.pitchBend) * 17.31234049066756;
    return std::clamp(k, 0.0, 127.0) * 0.007874015748031496;
}

void ZeKeyScaleSource::Store(ZeStoreContext& context)
{
    ZeNoteSource::Store(context);
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("FollowPitchBend"), followPitchBend, false);
}

ZeVelocityScaleSource::ZeVelocityScaleSource()
{
    SetFlags(static_cast<uint8_t>(GetFlags() | kModulationSourceNoteStart));
    SetDescription(ZeString(
        "<name>Velocity scale</name> lets you respond to the velocity of the key being pressed. Velocity is generally "
        "defined as 'how quickly the key has been pressed'. By default minimum velocity produces 0% and maximum "
        "velocity produces 100%, but you can adjust the response freely using the transformation curve.<p><example>"
        "You may, for example, want to control a filter frequency depending on the velocity.</example>"));
}

ZeVelocityOffScaleSource::ZeVelocityOffScaleSource()
{
    SetDescription(ZeString(
        "<name>Velocity Off scale</name> lets you respond to the velocity of the key being released. Velocity off is "
        "generally defined as 'how quickly the key has been released'. By default minimum velocity produces 0% and "
        "maximum velocity produces 100%, but you can adjust the response freely using the transformation "
        "curve.<p><example>You may, for example, want to control a filter frequency depending on the velocity, which "
        "hits after the key is being released, hence in the release stage of the global envelope.</example>"));
}

// ---- [SECTION] ZeProcessSource ------------------------------------------------------------------

struct ZeProcessVoiceState : ZeModulationVoiceState
{
    bool first = true;
    double s1 = 0.0;
    double s2 = 0.0;
};

ZeProcessSource::ZeProcessSource()
{
    SetDescription(ZeString(
        "<name>Process</name> modulation source takes any input value created using other modulation sources and lets "
        "you post-process it into a new modulation value. While you can do the same thing using "
        "GenerateModulationSource module, it is quite easier to use and resource friendly. To use it, open the editor "
        "and modulate the <reference>Input</reference> somehow. Then use the process modulation source itself for the "
        "parameters to be modulated."));
}

ZeProcessSource::~ZeProcessSource() = default;

void ZeProcessSource::Setup(ZeAudioPluginBase* owner, const ZeString& groupText)
{
    ZeModulationSource::Setup(owner, groupText);
    const ZeString& group = GetGroupName();
    SetupSourceParameter(input, owner, group, "Input", "Input",
                         "<name>Input</name> defines the input value to be processed.", 0.0, 1.0, 0.0);
    SetupSourceParameter(level, owner, group, "Level", "Level",
                         "<name>Level</name> lets you multiply the value with something effectively leveling it.", 0.0,
                         10.0, 1.0);
    SetupSourceParameter(offset, owner, group, "Offset", "Offset", "<name>Offset</name> moves the value up or down.",
                         -1.0, 1.0, 0.0);
    SetupSourceParameter(attack, owner, group, "Attack", "Attack",
                         "<name>Attack</name> controls how quickly can the input value increase.", 0.0, 60.0, 0.0);
    SetupSourceParameter(release, owner, group, "Release", "Release",
                         "<name>Release</name> controls how quickly can the input value decrease.", 0.0, 60.0, 0.0);
    SetupSourceParameter(rms, owner, group, "RMS", "RMS", "<name>RMS</name> smoothens the value in all directions.",
                         0.0, 60.0, 0.0);
    // All six follow their own modulation per voice; the three times drift a little.
    ZeModulatorSet* set = ModulatingSet(*this, owner);
    for (ZeDoubleParameter* parameter : {&input, static_cast<ZeDoubleParameter*>(&level), &offset})
        MakeSourceModulatable(*parameter, set);
    for (ZeDoubleParameter* parameter : {&attack, &release, &rms})
        MakeSourceModulatable(*parameter, set, 0.1);
    transformation.AttachPoints(owner, GetGroupName());
}

bool ZeProcessSource::UpdateParameterSet()
{
    return transformation.UpdatePoints();
}

void ZeProcessSource::RegisterParameterSet(ZeAudioPluginBase* plugin)
{
    transformation.RegisterPoints(plugin, PointGroup(*this));
}

int32_t ZeProcessSource::CountOwnParameterUses(const ZeModulatorSet& set)
{
    // A parameter set up with an owner is in the owner's list, whose count takes it.
    int32_t counted = 0;
    for (ZeDoubleParameter* parameter :
         {&input, static_cast<ZeDoubleParameter*>(&level), &offset, &attack, &release, &rms})
        if (ZeParameterModulation* modulation = parameter->GetModulation();
            parameter->GetOwner() == nullptr && modulation != nullptr && modulation->GetModulatorSet() == &set)
        {
            modulation->CountUses();
            ++counted;
        }
    return counted;
}

void ZeProcessSource::Actualise(ZeAudioPlugin& root)
{
    transformation.ActualisePoints(root);
}

int32_t ZeProcessSource::InitVoiceState(void* memory)
{
    if (memory != nullptr)
        new (memory) ZeProcessVoiceState();
    return sizeof(ZeProcessVoiceState);
}

void ZeProcessSource::VoiceStart(ZeVoiceModulationState*, ZeModulationVoiceState* state)
{
    if (state == nullptr)
        return;
    auto* s = static_cast<ZeProcessVoiceState*>(state);
    s->first = true;
    s->s1 = 0.0;
    s->s2 = 0.0;
}

void ZeProcessSource::ProcessGlobal(int32_t /*samples*/)
{
}

void ZeProcessSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                             float* out, int32_t n) noexcept
{
    if (state == nullptr || n <= 0)
        return;
    auto* s = static_cast<ZeProcessVoiceState*>(state);
    const bool inputPerSample = ReadsPerSample(input, n);
    const bool levelPerSample = ReadsPerSample(level, n);
    const bool offsetPerSample = ReadsPerSample(offset, n);
    if (!inputPerSample && !levelPerSample && !offsetPerSample)
    {
        // One value for the block (each with the voice's modulation).
        const float x = static_cast<float>(VoiceValue(input, voice, n) * VoiceValue(level, voice, n) +
                                           VoiceValue(offset, voice, n));
        std::fill(out, out + n, x);
    }
    else
    {
        if (inputPerSample)
            VoiceBuffer(input, voice, out, n);
        else
            std::fill(out, out + n, static_cast<float>(VoiceValue(input, voice, n)));
        ApplySourceLevel(level, voice, out, n, n);
        if (offsetPerSample)
        {
            float offsets[kSourceChunk];
            VoiceBuffer(offset, voice, offsets, n);
            for (int32_t i = 0; i < n; ++i)
                out[i] += offsets[i];
        }
        else
        {
            const float o = static_cast<float>(VoiceValue(offset, voice, n));
            for (int32_t i = 0; i < n; ++i)
                out[i] += o;
        }
    }
    if (smoothingEnabled)
    {
        if (s->first)
        {
            s->first = false;
            s->s1 = s->s2 = out[0];
        }
        const double sr = GetSampleRate();
        auto coefficient = [sr](double t) { return std::fabs(t * sr) < 1e-10 ? 0.0 : std::exp(-1.0 / (t * sr)); };
        ZeDoubleParameter* const times[3] = {&attack, &release, &rms};
        bool perSample[3] = {};
        for (int32_t k = 0; k < 3; ++k)
            perSample[k] = ReadsPerSample(*times[k], n);
        if (perSample[0] || perSample[1] || perSample[2])
        {
            // A time moving within the block gives each sample its own coefficient.
            double values[3][kSourceChunk];
            double fixed[3] = {};
            for (int32_t k = 0; k < 3; ++k)
            {
                if (perSample[k])
                    VoiceBufferDouble(*times[k], voice, values[k], n);
                else
                    fixed[k] = coefficient(VoiceValue(*times[k], voice, n));
            }
            for (int32_t i = 0; i < n; ++i)
            {
                const double cAttack = perSample[0] ? coefficient(values[0][i]) : fixed[0];
                const double cRelease = perSample[1] ? coefficient(values[1][i]) : fixed[1];
                const double cRms = perSample[2] ? coefficient(values[2][i]) : fixed[2];
                s->s1 = (1.0 - cRms) * out[i] + cRms * s->s1;
                const double c = s->s2 < s->s1 ? cAttack : cRelease;
                s->s2 = (1.0 - c) * s->s1 + c * s->s2;
                out[i] = static_cast<float>(s->s2);
            }
        }
        else
        {
            const double cAttack = coefficient(VoiceValue(attack, voice, n));
            const double cRelease = coefficient(VoiceValue(release, voice, n));
            const double cRms = coefficient(VoiceValue(rms, voice, n));
            if (cAttack == 0.0 && cRelease == 0.0 && cRms == 0.0)
            {
                // No time constant: both stages take each input as it is.
                s->s1 = s->s2 = out[n - 1];
            }
            else
                for (int32_t i = 0; i < n; ++i)
                {
                    s->s1 = (1.0 - cRms) * out[i] + cRms * s->s1;
                    const double c = s->s2 < s->s1 ? cAttack : cRelease;
                    s->s2 = (1.0 - c) * s->s1 + c * s->s2;
                    out[i] = static_cast<float>(s->s2);
                }
        }
    }
    if (transformEnabled)
    {
        // The shown voice's marker sits at the block's largest input to the shape.
        if (voice != nullptr && voice->reporting)
            inputMarker.store(*std::max_element(out, out + n), std::memory_order_relaxed);
        transformation.EvaluateBuffer(out, out, n);
    }
    StoreLastValue(voice, target, out[n - 1]);
}

void ZeProcessSource::Store(ZeStoreContext& context)
{
    ZeModulationSource::Store(context);
    StoreWithModulation(input, context, "Input");
    StoreWithModulation(level, context, "Level");
    StoreWithModulation(offset, context, "Offset");
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("SmoothingEnabled"), smoothingEnabled, true);
    StoreWithModulation(attack, context, "Attack");
    StoreWithModulation(release, context, "Release");
    StoreWithModulation(rms, context, "RMS");
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("TransformEnabled"), transformEnabled, true);
    transformation.Store(context, ZeString("Envelope"));
}

// ---- [SECTION] ZeVoiceSourceRamp ------------------------------------------------------------------

void ZeVoiceSourceRamp::Render(Context& context, int32_t k, double* buffer) noexcept
{
    if (k <= 0)
        return;
    const double a = MapRampValue(context, context.start);
    const double b = MapRampValue(context, context.end);
    const double step = (b - a) / k;
    const bool moves = std::fabs(step) >= 1e-10;
    if (moves && (rampEnabled || !smoothingEnabled))
    {
        for (int32_t i = 0; i < k; ++i)
            buffer[i] = a + i * step;
    }
    else
        std::fill(buffer, buffer + k, a);
    if (smoothingEnabled)
        SmoothRamp(context, buffer, k);
    PostProcessRamp(context, buffer, k);
}

double ZeVoiceSourceRamp::MapRampValue(const Context&, double value) noexcept
{
    return value;
}

void ZeVoiceSourceRamp::SmoothRamp(Context&, double*, int32_t) noexcept
{
}

void ZeVoiceSourceRamp::PostProcessRamp(const Context&, double*, int32_t) noexcept
{
}

// ---- [SECTION] ZeControllerSource -----------------------------------------------------------------

namespace
{
// A controller voice's two values: where the current block starts, and where the last rendered block
// took the voice (the next block's start).
double& ControllerCurrent(ZeModulationVoiceState* state) noexcept
{
    return static_cast<ZePlainVoiceState*>(state)->values[0];
}
double& ControllerNext(ZeModulationVoiceState* state) noexcept
{
    return static_cast<ZePlainVoiceState*>(state)->values[1];
}
} // namespace

ZeControllerSource::ZeControllerSource()
{
    SetFlags(static_cast<uint8_t>(GetFlags() | kModulationSourceNoteStart));
    // The controller holds one value per block; the glide is the smoother's.
    rampEnabled = false;
}

int32_t ZeControllerSource::InitVoiceState(void* memory)
{
    return ZePlainVoiceState::Create(memory);
}

double ZeControllerSource::ComputeValue(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, int32_t)
{
    return valueSource != nullptr ? *valueSource : 0.0;
}

void ZeControllerSource::VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state)
{
    if (state == nullptr)
        return;
    ControllerCurrent(state) = ControllerNext(state) = ComputeValue(voice, state, nullptr, 0);
    StoreLastValue(voice, nullptr, ControllerCurrent(state));
}

void ZeControllerSource::ProcessVoice(ZeVoiceModulationState*, ZeModulationVoiceState* state, int32_t)
{
    if (state != nullptr)
        ControllerCurrent(state) = ControllerNext(state);
}

bool ZeControllerSource::IsConstantForBlock(ZeVoiceModulationState* voice, ZeModulationVoiceState* state,
                                            int32_t samples)
{
    if (state == nullptr)
        return true;
    const double x = ComputeValue(voice, state, nullptr, samples);
    if (std::fabs(ControllerCurrent(state) - x) >= 1e-10)
        return false;
    StoreLastValue(voice, nullptr, x);
    return true;
}

void ZeControllerSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                                float* out, int32_t n) noexcept
{
    if (state == nullptr || n <= 0)
        return;
    const double value = ComputeValue(voice, state, target, n);
    // Every target of the voice renders this block from the same start (current); the value the
    // voice reaches is the next block's start.
    Context context{voice, state, value, value, ControllerCurrent(state)};
    double block[kSourceChunk];
    for (int32_t done = 0; done < n;)
    {
        const int32_t k = std::min(n - done, kSourceChunk);
        ZeVoiceSourceRamp::Render(context, k, block);
        std::transform(block, block + k, out + done, [](double v) { return static_cast<float>(v); });
        done += k;
    }
    ControllerNext(state) = context.held;
    StoreLastValue(voice, target, out[n - 1]);
}

void ZeControllerSource::SmoothRamp(Context& context, double* buffer, int32_t k) noexcept
{
    double a = context.held;
    const double first = buffer[0];
    if (std::fabs(a - first) < 1e-10 && buffer[k - 1] == first)
    {
        context.held = first;
        return;
    }
    // Worked out here from this block's smoothing time and sample rate, never kept in the source:
    // the voices of one block glide on the audio thread and on the pool's workers at once, and a
    // cache that one of them rewrites could hand another a half-written pair (or a pair of an
    // older sample rate). Only a moving voice gets here, once per block. Without a smoothing time
    // the linear glide reaches any value in one sample, whatever the swing (a bend goes from -1
    // to 1).
    const double t = smoothingTime * GetSampleRate();
    const bool instant = std::fabs(t) < 1e-10;
    if (linearMode != nullptr && *linearMode != 0)
    {
        const double step = instant ? std::numeric_limits<double>::infinity() : 1.0 / t;
        for (int32_t i = 0; i < k; ++i)
        {
            const double b = buffer[i];
            buffer[i] = a;
            a = a >= b ? std::max(b, a - step) : std::min(b, a + step);
        }
    }
    else
    {
        const double coefficient = instant ? 0.0 : std::exp(-1.0 / t);
        for (int32_t i = 0; i < k; ++i)
        {
            const double b = buffer[i];
            buffer[i] = a;
            a = coefficient * a + b * (1.0 - coefficient);
        }
    }
    context.held = a;
}

// ---- [SECTION] ZeTimerSource ----------------------------------------------------------------------

struct ZeTimerSource::VoiceState : ZeModulationVoiceState
{
    double timer = 0.0;
};

ZeTimerSource::ZeTimerSource()
{
    SetDescription(ZeString("<name>Time</name> source produces a timer going up from 0 to 1 at 10 seconds. You can do "
                            "the same thing using an envelope, but this requires much less resources."));
    // A straight ramp, unsmoothed.
    smoothingEnabled = false;
}

int32_t ZeTimerSource::InitVoiceState(void* memory)
{
    if (memory != nullptr)
        new (memory) VoiceState();
    return sizeof(VoiceState);
}

void ZeTimerSource::VoiceStart(ZeVoiceModulationState*, ZeModulationVoiceState* state)
{
    if (state != nullptr)
        static_cast<VoiceState*>(state)->timer = 0.0;
}

double ZeTimerSource::ComputeValue(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                                   int32_t samples)
{
    if (state == nullptr)
        return 0.0;
    auto* s = static_cast<VoiceState*>(state);
    const double v = s->timer;
    s->timer += samples * (0.1 / GetSampleRate());
    StoreLastValue(voice, target, v);
    return v;
}

void ZeTimerSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                           float* out, int32_t n) noexcept
{
    if (state == nullptr || n <= 0)
        return;
    auto* s = static_cast<VoiceState*>(state);
    const double step = 0.1 / GetSampleRate();
    // The block ramps from the timer's value to its value one block later.
    double block[kSourceChunk];
    for (int32_t done = 0; done < n;)
    {
        const int32_t k = std::min(n - done, kSourceChunk);
        Context context{voice, state, s->timer + done * step, s->timer + (done + k) * step, 0.0};
        ZeVoiceSourceRamp::Render(context, k, block);
        std::transform(block, block + k, out + done, [](double v) { return static_cast<float>(v); });
        done += k;
    }
    s->timer += n * step;
    StoreLastValue(voice, target, out[n - 1]);
}

// ---- [SECTION] ZeAttackSource ---------------------------------------------------------------------

ZeAttackSource::ZeAttackSource()
{
    SetDescription(
        ZeString("<name>Attack</name> modulation source provides a simple freeform envelope. While you can do the same "
                 "thing using envelopes in custom mode, this one is usually easier to use and less resource "
                 "demanding."));
}

ZeAttackSource::~ZeAttackSource() = default;

void ZeAttackSource::Setup(ZeAudioPluginBase* owner, const ZeString& groupText)
{
    ZeModulationSource::Setup(owner, groupText);
    const ZeString& group = GetGroupName();
    SetupSourceParameter(level, owner, group, "Level", "Level", kLevelHelp, -2.0, 2.0, 1.0);
    SetupSourceParameter(time, owner, group, "Time", "Time", "<name>Time</name> controls the total envelope length.",
                         0.001, 60.0, 0.1);
    ZeModulatorSet* set = ModulatingSet(*this, owner);
    MakeSourceModulatable(level, set);
    MakeSourceModulatable(time, set, 0.1);
    // Count and Modify, no Phase: a curve played once has no phase to offset.
    sync.Options = ZeHostSync::kCount | ZeHostSync::kCountLate | ZeHostSync::kModify;
    sync.Setup(owner);
    sync.SetParameterOptions(true, false, false, group);
    sync.UpdateFactor();
    curve.AttachPoints(owner, GetGroupName());
}

bool ZeAttackSource::UpdateParameterSet()
{
    return curve.UpdatePoints();
}

void ZeAttackSource::RegisterParameterSet(ZeAudioPluginBase* plugin)
{
    curve.RegisterPoints(plugin, PointGroup(*this));
}

void ZeAttackSource::Actualise(ZeAudioPlugin& root)
{
    curve.ActualisePoints(root);
}

void ZeAttackSource::AfterLoad()
{
    curve.AfterLoad(IsUnusedAfterOldLoad());
}

int32_t ZeAttackSource::InitVoiceState(void* memory)
{
    if (memory != nullptr)
        new (memory) ZeBasicVoiceState();
    return sizeof(ZeBasicVoiceState);
}

void ZeAttackSource::VoiceStart(ZeVoiceModulationState*, ZeModulationVoiceState* state)
{
    if (state != nullptr)
        static_cast<ZeBasicVoiceState*>(state)->value = 0.0;
}

void ZeAttackSource::VoiceRetrigger(ZeVoiceModulationState*, ZeModulationVoiceState* state)
{
    // Without mono restart a legato note lets the running curve go on.
    if (state != nullptr && monoRestart)
        static_cast<ZeBasicVoiceState*>(state)->value = 0.0;
}

void ZeAttackSource::ProcessGlobal(int32_t)
{
    m_syncedLength = -1;
    if (!sync.IsOn())
        return;
    sync.UpdateFactor();
    ZeAudioTimeInfo host;
    host.tempo = GetSet() != nullptr ? GetSet()->GetTimeInfo().tempo : -1.0;
    m_syncedLength = sync.GetCycleLengthInSamples(host, GetSampleRate());
}

void ZeAttackSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                            float* buffer, int32_t samples) noexcept
{
    if (state == nullptr || samples <= 0)
        return;
    auto* s = static_cast<ZeBasicVoiceState*>(state);
    const double rate = GetSampleRate();
    // The phase step per sample: one over the length in samples. A synchronised length of zero
    // samples (the host's tempo unknown) ends the curve at once instead of stepping by infinity.
    double step = 0.0;
    const bool perSample = m_syncedLength < 0 && ReadsPerSample(time, samples);
    if (m_syncedLength >= 0)
        step = m_syncedLength > 0 ? 1.0 / m_syncedLength : 0.0;
    else if (!perSample)
        step = 1.0 / (std::max(VoiceValue(time, voice, samples), 1e-9) * rate);
    if (m_syncedLength == 0)
        s->value = std::max(s->value, 1.0);
    double x = s->value;
    if (perSample)
    {
        // A modulated Time: each sample advances by one over its own length.
        double lengths[kSourceChunk];
        VoiceBufferDouble(time, voice, lengths, samples);
        for (int32_t i = 0; i < samples; ++i)
        {
            buffer[i] = static_cast<float>(std::min(x, 1.0));
            x += 1.0 / (std::max(lengths[i], 1e-9) * rate);
        }
    }
    else
    {
        const bool moving = step >= 1e-10;
        for (int32_t i = 0; i < samples; ++i)
        {
            // Past its end the curve holds its last value.
            buffer[i] = static_cast<float>(std::min(x, 1.0));
            if (moving)
                x += step;
        }
    }
    s->value = x;
    if (voice != nullptr && voice->reporting)
        inputMarker.store(std::min(x, 1.0), std::memory_order_relaxed);
    curve.EvaluateBuffer(buffer, buffer, samples);
    ApplySourceLevel(level, voice, buffer, samples, samples);
    StoreLastValue(voice, target, buffer[samples - 1]);
}

void ZeAttackSource::Store(ZeStoreContext& context)
{
    ZeModulationSource::Store(context);
    StoreWithModulation(level, context, "Level");
    StoreWithModulation(time, context, "Time");
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("MonoRestart"), monoRestart, false);
    sync.Store(context);
    // A stored curve without points leaves the line from 1 to 0.
    curve.Store(context, ZeString("Envelope"));
    if (!context.IsSaving())
        sync.UpdateFactor();
}

// ---- [SECTION] ZeOscillatorSource -----------------------------------------------------------------

void ZeSetupPitchFollowGroup(ZeAudioPluginBase* owner, ZeChoiceParameter& mode, ZeValueParameter_Int& octaves,
                             ZeDoubleParameter& semitones, ZeDoubleParameter& cents, const ZeString& prefix)
{
    static const char* const kModes[] = {"Normal", "Constant", "Ignore glide"};
    mode.SetupChoice(
        owner, ZeString("Pitch mode"), ZeString("PitchMode"),
        ZeString("<name>Mode</name> controls the way the current pitch is determined. <p><value>Normal</value> mode "
                 "follows the current pitch of each voice, including glide.<p><value>Constant</value> mode ignores the "
                 "note pitch and behaves as if an A4 (440Hz) note is received each time.<p><value>Ignore "
                 "glide</value> mode follows the current pitch of each voice, but ignores glide."),
        kModes, 3, 0);
    octaves.SetupRange_Int(owner, ZeString("Octaves"), ZeString(),
                           ZeString("<name>Octaves</name> defines the oscillator pitch change (in octaves)."), -8, 8,
                           0);
    semitones.SetupRange(owner, ZeString("Semitones"), ZeString(),
                         ZeString("<name>Semitones</name> defines the oscillator pitch change (in semitones)."), -48.0,
                         48.0, 0.0);
    cents.SetupRange(owner, ZeString("Cents"), ZeString(),
                     ZeString("<name>Cents</name> defines the oscillator pitch change (in cents of a semitone). The "
                              "actual pitch change is the sum of these 3 control values."),
                     -100.0, 100.0, 0.0);
    // The prefix goes in front of the shown names only: the parameters without a short name keep
    // their plain names as their stored keys.
    for (ZeValueParameter* parameter :
         {static_cast<ZeValueParameter*>(&mode), static_cast<ZeValueParameter*>(&octaves),
          static_cast<ZeValueParameter*>(&semitones), static_cast<ZeValueParameter*>(&cents)})
        parameter->PrefixName(prefix);
}

const char* const ZeOscillatorSource::kModeNames[30] = {"Disabled",
                                                        "PWM",
                                                        "PWM smooth",
                                                        "PWM padded",
                                                        "Sync",
                                                        "Sync (half windowed)",
                                                        "Sync (windowed)",
                                                        "Sync AM",
                                                        "ASync",
                                                        "ASync (half windowed)",
                                                        "ASync (windowed)",
                                                        "Bend",
                                                        "Phase",
                                                        "Mirror",
                                                        "Mirror PWM",
                                                        "Mirror smooth",
                                                        "Reverse",
                                                        "Reverse blend",
                                                        "Invert",
                                                        "Invert vertical",
                                                        "Maximize",
                                                        "Zero under",
                                                        "Power",
                                                        "Quantize",
                                                        "Self AM",
                                                        "Reversed AM",
                                                        "Recurse 1",
                                                        "Recurse 2",
                                                        "Recurse synced 1",
                                                        "Recurse synced 2"};

struct ZeOscillatorSource::VoiceState : ZeModulationVoiceState
{
    double phase = 0.0;
    double fadeGain = 1.0;
    double fadeStep = 0.0;
    int32_t delayCountdown = 0;
    int32_t fadeCountdown = 0;
};

ZeOscillatorSource::ZeOscillatorSource()
    : m_generator(std::make_unique<ZeSignalGenerator>())
{
    SetDescription(ZeString("<name>LFO</name> modulation source is a low frequency oscillator of its own for each "
                            "voice."));
    sync.SetSyncedValue(&m_syncIncrement);
}

ZeOscillatorSource::~ZeOscillatorSource() = default;

void ZeOscillatorSource::AfterLoad()
{
    if (IsUnusedAfterOldLoad())
        m_generator->Assignable = false;
}

void ZeOscillatorSource::Setup(ZeAudioPluginBase* owner, const ZeString& groupText)
{
    ZeModulationSource::Setup(owner, groupText);
    const ZeString& group = GetGroupName();
    SetupSourceParameter(level, owner, group, "Level", "Level", kLevelHelp, -2.0, 2.0, 1.0);
    SetupSourceParameter(
        rate, owner, group, "Rate", "Rate",
        "<name>Rate</name> defines the speed of the low frequency oscillator. This is available only "
        "when synchronization to host is disabled. The rate extends its range beyond classic LFO into "
        "the audible oscillator range. You can use that to turn the LFO into a normal oscillator, "
        "however note that quality-wise it is better to use the normal oscillators designed for such "
        "tasks. Modulating parameters so quickly can be useful creatively though.<p><p><i>While there "
        "are presets to set this up, here's a little math to get you some insight about how to set "
        "things up manually: Rate and most frequency values are using a logarithmic scale. So in "
        "practice what you see as 20Hz actually is ln(20)=2.995732274. All audible frequency values "
        "including <reference>Note frequency</reference> modulation source are also conveniently "
        "normalized into 20Hz to 20kHz range. For most parameters you then simply select range 20Hz to "
        "20kHz and that makes everything nicely compatible. However the LFO rate has a bigger range and "
        "modulation is relative, so we need to do a little math to make things compatible here. First, "
        "set the rate to 20Hz. Then you need to set a proper modulation depth, which is the complicated "
        "part. Since the range of rate is from 0.001Hz to 20kHz, we need to find out how much relative "
        "space above 20Hz there is, so that <p>exp(log(20) + depth)=20000<p>And here's the ugly "
        "formula, if you are into that:<p>100 * (1 - (ln(20) - ln(0.001)) / (ln(20000) - ln(0.001))) = "
        "41.090092792</i>",
        0.001, 20000.0, 1.0);
    SetupSourceParameter(
        initialPhase, owner, group, "Initial phase", "InitialPhase",
        "<name>Initial phase</name> controls the initial phase of the oscillator when a note is "
        "started. By mapping it to modulation sources such as Note random you can mimic analog "
        "behaviour, where no 2 notes are identical. Similarly mapping it to velocity lets you smoothen "
        "the attack depending on the velocity of each note. Set the value to maximum to enable fully "
        "random behaviour.",
        0.0, 1.0, 0.0);
    initialPhase.SetCaption(ZeString("Init phase"));
    SetupSourceParameter(
        delay, owner, group, "Delay", "Delay",
        "<name>Delay</name> lets you delay the actual effect of the LFO by specified time. The LFO will "
        "initially produce 0 (silence) for specified amount of time and only start working afterwards. "
        "It is useful for simulating the delayed vibrato in wind instruments for example.",
        0.0, 10.0, 0.0);
    SetupSourceParameter(
        fadeIn, owner, group, "Fade-in", "FadeIn",
        "<name>Fade-in</name> controls how quickly the LFO starts working in the beginning. By default "
        "the LFO starts working immediately. However by increasing the fade-in time you can let the LFO "
        "gradually increase its level from 0 to the full level over the specified time period.",
        0.0, 10.0, 0.0);
    // The pitch-follow group, under the source's group.
    ZeSetupPitchFollowGroup(owner, pitchMode, octaves, semitones, cents,
                            group.IsEmpty() ? ZeString() : ze::detail::JoinTexts(group, ZeString(" - ")));
    SetupSourceParameter(depth, owner, group, "Depth", "PWM",
                         "<name>Depth</name> controls the amount/type of the selected transformation and could be "
                         "used for modulation. Its meaning depends on the selected transformation.",
                         0.0, 1.0, 0.5);
    cycles.SetupRange_Int(owner, ZeString("Cycles"), ZeString("Cycles"),
                          ZeString("<name>Cycles</name> defines the number of cycles the LFO is allowed to make, by "
                                   "default the number is infinite, so it will go on forever.."),
                          1, 64, 64);
    stopAtNoteOff.SetupSwitch(owner, ZeString("Stop at note off"), ZeString("StopAtNoteOff"),
                              ZeString("<name>Stop at note off</name> stops the LFO when the key is released and "
                                       "note-off event is received."),
                              false);
    freeRunning.SetupSwitch(
        owner, ZeString("Free running"), ZeString("FreeRunning"),
        ZeString("<name>Free running</name> makes the LFO global, identical between voices. That is how analog "
                 "synths usually work, since per-voice modulators would be too complex. Note that you should NOT "
                 "modulate the speed by parameters of individual voices with this option, as that would lead to "
                 "undefined results."),
        false);
    followNote.SetupSwitch(owner, ZeString("Follow note frequency"), ZeString("FollowNote"), ZeString(), false);
    // The switch of the "Transform" panel: it carries the panel's help and is never stored.
    transform.SetupSwitch(owner, ZeString("Transform"), ZeString("~"),
                          ZeString("<name>Transform panel</name> contains some additional oscillator transformation "
                                   "features."),
                          false);
    mode.SetupChoice(owner, ZeString("Mode"), ZeString("PWMMode"), ZeString(), kModeNames, 30, 0);
    // The values modulated per voice; the start of a voice's cycle is taken when its note starts.
    ZeModulatorSet* set = ModulatingSet(*this, owner);
    MakeSourceModulatable(level, set);
    MakeSourceModulatable(rate, set, 0.05);
    if (ZeParameterModulation* modulation = rate.GetModulation())
        modulation->domain = ZeParameterModulation::kFrequencyDomain;
    MakeSourceModulatable(initialPhase, set, 1.0, true);
    MakeSourceModulatable(delay, set, 0.0, true);
    MakeSourceModulatable(fadeIn, set, 0.0, true);
    MakeSourceModulatable(semitones, set);
    MakeSourceModulatable(cents, set, 0.2);
    MakeSourceModulatable(depth, set);
    for (ZeValueParameter* p :
         std::initializer_list<ZeValueParameter*>{&cycles, &octaves, &semitones, &cents, &stopAtNoteOff, &freeRunning,
                                                  &followNote, &pitchMode, &mode, &transform})
    {
        p->SetFlag(ZeParameterFlag::Stored, false);
        p->SetFlag(ZeParameterFlag::Automatable, false);
    }
    // Count and Modify, no Phase.
    sync.Options = ZeHostSync::kCount | ZeHostSync::kModify;
    sync.Setup(owner);
    sync.SetParameterOptions(true, false, false, group);
    sync.UpdateFactor();
    m_shape.Attach(owner, m_generator.get(), group);
    UpdateShape();
}

bool ZeOscillatorSource::UpdateParameterSet()
{
    // A change only when the block came or went (the generator's option is on by default).
    const bool had = m_shape.HasBlock();
    m_shape.UpdateParameters();
    return had != m_shape.HasBlock();
}

void ZeOscillatorSource::RegisterParameterSet(ZeAudioPluginBase* plugin)
{
    m_shape.RegisterParameters(plugin);
}

void ZeOscillatorSource::Actualise(ZeAudioPlugin& root)
{
    m_shape.IsAnyTargeted(root);
}

void ZeOscillatorSource::UpdateShape()
{
    m_generator->ApplySettings();
    m_generator->Update();
}

int32_t ZeOscillatorSource::InitVoiceState(void* memory)
{
    if (memory != nullptr)
        new (memory) VoiceState();
    return sizeof(VoiceState);
}

void ZeOscillatorSource::VoiceStart(ZeVoiceModulationState* voice, ZeModulationVoiceState* state)
{
    if (state == nullptr)
        return;
    auto* s = static_cast<VoiceState*>(state);
    const double rateHz = GetSampleRate();
    const double start = VoiceValue(initialPhase, voice, 1);
    // The top of the range asks for a random phase from the voice's own generator.
    s->phase = start >= 0.9999999999 && voice != nullptr ? voice->NextUniform() : start;
    s->delayCountdown = static_cast<int32_t>(std::lround(VoiceValue(delay, voice, 1) * rateHz));
    s->fadeCountdown = static_cast<int32_t>(std::lround(VoiceValue(fadeIn, voice, 1) * rateHz));
    s->fadeGain = 1.0;
    s->fadeStep = 0.0;
    if (s->fadeCountdown > 0)
        s->fadeGain = s->fadeStep = 1.0 / (s->fadeCountdown + 1);
}

void ZeOscillatorSource::RecordLastPhase(const ZeVoiceModulationState* voice, double phase) noexcept
{
    // Each place has its own slot, so voices on other threads never write the same one; the
    // engine's join at the block's end orders these writes before the next ProcessGlobal.
    const int32_t order = voice != nullptr ? std::clamp(voice->renderOrder, 0, kPhaseSlots - 1) : 0;
    m_voicePhases[static_cast<size_t>(order)] = phase;
    int32_t seen = m_lastOrder.load(std::memory_order_relaxed);
    while (seen < order && !m_lastOrder.compare_exchange_weak(seen, order, std::memory_order_relaxed))
    {
    }
}

void ZeOscillatorSource::ProcessGlobal(int32_t)
{
    const int32_t last = m_lastOrder.exchange(-1, std::memory_order_relaxed);
    if (last >= 0)
        m_lastPhase = m_voicePhases[static_cast<size_t>(last)];
    m_sharedPhase = m_lastPhase;
    m_syncIncrement = -1.0;
    m_syncPhase = -1.0;
    if (!sync.IsOn())
        return;
    sync.UpdateFactor();
    const ZeModulationTimeInfo time = GetSet() != nullptr ? GetSet()->GetTimeInfo() : ZeModulationTimeInfo{};
    const double factor = sync.GetFactor();
    // An unknown tempo stands the oscillator still.
    m_syncIncrement = time.tempo >= 0.0 ? time.tempo * factor / 240.0 / GetSampleRate() : 0.0;
    if (time.tempo >= 0.0 && time.playing && time.beatPosition >= 0.0)
        m_syncPhase = factor * time.beatPosition / 4.0;
}

void ZeOscillatorSource::Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* state, ZeParameter* target,
                                float* buffer, int32_t samples) noexcept
{
    if (state == nullptr || samples <= 0)
        return;
    auto* s = static_cast<VoiceState*>(state);
    float* out = buffer;
    int32_t n = samples;
    // Delay: silence until the countdown ends.
    if (s->delayCountdown > 0)
    {
        const int32_t k = std::min(n, s->delayCountdown);
        std::fill(out, out + k, 0.0f);
        s->delayCountdown -= k;
        out += k;
        n -= k;
        if (n == 0)
        {
            StoreLastValue(voice, target, 0.0);
            return;
        }
    }
    double phase = freeRunning.IsOn() ? m_sharedPhase : s->phase;
    int32_t rendered = n;
    if (stopAtNoteOff.IsOn() && voice != nullptr && voice->released)
    {
        // Stopped: the shape's value where the voice was released, held.
        std::fill(out, out + n, m_generator->GetValue(phase));
    }
    else
    {
        const int32_t warp = std::clamp(mode.GetIndex(), 0, kShapeWarpCount - 1);
        double amount = warp == 0 ? depth.GetValue() : VoiceValue(depth, voice, samples);
        int32_t shape = warp;
        if (shape == 1 && std::fabs(amount - 0.5) < 1e-10)
            shape = 0;
        amount = std::clamp(amount, 0.0, 1.0);
        double increment = 0.0;
        bool perSampleRate = false;
        // The per-sample phase steps of a note-following oscillator whose Semitones or Cents move.
        double steps[kSourceChunk];
        bool perSamplePitch = false;
        if (followNote.IsOn() && voice != nullptr)
        {
            // "Constant" plays as if every note were A4 without bend; "Normal" and "Ignore glide"
            // follow the voice's note and the channel's bend (a voice here has no glide of its own).
            const bool constant = pitchMode.GetIndex() == 1;
            const double base = (constant ? 0 : voice->note - 69) + 12.0 * octaves.GetValue();
            const double scale = 440.0 * (constant ? 1.0 : voice->pitchBend) / GetSampleRate();
            perSamplePitch = ReadsPerSample(semitones, samples) || ReadsPerSample(cents, samples);
            if (perSamplePitch)
            {
                double semis[kSourceChunk];
                double hundredths[kSourceChunk];
                VoiceBufferDouble(semitones, voice, semis, samples);
                VoiceBufferDouble(cents, voice, hundredths, samples);
                for (int32_t i = 0; i < samples; ++i)
                    steps[i] = scale * std::exp2((base + semis[i] + hundredths[i] / 100.0) / 12.0);
            }
            else
            {
                const double pitch =
                    base + VoiceValue(semitones, voice, samples) + VoiceValue(cents, voice, samples) / 100.0;
                increment = scale * std::exp2(pitch / 12.0);
            }
        }
        else if (m_syncIncrement >= 0.0)
        {
            increment = m_syncIncrement;
            if (m_syncPhase >= 0.0 && !freeRunning.IsOn())
                phase = m_syncPhase;
        }
        else if (ReadsPerSample(rate, samples))
            perSampleRate = true;
        else
            increment = VoiceValue(rate, voice, samples) / GetSampleRate();
        const WavetableOwner table{m_generator->GetTable()};
        const int32_t limit = cycles.GetValue();
        // A transformation's Depth moved by its own modulation within the block is read per sample.
        const bool perSampleDepth = warp != 0 && ReadsPerSample(depth, samples);
        if (perSampleRate || perSampleDepth || perSamplePitch)
        {
            // A modulated Rate (or a note-following pitch whose Semitones or Cents move): the phase
            // moves by each sample's own step; a modulated Depth: each sample takes its own. The
            // shape is rendered a sample at a time; a limited oscillator goes silent once the phase
            // reaches its cycle count, as the block form does.
            double rates[kSourceChunk];
            double depths[kSourceChunk];
            if (perSampleRate)
                VoiceBufferDouble(rate, voice, rates, samples);
            if (perSampleDepth)
                VoiceBufferDouble(depth, voice, depths, samples);
            const double* r = rates + (samples - n);
            const double* d = depths + (samples - n);
            const double* p = steps + (samples - n);
            const double period = 1.0 / GetSampleRate();
            const bool limited = limit < 64;
            int32_t k = 0;
            for (; k < n && !(limited && phase >= limit); ++k)
            {
                double a = amount;
                int32_t kind = shape;
                if (perSampleDepth)
                {
                    a = std::clamp(d[k], 0.0, 1.0);
                    kind = warp == 1 && std::fabs(a - 0.5) < 1e-10 ? 0 : warp;
                }
                RenderShapeBlock(&table, kind, out + k, limited ? phase - std::floor(phase) : phase, 0.0, a, 0.0, 1,
                                 false);
                phase += perSampleRate ? r[k] * period : perSamplePitch ? p[k] : increment;
                if (!limited)
                    phase -= std::floor(phase);
            }
            rendered = k;
            std::fill(out + rendered, out + n, 0.0f);
        }
        else if (limit >= 64)
        {
            phase = RenderShapeBlock(&table, shape, out, phase, increment, amount, 0.0, n, false);
        }
        else
        {
            // A limited number of cycles: the phase is not wrapped, and the block ends in silence
            // once it reaches the limit.
            const double left = std::max(0.0, limit - phase) / std::max(1e-10, increment);
            rendered = static_cast<int32_t>(std::min<double>(n, std::rint(std::min(100000.0, left))));
            if (rendered > 0)
                RenderShapeBlock(&table, shape, out, phase - std::floor(phase), increment, amount, 0.0, rendered,
                                 false);
            std::fill(out + rendered, out + n, 0.0f);
            phase += rendered * increment;
        }
    }
    // The shape's -1 .. 1 becomes 0 .. 1, or stays -1 .. 1 when bipolar; the silence after the last
    // cycle is the shape's zero level, so it reads 0.5 (0 when bipolar) as well. The source's flag
    // tells the parameters' depth bars that the output swings both ways.
    SetFlags(
        static_cast<uint8_t>(bipolar ? GetFlags() | kModulationSourceBipolar : GetFlags() & ~kModulationSourceBipolar));
    if (!bipolar)
        for (int32_t i = 0; i < n; ++i)
            out[i] = 0.5f * out[i] + 0.5f;
    ApplySourceLevel(level, voice, out, n, samples);
    if (s->fadeCountdown > 0)
    {
        // The ramp covers what is left of the fade-in only: it reaches 1 as the countdown ends, and
        // the rest of the block keeps the full level instead of rising past it.
        const int32_t k = std::min(n, s->fadeCountdown);
        const double gain = ApplyGainRamp(out, out, k, s->fadeGain, s->fadeStep);
        s->fadeCountdown -= k;
        s->fadeGain = s->fadeCountdown > 0 ? gain : 1.0;
    }
    s->phase = phase;
    RecordLastPhase(voice, phase);
    if (voice != nullptr && voice->reporting)
        displayPhase.store(phase - std::floor(phase), std::memory_order_relaxed);
    StoreLastValue(voice, target, buffer[samples - 1]);
}

void ZeOscillatorSource::Store(ZeStoreContext& context)
{
    ZeModulationSource::Store(context);
    StoreWithModulation(level, context, "Level");
    StoreWithModulation(rate, context, "Rate");
    StoreWithModulation(initialPhase, context, "InitialPhase");
    StoreWithModulation(delay, context, "Delay");
    StoreWithModulation(fadeIn, context, "FadeIn");
    int32_t count = cycles.GetValue();
    ZeValueParameter::StoreAttribute_Int(context, ZeString("Cycles"), count, 64);
    cycles.SetValue(count);
    const auto storeSwitch = [&](ZeSwitchParameter& parameter, const char* key)
    {
        bool on = parameter.IsOn();
        ZeValueParameter::StoreAttribute_Bool(context, ZeString::FromUTF8(key), on, false);
        parameter.SetNormalizedValue(on ? 1.0 : 0.0);
    };
    storeSwitch(stopAtNoteOff, "StopAtNoteOff");
    storeSwitch(freeRunning, "FreeRunning");
    m_generator->Store(context);
    sync.Store(context);
    // A choice is stored by its item's text, only when it is not the first item; an unknown text
    // loads as the first item.
    const auto storeChoice = [&](ZeChoiceParameter& parameter, const char* key)
    {
        const ZeHashedString name{ZeString::FromUTF8(key)};
        if (context.IsSaving())
        {
            if (parameter.GetIndex() != 0)
                context.element->SetAttribute(name, ZeVariant(parameter.GetValueText()));
            return;
        }
        int32_t index = 0;
        if (context.element->HasAttribute(name))
            index = std::max(parameter.IndexOfItem(context.element->GetAttribute().ToString()), 0);
        parameter.SetIndex(index);
    };
    storeSwitch(followNote, "FollowNote");
    storeChoice(pitchMode, "PitchMode");
    int32_t octave = octaves.GetValue();
    ZeValueParameter::StoreAttribute_Int(context, ZeString("Octaves"), octave, 0);
    octaves.SetValue(octave);
    semitones.StoreValue(context, ZeString("Semitones"), 0.0);
    semitones.StoreModulation(context, false);
    cents.StoreValue(context, ZeString("Cents"), 0.0);
    cents.StoreModulation(context, false);
    storeChoice(mode, "PWMMode");
    StoreWithModulation(depth, context, "PWM");
    // "Bipolar" is always written, and off when a state lacks it.
    const ZeHashedString bipolarKey("Bipolar");
    if (context.IsSaving())
        context.element->SetAttribute(bipolarKey, ZeVariant(bipolar));
    else
        bipolar = context.element->HasAttribute(bipolarKey) && context.element->GetAttribute().ToBool();
    if (!context.IsSaving())
    {
        sync.UpdateFactor();
        UpdateShape();
    }
}
