// ZeWindowsModule: the GUI's start and end, the module's style and the style configuration file.
#include "gui/ZeGuiModule.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeGuiTeardownHooks.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"

#include <cmath>
#include <mutex>

namespace
{
ZeGuiStyleServices* g_styleServices = nullptr;

// The GUI manager that the modules with a GUI share: made by the first, deleted by the last.
std::mutex g_windowsLock;
int32_t g_windowsReferences = 0;
ZeWindows* g_ownedWindows = nullptr;

const ZeString& ConfigurationFileName()
{
    static const ZeString s_name = ZeString::Borrow("StyleSettingsV13.cfg");
    return s_name;
}

ZeGuiStyleServices& RequireServices()
{
    if (!g_styleServices)
        throw ZeException("", "The style services are not installed.", ZeErrorCode::General);
    return *g_styleServices;
}

// Every attribute of source set on target (target's others stay).
void CopyAttributes(ZeXMLElement& target, const ZeXMLElement& source)
{
    for (const ZeXMLAttribute* a = source.GetFirstAttribute(); a; a = a->GetNext())
        target.SetAttribute(a->GetName(), a->GetValue());
}

// The style list the module's styles live in; there is one from the module's start to its end.
ZeWindows& StyleList()
{
    ZeWindows* windows = ZeWindows::Get();
    if (!windows)
        throw ZeException("", "The GUI manager does not exist.", ZeErrorCode::General);
    return *windows;
}

bool Fits(ZeControl* window, ZeRect area, int32_t extraWidth, int32_t extraHeight)
{
    window->ComputeMinimalSize();
    const int32_t w = area.x2 - area.x1 + 1;
    const int32_t h = area.y2 - area.y1 + 1;
    return window->minimalSize.width + extraWidth <= w && window->minimalSize.height + extraHeight <= h;
}
} // namespace

ZeGuiStyleServices* ZeGuiStyleServices::Get() noexcept
{
    return g_styleServices;
}

void ZeGuiStyleServices::Set(ZeGuiStyleServices* services) noexcept
{
    g_styleServices = services;
}

void ZeGuiStyleServices::PrepareControl(ZeControl&)
{
}

void ZeGuiStyleServices::ReleaseControl(ZeControl&) noexcept
{
}

ZeSize ZeGuiStyleServices::GetFrameMinimalSize(ZeControl&, ZeSize client)
{
    return client;
}

int32_t ZeGuiStyleServices::AddBorders(ZeControl&, bool, int32_t length)
{
    return length;
}

int32_t ZeGuiStyleServices::SubtractBorders(ZeControl&, bool, int32_t length)
{
    return length;
}

ZeSize ZeGuiStyleServices::GetCollapsedSize(ZeControl&, ZeSize current)
{
    return current;
}

void ZeGuiStyleServices::GetFrameRects(ZeControl&, ZeRect&, ZeRect&)
{
}

ZePoint ZeGuiStyleServices::GetLayoutBorder(ZeControl&)
{
    return {};
}

bool ZeWindowsModule::s_disableWindowFitting = false;

ZeWindowsModule::ZeWindowsModule()
{
    // The GUI's two places in the framework's teardown; nothing of the GUI needs them yet.
    ZeGuiTeardownHooks hooks;
    hooks.first = [] {};
    hooks.second = [] {};
    ZeSetGuiTeardownHooks(hooks);
    std::lock_guard lock(g_windowsLock);
    if (!ZeWindows::Get())
        g_ownedWindows = new ZeWindows();
    ++g_windowsReferences;
}

ZeWindowsModule::~ZeWindowsModule()
{
    m_popupWindow.reset();
    CloseZeWindows();
    std::lock_guard lock(g_windowsLock);
    if (--g_windowsReferences == 0 && g_ownedWindows)
    {
        delete g_ownedWindows;
        g_ownedWindows = nullptr;
    }
}

void ZeWindowsModule::InitializeGUI(ZeXMLElement* configuration, std::unique_ptr<ZeObject> style,
                                    std::unique_ptr<ZeWindowSystem> windowSystem)
{
    try
    {
        if (ZeWindows* windows = ZeWindows::Get())
            windows->InitializeWindowSystem(std::move(windowSystem));
        // F1, Ctrl+F1 and Ctrl+H show the help page of the control under the focus.
        if (!ZeWindows::s_showControlHelp)
            ZeWindows::s_showControlHelp = &ShowControlHelp;
        if (!m_rootWindow)
            m_rootWindow = std::make_unique<ZeControl>(ZeControl::RootTag::Root, this);
        if (!m_style)
        {
            if (style)
            {
                ZeObject* const given = style.get();
                StyleList().AddStyle(style.release(), this);
                SetModuleStyle(given);
            }
            else
                CreateStyle(configuration);
            // Only a missing file is written: one that is there but could not be read is kept for
            // the user to mend, not replaced by the defaults.
            if (saveMissingConfiguration && configurationSource == -1 &&
                !ZeFile::Exists(GetStyleSettingsPath(perApplicationConfiguration), false))
                SaveStyleConfiguration(-1);
        }
    }
    catch (const ZeException& e)
    {
        ZeString text("Could not initialize the GUI subsystem.\n\nError: ");
        text.Append(e.GetMessage());
        ShowWarningMessage(text);
        m_rootWindow.reset();
        ReleaseModuleStyle();
        throw;
    }
}

void ZeWindowsModule::SetPopupWindow(std::unique_ptr<ZeControl> popup) noexcept
{
    m_popupWindow = std::move(popup);
}

void ZeWindowsModule::CloseZeWindows() noexcept
{
    if (m_rootWindow)
        CloseModuleWindows();
    m_rootWindow.reset();
    ReleaseModuleStyle();
}

void ZeWindowsModule::CloseModuleWindows() noexcept
{
    ZeWindows* const windows = ZeWindows::Get();
    if (!windows)
        return;
    ZeArray<ZeControl*> open;
    try
    {
        for (ZeControl* w : windows->GetWindows())
            if (w->module == this)
                open.Add(w);
    }
    catch (...)
    {
        return; // no memory for the list: the windows stay as they are
    }
    // Closed first (an owner closes its owned windows before itself), so that every window is hidden
    // and its owner told before any native window goes; a window already closed with its owner
    // closes nothing twice.
    for (int32_t i = open.Count() - 1; i >= 0; --i)
    {
        ZeControl* const w = open[i];
        if (!windows->IsRegisteredWindow(w) || !w->flags.visible)
            continue;
        try
        {
            w->CloseWindow();
        }
        catch (...)
        {
            // A window that cannot be closed cleanly is still destroyed below.
        }
    }
    // Then the native windows go, the latest first: owned windows are made after their owners. The
    // controls themselves belong to whoever made them and are deleted by them; they no longer have a
    // native window nor a place in the window list.
    ZeWindowSystem* const system = windows->GetWindowSystem();
    for (int32_t i = open.Count() - 1; i >= 0; --i)
    {
        ZeControl* const w = open[i];
        if (!windows->IsRegisteredWindow(w))
            continue;
        if (w->flags.hasNativeWindow && system)
            system->DestroyNativeWindow(w);
        windows->RemoveWindow(w);
    }
}

void ZeWindowsModule::SetModuleStyle(ZeObject* style) noexcept
{
    ZeObject* const old = m_style;
    m_style = style;
    if (m_rootWindow)
        m_rootWindow->style = style;
    if (!old || old == style)
        return;
    // Only this module's windows follow: another module sharing the old style keeps it.
    if (ZeWindows* windows = ZeWindows::Get())
        for (ZeControl* w : windows->GetWindows())
            if (w->style == old && w->module == this)
                w->style = style;
}

void ZeWindowsModule::ReleaseModuleStyle() noexcept
{
    ZeObject* const old = m_style;
    if (!old)
        return;
    SetModuleStyle(nullptr);
    if (ZeWindows* windows = ZeWindows::Get())
    {
        try
        {
            windows->ReleaseStyle(old);
        }
        catch (const ZeException&)
        {
            // Not listed (any more): nothing of ours to release.
        }
    }
}

void ZeWindowsModule::TakeConfiguration(ZeXMLElement& configuration)
{
    if (m_style)
        RequireServices().ApplyConfiguration(*m_style, configuration, this);
    else
        SetModuleStyle(StyleList().AcquireStyle(this, configuration));
}

ZeString ZeWindowsModule::GetStyleSettingsPath(bool perApplication) const
{
    const ZeString folder = ZeModule::GetDataPath_User(perApplication ? GetApplicationName() : ZeString(), false);
    return ZeFile::CombinePath(folder, ConfigurationFileName());
}

bool ZeWindowsModule::LoadStyleConfiguration(ZeXMLElement& element)
{
    if (perApplicationConfiguration)
    {
        const ZeString own = GetStyleSettingsPath(true);
        if (ZeFile::Exists(own, false))
        {
            element.LoadFromFile(own);
            configurationSource = 1;
            return false;
        }
        element.LoadFromFile(GetStyleSettingsPath(false));
        configurationSource = 0;
        return true;
    }
    element.LoadFromFile(GetStyleSettingsPath(false));
    configurationSource = 0;
    return false;
}

void ZeWindowsModule::SaveStyleConfiguration(int32_t where)
{
    if (!m_style)
        return;
    ZeXMLElement element;
    element.SetName(ZeString::Borrow("StyleConfiguration"));
    RequireServices().SaveConfiguration(*m_style, element);
    const bool perApplication = where < 0 ? perApplicationConfiguration : where != 0;
    // The file stream writes beside the old file and renames over it only once the new text is
    // complete, so a failure never leaves the user's configuration half written.
    ZeFileStream file(GetStyleSettingsPath(perApplication), ZeFileStream::kWrite | ZeFileStream::kCreate);
    element.SaveXML(file, false, false);
    file.Close();
}

void ZeWindowsModule::CreateStyle(ZeXMLElement* configuration)
{
    ZeGuiStyleServices& services = RequireServices();
    if (m_style)
    {
        // The configuration is loaded into the style below: other modules sharing it keep theirs.
        MakeStyleUnique(nullptr);
    }
    else
    {
        ZeResourceLibrary& resources = ZeResourceLibrary::BuiltIn();
        const ZeString builtInName = ZeString::Borrow("zestyle");
        if (resources.HasResource(builtInName))
        {
            try
            {
                auto library = std::make_unique<ZeResourceLibrary>();
                library->LoadFromStream(resources.GetResource(builtInName).GetStream());
                std::unique_ptr<ZeObject> made =
                    services.CreateStyleFromLibrary(std::move(library), configuration, this);
                ZeObject* const style = made.get();
                StyleList().AddStyle(made.release(), this);
                SetModuleStyle(style);
                return;
            }
            catch (const ZeException&)
            {
                ReleaseModuleStyle();
            }
        }
    }
    try
    {
        ZeXMLElement fromFile;
        if (LoadStyleConfiguration(fromFile) && configuration)
            CopyAttributes(fromFile, *configuration);
        TakeConfiguration(fromFile);
        saveMissingConfiguration = false;
    }
    catch (const ZeException&)
    {
        configurationSource = -1;
        ZeXMLElement empty;
        TakeConfiguration(configuration ? *configuration : empty);
    }
    if (!m_style)
        throw ZeException("",
                          "No style couldn't be created. Ensure you have any fonts installed in your operating "
                          "system. Consider reinstalling the software and/or operating system.",
                          ZeErrorCode::General);
}

void ZeWindowsModule::ResetStyle(ZeXMLElement* configuration)
{
    try
    {
        const ZeString path = GetStyleSettingsPath(true);
        if (ZeFile::Exists(path, false))
            ZeFile::Delete(path);
    }
    catch (const ZeException&)
    {
    }
    if (!m_style)
        return;
    CreateStyle(configuration);
    UpdateStyle(nullptr);
}

void ZeWindowsModule::DeleteStyleSettingsFiles()
{
    try
    {
        const ZeString root = ZeModule::GetDataPath_User(ZeString(), false);
        ZeArray<ZeString> folders;
        ZeFile::GetFileList(true, false, ZeString(), root, false, folders, nullptr, nullptr);
        for (const ZeString& folder : folders)
        {
            try
            {
                const ZeString path = ZeFile::CombinePath(folder, ConfigurationFileName());
                if (ZeFile::Exists(path, false))
                    ZeFile::Delete(path);
            }
            catch (const ZeException&)
            {
            }
        }
    }
    catch (const ZeException&)
    {
    }
}

void ZeWindowsModule::WriteStyleConfiguration(ZeXMLElement& element)
{
    element.SetName(ZeString::Borrow("StyleConfiguration"));
    if (m_style)
        RequireServices().SaveConfiguration(*m_style, element);
}

bool ZeWindowsModule::EnsureWindowFitsTheScreen(ZeControl* window, bool save, int32_t extraWidth, int32_t extraHeight)
{
    if (s_disableWindowFitting || !window)
        return true;
    try
    {
        ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
        if (!system || !m_style || system->noClamp)
            return true;
        const ZeRect area = system->GetDefaultWorkArea();
        if (Fits(window, area, extraWidth, extraHeight))
            return true;
        // The steps work on the module's own style (a copy when it was shared), so other modules'
        // windows, and the user's configuration file, stay as they were unless save is asked for.
        ZeGuiStyleServices& services = RequireServices();
        // The window is measured with that style too, also when it is not listed among the windows yet;
        // otherwise it would keep a pointer to the style the copy replaces.
        const bool usesModuleStyle = window->style == m_style;
        MakeStyleUnique(nullptr);
        if (usesModuleStyle)
            window->style = m_style;
        ZeXMLElement configuration;
        configuration.SetName(ZeString::Borrow("StyleConfiguration"));
        services.SaveConfiguration(*m_style, configuration);
        const ZeHashedString resizeKey(ZeString::Borrow("Resize"));
        double factor = configuration.HasAttribute(resizeKey) ? configuration.GetAttribute().ToDouble() : 1.0;
        if (factor < 0.1)
            factor = 1.0;
        const int32_t smallest = system->GetScale(window) < 1.5 ? 5 : 3;
        bool fitted = false;
        bool defaultsTried = false;
        for (int32_t i = static_cast<int32_t>(std::lround(5.0 * factor)) - 1; !fitted; --i)
        {
            if (i >= smallest)
            {
                configuration.SetAttribute(resizeKey, ZeVariant(i * 0.2));
            }
            else
            {
                configuration.SetAttribute(ZeHashedString(ZeString::Borrow("Style")),
                                           ZeVariant(ZeString::Borrow("Charcoal")));
                configuration.SetAttribute(ZeHashedString(ZeString::Borrow("SetDefaultColors")), ZeVariant(true));
                defaultsTried = true;
            }
            services.ApplyConfiguration(*m_style, configuration, this);
            UpdateStyle(nullptr);
            window->RequestLayout();
            fitted = Fits(window, area, extraWidth, extraHeight);
            if (!fitted && i < smallest)
                return false;
        }
        // The default style with its default colours only stands in for this session: saving it
        // would throw the user's own choice of style and colours away.
        if (save && !defaultsTried)
            SaveStyleConfiguration(-1);
        return true;
    }
    catch (const ZeException&)
    {
        return false;
    }
    catch (...)
    {
        ZeLogSystemException("ZeWindowsModule::EnsureWindowFitsTheScreen");
        return false;
    }
}

void ZeWindowsModule::MakeStyleUnique(ZeObject* style)
{
    ZeWindows* windows = ZeWindows::Get();
    if (!windows)
        return;
    if (style && style != m_style)
    {
        // Copying someone else's shared style here would drop a reference its holder still counts
        // on and keep the copy nowhere; its windows only let go of its resources before it changes.
        if (windows->GetStyleReferences(style) <= 1)
            windows->MakeStyleUnique(style);
        return;
    }
    if (!m_style)
        return;
    // The module's reference moves to the copy; the module's windows follow it.
    SetModuleStyle(windows->MakeStyleUnique(m_style));
}

void ZeWindowsModule::UpdateStyle(ZeObject* style)
{
    ZeObject* const target = style ? style : m_style;
    ZeWindows* windows = ZeWindows::Get();
    if (target && windows)
        windows->UpdateStyle(target);
}

// ---- Style answers of the control drawers --------------------------------------------------------

ZeStyledControlDrawer::~ZeStyledControlDrawer() = default;
ZeStyledControlPainter::~ZeStyledControlPainter() = default;

ZeAlphaMask* ze::detail::StyleServicesIcon(ZeControl* control, int32_t index)
{
    return g_styleServices ? g_styleServices->GetStandardIcon(control, index) : nullptr;
}

ZeBitmap* ze::detail::StyleServicesBitmap(ZeControl* control, int32_t index)
{
    return g_styleServices ? g_styleServices->GetStandardBitmap(control, index) : nullptr;
}

ZeFont* ze::detail::StyleServicesFont(ZeControl* control, int32_t index)
{
    return g_styleServices ? g_styleServices->GetFont(control, index) : nullptr;
}

uint8_t ze::detail::StyleServicesTextShadowAlpha(ZeControl* control)
{
    if (!g_styleServices || !control->flags.textShadow)
        return 0;
    return g_styleServices->GetTextShadowAlpha(control);
}

ZeColor ze::detail::StyleServicesColor(ZeControl* control, uint8_t paintState, int32_t index)
{
    return g_styleServices ? g_styleServices->GetColor(control, paintState, index) : ZeColor{};
}

int32_t ze::detail::StyleServicesMetric(ZeControl* control, int32_t index)
{
    return g_styleServices ? g_styleServices->GetStyleValue(control, index) : 0;
}
