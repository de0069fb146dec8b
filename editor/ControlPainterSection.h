// ControlPainterSection: how one kind of control is painted in its seven interaction states (one
// painter per state, per-state alpha values and optional geometry), its page and stored form.
#pragma once

#include "editor/TreeItem.h"

#include <cstdint>
#include <memory>

class PainterSection;
class ZePanel;
class ZePresetManager;
class ZeValueBindingInt;

/// The control painter page ("Control painter"): the seven state painters as tree children ("Normal"
/// always takes part, the others only when ticked), the "Alpha values" panel with its "enablealpha"
/// switch and, with show geometry, the border, content-offset and layout-border knobs and "Invert
/// colors when clicked". Two preset lists: the whole control painter ("ZeVellumar_ZeControlPainter",
/// "zecontrolpainter") and the alpha values alone ("ZeVellumar_Alpha", "zepainteralphavalues").
///
/// Ownership: the section owns its bindings, its state painters (as tree children) and its preset
/// managers; the page and its controls belong to the editor window. GUI thread. Save passes the
/// image export's ZeExceptions on.
class ControlPainterSection : public TreeItem
{
public:
    static constexpr int32_t kStateCount = 7;
    static constexpr int32_t kGeometryCount = 6;

    struct StateRow
    {
        const char* key;
        const char* label;
        const char* alphaKey;
    };
    /// "normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled".
    static const StateRow kStates[kStateCount];

    struct GeometryRow
    {
        const char* key;
        const char* label;
        int32_t minimum;
        int32_t maximum;
        int32_t defaultValue;
    };
    /// "borderx", "bordery", "contentoffsetx", "contentoffsety", "deflayoutborderx", "deflayoutbordery".
    static const GeometryRow kGeometry[kGeometryCount];
    enum Geometry : int32_t
    {
        BorderX,
        BorderY,
        ContentOffsetX,
        ContentOffsetY,
        DefLayoutBorderX,
        DefLayoutBorderY
    };

    /// Paints a control painter page's preview into the rectangle and answers what is left of it.
    using PreviewPainter = ZeRect (*)(ControlPainterSection& section, TreeItemEditor& page, ZeDrawer& drawer,
                                      ZeRect rect);
    /// Installs the preview of the control painter pages (null: no preview); answers the old one.
    static PreviewPainter SetPreviewPainter(PreviewPainter painter) noexcept;

    ControlPainterSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                          bool showGeometry);
    ~ControlPainterSection() override;

    /// Asks the editor window for a repaint.
    void OnValuesChanged() override;
    ZeRect PaintPreview(TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect) override;

    /// A new sub-element named by the key with SaveBody's content; dropped when empty.
    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    /// The sub-element named by the key through LoadBody (a missing one reads as all defaults).
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;
    /// The horizontal form of the scroll bar: SaveBody, then every taking-part painter turned.
    virtual void SaveTransposed(const ZeString& outputFolder, ZeXMLElement& element);

    /// The bound values, the alpha values while switched on, the taking-part painters and "invertclicked".
    void SaveBody(const ZeString& outputFolder, ZeXMLElement& element);
    /// SaveBody into the element, then each taking-part painter's horizontal form over its element.
    void SaveTransposedBody(const ZeString& outputFolder, ZeXMLElement& element);
    /// The inverse of SaveBody; switches the alpha values on and ticks the painters that have an element.
    void LoadBody(ZeResourceLibrary& library, ZeXMLElement& element);

    /// Gives the six other states the settings of "Normal" and ticks them; repaints.
    void DistributeNormal();

    /// The painter of the state (0 "normal" ... 6 "disabled").
    PainterSection& GetStatePainter(int32_t state) const { return *statePages[state]; }
    /// Appends the state's painter (owned from now on) as the last child, linked behind the last
    /// one, and as the next of the state sections.
    PainterSection* AddStateSection(PainterSection* state);
    int32_t GetStateSectionCount() const noexcept { return m_stateSectionCount; }
    /// True when the state has its own painter ("Normal" always; the others when ticked).
    bool HasOwnPainter(int32_t state) const;
    /// The alpha the state paints with: its alpha value while "enablealpha" is on, else 255.
    uint8_t GetPaintAlpha(int32_t state) const noexcept;
    int32_t GetGeometry(Geometry which) const noexcept { return geometry[which]; }

    /// The seven alpha bindings, apart from `bindings` so that they are written only while switched on.
    ZeArray<ZeValueBinding*> alphaValueList;
    bool enableAlpha = false;
    int32_t alphaValues[kStateCount] = {255, 255, 255, 255, 255, 255, 255};
    int32_t geometry[kGeometryCount] = {2, 2, 0, 0, 0, 0};
    /// "Invert colors when clicked" (0 or 1).
    uint8_t invertClicked = 0;
    bool showGeometry;
    PainterSection* statePages[kStateCount] = {};
    int32_t m_stateSectionCount = 0;
    std::unique_ptr<ZePresetManager> presets;
    std::unique_ptr<ZePresetManager> alphaPresets;
    ZePanel* alphaPanel = nullptr;

protected:
    /// The page: the preset bar, "Distribute normal", the geometry knobs and the alpha values.
    void BuildPage(ZeControl* editorWindow) override;

private:
    /// Both preset lists with their files, their dialogs over window.
    void SetupPresets(ZeControl* window);
    class AlphaPresetObject;

    ZeControl* m_editorWindow;
    std::unique_ptr<ZeValueBindingInt> m_alphaBindings[kStateCount];
    std::unique_ptr<ZeValueBindingInt> m_geometryBindings[kGeometryCount];
    std::unique_ptr<AlphaPresetObject> m_alphaPresetObject;
    /// The "Distribute normal" caption button's own flag (not saved).
    bool m_distributeFlag = false;
};
