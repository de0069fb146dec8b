// Tests of the template knob: frames, fillers and templates when loading, the damaged and escaping
// images it refuses, and the layers it paints.
#include "templates/ZeTemplateKnob.h"

#include "ZeTemplateTestSupport.h"
#include "bindings/ZeValueBinding.h"
#include "templates/ZeTemplateSlider.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using templatetest::PixelAt;
using templatetest::TemplateScope;

// Returns the message of a ZeException, or an empty string when the load succeeds, so one
// comparison covers both outcomes. Other exception types pass through and fail the test. The knob
// keeps whatever was set before the throw, which callers go on to inspect.
std::string LoadError(ZeTemplateKnob& knob, ZeXMLElement& item, ZeDeferredImageMap* map)
{
    try
    {
        knob.LoadTemplate(item, map);
    }
    catch (const ZeException& e)
    {
        return e.GetMessage().ToUTF8();
    }
    return "";
}

TEST(ZeTemplateKnob, FramesFromCountHeightSizeOrSquareStrips)
{
    TemplateScope scope;
    // 100 frames of 64 x 64, so the strip is 64 wide and 6400 high. The expected counts and
    // heights below follow from these two numbers.
    ZeBitmap tall = templatetest::GreyStrip(64, 64, 100, 2);
    scope.AddToMap("tall", tall);
    ZeBitmap arc = templatetest::Solid(40, 40, ZeColor::FromRGBA(255, 255, 255, 255));
    scope.AddToMap("arc", arc);
    ZeBitmap arc2 = templatetest::Solid(40, 80, ZeColor::FromRGBA(255, 255, 255, 255));
    scope.AddToMap("arcdouble", arc2);
    struct Case
    {
        const char* item;
        int32_t count, frameHeight, width;
        const char* error;
    };
    // Without count or height the frames are taken as square: 6400 / 64 = 100. A count divides the
    // height, 6400 / 50 = 128, and a count of 0 acts as one frame. A given height must divide the
    // strip: 6400 / 128 = 50 fits, while 60 leaves a remainder of 40 and 0 is refused before any
    // division. Without an image the size comes from the item, and if that is missing too the load
    // fails.
    const Case cases[] = {
        {"<i image=\"tall\"/>", 100, 64, 64, ""},
        {"<i image=\"tall\" count=\"50\"/>", 50, 128, 64, ""},
        {"<i image=\"tall\" count=\"0\"/>", 1, 6400, 64, ""},
        {"<i image=\"tall\" height=\"128\"/>", 50, 128, 64, ""},
        {"<i image=\"tall\" height=\"60\"/>", 2, 60, 64,
         "Incorrect image size 64,6400 not vertically divisible by ImageHeight 60."},
        {"<i image=\"tall\" height=\"0\"/>", 2, 0, 64,
         "Incorrect image size 64,6400 not vertically divisible by ImageHeight 0."},
        {"<i imagearc=\"arc\"/>", 1, 40, 40, ""},
        {"<i imagearc=\"arcdouble\"/>", 2, 40, 40, ""},
        {"<i size=\"30,20\" unitsinside=\"1\"/>", 2, 20, 30, ""},
        {"<i unitsinside=\"1\"/>", 2, 0, 0, "Height not available."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeTemplateKnob knob(scope.window.get(), nullptr, ZeString("k"));
        EXPECT_EQ(LoadError(knob, item, &scope.map), std::string(c.error));
        // These are checked after a failed load as well. Where no count was worked out the knob
        // still reports 2, and a refused height stays in frameHeight, such as 60 or 0.
        EXPECT_EQ(knob.frameCount, c.count);
        EXPECT_EQ(knob.frameHeight, c.frameHeight);
        EXPECT_EQ(knob.size.width, c.width);
        // The control's height is compared only after a successful load; on an error the table
        // makes no promise about it.
        if (!*c.error)
        {
            EXPECT_EQ(knob.size.height, c.frameHeight);
        }
    }
}

TEST(ZeTemplateKnob, FillerLists)
{
    TemplateScope scope;
    // Four frames of 40 x 25, stacked to 40 x 100. The filler offsets below are fractions of this
    // width and height.
    ZeBitmap strip = templatetest::GreyStrip(40, 25, 4, 50);
    scope.AddToMap("strip", strip);
    struct Case
    {
        const char* item;
        std::vector<int32_t> x, y;
        int32_t frameHeight;
    };
    // With autofiller 1 the count gives the number of steps: 100 / 4 = 25 vertically, listed from
    // the bottom up, and 40 / 4 = 10 horizontally, from the left. Both ends are included, so four
    // steps make five offsets. Mode 2 is continuous and leaves the single entry 0. Offsets listed
    // by hand stay in front of the generated ones, even where 0 then occurs twice, and a
    // hand-written vertical list keeps autofillerx from adding a horizontal one.
    const Case cases[] = {
        {"<i image=\"strip\" count=\"4\" autofillery=\"1\"/>", {}, {100, 75, 50, 25, 0}, 100},
        {"<i image=\"strip\" count=\"4\" autofillery=\"2\"/>", {}, {0}, 100},
        {"<i image=\"strip\" count=\"4\" autofillerx=\"1\"/>", {0, 10, 20, 30, 40}, {}, 100},
        {"<i image=\"strip\" count=\"2\" fillerx=\"0,10,20\" autofillerx=\"1\"/>", {0, 10, 20, 0, 40}, {}, 100},
        {"<i image=\"strip\" count=\"4\" fillery=\"5,6\" autofillerx=\"1\"/>", {}, {5, 6}, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeTemplateKnob knob(scope.window.get(), nullptr, ZeString("k"));
        knob.LoadTemplate(item, &scope.map);
        // Copied into standard vectors so that a mismatch prints both lists.
        std::vector<int32_t> x(knob.fillerX.begin(), knob.fillerX.end());
        std::vector<int32_t> y(knob.fillerY.begin(), knob.fillerY.end());
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(knob.frameHeight, c.frameHeight);
        // With a filler the count no longer splits the image: it is one frame of the full height
        // 100, uncovered in part.
        EXPECT_EQ(knob.frameCount, 1);
    }
}

TEST(ZeTemplateKnob, TemplatesGiveImagesOfTheWantedSizeAndItemsKeepTheirOwnKeys)
{
    TemplateScope scope;
    ZeBitmap big = templatetest::KnobStrip(64, 10);
    ZeBitmap small = templatetest::KnobStrip(32, 10);
    // The template names its image "face", and the position in sizes is appended to it: 64 stands
    // second in "128,64,32", hence face2, and 32 stands third, hence face3. No face1 is needed
    // because the wanted size skips it.
    scope.SaveImage("face2.png", big);
    scope.SaveImage("face3.png", small);
    scope.WriteFile("KNOBS.xml", "<knobs><knob id=\"Face\" sizes=\"128,64,32\" image=\"face\" count=\"10\""
                                 " baseangle=\"30\" bitmapalpha=\"7\"/></knobs>");
    ZeXMLElement item;
    // The item repeats some of the template's keys to show which side wins. Its bitmapalpha of 200
    // beats the template's 7, but its count of 3 does not replace the template's 10, which
    // describes the template's own strip. The id is found although its case differs.
    controlstest::Parse(item, "<i template=\"face\" templatesize=\"64\" bitmapalpha=\"200\" corner=\"3;4\""
                              " verticaldragging=\"0\" count=\"3\"/>");
    ZeTemplateKnob knob(scope.window.get(), nullptr, ZeString("k"));
    knob.LoadTemplate(item, &scope.map);
    // face2 and the smaller face3 follow it.
    ASSERT_EQ(knob.images.Count(), 2);
    // The first image sets the nominal size: 10 frames of 64 make 640, so a frame is 64 high.
    EXPECT_EQ(GetNominalSize(knob.images), (ZePoint{64, 640}));
    EXPECT_EQ(knob.frameCount, 10);
    EXPECT_EQ(knob.size.height, 64);
    // The attribute is in degrees and the field in radians, hence the factor pi / 180.
    EXPECT_NEAR(knob.baseAngle, 30 * 0.017453292519943295, 1e-12);
    EXPECT_EQ(knob.bitmapAlpha, 200);
    EXPECT_EQ(knob.corner, (ZePoint{3, 4}));
    // verticaldragging="0" turns horizontal dragging on; the two are opposites of one setting.
    EXPECT_TRUE(knob.horizontalDrag);

    // Without an image map no template is looked up.
    ZeTemplateKnob plain(scope.window.get(), nullptr, ZeString("p"));
    // The item has neither an image nor a size of its own, so with the template ignored there is
    // nothing to take a height from.
    EXPECT_EQ(LoadError(plain, item, nullptr), "Height not available.");

    ZeXMLElement unknown;
    controlstest::Parse(unknown, "<i template=\"Gone\"/>");
    ZeTemplateKnob missing(scope.window.get(), nullptr, ZeString("m"));
    // The message repeats the name as the item spells it.
    EXPECT_EQ(LoadError(missing, unknown, &scope.map),
              "Knob template (Gone) is not available. Please install the newest version of the software.");
}

TEST(ZeTemplateKnob, RefusesEmptyDamagedAndEscapingImages)
{
    TemplateScope scope;
    {
        std::ofstream(scope.folder + "/damaged.png") << "not a picture";
    }
    std::filesystem::create_directories(scope.folder + "/sub");
    ZeBitmap inner = templatetest::GreyStrip(16, 16, 2, 100);
    scope.SaveImage("sub/inner.png", inner);
    ZeBitmap outside = templatetest::GreyStrip(16, 16, 2, 100);
    outside.SavePNGFile(ZeString::FromUTF8(scope.folder + "/../outside.png"));
    ZeBitmap empty;
    // A deferred image with nothing behind it. It is found under its name, yet has no width or
    // height to derive frames from.
    scope.map.Insert(ZeString("empty"), std::make_unique<ZeDeferredImage>());
    scope.WriteFile("KNOBS.xml",
                    "<k><knob id=\"up\" image=\"../outside.png\"/><knob id=\"abs\" image=\"/etc/passwd\"/>"
                    "<knob id=\"back\" image=\"sub\\..\\..\\outside.png\"/><knob id=\"bad\" image=\"damaged.png\"/>"
                    "<knob id=\"in\" image=\"sub/inner.png\"/></k>");
    struct Case
    {
        const char* item;
        const char* error;
    };
    // The name is checked after the size index was appended, so the messages for templates end in
    // 1, while a name given directly by the item is reported as written. Parent steps with either
    // kind of slash are refused, and so is an absolute path. The image without pixels fails only
    // when the item gives no size to fall back on.
    const Case cases[] = {
        {"<i template=\"up\"/>", "Image name (../outside.png1) leads outside its folder."},
        {"<i template=\"abs\"/>", "Image name (/etc/passwd1) leads outside its folder."},
        {"<i template=\"back\"/>", "Image name (sub\\..\\..\\outside.png1) leads outside its folder."},
        {"<i image=\"../x\"/>", "Image name (../x) leads outside its folder."},
        {"<i image=\"empty\"/>", "Height not available."},
        {"<i image=\"empty\" size=\"20,30\"/>", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeTemplateKnob knob(scope.window.get(), nullptr, ZeString("k"));
        EXPECT_EQ(LoadError(knob, item, &scope.map), std::string(c.error));
    }
    // A damaged file fails the load with the codec's error; the image inside a sub-folder loads.
    ZeXMLElement bad;
    controlstest::Parse(bad, "<i template=\"bad\"/>");
    ZeTemplateKnob damaged(scope.window.get(), nullptr, ZeString("d"));
    EXPECT_NE(LoadError(damaged, bad, &scope.map), "");

    // A knob whose image has no pixels paints nothing and divides by nothing.
    ZeXMLElement sized;
    controlstest::Parse(sized, "<i image=\"empty\" size=\"20,30\"/>");
    ZeTemplateKnob knob(scope.window.get(), nullptr, ZeString("e"));
    knob.LoadTemplate(sized, &scope.map);
    // Square frames tie the frame count to the image's height and width, both 0 here, so painting
    // has to notice the missing pixels before it divides.
    knob.squareFrames = true;
    const ZeBitmap painted = templatetest::Paint(knob);
    // The pixel keeps the opaque black that the test paints on.
    EXPECT_EQ(PixelAt(painted, 10, 10), ZeColor::FromRGBA(0, 0, 0, 255));
}

// Builds knobs whose binding points at value, so a test sets value and the next paint follows it
// without a call to the knob. Because the bindings hold that address, the fixture must outlive the
// knobs that are painted.
struct KnobFixture
{
    TemplateScope scope;
    double value = 0.0;
    // The knob made last. The fixture does not delete it, and the pointer is not cleared when a
    // test does.
    ZeTemplateKnob* knob = nullptr;

    // Each call allocates another knob and overwrites the pointer, so a caller deletes the
    // previous one first or holds it in a unique_ptr. value is not reset and carries over from the
    // knob before. The parsed item ends with this call, so everything the knob needs must be taken
    // over in LoadTemplate.
    ZeTemplateKnob& Make(const char* itemText, double minimum = 0.0, double maximum = 1.0, double defaultValue = 0.0)
    {
        ZeXMLElement item;
        controlstest::Parse(item, itemText);
        auto* binding = new ZeValueBindingDouble(ZeValueRef<double>(&value), minimum, maximum, defaultValue);
        knob = new ZeTemplateKnob(scope.window.get(), binding, ZeString("k"), true);
        knob->LoadTemplate(item, &scope.map);
        return *knob;
    }
};

TEST(ZeTemplateKnob, PaintsTheFrameOfTheValueOrTwoCrossFadedFrames)
{
    KnobFixture f;
    // Frame i has grey i x step, here 0 and 200, so the painted grey tells which frame was chosen.
    ZeBitmap two = templatetest::GreyStrip(20, 20, 2, 200);
    f.scope.AddToMap("two", two);
    // 101 frames in steps of 2: frame 100, for value 1, has grey 200. No count is given in the
    // items, as 2020 / 20 gives 101 square frames.
    ZeBitmap many = templatetest::GreyStrip(20, 20, 101, 2);
    f.scope.AddToMap("many", many);
    struct Case
    {
        const char* item;
        double value;
        int32_t grey;
    };
    // The frame is the value times (count - 1), rounded with halves going to the even number: 0.5
    // x 1 gives 0 and 0.555 x 100 gives 56. With blend, value 1.0 falls exactly on the last frame
    // and must not read a following one. An alpha of 127 halves the grey: (128 x 200) >> 8 = 100.
    const Case cases[] = {
        {"<i image=\"two\" count=\"2\"/>", 0.5, 0},    // 0.5 rounds to frame 0
        {"<i image=\"two\" count=\"2\"/>", 0.51, 200}, // frame 1
        {"<i image=\"many\"/>", 0.555, 112},           // R(55.5) = 56 (even)
        // Frames 55 and 56, the second at q = 128: 110 + (112 - 110) x 129 / 256.
        {"<i image=\"many\" blend=\"1\"/>", 0.555, 111},
        {"<i image=\"many\" blend=\"1\"/>", 1.0, 200},
        {"<i image=\"two\" count=\"2\" bitmapalpha=\"127\"/>", 1.0, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.item << " at " << c.value);
        ZeTemplateKnob& knob = f.Make(c.item);
        // Set after the load and before the paint, which reads it through the binding.
        f.value = c.value;
        const ZeBitmap painted = templatetest::Paint(knob);
        // One step of tolerance absorbs the rounding of the integer alpha arithmetic.
        EXPECT_NEAR(PixelAt(painted, 10, 10).g, c.grey, 1);
        delete f.knob;
    }
}

TEST(ZeTemplateKnob, ArcsAndHighlightsRunBetweenDefaultAndValue)
{
    KnobFixture f;
    ZeBitmap ring = templatetest::Solid(60, 60, ZeColor::FromRGBA(255, 255, 255, 255));
    f.scope.AddToMap("ring", ring);
    ZeTemplateKnob& arc = f.Make("<i imagearc=\"ring\"/>");
    // The default is 0, so at 1.0 the arc runs over its whole range.
    f.value = 1.0;
    ZeBitmap full = templatetest::Paint(arc);
    // 40 to 320 degrees, clockwise from straight down: the bottom stays open, the top is painted.
    EXPECT_EQ(PixelAt(full, 30, 55).r, 0);
    EXPECT_EQ(PixelAt(full, 30, 5).r, 255);
    EXPECT_EQ(PixelAt(full, 5, 30).r, 255);
    // Value and default now coincide, which leaves an arc of no length: even the points painted a
    // moment ago stay black.
    f.value = 0.0;
    ZeBitmap none = templatetest::Paint(arc);
    EXPECT_EQ(PixelAt(none, 30, 5).r, 0);
    EXPECT_EQ(PixelAt(none, 5, 30).r, 0);
    delete f.knob;

    // A 100 x 10 highlight between default 0.5 and value 0.25: columns 25 to 50 of 99.
    ZeBitmap ramp(100, 10);
    // Red holds the column number and green marks a pixel as painted, so one sample shows both
    // whether a column was drawn and which source column it came from.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 100; ++x)
            ramp.GetPixels()[y * 100 + x] = ZeColor::FromRGBA(static_cast<uint8_t>(x), 255, 0, 255).ToUInt32();
    f.scope.AddToMap("ramp", ramp);
    ZeTemplateKnob& highlight = f.Make("<i imagehighlight=\"ramp\" size=\"100,10\"/>", 0.0, 1.0, 0.5);
    f.value = 0.25;
    const ZeBitmap painted = templatetest::Paint(highlight);
    // The limits are rounded and both belong to the highlight: 0.25 x 99 = 24.75 gives 25 and 0.5
    // x 99 = 49.5 gives 50. The neighbours 24 and 51 stay black.
    EXPECT_EQ(PixelAt(painted, 24, 5).g, 0);
    EXPECT_EQ(PixelAt(painted, 25, 5).g, 255);
    // Red 37 in column 37 shows that the highlight is cut out of the image in place, not shifted
    // or squeezed into the gap.
    EXPECT_NEAR(PixelAt(painted, 37, 5).r, 37, 1);
    EXPECT_EQ(PixelAt(painted, 50, 5).g, 255);
    EXPECT_EQ(PixelAt(painted, 51, 5).g, 0);
}

// A knob keeps its arc's pixels between repaints: after the value, the default or the size changed
// it paints what a knob painting that state for the first time paints.
TEST(ZeTemplateKnob, ArcRepaintsFollowValueDefaultAndSize)
{
    KnobFixture f;
    ZeBitmap ring = templatetest::Ring(48, ZeColor::FromRGBA(255, 160, 40, 200));
    f.scope.AddToMap("ring", ring);
    const char* item = "<i imagearc=\"ring\" baseangle=\"30\"/>";
    // Held here because the Make calls in the loop overwrite the fixture's pointer. This one knob
    // lives through all the states and is compared with a new one in each.
    std::unique_ptr<ZeTemplateKnob> kept(&f.Make(item, 0.0, 1.0, 0.25));
    struct State
    {
        double value;
        int32_t side;
        bool alwaysShowArc;
    };
    // The first state comes twice, so that the second paint can use the kept pixels. Then the
    // value, the side and alwaysShowArc change in turn. At 0.25 the value equals the default, the
    // case where only an always-shown arc has something to show. The sides 47 and 96 differ from
    // the image's 48 and need scaling down and up.
    const State states[] = {{0.75, 48, false}, {0.75, 48, false}, {0.1, 48, false}, {0.1, 47, false},
                            {0.1, 47, true},   {0.25, 47, false}, {0.25, 47, true}, {1.0, 96, false}};
    int32_t changes = 0;
    ZeBitmap previous;
    for (const State& s : states)
    {
        SCOPED_TRACE(testing::Message() << s.value << ", " << s.side << ", " << s.alwaysShowArc);
        f.value = s.value;
        kept->size = ZeSize{s.side, s.side};
        kept->alwaysShowArc = s.alwaysShowArc;
        const ZeBitmap again = templatetest::Paint(*kept);
        // The fresh knob has painted nothing before, so it cannot reuse anything. Its binding
        // reads the same value as the kept knob's.
        std::unique_ptr<ZeTemplateKnob> fresh(&f.Make(item, 0.0, 1.0, 0.25));
        fresh->size = kept->size;
        fresh->alwaysShowArc = s.alwaysShowArc;
        const ZeBitmap first = templatetest::Paint(*fresh);
        // This has to stop the test on a mismatch: the comparison below reads as many pixels from
        // first as again holds.
        ASSERT_EQ(again.GetWidth(), first.GetWidth());
        EXPECT_TRUE(
            std::equal(again.GetPixels(), again.GetPixels() + again.GetWidth() * again.GetHeight(), first.GetPixels()));
        // Only pictures of the same width are compared with the one before. That leaves five pairs
        // in eight states, one of them the deliberate repeat, so at most four can differ. Without
        // this count the test would also pass if the arc were never drawn.
        if (previous.GetWidth() == again.GetWidth())
            changes += !std::equal(again.GetPixels(), again.GetPixels() + again.GetWidth() * again.GetHeight(),
                                   previous.GetPixels());
        previous = again;
    }
    EXPECT_GE(changes, 3); // the value and the always-shown arc each changed the picture
}

TEST(ZeTemplateKnob, DisabledLayersFillersAndValueText)
{
    KnobFixture f;
    ZeBitmap white = templatetest::Solid(40, 40, ZeColor::FromRGBA(255, 255, 255, 255));
    f.scope.AddToMap("white", white);
    ZeBitmap grey = templatetest::Solid(40, 40, ZeColor::FromRGBA(100, 100, 100, 255));
    f.scope.AddToMap("grey", grey);

    // Disabled without disabled images: the disabled alpha (30) over black.
    ZeTemplateKnob& plain = f.Make("<i image=\"white\" count=\"1\"/>");
    // No disabledalpha is given, so the default of 30 applies: (31 x 255) >> 8 = 30.
    plain.flags.enabled = false;
    EXPECT_NEAR(PixelAt(templatetest::Paint(plain), 20, 20).r, (31 * 255) >> 8, 1);
    delete f.knob;
    ZeTemplateKnob& own = f.Make("<i image=\"white\" imagedisabled=\"grey\" count=\"1\"/>");
    own.flags.enabled = false;
    // A disabled image of its own is painted at full strength; fading it as well would leave about
    // 12 instead of 100.
    EXPECT_EQ(PixelAt(templatetest::Paint(own), 20, 20).r, 100);
    delete f.knob;

    // A continuous vertical filler reveals the image from the bottom as the value grows.
    ZeTemplateKnob& filled = f.Make("<i image=\"white\" count=\"1\" autofillery=\"2\"/>");
    // This value also stays in force for the knobs made further down.
    f.value = 0.25;
    const ZeBitmap quarter = templatetest::Paint(filled);
    EXPECT_EQ(PixelAt(quarter, 20, 28).r, 0);   // above R(39 x 0.75) = 29
    EXPECT_EQ(PixelAt(quarter, 20, 29).r, 255); // revealed
    delete f.knob;

    // The value text shows only while dragging when asked to.
    ZeTemplateKnob& text = f.Make("<i size=\"80,40\" unitsinside=\"1\" unitsinsidewhendragging=\"1\""
                                  " unitsinsidebgcolor=\"FF0000FF\"/>");
    // The colour's red comes first and its alpha last, so a painted background shows as red 255.
    // None appears before a drag.
    EXPECT_EQ(PixelAt(templatetest::Paint(text), 40, 20).r, 0);
    text.dragging = true;
    const ZeBitmap shown = templatetest::Paint(text);
    // Sampled near the corner, away from the digits in the middle, so the background alone
    // decides.
    EXPECT_EQ(PixelAt(shown, 2, 2).r, 255);
    text.dragging = false;
    // A dragged partner counts as the knob's own drag. The pointer is set directly, not through
    // Follow, so the partner gets no link back, and the knob is deleted while the partner still
    // exists.
    ZeTemplateKnob partner(f.scope.window.get(), nullptr, ZeString("partner"));
    partner.dragging = true;
    text.partner = &partner;
    EXPECT_EQ(PixelAt(templatetest::Paint(text), 2, 2).r, 255);
    delete f.knob;

    // Nothing to paint: the standard contents instead.
    ZeXMLElement bare;
    controlstest::Parse(bare, "<i size=\"10,10\"/>");
    ZeTemplateKnob empty(f.scope.window.get(), nullptr, ZeString("e"));
    empty.LoadTemplate(bare, nullptr);
    ZeStyledControlDrawer drawer(&empty, 0);
    ZeBitmap target(10, 10);
    drawer.SetTarget(&target);
    // True asks the caller to go on with the standard contents. A knob that has painted its own
    // layers returns false.
    EXPECT_TRUE(empty.PaintStandardLook(drawer));
}

TEST(ZeTemplateKnob, AFillerPaintsOnlyInsideTheAreaBeingRepaintedAndDisabledValueTextFades)
{
    KnobFixture f;
    ZeBitmap white = templatetest::Solid(40, 40, ZeColor::FromRGBA(255, 255, 255, 255));
    f.scope.AddToMap("white", white);
    // At 0.25 the vertical filler reveals rows 29 to 39.
    struct Case
    {
        const char* name;
        ZeRect repainted;
        int32_t firstWhiteRow; // -1: nothing painted
    };
    // In the first row the repainted rows 0 to 20 and the revealed rows 29 to 39 do not meet, and
    // an empty overlap has to paint nothing instead of lifting the clip. In the second only rows
    // 29 and 30 lie in both.
    const Case cases[] = {
        {"the repainted rows lie above the revealed part", {0, 0, 39, 20}, -1},
        {"the repainted rows reach into the revealed part", {0, 0, 39, 30}, 29},
        {"the whole control", {0, 0, 39, 39}, 29},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTemplateKnob& filled = f.Make("<i image=\"white\" count=\"1\" autofillery=\"2\"/>");
        f.value = 0.25;
        // The drawer is set up by hand in this test, because the area to repaint has to be smaller
        // than the control.
        filled.size = ZeSize{40, 40};
        filled.clipRect = ZeRect{0, 0, 39, 39};
        ZeBitmap target(40, 40);
        target.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        ZeStyledControlDrawer drawer(&filled, filled.GetPaintState());
        drawer.SetTarget(&target);
        // Set after the target and before painting. The filler may narrow this area but must
        // neither widen it nor leave it changed for what is painted next.
        drawer.SetClipRect(c.repainted);
        EXPECT_FALSE(filled.PaintStandardLook(drawer));
        EXPECT_EQ(drawer.GetClipRect(), c.repainted) << "the drawer's clip is given back";
        for (int32_t y = 0; y < 40; ++y)
        {
            // Both ends count: white runs from the first revealed row to the last repainted one.
            const bool white = c.firstWhiteRow >= 0 && y >= c.firstWhiteRow && y <= c.repainted.y2;
            ASSERT_EQ(PixelAt(target, 20, y).r, white ? 255 : 0) << "row " << y;
        }
        delete f.knob;
    }

    // The value text's background fades with the disabled alpha (30) as the layers do.
    const char* item = "<i size=\"80,40\" unitsinside=\"1\" unitsinsidebgcolor=\"FF0000FF\"/>";
    ZeTemplateKnob& enabled = f.Make(item);
    // Measured instead of assumed, so the faded value can be compared with what an enabled knob
    // really paints.
    const int32_t shown = PixelAt(templatetest::Paint(enabled), 2, 2).r;
    delete f.knob;
    ZeTemplateKnob& disabled = f.Make(item);
    disabled.flags.enabled = false;
    const int32_t faded = PixelAt(templatetest::Paint(disabled), 2, 2).r;
    delete f.knob;
    // Guards the comparison below, which a background that was never painted would pass with 0 on
    // both sides.
    ASSERT_GT(shown, 200);
    EXPECT_NEAR(faded, (shown * 31) >> 8, 2);
}

namespace
{
// A knob that counts its repaints.
struct CountingKnob final : ZeTemplateKnob
{
    using ZeTemplateKnob::ZeTemplateKnob;
    // Counts and then forwards to the knob's own Invalidate, so that the link between two controls
    // is exercised as in a plain knob.
    void Invalidate() override
    {
        ++repaints;
        ZeTemplateKnob::Invalidate();
    }
    int32_t repaints = 0;
};
} // namespace

// A knob that follows the knob or slider before it ("followprevctrl") takes its dragged look from
// it, so it repaints whenever that one repaints; the link goes with whichever goes first.
TEST(ZeTemplateKnob, AFollowingKnobRepaintsWithTheControlItFollows)
{
    TemplateScope scope;
    // The link works the same behind both kinds of control, as both are used through their common
    // base.
    for (bool slider : {false, true})
    {
        SCOPED_TRACE(slider ? "after a slider" : "after a knob");
        std::unique_ptr<ZeDragValueControl> previous;
        if (slider)
            previous = std::make_unique<ZeTemplateSlider>(scope.window.get(), nullptr, ZeString("s"));
        else
            previous = std::make_unique<ZeTemplateKnob>(scope.window.get(), nullptr, ZeString("k"));
        auto follower = std::make_unique<CountingKnob>(scope.window.get(), nullptr, ZeString("units"));
        follower->Follow(previous.get());
        EXPECT_EQ(follower->partner, previous.get());
        // One repaint of the followed control reaches the follower once.
        previous->Invalidate();
        EXPECT_EQ(follower->repaints, 1);
        // Repaints pass in one direction only. If this one went back to the followed control, that
        // control would invalidate the follower again and the two would call each other without
        // end.
        follower->Invalidate();
        EXPECT_EQ(follower->repaints, 2) << "its own repaint does not go back";

        // The followed control goes first: the follower forgets it.
        previous.reset();
        // A pointer left here would be read at the next paint, when the follower asks whether its
        // partner is being dragged.
        EXPECT_EQ(follower->partner, nullptr);
    }

    // The follower goes first: the knob it followed repaints alone afterwards.
    ZeTemplateKnob previous(scope.window.get(), nullptr, ZeString("k"));
    auto follower = std::make_unique<CountingKnob>(scope.window.get(), nullptr, ZeString("units"));
    follower->Follow(&previous);
    // Destroying the follower has to clear the link on the other side too; otherwise the
    // Invalidate below would call into a deleted knob.
    follower.reset();
    EXPECT_EQ(previous.follower, nullptr);
    previous.Invalidate();

    // Nothing followed: no link.
    CountingKnob alone(scope.window.get(), nullptr, ZeString("alone"));
    // Null is accepted and means that no control stands before this one.
    alone.Follow(nullptr);
    EXPECT_EQ(alone.partner, nullptr);
}

TEST(ZeTemplateKnob, KnobFacesFollowTheValueAtBothScales)
{
    KnobFixture f;
    // 31 frames give 30 steps, so 0.25 lies at 7.5 and 0.75 at 22.5: blending shows two frames
    // there, while 0, 0.5 and 1 hit one exactly.
    ZeBitmap faces = templatetest::KnobStrip(48, 31);
    f.scope.AddToMap("face", faces);
    ZeBitmap ring = templatetest::Ring(48, ZeColor::FromRGBA(255, 160, 40, 255));
    f.scope.AddToMap("ring", ring);
    // Five knobs across, painted at scale 1 and at scale 2 (the strip stretched), into one picture.
    ZeBitmap sheet(5 * 96, 96 + 48);
    sheet.Fill(ZeColor::FromRGBA(30, 30, 30, 255));
    ZeTemplateKnob& knob = f.Make("<i image=\"face\" imagearc=\"ring\" count=\"31\" blend=\"1\"/>");
    for (int32_t i = 0; i < 5; ++i)
    {
        f.value = i / 4.0;
        for (const double scale : {1.0, 2.0})
        {
            // Scale and size have to change together, since the scale alone does not enlarge the
            // control. The same knob is used throughout, so layers kept from the other size must
            // not show up.
            knob.scaleX = knob.scaleY = scale;
            knob.size = ZeSize{static_cast<int32_t>(48 * scale), static_cast<int32_t>(48 * scale)};
            const ZeBitmap painted = templatetest::Paint(knob);
            const int32_t top = scale == 1.0 ? 0 : 48;
            for (int32_t y = 0; y < painted.GetHeight(); ++y)
                for (int32_t x = 0; x < painted.GetWidth(); ++x)
                    sheet.GetPixels()[(top + y) * sheet.GetWidth() + i * 96 + x] =
                        painted.GetPixels()[y * painted.GetWidth() + x];
        }
        // The pointer and the arc move: each value paints another picture.
        if (i > 0)
        {
            // Compares the scale 1 pictures of this value and the one before, 48 x 48 = 2304
            // pixels. More than 20 must differ, which rules out a few stray edge pixels.
            int32_t differences = 0;
            for (int32_t y = 0; y < 48; ++y)
                for (int32_t x = 0; x < 48; ++x)
                    differences += sheet.GetPixels()[y * sheet.GetWidth() + i * 96 + x] !=
                                   sheet.GetPixels()[y * sheet.GetWidth() + (i - 1) * 96 + x];
            EXPECT_GT(differences, 20) << i;
        }
    }
    // The sheet is written for looking at; no check reads it back.
    sheet.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("template_knobs.png")));
}
} // namespace
