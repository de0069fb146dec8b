// The entries that group control painters: a window-type element (image and three captions) and a
// control made of items (tab set, menu bar).
#pragma once

#include "editor/TreeItem.h"

#include <memory>

class ControlPainterSection;
class ZePresetManager;

/// A window-type element ("Window", "Panel", "Control", "Display", "Editor", "Edit", "Menu"): its
/// "Image" control painter (with geometry) and its "Small caption", "Normal caption" and "Large
/// caption" pages, with the presets "ZeVellumar_MainControlPainter" ("zemaincontrolpainter") that
/// all seven share. The page has only its title ("Main control painter") and the preset buttons.
///
/// Ownership: the section owns its children and preset manager; the page belongs to the editor
/// window. GUI thread. Save passes the image export's ZeExceptions on.
class MainControlPainterSection : public KeyedTreeItem
{
public:
    /// Makes one caption page (key, label, editor window, the element's image control painter).
    using CaptionBuilder = TreeItem* (*)(const ZeString& key, const ZeContentPtr& label, ZeControl* editorWindow,
                                         ControlPainterSection& image);
    /// Installs the builder of the caption pages (null: the element has no caption entries);
    /// answers the old one.
    static CaptionBuilder SetCaptionBuilder(CaptionBuilder builder) noexcept;
    /// "smallcaption", "normalcaption", "largecaption".
    static const char* const kCaptionKeys[3];
    static const char* const kCaptionLabels[3];

    MainControlPainterSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow);
    ~MainControlPainterSection() override;

    ControlPainterSection* image = nullptr;
    std::unique_ptr<ZePresetManager> presets;
};

/// A control made of items ("TabSet", "Menubar"): the control painters "Image", "Item" and "Selected
/// item" (each with geometry), with the presets "ZeVellumar_ItemControlPainter"
/// ("zeitemcontrolpainter"). The page ("Item control painter") has only the preset buttons and the
/// preview of the control.
///
/// Ownership and thread as MainControlPainterSection.
class ItemsPainterSection : public KeyedTreeItem
{
public:
    ItemsPainterSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow);
    ~ItemsPainterSection() override;

    /// A sample of the control with its items, then the states of "Item" and "Selected item".
    ZeRect PaintPreview(TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect) override;

    ControlPainterSection* image = nullptr;
    ControlPainterSection* item = nullptr;
    ControlPainterSection* selectedItem = nullptr;
    std::unique_ptr<ZePresetManager> presets;
};
