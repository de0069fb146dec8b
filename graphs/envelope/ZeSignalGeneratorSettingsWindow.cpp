// ZeSignalGeneratorSettingsWindow: building the "Advanced settings" window and its handlers.
#include "graphs/envelope/ZeSignalGeneratorSettingsWindow.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/ZeGraphText_Internal.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/envelope/ZeEnvelopeWindows_Internal.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "synthesis/ZeSignalGenerator.h"

namespace
{
// The texts of one check box of the Settings panel. The strings are UTF-8 literals, converted to
// ZeString when the box is built.
struct CheckSpec
{
    const char* id;
    const char* caption;
    const char* help;
};

// The row number is the identity of a box: the constructor's targets array, checkTargets and
// checkBoxes use the same index, and OnCheckChanged receives it. Row 3 is also named by number in
// the constructor and in RefreshChecks. A row added or moved therefore needs the targets array,
// the loop's count of 5 and both uses of 3 changed with it.
constexpr CheckSpec kChecks[] = {
    {"Normalize", "Normalize",
     "<name>Normalize</name> switch enables normalization to -1..+1. It is generally desirable since even if you draw "
     "a custom shape, you usually want it to have the full range. You may want to disable it if you want to create "
     "some custom shapes, where the level actually matters."},
    {"Invert", "Invert", "<name>Invert</name> switch simply inverts the output shape vertically."},
    {"Crossfading", "Enable crossfading",
     "<name>Enable crossfading</name> enables interpolation between shapes when the shape is changing. This requires "
     "more CPU, but can avoid zipper noise when the shape is being modulated for example."},
    {"Position", "Show position", "<name>Show position</name> makes the editor display a position indicator."},
    {"Interpolate10", "Interpolate between 1 and 0",
     "<name>Interpolate between 1 and 0</name> smoothens the discontinuity between 1 and 0 values, which is "
     "inevitable for shapes such as saw or rect for example. However when this is a high frequency oscillator (HFO), "
     "this discontinuity is what creates the highest frequencies, so it is actually desirable. When using it as an "
     "LFO, you may also want the discontinuity in some extreme cases."},
};

} // namespace

// Creates the panel under the parent and returns it without placing it; the caller adds it to a
// layout, as the constructor does with stack. All the texts are read as UTF-8.
ZePanel* ze::detail::MakeCaptionedPanel(int32_t captionType, ZeControl* parent, const char* id, const char* caption,
                                        const char* help)
{
    auto* panel = new ZePanel(parent, ZeString::FromUTF8(id), true);
    panel->SetCaption(ZeString::FromUTF8(caption), captionType);
    panel->SetHelp(ZeString::FromUTF8(help));
    return panel;
}

// Builds the window in one pass and binds its controls directly to fields of the generator, so
// there is no copy of the settings to write back. The generator must not be null and must outlive
// the window, since the bindings, the handlers and the destructor all reach into it.
ZeSignalGeneratorSettingsWindow::ZeSignalGeneratorSettingsWindow(ZeControl* editor, ZeSignalGenerator* gen)
    : ZeControl(ze::detail::DialogRootFor(editor), ZeString("SignalGenerator_AdvancedSettings"))
    , generator(gen)
{
    // The editor may be null; the module then stays as the base class left it.
    if (editor != nullptr)
        module = editor->module;
    controlType = 2;
    InitializeAsWindow(editor, ZeString("Advanced settings"));
    minimalClientSize.width = 300;
    flags.saveSubControlState = false;
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    // Presets go through transformPresets, whose Store and LoadPreset work on this window's
    // generator. The setup has to precede CreateControls, which builds the bar from this presets
    // object.
    presets.Setup(&transformPresets, ZeString("ZeOscillator_AdvancedSettings"), this, ZeString());
    ZePresetBar::CreateControls(presets, this, 1, false);

    auto* left = new ZePanel(this, ZeString("Left"), false);
    auto* right = new ZePanel(this, ZeString("Right"), false);
    auto* top = new ZeSideLayout(this, 2);
    top->AddControl(left);
    top->AddControl(right);
    // Each panel of a column has its own top strip, so that the panels stack downwards and the
    // window stays narrow enough for the whole captions.
    const auto stack = [](ZeControl* column, ZeControl* panel) { (new ZeSideLayout(column, 2))->AddControl(panel); };

    // Makes any edit of the control run OnSettingChanged. The helper lambdas capture locals by
    // reference and are used only while the constructor runs; the handlers they install capture
    // just the window pointer and plain values, so they stay valid afterwards.
    const auto commit = [this](ZeControl* control)
    { control->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSettingChanged(); }); };
    // Each knob's setting has its own event on the generator, run before the commit re-renders.
    const auto knob = [&](ZeControl* panel, const char* id, const char* caption, ZeValueBinding* binding,
                          ZeSignalGeneratorSetting setting)
    {
        ZeKnob* k = ZeControlBuilder::AddKnobToGrid(panel, ZeContentPtr(ZeString::FromUTF8(caption), 0),
                                                    ZeString::FromUTF8(id), binding, true);
        k->ChangeEvent.AddHandler(this, [this, setting](ZeControlEventArgs&)
                                  { generator->FireSetting(generator->SettingEvent(setting)); });
        commit(k);
        return k;
    };
    // The neutral point is a fraction of the range: the middle of a bipolar range, else its start.
    const auto percent = [](double* target, double minimum, double maximum, double defaultValue)
    {
        // The double is edited in place through the reference. For Skew, with -1..1, the centre is
        // 0.5, so the knob is neutral in the middle; for Depth, with 0..1, it is 0.0. Scale, with
        // 0..10, also gets 0.0, although its default is 1.
        auto* binding = new ZeValueBindingPercent(ZeValueRef<double>(target), minimum, maximum, defaultValue);
        binding->SetCenterPosition(minimum < 0 ? 0.5 : 0.0);
        return binding;
    };
    const auto phase = [](double* target, double minimum, double maximum)
    {
        // Follows the same centre rule as percent with a default of 0: the main Phase, -1..1, is
        // neutral at 0.5 of its range, and a harmonic's phase, 0..1, at the start.
        auto* binding = new ZeValueBinding_Phase(ZeValueRef<double>(target), minimum, maximum, 0.0);
        binding->SetCenterPosition(minimum < 0 ? 0.5 : 0.0);
        return binding;
    };

    ZePanel* settings =
        ze::detail::MakeCaptionedPanel(2, left, "Settings", "Settings",
                                       "<name>Settings panel</name> contains some global settings of the oscillator.");
    stack(left, settings);
    new ZeLayoutGrid(settings, 2);
    // Parallel to kChecks. The null at index 3 marks the flag that belongs to the framework and
    // not to this generator; OnCheckChanged later tests for that null.
    bool* targets[] = {&generator->Normalize, &generator->Invert, &generator->InterpolateShapeChanges, nullptr,
                       &generator->Interpolate10};
    for (int32_t i = 0; i < 5; ++i)
    {
        // A negative highlight position means there is no marker to show, so the box is left out.
        // The other boxes keep their indices because i still advances, and RefreshChecks tests
        // checkBoxes[3] for null. This is decided once, when the window is built.
        if (i == 3 && generator->highlightPosition < 0)
            continue;
        // Single-line captions measured whole, so that "Enable crossfading" is never cut to a word.
        auto* box = new ZeCheckBox(settings, ZeString::FromUTF8(kChecks[i].id),
                                   ZeContentPtr(ZeString::FromUTF8(kChecks[i].caption), 24));
        box->SetHelp(ZeString::FromUTF8(kChecks[i].help));
        // The boxes share the generator's own flag bytes, so that a preset loaded elsewhere shows at
        // the next repaint; the framework-wide position flag is read again on every refresh.
        static_assert(sizeof(bool) == 1);
        if (targets[i] != nullptr)
            box->SetState(ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(targets[i])));
        else
            box->SetState(ZeCheckStateReference::Value(ZeSignalGenerator::GetShowHighlightPosition() ? 1 : 0));
        // Kept so that OnCheckChanged can tell from the index alone which flag was edited, without
        // the local targets array.
        checkTargets[i] = targets[i];
        checkBoxes[i] = box;
        box->ChangeEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { OnCheckChanged(i); });
        ZeLayout::LastOrNewGrid(settings, 2)->AddControl(box);
    }

    ZePanel* sample = ze::detail::MakeCaptionedPanel(
        2, left, "CustomSample", "Custom sample",
        "<name>Custom sample panel</name> contains parameters of the custom sample that you can load and mix with the "
        "other sources. Do NOT confuse this with a sampler, the custom sample is taken as one period of the waveform. "
        "It can be used for creative effects and it can be used to import a custom waveform. The custom sample is then "
        "stored with limited precision within the settings, so the sample does not need to be kept on the system, but "
        "note that these settings may be quite large. To limit the space required by the settings, the sample is "
        "stored only if the depth is not 0%, meaning only if the sample is actually used.");
    stack(left, sample);
    ZeKnob* depth =
        knob(sample, "Depth", "Depth", percent(&generator->edited.Depth, 0, 1, 0), ZeSignalGeneratorSetting::Depth);
    depth->SetHelp(ZeString(
        "<name>Depth</name> controls the amount of custom sample mix. 0% means the sample is not used even if there "
        "actually is one loaded. 100% means the sample completely overrides the basic shape, custom shape, step "
        "sequencer... However, transformations are still performed on the sample."));
    // Depth and Clear make sense only with a sample and are switched by UpdateSampleControls. Load
    // stays out of the list, because it is the way to get a sample when there is none.
    sampleControls.Add(depth);
    auto* sampleRow = new ZeSideLayout(sample, 3);
    auto* load = new ZeButton(sample, ZeString("Load sample"), ZeContentPtr(ZeString("Load"), 0));
    load->SetHelp(ZeString(
        "<name>Load sample</name> button displays a file selection window, which lets you select the custom sample "
        "file."));
    load->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLoadSample(); });
    sampleRow->AddControl(load);
    auto* clear = new ZeButton(sample, ZeString("Clear sample"), ZeContentPtr(ZeString("Clear"), 0));
    clear->SetHelp(ZeString("<name>Clear sample</name> button removes the custom sample if it has been loaded."));
    clear->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnClearSample(); });
    sampleRow->AddControl(clear);
    sampleControls.Add(clear);

    ZePanel* shape = ze::detail::MakeCaptionedPanel(
        2, left, "Shape", "Shape",
        "<name>Shape panel</name> contains parameters performing various transformations on the signal "
        "shape. Please note that most transformation require a significant amount of CPU resources, so you "
        "should not automate or modulate the signal shape if you are using them.");
    stack(left, shape);
    new ZeLayoutGrid(shape, 4);
    knob(shape, "Phase", "Phase", phase(&generator->edited.Phase, -1, 1), ZeSignalGeneratorSetting::Phase);
    knob(shape, "Skew", "Skew", percent(&generator->edited.Skew, -1, 1, 0), ZeSignalGeneratorSetting::Skew);
    knob(shape, "FullSkew", "Full skew", percent(&generator->edited.FullSkew, -1, 1, 0),
         ZeSignalGeneratorSetting::FullSkew);
    knob(shape, "Halve", "Halve", percent(&generator->edited.Halve, -1, 1, 0), ZeSignalGeneratorSetting::Halve);

    ZePanel* harmonics = ze::detail::MakeCaptionedPanel(
        2, right, "Harmonics", "Harmonics",
        "<name>Harmonics panel</name> lets you add separate harmonics of the original signal. The first one named "
        "<reference>F</reference> is the fundamental, the original signal. You can use the main "
        "<reference>Phase</reference> parameter to shift that.");
    stack(right, harmonics);
    auto* grid = new ZeLayoutGrid(harmonics, 3);
    const auto valueButton = [&](const ZeString& id, ZeValueBinding* binding, int32_t tag)
    {
        // A tag of 0 or more identifies a harmonic's value and adds the OnHarmonicChanged
        // notification; a negative tag means that only the commit runs.
        auto* button = new ZeValueButton(harmonics, id, binding, true);
        if (tag < 0)
            commit(button);
        else
        {
            // The notification first, then the commit that keeps the table in step with the edit
            // also where no editor listens.
            button->ChangeEvent.AddHandler(this, [this, tag](ZeControlEventArgs&) { OnHarmonicChanged(tag); });
            commit(button);
        }
        return button;
    };
    const auto label = [&](const ZeString& text)
    { grid->AddControl(new ZeLabel(harmonics, ZeString(), ZeContentPtr(text, 0), false)); };
    label(ZeString("F"));
    // The fundamental lies outside the harmonicLevels array, so it has no tag of its own. Passing
    // -1 on to OnHarmonicChanged would be misread as the phase of index 0, since -1 & 1 is 1 and
    // -1 / 2 is 0.
    grid->AddControl(valueButton(ZeString("F"), percent(&generator->fundamentalLevel, -1, 1, 1), -1));
    // The fundamental has no phase button. This blank control fills the third cell of its row, so
    // that the label of harmonic 1 starts the next row and the columns stay aligned.
    auto* empty = new ZeControl(harmonics, ZeString());
    empty->controlType = 0;
    grid->AddControl(empty);
    for (int32_t n = 1; n <= 7; ++n)
    {
        const ZeString number = ZeString::FromInteger(n);
        label(number);
        // Harmonic n uses array index n - 1 and two tags: the even one for the level, the odd one
        // for the phase. For n = 3 the index is 2, the level's tag is 4 and the phase's tag is 5;
        // over all seven harmonics the tags run from 0 to 13.
        grid->AddControl(valueButton(number, percent(&generator->edited.harmonicLevels[n - 1], -1, 1, 0), 2 * (n - 1)));
        grid->AddControl(valueButton(ze::detail::Concat({number, ZeString("phase")}),
                                     phase(&generator->edited.harmonicPhases[n - 1], 0, 1), 2 * (n - 1) + 1));
    }

    ZePanel* post = ze::detail::MakeCaptionedPanel(
        2, right, "PostProcessing", "Post-processing",
        "<name>Post-processing panel</name> lets you post-process the shape after all the previous generator items.");
    stack(right, post);
    auto* wrap = new ZeCaptionButton(ZeString("Wrap"), ZeContentPtr(ZeString("Wrap"), 0), false,
                                     ZeBoolBinding::Outside(&generator->edited.PostWrap));
    post->AddCaptionButton(wrap);
    wrap->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSettingChanged(); });
    // One content is built for the three Enable buttons: this one and those of the two
    // transformation graphs below.
    ZeContentPtr enableContent = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 0);
    auto* enable = new ZeCaptionButton(ZeString("Enable"), enableContent, false,
                                       ZeBoolBinding::Outside(&generator->edited.PostEnable));
    post->AddCaptionButton(enable);
    enable->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSettingChanged(); });
    new ZeLayoutGrid(post, 4);
    knob(post, "Offset", "Offset", percent(&generator->edited.PostAdd, -1, 1, 0), ZeSignalGeneratorSetting::Offset);
    knob(post, "Scale", "Scale", percent(&generator->edited.PostScale, 0, 10, 1), ZeSignalGeneratorSetting::Scale);

    auto* transformations = new ZePanel(this, ZeString("Transformations"), true);
    transformations->SetCaption(ZeString("Transformations"), 2);
    SetOverlayControl(transformations);
    auto* line = new ZeLineLayout(transformations, 0);
    transformGraph =
        new ZeEnvelopeGraph(transformations, ZeString("Transform"), &generator->transform, ZeString("Shape"), 220, 0);
    transformGraph->SetHelp(ZeString(
        "<name>Shape transformation graph</name> lets you perform arbitrary modification of the graph shape. Basically "
        "this graph lets you modify the shape \"in time\". The Y axis represents the position in the source signal "
        "related to the position in the target signal. The best way to check what it does is simply to try it."));
    amplitudeGraph = new ZeEnvelopeGraph(transformations, ZeString("AmplitudeTransform"),
                                         &generator->amplitudeTransform, ZeString("Amplitude"), 220, 0);
    amplitudeGraph->SetHelp(ZeString(
        "<name>Amplitude transformation graph</name> lets you perform arbitrary modification of the graph amplitude. "
        "Basically this graph lets you modify the shape's level, vertical axis. The X axis represents the original "
        "values, the Y axis defines the resulting values. The best way to check what it does is simply to try it."));
    // Pairs each graph with the flag that switches it, so both get the same wiring: an edit of the
    // curve and a click on its Enable button each apply and render the generator.
    for (auto [graph, flag] : {std::pair{transformGraph, &generator->TransformEnable},
                               std::pair{amplitudeGraph, &generator->AmplitudeTransformEnable}})
    {
        line->AddControl(graph);
        commit(graph);
        auto* graphEnable = new ZeCaptionButton(ZeString("Enable"), enableContent, false, ZeBoolBinding::Outside(flag));
        graph->AddCaptionButton(graphEnable);
        graphEnable->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSettingChanged(); });
    }
    // The panel starts collapsed only when both transformations are off, so one that is shaping
    // the signal is visible at once. The collapsed state is a value of its own, not bound to the
    // flags, and is chosen only when the window is built.
    if (!generator->TransformEnable && !generator->AmplitudeTransformEnable)
        transformations->SetCollapsed(ZeBoolBinding::Value(true));

    generator->OnUpdated.AddHandler(this, [this](ZeSignalGeneratorEventArgs&) { RefreshChecks(); });
    generator->GroupEvent(ZeSignalGeneratorGroup::Settings)
        .AddHandler(this, [this](ZeSignalGeneratorEventArgs&) { RefreshChecks(); });
    // Comes after the sample controls have been collected; for a generator without a sample, Depth
    // and Clear start disabled.
    UpdateSampleControls();
}

// The handlers live in the generator's events and capture this window, so they must go before it
// does. Any further subscription to a generator event made in the constructor needs its removal
// here. The generator must still exist at this point.
ZeSignalGeneratorSettingsWindow::~ZeSignalGeneratorSettingsWindow()
{
    generator->OnUpdated.RemoveHandlersOf(this);
    generator->GroupEvent(ZeSignalGeneratorGroup::Settings).RemoveHandlersOf(this);
}

// The common end of an edit, reached from the knobs, value buttons, graphs, caption buttons and
// bound check boxes.
void ZeSignalGeneratorSettingsWindow::OnSettingChanged()
{
    // The settings are applied first, because Update renders from the applied ones; in the
    // opposite order the table would lag one edit behind. The change event comes last, so its
    // listeners find the finished result.
    generator->ApplySettings();
    generator->Update();
    FireChangeEvent();
}

// Runs when the generator is updated or its Settings group reports a change. The bound boxes read
// the generator's own bytes and need only the repaint; the position box holds a copied value,
// which is compared and replaced here.
void ZeSignalGeneratorSettingsWindow::RefreshChecks()
{
    if (ZeCheckBox* position = checkBoxes[3]; position != nullptr)
    {
        const uint8_t shown = ZeSignalGenerator::GetShowHighlightPosition() ? 1 : 0;
        if (position->GetState() != shown)
            position->SetState(ZeCheckStateReference::Value(shown));
    }
    Invalidate();
}

// The index is the row in kChecks. The position flag is not a generator setting, so that branch
// returns without rendering or firing the window's change event.
void ZeSignalGeneratorSettingsWindow::OnCheckChanged(int32_t index)
{
    // A bound box has written its flag already; only the framework-wide one is set here.
    if (checkTargets[index] == nullptr)
    {
        ZeSignalGenerator::SetShowHighlightPosition(checkBoxes[index]->IsChecked());
        return;
    }
    OnSettingChanged();
    // Invert is the one check box with a setting event here. It fires after the commit, whereas a
    // knob's setting event fires before it, so Invert's handlers run once the table has been
    // rendered.
    if (checkTargets[index] == &generator->Invert)
        generator->FireSetting(generator->SettingEvent(ZeSignalGeneratorSetting::Invert));
}

// Has to follow each step that can add or remove the sample: it is called at the end of the
// constructor, after loading, after clearing and after a preset load.
void ZeSignalGeneratorSettingsWindow::UpdateSampleControls()
{
    for (int32_t i = 0; i < sampleControls.Count(); ++i)
        sampleControls[i]->SetEnabled(generator->HasCustomSample());
}

void ZeSignalGeneratorSettingsWindow::OnLoadSample()
{
    ZeSampleBuffer buffer;
    ZeString path;
    // On false nothing has been touched yet, so the method leaves without rendering or reporting a
    // change.
    if (!ze::detail::LoadAnalysedSample(this, buffer, ZeString("Load a custom sample"), ZeString("AudioFileAnalysis"),
                                        path))
        return;
    // A ZeException from any of these three steps ends in the error box, and the return skips the
    // control update, the repaint and the change event.
    try
    {
        generator->SetCustomSample(buffer);
        generator->ApplySettings();
        generator->Update();
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 0), ZeString());
        return;
    }
    UpdateSampleControls();
    RequestRepaint();
    FireChangeEvent();
}

void ZeSignalGeneratorSettingsWindow::OnClearSample()
{
    // Takes the same apply and render steps as OnSettingChanged, but updates the sample controls
    // before the change event, so listeners find them matching the generator.
    generator->ClearCustomSample();
    generator->ApplySettings();
    generator->Update();
    UpdateSampleControls();
    RequestRepaint();
    FireChangeEvent();
}

// Only announces the edit; the commit handler added after it does the rendering.
void ZeSignalGeneratorSettingsWindow::OnHarmonicChanged(int32_t tag)
{
    lastHarmonicTag = tag;
    // Undoes the tag coding of the constructor: the lowest bit chooses level or phase, and half
    // the tag is the harmonic's array index. Tag 5 is odd, so it fires OnHarmonicPhase with index
    // 2, the third harmonic; tag 4 fires OnHarmonicLevel with the same index.
    generator->FireSetting((tag & 1) == 0 ? generator->OnHarmonicLevel : generator->OnHarmonicPhase, tag / 2);
}

// A preset holds what the generator's StoreOperations writes; nothing of the window itself is
// added.
void ZeSignalGeneratorSettingsWindow::TransformPresets::Store(ZeStoreContext& context)
{
    owner->generator->StoreOperations(context);
}

bool ZeSignalGeneratorSettingsWindow::TransformPresets::LoadPreset(ZeXMLElement& preset, ZeControl* window)
{
    // The qualified call reaches the base class's loading; without the qualifier this override
    // would call itself. It must come first, because the lines below apply and render what it has
    // read.
    ZeStoredPresetObject::LoadPreset(preset, window);
    ZeSignalGenerator& generator = *owner->generator;
    generator.ApplySettings();
    generator.Update();
    // A preset may change whether a custom sample is present, so the enabled state is worked out
    // again.
    owner->UpdateSampleControls();
    owner->RequestRepaint();
    ZeControlEventArgs args;
    args.control = owner;
    // Edits made in the window fire the change event directly, but a preset load posts it to the
    // global event queue. The arguments are filled by hand here, with the window as the sender.
    owner->ChangeEvent.Post(ZeGlobalEventQueue(), args);
    return true;
}
