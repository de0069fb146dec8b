// Tests of the painter section: a new painter, its page, its stored form read back by the style
// reader, its paint routine and the picture of its page.
#include "editor/PainterSection.h"

#include "PainterTestWorld.h"
#include "bindings/ZeValueBinding.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScrollBar.h"
#include "controls/panels/ZeScroller.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "editor/ControlPainterSection.h"
#include "gui/ZeCaptionButton.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetPictureSource.h"
#include "style/ZeStateImage.h"
#include "style/ZeVellumar.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using paintertest::World;

// Builds a painter with the given key, puts it into the world's items and creates its page, which
// starts being visible here. The returned reference is meant for use while the world exists. The
// key matters when storing: the image file and the image's id are named after it.
PainterSection& MakePainter(World& world, const char* key = "normal")
{
    auto* painter =
        new PainterSection(ZeString::FromUTF8(key), ZeContentPtr(ZeString("Normal"), 24), world.window, false);
    world.items.emplace_back(painter);
    painter->EnsurePage()->SetVisible(true);
    return *painter;
}

std::string PainterSectionAttribute(ZeXMLElement& element, const char* name)
{
    return element.GetAttributeString(ZeHashedString(ZeString::FromUTF8(name)), ZeString("<none>")).ToUTF8();
}

// The "Image" panel starts off, yet its switch can be clicked: the panel stays enabled (a disabled
// panel takes no clicks, its caption's buttons included) and only its contents follow the switch.
TEST(PainterSection, ThePanelSwitchesStayClickableWhileTheirPanelsAreOff)
{
    World world;
    PainterSection& p = MakePainter(world);
    ASSERT_FALSE(p.imageOn);
    EXPECT_TRUE(p.imagePanel->flags.enabled);
    ZeCaptionButton* enable = nullptr;
    for (ZeCaptionButton* button : p.imagePanel->captionButtons)
        if (button->id == ZeString("enableditem"))
            enable = button;
    ASSERT_NE(enable, nullptr);
    // The caption strip (the style's decoration) holds the switch: it stays enabled.
    for (ZeControl* child : p.imagePanel->children)
        EXPECT_EQ(child->flags.enabled, child->flags.decoration) << child->id.ToUTF8();
    // Switches through the button itself and not through the field, so both imageOn and the
    // enabled state of the contents have to follow.
    enable->SetSwitched(true);
    EXPECT_TRUE(p.imageOn);
    for (ZeControl* child : p.imagePanel->children)
        EXPECT_TRUE(child->flags.enabled) << child->id.ToUTF8();
}

// On the shown page, whose panels carry the style's caption strip, each panel's power switch is
// clicked twice: it switches the panel's contents off and on again (the first click on "Image",
// which starts off and folded, switches it on and unfolds it), and the switch's own button stays
// clickable throughout.
TEST(PainterSection, ThePanelSwitchesTurnTheirPanelsOffAndOnAgainWhenClicked)
{
    World world;
    PainterSection& p = MakePainter(world);
    // The clicks below are posted at window positions, so the window is shown, activated and
    // painted once before any position is read.
    world.window->ShowWindow();
    world.window->ActivateWindow();
    world.system->ProcessMessages();
    world.Shot();
    struct Case
    {
        const char* name;
        ZePanel* panel;
        // Points at the painter's live field, so reading it after a click gives the current state
        // and not a copy from before.
        bool* on;
    } cases[] = {{"Rendered", p.renderedPanel, &p.renderedOn}, {"Image", p.imagePanel, &p.imageOn}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCaptionButton* enable = nullptr;
        for (ZeCaptionButton* button : c.panel->captionButtons)
            if (button->id == ZeString("enableditem"))
                enable = button;
        ASSERT_NE(enable, nullptr);
        for (int click = 0; click < 2; ++click)
        {
            SCOPED_TRACE(click);
            ZeControl* shown = enable->panelButton;
            ASSERT_NE(shown, nullptr);
            // A click reaches a control only if it and all its parents are enabled. For "Rendered"
            // the second round checks this while the panel is switched off.
            ASSERT_TRUE(shown->IsEnabledUpToRoot());
            const bool was = *c.on;
            const ZeSize size = shown->GetShownSize();
            // Aims at the middle of the button: a button at x 10 with a width of 17 is clicked at
            // 10 + 8 = 18.
            world.system->PostClick(world.window, ZePoint{shown->windowPosition.x + size.width / 2,
                                                          shown->windowPosition.y + size.height / 2});
            world.system->ProcessMessages();
            // The window messages are handled first and the queued events after them, so whatever
            // the click set off has run before the state is compared.
            ZeGlobalEventQueue().Run();
            world.Shot();
            EXPECT_NE(*c.on, was);
            // Folding is checked only for the state that is on; the test makes no demand on a
            // panel that was just switched off.
            if (*c.on)
            {
                EXPECT_FALSE(c.panel->IsCollapsed()) << "a panel switched on unfolds";
            }
            // The caption strip is left out because it stays enabled in both states; all other
            // children have to match the switch.
            for (ZeControl* child : c.panel->children)
                if (!child->flags.decoration)
                {
                    EXPECT_EQ(child->flags.enabled, *c.on) << child->id.ToUTF8();
                }
        }
    }
}

TEST(PainterSection, ANewPainterAndItsPage)
{
    World world;
    PainterSection& p = MakePainter(world);
    // These starting values are also the ones left out when storing: a painter that still has them
    // writes no attribute.
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
    EXPECT_EQ(p.cornerSize, 0);
    EXPECT_EQ(p.lineWidth, 1);
    EXPECT_EQ(p.gradient, 32);
    EXPECT_EQ(p.gradientType, 2);
    EXPECT_EQ(p.cornerType, 1);
    EXPECT_EQ(p.inversion, 3);
    EXPECT_EQ(p.op, 1);
    EXPECT_EQ(p.alpha, 255);
    EXPECT_EQ(p.color.ToUInt32(), 0u);
    EXPECT_EQ(p.rectangleColor.ToUInt32(), 0u);
    EXPECT_TRUE(p.renderedOn);
    EXPECT_FALSE(p.imageOn);
    EXPECT_EQ(p.minimalSizeByCorners, 0);

    EXPECT_EQ(p.page->GetCaption().ToUTF8(), "Painter");
    EXPECT_EQ(p.renderedPanel->GetCaption().ToUTF8(), "Rendered");
    EXPECT_EQ(p.imagePanel->GetCaption().ToUTF8(), "Image");
    EXPECT_FALSE(p.renderedPanel->IsCollapsed());
    EXPECT_TRUE(p.imagePanel->IsCollapsed());
    for (ZePanel* panel : {p.renderedPanel, p.imagePanel})
    {
        // Each panel needs its own switch with this id, because the other tests find it by the id
        // among the caption buttons.
        bool enable = false;
        for (ZeCaptionButton* button : panel->captionButtons)
            enable = enable || button->id.ToUTF8() == "enableditem";
        EXPECT_TRUE(enable);
    }
    ASSERT_NE(p.imageEditor, nullptr);
    EXPECT_EQ(p.imageEditor->id.ToUTF8(), "imageeditor");
    EXPECT_EQ(p.presets->GetPresetFileName().ToUTF8(), "ZeVellumar_ZePainter.presets");

    auto* operation = dynamic_cast<ZeSwitcher*>(p.page->FindControl(ZeString("op")));
    ASSERT_NE(operation, nullptr);
    ZeValueBinding* binding = operation->GetBinding(false);
    // The position in this list is the number kept in "op", so the order is part of the contract:
    // 12 has to stay "Copy", as the storing and painting tests rely on it. The first and last
    // entries pin both ends.
    ASSERT_EQ(binding->GetCount(), 27);
    EXPECT_EQ(binding->GetItemContent(0).GetText().ToUTF8(), "None");
    EXPECT_EQ(binding->GetItemContent(12).GetText().ToUTF8(), "Copy");
    EXPECT_EQ(binding->GetItemContent(26).GetText().ToUTF8(), "DarkenByContrast");
    // Controls are found by these ids, so a renamed or dropped one breaks the lookup; the id is
    // added to the failure text to tell which.
    for (const char* id : {"width",
                           "height",
                           "cornersize",
                           "linewidth",
                           "rectangleborderx",
                           "rectanglebordery",
                           "rectangleofsx",
                           "rectangleofsy",
                           "gradient",
                           "coloralpha",
                           "color",
                           "rectanglecolor",
                           "gradienttype",
                           "cornertype",
                           "inversion",
                           "alpha",
                           "changecolortomain0",
                           "changerectcolorbycolorize",
                           "minimalsizebycorners",
                           "changecontrast",
                           "minh"})
        EXPECT_NE(p.page->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
}

// Values that equal their default are left out, and the image, which starts off, adds no
// sub-element, so an untouched painter leaves the element empty.
TEST(PainterSection, DefaultsWriteNothing)
{
    World world;
    PainterSection* p = &MakePainter(world);
    ZeXMLElement element;
    p->Save(ZeString::FromUTF8(world.home.Path()), element);
    EXPECT_EQ(element.GetAttributeCount(), 0);
    EXPECT_EQ(element.FindSubItem(ZeString("image")), nullptr);
}

// Writes a painter whose values mostly differ from the defaults and loads the element with the
// style's own loaders, ZeShapeSettings and ZeImageRecolor. A name or spelling that only the editor
// understood would fail here.
TEST(PainterSection, StoredFormIsWhatTheStyleReaderReads)
{
    World world;
    PainterSection* p = &MakePainter(world);
    p->width = 30;
    p->cornerSize = 4;
    p->op = 12;
    p->color = ZeColor::FromRGBA(0x11, 0x22, 0x33, 0xFF);
    p->rectangleColor = ZeColor::FromRGBA(0x44, 0x55, 0x66, 0x80);
    // Scales the alpha of both stored colours. 255 * 127 / 255 gives 127, which is 7F; 128 * 127 /
    // 255 gives 63.75, cut to 63, which is 3F.
    p->renderedAlpha = 127;
    p->gradient = 50;
    p->gradientType = 5;
    p->cornerType = 10;
    p->inversion = 1;
    p->lineWidth = 3;
    p->rectangleOffsetX = -7;
    p->minimalSizeByCorners = 1;
    // One entry in the middle of each table is set, so an amount stored under a neighbouring index
    // would be noticed by the reader's checks.
    p->colorize.changeToMain[2] = 200;
    p->colorize.changeRectToMain[4] = 9;
    p->colorize.customColorize = 17;
    p->colorize.withSaturation = 0;
    p->colorize.withBrightness = 0;
    p->colorize.algorithm = 1;
    ZeXMLElement element;
    p->Save(ZeString::FromUTF8(world.home.Path()), element);
    // Colours as hex RRGGBBAA with the rendered alpha folded in, enumerations by name.
    EXPECT_EQ(PainterSectionAttribute(element, "color"), "1122337F");
    EXPECT_EQ(PainterSectionAttribute(element, "rectanglecolor"), "4455663F");
    EXPECT_EQ(PainterSectionAttribute(element, "op"), "Copy");
    EXPECT_EQ(PainterSectionAttribute(element, "cornertype"), "Triangle exterior");
    // The rendered alpha has no attribute of its own. It exists only inside the two colours, so
    // the style cannot tell it apart from their own alpha.
    EXPECT_EQ(PainterSectionAttribute(element, "coloralpha"), "<none>");

    ZeVellumar style;
    ZeShapeSettings shape;
    ZeShapeSettings::Load(shape, element, style, ZeShapeSettings{});
    EXPECT_EQ(shape.width, 30);
    // The height was left at its default and not written, so the reader falls back to the default
    // settings passed as the last argument.
    EXPECT_EQ(shape.height, 0);
    EXPECT_EQ(shape.cornerSize, 4);
    EXPECT_EQ(shape.op, 12);
    EXPECT_EQ(shape.color, ZeColor::FromRGBA(0x11, 0x22, 0x33, 0x7F));
    EXPECT_EQ(shape.rectangleColor, ZeColor::FromRGBA(0x44, 0x55, 0x66, 0x3F));
    EXPECT_EQ(shape.gradient, 50);
    EXPECT_EQ(shape.gradientType, 5);
    EXPECT_EQ(shape.cornerType, 10);
    EXPECT_EQ(shape.inversion, 1);
    EXPECT_EQ(shape.lineWidth, 3);
    EXPECT_EQ(shape.rectangleOffsetX, -7);
    EXPECT_TRUE(shape.minimalSizeByCorners);
    ZeImageRecolor recolor;
    // The same element serves both loaders: the recolouring amounts lie beside the shape's
    // attributes, not in a sub-element.
    ZeImageRecolor::Load(recolor, element, style, ZeImageRecolor{}, "");
    EXPECT_EQ(recolor.imageAmounts[2], 200);
    EXPECT_EQ(recolor.rectangleAmounts[4], 9);
    EXPECT_EQ(recolor.colorizeAmount, 17);
    EXPECT_FALSE(recolor.colorizeWithSaturation);
    EXPECT_FALSE(recolor.colorizeWithBrightness);
    EXPECT_EQ(PainterSectionAttribute(element, "colorizationalgorithm"), "Linear brightness");
    EXPECT_EQ(recolor.algorithm, 1);

    // Rendered off: the colours keep R, G and B with alpha 0, and a black one disappears.
    p->renderedOn = false;
    p->rectangleColor = ZeColor::FromRGBA(0, 0, 0, 255);
    // Writes into the element that already holds both colours, so this also shows that an older
    // attribute is removed and not merely skipped. The first colour stays because its R, G and B
    // are not zero: 112233 with alpha 00.
    p->SaveColors(element);
    EXPECT_EQ(PainterSectionAttribute(element, "color"), "11223300");
    EXPECT_EQ(PainterSectionAttribute(element, "rectanglecolor"), "<none>");
}

// The painter's attributes stand in the order of its values: the two colours follow "op" and come
// before "alpha", whatever the rendered alpha makes of them; the flags written beside the colours
// follow the values.
TEST(PainterSection, StoredAttributesFollowTheOrderOfTheValues)
{
    World world;
    PainterSection* p = &MakePainter(world);
    p->width = 30;
    p->op = 12;
    p->color = ZeColor::FromRGBA(0x11, 0x22, 0x33, 0xFF);
    p->rectangleColor = ZeColor::FromRGBA(0x44, 0x55, 0x66, 0x80);
    // This alpha is a value with an attribute of its own. It leaves the colours alone, as
    // "112233FF" below shows; only the rendered alpha is folded into them.
    p->alpha = 100;
    p->gradient = 50;
    p->minimalSizeByCorners = 1;
    p->colorize.withSaturation = 0;
    ZeXMLElement element;
    p->Save(ZeString::FromUTF8(world.home.Path()), element);
    std::vector<std::string> names;
    // Walks the element's attribute chain in stored order, because looking attributes up by name
    // could not reveal a wrong order.
    for (ZeXMLAttribute* a = element.GetFirstAttribute(); a; a = a->GetNext())
        names.push_back(a->GetName().Text().ToUTF8());
    const std::vector<std::string> want = {"width",
                                           "op",
                                           "color",
                                           "rectanglecolor",
                                           "alpha",
                                           "gradient",
                                           "minimalsizebycorners",
                                           "colorizewithsaturation"};
    EXPECT_EQ(names, want);
    EXPECT_EQ(PainterSectionAttribute(element, "color"), "112233FF");

    // A colour that comes to nothing leaves no attribute behind at its place.
    p->color = ZeColor::FromRGBA(0, 0, 0, 0x40);
    // With a rendered alpha of 0 the black colour becomes 00000000 and is dropped, while 445566
    // keeps its place with alpha 00: only a colour whose four parts are all zero disappears.
    p->renderedAlpha = 0;
    ZeXMLElement second;
    p->Save(ZeString::FromUTF8(world.home.Path()), second);
    EXPECT_EQ(PainterSectionAttribute(second, "color"), "<none>");
    EXPECT_EQ(PainterSectionAttribute(second, "rectanglecolor"), "44556600");
}

// Follows the image through both kinds of content, a generated one and a given picture, and
// compares the stored attributes with the file that is written beside them.
TEST(PainterSection, ImageElementCarriesTheRenderedImage)
{
    World world;
    PainterSection* p = &MakePainter(world, "clicked");
    p->imageOn = true;
    p->minWidth = 20;
    // The editor's picture is brought up to date before saving, since Save writes that picture to
    // disk.
    p->imageEditor->Update();
    const std::string folder = world.home.Path() + "/out";
    // Only the target folder is made here; the "images" folder below it comes from saving.
    std::filesystem::create_directories(folder);
    ZeXMLElement root;
    ZeXMLElement* element = root.AddSubItem(ZeString("clicked"));
    p->Save(ZeString::FromUTF8(folder), *element);
    ZeXMLElement* image = element->FindSubItem(ZeString("image"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PainterSectionAttribute(*image, "id"), "clicked");
    EXPECT_EQ(PainterSectionAttribute(*image, "hcorner"), "8");
    EXPECT_EQ(PainterSectionAttribute(*image, "Oversampling"), "1");
    // A fill of 0 is left out like other defaults, and the reader below turns the missing
    // attribute back into 0.
    EXPECT_EQ(PainterSectionAttribute(*image, "hfill"), "<none>");
    EXPECT_TRUE(std::filesystem::exists(folder + "/images/clicked.tga"));
    ZeVellumar style;
    ZeImageGeometry geometry;
    ZeImageGeometry::Load(geometry, *image, style, ZeImageGeometry{});
    EXPECT_EQ(geometry.minWidth, 20);
    EXPECT_EQ(geometry.hCorner, 8);
    EXPECT_EQ(geometry.vCorner, 8);
    EXPECT_EQ(geometry.fill, 0);

    // Image mode with fills: by name; the horizontal form exchanges them and turns the image.
    BackgroundImageInfo information;
    // The two corners differ and only one direction has a fill, so exchanging the directions is
    // visible in every attribute.
    information.hCorner = 2;
    information.vCorner = 1;
    information.hFill = 3;
    // The picture is wider than high for the same reason: turned, it must come out 4 wide and 10
    // high.
    ZeBitmap picture(10, 4);
    picture.Fill(ZeColor::FromRGBA(1, 2, 3, 255));
    p->imageEditor->SetImage(picture, information);
    p->height = 12;
    ZeXMLElement turned;
    p->Save(ZeString::FromUTF8(folder), turned);
    // Works on the element that Save has just filled. Values move to the opposite direction and
    // their old attributes go away: height 12 becomes width "12" and no height remains. The image
    // file is replaced under the same name.
    p->SaveTransposed(ZeString::FromUTF8(folder), turned);
    ZeXMLElement* turnedImage = turned.FindSubItem(ZeString("image"));
    ASSERT_NE(turnedImage, nullptr);
    EXPECT_EQ(PainterSectionAttribute(*turnedImage, "vcorner"), "2");
    EXPECT_EQ(PainterSectionAttribute(*turnedImage, "hcorner"), "1");
    EXPECT_EQ(PainterSectionAttribute(*turnedImage, "vfill"), "Pattern");
    EXPECT_EQ(PainterSectionAttribute(*turnedImage, "hfill"), "<none>");
    EXPECT_EQ(PainterSectionAttribute(turned, "width"), "12");
    EXPECT_EQ(PainterSectionAttribute(turned, "height"), "<none>");
    ZeBitmap written;
    // Reads the file back from disk, because the element's attributes alone would not show whether
    // the pixels were turned too.
    written.LoadTGAFile(ZeString::FromUTF8(folder + "/images/clicked.tga"), true);
    EXPECT_EQ(written.GetWidth(), 4);
    EXPECT_EQ(written.GetHeight(), 10);

    // Image off: no "image" element.
    p->imageOn = false;
    ZeXMLElement plain;
    p->Save(ZeString::FromUTF8(folder), plain);
    EXPECT_EQ(plain.FindSubItem(ZeString("image")), nullptr);
}

TEST(PainterSection, CopyWithAHalfTransparentColourOverAnImageBlends)
{
    World world;
    PainterSection* p = &MakePainter(world);
    p->op = 12;
    p->color = ZeColor::FromRGBA(200, 10, 10, 128);
    ZeBitmap target(40, 40);
    target.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    ZeDrawerToZeBitmap drawer(&target);
    // Rectangles include their last row and column, so 0 to 39 covers all 40 pixels.
    drawer.SetClipRect(ZeRect{0, 0, 39, 39});
    for (const bool image : {false, true})
    {
        SCOPED_TRACE(image ? "image on" : "image off");
        p->imageOn = image;
        // A mode of 0 means that the painter's own "op" counts. Painting leaves its prepared
        // settings in "shape", which is what the checks read instead of the pixels.
        p->Paint(drawer, ZeRect{0, 0, 39, 39}, 0, 255);
        // Copy would replace the image below together with its alpha, so with an image present and
        // a colour alpha of 128 the fill has to blend. The colour itself is the same in both
        // rounds.
        EXPECT_EQ(p->shape.fillBlend, image ? BlendMode::AlphaBlend : BlendMode::Copy);
        EXPECT_EQ(p->shape.fillColor.a, 128);
    }
    // An explicit mode replaces "op"; the gradient colour follows the "gradient" rule.
    p->Paint(drawer, ZeRect{0, 0, 39, 39}, 13, 255);
    EXPECT_EQ(p->shape.fillBlend, BlendMode::Overlay);
    EXPECT_EQ(p->shape.fillColor2, ZeColor::FromRGBA(168, 8, 8, 128));
}

TEST(PainterSection, NaturalSize)
{
    World world;
    PainterSection* p = &MakePainter(world);
    int32_t w = 0, h = 0;
    // With no size, corners or image to go by, the result is a single pixel and not zero, because
    // the rendered part is on.
    p->GetPainterMinimalSize(w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    p->width = 40;
    p->cornerSize = 5;
    // The given width of 40 is taken as it is. The height is free, so the corners decide it: 2 * 5
    // + 1 = 11, two corners and one pixel between them.
    p->GetPainterMinimalSize(w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 11);
    p->imageOn = true;
    p->imageEditor->Update();
    // From here on the corners decide and the width of 40 no longer counts. The image's corners of
    // 8 need 2 * 8 + 1 = 17, more than the 11 of the painter's own.
    p->minimalSizeByCorners = 1;
    p->GetPainterMinimalSize(w, h);
    EXPECT_EQ(w, 17);
    EXPECT_EQ(h, 17);
}

TEST(PainterSection, PictureOfThePageWithAGeneratedBevel)
{
    World world;
    PainterSection* p = &MakePainter(world);
    p->imageOn = true;
    // imageOn was written directly and not through its switch, so the caption buttons are applied
    // before the panel is unfolded for the picture.
    for (ZeCaptionButton* button : p->imagePanel->captionButtons)
        button->Apply();
    p->imagePanel->SetCollapsed(ZeBoolBinding::Value(false));
    BackgroundShapeEditor& editor = *p->imageEditor;
    editor.color1 = ZeColor::FromRGBA(250, 240, 220, 255);
    editor.color2 = ZeColor::FromRGBA(60, 50, 40, 255);
    editor.innerColor1 = ZeColor::FromRGBA(180, 190, 210, 255);
    editor.innerColor2 = ZeColor::FromRGBA(90, 100, 130, 255);
    // The four colours are plain fields; the bevel is generated from them only when the editor is
    // updated.
    editor.Update();
    p->color = ZeColor::FromRGBA(40, 80, 160, 96);
    p->rectangleColor = ZeColor::FromRGBA(20, 20, 20, 255);
    p->cornerSize = 6;
    p->rectangleBorderX = 4;
    p->rectangleBorderY = 4;
    // The rows scrolled down to the shape editor.
    ASSERT_NE(world.Shot(), nullptr);
    auto* scroller = dynamic_cast<ZeScroller*>(p->page->FindControl(ZeString("paintersettings")));
    ASSERT_NE(scroller, nullptr);
    scroller->EnsureVisible(&editor);
    ZeBitmap* shot = world.Shot();
    ASSERT_NE(shot, nullptr);
    paintertest::ExpectStoredPicture(*shot, "painter-page.png");
    ZeBitmap picture;
    p->PaintPresetPicture(picture);
    // The natural size: the gradient's extra (180 - 90) / 4 plus twice the radius.
    EXPECT_EQ(picture.GetWidth(), 38);
    EXPECT_EQ(picture.GetHeight(), 38);
}
// Sends a preset through all its uses: stored with its picture, loaded back into the painter, and
// shown in a list by name and picture.
TEST(PainterSection, PresetCarriesItsNameStateAndPicture)
{
    World world;
    PainterSection& p = MakePainter(world);
    p.width = 20;
    p.height = 10;
    p.color = ZeColor::FromRGBA(200, 30, 30, 255);
    ZeXMLElement preset;
    // The number 4 ends up in the name because the name is taken without a question, so the test
    // needs no dialog.
    ASSERT_TRUE(p.SavePreset(preset, 4, world.window, true, ZeString()));
    EXPECT_EQ(PainterSectionAttribute(preset, "name"), "Preset 4");
    ZeMemoryStream tga;
    preset.GetBufferToStream(tga, false);
    // After writing, the stream stands at its end, and the reader starts at the current position,
    // so it has to be wound back first.
    tga.Seek(0, ZeSeekOrigin::Begin);
    ZeBitmap picture;
    picture.LoadTGA(tga, true);
    EXPECT_EQ(picture.GetWidth(), 20);
    EXPECT_EQ(picture.GetHeight(), 10);
    // The centre of the 20 x 10 picture must not be fully transparent; a picture of the right size
    // with nothing painted in it would pass the checks above.
    EXPECT_GT(picture.GetPixel(10, 5).a, 0);
    // The preset brings the values back.
    p.width = 3;
    EXPECT_TRUE(p.LoadPreset(preset, world.window));
    EXPECT_EQ(p.width, 20);

    // The preset lists show the name with the stored picture, decoded pixel for pixel.
    ZeString name;
    EXPECT_TRUE(p.GetPresetName(preset, name, world.window));
    EXPECT_EQ(name.ToUTF8(), "Preset 4");
    EXPECT_TRUE(p.HasContentPreview());
    auto* source = dynamic_cast<ZePresetPictureSource*>(&p);
    ASSERT_NE(source, nullptr);
    // The smart pointer takes over the returned image, so the test holds it only as long as it
    // needs it.
    ZeRefPtr<ZeImage> shown(source->CreatePresetPicture(preset, world.window));
    auto* bitmap = dynamic_cast<ZeBitmap*>(shown.Get());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->GetWidth(), 20);
    ASSERT_EQ(bitmap->GetHeight(), 10);
    // An assertion ends the test at the first differing pixel, which avoids up to 200 failure
    // messages, and reports its position.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(bitmap->GetPixel(x, y).ToUInt32(), picture.GetPixel(x, y).ToUInt32()) << x << "," << y;

    // A preset without a picture shows none; a damaged one fails with the reader's error.
    ZeXMLElement plain;
    plain.SetAttribute("name", ZeVariant(ZeString("Plain")));
    EXPECT_EQ(source->CreatePresetPicture(plain, world.window), nullptr);
    ZeXMLElement damaged;
    damaged.SetAttribute("name", ZeVariant(ZeString("Damaged")));
    // Five bytes cannot even hold the 18-byte header of a TGA file, so the reader has to fail.
    const uint8_t junk[5] = {1, 2, 3, 4, 5};
    damaged.SetBuffer(junk, 5, false);
    EXPECT_THROW(ZeRefPtr<ZeImage>(source->CreatePresetPicture(damaged, world.window)), ZeException);
}

TEST(PainterSection, APainterWithNothingToShowStoresItsPresetWithoutAPicture)
{
    World world;
    PainterSection& p = MakePainter(world);
    p.renderedOn = false;
    p.imageOn = false;
    // Both start at -1, so the zeros below must have been written by the call and are not left
    // over.
    int32_t w = -1;
    int32_t h = -1;
    p.GetPainterMinimalSize(w, h);
    ASSERT_EQ(w, 0);
    ASSERT_EQ(h, 0);
    ZeXMLElement preset;
    // Having no picture is no failure: the preset is still stored under its name, only its buffer
    // stays empty.
    ASSERT_TRUE(p.SavePreset(preset, 2, world.window, true, ZeString()));
    EXPECT_EQ(PainterSectionAttribute(preset, "name"), "Preset 2");
    ZeMemoryStream stored;
    preset.GetBufferToStream(stored, false);
    EXPECT_EQ(stored.GetSize(), 0);
    // The lists then show the preset by its name.
    EXPECT_EQ(dynamic_cast<ZePresetPictureSource&>(p).CreatePresetPicture(preset, world.window), nullptr);
}

TEST(PainterSection, PresetNamesTakeTheirTextAndPictureFromTheContent)
{
    World world;
    PainterSection& p = MakePainter(world);
    EXPECT_TRUE(p.HasContentPreview()) << "the browser hands over a compressed preset unpacked";
    p.width = 12;
    p.height = 6;
    p.color = ZeColor::FromRGBA(30, 200, 30, 255);
    ZeXMLElement withPicture;
    ASSERT_TRUE(p.SavePreset(withPicture, 1, world.window, true, ZeString()));
    // Has neither a name nor a buffer, the barest preset that a list can be asked to show.
    ZeXMLElement unnamed;
    ZeXMLElement damaged;
    damaged.SetAttribute("name", ZeVariant(ZeString("Broken")));
    const char junk[] = "not a TGA picture at all";
    // sizeof counts the closing zero as well, so 25 bytes are stored. That is enough to fill a TGA
    // header with nonsense, unlike a buffer that merely ends too early.
    damaged.SetBuffer(junk, sizeof junk, false);
    struct Case
    {
        const char* name;
        ZeXMLElement* preset;
        const char* text;
        int32_t width; // 0: no picture
    } cases[] = {
        {"a saved preset shows its name and picture", &withPicture, "Preset 1", 12},
        {"no name: an empty text, still answered, no picture", &unnamed, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts with some text, so an unnamed preset has to clear it; leaving it alone would show
        // the name of another entry.
        ZeString text("before");
        EXPECT_TRUE(p.GetPresetName(*c.preset, text, world.window));
        EXPECT_EQ(text.ToUTF8(), c.text);
        // No picture comes back as a null pointer, which the next check counts as width 0.
        std::unique_ptr<ZeBitmap> picture(static_cast<ZeBitmap*>(p.CreatePresetPicture(*c.preset, world.window)));
        EXPECT_EQ(picture ? picture->GetWidth() : 0, c.width);
    }
    ZeString text;
    // Name and picture are read by separate calls, so a damaged picture costs the list only the
    // picture and not the entry's name.
    EXPECT_TRUE(p.GetPresetName(damaged, text, world.window)) << "the name is shown before the picture is read";
    EXPECT_EQ(text.ToUTF8(), "Broken");
    EXPECT_THROW(std::unique_ptr<ZeBitmap>(static_cast<ZeBitmap*>(p.CreatePresetPicture(damaged, world.window))),
                 ZeException);
}

TEST(PainterSection, ThePainterAndTheColourAdjustmentPreviewAt256AndOtherSectionsAtNothing)
{
    World world;
    PainterSection& p = MakePainter(world);
    int32_t w = -1, h = -1;
    p.GetPreviewSize(w, h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    ASSERT_NE(p.page, nullptr);
    // The page hands on its section's preview size, and the call's own result is 256 as well.
    EXPECT_EQ(p.page->GetContentSize(w, h), 256) << "the page's content is the section's preview";
    TreeItem plain(ZeString("plain"), ZeContentPtr(), false);
    // w and h still hold 256 from the painter, so the zeros show that a plain entry writes its
    // answer and does not just leave the arguments alone.
    plain.GetPreviewSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}
} // namespace

namespace
{
// At the editor's first size (800 x 600) the painter page keeps its value and colour buttons usable:
// each keeps a sensible width and lies within the rows that the page's scroller shows, without
// scrolling sideways. The scroller leaves the page's stored state as it was: the rows' controls store
// as the page's own.
// Selects the painter of the button image's "Normal" state and lets its page show; null when the
// entry is missing.
PainterSection* ShowButtonNormalPainter(StyleEditorWindow& editor)
{
    // The first entry below "button" is its image section; null is returned if it is of another
    // type, which the callers assert against.
    auto* image = dynamic_cast<ControlPainterSection*>(editor.FindEntry("button")->GetChild(0));
    if (!image)
        return nullptr;
    PainterSection& painter = image->GetStatePainter(0);
    editor.GetTree()->SelectNode(&painter, true);
    // The selection takes effect on the page when the timer runs, so callers can use the painter's
    // page at once afterwards.
    ZeWindows::Get()->OnTimer();
    return &painter;
}

TEST(PainterSection, ThePageIsUsableAtTheEditorsFirstSize)
{
    editortest::EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    PainterSection* selected = ShowButtonNormalPainter(editor);
    ASSERT_NE(selected, nullptr);
    PainterSection& painter = *selected;
    // The editor is drawn before anything is measured, so the sizes and positions below are those
    // of a finished layout.
    editortest::SavePicture(world, editor, "painter-page-800.png");
    EXPECT_EQ(editor.size.width, 800);
    EXPECT_EQ(editor.size.height, 600);
    auto* scroller = dynamic_cast<ZeScroller*>(painter.page->FindControl(ZeString("paintersettings")));
    ASSERT_NE(scroller, nullptr);
    // The client rectangle includes its last column, hence the added one: from 2 to 301 it shows
    // 300 pixels.
    const int32_t shownWidth = scroller->clientRect.x2 - scroller->clientRect.x1 + 1;
    // Brings the left edge of the visible rows into window coordinates, the same in which the
    // controls' positions are given, so the two can be compared directly.
    const int32_t left = scroller->windowPosition.x + scroller->clientRect.x1;
    const ZeControl* rows = scroller->container;
    for (const char* id : {"width", "height", "cornersize", "linewidth", "rectangleborderx", "rectanglebordery",
                           "rectangleofsx", "rectangleofsy", "gradient", "coloralpha", "color", "rectanglecolor", "op",
                           "alpha", "changecolortomain0", "changerectcolorbycolorize", "minimalsizebycorners"})
    {
        SCOPED_TRACE(id);
        ZeControl* control = painter.page->FindControl(ZeString::FromUTF8(id));
        ASSERT_NE(control, nullptr);
        // A control's own minimum counts when it is above 20; the fixed 20 catches one that
        // declares little or no minimum.
        EXPECT_GE(control->size.width, std::max(20, control->minimalSize.width));
        EXPECT_GE(control->windowPosition.x, left);
        EXPECT_LE(control->windowPosition.x + control->size.width, left + shownWidth);
    }
    // These buttons show numbers or colours and need more room than the general limit, so they are
    // held to 60 pixels.
    for (const char* id : {"width", "height", "cornersize", "linewidth", "coloralpha", "color", "rectanglecolor"})
        EXPECT_GE(painter.page->FindControl(ZeString::FromUTF8(id))->size.width, 60) << id;
    EXPECT_LE(rows->size.width, shownWidth);
    // The preview keeps room below the rows.
    EXPECT_GE(painter.page->size.height - (scroller->windowPosition.y - painter.page->windowPosition.y) -
                  scroller->size.height,
              100);

    painter.width = 17;
    painter.op = 3;
    ZeXMLElement state;
    painter.page->SaveState(state);
    // The scroller must not appear as a level of its own: "width" lies under "generated" and "op"
    // directly under the page. An extra level would keep states stored without it from being
    // found.
    EXPECT_EQ(state.FindSubItem(ZeString("paintersettings")), nullptr);
    ZeXMLElement* generated = state.FindSubItem(ZeString("generated"));
    ASSERT_NE(generated, nullptr);
    EXPECT_NE(generated->FindSubItem(ZeString("width")), nullptr);
    EXPECT_NE(state.FindSubItem(ZeString("op")), nullptr);
    // Puts both values back to their defaults, so only the stored state can bring 17 and 3 back.
    painter.width = 0;
    painter.op = 1;
    painter.page->LoadState(state);
    EXPECT_EQ(painter.width, 17);
    EXPECT_EQ(painter.op, 3);
    // The default state has to undo the loaded values, again through the page's controls.
    painter.page->LoadDefaultState();
    EXPECT_EQ(painter.width, 0);
    EXPECT_EQ(painter.op, 1);
}

// On a tall editor (maximised) the painter's rows are not held in their band: they show whole, as
// far as the preview's first row of samples leaves room; a painter that paints nothing leaves the
// preview no room at all.
TEST(PainterSection, OnATallEditorTheRowsTakeTheRoomThePreviewLeaves)
{
    editortest::EditorWorld world;
    // Set before the editor opens, so that it starts with this work area. The rectangle includes
    // its last row, so the height is 1200 and the editor height of 1150 used below fits.
    world.system->workArea = ZeRect{0, 0, 1599, 1199};
    StyleEditorWindow& editor = world.Open();
    PainterSection* selected = ShowButtonNormalPainter(editor);
    ASSERT_NE(selected, nullptr);
    PainterSection& painter = *selected;
    auto* scroller = dynamic_cast<ZeScroller*>(painter.page->FindControl(ZeString("paintersettings")));
    ASSERT_NE(scroller, nullptr);
    struct Case
    {
        const char* name;
        bool rendered;
        int32_t height;
        int32_t editorHeight;
        // The least number of pixels that must stay free below the rows; -1 marks the case where
        // the rows do not fit and the band has to shrink instead.
        int32_t previewRoom;
    };
    const Case cases[] = {
        {"nothing painted", false, 0, 1150, 0},
        {"a painter 100 pixels tall", true, 100, 1150, 208},
        {"a painter taller than the page", true, 900, 1150, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        painter.renderedOn = c.rendered;
        // The width is the same in all cases, so only the painter's height and its rendered switch
        // make a difference.
        painter.width = 40;
        painter.height = c.height;
        editor.SetSize(ZeSize{1200, c.editorHeight});
        // The new size is laid out straight away, because the picture and the measurements that
        // follow depend on it.
        editor.LayoutWindow();
        editortest::SavePicture(world, editor, "painter-page-tall.png");
        // Both bottoms are counted as the first pixel past the end, which is why the page's
        // inclusive y2 gets one added. Their difference is then the free height: 1100 - 700 leaves
        // 400.
        const int32_t bandBottom = scroller->windowPosition.y + scroller->size.height;
        const int32_t pageBottom = painter.page->windowPosition.y + painter.page->clientRect.y2 + 1;
        const int32_t shown = scroller->clientRect.y2 - scroller->clientRect.y1 + 1;
        if (c.previewRoom >= 0)
        {
            // The rows show whole, and the preview's row of samples fits below them.
            EXPECT_LE(scroller->container->size.height, shown);
            // Guards against a band that shows everything merely because its rows came out too
            // small.
            EXPECT_GT(scroller->size.height, 380);
            EXPECT_GE(pageBottom - bandBottom, c.previewRoom);
        }
        else
        {
            // The band keeps its least height; the preview takes what is left.
            EXPECT_EQ(scroller->size.height, scroller->minimalSize.height);
        }
    }
}

// The value and colour buttons, switchers, selectors and knobs of a page that are shown (not folded
// away in a collapsed panel).
void CollectValueControls(const ZeControl* control, std::vector<const ZeControl*>& found)
{
    // Walks the tree from top to bottom and adds to the list without clearing it. A matching
    // control is not searched further, so its inner parts never count as controls of their own and
    // cannot be reported as overlapping it.
    for (const ZeControl* child : control->children)
    {
        // Skips the whole subtree, since nothing below a hidden control is shown. Decoration
        // belongs to the style and not to the page's rows.
        if (!child->flags.visible || child->flags.decoration)
            continue;
        // The children of a folded panel may still be flagged visible, so the panel itself has to
        // be asked.
        if (const auto* panel = dynamic_cast<const ZePanel*>(child); panel && panel->IsCollapsed())
            continue;
        if (dynamic_cast<const ZeValueButton*>(child) || dynamic_cast<const ZeColorSelectButton*>(child) ||
            dynamic_cast<const ZeKnob*>(child) || dynamic_cast<const ZeSwitcher*>(child) ||
            dynamic_cast<const ZeSelector*>(child))
            found.push_back(child);
        else
            CollectValueControls(child, found);
    }
}

// The pages of the painters and of a knob, as the editor shows them at its first size: every value
// and colour button, switcher, selector and knob at least as large as it needs (a knob's dial and
// its caption beside it whole), none over another; a row wider than the page scrolls instead of
// squeezing its controls.
TEST(PainterSection, EveryValueControlOfThePainterAndKnobPagesKeepsItsSizeAtTheEditorsFirstSize)
{
    editortest::EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    TreeItem* buttonImage = editor.FindEntry("button")->GetChild(0);
    TreeItem* knob = editor.FindEntry("knob");
    ASSERT_NE(dynamic_cast<ControlPainterSection*>(buttonImage), nullptr);
    ASSERT_NE(knob, nullptr);
    struct Page
    {
        const char* picture;
        TreeItem* entry;
        // The least number of controls the page must yield. Without it an empty page would pass,
        // as the loops below would have nothing to check.
        size_t least;
    };
    // Children 0 and 1 of the button's image section are its normal and focused painters. They
    // come after their parent, so each round moves the selection to a different page.
    const Page pages[] = {{"control-painter-page-800.png", buttonImage, 13},
                          {"painter-page-normal-800.png", buttonImage->GetChild(0), 20},
                          {"painter-page-focused-800.png", buttonImage->GetChild(1), 20},
                          {"knob-page-800.png", knob, 10}};
    for (const Page& page : pages)
    {
        SCOPED_TRACE(page.picture);
        editor.GetTree()->SelectNode(page.entry, true);
        ZeWindows::Get()->OnTimer();
        editortest::SavePicture(world, editor, page.picture);
        EXPECT_EQ(editor.size.width, 800);
        std::vector<const ZeControl*> controls;
        CollectValueControls(page.entry->page, controls);
        EXPECT_GE(controls.size(), page.least);
        for (const ZeControl* c : controls)
        {
            SCOPED_TRACE(c->id.ToUTF8());
            EXPECT_GE(c->size.width, c->minimalSize.width);
            EXPECT_GE(c->size.height, c->minimalSize.height);
            EXPECT_GT(c->size.width, 0);
            // Compares each control with all others. Every pair is met twice, once from each side,
            // so an overlap is reported under both ids.
            for (const ZeControl* other : controls)
            {
                if (other == c)
                    continue;
                // Two controls are apart on an axis when one ends at or before the start of the
                // other, so touching is allowed: x 10 with a width of 50 ends at 60, and a
                // neighbour may start at 60.
                const bool apartX = c->windowPosition.x + c->size.width <= other->windowPosition.x ||
                                    other->windowPosition.x + other->size.width <= c->windowPosition.x;
                const bool apartY = c->windowPosition.y + c->size.height <= other->windowPosition.y ||
                                    other->windowPosition.y + other->size.height <= c->windowPosition.y;
                // Controls in one row share their vertical range and those in one column their
                // horizontal range, so being apart on a single axis is enough. Only a clash on
                // both is an overlap.
                EXPECT_TRUE(apartX || apartY) << "overlaps " << other->id.ToUTF8();
            }
        }
    }
}
} // namespace
