// Tests of the editors' shared routines: the tolerant stable sort and Q labels.
#include "plugin/editors/panel/ZePluginEditorHelpers.h"

#include "core/text/ZeString.h"
#include "drawing/ZeContent.h"
#include "plugin/editors/panel/ZeNameListItem.h"

#include <gtest/gtest.h>

TEST(ZePluginEditorHelpersTest, SortByDoubleKeyIsStableWithinTheTolerance)
{
    // Each record points at its own starting index, so the order read back after the sort shows
    // where it came from.
    int tags[7] = {0, 1, 2, 3, 4, 5, 6};
    // An exact sort would put index 4, with the key 1 - 3e-11, before 1 and 2. The three keys span
    // just 6e-11, less than the tolerance, so they have to stay as 1, 2, 4.
    std::vector<ZeDoubleKeyed> records = {{3.0, &tags[0]}, {1.0, &tags[1]},         {1.0 + 3e-11, &tags[2]},
                                          {2.0, &tags[3]}, {1.0 - 3e-11, &tags[4]}, {0.5, &tags[5]},
                                          {2.0, &tags[6]}};
    SortByDoubleKey(records);
    std::vector<int> order;
    for (const ZeDoubleKeyed& r : records)
        order.push_back(*static_cast<int*>(r.record));
    // The three keys within 1e-10 of 1 keep their order, as do the two 2s.
    EXPECT_EQ(order, (std::vector<int>{5, 1, 2, 4, 3, 6, 0}));
    std::vector<ZeDoubleKeyed> none;
    SortByDoubleKey(none);
    EXPECT_TRUE(none.empty());
}

TEST(ZePluginEditorHelpersTest, FilterQLabel)
{
    EXPECT_EQ(FormatFilterQLabel(0.0, 0).ToUTF8(), "Q 20.00");
    // The two ends are reciprocal: 20 at 0.0 and 1/20 = 0.05 at 1.0.
    EXPECT_EQ(FormatFilterQLabel(1.0, 0).ToUTF8(), "Q 0.05");
    // The second argument picks the form: 16 gives a percentage, 0 and 17 do not.
    const std::string percent = FormatFilterQLabel(0.5, 16).ToUTF8();
    EXPECT_EQ(percent.rfind("Q ", 0), 0u);
    EXPECT_NE(percent.find('%'), std::string::npos) << percent;
    EXPECT_EQ(FormatFilterQLabel(0.5, 17).ToUTF8().find('%'), std::string::npos);
}

TEST(ZePluginEditorHelpersTest, NameListItemShowsACopyOfTheCurrentName)
{
    ZeString name = ZeString::FromUTF8("Analyzer 1");
    ZeNameListItem item(name);
    const ZeContentPtr first = item.GetContent();
    EXPECT_EQ(first.GetText(), name);
    name = ZeString::FromUTF8("Spectrum");
    EXPECT_EQ(first.GetText(), ZeString::FromUTF8("Analyzer 1")) << "a copy, not the name itself";
    const ZeContentPtr second = item.GetContent();
    EXPECT_EQ(second.GetText(), name) << "the object's new name";
    // first is still held here, so its address cannot have been reused; different addresses prove
    // a second object.
    EXPECT_NE(second.Get(), first.Get()) << "a new content each time";
    EXPECT_EQ(item.GetId(), name);
}
