// Tests of the render test: a first run makes the reference and checks determinism, a later run
// passes against it, a changed setting fails with its log and difference file and leaves the
// settings as they were, a missing signal is an exception, the MIDI sequence written for the run,
// and the runs over a plug-in's settings files and over every registered plug-in.
#include "tools/render/ZePluginRenderTest.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/midi/ZeMIDIFile.h"
#include "controls/ZeStatic.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFile_Internal.h"
#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeContent.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeFileStream.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeProcess.h"
#include "platform/ZeThreadControl.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{
/// A test folder of its own with the authored signal, and HOME pointing into it.
struct RenderFolder
{
    ZeTestTempFolder folder;
    ZeTestEnvironment home{"HOME", folder.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ZeTestEnvironment tmp{"TMPDIR", folder.Path().c_str()};

    RenderFolder()
    {
        ze::detail::ResetSpecialPathCache();
        ZePluginRenderTest::SetTestFolder(Path(""));
        ZePluginRenderTest::EnsureTestSignal();
    }
    ~RenderFolder()
    {
        ZePluginRenderTest::SetTestFolder(ZeString());
        ze::detail::ResetSpecialPathCache();
    }
    ZeString Path(const std::string& name) const
    {
        return ZeString::FromUTF8(name.empty() ? folder.Path() : folder.Path() + "/" + name);
    }
};

/// A plug-in of the family, initialised as a host would.
template <typename Plugin> std::unique_ptr<Plugin> MakeRendered()
{
    auto plugin = std::make_unique<Plugin>();
    plugin->SetName(ZeString("RenderedTest"));
    plugin->InitializePlugin();
    return plugin;
}

bool RenderFileExists(const ZeString& path)
{
    return ZeFile::FileExists(path, false);
}

/// An fxp file of the gain plug-in at -6 dB: its settings file behind a 60-byte chunk header.
void WriteGainFxp(const RenderFolder& test, const std::string& name)
{
    auto gain = MakeRendered<ZeGainTestPlugin>();
    gain->gain.SetValue(-6.0);
    gain->SaveSettingsFile(test.Path("c.zesettings"), true);
    ZeFileStream settings(test.Path("c.zesettings"), ZeFileStream::kRead);
    std::vector<uint8_t> bytes(60, 0);
    bytes.resize(60 + static_cast<size_t>(settings.GetSize()));
    settings.Read(bytes.data() + 60, settings.GetSize());
    settings.Close();
    ZeFileStream fxp(test.Path(name), ZeFileStream::kWrite | ZeFileStream::kCreate);
    fxp.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    fxp.Close();
}
} // namespace

TEST(ZePluginRenderTest, FirstRunMakesTheReferenceAndLaterRunsPassAgainstIt)
{
    RenderFolder test;
    auto plugin = MakeRendered<ZeGainTestPlugin>();
    const ZeString reference = test.Path("gain.wav");

    EXPECT_EQ(ZePluginRenderTest::RunRenderTest(*plugin, reference).ToUTF8(), "");
    EXPECT_TRUE(RenderFileExists(reference));
    EXPECT_FALSE(RenderFileExists(test.Path("gain.wav.C.wav"))); // a passing rendering is removed

    ZeSampleBuffer rendered;
    rendered.LoadWAVE(reference);
    EXPECT_EQ(rendered.GetChannelCount(), 2);
    EXPECT_EQ(rendered.GetLength(), 24000);
    EXPECT_DOUBLE_EQ(rendered.GetSampleRate(), 48000.0);
    EXPECT_GT(rendered.ChannelPeak(0), 0.1f);

    EXPECT_EQ(ZePluginRenderTest::RunRenderTest(*plugin, reference).ToUTF8(), "");
    EXPECT_FALSE(RenderFileExists(test.Path("gain.wav.B.wav")));
    EXPECT_FALSE(RenderFileExists(test.Path("gain.wav.C.wav")));
}

TEST(ZePluginRenderTest, AChangedSettingFailsWithItsLogAndKeepsTheSettings)
{
    RenderFolder test;
    auto plugin = MakeRendered<ZeGainTestPlugin>();
    const ZeString reference = test.Path("gain.wav");
    ASSERT_EQ(ZePluginRenderTest::RunRenderTest(*plugin, reference).ToUTF8(), "");

    plugin->gain.SetValue(-6.0);
    const std::string result = ZePluginRenderTest::RunRenderTest(*plugin, reference).ToUTF8();
    EXPECT_EQ(result.rfind("Maximum differenece exceeded, chance ", 0), 0u) << result;
    EXPECT_NE(result.find("%, log : "), std::string::npos) << result;
    // Ten segments, the silent tail's entries empty.
    const std::string log = result.substr(result.find("log : "));
    EXPECT_EQ(std::count(log.begin(), log.end(), ','), 9) << result;
    EXPECT_TRUE(RenderFileExists(test.Path("gain.wav.B.wav.diff.wav")));
    EXPECT_DOUBLE_EQ(plugin->gain.GetValue(), -6.0);
    // Both failing renderings are kept for a look, whole, as 32-bit float files at 6 dB below the
    // reference.
    for (const char* name : {"gain.wav.B.wav", "gain.wav.C.wav"})
    {
        ZeSampleBuffer kept, made;
        kept.LoadWAVE(test.Path(name));
        made.LoadWAVE(reference);
        ASSERT_EQ(kept.GetChannelCount(), 2) << name;
        ASSERT_EQ(kept.GetLength(), made.GetLength()) << name;
        EXPECT_EQ(kept.GetBits(), 32) << name;
        float keptPeak = 0.0f, madePeak = 0.0f;
        for (int32_t i = 0; i < kept.GetLength(); ++i)
            keptPeak = std::max(keptPeak, std::fabs(kept.GetChannel(0)[i])),
            madePeak = std::max(madePeak, std::fabs(made.GetChannel(0)[i]));
        EXPECT_NEAR(keptPeak / madePeak, std::pow(10.0, -6.0 / 20.0), 1e-3) << name;
    }

    // Back at the reference's settings, the stale difference file goes with the passing rendering.
    plugin->gain.SetValue(0.0);
    EXPECT_EQ(ZePluginRenderTest::RunRenderTest(*plugin, reference).ToUTF8(), "");
    EXPECT_FALSE(RenderFileExists(test.Path("gain.wav.B.wav.diff.wav")));
}

TEST(ZePluginRenderTest, UnchangedScratchFilesAreLeftInPlace)
{
    // The sequence's MIDI file and the run's settings are the same run after run: a later run
    // leaves the very files of the earlier one (no replacement, whose old file the disk must
    // release), and a changed setting replaces the settings file.
    RenderFolder test;
    auto plugin = MakeRendered<ZeGainTestPlugin>();
    const ZeString reference = test.Path("gain.wav");
    ASSERT_EQ(ZePluginRenderTest::RunRenderTest(*plugin, reference).ToUTF8(), "");
    const std::string midi = test.folder.Path() + "/plugintest.mid";
    const std::string settings = test.folder.Path() + "/testsettings.xml";
    struct stat midiBefore = {}, settingsBefore = {}, midiAfter = {}, settingsAfter = {};
    ASSERT_EQ(stat(midi.c_str(), &midiBefore), 0);
    ASSERT_EQ(stat(settings.c_str(), &settingsBefore), 0);
    ASSERT_EQ(ZePluginRenderTest::RunRenderTest(*plugin, reference).ToUTF8(), "");
    ASSERT_EQ(stat(midi.c_str(), &midiAfter), 0);
    ASSERT_EQ(stat(settings.c_str(), &settingsAfter), 0);
    EXPECT_EQ(midiAfter.st_ino, midiBefore.st_ino);
    EXPECT_EQ(settingsAfter.st_ino, settingsBefore.st_ino);
    EXPECT_GT(midiAfter.st_size, 14) << "the MIDI file is whole";

    plugin->gain.SetValue(-6.0);
    ZePluginRenderTest::RunRenderTest(*plugin, reference);
    ASSERT_EQ(stat(settings.c_str(), &settingsAfter), 0);
    EXPECT_NE(settingsAfter.st_ino, settingsBefore.st_ino) << "changed settings are written";
}

TEST(ZePluginRenderTest, AMissingSignalIsAnExceptionThatLeavesTheSettings)
{
    RenderFolder test;
    ZeFile::Delete(test.Path("testsignal.wav"));
    auto plugin = MakeRendered<ZeGainTestPlugin>();
    plugin->gain.SetValue(-3.0);
    const std::string result = ZePluginRenderTest::RunRenderTest(*plugin, test.Path("gain.wav")).ToUTF8();
    EXPECT_EQ(result.rfind("EXCEPTION: ", 0), 0u) << result;
    EXPECT_DOUBLE_EQ(plugin->gain.GetValue(), -3.0);
    EXPECT_FALSE(RenderFileExists(test.Path("gain.wav")));
}

/// A gain plug-in whose set-up in the test mode turns its gain down and then fails.
class FailingInTestPlugin : public ZeGainTestPlugin
{
public:
    void Setup_Locked() override
    {
        ZeGainTestPlugin::Setup_Locked();
        if (m_testMode)
        {
            gain.SetValue(-12.0);
            throw ZeException(ZeString(), ZeString("The set-up failed."));
        }
    }
};

TEST(ZePluginRenderTest, AFailedRenderingLeavesTheSettingsAsItLeftThem)
{
    RenderFolder test;
    auto plugin = MakeRendered<FailingInTestPlugin>();
    plugin->gain.SetValue(-3.0);
    // The failure comes after the settings were saved: they are not put back, and the test mode is off.
    const std::string result = ZePluginRenderTest::RunRenderTest(*plugin, test.Path("gain.wav")).ToUTF8();
    EXPECT_EQ(result, "EXCEPTION: The set-up failed.");
    EXPECT_FALSE(plugin->m_testMode);
    EXPECT_DOUBLE_EQ(plugin->gain.GetValue(), -12.0);
}

TEST(ZePluginRenderTest, TheMultiparameterMovesFollowThePluginsNameAndCurrentDevice)
{
    RenderFolder test;
    // One named, randomizable multiparameter on the gain: its three moves change the output.
    auto* plugin = new ZeGainTestPlugin(0, 1);
    ZeTestHost host{plugin};
    plugin->SetName(ZeString("RenderedTest"));
    plugin->Setup();
    ZeMultiParameter& level = *ZePluginModulation(*plugin).GetMultiParameter(0);
    level.Name = ZeString("Level");
    ASSERT_TRUE(level.GUIRandomizable);
    level.AddLink(plugin->FindParameterObject(&plugin->gain));
    struct Case
    {
        const char* device;
        bool passes;
    };
    // The reference is made with the device "Warm"; the name of the device is compared without
    // regard to case, as the plug-in's name is.
    const Case cases[] = {{"Warm", true}, {"WARM", true}, {"Bright", false}, {"", false}};
    const ZeString reference = test.Path("level.wav");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.device);
        plugin->SetCurrentDeviceName(ZeString::FromUTF8(c.device));
        const std::string result = ZePluginRenderTest::RunRenderTest(*plugin, reference).ToUTF8();
        if (c.passes)
            EXPECT_EQ(result, "");
        else
            EXPECT_EQ(result.rfind("Maximum differenece exceeded", 0), 0u) << result;
    }
}

TEST(ZePluginRenderTest, WritesTheFixedSequenceAsAMIDIFile)
{
    RenderFolder test;
    auto plugin = MakeRendered<ZeSineTestPlugin>();
    ASSERT_EQ(ZePluginRenderTest::RunRenderTest(*plugin, test.Path("sine.wav")).ToUTF8(), "");

    ZeFileStream file(ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::Temp), ZeString("plugintest.mid")),
                      ZeFileStream::kRead);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetSize()));
    file.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    // The header chunk, then one track of delta-timed events with full status bytes.
    ASSERT_GT(bytes.size(), 22u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd");
    EXPECT_EQ(bytes[9], 0); // format 0
    EXPECT_EQ(bytes[12], 960 >> 8);
    EXPECT_EQ(bytes[13], 960 & 0xFF);
    const uint8_t* cursor = bytes.data() + 22;
    int64_t remaining = static_cast<int64_t>(bytes.size()) - 22;
    std::vector<int32_t> notes;
    std::vector<int32_t> velocities;
    int32_t bends = 0;
    int32_t controllers = 0;
    while (remaining > 0)
    {
        ZeMIDIFileReader::ReadVariableLength(cursor, remaining);
        const uint8_t status = *cursor++;
        --remaining;
        if (status == 0xFF)
        {
            ++cursor;
            --remaining;
            const uint32_t length = ZeMIDIFileReader::ReadVariableLength(cursor, remaining);
            cursor += length;
            remaining -= length;
            continue;
        }
        const int32_t data = (status & 0xE0) == 0xC0 ? 1 : 2;
        if ((status & 0xF0) == 0x90)
        {
            notes.push_back(cursor[0]);
            velocities.push_back(cursor[1]);
        }
        bends += (status & 0xF0) == 0xE0 ? 1 : 0;
        controllers += (status & 0xF0) == 0xB0 ? 1 : 0;
        cursor += data;
        remaining -= data;
    }
    const std::vector<int32_t> expectedNotes = {64, 68, 74, 56, 62, 68, 76,  82,  88, 94,  48, 84,
                                                90, 40, 46, 52, 92, 98, 104, 110, 32, 100, 106};
    std::vector<int32_t> sorted = notes;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> expectedSorted = expectedNotes;
    std::sort(expectedSorted.begin(), expectedSorted.end());
    EXPECT_EQ(sorted, expectedSorted);
    EXPECT_EQ(bends, 3);
    EXPECT_EQ(controllers, 11);
    // The velocities of the ten chords, note by note.
    const std::vector<int32_t> chordVelocity = {85, 80, 93, 72, 102, 63, 110, 55, 119, 47};
    size_t at = 0;
    for (int32_t i = 0; i < 10; ++i)
        for (int32_t t = 0; t <= i % 4 && at < velocities.size(); ++t, ++at)
            EXPECT_EQ(velocities[at], chordVelocity[static_cast<size_t>(i)]) << i;
}

TEST(ZePluginRenderTest, RunsOverSettingsFilesAndOverEveryRegisteredPlugin)
{
    RenderFolder test;
    ZePluginFactoryRegistry registry;
    RegisterTestPlugins(registry);
    // GainTest has two settings files; CopyTest a folder with none; the others no folder at all.
    ZeFile::CreatePath(test.Path("GainTest"));
    ZeFile::CreatePath(test.Path("CopyTest"));
    {
        auto gain = MakeRendered<ZeGainTestPlugin>();
        gain->SaveSettingsFile(test.Path("GainTest/b unity.zesettings"), true);
        gain->gain.SetValue(-12.0);
        gain->SaveSettingsFile(test.Path("GainTest/a quiet.zesettings"), true);
    }
    // An fxp file: the settings behind a 60-byte chunk header; its first run turns it into a settings file.
    WriteGainFxp(test, "GainTest/c old.fxp");
    // A run of one plug-in's files puts its processing format back.
    {
        auto gain = MakeRendered<ZeGainTestPlugin>();
        gain->SetName(ZeString("GainTest"));
        gain->SetSampleRate(44100.0);
        gain->SetHostChannelCount(2);
        gain->Setup();
        // The run raises the priority only while it lasts.
        const auto niceValues = []
        {
            int32_t thread = 0;
            int32_t process = 0;
            EXPECT_TRUE(ZeThreadControl::GetNiceValue(ZeProcess::CurrentThreadId(), thread));
            EXPECT_TRUE(ZeThreadControl::GetNiceValue(ZeThreadControl::ProcessThreadId(), process));
            return std::pair{thread, process};
        };
        const auto niceBefore = niceValues();
        EXPECT_EQ(ZePluginRenderTest::RunRenderTests(*gain, false, nullptr, ZeString()).ToUTF8(), "");
        EXPECT_EQ(niceValues(), niceBefore);
        EXPECT_DOUBLE_EQ(gain->GetSampleRate(), 44100.0) << "the render tests ran at 48 kHz";
        EXPECT_TRUE(gain->ShowsReplacementLog());
    }
    const std::string first = ZePluginRenderTest::RunRenderTestsForAllPlugins(nullptr, registry, false).ToUTF8();
    EXPECT_FALSE(RenderFileExists(test.Path("GainTest/c old.fxp")));
    EXPECT_TRUE(RenderFileExists(test.Path("GainTest/c old.zesettings")));
    EXPECT_TRUE(RenderFileExists(test.Path("GainTest/c old.zesettings.wav")));
    EXPECT_EQ(first, "GainTest: OK\nCopyTest: OK\n");
    EXPECT_TRUE(RenderFileExists(test.Path("GainTest/a quiet.zesettings.wav")));
    EXPECT_TRUE(RenderFileExists(test.Path("GainTest/b unity.zesettings.wav")));
    EXPECT_TRUE(RenderFileExists(test.Path("GainTest/log.txt")));

    // The timing table: two file lines, one line per plug-in and the total.
    ZeFileStream timing(test.Path("testallplugins_performance.csv"), ZeFileStream::kRead);
    const std::string table = timing.ReadAllTextUTF8(false).ToUTF8();
    EXPECT_EQ(table.rfind("GainTest;a quiet;", 0), 0u) << table;
    EXPECT_NE(table.find("\nGainTest;b unity;"), std::string::npos) << table;
    EXPECT_NE(table.find("\nGainTest;c old;"), std::string::npos) << table;
    EXPECT_NE(table.find("\nGainTest;;"), std::string::npos) << table;
    EXPECT_NE(table.find("\nCopyTest;;"), std::string::npos) << table;
    EXPECT_NE(table.find("\nTotal;"), std::string::npos) << table;

    // A reference that no longer matches is named in the plug-in's summary and its log.
    {
        auto gain = MakeRendered<ZeGainTestPlugin>();
        gain->gain.SetValue(-3.0);
        gain->SaveSettingsFile(test.Path("GainTest/b unity.zesettings"), true);
    }
    const std::string second = ZePluginRenderTest::RunRenderTestsForAllPlugins(nullptr, registry, false).ToUTF8();
    EXPECT_EQ(second.rfind("GainTest:\n    \"b unity.zesettings\" : Maximum differenece exceeded", 0), 0u) << second;
    EXPECT_NE(second.find("CopyTest: OK\n"), std::string::npos) << second;
}

TEST(ZePluginRenderTest, AnFxpFileWhoseSettingsFileCannotBeWrittenStaysOnTheDisk)
{
    RenderFolder test;
    ZeFile::CreatePath(test.Path("GainTest"));
    WriteGainFxp(test, "GainTest/d old.fxp");
    // A folder in the place of the converted settings file: the save cannot replace it.
    ZeFile::CreatePath(test.Path("GainTest/d old.zesettings/kept"));
    auto gain = MakeRendered<ZeGainTestPlugin>();
    gain->SetName(ZeString("GainTest"));
    EXPECT_THROW(ZePluginRenderTest::RunRenderTests(*gain, false, nullptr, ZeString()), ZeException);
    EXPECT_TRUE(RenderFileExists(test.Path("GainTest/d old.fxp")));
    EXPECT_TRUE(ZeFile::DirectoryExists(test.Path("GainTest/d old.zesettings/kept"), false));
}

namespace
{
/// The title, first line and progress of the open processing dialog when each probe was made.
std::vector<std::string> g_dialogSights;

ZeAudioPlugin* MakeRenderProbe(const ZePluginCreationContext&)
{
    std::string sight = "none";
    const ZeArray<ZeControl*>& windows = ZeWindows::Get()->GetWindows();
    for (int32_t i = 0; i < windows.Count(); ++i)
        if (auto* dialog = dynamic_cast<ZeProcessingDialog*>(windows[i]))
            sight = dialog->GetCaption().ToUTF8() + "|" + dialog->infoLines[0]->GetContentHandle()->GetText().ToUTF8() +
                    "|" + std::to_string(static_cast<int>(dialog->GetProgress(0)));
    g_dialogSights.push_back(sight);
    return new ZeGainTestPlugin();
}
} // namespace

TEST(ZePluginRenderTest, TestAllPluginsNeverTestsThePluginsOfItsSkipList)
{
    stylescopetest::ModuleScope scope;
    ZePluginRenderTest::SetTestFolder(ZeString::FromUTF8(scope.home.Path() + "/RenderTests"));
    ZePluginFactoryRegistry registry;
    for (const char* name : {"ProbeA", "ProbeB", "ProbeAB"})
    {
        ZeFile::CreatePath(ZeFile::CombinePath(ZePluginRenderTest::GetTestFolder(), ZeString::FromUTF8(name)));
        registry.Register(ZeString::FromUTF8(name), &MakeRenderProbe);
    }
    // Whole names, case ignored: "probea" leaves out ProbeA but not ProbeAB, even though both have a folder.
    ZePluginRenderTest::s_neverTested.names.Add(ZeString("probea"));
    g_dialogSights.clear();
    EXPECT_EQ(ZePluginRenderTest::RunRenderTestsForAllPlugins(nullptr, registry, false).ToUTF8(),
              "ProbeB: OK\nProbeAB: OK\n");
    EXPECT_EQ(g_dialogSights.size(), 2u) << "a plug-in left out is not even made";
    ZeFileStream timing(
        ZeFile::CombinePath(ZePluginRenderTest::GetTestFolder(), ZeString("testallplugins_performance.csv")),
        ZeFileStream::kRead);
    const std::string table = timing.ReadAllTextUTF8(false).ToUTF8();
    EXPECT_EQ(table.find("ProbeA;"), std::string::npos) << table;
    ZePluginRenderTest::s_neverTested = ZePluginSkipList();
    ZePluginRenderTest::SetTestFolder(ZeString());
}

TEST(ZePluginRenderTest, TestAllPluginsShowsItsProgressAndThePluginUnderTest)
{
    stylescopetest::ModuleScope scope;
    ZePluginRenderTest::SetTestFolder(ZeString::FromUTF8(scope.home.Path() + "/RenderTests"));
    // Folders without settings files: each plug-in is made and passes at once.
    for (const char* name : {"ProbeA", "ProbeB"})
        ZeFile::CreatePath(ZeFile::CombinePath(ZePluginRenderTest::GetTestFolder(), ZeString::FromUTF8(name)));
    ZePluginFactoryRegistry registry;
    registry.Register(ZeString("NoFolder"), &MakeRenderProbe);
    registry.Register(ZeString("ProbeA"), &MakeRenderProbe);
    registry.Register(ZeString("ProbeB"), &MakeRenderProbe);
    ZeAudioPluginEditor::s_editorModule = &scope.module;
    auto* current = new ZeGainTestPlugin();
    ZeTestHost host{current};
    current->ShowEditor();
    g_dialogSights.clear();
    EXPECT_EQ(ZePluginRenderTest::RunRenderTestsForAllPlugins(current, registry, false).ToUTF8(),
              "ProbeA: OK\nProbeB: OK\n");
    // The step of a name comes before its folder test, so the skipped first name counts too.
    EXPECT_EQ(g_dialogSights,
              (std::vector<std::string>{"Testing all plugins|ProbeA|2", "Testing all plugins|ProbeB|3"}));
    for (int32_t i = 0; i < ZeWindows::Get()->GetWindows().Count(); ++i)
        EXPECT_EQ(dynamic_cast<ZeProcessingDialog*>(ZeWindows::Get()->GetWindows()[i]), nullptr);
    // From the command line (no current plug-in) nothing is shown.
    g_dialogSights.clear();
    ZePluginRenderTest::RunRenderTestsForAllPlugins(nullptr, registry, false);
    EXPECT_EQ(g_dialogSights, (std::vector<std::string>{"none", "none"}));

    // A plug-in that cannot be made ends the whole run: the plug-ins after it are not made and the dialog closes.
    ZePluginRenderTest::SetTestFolder(ZeString::FromUTF8(scope.home.Path() + "/RenderTests"));
    ZeFile::CreatePath(ZeFile::CombinePath(ZePluginRenderTest::GetTestFolder(), ZeString("Broken")));
    ZePluginFactoryRegistry broken;
    broken.Register(ZeString("Broken"),
                    [](const ZePluginCreationContext&) -> ZeAudioPlugin*
                    { throw ZeException(ZeString(), ZeString("This plug-in cannot be made here.")); });
    broken.Register(ZeString("ProbeA"), &MakeRenderProbe);
    g_dialogSights.clear();
    std::string message;
    try
    {
        ZePluginRenderTest::RunRenderTestsForAllPlugins(current, broken, false);
    }
    catch (const ZeException& failure)
    {
        message = failure.GetMessage().ToUTF8();
    }
    EXPECT_EQ(message, "This plug-in cannot be made here.");
    EXPECT_TRUE(g_dialogSights.empty());
    for (int32_t i = 0; i < ZeWindows::Get()->GetWindows().Count(); ++i)
        EXPECT_EQ(dynamic_cast<ZeProcessingDialog*>(ZeWindows::Get()->GetWindows()[i]), nullptr);
    current->DestroyPluginWindow();
    ZeAudioPluginEditor::s_editorModule = nullptr;
    ZePluginRenderTest::SetTestFolder(ZeString());
}
