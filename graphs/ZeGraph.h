// ZeGraph: the base of every layer a ZeGraphEditor shows (curves, markers, envelopes, pictures).
#pragma once

#include "core/ZeColor.h"
#include "core/ZeEvent.h"
#include "core/ZeRect.h"
#include "core/text/ZeString.h"
#include "presets/ZePresetObject.h"

#include <cstdint>

class ZeControl;
class ZeDrawer;
class ZeGraphEditor;
class ZeXMLElement;
struct ZeControlMessage;

/// One layer inside a graph editor. The editor owns the axes, the plot rectangle, the view and the
/// graph list; the graph paints itself into the plot rectangle, may answer mouse and key messages
/// and may store its state with the editor's. The editor does not own its graphs: a graph that is
/// destroyed leaves its editor's list. The paint control (see kOwnPaintControl) is created and
/// owned by the editor. An attached object with storage mode 2 and the owned flag is deleted with
/// the graph. GUI thread.
class ZeGraph : public ZeEventReceiver, public ZePresetObject
{
public:
    // Flag bits.
    static constexpr uint8_t kInteractive = 0x01;
    static constexpr uint8_t kVisible = 0x02;
    static constexpr uint8_t kOwnPaintControl = 0x04;
    static constexpr uint8_t kOnTop = 0x08;
    static constexpr uint8_t kShowName = 0x10;
    static constexpr uint8_t kFollowZoomX = 0x20;
    static constexpr uint8_t kFollowZoomY = 0x40;
    static constexpr uint8_t kDefaultFlags = 0x73;

    ZeGraph() = default;
    ~ZeGraph() override;
    ZeGraph(const ZeGraph&) = delete;
    ZeGraph& operator=(const ZeGraph&) = delete;

    /// The one colour rule of graphs: the style colour of the colour index, or the custom colour
    /// when its alpha is set, with the opacity applied; never alpha 0.
    virtual ZeColor GetColor(ZeGraphEditor* editor, ZeDrawer& drawer);
    /// The full data range: 0, 1, 0, 1 in the base.
    virtual void GetRange(double& minX, double& maxX, double& minY, double& maxY);
    virtual void Paint(ZeGraphEditor& editor, ZeDrawer& drawer);
    virtual void GetMinimalSize(int32_t& width, int32_t& height, ZeGraphEditor& editor);
    /// Non-zero when handled; positions are window coordinates of the editor's window.
    virtual int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message);
    /// A cursor code, -1 for none; the point is in editor coordinates.
    virtual int32_t GetCursor(ZeGraphEditor& editor, ZePoint point);
    virtual void GetHelp(ZeXMLElement& element);
    virtual void ResetState(ZeGraphEditor& editor);
    virtual void Document(ZeGraphEditor& editor, void* record);
    /// Recomputes the data-to-pixel mapping after a plot or view change; must not paint.
    virtual void UpdateTransform(ZeGraphEditor& editor);
    virtual bool SaveState(ZeXMLElement& element);
    virtual void LoadState(ZeXMLElement& element);

    bool IsInteractive() const noexcept { return (flags & (kInteractive | kVisible)) == (kInteractive | kVisible); }
    bool IsVisible() const noexcept { return (flags & kVisible) != 0; }

    /// The editor's child control that paints this graph (owned by the editor).
    ZeControl* paintControl = nullptr;
    ZeGraphEditor* editor = nullptr;
    int32_t colorIndex = 1;
    ZeColor customColor = ZeColor::FromRGBA(255, 255, 255, 0);
    float opacity = 1.0f;
    ZeString name;
    int32_t attachedMode = 0;
    ZeObject* attachedObject = nullptr;
    bool attachedOwned = false;
    uint8_t flags = kDefaultFlags;
};
