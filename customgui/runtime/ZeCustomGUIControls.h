// ZeCustomGUIControls: the run-time controls of a custom GUI beyond the template controls (the note
// button, the preset control, the analyzer and tuner displays), the analysis objects behind the
// display sources, and the value binding of a flag that lock and switch buttons use.
#pragma once

#include "bindings/ZeValueBinding_Bool.h"
#include "graphs/tuner/ZePolyTuningDetector.h"
#include "graphs/tuner/ZeTuningDisplay.h"
#include "hosting/multiband/ZeSpectralAnalyzer.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "templates/ZeTemplateButton.h"
#include "templates/ZeTemplateText.h"

#include <cstdint>
#include <memory>

class ZeAudioPlugin;
class ZeCustomPlugin;
class ZeMultiParameter;
class ZeParameter;

/// The analysis of one analyzer display source: the spectrum engine the plug-in's processed output
/// feeds and the analyzer settings a definition stores with the control. Shared by the display
/// source slot (fed under the display lock) and the display control that shows it.
struct ZeCustomGUIAnalyzer
{
    ZeSpectrumAnalyzer engine;
    ZeSpectralAnalyzer settings;
    /// "Alpha": the opacity of the drawn spectrum (0..1).
    double alpha = 0.75;
};

/// The detectors of one tuner display source (single note and strings) with their settings.
struct ZeCustomGUITuner
{
    ZeCustomGUITuner();
    ZeTuningSettings settings;
    ZeTuningPitchDetector single;
    ZePolyTuningDetector poly;
    /// Prepares both detectors for the rate (GUI thread, under the display lock).
    void SetSampleRate(double rate);
    /// One block of the first channel (audio thread): the detectors that are switched on.
    void Feed(const float* samples, int32_t n) noexcept;
};

/// A switch value over a bool that belongs to someone else (a lock flag, the limiter): named
/// "value", two positions; every change is written through to the flag. The flag must outlive the
/// binding. GUI thread.
class ZeCustomGUIFlagBinding : public ZeValueBinding_Bool
{
public:
    explicit ZeCustomGUIFlagBinding(bool* flag);
    bool SetNormalized(double position) override;
    void SetValueString(const ZeString& text) override;
    bool SetText(const ZeString& text) override;
    bool ResetToDefault() override;

protected:
    /// Passes the binding's new value on to the flag.
    virtual void WriteFlag();
    bool* m_flag;
};

/// The value of a "lock" button: the lock flag that the multiparameter shares with those its button
/// also locks. A change locks or unlocks them in the plug-in's parameter lock
/// (ZeMultiParameterControls::ToggleLock), and the value then shows what the lock holds. Borrows the
/// multiparameter, which outlives the custom GUI's controls. GUI thread.
class ZeCustomGUILockBinding final : public ZeCustomGUIFlagBinding
{
public:
    ZeCustomGUILockBinding(bool* flag, ZeMultiParameter* multiParameter);
    /// Follows the flag, which a lock button of the Easy screen may have changed meanwhile.
    double GetNormalized() override;

private:
    void WriteFlag() override;
    ZeMultiParameter* m_multiParameter;
};

/// The "generatenote" button: value 1 while it is held. A press plays the note into the plug-in and
/// a release ends it (OnNoteControl, through PlayEditorNote, which wakes a sleeping plug-in), with
/// the velocity of the pointer's height in the button (1 at the top edge, 0 at the bottom). A note
/// that the plug-in reports as played lights the button for 100 ms. Borrows the plug-in; GUI thread. A refused
/// plug-in lock throws "Could not acquire lock." out of the message handler's note.
class ZeCustomGUINoteButton : public ZeTemplateButton
{
public:
    /// press is the button's own value (the loader's on/off flag), taken over by the button.
    ZeCustomGUINoteButton(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin, int8_t note,
                          std::unique_ptr<ZeValueBinding> press);
    int32_t OnMessage(ZeControlMessage& message) override;
    /// The change of the button's value: plays the note on while the value is 0.5 or more, else
    /// off, with the velocity of the point's height (control coordinates).
    void OnNoteControl(ZePoint point);
    int8_t GetNote() const noexcept { return m_note; }

private:
    ZeAudioPlugin* m_plugin;
    int8_t m_note;
};

/// A "switch" on a multiparameter in Trigger mode: pressed (value 1 of its own binding) while it is
/// held, not the multiparameter's value. A press fires the trigger (the multiparameter goes to 1 and
/// is applied); the release takes it back to 0 unless the multiparameter's switch time does, so that
/// every press is a new rise. Borrows the plug-in; the multiparameter is found by its index at each
/// press. GUI thread.
class ZeCustomGUITriggerButton : public ZeTemplateButton
{
public:
    /// press is the button's own value (the loader's on/off flag), taken over by the button.
    ZeCustomGUITriggerButton(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin, int32_t index,
                             std::unique_ptr<ZeValueBinding> press);
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetMultiParameterIndex() const noexcept { return m_index; }

private:
    ZeAudioPlugin* m_plugin;
    int32_t m_index;
};

/// A value-set target on a plug-in parameter (not owned): the text and the position go through the
/// parameter's binding, and the announcement is the parameter's own change notification (applied
/// to the processing, the edit passed on, OnChange posted).
class ZeParameterSetTarget final : public ZeValueSetBindingTarget
{
public:
    explicit ZeParameterSetTarget(ZeParameter* parameter);
    void NotifyChange(bool recompute, bool fireSecond, bool queue) override;

private:
    ZeParameter* m_parameter;
};

/// The "set" control: a press sets its multiparameter to the element's "value" (or "ratio") and
/// announces the change, through a value-set target of its own on the multiparameter's value
/// parameter (not owned). GUI thread.
class ZeCustomGUISetControl : public ZeValueSetButton
{
public:
    ZeCustomGUISetControl(ZeControl* parent, const ZeString& id, ZeParameter* parameter);

private:
    ZeParameterSetTarget m_target;
};

/// What an action button of the custom plug-in window does (its target names it).
enum class ZeCustomGUIAction : uint8_t
{
    None,
    SlotA,
    SlotB,
    CopyAB,
    Undo,
    Redo,
    Link,
    Mail,
    Random,
    PresetStep,
    Panic,
    Menu,
    Bypass,
    Limiter,
    Oversampling,
    NextGUI,
};

/// A button of an action target: the action, and what it needs (the address of a link or mail
/// action, the preset ID and step of a preset step). The editor runs the action on its click or,
/// for the switches, on its change. GUI thread.
class ZeCustomGUIActionButton : public ZeTemplateButton
{
public:
    ZeCustomGUIActionButton(ZeControl* parent, ZeValueBinding* binding, const ZeString& id, bool ownsBinding,
                            ZeCustomGUIAction action);
    ZeCustomGUIAction action;
    ZeString address;
    /// A "www" or "help" link whose description gives no address: the click opens the plug-in
    /// configuration's web site (1) or help page (2) instead.
    int32_t configurationLink = 0;
    int32_t presetIndex = 0;
    int32_t step = 0;
};

/// The preset control of a custom plug-in: shows the current preset of its preset ID (with the
/// folder in front for the global preset ID when the definition asks for "presetfoldersshow") on a
/// text button. A click opens (or closes) the presets window of the preset ID; with Alt it randomises the
/// preset ID (smart with Ctrl). LoadTemplate also binds the preset ID named by "presetid" and
/// throws "Unknown preset ID." for an unknown name ("No custom plugin loaded." for a plug-in
/// without a custom plug-in). Borrows the plug-in; GUI thread.
class ZeCustomPluginPresetControl : public ZeTemplateTextButton
{
public:
    ZeCustomPluginPresetControl(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin);
    void LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap) override;
    void Click(ZePoint point) override;
    bool PaintStandardLook(ZeDrawer& drawer) override;
    /// The text the control shows now.
    ZeString GetPresetText() const;
    int32_t GetPresetIndex() const noexcept { return m_presetIndex; }

private:
    ZeAudioPlugin* m_plugin;
    int32_t m_presetIndex = 0;
};

/// The analyzer display: the spectra of its analysis as filled curves from 20 Hz to 20 kHz over
/// -90..0 dB, repainted 25 times a second: every graph the settings enable, in graph order, and a
/// second curve of each while the engine analyses two channels (the "Left and right" channel mode
/// or a pair of stages). Each curve takes its graph's colour (Color0, Color1 for the second
/// channel; `color` where the setting has no alpha) at Alpha times its fill opacity, and the
/// settings' tilt, gain and normalisation. Static, without background. Shares the analysis with its
/// display source slot; GUI thread.
class ZeCustomGUIAnalyzerDisplay : public ZeControl, public ZeTimer
{
public:
    ZeCustomGUIAnalyzerDisplay(ZeControl* parent, const ZeString& id, std::shared_ptr<ZeCustomGUIAnalyzer> analyzer);
    void PaintContents(ZeDrawer& drawer) override;
    void OnTimer() override { Invalidate(); }
    const std::shared_ptr<ZeCustomGUIAnalyzer>& GetAnalyzer() const noexcept { return m_analyzer; }
    ZeColor color = ZeColor::FromRGBA(120, 200, 255, 255);

private:
    std::shared_ptr<ZeCustomGUIAnalyzer> m_analyzer;
};

/// The tuner display over the detectors of its display source, which it shares with the slot so
/// that they outlive it; repainted 25 times a second. GUI thread.
class ZeCustomGUITunerDisplay : public ZeTuningDisplay, public ZeTimer
{
public:
    ZeCustomGUITunerDisplay(ZeControl* parent, const ZeString& id, std::shared_ptr<ZeCustomGUITuner> tuner);
    void OnTimer() override { Actualise(); }
    const std::shared_ptr<ZeCustomGUITuner>& GetTuner() const noexcept { return m_tuner; }

private:
    std::shared_ptr<ZeCustomGUITuner> m_tuner;
};
