// Tests of window rescaling when the display scale changes: the window's size multiplied by the
// ratio of the scales and truncated, its position taken from the native window, a new layout and
// the size-change hook; the scale a native window keeps, and what makes it check the display under
// it again (moves, resizes, the desktop's report, the re-check timer of a window in a host's
// window); nothing at all while "HDPI" is off.
#include "core/settings/ZeGlobalSettings.h"
#include "gui/ZeControl.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeSdlVideo.h"
#include "platform/ZeWindowMessages.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/gui/ZeLayoutTestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using guitest::HeadlessScope;
using guitest::StackLayout;

// A window that records its size changes and the releases of its style resources.
class ScaleProbe : public ZeControl
{
public:
    using ZeControl::ZeControl;
    void OnSizeChanged(ZeSize newSize, ZeSize oldSize) override
    {
        changes.push_back({oldSize, newSize});
        ZeControl::OnSizeChanged(newSize, oldSize);
    }
    void ReleaseStyleResources() noexcept override
    {
        if (flags.stylePrepared)
            ++releases;
        ZeControl::ReleaseStyleResources();
    }
    struct Change
    {
        ZeSize from;
        ZeSize to;
    };
    std::vector<Change> changes;
    int32_t releases = 0;
};

// The "HDPI" setting for the scope, given back afterwards.
struct HdpiSetting
{
    bool saved = ZeGetGlobalSettings().hdpi;
    explicit HdpiSetting(bool on) { ZeGetGlobalSettings().hdpi = on; }
    ~HdpiSetting() { ZeGetGlobalSettings().hdpi = saved; }
};

// A shown window of 300 x 200 at 100, 50 whose layout stacks one child over its width; it may grow
// and shrink down to 100 x 50.
struct ShownWindow
{
    HeadlessScope scope;
    ScaleProbe window{&scope.root, ZeString("W")};
    ZeControl* child = nullptr;

    ShownWindow()
    {
        window.position = {100, 50};
        scope.system.CreateNativeWindow(&window);
        auto* layout = new StackLayout(&window);
        child = new ZeControl(&window, ZeString("c"));
        child->minimalClientSize = {20, 20};
        layout->AddControl(child);
        window.minimalClientSize = {100, 50};
        window.size = {300, 200};
        window.flags.tabStop = false;
        window.ShowWindow();
        window.flags.resizableWidth = true;
        window.flags.resizableHeight = true;
        window.LayoutWindow();
        scope.system.ProcessMessages();
        window.changes.clear();
        window.releases = 0;
    }
};

// The shown window with "HDPI" on, and its window system.
struct HdpiWindow : HdpiSetting, ShownWindow
{
    HdpiWindow()
        : HdpiSetting(true)
    {
    }
    ZeHeadlessWindowSystem& system = scope.system;
    ScaleProbe& w = window;
};

TEST(WindowRescale, SizeIsScaledByTheRatioAndTruncated)
{
    struct Case
    {
        const char* name;
        double oldScale;
        double newScale;
        ZeSize from;
        ZeSize to;
    };
    const Case cases[] = {
        {"double", 1.0, 2.0, {300, 200}, {600, 400}},
        {"a quarter more", 1.0, 1.25, {301, 203}, {376, 253}},          // 376.25, 253.75
        {"back from one and a half", 1.5, 1.0, {301, 203}, {200, 135}}, // 200.67, 135.33
        {"same scale", 1.75, 1.75, {301, 203}, {301, 203}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShownWindow shown;
        ScaleProbe& w = shown.window;
        w.size = c.from;
        w.RescaleWindow(c.oldScale, c.newScale);
        EXPECT_EQ(w.size, c.to);
        // The hook hears of the rescale last (the new layout tells it of the size it placed first).
        ASSERT_FALSE(w.changes.empty());
        EXPECT_EQ(w.changes.back().from, c.from);
        EXPECT_EQ(w.changes.back().to, c.to);
        EXPECT_EQ(w.releases, 1);
        // Laid out again: the child spans the new width, the native window has the new size.
        EXPECT_EQ(shown.child->size.width, c.to.width);
        const ZeRect native = shown.scope.system.GetNativeRect(&w);
        EXPECT_EQ(native.GetWidth(), c.to.width);
        EXPECT_EQ(native.GetHeight(), c.to.height);
    }
}

TEST(WindowRescale, PositionComesFromTheNativeWindowAndStyleAndFocusAreLetGo)
{
    ShownWindow shown;
    ScaleProbe& w = shown.window;
    shown.child->flags.tabStop = true;
    shown.child->SetFocus();
    ASSERT_EQ(w.focusedControl, shown.child);
    ASSERT_TRUE(w.flags.stylePrepared);
    // The desktop moved the native window without the window hearing of it.
    const ZePoint before = w.position;
    shown.scope.system.SetRect(&w, ZeRect{700, 300, 999, 499});
    ASSERT_NE(before, (ZePoint{700, 300}));
    ASSERT_EQ(w.position, before);
    w.RescaleWindow(1.0, 1.5);
    EXPECT_EQ(w.position, (ZePoint{700, 300}));
    EXPECT_EQ(w.releases, 1);
    EXPECT_TRUE(w.flags.stylePrepared); // taken again by the new layout
    EXPECT_EQ(w.focusedControl, nullptr);
    EXPECT_TRUE(w.flags.minimalSizeValid);
}

TEST(WindowRescale, AWindowNotYetLaidOutOnlyChangesItsSize)
{
    HeadlessScope scope;
    ScaleProbe window(&scope.root, ZeString("W"));
    scope.system.CreateNativeWindow(&window);
    window.size = {200, 100};
    ASSERT_FALSE(window.flags.layoutLive);
    window.RescaleWindow(1.0, 2.0);
    EXPECT_EQ(window.size, (ZeSize{400, 200}));
    EXPECT_FALSE(window.flags.minimalSizeValid);
    EXPECT_TRUE(scope.system.GetNativeRect(&window).IsEmpty()); // not placed before it is shown
    ASSERT_EQ(window.changes.size(), 1u);
    EXPECT_EQ(window.changes[0].to, (ZeSize{400, 200}));
}

TEST(WindowScale, AScaleChangeOfTheDisplayRescalesTheWindowOnce)
{
    HdpiWindow shown;
    ZeHeadlessWindowSystem& system = shown.system;
    ScaleProbe& w = shown.w;
    EXPECT_EQ(system.GetScale(&w), 1.0);
    system.displayScale = 2.0;
    EXPECT_EQ(system.GetScale(&w), 1.0); // the window keeps its scale until it checks
    system.UpdateWindowScale(&w, false);
    EXPECT_EQ(system.GetScale(&w), 2.0);
    EXPECT_EQ(w.size, (ZeSize{600, 400}));
    ASSERT_FALSE(w.changes.empty());
    EXPECT_EQ(w.changes.back().from, (ZeSize{300, 200}));
    EXPECT_EQ(w.releases, 1);

    // The same scale again, or one that differs by less than 1e-10, changes nothing.
    system.UpdateWindowScale(&w, false);
    system.displayScale = 2.0 + 1e-11;
    system.UpdateWindowScale(&w, false);
    EXPECT_EQ(system.GetScale(&w), 2.0);
    EXPECT_EQ(w.releases, 1);
    EXPECT_EQ(w.size, (ZeSize{600, 400}));

    // Forced, the window is rescaled by the (nearly) unchanged factor.
    system.displayScale = 2.0;
    system.UpdateWindowScale(&w, true);
    EXPECT_EQ(w.releases, 2);
    EXPECT_EQ(w.size, (ZeSize{600, 400}));
}

TEST(WindowScale, MovingToAMonitorOfAnotherScaleRescales)
{
    HdpiWindow shown;
    ZeHeadlessWindowSystem& system = shown.system;
    system.otherWorkAreas = {ZeRect{1920, 0, 3839, 1079}};
    system.otherDisplayScales = {1.5};
    ScaleProbe& w = shown.w;
    w.MoveNativeWindow({2000, 100});
    EXPECT_EQ(system.GetScale(&w), 1.5);
    EXPECT_EQ(w.size, (ZeSize{450, 300}));
    EXPECT_EQ(w.position, (ZePoint{2000, 100}));
    EXPECT_EQ(w.releases, 1);

    // The desktop moves it back (its move message): the scale of the first monitor again.
    system.PostDesktopMove(&w, {200, 80});
    system.ProcessMessages();
    EXPECT_EQ(system.GetScale(&w), 1.0);
    EXPECT_EQ(w.size, (ZeSize{300, 200}));
    EXPECT_EQ(w.position, (ZePoint{200, 80}));
    EXPECT_EQ(w.releases, 2);
}

TEST(WindowScale, AWindowThatGrowsOntoADisplayOfTheFirstScaleIsRescaledOnce)
{
    HdpiWindow shown;
    ZeHeadlessWindowSystem& system = shown.system;
    // Left a display of scale 2, right one of scale 1. At 300 wide the window's centre is on the
    // left one; at 600 wide, on the right one.
    system.workArea = ZeRect{0, 0, 999, 1079};
    system.otherWorkAreas = {ZeRect{1000, 0, 2999, 1079}};
    system.displayScale = 2.0;
    ScaleProbe& w = shown.w;
    w.MoveNativeWindow({800, 100});
    EXPECT_EQ(system.GetScale(&w), 2.0);
    EXPECT_EQ(w.size, (ZeSize{600, 400}));
    EXPECT_EQ(w.releases, 1);
}

// Style services with one style object per display scale: the style of scale 2 doubles every
// length, as a real scaled copy of a style does.
struct TwoScaleStyleServices : SpacingStyleServices
{
    ZeObject styleAtOne;
    ZeObject styleAtTwo;
    ZeGuiStyleServices* previous = ZeGuiStyleServices::Get();

    TwoScaleStyleServices() { ZeGuiStyleServices::Set(this); }
    ~TwoScaleStyleServices() override { ZeGuiStyleServices::Set(previous); }
    ZeObject* GetForScale(ZeObject&, double scale) override { return scale > 1.5 ? &styleAtTwo : &styleAtOne; }
    int32_t ScaleLength(ZeObject& style, int32_t length, bool) noexcept override
    {
        return &style == &styleAtTwo ? 2 * length : length;
    }
};

TEST(WindowScale, ALayoutPassThatMovesTheWindowToAnotherScaleMeasuresItAgain)
{
    HdpiSetting hdpi(true);
    TwoScaleStyleServices services;
    HeadlessScope scope;
    ZeHeadlessWindowSystem& system = scope.system;
    system.otherWorkAreas = {ZeRect{1920, 0, 3839, 1079}};
    system.otherDisplayScales = {2.0};

    // The owner lies on the second display; the window starts on the first and is centred on its
    // owner's display at its first layout.
    ZeObject unscaled;
    ZeControl owner(&scope.root, ZeString("Owner"));
    owner.style = &unscaled;
    owner.position = {2000, 100};
    owner.size = {300, 200};
    system.CreateNativeWindow(&owner);
    ZeControl w(&scope.root, ZeString("W"));
    w.position = {100, 50};
    system.CreateNativeWindow(&w);
    w.SetOwnerWindow(&owner);
    w.minimalClientSize = {100, 50};
    w.flags.tabStop = false;
    w.flags.moveToScreenCenter = true;
    w.ShowWindow();

    ASSERT_EQ(system.GetScale(&w), 2.0);
    EXPECT_GE(w.position.x, 1920);
    // Measured with the style of its new display: 100 x 50 style units are 200 x 100 pixels.
    EXPECT_EQ(w.minimalSize, (ZeSize{200, 100}));
    EXPECT_TRUE(w.flags.minimalSizeValid);
    EXPECT_GE(w.size.width, 200);
    EXPECT_GE(w.size.height, 100);
    EXPECT_FALSE(w.flags.inLayoutPass);
    EXPECT_TRUE(w.flags.layoutLive);
}

TEST(WindowScale, TheDesktopsReportOfAnotherDisplayRescales)
{
    HdpiWindow shown;
    ZeHeadlessWindowSystem& system = shown.system;
    system.displayScale = 1.25;
    system.GetQueue().Post(ZeWindowSystem::HandleOf(&shown.window), WM_DPICHANGED);
    system.ProcessMessages();
    EXPECT_EQ(system.GetScale(&shown.window), 1.25);
    EXPECT_EQ(shown.window.size, (ZeSize{375, 250}));
}

TEST(WindowScale, AWindowInAHostsWindowChecksItsScaleEvery200Ms)
{
    HdpiWindow shown;
    ZeHeadlessWindowSystem& system = shown.system;
    ScaleProbe& w = shown.w;
    w.SetHostWindow(77);
    ASSERT_TRUE(w.flags.embedded);
    system.displayScale = 2.0;
    system.clockMs += 199;
    system.ProcessMessages();
    EXPECT_EQ(system.GetScale(&w), 1.0);

    // While a window is being dragged the check waits.
    ZeControl other(&shown.scope.root, ZeString("O"));
    system.CreateNativeWindow(&other);
    other.flags.moving = true;
    system.clockMs += 1;
    system.ProcessMessages();
    EXPECT_EQ(system.GetScale(&w), 1.0);
    other.flags.moving = false;
    system.clockMs += 200;
    system.ProcessMessages();
    EXPECT_EQ(system.GetScale(&w), 2.0);
    EXPECT_EQ(w.size, (ZeSize{600, 400}));

    // Out of the host's window the timer stops.
    w.SetHostWindow(0);
    const int32_t releases = w.releases;
    system.displayScale = 1.0;
    system.clockMs += 1000;
    system.ProcessMessages();
    EXPECT_EQ(w.releases, releases);
    EXPECT_EQ(system.GetScale(&w), 2.0);
}

TEST(WindowScale, NothingWhileHdpiIsOff)
{
    HdpiSetting hdpi(false);
    ShownWindow shown;
    ZeHeadlessWindowSystem& system = shown.scope.system;
    system.otherWorkAreas = {ZeRect{1920, 0, 3839, 1079}};
    system.otherDisplayScales = {1.5};
    system.displayScale = 2.0;
    ScaleProbe& w = shown.window;
    EXPECT_EQ(system.GetScale(&w), 1.0);
    EXPECT_EQ(system.GetSystemScale(), 1.0);
    system.UpdateWindowScale(&w, true);
    w.MoveNativeWindow({2000, 100});
    system.GetQueue().Post(ZeWindowSystem::HandleOf(&w), WM_DPICHANGED);
    system.ProcessMessages();
    w.SetHostWindow(77);
    system.clockMs += 1000;
    system.ProcessMessages();
    EXPECT_EQ(system.GetScale(&w), 1.0);
    EXPECT_EQ(w.size, (ZeSize{300, 200}));
    EXPECT_EQ(w.releases, 0);
}

TEST(WindowScale, NewWindowsStartAtTheSystemScale)
{
    HdpiSetting hdpi(true);
    HeadlessScope scope;
    scope.system.displayScale = 1.5;
    ZeControl window(&scope.root, ZeString("W"));
    EXPECT_EQ(scope.system.GetScale(&window), 1.5); // no native window: the system scale
    scope.system.CreateNativeWindow(&window);
    EXPECT_EQ(scope.system.GetScale(&window), 1.5);
    scope.system.displayScale = 1.0;
    EXPECT_EQ(scope.system.GetScale(&window), 1.5);
    EXPECT_EQ(scope.system.GetScale(nullptr), 1.0);
}

TEST(WindowScale, DisplayDpiGivesScalesInQuarterSteps)
{
    struct Case
    {
        double dpi;
        double scale;
    };
    const Case cases[] = {{0.0, 1.0},    {72.0, 1.0},   {96.0, 1.0},  {100.0, 1.0}, {109.0, 1.0},  {117.0, 1.0},
                          {118.0, 1.25}, {120.0, 1.25}, {143.0, 1.5}, {144.0, 1.5}, {168.0, 1.75}, {191.0, 2.0},
                          {192.0, 2.0},  {288.0, 3.0},  {-5.0, 1.0},  {1e300, 64.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(ZeSdlVideo::ScaleOfDpi(c.dpi), c.scale);
    }
    EXPECT_EQ(ZeSdlVideo::ScaleOfDpi(std::numeric_limits<double>::quiet_NaN()), 1.0);
}

TEST(WindowScale, TheDesktopsDpiIsReadFromItsXResources)
{
    struct Case
    {
        const char* resources;
        double dpi;
    };
    const Case cases[] = {
        {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 192.0}, // as GNOME writes them
        {"Xft.dpi: 120", 120.0},                                        // no line end, a space
        {"Xft.dpi:\t96\nXft.dpi:\t144.5\r\n", 144.5},                   // the last line counts
        {"Xft.dpi:\t144\nXft.dpi:\tlarge\n", 144.0},                    // a bad value counts for nothing
        {"Xft.dpi:\t0\n", 0.0},
        {"Xft.dpi:\t-96\n", 0.0},
        {"Xft.dpi:\t96x\n", 0.0},
        {"Xft.dpi:\n", 0.0},
        {"Xft.dpix:\t96\n*dpi:\t96\n", 0.0}, // other names
        {"", 0.0},
        {nullptr, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.resources ? c.resources : "(none)");
        EXPECT_EQ(ZeSdlVideo::XftDpiOf(c.resources), c.dpi);
    }
}
} // namespace
