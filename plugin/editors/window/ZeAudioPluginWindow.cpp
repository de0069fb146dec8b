// ZeAudioPluginWindow: the editor window's frame tick, size reports and dropped settings files.
#include "plugin/editors/window/ZeAudioPluginWindow.h"

#include "core/settings/ZeGlobalSettings.h"
#include "core/text/ZeString.h"
#include "gui/windowing/ZeWindows.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/editors/modulation/ZeModulationSourceDrag.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <algorithm>
#include <vector>

// Connects the editor object to the window system and the host. The constructor subscribes to the
// ZeWindows tick, which drives the editor's own tick until the destructor unsubscribes. Size
// changes flow out to the host, while dropped files and modulation sources flow in to the editor.
// Drags that carry no modulation source fall through to ZeControl.
ZeAudioPluginWindow::ZeAudioPluginWindow(ZeControl* parent, const ZeString& id, ZeAudioPluginEditor* editor)
    : ZeControl(parent, id)
    , m_editor(editor)
    , m_plugin(&editor->GetAudioPlugin())
{
    controlType = 2;
    flags.mainWindow = true;
    if (window != this)
        window->flags.helpFromChildren = true;
    // A host whose product name begins with "Reason" takes the keyboard itself.
    if (ZeAudioPluginInterface* host = m_plugin->GetRoot().GetHostInterface())
    {
        const ZeString& name = host->m_hostTexts[1];
        const ZeString reason("Reason");
        // The length test comes first, so a four-letter "Reas" is rejected before six characters
        // are compared; "REASON Rack" matches because case is ignored.
        if (name.Length() >= 6 && name.CompareNoCase(0, reason, 0, 6) == 0)
            ZeGetGlobalSettings().enablePluginKeyboardInput = false;
    }
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.AddHandler(this, [this](ZeTimerEventArgs&) { m_editor->EditorTick(); });
}

ZeAudioPluginWindow::~ZeAudioPluginWindow()
{
    // The handler's lambda captures this, so it must be gone before the window is; the owner
    // pointer given to AddHandler is the key that finds it.
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.RemoveHandlersOf(this);
}

void ZeAudioPluginWindow::OnSizeChanged(ZeSize newSize, ZeSize)
{
    if (newSize.width != m_lastSize.width || newSize.height != m_lastSize.height)
        if (ZeAudioPluginInterface* host = m_plugin->GetHostInterface())
        {
            // Width fills the low 32 bits and height the high 32: 800 x 600 gives
            // 0x0000025800000320. Going through uint32_t keeps a negative width from
            // sign-extending into the height.
            host->HostResizeEditor(static_cast<uint64_t>(static_cast<uint32_t>(newSize.width)) |
                                   (static_cast<uint64_t>(static_cast<uint32_t>(newSize.height)) << 32));
            // A size the editor's own rebuild passes through is not the user's.
            if (!m_editor->IsKeepingEditorSize())
                m_editor->RememberEditorSize();
        }
    // Updated after the comparison and even without a host, so a repeated size is not sent again.
    m_lastSize = newSize;
}

bool ZeAudioPluginWindow::AcceptFiles(const ZeArray<ZeString>& paths)
{
    std::vector<ZeString> list;
    for (const ZeString& path : paths)
        list.push_back(path);
    return m_editor->DropSettingsFiles(list);
}

bool ZeAudioPluginWindow::DragOver(ZeControl* source, const ZeString& text, ZePoint point)
{
    // Index 0 is a valid source; only a negative index means other text. Drop applies the same
    // test.
    if (ZeModulationSourceDragIndex(text) >= 0)
        return true;
    return ZeControl::DragOver(source, text, point);
}

bool ZeAudioPluginWindow::Drop(ZeControl* source, const ZeString& text, ZePoint point)
{
    if (ZeModulationSourceDragIndex(text) < 0)
        return ZeControl::Drop(source, text, point);
    // The drop climbs from the control under the pointer without saying which one it was: ask the
    // pointer again.
    ZeControl* target = FindDeepestChildAt(GetCursorPositionInWindow(), true);
    // The action holds text by reference, so it has to run before Drop returns.
    m_editor->RunEditorAction([target, &text] { ZeDropModulationSource(target, text); });
    return true;
}

void ZeAudioPluginWindow::ResetState()
{
    ZeControl::ResetState();
    m_editor->DocumentMainView();
}

void ZeAudioPluginWindow::DocumentationHook(void* argument)
{
    // The cast is unchecked: callers must pass a ZeDocumentationContext pointer.
    auto* context = static_cast<ZeDocumentationContext*>(argument);
    m_editor->DocumentEditors(context);
    m_editor->DocumentDevices(*this, context);
}
