// ZeAudioPlugin's editor panels beside the parameter editor (left and right panel, splitter,
// utilities), its preset bar with the plug-in's own preset manager, and the Contact, Menu and Map
// caption buttons.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScroller.h"
#include "controls/panels/ZeSplitter.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZePluginPart.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "plugin/state/ZePluginPresetManager.h"

// One function object shared by all editors, empty until something assigns it. Calling an empty
// std::function throws std::bad_function_call, so a caller has to test it first.
std::function<void(ZeAudioPlugin& plugin, int32_t value)> ZeAudioPluginEditor::s_pluginMenuAction;

namespace
{
constexpr uint8_t kCaptionOption = 24;

// Used for both the side by side and the splitter arrangement, so the panel has the same name and
// settings in each. The caller places the returned panel itself, but puts child controls into its
// container member.
ZeCollapsiblePanel* RightCollapsible(ZeControl* parent, const ZeString& title, ZeControl* toolbar,
                                     ZeLayout* toolbarLayout)
{
    return new ZeCollapsiblePanel(parent, ZeString("RightPanel"), title, 3, 1, toolbar, toolbarLayout, false, false);
}
} // namespace

// [SECTION] side panels ------------------------------------------------------------------------------------

ZeControl* ZeAudioPluginEditor::CreateSidePanels(ZeControl* editScreen, int32_t toolbarPosition)
{
    // Kept before anything else, because CreateUtilityPanels reads it later to place the
    // multiparameters' own panel at the edit screen's side.
    m_editScreen = editScreen;
    if (m_plugin.GetDevicesOnly() && m_easyScreen != nullptr)
    {
        // Only the Easy screen is ever shown: no side panels and no parameter editor. The meters
        // are still made (hidden), so that the plug-in meters what its devices' pages show.
        m_leftPanel = editScreen;
        auto* meters = new ZeControl(editScreen, ZeString("Meters"));
        meters->controlType = 5;
        meters->SetVisible(false);
        CreateMeters(meters);
        // The null result tells the caller that there is no parent for a parameter editor,
        // although m_leftPanel is set to the edit screen.
        return nullptr;
    }
    if (!m_plugin.GetEditorOptions().hasRightPanel)
    {
        // The edit screen itself takes the part of the left panel. The user controls, the meters
        // and the utilities further down are not made on this path, as they are built around a
        // right panel.
        m_leftPanel = editScreen;
        return editScreen;
    }
    // Only multiparameters and modulators change the title. A plug-in with just a parameter lock
    // or an arpeggiator gets the utilities panel further down, but its title stays "Meters".
    const bool utilities = m_plugin.GetMultiParameterCount() > 0 || m_plugin.GetModulatorCount() > 0;
    const ZeString title = utilities ? ZeString("Meters & Utilities") : ZeString("Meters");
    ZePanel* left = nullptr;
    ZeControl* right = nullptr;
    // The splitter needs both rightPanelSplitter and rightPanelFixed. With rightPanelSplitter set
    // and rightPanelFixed clear, for example, this branch runs and the two panels simply stand
    // side by side without a movable border.
    if (!(m_plugin.GetEditorOptions().rightPanelSplitter && m_plugin.GetEditorOptions().rightPanelFixed))
    {
        left = new ZePanel(editScreen, ZeString("LeftPanel"), false);
        ZeControl* outer = nullptr;
        if (m_plugin.GetEditorOptions().rightPanelCollapsible)
        {
            auto* collapsible = RightCollapsible(editScreen, title, m_toolbarContainer, m_toolbarLeftLayout);
            // The binding is given the address of a field in the plug-in's editor record, so the
            // collapsed state lives outside the panel and this editor. That record has to outlive
            // the panel.
            collapsible->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.GetEditorRecord().rightPanelCollapsed));
            outer = collapsible;
            // From here on, outer is what the layout places and right is what receives the
            // children. For a collapsible panel these are two different controls; for a plain
            // panel they are the same one.
            right = collapsible->container;
        }
        else
        {
            outer = new ZePanel(editScreen, ZeString("RightPanel"), false);
            right = outer;
        }
        // Exactly one of the two panels gets a horizontal ratio of zero: the right one when it is
        // fixed, otherwise the left one.
        if (m_plugin.GetEditorOptions().rightPanelFixed)
            outer->layoutRatio.x = 0;
        else
            left->layoutRatio.x = 0;
        // Side by side: the left panel, then the right one.
        ZeLayout* axis = ZeLineLayout::ZeLineLayout_Horizontal(editScreen);
        axis->AddControl(left);
        axis->AddControl(outer);
    }
    else
    {
        auto* splitter = new ZeSplitter(editScreen, ZeString("LeftRightSplitter"), false);
        m_leftRightSplitter = splitter;
        splitter->SetGridSize(2, 1);
        // The splitter works on these variables through their addresses. The two sizes are in the
        // plug-in's editor record, while the two user sizes are members of this editor, so both
        // objects have to stay in place for as long as the splitter exists.
        splitter->columns[0].size.value = &m_plugin.GetEditorRecord().splitterSize1;
        splitter->columns[1].size.value = &m_plugin.GetEditorRecord().splitterSize2;
        splitter->columns[0].userSize.value = &m_splitterOther1;
        splitter->columns[1].userSize.value = &m_splitterOther2;
        left = new ZePanel(splitter, ZeString("LeftPanel"), false);
        splitter->SetCell(0, 0, left);
        if (m_plugin.GetEditorOptions().rightPanelCollapsible)
        {
            auto* collapsible = RightCollapsible(splitter, title, m_toolbarContainer, m_toolbarLeftLayout);
            collapsible->layoutRatio.x = 1;
            collapsible->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.GetEditorRecord().rightPanelCollapsed));
            // A collapsible panel enters column 1 through its own PlaceInSplitter, where the plain
            // panel below uses SetCell for the same column.
            collapsible->PlaceInSplitter(splitter, 1);
            right = collapsible->container;
        }
        else
        {
            auto* panel = new ZePanel(splitter, ZeString("RightPanel"), false);
            panel->layoutRatio.x = 1;
            splitter->SetCell(1, 0, panel);
            right = panel;
        }
        editScreen->SetOverlayControl(splitter);
    }
    // Both members must be set before CreateUtilityPanels runs: it returns at once while
    // m_rightPanel is null.
    m_leftPanel = left;
    m_rightPanel = right;

    // This column is filled in the order of the calls: user controls (unless they go left),
    // meters, then utilities. CreateUtilityPanels fetches it again as the last layout of the right
    // panel, so adding another layout to that panel in between would send the utilities to the
    // wrong place.
    ZeLayout* line = ZeLineLayout::ZeLineLayout_Vertical(right);
    ZeControl* userParent = m_plugin.GetEditorOptions().userControlsLeft ? static_cast<ZeControl*>(left) : right;
    auto* user = new ZePanel(userParent, ZeString("UserControls"), false);
    user->layoutRatio.y = 0;
    if (m_plugin.GetEditorOptions().userControlsLeft)
        ZeSideLayout::ZeSideLayout_Top(left)->AddControl(user);
    else
        line->AddControl(user);
    m_userControls = user;
    if (m_plugin.GetEditorOptions().metersInRightPanel)
    {
        auto* meters = new ZeControl(right, ZeString("Meters"));
        meters->controlType = 5;
        meters->layoutRatio = ZePoint{100, 100};
        line->AddControl(meters);
        m_editMetersContainer = meters;
        CreateMeters(meters);
        // The user controls get this border only when the meters share the panel with them.
        user->layoutBorder.x = 6;
    }
    CreateUtilityPanels(toolbarPosition);
    return left;
}

// Builds up to three things: the collapsible utilities frame in the right panel, the
// multiparameters (in a panel of their own or inside that frame) and the row with modulators,
// arpeggiator, lock and matcher. Controls that belong to a plug-in part are made by the editor kit
// or by the Create methods of this class.
void ZeAudioPluginEditor::CreateUtilityPanels(int32_t toolbarPosition)
{
    const int32_t multiParameters = m_plugin.GetMultiParameterCount();
    const int32_t modulators = m_plugin.GetModulatorCount();
    // The lock and the arpeggiator count as content of the utilities frame, so either one is
    // enough to have it made without any multiparameter or modulator.
    const bool extras = m_plugin.HasParameterLock() || m_plugin.HasArpeggiator();
    if ((multiParameters == 0 && modulators == 0 && !extras) || m_rightPanel == nullptr)
        return;
    ZeControl* right = m_rightPanel;
    ZePanel* utilities = nullptr;
    // The frame is left out only when the multiparameters have their own panel and nothing else
    // would go in. With 4 multiparameters, hasMultiParameterPanel set, no modulators and no
    // extras, utilities stays null and the method ends after the multiparameters.
    if (!(m_plugin.GetEditorOptions().hasMultiParameterPanel && modulators == 0 && !extras))
    {
        utilities = new ZePanel(right, ZeString("MultiLFOContainer"), true);
        ZeLayout::GetLastLayout(right)->AddControl(utilities);
        utilities->SetCaption(ZeString("Utilities"), 1);
        utilities->layoutRatio.y = 0;
        utilities->flags.collapsable = true;
        utilities->SetCollapsed(ZeBoolBinding::Outside(&m_plugin.GetEditorRecord().multiParamLFOPanelCollapsed));
        // No pointer is kept to this layout; the panels added below reach it through
        // GetLastLayout(utilities). It therefore has to exist before the first of them is made.
        new ZeLineLayout(utilities, m_plugin.GetEditorOptions().utilitiesHorizontal ? 0 : 1);
        CreateMapButton(m_plugin, utilities);
        m_utilitiesContainer = utilities;
    }
    if (multiParameters > 0)
    {
        // Without an edit screen the own panel has no place, and the multiparameters fall back to
        // the utilities frame if there is one.
        if (m_plugin.GetEditorOptions().hasMultiParameterPanel && m_editScreen != nullptr)
        {
            // Side and orientation are mirrored: 1 and 3 for a panel on the right, 3 and 1 for one
            // on the left. Change them together, along with the choice of the side layout below.
            const int32_t side = m_plugin.GetEditorOptions().multiParametersRight ? 1 : 3;
            const int32_t orientation = m_plugin.GetEditorOptions().multiParametersRight ? 3 : 1;
            auto* panel =
                new ZeCollapsiblePanel(m_editScreen, ZeString("MultiParameters"), ZeString("MultiParameters"), side,
                                       orientation, m_toolbarContainer, m_toolbarLeftLayout, false, false);
            ZeLayout* sideLayout = m_plugin.GetEditorOptions().multiParametersRight
                                       ? ZeSideLayout::ZeSideLayout_Right(m_editScreen)
                                       : ZeSideLayout::ZeSideLayout_Left(m_editScreen);
            sideLayout->AddControl(panel);
            panel->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.GetEditorRecord().multiParametersCollapsed));
            // What the multiparameters' controls show depends on the panel's state (a control of a
            // collapsed multiparameter hides while the panel is collapsed too): a toggle refreshes them.
            panel->ChangeEvent.AddHandler(this,
                                          [this](ZeControlEventArgs&)
                                          {
                                              // The part is looked up at each toggle and not
                                              // captured, so the handler copes with a plug-in that
                                              // has none at that moment.
                                              if (m_plugin.GetMultiParameterPart() != nullptr)
                                                  ZePluginEditorKit::Get().ActualiseEditorControls(
                                                      *m_plugin.GetMultiParameterPart());
                                          });
            // Among the edit screen's layouts at the toolbar's place.
            ZeArray<ZeLayout*>& layouts = m_editScreen->layouts;
            // This relies on the side layout being the last one in the list. With five layouts and
            // toolbarPosition 1, last is 4: the layout leaves place 4 and enters at 1, which moves
            // the former 1 to 3 on to 2 to 4. If the toolbar's place is last or beyond, the list
            // stays as it is.
            const int32_t last = layouts.Count() - 1;
            if (toolbarPosition < last)
            {
                layouts.RemoveAt(last, true, false);
                layouts.Insert(toolbarPosition, sideLayout);
            }
            ZeControl* target = panel->container;
            if (m_plugin.GetEditorOptions().multiParametersScroller)
            {
                // With a scroller the controls must go into its container, so target is redirected
                // before the grid is made. The grid and the controls have to share one parent.
                auto* scroller = new ZeScroller(panel->container, ZeString("Scroller"), 2, 0);
                panel->container->SetOverlayControl(scroller);
                target = scroller->container;
            }
            auto* grid = new ZeLayoutGrid(target, m_plugin.GetEditorOptions().multiParameterColumns);
            grid->gridFlags |= ZeLayoutGrid::kVerticalFill;
            // The column count went to the grid above, so 0 is passed here. In the utilities frame
            // no grid is made beforehand and the real count is passed instead.
            CreateMultiParameterControls(target, 0);
        }
        else if (utilities != nullptr)
        {
            auto* panel = new ZePanel(utilities, ZeString("MultiParameters"), false);
            panel->layoutRatio.y = 0;
            ZeLayout::GetLastLayout(utilities)->AddControl(panel);
            CreateMultiParameterControls(panel, m_plugin.GetEditorOptions().multiParameterColumns);
        }
    }
    // Multiparameters alone need no further row. This return also means that the matcher button at
    // the end appears only beside modulators, an arpeggiator or a lock, even when the plug-in has
    // inputs.
    if ((modulators == 0 && !extras) || utilities == nullptr)
        return;
    auto* lfos = new ZePanel(utilities, ZeString("LFOs"), false);
    lfos->layoutRatio.y = 0;
    ZeLayout::GetLastLayout(utilities)->AddControl(lfos);
    if (modulators > 0)
        CreateModulatorControls(lfos, m_plugin.GetEditorOptions().modulatorColumns);
    if (m_plugin.HasArpeggiator())
    {
        // With one or two modulator columns a new top layout is started, which the arpeggiator
        // button then joins. With three or more columns the button goes into the layout that the
        // modulators left as the last one.
        if (modulators > 0 && m_plugin.GetEditorOptions().modulatorColumns <= 2)
            ZeSideLayout::ZeSideLayout_Top(lfos);
        // With showArpButton set no button is made in this row. The creating method may also
        // return null, in which case nothing is added.
        if (!m_plugin.GetEditorOptions().showArpButton)
            if (ZeControl* arp = CreateArpButton(lfos, true))
                ZeLayout::GetLastLayout(lfos)->AddControl(arp);
    }
    if (m_plugin.HasParameterLock())
    {
        // An arpeggiator with one or two modulator columns has already started a new top layout,
        // so the lock joins that one. With 4 modulators in 2 columns and no arpeggiator, the lock
        // starts the layout itself.
        if (modulators == 0 || (m_plugin.GetEditorOptions().modulatorColumns <= 2 && !m_plugin.HasArpeggiator()))
            ZeSideLayout::ZeSideLayout_Top(lfos);
        if (ZeControl* lock = CreateParameterLockButton(lfos))
            ZeLayout::GetLastLayout(lfos)->AddControl(lock);
    }
    // Offered only to plug-ins with at least one input bus.
    if (m_plugin.GetInputBusCount() > 0)
    {
        auto* ml = new ZeButton(lfos, ZeString("ML"), ZeContentPtr(ZeString("Machine learning"), kCaptionOption));
        ml->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_MachineLearning")));
        ZeSideLayout::ZeSideLayout_Top(lfos)->AddControl(ml);
        ml->ClickEvent.AddHandler(this,
                                  [this](ZeControlEventArgs&) { RunEditorAction([this] { OpenParameterMatcher(); }); });
    }
}

void ZeAudioPluginEditor::OpenParameterMatcher()
{
    ZePluginEditorKit::Get().OpenParameterMatcher(m_plugin);
}

// A count of 0 for columns comes from a caller that has already put a grid on the panel. Without a
// multiparameter part the panel stays empty.
void ZeAudioPluginEditor::CreateMultiParameterControls(ZeControl* panel, int32_t columns)
{
    if (m_plugin.GetMultiParameterPart())
        ZePluginEditorKit::Get().CreateEditorControls(*m_plugin.GetMultiParameterPart(), panel, columns);
}

void ZeAudioPluginEditor::CreateModulatorControls(ZeControl* panel, int32_t columns)
{
    if (m_plugin.GetModulatorPart())
        ZePluginEditorKit::Get().CreateEditorControls(*m_plugin.GetModulatorPart(), panel, columns);
}

// The owner may be a different plug-in from the one this editor belongs to. The click handler is
// registered for this editor, but the report is shown by the owner's editor, which is looked up at
// the time of the click.
ZeCaptionButton* ZeAudioPluginEditor::CreateMapButton(ZeAudioPlugin& owner, ZeControl* panel)
{
    auto* button =
        new ZeCaptionButton(ZeString("Map"), ZeContentPtr(ZeString("Map"), kCaptionOption), false, ZeBoolBinding());
    button->SetHelp(ZeString("<name>Map</name> button displays all current mappings of modulators, multiparameters "
                             "and MIDI (whichever subsystems the plugin provides)."));
    // The handler keeps a pointer because the reference parameter ends with this call while clicks
    // come later. The owner therefore has to outlive the button.
    ZeAudioPlugin* target = &owner;
    // The report opens over the clicked button's window.
    button->ClickEvent.AddHandler(this,
                                  [this, target](ZeControlEventArgs& args)
                                  {
                                      // Read from the event arguments first, so that the action
                                      // handed to RunEditorAction holds only the control and not
                                      // the arguments of a passing event.
                                      ZeControl* clicked = args.GetControl();
                                      RunEditorAction([target, clicked]
                                                      { ZeAudioPluginEditor::Of(target)->ShowMappings(clicked); });
                                  });
    panel->AddCaptionButton(button);
    return button;
}

void ZeAudioPluginEditor::ShowMappings(ZeControl* button)
{
    ShowAllMappings(button);
}

// [SECTION] preset bar -------------------------------------------------------------------------------------

bool ZeAudioPluginEditor::AttachPresetManagerToEditor()
{
    if (m_plugin.FindPluginPresetManager() == nullptr || !m_plugin.FindPluginPresetManager()->IsAttached())
        return false;
    // The manager keeps the window its preset bar was made on, and a loaded preset relayouts it:
    // once that editor is gone, the manager follows the present one (or none).
    ZeControl* window = GetEditorWindow();
    // Only the window changes: owner, preset name and explicit path are the manager's own values
    // handed back to it. When the window is already the right one, Setup is not repeated.
    if (m_plugin.FindPluginPresetManager()->GetWindow() != window)
        m_plugin.FindPluginPresetManager()->Setup(m_plugin.FindPluginPresetManager()->GetOwner(),
                                                  m_plugin.FindPluginPresetManager()->GetPresetName(), window,
                                                  m_plugin.FindPluginPresetManager()->GetExplicitPath());
    // Also true when no editor is open. The manager then has a null window and presets can still
    // be selected; false means only that there is no attached manager.
    return true;
}

void ZeAudioPluginEditor::OnPresetStepRequest(int32_t step)
{
    // The manager reads its file only once an editor attached it: a plug-in without one has no
    // preset list to move in yet.
    if (step == 0 || !AttachPresetManagerToEditor())
        return;
    // Only ZeException is absorbed here; an exception of another type goes on to the caller.
    try
    {
        m_plugin.FindPluginPresetManager()->SelectRelativePreset(GetEditorWindow(), step);
    }
    catch (const ZeException&)
    {
        // A preset that fails to load leaves the plug-in as it was; the next step tries again.
    }
}

// The folder comes from the MIDI options and program is the preset's index within it. False covers
// a missing or unattached manager, a selection that the manager refuses and a preset that throws
// while loading.
bool ZeAudioPluginEditor::SelectProgramInFolder(int32_t program)
{
    if (!AttachPresetManagerToEditor())
        return false;
    try
    {
        return m_plugin.FindPluginPresetManager()->SelectPresetInDirectory(
            GetEditorWindow(), m_plugin.GetMIDIOptions().programChangeFolder, program);
    }
    catch (const ZeException&)
    {
        return false;
    }
}

void ZeAudioPluginEditor::CreatePresetCaptionButtons(ZeControl* window)
{
    // The cast is not checked at run time, so the plug-in has to return a ZePluginPresetManager
    // here.
    auto& manager = static_cast<ZePluginPresetManager&>(m_plugin.GetPluginPresetManager());
    // Beside the devices' own presets these are the presets of the whole plug-in.
    if (m_plugin.HasDevicePresets())
        manager.SetWindowTitle(ZeString("Global presets"));
    // Setup hands the manager the window that AttachPresetManagerToEditor later compares with the
    // present one. It comes before the buttons, which are made from the manager.
    manager.Setup(&manager.GetPresetObject(), m_plugin.GetName(), window, ZeString());
    ZeCaptionButton* presets =
        ZePresetBar::CreatePresetButtons(manager, window, m_plugin.GetEditorOptions().noPresetSave ? 0 : 1, false,
                                         !m_plugin.GetEditorOptions().randomIcon, true);
    if (presets != nullptr)
        presets->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_Presets")));
}

// [SECTION] Contact and Menu -------------------------------------------------------------------------------

bool ZeAudioPluginEditor::IsFactoryDataMissing() const
{
    // The two requirements are tested independently and one missing set is enough for true. A
    // plug-in that requires neither gets false without a look at the disk.
    if (m_plugin.GetEditorOptions().zeQuillonEssentialsRequired)
    {
        const ZeString& root = ZeGetGlobalSettings().sampleRoot;
        // An unset sample folder counts as missing data, just like one that does not exist.
        if (root.IsEmpty() || !ZeFile::DirectoryExists(root, false))
            return true;
        ZeString pack("KorvantaProduction/ZeQuillonEssentials/");
        pack.Append(ZeString::FromLatin1(m_plugin.kQuillonPackFolder));
        pack.Append(ZeString("/"));
        pack.Append(ZeString::FromLatin1(m_plugin.kQuillonPackName));
        pack.Append(ZeString(".zesamples"));
        // Only the presence of this one pack file is tested, at the path put together from the
        // sample root, the pack's folder and its name. Its content is not read.
        if (!ZeFile::Exists(ZeFile::CombinePath(root, pack), false))
            return true;
    }
    return m_plugin.GetEditorOptions().zeKestrinEssentialsRequired && !ZeAudioPlugin::HasDrumContent();
}

ZeCaptionButton* ZeAudioPluginEditor::CreateFactoryDataButton(ZeControl* window)
{
    // Sub-plug-ins and plug-ins with a parent never show the button. The data test stands last, so
    // it is skipped for them. The decision is made once, when the button would be created:
    // installing the data later does not remove a button that is already there.
    if (m_plugin.IsHostedSubPlugin() || m_plugin.GetParent() != nullptr || !IsFactoryDataMissing())
        return nullptr;
    auto* button = new ZeCaptionButton(ZeString(), ZeContentPtr(ZeString("Install factory data"), kCaptionOption),
                                       false, ZeBoolBinding());
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                  { RunEditorAction([this] { ShowMissingSamplesNotice(false); }); });
    window->AddCaptionButton(button);
    return button;
}

ZeCaptionButton* ZeAudioPluginEditor::CreateContactButton(ZeControl* window)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, kZeIconWww);
    auto* button = new ZeCaptionButton(ZeString("Contact"), content, false, ZeBoolBinding());
    button->SetHelp(ZeFrameworkGlobals::Get().GetText(ZeString("F_PluginInformation")));
    button->ClickEvent.AddHandler(this,
                                  [this](ZeControlEventArgs&) { RunEditorAction([this] { ShowContactMenu(); }); });
    window->AddCaptionButton(button);
    return button;
}

ZeCaptionButton* ZeAudioPluginEditor::CreateMenuButton(ZeControl* window)
{
    auto* button =
        new ZeCaptionButton(ZeString("Menu"), ZeContentPtr(ZeString("Menu"), kCaptionOption), false, ZeBoolBinding());
    SetupPluginMenuButton(*button);
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { RunEditorAction([this] { ShowPluginMenu(); }); });
    window->AddCaptionButton(button);
    return button;
}

void ZeAudioPluginEditor::SetupPluginMenuButton(ZeCaptionButton& button)
{
    // The help is put together when the button is set up, so it reflects the device settings of
    // that moment.
    ZeString help("<name>Menu</name> button lets you access some additional features.");
    // A device-folder plug-in's menu also opens the custom GUI designer.
    if (m_plugin.OffersDevices() && !m_plugin.UsesDeviceList())
        help.Append(ZeFrameworkGlobals::Get().GetText(ZeString("F_DesignerMenu")));
    button.SetHelp(help);
}
