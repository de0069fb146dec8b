// The device browser's view state record, stored by the categorizer.
#include "presets/ZeBrowserViewState.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"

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

// A categorizer with one category "Type" (flags "Bass", "Lead") and its category tree.
struct Browser
{
    // The position of a name in the list is its bit in the category's selection: "Bass" is bit 0
    // and "Lead" bit 1, so a selection of 2 means "Lead" alone. The null pointer ends the list.
    Browser(bool tree = true)
    {
        static const char* const kFlags[] = {"Bass", "Lead", nullptr};
        categorizer.AddCategory(Text("Type"), kFlags);
        categorizer.SetTreeEnabled(tree);
    }
    // One call serves both directions: with kSaving in the flags the view is written to the
    // element, with 0 the element is read into the view.
    void Store(ZeBrowserViewState& view, ZeXMLElement& element, uint32_t flags)
    {
        ZeStoreContext context{flags, &element};
        categorizer.StoreViewState(view, context);
    }
    ZeCategorizer categorizer;
};

// The fields set here all differ from their defaults, so a save has to write them and a load that
// skips one is noticed.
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
    Browser browser;
    ZeBrowserViewState defaults;
    ZeXMLElement empty(Text("Devices"));
    browser.Store(defaults, empty, ZeStoreContext::kSaving);
    EXPECT_EQ(empty.GetAttributeCount(), 0);
    EXPECT_EQ(empty.GetSubItemCount(), 0) << "no flag selected: no category state either";

    // These two fields go back to their default values while the others stay changed, which shows
    // that the choice to write is made per field.
    ZeBrowserViewState state = Changed();
    state.ShowImages = true;
    state.ImageColumns = 2;
    ZeXMLElement some(Text("Devices"));
    browser.Store(state, some, ZeStoreContext::kSaving);
    EXPECT_FALSE(Has(some, "ShowImages"));
    EXPECT_FALSE(Has(some, "ImageColumns"));

    ZeBrowserViewState changed = Changed();
    changed.categories.include[0] = 2;
    ZeXMLElement record(Text("Devices"));
    browser.Store(changed, record, ZeStoreContext::kSaving);
    ASSERT_TRUE(Has(record, "ShowImages"));
    // GetAttribute takes no key: it relies on the attribute that the lookup in Has found just
    // before, so no other lookup may come between the two lines.
    EXPECT_FALSE(record.GetAttribute().ToBool());
    ZeBrowserViewState loaded;
    browser.Store(loaded, record, 0);
    EXPECT_EQ(loaded.categories.include[0], 2u) << "the category selection comes first";
    EXPECT_FALSE(loaded.CollapseTree);
    EXPECT_EQ(loaded.SelectedTree, "Effects/Delay");
    EXPECT_TRUE(loaded.CollapseCategories);
    EXPECT_TRUE(loaded.ShowFavourites);
    EXPECT_FALSE(loaded.ShowImages);
    EXPECT_EQ(loaded.ImageColumns, 4);

    // The target still holds the changed values. An absent attribute therefore has to reset its
    // field to the default instead of leaving it as it was.
    browser.Store(loaded, empty, 0);
    EXPECT_EQ(loaded.categories.include[0], 0u);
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
    // Sets the lowest flag bit and keeps the others. With it the load below skips the view fields,
    // although ShowFavourites and ImageColumns are present.
    preset.SetFlags(static_cast<uint8_t>(preset.GetFlags() | 1));
    preset.FindOrAddSubItem(Text("CategoryState"))
        ->FindOrAddSubItem(Text("Type"))
        ->SetAttribute(ZeHashedString(Text("Bass")), ZeVariant(true));
    Browser browser;
    ZeBrowserViewState state = Changed();
    browser.Store(state, preset, 0);
    EXPECT_EQ(state.ImageColumns, 4) << "a preset or undo tree leaves the view alone";
    EXPECT_EQ(state.categories.include[0], 1u) << "but its category selection is loaded";
    // False is not the default, so absent attributes reset nothing either.
    EXPECT_FALSE(state.ShowImages);

    ZeXMLElement record(Text("Devices"));
    Set(record, "CollapseTree", ZeVariant(false));
    Set(record, "SelectedTree", ZeVariant(Text("Synths")));
    Browser flatBrowser(false);
    ZeBrowserViewState flat;
    // The default is true, so a value that stays false shows that the field was neither loaded nor
    // reset.
    flat.CollapseTree = false;
    flatBrowser.Store(flat, record, 0);
    EXPECT_FALSE(flat.CollapseTree) << "a browser without a tree ignores the tree's fields";
    EXPECT_TRUE(flat.SelectedTree.IsEmpty());
    ZeXMLElement saved(Text("Devices"));
    // Both tree fields differ from their defaults here, so only the disabled tree can explain
    // their absence from the saved element.
    ZeBrowserViewState changed = Changed();
    flatBrowser.Store(changed, saved, ZeStoreContext::kSaving);
    EXPECT_FALSE(Has(saved, "CollapseTree"));
    EXPECT_FALSE(Has(saved, "SelectedTree"));
}
