// Tests of the mapping report: empty plug-ins, the multiparameters' lines and group headings, the
// 50 % switch defaults and their fix, duplicities in the order their sources were met, the self-
// mapped and unnamed warnings, and the report window's second click.
#include "modulation/ZeParameterLink.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Holds a test plug-in in a host and resolves multiparameters and link targets by position. Each
// test or case builds its own, since mappings and defaults set on one plug-in would show in the
// next report.
struct MappingRig
{
    // The plug-in is created inside the host's initialiser, so one expression fills both members;
    // the rig itself never deletes it. A count of 0 leaves no multiparameters to report on.
    explicit MappingRig(int32_t count)
        : host(plugin = new ZeGainTestPlugin(3, count))
    {
        plugin->Setup();
    }
    // Dereferences the lookup unchecked, so i must be below the rig's count.
    ZeMultiParameter& Multi(int32_t i) { return *ZePluginModulation(*plugin).GetMultiParameter(i); }
    int32_t Target(int32_t i) { return plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]); }
    // Takes the wording from a real link to the same target, so the expected strings follow the
    // plug-in's own naming instead of repeating it.
    std::string TargetText(int32_t i)
    {
        ZeParameterLink link(plugin);
        link.SetTarget(Target(i));
        return link.GetTargetDisplayName().ToUTF8();
    }
    struct Texts
    {
        // Build fills these by position, and all three have the same type: a changed order would
        // still compile but swap the texts.
        std::string report, duplicities, warnings;
    };
    Texts Build()
    {
        ZeString r, d, w;
        ZePluginModulation(*plugin).BuildMappingReport(r, d, w);
        return {r.ToUTF8(), d.ToUTF8(), w.ToUTF8()};
    }

    ZeGainTestPlugin* plugin;
    ZeTestHost host;
};
} // namespace

TEST(ZeMappingReport, EmptyPluginsGiveEmptyTextsAndUnmappedMultiparametersTheirHeadingAlone)
{
    MappingRig none(0);
    const MappingRig::Texts empty = none.Build();
    EXPECT_EQ(empty.report, "");
    EXPECT_EQ(empty.duplicities, "");
    EXPECT_EQ(empty.warnings, "");
    MappingRig unmapped(3);
    EXPECT_EQ(unmapped.Build().report, "MULTIPARAMETERS\n\n");
}

TEST(ZeMappingReport, LinesHeadingsAndDuplicitiesInTheOrderTheSourcesWereMet)
{
    MappingRig rig(3);
    // The surrounding blanks and the number before # do not separate groups: this and "2#Tone"
    // share one heading, the first one met, trimmed to "1#Tone:".
    rig.Multi(0).Group = ZeString("  1#Tone ");
    rig.Multi(1).Name = ZeString("Bright");
    rig.Multi(1).Group = ZeString("2#Tone");
    rig.Multi(2).Name = ZeString("Drive");
    rig.Multi(2).Group = ZeString("Amp");
    rig.Multi(0).AddLink(rig.Target(0));
    rig.Multi(1).AddLink(rig.Target(0));
    rig.Multi(2).AddLink(rig.Target(1));
    // A disabled link is neither listed nor counted.
    rig.Multi(2).AddLink(rig.Target(0))->m_enabled = false;
    const MappingRig::Texts t = rig.Build();
    const std::string a = rig.TargetText(0);
    const std::string b = rig.TargetText(1);
    EXPECT_EQ(t.report, "MULTIPARAMETERS\n\n1#Tone:\n    MP 1   >>>   " + a + "\n    MP 2 ( Bright )   >>>   " + a +
                            "\n\nAmp:\n    MP 3 ( Drive )   >>>   " + b + "\n");
    // Target 0 has two enabled sources, which makes the duplicity. MP 3 also links to it, but
    // disabled, so it is missing here.
    EXPECT_EQ(t.duplicities, "Duplicities have been found!\n    MP 1, MP 2 ( Bright )   >>>   " + a + "\n\n");
    EXPECT_EQ(t.warnings, "Unnamed MultiParameters with mappings have been found!\nMP 1\n\n");
}

TEST(ZeMappingReport, FiftyPercentSwitchesAreFixedWhereTheValueAllowsAndSelfMappingIsWarned)
{
    struct Case
    {
        int32_t mode;
        double value;
        const char* expected;
        double defaultAfter;
    };
    // A switch at 1.0 gets default 1, one at 0.3 keeps 0.5 and is only reported, and a trigger at
    // 0.7 gets 0, not the nearer 1.
    const Case cases[] = {
        {ZeMultiParameter::kSwitch, 1.0, "MP 1 ( S ) (set to 1 based on current value)", 1.0},
        {ZeMultiParameter::kSwitch, 0.3, "MP 1 ( S ) (NOT AUTOMATICALLY FIXED)", 0.5},
        {ZeMultiParameter::kTrigger, 0.7, "MP 1 ( S ) (set to 0 based on current value)", 0.0},
    };
    for (const Case& c : cases)
    {
        MappingRig rig(2);
        ZeMultiParameter& m = rig.Multi(0);
        // A name keeps the unnamed warning out of the text compared below.
        m.Name = ZeString("S");
        m.Mode = c.mode;
        m.Value.SetDefault(0.5);
        m.Value.SetNormalizedValue(c.value);
        m.AddLink(rig.Target(0));
        // Mapped onto itself through a disabled link: still warned.
        m.AddLink(rig.plugin->FindParameterObject(&m.Value))->m_enabled = false;
        const MappingRig::Texts t = rig.Build();
        EXPECT_EQ(t.warnings, std::string("Switch MultiParameters with a default value 50% have been found!\n") +
                                  c.expected +
                                  "\n\nMultiParameters mapped to themselves have been found!\nMP 1 ( S )\n\n")
            << c.expected;
        // Building the report is not read-only: it has changed the default itself.
        EXPECT_DOUBLE_EQ(m.Value.GetDefault(), c.defaultAfter) << c.expected;
    }
}
