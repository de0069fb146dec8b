// Connecting a value control to a parameter: each subscription once, the "PARA" property, and the
// control's change and edit notifications reaching the parameter.
#include "gui/ZeControl.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZeParameter.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>

TEST(ZeConnectControlTest, SubscriptionsAreMadeOnce)
{
    guitest::HeadlessScope scope;
    ZeDoubleParameter parameter(ZeDoubleLaw::Percent);
    parameter.SetFlag(ZeParameterFlag::NotifyOnControlChange, true);
    parameter.SetFlag(ZeParameterFlag::ForwardControlEdits, true);
    ZeControl control(&scope.root, ZeString("knob"));
    ZeParameterControls::ConnectControl(parameter, &control);
    ZeParameterControls::ConnectControl(parameter, &control);
    EXPECT_EQ(control.ChangeEvent.GetHandlerCount(), 1);
    EXPECT_EQ(control.NotifyEvent.GetHandlerCount(), 1);
    EXPECT_EQ(parameter.OnChange.GetHandlerCount(), 1);
    const int slot = control.propertySlots.Find(ZeMakeTag("PARA"));
    ASSERT_GE(slot, 0);
    EXPECT_EQ(control.propertySlots.GetValue(slot).GetObject(), &parameter);
    EXPECT_FALSE(control.propertySlots.GetValue(slot).IsOwned());

    int32_t edited = 0;
    ZeEventReceiver listener;
    parameter.OnEdited.AddHandler(&listener, [&edited](ZeParameterEventArgs&) { ++edited; });
    ZeControlEventArgs args{0, &control, {}};
    control.ChangeEvent.ExecuteImmediately(args);
    EXPECT_EQ(edited, 1) << "a change of the control announces the parameter's change";
    control.NotifyEvent.ExecuteImmediately(args);
    EXPECT_EQ(edited, 2) << "an edit notification is passed on";

    // Without the two flags only the control's refresh and the property are set up.
    ZeDoubleParameter plain(ZeDoubleLaw::Percent);
    ZeControl other(&scope.root, ZeString("other"));
    ZeParameterControls::ConnectControl(plain, &other);
    EXPECT_EQ(other.ChangeEvent.GetHandlerCount(), 0);
    EXPECT_EQ(plain.OnChange.GetHandlerCount(), 1);
}
