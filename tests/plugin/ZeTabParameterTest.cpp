// The tab parameter's stored page.
#include "plugin/parameters/ZeTabParameter.h"

#include "core/ZeHashedString.h"
#include "core/ZeVariant.h"
#include "io/ZeXMLElement.h"

#include <gtest/gtest.h>

// The steps build on one another: the record saved with page 3 is the one the second parameter
// loads.
TEST(ZeTabParameterTest, StoresTheSelectedPageOnlyAwayFromTheFirst)
{
    ZeTabParameter tab;
    tab.Setup(nullptr, ZeString("Globals"), ZeString("globals"), ZeString(), 0);
    EXPECT_EQ(tab.GetKind(), 8);
    EXPECT_EQ(tab.TabFlags, 0x3A);
    ZeXMLElement record(ZeString("Plugin"));
    ZeStoreContext save{ZeStoreContext::kSaving, &record};
    tab.Store(save, false);
    // Page 0 is written only when the second argument of Store forces it, so the same record then
    // gains one attribute.
    EXPECT_EQ(record.GetAttributeCount(), 0) << "first page: nothing unless forced";
    tab.Store(save, true);
    EXPECT_EQ(record.GetAttributeCount(), 1);

    tab.SelectedTab = 3;
    ZeXMLElement third(ZeString("Plugin"));
    ZeStoreContext saveThird{ZeStoreContext::kSaving, &third};
    tab.Store(saveThird, false);
    // The page is stored under the parameter's reference text with "Tab" appended, so the test
    // builds its key the same way.
    ZeString key = tab.GetReferenceText(true);
    key.Append(ZeString("Tab"));
    ASSERT_TRUE(third.HasAttribute(ZeHashedString(key)));
    // GetAttribute takes no key here, so it relies on the lookup by HasAttribute just before it.
    EXPECT_EQ(third.GetAttribute().ToInt(), 3);

    ZeTabParameter loaded;
    loaded.Setup(nullptr, ZeString("Globals"), ZeString("globals"), ZeString(), 0);
    ZeStoreContext load{ZeStoreContext::kCompactNames, &third};
    loaded.Store(load, false);
    EXPECT_EQ(loaded.SelectedTab, 3);
    ZeXMLElement empty(ZeString("Plugin"));
    ZeStoreContext loadEmpty{ZeStoreContext::kCompactNames, &empty};
    // The parameter still holds 3 from the load above, so a result of 0 shows that a missing
    // attribute resets the page.
    loaded.Store(loadEmpty, false);
    EXPECT_EQ(loaded.SelectedTab, 0) << "missing: the first page";

    ZeTabParameter hidden;
    hidden.Setup(nullptr, ZeString("Hidden"), ZeString("~"), ZeString(), 4);
    hidden.SelectedTab = 2;
    ZeXMLElement none(ZeString("Plugin"));
    ZeStoreContext saveNone{ZeStoreContext::kSaving, &none};
    hidden.Store(saveNone, true);
    hidden.StoreSelectionByName(saveNone);
    // The forced Store came first, so a count of 1 shows that it wrote nothing for the name "~".
    ASSERT_EQ(none.GetAttributeCount(), 1) << "only the named selection";
    EXPECT_TRUE(none.HasAttribute(ZeHashedString(ZeString("Hidden"))));
}
