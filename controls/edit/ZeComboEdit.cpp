// ZeComboEdit: the menu of predefined texts, its button and keys, properties and help.
#include "controls/edit/ZeComboEdit.h"

#include "controls/ZeButton.h"
#include "controls/ZeStandardControls_Internal.h"
#include "core/ZeVariant.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

ZeComboEditItem::ZeComboEditItem(const ZeString& itemText)
    : ZeMenuItem(itemText, -1, 0, false)
    , m_text(itemText)
{
}

ZeComboEdit::ZeComboEdit(ZeControl* parent, const ZeString& id, ZeString* boundText)
    : ZeEdit(parent, id, boundText ? *boundText : ZeString(), true)
    , m_menu(std::make_unique<ZeMenu>(parent, ZeString()))
{
    if (boundText)
        text = boundText;
    AddMenuButton();
}

ZeComboEdit::ZeComboEdit(ZeControl* parent, const ZeString& id, ZeString* boundText, const ZeArray<ZeString>& texts)
    : ZeComboEdit(parent, id, boundText)
{
    SetItems(texts);
}

ZeComboEdit::ZeComboEdit(ZeControl* parent)
    : ZeComboEdit(parent, ZeString(), nullptr)
{
}

ZeComboEdit::~ZeComboEdit()
{
    m_menu->ChosenEvent.RemoveHandlersOf(this);
}

void ZeComboEdit::AddMenuButton()
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, kZeIconDownTriangle);
    menuButton = new ZeButton(this, ZeString::Borrow("Menu"), content);
    menuButton->flags.tabStop = false;
    menuButton->flags.useParentHelp = true;
    menuButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowMenu(); });
    m_menu->ChosenEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnMenuEnded(); });
    menuButton->layoutRatio.x = 0;
    (new ZeSideLayout(this, 1))->AddControl(menuButton);
}

void ZeComboEdit::SetItems(const ZeArray<ZeString>& texts)
{
    m_menu->ClearItems();
    for (const ZeString& t : texts)
        m_menu->AddItem(new ZeComboEditItem(t));
}

void ZeComboEdit::ShowMenu()
{
    m_menu->ShowAtCursor();
}

void ZeComboEdit::OnMenuEnded()
{
    auto* item = dynamic_cast<ZeComboEditItem*>(m_menu->chosenItem);
    if (m_menu->chosenValue < 0 || !item)
        return;
    SetText(item->GetText());
}

void ZeComboEdit::LoadProperties(ZeXMLElement& element)
{
    ZeEdit::LoadProperties(element);
    ZeXMLElement* items = element.FindOrAddSubItem(ZeString("items"));
    ZeArray<ZeXMLElement*> entries;
    items->GetSubItems(ZeString("item"), entries);
    // Every text is read before the menu changes, so a bad entry leaves the menu as it was.
    ZeArray<ZeString> texts;
    for (ZeXMLElement* entry : entries)
        texts.Add(entry->GetRequiredAttribute(ZeHashedString(ZeString("text"))).ToString());
    SetItems(texts);
}

void ZeComboEdit::GetHelp(ZeXMLElement& element) const
{
    ZeEdit::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Combo-edit")));
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Combo-edit control is editable like a normal editor, however you can use "
                                            "button located on the right-hand side to show a menu containing the "
                                            "predefined values.")));
    ze::detail::AddHelpItem(element,
                            "<control>Up, Down or Space key</control> or a click on the button shows the menu.");
}

int32_t ZeComboEdit::OnMessage(ZeControlMessage& message)
{
    if (message.key == VK_UP || message.key == VK_DOWN)
    {
        if (message.code == ZeControlMessage::KeyDown)
        {
            ShowMenu();
            return 1;
        }
        if (message.code == ZeControlMessage::KeyUp)
            return 1;
    }
    return ZeEdit::OnMessage(message);
}
