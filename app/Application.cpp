// Application: the program's start, its first window and the window's remembered geometry.
#include "app/Application.h"

#include "controls/ZeButton.h"
#include "controls/ZeStandardControls.h"
#include "controls/ZeStatic.h"
#include "core/ZeException.h"
#include "dialogs/ZeMessageDialog.h"
#include "graphs/ZeSpecialControls.h"
#include "core/ZeFile.h"
#include "core/ZeFormatScanner.h"
#include "core/ZeVariant.h"
#include "gui/ZeWindowStateFile.h"
#include "gui/ZeWindowSizeLimits.h"
#include "gui/ZeWindowSystem.h"
#include "gui/ZeWindows.h"
#include "io/ZeResourceLibrary.h"
#include "io/ZeTranslationTable.h"
#include "io/ZeXMLElement.h"
#include "platform/ZeMessageQueue.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cstdio>

namespace
{
const ZeHashedString& WindowPosKey()
{
    static const ZeHashedString s_key(ZeString("WindowPos"));
    return s_key;
}

const ZeHashedString& WindowSizeKey()
{
    static const ZeHashedString s_key(ZeString("WindowSize"));
    return s_key;
}

// "x,y" (or "x;y") as two integers; false when not both were read.
bool ReadPair(const ZeXMLElement& state, const ZeHashedString& key, int32_t& a, int32_t& b)
{
    const ZeXMLAttribute* attribute = state.FindAttribute(key);
    if (!attribute)
        return false;
    const std::string text = attribute->GetValue().ToString().ToUTF8();
    long x = 0;
    long y = 0;
    if (std::sscanf(text.c_str(), "%ld,%ld", &x, &y) != 2 && std::sscanf(text.c_str(), "%ld;%ld", &x, &y) != 2)
        return false;
    a = static_cast<int32_t>(std::clamp<long>(x, -1000000, 1000000));
    b = static_cast<int32_t>(std::clamp<long>(y, -1000000, 1000000));
    return true;
}

ZeString Pair(int32_t a, int32_t b)
{
    return ZeString::FromUTF8(std::to_string(a) + "," + std::to_string(b));
}

// The rectangle moved inside the work area (its size capped to the area's).
ZeRect KeepInside(ZeRect r, const ZeRect& area)
{
    const int32_t w = std::min(r.x2 - r.x1 + 1, area.x2 - area.x1 + 1);
    const int32_t h = std::min(r.y2 - r.y1 + 1, area.y2 - area.y1 + 1);
    int32_t x = std::clamp(r.x1, area.x1, area.x2 - w + 1);
    int32_t y = std::clamp(r.y1, area.y1, area.y2 - h + 1);
    return ZeRect{x, y, x + w - 1, y + h - 1};
}
} // namespace

Application::Application() = default;
Application::~Application() = default;

ZeString Application::GetWindowStatePath(const ZeString& windowId) const
{
    return ZeWindowStateFile::GetPath(ZeModule::GetDataPath_User(GetApplicationName(), false), windowId);
}

void Application::LoadMainWindowLayout(ZeXMLElement& layout)
{
    ZeResourceLibrary& resources = ZeResourceLibrary::BuiltIn();
    const ZeString name("layoutfirstwindow");
    if (resources.HasResource(name))
    {
        layout.LoadFromStream(resources.GetResource(name).GetStream());
        return;
    }
    layout.LoadFromFile(ZeFile::CombinePath(GetFolder(), ZeString("FirstWindow.xml")));
}

std::unique_ptr<ZeControl> Application::CreateMainWindow(ZeXMLElement& layout)
{
    auto window = std::make_unique<ZeControl>(GetRootWindow(), ZeString("FirstWindow"));
    window->controlType = 2;
    window->style = GetStyle();
    window->flags.mainWindow = true;
    window->LoadProperties(layout);
    if (auto* count = dynamic_cast<ZeButton*>(window->FindControl(ZeString("Count"))))
    {
        count->clickEvent.AddHandler(this, [this](ZeControlEventArgs& args) {
            if (args.control)
                OnCountClicked(*args.control->window);
        });
    }

    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    window->LayoutWindow();
    const ZeRect area = system ? system->GetDefaultWorkArea() : ZeRect{0, 0, 1023, 767};
    const ZeSize size = window->size;
    ZeRect rect{area.x1 + (area.x2 - area.x1 + 1 - size.width) / 2, area.y1 + (area.y2 - area.y1 + 1 - size.height) / 2,
                0, 0};
    rect.x2 = rect.x1 + size.width - 1;
    rect.y2 = rect.y1 + size.height - 1;

    // The remembered geometry: the position always, the size only where the layout allows more.
    ZeXMLElement state;
    if (ZeWindowStateFile::Load(GetWindowStatePath(window->id), state))
    {
        int32_t x = 0;
        int32_t y = 0;
        if (ReadPair(state, WindowPosKey(), x, y))
        {
            int32_t w = size.width;
            int32_t h = size.height;
            if (ReadPair(state, WindowSizeKey(), w, h))
            {
                const ZeSize allowed = ZeClampToLayoutSize(*window, ZeSize{w, h});
                w = allowed.width;
                h = allowed.height;
            }
            rect = ZeRect{x, y, x + w - 1, y + h - 1};
            window->flags.stateHadPosition = true;
        }
    }
    window->flags.stateApplied = true;
    rect = KeepInside(rect, area);
    window->position = ZePoint{rect.x1, rect.y1};
    window->SetSize(ZeSize{rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1});
    if (system)
    {
        system->CreateNativeWindow(window.get());
        system->SetRect(window.get(), rect);
    }
    if (ZeWindows* windows = ZeWindows::Get(); windows && !windows->IsRegisteredWindow(window.get()))
        windows->AddWindow(window.get());
    window->LayoutWindow();
    return window;
}

void Application::OnCountClicked(ZeControl& window)
{
    ++clickCount;
    if (auto* label = dynamic_cast<ZeStatic*>(window.FindControl(ZeString("ClickCount"))))
    {
        ZeContentPtr content = label->GetContent(nullptr, ZeSize{});
        content.SetText(ZeString::FromUTF8(std::to_string(clickCount)));
        label->SetContent(content);
        window.RequestLayout();
    }
}

int32_t Application::RunMainWindow(ZeControl& window)
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system)
        return 0;
    window.flags.modal = true;
    window.flags.shown = true;
    system->ShowNativeWindow(&window);
    window.RepaintNow();
    system->RunModalLoop(&window);
    const int32_t result = window.modalResult;

    ZeXMLElement state;
    state.SetName(ZeString("ControlState"));
    state.SetAttribute(WindowPosKey(), ZeVariant(Pair(window.position.x, window.position.y)));
    state.SetAttribute(WindowSizeKey(), ZeVariant(Pair(window.size.width, window.size.height)));
    ZeWindowStateFile::Save(GetWindowStatePath(window.id), state);

    system->HideNativeWindow(&window);
    window.flags.modal = false;
    if (ZeWindows* windows = ZeWindows::Get())
        windows->RemoveWindow(&window);
    system->DestroyNativeWindow(&window);
    return result;
}

int32_t Application::Main()
{
    SetName(ZeString("ZeVellumarEditor"));
    SetApplicationName(ZeString("ZeVellumarEditor"));
    ZeTranslationTable::InstallGlobalHooks();
    ZePresetManager::InstallPackageMergeHook();
    ZeRegisterStandardControls();
    ZeRegisterStandardDialogs();
    ZeRegisterSpecialControls();
    InitializeGUI(nullptr, nullptr, std::move(windowSystem));
    ZeXMLElement layout;
    LoadMainWindowLayout(layout);
    std::unique_ptr<ZeControl> window = CreateMainWindow(layout);
    RunMainWindow(*window);
    // A program ended from outside ends with the request's code: 0 for a termination signal, 1
    // when the display was lost.
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    const int32_t exitCode = system ? system->GetQueue().GetTerminationCode() : 0;
    window.reset();
    CloseZeWindows();
    return exitCode;
}
