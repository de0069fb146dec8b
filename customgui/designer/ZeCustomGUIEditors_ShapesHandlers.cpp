// The button and list handlers of the Image, Panel, Slider and XYPad item editors: image turns,
// mirrors, resampling and the alpha mask of the Image item, and the template picks.
#include "controls/lists/ZeListControl.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "gui/ZeControl.h"

namespace
{
bool HasPixels(const ZeBitmap& bitmap) noexcept
{
    return bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0;
}

// Runs an in-place operation on a picture that has pixels; false (and nothing done) for an empty one.
template <class Operation> bool ChangeImage(ZeBitmap& bitmap, Operation operation)
{
    if (!HasPixels(bitmap))
        return false;
    (bitmap.*operation)();
    return true;
}

// The index a template list's change reports: the list's current row.
int32_t PickedIndex(const ZeControlEventArgs& args)
{
    if (auto* list = dynamic_cast<ZeListControl*>(args.control))
        return list->GetSelection();
    return static_cast<int32_t>(args.code);
}

// Copies the picked row into the index; true when it moved. A list reports -1 when nothing is
// selected, which keeps the index (the item has no "no template").
bool TakePickedIndex(int32_t& index, const ZeControlEventArgs& args)
{
    const int32_t picked = PickedIndex(args);
    if (picked < 0 || picked == index)
        return false;
    index = picked;
    return true;
}
} // namespace

// ---- Image item ----

void ZeCustomGUIImageItem::RotateImageLeft()
{
    if (ChangeImage(image, &ZeBitmap::RotateCounterClockwise))
        TakeImageSize();
}

void ZeCustomGUIImageItem::RotateImageRight()
{
    if (ChangeImage(image, &ZeBitmap::RotateClockwise))
        TakeImageSize();
}

void ZeCustomGUIImageItem::MirrorImageHorizontally()
{
    if (ChangeImage(image, &ZeBitmap::MirrorHorizontally))
        NotifyChanged();
}

void ZeCustomGUIImageItem::MirrorImageVertically()
{
    if (ChangeImage(image, &ZeBitmap::MirrorVertically))
        NotifyChanged();
}

void ZeCustomGUIImageItem::TakeImageSize()
{
    width = image.GetWidth();
    height = image.GetHeight();
    NotifyChanged();
}

void ZeCustomGUIImageItem::ResampleImageToItemSize()
{
    // An item of no size would empty the picture; the user could not get it back.
    if (!HasPixels(image) || width <= 0 || height <= 0)
        return;
    image.Resample(width, height, 2);
    NotifyChanged();
}

void ZeCustomGUIImageItem::AskMaskFile()
{
    ZeBitmap picked;
    ZeControl* on = owner != nullptr ? owner->itemSettingsWindow.get() : nullptr;
    if (!SelectAndLoadImage(on, picked, ZeString("Load mask"), ZeString("CustomGUIDesigner_LoadImage"), nullptr,
                            ZeString()))
        return;
    SetMaskFromAlpha(picked);
}

void ZeCustomGUIImageItem::SetMaskFromAlpha(const ZeBitmap& source)
{
    const int32_t w = source.GetWidth();
    const int32_t h = source.GetHeight();
    mask.SetSize(w, h);
    for (int32_t y = 0; y < mask.GetHeight(); ++y)
    {
        uint8_t* row = mask.GetRow(y);
        for (int32_t x = 0; x < mask.GetWidth(); ++x)
            row[x] = source.GetPixel(x, y).a;
    }
    NotifyChanged();
}

void ZeCustomGUIImageItem::ClearMask()
{
    mask.Clear();
    NotifyChanged();
}

void ZeCustomGUIImageItem::InvertMask()
{
    if (mask.GetByteCount() > 0)
        mask.Invert();
    NotifyChanged();
}

// ---- Template picks ----

void ZeCustomGUIPanelItem::OnTemplatePicked(ZeControlEventArgs& args)
{
    // The list raised the change event itself before this handler ran (it subscribed first), and
    // the panel draws its template into the rendered background on that event: raise it again so
    // that the background shows the new template rather than the old one.
    if (TakePickedIndex(templateIndex, args))
        NotifyChanged();
}

void ZeCustomGUISliderItem::OnSliderTemplatePicked(ZeControlEventArgs& args)
{
    TakePickedIndex(templateIndex, args);
    UpdateImages(true);
}

void ZeCustomGUISliderItem::OnSliderBackgroundTemplatePicked(ZeControlEventArgs& args)
{
    TakePickedIndex(trackTemplateIndex, args);
    UpdateImages(true);
}

// The pad paints its images on the canvas only: the repaint that follows the list's own change
// event prepares them from the new index.
void ZeCustomGUIXYPadItem::OnLocatorTemplatePicked(ZeControlEventArgs& args)
{
    TakePickedIndex(templateIndex, args);
}

void ZeCustomGUIXYPadItem::OnBackgroundTemplatePicked(ZeControlEventArgs& args)
{
    // A display template brings its own corner; -1 tells the image preparation to use it.
    borderX = -1;
    TakePickedIndex(backgroundTemplateIndex, args);
}
