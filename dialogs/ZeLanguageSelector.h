// ZeLanguageSelector: the "Select language" window, radio buttons for short lists, a list box for long ones.
#pragma once

#include "controls/ZeCheckBox.h"
#include "core/containers/ZeArray.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeListBox;

/// Lets the user pick a language by name from the framework's language table: up to 16 languages
/// as a column of radio buttons (ids "language" followed by the accent-folded name), 17 or more as
/// a list box "languages". It only reports the choice; the caller reads GetSelectedLanguage after
/// the window closed and applies it. Owns its children; the caller owns the window. GUI thread.
class ZeLanguageSelector : public ZeControl
{
public:
    ZeLanguageSelector(ZeControl* owner, const ZeArray<int32_t>& languages, int32_t currentLanguage, bool okAndCancel,
                       const ZeString& title);
    /// Every language of the table (so always the list box).
    static ZeLanguageSelector* ZeLanguageSelector_All(ZeControl* owner, int32_t currentLanguage, bool okAndCancel,
                                                      const ZeString& title);
    ~ZeLanguageSelector() override;

    void BuildContents(const ZeArray<int32_t>& languages, int32_t currentLanguage, bool okAndCancel);
    /// The number of the chosen language.
    int32_t GetSelectedLanguage() const;

    ZeRadioGroup radioGroup;
    ZeArray<int32_t> languageNumbers;
    ZeListBox* listBox = nullptr;
};

/// The tag of the tagged slot in which a radio button keeps its language number.
constexpr uint32_t kZeLanguageSlotTag = 0;
