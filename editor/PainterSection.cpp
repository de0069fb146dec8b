// The painter section: its page, natural size, paint routine, stored form and presets.
#include "editor/PainterSection.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScroller.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "drawing/ZeStandardIconNames.h"
#include "editor/NewPresetName.h"
#include "editor/StyleEditorWindow.h"
#include "editor/StyleSections.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeColorAdjustment.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLKeywords.h"
#include "presets/ZePresetManager.h"
#include "style/ZeStateImage.h"

#include <algorithm>

namespace
{
constexpr uint8_t kPainterLabelOption = 24;
// The side of the preview's thumbnail square; the samples start right of it.
constexpr int32_t kThumbnailSide = 96;
// The height of the band of the painter's rows.
constexpr int32_t kRowsHeight = 380;

ZeContentPtr PainterLabel(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kPainterLabelOption);
}

void RepaintPainterPage(ZeControl* control, ZeControl* editorPage)
{
    control->ChangeEvent.AddHandler(editorPage, [editorPage](ZeControlEventArgs&) { editorPage->Invalidate(); });
}

// The scheme colour the painter recolours towards: main colour k with its alpha scaled by amount.
ZeColor SchemeTint(int32_t index, int32_t amount) noexcept
{
    ZeColor tint = ZeColor::FromRGBA(200, 255, 200, 255);
    if (EditedStyleSettings::s_current)
        tint = EditedStyleSettings::s_current->colors[index];
    tint.a = static_cast<uint8_t>(((tint.a + 1) * amount) >> 8);
    return tint;
}

void WriteColor(ZeXMLElement& element, const char* key, ZeColor colour, int32_t alpha)
{
    colour.a = static_cast<uint8_t>(((colour.a + 1) * alpha) / 256);
    const ZeHashedString name(ZeString::FromUTF8(key));
    if (colour.ToUInt32() == 0)
        element.RemoveAttribute(name);
    else
        element.SetAttribute(name, ZeVariant(colour));
}

// The switch in a panel's caption: it enables the panel's contents, never the panel itself, whose
// caption (and this switch in it) must keep taking clicks while the panel is off.
class PanelContentsSwitch final : public ZeCaptionButton
{
public:
    PanelContentsSwitch(bool* enabled, ZePanel* panel, const ZeContentPtr& content)
        : ZeCaptionButton(ZeString("Enable"), content, true, ZeBoolBinding::Outside(enabled))
        , m_panel(panel)
    {
        countsHelp = false;
        switchable = true;
    }
    void Apply() override { PainterSection::EnablePanelContents(*m_panel, IsSwitched()); }

private:
    ZePanel* m_panel;
};

// A panel of the page's rows with a caption, its "Enable" button bound to the flag and its own row;
// the button repaints the page.
ZePanel* AddEnabledPanel(ZeControl* rows, ZeControl* editorPage, const char* id, const char* caption, bool* enabled,
                         bool collapsed)
{
    ZePanel* panel = ZePanel::ZePanel_Caption(rows, ZeString::FromUTF8(id), ZeString::FromUTF8(caption), 1);
    panel->flags.collapsable = true;
    panel->captionButtonSet |= 16;
    panel->SetCollapsed(ZeBoolBinding::Value(collapsed));
    ZeContentPtr icon = ZeContentPtr_LiteralIcon(nullptr, kZeIconEnable);
    auto* enable = new PanelContentsSwitch(enabled, panel, icon);
    enable->id = ZeString("enableditem");
    panel->AddCaptionButton(enable);
    // A panel switched on unfolds, so that what it switched on shows (a loaded style folds the panels
    // that are off).
    enable->ClickEvent.AddHandler(editorPage,
                                  [editorPage, enable](ZeControlEventArgs&)
                                  {
                                      if (enable->IsSwitched() && enable->owner && enable->owner->IsCollapsed())
                                          enable->owner->SetCollapsed(ZeBoolBinding::Value(false));
                                      editorPage->Invalidate();
                                  });
    (new ZeSideLayout(rows, 2))->AddControl(panel);
    return panel;
}

// The panel's contents follow its switch, once they are made.
void ApplyPanelSwitches(ZePanel* panel)
{
    for (ZeCaptionButton* button : panel->captionButtons)
        button->Apply();
}
} // namespace

void PainterSection::EnablePanelContents(ZePanel& panel, bool on)
{
    for (ZeControl* child : panel.children)
        if (!child->flags.decoration)
            child->SetEnabled(on);
}

const char* const* PainterSection::OperationNames() noexcept
{
    return GetNameTable(ZeNameTableId::BlendMode).names;
}

PainterSection::PainterSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                               bool checkable)
    : ImageAdjustSection(entryKey, label, editorWindow, checkable)
    , presets(std::make_unique<ZePresetManager>())
{
    struct IntRow
    {
        const char* key;
        int32_t* value;
        int32_t minimum;
        int32_t maximum;
    };
    const IntRow ints[] = {{"width", &width, 0, 256},
                           {"height", &height, 0, 256},
                           {"cornersize", &cornerSize, 0, 64},
                           {"op", &op, 0, kOperationCount - 1},
                           {"alpha", &alpha, 0, 255},
                           {"rectangleborderx", &rectangleBorderX, 0, 64},
                           {"rectanglebordery", &rectangleBorderY, 0, 64},
                           {"rectangleofsx", &rectangleOffsetX, -64, 64},
                           {"rectangleofsy", &rectangleOffsetY, -64, 64},
                           {"gradient", &gradient, 0, 255},
                           {"gradienttype", &gradientType, 0, 7},
                           {"cornertype", &cornerType, 0, 10},
                           {"linewidth", &lineWidth, 1, 64},
                           {"inversion", &inversion, 0, 3}};
    for (const IntRow& row : ints)
    {
        std::unique_ptr<ZeValueBinding> binding;
        const ZeString key = ZeString::FromUTF8(row.key);
        // Choices are shown and stored by name, as the style reads them.
        if (key == ZeString("op"))
            binding = std::make_unique<ZeValueBinding_NameList>(ZeValueRef<int32_t>(row.value), OperationNames(),
                                                                kOperationCount);
        else if (key == ZeString("gradienttype"))
            binding =
                std::make_unique<ZeValueBinding_NameList>(ZeValueRef<int32_t>(row.value), kZeGradientTypeNames, 8);
        else if (key == ZeString("cornertype"))
            binding = std::make_unique<ZeValueBinding_NameList>(ZeValueRef<int32_t>(row.value), kZeCornerTypeNames, 11);
        else if (key == ZeString("inversion"))
            binding = std::make_unique<ZeValueBinding_NameList>(ZeValueRef<int32_t>(row.value), kZeInversionNames, 4);
        else
            binding = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(row.value), row.minimum, row.maximum);
        binding->SetId(key);
        bindings.Add(binding.get());
        m_ownBindings.push_back(std::move(binding));
    }
    m_renderedAlphaBinding = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&renderedAlpha), 0, 255);
    m_renderedAlphaBinding->SetId(ZeString("coloralpha"));
    // The page is made when it is first shown: an editor holds some two hundred painters, and
    // their pages are most of its controls.
    DeferPage(editorWindow);
}

void PainterSection::BuildPage(ZeControl* editorWindow)
{
    auto bindingOf = [this](const char* key) -> ZeValueBinding*
    {
        for (auto& binding : m_ownBindings)
            if (binding->GetId() == ZeString::FromUTF8(key))
                return binding.get();
        return nullptr;
    };

    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->controlType = 3;
    editorPage->SetCaption(ZeString("Painter"), 2);
    presets->SetupWithFiles(this, ZeString("ZeVellumar_ZePainter"), editorPage, ZeString("Painter preset"),
                            ZeString("zepainter"), ZeString("Load the painter"), ZeString("Save the painter"),
                            ZeString());
    AddSectionPresetButtons(*presets, editorPage);

    // The painter's rows fit the editor's first width; they scroll, sideways when the image panel's
    // shape editor is open and downwards below their band, instead of squeezing their controls or
    // making the editor taller. The preview keeps the rest of the page.
    auto* scroller =
        new ZeScroller(editorPage, ZeString("paintersettings"), ZeScroller::kHorizontal | ZeScroller::kVertical, 0);
    scroller->options |= ZeScroller::kPlainWheel;
    scroller->minimalClientSize.height = kRowsHeight;
    (new ZeSideLayout(editorPage, 2))->AddControl(scroller);
    ZeControl* rows = scroller->container;
    // The rows' controls keep their states where the page's own would be (presets, tree state).
    scroller->flags.enableSaveState = false;
    editorPage->rows = rows;
    editorPage->rowsBand = scroller;

    renderedPanel = AddEnabledPanel(rows, editorPage, "generated", "Rendered", &renderedOn, false);
    imagePanel = AddEnabledPanel(rows, editorPage, "image", "Image", &imageOn, true);
    CreateAdjustControls(*this, imagePanel);
    ApplyPanelSwitches(imagePanel);

    // Two labelled buttons a row, so that the panel fits the editor's first width.
    new ZeLayoutGrid(renderedPanel, 4);
    struct ButtonRow
    {
        const char* key;
        const char* label;
    };
    const ButtonRow buttons[] = {{"width", "Width"},
                                 {"height", "Height"},
                                 {"cornersize", "Corner size"},
                                 {"linewidth", "Line width"},
                                 {"rectangleborderx", "Rectangle border X"},
                                 {"rectanglebordery", "Rectangle border Y"},
                                 {"rectangleofsx", "Rectangle offset X"},
                                 {"rectangleofsy", "Rectangle offset Y"},
                                 {"gradient", "Gradient"}};
    for (const ButtonRow& row : buttons)
    {
        auto* button = new ZeValueButton(renderedPanel, ZeString::FromUTF8(row.key), bindingOf(row.key), false);
        ZeControlBuilder::AddWithLabel(renderedPanel, PainterLabel(row.label), button);
        RepaintPainterPage(button, editorPage);
    }
    auto* alphaButton = new ZeValueButton(renderedPanel, ZeString("coloralpha"), m_renderedAlphaBinding.get(), false);
    ZeControlBuilder::AddWithLabel(renderedPanel, PainterLabel("Rendered alpha"), alphaButton);
    RepaintPainterPage(alphaButton, editorPage);
    auto* colorButton = new ZeColorSelectButton(renderedPanel, ZeString("color"), ZeValueRef<ZeColor>(&color));
    ZeControlBuilder::AddWithLabel(renderedPanel, PainterLabel("Color"), colorButton);
    RepaintPainterPage(colorButton, editorPage);
    auto* rectangleButton =
        new ZeColorSelectButton(renderedPanel, ZeString("rectanglecolor"), ZeValueRef<ZeColor>(&rectangleColor));
    ZeControlBuilder::AddWithLabel(renderedPanel, PainterLabel("Rectangle color"), rectangleButton);
    RepaintPainterPage(rectangleButton, editorPage);

    new ZeLayoutGrid(renderedPanel, 2);
    const ButtonRow switchers[] = {
        {"gradienttype", "Gradient type"}, {"cornertype", "Corner type"}, {"inversion", "Invert contents"}};
    for (const ButtonRow& row : switchers)
    {
        auto* switcher = new ZeSwitcher(renderedPanel, ZeString::FromUTF8(row.key), bindingOf(row.key), false, true);
        ZeControlBuilder::AddWithLabel(renderedPanel, PainterLabel(row.label), switcher);
        RepaintPainterPage(switcher, editorPage);
    }

    ApplyPanelSwitches(renderedPanel);

    new ZeLayoutGrid(rows, 4);
    auto* operation = new ZeSwitcher(rows, ZeString("op"), bindingOf("op"), false, true);
    ZeControlBuilder::AddWithLabel(rows, PainterLabel("Operation"), operation);
    RepaintPainterPage(operation, editorPage);
    RepaintPainterPage(
        ZeControlBuilder::AddKnobToGrid(rows, PainterLabel("Alpha"), ZeString("alpha"), bindingOf("alpha"), false),
        editorPage);

    ColorizeSettings::CreateControls(colorize, *this, editorPage, rows, ZeString());

    auto* corners =
        new ZeCheckBox(rows, ZeString("minimalsizebycorners"), PainterLabel("Minimal size defined by corners"),
                       ZeCheckStateReference::Outside(&minimalSizeByCorners));
    (new ZeSideLayout(rows, 2))->AddControl(corners);
    RepaintPainterPage(corners, editorPage);
    // The painter page's rows are wider than the editor's page area at its first size; the page
    // takes the area's width rather than widening the editor window by half again.
    editorPage->flags.autoMinimalWidth = false;
    editorPage->minimalSize.width = 0;
}

PainterSection::~PainterSection() = default;

void PainterSection::GetPainterMinimalSize(int32_t& naturalWidth, int32_t& naturalHeight)
{
    naturalWidth = 0;
    naturalHeight = 0;
    const BackgroundImageInfo image = imageEditor ? imageEditor->info : BackgroundImageInfo{};
    if (imageOn)
    {
        naturalWidth = std::max(minimalSizeByCorners ? 2 * image.hCorner + 1 : image.width, minWidth);
        naturalHeight = std::max(minimalSizeByCorners ? 2 * image.vCorner + 1 : image.height, minHeight);
    }
    if (renderedOn)
    {
        const int32_t corners = 2 * cornerSize + 1;
        naturalWidth = std::max(naturalWidth, minimalSizeByCorners ? corners : std::max(width, corners));
        naturalHeight = std::max(naturalHeight, minimalSizeByCorners ? corners : std::max(height, corners));
    }
}

void PainterSection::Paint(ZeDrawer& drawer, const ZeRect& rect, int32_t mode, uint8_t paintAlpha)
{
    if (mode <= 0)
        mode = op;
    if (imageOn)
    {
        RenderImage(*this, *renderedImage, renderedInfo);
        for (int32_t k = 0; k < 5; ++k)
        {
            if (colorize.changeToMain[k] <= 0)
                continue;
            ZeColorAdjustment adjustment;
            adjustment.m_enabled = true;
            adjustment.m_color = SchemeTint(k, colorize.changeToMain[k]);
            adjustment.m_brightness = 0.0;
            adjustment.m_contrast = 1.0;
            adjustment.m_saturation = 0.0;
            adjustment.m_hue = 0.0;
            adjustment.m_keepColorSaturation = colorize.withSaturation != 0;
            adjustment.m_mixBrightness = colorize.withBrightness != 0;
            adjustment.m_algorithm = colorize.algorithm;
            renderedImage->AdjustColors(adjustment);
        }
        renderedImage->SetModified();
        if (renderedImage->GetWidth() > 0 && renderedImage->GetHeight() > 0 && mode > 0)
        {
            try
            {
                drawer.PaintImageWithCorners(
                    rect, *renderedImage, ZeRect{0, 0, renderedImage->GetWidth() - 1, renderedImage->GetHeight() - 1},
                    ZePoint{renderedInfo.hCorner, renderedInfo.vCorner}, renderedInfo.fill, renderedInfo.hFill,
                    renderedInfo.vFill, static_cast<uint8_t>(((alpha + 1) * paintAlpha) >> 8),
                    static_cast<BlendMode>(mode), 1.0);
            }
            catch (const ZeException&)
            {
                // A fill value outside the table leaves the image out; the shape is still painted.
            }
        }
    }

    ZeColor fill = color;
    ZeColor border = rectangleColor;
    const bool keepSaturation = colorize.withSaturation != 0;
    const bool blendBrightness = colorize.withBrightness != 0;
    for (int32_t k = 0; k < 5; ++k)
    {
        if (colorize.changeToMain[k] > 0)
            fill.Colorize(SchemeTint(k, colorize.changeToMain[k]), keepSaturation, blendBrightness, colorize.algorithm);
        if (colorize.changeRectToMain[k] > 0)
            border.Colorize(SchemeTint(k, colorize.changeRectToMain[k]), keepSaturation, blendBrightness,
                            colorize.algorithm);
    }
    shape.fillColor = fill;
    shape.borderColor = border;
    if (!renderedOn)
        return;

    shape.rect = ZeRect{rect.x1 + rectangleBorderX + rectangleOffsetX, rect.y1 + rectangleBorderY + rectangleOffsetY,
                        rect.x2 - rectangleBorderX + rectangleOffsetX, rect.y2 - rectangleBorderY + rectangleOffsetY};
    const int32_t shapeAlpha = ((renderedAlpha + 1) * paintAlpha) >> 8;
    fill.a = static_cast<uint8_t>((shapeAlpha * (fill.a + 1)) >> 8);
    border.a = static_cast<uint8_t>((shapeAlpha * (border.a + 1)) >> 8);
    int32_t shapeMode = mode;
    // Copy would punch the image's pixels out under a see-through shape: blend instead.
    if (shapeMode == 12 && imageOn && (fill.a < 255 || border.a < 255))
        shapeMode = 1;
    if (shapeMode <= 0 || shapeMode >= kOperationCount)
        shapeMode = 1;
    shape.borderBlend = static_cast<BlendMode>(shapeMode);
    shape.fillBlend = static_cast<BlendMode>(shapeMode);
    shape.fillColor = fill;
    shape.borderColor = border;
    shape.fillColor2 = ze::detail::GradientColor(fill, gradient);
    shape.cornerSize = cornerSize;
    shape.borderWidth = lineWidth;
    shape.shapeType = cornerType;
    shape.gradientStyle = gradientType;
    drawer.PaintShapedRectangle(shape);
}

void PainterSection::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    // The two colours are values of the painter between "op" and "alpha": they take their place
    // there, and SaveColors below writes them again in place with the flags that follow.
    const int32_t shapeAlpha = renderedOn ? renderedAlpha : 0;
    ZeArray<ZeValueBinding*> before;
    ZeArray<ZeValueBinding*> after;
    bool colorsPlaced = false;
    for (ZeValueBinding* binding : bindings)
    {
        (colorsPlaced ? after : before).Add(binding);
        if (!colorsPlaced && binding->GetId() == ZeString("op"))
            colorsPlaced = true;
    }
    StoreBindings(before, element, true);
    WriteColor(element, "color", color, shapeAlpha);
    WriteColor(element, "rectanglecolor", rectangleColor, shapeAlpha);
    StoreBindings(after, element, true);
    SaveColors(element);
    if (imageOn)
        SaveImage(outputFolder, *element.FindOrAddSubItem(ZeString("image")));
}

void PainterSection::SaveColors(ZeXMLElement& element)
{
    if (minimalSizeByCorners)
        element.SetAttribute(ZeHashedString("minimalsizebycorners"), ZeVariant(true));
    colorize.Save(element);
    const int32_t shapeAlpha = renderedOn ? renderedAlpha : 0;
    WriteColor(element, "color", color, shapeAlpha);
    WriteColor(element, "rectanglecolor", rectangleColor, shapeAlpha);
}

void PainterSection::SaveTransposed(const ZeString& outputFolder, ZeXMLElement& element)
{
    SaveColors(element);
    // The turned painter: a size of 0 means "none", so the other side's value must not stay behind.
    const auto writeSize = [&](const char* key, int32_t value)
    {
        const ZeHashedString name(ZeString::FromUTF8(key));
        if (value != 0)
            element.SetAttribute(name, ZeVariant(value));
        else
            element.RemoveAttribute(name);
    };
    writeSize("width", height);
    writeSize("height", width);
    if (imageOn)
        SaveImageTransposed(outputFolder, *element.FindOrAddSubItem(ZeString("image")));
    if (op != 0)
        element.SetAttribute(ZeHashedString("op"), ZeVariant(ZeString::FromUTF8(OperationNames()[op])));
    ZeArray<ZeValueBinding*> colorizeBindings;
    for (int32_t i = 0; i < 5; ++i)
        colorizeBindings.Add(colorize.changeToMainBindings[i].get());
    colorizeBindings.Add(colorize.customColorizeBinding.get());
    for (int32_t i = 0; i < 5; ++i)
        colorizeBindings.Add(colorize.changeRectToMainBindings[i].get());
    colorizeBindings.Add(colorize.customColorizeRectBinding.get());
    StoreBindings(colorizeBindings, element, true);
}

int32_t PainterSection::GetPreviewBandHeight()
{
    int32_t w = 0;
    int32_t h = 0;
    GetPainterMinimalSize(w, h);
    // The thumbnail beside the samples is as tall as the tallest of them, at most its square.
    return w > 0 && h > 0 ? std::max(2 * h, kThumbnailSide) + 8 : 0;
}

ZeRect PainterSection::PaintPreview(TreeItemEditor& editorPage, ZeDrawer& drawer, ZeRect rect)
{
    (void)editorPage;
    // Every sample is painted by Paint, which renders and colorizes the image first.
    int32_t w = 0;
    int32_t h = 0;
    GetPainterMinimalSize(w, h);
    const int32_t x0 = rect.x1 + kThumbnailSide;
    const int32_t y0 = rect.y1;
    int32_t lowest = y0 - 1;
    auto sample = [&](int32_t x, int32_t sampleWidth, int32_t sampleHeight)
    {
        if (sampleWidth > 0 && sampleHeight > 0)
            Paint(drawer, ZeRect{x, y0, x + sampleWidth - 1, y0 + sampleHeight - 1}, 0, 255);
        lowest = std::max(lowest, y0 + sampleHeight - 1);
    };
    sample(x0, w, h);
    sample(x0 + w + 5, 2 * w, h);
    sample(x0 + 3 * w + 10, w, 2 * h);
    sample(x0 + 4 * w + 15, 2 * w, 2 * h);
    // Ever larger samples until the row is full; the height stops growing at a sixth of the page.
    const int32_t heightLimit = (rect.y2 - rect.y1 + 1) / 6;
    for (int32_t x = x0 + 6 * w + 20; x < rect.x2;)
    {
        // Each sample started left of the row's end, so w stays below three page widths.
        w *= 3;
        if (h < heightLimit)
            h *= 3;
        sample(x, w, h);
        x += w + 5;
    }

    // The thumbnail: the painter at its natural size (painted as for a preset's picture, so that it
    // shows on a transparent bitmap), stretched into a square at the left.
    const int32_t side = std::min(kThumbnailSide, lowest - rect.y1);
    if (side > 0)
    {
        ZeBitmap thumbnail;
        PaintPresetPicture(thumbnail);
        drawer.StretchBlt(ZeRect{rect.x1, rect.y1, rect.x1 + side - 1, rect.y1 + side - 1}, thumbnail,
                          ZeRect{0, 0, thumbnail.GetWidth() - 1, thumbnail.GetHeight() - 1}, 255,
                          BlendMode::AlphaBlend);
    }
    rect.y1 = lowest + 8;
    return rect;
}

void PainterSection::PaintPresetPicture(ZeBitmap& picture)
{
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    GetPainterMinimalSize(naturalWidth, naturalHeight);
    picture.SetSize(std::max(naturalWidth, 1), std::max(naturalHeight, 1));
    picture.Fill(ZeColor::FromRGBA(0, 0, 0, 0));
    ZeDrawerToZeBitmap drawer(&picture);
    drawer.SetClipRect(ZeRect{0, 0, picture.GetWidth() - 1, picture.GetHeight() - 1});
    Paint(drawer, ZeRect{0, 0, picture.GetWidth() - 1, picture.GetHeight() - 1}, 13, 255);
}

bool PainterSection::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                                const ZeString& proposedName)
{
    (void)proposedName;
    ZeString name;
    if (!AskNewPresetName(parent, presetIndex, alreadyNamed, name))
        return false;
    // A painter with nothing to show stores its preset without a picture, so that the preset lists
    // show its name rather than an empty 1 x 1 picture.
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    GetPainterMinimalSize(naturalWidth, naturalHeight);
    ZeBitmap picture;
    if (naturalWidth > 0 && naturalHeight > 0)
        PaintPresetPicture(picture);
    StoreNamedPreset(*this, preset, name, naturalWidth > 0 && naturalHeight > 0 ? &picture : nullptr);
    return true;
}

bool PainterSection::GetPresetName(ZeXMLElement& preset, ZeString& text, ZeControl*)
{
    text = preset.GetAttributeString(ZeHashedString("name"), ZeString());
    return true;
}

ZeImage* PainterSection::CreatePresetPicture(ZeXMLElement& preset, ZeControl* /*window*/)
{
    auto picture = std::make_unique<ZeBitmap>();
    ZeString name;
    ReadNamedPreset(preset, name, *picture);
    if (picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return nullptr;
    return picture.release();
}
