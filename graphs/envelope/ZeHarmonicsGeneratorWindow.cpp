// ZeHarmonicsGeneratorWindow: building the "Harmonics generator" window and its handlers.
#include "graphs/envelope/ZeHarmonicsGeneratorWindow.h"

#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeEnvelopeWindows_Internal.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "synthesis/ZeSignalGenerator.h"

#include <algorithm>

namespace
{
// "Averaging": 1 + 255 p^2 over the knob position p, shown as "{0.1}x".
class AveragingBinding final : public ZeSquareLawBinding<ZeValueBindingDouble>
{
public:
    using ZeSquareLawBinding<ZeValueBindingDouble>::ZeSquareLawBinding;
    // Only the text is overridden; the mapping from knob position to value comes from the base
    // class.
    ZeString FormatValue(double value) override { return ZeFormatter(ZeString("{0.1}x")).AddDouble(value).GetText(); }
};

// Describes one percent knob over a field of the spectrum. The constructor's knob helper turns
// each entry into a control, its binding and its handlers.
struct KnobSpec
{
    const char* id;
    const char* caption;
    // A pointer to member keeps the tables constant; it is applied to the generator's own spectrum
    // when the window is built.
    double ZeHarmonicSpectrum::*field;
    // Fractions, not percentages: 0.5 here is the 50% that the help texts speak of.
    double minimum, maximum, defaultValue;
    const char* help;
};

// The position in the table matters, since it picks the event a knob fires. These four take events
// 0 to 3, and an entry added or moved here shifts the numbers of those that follow.
constexpr KnobSpec kGeneratorKnobs[] = {
    {"Harmonicity", "Harmonicity", &ZeHarmonicSpectrum::Harmonicity, -1, 1, 0.5,
     "<name>Harmonicity</name> controls the ratio between natural harmonics and those which sound disharmonic "
     "(despite the title \"harmonics\"). Assuming that the 1st harmonic is the fundamental, 2nd harmonic is 1 octave "
     "above, 4th is 2 octaves above, both can be considered very natural. 3rd harmonic is 1 octave and a 5th above the "
     "fundamental, and is still pretty harmonic, but less than the octaves. 5th harmonic is 2 octaves and a major 3rd "
     "above the fundamental. Such a tone may sound very disharmonic, in minor scales for example. Higher harmonics "
     "are often very disharmonic and produce typical ringing timbres. <p>When harmonicity parameter is set to 100%, "
     "only octaves are allowed. By lowering the value more and more disharmonics are created and with 0% all "
     "frequencies are allowed. For values below 0% disharmonics are preferred, hence you can expect more ringing "
     "timbres."},
    {"Slope", "Slope", &ZeHarmonicSpectrum::Slope, -1, 1, -0.5,
     "<name>Slope</name> defines the amount of higher harmonics compared to lower ones. When 0%, the higher harmonics "
     "have the same levels as lower ones. Typically you use values below 0%, which attenuates the higher harmonics "
     "making the resulting sound darker. Similarly values above 0% make the sound brighter."},
    {"Fullness", "Fullness", &ZeHarmonicSpectrum::Fullness, 0, 1, 0.5,
     "<name>Fullness</name> controls the number of generated harmonics. With values around 0% the resulting timbers "
     "will contain only a few harmonics making the sound clear. Higher values increase number of harmonics making the "
     "timbre rich."},
    {"FundamentalMinimum", "Fundamental", &ZeHarmonicSpectrum::FundamentalMinimum, 0, 1, 0.75,
     "<name>Fundamental</name> controls the minimum level of the fundamental (the 1st harmonic). Most sounds have a "
     "very strong fundamental as it carries the pitch."},
};

// Built after the generator knobs, so these five take events 4 to 8, and the sample ratio knob
// takes 9.
constexpr KnobSpec kPostKnobs[] = {
    {"Sharpen", "Sharpen", &ZeHarmonicSpectrum::Sharpen, -1, 1, 0,
     "<name>Sharpen</name> is a sort of soft compression/expanding unit. Values below 0% decrease the level of quiet "
     "harmonics, while values above 0% increase their level."},
    {"Noise", "Noise", &ZeHarmonicSpectrum::Noise, 0, 1, 0,
     "<name>Noise</name> defines amount of noise added to the timbre. Noise can make the results dirty providing much "
     "richer timbres."},
    {"Clean", "Clean", &ZeHarmonicSpectrum::Clean, 0, 1, 0,
     "<name>Clean</name> controls the threshold of a gate. It basically attenuates or removes harmonics below this "
     "level making the output cleaner."},
    {"Compress", "Compress", &ZeHarmonicSpectrum::Compress, 0, 1, 0,
     "<name>Compress</name> reduces the dynamic range of the harmonics by increasing levels of the quiet ones, but "
     "keeping the levels of the loud ones."},
    {"Harmonize", "Harmonize", &ZeHarmonicSpectrum::Harmonize, 0, 1, 0,
     "<name>Harmonize</name> creates additional higher harmonics from existing ones. This is especially useful to "
     "transform rich dirty disharmonic timbres into similarly rich but more harmonic timbres."},
};

} // namespace

// The generator must not be null and must outlive the window: bindings, graphs and the marker
// point straight into it, and the destructor still uses it. The editor control may be null.
ZeHarmonicsGeneratorWindow::ZeHarmonicsGeneratorWindow(ZeControl* editorControl, ZeSignalGenerator* gen)
    : ZeControl(ze::detail::DialogRootFor(editorControl), ZeString("SignalGenerator_Harmonics_Generator"))
    , generator(gen)
    , editor(editorControl)
{
    if (editor != nullptr)
        module = editor->module;
    controlType = 2;
    InitializeAsWindow(editor, ZeString("Harmonics generator"));
    SetCaptionType(2);
    SetHelp(ZeString("<name>Harmonics generator</name> is a powerful tool, that can generate various harmonics-based "
                     "timbres and even analyze a sample file and extract harmonics from it."));
    flags.saveSubControlState = false;
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    // The preset buttons work through harmonicPresets, whose methods lead back to this window and
    // its generator by way of owner.
    presets.Setup(&harmonicPresets, ZeString("ZeOscillator_HarmonicGenerator"), this, ZeString());
    ZePresetBar::AddRandomButton(presets, this, false, true);
    ZePresetBar::CreatePresetButtons(presets, this, 1, false, true, true);
    ZePresetBar::AddClipboardButtons(presets, this);
    // Brings a mode outside 0..2 into range before the switcher is bound to it; -1 becomes 0 and 7
    // becomes 2.
    generator->DetectionMode = std::clamp(generator->DetectionMode, 0, 2);

    auto* top = new ZeSideLayout(this, 2);
    ZePanel* generatorPanel = ze::detail::MakeCaptionedPanel(
        2, this, "Generator", "Generator",
        "<name>Generator panel</name> contains parameters of the harmonics generator. By changing any of the "
        "parameters, the harmonics are changed, however only <reference>Random seed</reference> button changes the "
        "structure completely. The other parameters can be used to tweak the results.");
    ZePanel* postPanel = ze::detail::MakeCaptionedPanel(
        2, this, "PostProcessor", "Post-processor",
        "<name>Post-processor panel</name> contains parameters of the harmonics post-processor. The generator and "
        "sample analyzer first create a series of harmonics, the timbre. These harmonics are mixed depending on the "
        "<reference>Sample ratio</reference> parameter. After that the post-processor is engaged, which can further "
        "transform the harmonics in several ways.");
    top->AddControl(generatorPanel);
    top->AddControl(postPanel);
    ZePanel* analyzer = ze::detail::MakeCaptionedPanel(
        2, this, "SampleAnalyzer", "Sample analyzer",
        "<name>Sample analyzer panel</name> contains parameters of the sample analyzer. If there is no sample loaded, "
        "the sample analyzer is turned off. The analyzer takes the selected sample and a position within it, analyses "
        "one period of the signal waveform and produces the output set of harmonics. You can then combine these "
        "harmonics with the output of the generator using <reference>Sample ratio</reference> parameter.<p>The sample "
        "itself is not store with the plugin settings. Instead the path to the target sample file is stored along with "
        "the analyzed harmonics. If the sample file is not available, you cannot modify the analysis parameters and "
        "the last analyzed harmonics are used. This means that you actually don't need to have the sample file "
        "available on the computer on which you are using the settings.");
    SetOverlayControl(analyzer);

    // The knobs edit this spectrum in place, and Regenerate builds the harmonics from the same
    // object.
    ZeHarmonicSpectrum& spectrum = generator->editedSpectrum;
    // The knobs are made in the order of the generator's harmonics-generator events.
    int32_t nextSetting = 0;
    // Builds one knob from its description and wires it to the generator. It captures by reference
    // and is used only within the constructor, while the handlers it adds live on and so capture
    // by value.
    const auto knob = [&](ZePanel* panel, const KnobSpec& spec)
    {
        // Counts calls across all panels, so the order of the calls below must match
        // harmonicsGeneratorEvents. The averaging knob and the detection switcher are made without
        // this helper and take no number.
        const int32_t setting = nextSetting++;
        auto* binding = new ZeValueBindingPercent(ZeValueRef<double>(&(spectrum.*spec.field)), spec.minimum,
                                                  spec.maximum, spec.defaultValue);
        ZeKnob* k = ZeControlBuilder::AddKnobToGrid(panel, ZeContentPtr(ZeString::FromUTF8(spec.caption), 0),
                                                    ZeString::FromUTF8(spec.id), binding, true);
        k->SetHelp(ZeString::FromUTF8(spec.help));
        // Announces the one setting that changed; the second handler then rebuilds the harmonics
        // from the whole spectrum.
        k->ChangeEvent.AddHandler(this, [this, setting](ZeControlEventArgs&)
                                  { generator->FireSetting(generator->harmonicsGeneratorEvents[setting]); });
        k->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGeneratorChanged(); });
        return k;
    };
    new ZeLayoutGrid(generatorPanel, 4);
    for (const KnobSpec& spec : kGeneratorKnobs)
        knob(generatorPanel, spec);
    auto* seed = new ZeButton(generatorPanel, ZeString("NewSeed"), ZeContentPtr(ZeString("Random seed"), 0));
    seed->SetHelp(ZeString("<name>Random seed</name> button generates a new series of harmonics. Pressing this button "
                           "will create a whole new timbre."));
    seed->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnNewSeed(); });
    (new ZeSideLayout(generatorPanel, 3))->AddControl(seed);
    new ZeLayoutGrid(postPanel, 4);
    for (const KnobSpec& spec : kPostKnobs)
        knob(postPanel, spec);

    auto* file = new ZeButton(analyzer, ZeString("File"), ZeContentPtr(ZeString("Load file"), 0));
    file->SetHelp(ZeString("<name>Load file</name> button lets you select a sample file to analyse."));
    file->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLoadFile(); });
    (new ZeSideLayout(analyzer, 2))->AddControl(file);
    // Starts with the report of the last analysis; Regenerate replaces the text after each run.
    logEdit = new ZeEdit(analyzer, ZeString("Log"), generator->analysisReport, false);
    (new ZeSideLayout(analyzer, 3))->AddControl(logEdit);
    new ZeLayoutGrid(analyzer, 6);
    static constexpr KnobSpec kRatio{
        "SampleRatio",
        "Sample ratio",
        &ZeHarmonicSpectrum::SampleRatio,
        0,
        1,
        1,
        "<name>Sample ratio</name> controls the ratio between the harmonics generator and the sample analyzer. When "
        "this is 0% the sample analyzer is disabled. When this is 100% the harmonics generator is disabled."};
    // Kept in a member because UpdateControls shows or hides this knob under its own condition.
    sampleRatioKnob = knob(analyzer, kRatio);
    // The square law gives small counts more of the knob's travel: half way is 1 + 255 * 0.25 =
    // 64.75, not 128.5.
    averagingKnob = ZeControlBuilder::AddKnobToGrid(
        analyzer, ZeContentPtr(ZeString("Averaging"), 0), ZeString("SampleAveraging"),
        new AveragingBinding(ZeValueRef<double>(&generator->SampleAveraging), 1.0, 256.0, 1.0), true);
    averagingKnob->SetHelp(ZeString(
        "<name>Averaging</name> controls the number of iterations performed when extracting the sample harmonics. When "
        "a single iteration is taken, it is very prone to errors, because the tiny little part of the signal doesn't "
        "carry enough information to extract its structure accurately enough. By using multiple iterations, the errors "
        "are diminished and the true signal starts being dominant. Note that a higher value requires more CPU when "
        "analyzing the harmonics. Once the analysis is complete, it has no effect on the actual processing."));
    // Averaging, detection mode and the marker's position feed the analysis itself, so their
    // changes run AnalyzeSample again, which the spectrum knobs do not need.
    averagingKnob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnAnalysisChanged(); });
    detectionSwitcher = new ZeSwitcher(
        analyzer, ZeString("DetectionMode"),
        new ZeValueBinding_HarmonicDetectionMode(ZeValueRef<int32_t>(&generator->DetectionMode)), true, true);
    detectionSwitcher->SetHelp(ZeString(
        "<name>Detection mode</name> controls the algorithm used to detect the signal properties. <value>Quick</value> "
        "mode is the most efficient when it comes to CPU power, however it provides the least accurate results. All "
        "other modes have similar CPU requirements, but provide different results, mainly in terms of harmonic "
        "accuracy. There is no general comparison of audio quality, so you should experiment or simply leave the "
        "default value."));
    detectionSwitcher->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnAnalysisChanged(); });
    ZeControlBuilder::AddWithLabel(analyzer, ZeContentPtr(ZeString("Detection mode"), 0), detectionSwitcher);

    valueAxis.AddPercentLines(-100, 100, 50);
    auto* line = new ZeLineLayout(analyzer, 0);
    const auto graphEditor = [&](const char* id, const char* caption, const char* help)
    {
        auto* ed = new ZeGraphEditor(analyzer, ZeString::FromUTF8(id));
        ed->SetCaption(ZeString::FromUTF8(caption), 1);
        ed->minimalClientSize = ZeSize{250, 150};
        // Both editors point to the window's single axis, which is why the destructor detaches it
        // from each.
        ed->firstAxis = &valueAxis;
        ed->SetHelp(ZeString::FromUTF8(help));
        line->AddControl(ed);
        return ed;
    };
    sampleEditor = graphEditor(
        "Sample", "Sample",
        "<name>Sample graph</name> shows the analyzed sample and contains a position mark which shows the position in "
        "the sample which is analyzed and from which the harmonics are extracted. You can drag this vertical line to "
        "change this position.");
    positionMarker.name = ZeString("Position");
    // The marker works directly on the generator's position, so the handler below needs no value
    // passed to it.
    positionMarker.value = &generator->SamplePosition;
    positionMarker.ChangedEvent.AddHandler(this, [this](ZeValueGraph*&) { OnAnalysisChanged(); });
    // The graph refers to the generator's buffer instead of holding a copy, so a newly loaded
    // sample needs only a repaint of the editor.
    sampleGraph.buffer = &generator->analysedSample;
    sampleEditor->AddGraph(&positionMarker, false);
    sampleEditor->AddGraph(&sampleGraph, true);
    periodEditor = graphEditor("SamplePeriod", "Period",
                               "<name>Period graph</name> shows the image of one period of the analyzed signal.");
    periodGraph.buffer = &generator->analysedPeriod;
    periodEditor->AddGraph(&periodGraph, true);

    // A sample already held by the generator is kept; otherwise the file is read again from the
    // stored path. This comes before UpdateControls, which decides by the loaded sample what to
    // show.
    if (generator->analysedSample.GetLength() < 1)
        ReloadSample();
    InvalidateOnEvent(generator->OnChange);
    InvalidateOnEvent(generator->GroupEvent(ZeSignalGeneratorGroup::HarmonicsGenerator));
    // Must come after all controls exist, since it uses their pointers without checking them.
    UpdateControls();
}

// Cuts the ties to objects that live longer than this window's members.
ZeHarmonicsGeneratorWindow::~ZeHarmonicsGeneratorWindow()
{
    // The generator outlives the window, so handlers left on these two events would later call
    // into a destroyed object.
    generator->OnChange.RemoveHandlersOf(this);
    generator->GroupEvent(ZeSignalGeneratorGroup::HarmonicsGenerator).RemoveHandlersOf(this);
    for (ZeGraphEditor* ed : {sampleEditor, periodEditor})
    {
        // The graphs, the marker and the axis are members, which are destroyed before the base
        // class part that the child editors belong to. The editors must let go of them first.
        ed->RemoveAllGraphs(true, false);
        ed->firstAxis = nullptr;
    }
}

// The common end of every change: builds the harmonics, marks them changed, applies the settings
// if asked, then refreshes the log, the period graph and the control that opened the window. It
// needs logEdit and periodEditor to exist.
void ZeHarmonicsGeneratorWindow::Regenerate(bool commit)
{
    generator->GenerateHarmonics(generator->editedSpectrum);
    generator->SetHarmonicsChanged();
    if (commit)
        generator->ApplySettings();
    // The text is set after the generation so that it matches the harmonics just built.
    logEdit->SetText(generator->analysisReport);
    periodEditor->Invalidate();
    if (editor != nullptr)
    {
        editor->Invalidate();
        // Tells listeners of the opening control that its content changed, as if it had been
        // edited there.
        editor->FireChangeEvent();
    }
}

void ZeHarmonicsGeneratorWindow::OnGeneratorChanged()
{
    // Knob changes skip ApplySettings only when the generator is assignable and also has an owner
    // parameter; with just one of the two they commit. The other callers of Regenerate commit in
    // any case.
    Regenerate(!(generator->Assignable && generator->ownerParameter != nullptr));
}

void ZeHarmonicsGeneratorWindow::OnAnalysisChanged()
{
    // The analysis goes first, because the harmonics and the report shown by Regenerate follow
    // from it.
    generator->AnalyzeSample();
    Regenerate(true);
}

// Changes nothing but the seed, so the knob settings stay and shape the new series.
void ZeHarmonicsGeneratorWindow::OnNewSeed()
{
    // The shared state's draw, with the one value the seed cannot hold folded to 0.
    generator->seed = static_cast<uint32_t>((ZeGlobalRandom::Step() >> 16) % 4294967295ull);
    Regenerate(true);
}

// Reads the sample again from the generator's stored path. It touches no control, so callers run
// UpdateControls afterwards.
void ZeHarmonicsGeneratorWindow::ReloadSample()
{
    // Cleared before the path is checked, so that an empty path leaves no sample of an earlier
    // setting behind.
    generator->analysedSample.Clear();
    if (generator->sampleFilePath.IsEmpty())
        return;
    try
    {
        generator->analysedSample.LoadFile(generator->sampleFilePath);
        generator->analysedSample.ConvertToFloat(nullptr, 1.0f);
    }
    catch (const ZeException&)
    {
        // A stored file that went missing is no error: the stored harmonics stay in use.
        generator->analysedSample.Clear();
    }
}

// Picks and loads a new sample, then rebuilds the harmonics. The helper reports its own load
// errors, so the catch below serves the steps that follow it.
void ZeHarmonicsGeneratorWindow::OnLoadFile()
{
    ZeString path;
    // On a cancelled or failed load the stored path stays as it was, as do the harmonics and the
    // controls.
    if (!ze::detail::LoadAnalysedSample(this, generator->analysedSample, ZeString("Analyse audio file"),
                                        ZeString("AudioFileAnalysis"), path))
        return;
    try
    {
        // Stored only after a successful load, since presets and later openings of the window read
        // the sample back from this path.
        generator->sampleFilePath = path;
        sampleEditor->Invalidate();
        Regenerate(true);
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 0), ZeString());
    }
    // Placed after the catch, because the sample is already loaded even when regenerating failed,
    // and the rows must reflect that.
    UpdateControls();
}

// Matches the visible analysis controls to the sample held by the generator. To be called whenever
// that sample may have appeared or gone.
void ZeHarmonicsGeneratorWindow::UpdateControls()
{
    const bool loaded = generator->analysedSample.GetChannelCount() > 0 && generator->analysedSample.GetLength() > 0;
    // The ratio also matters when the file is missing but analysed harmonics remain. With no
    // sample and sampleAvailable set, this knob shows while the controls below are hidden.
    sampleRatioKnob->SetVisible(loaded || generator->sampleAvailable);
    // The casts give the list one element type, which the loop needs to deduce it. The load button
    // is not in the list, so a first sample can still be chosen.
    for (ZeControl* control : {static_cast<ZeControl*>(averagingKnob), static_cast<ZeControl*>(detectionSwitcher),
                               static_cast<ZeControl*>(logEdit), static_cast<ZeControl*>(sampleEditor),
                               static_cast<ZeControl*>(periodEditor)})
        control->SetVisible(loaded);
    // The label is a control of its own and would stay behind if only the switcher were hidden.
    if (detectionSwitcher->label != nullptr)
        detectionSwitcher->label->SetVisible(loaded);
    // A shown window grows or shrinks its least size with the analysis rows; before the first
    // layout the show computes it.
    if (flags.layoutLive)
        UpdateMinimalSize(false);
    RequestRepaint();
}

// The preset content comes from the generator alone; nothing of the window's own state is added.
void ZeHarmonicsGeneratorWindow::HarmonicPresets::Store(ZeStoreContext& context)
{
    owner->generator->StoreHarmonicGenerator(context);
}

// Loads the preset and then brings everything derived from it up to date, in the order sample,
// harmonics, controls.
bool ZeHarmonicsGeneratorWindow::HarmonicPresets::LoadPreset(ZeXMLElement& preset, ZeControl* window)
{
    // Must run first: the steps below work from the generator's sample path and spectrum, which
    // the preset supplies.
    ZeStoredPresetObject::LoadPreset(preset, window);
    owner->ReloadSample();
    owner->Regenerate(true);
    owner->UpdateControls();
    owner->RequestRepaint();
    return true;
}

// Finishes a randomization: the generator draws new settings, and the window then follows them.
void ZeHarmonicsGeneratorWindow::HarmonicPresets::PostProcess()
{
    owner->generator->RandomizeHarmonicGenerator(1.0);
    // Dropping the sample before UpdateControls makes it hide the analysis rows, since its test
    // finds no length.
    owner->generator->analysedSample.Clear();
    owner->Regenerate(true);
    owner->UpdateControls();
    owner->RequestRepaint();
}
