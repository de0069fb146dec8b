// ZeControl: the base of every window and control, and the tree of controls.
#pragma once

#include "core/ZeArray.h"
#include "core/ZeColor.h"
#include "core/ZeEvent.h"
#include "core/ZeRect.h"
#include "core/ZeString.h"
#include "core/ZeTaggedSlots.h"
#include "gui/ZeForward.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ZeModule;

/// The argument record of every control event: a code or flag word, the control that fires and,
/// for pointer events, the pointer position in control coordinates.
struct ZeControlEventArgs
{
    int64_t code = 0;
    ZeControl* control = nullptr;
    ZePoint point;
};

using ZeControlEvent = ZeEvent<ZeControlEventArgs>;

/// State and option flags of a control (defaults as after construction).
struct ZeControlFlags
{
    bool isRoot : 1 = false;
    bool enabled : 1 = true;
    bool showable : 1 = true;
    bool visible : 1 = true;
    bool clipUpdated : 1 = false;
    bool layoutLive : 1 = false;
    bool inLayoutPass : 1 = false;
    bool hasNativeWindow : 1 = false;
    bool deferredUpdate : 1 = false;
    bool tabStop : 1 = true;
    bool modal : 1 = false;
    bool active : 1 = false;
    bool closeOnEscape : 1 = true;
    bool collapsable : 1 = false;
    bool collapseShrinksWindow : 1 = false;
    bool grewWindowWidth : 1 = false;
    bool grewWindowHeight : 1 = false;
    bool layoutManaged : 1 = false;
    bool layoutSaveRatioX : 1 = false;
    bool layoutSaveRatioY : 1 = false;
    bool keepOnDelete : 1 = false;
    bool stylePrepared : 1 = false;
    bool autoMinimalWidth : 1 = true;
    bool autoMinimalHeight : 1 = true;
    bool ratioFollowsMinimal : 1 = false;
    bool fixedSize : 1 = false;
    bool minimalSizeValid : 1 = false;
    bool noResizeQuery : 1 = false;
    bool shrinkWidth : 1 = false;
    bool shrinkHeight : 1 = false;
    bool sizeFollowsMinimal : 1 = true;
    bool encloseChildren : 1 = true;
    bool layoutsSizeControl : 1 = true;
    bool atPosition : 1 = false;
    bool overlay : 1 = false;
    bool windowFrameStyle : 1 = false;
    bool plastic : 1 = false;
    bool plasticAdaptSize : 1 = false;
    bool decoration : 1 = false;
    bool notCounted : 1 = false;
    bool roundHitArea : 1 = false;
    bool styleTextOption : 1 = true;
    bool captionTextOption : 1 = true;
    bool transparent : 1 = false;
    bool mouseTransparent : 1 = false;
    bool stateLook : 1 = false;
    bool showsPressed : 1 = true;
    bool highlighted : 1 = false;
    bool highlightAtPaint : 1 = false;
    bool fillBackground : 1 = false;
    bool textShadow : 1 = true;
    bool fullRepaint : 1 = false;
    bool helpKeys : 1 = true;
    bool useParentHelp : 1 = false;
    bool helpCountsForParent : 1 = true;
    bool documentChildren : 1 = true;
    bool helpFromChildren : 1 = false;
    bool showSubControlHelp : 1 = true;
    bool mainWindow : 1 = false;
    bool leftPressed : 1 = false;
    bool middlePressed : 1 = false;
    bool rightPressed : 1 = false;
    bool captionArea : 1 = false;
    bool worksInactive : 1 = false;
    bool confirmClose : 1 = false;
    bool interactive : 1 = true;
    bool childrenEnabled : 1 = true;
    bool enabledAlone : 1 = false;
    bool hovered : 1 = false;
    bool dragHeld : 1 = false;
    bool noCaptureOnClick : 1 = false;
    bool focusOnShow : 1 = false;
    bool nonBlockingModal : 1 = false;
    bool embedded : 1 = false;
    bool moving : 1 = false;
    bool shown : 1 = false;
    bool resizableWidth : 1 = true;
    bool resizableHeight : 1 = true;
    bool resizeFromTree : 1 = true;
    bool movableByBackground : 1 = true;
    bool styleCaption : 1 = true;
    bool moveToScreenCenter : 1 = true;
    bool activateOnAnyClick : 1 = false;
    bool ownerOnTop : 1 = false;
    bool closeOnDeactivate : 1 = false;
    bool showResizeGrip : 1 = true;
    bool acceptsDroppedFiles : 1 = false;
    bool autoSaveState : 1 = true;
    bool saveOnlyOnAccept : 1 = false;
    bool saveWindowPos : 1 = true;
    bool saveWindowSize : 1 = true;
    bool enableSaveState : 1 = true;
    bool saveSubControlState : 1 = true;
    bool stateApplied : 1 = false;
    bool stateHadPosition : 1 = false;
};

/// Width and height pair.
struct ZeSize
{
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const ZeSize&) const = default;
};

/// The base of every window, panel and control. A control owns its children, its layouts and its
/// id index; it does not own its parent, window, overlay control, twin or owner layout. A control
/// constructed under the module's root pseudo-control is a window of its own and is not listed
/// among the root's children; every other control is appended to its parent's children. Used on
/// the GUI thread under the GUI lock; dirty rectangles are guarded by the paint lock.
class ZeControl : public ZeEventReceiver
{
public:
    /// Tag of the root pseudo-control's constructor.
    enum class RootTag
    {
        Root
    };

    /// The module's root pseudo-control (flag `isRoot`); windows are constructed under it.
    ZeControl(RootTag, ZeModule* module) noexcept;
    /// Links the control under the parent (which must not be null; a window passes the root).
    ZeControl(ZeControl* parent, const ZeString& id);
    /// An empty spacer: control type 0, minimal client size = size, never stretched.
    static ZeControl* ZeControl_Spacer(ZeControl* parent, const ZeString& id, ZeSize size);
    ~ZeControl() override;

    ZeControl(const ZeControl&) = delete;
    ZeControl& operator=(const ZeControl&) = delete;

    /// Puts every field back to its default (the reset routine of the constructor).
    void ApplyDefaults() noexcept;

    // Tree services.
    bool IsWindow() const noexcept { return window == this; }
    void PropagateWindow() noexcept;
    int32_t CountDescendants() const noexcept;
    /// Stable sort of the children by `layer`, ascending.
    void SortChildren();
    void BuildIdIndex();
    /// The control of the subtree with the id (case-insensitive), or null.
    ZeControl* FindControl(const ZeString& id) const;
    /// Ids from the outermost ancestor down, empty ids skipped, joined with "_"; each id cut to
    /// maxLength characters when maxLength is not negative.
    ZeString GetIdPath(int32_t maxLength = -1) const;
    int32_t FindBackgroundType() const noexcept;
    void ApplyColorize() noexcept;
    void FireChangeEvent() noexcept;

    // Tree changes.
    /// Deletes the layouts and the children from start on (a child after index 0 flagged
    /// `keepOnDelete` stays); answers whether the window's focused control was deleted.
    bool DeleteChildren(int32_t start);
    /// Hands all children, the overlay control and the layouts to the target (whose own children
    /// are deleted first).
    void MoveChildrenTo(ZeControl* target, bool fullRelayout);
    /// Moves the control and its subtree under another parent, or makes it a window when null.
    void SetParent(ZeControl* newParent);
    /// Clears tab links, scroll offset, hover, capture and focus pointers and the message filters;
    /// with clearWindowFocus also the window's focused control.
    void ResetInteractionState(bool clearWindowFocus) noexcept;

    // Virtual operations with base behaviour.
    virtual void OnParentDestroying() {}
    virtual void ReleaseStyleResources() noexcept;
    virtual void AdjustMinimalSize(ZeSize&) {}
    virtual ZeSize GetContentMinimalSize() { return {}; }
    virtual int32_t ComputePlasticSize(int32_t extent, bool flag);
    virtual void AdjustRects(ZeRect&, ZeRect&) {}
    virtual void OnSizeChanged(ZeSize, ZeSize) {}
    virtual void PaintContents() {}
    virtual bool HasBuiltInHelp() const { return false; }
    virtual void OnCollapsedChanged(bool*) {}
    virtual ZePoint TransformPoint(ZePoint point) const { return point; }
    virtual int32_t GetResizingBorderSize() const { return resizingBorderSize; }

    // Sizing queries the layouts use.
    /// Bit 0: the control may grow in width; bit 1: in height.
    virtual uint8_t GetResizeFlags();
    /// A length in style units in pixels, horizontally or vertically.
    int32_t ScaleWidth(int32_t length) const noexcept;
    int32_t ScaleHeight(int32_t length) const noexcept;
    /// The plastic control's outer extent on the other axis for an outer extent on this one: axis
    /// 0 gives the height for a width, axis 1 the width for a height.
    int32_t GetPlasticExtent(int32_t axis, int32_t outerExtent);
    /// Sets this control's position and size inside the cell a layout (or its parent, for the
    /// overlay control) gives it: borders, aspect and alignment.
    void PlaceOverlayControl(ZeRect rect) noexcept;

    // Fields.
    ZeControlFlags flags;
    int8_t layer = 0;
    ZeTaggedSlots<16> propertySlots;
    ZeString id;
    ZeModule* module = nullptr;
    ZeObject* style = nullptr;
    int64_t activationTime = 0;
    ZeArray<ZeControl*> children;
    ZeControl* window = nullptr;
    ZeArray<ZeControl*> messageFilters;
    ZeControl* parent = nullptr;
    ZeControl* tabNext = nullptr;
    ZeControl* tabPrevious = nullptr;
    struct IdIndex;
    std::unique_ptr<IdIndex> idIndex;
    ZePoint position;
    ZeSize size;
    ZeSize minimalSize;
    ZeSize maximalSize{2147483647, 2147483647};
    ZeSize minimalClientSize;
    ZeSize collapsedSize;
    ZePoint scrollOffset;
    ZePoint windowPosition;
    ZeRect innerRect;
    ZeRect clientRect;
    ZeRect layoutRect;
    ZeRect clipRect;
    float plasticAspect = 1.0f;
    bool ownCollapsed = false;
    bool* collapsed = &ownCollapsed;
    bool collapsedBound = true;
    std::atomic<int32_t> sizeSyncGuard{0};
    ZeControl* collapseRingNext = nullptr;
    int32_t layoutCell = 0;
    ZePoint layoutRatio{100, 100};
    ZePoint layoutBorder;
    ZePoint effectiveBorder;
    ZeControl* overlayControl = nullptr;
    ZeArray<ZeLayout*> layouts;
    ZeLayout* ownerLayout = nullptr;
    uint8_t layoutPlacement = 1;
    ZeRect pendingDirtyRect;
    ZeRect paintRect;
    bool pendingDirty = false;
    bool paintDirty = false;
    ZeRect nativeDirtyRect;
    bool nativeDirty = false;
    ZeString caption;
    int32_t captionType = 0;
    int32_t controlType = 4;
    int32_t fontIndex = 0;
    uint8_t captionButtonSet = 31;
    ZeColor colorize = ZeColor::FromRGBA(0x80, 0x80, 0x80, 0);
    ZeString help;
    ZeControlEvent ClickEvent;
    ZeControlEvent RightClickEvent;
    ZeControlEvent MiddleClickEvent;
    ZeControlEvent PressEvent;
    ZeControlEvent DoubleClickEvent;
    ZeControlEvent RightDoubleClickEvent;
    ZeControlEvent MiddleDoubleClickEvent;
    ZeControlEvent ChangeEvent;
    ZeControlEvent StateEvent;
    ZeControlEvent NotifyEvent;
    ZeControlEvent DestroyEvent;
    ZeControlEvent MessageEvent;
    ZeControlEvent KeyEvent;
    ZeControl* focusedControl = nullptr;
    ZeControl* focusedChild = nullptr;
    ZeControl* twin = nullptr;
    ZeControl* hoverChild = nullptr;
    ZeControl* captureChild = nullptr;
    int32_t modalResult = 0;
    ZeControl* ownerWindow = nullptr;
    ZeArray<ZeControl*> ownedWindows;
    int8_t resizingBorderSize = 24;

private:
    void LeaveOwnerLayout() noexcept;
    void DeleteLayouts() noexcept;
    void SetWindowInSubtree(ZeControl* newWindow) noexcept;
};
