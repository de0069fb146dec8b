// The style sections of the editor's global settings: style metrics, tree control settings and the
// image sets.
#include "editor/StyleSections.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScroller.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/containers/ZeScopeHolders.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "drawing/ZeStdBitmapNames.h"
#include "editor/AllImagesFile.h"
#include "editor/EditorFileDialogs.h"
#include "editor/EditorStrings.h"
#include "editor/SectionImageExport.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr uint8_t kLabelOption = 24;

// The one place that builds captions and error texts in this file, so they share the same content
// option.
ZeContentPtr Text(const ZeString& text)
{
    return ZeContentPtr(text, kLabelOption);
}

// Every change of the control repaints the page at the next frame tick.
void RepaintPageOnChange(ZeControl* control, ZeControl* editorPage)
{
    // The handler holds the page as a raw pointer and is registered with the page as its owner, so
    // the page has to exist for as long as the control can raise the event.
    control->ChangeEvent.AddHandler(editorPage, [editorPage](ZeControlEventArgs&) { editorPage->Invalidate(); });
}

// Null means that LoadImageFromFile opens the editor's own file dialog. Only SetImageFileLoader
// changes it.
ZeImageFileLoader g_imageFileLoader = nullptr;
// The largest side of an image cell's preview; larger images are shown scaled down to it.
constexpr int32_t kPreviewLimit = 64;

// The largest side of an image a section keeps. Style images are a few hundred pixels; one of
// 10,000 x 10,000 took 400 MB in memory and again in the window's state at every start.
constexpr int32_t kImageSideLimit = 4096;

// Set while a preview cell takes its new size (GUI thread).
bool g_refreshingPreview = false;
} // namespace

// Both sides are tested separately and the limit itself is allowed: 4096 x 4096 passes, 4097 x 1
// throws. At four bytes a pixel the largest accepted image takes 64 MB. Callers catch the
// ZeException and show its message, so the text is written for the user.
void CheckImageSize(int32_t width, int32_t height)
{
    if (width <= kImageSideLimit && height <= kImageSideLimit)
        return;
    throw ZeException("CheckImageSize", ZeFormatter("The image is {0} x {1} pixels; a style image may have at most "
                                                    "{2} pixels on each side.")
                                            .AddInteger(width)
                                            .AddInteger(height)
                                            .AddInteger(kImageSideLimit));
}

// Needs an image that is already decoded, since it reads the finished size. An empty image of 0 x
// 0 passes.
void CheckImageSize(const ZeBitmap& image)
{
    CheckImageSize(image.GetWidth(), image.GetHeight());
}

// One routine serves both directions, so saving and loading walk the same bindings in the same
// order. The sections call it with their own list, and each binding must still be alive because
// the list holds plain pointers.
void StoreBindings(const ZeArray<ZeValueBinding*>& bindings, ZeXMLElement& element, bool saving)
{
    ZeStoreContext context;
    // Loading is expressed by the absence of the saving flag; there is no separate flag for it.
    context.flags = saving ? ZeStoreContext::kSaving : 0;
    context.element = &element;
    for (ZeValueBinding* binding : bindings)
        binding->Store(context);
}

// [SECTION] Style metrics

const StyleMetricsItem::Metric StyleMetricsItem::kMetrics[kMetricCount] = {
    {"XSpaceInZeContent", 4},
    {"YSpaceInZeContent", 2},
    {"XBorderInZeContent", 2},
    {"YBorderInZeContent", 0},
    {"DefLayoutSpace", 1},
    {"DefGridLayoutSpace", 8},
    {"ScrollerLayoutSpace", 1},
    {"LabelSpace", 0},
    {"DefaultListBoxItemHeight", 14},
    {"ListBoxItemCheckBoxSize", 8},
    {"DefaultTreeItemHeight", 14},
    {"TreeItemCheckBoxSize", 8},
    {"TabSetLeftSize", 12},
    {"TabSetRightSize", 12},
    {"TabSetOverlapSize", 0},
    {"MenuBarLeftSize", 4},
    {"MenuBarRightSize", 4},
    {"MenuBarOverlapSize", 0},
    {"MaxStdIconSizeX", 16},
    {"MaxStdIconSizeY", 16},
    {"MaxStdBitmapSizeX", 48},
    {"MaxStdBitmapSizeY", 48},
    {"HSplitterSize", 6},
    {"VSplitterSize", 6},
    {"WindowBorderSizeX", 3},
    {"WindowBorderSizeY", 3},
    {"NoColor2ForTextAndShapes", 255},
    {"AutoColorInvertLimit", 128},
    {"AutoColorInvertPhysical", 255},
    {"BarMeterLineSize", 0},
    {"BarMeterAlpha", 0},
    {"BarMeterBackgroundAlpha", 0},
    {"BarMeterColorize", 0},
    {"BarMeterMinLightness", 32},
    {"SelectorGradient", 40},
    {"SelectorAlpha", 200},
    {"ValueButtonAlpha", 50},
    {"ValueButtonColorize", 0},
    {"GraphGridAlpha", 70},
    {"GraphGridSmallAlpha", 35},
    {"GraphUnitsAlpha", 140},
    {"PointGraphAlpha", 230},
    {"PointGraphAxisAlpha", 25},
    {"UnitAlphaValueButton", 255},
    {"UnitAlphaSwitcher", 255},
    {"UnitAlphaTracker", 255},
    {"UnitAlphaProgressBar", 255},
    {"UnitColorizeValueButton", 0},
    {"UnitColorizeSwitcher", 0},
    {"UnitColorizeTracker", 0},
};

// Builds one row per entry of kMetrics: a binding that holds the value, and a labelled tracker
// that edits it. Save later goes through the bindings alone and does not ask the trackers.
StyleMetricsItem::StyleMetricsItem(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow)
    : TreeItem(entryKey, label, false)
{
    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->controlType = 0;
    // The fifty rows scroll, so that the page fits the editor's first size.
    auto* scroller = new ZeScroller(editorPage, ZeString("metrics"), ZeScroller::kVertical, 0);
    scroller->options |= ZeScroller::kPlainWheel;
    (new ZeLineLayout(editorPage, 1))->AddControl(scroller);
    // The rows go into the scroller's container rather than the page itself; added to the page
    // they would not scroll.
    ZeControl* rows = scroller->container;
    new ZeLayoutGrid(rows, 2);
    // The array has a fixed bound of kMetricCount, so a table with fewer entries still compiles
    // but ends in entries with a null key, which this loop would turn into names. Change the count
    // together with the table.
    for (const Metric& metric : kMetrics)
    {
        // A metric starts at its default, so that a fresh editor exports the usual metrics rather
        // than zeros.
        const ZeString name = ZeString::FromUTF8(metric.key);
        // The range is the same for all metrics, 0 to 255, so a new default has to lie within it;
        // some entries, such as UnitAlphaTracker, already sit at the upper end.
        auto binding =
            std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(metric.defaultValue), 0, 255, metric.defaultValue);
        binding->SetId(name);
        // The list and the tracker get a plain pointer while m_metrics takes ownership at the end
        // of the loop body. Moving the unique_ptr does not move the binding, so these pointers
        // stay valid. Adding in table order is what makes GetMetric(index) match kMetrics[index].
        bindings.Add(binding.get());
        auto* tracker = new ZeTracker(rows, name, binding.get(), false);
        ZeControlBuilder::AddWithLabel(rows, Text(name), tracker);
        m_metrics.push_back(std::move(binding));
    }
}

// Defined here because the header only forward-declares ZeValueBindingInt, and the unique_ptrs
// need the full type to delete it.
StyleMetricsItem::~StyleMetricsItem() = default;

void StyleMetricsItem::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    (void)outputFolder;
    // The metrics go straight into the element passed in, without a sub-element of their own, so
    // their names must not clash with attributes other sections write there.
    StoreBindings(bindings, element, true);
}

// [SECTION] Tree control

TreeControlItem::TreeControlItem(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow)
    : TreeItem(entryKey, label, false)
    , parentCrossOffset(std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(3), 0, 100, 3))
{
    parentCrossOffset->SetId(ZeString("parentcrossoffset"));
    // Registering the binding in the list is what gets it written: Save knows the offset only
    // through StoreBindings.
    bindings.Add(parentCrossOffset.get());
    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->controlType = 0;
    new ZeLayoutGrid(editorPage, 2);
    ZeKnob* knob = ZeControlBuilder::AddKnobToGrid(editorPage, Text(ZeString("Parent cross offset")),
                                                   ZeString("parentcrossoffset"), parentCrossOffset.get(), false);
    RepaintPageOnChange(knob, editorPage);
    // The check box works directly on invertLineColor through its address, so Save can read the
    // field without asking the control.
    auto* invert = new ZeCheckBox(editorPage, ZeString("invertlinecolor"), Text(ZeString("Invert line color")),
                                  ZeCheckStateReference::Outside(&invertLineColor));
    (new ZeSideLayout(editorPage, 2))->AddControl(invert);
    RepaintPageOnChange(invert, editorPage);
}

TreeControlItem::~TreeControlItem() = default;

void TreeControlItem::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    (void)outputFolder;
    // Finds the section's element or adds it, so saving twice into the same tree reuses one
    // element instead of adding a second.
    ZeXMLElement* own = element.FindOrAddSubItem(key);
    // The attribute is added only when the box is checked; an unchecked box writes nothing here.
    if (invertLineColor != 0)
        own->SetAttribute(ZeHashedString("invertlinecolor"), ZeVariant(true));
    StoreBindings(bindings, *own, true);
}

// [SECTION] Image buttons

ImageItemButton::ImageItemButton(ZeControl* editorPage, const ZeString& controlId, ImageSetSection& owner,
                                 int32_t imageIndex)
    : ZeButton(editorPage, controlId, ZeContentPtr())
    , section(owner)
    , index(imageIndex)
{
    ZeContentPtr icon = ZeContentPtr_LiteralIcon(nullptr, kZeIconLoad);
    SetContent(icon);
    layoutRatio.x = 0;
}

// Layout passes come through here, which keeps the preview cell in step with the image. The
// refresh can itself cause a layout and so lead back to this method; UpdatePreview stops that
// recursion.
void ImageItemButton::UpdateClipRect()
{
    ZeButton::UpdateClipRect();
    UpdatePreview();
}

void ImageItemButton::UpdatePreview()
{
    // The list of cells has its full length before the first button is made, but its entries are
    // filled one by one. A button laid out before its own cell exists therefore passes this test
    // and stops at the null check below.
    if (index < 0 || index >= static_cast<int32_t>(section.previews.size()))
        return;
    ZeStatic* cell = section.previews[static_cast<size_t>(index)];
    // Sizing a cell lays the page out again, which updates the clip rectangles of the image
    // buttons and so refreshes their previews: a refresh inside a refresh would never end.
    if (!cell || g_refreshingPreview)
        return;
    // The restorer puts the flag back when the method is left, also by an exception; a flag left
    // set would block the previews of all image buttons from then on.
    const ZeValueRestorer<bool> refreshing(g_refreshingPreview, true);
    ZeBitmap& image = *section.images[static_cast<size_t>(index)];
    // Stays empty when the image has no pixels, so that setting it below clears whatever the cell
    // showed before.
    ZeContentPtr picture;
    const int32_t side = std::max(image.GetWidth(), image.GetHeight());
    if (side > kPreviewLimit)
    {
        // A large image is shown scaled to the cell's largest size: at its own size it would grow
        // the page, and the window with it, past the screen.
        auto scaled = std::make_unique<ZeBitmap>();
        // Both sides are scaled by the longer one, which keeps the proportions: 200 x 100 becomes
        // 64 x 32. Integer division can reach zero for thin images, as 1000 x 4 gives 4 * 64 /
        // 1000 = 0, hence the minimum of one pixel. With sides up to 4096 the products stay far
        // below the int32_t limit.
        scaled->ResampleFrom(image, std::max(1, image.GetWidth() * kPreviewLimit / side),
                             std::max(1, image.GetHeight() * kPreviewLimit / side), 1);
        // The scaled copy exists only for this cell, so its ownership passes to the content
        // through release().
        picture.Edit().SetOwnedBitmap(scaled.release());
    }
    else if (side > 0)
    {
        picture.Edit().SetBitmap(&image);
    }
    cell->SetContentNoRepaint(picture);
    cell->ComputeMinimalSize();
}

bool ImageItemButton::SaveState(ZeXMLElement& element)
{
    bool wrote = ZeButton::SaveState(element);
    ZeBitmap& image = *section.images[static_cast<size_t>(index)];
    // An image with either side zero counts as empty and adds no data; the result is then whatever
    // the base class reported.
    if (image.GetWidth() != 0 && image.GetHeight() != 0)
    {
        ZeMemoryStream tga;
        image.SaveTGA(tga);
        element.FindOrAddSubItem(ZeString("imagedata"))->SetBuffer(tga.GetData(), tga.GetSize(), true);
        wrote = true;
    }
    return wrote;
}

void ImageItemButton::LoadState(ZeXMLElement& element)
{
    ZeButton::LoadState(element);
    ZeBitmap& image = *section.images[static_cast<size_t>(index)];
    // Cleared before looking for data, so a state without "imagedata" leaves an empty image and
    // not the one from before.
    image.Clear();
    ZeXMLElement* data = element.FindSubItem(ZeString("imagedata"));
    if (!data)
        return;
    try
    {
        ZeMemoryStream tga;
        data->GetBufferToStream(tga, true);
        // Filling the stream leaves its position behind the data; the decoder has to start at the
        // first byte.
        tga.Seek(0, ZeSeekOrigin::Begin);
        image.LoadTGA(tga, true);
        CheckImageSize(image);
    }
    catch (const ZeException& failure)
    {
        // A damaged or oversized stored image is reported instead of vanishing without a word.
        image.Clear();
        ShowErrorBox(window, Text(failure.GetMessage()), ZeString());
        return;
    }
    UpdatePreview();
}

void ImageItemButton::LoadDefaultState()
{
    ZeButton::LoadDefaultState();
    section.images[static_cast<size_t>(index)]->Clear();
    UpdatePreview();
}

// Returns the loader that was set before, so a caller can put it back when done.
ZeImageFileLoader SetImageFileLoader(ZeImageFileLoader loader) noexcept
{
    ZeImageFileLoader old = g_imageFileLoader;
    g_imageFileLoader = loader;
    return old;
}

// [SECTION] Image sets

ImageSetSection::ImageSetSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                                 const char* const* names, int32_t count, bool withInvert)
    : TreeItem(entryKey, label, false)
    , stateNames(names)
    , imageCount(count)
    , presets(std::make_unique<ZePresetManager>())
    , m_withInvert(withInvert)
{
    // The bitmaps must exist before the buttons, which dereference them by index. Each is held by
    // pointer, so its address stays the same for the life of the section even though its pixels
    // are replaced.
    for (int32_t i = 0; i < count; ++i)
        images.push_back(std::make_unique<ZeBitmap>());
    previews.assign(static_cast<size_t>(count), nullptr);

    TreeItemEditor* editorPage = CreateEditor(editorWindow);
    editorPage->SetCaption(ZeString("Images"), 2);
    presets->SetupWithFiles(this, ZeString("ZeVellumar_Images"), editorPage, ZeString("Images preset"),
                            ZeString("zeimages"), ZeString("Load the images"), ZeString("Save the images"), ZeString());
    AddSectionPresetButtons(*presets, editorPage);

    // Without the box, invert keeps its initial 0 and Save leaves its attribute out.
    if (withInvert)
    {
        auto* box = new ZeCheckBox(editorPage, ZeString("invert"), Text(ZeString("Invert images")),
                                   ZeCheckStateReference::Outside(&invert));
        (new ZeSideLayout(editorPage, 2))->AddControl(box);
    }

    // The oversampling factor, switched within 1 to 4 with the arrows.
    oversampling = 1;
    auto* factor = new ZeSwitcher(editorPage, ZeString("oversampling"),
                                  new ZeValueBindingInt(ZeValueRef<int32_t>(&oversampling), 1, 4, 1), true, true);
    new ZeSideLayout(editorPage, 2);
    ZeControlBuilder::AddWithLabel(editorPage, Text(ZeString("Oversampling")), factor);

    // Each image adds three controls, so six columns hold two images side by side: five images
    // fill two rows and half of a third.
    auto* grid = new ZeLayoutGrid(editorPage, 6);
    for (int32_t i = 0; i < count; ++i)
    {
        const ZeString name = ZeString::FromUTF8(names[i]);
        // The three controls of a cell derive their ids from the state name with different
        // endings, so the state names within a set must be unique.
        auto* button = new ImageItemButton(editorPage, Concat(name, ZeString("ImageItem")), *this, i);
        button->ClickEvent.AddHandler(editorPage, [this, i](ZeControlEventArgs&) { LoadImageFromFile(i); });
        grid->AddControl(button);
        ZeStatic* state = ZeStatic::ZeStatic_Caption(editorPage, Concat(name, ZeString("static")), Text(name), true);
        state->layoutRatio.x = 100;
        grid->AddControl(state);
        ZeStatic* preview = ZeStatic::ZeStatic_Caption(editorPage, name, Text(ZeString()), true);
        grid->AddControl(preview);
        // The cell must be recorded before the UpdatePreview call below, which finds it through
        // this list. Previews, buttons and images share one index, and LoadImageFromFile relies on
        // that.
        previews[static_cast<size_t>(i)] = preview;
        buttons.push_back(button);
        button->UpdatePreview();
    }

    // The whole set in one picture file, for editing the images together elsewhere: a row right
    // under the cells.
    auto* fileRow = new ZeSideLayout(editorPage, 2);
    auto* exportAll =
        new ZeButton(editorPage, ZeString("ExportImage"), Text(ZeString("Export an image file with all images")));
    exportAll->ClickEvent.AddHandler(editorPage, [this](ZeControlEventArgs&) { ExportAllImages(*this); });
    fileRow->AddControl(exportAll);
    auto* importAll =
        new ZeButton(editorPage, ZeString("ImportImage"), Text(ZeString("Import an image file with all images")));
    importAll->ClickEvent.AddHandler(editorPage, [this](ZeControlEventArgs&) { ImportAllImages(*this); });
    fileRow->AddControl(importAll);
}

ImageSetSection::~ImageSetSection() = default;

void ImageSetSection::LoadImageFromFile(int32_t imageIndex)
{
    if (imageIndex < 0 || imageIndex >= imageCount)
        return;
    ZeBitmap& image = *images[static_cast<size_t>(imageIndex)];
    ZeControl* owner = page ? page->window : nullptr;
    ZeBitmap previous;
    // The loader writes straight into the section's bitmap, so the old picture has to be copied
    // aside before the call.
    previous.CopyFrom(image);
    const bool loaded = g_imageFileLoader ? g_imageFileLoader(owner, image) : SelectAndLoadImageInto(owner, image);
    if (!loaded)
        return;
    try
    {
        CheckImageSize(image);
    }
    catch (const ZeException& failure)
    {
        // The image before stays; the editor never keeps what its state could not carry.
        image.CopyFrom(previous);
        ShowErrorBox(owner, Text(failure.GetMessage()), ZeString());
        return;
    }
    image.SetModified();
    buttons[static_cast<size_t>(imageIndex)]->UpdatePreview();
    // The window is measured and laid out again around the new cell size, keeping its size (a
    // layout request of the page alone emptied the page's size, and nothing laid it out again).
    if (page && page->window)
    {
        // The minimal size is recomputed first, because the layout that follows works from it.
        page->window->UpdateMinimalSize(true);
        page->window->LayoutWindow();
    }
}

// Attribute names are built from the section's key, so several sets can share one element: a key
// of "abc" gives "invertabcs" and "oversamplingabc". The images follow in index order, each handed
// to the derived class's ExportOne.
void ImageSetSection::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    if (m_withInvert)
        element.SetAttribute(ZeHashedString(Concat(ZeString("invert"), key, ZeString("s"))), ZeVariant(invert != 0));
    element.SetAttribute(ZeHashedString(Concat(ZeString("oversampling"), key)), ZeVariant(oversampling));
    for (int32_t i = 0; i < imageCount; ++i)
    {
        ZeBitmap& image = *images[static_cast<size_t>(i)];
        if (image.GetWidth() == 0 || image.GetHeight() == 0)
        {
            // An image the user never gave is written as a small white square.
            image.SetSize(10, 10);
            // Four bytes a pixel make 400 bytes, and 0xFF in all of them is opaque white. The
            // square is made in the section's own bitmap, so the image is no longer empty after a
            // save.
            std::memset(image.GetPixels(), 0xFF, static_cast<size_t>(10 * 10 * 4));
        }
        ExportOne(outputFolder, element, Concat(key, ZeString::FromUTF8(stateNames[i])), image);
    }
}

MessageImagesSection::MessageImagesSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow)
    : ImageSetSection(entryKey, label, editorWindow, kZeStdBitmapNames, kZeStdBitmapCount, true)
{
}

// Called by Save once per image, with an id made of key and state name. Save has already replaced
// empty images, so the bitmap arriving here has pixels.
void MessageImagesSection::ExportOne(const ZeString& outputFolder, ZeXMLElement& element, const ZeString& id,
                                     ZeBitmap& image)
{
    ExportSectionImage(outputFolder, element, id, image);
}

// Names and count come from the same table, as the base class reads names[i] for each index below
// the count.
CheckMarkImagesSection::CheckMarkImagesSection(const ZeString& entryKey, const ZeContentPtr& label,
                                               ZeControl* editorWindow)
    : ImageSetSection(entryKey, label, editorWindow, GetNameTable(ZeNameTableId::CheckboxState).names,
                      GetNameTable(ZeNameTableId::CheckboxState).count, false)
{
}

void CheckMarkImagesSection::ExportOne(const ZeString& outputFolder, ZeXMLElement& element, const ZeString& id,
                                       ZeBitmap& image)
{
    ExportSectionAlphaMask(outputFolder, element, id, image);
}
