// ZeLanguageSelector: the radio column or list of languages and the choice read back.
#include "dialogs/ZeLanguageSelector.h"

#include "controls/ZeControlBuilder.h"
#include "controls/lists/ZeListBox.h"
#include "core/text/locale/ZeLocale.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"

#include <algorithm>

namespace
{
// Offers a set of languages as radio buttons, or as a list box when there are more than 16, and
// answers the chosen language number. BuildContents filters the input into languageNumbers, and
// both presentations are built from that array in its order. Reading back differs: a radio button
// carries its language number in a property slot, while a list row is mapped through its position
// in languageNumbers. A null listBox tells GetSelectedLanguage which of the two is in use.
constexpr int32_t kMaxRadioLanguages = 16;
constexpr int32_t kWindowType = 2;

// Valid numbers run from 0 to kLanguageCount - 1; the count itself is rejected.
bool ValidLanguage(int32_t language) noexcept
{
    return language >= 0 && language < ZeLocale::kLanguageCount;
}
} // namespace

ZeLanguageSelector::ZeLanguageSelector(ZeControl* owner, const ZeArray<int32_t>& languages, int32_t currentLanguage,
                                       bool okAndCancel, const ZeString& title)
    : ZeControl(ze::detail::DialogRootFor(owner), ZeString::Borrow("languageselector"))
{
    controlType = kWindowType;
    InitializeAsWindow(owner, title.IsEmpty() ? ZeString::Borrow("Select language") : title);
    SetCaptionType(1);
    minimalClientSize = ZeSize{1, 1};
    BuildContents(languages, currentLanguage, okAndCancel);
}

ZeLanguageSelector* ZeLanguageSelector::ZeLanguageSelector_All(ZeControl* owner, int32_t currentLanguage,
                                                               bool okAndCancel, const ZeString& title)
{
    ZeArray<int32_t> all;
    for (int32_t i = 0; i < ZeLocale::kLanguageCount; ++i)
        all.Add(i);
    // The caller receives a heap object and has to see to its deletion.
    return new ZeLanguageSelector(owner, all, currentLanguage, okAndCancel, title);
}

ZeLanguageSelector::~ZeLanguageSelector()
{
    // The radio buttons die with the children; the group forgets them first.
    radioGroup.Clear();
}

void ZeLanguageSelector::BuildContents(const ZeArray<int32_t>& languages, int32_t currentLanguage, bool okAndCancel)
{
    size.width = 300;
    if (okAndCancel)
        ZeControlBuilder::AddOkCancelButtons(this, 0, nullptr, ZeContentPtr(), ZeContentPtr());
    else
    {
        // With Ok as the one button there is no way to cancel, so Escape must not close the window
        // either.
        flags.closeOnEscape = false;
        ZeControlBuilder::AddOkButton(this, ZeContentPtr());
    }
    new ZeOccupyBorderLayout(this, 10, 10, 10, 10);

    // Drops numbers outside the valid range and keeps the order and any duplicates of the rest.
    // Everything below uses this array, so positions refer to it and not to the caller's list.
    languageNumbers.Clear();
    for (int32_t language : languages)
        if (ValidLanguage(language))
            languageNumbers.Add(language);

    // Stays -1 when the current language is not offered; with duplicates the first match counts.
    int32_t currentPosition = -1;
    for (int32_t i = 0; i < languageNumbers.Count(); ++i)
        if (languageNumbers[i] == currentLanguage)
        {
            currentPosition = i;
            break;
        }

    // 16 languages still get radio buttons, 17 get the list.
    if (languageNumbers.Count() <= kMaxRadioLanguages)
    {
        ZeCheckBox* current = nullptr;
        for (int32_t i = 0; i < languageNumbers.Count(); ++i)
        {
            const ZeString name = ZeLocale::GetLanguageName(languageNumbers[i]);
            ZeString id = ZeString::Borrow("language");
            ZeString folded = name;
            folded.FoldDiacritics();
            id.Append(folded);
            auto* box = new ZeCheckBox(this, id, ZeContentPtr(name, 24));
            // Keeps the language number with the box, so reading the choice does not depend on the
            // box's position or its translated name.
            box->propertySlots.Insert(kZeLanguageSlotTag, ZeSlotValue::Plain(languageNumbers[i]));
            radioGroup.Add(box);
            (new ZeSideLayout(this, 2))->AddControl(box);
            // The current language's box, else the first.
            if (i == 0 || i == currentPosition)
                current = box;
        }
        // `current` is still null here if no valid language was left.
        radioGroup.Select(current);
        return;
    }

    listBox = new ZeListBox(this, ZeString::Borrow("languages"));
    for (int32_t language : languageNumbers)
        listBox->AddItem(new ZeListBoxItem(ZeLocale::GetLanguageName(language)));
    // Falls back to the first row when the current language is not in the list.
    listBox->SelectIndex(currentPosition >= 0 ? currentPosition : 0, false);
    listBox->minVisibleRows = 16;
    SetOverlayControl(listBox);
}

// Answers -1 when nothing is selected, so callers must check before using the number.
int32_t ZeLanguageSelector::GetSelectedLanguage() const
{
    if (listBox)
    {
        // Rows were added in the order of languageNumbers, so row 3 stands for languageNumbers[3];
        // sorting the list on its own would break this.
        const int32_t position = listBox->GetSelection();
        return position >= 0 && position < languageNumbers.Count() ? languageNumbers[position] : -1;
    }
    const ZeCheckBox* selected = radioGroup.GetSelected();
    if (!selected)
        return -1;
    const int slot = selected->propertySlots.Find(kZeLanguageSlotTag);
    return slot < 0 ? -1 : static_cast<int32_t>(selected->propertySlots.GetValue(slot).GetPlain());
}
