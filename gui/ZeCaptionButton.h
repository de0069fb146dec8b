// ZeCaptionButton: a button item shown in the caption strip of a control, and the enable button.
#pragma once

#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"

#include <climits>
#include <cstdint>

struct ZeDocumentationContext;

/// The record of a caption item's documentation event: the owning control and the context of the
/// documentation run (not owned).
struct ZeCaptionButtonDocumentArgs
{
    int64_t code = 0;
    ZeControl* control = nullptr;
    int64_t reserved = 0;
    ZeDocumentationContext* context = nullptr;
};

/// A light button item (not a control) that a control shows in its caption: the style's caption
/// panel makes a real button for it and keeps it up to date. The item holds its caption content and
/// three state contents (shared), a bound boolean (the switched state of switch items, shared with
/// the caller when bound to an outside flag), an id (also the attribute name of its saved state),
/// a help text, eight tagged slots, its events and its options.
///
/// Ownership: the control whose `captionButtons` list holds the item owns it (`owner`); a bound
/// outside flag belongs to the caller and must outlive the item. `panelButton` points at the
/// caption panel's button while one exists (owned by the caption panel). GUI thread.
class ZeCaptionButton : public ZeEventReceiver
{
public:
    /// An item showing the content; noBackground asks for a button without background; value is the
    /// switched state (an outside flag to share, or an own value).
    ZeCaptionButton(const ZeString& id, const ZeContentPtr& content, bool noBackground, const ZeBoolBinding& value);
    ~ZeCaptionButton() override;
    ZeCaptionButton(const ZeCaptionButton&) = delete;
    ZeCaptionButton& operator=(const ZeCaptionButton&) = delete;

    /// The "Enable" switch: its value enables the target control (or, with pendingEnable, the
    /// target's pending enable bit) now and at every change. The caller owns the result until it
    /// is added to a control.
    static ZeCaptionButton* ZeCaptionButton_Enable(const ZeBoolBinding& value, ZeControl* target, bool pendingEnable,
                                                   const ZeContentPtr& content);
    /// A two-state item: shows the first state's content while the bound flag (target, or the item's
    /// own value when null) is clear and the second state's while it is set. With which 0 the first
    /// content is the first state's and the second the second's; otherwise they are swapped. The
    /// caption is empty. The caller owns the result until it is added to a control.
    static ZeCaptionButton* ZeCaptionButton_TwoState(const ZeString& id, bool* target, int32_t which,
                                                     const ZeContentPtr& first, const ZeContentPtr& second);
    /// A copy sharing the contents, with the slots copied without the owned mark and no handlers.
    static ZeCaptionButton* ZeCaptionButton_Copy(const ZeCaptionButton& source);

    /// Leaves the owner's list and deletes the item (an item without owner only deletes itself).
    void Remove();
    /// The owner, if any, repaints.
    void InvalidateOwner();
    /// Applies the value where the item puts it; the base does nothing (the enable button enables).
    virtual void Apply() {}

    bool IsSwitched() const noexcept { return *value.flag; }
    /// Sets the switched state; answers whether it changed. Runs the change event at once when it did.
    bool SetSwitched(bool state);
    void SetVisible(bool show);
    void SetEnabled(bool enable);
    void SetHelp(const ZeString& text) { help = text; }

    ZeControl* owner = nullptr;
    /// The caption panel's button made for the item (not owned), null while none exists.
    ZeControl* panelButton = nullptr;
    ZeContentPtr content;
    ZeContentPtr switchedContent;
    ZeContentPtr unswitchedContent;
    ZeContentPtr thirdContent;
    ZeBoolBinding value;
    ZeString id;
    ZeString help;
    ZeTaggedSlots<8> slots;
    /// Run at once when the switched state changes.
    ZeControlEvent ChangeEvent;
    /// Posted when the item's button is clicked.
    ZeControlEvent ClickEvent;
    /// Run at once when a mouse button goes down on the item's button.
    ZeControlEvent PressEvent;
    /// Run at once with the pointer messages of the item's button, as that button's own
    /// MessageEvent (code: the message kind, control: the button); a handler that sets the code to
    /// -1 stops the message.
    ZeControlEvent MessageEvent;
    /// Place in the caption row: items are shown by ascending position, equal positions in list order.
    int16_t position = 0;
    int32_t layoutRatioX = 0;
    /// The least width of the content area of the item's button, in style units (0: the content's own).
    int32_t minimalWidth = 0;
    int32_t maxWidth = INT_MAX;
    ZeColor colorize = ZeColor::FromRGBA(0x80, 0x80, 0x80, 0);

    bool shown = true;
    bool enabled = true;
    /// The item's help counts for the owner's help.
    bool countsHelp = true;
    /// The item keeps its own colour instead of the owner's colorize colour.
    bool keepOwnColor = false;
    /// The button is painted without background (control type 1).
    bool noBackground = false;
    /// The button's content is painted at full alpha (else 180).
    bool fullAlpha = false;
    /// The button switches the bound value on each click.
    bool switchable = false;
    /// The button is enabled only while the owner is active.
    bool requiresActive = false;
    /// The panel button shows the owner's caption content.
    bool showContent = false;
    /// The caption panel puts a spacer after the button.
    bool gap = false;
    /// When the caption row is short, the button may leave it for the row's overflow menu; it then
    /// does not widen the owner.
    bool mayOverflow = false;
    /// The button shows unswitchedContent or switchedContent by the bound value instead of content.
    bool twoState = false;
    /// The switched state is written to and read from the owner's saved state.
    bool savesState = false;
    /// Set when the switched state was changed by a loaded state.
    bool changed = false;
    /// The documentation writes a sub-section for the item.
    bool documented = true;
    /// Fired at once by the documentation writer after the item's sub-section while "Doc" is not 0,
    /// with the owning control and the run's context; builders subscribe to document the pop-up
    /// the item opens.
    ZeEvent<ZeCaptionButtonDocumentArgs> DocumentationEvent;
};
