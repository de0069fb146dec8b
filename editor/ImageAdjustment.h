// ImageAdjustSection: the base of every painter section (minimal size, contrast, brightness and
// saturation of its image, the background shape editor that makes the image), and ColorizeSettings:
// how strongly a painter's image and colours are recoloured towards the style's five main colours.
#pragma once

#include "editor/BackgroundShapeEditor.h"
#include "editor/TreeItem.h"

#include <cstdint>
#include <memory>

class ZeBitmap;
class ZeValueBindingFloat;
class ZeValueBindingInt;
class ZeValueBinding_NameList;

/// The colour adjustments of a painter's image and the editor that makes it. Only "minw" and
/// "minh" join the section's list of bindings; the four adjustments act through RenderImage, on
/// the exported image and in the previews. It builds no page of its own: the painter page calls
/// CreateAdjustControls. GUI thread.
class ImageAdjustSection : public TreeItem
{
public:
    ImageAdjustSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow, bool checkable);
    ~ImageAdjustSection() override;

    /// The adjusted image is previewed at 256 x 256.
    void GetPreviewSize(int32_t& width, int32_t& height) override
    {
        width = 256;
        height = 256;
    }

    /// The adjustment knobs and the background shape editor ("imageeditor") on the parent; every
    /// change repaints the section's page.
    static void CreateAdjustControls(ImageAdjustSection& section, ZeControl* parent);
    /// Renders the section's editor image into target (sized to the image information and cleared
    /// first), then applies contrast, brightness and saturation; info receives the image
    /// information. Without an editor the target becomes empty.
    static void RenderImage(ImageAdjustSection& section, ZeBitmap& target, BackgroundImageInfo& info);
    /// Each of R, G, B: clamp((v - 127) x c / 255 + 127 + b, 0, 255) with c = (int)(255 x contrast)
    /// and b = (int)(255 x brightness); alpha kept. Contrast 1 and brightness 0 change nothing.
    static void AdjustContrastBrightness(ZeBitmap& target, float contrast, float brightness) noexcept;

    /// The "image" element of a painter: renders the image, stores the six adjustment values, the
    /// corners, fills and oversampling, exports the image under the full key (as a frame strip when
    /// the section carries the knob-frames mark) and writes "id".
    /// Throws the image export's "Trying to export an empty image {0} to '{1}'." for an empty image.
    void SaveImage(const ZeString& outputFolder, ZeXMLElement& element);
    /// The same for the horizontal form: corners and fills exchanged, image turned a quarter clockwise.
    void SaveImageTransposed(const ZeString& outputFolder, ZeXMLElement& element);
    /// The "image" element back: the six adjustment values, the corners, fills and oversampling and
    /// the image of the required "id" (TGA, else JPEG), handed to the background shape editor in
    /// image mode. Throws "Could not find required attribute ({0})." and the library's failures.
    void LoadImage(ZeResourceLibrary& library, ZeXMLElement& element);
    /// The six adjustment bindings in their stored order, into the list.
    void GetAdjustmentBindings(ZeArray<ZeValueBinding*>& list) const;

    int32_t minWidth = 0;
    int32_t minHeight = 0;
    float changeContrast = 1.0f;
    float changeBrightness = 0.0f;
    int32_t changeSaturation = 0;
    float multiplySaturation = 1.0f;
    std::unique_ptr<ZeValueBindingInt> minWidthBinding;
    std::unique_ptr<ZeValueBindingInt> minHeightBinding;
    std::unique_ptr<ZeValueBindingFloat> contrastBinding;
    std::unique_ptr<ZeValueBindingFloat> brightnessBinding;
    std::unique_ptr<ZeValueBindingInt> saturationBinding;
    std::unique_ptr<ZeValueBindingFloat> multiplySaturationBinding;
    /// Set by CreateAdjustControls; a child control of the page.
    BackgroundShapeEditor* imageEditor = nullptr;
    /// The knob-frames mark: the image is a strip of square knob frames stacked from top to bottom,
    /// exported in the knob-strip form when its height is a whole number of frames.
    bool knobFrames = false;
    /// The last rendered image and its information.
    std::unique_ptr<ZeBitmap> renderedImage;
    BackgroundImageInfo renderedInfo;

private:
    void SaveImageElement(const ZeString& outputFolder, ZeXMLElement& element, bool transposed);
};

/// One colorize record: per main colour the strength (0 off to 255 full) of recolouring the image
/// and the rectangle colour, the custom colorize amounts (-1 none), the three flags and the
/// algorithm. Keys carry the record's prefix. GUI thread.
class ColorizeSettings
{
public:
    ColorizeSettings();
    ~ColorizeSettings();

    /// Gives the bindings their keys (with the prefix), appends them to the section's list and
    /// builds the value buttons, check boxes and the "Colorization" switcher on the parent; the
    /// flags return to true, false, true. Every control repaints the receiver on change.
    static void CreateControls(ColorizeSettings& record, TreeItem& section, ZeControl* receiver, ZeControl* parent,
                               const ZeString& prefix);
    /// Writes the flags and the algorithm (by name) with the prefix, each only when not at its default.
    void Save(ZeXMLElement& element) const;
    /// Reads the flags and the algorithm (by name or number) with the prefix; missing ones take
    /// their defaults.
    void Load(ZeXMLElement& element);

    int32_t changeToMain[5] = {};
    int32_t changeRectToMain[5] = {};
    int32_t customColorize = -1;
    int32_t customColorizeRect = -1;
    /// The three flags as check box states (0 or 1).
    uint8_t withSaturation = 1;
    uint8_t withSaturation2 = 0;
    uint8_t withBrightness = 1;
    int32_t algorithm = 0;
    ZeString prefix;
    std::unique_ptr<ZeValueBindingInt> changeToMainBindings[5];
    std::unique_ptr<ZeValueBindingInt> changeRectToMainBindings[5];
    std::unique_ptr<ZeValueBindingInt> customColorizeBinding;
    std::unique_ptr<ZeValueBindingInt> customColorizeRectBinding;
    std::unique_ptr<ZeValueBinding_NameList> algorithmBinding;
};
