#include "customgui/runtime/ZeCustomGUIControls.h"

#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "customgui/runtime/ZeCustomPluginEditor.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kDisplayRefreshMs = 40;
} // namespace

// [SECTION] display sources --------------------------------------------------------------------------

ZeCustomGUITuner::ZeCustomGUITuner()
{
    single.AssignSettings(&settings);
    poly.AssignSettings(&settings);
}

void ZeCustomGUITuner::SetSampleRate(double rate)
{
    if (rate < 1.0)
        return;
    single.SetSampleRate(rate);
    poly.UpdateNoteFrequencies();
    poly.SetSampleRate(rate);
}

void ZeCustomGUITuner::Feed(const float* samples, int32_t n) noexcept
{
    if (settings.tunerEnabled)
        single.Feed(samples, n);
    if (settings.polyTunerEnabled)
        poly.Process(samples, n);
}

// [SECTION] flag binding -----------------------------------------------------------------------------

ZeCustomGUIFlagBinding::ZeCustomGUIFlagBinding(bool* flag)
    : ZeValueBinding_Bool(false)
    , m_flag(flag)
{
    SetValue(*flag);
}

bool ZeCustomGUIFlagBinding::SetNormalized(double position)
{
    const bool changed = ZeValueBinding_Bool::SetNormalized(position);
    WriteFlag();
    return changed;
}

void ZeCustomGUIFlagBinding::SetValueString(const ZeString& text)
{
    ZeValueBinding_Bool::SetValueString(text);
    WriteFlag();
}

bool ZeCustomGUIFlagBinding::SetText(const ZeString& text)
{
    const bool changed = ZeValueBinding_Bool::SetText(text);
    WriteFlag();
    return changed;
}

bool ZeCustomGUIFlagBinding::ResetToDefault()
{
    const bool changed = ZeValueBinding_Bool::ResetToDefault();
    WriteFlag();
    return changed;
}

void ZeCustomGUIFlagBinding::WriteFlag()
{
    *m_flag = GetValue();
}

ZeCustomGUILockBinding::ZeCustomGUILockBinding(bool* flag, ZeMultiParameter* multiParameter)
    : ZeCustomGUIFlagBinding(flag)
    , m_multiParameter(multiParameter)
{
}

double ZeCustomGUILockBinding::GetNormalized()
{
    SetValue(*m_flag);
    return ZeCustomGUIFlagBinding::GetNormalized();
}

void ZeCustomGUILockBinding::WriteFlag()
{
    // The flag only shows the lock: a change asks the parameter lock, which sets the flag.
    if (GetValue() != *m_flag)
        ZeMultiParameterControls::ToggleLock(*m_multiParameter);
    SetValue(*m_flag);
}

// [SECTION] note button ------------------------------------------------------------------------------

ZeCustomGUINoteButton::ZeCustomGUINoteButton(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin, int8_t note,
                                             std::unique_ptr<ZeValueBinding> press)
    : ZeTemplateButton(parent, press.release(), id, true)
    , m_plugin(plugin)
    , m_note(note)
{
    toggleOnPress = true;
    toggleBackOnRelease = true;
    // Whoever plays the note (the button, a keyboard, the host), the button lights up for the
    // flash's 100 ms.
    flashValue = note;
    if (plugin != nullptr)
        plugin->GetNotePlayedEvent().AddHandler(this, [this](ZePluginEventArgs& args) { OnValueEvent(args.value); });
}

void ZeCustomGUINoteButton::OnNoteControl(ZePoint point)
{
    if (m_plugin == nullptr)
        return;
    const bool on = binding->GetNormalized() >= 0.5;
    // The upper edge plays loudest.
    const int32_t h = size.height;
    const double velocity = std::clamp(static_cast<double>(h - point.y) / std::max(h, 1), 0.0, 1.0);
    m_plugin->PlayEditorNote(m_note, on, velocity);
}

int32_t ZeCustomGUINoteButton::OnMessage(ZeControlMessage& message)
{
    // Held down the value is 1 and the note sounds; the release ends it, wherever the pointer is.
    if (message.code == ZeControlMessage::LeftDown || message.code == ZeControlMessage::LeftUp)
    {
        const bool down = message.code == ZeControlMessage::LeftDown;
        const ZePoint point = ToControl(message);
        if (binding->SetNormalized(down ? 1.0 : 0.0))
        {
            FireChangeEvent();
            Invalidate();
            try
            {
                OnNoteControl(point);
            }
            catch (const ZeException& error)
            {
                ShowErrorBox(this, ZeContentPtr(error.GetMessage(), 24), ZeString());
            }
        }
        if (down)
            FireClick(point);
        return 1;
    }
    return ZeTemplateButton::OnMessage(message);
}

// [SECTION] trigger button --------------------------------------------------------------------------

ZeCustomGUITriggerButton::ZeCustomGUITriggerButton(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin,
                                                   int32_t index, std::unique_ptr<ZeValueBinding> press)
    : ZeTemplateButton(parent, press.release(), id, true)
    , m_plugin(plugin)
    , m_index(index)
{
}

int32_t ZeCustomGUITriggerButton::OnMessage(ZeControlMessage& message)
{
    if (message.code != ZeControlMessage::LeftDown && message.code != ZeControlMessage::LeftUp)
        return ZeTemplateButton::OnMessage(message);
    const bool down = message.code == ZeControlMessage::LeftDown;
    const ZePoint point = ToControl(message);
    // A transparent part of the button belongs to the control under it.
    if (down && !IsOpaqueAt(point))
        return ZeTemplateButton::OnMessage(message);
    const bool changed = binding->SetNormalized(down ? 1.0 : 0.0);
    ZeMultiParameter* mp = m_plugin != nullptr ? ZePluginModulation(*m_plugin).GetMultiParameter(m_index) : nullptr;
    if (mp != nullptr && down)
        mp->SetValue(1.0);
    else if (mp != nullptr && changed && mp->GetValue() >= 0.5 && mp->SwitchTime.GetValue() <= 1e-10)
        mp->SetValue(0.0);
    if (changed)
    {
        FireChangeEvent();
        Invalidate();
    }
    if (down)
        FireClick(point);
    return 1;
}

// [SECTION] set control ------------------------------------------------------------------------------

ZeParameterSetTarget::ZeParameterSetTarget(ZeParameter* parameter)
    : ZeValueSetBindingTarget(parameter != nullptr ? parameter->GetBinding() : nullptr)
    , m_parameter(parameter)
{
}

void ZeParameterSetTarget::NotifyChange(bool recompute, bool fireSecond, bool queue)
{
    if (m_parameter != nullptr)
        m_parameter->NotifyChange(recompute, fireSecond, queue);
}

ZeCustomGUISetControl::ZeCustomGUISetControl(ZeControl* parent, const ZeString& id, ZeParameter* parameter)
    : ZeValueSetButton(parent, id, nullptr)
    , m_target(parameter)
{
    target = &m_target;
}

// [SECTION] action button ---------------------------------------------------------------------------

ZeCustomGUIActionButton::ZeCustomGUIActionButton(ZeControl* parent, ZeValueBinding* binding, const ZeString& id,
                                                 bool ownsBinding, ZeCustomGUIAction action)
    : ZeTemplateButton(parent, binding, id, ownsBinding)
    , action(action)
{
}

// [SECTION] preset control ---------------------------------------------------------------------------

ZeCustomPluginPresetControl::ZeCustomPluginPresetControl(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin)
    : ZeTemplateTextButton(parent, nullptr, id)
    , m_plugin(plugin)
{
}

void ZeCustomPluginPresetControl::LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap)
{
    ZeTemplateTextButton::LoadTemplate(element, imageMap);
    const ZeString name = element.GetAttributeString(ZeHashedString("presetid"), ZeString());
    m_presetIndex = ZeCustomPlugin::FindPresetIDOf(*m_plugin, name);
    text = GetPresetText();
}

ZeString ZeCustomPluginPresetControl::GetPresetText() const
{
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(*m_plugin);
    if (m_presetIndex < 0 || m_presetIndex >= custom.presetIDs.Count())
        return ZeString();
    return custom.GetPresetText(*custom.presetIDs[m_presetIndex]);
}

bool ZeCustomPluginPresetControl::PaintStandardLook(ZeDrawer& drawer)
{
    // The text follows the current preset, which loads, steps and A/B switches change.
    text = GetPresetText();
    return ZeTemplateTextButton::PaintStandardLook(drawer);
}

void ZeCustomPluginPresetControl::Click(ZePoint point)
{
    ZeTemplateTextButton::Click(point);
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(*m_plugin);
    if (m_presetIndex < 0 || m_presetIndex >= custom.presetIDs.Count())
        return;
    ZeCustomPluginPresetID& presetID = *custom.presetIDs[m_presetIndex];
    const uint8_t modifiers = GetModifierKeys();
    try
    {
        if ((modifiers & kModifierAlt) != 0)
        {
            custom.RandomizePresetID(*m_plugin, presetID, (modifiers & kModifierControl) != 0);
            return;
        }
        // The presets window of the preset ID; a second click closes it.
        ZeCustomPluginEditor::Of(custom).ShowPresetsWindow(*m_plugin, this, presetID);
    }
    catch (const ZeException& error)
    {
        ShowErrorBox(this, ZeContentPtr(error.GetMessage(), 24), ZeString());
    }
}

// [SECTION] analyzer and tuner displays ---------------------------------------------------------------

ZeCustomGUIAnalyzerDisplay::ZeCustomGUIAnalyzerDisplay(ZeControl* parent, const ZeString& id,
                                                       std::shared_ptr<ZeCustomGUIAnalyzer> analyzer)
    : ZeControl(parent, id)
    , m_analyzer(std::move(analyzer))
{
    controlType = 1;
    minimalClientSize = ZeSize{100, 50};
    Start(kDisplayRefreshMs);
}

void ZeCustomGUIAnalyzerDisplay::PaintContents(ZeDrawer& drawer)
{
    const int32_t w = size.width;
    const int32_t h = size.height;
    if (w <= 1 || h <= 1 || m_analyzer == nullptr)
        return;
    constexpr int32_t kPoints = ZeSpectrumAnalyzer::kPoints;
    const ZeSpectralAnalyzer& s = m_analyzer->settings;
    if (!s.Enabled)
        return;
    ZeSpectrumAnalyzer& engine = m_analyzer->engine;
    s.ApplyLiveSettings(engine);
    struct Curve
    {
        float points[kPoints];
        ZeColor color;
        float maximum;
    };
    // At most five graphs of two channels, built first so that they can be normalised together.
    std::vector<Curve> curves;
    curves.reserve(10);
    const int32_t channels = engine.UsesExtraGraphs() ? 2 : 1;
    ZeDisplayShaping shaping;
    shaping.slope = &s.Slope;
    if (!s.Normalize)
        shaping.gain = &s.Gain;
    for (int32_t k = 0; k < 5; ++k)
    {
        if (!s.GraphEnabled[k])
            continue;
        const ZeAnalyzerGraphStyle& style = s.GraphStyles[k];
        for (int32_t c = 0; c < channels; ++c)
        {
            Curve& curve = curves.emplace_back();
            if (!engine.GetDisplaySpectrum(c, curve.points, k))
            {
                curves.pop_back();
                continue;
            }
            ZeSpectrumAnalyzer::ShapeDisplayCurve(curve.points, shaping);
            curve.maximum = *std::max_element(curve.points, curve.points + kPoints);
            const uint32_t setting = c == 0 ? style.Color0 : style.Color1;
            curve.color = (setting >> 24) != 0 ? ZeColor::FromUInt32(setting) : color;
            const double opacity = std::clamp(m_analyzer->alpha * style.Fill, 0.0, 1.0);
            curve.color.a = static_cast<uint8_t>(std::lround(opacity * 255.0));
        }
    }
    float shared = 0.0f;
    for (const Curve& curve : curves)
        shared = std::max(shared, curve.maximum);
    for (Curve& curve : curves)
    {
        // Normalisation brings the maximum (the shared one with global normalisation) to 0 dB.
        const float maximum = s.UsePeakMax ? shared : curve.maximum;
        float scale = 1.0f;
        if (s.Normalize && maximum > 1e-10f && (maximum <= 1.0f || s.NormalizeAbove0))
            scale = 1.0f / maximum;
        // One column per pixel: the loudest display point under it, -90 dB at the bottom, 0 dB at
        // the top.
        for (int32_t x = 0; x < w; ++x)
        {
            const int32_t from = x * kPoints / w;
            const int32_t to = std::max(from + 1, (x + 1) * kPoints / w);
            float peak = 0.0f;
            for (int32_t i = from; i < to; ++i)
                peak = std::max(peak, curve.points[i] * scale);
            const double db = peak > 1e-9f ? 20.0 * std::log10(peak) : -200.0;
            const auto top =
                static_cast<int32_t>(std::lround((1.0 - (std::clamp(db, -90.0, 0.0) + 90.0) / 90.0) * (h - 1)));
            if (top < h - 1 && curve.color.a != 0)
                drawer.FillRectangle(ZeRect{x, top, x, h - 1}, curve.color, BlendMode::AlphaBlend);
        }
    }
}

ZeCustomGUITunerDisplay::ZeCustomGUITunerDisplay(ZeControl* parent, const ZeString& id,
                                                 std::shared_ptr<ZeCustomGUITuner> tuner)
    : ZeTuningDisplay(parent, id, &tuner->poly, &tuner->single)
    , m_tuner(std::move(tuner))
{
    controlType = 1;
    SetSettings(&m_tuner->settings);
    Start(kDisplayRefreshMs);
}
