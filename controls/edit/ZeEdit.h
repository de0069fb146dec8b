// ZeEdit and ZePasswordEdit: the one-line and multi-line text entry controls.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "drawing/ZeTimer.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>

class ZeAlphaMask;
class ZeButton;
class ZeCharacterFilter;
class ZeKeyboard;
class ZeScrollBar;

/// The framework's text entry control: one text with a cursor and a selection, a character filter
/// and a length limit for what is typed or pasted, optional word wrapping over several lines, the
/// system clipboard, a right-click menu ("Copy", "Paste", "Cut", "Clear", "Select all") and an
/// optional "Key" button that opens an on-screen keyboard in a window of its own. The caret blinks
/// on a 200 ms timer while the edit has the focus. Every user edit posts the change event; Enter in
/// a one-line edit posts `enterEvent` (or, without handlers, goes on to the window, for example to
/// its default button).
///
/// Ownership: the edit owns its text, its scroll bars and key button (children) and its keyboard
/// window; the character filter is one of the process-wide filters (never deleted). GUI thread.
class ZeEdit : public ZeControl, public ZeTimer
{
public:
    /// A line of a multi-line layout: its first character and its length, a line feed not counted.
    struct Line
    {
        int32_t start = 0;
        int32_t length = 0;
        bool operator==(const Line&) const = default;
    };

    /// Bits of `editFlags`.
    static constexpr uint8_t kWrapLines = 1;
    static constexpr uint8_t kReadOnly = 2;
    static constexpr uint8_t kMultiLine = 4;
    static constexpr uint8_t kCenterText = 8;
    static constexpr uint8_t kClipboard = 16;

    /// Values of the context menu's items.
    static constexpr int32_t kMenuCopy = 0;
    static constexpr int32_t kMenuPaste = 1;
    static constexpr int32_t kMenuCut = 2;
    static constexpr int32_t kMenuClear = 3;
    static constexpr int32_t kMenuSelectAll = 4;

    ZeEdit(ZeControl* parent, const ZeString& id, const ZeString& text, bool keyboardButton);
    /// The layout word's form: empty text, no keyboard button.
    explicit ZeEdit(ZeControl* parent);
    /// A multi-line edit that takes the free height of its layout, at least 5 lines high.
    static ZeEdit* ZeEdit_MultiLine(ZeControl* parent, const ZeString& id, const ZeString& text, bool keyboardButton);
    /// The characters of the "int" filter: "0" to "9" and "-".
    static bool IsIntegerCharacter(char16_t c) noexcept;
    ~ZeEdit() override;

    // Text, cursor and selection.
    ZeString GetText() const { return *text; }
    /// Replaces the text when it differs: cursor clamped, lines laid out, selection cleared,
    /// repainted. Fires no change event.
    void SetText(const ZeString& newText);
    /// The text, or `showChar` once per character for a one-line edit that hides its text.
    ZeString GetDisplayText() const;
    void SetCursor(int32_t position);
    int32_t GetCursor() const noexcept { return cursor; }
    /// The selected characters first..last (inclusive, clamped to the text); false without one.
    bool GetSelection(int32_t& first, int32_t& last) const noexcept;
    bool HasSelection() const noexcept { return selEnd >= 0; }
    void SetSelection(int32_t anchor, int32_t end);
    void ClearSelection();
    void ExtendSelection();
    void DeleteSelection();
    /// Puts the selected characters on the clipboard and answers whether they are there; a clipboard
    /// failure is shown in an error box.
    virtual bool CopySelection();
    /// Whether the selection may go to the clipboard (copy and cut).
    virtual bool AllowsCopy() const noexcept { return (editFlags & kClipboard) != 0; }
    /// Inserts the clipboard's text at the cursor (filtered, limited, one-line: controls as spaces).
    virtual void Paste();
    /// Inserts one character at the cursor; neither the filter nor the limit is checked.
    void InsertChar(char16_t c);
    /// The user's edit step after a change: lines, cursor visible, repaint, change event posted.
    void AfterUserEdit();

    // Settings.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const noexcept { return (editFlags & kReadOnly) != 0; }
    bool IsMultiLine() const noexcept { return (editFlags & kMultiLine) != 0; }
    void SetMultiLine(bool multiLine);
    bool WrapsLines() const noexcept { return (editFlags & kWrapLines) != 0; }
    void SetWrapLines(bool wrap);
    void SetCenterText(bool center) noexcept;
    void SetClipboardAllowed(bool allowed) noexcept;
    /// Cuts a longer text to the new maximum.
    void SetMaxLength(int32_t length);
    /// Null selects the accept-all filter.
    void SetFilter(const ZeCharacterFilter* newFilter);
    const ZeCharacterFilter* GetFilter() const noexcept { return filter; }
    void SetPlaceholder(const ZeString& text);

    // Layout, scrolling and positions (ZeEdit_Layout.cpp).
    /// Lays a multi-line text out into `lines`, then brings the scroll bars into line.
    void UpdateLines();
    void UpdateScrollBars();
    void EnsureCursorVisible();
    int32_t GetCursorLine() const noexcept;
    /// The text position nearest a point in control coordinates.
    int32_t PositionFromPoint(int32_t x, int32_t y);
    void OnScrollBarChanged(ZeControlEventArgs& args);
    void ScrollToFraction(double fraction);
    void SetScrollX(int32_t value);
    /// The rectangle the text is drawn in, from the client rectangle; the edit keeps it.
    virtual ZeRect GetTextRect(ZeRect client) const { return client; }
    /// The client rectangle passed through GetTextRect.
    ZeRect GetTextRectangle() const { return GetTextRect(clientRect); }

    // Caret and painting.
    void ShowCaret();
    void HideCaret();
    void OnCaretTimer();
    void OnTimer() override { OnCaretTimer(); }

    // The on-screen keyboard.
    /// A keyboard with id "Keyboard" under the parent, with this edit's filter and line mode, typing
    /// into this edit.
    ZeKeyboard* CreateKeyboard(ZeControl* parent);
    /// Opens the keyboard window (the "Key" button's click).
    void ShowKeyboardWindow();
    void OnKeyboardWindowClosed();
    /// Takes the source's text, cursor, selection and settings.
    void CopyFrom(const ZeEdit& source);
    /// Closes and deletes the keyboard window when one is open.
    void CloseKeyboardWindow() noexcept;

    // ZeControl operations.
    void LoadProperties(ZeXMLElement& element) override;
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return IsMultiLine() ? 3 : 1; }
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursorObject) override
    {
        (void)point;
        (void)cursorObject;
        return 3;
    }
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    /// The context menu at the pointer.
    void ShowContextMenu();
    /// Runs the context menu's item of that value.
    void RunMenuCommand(int32_t value);

    // Fields.
    ZeArray<Line> lines;
    int32_t cursor = 0;
    int32_t scrollX = 0;
    int32_t firstLine = 0;
    int32_t visibleLines = 1;
    int32_t widestLine = 0;
    bool caretOn = false;
    ZeString ownText;
    /// The text being edited (the edit's own storage).
    ZeString* text = &ownText;
    bool textTouched = true;
    int32_t selAnchor = 0;
    int32_t selEnd = -1;
    ZeScrollBar* vScrollBar = nullptr;
    ZeScrollBar* hScrollBar = nullptr;
    int32_t maxLength = 2147483647;
    const ZeCharacterFilter* filter = nullptr;
    char16_t showChar = 0;
    ZeString placeholder;
    int32_t rows = 1;
    std::unique_ptr<ZeAlphaMask> keyboardIcon;
    ZeButton* keyboardButton = nullptr;
    /// Posted with the edit as sender on Enter in a one-line edit and when the keyboard window closes.
    ZeControlEvent enterEvent;
    int32_t textColorIndex = 0;
    uint8_t editFlags = kWrapLines | kClipboard;
    /// The open keyboard window (owned), or null.
    ZeKeyboard* keyboardWindow = nullptr;
    /// The edit inside the keyboard window, or null.
    ZeEdit* keyboardEdit = nullptr;

protected:
    /// Moves the caret: with Shift the selection extends, else it is cleared; the cursor is kept in view.
    void CaretMove(int32_t position, bool shift);

private:
    void Construct(bool keyboardButton);
    int32_t OnKeyDown(ZeControlMessage& message);
    int32_t OnKeyUp(ZeControlMessage& message);
    /// Enter that the edit does not take: the base, then the window's first default button.
    int32_t OfferEnterToWindow(ZeControlMessage& message);
    void EditByKey(int32_t key);
    /// Whether the selection covers at least one character (a selection whose two ends meet, left by a
    /// click with a slight drag or by Shift moves back to the anchor, covers none).
    bool HasSelectedText() const noexcept;
    /// Whether one typed character fits within `maxLength` once the selection it replaces is gone.
    bool HasRoomForOne() const noexcept;
    void SelectWordAt(int32_t position);
    int32_t LineAtDistance(int32_t delta, bool& moved);
    /// The summed widths of count characters from start.
    int32_t WidthOf(const ZeString& s, int32_t start, int32_t count);
    /// How many of count characters from start fit within width pixels (summed widths).
    int32_t FitCount(const ZeString& s, int32_t start, int32_t count, int32_t width);
    void PaintMultiLine(ZeDrawer& drawer, ZeFont& font, const ZeString& display, ZeRect textRect, ZeColor color);
    void PaintOneLine(ZeDrawer& drawer, ZeFont& font, const ZeString& display, ZeRect textRect, ZeColor color);
};

/// An edit that shows "#" for every character until its "Show" button is switched on. It never
/// writes its text to a window-state file and never puts it on the clipboard. GUI thread.
class ZePasswordEdit : public ZeEdit
{
public:
    ZePasswordEdit(ZeControl* parent, const ZeString& id, const ZeString& text, bool keyboardButton);
    ~ZePasswordEdit() override;

    /// The "Show" button's change: plain text while switched on.
    void OnShowToggled(ZeControlEventArgs& args);
    /// Nothing: a password never goes to the clipboard.
    bool CopySelection() override { return false; }
    bool AllowsCopy() const noexcept override { return false; }
    /// Writes only the base window state, never the text.
    bool SaveState(ZeXMLElement& element) override;
    /// Reads the base window state; a stored text is ignored.
    void LoadState(ZeXMLElement& element) override;

    bool showPlain = false;
    ZeButton* showButton = nullptr;
};
