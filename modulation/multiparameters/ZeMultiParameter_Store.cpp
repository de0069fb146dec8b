// ZeMultiParameter: the stored form of one multiparameter, its links with their bank values, the
// locked store of the list, the preset form and the values of custom plug-in data.
#include "modulation/multiparameters/ZeMultiParameter.h"

#include "core/ZeColor.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kEqual = 1e-10;

ZeHashedString Key(const char* name)
{
    return ZeHashedString(ZeString::FromUTF8(name));
}

// On loading, `missing` is the value for a key the element lacks. It has to match what a state
// without that key stands for, or such states load differently.
void Bool(ZeStoreContext& c, const char* key, bool& value, bool missing)
{
    ZeValueParameter::StoreAttribute_Bool(c, ZeString::FromUTF8(key), value, missing);
}

void Int(ZeStoreContext& c, const char* key, int32_t& value, int32_t missing)
{
    ZeValueParameter::StoreAttribute_Int(c, ZeString::FromUTF8(key), value, missing);
}

void Double(ZeStoreContext& c, const char* key, double& value, double missing)
{
    // The limits of ±1e300 are wide enough to leave ordinary values alone. A caller that needs a
    // tighter range applies it afterwards, as Store does for Origin.
    ZeValueParameter::StoreAttribute_Double(c, ZeString::FromUTF8(key), value, missing, -1e300, 1e300);
}

// A text written only when not empty; a missing key reads as empty.
void Text(ZeStoreContext& c, const char* key, ZeString& value)
{
    const ZeHashedString name = Key(key);
    if (c.IsSaving())
    {
        if (!value.IsEmpty())
            c.element->SetAttribute(name, ZeVariant(value));
        return;
    }
    // GetAttribute takes no name: it returns the attribute that the HasAttribute call just before
    // it found. Another lookup between the two would make it read the wrong key.
    value = c.element->HasAttribute(name) ? c.element->GetAttribute().ToString() : ZeString();
}

// Sets what a save normalises only when it changes: the blocks read the settings while a save
// runs, and a save of settings that are in order writes nothing.
template <class T> void Normalise(T& value, const T& normal)
{
    // Written as !(a == b) so that a NaN, which equals nothing, is replaced too.
    if (!(value == normal))
        value = normal;
}

// An enumeration by name; an index outside the table is clamped before it is written, so that a
// saved state always loads back the same. Unknown names read as 0.
void Enum(ZeStoreContext& c, const char* key, int32_t& value, const char* const* names, int32_t count,
          int32_t (*parse)(const ZeString&), bool always)
{
    const ZeHashedString name = Key(key);
    if (c.IsSaving())
    {
        // This corrects the setting itself, not just the written text: with a count of 5, a value
        // of 7 becomes 4 in memory and is saved under the fifth name. It also keeps the index into
        // `names` within the table.
        Normalise(value, std::clamp(value, 0, count - 1));
        // Without `always`, index 0 gets no key, which loads back as 0 all the same.
        if (always || value != 0)
            c.element->SetAttribute(name, ZeVariant(ZeString::FromUTF8(names[value])));
        return;
    }
    value = c.element->HasAttribute(name) ? parse(c.element->GetAttribute().ToString()) : 0;
    value = std::clamp(value, 0, count - 1);
}

void Colour(ZeStoreContext& c, const char* key, uint32_t& value)
{
    const ZeHashedString name = Key(key);
    if (c.IsSaving())
    {
        // A colour without alpha is no colour.
        if ((value >> 24) == 0)
            value = ZeMultiParameter::kDefaultColor;
        // The default colour gets no key, so a state saved with it follows kDefaultColor as it is
        // when the state is loaded.
        if (value != ZeMultiParameter::kDefaultColor)
            c.element->SetAttribute(name, ZeVariant(ZeColor::FromUInt32(value)));
        return;
    }
    value = c.element->HasAttribute(name) ? ZeColor::FromHexString(c.element->GetAttribute().ToString()).ToUInt32()
                                          : ZeMultiParameter::kDefaultColor;
}

void ParameterDouble(ZeStoreContext& c, const char* key, ZeDoubleParameter& p, double missing)
{
    // Works on a copy, so that a save never sets the parameter; only a load goes through SetValue.
    double v = p.GetValue();
    ZeValueParameter::StoreAttribute_Double(c, ZeString::FromUTF8(key), v, missing, p.GetMinimum(), p.GetMaximum());
    if (!c.IsSaving())
        p.SetValue(v);
}

void ParameterSwitch(ZeStoreContext& c, const char* key, ZeSwitchParameter& p)
{
    bool on = p.IsOn();
    Bool(c, key, on, true);
    if (!c.IsSaving())
        p.SetOn(on);
}
} // namespace

// Reads the owner's Mode and BankCount, so on loading the owner's Store has to run first. Outside
// bank mode nothing is read or written, and the link returns to 0.5 in every bank with
// interpolation on, even during a save.
void ZeMultiParameterLink::StoreBanks(ZeStoreContext& context, const ZeMultiParameter& owner)
{
    if (owner.Mode != ZeMultiParameter::kBanks)
    {
        for (double& value : m_bankValues)
            Normalise(value, 0.5);
        Normalise(m_interpolate, true);
        return;
    }
    ZeValueParameter::StoreAttribute_Bool(context, ZeString("Interpolate"), m_interpolate, true);
    const ZeHashedString extRes = Key("ExtRes");
    // Both the member array and the local ones hold kBankValues entries, so the clamp keeps the
    // block sizes and loops below inside them whatever BankCount says.
    const int32_t count = std::clamp(owner.BankCount, 1, kBankValues);
    if (context.IsSaving())
    {
        // Marks the block as doubles. Without the mark a load takes it for floats: four banks are
        // 32 bytes with it and 16 without.
        context.element->SetAttribute(extRes, ZeVariant(true));
        context.element->SetBuffer(m_bankValues, static_cast<int64_t>(sizeof(double)) * count, false);
        return;
    }
    const bool doubles = context.element->HasAttribute(extRes) && context.element->GetAttribute().ToBool();
    // A short block fills what it holds; the rest keeps 0.5. Values are clamped to 0..1.
    double values[kBankValues];
    std::fill(std::begin(values), std::end(values), 0.5);
    if (doubles)
    {
        context.element->GetBuffer(values, static_cast<int64_t>(sizeof(double)) * count, false, 1);
    }
    else
    {
        float narrow[kBankValues];
        for (int32_t i = 0; i < kBankValues; ++i)
            narrow[i] = 0.5f;
        // Floats are read into their own array and widened one by one, since their bytes can't be
        // read directly as doubles.
        context.element->GetBuffer(narrow, static_cast<int64_t>(sizeof(float)) * count, false, 1);
        for (int32_t i = 0; i < count; ++i)
            values[i] = narrow[i];
    }
    // NaN is tested first because std::clamp would let it through: its comparisons with NaN are
    // all false.
    for (int32_t i = 0; i < count; ++i)
        m_bankValues[i] = std::isnan(values[i]) ? 0.5 : std::clamp(values[i], 0.0, 1.0);
}

// Saves or loads the settings of one multiparameter, without its links. The order matters on
// loading: Mode and ValueMode decide which later keys are read, the default has to be in place
// before the value, and BankCount before the bank names. Settings that the current mode doesn't
// use are put back to their defaults, on saving as well.
void ZeMultiParameter::Store(ZeStoreContext& c)
{
    const bool saving = c.IsSaving();
    // The plug-in's layout option: its multiparameters share a row unless they say otherwise.
    const bool sameRowOption = m_owner != nullptr && m_owner->GetEditorOptions().multiParametersSameRow;
    Text(c, "Name", Name);
    ParameterSwitch(c, "GUIEnabled", Enabled);
    Text(c, "Group", Group);
    Text(c, "Info", Info);
    Name.Trim();
    // The '#' test for GUISelectedTab counts from the first character, so outer blanks have to go
    // first: in " #A" the '#' is at position 1 and would pass, in "#A" it is at 0 and doesn't.
    Group.Trim();
    Info.Trim();
    Enum(c, "Mode", Mode, kMultiParameterModeNames, 5, ParseMultiParameterMode, true);
    if (Mode == kTrigger)
    {
        // Written only when on; a missing key loads as off.
        if (!saving || Randomizer)
            Bool(c, "Randomizer", Randomizer, false);
        if (!saving || ActLikeRandomizer)
            Bool(c, "ActLikeRandomizer", ActLikeRandomizer, false);
    }
    else
    {
        Normalise(Randomizer, false);
        Normalise(ActLikeRandomizer, false);
    }
    if (Mode == kBanks)
    {
        Bool(c, "XYPad4Banks", XYPad4Banks, false);
        Double(c, "BankValuePower", BankValuePower, 1.0);
        Double(c, "XYRatioPower", XYRatioPower, 3.0);
    }
    else
    {
        Normalise(XYPad4Banks, false);
        Normalise(BankValuePower, 1.0);
        Normalise(XYRatioPower, 3.0);
    }
    Enum(c, "ValueMode", ValueMode, kValueModeNames, 10, ParseValueMode, true);
    Bool(c, "MinIsOff", MinIsOff, false);
    Bool(c, "MaxIsOff", MaxIsOff, false);
    Bool(c, "OriginIsOff", OriginIsOff, false);
    // The expressions live only in this value mode. In any other they are emptied, in memory too,
    // so switching the mode and saving discards them.
    if (ValueMode == kExpressionValueMode)
    {
        Text(c, "VMExpression", VMExpression);
        Text(c, "VMExpressionToValue", VMExpressionToValue);
    }
    else
    {
        if (!VMExpression.IsEmpty())
            VMExpression = ZeString();
        if (!VMExpressionToValue.IsEmpty())
            VMExpressionToValue = ZeString();
    }
    ParameterDouble(c, "SwitchTime", SwitchTime, 0.0);
    int32_t steps = StepCount.GetValue();
    Int(c, "StepCount", steps, 1);
    if (!saving)
        StepCount.SetValue(steps);
    // The stored default of "Speed" is 0.2, although a new multiparameter starts at 0.
    ParameterDouble(c, "Speed", Speed, 0.2);
    // Has to come before "Value", whose fallback is this default: a state with DefaultValue 0.3
    // and no Value key loads as 0.3.
    double defaultValue = Value.GetDefault();
    ZeValueParameter::StoreAttribute_Double(c, ZeString("DefaultValue"), defaultValue, 0.5, Value.GetMinimum(),
                                            Value.GetMaximum());
    if (!saving)
        Value.SetDefault(defaultValue);
    Double(c, "Origin", Origin, 0.0);
    // The wide limits of Double don't keep Origin within 0..1, so a load does it here, with NaN
    // turned into 0.
    if (!saving)
        Origin = std::isnan(Origin) ? 0.0 : std::clamp(Origin, 0.0, 1.0);
    ParameterDouble(c, "Value", Value, Value.GetDefault());
    const ZeHashedString editorMode2 = Key("GUIEditorMode2");
    // A save always writes GUIEditorMode2. A load tries that key first, then GUIEditorMode, and
    // last the pair GUISize and GUICheckBoxes.
    if (saving || c.element->HasAttribute(editorMode2))
    {
        Enum(c, "GUIEditorMode2", GUIEditorMode, kControlStyleNames, 33, ParseControlStyle, true);
    }
    else if (c.element->HasAttribute(Key("GUIEditorMode")))
    {
        const ZeString legacy = c.element->GetAttribute().ToString();
        // Names starting with "XY" are mapped by hand. Only the first ten characters are compared,
        // ignoring case, so "XY-pad big" with anything after it gives 20 and every other XY name
        // gives 18. The length test protects the two index reads.
        if (legacy.Length() >= 2 && legacy[0] == u'X' && legacy[1] == u'Y')
            GUIEditorMode = legacy.Mid(0, std::min(10, legacy.Length())).EqualsNoCase(ZeString("XY-pad big")) ? 20 : 18;
        else
            GUIEditorMode = ParseControlStyle(legacy);
    }
    else
    {
        bool size = !sameRowOption;
        bool checkBoxes = false;
        Bool(c, "GUISize", size, !sameRowOption);
        Bool(c, "GUICheckBoxes", checkBoxes, false);
        // Check boxes win over size. With neither key present the result is 0 if the plug-in's
        // multiparameters share a row and 1 if not.
        GUIEditorMode = checkBoxes ? 9 : (size ? 1 : 0);
    }
    // Written in every save, because the value a missing key stands for depends on the plug-in's
    // layout option, which may differ where the state is loaded.
    if (saving)
        c.element->SetAttribute(Key("GUISameRow"), ZeVariant(GUISameRow));
    else
        Bool(c, "GUISameRow", GUISameRow, sameRowOption);
    Bool(c, "GUISeparateCollapse", GUISeparateCollapse, false);
    ParameterSwitch(c, "GUIVisible", Visible);
    Bool(c, "GUICollapsed", GUICollapsed, false);
    Bool(c, "GUIResizable", GUIResizable, true);
    Bool(c, "GUIResizableY", GUIResizableY, false);
    Bool(c, "GUIShowName", GUIShowName, true);
    Bool(c, "GUIAllowSteppedContinous", GUIAllowSteppedContinous, false);
    Bool(c, "GUIFineControl", GUIFineControl, false);
    Bool(c, "GUIAdvanced", GUIAdvanced, false);
    UpdateSteps();
    Bool(c, "GUILockable", GUILockable, false);
    Bool(c, "GUIRandomizable", GUIRandomizable, true);
    Bool(c, "GUIFuncDisabled", GUIFuncDisabled, false);
    Bool(c, "MachineLearningEnable", MachineLearningEnable, true);
    Bool(c, "Storable", Storable, true);
    Bool(c, "StorableInPresets", StorableInPresets, true);
    Bool(c, "ControlsMPs", ControlsMPs, false);
    Bool(c, "GenerateDoc", GenerateDoc, true);
    Colour(c, "GUIColor", GUIColor);
    Colour(c, "GUIGroupColor", GUIGroupColor);
    // A tab is remembered for a group with a '#' past its first character ("A#B", "#A#B").
    if (!saving || Group.FindChar(u'#', 1) > 0)
        Int(c, "GUISelectedTab", GUISelectedTab, 0);
    Enum(c, "GUIPanelType", GUIPanelType, kPanelTypeNames, 19, ParsePanelType, false);
    CurrentPreset.Store(c);
    if (Mode == kBanks || Mode == kMeter)
    {
        Int(c, "BankCount", BankCount, 4);
        if (!saving)
            BankCount = std::clamp(BankCount, 1, ZeMultiParameterLink::kBankValues);
        Bool(c, "CyclicMode", CyclicMode, false);
        // Has to follow the loading of BankCount and precede the loop, which indexes both name
        // lists up to BankCount - 1.
        ResizeBankNames();
        for (int32_t k = 0; k < BankCount; ++k)
        {
            // The keys are numbered from 0: two banks use BankName0, BankNameCheck0, BankName1 and
            // BankNameCheck1. Empty names get no key.
            ZeString key("BankName");
            key.Append(ZeString::FromInteger(k));
            ZeString checkKey("BankNameCheck");
            checkKey.Append(ZeString::FromInteger(k));
            Text(c, key.ToUTF8().c_str(), BankName[static_cast<size_t>(k)]);
            Text(c, checkKey.ToUTF8().c_str(), BankNameCheck[static_cast<size_t>(k)]);
        }
    }
    else if (!saving)
    {
        // Only a load drops the names. A save in another mode leaves them in memory but doesn't
        // write them.
        ClearBankNames();
    }
    Bool(c, "ParameterRangesEnabled", ParameterRangesEnabled, true);
    // A missing key reads as on, so a state that has no "Parameter" item is switched off here.
    if (!saving && ParameterRangesEnabled && c.element->FindSubItem(ZeString("Parameter")) == nullptr)
        ParameterRangesEnabled = false;
    if (!saving)
        m_current = GetValue();
}

// The second half of storing, kept apart from Store so that StoreLocked can create the link
// parameters in between. Targets are resolved only once all links are loaded.
void ZeMultiParameter::StoreLinkPass(ZeStoreContext& context)
{
    StoreLinks(context);
    if (!context.IsSaving())
    {
        for (const std::unique_ptr<ZeParameterLink>& link : m_links)
            link->ResolveTarget();
        ResetTransition();
    }
}

void ZeMultiParameter::StoreLocked(ZeStoreContext& context, bool withLinks)
{
    // Saving takes no locks here, and without a plug-in there is no root to lock.
    if (context.IsSaving() || m_owner == nullptr)
    {
        Store(context);
        if (withLinks)
            StoreLinkPass(context);
        return;
    }
    // Held to the end of the method, so the settings, the rebuilt parameters and the links change
    // under one lock. The handlers called below run while it is held.
    ZeLinkOwnerStoreLocks locks(m_owner->GetRoot());
    Store(context);
    if (CreateLinkParametersIfNeeded())
    {
        // Listeners pick up the changed parameter set at once.
        ZePluginEventArgs args{m_owner, 0};
        m_owner->OnClearParametersRequest.ExecuteImmediately(args);
        m_owner->OnRebuildParametersRequest.ExecuteImmediately(args);
    }
    if (withLinks)
        StoreLinkPass(context);
}

// Builds the preset manager on first use. The manager gets a plain pointer to m_presetObject,
// which therefore has to stay alive as long as the manager is used.
ZePresetManager& ZeMultiParameter::GetPresets()
{
    if (!m_presets)
    {
        m_presetObject = std::make_unique<ZeForwardingPresetObject<ZeMultiParameter>>(*this);
        m_presets = std::make_unique<ZePresetManager>();
        ZeString word = m_owner != nullptr ? m_owner->GetName() : ZeString();
        word.Append(ZeString("MultiParameter"));
        m_presets->Setup(m_presetObject.get(), word, nullptr, ZeString());
        // The manager works on the same CurrentPreset record that Store saves and loads.
        m_presets->SetCurrentPresetRecord(&CurrentPreset);
    }
    return *m_presets;
}

bool ZeMultiParameter::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                  const ZeString& proposedName)
{
    // The name dialog proposes the multiparameter's own name and info.
    if (!preset.HasAttribute(Key("info")))
        preset.SetAttribute(Key("info"), ZeVariant(Info));
    ZePresetObject header;
    // A false result ends the save before any data is written to the preset.
    if (!header.SavePreset(preset, presetIndex, parent, alreadyNamed, proposedName.IsEmpty() ? Name : proposedName))
        return false;
    ZeStoreContext context{ZeStoreContext::kSaving, preset.FindOrAddSubItem(ZeString("Data"))};
    StoreLocked(context, true);
    return true;
}

bool ZeMultiParameter::LoadPreset(ZeXMLElement& preset, ZeControl*)
{
    // A preset without its data is damaged: loading it would wipe the multiparameter.
    ZeXMLElement* data = preset.FindSubItem(ZeString("Data"));
    // Checked before the undo guard and the first change, so a throw leaves the multiparameter as
    // it was.
    if (data == nullptr)
        throw ZeException("", "Value doesn't have correct format.", ZeErrorCode::General);
    {
        ZeUndoStoreGuard undo(m_owner);
        // Emptied before the load and flushed after it, so that the flush covers the replacements
        // of this load.
        m_owner->GetSharedState().ClearReplacementLog();
        {
            // Covers loading and applying the value together; the inner block releases it before
            // the plug-in is refreshed and the change is posted.
            ZeLockGuard plugin(m_owner->GetPluginLock(), true, 1);
            ZeStoreContext context{0, data};
            StoreLocked(context, true);
            ApplyValue(true, true);
        }
        m_owner->ActualiseAfterChange();
        PostChange();
        m_owner->FlushParameterReplacementLog(false, ZeString());
    }
    return true;
}

void ZeMultiParameter::SaveValueToElement(ZeXMLElement& element, bool inPreset, int32_t offset)
{
    // Presets and other states have separate switches, so a value can be kept out of one and still
    // be stored in the other.
    if (!(inPreset ? StorableInPresets : Storable))
        return;
    // Keys are plain numbers counted from 1 after the offset: index 2 with offset 100 is stored as
    // "103". Loading builds the same key, so both calls need the same offset.
    element.SetAttribute(ZeHashedString(ZeString::FromInteger(offset + m_index + 1)),
                         ZeVariant(ZeString::FromDouble(Value.GetNormalisedValue(), 10)));
}

void ZeMultiParameter::LoadValueFromElement(ZeXMLElement& element, double* values, bool inPreset, int32_t offset)
{
    // A locked or unstorable multiparameter keeps its value, and its entry in `values` isn't
    // touched either.
    if ((m_lockIndicator != nullptr && *m_lockIndicator) || !(inPreset ? StorableInPresets : Storable))
        return;
    const ZeHashedString key(ZeString::FromInteger(offset + m_index + 1));
    if (element.HasAttribute(key))
    {
        const double v = element.GetAttribute().ToDouble();
        Value.SetValue(std::isnan(v) ? Value.GetDefault() : v);
    }
    else
    {
        // A missing key resets the value to its default instead of keeping the present one.
        Value.SetValue(std::clamp(Value.GetDefault(), Value.GetMinimum(), Value.GetMaximum()));
    }
    // `values` may be null; otherwise it needs at least m_index + 1 entries. It receives the value
    // as the parameter now reports it, not the raw number from the element.
    if (values != nullptr)
        values[m_index] = GetValue();
    // For a trigger that randomises, the value is restored but not applied, so loading a state
    // doesn't set it off.
    if (!(Mode == kTrigger && Randomizer))
        ApplyValue(false, true);
}
