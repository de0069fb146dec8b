// The modular plug-in's model and operations: modules with their lanes and banks, placing,
// deleting, moving and renaming modules under the root's locks, rebuilds, the set-up, and the
// modules' MIDI triggering.
#include "hosting/ZeAudioPluginModular.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeFormatter.h"
#include "hosting/ZeHosting_Internal.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The number of zero samples each feedback buffer is filled with when the plug-in is constructed.
constexpr int32_t kFeedbackLength = 8192;
} // namespace

// [SECTION] modules ---------------------------------------------------------------------------------------------

ZeAudioPluginModular::Module::Module(ZeAudioPluginModular& owner, const ZeProcessorType& type, const ZeString& name)
    : SubPlugin(owner, type.displayName, name, type.typeName, type.factory, true)
    , m_modular(&owner)
    , m_type(&type)
{
    // A negative inputCount marks a type with a variable number of inputs: AssignLanes then counts
    // them from MaskIn. OutputCount takes the magnitude of the type's output count, while
    // outputsUsed keeps its sign.
    InputCount = type.inputCount;
    inputsUsed = InputCount;
    OutputCount = std::abs(type.outputCount);
    outputsUsed = type.outputCount;
    EnableMIDIInput = type.midiInputDefault;
    // -1 means that no lane was chosen. AssignLanes puts such an input on the module's first lane,
    // and replaces the output entries on each call.
    std::fill(std::begin(InputIndex), std::end(InputIndex), -1);
    std::fill(std::begin(InputSteal), std::end(InputSteal), false);
    std::fill(std::begin(OutputIndex), std::end(OutputIndex), -1);
    // Kept out of the stores (the owner stores it by name), on, counted among the host parameters.
    Enabled.SetupHiddenSwitch(nullptr, ZeString("Enabled"), nullptr, true, {}, nullptr, true, 0);
    // The range starts as 0 to 1 and is widened by UpdateBankCount once there are more than two
    // banks.
    BankParameter.SetupRange(nullptr, ZeString("Bank"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    Banks.push_back(std::make_unique<Bank>());
    if (type.inputCount == 0)
        GetPlugin().SetBusCounts(0, GetPlugin().GetOutputBusCount());
    // Switching a module changes the plan; these events run on the GUI thread.
    Enabled.OnChange.AddHandler(this, [o = &owner](ZeParameterEventArgs&) { o->RebuildLocked(); });
    // The handler captures this, so the module must stay at its address while the parameter can
    // fire.
    BankParameter.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnBankParameterChanged(); });
    GetPlugin().GetBypassParameter().OnChange.AddHandler(this, [o = &owner](ZeParameterEventArgs&)
                                                         { o->OnPluginBypassChanged(); });
    // The owner does not chain its modules' latency events (each module links its own here): a
    // module whose latency changed has the plan built again, since the network latency and the
    // lane delays are the plan's, and arms the owner's latency check so that the host hears of it.
    GetPlugin().OnLatencyCheck.AddHandler(&owner,
                                          [o = &owner](ZePluginEventArgs& args)
                                          {
                                              // The plan is built before the check is requested,
                                              // so that a check sees the network latency of the
                                              // new plan if the rebuild went through.
                                              o->TryRebuild();
                                              o->OnLatencyCheckRequest(args);
                                          });
    if (owner.m_prepareModules)
        type.LoadInitialPreset(GetPlugin());
}

// Follows the Bank parameter: brings range and bank list up to date, then loads the bank if the
// rounded value names a different one. The settings of the bank being left are not stored here;
// that is SaveCurrentBank's work.
void ZeAudioPluginModular::Module::OnBankParameterChanged()
{
    UpdateBankCount(false);
    const int32_t bank = static_cast<int32_t>(std::lrint(BankParameter.GetValue()));
    // With a single bank the parameter still ranges from 0 to 1, so a value of 1 can arrive with
    // no second bank meant; the count test keeps it from being loaded.
    if (BankCount >= 2 && bank != CurrentBank)
    {
        CurrentBank = bank;
        LoadCurrentBank();
    }
}

// Unlike a change of Enabled, a change of bypass leaves the plan as it is.
void ZeAudioPluginModular::OnPluginBypassChanged()
{
    // The editor shows the modules' bypass state.
    NotifyDisplayChanged();
}

ZeAudioPluginModular::Module::~Module() = default;

void ZeAudioPluginModular::Module::RegisterMeters(ZeAudioPluginWithFX& target, const ZeString& prefix)
{
    // The record's own entries come first, then Enabled and Bank under the same prefix. Changing
    // this order changes the order in which the parameters are added to the target.
    SubPlugin::RegisterMeters(target, prefix);
    target.AddParameter(&Enabled, prefix);
    target.AddParameter(&BankParameter, prefix);
}

bool ZeAudioPluginModular::Module::IsActive() const
{
    return Enabled.IsOn() && SubPlugin::IsActive();
}

bool ZeAudioPluginModular::Module::IsActiveEffect() const
{
    return Enabled.IsOn() && SubPlugin::IsActiveEffect();
}

// Derives the lane masks, the lane indices and the plug-in's bus counts from the module's input
// choices and its first lane. For a variable-input type MaskIn is the source and InputIndex the
// result; for the others it is the other way round.
void ZeAudioPluginModular::Module::AssignLanes(int32_t firstLane)
{
    const int32_t lanes = m_modular->LaneCount;
    MaskOut = 0;
    // Both trigger states go back to released, so the next pedal or controller message in the
    // upper half counts as a fresh press, and one in the lower half as no change.
    lastSustain = 0;
    lastController = 0;
    if (m_type->inputCount < 0)
    {
        // One input per set bit, in ascending lane order. With four lanes and MaskIn 0b1010,
        // InputIndex becomes 1, 3 and InputCount 2. Bits at or above the lane count are skipped
        // but stay in the mask.
        int32_t count = 0;
        for (int32_t l = 0; l < lanes; ++l)
            if ((MaskIn >> l & 1u) != 0)
            {
                InputIndex[count] = l;
                InputSteal[count] = (MaskInSteal >> l & 1u) != 0;
                ++count;
            }
        InputCount = count;
        GetPlugin().SetBusCounts(count, GetPlugin().GetOutputBusCount());
    }
    else
    {
        // The masks are rebuilt from InputIndex, which itself is not written here: an entry of -1
        // keeps following the first lane, and one beyond the present lanes keeps its number.
        MaskIn = 0;
        MaskInSteal = 0;
        int32_t previous = firstLane;
        for (int32_t i = 0; i < InputCount && i < kMaxLanes; ++i)
        {
            int32_t lane = InputIndex[i] < 0 ? firstLane : InputIndex[i];
            // The second input of a two-input type follows the first when it has no lane of its
            // own. InputIndex 3, -1 with first lane 0 therefore reads lane 3 twice and sets the
            // one bit 0b1000, rather than reading lanes 3 and 0.
            if (m_type->inputCount == 2 && i == 1 && InputIndex[1] == -1)
                lane = previous;
            // A lane number left over from a larger grid reads the last lane; without the clamp
            // the shift below could set a bit for a lane that is not there.
            lane = std::clamp(lane, 0, lanes - 1);
            previous = lane;
            MaskIn |= uint64_t{1} << lane;
            if (InputSteal[i])
                MaskInSteal |= uint64_t{1} << lane;
        }
    }
    int32_t lane = firstLane;
    // Outputs take consecutive lanes from the first and wrap round at the end: two outputs
    // starting at lane 3 of 4 go to lanes 3 and 0.
    for (int32_t i = 0; i < OutputCount && i < kMaxLanes; ++i)
    {
        OutputIndex[i] = lane;
        MaskOut |= uint64_t{1} << lane;
        lane = lane + 1 >= lanes ? 0 : lane + 1;
    }
    GetPlugin().SetBusCounts(GetPlugin().GetInputBusCount(), OutputCount);
}

// Brings the parameter range, CurrentBank and the bank list in line with BankCount, which must be
// at least 1 because the clamp needs an upper bound not below 0. Four banks give the range 0 to 3;
// one bank gives 0 to 1, so that the range never has zero width.
void ZeAudioPluginModular::Module::UpdateBankCount(bool truncate)
{
    BankParameter.SetRange(0.0, BankCount >= 2 ? BankCount - 1.0 : 1.0);
    CurrentBank = std::clamp(CurrentBank, 0, BankCount - 1);
    while (static_cast<int32_t>(Banks.size()) < BankCount)
        Banks.push_back(std::make_unique<Bank>());
    // Without truncate, surplus banks stay in the list with their contents, so raising the count
    // again brings them back.
    if (truncate && static_cast<int32_t>(Banks.size()) > BankCount)
        Banks.resize(static_cast<size_t>(BankCount));
}

// Loads the stored settings of CurrentBank into the module's plug-in. UpdateBankCount comes first
// because it makes CurrentBank a valid index into Banks.
void ZeAudioPluginModular::Module::LoadCurrentBank()
{
    UpdateBankCount(false);
    ZeStoreContext load{0, &Banks[static_cast<size_t>(CurrentBank)]->element};
    GetPlugin().StoreSettingsFull(load);
    // This has to follow the load: values set by the multiparameters before it could be
    // overwritten by the bank's.
    ReapplyBankMultiParameters();
}

// Applies the multiparameters listed in BankUpdateMP, a comma-separated list of one-based numbers:
// "1,3" applies those at indices 0 and 2. An empty list applies none.
void ZeAudioPluginModular::Module::ReapplyBankMultiParameters()
{
    if (BankUpdateMP.IsEmpty())
        return;
    ZeArray<int32_t> numbers;
    BankUpdateMP.SplitToIntegers(u',', numbers, 0);
    // The multiparameters live BankUpdateLevel plug-ins up the parents (as far as there are any).
    ZeAudioPlugin* holder = m_modular;
    // Level 0 is the modular plug-in itself. A level higher than the number of parents ends at the
    // topmost plug-in.
    for (int32_t level = 0; level < BankUpdateLevel && holder->GetParent() != nullptr; ++level)
        holder = holder->GetParent();
    const int32_t count = holder->GetMultiParameterCount();
    for (const int32_t number : numbers)
    {
        // The text may hold numbers that the holder does not have; they are passed over and the
        // rest still apply.
        if (number < 1 || number > count)
            continue;
        ZeMultiParameter* multi = ZePluginModulation(*holder).GetMultiParameter(number - 1);
        // A multiparameter in no use (no name, link or role) is an empty slot of the list.
        if (multi != nullptr && multi->IsInUse())
            multi->ApplyValue(false, false);
    }
}

// Writes the plug-in's present settings into the current bank, the counterpart of LoadCurrentBank.
// With fewer than two banks nothing is written.
void ZeAudioPluginModular::Module::SaveCurrentBank()
{
    UpdateBankCount(false);
    if (BankCount < 2)
        return;
    ZeXMLElement& element = Banks[static_cast<size_t>(CurrentBank)]->element;
    // Emptied first so that nothing of an earlier save remains beside the new settings. The bank's
    // name is kept outside the element and is not touched.
    element.Clear();
    element.SetName(ZeString("Bank"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    GetPlugin().StoreSettingsFull(save);
}

void ZeAudioPluginModular::Module::SyncBankFromParameter()
{
    UpdateBankCount(false);
    // CurrentBank is set before the notification, so OnBankParameterChanged, when the event
    // reaches it, finds the two equal and does not load the bank over the plug-in's settings.
    CurrentBank = std::clamp(static_cast<int32_t>(std::lrint(BankParameter.GetValue())), 0, BankCount - 1);
    BankParameter.NotifyChange(true, false, true);
}

// Gives the one-based number and the name. Index 0 without a name reads "1 : undefined", and an
// index outside the list also gets "undefined" instead of failing.
ZeString ZeAudioPluginModular::Module::GetBankText(int32_t index) const
{
    ZeString name("undefined");
    if (index >= 0 && index < static_cast<int32_t>(Banks.size()) && !Banks[static_cast<size_t>(index)]->name.IsEmpty())
        name = Banks[static_cast<size_t>(index)]->name;
    return ZeFormatter(ZeString("{0} : {1}")).AddInteger(index + 1).AddString(name).GetText();
}

namespace
{
/// The bank index of the Bank parameter, read from the one-based number that the user sees: an
/// optional "-", then the digits up to the first other character (none read as 0), less one.
class BankIndexBinding final : public ZeValueBindingDouble
{
public:
    explicit BankIndexBinding(const ZeValueRef<double>& ref)
        : ZeValueBindingDouble(ref, 0.0, 1.0)
    {
    }
    bool SetText(const ZeString& text) override { return SetValue(IndexOf(text)); }
    double TextToNormalized(const ZeString& text) override
    {
        // The clamp takes care of text without a usable number: empty text reads as index -1 and
        // becomes the minimum.
        return ValueToNormalized(std::clamp(IndexOf(text), GetMinimum(), GetMaximum()));
    }

private:
    // Accepts the text GetBankText produces, since parsing stops at the first character that is no
    // digit: "3 : Lead" gives 2. "-2" gives -3, so the result can lie below the range.
    static double IndexOf(const ZeString& text)
    {
        int32_t i = 0;
        const bool negative = text.Length() > 0 && text[0] == u'-';
        if (negative)
            ++i;
        int64_t number = 0;
        // The limit on number ends the loop after at most ten significant digits, well inside 64
        // bits, so a long run of digits cannot overflow.
        for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9' && number < 1000000000; ++i)
            number = number * 10 + (text[i] - u'0');
        return static_cast<double>(negative ? -number : number) - 1.0;
    }
};
} // namespace

ZeAudioPluginModular::Module::BankSelector::BankSelector(const Module& module)
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
    , m_module(module)
{
    SetBinding(std::make_unique<BankIndexBinding>(ZeValueRef<double>(&m_value)));
    GetDoubleBinding().SetDefault(m_value);
}

ZeString ZeAudioPluginModular::Module::BankSelector::TextOf(double value) const
{
    ZeString text = m_module.GetBankText(static_cast<int32_t>(std::lrint(value)));
    // Cut after formatting, so a long bank name loses its end while the leading number that the
    // binding reads back stays in front.
    text.Truncate(kTextLength);
    return text;
}

ZeString ZeAudioPluginModular::Module::BankSelector::GetValueText()
{
    return TextOf(GetValue());
}

ZeString ZeAudioPluginModular::Module::BankSelector::GetValueTextAt(double position)
{
    const double low = GetMinimum();
    // Maps a position from 0 to 1 onto the range, and TextOf rounds to the nearest bank. With four
    // banks, position 0.3 is the value 0.9 and shows the text of index 1.
    return TextOf(low + std::clamp(position, 0.0, 1.0) * (GetMaximum() - low));
}

// [SECTION] triggering ------------------------------------------------------------------------------------------

double ZeAudioPluginModular::DrawTrigger() noexcept
{
    // Every module of every instance draws from the one process-wide sequence, like any other random choice.
    uint32_t u = ZeRandom::Next();
    // The largest value would give exactly 1.0 below; folding it to 0 keeps the result in the
    // range from 0 up to but not including 1.
    if (u == 0xFFFFFFFFu)
        u = 0;
    return u / 4294967295.0;
}

void ZeAudioPluginModular::Module::PlayNote(int32_t position, int32_t channel, int32_t note, bool on, double velocity,
                                            uint8_t tag)
{
    // A note-on is given a velocity of at least 1, because MIDI reads a note-on with velocity 0 as
    // a note-off. So 0.5 becomes 64, while 0.001 rounds to 0 and is raised to 1.
    const uint8_t message[4] = {
        static_cast<uint8_t>((on ? kMidiNoteOn : kMidiNoteOff) | (channel & 0x0F)), static_cast<uint8_t>(note & 0x7F),
        static_cast<uint8_t>(std::clamp<long>(std::lround(velocity * 127.0), on ? 1 : 0, 127)), tag};
    GetPlugin().ScheduleMIDIEvent(position, message);
}

// Tells ProcessMIDIEvent whether to hand the note on to the plug-in. It may also schedule notes of
// its own through PlayNote.
bool ZeAudioPluginModular::Module::FilterNote(const NoteEvent& event)
{
    // At a probability of practically 1 the first test fails and no number is drawn, so the shared
    // random sequence does not advance.
    if (TProbability < 0.9999999999 && m_modular->DrawTrigger() > TProbability)
        return false;
    const int32_t note = event.note & 0x7F;
    if (event.on)
    {
        // Velocity and time are noted even when TNoteOn is off and the note is held back, because
        // a later note-off may compute its velocity from them. The tables belong to the plug-in
        // and are shared by its modules, with one entry per note whatever the channel.
        m_modular->NoteOnVelocity[note] = static_cast<float>(event.velocity);
        m_modular->NoteOnTime[note] = ZeAudioPluginBase::Milliseconds();
        return TNoteOn;
    }
    // From here on the note-off itself triggers: it is turned into a short note.
    if (!TNoteOff)
        return true;
    double velocity = event.velocity;
    // The release velocity is used as it came unless it is overridden or practically zero.
    // Otherwise TVOBy decides: 1 gives full velocity, 2 the note-on velocity changed by the time
    // held, other values the note-on velocity. With 0.5 at note-on, 2000 ms held and TVOIncPerSec
    // 0.1, the result is 0.5 + 2000 * 0.1 * 0.001 = 0.7.
    if (TVOOverride || velocity < 0.00001)
    {
        if (TVOBy == 1)
            velocity = 1.0;
        else if (TVOBy == 2)
            velocity =
                std::clamp(m_modular->NoteOnVelocity[note] +
                               static_cast<double>(ZeAudioPluginBase::Milliseconds() - m_modular->NoteOnTime[note]) *
                                   TVOIncPerSec * 0.001,
                           0.0, 1.0);
        else
            velocity = m_modular->NoteOnVelocity[note];
    }
    // The end lies one position after the start, so the two events never share a position.
    PlayNote(event.position, event.channel, note, true, velocity);
    // The note-off that ends a triggered note carries 1 in its fourth byte, telling it from a played one.
    PlayNote(event.position + 1, event.channel, note, false, velocity, 1);
    // The played note-off has been replaced by the pair above and must not reach the plug-in as
    // well.
    return false;
}

// Plays note 60 when controller TCC crosses the middle. The controller message itself is passed on
// in every case.
bool ZeAudioPluginModular::Module::FilterController(int32_t position, double, int32_t channel, int32_t controller,
                                                    double value)
{
    if (controller != TCC)
        return true;
    // ProcessMIDIEvent divides by 127, so 64 (about 0.504) counts as on and 63 (about 0.496) as
    // off. Comparing with the last state means a sweep within one half triggers nothing.
    const uint8_t state = value >= 0.5 ? 1 : 0;
    if (state == lastController)
        return true;
    lastController = state;
    if (TCCOn)
        PlayNote(position, channel, 60, state != 0, 1.0);
    if (TCCOff)
        PlayNote(position, channel, 60, state == 0, 1.0);
    return true;
}

// The same edge detection as FilterController, for the sustain pedal: repeated messages of one
// state play no note, and the pedal message is passed on.
bool ZeAudioPluginModular::Module::FilterSustain(int32_t position, double, int32_t channel, bool down)
{
    const uint8_t state = down ? 1 : 0;
    if (state == lastSustain)
        return true;
    lastSustain = state;
    if (TSustainOn)
        PlayNote(position, channel, 60, down, 1.0);
    if (TSustainOff)
        PlayNote(position, channel, 60, !down, 1.0);
    return true;
}

// Offers one message to each module in turn. The module's channel and note range are tested first,
// then its trigger filter, which may schedule notes before the message itself is scheduled. The
// message must have four readable bytes.
void ZeAudioPluginModular::ProcessMIDIEvent(const uint8_t* message)
{
    const uint8_t status = message[0] & kMidiKindMask;
    const int32_t channel = message[0] & 0x0F;
    // Recorded ahead of the module loop, so the pedal state is kept even when no module accepts
    // the message.
    if (status == kMidiControlChange && message[1] == 64)
        m_sustainDown = message[2] >= 64;
    for (int32_t i = 0; i < GetModuleCount(); ++i)
    {
        Module& module = GetModule(i);
        // MIDIChannel 0 accepts every channel; 1 to 16 are one-based, so 1 matches channel 0 of
        // the status byte.
        if (!module.EnableMIDIInput || (module.MIDIChannel != 0 && module.MIDIChannel != channel + 1))
            continue;
        bool pass = true;
        if (status == kMidiNoteOn || status == kMidiNoteOff)
        {
            // A note outside the range skips the filter too, so for this module it neither draws a
            // random number nor records a velocity.
            if (message[1] < module.NoteMin || message[1] > module.NoteMax)
                continue;
            NoteEvent event;
            event.channel = static_cast<uint8_t>(channel);
            event.note = message[1];
            // A note-on with velocity 0 is a note-off by MIDI convention and is treated as one by
            // the filter.
            event.on = status == kMidiNoteOn && message[2] > 0;
            event.velocity = message[2] / 127.0;
            pass = module.FilterNote(event);
        }
        else if (status == kMidiControlChange && message[1] == 64)
        {
            // Controller 64 is taken here, ahead of the general controller branch, so a TCC of 64
            // does not trigger through FilterController.
            pass = module.FilterSustain(0, 0.0, channel, message[2] >= 64);
        }
        else if (status == kMidiControlChange)
        {
            pass = module.FilterController(0, 0.0, channel, message[1], message[2] / 127.0);
        }
        // Other kinds of message, such as pitch bend, meet no filter and arrive here with pass
        // still true.
        if (pass)
        {
            const uint8_t copy[4] = {message[0], message[1], message[2], message[3]};
            module.GetPlugin().ScheduleMIDIEvent(0, copy);
        }
    }
}

// [SECTION] the plug-in -----------------------------------------------------------------------------------------

int32_t ZeAudioPluginModular::TakeFeedbackChannel(int32_t index, const float** channels, int32_t& channelCount) noexcept
{
    // Set to zero first, so each early return leaves the caller with no channels and a length of
    // 0. The channels array needs room for two pointers.
    channelCount = 0;
    if (index < 0 || index >= kFeedbackChannels)
        return 0;
    // A channel is read once: taking it empties it, whether or not it held samples.
    FeedbackRecord& record = m_feedback[index];
    const int32_t length = record.length;
    const int32_t count = std::clamp(record.channels, 0, 2);
    record.length = 0;
    record.channels = 0;
    if (length < 1 || count < 1)
        return 0;
    // The caller gets pointers into the record's own buffers, not copies, so the samples have to
    // be used before the record is filled again.
    for (int32_t c = 0; c < count; ++c)
        channels[c] = record.samples[c].Items();
    channelCount = count;
    return length;
}

ZeAudioPluginModular::ZeAudioPluginModular()
{
    // The Module constructor links each module's latency event itself; chaining them in the base
    // as well would report a change twice.
    m_linkLatencyEvents = false;
    m_noteInstrument = true;
    // ProcessMIDIEvent hands each module the MIDI its input settings let through itself.
    SetForwardMIDIToSubPlugins(false);
    SizeGrid();
    for (FeedbackRecord& record : m_feedback)
        for (ZeAlignedArray<float>& channel : record.samples)
        {
            channel.Reserve(kFeedbackLength);
            channel.AddCopies(kFeedbackLength, 0.0f);
        }
}

ZeAudioPluginModular::~ZeAudioPluginModular()
{
    ClearNetwork();
}

// Keeps the grid and the lane switches at the size of the clamped counts; added lanes start
// switched on. Resizing keeps cells by index, not by lane and row: index 5 is lane 1, row 1 with
// four lanes but lane 5, row 0 with eight. A grid holding modules thus depends on LaneCount
// staying the same.
void ZeAudioPluginModular::SizeGrid()
{
    LaneCount = std::clamp(LaneCount, 1, kMaxLanes);
    RowCount = std::clamp(RowCount, 1, kMaxRows);
    LaneOutputEnabled.resize(static_cast<size_t>(LaneCount), 1);
    m_grid.resize(static_cast<size_t>(LaneCount * RowCount), nullptr);
}

ZeAudioPluginModular::Module* ZeAudioPluginModular::GetModuleAt(int32_t lane, int32_t row) const noexcept
{
    if (lane < 0 || lane >= LaneCount || row < 0 || row >= RowCount)
        return nullptr;
    // Rows lie one after another: lane 2 of row 1 in a grid of four lanes is cell 6. The result is
    // null for an empty cell as well as for a position outside the grid.
    return m_grid[static_cast<size_t>(row * LaneCount + lane)];
}

void ZeAudioPluginModular::CreateParameters()
{
    ZeAudioPluginProcessorHost::CreateParameters();
}

void ZeAudioPluginModular::SetLaneOutputEnabled(int32_t lane, bool on)
{
    if (lane < 0 || lane >= LaneCount)
        return;
    LaneOutputEnabled[static_cast<size_t>(lane)] = on ? 1 : 0;
    RebuildLocked();
}

ZeAudioPluginModular::Module* ZeAudioPluginModular::PlaceModule(int32_t lane, int32_t row, const ZeProcessorType& type,
                                                                bool notify)
{
    // Checked before anything changes. DeleteModule and MoveModule, in contrast, return without a
    // word for a bad position.
    if (lane < 0 || lane >= LaneCount || row < 0 || row >= RowCount)
        throw ZeException(ZeString("ZeAudioPluginModular::PlaceModule"), ZeString("Index out of range."));
    ZeStructuralEdit edit(*this, notify);
    if (notify)
        OnBeforeChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    // The host's records point at the modules' parameters: the list is made again afterwards.
    ClearParameters();
    // A reference into the grid, so the assignments below write the cell itself; the grid must not
    // be resized while it is in use.
    Module*& cell = m_grid[static_cast<size_t>(row * LaneCount + lane)];
    if (cell != nullptr)
    {
        // The plan goes before the module that it may refer to, and the editors are told while the
        // plug-in still exists. The grid holds plain pointers, so the cell is cleared by hand and
        // the module deleted through DeleteSubPlugin.
        DeletePlan();
        NotifySubPluginRemoved(cell->GetPluginPointer());
        const int32_t index = FindSubPlugin(cell->GetPluginPointer());
        cell = nullptr;
        DeleteSubPlugin(index);
    }
    // Named after the replaced module has been deleted, so that module is no longer in the list
    // when the new name is made.
    Module* module = new Module(*this, type, MakeUniqueName(type.baseName));
    cell = module;
    if (IsInitialized())
        InitializeParameters(true);
    // Without notify no plan is built here, and a replacement has deleted the old one: the caller
    // must see to a rebuild once its changes are done.
    if (notify)
        NotifyNetworkChanged(lane, row);
    return module;
}

void ZeAudioPluginModular::DeleteModule(int32_t lane, int32_t row, bool notify)
{
    Module* module = GetModuleAt(lane, row);
    if (module == nullptr)
        return;
    ZeStructuralEdit edit(*this, notify);
    DeletePlan();
    if (notify)
        OnBeforeChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    NotifySubPluginRemoved(module->GetPluginPointer());
    ClearParameters();
    m_grid[static_cast<size_t>(row * LaneCount + lane)] = nullptr;
    // The cell is already empty here, but the local pointer stays valid until this call deletes
    // the module.
    DeleteSubPlugin(FindSubPlugin(module->GetPluginPointer()));
    if (IsInitialized())
        InitializeParameters(true);
    // The position -1, -1 leaves the selection on the cell it had, which may now be empty.
    if (notify)
        NotifyNetworkChanged(-1, -1);
}

void ZeAudioPluginModular::MoveModule(int32_t lane, int32_t row, int32_t toLane, int32_t toRow)
{
    Module* module = GetModuleAt(lane, row);
    // An occupied target is refused, which also covers moving a module onto its own cell.
    if (module == nullptr || toLane < 0 || toLane >= LaneCount || toRow < 0 || toRow >= RowCount ||
        GetModuleAt(toLane, toRow) != nullptr)
        return;
    ZeStructuralEdit edit(*this, true);
    OnBeforeChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    DeletePlan();
    // The set of modules stays the same, so unlike placing and deleting this leaves the parameter
    // list alone and changes just the two cells.
    m_grid[static_cast<size_t>(row * LaneCount + lane)] = nullptr;
    m_grid[static_cast<size_t>(toRow * LaneCount + toLane)] = module;
    NotifyNetworkChanged(toLane, toRow);
}

void ZeAudioPluginModular::RenameModule(Module& module, const ZeString& name)
{
    ZeStructuralEdit edit(*this, true);
    OnBeforeChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    // The parameter list is emptied before the name changes and made again afterwards, so it is
    // registered under the new name. The connections do not depend on the name here, so no plan is
    // rebuilt.
    ClearParameters();
    module.Name = name;
    module.Renamed = true;
    if (IsInitialized())
        InitializeParameters(true);
    OnAfterChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
}

void ZeAudioPluginModular::NotifyNetworkChanged(int32_t lane, int32_t row)
{
    OnAfterChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    RebuildLocked();
    if (auto* root = dynamic_cast<ZeAudioPluginWithFX*>(&GetRoot()))
        root->RestartSilenceDetection();
    // The plug-in at the top plays a voiced network's voices: it is set up again for the new plan.
    if (m_inactiveInstance)
        GetRoot().Setup();
    // Negative values mean that the caller has no cell to select.
    if (lane >= 0 && row >= 0)
    {
        SelectedLane = lane;
        SelectedRow = row;
    }
    // The designer's panel shows the selected module, whoever changed the network.
    NotifyStructureChanged();
}

void ZeAudioPluginModular::RebuildLocked()
{
    // Remembered so that the latency event and the check are raised when the new plan has a
    // different latency, and not on every rebuild.
    const int32_t before = m_networkLatency;
    {
        ZeAudioPlugin& root = GetRoot();
        // The state lock is taken before the process lock, the order that TryRebuild uses too; the
        // reverse order could deadlock. The block ends before the events, so this method's own
        // locks are released by then.
        ZeLockGuard first(root.GetPluginLock(), true, 1);
        ZeLockGuard second(root.GetProcessLock(), true, 1);
        BuildPlan(true);
    }
    if (m_networkLatency != before)
    {
        OnLatencyChangedEvent.ExecuteImmediately(ZePluginEventArgs{this, 0});
        RequestLatencyCheck(false);
    }
    // The designer's grid draws the new plan's connections.
    NotifyDisplayChanged();
}

bool ZeAudioPluginModular::TryRebuild()
{
    try
    {
        // Gives up with false when the lock is not obtained, leaving the present plan in place.
        if (!GetPluginLock().Lock(false, 1, false))
            return false;
        const int32_t before = m_networkLatency;
        {
            ZeLockGuard second(GetProcessLock(), true, 1);
            BuildPlan(false);
        }
        // No latency check is requested here, unlike in RebuildLocked: the module's latency
        // handler does that itself after the call.
        if (m_networkLatency != before)
            OnLatencyChangedEvent.ExecuteImmediately(ZePluginEventArgs{this, 0});
        GetPluginLock().Unlock(1);
        return true;
    }
    catch (const ZeException&)
    {
        return false;
    }
}

// Compares without regard to case and returns the first match in list order, so of two modules
// with the same name the later one is not found. Throws when there is none.
ZeAudioPluginModular::Module& ZeAudioPluginModular::FindModule(const ZeString& name)
{
    for (int32_t i = 0; i < GetModuleCount(); ++i)
        if (GetModule(i).Name.CompareNoCase(0, name, 0, 2147483647) == 0)
            return GetModule(i);
    throw ZeException(ZeString("ZeAudioPluginModular::FindModule"),
                      ZeFormatter(ZeString("Module with id {0} has not been found.")).AddString(name).GetText());
}

void ZeAudioPluginModular::ToggleSolo(Module& module)
{
    {
        ZeLockGuard first(GetPluginLock(), true, 1);
        ZeLockGuard second(GetProcessLock(), true, 1);
        // True when the given module is on and all the others are off. In that case everything is
        // switched on, otherwise the module alone: with A and B on and C off, soloing A leaves A,
        // and a second call turns on A, B and C. The earlier switch states are not remembered.
        bool soloed = true;
        for (int32_t i = 0; i < GetModuleCount(); ++i)
            soloed = soloed && GetModule(i).Enabled.IsOn() == (&GetModule(i) == &module);
        for (int32_t i = 0; i < GetModuleCount(); ++i)
        {
            Module& other = GetModule(i);
            if (other.Enabled.SetOn(soloed || &other == &module))
                other.Enabled.NotifyChange(true, false, true);
        }
        // When this plug-in is the root, RebuildLocked asks for the locks already held here, so
        // they must admit the same thread again.
        RebuildLocked();
    }
    // The editor builds its panel outside the locks, so that blocks are not held up by it.
    NotifyStructureChanged();
}

void ZeAudioPluginModular::ClearNetwork() noexcept
{
    // No editor may show a module's plug-in once the modules go.
    NotifySubPluginRemoved(nullptr);
    // The plan and the parameter list go before the modules they refer to, and the grid is cleared
    // last because its pointers are then stale.
    DeletePlan();
    ClearParameters();
    DeleteSubPlugins();
    std::fill(m_grid.begin(), m_grid.end(), nullptr);
}

void ZeAudioPluginModular::Teardown()
{
    // The base's teardown runs while the modules still exist; they are deleted afterwards.
    ZeAudioPluginProcessorHost::Teardown();
    ClearNetwork();
}

// Takes no lock itself although BuildPlan elsewhere runs under both, so the caller must hold them.
void ZeAudioPluginModular::Setup_Locked()
{
    // The chain's slot table is there before the modules set themselves up.
    EnsureSharedSlotTable();
    ZeAudioPluginProcessorHost::Setup_Locked();
    SizeGrid();
    SizeLaneBuffers(m_laneBuffers);
    // The scratch buffer grows and does not shrink: a block size of 512 gives 1024 samples, 2048
    // then extends it to 2048, and going back to 512 leaves it there.
    const int32_t length = std::max(1024, GetMaxBlockSize());
    if (m_monoScratch.Count() < length)
    {
        m_monoScratch.Reserve(length);
        m_monoScratch.AddCopies(length - m_monoScratch.Count(), 0.0f);
    }
    for (FeedbackRecord& record : m_feedback)
    {
        // Samples from before the set-up are dropped, so TakeFeedbackChannel returns 0 until a
        // record is filled again.
        record.length = 0;
        record.channels = 0;
    }
    // Comes last, when the modules are set up and the lane buffers have their sizes.
    BuildPlan(false);
}

// [SECTION] what the editor is told ----------------------------------------------------------------------------

void ZeAudioPluginModular::ProcessUpdate()
{
    // Calls ZeAudioPlugin's update directly, passing over the processor host's. Of the modules,
    // the selected one alone is updated; an empty selected cell is skipped.
    ZeAudioPlugin::ProcessUpdate();
    if (Module* module = GetModuleAt(SelectedLane, SelectedRow))
        module->GetPlugin().ProcessUpdate();
    NotifyPeriodicUpdate();
}

void ZeAudioPluginModular::RefreshAfterLoad()
{
    // The base refreshes first, so the editor is told of the load after that refresh is complete.
    ZeAudioPluginProcessorHost::RefreshAfterLoad();
    NotifyStateLoaded();
}
