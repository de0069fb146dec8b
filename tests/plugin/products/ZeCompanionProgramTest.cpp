// The companion program: the request file, the single start under its lock file with a test script
// as the companion, the downloads page without one, and the add-on requirement decisions.
#include "plugin/products/ZeCompanionProgram.h"

#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeInstanceLock.h"
#include "plugin/editors/window/ZeCompanionLaunch.h"
#include "plugin/settings/ZePluginOnline.h"
#include "tests/support/ZeTestSupport.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// At namespace scope so that the link hook, a lambda without captures, can append to it.
// CompanionScope clears it on construction, so a test sees only the links opened during its own
// run.
std::vector<std::string> s_openedLinks;

// A file that cannot be opened gives an empty string and no error, since an unopened stream has
// nothing to insert. Polling Calls() before the companion has created calls.txt depends on that.
std::string CompanionRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// A fresh home and runtime folder, a recording link hook and recorded message boxes.
struct CompanionScope
{
    // Must stay the first member: homeVariable and runtime read its path in their initialisers,
    // and members are initialised in declaration order.
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    // Without XDG_DATA_HOME the data folder falls back to .local/share below HOME, which is the
    // path RequestFile() builds.
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ZeTestEnvironment runtime{"XDG_RUNTIME_DIR", home.Path().c_str()};
    ZePluginLinkHooks savedHooks;

    CompanionScope()
    {
        // Special paths are cached, so the cache is dropped after HOME has changed; a path
        // resolved earlier would otherwise still point outside the temporary folder.
        ze::detail::ResetSpecialPathCache();
        ZeTestMessageBoxes::Install();
        ZeTestMessageBoxes::Clear();
        s_openedLinks.clear();
        ZePluginLinkHooks hooks;
        hooks.openWeb = [](const ZeString& address) { s_openedLinks.push_back(address.ToUTF8()); };
        // Setting the hooks returns the previous ones, which the destructor puts back.
        savedHooks = ZeSetPluginLinkHooks(hooks);
    }
    ~CompanionScope()
    {
        // The program path is global state. Emptying it lets a later test start with no companion
        // set, as the downloads page test and the product list test expect.
        ZeSetCompanionProgramPath(ZeString());
        ZeSetPluginLinkHooks(savedHooks);
        ZeTestMessageBoxes::Clear();
        ze::detail::ResetSpecialPathCache();
    }
    std::string RequestFile() const
    {
        return home.Path() + "/.local/share/KorvantaProduction/Downloader/AddonsInstall.xml";
    }
    /// A companion that records its arguments, one line per start, and runs until "stop" exists.
    std::string WriteCompanion() const
    {
        // Each start appends the argument count, a space and the arguments, so a start without
        // arguments leaves the line "0 " with its trailing space. Appending instead of overwriting
        // is what lets a test count the starts.
        const std::string script = home.Path() + "/companion.sh";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "echo \"$# $*\" >> \""
                              << home.Path()
                              << "/calls.txt\"\n"
                                 "while [ ! -e \""
                              << home.Path() << "/stop\" ]; do sleep 0.05; done\n";
        // The script is started directly, so it needs the execute permission. The temporary stream
        // above was closed at the end of its statement, so the file is complete by now.
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }
    std::string Calls() const { return CompanionRead(home.Path() + "/calls.txt"); }
};

/// Waits (bounded) until the condition holds; the companion runs on its own.
template <class Condition> bool CompanionEventually(Condition condition)
{
    // 400 rounds of 25 ms give about 10 seconds before the wait is given up; a condition that
    // holds earlier ends it at once.
    for (int i = 0; i < 400; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // One last look after the final sleep, so a condition met during that sleep still counts.
    return condition();
}
} // namespace

TEST(ZeCompanionProgram, WithoutAProgramTheRequestIsWrittenAndTheDownloadsPageOpens)
{
    CompanionScope scope;
    ZePluginOnlineSettings settings = ZeGetPluginOnlineSettings();
    const ZePluginOnlineSettings saved = settings;
    settings.webAddress = ZeString("https://example.test");
    ZeSetPluginOnlineSettings(settings);
    // The result is 0 because no process was started; a real start gives 1.
    EXPECT_EQ(ZeRunCompanionProgram(nullptr, ZeString("Big Drums, Extra Kit")), 0);
    ZeSetPluginOnlineSettings(saved);
    // The page is the configured web address with "/downloads" appended, and it is opened exactly
    // once.
    EXPECT_EQ(s_openedLinks, std::vector<std::string>{"https://example.test/downloads"});
    ZeXMLElement request;
    request.LoadFromFile(ZeString::FromUTF8(scope.RequestFile()));
    EXPECT_EQ(request.GetName().ToUTF8(), "Addon_requirements");
    // Spaces go both after the comma and inside the names: "Big Drums, Extra Kit" becomes
    // "BigDrums,ExtraKit", while the comma stays as the separator.
    EXPECT_EQ(request.GetAttributeString(ZeHashedString("Requirements"), ZeString()).ToUTF8(), "BigDrums,ExtraKit");
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

TEST(ZeCompanionProgram, TheCompanionStartsOnceWhileItsLockIsHeld)
{
    CompanionScope scope;
    ZeSetCompanionProgramPath(ZeString::FromUTF8(scope.WriteCompanion()));
    const std::string lock = ZeGetCompanionLockPath().ToUTF8();
    // The lock file lies in XDG_RUNTIME_DIR, which the scope points to its temporary home, so a
    // companion running for the real user does not disturb the test.
    EXPECT_EQ(lock, scope.home.Path() + "/KorvantaProductionZeTrovalinMutexForSingleInstancePC.lock");

    EXPECT_EQ(ZeRunCompanionProgram(nullptr, ZeString()), 1);
    // The start returns before the script has run, so its first line has to be waited for.
    ASSERT_TRUE(CompanionEventually([&] { return !scope.Calls().empty(); }));
    EXPECT_EQ(scope.Calls(), "0 \n") << "started with no arguments";
    EXPECT_TRUE(ZeInstanceLock::IsHeld(lock)) << "the running companion holds the lock";

    // Running already: the request is queued, nothing is started.
    EXPECT_EQ(ZeRunCompanionProgram(nullptr, ZeString("Kit A")), 0);
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Another instance of ZeTrovalin is already running!Requested addons are queued and will be installed "
              "automatically.");
    // The request must reach the file even when nothing is started, because the running companion
    // is expected to pick it up from there.
    EXPECT_NE(CompanionRead(scope.RequestFile()).find("Requirements=\"KitA\""), std::string::npos);

    // Once it ends, the lock is free and the next request starts it again.
    std::ofstream(scope.home.Path() + "/stop") << "";
    // The script looks for "stop" every 0.05 s, so the lock is released a little after the file
    // appears.
    ASSERT_TRUE(CompanionEventually([&] { return !ZeInstanceLock::IsHeld(lock); }));
    // Without removing "stop" first, the next companion would leave its loop at once and the lock
    // would not stay held.
    fs::remove(scope.home.Path() + "/stop");
    EXPECT_EQ(ZeRunCompanionProgram(nullptr, ZeString()), 1);
    ASSERT_TRUE(CompanionEventually([&] { return scope.Calls() == "0 \n0 \n"; }));
    std::ofstream(scope.home.Path() + "/stop") << "";
    EXPECT_TRUE(CompanionEventually([&] { return !ZeInstanceLock::IsHeld(lock); }));

    // A lock held by someone else (a companion started elsewhere) also keeps it from starting.
    fs::remove(scope.home.Path() + "/stop");
    // This lock is taken by the test itself, so no companion runs here; the refusal must come from
    // the lock file alone and not from a remembered child process.
    ZeInstanceLock other;
    ASSERT_TRUE(other.Acquire(lock));
    EXPECT_EQ(ZeRunCompanionProgram(nullptr, ZeString()), 0);
    ASSERT_EQ(ZeTestMessageBoxes::Take().size(), 1u);
    other.Release();
    // Still two lines, so the attempt against the foreign lock did not run the script a third
    // time.
    EXPECT_EQ(scope.Calls(), "0 \n0 \n");
}

TEST(ZeCompanionProgram, AMissingProgramIsReportedAndReleasesTheLock)
{
    CompanionScope scope;
    const std::string missing = scope.home.Path() + "/no-such-companion";
    ZeSetCompanionProgramPath(ZeString::FromUTF8(missing));
    EXPECT_EQ(ZeRunCompanionProgram(nullptr, ZeString()), 0);
    const auto boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not execute file \"" + missing + "\".");
    // Polled like the other releases, so the test does not depend on the lock being free at the
    // very moment the failed start returns.
    EXPECT_TRUE(CompanionEventually([&] { return !ZeInstanceLock::IsHeld(ZeGetCompanionLockPath().ToUTF8()); }));
}

TEST(ZeCompanionProgram, AddonRequirementDecisions)
{
    ZeXMLElement list(ZeString("PRODUCTS"));
    ZeXMLElement* item = list.AddSubItem(ZeString("item"));
    item->SetAttribute(ZeHashedString("name"), ZeString("GrandPiano"));
    item->SetAttribute(ZeHashedString("name2"), ZeString("Concert"));
    struct Case
    {
        const char* name;
        const char* device;
        const char* requirements;
        const char* firstMissing;
        bool ask;
        const char* addons;
    };
    // Named requirements win over the device. Otherwise the device's file name without folder and
    // extension is looked up: "Keys/Concert.zedevice" gives "Concert", which matches name2. An
    // unknown device still yields its name but does not ask, unless a missing sample lies in an
    // essentials folder.
    const Case cases[] = {
        {"named requirements, spaces removed", "Kits/Rock.zedevice", "Big Drums, Extra Kit", "", true,
         "BigDrums,ExtraKit"},
        {"device known to the list by its second name", "Keys/Concert.zedevice", "", "", true, "Concert"},
        {"unknown device", "Keys/Organ.zedevice", "", "/Samples/Organ/a.wav", false, "Organ"},
        {"unknown device missing essentials", "Keys/Organ.zedevice", "", "/Samples/zequillonessentials/a.wav", true,
         "ZeQuillonEssentials"},
        {"nothing to name", "", "", "", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An empty firstMissing still makes a list of one empty path, so these cases also cover an
        // empty entry, not an empty list.
        const std::vector<ZeString> missing{ZeString::FromUTF8(c.firstMissing)};
        const ZeAddonRequirementDecision d =
            ZeDecideAddonRequirements(ZeString::FromUTF8(c.device), ZeString::FromUTF8(c.requirements), missing, &list);
        EXPECT_EQ(d.ask, c.ask);
        EXPECT_EQ(d.addons.ToUTF8(), c.addons);
    }
    EXPECT_EQ(ZeEssentialAddons(true, true).ToUTF8(), "ZeQuillonEssentials,ZeKestrinEssentials");
    EXPECT_EQ(ZeEssentialAddons(false, true).ToUTF8(), "ZeKestrinEssentials");
    // A list item without "name" is damaged: the check reports it.
    list.AddSubItem(ZeString("item"));
    // "X" matches neither name of the first item, so the check goes on to the item without "name"
    // and throws.
    EXPECT_THROW(ZeDecideAddonRequirements(ZeString("X.zedevice"), ZeString(), {}, &list), ZeException);
}

TEST(ZeCompanionProgram, TheProductListIsReadBesideTheRequestFile)
{
    // No companion program is set: the list still comes from the companion's "Downloader" folder.
    CompanionScope scope;
    const std::string folder = scope.home.Path() + "/.local/share/KorvantaProduction/Downloader";
    fs::create_directories(folder);
    struct Case
    {
        const char* name;
        const char* content; // nullptr: no file
        bool listed;
        const char* firstItem;
    };
    const Case cases[] = {
        {"a readable list", "<PRODUCTS><item name=\"GrandPiano\" name2=\"Concert\"/></PRODUCTS>", true, "GrandPiano"},
        {"no list", nullptr, false, ""},
        {"a damaged list", "<PRODUCTS><item name=", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removing the previous case's file is what makes the "no list" case true; removing a file
        // that does not exist is no error here.
        fs::remove(folder + "/PRODUCTSX.xml");
        if (c.content != nullptr)
            std::ofstream(folder + "/PRODUCTSX.xml") << c.content;
        // The name is a marker: after a failed load it must still be there, which shows that the
        // caller's element was left as it was.
        ZeXMLElement list(ZeString("untouched"));
        // A missing and a damaged list both give false and no exception, although the XML of the
        // last case breaks off inside a tag.
        EXPECT_EQ(ZeLoadCompanionProductList(list), c.listed);
        if (c.listed)
        {
            // An assertion that ends the test, because the next statement dereferences this item.
            ASSERT_NE(list.GetFirstSubItem(), nullptr);
            EXPECT_EQ(list.GetFirstSubItem()->GetAttributeString(ZeHashedString("name"), ZeString()).ToUTF8(),
                      c.firstItem);
        }
        else
        {
            EXPECT_EQ(list.GetName().ToUTF8(), "untouched");
        }
    }
}
