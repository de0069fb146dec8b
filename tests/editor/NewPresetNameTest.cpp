// Tests of the name question and the stored form of the editor's pictured presets.
#include "editor/NewPresetName.h"

#include "controls/edit/ZeEdit.h"
#include "dialogs/ZeEditDialog.h"
#include "editor/TreeItem.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/editor/StyleEditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace editortest;

// The number goes into the text exactly as given, without an offset or a lower limit: 4 gives
// "Preset 4" and 0 gives "Preset 0". A caller that wants counting to start at one has to pass it
// that way.
TEST(NewPresetName, TheProposalUsesTheNumberAsPassed)
{
    EXPECT_EQ(Utf8(ProposeNewPresetName(4)), "Preset 4");
    EXPECT_EQ(Utf8(ProposeNewPresetName(0)), "Preset 0");
}

TEST(NewPresetName, AsksWithTheProposalOrTakesItWithoutAQuestion)
{
    EditorWorld world;
    int32_t asked = 0;
    std::string shownText;
    std::string typed = "Dark glass";
    bool confirm = true;
    // The hook table is shared by the whole process and this lambda refers to locals of the test,
    // so it has to be taken out again before the test returns.
    ZeGetEditDialogHooks().dialogShown = [&](ZeEditDialog* dialog)
    {
        ++asked;
        shownText = Utf8(dialog->editor->GetText());
        EXPECT_EQ(Utf8(dialog->caption), "Enter name of the new preset");
        // The proposal was recorded above, so overwriting it here plays the user typing another
        // name.
        dialog->editor->SetText(ZeString::FromUTF8(typed));
        world.system->PostKey(dialog, confirm ? VK_RETURN : VK_ESCAPE);
        // Queued behind the key, so Return or Escape is handled first and decides the answer.
        world.system->GetQueue().Post(ZeWindowSystem::HandleOf(dialog), WM_CLOSE);
    };

    ZeString name("untouched");
    // With the third argument true the proposal is taken directly; the hook count staying at 0
    // proves that no dialog opened.
    EXPECT_TRUE(AskNewPresetName(nullptr, 7, true, name));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Utf8(name), "Preset 7");

    EXPECT_TRUE(AskNewPresetName(nullptr, 3, false, name));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shownText, "Preset 3");
    EXPECT_EQ(Utf8(name), "Dark glass");

    // Escape must drop the typed text: the call returns false and the name keeps "Dark glass" from
    // the question before.
    confirm = false;
    typed = "Not this";
    EXPECT_FALSE(AskNewPresetName(nullptr, 3, false, name));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Utf8(name), "Dark glass");
    ZeGetEditDialogHooks().dialogShown = nullptr;
}

TEST(NewPresetName, StoresTreeStateNameAndPictureAndReadsThemBack)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    TreeItem* section = editor.FindEntry("treecontrol");
    ASSERT_NE(section, nullptr);

    ZeBitmap picture(3, 2);
    // Six different values, 0x80102030 to 0x80102035, so a swapped, shifted or flipped pixel shows
    // in the comparison below.
    for (int32_t i = 0; i < 6; ++i)
        picture.GetPixels()[i] = 0x80102030u + static_cast<uint32_t>(i);
    ZeXMLElement preset;
    StoreNamedPreset(*section, preset, ZeString("Glass"), &picture);
    EXPECT_EQ(Attribute(preset, "name"), "Glass");
    EXPECT_EQ(Attribute(preset, "selected"), "<none>");
    // The tree state is the one the section writes for its page.
    ZeXMLElement state;
    section->SaveTreeState(state, nullptr);
    EXPECT_EQ(preset.GetSubItemCount(), state.GetSubItemCount());

    ZeString name;
    ZeBitmap back;
    ReadNamedPreset(preset, name, back);
    EXPECT_EQ(Utf8(name), "Glass");
    ASSERT_EQ(back.GetWidth(), 3);
    ASSERT_EQ(back.GetHeight(), 2);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(back.GetPixels()[i], picture.GetPixels()[i]) << i;

    // Without a picture size no picture travels.
    ZeXMLElement plain;
    ZeBitmap empty;
    StoreNamedPreset(*section, plain, ZeString("Plain"), &empty);
    // "back" still holds the 3 x 2 picture of the first read, so a width of 0 afterwards shows
    // that reading a preset without a picture also empties the target.
    ReadNamedPreset(plain, name, back);
    EXPECT_EQ(Utf8(name), "Plain");
    EXPECT_EQ(back.GetWidth(), 0);
}
} // namespace
