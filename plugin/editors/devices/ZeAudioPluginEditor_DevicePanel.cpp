// The device part of the plug-in editor: the edit button, the device selector with its reload
// button, the device editors panel with the Easy screen and the device meters; the switch between
// the Easy screen and the edit view.

#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeImageStatic.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSelector.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeSTMLDocument.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeDetachedControlGuard.h"
#include "gui/layouts/ZeLayout.h"
#include "io/ZeTextHelpers.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "plugin/settings/ZePluginSettingsFiles.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace
{
constexpr char kReloadHelp[] =
    "<name><img icon=reset> Reload</name> button reloads the device and sets all non-locked controls in the current "
    "device to their default values. It may be useful, since the plugin stores current settings when switching "
    "between the devices, hence this button is a quick and easy way to get the defaults for the devices, before you "
    "changed them. If you want to reload all parameters for the device, you must unlock the Easy screen locks or "
    "disable them all by turning off the On/Off button in the Global Locking panel in Edit mode.";

constexpr char kSelectorHelp[] =
    "<name>Device selector</name> lets you choose from the predefined devices (previous 'active presets'). These are "
    "different from normal presets as they can actually have Easy-mode controls available via knobs or buttons. "
    "Click on an device to load it. Check out our video tutorials for information about creating your own devices. "
    "Although you cannot put your own devices into this selector, you can still save them as normal presets and on "
    "loading they will work in the exactly same way.<p>When browsing the devices, the plugin stores the control "
    "values (multiparameters). It doesn't store the full settings, only the multiparameters, so that if you switch "
    "between the devices, your settings will be kept intact, unless you switch to edit screen and perform some "
    "advanced editing, in which case it is recommended to use the A-H presets to store your work.";

ZeContentPtr DevicePanelStml(const ZeString& text)
{
    auto document = std::make_unique<ZeSTMLDocument>();
    document->Parse(text);
    return ZeContentPtr(std::move(document));
}

/// The help of a device file: its description, then each of its author, website, e-mail and addon
/// requirements that is given, on a paragraph of its own.
ZeString DeviceInfoHelp(const ZeDeviceInfo& info)
{
    ZeString help(info.Info);
    if (!info.Info.IsEmpty())
        help.Append(ZeString("<p>"));
    const std::pair<const char*, const ZeString*> fields[] = {{"<p>Author: <cgreen>", &info.Author},
                                                              {"<p>Author website: <cgreen>", &info.WWW},
                                                              {"<p>Author email: <cgreen>", &info.EMail},
                                                              {"<p>Addon requirements: <cgreen>", &info.Requirements}};
    for (const auto& [caption, text] : fields)
        if (!text->IsEmpty())
        {
            help.Append(ZeString::FromLatin1(caption));
            help.Append(*text);
            help.Append(ZeString("</cgreen>"));
        }
    return help;
}
} // namespace

void ZeAudioPluginEditor::ForgetMultiParameterControls()
{
    // The Easy screen's controls reach the multiparameters through their value bindings and go
    // with the panel; the multiparameters keep no pointers into it.
}

void ZeAudioPluginEditor::ClearEasyScreen()
{
    ForgetMultiParameterControls();
    m_customPartControl = nullptr;
    if (m_deviceEditors != nullptr)
        ClearDeviceEditorsPanel();
    // Last, the custom plug-in window opened from the settings menu.
    ZePluginEditorKit::Get().CloseCustomPluginWindow(m_plugin);
}

void ZeAudioPluginEditor::ClearDeviceEditorsPanel()
{
    m_deviceEditors->SetOverlayControl(nullptr);
    // The style's caption panel of the device editors panel stays (flagged to be kept): a second
    // clearing would otherwise take it as the first child and leave the caption unpainted.
    int32_t start = 0;
    while (start < m_deviceEditors->children.Count() && m_deviceEditors->children[start]->flags.keepOnDelete)
        ++start;
    m_deviceEditors->DeleteChildren(start);
    m_deviceEditors->DeleteCaptionButtons();
    ForgetMultiParameterControls();
}

void ZeAudioPluginEditor::CreateDevicePanel(ZeControl* parent)
{
    if (m_plugin.UsesDeviceList() && m_plugin.GetDevices().empty())
    {
        m_plugin.SetOffersDevices(false);
        return;
    }
    ZeControl* container = GetEditorContainer();
    if (!m_plugin.GetDevicesOnly() && container != nullptr)
    {
        m_editButton = new ZeCaptionButton(ZeString("EditButton"), ZeContentPtr(ZeString("Edit"), 24), false,
                                           ZeBoolBinding::Outside(&m_plugin.GetDeviceView().deviceEditMode));
        // A toggle: a click switches edit mode through the binding before OnEditButton runs.
        m_editButton->switchable = true;
        m_editButton->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_Devices")));
        m_editButton->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnEditButton(); });
        container->AddCaptionButton(m_editButton);
        m_plugin.OnDeviceLoaded();
    }
    auto* selectorPanel =
        new ZeCollapsiblePanel(parent, ZeString("Selector"), ZeString("Devices"), 2, 0, nullptr, nullptr, false, false);
    if (m_plugin.UsesDeviceList() || m_plugin.GetEditorOptions().deviceBrowserAtLeft)
        ZeSideLayout::ZeSideLayout_Left(parent)->AddControl(selectorPanel);
    else
        ZeSideLayout::ZeSideLayout_Top(parent)->AddControl(selectorPanel);
    selectorPanel->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.GetDeviceView().deviceSelectorCollapsed));
    m_deviceSelectorPanel = selectorPanel;
    ZeControl* selectorClient = selectorPanel->container != nullptr ? selectorPanel->container : selectorPanel;
    if (m_plugin.UsesDeviceList())
    {
        // The reload button and the selector stand 10 units inside the panel.
        new ZeOccupyBorderLayout(selectorClient, 10, 10, 10, 10);
        ZeLayout* line = ZeLineLayout::ZeLineLayout_Vertical(selectorClient);
        auto* reload = new ZeButton(selectorClient, ZeString("Reload"), ZeContentPtr(ZeString("Reload"), 24));
        reload->SetHelp(ZeString::FromLatin1(kReloadHelp));
        reload->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { m_plugin.ReloadDevice(); });
        line->AddControl(reload);
        auto* selector = new ZeSelector(selectorClient, ZeString("DeviceSelector"), nullptr, false, false);
        m_deviceSelector = selector;
        selector->colorize = ZeColor::FromRGBA(114, 127, 0, 255);
        selector->columns = m_plugin.GetEditorOptions().deviceColumns;
        selector->options |= ZeSelector::kGridMode;
        selector->SetFont(1);
        selector->minimalClientSize.width = 100;
        for (const auto& device : m_plugin.GetDevices())
            selector->AddItem(DevicePanelStml(ZeString("<center>").Append(device->displayText)));
        for (const auto& directory : m_plugin.GetDeviceDirectories())
            selector->AddGroup(directory->firstDevice,
                               DevicePanelStml(ZeString("<center><l1>").Append(directory->name)));
        selector->SetSelection(ZeValueRef<int32_t>(&m_plugin.GetDeviceView().currentDevice), false);
        selector->SetHelp(ZeString::FromLatin1(kSelectorHelp));
        selector->ChangeEvent.AddHandler(this, [this, selector](ZeControlEventArgs&)
                                         { m_plugin.OnDeviceSelectorChanged(selector->GetSelection()); });
        line->AddControl(selector);
    }
    else
        CreateDeviceBrowser(selectorClient);
    // Device-folder mode (or a plug-in asking for it) scrolls the device editors panel.
    const bool scrolled = m_plugin.GetEditorOptions().scrollerLayout || !m_plugin.UsesDeviceList();
    ZeControl* editorsParent = scrolled ? CreateDeviceScroller(parent) : parent;
    auto* editors = new ZePanel(editorsParent, ZeString("DeviceEditors"), false);
    m_deviceEditors = editors;
    editors->DestroyEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDeviceEditorsDestroyed(); });
    if (scrolled)
    {
        editorsParent->SetOverlayControl(editors);
        if (m_plugin.HasDevicePresets())
        {
            m_plugin.SetupDevicePresets(false);
            ZePresetBar::CreatePresetButtons(m_plugin.GetDevicePresetManager(), m_deviceScroller, 1, false, true, true);
        }
    }
    if (m_plugin.HasDevicePresets())
    {
        // An effect's devices are devices, an instrument's instruments.
        m_plugin.GetDevicePresetManager().SetWindowTitle(
            ZeString::FromLatin1(m_plugin.GetInputBusCount() > 0 ? "Device presets" : "Instrument presets"));
    }
    auto* meters =
        new ZeCollapsiblePanel(parent, ZeString("Meters"), ZeString("Meters"), 1, 0, nullptr, nullptr, false, false);
    m_deviceMetersPanel = meters;
    if (meters->container != nullptr)
        meters->container->controlType = 5;
    meters->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.GetDeviceView().deviceMetersCollapsed));
    if (m_plugin.GetEditorOptions().metersBeside && !m_plugin.GetEditorOptions().scrollerLayout)
        LinkDeviceMeters(*meters, scrolled ? m_deviceScroller : editors, ZePoint{0, 100}, ZePoint{100, 100});
    else
        meters->layoutRatio = ZePoint{0, 100};
    ZeLayout* axis = ZeLineLayout::ZeLineLayout_Horizontal(parent);
    axis->AddControl(scrolled ? m_deviceScroller : editors);
    axis->AddControl(meters);
    m_plugin.SetupDevicePresets(false);
    try
    {
        m_plugin.LoadDeviceDecorations();
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(container, ZeContentPtr(e.GetMessage(), 24), ZeString());
    }
}

void ZeAudioPluginEditor::LinkDeviceMeters(ZeCollapsiblePanel& meters, ZeControl* easyScreen, ZePoint easyRatios,
                                           ZePoint metersRatios)
{
    // A meters panel without meters has nothing to fill the room with: the Easy screen keeps it.
    if (meters.container == nullptr || meters.container->children.Count() == 0)
    {
        easyRatios = ZePoint{100, 100};
        metersRatios = ZePoint{0, 100};
    }
    meters.linkedControl = easyScreen;
    meters.linkedExpandedRatios = easyRatios;
    // Folded meters leave all their room to the Easy screen.
    meters.linkedCollapsedRatios = ZePoint{100, 100};
    meters.layoutRatio = metersRatios;
    meters.expandedRatios = metersRatios;
    meters.collapsedRatios = meters.horizontalBar ? ZePoint{0, metersRatios.y} : ZePoint{metersRatios.x, 0};
    meters.ratiosSaved = true;
    meters.ApplyCollapsedState();
}

void ZeAudioPluginEditor::BuildEasyScreen(bool keepImages)
{
    struct KeepImages
    {
        bool& flag;
        ~KeepImages() { flag = false; }
    } keeping{m_keepingImages};
    m_keepingImages = keepImages;
    ClearEasyScreen();
    ZeControl* panel = m_deviceEditors;
    if (panel == nullptr)
        return;
    panel->minimalClientSize = ZeSize{0, 0};
    // The panel's two layout marks (a single custom GUI page sets the first: the panel may shrink
    // to the page).
    panel->flags.shrinkWidth = false;
    panel->flags.shrinkHeight = false;
    m_easyScreenCustomKind = 0;
    // Device-folder mode: the device file's title and information on the scroller.
    const ZeDeviceInfo* info = m_plugin.UsesDeviceList() ? nullptr : &m_plugin.GetDeviceBrowserState().info;
    if (info != nullptr && m_deviceScroller != nullptr)
    {
        const ZeString title = ZeFile::GetFileNameWithoutExtension(m_plugin.GetCurrentDeviceName());
        m_deviceScroller->SetCaption(ZeHTMLToTextCopy(title), title.IsEmpty() ? 0 : 2);
        m_deviceScroller->SetHelp(title.IsEmpty() ? ZeString() : DeviceInfoHelp(*info));
    }
    panel->SetEnabled(true);
    const int32_t stretch = panel->layoutRatio.x;
    ZeControl* target = panel;
    if (m_plugin.GetDeviceBanner() != nullptr && m_plugin.GetDeviceBanner()->GetWidth() > 0 &&
        m_plugin.GetDeviceBanner()->GetHeight() > 0)
    {
        auto* banner = new ZeImageLink(panel, ZeString("Banner"));
        banner->bitmap = m_plugin.GetDeviceBanner();
        if (info != nullptr)
            banner->link = info->WWW;
        if (m_plugin.GetDeviceBanner()->GetWidth() < m_plugin.GetDeviceBanner()->GetHeight())
            ZeSideLayout::ZeSideLayout_Left(panel)->AddControl(banner);
        else
            ZeSideLayout::ZeSideLayout_Top(panel)->AddControl(banner);
    }
    if (m_plugin.GetDeviceBackground() != nullptr && m_plugin.GetDeviceBackground()->GetWidth() > 0 &&
        m_plugin.GetDeviceBackground()->GetHeight() > 0)
    {
        auto* background = new ZeImageStatic(panel, ZeString("Background"));
        background->bitmap = m_plugin.GetDeviceBackground();
        background->alpha = m_plugin.GetDeviceBackgroundOpacity();
        panel->SetOverlayControl(background);
        target = background;
    }
    // The multiparameters' controls, and the device's custom GUI pages among them; without a
    // shown multiparameter the empty screen.
    if (!ZePluginEditorKit::Get().BuildEasyScreen(m_plugin, *target))
    {
        auto* empty =
            new ZeStatic(target, ZeString("NoEditor"),
                         ZeContentPtr(ZeString::FromLatin1(m_plugin.GetInputBusCount() > 0 ? "NO DEVICE LOADED"
                                                                                           : "NO INSTRUMENT LOADED"),
                                      8));
        empty->layoutRatio = ZePoint{100, 100};
        empty->SetFont(5);
        empty->minimalClientSize =
            ZeSize{m_plugin.GetEditorOptions().deviceMinWidth, m_plugin.GetEditorOptions().deviceMinHeight};
        target->SetOverlayControl(empty);
    }
    panel->layoutRatio.x = stretch;
    // How the Easy screen and the meters beside it share the spare room: pages on a tab set stretch,
    // the standard controls and a single page keep their size and leave the room to the meters.
    // The meters panel applies the pairs by its state (after the stretch kept above is back, so
    // folded meters still give the Easy screen all the room).
    if (m_plugin.GetEditorOptions().metersBeside && !m_plugin.GetEditorOptions().scrollerLayout &&
        m_deviceMetersPanel != nullptr)
    {
        const ZePoint easyScreen{m_easyScreenCustomKind == 1 ? 100 : 0, 100};
        ZePoint meters{100, 100};
        if (m_deviceScroller != nullptr)
        {
            const bool marked = panel->flags.shrinkWidth || panel->flags.shrinkHeight;
            m_deviceScroller->flags.shrinkWidth = panel->flags.shrinkWidth;
            m_deviceScroller->flags.shrinkHeight = panel->flags.shrinkHeight;
            if (!marked && m_easyScreenCustomKind != 0)
                meters = ZePoint{0, 100};
        }
        LinkDeviceMeters(*m_deviceMetersPanel, m_deviceScroller != nullptr ? m_deviceScroller : panel, easyScreen,
                         meters);
    }
    if (panel->parent != nullptr)
        panel->parent->RequestLayout();
}

void ZeAudioPluginEditor::ActualiseDevicePanel(bool imagesKept)
{
    if (m_plugin.IsDeviceLoadRunning())
        return;
    if (!m_plugin.OffersDevices())
    {
        EnsurePluginEditor();
        return;
    }
    if (m_easyScreen == nullptr)
        return;
    if (m_plugin.GetDevicesOnly())
        m_plugin.GetDeviceView().deviceEditMode = false;
    const bool viewChanged = m_editViewShown != m_plugin.GetDeviceView().deviceEditMode;
    // Each view keeps the size the user gave it: the size of the view being left is remembered, and
    // the view shown gets its own at the end, also when it stays (a new device, a reload): the
    // rebuild lays the window out anew, which would shrink it to its minimal size. A window not on
    // the screen yet has no size of the user's to keep: its native window is made with the window,
    // at the smallest size a native window takes, and only showing it gives it its layout's size.
    ZeControl* window = m_editorWindow.get();
    const bool sized = window != nullptr && window->flags.hasNativeWindow && window->flags.shown;
    const ZeSize before = sized ? window->size : ZeSize{};
    if (viewChanged && sized)
        RememberEditorSize();
    struct KeepSize
    {
        bool& keeping;
        bool was;
        ~KeepSize() { keeping = was; }
    } keepSize{m_keepingEditorSize, m_keepingEditorSize};
    m_keepingEditorSize = true;
    m_editViewShown = m_plugin.GetDeviceView().deviceEditMode;
    if (m_leftRightSplitter != nullptr)
        ReconcileSplitterSizes();
    if (m_editScreen != nullptr)
        m_editScreen->SetVisible(m_plugin.GetDeviceView().deviceEditMode);
    m_easyScreen->SetVisible(!m_plugin.GetDeviceView().deviceEditMode);
    ForgetMultiParameterControls();
    // The hidden view is built too, so that switching shows it ready: the edit view unless the
    // Easy screen is detached (the edit view is shown then), and the Easy screen while it stays in
    // the editor. A detached Easy screen lives in its own window: it is rebuilt beside the edit view.
    const bool detached = m_easyScreenDetachment != nullptr;
    if (m_editViewShown || !detached)
        EnsurePluginEditor();
    // The meters move before the Easy screen is built, which shares the room with them by what
    // the device meters panel holds.
    AttachMetersToView();
    if (!m_editViewShown || !detached || m_plugin.GetDeviceDetachRequest())
        BuildEasyScreen(imagesKept);
    if (m_deviceSelector != nullptr)
        m_deviceSelector->SetSelection(ZeValueRef<int32_t>(&m_plugin.GetDeviceView().currentDevice), false);
    if (ZeControl* container = GetEditorContainer())
    {
        container->RequestLayout();
        container->Invalidate();
    }
    if (sized)
    {
        // A view without a remembered size (not resized yet) keeps the window's size.
        window->ComputeMinimalSize();
        const RememberedSize remembered = GetRememberedSize();
        if (remembered.width < 1 || remembered.height < 1)
            window->SetSize(ZeSize{std::max(before.width, window->minimalSize.width),
                                   std::max(before.height, window->minimalSize.height)});
        else
            ApplyEditorSize(true);
    }
    if (ZeControl* window = GetDetachedEasyScreen())
    {
        window->RequestLayout();
        window->Invalidate();
    }
}

void ZeAudioPluginEditor::ReconcileSplitterSizes() noexcept
{
    double* current[2] = {&m_plugin.GetEditorRecord().splitterSize1, &m_plugin.GetEditorRecord().splitterSize2};
    double* kept[2] = {&m_splitterOther1, &m_splitterOther2};
    for (int32_t i = 0; i < 2; ++i)
        if (*current[i] > 0.0)
            *kept[i] = *current[i];
    if (*current[0] == 0.0 && *current[1] == 0.0 && *kept[0] > 1.0 && *kept[1] > 1.0)
    {
        *current[0] = *kept[0];
        *current[1] = *kept[1];
    }
}

void ZeAudioPluginEditor::AttachMetersToView()
{
    ZePluginMeterSet* set = ZePluginMeterSet::Of(m_plugin);
    if (set == nullptr || set->meters == nullptr)
        return;
    ZeControl* easyClient = m_deviceMetersPanel != nullptr ? m_deviceMetersPanel->container : nullptr;
    ZeControl* target = m_editViewShown ? m_editMetersContainer : easyClient;
    if (target != nullptr)
        set->meters->MoveTo(target);
}

void ZeAudioPluginEditor::OnEditButton()
{
    // The button's binding has toggled edit mode already.
    CloseDetachedEasyScreen();
    // The keys held in the button's window.
    const ZeControl* window = m_deviceEditors != nullptr ? m_deviceEditors : GetEditorContainer();
    const bool control = window != nullptr && (window->GetModifierKeys() & kModifierControl) != 0;
    if (control && !m_plugin.GetDevicesOnly() && m_deviceEditors != nullptr)
    {
        // The edit view in the editor and the Easy screen beside it, in a window of its own.
        m_plugin.GetDeviceView().deviceEditMode = true;
        m_plugin.SetDeviceDetachRequest(true);
        const ZeString title =
            m_plugin.GetCurrentDeviceName().IsEmpty() ? ZeString("Easy screen") : m_plugin.GetDeviceTitle();
        m_easyScreenDetachment.reset(new ZeDetachedControlGuard(m_deviceEditors, GetEditorContainer(), title));
    }
    else
    {
        m_plugin.SetDeviceDetachRequest(false);
    }
    ActualiseDevicePanel(false);
    if (m_easyScreenDetachment != nullptr)
        m_easyScreenDetachment->ShowDetached();
}

void ZeAudioPluginEditor::OnDeviceEditorsDestroyed() noexcept
{
    // The panel goes while it is a window of its own: nothing is left to put back.
    if (m_easyScreenDetachment != nullptr)
    {
        m_easyScreenDetachment->Abandon();
        m_easyScreenDetachment.reset();
    }
}

void ZeAudioPluginEditor::CloseDetachedEasyScreen() noexcept
{
    // The guard puts the device editors panel back where it was.
    m_easyScreenDetachment.reset();
}

ZeControl* ZeAudioPluginEditor::GetDetachedEasyScreen() const noexcept
{
    return m_easyScreenDetachment != nullptr ? m_easyScreenDetachment->GetControl() : nullptr;
}

void ZeAudioPluginEditor::DetachmentDeleter::operator()(ZeDetachedControlGuard* guard) const noexcept
{
    delete guard;
}

void ZeAudioPluginEditor::OnContinuousChanged()
{
    if (m_plugin.GetMultiParameterPart() != nullptr)
        m_plugin.GetMultiParameterPart()->UpdateItemSteps(m_plugin.GetDeviceView().deviceContinuous);
    ActualiseDevicePanel(false);
    // The multiparameters' steps changed: the host is told to read its parameters anew.
    if (m_plugin.GetHostInterface() != nullptr)
        m_plugin.ActualiseParameterNames(true);
}
