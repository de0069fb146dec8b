// ZeEdit: construction, properties, the text and selection model, editing, input, menu, help and state.
#include "controls/edit/ZeEdit.h"

#include "controls/ZeButton.h"
#include "controls/ZeStandardControls_Internal.h"
#include "controls/edit/ZeKeyboard.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZeScrollBar.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/text/search/ZeCharacterFilter.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeAlphaMask.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>

// [SECTION] Index
// Construction, properties, text model, editing, input, context menu, help, window state.

namespace
{
using ze::detail::FindAttribute;

constexpr int32_t kPasteLimit = 65536;

bool CtrlOnly(uint8_t modifiers) noexcept
{
    return (modifiers & kModifierControl) != 0 && (modifiers & (kModifierAlt | kModifierShift)) == 0;
}

// Letters and digits, accented letters by their base letter.
bool IsWordChar(char16_t c) noexcept
{
    const char16_t b = FoldDiacritic(c);
    return (b >= u'a' && b <= u'z') || (b >= u'A' && b <= u'Z') || (b >= u'0' && b <= u'9');
}

// The keyboard button's icon: a small keyboard outline with a row of keys, 16 x 12.
void DrawKeyboardIcon(ZeAlphaMask& mask)
{
    mask.SetSize(16, 12);
    mask.Fill(0);
    const uint8_t on = 255;
    mask.AddLine(ZePointD{0.5, 1.5}, ZePointD{15.5, 1.5}, on);
    mask.AddLine(ZePointD{0.5, 10.5}, ZePointD{15.5, 10.5}, on);
    mask.AddLine(ZePointD{0.5, 1.5}, ZePointD{0.5, 10.5}, on);
    mask.AddLine(ZePointD{15.5, 1.5}, ZePointD{15.5, 10.5}, on);
    for (int32_t x = 3; x <= 12; x += 3)
    {
        mask.AddLine(ZePointD{x + 0.5, 4.5}, ZePointD{x + 1.5, 4.5}, on);
        mask.AddLine(ZePointD{x + 0.5, 6.5}, ZePointD{x + 1.5, 6.5}, on);
    }
    mask.AddLine(ZePointD{4.5, 8.5}, ZePointD{11.5, 8.5}, on);
}
} // namespace

// [SECTION] Construction

ZeEdit::ZeEdit(ZeControl* parent, const ZeString& id, const ZeString& initialText, bool keyboardButton)
    : ZeControl(parent, id)
    , ownText(initialText)
{
    Construct(keyboardButton);
}

ZeEdit::ZeEdit(ZeControl* parent)
    : ZeEdit(parent, ZeString(), ZeString(), false)
{
}

ZeEdit* ZeEdit::ZeEdit_MultiLine(ZeControl* parent, const ZeString& id, const ZeString& text, bool keyboardButton)
{
    auto* edit = new ZeEdit(parent, id, text, keyboardButton);
    edit->SetMultiLine(true);
    edit->layoutRatio.y = 100;
    edit->rows = 5;
    return edit;
}

bool ZeEdit::IsIntegerCharacter(char16_t c) noexcept
{
    return ZeCharacterFilter::Integer().IsAllowed(c);
}

void ZeEdit::Construct(bool withKeyboardButton)
{
    filter = &ZeCharacterFilter::AnyCharacter();
    controlType = 17;
    // The text is the user's: it is shown as typed, never in the style's capitals, which are for
    // the labels the program writes.
    flags.captionTextOption = false;
    const auto makeBar = [this](const char* barId, int32_t orientation, ZePoint ratio)
    {
        auto* bar = new ZeScrollBar(this, ZeString::Borrow(barId), orientation, 0, 100, 0, 10);
        bar->flags.tabStop = false;
        bar->flags.useParentHelp = true;
        bar->layoutPlacement = 0;
        bar->layoutRatio = ratio;
        bar->ChangeEvent.AddHandler(this, &ZeEdit::OnScrollBarChanged);
        bar->SetVisible(false);
        return bar;
    };
    vScrollBar = makeBar("VScrollBar", 0, ZePoint{0, 100});
    hScrollBar = makeBar("HScrollBar", 1, ZePoint{100, 0});
    (new ZeSideLayout(this, 1))->AddControl(vScrollBar);
    (new ZeSideLayout(this, 3))->AddControl(hScrollBar);
    layoutRatio.y = 0;
    // The button's click behaviour: the style paints the hovered edit with its hover look.
    flags.stateLook = true;
    if (withKeyboardButton)
    {
        keyboardIcon = std::make_unique<ZeAlphaMask>();
        DrawKeyboardIcon(*keyboardIcon);
        ZeContentPtr content;
        content.Edit().SetBitmap(keyboardIcon.get());
        keyboardButton = new ZeButton(this, ZeString::Borrow("Key"), content);
        keyboardButton->controlType = 1;
        keyboardButton->flags.tabStop = false;
        keyboardButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowKeyboardWindow(); });
        (new ZeSideLayout(this, 1))->AddControl(keyboardButton);
    }
}

ZeEdit::~ZeEdit()
{
    CloseKeyboardWindow();
    ZeTimer::Stop();
}

// [SECTION] Properties

void ZeEdit::LoadProperties(ZeXMLElement& element)
{
    ZeControl::LoadProperties(element);
    const ZeVariant* v = nullptr;
    if ((v = FindAttribute(element, "wraplines")) != nullptr)
        SetWrapLines(v->ToBool());
    if ((v = FindAttribute(element, "readonly")) != nullptr)
        SetReadOnly(v->ToBool());
    if ((v = FindAttribute(element, "multiline")) != nullptr)
        SetMultiLine(v->ToBool());
    if ((v = FindAttribute(element, "centertext")) != nullptr)
        SetCenterText(v->ToBool());
    if ((v = FindAttribute(element, "maxlength")) != nullptr)
        SetMaxLength(v->ToInt());
    if ((v = FindAttribute(element, "text")) != nullptr)
        SetText(v->ToString());
    if ((v = FindAttribute(element, "cursorpos")) != nullptr)
        SetCursor(v->ToInt());
    if ((v = FindAttribute(element, "showchar")) != nullptr)
    {
        const ZeString s = v->ToString();
        showChar = s.IsEmpty() ? char16_t(0) : s[0];
    }
    const ZeVariant* start = FindAttribute(element, "selectionstart");
    const ZeVariant* end = FindAttribute(element, "selectionend");
    if (start || end)
        SetSelection(start ? start->ToInt() : selAnchor, end ? end->ToInt() : selEnd);
    if ((v = FindAttribute(element, "filter")) != nullptr)
    {
        const ZeString name = v->ToString();
        if (name.EqualsNoCase(ZeString::Borrow("int")))
            SetFilter(&ZeCharacterFilter::Integer());
        else if (name.EqualsNoCase(ZeString::Borrow("float")))
            SetFilter(&ZeCharacterFilter::Decimal());
        else
            SetFilter(&ZeCharacterFilter::AnyCharacter());
    }
}

// [SECTION] Text model

void ZeEdit::SetText(const ZeString& newText)
{
    // An exact comparison: a text that differs only in accents is a different text to the user.
    if (*text == newText)
        return;
    *text = newText;
    textTouched = true;
    cursor = std::clamp(cursor, 0, text->Length());
    UpdateLines();
    ClearSelection();
    Invalidate();
}

ZeString ZeEdit::GetDisplayText() const
{
    if (showChar == 0 || IsMultiLine())
        return *text;
    ZeString masked;
    masked.AppendRepeated(showChar, text->Length());
    return masked;
}

void ZeEdit::SetCursor(int32_t position)
{
    position = std::clamp(position, 0, text->Length());
    if (position == cursor)
        return;
    cursor = position;
    Invalidate();
}

bool ZeEdit::GetSelection(int32_t& first, int32_t& last) const noexcept
{
    if (selEnd < 0)
    {
        first = last = -1;
        return false;
    }
    const int32_t top = text->Length() - 1;
    first = std::min(std::min(selAnchor, selEnd), top);
    last = std::min(std::max(selAnchor, selEnd) - 1, top);
    return true;
}

void ZeEdit::SetSelection(int32_t anchor, int32_t end)
{
    if (anchor == selAnchor && end == selEnd)
        return;
    selAnchor = anchor;
    selEnd = end;
    Invalidate();
}

void ZeEdit::ClearSelection()
{
    if (selEnd >= 0)
        Invalidate();
    selAnchor = cursor;
    selEnd = -1;
}

void ZeEdit::ExtendSelection()
{
    if (selEnd == cursor)
        return;
    selEnd = cursor;
    Invalidate();
}

void ZeEdit::DeleteSelection()
{
    int32_t first = 0;
    int32_t last = 0;
    if (!GetSelection(first, last))
        return;
    first = std::max(first, 0);
    if (last >= first)
        text->Delete(first, last - first + 1);
    cursor = std::clamp(first, 0, text->Length());
    ClearSelection();
    UpdateLines();
}

bool ZeEdit::CopySelection()
{
    int32_t first = 0;
    int32_t last = 0;
    if (!GetSelection(first, last) || first < 0 || last < first)
        return false;
    try
    {
        ZeClipboard::SetText(text->Mid(first, last - first + 1));
        return true;
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 24), ZeString());
        return false;
    }
}

void ZeEdit::Paste()
{
    ZeString pasted = ZeClipboard::GetText();
    if (pasted.Length() > kPasteLimit)
        pasted.Truncate(kPasteLimit);
    const int32_t lengthBefore = text->Length();
    DeleteSelection();
    if (text->Length() >= maxLength)
        return;
    ZeString kept;
    for (int32_t i = 0; i < pasted.Length(); ++i)
    {
        char16_t c = pasted[i];
        if (!IsMultiLine() && c <= 32)
            c = u' ';
        if (filter->IsAllowed(c))
            kept.AppendChar(c);
    }
    const int32_t room = maxLength - text->Length();
    if (kept.Length() > room)
        kept.Truncate(room);
    // A paste that brings nothing still took the selection away: that is an edit like any other.
    if (!kept.IsEmpty())
    {
        text->Insert(cursor, kept);
        cursor += kept.Length();
        selAnchor = cursor;
    }
    if (!kept.IsEmpty() || text->Length() != lengthBefore)
        textTouched = true;
    AfterUserEdit();
}

void ZeEdit::InsertChar(char16_t c)
{
    DeleteSelection();
    ZeString one;
    one.AppendChar(c);
    text->Insert(cursor, one);
    ++cursor;
    selAnchor = cursor;
    textTouched = true;
    AfterUserEdit();
}

void ZeEdit::AfterUserEdit()
{
    UpdateLines();
    EnsureCursorVisible();
    Invalidate();
    ChangeEvent.Post(ZeControlEventArgs{0, this, {}});
}

void ZeEdit::EditByKey(int32_t key)
{
    // A selection that covers nothing does not stand in for the character at the cursor.
    if (HasSelectedText())
        DeleteSelection();
    else if (key == VK_BACK && cursor > 0)
    {
        text->Delete(cursor - 1, 1);
        --cursor;
    }
    else if (key == VK_DELETE && cursor < text->Length())
        text->Delete(cursor, 1);
    textTouched = true;
    ClearSelection();
    AfterUserEdit();
}

// [SECTION] Settings

void ZeEdit::SetReadOnly(bool readOnly)
{
    editFlags = static_cast<uint8_t>(readOnly ? editFlags | kReadOnly : editFlags & ~kReadOnly);
    if (keyboardButton)
        keyboardButton->SetVisible(!readOnly);
}

void ZeEdit::SetMultiLine(bool multiLine)
{
    editFlags = static_cast<uint8_t>(multiLine ? editFlags | kMultiLine : editFlags & ~kMultiLine);
}

void ZeEdit::SetWrapLines(bool wrap)
{
    if (WrapsLines() == wrap)
        return;
    editFlags = static_cast<uint8_t>(wrap ? editFlags | kWrapLines : editFlags & ~kWrapLines);
    if (window && window->flags.layoutLive)
    {
        UpdateLines();
        Invalidate();
    }
}

void ZeEdit::SetCenterText(bool center) noexcept
{
    editFlags = static_cast<uint8_t>(center ? editFlags | kCenterText : editFlags & ~kCenterText);
}

void ZeEdit::SetClipboardAllowed(bool allowed) noexcept
{
    editFlags = static_cast<uint8_t>(allowed ? editFlags | kClipboard : editFlags & ~kClipboard);
}

void ZeEdit::SetMaxLength(int32_t length)
{
    length = std::max(length, 0);
    if (length == maxLength)
        return;
    maxLength = length;
    if (text->Length() > maxLength)
    {
        text->Truncate(maxLength);
        cursor = std::min(cursor, maxLength);
        ClearSelection();
        UpdateLines();
    }
    Invalidate();
}

void ZeEdit::SetFilter(const ZeCharacterFilter* newFilter)
{
    if (!newFilter)
        newFilter = &ZeCharacterFilter::AnyCharacter();
    if (newFilter == filter)
        return;
    filter = newFilter;
    if (IsWindow())
        RequestLayout();
    else if (IsShown())
    {
        Invalidate();
        UpdateClipRectsRecursive();
    }
}

void ZeEdit::SetPlaceholder(const ZeString& value)
{
    placeholder = value;
    Invalidate();
}

// [SECTION] Input

void ZeEdit::CaretMove(int32_t position, bool shift)
{
    SetCursor(position);
    if (shift)
        ExtendSelection();
    else
        ClearSelection();
    EnsureCursorVisible();
}

void ZeEdit::SelectWordAt(int32_t position)
{
    SetCursor(position);
    int32_t anchor = cursor;
    int32_t end = cursor;
    while (anchor > 0 && IsWordChar((*text)[anchor - 1]))
        --anchor;
    while (end < text->Length() && IsWordChar((*text)[end]))
        ++end;
    selAnchor = anchor;
    selEnd = end;
    cursor = end;
    EnsureCursorVisible();
    Invalidate();
}

int32_t ZeEdit::OnMessage(ZeControlMessage& message)
{
    const ZePoint local{message.x - windowPosition.x, message.y - windowPosition.y};
    const bool shift = (message.modifiers & kModifierShift) != 0;
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        ShowCaret();
        CaretMove(PositionFromPoint(local.x, local.y), shift);
        return 1;
    case ZeControlMessage::RightDown: return 1;
    case ZeControlMessage::RightUp: ShowContextMenu(); return 1;
    case ZeControlMessage::LeftDoubleClick: SelectWordAt(PositionFromPoint(local.x, local.y)); return 1;
    case ZeControlMessage::MouseMove:
        if (!flags.leftPressed)
            break;
        SetCursor(PositionFromPoint(local.x, local.y));
        ExtendSelection();
        EnsureCursorVisible();
        return 1;
    case ZeControlMessage::Wheel:
        // Lines that all show (the bar disabled or hidden) leave the wheel to the page around.
        if (IsMultiLine() && (message.modifiers & (kModifierControl | kModifierAlt | kModifierShift)) == 0 &&
            vScrollBar && vScrollBar->flags.enabled && vScrollBar->flags.visible)
            return ZeControl::ForwardMessage(this, vScrollBar, message);
        break;
    case ZeControlMessage::KeyDown: return OnKeyDown(message);
    case ZeControlMessage::KeyUp: return OnKeyUp(message);
    case ZeControlMessage::Character:
        if (IsReadOnly())
            break;
        if (HasRoomForOne() && message.character > 31 && filter->IsAllowed(message.character))
            InsertChar(message.character);
        return 1;
    case ZeControlMessage::FocusGained: ShowCaret(); break;
    case ZeControlMessage::FocusLost: HideCaret(); break;
    default: break;
    }
    return ZeControl::OnMessage(message);
}

bool ZeEdit::HasSelectedText() const noexcept
{
    int32_t first = -1;
    int32_t last = -1;
    return GetSelection(first, last) && first >= 0 && last >= first;
}

bool ZeEdit::HasRoomForOne() const noexcept
{
    // Typing over a selection replaces it, so a full edit still takes a character that replaces
    // selected ones, as pasting over them does.
    int32_t first = -1;
    int32_t last = -1;
    const int32_t selected = GetSelection(first, last) && last >= first ? last - first + 1 : 0;
    return text->Length() - selected < maxLength;
}

int32_t ZeEdit::LineAtDistance(int32_t delta, bool& moved)
{
    const int32_t line = GetCursorLine();
    const int32_t target = std::clamp(line + delta, 0, std::max(lines.Count() - 1, 0));
    moved = target != line && lines.Count() > 0;
    if (!moved)
        return cursor;
    const Line& from = lines[line];
    const int32_t x = WidthOf(*text, from.start, cursor - from.start);
    const Line& to = lines[target];
    return to.start + FitCount(*text, to.start, to.length, x);
}

int32_t ZeEdit::OnKeyDown(ZeControlMessage& message)
{
    const bool shift = (message.modifiers & kModifierShift) != 0;
    const bool ctrl = (message.modifiers & kModifierControl) != 0;
    const bool multi = IsMultiLine();
    switch (message.key)
    {
    case VK_BACK:
    case VK_DELETE:
        if (IsReadOnly())
            break;
        EditByKey(message.key);
        return 1;
    case VK_TAB:
        if (ctrl && !IsReadOnly())
        {
            if (HasRoomForOne())
                InsertChar(u'\t');
            return 1;
        }
        break;
    case VK_RETURN:
        if (IsReadOnly())
            break;
        if (multi)
        {
            if (HasRoomForOne())
                InsertChar(u'\n');
            return 1;
        }
        if (enterEvent.Post(ZeControlEventArgs{0, this, {}}))
            return 1;
        return OfferEnterToWindow(message);
    case VK_ESCAPE: break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
    {
        if (!multi)
            break;
        const int32_t step = message.key == VK_PRIOR || message.key == VK_NEXT ? std::max(visibleLines, 1) : 1;
        const int32_t delta = message.key == VK_PRIOR || message.key == VK_UP ? -step : step;
        bool moved = false;
        const int32_t target = LineAtDistance(delta, moved);
        if (moved)
            CaretMove(target, shift);
        return 1;
    }
    case VK_END:
    case VK_HOME:
    {
        int32_t target = message.key == VK_HOME ? 0 : text->Length();
        if (multi && lines.Count() > 0)
        {
            const Line& line = lines[GetCursorLine()];
            target = message.key == VK_HOME ? line.start : line.start + line.length;
        }
        CaretMove(target, shift);
        return 1;
    }
    case VK_LEFT:
    {
        int32_t target = cursor - 1;
        if (ctrl && cursor >= 2)
        {
            target = 0;
            for (int32_t j = cursor - 2; j >= 0; --j)
                if ((*text)[j] <= 32)
                {
                    target = j + 1;
                    break;
                }
        }
        if (!shift && HasSelectedText())
            target = std::min(selAnchor, selEnd);
        CaretMove(target, shift);
        return 1;
    }
    case VK_RIGHT:
    {
        int32_t target = cursor + 1;
        if (ctrl)
        {
            target = text->Length();
            for (int32_t j = cursor + 1; j < text->Length(); ++j)
                if ((*text)[j] <= 32)
                {
                    target = j;
                    break;
                }
        }
        if (!shift && HasSelectedText())
            target = std::max(selAnchor, selEnd);
        CaretMove(target, shift);
        return 1;
    }
    case 'A':
        if (CtrlOnly(message.modifiers))
        {
            cursor = text->Length();
            SetSelection(0, cursor);
            EnsureCursorVisible();
            Invalidate();
        }
        return 1;
    case 'C':
        if (CtrlOnly(message.modifiers) && AllowsCopy())
            CopySelection();
        return 1;
    case 'V':
        if (!IsReadOnly() && CtrlOnly(message.modifiers) && (editFlags & kClipboard) != 0)
            Paste();
        return 1;
    default:
        if (IsReadOnly())
            break;
        return 1;
    }
    return ZeControl::OnMessage(message);
}

int32_t ZeEdit::OnKeyUp(ZeControlMessage& message)
{
    if (IsReadOnly() && message.key != VK_F1)
        return ZeControl::OnMessage(message);
    switch (message.key)
    {
    case VK_RETURN:
        if (IsMultiLine() || enterEvent.HasHandlers())
            return 1;
        return OfferEnterToWindow(message);
    case VK_ESCAPE: break;
    case VK_UP:
    case VK_DOWN:
        if (IsMultiLine())
            return 1;
        break;
    case VK_F1: ShowHelpWindow(false, this); return 1;
    default: return 1;
    }
    return ZeControl::OnMessage(message);
}

int32_t ZeEdit::OfferEnterToWindow(ZeControlMessage& message)
{
    if (const int32_t answer = ZeControl::OnMessage(message))
        return answer;
    // Enter nobody here wants goes to the window's default button, as a dialog's user expects.
    for (ZeButton* button : ZeGetDefaultButtons(window))
        if (button->IsShown() && button->IsEnabledUpToRoot())
            return button->OnWindowMessage(message);
    return 0;
}

// [SECTION] Context menu

void ZeEdit::ShowContextMenu()
{
    auto menu = std::make_unique<ZeMenu>(this, ZeString::Borrow("Menu"));
    const bool readOnly = IsReadOnly();
    const bool clipboard = (editFlags & kClipboard) != 0;
    menu->AddMenuItem(ZeString::Borrow("Copy"), kZeIconClipboardCopy, kMenuCopy)
        ->SetEnabled(HasSelectedText() && AllowsCopy());
    if (!readOnly)
    {
        menu->AddMenuItem(ZeString::Borrow("Paste"), kZeIconClipboardPaste, kMenuPaste)->SetEnabled(clipboard);
        // A text that may not be copied may not be cut either: the cut would lose it.
        menu->AddMenuItem(ZeString::Borrow("Cut"), kZeIconDelete, kMenuCut)
            ->SetEnabled(HasSelectedText() && AllowsCopy());
        menu->AddMenuItem(ZeString::Borrow("Clear"), kZeIconEraser, kMenuClear)->SetEnabled(!text->IsEmpty());
    }
    menu->AddMenuItem(ZeString::Borrow("Select all"), kZeIconSelector, kMenuSelectAll);
    menu->ChosenEvent.AddHandler(this, [this](ZeControlEventArgs& args) { RunMenuCommand(int32_t(args.code)); });
    ZeMenu* shown = menu.get();
    ZeMenuOwnerSlot::Hold(this, menu.release());
    shown->ShowAtCursor();
}

void ZeEdit::RunMenuCommand(int32_t value)
{
    switch (value)
    {
    case kMenuCopy: CopySelection(); break;
    case kMenuPaste: Paste(); break;
    case kMenuCut:
        // A selection that did not reach the clipboard stays: deleting it would lose it.
        if (!AllowsCopy() || !CopySelection())
            break;
        DeleteSelection();
        ClearSelection();
        Invalidate();
        ChangeEvent.Post(ZeControlEventArgs{0, this, {}});
        break;
    case kMenuClear:
        SetText(ZeString());
        Invalidate();
        ChangeEvent.Post(ZeControlEventArgs{0, this, {}});
        break;
    case kMenuSelectAll:
        if (selAnchor != 0 || selEnd != 2147483647)
            SetSelection(0, 2147483647);
        Invalidate();
        break;
    default: break;
    }
}

// [SECTION] Help and window state

void ZeEdit::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Edit")));
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Edit control provides a standard way to specify any kind of text or "
                                            "numeric string. It can have a limited length or a limited set of allowed "
                                            "characters.")));
    ze::detail::AddHelpItem(element, "<control>Shift+arrows/Home/End</control> modifies selection.");
    ze::detail::AddHelpItem(element, "<control>Ctrl+C</control> copies the selected text to the system clipboard.");
    ze::detail::AddHelpItem(element, "<control>Ctrl+V</control> pastes text from the system clipboard replacing the "
                                     "selected text or inserting it at the current cursor position.");
    ze::detail::AddHelpItem(element, "<control>Ctrl+A</control> selects the whole text.");
    ze::detail::AddHelpItem(element, "<control>Ctrl+Tab</control> inserts a tabulation character. This combination "
                                     "is provided because the Tab key alone moves the keyboard focus to the next "
                                     "control.");
}

bool ZeEdit::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    element.SetAttribute(ZeHashedString(ZeString::Borrow("text")), ZeVariant(*text));
    return true;
}

void ZeEdit::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    if (element.HasAttribute("text"))
        *text = element.GetAttribute().ToString();
    textTouched = true;
    // The cursor, selection and lines must not point past a shorter text.
    cursor = std::clamp(cursor, 0, text->Length());
    selAnchor = cursor;
    selEnd = -1;
    UpdateLines();
    StateEvent.ExecuteImmediately(ZeControlEventArgs{0, this, {}});
}
