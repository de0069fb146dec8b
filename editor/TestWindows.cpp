// The style editor's test set: export, load, test window and colour settings window.
#include "editor/TestWindows.h"

#include "controls/ZeCheckBox.h"
#include "controls/ZeStyleConfiguration.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "editor/EditorStrings.h"
#include "editor/StyleEditorWindow.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeProcess.h"
#include "style/ZeVellumar.h"

#include <utility>

namespace
{
constexpr uint8_t kLabelOption = 24;

ZeString& DescriptionFolderOverride()
{
    static ZeString s_folder;
    return s_folder;
}

// Closes a window and lets it go; nothing for none.
template <class Window> void CloseAndDelete(std::unique_ptr<Window>& window) noexcept
{
    if (!window)
        return;
    std::unique_ptr<Window> closing = std::move(window);
    try
    {
        closing->CloseWindow();
    }
    catch (...)
    {
        // A window that cannot close properly still goes.
    }
}

// Enables "allcontrols" while the "enabler" check box is checked.
void FollowEnabler(ZeControl& window)
{
    ZeControl* all = window.FindControl(ZeString("allcontrols"));
    ZeControl* enabler = window.FindControl(ZeString("enabler"));
    if (all && enabler)
        if (auto* box = dynamic_cast<ZeCheckBox*>(enabler))
            all->SetEnabled(box->IsChecked());
}
} // namespace

TestWindowSet::TestWindowSet(StyleEditorWindow& editor)
    : m_editor(editor)
{
}

TestWindowSet::~TestWindowSet()
{
    Discard();
}

ZeString TestWindowSet::GetDescriptionFolder()
{
    if (!DescriptionFolderOverride().IsEmpty())
        return DescriptionFolderOverride();
    return ZeFile::GetDirectory(ZeString::FromUTF8(ZeProcess::ExecutablePath()));
}

void TestWindowSet::SetDescriptionFolder(const ZeString& folder)
{
    DescriptionFolderOverride() = folder;
}

void TestWindowSet::Discard() noexcept
{
    CloseAndDelete(m_window);
    if (m_colorWindow)
        m_colorWindow->NotifyEvent.RemoveHandlersOf(&m_editor);
    CloseAndDelete(m_colorWindow);
    m_style.reset();
}

std::unique_ptr<ZeControl> TestWindowSet::BuildTestWindow(StyleEditorWindow& editor, int32_t itemValue,
                                                          ZeVellumar& style, const ZeString& folder)
{
    auto* module = dynamic_cast<ZeWindowsModule*>(editor.module);
    ZeControl* root = module ? module->GetRootWindow() : nullptr;
    if (!root)
        throw ZeException("BuildTestWindow", ZeString("The test window has no window system to open in."));
    auto window =
        std::make_unique<ZeControl>(root, Concat(ZeString("zetestingwindow"), ZeString::FromInteger(itemValue)));
    window->InitializeAsWindow(&editor, ZeString());
    const ZeString path =
        ZeFile::CombinePath(folder, ZeString(ZeFormatter("window{0}.xml").AddInteger(itemValue).GetText()));
    ZeXMLElement description;
    description.LoadFromFile(path);
    window->LoadProperties(description);
    window->BuildIdIndex();
    if (ZeControl* enabler = window->FindControl(ZeString("enabler")))
    {
        ZeControl* target = window.get();
        enabler->ChangeEvent.AddHandler(target, [target](ZeControlEventArgs&) { FollowEnabler(*target); });
    }
    window->SetStyle(&style);
    if (ZeWindows* windows = ZeWindows::Get(); windows && !windows->IsRegisteredWindow(window.get()))
        windows->AddWindow(window.get());
    return window;
}

void TestWindowSet::PlaceBeside(ZeControl& window, ZeControl& beside)
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system)
        return;
    // Both are measured and placed first, so that no later first layout centres them again.
    beside.LayoutWindow();
    window.LayoutWindow();
    const ZeRect area = system->GetWorkArea(&beside);
    const ZeSize own = window.GetShownSize();
    const ZeSize other = beside.GetShownSize();
    const int32_t roomRight = area.x2 - (beside.position.x + other.width - 1);
    const int32_t roomLeft = beside.position.x - area.x1;
    const int32_t areaWidth = area.x2 - area.x1 + 1;
    ZePoint at{0, beside.position.y};
    if (roomRight >= own.width)
        at.x = beside.position.x + other.width;
    else if (roomLeft >= own.width)
        at.x = beside.position.x - own.width;
    else if (own.width + other.width <= areaWidth)
    {
        // Neither side has the room, the screen has: the pair is centred, the test window left.
        const int32_t left = area.x1 + (areaWidth - own.width - other.width) / 2;
        beside.MoveWindowTo(ZePoint{left, beside.position.y});
        at.x = left + other.width;
    }
    else
        at.x = roomRight >= roomLeft ? beside.position.x + other.width : beside.position.x - own.width;
    // Moved inside the screen, it covers as little of the test window as the screen allows.
    window.MoveWindowTo(at);
}

void TestWindowSet::Run(int32_t itemValue)
{
    // The style is written first; without a style file there is nothing to try.
    if (!m_editor.ExportStyle())
        return;
    try
    {
        const ZeString stylePath = StyleEditorWindow::GetStyleFilePath(m_editor.exportPath);
        Discard();
        m_style = std::make_unique<ZeVellumar>();
        // The test style keeps the definition just written: the colour window applies its changes
        // onto it instead of switching to a style file of the styles folder.
        auto library = std::make_unique<ZeResourceLibrary>();
        {
            ZeFileStream file(stylePath, ZeFileStream::kRead);
            library->LoadFromStream(file);
        }
        m_style->SetDefinition(std::move(library));
        // Named after the exported file, as its style file is: the colour window files the
        // style's colour schemes under that name.
        m_style->SetStyleName(ZeFile::GetFileNameWithoutExtension(m_editor.exportPath));
        m_style->PrepareElements(m_editor.module);

        m_window = BuildTestWindow(m_editor, itemValue, *m_style, GetDescriptionFolder());
        m_window->ShowWindow();

        m_colorWindow = ZeColorSettingsWindow::CreateColorSettingsWindow(&m_editor, m_style.get());
        // The style makes the window as a control; it becomes a window of the screen here.
        if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent(); system && !m_colorWindow->flags.hasNativeWindow)
            system->CreateNativeWindow(m_colorWindow.get());
        m_colorWindow->NotifyEvent.AddHandler(&m_editor, [this](ZeControlEventArgs&) { OnColorWindowClosed(); });
        m_colorWindow->ShowWindow();
        PlaceBeside(*m_colorWindow, *m_window);
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(&m_editor, ZeContentPtr(failure.GetMessage(), kLabelOption), ZeString());
    }
}

void TestWindowSet::OnColorWindowClosed()
{
    // Only the close ends the test; other notices of the window change nothing.
    if (!m_colorWindow || m_colorWindow->flags.shown)
        return;
    if (m_colorWindow->modalResult == 1)
    {
        ZeVellumar* style = m_colorWindow->GetEditedStyle();
        if (!style)
            style = m_style.get();
        if (style)
            for (int32_t i = 0; i < ZeXMLStyle::kMainColorCount && i < 5; ++i)
                m_editor.settings.colors[i] = style->GetConfiguredMainColor(i);
        m_editor.Invalidate();
        m_editor.RepaintSelectedPage();
    }
    Discard();
}
