// Tests of the template images of the knob, slider and XY pad items: the template files they read,
// the size variants of knob images, orientation, caching, failures, and a picture of the images.
#include "core/ZeException.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "templates/ZeGUIDataInstaller.h"
#include "tests/templates/ZeTemplateTestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
using templatetest::DrawStrip;
using templatetest::KnobStrip;
using templatetest::Ring;

// Draws a one-frame strip: a rounded rim over the whole frame and a face inset by 2 pixels on each
// side. The callback gets its frame rectangle with inclusive right and bottom edges, as elsewhere
// in these tests.
ZeBitmap Plate(int32_t width, int32_t height, ZeColor rim, ZeColor face)
{
    return DrawStrip(width, height, 1,
                     [&](int32_t, ZeDrawer& d, ZeRect r)
                     {
                         d.FillRoundRectangle(r, 5, rim, BlendMode::Copy);
                         // Copy replaces the rim's pixels instead of mixing with them. The shadow
                         // plate depends on it: its rim has alpha 128 and its face 96, and the
                         // inside must end at 96, not at the sum of two translucent layers.
                         d.FillRoundRectangle(ZeRect{r.x1 + 2, r.y1 + 2, r.x2 - 2, r.y2 - 2}, 3, face, BlendMode::Copy);
                     });
}

// The installed collections of these tests: a knob with images in four sizes, a slider thumb and
// track with both orientations, an XY pad locator and a display.
struct Templates : templatetest::TemplateScope
{
    // Writes the images and XML files into the scope's folder. The items read their collections
    // when they are constructed, so a test must create this object before its first item.
    Templates()
    {
        // Four different sides, so that the width of a loaded image tells which numbered file it
        // came from: 40 is Disc1, 32 is Disc2, 24 is Disc3 and 16 is Disc4.
        const int32_t sides[] = {40, 32, 24, 16};
        for (int32_t i = 0; i < 4; ++i)
        {
            // Four square frames stacked downwards, so a strip is four times as high as it is
            // wide.
            ZeBitmap strip = KnobStrip(sides[i], 4);
            SaveImage("Disc" + std::to_string(i + 1) + ".png", strip);
            ZeBitmap ring = Ring(sides[i], ZeColor::FromRGBA(220, 80, 80, 255));
            SaveImage("DiscRing" + std::to_string(i + 1) + ".png", ring);
        }
        // The XML names "Disc" without a number; the item adds the number of the size. The blend
        // value 257 must read as true, and "Escape" leaves out baseangle and blend so that the
        // defaults show.
        WriteFile("KNOBS.xml", "<k><knob id=\"Disc\" image=\"Disc\" imagerotated=\"DiscRing\" baseangle=\"30\""
                               " blend=\"257\"/><knob id=\"Escape\" image=\"../../Disc\"/></k>");
        // The two caps swap width and height, so a thumb 20 wide can only be the vertical one and
        // a thumb 10 wide only the horizontal one.
        ZeBitmap capV = Plate(20, 10, ZeColor::FromRGBA(230, 230, 230, 255), ZeColor::FromRGBA(120, 120, 130, 255));
        ZeBitmap capH = Plate(10, 20, ZeColor::FromRGBA(230, 230, 230, 255), ZeColor::FromRGBA(120, 120, 130, 255));
        ZeBitmap shadow = Plate(20, 10, ZeColor::FromRGBA(0, 0, 0, 128), ZeColor::FromRGBA(0, 0, 0, 96));
        ZeBitmap grooveV = Plate(8, 60, ZeColor::FromRGBA(90, 90, 90, 255), ZeColor::FromRGBA(20, 20, 24, 255));
        ZeBitmap grooveH = Plate(60, 8, ZeColor::FromRGBA(90, 90, 90, 255), ZeColor::FromRGBA(20, 20, 24, 255));
        ZeBitmap glowV = Plate(8, 60, ZeColor::FromRGBA(255, 160, 0, 255), ZeColor::FromRGBA(255, 220, 120, 255));
        SaveImage("CapV.png", capV);
        SaveImage("CapH.png", capH);
        SaveImage("CapShadowV.png", shadow);
        SaveImage("GrooveV.png", grooveV);
        SaveImage("GrooveH.png", grooveH);
        SaveImage("GlowV.png", glowV);
        // The horizontal cap has no shadow on purpose: a slider that turns from vertical to
        // horizontal must drop the shadow it had loaded.
        WriteFile("SLIDERS.xml", "<s><slider id=\"Cap\"><V image=\"CapV\" imageshadow=\"CapShadowV\"/>"
                                 "<H image=\"CapH\"/></slider></s>");
        // The horizontal groove has no highlight and no start, and gives one corner number instead
        // of two, so the orientation test can see what an absent value becomes.
        WriteFile("SlidersBg.xml",
                  "<s><slider id=\"Groove\"><V imagebg=\"GrooveV\" imagehighlight=\"GlowV\" start=\"5\""
                  " bgcorner=\"4;6\"/><H imagebg=\"GrooveH\" bgcorner=\"4\"/></slider></s>");
        ZeBitmap dot = Ring(14, ZeColor::FromRGBA(60, 120, 255, 255));
        ZeBitmap field = Plate(48, 48, ZeColor::FromRGBA(160, 170, 190, 255), ZeColor::FromRGBA(30, 34, 44, 255));
        SaveImage("Dot.png", dot);
        SaveImage("Field.png", field);
        WriteFile("XYPADS.xml", "<x><xypad id=\"Dot\" image=\"Dot\"/></x>");
        // The two corner attributes differ (6,6 and 9,8), so a test can tell which one reached the
        // background corner and which one the border.
        WriteFile("DISPLAYS.xml",
                  "<d><display id=\"Field\" image=\"Field\" corner=\"6,6\" contentcorner=\"9,8\"/></d>");
    }

    // Deletes the PNG files but keeps the XML files, so templates are still found by name and only
    // the loading of an image comes out empty. An item updated afterwards with a non-empty image
    // must have kept it from before.
    void RemoveImages() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".png")
                std::filesystem::remove(entry.path());
    }
};

ZeColorAdjustment Tint(ZeColor color)
{
    ZeColorAdjustment adjustment;
    adjustment.m_enabled = true;
    adjustment.m_color = color;
    return adjustment;
}

// Turns the outcome of an update into text that can be compared. Only ZeException is caught, so an
// exception of another type still fails the test, and a run without a failure returns a text that
// matches no expected message.
std::string MissingTemplateMessage(const std::function<void()>& update)
{
    try
    {
        update();
    }
    catch (const ZeException& error)
    {
        return error.GetMessage().ToUTF8();
    }
    return "no exception";
}
} // namespace

TEST(ZeCustomGUITemplateImagesTest, KnobImagesComeInTheSizeOfTheItem)
{
    Templates templates;
    struct Case
    {
        int32_t width;
        int32_t side;
    };
    // The default sizes 256, 128, 96 and 64 pick the files numbered 1 to 4.
    const Case cases[] = {{200, 40}, {192, 40}, {150, 32}, {112, 32}, {100, 24}, {80, 24}, {50, 16}};
    // The widths 192, 112 and 80 lie exactly halfway between two default sizes, for example (256 +
    // 128) / 2 = 192, and expect the larger image. The others expect the nearest size: 150 is 22
    // away from 128 but 106 away from 256, so it takes file 2.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        // A new item for each width, so no image cached for the previous size can satisfy the
        // checks.
        ZeCustomGUIKnobItem knob;
        knob.width = knob.height = c.width;
        knob.UpdateImages();
        // The image keeps the size of its file and is not scaled to the item: an item 200 wide
        // still holds frames of 40.
        EXPECT_EQ(knob.workingImage.GetWidth(), c.side);
        EXPECT_EQ(knob.workingImage.GetHeight(), 4 * c.side);
        EXPECT_EQ(knob.workingRotated.GetWidth(), c.side);
        // The template has no arc image.
        EXPECT_EQ(knob.workingArc.GetWidth(), 0);
        // Only the default template index was given; the update filled in the name, angle and
        // blend flag from the template.
        EXPECT_EQ(knob.templateName.ToUTF8(), "Disc");
        EXPECT_DOUBLE_EQ(knob.baseAngle, 30.0);
        EXPECT_TRUE(knob.blend);
    }
    // An image name that leaves the templates folder loads nothing.
    ZeCustomGUIKnobItem escaping;
    // Index 1 is the second knob of KNOBS.xml, "Escape".
    escaping.templateIndex = 1;
    escaping.UpdateImages();
    // The refused image is no error: the template counts as found, its name is taken, and the
    // image just stays empty.
    EXPECT_EQ(escaping.workingImage.GetWidth(), 0);
    EXPECT_EQ(escaping.templateName.ToUTF8(), "Escape");
    // The template gives neither angle nor blend, so these are the values used for missing
    // attributes.
    EXPECT_DOUBLE_EQ(escaping.baseAngle, 40.0);
    EXPECT_FALSE(escaping.blend);
}

// The working images are rebuilt only when what they are made from changed: with the files gone,
// an unchanged item keeps its images and a changed one loads empty ones.
TEST(ZeCustomGUITemplateImagesTest, WorkingImagesAreCachedByWhatTheyAreMadeFrom)
{
    Templates templates;
    ZeCustomGUIKnobItem knob;
    // All three items must load before the files are removed below; these first updates fill the
    // images that the later checks look for.
    knob.UpdateImages();
    ZeCustomGUISliderItem slider;
    slider.UpdateImages(true);
    ZeCustomGUIXYPadItem pad;
    pad.UpdateImages();
    templates.RemoveImages();

    knob.UpdateImages();
    // A taller slider stays vertical, and the width of a pad does not choose its images, so
    // neither change may cause a reload.
    slider.height = 300;
    slider.UpdateImages(false);
    pad.width = 100;
    pad.UpdateImages();
    // The files are gone, so a width other than 0 proves that the image was kept and not read
    // again.
    EXPECT_NE(knob.workingImage.GetWidth(), 0);
    EXPECT_NE(slider.workingThumb.GetWidth(), 0);
    EXPECT_NE(slider.workingTrack.GetWidth(), 0);
    EXPECT_NE(pad.workingImage.GetWidth(), 0);
    EXPECT_NE(pad.workingBackground.GetWidth(), 0);

    knob.height = 100; // the size number may change with the size: reloaded
    knob.UpdateImages();
    // An empty image is the sign of a reload here, since there is no file left to read.
    EXPECT_EQ(knob.workingImage.GetWidth(), 0);
    slider.width = 400; // the automatic orientation flips
    // 400 wide against the 300 high set above makes the slider wider than tall, so the automatic
    // direction becomes horizontal and the other image set is asked for.
    slider.UpdateImages(false);
    EXPECT_FALSE(slider.vertical);
    EXPECT_EQ(slider.workingThumb.GetWidth(), 0);
    pad.backgroundColorAdjustment = Tint(ZeColor::FromRGBA(0, 255, 0, 255));
    pad.UpdateImages();
    // The background and the locator are cached separately: a new background tint rebuilds the
    // background alone, and the locator checked next survives.
    EXPECT_EQ(pad.workingBackground.GetWidth(), 0);
    EXPECT_NE(pad.workingImage.GetWidth(), 0);
}

TEST(ZeCustomGUITemplateImagesTest, SlidersReadTheirOrientationAndXYPadsTheirBorder)
{
    Templates templates;
    ZeCustomGUISliderItem slider;
    // A square slider is the tie of the automatic direction, and it counts as vertical.
    slider.width = slider.height = 50;
    slider.UpdateImages(false);
    EXPECT_TRUE(slider.vertical);
    EXPECT_EQ(slider.workingThumb.GetWidth(), 20);
    EXPECT_EQ(slider.workingThumbShadow.GetWidth(), 20);
    EXPECT_EQ(slider.workingHighlight.GetHeight(), 60);
    EXPECT_EQ(slider.trackStart, 5);
    // The two numbers of "4;6" are the X and Y corner sizes.
    EXPECT_EQ(slider.cornerBgSizeX, 4);
    EXPECT_EQ(slider.cornerBgSizeY, 6);
    EXPECT_EQ(slider.templateName.ToUTF8(), "Cap");
    EXPECT_EQ(slider.trackTemplateName.ToUTF8(), "Groove");
    // Direction 1 forces horizontal although the item is still square. The same item is used again
    // so that values left over from the vertical images would show.
    slider.direction = 1;
    slider.UpdateImages(false);
    EXPECT_FALSE(slider.vertical);
    EXPECT_EQ(slider.workingThumb.GetWidth(), 10);
    EXPECT_EQ(slider.workingThumbShadow.GetWidth(), 0);
    EXPECT_EQ(slider.workingHighlight.GetWidth(), 0);
    // Without a start attribute the value goes back to -1 and does not keep the 5 of the vertical
    // groove.
    EXPECT_EQ(slider.trackStart, -1);
    EXPECT_EQ(slider.cornerBgSizeX, 4);
    // A single corner number sets X only; Y becomes 0, not a copy of X and not the earlier 6.
    EXPECT_EQ(slider.cornerBgSizeY, 0);

    ZeCustomGUIXYPadItem keeps;
    keeps.UpdateImages();
    // A border of 0 is a setting of the item and stays, although the template offers a content
    // corner of 9,8. The background corner comes from the template all the same.
    EXPECT_EQ(keeps.borderX, 0);
    EXPECT_EQ(keeps.backgroundCornerX, 6);
    ZeCustomGUIXYPadItem takes;
    // A border of -1 asks for the template's content corner. Setting it on X is enough here to get
    // both values.
    takes.borderX = -1;
    takes.UpdateImages();
    EXPECT_EQ(takes.borderX, 9);
    EXPECT_EQ(takes.borderY, 8);

    // The own images are copied and adjusted instead.
    ZeCustomGUIKnobItem own;
    own.custom = 1;
    own.image = ZeBitmap(7, 70);
    own.UpdateImages();
    EXPECT_EQ(own.workingImage.GetWidth(), 7);
    // Assigning another bitmap is not noticed by itself: the update below keeps the copy 7 wide
    // until reloadImages is set. Code that replaces an item's own image has to set that flag.
    own.image = ZeBitmap(9, 90);
    own.UpdateImages();
    EXPECT_EQ(own.workingImage.GetWidth(), 7);
    own.reloadImages = true;
    own.UpdateImages();
    EXPECT_EQ(own.workingImage.GetWidth(), 9);
}

TEST(ZeCustomGUITemplateImagesTest, AMissingTemplateIsTheOnlyTemplateError)
{
    templatetest::TemplateScope empty; // no collections installed
    ZeCustomGUIKnobItem knob;
    // The names are set beforehand so that the later checks can see the failed update clear them.
    knob.templateName = ZeString("Disc");
    ZeCustomGUISliderItem slider;
    slider.templateName = ZeString("Cap");
    ZeCustomGUIXYPadItem pad;
    pad.backgroundTemplateName = ZeString("Field");
    // The knob has to fail here first: the last check of this test updates it again and expects
    // the failure not to be repeated.
    EXPECT_EQ(MissingTemplateMessage([&] { knob.UpdateImages(); }), "Requested template does not exist.");
    EXPECT_EQ(MissingTemplateMessage([&] { slider.UpdateImages(true); }), "Requested template does not exist.");
    EXPECT_EQ(MissingTemplateMessage([&] { pad.UpdateImages(); }), "Requested template does not exist.");
    EXPECT_TRUE(knob.templateName.IsEmpty());
    EXPECT_TRUE(slider.templateName.IsEmpty());
    // Painting again with nothing changed reads nothing and fails no more.
    EXPECT_NO_THROW(knob.UpdateImages());
}

// The working images of each kind with a colour adjustment, side by side, compared with the stored
// picture (looked at by eye when it was made).
TEST(ZeCustomGUITemplateImagesTest, PictureOfTheWorkingImages)
{
    Templates templates;
    ZeCustomGUIKnobItem knob;
    // 200 picks the largest file, so the strip is 40 by 160 and fits the sheet of 170 rows when
    // placed at y 4.
    knob.width = knob.height = 200;
    knob.colorAdjustment = Tint(ZeColor::FromRGBA(40, 200, 90, 160));
    knob.UpdateImages();
    ZeCustomGUISliderItem slider;
    slider.trackColorAdjustment = Tint(ZeColor::FromRGBA(200, 40, 40, 255));
    slider.UpdateImages(true);
    ZeCustomGUIXYPadItem pad;
    pad.colorAdjustment = Tint(ZeColor::FromRGBA(255, 210, 0, 255));
    pad.UpdateImages();

    ZeBitmap sheet(200, 170);
    sheet.Fill(ZeColor::FromRGBA(24, 26, 30, 255));
    ZeDrawerToZeBitmap drawer(&sheet);
    drawer.SetClipRect(ZeRect{0, 0, sheet.GetWidth() - 1, sheet.GetHeight() - 1});
    // Blends a whole image at a point. The target rectangle is inclusive, hence the -1.
    const auto put = [&drawer](const ZeBitmap& image, int32_t x, int32_t y)
    {
        // An empty image would give a rectangle whose right edge lies left of its left edge, so it
        // is skipped and its place on the sheet stays plain.
        if (image.GetWidth() > 0)
            drawer.BitBlt(ZeRect{x, y, x + image.GetWidth() - 1, y + image.GetHeight() - 1}, image, ZePoint{0, 0}, 255,
                          BlendMode::AlphaBlend);
    };
    put(knob.workingImage, 4, 4);
    put(knob.workingRotated, 50, 4);
    put(slider.workingTrack, 100, 4);
    put(slider.workingHighlight, 112, 4);
    put(slider.workingThumbShadow, 126, 30);
    put(slider.workingThumb, 126, 4);
    put(pad.workingBackground, 148, 4);
    // Centres the locator of 14 on the field of 48: (48 - 14) / 2 = 17, added to the field's
    // corner (148, 4), gives (165, 21).
    put(pad.workingImage, 165, 21);

    const std::string name = "customgui_template_images.png";
    const std::string actual = controlstest::OutputPath(name);
    // Saved before the comparison, so the actual picture is there to look at when a check below
    // fails.
    sheet.SavePNGFile(ZeString::FromUTF8(actual));
    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/customgui/" + name));
    // The sizes must agree before the loop, which reads both bitmaps with the coordinates of the
    // expected one.
    ASSERT_EQ(expected.GetWidth(), sheet.GetWidth());
    ASSERT_EQ(expected.GetHeight(), sheet.GetHeight());
    // Counts differing pixels instead of checking each one, so a changed picture gives one message
    // with a total. No tolerance is allowed.
    int32_t differing = 0;
    for (int32_t y = 0; y < expected.GetHeight(); ++y)
        for (int32_t x = 0; x < expected.GetWidth(); ++x)
            differing += expected.GetPixel(x, y) != sheet.GetPixel(x, y);
    EXPECT_EQ(differing, 0) << "see " << actual;
}

// The starter collections the program installs work for the items that read them: every knob
// template gives a strip of square frames in the item's size, every slider and track template its
// images in both orientations, every pad template its locator. The picture (written, not compared:
// the generator that draws the images is the reference) shows them as the designer paints them.
TEST(ZeCustomGUITemplateImagesTest, ANewItemHasTheTemplatesOfItsKindLoaded)
{
    Templates scope;
    struct Case
    {
        const char* kind;
        std::function<void()> make;
        // Addresses of the static collection pointers, not their values: the table is built before
        // the collections are cleared, and the check must read what each pointer holds after the
        // constructor has run.
        std::vector<ZeTemplateCollection**> collections;
    };
    const Case cases[] = {
        {"Knob", [] { ZeCustomGUIKnobItem item; }, {&ZeTemplateCollection::s_knobs}},
        {"Units", [] { ZeCustomGUIUnitsItem item; }, {&ZeTemplateCollection::s_displays}},
        {"Panel", [] { ZeCustomGUIPanelItem item; }, {&ZeTemplateCollection::s_displays}},
        {"XYPad",
         [] { ZeCustomGUIXYPadItem item; },
         {&ZeTemplateCollection::s_xyPads, &ZeTemplateCollection::s_displays}},
        {"Slider",
         [] { ZeCustomGUISliderItem item; },
         {&ZeTemplateCollection::s_sliders, &ZeTemplateCollection::s_sliderBackgrounds}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Cleared for every kind, because units, panel and XY pad share the displays: a collection
        // loaded by one would otherwise hide that the next did not load it.
        templatetest::ClearCollections();
        c.make();
        for (ZeTemplateCollection** collection : c.collections)
        {
            ASSERT_NE(*collection, nullptr);
            EXPECT_GT((*collection)->Count(), 0) << "read by the constructor";
        }
    }
}

TEST(ZeCustomGUITemplateImagesTest, TheInstalledStarterTemplatesServeEveryItem)
{
    templatetest::TemplateScope scope;
    // Points the installer at the built data package before the first use of the collections
    // below.
    ZeGUIDataInstaller::SetPackagePathOverride(ZeString(ZE_BUILT_GUI_DATA_FILE));
    ZeBitmap sheet(560, 300);
    sheet.Fill(ZeColor::FromRGBA(52, 56, 64, 255));
    ZeDrawerToZeBitmap drawer(&sheet);
    drawer.SetClipRect(ZeRect{0, 0, sheet.GetWidth() - 1, sheet.GetHeight() - 1});
    // Draws only the top frameHeight rows of an image, which for a knob strip is its first frame.
    const auto put = [&drawer](const ZeBitmap& image, int32_t x, int32_t y, int32_t frameHeight)
    {
        if (image.GetWidth() > 0)
            drawer.BitBlt(ZeRect{x, y, x + image.GetWidth() - 1, y + frameHeight - 1}, image, ZePoint{0, 0}, 255,
                          BlendMode::AlphaBlend);
    };
    const ZeTemplateCollection& knobs = ZeTemplateCollection::GetKnobs();
    ASSERT_GE(knobs.Count(), 2);
    for (int32_t i = 0; i < knobs.Count(); ++i)
    {
        SCOPED_TRACE(i);
        ZeCustomGUIKnobItem knob;
        knob.templateIndex = i;
        // 96 is one of the default sizes, so the strip must come in exactly that width.
        knob.width = knob.height = 96;
        knob.UpdateImages();
        ASSERT_EQ(knob.workingImage.GetWidth(), 96);
        // No remainder means whole square frames; the next check asks for at least three of them.
        EXPECT_EQ(knob.workingImage.GetHeight() % 96, 0);
        EXPECT_GT(knob.workingImage.GetHeight() / 96, 2);
        put(knob.workingImage, 8 + i * 104, 8, 96);
    }
    const int32_t tracks = ZeTemplateCollection::GetSliderBackgrounds().Count();
    ASSERT_GE(ZeTemplateCollection::GetSliders().Count(), 2);
    // Besides asking for a choice of tracks, this keeps the remainder by the track count below
    // from dividing by zero.
    ASSERT_GE(tracks, 2);
    for (int32_t i = 0; i < ZeTemplateCollection::GetSliders().Count(); ++i)
        for (const int32_t direction : {2, 1})
        {
            SCOPED_TRACE(i * 10 + direction);
            ZeCustomGUISliderItem slider;
            slider.templateIndex = i;
            // Thumbs and tracks are paired in turn: with three thumbs and two tracks, the third
            // thumb gets the first track again.
            slider.trackTemplateIndex = i % tracks;
            slider.direction = direction;
            slider.UpdateImages(true);
            ASSERT_GT(slider.workingThumb.GetWidth(), 0);
            ASSERT_GT(slider.workingTrack.GetWidth(), 0);
            EXPECT_GT(slider.workingHighlight.GetWidth(), 0);
            const int32_t x = 330 + i * 110, y = 8;
            const ZeBitmap& track = slider.workingTrack;
            if (direction == 2)
            {
                // Stretches the track to 181 rows using the corner sizes read from its template.
                drawer.PaintImageWithCorners(ZeRect{x, y, x + track.GetWidth() - 1, y + 180}, track,
                                             ZeRect{0, 0, track.GetWidth() - 1, track.GetHeight() - 1},
                                             ZePoint{slider.cornerBgSizeX, slider.cornerBgSizeY}, 0, 0, 0, 255,
                                             BlendMode::AlphaBlend, 1.0);
                // The shadow goes down before the thumb, 2 pixels to the right and 2 lower, so the
                // thumb covers most of it.
                put(slider.workingThumbShadow, x + track.GetWidth() / 2 - slider.workingThumb.GetWidth() / 2 + 2,
                    y + 62, slider.workingThumbShadow.GetHeight());
                put(slider.workingThumb, x + track.GetWidth() / 2 - slider.workingThumb.GetWidth() / 2, y + 60,
                    slider.workingThumb.GetHeight());
            }
            else
            {
                // The horizontal sliders are stacked 40 rows apart below the vertical ones.
                // Subtracting 110 * i cancels the column offset in x, so each track runs from 130
                // to 340.
                const int32_t hy = y + 200 + i * 40;
                drawer.PaintImageWithCorners(
                    ZeRect{x - 110 * i - 200, hy, x - 110 * i + 10, hy + track.GetHeight() - 1}, track,
                    ZeRect{0, 0, track.GetWidth() - 1, track.GetHeight() - 1},
                    ZePoint{slider.cornerBgSizeX, slider.cornerBgSizeY}, 0, 0, 0, 255, BlendMode::AlphaBlend, 1.0);
                put(slider.workingThumb, x - 110 * i - 120,
                    hy + track.GetHeight() / 2 - slider.workingThumb.GetHeight() / 2, slider.workingThumb.GetHeight());
            }
        }
    for (int32_t i = 0; i < ZeTemplateCollection::GetXYPads().Count(); ++i)
    {
        SCOPED_TRACE(i);
        ZeCustomGUIXYPadItem pad;
        pad.templateIndex = i;
        // The same index picks the pad and its background, so there must be a display template for
        // every pad template.
        pad.backgroundTemplateIndex = i;
        pad.UpdateImages();
        ASSERT_GT(pad.workingImage.GetWidth(), 0);
        ASSERT_GT(pad.workingBackground.GetWidth(), 0);
        const ZeBitmap& field = pad.workingBackground;
        // A box of 140 by 61 pixels, with 10 pixels between neighbours: the first spans x 8 to
        // 147, the second starts at 158.
        const ZeRect box{8 + i * 150, 120, 8 + i * 150 + 139, 180};
        drawer.PaintImageWithCorners(box, field, ZeRect{0, 0, field.GetWidth() - 1, field.GetHeight() - 1},
                                     ZePoint{8, 8}, 0, 0, 0, 255, BlendMode::AlphaBlend, 1.0);
        put(pad.workingImage, box.x1 + 60 + i * 30, box.y1 + 16, pad.workingImage.GetHeight());
    }
    sheet.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("customgui_starter_templates.png")));
    ZeGUIDataInstaller::SetPackagePathOverride(ZeString());
}
