// Tests of the background shape editor and the image adjustment: the image information it derives,
// its two render modes, its stored state, its controls, and the contrast, brightness and
// saturation adjustments and colorize records.
#include "editor/BackgroundShapeEditor.h"

#include "PainterTestWorld.h"
#include "bindings/ZeValueBinding.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeException.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "editor/ImageAdjustment.h"
#include "graphics/ZeBevelShader.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraphEditor.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace
{
using paintertest::World;

// Allocates the editor, gives it its caption and hands it to the last layout of the world's
// window. No test deletes it, so the returned reference is for use only while that World is alive,
// and the World has to be declared first.
BackgroundShapeEditor& MakeEditor(World& world)
{
    auto* editor = new BackgroundShapeEditor(world.window, ZeString("imageeditor"));
    editor->SetCaption(ZeString("Background shape editor"), 2);
    ZeLayout::GetLastLayout(world.window)->AddControl(editor);
    return *editor;
}

// Fills every pixel, alpha included, with one colour. With a default ZeColor it provides the
// uniform target that Render then draws into.
ZeBitmap Solid(int32_t width, int32_t height, ZeColor color)
{
    ZeBitmap bitmap(width, height);
    bitmap.Fill(color);
    return bitmap;
}

// One row of the size table: five editor settings, then the expected results. A single corner and
// a single size suffice because the test expects the horizontal and vertical values to be equal.
struct SizeCase
{
    const char* name;
    int32_t radius;
    int32_t borderType;
    int32_t interiorType;
    float distance;
    ZeColor inner2;
    int32_t corner;
    int32_t size;
};

// In the first three rows the size is twice the corner plus one middle pixel: 2 * 8 + 1 = 17, 2 *
// 0 + 1 = 1 and 2 * 5 + 1 = 11. The corner has to hold both the radius and the border, so distance
// 4.5 with radius 2 rounds up to 5. The solid row shows that its distance of 4 does not widen the
// corner. The gradient between two different colours needs a larger picture, 79, while its corner
// stays 8.
TEST(BackgroundShapeEditor, GeneratedImageInformation)
{
    const ZeColor white = ZeColor::FromRGBA(255, 255, 255, 255);
    const ZeColor black = ZeColor::FromRGBA(0, 0, 0, 255);
    const SizeCase cases[] = {
        {"defaults", 8, 1, 1, 4.0f, white, 8, 17},
        {"solid radius 0", 0, 0, 0, 4.0f, white, 0, 1},
        {"distance 4.5 radius 2", 2, 1, 1, 4.5f, white, 5, 11},
        {"black and white gradient", 8, 1, 1, 4.0f, black, 8, 79},
    };
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One editor serves all rows, so each row sets all five inputs; one left out would keep
        // the value of the row before.
        editor.cornerRadius = c.radius;
        editor.borderType = c.borderType;
        editor.interiorType = c.interiorType;
        editor.borderDistance = c.distance;
        editor.innerColor2 = c.inner2;
        // The fields are plain assignments, so info is read only after Update has derived it from
        // them.
        editor.Update();
        EXPECT_EQ(editor.info.hCorner, c.corner);
        EXPECT_EQ(editor.info.vCorner, c.corner);
        EXPECT_EQ(editor.info.width, c.size);
        EXPECT_EQ(editor.info.height, c.size);
        EXPECT_EQ(editor.info.fill, 0);
        EXPECT_EQ(editor.info.hFill, 0);
    }
}

TEST(BackgroundShapeEditor, HasItsTabsCurvesDirectionsButtonsAndPresets)
{
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    // FindControl gives the base control type. The cast also checks that the id belongs to a tab
    // set, and the assertion stops the test before a null pointer is used.
    auto* tabs = dynamic_cast<ZeTabSet*>(editor.FindControl(ZeString("type")));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabCount(), 2);
    EXPECT_EQ(tabs->GetTab(0)->content.GetText().ToUTF8(), "Generated");
    EXPECT_EQ(tabs->GetTab(1)->content.GetText().ToUTF8(), "Image");
    for (const char* id : {"bevelshape", "bevellightshape"})
    {
        auto* graph = dynamic_cast<ZeGraphEditor*>(editor.FindControl(ZeString::FromUTF8(id)));
        ASSERT_NE(graph, nullptr) << id;
        EXPECT_EQ(graph->minimalClientSize.width, 200);
    }
    // Each curve starts as the straight line from 0 to 1.
    EXPECT_TRUE(editor.borderShape->envelope->IsReset(0.0, 1.0));
    EXPECT_TRUE(editor.lightShape->envelope->IsReset(0.0, 1.0));
    // The two direction controls are searched from this container, not from the editor, so the
    // test also fails if they are moved out of it.
    ZeControl* vectors = editor.FindControl(ZeString("vectoreditors"));
    ASSERT_NE(vectors, nullptr);
    EXPECT_NE(vectors->FindControl(ZeString("lightdirection")), nullptr);
    EXPECT_NE(vectors->FindControl(ZeString("gradientdirection")), nullptr);
    // These ids are matched as written, with their mixed case and spaces. Renaming a control in
    // the editor means changing it here too.
    for (const char* id : {"Load image",  "Save image",   "Clear image",    "Color1",          "Color2",
                           "ColorInner1", "ColorInner2",  "borderdistance", "roundrectradius", "hcornersize",
                           "vcornersize", "MaxImageSize", "Oversampling",   "hfill",           "vfill",
                           "fill",        "bordertype",   "interiortype",   "invertlight",     "invertgradient"})
        EXPECT_NE(editor.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_EQ(editor.presets->GetPresetFileName().ToUTF8(), "ZeVellumar_BackgroundEditor.presets");
}

// Red border, blue second colour and green interior are chosen so that a pixel taken from the
// wrong setting shows up in a different channel.
TEST(BackgroundShapeEditor, SolidBorderDisablesTheSecondColourAndUsesColourOneEverywhere)
{
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    editor.borderType = 0;
    editor.interiorType = 0;
    editor.color1 = ZeColor::FromRGBA(255, 0, 0, 255);
    editor.color2 = ZeColor::FromRGBA(0, 0, 255, 255);
    editor.innerColor1 = ZeColor::FromRGBA(0, 255, 0, 255);
    // Inverting the light is tried both ways because it could bring colour 2 into the border; with
    // a solid border neither setting may do so.
    for (const uint8_t invertLight : {0, 1})
    {
        editor.invertLight = invertLight;
        editor.Update();
        EXPECT_FALSE(editor.FindControl(ZeString("Color2"))->flags.enabled);
        EXPECT_FALSE(editor.FindControl(ZeString("bevelshape"))->flags.enabled);
        ZeBitmap target = Solid(40, 40, ZeColor());
        // The rectangle ends at 39, the last pixel index of the 40-pixel target, so the shape
        // covers the bitmap up to its edges.
        editor.Render(target, ZeRect{0, 0, 39, 39});
        // The edge's middle is border: colour 1 whichever way the light falls.
        const ZeColor edge = target.GetPixel(20, 0);
        // The border pixel is compared with a margin, while the centre, far from any edge, must
        // equal the interior colour exactly.
        EXPECT_GT(edge.r, 200);
        EXPECT_LT(edge.b, 40);
        EXPECT_EQ(target.GetPixel(20, 20), editor.innerColor1);
    }
}

TEST(BackgroundShapeEditor, ImageModeLimitsTheSizeAndTheCornerKnobs)
{
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    editor.mode = 1;
    editor.Update();
    // Image mode with no image yet reports size 0, and the corner knobs have nothing to act on, so
    // they are disabled.
    EXPECT_EQ(editor.info.width, 0);
    EXPECT_EQ(editor.info.height, 0);
    EXPECT_FALSE(editor.FindControl(ZeString("hcornersize"))->flags.enabled);

    BackgroundImageInfo information;
    // The limit travels with the image information passed to SetImage. Each side is cut on its
    // own, without keeping the proportions: 1000 x 500 becomes 256 x 256.
    information.maxImageSize = 256;
    editor.SetImage(Solid(1000, 500, ZeColor::FromRGBA(10, 20, 30, 255)), information);
    EXPECT_EQ(editor.mode, 1);
    EXPECT_EQ(editor.info.width, 256);
    EXPECT_EQ(editor.info.height, 256);
    EXPECT_TRUE(editor.FindControl(ZeString("hcornersize"))->flags.enabled);
    ImageAdjustSection section(ZeString("normal"), ZeContentPtr(), world.window, false);
    // The section gets its picture through this pointer, so it is set before RenderImage is
    // called. The section is declared after the World and therefore destroyed before the editor it
    // points to.
    section.imageEditor = &editor;
    ZeBitmap rendered;
    BackgroundImageInfo reported;
    // RenderImage is static and returns its results through the last two arguments, replacing what
    // the bitmap held.
    ImageAdjustSection::RenderImage(section, rendered, reported);
    EXPECT_EQ(rendered.GetWidth(), 256);
    EXPECT_EQ(rendered.GetHeight(), 256);
    // The bilinear resampling keeps the colour within its 8-bit weights.
    const ZeColor resampled = rendered.GetPixel(100, 100);
    EXPECT_NEAR(resampled.r, 10, 3);
    EXPECT_NEAR(resampled.b, 30, 3);
    EXPECT_NEAR(resampled.a, 255, 3);

    // The corner knobs reach half the image's own size, not of the limited one.
    auto range = [&](const char* id)
    {
        // A missing knob or a binding of another type ends in -1, so the expectation below fails
        // with a readable value instead of a null pointer being used.
        auto* knob = dynamic_cast<ZeValueControl*>(editor.FindControl(ZeString::FromUTF8(id)));
        auto* binding = knob ? dynamic_cast<ZeValueBindingInt*>(knob->GetBinding(false)) : nullptr;
        return binding ? binding->GetMaximum() : -1;
    };
    // The maximum is one less than half the side: 1000 / 2 - 1 = 499 and 500 / 2 - 1 = 249. Taken
    // from the limited size of 256 it would be 127 for both.
    EXPECT_EQ(range("hcornersize"), 499);
    EXPECT_EQ(range("vcornersize"), 249);

    // The largest maximum never limits nor resamples.
    information.maxImageSize = 4096;
    // The changed limit takes effect only by calling SetImage again with the information; the
    // section keeps pointing to the same editor and needs no new setup.
    editor.SetImage(Solid(1000, 500, ZeColor::FromRGBA(10, 20, 30, 255)), information);
    EXPECT_EQ(editor.info.width, 1000);
    EXPECT_EQ(editor.info.height, 500);
    ImageAdjustSection::RenderImage(section, rendered, reported);
    EXPECT_EQ(rendered.GetWidth(), 1000);
    EXPECT_EQ(rendered.GetHeight(), 500);
}

// Each colour byte becomes 255 minus itself, so 10, 20, 30 turn into 245, 235, 225. Alpha must
// stay: the 77 of the second half would otherwise come out as 178.
TEST(BackgroundShapeEditor, InvertChangesColourBytesOnlyInBothModes)
{
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    // A solid interior makes the centre pixel exactly innerColor1, which allows an exact
    // comparison after the inversion.
    editor.interiorType = 0;
    editor.innerColor1 = ZeColor::FromRGBA(10, 20, 30, 255);
    editor.invert = true;
    editor.Update();
    ZeBitmap target = Solid(40, 40, ZeColor());
    editor.Render(target, ZeRect{0, 0, 39, 39});
    EXPECT_EQ(target.GetPixel(20, 20), ZeColor::FromRGBA(245, 235, 225, 255));

    // SetImage switches the editor to image mode by itself and leaves invert set, so neither mode
    // nor Update is touched here. Image and target are both 4 x 4, which keeps scaling out of the
    // result.
    editor.SetImage(Solid(4, 4, ZeColor::FromRGBA(10, 20, 30, 77)), BackgroundImageInfo{});
    ZeBitmap image = Solid(4, 4, ZeColor());
    editor.Render(image, ZeRect{0, 0, 3, 3});
    EXPECT_EQ(image.GetPixel(1, 1), ZeColor::FromRGBA(245, 235, 225, 77));
}

TEST(BackgroundShapeEditor, StateCarriesTheImageAndReportsDataThatCannotBeRead)
{
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    // The alpha of 200 shows after the reload that the stored image keeps transparency and every
    // byte.
    editor.SetImage(Solid(6, 5, ZeColor::FromRGBA(1, 2, 3, 200)), BackgroundImageInfo{});
    ZeXMLElement state;
    EXPECT_TRUE(editor.SaveState(state));
    ASSERT_NE(state.FindSubItem(ZeString("imagedata")), nullptr);
    // Clearing leaves a valid bitmap object of width 0, so the image pointer can still be used
    // afterwards. It also proves that the image checked below comes from the state.
    editor.OnClearImage();
    EXPECT_EQ(editor.image->GetWidth(), 0);
    editor.LoadState(state);
    ASSERT_EQ(editor.image->GetWidth(), 6);
    EXPECT_EQ(editor.image->GetPixel(2, 2), ZeColor::FromRGBA(1, 2, 3, 200));
    EXPECT_TRUE(world.Boxes().empty());

    // Without "imagedata" the image stays empty.
    ZeXMLElement bare;
    // The editor still holds the 6 x 5 image here, so width 0 means that loading a state replaces
    // the old image even when the state has none.
    editor.LoadState(bare);
    EXPECT_EQ(editor.image->GetWidth(), 0);

    // A JPEG in place of the TGA loads too.
    ZeMemoryStream jpeg;
    // JPEG is lossy, so only the width is compared after loading, not the colours.
    Solid(8, 8, ZeColor::FromRGBA(200, 100, 50, 255)).SaveJPEG(jpeg, 0.9);
    ZeXMLElement jpegState;
    jpegState.FindOrAddSubItem(ZeString("imagedata"))->SetBuffer(jpeg.GetData(), jpeg.GetSize(), true);
    editor.LoadState(jpegState);
    EXPECT_EQ(editor.image->GetWidth(), 8);
    EXPECT_TRUE(world.Boxes().empty());

    // Damaged bytes are reported, and the image is left empty.
    const char junk[] = "neither a TGA nor a JPEG image";
    ZeXMLElement damaged;
    // The buffer includes the terminating zero of the text, as sizeof counts it; the content
    // matches neither format either way.
    damaged.FindOrAddSubItem(ZeString("imagedata"))->SetBuffer(junk, sizeof junk, true);
    editor.LoadState(damaged);
    EXPECT_EQ(editor.image->GetWidth(), 0);
    EXPECT_EQ(world.Boxes().size(), 1u);
}

TEST(BackgroundShapeEditor, SavesTheImageAsPNG)
{
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    editor.SetImage(Solid(3, 2, ZeColor::FromRGBA(9, 8, 7, 255)), BackgroundImageInfo{});
    // The answer is static and stands in for the file name the user would choose, so it is set
    // before the call that asks for it. It has no extension on purpose: the file is expected as
    // saved.png.
    World::answer = world.home.Path() + "/saved";
    editor.OnSaveImage();
    ZeBitmap back;
    back.LoadPNGFile(ZeString::FromUTF8(world.home.Path() + "/saved.png"));
    EXPECT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(back.GetPixel(1, 1), ZeColor::FromRGBA(9, 8, 7, 255));
    // An empty image cannot be written: the error box says why and nothing else changes.
    editor.OnClearImage();
    World::answer = world.home.Path() + "/empty.png";
    editor.OnSaveImage();
    // The boxes were not read after the first save, so a count of one also confirms that the
    // successful save raised none.
    EXPECT_EQ(world.Boxes().size(), 1u);
}

TEST(BackgroundShapeEditor, LoadsAnImageFileAndReportsOneThatIsNoImage)
{
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    const std::string picture = world.home.Path() + "/picture.png";
    Solid(12, 7, ZeColor::FromRGBA(5, 6, 7, 255)).SavePNGFile(ZeString::FromUTF8(picture));
    int32_t changes = 0;
    // The handler counts into a local variable by reference, which lets the test tell an accepted
    // load from a refused one.
    editor.ChangeEvent.AddHandler(world.window, [&changes](ZeControlEventArgs&) { ++changes; });
    editor.mode = 1;
    World::answer = picture;
    editor.OnLoadImage();
    // The timer is run by hand so that a change still waiting to be announced reaches the handler
    // before the count is checked.
    ZeWindows::Get()->OnTimer();
    EXPECT_EQ(editor.image->GetWidth(), 12);
    // The derived information follows the loaded image without a call to Update from the test.
    EXPECT_EQ(editor.info.width, 12);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(world.Boxes().empty());

    const std::string text = world.home.Path() + "/notes.png";
    // The file has the extension of a PNG but plain text inside, so the refusal must come from the
    // content and not from the name.
    FILE* file = std::fopen(text.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a picture", file);
    std::fclose(file);
    World::answer = text;
    editor.OnLoadImage();
    ZeWindows::Get()->OnTimer();
    // A failed load is without effect: the 12-pixel image remains and the change count stays at 1
    // from the first load.
    EXPECT_EQ(editor.image->GetWidth(), 12);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(world.Boxes().size(), 1u);
}

TEST(BackgroundShapeEditor, AnImageLargerThanTheEditorKeepsIsRefusedFromAFileAndFromAState)
{
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    editor.mode = 1;
    editor.SetImage(Solid(12, 7, ZeColor::FromRGBA(5, 6, 7, 255)), BackgroundImageInfo{});
    int32_t changes = 0;
    editor.ChangeEvent.AddHandler(world.window, [&changes](ZeControlEventArgs&) { ++changes; });
    // SetImage may leave a change waiting. It is delivered here and the counter cleared, so that
    // later counts belong to the loads alone.
    ZeWindows::Get()->OnTimer();
    changes = 0;

    // From a file: the limit itself is taken, one pixel more is refused and the image before stays.
    struct Case
    {
        int32_t width;
        int32_t height;
        bool taken;
    };
    // Each side is tested against the limit by itself. The accepted 4096 x 2 image has 8192
    // pixels, more than the 4097 of the refused ones, so the rule is about the sides and not the
    // area.
    for (const Case& c : {Case{4097, 1, false}, Case{1, 4097, false}, Case{4096, 2, true}})
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Every pass starts from the same 12 x 7 image, so width 12 afterwards identifies the
        // image from before the refused load.
        editor.SetImage(Solid(12, 7, ZeColor::FromRGBA(5, 6, 7, 255)), BackgroundImageInfo{});
        ZeWindows::Get()->OnTimer();
        changes = 0;
        const std::string picture = world.home.Path() + "/wide.png";
        Solid(c.width, c.height, ZeColor::FromRGBA(1, 1, 1, 255)).SavePNGFile(ZeString::FromUTF8(picture));
        World::answer = picture;
        editor.OnLoadImage();
        ZeWindows::Get()->OnTimer();
        // Reading the boxes also empties the list: two refusals in a row each find exactly one.
        // The result is therefore kept in a variable, as a second call in the same pass would find
        // none.
        const auto boxes = world.Boxes();
        if (c.taken)
        {
            EXPECT_EQ(editor.image->GetWidth(), c.width);
            EXPECT_EQ(changes, 1);
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("at most 4096 pixels on each side"), std::string::npos) << boxes[0];
        ASSERT_EQ(editor.image->GetWidth(), 12);
        // The pixel is checked as well as the width, so an image of the old size with overwritten
        // content would not pass.
        EXPECT_EQ(editor.image->GetPixel(3, 3), ZeColor::FromRGBA(5, 6, 7, 255));
        EXPECT_EQ(changes, 0);
    }

    // From a stored state (a window state or a preset written elsewhere): reported, left empty.
    ZeMemoryStream tga;
    Solid(4097, 1, ZeColor::FromRGBA(1, 1, 1, 255)).SaveTGA(tga);
    ZeXMLElement state;
    state.FindOrAddSubItem(ZeString("imagedata"))->SetBuffer(tga.GetData(), tga.GetSize(), true);
    editor.LoadState(state);
    // Unlike a refused file, a refused state does not keep the image before: the 4096-pixel image
    // taken last is gone.
    EXPECT_EQ(editor.image->GetWidth(), 0);
    EXPECT_EQ(world.Boxes().size(), 1u);
}

TEST(BackgroundShapeEditor, PictureOfTheEditorAndItsBevel)
{
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    editor.color1 = ZeColor::FromRGBA(250, 240, 220, 255);
    editor.color2 = ZeColor::FromRGBA(60, 50, 40, 255);
    editor.innerColor1 = ZeColor::FromRGBA(180, 190, 210, 255);
    editor.innerColor2 = ZeColor::FromRGBA(90, 100, 130, 255);
    editor.cornerRadius = 12;
    editor.borderDistance = 6.0f;
    // The stored pictures depend on all the settings above, and the second one on the editor's
    // caption and layout too, so changing any of these calls for new reference pictures.
    editor.Update();
    ZeBitmap bevel = Solid(96, 64, ZeColor());
    editor.Render(bevel, ZeRect{0, 0, 95, 63});
    paintertest::ExpectStoredPicture(bevel, "generated-bevel.png");
    ZeBitmap* shot = world.Shot();
    ASSERT_NE(shot, nullptr);
    paintertest::ExpectStoredPicture(*shot, "background-editor.png");
}

// [SECTION] Image adjustment

struct AdjustCase
{
    const char* name;
    float contrast;
    float brightness;
    // The input byte is used for red, green and blue alike, and the output byte is expected in all
    // three.
    uint8_t in;
    uint8_t out;
};

TEST(ImageAdjustSection, ContrastAndBrightness)
{
    // The rows agree with (in - 127) * contrast + 127 + 255 * brightness, clamped to 0..255.
    // Contrast 2 at 200 gives 73 * 2 + 127 = 273, hence 255; brightness -1 at 240 gives -15, hence
    // 0. Brightness 0.5 adds 127, as the fraction of 127.5 is dropped.
    const AdjustCase cases[] = {
        {"defaults keep every byte", 1.0f, 0.0f, 93, 93},
        {"contrast 0", 0.0f, 0.0f, 3, 127},
        {"contrast 0 with brightness", 0.0f, 0.5f, 250, 127 + 127},
        {"contrast 2 at 0", 2.0f, 0.0f, 0, 0},
        {"contrast 2 at 200", 2.0f, 0.0f, 200, 255},
        {"brightness -1", 1.0f, -1.0f, 240, 0},
        {"brightness +1", 1.0f, 1.0f, 10, 255},
    };
    for (const AdjustCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = Solid(3, 2, ZeColor::FromRGBA(c.in, c.in, c.in, 77));
        ImageAdjustSection::AdjustContrastBrightness(bitmap, c.contrast, c.brightness);
        // The last pixel of the 3 x 2 bitmap is read, so an adjustment that stops short of the end
        // is noticed. Alpha 77 must come through unchanged in every row.
        EXPECT_EQ(bitmap.GetPixel(2, 1), ZeColor::FromRGBA(c.out, c.out, c.out, 77));
    }
}

TEST(ImageAdjustSection, SaturationAndSteps)
{
    World world;
    ImageAdjustSection section(ZeString("normal"), ZeContentPtr(), world.window, false);
    BackgroundShapeEditor& editor = MakeEditor(world);
    section.imageEditor = &editor;
    editor.SetImage(Solid(4, 4, ZeColor::FromRGBA(200, 40, 40, 255)), BackgroundImageInfo{});
    // Either setting alone has to remove all saturation: subtracting 255 exceeds any 8-bit value,
    // and multiplying by 0 leaves nothing. The result is grey, with three equal channels.
    for (const auto& [change, multiply] : {std::pair{-255, 1.0f}, std::pair{0, 0.0f}})
    {
        section.changeSaturation = change;
        section.multiplySaturation = multiply;
        ZeBitmap rendered;
        BackgroundImageInfo reported;
        ImageAdjustSection::RenderImage(section, rendered, reported);
        const ZeColor pixel = rendered.GetPixel(1, 1);
        EXPECT_EQ(pixel.r, pixel.g);
        EXPECT_EQ(pixel.g, pixel.b);
    }
    EXPECT_NEAR(section.contrastBinding->GetFineStep(), 0.00075f, 1e-7f);
    // The coarse step is ten times the fine one; both are compared with a tolerance because they
    // are floats.
    EXPECT_NEAR(section.contrastBinding->GetCoarseStep(), 0.0075f, 1e-6f);
    // Only the minimal size is in the section's list.
    ASSERT_EQ(section.bindings.Count(), 2);
    EXPECT_EQ(ZeString(section.bindings[0]->GetId()).ToUTF8(), "minw");
    EXPECT_EQ(ZeString(section.bindings[1]->GetId()).ToUTF8(), "minh");
}

TEST(ImageAdjustSection, DefaultSaturationStillPassesThroughHueSaturationValue)
{
    // The saturation step runs on every render, even at change 0 and multiply 1: its 8-bit hue,
    // saturation and value round trip is part of the exported picture.
    World world;
    ImageAdjustSection section(ZeString("normal"), ZeContentPtr(), world.window, false);
    BackgroundShapeEditor& editor = MakeEditor(world);
    section.imageEditor = &editor;
    // Blue 41 differs from green 40 by the smallest amount, a hue only about 0.4 degrees away from
    // pure red. An 8-bit hue is too coarse for that, so both come back as 40. Skipping the step at
    // its defaults would return 41 and fail the test.
    editor.SetImage(Solid(4, 4, ZeColor::FromRGBA(200, 40, 41, 255)), BackgroundImageInfo{});
    ZeBitmap rendered;
    BackgroundImageInfo reported;
    ImageAdjustSection::RenderImage(section, rendered, reported);
    ASSERT_EQ(rendered.GetWidth(), 4);
    EXPECT_EQ(rendered.GetPixel(1, 1), ZeColor::FromRGBA(200, 40, 40, 255));
}

TEST(ImageAdjustSection, ImageModeWithoutImageGivesAnEmptyTarget)
{
    World world;
    ImageAdjustSection section(ZeString("normal"), ZeContentPtr(), world.window, false);
    section.imageEditor = &MakeEditor(world);
    section.imageEditor->mode = 1;
    section.imageEditor->Update();
    // The target starts at 5 x 5, so width 0 afterwards shows that RenderImage emptied it and did
    // not merely leave it alone.
    ZeBitmap rendered(5, 5);
    BackgroundImageInfo reported;
    ImageAdjustSection::RenderImage(section, rendered, reported);
    EXPECT_EQ(rendered.GetWidth(), 0);
    EXPECT_EQ(reported.width, 0);
}

TEST(ColorizeSettings, KeysCarryThePrefixAndFlagsStartOver)
{
    // The records outlive the window, whose buttons use their bindings.
    TreeItem section(ZeString("knob"), ZeContentPtr(), false);
    ColorizeSettings label;
    ColorizeSettings units;
    World world;
    ZeControl* page = new ZePanel(world.window, ZeString("knobpage"), false);
    ZeLayout::GetLastLayout(world.window)->AddControl(page);
    // Both flags start as the opposite of their defaults, so the values 1 and 0 checked below can
    // only come from CreateControls, which resets the record.
    label.withSaturation = 0;
    label.withSaturation2 = 1;
    ColorizeSettings::CreateControls(label, section, page, page, ZeString("label"));
    ColorizeSettings::CreateControls(units, section, page, page, ZeString("units"));
    EXPECT_EQ(label.withSaturation, 1);
    EXPECT_EQ(label.withSaturation2, 0);
    EXPECT_EQ(label.withBrightness, 1);
    // Each record adds 12 bindings: five "tomain" entries and one "bycolorize" for the colour,
    // then the same six for the rectangle colour. The label record fills indices 0 to 11 and the
    // units record 12 to 23, so index 16 is 12 + 4, the units' "tomain4".
    ASSERT_EQ(section.bindings.Count(), 24);
    EXPECT_EQ(ZeString(section.bindings[0]->GetId()).ToUTF8(), "labelchangecolortomain0");
    EXPECT_EQ(ZeString(section.bindings[5]->GetId()).ToUTF8(), "labelchangecolorbycolorize");
    EXPECT_EQ(ZeString(section.bindings[6]->GetId()).ToUTF8(), "labelchangerectcolortomain0");
    EXPECT_EQ(ZeString(section.bindings[11]->GetId()).ToUTF8(), "labelchangerectcolorbycolorize");
    EXPECT_EQ(ZeString(section.bindings[16]->GetId()).ToUTF8(), "unitschangecolortomain4");
    EXPECT_EQ(ZeString(section.bindings[23]->GetId()).ToUTF8(), "unitschangerectcolorbycolorize");
    EXPECT_NE(page->FindControl(ZeString("labelchangecolortomain3")), nullptr);
    // The ids of these controls carry no prefix, unlike the binding ids and the saved attributes,
    // so finding one does not tell which of the two records it belongs to.
    EXPECT_NE(page->FindControl(ZeString("colorizewithsaturation")), nullptr);
    EXPECT_NE(page->FindControl(ZeString("Colorization")), nullptr);

    // The flags and the algorithm are written only away from their defaults, with the prefix.
    ZeXMLElement element;
    units.Save(element);
    // CreateControls left this record at its defaults, so nothing is written. The element is still
    // empty and can be used again for the second save.
    EXPECT_EQ(element.GetAttributeCount(), 0);
    units.withSaturation = 0;
    units.withSaturation2 = 1;
    units.withBrightness = 0;
    units.algorithm = 2;
    units.Save(element);
    EXPECT_EQ(element.GetAttributeString(ZeHashedString("unitscolorizewithsaturation"), ZeString()).ToUTF8(), "0");
    EXPECT_EQ(element.GetAttributeString(ZeHashedString("unitscolorizewithsaturation2"), ZeString()).ToUTF8(), "1");
    EXPECT_EQ(element.GetAttributeString(ZeHashedString("unitscolorizewithbrightness"), ZeString()).ToUTF8(), "0");
    // The algorithm is stored by its name and not by its number, so renaming an entry changes what
    // saved states contain.
    EXPECT_EQ(element.GetAttributeString(ZeHashedString("unitscolorizationalgorithm"), ZeString()).ToUTF8(),
              "Brightness only saturated");
}
} // namespace

// The bevel evaluates its two curves as the envelopes give them, however finely they are drawn: a
// curve with points closer together than any sampling step still shades every pixel by its value.
TEST(BackgroundShapeEditor, TheBevelEvaluatesItsCurvesAtEveryPixel)
{
    World world;
    BackgroundShapeEditor& editor = MakeEditor(world);
    // Both curves get the same points, 400 of them alternating between 0 and 1 at steps of 0.001
    // from 0.3003 to 0.6993. Reading the curve from a coarser table would miss most of these jumps
    // and give other colours.
    for (ZeEnvelope* envelope : {editor.borderShape->envelope, editor.lightShape->envelope})
    {
        envelope->DeleteAllPoints();
        envelope->AddPoint(ZeEnvelopePoint(0, 0, 0));
        for (int32_t i = 0; i < 400; ++i)
            envelope->AddPoint(ZeEnvelopePoint(0.3 + i * 0.001 + 0.0003, i % 2, 0));
        envelope->AddPoint(ZeEnvelopePoint(1, 1, 0));
        // The points are replaced directly on the envelope, which is then told of the change once,
        // after the last point is in place.
        envelope->Changed();
    }
    editor.color1 = ZeColor::FromRGBA(250, 240, 220, 255);
    editor.color2 = ZeColor::FromRGBA(20, 30, 40, 255);
    editor.innerColor1 = ZeColor::FromRGBA(180, 190, 210, 255);
    editor.cornerRadius = 24;
    editor.borderDistance = 12.0f;
    // A single interior colour matches the one plateau colour of the shader below.
    editor.interiorType = 0;
    editor.Update();
    ZeBitmap rendered = Solid(96, 64, ZeColor());
    editor.Render(rendered, ZeRect{0, 0, 95, 63});

    // The same bevel is set up by hand as a reference, with curves that ask the envelopes
    // directly. A change in how the editor fills its shader has to be repeated here.
    ZeBevelShader shader;
    shader.plateau = editor.innerColor1;
    shader.shadow = editor.color1;
    shader.highlight = editor.color2;
    const ZeEnvelope* border = editor.borderShape->envelope;
    const ZeEnvelope* light = editor.lightShape->envelope;
    // The border shape feeds lightCurve and the light shape feeds profileCurve. The lambdas hold
    // pointers to the editor's envelopes, so the shader must not outlive the editor.
    shader.lightCurve = [border](double x) { return border->GetValue(x); };
    shader.profileCurve = [light](double x) { return light->GetValue(x); };
    shader.bevelWidth = editor.borderDistance;
    // The scale is the reciprocal of the width, so a distance across the bevel maps to the 0..1
    // range of the curves: 6 of 12 pixels gives 0.5.
    shader.profileScale = 1.0f / editor.borderDistance;
    // Light direction and smoothing are read from the editor, so the comparison still holds if
    // their defaults change.
    shader.lightX = editor.lightDirection[0];
    shader.lightY = editor.lightDirection[1];
    shader.smoothingWidth = editor.smoothingDistance;
    shader.opacity = 255;
    // Both targets start out identical, so pixels outside the rounded corners compare equal as
    // well.
    ZeBitmap expected = Solid(96, 64, ZeColor());
    ZeBitmap::FillBevelRoundRect(expected, ZeRect{0, 0, 95, 63}, editor.cornerRadius, shader);
    int32_t differing = 0;
    // Each comparison adds 0 or 1, so a mismatch is reported as one count out of 6144 pixels
    // instead of a failure for every pixel.
    for (int32_t i = 0; i < 96 * 64; ++i)
        differing += rendered.GetPixels()[i] != expected.GetPixels()[i];
    EXPECT_EQ(differing, 0);
}
