// Tests of the custom editor's settings menu: the items and their order from the description, the
// window sizes and the version check link opened through the link opener.
#include "customgui/runtime/ZeCustomEditorSettingsMenu.h"

#include "customgui/runtime/ZeCustomPlugin.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
// A plug-in in a test host together with its custom part. The member order matters: the host is
// initialised from the plug-in pointer, and the custom part is looked up only after Setup().
struct MenuRig
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 4);
    ZeTestHost host{plugin};
    ZeCustomPlugin* custom = nullptr;

    MenuRig()
    {
        plugin->Setup();
        custom = &ZeCustomPlugin::Of(*plugin);
    }
};

// Joins the item ids into one string so that a whole menu is compared at once. Separators show as
// -1, and every id is followed by a space, also the last one.
std::string MenuIds(const ZeArray<ZeCustomEditorMenuItem>& items)
{
    std::string ids;
    for (const ZeCustomEditorMenuItem& item : items)
        ids += std::to_string(item.id) + " ";
    return ids;
}
} // namespace

TEST(ZeCustomEditorSettingsMenuTest, ItemsFollowTheDescription)
{
    MenuRig rig;
    // A maximum of 4 gives three oversampling items, 2000 to 2002. The value stored below is an
    // exponent: 1 stands for 2x and ticks item 2001.
    rig.custom->root.SetAttribute(ZeHashedString("maxoversampling"), ZeVariant(int32_t{4}));
    rig.custom->ApplyLimits(*rig.plugin);
    rig.custom->oversampling = 1;
    rig.custom->root.AddSubItem(ZeString("menu"))
        ->SetAttribute(ZeHashedString("target"), ZeVariant(ZeString("OverSampling")));
    // The target "2" counts from one, so it means the multiparameter with index 1, which gets its
    // name and value below.
    rig.custom->root.AddSubItem(ZeString("menu"))->SetAttribute(ZeHashedString("target"), ZeVariant(ZeString("2")));
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->Name = ZeString("Drive");
    ZePluginModulation(*rig.plugin).GetMultiParameter(1)->SetValue(1.0);
    ZeCustomEditorMenuContext context;
    // These context flags add items: existing default settings bring 223, and effective sleep
    // brings 301 and 302.
    context.defaultSettingsExist = true;
    context.sleepEffective = true;
    context.sleeping = true;
    ZeArray<ZeCustomEditorMenuItem> items;
    ZeArray<int32_t> switches;
    ZeCustomEditorSettingsMenu::BuildItems(*rig.custom, *rig.plugin, context, items, switches);
    EXPECT_EQ(MenuIds(items), "2000 2001 2002 1000 -1 0 1 2 3 4 -1 220 221 -1 222 223 -1 210 200 201 202 203 204 -1 "
                              "300 301 302 303 ");
    EXPECT_EQ(items[1].text, ZeString("Oversampling 2x"));
    EXPECT_EQ(items[1].icon, ZeCustomEditorSettingsMenu::kTicked);
    EXPECT_EQ(items[0].icon, ZeCustomEditorSettingsMenu::kUnticked);
    EXPECT_EQ(items[3].text, ZeString("Drive"));
    EXPECT_EQ(items[3].icon, ZeCustomEditorSettingsMenu::kTicked);
    // Item 1000 is the first switch, and its entry in this list is the zero-based index of its
    // multiparameter.
    ASSERT_EQ(switches.Count(), 1);
    EXPECT_EQ(switches[0], 1);
    EXPECT_EQ(items[5].text, ZeString("50%"));
    EXPECT_EQ(items[18].text, ZeString("WWW"));
    EXPECT_EQ(items[22].text, ZeString("Version: 1.0"));
    EXPECT_EQ(items[26].text, ZeString("Current status: Disabled"));

    // Without menu sub-items nothing comes before the sizes (no leading separator).
    MenuRig plain;
    ZeCustomEditorMenuContext quiet;
    // The arrays of the first menu are passed in again; the expected ids show that the build
    // replaces their contents and does not append.
    ZeCustomEditorSettingsMenu::BuildItems(*plain.custom, *plain.plugin, quiet, items, switches);
    EXPECT_EQ(MenuIds(items), "0 1 2 3 4 -1 220 221 -1 222 -1 210 200 201 202 203 204 -1 300 303 ");
}

TEST(ZeCustomEditorSettingsMenuTest, WindowSizesAndAddresses)
{
    int32_t w = 0;
    int32_t h = 0;
    // Item 2 is 100 percent. The design is drawn at twice the normal density, so 800 * 0.5 * 1.0
    // at display scale 2 gives 800 again.
    ZeCustomEditorSettingsMenu::GetWindowSize(2, 800, 500, 2.0, w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 500);
    // 75 percent of 333 at scale 1: 124.875 -> 125; of 50: 18.75 -> 19.
    ZeCustomEditorSettingsMenu::GetWindowSize(1, 333, 50, 1.0, w, h);
    EXPECT_EQ(w, 125);
    EXPECT_EQ(h, 19);

    ZeCustomEditorMenuContext context;
    context.webAddress = ZeString("https://example.org");
    context.identifier = ZeString("ZeGain");
    context.version = ZeString("2.5");
    EXPECT_EQ(ZeCustomEditorSettingsMenu::GetVersionCheckAddress(context),
              ZeString("https://example.org/ZeGain/version-check?v=2.5"));
    EXPECT_EQ(ZeCustomEditorSettingsMenu::GetWebAddress(context), ZeString("https://example.org/ZeGain/"));

    MenuRig rig;
    rig.custom->root.SetAttribute(ZeHashedString("www"), ZeVariant(ZeString("https://a.example")));
    // With no help address of its own, the description's "www" serves as documentation; once
    // "wwwhelp" is set it wins and is used whole, not appended.
    EXPECT_EQ(ZeCustomEditorSettingsMenu::GetDocumentationAddress(*rig.custom), ZeString("https://a.example"));
    rig.custom->root.SetAttribute(ZeHashedString("wwwhelp"), ZeVariant(ZeString("https://help.example")));
    EXPECT_EQ(ZeCustomEditorSettingsMenu::GetDocumentationAddress(*rig.custom), ZeString("https://help.example"));
}

TEST(ZeCustomEditorSettingsMenuTest, VersionCheckOpensTheLinkThroughXdgOpen)
{
    ZeTestTempFolder folder;
    const std::string bin = folder.Path() + "/bin";
    std::filesystem::create_directories(bin);
    const std::string opened = folder.Path() + "/opened";
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << opened << ".tmp\"\nmv \"" << opened
                                     << ".tmp\" \"" << opened << "\"\n";
    // Without the execute permission the search through PATH would not run the script.
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const char* old = std::getenv("PATH");
    // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = old ? old : "";
    // The folder goes first so that the script is found before an installed xdg-open; the old
    // entries stay because the script needs mv.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

    MenuRig rig;
    ZeCustomEditorMenuContext context;
    context.webAddress = ZeString("https://example.org");
    context.identifier = ZeString("ZeGain");
    EXPECT_TRUE(ZeCustomEditorSettingsMenu::Perform(204, *rig.custom, context));
    // The script runs in a process of its own, so the test polls for its file, for at most 250 *
    // 20 ms = 5 seconds.
    for (int i = 0; i < 250 && !std::filesystem::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    setenv("PATH", oldPath.c_str(), 1);
    std::ifstream in(opened);
    std::string line;
    std::getline(in, line);
    // The context has no version set, and the link then carries 1.0.
    EXPECT_EQ(line, "https://example.org/ZeGain/version-check?v=1.0");
    // The second web item opens the description's "www2".
    std::filesystem::remove(opened);
    rig.custom->root.SetAttribute(ZeHashedString("www2"), ZeVariant(ZeString("https://two.example")));
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    EXPECT_TRUE(ZeCustomEditorSettingsMenu::Perform(205, *rig.custom, context));
    for (int i = 0; i < 250 && !std::filesystem::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    setenv("PATH", oldPath.c_str(), 1);
    std::ifstream second(opened);
    std::getline(second, line);
    EXPECT_EQ(line, "https://two.example");
    // 220 is the copy settings item, not a link: Perform answers false and leaves it to the
    // caller.
    EXPECT_FALSE(ZeCustomEditorSettingsMenu::Perform(220, *rig.custom, context));
}
