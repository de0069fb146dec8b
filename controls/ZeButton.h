// ZeButton: push, switch, radio, default and modal buttons.
#pragma once

#include "controls/ZeStatic.h"

#include <cstdint>

struct ZeControlMessage;
struct ZeDocumentationContext;

/// A documentation run's request to a button: the button and the run's context (not owned).
struct ZeButtonDocumentArgs
{
    ZeControl* control = nullptr;
    ZeDocumentationContext* context = nullptr;
};

/// The static that carries the button events: the reset event (run at once after ResetState), the
/// value event (run at once by FireValueEvent) and the documentation request (run at once by the
/// documentation pass, so that a button can have the window it opens documented). GUI thread.
class ZeButtonBase : public ZeStatic
{
public:
    ZeButtonBase(ZeControl* parent, const ZeString& id);

    void ResetState() override;
    /// Runs the value event at once with the button and the value.
    void FireValueEvent(int64_t value);
    /// Runs the documentation request at once with the button and the run's context (the argument).
    void DocumentationHook(void* argument) override;

    ZeControlEvent ResetEvent;
    ZeControlEvent ValueEvent;
    ZeEvent<ZeButtonDocumentArgs> DocumentationEvent;
};

/// The push button of every dialog and editor: shows a content, reacts to the mouse and Enter and
/// posts its click. It may be switchable (a state of its own or a bound bool), a member of a radio
/// group (a shared int holding the value of the selected member, members chained through
/// nextInGroup), a default button of its window, or a modal button whose click ends its modal
/// window with a result (1 Ok, 2 Cancel, 3 Yes, 4 No).
///
/// Ownership: the button owns its extra contents, its click event and its own bool storages; the
/// group int, the next member and bound bools belong to the caller and must outlive the button.
/// GUI thread, except the content setters (any thread).
class ZeButton : public ZeButtonBase
{
public:
    using ClickHandler = void (*)(ZeControlEventArgs&);

    ZeButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& content, ClickHandler handler = nullptr);
    /// The layout word's form: an empty content, no handler.
    explicit ZeButton(ZeControl* parent);
    /// A standard dialog button: 0 "Ok", 1 "Cancel", 2 "Close", 3 "Yes", 4 "No", 5 "Process".
    static ZeButton* ZeButton_Standard(ZeControl* parent, const ZeString& id, int32_t kind);
    /// An entry of a popup menu panel: drawn without a background, its content arranged in mode 3
    /// with a border of 20 each way, at least 64 high; a click calls the owner's menu-entry handler
    /// with value (SetClickTarget). The owner owns the button.
    static ZeButton* ZeButton_MenuItem(ZeControl* owner, const ZeString& id, const ZeContentPtr& content,
                                       int64_t value);

    /// Puts the button's own settings back to those of construction.
    void InitDefaults() noexcept;
    /// Makes the content private (a copy when shared) and centres it both ways.
    void DetachContent(ZeContentPtr& content);
    void SetSwitchedContent(const ZeContentPtr& content);
    void SetSwitchedContentNoRepaint(const ZeContentPtr& content);
    void ClearSwitchedContent();
    void SetActiveContent(const ZeContentPtr& content);
    void SetActiveContentNoRepaint(const ZeContentPtr& content);
    void SetLargeContent(const ZeContentPtr& content);
    /// A click chooses the value on the target (its OnItemChosen), as the items of a popup do. The
    /// link goes with the target.
    void SetClickTarget(ZeControl* target, int64_t value);
    /// Marks the button as a default button of its window (Enter clicks it) and makes it bold.
    void SetDefault();
    bool IsSwitched() const noexcept;
    void SetSwitched(bool state);
    void SetRadioGroup(int32_t* group);
    void SetSwitchedValue(int32_t value);
    void SetUnswitchedValue(int32_t value);
    void SetNextInGroup(ZeButton* next) noexcept { nextInGroup = next; }
    /// Shares an outside bool as the switched state (it must outlive the button).
    void BindSwitched(bool* flag) noexcept { switched = ZeBoolBinding::Outside(flag); }
    /// Binds the checked (switched) state by a holder: an outside flag becomes the bound one; a
    /// holder with a value of its own writes that value into the flag bound now; any other holder
    /// binds the button's own storage. A binding that changed is marked and the button repaints;
    /// a holder that changes nothing does nothing.
    void BindChecked(const ZeBoolBinding& holder);

    // Operations that derived buttons change.
    virtual void Click();
    /// Whether a press takes hold.
    virtual bool Press(ZePoint point);
    /// Clicks when the point (window coordinates) still lies on the button.
    virtual void Release(ZePoint point);
    virtual void EnterPress() {}
    virtual void EnterRelease() { Click(); }

    /// Mouse and Enter; answers non-zero when the message was taken.
    int32_t OnMessage(ZeControlMessage& message) override;
    /// Enter offered by the window to its default buttons; answers non-zero when taken.
    int32_t OnWindowMessage(ZeControlMessage& message);
    /// A default button is one of its window's message filters: Enter that the window's tree left
    /// unhandled reaches it, while it is shown and enabled.
    int32_t FilterWindowMessage(ZeControlMessage& message) override;
    /// Always the hand (4).
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override
    {
        (void)point;
        (void)cursor;
        return 4;
    }

    void LoadProperties(ZeXMLElement& element) override;
    void UpdateClipRect() override;
    uint8_t GetPaintState() override;
    bool PaintStandardLook(ZeDrawer& drawer) override;
    void ContentChanged(ZeContentPtr& content) override { DetachContent(content); }
    ZeContentPtr GetContent(ZeDrawer* drawer, ZeSize available) override;
    /// Writes "switched" for radio members and switchable buttons; answers whether it wrote.
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    int32_t modalValue = 0;
    ZeContentPtr switchedContent;
    ZeContentPtr activeContent;
    ZeContentPtr largeContent;
    ZeBoolBinding switched;
    ZeBoolBinding active;
    int32_t* groupValue = nullptr;
    int32_t switchedValue = 0;
    int32_t unswitchedValue = -1;
    ZeButton* nextInGroup = nullptr;
    int32_t highlightColorIndex = -1;
    ZeColor highlightColor;
    bool useHighlightColor = false;
    /// Run at once for modal buttons, else posted to the next frame tick.
    ZeControlEvent clickEvent;
    uint8_t pressedAlpha = 255;
    uint8_t highlightAlpha = 255;
    int8_t forcedBackground = -1;

    bool hasSwitchedContent = false;
    bool pressed = false;
    bool enterPressed = false;
    bool marked = false;
    bool switchable = false;
    bool toggleOnClick = true;
    bool unswitchable = false;
    bool useLargeContent = false;
    bool buttonColored = false;
    bool strongHighlight = false;
    bool isDefault = false;

private:
    void AssignExtraContent(ZeContentPtr& slot, const ZeContentPtr& content, bool repaint);
    void EndWindowModal();
    void PaintFlatHighlight(ZeDrawer& drawer);
};

/// The default buttons of a window's tree, in tree order.
ZeArray<ZeButton*> ZeGetDefaultButtons(ZeControl* window);
