// Tests of the vector editor: layout values, drags with either y direction, the zero vector,
// quiet loading, state and help.
#include "graphs/special/ZeVectorEditor.h"

#include "graphs/special/ZeSpecialControls.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using controlstest::StyledScope;

// The change handler captures this object's address, so a VectorWindow must stay where it was
// constructed. The layout text has to give the editor the id "V", otherwise the pointer stays
// null.
struct VectorWindow
{
    std::unique_ptr<ZeControl> window;
    ZeVectorEditor* editor = nullptr;
    int32_t changes = 0;

    VectorWindow(StyledScope& scope, const char* layoutText)
        : window(scope.MakeWindow("Vectors"))
    {
        // Registered before the layout is loaded, so that the vector2deditor element can be turned
        // into an editor.
        ZeRegisterSpecialControls();
        ZeXMLElement layout;
        controlstest::Parse(layout, layoutText);
        window->LoadProperties(layout);
        editor = dynamic_cast<ZeVectorEditor*>(window->FindControl(ZeString("V")));
        scope.system.CreateNativeWindow(window.get());
        window->LayoutWindow();
        if (editor)
            editor->ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++changes; });
    }
};

TEST(ZeVectorEditor, LayoutValuesAreReadWithCommaOrSemicolonAndNormalised)
{
    struct Case
    {
        const char* layout;
        double x, y;
    };
    // Each value is divided by its length: (3, 4) has length 5 and gives (0.6, 0.8). The zero
    // vector has no direction and stays zero instead of being divided by 0. For 3e200 the square
    // would be 9e400, beyond the range of a double, so a plain sum of squares would give infinity.
    const Case cases[] = {
        {"<window><vector2deditor id=\"V\" value=\"3,4\"/></window>", 0.6, 0.8},
        {"<window><vector2deditor id=\"V\" value=\"3;4\"/></window>", 0.6, 0.8},
        {"<window><vector2deditor id=\"V\" value=\"0,0\"/></window>", 0.0, 0.0},
        {"<window><vector2deditor id=\"V\" value=\"-2;0\"/></window>", -1.0, 0.0},
        // Components whose squares overflow still give their direction.
        {"<window><vector2deditor id=\"V\" value=\"3e200,-4e200\"/></window>", 0.6, -0.8},
        // Values that are no numbers leave the initial vector (0, 0).
        {"<window><vector2deditor id=\"V\" value=\"nan,1\"/></window>", 0.0, 0.0},
        {"<window><vector2deditor id=\"V\" value=\"1;inf\"/></window>", 0.0, 0.0},
    };
    StyledScope scope;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layout);
        VectorWindow w(scope, c.layout);
        ASSERT_NE(w.editor, nullptr);
        EXPECT_NEAR(w.editor->GetX(), c.x, 1e-12);
        EXPECT_NEAR(w.editor->GetY(), c.y, 1e-12);
        EXPECT_EQ(w.editor->controlType, 5);
        // Run before counting, because a change posted while loading would otherwise still wait in
        // the queue and the count of 0 would prove nothing.
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(w.changes, 0);
    }
}

TEST(ZeVectorEditor, DragsPointTheVectorAndPostTheChange)
{
    StyledScope scope;
    VectorWindow w(scope, "<window><vector2deditor id=\"V\" minclientsizex=\"65\" minclientsizey=\"65\"/></window>");
    ZeVectorEditor& v = *w.editor;
    const ZeSize s = v.GetShownSize();
    // With a side of 65 the centre is pixel 32, with 32 pixels on either side. The offsets in the
    // cases count from this pixel.
    const ZePoint centre{(s.width - 1) / 2, (s.height - 1) / 2};
    struct Case
    {
        const char* name;
        uint8_t flags;
        int32_t dx, dy;
        double x, y;
    };
    // Flag 1 turns the y axis upwards: the same point 10 pixels below the centre gives y 1 without
    // it and -1 with it. The offset (3, -4) has length 5 and, turned, gives (0.6, 0.8). Pressing
    // on the centre gives the zero vector, which still counts as set and still posts a change.
    const Case cases[] = {{"below, y down", 0, 0, 10, 0, 1},
                          {"below, y up", 1, 0, 10, 0, -1},
                          {"right and up, y up", 1, 3, -4, 0.6, 0.8},
                          {"onto the centre", 0, 0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        v.vectorFlags = c.flags;
        const int32_t before = w.changes;
        // Mouse messages carry window coordinates, so the editor's position is added. The press
        // alone sets the vector; no move is needed.
        controlstest::Send(v, controlstest::Message(ZeControlMessage::LeftDown, v.windowPosition.x + centre.x + c.dx,
                                                    v.windowPosition.y + centre.y + c.dy));
        ZeGlobalEventQueue().Run();
        EXPECT_NEAR(v.GetX(), c.x, 1e-12);
        EXPECT_NEAR(v.GetY(), c.y, 1e-12);
        EXPECT_TRUE(v.IsSet());
        EXPECT_EQ(w.changes, before + 1);
    }
    // A move without the button held changes nothing.
    v.flags.leftPressed = false;
    ZeControlMessage move = controlstest::Message(ZeControlMessage::MouseMove, v.windowPosition.x, v.windowPosition.y);
    EXPECT_EQ(v.OnMessage(move), 1);
    EXPECT_NEAR(v.GetX(), 0, 1e-12);
}

TEST(ZeVectorEditor, StateRoundTripsQuietlyAndHelpNamesTheControl)
{
    StyledScope scope;
    VectorWindow w(scope, "<window><vector2deditor id=\"V\" value=\"1,0\"/></window>");
    ZeVectorEditor& v = *w.editor;
    ZeXMLElement state;
    state.SetAttribute(ZeHashedString("x"), ZeVariant(0.0));
    state.SetAttribute(ZeHashedString("y"), ZeVariant(-5.0));
    // The stored -5 is normalised to -1 on loading, and unlike a drag this posts no change.
    v.LoadState(state);
    EXPECT_NEAR(v.GetY(), -1.0, 1e-12);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(w.changes, 0);
    ZeXMLElement saved;
    EXPECT_TRUE(v.SaveState(saved));
    ASSERT_TRUE(saved.HasAttribute(ZeHashedString("y")));
    // GetAttribute takes no name and reads what the HasAttribute call before it found, so no other
    // lookup may come between the two.
    EXPECT_DOUBLE_EQ(saved.GetAttribute().ToDouble(), -1.0);

    // A damaged state keeps the vector: no component may be a NaN or infinite.
    const char* damaged[][2] = {{"nan", "0"}, {"0", "inf"}, {"-inf", "nan"}};
    for (const auto& d : damaged)
    {
        SCOPED_TRACE(std::string(d[0]) + "," + d[1]);
        ZeXMLElement bad;
        bad.SetAttribute(ZeHashedString("x"), ZeVariant(ZeString::FromUTF8(d[0])));
        bad.SetAttribute(ZeHashedString("y"), ZeVariant(ZeString::FromUTF8(d[1])));
        v.LoadState(bad);
        EXPECT_DOUBLE_EQ(v.GetX(), 0.0);
        EXPECT_DOUBLE_EQ(v.GetY(), -1.0);
    }

    double outside[2] = {0.0, 2.0};
    // Binding normalises the caller's own array: (0, 2) becomes (0, 1) there, without any input
    // from the user.
    v.BindVector(ZeVectorBinding::Outside(outside));
    EXPECT_DOUBLE_EQ(outside[1], 1.0);

    ZeXMLElement help;
    v.GetHelp(help);
    ASSERT_TRUE(help.HasAttribute(ZeHashedString("control")));
    EXPECT_EQ(help.GetAttribute().ToString().ToUTF8(),
              "Vector editor is a simple control used to specify a 2D vector.");
    ASSERT_NE(help.FindSubItem(ZeString("controlitem")), nullptr);
}
} // namespace
