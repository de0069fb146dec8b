// ZePluginEditorPanel: filling, clearing and laying out the generic parameter editor.
// [SECTION] tab set holder
// [SECTION] construction, fill and clear
// [SECTION] layout
// [SECTION] split panels, group presets and group actions
#include "plugin/editors/panel/ZePluginEditorPanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZeScroller.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "dialogs/presets/ZePresetBar.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZePaintHold_Internal.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"
#include "plugin/parameters/kinds/ZeTabParameter.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Builds the generic editor of a plug-in from its parameter list and takes it down again. Fill
// first detaches the previous plug-in through Clear, then filters the parameters and hands them to
// BuildLayout, which walks them in order and lets PlaceGroup, PlaceTab or PlaceValue create the
// controls. A LayoutPass carries the current parent, grid, row and tab set from one parameter to
// the next, so the order of the list decides what lies inside what. Parameters meant for the
// advanced window go to a second panel of the same class, filled in advanced mode. The randomize
// and preset buttons find their group through a tagged pointer.
constexpr uint8_t kCaptionOption = 24;
/// The tag under which a randomize button keeps its group (a pointer, not owned).
constexpr uint32_t kGroupTag = ZeMakeTag("PPPT");

// The address goes in as a plain integer and TaggedGroup casts it back without a check, so
// whatever is stored under this tag must be a ZeGroupParameter pointer.
template <int N> void TagGroup(ZeTaggedSlots<N>& slots, ZeGroupParameter* group)
{
    slots.Insert(kGroupTag, ZeSlotValue::Plain(reinterpret_cast<std::intptr_t>(group)));
}

/// The group a randomize button was tagged with, or null.
template <int N> ZeGroupParameter* TaggedGroup(const ZeTaggedSlots<N>& slots)
{
    // Slot 0 is a valid hit; only a negative result means that the tag is not there.
    const int32_t slot = slots.Find(kGroupTag);
    return slot >= 0 ? reinterpret_cast<ZeGroupParameter*>(slots.GetValue(slot).GetPlain()) : nullptr;
}

/// The name with every character of code 32 or less removed.
ZeString WithoutSpaces(const ZeString& name)
{
    // For example "Low Cut 2" becomes "LowCut2", which PlaceGroup turns into the panel id
    // "GroupLowCut2". Names that differ only in their spaces therefore end up with the same id.
    ZeString out;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] > 32)
            out.AppendChar(name[i]);
    return out;
}

// The short name wins when there is one. Captions, tab titles and labels use this text, while the
// id of a group panel is made from the full name.
ZeString DisplayName(const ZeValueParameter& p)
{
    return p.GetShortName().IsEmpty() ? p.GetNameText() : p.GetShortName();
}

/// An 8 x 8 gap that takes no share of the space.
ZeControl* MakeSpacer(ZeControl* parent, const char* id)
{
    // This only creates the control under its parent; the caller must still hand it to a layout or
    // a grid on that same parent for the gap to take effect.
    auto* spacer = new ZeControl(parent, ZeString::FromLatin1(id));
    spacer->controlType = 0;
    spacer->minimalClientSize = ZeSize{8, 8};
    spacer->layoutRatio = ZePoint{0, 0};
    return spacer;
}

/// A right click on the control becomes the parameter's gesture of kind 4, which opens the plug-in's
/// parameter menu: value controls offer it in place of their default menu, other controls after
/// their own handling of the click.
void ConnectMenu(ZeControl* control, ZeParameter* p)
{
    // The type of the control decides which event is used. Both handlers capture the bare
    // parameter pointer and are registered with the parameter as their owner, not the panel.
    if (auto* value = dynamic_cast<ZeValueControl*>(control))
    {
        value->MenuEvent.AddHandlerUnique(p, [p](ZeControlEventArgs& a)
                                          { ZeParameterControls::ForwardToSixthEvent(*p, a); });
        return;
    }
    control->RightClickEvent.AddHandlerUnique(p,
                                              [p](ZeControlEventArgs& a)
                                              {
                                                  // The arguments come from a plain click, so the kind
                                                  // of gesture has to be written into them before they
                                                  // go on; the menu branch above passes its arguments
                                                  // unchanged.
                                                  a.code = 4;
                                                  ZeParameterControls::ForwardToSixthEvent(*p, a);
                                              });
}

/// Moves parameters by their MoveBy hint, each at most once.
void Reorder(std::vector<ZeValueParameter*>& list)
{
    // The mark lives in the parameter's own hints and outlasts a fill. Without this reset, a
    // second build of the same editor would find it still set and leave the parameter where it
    // was.
    for (ZeValueParameter* p : list)
        p->editorHints.moved = false;
    const int32_t count = static_cast<int32_t>(list.size());
    int32_t j = 0;
    while (j < count)
    {
        // Moving forward, as with A by +2 in A B C D, gives B C A D; j stays at 0 because B has
        // slipped into that place and has not been looked at yet. When the walk meets A again at
        // index 2, its mark makes it pass by, so the loop ends.
        ZeValueParameter* p = list[static_cast<size_t>(j)];
        const int32_t by = p->editorHints.moveBy;
        if (!p->editorHints.moved && by != 0)
        {
            p->editorHints.moved = true;
            // A hint that points past either end stops at that end: +10 from index 1 of four
            // entries gives 3. The erase and the insert cancel out in size, so count stays valid
            // throughout.
            const int32_t to = std::clamp(j + by, 0, count - 1);
            list.erase(list.begin() + j);
            list.insert(list.begin() + to, p);
            // Moving back shifts the entries between up by one, so place j now holds one that was
            // already visited. With C by -1 in A B C D the list becomes A C B D, and the walk goes
            // on from B's new place to D.
            if (by < 0)
                ++j;
        }
        else
        {
            ++j;
        }
    }
}

} // namespace

// [SECTION] tab set holder ----------------------------------------------------------------------------

ZeTabSetHolder::ZeTabSetHolder(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
    // Only the bare container is set up here. PlaceTab creates the tab set, the page panel and the
    // page layout right after construction and stores them in the holder.
    controlType = 0;
    flags.transparent = true;
}

ZeTabSetHolder::~ZeTabSetHolder() = default;

// [SECTION] construction, fill and clear --------------------------------------------------------------

ZePluginEditorPanel::ZePluginEditorPanel(ZeControl* parent, const ZeString& id, bool withCaption, bool withScroller)
    : ZePanel(parent, id, withCaption)
    , m_withScroller(withScroller)
{
    flags.transparent = true;
    // The parameter controls are rebuilt from the plug-in on every fill: a window's saved state
    // leaves them out.
    flags.saveSubControlState = false;
    // A panel made without a scroller lays everything out in m_fillPanel. The other methods tell
    // the two cases apart by testing m_scroller for null.
    if (withScroller)
    {
        m_scroller = new ZeScroller(this, ZeString("PluginEditorScroller"), ZeScroller::kVertical, 0);
        m_scroller->flags.useParentHelp = true;
        m_scroller->flags.transparent = true;
    }
    // Needed even beside a scroller, because ShowsScroller can turn the scroller down for a
    // plug-in with the fill option or for advanced mode. Both pages sit in one overlay layout, and
    // ShowPage picks the one that shows.
    m_fillPanel = new ZePanel(this, ZeString("FillContainer"), false);
    m_fillPanel->flags.transparent = true;
    m_pageLayout = new ZeOverlayLayout(this);
    if (m_scroller != nullptr)
        m_pageLayout->AddControl(m_scroller);
    m_pageLayout->AddControl(m_fillPanel);
}

ZePluginEditorPanel::~ZePluginEditorPanel()
{
    // The plug-in's parameters and its layout event must not point into the controls that go now.
    Clear();
    if (m_advancedWindow != nullptr)
        m_advancedWindow->CloseWindow();
    m_advancedWindow.reset();
}

bool ZePluginEditorPanel::ShowsScroller() const
{
    // The answer depends on m_plugin and m_advancedMode, so it can change with each Fill. Without
    // a plug-in, a panel that has a scroller shows it. The advanced window is built with a
    // scroller too, yet uses the fill panel once it is filled.
    return m_scroller != nullptr &&
           !(m_plugin != nullptr && (m_advancedMode || (m_plugin->editorOptions & ZeAudioPluginBase::kEditorFill)));
}

ZeControl* ZePluginEditorPanel::GetContentParent() const
{
    // Ask this only after Fill has set the plug-in and the mode; before that it may name the other
    // page, and the controls would be built where ShowPage does not show them.
    if (ShowsScroller())
        return m_scroller->container;
    return m_fillPanel;
}

bool ZePluginEditorPanel::Clear()
{
    // The advanced window goes first, while the plug-in is still attached: its destructor runs its
    // own Clear, which detaches its controls from the same parameters. This also happens when no
    // plug-in is set, since it stands before that test.
    if (m_advancedWindow != nullptr)
    {
        m_advancedWindow->CloseWindow();
        m_advancedWindow.reset();
    }
    m_tabHolder = nullptr;
    m_lastTabHolder = nullptr;
    if (m_plugin == nullptr)
        return false;
    // From here to the removal of the event handler, everything outside that refers to this panel
    // lets go. It has to happen before the children are deleted below, while m_userPanel still
    // points to a live panel.
    m_plugin->ReleaseEditor(&m_userPanel);
    for (ZeParameter* p : m_plugin->GetParameterList())
        if (auto* value = dynamic_cast<ZeValueParameter*>(p))
            ZeParameterControls::DetachControls(*value);
    m_plugin->OnParameterLayoutChanged.RemoveHandlersOf(this);
    // Set to null before the children are deleted, so that a repaint or layout call arriving
    // meanwhile finds no plug-in and leaves the half-emptied panel alone.
    m_plugin = nullptr;
    m_standardPanel = nullptr;
    m_userPanel = nullptr;
    m_rightPanel = nullptr;
    // GetContentParent cannot be asked here, because with m_plugin already null it no longer tells
    // which page was in use. So the scroller's container and the fill panel are both emptied. The
    // result returned is that of the container if there is a scroller, else that of the fill
    // panel.
    ZeControl* content = m_scroller != nullptr ? static_cast<ZeControl*>(m_scroller->container) : m_fillPanel;
    const bool deleted = content->DeleteChildren(0);
    if (m_scroller != nullptr)
        m_fillPanel->DeleteChildren(0);
    return deleted;
}

void ZePluginEditorPanel::Fill(ZeAudioPluginBase* plugin, bool advanced)
{
    // Filling with the plug-in already shown does nothing, even if the advanced flag differs; to
    // rebuild the same editor, call Clear first. Passing null goes on and leaves an empty panel.
    if (plugin != nullptr && plugin == m_plugin)
        return;
    const bool changed = Clear();
    {
        // Holds painting while the controls are created one by one. The braces around it matter:
        // the hold ends before ShowPage runs.
        ze::detail::ZePaintHold hold(window);
        // The plug-in and the mode must both be set before BuildLayout, which reads the plug-in's
        // options and asks GetContentParent for the page to build on.
        m_plugin = plugin;
        m_advancedMode = advanced;
        if (plugin != nullptr)
        {
            // Called before the parameter list is read, so that anything it changes in the list or
            // the hints already counts in this build.
            plugin->PrepareEditor(window);
            std::vector<ZeValueParameter*> list;
            bool hasAdvanced = false;
            for (ZeParameter* parameter : plugin->GetParameterList())
            {
                auto* p = dynamic_cast<ZeValueParameter*>(parameter);
                if (p == nullptr)
                    continue;
                const ZeEditorHints& h = p->editorHints;
                if (h.hiddenInEditor || p->GetKind() == 0)
                    continue;
                // Noted before the choice below, because the main editor must know that an
                // advanced window is needed even when none of its parameters enter the main list.
                if (h.showInAdvancedWindow)
                    hasAdvanced = true;
                // An ordinary parameter is listed only on the main editor. One for the advanced
                // window is always listed there, and on the main editor only with
                // alsoOnMainEditor, in which case it gets a control in both places.
                if ((!h.showInAdvancedWindow && !advanced) ||
                    (h.showInAdvancedWindow && (advanced || h.alsoOnMainEditor)))
                    list.push_back(p);
            }
            BuildLayout(std::move(list), advanced, hasAdvanced, plugin->noAdvancedButton);
            // Only the main panel listens to the plug-in and extends the editor. BuildLayout has
            // by now also filled the advanced window, so the state update at the end of this block
            // reaches the controls of both, and OnLayoutEvent later serves both as well.
            if (!advanced)
            {
                plugin->OnParameterLayoutChanged.AddHandler(this, [this](ZePluginEventArgs& a) { OnLayoutEvent(a); });
                // PlaceTab overwrites m_tabHolder for each new tab set, so this is the last set
                // built from the parameters. It is noted before ExtendEditor gets its turn.
                m_lastTabHolder = m_tabHolder;
                // The plug-in receives the address of m_userPanel and so can point it to another
                // panel. UpdateSidePanels has to follow, since it judges the panels by the
                // children they have after this call.
                plugin->ExtendEditor(&m_userPanel);
                UpdateSidePanels();
                if (m_advancedWindow != nullptr)
                    m_advancedWindow->UpdateSidePanels();
                for (ZeParameter* p : plugin->GetParameterList())
                    if (auto* value = dynamic_cast<ZeValueParameter*>(p))
                        ZeParameterControls::UpdateControlStates(*value);
            }
        }
        if (window != nullptr)
            window->BuildTabRing();
        // Clear reports true only when it deleted controls, which may have held the focus. On a
        // first fill nothing was deleted, and the focus stays where it is.
        if (changed)
            GetContentParent()->FocusSelfOrNext();
    }
    ShowPage();
}

void ZePluginEditorPanel::ShowPage()
{
    if (!ShowsScroller())
    {
        m_pageLayout->ShowOnly(m_fillPanel, true);
        // A panel that is not on screen skips the size computation here.
        if (IsShown())
            m_fillPanel->ComputeMinimalSize();
    }
    else
    {
        m_pageLayout->ShowOnly(m_scroller, true);
        m_scroller->Actualise();
    }
}

void ZePluginEditorPanel::UpdateSidePanels()
{
    for (ZeControl* panel : {m_userPanel, m_rightPanel})
    {
        // Without split panels m_userPanel is the same control as m_standardPanel. Treating it as
        // a side panel would hide the whole editor whenever it had no children.
        if (panel == nullptr || panel == m_standardPanel)
            continue;
        const bool any = panel->children.Count() > 0;
        if (panel->flags.visible != any)
            panel->flags.visible = any;
    }
    // BuildSplitPanels gives the standard panel no share of the height, leaving it to the user
    // panel. If that one stays empty and hidden, the standard panel takes the height instead.
    if (m_userPanel != nullptr && m_userPanel->children.Count() == 0 && m_standardPanel != nullptr)
        m_standardPanel->layoutRatio.y = 100;
}

void ZePluginEditorPanel::OnLayoutEvent(ZePluginEventArgs& args)
{
    if (m_plugin == nullptr)
        return;
    // An advanced window that exists but is hidden is left out of the size computation and the
    // repaint below.
    const bool advancedOpen = m_advancedWindow != nullptr && m_advancedWindow->IsNativeWindowVisible();
    // The call must stay on the left of the test. It updates the controls as well as reporting a
    // change, and with the operands swapped a non-zero args.value would skip it.
    if (m_plugin->UpdateParameterControls() || args.value != 0)
    {
        if (window != nullptr)
            window->ComputeMinimalSize();
        if (advancedOpen)
            m_advancedWindow->ComputeMinimalSize();
    }
    if (window != nullptr)
        window->RequestRepaint();
    if (advancedOpen)
        m_advancedWindow->RequestRepaint();
    if (ShowsScroller())
        m_scroller->Actualise();
}

void ZePluginEditorPanel::OnAdvancedButton()
{
    if (m_advancedWindow == nullptr)
        return;
    // The owner is set again on each click, so the window opens above whichever window holds this
    // panel at that moment. The same button then hides the advanced window when it is visible and
    // shows it when it is not.
    m_advancedWindow->SetOwnerWindow(window);
    if (m_advancedWindow->IsNativeWindowVisible())
        m_advancedWindow->HideWindow();
    else
        m_advancedWindow->ShowWindow();
}

void ZePluginEditorPanel::UpdateClipRect()
{
    ZePanel::UpdateClipRect();
    // The panel can be laid out before its first fill or after Clear, hence the test for a
    // plug-in.
    if (m_plugin != nullptr)
        m_plugin->UpdateParameterControls();
    if (m_advancedWindow != nullptr && m_advancedWindow->IsNativeWindowVisible())
        m_advancedWindow->RequestRepaint();
}

void ZePluginEditorPanel::DocumentationHook(void* argument)
{
    // The cast is unchecked, so the caller must pass a ZeDocumentationContext. Without an advanced
    // window there is no popup to document and the call does nothing.
    if (m_advancedWindow != nullptr)
        ZeDocumentNamedPopup(*m_advancedWindow, static_cast<ZeDocumentationContext*>(argument), ZeString(), 0);
}

// [SECTION] layout ------------------------------------------------------------------------------------

/// What one layout pass keeps from parameter to parameter.
struct ZePluginEditorPanel::LayoutPass
{
    // A reference to the list held by BuildLayout, not a copy: the list must already be in its
    // final order when the pass is made and must not change size while the pass runs.
    const std::vector<ZeValueParameter*>& list;
    size_t index = 0;
    ZeControl* standard = nullptr;
    /// The parent of groups and tabs.
    ZeControl* current = nullptr;
    /// Whose grid takes the parameters.
    ZeControl* container = nullptr;
    // Replaced with each group and tab, and whenever a parameter brings its own column count.
    // Value controls go into the grid that is current when their turn comes.
    ZeLayoutGrid* grid = nullptr;
    // The layout that holds the current row of groups. Its owner is kept beside it so that
    // PlaceGroup can tell whether a joining group really lies on the same parent.
    ZeSideLayout* groupLayout = nullptr;
    ZeControl* groupLayoutOwner = nullptr;
    // True from the creation of the top container until the first group is placed, which uses it
    // to decide on a gap.
    bool topPending = false;
    /// The group that hosts the Advanced button, and whether it asks for it as a caption button.
    ZeControl* advancedHost = nullptr;
    bool advancedCaption = false;
    // The tint handed to value controls until a group brings its own.
    ZeColor colour = ZeColor::FromRGBA(0x80, 0x80, 0x80, 0);
    ZeTabSetHolder* holder = nullptr;
    // The first and the latest panel of the present collapse ring, needed to close the ring again
    // each time a group joins it.
    ZeControl* ringFirst = nullptr;
    ZeControl* ringPrevious = nullptr;
    /// The last group panel that is not nested: nested groups go below its grid.
    ZeControl* lastGroup = nullptr;
    /// The modulation column (1 when any parameter is modulated), the grid cells a parameter
    /// takes, and the columns of the first grid.
    int32_t m = 0;
    int32_t c = 2;
    int32_t firstColumns = 2;
};

void ZePluginEditorPanel::BuildLayout(std::vector<ZeValueParameter*> list, bool advanced, bool hasAdvanced,
                                      bool noAdvancedButton)
{
    // What each kind of parameter makes: a group its panel, a tab its page, any other kind its own
    // value control in the grid. Each but a group first starts the grid of its column count.
    struct KindRow
    {
        int32_t kind;
        bool startsGrid;
        void (ZePluginEditorPanel::*place)(LayoutPass& pass, ZeValueParameter& p);
    };
    // Searched from the top. The row with -1 takes any kind not listed above it and is also what
    // ends the search, so it must stay last.
    static constexpr KindRow kKinds[] = {
        {7, false, &ZePluginEditorPanel::PlaceGroup},
        {8, true, &ZePluginEditorPanel::PlaceTab},
        {-1, true, &ZePluginEditorPanel::PlaceValue},
    };

    ZeControl* const content = GetContentParent();
    // Without a split, the standard and the user panel are both the content itself and there is no
    // right panel; other code compares the pointers to recognise this. BuildSplitPanels overwrites
    // all three, but never for an advanced window.
    m_standardPanel = content;
    m_userPanel = content;
    m_rightPanel = nullptr;
    const uint8_t options = m_plugin->editorOptions;
    if (!advanced && (options & ZeAudioPluginBase::kEditorSplit) != 0)
        BuildSplitPanels(content, options);
    Reorder(list);
    LayoutPass pass{list};
    pass.standard = pass.current = m_standardPanel;
    // Parameters ahead of the first group get a container of their own at the top. A list that
    // starts with a group needs none, because that group supplies the container.
    if (list.empty() || list.front()->GetKind() != 7)
    {
        auto* top = new ZePanel(pass.standard, ZeString("PluginBasicEditor_TopContainer"), false);
        top->layoutBorder.x = 6;
        pass.groupLayout = ZeSideLayout::ZeSideLayout_Top(pass.standard);
        pass.groupLayout->AddControl(top);
        pass.groupLayoutOwner = pass.standard;
        pass.topPending = true;
        pass.container = top;
    }
    else
    {
        pass.container = pass.standard;
    }
    // One modulated parameter is enough to reserve the extra column for the whole editor, so that
    // the labels and controls of all rows stay aligned.
    pass.m = std::any_of(list.begin(), list.end(),
                         [](ZeValueParameter* p) { return p->HasFlag(ZeParameterFlag::Modulated); })
                 ? 1
                 : 0;
    // The cells of one parameter are its label and its control, plus the modulation column if
    // there is one. With modulation and a column count of 2, the first grid is 2 x 3 = 6 columns
    // wide; a column count of 0 is taken as 1.
    pass.c = 2 + pass.m;
    pass.firstColumns = std::max<int32_t>(1, list.empty() ? 1 : list.front()->editorHints.columnCount) * pass.c;
    pass.grid = new ZeLayoutGrid(pass.container, pass.firstColumns);
    for (pass.index = 0; pass.index < list.size(); ++pass.index)
    {
        ZeValueParameter* p = list[pass.index];
        const ZeEditorHints& h = p->editorHints;
        ZeControl* const before = pass.container;
        const KindRow* row = std::begin(kKinds);
        while (row->kind != -1 && row->kind != p->GetKind())
            ++row;
        // The first parameter already has its grid from above. Later on, a column count of 0 means
        // to go on in the current grid, while 1 or more starts a new one below it.
        if (pass.index > 0 && row->startsGrid && h.columnCount >= 1)
        {
            pass.grid = new ZeLayoutGrid(pass.container, h.columnCount * pass.c);
            if (h.gridFlag)
                pass.grid->gridFlags |= ZeLayoutGrid::kAllColumnsShare;
        }
        (this->*row->place)(pass, *p);
        if (h.spacerAfter)
        {
            pass.grid->AddControl(MakeSpacer(before, "spacer"));
            pass.grid->EndRow();
        }
    }
    // Done after the loop because any group, even the last one, may claim the button. The test of
    // the mode also keeps the advanced window from creating another one for itself.
    if (hasAdvanced && !advanced)
        AddAdvancedWindow(noAdvancedButton, pass.advancedHost, pass.advancedCaption, pass.current);
}

void ZePluginEditorPanel::PlaceGroup(LayoutPass& pass, ZeValueParameter& p)
{
    const ZeEditorHints& h = p.editorHints;
    // The cast relies on the kind table, which sends only parameters of kind 7 here.
    auto* group = static_cast<ZeGroupParameter*>(&p);
    const uint8_t options = group->GetGroupOptions();
    const uint8_t layoutFlags = group->GetLayoutFlags();
    const bool atTop = (options & 0x01) != 0;
    const bool captioned = (options & 0x10) != 0;
    const bool joinPrevious = (layoutFlags & ZeGroupParameter::kJoinPrevious) != 0;
    ZeControl* const q0 = pass.container;
    // Bit 0x01 takes the group back to the standard panel, out of any tab page or enclosing group.
    // Otherwise it goes where the previous group or tab left the current parent.
    ZeControl* z = atTop ? pass.standard : pass.current;
    // Puts a gap between the ungrouped parameters at the top and the first group, unless that
    // group asks to join what comes before it.
    if (pass.topPending && !joinPrevious)
    {
        ZeSideLayout* gap = ZeSideLayout::ZeSideLayout_Top(z);
        gap->AddControl(MakeSpacer(z, "4"));
    }
    pass.topPending = false;
    const bool nested = (layoutFlags & ZeGroupParameter::kNested) != 0;
    // A group that joins the one before shares its row: the layout that holds it.
    const bool join = q0 != z && joinPrevious;
    // A nested group goes below the grid of the last group that is not nested (stacked under
    // it); the others go into the layout of their row on the current parent.
    ZeControl* parent = nested && pass.lastGroup != nullptr ? pass.lastGroup : z;
    // After group A on the standard panel, the container is A and the parent is still the standard
    // panel, so a joining group B finds the two different and shares A's layout. Had A made itself
    // the parent through bit 0x02, container and parent would be the same, and B would start a new
    // layout inside A.
    const bool keepsLayout = join && pass.groupLayout != nullptr && pass.groupLayoutOwner == parent;
    if (!keepsLayout)
    {
        pass.groupLayout = !nested && (layoutFlags & 0x02) != 0 ? ZeSideLayout::ZeSideLayout_Left(parent)
                                                                : ZeSideLayout::ZeSideLayout_Top(parent);
        pass.groupLayoutOwner = parent;
    }
    ZeString id("Group");
    id.Append(WithoutSpaces(p.GetNameText()));
    auto* panel = new ZePanel(parent, id, captioned);
    pass.groupLayout->AddControl(panel);
    // Nested groups are left out, so that several of them in a row all hang under the same outer
    // group and not one inside the other.
    if (!nested)
        pass.lastGroup = panel;
    if (captioned && (options & 0x40) == 0)
        panel->controlType = 4;
    // Each group that sets one of these bits takes over from the one before, so the last one hosts
    // the button. If a group sets both, the caption button wins because its test comes second.
    if ((options & 0x80) != 0)
    {
        pass.advancedHost = panel;
        pass.advancedCaption = false;
    }
    if ((layoutFlags & 0x01) != 0)
    {
        pass.advancedHost = panel;
        pass.advancedCaption = true;
    }
    if ((options & 0x20) != 0)
    {
        panel->layoutRatio.y = 0;
        panel->layoutPlacement = 0;
    }
    panel->minimalClientSize.width = h.minWidth;
    panel->layoutRatio.x = h.layoutRatioX;
    // With this bit the panel becomes the parent of the groups and tabs that follow. Otherwise the
    // parent is the one used here, which means that a group sent to the standard panel also brings
    // the following ones back there.
    if ((layoutFlags & 0x02) != 0)
        pass.current = panel;
    else
        pass.current = z;
    panel->SetCaption(DisplayName(p), 1);
    if (group->IsCollapsible())
    {
        panel->flags.collapsable = true;
        // The panel is bound to the group's own flag, so the collapsed state survives when the
        // panel is deleted and built anew by the next fill.
        panel->SetCollapsed(ZeBoolBinding::Outside(group->GetCollapsedFlag()));
        // Collapsible groups of one row collapse together: each links to the next, the last back
        // to the first of the row.
        if (!nested)
        {
            // With A, B and C in one row: A only opens the ring, B sets A to B and B to A, then C
            // changes B to C and sets C to A. The ring is thus closed after each step, and a group
            // that stands alone gets no link here.
            if (joinPrevious && pass.ringPrevious != nullptr)
            {
                pass.ringPrevious->collapseRingNext = panel;
                panel->collapseRingNext = pass.ringFirst;
            }
            else
            {
                pass.ringFirst = panel;
            }
            pass.ringPrevious = panel;
        }
    }
    ZeParameterControls::SetMainControl(p, panel);
    ZeParameterControls::ConnectControl(p, panel);
    ZeParameterControls::UpdateControlStates(p);
    if (!captioned && joinPrevious)
        new ZeOccupyBorderLayout(panel, 8, 0, 0, 0);
    // Values that follow go into this panel until another group or a tab takes over.
    pass.container = panel;
    // A group keeps its own column count (its parameters per row).
    pass.grid =
        new ZeLayoutGrid(panel, group->GetColumnCount() > 0 ? group->GetColumnCount() * pass.c : pass.firstColumns);
    AddGroupPresetButtons(panel, group);
    // The colour stays in the pass for the value controls that follow. PlaceTab does not touch it,
    // so it also carries over into the next tab until another group sets its own.
    pass.colour = h.colour;
    panel->colorize = pass.colour;
    if (group->HasEnableSwitch())
        ZeParameterControls::CreateEnableButton(*group, panel);
    if (!p.GetHelpText().IsEmpty())
    {
        panel->SetHelp(p.GetHelpText());
    }
    else
    {
        // No help of its own: no Help button in the caption either.
        panel->flags.transparent = true;
        panel->captionButtonSet = 23;
    }
    panel->flags.helpCountsForParent = h.helpToParent;
}

void ZePluginEditorPanel::PlaceTab(LayoutPass& pass, ZeValueParameter& p)
{
    auto* tab = static_cast<ZeTabParameter*>(&p);
    // The first tab has to create a tab set; later ones only add a page to it, unless they ask for
    // a new set.
    if (pass.holder == nullptr || (tab->TabFlags & ZeTabParameter::kNewSet) != 0)
    {
        // A tab that asks for a new set goes back to the standard panel. Without this the new set
        // would lie inside the page of the tab before it. A first tab without the flag stays on
        // the current parent, which may be a group.
        if ((tab->TabFlags & ZeTabParameter::kNewSet) != 0)
            pass.current = pass.standard;
        ZeControl* const current = pass.current;
        auto* holder = pass.holder = new ZeTabSetHolder(current, ZeString("TabSet"));
        holder->tabSet =
            new ZeTabSet(holder, ZeString("TabSet"), (tab->TabFlags & ZeTabParameter::kFitAllButtons) != 0);
        // Pages may be shown in windows of their own; the tabs run across.
        holder->tabSet->options =
            static_cast<uint8_t>((holder->tabSet->options | ZeTabSet::kPopOut) & ~ZeTabSet::kVertical);
        if ((tab->TabFlags & ZeTabParameter::kSetOption5) != 0)
            holder->tabSet->options |= ZeTabSet::kEnableSwitches;
        holder->tabSet->SetHelp(ZeString("<name>Tab selector</name> switches between subsections."));
        holder->tabSet->layoutRatio = ZePoint{100, 0};
        holder->tabSet->minimalClientSize.height = 24;
        holder->tabSet->fontIndex = tab->TabFont;
        // The selection is bound to the tab that creates the set. The font, the help text and the
        // options of the set likewise come from this first tab; later tabs cannot change them.
        holder->tabSet->BindSelection(&tab->SelectedTab);
        ZeSideLayout::ZeSideLayout_Top(holder)->AddControl(holder->tabSet);
        holder->pagePanel = new ZePanel(holder, ZeString("TabSetPanel"), true);
        holder->pagePanel->SetCaptionVisible(false);
        holder->pagePanel->flags.transparent = true;
        holder->pagePanel->flags.helpCountsForParent = false;
        holder->pageLayout = new ZeOverlayLayout(holder->pagePanel);
        holder->SetOverlayControl(holder->pagePanel);
        ZeControl::ForwardChangeEvent(holder, holder->tabSet);
        m_tabHolder = holder;
        if (!tab->GetHelpText().IsEmpty())
            holder->tabSet->SetHelp(tab->GetHelpText());
        new ZeOccupyBorderLayout(current, 0, 8, 0, 0);
        // As overlay the tab set fills the room its parent has left; otherwise it is stacked at
        // the top like a group.
        if ((tab->TabFlags & ZeTabParameter::kOverlay) != 0)
            current->SetOverlayControl(holder);
        else
            ZeSideLayout::ZeSideLayout_Top(current)->AddControl(holder);
    }
    ZeTabSetHolder* const holder = pass.holder;
    const ZeEditorHints& h = p.editorHints;
    auto* page = new ZePanel(holder->pagePanel, DisplayName(p), false);
    page->flags.helpCountsForParent = (tab->TabFlags & ZeTabParameter::kPageHelpToParent) != 0;
    // A tab always starts a grid on its own page. Without a column count of its own it takes the
    // width of the first grid, which already includes the cells per parameter.
    pass.grid = new ZeLayoutGrid(page, h.columnCount > 0 ? h.columnCount * pass.c : pass.firstColumns);
    holder->pageLayout->AddControl(page);
    ZeTabItem* item = holder->tabSet->AddTab(ZeContentPtr(DisplayName(p), kCaptionOption), page, 0);
    ZeParameterControls::AttachTab(*tab, holder->tabSet, item);
    // The list and the index are passed along because the group these buttons act on comes after
    // the tab and has no panel yet.
    if ((tab->TabFlags & ZeTabParameter::kRandomButtons) != 0)
        AddTabRandomButtons(*holder->tabSet, *item, pass.list, pass.index);
    ZeParameterControls::SetMainControl(p, page);
    pass.container = page;
    // Groups that follow are built on this page. The next tab is not nested by this, since its
    // page goes into the page panel of the holder.
    pass.current = page;
}

void ZePluginEditorPanel::PlaceValue(LayoutPass& pass, ZeValueParameter& p)
{
    ZeControl* const container = pass.container;
    ZeLayoutGrid* const grid = pass.grid;
    const ZeEditorHints& h = p.editorHints;
    ZeControl* placed = nullptr;
    int32_t placement = 0;
    ZeControl* control = ZeParameterControls::CreateControl(p, container, placed, &placement);
    // A parameter without a control takes no cell at all. The return must come before the
    // modulation column is filled, or the row would shift by one.
    if (control == nullptr)
        return;
    // The value control is what the parameter follows; the returned control is placed.
    ZeControl* main = placed != nullptr ? placed : control;
    ZeControl* r = control;
    // Every control takes up the modulation column when there is one, if only by skipping the
    // cell; otherwise the rows with and without a button would not line up.
    if (pass.m == 1)
    {
        ZeControl* modulation =
            p.HasFlag(ZeParameterFlag::Modulated) ? ZeParameterControls::CreateModulationButton(p, container) : nullptr;
        if (modulation != nullptr)
            grid->AddControl(modulation);
        else
            grid->NextCell();
    }
    const int32_t span = std::max<int32_t>(1, h.columnSpan);
    // Label and control each start with one cell, and the control takes the rest. With three cells
    // per parameter and a span of 2 it gets (2 - 1) x 3 + 1 = 4 cells, which makes 6 with the
    // label and the modulation cell.
    if (placement == 2)
    {
        ZeString labelId = p.GetId();
        labelId.Append(ZeString("Label"));
        auto* label = new ZeLabel(container, labelId, ZeContentPtr(DisplayName(p), kCaptionOption), false);
        main->twin = label;
        grid->AddControl(label);
        grid->AddControl(r);
        if (span > 1)
            grid->SetColumnSpan(r, (span - 1) * pass.c + 1, true);
    }
    else if (placement == 3)
    {
        // The control leaves the grid and fills the remaining room, so the standard panel needs a
        // share of the height, which BuildSplitPanels had set to 0.
        container->SetOverlayControl(r);
        pass.standard->layoutRatio.y = 100;
    }
    else if (placement == 1)
    {
        // The control takes one cell and leaves the rest of its span empty.
        grid->AddControl(r);
        // With three cells per parameter, a modulation column and a span of 1, this skips 3 - 1 -
        // 1 = 1 cell, so the next parameter starts on a multiple of three.
        grid->SkipCells(span * pass.c - pass.m - 1);
    }
    else
    {
        grid->AddControl(r);
        // There is no separate label here, so the control also covers the label's cell: 1 x 3 - 1
        // = 2 cells with a modulation column.
        grid->SetColumnSpan(r, span * pass.c - pass.m, true);
    }
    // The group's colour comes first and is replaced further down if the parameter has a colour of
    // its own, which an alpha other than 0 tells. Colour and help go to the value control, the
    // size hints to the control that sits in the grid.
    main->colorize = pass.colour;
    if (h.minWidth > 0)
        r->minimalClientSize.width = h.minWidth;
    // A ratio of 100 counts as no hint and leaves the control's own ratio as CreateControl set it.
    if (h.layoutRatioX != 100)
        r->layoutRatio.x = h.layoutRatioX;
    main->flags.helpCountsForParent = h.helpToParent;
    if (h.colour.a != 0)
        main->colorize = h.colour;
    // The parameter must know its control and be connected to it before the last call brings the
    // control's state up to date.
    ZeParameterControls::SetMainControl(p, main);
    ZeParameterControls::ConnectEditControl(p, main);
    ConnectMenu(main, &p);
    ZeParameterControls::UpdateControlStates(p);
}

void ZePluginEditorPanel::AddAdvancedWindow(bool noAdvancedButton, ZeControl* advancedHost, bool advancedCaption,
                                            ZeControl* current)
{
    ZeString advancedId = m_plugin->GetEditorName();
    advancedId.Append(ZeString("Advanced"));
    // A top-level window of the module's own, owned by this panel.
    auto* module = dynamic_cast<ZeWindowsModule*>(window != nullptr ? window->module : nullptr);
    // No window is made while the panel itself has none or its module is of another kind. The
    // editor then has no Advanced button either.
    if (module == nullptr || module->GetRootWindow() == nullptr)
        return;
    m_advancedWindow = std::make_unique<ZePluginEditorPanel>(module->GetRootWindow(), advancedId, true, true);
    m_advancedWindow->controlType = 2;
    m_advancedWindow->InitializeAsWindow(window, ZeString("Advanced settings"));
    m_advancedWindow->m_ownerPanel = this;
    // The same plug-in is filled in from inside the main panel's own Fill. Advanced mode makes
    // BuildLayout stop before this method, so the nesting ends after one level.
    m_advancedWindow->Fill(m_plugin, true);
    m_advancedWindow->SetHelp(ZeString("<name>Advanced settings window</name> contains more advanced settings, which "
                                       "are used less often and so are intentionally not shown on the main plugin "
                                       "editor."));
    // A change in the window is a change of the editor.
    ZeControl::ForwardChangeEvent(this, m_advancedWindow.get());
    // The window has been created and filled all the same; only the button is left out.
    if (noAdvancedButton)
        return;
    if (advancedHost != nullptr && advancedCaption)
    {
        auto* caption =
            new ZeCaptionButton(ZeString("AdvancedButton"), ZeContentPtr(ZeString("Advanced settings"), kCaptionOption),
                                false, ZeBoolBinding());
        caption->SetHelp(ZeString("<name>Advanced</name> button displays additional settings."));
        advancedHost->AddCaptionButton(caption);
        caption->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnAdvancedButton(); });
        return;
    }
    // Without a host group the button goes to the parent the pass ended on, which may be the page
    // of the last tab.
    ZeControl* host = advancedHost != nullptr ? advancedHost : current;
    auto* button = new ZeButton(host, ZeString("AdvancedButton"),
                                ZeContentPtr(ZeString("Show advanced settings"), kCaptionOption));
    button->SetHelp(ZeString("<name>Advanced settings</name> button displays additional settings."));
    button->fontIndex = 5;
    button->layoutBorder.x = 50;
    if (advancedHost != nullptr)
    {
        // Below the group's grid: a gap, then the button.
        ZeSideLayout::ZeSideLayout_Top(host)->AddControl(MakeSpacer(host, "spacer"));
        ZeSideLayout::ZeSideLayout_Top(host)->AddControl(button);
    }
    else
    {
        // At the foot of the panel, placed before its other layouts take their room.
        button->layoutBorder.y = 8;
        ZeSideLayout::ZeSideLayout_Bottom(host)->AddControl(button);
        // The new layout was appended last, so it is moved to the front to be the first to take
        // its room.
        host->layouts.Move(host->layouts.Count() - 1, 0);
    }
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnAdvancedButton(); });
}

// [SECTION] split panels, group presets and group actions ------------------------------------------------

void ZePluginEditorPanel::BuildSplitPanels(ZeControl* content, uint8_t options)
{
    // Decides how the right panel gets its width: when fixed it takes no share of the free width,
    // otherwise it shares or fills what is left.
    const bool rightFixed = (options & ZeAudioPluginBase::kEditorRightFixed) != 0;
    ZePanel* standard = nullptr;
    ZePanel* user = nullptr;
    ZePanel* right = nullptr;
    if ((options & ZeAudioPluginBase::kEditorColumns) != 0)
    {
        // Two columns side by side; the left one holds the standard and the user panel.
        ZeLayout* columns = ZeLineLayout::ZeLineLayout_Horizontal(content);
        auto* left = new ZePanel(content, ZeString("PluginBasicEditor_Left"), false);
        right = new ZePanel(content, ZeString("PluginBasicEditor_Right"), false);
        columns->AddControl(left);
        columns->AddControl(right);
        if (rightFixed)
            right->layoutRatio.x = 0;
        standard = new ZePanel(left, ZeString("PluginBasicEditor_Standard"), false);
        user = new ZePanel(left, ZeString("PluginBasicEditor_User"), false);
        ZeLayout* line = ZeLineLayout::ZeLineLayout_Vertical(left);
        line->AddControl(standard);
        line->AddControl(user);
    }
    else
    {
        standard = new ZePanel(content, ZeString("PluginBasicEditor_Standard"), false);
        user = new ZePanel(content, ZeString("PluginBasicEditor_User"), false);
        right = new ZePanel(content, ZeString("PluginBasicEditor_Right"), false);
        if (rightFixed)
        {
            // The right panel's layout is created first and takes its strip at the edge; the
            // standard and the user panel then stack in the room that remains.
            ZeSideLayout::ZeSideLayout_Right(content)->AddControl(right);
            ZeLayout* line = ZeLineLayout::ZeLineLayout_Vertical(content);
            line->AddControl(standard);
            line->AddControl(user);
        }
        else
        {
            ZeLayout* side = ZeSideLayout::ZeSideLayout_Left(content);
            side->AddControl(standard);
            side->AddControl(user);
            // As overlay the right panel gets whatever the two panels on the left leave over.
            content->SetOverlayControl(right);
        }
    }
    for (ZePanel* panel : {standard, user, right})
        panel->flags.transparent = true;
    // The height goes to the user panel at first. UpdateSidePanels or a control that fills the
    // panel gives the standard panel its share back later.
    standard->layoutRatio.y = 0;
    m_standardPanel = standard;
    m_userPanel = user;
    m_rightPanel = right;
}

void ZePluginEditorPanel::AddGroupPresetButtons(ZePanel* panel, ZeGroupParameter* group)
{
    ZePresetManagerPluginGroupBase* manager = group->GetPresetManager();
    if (manager == nullptr)
        return;
    // The bits do not all point the same way: 0x08 and 0x10 leave out the randomize and the preset
    // buttons, while 0x04 adds the clipboard buttons.
    const int32_t options = manager->GetBarOptions();
    if ((options & 0x08) == 0)
    {
        ZeCaptionButton* random = ZePresetBar::AddRandomButton(*manager, panel, (options & 0x02) == 0, false);
        // The group is stored in the button and read back when it is clicked, so the handler needs
        // to capture only the button, whose life covers its own event.
        TagGroup(random->slots, group);
        random->ClickEvent.AddHandler(this,
                                      [this, random](ZeControlEventArgs&)
                                      {
                                          if (ZeGroupParameter* tagged = TaggedGroup(random->slots))
                                              RandomizeGroup(*tagged);
                                      });
    }
    if ((options & 0x10) == 0)
    {
        const bool both = (options & 0x40) == 0;
        ZePresetBar::CreatePresetButtons(*manager, panel, options & 0x01, false, both, both);
        manager->OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { Actualise(); });
    }
    if ((options & 0x04) != 0)
        ZePresetBar::AddClipboardButtons(*manager, panel);
}

void ZePluginEditorPanel::AddTabRandomButtons(ZeTabSet& tabSet, ZeTabItem& item,
                                              const std::vector<ZeValueParameter*>& list, size_t index)
{
    // The buttons act on a group, so one must follow the tab directly. With any other parameter in
    // between, or at the end of the list, the tab gets none.
    if (index + 1 >= list.size() || list[index + 1]->GetKind() != 7)
        return;
    auto* group = static_cast<ZeGroupParameter*>(list[index + 1]);
    ZePresetManagerPluginGroupBase* manager = group->GetPresetManager();
    if (manager == nullptr)
        return;
    // The group must run to the next tab: no later group before it ends a group.
    for (size_t j = index + 2; j < list.size() && list[j]->GetKind() != 8; ++j)
        if (list[j]->GetKind() == 7 && list[j]->HasFlag(ZeParameterFlag::EndsGroup))
            return;
    const int32_t options = manager->GetBarOptions();
    // This bit turns off both tab buttons but not those in the group's own caption, which
    // AddGroupPresetButtons decides on alone.
    if ((options & 0x20) != 0)
        return;
    if ((options & 0x08) == 0)
    {
        ZeContentPtr icon = ZeContentPtr_LiteralIcon(nullptr, kZeIconRandomize);
        ZeButton* button = tabSet.AddTabButton(item, ZeString("Randomizer"), icon, false);
        button->SetHelp(
            ZeString("<name><img icon=randomize> Randomize</name> button generates random settings for the tab."));
        TagGroup(button->propertySlots, group);
        button->ClickEvent.AddHandler(this,
                                      [this, button](ZeControlEventArgs&)
                                      {
                                          if (ZeGroupParameter* tagged = TaggedGroup(button->propertySlots))
                                              RandomizeGroup(*tagged);
                                      });
    }
    if ((options & 0x10) == 0)
    {
        ZeContentPtr icon = ZeContentPtr_LiteralIcon(nullptr, kZeIconPresets);
        ZeButton* button = tabSet.AddTabButton(item, ZeString("RandomPreset"), icon, false);
        button->SetHelp(
            ZeString("<name><img icon=presets> Presets</name> button chooses a random preset for the tab."));
        // With Ctrl a random preset of the group (which switches the group on); else the presets.
        TagGroup(button->propertySlots, group);
        button->ClickEvent.AddHandler(this,
                                      [this, button](ZeControlEventArgs& args)
                                      {
                                          ZeGroupParameter* tagged = TaggedGroup(button->propertySlots);
                                          ZePresetManagerPluginGroupBase* manager =
                                              tagged != nullptr ? tagged->GetPresetManager() : nullptr;
                                          if (manager == nullptr)
                                              return;
                                          // Ctrl has an effect only with an attached manager; in
                                          // any other case the click opens the presets as usual.
                                          if (manager->IsAttached() && (GetModifierKeys() & kModifierControl) != 0)
                                              RandomPresetForGroup(*tagged);
                                          else
                                              ZePresetMenu::OnPresetsClick(*manager, args);
                                      });
    }
}

void ZePluginEditorPanel::RandomizeGroup(ZeGroupParameter& group)
{
    if (m_plugin == nullptr)
        return;
    // An exception stops the run midway. Parameters changed up to then keep their new values, an
    // error box is shown, and the closing steps in FinishGroupAction are left out.
    try
    {
        group.Randomize();
        // The group's parameters, up to a tab or an outer group that ends the group. The group's
        // own randomizer has run already, so the group itself is left out.
        const auto& parameters = m_plugin->GetParameterList();
        const auto at = std::find(parameters.begin(), parameters.end(), &group);
        // If the group is not in the list, only its own randomizer has run and no other parameter
        // is touched.
        if (at != parameters.end())
            for (auto it = at + 1; it != parameters.end(); ++it)
            {
                ZeParameter* p = *it;
                auto* value = dynamic_cast<ZeValueParameter*>(p);
                // For a list of group G, value P, nested group N, value R and outer group H, the
                // run covers P, N and R and stops at H, provided H carries the flag. A nested
                // group never stops it, and neither does a parameter that is no value parameter.
                if (value != nullptr && p->HasFlag(ZeParameterFlag::EndsGroup))
                {
                    const int32_t kind = value->GetKind();
                    if (kind == 8 || (kind == 7 && (static_cast<ZeGroupParameter*>(value)->GetLayoutFlags() &
                                                    ZeGroupParameter::kNested) == 0))
                        break;
                }
                // The parameter's own randomisation first; one that has none (most kinds) and may
                // be randomised takes a random position, so that the group changes without
                // randomizer presets too.
                bool changed = p->Randomize() != 0;
                // The divisor is 2 to the power of 32, so a 32-bit random number lands from 0 up
                // to just below 1; 2147483648 gives 0.5.
                if (!changed && p->HasFlag(ZeParameterFlag::Randomizable))
                    changed = p->SetNormalizedValue(ZeGlobalRandom::Next() / 4294967296.0);
                // Listeners hear only of parameters that really changed.
                if (changed)
                    p->NotifyChange(true, false, false);
            }
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(window, ZeContentPtr(failure.GetMessage(), kCaptionOption), ZeString());
        return;
    }
    FinishGroupAction(group);
}

void ZePluginEditorPanel::RandomPresetForGroup(ZeGroupParameter& group)
{
    ZePresetManagerPluginGroupBase* manager = group.GetPresetManager();
    // FinishGroupAction uses m_plugin without a test, so the check for null has to be made here,
    // as RandomizeGroup does too.
    if (m_plugin == nullptr || manager == nullptr)
        return;
    manager->SelectRandomPreset(this);
    FinishGroupAction(group);
}

void ZePluginEditorPanel::FinishGroupAction(ZeGroupParameter& group)
{
    // The group is switched on whatever its state was, so a randomized or loaded setting takes
    // effect at once.
    group.SetOn(true);
    // Only a ZeAudioPlugin has this step; other plug-ins go straight to the refresh. The caller
    // must have made sure that m_plugin is not null, since the refresh uses it directly.
    if (auto* plugin = dynamic_cast<ZeAudioPlugin*>(m_plugin))
        plugin->AfterLoadSetup(false);
    m_plugin->RefreshAfterLoad();
    RequestRepaint();
}
