// ZeValueControl: the base of the controls that show and edit a bound value, and ZeDragValueControl,
// the drag, wheel and key model of knobs, value buttons and vertical sliders.
#pragma once

#include "controls/ZeStatic.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZeValueBinding;
template <typename T> struct ZeValueRef;
struct ZeStandardLookRequest;

/// Option bits of a value control (defaults as after construction).
struct ZeValueControlFlags
{
    bool horizontal : 1 = true;       ///< the value bar grows from the left, else from the bottom
    bool ownsBinding : 1 = false;     ///< the control deletes `binding`
    bool ownsMaxBinding : 1 = false;  ///< the control deletes `maxBinding`
    bool choiceMenu : 1 = true;       ///< a click may open the menu of the binding's choices
    bool textEntry : 1 = true;        ///< the value may be typed (Shift-click, double-click)
    bool styleTemplates : 1 = true;   ///< the style may paint the control with its template images
    bool keepOrder : 1 = false;       ///< value and maximum are never exchanged
    bool choicePopup : 1 = true;      ///< long choice lists open as a popup grid
    bool defaultMenu : 1 = true;      ///< a plain right click shows the "Default value"/"Help" menu
    bool styleValueColors : 1 = true; ///< the value text takes its alpha and colour from the style
};

class ZeCharacterFilter;
class ZeValueControl;

/// Replacements of the value controls' menus and text entry for tests, so that nothing waits on a
/// screen. Empty members (the normal case) leave the controls to open their `ZeMenu`, popup or edit
/// dialog.
struct ZeValueControlHooks
{
    /// Shows the default menu; answers the chosen item value (1 "Default value", 2 "Help") or 0.
    std::function<int32_t(ZeControl& control, bool withHelp)> showDefaultMenu;
    /// Asks for a text (prompt as the title, the current text to edit); answers false when cancelled.
    std::function<bool(ZeControl& control, const ZeString& dialogId, const ZeString& prompt, ZeString& text)> enterText;
    /// Shows the menu of the binding's choices; answers the chosen index or -1.
    std::function<int32_t(ZeControl& control, ZeValueBinding& binding)> showChoices;
};

/// The process-wide hooks of the value controls (GUI thread).
ZeValueControlHooks& ZeGetValueControlHooks() noexcept;

/// What a value control asks of the dialog in which the user types its value.
struct ZeValueTextRequest
{
    ZeValueControl* control = nullptr;         ///< the owner; the dialog opens just below it
    ZeString dialogId;                         ///< "ValueByText" (the value) or "EditDialog" (the maximum)
    ZeString prompt;                           ///< the dialog's title
    ZeString text;                             ///< the value text to edit
    const ZeCharacterFilter* filter = nullptr; ///< the binding's character filter
    bool maximum = false;                      ///< the maximum of a range is asked for
};

/// Builds the one-line edit dialog (with Cancel, not yet shown) for a request, so that its acceptance
/// calls `request.control->AcceptValueText(request.maximum, text)`; answers the dialog or null. The
/// value control owns the dialog: it shows it, closes and deletes it when replaced and with itself.
using ZeValueTextDialogFactory = ZeControl* (*)(const ZeValueTextRequest& request);

/// A static whose content is the text of a bound value (`ZeValueBinding`), with an optional second
/// binding for the maximum of a range. It refreshes its content from the bindings before every
/// measurement and paint, paints an optional value bar, keeps the value in the window state and
/// offers the default menu and the text entry.
///
/// Ownership: a binding whose ownership bit is set (`valueFlags.ownsBinding`, `ownsMaxBinding`) is
/// deleted by the control when replaced and with the control; others belong to the caller and must
/// outlive it. GUI thread. A missing binding makes every value operation a no-op.
class ZeValueControl : public ZeStatic
{
public:
    ZeValueControl(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding,
                   ZeValueBinding* maxBinding, bool ownsMaxBinding);
    ~ZeValueControl() override;

    // Operations of the value controls.
    virtual void SetValueBinding(ZeValueBinding* newBinding, bool owns);
    /// The content that names the value; an empty one-line text here.
    virtual ZeContentPtr GetNameContent();
    /// The label's text when the control has a non-empty label, else the name content's text.
    virtual ZeString GetValueName(bool which);

    void SetMaxBinding(ZeValueBinding* newBinding, bool owns);
    /// Points a floating-point value binding as the record asks (ZeValueBindingNumeric::BindTarget)
    /// and shows the value; nothing for another binding or none.
    void BindTarget(const ZeValueRef<double>& record);
    /// Rebuilds the value content from the bindings (exchanging value and maximum when needed).
    void UpdateFromBinding();
    /// Steps the value (which false) or the maximum by binding units, then the change step;
    /// answers whether the value changed.
    bool StepValue(int32_t steps, bool which);
    /// Clamps the position to 0..1 and sets it, then the change step.
    void SetNormalizedValue(double position, bool which);
    /// The chosen binding's position; 0.5 without it.
    double GetNormalizedValue(bool which);
    /// start: records the tap start; otherwise applies a pending tap to the chosen binding.
    void Tap(bool start, bool which);
    /// A right click: the default menu, or the default value (Ctrl alone, or a call without message).
    bool OnRightClick(const ZeControlMessage* message);
    void ShowDefaultMenu();
    /// Run at once when the default menu is about to open, with code 4 (the right-click gesture):
    /// an owner with a menu of its own for the control (a plug-in's parameter menu) shows it and
    /// sets the code to -1, and the default menu stays closed.
    ZeControlEvent MenuEvent;
    /// Asks for the value (which false) or the maximum as text (the edit dialog, without blocking);
    /// the accepted text is applied by AcceptValueText.
    void EnterValueByText(bool which);
    /// Applies a typed text to the value (which false) or the maximum: text the binding cannot read
    /// leaves it as it was; the change event fires in any case.
    void AcceptValueText(bool which, const ZeString& text);
    /// Steps through the binding's choices, wrapping around at both ends.
    void StepChoice(int32_t steps);
    /// Opens the binding's choices as a menu, a button grid or a grouped popup.
    void ShowMenu();
    /// Selects a choice picked in the menu or popup (an index below 0 is ignored).
    void SelectChoiceFromMenu(int32_t index);
    /// The edit dialog of the text entry that is open (owned), or null.
    ZeControl* GetEditDialog() const noexcept { return m_editDialog; }
    /// Registers the edit dialog the text entry uses (null: no text entry).
    static void SetTextDialogFactory(ZeValueTextDialogFactory factory) noexcept { s_textDialogFactory = factory; }
    /// Clears the left-press state.
    void ClearPressed() noexcept { flags.leftPressed = false; }
    /// The chosen binding (which: the maximum), or null.
    ZeValueBinding* GetBinding(bool which) const noexcept { return which ? maxBinding : binding; }
    /// Fills what the style needs to paint the control's value (tracker values, knob value and texts).
    virtual void FillLookRequest(ZeStandardLookRequest& request);

    void LoadProperties(ZeXMLElement& element) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    void Actualise() override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;
    void LoadDefaultState() override;

    /// The shared tap start in milliseconds (0: none pending).
    static uint32_t s_tapStart;
    /// The millisecond clock of the time taps (the monotonic clock; tests replace it).
    static uint32_t (*s_clock)() noexcept;

    ZeValueBinding* binding = nullptr;
    ZeValueBinding* maxBinding = nullptr;
    ZeValueControlFlags valueFlags;
    int16_t valueBar = 0;
    uint8_t valueAlpha = 255;
    int32_t valueAlphaIndex = -1;
    int32_t valueColorIndex = -1;

protected:
    /// Refreshes the control after a change made from the user interface: Actualise when the
    /// binding changed, then the change event at once.
    void ChangeStep(bool changed);
    /// Applies a pending tap to the binding.
    void ApplyTap(ZeValueBinding* target);
    /// The keys of every value control: Escape and Backspace write restorePosition into restoreTarget
    /// while a drag runs; Home, End and the arrows step the chosen binding. False for other keys
    /// (and for Escape without a drag): the caller passes them on.
    bool OnValueKey(const ZeControlMessage& message, bool which, bool dragRunning, ZeValueBinding* restoreTarget,
                    double restorePosition);
    /// The message's point in control coordinates.
    ZePoint ToControl(const ZeControlMessage& message) const noexcept;
    /// The window system's scale of the control's window (1 without one).
    double GetWindowScale() const;
    /// The style's value-text rectangle of the tracker element (vertical: the vertical slider's);
    /// empty without a style or without style templates.
    ZeRect GetTrackerTextRect(bool vertical);
    /// Paints the value content into the rectangle (the whole control when it is empty).
    void PaintValueTextIn(ZeDrawer& drawer, ZeRect textRect);
    /// The edit gesture: opening runs `NotifyEvent` at once with code 0 (press), closing with code 3
    /// (release), each only when the gesture is not in that state already, so an owner sees one
    /// press and one release around the changes of a drag (a plug-in turns them into the host's
    /// begin-edit and end-edit).
    void AnnounceGesture(bool open);

private:
    void ReplaceBinding(ZeValueBinding*& slot, ZeValueBinding* next, bool owns, bool ownedBit);
    void ApplyValueColors(ZeContent& content);
    void CloseEditDialog() noexcept;

    ZeControl* m_editDialog = nullptr;
    bool m_gestureOpen = false;
    static ZeValueTextDialogFactory s_textDialogFactory;
};

/// The drag, wheel, key and tap model shared by knobs, value buttons and vertical sliders: a
/// vertical drag (or horizontal with `horizontalDrag`) steps the binding by units, 4 per pixel at
/// scale 1; continuous bindings move 4 times as fast without Ctrl or the middle button. A drag is
/// an edit gesture (AnnounceGesture): press when it starts, release when it ends in any way.
class ZeDragValueControl : public ZeValueControl
{
public:
    ZeDragValueControl(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding);

    /// Whether a press at the point (control coordinates) is meant for text entry; false here.
    virtual bool IsOnTextArea(ZePoint point);
    virtual void EndDrag() noexcept { dragging = false; }

    void SetValueBinding(ZeValueBinding* newBinding, bool owns) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    void LoadProperties(ZeXMLElement& element) override;

    /// The drag units of one binding step: 1000 / the choice count, at least 1; 1 when continuous.
    static int32_t ComputeUnitsPerStep(ZeValueBinding* binding);

    ZePoint lastPoint;
    ZePoint pressPoint;
    int32_t unitsPerStep = 1;
    int32_t dragRemainder = 0;
    double dragStartValue = 0.0;
    bool dragging = false;
    bool clickOpensChoices = false;
    bool clickStepsChoices = false;
    bool halfCoarse = false;
    bool horizontalDrag = false;

private:
    void StartDrag(ZePoint point);
    void DragStep(const ZeControlMessage& message);
    bool ShowsChoiceMenu();
    void OpenChoicesOrText();

    bool m_middleDrag = false;
};
