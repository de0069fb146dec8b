// The device browser's view state record.
#include "plugin/state/ZeBrowserViewState.h"

#include "core/ZeHashedString.h"
#include "core/ZeVariant.h"
#include "io/ZeXMLElement.h"

#include <gtest/gtest.h>

namespace
{
ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

bool Has(ZeXMLElement& element, const char* key)
{
    return element.HasAttribute(ZeHashedString(Text(key)));
}

void Set(ZeXMLElement& element, const char* key, const ZeVariant& value)
{
    element.SetAttribute(ZeHashedString(Text(key)), value);
}

ZeBrowserViewState Changed()
{
    ZeBrowserViewState state;
    state.CollapseTree = false;
    state.SelectedTree = Text("Effects/Delay");
    state.CollapseCategories = true;
    state.ShowFavourites = true;
    state.ShowImages = false;
    state.ImageColumns = 4;
    return state;
}
} // namespace

TEST(ZeBrowserViewStateTest, DefaultsWriteNothingAndChangesRoundTrip)
{
    ZeBrowserViewState defaults;
    ZeXMLElement empty(Text("Devices"));
    ZeStoreContext saveEmpty{ZeStoreContext::kSaving, &empty};
    defaults.Store(saveEmpty, true);
    EXPECT_EQ(empty.GetAttributeCount(), 0);

    ZeBrowserViewState state = Changed();
    state.ShowImages = true;
    state.ImageColumns = 2;
    ZeXMLElement some(Text("Devices"));
    ZeStoreContext saveSome{ZeStoreContext::kSaving, &some};
    state.Store(saveSome, true);
    EXPECT_FALSE(Has(some, "ShowImages"));
    EXPECT_FALSE(Has(some, "ImageColumns"));

    ZeBrowserViewState changed = Changed();
    ZeXMLElement record(Text("Devices"));
    ZeStoreContext save{ZeStoreContext::kSaving, &record};
    changed.Store(save, true);
    ASSERT_TRUE(Has(record, "ShowImages"));
    EXPECT_FALSE(record.GetAttribute().ToBool());
    ZeBrowserViewState loaded;
    ZeStoreContext load{0, &record};
    loaded.Store(load, true);
    EXPECT_FALSE(loaded.CollapseTree);
    EXPECT_EQ(loaded.SelectedTree, "Effects/Delay");
    EXPECT_TRUE(loaded.CollapseCategories);
    EXPECT_TRUE(loaded.ShowFavourites);
    EXPECT_FALSE(loaded.ShowImages);
    EXPECT_EQ(loaded.ImageColumns, 4);

    ZeStoreContext loadEmpty{0, &empty};
    loaded.Store(loadEmpty, true);
    EXPECT_TRUE(loaded.CollapseTree);
    EXPECT_TRUE(loaded.SelectedTree.IsEmpty());
    EXPECT_FALSE(loaded.CollapseCategories);
    EXPECT_FALSE(loaded.ShowFavourites);
    EXPECT_TRUE(loaded.ShowImages);
    EXPECT_EQ(loaded.ImageColumns, 2);
}

TEST(ZeBrowserViewStateTest, RestrictedTreesAndBrowsersWithoutATree)
{
    ZeXMLElement preset(Text("Devices"));
    Set(preset, "ShowFavourites", ZeVariant(true));
    Set(preset, "ImageColumns", ZeVariant(5));
    preset.SetFlags(static_cast<uint8_t>(preset.GetFlags() | 1));
    ZeBrowserViewState state = Changed();
    ZeStoreContext load{0, &preset};
    state.Store(load, true);
    EXPECT_EQ(state.ImageColumns, 4) << "a preset or undo tree leaves the view alone";
    EXPECT_FALSE(state.ShowImages);

    ZeXMLElement record(Text("Devices"));
    Set(record, "CollapseTree", ZeVariant(false));
    Set(record, "SelectedTree", ZeVariant(Text("Synths")));
    ZeBrowserViewState flat;
    ZeStoreContext loadFlat{0, &record};
    flat.Store(loadFlat, false);
    EXPECT_TRUE(flat.CollapseTree);
    EXPECT_TRUE(flat.SelectedTree.IsEmpty());
    ZeXMLElement saved(Text("Devices"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    Changed().Store(save, false);
    EXPECT_FALSE(Has(saved, "CollapseTree"));
    EXPECT_FALSE(Has(saved, "SelectedTree"));
}
