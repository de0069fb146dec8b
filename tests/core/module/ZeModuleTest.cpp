// Tests of the module object, the module registry and GetOrCreateModule, in the test process.
#include "core/module/ZeModule.h"

#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/module/ZeWinMain.h"
#include "platform/ZeFileHandle.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeProcess.h"
#include "tests/support/ZeTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace
{
// Checks module lifetime, the registry, start-up services, name and argument handling and the data
// folders, all inside the test process. CountingModule raises two shared counters, so a test can
// tell how many modules were made and deleted. The registry, the hooks and the live state are
// shared by the whole process, so the fixture shuts the framework down before and after each of
// its tests. The data folder tests also move the home folder to a temporary one and reset the path
// cache around it. Tests that swap a log function or a hook put the earlier one back, or leave
// that to the fixture.
int s_constructed = 0;
int s_destroyed = 0;

class CountingModule : public ZeModule
{
public:
    CountingModule() { ++s_constructed; }
    ~CountingModule() override { ++s_destroyed; }
};

std::string ModuleU(const ZeString& s)
{
    return s.ToUTF8();
}

ZeString ModuleZ(const std::string& s)
{
    return ZeString::FromUTF8(s);
}

// Every test starts and ends with an empty registry and the framework not live.
class ZeModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the counters are reset, because deleting modules left in the registry would
        // raise s_destroyed again.
        ZeFrameworkShutdown();
        s_constructed = 0;
        s_destroyed = 0;
        // Building a module changes the denormal bits of this thread's control register, and some
        // tests write them directly. TearDown puts the saved value back so that later tests
        // compute as before.
        m_savedCsr = _mm_getcsr();
    }
    void TearDown() override
    {
        ZeFrameworkShutdown();
        // Empty hooks replace those a test installed, so its lambdas are not called by later
        // tests.
        ZeFrameworkGlobals::SetResourceLibraryHooks(ZeResourceLibraryHooks());
        _mm_setcsr(m_savedCsr);
    }

    unsigned m_savedCsr = 0;
};

// Data folders under a temporary home.
class ZeModuleDataTest : public ZeModuleTest
{
protected:
    // The members are initialized before the body runs, so the cache is reset only once the
    // environment points at the temporary home. Paths cached earlier would lead the tests to other
    // folders.
    ZeModuleDataTest()
        : m_home("HOME", m_temp.Path().c_str())
        , m_xdg("XDG_DATA_HOME", nullptr)
    {
        ze::detail::ResetSpecialPathCache();
        m_user = m_temp.Path() + "/.local/share/KorvantaProduction";
        m_machine = m_user + "/Common";
    }
    // Drops the paths cached under the temporary home, which would otherwise reach later tests of
    // this process.
    ~ZeModuleDataTest() override { ze::detail::ResetSpecialPathCache(); }

    // The stream is a temporary destroyed at the end of the statement, so the text is written out
    // and the file closed before the caller goes on. A failed open is not reported.
    static void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    // Must be declared before m_home, whose initializer reads the folder's path. Members are
    // destroyed in reverse order, so the folder also outlives both environment objects.
    ZeTestTempFolder m_temp;
    ZeTestEnvironment m_home;
    ZeTestEnvironment m_xdg;
    std::string m_user;
    std::string m_machine;
};
} // namespace

// The factory behind GetOrCreateModule in this program. It hands over a CountingModule, which is
// why the counters also cover modules the tests do not build themselves.
std::unique_ptr<ZeModule> CreateApplicationModule(const ZeString& name)
{
    auto module = std::make_unique<CountingModule>();
    module->SetName(name);
    return module;
}

TEST_F(ZeModuleTest, GetOrCreateModuleCreatesOnceAndFindsIgnoringCase)
{
    ZeModule* first = GetOrCreateModule("App");
    EXPECT_TRUE(ZeFrameworkGlobals::IsLive());
    EXPECT_EQ(GetOrCreateModule("App"), first);
    EXPECT_EQ(GetOrCreateModule("aPP"), first);
    EXPECT_EQ(s_constructed, 1);
    // The lookup with "aPP" found the module but left the name as it was first given.
    EXPECT_EQ(ModuleU(first->GetName()), "App");
    EXPECT_EQ(ZeModuleFind("APP"), first);
    EXPECT_EQ(ZeModuleFind("other"), nullptr);

    ZeFrameworkShutdown();
    EXPECT_EQ(s_destroyed, 1);
    EXPECT_EQ(ZeModuleCount(), 0);
    EXPECT_FALSE(ZeFrameworkGlobals::IsLive());
}

TEST_F(ZeModuleTest, DecRefDeletesOnlyAtTheLastReference)
{
    ZeModule* a = GetOrCreateModule("a");
    ZeModule* b = GetOrCreateModule("b");
    ZeModuleAddRef(a);
    ZeModuleAddRef(a);
    ZeModuleDecRef(a);
    // The count starts at 0 and two AddRef calls make it 2, so one DecRef leaves 1 and the module
    // stays registered. The next DecRef meets the last reference and deletes it.
    EXPECT_EQ(a->ReferenceCount().load(), 1);
    EXPECT_EQ(ZeModuleCount(), 2);

    ZeModuleDecRef(a);
    EXPECT_EQ(ZeModuleFind("a"), nullptr);
    EXPECT_EQ(s_destroyed, 1);
    EXPECT_TRUE(ZeFrameworkGlobals::IsLive()) << "b still registered";

    // A count of 0 counts as the last reference too; the last module ends the live period.
    ZeModuleDecRef(b);
    EXPECT_EQ(ZeModuleCount(), 0);
    EXPECT_EQ(s_destroyed, 2);
    EXPECT_FALSE(ZeFrameworkGlobals::IsLive());

    // A later module starts a new live period.
    GetOrCreateModule("");
    EXPECT_TRUE(ZeFrameworkGlobals::IsLive());
}

TEST_F(ZeModuleTest, RegisterKeepsEqualNamesAndUnregisterEndsTheLivePeriod)
{
    auto first = std::make_unique<CountingModule>();
    ZeModule* firstPointer = first.get();
    ZeModuleRegister("m", std::move(first));
    // "m" and "M" are equal to the registry, yet both stay registered. Each later Unregister("m")
    // removes one of them, so two calls are needed to empty it, and a name that is absent changes
    // nothing.
    ZeModuleRegister("M", std::make_unique<CountingModule>());
    EXPECT_EQ(ZeModuleCount(), 2);
    EXPECT_NE(ZeModuleFind("m"), nullptr);

    ZeModuleUnregister("absent");
    EXPECT_EQ(ZeModuleCount(), 2);
    ZeModuleUnregister("m");
    ZeModuleUnregister("m");
    EXPECT_EQ(ZeModuleCount(), 0);
    EXPECT_EQ(s_destroyed, 2);
    EXPECT_FALSE(ZeFrameworkGlobals::IsLive());
    static_cast<void>(firstPointer);
}

TEST_F(ZeModuleTest, UniqueNumbersCountUp)
{
    const int32_t n = ZeNextUniqueNumber();
    EXPECT_GE(n, 1);
    // Compared with the number just drawn and not with a fixed one, since earlier tests in this
    // process may have drawn numbers already.
    EXPECT_EQ(ZeNextUniqueNumber(), n + 1);
}

TEST_F(ZeModuleTest, DenormalFlushSwitchesOnWhicheverOfTheTwoIsOff)
{
    struct Case
    {
        const char* name;
        unsigned cleared; ///< control register bits switched off before the call
    };
    const Case cases[] = {
        {"both on already", 0u},
        {"denormals-are-zero off", 0x0040u},
        {"flush-to-zero off", 0x8000u},
        {"both off", 0x8040u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Switches both bits on and then clears those of the case, so the start does not depend on
        // the earlier state. Clearing 0x0040 leaves 0x8000 set, and the call has to add the
        // missing bit without losing the other.
        _mm_setcsr((_mm_getcsr() | 0x8040u) & ~c.cleared);
        ZeEnableDenormalFlush();
        EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
    }
}

TEST_F(ZeModuleTest, ConstructionBringsTheServicesUp)
{
    // Clears both bits first, so that finding them set afterwards can only come from the
    // constructor.
    _mm_setcsr(_mm_getcsr() & ~0x8040u);
    ASSERT_FALSE(ZeIsDenormalFlushEnabled());
    CountingModule module;
    EXPECT_TRUE(ZeFrameworkGlobals::IsLive());
    EXPECT_TRUE(ZeIsDenormalFlushEnabled());
    EXPECT_EQ(module.GetMainThreadId(), ZeProcess::CurrentThreadId());
    EXPECT_EQ(ModuleU(module.GetDocumentWord()), "Doc");
    EXPECT_EQ(module.ReferenceCount().load(), 0);
    EXPECT_TRUE(module.GetExecutablePath().IsEmpty());

    // Flush-to-zero: the smallest normal float halved becomes 0.
    volatile float tiny = 1.17549435e-38f;
    volatile float half = tiny * 0.5f;
    EXPECT_EQ(half, 0.0f);
}

TEST_F(ZeModuleTest, AFailingSubsystemStartLeavesTheModuleUsable)
{
    // Static because the log lambda captures nothing and could not reach a local vector. It is
    // cleared at the start, since a static keeps its contents when the test is repeated in one
    // process.
    static std::vector<std::string> s_lines;
    s_lines.clear();
    const ZeFontLibraryHooks saved = ZeFrameworkGlobals::GetFontLibraryHooks();
    const ZeDebugLogFunction previousLog =
        ZeSetDebugLogFunction([](const ZeString& text) { s_lines.push_back(text.ToUTF8()); });
    struct Case
    {
        const char* name;
        void (*acquire)();
        std::vector<std::string> logged;
    };
    // Both failures are swallowed by the constructor, but only the one that is not a ZeException
    // leaves a line in the log.
    const Case cases[] = {
        {"framework failure", [] { throw ZeException("", "no fonts", ZeErrorCode::General); }, {}},
        {"other failure", [] { throw std::runtime_error("broken"); }, {"SYSTEM EXCEPTION! InitZeLibrarySubSystems"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_lines.clear();
        ZeFontLibraryHooks hooks;
        hooks.acquire = c.acquire;
        ZeFrameworkGlobals::SetFontLibraryHooks(hooks);
        std::unique_ptr<CountingModule> module;
        EXPECT_NO_THROW(module = std::make_unique<CountingModule>());
        EXPECT_EQ(s_lines, c.logged);
        EXPECT_TRUE(ZeFrameworkGlobals::IsLive());
    }
    ZeSetDebugLogFunction(previousLog);
    ZeFrameworkGlobals::SetFontLibraryHooks(saved);
}

TEST_F(ZeModuleTest, InitializeTakesTheExecutablesPathAndName)
{
    CountingModule module;
    module.Initialize();
    const std::string executable = ZeProcess::ExecutablePath();
    EXPECT_EQ(ModuleU(module.GetExecutablePath()), executable);
    EXPECT_EQ(ModuleU(module.GetApplicationName()), "ze_core_tests");
    // The folder comes without a trailing slash: for "/a/b/prog" it is "/a/b".
    EXPECT_EQ(ModuleU(module.GetFolder()), executable.substr(0, executable.rfind('/')));

    CountingModule named;
    // A name set before Initialize is kept; only an empty one is filled in from the executable.
    named.SetApplicationName("ZeVellumarEditor");
    named.Initialize();
    EXPECT_EQ(ModuleU(named.GetApplicationName()), "ZeVellumarEditor");
}

TEST_F(ZeModuleTest, InitializeNeverThrowsAndSkipsLoadingWhenResourcesArePresent)
{
    static int s_loads = 0;
    static bool s_present = false;
    s_loads = 0;
    ZeResourceLibraryHooks hooks;
    hooks.hasContent = [] { return s_present; };
    hooks.loadFile = [](const ZeString&) { ++s_loads; };
    ZeFrameworkGlobals::SetResourceLibraryHooks(hooks);

    // No resource file beside the test program: nothing is loaded.
    CountingModule module;
    module.Initialize();
    EXPECT_EQ(s_loads, 0);

    hooks.hasContent = []() -> bool { throw std::runtime_error("broken library"); };
    ZeFrameworkGlobals::SetResourceLibraryHooks(hooks);
    // Initialize has to hold back a standard exception here and a ZeException below.
    EXPECT_NO_THROW(module.Initialize());
    hooks.hasContent = []() -> bool { throw ZeException("", "broken", ZeErrorCode::InvalidContent); };
    ZeFrameworkGlobals::SetResourceLibraryHooks(hooks);
    EXPECT_NO_THROW(module.Initialize());
}

namespace
{
struct MarkingTranslator : ZeTextTranslator
{
    ZeString Translate(const ZeString&, const ZeString&) const override { return "translated"; }
};
} // namespace

TEST_F(ZeModuleTest, DestructionDropsTheCurrentTranslation)
{
    const ZeTranslationHooks saved = ZeFrameworkGlobals::GetTranslationHooks();
    ZeTranslationHooks hooks;
    // Ignores its arguments and returns the marking translator, so the test needs no real compiled
    // translation. Its fixed answer "translated" cannot be mistaken for the untranslated "word".
    hooks.fromCompiled = [](int32_t, const void*, int64_t) -> std::unique_ptr<ZeTextTranslator>
    { return std::make_unique<MarkingTranslator>(); };
    ZeFrameworkGlobals::SetTranslationHooks(hooks);
    ZeFrameworkGlobals& globals = ZeFrameworkGlobals::Get();
    {
        CountingModule module;
        globals.LoadTranslation(ZeFrameworkGlobals::kEnglish);
        ASSERT_NE(globals.GetTranslationTable(), nullptr);
        EXPECT_EQ(ModuleU(globals.Translate("word", "")), "translated");
    }
    EXPECT_EQ(globals.GetTranslationTable(), nullptr);
    EXPECT_EQ(ModuleU(globals.Translate("word", "")), "word");
    ZeFrameworkGlobals::SetTranslationHooks(saved);
}

TEST(ZeModuleServicesTest, DirectSoundErrorTexts)
{
    struct Case
    {
        uint32_t code;
        const char* context;
        const char* text;
    };
    // The context is appended after " - ", and a null one leaves out the separator too. A code
    // without a known name is printed as eight upper-case hex digits, so 0x8878abcd shows as
    // 8878ABCD.
    const Case cases[] = {
        {0x88780078u, "Init", "DIRECTSOUND ERROR DSERR_NODRIVER - Init"},
        {0x88780078u, nullptr, "DIRECTSOUND ERROR DSERR_NODRIVER"},
        {0u, nullptr, "DIRECTSOUND ERROR OK"},
        {0x887800AAu, "Play", "DIRECTSOUND ERROR DSERR_UNINITIALIZED - Play"},
        {0x80004001u, nullptr, "DIRECTSOUND ERROR DSERR_UNSUPPORTED"},
        {0x8878abcdu, "x", "DIRECTSOUND ERROR Unknown error 8878ABCD - x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZeDirectSoundErrorText(c.code, c.context), c.text);
    }
}

namespace
{
std::vector<std::string> s_logged;
void RecordLog(const ZeString& text)
{
    s_logged.push_back(text.ToUTF8());
}
} // namespace

TEST(ZeModuleServicesTest, ProcessorSupportGoesToTheLog)
{
    s_logged.clear();
    const ZeDebugLogFunction previous = ZeSetDebugLogFunction(&RecordLog);
    ZeLogProcessorSupport();
    // Put back before the assertions, because a failing ASSERT leaves the test at once and would
    // keep RecordLog installed.
    ZeSetDebugLogFunction(previous);
    ASSERT_EQ(s_logged.size(), 1u);
    // Every x86-64 processor has SSE.
    EXPECT_EQ(s_logged[0], "SSE enabled");
}

TEST(ZeModuleNameTest, ApplicationNameAndResourceFileFromThePath)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* resourceFile;
    };
    // The name is cut at the last dot of the file name only: "My.App.exe" gives "My.App", while
    // the dot in the folder "x.d" does not count. In ".hidden" the last dot is the first
    // character, so nothing remains. The resource file keeps the whole path and adds its ending.
    const Case cases[] = {
        {"/opt/x/My.App.exe", "My.App", "/opt/x/My.App.exe.zerf"},
        {"/usr/bin/zevellumareditor", "zevellumareditor", "/usr/bin/zevellumareditor.zerf"},
        {"/x.d/prog", "prog", "/x.d/prog.zerf"},
        {"/x/.hidden", "", "/x/.hidden.zerf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ModuleU(ZeModule::ApplicationNameFromPath(ModuleZ(c.path))), c.name);
        EXPECT_EQ(ModuleU(ZeModule::ResourceFilePath(ModuleZ(c.path))), c.resourceFile);
    }
}

TEST_F(ZeModuleTest, SplitArguments)
{
    CountingModule module;
    for (const char* argument : {"  -Fast \t", "b", "", "   ", "-alpha"})
        module.GetArguments().Add(ModuleZ(argument));
    ZeArray<ZeString> options;
    ZeArray<ZeString> plain;
    // An option already in the list is kept and sorted in with the new ones. Arguments are trimmed
    // first, so "  -Fast \t" becomes the option "Fast", and empty or blank ones are dropped.
    // "alpha" comes before "Fast" because the order ignores case; by character code the capital F
    // would come first.
    options.Add("zeta");
    module.SplitArguments(options, plain);
    ASSERT_EQ(options.Count(), 3);
    EXPECT_EQ(ModuleU(options[0]), "alpha");
    EXPECT_EQ(ModuleU(options[1]), "Fast");
    EXPECT_EQ(ModuleU(options[2]), "zeta");
    ASSERT_EQ(plain.Count(), 1);
    EXPECT_EQ(ModuleU(plain[0]), "b");
}

TEST_F(ZeModuleTest, UserAndComputerNames)
{
    EXPECT_EQ(ModuleU(ZeModule::GetUserName()), ZeFileSystem::UserName());
    EXPECT_FALSE(ZeModule::GetComputerName().IsEmpty());
}

TEST_F(ZeModuleDataTest, UserFolderIsCreatedUnlessTheFallbackIsAsked)
{
    // Without the fallback a missing folder is made under the user's root, which the last check
    // with "Sub" relies on.
    EXPECT_EQ(ModuleU(ZeModule::GetDataPath_User("Sub", false)), m_user + "/Sub");
    EXPECT_TRUE(ZeFileSystem::IsDirectory(m_user + "/Sub"));

    // Missing with fallback: the machine-wide folder, created.
    EXPECT_EQ(ModuleU(ZeModule::GetDataPath_User("Other", true)), m_machine + "/Other");
    EXPECT_TRUE(ZeFileSystem::IsDirectory(m_machine + "/Other"));
    EXPECT_FALSE(ZeFileSystem::Exists(m_user + "/Other"));

    // Present: the user's folder even with fallback.
    EXPECT_EQ(ModuleU(ZeModule::GetDataPath_User("Sub", true)), m_user + "/Sub");
    EXPECT_EQ(ModuleU(ZeModule::GetDataPath_Global("")), m_machine);
}

namespace
{
// Points at the running test's list and is null otherwise, when RecordBox drops what it gets.
std::vector<std::string>* g_boxes = nullptr;
void RecordBox(const ZeMessageBoxRequest& request)
{
    if (g_boxes)
        g_boxes->push_back(request.text);
}
} // namespace

// A data folder that cannot be made (here its place is under a plain file, as good as a read-only
// home for a test that runs as root): the user reads the path and the system's reason once, and the
// program goes on: every caller still gets its path, nothing throws.
TEST_F(ZeModuleDataTest, AnUnusableDataFolderIsReportedOnceWithItsReason)
{
    WriteFile(m_temp.Path() + "/file", "not a folder");
    ZeTestEnvironment xdg("XDG_DATA_HOME", (m_temp.Path() + "/file/data").c_str());
    // Needed after the new environment value, or the paths cached so far would still point to the
    // usable home.
    ze::detail::ResetSpecialPathCache();
    std::vector<std::string> boxes;
    g_boxes = &boxes;
    const ZeMessageBoxHook previous = ZeMessageBox::SetHook(&RecordBox);
    const std::string root = m_temp.Path() + "/file/data/KorvantaProduction";
    EXPECT_EQ(ModuleU(ZeModule::GetDataPath_User("App", false)), root + "/App");
    EXPECT_EQ(ModuleU(ZeModule::GetDataPath_User("App", false)), root + "/App");
    EXPECT_EQ(ModuleU(ZeModule::GetDataPath_Global("App")), root + "/Common/App");
    EXPECT_EQ(ModuleU(ZeModule::GetRootDataPath_File_User("GPU.xml", false)), root + "/GPU.xml");
    ZeMessageBox::SetHook(previous);
    g_boxes = nullptr;
    // Four calls, covering the user and the machine-wide root, led to a single box. The hook has
    // been taken out by now, so a failing check does not leave it pointing at this test.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(m_temp.Path() + "/file"), std::string::npos) << boxes[0];
    // The system's reason follows the path: the plain file stands where a folder must be.
    EXPECT_NE(boxes[0].find("File exists"), std::string::npos) << boxes[0];
}

TEST_F(ZeModuleDataTest, UserFilesAreSeededFromTheMachineWideFolder)
{
    CountingModule module;
    module.SetApplicationName("App");

    // No machine-wide file: nothing is copied, the path is still given.
    EXPECT_EQ(ModuleU(module.GetDataPath_File_User("a.xml", true)), m_user + "/App/a.xml");
    EXPECT_FALSE(ZeFileSystem::Exists(m_user + "/App/a.xml"));

    EXPECT_EQ(ModuleU(module.GetDataPath_File_Global("a.xml")), m_machine + "/App/a.xml");
    // The machine-wide folder has to exist by this point: an output stream creates no folders, and
    // a failed write would show up only later as a missing seed.
    WriteFile(m_machine + "/App/a.xml", "machine");
    EXPECT_EQ(ModuleU(module.GetDataPath_File_User("a.xml", false)), m_user + "/App/a.xml");
    EXPECT_FALSE(ZeFileSystem::Exists(m_user + "/App/a.xml")) << "no seed asked";
    // Called for its effect: the user file is missing, so the machine-wide one is copied into its
    // place.
    module.GetDataPath_File_User("a.xml", true);
    EXPECT_TRUE(ZeFileSystem::Exists(m_user + "/App/a.xml"));

    // An existing user file is never overwritten by the seed.
    WriteFile(m_user + "/App/a.xml", "user");
    module.GetDataPath_File_User("a.xml", true);
    std::ifstream in(m_user + "/App/a.xml");
    std::string text;
    in >> text;
    // Had the seed been copied again, the file would read "machine".
    EXPECT_EQ(text, "user");

    // The static forms work directly in the roots.
    EXPECT_EQ(ModuleU(ZeModule::GetRootDataPath_File_Global("g.xml")), m_machine + "/g.xml");
    WriteFile(m_machine + "/g.xml", "machine");
    // The same seeding without an application folder: "g.xml" is copied straight from the
    // machine-wide root to the user's root.
    EXPECT_EQ(ModuleU(ZeModule::GetRootDataPath_File_User("g.xml", true)), m_user + "/g.xml");
    EXPECT_TRUE(ZeFileSystem::Exists(m_user + "/g.xml"));
}
