// Tests of the GUI manager: the settings file "GPU.xml", the frame period, pointer suppression, and
// the shared style list with the GUI modules that take their styles from it.
#include "gui/windowing/ZeWindows.h"

#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/settings/ZeGlobalSettings.h"
#include "gui/ZeControl.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeWindowMessages.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>

namespace
{
// Each test works on the process-wide settings, so the fixture keeps a copy of them and puts it
// back at the end. Without that, a rate clamped in one test would still be in force in the next.
struct Settings : ::testing::Test
{
    std::filesystem::path folder;
    ZeString path;
    ZeGlobalSettings saved;

    void SetUp() override
    {
        saved = ZeGetGlobalSettings();
        // The test's own name is part of the folder name, so two tests running at the same time do
        // not write over each other's "GPU.xml".
        folder = std::filesystem::temp_directory_path() /
                 ("ze-gpu-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        path = ZeString::FromUTF8((folder / "GPU.xml").string());
    }
    void TearDown() override
    {
        // The derived fixtures call this last, once their manager is gone, so the restored values
        // are what the next test starts from.
        ZeGetGlobalSettings() = saved;
        std::filesystem::remove_all(folder);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a manager is made. A std::string is written by its length, so the zero bytes of the
    // "picture" case get into the file too.
    void Write(const std::string& text) { std::ofstream(folder / "GPU.xml") << text; }
    std::string Read()
    {
        std::ifstream in(folder / "GPU.xml");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Settings, DefaultsWriteAnEmptyRootExceptTheFirstStartSampleMemory)
{
    // The fixture saves the settings but does not reset them, so a test about defaults has to set
    // them itself.
    ZeGetGlobalSettings() = ZeGlobalSettings();
    ZeWindows windows(path);
    windows.SaveSettings();
    const std::string text = Read();
    EXPECT_NE(text.find("<GPU"), std::string::npos);
    // Before any file was read "SampleMaxMemory" is 10000, which differs from its default 4000.
    EXPECT_NE(text.find("SampleMaxMemory=\"10000\""), std::string::npos) << text;
    // A setting equal to its default is left out of the file. The rate is at its default here, so
    // no FPS attribute may appear.
    EXPECT_EQ(text.find("FPS"), std::string::npos);
    EXPECT_EQ(text.find("Enable="), std::string::npos);
}

TEST_F(Settings, FpsRoundTripsAndHandEditedRatesAreClamped)
{
    struct Case
    {
        const char* name;
        const char* file;
        int32_t fps;
        int32_t period;
    };
    // The periods are 1000 ms divided by the rate with the fraction dropped: 1000 / 60 gives 16
    // and 1000 / 30 gives 33. Rates are held to 10 to 100 first, so 0 and -5 both become 10 (100
    // ms) and 5000 becomes 100 (10 ms).
    const Case cases[] = {
        {"sixty", "<GPU FPS=\"60\"/>", 60, 16},     {"default", "<GPU/>", 40, 25},
        {"thirty", "<GPU FPS=\"30\"/>", 30, 33},    {"zero", "<GPU FPS=\"0\"/>", 10, 100},
        {"negative", "<GPU FPS=\"-5\"/>", 10, 100}, {"huge", "<GPU FPS=\"5000\"/>", 100, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Write(c.file);
        // Construction reads the file. The "default" case follows "sixty" in the same process, so
        // it also shows that a readable file without FPS puts the rate back to 40 and does not
        // keep the 60 read before.
        ZeWindows windows(path);
        EXPECT_EQ(ZeGetGlobalSettings().fps, c.fps);
        EXPECT_EQ(ZeGetGlobalSettings().GetFramePeriod(), c.period);
    }
    // The last case left the rate at 100, so the 60 found after the save can have come from this
    // file alone. It differs from the default 40, which is why it is written at all.
    Write("<GPU FPS=\"60\"/>");
    {
        ZeWindows windows(path);
        windows.SaveSettings();
    }
    EXPECT_NE(Read().find("FPS=\"60\""), std::string::npos);
}

TEST_F(Settings, UnknownAttributesAndStartUpFlagsSurviveASave)
{
    Write("<GPU Doc=\"1\" Mystery=\"x\" TabletMode=\"1\" SampleRoot=\"/no/such/folder\"/>");
    ZeWindows windows(path);
    EXPECT_EQ(ZeGetGlobalSettings().doc, 1);
    EXPECT_TRUE(ZeGetGlobalSettings().tabletMode);
    // A sample folder that does not exist is replaced by the default one while the file is read.
    EXPECT_TRUE(ZeGetGlobalSettings().sampleRoot.EqualsNoCase(ZeGlobalSettings::GetDefaultSampleRoot()));
    windows.SaveSettings();
    const std::string text = Read();
    EXPECT_NE(text.find("Doc=\"1\""), std::string::npos) << text;
    // An attribute the settings do not know is carried over from the file that was read, so a save
    // must not build the element from the known keys alone.
    EXPECT_NE(text.find("Mystery=\"x\""), std::string::npos);
    // The root fell back to its default, and a known key at its default is dropped on saving even
    // though the file had it.
    EXPECT_EQ(text.find("SampleRoot"), std::string::npos);
}

TEST(ZeGlobalSettingsTest, DefaultSampleRootIsTheFrameworksSamplesFolder)
{
    ZeTestTempFolder temp;
    ZeTestEnvironment home("HOME", temp.Path().c_str());
    // Special paths are cached, so a path looked up by an earlier test would hide the changed
    // HOME. The cache is emptied after the variable is set and before the first lookup.
    ze::detail::ResetSpecialPathCache();
    EXPECT_EQ(ZeGlobalSettings::GetDefaultSampleRoot().ToUTF8(), temp.Path() + "/Samples");
    EXPECT_TRUE(ZeGlobalSettings::GetDefaultSampleRoot() == ZeDefaultSamplesFolder());
    // The lookups above cached a path inside the temporary folder. It must not outlive this test,
    // or later ones would be sent to a folder that is gone.
    ze::detail::ResetSpecialPathCache();
}

TEST_F(Settings, DamagedFileLeavesSettingsAndIsNeverWrittenOver)
{
    // A file that is there but cannot be read: the settings keep their values, and a save refuses
    // with a message naming the file instead of replacing it with the known keys alone.
    struct Case
    {
        const char* name;
        std::string file;
    };
    // Two of the files hold a readable FPS="60" before the damage, so they show that nothing is
    // taken from a file that fails part of the way. The picture needs its length of 16 spelled
    // out: a plain literal would end at the first zero byte, after 8 bytes.
    const Case cases[] = {
        {"binary", "\x01\x02 not xml"},
        {"truncated", "<GPU FPS=\"60\" Doc=\"1\" Mystery=\"x\""},
        {"picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"unclosed", "<GPU FPS=\"60\"><Child>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 55 is within the limits and is neither the default 40 nor the 60 in the files, so a
        // reset to defaults and a partial read would both be noticed.
        ZeGetGlobalSettings().fps = 55;
        Write(c.file);
        ZeWindows windows(path);
        EXPECT_EQ(ZeGetGlobalSettings().fps, 55);
        try
        {
            windows.SaveSettings();
            // Reached only when the save returns normally. The failure is recorded without a
            // throw, so the handler below does not mistake it for the expected exception.
            ADD_FAILURE() << "a damaged settings file was written over";
        }
        catch (const ZeException& e)
        {
            const std::string message = e.GetMessage().ToUTF8();
            EXPECT_NE(message.find("The settings file \"" + path.ToUTF8() +
                                   "\" could not be read, so it is not "
                                   "replaced."),
                      std::string::npos)
                << message;
            EXPECT_EQ(e.GetCode(), static_cast<int32_t>(ZeErrorCode::InvalidContent));
        }
        // The refusal has to come before the file is opened for writing, since opening it would
        // already have emptied it.
        EXPECT_EQ(Read(), c.file);
        // No temporary file is left beside it.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 1);
    }
}

TEST_F(Settings, MissingOrEmptyFileIsWrittenAfresh)
{
    // Neither holds anything to keep.
    for (const bool empty : {false, true})
    {
        SCOPED_TRACE(empty ? "empty" : "missing");
        // In the first pass there is no file, and remove simply returns false. In the second it
        // clears away what the first pass saved.
        std::filesystem::remove(folder / "GPU.xml");
        if (empty)
            Write("");
        ZeGetGlobalSettings().fps = 55;
        ZeWindows windows(path);
        windows.SaveSettings();
        // The rate is still 55, so a missing or empty file leaves the settings alone, unlike a
        // readable <GPU/>, which puts the rate back to 40. It is written because it differs from
        // the default.
        EXPECT_NE(Read().find("FPS=\"55\""), std::string::npos);
    }
}

TEST_F(Settings, PointerInputIsSuppressedFor100Ms)
{
    ZeWindows windows(path);
    auto system = std::make_unique<ZeHeadlessWindowSystem>();
    // Ownership moves to the manager on the next line. The plain pointer is kept to move the
    // clock, and is good for as long as the manager holds the system.
    ZeHeadlessWindowSystem* headless = system.get();
    windows.InitializeWindowSystem(std::move(system));
    headless->clockMs = 1000;
    EXPECT_TRUE(windows.IsPointerInputAllowed());
    windows.SuppressPointerInput(100);
    // Suppression starts at 1000 and lasts 100 ms with the end excluded: at 1099 input is still
    // held back, at 1100 it is let through.
    headless->clockMs = 1099;
    EXPECT_FALSE(windows.IsPointerInputAllowed());
    headless->clockMs = 1100;
    EXPECT_TRUE(windows.IsPointerInputAllowed());
}
} // namespace

namespace
{
using guitest::ColorBox;

// The frame timer ticks through the window system's queue: WM_TIMER of the framework timers.
struct FrameTick : Settings
{
    std::unique_ptr<ZeWindows> windows;
    ZeHeadlessWindowSystem* system = nullptr;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ColorBox> window;

    void SetUp() override
    {
        Settings::SetUp();
        // A rate of 40 gives the 25 ms period that the clock steps in these tests rely on.
        Write("<GPU FPS=\"40\"/>");
        auto owned = std::make_unique<ZeHeadlessWindowSystem>();
        // The fixture drives the clock and reads paint counts through this pointer, while the
        // manager owns the object from InitializeWindowSystem on. It must not be used after the
        // manager is reset.
        system = owned.get();
        system->clockMs = 10000;
        windows = std::make_unique<ZeWindows>(path);
        windows->InitializeWindowSystem(std::move(owned));
        window = std::make_unique<ColorBox>(&root, "W", ZeColor::FromRGBA(9, 9, 9, 255));
        // The tests do not add this window to the manager's list themselves, yet they find it
        // there: getting a native window is what lists it.
        system->CreateNativeWindow(window.get());
        window->minimalClientSize = {20, 10};
        ZeTestShowWindow(*system, *window);
        // Showing the window queues its first paint. Draining the queue here keeps that paint out
        // of the counts the tests take.
        Pump();
    }
    void TearDown() override
    {
        // The native window goes while its control and the window system both still exist, then
        // the control, then the manager with the system. One test has already destroyed the native
        // window by this point, so a second call has to be harmless.
        system->DestroyNativeWindow(window.get());
        window.reset();
        windows.reset();
        Settings::TearDown();
    }
    // Handling one message can queue another, as a tick does when it invalidates a control, so
    // passes are repeated until one reports nothing handled. Time moves only when a test moves it,
    // so a timer cannot keep the loop going.
    int32_t Pump()
    {
        int32_t total = 0;
        while (int32_t n = system->ProcessMessages())
            total += n;
        return total;
    }
};

TEST_F(FrameTick, TicksEvery25MsAndRepaintsDeferredControlsOnce)
{
    EXPECT_TRUE(windows->IsRegisteredWindow(window.get()));
    int ticks = 0;
    windows->TickEvent.AddHandler(windows.get(), [&ticks](ZeTimerEventArgs&) { ++ticks; });
    // The first fetch anchors the timer; it is due 25 ms later.
    Pump();
    // 24 ms is one short of the period and must not tick. The single millisecond added further
    // down makes the timer due exactly.
    system->clockMs += 24;
    Pump();
    EXPECT_EQ(ticks, 0);
    system->clockMs += 1;
    const int32_t paintsBefore = system->GetPaintCount(window.get());
    // The same control is put in twice on purpose. The tick has to merge both requests into one
    // paint.
    windows->AddDeferredInvalidate(window.get());
    windows->AddDeferredInvalidate(window.get());
    Pump();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(system->GetPaintCount(window.get()), paintsBefore + 1);
    system->clockMs += 25;
    Pump();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(system->GetPaintCount(window.get()), paintsBefore + 1); // nothing new to paint
}

TEST_F(FrameTick, DeferredUpdatesWaitForTheTickAndForgetDestroyedControls)
{
    Pump();
    auto child = std::make_unique<ColorBox>(window.get(), "C", ZeColor::FromRGBA(1, 2, 3, 255));
    // The new child is laid out and painted before the count is taken, so its arrival is not
    // mistaken for a deferred update.
    window->LayoutWindow();
    Pump();
    const int32_t paintsBefore = system->GetPaintCount(window.get());
    // Two requests by the window and one by its child end in a single paint of the window. The
    // flag marks a control as waiting, and the tick clears it.
    window->RequestDeferredUpdate();
    window->RequestDeferredUpdate();
    child->RequestDeferredUpdate();
    EXPECT_TRUE(window->flags.deferredUpdate);
    EXPECT_TRUE(child->flags.deferredUpdate);
    // Destroyed while it waits: the tick must not reach it.
    child.reset();
    Pump();
    EXPECT_EQ(system->GetPaintCount(window.get()), paintsBefore); // not before the tick
    system->clockMs += 25;
    Pump();
    EXPECT_FALSE(window->flags.deferredUpdate);
    EXPECT_EQ(system->GetPaintCount(window.get()), paintsBefore + 1);
}

TEST_F(FrameTick, TheWaitCursorLastsForTheGuardsScopeEvenWhenItThrows)
{
    EXPECT_EQ(windows->GetForcedCursor(), -1);
    try
    {
        ZeWaitCursorGuard guard;
        EXPECT_EQ(windows->GetForcedCursor(), 1);
        // Leaving by an exception skips the rest of the block, so only the guard's destructor can
        // put the cursor back to -1.
        throw 5;
    }
    catch (int)
    {
    }
    EXPECT_EQ(windows->GetForcedCursor(), -1);
}

TEST_F(FrameTick, NothingHappensWhileAWarningBoxIsOpen)
{
    // The box's own loop runs the frame timer while the user reads it.
    static FrameTick* s_test = nullptr;
    static int s_ticks = 0;
    // -1 tells a hook that never ran apart from one that ran and saw no tick, which would leave 0.
    static int s_ticksWhileOpen = -1;
    s_test = this;
    s_ticks = 0;
    s_ticksWhileOpen = -1;
    windows->TickEvent.AddHandler(windows.get(), [](ZeTimerEventArgs&) { ++s_ticks; });
    Pump();
    const ZeMessageBoxHook previous = ZeMessageBox::SetHook(
        [](const ZeMessageBoxRequest&)
        {
            s_test->windows->AddDeferredInvalidate(s_test->window.get());
            // A full period passes while the box is open and the queue is drained, so the timer
            // does come due. The tick event must still not be raised.
            s_test->system->clockMs += 25;
            s_test->Pump();
            s_ticksWhileOpen = s_ticks;
        });
    ShowWarningMessage("careful");
    // The earlier hook is put back before the checks, so it is in place again whatever they find.
    ZeMessageBox::SetHook(previous);
    EXPECT_EQ(s_ticksWhileOpen, 0);
    // The period that passed under the box is not made up for: one more period after it closes
    // gives one tick in total, not two.
    system->clockMs += 25;
    Pump();
    EXPECT_EQ(s_ticks, 1);
}

TEST_F(FrameTick, DestroyedWindowsLeaveTheList)
{
    system->DestroyNativeWindow(window.get());
    EXPECT_FALSE(windows->IsRegisteredWindow(window.get()));
    EXPECT_TRUE(windows->GetWindows().IsEmpty());
}
/// A child that counts the placement passes it takes part in.
class CountingChild : public ZeControl
{
public:
    using ZeControl::ZeControl;
    // The base still does the placing, so counting does not change the layout being measured.
    void UpdateClipRect() override
    {
        ++placements;
        ZeControl::UpdateClipRect();
    }
    int32_t placements = 0;
};

// A second of frame ticks with nothing to do (the pointer resting over the window) paints nothing
// and lays nothing out; a change asked for in between is painted at the next tick, once.
TEST_F(FrameTick, IdleTicksNeitherPaintNorLayOut)
{
    auto* child = new CountingChild(window.get(), ZeString("Child"));
    child->minimalClientSize = {5, 5};
    // The layout request and the mouse move are both worked off before the counts are taken. Left
    // pending, they would show up in the idle second as paints or placements.
    window->RequestLayout();
    system->clockMs += 25;
    Pump();
    system->PostMouse(window.get(), WM_MOUSEMOVE, ZePoint{3, 3});
    Pump();
    const int32_t paints = system->GetPaintCount(window.get());
    const int32_t placements = child->placements;
    // Paints are counted in two places, by the window system for the native window and by the
    // control itself, so work that reaches just one of them is noticed too.
    const int32_t windowPaints = window->paintCount;
    // 40 ticks of 25 ms make up the 1000 ms of the idle second.
    for (int i = 0; i < 40; ++i)
    {
        system->clockMs += 25;
        Pump();
    }
    EXPECT_EQ(system->GetPaintCount(window.get()), paints);
    EXPECT_EQ(window->paintCount, windowPaints);
    EXPECT_EQ(child->placements, placements);
    child->Invalidate();
    system->clockMs += 25;
    Pump();
    // The second tick shows that the invalidation was used up by the first: the total rises by
    // one, not by two.
    system->clockMs += 25;
    Pump();
    EXPECT_EQ(system->GetPaintCount(window.get()), paints + 1);
}

TEST_F(FrameTick, AWindowListedWithoutANativeWindowLeavesTheListWhenDeleted)
{
    auto loose = std::make_unique<ZeControl>(&root, ZeString("Loose"));
    // This control has no native window, so there is no native destruction that could take it off
    // the list. Its own destructor has to do it, or the manager would keep a dangling pointer.
    windows->AddWindow(loose.get());
    // The address is kept just for the lookup and is not followed once the control is gone.
    const ZeControl* const gone = loose.get();
    loose.reset();
    EXPECT_FALSE(windows->IsRegisteredWindow(gone));
    // The one left is the fixture's own window.
    EXPECT_EQ(windows->GetWindows().Count(), 1);
}
} // namespace

namespace
{
/// A style that is only a name, and services that make, match and copy such styles.
struct NamedStyle : ZeObject
{
    explicit NamedStyle(std::string styleName)
        : name(std::move(styleName))
    {
        ++alive;
    }
    ~NamedStyle() override { --alive; }
    std::string name;
    // Changed by the constructor and the destructor, so a leaked style leaves it too high and one
    // deleted twice leaves it too low.
    static int alive;
};
int NamedStyle::alive = 0;

// Making and matching both take the name from here, so a style made from a configuration is sure
// to match that same configuration later.
std::string StyleNameOf(ZeXMLElement& configuration)
{
    return configuration.GetAttributeString(ZeHashedString(ZeString("Style")), ZeString()).ToUTF8();
}

// The look-ups answer with null, zero or a default colour and painting draws nothing, so the
// outcome of a test rests on making, copying and matching styles.
struct NamedStyleServices final : ZeGuiStyleServices
{
    bool PaintStandardLook(ZeControl&, ZeDrawer&) noexcept override { return true; }
    ZeFont* GetFont(ZeControl*, int32_t) override { return nullptr; }
    ZeColor GetColor(ZeControl*, uint8_t, int32_t) override { return ZeColor(); }
    ZeAlphaMask* GetStandardIcon(ZeControl*, int32_t) override { return nullptr; }
    ZeBitmap* GetStandardBitmap(ZeControl*, int32_t) override { return nullptr; }
    int32_t GetStyleValue(ZeControl*, int32_t) override { return 0; }
    std::unique_ptr<ZeObject> CreateStyleFromLibrary(std::unique_ptr<ZeResourceLibrary>, const ZeXMLElement*,
                                                     ZeModule*) override
    {
        return nullptr;
    }
    std::unique_ptr<ZeObject> CreateStyle(ZeXMLElement& configuration, ZeModule*) override
    {
        const std::string name = StyleNameOf(configuration);
        // Runs after the list was searched without a match and before the new style exists, which
        // is the gap a second thread could slip into.
        if (whileMaking)
            whileMaking();
        // Thrown before anything is made, so a failed request leaves the count of living styles as
        // it was.
        if (name == "Broken")
            throw ZeException("", "No styles are available. Please reinstall the software.");
        return std::make_unique<NamedStyle>(name);
    }
    void ApplyConfiguration(ZeObject&, ZeXMLElement&, ZeModule*) override {}
    void SaveConfiguration(ZeObject&, ZeXMLElement&) override {}
    std::unique_ptr<ZeObject> CopyStyle(ZeObject& style, ZeModule*) override
    {
        // The copy is made from the name through the counting constructor, so it is included in
        // "alive".
        return std::make_unique<NamedStyle>(static_cast<NamedStyle&>(style).name);
    }
    bool MatchesConfiguration(ZeObject& style, ZeXMLElement& configuration) override
    {
        return static_cast<NamedStyle&>(style).name == StyleNameOf(configuration);
    }
    /// Runs while a new style is being made.
    std::function<void()> whileMaking;
};

struct SharedStyles : Settings
{
    NamedStyleServices services;
    ZeGuiStyleServices* previous = nullptr;
    void SetUp() override
    {
        Settings::SetUp();
        previous = ZeGuiStyleServices::Get();
        ZeGuiStyleServices::Set(&services);
    }
    void TearDown() override
    {
        // The services are a member of the fixture, so the global pointer must be turned away from
        // them before the fixture is destroyed.
        ZeGuiStyleServices::Set(previous);
        Settings::TearDown();
    }
    static void Configure(ZeXMLElement& e, const char* name)
    {
        e.SetName(ZeString("StyleConfiguration"));
        e.SetAttribute(ZeHashedString(ZeString("Style")), ZeVariant(ZeString::FromUTF8(name)));
    }
};

TEST_F(SharedStyles, MatchingConfigurationsShareOneStyleUntilTheLastRelease)
{
    {
        ZeWindows windows(path);
        ZeXMLElement dark;
        ZeXMLElement light;
        Configure(dark, "Dark");
        Configure(light, "Light");
        // The two requests for "Dark" give one style with two references and "Light" gives another
        // with one, so two styles are alive. The first release of "Dark" just lowers its count to
        // 1; the second deletes it and leaves one.
        ZeObject* first = windows.AcquireStyle(nullptr, dark);
        ZeObject* second = windows.AcquireStyle(nullptr, dark);
        ZeObject* other = windows.AcquireStyle(nullptr, light);
        EXPECT_EQ(first, second);
        EXPECT_NE(first, other);
        EXPECT_EQ(windows.GetStyleReferences(first), 2);
        EXPECT_EQ(NamedStyle::alive, 2);
        windows.ReleaseStyle(first);
        EXPECT_EQ(NamedStyle::alive, 2);
        windows.ReleaseStyle(first);
        EXPECT_EQ(NamedStyle::alive, 1);
        // The style is deleted by now and the pointer serves as a key alone. Asking for the count
        // of an unlisted style gives 0, while releasing one throws.
        EXPECT_EQ(windows.GetStyleReferences(first), 0);
        EXPECT_THROW(windows.ReleaseStyle(first), ZeException) << "no longer listed";
        // A style that cannot be made is not listed.
        ZeXMLElement broken;
        Configure(broken, "Broken");
        EXPECT_THROW(windows.AcquireStyle(nullptr, broken), ZeException);
        EXPECT_EQ(NamedStyle::alive, 1);
    }
    EXPECT_EQ(NamedStyle::alive, 0) << "the manager deletes the styles still listed";
}

TEST_F(SharedStyles, TwoThreadsAskingForTheSameNewStyleShareOne)
{
    ZeWindows windows(path);
    ZeXMLElement dark;
    // Each thread gets an element of its own with equal content, so the threads share the style
    // list but no XML element.
    ZeXMLElement again;
    Configure(dark, "Dark");
    Configure(again, "Dark");
    std::mutex m;
    std::condition_variable changed;
    int making = 0;
    ZeObject* second = nullptr;
    std::thread other;
    services.whileMaking = [&]
    {
        std::unique_lock lock(m);
        ++making;
        changed.notify_all();
        // A second call would come from the other thread. It returns at once, so that the count
        // shows the error and no third thread is started.
        if (making > 1)
            return;
        // While the first style is being made a second thread asks for the same configuration; it
        // is given the time to get as far as making a style of its own, which it must not.
        other = std::thread([&] { second = windows.AcquireStyle(nullptr, again); });
        // Waiting gives up "m", so the other thread could enter this hook and raise the count.
        // When the list is locked properly it cannot, and the wait runs its full 300 ms; a passing
        // test therefore takes at least that long.
        changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return making > 1; });
    };
    ZeObject* first = windows.AcquireStyle(nullptr, dark);
    // "second" is written by the other thread without a lock, so it may be read only after the
    // join.
    other.join();
    // The hook refers to locals of this test, while the services live on in the fixture.
    services.whileMaking = nullptr;
    EXPECT_EQ(making, 1) << "one style is made";
    EXPECT_EQ(second, first);
    EXPECT_EQ(windows.GetStyleReferences(first), 2);
    EXPECT_EQ(NamedStyle::alive, 1);
}

TEST_F(SharedStyles, AStyleThatFailsToBeMadeLeavesTheListUsable)
{
    // The failure leaves through the lock; another thread can take the lock afterwards.
    ZeWindows windows(path);
    ZeXMLElement broken;
    ZeXMLElement dark;
    Configure(broken, "Broken");
    Configure(dark, "Dark");
    EXPECT_THROW(windows.AcquireStyle(nullptr, broken), ZeException);
    ZeObject* style = nullptr;
    // A thread of its own is needed here: if the lock could be taken again by its holder, asking
    // on this thread would succeed even with the lock still held. The join also makes "style"
    // ready to read.
    std::thread([&] { style = windows.AcquireStyle(nullptr, dark); }).join();
    EXPECT_EQ(windows.GetStyleReferences(style), 1);
    EXPECT_EQ(NamedStyle::alive, 1);
}

TEST_F(SharedStyles, MakingASharedStyleUniqueCopiesItAndAnOwnStyleStays)
{
    ZeWindows windows(path);
    ZeXMLElement dark;
    Configure(dark, "Dark");
    ZeObject* shared = windows.AcquireStyle(nullptr, dark);
    // The second request raises the count to 2. Making the style unique then moves one of these
    // references to the copy, which leaves 1 on each.
    windows.AcquireStyle(nullptr, dark);
    ZeObject* unique = windows.MakeStyleUnique(shared);
    EXPECT_NE(unique, shared);
    EXPECT_EQ(static_cast<NamedStyle*>(unique)->name, "Dark");
    EXPECT_EQ(windows.GetStyleReferences(shared), 1);
    EXPECT_EQ(windows.GetStyleReferences(unique), 1);
    EXPECT_EQ(windows.MakeStyleUnique(unique), unique) << "a style of its own changes in place";
    EXPECT_EQ(NamedStyle::alive, 2);
    // Updating runs with the pump held off, and gives it back.
    const int32_t pump = ZeWindowSystem::s_pumpEnable;
    windows.UpdateStyle(unique);
    EXPECT_EQ(ZeWindowSystem::s_pumpEnable, pump);
}

/// GUI modules started on the shared style list, each with one registered window painted with
/// the module's style. The data folder is empty, so the configuration given decides the style.
struct ModuleStyles : SharedStyles
{
    guitest::DataFolderScope data;
    std::unique_ptr<ZeWindows> windows;

    void SetUp() override
    {
        SharedStyles::SetUp();
        // The manager has to exist before a module starts, since the modules register their styles
        // with it.
        windows = std::make_unique<ZeWindows>(path);
    }
    void TearDown() override
    {
        windows.reset();
        SharedStyles::TearDown();
    }

    // A window leaves the list before it goes.
    struct Unregister
    {
        void operator()(ZeControl* window) const
        {
            // There may be no manager any more when a window is deleted, and then there is no list
            // to leave.
            if (ZeWindows* w = ZeWindows::Get())
                w->RemoveWindow(window);
            delete window;
        }
    };
    // The window goes before its module.
    struct Started
    {
        std::unique_ptr<ZeWindowsModule> module;
        // Declared after the module because members are destroyed in reverse order. Swapping the
        // two would end the module while its window still uses the module's root and style.
        std::unique_ptr<ZeControl, Unregister> window;
    };
    Started Start(const char* styleName, const char* windowId)
    {
        Started s;
        s.module = std::make_unique<ZeWindowsModule>();
        s.module->SetApplicationName(ZeString::FromUTF8(windowId));
        ZeXMLElement configuration;
        Configure(configuration, styleName);
        s.module->InitializeGUI(&configuration, nullptr, std::make_unique<ZeHeadlessWindowSystem>());
        s.window.reset(new ZeControl(s.module->GetRootWindow(), ZeString::FromUTF8(windowId)));
        // Gives the window a style pointer of its own, not just the module's by fallback. When the
        // module changes its style, this pointer has to be rewritten as well.
        s.window->style = s.module->GetStyle();
        windows->AddWindow(s.window.get());
        return s;
    }
};

TEST_F(ModuleStyles, WindowsWithTheSameConfigurationShareOneStyleAndTheEndReleasesIt)
{
    {
        Started a = Start("Dark", "A");
        Started b = Start("Dark", "B");
        Started c = Start("Light", "C");
        ZeObject* shared = a.module->GetStyle();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(b.module->GetStyle(), shared);
        EXPECT_EQ(a.window->GetStyle(), b.window->GetStyle());
        EXPECT_NE(c.window->GetStyle(), shared);
        EXPECT_EQ(windows->GetStyleReferences(shared), 2);
        EXPECT_EQ(NamedStyle::alive, 2);

        // Closing one module leaves the style to the other; the second close changes nothing.
        b.window.reset();
        // Closing gives up the module's reference and clears its style pointer. The cleared
        // pointer is what keeps the module's later destruction from releasing a second time, which
        // would take away the reference "a" still holds.
        b.module->CloseZeWindows();
        EXPECT_EQ(b.module->GetStyle(), nullptr);
        EXPECT_EQ(windows->GetStyleReferences(shared), 1);
        b.module.reset();
        EXPECT_EQ(windows->GetStyleReferences(shared), 1);
        EXPECT_EQ(NamedStyle::alive, 2);
    }
    EXPECT_EQ(NamedStyle::alive, 0) << "every module's end released its style";
}

TEST_F(ModuleStyles, MakingTheStyleUniqueGivesOneModuleItsOwnCopyAndLeavesTheOtherShared)
{
    // Every way a module changes its style first takes it out of the sharing.
    struct Case
    {
        const char* name;
        void (*change)(ZeWindowsModule&);
    };
    // A null argument stands for the module's own style. Each case starts from one "Dark" style
    // with two references and must end with two styles of one reference each.
    const Case cases[] = {
        {"MakeStyleUnique(null)", [](ZeWindowsModule& m) { m.MakeStyleUnique(nullptr); }},
        {"MakeStyleUnique(own)", [](ZeWindowsModule& m) { m.MakeStyleUnique(m.GetStyle()); }},
        {"CreateStyle", [](ZeWindowsModule& m) { m.CreateStyle(nullptr); }},
        {"ResetStyle", [](ZeWindowsModule& m) { m.ResetStyle(nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            Started a = Start("Dark", "A");
            Started b = Start("Dark", "B");
            ZeObject* shared = a.module->GetStyle();
            c.change(*a.module);
            ZeObject* own = a.module->GetStyle();
            ASSERT_NE(own, nullptr);
            EXPECT_NE(own, shared);
            EXPECT_EQ(static_cast<NamedStyle*>(own)->name, "Dark");
            EXPECT_EQ(a.window->GetStyle(), own) << "the module's window follows its copy";
            EXPECT_EQ(b.module->GetStyle(), shared);
            EXPECT_EQ(b.window->GetStyle(), shared) << "the other module's window keeps the shared one";
            EXPECT_EQ(windows->GetStyleReferences(shared), 1);
            EXPECT_EQ(windows->GetStyleReferences(own), 1);
            EXPECT_EQ(NamedStyle::alive, 2);

            // A style of its own is changed in place: no further copy.
            a.module->MakeStyleUnique(nullptr);
            EXPECT_EQ(a.module->GetStyle(), own);
            EXPECT_EQ(NamedStyle::alive, 2);
        }
        // Checked after both modules have ended, so a style leaked by one case is reported under
        // its name and not in the next.
        EXPECT_EQ(NamedStyle::alive, 0);
    }
}

TEST_F(ModuleStyles, AModuleCannotTakeAReferenceOfAStyleSharedByOthers)
{
    // Copying a style of other modules for nobody would drop a reference they still hold, and the
    // style would go with the first of them to close while the other still paints with it.
    Started a = Start("Dark", "A");
    Started b = Start("Dark", "B");
    Started c = Start("Light", "C");
    ZeObject* shared = a.module->GetStyle();
    // "c" itself uses "Light", so it holds no reference to this style that it could give up. The
    // call has to leave the list unchanged.
    c.module->MakeStyleUnique(shared);
    EXPECT_EQ(windows->GetStyleReferences(shared), 2);
    EXPECT_EQ(NamedStyle::alive, 2) << "no copy made";
    a.window.reset();
    a.module.reset();
    EXPECT_EQ(windows->GetStyleReferences(shared), 1);
    EXPECT_EQ(b.module->GetStyle(), shared);
}

TEST_F(ModuleStyles, FittingAWindowToTheScreenChangesOnlyItsModulesStyle)
{
    Started a = Start("Dark", "A");
    Started b = Start("Dark", "B");
    ZeObject* shared = a.module->GetStyle();
    auto* system = static_cast<ZeHeadlessWindowSystem*>(windows->GetWindowSystem());
    a.window->minimalClientSize = {300, 200};

    // A window that fits leaves the sharing as it is.
    EXPECT_TRUE(a.module->EnsureWindowFitsTheScreen(a.window.get(), false, 0, 0));
    EXPECT_EQ(a.module->GetStyle(), shared);
    EXPECT_EQ(windows->GetStyleReferences(shared), 2);

    // One that never fits tries every step on a copy of its own; the other module keeps the shared one.
    system->workArea = ZeRect{0, 0, 99, 99};
    EXPECT_FALSE(a.module->EnsureWindowFitsTheScreen(a.window.get(), false, 0, 0));
    EXPECT_NE(a.module->GetStyle(), shared);
    EXPECT_EQ(a.window->GetStyle(), a.module->GetStyle());
    EXPECT_EQ(b.window->GetStyle(), shared);
    EXPECT_EQ(windows->GetStyleReferences(shared), 1);
    EXPECT_EQ(NamedStyle::alive, 2);
}

/// A window that counts how often it lets go of its style resources.
struct CountingWindow : ZeControl
{
    using ZeControl::ZeControl;
    void ReleaseStyleResources() noexcept override
    {
        ++released;
        ZeControl::ReleaseStyleResources();
    }
    int released = 0;
};

TEST_F(ModuleStyles, AWindowWithoutAStyleOfItsOwnIsUpdatedWithItsModulesStyle)
{
    Started a = Start("Dark", "A");
    Started c = Start("Light", "C");
    // Declared after both modules, so these windows are destroyed before the modules whose roots
    // they hang on.
    CountingWindow plain(a.module->GetRootWindow(), ZeString("Plain"));
    CountingWindow other(c.module->GetRootWindow(), ZeString("Other"));
    ASSERT_EQ(plain.style, nullptr);
    ASSERT_EQ(plain.GetStyle(), a.module->GetStyle());
    windows->AddWindow(&plain);
    windows->AddWindow(&other);
    // Null means the module's own style. A window counts as using it by what GetStyle returns, not
    // by its "style" field, which is null in "plain".
    a.module->UpdateStyle(nullptr);
    EXPECT_EQ(plain.released, 1) << "it paints with the module's style";
    EXPECT_EQ(other.released, 0) << "another style's window is only repainted";
    windows->RemoveWindow(&plain);
    windows->RemoveWindow(&other);
}

TEST_F(ModuleStyles, AControlPaintsWithItsWindowsStyleElseItsModulesStyle)
{
    Started a = Start("Dark", "A");
    Started c = Start("Light", "C");
    ZeControl plain(a.module->GetRootWindow(), ZeString("Plain"));
    ZeControl* inside = new ZeControl(&plain, ZeString("Inside"));
    EXPECT_EQ(plain.GetStyle(), a.module->GetStyle());
    EXPECT_EQ(inside->GetStyle(), a.module->GetStyle());
    // A plain assignment takes no reference in the style list. It is undone below while "c" still
    // holds the style.
    plain.style = c.module->GetStyle();
    EXPECT_EQ(plain.GetStyle(), c.module->GetStyle()) << "the window's own style comes first";
    EXPECT_EQ(inside->GetStyle(), c.module->GetStyle());
    plain.style = nullptr;
    // After the module's style went, a window without one has none.
    a.module->CloseZeWindows();
    EXPECT_EQ(plain.GetStyle(), nullptr);
    EXPECT_EQ(inside->GetStyle(), nullptr);
    // A control of a module without a GUI has only its window's style.
    ZeModule bare;
    ZeControl root(ZeControl::RootTag::Root, &bare);
    ZeControl loose(&root, ZeString("Loose"));
    EXPECT_EQ(loose.GetStyle(), nullptr);
}

TEST_F(ModuleStyles, ClosingTheGuiClosesAndDestroysTheModulesOpenWindows)
{
    Started a = Start("Dark", "A");
    Started c = Start("Light", "C");
    ZeWindowSystem* system = windows->GetWindowSystem();
    ASSERT_NE(system, nullptr);
    auto main = std::make_unique<ZeControl>(a.module->GetRootWindow(), ZeString("Main"));
    main->InitializeAsWindow(nullptr, ZeString("Main"));
    auto tool = std::make_unique<ZeControl>(a.module->GetRootWindow(), ZeString("Tool"));
    tool->InitializeAsWindow(main.get(), ZeString("Tool"));
    auto other = std::make_unique<ZeControl>(c.module->GetRootWindow(), ZeString("Other"));
    other->InitializeAsWindow(nullptr, ZeString("Other"));
    // Visibility is asserted for each window first, since the checks after closing would mean
    // nothing for a window that had never opened.
    for (ZeControl* w : {main.get(), tool.get(), other.get()})
    {
        w->minimalClientSize = {40, 30};
        w->ShowWindow();
        ASSERT_TRUE(system->IsNativeWindowVisible(w));
    }

    a.module->CloseZeWindows();
    // The module closes its windows and destroys their native side, but the controls still belong
    // to the pointers here, so they can be examined afterwards.
    for (ZeControl* w : {main.get(), tool.get()})
    {
        SCOPED_TRACE(w->id.ToUTF8());
        EXPECT_FALSE(w->flags.visible);
        EXPECT_FALSE(system->IsNativeWindowVisible(w));
        EXPECT_FALSE(w->flags.hasNativeWindow);
        EXPECT_FALSE(windows->IsRegisteredWindow(w));
    }
    EXPECT_EQ(a.module->GetRootWindow(), nullptr);
    EXPECT_TRUE(system->IsNativeWindowVisible(other.get())) << "another module's window stays open";
    EXPECT_TRUE(windows->IsRegisteredWindow(other.get()));

    // Closing again finds nothing to close, and the windows may go after their module.
    a.module->CloseZeWindows();
    a.window.reset();
    a.module.reset();
    // The tool window goes before the main window that was given as its owner.
    tool.reset();
    main.reset();
    EXPECT_TRUE(system->IsNativeWindowVisible(other.get()));
}

TEST_F(ModuleStyles, AGivenStyleJoinsTheListAndAFailedStartReleasesIt)
{
    {
        ZeWindowsModule module;
        auto given = std::make_unique<NamedStyle>("Given");
        // The style is moved into the module, so its address is noted first. Finding the same
        // address later shows that the given object itself is listed and not a copy.
        ZeObject* style = given.get();
        module.InitializeGUI(nullptr, std::move(given), std::make_unique<ZeHeadlessWindowSystem>());
        EXPECT_EQ(module.GetStyle(), style);
        EXPECT_EQ(windows->GetStyleReferences(style), 1);
    }
    EXPECT_EQ(NamedStyle::alive, 0);

    // A configuration whose style cannot be made: the start fails and nothing is left listed.
    ZeTestMessageBoxes::Clear();
    ZeWindowsModule module;
    ZeXMLElement broken;
    Configure(broken, "Broken");
    EXPECT_THROW(module.InitializeGUI(&broken, nullptr, std::make_unique<ZeHeadlessWindowSystem>()), ZeException);
    // A failed start has to undo what it had set up: no style, no root window and nothing alive,
    // so that the module can still be destroyed normally at the end of the test.
    EXPECT_EQ(module.GetStyle(), nullptr);
    EXPECT_EQ(module.GetRootWindow(), nullptr);
    EXPECT_EQ(NamedStyle::alive, 0);
    EXPECT_EQ(ZeTestMessageBoxes::Take().size(), 1u) << "the failed start was shown";
}
} // namespace
