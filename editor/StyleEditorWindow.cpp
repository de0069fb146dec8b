// StyleEditorWindow: construction, page switching, state, presets and the style export.
#include "editor/StyleEditorWindow.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeStyleConfiguration.h"
#include "controls/menus/ZeMenuBar.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "editor/ButtonSections.h"
#include "editor/CaptionSection.h"
#include "editor/ColorSections.h"
#include "editor/ControlPainterGroups.h"
#include "editor/ControlPainterSection.h"
#include "editor/EditorFileDialogs.h"
#include "editor/EditorStrings.h"
#include "editor/FontSections.h"
#include "editor/KnobPainterItem.h"
#include "editor/ScrollbarSection.h"
#include "editor/SectionPreviews.h"
#include "editor/SelectorPainterItem.h"
#include "editor/StyleSections.h"
#include "editor/TestWindows.h"
#include "editor/TreeItem.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlPresetObject.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowStateFile.h"
#include "gui/windowing/ZeWindows.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZePages.h"
#include "presets/ZePresetManager.h"

#include <vector>

namespace
{
constexpr uint8_t kLabelOption = 24;

ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), kLabelOption);
}

const ZeHashedString& PathKey()
{
    static const ZeHashedString s_key("path");
    return s_key;
}

// How an entry of the element table is made.
enum class EntryKind
{
    Plain,
    Keyed,
    MessageImages,
    CheckMarks,
    StyleMetrics,
    TreeControl,
    Colors,
    ContentRendering,
    Fonts,
    ControlPainter,
    MainControlPainter,
    SelectorPainter,
    ItemsPainter,
    Button,
    CheckBox,
    Knob,
    Scrollbar,
};

struct EntryRow
{
    const char* label;
    const char* key;
    /// The entry above it: -1 the root, else the row's index in the table.
    int32_t parent;
    EntryKind kind;
    /// Plain and keyed entries: checkable; control painters and buttons: show geometry; selector
    /// painters: the pointer; knobs: rotator.
    bool option;
};

// The element-kind tree in display order. Entries whose pages are not part of the editor yet are
// plain entries with their labels and keys.
constexpr EntryRow kEntries[] = {
    {"Global style settings", "", -1, EntryKind::Plain, false},
    {"Bitmaps", "bitmap", 0, EntryKind::MessageImages, false},
    {"Control checkbox", "controlcheckbox", 0, EntryKind::CheckMarks, false},
    {"Style metrics", "stylemetrics", 0, EntryKind::StyleMetrics, false},
    {"Colors", "colors", 0, EntryKind::Colors, false},
    {"Content rendering", "contentrendering", 0, EntryKind::ContentRendering, false},
    {"Fonts", "fonts", 0, EntryKind::Fonts, false},
    {"Window", "window", -1, EntryKind::MainControlPainter, false},
    {"Panel", "panel", -1, EntryKind::MainControlPainter, false},
    {"Control", "control", -1, EntryKind::MainControlPainter, false},
    {"Display", "display", -1, EntryKind::MainControlPainter, false},
    {"Editor", "editor", -1, EntryKind::MainControlPainter, false},
    {"Edit", "edit", -1, EntryKind::MainControlPainter, false},
    {"Value", "value", -1, EntryKind::ControlPainter, true},
    {"Selector", "selector", -1, EntryKind::ControlPainter, true},
    {"Menu", "menu", -1, EntryKind::MainControlPainter, false},
    {"Selector", "selector", 15, EntryKind::ControlPainter, true},
    {"Selected item", "selecteditem", 15, EntryKind::ControlPainter, true},
    {"Button", "button", -1, EntryKind::Button, true},
    {"Caption button", "captionbutton", -1, EntryKind::Button, true},
    {"Checkbox", "checkbox", -1, EntryKind::CheckBox, false},
    {"Radiobutton", "radiobutton", -1, EntryKind::CheckBox, false},
    {"Tracker", "tracker", -1, EntryKind::SelectorPainter, true},
    {"VTracker", "vtracker", -1, EntryKind::SelectorPainter, true},
    {"Progressbar", "progressbar", -1, EntryKind::SelectorPainter, true},
    {"Knob", "knob", -1, EntryKind::Knob, false},
    {"KnobInControl", "knobincontrol", -1, EntryKind::Knob, false},
    {"KnobInDisplay", "knobindisplay", -1, EntryKind::Knob, false},
    {"KnobInEditor", "knobineditor", -1, EntryKind::Knob, false},
    {"Rotator", "rotator", -1, EntryKind::Knob, true},
    {"RotatorInControl", "rotatorincontrol", -1, EntryKind::Knob, true},
    {"RotatorInDisplay", "rotatorindisplay", -1, EntryKind::Knob, true},
    {"RotatorInEditor", "rotatorineditor", -1, EntryKind::Knob, true},
    {"TabSet", "tabset", -1, EntryKind::ItemsPainter, false},
    {"Menubar", "menubar", -1, EntryKind::ItemsPainter, false},
    {"Scrollbar", "scrollbar", -1, EntryKind::Scrollbar, false},
    {"List & tree control", "listcontrol", -1, EntryKind::Keyed, false},
    {"Selector", "selector", 36, EntryKind::ControlPainter, true},
    {"Selected item", "selecteditem", 36, EntryKind::ControlPainter, true},
    {"Splitter", "splitter", -1, EntryKind::Keyed, false},
    {"Vertical", "vimage", 39, EntryKind::ControlPainter, true},
    {"Horizontal", "himage", 39, EntryKind::ControlPainter, true},
    {"Tree control", "treecontrol", -1, EntryKind::TreeControl, false},
};
constexpr int32_t kEntryCount = static_cast<int32_t>(sizeof(kEntries) / sizeof(kEntries[0]));
static_assert(kEntryCount == 43, "the element-kind tree has 43 entries");

// The menu bar's entries in order; the test entries carry their item values 0 to 3.
constexpr const char* kMenuItems[] = {"Export",
                                      "Export as",
                                      "Test - basic controls",
                                      "Test - advanced controls",
                                      "Test - containers",
                                      "Test - containers with controls"};

// Control painters start closed: their seven state entries show once the user opens them.
void CloseControlPainters(TreeItem* entry)
{
    for (int32_t i = 0; i < entry->children.Count(); ++i)
    {
        TreeItem* child = entry->GetChild(i);
        if (dynamic_cast<ControlPainterSection*>(child))
            child->flags = static_cast<uint8_t>(child->flags & ~TreeItem::kOpen);
        else
            CloseControlPainters(child);
    }
}

void AddPresetCaptionButtons(ZePresetManager& presets, ZeControl* window)
{
    ZeBaseStyleConfiguration::PresetButtonsFactory factory = ZeBaseStyleConfiguration::GetPresetButtonsFactory();
    if (!factory)
        return;
    factory(presets, window);
    ZePresetBar::AddClipboardButtons(presets, window);
    ZePresetBar::AddFileButtons(presets, window);
}
} // namespace

// [SECTION] Settings block

EditedStyleSettings* EditedStyleSettings::s_current = nullptr;
bool StyleEditorWindow::s_showDetails = false;

EditedStyleSettings::EditedStyleSettings()
{
    for (std::unique_ptr<ZeFont>& font : fonts)
        font = std::make_unique<ZeFont>();
    for (ZeColor& color : colors)
        color = ZeColor::FromRGBA(200, 255, 200, 255);
    for (int32_t i = 0; i < 4; ++i)
    {
        alphaBindings[i] = std::make_unique<ZeValueBindingFloat>(ZeValueRef<float>(&alphas[i]), 0.0f, 2.0f);
        alphaBindings[i]->SetId(ZeString("value"));
    }
}

EditedStyleSettings::~EditedStyleSettings()
{
    if (s_current == this)
        s_current = nullptr;
}

// [SECTION] Construction

StyleEditorWindow::StyleEditorWindow(ZeControl* parent)
    : ZeControl(parent, ZeString(kWindowId))
    , m_presetObject(std::make_unique<ZeControlPresetObject>(*this))
    , m_presets(std::make_unique<ZePresetManager>())
    , m_tests(std::make_unique<TestWindowSet>(*this))
{
    InitializeAsWindow(nullptr, ZeString(kCaption));
    flags.mainWindow = true;
    // The editor opens at its first size beside a full preset bar: its title yields to the buttons.
    flags.captionTextYields = true;
    // Escape closes pop-ups and dialogs; the editor itself closes only when the user closes it.
    flags.closeOnEscape = false;
    EditedStyleSettings::s_current = &settings;
    // The window saves its controls' state itself, through the tree.
    flags.saveSubControlState = false;
    // The state file is read once the window is built (LoadStateFromFile), not at the first layout.
    flags.stateApplied = true;

    ZeContentPtr detailsIcon = ZeContentPtr_LiteralIcon(nullptr, kZeIconEye);
    auto* details =
        new ZeCaptionButton(ZeString("showdetails"), detailsIcon, false, ZeBoolBinding::Outside(&s_showDetails));
    details->savesState = true;
    details->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { RepaintSelectedPage(); });
    AddCaptionButton(details);

    m_menuBar = new ZeMenuBar(this, ZeString("menubar"));
    m_menuBar->controlType = 24;
    // The bar takes the window's width: its items do not widen the window beyond its first size.
    m_menuBar->flags.autoMinimalWidth = false;
    m_menuBar->minimalSize.width = 0;
    (new ZeSideLayout(this, 2))->AddControl(m_menuBar);
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kMenuItems) / sizeof(kMenuItems[0])); ++i)
    {
        const int32_t index = m_menuBar->AddItem(Text(kMenuItems[i]), nullptr);
        m_menuBar->GetBarItem(index).ItemEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { OnMenuItem(i); });
    }

    m_tree = new ElementKindTree(this, ZeString("ControlTypeTree"));
    m_tree->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowSelectedPage(); });
    m_tree->CheckChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { RepaintSelectedPage(); });

    m_presets->SetupWithFiles(m_presetObject.get(), ZeString("ZeVellumar_Style"), this,
                              ZeString("Vellumar editor preset"), ZeString("zevellumar"), ZeString(), ZeString(),
                              ZeString());
    AddPresetCaptionButtons(*m_presets, this);
    m_presets->OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { ShowSelectedPage(); });

    (new ZeSideLayout(this, 0))->AddControl(m_tree);
    {
        // The page area takes the size of the page shown: hidden pages are neither measured nor
        // laid out until they are shown.
        auto* pageArea = new ZeOverlayLayout(this);
        pageArea->includeHidden = false;
        m_pageArea = pageArea;
        // Without pages in its size the window would shrink to the tree's height while no page
        // is shown; it keeps room for a page.
        minimalClientSize.height = 400;
    }

    // The sections that come through hooks: the caption pages and the control painter previews.
    MainControlPainterSection::SetCaptionBuilder(&CaptionSection::Build);
    InstallSectionPreviews();
    m_tree->SetRoot(new TreeItem(ZeString(), ZeContentPtr(), false), true);
    {
        // Every tab set a page makes would measure the whole window again; the window is measured
        // once when all pages are there.
        const bool autoWidth = flags.autoMinimalWidth;
        const bool autoHeight = flags.autoMinimalHeight;
        flags.autoMinimalWidth = false;
        flags.autoMinimalHeight = false;
        BuildEntries();
        flags.autoMinimalWidth = autoWidth;
        flags.autoMinimalHeight = autoHeight;
    }
    GetRootItem()->Relink();
    m_tree->SetOpen(nullptr, true, false);
    CloseControlPainters(GetRootItem());
    m_tree->ActualiseState();
    ShowSelectedPage();

    if (ZeWindows* windows = ZeWindows::Get(); windows && !windows->IsRegisteredWindow(this))
        windows->AddWindow(this);
    ComputeMinimalSize();
    SetSize(ZeSize{800, 600});
    LoadStateFromFile();
}

StyleEditorWindow::~StyleEditorWindow()
{
    // A remaining test set goes while its owner window is whole.
    m_tests.reset();
    if (ZeWindows* windows = ZeWindows::Get())
        windows->RemoveWindow(this);
    // The pages go before the tree, whose entries own the bindings the pages' controls show.
    std::vector<ZeControl*> pages;
    for (ZeControl* child : children)
        if (dynamic_cast<TreeItemEditor*>(child))
            pages.push_back(child);
    for (ZeControl* page : pages)
        delete page;
}

void StyleEditorWindow::BuildEntries()
{
    TreeItem* made[kEntryCount] = {};
    for (int32_t i = 0; i < kEntryCount; ++i)
    {
        const EntryRow& row = kEntries[i];
        const ZeString key = ZeString::FromUTF8(row.key);
        const ZeContentPtr label = Text(row.label);
        TreeItem* entry = nullptr;
        switch (row.kind)
        {
        case EntryKind::Plain: entry = new TreeItem(key, label, row.option); break;
        case EntryKind::Keyed: entry = new KeyedTreeItem(key, label, row.option); break;
        case EntryKind::MessageImages: entry = new MessageImagesSection(key, label, this); break;
        case EntryKind::CheckMarks: entry = new CheckMarkImagesSection(key, label, this); break;
        case EntryKind::StyleMetrics: entry = new StyleMetricsItem(key, label, this); break;
        case EntryKind::TreeControl: entry = new TreeControlItem(key, label, this); break;
        case EntryKind::Colors: entry = new ColorsSection(key, label, this, settings); break;
        case EntryKind::ContentRendering: entry = new ContentRenderingSection(key, label, this); break;
        case EntryKind::Fonts: entry = new FontsSection(key, label, this, settings); break;
        case EntryKind::ControlPainter: entry = new ControlPainterSection(key, label, this, row.option); break;
        case EntryKind::MainControlPainter: entry = new MainControlPainterSection(key, label, this); break;
        case EntryKind::SelectorPainter: entry = new SelectorPainterItem(key, label, this, row.option); break;
        case EntryKind::ItemsPainter: entry = new ItemsPainterSection(key, label, this); break;
        case EntryKind::Button: entry = new ButtonSection(key, label, this, row.option); break;
        case EntryKind::CheckBox: entry = new CheckBoxSection(key, label, this); break;
        case EntryKind::Knob: entry = new KnobPainterItem(key, label, this, row.option); break;
        case EntryKind::Scrollbar: entry = new ScrollbarSection(key, label, this); break;
        }
        TreeItem* parentEntry = row.parent < 0 ? GetRootItem() : made[row.parent];
        parentEntry->Add(entry);
        made[i] = entry;
    }
    // "Global style settings" and "Window" are drawn without the simulated window.
    made[0]->framed = 0;
    made[7]->framed = 0;
    windowBackground = static_cast<MainControlPainterSection*>(made[7])->image;
}

TreeItem* StyleEditorWindow::GetRootItem() const noexcept
{
    return m_tree ? m_tree->GetRootItem() : nullptr;
}

TreeItem* StyleEditorWindow::FindEntry(const char* entryKey, TreeItem* parentEntry) const
{
    TreeItem* under = parentEntry ? parentEntry : GetRootItem();
    if (!under)
        return nullptr;
    const ZeString wanted = ZeString::FromUTF8(entryKey);
    for (int32_t i = 0; i < under->children.Count(); ++i)
    {
        TreeItem* child = under->GetChild(i);
        if (child->key == wanted)
            return child;
        // Entries with an empty key group their children with their parent's.
        if (child->key.IsEmpty())
            if (TreeItem* found = FindEntry(entryKey, child))
                return found;
    }
    return nullptr;
}

// [SECTION] Pages

void StyleEditorWindow::ShowSelectedPage()
{
    TreeItem* entry = m_tree ? m_tree->GetSelectedItem() : nullptr;
    if (!entry || !m_pageArea)
        return;
    // What the page left (its build's and paints' big temporaries) is free but held by the heap
    // below what stays; given back, walking every page costs the pages' controls alone.
    ZePages::ReturnFreeHeap();
    if (entry->EnsurePage())
    {
        // Hidden pages are not measured: the window is measured again with the page it shows.
        flags.minimalSizeValid = false;
        m_pageArea->ShowOnly(entry->page, true);
    }
    else
    {
        // An entry without a page empties the page area. The window is measured again but keeps
        // the size the user left it at (a layout request would start it from its minimal size).
        for (ZeControl* page : m_pageArea->controls)
            page->SetVisible(false);
        flags.minimalSizeValid = false;
        RequestRepaint();
    }
}

void StyleEditorWindow::RepaintSelectedPage()
{
    TreeItem* entry = m_tree ? m_tree->GetSelectedItem() : nullptr;
    if (entry && entry->page)
        entry->page->Invalidate();
}

void StyleEditorWindow::OnMenuItem(int32_t index)
{
    if (index == 0)
        ExportStyle();
    else if (index == 1)
        ExportStyleAs();
    else
        m_tests->Run(index - 2);
}

// [SECTION] State and presets

bool StyleEditorWindow::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    element.SetAttribute(PathKey(), ZeVariant(exportPath));
    if (m_tree)
        m_tree->SaveState(element);
    return true;
}

void StyleEditorWindow::LoadState(ZeXMLElement& element)
{
    try
    {
        ZeControl::LoadState(element);
        if (const ZeXMLAttribute* path = element.FindAttribute(PathKey()))
            exportPath = path->GetValue().ToString();
        if (m_tree)
            m_tree->LoadState(element);
        ShowSelectedPage();
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(this, ZeContentPtr(failure.GetMessage(), kLabelOption), ZeString());
    }
}

bool StyleEditorWindow::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parentWindow,
                                   bool alreadyNamed, const ZeString& proposedName)
{
    ZePresetObject naming;
    if (!naming.SavePreset(preset, presetIndex, parentWindow, alreadyNamed, proposedName))
        return false;
    SaveState(preset);
    return true;
}

bool StyleEditorWindow::LoadPreset(ZeXMLElement& preset)
{
    LoadState(preset);
    return true;
}

void StyleEditorWindow::LoadStateFromFile()
{
    ZeString path;
    try
    {
        path = GetStateFilePath();
    }
    catch (const ZeException&)
    {
        return;
    }
    if (!ZeFile::FileExists(path, false))
        return;
    ZeXMLElement state;
    if (!ZeWindowStateFile::Load(path, state))
    {
        // A damaged state file is reported; the editor starts from its defaults and the next
        // close writes a sound file. The damaged one holds the user's last pages, so it is kept
        // beside under another name rather than replaced.
        ZeString text = Concat(ZeString("The window state file \""), path, ZeString("\" could not be read."));
        const ZeString kept = Concat(path, ZeString(".damaged"));
        try
        {
            if (ZeFile::FileExists(kept, false))
                ZeFile::Delete(kept);
            ZeFile::Rename(path, kept, false);
            text = Concat(text, ZeString(" It is kept as \""), kept, ZeString("\"."));
        }
        catch (const ZeException&)
        {
            // The message says what could be read; a file that cannot be moved stays where it is.
        }
        ShowErrorBox(this, ZeContentPtr(text, kLabelOption), ZeString());
        return;
    }
    LoadState(state);
}

// [SECTION] Export

ZeString StyleEditorWindow::GetStyleFilePath(const ZeString& definitionPath)
{
    return ZeFile::ChangeExtension(definitionPath, ZeString("zestyle"));
}

bool StyleEditorWindow::AskExportPath()
{
    ZeFileTypeFilterList filters;
    filters.Add(ZeString("Resource definition"), ZeString("zerdef"));
    ZeString chosen = exportPath;
    if (!AskFileToSave(this, ZeString("exportdialog"), ZeString("Export a style"), filters, chosen))
        return false;
    exportPath = chosen;
    return true;
}

void StyleEditorWindow::ExportStyleAs()
{
    exportPath = ZeString();
    ExportStyle();
}

bool StyleEditorWindow::ExportStyle()
{
    if (exportPath.IsEmpty())
        AskExportPath();
    if (exportPath.IsEmpty())
    {
        ShowErrorBox(this, Text("You have to specify a file using Save as command."), ZeString());
        return false;
    }
    try
    {
        WriteStyle(exportPath);
        return true;
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(this, ZeContentPtr(failure.GetMessage(), kLabelOption), ZeString());
        return false;
    }
}

void StyleEditorWindow::WriteStyle(const ZeString& definitionPath)
{
    ZeXMLElement definition;
    definition.SetName(ZeString("zestyle"));
    GetRootItem()->Save(ZeFile::GetDirectory(definitionPath), definition);

    // The check box icons name resources of the style.
    if (ZeXMLElement* checkbox = definition.FindSubItem(ZeString("checkbox")))
    {
        checkbox->SetAttribute(ZeHashedString("iconon"), ZeVariant(ZeString("checkboxon")));
        checkbox->SetAttribute(ZeHashedString("iconoff"), ZeVariant(ZeString("checkboxoff")));
        checkbox->SetAttribute(ZeHashedString("icongrayed"), ZeVariant(ZeString("checkboxgrayed")));
    }
    ZeXMLElement* marks = definition.AddSubItem(ZeString("controlcheckbox"));
    marks->SetAttribute(ZeHashedString("iconon"), ZeVariant(ZeString("controlcheckboxon")));
    marks->SetAttribute(ZeHashedString("iconoff"), ZeVariant(ZeString("controlcheckboxoff")));
    marks->SetAttribute(ZeHashedString("icongrayed"), ZeVariant(ZeString("controlcheckboxgrayed")));
    marks->SetAttribute(ZeHashedString("alpha"), ZeVariant(ZeString("200")));

    definition.SaveToFile(definitionPath, true);
    const ZeString stylePath = GetStyleFilePath(definitionPath);
    ZeResourceLibrary::BuildToFile(definitionPath, stylePath);
    // The new style file must read back as a library.
    ZeResourceLibrary check;
    check.LoadFromFile(stylePath);
}
