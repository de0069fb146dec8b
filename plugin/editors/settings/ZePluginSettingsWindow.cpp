// ZePluginSettingsWindow: building the settings window's panels and writing their changes back.
//
// [SECTION] helpers
// [SECTION] the frame and the GUI & Style panel
// [SECTION] style actions
// [SECTION] the derived window: plug-in, interpolation and sampler panels
// [SECTION] the derived window: global rows and actions
#include "plugin/editors/settings/ZePluginSettingsWindow.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/system/ZeSystem.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeThreadPool.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "drawing/ZeSTMLDocument.h"
#include "dsp/ZeSaturator.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "plugin/settings/ZePluginSettingsFiles.h"
#include "style/ZeStyle.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>
#include <thread>

// [SECTION] helpers --------------------------------------------------------------------------------

namespace
{
// Builds the settings window in two stages and writes each change back at once. The base
// constructor makes the two columns, the style panel and the system-wide panels; the derived
// constructor then adds the rows that depend on the plug-in. Most rows are bound straight to the
// variable they edit, so a change handler finds the new value already stored and only has to save
// it or tell the plug-in. Global settings are saved through ZeWindows, flags shared by the
// plug-ins through the plug-in configuration, and a plug-in's own settings are changed in the
// plug-in itself.
constexpr int32_t kPlainText = 24;

// Wraps a UTF-8 literal as plain content for captions and messages. Captions with tags in them go
// through STML instead.
ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kPlainText);
}

// Parses a UTF-8 literal as markup, for captions such as the interpolation option with its italic
// part.
ZeContentPtr STML(const char* text)
{
    // The document is parsed while it is still held here; after the move into the content this
    // function can no longer reach it.
    auto document = std::make_unique<ZeSTMLDocument>();
    document->Parse(ZeString::FromUTF8(text));
    return ZeContentPtr(std::move(document));
}

/// The help of a control: a built-in text for keys beginning "F_", else the settings window's own.
ZeString HelpOf(const char* name)
{
    // An empty name stops at the first comparison, so the second character is read only when there
    // is one.
    if (name[0] == 'F' && name[1] == '_')
        return ZeFrameworkGlobals::Get().GetText(ZeString::FromLatin1(name));
    // A key missing from the table gives an empty help text, not an error.
    return ZePluginSettingsHelp(name);
}

// Gives a check box direct access to a bool. The flag must outlive the box, and only 0 and 1 may
// be written through the pointer, since other values are not valid for a bool.
uint8_t* Byte(bool& flag)
{
    // The check boxes write 0 or 1 into the byte of the bool they are bound to.
    return reinterpret_cast<uint8_t*>(&flag);
}

// Shows an exception's message to the user, as plain content so that the message text is not
// parsed as markup.
void ShowError(ZeControl* owner, const ZeException& error)
{
    ShowErrorBox(owner, ZeContentPtr(error.GetMessage(), kPlainText), ZeString());
}

// The settings are saved as each one changes, from the change handlers: a file that cannot be
// written (or is kept because it cannot be read) is reported here, or the change would be lost
// without a word.
void SaveGlobalSettings(ZeControl* owner)
{
    // Without the windows object there is nothing to save through, and the change stays in memory
    // only.
    ZeWindows* windows = ZeWindows::Get();
    if (!windows)
        return;
    // The handlers that call this run from control events, so a failed save ends here in a message
    // box and does not travel up through the event code. The changed value stays in memory either
    // way.
    try
    {
        windows->SaveSettings();
    }
    catch (const ZeException& error)
    {
        ShowError(owner, error);
    }
}

// The position in the list is the number stored in the setting: 0 is Disabled, 1 Enabled and 2
// Compatibility mode. Reordering the names would change the meaning of settings already saved.
const char* const kEnableNames[3] = {"Disabled", "Enabled", "Compatibility mode"};
// The setting holds the position, not the number shown: a stored 3 is displayed as 8.
// BuildSamplerPanel clamps the stored value to 0 to 6 to match these seven names.
const char* const kPreloadNames[7] = {"1", "2", "4", "8", "16", "32", "64"};
// Runs parallel to kInterpolationSizes: the caption at a position describes the block size at the
// same position, so both lists must be changed together.
const char* const kInterpolationCaptions[5] = {"Minimal", "Normal", "High <i>(default)</i>", "Very high", "Extreme"};

// Binds a memory size in megabytes. The range of 1 to 64000 must agree with the clamp
// BuildSamplerPanel applies to the same setting before it makes the control.
ZeValueBindingInt* MakeMemoryBinding(int32_t& value)
{
    auto* binding = new ZeValueBindingInt(ZeValueRef<int32_t>(&value), 1, 64000, 4000);
    binding->SetFormat(ZeString("{0} MB"));
    return binding;
}

/// The option index of a block size; -1 when it is none of the five.
int32_t InterpolationIndex(int32_t size)
{
    // Only an exact match counts; a size between two options is not rounded to the nearer one, and
    // the caller then shows no option as checked.
    for (int32_t i = 0; i < 5; ++i)
        if (ZePluginSettingsWindow::kInterpolationSizes[i] == size)
            return i;
    return -1;
}

/// The selected member's position in the group; -1 without one.
int32_t SelectedIndex(const ZeRadioGroup& group)
{
    // Members are compared by pointer. The position found is used as an index into
    // kInterpolationSizes, so it is only meaningful because the boxes were added to the group in
    // that order.
    for (int32_t i = 0; i < group.Count(); ++i)
        if (group.Get(i) == group.GetSelected())
            return i;
    return -1;
}
} // namespace

// [SECTION] the frame and the GUI & Style panel ----------------------------------------------------

void ZeMakePluginWindow(ZeControl& window, ZeControl* parent, const ZeString& caption)
{
    // The module and the control type are set before InitializeAsWindow, so they are already in
    // place when the window is initialised. Without a parent the module is left as it was.
    if (parent != nullptr)
        window.module = parent->module;
    window.controlType = 2;
    window.InitializeAsWindow(parent, caption);
    ZeControlBuilder::AddCloseButton(&window, ZeContentPtr());
}

// The plug-in may be null at this level: the code here that uses it checks first. The derived
// window dereferences it without a check and so needs a real one. The dialog root becomes the
// parent control, while the original parent is still what ZeMakePluginWindow works with.
ZePluginSettingsWindowBase::ZePluginSettingsWindowBase(ZeControl* parent, ZeAudioPlugin* plugin)
    : ZeControl(ze::detail::DialogRootFor(parent), ZeString("PluginSettings"))
    , m_plugin(plugin)
{
    ZeMakePluginWindow(*this, parent, ZeString("Settings"));
    // The rows read and write their values in the settings they are bound to, so a stored state of
    // the sub controls would be a second copy of the same values.
    flags.saveWindowSize = false;
    flags.saveSubControlState = false;
    SetHelp(ZePluginSettingsHelp("Plugin settings window"));

    // The columns and their layouts have to exist before the first AddSettingsPanel call, which
    // compares its column with m_left to choose the layout.
    m_left = new ZePanel(this, ZeString("Left"), false);
    m_right = new ZePanel(this, ZeString("Right"), false);
    m_leftLayout = new ZeLineLayout(m_left, 1);
    m_rightLayout = new ZeLineLayout(m_right, 1);
    // Direction 0 places the members side by side, as in the button rows; the two columns
    // themselves use 1 and stack their panels.
    auto* columns = new ZeLineLayout(this, 0);
    columns->AddControl(m_left);
    columns->AddControl(m_right);

    // The GUI & Style panel.
    auto* style = AddSettingsPanel(m_left, "Style", "GUI & Style", "GUI & Style panel");
    // Kept because the derived constructor adds further rows to this panel.
    m_stylePanel = style;
    ZeButton* button = AddButton(style, nullptr, "Style", 40, "Style");
    button->SetFont(4);
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnStyleButton(); });
    button = AddButton(style, nullptr, "Random style", 40, "Random style");
    button->SetFont(4);
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnStyleRandomize(); });
    // Passing the button made just before puts this one into the same row, so the variable must
    // still hold "Random style" here.
    ZeButton* revert = AddButton(style, button, "Default style", 40, "Default style");
    revert->SetFont(4);
    revert->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { RevertToDefaultStyle(); });
    button = AddButton(style, nullptr, "Select current style as default", 30, "Select current style as default");
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSelectStyleAsDefault(); });

    new ZeOccupyBorderLayout(style, 0, 10, 0, 0);
    // The grid has two columns filled in the order of the AddControl calls, so each label must be
    // added before its control or the pairs would shift.
    auto* grid = new ZeLayoutGrid(style, 2);
    ZeGlobalSettings& settings = ZeGetGlobalSettings();
    // Bound directly to the global setting; the handler has only to save it.
    auto* gpu = new ZeSwitcher(style, ZeString("GPU"),
                               new ZeValueBinding_NameList(ZeValueRef<int32_t>(&settings.enable), kEnableNames, 3),
                               true, false);
    gpu->SetHelp(ZePluginSettingsHelp("GPU acceleration"));
    gpu->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalSettingChanged(); });
    if (ZeLabel* label = ZeControlBuilder::AddWithLabel(style, Text("GPU acceleration"), gpu))
        grid->AddControl(label);
    grid->AddControl(gpu);
    // The limits come from ZeGlobalSettings, so the control cannot offer a rate outside the range
    // defined there.
    auto* fps =
        new ZeValueButton(style, ZeString("FPS"),
                          new ZeValueBindingInt(ZeValueRef<int32_t>(&settings.fps), ZeGlobalSettings::kMinimalFps,
                                                ZeGlobalSettings::kMaximalFps, 40),
                          true);
    fps->SetHelp(ZePluginSettingsHelp("Frames per second"));
    fps->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalSettingChanged(); });
    if (ZeLabel* label = ZeControlBuilder::AddWithLabel(style, Text("Frames per second"), fps))
        grid->AddControl(label);
    grid->AddControl(fps);

    // Caption and help key differ here. The key has to match the help table exactly, while the
    // caption is free.
    AddCheckRow(style, "HDPI", "Enable high DPI support", Byte(settings.hdpi), "Enable high DPI / retina support")
        ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalSettingChanged(); });
    // In these two rows the caption serves as the help key too, so rewording a caption would lose
    // its help. They have a handler of their own because the open windows must be repainted.
    for (const auto& [flag, caption] : {std::pair{&settings.colorize, "Enable colorization"},
                                        std::pair{&settings.colorizePanels, "Enable colorization for panels"}})
        AddCheckRow(style, "", caption, Byte(*flag), caption)
            ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnColorizationChanged(); });

    // The global panels of the right column.
    m_pluginSettings = AddSettingsPanel(m_right, "PluginSettings", "Plugin settings", "Plugin settings panel");
    // The plug-in panel above is created empty and filled later by BuildPluginPanel. Making it
    // first keeps it ahead of the system panels in the column.
    m_systemSettings =
        AddSettingsPanel(m_right, "SystemSettings", "Global system settings", "Global system settings panel");
    // One check box row as data: the flag it edits, the control's id, the caption and the help
    // key, which may begin with "F_" for a framework text. The flag must point into the global
    // settings, not at a local, because the box goes on using it after the constructor has
    // returned.
    struct Row
    {
        bool* flag;
        const char* id;
        const char* caption;
        const char* help;
    };
    const Row system[] = {
        {&settings.pluginSleepOnSilence, "", "Intelligent sleep on silence (global)",
         "Intelligent sleep on silence (global)"},
        {&settings.rightClickDefault, "", "Right click sets default value", "Right click sets default value"},
        {&settings.tabletMode, "Tablet mode", "Tablet mode", "F_TabletMode"},
        {&settings.enablePluginKeyboardInput, "", "Enable keyboard input", "Enable keyboard input"},
        {&settings.enableScrollingWithoutCtrl, "", "Enable scrolling without ctrl/cmd",
         "Enable scrolling without ctrl/cmd"},
        {&settings.defaultCollapsePluginToolbar, "", "Collapse plugin toolbar", "Collapse plugin toolbar"},
    };
    // The handlers capture only the window and never the row, since the table ends with the
    // constructor while the handlers live on.
    for (const Row& row : system)
        AddCheckRow(m_systemSettings, row.id, row.caption, Byte(*row.flag), row.help)
            ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalSettingChanged(); });

    m_advancedSettings =
        AddSettingsPanel(m_right, "SystemSettings", "Advanced global settings", "Advanced global settings panel");
    // This panel and the compatibility panel below start collapsed, so their rows are out of sight
    // until the user opens them.
    m_advancedSettings->flags.collapsable = true;
    m_advancedSettings->SetCollapsed(ZeBoolBinding::Value(true));
    AddCheckRow(m_advancedSettings, "", "Saturation antialiasing", Byte(settings.saturationAntialiasing),
                "Saturation antialiasing")
        ->ChangeEvent.AddHandler(this,
                                 [this](ZeControlEventArgs&)
                                 {
                                     // The file comes first, then the switch of the saturators,
                                     // and the latency last, so that a latency worked out there is
                                     // based on the new switch.
                                     OnGlobalSettingChanged();
                                     // The saturators pick their routines from this switch at their
                                     // next set-up.
                                     SetSaturationAntialiasing(ZeGetGlobalSettings().saturationAntialiasing);
                                     // The base window can exist without a plug-in, in which case
                                     // there is no latency to update.
                                     if (m_plugin != nullptr)
                                         m_plugin->UpdateLatency();
                                 });
    const Row advanced[] = {
        {&settings.forwardPluginKeyboardInput, "", "Forward unused keyboard input to DAW",
         "Forward unused keyboard input to DAW"},
        {&settings.silenceWhenBusy, "", "Silence when busy", "Silence when busy"},
        {&settings.storeResampledFiles, "", "Store resampled files", "Store resampled files"},
    };
    for (const Row& row : advanced)
        AddCheckRow(m_advancedSettings, row.id, row.caption, Byte(*row.flag), row.help)
            ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalSettingChanged(); });
    // The box is kept in a variable because its handler needs it to find the window that should
    // own the restart notice.
    ZeCheckBox* cores = AddCheckRow(m_advancedSettings, "", "Use performance cores", Byte(settings.usePerformanceCores),
                                    "Use performance cores");
    cores->ChangeEvent.AddHandler(this,
                                  [this, cores](ZeControlEventArgs&)
                                  {
                                      // Saved before the notice is shown, so the choice is already
                                      // stored while the message is on screen.
                                      OnGlobalSettingChanged();
                                      ShowRestartNotice(cores);
                                  });

    m_compatibilitySettings =
        AddSettingsPanel(m_right, "CompatibilitySettings", "Compatibility settings", "Compatibility settings panel");
    m_compatibilitySettings->flags.collapsable = true;
    m_compatibilitySettings->SetCollapsed(ZeBoolBinding::Value(true));
    AddCheckRow(m_compatibilitySettings, "", "Storage compatibility mode for V15", Byte(settings.disableZBL),
                "F_StorageCompatibilityMode")
        ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalSettingChanged(); });
}

ZePluginSettingsWindowBase::~ZePluginSettingsWindowBase() = default;

// Creates a captioned panel and appends it to its column. The column must be m_left or m_right:
// any pointer other than m_left is treated as the right one. The help key is looked up in the
// window's own table only, so a panel with a framework text passes an empty key and sets its help
// afterwards.
ZePanel* ZePluginSettingsWindowBase::AddSettingsPanel(ZePanel* column, const char* id, const char* caption,
                                                      const char* help)
{
    auto* panel = new ZePanel(column, ZeString::FromLatin1(id), true);
    panel->SetCaption(ZeString::FromUTF8(caption), 2);
    panel->layoutRatio.y = 0;
    panel->layoutPlacement = 4;
    panel->SetHelp(ZePluginSettingsHelp(help));
    (column == m_left ? m_leftLayout : m_rightLayout)->AddControl(panel);
    return panel;
}

// Adds one check box on a line of its own. With a byte the box edits that variable directly, and
// the byte must outlive the box; with null it keeps a state of its own. The box is returned so
// that the caller can attach a change handler. Rows without one just change the variable, and
// nothing is saved or announced from here.
ZeCheckBox* ZePluginSettingsWindowBase::AddCheckRow(ZeControl* panel, const char* id, const char* caption,
                                                    uint8_t* byte, const char* help)
{
    auto* box = new ZeCheckBox(panel, ZeString::FromUTF8(id), Text(caption),
                               byte != nullptr ? ZeCheckStateReference::Outside(byte) : ZeCheckStateReference::Own());
    box->SetHelp(HelpOf(help));
    (new ZeSideLayout(panel, 2))->AddControl(box);
    return box;
}

// Adds a button to a new row, or to the row of an existing button when rowOf is given. A minimal
// height of 0 leaves the button's own height alone.
ZeButton* ZePluginSettingsWindowBase::AddButton(ZeControl* panel, ZeControl* rowOf, const char* caption,
                                                int32_t minimalHeight, const char* help)
{
    // A row is an uncaptioned panel in a top side layout of its own; its buttons stand side by side.
    ZeControl* row = rowOf != nullptr ? rowOf->parent : nullptr;
    // A row is reused only if it has a layout, since the button is added to the row's first layout
    // below. Otherwise a new row is made, even when rowOf was given.
    if (row == nullptr || row->layouts.IsEmpty())
    {
        row = new ZePanel(panel, ZeString(), false);
        (new ZeSideLayout(panel, 2))->AddControl(row);
        new ZeLineLayout(row, 0);
    }
    auto* button = new ZeButton(row, ZeString(), Text(caption));
    if (minimalHeight > 0)
        button->minimalClientSize.height = minimalHeight;
    button->SetHelp(HelpOf(help));
    // Index 0 is the side-by-side layout, the first one a new row receives.
    row->layouts[0]->AddControl(button);
    return button;
}

// Prefers the module of the plug-in editors and falls back to the module registry. The result is
// null when no module is found or when it is not a ZeWindowsModule, so callers have to check it.
ZeWindowsModule* ZePluginSettingsWindowBase::GetStyleModule() const
{
    if (ZeAudioPluginEditor::s_editorModule != nullptr)
        return ZeAudioPluginEditor::s_editorModule;
    return dynamic_cast<ZeWindowsModule*>(ZeModuleFind(ZeString()));
}

// The bound control has already stored the new value when this runs; what remains is the save.
void ZePluginSettingsWindowBase::OnGlobalSettingChanged()
{
    SaveGlobalSettings(this);
}

void ZePluginSettingsWindowBase::OnColorizationChanged()
{
    SaveGlobalSettings(this);
    // Colours are applied while drawing, so each window in the list is invalidated to show the
    // change at once.
    if (ZeWindows* windows = ZeWindows::Get())
        for (ZeControl* window : windows->GetWindows())
            window->Invalidate();
}

void ZePluginSettingsWindowBase::ShowRestartNotice(ZeControl* control)
{
    // The notice belongs to the window holding the control, or to this window if the control is
    // null or has no window yet.
    ShowInformationBox(control != nullptr && control->window != nullptr ? control->window : this,
                       Text("Please restart the host for this option to take effect."), ZeString());
}

// [SECTION] style actions ----------------------------------------------------------------------------

void ZePluginSettingsWindowBase::OnStyleButton()
{
    ZeWindowsModule* styleModule = GetStyleModule();
    auto* style = styleModule != nullptr ? dynamic_cast<ZeVellumar*>(styleModule->GetStyle()) : nullptr;
    // A missing module, a module without a style and a style of another type all arrive here as
    // null.
    if (style == nullptr)
        throw ZeException(ZeString(), ZeString("No style is available."));
    // The new window is made before the old one is touched, so if creating it throws, an open
    // style window stays as it is.
    std::unique_ptr<ZeColorSettingsWindow> window = ZeColorSettingsWindow::CreateColorSettingsWindow(this, style);
    // Closed while m_styleWindow still points at it, so a close notice it raises passes the
    // comparison in its handler and is treated as a normal close.
    if (m_styleWindow)
        m_styleWindow->CloseWindow();
    // Ownership moves from the local pointer to m_styleWindow, and the previous window is
    // destroyed at this point.
    m_styleWindow.reset(window.release());
    ZeControl* shown = m_styleWindow.get();
    // The style makes the window as a control; it becomes a window of the screen here.
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent(); system != nullptr && !shown->flags.hasNativeWindow)
        system->CreateNativeWindow(shown);
    // Only the close counts: the window's other notices change nothing.
    shown->NotifyEvent.AddHandler(this,
                                  [this, shown](ZeControlEventArgs&)
                                  {
                                      // Two conditions must hold: the notice comes from the window
                                      // currently held, not from one that was replaced, and that
                                      // window is no longer shown.
                                      if (m_styleWindow.get() == shown && !shown->flags.shown)
                                          OnStyleWindowClosed(shown);
                                  });
    // Shown last, once the native window and the close handler are in place, so that an early
    // close is not missed.
    shown->ShowWindow();
}

// Picks a random style and colour scheme and hands them over through the style settings file: the
// choice is written there first, and ApplyStyleChoice, which takes no arguments, then builds the
// style again.
void ZePluginSettingsWindowBase::OnStyleRandomize()
{
    ZeWindowsModule* styleModule = GetStyleModule();
    if (styleModule == nullptr)
        return;
    const ZeString path = styleModule->GetStyleSettingsPath(true);
    ZeXMLElement choice(ZeString("RandomStyle"));
    ZeArray<ZeString> names;
    // If the current style is not a ZeStyle the list stays empty, and the choice is written
    // without a style name.
    if (auto* style = dynamic_cast<ZeStyle*>(styleModule->GetStyle()))
        style->ListStyles(names);
    // The check also guards the remainder, which is undefined for a count of 0. With 7 names, a
    // random 23 gives 23 % 7 = 2, the third name.
    if (!names.IsEmpty())
        choice.SetAttribute(ZeHashedString("Style"),
                            ZeVariant(names[static_cast<int32_t>(ZeGlobalRandom::Next() % uint32_t(names.Count()))]));
    // Keeping the lowest three bits gives a scheme from 0 to 7; a random 29, for example, gives 5.
    choice.SetAttribute(ZeHashedString("ColorScheme"), ZeVariant(static_cast<int32_t>(ZeGlobalRandom::Next() & 7)));
    choice.SetAttribute(ZeHashedString("SetDefaultColors"), ZeVariant(int32_t(1)));
    // Must come before ApplyStyleChoice, or the style would be built from the previous contents of
    // the file.
    choice.SaveXMLToFile(path, false);
    ApplyStyleChoice();
}

void ZePluginSettingsWindowBase::RevertToDefaultStyle()
{
    try
    {
        // Ctrl is read at the moment of the click and widens the action from this plug-in to all
        // software.
        if ((GetModifierKeys() & kModifierControl) != 0)
        {
            // Declining returns from here, so no files are deleted and the window is not ended.
            if (!AskQuestion(this, Text("Are you sure you want to revert all software to the default style?"), false,
                             ZeString()))
                return;
            // The success message follows the deletion, so an exception while deleting skips it
            // and shows the error instead.
            ZeWindowsModule::DeleteStyleSettingsFiles();
            ShowInformationBox(this,
                               Text("Style of all software has been reset to default. Please restart the host to "
                                    "make all changes take effect."),
                               ZeString());
        }
        // Reached both with and without Ctrl, unless the question was declined or the deletion
        // failed.
        EndModal(3);
    }
    catch (const ZeException& error)
    {
        ShowError(this, error);
    }
}

void ZePluginSettingsWindowBase::OnSelectStyleAsDefault()
{
    try
    {
        // Without a style module the click has no effect and no message appears. A failed save is
        // reported below.
        if (ZeWindowsModule* styleModule = GetStyleModule())
            styleModule->SaveStyleConfiguration(0);
    }
    catch (const ZeException& error)
    {
        ShowError(this, error);
    }
}

// Asks the host to fit its window to the editor's present size. It does nothing without a plug-in,
// a host interface or an open editor.
void ZePluginSettingsWindowBase::ResizeHostEditor()
{
    if (m_plugin == nullptr || m_plugin->GetHostInterface() == nullptr)
        return;
    ZeControl* editor = ZeAudioPluginEditor::Of(m_plugin)->GetEditorWindow();
    if (editor == nullptr)
        return;
    const ZeSize size = editor->GetShownSize();
    // Width goes into the low 32 bits and height into the high 32. For 800 by 600 that is 600 *
    // 2^32 + 800 = 2576980378400. The width passes through uint32_t first so that it cannot spill
    // into the height's half.
    const uint64_t packed = static_cast<uint32_t>(size.width) | (static_cast<uint64_t>(size.height) << 32);
    m_plugin->GetHostInterface()->HostResizeEditor(packed);
}

// [SECTION] the derived window: plug-in, interpolation and sampler panels ---------------------------

ZePluginSettingsWindow::ZePluginSettingsWindow(ZeControl* parent, ZeAudioPlugin* plugin)
    : ZePluginSettingsWindowBase(parent, plugin)
{
    ZeControl* style = m_stylePanel;
    // These flags are static members of ZeAudioPlugin, shared by its instances, so they are saved
    // with the plug-in configuration and not with the global settings.
    for (const auto& [flag, caption] :
         {std::pair{&ZeAudioPlugin::s_defaultColorsByType, "Allow default colors by plugin type"},
          std::pair{&ZeAudioPlugin::s_allowStyleChangeToFit, "Allow style changes if the editor is too big"}})
        AddCheckRow(style, "", caption, Byte(*flag), caption)
            ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnPluginConfigurationChanged(); });
    AddButton(style, nullptr, "Clear window settings cache", 0, "Clear window settings cache")
        ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ClearWindowSettingsCache(); });
    // The builders append to panels and columns the base constructor has made, so the order of the
    // calls is the order of the rows and panels: smart interpolation comes after the compatibility
    // panel on the right, the sampler after the style panel on the left.
    BuildPluginPanel();
    AddGlobalRows();
    BuildInterpolationPanel();
    BuildSamplerPanel();
}

ZePluginSettingsWindow::~ZePluginSettingsWindow()
{
    // The groups refer to check boxes that are controls of this window. They are emptied here,
    // before the members and then the base class are destroyed, so they hold no pointers to boxes
    // that are going away.
    m_interpolation[0].Clear();
    m_interpolation[1].Clear();
}

void ZePluginSettingsWindow::BuildPluginPanel()
{
    ZeAudioPlugin& p = *m_plugin;
    ZePanel* panel = m_pluginSettings;
    // Either sign is enough: the plug-in runs as a hosted sub-plug-in, or it has a parent.
    const bool hosted = p.IsHostedSubPlugin() || p.GetParent() != nullptr;
    // A plug-in inside another one gets the sleep option only if it may sleep as a sub-plug-in; on
    // its own, support for sleeping is sufficient.
    if (p.GetEditorOptions().sleepSupported && (!hosted || p.GetSleepAsSubPlugin()))
        AddCheckRow(panel, "", "Intelligent sleep on silence", Byte(p.GetPluginSettings().sleepOnSilence),
                    "Intelligent sleep on silence");
    if (p.GetEditorOptions().offersLoudnessCompensation)
        AddCheckRow(panel, "", "Randomizer loudness compensation", Byte(p.GetPluginSettings().randomizerCompensation),
                    "Randomizer loudness compensation");
    if (p.HasBypassFeature())
        AddCheckRow(panel, "", "Smart bypass", Byte(p.GetPluginSettings().smartBypass), "Smart bypass");
    // Offered to plug-ins without an audio input as well as to those that ask for it in their
    // editor options.
    if (p.GetInputBusCount() == 0 || p.GetEditorOptions().offersMIDIThru)
        AddCheckRow(panel, "", "MIDI thru", Byte(p.m_midiThru), "MIDI thru");
    if (p.CountAutomatableParameters() > 0)
    {
        // The box edits this copy, not the plug-in's flag; OnSampleAccurateEventsChanged carries
        // the new value over. The copy is a member because it must live as long as the box.
        m_sampleAccurateValue = p.m_sampleAccurateEvents ? 1 : 0;
        m_sampleAccurate = AddCheckRow(panel, "SampleAccurateEvents", "Sample-accurate event processing",
                                       &m_sampleAccurateValue, "F_SampleAccurateEvents");
        m_sampleAccurate->ChangeEvent.AddHandler(this,
                                                 [this](ZeControlEventArgs&) { OnSampleAccurateEventsChanged(); });
    }
    if (p.OffersSinc())
    {
        m_hqSinc =
            AddCheckRow(panel, "HQSinc", "High-quality sinc interpolation", Byte(p.GetSharedState().sinc), "F_HQSinc");
        // The flag is already changed in the shared state, but the plug-in has to be set up again
        // to work with it.
        m_hqSinc->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_plugin->Setup(); });
    }
    // This row has no handler: the box writes the flag in the shared state and nothing else is
    // triggered here.
    if (p.KeepsPhaseSynchronised() && !p.GetEditorOptions().hidePhaseSynchronisation)
        m_synchronizePhase = AddCheckRow(panel, "", "Synchronize phase between bands",
                                         Byte(p.GetSharedState().synchronizePhase), "F_SynchronizePhaseBands");
    // The handler passes the new state of the option to the plug-in's latency check, so the change
    // is acted on at once.
    if (p.GetInputBusCount() > 0)
        AddCheckRow(panel, "", "Latency reporting", Byte(p.GetPluginSettings().enableLatencyReporting),
                    "Latency reporting")
            ->ChangeEvent.AddHandler(
                this, [this](ZeControlEventArgs&)
                { m_plugin->RequestLatencyCheck(m_plugin->GetPluginSettings().enableLatencyReporting); });
    if (p.OffersDevices() && (p.DeviceHasCustomGUI() || p.DeviceHasGUI()))
    {
        // The option is read from its file each time the window is built and counts as on when the
        // file has no entry.
        ZeXMLElement configuration;
        p.LoadGlobalConfiguration(configuration, false);
        m_customGUIValue = ZeReadSettingBool(configuration, "DeviceCustomGUI", true) ? 1 : 0;
        AddCheckRow(panel, "", "Custom GUI for devices", &m_customGUIValue, "Custom GUI for devices")
            ->ChangeEvent.AddHandler(this,
                                     [this](ZeControlEventArgs&)
                                     {
                                         // The option flips in its file, whatever the box shows; the
                                         // Easy screen is built again with or without the device's GUI.
                                         m_plugin->ToggleDeviceCustomGUI();
                                         m_plugin->ActualiseAfterChange();
                                         m_plugin->RequestEditorUpdate(ZeAudioPlugin::kUpdateRelayout);
                                     });
    }
    // Shown only for plug-ins with an audio input.
    if (p.GetInputBusCount() > 0)
    {
        const double rate = p.GetSampleRate();
        const int32_t latency = p.GetLatency();
        // A rate of 0 gives 0 ms and avoids the division. For example, 512 samples at 48000 Hz are
        // 512 * 1000 / 48000, about 10.67 ms. The factor 1000.0 makes the product a double, so a
        // large latency cannot overflow an integer.
        const double milliseconds = rate > 0.0 ? latency * 1000.0 / rate : 0.0;
        // Formatted once while the panel is built; the handlers of the rows do not refresh this
        // text.
        auto* text = new ZeStatic(panel, ZeString("Latency"),
                                  ZeContentPtr(ZeFormatter(ZeString("Latency: {0} samples, {1.1} ms"))
                                                   .AddInteger(latency)
                                                   .AddDouble(milliseconds)
                                                   .GetText(),
                                               kPlainText));
        (new ZeSideLayout(panel, 2))->AddControl(text);
    }
}

void ZePluginSettingsWindow::BuildInterpolationPanel()
{
    ZeAudioPlugin& p = *m_plugin;
    if (!p.GetEditorOptions().offersSmartInterpolation)
        return;
    // The empty key leaves the panel without help until the next statement supplies the
    // framework's text.
    ZePanel* panel = AddSettingsPanel(m_right, "", "Smart interpolation", "");
    panel->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_SmartInterpolation")));
    auto* columns = new ZeSideLayout(panel, 2);
    const int32_t normal = p.GetSharedState().maxLFOBlockSize;
    // The rendering column never shows a larger block than the normal one: with 32 for normal and
    // 128 offline it shows 32, with 16 offline it shows 16. This affects only which box is
    // checked; nothing is written back to the plug-in.
    const int32_t current[2] = {normal, std::min(normal, p.GetMaxLFOBlockSizeOffline())};
    for (int32_t column = 0; column < 2; ++column)
    {
        auto* half = new ZePanel(panel, ZeString::FromInteger(column), false);
        columns->AddControl(half);
        auto* line = new ZeLineLayout(half, 1);
        auto* header = new ZeStatic(half, ZeString(), Text(column == 0 ? "Normal" : "For rendering"));
        header->SetFont(4);
        line->AddControl(header);
        // For a size that is not among the options this is -1, which equals no position, so the
        // column starts with no box checked.
        const int32_t checked = InterpolationIndex(current[column]);
        for (int32_t i = 0; i < 5; ++i)
        {
            // The box starts from a plain value and is not bound to a setting, because the five
            // boxes together stand for one number. The handlers work that number out from the
            // selected position.
            auto* box = new ZeCheckBox(half, ZeString(), STML(kInterpolationCaptions[i]),
                                       ZeCheckStateReference::Value(i == checked ? 1 : 0));
            line->AddControl(box);
            // Added in the order of the sizes, since SelectedIndex turns the position in the group
            // back into an index of kInterpolationSizes.
            m_interpolation[column].Add(box);
            // The column is captured by value; a reference to the loop variable would be dangling
            // by the time of the click.
            box->ChangeEvent.AddHandler(this,
                                        [this, column](ZeControlEventArgs&)
                                        {
                                            if (column == 0)
                                                OnInterpolationNormal();
                                            else
                                                OnInterpolationRendering();
                                        });
        }
    }
}

// The normal choice leads: picking an option applies it to rendering as well. The user can then
// change rendering alone.
void ZePluginSettingsWindow::OnInterpolationNormal()
{
    const int32_t index = SelectedIndex(m_interpolation[0]);
    // Without a selection there is no option to apply.
    if (index < 0)
        return;
    // Shows the same option in the other column. The two lists have equal length, so the index is
    // valid there too.
    m_interpolation[1].Select(m_interpolation[1].Get(index));
    m_plugin->GetSharedState().maxLFOBlockSize = kInterpolationSizes[index];
    // Set here directly, so the result does not depend on whether selecting the other box raises
    // its change event.
    m_plugin->SetMaxLFOBlockSizeOffline(kInterpolationSizes[index]);
}

// Changes the offline size alone; the normal column and its block size stay as they are.
void ZePluginSettingsWindow::OnInterpolationRendering()
{
    const int32_t index = SelectedIndex(m_interpolation[1]);
    if (index >= 0)
        m_plugin->SetMaxLFOBlockSizeOffline(kInterpolationSizes[index]);
}

void ZePluginSettingsWindow::BuildSamplerPanel()
{
    // Only the sampler products have it; their names compare exactly.
    if (!m_plugin->HasName(ZeString("ZeQuillon")) && !m_plugin->HasName(ZeString("ZeVarkul")))
        return;
    ZeGlobalSettings& settings = ZeGetGlobalSettings();
    m_sampler = AddSettingsPanel(m_left, "", "Sampler", "Sampler panel");
    ZePanel* panel = m_sampler;
    auto* grid = new ZeLayoutGrid(panel, 2);
    auto* root = new ZePathSelector(panel, ZeString("Root"), ZeString());
    // Set before the handler is attached, so filling in the stored path does not count as a change
    // and saves nothing.
    root->SetPath(settings.sampleRoot);
    root->SetHelp(ZePluginSettingsHelp("Root"));
    root->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSampleRootChanged(); });
    // OnSampleRootChanged casts this pointer back to ZePathSelector, so no other type of control
    // may be stored in it.
    m_sampleRootPath = root;
    if (ZeLabel* label = ZeControlBuilder::AddWithLabel(panel, Text("Root"), root))
        grid->AddControl(label);
    grid->AddControl(root);
    // Values read from the file are held to the ranges the controls offer.
    settings.samplePreloadingLength = std::clamp(settings.samplePreloadingLength, 0, 6);
    // The clamps change the settings in memory; they reach the file with the next save.
    settings.sampleMaxMemory = std::clamp(settings.sampleMaxMemory, 1, 64000);
    // The standard library may report 0 when the number of threads is unknown. Raising it to 1
    // keeps the upper limit of the clamp below from falling under its lower limit, which
    // std::clamp does not allow.
    const int32_t threads = std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
    settings.parallelLoadingThreads = std::clamp(settings.parallelLoadingThreads, 1, threads);
    // Stores the position in kPreloadNames, which the clamp above has already brought into range.
    auto* preload = new ZeSelector(
        panel, ZeString("Preload"),
        new ZeValueBinding_NameList(ZeValueRef<int32_t>(&settings.samplePreloadingLength), kPreloadNames, 7), true,
        true);
    preload->SetHelp(ZePluginSettingsHelp("Preload"));
    preload->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalSettingChanged(); });
    if (ZeLabel* label = ZeControlBuilder::AddWithLabel(panel, Text("Preload"), preload))
        grid->AddControl(label);
    grid->AddControl(preload);
    auto* memory = new ZeValueButton(panel, ZeString("Max memory"), MakeMemoryBinding(settings.sampleMaxMemory), true);
    memory->SetHelp(ZePluginSettingsHelp("Max memory"));
    memory->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalSettingChanged(); });
    if (ZeLabel* label = ZeControlBuilder::AddWithLabel(panel, Text("Max memory"), memory))
        grid->AddControl(label);
    grid->AddControl(memory);
    // The limit depends on this machine: settings brought over from a computer with 16 threads to
    // one with 8 are cut to 8 by the clamp above.
    auto* loading = new ZeValueButton(
        panel, ZeString("Parallel loading threads"),
        new ZeValueBindingInt(ZeValueRef<int32_t>(&settings.parallelLoadingThreads), 1, threads, 4), true);
    loading->SetHelp(ZePluginSettingsHelp("Parallel loading threads"));
    loading->ChangeEvent.AddHandler(this,
                                    [this](ZeControlEventArgs&)
                                    {
                                        // Saving comes first, then the running pool is resized, so
                                        // the change applies without a restart.
                                        OnGlobalSettingChanged();
                                        OnLoadingThreadsChanged();
                                    });
    if (ZeLabel* label = ZeControlBuilder::AddWithLabel(panel, Text("Parallel loading threads"), loading))
        grid->AddControl(label);
    grid->AddControl(loading);
    AddCheckRow(panel, "", "Minimize sample size", Byte(settings.sampleMinimizeSize), "Minimize sample size")
        ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalSettingChanged(); });
}

void ZePluginSettingsWindow::OnSampleRootChanged()
{
    // The cast holds because BuildSamplerPanel, which stores the path selector in this member, is
    // also what attaches this handler.
    auto* root = static_cast<ZePathSelector*>(m_sampleRootPath);
    ZeGetGlobalSettings().sampleRoot = ZeFile::CombinePath(ZeString(), root->GetPath());
    SaveGlobalSettings(this);
}

void ZePluginSettingsWindow::OnLoadingThreadsChanged()
{
    // Uses the value the control has just stored, which its binding keeps between 1 and the
    // machine's thread count.
    ZeFrameworkGlobals::Get().GetWorkerPool(0).SetWorkerCount(false, ZeGetGlobalSettings().parallelLoadingThreads);
}

void ZePluginSettingsWindow::OnSampleAccurateEventsChanged()
{
    // Turns the box's byte back into the plug-in's flag; until this runs the plug-in still has the
    // old state.
    m_plugin->m_sampleAccurateEvents = m_sampleAccurateValue != 0;
}

// [SECTION] the derived window: global rows and actions ----------------------------------------------

void ZePluginSettingsWindow::AddGlobalRows()
{
    // Kept so that the reset button below can join the same row.
    ZeButton* set = AddButton(m_systemSettings, nullptr, "Set default settings", 30, "Set default settings");
    set->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSetDefaultSettings(); });
    AddButton(m_systemSettings, set, "Reset default settings", 30, "Reset default settings")
        ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnResetDefaultSettings(); });

    // Edits a static flag of ZeAudioPlugin, hence the plug-in configuration as its place of
    // storage. The row below it edits a global setting and is saved through the other path.
    AddCheckRow(m_advancedSettings, "", "Show confirmations for destructive actions",
                Byte(ZeAudioPlugin::s_confirmationEnabled), "F_ShowConfirmation")
        ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnPluginConfigurationChanged(); });
    AddCheckRow(m_advancedSettings, "", "Online check for updates and tutorials",
                Byte(ZeGetGlobalSettings().checkForUpdates), "Online check for updates and tutorials")
        ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGlobalSettingChanged(); });
    ZeXMLElement configuration;
    ZeAudioPlugin::LoadPluginConfiguration(configuration);
    // Read from the configuration file with 0 as the default, so reporting is off until it has
    // been turned on. The number is limited to 0 or 1 and kept in a member the box can edit.
    m_platformReportValue = ZeReadSettingInt(configuration, "PlatformReportEnabled", 0, 0, 1) != 0 ? 1 : 0;
    m_platformReport = AddCheckRow(m_advancedSettings, "", "Anonymous online platform reporting",
                                   &m_platformReportValue, "Anonymous online platform reporting");
    m_platformReport->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnPlatformReportChanged(); });
    ZeButton* benchmark = AddButton(m_advancedSettings, nullptr, "CPU benchmark", 0, "CPU benchmark");
    benchmark->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnBenchmark(); });
    AddButton(m_advancedSettings, benchmark, "System info", 0, "System info")
        ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSystemInfo(); });

    // Another static flag of ZeAudioPlugin, saved by the same handler as the other plug-in
    // configuration rows.
    AddCheckRow(m_compatibilitySettings, "", "Automation compatibility mode for V10",
                Byte(ZeAudioPlugin::s_automationCompatibility), "F_AutomationCompatibilityMode")
        ->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnPluginConfigurationChanged(); });
}

// Shared by the rows whose flags are static members of ZeAudioPlugin. The box has already changed
// the flag, so one save serves them all.
void ZePluginSettingsWindow::OnPluginConfigurationChanged()
{
    m_plugin->SavePluginConfiguration();
}

void ZePluginSettingsWindow::OnPlatformReportChanged()
{
    ZeXMLElement configuration;
    // The file is loaded, changed in one attribute and written back, so that its other entries are
    // kept. Starting from an empty element would drop them.
    ZeAudioPlugin::LoadPluginConfiguration(configuration);
    configuration.SetAttribute(ZeHashedString("PlatformReportEnabled"),
                               ZeVariant(static_cast<int32_t>(m_platformReportValue != 0 ? 1 : 0)));
    ZeAudioPlugin::SavePluginConfigurationFile(configuration);
}

void ZePluginSettingsWindow::OnSetDefaultSettings()
{
    // The plug-in takes its current settings as the defaults, so the state at the time of the
    // click is what gets stored.
    m_plugin->SetDefaultSettingsToCurrent();
}

void ZePluginSettingsWindow::OnResetDefaultSettings()
{
    m_plugin->ResetDefaultSettings();
}

void ZePluginSettingsWindow::OnBenchmark()
{
    ZePluginEditorKit::Get().RunBenchmark(*m_plugin);
}

// Builds the report as markup text, which OnSystemInfo parses before showing it.
ZeString ZePluginSettingsWindow::GetSystemInfoText()
{
    // May be 0 when the library cannot tell; the report then shows 0 hardware threads.
    const int32_t processors = static_cast<int32_t>(std::thread::hardware_concurrency());
    ZeString text = ZeFormatter(ZeString("<b>Build</b><p>Linux x86-64<p><p><b>Machine</b><p>{0} hardware "
                                         "threads<p><p>"))
                        .AddInteger(processors)
                        .GetText();
    // Appended to the marked-up text and parsed together with it, so tags in the processor report
    // would take effect as well.
    text.Append(ZeSystem::GetProcessorReport());
    return text;
}

void ZePluginSettingsWindow::OnSystemInfo()
{
    const ZeString text = GetSystemInfoText();
    auto document = std::make_unique<ZeSTMLDocument>();
    // The text must be parsed before the document is moved into the message's content.
    document->Parse(text);
    ShowInformationBox(this, ZeContentPtr(std::move(document)), ZeString());
}

void ZePluginSettingsWindow::ClearWindowSettingsCache()
{
    try
    {
        // Declining ends the function before any file is looked at.
        if (!AskQuestion(this, Text("Are you sure you want to delete cache for all popup windows?"), true, ZeString()))
            return;
        // Only the framework's own data folder: other programs' files in the user's data folder stay.
        const ZeString root = ZeModule::GetDataPath_User(ZeString(), false);
        ZeArray<ZeString> files;
        ZeFile::GetFileList(false, true, ZeString(), root, true, files, nullptr, nullptr);
        // The listing holds files of other kinds as well, so the extension decides: "winstate" in
        // any letter case. The existence test passes over a file that has gone since the list was
        // made.
        for (const ZeString& file : files)
            if (ZeFile::GetFileExtension(file).EqualsNoCase(ZeString("winstate")) && ZeFile::FileExists(file, false))
                ZeFile::Delete(file);
        // Shown only when the loop has finished. If a deletion throws, the error appears instead,
        // and files deleted up to then stay deleted.
        ShowInformationBox(this, Text("Window settings cache has been successfully cleared."), ZeString());
    }
    catch (const ZeException& error)
    {
        ShowError(this, error);
    }
}

void ZePluginSettingsWindow::OnStyleWindowClosed(ZeControl* window)
{
    // The style configuration is saved only when the window ended with result 1; any other way of
    // closing it leaves the stored configuration untouched.
    if (window != nullptr && window->modalResult == 1)
        if (ZeWindowsModule* styleModule = GetStyleModule())
            styleModule->SaveStyleConfiguration(-1);
    // Runs however the window was closed, since the editor's size may have changed while it was
    // open.
    ResizeHostEditor();
}

void ZePluginSettingsWindow::ApplyStyleChoice()
{
    if (ZeWindowsModule* styleModule = GetStyleModule())
    {
        // The style is created first and updated second, so the update works on the new style.
        // Without a style module neither step is taken.
        styleModule->CreateStyle(nullptr);
        styleModule->UpdateStyle(nullptr);
    }
}

void ZePluginSettingsWindow::RevertToDefaultStyle()
{
    ZePluginSettingsWindowBase::RevertToDefaultStyle();
    if (ZeWindowsModule* styleModule = GetStyleModule())
        styleModule->ResetStyle(nullptr);
}
