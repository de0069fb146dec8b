// ZeOversamplingWindow, ZeSurroundWindow and ZeAmbisonicsWindow: building the windows and writing
// their changes into the plug-in.
#include "plugin/editors/settings/ZeChannelSettingsWindows.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/channels/ZeSurroundSettings.h"
#include "plugin/editors/settings/ZePluginSettingsWindow.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/bindings/ZeSmallBindings.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Used for selector items whose text carries layout tags; plain captions go through Caption
// instead.
ZeContentPtr STMLContent(const ZeString& text)
{
    ZeContentPtr content;
    content.Edit().SetSTMLText(text);
    return content;
}

ZeContentPtr Caption(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}

/// The gain of one channel: an amplitude 0 to 2 on the square-law curve, shown in decibels, whose
/// default is 0 dB whatever the channel holds now.
ZeValueBinding* VolumeBinding(double& volume)
{
    // The binding works through the address of volume, so the settings entry must stay where it is
    // for as long as the binding lives. On this amplitude range 1.0 is 0 dB, 2.0 is about +6 dB
    // and 0.0 is silence.
    auto* binding = new ZeValueBinding_DecibelsQuadratic(ZeValueRef<double>(&volume), 0.0, 2.0);
    binding->SetDefault(1.0);
    return binding;
}

/// The gain of one ambisonic channel: 0 to 2 in decibels like a surround channel's, on the centred
/// square law, so that the finest travel lies around 0 dB in the middle of the button.
ZeValueBinding* AmbisonicVolumeBinding(double& volume)
{
    auto* binding = new ZeValueBinding_CenteredSquare(ZeValueRef<double>(&volume), 0.0, 2.0);
    binding->SetDefault(1.0);
    return binding;
}

// The first index is the layout, in the same order as kLayoutIds and the last three headers of the
// surround grid; the second is the channel index. A nullptr means that the layout has no such
// channel, and the grid then gets an empty cell.
const char* const kSurroundNames[3][8] = {
    {"L", "R", "C", "LFe", "L surr", "R surr", nullptr, nullptr},
    {"L", "R", "C", "LFe", "L surr", "R surr", "C surround", nullptr},
    {"L", "R", "C", "LFe", "L surr", "R surr", "L center", "R center"},
};
const char* const kLayoutIds[3] = {"51", "61", "71"};
/// The channel count of each ambisonics order index; 0 stands for the custom count.
const int32_t kOrderChannels[8] = {4, 9, 16, 25, 36, 49, 64, 0};

/// The root of the plug-in's chain (a hosted plug-in's outermost host).
ZeAudioPlugin& RootOf(ZeAudioPlugin& plugin)
{
    // Climbs the parent links until a plug-in has none, so a plug-in that isn't hosted is returned
    // as its own root.
    ZeAudioPlugin* root = &plugin;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    return *root;
}
} // namespace

// Passes the preset store straight to the settings object given at construction, so a preset
// covers whatever ZeSurroundSettings itself stores.
void ZeSurroundPresets::Store(ZeStoreContext& context)
{
    settings->Store(context);
}

// ---- oversampling -------------------------------------------------------------------------------

ZeOversamplingWindow::ZeOversamplingWindow(ZeControl* parent, ZeAudioPlugin* plugin)
    : ZeControl(ze::detail::DialogRootFor(parent), ZeString("Oversampling"))
    , m_plugin(plugin)
{
    ZeMakePluginWindow(*this, parent, ZeString("Oversampling"));
    ZeAudioPlugin& p = *m_plugin;
    // Opening the window already raises the offline factor to at least the normal one: with normal
    // at index 3 and offline at 1, offline becomes 3 and its change is announced. This runs before
    // the window adds its own handlers; the closing Synchronise picks the new value up.
    if (p.GetOversamplingOfflineParameter().GetIndex() < p.GetOversamplingNormalParameter().GetIndex())
    {
        p.GetOversamplingOfflineParameter().SetIndex(p.GetOversamplingNormalParameter().GetIndex());
        p.GetOversamplingOfflineParameter().NotifyChange(true, false, false);
    }
    // The factors up to the first one that reaches the plug-in's maximum, at least "1x" to "3x".
    int32_t last = -1;
    // Stops at the first match, so the list ends with the factor that reaches the maximum and
    // leaves out the larger ones after it.
    for (int32_t i = 0; i < 15; ++i)
        if (ZeAudioPlugin::kOversamplingFactors[i] >= p.GetEditorOptions().maximalOversampling)
        {
            last = i;
            break;
        }
    // No match leaves last at -1, which also ends up as 2. A match at index 0 or 1 is raised to 2,
    // and one at index 5 stays 5. The selectors' bindings take this value as their upper bound, so
    // it must be set before they are made.
    m_lastIndex = last < 2 ? 2 : last;

    auto* grid = new ZeLayoutGrid(this, 2);
    // The selectors edit the window's own index fields, not the parameters. NormalChanged and
    // RenderingChanged carry a choice to the plug-in, and Synchronise brings the plug-in's values
    // back.
    m_normal =
        new ZeSelector(this, ZeString("Normal"),
                       new ZeValueBindingInt(ZeValueRef<int32_t>(&m_normalIndex), 0, m_lastIndex, 0), true, true);
    m_rendering =
        new ZeSelector(this, ZeString("For rendering"),
                       new ZeValueBindingInt(ZeValueRef<int32_t>(&m_renderingIndex), 0, m_lastIndex, 0), true, true);
    for (ZeSelector* selector : {m_normal, m_rendering})
    {
        // The label goes into the two-column grid ahead of its selector, so each row reads label,
        // then control.
        if (ZeLabel* label = ZeControlBuilder::AddWithLabel(
                this, Caption(selector == m_normal ? "Normal" : "For rendering"), selector))
            grid->AddControl(label);
        grid->AddControl(selector);
    }
    // The items are the factors with their rates, not the binding's plain numbers.
    m_normal->ClearItems();
    m_rendering->ClearItems();
    const double rate = p.GetSampleRate();
    for (int32_t j = 0; j <= m_lastIndex; ++j)
    {
        // The rate shown is the factor times the current sample rate, rounded to whole kHz: a
        // factor of 2 at 44100 Hz gives 88.2 and is shown as 88 kHz. The rate is read once, while
        // the window is built.
        const ZeString text = ZeFormatter(ZeString("<center><l2>{0}</l2><p>{1} kHz"))
                                  .AddString(ZeString::FromLatin1(ZeAudioPlugin::kOversamplingItems[j]))
                                  .AddInteger(std::lround(ZeAudioPlugin::kOversamplingFactors[j] * rate * 0.001))
                                  .GetText();
        // Items are added in index order from 0 to m_lastIndex, so an item's position equals the
        // parameter index that the binding holds. Leaving one out would shift every later choice.
        m_normal->AddItem(STMLContent(text));
        m_rendering->AddItem(STMLContent(text));
    }
    m_normal->SetHelp(
        ZeString("<name>Normal</name> controls the normal oversampling factor used when working with your project."));
    m_rendering->SetHelp(ZeString(
        "<name>For rendering</name> controls the normal oversampling factor to be used when rendering your project "
        "offline (if your host informs the plugin about that status) and is used only if it is higher than "
        "<value>Normal</value> value. You can use this option if you want to save the CPU power, but still want to "
        "maximize the audio quality for the final rendering. Be aware that when different settings are used, the "
        "output may sound significantly different."));
    m_normal->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { NormalChanged(); });
    m_rendering->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { RenderingChanged(); });
    // Covers changes made outside the window. Synchronise only copies values into the index fields
    // and sets no parameter, so this path doesn't write back to the plug-in.
    for (ZeChoiceParameter* parameter : {&p.GetOversamplingNormalParameter(), &p.GetOversamplingOfflineParameter()})
        parameter->OnValueApplied.AddHandler(this,
                                             [this](ZeParameterEventArgs&)
                                             {
                                                 Synchronise();
                                                 Invalidate();
                                             });
    // Whether the button is offered is decided by the root of the chain, but the button itself
    // reads and writes the parameter of this window's own plug-in.
    if (RootOf(p).GetEditorOptions().offersHQOversampling)
    {
        auto* button = new ZeCaptionButton(ZeString("HQOversampling"), Caption("High-quality oversampling"), false,
                                           ZeBoolBinding::Own());
        button->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_HQOversampling")));
        button->SetSwitched(p.GetHQOversamplingParameter().IsOn());
        button->ClickEvent.AddHandler(this,
                                      [this, button](ZeControlEventArgs&)
                                      {
                                          // The handler relies on the button having switched by
                                          // the time ClickEvent fires, since it copies the
                                          // button's state into the parameter as 1 or 0.
                                          // HighQualityChanged comes after that, because it
                                          // announces the value and updates the latency from it.
                                          m_plugin->GetHQOversamplingParameter().SetNormalizedValue(
                                              button->IsSwitched() ? 1.0 : 0.0);
                                          HighQualityChanged();
                                      });
        AddCaptionButton(button);
        m_highQuality = button;
        // The button shows the flag however it changes (the host automating "HQ oversampling").
        const auto follow = [this](ZeParameterEventArgs&)
        {
            if (m_highQuality != nullptr)
                m_highQuality->SetSwitched(m_plugin->GetHQOversamplingParameter().IsOn());
            Invalidate();
        };
        p.GetHQOversamplingParameter().OnValueApplied.AddHandler(this, follow);
        p.GetHQOversamplingParameter().OnChange.AddHandler(this, follow);
    }
    // Fills both index fields from the parameters, including an offline index raised above. It
    // needs m_lastIndex for its clamping.
    Synchronise();
}

// The parameters belong to the plug-in and live on after the window, while the handlers capture
// this window; left registered, they would call into a destroyed object. Removal goes by owner, so
// other listeners keep their handlers.
ZeOversamplingWindow::~ZeOversamplingWindow()
{
    m_plugin->GetOversamplingNormalParameter().OnValueApplied.RemoveHandlersOf(this);
    m_plugin->GetOversamplingOfflineParameter().OnValueApplied.RemoveHandlersOf(this);
    m_plugin->GetHQOversamplingParameter().OnValueApplied.RemoveHandlersOf(this);
    m_plugin->GetHQOversamplingParameter().OnChange.RemoveHandlersOf(this);
}

void ZeOversamplingWindow::Synchronise()
{
    // A parameter may hold an index beyond the offered list. With m_lastIndex at 4, an index of 7
    // is shown as 4, and the parameter keeps its 7 until the user picks something.
    m_normalIndex = std::clamp(m_plugin->GetOversamplingNormalParameter().GetIndex(), 0, m_lastIndex);
    m_renderingIndex = std::clamp(m_plugin->GetOversamplingOfflineParameter().GetIndex(), 0, m_lastIndex);
}

void ZeOversamplingWindow::NormalChanged()
{
    ZeAudioPlugin& p = *m_plugin;
    // Both parameters get their new index before either change is announced, so a listener
    // reacting to the first notice already finds the two equal.
    p.GetOversamplingNormalParameter().SetIndex(m_normalIndex);
    // "For rendering" follows "Normal" whatever it was.
    m_renderingIndex = m_normalIndex;
    p.GetOversamplingOfflineParameter().SetIndex(m_normalIndex);
    p.GetOversamplingNormalParameter().NotifyChange(true, false, false);
    p.GetOversamplingOfflineParameter().NotifyChange(true, false, false);
    // The rendering index was changed here in code and not through its selector, so the window has
    // to be redrawn to show it.
    Invalidate();
}

// Works in one direction only: a new rendering factor leaves the normal one as it is, whereas
// NormalChanged sets both. The editor's oversampling button is then brought up to date.
void ZeOversamplingWindow::RenderingChanged()
{
    m_plugin->GetOversamplingOfflineParameter().SetIndex(m_renderingIndex);
    m_plugin->GetOversamplingOfflineParameter().NotifyChange(true, false, false);
    ZeAudioPluginEditor::Of(m_plugin)->ActualiseOversamplingButton();
}

// Expects the parameter to hold its new value already; the click handler writes it just before
// calling this.
void ZeOversamplingWindow::HighQualityChanged()
{
    m_plugin->GetHQOversamplingParameter().NotifyChange(true, false, false);
    m_plugin->UpdateLatency();
}

// ---- surround -----------------------------------------------------------------------------------

ZeSurroundWindow::ZeSurroundWindow(ZeControl* parent, ZeAudioPlugin* plugin)
    : ZeControl(ze::detail::DialogRootFor(parent), ZeString("SurroundSettings"))
    , m_plugin(plugin)
    , m_presetObject(&plugin->GetSurround())
{
    ZeMakePluginWindow(*this, parent, ZeString("Surround settings"));
    // The preset object wraps the plug-in's live surround settings, so the presets act on the same
    // data that the controls below edit. Setup comes before the preset bar is built from
    // m_presets.
    m_presets.Setup(&m_presetObject, ZeString("SurroundSettings"), this, ZeString());
    ZePresetBar::CreateControls(m_presets, this, 1, false);
    // Six cells make a row: check box, channel number, volume and the names in the three layouts.
    // Every branch below must add exactly one control per cell, or all later cells slide out of
    // their columns.
    auto* grid = new ZeLayoutGrid(this, 6);
    // Empty corner above the check boxes, which have no header.
    grid->AddControl(new ZeStatic(this, ZeString(), ZeContentPtr()));
    for (const char* header : {"Channel", "Volume", "5.1", "6.1", "7.1"})
        grid->AddControl(ZeStatic::ZeStatic_Caption(this, ZeString::FromLatin1(header), Caption(header), false));
    ZeSurroundSettings& settings = plugin->GetSurround();
    // At most 8 rows, because kSurroundNames has 8 entries per layout and is indexed by the row.
    // Fewer enable flags give fewer rows.
    const int32_t channels = std::min<int32_t>(8, static_cast<int32_t>(settings.enabled.size()));
    for (int32_t i = 0; i < channels; ++i)
    {
        // The box writes directly into the plug-in's enable flag, so the handler has nothing to
        // copy and only updates the latency. The storage behind enabled must not be reallocated
        // while the window is open.
        auto* box = new ZeCheckBox(this, ZeString(), ZeContentPtr(),
                                   ZeCheckStateReference::Outside(&settings.enabled[static_cast<size_t>(i)]));
        box->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_plugin->UpdateLatency(); });
        grid->AddControl(box);
        grid->AddControl(
            ZeStatic::ZeStatic_Caption(this, ZeString(), ZeContentPtr(ZeString::FromInteger(i + 1), 24), false));
        // There may be fewer volumes than enable flags; a channel without one gets an empty cell
        // to keep the row complete.
        if (static_cast<size_t>(i) < settings.volumes.size())
            grid->AddControl(
                new ZeValueButton(this, ZeString(), VolumeBinding(settings.volumes[static_cast<size_t>(i)]), true));
        else
            grid->AddControl(new ZeStatic(this, ZeString(), ZeContentPtr()));
        for (int32_t layout = 0; layout < 3; ++layout)
        {
            // Channel 7 (index 6), for example, is empty under 5.1, "C surround" under 6.1 and "L
            // center" under 7.1.
            const char* name = kSurroundNames[layout][i];
            if (name == nullptr)
            {
                grid->AddControl(new ZeStatic(this, ZeString(), ZeContentPtr()));
                continue;
            }
            // The id joins the layout id and the channel number counted from 1: channel 7 in the
            // 6.1 column becomes "617".
            ZeString id = ZeString::FromLatin1(kLayoutIds[layout]);
            id.Append(ZeString::FromInteger(i + 1));
            grid->AddControl(ZeStatic::ZeStatic_Caption(this, id, Caption(name), false));
        }
    }
}

ZeSurroundWindow::~ZeSurroundWindow() = default;

// ---- ambisonics ---------------------------------------------------------------------------------

ZeAmbisonicsWindow::ZeAmbisonicsWindow(ZeControl* parent, ZeAudioPlugin* plugin)
    : ZeControl(ze::detail::DialogRootFor(parent), ZeString("AmbisonicsSettings"))
    , m_plugin(plugin)
    , m_presetObject(&plugin->GetSurround())
{
    ZeMakePluginWindow(*this, parent, ZeString("Ambisonics settings"));
    // These are the same settings the surround window edits, but the presets are set up under a
    // name of their own.
    m_presets.Setup(&m_presetObject, ZeString("AmbisonicsSettings"), this, ZeString());
    ZePresetBar::AddRandomButton(m_presets, this, false, true);
    ZePresetBar::CreatePresetButtons(m_presets, this, 1, false, false, false);
    ZePresetBar::AddClipboardButtons(m_presets, this);
    ZeSurroundSettings& settings = plugin->GetSurround();
    new ZeSideLayout(this, 2);
    // Bound directly to the stored order index. Its range of 0 to 7 matches the eight entries of
    // kOrderChannels.
    auto* order =
        new ZeSelector(this, ZeString("Order"),
                       new ZeValueBindingInt(ZeValueRef<int32_t>(&settings.ambisonicsOrder), 0, 7, 0), true, true);
    order->ClearItems();
    // The order shown is the index plus one, and the channel count is the square of the order plus
    // one: index 2 reads "3" with 16 channels.
    for (int32_t i = 0; i < 7; ++i)
        order->AddItem(STMLContent(ZeFormatter(ZeString("<center><l1>{0}</l1><p>{1} channels"))
                                       .AddInteger(i + 1)
                                       .AddInteger(kOrderChannels[i])
                                       .GetText()));
    // The eighth item has index 7, whose table entry of 0 makes Actualise use the custom count.
    order->AddItem(STMLContent(ZeString("<center><l1>Custom</l1><p>1 to 64 channels")));
    order->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OrderChanged(); });
    if (ZeLabel* label = ZeControlBuilder::AddWithLabel(this, Caption("Order"), order))
        (void)label;
    // The knob writes to the settings itself; its change handler only has to refresh the latency
    // and the visible cells.
    m_customCount = ZeControlBuilder::AddKnob(
        this, ZeString("Custom count"), ZeString("Custom count"),
        new ZeValueBindingInt(ZeValueRef<int32_t>(&settings.ambisonicsCustomChannels), 1, 64, 10), true);
    if (m_customCount != nullptr)
    {
        m_customCount->SetHelp(ZeString(
            "<name>Custom count</name> is available only when <value>Custom order</value> is selected and lets you "
            "specify any number of channels the plugin can process, from 1 to 64. It is useful when surround "
            "processing isn't enough - e.g. Dolby Atmos requires 10 channels."));
        m_customCount->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OrderChanged(); });
    }
    auto* grid = new ZeLayoutGrid(this, 8);
    // Cells are built for up to 64 channels whatever the current order is, so a change of order
    // only shows or hides them and never creates controls.
    const int32_t channels = std::min<int32_t>(64, static_cast<int32_t>(settings.enabled.size()));
    for (int32_t i = 0; i < channels; ++i)
    {
        // Button and gain share one panel, so a single SetVisible call on the cell hides the whole
        // channel.
        auto* cell = new ZePanel(this, ZeString(), false);
        auto* line = new ZeLineLayout(cell, 0);
        auto* button = new ZeButton(cell, ZeString(), ZeContentPtr(ZeString::FromInteger(i + 1), 24));
        button->switchable = true;
        // The enable flag holds 0 or 1, as a bool does.
        button->BindSwitched(reinterpret_cast<bool*>(&settings.enabled[static_cast<size_t>(i)]));
        button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OrderChanged(); });
        line->AddControl(button);
        if (static_cast<size_t>(i) < settings.volumes.size())
            line->AddControl(new ZeValueButton(cell, ZeString(),
                                               AmbisonicVolumeBinding(settings.volumes[static_cast<size_t>(i)]), true));
        grid->AddControl(cell);
        // Kept by channel index so that Actualise can find the cell of each channel.
        m_cells[i] = cell;
    }
    // All cells exist by now; this hides those beyond the current channel count and sets the state
    // of the custom knob.
    Actualise();
}

ZeAmbisonicsWindow::~ZeAmbisonicsWindow() = default;

// Derives the view from the settings and changes none of them: hiding a cell leaves its channel's
// enable flag and volume as they were.
void ZeAmbisonicsWindow::Actualise()
{
    const ZeSurroundSettings& settings = m_plugin->GetSurround();
    // The clamp keeps the table lookup in range for any stored order; a value of 9 would be read
    // as 7, the custom entry.
    int32_t count = kOrderChannels[std::clamp(settings.ambisonicsOrder, 0, 7)];
    if (m_customCount != nullptr)
        m_customCount->SetEnabled(count == 0);
    // The custom count replaces the 0 only after the knob's enabled state has been decided, since
    // that test depends on the 0.
    if (count == 0)
        count = settings.ambisonicsCustomChannels;
    // With a custom count of 10, cells 0 to 9 are shown and the rest hidden. The null test skips
    // channels for which no cell was built.
    for (int32_t i = 0; i < 64; ++i)
        if (m_cells[i] != nullptr)
            m_cells[i]->SetVisible(i < count);
    // The visible cells may have changed, so the window has to be arranged again.
    RequestLayout();
}

// Shared by the order selector, the custom knob and every channel button. The controls have
// already written to the settings, so only the latency and the view are left to refresh.
void ZeAmbisonicsWindow::OrderChanged()
{
    m_plugin->UpdateLatency();
    Actualise();
}

// ---- the plug-in's openers ----------------------------------------------------------------------

void ZeAudioPluginEditor::ShowOversamplingWindow()
{
    try
    {
        // The editor's container serves as the parent when there is no editor window.
        ZeControl* parent = GetEditorWindow() != nullptr ? GetEditorWindow() : GetEditorContainer();
        // The new window is first held locally, so if its constructor throws, the member still
        // holds the previous window.
        auto window = std::make_unique<ZeOversamplingWindow>(parent, &m_plugin);
        // A window opened earlier is replaced only now, after the new one has registered its
        // handlers. The old destructor removes handlers by owner and so leaves the new window's in
        // place.
        m_oversamplingWindow.reset(window.release());
        m_oversamplingWindow->ShowWindow();
    }
    catch (const ZeException& error)
    {
        ShowErrorBox(GetEditorContainer(), ZeContentPtr(error.GetMessage(), 24), ZeString());
    }
}

// The value 12 selects the ambisonics window; any other value opens the surround one.
void ZeAudioPluginEditor::RunSurroundSettingsWindow(int32_t which)
{
    ZeControl* parent = GetEditorWindow() != nullptr ? GetEditorWindow() : GetEditorContainer();
    std::unique_ptr<ZeControl> window;
    if (which == 12)
        window = std::make_unique<ZeAmbisonicsWindow>(parent, &m_plugin);
    else
        window = std::make_unique<ZeSurroundWindow>(parent, &m_plugin);
    // The window is owned locally and destroyed on return, unlike the oversampling window, which a
    // member keeps after it is shown.
    window->RunModal();
}
