// The style sections of the editor's global settings: style metrics, the tree control settings and
// the two image sets (message images and check marks) with their image buttons.
#pragma once

#include "controls/ZeButton.h"
#include "editor/TreeItem.h"
#include "graphics/ZeBitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZePresetManager;
class ZeStatic;
class ZeValueBindingInt;
class ImageSetSection;

/// Throws the system's error for an image larger than the editor keeps (more than 4096 pixels on a
/// side): such an image would swell the window's state file past what can be read back.
void CheckImageSize(const ZeBitmap& image);
/// The same for an image of that size yet to be made.
void CheckImageSize(int32_t width, int32_t height);

/// Stores each binding of the list into the element (saving), or reads it back (loading).
void StoreBindings(const ZeArray<ZeValueBinding*>& bindings, ZeXMLElement& element, bool saving);

/// "Style metrics": fifty integer metrics (0 to 255) that the painters use for spacing, sizes,
/// alphas and colourisation, written as attributes of the style's root element. Each starts at
/// its default. GUI thread.
class StyleMetricsItem : public TreeItem
{
public:
    struct Metric
    {
        const char* key;
        int32_t defaultValue;
    };
    static constexpr int32_t kMetricCount = 50;
    /// The metrics in page order.
    static const Metric kMetrics[kMetricCount];

    StyleMetricsItem(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow);
    ~StyleMetricsItem() override;

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;
    /// The binding of the metric at the index (page order).
    ZeValueBindingInt& GetMetric(int32_t index) const { return *m_metrics[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<ZeValueBindingInt>> m_metrics;
};

/// "Tree control": the parent cross offset (0 to 100, default 3) and the inverted line colour,
/// written into the element "treecontrol". GUI thread.
class TreeControlItem : public TreeItem
{
public:
    TreeControlItem(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow);
    ~TreeControlItem() override;

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;

    std::unique_ptr<ZeValueBindingInt> parentCrossOffset;
    /// The check box's state (0 or 1).
    uint8_t invertLineColor = 0;
};

/// A cell's load button: knows its image set and image index (its value), and carries the image in
/// its state ("imagedata": the image as an uncompressed TGA file in a deflated buffer). A stored
/// image that cannot be decoded is reported in the error box and leaves the image empty.
class ImageItemButton : public ZeButton
{
public:
    ImageItemButton(ZeControl* page, const ZeString& controlId, ImageSetSection& owner, int32_t imageIndex);

    void UpdateClipRect() override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;
    void LoadDefaultState() override;
    /// Shows the section's image in the button's preview cell and sizes the cell to it.
    void UpdatePreview();

    ImageSetSection& section;
    int32_t index;
};

/// Replaces how the image buttons ask for a picture file (tests); null restores the editor's own.
/// The function loads into the bitmap and answers whether it did.
using ZeImageFileLoader = bool (*)(ZeControl* parent, ZeBitmap& image);
ZeImageFileLoader SetImageFileLoader(ZeImageFileLoader loader) noexcept;

/// The page of a set of whole images of the style: the title "Images", the oversampling factor
/// (1 to 4), one cell per image (load button, state name, preview) and the section's presets
/// ("ZeVellumar_Images", "zeimages"). Its images are written into the style as resources named key
/// + state name; an empty image is first made 10 x 10 opaque white. GUI thread.
class ImageSetSection : public TreeItem
{
public:
    ImageSetSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                    const char* const* stateNames, int32_t imageCount, bool withInvert);
    ~ImageSetSection() override;

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    /// "invert" + key + "s", "oversampling" + key and each image from the resource key + state
    /// name: an alpha mask becomes white with the mask as alpha, an image file is read as TGA, else
    /// as JPEG. Throws "Cannot find requested resource ({0})." and the decoders' failures.
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;
    /// Asks for a picture file and loads it into the image of the index; refreshes its cell.
    void LoadImageFromFile(int32_t imageIndex);

    const char* const* stateNames;
    int32_t imageCount;
    std::vector<std::unique_ptr<ZeBitmap>> images;
    std::vector<ZeStatic*> previews;
    std::vector<ImageItemButton*> buttons;
    uint8_t invert = 0;
    int32_t oversampling = 1;
    std::unique_ptr<ZePresetManager> presets;

protected:
    /// Writes one image as a resource of the style.
    virtual void ExportOne(const ZeString& outputFolder, ZeXMLElement& element, const ZeString& id,
                           ZeBitmap& image) = 0;
    bool m_withInvert;
};

/// "Bitmaps": the five message images, written as image files, with "Invert images".
class MessageImagesSection : public ImageSetSection
{
public:
    MessageImagesSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow);

protected:
    void ExportOne(const ZeString& outputFolder, ZeXMLElement& element, const ZeString& id, ZeBitmap& image) override;
};

/// "Control checkbox": the three check-mark images, written as alpha masks.
class CheckMarkImagesSection : public ImageSetSection
{
public:
    CheckMarkImagesSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow);

protected:
    void ExportOne(const ZeString& outputFolder, ZeXMLElement& element, const ZeString& id, ZeBitmap& image) override;
};
