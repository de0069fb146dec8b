// ZeComboEdit: an edit box with a menu of predefined texts.
#pragma once

#include "controls/edit/ZeEdit.h"
#include "controls/menus/ZeMenu.h"

#include <memory>

/// A menu item that keeps a copy of the text it shows.
class ZeComboEditItem : public ZeMenuItem
{
public:
    explicit ZeComboEditItem(const ZeString& itemText);
    const ZeString& GetText() const noexcept { return m_text; }

private:
    ZeString m_text;
};

/// An edit box (with its keyboard button) and a "Menu" button at its right that opens a menu of
/// predefined texts; choosing one replaces the edit's text, and any other text may still be typed.
/// Up and Down open the menu too.
///
/// Ownership: the combo-edit owns its menu, which lives exactly as long as it; a bound text belongs
/// to the caller and must outlive the control. GUI thread.
class ZeComboEdit : public ZeEdit
{
public:
    /// boundText null: the edit's own text; else the caller's string is edited directly.
    ZeComboEdit(ZeControl* parent, const ZeString& id, ZeString* boundText);
    ZeComboEdit(ZeControl* parent, const ZeString& id, ZeString* boundText, const ZeArray<ZeString>& texts);
    /// The layout word's form.
    explicit ZeComboEdit(ZeControl* parent);
    ~ZeComboEdit() override;

    void AddMenuButton();
    /// Replaces the menu's items by one per text, in order.
    void SetItems(const ZeArray<ZeString>& texts);
    void ShowMenu();
    /// The menu's end: a chosen item's text becomes the edit's text (marked changed); a cancelled
    /// menu changes nothing.
    void OnMenuEnded();
    ZeMenu* GetMenu() const noexcept { return m_menu.get(); }

    /// The edit's properties, then the "items" sub-element's "item" texts (each needs "text").
    void LoadProperties(ZeXMLElement& element) override;
    void GetHelp(ZeXMLElement& element) const override;
    int32_t OnMessage(ZeControlMessage& message) override;

    ZeButton* menuButton = nullptr;

private:
    std::unique_ptr<ZeMenu> m_menu;
};
