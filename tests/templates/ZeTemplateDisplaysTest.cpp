// Tests of the slider's painting and of the units display, the menu display, the text and
// value-set items and the needle.
#include "ZeTemplateTestSupport.h"
#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "templates/ZeNeedle.h"
#include "templates/ZeTemplateFrames.h"
#include "templates/ZeTemplateMenu.h"
#include "templates/ZeTemplateSlider.h"
#include "templates/ZeTemplateText.h"
#include "templates/ZeUnitsDisplay.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{
using controlstest::Message;
using templatetest::PixelAt;
using templatetest::TemplateScope;

// Runs the call and returns the message of a ZeException as UTF-8, or an empty string when nothing
// is thrown. This lets a table row use "" for success. Exceptions of other types pass through and
// fail the test.
template <class F> std::string ErrorOf(F&& call)
{
    try
    {
        call();
    }
    catch (const ZeException& e)
    {
        return e.GetMessage().ToUTF8();
    }
    return "";
}

// The binding has the range 0 to 1 and refers to the caller's variable, so the variable must
// outlive it. Tests can change the variable and paint again to see the new value.
ZeValueBindingDouble* MakeBinding(double& value, double defaultValue)
{
    return new ZeValueBindingDouble(ZeValueRef<double>(&value), 0.0, 1.0, defaultValue);
}

// Checks the coloured range by probing one pixel just inside and one outside it, then the thumb
// image with its disabled alpha, and last an image without pixels.
TEST(ZeTemplateSliderPaint, FillsTheValueRangeAndPaintsTheThumb)
{
    TemplateScope scope;
    ZeBitmap thumb = templatetest::Solid(20, 10, ZeColor::FromRGBA(255, 0, 0, 255));
    scope.AddToMap("thumb", thumb);
    struct Case
    {
        const char* item;
        double value;
        bool hasBinding;
        // Rows (vertical) or columns (horizontal) inside the green range, and one outside it.
        int32_t inside, outside;
    };
    // A vertical 20 x 101 slider: B spans rows 0..100, L = 100, V = rows 100 - R(100 hi) .. 100 - R(100 lo).
    const Case cases[] = {
        {"<i size=\"20,101\" color=\"00FF00FF\"/>", 0.75, true, 30, 20},
        {"<i size=\"20,101\" color=\"00FF00FF\"/>", 0.0, true, 100, 99},
        // Without a binding the range runs from 0 to the middle.
        {"<i size=\"20,101\" color=\"00FF00FF\"/>", 0.0, false, 60, 40},
        // Horizontal, value 1 with default 0: the range spans x1 + m .. x2 - m (start 5, no image: k = 1).
        {"<i size=\"101,20\" color=\"00FF00FF\" start=\"5\"/>", 1.0, true, 95, 96},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        // A copy that can be written to, because the table is const and the binding needs the
        // address of a plain double.
        double value = c.value;
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeTemplateSlider slider(scope.window.get(), c.hasBinding ? MakeBinding(value, 0.0) : nullptr, ZeString("s"),
                                true);
        slider.LoadTemplate(item, &scope.map);
        // Sets start to the item's own value, or 0 where it has none. The vertical rows of the
        // table count on 0, so that the range can reach row 100.
        slider.start = ReadTemplateInt(item, "start", 0);
        const ZeBitmap b = templatetest::Paint(slider);
        const bool vertical = slider.vertical;
        // Probes along the slider's axis, with the other coordinate fixed at 10, the middle of the
        // 20 pixel side.
        auto at = [&](int32_t k) { return vertical ? PixelAt(b, 10, k) : PixelAt(b, k, 10); };
        // For value 0.75 the range is rows 25 to 100, so 30 is green and 20 is not. At value 0
        // only row 100 is left, and row 99 is already outside. Without a binding it is rows 50 to
        // 100. The horizontal case covers columns 5 to 95, so 96 is the first one outside.
        EXPECT_EQ(at(c.inside).g, 255);
        EXPECT_EQ(at(c.outside).g, 0);
    }

    // A thumb image at value 0 sits at the bottom; disabled it paints at the disabled alpha.
    double value = 0.0;
    // The thumb is 10 rows high in a control of height 100, so at value 0 it covers rows 90 to 99.
    // Row 95 hits it and row 50 does not.
    ZeXMLElement item;
    controlstest::Parse(item, "<i image=\"thumb\" height=\"100\" disabledalpha=\"128\"/>");
    ZeTemplateSlider slider(scope.window.get(), MakeBinding(value, 0.0), ZeString("s"), true);
    slider.LoadTemplate(item, &scope.map);
    ZeBitmap b = templatetest::Paint(slider);
    EXPECT_EQ(PixelAt(b, 10, 95).r, 255);
    EXPECT_EQ(PixelAt(b, 10, 50).r, 0);
    // Changed without loading again, so the paint itself has to take the enabled flag into
    // account.
    slider.flags.enabled = false;
    b = templatetest::Paint(slider);
    // Red 255 at alpha 128 over black gives about 128. The tolerance of 2 allows for rounding in
    // the blend.
    EXPECT_NEAR(PixelAt(b, 10, 95).r, 128, 2);
    // A thumb image without pixels paints nothing and divides by nothing.
    scope.map.Insert(ZeString("empty"), std::make_unique<ZeDeferredImage>());
    ZeXMLElement emptyItem;
    // The size is stated because an image without pixels has none to offer.
    controlstest::Parse(emptyItem, "<i image=\"empty\" size=\"20,100\"/>");
    ZeTemplateSlider emptySlider(scope.window.get(), MakeBinding(value, 0.0), ZeString("s"), true);
    EXPECT_NO_THROW(emptySlider.LoadTemplate(emptyItem, &scope.map));
    EXPECT_NO_THROW(templatetest::Paint(emptySlider));
}

// Uses the number of stored variants to see which width chose the picture: 1 means the original
// alone, 2 means that a half-size copy was added.
TEST(ZeTemplateSliderPaint, BackgroundTakesTheVariantOfTheControlWidth)
{
    TemplateScope scope;
    // 40 pixels wide with even sides: drawn at a width of 22 or less, a half-size copy is made.
    ZeBitmap back = templatetest::Solid(40, 20, ZeColor::FromRGBA(0, 0, 255, 255));
    scope.AddToMap("back", back);
    struct Case
    {
        const char* item;
        // The first row decides between the two possible widths. The shrunk background is 20 wide
        // and would pass the limit of 22, giving 2, while the control's 24 does not, giving 1.
        int32_t variants;
    };
    const Case cases[] = {
        // The background is shrunk to 20 columns, but the control is 24 wide: no half-size copy, as
        // for the highlight, which takes the control's width as well.
        {"<i size=\"24,20\" imagebg=\"back\" bgsmaller=\"2,0\"/>", 1},
        {"<i size=\"24,20\" imagebg=\"back\"/>", 1},
        {"<i size=\"20,20\" imagebg=\"back\" bgsmaller=\"2,0\"/>", 2},
        {"<i size=\"20,20\" imagebg=\"back\"/>", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        double value = 0.5;
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeTemplateSlider slider(scope.window.get(), MakeBinding(value, 0.0), ZeString("s"), true);
        slider.LoadTemplate(item, &scope.map);
        // The picture is not needed, but the paint is: the variant is made while drawing, so the
        // count is read only afterwards.
        templatetest::Paint(slider);
        EXPECT_EQ(slider.backgroundImages.Count(), c.variants);
    }
}

TEST(ZeUnitsDisplay, LoadsFromItemsAndTemplatesAndPaintsTheHighlight)
{
    TemplateScope scope;
    ZeBitmap back = templatetest::Solid(60, 20, ZeColor::FromRGBA(0, 0, 255, 255));
    // The same picture is offered twice: as a file, which the template names as back.png, and in
    // the map, where the item without a template finds it as back.
    scope.SaveImage("back.png", back);
    scope.AddToMap("back", back);
    // The id is written Lcd while the items ask for lcd, so the first two rows also show that the
    // lookup ignores case.
    scope.WriteFile("DISPLAYS.xml", "<d><display id=\"Lcd\" image=\"back.png\" corner=\"2,3\" hlround=\"4\"/></d>");
    struct Case
    {
        const char* item;
        const char* error;
        int32_t width;
        int32_t cornerX, highlightCornerY;
    };
    // The template states no size, so its width of 60 comes from the image. Its highlight corner
    // falls back to corner, which gives y = 3, and the item's own hlcorner of 9,9 is ignored when
    // a template is used. Without a template hlcorner counts, and the semicolon in the size works
    // like a comma.
    const Case cases[] = {
        {"<i template=\"lcd\"/>", "", 60, 2, 3},
        {"<i template=\"lcd\" hlcorner=\"9,9\"/>", "", 60, 2, 3},
        {"<i image=\"back\" size=\"80;30\" hlcorner=\"1,5\"/>", "", 80, 0, 5},
        {"<i template=\"Tube\"/>",
         "Display template (Tube) is not available. Please install the newest version of the "
         "software.",
         0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeUnitsDisplay display(scope.window.get(), nullptr, ZeString("u"));
        EXPECT_EQ(ErrorOf([&] { display.LoadTemplate(item, &scope.map); }), c.error);
        // A failed load leaves nothing worth comparing, so the zeros in that row are only fillers.
        if (*c.error)
            continue;
        EXPECT_EQ(display.size.width, c.width);
        EXPECT_EQ(display.corner.x, c.cornerX);
        EXPECT_EQ(display.highlightCorner.y, c.highlightCornerY);
    }

    // The bar: the text colour at (255 + 1) x 52 >> 8 = 52 without "hlcolor", spanning default to value.
    double value = 0.5;
    ZeXMLElement item;
    controlstest::Parse(item, "<i size=\"101,20\" color=\"FFFFFF\"/>");
    ZeUnitsDisplay display(scope.window.get(), MakeBinding(value, 0.0), ZeString("u"), true);
    // No image is named, so the map may be null here.
    display.LoadTemplate(item, nullptr);
    EXPECT_EQ(display.highlightColor.a, 52);
    const ZeBitmap b = templatetest::Paint(display);
    // White at alpha 52 over black gives about 52. The bar runs from the default 0 to the value
    // 0.5, the left half of 101 columns, so column 30 is inside and column 70 outside.
    EXPECT_NEAR(PixelAt(b, 30, 2).r, 52, 1);
    EXPECT_EQ(PixelAt(b, 70, 2).r, 0);
    // An empty text hides the whole control.
    ZeTemplateTextProvider* none = nullptr;
    struct Empty : ZeTemplateTextProvider
    {
        ZeString GetText() override { return ZeString(); }
    } empty;
    display.textProvider = &empty;
    const ZeBitmap hidden = templatetest::Paint(display);
    EXPECT_EQ(PixelAt(hidden, 30, 2).r, 0);
    // The provider is a local declared after the display and is destroyed before it, so the
    // pointer is cleared to keep the display from holding a dead address.
    display.textProvider = none;
}

TEST(ZeTemplateMenu, ZonesStepsWrapsAndOpensTheMenu)
{
    TemplateScope scope;
    // The hooks are shared by the whole process. They are saved here and put back at the end, so
    // that later tests don't call a lambda whose captured counter is gone.
    ZeValueControlHooks saved = ZeGetValueControlHooks();
    int32_t menus = 0;
    // Stands in for the real popup: it counts the calls and returns -1, after which the index and
    // the change count must stay as they were.
    ZeGetValueControlHooks().showChoices = [&](ZeControl&, ZeValueBinding&)
    {
        ++menus;
        return -1;
    };
    int32_t index = 0;
    auto* binding = new ZeValueBindingEnum(ZeValueRef<int32_t>(&index), ZeNameTableId::HorizontalObjectLayout);
    ZeTemplateMenu menu(scope.window.get(), binding, ZeString("m"), true);
    ZeXMLElement item;
    controlstest::Parse(item, "<i size=\"100,20\" arrowwidth=\"20\" showarrows=\"1\"/>");
    menu.LoadTemplate(item, nullptr);
    int32_t changes = 0;
    ZeEventReceiver receiver;
    menu.ChangeEvent.AddHandler(&receiver, [&changes](ZeControlEventArgs&) { ++changes; });

    // The last three fields are the state expected after the click. The index and both counters
    // carry over from step to step, so the steps can't be reordered without new numbers.
    struct Step
    {
        int32_t code, x;
        int32_t index, menus, changes;
    };
    const Step steps[] = {
        {ZeControlMessage::LeftDown, 90, 1, 0, 1}, // right zone: +1
        {ZeControlMessage::LeftDown, 5, 0, 0, 2},  // left zone: -1
        {ZeControlMessage::LeftDown, 50, 0, 1, 2}, // the middle opens the menu, no change event
    };
    for (const Step& s : steps)
    {
        controlstest::Send(menu, Message(s.code, s.x, 10));
        EXPECT_EQ(index, s.index);
        EXPECT_EQ(menus, s.menus);
        EXPECT_EQ(changes, s.changes);
    }
    // Hit code 4 marks a place that steps the value, 0 the middle part.
    EXPECT_EQ(menu.GetHitTestCode(ZePoint{5, 10}, nullptr), 4);
    EXPECT_EQ(menu.GetHitTestCode(ZePoint{50, 10}, nullptr), 0);
    // Both zones are 20 pixels wide: x 0 to 19 and 80 to 99.
    for (const auto& [x, code] : {std::pair{19, 4}, std::pair{20, 0}, std::pair{79, 0}, std::pair{80, 4}})
        EXPECT_EQ(menu.GetHitTestCode(ZePoint{x, 10}, nullptr), code) << x;

    // "clickswitch" wraps at both ends.
    menu.clickSwitch = true;
    // Written straight to the variable behind the binding. 2 is the last index of this table, so a
    // left click has to wrap to 0, and the right click after it has to wrap back to 2. Both clicks
    // hit the middle, which opened the popup before.
    index = 2;
    controlstest::Send(menu, Message(ZeControlMessage::LeftDown, 50, 10));
    EXPECT_EQ(index, 0);
    controlstest::Send(menu, Message(ZeControlMessage::RightDown, 50, 10));
    EXPECT_EQ(index, 2);
    // "arrowheight" turns the zones vertical: bottom steps back, top forward.
    menu.clickSwitch = false;
    // The control is 20 high, so y = 18 lies in the bottom strip and y = 1 in the top one. x = 50
    // is outside the left and right zones used earlier, so only the vertical strips can explain
    // the steps.
    menu.arrowZoneHeight = 5;
    index = 1;
    controlstest::Send(menu, Message(ZeControlMessage::LeftDown, 50, 18));
    EXPECT_EQ(index, 0);
    controlstest::Send(menu, Message(ZeControlMessage::LeftDown, 50, 1));
    EXPECT_EQ(index, 1);
    // Each strip is 5 rows high: y 0 to 4 at the top, 15 to 19 at the bottom.
    for (const auto& [y, code] : {std::pair{4, 4}, std::pair{5, 0}, std::pair{14, 0}, std::pair{15, 4}})
        EXPECT_EQ(menu.GetHitTestCode(ZePoint{50, y}, nullptr), code) << y;
    // A click on the last row of the top strip still steps forward, from 1 to 2, so clicks and hit
    // codes agree on the border.
    controlstest::Send(menu, Message(ZeControlMessage::LeftDown, 50, 4));
    EXPECT_EQ(index, 2);
    ZeGetValueControlHooks() = saved;
}

TEST(ZeTemplateMenu, HideCategoryAndErrors)
{
    TemplateScope scope;
    struct Case
    {
        const char* item;
        const char* error;
    };
    // An empty error marks the row that is loaded without a map. It does not mean success: the
    // template is skipped, the image name is read instead, and its path is refused with a message
    // of its own.
    const Case cases[] = {
        {"<i/>", "Could not find required attribute (size)."},
        {"<i template=\"x\" size=\"9,9\"/>",
         "Display template (x) is not available. Please install the newest version of the software."},
        {"<i template=\"x\" size=\"9,9\" image=\"../up.png\"/>", ""}, // no package given below: template ignored
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeTemplateMenu menu(scope.window.get(), nullptr, ZeString("m"));
        // Null exactly for the row with the empty error, because the missing map is what makes the
        // template attribute be ignored.
        ZeDeferredImageMap* map = *c.error ? &scope.map : nullptr;
        const std::string error = ErrorOf([&] { menu.LoadTemplate(item, map); });
        if (*c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(error, "Image name (../up.png) leads outside its folder.");
    }
}

TEST(ZeTemplateText, TransformsTheTextAndPaintsNothingWhenEmpty)
{
    TemplateScope scope;
    ZeTemplateText text(scope.window.get(), ZeString("t"));
    ZeXMLElement item;
    controlstest::Parse(item, "<i text=\"Gain^Left\" size=\"60,30\" color=\"FFFFFF\"/>");
    text.LoadProperties(item);
    // The caret in the attribute stands for a line break.
    EXPECT_EQ(text.text.ToUTF8(), "Gain\nLeft");
    EXPECT_EQ(text.size.width, 60);
    ZeBitmap b = templatetest::Paint(text);
    int32_t lit = 0;
    // The text is white, so looking at the lowest byte of each pixel is enough to find lit ones.
    // The limit of 20 is low on purpose of the check: it proves that glyphs were drawn without
    // depending on their exact shape.
    for (int32_t i = 0; i < 60 * 30; ++i)
        lit += (b.GetPixels()[i] & 0xFF) != 0;
    EXPECT_GT(lit, 20);
    ZeTemplateText empty(scope.window.get(), ZeString("e"));
    ZeXMLElement emptyItem;
    controlstest::Parse(emptyItem, "<i size=\"60,30\"/>");
    empty.LoadProperties(emptyItem);
    b = templatetest::Paint(empty);
    // The mask drops the top byte, so only the colour has to be black. ASSERT stops at the first
    // wrong pixel instead of reporting up to 1800.
    for (int32_t i = 0; i < 60 * 30; ++i)
        ASSERT_EQ(b.GetPixels()[i] & 0xFFFFFF, 0u);
}

TEST(ZeValueSetButton, SetsTheTargetByRatioOrValueText)
{
    TemplateScope scope;
    // Records what the button does to its target. Text is turned into a position by dividing by
    // 10, which makes it easy to tell from a ratio, and a notification counts only if all three
    // flags are true.
    struct Target : ZeValueSetTarget
    {
        double position = -1.0;
        int32_t notified = 0;
        double TextToPosition(const ZeString& text) override { return text.ToDouble() / 10.0; }
        void SetPosition(double p) override { position = p; }
        void NotifyChange(bool a, bool b, bool c) override { notified += a && b && c; }
    } target;
    struct Case
    {
        const char* item;
        double position;
    };
    // Without a ratio the text decides: 5 / 10 = 0.5. A ratio of 0 counts as given and sets 0,
    // while a negative one is treated as absent. In the last row the ratio 0.25 wins over the 0.3
    // that the text would give.
    const Case cases[] = {
        {"<i value=\"5\" size=\"10,10\"/>", 0.5},
        {"<i value=\"5\" ratio=\"0\" size=\"10,10\"/>", 0.0},
        {"<i value=\"5\" ratio=\"-1\" size=\"10,10\"/>", 0.5},
        {"<i value=\"3\" ratio=\"0.25\" size=\"10,10\"/>", 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeValueSetButton button(scope.window.get(), ZeString("v"), &target);
        button.LoadProperties(item);
        // The target is shared by all rows, so it is reset to -1, a position that no row produces.
        // It must still be -1 after the right click, which shows that only the left button sets
        // the value.
        target.position = -1.0;
        controlstest::Send(button, Message(ZeControlMessage::RightDown, 5, 5));
        EXPECT_EQ(target.position, -1.0);
        controlstest::Send(button, Message(ZeControlMessage::LeftDown, 5, 5));
        EXPECT_DOUBLE_EQ(target.position, c.position);
        // The point lies far outside the 10 x 10 item, so the code does not depend on the
        // position.
        EXPECT_EQ(button.GetHitTestCode(ZePoint{100, 100}, nullptr), 4);
    }
    // One notification for each of the four left clicks. Had the right clicks notified as well,
    // the sum would be 8.
    EXPECT_EQ(target.notified, 4);

    // Until the parameters implement the target, a value binding may stand behind the item.
    double value = 0.0;
    // The adapter and the button below work with plain pointers, so the order of declaration
    // matters: button, adapter, binding and value are destroyed in that order.
    std::unique_ptr<ZeValueBindingDouble> binding(new ZeValueBindingDouble(ZeValueRef<double>(&value), 0.0, 10.0, 0.0));
    ZeValueSetBindingTarget bound(binding.get());
    ZeValueSetButton button(scope.window.get(), ZeString("v"), &bound);
    ZeXMLElement item;
    controlstest::Parse(item, "<i value=\"7.5\" size=\"10,10\"/>");
    button.LoadProperties(item);
    controlstest::Send(button, Message(ZeControlMessage::LeftDown, 5, 5));
    // The binding's range is 0 to 10, so the text 7.5 has to arrive as the value 7.5 and not as
    // the position 0.75.
    EXPECT_DOUBLE_EQ(value, 7.5);
    ZeXMLElement missing;
    controlstest::Parse(missing, "<i size=\"10,10\"/>");
    EXPECT_EQ(ErrorOf([&] { button.LoadProperties(missing); }), "Could not find required attribute (value).");
}

TEST(ZeNeedle, PointsFromTheCentreKeepingTheMinimumLength)
{
    TemplateScope scope;
    double value = 0.0;
    std::unique_ptr<ZeValueBindingDouble> binding(MakeBinding(value, 0.0));
    ZeNeedle needle(scope.window.get(), ZeString("n"), binding.get());
    // Must be set before loading, because the item's points are given in the parent's coordinates
    // and are made relative to this position: center 30 - 10 = 20, min x 10 - 10 = 0, max y 10 -
    // 10 = 0.
    needle.position = ZePoint{10, 10};
    ZeXMLElement item;
    controlstest::Parse(item, "<i size=\"41,41\" center=\"30,30\" min=\"10,30\" max=\"30;10\" color=\"FFFFFF\""
                              " linewidth=\"0\"/>");
    needle.LoadProperties(item);
    EXPECT_EQ(needle.center.x, 20);
    EXPECT_EQ(needle.minimum.x, 0);
    EXPECT_EQ(needle.maximum.y, 0);
    // Zero is kept as given, and the paints below show that such a line is still visible.
    EXPECT_EQ(needle.lineWidth, 0);
    struct Case
    {
        double value;
        ZePoint lit, dark;
    };
    // Value 0 points left to (0, 20); value 1 points up to (20, 0); both 20 long.
    const Case cases[] = {{0.0, {3, 20}, {20, 3}}, {1.0, {20, 3}, {3, 20}}};
    for (const Case& c : cases)
    {
        // The needle reads the binding when it paints, so changing the variable is enough and no
        // reload is needed.
        value = c.value;
        const ZeBitmap b = templatetest::Paint(needle);
        // The probes sit 3 pixels from the tip, so a needle that is clearly too short would miss
        // them.
        EXPECT_GT(PixelAt(b, c.lit.x, c.lit.y).r, 100);
        EXPECT_EQ(PixelAt(b, c.dark.x, c.dark.y).r, 0);
    }
    // Opposite min and max: the direction vanishes half way and the line collapses onto the centre.
    needle.maximum = ZePoint{40, 20};
    value = 0.5;
    const ZeBitmap b = templatetest::Paint(needle);
    EXPECT_EQ(PixelAt(b, 10, 20).r, 0);
    EXPECT_EQ(PixelAt(b, 30, 20).r, 0);
    ZeXMLElement missing;
    // Size, center and min are present, so the message can only be about max.
    controlstest::Parse(missing, "<i size=\"4,4\" center=\"1,1\" min=\"0,0\"/>");
    EXPECT_EQ(ErrorOf([&] { needle.LoadProperties(missing); }), "Could not find required attribute (max).");
}
} // namespace
