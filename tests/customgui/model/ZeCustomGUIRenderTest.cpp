// The working background of a custom GUI project: sizes of the variants, the order in which items
// draw, the kinds' contributions, and stored pictures of a project with every kind.
#include "controls/lists/ZeListBox.h"
#include "core/ZeException.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlMessage.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "templates/ZeGUIDataInstaller.h"
#include "tests/customgui/model/ZeCustomGUIItemTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/templates/ZeTemplateTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace cguirender
{
namespace
{
// Both colours are fully opaque and use a single channel, so a wrong stacking order shows as a
// wrong channel and not as a slight shift in shade.
constexpr ZeColor kRed = ZeColor::FromRGBA(255, 0, 0, 255);
constexpr ZeColor kBlue = ZeColor::FromRGBA(0, 0, 255, 255);

// Ties the font library to a block. The tests declare it before their project, so it is destroyed
// after the project and its fonts.
struct FontScope
{
    FontScope() { ZeFont::InitializeLibrary(); }
    ~FontScope() { ZeFont::ReleaseLibrary(); }
};

// Prepares each of the project's fonts for as many size variants as subSizeCount says. Set
// subSizeCount, and style values such as spaceBetweenChars, before calling it: the fonts are
// prepared from what the project holds at that moment.
void PrepareFonts(ZeCustomGUI& project)
{
    ZeString errors;
    for (int32_t i = 0; i < ZeCustomGUI::kFontCount; ++i)
        project.GetFont(i).PrepareFonts(project.settings.subSizeCount, errors);
}

// An opaque picture whose colour changes with the position, so that a shifted or wrongly scaled
// drawing changes the result. The integer divisions keep the channels inside a byte: at width 320
// the red runs from 40 to 40 + 319 x 120 / 320 = 159, and green likewise ends below 160.
ZeBitmap Gradient(int32_t width, int32_t height)
{
    ZeBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.GetRow(y)[x] = ZeColor::FromRGBA(static_cast<uint8_t>(40 + x * 120 / width),
                                                    static_cast<uint8_t>(60 + y * 100 / height), 110, 255)
                                      .ToUInt32();
    return bitmap;
}

// Creates an item of kind T, places it and moves it into the project. The returned reference
// points at the object the project now owns, so it must not be used after the project is gone. The
// static_cast relies on AddItem handing back the item it was given.
template <class T> T& Add(ZeCustomGUI& project, int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto item = std::make_unique<T>();
    item->x = x;
    item->y = y;
    item->width = width;
    item->height = height;
    return static_cast<T&>(*project.AddItem(std::move(item)));
}

// The source picture is 4 x 4 while the item is 10 x 10, so drawing it goes through the stretching
// code. Callers that want another box change width and height on the returned item before they
// render.
ZeCustomGUIImageItem& AddImage(ZeCustomGUI& project, ZeColor color, int32_t x, int32_t y)
{
    auto& image = Add<ZeCustomGUIImageItem>(project, x, y, 10, 10);
    image.image.SetSize(4, 4);
    image.image.Fill(color);
    return image;
}

} // namespace

// Renders one background at several variants and checks size, opacity and repaint requests.
// Rounding halves up would give 8 x 5 for {3, 2} and 3 x 2 for {4, 4}, where the table wants 8 x 4
// and 2 x 2. Dropping the fraction would give 7 x 4 and 2 x 1.
TEST(ZeCustomGUIRenderTest, VariantsScaleTheBackgroundRoundingTiesToEven)
{
    struct Case
    {
        // count is the number of variants the GUI has and index the one rendered, counted from 1.
        // Index 2 means half size with two variants but three quarters with three.
        int32_t count;
        int32_t index;
        int32_t width;
        int32_t height;
    };
    // A 10 x 6 background: 7.5 -> 8 and 4.5 -> 4 at 0.75; 2.5 -> 2 and 1.5 -> 2 at 0.25.
    const Case cases[] = {{1, 1, 10, 6}, {2, 2, 5, 3}, {3, 2, 8, 4}, {3, 3, 5, 3}, {4, 4, 2, 2}};
    for (const Case& c : cases)
    {
        ZeCustomGUI project;
        project.settings.subSizeCount = c.count;
        project.background.SetSize(10, 6);
        // The source has alpha 0 on purpose: the corner checks below expect 255, so the render has
        // to make the working background opaque itself.
        project.background.Fill(ZeColor::FromRGBA(10, 20, 30, 0));
        int32_t repaints = 0;
        project.repaintRequested = [&] { ++repaints; };
        project.RenderBackground(c.index);
        EXPECT_EQ(project.workingBackground.GetWidth(), c.width) << c.count << "/" << c.index;
        EXPECT_EQ(project.workingBackground.GetHeight(), c.height) << c.count << "/" << c.index;
        EXPECT_EQ(project.workingBackground.GetPixel(0, 0).a, 255);
        EXPECT_EQ(project.workingBackground.GetPixel(c.width - 1, c.height - 1).a, 255);
        // The text names the size of the full background, whichever variant was rendered.
        EXPECT_EQ(project.sizeText.ToUTF8(), "Size: 10 x 6");
        EXPECT_EQ(repaints, 1);
        // With false as the second argument the render asks for no repaint, so the counter stays
        // at 1.
        project.RenderBackground(c.index, false);
        EXPECT_EQ(repaints, 1);
    }
}

// Red covers 0 to 9 and blue 5 to 14 on both axes. Pixel (7, 7) lies in both and must be red, the
// item added first; (12, 12) lies in blue alone; (25, 25) lies in the disabled green item and must
// keep the black of the background.
TEST(ZeCustomGUIRenderTest, EarlierItemsLieOnTopAndDisabledOnesDrawNothing)
{
    ZeCustomGUI project;
    project.background.SetSize(40, 40);
    project.background.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    AddImage(project, kRed, 0, 0);
    AddImage(project, kBlue, 5, 5);
    ZeCustomGUIImageItem& hidden = AddImage(project, ZeColor::FromRGBA(0, 255, 0, 255), 20, 20);
    hidden.enabled = false;
    // The owner is cleared so that the check after the render proves that rendering sets it again,
    // even on an item that is disabled and draws nothing.
    hidden.owner = nullptr;
    project.RenderBackground(1);
    // The pictures are stretched bilinearly from 4 x 4, so their colours come out nearly whole.
    const auto near = [](ZeColor actual, ZeColor wanted) {
        // Allows less than 8 of difference per colour channel and leaves alpha out.
        return std::abs(actual.r - wanted.r) < 8 && std::abs(actual.g - wanted.g) < 8 &&
               std::abs(actual.b - wanted.b) < 8;
    };
    EXPECT_TRUE(near(project.workingBackground.GetPixel(7, 7), kRed));
    EXPECT_TRUE(near(project.workingBackground.GetPixel(12, 12), kBlue));
    EXPECT_EQ(project.workingBackground.GetPixel(25, 25), ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(hidden.owner, &project);

    // An image kept out of the background still gets its working image for the canvas.
    project.GetItem(0)->renderToBackground = false;
    project.RenderBackground(1);
    // Blue starts at 5, so only the red image could have coloured (2, 2). Black here means that
    // the red one was left out of the background.
    EXPECT_EQ(project.workingBackground.GetPixel(2, 2), ZeColor::FromRGBA(0, 0, 0, 255));
    const auto& first = static_cast<const ZeCustomGUIImageItem&>(*project.GetItem(0));
    // The working image has the size of the item's box, 10, and not that of the 4 x 4 source.
    EXPECT_EQ(first.rendered.GetWidth(), 10);
    EXPECT_TRUE(near(first.rendered.GetPixel(3, 3), kRed));
}

// Four lines make three steps over the width of 201: 20 + 0, 20 + 67, 20 + 134 and 20 + 201. The
// last one, 221, is one pixel past the slider's own last column, 220.
TEST(ZeCustomGUIRenderTest, SliderScaleLinesFallOnIntegerThirds)
{
    ZeCustomGUI project;
    project.background.SetSize(260, 80);
    project.background.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    auto& slider = Add<ZeCustomGUISliderItem>(project, 20, 40, 201, 20);
    slider.showUnits = true;
    slider.showUnitText = false;
    // Without small lines only the main marks remain, so any other bright pixel in the tested row
    // is an error.
    slider.unitSmallCount = 0;
    slider.unitWidth = 1;
    // At depth 1.0 the lines run over 20 rows, as many as the slider is high, so the row tested
    // below, y 30, crosses each of them in the middle.
    slider.unitLineDepth = 1.0;
    project.RenderBackground(1);
    // Lines above the slider (y 20 to 39), at x1 + (201 x j) / 3.
    for (int32_t x = 10; x < 240; ++x)
    {
        const bool line = x == 20 || x == 87 || x == 154 || x == 221;
        // The comparison works both ways: a missing line fails at its x, and a stray one fails at
        // any other x from 10 to 239.
        EXPECT_EQ(project.workingBackground.GetPixel(x, 30).r == 255, line) << x;
    }

    // One label draws nothing.
    slider.units = ZeString("Only");
    // Four labels make three steps, so a single label would leave zero steps to divide the width
    // by. The render starts again from the black background, so the lines of the first pass are
    // gone from the result.
    project.RenderBackground(1);
    EXPECT_EQ(project.workingBackground.GetPixel(20, 30), ZeColor::FromRGBA(0, 0, 0, 255));
}

// A slider of a million pixels with a border of minus a million spans three million pixels: its
// marks and small lines are placed in 64 bits (index times span passes 32 bits), so that the mark
// of index 2000 of 3000 steps and the small line 2000 of 3000 fall on x 20.
TEST(ZeCustomGUIRenderTest, SliderLinesOfAHugeSpanFallWhereTheyBelong)
{
    // steps is the number of main steps between labels and smallCount the number of small lines
    // inside one step. 2999 small lines cut the single step into 3000 parts, so both cases give
    // the same spacing.
    struct Case
    {
        const char* name;
        int32_t steps;
        int32_t smallCount;
    };
    const Case cases[] = {{"marks", 3000, 0}, {"small lines", 1, 2999}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCustomGUI project;
        project.background.SetSize(260, 80);
        project.background.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        auto& slider = Add<ZeCustomGUISliderItem>(project, -999980, 40, 1000000, 20);
        // Each semicolon ends a label and the "a" is the last one, so there is one label more than
        // there are steps.
        slider.units = ZeString::FromLatin1((std::string(static_cast<size_t>(c.steps), ';') + "a").c_str());
        slider.showUnits = true;
        slider.showUnitText = false;
        slider.unitBorder = -1000000;
        slider.unitSmallCount = c.smallCount;
        slider.unitWidth = 1;
        slider.unitSmallWidth = 1;
        slider.unitLineDepth = 1.0;
        slider.unitSmallDepth = 1.0;
        project.RenderBackground(1);
        // Neighbouring lines are 1000 pixels apart, so only one of them can fall on a canvas 260
        // wide.
        for (int32_t x = 0; x < 260; ++x)
            EXPECT_EQ(project.workingBackground.GetPixel(x, 35).r == 255, x == 20) << x;
    }
}

// A selector's strip holds a frame per entry: entries times the item's height past 32 bits is a strip
// too large for a bitmap, which stops the render with the bitmap's error; the entries of a spacing
// of a million pixels are placed in 64 bits.
TEST(ZeCustomGUIRenderTest, SelectorStripsOfManyEntriesStayInside32Bits)
{
    // First the height is too large, then the spacing. The same item is used for both, so the
    // second render also shows that a failed render leaves the selector usable.
    ZeCustomGUI project;
    auto& selector = Add<ZeCustomGUISelectorItem>(project, 0, 0, 1, 1000000);
    selector.controlIfPossible = false;
    selector.templateEnable = false;
    selector.showText = false;
    selector.vertical = true;
    // 2200 semicolons make 2200 entries, as the strip height at the end shows: there the item is
    // one pixel high and the strip 2200.
    selector.itemsText = ZeString::FromLatin1(std::string(2200, ';').c_str());
    try
    {
        project.RenderBackground(1);
        // Reached only if the render did not throw. ADD_FAILURE lets the test go on to the second
        // half.
        ADD_FAILURE() << "rendered";
    }
    catch (const ZeException& error)
    {
        // 2200 x 1000000 is 2200000000, more than a 32-bit number holds. The message names
        // 2147483647, so the height is held at the largest value instead of wrapping round to a
        // negative one.
        EXPECT_EQ(error.GetMessage().ToUTF8(), "Image of 1 x 2147483647 pixels is too large.");
    }
    // The strip is now small enough to be made, but the entries are far apart: 2199 gaps of
    // 1000000 pixels put the last one about 2199000000 pixels down, which again exceeds 32 bits.
    selector.height = 1;
    selector.spacing = 1000000;
    project.RenderBackground(1);
    EXPECT_EQ(selector.strip.GetWidth(), 1);
    EXPECT_EQ(selector.strip.GetHeight(), 2200);
}

// Ratios far off their range from a project file: the shadow's are read within 0 to 1, and the menu
// arrows' and the knob's label stretch place what they draw beyond the picture, each position held
// inside the int range (the knob's labels then span a layer too large for a bitmap, which stops the
// render with the bitmap's error).
TEST(ZeCustomGUIRenderTest, RatiosFarOffTheirRangeRenderWithinTheIntRange)
{
    FontScope fonts;
    // tooLarge marks the cases whose render must end with the bitmap's size error; the others must
    // render without any error.
    struct Case
    {
        const char* kind;
        const char* key;
        const char* value;
        bool tooLarge = false;
    };
    const Case cases[] = {
        {"Panel", "ShadowSize", "1e300"},        {"Panel", "ShadowDiffusion", "1e300"},
        {"Panel", "ShadowDistance", "-1e300"},   {"Menu", "ArrowSize", "1e300"},
        {"Menu", "ArrowWidening", "-1e300"},     {"Menu", "ArrowDistance", "1e300"},
        {"Knob", "UnitXStretch", "1e300", true}, {"Knob", "UnitXStretch", "-1e300", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind) + " " + c.key + "=" + c.value);
        // The values go in through a stored project, as attributes of an element, because the
        // limits under test belong to reading a file. Setting the members directly would go round
        // them.
        ZeXMLElement root;
        root.SetName(ZeString("CustomGUI"));
        ZeXMLElement* element = root.AddSubItem(ZeString("Item"));
        // One attribute set serves the three kinds and switches on what the ratios act on: the
        // shadow, the menu arrows and the unit labels. The value under test comes last in the
        // list.
        const char* const attributes[][2] = {
            {"Type", c.kind},    {"Pos", "5,5"},
            {"Size", "40,30"},   {"Custom", "1"},
            {"ShowShadow", "1"}, {"ShowArrows", "1"},
            {"ShowUnits", "1"},  {"ShowUnitText", "1"},
            {"Units", "a;b;c"},  {"ControlIfPossible", "0"},
            {c.key, c.value},
        };
        for (const auto& [key, value] : attributes)
            element->SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(ZeString::FromLatin1(value)));
        ZeCustomGUI project;
        // A mode of 0 loads, where kSaving saves.
        ZeStoreContext load{0, &root};
        project.Store(load);
        ASSERT_EQ(project.GetItemCount(), 1);
        // Loading also renders, and an error in that render ends up in renderError instead of
        // being thrown. That is why the item count can be asserted before the error is looked at.
        const std::string error = project.renderError.ToUTF8();
        if (c.tooLarge)
            EXPECT_NE(error.find("pixels is too large."), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
        const ZeCustomGUIItem& item = *project.GetItem(0);
        // Checked for each case, not only for the shadow ones: whatever was stored, the three
        // shadow ratios must lie within 0 to 1 after loading.
        EXPECT_GE(item.shadowSize, 0.0);
        EXPECT_LE(item.shadowSize, 1.0);
        EXPECT_GE(item.shadowDiffusion, 0.0);
        EXPECT_LE(item.shadowDiffusion, 1.0);
        EXPECT_GE(item.shadowDistance, 0.0);
        EXPECT_LE(item.shadowDistance, 1.0);
    }
}

// A live text is left for the canvas to draw, while a decorated one is rendered into its own
// layer. The same item is rendered twice, so the flag has to be worked out anew on each render and
// not only the first time.
TEST(ZeCustomGUIRenderTest, TextIsLiveOnlyWithoutDecorations)
{
    FontScope fonts;
    ZeCustomGUI project;
    project.background.SetSize(100, 40);
    PrepareFonts(project);
    // Font 2 is the one a text item uses unless told otherwise; the spacing test further down
    // relies on the same index.
    project.GetFont(2).includeGlobalFonts = false;
    auto& text = Add<ZeCustomGUITextItem>(project, 0, 0, 100, 40);
    project.RenderBackground(1);
    EXPECT_TRUE(text.live);
    text.outlineEnabled = true;
    // Keeps the rendered text with the item, in textLayer, so the last check can see that a layer
    // as wide as the item was made.
    text.renderToBackground = false;
    project.RenderBackground(1);
    EXPECT_FALSE(text.live);
    EXPECT_EQ(text.textLayer.GetWidth(), 100);
}

// The rendered text follows its style's character spacing and vertical shift, as the exported
// text control does: three extra pixels after each character move the fourth glyph 9 pixels on,
// a shift of 4 raises every glyph by 4.
TEST(ZeCustomGUIRenderTest, RenderedTextTakesItsStylesSpacingAndShift)
{
    // dx and dy are the shifts expected against the plain text. With four letters there are three
    // gaps before the last one, so a spacing of 3 gives 3 x 3 = 9. The spacing after the last
    // letter leaves no ink.
    struct Case
    {
        const char* name;
        double spacing;
        int32_t shift;
        int32_t dx;
        int32_t dy;
    };
    const Case cases[] = {{"spacing", 3.0, 0, 9, 0}, {"shift", 0.0, 4, 0, -4}};
    FontScope fonts;
    // The ink box of a text layer: left, top, right, bottom.
    const auto ink = [](const ZeBitmap& layer)
    {
        // The box starts inside out, so the first pixel with ink sets all four sides. A layer
        // without ink leaves x2 at -1 and x1 at its huge start value, which the assertion on the
        // plain text below catches.
        ZeRect box{INT32_MAX, INT32_MAX, -1, -1};
        for (int32_t y = 0; y < layer.GetHeight(); ++y)
            for (int32_t x = 0; x < layer.GetWidth(); ++x)
                if (layer.GetPixel(x, y).a != 0)
                    box = ZeRect{std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
        return box;
    };
    const auto render = [&](double spacing, int32_t shift)
    {
        // A new project for each call keeps the style of one case out of the next.
        ZeCustomGUI project;
        project.background.SetSize(160, 40);
        // The style is set before PrepareFonts so that the prepared fonts already contain it.
        project.GetFont(2).spaceBetweenChars = spacing;
        project.GetFont(2).verticalShift = shift;
        PrepareFonts(project);
        auto& text = Add<ZeCustomGUITextItem>(project, 0, 0, 160, 40);
        text.text = ZeString("MMMM");
        // The checks expect the left edge of the ink to stay where it is while the right edge
        // moves, so the text must be anchored at the left. A centred text would grow to both
        // sides.
        text.layout = 0;
        text.renderToBackground = false;
        project.RenderBackground(1);
        // The measuring needs textLayer, so the text must be rendered by the item and not be left
        // live.
        EXPECT_FALSE(text.live);
        return ink(text.textLayer);
    };
    const ZeRect plain = render(0.0, 0);
    // Without this guard a text that drew nothing would be compared through the start values of
    // the box, and the failures would say little about the cause.
    ASSERT_GE(plain.x2, plain.x1) << "the text drew nothing";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeRect styled = render(c.spacing, c.shift);
        EXPECT_EQ(styled.x1, plain.x1);
        EXPECT_EQ(styled.x2, plain.x2 + c.dx);
        // Top and bottom move by the same amount, so a shift must not change the height of the ink
        // either.
        EXPECT_EQ(styled.y1, plain.y1 + c.dy);
        EXPECT_EQ(styled.y2, plain.y2 + c.dy);
    }
}

// Compares both variants of a mixed project with stored pictures, then renders a variant that does
// not exist, then the first again. Any wanted change to how a kind draws needs new stored
// pictures.
TEST(ZeCustomGUIRenderTest, AProjectWithEveryKindRendersAsStored)
{
    FontScope fonts;
    // With the data folders in a temporary home, templates installed on the machine cannot get
    // into the pictures.
    cguitest::DataScope data;
    ZeCustomGUI project;
    // Two variants: 1 at full size and 2 at half. It stands before PrepareFonts, which reads the
    // count.
    project.settings.subSizeCount = 2;
    project.background = Gradient(320, 200);
    PrepareFonts(project);

    auto& text = Add<ZeCustomGUITextItem>(project, 10, 8, 180, 30);
    text.text = ZeString("Custom GUI");
    text.outlineEnabled = true;
    text.outlineSize = 1;
    text.glowEnabled = true;
    text.glowColor = ZeColor::FromRGBA(255, 220, 120, 255);
    auto& knob = Add<ZeCustomGUIKnobItem>(project, 40, 80, 48, 48);
    // Custom mode makes the knob use its own image. In template mode it would ask for a template,
    // and with none there the render would throw, as the missing template test shows.
    knob.custom = 1;
    knob.name = ZeString("Drive");
    knob.showUnits = true;
    knob.units = ZeString("0;5;10");
    knob.controlIfPossible = false;
    knob.showShadow = true;
    auto& slider = Add<ZeCustomGUISliderItem>(project, 130, 150, 160, 16);
    slider.showUnits = true;
    slider.showShadow = true;
    auto& image = AddImage(project, ZeColor::FromRGBA(250, 200, 40, 255), 230, 60);
    // The helper gives each image a box of 10 x 10; it is widened here, before the first render.
    image.width = 40;
    image.height = 40;
    image.depth = 0.8;
    image.showShadow = true;
    // These kinds are created by name and keep their default place and size, which makes the
    // stored pictures depend on those defaults too.
    for (const char* kind :
         {"Button", "Selector", "Units", "Menu", "XYPad", "Order", "Analyzer", "Tuner", "Meter", "Needle"})
    {
        std::unique_ptr<ZeCustomGUIItem> item = ZeCustomGUIItem::Create(ZeString::FromLatin1(kind));
        item->showShadow = false;
        project.AddItem(std::move(item));
    }
    // Added last, so it lies behind the others: earlier items are drawn on top. Moving this up
    // would hide whatever follows it under the panel's fill.
    auto& panel = Add<ZeCustomGUIPanelItem>(project, 120, 40, 180, 100);
    panel.round = 12;
    panel.enableFill = true;
    panel.enableGradient = true;

    // Catching the exception here puts its own message into the test report.
    try
    {
        project.RenderBackground(1);
    }
    catch (const ZeException& e)
    {
        FAIL() << e.GetMessage().ToUTF8();
    }
    cguitest::ExpectStoredPicture(project.workingBackground, "render-size1.png");
    project.RenderBackground(2);
    cguitest::ExpectStoredPicture(project.workingBackground, "render-size2.png");

    // A variant the GUI does not have has no size: every kind of item renders into an empty
    // background, without a pixel to draw on and without failing.
    try
    {
        project.RenderBackground(3);
    }
    catch (const ZeException& e)
    {
        FAIL() << e.GetMessage().ToUTF8();
    }
    EXPECT_EQ(project.workingBackground.GetWidth(), 0);
    EXPECT_EQ(project.workingBackground.GetHeight(), 0);
    for (int32_t i = 0; i < project.GetItemCount(); ++i)
    {
        // Rectangles include their last pixel, so width is x2 - x1 + 1. The values 0, 0, -1, -1
        // therefore mean an empty rectangle, where 0, 0, 0, 0 would be one pixel.
        const ZeRect r = project.GetItem(i)->GetRect(3);
        EXPECT_TRUE(r.x1 == 0 && r.y1 == 0 && r.x2 == -1 && r.y2 == -1) << project.GetItem(i)->typeName.ToUTF8();
    }
    project.RenderBackground(1);
    // The same picture as at the start: the render at no size must leave nothing behind in the
    // items that changes a later one.
    cguitest::ExpectStoredPicture(project.workingBackground, "render-size1.png");
}
} // namespace cguirender

namespace cguirender
{
// The same failure shows in two ways. A direct render throws, while loading keeps the item and
// only notes the message, so a project can still be opened when a template is not installed.
TEST(ZeCustomGUIRenderTest, AMissingTemplateStopsTheRenderButNotTheLoad)
{
    FontScope fonts;
    cguitest::DataScope data;
    ZeCustomGUI source;
    source.background.SetSize(20, 20);
    // A newly created knob is in template mode, and the temporary home has no templates, so the
    // request for its template must fail.
    source.AddItem(ZeCustomGUIItem::Create(ZeString("Knob")));
    EXPECT_THROW(source.RenderBackground(1), ZeException);

    ZeXMLElement root;
    ZeStoreContext saving{ZeStoreContext::kSaving, &root};
    // Saving is done after the failed render on purpose: the exception must not have spoiled the
    // project's stored form.
    source.Store(saving);
    ZeCustomGUI loaded;
    ZeStoreContext loading{0, &root};
    loaded.Store(loading);
    EXPECT_EQ(loaded.GetItemCount(), 1);
    EXPECT_EQ(loaded.renderError.ToUTF8(), "Requested template does not exist.");
}
} // namespace cguirender

namespace cguirender
{
namespace
{
// Builds a mouse message. In modifiers the bit 0x10 stands for Ctrl and 0x20 for Alt; the tests
// below pass these numbers directly.
ZeControlMessage Pointer(int32_t code, int32_t x, int32_t y, uint8_t modifiers = 0)
{
    ZeControlMessage message;
    message.code = code;
    message.x = x;
    message.y = y;
    message.modifiers = modifiers;
    return message;
}

// Builds a key press. The tests use 37 for the left arrow and 39 for the right one.
ZeControlMessage Key(int32_t key, uint8_t modifiers)
{
    ZeControlMessage message;
    message.code = ZeControlMessage::KeyDown;
    message.key = key;
    message.modifiers = modifiers;
    return message;
}

// A 200 x 100 project shown 1:1 on a canvas of its size, with two items.
struct CanvasWorld
{
    // The members are destroyed in reverse order, and first and second only point at items the
    // project owns, so they stay valid as long as this struct lives.
    ZeCustomGUI project;
    ZeBitmap canvas{200, 100};
    ZeCustomGUIItem* first = nullptr;
    ZeCustomGUIItem* second = nullptr;

    CanvasWorld()
    {
        project.background.SetSize(200, 100);
        project.background.Fill(ZeColor::FromRGBA(20, 20, 20, 255));
        // The first image covers x 10 to 49 and y 10 to 39, the second x 30 to 69 and y 20 to 49.
        // They overlap from (30, 20) to (49, 39), which the overlap test needs.
        first = &AddImage(project, kRed, 10, 10);
        first->width = 40;
        first->height = 30;
        second = &AddImage(project, kBlue, 30, 20);
        second->width = 40;
        second->height = 30;
        // Render before painting, since Paint shows the working background. Paint in turn sets the
        // image rectangle and the scale by which mouse positions are turned into background
        // positions, so messages may only be sent after it.
        project.RenderBackground(1);
        ZeDrawerToZeBitmap drawer(&canvas);
        project.Paint(drawer, ZeRect::FromSize(200, 100));
    }
    bool Send(const ZeControlMessage& message) { return project.HandleCanvasMessage(message); }
};
} // namespace

// The smaller of the two ratios decides. For 1000 x 1000 they are 2.5 and 3.33, so the picture
// becomes 1000 x 750 and is centred: (1000 - 750) / 2 = 125 rows above it, with the last row at
// 125 + 749 = 874. For 200 x 1000 the scale is 0.5, giving 150 rows from 425 to 574.
TEST(ZeCustomGUIRenderTest, CanvasFitsTheBackgroundKeepingItsRatio)
{
    struct Case
    {
        int32_t cw;
        int32_t ch;
        ZeRect image;
        double scale;
    };
    // A 400 x 300 background.
    const Case cases[] = {{1000, 1000, ZeRect{0, 125, 999, 874}, 2.5}, {200, 1000, ZeRect{0, 425, 199, 574}, 0.5}};
    for (const Case& c : cases)
    {
        ZeCustomGUI project;
        project.background.SetSize(400, 300);
        project.RenderBackground(1);
        ZeBitmap canvas(c.cw, c.ch);
        ZeDrawerToZeBitmap drawer(&canvas);
        project.Paint(drawer, ZeRect::FromSize(c.cw, c.ch));
        EXPECT_EQ(project.imageRect, c.image) << c.cw;
        EXPECT_DOUBLE_EQ(project.canvasScale, c.scale) << c.cw;
    }
}

// One long session on a single item. Each step starts from the position and size the step before
// left, so inserting or reordering steps changes the numbers after it.
TEST(ZeCustomGUIRenderTest, CanvasMovesAndResizesOnTheGrid)
{
    CanvasWorld world;
    // A click selects; a second press on the selected item grabs it; the drag snaps to the grid.
    EXPECT_TRUE(world.Send(Pointer(ZeControlMessage::LeftDown, 15, 15)));
    EXPECT_TRUE(world.first->selected);
    EXPECT_TRUE(world.Send(Pointer(ZeControlMessage::LeftDown, 15, 15)));
    EXPECT_TRUE(world.project.moving);
    // The press at (15, 15) was 5 pixels inside the item's corner at (10, 10). Moving to (28, 52)
    // would put the corner at (23, 47), and the grid of 10 makes that (20, 50).
    world.Send(Pointer(ZeControlMessage::MouseMove, 28, 52));
    EXPECT_EQ(ZePoint(world.first->x, world.first->y), (ZePoint{20, 50}));
    EXPECT_TRUE(world.Send(Pointer(ZeControlMessage::LeftUp, 28, 52)));
    EXPECT_FALSE(world.project.moving);

    // The bottom-right band resizes; with Alt the ratio at the start holds.
    EXPECT_TRUE(world.Send(Pointer(ZeControlMessage::LeftDown, 58, 78)));
    // After the move the item covers x 20 to 59 and y 50 to 79, so (58, 78) is next to its
    // bottom-right corner. A press there must start a resize and not a move.
    EXPECT_TRUE(world.project.resizing);
    // 20 pixels to the right make the width 40 + 20 = 60. The pointer's y did not change, but with
    // Alt the starting ratio of 40 to 30 gives the height 60 x 30 / 40 = 45.
    world.Send(Pointer(ZeControlMessage::MouseMove, 78, 78, 0x20));
    EXPECT_EQ(world.first->width, 60);
    EXPECT_EQ(world.first->height, 45);
    // The pointer goes far beyond the item's top-left corner, which would make both sides
    // negative. They stop at 10.
    world.Send(Pointer(ZeControlMessage::MouseMove, -50, -50));
    EXPECT_EQ(world.first->width, 10);
    EXPECT_EQ(world.first->height, 10);
    world.Send(Pointer(ZeControlMessage::LeftUp, 0, 0));

    // Arrow keys: Ctrl moves one pixel, Alt resizes by Snap.
    world.Send(Key(39, 0x10));
    // From 20 to 21: with Ctrl the step is one pixel and ignores the grid.
    EXPECT_EQ(world.first->x, 21);
    world.Send(Key(39, 0x20));
    EXPECT_EQ(world.first->width, 20);
    world.Send(Key(37, 0x20));
    // The first press took the width from 20 back to 10. This second one must change nothing, as
    // 10 is the smallest width by keyboard too.
    world.Send(Key(37, 0x20));
    EXPECT_EQ(world.first->width, 10);

    // An empty spot: Ctrl keeps the selection, a plain click clears it.
    EXPECT_FALSE(world.Send(Pointer(ZeControlMessage::LeftDown, 190, 5, 0x10)));
    // The press hit no item and was reported as not handled, which is separate from what it does
    // to the selection.
    EXPECT_TRUE(world.first->selected);
    EXPECT_FALSE(world.Send(Pointer(ZeControlMessage::LeftDown, 190, 5)));
    EXPECT_FALSE(world.first->selected);
}

// A resize on the canvas, by the mouse or by Alt and the arrow keys, ends with the kind's own
// proportions: a knob stays square at its smaller side, a button that keeps its image's ratio
// takes the height of its width.
TEST(ZeCustomGUIRenderTest, CanvasResizesKeepTheKindsProportions)
{
    // The button takes its proportions from a template, so the test writes a small button
    // collection of its own, with a 40 x 30 image and keepratio set.
    templatetest::TemplateScope scope;
    ZeBitmap face = templatetest::Solid(40, 30, kBlue);
    scope.SaveImage("b0.png", face);
    scope.WriteFile("BUTTONS.xml", "<b><button id=\"Ratio\" keepratio=\"1\" image0=\"b0\"/></b>");
    ZeCustomGUI project;
    project.background.SetSize(400, 300);
    project.GetFont(2).includeGlobalFonts = false;
    auto& knob = Add<ZeCustomGUIKnobItem>(project, 10, 10, 60, 40);
    // The knob needs no template here, because custom mode takes it out of the template lookup.
    knob.custom = 1;
    auto& button = Add<ZeCustomGUIButtonItem>(project, 200, 100, 80, 50);
    button.showText = false;
    project.RenderBackground(1);
    ASSERT_TRUE(button.keepRatio);
    EXPECT_EQ(button.height, 60) << "30 x 80 / 40 after the template was read";
    // Sets a height that does not fit the ratio, so that the right height at the end can only come
    // from the resize itself.
    button.height = 20;
    ZeBitmap canvas(400, 300);
    ZeDrawerToZeBitmap drawer(&canvas);
    // The canvas has the size of the background, so mouse positions below are background pixels.
    // The messages depend on this paint having set the scale.
    project.Paint(drawer, ZeRect::FromSize(400, 300));

    // The knob's corner dragged to 100 x 60: square at 60.
    knob.selected = true;
    // The knob covers x 10 to 69 and y 10 to 49, so the press is on its very last pixel. Dragging
    // 40 right and 20 down asks for 100 x 60, and the smaller side, 60, becomes both.
    EXPECT_TRUE(project.HandleCanvasMessage(Pointer(ZeControlMessage::LeftDown, 69, 49)));
    ASSERT_TRUE(project.resizing);
    project.HandleCanvasMessage(Pointer(ZeControlMessage::MouseMove, 109, 69));
    EXPECT_EQ(knob.width, 60);
    EXPECT_EQ(knob.height, 60);
    project.HandleCanvasMessage(Pointer(ZeControlMessage::LeftUp, 109, 69));

    // Alt and the right arrow: the knob grows on both sides, the button by its image's ratio.
    knob.height = 40;
    button.selected = true;
    // One key press acts on both selected items with a step of 10. The knob, 60 x 40 again, would
    // be 70 x 50 and is cut to 50 x 50. The button becomes 90 wide, and 30 x 90 / 40 = 67.5 is cut
    // to 67.
    project.HandleCanvasMessage(Key(39, 0x20));
    EXPECT_EQ(knob.width, 50);
    EXPECT_EQ(knob.height, 50);
    EXPECT_EQ(button.width, 90);
    EXPECT_EQ(button.height, 67) << "30 x 90 / 40";
}

// At (35, 25) both images lie under the pointer and the first one is on top. Since the second is
// selected, it is the one grabbed, by a single press and without another click to select it.
TEST(ZeCustomGUIRenderTest, ASelectedItemWinsTheOverlap)
{
    CanvasWorld world;
    world.second->selected = true;
    // Starts at -2 because -1 is a real answer: it is the index passed when the right button is
    // released on an empty spot.
    int32_t opened = -2;
    world.project.openItemSettings = [&](int32_t index) { opened = index; };
    EXPECT_TRUE(world.Send(Pointer(ZeControlMessage::LeftDown, 35, 25)));
    EXPECT_TRUE(world.project.moving);
    world.Send(Pointer(ZeControlMessage::LeftUp, 35, 25));
    EXPECT_TRUE(world.Send(Pointer(ZeControlMessage::RightUp, 190, 90)));
    EXPECT_EQ(opened, -1);
    world.Send(Pointer(ZeControlMessage::RightUp, 35, 25));
    // Index 1 is the selected second image, so the right button follows the same rule for the
    // overlap as the left one.
    EXPECT_EQ(opened, 1);
}

// Paints one rendered project on a canvas of its own size and on one of half the size, and
// compares both with stored pictures. The half size covers scaling and the item boxes in one
// picture.
TEST(ZeCustomGUIRenderTest, CanvasPaintsAsStored)
{
    FontScope fonts;
    ZeCustomGUI project;
    project.background = Gradient(200, 120);
    project.settings.gridAlpha = 0.3;
    project.settings.snap = 20;
    project.settings.overrideHeight = 100;
    PrepareFonts(project);
    for (int32_t i = 0; i < ZeCustomGUI::kFontCount; ++i)
        project.GetFont(i).includeGlobalFonts = false;
    auto& text = Add<ZeCustomGUITextItem>(project, 10, 10, 120, 30);
    text.text = ZeString("Live text");
    text.selected = true;
    auto& image = AddImage(project, ZeColor::FromRGBA(250, 200, 40, 255), 140, 20);
    image.width = 40;
    image.height = 40;
    // Both the image and its shadow are kept out of the background, so they appear in the stored
    // pictures only if Paint draws them itself.
    image.renderToBackground = false;
    image.showShadow = true;
    image.renderShadowToBackground = false;
    Add<ZeCustomGUIAnalyzerItem>(project, 20, 60, 100, 30);
    // Rendered once for both canvases. Paint scales what is there, so a second render is not
    // needed for another canvas size.
    project.RenderBackground(1);
    for (int32_t half = 0; half < 2; ++half)
    {
        ZeBitmap canvas(half != 0 ? 100 : 200, half != 0 ? 60 : 120);
        canvas.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        ZeDrawerToZeBitmap drawer(&canvas);
        // The boxes are switched on for the half-size picture only, so the full-size one shows the
        // canvas without them.
        project.showBoxes = half != 0;
        project.Paint(drawer, ZeRect::FromSize(canvas.GetWidth(), canvas.GetHeight()));
        cguitest::ExpectStoredPicture(canvas, half != 0 ? "canvas-half.png" : "canvas-full.png");
    }
}
} // namespace cguirender

namespace cguirender
{
// Entries of one category share a hue and each new category moves on by 40. "A" and "a" count as
// the same category, and an entry without one keeps the hue of the entry before it, hence 0, 0,
// 40, 40, 80.
TEST(ZeCustomGUIRenderTest, TemplateListsColourTheirCategories)
{
    templatetest::TemplateScope scope;
    scope.WriteFile("BUTTONS.xml", "<b><button id=\"A1\" category=\"A\"/><button id=\"A2\" category=\"a\"/>"
                                   "<button id=\"B1\" category=\"B\"/><button id=\"None\"/>"
                                   "<button id=\"C1\" category=\"C\"/></b>");
    scope.WriteFile("SLIDERS.xml", "<s><slider id=\"Plain\"/><slider id=\"Late\"><V category=\"X\"/></slider></s>");
    // Reading the collections here, after the files are written, makes the lists below show these
    // entries.
    ZeTemplateCollection::GetButtons();
    ZeTemplateCollection::GetSliders();
    ZeCustomGUIButtonItem button;
    ZeListBox* list = button.CreateButtonTemplateList(scope.window.get(), ZeString("Templates"), 2);
    ASSERT_EQ(list->GetCount(), 5);
    EXPECT_EQ(list->GetSelection(), 2);
    const auto hueOf = [&](int32_t index)
    {
        // Builds the expected colour with the same SetHSV call, at saturation 80 and full value,
        // so the comparison can be exact.
        ZeColor expected = ZeColor::FromRGBA(0, 0, 0, 255);
        expected.SetHSV(static_cast<uint8_t>(index), 80, 255);
        return expected;
    };
    const int32_t hues[] = {0, 0, 40, 40, 80};
    for (int32_t i = 0; i < 5; ++i)
    {
        const auto& row = static_cast<const ZeContentItem&>(*list->GetItem(i));
        EXPECT_EQ(row.itemValue, i);
        EXPECT_EQ(row.content.Get()->textColor, hueOf(hues[i])) << i;
        // -1 means that the entry uses its own textColor and not one chosen by index.
        EXPECT_EQ(row.content.Get()->textColorIndex, -1);
    }

    // The first slider has no category in its "V": no entry is coloured.
    ZeCustomGUISliderItem slider;
    // For sliders the category is in the "V" sub-element. The second slider has one, but the first
    // decides: without a category there the whole list stays uncoloured, which the index 0 below
    // shows.
    ZeListBox* sliders = slider.CreateSliderTemplateList(scope.window.get(), ZeString("Templates"), 9);
    ASSERT_EQ(sliders->GetCount(), 2);
    EXPECT_EQ(static_cast<const ZeContentItem&>(*sliders->GetItem(1)).content.Get()->textColorIndex, 0);
    // An index outside the list is ignored: the list keeps its own selection.
    EXPECT_EQ(sliders->GetSelection(), 0);
}
} // namespace cguirender

// ---- canvas paint of the kinds drawn from templates or their own images ----

namespace cguirender
{
namespace
{
// The item painted alone onto a black canvas whose top-left is the background's origin.
ZeBitmap PaintAlone(ZeCustomGUI& project, ZeCustomGUIItem& item, int32_t width, int32_t height, double scale = 1.0)
{
    // Calls the item's Paint directly, without a background render, so the canvas contains only
    // what the item draws. The item need not belong to the project: its owner is set here because
    // it reads the preview value and fonts from there. The owner stays set afterwards, so the
    // project has to outlive the item's use.
    ZeBitmap canvas(width, height);
    canvas.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    ZeDrawerToZeBitmap drawer(&canvas);
    item.owner = &project;
    item.Paint(drawer, ZeRect::FromSize(width, height), scale);
    return canvas;
}

uint32_t At(const ZeBitmap& bitmap, int32_t x, int32_t y)
{
    // Returns the pixel as one number, with alpha in the highest byte and then red, green and
    // blue, so a comparison covers all four channels at once.
    return templatetest::PixelAt(bitmap, x, y).ToUInt32();
}

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
} // namespace

// Two gaps of 6 leave 300 - 12 = 288 pixels, 96 for each of the three entries: 0 to 95, 102 to 197
// and 204 to 299. The cases test the first and last pixel of entries and the black on either side.
// At preview value 0 the first entry is the chosen one and takes rectColor1.
TEST(ZeCustomGUIRenderTest, SelectorEntriesShareTheWidthLessTheSpacing)
{
    ZeCustomGUI project;
    project.previewValue = 0.0;
    ZeCustomGUISelectorItem selector;
    selector.custom = 1;
    // Set by hand, because no background render runs here that would work it out.
    selector.live = true;
    selector.templateEnable = false;
    selector.showText = false;
    selector.rectEnable = true;
    selector.rectColor0 = kBlue;
    selector.rectColor1 = kRed;
    selector.itemsText = ZeString("a;b;c");
    selector.spacing = 6;
    selector.width = 300;
    selector.height = 20;
    const ZeBitmap canvas = PaintAlone(project, selector, 320, 30);
    const struct
    {
        int32_t x;
        uint32_t expected;
    } cases[] = {{0, kRed.ToUInt32()}, {95, kRed.ToUInt32()},   {96, kBlack},
                 {101, kBlack},        {102, kBlue.ToUInt32()}, {197, kBlue.ToUInt32()},
                 {198, kBlack},        {204, kBlue.ToUInt32()}, {299, kBlue.ToUInt32()},
                 {300, kBlack}};
    for (const auto& c : cases)
        EXPECT_EQ(At(canvas, c.x, 10), c.expected) << c.x;
}

// The strip holds 10 frames of 64 rows, one under the other. The value 0.5 falls at 0.5 x 9 = 4.5,
// so without blending frame 4 is drawn, and with blending an even mix of frames 4 and 5.
TEST(ZeCustomGUIRenderTest, KnobShowsTheFrameOfTheValueAndBlendsTheNext)
{
    ZeCustomGUI project;
    project.previewValue = 0.5;
    ZeCustomGUIKnobItem knob;
    knob.custom = 1;
    knob.showName = false;
    knob.width = 64;
    knob.height = 64;
    knob.image = templatetest::GreyStrip(64, 64, 10, 20);
    // Row 4 x 64 + 32 is the middle of frame 4. The grey is read from the strip itself, so the
    // test does not depend on how the helper spreads its shades.
    const uint8_t grey4 = templatetest::PixelAt(knob.image, 32, 4 * 64 + 32).r;
    const uint8_t grey5 = templatetest::PixelAt(knob.image, 32, 5 * 64 + 32).r;
    EXPECT_EQ(templatetest::PixelAt(PaintAlone(project, knob, 64, 64), 32, 32).r, grey4);
    knob.blend = true;
    const int32_t mixed = templatetest::PixelAt(PaintAlone(project, knob, 64, 64), 32, 32).r;
    EXPECT_NEAR(mixed, (grey4 + grey5) / 2, 1);

    // A strip no higher than the item is one frame, drawn whole.
    knob.image = templatetest::Solid(64, 64, kRed);
    // The item has already prepared its picture for painting, so it has to be told that the image
    // was replaced.
    knob.reloadImages = true;
    EXPECT_EQ(At(PaintAlone(project, knob, 64, 64), 32, 32), kRed.ToUInt32());
}

// The thumb is 6 high in a slider of 100, which leaves 94 pixels of travel. Value 0 puts it at
// rows 94 to 99 and value 1 at rows 0 to 5, and the row next to each must still be black.
TEST(ZeCustomGUIRenderTest, SliderThumbRunsFromTheBottomToTheTop)
{
    ZeCustomGUI project;
    ZeCustomGUISliderItem slider;
    slider.custom = 1;
    slider.width = 10;
    slider.height = 100;
    slider.image = templatetest::Solid(10, 6, ZeColor::FromRGBA(255, 255, 255, 255));
    project.previewValue = 0.0;
    ZeBitmap low = PaintAlone(project, slider, 20, 110);
    EXPECT_EQ(At(low, 5, 94), kWhite);
    EXPECT_EQ(At(low, 5, 99), kWhite);
    EXPECT_EQ(At(low, 5, 93), kBlack);
    project.previewValue = 1.0;
    ZeBitmap high = PaintAlone(project, slider, 20, 110);
    EXPECT_EQ(At(high, 5, 0), kWhite);
    EXPECT_EQ(At(high, 5, 5), kWhite);
    EXPECT_EQ(At(high, 5, 6), kBlack);
}

// Both values are 0, which means left and bottom. The borders leave 5 to 94 on each axis, and the
// handle of 10 x 10 sits at x 5 to 14 and y 85 to 94. The black checks are one pixel outside it.
TEST(ZeCustomGUIRenderTest, XYPadHandleSitsAtTheLeftBottomInsideTheBorder)
{
    ZeCustomGUI project;
    project.previewValue = 0.0;
    project.previewValue2 = 0.0;
    ZeCustomGUIXYPadItem pad;
    pad.custom = 1;
    pad.width = 100;
    pad.height = 100;
    pad.borderX = 5;
    pad.borderY = 5;
    // At 1.0 the handle keeps the size of its image, so the expected edges can be read straight
    // from the 10 x 10 picture.
    pad.resize = 1.0;
    pad.image = templatetest::Solid(10, 10, ZeColor::FromRGBA(255, 255, 255, 255));
    const ZeBitmap canvas = PaintAlone(project, pad, 110, 110);
    EXPECT_EQ(At(canvas, 5, 85), kWhite);
    EXPECT_EQ(At(canvas, 14, 94), kWhite);
    EXPECT_EQ(At(canvas, 4, 85), kBlack);
    EXPECT_EQ(At(canvas, 15, 94), kBlack);
    EXPECT_EQ(At(canvas, 5, 95), kBlack);
}

TEST(ZeCustomGUIRenderTest, OrderPaintsTwoToTwelveEntries)
{
    FontScope fonts;
    ZeCustomGUI project;
    ZeCustomGUIOrderItem order;
    order.width = 120;
    order.height = 20;
    // Full opacity makes the entries' colours come out exactly as written, so they can be compared
    // without a tolerance.
    order.bgAlpha = 1.0;
    order.bgAlphaSelected = 1.0;
    order.itemsColors = ZeString("FF0000;00FF00");
    // One entry is too few to order and thirteen are one too many. In both cases nothing may be
    // drawn, so the middle of the item stays black.
    for (const char* text : {"One", "1;2;3;4;5;6;7;8;9;10;11;12;13"})
    {
        order.itemsText = ZeString::FromLatin1(text);
        EXPECT_EQ(At(PaintAlone(project, order, 130, 30), 10, 10), kBlack) << text;
    }
    order.itemsText = ZeString("A;B");
    // Two entries of 60 pixels each. The tested pixels lie close to opposite corners of the item,
    // away from the letters in the entries.
    const ZeBitmap two = PaintAlone(project, order, 130, 30);
    EXPECT_EQ(At(two, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(At(two, 117, 17), 0xFF00FF00u);
    // A colour named after '#' (cut at '*') wins over the list.
    order.itemsText = ZeString("A#0000FF*x;B");
    EXPECT_EQ(At(PaintAlone(project, order, 130, 30), 2, 2), 0xFF0000FFu);
}

// The highlight colour has alpha 0, which counts as not set, so the bar takes the text's green. At
// depth 0.5 over black this gives about 127.
TEST(ZeCustomGUIRenderTest, UnitsHighlightFallsBackToTheTextColour)
{
    FontScope fonts;
    ZeCustomGUI project;
    project.previewValue = 0.75;
    ZeCustomGUIUnitsItem units;
    units.enableTemplate = false;
    units.highlightDepth = 0.5;
    units.highlightColor = ZeColor::FromRGBA(255, 0, 0, 0);
    units.textColor = ZeColor::FromRGBA(0, 255, 0, 255);
    units.width = 100;
    units.height = 40;
    const ZeBitmap canvas = PaintAlone(project, units, 110, 50);
    // Without a target the bar starts at 0 and reaches 0.75 of the width, green at half opacity.
    EXPECT_NEAR(templatetest::PixelAt(canvas, 2, 2).g, 127, 1);
    EXPECT_NEAR(templatetest::PixelAt(canvas, 74, 2).g, 127, 1);
    // The bar covers 0.75 x 100 = 75 pixels, columns 0 to 74, so column 77 lies beyond it.
    EXPECT_EQ(At(canvas, 77, 2), kBlack);
}

// The plugin has three multiparameters, so the stored target 7 is brought down to the last index,
// 2. Filled to 0.5, the meter covers the lower 45 of its 90 rows: row 45 is coloured and row 44 is
// still black.
TEST(ZeCustomGUIRenderTest, MeterTakesTheLastTargetAndFillsToTheValue)
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(0, 3);
    // The host is declared before the project that gets the plugin's pointer, so it is destroyed
    // after the project.
    ZeTestHost host{plugin};
    plugin->Setup();
    ZeCustomGUI project;
    project.plugin = plugin;
    project.previewValue = 0.5;
    ZeCustomGUIMeterItem meter;
    meter.target = 7;
    meter.width = 10;
    meter.height = 90;
    ZeBitmap canvas = PaintAlone(project, meter, 20, 100);
    // Painting writes the corrected target back into the item and does not just use it for this
    // one drawing.
    EXPECT_EQ(meter.target, 2);
    EXPECT_EQ(At(canvas, 5, 89), meter.color1.ToUInt32());
    EXPECT_EQ(At(canvas, 5, 45), meter.color1.ToUInt32());
    EXPECT_EQ(At(canvas, 5, 44), kBlack);
    // "Meter down": from the value up to full, the colour changing at the middle.
    ZePluginModulation(*plugin).GetMultiParameter(2)->GUIEditorMode = 3;
    // In this mode the part above the value is filled. A value of 0.25 leaves roughly the lowest
    // 22 rows black, as at row 88. Row 60 is about a third of the way up and has color1; row 10 is
    // past the middle and has color2.
    project.previewValue = 0.25;
    canvas = PaintAlone(project, meter, 20, 100);
    EXPECT_EQ(At(canvas, 5, 88), kBlack);
    EXPECT_EQ(At(canvas, 5, 60), meter.color1.ToUInt32());
    EXPECT_EQ(At(canvas, 5, 10), meter.color2.ToUInt32());
}

// The slider covers x 100 to 119 and y 50 to 249. Position 0 puts the box above it (16 rows, 34 to
// 49), 1 below it, 3 to the left at mid height and 7 to the right at the lower end. Across the
// slider the box reaches from 110 - 20 to 110 + 20. A shift counts in slider widths: 0.5 x 20
// moves it by 10.
TEST(ZeCustomGUIRenderTest, SliderUnitsInsideRectFollowsItsPosition)
{
    ZeCustomGUISliderItem slider;
    slider.x = 100;
    slider.y = 50;
    slider.width = 20;
    slider.height = 200;
    slider.unitsInsideSizeX = 40;
    slider.unitsInsideSizeY = 16;
    const struct
    {
        int32_t pos;
        double shiftX;
        ZeRect expected;
    } cases[] = {{0, 0.0, {90, 34, 130, 49}},
                 {1, 0.0, {90, 250, 130, 265}},
                 {3, 0.0, {80, 142, 99, 158}},
                 {7, 0.0, {120, 234, 140, 249}},
                 {1, 0.5, {100, 250, 140, 265}}};
    for (const auto& c : cases)
    {
        slider.unitsInsidePos = c.pos;
        slider.unitsInsideShiftX = c.shiftX;
        EXPECT_EQ(slider.GetUnitsInsideRect(), c.expected) << c.pos << " " << c.shiftX;
    }
    // Without a size of its own the box is the slider's less the borders.
    slider.unitsInsideSizeX = 0;
    // The borders are parts of the slider's size, taken off on both sides: 20 - 2 x 5 = 10 wide
    // and 200 - 2 x 50 = 100 high. The height of 100 gives rows 250 to 349 below the slider.
    slider.unitsInsideSizeY = 0;
    slider.unitsInsideBorderX = 0.25;
    slider.unitsInsideBorderY = 0.25;
    slider.unitsInsidePos = 1;
    slider.unitsInsideShiftX = 0.0;
    EXPECT_EQ(slider.GetUnitsInsideRect(), (ZeRect{105, 250, 115, 349}));
}

// A 40 x 40 knob at (100, 100) with a 20 x 10 value box and its name laid out above or below it.
TEST(ZeCustomGUIRenderTest, KnobUnitsInsideRectFollowsItsPositionAndName)
{
    // The knob's name is not laid out by a render here. nameRect is filled in by hand, so the
    // function can be tested without fonts.
    ZeCustomGUIKnobItem knob;
    knob.x = 100;
    knob.y = 100;
    knob.width = knob.height = 40;
    knob.unitsInsideSizeX = 20;
    knob.unitsInsideSizeY = 10;
    // The name boxes stand clear of the knob, which covers 100 to 139 on both axes. A default
    // rectangle stands for a name that was not laid out.
    const ZeRect nameAbove{100, 80, 139, 95};
    const ZeRect nameBelow{100, 144, 139, 159};
    const ZeRect noName{};
    const ZeRect centred{110, 115, 129, 124};
    // Next to the knob the value box keeps 2 pixels free: the knob ends at 139 and the box starts
    // at 142, or it ends at 97 above the knob's 100. Next to the name there is no gap: over a name
    // starting at 80 the box ends at 79.
    const ZeRect underKnob{110, 142, 129, 151};
    const ZeRect overKnob{110, 88, 129, 97};
    const struct
    {
        int32_t pos;
        bool above;
        ZeRect name;
        ZeRect expected;
    } cases[] = {
        {0, true, nameAbove, centred},
        {1, true, nameAbove, {110, 83, 129, 92}},    // on the name's middle
        {2, true, nameAbove, {110, 70, 129, 79}},    // over the name
        {3, true, nameAbove, {110, 96, 129, 105}},   // under the name
        {4, true, nameAbove, {110, 70, 129, 79}},    // away from the knob: over a name above it
        {4, false, nameBelow, {110, 160, 129, 169}}, // ... and under a name below it
        {5, true, nameAbove, underKnob},
        {5, false, nameBelow, overKnob},
        {6, true, nameAbove, {110, 70, 129, 79}},
        {6, false, nameBelow, overKnob},
        {7, true, nameAbove, underKnob},
        {7, false, nameBelow, {110, 160, 129, 169}},
        {8, true, nameAbove, centred}, // unknown positions stay in the middle
        // Without a laid-out name only "Above knob" leaves the place under the knob.
        {1, true, noName, underKnob},
        {4, false, noName, underKnob},
        {6, true, noName, overKnob},
        {7, false, noName, underKnob},
    };
    for (const auto& c : cases)
    {
        knob.unitsInsidePos = c.pos;
        knob.nameAbove = c.above;
        knob.nameRect = c.name;
        EXPECT_EQ(knob.GetUnitsInsideRect(), c.expected) << c.pos << " " << c.above;
    }
    // A hidden name counts as none; the shift moves the centre before the box is halved.
    knob.nameRect = nameAbove;
    knob.showName = false;
    knob.unitsInsidePos = 2;
    // Position 2 normally means over the name. With the name hidden the box goes under the knob,
    // although nameRect is still filled.
    EXPECT_EQ(knob.GetUnitsInsideRect(), underKnob);
    knob.unitsInsidePos = 0;
    knob.unitsInsideShiftX = 0.25;
    knob.unitsInsideShiftY = -0.1;
    // The shifts are parts of the knob's size: 0.25 x 40 = 10 to the right and 0.1 x 40 = 4 up.
    // The centre moves from (120, 120) to (130, 116), and half the box, 10 and 5, is then taken
    // off for the corner.
    EXPECT_EQ(knob.GetUnitsInsideRect(), (ZeRect{120, 111, 139, 120}));
    // Without a size of its own the box is the knob's less the borders.
    knob.unitsInsideShiftX = knob.unitsInsideShiftY = 0.0;
    knob.unitsInsideSizeX = knob.unitsInsideSizeY = 0;
    knob.unitsInsideBorderX = 0.25;
    knob.unitsInsideBorderY = 0.125;
    // The box is 40 - 2 x 10 = 20 wide and 40 - 2 x 5 = 30 high, centred in the knob.
    EXPECT_EQ(knob.GetUnitsInsideRect(), (ZeRect{110, 105, 129, 134}));
}

// One item of each kind drawn from its own images, painted at full and half size.
TEST(ZeCustomGUIRenderTest, CanvasPaintsEveryImageKindAsStored)
{
    FontScope fonts;
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(0, 3);
    ZeTestHost host{plugin};
    plugin->Setup();
    ZeCustomGUI project;
    // The kinds with a target, here units, knob and meter, need a plugin in the project to have
    // something to point at.
    project.plugin = plugin;
    project.background = Gradient(240, 160);
    project.previewValue = 0.7;
    project.previewValue2 = 0.3;
    PrepareFonts(project);
    for (int32_t i = 0; i < ZeCustomGUI::kFontCount; ++i)
        project.GetFont(i).includeGlobalFonts = false;

    auto& button = Add<ZeCustomGUIButtonItem>(project, 8, 8, 60, 24);
    button.custom = 1;
    button.name = ZeString("Power");
    // The two images stand for the off and on states. They are 6 x 6 and plain, so stretching them
    // to the button's size adds no pattern to the stored picture.
    button.images[0] = templatetest::Solid(6, 6, ZeColor::FromRGBA(60, 60, 60, 255));
    button.images[1] = templatetest::Solid(6, 6, ZeColor::FromRGBA(200, 120, 30, 255));
    button.rectEnable = true;
    button.rectFilled1 = 0.0;
    button.rectRound = 6;
    auto& selector = Add<ZeCustomGUISelectorItem>(project, 80, 8, 150, 24);
    selector.custom = 1;
    selector.itemsText = ZeString("Lo;Mid;Hi");
    selector.spacing = 4;
    selector.images[0] = templatetest::Solid(6, 6, ZeColor::FromRGBA(40, 40, 90, 255));
    selector.images[1] = templatetest::Solid(6, 6, ZeColor::FromRGBA(90, 160, 250, 255));
    auto& units = Add<ZeCustomGUIUnitsItem>(project, 8, 40, 70, 20);
    units.enableTemplate = false;
    units.target = 0;
    auto& menu = Add<ZeCustomGUIMenuItem>(project, 84, 40, 60, 20);
    menu.custom = 1;
    menu.enableValueImages = true;
    // Each value picture is a new bitmap handed over to the menu's list, one per colour.
    for (ZeColor c : {ZeColor::FromRGBA(200, 40, 40, 255), ZeColor::FromRGBA(40, 200, 40, 255)})
        menu.valueImages.Add(new ZeBitmap(templatetest::Solid(4, 4, c)));
    auto& order = Add<ZeCustomGUIOrderItem>(project, 150, 40, 84, 20);
    order.itemsText = ZeString("A;B;C");
    order.round = 4;
    auto& knob = Add<ZeCustomGUIKnobItem>(project, 8, 70, 48, 48);
    knob.custom = 1;
    knob.showName = false;
    // A strip of 16 frames, each 48 pixels high to match the knob, so the preview value picks one
    // frame of it.
    knob.image = templatetest::KnobStrip(48, 16);
    knob.showUnitsInside = true;
    knob.target = 1;
    auto& slider = Add<ZeCustomGUISliderItem>(project, 70, 66, 16, 90);
    slider.custom = 1;
    slider.showColors = true;
    slider.colorBg = ZeColor::FromRGBA(30, 30, 30, 255);
    slider.image = templatetest::Solid(16, 8, ZeColor::FromRGBA(230, 230, 230, 255));
    auto& pad = Add<ZeCustomGUIXYPadItem>(project, 100, 70, 70, 70);
    pad.custom = 1;
    pad.colorBg = ZeColor::FromRGBA(20, 40, 60, 200);
    pad.image = templatetest::Ring(20, ZeColor::FromRGBA(250, 250, 120, 255));
    pad.resize = 1.0;
    auto& meter = Add<ZeCustomGUIMeterItem>(project, 190, 70, 12, 80);
    meter.target = 2;

    for (int32_t half = 0; half < 2; ++half)
    {
        ZeBitmap canvas(half != 0 ? 120 : 240, half != 0 ? 80 : 160);
        canvas.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        ZeDrawerToZeBitmap drawer(&canvas);
        try
        {
            // Rendered again for each canvas size, so the second pass also shows that rendering
            // the same project twice gives usable images.
            project.RenderBackground(1);
            project.Paint(drawer, ZeRect::FromSize(canvas.GetWidth(), canvas.GetHeight()));
        }
        catch (const ZeException& e)
        {
            FAIL() << e.GetMessage().ToUTF8();
        }
        cguitest::ExpectStoredPicture(canvas, half != 0 ? "canvas-kinds-half.png" : "canvas-kinds-full.png");
    }
}

// A template button reads its corner, ratio and state images from the button collection, stays live
// (the run time draws it) and shows the state of the preview value on the canvas.
TEST(ZeCustomGUIRenderTest, ATemplateButtonReadsItsTemplateAndStaysLive)
{
    templatetest::TemplateScope scope;
    ZeBitmap off = templatetest::Solid(8, 8, kBlue);
    ZeBitmap on = templatetest::Solid(8, 8, kRed);
    scope.SaveImage("b0.png", off);
    scope.SaveImage("b1.png", on);
    // Index 0 is a plain button and index 1 the one with the special settings. Reading the wrong
    // entry, or leaving the item's defaults, would fail the checks on corner and ratio.
    scope.WriteFile("BUTTONS.xml",
                    "<b><button id=\"Plain\"/><button id=\"Round\" corner=\"2\" keepratio=\"1\" image0=\"b0\" "
                    "image1=\"b1\"/></b>");
    ZeCustomGUI project;
    project.background = Gradient(60, 40);
    project.GetFont(2).includeGlobalFonts = false;
    auto& button = Add<ZeCustomGUIButtonItem>(project, 10, 10, 40, 20);
    button.templateIndex = 1;
    button.showText = false;
    project.RenderBackground(1);
    // The render fills the template's name, corner and ratio into the item from its index alone.
    EXPECT_EQ(button.templateName, ZeString("Round"));
    EXPECT_EQ(button.corner, 2);
    EXPECT_TRUE(button.keepRatio);
    EXPECT_TRUE(button.live);
    // The off image must appear at 0 and the on image at 1. The tested pixel is the middle of the
    // button, which covers x 10 to 49 and y 10 to 29.
    for (const double value : {0.0, 1.0})
    {
        project.previewValue = value;
        const ZeBitmap canvas = PaintAlone(project, button, 60, 40);
        EXPECT_EQ(At(canvas, 30, 20), (value > 0.5 ? kRed : kBlue).ToUInt32()) << value;
    }

    button.templateIndex = 5;
    try
    {
        project.RenderBackground(1);
        ADD_FAILURE() << "a template outside the collection renders";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Requested template does not exist."));
    }
    // After the failed lookup the item no longer carries the name "Round", so it cannot be taken
    // for the template it had before.
    EXPECT_TRUE(button.templateName.IsEmpty());
}

// A Units item reads its display template when the index changes; an index outside the collection
// raises out of the paint.
TEST(ZeCustomGUIRenderTest, UnitsReadTheirDisplayTemplateWhenPainted)
{
    FontScope fonts;
    templatetest::TemplateScope scope;
    ZeBitmap face = templatetest::Solid(12, 12, kBlue);
    scope.SaveImage("d.png", face);
    scope.WriteFile("DISPLAYS.xml", "<d><display id=\"Box\" corner=\"4,4\" hlcorner=\"2,3\" hlround=\"3\" "
                                    "image=\"d\"/></d>");
    ZeCustomGUI project;
    // At value 0 the highlight has no width, so it cannot cover the template's picture at the
    // tested pixel near the left edge.
    project.previewValue = 0.0;
    ZeCustomGUIUnitsItem units;
    units.width = 100;
    units.height = 20;
    // No background render comes first: the paint itself has to notice that the template was not
    // read yet.
    const ZeBitmap canvas = PaintAlone(project, units, 110, 30);
    EXPECT_EQ(units.templateName, ZeString("Box"));
    EXPECT_EQ(units.displayCorner, (ZePoint{4, 4}));
    EXPECT_EQ(units.highlightCorner, (ZePoint{2, 3}));
    // The XML gives no highlight offset, so this must be zero and not a copy of the corner.
    EXPECT_EQ(units.highlightOffset, (ZePoint{0, 0}));
    EXPECT_EQ(units.highlightRound, 3);
    EXPECT_EQ(At(canvas, 1, 10), kBlue.ToUInt32());
    EXPECT_EQ(At(canvas, 105, 10), kBlack);

    units.templateIndex = 4;
    EXPECT_THROW(PaintAlone(project, units, 110, 30), ZeException);
    EXPECT_TRUE(units.templateName.IsEmpty());
}
} // namespace cguirender

namespace cguirender
{
// Every kind that draws from templates, in template mode on the installed starter collections,
// painted on the canvas at the preview value: each shows something inside its own box. The picture
// is written for the eye (the starter images' generator is their reference, so it is not compared).
TEST(ZeCustomGUIRenderTest, TheStarterTemplatesPaintEveryTemplateKindOnTheCanvas)
{
    FontScope fonts;
    templatetest::TemplateScope scope;
    // Points the installer at the package made by the build, so the test uses that starter data
    // and nothing from the machine.
    ZeGUIDataInstaller::SetPackagePathOverride(ZeString(ZE_BUILT_GUI_DATA_FILE));
    ZeCustomGUI project;
    project.background = Gradient(400, 220);
    project.previewValue = 0.7;
    project.previewValue2 = 0.7;
    PrepareFonts(project);

    auto& button = Add<ZeCustomGUIButtonItem>(project, 10, 10, 90, 30);
    button.name = ZeString("Power");
    auto& selector = Add<ZeCustomGUISelectorItem>(project, 110, 10, 150, 30);
    selector.itemsText = ZeString("Lo;Mid;Hi");
    selector.spacing = 4;
    Add<ZeCustomGUIUnitsItem>(project, 270, 10, 120, 30);
    Add<ZeCustomGUIMenuItem>(project, 270, 50, 120, 30);
    auto& knob = Add<ZeCustomGUIKnobItem>(project, 30, 110, 64, 64);
    knob.name = ZeString("Drive");
    knob.showUnits = true;
    knob.units = ZeString("0;5;10");
    // Keeps what the knob renders out of the background, so its labels have to be painted on the
    // canvas.
    knob.renderToBackground = false;
    Add<ZeCustomGUISliderItem>(project, 130, 60, 24, 130);
    Add<ZeCustomGUIXYPadItem>(project, 170, 60, 90, 90);

    // Starts from a black canvas of the background's size and renders before painting, since Paint
    // shows the rendered background. Both pictures below go through this one function, so they
    // differ only by the items.
    const auto paint = [&project](ZeBitmap& canvas)
    {
        canvas.SetSize(400, 220);
        canvas.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
        ZeDrawerToZeBitmap drawer(&canvas);
        project.RenderBackground(1);
        project.Paint(drawer, ZeRect::FromSize(canvas.GetWidth(), canvas.GetHeight()));
    };
    ZeBitmap canvas;
    try
    {
        paint(canvas);
    }
    catch (const ZeException& e)
    {
        FAIL() << e.GetMessage().ToUTF8();
    }
    std::filesystem::create_directories("test-output");
    canvas.SavePNGFile(ZeString("test-output/canvas-starter-templates.png"));

    // The same canvas with every item switched off: the background alone.
    for (int32_t i = 0; i < project.GetItemCount(); ++i)
        project.GetItem(i)->enabled = false;
    // Whatever the canvas draws besides the items is in this picture too and cancels out in the
    // comparison.
    ZeBitmap bare;
    paint(bare);
    for (int32_t i = 0; i < project.GetItemCount(); ++i)
    {
        const ZeCustomGUIItem& item = *project.GetItem(i);
        SCOPED_TRACE(item.typeName.ToUTF8());
        int32_t painted = 0;
        // Canvas and background have the same size, so the item's box can be used as canvas pixels
        // directly. Each differing pixel adds one. For the knob of 64 x 64 the limit is 4096 / 10
        // = 409, so at least 410 pixels must differ.
        for (int32_t y = item.y; y < item.y + item.height; ++y)
            for (int32_t x = item.x; x < item.x + item.width; ++x)
                painted += canvas.GetPixel(x, y) != bare.GetPixel(x, y);
        EXPECT_GT(painted, item.width * item.height / 10) << "the item paints a tenth of its box at least";
    }
    // The path is static and would outlast this test, so it is set back to empty.
    ZeGUIDataInstaller::SetPackagePathOverride(ZeString());
}
} // namespace cguirender

namespace cguirender
{
// Three unit labels with the base angle 40: the first sits at the lower left, ending left of the
// centre; the second at the top, centred over the knob; the third at the lower right, starting right
// of the centre. The labels stay with the item (not in the background), in background pixels.
TEST(ZeCustomGUIRenderTest, KnobUnitLabelsRunFromTheLowerLeftOverTheTopToTheLowerRight)
{
    FontScope fonts;
    ZeCustomGUI project;
    project.background = Gradient(300, 300);
    PrepareFonts(project);
    auto& knob = Add<ZeCustomGUIKnobItem>(project, 100, 100, 64, 64);
    knob.custom = 1;
    knob.showName = false;
    knob.showUnits = true;
    knob.showUnitDots = false;
    knob.units = ZeString("0;5;10");
    knob.renderToBackground = false;
    // A copy, so the render has a picture to draw on and the project's own background stays as it
    // was.
    ZeBitmap target = project.background;
    knob.RenderToBackground(target, 1);
    ASSERT_GT(knob.textLayer.GetWidth(), 0);

    // The last column is x + width - 1, so the centre of the knob from 100 to 163 is 131.5,
    // between two pixels. Leaving out the - 1 would shift the comparisons by half a pixel.
    const double cx = (knob.x + knob.x + knob.width - 1) / 2.0;
    const double cy = (knob.y + knob.y + knob.height - 1) / 2.0;
    struct Box
    {
        // The box starts inside out. If no pixel was added, x1 stays above x2, which the
        // assertions below use to tell that a label is missing.
        int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
        void Add(int32_t x, int32_t y)
        {
            x1 = std::min(x1, x);
            y1 = std::min(y1, y);
            x2 = std::max(x2, x);
            y2 = std::max(y2, y);
        }
    } left, top, right;
    for (int32_t y = 0; y < knob.textLayer.GetHeight(); ++y)
        for (int32_t x = 0; x < knob.textLayer.GetWidth(); ++x)
        {
            if (knob.textLayer.GetPixel(x, y).a == 0)
                continue;
            // The layer has its own origin and reaches beyond the knob's box, so its position is
            // added to get background pixels. Ink above the centre counts as the top label; ink
            // below it goes left or right by its column. A label in the wrong place would thus
            // spoil the size or centring of one of the three boxes.
            const int32_t bx = knob.textLayerRect.x1 + x;
            const int32_t by = knob.textLayerRect.y1 + y;
            (by < cy ? top : bx < cx ? left : right).Add(bx, by);
        }
    ASSERT_LE(top.x1, top.x2) << "a label above the knob";
    ASSERT_LE(left.x1, left.x2) << "a label at the lower left";
    ASSERT_LE(right.x1, right.x2) << "a label at the lower right";
    // The whole label must clear the knob's upper edge, not just its middle.
    EXPECT_LT(top.y2, knob.y) << "the middle label is above the knob";
    EXPECT_NEAR((top.x1 + top.x2) / 2.0, cx, 2.0) << "and centred over it";
    EXPECT_LT(left.x2, cx - 20) << "the first label ends left of the knob's middle";
    EXPECT_GT(right.x1, cx + 20) << "the last label starts right of it";
    EXPECT_GT(left.y1, cy) << "both below the centre";
    EXPECT_GT(right.y1, cy);
    // The two lower labels mirror each other about the knob's middle.
    EXPECT_NEAR(cx - left.x2, right.x1 - cx, 3.0);
}
// The shadow's centre lies the item's smaller side times the distance away from the item's centre,
// in the direction given (0 right, 90 down, 180 left, 270 up).
TEST(ZeCustomGUIRenderTest, TheShadowLiesTheSmallerSideTimesTheDistanceAway)
{
    // dx and dy are the expected shift of the shadow's centre. A 400 x 100 item at 0.25 moves by
    // 100 x 0.25 = 25, not by 100. At 45 degrees and distance 1.0 a side of 200 gives 200 x 0.707
    // = 141 on each axis.
    struct Case
    {
        int32_t width, height, direction;
        double distance;
        int32_t dx, dy;
    };
    for (const Case c :
         {Case{200, 200, 90, 0.25, 0, 50}, Case{400, 100, 0, 0.25, 25, 0}, Case{400, 100, 180, 0.25, -25, 0},
          Case{100, 400, 270, 0.5, 0, -50}, Case{200, 100, 90, 0.0, 0, 0}, Case{200, 200, 45, 1.0, 141, 141}})
    {
        ZeCustomGUIPanelItem item;
        item.x = 30;
        item.y = 40;
        item.width = c.width;
        item.height = c.height;
        item.showShadow = true;
        item.shadowDirection = c.direction;
        item.shadowDistance = c.distance;
        // Works on an item that belongs to no project; the argument is the size variant.
        item.UpdateShadow(1);
        ASSERT_GT(item.shadowImage.GetWidth(), 0);
        const ZeRect& r = item.shadowRect;
        // Compares centres and not edges, since the blurred image's size depends on the shadow's
        // size and diffusion. The + 1 makes up for the rectangle including its last pixel.
        EXPECT_EQ((r.x1 + r.x2 + 1) / 2, 30 + c.width / 2 + c.dx) << c.width << "x" << c.height << " " << c.direction;
        EXPECT_EQ((r.y1 + r.y2 + 1) / 2, 40 + c.height / 2 + c.dy) << c.width << "x" << c.height << " " << c.direction;
    }
}

// Moving the item or changing the shadow's distance or direction only moves the blurred image;
// its size and diffusion, or the item's size, blur it again.
TEST(ZeCustomGUIRenderTest, OnlyTheShadowsShapeBlursItAgain)
{
    ZeCustomGUIPanelItem item;
    item.width = 120;
    item.height = 80;
    item.showShadow = true;
    item.UpdateShadow(1);
    ASSERT_GT(item.shadowImage.GetWidth(), 0);
    const ZeRect before = item.shadowRect;
    // A value written over the first pixel by hand. If it is still there after UpdateShadow the
    // image was kept; if it is gone the image was made again.
    const uint32_t marker = 0x04030201u;
    item.shadowImage.GetPixels()[0] = marker;

    item.shadowDistance = 0.5;
    item.shadowDirection = 0;
    item.x = 7;
    item.UpdateShadow(1);
    EXPECT_EQ(item.shadowImage.GetPixels()[0], marker) << "moved without blurring again";
    // The item moved by 7, and the new distance pushes the shadow 80 x 0.5 = 40 to the right.
    // Direction 0 has no vertical part, so the 20 pixels it lay lower before are gone, as the next
    // line checks.
    EXPECT_EQ(item.shadowRect.x1, before.x1 + 7 + 40);
    EXPECT_EQ(item.shadowRect.y1, before.y1 - 20);

    // The plus sign turns each lambda into a plain function pointer. Lambdas have types of their
    // own, and the list needs one common type. The changes add up on the same item, so each pass
    // starts from the shape the last one left.
    for (auto change :
         {+[](ZeCustomGUIPanelItem& i) { i.shadowSize = 0.6; },
          +[](ZeCustomGUIPanelItem& i) { i.shadowDiffusion = 0.1; }, +[](ZeCustomGUIPanelItem& i) { i.width = 100; }})
    {
        // Written again on each pass, because the blur of the pass before has replaced it.
        item.shadowImage.GetPixels()[0] = marker;
        change(item);
        item.UpdateShadow(1);
        EXPECT_NE(item.shadowImage.GetPixels()[0], marker) << "a new shape is blurred again";
    }
}
} // namespace cguirender

namespace cguirender
{
// The name is looked up in the kind's own collection: buttons and sliders each find index 1 in a
// different file. A name that is not found sets the index to -1 and does not leave the earlier
// choice standing.
TEST(ZeCustomGUIRenderTest, SelectingATemplateByNameIgnoresCaseAndFindsNoneAsMinusOne)
{
    templatetest::TemplateScope scope;
    scope.WriteFile("BUTTONS.xml", "<b><button id=\"Round\"/><button id=\"Flat Big\"/></b>");
    scope.WriteFile("SLIDERS.xml", "<s><slider id=\"Plain\"/><slider id=\"Groove\"/></s>");
    ZeCustomGUIButtonItem button;
    button.SelectTemplateByName(ZeString("flat big"));
    EXPECT_EQ(button.templateIndex, 1) << "the collection is loaded on first use";
    button.SelectTemplateByName(ZeString("Missing"));
    EXPECT_EQ(button.templateIndex, -1);
    ZeCustomGUISliderItem slider;
    slider.SelectTemplateByName(ZeString("GROOVE"));
    EXPECT_EQ(slider.templateIndex, 1);
    // A kind without a template has nothing to select.
    ZeCustomGUITextItem text;
    // GetTemplateSlot hands back the collection and the index through these two references. For a
    // kind without a template it returns false.
    ZeTemplateCollection* collection = nullptr;
    int32_t* index = nullptr;
    EXPECT_FALSE(text.GetTemplateSlot(collection, index));
    // No check follows: the call only has to return without failing for a kind that has no slot.
    text.SelectTemplateByName(ZeString("Round"));
}
} // namespace cguirender
