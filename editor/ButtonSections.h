// ButtonSection and CheckBoxSection: what push buttons and check boxes add to their control painters
// (how far the content moves while pressed; the space between mark and text).
#pragma once

#include "editor/TreeItem.h"

#include <cstdint>
#include <memory>

class ControlPainterSection;
class ZePresetManager;
class ZeValueBindingInt;

/// "Button" and "Caption button": the knobs "Click content move X" and "Click content move Y"
/// (-32 to 32, default 0) and the control painter "Image". Save writes a new element named by the
/// key (kept even when empty) with the painter and then the two values. GUI thread; Save passes the
/// image export's ZeExceptions on.
class ButtonSection : public TreeItem
{
public:
    ButtonSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow, bool showGeometry);
    ~ButtonSection() override;

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    /// The element named by the key: the painter, then the two values (a missing element: defaults).
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;

    int32_t contentMoveX = 0;
    int32_t contentMoveY = 0;
    ControlPainterSection* image = nullptr;

private:
    std::unique_ptr<ZeValueBindingInt> m_moveXBinding;
    std::unique_ptr<ZeValueBindingInt> m_moveYBinding;
};

/// "Checkbox" and "Radiobutton": the knob "Content space" (0 to 32, default 2, the style's own
/// default), the control painters "Image", "Image for state On", "Image for state Off" and "Image
/// for state Grayed", and the presets "ZeVellumar_CheckBox" ("zecheckboxpainter"). Save as the
/// button's. GUI thread; Save passes the image export's ZeExceptions on.
class CheckBoxSection : public TreeItem
{
public:
    static constexpr int32_t kPainterCount = 4;

    CheckBoxSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow);
    ~CheckBoxSection() override;

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;

    int32_t contentSpace = 2;
    /// "image", "on", "off", "grayed".
    ControlPainterSection* painters[kPainterCount] = {};
    std::unique_ptr<ZePresetManager> presets;

private:
    std::unique_ptr<ZeValueBindingInt> m_contentSpaceBinding;
};

/// A page label: the text as a content with option 24.
ZeContentPtr SectionLabel(const char* text);
/// Repaints the page whenever the control changes.
void RepaintPageOnChange(ZeControl* control, ZeControl* page);

/// A band of the page's own rows at the top of what is left of the page, scrolling both ways at the
/// given height, so that a page with many controls fits the editor and keeps room for its preview.
/// Answers the container the rows go into (a child of the page).
ZeControl* AddScrollingRows(TreeItemEditor* page, const char* id, int32_t height);

/// The stored form of a section that is an element with children and bound values: a new
/// sub-element named by the key (kept even when empty), every child into it, then the bindings.
void SaveElementWithChildren(TreeItem& section, const ZeString& outputFolder, ZeXMLElement& element);
/// Its inverse: the sub-element named by the key (none: an empty one, so every value reads its
/// default), the children from it, then the bindings.
void LoadElementWithChildren(TreeItem& section, ZeResourceLibrary& library, ZeXMLElement& element);
