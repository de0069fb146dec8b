// The custom GUI designer window: layout of its panels, the project file commands, the style import
// and the commands of the Items list.
//
// [SECTION] helpers
// [SECTION] the canvas and the Items list
// [SECTION] set-up
// [SECTION] the panels
// [SECTION] the project file
// [SECTION] the items
// [SECTION] arranging, color markers and styles
// [SECTION] messages
#include "customgui/designer/ZeCustomGUIDesigner.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScroller.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/designer/ZeCustomGUIArrangement.h"
#include "customgui/designer/ZeCustomGUIItemWindow.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "customgui/model/ZeCustomGUIKeys_Internal.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "drawing/ZeTimer.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeClipboard.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

// [SECTION] helpers

namespace
{
/// The designer window's size at its first opening (a window state gives it from then on).
constexpr ZeSize kFirstSize{1270, 1000};
constexpr char kNoSelection[] = "There are no selected items.";

// The item type buttons under the Items list, in their five groups.
struct TypeGroup
{
    const char* caption;
    const char* types[4];
};
constexpr TypeGroup kTypeGroups[] = {
    {"Values", {"Knob", "Slider", "Units", nullptr}},       {"Switches", {"Button", "Menu", "Selector", nullptr}},
    {"Visuals", {"Image", "Panel", "Text", nullptr}},       {"Misc", {"Order", "XYPad", nullptr, nullptr}},
    {"Analysis", {"Analyzer", "Meter", "Needle", "Tuner"}},
};

// The window is built under its owner's root; without an owner (a plug-in whose editor is not
// open) under the root of the plug-in editors' style module, so that it is drawn in their style.
ZeControl* DesignerRoot(ZeControl* owner)
{
    if (owner != nullptr)
        return ze::detail::DialogRootFor(owner);
    ZeWindowsModule* module = ZeAudioPluginEditor::s_editorModule != nullptr
                                  ? ZeAudioPluginEditor::s_editorModule
                                  : dynamic_cast<ZeWindowsModule*>(ZeModuleFind(ZeString()));
    return module != nullptr ? module->GetRootWindow() : ze::detail::DialogRootFor(nullptr);
}

uint8_t* Byte(bool& flag)
{
    return reinterpret_cast<uint8_t*>(&flag);
}
} // namespace

// [SECTION] the canvas and the Items list

// The canvas: the project painted and edited with the mouse and the arrow keys.
class ZeCustomGUIDesigner::Canvas final : public ZeControl
{
public:
    Canvas(ZeControl* parent, ZeCustomGUI& project)
        : ZeControl(parent, ZeString("Canvas"))
        , m_project(project)
    {
    }
    void PaintContents(ZeDrawer& drawer) override { m_project.Paint(drawer, clientRect); }
    /// The canvas takes whatever room the window gives it, in both directions: this is what makes
    /// the designer's window resizable.
    uint8_t GetResizeFlags() override { return 3; }
    int32_t OnMessage(ZeControlMessage& message) override
    {
        ZeControlMessage local = message;
        local.x -= windowPosition.x;
        local.y -= windowPosition.y;
        if (m_project.HandleCanvasMessage(local))
            return 1;
        return ZeControl::OnMessage(message);
    }
    /// Over a selected item the cursor shows what a drag there does: move or size.
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override
    {
        const int32_t code = m_project.GetCanvasCursor(point);
        return code != 0 ? code : ZeControl::GetHitTestCode(point, cursor);
    }

private:
    ZeCustomGUI& m_project;
};

// The Items list's rows are the project's items themselves.
class ZeCustomGUIDesigner::ItemsModel final : public ZeListModel
{
public:
    explicit ItemsModel(ZeCustomGUI& project)
        : m_project(project)
    {
    }
    int32_t GetCount() const override { return m_project.GetItemCount(); }
    ZeListItem* GetItem(int32_t index) const override
    {
        return index >= 0 && index < m_project.GetItemCount() ? m_project.GetItem(index) : nullptr;
    }
    /// Dragging rows reorders the project's items, and with them the drawing order.
    int32_t MoveItem(int32_t from, int32_t to) override
    {
        m_project.MoveItem(from, to);
        return to;
    }

private:
    ZeCustomGUI& m_project;
};

// The Items list: a double click or a right click on a row opens that item's settings window.
class ZeCustomGUIDesigner::ItemsList final : public ZeListBox
{
public:
    ItemsList(ZeControl* parent, ZeCustomGUIDesigner& designer)
        : ZeListBox(parent, ZeString("List"))
        , m_designer(designer)
    {
        // A row holds the item's name, which the user gave: shown as written, never in the
        // style's capitals.
        flags.captionTextOption = false;
    }
    // Both answer false, so that the row also gets the list's usual selection.
    bool OnItemDoubleClicked(int32_t index) override
    {
        m_designer.OpenItemSettings(index);
        return false;
    }
    bool OnItemRightClicked(int32_t index) override
    {
        m_designer.OpenItemSettings(index);
        return false;
    }

private:
    ZeCustomGUIDesigner& m_designer;
};

// [SECTION] set-up

void ZeCustomGUIDesigner::Guarded(const std::function<void()>& command)
{
    try
    {
        command();
    }
    catch (const ZeException& error)
    {
        ShowErrorBox(this, ZeContentPtr(error.GetMessage(), 0), ZeString());
    }
    catch (const std::bad_alloc&)
    {
        // A command asked for more memory than there is (a background scaled far up, say): the
        // user is told, and the program goes on.
        ShowErrorBox(this, ZeContentPtr(ZeString("Not enough memory to finish the command."), 0), ZeString());
    }
}

void ZeCustomGUIDesigner::ShowMessage(const ZeString& text, bool error)
{
    if (error)
        ShowErrorBox(this, ZeContentPtr(text, 0), ZeString());
    else
        ShowInformationBox(this, ZeContentPtr(text, 0), ZeString());
}

ZeCustomGUIDesigner::ZeCustomGUIDesigner(ZeControl* owner, ZeAudioPlugin* device)
    : ZeControl(DesignerRoot(owner), ZeString("CustomGUIDesigner"))
    , m_project(std::make_unique<ZeCustomGUI>())
    , m_device(device)
    , m_animationTimer(std::make_unique<ZeTimer>())
{
    if (owner != nullptr)
        module = owner->module;
    else if (parent != nullptr)
        module = parent->module;
    InitializeAsWindow(owner, ZeString("Custom GUI designer"));
    minimalClientSize = ZeSize{700, 500};
    projectFilter.Add(ZeString(), ZeString("zecustomgui"));
    outputFilter.Add(ZeString(), device != nullptr ? device->GetDeviceExtensions() : ZeString("device"));

    // A new designer: a black 1400 x 1000 background, Snap 8, no bottom stretch, two export sizes.
    ZeCustomGUI& project = *m_project;
    project.plugin = device;
    // The item and text style windows are made under the same root as the designer.
    project.windowRoot = DesignerRoot(owner);
    project.dialogOwner = this;
    if (device != nullptr)
        project.deviceFolder = device->GetDeviceFolder();
    project.background.SetSize(1400, 1000);
    project.background.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    project.settings.snap = 8;
    project.settings.bottomStretchSize = 0;
    project.settings.subSizeCount = 2;
    project.repaintRequested = [this]
    {
        if (m_canvas != nullptr)
            m_canvas->Invalidate();
        // The rows show each item's place and size, which a drag on the canvas changes.
        if (m_itemsList != nullptr)
            m_itemsList->Invalidate();
    };
    project.designerWindow = this;
    project.relayoutRequested = [this] { Rerender(); };
    project.createItemSettingsWindow = [this](ZeCustomGUIItem& item) -> std::unique_ptr<ZeControl>
    { return std::make_unique<ZeCustomGUIItemWindow>(*m_project, item, this); };
    for (int32_t i = 0; i < 8; ++i)
    {
        static constexpr uint8_t kHues[8] = {0, 28, 56, 85, 113, 141, 170, 198};
        colorMarkers[i].SetHSV(kHues[i], 128, 255);
        colorMarkers[i].a = 255;
    }
    colorMarkers[8] = ZeColor::FromRGBA(0x80, 0x80, 0x80, 255);

    auto* toolbar = new ZePanel(this, ZeString("Toolbar"), true);
    toolbar->SetCaption(ZeString("Toolbar"), 2);
    (new ZeSideLayout(this, 0))->AddControl(toolbar);
    BuildToolbar(toolbar);
    // The panels scroll as one column, so that a window lower than their sum still reaches all
    // of them.
    auto* scroller = new ZeScroller(toolbar, ZeString("Column"), ZeScroller::kVertical, 0);
    scroller->options |= ZeScroller::kPlainWheel;
    (new ZeLineLayout(toolbar, 1))->AddControl(scroller);
    ZeControl* column = scroller->container;
    BuildCreator(column);
    BuildSettings(column);
    BuildFonts(column);
    BuildItems(column);

    m_canvas = new Canvas(this, project);
    m_canvas->layoutRatio = ZePoint{100, 100};
    (new ZeLineLayout(this, 0))->AddControl(m_canvas);
    // A first opening shows the column and a canvas beside it as wide as the column; the window's
    // state ("CustomGUIDesigner") gives the size the user left it at from then on.
    SetSize(kFirstSize);

    // The Delete key deletes the selected items also while the Items list or the canvas has the
    // focus: a key that the focused control leaves unhandled reaches the window's key event.
    KeyEvent.AddKeyHandler(this, ZeKeyFilter{VK_DELETE, 0, false, false}, [this](ZeKeyEventArgs&) { OnDeleteItems(); });
    m_animationTimer->TickEvent.AddHandler(this, [this](ZeTimerEventArgs&) { OnAnimationTimer(); });
    m_animationTimer->Start(50);
    Rerender();
}

ZeCustomGUIDesigner::~ZeCustomGUIDesigner()
{
    m_animationTimer->Stop();
    // The list shows the project's items: let go of them before the project deletes them.
    if (m_itemsList != nullptr)
        m_itemsList->SetModel(nullptr, false);
}

// [SECTION] the panels

namespace
{
ZeButton* AddButton(ZeControl* parent, ZeLayout* layout, const char* text, const char* help, int32_t minHeight)
{
    auto* button = new ZeButton(parent, ZeString::FromUTF8(text), ZeContentPtr(ZeString::FromUTF8(text), 0));
    button->minimalClientSize.height = minHeight;
    button->SetHelp(ZeString::FromUTF8(help));
    layout->AddControl(button);
    return button;
}

ZePanel* AddPanel(ZeControl* parent, ZeLayout* layout, const char* caption, bool* collapsed, ZeColor colorize)
{
    auto* panel = new ZePanel(parent, ZeString::FromUTF8(caption), true);
    panel->SetCaption(ZeString::FromUTF8(caption), 2);
    if (collapsed != nullptr)
    {
        panel->flags.collapsable = true;
        panel->SetCollapsed(ZeBoolBinding::Outside(collapsed));
    }
    panel->colorize = colorize;
    layout->AddControl(panel);
    return panel;
}
} // namespace

void ZeCustomGUIDesigner::BuildToolbar(ZeControl* toolbar)
{
    auto* row = new ZePanel(toolbar, ZeString("Buttons"), false);
    (new ZeSideLayout(toolbar, 2))->AddControl(row);
    auto* line = new ZeLineLayout(row, 0);
    AddButton(row, line, "Load", "<name>Load</name> loads a GUI project.", 32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLoad(); });
    AddButton(row, line, "Load device",
              "<name>Load device</name> loads the output device into the plugin. This is usually essential for "
              "successful compilation.",
              32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ReloadFromOutputDevice(); });
    AddButton(row, line, "Save", "<name>Save</name> saves the GUI project.", 32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSave(); });
    AddButton(row, line, "Save as", "<name>Save as</name> saves the GUI project into a new file.", 32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSaveAs(); });
    AddButton(row, line, "Export", "<name>Export</name> writes the GUI into the output device.", 32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnExport(); });
    AddButton(row, line, "Clear", "<name>Clear</name> deletes the exported GUI of the output device.", 32)
        ->clickEvent.AddHandler(this,
                                [this](ZeControlEventArgs&)
                                {
                                    Guarded(
                                        [this]
                                        {
                                            ClearExport();
                                            RefreshLoadedDeviceGUI();
                                        });
                                });
}

void ZeCustomGUIDesigner::BuildCreator(ZeControl* toolbar)
{
    // Each panel of the column is a top strip of its own height.
    auto* column = new ZeSideLayout(toolbar, 2);
    ZePanel* creator =
        AddPanel(toolbar, column, "Creator", &m_project->settings.creatorCollapsed, ZeColor::FromRGBA(0x7F, 0, 0, 255));
    // Two buttons a row keep the column short.
    auto* line = new ZeLayoutGrid(creator, 2);
    AddButton(creator, line, "Load background",
              "<name>Load background</name> loads the background image. Recommended width is 1400 pixels, the "
              "designer resizes the image if needed; the height is arbitrary.",
              32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLoadBackground(); });
    AddButton(creator, line, "Generate background", "<name>Generate background</name> generates a background.", 32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnGenerateBackground(); });
    AddButton(creator, line, "Resize background",
              "<name>Resize background</name> resizes the background with all items.", 32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnResizeBackground(); });
    AddButton(creator, line, "Create items from device",
              "<name>Create controls from device</name> creates one item per control of the device.", 32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnCreateItemsFromDevice(); });
    // Ctrl applies the default to every knob (slider), not only to those showing units while dragging.
    AddButton(creator, line, "Default units inside for knobs",
              "<name>Default units inside for knobs</name> gives the knobs that show their units inside while "
              "dragging the built-in units-inside look and its font. With Ctrl, every knob gets it.",
              32)
        ->clickEvent.AddHandler(
            this, [this](ZeControlEventArgs&)
            { m_project->ApplyDefaultUnitsInside((GetModifierKeys() & kModifierControl) != 0, true, false); });
    AddButton(creator, line, "Default units inside for sliders",
              "<name>Default units inside for sliders</name> gives the sliders that show their units inside while "
              "dragging the built-in units-inside look and its font. With Ctrl, every slider gets it.",
              32)
        ->clickEvent.AddHandler(
            this, [this](ZeControlEventArgs&)
            { m_project->ApplyDefaultUnitsInside((GetModifierKeys() & kModifierControl) != 0, false, true); });
    AddButton(creator, line, "Load style", "<name>Load style</name> takes the look of another GUI project.", 32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLoadStyle(); });
    AddButton(creator, line, "Random style",
              "<name>Random style</name> takes the look of a random GUI project of a folder.", 32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnStyleRandomly(); });
    AddButton(creator, line, "Invert colors", "<name>Invert colors</name> inverts the colors of all items.", 32)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnInvertColors(); });
}

void ZeCustomGUIDesigner::BuildSettings(ZeControl* toolbar)
{
    ZeCustomGUISettings& settings = m_project->settings;
    auto* column = new ZeSideLayout(toolbar, 2);
    ZePanel* panel =
        AddPanel(toolbar, column, "Settings", &settings.settingsCollapsed, ZeColor::FromRGBA(0x7F, 0, 0, 255));
    BuildPathSettings(panel);
    // One top strip per control, each as high as it needs.
    const auto line = [panel](ZeControl* control) { (new ZeSideLayout(panel, 2))->AddControl(control); };
    struct Check
    {
        const char* caption;
        bool* flag;
        const char* help;
    };
    const Check checks[] = {
        {"Auto bottom fill", &settings.bottomFill,
         "<name>Auto bottom fill</name> paints a solid color below the background, detected as the most typical "
         "color in the bottom line of the background, instead of stretching its bottom."},
        {"Allow enlarging", &settings.allowEnlarging, "<name>Allow enlarging</name> lets the plugin enlarge the GUI."},
        {"Allow centering", &settings.allowCentering, "<name>Allow centering</name> lets the plugin center the GUI."},
    };
    for (const Check& c : checks)
    {
        auto* box = new ZeCheckBox(panel, ZeString::FromUTF8(c.caption), ZeContentPtr(ZeString::FromUTF8(c.caption), 0),
                                   ZeCheckStateReference::Outside(Byte(*c.flag)));
        box->SetHelp(ZeString::FromUTF8(c.help));
        line(box);
    }
    m_sizeLabel = new ZeStatic(panel, ZeString("Size"), ZeContentPtr(ZeString(), 0));
    line(m_sizeLabel);
    auto* boxes = new ZeCaptionButton(ZeString("ShowBoxes"), ZeContentPtr(ZeString("Show boxes"), 0), false,
                                      ZeBoolBinding::Outside(&m_project->showBoxes));
    boxes->SetHelp(ZeString("<name>Show boxes</name> shows positions and sizes of all items at all times."));
    panel->AddCaptionButton(boxes);
    boxes->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { RepaintCanvas(); });
    BuildAdvancedSettings(panel);
}

void ZeCustomGUIDesigner::RepaintCanvas()
{
    if (m_canvas != nullptr)
        m_canvas->Invalidate();
}

void ZeCustomGUIDesigner::BuildItems(ZeControl* toolbar)
{
    // The commands sit at the bottom and the list takes the height left between.
    auto* bottom = new ZeSideLayout(toolbar, 3);
    auto* column = new ZeLineLayout(toolbar, 1);
    m_itemsList = new ItemsList(toolbar, *this);
    m_itemsList->SetCaption(ZeString("Items"), 2);
    m_itemsList->listFlags |= ZeListControl::kMultiSelect | ZeListControl::kItemMovable;
    m_itemsList->minimalClientSize = ZeSize{200, 160};
    m_itemsList->SetModel(new ItemsModel(*m_project), true);
    m_itemsList->SetHelp(ZeString("<name>Items</name> list contains all controls of the project. It allows multiple "
                                  "selection, reordering, moving and sizing. The drawing order goes from the bottom."));
    m_itemsList->ChangeEvent.AddHandler(this,
                                        [this](ZeControlEventArgs&)
                                        {
                                            if (m_canvas != nullptr)
                                                m_canvas->Invalidate();
                                        });
    // The canvas marks the selected items.
    m_itemsList->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { RepaintCanvas(); });
    // A reordered list draws the items in another order; an unticked row leaves the background.
    m_itemsList->ItemMovedEvent.AddHandler(this, [this](ZeControlEventArgs&) { Rerender(); });
    m_itemsList->CheckChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { Rerender(); });
    column->AddControl(m_itemsList);
    const auto captionButton = [this](const char* text, const char* help)
    {
        auto* button = new ZeCaptionButton(ZeString::FromUTF8(text), ZeContentPtr(ZeString::FromUTF8(text), 0), false,
                                           ZeBoolBinding::Own());
        button->SetHelp(ZeString::FromUTF8(help));
        m_itemsList->AddCaptionButton(button);
        return button;
    };
    captionButton("Show all targets", "<name>Show all targets</name> lists the targets of all controls and the unused "
                                      "ones.")
        ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowAllTargets(); });
    captionButton("Fix all targets", "<name>Fix all targets</name> remaps the targets whose IDs point to other "
                                     "multiparameters.")
        ->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { FixAllTargets(); });

    auto* commands = new ZePanel(toolbar, ZeString("ItemCommands"), false);
    bottom->AddControl(commands);
    // One top strip per row, so that the rows stack.
    const auto row = [commands](ZeControl* control) { (new ZeSideLayout(commands, 2))->AddControl(control); };
    auto* editRow = new ZePanel(commands, ZeString("Edit"), false);
    row(editRow);
    auto* edit = new ZeLineLayout(editRow, 0);
    AddButton(editRow, edit, "Delete",
              "<name>Delete</name> deletes the selected items. Note that this cannot be undone.", 24)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDeleteItems(); });
    AddButton(editRow, edit, "Duplicate", "<name>Duplicate</name> duplicates the selected items.", 24)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDuplicateItems(); });
    // Copy and Paste show the standard copy and paste icons instead of a text.
    ZeButton* copy =
        AddButton(editRow, edit, "Copy", "<name>Copy</name> copies the selected items to the clipboard.", 24);
    ZeButton* paste = AddButton(editRow, edit, "Paste", "<name>Paste</name> pastes items from the clipboard.", 24);
    for (const auto& [button, icon] : {std::pair{copy, 63}, std::pair{paste, 64}})
    {
        ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, 0);
        button->SetContent(content);
    }
    copy->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnCopyItems(); });
    paste->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Guarded([this] { OnPasteItems(); }); });
    AddButton(editRow, edit, "Auto X",
              "<name>Auto X</name> button sets positions of selected controls and spaces them equally. Hold "
              "<control>ctrl</control> to make sure the distances are a multiply of the current "
              "<reference>Snap</reference>",
              24)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                { AutoSpace(false, (GetModifierKeys() & kModifierControl) != 0); });
    AddButton(editRow, edit, "Auto Y",
              "<name>Auto Y</name> button sets positions of selected controls and spaces them equally. Hold "
              "<control>ctrl</control> to make sure the distances are a multiply of the current "
              "<reference>Snap</reference>",
              24)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                { AutoSpace(true, (GetModifierKeys() & kModifierControl) != 0); });
    AddButton(editRow, edit, "Center X",
              "<name>Center X</name> button sets positions of selected controls and places then horizontally to the "
              "center.",
              24)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { CenterSelection(false); });
    AddButton(editRow, edit, "Center Y",
              "<name>Center Y</name> button sets positions of selected controls and places then vertically to the "
              "center.",
              24)
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { CenterSelection(true); });

    // The groups flow two to a row.
    ZeControl* pair = nullptr;
    ZeLineLayout* pairLine = nullptr;
    for (const TypeGroup& group : kTypeGroups)
    {
        if (pairLine == nullptr || pairLine->controls.Count() == 2)
        {
            pair = new ZePanel(commands, ZeString("Types"), false);
            row(pair);
            pairLine = new ZeLineLayout(pair, 0);
        }
        auto* groupPanel = new ZePanel(pair, ZeString::FromUTF8(group.caption), true);
        groupPanel->SetCaption(ZeString::FromUTF8(group.caption), 2);
        pairLine->AddControl(groupPanel);
        auto* line = new ZeLineLayout(groupPanel, 0);
        for (const char* type : group.types)
        {
            if (type == nullptr)
                continue;
            auto* button =
                new ZeButton(groupPanel, ZeString::FromUTF8(type), ZeContentPtr_LiteralIcon(type, kZeIconAdd, 1, 0));
            button->SetHelp(ZeFormatter(ZeString("<name>{0}</name> adds a new {0} item at the top of the list."))
                                .AddString(ZeString::FromUTF8(type))
                                .GetText());
            line->AddControl(button);
            button->clickEvent.AddHandler(
                this, [this, type](ZeControlEventArgs&)
                { Guarded([&] { AddItem(ZeCustomGUIItem::Create(ZeString::FromUTF8(type))); }); });
        }
    }

    auto* markers = new ZePanel(commands, ZeString("Markers"), false);
    row(markers);
    auto* grid = new ZeLayoutGrid(markers, kColorMarkerCount);
    for (int32_t i = 0; i < kColorMarkerCount; ++i)
    {
        ZeContentPtr content(ZeString(" "), 0);
        auto* marker = new ZeButton(markers, ZeString::FromInteger(i), content);
        marker->colorize = colorMarkers[i];
        marker->SetHelp(ZeString("<name>Color marker</name> gives the selected items this marker color."));
        marker->clickEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { OnColorMarker(i); });
        grid->AddControl(marker);
    }
    for (int32_t i = 0; i < kColorMarkerCount; ++i)
    {
        ZeContentPtr content = ZeContentPtr_LiteralIcon("", kZeIconSelector, 1, 0);
        auto* select = new ZeButton(markers, ZeString("Select"), content);
        select->minimalClientSize.height = 24;
        select->SetHelp(ZeString("<name>Select</name> selects the items of this marker color; with Ctrl it toggles "
                                 "their selection."));
        select->clickEvent.AddHandler(this, [this, i](ZeControlEventArgs&)
                                      { SelectByColorMarker(i, (GetModifierKeys() & kModifierControl) != 0); });
        grid->AddControl(select);
    }
}

// ---- [SECTION] the project file ----

void ZeCustomGUIDesigner::LoadProject(const ZeString& path)
{
    // The project keeps its file until the new one loaded: a failed load must not leave the old
    // project under the new path, where the next "Save" would overwrite the file that failed.
    m_project->LoadFromFile(path);
    ShowTextSettings();
    if (m_itemsList != nullptr)
        m_itemsList->SelectAll(false, false);
    if (!m_project->loadErrors.IsEmpty())
        ShowMessage(ZeFormatter(ZeString("Errors occured during the loading. The project hasn't been loaded "
                                         "properly. More info:\n\n{0}"))
                        .AddString(m_project->loadErrors)
                        .GetText(),
                    true);
    Rerender();
    // The panels show the loaded settings and collapsed states.
    RequestRepaint();
}

void ZeCustomGUIDesigner::SaveProject(const ZeString& path)
{
    // The tree is written to a temporary file renamed over the old one, so a failing save keeps it.
    m_project->SaveToFile(path);
}

void ZeCustomGUIDesigner::ImportStyle(const ZeString& path)
{
    // The open item settings window would go on showing the item's old look (its template list,
    // its pages): it closes, as a load closes it.
    m_project->itemSettingsWindow.reset();
    ZeXMLElement root;
    root.LoadFromFile(path);
    ZeStoreContext context{0, &root};
    ZeCustomGUI& project = *m_project;

    for (int32_t i = 1; i < ZeCustomGUI::kFontCount; ++i)
    {
        ZeStoreContext sub = context.Sub(root.FindOrAddSubItem(ZeCustomGUI::GetFontElementName(i)));
        project.GetFont(i).Store(sub);
    }
    ZeCustomGUISettings style;
    style.Store(context);
    project.settings.blurRadius = style.blurRadius;
    project.DropBlurredBackgrounds();
    project.settings.bottomFill = style.bottomFill;
    project.settings.allowEnlarging = style.allowEnlarging;
    project.settings.allowCentering = style.allowCentering;
    project.settings.bottomColor = style.bottomColor;
    project.settings.disabledAlpha = style.disabledAlpha;

    static const ZeString kItem("Item");
    static const ZeHashedString kType("Type");
    static const ZeHashedString kSize("Size");
    root.SetFlags(static_cast<uint8_t>(root.GetFlags() | 1));
    for (int32_t i = 0; i < project.GetItemCount(); ++i)
    {
        ZeCustomGUIItem& item = *project.GetItem(i);
        if (!item.TakesStyle())
            continue;
        ZeXMLElement* best = nullptr;
        int64_t bestDistance = 0;
        for (ZeXMLElement* sub = root.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        {
            if (!sub->GetName().EqualsNoCase(kItem) ||
                !sub->GetAttributeString(kType, ZeString()).EqualsNoCase(item.typeName) || !item.MatchesStyleItem(*sub))
                continue;
            // The stored size is "width,height": its leading number is the width, a length held
            // within the lengths' range as the item's own size is when it loads.
            const long stored = std::strtol(sub->GetAttributeString(kSize, ZeString()).ToUTF8().c_str(), nullptr, 10);
            const auto width = static_cast<int32_t>(
                std::clamp<long>(stored, -ze::detail::kMaxDesignLength, ze::detail::kMaxDesignLength));
            const int64_t distance = std::abs(int64_t{width} - item.width);
            if (best == nullptr || distance < bestDistance)
            {
                best = sub;
                bestDistance = distance;
            }
        }
        if (best != nullptr)
        {
            ZeStoreContext sub = context.Sub(best);
            item.Store(sub, false, ZeCustomGUIGroup::kAll);
        }
    }
}

void ZeCustomGUIDesigner::OpenAtProject(ZeFileSelectorWindow& selector) const
{
    // The project's own file, where it was last loaded or saved; without one the selector's stored
    // folder (its last use, in this run or an earlier one).
    if (!m_project->filePath.IsEmpty())
        selector.SetFullFilePath(m_project->filePath, true);
}

void ZeCustomGUIDesigner::OnLoad()
{
    Guarded(
        [this]
        {
            ZeFileSelectorWindow selector(this, ZeString("CustomGUIDesigner_Project"), false,
                                          ZeString("Load GUI project"), &projectFilter, ZeString(), 0);
            OpenAtProject(selector);
            if (selector.RunDialog() == 1)
                LoadProject(selector.GetFullPath());
        });
}

void ZeCustomGUIDesigner::OnSave()
{
    if (m_project->filePath.IsEmpty())
    {
        OnSaveAs();
        return;
    }
    Guarded([this] { SaveProject(m_project->filePath); });
}

void ZeCustomGUIDesigner::OnSaveAs()
{
    Guarded(
        [this]
        {
            ZeFileSelectorWindow selector(this, ZeString("CustomGUIDesigner_Project"), true,
                                          ZeString("Save GUI project"), &projectFilter, ZeString(), 0);
            OpenAtProject(selector);
            if (selector.RunDialog() == 1)
                SaveProject(selector.GetFullPath());
        });
}

void ZeCustomGUIDesigner::OnExport()
{
    Guarded(
        [this]
        {
            m_project->Export();
            RefreshLoadedDeviceGUI();
        });
}

void ZeCustomGUIDesigner::RefreshLoadedDeviceGUI()
{
    // Another device's export changes nothing on screen; the loaded one's is read again (its
    // images too, which the export has just replaced).
    if (m_device == nullptr || m_device->GetDeviceTitle().IsEmpty() ||
        !ZeCustomGUI::OutputNamesLoadedDevice(*m_device, m_project->settings.output))
        return;
    m_device->LoadDeviceDecorations();
    m_device->EnsureEditor().ActualiseDevicePanel(false);
    // The editor's rebuild may bring its window forward: the user goes on in the designer.
    if (flags.hasNativeWindow)
        ActivateWindow();
}

// ---- [SECTION] the items ----

void ZeCustomGUIDesigner::Rerender()
{
    try
    {
        m_project->RenderBackground(1, false);
    }
    catch (const ZeException& error)
    {
        ShowMessage(error.GetMessage(), true);
    }
    if (m_itemsList != nullptr)
        m_itemsList->Actualise();
    if (m_sizeLabel != nullptr)
        m_sizeLabel->SetContent(ZeContentPtr(m_project->sizeText, 0));
    if (m_canvas != nullptr)
        m_canvas->Invalidate();
}

void ZeCustomGUIDesigner::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    // A window that changed size shows the design laid out again at its full size. Layout passes
    // that keep the size render nothing, and a failure waits in renderError instead of opening a
    // box in the middle of a layout; the commands that change the look re-render and report it.
    const ZeSize shown = GetShownSize();
    if (m_project == nullptr || shown == m_clipRenderSize)
        return;
    m_clipRenderSize = shown;
    try
    {
        m_project->renderError.Clear();
        m_project->RenderBackground(1, false);
    }
    catch (const ZeException& error)
    {
        m_project->renderError = error.GetMessage();
    }
}

void ZeCustomGUIDesigner::AddItem(std::unique_ptr<ZeCustomGUIItem> item)
{
    for (int32_t i = 0; i < m_project->GetItemCount(); ++i)
        m_project->GetItem(i)->selected = false;
    ZeCustomGUIItem* added = m_project->InsertItem(0, std::move(item));
    added->selected = true;
    Rerender();
    OpenItemSettings(0);
}

void ZeCustomGUIDesigner::OpenItemSettings(int32_t index)
{
    if (m_project->openItemSettings)
        m_project->openItemSettings(index);
    else
        m_project->OpenSettingsOfItem(index);
}

ZeArray<ZeCustomGUIItem*> ZeCustomGUIDesigner::GetSelectedItems() const
{
    ZeArray<ZeCustomGUIItem*> selected;
    for (int32_t i = 0; i < m_project->GetItemCount(); ++i)
        if (m_project->GetItem(i)->selected)
            selected.Add(m_project->GetItem(i));
    if (selected.Count() == 0)
        throw ZeException(ZeString(), ZeString(kNoSelection), 0);
    return selected;
}

void ZeCustomGUIDesigner::DuplicateItems()
{
    ZeCustomGUI& project = *m_project;
    ZeArray<ZeCustomGUIItem*> sources = GetSelectedItems();
    for (int32_t i = 0; i < project.GetItemCount(); ++i)
        project.GetItem(i)->selected = false;
    int32_t offset = 0;
    for (int32_t i = 0; i < sources.Count(); ++i)
    {
        std::unique_ptr<ZeCustomGUIItem> copy = sources[i]->CreateNew();
        ZeXMLElement element;
        ZeStoreContext saving{ZeStoreContext::kSaving, &element};
        sources[i]->Store(saving, true, ZeCustomGUIGroup::kAll);
        ZeStoreContext loading{0, &element};
        copy->Store(loading, true, ZeCustomGUIGroup::kAll);
        if (i == 0)
            offset = copy->height;
        copy->y = std::min(project.background.GetHeight() - 32, copy->y + offset);
        copy->selected = true;
        project.InsertItem(i, std::move(copy));
    }
    Rerender();
}

void ZeCustomGUIDesigner::OnDuplicateItems()
{
    Guarded([this] { DuplicateItems(); });
}

void ZeCustomGUIDesigner::OnDeleteItems()
{
    ZeCustomGUI& project = *m_project;
    bool any = false;
    for (int32_t i = 0; i < project.GetItemCount() && !any; ++i)
        any = project.GetItem(i)->selected;
    if (!any)
    {
        ShowMessage(ZeString(kNoSelection), false);
        return;
    }
    if (!AskQuestion(this, ZeContentPtr(ZeString("Are you sure you want to delete the item(s)?"), 0), true, ZeString()))
        return;
    for (int32_t i = 0; i < project.GetItemCount();)
    {
        if (project.GetItem(i)->selected)
            project.DeleteItem(i);
        else
            ++i;
    }
    Rerender();
}

void ZeCustomGUIDesigner::OnCopyItems()
{
    Guarded(
        [this]
        {
            ZeArray<ZeCustomGUIItem*> selected = GetSelectedItems();
            ZeXMLElement items;
            items.SetName(ZeString("Items"));
            for (int32_t i = 0; i < selected.Count(); ++i)
            {
                ZeStoreContext sub{ZeStoreContext::kSaving, items.AddSubItem(ZeString("Item"))};
                selected[i]->Store(sub, true, ZeCustomGUIGroup::kAll);
            }
            ZeClipboard::SetXML(items, true);
        });
}

void ZeCustomGUIDesigner::OnPasteItems()
{
    ZeXMLElement element;
    ZeClipboard::GetXML(element);
    for (int32_t i = 0; i < m_project->GetItemCount(); ++i)
        m_project->GetItem(i)->selected = false;
    ZeStoreContext context{0, &element};
    try
    {
        m_project->StoreItems(context, true);
    }
    catch (...)
    {
        // The items pasted before the one that failed stay: the list and the canvas show them.
        Rerender();
        throw;
    }
    Rerender();
}

// [SECTION] arranging, color markers and styles

namespace
{
// Runs an arrangement over the items' places and writes the moved places back; true when any moved.
template <class F> bool Arrange(ZeCustomGUI& project, F&& arrange)
{
    ZeArray<ZeCustomGUIItemPlace> places;
    for (int32_t i = 0; i < project.GetItemCount(); ++i)
    {
        const ZeCustomGUIItem& item = *project.GetItem(i);
        places.Add(ZeCustomGUIItemPlace{item.x, item.y, item.width, item.height, item.selected});
    }
    arrange(places);
    bool moved = false;
    for (int32_t i = 0; i < project.GetItemCount(); ++i)
    {
        ZeCustomGUIItem& item = *project.GetItem(i);
        moved |= item.x != places[i].x || item.y != places[i].y;
        item.x = places[i].x;
        item.y = places[i].y;
    }
    return moved;
}
} // namespace

void ZeCustomGUIDesigner::AutoSpace(bool vertical, bool snapToGrid)
{
    const int32_t snap = m_project->settings.snap;
    if (Arrange(*m_project, [&](ZeArray<ZeCustomGUIItemPlace>& places)
                { ZeCustomGUIArrangement::AutoSpace(places, vertical, snapToGrid, snap); }))
        Rerender();
}

void ZeCustomGUIDesigner::CenterSelection(bool vertical)
{
    const ZeBitmap& background = m_project->background;
    const int32_t area = vertical ? background.GetHeight() : background.GetWidth();
    if (Arrange(*m_project, [&](ZeArray<ZeCustomGUIItemPlace>& places)
                { ZeCustomGUIArrangement::CenterSelection(places, vertical, area); }))
        Rerender();
}

void ZeCustomGUIDesigner::OnColorMarker(int32_t index)
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_project->GetItemCount(); ++i)
    {
        ZeCustomGUIItem& item = *m_project->GetItem(i);
        if (item.selected)
        {
            item.itemColor = colorMarkers[index];
            ++count;
        }
    }
    Invalidate();
    if (m_itemsList != nullptr)
        m_itemsList->Actualise();
    if (count == 0)
        ShowMessage(ZeString(kNoSelection), false);
}

void ZeCustomGUIDesigner::SelectByColorMarker(int32_t index, bool toggle)
{
    const ZeColor color = colorMarkers[index];
    int32_t first = -1;
    for (int32_t i = 0; i < m_project->GetItemCount(); ++i)
    {
        ZeCustomGUIItem& item = *m_project->GetItem(i);
        const bool match = item.itemColor == color;
        if (!toggle)
            item.selected = match;
        else if (match)
        {
            if (first < 0)
                first = item.selected ? 1 : 0;
            item.selected = first == 0;
        }
    }
    Invalidate();
}

void ZeCustomGUIDesigner::OnInvertColors()
{
    m_project->InvertColors();
    Rerender();
}

void ZeCustomGUIDesigner::OnLoadStyle()
{
    Guarded(
        [this]
        {
            ZeFileSelectorWindow selector(this, ZeString("CustomGUIDesigner_LoadStyle"), false,
                                          ZeString("Load style from GUI project"), &projectFilter, ZeString(), 0);
            if (selector.RunDialog() == 1)
                ApplyStyle(selector.GetFullPath());
        });
}

void ZeCustomGUIDesigner::OnStyleRandomly()
{
    Guarded(
        [this]
        {
            ZeDirectorySelectorWindow window(this, ZeString("CustomGUIDesigner_LoadRandomStyle"),
                                             ZeString("Load style from a random GUI project"), ZeString(), false);
            ZeControlBuilder::AddCloseButton(&window, ZeContentPtr());
            auto* load =
                new ZeButton(&window, ZeString("LoadRandomStyle"), ZeContentPtr(ZeString("Load random style"), 0));
            load->SetFont(4);
            load->minimalClientSize.height = 48;
            load->SetHelp(ZeString("<name>Load random style</name> takes the look of a random GUI project below the "
                                   "selected folder."));
            (new ZeSideLayout(&window, 2))->AddControl(load);
            ZeDirectorySelectorWindow* shown = &window;
            load->clickEvent.AddHandler(this, [this, shown](ZeControlEventArgs&)
                                        { LoadStyleRandomly(shown->GetSelectedPath(), shown); });
            window.RunDialog();
        });
}

void ZeCustomGUIDesigner::LoadStyleRandomly(const ZeString& folder, ZeControl* boxOwner)
{
    ZeArray<ZeString> all;
    // The computer view ("Root") names no folder: it holds no projects (an empty path would list
    // whatever folder the process runs in).
    if (!folder.IsEmpty())
        ZeFile::GetFileList(false, true, folder, folder, true, all, nullptr, nullptr);
    ZeArray<ZeString> projects;
    static const ZeString kExtension(".zecustomgui");
    for (int32_t i = 0; i < all.Count(); ++i)
    {
        const ZeString& name = all[i];
        if (name.Length() > kExtension.Length() &&
            name.Mid(name.Length() - kExtension.Length(), kExtension.Length()).EqualsNoCase(kExtension))
            projects.Add(name);
    }
    if (projects.Count() == 0)
    {
        // The folder window is modal above the designer: the message goes over it.
        const ZeString text =
            ZeFormatter(ZeString("There are no custom GUI projects in '{0}'.")).AddString(folder).GetText();
        ShowErrorBox(boxOwner != nullptr ? boxOwner : this, ZeContentPtr(text, 0), ZeString());
        return;
    }
    const uint32_t draw = ZeGlobalRandom::Next();
    ApplyStyle(ZeFile::CombinePath(folder, projects[static_cast<int32_t>(draw % projects.Count())]));
}

void ZeCustomGUIDesigner::ApplyStyle(const ZeString& path)
{
    // A style that fails part-way keeps what it applied: the canvas and the Settings panel show
    // that too.
    Guarded([&] { ImportStyle(path); });
    Guarded(
        [this]
        {
            Invalidate();
            Rerender();
        });
}

// [SECTION] messages

int32_t ZeCustomGUIDesigner::OnMessage(ZeControlMessage& message)
{
    if (message.code == ZeControlMessage::KeyDown && message.key == VK_DELETE)
    {
        OnDeleteItems();
        return 1;
    }
    return ZeControl::OnMessage(message);
}

void ZeCustomGUIDesigner::OnAnimationTimer()
{
    // Written this way round, a speed that is not a number (a damaged project) stops the preview
    // as 0 does instead of spreading into the items' values.
    const double speed = m_project->settings.animate;
    if (!(speed >= 0.00001))
    {
        // A still preview shows the items' middle value, not wherever the phases stopped: the
        // canvas then looks the same however long the designer has been open (a stopped preview
        // that already shows it is not painted again).
        ZeCustomGUI& project = *m_project;
        if (project.previewValue != ZeCustomGUI::kStillPreviewValue ||
            project.previewValue2 != ZeCustomGUI::kStillPreviewValue)
        {
            project.previewValue = project.previewValue2 = ZeCustomGUI::kStillPreviewValue;
            if (m_canvas != nullptr)
                m_canvas->Invalidate();
        }
        return;
    }
    animationPhase[0] += speed;
    if (animationPhase[0] > 1.1)
        animationPhase[0] = -0.1;
    animationPhase[1] += speed * 0.73987562;
    if (animationPhase[1] > 1.1)
        animationPhase[1] = -0.1;
    // The items show the phases as their values (clamped to 0..1 where they paint), so each
    // preview sweeps its range and rests a little at both ends.
    m_project->previewValue = animationPhase[0];
    m_project->previewValue2 = animationPhase[1];
    if (m_canvas != nullptr)
        m_canvas->Invalidate();
}
