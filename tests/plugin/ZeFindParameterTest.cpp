// Tests of the look-up of parameter ids from older versions.
#include "ZeTestPlugins.h"
#include "plugin/core/ZePluginSharedState.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// A plug-in whose parameters carry the ids the look-up rewrites lead to.
class ZeNamedTestPlugin : public ZeAudioPlugin
{
public:
    explicit ZeNamedTestPlugin(const std::vector<const char*>& names)
    {
        // Leaves the list with nothing but the names given here; with no names it stays empty,
        // which the last test relies on.
        ZeStartWithoutStandardParts(*this);
        for (const char* name : names)
        {
            // Held by pointer so that a parameter's address stays the same when the vector grows,
            // since SetupRange has already introduced it to the plug-in.
            auto parameter = std::make_unique<ZeDoubleParameter>(ZeDoubleLaw::Percent);
            parameter->SetupRange(this, ZeString::FromLatin1(name), ZeString(), ZeString(), 0.0, 1.0, 0.0);
            parameters.push_back(std::move(parameter));
        }
    }
    // The body runs before the vector is destroyed, so the plug-in lets go of the parameters while
    // they still exist.
    ~ZeNamedTestPlugin() override { ClearParameters(); }

    std::vector<std::unique_ptr<ZeDoubleParameter>> parameters;
};
} // namespace

TEST(ZeFindParameterTest, RewritesAndMatchesAreLogged)
{
    ZeTestHost host(new ZeNamedTestPlugin(
        {"Legato - Time", "Filter - Enable", "Osc 1 Band 1 Gain", "Modulators - Mod 2 - Parameter 1 Value",
         "Modulators - Mod 12 - Parameter 1 Range", "MultiParameters - Param 3 - Parameter 1 Value", "Param 3",
         "MIDI controllers - 5", "Output level"}));
    ZeAudioPlugin& plugin = host.plugin();
    // found is null when the first record is expected. logged tells whether the look-up leaves a
    // line in the log, and similarity whether that line carries the mark of a guess.
    struct Case
    {
        const char* name;
        const char* lookedUp;
        const char* found;
        bool logged;
        bool similarity;
    };
    // The stages run from certain to loose. An exact id and the region rewrite leave no trace;
    // "LFO 2 - Value" is rewritten to the modulator's long id; "put LEV" matches inside "Output
    // level" whatever the case; the last two fall back on similarity.
    const Case cases[] = {
        {"existing id", "Output level", "Output level", false, false},
        {"region selection", "Region selection - Time", "Legato - Time", false, false},
        {"velocity max", "Filter - Velocity max", "Filter - Enable", true, false},
        {"parentheses", "Osc 1 Gain (Band 1)", "Osc 1 Band 1 Gain", true, false},
        {"short LFO", "LFO 2 - Value", "Modulators - Mod 2 - Parameter 1 Value", true, false},
        {"long LFO", "Modulators - LFO 12 - Range", "Modulators - Mod 12 - Parameter 1 Range", true, false},
        {"multiparameter", "MultiParameter 3 - Value", "MultiParameters - Param 3 - Parameter 1 Value", true, false},
        {"multiparameter alone", "MultiParameter 3", "Param 3", true, false},
        {"MIDI controller", "MIDI controllers - Controller 5", "MIDI controllers - 5", true, false},
        {"substring", "put LEV", "Output level", true, false},
        {"similarity", "Output volume", "Output level", true, true},
        {"nothing shared", "qqq", nullptr, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log belongs to the plug-in and gathers lines over several look-ups, so it is emptied
        // for each case.
        plugin.GetSharedState().replacementLog = ZeString();
        // A marker that no id equals: if it survives, the look-up did not write to the argument.
        ZeString translated("untouched");
        const int32_t index = plugin.FindParameter(ZeString::FromLatin1(c.lookedUp), &translated);
        ASSERT_GE(index, 0);
        // Without any word or leading character in common the first record is taken.
        const std::string found = c.found != nullptr ? c.found : plugin.GetParameterID(0).ToUTF8();
        EXPECT_EQ(plugin.GetParameterID(index).ToUTF8(), found);
        const std::string log = plugin.GetSharedState().replacementLog.ToUTF8();
        if (!c.logged)
        {
            EXPECT_EQ(log, "");
            EXPECT_EQ(translated.ToUTF8(), "untouched");
            continue;
        }
        EXPECT_EQ(translated.ToUTF8(), found);
        // The log line holds the id asked for and then the one found; here "LFO 2 - Value" comes
        // first and the modulator's id follows the arrows.
        std::string expected = std::string(c.lookedUp) + "   >>>>   " + found;
        if (c.similarity)
            expected += "   (similarity!)";
        EXPECT_EQ(log, expected + "\n");
    }
    // A name opening with "(" and closed later is rewritten once per pair, and the rewriting ends.
    EXPECT_GE(plugin.FindParameter(ZeString("(a) (b) c"), nullptr), 0);
}

TEST(ZeFindParameterTest, EmptyListFindsNothing)
{
    ZeNamedTestPlugin plugin({});
    // An empty list is the case that answers -1; with records present even "qqq" above was given
    // one. Nothing is replaced, so nothing is logged.
    EXPECT_EQ(plugin.FindParameter(ZeString("Gain"), nullptr), -1);
    EXPECT_TRUE(plugin.GetSharedState().replacementLog.IsEmpty());
}
