// The tab parameter's stored page.
#include "plugin/parameters/kinds/ZeTabParameter.h"

#include "controls/panels/ZeTabSet.h"
#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>

// Checks a tab parameter in two roles: as a stored value that writes its selected page into an XML
// element and reads it back, and as the model behind a tab set on screen. The store test hands one
// record from a saving parameter to a loading one, so key and default are checked from both ends.
// The attached tests build a headless window and join parameter and tab item through AttachTab. A
// click on the tab's switch then reaches the bound parameter at once, while a change posted by the
// parameter shows after the global event queue has run.
TEST(ZeTabParameterTest, StoresTheSelectedPageOnlyAwayFromTheFirst)
{
    ZeTabParameter tab;
    tab.Setup(nullptr, ZeString("Globals"), ZeString("globals"), ZeString(), 0);
    EXPECT_EQ(tab.GetKind(), 8);
    EXPECT_EQ(tab.TabFlags, 0x3A);
    ZeXMLElement record(ZeString("Plugin"));
    ZeStoreContext save{ZeStoreContext::kSaving, &record};
    tab.Store(save, false);
    EXPECT_EQ(record.GetAttributeCount(), 0) << "first page: nothing unless forced";
    tab.Store(save, true);
    EXPECT_EQ(record.GetAttributeCount(), 1);

    // Page 3 is not the first page, so the unforced store that wrote nothing above must now write
    // an attribute.
    tab.SelectedTab = 3;
    ZeXMLElement third(ZeString("Plugin"));
    ZeStoreContext saveThird{ZeStoreContext::kSaving, &third};
    tab.Store(saveThird, false);
    // The attribute's name is built from the parameter's own reference text with "Tab" behind it,
    // so the check follows the parameter's naming.
    ZeString key = tab.GetReferenceText(true);
    key.Append(ZeString("Tab"));
    ASSERT_TRUE(third.HasAttribute(ZeHashedString(key)));
    EXPECT_EQ(third.GetAttribute().ToInt(), 3);

    ZeTabParameter loaded;
    loaded.Setup(nullptr, ZeString("Globals"), ZeString("globals"), ZeString(), 0);
    ZeStoreContext load{ZeStoreContext::kCompactNames, &third};
    loaded.Store(load, false);
    EXPECT_EQ(loaded.SelectedTab, 3);
    // The page is still 3 when this load begins, so the 0 afterwards shows that a missing
    // attribute resets the page instead of leaving it alone.
    ZeXMLElement empty(ZeString("Plugin"));
    ZeStoreContext loadEmpty{ZeStoreContext::kCompactNames, &empty};
    loaded.Store(loadEmpty, false);
    EXPECT_EQ(loaded.SelectedTab, 0) << "missing: the first page";

    // With "~" as its third text the parameter writes nothing through Store, even when forced and
    // away from the first page. StoreSelectionByName still writes, under the plain name "Hidden".
    ZeTabParameter hidden;
    hidden.Setup(nullptr, ZeString("Hidden"), ZeString("~"), ZeString(), 4);
    hidden.SelectedTab = 2;
    ZeXMLElement none(ZeString("Plugin"));
    ZeStoreContext saveNone{ZeStoreContext::kSaving, &none};
    hidden.Store(saveNone, true);
    hidden.StoreSelectionByName(saveNone);
    ASSERT_EQ(none.GetAttributeCount(), 1) << "only the named selection";
    EXPECT_TRUE(none.HasAttribute(ZeHashedString(ZeString("Hidden"))));
}

TEST(ZeTabParameterTest, AttachedTabsShowThePageAndTheGroupSwitch)
{
    guitest::HeadlessScope scope;
    ZeGainTestPlugin plugin;
    ZeTabParameter tab;
    tab.Setup(&plugin, ZeString("Pages"), ZeString("Pg"), ZeString(), 4);
    EXPECT_TRUE(tab.HasFlag(ZeParameterFlag::SmartRandomGroup));
    ZeGroupParameter group;
    group.Setup(&plugin, ZeString("Echo"), ZeString(), ZeString(), false);
    tab.SwitchParameter = &group;

    // The window owns the tab set and the pages.
    ZeControl window(&scope.root, ZeString("Window"));
    ZeTabSet& tabs = *new ZeTabSet(&window, ZeString("Tabs"), false);
    ZeTabItem* items[3] = {};
    for (int i = 0; i < 3; ++i)
        items[i] = tabs.AddTab(ZeContentPtr(ZeString("Page"), 8), new ZeControl(&window, ZeString("Page")), 0);
    ZeParameterControls::AttachTab(tab, &tabs, items[1]);
    EXPECT_EQ(items[1]->enableFlag, group.GetSwitchFlag()) << "the tab shows the group's switch";

    // A click on the tab's switch is an edit of the group.
    int edits = 0;
    group.OnEdited.AddHandler(&group, [&edits](ZeParameterEventArgs&) { ++edits; });
    *items[1]->enableFlag = true;
    // The test has already written the flag itself, as the control would, so the event only has to
    // report the click.
    ZeControlEventArgs click{0, &tabs, {}};
    items[1]->EnableEvent.ExecuteImmediately(click);
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(group.IsOn());
    EXPECT_TRUE(group.IsChanged());

    // A loaded page is shown once the change arrives.
    tab.SelectedTab = 2;
    tab.PostChangeEvent();
    // The selection is read only after the queue has run, as a posted change reaches the tab set
    // from there.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(tabs.GetSelection(), 2);

    // Without a group the tab shows the plain flag.
    bool flag = false;
    ZeTabParameter other;
    other.SwitchValue = &flag;
    ZeParameterControls::AttachTab(other, &tabs, items[2]);
    EXPECT_EQ(items[2]->enableFlag, &flag);
    // The plug-in is declared before the parameters set up with it, so they are destroyed first.
    // Its list is cleared while they still exist.
    plugin.ClearParameters();
}

// A tab shows a group through the group's own flag. A switch parameter is followed through its
// change events instead, so each change made in code is posted and the queue run before the flag
// is read.
TEST(ZeTabParameterTest, AttachedTabsShowASwitchParameterBothWays)
{
    guitest::HeadlessScope scope;
    ZeGainTestPlugin plugin;
    ZeTabParameter tab;
    tab.Setup(&plugin, ZeString("Pages"), ZeString("Pg"), ZeString(), 4);
    ZeSwitchParameter onOff;
    onOff.SetupSwitch(&plugin, ZeString("Echo on"), ZeString(), ZeString(), true);
    tab.SwitchParameter = &onOff;

    ZeControl window(&scope.root, ZeString("Window"));
    ZeTabSet& tabs = *new ZeTabSet(&window, ZeString("Tabs"), false);
    ZeTabItem* item = tabs.AddTab(ZeContentPtr(ZeString("Page"), 8), new ZeControl(&window, ZeString("Page")), 0);
    ZeParameterControls::AttachTab(tab, &tabs, item);
    ASSERT_NE(item->enableFlag, nullptr) << "a switch parameter gives the tab a switch";
    EXPECT_TRUE(*item->enableFlag);

    // A click on the tab's switch is an edit of the switch.
    int edits = 0;
    // The handler is added after set-up and attachment, so the count holds the click alone.
    onOff.OnEdited.AddHandler(&onOff, [&edits](ZeParameterEventArgs&) { ++edits; });
    *item->enableFlag = false;
    ZeControlEventArgs click{0, &tabs, {}};
    item->EnableEvent.ExecuteImmediately(click);
    EXPECT_FALSE(onOff.IsOn());
    EXPECT_EQ(edits, 1);

    // A change of the value from elsewhere (a load, the host) shows on the tab.
    onOff.SetOn(true);
    onOff.PostChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(*item->enableFlag);
    onOff.SetOn(false);
    onOff.PostChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(*item->enableFlag);
    // The flag is false before the pulse and is read without a run of the queue, so this covers
    // what the pulse does at once.
    onOff.Pulse();
    EXPECT_FALSE(*item->enableFlag) << "a pulse is no state to show";
    plugin.ClearParameters();
}
