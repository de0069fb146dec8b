// ZeParameter and its kinds: values, doubles, decibels and volumes, choices, switches, integers and groups.
//
// [SECTION] ZeParameter
// [SECTION] ZeValueParameter
// [SECTION] ZeDoubleParameter
// [SECTION] ZeDecibelParameter and ZeVolumeParameter
// [SECTION] ZeChoiceParameter
// [SECTION] ZeSwitchParameter
// [SECTION] ZeValueParameter_Int
// [SECTION] ZeGroupParameter
#include "plugin/parameters/ZeParameter.h"

#include "bindings/ZeValueBindingEnum.h"
#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeParameterListReader.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/core/base/ZeAudioPluginBase_Internal.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"
#include "plugin/parameters/bindings/ZeIntegerBindings.h"
#include "plugin/parameters/bindings/ZeParameterBindings.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

namespace
{
// 10^(dB / 20) and 20 log10(x) through natural logarithms.
constexpr double kDecibelToLog = 0.11512925464970228;
constexpr double kLogToDecibel = 8.685889638065037;

/// A value compared exactly: saved when it differs from the default, loaded through read, else the default.
template <class T, class Read>
void StoreExactAttribute(ZeStoreContext& context, const ZeHashedString& key, T& value, T defaultValue, Read read)
{
    if (context.IsSaving())
    {
        // A value equal to the default leaves no attribute, and a load takes a missing attribute
        // as the default. Callers must therefore pass the same default when saving and when
        // loading.
        if (value != defaultValue)
            context.element->SetAttribute(key, ZeVariant(value));
        return;
    }
    const ZeVariant* stored = ZeParameterListReader::Read(context, key);
    value = stored != nullptr ? read(*stored) : defaultValue;
}

/// True when the stored state must not be written or read: the tree came from a preset file and
/// the parameter is not stored into such trees.
bool IsRestricted(const ZeStoreContext& context)
{
    // A null element counts as restricted too, so a Store that returns on this result can use
    // context.element afterwards.
    return context.element == nullptr || context.element->GetRootFlag() != 0;
}
} // namespace

// [SECTION] ZeParameter

std::atomic<uint64_t> ZeParameter::s_setupGeneration{0};

ZeParameter::ZeParameter() = default;

ZeParameter::~ZeParameter() = default;

double ZeParameter::RandomPosition(double current, double amount) noexcept
{
    // u mod 4294967295, so that u = 4294967295 gives 0.
    const uint32_t r = ZeGlobalRandom::Next() % 4294967295u;
    // From 0.5 upwards the current position plays no part and the draw covers [0, 1). Below that
    // the result lies within amount on either side of current, cut at the ends: current 0.9 with
    // amount 0.2 draws from 0.7 to 1.1, and everything above 1.0 becomes 1.0.
    if (amount >= 0.5)
        return r * 2.3283064370807974e-10;
    return std::clamp(current + amount * (r * 4.656612874161595e-10 - 1.0), 0.0, 1.0);
}

bool ZeParameter::RandomizeValue(double amount)
{
    // The position applied is read back after the set, not the drawn one, because a stepped kind
    // moves the draw to its nearest step. When the set reports no change nothing is applied.
    if (!SetNormalizedValue(RandomPosition(GetNormalisedValue(), amount)))
        return false;
    ApplyNormalizedValue(GetNormalisedValue());
    return true;
}

int32_t ZeParameter::GetKind() const
{
    return 1;
}

ZeValueBinding* ZeParameter::GetBinding()
{
    return nullptr;
}

ZeString ZeParameter::GetHelpText() const
{
    return m_help;
}

ZeAudioPluginEditorInterface* ZeParameter::GetPluginEditor() const noexcept
{
    // The plug-in base of a part without editor (a test's engine) has none.
    const auto* plugin = dynamic_cast<const ZeAudioPlugin*>(m_owner);
    return plugin != nullptr ? plugin->GetEditor() : nullptr;
}

void ZeParameter::FireValueApplied()
{
    // The owner is marked before the handlers run, so a handler that asks the owner already finds
    // it changed.
    if (HasFlag(ZeParameterFlag::MarksOwner) && m_owner != nullptr)
        m_owner->SetParametersChanged(true);
    // Most parameters have nobody listening: the audio thread then skips the dispatch.
    if (OnValueApplied.HasHandlers())
        RunValueAppliedHandlers();
}

void ZeParameter::RunValueAppliedHandlers()
{
    ZeParameterEventArgs args{this};
    OnValueApplied.ExecuteImmediately(args);
}

void ZeParameter::ApplyNormalizedValue(double position)
{
    ApplyBaseNormalizedValue(position);
}

// The base holds no value, so the position is dropped and only the change is posted. Kinds with a
// value override this, and callers such as RandomizeValue take the result as "something changed".
bool ZeParameter::SetNormalizedValue(double)
{
    return PostChangeEvent();
}

// Meant for a position that SetNormalizedValue has already taken. The base applies it in full; a
// kind whose set has already written the value can override this to save the second conversion.
void ZeParameter::ApplyTakenNormalizedValue(double position)
{
    ApplyNormalizedValue(position);
}

double ZeParameter::GetNormalisedProcessingValue()
{
    return GetNormalisedValue();
}

double ZeParameter::GetNormalisedValue()
{
    return 0.0;
}

double ZeParameter::GetAppliedValue()
{
    return GetBaseAppliedValue();
}

void ZeParameter::Snapshot()
{
}

void ZeParameter::ResetRamp()
{
}

double ZeParameter::GetNormalisedDefault()
{
    return 0.5;
}

int32_t ZeParameter::GetStepCount()
{
    return 0;
}

void ZeParameter::Refresh()
{
}

bool ZeParameter::ScaleGain(double)
{
    return false;
}

ZeParameterModulation* ZeParameter::GetModulation()
{
    return nullptr;
}

ZeString ZeParameter::GetName(bool) const
{
    return ZeString();
}

ZeString ZeParameter::GetValueText()
{
    return GetValueTextAt(GetNormalisedValue());
}

ZeString ZeParameter::GetValueTextAt(double)
{
    return ZeString();
}

double ZeParameter::NormalizedFromText(const ZeString& text)
{
    // A decimal comma is accepted as well as a point: "0,5" is read as 0.5.
    ZeString copy = text;
    copy.ReplaceChar(u',', u'.');
    return copy.ToDouble();
}

void ZeParameter::Store(ZeStoreContext&, bool)
{
}

double ZeParameter::GetUpperLimit() const
{
    return 1.7e308;
}

bool ZeParameter::GetRamp(int32_t, double& start, double& step, double)
{
    // Both outputs are written although there is no ramp, so a caller that ignores the result
    // still reads defined numbers.
    start = 0.0;
    step = 0.0;
    return false;
}

ZeString ZeParameter::GetListName(bool) const
{
    return GetName(false);
}

const ZeString* ZeParameter::PeekListName(bool) const noexcept
{
    return nullptr;
}

// Stamps are unique across all parameters and start at 1, so 0 can stand for "no stamp yet".
// Relaxed order is enough because only the uniqueness of the number matters, not the order of
// other writes around it.
uint64_t ZeParameter::NewListNameStamp() noexcept
{
    static std::atomic<uint64_t> s_count{0};
    return s_count.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool ZeParameter::HasOwnDisplayName(const ZeString&) const
{
    return false;
}

ZeString ZeParameter::GetDisplayName(bool) const
{
    return ZeString();
}

void ZeParameter::ResetForSetup()
{
}
void ZeParameter::PrepareForSetup()
{
}
void ZeParameter::ResetState()
{
}

// Passes a change on in up to three steps: apply the current value (or hand it to
// OnChangeRequest), tell the OnEdited handlers when edited is set, and post OnChange when post is
// set. The value must already be written, since what gets applied is read back with
// GetNormalisedValue.
void ZeParameter::NotifyChange(bool edited, bool force, bool post)
{
    ZeParameterEventArgs args{this};
    // For a parameter routed through the event, the OnChangeRequest handlers take the place of
    // applying here. Either force or the Immediate flag goes round them and applies directly.
    if (!force && HasFlag(ZeParameterFlag::RouteThroughEvent) && !HasFlag(ZeParameterFlag::Immediate))
    {
        OnChangeRequest.ExecuteImmediately(args);
    }
    else
    {
        // Applying runs the value's handlers, which write what the blocks read: outside a block it
        // runs under the owner's change locks. A thread that runs no blocks (an edit on the GUI
        // side) waits for them (a waiter gets them at the release of the block in progress); the
        // blocks' thread between blocks only tries them.
        ZeLock* held = nullptr;
        if (m_owner != nullptr && !ZeAudioThreadScope::IsActive())
        {
            ZeLock& change = m_owner->GetChangeLock();
            // held is set only when the lock was really obtained, so the guard below releases
            // nothing that this call did not take.
            if (change.Lock(!ze::detail::t_runsPluginBlocks, 1, false))
                held = &change;
        }
        // A guard rather than a plain Unlock, because the handlers run by ApplyNormalizedValue may
        // throw. It ends with this branch, so the edit handlers and the posting below run without
        // the change lock.
        struct Release
        {
            ZeLock* lock;
            ~Release()
            {
                if (lock != nullptr)
                    lock->Unlock(1);
            }
        } release{held};
        ApplyNormalizedValue(GetNormalisedValue());
    }
    if (edited)
        OnEdited.ExecuteImmediately(args);
    if (post)
        PostChangeEvent();
}

void ZeParameter::PostChangeEventLocked()
{
    // The handlers and the suspend count are tested under the same lock as the post. While the
    // count is above 0 the change is dropped here, not kept for later.
    ZeGlobalEventLock lock;
    if (OnChange.HasHandlers() && m_suspendCount <= 0)
        OnChange.Post(ZeParameterEventArgs{this});
}

// Takes a void pointer so that it can serve as a plain callback. The pointer must have been
// converted from a ZeParameter*, because the cast back applies no base class offset. Exceptions
// are logged here since one that left a noexcept function would end the program.
void ZeParameter::PostDeferredChange(void* parameter) noexcept
{
    try
    {
        static_cast<ZeParameter*>(parameter)->PostChangeEventLocked();
    }
    catch (...)
    {
        ZeLogSystemException("ZeParameter::PostDeferredChange");
    }
}

// Shared first step of the kinds' setup methods: names, then id, then help, and last the entry in
// the owner's list, so the parameter is listed only once its names and id stand. With a null owner
// it is set up the same way but not listed.
void ZeParameter::Initialize(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                             const ZeString& help)
{
    auto* value = dynamic_cast<ZeValueParameter*>(this);
    // The short name "~" is a marker, not a text: the former short name is kept and the parameter
    // is no longer stored. With any other short name, an empty one is replaced by the full name.
    if (shortName == "~")
    {
        if (value != nullptr)
            value->SetNames(name, value->m_shortName);
        SetFlag(ZeParameterFlag::Stored, false);
    }
    else if (!name.IsEmpty() && value != nullptr)
    {
        value->SetNames(name, shortName.IsEmpty() ? name : shortName);
    }
    // An id that is already set is kept, so setting up again under a new name does not change the
    // names used in saved records. "Mix Level" without a short name gives the id "MixLevel",
    // stored as "#MixLevel" or "parameterMixLevel".
    if (m_id.IsEmpty() && value != nullptr)
    {
        // The id, base of the stored attribute names, is the short name without blanks.
        const ZeString& source = value->m_shortName.IsEmpty() ? value->m_name : value->m_shortName;
        ZeString id;
        for (int32_t i = 0; i < source.Length(); ++i)
            if (source[i] > u' ')
                id.AppendChar(source[i]);
        m_id = id;
        // The cached key was built from the former id and has to be made anew at the next request.
        m_referenceKeyForm = -1;
    }
    m_help = help;
    if (owner != nullptr)
    {
        SetOwner(owner);
        owner->AddToParameterList(this);
    }
}

void ZeParameter::ForwardChangeToOwner()
{
    if (m_owner == nullptr)
        return;
    // The handler captures this copy, so it goes on reporting to the plug-in that was the owner at
    // the time of the call, even if m_owner changes later. That plug-in must outlive the handler.
    ZeAudioPluginBase* owner = m_owner;
    OnChange.AddHandlerUnique(owner,
                              [owner](ZeParameterEventArgs&)
                              {
                                  ZePluginEventArgs args{owner, 0};
                                  owner->OnParametersChanged.ExecuteImmediately(args);
                              });
}

// Makes the plug-in the owner and adds the parameter to it. RegisterIn only adds it and leaves the
// owner as it was.
void ZeParameter::RegisterAs(ZeAudioPluginBase* plugin, const ZeString& groupText)
{
    if (plugin == nullptr)
        return;
    SetOwner(plugin);
    plugin->AddParameter(this, groupText);
}

void ZeParameter::RegisterIn(ZeAudioPluginBase* plugin, const ZeString& groupText)
{
    if (plugin != nullptr)
        plugin->AddParameter(this, groupText);
}

void ZeValueParameter::RegisterWithModulation(ZeAudioPluginBase* plugin, const ZeString& groupText)
{
    if (plugin == nullptr)
        return;
    // The parameter is added before those of its modulation, so they follow it in the order of
    // registration.
    plugin->AddParameter(this, groupText);
    if (ZeParameterModulation* modulation = GetModulation())
        modulation->RegisterParameters(plugin, groupText);
}

ZeString ZeParameter::GetReferenceText(bool longForm, bool adjust) const
{
    ZeString text(longForm ? ZeString("#") : ZeString("parameter"));
    text.Append(m_id);
    if (!adjust || !HasFlag(ZeParameterFlag::TrimmedReference))
        return text;
    const int32_t n = text.Length();
    // The last two characters are read before the digits are trimmed and put back in their old
    // order. For "#Level12" with only ReferenceKeepsLast, the 2 is remembered, trimming leaves
    // "#Level" and the result is "#Level2"; with both flags it is "#Level12" again.
    const char16_t last = HasFlag(ZeParameterFlag::ReferenceKeepsLast) && n >= 1 ? text[n - 1] : 0;
    const char16_t secondLast = HasFlag(ZeParameterFlag::ReferenceKeepsSecondLast) && n >= 2 ? text[n - 2] : 0;
    text.TrimDigits();
    if (secondLast != 0)
        text.AppendChar(secondLast);
    if (last != 0)
        text.AppendChar(last);
    return text;
}

namespace
{
// Counts the key rebuilds of all parameters together, so whoever keeps keys can compare one number
// to learn whether some key has been rebuilt since.
std::atomic<uint64_t> g_referenceKeyGeneration{0};
} // namespace

// Keeps one form of the key at a time and rebuilds it only when the other form is asked for or the
// id was set. The returned reference is to that one cached key: a later call with the other form
// changes its content, so don't hold on to it across such calls.
const ZeHashedString& ZeParameter::MakeReferenceKey(bool longForm) const
{
    const int8_t form = longForm ? 1 : 0;
    if (m_referenceKeyForm != form)
    {
        g_referenceKeyGeneration.fetch_add(1, std::memory_order_relaxed);
        m_referenceKey = ZeHashedString(GetReferenceText(longForm));
        m_referenceKeyForm = form;
        const ZeTextRef text = m_referenceKey.Text().Ref();
        // A copy of the key with one byte per character. A single character above 0xFF empties the
        // whole copy, so an empty copy means that only the text form can be used for comparing.
        m_referenceKeyBytes.resize(static_cast<size_t>(text.length));
        for (int32_t i = 0; i < text.length; ++i)
        {
            const char16_t c = text.At(i);
            if (c > 0xFF)
            {
                m_referenceKeyBytes.clear();
                break;
            }
            m_referenceKeyBytes[static_cast<size_t>(i)] = static_cast<char>(c);
        }
    }
    return m_referenceKey;
}

uint64_t ZeParameter::GetReferenceKeyGeneration() noexcept
{
    return g_referenceKeyGeneration.load(std::memory_order_relaxed);
}

// [SECTION] ZeValueParameter

ZeValueParameter::ZeValueParameter()
{
    // Even a parameter that has not been named yet gets a stamp of its own, so it cannot be
    // mistaken for another one.
    m_listNameStamp = NewListNameStamp();
}

ZeValueParameter::~ZeValueParameter() = default;

ZeString ZeValueParameter::GetName(bool preferShort) const
{
    if (preferShort && HasFlag(ZeParameterFlag::PreferShortName))
        return m_shortName;
    return m_name;
}

ZeString ZeValueParameter::GetListName(bool hostForm) const
{
    return *PeekListName(hostForm);
}

const ZeString* ZeValueParameter::PeekListName(bool hostForm) const noexcept
{
    // Points into the parameter itself, so the text changes with the next SetNames. GetListName
    // returns a copy instead.
    return hostForm && HasFlag(ZeParameterFlag::HostShortName) ? &m_shortName : &m_name;
}

void ZeValueParameter::SetNames(const ZeString& name, const ZeString& shortName)
{
    m_name = name;
    m_shortName = shortName;
    // The new stamp tells holders of a cached list name that it is out of date. Changing m_name or
    // m_shortName directly would leave them with the old text.
    m_listNameStamp = NewListNameStamp();
}

// Puts the group in front of the full name only. The id is not touched, so saved records keep
// their attribute names.
void ZeValueParameter::PrefixName(const ZeString& group)
{
    // Settled before the name changes: without a short name the old full name becomes the short
    // one, so "Level" in the group "Osc 1" gets the name "Osc 1 - Level" but the short name
    // "Level".
    const ZeString shortName = m_shortName.IsEmpty() ? m_name : m_shortName;
    if (group.IsEmpty())
    {
        SetNames(ZeString(m_name), shortName);
        return;
    }
    ZeString name(group);
    if (!m_name.IsEmpty())
    {
        const int32_t n = group.Length();
        // A group that already ends in "- " brings its own separator: "Osc 1 - " and "Level" also
        // give "Osc 1 - Level", not a doubled dash.
        if (!(n >= 2 && group[n - 2] == u'-' && group[n - 1] == u' '))
            name.Append(ZeString(" - "));
        name.Append(m_name);
    }
    SetNames(name, shortName);
}

// Names and registers any value parameter, but sets range, default and value only for a
// ZeDoubleParameter. For other kinds the numbers are ignored.
void ZeValueParameter::SetupRange(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                  const ZeString& help, double minimum, double maximum, double defaultValue)
{
    Initialize(owner, name, shortName, help);
    SetFlag(ZeParameterFlag::Stepped, false);
    if (auto* value = dynamic_cast<ZeDoubleParameter*>(this))
    {
        // The ends may come in either order. The range has to be set before the value, which is
        // validated against the range in force: with the plain law, a former range of 0 to 1 would
        // cut a default of 5 to 1.
        value->SetRange(std::min(minimum, maximum), std::max(minimum, maximum));
        value->SetDefault(defaultValue);
        value->SetValue(defaultValue);
        // Brings the processing value and the start of the ramp to the new value, so the first
        // block does not glide in from whatever was there before.
        value->Snapshot();
        m_appliedValue = value->GetNormalisedValue();
    }
}

void ZeValueParameter::SetupRangeBipolar(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                         const ZeString& help, double firstEnd, double secondEnd, double defaultValue)
{
    SetupRange(owner, name, shortName, help, firstEnd, secondEnd, defaultValue);
    if (auto* value = dynamic_cast<ZeDoubleParameter*>(this))
    {
        ZeValueBindingDouble& binding = value->GetDoubleBinding();
        // SetupRange has sorted the ends, so the binding now gets them again in the caller's
        // order. The center it works out from them becomes the parameter's zero position as well.
        binding.SetRangeBipolar(firstEnd, secondEnd);
        value->SetZeroPosition(binding.GetCenterPosition());
    }
}

void ZeValueParameter::SetupDefault(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                    const ZeString& help, double defaultValue)
{
    if (auto* value = dynamic_cast<ZeDoubleParameter*>(this))
        SetupRange(owner, name, shortName, help, value->GetMinimum(), value->GetMaximum(), defaultValue);
    else
        Initialize(owner, name, shortName, help);
}

void ZeValueParameter::Setup_Double(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                    const ZeString& help)
{
    // Feeds the binding's own range and default back in, which leaves them unchanged but puts the
    // value back to the default.
    if (auto* value = dynamic_cast<ZeDoubleParameter*>(this))
        SetupRange(owner, name, shortName, help, value->GetMinimum(), value->GetMaximum(), value->GetDefault());
    else
        Initialize(owner, name, shortName, help);
}

void ZeValueParameter::SetupHidden(ZeAudioPluginBase* owner, const ZeString& name, int32_t order)
{
    // The "~" takes the parameter out of saving, and the order value is then raised to the owner's
    // minimum if it lies below: an order of 100 with a minimum of 500 becomes 500.
    Setup_Double(owner, name, ZeString("~"), ZeString());
    SetOrderValue(std::max(order, owner != nullptr ? owner->GetMinimumOrderValue() : 0));
}

void ZeValueParameter::StoreModulation(ZeStoreContext& context, bool force)
{
    ZeParameterModulation* modulation = GetModulation();
    if (modulation == nullptr || context.element == nullptr)
        return;
    // The compact name in both directions: trees read with the long prefix still name it "MOD#".
    ZeString name("MOD");
    name.Append(GetReferenceText(true, force));
    // Runs on loading too, so a tree without this record gets an empty one and the modulation then
    // loads from that.
    ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(name));
    modulation->Store(sub);
}

void ZeValueParameter::StoreAttribute_Double(ZeStoreContext& context, const ZeString& name, double& value,
                                             double defaultValue, double minimum, double maximum)
{
    const ZeHashedString key(name);
    if (context.IsSaving())
    {
        // Differences below 1e-10 count as rounding noise and are not written; the load then gives
        // the exact default.
        if (std::fabs(value - defaultValue) >= 1e-10)
            context.element->SetAttribute(key, ZeVariant(value));
        return;
    }
    const ZeVariant* stored = ZeParameterListReader::Read(context, key);
    double loaded = stored != nullptr ? stored->ToDouble() : defaultValue;
    // Upper bound first, so that NaN ends at the maximum.
    if (!(loaded <= maximum))
        loaded = maximum;
    if (loaded < minimum)
        loaded = minimum;
    value = loaded;
}

void ZeValueParameter::StoreAttribute_Int(ZeStoreContext& context, const ZeString& name, int32_t& value,
                                          int32_t defaultValue)
{
    StoreAttribute_Int(context, ZeHashedString(name), value, defaultValue);
}

double ZeValueParameter::SqrtTransform(double value) noexcept
{
    return std::sqrt(value);
}

void ZeValueParameter::StoreAttribute_Bool(ZeStoreContext& context, const ZeString& name, bool& value,
                                           bool defaultValue)
{
    StoreAttribute_Bool(context, ZeHashedString(name), value, defaultValue);
}

void ZeValueParameter::StoreAttribute_Int(ZeStoreContext& context, const ZeHashedString& name, int32_t& value,
                                          int32_t defaultValue)
{
    StoreExactAttribute(context, name, value, defaultValue, [](const ZeVariant& v) { return v.ToInt(); });
}

void ZeValueParameter::StoreAttribute_Bool(ZeStoreContext& context, const ZeHashedString& name, bool& value,
                                           bool defaultValue)
{
    StoreExactAttribute(context, name, value, defaultValue, [](const ZeVariant& v) { return v.ToBool(); });
}

// [SECTION] ZeDoubleParameter

ZeDoubleParameter::ZeDoubleParameter(ZeDoubleLaw law)
{
    // The binding reads and writes m_value itself through this reference. There is only one copy
    // of the edited value, and it has to stay at this address for as long as the binding lives.
    const ZeValueRef<double> ref(&m_value);
    switch (law)
    {
    case ZeDoubleLaw::Time: m_binding = std::make_unique<ZeValueBinding_TimeQuartic>(ref, 0.0, 1.0); break;
    case ZeDoubleLaw::Percent: m_binding = std::make_unique<ZeValueBindingPercent>(ref, 0.0, 1.0); break;
    case ZeDoubleLaw::Frequency:
        // This law works on base-10 logarithms: 10^2.6435 is about 440, within a range from
        // 10^1.3010 = 20 to 10^4.3010 = 20000.
        m_value = 2.6434526764861874;
        m_binding = std::make_unique<ZeValueBindingLog10Frequency>(ref, 1.3010299956639813, 4.301029995663981);
        break;
    case ZeDoubleLaw::Plain: m_binding = std::make_unique<ZeValueBindingDouble>(ref, 0.0, 1.0); break;
    case ZeDoubleLaw::LinearTime:
        m_value = 1.0;
        m_binding = std::make_unique<ZeValueBindingTime>(ref, 0.0, 1.0);
        break;
    }
    // Must follow the switch, since some laws change m_value there. Default, processing value and
    // ramp start all begin at the same number, so nothing ramps at first.
    m_binding->SetDefault(m_value);
    m_binding->SetId(ZeStringT<4>("value"));
    // Remembers whether the plain linear law applies, which lets reads and loads take shorter
    // ways. It has to be worked out again with every change of binding, as SetBinding does.
    m_linearPosition = ze::detail::HasPlainDoubleLaw(*m_binding);
    m_processingValue = m_value;
    m_rampStart = m_value;
}

ZeDoubleParameter::~ZeDoubleParameter() = default;

// Takes ownership of a binding that must not be null and must refer to this parameter's bound
// value. It brings its own range and default; nothing is carried over from the former binding, and
// the processing value is left as it is.
void ZeDoubleParameter::SetBinding(std::unique_ptr<ZeValueBindingDouble> binding)
{
    binding->SetId(ZeStringT<4>("value"));
    m_linearPosition = ze::detail::HasPlainDoubleLaw(*binding);
    m_binding = std::move(binding);
    // What the host path found out about the former binding no longer holds.
    MarkSetupChanged();
}

ZeValueBinding* ZeDoubleParameter::GetBinding()
{
    return m_binding.get();
}

void ZeDoubleParameter::ApplyNormalizedValue(double position)
{
    // Stored whole: the GUI side and a save read the value while the blocks apply host values.
    std::atomic_ref<double>(Bound()).store(m_binding->NormalizedToValue(position), std::memory_order_relaxed);
    m_binding->Validate();
    ZeParameter::ApplyNormalizedValue(position);
}

bool ZeDoubleParameter::SetNormalizedValue(double position)
{
    const bool changed = m_binding->SetNormalized(position);
    // Posted even when the value stayed the same, unlike in the choice, switch and integer kinds,
    // which return early. Only the result tells the caller whether something changed.
    PostChangeEvent();
    return changed;
}

void ZeDoubleParameter::ApplyTakenNormalizedValue(double position)
{
    // The binding's SetNormalized wrote the position's value and validated it, which is all that
    // the conversion of ApplyNormalizedValue would write again.
    ZeParameter::ApplyNormalizedValue(position);
}

double ZeDoubleParameter::GetNormalisedProcessingValue()
{
    return m_binding->ValueToNormalized(Working());
}

double ZeDoubleParameter::GetNormalisedValue()
{
    // Loads and refreshes ask this of hundreds of parameters at a time.
    return m_linearPosition ? m_binding->GetNormalizedPlain() : m_binding->GetNormalized();
}

void ZeDoubleParameter::Snapshot()
{
    // The blocks work with this second copy. Taking over the edited value and moving the ramp
    // start along means that the next RampGains finds no difference and gives a constant gain.
    Working() = Bound();
    m_processingSet = true;
    m_rampStart = Bound();
}

void ZeDoubleParameter::ResetRamp()
{
    // Moves only the start of the ramp. If the processing value differs from the edited one, the
    // next RampGains still glides, from the edited value to the processing one.
    m_rampStart = Bound();
}

double ZeDoubleParameter::GetNormalisedDefault()
{
    return m_binding->ValueToNormalized(m_binding->GetDefault());
}

void ZeDoubleParameter::Refresh()
{
    m_binding->Validate();
}

ZeString ZeDoubleParameter::GetValueText()
{
    return m_binding->GetValueText();
}

ZeString ZeDoubleParameter::GetValueTextAt(double position)
{
    return m_binding->NormalizedToText(position);
}

double ZeDoubleParameter::NormalizedFromText(const ZeString& text)
{
    return m_binding->TextToNormalized(text);
}

void ZeDoubleParameter::Store(ZeStoreContext& context, bool force)
{
    if (!HasFlag(ZeParameterFlag::Stored))
        return;
    if (!HasFlag(ZeParameterFlag::AlwaysStored) && IsRestricted(context))
        return;
    const double minimum = GetMinimum();
    const double maximum = GetMaximum();
    if (context.IsSaving())
    {
        // A save runs beside the blocks, which may be applying a host value: read whole.
        const double value = GetValue();
        // A forced save also writes a value at its default. The modulation below is stored in
        // either case, because it can differ from its defaults while the value does not.
        if (force || std::fabs(value - GetDefault()) >= 1e-10)
            ZeStoredValueCapture::SaveParameter(context, *this, value);
        StoreModulation(context, force);
        return;
    }
    const bool longForm = (context.flags & 0x02) != 0;
    // Starts from the default, so loading a record without this parameter resets it and does not
    // keep the present value.
    double value = GetDefault();
    if (const ZeVariant* stored = ZeParameterListReader::Find(context, *this, longForm))
        value = stored->ToDouble();
    // First to the maximum, then to the minimum, so that NaN ends at the maximum's side.
    if (!(value <= maximum))
        value = maximum;
    if (value < minimum)
        value = minimum;
    WriteBoth(value);
    StoreModulation(context, force);
}

double ZeDoubleParameter::GetMinimum() const noexcept
{
    return m_binding->GetMinimum();
}

double ZeDoubleParameter::GetMaximum() const noexcept
{
    return m_binding->GetMaximum();
}

double ZeDoubleParameter::GetDefault() const noexcept
{
    return m_binding->GetDefault();
}

bool ZeDoubleParameter::SetValue(double value)
{
    return m_binding->SetValue(value);
}

void ZeDoubleParameter::PublishValue(double value)
{
    // With other laws the validation may alter the value, so they take the full way. With the
    // plain law the caller must have clamped the value, because nothing below checks it.
    if (!m_linearPosition)
    {
        SetValue(value);
        Snapshot();
        return;
    }
    // The plain law's validation is the clamp into the range, which the caller has done: what
    // SetValue and Snapshot leave, without a plain write that a reader of the position could meet.
    m_binding->PublishValue(value);
    std::atomic_ref<double>(Working()).store(value, std::memory_order_relaxed);
    if (!m_processingSet)
        m_processingSet = true;
    m_rampStart = value;
}

void ZeDoubleParameter::SetRange(double minimum, double maximum)
{
    m_binding->SetRange(minimum, maximum);
}

void ZeDoubleParameter::SetDefault(double value)
{
    m_binding->SetDefault(value);
    // A new default also drops the value kept by StoreResetValue, so the next reset goes to the
    // default again.
    m_hasResetValue = false;
}

void ZeDoubleParameter::StoreResetValue()
{
    m_resetValue = GetValue();
    m_hasResetValue = true;
}

// Resets to the value kept by StoreResetValue when there is one, else the base way. The comparison
// is made on positions, and a difference below 1e-10 counts as already reset, so no change is
// posted for it. NotifyChange is told not to post, because SetNormalizedValue has done so already.
void ZeDoubleParameter::ResetToDefault()
{
    if (!m_hasResetValue)
    {
        ZeParameter::ResetToDefault();
        return;
    }
    const double position = m_binding->ValueToNormalized(m_resetValue);
    if (std::fabs(GetNormalisedValue() - position) < 1e-10)
        return;
    // The same way as the base reset: the set posts the change, the processing value follows.
    if (SetNormalizedValue(position))
        NotifyChange(false, true, false);
}

void ZeDoubleParameter::SetFormat(const ZeString& format)
{
    m_binding->SetFormat(format);
}

void ZeDoubleParameter::SetReferencePosition(double position)
{
    m_binding->SetCenterPosition(position);
}

void ZeDoubleParameter::StoreNamed_Double(ZeStoreContext& context, const ZeString& name)
{
    // Works on a copy, so saving leaves the parameter alone; only a load writes the result back,
    // through WriteBoth.
    double value = Bound();
    StoreAttribute_Double(context, name, value, GetDefault(), GetMinimum(), GetMaximum());
    if (!context.IsSaving())
        WriteBoth(value);
}

// The base stores the value as it is. A kind that overrides this must override FromStored as its
// exact counterpart, or each save and load would shift the value.
double ZeDoubleParameter::ToStored(double x) const
{
    return x;
}

double ZeDoubleParameter::FromStored(double y) const
{
    return y;
}

void ZeDoubleParameter::StoreValue(ZeStoreContext& context, const ZeString& key, double defaultValue)
{
    const ZeHashedString name(key);
    if (context.IsSaving())
    {
        // The comparison uses the parameter's own value, before ToStored, and the caller's
        // default, which may differ from the binding's. The load falls back to that same argument,
        // so both directions must pass the same number.
        if (std::fabs(GetValue() - defaultValue) >= 1e-10)
            context.element->SetAttribute(name, ZeVariant(ToStored(GetValue())));
        return;
    }
    double value = defaultValue;
    // GetAttribute without a name returns the attribute that HasAttribute has just found, so
    // nothing may look up another one in between.
    if (context.element->HasAttribute(name))
        value = FromStored(context.element->GetAttribute().ToDouble());
    // Upper bound first, so that a damaged (NaN) record ends at the maximum.
    if (!(value <= GetMaximum()))
        value = GetMaximum();
    if (value < GetMinimum())
        value = GetMinimum();
    WriteBoth(value);
}

void ZeDoubleParameter::StoreValueByName(ZeStoreContext& context, double defaultValue)
{
    // Without an id the full name serves as the key, blanks included.
    StoreValue(context, GetId().IsEmpty() ? GetName(false) : GetId(), defaultValue);
}

bool ZeDoubleParameter::MultiplyValue(double factor)
{
    // Multiplies the number itself. ScaleGain instead changes the value so that the resulting gain
    // is multiplied, which is a different step for decibels and for volumes.
    ScaleTo(Bound() * factor);
    return true;
}

void ZeDoubleParameter::SetZeroPosition(double position) noexcept
{
    m_zeroPosition = position;
    SetReferencePosition(position);
}

void ZeDoubleParameter::ScaleTo(double value)
{
    // First to the maximum, then to the minimum.
    if (!(value <= GetMaximum()))
        value = GetMaximum();
    if (value < GetMinimum())
        value = GetMinimum();
    WriteBoth(value);
}

bool ZeDoubleParameter::RampGains(int32_t n, double& start, double& step, double previousGain, double currentGain)
{
    // Compares the processing value with the one that the last ramp ended on. A change gives a
    // straight line over n samples: from gain 0.5 to 1.0 in 100 samples the step is 0.005. The
    // ramp start then moves to the new value, so the next call without a change returns false with
    // a constant gain and a step of 0.
    if (std::fabs(Working() - m_rampStart) >= 1e-10)
    {
        start = previousGain;
        step = (currentGain - previousGain) / n;
        m_rampStart = Working();
        return true;
    }
    start = currentGain;
    step = 0.0;
    return false;
}

void ZeDoubleParameter::WriteBoth(double value)
{
    // The shorter way skips the binding's validation, so a value outside the range must have been
    // clamped by the caller, as Store, StoreValue and ScaleTo do.
    if (m_linearPosition)
        m_binding->SetValuePlain(value);
    else
        m_binding->SetValue(value);
    // Copies from the bound value, since a law may have corrected what was passed in, and writes
    // only on a difference. The ramp start is left alone on purpose of the ramp: the next
    // RampGains glides from the former value to this one.
    if (Working() != Bound())
        Working() = Bound();
    m_appliedValue = GetNormalisedValue();
}

// [SECTION] ZeDecibelParameter and ZeVolumeParameter

ZeDecibelParameter::ZeDecibelParameter()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    SetRange(-24.0, 24.0);
    SetDefault(0.0);
    SetFormat(ZeString("{+0.2} dB"));
    // 0 dB lies in the middle of the range from -24 to 24.
    SetReferencePosition(0.5);
}

bool ZeDecibelParameter::ScaleGain(double factor)
{
    // A gain factor becomes a sum in decibels: a factor of 2 adds ln 2 x 8.6859 = 6.02 dB. A
    // factor of 0 gives minus infinity, which ScaleTo raises to the minimum.
    ScaleTo(Bound() + std::log(factor) * kLogToDecibel);
    return true;
}

bool ZeDecibelParameter::GetRamp(int32_t n, double& start, double& step, double gain)
{
    // The caller's gain is multiplied by 10^(dB / 20) for the old and for the new value. A move
    // from 0 to -6.02 dB thus glides from the full gain to about half of it. The line is straight
    // in gain, not in decibels.
    return RampGains(n, start, step, gain * std::exp(m_rampStart * kDecibelToLog),
                     gain * std::exp(Working() * kDecibelToLog));
}

ZeExtendedDoubleParameter::ZeExtendedDoubleParameter()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    SetExtendedBinding(std::make_unique<ZeValueBindingDoubleExtended>(ZeValueRef<double>(&Bound()), 0.0, 1.0));
}

ZeExtendedDoubleParameter::~ZeExtendedDoubleParameter() = default;

void ZeExtendedDoubleParameter::SetDescriptor(const int32_t* kind) noexcept
{
    m_extended->SetDescriptor(kind);
}

const int32_t* ZeExtendedDoubleParameter::GetDescriptor() const noexcept
{
    return m_extended->GetDescriptor();
}

void ZeExtendedDoubleParameter::SetExtendedBinding(std::unique_ptr<ZeValueBindingDoubleExtended> binding)
{
    // The descriptor belongs to the parameter's setup rather than to one binding, so it moves on
    // to the new one.
    if (m_extended != nullptr)
        binding->SetDescriptor(m_extended->GetDescriptor());
    // Taken before the move below empties the pointer. m_extended owns nothing and stays valid
    // only while m_binding holds this same object, so later changes of binding must come through
    // this method and not through SetBinding.
    m_extended = binding.get();
    SetBinding(std::move(binding));
}

ZeVolumeParameter::ZeVolumeParameter()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    SetBinding(std::make_unique<ZeValueBinding_SquaredGain>(ZeValueRef<double>(&Bound()), 0.0, 1.0, 1.0));
    // SetBinding does not touch the processing value or the ramp start, so all three are set here;
    // otherwise the first block would ramp up from 0.
    Bound() = 1.0;
    Working() = 1.0;
    m_rampStart = 1.0;
}

bool ZeVolumeParameter::ScaleGain(double factor)
{
    // The gain is the square of the value, so the factor is applied to the square and the root
    // taken: a value of 0.5 with a factor of 4 gives sqrt(0.25 x 4) = 1.0.
    ScaleTo(std::sqrt(Bound() * Bound() * factor));
    return true;
}

bool ZeVolumeParameter::GetRamp(int32_t n, double& start, double& step, double gain)
{
    // Both ends are squared, following the same law as ScaleGain: a value going from 1.0 to 0.5
    // takes the gain from full to a quarter.
    return RampGains(n, start, step, gain * m_rampStart * m_rampStart, gain * Working() * Working());
}

ZeOffDoubleParameter::ZeOffDoubleParameter()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    SetBinding(std::make_unique<ZeValueBinding_TimeQuarticOff>(ZeValueRef<double>(&Bound()), 0.0, 1.0));
}

void ZeOffDoubleParameter::SetMinimumText(const ZeString& text)
{
    // The cast is unchecked and relies on the binding made in the constructor. Giving this kind a
    // binding of another type would break it.
    static_cast<ZeValueBinding_TimeQuarticOff&>(*m_binding).SetMinimumText(text);
}

// [SECTION] ZeChoiceParameter

ZeChoiceParameter::ZeChoiceParameter()
{
    SetFlag(ZeParameterFlag::Stepped, true);
}

ZeChoiceParameter::~ZeChoiceParameter() = default;

ZeValueBinding* ZeChoiceParameter::GetBinding()
{
    return m_binding.get();
}

int32_t ZeChoiceParameter::ClampStored(int64_t index) const noexcept
{
    // Widened first: a stored number past 32 bits clamps to the last item instead of wrapping.
    return Clamp(static_cast<int32_t>(std::clamp<int64_t>(index, INT32_MIN, INT32_MAX)));
}

int32_t ZeChoiceParameter::Clamp(int32_t index) const noexcept
{
    // The upper limit comes first, so that an empty list, where it gives -1, still ends at index
    // 0.
    if (index >= m_count)
        index = m_count - 1;
    if (index < 0)
        index = 0;
    return index;
}

ZeString ZeChoiceParameter::ItemText(int32_t index) const
{
    if (m_items == nullptr || index < 0 || index >= m_count)
        return ZeString();
    return ZeString::FromUTF8(m_items[index]);
}

void ZeChoiceParameter::SetupChoice(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                    const ZeString& help, const char* const* items, int32_t count, int32_t index)
{
    // Only the pointer is kept, so the table of names must outlive the parameter. The texts are
    // read as UTF-8 each time one is needed.
    m_items = items;
    m_count = count;
    Initialize(owner, name, shortName, help);
    SetFlag(ZeParameterFlag::Stepped, true);
    // Writes through to an external index if BindExternal was called before, so whatever the owner
    // held there is replaced by the default.
    Index() = index;
    m_defaultIndex = index;
    m_binding =
        std::make_unique<ZeValueBinding_NameList>(ZeValueRef<int32_t>(m_indexTarget), items, count > 0 ? count : 1);
    m_binding->SetId(ZeStringT<4>("value"));
    m_binding->Validate();
    // Each setup switches back to saving by text, so an owner that wants numbers must ask for them
    // afterwards.
    m_storedByText = true;
    m_style = 0x04 | 0x10;
    m_appliedValue = GetNormalisedValue();
}

// Only writes the index: no event is posted and no handler runs, so a caller that wants listeners
// told must do that itself.
bool ZeChoiceParameter::SetIndex(int32_t index)
{
    index = Clamp(index);
    if (index == Index())
        return false;
    Index() = index;
    return true;
}

bool ZeChoiceParameter::SetNormalizedValue(double position)
{
    // Nearest integer of position x count - 0.5, ties to even (the default rounding mode).
    const int32_t index = ZeRoundIntoRange(position * m_count - 0.5, 0.0, std::max(0, m_count - 1));
    // Each item gets an equal share of the range. With 4 items a position of 0.3 gives 0.3 x 4 -
    // 0.5 = 0.7 and so index 1, while 1.0 gives 3.5, which is limited to index 3. Moves within one
    // share change nothing and post nothing.
    if (index == Index())
        return false;
    Index() = index;
    if (m_binding)
        m_binding->Validate();
    PostChangeEvent();
    return true;
}

double ZeChoiceParameter::GetNormalisedValue()
{
    // Fewer than two items would divide by zero or by a negative number below.
    if (m_count < 2)
        return 0.0;
    return static_cast<double>(Clamp(Index())) / (m_count - 1);
}

double ZeChoiceParameter::GetNormalisedDefault()
{
    if (m_count < 2)
        return 0.0;
    return static_cast<double>(Clamp(m_defaultIndex)) / (m_count - 1);
}

void ZeChoiceParameter::Refresh()
{
    Index() = Clamp(Index());
}

ZeString ZeChoiceParameter::GetValueText()
{
    return ItemText(Clamp(Index()));
}

ZeString ZeChoiceParameter::GetValueTextAt(double position)
{
    if (m_count < 2)
        return ItemText(0);
    return ItemText(ZeRoundIntoRange(position * (m_count - 1), 0.0, m_count - 1));
}

double ZeChoiceParameter::NormalizedFromText(const ZeString& text)
{
    const int32_t index = IndexOfItem(text);
    // An unknown text ends at the first item, like a list too short to have positions.
    if (index < 0 || m_count < 2)
        return 0.0;
    return static_cast<double>(index) / (m_count - 1);
}

int32_t ZeChoiceParameter::IndexOfItem(const ZeString& text) const
{
    // Case is ignored and the first match wins, so of two items with the same text the later one
    // cannot be reached by text.
    for (int32_t i = 0; i < m_count; ++i)
        if (ItemText(i).EqualsNoCase(text))
            return i;
    return -1;
}

void ZeChoiceParameter::Store(ZeStoreContext& context, bool force)
{
    if (!HasFlag(ZeParameterFlag::Stored))
        return;
    if (!HasFlag(ZeParameterFlag::AlwaysStored) && IsRestricted(context))
        return;
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        Index() = Clamp(Index());
        if (force || Index() != m_defaultIndex)
        {
            // A saved text still finds its item when the list is later reordered or extended,
            // which a saved number would not.
            if (m_storedByText)
                ZeStoredValueCapture::SaveParameter(context, *this, ZeVariant(ItemText(Index())));
            else
                ZeStoredValueCapture::SaveParameter(context, *this, ZeVariant(Index()));
        }
        return;
    }
    int32_t index = Clamp(m_defaultIndex);
    if ((context.flags & 0x02) != 0)
    {
        if (const ZeVariant* stored = ZeParameterListReader::Find(context, *this, true))
        {
            const ZeVariant& value = *stored;
            index = m_storedByText ? IndexOfItem(value.ToString()) : ClampStored(value.ToInt64());
        }
    }
    else
    {
        const ZeString shortName = GetReferenceText(false);
        ZeString enumName = shortName;
        enumName.Append(ZeString("Enum"));
        // In the long form the text and the number have separate names, "parameter" + id + "Enum"
        // and "parameter" + id. The text wins when this parameter is stored by text; otherwise, or
        // when it is missing, the number is used.
        if (m_storedByText && element.HasAttribute(ZeHashedString(enumName)))
            index = IndexOfItem(element.GetAttribute().ToString());
        else if (element.HasAttribute(ZeHashedString(shortName)))
            index = ClampStored(element.GetAttribute().ToInt64());
    }
    // An unmatched text gives -1, which the clamp below raises to the first item.
    Index() = Clamp(index);
    m_appliedValue = GetNormalisedValue();
}

void ZeChoiceParameter::BindExternal(int32_t* index)
{
    // Null goes back to the parameter's own index. No value is copied: the parameter at once shows
    // what the new target holds, and the target must outlive the binding.
    m_indexTarget = index != nullptr ? index : &m_index;
    if (m_binding)
    {
        // The binding's reference is fixed to the address it was made with, so a new target needs
        // a new binding. Before SetupChoice there is none yet, and that method then uses the
        // target set here.
        m_binding = std::make_unique<ZeValueBinding_NameList>(ZeValueRef<int32_t>(m_indexTarget), m_items,
                                                              m_count > 0 ? m_count : 1);
        m_binding->SetId(ZeStringT<4>("value"));
    }
}

// [SECTION] ZeSwitchParameter

ZeSwitchParameter::ZeSwitchParameter()
{
    SetFlag(ZeParameterFlag::Stepped, true);
}

ZeSwitchParameter::~ZeSwitchParameter() = default;

void ZeSwitchParameter::SetupSwitch(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                    const ZeString& help, bool defaultOn)
{
    Initialize(owner, name, shortName, help);
    SetFlag(ZeParameterFlag::Stepped, true);
    m_default = defaultOn ? 1 : 0;
    // Stored directly, without events: setting up is not a change. The applied value is set to
    // match.
    Target().store(m_default, std::memory_order_relaxed);
    m_appliedValue = m_default;
}

void ZeSwitchParameter::Setup_Switch(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                     const ZeString& help, bool state, int32_t option, int32_t style)
{
    SetupSwitch(owner, name, shortName, help, state);
    m_option = option;
    m_displayStyle = style;
    // Keeps the upper four bits and builds the lower four anew: style 0 gives 0x0C, style 1 gives
    // 0x09 and style 2 gives 0x08.
    m_controlFlags = static_cast<uint8_t>((m_controlFlags & 0xF0) | (style & 1) | (style == 0 ? 0x04 : 0) | 0x08);
}

void ZeSwitchParameter::SetupSwitchOff(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                       const ZeString& help, int32_t style)
{
    SetupSwitch(owner, name, shortName, help, false);
    // The two highest bits are kept and the other six cleared, with 0x20 set for an odd style.
    m_displayOptions = static_cast<uint8_t>((m_displayOptions & ~0x3F) | ((style & 1) != 0 ? 0x20 : 0));
}

void ZeSwitchParameter::SetupSwitchOffHidden(ZeAudioPluginBase* owner, const ZeString& name)
{
    SetupSwitch(owner, name, ZeString("~"), ZeString(), false);
    m_displayOptions = static_cast<uint8_t>((m_displayOptions & ~0x3F) | 0x08);
}

void ZeSwitchParameter::SetupHiddenSwitch(ZeAudioPluginBase* owner, const ZeString& name, uint8_t* bound, bool state,
                                          const ZeParameterListener& listener, ZeEvent<ZeParameterEventArgs>* event,
                                          bool counted, int32_t order)
{
    Initialize(owner, name, ZeString("~"), ZeString());
    SetFlag(ZeParameterFlag::Stepped, true);
    m_controlFlags = static_cast<uint8_t>((m_controlFlags & ~0x03) | 0x0C);
    m_option = 0;
    // Must come before the default is stored, so that the state goes into the caller's byte.
    // Whatever that byte held is replaced.
    BindExternal(bound);
    m_default = state ? 1 : 0;
    Target().store(m_default, std::memory_order_relaxed);
    m_appliedValue = m_default;
    SetOrderValue(std::max(order, owner != nullptr ? owner->GetMinimumOrderValue() : 0));
    SetFlag(ZeParameterFlag::Automatable, counted);
    JoinListeners(listener, event);
}

bool ZeSwitchParameter::SetOn(bool on) noexcept
{
    // Set even when the state stays the same, so it tells that the switch was written and not that
    // it moved.
    m_changed = true;
    if (IsOn() == on)
        return false;
    Target().store(on ? 1 : 0, std::memory_order_relaxed);
    return true;
}

bool ZeSwitchParameter::SetNormalizedValue(double position)
{
    const bool on = position >= 0.5;
    if (on == IsOn())
        return false;
    SetOn(on);
    PostChangeEvent();
    // The switch applies its value at once, so its handlers have run when this returns. Moves that
    // stay on the same side of 0.5 have already returned and fire nothing.
    m_appliedValue = on ? 1.0 : 0.0;
    FireValueApplied();
    return true;
}

ZeString ZeSwitchParameter::GetValueText()
{
    return IsOn() ? ZeString("On") : ZeString("Off");
}

ZeString ZeSwitchParameter::GetValueTextAt(double position)
{
    return position >= 0.5 ? ZeString("On") : ZeString("Off");
}

double ZeSwitchParameter::NormalizedFromText(const ZeString& text)
{
    return text.EqualsNoCase(ZeString("0")) ? 0.0 : 1.0;
}

void ZeSwitchParameter::Store(ZeStoreContext& context, bool force)
{
    if (!HasFlag(ZeParameterFlag::Stored))
        return;
    if (!HasFlag(ZeParameterFlag::AlwaysStored) && IsRestricted(context))
        return;
    if (context.IsSaving())
    {
        if (!force && IsOn() == (m_default != 0))
            return;
        ZeStoredValueCapture::SaveParameter(context, *this, ZeVariant(IsOn()));
        return;
    }
    bool on = m_default != 0;
    if (const ZeVariant* stored = ZeParameterListReader::Find(context, *this, (context.flags & 0x02) != 0))
        on = stored->ToInt64() != 0;
    // SetOn posts no event, and the applied value is set by hand, so a load does not look like an
    // edit.
    SetOn(on);
    m_appliedValue = on ? 1.0 : 0.0;
}

// Switches on just while the OnChange handlers run, then goes back to the state before, so a
// switch that was on stays on. The handlers run directly in this call, because a posted event
// would arrive after the state had been put back.
void ZeSwitchParameter::Pulse()
{
    const bool remembered = IsOn();
    // A handler may pulse the same switch again. Keeping the outer state stops the inner call from
    // ending the outer pulse too early.
    const bool outer = m_pulsing;
    m_pulsing = true;
    SetOn(true);
    ZeParameterEventArgs args{this};
    try
    {
        OnChange.ExecuteImmediately(args);
    }
    catch (...)
    {
        m_pulsing = outer;
        SetOn(remembered);
        throw;
    }
    m_pulsing = outer;
    SetOn(remembered);
}

// [SECTION] ZeValueParameter_Int

ZeValueParameter_Int::ZeValueParameter_Int(ZeIntForm form)
{
    SetFlag(ZeParameterFlag::Stepped, true);
    const ZeValueRef<int32_t> ref(&m_value);
    switch (form)
    {
    case ZeIntForm::Range: m_binding = std::make_unique<ZeValueBindingInt>(ref, 0, 1, 0); break;
    case ZeIntForm::Toggle:
        m_binding = std::make_unique<ZeValueBindingInt>(ref, 0, 1, 0);
        // The same range as above, but shown through the binding with a sign format instead of as
        // a bare number.
        m_binding->SetFormat(ZeString("{+0}"));
        m_bindingTexts = true;
        break;
    case ZeIntForm::Note:
        m_maximum = 127;
        m_default = m_value = 48;
        m_binding = std::make_unique<ZeValueBinding_Note>(ref, 0, 127, 48);
        m_bindingTexts = true;
        break;
    }
    m_binding->SetId(ZeStringT<4>("value"));
    SyncBinding();
}

// The parameter's range and default rule here: SyncBinding writes them into the new binding, along
// with its target, over whatever it was made with. bindingTexts decides whether the binding or the
// parameter makes the value texts.
void ZeValueParameter_Int::SetIntBinding(std::unique_ptr<ZeValueBindingInt> binding, bool bindingTexts)
{
    binding->SetId(ZeStringT<4>("value"));
    m_binding = std::move(binding);
    m_bindingTexts = bindingTexts;
    SyncBinding();
}

void ZeValueParameter_Int::SyncBinding()
{
    const int32_t low = std::min(m_minimum, m_maximum);
    const int32_t high = std::max(m_minimum, m_maximum);
    m_binding->BindTarget(&m_value);
    m_binding->SetRange(low, high);
    // The binding gets the default within the range, while m_default keeps the number that was
    // passed.
    m_binding->SetDefault(Clamp(m_default));
    // Taken in 64 bits, since the full 32-bit range would overflow. The fine step is 1/4000 of the
    // span but at least 1: a span of 20000 gives steps of 5 and 50, a span of 127 gives 1 and 10.
    // Up to 33 values count as discrete.
    const int64_t span = static_cast<int64_t>(high) - low;
    const auto fine =
        static_cast<int32_t>(std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(span) * 0.00025)));
    m_binding->SetSteps(fine, 10 * fine);
    m_binding->SetDiscrete(span < 33);
}

ZeValueBinding* ZeValueParameter_Int::GetBinding()
{
    return m_binding.get();
}

ZeValueParameter_Int::~ZeValueParameter_Int() = default;

int32_t ZeValueParameter_Int::Clamp(int32_t value) const noexcept
{
    // The minimum may be given above the maximum, which makes the position run backwards; limits
    // are therefore sorted before each use.
    const int32_t low = std::min(m_minimum, m_maximum);
    const int32_t high = std::max(m_minimum, m_maximum);
    return std::min(std::max(value, low), high);
}

void ZeValueParameter_Int::SetupRange_Int(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                          const ZeString& help, int32_t minimum, int32_t maximum, int32_t defaultValue)
{
    m_minimum = minimum;
    m_maximum = maximum;
    Initialize(owner, name, shortName, help);
    // Bit 5 set, bit 7 kept, the style code in the low three bits.
    m_style = static_cast<uint8_t>((m_style & 0x80) | 0x20 | (maximum - minimum < 20 ? 2 : 0));
    m_default = defaultValue;
    m_value = Clamp(defaultValue);
    m_appliedValue = GetNormalisedValue();
    // Comes last, because it copies the range and default just set into the binding; leaving it
    // out would keep the binding's old limits.
    SyncBinding();
}

int32_t ZeValueParameter_Int::Randomize()
{
    // Only a parameter that offers its dice draws when the settings are randomised as a whole.
    return (GetControlKind() & 0x10) != 0 && DrawRandomValue() ? 1 : 0;
}

bool ZeValueParameter_Int::DrawRandomValue() noexcept
{
    const int64_t span = static_cast<int64_t>(m_maximum) - m_minimum;
    if (span < 0)
        return SetValue(m_minimum);
    const uint32_t draw = ZeGlobalRandom::Next();
    // The number of values is span + 1, in 64 bits so that the full 32-bit range does not wrap to
    // 0. For 1 to 4 a draw of 10 gives 10 mod 4 = 2 and so the value 3.
    return SetValue(static_cast<int32_t>(m_minimum + static_cast<int64_t>(draw % static_cast<uint64_t>(span + 1))));
}

void ZeValueParameter_Int::OnDiceButton()
{
    DrawRandomValue();
    // SetValue posts nothing, so here NotifyChange is asked to post as well as to apply. It does
    // so even when the draw hits the present value.
    NotifyChange(false, true, true);
}

bool ZeValueParameter_Int::SetValue(int32_t value) noexcept
{
    value = Clamp(value);
    if (value == m_value)
        return false;
    // Written whole, so a thread that reads the value meanwhile gets either the old or the new
    // number.
    std::atomic_ref<int32_t>(m_value).store(value, std::memory_order_relaxed);
    return true;
}

bool ZeValueParameter_Int::SetNormalizedValue(double position)
{
    const double v = m_minimum + position * (static_cast<double>(m_maximum) - m_minimum);
    // Worked out in double, so a wide range cannot overflow. For 1 to 5 a position of 0.6 gives 1
    // + 0.6 x 4 = 3.4 and so the value 3.
    const int32_t value = ZeRoundIntoRange(v, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
    if (value == m_value)
        return false;
    std::atomic_ref<int32_t>(m_value).store(value, std::memory_order_relaxed);
    PostChangeEvent();
    return true;
}

double ZeValueParameter_Int::GetNormalisedValue()
{
    // A range of one value is at its end: 1.0, given directly rather than through 0 / 0.
    if (m_maximum == m_minimum)
        return 1.0;
    return static_cast<double>(m_value - m_minimum) / (m_maximum - m_minimum);
}

double ZeValueParameter_Int::GetNormalisedDefault()
{
    if (m_maximum == m_minimum)
        return 1.0;
    return static_cast<double>(Clamp(m_default) - m_minimum) / (m_maximum - m_minimum);
}

ZeString ZeValueParameter_Int::GetValueText()
{
    if (m_bindingTexts)
        return m_binding->GetValueText();
    return ZeString::FromInteger(m_value);
}

ZeString ZeValueParameter_Int::GetValueTextAt(double position)
{
    if (m_bindingTexts)
        return m_binding->NormalizedToText(position);
    const double v = m_minimum + position * (static_cast<double>(m_maximum) - m_minimum);
    return ZeString::FromInteger(ZeRoundIntoRange(v, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum)));
}

double ZeValueParameter_Int::NormalizedFromText(const ZeString& text)
{
    if (m_maximum == m_minimum)
        return 0.0;
    const int32_t value = Clamp(static_cast<int32_t>(ZeVariant(text).ToInt()));
    return static_cast<double>(value - m_minimum) / (m_maximum - m_minimum);
}

void ZeValueParameter_Int::Store(ZeStoreContext& context, bool force)
{
    if (!HasFlag(ZeParameterFlag::Stored))
        return;
    if (!HasFlag(ZeParameterFlag::AlwaysStored) && IsRestricted(context))
        return;
    if (context.IsSaving())
    {
        const int32_t value = GetValue();
        if (force || value != m_default)
            ZeStoredValueCapture::SaveParameter(context, *this, ZeVariant(value));
        return;
    }
    // Read in 64 bits, so a stored 5000000000 ends at the maximum and does not wrap into some
    // number within the range.
    int64_t value = m_default;
    if (const ZeVariant* stored = ZeParameterListReader::Find(context, *this, context.HasCompactNames()))
        value = stored->ToInt64();
    // Upper bound first, then the lower one.
    value = std::min<int64_t>(value, std::max(m_minimum, m_maximum));
    value = std::max<int64_t>(value, std::min(m_minimum, m_maximum));
    m_value = static_cast<int32_t>(value);
    m_appliedValue = GetNormalisedValue();
}

// [SECTION] ZeGroupParameter

ZeGroupParameter::ZeGroupParameter()
{
    SetFlag(ZeParameterFlag::Stepped, true);
    SetFlag(ZeParameterFlag::Automatable, false);
}

ZeGroupParameter::~ZeGroupParameter()
{
    // The presets go before the parameter they store.
    m_presetManager.reset();
}

void ZeGroupParameter::SetPresetManager(std::unique_ptr<ZePresetManagerPluginGroupBase> manager) noexcept
{
    m_presetManager = std::move(manager);
}

void ZeGroupParameter::Setup(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                             const ZeString& help, bool joinPrevious)
{
    // Puts the options, the collapsed state and the column count back to fixed values, so an owner
    // has to make its own choices after this call.
    m_groupOptions = 0x50;
    m_collapsed = false;
    m_columnCount = 2;
    m_layoutFlags = static_cast<uint8_t>((m_layoutFlags & ~0x3F) | (joinPrevious ? kJoinPrevious : 0));
    Initialize(owner, name, shortName, help);
    m_default = false;
    SetOn(false);
}

void ZeGroupParameter::Setup(ZeAudioPluginBase* owner, const ZeString& name)
{
    Setup(owner, name, ZeString(), ZeString(), false);
    // This variant gives a group that is neither saved nor shown in the editor.
    SetFlag(ZeParameterFlag::Stored, false);
    editorHints.hiddenInEditor = true;
}

bool ZeGroupParameter::SetNormalizedValue(double position)
{
    const bool on = position >= 0.5;
    if (on == IsOn())
        return false;
    // Unlike the plain switch, the group does not run its value handlers here; they wait until the
    // value is applied.
    SetOn(on);
    PostChangeEvent();
    return true;
}

void ZeGroupParameter::Store(ZeStoreContext& context, bool force)
{
    if (!HasFlag(ZeParameterFlag::Stored))
        return;
    const bool restricted = IsRestricted(context);
    if (restricted && !HasFlag(ZeParameterFlag::AlwaysStored))
        return;
    // A group without a switch, a collapsible body or presets has nothing to record.
    if (!HasEnableSwitch() && !IsCollapsible() && !m_presetManager)
        return;
    ZeXMLElement& element = *context.element;
    const bool collapsedByDefault = (m_groupOptions & kCollapsedByDefault) != 0;
    if (m_presetManager)
        StorePresetRecord(context);
    if (context.IsSaving())
    {
        const ZeString key = GetReferenceText(true);
        if (HasEnableSwitch() && (force || IsOn() != m_default))
            element.SetAttribute(ZeHashedString(key), ZeVariant(IsOn()));
        // When the group is collapsed by default the state is written either way, because a
        // missing entry would be read as collapsed and an opened group would close on loading.
        if (IsCollapsible() && (m_collapsed || collapsedByDefault))
        {
            ZeString collapsedKey(key);
            collapsedKey.Append(ZeString("Collapsed"));
            element.SetAttribute(ZeHashedString(collapsedKey), ZeVariant(m_collapsed));
        }
        return;
    }
    const ZeString key = GetReferenceText(context.HasCompactNames());
    if (HasEnableSwitch())
    {
        const ZeHashedString name(key);
        SetOn(element.HasAttribute(name) ? element.GetAttribute().ToInt64() != 0 : m_default);
    }
    // A tree from a preset file can get this far for an always stored group; it may set the switch
    // but leaves the collapsed state as the user has it.
    if (IsCollapsible() && !restricted)
    {
        ZeString collapsedKey(key);
        collapsedKey.Append(ZeString("Collapsed"));
        const ZeHashedString name(collapsedKey);
        m_collapsed = element.HasAttribute(name) ? element.GetAttribute().ToBool() : collapsedByDefault;
    }
}

void ZeGroupParameter::StorePresetRecord(ZeStoreContext& context)
{
    ZeString name = GetReferenceText(context.IsSaving() || context.HasCompactNames());
    name.Append(ZeString("PresetManager"));
    // As with modulation records, a load adds an empty record when there is none. The preset
    // manager must exist, which Store checks before the call.
    ZeXMLElement* record = context.element->FindOrAddSubItem(name);
    ZeStoreContext sub = context.Sub(record);
    m_presetManager->GetCurrentPreset().Store(sub);
}

void ZeSwitchParameter::StoreNamed_Bool(ZeStoreContext& context, const ZeString& name)
{
    // A copy takes part in the exchange, so saving cannot alter the switch; on loading, SetOn
    // writes it without an event.
    bool on = IsOn();
    StoreAttribute_Bool(context, name, on, IsDefaultOn());
    if (!context.IsSaving())
        SetOn(on);
}
