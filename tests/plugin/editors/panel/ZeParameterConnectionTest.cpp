// The connections of controls to parameters: made once per control, parameter and role, kept by the
// control (or caption button) and gone with it, found newest first, and ended without the control.
#include "plugin/editors/panel/ZeParameterConnection.h"

#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZeParameter.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

// Ties parameters to controls in a role and checks how those ties are found and how they end.
// Connections are made directly with Connect, or through SetMainControl and CreateEnableButton,
// and are then looked up from the parameter with Find and ForEachOf or from the control with Of.
// They end either because the control goes or because Disconnect or DetachControls drops them
// while the control stays.
TEST(ZeParameterConnectionTest, AControlKeepsOneConnectionPerParameterAndRole)
{
    // Declared first so that it is destroyed last: the knob has this scope's root as its parent
    // and must go before it.
    guitest::HeadlessScope scope;
    ZeDoubleParameter gain(ZeDoubleLaw::Percent);
    ZeDoubleParameter mix(ZeDoubleLaw::Percent);
    ZeControl knob(&scope.root, ZeString("knob"));
    ZeParameterConnection* main = ZeParameterConnection::Connect(gain, knob, ZeParameterRole::Main);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ZeParameterConnection::Connect(gain, knob, ZeParameterRole::Main), main) << "made once";
    EXPECT_EQ(&main->GetParameter(), &gain);
    EXPECT_EQ(main->GetControl(), &knob);
    EXPECT_EQ(main->GetCaptionButton(), nullptr);
    EXPECT_EQ(main->GetRole(), ZeParameterRole::Main);
    // Another role or another parameter is another connection of the same control.
    ZeParameterConnection* follower = ZeParameterConnection::Connect(gain, knob, ZeParameterRole::Follower);
    ZeParameterConnection* other = ZeParameterConnection::Connect(mix, knob, ZeParameterRole::Main);
    EXPECT_NE(follower, main);
    EXPECT_NE(other, main);
    EXPECT_EQ(ZeParameterConnection::Of(knob, gain, ZeParameterRole::Follower), follower);
    // The knob is connected to mix, but only as Main. The role is part of the key, so asking for
    // Follower must give null and not the Main connection.
    EXPECT_EQ(ZeParameterConnection::Of(knob, mix, ZeParameterRole::Follower), nullptr);
    EXPECT_EQ(ZeParameterConnection::Find(gain, ZeParameterRole::Main), main);
    EXPECT_EQ(ZeParameterConnection::Find(mix, ZeParameterRole::Main), other);
    EXPECT_EQ(ZeParameterConnection::Find(mix, ZeParameterRole::Label), nullptr);
}

TEST(ZeParameterConnectionTest, TheNewestIsFoundAndEachGoesWithItsControl)
{
    guitest::HeadlessScope scope;
    ZeDoubleParameter gain(ZeDoubleLaw::Percent);
    // Made with new because the test deletes both controls itself, halfway through, to watch their
    // connections go.
    auto* first = new ZeControl(&scope.root, ZeString("first"));
    auto* second = new ZeControl(&scope.root, ZeString("second"));
    ZeParameterControls::SetMainControl(gain, first);
    // The second main control does not replace the first connection. Both stay listed, which is
    // what lets the lookup fall back to the first control once the second is deleted.
    ZeParameterControls::SetMainControl(gain, second);
    EXPECT_EQ(ZeParameterControls::GetMainControl(gain), second);
    std::vector<ZeControl*> seen;
    ZeParameterConnection::ForEachOf(gain, [&seen](ZeParameterConnection& c) { seen.push_back(c.GetControl()); });
    EXPECT_EQ(seen, (std::vector<ZeControl*>{second, first})) << "newest first";
    delete second;
    EXPECT_EQ(ZeParameterControls::GetMainControl(gain), first) << "the one before is the newest now";
    delete first;
    EXPECT_EQ(ZeParameterControls::GetMainControl(gain), nullptr);
    // The vector still holds pointers to two deleted controls. It is emptied so that the last
    // check sees only what the new walk reports.
    seen.clear();
    ZeParameterConnection::ForEachOf(gain, [&seen](ZeParameterConnection& c) { seen.push_back(c.GetControl()); });
    EXPECT_TRUE(seen.empty());
}

TEST(ZeParameterConnectionTest, EndingConnectionsLeavesTheControls)
{
    guitest::HeadlessScope scope;
    ZeGroupParameter group;
    group.Setup(nullptr, ZeString("Echo"), ZeString(), ZeString(), false);
    ZeControl panel(&scope.root, ZeString("panel"));
    ZeParameterControls::SetMainControl(group, &panel);
    ZeCaptionButton* button = ZeParameterControls::CreateEnableButton(group, &panel);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ZeParameterControls::GetEnableButton(group), button);
    ZeParameterConnection* connection = ZeParameterConnection::Find(group, ZeParameterRole::EnableButton);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->GetCaptionButton(), button);
    // A connection holds either a control or a caption button, and the getter for the other kind
    // gives null. The knob in the first test shows the opposite case.
    EXPECT_EQ(connection->GetControl(), nullptr);

    // One connection ends: its control stays and is no longer the parameter's in that role.
    ZeParameterConnection::Disconnect(*ZeParameterConnection::Find(group, ZeParameterRole::Main));
    EXPECT_EQ(ZeParameterControls::GetMainControl(group), nullptr);
    EXPECT_EQ(ZeParameterControls::GetEnableButton(group), button);
    EXPECT_EQ(panel.id, ZeString("panel"));

    // The caption button keeps its connection and takes it along when it goes.
    button->Remove();
    EXPECT_EQ(ZeParameterControls::GetEnableButton(group), nullptr);

    // Every connection of the parameter ends, and no other parameter's.
    ZeDoubleParameter mix(ZeDoubleLaw::Percent);
    // The group's main connection was ended above, so it is made again. Sharing one panel between
    // group and mix shows that DetachControls selects by parameter and not by control.
    ZeParameterControls::SetMainControl(group, &panel);
    ZeParameterControls::SetMainControl(mix, &panel);
    ZeParameterControls::DetachControls(group);
    EXPECT_EQ(ZeParameterControls::GetMainControl(group), nullptr);
    EXPECT_EQ(ZeParameterControls::GetMainControl(mix), &panel);
}
