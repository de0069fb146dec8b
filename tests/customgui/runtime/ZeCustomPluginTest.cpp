// Tests of the custom plug-in object: "plugin.xml" and its preset IDs, the limits, the A/B slots,
// the oversampling table and the settings files (one "$" line, saved through a temporary file).
#include "customgui/runtime/ZeCustomPlugin.h"

#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "hosting/ZeAudioPluginWithFX.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace
{
// The macro is wrapped in std::string so that "+" joins the two parts. The folder holds
// "plugin.xml" for LoadDefinition and a "presets" sub-folder that PresetRig copies.
std::string CustomPluginFolder()
{
    return std::string(ZE_TEST_DATA_DIR) + "/customgui/TestCustomPlugin";
}

// The member order matters: host is built from plugin, so plugin has to be declared before it.
// custom stays null until the constructor body has run Setup.
struct CustomRig
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 8);
    ZeTestHost host{plugin};
    ZeCustomPlugin* custom = nullptr;

    CustomRig()
    {
        plugin->Setup();
        custom = &ZeCustomPlugin::Of(*plugin);
    }
    // Values go to the multiparameters by position from index 0, and those beyond the list keep
    // what they have: {0.6} changes the first and no other.
    void SetValues(std::initializer_list<double> values)
    {
        int32_t i = 0;
        for (double v : values)
            ZePluginModulation(*plugin).GetMultiParameter(i++)->SetValue(v);
    }
    // The index counts from 0, while the attributes in settings and global preset files count from
    // 1: attribute "1" is ValueOf(0).
    double ValueOf(int32_t i) { return ZePluginModulation(*plugin).GetMultiParameter(i)->GetValue(); }
};
} // namespace

TEST(ZeCustomPluginTest, OneObjectPerPluginWithTheGlobalPresetID)
{
    CustomRig rig;
    EXPECT_EQ(&ZeCustomPlugin::Of(*rig.plugin), rig.custom);
    // LoadPresetIDs has not run yet, so this single entry comes with the object itself. Its name
    // is empty, which is why an empty string finds index 0 below.
    ASSERT_EQ(rig.custom->presetIDs.Count(), 1);
    EXPECT_EQ(rig.custom->FindPresetID(ZeString()), 0);
    EXPECT_EQ(rig.custom->presetIDs[0]->presetNames[1], ZeString("INIT"));
    // An unknown name throws; callers get no -1 or other marker index to test for.
    EXPECT_THROW(rig.custom->FindPresetID(ZeString("tone")), ZeException);
}

// A preset ID is looked up through the plug-in without making it a custom plug-in on the way.
TEST(ZeCustomPluginTest, APresetIDOfAPluginWithoutCustomPluginIsNotFound)
{
    // CustomRig is not used here because its constructor calls Of, which would already attach the
    // object whose absence is tested.
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 8);
    ZeTestHost host{plugin};
    plugin->Setup();
    // A try block takes the place of EXPECT_THROW because the message is compared too; ADD_FAILURE
    // catches the case where nothing is thrown.
    try
    {
        ZeCustomPlugin::FindPresetIDOf(*plugin, ZeString());
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& error)
    {
        EXPECT_EQ(error.GetMessage(), ZeString("No custom plugin loaded."));
    }
    EXPECT_EQ(plugin->GetCustomPlugin(), nullptr);
    // After Of has attached the object, the same lookup that just threw gives index 0, the global
    // preset ID.
    ZeCustomPlugin::Of(*plugin);
    EXPECT_EQ(ZeCustomPlugin::FindPresetIDOf(*plugin, ZeString()), 0);
}

TEST(ZeCustomPluginTest, PluginXmlGivesPresetIDsAndLimits)
{
    CustomRig rig;
    // LoadDefinition fills the XML root; ApplyLimits and LoadPresetIDs then take their data from
    // it. Other tests skip the file and set attributes on root by hand before calling these two.
    rig.custom->LoadDefinition(ZeString::FromUTF8(CustomPluginFolder()));
    rig.custom->ApplyLimits(*rig.plugin);
    rig.custom->LoadPresetIDs(*rig.plugin);
    // The global preset ID stays at index 0 and the file adds "Tone" and "Empty" to it.
    ASSERT_EQ(rig.custom->presetIDs.Count(), 3);
    ZeCustomPluginPresetID& tone = rig.custom->GetPresetID(ZeString("Tone"));
    EXPECT_EQ(tone.id, ZeString("tone"));
    ASSERT_EQ(tone.parameters.Count(), 3);
    // The list holds indexes from 0, while files use offset + index + 1. With the offset 100, the
    // indexes 0, 2 and 4 are saved as "101", "103" and "105".
    EXPECT_EQ(tone.parameters[0], 0);
    EXPECT_EQ(tone.parameters[1], 2);
    EXPECT_EQ(tone.parameters[2], 4);
    EXPECT_EQ(tone.offset, 100);
    // No numbers: the offset is ignored; the id defaults to the name.
    ZeCustomPluginPresetID& empty = rig.custom->GetPresetID(ZeString("Empty"));
    EXPECT_EQ(empty.offset, 0);
    EXPECT_EQ(empty.id, ZeString("Empty"));
    // Case counts in preset ID names.
    EXPECT_THROW(rig.custom->FindPresetID(ZeString("TONE")), ZeException);

    EXPECT_EQ(rig.custom->GetPublicMultiParameterCount(), 4);
    // Each A/B snapshot has room for the public multiparameters, so its size follows the count of
    // 4 checked above.
    EXPECT_EQ(rig.custom->snapshots[0].size(), 4u);
    // This is a power of two and not a factor: 2 stands for up to 4 times. The table in the next
    // test shows the conversion.
    EXPECT_EQ(rig.custom->oversamplingMaximum, 2);
    EXPECT_FALSE(rig.custom->resizable);
}

TEST(ZeCustomPluginTest, OversamplingRangeAndFactorTable)
{
    struct Case
    {
        const char* maximum;
        int32_t range;
    };
    // The range is the largest n with 2^n not above the maximum: 3 lies between 2 and 4 and gives
    // 1, 8 gives 3, 1024 gives 10. Zero and negative maxima give 0 instead of reaching a
    // logarithm.
    for (const Case& c : {Case{"1", 0}, Case{"0", 0}, Case{"-4", 0}, Case{"3", 1}, Case{"8", 3}, Case{"1024", 10}})
    {
        // A new rig for each case keeps the attribute and limits of the previous case out of the
        // result.
        CustomRig rig;
        rig.custom->root.SetAttribute(ZeHashedString("maxoversampling"), ZeVariant(ZeString::FromLatin1(c.maximum)));
        rig.custom->ApplyLimits(*rig.plugin);
        EXPECT_EQ(rig.custom->oversamplingMaximum, c.range) << c.maximum;
    }
    // The valid inputs checked here land four places higher (3 to 7, 4 to 8, 10 to 14). 11 is one
    // above the highest range in the table above and falls back to index 0.
    EXPECT_EQ(ZeCustomPlugin::OversamplingIndexFor(3), 7);
    EXPECT_EQ(ZeCustomPlugin::OversamplingIndexFor(4), 8);
    EXPECT_EQ(ZeCustomPlugin::OversamplingIndexFor(10), 14);
    EXPECT_EQ(ZeCustomPlugin::OversamplingIndexFor(11), 0);
}

TEST(ZeCustomPluginTest, PresetIDWithoutNameAndUnknownModuleThrowKeepingWhatWasRead)
{
    CustomRig rig;
    rig.custom->root.AddSubItem(ZeString("presetid"))->SetAttribute(ZeHashedString("name"), ZeVariant(ZeString("A")));
    rig.custom->root.AddSubItem(ZeString("presetid"));
    EXPECT_THROW(rig.custom->LoadPresetIDs(*rig.plugin), ZeException);
    // The two entries are the global preset ID and "A". The nameless element throws before it adds
    // an entry, and "A" is not rolled back.
    EXPECT_EQ(rig.custom->presetIDs.Count(), 2);

    // A second rig is needed because the nameless element in the first root would throw before any
    // module is looked up.
    CustomRig modules;
    ZeXMLElement* e = modules.custom->root.AddSubItem(ZeString("presetid"));
    e->SetAttribute(ZeHashedString("name"), ZeVariant(ZeString("B")));
    e->SetAttribute(ZeHashedString("Modules"), ZeVariant(ZeString("reverb")));
    try
    {
        modules.custom->LoadPresetIDs(*modules.plugin);
        ADD_FAILURE();
    }
    catch (const ZeException& error)
    {
        EXPECT_EQ(error.GetMessage(), ZeString("Module with id reverb has not been found."));
    }
    // "B" counts although its module was not found, so an entry joins the list before its modules
    // are resolved. After an exception the list can hold a preset ID whose modules are incomplete.
    EXPECT_EQ(modules.custom->presetIDs.Count(), 2);
}

TEST(ZeCustomPluginTest, ADamagedPluginXmlLeavesTheDefinitionInUse)
{
    CustomRig rig;
    rig.custom->LoadDefinition(ZeString::FromUTF8(CustomPluginFolder()));
    ZeTestTempFolder damaged;
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // load. The cut-off file asks for 2 public multiparameters, which differs from the 4 in use
    // and would show if any of it were adopted.
    std::ofstream(damaged.Path() + "/plugin.xml") << "<plugin publicmulti=\"2\"><presetid";
    EXPECT_THROW(rig.custom->LoadDefinition(ZeString::FromUTF8(damaged.Path())), ZeException);
    EXPECT_EQ(rig.custom->GetPublicMultiParameterCount(), 4);
    // The data folder must stay with the old definition too; otherwise the old XML would be paired
    // with the files of another folder.
    EXPECT_EQ(rig.custom->dataFolder, ZeString::FromUTF8(CustomPluginFolder()));
}

TEST(ZeCustomPluginTest, SwitchAndCopyBetweenTheABSlots)
{
    CustomRig rig;
    rig.custom->root.SetAttribute(ZeHashedString("publicmulti"), ZeVariant(int32_t{2}));
    // The attribute set on root takes effect through this call, which sizes both snapshots to two
    // values. Switching depends on that size.
    rig.custom->ApplyLimits(*rig.plugin);
    rig.SetValues({0.25, 0.75});
    // The first switch fills A and B with the current values; B becomes current.
    rig.custom->SwitchAB(*rig.plugin);
    EXPECT_EQ(rig.custom->currentSlot, 1);
    EXPECT_FALSE(rig.custom->aIndicator);
    EXPECT_TRUE(rig.custom->bIndicator);
    EXPECT_DOUBLE_EQ(rig.ValueOf(0), 0.25);
    EXPECT_EQ(rig.custom->snapshots[0], rig.custom->snapshots[1]);
    // Change B, go back to A: A's values return; again to B: B's.
    rig.SetValues({0.5, 0.125});
    // Switching stores the live values in the slot being left before it loads the other one. B
    // therefore keeps 0.5 and 0.125 while A's 0.25 and 0.75 come back.
    rig.custom->SwitchAB(*rig.plugin);
    EXPECT_DOUBLE_EQ(rig.ValueOf(0), 0.25);
    EXPECT_DOUBLE_EQ(rig.ValueOf(1), 0.75);
    rig.custom->SwitchAB(*rig.plugin);
    EXPECT_DOUBLE_EQ(rig.ValueOf(0), 0.5);
    // Copy B to A with the preset names.
    rig.custom->presetIDs[0]->presetNames[1] = ZeString("Bright");
    // The direction depends on the current slot, whatever the method name suggests: B (slot 1) is
    // current after three switches, so its values and preset names go to A (slot 0).
    rig.custom->CopyAToB(*rig.plugin);
    EXPECT_EQ(rig.custom->presetIDs[0]->presetNames[0], ZeString("Bright"));
    // Without the copy, A would bring back 0.25 and 0.75 here. The values 0.5 and 0.125 show that
    // the snapshot was copied along with the names.
    rig.custom->SwitchAB(*rig.plugin);
    EXPECT_DOUBLE_EQ(rig.ValueOf(0), 0.5);
    EXPECT_DOUBLE_EQ(rig.ValueOf(1), 0.125);
}

TEST(ZeCustomPluginTest, SettingsFilesAreOneDollarLineAndDamagedOnesChangeNothing)
{
    CustomRig rig;
    ZeTestTempFolder folder;
    const std::string path = folder.Path() + "/mine.settings";
    rig.SetValues({0.25, 0.5, 0.75});
    // A file of that name already exists, so the save has to replace it and not merely create one.
    std::ofstream(path) << "old";
    rig.custom->SaveSettingsFile(*rig.plugin, ZeString::FromUTF8(path));
    // Binary mode keeps "\r\n" as two characters on platforms that would otherwise translate line
    // ends.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named text.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "$" and "\r\n" alone take 3 characters, so more than 3 means there is content between them.
    // The assertion also keeps size() - 2 below from wrapping around on a short file.
    ASSERT_GT(text.size(), 3u);
    EXPECT_EQ(text[0], '$');
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    // No temporary file stays beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
              1);

    // The values are cleared first, so that 0.25 and 0.75 afterwards can come from nowhere but the
    // file.
    rig.SetValues({0.0, 0.0, 0.0});
    rig.custom->LoadSettingsFile(*rig.plugin, ZeString::FromUTF8(path));
    EXPECT_DOUBLE_EQ(rig.ValueOf(0), 0.25);
    EXPECT_DOUBLE_EQ(rig.ValueOf(2), 0.75);

    // A plain XML file written by hand loads too.
    const std::string plain = folder.Path() + "/plain.settings";
    std::ofstream(plain) << "<settings 1=\"1\"/>";
    rig.custom->LoadSettingsFile(*rig.plugin, ZeString::FromUTF8(plain));
    EXPECT_DOUBLE_EQ(rig.ValueOf(0), 1.0);
    // A key the file lacks loads as the default.
    const double third = rig.ValueOf(2);
    EXPECT_DOUBLE_EQ(third, ZePluginModulation(*rig.plugin).GetMultiParameter(2)->Value.GetDefault());

    const std::string damaged = folder.Path() + "/damaged.settings";
    // The leading "$" marks the text as encoded, so it is not tried as plain XML. Decoding has to
    // fail before any value is written.
    std::ofstream(damaged) << "$!!!not base64";
    EXPECT_THROW(rig.custom->LoadSettingsFile(*rig.plugin, ZeString::FromUTF8(damaged)), ZeException);
    EXPECT_DOUBLE_EQ(rig.ValueOf(0), 1.0);
    EXPECT_DOUBLE_EQ(rig.ValueOf(2), third);
}

namespace
{
/// HOME in a fresh folder (the presets go below it), with the custom test plug-in's definition read.
struct PresetRig
{
    // home comes before homeVariable, which reads its path. Members are destroyed in reverse
    // order, so the folder outlives both environment objects.
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    // By the XDG convention this variable, when set, replaces "~/.local/share". The expected
    // preset paths rely on the fallback below HOME.
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    // Held by pointer so that the rig is built in the constructor body, after the environment is
    // in place and the path cache is reset.
    std::unique_ptr<CustomRig> rig;
    ZeCustomPluginPresetID* global = nullptr;
    ZeCustomPluginPresetID* tone = nullptr;

    PresetRig()
    {
        ze::detail::ResetSpecialPathCache();
        rig = std::make_unique<CustomRig>();
        rig->custom->LoadDefinition(ZeString::FromUTF8(CustomPluginFolder()));
        rig->custom->ApplyLimits(*rig->plugin);
        rig->custom->LoadPresetIDs(*rig->plugin);
        // Both pointers refer to objects owned by the rig and are valid as long as it lives.
        // "Tone" can be fetched only after LoadPresetIDs has added it.
        global = rig->custom->presetIDs[0].get();
        tone = &rig->custom->GetPresetID(ZeString("Tone"));
    }
    ~PresetRig()
    {
        // The rig is dropped here, while HOME still points to the test folder; left to member
        // destruction it would go after the cache reset below.
        rig.reset();
        ze::detail::ResetSpecialPathCache();
    }
    std::string Folder(ZeCustomPluginPresetID& presetID)
    {
        return rig->custom->GetPresetFolder(*rig->plugin, presetID).ToUTF8();
    }
    /// The hand-made presets of the fixture into the global preset ID's folder.
    void InstallPresets()
    {
        // The recursive option brings the sub-folders along. There is no overwrite option, so a
        // file already present makes the copy throw: call this once per fresh home.
        std::filesystem::copy(CustomPluginFolder() + "/presets", Folder(*global),
                              std::filesystem::copy_options::recursive);
    }
};

// A missing file gives an empty string and no error, so a failed save shows up in the comparison
// that follows.
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

// The preset folders: the name's folder under "PRESETS", an "@" folder per preset ID with an id;
// stepping lists the files before the sub-folders and wraps, and the global preset ID never steps
// into the others' folders; a global preset gives the other preset IDs their current presets.
TEST(ZeCustomPluginTest, PresetsStepThroughTheirFolderAndCarryTheOtherPresetIDs)
{
    PresetRig p;
    const std::string base = p.home.Path() + "/.local/share/KorvantaProduction/PRESETS/TestCustom";
    EXPECT_EQ(p.Folder(*p.global), base);
    EXPECT_EQ(p.Folder(*p.tone), base + "/@tone");
    p.InstallPresets();
    // A file stream creates no folders, so "@tone" must exist by now. "101" is offset 100 plus 1,
    // the first multiparameter.
    std::ofstream(base + "/@tone/Warm.preset") << "<preset 101=\"0.5\"/>";
    const ZeArray<ZeString> list = p.rig->custom->ListPresets(*p.rig->plugin, *p.global);
    // "Warm.preset" is on disk below the same base but is not counted, since "@" folders belong to
    // other preset IDs. Entries are relative paths that keep their extension.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], ZeString("Soft.preset"));
    EXPECT_EQ(list[1], ZeString("Bass/Deep.preset"));

    ZeCustomPlugin& custom = *p.rig->custom;
    // From "INIT", which is no file, either direction steps to the first.
    custom.StepPreset(*p.rig->plugin, -1, *p.global);
    EXPECT_EQ(p.global->presetNames[0], ZeString("Soft"));
    EXPECT_DOUBLE_EQ(p.rig->ValueOf(0), 0.25);
    EXPECT_DOUBLE_EQ(p.rig->ValueOf(3), 1.0);
    // The loaded public values go into the current A/B snapshot.
    EXPECT_DOUBLE_EQ(custom.snapshots[0][2], 0.75);
    // "Warm" holds 0.5 for multiparameter 0, yet its value is the global preset's 0.25: the
    // carried name is set without loading the file behind it.
    EXPECT_EQ(p.tone->presetNames[0], ZeString("Warm"));
    // A name or folder that would leave the preset folder is not taken.
    ZeCustomPluginPresetID& empty = custom.GetPresetID(ZeString("Empty"));
    // "Empty" keeps its initial name and folder because the refused entry is skipped, while the
    // rest of the preset still loads.
    EXPECT_EQ(empty.presetNames[0], ZeString("INIT"));
    EXPECT_EQ(empty.folders[0], ZeString());

    custom.StepPreset(*p.rig->plugin, 1, *p.global);
    EXPECT_EQ(p.global->folders[0], ZeString("Bass"));
    EXPECT_EQ(p.global->presetNames[0], ZeString("Deep"));
    EXPECT_DOUBLE_EQ(p.rig->ValueOf(2), 0.375);
    EXPECT_DOUBLE_EQ(p.rig->ValueOf(1), ZePluginModulation(*p.rig->plugin).GetMultiParameter(1)->Value.GetDefault());
    EXPECT_EQ(p.tone->folders[0], ZeString("Shades"));
    EXPECT_EQ(p.tone->presetNames[0], ZeString("Dark"));
    // "presetfoldersshow": the global preset shows its folder, the others their name alone.
    EXPECT_EQ(custom.GetPresetText(*p.global), ZeString("Bass / Deep"));
    EXPECT_EQ(custom.GetPresetText(*p.tone), ZeString("Dark"));
    // Of the two entries "Bass/Deep" is the last, at index 1; one step further wraps to index 0.
    custom.StepPreset(*p.rig->plugin, 1, *p.global);
    EXPECT_EQ(p.global->presetNames[0], ZeString("Soft"));

    // The tone preset ID steps only inside its own folder.
    custom.StepPreset(*p.rig->plugin, 1, *p.tone);
    EXPECT_EQ(p.tone->presetNames[0], ZeString("Warm"));
    // Folder and name are replaced together. If "Shades" stayed, the pair would point to a "Warm"
    // that is not there.
    EXPECT_EQ(p.tone->folders[0], ZeString());
}

// Saving writes "offset + number" attributes of the preset ID's multiparameters (the global one
// also its table); a damaged file and a name leaving the folder change nothing.
TEST(ZeCustomPluginTest, PresetsSaveTheirMultiParametersAndRefuseDamagedFiles)
{
    PresetRig p;
    ZeCustomPlugin& custom = *p.rig->custom;
    p.rig->SetValues({0.1, 0.2, 0.3, 0.4, 0.5});
    custom.SavePreset(*p.rig->plugin, ZeString(), ZeString("Mine"), *p.tone);
    EXPECT_EQ(p.tone->presetNames[0], ZeString("Mine"));
    ZeXMLElement saved;
    // The file is read back with the XML class. Indexes 0, 2 and 4 appear as "101", "103" and
    // "105"; "102" would be index 1, which "Tone" does not own.
    saved.LoadFromFile(ZeString::FromUTF8(p.Folder(*p.tone) + "/Mine.preset"));
    EXPECT_EQ(saved.GetName(), ZeString("preset"));
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("101"), ZeString()), ZeString("0.1"));
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("103"), ZeString()), ZeString("0.3"));
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("105"), ZeString()), ZeString("0.5"));
    EXPECT_FALSE(saved.HasAttribute(ZeHashedString("102")));

    // Nothing in this test creates "Keys", so saving has to make the folder. The preset just saved
    // for "Tone" is recorded in this file as its current one.
    custom.SavePreset(*p.rig->plugin, ZeString("Keys"), ZeString("All"), *p.global);
    const std::string text = FileText(p.Folder(*p.global) + "/Keys/All.preset");
    EXPECT_NE(text.find("<Tone name=\"Mine\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"5\""), std::string::npos) << "only the four public multiparameters: " << text;

    std::ofstream(p.Folder(*p.global) + "/Broken.preset") << "<preset 1=\"0.9\"";
    // 0.6 differs from the 0.9 in the damaged file, so a partly applied load would be visible.
    p.rig->SetValues({0.6});
    EXPECT_THROW(custom.SelectPreset(*p.rig->plugin, ZeString("Broken.preset"), *p.global), ZeException);
    EXPECT_DOUBLE_EQ(p.rig->ValueOf(0), 0.6);
    EXPECT_EQ(p.global->presetNames[0], ZeString("All"));
    try
    {
        // ".." would put the file one level up, directly in "PRESETS"; the last check looks for it
        // at exactly that place.
        custom.SavePreset(*p.rig->plugin, ZeString(".."), ZeString("Away"), *p.global);
        ADD_FAILURE() << "a folder leaving the preset folder was taken";
    }
    catch (const ZeException& error)
    {
        EXPECT_EQ(error.GetMessage(), ZeString("Invalid preset name."));
    }
    EXPECT_FALSE(std::filesystem::exists(p.home.Path() + "/.local/share/KorvantaProduction/PRESETS/Away.preset"));
}

namespace
{
/// A host of one gain module with the id "reverb".
class ModuleHost : public ZeAudioPluginWithFX
{
public:
    ModuleHost()
    {
        SetBusCounts(1, 1);
        module = new SubPlugin(
            *this, ZeString("Reverb"), ZeString("Reverb"), ZeString("reverb"),
            [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); }, true);
    }
    ~ModuleHost() override
    {
        // The clean-up runs in this destructor, before any base class destructor, and clears the
        // parameters before the modules are deleted. module must not be used afterwards.
        ClearParameters();
        DeleteSubPlugins();
    }
    SubPlugin* module = nullptr;
};
} // namespace

TEST(ZeCustomPluginTest, ModulesOfAPresetIDAreFoundByIdAndTheirStatesTravelWithThePreset)
{
    ModuleHost* host = new ModuleHost();
    ZeTestHost testHost{host};
    host->Setup();
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(*host);
    ZeXMLElement* e = custom.root.AddSubItem(ZeString("presetid"));
    e->SetAttribute(ZeHashedString("name"), ZeVariant(ZeString("FX")));
    // Blanks and capitals differ from the module's id "reverb" on purpose: the lookup trims the
    // text and ignores case.
    e->SetAttribute(ZeHashedString("Modules"), ZeVariant(ZeString(" REVERB ")));
    custom.LoadPresetIDs(*host);
    ZeCustomPluginPresetID& fx = custom.GetPresetID(ZeString("FX"));
    ASSERT_EQ(fx.modules.Count(), 1);
    // The trimmed spelling of the definition is kept, not the module's own. The same spelling
    // names the sub-element in the preset.
    EXPECT_EQ(fx.modules[0]->id.ToUTF8(), "REVERB");

    // The flag serves as a marker: saved as true, set to false, then expected to be true again
    // once the preset is applied.
    host->module->Renamed = true;
    ZeXMLElement preset(ZeString("preset"));
    custom.FillPreset(*host, preset, fx);
    ZeXMLElement* state = preset.FindSubItem(ZeString("REVERB"));
    ASSERT_NE(state, nullptr) << "one sub-element named by the id";
    EXPECT_NE(state->FindSubItem(ZeString("PluginSettings")), nullptr);
    host->module->Renamed = false;
    custom.ApplyPreset(*host, preset, fx);
    EXPECT_TRUE(host->module->Renamed) << "the module's state loaded back";
}

namespace
{
/// Notes, at each set-up after a load, whether another thread could have taken the plug-in lock.
class LoadWatchPlugin : public ZeGainTestPlugin
{
public:
    using ZeGainTestPlugin::ZeGainTestPlugin;
    // The attempt runs on a second thread because the thread that is loading may hold the lock
    // itself. It is joined before the base set-up, so lockFree is settled when the test reads it,
    // and a lock that was obtained is given back first.
    void AfterLoadSetup(bool lock) override
    {
        ++setups;
        std::thread other(
            [this]
            {
                ZeLock& l = GetRoot().GetPluginLock();
                lockFree = l.Lock(false, 1, false);
                if (lockFree)
                    l.Unlock(1);
            });
        other.join();
        ZeGainTestPlugin::AfterLoadSetup(lock);
    }
    int32_t setups = 0;
    // Starts as true, so the later check for false can pass only if the set-up ran and the attempt
    // failed.
    bool lockFree = true;
};
} // namespace

TEST(ZeCustomPluginTest, LockedLoadingAppliesAPresetUnderThePluginLockAndRunsTheSetUp)
{
    struct Case
    {
        const char* name;
        bool lockedLoading;
        int32_t setups;
    };
    for (const Case& c : {Case{"plain load", false, 0}, Case{"locked load", true, 1}})
    {
        SCOPED_TRACE(c.name);
        LoadWatchPlugin* plugin = new LoadWatchPlugin(3, 8);
        ZeTestHost host{plugin};
        plugin->Setup();
        ZeCustomPlugin& custom = ZeCustomPlugin::Of(*plugin);
        custom.lockedLoading = c.lockedLoading;
        // Cleared after Setup and Of, so that the count covers just the filling and applying of
        // the preset.
        plugin->setups = 0;
        ZeXMLElement preset(ZeString("preset"));
        // The empty name selects the global preset ID. The preset is filled from the current
        // values and applied unchanged, which leaves the lock and the set-up as the things under
        // test.
        custom.FillPreset(*plugin, preset, custom.GetPresetID(ZeString()));
        custom.ApplyPreset(*plugin, preset, custom.GetPresetID(ZeString()));
        EXPECT_EQ(plugin->setups, c.setups);
        if (c.setups > 0)
        {
            // Checked for the locked case alone: with no set-up, lockFree would still hold its
            // starting value.
            EXPECT_FALSE(plugin->lockFree) << "the set-up runs while the load holds the plug-in lock";
        }
        // Released afterwards: another thread can take it again.
        std::thread(
            [&]
            {
                EXPECT_TRUE(plugin->GetPluginLock().Lock(false, 1, false));
                plugin->GetPluginLock().Unlock(1);
            })
            .join();
    }
}
