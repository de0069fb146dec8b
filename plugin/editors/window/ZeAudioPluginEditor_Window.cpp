// ZeAudioPlugin's editor: the window's creation, showing, rebuilding and teardown under the editor
// lock, the remembered editor size, the contents builder, the caption buttons and dropped files.
//
// [SECTION] window and container
// [SECTION] contents builder
// [SECTION] caption buttons
// [SECTION] MIDI button and piano view
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "controls/ZeButton.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeSTMLDocument.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLEntities.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZePluginPart.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/panel/ZePluginEditorPanel.h"
#include "plugin/editors/panel/ZePluginPiano.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "plugin/editors/window/ZePaintHold_Internal.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/settings/ZePluginOnline.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cmath>

ZeWindowsModule* ZeAudioPluginEditor::s_editorModule = nullptr;
std::function<void(ZeAudioPlugin& plugin)> ZeAudioPluginEditor::s_showPluginSettings;
ZeControl* ZeAudioPluginEditor::CreateArpButton(ZeControl* parent, bool withRandomize)
{
    return ZePluginEditorKit::Get().CreateArpButton(m_plugin, parent, withRandomize);
}

ZeControl* ZeAudioPluginEditor::CreateParamLockButton(ZeControl* parent)
{
    return ZePluginEditorKit::Get().CreateParamLockButton(m_plugin, parent);
}

ZeControl* ZeAudioPluginEditor::CreateParameterLockButton(ZeControl* parent)
{
    // The full toolbar carries the button; the compact caption-button form and an editor without a
    // window of its own have no place for it but the utilities.
    if (ZeControl* container = GetEditorContainer();
        container != nullptr && container->FindControl(ZeString("ParamLock")) != nullptr)
        return nullptr;
    return CreateParamLockButton(parent);
}

namespace
{
constexpr uint8_t kCaptionOption = 24;
/// The least height of a hosted editor that stands on its own, in style units.
constexpr int32_t kDefaultEditorHeight = 300;

/// The application icon of the module's resources ("Generalappicon"), loaded on first use and
/// shared by every editor; null when the resources carry none (the title then has no picture).
ZeBitmap* ApplicationIcon()
{
    static ZeBitmap icon;
    static int8_t state = 0; // 0 not tried, 1 loaded, -1 none
    if (state == 0)
    {
        state = -1;
        ZeResourceLibrary& library = ZeResourceLibrary::BuiltIn();
        const ZeString name("Generalappicon");
        if (library.HasResource(name))
        {
            try
            {
                icon.LoadTGAFromResource(library.GetResource(name), true);
                state = 1;
            }
            catch (const ZeException&)
            {
            }
        }
    }
    return state > 0 ? &icon : nullptr;
}

ZeWindowsModule* EditorModule()
{
    if (ZeAudioPluginEditor::s_editorModule != nullptr)
        return ZeAudioPluginEditor::s_editorModule;
    return dynamic_cast<ZeWindowsModule*>(ZeModuleFind(ZeString()));
}

/// A caption button showing a text (content option 24).
ZeCaptionButton* TextButton(const char* id, const char* text)
{
    return new ZeCaptionButton(ZeString::FromLatin1(id), ZeContentPtr(ZeString::FromLatin1(text), kCaptionOption),
                               false, ZeBoolBinding());
}

/// Round half to even, as the size arithmetic asks.
int32_t RoundEven(double x)
{
    return static_cast<int32_t>(std::nearbyint(x));
}

/// The size, no larger than the primary work area (whose right and bottom are inclusive).
ZeSize ClampToWorkArea(ZeControl* window, ZeSize size)
{
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
    {
        const ZeRect work = system->GetWorkArea(window);
        size.width = std::min(size.width, work.x2 - work.x1 + 1);
        size.height = std::min(size.height, work.y2 - work.y1 + 1);
    }
    return size;
}

/// The window style's resize factor: sizes are remembered unscaled. The styles in use paint at
/// factor 1, so the remembered size is the window's size.
double ResizeFactor(ZeControl*)
{
    return 1.0;
}
} // namespace

// [SECTION] window and container -----------------------------------------------------------------------

ZeAudioPluginWindow* ZeAudioPluginEditor::GetPluginWindow() const noexcept
{
    return static_cast<ZeAudioPluginWindow*>(m_editorWindow.get());
}

ZeControl* ZeAudioPluginEditor::GetEditorWindow() const
{
    return m_editorWindow != nullptr ? m_editorWindow.get() : m_embeddingParent;
}

ZeControl* ZeAudioPluginEditor::GetEditorContainer() const
{
    if (m_editorWindow != nullptr)
        return m_editorWindow.get();
    if (m_embeddingParent != nullptr)
        return m_embeddingParent;
    ZeWindowsModule* module = EditorModule();
    return module != nullptr ? module->GetRootWindow() : nullptr;
}

bool ZeAudioPluginEditor::InitializeEditorGUI()
{
    ZeWindowsModule* module = EditorModule();
    if (module != nullptr && module->GetRootWindow() != nullptr)
        return true;
    try
    {
        if (module == nullptr)
            throw ZeException(ZeString("ZeAudioPluginEditor::InitializeEditorGUI"), ZeString("No GUI module."));
        module->InitializeGUI(nullptr, nullptr, nullptr);
        return true;
    }
    catch (const ZeException&)
    {
        // Reported once: later attempts fail quietly and ShowEditor raises to the host side.
        if (!m_editorGuiFailed)
        {
            ZeMessageBoxRequest box;
            box.text = "Could not load the required resources. The software hasn't been installed correctly. Please "
                       "reinstall the software and contact our support if that doesn't help.";
            box.icon = ZeMessageBoxIcon::Warning;
            ZeMessageBox::Show(box);
        }
        m_editorGuiFailed = true;
        return false;
    }
}

ZeAudioPluginWindow* ZeAudioPluginEditor::CreateEditorWindow(ZeControl* parent, const ZeString& title)
{
    return new ZeAudioPluginWindow(parent, title, this);
}

bool ZeAudioPluginEditor::CreateEditorWindow()
{
    if (m_editorWindow != nullptr)
        return true;
    if (m_editorGuiFailed || !InitializeEditorGUI())
        return false;
    ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
    std::unique_ptr<ZeControl> window(
        CreateEditorWindow(EditorModule()->GetRootWindow(), ZeString(m_plugin.GetName())));
    if (m_editorWindow != nullptr)
    {
        m_editorWindow->CloseWindow();
        m_editorWindow.reset();
    }
    m_editorWindow = std::move(window);
    m_editorWindow->InitializeAsWindow(nullptr, m_plugin.GetName());
    {
        ze::detail::ZePaintHold hold(m_editorWindow.get());
        BuildEditorContents();
    }
    FinishEditorWindow();
    const int32_t width = GetRememberedSize().width;
    const int32_t height = GetRememberedSize().height;
    if (width > 0 && height > 0)
    {
        ZeControl* w = m_editorWindow.get();
        w->ComputeMinimalSize();
        const double factor = ResizeFactor(w);
        const ZeSize scaled{std::max(RoundEven(width * factor), w->minimalSize.width),
                            std::max(RoundEven(height * factor), w->minimalSize.height)};
        w->SetSize(ClampToWorkArea(w, scaled));
        m_plugin.GetEditorRecord().editorSizeLoaded = false;
    }
    return true;
}

void ZeAudioPluginEditor::ShowEditorWindow()
{
    if (!m_plugin.CreateEditor())
        throw ZeException(ZeString("ZeAudioPlugin::ShowEditor"), ZeString("Cannot display plugin editor."));
    CreateEditorNativeWindow(false);
    m_plugin.RecordEditorShown(true);
    m_editorWindow->UpdateWindow();
}

void ZeAudioPluginEditor::CreateEditorNativeWindow(bool child)
{
    ZeControl* window = m_editorWindow.get();
    if (window == nullptr)
        return;
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent(); system != nullptr && !window->flags.hasNativeWindow)
        system->CreateNativeWindow(window);
    if (!child)
        window->ShowWindow();
}

void ZeAudioPluginEditor::SetEditorWindowShown(bool shown)
{
    m_plugin.RecordEditorShown(shown);
    if (shown || m_editorWindow == nullptr || !m_editorWindow->flags.hasNativeWindow)
        return;
    CloseEditorPopups();
    m_editorWindow->HideWindow();
    // Out of the host's window first: the host may destroy its window once the editor is hidden.
    m_editorWindow->SetHostWindow(0);
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        system->DestroyNativeWindow(m_editorWindow.get());
}

void ZeAudioPluginEditor::FinishEditorWindow()
{
    ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
    ZeControl* window = m_editorWindow.get();
    if (window == nullptr)
        return;
    window->flags.moveToScreenCenter = false;
    window->flags.autoSaveState = false;
    window->flags.closeOnEscape = false;
    // The host frames the window and owns its minimising and closing: of the standard caption
    // buttons only Help is left.
    window->captionButtonSet = 8;
    window->SetFocus();
    // A plug-in keeps a style configuration of its own; a window too big for the screen may
    // switch to a smaller style (room left for the host's frame).
    if (ZeWindowsModule* module = EditorModule(); module != nullptr && !m_plugin.IsHostedSubPlugin() &&
                                                  module->perApplicationConfiguration &&
                                                  m_plugin.s_allowStyleChangeToFit)
        module->EnsureWindowFitsTheScreen(window, true, 0, 50);
    window->BuildTabRing();
    window->RequestRepaint();
}

bool ZeAudioPluginEditor::ReCreatePluginWindow(bool refocus)
{
    ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
    if (m_editorWindow == nullptr)
        return m_plugin.CreateEditor();
    // The arpeggiator's editor goes with the old contents and opens again over the new ones.
    const ZePluginEditorKit& kit = ZePluginEditorKit::Get();
    ZePluginPart* const arp = m_plugin.GetArpPart();
    const bool arpOpen = arp != nullptr && kit.IsEditorWindowOpen(*arp);
    DestroyEditorContents();
    ZeControl* window = m_editorWindow.get();
    window->DeleteChildren(0);
    window->DeleteCaptionButtons();
    window->BuildTabRing();
    {
        ze::detail::ZePaintHold hold(window);
        BuildEditorContents();
    }
    window->UpdateMinimalSize(false);
    if (refocus)
        FinishEditorWindow();
    if (arpOpen)
        kit.ReopenEditorWindow(*arp);
    return true;
}

void ZeAudioPluginEditor::DestroyEditorWindow()
{
    ForgetUndoButtons();
    ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
    DestroyEditorContents();
    if (m_editorWindow != nullptr)
    {
        std::unique_ptr<ZeControl> window = std::move(m_editorWindow);
        window->CloseWindow();
        window.reset();
    }
}

void ZeAudioPluginEditor::DestroyEditorContents()
{
    ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
    // A detached Easy screen goes back into the editor first, to go with it.
    CloseDetachedEasyScreen();
    RememberEditorSize();
    CloseEditorPopups();
    DeleteSettingsWindow();
    m_oversamplingWindow.reset();
    m_embeddingParent = nullptr;
    ForgetUndoButtons();
    // The parts' rows and windows refer to controls that go with the contents.
    CloseToolWindows(true);
    if (m_parameterEditor != nullptr)
    {
        m_parameterEditor->Fill(nullptr, false);
        m_parameterEditor = nullptr;
    }
    m_bypassButton = nullptr;
    m_missingFilesButton = nullptr;
    m_sleepIndicator = nullptr;
    m_piano = nullptr;
    m_channelModeButton = nullptr;
    m_oversamplingButton = nullptr;
    m_plugin.DestroyMeters();
    m_toolbarContainer = nullptr;
    m_toolbarLeftLayout = nullptr;
    m_toolbarOversampling = nullptr;
    m_toolbarChannelMode = nullptr;
    m_ahSelector = nullptr;
    m_leftPanel = nullptr;
    m_rightPanel = nullptr;
    m_leftRightSplitter = nullptr;
    m_userControls = nullptr;
    m_utilitiesContainer = nullptr;
    m_editScreen = nullptr;
    m_parameterEditorContainer = nullptr;
    m_parameterEditorBuilt = false;
    m_deviceEditors = nullptr;
    m_deviceScroller = nullptr;
    m_deviceMetersPanel = nullptr;
    m_editMetersContainer = nullptr;
    m_deviceSelector = nullptr;
    m_deviceSelectorPanel = nullptr;
    m_deviceBrowser = nullptr;
    m_editButton = nullptr;
    m_easyScreen = nullptr;
    for (ZeParameter* p : m_plugin.GetParameterList())
        if (auto* value = dynamic_cast<ZeValueParameter*>(p))
            ZeParameterControls::DetachControls(*value);
}

void ZeAudioPluginEditor::CloseEditorPopups()
{
    // The parameter menu is the window's one pop-up; it goes with the window's pop-up slot.
    m_menuParameter = -1;
    // The tool windows sit beside the editor: a hidden editor leaves none of them on screen, and
    // keeps the controls the parts made in it.
    CloseToolWindows(false);
}

void ZeAudioPluginEditor::BeforeStateLoad(bool closePopups)
{
    if (closePopups)
        CloseEditorPopups();
}

void ZeAudioPluginEditor::RefreshAfterLoad()
{
    const ZePluginEditorKit& kit = ZePluginEditorKit::Get();
    if (m_plugin.GetModulatorPart() != nullptr)
        kit.ActualiseEditorControls(*m_plugin.GetModulatorPart());
    kit.ActualiseParamLockButton(m_plugin);
    if (ZePluginMeterSet* set = ZePluginMeterSet::Of(m_plugin); set != nullptr && set->meters != nullptr)
        set->meters->UpdateViews();
    if (m_plugin.FindPluginPresetManager() != nullptr)
        m_plugin.FindPluginPresetManager()->UpdatePresetBar();
    if (m_editorWindow == nullptr)
        return;
    // A size the state brought along replaces the window's, as it was saved: the window's minimal
    // size is not forced on it.
    if (m_plugin.GetEditorRecord().editorSizeLoaded)
        ApplyEditorSize(false);
    m_plugin.GetEditorRecord().editorSizeLoaded = false;
    RepaintEditor();
}

ZeButton* ZeAudioPluginEditor::CreateAdvancedSettingsButton(ZeControl* parent, const ZeString& name,
                                                            const ZeString& caption)
{
    ZePluginEditorPanel* editor = m_parameterEditor;
    if (editor == nullptr)
        return nullptr;
    auto* button = new ZeButton(parent, name, ZeContentPtr(caption, 0));
    button->ClickEvent.AddHandler(editor, [editor](ZeControlEventArgs&) { editor->OnAdvancedButton(); });
    return button;
}

void ZeAudioPluginEditor::BuildEmbeddedEditor(ZeControl* parent)
{
    ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
    m_embeddingParent = parent;
    BuildEditorContents();
    // An editor that stands on its own (its host opened it in a window, not beside its list) asks
    // for the default editor height unless the plug-in declines it.
    if ((m_plugin.GetProcessorFlags() & ZeAudioPluginBase::kProcessorStandsAlone) != 0 &&
        !m_plugin.GetEditorOptions().noDefaultEditorHeight && parent != nullptr)
        parent->minimalClientSize.height = std::max(parent->minimalClientSize.height, kDefaultEditorHeight);
}

void ZeAudioPluginEditor::RemoveEmbeddedEditor()
{
    if (m_embeddingParent == nullptr)
        return;
    DestroyEditorContents();
    m_embeddingParent = nullptr;
}

ZeAudioPluginEditor::RememberedSize ZeAudioPluginEditor::GetRememberedSize() noexcept
{
    // A plug-in with devices remembers the Easy screen's size apart from the edit view's.
    if (m_plugin.OffersDevices() && !m_editViewShown)
        return {m_plugin.GetEditorRecord().editorWidthEasy, m_plugin.GetEditorRecord().editorHeightEasy};
    return {m_plugin.GetEditorRecord().editorWidth, m_plugin.GetEditorRecord().editorHeight};
}

void ZeAudioPluginEditor::RememberEditorSize()
{
    ZeControl* window = m_editorWindow.get();
    if (window == nullptr)
        return;
    int32_t width = window->size.width;
    int32_t height = window->size.height;
    const double factor = ResizeFactor(window);
    const RememberedSize remembered = GetRememberedSize();
    remembered.width = RoundEven(width * (1.0 / factor));
    remembered.height = RoundEven(height * (1.0 / factor));
}

void ZeAudioPluginEditor::ApplyEditorSize(bool respectMinimum)
{
    ZeControl* window = m_editorWindow.get();
    const RememberedSize remembered = GetRememberedSize();
    if (window == nullptr || remembered.width < 1 || remembered.height < 1)
        return;
    const double factor = ResizeFactor(window);
    int32_t width = RoundEven(remembered.width * factor);
    int32_t height = RoundEven(remembered.height * factor);
    if (respectMinimum)
    {
        width = std::max(width, window->minimalSize.width);
        height = std::max(height, window->minimalSize.height);
    }
    window->SetSize(ClampToWorkArea(window, ZeSize{width, height}));
    m_plugin.GetEditorRecord().editorSizeLoaded = false;
}

void ZeAudioPluginEditor::EditorTick()
{
    m_plugin.ProcessUpdateIfShown();
}

void ZeAudioPluginEditor::RelayoutEditor()
{
    if (ZeControl* container = GetEditorWindow(); container != nullptr && m_plugin.IsEditorShown())
    {
        container->ComputeMinimalSize();
        container->RequestRepaint();
    }
}

void ZeAudioPluginEditor::InvalidateEditor()
{
    if (ZeControl* container = GetEditorWindow(); container != nullptr && m_plugin.IsEditorShown())
        container->Invalidate();
}

void ZeAudioPluginEditor::RepaintEditor()
{
    if (ZeControl* container = GetEditorWindow(); container != nullptr && m_plugin.IsEditorShown())
        container->RequestRepaint();
}

bool ZeAudioPluginEditor::DropSettingsFiles(const std::vector<ZeString>& paths)
{
    for (const ZeString& path : paths)
    {
        if (!ZeFile::GetFileExtension(path).EqualsNoCase(ZeString("zesettings")))
            continue;
        // A failure is raised here (LoadSettingsFile would report it itself), so that the next
        // dropped file gets its turn.
        try
        {
            m_plugin.ApplySettingsFile(path);
            return true;
        }
        catch (const ZeException& failure)
        {
            ShowErrorBox(GetEditorContainer(), ZeContentPtr(failure.GetMessage(), kCaptionOption), ZeString());
        }
    }
    return false;
}

// [SECTION] contents builder -----------------------------------------------------------------------------

void ZeAudioPluginEditor::BuildEditorContents()
{
    // What the last load could not find is reported (and searched for) before the editor is made,
    // so the missing-files button starts from what is still missing.
    m_plugin.ReportMissingResources();
    ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
    ZeControl* container = GetEditorContainer();
    if (container == nullptr)
        return;
    m_buildingEditor = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_buildingEditor};
    const bool window = m_editorWindow != nullptr;
    if (m_plugin.GetEditorOptions().parameterEditorOnly)
    {
        BuildPluginEditor(container);
        if (window)
        {
            AddStandardCaptionButtons(container);
            CreateSleepIndicator(container);
        }
        return;
    }
    if (ZeGetGlobalSettings().toolbarAlways)
    {
        m_plugin.GetEditorOptions().showToolbar = true;
        m_plugin.GetEditorOptions().showAHPresets = true;
    }
    if (!m_plugin.IsHostedSubPlugin())
        BuildEditorTitle(container);
    // A plug-in without a help text of its own leaves the container's (a lent panel keeps its host's).
    if (!m_plugin.GetEditorOptions().helpKey.IsEmpty())
        container->SetHelp(ZeFrameworkGlobals::Get().GetText(m_plugin.GetEditorOptions().helpKey));
    CreateToolbar();
    CreatePianoView();
    // The parameter editor goes into the left panel, beside the meters and utilities of the right one.
    // The toolbar's layout comes first among the container's layouts; an edit screen of its own
    // (with devices) has none.
    int32_t toolbarPosition = m_plugin.GetEditorOptions().showToolbar ? 1 : 0;
    ZeControl* editScreen = container;
    if (m_plugin.HasDevices())
    {
        toolbarPosition = 0;
        // Devices: the Easy screen and the edit view share the client area, one of them shown; the
        // container measures only the one that is shown.
        auto* views = new ZeOverlayLayout(container);
        views->includeHidden = false;
        auto* easy = new ZePanel(container, ZeString("EasyScreen"), false);
        auto* edit = new ZePanel(container, ZeString("EditScreen"), false);
        views->AddControl(easy);
        views->AddControl(edit);
        editScreen = edit;
        m_easyScreen = easy;
        CreateDevicePanel(easy);
        if (!m_plugin.OffersDevices())
        {
            m_easyScreen = nullptr;
            easy->SetVisible(false);
        }
    }
    m_parameterEditorContainer = CreateSidePanels(editScreen, toolbarPosition);
    if (m_easyScreen != nullptr)
        ActualiseDevicePanel(false);
    else
        EnsurePluginEditor();
    // The editor follows every later set-up of the plug-in.
    m_plugin.OnSetupFinished.AddHandlerUnique(this, [this](ZePluginEventArgs&) { SetupGUI(); });
    if (window)
    {
        AddStandardCaptionButtons(container);
        if (!m_plugin.IsHostedSubPlugin())
        {
            CreatePanicButton(container);
            // The compact form has put the MIDI button first already.
            if (m_plugin.GetEditorOptions().showToolbar && m_plugin.GetEditorOptions().midiButtonInCaption &&
                m_plugin.GetParent() == nullptr)
                AddMIDICaptionButton(container);
            CreateMultiCoreButton(container);
            CreateSettingsButton(container);
            CreateContactButton(container);
            StartOnlineWorkers(container);
        }
        if ((ZeGetGlobalSettings().secretFeatures || m_plugin.GetEditorOptions().menuButton ||
             m_plugin.OffersDevices()) &&
            (!m_plugin.IsHostedSubPlugin() || m_plugin.GetEditorOptions().subPluginMenu))
            CreateMenuButton(container);
        if (!m_plugin.IsHostedSubPlugin())
            CreateFactoryDataButton(container);
        else
            CreateMultiCoreButton(container);
        CreateSleepIndicator(container);
        // The render tools belong to the toolbar's tool row; the compact form has them on the caption.
        if (!m_plugin.GetEditorOptions().showToolbar)
            CreateRenderToolButtons(container);
    }
    ActualiseChannelModeButton();
}

ZeString ZeAudioPluginEditor::GetEditorTitleText(const ZeString& name)
{
    // The application icon, then the name and the software's version in normal type: "GainTest (1.0)".
    ZeString text("<tr height=100%><td valign=center width=26><img number=0><td valign=center>");
    text.Append(EscapeXMLText(name));
    text.Append(ZeString(" <normal>("));
    text.Append(EscapeXMLText(ZeGetPluginOnlineSettings().version));
    text.Append(ZeString(")"));
    return text;
}

void ZeAudioPluginEditor::BuildEditorTitle(ZeControl* container)
{
    // A title given to the plug-in replaces its name in the window's caption.
    const ZeString title = m_plugin.GetTitle();
    const ZeString name = title.IsEmpty() ? m_plugin.GetName() : title;
    container->SetCaption(name, 3);
    auto document = std::make_unique<ZeSTMLDocument>();
    if (ZeBitmap* icon = ApplicationIcon())
        document->AddPicture(0, icon, nullptr);
    document->Parse(GetEditorTitleText(name));
    container->SetCaptionContent(ZeContentPtr(std::move(document)));
}

void ZeAudioPluginEditor::EnsurePluginEditor()
{
    if (m_parameterEditorBuilt || m_parameterEditorContainer == nullptr)
        return;
    m_parameterEditorBuilt = true;
    BuildPluginEditor(m_parameterEditorContainer);
    if (m_userControls != nullptr)
        m_userControls->SetVisible(!m_userControls->children.IsEmpty());
    if (!m_buildingEditor && m_parameterEditorContainer->window != nullptr)
        m_parameterEditorContainer->window->ComputeMinimalSize();
}

void ZeAudioPluginEditor::SetupGUI()
{
    ZeControl* container = GetEditorWindow();
    {
        ze::detail::ZePaintHold hold(container);
        m_plugin.ActualiseUndoButtons();
        m_plugin.UpdateParameterControls();
        if (container != nullptr)
        {
            // What the meters held was measured under the set-up before.
            if (ZePluginMeterSet* set = ZePluginMeterSet::Of(m_plugin); set != nullptr && set->meters != nullptr)
            {
                set->meters->ResetMeters();
                set->meters->ResetHistory();
            }
            ActualiseChannelModeButton();
            ActualiseOversamplingButton();
            if (m_plugin.HasDevicePresets() && m_plugin.FindDevicePresetManager() != nullptr)
                m_plugin.FindDevicePresetManager()->UpdatePresetBar();
            if (m_sleepIndicator != nullptr)
                m_sleepIndicator->SetVisible(m_plugin.s_pluginSleepOnSilence &&
                                             m_plugin.GetPluginSettings().sleepOnSilence && m_plugin.IsSleepAllowed());
        }
    }
    if (container != nullptr && m_plugin.IsEditorShown())
        container->RequestRepaint();
}

void ZeAudioPluginEditor::BuildPluginEditor(ZeControl* client)
{
    const bool scroll = (m_plugin.editorOptions & m_plugin.kEditorScrollable) != 0;
    auto* panel = new ZePluginEditorPanel(client, ZeString("PluginEditor"), false, scroll);
    m_parameterEditor = panel;
    panel->Fill(&m_plugin, false);
    if (ZeControl* next = panel->GetNextTabStop())
        next->SetFocus();
    ZeLineLayout::ZeLineLayout_Vertical(client)->AddControl(panel);
    // Unless the left panel is the one that stretches (a fixed right panel) or a host plug-in places
    // the editor, the parameter editor keeps its own width.
    if (!m_plugin.GetEditorOptions().rightPanelFixed && m_plugin.GetParent() == nullptr)
        panel->layoutRatio.x = 0;
}

// [SECTION] caption buttons -------------------------------------------------------------------------------

void ZeAudioPluginEditor::AddStandardCaptionButtons(ZeControl* window)
{
    // A plug-in that takes MIDI has the preset bar, also on the parameter editor alone.
    if (m_plugin.TakesMIDI())
    {
        CreatePresetCaptionButtons(window);
        if (m_plugin.IsHostedSubPlugin() && m_plugin.GetEditorOptions().subPluginClipboard)
            ZePresetBar::AddClipboardButtons(m_plugin.GetPluginPresetManager(), window);
    }
    CreateRandomButton(window);
    CreateBypassButton(window);
    CreateMissingFilesButton(window);
    if (ZeCaptionButton* extra = CreateExtraCaptionButton())
        window->AddCaptionButton(extra);
}

void ZeAudioPluginEditor::RunEditorAction(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(GetEditorContainer(), ZeContentPtr(failure.GetMessage(), kCaptionOption), ZeString());
    }
}

ZeCaptionButton* ZeAudioPluginEditor::CreateRandomButton(ZeControl* window)
{
    if (!m_plugin.GetEditorOptions().randomButton)
        return nullptr;
    const ZeContentPtr content = m_plugin.GetEditorOptions().randomIcon
                                     ? ZeContentPtr_LiteralIcon(nullptr, kZeIconRandomize)
                                     : ZeContentPtr(ZeString("Random"), kCaptionOption);
    auto* button = new ZeCaptionButton(ZeString(), content, false, ZeBoolBinding());
    button->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_PluginRandom")));
    button->ClickEvent.AddHandler(this,
                                  [this](ZeControlEventArgs&) { RunEditorAction([this] { RandomizeFromEditor(); }); });
    window->AddCaptionButton(button);
    return button;
}

void ZeAudioPluginEditor::RandomizeFromEditor()
{
    ZeControl* editor = GetEditorWindow();
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    m_plugin.OnRandomize(editor != nullptr   ? editor->GetModifierKeys()
                         : system != nullptr ? system->GetModifierKeys()
                                             : 0);
}

ZeCaptionButton* ZeAudioPluginEditor::CreatePanicButton(ZeControl* window)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, kZeIconPanic);
    auto* button = new ZeCaptionButton(ZeString("Panic"), content, false, ZeBoolBinding());
    button->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_Panic")));
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { RunEditorAction([this] { Panic(); }); });
    window->AddCaptionButton(button);
    return button;
}

ZeCaptionButton* ZeAudioPluginEditor::CreateSettingsButton(ZeControl* window)
{
    auto* button = TextButton("Settings", "Settings");
    button->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_PluginSettings")));
    button->ClickEvent.AddHandler(this,
                                  [this](ZeControlEventArgs&) { RunEditorAction([this] { OnSettingsButton(); }); });
    window->AddCaptionButton(button);
    return button;
}

void ZeAudioPluginEditor::OnSettingsButton()
{
    if (s_showPluginSettings)
        s_showPluginSettings(m_plugin);
    else
        OpenPluginSettingsWindow();
}

void ZeAudioPluginEditor::Panic()
{
    // Every note of every channel off, through the queue the block reads, so that the audio
    // thread performs them between its sub-blocks.
    for (uint8_t channel = 0; channel < 16; ++channel)
    {
        const uint8_t message[4] = {static_cast<uint8_t>(kMidiControlChange | channel), 123, 0, 0};
        m_plugin.SendEditorMIDI(message);
    }
}

ZeCaptionButton* ZeAudioPluginEditor::CreateBypassButton(ZeControl* window)
{
    if (!m_plugin.GetEditorOptions().showBypassButton)
        return nullptr;
    auto* button = TextButton("Bypass", "Bypass");
    button->switchable = true;
    button->value.value = m_plugin.GetBypassParameter().IsOn();
    button->SetHelp(ZeString(
        "<name>Bypass</name> button (un)bypasses the plugin. If enabled, the plugin doesn't actually process any "
        "signal, so it also saves CPU power. You can use it instead of your host's bypass button. In most cases the "
        "outcome will be the same. Note that if the module introduces latency and <reference>Smart "
        "bypass</reference> is enabled, the processor will be processing the audio even if it is bypassed, so if the "
        "aim is to reduce CPU usage, please disable smart bypass in settings."));
    button->ClickEvent.AddHandler(this, [this, button](ZeControlEventArgs&)
                                  { RunEditorAction([this, button] { OnBypassButton(*button); }); });
    // The button follows the parameter's changes from the host and the menus.
    m_plugin.GetBypassParameter().OnChange.AddHandlerUnique(this,
                                                            [this](ZeParameterEventArgs&)
                                                            {
                                                                if (m_bypassButton != nullptr)
                                                                    m_bypassButton->SetSwitched(
                                                                        m_plugin.GetBypassParameter().IsOn());
                                                            });
    window->AddCaptionButton(button);
    m_bypassButton = button;
    return button;
}

void ZeAudioPluginEditor::OnBypassButton(ZeCaptionButton& button)
{
    m_plugin.SetBypass(button.IsSwitched());
    m_plugin.NotifyHostBypass();
    constexpr uint8_t kAllThree = kModifierControl | kModifierAlt | kModifierShift;
    const uint8_t keys = button.owner != nullptr ? button.owner->GetModifierKeys() : 0;
    if ((keys & kAllThree) != kAllThree)
        return;
    // The hidden way to the custom data folder: the plug-in stays un-bypassed.
    m_plugin.SetBypass(false);
    button.SetSwitched(false);
    m_plugin.NotifyHostBypass();
    SelectCustomDataPath();
}

void ZeAudioPluginEditor::SelectCustomDataPath()
{
    ZePluginEditorKit::Get().SelectCustomDataPath(m_plugin);
}

void ZeAudioPluginEditor::ShowCustomGUIDesigner(bool toggle)
{
    ZePluginEditorKit::Get().ShowCustomGUIDesigner(m_plugin, toggle);
}

ZeCaptionButton* ZeAudioPluginEditor::CreateMissingFilesButton(ZeControl* window)
{
    if (m_plugin.GetParent() != nullptr)
        return nullptr;
    auto* button = TextButton("MissingFiles", "Find missing files");
    button->colorize = ZeColor::FromRGBA(0x7F, 0x00, 0x00, 0xFF);
    button->keepOwnColor = true;
    button->SetHelp(ZeString("<name>Find missing files</name> button indicates that some samples or other resources "
                             "could not be loaded. Click on it to find them."));
    button->ClickEvent.AddHandler(this,
                                  [this](ZeControlEventArgs&) { RunEditorAction([this] { OnMissingFilesButton(); }); });
    window->AddCaptionButton(button);
    m_missingFilesButton = button;
    UpdateMissingFilesButton();
    return button;
}

void ZeAudioPluginEditor::OnMissingFilesButton()
{
    FindMissingFiles();
    // A copy: the check may report and change the list it is handed.
    const std::vector<ZeString> missing = m_plugin.GetMissingResources();
    CheckDeviceRequirements(missing);
}

void ZeAudioPluginEditor::UpdateMissingFilesButton()
{
    if (m_missingFilesButton == nullptr)
        return;
    std::vector<ZeString> list = m_plugin.GetMissingResources();
    if (list.size() == 1 && ZeFile::Exists(list.front(), false))
        list.clear();
    const bool shown = !list.empty();
    if (m_missingFilesButton->shown == shown)
    {
        RepaintEditor();
        return;
    }
    m_missingFilesButton->SetVisible(shown);
}

void ZeAudioPluginEditor::OnSleepStateChanged()
{
    m_sleepingShown = m_plugin.IsSleepingFlag();
    if (m_sleepIndicator != nullptr)
        m_sleepIndicator->InvalidateOwner();
}

ZeCaptionButton* ZeAudioPluginEditor::CreateSleepIndicator(ZeControl* window)
{
    if (!m_plugin.GetEditorOptions().sleepSupported ||
        (m_plugin.GetParent() != nullptr && !m_plugin.GetEditorOptions().sleepIndicatorInSubPlugin))
        return nullptr;
    m_sleepingShown = m_plugin.IsSleepingFlag();
    auto* button = ZeCaptionButton::ZeCaptionButton_TwoState(ZeString(), &m_sleepingShown, 0,
                                                             ZeContentPtr(ZeString("Active"), kCaptionOption),
                                                             ZeContentPtr(ZeString("Sleeping"), kCaptionOption));
    button->minimalWidth = 56;
    button->SetHelp(ZeString(
        "<name>Sleep indicator</name> informs whether the plugin is currently active or in sleep mode. The plugin "
        "can automatically switch itself off to save CPU, when there is no input signal and the plugin knows it "
        "cannot produce any signal on its own and it generally makes sense. You can disable this in Settings / "
        "<reference>Intelligent sleep on silence</reference> both for individual instances and globally for all "
        "plugins on the system."));
    window->AddCaptionButton(button);
    m_sleepIndicator = button;
    return button;
}

ZeCaptionButton* ZeAudioPluginEditor::CreateMultiCoreButton(ZeControl* window)
{
    if (!m_plugin.GetEditorOptions().multiCoreCapable)
        return nullptr;
    auto* button = new ZeCaptionButton(ZeString("MultiCore"), ZeContentPtr(ZeString("Multi-core"), kCaptionOption),
                                       false, ZeBoolBinding::Outside(&m_plugin.GetPluginSettings().parallelization));
    button->switchable = true;
    button->SetHelp(ZeString(
        "<name>MultiCore</name> switch lets the plugin exploit the full potential of your CPU by parallelizing "
        "rendering of audio for different voices. Note that in certain cases this may actually lower the performance "
        "depending on the host and other plugins. The performance can be especially degraded when small processing "
        "buffers hence small latency is used. On the other hand the higher number of voices is used, the bigger the "
        "gain from the parallelization can be."));
    window->AddCaptionButton(button);
    return button;
}

void ZeAudioPluginEditor::CreateRenderToolButtons(ZeControl* window)
{
    if (!ZePluginEditorKit::Get().HasOfflineTools())
        return;
    static const char* const kNames[3] = {"WAV", "WAV+", "IR"};
    for (int32_t tool = 0; tool < 3; ++tool)
    {
        auto* button = TextButton(kNames[tool], kNames[tool]);
        button->ClickEvent.AddHandler(
            this,
            [this, tool](ZeControlEventArgs&)
            {
                try
                {
                    ZePluginEditorKit::Get().RunRenderTool(m_plugin, tool);
                }
                catch (const ZeException& failure)
                {
                    ShowErrorBox(GetEditorContainer(), ZeContentPtr(failure.GetMessage(), kCaptionOption), ZeString());
                }
            });
        window->AddCaptionButton(button);
    }
}

void ZeAudioPluginEditor::AddSettingsClipboardButtons(ZeControl* window)
{
    ZeContentPtr copyIcon = ZeContentPtr_LiteralIcon(nullptr, kZeIconClipboardCopy);
    auto* copy = new ZeCaptionButton(ZeString("Copy"), copyIcon, false, ZeBoolBinding());
    copy->SetHelp(ZeString(
        "<name><img icon=clipboardcopy> Copy</name> button copies the current settings to the system clipboard. "
        "Other presets, oversampling, channel mode and other global settings are not copied. <p>Hold "
        "<control>Ctrl</control> to save the settings as a file instead. That may be necessary for complex settings, "
        "which may be too long for system clipboard to handle. It may also be advantageous when you want to send the "
        "settings via email. You can load the settings by drag & dropping them to a plugin or holding "
        "<control>Ctrl</control> and clicking <reference>Paste</reference>."));
    copy->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { RunEditorAction([this] { OnSaveSettings(); }); });
    window->AddCaptionButton(copy);

    ZeContentPtr pasteIcon = ZeContentPtr_LiteralIcon(nullptr, kZeIconClipboardPaste);
    auto* paste = new ZeCaptionButton(ZeString("Paste"), pasteIcon, false, ZeBoolBinding());
    paste->SetHelp(ZeString("<name><img icon=clipboardpaste> Paste</name> button pastes settings from the system "
                            "clipboard into the current preset. Hold <control>Ctrl</control> to load the settings "
                            "from a file instead. Hold <control>Shift</control> to paste the settings to all of the "
                            "A-H slots at once."));
    paste->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { RunEditorAction([this] { OnLoadSettings(); }); });
    window->AddCaptionButton(paste);
}

// [SECTION] MIDI button and piano view --------------------------------------------------------------------

ZeCaptionButton* ZeAudioPluginEditor::AddMIDICaptionButton(ZeControl* window)
{
    const bool takesMIDI = !m_plugin.IsHostedSubPlugin() && m_plugin.TakesMIDI();
    if (!m_plugin.GetEditorOptions().showMIDIButton ||
        !(takesMIDI || m_plugin.HasControllers() || m_plugin.HasNoteControllers()))
        return nullptr;
    auto* button = TextButton("MIDI", "MIDI");
    button->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_MIDI")));
    // A documentation run of the whole plug-in ("Doc" 2) leaves the MIDI window out.
    if (ZeGetGlobalSettings().doc == 2)
        button->documented = false;
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                  { RunEditorAction([this] { ShowMIDIEditor(-1, false, true); }); });
    window->AddCaptionButton(button);
    return button;
}

void ZeAudioPluginEditor::ShowMIDIEditor(int32_t controller, bool learn, bool toggle)
{
    ZePluginEditorKit::Get().ShowMIDISettings(m_plugin, controller, learn, toggle);
}

void ZeAudioPluginEditor::StartMIDILearn(const ZeString& id)
{
    if (m_plugin.GetControllerPart() == nullptr || m_plugin.GetControllerPart()->AssignParameterToController(id) < 0)
        ShowMIDIEditor(-1, true, false);
}

void ZeAudioPluginEditor::CreatePianoView()
{
    ZeControl* window = GetEditorContainer();
    if (!m_plugin.GetEditorOptions().showPianoView || window == nullptr)
        return;
    // Collapsed, the panel leaves its Expand button on the toolbar (none in the compact form).
    auto* panel = new ZeCollapsiblePanel(window, ZeString("PianoView"), ZeString("Piano view"), 1, 2,
                                         m_toolbarContainer, m_toolbarLeftLayout, false, false);
    if (ZeGetGlobalSettings().doc == 2)
        panel->flags.documentChildren = false;
    panel->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.GetEditorRecord().pianoViewCollapsed));
    ZeLayout* bottom = ZeSideLayout::ZeSideLayout_Bottom(window);
    bottom->AddControl(panel);
    // Right after the toolbar's layout: the toolbar keeps the full height of the right edge, the piano
    // takes the bottom of what is left, and the parameters the rest.
    const int32_t last = window->layouts.Count() - 1;
    if (last > 1 && window->layouts[last] == bottom)
    {
        window->layouts.RemoveAt(last, true, false);
        window->layouts.Insert(1, bottom);
    }
    auto* piano = new ZePluginPiano(panel->container, ZeString("piano"), &m_plugin);
    piano->controlType = 4;
    piano->layoutRatio.y = 0;
    piano->SetHelp(ZeString("<name>Piano view </name> lets you play and display MIDI notes"));
    panel->container->SetOverlayControl(piano);
    m_piano = piano;
}
