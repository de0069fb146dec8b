// Tests of the preset-object base: display names and the naming of a new preset.
#include "presets/ZePresetObject.h"

#include "tests/presets/ZePresetTestSupport.h"

namespace
{
// Scripted answers of the name dialog: each entry is a name typed and confirmed; "" confirms an
// empty name, and the end of the script cancels.
std::vector<std::string> g_script;
// Holds the name each dialog call was opened with. It is filled before the script is checked, so
// cancelled calls are recorded as well.
std::vector<std::string> g_proposed;

bool ScriptedDialog(ZeControl*, const ZeString& title, ZeString& name, const ZeString& caption, ZeString& note)
{
    EXPECT_EQ(U(title), "Enter the name of the new preset");
    EXPECT_EQ(U(caption), "Information");
    g_proposed.push_back(U(name));
    if (g_script.empty())
        return false;
    // Typed text goes out through the two reference parameters, and the entry is then removed so
    // the next call gets the next one. On cancel, name and note stay as they came in.
    name = Z(g_script.front());
    note = Z("a note");
    g_script.erase(g_script.begin());
    return true;
}

class ZePresetObjectTest : public ::testing::Test
{
protected:
    // SetNameDialog hands back the dialog that was set before; it is kept and restored in the
    // destructor, so the scripted one does not outlive the test.
    ZePresetObjectTest() { m_old = ZePresetObject::SetNameDialog(&ScriptedDialog); }
    ~ZePresetObjectTest() override { ZePresetObject::SetNameDialog(m_old); }
    ZePresetNameDialog m_old = nullptr;
};
} // namespace

TEST_F(ZePresetObjectTest, PresetNameOfMissingEmptyAndGivenNames)
{
    ZePresetObject object;
    ZeXMLElement preset(ZeString("preset"));
    ZeString text("untouched");
    // A missing name and an empty one are different: missing returns false and leaves the text
    // alone, empty returns true and supplies "Unnamed preset".
    EXPECT_FALSE(object.GetPresetName(preset, text, nullptr));
    EXPECT_EQ(U(text), "untouched");
    preset.SetAttribute("name", ZeVariant(ZeString()));
    EXPECT_TRUE(object.GetPresetName(preset, text, nullptr));
    EXPECT_EQ(U(text), "Unnamed preset");
    // Spelled with a capital this time; the lookup still finds "Warm", so the case of the
    // attribute name does not matter.
    preset.SetAttribute("Name", ZeVariant(ZeString("Warm")));
    EXPECT_TRUE(object.GetPresetName(preset, text, nullptr));
    EXPECT_EQ(U(text), "Warm");
}

TEST_F(ZePresetObjectTest, SavePresetProposesNameAndRepeatsOnEmptyName)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> script;
        const char* proposed;
        int32_t index;
        bool expected;
        const char* written;
    };
    // The index counts from zero, so 4 proposes "Preset 5". In the third row the empty name is
    // refused, the second dialog finds the script used up and cancels, and the preset gets no
    // attributes.
    const Case cases[] = {
        {"index 4 proposes Preset 5", {"Mine"}, "", 4, true, "Mine"},
        {"given name is proposed", {"Other"}, "Given", 0, true, "Other"},
        {"empty name asks again, then cancel", {""}, "", 0, false, nullptr},
        {"empty name asks again, then a name", {"", "Late"}, "", 0, true, "Late"},
        {"cancel writes nothing", {}, "", 0, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_script = c.script;
        g_proposed.clear();
        ZePresetObject object;
        ZeXMLElement preset(ZeString("preset"));
        EXPECT_EQ(object.SavePreset(preset, c.index, nullptr, false, Z(c.proposed)), c.expected);
        ASSERT_FALSE(g_proposed.empty());
        EXPECT_EQ(g_proposed[0], *c.proposed ? std::string(c.proposed) : "Preset " + std::to_string(c.index + 1));
        if (c.written)
        {
            EXPECT_EQ(U(preset.GetAttributeString("name", ZeString())), c.written);
            EXPECT_EQ(U(preset.GetAttributeString("info", ZeString())), "a note");
        }
        else
            EXPECT_EQ(preset.GetAttributeCount(), 0);
    }
    // A confirmed empty name re-opens the dialog with the empty name.
    g_script = {""};
    g_proposed.clear();
    ZePresetObject object;
    ZeXMLElement preset(ZeString("preset"));
    object.SavePreset(preset, 0, nullptr, false, ZeString());
    // The first proposal is "Preset 1"; the second is the empty text just confirmed, so the
    // default name is not offered again.
    ASSERT_EQ(g_proposed.size(), 2u);
    EXPECT_EQ(g_proposed[1], "");
}

TEST_F(ZePresetObjectTest, AlreadyNamedTouchesNothing)
{
    g_script.clear();
    g_proposed.clear();
    ZePresetObject object;
    ZeXMLElement preset(ZeString("preset"));
    // With the fourth argument true the dialog is skipped and the passed name "x" is not written
    // either, yet the call counts as a success.
    EXPECT_TRUE(object.SavePreset(preset, 0, nullptr, true, ZeString("x")));
    EXPECT_TRUE(g_proposed.empty());
    EXPECT_EQ(preset.GetAttributeCount(), 0);
}

namespace
{
// A preset object with one setting that its Store reads or writes as "Level".
class LevelObject final : public ZeStoredPresetObject
{
public:
    void Store(ZeStoreContext& context) override
    {
        ++stores;
        // On loading, HasAttribute also selects the attribute that the nameless GetAttribute then
        // reads, so no other lookup may come between the two. A missing attribute leaves the level
        // as it is, unless the test asks for an exception.
        if (context.IsSaving())
            context.element->SetAttribute("Level", ZeVariant(level));
        else if (context.element->HasAttribute("Level"))
            level = context.element->GetAttribute().ToInt();
        else if (throwOnMissing)
            throw ZeException(ZeString(), ZeString("Level missing."), 256);
    }
    int32_t level = 3;
    int32_t stores = 0;
    bool throwOnMissing = false;
};
} // namespace

TEST_F(ZePresetObjectTest, StoredObjectsSaveThroughStoreOnlyAfterTheNameIsConfirmed)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> script;
        bool alreadyNamed;
        bool expected;
        int32_t attributes; // name, info and Level, or nothing
    };
    // In the last row the script is empty, so an opened dialog would cancel and return false. The
    // expected true therefore also shows that none was opened.
    const Case cases[] = {
        {"named by the user", {"Loud"}, false, true, 3},
        {"cancelled: nothing stored", {}, false, false, 0},
        {"already named: only the settings", {}, true, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_script = c.script;
        LevelObject object;
        // Differs from the default 3, so a stored "9" must come from this object.
        object.level = 9;
        ZeXMLElement preset(ZeString("preset"));
        EXPECT_EQ(object.SavePreset(preset, 0, nullptr, c.alreadyNamed, ZeString()), c.expected);
        // Store runs once after a confirmed name and not at all after a cancel, so a cancelled
        // save cannot leave settings behind in the preset.
        EXPECT_EQ(object.stores, c.expected ? 1 : 0);
        EXPECT_EQ(preset.GetAttributeCount(), c.attributes);
        if (c.expected)
        {
            EXPECT_EQ(U(preset.GetAttributeString("Level", ZeString())), "9");
        }
    }
}

TEST_F(ZePresetObjectTest, StoredObjectsLoadThroughStoreAndPassItsFailuresOn)
{
    LevelObject object;
    ZeXMLElement preset(ZeString("preset"));
    // Written in lower case while Store asks for "Level", so loading relies on attribute names
    // ignoring case.
    preset.SetAttribute("level", ZeVariant(int32_t(12)));
    EXPECT_TRUE(object.LoadPreset(preset, nullptr));
    EXPECT_EQ(object.level, 12);
    EXPECT_EQ(object.stores, 1);
    EXPECT_EQ(preset.GetAttributeCount(), 1); // loading writes nothing

    object.throwOnMissing = true;
    ZeXMLElement empty(ZeString("preset"));
    EXPECT_THROW(object.LoadPreset(empty, nullptr), ZeException);
    // The exception came before any assignment, so the level from the earlier successful load is
    // still there.
    EXPECT_EQ(object.level, 12);
}
