// SelectorPainterItem: a control that shows its value by a moving part over a fixed image (trackers,
// progress bar; the base of the knobs), with its image, selector, value button and pointer painters.
#pragma once

#include "editor/TreeItem.h"

#include <cstdint>
#include <memory>

class ControlPainterSection;
class ZePresetManager;
class ZeValueBindingInt;

/// The selector control painter page ("Selector control painter"): "Border size" and "Value border
/// size" (0 or 1), "Selector overlays image", "Show button with value" and, with the pointer option,
/// "Show pointer", "Resize pointer X" and "Resize pointer Y"; its children "Image" (with geometry),
/// "Selector", "Value button" and, with the pointer option, "Pointer"; presets "ZeVellumar_Selector"
/// ("zeselectorcontrolpainter"), shared by the trackers, the progress bar and every knob.
///
/// "selectoroverlay" starts ticked and is written whenever it is ticked (the style reads a missing
/// key as no overlay); unticked writes nothing.
///
/// Ownership: the section owns its bindings, children and preset manager; the page belongs to the
/// editor window. GUI thread. Save passes the image export's ZeExceptions on.
class SelectorPainterItem : public KeyedTreeItem
{
public:
    /// Paints a selector page's preview into the rectangle and answers what is left of it.
    using PreviewPainter = ZeRect (*)(SelectorPainterItem& section, TreeItemEditor& page, ZeDrawer& drawer,
                                      ZeRect rect);
    /// Installs the preview of the selector pages (null: no preview); answers the old one.
    static PreviewPainter SetPreviewPainter(PreviewPainter painter) noexcept;

    SelectorPainterItem(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow, bool withPointer);
    ~SelectorPainterItem() override;

    /// Nothing: the page repaints itself on every change.
    void OnValuesChanged() override {}
    ZeRect PaintPreview(TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect) override;
    /// A new sub-element named by the key: the children, then the listed values that differ from
    /// their defaults, and "selectoroverlay" while ticked; kept even when empty.
    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    /// The inverse of Save from the sub-element named by the key (a missing one reads as defaults).
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;

    int32_t borderSize = 0;
    int32_t valueBorderSize = 0;
    /// The check boxes' states (0 or 1).
    uint8_t selectorOverlay = 1;
    uint8_t enableValueButton = 0;
    uint8_t enablePointer = 0;
    uint8_t resizePointerX = 1;
    uint8_t resizePointerY = 1;
    bool withPointer;

    ControlPainterSection* image = nullptr;
    ControlPainterSection* selector = nullptr;
    ControlPainterSection* valueButton = nullptr;
    /// Null without the pointer option.
    ControlPainterSection* pointer = nullptr;
    std::unique_ptr<ZePresetManager> presets;

private:
    /// Writes (saving) or reads the section's seven values on the element, in the stored order.
    void StoreValues(ZeXMLElement& element, bool saving);

    std::unique_ptr<ZeValueBindingInt> m_borderSize;
    std::unique_ptr<ZeValueBindingInt> m_valueBorderSize;
};
