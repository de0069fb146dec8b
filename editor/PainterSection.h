// PainterSection: how one interaction state of a control is painted (a drawn shape, a rendered and
// adjusted image, or both, blended and recoloured towards the style's main colours), its page, its
// stored form and its paint routine.
#pragma once

#include "drawing/ZeDrawer.h"
#include "editor/ImageAdjustment.h"
#include "presets/ZePresetPictureSource.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZePanel;
class ZePresetManager;
class ZeValueBinding_NameList;

/// The painter page ("Painter"): the "Rendered" panel (shape), the collapsed "Image" panel (image
/// adjustment and background shape editor), the operation and alpha, the colorize record and the
/// painter's presets ("ZeVellumar_ZePainter", "zepainter") with a picture of the painter.
///
/// Ownership: the section owns its bindings, colorize record, preset manager and rendered image;
/// the page and its controls belong to the editor window. GUI thread. Save passes the image
/// export's ZeExceptions on.
class PainterSection : public ImageAdjustSection, public ZePresetPictureSource
{
public:
    /// The names of the blend modes, "None" (0) to "DarkenByContrast" (26).
    static const char* const* OperationNames() noexcept;
    static constexpr int32_t kOperationCount = 27;
    /// Enables or disables the contents of a "Rendered" or "Image" panel as its switch says; the
    /// caption strip (the style's decoration, which holds the switch) keeps taking clicks.
    static void EnablePanelContents(ZePanel& panel, bool on);

    PainterSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow, bool checkable);
    ~PainterSection() override;

    /// Paints the painter into the rectangle: mode 0 or less means the painter's "op"; alpha 255 as stored.
    void Paint(ZeDrawer& drawer, const ZeRect& rect, int32_t mode, uint8_t alpha);
    /// The size the painter needs (0 x 0 for a painter with neither image nor shape size).
    void GetPainterMinimalSize(int32_t& width, int32_t& height);

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    /// The bindings, "minimalsizebycorners", the colorize record and the two colours; rendered is
    /// on (alpha 255) when either colour has alpha, the image is on when an "image" element exists
    /// (the last one is read). The two panels fold away when off.
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;
    /// "minimalsizebycorners", the colorize flags and the two colours (alpha scaled by the rendered alpha).
    void SaveColors(ZeXMLElement& element);
    /// The horizontal form over what Save wrote: width and height, corners and fills exchanged.
    void SaveTransposed(const ZeString& outputFolder, ZeXMLElement& element);

    void GetPreviewSize(int32_t& width, int32_t& height) override
    {
        width = 256;
        height = 256;
    }
    /// The first row of samples (the tallest twice the painter's natural height, the thumbnail's
    /// square at least) and its gap; 0 for a painter that paints nothing.
    int32_t GetPreviewBandHeight() override;
    ZeRect PaintPreview(TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect) override;

    /// The tree state with the name asked first, and a picture of the painter as the buffer.
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    /// The preset browser hands over the unpacked content of a compressed preset, whose buffer
    /// holds the painter's picture.
    bool HasContentPreview() const override { return true; }
    /// The preset's "name" (an empty text when it has none: never "Unnamed preset"); always true.
    bool GetPresetName(ZeXMLElement& preset, ZeString& text, ZeControl* window) override;
    /// The picture in the preset's buffer (a TGA image, owned by the caller); null for an empty
    /// buffer. Damaged image data raises the TGA reader's ZeException.
    ZeImage* CreatePresetPicture(ZeXMLElement& preset, ZeControl* window) override;
    /// The painter at its natural size (at least 1 x 1), as a preset carries it and the preview shows it,
    /// painted with "Overlay" onto a transparent bitmap.
    void PaintPresetPicture(ZeBitmap& picture);

    int32_t width = 0;
    int32_t height = 0;
    int32_t cornerSize = 0;
    int32_t op = 1;
    ZeColor color;
    ZeColor rectangleColor;
    int32_t alpha = 255;
    int32_t rectangleBorderX = 0;
    int32_t rectangleBorderY = 0;
    int32_t rectangleOffsetX = 0;
    int32_t rectangleOffsetY = 0;
    int32_t gradient = 32;
    int32_t gradientType = 2;
    int32_t cornerType = 1;
    int32_t lineWidth = 1;
    int32_t inversion = 3;
    int32_t renderedAlpha = 255;
    uint8_t minimalSizeByCorners = 0;
    bool renderedOn = true;
    bool imageOn = false;
    ColorizeSettings colorize;
    std::unique_ptr<ZePresetManager> presets;
    ZePanel* renderedPanel = nullptr;
    ZePanel* imagePanel = nullptr;
    /// The record of the last paint's shape (the caption preview reads its fill colour).
    ZeShapedRectangle shape;

protected:
    /// The page: the preset bar, the "Rendered" and "Image" panels and the rows below them.
    void BuildPage(ZeControl* editorWindow) override;

private:
    std::vector<std::unique_ptr<ZeValueBinding>> m_ownBindings;
    std::unique_ptr<ZeValueBindingInt> m_renderedAlphaBinding;
};
