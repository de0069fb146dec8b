// ZeControl: the base of every window and control, and the tree of controls.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeEvent.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "core/containers/ZeTaggedSlots.h"
#include "core/text/ZeString.h"
#include "gui/ZeForward.h"
#include "gui/windowing/ZeKeyEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ZeCaptionButton;
class ZeContentPtr;
class ZeDrawer;
class ZeFont;
class ZeLayoutGrid;
class ZeLock;
class ZeXMLElement;
class ZeValueBinding;
class ZeModule;
class ZePaintDispatch;
struct ZeControlMessage;

/// The argument record of every control event: a code or flag word, the control that fires and,
/// for pointer events, the pointer position in control coordinates.
struct ZeControlEventArgs
{
    int64_t code = 0;
    ZeControl* control = nullptr;
    ZePoint point;

    ZeControl* GetControl() const noexcept { return control; }
};

using ZeControlEvent = ZeEvent<ZeControlEventArgs>;

/// A control flag that other threads read (invalidating a control from a worker) while the GUI
/// thread writes it: an object of its own, apart from the bit-field word whose other bits the GUI
/// thread and the layout pass write at any time. Reads and writes are relaxed atomics; it reads and
/// assigns as a bool.
class ZeSharedFlag
{
public:
    explicit constexpr ZeSharedFlag(bool value) noexcept
        : m_value(value)
    {
    }
    ZeSharedFlag(const ZeSharedFlag& other) noexcept
        : m_value(other.Get())
    {
    }
    ZeSharedFlag& operator=(const ZeSharedFlag& other) noexcept { return *this = other.Get(); }
    ZeSharedFlag& operator=(bool value) noexcept
    {
        m_value.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator bool() const noexcept { return Get(); }
    bool Get() const noexcept { return m_value.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_value;
};

/// State and option flags of a control (defaults as after construction). The flags that other
/// threads read are `ZeSharedFlag`s; the rest are the GUI thread's.
struct ZeControlFlags
{
    bool isRoot : 1 = false;
    bool enabled : 1 = true;
    bool showable : 1 = true;
    ZeSharedFlag visible{true};
    bool clipUpdated : 1 = false;
    ZeSharedFlag layoutLive{false};
    bool inLayoutPass : 1 = false;
    ZeSharedFlag hasNativeWindow{false};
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
    ZeSharedFlag fullRepaint{false};
    bool helpKeys : 1 = true;
    bool useParentHelp : 1 = false;
    /// The layout took the Help button away because nothing had help yet; it gives it back once
    /// something has.
    bool helpButtonWithdrawn : 1 = false;
    bool helpCountsForParent : 1 = true;
    bool documentChildren : 1 = true;
    /// The documentation generator gives the control a section of its own; without it only its
    /// documentation hook runs (a control that repeats another one is left out of the manual).
    bool documented : 1 = true;
    bool helpFromChildren : 1 = false;
    bool showSubControlHelp : 1 = true;
    bool mainWindow : 1 = false;
    /// A window whose caption text yields to its caption buttons: it counts only a short strip of its
    /// title into its minimal width and cuts the rest when the row is short, and so do the titled
    /// pages inside it.
    bool captionTextYields : 1 = false;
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

/// A collapsed state to apply to a control: an outside flag to share (`flag` names it), a value to
/// write into the flag in use (`flag` names `value` and `valueMark` is set), or the control's own
/// flag again (`flag` names `value`, mark clear). Copying a value or own binding re-points `flag`.
struct ZeBoolBinding
{
    bool value = false;
    bool* flag = &value;
    bool valueMark = false;

    ZeBoolBinding() noexcept = default;
    ZeBoolBinding(const ZeBoolBinding& other) noexcept { *this = other; }
    ZeBoolBinding& operator=(const ZeBoolBinding& other) noexcept
    {
        value = other.value;
        valueMark = other.valueMark;
        flag = other.flag == &other.value ? &value : other.flag;
        return *this;
    }
    /// Shares the flag (not owned; it must outlive every control bound to it).
    static ZeBoolBinding Outside(bool* sharedFlag) noexcept
    {
        ZeBoolBinding b;
        b.flag = sharedFlag;
        return b;
    }
    static ZeBoolBinding Value(bool v) noexcept
    {
        ZeBoolBinding b;
        b.value = v;
        b.valueMark = true;
        return b;
    }
    static ZeBoolBinding Own() noexcept { return ZeBoolBinding(); }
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
    /// Stable sort of the children by `layer`, ascending (by CompareSortIndex).
    void SortChildren();
    /// The first control's `layer` minus the second's, widened to int: negative puts the first first.
    static int32_t CompareSortIndex(const ZeControl* first, const ZeControl* second) noexcept
    {
        return int32_t(first->layer) - int32_t(second->layer);
    }
    void BuildIdIndex();
    /// The control of the subtree with the id (case-insensitive), or null.
    ZeControl* FindControl(const ZeString& id) const;
    /// Ids from the outermost ancestor down, empty ids skipped, joined with "_"; each id cut to
    /// maxLength characters when maxLength is not negative.
    ZeString GetIdPath(int32_t maxLength = -1) const;
    int32_t FindBackgroundType() const noexcept;
    void ApplyColorize() noexcept;
    void FireChangeEvent() noexcept;
    /// Makes every change event of the source post the receiver's own change event (the receiver as
    /// sender), one frame tick later; the link goes with the receiver. Any thread.
    static void ForwardChangeEvent(ZeControl* receiver, ZeControl* source);

    // Tree changes.
    /// Deletes the layouts and the children from start on (a child after index 0 flagged
    /// `keepOnDelete` stays); answers whether the window's focused control was deleted.
    bool DeleteChildren(int32_t start);
    /// Hands all children, the overlay control and the layouts to the target (whose own children
    /// are deleted first).
    void MoveChildrenTo(ZeControl* target, bool fullRelayout);
    /// Moves the last child to index (clamped to the children), the children between moving up by
    /// one: builders insert a control made last at an earlier place of the layout order.
    void MoveLastChildTo(int32_t index);
    /// Invalidates the control whenever the event fires (a handler the control owns), for an event of any kind.
    template <class Args> void InvalidateOnEvent(ZeEvent<Args>& event)
    {
        event.AddHandler(this, [this](Args&) { Invalidate(); });
    }
    /// Posts the control's change event (code 0, the control as sender) whenever the event fires.
    void PostChangeOnEvent(ZeControlEvent& event);
    /// Moves the control and its subtree under another parent, or makes it a window when null.
    void SetParent(ZeControl* newParent);
    /// Clears tab links, scroll offset, hover, capture and focus pointers and the message filters;
    /// with clearWindowFocus also the window's focused control.
    void ResetInteractionState(bool clearWindowFocus) noexcept;

    // Virtual operations with base behaviour.
    virtual void OnParentDestroying() {}
    virtual void ReleaseStyleResources() noexcept;
    /// Recomputes `effectiveBorder` and the Help bit of `captionButtonSet`.
    virtual void UpdateBorders();
    virtual void AdjustMinimalSize(ZeSize&) {}
    /// The size the content needs for the given size; the base needs nothing.
    virtual ZeSize GetContentMinimalSize(ZeSize size)
    {
        (void)size;
        return {};
    }
    virtual uint8_t GetResizeFlags();
    /// The size of what the control shows beyond its frame (all rows of a list, all items of a
    /// menu); answers the width. The base shows nothing more: 0 by 0.
    virtual int32_t GetContentSize(int32_t& width, int32_t& height)
    {
        width = 0;
        height = 0;
        return 0;
    }
    /// Axis 0: the inner height for an inner width; axis 1: the inner width for an inner height.
    /// The base throws; a `plastic` control overrides it.
    virtual int32_t ComputePlasticSize(int32_t axis, int32_t innerExtent);
    virtual void AdjustRects(ZeRect&, ZeRect&) {}
    /// Places the control's content and computes its clip rectangle (one step of the placement pass).
    virtual void UpdateClipRect();
    virtual void OnSizeChanged(ZeSize newSize, ZeSize oldSize)
    {
        (void)newSize;
        (void)oldSize;
    }
    /// Bit 0 enabled up to the root, bit 1 focused, bit 2 hovered with a state look, bit 3 pressed.
    virtual uint8_t GetPaintState();
    /// Paints the style's look of the control; answers whether the contents are painted too.
    virtual bool PaintStandardLook(ZeDrawer& drawer);
    virtual void PaintContents(ZeDrawer& drawer) { (void)drawer; }
    /// Marks the whole clip rectangle dirty.
    virtual void Invalidate();
    /// Refreshes the control from what it shows; the base repaints.
    virtual void Actualise() { Invalidate(); }
    virtual bool HasBuiltInHelp() const { return false; }
    /// Called for each control by the documentation pass while the "Doc" setting is on; the base
    /// does nothing.
    virtual void DocumentationHook(void* argument) { (void)argument; }
    /// Returns the control and its subtree to their default state (expanded, enabled).
    virtual void ResetState();
    virtual void OnCollapsedChanged(const ZeBoolBinding&) {}
    /// Writes `help`, when not empty, as the attribute "info" of the element.
    virtual void GetHelp(ZeXMLElement& element) const;
    /// A drag over the control (point in control coordinates); the base asks the parent.
    virtual bool DragOver(ZeControl* source, const ZeString& text, ZePoint point);
    /// A drop on the control; the base hands it to the parent.
    virtual bool Drop(ZeControl* source, const ZeString& text, ZePoint point);
    /// Told on the drag source after a drop; nothing in the base.
    virtual void DragFinished(ZeControl* target, const ZeString& text, ZePoint point, bool accepted);
    /// Posts `NotifyEvent` with the control as sender.
    virtual void PostNotify();
    /// The size a window resize by the user may take, given the size the drag proposes (after the
    /// minimal and maximal size): the base keeps it; a control with a fixed aspect ratio keeps
    /// its ratio.
    virtual ZeSize ConstrainSize(ZeSize proposed) const { return proposed; }
    virtual int32_t GetResizingBorderSize() const { return resizingBorderSize; }
    /// An item of the control (a popup's button, a menu entry) was chosen; nothing in the base.
    virtual void OnItemChosen(int64_t value) { (void)value; }
    /// Dropped file paths; the base hands them to the parent.
    virtual bool AcceptFiles(const ZeArray<ZeString>& paths);

    // Style.
    /// The window's style, or null while neither the window nor the module has one.
    ZeObject* GetStyle() const noexcept;
    /// The style at the scale of the control's window (the window system's `GetScale`): the style
    /// itself, or the copy it keeps for that scale. Every style operation on the control goes
    /// through it; the style itself when no copy can be made.
    ZeObject* GetScaledStyle() const noexcept;
    /// Releases the tree's style resources, takes the style and asks for a new layout.
    void SetStyle(ZeObject* newStyle);
    /// Takes the style of the other control's window.
    void TakeStyleFrom(const ZeControl* other);
    /// `colorize`, its alpha 0 when the window system switches colorizing off for the control's kind.
    void GetColorize(ZeColor& color) const noexcept;

    // Sizing, geometry and the layout pass.
    /// The minimal-size pass over the subtree, children first.
    void ComputeMinimalSize();
    /// Recomputes the subtree's minimal sizes with the window's layout held; with grow the control
    /// then takes at least its new shown size.
    void UpdateMinimalSize(bool grow);
    void ForceMinimalSize(ZeSize newMinimalSize);
    void SetFixedSize(ZeSize fixedSize);
    void ResetSizes() noexcept;
    void ResetManagedSizes() noexcept;
    /// Searches the plastic size whose aspect is closest to the monitor's aspect times `plasticAspect`.
    void AdaptPlasticSize(int32_t& width, int32_t& height);
    /// The outer extent across for an outer extent along the axis (see ComputePlasticSize).
    int32_t GetPlasticExtent(int32_t axis, int32_t outerExtent);
    /// Sets the size and starts the relayout or repaint it needs.
    void SetSize(ZeSize newSize);
    void SyncNativeWindowSize();
    /// Both halves rounded up to the window system's size grid.
    static ZeSize SnapToSizeGrid(ZeSize value) noexcept;
    void RequestLayout();
    /// The full layout pass of a window.
    void LayoutWindow();
    void BuildTabRing() noexcept;
    void ArrangeContent();
    /// Places this control inside a cell rectangle of its parent (its borders, placement and aspect).
    void PlaceOverlayControl(ZeRect cell) noexcept;
    void UpdateClipRectsRecursive();
    /// Hit test of this control alone; the point is in window coordinates.
    bool ContainsPoint(ZePoint point) const noexcept;
    ZePoint GetPositionInParent() const noexcept;
    int32_t GetPositionInParentX() const noexcept { return GetPositionInParent().x; }
    int32_t GetPositionInParentY() const noexcept { return GetPositionInParent().y; }
    void UpdateWindowPosition() noexcept;
    /// `size`, or for a collapsed control the larger width and the collapsed height.
    ZeSize GetShownSize() const noexcept;
    /// The position in the parent and the shown size, inclusive.
    ZeRect GetLayoutRect() const noexcept;
    /// Positive shown size and `visible` on the control and every ancestor.
    bool IsShown() const noexcept;
    bool IsCollapsed() const noexcept { return *collapsed; }
    /// A length in style units converted to pixels.
    int32_t ScaleWidth(int32_t length) const noexcept;
    int32_t ScaleHeight(int32_t length) const noexcept;

    // Invalidation, repaint and paint dispatch.
    /// The global paint lock that guards every dirty rectangle (re-entrant).
    static ZeLock& GetPaintLock() noexcept;
    /// Marks an area dirty (control coordinates). Any thread; ignored for controls not shown.
    void InvalidateRect(ZeRect rect);
    /// Hands the rectangle to the window's paint strategy; false when empty or nothing changed.
    bool AddDirtyRect(ZeRect rect);
    bool MarkWholeDirty();
    /// Merges the rectangle into the control's pending rectangle; false when it lay inside it.
    static bool MergeDirtyRect(ZeControl* control, ZeRect rect) noexcept;
    void RequestRepaint();
    /// Invalidates the control at the frame timer's next tick, once however often it is asked
    /// before then (sets `deferredUpdate` meanwhile). Any thread; nothing without a GUI manager.
    void RequestDeferredUpdate();
    /// Hands a window's native dirty rectangle to the window system.
    void FlushNativeDirtyRect();
    void UpdateWindow();
    void RepaintNow();
    static void ActualiseControls(const ZeArray<ZeControl*>& controls);
    /// Paints the window's tree (the window system's paint handler calls it).
    void PerformPaintDispatch();
    /// Spreads the pending dirty rectangles down the subtree (paint lock held).
    void DistributeDirtyRects(const ZeRect* fromParent);
    void PaintTree();
    /// Slot 18, then slot 19 when it answers true and the control is not collapsed.
    void Paint(ZeDrawer& drawer);
    /// The window's paint strategy (made on first use).
    ZePaintDispatch* GetPaintDispatch();
    bool IsEnabledUpToRoot() const noexcept;

    // Layout files.
    /// Reads the attributes every control understands, then creates the element's sub-elements as
    /// children. Derived controls call this first and read their own attributes afterwards.
    virtual void LoadProperties(ZeXMLElement& element);
    /// Builds every sub-element that names a layout or control word on control; others are skipped.
    static void CreateChildren(ZeControl* control, ZeXMLElement& element, bool addToLayout);
    /// The binding named by the element's required "type" (owned by the caller); null for an unknown
    /// type. A missing "type" throws the element's own error.
    static std::unique_ptr<ZeValueBinding> CreateValueBinding(ZeXMLElement& element);

    // Visibility, collapse, captions and help.
    bool SetVisible(bool show);
    bool IsVisibleWithParents(bool includeTop) const noexcept;
    void SendHideNotification();
    static void ShowControls(const ZeArray<ZeControl*>& controls, bool show);
    static void EnableControls(const ZeArray<ZeControl*>& controls, bool enable);
    static void SetColorizeControls(const ZeArray<ZeControl*>& controls, ZeColor color) noexcept;
    void SetCollapsed(const ZeBoolBinding& binding);
    bool CanCollapse() const noexcept { return flags.collapsable && (captionButtonSet & 16) != 0; }
    /// Makes the control the overlay control (null removes it); answers the previous one.
    ZeControl* SetOverlayControl(ZeControl* control) noexcept;
    /// Leaves the owning layout, deleting that layout when asked and it is left empty.
    void DetachFromLayout(bool removeEmptyLayout);
    void SetCaption(const ZeString& text, int32_t type);
    void SetCaptionType(int32_t type);
    const ZeString& GetCaption() const noexcept { return caption; }
    /// Holds a share of the content as the caption content (made the holder's own, and marked as a
    /// caption, when it is not marked yet) and answers it.
    ZeContentPtr SetCaptionContent(const ZeContentPtr& content);
    /// The caption content, or a new one-line content of `caption` marked as a caption.
    ZeContentPtr GetCaptionContent() const;
    /// Appends the item (owned from now on) to `captionButtons`; unless it keeps its own colour it
    /// takes the control's `colorize`.
    void AddCaptionButton(ZeCaptionButton* button);
    /// The same at the index, cut to 0 .. number of items.
    void InsertCaptionButton(int32_t index, ZeCaptionButton* button);
    /// Takes the item out of the list (not deleted); throws "Index out of range." when it is not there.
    void RemoveCaptionButton(ZeCaptionButton* button);
    void DeleteCaptionButtons() noexcept;
    /// Whether the point (control coordinates) lies in the caption strip the style draws, or
    /// without a caption in the top border.
    bool IsPointInCaption(ZePoint point) const;
    void SetFont(int32_t index) noexcept { fontIndex = index; }
    /// The style's font of `fontIndex` for the control in its paint state; null without a style.
    ZeFont* GetFont();
    /// The style's colour of the index for the control in its paint state; black without a style.
    ZeColor GetColor(int32_t index);
    void SetHelp(const ZeString& text);
    void AppendHelp(const ZeString& text);
    bool HasHelp(bool ownQuery) const;
    bool UpdateHelpButton();
    /// Opens the help window over this control's top-level window for the control (null: this
    /// one); asked is true when the user asked through a Help button, so that a control without
    /// help gets an explicit answer.
    void ShowHelpWindow(bool asked, ZeControl* control);

    // Helpers that put children into layouts.
    /// One new line layout (0 horizontal, 1 vertical) taking every child from start on that is in
    /// no layout and is not the overlay control.
    void AddLineLayoutForChildren(int32_t start, int32_t direction);
    /// A new top side layout of its own for every child from start on that is in no layout and is
    /// not the overlay control.
    void AddTopLayoutsForChildren(int32_t start);
    /// Puts the children from start on into the cells of the grid's last row, column by column,
    /// going on in a new row when the row is full; a control already in a cell is detached. Without
    /// a grid a new one of the given columns is made. Answers the grid.
    ZeLayoutGrid* AddChildrenToGridRow(int32_t start, int32_t columns, ZeLayoutGrid* grid);

    /// Restores `styleTextOption` when it ends.
    class StyleTextOptionGuard
    {
    public:
        explicit StyleTextOptionGuard(ZeControl* control) noexcept
            : m_control(control)
            , m_saved(control ? control->flags.styleTextOption : false)
        {
        }
        ~StyleTextOptionGuard()
        {
            if (m_control)
                m_control->flags.styleTextOption = m_saved;
        }
        StyleTextOptionGuard(const StyleTextOptionGuard&) = delete;
        StyleTextOptionGuard& operator=(const StyleTextOptionGuard&) = delete;

    private:
        ZeControl* m_control;
        bool m_saved;
    };
    /// Restores `colorize` when it ends.
    class ColorizeGuard
    {
    public:
        explicit ColorizeGuard(ZeControl& control) noexcept
            : m_control(control)
            , m_saved(control.colorize)
        {
        }
        ~ColorizeGuard() { m_control.colorize = m_saved; }
        ColorizeGuard(const ColorizeGuard&) = delete;
        ColorizeGuard& operator=(const ColorizeGuard&) = delete;

    private:
        ZeControl& m_control;
        ZeColor m_saved;
    };

    // Input routing (ZeControl_Input.cpp): messages, focus and tab ring, hover, capture, cursor.
    /// Routes the message into the subtree; non-zero when handled.
    int32_t RouteMessage(ZeControlMessage& message);
    /// Routes to the receiver, pointer positions converted from the sender's coordinates.
    static int32_t ForwardMessage(ZeControl* sender, ZeControl* receiver, ZeControlMessage& message);
    /// A touch contact's message for the control hit at contact start.
    int32_t DeliverPointerMessage(ZeControlMessage& message, bool singlePointer);
    /// Appends the control to its window's message filters.
    void AddMessageFilter();
    /// The default state update before the control's own handler.
    void UpdateMouseState(ZeControlMessage& message);
    /// The release and click events after the handler; answers the handler's answer.
    int32_t FireMouseEvents(const ZeControlMessage& message, int32_t answer);
    /// Sees each message at this level before the children do.
    virtual int32_t PreviewMessage(ZeControl* hitChild, ZeControlMessage& message);
    /// A message the tree left unhandled, on the window's filters and the window.
    virtual int32_t FilterWindowMessage(ZeControlMessage& message);
    /// The control's own handler.
    virtual int32_t OnMessage(ZeControlMessage& message);
    /// Asked before the window closes; false keeps it open. With `confirmClose` the base asks the
    /// user and agrees only to Yes.
    virtual bool QueryClose();
    /// The hit-test code at a point (control coordinates); an override may supply its own cursor
    /// object (not owned) through cursor. -1 asks the next sibling underneath.
    virtual int32_t GetHitTestCode(ZePoint point, ZeObject** cursor);
    /// Child search by a point in window coordinates; filter requires enabled, interactive controls.
    ZeControl* FindChildAt(ZePoint point, bool filter) const noexcept;
    ZeControl* FindDeepestChildAt(ZePoint point, bool filter) noexcept;
    ZeControl* FindNextSiblingAt(ZePoint point, bool filter) const noexcept;
    void SetEnabled(bool enable);
    bool CanTakeFocus() const;
    void SetFocus();
    bool IsFocused() const noexcept { return window && window->focusedControl == this; }
    bool HasFocus() const noexcept;
    ZeControl* GetNextTabStop() const;
    ZeControl* GetPreviousTabStop() const;
    void FocusNextTabStop();
    void FocusPreviousTabStop();
    void FocusSelfOrNext();
    void ClearFocusAndHover();
    void UpdateHover(ZePoint point, ZeControl* hitChild);
    void OnMouseEnter();
    void OnMouseLeave();
    void SetHoverChild(ZeControl* child);
    void SetCapture();
    void ReleaseCapture();
    void ReleaseCaptureChain();
    bool HoldsCapture() const noexcept;
    void OnCaptureLost();
    /// Chooses and shows the cursor for a point in control coordinates.
    void SetCursorAt(ZePoint point);
    void UpdateCursor();
    /// Bit 0 left, 1 right, 2 top, 3 bottom: the window edges a press at the point would resize.
    uint8_t GetResizeEdges(ZePoint point);
    ZePoint GetCursorPosition() const;
    ZePoint GetCursorPositionInWindow() const;
    ZePoint GetCursorPositionInControl() const;
    ZePoint GetScreenOrigin() const;
    /// Moves the pointer to the point (control coordinates); answers where it is, or the fallback.
    ZePoint SetCursorPosition(ZePoint point, ZePoint fallback, bool suppress);
    uint8_t GetModifierKeys() const;

    // Top-level windows (ZeControl_Window.cpp): show, activate, modal runs, close, user drags.
    /// Turns a control without parent into a top-level window owned by owner's window (none for
    /// null) with the caption, and gives it a native window when a window system is current.
    void InitializeAsWindow(ZeControl* owner, const ZeString& captionText);
    /// Joins the owner's owned windows (leaving the previous owner's) and takes its style; null
    /// leaves the window without owner.
    void SetOwnerWindow(ZeControl* owner);
    /// Places the native window inside a foreign native window of a host (its id on the display),
    /// as the host's child at 0, 0, or (0) makes it a free top-level window again; `embedded`
    /// follows. A host window the system refuses (one that does not exist) changes nothing.
    /// Nothing without a native window.
    void SetHostWindow(ZeNativeWindowId hostWindow);
    /// Whether the host keeps the keyboard and the activation: the window sits in a host's window
    /// (or was made for one) and the setting "EnablePluginKeyboardInput" is off.
    bool HostKeepsInput() const noexcept;
    void ShowWindow();
    virtual void HideWindow();
    /// Hides the window if it is a window still shown, while it is whole, so that it saves its state
    /// file as a closed one does (a window's destructor saves nothing): what an owner calls before it
    /// deletes a tool window. A failure leaves it as it is.
    void HideShownWindow() noexcept;
    void ActivateWindow();
    bool AcceptsInput();
    bool IsNativeWindowVisible() const;
    ZeControl* FindVisibleModalChild() const;
    /// The window that takes input in place of this one (itself when it accepts input).
    ZeControl* FindInputWindow();
    ZeControl* FindDeepestModalChild();
    /// Runs the window modally; answers its modal result (2 without a native window).
    virtual int32_t RunModal();
    virtual void ShowModalNonBlocking();
    void EndModal(int32_t result);
    void CloseWindow();
    void CloseAndNotify();
    /// Closes the window when QueryClose agrees; answers whether it closed.
    bool CloseIfAllowed();
    virtual void BeginWindowDrag(ZePoint point, uint8_t edges);
    void BeginWindowMove(ZePoint point);
    void BeginResizeFromCorner();
    bool TrackWindowDrag(ZePoint point);
    bool EndWindowDrag(ZePoint point);
    void CancelWindowDrag() noexcept;
    ZeRect ComputeResizeRect(ZePoint point);
    bool IsWindowDragging() const noexcept { return flags.moving || resizeEdges != 0; }
    ZeRect GetWindowRect() const noexcept;
    void SetWindowRect(ZeRect rect);
    /// A window takes the top-left corner of its native window's rectangle, as the desktop has it
    /// now, as its `position`; with alsoSize also its size (at least `minimalSize`; the collapsed
    /// size while collapsed), and is then laid out again. Nothing without a native window or when
    /// the window system does not know the rectangle.
    void TakeNativeGeometry(bool alsoSize);
    /// The native window was resized to the client size by the system.
    void OnNativeResize(ZeSize clientSize);
    /// The window's display scale changed from oldScale to newScale: the window is rescaled.
    void OnScaleChanged(double oldScale, double newScale);
    /// Redraws the window for another display scale: focus and hover end, the style resources are
    /// released, the shown size is multiplied by newScale / oldScale (truncated), the position is
    /// taken from the native window, and the window is laid out again; `OnSizeChanged` follows.
    void RescaleWindow(double oldScale, double newScale);
    void MoveWindowTo(ZePoint point);
    void MoveNativeWindow(ZePoint point);
    void CenterOnScreen();
    /// Lays the window out and moves it just below the anchor control, centred on it and kept inside
    /// the work area; the placement is not remembered ("movetoscreencenter" and "savewindowpos" off).
    void PlaceBelow(const ZeControl* anchor);
    bool IsResizable(bool both) const noexcept;
    bool IsMovable() const noexcept { return flags.movableByBackground && !flags.embedded; }
    void MaximizeWindow();
    void RestoreWindow();
    void MinimizeWindow();
    bool CanMinimize() const noexcept;
    void ToggleMaximized();
    bool IsMaximized() const;
    bool IsMinimized() const;
    void ShowHelpMenu();
    void ProcessMessages();
    /// Runs the pump once with this control's window as the only one that takes input: pointer
    /// input for every other window is dropped meanwhile (a long operation keeps its own window
    /// responsive without letting the user start something elsewhere).
    void FlushMessagesOfThisWindow();
    /// Keeps the program answering while it waits: until the time has passed, runs the message pump
    /// once, then the global event queue, then sleeps 10 ms. GUI thread.
    void WaitWithMessages(int32_t milliseconds);

    // Window and control state (ZeControl_State.cpp).
    /// Writes the control's state into the element; true when anything of weight was written.
    virtual bool SaveState(ZeXMLElement& element);
    /// Applies a state written by SaveState.
    virtual void LoadState(ZeXMLElement& element);
    /// Run in place of LoadState when a state has no entry for the control.
    virtual void LoadDefaultState();
    /// Names a new preset as every preset object does (false when the user cancels) and writes the
    /// control's state, sub-controls included, into its sub-element "state".
    virtual bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parentWindow, bool alreadyNamed,
                            const ZeString& proposedName);
    /// Applies the preset's "state" (an empty one when missing) without touching the window's
    /// geometry or the control's collapsed state; true.
    virtual bool LoadPreset(ZeXMLElement& preset);
    /// The full path of the window's state file; throws for an id that cannot name one.
    ZeString GetStateFilePath() const;
    /// Writes the state file; answers true when writing failed. Never throws.
    bool SaveStateFile();
    /// Reads and applies the state file: 0 when applied, 1 without a file or when it failed.
    int32_t LoadStateFile();

    // Drag and drop between controls (ZeControl_DragDrop.cpp).
    /// Starts a drag of the text from the source (replacing a pending one).
    static void StartDragDrop(ZeControl* source, const ZeString& text);
    /// Ends the pending drag over this control (point in control coordinates).
    void FinishDragDrop(ZePoint point);
    /// Files dropped on the window: the control under the pointer, or the nearest ancestor that
    /// asked for files, takes them; answers whether they were taken.
    bool OnDropFiles(const ZeArray<ZeString>& paths);
    /// Asks for dropped files; setting also sets the window's flag.
    void SetAcceptsDroppedFiles(bool accept);
    /// Sets the window's flag when a control of the subtree asks for files; answers whether one does.
    bool PropagateAcceptFiles();
    /// Drags a file out of the program; the left press ends in any case.
    void StartFileDragDrop(const ZeString& path);
    /// Clears the left press, releases the capture and updates the control.
    void EndPress();

    /// When set, the only window that takes user input.
    static ZeControl* s_inputWindow;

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
    /// The size last applied to the native window (0 x 0 before the first): a window that grows
    /// past it is kept on its screen.
    ZeSize syncedSize;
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
    std::unique_ptr<ZeContentPtr> captionContent;
    int32_t controlType = 4;
    int32_t fontIndex = 0;
    uint8_t captionButtonSet = 31;
    /// Owned items shown in the caption.
    ZeArray<ZeCaptionButton*> captionButtons;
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
    ZeKeyEvent KeyEvent;
    /// The label ZeControlBuilder::AddWithLabel put before this control (a sibling); null without one or
    /// once it is deleted.
    ZeControl* label = nullptr;
    /// The sibling whose `label` this control is; null when it labels none (or that one is deleted).
    ZeControl* labelled = nullptr;
    ZeControl* focusedControl = nullptr;
    ZeControl* focusedChild = nullptr;
    ZeControl* twin = nullptr;
    ZeControl* hoverChild = nullptr;
    ZeControl* captureChild = nullptr;
    int32_t modalResult = 0;
    ZeControl* ownerWindow = nullptr;
    ZeArray<ZeControl*> ownedWindows;
    int8_t resizingBorderSize = 24;
    /// The window drag: edges being resized (bit 0 left, 1 right, 2 top, 3 bottom), the anchor
    /// (the press point for a move, the new top-left during a resize) and the new size.
    uint8_t resizeEdges = 0;
    ZePoint dragAnchor;
    ZeSize dragSize;
    std::unique_ptr<ZePaintDispatch> paintDispatch;

private:
    void ForgetInputLinks() noexcept;
    /// For a window that goes: its owned windows lose their owner and leave the screen (closing
    /// what they own, a modal one ending with result 2).
    void EndOwnedWindows();
    /// Clears the hover, capture and focus pointers that lead into the control's subtree.
    void ForgetHiddenInputLinks();
    void LoadWindowGeometry(ZeXMLElement& element);
    void LeaveOwnerLayout() noexcept;
    void DeleteLayouts() noexcept;
    void SetWindowInSubtree(ZeControl* newWindow) noexcept;
    void ShowWithoutClosingOnDeactivate();
};
