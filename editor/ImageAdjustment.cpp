// The image adjustment part of painter sections, the rendering of their image and the colorize
// records with their controls and stored flags.
#include "editor/ImageAdjustment.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/panels/ZeScroller.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeVariant.h"
#include "editor/EditorStrings.h"
#include "editor/SectionImageExport.h"
#include "editor/StyleSections.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeColorAdjustment.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

namespace
{
ZeContentPtr AdjustLabel(const ZeString& text)
{
    return ZeContentPtr(text, 24);
}

// Both pointers are used raw: the handler keeps the receiver, so the receiver must still exist
// whenever the control reports a change.
void RepaintOnChange(ZeControl* control, ZeControl* receiver)
{
    control->ChangeEvent.AddHandler(receiver, [receiver](ZeControlEventArgs&) { receiver->Invalidate(); });
}

// The binding refers to the caller's float rather than holding a number of its own, so that
// variable must outlive the binding. The steps are updated once the range is known.
std::unique_ptr<ZeValueBindingFloat> FloatBinding(float* value, float minimum, float maximum, const char* key)
{
    auto binding = std::make_unique<ZeValueBindingFloat>(ZeValueRef<float>(value), minimum, maximum);
    binding->UpdateSteps();
    binding->SetId(ZeString::FromUTF8(key));
    return binding;
}

// Works like the float form, with the integer staying in the caller's variable, but leaves the
// steps as the constructor set them.
std::unique_ptr<ZeValueBindingInt> IntBinding(int32_t* value, int32_t minimum, int32_t maximum, const char* key)
{
    auto binding = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(value), minimum, maximum);
    binding->SetId(ZeString::FromUTF8(key));
    return binding;
}

void WriteAttribute(ZeXMLElement& element, const ZeString& name, const ZeVariant& value)
{
    element.SetAttribute(ZeHashedString(name), value);
}
} // namespace

// [SECTION] Image adjustment

ImageAdjustSection::ImageAdjustSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                                       bool checkable)
    : TreeItem(entryKey, label, checkable)
    , minWidthBinding(IntBinding(&minWidth, 0, 100, "minw"))
    , minHeightBinding(IntBinding(&minHeight, 0, 100, "minh"))
    , contrastBinding(FloatBinding(&changeContrast, 0.0f, 3.0f, "changecontrast"))
    , brightnessBinding(FloatBinding(&changeBrightness, -1.0f, 1.0f, "changebrightness"))
    , saturationBinding(IntBinding(&changeSaturation, -255, 255, "changesaturation"))
    , multiplySaturationBinding(FloatBinding(&multiplySaturation, 0.0f, 3.0f, "multiplysaturation"))
    , renderedImage(std::make_unique<ZeBitmap>())
{
    (void)editorWindow;
    // Only the two minimum sizes join the section's own list here. The contrast, brightness and
    // saturation bindings are reached through their knobs and GetAdjustmentBindings.
    bindings.Add(minWidthBinding.get());
    bindings.Add(minHeightBinding.get());
}

// Defaulted here because the unique_ptr members need the complete binding and bitmap types to
// delete what they own.
ImageAdjustSection::~ImageAdjustSection() = default;

// Builds the six knobs and the shape editor under the parent. The controls point into the
// section's bindings and the handlers hold the section by reference, so the section must outlive
// them.
void ImageAdjustSection::CreateAdjustControls(ImageAdjustSection& section, ZeControl* parent)
{
    // Changes repaint the section's page when it has one, otherwise the parent the controls are
    // built in.
    ZeControl* receiver = section.page ? static_cast<ZeControl*>(section.page) : parent;
    // Two knobs a row: each is its dial with the caption beside it, and two fit the editor's first width.
    new ZeLayoutGrid(parent, 4);
    struct Knob
    {
        const char* label;
        ZeValueBinding* binding;
    };
    const Knob knobs[] = {{"Contrast change", section.contrastBinding.get()},
                          {"Brightness change", section.brightnessBinding.get()},
                          {"Saturation change", section.saturationBinding.get()},
                          {"Saturation multiply", section.multiplySaturationBinding.get()},
                          {"Minimal width", section.minWidthBinding.get()},
                          {"Minimal height", section.minHeightBinding.get()}};
    for (const Knob& knob : knobs)
    {
        // The id of the binding also names the knob, for example "minw", so the ids have to be set
        // before the controls are built.
        ZeKnob* control = ZeControlBuilder::AddKnobToGrid(parent, AdjustLabel(ZeString::FromUTF8(knob.label)),
                                                          ZeString(knob.binding->GetId()), knob.binding, false);
        RepaintOnChange(control, receiver);
    }
    // The shape editor is wider than the editor's first width: it scrolls sideways in a band of its
    // own, so that the panels and rows around it keep the page's width.
    auto* band = new ZeScroller(parent, ZeString("imageeditorband"), ZeScroller::kHorizontal, 0);
    band->flags.enableSaveState = false;
    auto* editor = new BackgroundShapeEditor(band->container, ZeString("imageeditor"));
    editor->SetCaption(ZeString("Background shape editor"), 2);
    // RenderImage takes the picture from this pointer; until it is set, rendering gives an empty
    // bitmap and default info.
    section.imageEditor = editor;
    editor->ChangeEvent.AddHandler(receiver, [&section](ZeControlEventArgs&) { section.OnValuesChanged(); });
    editor->ChangeEvent.AddHandler(receiver, [receiver](ZeControlEventArgs&) { receiver->Invalidate(); });
    (new ZeSideLayout(band->container, 2))->AddControl(editor);
    (new ZeSideLayout(parent, 2))->AddControl(band);
}

// Changes the pixels in place through a 256-entry table, so the arithmetic runs once per possible
// byte value and not once per pixel.
void ImageAdjustSection::AdjustContrastBrightness(ZeBitmap& target, float contrast, float brightness) noexcept
{
    // Both factors are cut to whole numbers on a scale of 255: contrast 1 becomes 255 and
    // brightness 0.5 becomes 127. Contrast 1.003 also gives 255, so with brightness 0 it counts as
    // no change and the bitmap is left alone.
    const int32_t c = static_cast<int32_t>(255.0f * contrast);
    const int32_t b = static_cast<int32_t>(255.0f * brightness);
    if (c == 255 && b == 0)
        return;
    // The corners are inclusive, hence the minus one here and the "<=" in the loops below.
    ZeRect rect{0, 0, target.GetWidth() - 1, target.GetHeight() - 1};
    if (target.ClipRect(rect) || target.GetPixels() == nullptr)
        return;
    uint8_t table[256];
    // Contrast spreads values around 127 and brightness then shifts them. With contrast 2 and
    // brightness 0.1, c is 510 and b is 25: 100 becomes -54 + 127 + 25 = 98, while 200 becomes 146
    // + 127 + 25 = 298 and is clamped to 255. Without the clamp the cast to a byte would wrap
    // around.
    for (int32_t v = 0; v < 256; ++v)
        table[v] = static_cast<uint8_t>(std::clamp((v - 127) * c / 255 + 127 + b, 0, 255));
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
    {
        // Rows follow each other without padding, at four bytes a pixel. The offset is computed as
        // size_t so that it doesn't overflow an int on large bitmaps.
        auto* pixel =
            reinterpret_cast<uint8_t*>(target.GetPixels()) + (static_cast<size_t>(y) * target.GetWidth() + rect.x1) * 4;
        for (int32_t x = rect.x1; x <= rect.x2; ++x, pixel += 4)
        {
            // The three bytes share one table, so their order doesn't matter. The fourth byte of
            // the pixel keeps its value.
            pixel[0] = table[pixel[0]];
            pixel[1] = table[pixel[1]];
            pixel[2] = table[pixel[2]];
        }
    }
    // The pixels were written directly through the pointer, so the bitmap is told of the change.
    // The early returns above skip this because they change nothing.
    target.SetModified();
}

// Draws the editor's shape into the target and hands out the info it was drawn with. The order
// matters: contrast and brightness come first, and the saturation step works on their clamped
// result.
void ImageAdjustSection::RenderImage(ImageAdjustSection& section, ZeBitmap& target, BackgroundImageInfo& info)
{
    if (!section.imageEditor)
    {
        info = BackgroundImageInfo{};
        target.Clear();
        return;
    }
    info = section.imageEditor->info;
    // The size is set before the check, so with a zero width or height the target still takes the
    // new size and the info still reports it, but nothing is drawn.
    target.SetSize(info.width, info.height);
    if (info.width <= 0 || info.height <= 0)
        return;
    // The shape is drawn onto transparent black, so nothing from an earlier rendering shows
    // through where it doesn't paint.
    target.Fill(ZeColor::FromRGBA(0, 0, 0, 0));
    section.imageEditor->Render(target, ZeRect{0, 0, info.width - 1, info.height - 1});
    AdjustContrastBrightness(target, section.changeContrast, section.changeBrightness);
    // Always applied: even at change 0 and multiply 1 the 8-bit hue, saturation and value round
    // trip is part of the picture the style is exported with.
    target.AdjustSaturation(section.changeSaturation, section.multiplySaturation);
}

void ImageAdjustSection::SaveImage(const ZeString& outputFolder, ZeXMLElement& element)
{
    SaveImageElement(outputFolder, element, false);
}

void ImageAdjustSection::SaveImageTransposed(const ZeString& outputFolder, ZeXMLElement& element)
{
    SaveImageElement(outputFolder, element, true);
}

// Appends all six bindings without clearing the list first. The pointers stay owned by the section
// and are valid only as long as it lives.
void ImageAdjustSection::GetAdjustmentBindings(ZeArray<ZeValueBinding*>& list) const
{
    list.Add(minWidthBinding.get());
    list.Add(minHeightBinding.get());
    list.Add(contrastBinding.get());
    list.Add(brightnessBinding.get());
    list.Add(saturationBinding.get());
    list.Add(multiplySaturationBinding.get());
}

// Renders afresh, then writes the adjustments, corners, fills and picture, so the stored
// attributes and the image describe the same state. The transposed form turns the picture a
// quarter and swaps each horizontal value with its vertical one.
void ImageAdjustSection::SaveImageElement(const ZeString& outputFolder, ZeXMLElement& element, bool transposed)
{
    RenderImage(*this, *renderedImage, renderedInfo);
    ZeArray<ZeValueBinding*> own;
    GetAdjustmentBindings(own);
    StoreBindings(own, element, true);
    const BackgroundImageInfo& info = renderedInfo;
    // With hCorner 12 and vCorner 5, the transposed form writes vcorner 12 and hcorner 5, matching
    // the turned picture. Oversampling has no direction and is not swapped.
    WriteAttribute(element, ZeString(transposed ? "vcorner" : "hcorner"), ZeVariant(info.hCorner));
    WriteAttribute(element, ZeString(transposed ? "hcorner" : "vcorner"), ZeVariant(info.vCorner));
    WriteAttribute(element, ZeString("Oversampling"), ZeVariant(info.oversampling));
    // A fill of 0 ("Stretch") is not written; one left by an earlier save of the element goes, so
    // that the horizontal form never keeps a vertical fill.
    auto fill = [&](const char* name, int32_t value)
    {
        const ZeString key = ZeString::FromUTF8(name);
        // The value indexes the name table, so only 1 to 4 are looked up. Anything else removes
        // the attribute.
        if (value > 0 && value < 5)
            WriteAttribute(element, key, ZeVariant(ZeString::FromUTF8(kBackgroundFillNames[value])));
        else
            element.RemoveAttribute(ZeHashedString(key));
    };
    fill(transposed ? "vfill" : "hfill", info.hFill);
    fill(transposed ? "hfill" : "vfill", info.vFill);
    fill("fill", info.fill);
    const ZeString id = GetFullName();
    const SectionImageKind kind = knobFrames ? SectionImageKind::FrameStrip : SectionImageKind::Picture;
    if (transposed)
    {
        // The turn goes into a separate bitmap, so renderedImage keeps the orientation that
        // renderedInfo describes.
        ZeBitmap turned;
        renderedImage->RotateClockwiseInto(turned);
        ExportSectionImage(outputFolder, element, id, turned, kind);
    }
    else
        ExportSectionImage(outputFolder, element, id, *renderedImage, kind);
    WriteAttribute(element, ZeString("id"), ZeVariant(id));
}

// [SECTION] Colorize settings

ColorizeSettings::ColorizeSettings()
    : customColorizeBinding(std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&customColorize), -1, 255))
    , customColorizeRectBinding(std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&customColorizeRect), -1, 255))
    , algorithmBinding(std::make_unique<ZeValueBinding_NameList>(ZeValueRef<int32_t>(&algorithm),
                                                                 ZeColorAdjustment::kAlgorithmNames, 3))
{
    // The amounts start with a range of 0 to 1; CreateControls widens it to 0 to 255.
    for (int32_t i = 0; i < 5; ++i)
    {
        changeToMainBindings[i] = std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&changeToMain[i]), 0, 1);
        changeRectToMainBindings[i] =
            std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(&changeRectToMain[i]), 0, 1);
    }
}

ColorizeSettings::~ColorizeSettings() = default;

// Builds the controls of one record and registers its bindings with the section. The section and
// the controls keep pointers into the record, so it must outlive them, and a second call would add
// the same bindings again.
void ColorizeSettings::CreateControls(ColorizeSettings& record, TreeItem& section, ZeControl* receiver,
                                      ZeControl* parent, const ZeString& prefix)
{
    // Save builds its attribute names from this prefix, so it has to be stored before the record
    // is saved.
    record.prefix = prefix;
    // Two labelled buttons a row, so that the rows fit the editor's first width.
    new ZeLayoutGrid(parent, 4);
    auto addButton = [&](ZeValueBindingInt& binding, const ZeString& key, const ZeString& label)
    {
        // Binding and button share one key: prefix "x" and key "changecolortomain3" give
        // "xchangecolortomain3". The prefix keeps several records in one section apart.
        binding.SetId(Concat(prefix, key));
        section.bindings.Add(&binding);
        auto* button = new ZeValueButton(parent, Concat(prefix, key), &binding, false);
        ZeControlBuilder::AddWithLabel(parent, AdjustLabel(label), button);
        RepaintOnChange(button, receiver);
    };
    auto addAmounts = [&](std::unique_ptr<ZeValueBindingInt>* amounts, const char* key, const char* label)
    {
        for (int32_t i = 0; i < 5; ++i)
        {
            ZeValueBindingInt& binding = *amounts[i];
            // The range is set before the steps are updated, since the constructor left it at 0 to
            // 1. The two custom colorize bindings don't pass through here and keep their range of
            // -1 to 255.
            binding.SetRange(0, 255);
            binding.SetDefault(0);
            binding.UpdateSteps();
            const ZeString number = ZeString::FromInteger(i);
            addButton(binding, Concat(ZeString::FromUTF8(key), number), Concat(ZeString::FromUTF8(label), number));
        }
    };
    addAmounts(record.changeToMainBindings, "changecolortomain", "Change color to main ");
    addButton(*record.customColorizeBinding, ZeString("changecolorbycolorize"), ZeString("Custom colorize"));
    addAmounts(record.changeRectToMainBindings, "changerectcolortomain", "Change rect color to main ");
    addButton(*record.customColorizeRectBinding, ZeString("changerectcolorbycolorize"),
              ZeString("Custom colorize rect"));

    // These starting values overwrite whatever the record held, so stored flags must be read after
    // this call. Save leaves out flags that equal them, so a change here needs the same change
    // there.
    record.withSaturation = 1;
    record.withSaturation2 = 0;
    record.withBrightness = 1;
    auto addFlag = [&](const char* id, const char* caption, uint8_t* flag)
    {
        // The box works directly on the record's byte, so Save sees a click without any copying
        // back.
        auto* box = new ZeCheckBox(parent, ZeString::FromUTF8(id), AdjustLabel(ZeString::FromUTF8(caption)),
                                   ZeCheckStateReference::Outside(flag));
        // One box a row: side by side the three captions are wider than the page.
        (new ZeSideLayout(parent, 2))->AddControl(box);
        RepaintOnChange(box, receiver);
    };
    addFlag("colorizewithsaturation", "Colorize even saturation", &record.withSaturation);
    addFlag("colorizewithsaturation2", "Colorize saturation secondary invert", &record.withSaturation2);
    addFlag("colorizewithbrightness", "Colorize even brightness", &record.withBrightness);

    // Unlike the buttons' bindings, this one is not added to the section's list; Save writes the
    // algorithm by name instead.
    auto* algorithmSwitcher =
        new ZeSwitcher(parent, ZeString("Colorization"), record.algorithmBinding.get(), false, true);
    new ZeSideLayout(parent, 2);
    ZeControlBuilder::AddWithLabel(parent, AdjustLabel(ZeString("Colorization")), algorithmSwitcher);
    RepaintOnChange(algorithmSwitcher, receiver);
}

// Writes only what differs from the starting values of CreateControls, so an untouched record adds
// no attributes. The amounts and custom colorize values are not written here, as their bindings
// are in the section's list.
void ColorizeSettings::Save(ZeXMLElement& element) const
{
    if (!withSaturation)
        WriteAttribute(element, Concat(prefix, ZeString("colorizewithsaturation")), ZeVariant(false));
    if (withSaturation2)
        WriteAttribute(element, Concat(prefix, ZeString("colorizewithsaturation2")), ZeVariant(true));
    if (!withBrightness)
        WriteAttribute(element, Concat(prefix, ZeString("colorizewithbrightness")), ZeVariant(false));
    // Algorithm 0 is expressed by leaving the attribute out; 1 and 2 are stored by name, and a
    // value outside the three names is not looked up.
    if (algorithm > 0 && algorithm < 3)
        WriteAttribute(element, Concat(prefix, ZeString("colorizationalgorithm")),
                       ZeVariant(ZeColorAdjustment::GetAlgorithmName(algorithm)));
}
