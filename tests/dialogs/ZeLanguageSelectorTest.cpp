// Tests of the language selector: radio buttons up to 16 languages, a list box from 17, the current
// language chosen or the first, accent-folded ids, the default title and Escape without Cancel.
#include "dialogs/ZeLanguageSelector.h"

#include "controls/lists/ZeListBox.h"
#include "core/text/locale/ZeLocale.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using controlstest::StyledScope;

namespace
{
ZeArray<int32_t> FirstLanguages(int32_t count, int32_t from = 0)
{
    ZeArray<int32_t> numbers;
    for (int32_t i = 0; i < count; ++i)
        numbers.Add(from + i);
    return numbers;
}

// The first language whose name has a letter outside ASCII, or -1.
int32_t AccentedLanguage()
{
    for (int32_t i = 0; i < ZeLocale::kLanguageCount; ++i)
    {
        const ZeString name = ZeLocale::GetLanguageName(i);
        for (int32_t c = 0; c < name.Length(); ++c)
            if (name[c] > 127 && FoldDiacritic(name[c]) != name[c])
                return i;
    }
    return -1;
}
} // namespace

TEST(ZeLanguageSelectorTest, RadioButtonsOrAListAndTheChoiceReadBack)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t current;
        bool list;
        int32_t selected;
    };
    const Case cases[] = {
        {"sixteen give radio buttons", 16, 3, false, 3},
        {"current not listed: the first", 16, 100, false, 0},
        {"seventeen give a list box", 17, 5, true, 5},
        {"list, current not listed: the first", 17, 100, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeLanguageSelector selector(owner.get(), FirstLanguages(c.count), c.current, true, ZeString());
        EXPECT_EQ(selector.GetCaption(), ZeString("Select language"));
        EXPECT_EQ(selector.listBox != nullptr, c.list);
        EXPECT_EQ(selector.radioGroup.Count(), c.list ? 0 : c.count);
        EXPECT_EQ(selector.GetSelectedLanguage(), c.selected);
        if (c.list)
        {
            EXPECT_EQ(selector.FindControl(ZeString("languages")), selector.listBox);
            EXPECT_EQ(selector.listBox->minVisibleRows, 16);
        }
        else
        {
            // Choosing another box changes the answer.
            selector.radioGroup.Get(7)->SetState(ZeCheckStateReference::Value(1));
            EXPECT_EQ(selector.GetSelectedLanguage(), 7);
        }
    }

    // Without Ok and Cancel, Escape does not close the window; a title is used as given.
    ZeLanguageSelector plain(owner.get(), FirstLanguages(3), 1, false, ZeString("Sprache"));
    EXPECT_FALSE(plain.flags.closeOnEscape);
    EXPECT_EQ(plain.GetCaption(), ZeString("Sprache"));
    EXPECT_EQ(plain.radioGroup.Count(), 3);

    // Ids are "language" and the name; a name with an accented letter gives a plain id.
    int32_t accented = AccentedLanguage();
    if (accented < 0)
        accented = 42;
    ZeArray<int32_t> one;
    one.Add(accented);
    ZeLanguageSelector folded(owner.get(), one, accented, true, ZeString());
    ZeString id = ZeString("language");
    ZeString name = ZeLocale::GetLanguageName(accented);
    name.FoldDiacritics();
    id.Append(name);
    ASSERT_NE(folded.FindControl(id), nullptr) << id.ToUTF8();
    EXPECT_EQ(folded.GetSelectedLanguage(), accented);

    std::unique_ptr<ZeLanguageSelector> all(
        ZeLanguageSelector::ZeLanguageSelector_All(owner.get(), 42, true, ZeString()));
    EXPECT_NE(all->listBox, nullptr);
    EXPECT_EQ(all->GetSelectedLanguage(), 42);
}
