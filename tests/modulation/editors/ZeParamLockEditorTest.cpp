// Tests of the parameter lock editor and button: toggling, ending learning by the button, inserting
// after the selected row in the order picked, deleting with an empty list, retargeting, and an
// unchecked row that stays listed but no longer locks.
#include "modulation/editors/ZeParamLockEditor.h"

#include "controls/ZeButton.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "drawing/ZeContent.h"
#include "modulation/ZeParameterLink.h"
#include "modulation/midi/ZeParamLock.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace lockeditortest
{
struct Rig
{
    Rig()
        : plugin(new ZeGainTestPlugin(3))
    {
        plugin->m_hasParameterLock = true;
        host = std::make_unique<ZeTestHost>(plugin, 48000.0);
        plugin->Setup();
        lock = plugin->GetParamLock();
    }
    int32_t Extra(int32_t i) { return plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]); }
    std::string Targets()
    {
        std::string s;
        for (int32_t i = 0; i < lock->GetLinkCount(); ++i)
            s += (i > 0 ? "," : "") + plugin->GetParameterID(lock->GetLink(i)->GetTargetIndex()).ToUTF8();
        return s;
    }
    ZeGainTestPlugin* plugin;
    std::unique_ptr<ZeTestHost> host;
    ZeParamLock* lock = nullptr;
};
} // namespace lockeditortest

using namespace lockeditortest;

TEST(ZeParamLockEditorTest, ButtonTogglesTheEditorAndEndsLearning)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto window = scope.MakeWindow("Editor");
    ZeButton* button = ZeCreateParamLockButton(*rig.plugin, window.get());
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->FindControl(ZeString("Enable")), nullptr);

    EXPECT_NE(rig.lock->OpenEditor(true), nullptr);
    EXPECT_NE(ZeParamLockEditor::Find(rig.lock), nullptr);
    EXPECT_EQ(rig.lock->OpenEditor(true), nullptr);
    EXPECT_EQ(ZeParamLockEditor::Find(rig.lock), nullptr);

    rig.lock->StartLearn(true);
    ZeActualiseParamLockButton(*rig.plugin, *button);
    EXPECT_EQ(button->GetContentHandle()->GetText().ToUTF8(), "REC");
    EXPECT_EQ(rig.lock->OpenEditor(true), nullptr) << "a click while learning only ends it";
    EXPECT_FALSE(rig.lock->IsLearning());
    ZeActualiseParamLockButton(*rig.plugin, *button);
    EXPECT_EQ(button->GetContentHandle()->GetText().ToUTF8(), "Lock");

    ZeGainTestPlugin plain;
    EXPECT_EQ(ZeCreateParamLockButton(plain, window.get()), nullptr);
}

TEST(ZeParamLockEditorTest, AddDeleteRetargetAndSwitchRows)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeParamLockEditor editor(rig.plugin, rig.lock);
    ZeControlEventArgs args{};
    editor.DeleteSelected();
    EXPECT_EQ(rig.lock->GetLinkCount(), 0) << "deleting with an empty list does nothing";

    editor.AddParameters({rig.Extra(0)});
    editor.AddParameters({rig.Extra(1)});
    EXPECT_EQ(rig.Targets(), "1,2");
    // With the first row selected, two picks go after it in the order picked.
    editor.GetList()->SelectIndex(0, false);
    editor.GetList()->SelectionChangedEvent.ExecuteImmediately(args);
    editor.AddParameters({rig.Extra(2), rig.Extra(1)});
    EXPECT_EQ(rig.Targets(), "1,3,2,2");
    EXPECT_EQ(editor.GetSelected(), 2);
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 4);

    editor.DeleteSelected();
    EXPECT_EQ(rig.Targets(), "1,3,2");
    editor.RetargetSelected(-1);
    EXPECT_EQ(rig.Targets(), "1,3,2");
    editor.RetargetSelected(rig.Extra(0));
    EXPECT_EQ(rig.Targets(), "1,3,1");

    // An unchecked row stays but locks nothing.
    rig.lock->Enabled = true;
    EXPECT_TRUE(rig.lock->IsLocked(ZeString("3")));
    editor.GetList()->SetItemCheck(1, 0, false);
    editor.GetList()->CheckChangedEvent.ExecuteImmediately(args);
    EXPECT_EQ(rig.lock->GetLinkCount(), 3);
    EXPECT_FALSE(rig.lock->IsLocked(ZeString("3")));
}
