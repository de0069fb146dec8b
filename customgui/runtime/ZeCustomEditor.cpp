// ZeCustomEditor: the run-time root control of one custom GUI: loading its definition, fitting and placing it.
//
// [SECTION] Helpers
// [SECTION] Life and layout records
// [SECTION] Loading the GUI definition
// [SECTION] Modulation buttons, states and finishing controls
// [SECTION] Fitting and placing
// [SECTION] Painting and sizing
#include "customgui/runtime/ZeCustomEditor.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "customgui/runtime/ZeCustomEditorWindow.h"
#include "customgui/runtime/ZeCustomGUIControls.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "customgui/runtime/ZeGUIDefinition.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeBitmap.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterMeter.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/panel/ZeParameterConnection.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/bindings/ZeSmallBindings.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "templates/ZeNeedle.h"
#include "templates/ZeTemplateButton.h"
#include "templates/ZeTemplateImage.h"
#include "templates/ZeTemplateKnob.h"
#include "templates/ZeTemplateMenu.h"
#include "templates/ZeTemplateOrder.h"
#include "templates/ZeTemplateSlider.h"
#include "templates/ZeTemplateText.h"
#include "templates/ZeTemplateXYPad.h"
#include "templates/ZeUnitsDisplay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// [SECTION] Helpers

namespace
{
/// The multiparameter editor modes "Meter down horizontal" and "Meter down".
constexpr int32_t kEditorModeMeterDownHorizontal = 25;
constexpr int32_t kEditorModeMeterDown = 27;

// Nearest integer, ties to even (the current rounding mode of the process).
int32_t RoundHalfEven(double value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}

ZeException CustomGUIError(const ZeString& message)
{
    return ZeException(ZeString(), message, 0);
}

ZeString AttributeText(ZeXMLElement& element, const ZeHashedString& name)
{
    return element.GetAttributeString(name, ZeString());
}

int32_t AttributeInteger(ZeXMLElement& element, const ZeHashedString& name, int32_t fallback)
{
    return element.HasAttribute(name) ? element.GetAttribute().ToInt() : fallback;
}

// "Control attached to multiparameter {0} by specifying '{2}' (mp count is {1})." and its XY twin.
ZeException MultiParameterRangeError(const char* pattern, int32_t zeroBased, int32_t count, const ZeString& text)
{
    return CustomGUIError(
        ZeFormatter(ZeString::FromLatin1(pattern)).AddInteger(zeroBased).AddInteger(count).AddString(text).GetText());
}

// The positions of a menu's items in the multiparameter's range: the banks (one more step when
// cyclic, where the last position is the first bank again), or the steps.
double MenuItemSpan(const ZeMultiParameter& mp, int32_t count)
{
    return mp.Mode == ZeMultiParameter::kBanks && mp.CyclicMode ? count : count - 1;
}

double MenuItemValue(const ZeMultiParameter& mp, int32_t index, int32_t count)
{
    const double span = MenuItemSpan(mp, count);
    return span > 0 ? std::clamp(index / span, 0.0, 1.0) : 0.0;
}

int32_t MenuItemIndex(const ZeMultiParameter& mp, int32_t count)
{
    if (count <= 0)
        return 0;
    return static_cast<int32_t>(std::nearbyint(MenuItemSpan(mp, count) * mp.GetValue())) % count;
}

// Restores the loader's re-entry flag on every way out.
struct LoadingGuard
{
    explicit LoadingGuard(std::atomic<int32_t>& flag)
        : flag(flag)
    {
        int32_t expected = 0;
        held = flag.compare_exchange_strong(expected, 1);
    }
    ~LoadingGuard()
    {
        if (held)
            flag.store(0);
    }
    std::atomic<int32_t>& flag;
    bool held = false;
};
} // namespace

// [SECTION] Life and layout records

struct ZeCustomEditor::LoadState
{
    ZeDragValueControl* previous = nullptr;
    int32_t displays = 0;
};

ZeCustomEditor::ZeCustomEditor(ZeControl* parent, const ZeString& id, ZeAudioPlugin* plugin, bool embedded)
    : ZeControl(parent, id)
    , m_plugin(plugin)
    , m_embedded(embedded)
{
    // A change that leaves the multiparameters' parameters alone (an "Advanced" mark, the
    // show-advanced switch) reaches the controls through the plug-in's refresh.
    if (plugin != nullptr)
    {
        ZeGlobalEventLock lock;
        plugin->OnMultiParameterControls.AddHandler(this, [this](ZePluginEventArgs&) { ApplyMultiParameterStates(); });
    }
    if (embedded)
        return;
    // The custom plug-in window: a right click anywhere opens the settings menu, and the "gui"
    // action switches to the next variant.
    showSettingsMenu = [this] { ZeCustomEditorWindow::ShowSettingsMenu(*this); };
    RightClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowSettingsMenu(); });
    NextGUIEvent.AddHandler(this, [this](ZeControlEventArgs&) { NextGUI(); });
}

void ZeCustomEditor::NextGUI()
{
    if (m_plugin == nullptr)
        return;
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(*m_plugin);
    ++custom.guiVariant;
    try
    {
        ZeXMLElement configuration;
        m_plugin->LoadGlobalConfiguration(configuration, false);
        configuration.SetAttribute(ZeHashedString("GUI"), ZeVariant(int32_t{custom.guiVariant}));
        m_plugin->SaveGlobalConfiguration(configuration);
        custom.ClearDisplays();
        ReleaseLocks();
        DeleteRecordedControls(m_records);
        m_records.Clear();
        LoadGUIDefinition(m_definition);
    }
    catch (const ZeException& error)
    {
        ShowLoaderError(error);
    }
    RequestLayout();
    Invalidate();
}

ZeCustomEditor::~ZeCustomEditor()
{
    // A device panel's GUI goes with the plug-in editor, while the plug-in lives on: its lock
    // buttons' locks go with it. (The custom plug-in window is closed with the custom plug-in,
    // when the multiparameters may be gone already.)
    if (m_embedded)
        ReleaseLocks();
}

void ZeCustomEditor::DeleteRecordedControls(const ZeArray<ZeCustomGUILayoutRecord>& records)
{
    // The recorded children are moved behind the others (both keeping their order) and deleted from
    // the back, each leaving the list as its last entry: a search of the list for each record, or
    // deletions from its middle, would cost time quadratic in the number of controls.
    std::unordered_set<const ZeControl*> doomed;
    for (const ZeCustomGUILayoutRecord& record : records)
        if (record.control != nullptr)
            doomed.insert(record.control);
    std::stable_partition(children.begin(), children.end(),
                          [&doomed](const ZeControl* child) { return doomed.count(child) == 0; });
    while (!children.IsEmpty() && doomed.count(children[children.Count() - 1]) != 0)
    {
        ZeControl* child = children[children.Count() - 1];
        doomed.erase(child);
        delete child;
    }
}

void ZeCustomEditor::ReleaseLocks()
{
    ZeCustomPlugin* custom = m_plugin != nullptr ? m_plugin->GetCustomPlugin() : nullptr;
    if (custom == nullptr || custom->lockFlags == nullptr)
        return;
    const bool* first = custom->lockFlags.get();
    const bool* end = first + custom->lockFlagCount;
    for (int32_t i = 0; i < m_plugin->GetMultiParameterCount(); ++i)
        if (ZeMultiParameter* mp = ZePluginModulation(*m_plugin).GetMultiParameter(i))
            if (!std::less<const bool*>{}(mp->m_lockIndicator, first) &&
                std::less<const bool*>{}(mp->m_lockIndicator, end))
            {
                custom->lockFlags[static_cast<size_t>(mp->m_lockIndicator - first)] = false;
                mp->m_lockIndicator = nullptr;
            }
}

ZeSize ZeCustomEditor::GetDesignSize() const
{
    if (background.IsEmpty())
        return {};
    const ZeDeferredImage* base = background.GetImage(background.Count() - 1);
    return {base->GetWidth(), base->GetHeight()};
}

// [SECTION] Loading the GUI definition

void ZeCustomEditor::LoadGUIDefinition(ZeXMLElement* element)
{
    if (m_plugin == nullptr)
        return;
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(*m_plugin);
    LoadingGuard guard(custom.loading);
    if (!guard.held)
        return;

    ZeXMLElement configuration;
    try
    {
        m_plugin->LoadGlobalConfiguration(configuration, false);
    }
    catch (const ZeException&)
    {
        // An unreadable configuration reads as one without a variant choice.
    }
    const int32_t globalIndex = AttributeInteger(configuration, ZeHashedString("GUI"), 0);
    m_definition = element;
    ZeXMLElement& e = element != nullptr ? *element : custom.root;
    int32_t variantIndex = 0;
    ZeXMLElement& w = ZeGUIDefinition::SelectVariant(e, globalIndex, variantIndex);
    const ZeGUIDefinitionRoot root = ZeGUIDefinition::ReadRoot(e, w);

    // The new GUI is built beside the one shown; only a complete load replaces it.
    ZeImageVariants newBackground;
    newBackground.AddNumberedImages(root.background, &custom.images, ZeColorAdjustment(), ZeString());
    if (newBackground.IsEmpty())
        throw CustomGUIError(ZeString("Main image is not available."));

    custom.guiVariant = variantIndex;
    // The displays of the GUI shown come back when the new one fails to load.
    std::shared_ptr<ZeCustomGUIAnalyzer> oldAnalyzers[ZeCustomPlugin::kDisplaySlots];
    std::shared_ptr<ZeCustomGUITuner> oldTuners[ZeCustomPlugin::kDisplaySlots];
    const uint8_t oldDisplaysPresent = custom.displaysPresent;
    {
        ZeLockGuard guard(custom.displayLock, true, 1);
        for (int32_t i = 0; i < ZeCustomPlugin::kDisplaySlots; ++i)
        {
            oldAnalyzers[i] = custom.analyzerSlots[i];
            oldTuners[i] = custom.tunerSlots[i];
        }
    }
    custom.ClearDisplays();

    // The custom plug-in window's multiparameters under their groups' enable buttons (a device
    // panel links them before it builds its GUIs).
    if (!m_embedded)
        ZePluginModulation(*m_plugin).LinkGroupEnablers();
    const int32_t oldChildren = children.Count();
    ZeArray<ZeCustomGUILayoutRecord> oldRecords = std::move(m_records);
    m_records = ZeArray<ZeCustomGUILayoutRecord>();
    LoadState state;
    try
    {
        // The preset IDs can refuse the definition too (a nameless one, an unknown module): the
        // displays emptied above come back then as for a control that fails.
        custom.LoadPresetIDs(*m_plugin);
        LoadControls(w, custom, state);
    }
    catch (...)
    {
        DeleteChildren(oldChildren);
        m_records = std::move(oldRecords);
        {
            ZeLockGuard guard(custom.displayLock, true, 1);
            for (int32_t i = 0; i < ZeCustomPlugin::kDisplaySlots; ++i)
            {
                custom.analyzerSlots[i] = std::move(oldAnalyzers[i]);
                custom.tunerSlots[i] = std::move(oldTuners[i]);
            }
            custom.displaysPresent = oldDisplaysPresent;
        }
        throw;
    }
    // Success: the controls of the GUI shown before go (a window's own controls stay).
    DeleteRecordedControls(oldRecords);

    background.~ZeImageVariants();
    new (&background) ZeImageVariants();
    background.AddNumberedImages(root.background, &custom.images, ZeColorAdjustment(), ZeString());
    bottomStretch = root.bottomStretch;
    height = root.height;
    bottomColor = root.bottomColor;
    allowEnlarging = root.allowEnlarging;
    allowCentering = root.allowCentering;
    if (root.resizingBorderSize >= 0)
        resizingBorderSize = static_cast<int8_t>(root.resizingBorderSize);
    const bool firstLayout = scaleX == 0.0;
    if (firstLayout)
        scaleX = scaleY = GetFirstLayoutScale();
    SortChildren();
    ApplyMultiParameterStates();
    if (!m_embedded && firstLayout && custom.resizable)
    {
        // A resizable custom plug-in window opens at the first-layout size and shrinks to half of
        // it at the most (a window that may not be resized is fixed to that size by the fitting).
        const ZeSize design = GetDesignSize();
        const ZeSize fitted{RoundHalfEven(design.width * scaleX), RoundHalfEven(design.height * scaleY)};
        SetFixedSize(fitted);
        flags.resizableWidth = true;
        flags.resizableHeight = true;
        // The size is the user's from now on, not the smallest one the layout finds.
        flags.sizeFollowsMinimal = false;
        minimalSize = ZeSize{fitted.width / 2, fitted.height / 2};
        SetSize(fitted);
    }
    if (state.displays > 0)
    {
        custom.UpdateDisplayRates(m_plugin->GetSampleRate());
        ZeLockGuard guard(custom.displayLock, true, 1);
        custom.displaysPresent = 1;
    }
    RequestLayout();
}

void ZeCustomEditor::LoadControls(ZeXMLElement& gui, ZeCustomPlugin& custom, LoadState& state)
{
    for (ZeXMLElement* sub = gui.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
    {
        if (!sub->GetName().EqualsNoCase(ZeString("control")))
            continue;
        try
        {
            LoadOneControl(*sub, custom, state);
        }
        catch (const ZeException& error)
        {
            throw CustomGUIError(ZeFormatter(ZeString("Error loading control {0} of type {1}.\n\nError: {2}"))
                                     .AddString(AttributeText(*sub, ZeHashedString("target")))
                                     .AddString(AttributeText(*sub, ZeHashedString("type")))
                                     .AddString(error.GetMessage())
                                     .GetText());
        }
    }
}

/// What the factory of a multiparameter control reads (the element, its target and multiparameter)
/// and gives back besides the control: its scale pair, whether it shows the multiparameter's help,
/// the control that a following knob may follow, and an XY pad's second multiparameter.
struct ZeCustomEditor::ControlKit
{
    ZeCustomEditor& editor;
    ZeXMLElement& element;
    ZeCustomPlugin& custom;
    LoadState& state;
    const ZeString& target;
    /// The target's number (1 on) and the plug-in's multiparameter count.
    int32_t n = 0;
    int32_t count = 0;
    /// The target's multiparameter (null only for a text without a valid target).
    ZeMultiParameter* mp = nullptr;
    double* scale = nullptr;
    bool showHelp = true;
    ZeDragValueControl* followable = nullptr;
    ZeMultiParameter* second = nullptr;

    ZeControl* Knob();
    ZeControl* Switch();
    ZeControl* Slider();
    ZeControl* Text();
    ZeControl* XYPad();
    ZeControl* ModulationButton();
    ZeControl* Order();
    ZeControl* Set();
    ZeControl* Menu();
    ZeControl* Image();
    ZeControl* Needle();
    ZeControl* Units();
    ZeControl* Meter();
    /// The control's help, layout record and its links to the multiparameters.
    void Finish(ZeControl* control, ZePoint pos);
    /// Makes a value control an editor of the multiparameter's value parameter, as the plug-in's
    /// own panels do: a move of the control is applied to the processing and reported to the host
    /// as an edit, its press and release open and close the host's edit gesture.
    static void Register(ZeMultiParameter& shown, ZeControl* control)
    {
        ZeParameterControls::ConnectEditControl(shown.Value, control);
    }

    /// The factory of each kind of multiparameter control; a factory that gives null makes none.
    struct Factory
    {
        ZeGUIControlKind kind;
        ZeControl* (ControlKit::*make)();
    };
    static const Factory kFactories[];
};

const ZeCustomEditor::OwnValueCreator ZeCustomEditor::kOwnValueCreator = &ZeValueBinding_Char::CreateUnitFlag;

const ZeCustomEditor::ControlKit::Factory ZeCustomEditor::ControlKit::kFactories[] = {
    {ZeGUIControlKind::Knob, &ControlKit::Knob},
    {ZeGUIControlKind::Switch, &ControlKit::Switch},
    {ZeGUIControlKind::Slider, &ControlKit::Slider},
    {ZeGUIControlKind::Text, &ControlKit::Text},
    {ZeGUIControlKind::XYPad, &ControlKit::XYPad},
    {ZeGUIControlKind::ModulationButton, &ControlKit::ModulationButton},
    {ZeGUIControlKind::Order, &ControlKit::Order},
    {ZeGUIControlKind::Set, &ControlKit::Set},
    {ZeGUIControlKind::Menu, &ControlKit::Menu},
    {ZeGUIControlKind::Image, &ControlKit::Image},
    {ZeGUIControlKind::Needle, &ControlKit::Needle},
    {ZeGUIControlKind::Units, &ControlKit::Units},
    {ZeGUIControlKind::Meter, &ControlKit::Meter},
};

void ZeCustomEditor::LoadOneControl(ZeXMLElement& element, ZeCustomPlugin& custom, LoadState& state)
{
    const ZeString type = AttributeText(element, ZeHashedString("type"));
    const ZeString target = AttributeText(element, ZeHashedString("target"));
    const ZePoint pos = ZeGUIDefinition::ReadPairAttribute(element, ZeHashedString("pos"), ZePoint{});
    const ZeGUIControlKind kind = ZeGUIDefinition::ClassifyControl(type, target);
    const int32_t count = m_plugin->GetMultiParameterCount();
    const bool showHelp = ZeGUIDefinition::ReadSwitch(element, ZeHashedString("ShowHelp"), true);

    // The displays and the note button take any target; they end at the tail without the switches.
    if (kind == ZeGUIControlKind::Analyzer || kind == ZeGUIControlKind::Tuner || kind == ZeGUIControlKind::GenerateNote)
    {
        BuiltControl built;
        if (kind == ZeGUIControlKind::Analyzer)
            LoadAnalyzer(element, custom, built);
        else if (kind == ZeGUIControlKind::Tuner)
            LoadTuner(element, custom, built);
        else
            LoadNoteButton(element, custom, built, target);
        if (kind != ZeGUIControlKind::GenerateNote)
            ++state.displays;
        FinishControl(element, built, pos, false);
        state.previous = nullptr;
        return;
    }
    if (target.IsEmpty() && kind != ZeGUIControlKind::Text)
        throw CustomGUIError(ZeFormatter(ZeString("Control at position {0} has no target.")).AddPoint(pos).GetText());
    if (kind == ZeGUIControlKind::Lock || kind == ZeGUIControlKind::Action)
    {
        BuiltControl built;
        const bool made = kind == ZeGUIControlKind::Lock ? LoadLockButton(element, custom, built, target)
                                                         : LoadActionControl(element, custom, built, target);
        if (made)
            FinishControl(element, built, pos, true);
        state.previous = nullptr;
        return;
    }
    if (kind == ZeGUIControlKind::Skip)
    {
        state.previous = nullptr;
        return;
    }

    // A numeric target: the multiparameter branch.
    ControlKit kit{*this, element, custom, state, target};
    kit.showHelp = showHelp;
    kit.count = count;
    kit.n = target.IsEmpty() ? 0 : ZeVariant(target).ToInt();
    const int32_t n = kit.n;
    if (kind != ZeGUIControlKind::Text && (n - 1 < 0 || n - 1 >= count))
        throw MultiParameterRangeError("Control attached to multiparameter {0} by specifying '{2}' (mp count is {1}).",
                                       n - 1, count, target);
    if (n - 1 >= 0 && n - 1 < count)
    {
        kit.mp = ZePluginModulation(*m_plugin).GetMultiParameter(n - 1);
        // A control attached anew ends the multiparameter's XY pairing; an XY pad below makes its own.
        kit.mp->m_xyPartner = nullptr;
    }
    const auto* factory = std::find_if(std::begin(ControlKit::kFactories), std::end(ControlKit::kFactories),
                                       [kind](const ControlKit::Factory& f) { return f.kind == kind; });
    // Kinds whose run-time controls this GUI does not build yet are skipped, as is a modulation
    // button that the multiparameter's source does not make.
    ZeControl* control = factory != std::end(ControlKit::kFactories) ? (kit.*factory->make)() : nullptr;
    if (control == nullptr)
    {
        state.previous = nullptr;
        return;
    }
    kit.Finish(control, pos);
}

ZeControl* ZeCustomEditor::ControlKit::Knob()
{
    auto* knob = new ZeTemplateKnob(&editor, &mp->Value.GetDoubleBinding(), target);
    knob->LoadTemplate(element, &custom.images);
    // A meter's value comes from its source: its knob only shows it.
    if (mp->Mode == ZeMultiParameter::kMeter)
        knob->flags.interactive = false;
    scale = &knob->scaleX;
    followable = knob;
    Register(*mp, knob);
    if (ZeGUIDefinition::ReadSwitch(element, ZeHashedString("followprevctrl"), false) && state.previous != nullptr)
    {
        knob->Follow(state.previous);
        showHelp = false;
    }
    return knob;
}

ZeControl* ZeCustomEditor::ControlKit::Switch()
{
    // A trigger's button fires it and shows its press, not the value.
    auto* button = mp->Mode == ZeMultiParameter::kTrigger
                       ? new ZeCustomGUITriggerButton(&editor, target, editor.m_plugin, n - 1, kOwnValueCreator())
                       : new ZeTemplateButton(&editor, &mp->Value.GetDoubleBinding(), target);
    button->LoadTemplate(element, &custom.images);
    scale = &button->scaleX;
    if (mp->Mode != ZeMultiParameter::kTrigger)
        Register(*mp, button);
    return button;
}

ZeControl* ZeCustomEditor::ControlKit::Slider()
{
    auto* slider = new ZeTemplateSlider(&editor, &mp->Value.GetDoubleBinding(), target);
    slider->LoadTemplate(element, &custom.images);
    if (mp->Mode == ZeMultiParameter::kMeter)
        slider->flags.interactive = false;
    scale = &slider->scaleX;
    followable = slider;
    Register(*mp, slider);
    return slider;
}

ZeControl* ZeCustomEditor::ControlKit::Text()
{
    auto* text = new ZeTemplateText(&editor, target);
    text->LoadProperties(element);
    scale = &text->scaleX;
    showHelp = false;
    return text;
}

ZeControl* ZeCustomEditor::ControlKit::XYPad()
{
    const ZeString target2 = AttributeText(element, ZeHashedString("target2"));
    const int32_t m = target2.IsEmpty() ? 0 : ZeVariant(target2).ToInt();
    if (m - 1 < 0 || m - 1 >= count)
        throw MultiParameterRangeError("XY pad attached to multiparameter {0} by specifying '{2}' (mp count is {1}).",
                                       m - 1, count, target2);
    ZeMultiParameter* y = ZePluginModulation(*editor.m_plugin).GetMultiParameter(m - 1);
    second = y;
    auto* pad = new ZeTemplateXYPad(&editor, target, &mp->Value.GetDoubleBinding(), &y->Value.GetDoubleBinding());
    pad->LoadTemplate(element, &custom.images);
    scale = &pad->scaleX;
    if (mp->UsesBankNames())
    {
        // A plane of banks: one point per bank, named by the bank ("A", "B", ... when unnamed),
        // mixed with the multiparameter's ratio power.
        pad->SetPointCount(mp->BankCount);
        pad->options |= ZeXYPad::kShowPointContents;
        pad->BindExponent(ZeDoubleReference::Outside(&mp->XYRatioPower));
        for (int32_t i = 0; i < pad->GetPointCount(); ++i)
        {
            ZeString label = mp->BankName.GetItemText(i);
            if (label.IsEmpty())
                label = ZeString::FromUTF16(std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
            pad->pointContents[static_cast<size_t>(i)] = ZeContentPtr(label, 24);
        }
    }
    mp->m_xyPartner = y;
    y->m_xyPartner = mp;
    Register(*mp, pad);
    Register(*y, pad);
    return pad;
}

ZeControl* ZeCustomEditor::ControlKit::ModulationButton()
{
    return editor.CreateModulationButton(element, custom, *mp, scale);
}

ZeControl* ZeCustomEditor::ControlKit::Order()
{
    auto* order = new ZeTemplateOrder(&editor, target, &mp->Value.GetDoubleBinding());
    // The multiparameter's Info gives the items first; the element's own only make them when it
    // gives none.
    ZeMultiParameterControls::FillOrderControl(*mp, *order);
    order->LoadItems(element, &custom.images);
    scale = &order->scaleX;
    editor.AttachOrderEnableParameters(element, *order);
    Register(*mp, order);
    return order;
}

ZeControl* ZeCustomEditor::ControlKit::Set()
{
    auto* set = new ZeCustomGUISetControl(&editor, target, &mp->Value);
    set->LoadProperties(element);
    showHelp = false;
    return set;
}

ZeControl* ZeCustomEditor::ControlKit::Menu()
{
    // The menu lists the multiparameter's items (its banks, or the value texts of its steps): a
    // choice sets the multiparameter, announces the change (applied, reported to the host as an
    // edit) and applies it; the multiparameter's changes move the menu.
    std::unique_ptr<ZeValueBinding_ChoiceList> owned;
    ZeValueBinding_ChoiceList* items = &mp->CreateItemBinding(owned);
    auto* menu = new ZeTemplateMenu(&editor, owned.release(), target, true);
    menu->LoadTemplate(element, &custom.images);
    scale = &menu->scaleX;
    ZeMultiParameter* const shownBy = mp;
    menu->ChangeEvent.AddHandler(&editor,
                                 [shownBy, items](ZeControlEventArgs&)
                                 {
                                     auto& value = shownBy->Value;
                                     const double chosen =
                                         MenuItemValue(*shownBy, items->GetValue(), items->GetCount());
                                     value.SetValue(std::clamp(chosen, value.GetMinimum(), value.GetMaximum()));
                                     value.NotifyChange(true, false, true);
                                     shownBy->ApplyValue(true, false);
                                 });
    ZeGlobalEventLock lock;
    mp->Value.OnChange.AddHandler(menu,
                                  [shownBy, menu](ZeParameterEventArgs&)
                                  {
                                      ZeValueBinding& shown = *menu->GetBinding(false);
                                      shown.SetIndex(MenuItemIndex(*shownBy, shown.GetCount()));
                                      menu->Invalidate();
                                  });
    return menu;
}

ZeControl* ZeCustomEditor::ControlKit::Image()
{
    auto* image = new ZeTemplateImage(&editor, target);
    image->LoadTemplate(element, &custom.images);
    showHelp = false;
    return image;
}

ZeControl* ZeCustomEditor::ControlKit::Needle()
{
    auto* needle = new ZeNeedle(&editor, target, &mp->Value.GetDoubleBinding());
    needle->LoadProperties(element);
    scale = &needle->scaleX;
    return needle;
}

ZeControl* ZeCustomEditor::ControlKit::Units()
{
    auto* units = new ZeUnitsDisplay(&editor, &mp->Value.GetDoubleBinding(), target);
    units->LoadTemplate(element, &custom.images);
    scale = &units->scaleX;
    Register(*mp, units);
    return units;
}

ZeControl* ZeCustomEditor::ControlKit::Meter()
{
    element.GetRequiredAttribute(ZeHashedString("size"));
    // The multiparameter's editor modes "Meter down horizontal" and "Meter down" show the part of
    // the range above the value, the others the part below it.
    const bool down = mp->GUIEditorMode == kEditorModeMeterDownHorizontal || mp->GUIEditorMode == kEditorModeMeterDown;
    auto* meter = new ZeMultiParameterMeter(&editor, target, *mp, down);
    const auto color = [&](const ZeHashedString& name)
    {
        const ZeString text = AttributeText(element, name);
        return ZeGUIDefinition::ReadColor(text.IsEmpty() ? ZeString("000000FF") : text);
    };
    meter->SetColors(color(ZeHashedString("color1")), color(ZeHashedString("color2")));
    meter->step = element.HasAttribute(ZeHashedString("linesize")) ? element.GetAttribute().ToInt() : 0;
    return meter;
}

void ZeCustomEditor::ControlKit::Finish(ZeControl* control, ZePoint pos)
{
    if (mp != nullptr && showHelp)
    {
        control->SetHelp(mp->GetHelpText());
        // The GUI's documentation lists the control's help only when the multiparameter asks for it.
        control->flags.helpCountsForParent = mp->GenerateDoc;
    }
    BuiltControl built;
    built.control = control;
    built.scale = scale;
    built.natural = control->size;
    editor.FinishControl(element, built, pos, true);
    editor.m_records[editor.m_records.Count() - 1].multiParameter = mp;
    // The multiparameter's settings gesture on its control.
    if (mp != nullptr)
        ZeMultiParameterControls::SubscribeControlMouse(*mp, *control);
    // A group's enable button switches the controls of its group on and off.
    if (mp != nullptr && mp->GUIEditorMode == ZeMultiParameter::kTitleEnableButtonMode)
    {
        ZeGlobalEventLock lock;
        mp->Value.OnChange.AddHandlerUnique(&editor, &ZeCustomEditor::OnMultiParameterStateChanged);
    }
    // The control is switched on and off, shown and hidden with its multiparameter.
    if (mp != nullptr)
    {
        ZeGlobalEventLock lock;
        mp->Enabled.OnChange.AddHandlerUnique(&editor, &ZeCustomEditor::OnMultiParameterStateChanged);
        mp->Visible.OnChange.AddHandlerUnique(&editor, &ZeCustomEditor::OnMultiParameterStateChanged);
    }
    // The control follows its multiparameters' values however they change (automation, a preset,
    // the A/B slots, undo), not only when it is moved itself. A control registered as an editor of
    // the value already follows it through its connection.
    for (ZeMultiParameter* shown : {mp, second})
        if (shown != nullptr && ZeParameterConnection::Of(*control, shown->Value, ZeParameterRole::Follower) == nullptr)
        {
            ZeGlobalEventLock lock;
            shown->Value.OnChange.AddHandlerUnique(control, [control](ZeParameterEventArgs&) { control->Actualise(); });
        }
    if (mp != nullptr && element.HasAttribute(ZeHashedString("hideonbypass")) && element.GetAttribute().ToInt() != 0)
    {
        editor.m_records[editor.m_records.Count() - 1].hideOnBypass = true;
        if (!editor.m_followsBypass)
        {
            ZeGlobalEventLock lock;
            editor.m_plugin->GetBypassParameter().OnChange.AddHandler(&editor,
                                                                      &ZeCustomEditor::OnMultiParameterStateChanged);
            editor.m_followsBypass = true;
        }
    }
    state.previous = followable;
}

// [SECTION] Modulation buttons, states and finishing controls

ZeControl* ZeCustomEditor::CreateModulationButton(ZeXMLElement& element, ZeCustomPlugin& custom, ZeMultiParameter& mp,
                                                  double*& scale)
{
    ZeModulationSource* source = mp.m_modulationSources.empty() ? nullptr : mp.m_modulationSources.front();
    ZeControl* made = source != nullptr ? source->CreateGUIButton(this) : nullptr;
    // A source's button is a template button (it reads the element as buttons do); anything else
    // the source made is not one this GUI can place.
    auto* button = dynamic_cast<ZeTemplateButton*>(made);
    if (button == nullptr)
    {
        delete made;
        return nullptr;
    }
    button->LoadTemplate(element, &custom.images);
    scale = &button->scaleX;
    button->multiParameterIndex = mp.GetIndex();
    // It shows whether it is held, not a value, and no step texts.
    button->stateDisplay = true;
    button->stepTexts.Clear();
    return button;
}

void ZeCustomEditor::ApplyMultiParameterStates()
{
    const bool bypassed = m_plugin != nullptr && m_plugin->IsBypassed();
    bool changed = false;
    for (const ZeCustomGUILayoutRecord& record : m_records)
    {
        const ZeMultiParameter* mp = record.multiParameter;
        if (record.control == nullptr || mp == nullptr)
            continue;
        const ZeMultiParameter* enabler = mp->m_groupEnabler;
        const bool enabled = mp->IsActive() && (enabler == nullptr || enabler->GetValue() >= 0.5);
        if (record.control->flags.enabled != enabled)
        {
            record.control->SetEnabled(enabled);
            changed = true;
        }
        // A collapsed multiparameter's control is hidden while the plug-in's multiparameter panel
        // is collapsed too.
        const bool collapsed =
            mp->GUICollapsed && m_plugin != nullptr && m_plugin->GetEditorRecord().multiParametersCollapsed;
        const bool shown = mp->IsShown(false) && !collapsed && !(record.hideOnBypass && bypassed);
        changed = record.control->SetVisible(shown) || changed;
    }
    if (changed)
        Invalidate();
}

void ZeCustomEditor::OnMultiParameterStateChanged(ZeParameterEventArgs& /*args*/)
{
    ApplyMultiParameterStates();
}

void ZeCustomEditor::AttachOrderEnableParameters(ZeXMLElement& element, ZeTemplateOrder& order)
{
    ZeString list = AttributeText(element, ZeHashedString("enableparams"));
    if (list.IsEmpty())
        return;
    list.ReplaceCharacter(u',', ZeString(";"));
    ZeArray<ZeString> parts;
    list.SplitByChar(u';', parts);
    if (parts.Count() != order.GetItemCount())
        throw CustomGUIError(ZeString("Order has incorrect number of enableparams."));
    const int32_t count = m_plugin->GetMultiParameterCount();
    std::vector<int32_t> numbers;
    for (ZeString& part : parts)
    {
        part.Trim();
        const int32_t p = part.IsEmpty() ? 0 : ZeVariant(part).ToInt();
        if (p - 1 >= count)
            throw CustomGUIError(ZeFormatter(ZeString("Control attached to multiparameter {0} (mp count is {1})."))
                                     .AddInteger(p - 1)
                                     .AddInteger(count)
                                     .GetText());
        numbers.push_back(p);
    }
    // Each item's switch: the value of the multiparameter it names, or none.
    for (const int32_t p : numbers)
        if (p - 1 < 0)
            order.AdoptSwitch(nullptr);
        else
            ZeMultiParameterControls::AttachOrderSwitch(*ZePluginModulation(*m_plugin).GetMultiParameter(p - 1), order);
}

void ZeCustomEditor::FinishControl(ZeXMLElement& element, const BuiltControl& built, ZePoint pos, bool switches)
{
    ZeSize natural = built.natural;
    ZeControl* control = built.control;
    // "static": a visualisation only, which takes no input (messages go to the GUI behind it).
    if (control != nullptr && switches && ZeGUIDefinition::ReadSwitch(element, ZeHashedString("static"), false))
        control->flags.interactive = false;
    if (control != nullptr && switches && element.HasAttribute(ZeHashedString("sortindex")))
        control->layer = static_cast<int8_t>(element.GetAttribute().ToInt() & 255);
    if (element.HasAttribute(ZeHashedString("size")))
    {
        const ZePoint size = ZeGUIDefinition::ReadPair(element.GetAttribute().ToString());
        natural = {size.x, size.y};
    }
    if (control != nullptr)
        control->flags.atPosition = true;
    ZeCustomGUILayoutRecord record;
    record.control = control;
    record.scale = built.scale;
    record.design = ZeRect{pos.x, pos.y, pos.x + natural.width - 1, pos.y + natural.height - 1};
    m_records.Add(record);
}

// [SECTION] Fitting and placing

ZeCustomGUIPlacement ZeCustomEditor::ComputePlacement(ZeSize current, ZeSize available) const
{
    ZeCustomGUIPlacement p;
    const ZeSize design = GetDesignSize();
    const int32_t iw = design.width;
    const int32_t ih = design.height;
    double sx = scaleX == 0.0 ? 1.0 : scaleX;
    double sy = scaleY == 0.0 ? 1.0 : scaleY;
    int32_t cw = current.width;
    int32_t ch = current.height;
    int32_t rw = current.width;
    if (!m_embedded)
    {
        const bool resizable =
            m_plugin == nullptr || m_plugin->GetCustomPlugin() == nullptr || m_plugin->GetCustomPlugin()->resizable;
        if (!resizable)
        {
            p.fixedSize = {RoundHalfEven(iw * sx), RoundHalfEven(ih * sy)};
            cw = p.fixedSize.width;
            ch = p.fixedSize.height;
            rw = cw;
        }
    }
    else if (iw > 0 && ih > 0)
    {
        if (current.width > 0)
        {
            double s = static_cast<double>(available.width) / iw;
            if (!allowEnlarging)
                s = std::min(static_cast<double>(available.height) / ih, s);
            sx = sy = s;
        }
        cw = static_cast<int32_t>(iw * sx);
        ch = static_cast<int32_t>(ih * sy);
        rw = cw;
        int32_t fixedHeight = ch;
        if (height > 0)
            fixedHeight = RoundHalfEven(height * sy);
        if (bottomStretch > 0 || bottomColor.a != 0)
            p.stretch = true;
        else
            p.fixedSize = {cw, fixedHeight};
        // Under an outer frame (a device page's scroller) the height is left to the frame: held at
        // the fitted height, the page would scroll a GUI that it shows whole.
        p.minimum = outerFrame != nullptr ? ZeSize{iw / 8, 0} : ZeSize{iw / 8, ih / 8};
    }
    else
    {
        sx = sy = 1.0;
    }
    p.scale = sx;

    // Placing, against the size the control will have.
    const ZeSize shown = p.fixedSize.width > 0 ? p.fixedSize : (p.stretch ? available : current);
    int32_t ox = 0;
    int32_t oy = 0;
    if (m_embedded && ((cw < shown.width && !allowEnlarging) || (ch < shown.height && bottomStretch == 0)) &&
        allowCentering && bottomStretch == 0)
    {
        ox = std::max(0, (shown.width - cw) / 2);
        oy = std::max(0, (shown.height - ch) / 2);
    }
    p.content = ZeRect{ox, oy, ox + cw - 1, oy + ch - 1};
    p.displayScale = iw > 0 ? static_cast<double>(rw) / iw : 1.0;
    return p;
}

void ZeCustomEditor::PlaceControls(const ZeCustomGUIPlacement& placement)
{
    const double d = placement.displayScale;
    displayScaleX = displayScaleY = d;
    contentRect = placement.content;
    const int32_t ox = placement.content.x1;
    const int32_t oy = placement.content.y1;
    for (const ZeCustomGUILayoutRecord& record : m_records)
    {
        if (record.control == nullptr)
            continue;
        record.control->position =
            ZePoint{RoundHalfEven(record.design.x1 * d) + ox, RoundHalfEven(record.design.y1 * d) + oy};
        record.control->SetFixedSize(ZeSize{RoundHalfEven((record.design.x2 - record.design.x1 + 1) * d),
                                            RoundHalfEven((record.design.y2 - record.design.y1 + 1) * d)});
        if (record.scale != nullptr)
        {
            record.scale[0] = d;
            record.scale[1] = d;
        }
    }
}

void ZeCustomEditor::UpdateClipRect()
{
    ZeSize available = size;
    // The frame's client area less the page's own border on each side: the room the frame's
    // layout gives the page, which a GUI fitted to its height must not pass.
    if (outerFrame != nullptr)
        available =
            ZeSize{std::max(0, outerFrame->clientRect.x2 - outerFrame->clientRect.x1 + 1 - 2 * effectiveBorder.x),
                   std::max(0, outerFrame->clientRect.y2 - outerFrame->clientRect.y1 + 1 - 2 * effectiveBorder.y)};
    const ZeCustomGUIPlacement placement = ComputePlacement(size, available);
    if (m_embedded)
        scaleX = scaleY = placement.scale;
    // Fixing the size refreshes the geometry again, and a layout may keep the size it gives: the
    // nested refresh only places.
    if (placement.stretch)
    {
        // A bottom strip or a painted bottom fills whatever the parent offers.
        flags.fixedSize = false;
        flags.resizableWidth = true;
        flags.resizableHeight = true;
    }
    else if (placement.fixedSize.width > 0 && !(placement.fixedSize == size) && !m_fitting)
    {
        m_fitting = true;
        SetFixedSize(placement.fixedSize);
        m_fitting = false;
    }
    if (placement.minimum.width > 0 || placement.minimum.height > 0)
    {
        flags.autoMinimalWidth = false;
        flags.autoMinimalHeight = false;
        minimalSize = placement.minimum;
    }
    ZeControl::UpdateClipRect();
    PlaceControls(ComputePlacement(size, available));
}

// [SECTION] Painting and sizing

bool ZeCustomEditor::PaintStandardLook(ZeDrawer& drawer)
{
    const int32_t w = size.width;
    const int32_t h = size.height;
    if (background.IsEmpty())
    {
        drawer.FillRectangle(ZeRect{0, 0, w - 1, h - 1}, ZeColor::FromRGBA(0, 0, 0, 255), BlendMode::AlphaBlend);
        return true;
    }
    if (contentRect.x2 < contentRect.x1 || contentRect.y2 < contentRect.y1)
        return true;
    const int32_t cw = contentRect.x2 - contentRect.x1 + 1;
    const int32_t ch = contentRect.y2 - contentRect.y1 + 1;
    bool filled = false;
    if (bottomColor.a != 0 && bottomStretch == 0 && (cw < w || ch < h))
    {
        drawer.FillRectangle(ZeRect{0, 0, w - 1, h - 1}, bottomColor, BlendMode::AlphaBlend);
        filled = true;
    }
    ZeBitmap& image = background.GetForSize(cw, false);
    const int32_t iw = image.GetWidth();
    const int32_t ih = image.GetHeight();
    if (iw <= 0 || ih <= 0)
        return true;
    const ZeSize design = GetDesignSize();
    // The bottom strip's rows in this image, at least one when the definition asks for a strip (the
    // product in 64 bits: "BottomStretch" is any integer of the definition).
    const int32_t strip =
        bottomStretch == 0 || design.height <= 0
            ? 0
            : static_cast<int32_t>(std::clamp<int64_t>(int64_t{ih} * bottomStretch / design.height, 1, INT32_MAX));
    const int32_t below = h - 1 - contentRect.y2;
    // The background replaces what the window held (a translucent one is not laid over the last
    // frame): the image and its fill are copied, not blended.
    if (filled || strip == 0 || below <= 0)
    {
        drawer.StretchBlt(contentRect, image, ZeRect{0, 0, iw - 1, ih - 1}, 255, BlendMode::Copy);
        if (!filled && bottomColor.a != 0 && below > 0)
            drawer.FillRectangle(ZeRect{0, contentRect.y2 + 1, w - 1, h - 1}, bottomColor, BlendMode::Copy);
        return true;
    }
    // The image over the content rectangle, then its bottom strip stretched down to the edge.
    drawer.StretchBlt(contentRect, image, ZeRect{0, 0, iw - 1, ih - 1}, 255, BlendMode::Copy);
    drawer.StretchBlt(ZeRect{contentRect.x1, contentRect.y2 + 1, contentRect.x2, h - 1}, image,
                      ZeRect{0, ih - strip, iw - 1, ih - 1}, 255, BlendMode::Copy);
    return true;
}

ZeSize ZeCustomEditor::ConstrainSize(ZeSize proposed) const
{
    const ZeSize design = GetDesignSize();
    if (design.width <= 0 || design.height <= 0)
        return proposed;
    if (design.width >= design.height)
        return {proposed.width, design.height * proposed.width / design.width};
    return {design.width * proposed.height / design.height, proposed.height};
}

int32_t ZeCustomEditor::GetResizingBorderSize() const
{
    return RoundHalfEven(resizingBorderSize * displayScaleX);
}

double ZeCustomEditor::GetFirstLayoutScale() const noexcept
{
    // GUI images are drawn for screens of twice the standard density (the designer exports its
    // smaller variants from them), so a GUI starts at half the display scale of its window.
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    const double display = system != nullptr ? system->GetScale(window) : 1.0;
    return 0.5 * (display > 0.0 && std::isfinite(display) ? display : 1.0);
}

void ZeCustomEditor::ReleaseStyleResources() noexcept
{
    ZeControl::ReleaseStyleResources();
    if (!m_embedded)
        return;
    // A new style can change the panel around a device's GUI; a size fixed by the old fitting would
    // keep the GUI from taking the space the panel now offers.
    scaleX = scaleY = GetFirstLayoutScale();
    try
    {
        SetFixedSize(ZeSize{0, 0});
    }
    catch (...)
    {
        // Only memory can fail here; the next layout fits the GUI all the same.
    }
}
