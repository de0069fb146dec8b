// ZeWindows: the GUI manager, its frame tick, and the global settings file.
#include "gui/windowing/ZeWindows.h"

#include "core/ZeException.h"
#include "core/containers/ZeScopeHolders.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "gui/ZeControl.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageQueue.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <thread>
#include <type_traits>

namespace
{
// Null until the constructor has loaded the settings and started the frame timer, and null again
// after the destructor. ZeWindows::Get() hands it out as it stands, so callers outside that span
// must expect null.
ZeWindows* g_windows = nullptr;
ZeGlobalSettings& g_settings = ZeGetGlobalSettings();

// One key of the settings file: a value equal to its default is not written, a missing key reads
// as its default.
template <class T> void StoreKey(ZeStoreContext& context, const ZeHashedString& name, T& value, T defaultValue)
{
    // The caller must have set `context.element`. When reading, GetAttribute() without a name
    // takes the attribute that the HasAttribute(name) just before it found, so the two calls must
    // stay together.
    ZeXMLElement& e = *context.element;
    if (context.IsSaving())
    {
        // Saving starts from the contents of the existing file, so a value back at its default has
        // to be removed, not just skipped. An "FPS" of 40 deletes the attribute, while 60 writes
        // it.
        if (value == defaultValue)
            e.RemoveAttribute(name);
        else
            e.SetAttribute(name, ZeVariant(value));
    }
    else if (!e.HasAttribute(name))
        value = defaultValue;
    else if constexpr (std::is_same_v<T, bool>)
        value = e.GetAttribute().ToBool();
    else
        value = e.GetAttribute().ToInt();
}

// Fixes T to int32_t, which makes StoreKey read the attribute with ToInt; StoreBool selects ToBool
// the same way.
void StoreInt(ZeStoreContext& context, const ZeHashedString& name, int32_t& value, int32_t defaultValue)
{
    StoreKey(context, name, value, defaultValue);
}

void StoreBool(ZeStoreContext& context, const ZeHashedString& name, bool& value, bool defaultValue)
{
    StoreKey(context, name, value, defaultValue);
}

// Whether something that is not an empty file stands at the path.
bool HoldsData(const ZeString& path)
{
    try
    {
        // A file of 0 bytes answers false and one of 1 byte true. What is not a file but still
        // exists at the path counts as data whatever its size.
        if (ZeFile::FileExists(path, false))
            return ZeFile::GetFileSize(path) > 0;
        return ZeFile::Exists(path, false);
    }
    catch (const ZeException&)
    {
        return true; // it cannot even be looked at: keep it
    }
}
} // namespace

ZeWindows::ZeWindows(const ZeString& settingsPath)
    : m_settingsPath(settingsPath)
{
    if (m_settingsPath.IsEmpty())
        m_settingsPath = ZeModule::GetRootDataPath_File_User(ZeString::Borrow("GPU.xml"), false);
    // Must come before LoadSettings, which leaves the record untouched when the file cannot be
    // read; the sample root would then stay empty.
    if (g_settings.sampleRoot.IsEmpty())
        g_settings.sampleRoot = ZeGlobalSettings::GetDefaultSampleRoot();
    // The result is ignored on purpose: without a readable file the manager starts with the values
    // the record already has.
    LoadSettings();
    // Started only after loading, so that the first frame period already follows the "FPS" of the
    // file.
    Start(g_settings.GetFramePeriod());
    g_windows = this;
    // The record is saved through the GUI manager that loaded it, whoever asks.
    ZeSetGlobalSettingsSaver(
        []
        {
            // The saver captures nothing and looks the manager up at each call, so a save
            // requested after the manager is gone does nothing.
            if (ZeWindows* windows = ZeWindows::Get())
                windows->SaveSettings();
        });
}

/// One style of the shared list with its references and the module it was prepared for.
struct ZeWindows::SharedStyle
{
    // Owned by the entry: deleting the entry deletes the style.
    std::unique_ptr<ZeObject> style;
    // Counts the AcquireStyle and AddStyle calls not yet matched by ReleaseStyle; the entry leaves
    // the list when it reaches 0.
    int32_t references = 0;
    ZeModule* module = nullptr;
};

ZeWindows::~ZeWindows()
{
    // The timer stops first, because a tick works on the windows and lists that are torn down
    // next.
    Stop();
    // The list holds plain pointers, so the entries are deleted by hand, whatever their reference
    // counts still say.
    for (SharedStyle* entry : m_styles)
        delete entry;
    m_styles.Clear();
    // SetCurrent does not take ownership, so the pointer is withdrawn before the object behind it
    // is destroyed. A system that someone else made current stays.
    if (ZeWindowSystem::GetCurrent() == m_windowSystem.get())
        ZeWindowSystem::SetCurrent(nullptr);
    m_windowSystem.reset();
    if (g_windows == this)
        g_windows = nullptr;
}

ZeWindows* ZeWindows::Get() noexcept
{
    return g_windows;
}

void ZeWindows::InitializeWindowSystem(std::unique_ptr<ZeWindowSystem> system)
{
    // The first window system stays for the life of the manager; one passed to a later call is
    // destroyed on return.
    if (m_windowSystem)
        return;
    if (!system)
        system = std::make_unique<ZeSdlWindowSystem>();
    system->GetQueue().externalTimers = [](int64_t now) { return ZeTimer::NextDue(now); };
    // Only the SDL layer is initialized here, whether it was passed in or made above. Any other
    // implementation has to arrive ready for use.
    if (auto* sdl = dynamic_cast<ZeSdlWindowSystem*>(system.get()))
        sdl->Initialize(); // throws before anything is kept
    m_windowSystem = std::move(system);
    ZeWindowSystem::SetCurrent(m_windowSystem.get());
}

void ZeWindows::OnTimer()
{
    // A framework warning box waits in a loop of its own; the frame's work waits until it is closed.
    if (IsMessageBoxOpen())
        return;
    try
    {
        ZeEnableDenormalFlush();
        ZeTimerEventArgs args;
        // The order lets work finish within one tick: handlers and queued events run first, then
        // the deferred invalidations, and the flush at the end picks up the dirty areas all of
        // them left.
        TickEvent.ExecuteImmediately(args);
        ZeGlobalEventQueue().Run();
        ZeArray<ZeControl*> deferred;
        {
            // The list is swapped out so that the lock is not held while controls run their own
            // code. A control added from here on lands in the emptied list and waits for the next
            // tick.
            std::lock_guard lock(m_deferredLock);
            std::swap(deferred, m_deferred);
        }
        for (ZeControl* control : deferred)
        {
            // Cleared before Invalidate, so that a request made during that call leaves the flag
            // set for the next tick.
            control->flags.deferredUpdate = false;
            control->Invalidate();
        }
        // Goes by index and asks for the count each time, since a flush may change the window
        // list, which would break an iterator.
        for (int32_t i = 0; i < m_windows.Count(); ++i)
            m_windows[i]->FlushNativeDirtyRect();
    }
    catch (const ZeException&)
    {
        // The next tick starts afresh.
    }
    catch (...)
    {
        ZeLogSystemException("ZeWindows::OnTimer");
    }
}

// One routine for both directions: the context's saving flag decides whether each key is written
// from the record or read into it. The clamps and the path clean-up change the record in both
// cases.
void ZeWindows::StoreSettings(ZeStoreContext& context)
{
    ZeGlobalSettings& s = g_settings;
    StoreInt(context, "Enable", s.enable, 1);
    StoreBool(context, "HDPI", s.hdpi, true);
    StoreInt(context, "FPS", s.fps, 40);
    // A hand-edited frame rate outside what the settings dialog offers would stall or flood the
    // GUI (0 divides by zero); it is held to that range.
    s.fps = std::clamp(s.fps, ZeGlobalSettings::kMinimalFps, ZeGlobalSettings::kMaximalFps);
    StoreBool(context, "EnablePluginKeyboardInput", s.enablePluginKeyboardInput, true);
    StoreBool(context, "EnableScrollingWithoutCtrl", s.enableScrollingWithoutCtrl, false);
    StoreBool(context, "ForwardPluginKeyboardInput", s.forwardPluginKeyboardInput, true);
    StoreBool(context, "PluginSleepOnSilence", s.pluginSleepOnSilence, true);
    StoreBool(context, "CheckForUpdates", s.checkForUpdates, true);
    StoreBool(context, "SaturationAntialiasing", s.saturationAntialiasing, true);
    StoreInt(context, "SamplePreloadingLength", s.samplePreloadingLength, 1);
    StoreInt(context, "SampleMaxMemory", s.sampleMaxMemory, 4000);
    StoreBool(context, "SampleMinimizeSize", s.sampleMinimizeSize, true);
    StoreBool(context, "DisableZBL", s.disableZBL, false);
    // The XML class keeps its own copy of this switch, so it is passed on each time the settings
    // are loaded or saved.
    ZeXMLElement::SetDisableZBL(s.disableZBL);
    StoreInt(context, "ParallelLoadingThreads", s.parallelLoadingThreads, 4);
    {
        // Handled apart from StoreKey, which converts only numbers and switches. The comparison
        // ignores case, so the default folder in another spelling is not written either.
        ZeXMLElement& e = *context.element;
        const ZeHashedString name("SampleRoot");
        const ZeString defaultRoot = ZeGlobalSettings::GetDefaultSampleRoot();
        if (context.IsSaving())
        {
            if (s.sampleRoot.EqualsNoCase(defaultRoot))
                e.RemoveAttribute(name);
            else
                e.SetAttribute(name, ZeVariant(s.sampleRoot));
        }
        else
            s.sampleRoot = e.HasAttribute(name) ? e.GetAttribute().ToString() : defaultRoot;
    }
    StoreBool(context, "TabletMode", s.tabletMode, false);
    StoreBool(context, "UsePerformanceCores", s.usePerformanceCores, true);
    // Made absolute so that a relative folder does not change its meaning with the working
    // directory.
    if (!s.sampleRoot.IsEmpty())
        s.sampleRoot = ZeFile::GetFullPath(s.sampleRoot);
    // Only loading falls back to the default. When saving, a folder that happens to be out of
    // reach, such as one on a detached drive, stays in the record.
    if (!context.IsSaving() && !ZeFile::DirectoryExists(s.sampleRoot, false))
        s.sampleRoot = ZeGlobalSettings::GetDefaultSampleRoot();
    StoreBool(context, "Colorize", s.colorize, true);
    StoreBool(context, "ColorizePanels", s.colorizePanels, true);
    StoreBool(context, "DefaultCollapsePluginToolbar", s.defaultCollapsePluginToolbar, true);
    StoreBool(context, "SilenceWhenBusy", s.silenceWhenBusy, false);
    StoreBool(context, "RightClickDefault", s.rightClickDefault, false);
    StoreBool(context, "StoreResampledFiles", s.storeResampledFiles, true);
    // Hand-edited numbers are held to the ranges the settings window offers.
    s.enable = std::clamp(s.enable, 0, 2);
    s.samplePreloadingLength = std::clamp(s.samplePreloadingLength, 0, 6);
    s.sampleMaxMemory = std::clamp(s.sampleMaxMemory, 1, 64000);
    // hardware_concurrency may answer 0 when the count is unknown, and std::clamp needs an upper
    // bound no lower than the lower one. With 2 hardware threads the default of 4 becomes 2.
    const int32_t threads = std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
    s.parallelLoadingThreads = std::clamp(s.parallelLoadingThreads, 1, threads);
}

bool ZeWindows::LoadSettings()
{
    ZeXMLElement root;
    try
    {
        root.LoadFromFile(m_settingsPath);
    }
    catch (const ZeException&)
    {
        return false; // no file or a damaged one: the settings keep their values
    }
    ZeStoreContext context;
    context.element = &root;
    // The context is not marked as saving, so this reads. Keys missing from the file put their
    // settings back to the defaults.
    StoreSettings(context);
    ZeGlobalSettings& s = g_settings;
    // These start-up keys are read here and not in StoreSettings, so saving never writes them;
    // they survive because SaveSettings begins with the existing file. A missing key counts as 0.
    // "Doc" keeps its number, while for the switches any non-zero value means on.
    auto flag = [&](const ZeHashedString& name) { return root.HasAttribute(name) ? root.GetAttribute().ToInt() : 0; };
    s.doc = flag("Doc");
    s.compatibilityCheck = flag("CompatibilityCheck") != 0;
    s.secretFeatures = flag("SecretFeatures") != 0;
    // The preset manager lies below the window system and keeps its own copy of the switch.
    ZePresetManager::SetSecretFeatures(s.secretFeatures);
    s.testFeatures = flag("TestFeatures") != 0;
    s.toolbarAlways = flag("ToolbarAlways") != 0;
    const ZeHashedString folder("DocumentationFolder");
    s.documentationFolder = root.HasAttribute(folder) ? root.GetAttribute().ToString() : ZeString();
    const ZeHashedString renderTests("RenderTestFolder");
    s.renderTestFolder = root.HasAttribute(renderTests) ? root.GetAttribute().ToString() : ZeString();
    return true;
}

void ZeWindows::SaveSettings()
{
    ZeXMLElement root;
    try
    {
        // The file is read first so that keys StoreSettings does not know are carried over into
        // the new one.
        root.LoadFromFile(m_settingsPath);
    }
    catch (const ZeException& e)
    {
        // A file that holds something but cannot be read is not written over: the known keys alone
        // would replace what it holds (the start-up flags among it). No file, or an empty one,
        // holds nothing to keep.
        if (HoldsData(m_settingsPath))
            throw ZeException(ZeString(),
                              ZeFormatter("The settings file \"{0}\" could not be read, so it is not replaced."
                                          "\n\nError: {1}")
                                  .AddString(m_settingsPath)
                                  .AddString(e.GetMessage()),
                              e.GetCode());
        // Drops whatever a failed load may have left in the element.
        root.Clear();
    }
    root.SetName(ZeString::Borrow("GPU"));
    ZeStoreContext context;
    context.flags = ZeStoreContext::kSaving;
    context.element = &root;
    StoreSettings(context);
    {
        // Replacing writes a temporary file and renames it over the old one once complete.
        ZeFileStream stream(m_settingsPath, ZeFileStream::kWrite | ZeFileStream::kCreate);
        root.SaveXML(stream, false, false);
        stream.Close();
    }
    // Restarts the timer so that a changed frame rate takes effect with the save. When the write
    // throws, this is not reached and the old period stays.
    Start(g_settings.GetFramePeriod());
}

void ZeWindows::AddWindow(ZeControl* window)
{
    // A window is listed at most once; RemoveWindow relies on this, as it stops at the first
    // match.
    if (!IsRegisteredWindow(window))
        m_windows.Add(window);
}

void ZeWindows::RemoveWindow(ZeControl* window) noexcept
{
    for (int32_t i = 0; i < m_windows.Count(); ++i)
        if (m_windows[i] == window)
        {
            m_windows.RemoveAt(i, true, false);
            break;
        }
    // Otherwise the next tick would call Invalidate on a window that is being taken away.
    RemoveDeferredInvalidate(window);
}

bool ZeWindows::IsRegisteredWindow(const ZeControl* window) const noexcept
{
    for (ZeControl* w : m_windows)
        if (w == window)
            return true;
    return false;
}

void ZeWindows::BeginWaitCursor() noexcept
{
    // 1 forces the wait cursor and -1 forces none.
    m_forcedCursor = 1;
    RefreshForegroundCursor();
}

void ZeWindows::EndWaitCursor() noexcept
{
    // Not counted: after two BeginWaitCursor calls a single EndWaitCursor lifts the forced cursor.
    m_forcedCursor = -1;
    RefreshForegroundCursor();
}

void ZeWindows::RefreshForegroundCursor() noexcept
{
    try
    {
        // Only the first active window is updated; the others keep what they show for now.
        for (ZeControl* w : m_windows)
            if (w->flags.active)
            {
                w->UpdateCursor();
                break;
            }
    }
    catch (...)
    {
        // A cursor that cannot be shown now is shown with the next pointer move.
    }
}

ZeNormalCursorGuard::ZeNormalCursorGuard()
{
    if (ZeWindows* windows = ZeWindows::Get())
    {
        // Each guard keeps the value it found, so nested guards restore in reverse order and a
        // wait cursor comes back once the outermost one ends.
        m_saved = windows->GetForcedCursor();
        windows->SetForcedCursor(-1);
        windows->RefreshForegroundCursor();
    }
}

ZeNormalCursorGuard::~ZeNormalCursorGuard()
{
    if (ZeWindows* windows = ZeWindows::Get())
    {
        windows->SetForcedCursor(m_saved);
        windows->RefreshForegroundCursor();
    }
}

bool ZeWindows::AnyWindowVisible() const noexcept
{
    if (!m_windowSystem)
        return false;
    for (ZeControl* w : m_windows)
        if (m_windowSystem->IsNativeWindowVisible(w))
            return true;
    return false;
}

void ZeWindows::AddDeferredInvalidate(ZeControl* control)
{
    // The lock guards the list against the swap in OnTimer, so a request and a tick may come from
    // different threads.
    std::lock_guard lock(m_deferredLock);
    control->flags.deferredUpdate = true;
    // Keeps each control in the list once, however often it asks between two ticks.
    for (ZeControl* c : m_deferred)
        if (c == control)
            return;
    m_deferred.Add(control);
}

void ZeWindows::RemoveDeferredInvalidate(ZeControl* control) noexcept
{
    std::lock_guard lock(m_deferredLock);
    for (int32_t i = 0; i < m_deferred.Count(); ++i)
        if (m_deferred[i] == control)
        {
            m_deferred.RemoveAt(i, true, false);
            return;
        }
}

int64_t ZeWindows::SuppressPointerInput(int32_t milliseconds) noexcept
{
    // Uses the queue's clock when there is a window system, the same choice IsPointerInputAllowed
    // makes, so that both compare times of one clock. A start of 1000 with 300 milliseconds gives
    // 1300: input is refused at 1299 and allowed at 1300.
    m_suppressStart = m_windowSystem ? m_windowSystem->GetQueue().Now() : ZeMessageQueue::DefaultClock();
    m_suppressUntil = m_suppressStart + milliseconds;
    return m_suppressUntil;
}

bool ZeWindows::IsPointerInputAllowed() noexcept
{
    // 0 stands for no suppression and spares reading the clock.
    if (m_suppressUntil == 0)
        return true;
    const int64_t now = m_windowSystem ? m_windowSystem->GetQueue().Now() : ZeMessageQueue::DefaultClock();
    // A time before the start also ends the suppression. It can occur when the clock changes in
    // between, as when the window system is installed, and could otherwise block input for a long
    // time.
    if (now < m_suppressUntil && now >= m_suppressStart)
        return false;
    m_suppressUntil = 0;
    return true;
}

void ZeWindows::Run()
{
    // Returns at once when no window is visible, since the loop ends only with a quit and the user
    // would have nothing to close.
    if (!m_windowSystem || !AnyWindowVisible())
        return;
    m_mainLoopRunning = true;
    m_windowSystem->RunUntilQuit();
    m_mainLoopRunning = false;
}

ZeControl* ZeWindows::s_dragSource = nullptr;
ZeString ZeWindows::s_dragText;
ZePoint ZeWindows::s_resizeOffset;
bool ZeWindows::s_quitWhenLastWindowCloses = false;
void (*ZeWindows::s_showControlHelp)(bool, ZeControl*) = nullptr;

ZeEvent<ZeControlEventArgs>& ZeWindows::OnDocumentWindow() noexcept
{
    // Made at the first call, so code that runs during static initialization can already
    // subscribe.
    static ZeEvent<ZeControlEventArgs> event;
    return event;
}

void ZeWindows::IgnoreScreenLimits() noexcept
{
    // Applies to the system current at the time of the call; without one nothing is remembered for
    // a later system.
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        system->noClamp = true;
}

void (*ZeWindows::s_showHelpMenu)(ZeControl*) = nullptr;
int32_t (*ZeWindows::s_styleMessageHook)(ZeObject*, ZeControl*, ZeControlMessage&) = nullptr;
double (*ZeWindows::s_styleResizeFactor)(ZeObject*) = nullptr;
bool (*ZeWindows::s_styleCaptionHit)(ZeObject*, ZeControl*, ZePoint) = nullptr;

// [SECTION] Shared styles

namespace
{
ZeGuiStyleServices& StyleServices()
{
    ZeGuiStyleServices* services = ZeGuiStyleServices::Get();
    // Throws instead of answering null, so callers can use the reference unchecked. AcquireStyle
    // calls this before it takes the style lock.
    if (!services)
        throw ZeException("", "The style services are not installed.", ZeErrorCode::General);
    return *services;
}

bool PaintsWith(const ZeControl* window, const ZeObject* style)
{
    return window->GetStyle() == style;
}
} // namespace

ZeObject* ZeWindows::AcquireStyle(ZeModule* module, ZeXMLElement& configuration)
{
    ZeGuiStyleServices& services = StyleServices();
    // The lookup and the making of a new style are one step under the lock: two threads asking for
    // the same new configuration get one style. The guard gives the lock back on every way out, and
    // a style that fails to be made is never listed.
    ZeLockGuard lock(m_styleLock, true, 1);
    for (SharedStyle* entry : m_styles)
        if (services.MatchesConfiguration(*entry->style, configuration))
        {
            // Every successful AcquireStyle adds one reference, on a shared style as on a new one,
            // and needs one ReleaseStyle.
            ++entry->references;
            return entry->style.get();
        }
    auto entry = std::make_unique<SharedStyle>();
    entry->style = services.CreateStyle(configuration, module);
    if (!entry->style)
        return nullptr;
    entry->references = 1;
    entry->module = module;
    ZeObject* const style = entry->style.get();
    // Added while the unique_ptr still owns the entry: if growing the list throws, the entry and
    // its style are destroyed and not leaked.
    m_styles.Add(entry.get());
    entry.release();
    return style;
}

void ZeWindows::AddStyle(ZeObject* style, ZeModule* module)
{
    if (!style)
        return;
    ZeLockGuard lock(m_styleLock, true, 1);
    for (SharedStyle* entry : m_styles)
        if (entry->style.get() == style)
        {
            // The style is owned by its entry already, so only the count rises, and the module it
            // was first listed with stays.
            ++entry->references;
            return;
        }
    auto entry = std::make_unique<SharedStyle>();
    // From here the list owns the style; the caller must not delete it, only release its
    // reference.
    entry->style.reset(style);
    entry->references = 1;
    entry->module = module;
    m_styles.Add(entry.release());
}

void ZeWindows::ReleaseStyle(ZeObject* style)
{
    // Declared outside the locked block so that it outlives the lock guard.
    std::unique_ptr<SharedStyle> last;
    {
        ZeLockGuard lock(m_styleLock, true, 1);
        int32_t index = -1;
        for (int32_t i = 0; i < m_styles.Count(); ++i)
            if (m_styles[i]->style.get() == style)
                index = i;
        // Releasing a style that is not listed, or once too often, ends here with an exception.
        if (index < 0)
            throw ZeException("", "Index out of range.", ZeErrorCode::General);
        // With 2 references the first release leaves 1 and returns; the second reaches 0 and takes
        // the entry off the list.
        if (--m_styles[index]->references > 0)
            return;
        last.reset(m_styles[index]);
        m_styles.RemoveAt(index, true, false);
    }
    // Deleted outside the lock: a style's destructor may ask for it again.
}

int32_t ZeWindows::GetStyleReferences(const ZeObject* style) const noexcept
{
    ZeLockGuard lock(m_styleLock, true, 1);
    for (const SharedStyle* entry : m_styles)
        if (entry->style.get() == style)
            return entry->references;
    // 0 means that the style is not in the list.
    return 0;
}

ZeObject* ZeWindows::MakeStyleUnique(ZeObject* style)
{
    // Windows painting with the style let go of their resources first, even when it turns out not
    // to be shared.
    for (ZeControl* w : m_windows)
        if (PaintsWith(w, style))
            w->ReleaseStyleResources();
    ZeModule* module = nullptr;
    {
        ZeLockGuard lock(m_styleLock, true, 1);
        bool shared = false;
        for (SharedStyle* entry : m_styles)
            if (entry->style.get() == style)
            {
                shared = entry->references > 1;
                module = entry->module;
            }
        // A style with one reference, or one that is not listed, is returned as it is and no copy
        // is made.
        if (!shared)
            return style;
    }
    std::unique_ptr<ZeObject> copy = StyleServices().CopyStyle(*style, module);
    ZeObject* const unique = copy.get();
    // The caller's reference moves from the original to the copy: an original with 3 references
    // keeps 2, and the copy starts with 1. Both calls take the style lock themselves, so the block
    // above has already given it back.
    AddStyle(copy.release(), module);
    ReleaseStyle(style);
    return unique;
}

void ZeWindows::UpdateStyle(ZeObject* style)
{
    // Keeps the message pump from dispatching paints while only some windows have taken up the
    // change. Lowered and raised by one, not set, so that nested calls balance, and the scope exit
    // restores it when a window throws.
    --ZeWindowSystem::s_pumpEnable;
    auto restore = ZeScopeExit([]() noexcept { ++ZeWindowSystem::s_pumpEnable; });
    for (ZeControl* w : m_windows)
    {
        // Windows with this style start over with resources, layout and painting, as its
        // measurements may have changed; the others are only repainted.
        if (PaintsWith(w, style))
        {
            w->ReleaseStyleResources();
            w->RequestLayout();
            w->Invalidate();
        }
        else
            w->RequestRepaint();
    }
}
