// The flags panel of the device categorizer.
#include "dialogs/presets/ZeCategorizerFlagsPanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "platform/ZeWindowMessages.h"
#include "presets/ZeCategorizer.h"

#include <algorithm>

namespace
{
constexpr uint8_t kTextFlags = 24;
// The highlight of a forbidden flag: a red of the style's palette would do as well.
constexpr ZeColor kForbiddenColor = ZeColor::FromRGBA(200, 60, 50);

const char kHelp[] =
    "<name>Categorizer</name> simplifies browsing the presets. Click on any item to enable it, then only those "
    "presets, which have that flag enabled will be displayed. You can also quickly change flags for each preset by "
    "holding Ctrl+Alt+Shift and clicking on that flag. This is not advised unless you are a preset creator however. "
    "The only exception is <value>Favourite</value> flag, which is designed for users and you can also change it by "
    "holding any of the modifier keys (Ctrl or Alt or Shift).";

// Makes a control id from a flag name: characters of code 32 and below are dropped first, then
// KeepAlphanumeric reduces the rest, so "Bass Drum" becomes "BassDrum".
ZeString ButtonId(const ZeString& flagName)
{
    ZeString id;
    for (int32_t i = 0; i < flagName.Length(); ++i)
        if (flagName[i] > 32)
            id.AppendChar(flagName[i]);
    id.KeepAlphanumeric();
    return id;
}
} // namespace

// Creates the buttons once; later changes of the state only restyle them through Actualise. Both
// pointers are kept as given, and the click handlers go on using them.
ZeCategorizerFlagsPanel::ZeCategorizerFlagsPanel(ZeControl* parent, const ZeString& id, ZeCategorizer* categorizer,
                                                 ZeCategoryState* state)
    : ZePanel(parent, id, false)
    , m_categorizer(categorizer)
    , m_state(state)
{
    SetHelp(ZeString::FromUTF8(kHelp));
    const int32_t count = std::min(categorizer->GetCategoryCount(), kCategories);
    // The grid gets one column even when there are no categories. The count itself stops at
    // kCategories, the first dimension of the button tables.
    auto* grid = new ZeLayoutGrid(this, std::max(count, 1));
    for (int32_t c = 0; c < count; ++c)
    {
        ZeContentPtr caption(categorizer->GetCategory(c).name, kTextFlags);
        caption.Edit().SetBorder(ZePoint{8, 2});
        auto* label = new ZeLabel(this, ZeString("Label"), caption, false);
        label->SetFont(1);
        grid->AddControl(label);
    }
    // The last column needs one row more than its flags, for the favourites switch. Columns of 3,
    // 5 and 5 flags give max(3, 5, 6) = 6 rows. Without categories there are no rows and
    // m_favourites stays null.
    int32_t rows = 0;
    for (int32_t c = 0; c < count; ++c)
        rows = std::max(rows, categorizer->GetCategory(c).flagNames.Count() + (c == count - 1 ? 1 : 0));
    for (int32_t r = 0; r < rows; ++r)
    {
        // Cells are filled row by row, so each pass must use up exactly one cell: a button, the
        // switch or NextCell. A skipped cell would shift the controls after it into the wrong
        // columns.
        for (int32_t c = 0; c < count; ++c)
        {
            const ZeCategory& category = categorizer->GetCategory(c);
            // Flags past the 64th get no button, as the state keeps one bit per flag in a 64-bit
            // mask.
            const int32_t flags = std::min(category.flagNames.Count(), kFlags);
            if (c == count - 1 && r == flags)
            {
                ZeContentPtr icon = ZeContentPtr_LiteralIcon("", kZeIconHeartFull, 1, kTextFlags);
                m_favourites = new ZeButton(this, ZeString("Favourites"), icon);
                m_favourites->switchable = true;
                m_favourites->SetSwitched(m_state->ShowFavourites != 0);
                // The button's own switched state is copied into the category state before
                // ChangeEvent is posted, so listeners read the new value.
                m_favourites->clickEvent.AddHandler(this,
                                                    [this](ZeControlEventArgs&)
                                                    {
                                                        m_state->ShowFavourites = m_favourites->IsSwitched() ? 1 : 0;
                                                        ZeControlEventArgs args;
                                                        args.control = this;
                                                        ChangeEvent.Post(args);
                                                    });
                grid->AddControl(m_favourites);
            }
            else if (r < flags)
            {
                ZeContentPtr text(category.flagNames[r], kTextFlags);
                text.Edit().SetBorder(ZePoint{8, 2});
                auto* button = new ZeButton(this, ButtonId(category.flagNames[r]), text);
                button->switchable = true;
                // A click must not flip the button by itself: OnFlagClick picks between requiring,
                // forbidding and releasing, and UpdateColumn then sets the look from the state.
                button->toggleOnClick = false;
                button->highlightColor = kForbiddenColor;
                button->clickEvent.AddHandler(this, [this, c, r](ZeControlEventArgs&) { OnFlagClick(c, r); });
                m_buttons[c][r] = button;
                grid->AddControl(button);
            }
            else
                grid->NextCell();
        }
    }
    Actualise();
}

void ZeCategorizerFlagsPanel::Actualise()
{
    for (int32_t c = 0; c < std::min(m_categorizer->GetCategoryCount(), kCategories); ++c)
        UpdateColumn(c);
    // The favourites switch shows the state's byte, also when someone else changed it.
    if (m_favourites)
        m_favourites->SetSwitched(m_state->ShowFavourites != 0);
    Invalidate();
}

void ZeCategorizerFlagsPanel::UpdateColumn(int32_t category)
{
    if (category < 0 || category >= kCategories)
        return;
    for (int32_t f = 0; f < kFlags; ++f)
    {
        ZeButton* button = m_buttons[category][f];
        if (!button)
            continue;
        // The 64-bit one matters, since f runs up to 63 and a plain int cannot be shifted that
        // far.
        const uint64_t bit = uint64_t(1) << f;
        const bool forbidden = (m_state->exclude[category] & bit) != 0;
        button->SetEnabled(true);
        // A forbidden flag is switched on too and differs by style and colour; it wins when both
        // bits are set. With exclude bit 3 set, button 3 is switched, highlighted and has style 2.
        // A released button gets style 3 but is not switched.
        button->SetSwitched(forbidden || (m_state->include[category] & bit) != 0);
        m_styles[category][f] = static_cast<uint8_t>(forbidden ? kForbiddenStyle : kRequiredStyle);
        button->useHighlightColor = forbidden;
    }
}

void ZeCategorizerFlagsPanel::ShowItemFlags(const ZeCategorizerItem* item)
{
    // Goes through the whole table, not just the existing buttons, so no mark of an earlier item
    // survives. The marks come from the item's own required flags, not from the state this panel
    // edits.
    for (int32_t c = 0; c < kCategories; ++c)
        for (int32_t f = 0; f < kFlags; ++f)
        {
            const bool has = item && (item->state.include[c] & (uint64_t(1) << f)) != 0;
            m_marks[c][f] = static_cast<uint8_t>(has ? kItemMark : 0);
            if (m_buttons[c][f])
                m_buttons[c][f]->marked = has;
        }
    Invalidate();
}

void ZeCategorizerFlagsPanel::OnFlagClick(int32_t category, int32_t flag)
{
    if (category < 0 || category >= kCategories || flag < 0 || flag >= kFlags)
        return;
    const uint8_t keys = GetModifierKeys();
    const uint64_t bit = uint64_t(1) << flag;
    // Tested before the single keys, because the full combination would also pass the Shift test
    // below and clear the category.
    if ((keys & (kModifierControl | kModifierAlt | kModifierShift)) ==
        (kModifierControl | kModifierAlt | kModifierShift))
    {
        ZeFlagChangeEventArgs args;
        args.sender = this;
        args.category = category;
        args.flag = flag;
        FlagChangeRequest.ExecuteImmediately(args);
        return;
    }
    // Shift takes precedence over Ctrl, and Alt alone counts as a plain click.
    if (keys & kModifierShift)
    {
        m_state->include[category] = 0;
        m_state->exclude[category] = 0;
    }
    else if (keys & kModifierControl)
    {
        // Clearing one mask while toggling the other keeps a flag from being required and
        // forbidden at once. For flag 2 (bit value 4) with include 4, Ctrl+click gives include 0
        // and exclude 4; a second one gives 0 and 0.
        m_state->include[category] &= ~bit;
        m_state->exclude[category] ^= bit;
    }
    else
    {
        m_state->include[category] ^= bit;
        m_state->exclude[category] &= ~bit;
    }
    Actualise();
    FireChangeEvent();
}

ZeButton* ZeCategorizerFlagsPanel::GetFlagButton(int32_t category, int32_t flag) const noexcept
{
    if (category < 0 || category >= kCategories || flag < 0 || flag >= kFlags)
        return nullptr;
    return m_buttons[category][flag];
}

int32_t ZeCategorizerFlagsPanel::GetSwitchedStyle(int32_t category, int32_t flag) const noexcept
{
    // GetFlagButton doubles as the bounds check, so the table is read only with valid indices.
    return GetFlagButton(category, flag) ? m_styles[category][flag] : 0;
}

int32_t ZeCategorizerFlagsPanel::GetMark(int32_t category, int32_t flag) const noexcept
{
    return GetFlagButton(category, flag) ? m_marks[category][flag] : 0;
}
