// ZeCategorizerFlagsPanel: the categories of a device categorizer as columns of flag buttons that
// edit a category state.
#pragma once

#include "controls/panels/ZePanel.h"
#include "core/ZeEvent.h"

#include <cstdint>

class ZeButton;
class ZeCategorizer;
struct ZeCategorizerItem;
struct ZeCategoryState;

/// The record of ZeCategorizerFlagsPanel::FlagChangeRequest: the panel, the category and the flag.
struct ZeFlagChangeEventArgs
{
    ZeControl* sender = nullptr;
    int32_t category = 0;
    int32_t flag = 0;
};

/// One column per category with a bold caption and a switchable button per flag; a click requires
/// the flag, Ctrl+click forbids it, Shift+click releases the whole category and Ctrl+Alt+Shift+click
/// only fires FlagChangeRequest (a preset creator changes the selected item's flag). The last column
/// ends with the favourites switch bound to the state's ShowFavourites.
///
/// A switched flag button shows style 3 when the flag is required and style 2 when it is forbidden
/// (painted with the highlight colour); a flag of the selected item carries the mark 3 (the
/// button's marked look). The categorizer and the state are the owner's and must outlive the
/// panel. GUI thread.
class ZeCategorizerFlagsPanel : public ZePanel
{
public:
    static constexpr int32_t kRequiredStyle = 3;
    static constexpr int32_t kForbiddenStyle = 2;
    static constexpr int32_t kItemMark = 3;

    ZeCategorizerFlagsPanel(ZeControl* parent, const ZeString& id, ZeCategorizer* categorizer, ZeCategoryState* state);

    /// Updates every flag button from the state.
    void Actualise() override;
    /// Updates the flag buttons of one category from the state.
    void UpdateColumn(int32_t category);
    /// Marks the flags the item has (none: clears every mark) and repaints.
    void ShowItemFlags(const ZeCategorizerItem* item);
    /// A click on the button of the flag, with the modifier keys of the window system.
    void OnFlagClick(int32_t category, int32_t flag);

    /// The button of a flag, or null outside the table.
    ZeButton* GetFlagButton(int32_t category, int32_t flag) const noexcept;
    /// The switched style of a flag button (3 required or released, 2 forbidden).
    int32_t GetSwitchedStyle(int32_t category, int32_t flag) const noexcept;
    /// The mark of a flag button (3 for a flag of the shown item, else 0).
    int32_t GetMark(int32_t category, int32_t flag) const noexcept;
    ZeButton* GetFavouritesButton() const noexcept { return m_favourites; }
    ZeCategorizer* GetCategorizer() const noexcept { return m_categorizer; }
    ZeCategoryState* GetState() const noexcept { return m_state; }

    /// Fired at once by Ctrl+Alt+Shift+click; the panel changes nothing itself.
    ZeEvent<ZeFlagChangeEventArgs> FlagChangeRequest;

private:
    static constexpr int32_t kCategories = 16;
    static constexpr int32_t kFlags = 64;

    ZeButton* m_buttons[kCategories][kFlags] = {};
    uint8_t m_styles[kCategories][kFlags] = {};
    uint8_t m_marks[kCategories][kFlags] = {};
    ZeButton* m_favourites = nullptr;
    ZeCategorizer* m_categorizer;
    ZeCategoryState* m_state;
};
