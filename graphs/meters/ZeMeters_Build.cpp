// ZeMeters: the build variants, the buttons, the groups, the views and the pop-up window.
#include "graphs/meters/ZeMeters.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "gui/layouts/ZeLayout.h"

namespace
{
// TogglePopup gives this control type to the view panel inside the pop-up; MakePanel would
// otherwise leave it at 0.
constexpr int32_t kPopupViewType = 5;

ZeContentPtr IconContent(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, 24);
    return content;
}

// A side layout's line runs vertically for the left and right sides.
bool IsVerticalSide(int32_t side) noexcept
{
    // A side other than 0 or 1, negative values included, counts as horizontal.
    return side == 0 || side == 1;
}

// Returns the newest layout, so the order in which layouts are created on a panel decides where
// buttons and meters land. A null control or one without layouts gives null, which the callers
// test for.
ZeLayout* LastLayoutOf(ZeControl* control) noexcept
{
    return control && control->layouts.Count() > 0 ? control->layouts[control->layouts.Count() - 1] : nullptr;
}

ZePanel* MakePanel(ZeControl* parent, const char* id)
{
    auto* panel = new ZePanel(parent, ZeString::FromUTF8(id), false);
    panel->controlType = 0;
    return panel;
}

// Prefers the parent of the control's window when that parent is flagged as a root. Otherwise, and
// for a null control, the choice is left to DialogRootFor.
ZeControl* RootFor(ZeControl* control)
{
    ZeControl* w = control ? control->window : nullptr;
    if (w && w->parent && w->parent->flags.isRoot)
        return w->parent;
    return ze::detail::DialogRootFor(control);
}
} // namespace

// [Buttons]

void ZeMeters::CreateButtons(bool vertical, int32_t externalContainer)
{
    // Zeroes the ratio along the direction of the button line: y when the line is vertical, x when
    // it is horizontal. The ratio across the line is left as it was.
    const auto keepLength = [vertical](ZeControl* c)
    {
        if (vertical)
            c->layoutRatio.y = 0;
        else
            c->layoutRatio.x = 0;
    };
    // The button goes into the newest layout of the panel, so the line layout must exist before
    // CreateButtons runs; without one the button is created but not placed. Call order is the
    // order on the line.
    const auto make = [this](ZeControl* panel, const char* id, int32_t icon, const char* helpText)
    {
        auto* b = new ZeButton(panel, ZeString::FromUTF8(id), IconContent(icon));
        b->SetHelp(ZeString::FromUTF8(helpText));
        if (ZeLayout* line = LastLayoutOf(panel))
            line->AddControl(b);
        return b;
    };
    const bool timeGraph = (buttons & kTimeGraphButtons) != 0;
    // externalContainer is 0 from Build and BuildTimeGraphOnly, and 1 or 2 from BuildInto.
    // BuildInto leaves parentControl null, and both the view switch and the pop-up depend on it,
    // so neither button is offered there.
    if (timeGraph && externalContainer == 0)
    {
        switchButton = make(controlsPanel, "TimeGraphSwitch", kZeIconMeters,
                            "<name><img icon=analyse> Time graph</name> button switches between the metering view "
                            "and the time-graphs. The metering view provides an immediate view of the current values "
                            "including a text representation. The time-graphs provide the same information over a "
                            "period of time. Since different time-graphs often need different units, only the most "
                            "important units are provided.");
        switchButton->SetSwitchedContent(IconContent(kZeIconSignal));
        switchButton->switchable = true;
        // mode is itself a pointer and is bound as it is, unlike freeze, enabled and staticMode,
        // which are members bound by address. UpdateViews then reads the state through the same
        // pointer.
        switchButton->BindSwitched(mode);
        switchButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { UpdateViews(); });
    }
    // BuildTimeGraphOnly clears the time-graph button bits but sets *mode, so the second test is
    // what still gives that variant its speed and settings buttons without a view switch.
    if (timeGraph || *mode)
    {
        ZeButton* plus = make(timeGraphControlsPanel, "TimePlus", kZeIconAdd,
                              "<name><img icon=plus> Plus</name> button increases the time-graph speed (reduces the "
                              "period that is displayed).");
        plus->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSpeedStep(1); });
        // Buttons in this list are the ones UpdateViews enables when the time graph is showing and
        // disables otherwise; a new time-graph button has to be added here to follow the view.
        timeGraphButtons.Add(plus);
        ZeButton* minus = make(timeGraphControlsPanel, "TimeMinus", kZeIconMinus,
                               "<name><img icon=minus> Minus</name> button decreases the time-graph speed (increases "
                               "the period that is displayed).");
        minus->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSpeedStep(-1); });
        timeGraphButtons.Add(minus);
        if (staticModeButtonOffered)
        {
            ZeButton* b = make(timeGraphControlsPanel, "StaticMode", kZeIconRewindRight,
                               "<name><img icon=rewindright> Rewind</name> button enables or disables the time-graph "
                               "static mode. In static mode the graphs are fixed and the current position cycles "
                               "from left to right; otherwise the graphs move from right to left and the current "
                               "position is fixed (at the right-hand side).");
            b->switchable = true;
            b->BindSwitched(&staticMode);
            b->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnStaticModeChanged(); });
            timeGraphButtons.Add(b);
        }
        if (buttons & kSettingsButton)
        {
            ZeButton* b = make(timeGraphControlsPanel, "TimeGraphSettings", kZeIconMenu,
                               "<name><img icon=menu> Menu</name> button displays the time-graph settings. In this "
                               "window you can control which graphs are displayed, the speed and other relevant "
                               "parameters.");
            b->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ToggleSettingsWindow(); });
            if (ZeGetGlobalSettings().doc != 2)
                b->DocumentationEvent.AddHandler(this, [this](ZeButtonDocumentArgs& request)
                                                 { DocumentSettingsWindow(request); });
            timeGraphButtons.Add(b);
        }
    }
    if (buttons & kFreezeButton)
    {
        freezeButton = make(controlsPanel, "Freeze", kZeIconPause,
                            "<name><img icon=pause> Pause</name> button pauses the processing.");
        freezeButton->switchable = true;
        freezeButton->BindSwitched(&freeze);
        // timeGraph was taken from the button bits, not from *mode, so under BuildTimeGraphOnly
        // the pause button keeps its default ratio.
        if (timeGraph)
            keepLength(freezeButton);
    }
    if ((buttons & kPopupButton) && externalContainer == 0)
    {
        popupButton = make(controlsPanel, "MetersPopup", kZeIconMaximize,
                           "<name><img icon=maximize> Popup</name> button shows a pop-up window and moves the whole "
                           "metering / time-graph system into it. This is especially useful in cases where you "
                           "cannot enlarge the meters within the main window or such a task is too complicated. The "
                           "pop-up window can be arbitrarily resized. In metering mode it is useful for easier "
                           "reading from a distance for example. In time-graph mode it is useful for getting higher "
                           "accuracy and a longer time perspective.");
        popupButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { TogglePopup(); });
        keepLength(popupButton);
    }
    if (buttons & kEnableButton)
    {
        ZeButton* b = make(controlsPanel, "Enable", kZeIconEnable,
                           "<name><img icon=enable> Enable</name> button enables or disables the metering system. You "
                           "can disable it to save system resources.");
        b->switchable = true;
        b->BindSwitched(&enabled);
        b->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { UpdateViews(); });
        keepLength(b);
    }
    // Help depends on no button bit, and it is created directly instead of through make because it
    // carries no help text of its own.
    auto* help = new ZeButton(controlsPanel, ZeString("Help"), IconContent(kZeIconHelp));
    if (ZeLayout* line = LastLayoutOf(controlsPanel))
        line->AddControl(help);
    help->clickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    // Resolved at click time. After BuildInto there is no
                                    // parentControl, so the help is shown for the button panel
                                    // instead.
                                    ZeControl* target = parentControl ? parentControl : controlsPanel;
                                    if (target)
                                        target->ShowHelpWindow(true, target);
                                });
    keepLength(help);
}

// [Build variants]

void ZeMeters::Build(ZeControl* parent, int32_t side)
{
    // The parent must not be null. The three views (meters, time graph, disabled) become siblings
    // in one overlay layout, while the button panel sits at the given side. Panels and line
    // layouts have to exist before CreateButtons, which places buttons through them.
    const bool vertical = IsVerticalSide(side);
    styleOwner = parent->window;
    hostControl = parent;
    parentControl = parent;
    controlsPanel = MakePanel(parent, "Controls");
    (new ZeSideLayout(parent, side))->AddControl(controlsPanel);
    controlsLayout = new ZeLineLayout(controlsPanel, vertical ? 1 : 0);
    disabledPanel = MakePanel(parent, "Disabled");
    metersPanel = MakePanel(parent, "Meters");
    // Sets timeGraphEditor through AttachTimeGraphEditor, so it has to run before the lines below
    // that use the editor as a parent.
    CreateTimeGraphEditor(parent);
    timeGraphControlsPanel = MakePanel(timeGraphEditor, "Controls");
    (new ZeSideLayout(timeGraphEditor, side))->AddControl(timeGraphControlsPanel);
    timeGraphControlsLayout = new ZeLineLayout(timeGraphControlsPanel, vertical ? 1 : 0);
    CreateButtons(vertical, 0);
    groupContainer = metersPanel;
    // Must be created before rowsLayout at the end of this method: LastLayoutOf(metersPanel) has
    // to find the rows layout, or meters would be added to this side layout.
    groupSideLayout = new ZeSideLayout(metersPanel, vertical ? 0 : 2);
    // The three conditions exclude each other, so exactly one view starts visible: disabled when
    // the system is off, otherwise meters or time graph by *mode.
    disabledPanel->SetVisible(!enabled);
    metersPanel->SetVisible(enabled && !*mode);
    timeGraphEditor->SetVisible(enabled && *mode);
    firstAxis.kind = 3;
    UpdateGraphAxes();
    viewsLayout = new ZeOverlayLayout(parent);
    viewsLayout->AddControl(metersPanel);
    viewsLayout->AddControl(timeGraphEditor);
    viewsLayout->AddControl(disabledPanel);
    // Created last on metersPanel so that it is the layout AddMeter and AddMeterControl pick up.
    rowsLayout = new ZeLineLayout(metersPanel, (displayFlags & kRows) ? 1 : 0);
}

// Builds no buttons, no time graph and no overlay of views. Code shared with the other variants
// therefore has to test viewsLayout, controlsPanel and timeGraphEditor before using them.
void ZeMeters::BuildMetersOnly(ZeControl* parent)
{
    styleOwner = parent->window;
    hostControl = parent;
    parentControl = parent;
    metersPanel = MakePanel(parent, "Meters");
    parent->SetOverlayControl(metersPanel);
    rowsLayout = new ZeLineLayout(metersPanel, (displayFlags & kRows) ? 1 : 0);
}

void ZeMeters::BuildTimeGraphOnly(ZeControl* parent, int32_t side)
{
    const bool vertical = IsVerticalSide(side);
    styleOwner = parent->window;
    hostControl = parent;
    parentControl = parent;
    *mode = true;
    // Must happen before CreateButtons, as does setting *mode: with the bits cleared there is no
    // button for switching to a meters view, which this variant does not build.
    buttons &= static_cast<uint8_t>(~kTimeGraphButtons);
    controlsPanel = MakePanel(parent, "Controls");
    // One panel and one line serve both roles, so general and time-graph buttons end up in a
    // single row, in creation order.
    timeGraphControlsPanel = controlsPanel;
    (new ZeSideLayout(parent, side))->AddControl(controlsPanel);
    controlsLayout = new ZeLineLayout(controlsPanel, vertical ? 1 : 0);
    timeGraphControlsLayout = controlsLayout;
    CreateButtons(vertical, 0);
    disabledPanel = MakePanel(parent, "Disabled");
    CreateTimeGraphEditor(parent);
    disabledPanel->SetVisible(!enabled);
    timeGraphEditor->SetVisible(enabled);
    firstAxis.kind = 3;
    UpdateGraphAxes();
    viewsLayout = new ZeOverlayLayout(parent);
    viewsLayout->AddControl(timeGraphEditor);
    viewsLayout->AddControl(disabledPanel);
}

// Either container or editor may be null. Meters go into the container, while buttons go onto the
// editor if there is one and otherwise into the container. Returns the layout for the meter rows,
// or null without a container.
ZeLayout* ZeMeters::BuildInto(ZeControl* container, ZeGraphEditor* editor, bool hideEditorOptions, int32_t side)
{
    const bool vertical = IsVerticalSide(side);
    styleOwner = container ? container->window : (editor ? editor->window : nullptr);
    hostControl = container;
    externalEditor = editor;
    // A null parentControl marks this variant: UpdateViews then leaves view visibility and the
    // time-graph buttons alone, and TogglePopup does nothing.
    parentControl = nullptr;
    if (editor && hideEditorOptions)
    {
        editor->flagsA &= static_cast<uint8_t>(~0x04);
        editor->UpdatePlotArea();
        editor->flagsA &= static_cast<uint8_t>(~0x40);
    }
    if (container)
    {
        groupContainer = container;
        // Created ahead of rowsLayout, which must stay the newest layout of the container.
        groupSideLayout = new ZeSideLayout(container, (displayFlags & kRows) ? 2 : 0);
    }
    ZeControl* buttonParent = editor ? static_cast<ZeControl*>(editor) : container;
    if (buttonParent)
    {
        controlsPanel = MakePanel(buttonParent, "Controls");
        timeGraphControlsPanel = controlsPanel;
        (new ZeSideLayout(buttonParent, side))->AddControl(controlsPanel);
        controlsLayout = new ZeLineLayout(controlsPanel, vertical ? 1 : 0);
        timeGraphControlsLayout = controlsLayout;
        // CreateButtons only distinguishes zero from non-zero here, so 1 and 2 have the same
        // effect.
        CreateButtons(vertical, container ? 1 : 2);
    }
    metersPanel = container;
    // Only hooks the painting of the given editor. The Ctrl+wheel handling, the right-click
    // settings and the guide markers come from CreateTimeGraphEditor and are not added to it.
    if (editor)
        AttachTimeGraphEditor(editor);
    if (!container)
        return nullptr;
    rowsLayout = new ZeLineLayout(container, (displayFlags & kRows) ? 1 : 0);
    return rowsLayout;
}

// [Meters and groups]

ZeControl* ZeMeters::GetContainer() const noexcept
{
    // New controls go to the open group, otherwise straight into the meters panel. The result is
    // null when BuildInto got no container, so callers check it.
    return openGroup ? static_cast<ZeControl*>(openGroup->container) : metersPanel;
}

// Only places a control that already exists. The same pointer is returned even when there was no
// layout to put it in.
ZeControl* ZeMeters::AddMeterControl(ZeControl* control)
{
    if (ZeLayout* row = LastLayoutOf(GetContainer()))
        row->AddControl(control);
    return control;
}

void ZeMeters::AddSpacer(int32_t number)
{
    ZeControl* container = GetContainer();
    if (!container)
        return;
    ZeControl* spacer = ZeControl::ZeControl_Spacer(container, ZeString::FromUTF8(std::to_string(number)), {8, 8});
    spacer->layoutRatio = {0, 0};
    AddMeterControl(spacer);
}

// The meter is registered and given its channel count before the container is checked, so a meter
// without a user interface still belongs to the list. The owner is set first, so it is already
// there during SetChannelCount.
void ZeMeters::AddMeter(ZeMeterSettings* meter)
{
    meter->owner = this;
    m_meters.Add(meter);
    meter->SetChannelCount(channelCount, sampleRate);
    ZeControl* container = GetContainer();
    if (!container)
        return;
    ZeLayout* row = LastLayoutOf(container);
    ZeControl* control = meter->CreateControl(container);
    // Without a control there is no spacer either, so a meter that shows nothing leaves no gap.
    if (!control || !row)
        return;
    row->AddControl(control);
    const ZeString spacerId = ZeFormatter(ZeString("{0.6},{1.6}")).AddInteger(0).AddInteger(0);
    ZeControl* spacer = ZeControl::ZeControl_Spacer(container, spacerId, {8, 8});
    spacer->layoutRatio = {0, 0};
    row->AddControl(spacer);
}

// Groups do not nest: one that is still open is finished first. Without a meters panel the result
// is null and no group is open afterwards.
ZeCollapsiblePanel* ZeMeters::BeginGroup(const ZeString& caption)
{
    if (openGroup)
        EndGroup();
    if (!metersPanel)
        return nullptr;
    const bool rows = (displayFlags & kRows) != 0;
    auto* group = new ZeCollapsiblePanel(metersPanel, caption, caption, rows ? 1 : 3, rows ? 2 : 1, groupContainer,
                                         groupSideLayout, false, false);
    group->options |= 0x02;
    if (rowsLayout)
        rowsLayout->AddControl(group);
    // Gives the group its own line, running the same way as rowsLayout. From here until EndGroup,
    // LastLayoutOf(GetContainer()) finds this line, so added meters land inside the group.
    new ZeLineLayout(group->container, rows ? 1 : 0);
    openGroup = group;
    return group;
}

// Has to run after the meters are in, because it measures the content. When groups stand side by
// side, the minimal content width becomes the ratio: groups needing 200 and 100 get ratios of 2 to
// 1.
void ZeMeters::FinishGroup(ZeCollapsiblePanel* group)
{
    if (!group)
        return;
    group->size.width = 0;
    group->ComputeMinimalSize();
    if ((displayFlags & kRows) == 0 && group->container)
    {
        group->layoutRatio.x = group->container->minimalSize.width;
        group->expandedRatios.x = group->container->minimalSize.width;
        group->collapsedRatios.y = 0;
    }
}

// Harmless without an open group, as FinishGroup returns on null. The last group needs this call
// explicitly, since no later BeginGroup will finish it.
void ZeMeters::EndGroup()
{
    FinishGroup(openGroup);
    openGroup = nullptr;
}

// [Views and the pop-up]

void ZeMeters::UpdateViews()
{
    // Brings views and buttons in line with enabled and *mode after either has changed.
    // BuildMetersOnly creates no viewsLayout, so this part is skipped there.
    if (viewsLayout)
    {
        if (auto* overlay = dynamic_cast<ZeOverlayLayout*>(viewsLayout))
            overlay->includeHidden = enabled;
        if (parentControl)
        {
            ZeControl* view = metersPanel;
            if (!enabled)
                view = disabledPanel;
            else if (*mode)
            {
                // With processHiddenGraphs off, the history is restarted here. This happens on
                // each call with the time graph selected, not just on a change of view.
                if (!processHiddenGraphs)
                    RestartHistoryAtPosition();
                view = timeGraphEditor;
            }
            if (view)
                viewsLayout->ShowOnly(view, true);
        }
    }
    // The switch and pause buttons follow enabled, but the Enable button is not touched, or the
    // system could not be turned on again.
    if (switchButton)
        switchButton->flags.enabled = enabled;
    if (freezeButton)
        freezeButton->flags.enabled = enabled;
    if (parentControl)
        for (ZeControl* b : timeGraphButtons)
            b->flags.enabled = enabled && *mode;
    if (metersPanel && metersPanel->window)
    {
        metersPanel->window->RequestLayout();
        metersPanel->window->RequestRepaint();
    }
    Repaint();
}

void ZeMeters::TogglePopup()
{
    if (popupWindow)
    {
        ClosePopup();
        return;
    }
    // The pop-up borrows the children of parentControl and must hand them back there, so without
    // it there is no pop-up.
    if (!parentControl)
        return;
    // Frees the window left by the previous ClosePopup, at the latest now, before a new one is
    // built.
    m_closedPopup.reset();
    auto* w = new ZeControl(RootFor(parentControl), ZeString("MetersPopup"));
    w->InitializeAsWindow(parentControl->window, ZeString("Meters"));
    w->minimalClientSize = {300, 300};
    popupView = MakePanel(w, "GraphView");
    popupView->controlType = kPopupViewType;
    popupView->minimalClientSize.height = 300;
    w->SetOverlayControl(popupView);
    popupWindow = w;
    // Moves the existing controls instead of building new ones, so member pointers such as
    // metersPanel and timeGraphEditor stay valid. parentControl stays behind, empty, as the place
    // to return to.
    parentControl->MoveChildrenTo(popupView, true);
    onScreen = true;
    // Registered under this, which is the key ClosePopup uses to remove the handler.
    w->NotifyEvent.AddHandler(this, [this](ZeControlEventArgs&) { ClosePopup(); });
    w->ShowWindow();
    hostControl = w;
    if ((displayFlags & kDeviceView) && parentControl->window)
    {
        parentControl->window->UpdateMinimalSize(false);
        parentControl->window->RequestLayout();
    }
}

void ZeMeters::ClosePopup()
{
    if (!popupWindow)
        return;
    ZeControl* w = popupWindow;
    // Cleared before anything else is touched, so a nested call arriving while the window closes
    // returns at the check above.
    popupWindow = nullptr;
    hostControl = parentControl;
    // Done before CloseWindow so that a notification sent during closing does not come back here.
    w->NotifyEvent.RemoveHandlersOf(this);
    w->CloseWindow();
    // popupView lives inside the window, so the children have to move out before m_closedPopup
    // frees it.
    if (popupView && parentControl)
        popupView->MoveChildrenTo(parentControl, true);
    popupView = nullptr;
    // The close may have come from the window's own notification: delete it at the next chance.
    m_closedPopup.reset(w);
    if (parentControl && parentControl->window)
    {
        parentControl->window->RequestLayout();
        parentControl->window->RequestRepaint();
    }
}
