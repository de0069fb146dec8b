// ZeMultiParameter: construction and set-up, host registration, the value application through the
// links in every mode, the per-block update, banks and the XY pad, dependents and queries.
//
// [SECTION] links
// [SECTION] the value's host face
// [SECTION] construction and set-up
// [SECTION] queries
// [SECTION] dependents
// [SECTION] steps and transitions
// [SECTION] value application
// [SECTION] banks
// [SECTION] value texts
#include "modulation/multiparameters/ZeMultiParameter.h"

#include "core/module/ZeFrameworkGlobals.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/ZeStringList.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "io/ZeTextHelpers.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
constexpr double kEqual = 1e-10;

ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

// A uniform draw in [0, 1) from the shared 48-bit generator: (state >> 16) mod (2^32 - 1), scaled.
double UniformDraw() noexcept
{
    const uint32_t k = ZeRandom::Next() % 4294967295u;
    return k * (1.0 / 4294967296.0 + 1.0 / 18446744073709551616.0);
}

// An exclusive hold of a lock that the audio thread only tries.
class TryOrWait
{
public:
    TryOrWait(ZeLock& lock, bool wait)
        : m_lock(lock)
    {
        m_held = wait ? lock.Lock(true, 1, false) : lock.Lock(false, 1, false);
    }
    ~TryOrWait()
    {
        if (m_held)
            m_lock.Unlock(1);
    }
    TryOrWait(const TryOrWait&) = delete;
    TryOrWait& operator=(const TryOrWait&) = delete;
    bool IsHeld() const noexcept { return m_held; }

private:
    ZeLock& m_lock;
    bool m_held;
};

// Releases the apply guard on every way out.
class GuardRelease
{
public:
    explicit GuardRelease(std::atomic<int32_t>& guard) noexcept
        : m_guard(guard)
    {
    }
    ~GuardRelease() { m_guard.store(0, std::memory_order_release); }
    GuardRelease(const GuardRelease&) = delete;
    GuardRelease& operator=(const GuardRelease&) = delete;

private:
    std::atomic<int32_t>& m_guard;
};

} // namespace

// [SECTION] links -------------------------------------------------------------------------------------

ZeMultiParameterLink::ZeMultiParameterLink(ZeAudioPlugin* plugin)
    : ZeParameterLink(plugin)
{
    std::fill(std::begin(m_bankValues), std::end(m_bankValues), 0.5);
}

std::unique_ptr<ZeParameterLink> ZeMultiParameter::MakeLink()
{
    auto link = std::make_unique<ZeMultiParameterLink>(m_owner);
    // A new link may take the place (and address) of a deleted one: the handed-over records could
    // pass for its own until the next hand-over, so the walk reads the links until then.
    m_mappingsStale.store(true, std::memory_order_release);
    // A range applied from outside (a link parameter of the host, an editor) moves the targets.
    for (ZeDoubleParameter* range : {&link->m_value, &link->m_maxValue, &link->m_range})
        range->OnValueApplied.AddHandler(this,
                                         [this](ZeParameterEventArgs&)
                                         {
                                             // The records are older than this range until the GUI
                                             // thread refreshes them: the walk reads the links.
                                             m_mappingsStale.store(true, std::memory_order_release);
                                             Apply(false, false, false);
                                         });
    return link;
}

bool ZeMultiParameter::CreateLinkParametersIfNeeded()
{
    return CreateLinkParameters();
}

void ZeMultiParameter::StoreLink(ZeParameterLink& link, ZeStoreContext& context)
{
    link.Store(context);
    static_cast<ZeMultiParameterLink&>(link).StoreBanks(context, *this);
}

// [SECTION] the value's host face -----------------------------------------------------------------------

ZeMultiParameterValue::ZeMultiParameterValue(ZeMultiParameter& owner)
    : ZeDoubleParameter(ZeDoubleLaw::Percent)
    , m_multi(owner)
{
}

bool ZeMultiParameterValue::SetNormalizedValue(double position)
{
    if (std::fabs(GetValue() - position) < 1e-8)
        return false;
    // Without a switch time the switch follows a value from outside at once.
    if (m_multi.SwitchTime.GetValue() <= kEqual)
        m_multi.m_switchPosition = position;
    return ZeDoubleParameter::SetNormalizedValue(position);
}

double ZeMultiParameterValue::GetNormalisedValue()
{
    const double v = ZeDoubleParameter::GetNormalisedValue();
    const int32_t n = m_multi.StepCount.GetValue();
    return n >= 3 ? std::nearbyint((n - 1) * v) / (n - 1) : v;
}

int32_t ZeMultiParameterValue::GetStepCount()
{
    return m_multi.GetHostStepCount();
}

ZeString ZeMultiParameterValue::GetValueText()
{
    return m_multi.GetValueText(GetValue());
}

ZeString ZeMultiParameterValue::GetValueTextAt(double position)
{
    return m_multi.GetValueText(position);
}

double ZeMultiParameterValue::NormalizedFromText(const ZeString& text)
{
    return m_multi.GetValueFromText(text);
}

bool ZeMultiParameterValue::HasOwnDisplayName(const ZeString&) const
{
    return !m_multi.Name.IsEmpty();
}

ZeString ZeMultiParameterValue::GetDisplayName(bool full) const
{
    const ZeString& name = m_multi.Name;
    if (name.IsEmpty())
        return ZeString();
    ZeString text;
    if (full)
    {
        if (m_multi.Group.IsEmpty())
            return name;
        text = m_multi.Group;
        text.Append(ZeString(" -> "));
        text.Append(name);
        return text;
    }
    if (name[0] == u'*')
        return ZeString();
    text = name;
    if (!m_multi.Group.IsEmpty())
    {
        text.Append(ZeString(" ("));
        text.Append(m_multi.Group);
        text.AppendChar(u')');
    }
    return text;
}

// [SECTION] construction and set-up ---------------------------------------------------------------------

ZeMultiParameter::ZeMultiParameter(ZeAudioPlugin* owner, int32_t index)
    : m_owner(owner)
    , m_index(index)
{
    SetupParameters();
    CreateLinkParameters();
    // A value set from outside (the host, a control) reaches the links at once. The host may set it
    // on the audio thread: the locks are only tried, and a refused application is made again at
    // the next block.
    Value.OnValueApplied.AddHandler(this, [this](ZeParameterEventArgs&) { Apply(false, false, false); });
    Value.OnChangeRequest.AddHandler(this, [this](ZeParameterEventArgs&) { Apply(false, false, false); });
    // Switching a multiparameter on or off, or giving it a speed, can start or end the need of the
    // per-block walk; the handlers live as long as the parameters, so a reset keeps them.
    Enabled.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnTimingParameterChanged(); });
    Speed.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnTimingParameterChanged(); });
    Value.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnValueParameterChanged(); });
}

void ZeMultiParameter::OnTimingParameterChanged()
{
    if (m_owner != nullptr)
        if (ZeMultiParameterList* list = m_owner->GetMultiParameters())
            list->UpdateActive();
}

void ZeMultiParameter::OnValueParameterChanged()
{
    UpdateSteps();
    // The controls the plug-in's editor made for the multiparameters show the value.
    if (ZeAudioPluginEditorInterface* editor = m_owner != nullptr ? m_owner->GetEditor() : nullptr)
        if (ZeMultiParameterList* list = m_owner->GetMultiParameters())
            editor->ActualiseEditorControls(*list);
}

ZeMultiParameter::~ZeMultiParameter() = default;

void ZeMultiParameter::SetHostNames()
{
    ZeString name("Param ");
    name.Append(ZeString::FromInteger(m_index + 1));
    Value.SetNames(name, name);
}

void ZeMultiParameter::SetupParameters()
{
    {
        ZeLockGuard guard(m_lock, true, 1);
        m_links.clear();
    }
    Enabled.Setup_Switch(nullptr, Text("Enabled"), ZeString("~"), ZeString(), true, 0, 0);
    Enabled.SetDefault(true);
    Enabled.SetOn(true);
    Visible.Setup_Switch(nullptr, Text("Visible"), ZeString("~"), ZeString(), true, 0, 0);
    Visible.SetDefault(true);
    Visible.SetOn(true);
    for (ZeParameter* p : {static_cast<ZeParameter*>(&Enabled), static_cast<ZeParameter*>(&Visible)})
        p->SetFlag(ZeParameterFlag::Automatable, true);
    m_current = 0.5;
    Value.SetupRange(nullptr, Text("Param"), Text("Param"), ZeString(), 0.0, 1.0, 0.5);
    Value.SetFlag(ZeParameterFlag::Immediate, true);
    Value.SetFlag(ZeParameterFlag::Automatable, true);
    SetHostNames();
    Origin = 0.0;
    Speed.SetupRange(nullptr, Text("Speed"), ZeString("~"), ZeString(), 0.0, 10.0, 0.0);
    SwitchTime.SetupRange(nullptr, Text("Switch time"), ZeString("~"), ZeString(), 0.0, 60.0, 0.0);
    StepCount.SetupRange_Int(nullptr, Text("Step count"), ZeString("~"), ZeString(), 1, 1000, 1);
    Mode = kNormal;
    Randomizer = ActLikeRandomizer = XYPad4Banks = false;
    BankValuePower = 1.0;
    XYRatioPower = 3.0;
    ValueMode = 0;
    MinIsOff = MaxIsOff = OriginIsOff = false;
    VMExpression = ZeString();
    VMExpressionToValue = ZeString();
    m_learning = false;
    m_transition = false;
    m_switchPosition = m_direction = m_previousTrigger = 0.0;
    ClearBankNames();
    Name = Group = Info = ZeString();
    GUIEditorMode = GUIPanelType = 0;
    GUISameRow = GUISeparateCollapse = GUICollapsed = GUIResizableY = false;
    GUIResizable = GUIShowName = true;
    GUIAllowSteppedContinous = GUIFineControl = false;
    UpdateSteps();
    GUIRandomizable = MachineLearningEnable = Storable = StorableInPresets = GenerateDoc = true;
    GUIFuncDisabled = ControlsMPs = GUILockable = GUIAdvanced = false;
    GUIColor = GUIGroupColor = kDefaultColor;
    GUISelectedTab = 0;
    ParameterRangesEnabled = false;
    CurrentPreset = ZeCurrentPreset();
}

void ZeMultiParameter::AttachLinks()
{
    ZeLockGuard guard(m_lock, true, 1);
    ZeParameterLinkOwner::AttachLinks();
    UpdateImmediate();
}

void ZeMultiParameter::UpdateImmediate()
{
    // A value that drives a target taking its changes at once takes its own changes at once too,
    // so that the target is not held back behind the value's timed application.
    bool immediate = false;
    for (const std::unique_ptr<ZeParameterLink>& link : m_links)
    {
        if (!link->m_enabled || m_owner == nullptr)
            continue;
        const ZeAudioPluginBase::Parameter* record = m_owner->GetRecord(link->GetTargetIndex());
        if (record != nullptr && record->parameter != nullptr && record->parameter->HasFlag(ZeParameterFlag::Immediate))
            immediate = true;
    }
    // Each press of a randomizing trigger draws at once, whatever its targets are.
    if (Mode == kTrigger && Randomizer)
        immediate = true;
    Value.SetFlag(ZeParameterFlag::Immediate, immediate);
}

void ZeMultiParameter::RegisterHostParameters()
{
    SetHostNames();
    ZeAudioPlugin* plugin = m_owner;
    if (plugin == nullptr)
        return;
    const int32_t base =
        m_index >= plugin->GetMultiParameterOrderFirst() ? std::max(plugin->GetMultiParameterOrderBase(), 0) : 0;
    const bool longOrder = plugin->GetMultiParameterLongOrder();
    // Older automation layouts mark the first multiparameters' own parameters for the host.
    const int32_t flag = m_index < plugin->GetMultiParameterFlaggedCount() && plugin->GetAutomationCompatibilityV10() &&
                                 plugin->GetParameterLayoutVersion() < 120000
                             ? 1
                             : 0;
    // Fixed slots: the values sort before the plug-in's own parameters, in slot order.
    if (m_index < plugin->GetMultiParameterFixedSlots())
        Value.SetOrderValue(plugin->GetParent() != nullptr ? -1 : -2);
    else
        Value.SetOrderValue(std::max(base, longOrder ? 30 : 0));
    plugin->AddParameter(&Value, Text("MultiParameters"));
    ZeString group("MultiParameters - ");
    group.Append(Value.GetShortName());
    const int32_t low = std::max(base, longOrder ? 30 : 3);
    plugin->RegisterParameter(&Enabled, group, std::max(low, 100500), flag, false);
    plugin->RegisterParameter(&Visible, group, 0, -1, false);
    if (!plugin->ExposesMultiParameterSettings())
        return;
    LinkParameterBlock* block = GetLinkParameters();
    const auto registerSet = [&](int32_t set, int32_t order, int32_t setFlag)
    {
        if (block != nullptr)
            for (ZeLinkParameter& parameter : (*block)[static_cast<size_t>(set)].parameters)
                plugin->RegisterParameter(&parameter, group, order, setFlag, false);
    };
    registerSet(0, low, flag);
    plugin->RegisterParameter(&SwitchTime, group, low, flag, false);
    plugin->RegisterParameter(&Speed, group, std::max(base, 80501), flag, false);
    plugin->RegisterParameter(&StepCount, group, std::max(base, 100400), flag, false);
    for (int32_t set = 1; set < kLinkParameterSets; ++set)
        registerSet(set, std::max(base, 71), set <= 3 ? flag : 0);
}

ZeMultiParameter::EntryHelper ZeMultiParameter::GetValueEntryHelper()
{
    const ZeString text = GetValueText(GetValue());
    const int32_t space = text.ReverseFindChar(u' ', text.Length() - 1);
    if (space < 0)
        return EntryHelper::None;
    const std::string word = text.Mid(space + 1, text.Length() - space - 1).ToUTF8();
    const std::string whole = text.ToUTF8();
    if (text.Length() >= 4 && word.size() == 2 && (word[0] == 'm' || word[0] == 'M') &&
        (word[1] == 's' || word[1] == 'S'))
        return EntryHelper::Tempo;
    // The leading integer: an optional "-" and the digits that follow.
    size_t i = whole.empty() || whole[0] != '-' ? 0 : 1;
    const bool negative = i == 1;
    int64_t leading = 0;
    for (; i < whole.size() && whole[i] >= '0' && whole[i] <= '9' && leading < 1000000; ++i)
        leading = leading * 10 + (whole[i] - '0');
    return word == "kHz" || (word == "Hz" && !negative && leading >= 20) ? EntryHelper::Notes : EntryHelper::None;
}

// [SECTION] queries ---------------------------------------------------------------------------------------

ZeMultiParameter* ZeMultiParameter::Neighbour(int32_t offset) const noexcept
{
    return m_owner != nullptr ? ZePluginModulation(*m_owner).GetMultiParameter(m_index + offset) : nullptr;
}

bool ZeMultiParameter::UsesBankNames() const noexcept
{
    return Mode == kBanks && BankCount >= 3 && XYPad4Banks && Neighbour(1) != nullptr;
}

bool ZeMultiParameter::IsXYSlave() const noexcept
{
    const ZeMultiParameter* previous = m_index > 0 ? Neighbour(-1) : nullptr;
    return previous != nullptr && previous->UsesBankNames();
}

bool ZeMultiParameter::IsSteppingContinuous() const noexcept
{
    return GUIAllowSteppedContinous && m_owner != nullptr && m_owner->GetDeviceView().deviceContinuous;
}

double ZeMultiParameter::Quantise(double c) const noexcept
{
    if (IsSteppingContinuous())
        return c;
    const int32_t n = StepCount.GetValue() - 1;
    return n > 0 ? std::nearbyint(n * c) / n : c;
}

bool ZeMultiParameter::IsContinuous() const noexcept
{
    if (Mode == kSwitch || Mode == kTrigger)
        return false;
    return !(Mode == kBanks && GUIEditorMode >= 9 && GUIEditorMode <= 15);
}

ZeValueBinding_ChoiceList& ZeMultiParameter::CreateItemBinding(std::unique_ptr<ZeValueBinding_ChoiceList>& slot)
{
    if (slot != nullptr)
        return *slot;
    std::vector<ZeString> items;
    int32_t current = 0;
    int32_t byDefault = 0;
    const double defaultValue = Value.GetDefault();
    if (Mode == kBanks)
    {
        ResizeBankNames();
        const int32_t b = BankCount;
        const int32_t p = CyclicMode ? b : b - 1;
        for (int32_t i = 0; i < b; ++i)
        {
            const ZeString& check = BankNameCheck.GetItemText(i);
            items.push_back(ValueMode == 7 ? ZeString::FromInteger(i + 1)
                                           : (!check.IsEmpty() ? check : BankName.GetItemText(i)));
        }
        current = static_cast<int32_t>(std::nearbyint(p * m_current)) % std::max(1, b);
        byDefault = static_cast<int32_t>(std::nearbyint((b - 1) * defaultValue));
    }
    else
    {
        const int32_t n = std::max(StepCount.GetValue(), 2);
        for (int32_t i = 0; i < n; ++i)
            items.push_back(GetValueText(static_cast<double>(i) / (n - 1)));
        current = static_cast<int32_t>(std::nearbyint((n - 1) * m_current));
        byDefault = static_cast<int32_t>(std::nearbyint((n - 1) * defaultValue));
    }
    slot = std::make_unique<ZeBankNameBinding>(ZeValueRef<int32_t>(byDefault), items);
    slot->SetId(ZeStringT<4>("value"));
    slot->SetIndex(current);
    return *slot;
}

int32_t ZeMultiParameter::GetHostStepCount() const noexcept
{
    if (Mode == kSwitch || Mode == kTrigger)
        return 2;
    if (Mode == kBanks && GUIEditorMode >= 9 && GUIEditorMode <= 15)
        return CyclicMode ? BankCount + 1 : BankCount;
    if (IsSteppingContinuous())
        return 0;
    const int32_t s = StepCount.GetValue();
    return s >= 3 ? s : 0;
}

bool ZeMultiParameter::IsShown(bool requireName) const noexcept
{
    const bool advanced = !GUIAdvanced || (m_owner != nullptr && m_owner->GetDeviceView().deviceAdvanced);
    return Visible.IsOn() && (!requireName || !Name.IsEmpty()) && advanced;
}

bool ZeMultiParameter::IsShownWithMaster() const noexcept
{
    const bool advanced = !GUIAdvanced || (m_owner != nullptr && m_owner->GetDeviceView().deviceAdvanced);
    return Visible.IsOn() && advanced && (m_visibilityMaster == nullptr || m_visibilityMaster->GetValue() >= 0.5);
}

void ZeMultiParameter::Refresh()
{
    if (Name.IsEmpty())
        return;
    ResetTransitionState();
    if (!(Mode == kTrigger && Randomizer) && !ControlsMPs)
        ApplyValue(true, false);
    // A name in capitals reads with one capital first ("CUTOFF" becomes "Cutoff"); a name in
    // mixed case keeps its case.
    Name = Name.Capitalized();
    RemoveDisabledLinks();
}

bool ZeMultiParameter::IsActive() const noexcept
{
    return Enabled.IsOn() && (!GUIAdvanced || (m_owner != nullptr && m_owner->GetDeviceView().deviceAdvanced));
}

bool ZeMultiParameter::IsInUse() const noexcept
{
    if (GUIEditorMode == 22 || Mode == kMeter || !Name.IsEmpty())
        return true;
    if (m_dependentCount.load(std::memory_order_acquire) > 0)
        return true;
    // A bank that carries a name is content of its own: a multiparameter with named banks but no
    // name and no enabled link is still stored, so its bank names come back with the state.
    const auto named = [](const ZeString& text) { return !text.IsEmpty(); };
    if (std::any_of(BankName.begin(), BankName.end(), named) ||
        std::any_of(BankNameCheck.begin(), BankNameCheck.end(), named))
        return true;
    return std::any_of(m_links.begin(), m_links.end(),
                       [](const std::unique_ptr<ZeParameterLink>& link) { return link->m_enabled; });
}

ZeString ZeMultiParameter::GetFullName() const
{
    if (Group.IsEmpty())
        return Name;
    ZeString text = Group;
    text.Append(ZeString(" - "));
    text.Append(Name);
    return text;
}

ZeString ZeMultiParameter::GetHelpText() const
{
    // Editor modes "Order" and "Order big".
    constexpr int32_t kOrderModes[2] = {31, 32};
    ZeString text = Info;
    if (GUIEditorMode == kOrderModes[0] || GUIEditorMode == kOrderModes[1])
    {
        const int32_t markup = text.FindChar(u'<');
        text = markup < 0 ? ZeString() : text.Mid(markup, text.Length() - markup);
    }
    if (text.Length() > 0 && text[0] == u'#')
        text = ZeFrameworkGlobals::Get().GetText(text.Mid(1, text.Length() - 1));
    if (text.FindChar(u'<') < 0 || text.FindChar(u'>') < 0)
        text.ReplaceAll(ZeString("\n"), ZeString("<p>"), true);
    return text;
}

ZeString ZeMultiParameter::GetDisplayName() const
{
    return GetFullName();
}

ZeString ZeMultiParameter::GetGroupTitle() const
{
    const int32_t hash = Group.FindChar(u'#');
    return hash < 0 ? Group : Group.Mid(hash + 1, Group.Length() - hash - 1);
}

ZeString ZeMultiParameter::GetLabel(bool markup, bool withGroup) const
{
    ZeString name = withGroup ? GetFullName() : Name;
    if (markup)
        name.EncodeEntities();
    else
        ZeHTMLToText(name);
    ZeString text = ZeString::FromInteger(m_index + 1);
    text.Append(ZeString(" : "));
    text.Append(name);
    return text;
}

ZeString ZeMultiParameter::GetIdentityText() const
{
    ZeString text("MultiParameters - ");
    text.Append(Value.GetShortName());
    return text;
}

void ZeMultiParameter::RenameReferences(const ZeHashMap<ZeString, ZeString>& names,
                                        const std::vector<ZeString>& newPrefixes,
                                        const std::vector<ZeString>& oldPrefixes)
{
    if (m_owner == nullptr)
        return;
    ApplyParameterRenames(&names, newPrefixes, oldPrefixes);
    {
        ZeLockGuard guard(m_lock, true, 1);
        for (const std::unique_ptr<ZeParameterLink>& link : m_links)
            link->m_expression.RenumberReferences(*m_owner, names);
    }
    if (!PrepareValueModeExpression())
        return;
    m_valueModeExpression.RenumberReferences(*m_owner, names);
    VMExpression = m_valueModeExpression.GetTemplate();
    VMExpressionToValue = m_valueModeExpression.GetTextToValue();
}

void ZeMultiParameter::ClearBankNames()
{
    BankName.clear();
    BankNameCheck.clear();
    BankCount = 4;
    ResizeBankNames();
    CyclicMode = false;
}

void ZeMultiParameter::ResizeBankNames()
{
    // The count is the caller's to keep in range (the editor, the interpolation and the loader clamp it); a count
    // below one leaves no names at all.
    const size_t n = BankCount < 1 ? 0 : static_cast<size_t>(BankCount);
    for (ZeTextList* list : {&BankName, &BankNameCheck})
    {
        list->resize(n);
        list->shrink_to_fit();
    }
}

ZeString ZeMultiParameter::GetBankName(int32_t i) const
{
    return BankName.GetItemText(i);
}

// [SECTION] dependents ----------------------------------------------------------------------------------

bool ZeMultiParameter::AddDependent(int32_t index)
{
    std::unique_lock lock(m_dependentsLock);
    if (std::find(m_dependents.begin(), m_dependents.end(), index) != m_dependents.end())
        return false;
    m_dependents.push_back(index);
    m_dependentCount.store(static_cast<int32_t>(m_dependents.size()), std::memory_order_release);
    return true;
}

bool ZeMultiParameter::RemoveDependent(int32_t index)
{
    std::unique_lock lock(m_dependentsLock);
    auto it = std::find(m_dependents.begin(), m_dependents.end(), index);
    if (it == m_dependents.end())
        return false;
    *it = m_dependents.back();
    m_dependents.pop_back();
    m_dependentCount.store(static_cast<int32_t>(m_dependents.size()), std::memory_order_release);
    return true;
}

void ZeMultiParameter::ClearDependents()
{
    std::unique_lock lock(m_dependentsLock);
    m_dependents.clear();
    m_dependentCount.store(0, std::memory_order_release);
}

std::vector<int32_t> ZeMultiParameter::GetDependents() const
{
    std::shared_lock lock(m_dependentsLock);
    return m_dependents;
}

// [SECTION] steps and transitions -------------------------------------------------------------------------

void ZeMultiParameter::UpdateSteps()
{
    const double range = Value.GetMaximum() - Value.GetMinimum();
    double fine = range * (GUIFineControl ? 0.000025 : 0.00025);
    if (!(fine > 0.0))
        fine = 1.0;
    ZeValueBindingDouble& binding = Value.GetDoubleBinding();
    binding.SetSteps(fine, fine * 10.0);
    binding.SetPositionsCount(IsSteppingContinuous() ? 0 : StepCount.GetValue());
}

void ZeMultiParameter::ResetTransitionState()
{
    m_current = GetValue();
    m_transition = false;
    m_switchPosition = GetValue() >= 0.5 ? 1.0 : 0.0;
    UpdateSteps();
}

void ZeMultiParameter::ResetTransition()
{
    m_learning = false;
    ResetTransitionState();
}

bool ZeMultiParameter::IsSwitchOn() const noexcept
{
    if (Mode != kSwitch && Mode != kTrigger)
        return false;
    return m_transition ? m_direction > 0.0 : m_switchPosition >= 0.5;
}

void ZeMultiParameter::StartTransition(bool setValue)
{
    if (Mode != kSwitch && Mode != kTrigger)
        return;
    m_transition = true;
    m_direction = GetValue() >= 0.5 ? 1.0 : -1.0;
    if (setValue)
        Value.SetValue(std::clamp(IsSwitchOn() ? 1.0 : 0.0, Value.GetMinimum(), Value.GetMaximum()));
}

bool ZeMultiParameter::HasTimedBehaviour() const noexcept
{
    if (m_links.empty())
        return false;
    switch (Mode)
    {
    case kTrigger:
    case kMeter: return true;
    case kSwitch: return SwitchTime.GetValue() > kEqual;
    default: return Speed.GetValue() > kEqual;
    }
}

bool ZeMultiParameter::NeedsBlockUpdate()
{
    if (HasRetry())
        return true;
    if (Mode == kSwitch || Mode == kTrigger)
    {
        // The switch time matters only when it is set: otherwise the position follows the value. A
        // value written against a running transition turns it round from where it stands, as a
        // press of the control does.
        if (SwitchTime.GetValue() > kEqual && IsSwitchOn() != (GetValue() >= 0.5))
            StartTransition(true);
        return m_transition && !m_learning;
    }
    if (Mode == kNormal || Mode == kBanks)
        return std::fabs(m_current - GetValue()) >= kEqual;
    return false;
}

void ZeMultiParameter::UpdateBlock(int32_t samples)
{
    if (m_learning || Mode == kMeter)
        return;
    if (HasRetry() && !m_transition && std::fabs(m_current - GetValue()) < kEqual)
    {
        Apply(false, false, false);
        return;
    }
    if (m_transition)
    {
        if (!m_lock.TryLockInline())
            return;
        const double rate = m_owner != nullptr ? m_owner->GetSampleRate() : 44100.0;
        m_switchPosition += samples * m_direction / std::max(1e-10, rate * SwitchTime.GetValue());
        if (m_switchPosition < 0.0)
        {
            m_switchPosition = 0.0;
            m_transition = false;
        }
        else if (m_switchPosition > 1.0)
        {
            m_switchPosition = 1.0;
            if (Mode == kTrigger)
            {
                // The trigger falls back over the same time and its button releases.
                m_direction = -1.0;
                Value.SetValue(std::clamp(0.0, Value.GetMinimum(), Value.GetMaximum()));
            }
            else
            {
                m_transition = false;
            }
        }
        m_lock.UnlockInline();
    }
    else
    {
        if (Mode == kSwitch || Mode == kTrigger)
            return;
        const double v = GetValue();
        if (std::fabs(m_current - v) < kEqual)
            return;
        if (Speed.GetValue() > kEqual)
        {
            const double rate = m_owner != nullptr ? m_owner->GetSampleRate() : 44100.0;
            const double step = samples / (Speed.GetValue() * rate);
            m_current += std::clamp(v - m_current, -step, step);
        }
    }
    // A refused application still lets the controls show where the value stands.
    if (!Apply(false, false, false))
        Value.PostChangeEvent();
}

void ZeMultiParameter::UpdateMeter()
{
    if (Mode != kMeter || m_learning || m_owner == nullptr)
        return;
    ZeParameterLink* link = nullptr;
    for (const std::unique_ptr<ZeParameterLink>& candidate : m_links)
        if (candidate->m_enabled)
        {
            link = candidate.get();
            break;
        }
    if (link == nullptr)
        return;
    link->m_expression.FillVariables(m_owner, &m_links);
    const ZeAudioPluginBase::Parameter* record = m_owner->GetRecord(link->GetTargetIndex());
    double target = record != nullptr && record->parameter != nullptr ? record->parameter->GetNormalisedValue() : 0.0;
    const bool active = link->m_expression.IsEnabled() && link->m_expression.IsValid();
    const bool post = link->m_expression.IsPostProcess();
    if (active && !post)
        target = std::clamp(link->m_expression.Evaluate(target), 0.0, 1.0);
    const double low = link->m_value.GetValue();
    const double span = link->m_maxValue.GetValue() - low;
    double v = span != 0.0 ? std::clamp((target - low) / span, 0.0, 1.0) : 0.0;
    if (active && post)
        v = std::clamp(link->m_expression.Evaluate(v), 0.0, 1.0);
    Value.SetValue(std::clamp(v, Value.GetMinimum(), Value.GetMaximum()));
    Value.PostChangeEvent();
}

bool ZeMultiParameter::PressSwitch()
{
    const auto clamped = [this](double v) { return std::clamp(v, Value.GetMinimum(), Value.GetMaximum()); };
    Value.SetValue(clamped(Mode == kTrigger ? 1.0 : (GetValue() < 0.5 ? 1.0 : 0.0)));
    ZeAudioPlugin* plugin = m_owner;
    if (plugin != nullptr && ((Mode == kTrigger && Randomizer) || ActLikeRandomizer) && SwitchTime.GetValue() < 1e-10)
    {
        ZeLockGuard locked(plugin->GetPluginLock(), true, 1);
        ZeLockGuard processing(plugin->GetProcessLock(), true, 1);
        Value.SetValue(clamped(0.0));
        ZeUndoStoreGuard undo(plugin);
        // The press: the trigger rises from 0 to 1 (a randomizer draws its targets' values once).
        m_previousTrigger = 0.0;
        Value.SetValue(clamped(1.0));
        ApplyValue(true, true);
        if (ActLikeRandomizer)
        {
            // The release follows at once: the targets see the whole pulse inside the one step.
            m_previousTrigger = 1.0;
            Value.SetValue(clamped(0.0));
            ApplyValue(true, true);
        }
        m_previousTrigger = 0.0;
        m_switchPosition = 0.0;
        m_transition = false;
        Value.SetValue(clamped(0.0));
        // What the values posted runs while the undo step is still open.
        ZeGlobalEventQueue().Run();
        return true;
    }
    if (Mode == kSwitch || Mode == kTrigger)
        StartTransition(false);
    ApplyValue(true, false);
    return false;
}

// [SECTION] value application -------------------------------------------------------------------------

void ZeMultiParameter::SetValue(double value)
{
    Value.SetValue(std::clamp(value, Value.GetMinimum(), Value.GetMaximum()));
    ApplyValue(true, false);
}

void ZeMultiParameter::Randomize(bool small)
{
    if (!GUIRandomizable)
        return;
    double v;
    if (small)
    {
        const uint32_t k = ZeRandom::Next() % 4294967295u;
        v = std::clamp(GetValue() + k * 0.2 / 4294967295.0 - 0.1, 0.0, 1.0);
    }
    else
    {
        v = UniformDraw();
    }
    Value.SetValue(std::clamp(v, Value.GetMinimum(), Value.GetMaximum()));
    m_learning = false;
    ResetTransitionState();
    Value.NotifyChange(false, false, true);
    ApplyValue(true, true);
}

bool ZeMultiParameter::Apply(bool notify, bool force, bool wait)
{
    if (m_learning)
        return false;
    int32_t idle = 0;
    if (!m_applyGuard.compare_exchange_strong(idle, 1, std::memory_order_acq_rel))
        return false;
    GuardRelease release(m_applyGuard);
    if (Mode == kMeter || (!Enabled.IsOn() && !GUIFuncDisabled))
        return false;
    if (IsXYSlave())
    {
        // The X multiparameter drives the pad: this one only gives it its Y.
        Neighbour(-1)->Apply(false, force, wait);
        m_current = GetValue();
    }
    else
    {
        double c;
        if (Mode == kTrigger)
        {
            // Without a switch time the position follows the value at once.
            if (SwitchTime.GetValue() <= kEqual)
                m_switchPosition = GetValue();
            c = m_switchPosition;
        }
        else if (Mode == kSwitch)
        {
            c = SwitchTime.GetValue() > kEqual ? m_switchPosition : GetValue();
        }
        else
        {
            const double v = GetValue();
            if (force || std::fabs(m_current - v) < kEqual || Speed.GetValue() <= kEqual)
                m_current = v;
            c = m_current;
        }
        c = Quantise(c);
        if (m_owner == nullptr)
            return false;
        // The audio thread holds the plug-in lock already (it is recursive); other threads wait.
        // Without waiting a busy lock keeps the value for the next block.
        TryOrWait plugin(m_owner->GetPluginLock(), wait);
        TryOrWait object(m_lock, wait && plugin.IsHeld());
        if (!plugin.IsHeld() || !object.IsHeld())
        {
            if (wait)
                throw ZeException("", "Could not acquire lock.", ZeErrorCode::General);
            m_retry.store(true, std::memory_order_relaxed);
            return false;
        }
        m_retry.store(false, std::memory_order_relaxed);
        PushThroughLinks(c, wait);
    }
    if (notify)
        Value.NotifyChange(false, true, false);
    // The controls that show the value hear of it: inside a block the post is handed over without a
    // lock; a host thread outside a block (no waiting) leaves it to the next block's walk.
    if (wait || ZeAudioThreadScope::IsActive())
        Value.PostChangeEvent();
    // Dependents settle after this one; on the audio thread only when the list is free. The count
    // spares the lock when there are none (the usual case).
    if (m_dependentCount.load(std::memory_order_acquire) == 0)
        return true;
    std::shared_lock lock(m_dependentsLock, std::defer_lock);
    if (wait)
        lock.lock();
    else if (!lock.try_lock())
        return true;
    for (int32_t index : m_dependents)
        if (ZeMultiParameter* dependent =
                m_owner != nullptr ? ZePluginModulation(*m_owner).GetMultiParameter(index) : nullptr)
            dependent->Apply(false, false, wait);
    return true;
}

void ZeMultiParameter::ComputeXYWeights(int32_t count, double x, double y, double exponent, double* w) noexcept
{
    if (count == 4)
    {
        w[0] = (1.0 - x) * (1.0 - y);
        w[1] = x * (1.0 - y);
        w[2] = (1.0 - x) * y;
        w[3] = x * y;
        return;
    }
    constexpr double kPi = 3.14159265358979323846;
    const double a0 = count == 3 ? -kPi / 2.0 : 0.0;
    const double s = count == 3 ? -2.0 * kPi / 3.0 : 2.0 * kPi / count;
    double sum = 0.0;
    for (int32_t k = 0; k < count; ++k)
    {
        const double a = a0 + k * s;
        const double dx = x - (1.0 + std::cos(a)) / 2.0;
        const double dy = y - (1.0 + std::sin(a)) / 2.0;
        const double d = std::max(ZeDistancePower(std::sqrt(dx * dx + dy * dy), exponent), 1e-10);
        w[k] = 1.0 / d;
        sum += w[k];
    }
    const double scale = 1.0 / std::max(1e-10, sum);
    for (int32_t k = 0; k < count; ++k)
        w[k] *= scale;
}

double ZeMultiParameter::GetBankValue(ZeMultiParameterLink& link, int32_t i, double f, int32_t r) noexcept
{
    const int32_t b = std::clamp(BankCount, 1, ZeMultiParameterLink::kBankValues);
    const bool interpolate =
        link.m_interpolate &&
        !(GUIAllowSteppedContinous && !(m_owner != nullptr && m_owner->GetDeviceView().deviceContinuous) &&
          StepCount.GetValue() < 2);
    const auto at = [&](int32_t k)
    { return link.m_bankValues[std::clamp(k, 0, ZeMultiParameterLink::kBankValues - 1)]; };
    double t;
    if (CyclicMode)
    {
        const auto wrap = [b](int32_t k) { return ((k % b) + b) % b; };
        t = interpolate ? at(wrap(i)) + f * (at(wrap(i + 1)) - at(wrap(i))) : at(wrap(r));
    }
    else
    {
        t = interpolate ? at(i) + (f != 0.0 ? f * (at(i + 1) - at(i)) : 0.0) : at(r);
    }
    if (BankValuePower != 1.0)
        t = std::pow(t, BankValuePower);
    return link.Shape(t);
}

double ZeMultiParameter::GetBankValueAt(ZeMultiParameterLink& link, double x) noexcept
{
    const int32_t n = CyclicMode ? BankCount : BankCount - 1;
    const double p = n * x;
    const int32_t i = static_cast<int32_t>(p);
    return GetBankValue(link, i, p - i, static_cast<int32_t>(std::nearbyint(p)));
}

double ZeMultiParameter::MapThroughFirstLink(double x) noexcept
{
    if (Mode == kBanks || m_links.empty())
        return x;
    ZeParameterLink& first = *m_links.front();
    const double d = first.Shape(x);
    return ApplyRangeMode(2.0 * d - 1.0, first.m_value.GetValue(), first.m_maxValue.GetValue(),
                          first.m_range.GetValue(), first.m_rangeMode, first.m_invert ? 1 : 0);
}

bool ZeMultiParameter::ComputeValueFromLinks(double& value)
{
    ZeLockGuard guard(m_lock, true, 1);
    // Only "Normal" and "Switch" values map onto their targets one to one (a trigger fires, banks
    // blend, a meter already follows its target).
    if ((Mode != kNormal && Mode != kSwitch) || m_links.empty() || !m_links.front()->m_enabled || m_owner == nullptr)
        return false;
    const ZeAudioPluginBase::Parameter* record = m_owner->GetRecord(m_links.front()->GetTargetIndex());
    if (record == nullptr || record->parameter == nullptr)
        return false;
    const double target = record->parameter->GetNormalisedValue();
    // A stepped target shows the step nearest to what the value maps to: a value inside the
    // target's own step stays.
    const int32_t steps = record->parameter->GetStepCount();
    double mapped = MapThroughFirstLink(GetValue());
    if (steps >= 2)
        mapped = std::nearbyint(mapped * (steps - 1)) / (steps - 1);
    if (std::fabs(mapped - target) <= 1e-6)
        return false;
    // The link's mapping rises or falls over the whole range (the range modes, an inverted link):
    // halve the interval towards the target.
    const double minimum = Value.GetMinimum();
    const double maximum = Value.GetMaximum();
    double low = minimum;
    double high = maximum;
    const bool rising = MapThroughFirstLink(maximum) >= MapThroughFirstLink(minimum);
    for (int32_t i = 0; i < 60 && high - low > kEqual; ++i)
    {
        const double mid = 0.5 * (low + high);
        if ((MapThroughFirstLink(mid) < target) == rising)
            low = mid;
        else
            high = mid;
    }
    value = std::clamp(0.5 * (low + high), minimum, maximum);
    return true;
}

void ZeMultiParameter::PushThroughLinks(double c, bool refresh)
{
    ZeAudioPlugin* plugin = m_owner;
    if (Mode == kBanks && UsesBankNames())
    {
        const int32_t count = std::clamp(BankCount, 1, ZeMultiParameterLink::kBankValues);
        double weights[ZeMultiParameterLink::kBankValues];
        ComputeXYWeights(count, GetValue(), 1.0 - Neighbour(1)->GetValue(), XYRatioPower, weights);
        for (const std::unique_ptr<ZeParameterLink>& base : m_links)
        {
            if (!base->m_enabled)
                continue;
            auto& link = static_cast<ZeMultiParameterLink&>(*base);
            double t = 0.0;
            for (int32_t k = 0; k < count; ++k)
                t += weights[k] * link.m_bankValues[k];
            if (BankValuePower != 1.0)
                t = std::pow(t, BankValuePower);
            link.ApplyTo(link.Shape(t));
        }
        return;
    }
    if (Mode == kBanks)
    {
        const int32_t m = CyclicMode ? BankCount : BankCount - 1;
        const double p = m * c;
        const int32_t i = static_cast<int32_t>(p);
        const int32_t r = static_cast<int32_t>(std::nearbyint(p));
        for (const std::unique_ptr<ZeParameterLink>& base : m_links)
            if (base->m_enabled)
            {
                auto& link = static_cast<ZeMultiParameterLink&>(*base);
                link.ApplyTo(GetBankValue(link, i, p - i, r));
            }
        return;
    }
    if (Mode == kTrigger && Randomizer)
    {
        const double previous = m_previousTrigger;
        m_previousTrigger = c;
        // Only a press (rising through 0.5) sends, and never while undo, redo or a load runs.
        const bool restoring = ZeAudioPluginBase::s_globalUndoSuspension.load() > 0 ||
                               (plugin != nullptr && plugin->GetRoot().m_automationDepth.load() > 0);
        if (restoring || previous > 0.5 || !(c > 0.5))
            return;
    }
    // The GUI thread's pushes refresh the records first; the block walk reads the records handed
    // over last, or the links themselves while the records are of another list (a list changed
    // since the last refresh).
    if (refresh)
        PublishMappings();
    const std::vector<ZeLinkMapping>& records = m_mappings.Acquire();
    const bool current = !m_mappingsStale.load(std::memory_order_acquire) && ZeLinkMappingsMatch(records, m_links);
    const size_t count = m_links.size();
    const auto mappingAt = [&](size_t i) noexcept { return current ? records[i] : ZeLinkMapping::From(m_links, i); };
    for (size_t i = 0; i < count; ++i)
        if (const ZeLinkMapping mapping = mappingAt(i); mapping.enabled && mapping.expression)
            mapping.link->m_expression.FillVariables(plugin, &m_links);
    const bool randomizer = Mode == kTrigger && Randomizer;
    const ZeMultiParameterList* list = randomizer && plugin != nullptr ? plugin->GetMultiParameters() : nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const ZeLinkMapping mapping = mappingAt(i);
        if (!mapping.enabled)
            continue;
        double d = c;
        if (randomizer)
        {
            if (list != nullptr && list->m_isLocked && list->m_isLocked(mapping.targetIndex))
                continue;
            d = UniformDraw();
        }
        // The target takes the value as ZeParameterLink::ApplyTo sets it.
        ZeAudioPluginBase::Parameter* record = plugin != nullptr ? plugin->GetRecord(mapping.targetIndex) : nullptr;
        const double t = mapping.Map(d);
        if (record != nullptr && record->parameter != nullptr && record->parameter->SetNormalizedValue(t))
            record->parameter->ApplyNormalizedValue(record->parameter->GetNormalisedValue());
    }
}

bool ZeMultiParameter::RefreshMappings()
{
    if (!m_lock.TryLockInline())
        return false;
    const bool handed = PublishMappings();
    m_lock.UnlockInline();
    return handed;
}

bool ZeMultiParameter::PublishMappings()
{
    // Cleared first: a range applied while the records are built marks them old again.
    m_mappingsStale.store(false, std::memory_order_release);
    ZeBuildLinkMappings(m_links, m_mappingScratch);
    return m_mappings.Publish(m_mappingScratch);
}

// [SECTION] banks ---------------------------------------------------------------------------------------

void ZeMultiParameter::SelectBank(int32_t bank)
{
    const int32_t divisor = CyclicMode ? BankCount : BankCount - 1;
    double p = divisor > 0 ? static_cast<double>(bank) / divisor : 0.0;
    p = std::max(std::min(p, Value.GetMaximum()), Value.GetMinimum());
    Value.SetValue(p);
    if (std::fabs(m_current - p) >= kEqual)
        m_current = p;
    ApplyValue(false, false);
}

void ZeMultiParameter::SaveBank(int32_t bank)
{
    if (bank < 0 || bank >= ZeMultiParameterLink::kBankValues)
        return;
    for (const std::unique_ptr<ZeParameterLink>& base : m_links)
    {
        auto& link = static_cast<ZeMultiParameterLink&>(*base);
        const ZeAudioPluginBase::Parameter* record =
            m_owner != nullptr ? m_owner->GetRecord(link.GetTargetIndex()) : nullptr;
        link.m_bankValues[bank] =
            record != nullptr && record->parameter != nullptr ? record->parameter->GetNormalisedValue() : 0.0;
    }
}

// [SECTION] value texts -----------------------------------------------------------------------------------

namespace
{
// Releases a text guard on every way out.
struct TextGuard
{
    std::atomic<int32_t>& guard;
    bool held;
    explicit TextGuard(std::atomic<int32_t>& g) noexcept
        : guard(g)
    {
        int32_t idle = 0;
        held = guard.compare_exchange_strong(idle, 1);
    }
    ~TextGuard()
    {
        if (held)
            guard.store(0);
    }
    TextGuard(const TextGuard&) = delete;
    TextGuard& operator=(const TextGuard&) = delete;
};

bool BeginsNumber(const ZeString& text) noexcept
{
    if (text.IsEmpty())
        return false;
    const char16_t c = text[0];
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
}

ZeString NumberText(double v)
{
    const double a = std::fabs(v);
    if (a >= 1000.0)
        return ZeString::FromInteger(static_cast<int64_t>(std::nearbyint(v)));
    return ZeString::FromDouble(v, a >= 100.0 ? 1 : 2);
}

// The unit of a bank name: what follows its leading run of digits, signs and points.
ZeString UnitOf(const ZeString& name)
{
    int32_t p = 0;
    while (p < name.Length() &&
           ((name[p] >= u'0' && name[p] <= u'9') || name[p] == u'+' || name[p] == u'-' || name[p] == u'.'))
        ++p;
    return name.Mid(p, name.Length() - p);
}
} // namespace

bool ZeMultiParameter::PrepareValueModeExpression()
{
    if (ValueMode != kExpressionValueMode)
        return false;
    m_valueModeExpression.SetTemplate(VMExpression);
    m_valueModeExpression.Parse();
    m_valueModeExpression.SetTextToValue(VMExpressionToValue);
    m_valueModeExpression.CompileTextToValue();
    return true;
}

void ZeMultiParameter::RegisterExpressionDependencies()
{
    if (m_owner == nullptr)
        return;
    const ZeMultiParameterList* list = m_owner->GetMultiParameters();
    for (const std::unique_ptr<ZeParameterLink>& link : m_links)
    {
        if (!link->m_enabled)
            continue;
        // A link that drives another multiparameter's value makes this one follow that one too.
        const ZeAudioPluginBase::Parameter* record = m_owner->GetRecord(link->GetTargetIndex());
        const int32_t target = list != nullptr && record != nullptr ? list->FindItemOwning(record->parameter) : -1;
        link->m_expression.RegisterDependencies(*m_owner, m_index, target);
    }
    if (PrepareValueModeExpression())
        m_valueModeExpression.RegisterDependencies(*m_owner, m_index);
}

ZeString ZeMultiParameter::GetValueText(double x)
{
    if ((MinIsOff && x <= kEqual) || (MaxIsOff && x + kEqual >= 1.0) || (OriginIsOff && std::fabs(Origin - x) < kEqual))
        return ZeString("Off");
    TextGuard guard(m_textGuard);
    if (!guard.held)
        return FormatRatioAsPercent(x);
    const int32_t s = StepCount.GetValue();
    if (!IsSteppingContinuous() && s >= 2)
        x = std::nearbyint((s - 1) * x) / (s - 1);
    const int32_t b = std::max(1, BankCount);
    const int32_t p = CyclicMode ? b : b - 1;
    const auto wrap = [b](int32_t k) { return ((k % b) + b) % b; };
    if (Mode == kBanks && ValueMode >= 3 && ValueMode <= 8)
    {
        switch (ValueMode)
        {
        case 3: return GetBankName(wrap(std::max(static_cast<int32_t>(std::nearbyint(p * x)), 0)));
        case 4:
        {
            const double h = p * x;
            int32_t i = static_cast<int32_t>(h);
            double f = h - i;
            if (f > 0.999)
            {
                f = 0.0;
                ++i;
            }
            const ZeString a = i < 0 ? ZeString() : GetBankName(wrap(i));
            if (f < 0.001)
                return a;
            ZeString text = ZeString::FromInteger(static_cast<int64_t>(std::nearbyint(100.0 - 100.0 * f)));
            text.Append(ZeString("% "));
            text.Append(a);
            text.Append(ZeString(", "));
            text.Append(ZeString::FromInteger(static_cast<int64_t>(std::nearbyint(100.0 * f))));
            text.Append(ZeString("% "));
            text.Append(GetBankName(wrap(i + 1)));
            return text;
        }
        case 5:
        case 6:
        {
            const bool usable = !GUIAllowSteppedContinous ||
                                (m_owner != nullptr && m_owner->GetDeviceView().deviceContinuous) || s >= 2;
            const double h = p * x;
            const int32_t i = std::max(std::min(static_cast<int32_t>(h), b - 1), 0);
            const double f = h - i;
            const ZeString a = GetBankName(wrap(i));
            const ZeString c = GetBankName(wrap(i + 1));
            if (usable && BeginsNumber(a) && BeginsNumber(c))
            {
                const double av = a.ToDouble();
                const double cv = c.ToDouble();
                const double v = ValueMode == 5
                                     ? av + f * (cv - av)
                                     : std::max(av, 1e-10) * std::pow(std::max(cv, 1e-10) / std::max(av, 1e-10), f);
                ZeString text;
                if (v > 1e-4 && (a[0] == u'+' || c[0] == u'+'))
                    text.AppendChar(u'+');
                text.Append(NumberText(v));
                text.Append(UnitOf(a));
                return text;
            }
            return GetBankName(wrap(std::max(static_cast<int32_t>(std::nearbyint(p * x)), 0)));
        }
        case 7: return ZeString::FromDouble(p * x + 1.0, 2);
        default:
        {
            const double j = p * x;
            ZeString text = ZeString::FromDouble(j + 1.0, 2);
            text.AppendChar(u' ');
            text.Append(GetBankName(wrap(std::max(static_cast<int32_t>(std::nearbyint(j)), 0))));
            return text;
        }
        }
    }
    if (ValueMode == 1)
        return FormatRatioAsSignedPercent(2.0 * x - 1.0);
    if (PrepareValueModeExpression())
        return m_valueModeExpression.Render(m_owner, &m_links, x);
    if (ValueMode == 2 && !m_links.empty() && m_owner != nullptr)
    {
        double v = x;
        if (Mode == kBanks)
            v = GetBankValueAt(*GetBankLink(0), x);
        else
            v = MapThroughFirstLink(x);
        const ZeAudioPluginBase::Parameter* record = m_owner->GetRecord(m_links.front()->GetTargetIndex());
        return record != nullptr && record->parameter != nullptr ? record->parameter->GetValueTextAt(v) : ZeString();
    }
    return FormatRatioAsPercent(x);
}

double ZeMultiParameter::GetValueFromText(const ZeString& text)
{
    TextGuard guard(m_valueGuard);
    if (!guard.held)
        return 0.0;
    const int32_t b = std::max(1, BankCount);
    const int32_t p = std::max(1, CyclicMode ? b : b - 1);
    if (Mode == kBanks && ValueMode == 2 && !m_links.empty() && m_owner != nullptr)
    {
        // The first link's target value for the text, before the link's shape, found between the
        // first neighbouring pair of banks whose values hold it.
        ZeMultiParameterLink& link = *GetBankLink(0);
        double f = m_owner->ParameterTextToValue(link.GetTargetIndex(), text);
        if (link.m_shapeEnabled)
            f = ZeEnvelopeFunction::FindInverse(f, 0.0, 1.0, link.m_shapeFunction, kEqual, kEqual);
        for (int32_t j = 1; j < std::min(b, ZeMultiParameterLink::kBankValues); ++j)
        {
            const double a = link.m_bankValues[j - 1];
            const double c = link.m_bankValues[j];
            if (f < std::min(a, c) - kEqual || f > std::max(a, c) + kEqual)
                continue;
            const double t = std::fabs(c - a) < kEqual ? 0.0 : (f - a) / (c - a);
            return std::clamp((j - 1 + t) / p, 0.0, 1.0);
        }
    }
    if (Mode == kBanks && ValueMode >= 3 && ValueMode <= 8)
    {
        if (ValueMode == 3)
        {
            // The bank whose name scores highest against the text (the framework's text
            // similarity score); the first of equal scores, bank 0 when none scores above 0.
            int32_t best = 0;
            int32_t bestScore = 0;
            for (int32_t i = 0; i < b; ++i)
            {
                const int32_t score = ZeTextMatchScore(GetBankName(i), text);
                if (score > bestScore)
                {
                    best = i;
                    bestScore = score;
                }
            }
            return static_cast<double>(best) / p;
        }
        if (ValueMode == 5 || ValueMode == 6)
        {
            const double n = text.ToDouble();
            for (int32_t i = 0; i + 1 < b; ++i)
            {
                const double a = GetBankName(i).ToDouble();
                const double c = GetBankName(i + 1).ToDouble();
                double l;
                if (ValueMode == 5)
                    l = std::fabs(c - a) < 1e-8 ? a : (n - a) / (c - a);
                else
                    l = std::log(std::max(n, 1e-10) / std::max(a, 1e-10)) /
                        std::log(std::max(c, 1e-10) / std::max(a, 1e-10));
                if (l >= -kEqual && l <= 1.0 + kEqual)
                    return std::clamp((i + l) / p, 0.0, 1.0);
            }
        }
        else if (ValueMode == 4 || ValueMode == 7 || ValueMode == 8)
        {
            return std::clamp((text.ToDouble() - 1.0) / p, 0.0, 1.0);
        }
    }
    if (ValueMode == 1)
        return text.ToDouble() * 0.005 + 0.5;
    if (PrepareValueModeExpression())
        return m_valueModeExpression.TextToValue(m_owner, &m_links, text);
    if (ValueMode == 2 && !m_links.empty() && m_owner != nullptr)
    {
        const double f = m_owner->ParameterTextToValue(m_links.front()->GetTargetIndex(), text);
        double low = 0.0;
        double high = 1.0;
        double g = MapThroughFirstLink(0.0);
        if (std::fabs(g - f) <= kEqual)
            return 0.0;
        const bool rising = f > g;
        for (int32_t guardSteps = 0; guardSteps < 200 && std::fabs(g - f) > kEqual; ++guardSteps)
        {
            const double mid = (low + high) / 2.0;
            if (low >= high - kEqual)
                break;
            const double m = MapThroughFirstLink(mid);
            if ((m > f) != rising)
            {
                low = mid;
                g = m;
            }
            else
            {
                high = mid;
            }
        }
        return low;
    }
    return text.ToDouble() * 0.01;
}
