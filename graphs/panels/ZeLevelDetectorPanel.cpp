// ZeLevelDetectorPanel: building the window, the check boxes, the shape switchers and editors, and the
// side-chain equalizer's editor its maker brings in.
#include "graphs/panels/ZeLevelDetectorPanel.h"

#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSwitcher.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "dsp/dynamics/ZeLevelDetector.h"
#include "dsp/dynamics/ZeSideChainFilter.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeGraphWindows_Internal.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"

#include <algorithm>

namespace
{
// The shape modes' names in the detector's order, for the switchers' bindings.
const char* const* ShapeModeNames()
{
    // The table is built on the first call and lives until the program ends, so both switchers'
    // bindings can keep pointers into it. Its eight entries must match the count that
    // ShapeModeBinding passes on.
    static const char* const names[8] = {ZeLevelDetector::GetShapeModeName(0), ZeLevelDetector::GetShapeModeName(1),
                                         ZeLevelDetector::GetShapeModeName(2), ZeLevelDetector::GetShapeModeName(3),
                                         ZeLevelDetector::GetShapeModeName(4), ZeLevelDetector::GetShapeModeName(5),
                                         ZeLevelDetector::GetShapeModeName(6), ZeLevelDetector::GetShapeModeName(7)};
    return names;
}

// A detector shape mode: one of the eight names, a stored mode out of range clamped and written back,
// and "Fast" (3) as the default that the switcher's reset brings back, whatever mode the window opened with.
class ShapeModeBinding final : public ZeValueBinding_NameList
{
public:
    static constexpr int32_t kDefaultMode = 3;

    explicit ShapeModeBinding(int32_t* mode)
        : ZeValueBinding_NameList(ZeValueRef<int32_t>(mode), ShapeModeNames(), 8)
    {
        // Set in the body because the default is a base-class member, which exists only once the
        // base constructor has run.
        m_default = kDefaultMode;
    }
};

// The framework's text of the key, or the fallback while the key has none.
ZeString HelpText(const char* key, const char* fallback)
{
    ZeString text = ZeFrameworkGlobals::Get().GetText(ZeString::FromUTF8(key));
    return text.IsEmpty() ? ZeString::FromUTF8(fallback) : text;
}

ZePanel* FramedPanel(ZeControl* parent, const char* id, const char* caption)
{
    auto* panel = new ZePanel(parent, ZeString::FromUTF8(id), true);
    panel->SetCaption(ZeString::FromUTF8(caption), 2);
    return panel;
}

// Builds the editor of one custom shape and connects curve, shape and editor. The curve is a
// member of the panel and the shape belongs to the detector; the editor is only given their
// addresses, which is why the panel's destructor has to take the curves out again.
ZeGraphEditor* ShapeEditor(ZeControl* parent, const char* id, const char* caption, ZeEnvelopeCurve& curve,
                           ZeEnvelope& shape, ZeLock* lock)
{
    auto* editor = new ZeGraphEditor(parent, ZeString::FromUTF8(id));
    editor->SetCaption(ZeString::FromUTF8(caption), 2);
    editor->minimalClientSize = ZeSize{200, 200};
    // The shape gets the detector's lock before the curve is attached, so no edit through the
    // curve can come before the lock is in place.
    shape.lock = lock;
    curve.SetEnvelope(&shape, false);
    editor->AddGraph(&curve, true);
    return editor;
}
} // namespace

// Builds the whole window: a left column with the check boxes above the envelope shapes, and the
// side-chain equalizer beside it. The detector, settings and side chain are dereferenced without a
// test, so they must not be null; the parent may be null, and the window then has no owner window.
ZeLevelDetectorPanel::ZeLevelDetectorPanel(ZeControl* parent, const ZeString& windowName, ZeLevelDetector* source,
                                           ZeLevelDetectorSettings* detectorSettings, ZeSideChainFilter* filter,
                                           const ZeSideChainEqualizerEditorHooks& editors)
    : ZeControl(ze::detail::WindowRootFor(parent), windowName)
    , detector(source)
    , settings(detectorSettings)
    , sideChain(filter)
    , equalizerEditors(editors)
{
    InitializeAsWindow(parent ? parent->window : nullptr, ZeString("Advanced settings"));
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    SetHelp(ZeString("<name>Advanced settings</name> contains more esoteric and advanced settings of the level "
                     "detector. These include various kinds of detector signal preprocessing, attack & release "
                     "responses and custom shapes, etc."));

    // The outer layout takes two controls: the frameless left column here and the equalizer's
    // frame near the end.
    auto* base = new ZeLineLayout(this, 0);
    auto* left = new ZePanel(this, ZeString("left"), false);
    base->AddControl(left);

    // The signal level detector's preprocessing flags.
    ZePanel* rms = FramedPanel(left, "RMS", "Signal level detector");
    (new ZeSideLayout(left, 2))->AddControl(rms);
    auto* grid = new ZeLayoutGrid(rms, 2);
    struct Check
    {
        const char* caption;
        const char* id;
        bool* target;
        const char* helpKey;
        const char* fallback;
    };
    // One row per check box. The targets come from two objects: true RMS, true hold and limit
    // level are detector settings, while prefiltering and spectral smoothing belong to the side
    // chain. The number of rows has to stay equal to kChecks, which also sizes the member arrays.
    const Check checks[kChecks] = {
        {"True RMS", "TrueRMS", &settings->trueRMS, "D_TrueRMS",
         "<name>True RMS</name> measures the level as the true root mean square of the signal."},
        {"Psycho-acoustic prefiltering", "DynamicsPsychoAcousticPrefiltering", &sideChain->psychoAcoustic,
         "D_PsychoAcousticPrefiltering",
         "<name>Psycho-acoustic prefiltering</name> weights the detector's signal by the ear's sensitivity."},
        {"True hold", "TrueHold", &settings->trueHold, "D_TrueHold",
         "<name>True hold</name> holds the true peak of the signal for the hold time."},
        {"Spectral smoothing", "ThreePhaseFiltering", &sideChain->threePhase, "D_SpectralSmoothing",
         "<name>Spectral smoothing</name> smooths the detector's signal across phases of its spectrum."},
        {"Limit level", "LimitLevel", &settings->limitLevel, "D_LimitLevel",
         "<name>Limit level</name> keeps the detected level from exceeding the input level."},
    };
    for (int32_t i = 0; i < kChecks; ++i)
    {
        // The table above ends with the constructor, so the target's address is copied to a
        // member, where the change handler can still find it later.
        m_checkTargets[i] = checks[i].target;
        // The check box works on a byte and the setting is a bool, so the state is copied into the
        // byte here and copied back by the handler.
        m_checks[i] = *checks[i].target ? 1 : 0;
        auto* box = new ZeCheckBox(rms, ZeString::FromUTF8(checks[i].id),
                                   ZeContentPtr(ZeString::FromUTF8(checks[i].caption), 24),
                                   ZeCheckStateReference::Outside(&m_checks[i]));
        box->SetHelp(HelpText(checks[i].helpKey, checks[i].fallback));
        grid->AddControl(box);
        // The handler captures i by value, since each box needs its own index after the loop is
        // over. It writes the flag before it fires the panel's event, so listeners already read
        // the new setting.
        box->ChangeEvent.AddHandler(this,
                                    [this, i](ZeControlEventArgs&)
                                    {
                                        *m_checkTargets[i] = m_checks[i] != 0;
                                        FireChangeEvent();
                                    });
    }

    // The envelope detector: shape switchers and the custom shape editors.
    ZePanel* envelope = FramedPanel(left, "EnvelopeDetector", "Envelope detector");
    (new ZeSideLayout(left, 2))->AddControl(envelope);
    new ZeLayoutGrid(envelope, 4);
    // Captures the constructor's locals by reference, which is valid because it is called only
    // inside the constructor. The change handler it installs outlives that call and therefore
    // captures just the panel.
    const auto addSwitcher =
        [&](const char* label, const char* id, int32_t* mode, const char* helpKey, const char* fallback)
    {
        // The binding writes straight into the settings, so the handler below has no value to
        // copy, unlike the check boxes' handlers.
        auto* binding = new ShapeModeBinding(mode);
        auto* switcher = new ZeSwitcher(envelope, ZeString::FromUTF8(id), binding, true, true);
        ZeControlBuilder::AddWithLabel(envelope, ZeContentPtr(ZeString::FromUTF8(label), 24), switcher);
        switcher->SetHelp(HelpText(helpKey, fallback));
        switcher->ChangeEvent.AddHandler(this,
                                         [this](ZeControlEventArgs&)
                                         {
                                             FireChangeEvent();
                                             OnShapeModeChanged();
                                         });
        return switcher;
    };
    attackModeSwitcher = addSwitcher("Attack shape", "AttackMode", &settings->attackMode, "D_AttackShape",
                                     "<name>Attack shape</name> defines how the detected level rises.");
    releaseModeSwitcher = addSwitcher("Release shape", "ReleaseMode", &settings->releaseMode, "D_ReleaseShape",
                                      "<name>Release shape</name> defines how the detected level falls.");
    auto* shapes = new ZeLineLayout(envelope, 0);
    attackShapeEditor =
        ShapeEditor(envelope, "AttackShape", "Custom attack shape", attackCurve, detector->attackShape, detector->lock);
    releaseShapeEditor = ShapeEditor(envelope, "ReleaseShape", "Custom release shape", releaseCurve,
                                     detector->releaseShape, detector->lock);
    shapes->AddControl(attackShapeEditor);
    shapes->AddControl(releaseShapeEditor);
    // An edit of a custom curve reaches listeners through the shape's own event. The shapes belong
    // to the detector and outlive the panel, so the destructor must remove these handlers.
    for (ZeEnvelope* shape : {&detector->attackShape, &detector->releaseShape})
        shape->events[0].AddHandler(this, [this](ZeEnvelope*&) { FireChangeEvent(); });
    // Brings the editors in line with the stored modes at once, since no switcher has fired yet.
    // It runs after the switchers are built, whose bindings have by then clamped a stored mode
    // that was out of range.
    UpdateShapeEditors();

    // The side chain's equalizer: its editor, where the panel's maker brings one, and its switch.
    ZePanel* equalizer = FramedPanel(this, "SideChainEq", "Side-chain equalizer");
    base->AddControl(equalizer);
    sideChainEqualizerPanel = equalizer;
    // There are two ways to end up without an editor: no create hook, or a hook that returns null.
    // Both leave the member null, and the frame then gets the minimal size that the editor would
    // otherwise have had.
    if (equalizerEditors.create != nullptr)
        sideChainEqualizerEditor = equalizerEditors.create(equalizer, *sideChain, detector->lock);
    if (sideChainEqualizerEditor != nullptr)
    {
        sideChainEqualizerEditor->minimalClientSize = ZeSize{300, 300};
        equalizer->SetOverlayControl(sideChainEqualizerEditor);
        sideChainEqualizerEditor->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireChangeEvent(); });
    }
    else
    {
        equalizer->minimalClientSize = ZeSize{300, 300};
    }
    ZeContentPtr enableContent = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
    // The button is bound directly to the side chain's own flag, so the click handler below only
    // reports the change and does not set anything.
    auto* enable = new ZeCaptionButton(ZeString("Enable"), enableContent, false,
                                       ZeBoolBinding::Outside(&sideChain->equalizerEnabled));
    enable->switchable = true;
    enable->help = ZeString("<name><img icon=enable> Enable</name> button enables or disables the side-chain "
                            "equalizer. It is disabled by default to lower CPU consumption.");
    enable->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { FireChangeEvent(); });
    equalizer->AddCaptionButton(enable);
}

ZeLevelDetectorPanel::~ZeLevelDetectorPanel()
{
    // The editor goes with the panel's children; the equalizer must not reach it meanwhile.
    if (sideChainEqualizerEditor != nullptr && equalizerEditors.release != nullptr)
        equalizerEditors.release(*sideChain, sideChainEqualizerEditor);
    // The handlers capture this panel, while the shapes live on with the detector; a later edit of
    // a shape would otherwise call into a destroyed panel.
    for (ZeEnvelope* shape : {&detector->attackShape, &detector->releaseShape})
        shape->events[0].RemoveHandlersOf(this);
    // The curves are members, and members are destroyed before the ZeControl base is. Taking them
    // out of their editors first keeps the editors from holding pointers to curves that are gone.
    // The null tests cover a panel whose editors were not set.
    if (attackShapeEditor)
        attackShapeEditor->ForgetGraph(&attackCurve);
    if (releaseShapeEditor)
        releaseShapeEditor->ForgetGraph(&releaseCurve);
}

// Works from the stored modes alone, so it can be called at any time and repeatedly. The null
// tests let it run through UpdateClipRect before the constructor has created the editors.
void ZeLevelDetectorPanel::UpdateShapeEditors()
{
    // With attack mode 6 and release mode 3, the attack editor is enabled and the release editor
    // is disabled.
    const auto custom = [](int32_t mode) { return mode == 6 || mode == 7; };
    if (attackShapeEditor)
        attackShapeEditor->SetEnabled(custom(settings->attackMode));
    if (releaseShapeEditor)
        releaseShapeEditor->SetEnabled(custom(settings->releaseMode));
}

// Refreshes the editors only; the switchers' handler has already fired the change event before it
// calls this.
void ZeLevelDetectorPanel::OnShapeModeChanged()
{
    UpdateShapeEditors();
}

void ZeLevelDetectorPanel::UpdateClipRect()
{
    // The base class does its own update first, then the modes are read again. This also picks up
    // a mode that was changed in the settings without using a switcher.
    ZeControl::UpdateClipRect();
    UpdateShapeEditors();
}
