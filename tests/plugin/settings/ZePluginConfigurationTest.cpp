// Tests of the plug-in family's configuration files, the clamped settings readers and the default
// settings of new instances.
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/settings/ZeGlobalSettings.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/settings/ZePluginSettingsFiles.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A file that is missing or cannot be opened yields an empty string, just as an empty file does,
// so callers that need content have to check for it.
std::string ReadBytes(const ZeString& path)
{
    std::ifstream in(path.ToUTF8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the parent folder first, since an output stream does not create folders. Old content is
// replaced, and the temporary stream closes at the end of its statement, so the bytes are in the
// file when the next call reads it.
void WriteBytes(const ZeString& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path.ToUTF8()).parent_path());
    std::ofstream(path.ToUTF8(), std::ios::binary) << bytes;
}

/// Every switch set to the opposite of its default, so that a read must set each one.
void InvertSwitches()
{
    // value points at the live process-wide switch, so this changes state beyond the test's own
    // plug-in. SwitchesScope puts it back afterwards.
    for (const ZePluginConfigurationSwitch& s : ZePluginConfigurationSwitches())
        *s.value = !s.defaultValue;
}

/// Keeps the process-wide switches as they were before the test.
struct SwitchesScope
{
    // Entries are matched to the switch table by index, so the size here and both loop bounds have
    // to be kept in step with that table.
    bool saved[6];
    SwitchesScope()
    {
        for (size_t i = 0; i < 6; ++i)
            saved[i] = *ZePluginConfigurationSwitches()[i].value;
    }
    ~SwitchesScope()
    {
        for (size_t i = 0; i < 6; ++i)
            *ZePluginConfigurationSwitches()[i].value = saved[i];
    }
};

// The members are built in this order and destroyed in reverse: the data folder is in place before
// the plug-in exists and outlives it, and the switches are restored after the plug-in is gone.
// GoogleTest makes a new fixture for each test.
struct ZePluginConfigurationTest : ::testing::Test
{
    guitest::DataFolderScope data;
    SwitchesScope switches;
    ZeGainTestPlugin plugin;
};
} // namespace

TEST_F(ZePluginConfigurationTest, WithoutAFileTheSwitchesTakeTheirDefaults)
{
    InvertSwitches();
    // No file has been written to the fixture's data folder, so the read has to assign the
    // defaults itself; leaving the switches alone would keep the inverted values.
    plugin.ReadPluginConfiguration();
    EXPECT_FALSE(ZeAudioPlugin::s_automationCompatibility);
    EXPECT_FALSE(ZeAudioPlugin::s_surroundEnabled);
    EXPECT_FALSE(ZeAudioPlugin::s_ambisonicsEnabled);
    EXPECT_TRUE(ZeAudioPlugin::s_confirmationEnabled);
    EXPECT_TRUE(ZeAudioPlugin::s_defaultColorsByType);
    EXPECT_TRUE(ZeAudioPlugin::s_allowStyleChangeToFit);
    // The getter on the instance has to agree with the static switch after a read. The next test
    // checks the same for true.
    EXPECT_FALSE(plugin.GetAutomationCompatibilityV10());
}

TEST_F(ZePluginConfigurationTest, SavingKeepsTheKeysOfOthersAndWritesEverySwitch)
{
    ZeXMLElement other(ZeString("Configuration"));
    // Neither attribute belongs to a switch. They are put in the file first, so the later save of
    // the switches has to merge with what the file holds instead of writing a new tree.
    other.SetAttribute(ZeHashedString("PlatformReportEnabled"), ZeVariant(int32_t(1)));
    other.SetAttribute(ZeHashedString("UpdateButtonVersion"), ZeVariant(ZeString("2.5")));
    ZeAudioPlugin::SavePluginConfigurationFile(other);

    // These three get the opposite of their defaults, so a read that fell back to the defaults
    // would fail the checks at the end.
    ZeAudioPlugin::s_surroundEnabled = true;
    ZeAudioPlugin::s_automationCompatibility = true;
    ZeAudioPlugin::s_confirmationEnabled = false;
    plugin.SavePluginConfiguration();
    // The file is the compressed binary form, not XML text.
    const std::string bytes = ReadBytes(ZeAudioPlugin::GetPluginConfigurationPath());
    // An assertion and not an expectation, because the next line reads the first byte.
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes[0], '<');

    ZeXMLElement read;
    ZeAudioPlugin::LoadPluginConfiguration(read);
    EXPECT_EQ(read.GetName().ToUTF8(), "Configuration");
    EXPECT_EQ(read.GetAttributeString(ZeHashedString("PlatformReportEnabled"), ZeString()).ToUTF8(), "1");
    EXPECT_EQ(read.GetAttributeString(ZeHashedString("UpdateButtonVersion"), ZeString()).ToUTF8(), "2.5");
    // Covers the switches this test did not change as well: a value equal to its default is
    // written too, not left out.
    for (const ZePluginConfigurationSwitch& s : ZePluginConfigurationSwitches())
    {
        SCOPED_TRACE(s.key);
        EXPECT_NE(read.FindAttribute(ZeHashedString(ZeString::FromLatin1(s.key))), nullptr) << "always written";
    }
    InvertSwitches();
    plugin.ReadPluginConfiguration();
    EXPECT_TRUE(ZeAudioPlugin::s_surroundEnabled);
    EXPECT_TRUE(ZeAudioPlugin::s_automationCompatibility);
    EXPECT_FALSE(ZeAudioPlugin::s_confirmationEnabled);
    EXPECT_TRUE(plugin.GetAutomationCompatibilityV10());
}

TEST_F(ZePluginConfigurationTest, ASaveThatCannotBeWrittenLeavesTheOldFile)
{
    ZeXMLElement good(ZeString("Configuration"));
    good.SetAttribute(ZeHashedString("Surround"), ZeVariant(true));
    ZeAudioPlugin::SavePluginConfigurationFile(good);
    // The whole file is kept as bytes, so the comparison after the failed save notices any change,
    // even one that would load as the same tree.
    const std::string before = ReadBytes(ZeAudioPlugin::GetPluginConfigurationPath());

    // A name the binary form cannot hold fails before the file is touched.
    ZeXMLElement bad(ZeString("Configuration"));
    // The attribute name becomes two characters long, an A and a null character. The null is
    // appended by itself, since a null inside a C string literal would end the text for code that
    // looks for the terminator.
    ZeString broken("A");
    broken.AppendChar(u'\0');
    bad.SetAttribute(ZeHashedString(broken), ZeVariant(true));
    EXPECT_THROW(ZeAudioPlugin::SavePluginConfigurationFile(bad), ZeException);
    EXPECT_EQ(ReadBytes(ZeAudioPlugin::GetPluginConfigurationPath()), before);
    // This is the path of the configuration file itself; the loop takes its parent to list the
    // directory.
    const std::filesystem::path folder = std::filesystem::path(ZeAudioPlugin::GetPluginConfigurationPath().ToUTF8());
    for (const auto& entry : std::filesystem::directory_iterator(folder.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file stays";
}

TEST_F(ZePluginConfigurationTest, ADamagedFileIsNotReplacedBySavingWhatWasReadFromIt)
{
    // A damaged file reads as an empty element; saving that element back would drop all it holds.
    // Both configuration files refuse, name themselves and keep their bytes, and save again once
    // the damaged file is gone.
    struct Case
    {
        const char* name;
        // A function, so that the path is asked for when the case runs and not when the table is
        // built.
        std::function<ZeString()> path;
        std::function<void(ZeXMLElement&)> load;
        // Writes the element it is given, except in the second case: there the argument is ignored
        // and the plug-in saves its switches, which has to refuse in the same way.
        std::function<void(ZeXMLElement&)> save;
    };
    const Case cases[] = {
        {"plug-in configuration", [] { return ZeAudioPlugin::GetPluginConfigurationPath(); },
         [](ZeXMLElement& e) { ZeAudioPlugin::LoadPluginConfiguration(e); },
         [](ZeXMLElement& e) { ZeAudioPlugin::SavePluginConfigurationFile(e); }},
        {"switches of the plug-in configuration", [] { return ZeAudioPlugin::GetPluginConfigurationPath(); },
         [](ZeXMLElement& e) { ZeAudioPlugin::LoadPluginConfiguration(e); },
         [this](ZeXMLElement&) { plugin.SavePluginConfiguration(); }},
        {"product configuration", [this] { return plugin.GetGlobalConfigurationPath(false); },
         [this](ZeXMLElement& e) { plugin.LoadGlobalConfiguration(e, false); },
         [this](ZeXMLElement& e) { plugin.SaveGlobalConfiguration(e); }},
    };
    // The space after the second escape is needed: a hex escape takes in all hex digits that
    // follow, so the d and a of "damaged" would become part of it.
    const std::string damaged = "\x78\x9c damaged beyond repair";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeString path = c.path();
        WriteBytes(path, damaged);
        ZeXMLElement element;
        // Loading has to return normally in spite of the damage, as an exception here would leave
        // the test. The refusal is expected from the save alone.
        c.load(element);
        // Gives the element something to write, so that the count of attributes at the end of the
        // case can tell a real save from an empty one.
        element.SetAttribute(ZeHashedString("PlatformReportEnabled"), ZeVariant(int32_t(1)));
        try
        {
            // Reaching the next line means that save did not throw. ADD_FAILURE records this
            // without leaving the test, so the remaining cases still run.
            c.save(element);
            ADD_FAILURE() << "the damaged file was replaced";
        }
        catch (const ZeException& e)
        {
            // The message has to state the reason and the full path, so that a user can find the
            // file to remove.
            const std::string message = e.GetMessage().ToUTF8();
            EXPECT_NE(message.find("could not be read, so it is not replaced"), std::string::npos) << message;
            EXPECT_NE(message.find(path.ToUTF8()), std::string::npos) << message;
        }
        EXPECT_EQ(ReadBytes(path), damaged);

        // An empty file holds nothing to keep.
        WriteBytes(path, "");
        // The same save on the same plug-in has to work now, so the refusal must depend on what
        // the file holds at that moment and not on the earlier failure.
        c.save(element);
        ZeXMLElement read;
        c.load(read);
        // Loading the file back shows that the save reached it. In the second case the attributes
        // found are the switches, not the one set above.
        EXPECT_GT(read.GetAttributeList().GetCount(), 0);
        std::filesystem::remove(path.ToUTF8());
    }
}

TEST_F(ZePluginConfigurationTest, ADamagedGlobalConfigurationLoadsAsAnEmptyElement)
{
    // The list of message boxes outlasts a single test, so it is emptied first; what Take returns
    // below then comes from this load.
    ZeTestMessageBoxes::Clear();
    WriteBytes(plugin.GetGlobalConfigurationPath(false), "\x78\x9c damaged beyond repair");
    ZeXMLElement element;
    plugin.LoadGlobalConfiguration(element, false);
    // The element was created without a name, so the load has to name it even when it can read
    // nothing from the file.
    EXPECT_EQ(element.GetName().ToUTF8(), "Configuration");
    EXPECT_EQ(element.GetAttributeList().GetCount(), 0);
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty()) << "no error message";
}

TEST_F(ZePluginConfigurationTest, TheGlobalConfigurationIsSavedWithoutBandDefaults)
{
    // The root name is deliberately a different one: whatever it was, the element has to come back
    // as Configuration.
    ZeXMLElement element(ZeString("Whatever"));
    element.SetAttribute(ZeHashedString("TutorialURL"), ZeVariant(ZeString("https://127.0.0.1/t")));
    // The two band items stand on both sides of the kept one, so removing them must neither stop
    // after the first nor take the neighbour along.
    element.AddSubItem(ZeString("BandPluginDefaultSettings"));
    element.AddSubItem(ZeString("Kept"));
    element.AddSubItem(ZeString("BandPluginDefaultSettings"));
    plugin.SaveGlobalConfiguration(element);
    ZeXMLElement read;
    plugin.LoadGlobalConfiguration(read, false);
    EXPECT_EQ(read.GetName().ToUTF8(), "Configuration");
    ZeArray<ZeXMLElement*> items;
    read.GetSubItems(ZeString("BandPluginDefaultSettings"), items);
    EXPECT_TRUE(items.IsEmpty());
    EXPECT_NE(read.FindSubItem(ZeString("Kept")), nullptr);
    EXPECT_EQ(read.GetAttributeString(ZeHashedString("TutorialURL"), ZeString()).ToUTF8(), "https://127.0.0.1/t");
}

TEST_F(ZePluginConfigurationTest, ThePluginFormIsReadFromTheFolderOfTheIdentifier)
{
    // Name and identifier differ, so the folder's name shows which of the two the path is built
    // from. Both are set before the path is asked for.
    plugin.SetName(ZeString("Gain Display Name"));
    plugin.SetPluginIdentifier(ZeString("GainIdent"));
    const ZeString path = plugin.GetGlobalConfigurationPath(true);
    EXPECT_EQ(std::filesystem::path(path.ToUTF8()).parent_path().filename().string(), "GainIdent");
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path.ToUTF8()).parent_path()))
        << "the folder is made when missing";
    // The content is plain XML text, so the loader has to accept text here.
    WriteBytes(path, "<Configuration TutorialURL=\"https://127.0.0.1/p\"/>");
    ZeXMLElement read;
    plugin.LoadGlobalConfiguration(read, true);
    EXPECT_EQ(read.GetAttributeString(ZeHashedString("TutorialURL"), ZeString()).ToUTF8(), "https://127.0.0.1/p");
}

TEST(ZePluginSettingsFiles, NumbersAreHeldToTheirRanges)
{
    struct Case
    {
        const char* name;
        const char* stored;
        int32_t expected;
    };
    // With default 3 and range 0 to 10, -7 becomes 0 and 900 becomes 10. 99999999999 does not fit
    // into int32_t and still has to end at the upper bound. Text that is no number reads as 0, not
    // as 3: the default stands for an absent attribute.
    const Case cases[] = {
        {"inside", "5", 5},          {"below", "-7", 0},       {"above", "900", 10},
        {"huge", "99999999999", 10}, {"not a number", "x", 0}, {"absent", nullptr, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement element(ZeString("Configuration"));
        // A null entry leaves the attribute out altogether, which is not the same as storing an
        // empty text.
        if (c.stored != nullptr)
            element.SetAttribute(ZeHashedString("N"), ZeVariant(ZeString::FromUTF8(c.stored)));
        EXPECT_EQ(ZeReadSettingInt(element, "N", 3, 0, 10), c.expected);
    }
}

TEST(ZePluginSettingsFiles, GlobalSettingsReadFromAFileAreClamped)
{
    ZeGlobalSettings& s = ZeGetGlobalSettings();
    // s is a reference to the process-wide settings and saved is a copy. The checks below are
    // expectations, which do not leave the test, so the last line still puts the copy back after a
    // failure.
    const ZeGlobalSettings saved = s;
    ZeXMLElement element(ZeString("GPU"));
    element.SetAttribute(ZeHashedString("FPS"), ZeVariant(int32_t(500)));
    element.SetAttribute(ZeHashedString("Enable"), ZeVariant(int32_t(9)));
    element.SetAttribute(ZeHashedString("SamplePreloadingLength"), ZeVariant(int32_t(-3)));
    element.SetAttribute(ZeHashedString("SampleMaxMemory"), ZeVariant(int32_t(1000000)));
    element.SetAttribute(ZeHashedString("ParallelLoadingThreads"), ZeVariant(int32_t(0)));
    // Flags of 0 make the store read from the element into the settings; SaveSettingsTree passes
    // kSaving for the other direction.
    ZeStoreContext context{0, &element};
    ZeWindows::StoreSettings(context);
    // Each stored value lies outside its range and lands on the nearer bound: 500 becomes 100, 9
    // becomes 2, -3 becomes 0 and 1000000 becomes 64000. The thread count has the lower bound 1,
    // so 0 becomes 1.
    EXPECT_EQ(s.fps, 100);
    EXPECT_EQ(s.enable, 2);
    EXPECT_EQ(s.samplePreloadingLength, 0);
    EXPECT_EQ(s.sampleMaxMemory, 64000);
    EXPECT_EQ(s.parallelLoadingThreads, 1);
    s = saved;
}

// ---- default settings ----

namespace
{
// The name is set before the plug-in is given to a host, because hosting loads the default
// settings and these are found by name.
ZeGainTestPlugin* NamedGain(const char* name)
{
    auto* plugin = new ZeGainTestPlugin();
    plugin->SetName(ZeString::FromUTF8(name));
    return plugin;
}

// Writes a settings file with the given gain by storing a real hosted plug-in, so the tree has the
// form that loading expects. The source has a name of its own, which keeps it apart from the
// defaults under test.
void SaveSettingsTree(const ZeString& path, double gain)
{
    ZeGainTestPlugin* source = NamedGain("Source");
    ZeTestHost host(source);
    // Set after hosting, as the loading of defaults at that point could replace an earlier value.
    source->gain.SetValue(gain);
    ZeXMLElement tree(ZeString("Settings"));
    ZeStoreContext context{ZeStoreContext::kSaving, &tree};
    source->Store(context);
    std::filesystem::create_directories(std::filesystem::path(path.ToUTF8()).parent_path());
    tree.SaveToFile(path, true);
}
} // namespace

TEST_F(ZePluginConfigurationTest, ModuleDefaultsLoadUntilThePluginHasItsOwn)
{
    // The fixture's plug-in only supplies paths here and is not hosted: with the same name it gets
    // the same files as the fresh instances below.
    plugin.SetName(ZeString("DefaultsGain"));
    SaveSettingsTree(plugin.GetModuleDefaultSettingsPath(), -6.0);
    {
        ZeGainTestPlugin* fresh = NamedGain("DefaultsGain");
        ZeTestHost host(fresh);
        EXPECT_NEAR(fresh->gain.GetValue(), -6.0, 1e-9) << "the module's defaults";
        fresh->gain.SetValue(-3.0);
        // Writes the plug-in's own file with -3. The module's file keeps its -6, so both exist
        // when the next instance starts.
        fresh->SetDefaultSettingsToCurrent();
        EXPECT_TRUE(ZeFile::Exists(fresh->GetDefaultSettingsPath(), false));
    }
    {
        ZeGainTestPlugin* fresh = NamedGain("DefaultsGain");
        ZeTestHost host(fresh);
        // Both files are there, and the value shows which one is used: -3 from the plug-in's own,
        // -6 from the module's.
        EXPECT_NEAR(fresh->gain.GetValue(), -3.0, 1e-9) << "the plug-in's own defaults win";
    }
    // Called on an instance that saved neither file; it finds both by name and has to delete both,
    // or a later instance would still start from one of them.
    plugin.ResetDefaultSettings();
    EXPECT_FALSE(ZeFile::Exists(plugin.GetDefaultSettingsPath(), false));
    EXPECT_FALSE(ZeFile::Exists(plugin.GetModuleDefaultSettingsPath(), false));
}

TEST_F(ZePluginConfigurationTest, ASubPluginStartsWithoutTheDefaultSettings)
{
    plugin.SetName(ZeString("HostedGain"));
    SaveSettingsTree(plugin.GetModuleDefaultSettingsPath(), -6.0);
    ZeGainTestPlugin* root = NamedGain("HostedGain");
    ZeTestHost host(root);
    EXPECT_NEAR(root->gain.GetValue(), -6.0, 1e-9) << "a root plug-in loads its defaults";
    // Declared after host, so it is destroyed first, while the root plug-in it was attached to
    // still exists.
    ZeGainTestPlugin child;
    // Has the root's name, so a file with -6 is there for it to find. The gain of 0 below
    // therefore shows that it was not loaded, not that it was missing.
    child.SetName(ZeString("HostedGain"));
    ZeAudioPlugin::InitializeSubPlugin(*root, child, false);
    EXPECT_NEAR(child.gain.GetValue(), 0.0, 1e-9) << "a sub-plug-in starts from what its host gives it";
    plugin.ResetDefaultSettings();
}

TEST_F(ZePluginConfigurationTest, ResettingWithoutDefaultsShowsNothing)
{
    ZeTestMessageBoxes::Clear();
    plugin.SetName(ZeString("Nothing"));
    // Having no file to delete is a normal state, so the reset neither throws nor reports it.
    EXPECT_NO_THROW(plugin.ResetDefaultSettings());
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    EXPECT_FALSE(plugin.LoadDefaultSettings());
}

TEST_F(ZePluginConfigurationTest, DamagedDefaultsLoadNothing)
{
    plugin.SetName(ZeString("Damaged"));
    WriteBytes(plugin.GetDefaultSettingsPath(), "garbage that is no tree");
    ZeGainTestPlugin* fresh = NamedGain("Damaged");
    // Hosting tries to load the damaged file and has to carry on with the built-in gain of 0.
    ZeTestHost host(fresh);
    EXPECT_NEAR(fresh->gain.GetValue(), 0.0, 1e-9);
    // An explicit load reports the failure through its result and does not throw.
    EXPECT_FALSE(fresh->LoadDefaultSettings());
    EXPECT_EQ(ReadBytes(plugin.GetDefaultSettingsPath()), "garbage that is no tree") << "the file is kept";
}

TEST_F(ZePluginConfigurationTest, APipeADeviceOrAHugeFileAsASettingsFileIsRefusedAtOnce)
{
    // Each reader runs in a child with a 10 s alarm: a pipe would block its opening for ever, and
    // /dev/zero never ends. A refused file reads as no file: the defaults hold.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The path of the default settings depends on the name, so it is set before the table below
    // asks for the paths.
    plugin.SetName(ZeString("Hostile"));
    struct Reader
    {
        const char* name;
        ZeString path;
        // Runs in the child process and returns true when the file was refused, that is, when the
        // defaults are in force.
        std::function<bool()> readsDefaults;
    };
    const Reader readers[] = {
        {"ZePluginConfiguration.xml", ZeAudioPlugin::GetPluginConfigurationPath(),
         [this]
         {
             // Starting from inverted switches, a read that did nothing at all would fail. The two
             // switches tested have opposite defaults, one off and one on.
             InvertSwitches();
             plugin.ReadPluginConfiguration();
             return !ZeAudioPlugin::s_automationCompatibility && ZeAudioPlugin::s_confirmationEnabled;
         }},
        {"GlobalConfiguration.xml", plugin.GetGlobalConfigurationPath(false),
         [this] { return plugin.IsDeviceCustomGUIEnabled(); }},
        {"DefaultSettings", plugin.GetDefaultSettingsPath(), [this] { return !plugin.LoadDefaultSettings(); }},
    };
    enum class Kind
    {
        Pipe,
        Zero,
        Huge,
    };
    // Three readers and three kinds make nine child processes, and the alarm counts for each of
    // them separately.
    for (const Reader& reader : readers)
        for (const Kind kind : {Kind::Pipe, Kind::Zero, Kind::Huge})
        {
            // The kind appears in the trace as its number: 0 for the pipe, 1 for the endless
            // device, 2 for the huge file.
            SCOPED_TRACE(std::string(reader.name) + " " + std::to_string(static_cast<int>(kind)));
            const std::string path = reader.path.ToUTF8();
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            // The path has to be free, since neither mkfifo nor create_symlink replaces an
            // existing entry. Removing a file that is not there is no error.
            std::filesystem::remove(path);
            switch (kind)
            {
            case Kind::Pipe: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
            // The path is a link, so the reader has to judge what it leads to. The device reports
            // a size of 0, so a limit on the reported size would let it through.
            case Kind::Zero: std::filesystem::create_symlink("/dev/zero", path); break;
            case Kind::Huge:
            {
                // A tree that turns every default over, padded with line ends past the bound of a
                // settings file: read, it would load.
                const std::string tree = "<Configuration ACM=\"1\" DeviceCustomGUI=\"0\"/>";
                // The padding is 64 * 1048576 + 1 bytes less the length of the tree, which makes
                // the file 67108865 bytes long, one more than 64 MB. The line ends after the root
                // element keep it well-formed, so its size is the one reason to refuse it.
                std::ofstream(path, std::ios::binary)
                    << tree << std::string((size_t{64} << 20) + 1 - tree.size(), '\n');
                break;
            }
            }
            // Exit code 0 means that the defaults held and 2 that the file was loaded. A reader
            // that hangs is ended by the alarm's signal, which is no exit with code 0 and so fails
            // as well. The empty pattern accepts any error output.
            EXPECT_EXIT(
                {
                    alarm(10);
                    const bool defaults = reader.readsDefaults();
                    // A child that ran the test afresh made a data folder of its own, which no
                    // scope removes after _exit: it goes here, with its 64 MB file. A forked child
                    // shares the parent's folder and leaves it to the parent.
                    std::error_code ignored;
                    if (GTEST_FLAG_GET(death_test_style) == "threadsafe")
                        std::filesystem::remove_all(data.folder, ignored);
                    _exit(defaults ? 0 : 2);
                },
                testing::ExitedWithCode(0), "");
            // For the device this removes the link and not its target. It also frees the huge
            // file's space before the next round.
            std::filesystem::remove(path);
        }
}
