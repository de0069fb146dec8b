// The plug-in editor's steps in a documentation run: the main view, the edit view as its own
// section, the full manual's editor windows (the plug-in's own and those of its modulation parts)
// and one section per device.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "core/ZeException.h"
#include "core/containers/ZeScopeHolders.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalSettings.h"
#include "gui/ZeControl.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZePresetManager.h"

#include <atomic>
#include <memory>

namespace
{
/// The device step's busy flag: one device run in the whole process at a time.
std::atomic<int32_t> g_documentingDevices{0};

/// The editor's container while an editor exists (never the root window it falls back to).
ZeControl* EditorContainerOf(ZeControl* window, ZeControl* embeddingParent)
{
    return window != nullptr ? window : embeddingParent;
}

/// Documents the window of a part (the editor kit's) as the named pop-up and deletes it; a part that
/// gives no window ends the run with failure.
void DocumentPartEditor(ZePluginPart& part, ZeDocumentationContext* context, const ZeString& section,
                        const ZeString& failure)
{
    const std::unique_ptr<ZeControl> editor(ZePluginEditorKit::Get().CreateDocumentedEditor(part));
    if (editor == nullptr)
        throw ZeException(ZeString(), failure, 0);
    ZeDocumentNamedPopup(*editor, context, section, -1);
}
} // namespace

bool ZeAudioPluginEditor::IsDocumentationRunning() noexcept
{
    return ZeGetGlobalSettings().doc != 0 && ZeWindowSystem::s_documentedWindow != nullptr;
}

void ZeAudioPluginEditor::DocumentMainView()
{
    // The edit-mode shot documents the edit view through the same window: its reset must neither
    // switch the view back nor take the sections of the edit view away.
    if (!IsDocumentationRunning() || m_editModeShotRunning)
        return;
    // The full manual's picture of the main view shows a modulation at work.
    if (ZeGetGlobalSettings().doc == 1 && !m_plugin.GetDevicesOnly() && m_plugin.GetModulatorPart() != nullptr &&
        m_plugin.GetModulatorPart()->GetCount() > 0)
    {
        // The run switches the modulator on and may link it: one undo step gives the user's
        // settings back.
        const ZeUndoStoreGuard undo(&m_plugin);
        m_plugin.GetModulatorPart()->PrepareDocumentedView();
    }
    // Without devices the whole editor is the main view; nothing more to prepare.
    if (!m_plugin.OffersDevices())
        return;
    ZeControl* container = EditorContainerOf(m_editorWindow.get(), m_embeddingParent);
    if (container != nullptr && !m_documentationHelpKept)
    {
        m_documentationKeptHelp = container->help;
        m_documentationHelpKept = true;
        ZeString help = container->help;
        help.Append(ZeString("<p><p>"));
        help.Append(ZeFrameworkGlobals::Get().GetText(m_plugin.GetDevicesOnly() ? ZeString("F_DevicesOnly")
                                                                                : ZeString("F_Devices")));
        container->SetHelp(help);
    }
    // The devices' own controls differ from device to device: unless every device gets a section,
    // the main view shows them in its picture only.
    if (!m_plugin.GetDocumentDevices())
    {
        if (m_plugin.GetDevicesOnly())
        {
            if (m_deviceEditors == nullptr)
            {
                m_plugin.GetDeviceView().deviceEditMode = false;
                ActualiseDevicePanel(false);
                return;
            }
            m_deviceEditors->flags.documentChildren = false;
        }
        else if (container != nullptr)
            container->flags.documentChildren = false;
    }
    m_plugin.GetDeviceView().deviceEditMode = false;
    ActualiseDevicePanel(false);
}

void ZeAudioPluginEditor::DocumentEditors(ZeDocumentationContext* context)
{
    if (!IsDocumentationRunning() || m_plugin.GetDevicesOnly() || m_documentationStepRunning)
        return;
    const ZeValueRestorer<bool> step(m_documentationStepRunning, true);
    ZeControl* container = EditorContainerOf(m_editorWindow.get(), m_embeddingParent);
    if (m_plugin.OffersDevices() && container != nullptr)
    {
        m_plugin.GetDeviceView().deviceEditMode = true;
        ActualiseDevicePanel(false);
        const ZeString before = container->help;
        container->flags.documentChildren = true;
        container->flags.helpCountsForParent = false;
        container->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_EditMode")));
        // The editor is no pop-up made for the page: it is documented as it is shown and stays
        // open for the steps after this one.
        const ZeScopeExit restore(
            [&]() noexcept
            {
                container->SetHelp(m_documentationHelpKept ? m_documentationKeptHelp : before);
                container->flags.helpCountsForParent = true;
                m_documentationHelpKept = false;
            });
        const ZeValueRestorer<bool> running(m_editModeShotRunning, true);
        ZeDocumentWindow(*container, context, ZeString("Edit mode"), -1, 0);
    }
    if (ZeGetGlobalSettings().doc != 1)
        return;
    ZeControl* owner = container != nullptr ? container : GetEditorContainer();
    if (m_plugin.FindPluginPresetManager() != nullptr && m_plugin.FindPluginPresetManager()->IsAttached())
        if (const ZePresetWindowFactory factory = ZePresetManager::GetPresetWindowFactory())
        {
            const std::unique_ptr<ZeControl> browser(factory(*m_plugin.FindPluginPresetManager(), owner));
            if (browser != nullptr)
                ZeDocumentNamedPopup(*browser, context, ZeString("Preset selector"), -1);
        }
    if (owner != nullptr)
    {
        const std::unique_ptr<ZeControl> settings(CreateSettingsPanel(owner));
        if (settings != nullptr)
        {
            ZeDocumentNamedPopup(*settings, context, ZeString("Plugin settings"), -1);
            settings->CloseWindow();
        }
    }
    // The windows of the modulation parts, each where the plug-in has what it edits. They are made
    // for the page only: without a page to write nothing is touched.
    if (!ZeCanDocumentNamedPopup(context))
        return;
    // A multiparameter or the lock without a link gets one for its window: one undo step for all.
    const ZeUndoStoreGuard undo(&m_plugin);
    if (m_plugin.GetModulatorPart() != nullptr && m_plugin.GetModulatorPart()->GetCount() > 0)
        DocumentPartEditor(*m_plugin.GetModulatorPart(), context, ZeString("Modulator editor"),
                           ZeString("Modulator editor not available."));
    if (m_plugin.GetMultiParameterPart() != nullptr && m_plugin.GetMultiParameterPart()->GetCount() > 0)
        DocumentPartEditor(*m_plugin.GetMultiParameterPart(), context, ZeString("MultiParameter editor"),
                           ZeString("MultiParameter editor not available."));
    if (m_plugin.GetArpPart() != nullptr)
        DocumentPartEditor(*m_plugin.GetArpPart(), context, ZeString("Arpeggiator editor"),
                           ZeString("ARP editor not available."));
    if (m_plugin.GetLockPart() != nullptr)
        DocumentPartEditor(*m_plugin.GetLockPart(), context, ZeString("Parameter lock editor"),
                           ZeString("ParamLock editor not available."));
    if (m_plugin.GetControllerPart() != nullptr &&
        (m_plugin.GetControllerPart()->GetListCount(0) > 0 || m_plugin.GetControllerPart()->GetListCount(1) > 0))
        DocumentPartEditor(*m_plugin.GetControllerPart(), context, ZeString("MIDI editor"),
                           ZeString("MIDI editor not available."));
}

void ZeAudioPluginEditor::DocumentDevices(ZeControl& window, ZeDocumentationContext* context)
{
    if (!IsDocumentationRunning())
        return;
    int32_t idle = 0;
    if (!g_documentingDevices.compare_exchange_strong(idle, 1))
        return;
    const ZeScopeExit release([]() noexcept { g_documentingDevices.store(0); });
    if (!m_plugin.OffersDevices() || !m_plugin.UsesDeviceList() || !m_plugin.GetDocumentDevices() ||
        m_plugin.GetDeviceCount() < 2 || !ZeCanDocumentWindow(context) || m_documentationStepRunning)
        return;
    const ZeValueRestorer<bool> step(m_documentationStepRunning, true);
    // Each device in turn becomes current: the series is one undo step, which brings back the
    // device the user had.
    const ZeUndoStoreGuard undo(&m_plugin);
    for (int32_t i = 1; i < m_plugin.GetDeviceCount(); ++i)
    {
        // The device parameter is a host parameter only where a plug-in sets its step count; the
        // device must become current in any case, or every section would show the same device.
        m_plugin.GetDeviceParameter().SetValue(i);
        m_plugin.GetDeviceParameter().NotifyChange(true, false, false);
        m_plugin.GetDeviceView().currentDevice = i;
        m_plugin.SelectDevice(true, true);
        window.Invalidate();
        if (window.IsNativeWindowVisible())
        {
            window.FlushNativeDirtyRect();
            window.UpdateWindow();
        }
        const ZeString name = m_plugin.GetDevices()[static_cast<size_t>(i)]->name;
        if (m_deviceEditors != nullptr)
        {
            ZeString help("<name>");
            help.Append(name);
            help.Append(ZeString("</name>"));
            m_deviceEditors->SetHelp(help);
        }
        ZeDocumentWindow(window, context, name, -1, 1);
    }
    // The main view's pass of each device extended the editor's help once more: put it back.
    if (ZeControl* container = EditorContainerOf(m_editorWindow.get(), m_embeddingParent);
        container != nullptr && m_documentationHelpKept)
    {
        container->SetHelp(m_documentationKeptHelp);
        m_documentationHelpKept = false;
    }
}
