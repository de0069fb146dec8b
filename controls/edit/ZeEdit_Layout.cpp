// ZeEdit: line layout, scrolling, positions, painting, the caret, the keyboard window; ZePasswordEdit.
#include "controls/edit/ZeEdit.h"

#include "controls/ZeButton.h"
#include "controls/edit/ZeKeyboard.h"
#include "controls/panels/ZeScrollBar.h"
#include "core/text/search/ZeCharacterFilter.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>

// [SECTION] Index
// Measures, line layout, scroll bars, positions, painting, caret, keyboard window, password edit.

namespace
{
constexpr int32_t kIntMax = 2147483647;
constexpr int32_t kCaretPeriodMs = 200;

// The height of a text line of the font: its face's line height (1 at least, 1 without a face).
int32_t LineHeightOf(const ZeFont* font) noexcept
{
    return font && font->HasFace() ? std::max(font->GetFace()->GetLineHeight(), 1) : 1;
}

ZeColor InvertColor() noexcept
{
    return ZeColor::FromRGBA(255, 255, 255, 255);
}
} // namespace

// [SECTION] Measures

int32_t ZeEdit::WidthOf(const ZeString& s, int32_t start, int32_t count)
{
    // Without a font, or for a count of zero or less, the width is 0. PaintOneLine relies on this
    // when a selection begins left of the first visible character and the count turns negative.
    ZeFont* font = GetFont();
    if (!font || count <= 0)
        return 0;
    int32_t sum = 0;
    // The range is cut to the string at both ends, so a negative start shortens it: start -2 with
    // count 5 measures characters 0 to 2.
    const int32_t end = std::min(start + count, s.Length());
    for (int32_t i = std::max(start, 0); i < end; ++i)
        sum += font->GetCharWidth(s[i]);
    return sum;
}

// Only characters that fit whole are counted. With 6-pixel characters and a width of 13 the sums
// run 6, 12, 18, so the answer is 2. PositionFromPoint therefore maps a click anywhere on a
// character to the position before it.
int32_t ZeEdit::FitCount(const ZeString& s, int32_t start, int32_t count, int32_t width)
{
    ZeFont* font = GetFont();
    const int32_t end = std::min(start + count, s.Length());
    int32_t sum = 0;
    int32_t n = 0;
    for (int32_t i = std::max(start, 0); i < end; ++i)
    {
        // Without a font each character counts as 0 pixels wide, so for a width of 0 or more the
        // whole range fits.
        sum += font ? font->GetCharWidth(s[i]) : 0;
        if (sum > width)
            break;
        ++n;
    }
    return n;
}

// The incoming height is replaced by `rows` text lines, while the width is left as the caller
// passed it and also returned.
int32_t ZeEdit::GetContentSize(int32_t& width, int32_t& height)
{
    ZeFont* font = GetFont();
    height = (font ? LineHeightOf(font) : 0) * rows;
    return width;
}

// A width of 0 lets the layout narrow the edit freely; the height never falls below `rows` lines,
// or below the height asked for.
ZeSize ZeEdit::GetContentMinimalSize(ZeSize size)
{
    ZeFont* font = GetFont();
    return ZeSize{0, std::max(size.height, (font ? LineHeightOf(font) : 0) * rows)};
}

void ZeEdit::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    // Wrapping and the number of visible lines depend on the text rectangle, so the lines are laid
    // out again after the base has done its part.
    UpdateLines();
}

// [SECTION] Line layout

void ZeEdit::UpdateLines()
{
    // Cleared before the early return below, and filled only for a multi-line edit. `lines` can
    // thus be empty, which EnsureCursorVisible and PositionFromPoint check before they index it.
    lines.Clear();
    const ZeRect r = GetTextRectangle();
    // Widened to 64 bits so that extreme coordinates can't overflow the subtraction. A negative
    // width or one that doesn't fit the int limit used for wrapping leaves the edit without lines.
    const int64_t width = int64_t(r.x2) - r.x1;
    if (width < 0 || width >= kIntMax)
        return;
    ZeFont* font = GetFont();
    const int32_t lineHeight = LineHeightOf(font);
    if (IsMultiLine())
    {
        const ZeString& s = *text;
        const int32_t n = s.Length();
        if (!WrapsLines())
        {
            widestLine = 0;
            int32_t start = 0;
            // The loop runs one step past the last character so that the end of the text closes
            // the last line. "ab\ncd" gives {0,2} and {3,2}; "ab\n" gives {0,2} and an empty
            // {3,0}, where the cursor can stand after the feed.
            for (int32_t i = 0; i <= n; ++i)
            {
                if (i < n && s[i] != u'\n')
                    continue;
                lines.Add(Line{start, i - start});
                widestLine = std::max(widestLine, WidthOf(s, start, i - start));
                start = i + 1;
            }
        }
        else
        {
            // Each pass of the outer loop takes as many characters as fit from `pos`, then decides
            // where the line ends. A line feed is tested before the width, so it is taken into its
            // line even when that line is already full.
            const int32_t limit = static_cast<int32_t>(width);
            int32_t pos = 0;
            while (pos < n)
            {
                int32_t sum = 0;
                int32_t i = pos;
                int32_t lastBlank = -1;
                bool lineFeed = false;
                while (i < n)
                {
                    const char16_t c = s[i];
                    if (c == u'\n')
                    {
                        ++i;
                        lineFeed = true;
                        break;
                    }
                    const int32_t w = font ? font->GetCharWidth(c) : 0;
                    if (sum + w > limit)
                        break;
                    sum += w;
                    // Control characters count as blanks too, so a tab is also a place to wrap.
                    if (c <= 32)
                        lastBlank = i;
                    ++i;
                }
                int32_t end = i;
                if (!lineFeed && i < n)
                {
                    // The break falls after the last blank, which stays on the upper line. With a
                    // limit of 30 and 6-pixel characters, "one two" fits up to "one t", so the
                    // lines are {0,4} and {4,3}. A word too long for the line has no blank to
                    // break at and is split where the room ends.
                    end = lastBlank >= pos ? lastBlank + 1 : i;
                    // Even a character wider than the whole line is taken. Without this `pos`
                    // would not advance and the loop would never end.
                    end = std::max(end, pos + 1);
                }
                const bool endsWithFeed = s[end - 1] == u'\n';
                // The feed is left out of the length but `pos` moves past it, so the next line's
                // start can be one more than this line's start plus length.
                lines.Add(Line{pos, end - pos - (endsWithFeed ? 1 : 0)});
                pos = end;
                // Text that ends in a feed gets an empty last line, matching the layout without
                // wrapping.
                if (pos == n && endsWithFeed)
                    lines.Add(Line{n, 0});
            }
        }
        // An empty wrapped text never enters the loop above. It still gets one line, which gives
        // the caret a row and keeps the clamp's upper bound from being -1.
        if (lines.IsEmpty())
            lines.Add(Line{0, 0});
        firstLine = std::clamp(firstLine, 0, lines.Count() - 1);
        // Rectangle edges are inclusive, hence the + 1. Only whole lines count: 50 pixels at 16
        // per line make 3, though painting still draws the cut-off fourth.
        visibleLines = (r.y2 - r.y1 + 1) / lineHeight;
    }
    UpdateScrollBars();
}

// [SECTION] Scroll bars and scrolling

void ZeEdit::UpdateScrollBars()
{
    // Both bars start out null, and layout can do without them; the scroll fields then stay as
    // they are.
    if (!vScrollBar || !hScrollBar)
        return;
    if (!IsMultiLine())
    {
        vScrollBar->SetVisible(false);
        hScrollBar->SetVisible(false);
        return;
    }
    const ZeRect r = GetTextRectangle();
    hScrollBar->SetVisible(!WrapsLines());
    if (!WrapsLines())
    {
        hScrollBar->SetRange(0, widestLine, scrollX, r.x2 - r.x1, false);
        // The bar's position is read back after SetRange, so a limit applied there also holds for
        // the edit. The same is done for `firstLine` below.
        scrollX = hScrollBar->position;
    }
    if (!vScrollBar->flags.visible)
        vScrollBar->SetVisible(true);
    const int32_t count = std::max(lines.Count(), 1);
    const int32_t page = std::max(1, std::min(count, visibleLines));
    // Keeps the last page full: with 20 lines, a page of 5 and `firstLine` 18, the position
    // becomes 15.
    const int32_t position = std::max(0, std::min(firstLine, count - page));
    vScrollBar->SetRange(0, count - 1, position, page, false);
    vScrollBar->Invalidate();
    firstLine = vScrollBar->position;
}

int32_t ZeEdit::GetCursorLine() const noexcept
{
    const int32_t count = lines.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const Line& l = lines[i];
        if (l.start <= cursor && (i == count - 1 || l.length >= cursor - l.start))
            return i;
    }
    return std::max(count - 1, 0);
}

void ZeEdit::EnsureCursorVisible()
{
    // A one-line edit follows its cursor in PaintOneLine instead.
    if (!IsMultiLine() || lines.IsEmpty())
        return;
    const int32_t line = GetCursorLine();
    const int32_t before = firstLine;
    if (line < firstLine)
        firstLine = line;
    else if (line >= firstLine + visibleLines)
        firstLine = line - visibleLines + 1;
    if (firstLine != before)
    {
        UpdateScrollBars();
        Invalidate();
    }
    if (WrapsLines())
        return;
    const ZeRect r = GetTextRectangle();
    // Here `scrollX` counts pixels. In a one-line edit the same field is the index of the first
    // visible character, so the two uses must not be mixed.
    const int32_t x = WidthOf(*text, lines[line].start, cursor - lines[line].start);
    const int32_t w = r.x2 - r.x1 + 1;
    const int32_t old = scrollX;
    if (x < scrollX)
        scrollX = std::max(0, x);
    else if (x >= scrollX + w)
        scrollX = std::max(0, x - w + 1);
    if (scrollX != old)
        UpdateScrollBars();
}

void ZeEdit::OnScrollBarChanged(ZeControlEventArgs&)
{
    firstLine = vScrollBar->position;
    scrollX = hScrollBar->position;
    Invalidate();
}

void ZeEdit::ScrollToFraction(double fraction)
{
    // A NaN or a line past the int range would make the conversion undefined; the scroll bar keeps
    // the rest within the lines.
    const double line = (lines.Count() - visibleLines) * fraction;
    firstLine =
        std::isnan(line) ? 0 : static_cast<int32_t>(std::nearbyint(std::clamp(line, -2147483648.0, 2147483647.0)));
    UpdateScrollBars();
    Invalidate();
}

void ZeEdit::SetScrollX(int32_t value)
{
    value = std::max(value, 0);
    if (value == scrollX)
        return;
    scrollX = value;
    UpdateScrollBars();
}

int32_t ZeEdit::PositionFromPoint(int32_t x, int32_t y)
{
    // Centred text isn't mapped back from pixels; the current cursor is returned, so a click
    // leaves it in place.
    if ((editFlags & kCenterText) != 0)
        return cursor;
    const ZeString display = GetDisplayText();
    const ZeRect r = GetTextRectangle();
    if (IsMultiLine())
    {
        if (lines.IsEmpty())
            return 0;
        ZeFont* font = GetFont();
        const int32_t lineHeight = LineHeightOf(font);
        // A point above the rectangle gives a line before `firstLine`, and one below gives a later
        // line, each kept within the text. With 16-pixel lines, `firstLine` 10 and a point 40
        // pixels down, the line is 12.
        const int32_t line = std::clamp((lineHeight * firstLine + y - r.y1) / lineHeight, 0, lines.Count() - 1);
        const Line& l = lines[line];
        return l.start + FitCount(display, l.start, l.length, std::max(0, x + scrollX - r.x1));
    }
    int32_t offset = x - r.x1;
    if (offset < 0)
    {
        ZeFont* font = GetFont();
        // Left of the text, the walk goes back over the hidden characters until their widths cover
        // the distance. With `scrollX` 5, 6-pixel characters and an offset of -10, the offset
        // becomes -4 and then 2, so position 3 is returned.
        for (int32_t i = scrollX - 1; i >= 1; --i)
        {
            offset += font ? font->GetCharWidth(display[i]) : 0;
            if (offset >= 0)
                return i;
        }
        // -1 means left of the very first character, distinct from 0, so callers must be ready for
        // it.
        return scrollX == 0 ? -1 : 0;
    }
    return scrollX + FitCount(display, scrollX, display.Length() - scrollX, offset);
}

// [SECTION] Painting

void ZeEdit::PaintContents(ZeDrawer& drawer)
{
    const ZeString display = GetDisplayText();
    if (display.IsEmpty() && selEnd >= 0)
        ClearSelection();
    ZeFont* font = GetFont();
    if (!font)
        return;
    const ZeColor color = GetColor(textColorIndex);
    const ZeRect textRect = GetTextRectangle();
    ZeDrawerStateGuard clip(drawer, textRect);
    if (clip.IsEmpty())
        return;
    // A focused empty edit takes this path so that its caret is drawn; the placeholder appears
    // only without the focus.
    if (!display.IsEmpty() || IsFocused())
    {
        if (IsMultiLine())
            PaintMultiLine(drawer, *font, display, textRect, color);
        else
            PaintOneLine(drawer, *font, display, textRect, color);
    }
    else if (!placeholder.IsEmpty())
    {
        ZeFont* hint = nullptr;
        const int32_t saved = fontIndex;
        // `fontIndex` is switched just for this one GetFont call and put back at once, so the
        // edit's own font stays the same.
        fontIndex = 2;
        hint = GetFont();
        fontIndex = saved;
        drawer.AlignedTextOut(hint ? *hint : *font, textRect, placeholder, (editFlags & kCenterText) != 0 ? 25 : 24,
                              color, BlendMode::AlphaBlend);
    }
}

void ZeEdit::PaintMultiLine(ZeDrawer& drawer, ZeFont& font, const ZeString& display, ZeRect textRect, ZeColor color)
{
    const int32_t lineHeight = LineHeightOf(&font);
    const int32_t x0 = textRect.x1 - scrollX;
    const uint8_t textFlags = (editFlags & kCenterText) != 0 ? 17 : 16;
    int32_t first = -1;
    int32_t last = -1;
    const bool selection = GetSelection(first, last);
    const int32_t cursorLine = GetCursorLine();
    int32_t y = textRect.y1;
    for (int32_t i = firstLine; i < lines.Count() && y <= textRect.y2; ++i, y += lineHeight)
    {
        const Line& l = lines[i];
        const ZeRect row{x0, y, textRect.x2, y + lineHeight - 1};
        drawer.AlignedTextOut(font, row, display.Mid(l.start, l.length), textFlags, color, BlendMode::AlphaBlend);
        if (selection)
        {
            const int32_t a = std::max(first, l.start);
            // Cuts the selection to this line: for a line {10,5} and a selection 12 to 30,
            // characters 12 to 14 are marked. On an empty line b is below a, so nothing is.
            const int32_t b = std::min(last, l.start + l.length - 1);
            if (a <= b)
            {
                const int32_t left = x0 + WidthOf(display, l.start, a - l.start);
                const int32_t right = left + WidthOf(display, a, b - a + 1) - 1;
                drawer.FillRectangle(ZeRect{left, y, right, y + lineHeight - 1}, InvertColor(), BlendMode::Invert);
            }
        }
        if (i == cursorLine && caretOn && !IsReadOnly())
        {
            const int32_t cx = x0 + WidthOf(display, l.start, cursor - l.start);
            drawer.FillRectangle(ZeRect{cx, y, cx, y + lineHeight - 1}, InvertColor(), BlendMode::Invert);
        }
    }
}

void ZeEdit::PaintOneLine(ZeDrawer& drawer, ZeFont& font, const ZeString& display, ZeRect textRect, ZeColor color)
{
    const int32_t width = textRect.x2 - textRect.x1;
    const int32_t length = display.Length();
    const int32_t old = scrollX;
    int32_t n = 0;
    // Painting also settles `scrollX`, the first visible character. Text that fits starts at 0;
    // otherwise the start moves back to a cursor on its left, or forward until the text up to the
    // cursor fits. With width 100, 10-pixel characters and the cursor at 15, it moves from 0 to 5.
    if (WidthOf(display, 0, length) < width)
        scrollX = 0;
    else if (cursor < scrollX)
    {
        scrollX = std::max(0, cursor);
        n = scrollX;
    }
    else
    {
        while (WidthOf(display, scrollX, cursor - scrollX) > width && scrollX < length)
            ++scrollX;
        n = scrollX;
    }
    if (scrollX != old)
        UpdateScrollBars();
    const uint8_t textFlags = (editFlags & kCenterText) != 0 ? 25 : 24;
    drawer.AlignedTextOut(font, textRect, display.Mid(n, length - n), textFlags, color, BlendMode::AlphaBlend);
    int32_t first = -1;
    int32_t last = -1;
    if (GetSelection(first, last) && last >= first)
    {
        const int32_t left = textRect.x1 + WidthOf(display, n, first - n);
        // A selection that starts in the hidden part is marked from the first visible character:
        // with n 5 and a selection 2 to 8, characters 5 to 8 are marked.
        const int32_t from = std::max(0, first - n);
        const int32_t to = std::max(0, last - n);
        const int32_t right = left + WidthOf(display, n + from, to - from + 1) - 1;
        if (right >= left)
            drawer.FillRectangle(ZeRect{left, textRect.y1, right, textRect.y2}, InvertColor(), BlendMode::Invert);
    }
    if (caretOn && !IsReadOnly())
    {
        const int32_t cx = textRect.x1 + WidthOf(display, n, cursor - n);
        drawer.FillRectangle(ZeRect{cx, textRect.y1, cx, textRect.y2}, InvertColor(), BlendMode::Invert);
    }
}

// [SECTION] Caret

void ZeEdit::ShowCaret()
{
    // The caret shows at once instead of waiting for the first timer tick.
    caretOn = true;
    Invalidate();
    ZeTimer::Start(kCaretPeriodMs);
}

void ZeEdit::HideCaret()
{
    caretOn = false;
    Invalidate();
    if (ZeTimer::IsRunning())
        ZeTimer::Stop();
}

void ZeEdit::OnCaretTimer()
{
    caretOn = !caretOn;
    Invalidate();
    if (window && window->flags.hasNativeWindow && window->flags.layoutLive)
        window->UpdateWindow();
}

// [SECTION] Keyboard window

ZeKeyboard* ZeEdit::CreateKeyboard(ZeControl* keyboardParent)
{
    auto* keyboard = new ZeKeyboard(keyboardParent, ZeString::Borrow("Keyboard"), filter, IsMultiLine());
    // The keyboard types straight into this edit, and `keyboardWindow` isn't set, so
    // CloseKeyboardWindow doesn't touch it.
    keyboard->targetEdit = this;
    return keyboard;
}

void ZeEdit::CloseKeyboardWindow() noexcept
{
    ZeKeyboard* old = keyboardWindow;
    if (!old)
        return;
    // Both pointers are cleared before the teardown, so code that runs during it finds no open
    // keyboard.
    keyboardWindow = nullptr;
    keyboardEdit = nullptr;
    // The window goes without reporting back: its closed handler belongs to this edit.
    old->NotifyEvent.RemoveHandlersOf(this);
    if (old->flags.visible && old->IsWindow())
    {
        old->HideWindow();
        old->flags.shown = false;
    }
    delete old;
}

void ZeEdit::ShowKeyboardWindow()
{
    keyboardEdit = nullptr;
    CloseKeyboardWindow();
    auto* keyboard = new ZeKeyboard(ZeKeyboard::WindowRoot(this), ZeString::Borrow("Keyboard"), filter, IsMultiLine());
    keyboardWindow = keyboard;
    keyboard->controlType = 2;
    keyboard->module = module;
    keyboard->owningEdit = this;

    auto* edit = new ZeEdit(keyboard, ZeString::Borrow("Edit"), *text, false);
    edit->fontIndex = 4;
    edit->CopyFrom(*this);
    edit->layoutRatio.y = IsMultiLine() ? 100 : 0;
    if (keyboard->editLayout)
        keyboard->editLayout->AddControl(edit);
    // Typing goes to the inner edit, not to this one; the result comes over only in
    // OnKeyboardWindowClosed.
    keyboard->targetEdit = edit;
    keyboardEdit = edit;

    ZeButton* close = ZeButton::ZeButton_Standard(keyboard, ZeString::Borrow("Close"), 2);
    close->flags.tabStop = false;
    // A non-blocking window has no loop for the button's result to end: the button closes it.
    close->clickEvent.AddHandler(keyboard, [keyboard](ZeControlEventArgs&) { keyboard->CloseWindow(); });
    if (keyboard->closeLayout)
        keyboard->closeLayout->AddControl(close);

    keyboard->InitializeAsWindow(this, ZeString::Borrow("Keyboard"));
    keyboard->SetCaptionType(0);
    keyboard->flags.autoSaveState = false;
    keyboard->flags.closeOnDeactivate = true;
    keyboard->PlaceBelow(this);
    // Registered under this edit, which is what lets CloseKeyboardWindow remove it by owner before
    // deleting the window.
    keyboard->NotifyEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnKeyboardWindowClosed(); });
    edit->SetFocus();
    keyboard->ShowModalNonBlocking();
}

// The keyboard isn't deleted here, since this runs from its own event; `keyboardWindow` stays set
// until CloseKeyboardWindow. Both events are posted whether or not the text changed.
void ZeEdit::OnKeyboardWindowClosed()
{
    if (keyboardEdit)
        CopyFrom(*keyboardEdit);
    ChangeEvent.Post(ZeControlEventArgs{0, this, {}});
    enterEvent.Post(ZeControlEventArgs{0, this, {}});
}

void ZeEdit::CopyFrom(const ZeEdit& source)
{
    if (&source == this)
        return;
    *text = *source.text;
    textTouched = true;
    fontIndex = source.fontIndex;
    maxLength = source.maxLength;
    filter = source.filter;
    showChar = source.showChar;
    placeholder = source.placeholder;
    rows = source.rows;
    // Every behaviour flag goes with the text, the clipboard permission too, so that the keyboard
    // window's edit lets nothing be copied that its edit keeps to itself. Read-only goes as well:
    // a read-only edit's text must not come back changed from its keyboard window.
    editFlags = source.editFlags;
    minimalClientSize = source.minimalClientSize;
    cursor = std::clamp(source.cursor, 0, text->Length());
    selAnchor = std::clamp(source.selAnchor, 0, text->Length());
    // Any negative end means no selection and is stored as -1.
    selEnd = source.selEnd < 0 ? -1 : std::min(source.selEnd, text->Length());
    // Comes after the text, font and flags have been taken over, because the layout depends on all
    // three.
    UpdateLines();
    Invalidate();
}

// [SECTION] Password edit

ZePasswordEdit::ZePasswordEdit(ZeControl* parent, const ZeString& id, const ZeString& initialText,
                               bool withKeyboardButton)
    : ZeEdit(parent, id, initialText, withKeyboardButton)
{
    showChar = u'#';
    ZeContentPtr content(ZeString::Borrow("Show"), 24);
    showButton = new ZeButton(this, ZeString::Borrow("Show"), content);
    showButton->switchable = true;
    showButton->flags.tabStop = false;
    // The button is bound to `showPlain` itself, which OnShowToggled then reads.
    showButton->BindSwitched(&showPlain);
    showButton->clickEvent.AddHandler(this, &ZePasswordEdit::OnShowToggled);
    (new ZeSideLayout(this, 1))->AddControl(showButton);
}

ZePasswordEdit::~ZePasswordEdit() = default;

void ZePasswordEdit::OnShowToggled(ZeControlEventArgs&)
{
    // Only what is displayed changes; the text, cursor and selection stay. The next painting
    // measures the new characters and adjusts the scroll position to them.
    showChar = showPlain ? char16_t(0) : u'#';
    Invalidate();
}

bool ZePasswordEdit::SaveState(ZeXMLElement& element)
{
    // A password never reaches a file: only the window state of the control itself.
    return ZeControl::SaveState(element);
}

void ZePasswordEdit::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    StateEvent.ExecuteImmediately(ZeControlEventArgs{0, this, {}});
}
