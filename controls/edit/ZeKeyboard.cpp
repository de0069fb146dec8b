// ZeKeyboard: key blocks by filter, capitalisation, the messages a key sends, and the button lines.
#include "controls/edit/ZeKeyboard.h"

#include "controls/ZeButton.h"
#include "controls/ZeStandardControls_Internal.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "core/text/search/ZeCharacterFilter.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeAlphaMask.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "platform/ZeWindowMessages.h"

// [SECTION] Index
// Icons, construction, key handlers, button lines.

namespace
{
// SetKeyValue stores a button's value under this tag and GetKeyValue reads it back. The click
// handlers learn which key was pressed from this slot alone, so both sides have to use the same
// tag.
constexpr uint32_t kKeyTag = 0;
constexpr uint8_t kShowLetters = 1 | 8;
constexpr uint8_t kShowNumbers = 2;
// The constructor asks for all three of these bits before it shows symbols, while one matching bit
// is enough for letters. A filter kind of 2 therefore shows the number block without symbols.
constexpr uint8_t kShowSymbols = 0x16;

// Enter: a hooked arrow pointing left, 24 x 12.
void DrawEnterIcon(ZeAlphaMask& mask)
{
    mask.SetSize(24, 12);
    mask.Fill(0);
    // The first line is the hook at the right, the second the shaft to the tip at (3.5, 7.5), and
    // the last two the sides of the head, both drawn from the tip.
    mask.AddLine(ZePointD{21.5, 1.5}, ZePointD{21.5, 7.5}, 255);
    mask.AddLine(ZePointD{21.5, 7.5}, ZePointD{3.5, 7.5}, 255);
    mask.AddLine(ZePointD{3.5, 7.5}, ZePointD{7.5, 3.5}, 255);
    mask.AddLine(ZePointD{3.5, 7.5}, ZePointD{7.5, 11.0}, 255);
}

// Backspace: an arrow pointing left, 20 x 5.
void DrawBackspaceIcon(ZeAlphaMask& mask)
{
    mask.SetSize(20, 5);
    mask.Fill(0);
    mask.AddLine(ZePointD{1.5, 2.5}, ZePointD{19.0, 2.5}, 255);
    mask.AddLine(ZePointD{1.5, 2.5}, ZePointD{4.5, 0.5}, 255);
    mask.AddLine(ZePointD{1.5, 2.5}, ZePointD{4.5, 4.5}, 255);
}

void SetKeyValue(ZeControl* button, int32_t value)
{
    button->propertySlots.Insert(kKeyTag, ZeSlotValue::Plain(value));
}

bool IsLetter(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

// The line layout is made together with the panel because the callers rely on it: AddSpecialKey
// takes the panel's last layout without a test, and AddButtonLine places its row only when the
// parent has a layout.
ZePanel* MakeBlock(ZeControl* parent, const char* id, int32_t ratioX)
{
    auto* panel = new ZePanel(parent, ZeString::Borrow(id), false);
    panel->layoutRatio.x = ratioX;
    new ZeLineLayout(panel, 1);
    return panel;
}
} // namespace

// [SECTION] Construction

ZeControl* ZeKeyboard::WindowRoot(const ZeControl* owner)
{
    // A null owner, an owner without a window, a module of another type and a module without a
    // root window all end at the static root. It is made on first use and shared by all such
    // callers.
    const ZeControl* w = owner ? owner->window : nullptr;
    const auto* guiModule = w ? dynamic_cast<const ZeWindowsModule*>(w->module) : nullptr;
    if (ZeControl* root = guiModule ? guiModule->GetRootWindow() : nullptr)
        return root;
    static ZeControl s_root(ZeControl::RootTag::Root, nullptr);
    return &s_root;
}

ZeKeyboard::ZeKeyboard(ZeControl* parent, const ZeString& id, const ZeCharacterFilter* filter, bool isMultiLine)
    : ZeControl(parent, id)
    , enterIcon(std::make_unique<ZeAlphaMask>())
    , backspaceIcon(std::make_unique<ZeAlphaMask>())
    , filterKind(filter ? filter->GetKind() : 23)
    , multiLine(isMultiLine)
{
    capsGroup.Clear();
    // Both masks are drawn before the special keys are made, because AddSpecialKey hands a plain
    // pointer to the mask to the button's content. The keyboard keeps ownership of them.
    DrawEnterIcon(*enterIcon);
    DrawBackspaceIcon(*backspaceIcon);
    controlType = 0;

    ZeLayout* keys = nullptr;
    // The two branches make the same three layouts in a different order. In the multi-line branch
    // the edit layout is made last, so the blocks are added through the keys pointer and not
    // through the control's last layout.
    if (!multiLine)
    {
        editLayout = new ZeSideLayout(this, 2);
        closeLayout = new ZeSideLayout(this, 3);
        keys = new ZeLineLayout(this, 0);
    }
    else
    {
        closeLayout = new ZeSideLayout(this, 3);
        keys = new ZeSideLayout(this, 3);
        editLayout = new ZeLineLayout(this, 1);
    }
    // Every block goes into the key-block layout, which is the last one while the blocks are made.
    const auto addBlock = [this, keys](ZeControl* block)
    {
        keys->AddControl(block);
        (void)this;
    };

    // A null filter shows the letters whatever the flags say; the numbers and symbols then follow
    // from the default kind 23, which contains 2 and all of 0x16.
    const bool letters = filter == nullptr || (filterKind & kShowLetters) != 0;
    const bool numbers = (filterKind & kShowNumbers) != 0;
    const bool symbols = (filterKind & kShowSymbols) == kShowSymbols;
    if (letters)
    {
        ZePanel* block = MakeBlock(this, "Letters", 10);
        addBlock(block);
        AddButtonLine(block, ZeString::Borrow("QWERTYUIOP"), filter, 0, 0);
        AddButtonLine(block, ZeString::Borrow("ASDFGHJKL"), filter, 10, 10);
        // The growing indents, 0, then 10 and 10, then 20 and 30, set the shorter rows in from the
        // edges of the block.
        AddButtonLine(block, ZeString::Borrow("ZXCVBNM"), filter, 20, 30);
        auto* container = new ZePanel(block, ZeString::Borrow("SpacebarContainer"), false);
        ZeLayout::GetLastLayout(block)->AddControl(container);
        new ZeOccupyBorderLayout(container, 30, 0, 40, 0);
        auto* space = new ZeButton(container, ZeString::Borrow("Spacebar"), ZeContentPtr(ZeString(), 24));
        space->flags.tabStop = false;
        // The space bar is an ordinary character key with the value 32. It runs through
        // OnCharacterKey like the letters, and Capitalise passes it on unchanged because it is not
        // a capital.
        SetKeyValue(space, 32);
        space->clickEvent.AddHandler(this, &ZeKeyboard::OnCharacterKey);
        container->SetOverlayControl(space);
        addBlock(AddSpacer(this));
    }
    if (numbers)
    {
        ZePanel* block = MakeBlock(this, "Numbers", 3);
        addBlock(block);
        for (const char* row : {"789", "456", "123", ".0-"})
            AddButtonLine(block, ZeString::Borrow(row), filter, 0, 0);
        // Without the letter block beside it, the number block gets a minimal width of its own.
        if (!letters)
            block->minimalClientSize.width = 150;
    }
    addBlock(AddSpacer(this));

    ZePanel* special = MakeBlock(this, "SpecKeys2", 0);
    addBlock(special);
    AddSpecialKey(special, "BackSpace", "Backspace", backspaceIcon.get(), VK_BACK);
    AddSpecialKey(special, "Delete", "Delete", nullptr, VK_DELETE);
    if (multiLine)
    {
        AddSpecialKey(special, "Tab", "Tab", nullptr, VK_TAB);
        AddSpecialKey(special, "Enter", "Enter", enterIcon.get(), VK_RETURN);
    }

    if (letters || symbols)
    {
        auto* panel = new ZeCollapsiblePanel(this, ZeString::Borrow("RightPanel"), ZeString::Borrow("Symbols"), 0, 1,
                                             nullptr, nullptr, false, false);
        panel->BindCollapsed(ZeBoolBinding::Value(true));
        panel->layoutRatio.x = 0;
        addBlock(panel);
        // The blocks of the collapsible panel belong to its inner container, so the line layout is
        // made there and MakeBlock gets the container as parent. The panel itself starts
        // collapsed.
        ZeControl* inside = panel->container;
        new ZeLineLayout(inside, 0);
        if (letters)
        {
            ZePanel* caps = MakeBlock(inside, "SpecKeys1", 0);
            ZeLayout::GetLastLayout(inside)->AddControl(caps);
            ZeLayout::GetLastLayout(caps)->AddControl(new ZePanel(caps, ZeString::Borrow("Filler"), false));
            const auto addBox = [this, caps](const char* id, const char* caption, bool checked)
            {
                auto* box = new ZeCheckBox(caps, ZeString::Borrow(id), ZeContentPtr(ZeString::Borrow(caption), 24));
                box->flags.tabStop = false;
                // The state is set before the box joins the group and before its handler is
                // attached, so building the group does not depend on OnCapsChanged. The states
                // come from the same two fields that handler writes.
                box->SetState(ZeCheckStateReference::Value(checked ? 1 : 0));
                capsGroup.Add(box);
                box->ChangeEvent.AddHandler(this, &ZeKeyboard::OnCapsChanged);
                ZeLayout::GetLastLayout(caps)->AddControl(box);
            };
            addBox("AutoCapsLock", " Auto Caps ", autoCaps);
            // Auto Caps takes precedence, so at most one box of the group starts checked even if
            // both fields were true.
            addBox("CapsLock", " Caps Lock ", capsLock && !autoCaps);
            addBox("NoCapsLock", " Disabled ", false);
        }
        if (symbols)
        {
            ZePanel* chars = MakeBlock(inside, "SpecChar", 0);
            ZeLayout::GetLastLayout(inside)->AddControl(chars);
            for (const char* row : {"+-/*=%", ".,!?:;", "`\"@#$~", "<>()[]"})
                AddButtonLine(chars, ZeString::Borrow(row), filter, 0, 0);
        }
    }
}

ZeKeyboard::~ZeKeyboard()
{
    capsGroup.Clear();
    // The edit's pointers are cleared only while they still name this keyboard; an edit that has
    // since been given another keyboard window keeps that one.
    if (owningEdit && owningEdit->keyboardWindow == this)
    {
        owningEdit->keyboardWindow = nullptr;
        owningEdit->keyboardEdit = nullptr;
    }
}

ZeControl* ZeKeyboard::AddSpacer(ZeControl* parent)
{
    ZeControl* spacer = ZeControl::ZeControl_Spacer(parent, ZeString::Borrow("spacer"), ZeSize{8, 8});
    spacer->layoutRatio.x = 0;
    return spacer;
}

// The panel must already have a layout, as a panel from MakeBlock does. The key is a virtual key
// code that OnSpecialKey later reads from the button, and a null icon leaves the caption alone.
ZeButton* ZeKeyboard::AddSpecialKey(ZePanel* panel, const char* id, const char* caption, ZeAlphaMask* icon, int32_t key)
{
    ZeContentPtr content(ZeString::Borrow(caption), 24);
    if (icon)
        content.Edit().SetBitmap(icon);
    auto* button = new ZeButton(panel, ZeString::Borrow(id), content);
    button->flags.tabStop = false;
    SetKeyValue(button, key);
    button->clickEvent.AddHandler(this, &ZeKeyboard::OnSpecialKey);
    ZeLayout::GetLastLayout(panel)->AddControl(button);
    return button;
}

// The event of a box that loses its check is ignored, so the newly checked box alone decides both
// fields. "NoCapsLock" matches neither name and leaves both false, which makes every letter key
// send a small letter.
void ZeKeyboard::OnCapsChanged(ZeControlEventArgs& args)
{
    auto* box = static_cast<ZeCheckBox*>(args.control);
    if (!box || !box->IsChecked())
        return;
    autoCaps = box->id.EqualsNoCase(ZeString::Borrow("AutoCapsLock"));
    capsLock = box->id.EqualsNoCase(ZeString::Borrow("CapsLock"));
}

// [SECTION] Keys

int32_t ZeKeyboard::GetKeyValue(const ZeControl* button) noexcept
{
    if (!button)
        return -1;
    const int slot = button->propertySlots.Find(kKeyTag);
    return slot < 0 ? -1 : static_cast<int32_t>(button->propertySlots.GetValue(slot).GetPlain());
}

// The queue is read at the front and filled at the end, which gives the breadth-first order; the
// start control itself is not tested. Delete lies two levels below the keyboard and the point key
// three, so a search for 46 over the whole keyboard meets Delete first. Pass the number block as
// within to get the point.
ZeButton* ZeKeyboard::FindKeyButton(int32_t value, const ZeControl* within) const
{
    ZeArray<const ZeControl*> pending;
    pending.Add(within ? within : this);
    while (!pending.IsEmpty())
    {
        const ZeControl* c = pending[0];
        pending.RemoveAt(0, true, false);
        for (ZeControl* child : c->children)
        {
            if (auto* b = dynamic_cast<ZeButton*>(child); b && GetKeyValue(b) == value)
                return b;
            pending.Add(child);
        }
    }
    return nullptr;
}

// The letter captions are capitals, so the work here is to decide when to lower one by adding 32,
// as from 'Q' (81) to 'q' (113). Other characters come back unchanged. With autoCaps set but no
// targetEdit the capsLock rule below applies.
char16_t ZeKeyboard::Capitalise(char16_t c) const
{
    const bool upper = c >= u'A' && c <= u'Z';
    if (autoCaps && targetEdit)
    {
        const ZeString& text = *targetEdit->text;
        int32_t first = 0;
        int32_t last = 0;
        const int32_t p = targetEdit->GetSelection(first, last) ? first - 1 : targetEdit->cursor;
        // The scan goes back from the character before the insertion point and skips all but ASCII
        // letters, digits and the three sentence marks. After "Hi. " it meets the point and keeps
        // the capital; after "Hi " it meets 'i' and lowers it. An empty text gives a start of -1,
        // so the loop does not run and the capital stays. The minimum keeps a cursor past the end
        // inside the text.
        for (int32_t i = std::min(p, text.Length() - 1); i >= 0; --i)
        {
            const char16_t t = text[i];
            if (IsLetter(t) || IsDigit(t))
                return upper ? char16_t(c + 32) : c;
            if (t == u'!' || t == u'.' || t == u'?')
                return c;
        }
        return c;
    }
    if (!capsLock && upper)
        return char16_t(c + 32);
    return c;
}

// The pointer position and the modifier keys are filled in only for a native window with a current
// window system; otherwise those members keep their defaults. The caller adds the character or the
// key.
ZeControlMessage ZeKeyboard::MakeMessage(int32_t code) const
{
    ZeControlMessage m;
    m.code = code;
    if (window && window->flags.hasNativeWindow)
    {
        if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        {
            const ZePoint at = system->GetCursorPositionInWindow(window);
            m.x = at.x;
            m.y = at.y;
            m.modifiers = system->GetModifierKeys();
        }
    }
    return m;
}

// Each receiver gets its own copy, so what the first one changes in its message does not reach the
// second. Both pointers are served when both are set; the same control in both would get each key
// twice.
void ZeKeyboard::SendToTargets(ZeControlMessage& message)
{
    if (target)
    {
        ZeControlMessage copy = message;
        copy.target = target;
        target->OnMessage(copy);
    }
    if (targetEdit)
    {
        ZeControlMessage copy = message;
        copy.target = targetEdit;
        targetEdit->OnMessage(copy);
    }
}

void ZeKeyboard::OnCharacterKey(ZeControlEventArgs& args)
{
    const int32_t value = GetKeyValue(args.control);
    if (value < 0)
        return;
    // A character key sends this one message, without a key down or key up around it. The
    // capitalisation is worked out at the click, from the text as it is then.
    ZeControlMessage m = MakeMessage(ZeControlMessage::Character);
    m.character = Capitalise(static_cast<char16_t>(value));
    SendToTargets(m);
}

void ZeKeyboard::OnSpecialKey(ZeControlEventArgs& args)
{
    const int32_t key = GetKeyValue(args.control);
    if (key < 0)
        return;
    ZeControlMessage down = MakeMessage(ZeControlMessage::KeyDown);
    down.key = key;
    // Tab carries the Control modifier in addition to the keys really held. The key up is copied
    // from the finished key down, so both messages agree in key, position and modifiers.
    if (key == VK_TAB)
        down.modifiers = static_cast<uint8_t>(down.modifiers | kModifierControl);
    ZeControlMessage up = down;
    up.code = ZeControlMessage::KeyUp;
    SendToTargets(down);
    SendToTargets(up);
}

// [SECTION] Button lines

ZePanel* ZeKeyboard::AddButtonLine(ZeControl* parent, const ZeString& characters, const ZeCharacterFilter* filter,
                                   int32_t leftIndent, int32_t rightIndent)
{
    // The line is a panel with two layouts: the border layout takes the indents and the line
    // layout holds the buttons. The parent's own layout must exist before this call if the line is
    // to be placed by it.
    auto* line = new ZePanel(parent, ZeString::Borrow("ButtonLine"), false);
    line->flags.transparent = true;
    line->flags.tabStop = false;
    line->flags.useParentHelp = true;
    if (!parent->layouts.IsEmpty())
        ZeLayout::GetLastLayout(parent)->AddControl(line);
    new ZeOccupyBorderLayout(line, leftIndent, 0, rightIndent, 0);
    auto* row = new ZeLineLayout(line, 0);
    for (int32_t i = 0; i < characters.Length(); ++i)
    {
        const char16_t c = characters[i];
        ZeString one;
        one.AppendChar(c);
        auto* button = new ZeButton(line, ZeString(), ZeContentPtr(one, 24));
        button->flags.tabStop = false;
        button->fontIndex = 5;
        // The slot keeps the low byte, so the characters passed in must not exceed 0xFF: 'Q' is
        // kept as 81. The result cannot be negative and so never looks like the -1 of GetKeyValue.
        SetKeyValue(button, c & 0xFF);
        button->clickEvent.AddHandler(this, &ZeKeyboard::OnCharacterKey);
        row->AddControl(button);
        // A rejected character keeps its place as a disabled button, so the arrangement of the
        // keys is the same for every filter.
        if (filter && !filter->IsAllowed(c))
            button->SetEnabled(false);
    }
    return line;
}
