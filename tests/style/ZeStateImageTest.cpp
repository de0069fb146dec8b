// Tests of state images and element states: settings keys, layer loading and choice, knob frames, recolouring
// caches, inversion, state selection, and the pictures that cannot be painted (zero size, too small for corners).
#include "style/ZeStateImage.h"

#include "ZeStyleTestSupport.h"
#include "core/ZeException.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "io/ZeZLIBStream.h"
#include "style/ZeVellumar.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace
{
/// A style whose invert-colours flag a test can set.
class TestStyle : public ZeVellumar
{
public:
    // The flag is read while an element's settings are loaded, so a test sets it after MakeStyle
    // and then loads the element again to see its effect.
    void SetInvertColors(bool on) noexcept { m_invertColors = on; }
};

// Paint fills the bitmap with this opaque blue first, so a pixel that still has it is taken as one
// that neither the shape nor a picture has touched.
constexpr ZeColor kStateImageBackground = ZeColor::FromRGBA(0, 0, 255, 255);

// Holds one style at a time: MakeStyle replaces it, and Element, LoadImage and the tests work on
// the current one. MakeStyle therefore has to run before the others, which dereference m_style
// without a check.
class StateImageTest : public ::testing::Test
{
protected:
    /// A prepared style from the root attributes, the elements and the picture files.
    TestStyle& MakeStyle(const std::string& attributes, const std::string& children,
                         const std::map<std::string, std::string>& files = {})
    {
        // The new style is built before the assignment lets go of the old one. The reference
        // returned is good until the next MakeStyle, and so are the elements taken from that
        // style.
        m_style = MakePreparedStyle<TestStyle>(m_files.Path(), attributes, children, files);
        return *m_style;
    }
    ZeXMLElement& Element(const char* name)
    {
        // The search result is dereferenced at once, so the name must be that of an element passed
        // to MakeStyle.
        return *m_style->GetDefinition().GetIndex().FindSubItem(ZeString::FromUTF8(name));
    }
    /// The element loaded as a state image over fresh defaults, mode -1 (pictures as stored).
    void LoadImage(ZeStateImage& image, const char* name, int32_t mode = -1)
    {
        // Untouched defaults for each load, so a value found in the image afterwards comes from
        // the element or from the built-in start values, not from an earlier load.
        ZeStateImage defaults;
        ZeStateImage::Load(image, Element(name), *m_style, defaults, mode);
    }
    // The image is not const because painting can change it: the recoloured copies kept in its
    // layers are made here.
    static ZeBitmap Paint(ZeStateImage& image, int32_t width, int32_t height, const ZeStyleTarget& target = {})
    {
        ZeBitmap bitmap(width, height);
        bitmap.Fill(kStateImageBackground);
        ZeDrawerToZeBitmap drawer(&bitmap);
        // The rectangle includes its right and bottom edges, hence width - 1 and height - 1 to
        // cover the bitmap exactly.
        ZeStateImage::Paint(image, target, drawer, ZeRect{0, 0, width - 1, height - 1}, 255, true);
        return bitmap;
    }

    // Members are destroyed in reverse order, so the style goes first, while the folder it was
    // prepared from and the world still exist.
    StyleWorld m_world;
    ZeTestTempFolder m_files;
    std::unique_ptr<TestStyle> m_style;
};

TEST_F(StateImageTest, SettingsKeysAndTheirFallbacks)
{
    MakeStyle("", "<a changecolortomain1=\"200\" changecolortomain4=\"255\" colorizewithsaturation=\"1\" "
                  "colorizewithsaturation2=\"1\" hfill=\"hpattern\" vfill=\"nonsense\" cornertype=\"Triangle\" "
                  "inversion=\"sideways\" op=\"NoSuchMode\" gradienttype=\"Horizontal double\"/>"
                  "<b cornertype=\"\" op=\"Copy\" color=\"404040FF\"/>"
                  "<c cornertype=\"round exterior\" inversion=\"INVERTED\" gradienttype=\"Vertical inverse\"/>"
                  "<d cornertype=\"Rounded\" inversion=\"Inverse\"/>");
    // Both values differ from what a missing key could give by itself, so the checks can tell an
    // inherited setting (fill) from one that is not inherited (oversampling).
    ZeImageGeometry defaults;
    defaults.fill = 3;
    defaults.oversampling = 2;
    ZeImageGeometry geometry;
    ZeImageGeometry::Load(geometry, Element("a"), *m_style, defaults);
    EXPECT_EQ(geometry.recolor.colorizeAmount, 200); // the largest of amounts 0 to 3
    // Amount 4 is stored but does not count towards colorizeAmount; otherwise the line above would
    // give 255 instead of 200.
    EXPECT_EQ(geometry.recolor.imageAmounts[4], 255);
    EXPECT_TRUE(geometry.recolor.colorizeWithSaturation);
    // The element sets both saturation keys to 1, yet only the first flag is expected to be on.
    EXPECT_FALSE(geometry.recolor.colorizeWithSaturation2);
    // A known keyword gives its number, while the unknown text of vfill falls back to 0.
    EXPECT_EQ(geometry.hFill, 1);
    EXPECT_EQ(geometry.vFill, 0);
    EXPECT_EQ(geometry.fill, 3);         // missing: the default's
    EXPECT_EQ(geometry.oversampling, 1); // missing: 1 whatever the defaults say

    ZeShapeSettings shapeDefaults;
    // 5 is a value that none of the texts below produces, so it would show up wherever a default
    // were taken by mistake.
    shapeDefaults.cornerType = 5;
    ZeShapeSettings shape;
    ZeShapeSettings::Load(shape, Element("a"), *m_style, shapeDefaults);
    EXPECT_EQ(shape.cornerType, 9);
    // "sideways" and "NoSuchMode" are no keywords: inversion falls back to 3 and op to 1.
    EXPECT_EQ(shape.inversion, 3);
    EXPECT_EQ(shape.op, 1);
    EXPECT_EQ(shape.gradientType, 6);
    // The same object is loaded again, so this also shows that values left over from element "a"
    // are replaced: the corner type goes from 9 to 1.
    ZeShapeSettings::Load(shape, Element("b"), *m_style, shapeDefaults);
    EXPECT_EQ(shape.cornerType, 1); // present but empty
    EXPECT_EQ(shape.op, 12);
    // The text is read as pairs of hexadecimal digits in the order red, green, blue, alpha.
    EXPECT_EQ(shape.color, ZeColor::FromRGBA(0x40, 0x40, 0x40, 0xFF));
    // Keywords ignore case; a text that is no keyword gives the key's fallback; a missing key the
    // inherited value.
    shapeDefaults.inversion = 0;
    // Differs from the gradient types read before, so the 4 found for "d", which has no such key,
    // can only be the inherited one.
    shapeDefaults.gradientType = 4;
    ZeShapeSettings::Load(shape, Element("c"), *m_style, shapeDefaults);
    EXPECT_EQ(shape.cornerType, 2);
    EXPECT_EQ(shape.inversion, 1);
    EXPECT_EQ(shape.gradientType, 2);
    ZeShapeSettings::Load(shape, Element("d"), *m_style, shapeDefaults);
    // "Rounded" and "Inverse" resemble keywords but end in the same values as the empty and the
    // nonsense text above, so similar words are not accepted as a match.
    EXPECT_EQ(shape.cornerType, 1);
    EXPECT_EQ(shape.inversion, 3);
    EXPECT_EQ(shape.gradientType, 4);
    m_style->SetInvertColors(true);
    ZeShapeSettings::Load(shape, Element("b"), *m_style, shapeDefaults);
    // Each colour channel is turned into 255 minus itself, 0x40 = 64 becoming 191 = 0xBF, while
    // alpha stays at 0xFF.
    EXPECT_EQ(shape.color, ZeColor::FromRGBA(0xBF, 0xBF, 0xBF, 0xFF));
}

TEST_F(StateImageTest, LayersGrowToTheirCornersAndAreChosenByWidth)
{
    MakeStyle("",
              "<s rectanglecolor=\"FF0000FF\" cornertype=\"Normal\">"
              "<image id=\"wide\" minw=\"64\"/><image id=\"narrow\" minw=\"32\"/></s>"
              "<c><image id=\"wide\" hcorner=\"10\" minw=\"15\"/></c>",
              {{"wide", MakeTGA(8, 8, ZeColor::FromRGBA(0, 200, 0))},
               {"narrow", MakeTGA(8, 8, ZeColor::FromRGBA(200, 200, 0))}});
    ZeStateImage corners;
    LoadImage(corners, "c");
    // Two corners of 10 and at least one pixel between them need 2 x 10 + 1 = 21, which overrides
    // the smaller minw of 15.
    EXPECT_EQ(corners.GetLayer(0).geometry.minWidth, 21);

    ZeStateImage image;
    LoadImage(image, "s");
    ASSERT_EQ(image.GetLayerCount(), 2);
    struct Case
    {
        const char* name;
        int32_t width;
        ZeColor centre;
    };
    // Layers are tried in their order in the element and the first whose minimal width fits is
    // taken. At 100 both fit and "wide" wins by coming first; at 40 only the 32 of "narrow" fits;
    // at 20 neither does.
    const Case cases[] = {{"40 wide: second layer", 40, ZeColor::FromRGBA(200, 200, 0)},
                          {"100 wide: first layer", 100, ZeColor::FromRGBA(0, 200, 0)},
                          {"20 wide: no picture", 20, kStateImageBackground}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeBitmap bitmap = Paint(image, c.width, 10);
        // The stretch kernel may round a channel by a few steps.
        const ZeColor centre = bitmap.GetPixel(c.width / 2, 5);
        EXPECT_NEAR(centre.r, c.centre.r, 6);
        EXPECT_NEAR(centre.g, c.centre.g, 6);
        EXPECT_NEAR(centre.b, c.centre.b, 6);
        // The left edge is checked apart from the centre because the shape does not depend on a
        // layer being found: at 20 wide the outline is there although no picture is.
        EXPECT_EQ(bitmap.GetPixel(0, 5), ZeColor::FromRGBA(255, 0, 0)); // the shape's outline in every case
    }
}

TEST_F(StateImageTest, ASingleStretchedPictureIsEnlargedPixelatedAwayFromTheStylesOwnSize)
{
    const std::string children = "<plain><image id=\"p\"/></plain>"
                                 "<corners><image id=\"p\" hcorner=\"2\"/></corners>"
                                 "<tiled><image id=\"p\" fill=\"Pattern\"/></tiled>"
                                 "<two><image id=\"p\"/><image id=\"p\"/></two>";
    const std::map<std::string, std::string> files = {{"p", MakeTGA(8, 8, ZeColor::FromRGBA(0, 200, 0))}};
    struct Case
    {
        const char* resize;
        const char* element;
        bool pixelated;
    };
    // Sizes up to a tenth above the style's own stay smooth, while 1.2 and 0.8 are far enough
    // away. At 1.5 the last three cases would qualify by size, but corners, a pattern fill or a
    // second layer each rule the pixelated look out.
    const Case cases[] = {{"1.0", "plain", false}, {"1.1", "plain", false},   {"1.2", "plain", true},
                          {"0.8", "plain", true},  {"1.5", "corners", false}, {"1.5", "tiled", false},
                          {"1.5", "two", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.element) + " at " + c.resize);
        // The resize factor is a root attribute, so each case needs a newly prepared style.
        MakeStyle(std::string("Resize=\"") + c.resize + "\"", children, files);
        ZeStateImage image;
        // Mode 0 instead of the helper's -1, because with -1 the pictures stay as stored and the
        // resize factor could not show.
        LoadImage(image, c.element, 0);
        for (int32_t i = 0; i < image.GetLayerCount(); ++i)
            EXPECT_EQ(image.GetLayer(i).picture.IsPixelated(), c.pixelated);
    }
}

/// A strip of frames of side width, frame k filled with grey level 20 k.
std::string Strip(int32_t width, int32_t frames)
{
    // Frames are stacked from top to bottom. The level goes into the red channel alone, and the
    // cast to a byte limits the strip to 13 frames: frame 12 has 240, while frame 13 would need
    // 260 and wrap to 4.
    ZeBitmap bitmap;
    bitmap.SetSize(width, width * frames);
    for (int32_t k = 0; k < frames; ++k)
        bitmap.FillRect(ZeRect{0, k * width, width - 1, k * width + width - 1},
                        ZeColor::FromRGBA(static_cast<uint8_t>(20 * k), 0, 0));
    ZeMemoryStream stream;
    bitmap.SaveTGA(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

TEST_F(StateImageTest, KnobStripPaintsTheFrameOfTheValue)
{
    MakeStyle("", "<k><image id=\"strip\"/></k>", {{"strip", Strip(32, 10)}});
    ZeStateImage image;
    LoadImage(image, "k");
    double value = 0.5;
    // The image is handed the address of the value, not a number, so the variable must stay alive
    // as long as the image is painted.
    image.SetKnobInputs(&value, nullptr, false, false, 0.0);
    // 9 x 0.5 = 4.5 rounds to the even 4.
    EXPECT_EQ(Paint(image, 32, 32).GetPixel(16, 16), ZeColor::FromRGBA(80, 0, 0));
    // Changing the variable is enough, since the next Paint reads it through the pointer. 9 x 1.0
    // selects frame 9, the last of the ten, with red 20 x 9 = 180.
    value = 1.0;
    EXPECT_EQ(Paint(image, 32, 32).GetPixel(16, 16), ZeColor::FromRGBA(180, 0, 0));
    // The nominal height is that of one frame, not the 320 of the whole strip.
    EXPECT_EQ(image.GetNominalSize().y, 32);
}

TEST_F(StateImageTest, KnobStripOfFrameDeltasIsDecodedPastItsFirstFrame)
{
    // Each byte after the first 4 x 4 frame is stored as its difference to the byte one frame
    // earlier plus 128; a last frame cut short is decoded as far as it goes.
    struct Case
    {
        int32_t height;
    };
    // With frames of 4 x 4 pixels the heights mean two whole frames, one and a half, and three.
    for (const Case c : {Case{8}, Case{6}, Case{12}})
    {
        SCOPED_TRACE(c.height);
        MakeStyle("", "<k><image id=\"strip\" knobcompression=\"1\"/></k>",
                  {{"strip", MakeTGA(4, c.height, ZeColor::FromRGBA(130, 129, 128, 200))}});
        ZeStateImage image;
        LoadImage(image, "k");
        const ZeBitmap& picture = image.GetLayer(0).picture;
        ASSERT_EQ(picture.GetHeight(), c.height);
        // Row 3 is the last row of the first frame, which is stored as it is and must not be
        // changed by the decoding.
        EXPECT_EQ(picture.GetPixel(1, 3), ZeColor::FromRGBA(130, 129, 128, 200));
        // Red is 130 + 130 - 128 = 132 and green 129 + 129 - 128 = 130. Alpha gives 200 + 200 -
        // 128 = 272, which wraps in its byte to 16, so the sum must be taken modulo 256 and not
        // held at 255.
        EXPECT_EQ(picture.GetPixel(2, 4), ZeColor::FromRGBA(132, 130, 128, 16));
        // Row 5 is the bottom row of the strip that is 6 high, so the cut frame is decoded to its
        // very end.
        EXPECT_EQ(picture.GetPixel(3, 5), ZeColor::FromRGBA(132, 130, 128, 16));
        if (c.height > 8)
        {
            // The third frame adds to the decoded second one, not to its stored bytes: 132 + 130 -
            // 128 = 134 for red and 16 + 200 - 128 = 88 for alpha. Decoding therefore has to run
            // from the first frame to the last.
            EXPECT_EQ(picture.GetPixel(0, 8), ZeColor::FromRGBA(134, 131, 128, 88));
        }
    }
}

TEST_F(StateImageTest, ContrastAndBrightnessOfPictures)
{
    ZeBitmap picture;
    picture.SetSize(2, 1);
    picture.GetRow(0)[0] = ZeColor::FromRGBA(200, 200, 200).ToUInt32();
    picture.GetRow(0)[1] = ZeColor::FromRGBA(100, 100, 100).ToUInt32();
    ZeMemoryStream stream;
    picture.SaveTGA(stream);
    MakeStyle(
        "", "<p><image id=\"pic\" changecontrast=\"2.0\" changebrightness=\"0\"/></p>",
        {{"pic", std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()))}});
    ZeStateImage image;
    LoadImage(image, "p");
    const ZeBitmap& loaded = image.GetLayer(0).picture;
    // Contrast scales the distance from 127: 127 + 2 x (200 - 127) = 273 is held at 255, and 127 +
    // 2 x (100 - 127) = 73 for the second pixel. A brightness of 0 adds nothing.
    EXPECT_EQ(loaded.GetPixel(0, 0), ZeColor::FromRGBA(255, 255, 255));
    EXPECT_EQ(loaded.GetPixel(1, 0), ZeColor::FromRGBA(73, 73, 73));
}

TEST_F(StateImageTest, AdjustmentsAndCornersBeyondTheirRangesAreHeld)
{
    // Factors near the ends of the int range overflowed the pictures' adjustment (a brightness of
    // 2147483647 turned the picture black), and corners their minimal size.
    ZeBitmap picture;
    // One coloured pixel, one grey below the contrast's middle and one exactly on the middle, 127,
    // which no contrast factor can move.
    picture.SetSize(3, 1);
    picture.GetRow(0)[0] = ZeColor::FromRGBA(200, 100, 100).ToUInt32();
    picture.GetRow(0)[1] = ZeColor::FromRGBA(100, 100, 100).ToUInt32();
    picture.GetRow(0)[2] = ZeColor::FromRGBA(127, 127, 127).ToUInt32();
    ZeMemoryStream stream;
    picture.SaveTGA(stream);
    const std::string bytes(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
    // The huge contrast drives 200 up to 255 and 100 down to 0 but leaves 127 alone, since its
    // distance from the middle is 0.
    const struct
    {
        const char* keys;
        // For saturation the largest channel is kept. Full saturation turns (200, 100, 100) into
        // (200, 0, 0), and greys become pure red because a grey has hue 0. A saturation of 0
        // raises the other channels to the largest instead, giving (200, 200, 200).
        ZeColor expected[3];
    } cases[] = {
        {"changebrightness=\"2147483647\"",
         {ZeColor::FromRGBA(255, 255, 255), ZeColor::FromRGBA(255, 255, 255), ZeColor::FromRGBA(255, 255, 255)}},
        {"changebrightness=\"-1e300\"",
         {ZeColor::FromRGBA(0, 0, 0), ZeColor::FromRGBA(0, 0, 0), ZeColor::FromRGBA(0, 0, 0)}},
        {"changecontrast=\"1e300\"",
         {ZeColor::FromRGBA(255, 0, 0), ZeColor::FromRGBA(0, 0, 0), ZeColor::FromRGBA(127, 127, 127)}},
        {"changesaturation=\"1e300\"",
         {ZeColor::FromRGBA(200, 0, 0), ZeColor::FromRGBA(100, 0, 0), ZeColor::FromRGBA(127, 0, 0)}},
        {"multiplysaturation=\"-1e300\"",
         {ZeColor::FromRGBA(200, 200, 200), ZeColor::FromRGBA(100, 100, 100), ZeColor::FromRGBA(127, 127, 127)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        MakeStyle("", std::string("<p><image id=\"pic\" ") + c.keys + "/></p>", {{"pic", bytes}});
        ZeStateImage image;
        LoadImage(image, "p");
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(image.GetLayer(0).picture.GetPixel(x, 0), c.expected[x]) << x;
    }

    // The first corner is 2 to the power of 30, so twice its size no longer fits into 32 bits; the
    // second does not fit into 32 bits even by itself.
    MakeStyle("", "<p><image id=\"pic\" hcorner=\"1073741824\" vcorner=\"-99999999999\"/></p>", {{"pic", bytes}});
    ZeStateImage image;
    LoadImage(image, "p");
    const ZeImageGeometry& geometry = image.GetLayer(0).geometry;
    EXPECT_EQ(geometry.hCorner, 65535);
    // 2 x 65535 + 1, which is computed from the limited corner and so stays far inside the int
    // range.
    EXPECT_EQ(geometry.minWidth, 131071);
    EXPECT_EQ(geometry.vCorner, -65535);
    // 2 x -65535 + 1 is negative and must not pull the minimal height below 0.
    EXPECT_EQ(geometry.minHeight, 0);
    // Such corners do not fit into the picture: only the shape is painted, the picture is left out.
    const ZeBitmap painted = Paint(image, 4, 4);
    EXPECT_EQ(painted.GetPixel(0, 0), kStateImageBackground);
}

TEST_F(StateImageTest, ShapeBlendAndGradient)
{
    MakeStyle("",
              "<copy op=\"Copy\" color=\"0000FF80\" cornertype=\"Normal\" gradient=\"0\"><image id=\"red\"/></copy>"
              "<grad color=\"C8C8C8FF\" cornertype=\"Normal\" gradient=\"40\" gradienttype=\"Vertical\"/>"
              "<dark color=\"323232FF\" cornertype=\"Normal\" gradient=\"40\" gradienttype=\"Vertical\"/>",
              {{"red", MakeTGA(2, 2, ZeColor::FromRGBA(255, 0, 0))}});
    ZeStateImage copy;
    LoadImage(copy, "copy");
    // With layers, a fill below full alpha is blended over the copied picture instead of copied itself.
    const ZeColor mixed = Paint(copy, 8, 8).GetPixel(4, 4);
    // Red can only come from the picture and blue only from the half transparent fill, so both
    // being present proves a blend. The exact mix is left open by the wide bounds.
    EXPECT_GT(mixed.r, 90);
    EXPECT_GT(mixed.b, 90);
    EXPECT_GT(mixed.a, 200); // a copied fill would leave alpha 128

    struct Case
    {
        const char* name;
        uint8_t top;
        uint8_t bottom;
    };
    // The gradient moves away from the nearer end of the range: the light fill 0xC8 = 200 darkens
    // by 40 to 160, the dark fill 0x32 = 50 brightens by 40 to 90.
    const Case cases[] = {{"grad", 200, 160}, {"dark", 50, 90}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeStateImage image;
        LoadImage(image, c.name);
        const ZeBitmap bitmap = Paint(image, 4, 64);
        // The first row has the fill itself; the last row may be one step short of the end colour,
        // hence the tolerance below.
        EXPECT_EQ(bitmap.GetPixel(2, 0).r, c.top);
        EXPECT_NEAR(bitmap.GetPixel(2, 63).r, c.bottom, 1);
    }
}

TEST(StateImageGradientTest, TheGradientIsTheSignedLowByteOfTheSetting)
{
    // Only the low byte counts, as a signed number: 128 to 255 are negative and give no gradient.
    struct Case
    {
        int32_t gradient;
        uint8_t fill;
        uint8_t expected;
    };
    // 296 is 256 + 40 and -216 is -256 + 40, so both act like 40. 200 stands for -56 and 128 for
    // -128, which leave the fill alone, as does 256 with its low byte of 0. 127 is the largest
    // setting that has an effect: 100 + 127 = 227.
    const Case cases[] = {{40, 200, 160},  {40, 50, 90},    {296, 200, 160}, {-216, 200, 160},
                          {200, 200, 200}, {200, 50, 50},   {-40, 200, 200}, {256, 200, 200},
                          {127, 100, 227}, {128, 200, 200}, {255, 100, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gradient);
        // An alpha of 77 differs from every usual value, so the check also shows that the gradient
        // passes alpha through unchanged.
        const ZeColor fill = ZeColor::FromRGBA(c.fill, c.fill, c.fill, 77);
        EXPECT_EQ(ze::detail::GradientColor(fill, c.gradient),
                  ZeColor::FromRGBA(c.expected, c.expected, c.expected, 77));
    }
}

TEST_F(StateImageTest, OpNoneDrawsNeitherShapeNorPicture)
{
    MakeStyle("",
              "<none op=\"none\" color=\"FF0000FF\" cornertype=\"Normal\" gradient=\"0\"/>"
              "<nonepic op=\"None\" color=\"FF0000FF\" cornertype=\"Normal\"><image id=\"green\"/></nonepic>"
              "<plain color=\"FF0000FF\" cornertype=\"Normal\" gradient=\"0\"/>",
              {{"green", MakeTGA(2, 2, ZeColor::FromRGBA(0, 255, 0))}});
    struct Case
    {
        const char* name;
        int32_t op;
        ZeColor centre;
    };
    // "plain" is the control: the same red shape without an op key loads as op 1 and is painted,
    // so the bare background of the other two is due to op 0 and not to a shape that would be
    // invisible anyway.
    const Case cases[] = {{"none", 0, kStateImageBackground},
                          {"nonepic", 0, kStateImageBackground},
                          {"plain", 1, ZeColor::FromRGBA(255, 0, 0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeStateImage image;
        LoadImage(image, c.name);
        EXPECT_EQ(image.shape.op, c.op);
        EXPECT_EQ(Paint(image, 8, 8).GetPixel(4, 4), c.centre);
    }
}

TEST_F(StateImageTest, AutomaticInversionByLuminance)
{
    MakeStyle("AutoColorInvertPhysical=\"255\" AutoColorInvertLimit=\"128\"",
              "<g129 color=\"818181FF\"/><g128 color=\"808080FF\"/><red color=\"FF0000FF\"/>"
              "<inv inversion=\"Inverted\"/><parent inversion=\"By the parent\"/>");
    struct Case
    {
        const char* name;
        bool parentBright;
        bool bright;
        bool fromParent;
    };
    // The limit itself does not count as bright: 0x81 = 129 is above 128, 0x80 = 128 is not. Pure
    // red stays dark although one channel is 255, as the luminance weighs all three. "inv" is
    // bright by its own setting, and "parent" takes over parentBright.
    const Case cases[] = {{"g129", false, true, false},
                          {"g128", false, false, false},
                          {"red", false, false, false},
                          {"inv", false, true, false},
                          {"parent", true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeStateImage image;
        LoadImage(image, c.name);
        ZeStyleTarget target;
        // Starting from the opposite of the expected value makes sure that ApplyInversion really
        // writes the flag, also when the result is false.
        target.bright = !c.bright;
        // The return value tells whether the flag was taken from the parent, which is true for the
        // last case alone.
        EXPECT_EQ(ZeStateImage::ApplyInversion(image, target, *m_style, c.parentBright), c.fromParent);
        EXPECT_EQ(target.bright, c.bright);
    }
}

TEST_F(StateImageTest, RecolouredCopiesAreCachedMostRecentFirst)
{
    MakeStyle("", "<c changecolorbycolorize=\"255\"><image id=\"pic\"/></c>",
              {{"pic", MakeTGA(4, 4, ZeColor::FromRGBA(128, 128, 128))}});
    ZeStateImage image;
    LoadImage(image, "c");
    ZeStyleTarget target;
    // Red runs from 0 to 39 x 6 = 234 without wrapping, so the 40 colours are all different and
    // each needs its own copy.
    for (int32_t i = 0; i < 40; ++i)
    {
        target.colorize = ZeColor::FromRGBA(static_cast<uint8_t>(i * 6), 40, 200);
        Paint(image, 4, 4, target);
    }
    ZeStateImageLayer& layer = image.GetLayer(0);
    // 40 copies were made but 33 are kept, so the cache is bounded and seven have been dropped.
    EXPECT_EQ(layer.copies.Count(), 33);
    EXPECT_EQ(layer.copies[0]->color, target.colorize.ToUInt32());
    // A colour used before moves to the front without a new copy.
    target.colorize = ZeColor::FromRGBA(38 * 6, 40, 200);
    // Index 38 was the last but one colour painted, so its copy is still in the cache, just behind
    // the front.
    const ZeColor tinted = Paint(image, 4, 4, target).GetPixel(1, 1);
    EXPECT_EQ(layer.copies.Count(), 33);
    EXPECT_EQ(layer.copies[0]->color, target.colorize.ToUInt32());
    // Guards against a cache entry that has the right key while the stored grey picture is
    // painted.
    EXPECT_NE(tinted, ZeColor::FromRGBA(128, 128, 128));
}

// Pictures that cannot be painted are left out; the shape (the default look of the state) is painted and
// nothing is read outside the picture or divided by its size.
TEST_F(StateImageTest, UnpaintablePicturesPaintTheShapeOnly)
{
    MakeStyle("",
              "<corners hcorner=\"10\" vcorner=\"10\" color=\"00FF00FF\" cornertype=\"Normal\" gradient=\"0\" "
              "rectangleborderx=\"3\" rectanglebordery=\"3\"><image id=\"small\"/></corners>",
              {{"small", MakeTGA(8, 8, ZeColor::FromRGBA(255, 255, 0))}});
    struct Case
    {
        const char* name;
        int32_t pictureWidth; // 0: cleared picture
        int32_t pictureHeight;
        bool knob;
    };
    // The corners need 21 pixels but the picture has 8. A knob frame is as high as the strip is
    // wide, so a 16 x 8 strip has 8 / 16 = 0 whole frames, and a width of 0 would be a division by
    // zero.
    const Case cases[] = {{"corners larger than the picture", 8, 8, false},
                          {"picture of zero size", 0, 0, false},
                          {"knob strip of zero width", 0, 0, true},
                          {"knob strip lower than a frame", 16, 8, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeStateImage image;
        LoadImage(image, "corners");
        // The file is 8 x 8 in every case, so the other sizes are set directly in the loaded
        // layer.
        ZeBitmap& picture = image.GetLayer(0).picture;
        if (c.pictureWidth == 0)
            picture.Clear();
        else
        {
            picture.SetSize(c.pictureWidth, c.pictureHeight);
            picture.Fill(ZeColor::FromRGBA(255, 255, 0));
        }
        double value = 1.0;
        if (c.knob)
            image.SetKnobInputs(&value, nullptr, false, false, 0.0);
        // 30 is above the 21 that the corners require, so the layer is not refused for the size of
        // the target; what has to stop it is the picture.
        const ZeBitmap bitmap = Paint(image, 30, 30);
        // The shape is inset by its border of 3, so this pixel lies outside it and would turn
        // yellow if the picture were painted.
        EXPECT_EQ(bitmap.GetPixel(1, 1), kStateImageBackground);          // no picture
        EXPECT_EQ(bitmap.GetPixel(15, 15), ZeColor::FromRGBA(0, 255, 0)); // the shape
    }
}

TEST_F(StateImageTest, ElementStatesChooseImageAndAlpha)
{
    const std::string picture = MakeTGA(2, 2, ZeColor::FromRGBA(9, 9, 9));
    MakeStyle("",
              "<e normalalpha=\"250\" Focusedalpha=\"240\" HLalpha=\"230\" FocusedHLalpha=\"220\" Clickedalpha=\"210\" "
              "ClickedHLalpha=\"200\" Disabledalpha=\"190\"><normal><image id=\"p\"/></normal>"
              "<hl><image id=\"p\"/></hl><focused><image id=\"p\"/></focused></e><empty/>",
              {{"p", picture}});
    ZeElementStates states;
    states.Load(Element("e"), *m_style, 0);
    // The three images use the same picture, so the choice can only be checked by address.
    ZeStateImage* normal = &states.GetImage(ZeElementStates::Normal);
    ZeStateImage* hl = &states.GetImage(ZeElementStates::Highlighted);
    ZeStateImage* focused = &states.GetImage(ZeElementStates::Focused);
    struct Case
    {
        const char* name;
        uint8_t flags;
        ZeStateImage* image;
        uint8_t alpha;
    };
    const uint8_t on = kPaintStateEnabled;
    // Image and alpha are chosen independently. A missing image falls back to that of a simpler
    // state, but the alpha remains that of the exact state: a click without a clicked image shows
    // the normal image with Clickedalpha 210, and focus comes before highlighting when both have
    // an image.
    const Case cases[] = {
        {"normal", on, normal, 250},
        {"disabled without its image", 0, normal, 190},
        {"focused and highlighted without focusedhl", on | kPaintStateFocused | kPaintStateHighlighted, focused, 220},
        {"clicked and highlighted with only hl", on | kPaintStateClicked | kPaintStateHighlighted, hl, 200},
        {"clicked without clicked image", on | kPaintStateClicked, normal, 210},
        {"highlighted", on | kPaintStateHighlighted, hl, 230}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(&states.SelectImage(c.flags), c.image);
        EXPECT_EQ(states.SelectAlpha(c.flags), c.alpha);
    }

    ZeElementStates empty;
    empty.Load(Element("empty"), *m_style, 0);
    // Load adds the missing "normal" item to the element, so loading changes the definition and
    // not just the states.
    EXPECT_NE(Element("empty").FindSubItem(ZeString("normal")), nullptr);
    EXPECT_FALSE(empty.GetImage(ZeElementStates::Normal).HasLayers());
    EXPECT_EQ(empty.border, (ZePoint{2, 2}));
    EXPECT_EQ(empty.contentOffset, (ZePoint{0, 0}));
    EXPECT_FALSE(empty.invertClicked);
    for (int32_t s = 0; s < ZeElementStates::StateCount; ++s)
        EXPECT_EQ(empty.GetAlpha(s), 255);
}

TEST_F(StateImageTest, BordersFollowOversamplingAndResize)
{
    const std::string picture = MakeTGA(8, 8, ZeColor::FromRGBA(9, 9, 9));
    MakeStyle("Resize=\"1.5\"",
              "<over borderx=\"8\" deflayoutborderx=\"8\"><normal><image id=\"p\" Oversampling=\"2\"/></normal></over>"
              "<plain borderx=\"8\" deflayoutborderx=\"8\"><normal><image id=\"p\"/></normal></plain>",
              {{"p", picture}});
    // The sums below rest on this factor, so the test stops here if the root attribute was not
    // taken over.
    ASSERT_DOUBLE_EQ(m_style->GetResizeFactor(), 1.5);
    ZeElementStates over;
    over.Load(Element("over"), *m_style, 0);
    // The border of 8 is first resized to 8 x 1.5 = 12 and then divided by the oversampling of 2.
    EXPECT_EQ(over.border.x, 6); // 12 / 2
    // The picture goes the same way, 8 x 1.5 / 2 = 6, and so stays in proportion to the border.
    EXPECT_EQ(over.GetImage(ZeElementStates::Normal).GetLayer(0).picture.GetWidth(), 6);
    ZeElementStates plain;
    plain.Load(Element("plain"), *m_style, 0);
    // Without oversampling the border stays as written, whereas the default layout border follows
    // the factor: 8 x 1.5 = 12.
    EXPECT_EQ(plain.border.x, 8);
    EXPECT_EQ(plain.defaultLayoutBorder.x, 12);
}

TEST_F(StateImageTest, SwapAxesTurnsPicturesAndSettings)
{
    ZeBitmap bitmap;
    // Unequal sides and a single red pixel in the top right corner make the direction of the turn
    // visible.
    bitmap.SetSize(4, 2);
    bitmap.Fill(ZeColor::FromRGBA(1, 1, 1));
    bitmap.GetRow(0)[3] = ZeColor::FromRGBA(255, 0, 0).ToUInt32();
    ZeMemoryStream stream;
    bitmap.SaveTGA(stream);
    MakeStyle(
        "",
        "<e borderx=\"5\" bordery=\"1\" rectangleborderx=\"3\"><normal><image id=\"p\" hcorner=\"1\"/></normal></e>",
        {{"p", std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()))}});
    ZeElementStates states;
    states.Load(Element("e"), *m_style, -1);
    states.SwapAxes();
    ZeStateImage& normal = states.GetImage(ZeElementStates::Normal);
    const ZeBitmap& turned = normal.GetLayer(0).picture;
    ASSERT_EQ(turned.GetWidth(), 2);
    ASSERT_EQ(turned.GetHeight(), 4);
    // A clockwise quarter turn takes (3, 0) to (1, 3); a mere exchange of x and y would have put
    // the pixel at (0, 3).
    EXPECT_EQ(turned.GetPixel(1, 3), ZeColor::FromRGBA(255, 0, 0)); // top right turns to bottom right
    // The settings have to move along with the picture, or the corner would be cut from the wrong
    // side: hcorner becomes the vertical corner and the border (5, 1) becomes (1, 5).
    EXPECT_EQ(normal.GetLayer(0).geometry.vCorner, 1);
    EXPECT_EQ(normal.shape.rectangleBorderY, 3);
    EXPECT_EQ(states.border, (ZePoint{1, 5}));
}
} // namespace

namespace
{
std::string Deflated(const std::string& bytes)
{
    ZeMemoryStream packed;
    ZeZLIBStream deflater;
    deflater.Open(&packed, true, 100);
    deflater.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // The compressor may hold back data until it is finished, so the packed bytes are read only
    // after Finish and Close.
    deflater.Finish();
    deflater.Close();
    return std::string(reinterpret_cast<const char*>(packed.GetData()), static_cast<size_t>(packed.GetSize()));
}

TEST_F(StateImageTest, KnobStripWithASeparateAlphaPlane)
{
    // Two 4 x 4 frames; frame 0's alpha is 100, frame 1 stores its difference to frame 0 plus 128.
    std::string alpha(16, static_cast<char>(100));
    // The stored byte is 88; decoding adds frame 0's alpha and takes off 128 again: 88 + 100 - 128
    // = 60.
    alpha += std::string(16, static_cast<char>(60 - 100 + 128));
    MakeStyle("",
              "<strip><image id=\"knob\" knobcompression=\"2\"/></strip>"
              "<broken><image id=\"lost\" knobcompression=\"2\"/></broken>",
              {{"knob", MakeTGA(4, 8, ZeColor::FromRGBA(10, 20, 30, 255))},
               {"knobalpha", Deflated(alpha)},
               {"lost", MakeTGA(4, 8, ZeColor::FromRGBA(10, 20, 30, 255))}});
    ZeStateImage image;
    LoadImage(image, "strip");
    const ZeBitmap& picture = image.GetLayer(0).picture;
    // The separate plane replaces the 255 stored in the picture. Colours are not differences in
    // this mode: frame 1 keeps 10, 20, 30 as stored.
    EXPECT_EQ(picture.GetPixel(1, 1), ZeColor::FromRGBA(10, 20, 30, 100));
    EXPECT_EQ(picture.GetPixel(2, 6), ZeColor::FromRGBA(10, 20, 30, 60));
    // Without its alpha resource the strip cannot be read.
    ZeStateImage lost;
    // Caught by hand instead of with EXPECT_THROW because the text is checked too: it must name
    // the alpha resource, the picture's id followed by "alpha".
    try
    {
        LoadImage(lost, "broken");
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Cannot find requested resource (lostalpha).");
    }
}

TEST_F(StateImageTest, ResetMakesAPlainRecolouredShape)
{
    TestStyle& style = MakeStyle("MainColor1=\"00FF00FF\"", "<plain><image id=\"pic\"/></plain>",
                                 {{"pic", MakeTGA(4, 4, ZeColor::FromRGBA(1, 2, 3, 255))}});
    ZeStateImage image;
    LoadImage(image, "plain");
    ASSERT_TRUE(image.HasLayers());
    ZeStateImage::Reset(image, style);
    EXPECT_FALSE(image.HasLayers());
    EXPECT_TRUE(image.IsFinished());
    EXPECT_EQ(image.shape.rectangleColor.a, 0);
    EXPECT_EQ(image.shape.height, 255);
    // The full amount on index 1 ties later layers to the style's first main colour, here green.
    EXPECT_EQ(image.layerDefaults.recolor.imageAmounts[1], 255);
    // The expected colour is worked out by the same recolouring with the same amount, so the test
    // fixes the base colour 0x7F, 0, 0 and the amount without repeating the colour arithmetic.
    ZeImageRecolor towardsOne;
    towardsOne.imageAmounts[1] = 255;
    EXPECT_EQ(image.shape.color, towardsOne.ApplyToColor(ZeColor::FromRGBA(0x7F, 0, 0, 0xFF), false, style));
}

TEST_F(StateImageTest, LoadSettingsReadsOverTheImagesOwnValues)
{
    TestStyle& style = MakeStyle("", "<first hcorner=\"3\" color=\"102030FF\" Oversampling=\"2\"/>"
                                     "<second cornersize=\"5\" fill=\"Pattern\"/>");
    ZeStateImage image;
    LoadImage(image, "first");
    // No defaults are passed: the values the image already has take their place, so a key missing
    // in "second" leaves what "first" has set.
    ZeStateImage::LoadSettings(image, Element("second"), style);
    EXPECT_EQ(image.layerDefaults.hCorner, 3);
    EXPECT_EQ(image.layerDefaults.fill, 3);
    // Oversampling is never inherited.
    EXPECT_EQ(image.layerDefaults.oversampling, 1);
    EXPECT_EQ(image.shape.cornerSize, 5);
    // "second" has no colour, so the one read from "first" must survive the second read.
    EXPECT_EQ(image.shape.color, ZeColor::FromHexString(ZeString("102030FF")));
}
} // namespace
