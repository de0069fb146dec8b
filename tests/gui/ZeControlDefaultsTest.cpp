// Tests of the control base's default operations: forwarding to the parent, help export, colorize.
#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for a window that accepts drops. It records the point and accepts exactly two paths,
// so the tests see that a child's call arrives with its arguments intact.
class DropTarget : public ZeControl
{
public:
    using ZeControl::ZeControl;
    bool DragOver(ZeControl*, const ZeString&, ZePoint point) override
    {
        lastPoint = point;
        return true;
    }
    bool AcceptFiles(const ZeArray<ZeString>& paths) override { return paths.Count() == 2; }
    ZePoint lastPoint;
};

TEST(ControlDefaults, DragsAndDroppedFilesGoToTheParent)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    DropTarget window(&root, ZeString("W"));
    auto* child = new ZeControl(&window, ZeString("c"));
    EXPECT_TRUE(child->DragOver(nullptr, ZeString("x"), ZePoint{3, 4}));
    EXPECT_EQ(window.lastPoint, (ZePoint{3, 4}));
    // Nothing between this control and the root takes drops, so the request runs out of parents
    // and is refused.
    ZeControl lonely(&root, ZeString("L"));
    EXPECT_FALSE(lonely.DragOver(nullptr, ZeString("x"), ZePoint{}));
    EXPECT_FALSE(lonely.Drop(nullptr, ZeString("x"), ZePoint{}));
    ZeArray<ZeString> paths;
    paths.Add(ZeString("/a"));
    paths.Add(ZeString("/b"));
    EXPECT_TRUE(child->AcceptFiles(paths));
    EXPECT_FALSE(lonely.AcceptFiles(paths));
}

TEST(ControlDefaults, PlainControlAnswers)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    EXPECT_EQ(window.GetContentMinimalSize(ZeSize{}), (ZeSize{}));
    EXPECT_FALSE(window.HasBuiltInHelp());
    EXPECT_EQ(window.GetResizingBorderSize(), 24);
    // Start at values other than zero, so the checks below prove that the call writes both
    // outputs.
    int32_t width = 7;
    int32_t height = 9;
    EXPECT_EQ(window.GetContentSize(width, height), 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    ZeControlEventArgs args;
    args.control = &window;
    EXPECT_EQ(args.GetControl(), &window);
}

// The default is read while a control is constructed, for windows and children alike. Changing it
// later affects new controls only.
TEST(ControlDefaults, CloseOnDeactivateStartsAtTheWindowSystemsDefault)
{
    guitest::HeadlessScope scope;
    ZeControl before(&scope.root, ZeString("Before"));
    EXPECT_FALSE(before.flags.closeOnDeactivate);
    scope.system.closeOnDeactivateDefault = true;
    ZeControl window(&scope.root, ZeString("W"));
    auto* child = new ZeControl(&window, ZeString("c"));
    EXPECT_TRUE(window.flags.closeOnDeactivate);
    EXPECT_TRUE(child->flags.closeOnDeactivate);
    // A control made earlier keeps what it started with.
    EXPECT_FALSE(before.flags.closeOnDeactivate);
}

TEST(ControlDefaults, HelpIsWrittenAsInfo)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    ZeXMLElement element(ZeString("Control"));
    window.GetHelp(element);
    // An empty help text writes no attribute at all, so readers can test for its presence. The
    // same element is then reused, and the second call adds it.
    EXPECT_FALSE(element.HasAttribute("info"));
    window.SetHelp(ZeString("Sets the gain."));
    window.GetHelp(element);
    EXPECT_EQ(element.GetAttributeString("info", ZeString()), ZeString("Sets the gain."));
}

TEST(ControlDefaults, ColorizeSwitchesByKind)
{
    guitest::HeadlessScope scope;
    ZeControl window(&scope.root, ZeString("W"));
    window.colorize = ZeColor::FromRGBA(10, 20, 30, 40);
    ZeColor c;
    window.GetColorize(c);
    EXPECT_EQ(c.a, 40);
    // With the switch off, a control of the initial kind reports alpha 0 but keeps its colour
    // parts: 10,20,30,40 comes back as 10,20,30,0. Kind 7 below still reports alpha 40.
    scope.system.colorizeOtherTypes = false;
    window.GetColorize(c);
    EXPECT_EQ(c.a, 0);
    EXPECT_EQ(c.r, 10);
    window.controlType = 7;
    window.GetColorize(c);
    EXPECT_EQ(c.a, 40);
}

TEST(ControlDefaults, SetStyleReleasesAndRelayouts)
{
    guitest::HeadlessScope scope;
    ZeControl window(&scope.root, ZeString("W"));
    window.minimalClientSize = {30, 20};
    window.LayoutWindow();
    EXPECT_TRUE(window.flags.stylePrepared);
    ZeObject styleObject;
    // Spoils the size left by the first layout. Only a fresh layout inside SetStyle can bring it
    // back to 30 by 20, the minimal client size.
    window.size = {1, 1};
    window.SetStyle(&styleObject);
    EXPECT_EQ(window.GetStyle(), &styleObject);
    EXPECT_EQ(window.size, (ZeSize{30, 20})); // laid out again
    ZeControl other(&scope.root, ZeString("O"));
    // Both controls then refer to the same style object; no second one is made.
    other.TakeStyleFrom(&window);
    EXPECT_EQ(other.GetStyle(), &styleObject);
}
} // namespace
