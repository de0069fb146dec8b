// The presets window of a custom plug-in's preset ID: building it, filling its two lists from the
// preset folder, and the file commands of its buttons.
#include "customgui/runtime/ZeDevicePresetsWindow.h"

#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "plugin/core/ZeAudioPlugin.h"

namespace
{
// The side given to ZeSideLayout for both button rows, so the folder panel and the preset panel
// are laid out alike.
constexpr int32_t kBottom = 3;

// A folder name the user types is one folder directly in the preset folder: not empty, no
// separator, not "." or "..". Anything else would create, or rename into, a folder elsewhere.
void CheckFolderName(const ZeString& name)
{
    // The dots are compared as whole names, so "..old" passes while ".." does not.
    const bool dots = name == ZeString(".") || name == ZeString("..");
    // FindChar gives the position of the first match, so "a/b" yields 1 and is refused. Both
    // separators are tested on every platform. The exception is meant to be thrown inside Guarded,
    // which turns it into an error box.
    if (name.IsEmpty() || dots || name.FindChar(u'/') >= 0 || name.FindChar(u'\\') >= 0)
        throw ZeException(ZeString(), ZeString("Invalid folder name."), 0);
}

// The preset list calls the window's load on a left double-click on a row.
class PresetList final : public ZeListBox
{
public:
    PresetList(ZeControl* parent, ZeDevicePresetsWindow& window)
        : ZeListBox(parent, ZeString("Presets"))
        , m_window(window)
    {
    }
    bool OnItemDoubleClicked(int32_t /*index*/) override
    {
        // The index is ignored because OnLoadPreset works on the list's selection; this relies on
        // the double-clicked row being the selected one.
        m_window.OnLoadPreset();
        return true;
    }

private:
    // Borrowed: the list is a control inside this window, so the window must outlive it.
    ZeDevicePresetsWindow& m_window;
};

// A framed panel holding the list, with a row of buttons along its bottom edge.
ZePanel* ListPanel(ZeControl* parent, const char* id, const char* caption, ZeLayout* into)
{
    // A null caption also turns off the panel's third constructor argument. The preset panel uses
    // this when it is the only list and needs no heading.
    auto* panel = new ZePanel(parent, ZeString::FromUTF8(id), caption != nullptr);
    if (caption != nullptr)
        panel->SetCaption(ZeString::FromUTF8(caption), 2);
    if (into != nullptr)
        into->AddControl(panel);
    return panel;
}

// Returns the button so that the caller can attach its click handler at once or keep the pointer.
// Only the folder "Rename" and "Delete" buttons are kept, because RefreshPresets enables and
// disables them later.
ZeButton* RowButton(ZeControl* panel, ZeLayout* row, const char* id, const char* text, const char* help)
{
    auto* button = new ZeButton(panel, ZeString::FromUTF8(id), ZeContentPtr(ZeString::FromUTF8(text), 0));
    button->minimalClientSize.height = 24;
    button->SetHelp(ZeString::FromUTF8(help));
    row->AddControl(button);
    return button;
}
} // namespace

// Sets the window up in dependency order: the folder path and m_foldersOn first, then the panels
// that depend on them, then the lists' contents. The lists are filled last because the refresh
// methods use both list pointers and the two kept buttons.
ZeDevicePresetsWindow::ZeDevicePresetsWindow(ZeControl* parent, ZeAudioPlugin& plugin, ZeCustomPluginPresetID& presetID)
    : ZeControl(ze::detail::DialogRootFor(parent), ZeString("Presets"))
    , m_plugin(plugin)
    , m_presetID(presetID)
{
    ZeControl* owner = parent != nullptr ? parent->window : nullptr;
    if (parent != nullptr)
        module = parent->module;
    minimalClientSize = ZeSize{300, 300};
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(plugin);
    // Either a parameter set or an ID marks a preset ID that covers part of the plug-in; only then
    // does the title carry its name.
    const bool subModule = !presetID.parameters.IsEmpty() || !presetID.id.IsEmpty();
    ZeString title("Presets");
    if (subModule)
    {
        // Only the ASCII letters are raised: the caption of the built-in windows.
        ZeString upper;
        for (int32_t i = 0; i < presetID.name.Length(); ++i)
        {
            // Works on single UTF-16 units: 'd' (0x64) becomes 0x64 - 0x61 + 0x41 = 0x44, 'D',
            // while digits and accented letters pass unchanged. "delay 2" thus gives "Presets for
            // DELAY 2".
            const char16_t c = presetID.name[i];
            upper.AppendChar(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c);
        }
        title = ZeString("Presets for ").Append(upper);
    }
    InitializeAsWindow(owner, title);
    m_presetFolder = custom.GetPresetFolder(plugin, presetID);
    // Creates the folder before the first refresh lists it, so a preset ID without any saved
    // presets still has a folder to show.
    ZeFile::CreatePath(m_presetFolder);
    const ZeHashedString presetFolders("presetfolders");
    // An absent attribute means folders are on; only a value that reads as 0 turns them off.
    // GetAttribute reads the attribute that HasAttribute has just found, so the two calls must
    // stay in this order.
    m_foldersOn = !custom.root.HasAttribute(presetFolders) || custom.root.GetAttribute().ToInt() != 0;

    // With folders on, the column stacks the two panels; without them no layout is made and the
    // preset panel becomes the window's overlay control below. Every use of column must therefore
    // stay behind m_foldersOn.
    ZeLineLayout* column = m_foldersOn ? new ZeLineLayout(this, 1) : nullptr;
    if (m_foldersOn)
    {
        ZePanel* folders = ListPanel(this, "FolderPanel", "Folders", nullptr);
        auto* row = new ZeSideLayout(folders, kBottom);
        RowButton(folders, row, "NewFolder", "New", "<name>New</name> creates a new preset folder.")
            ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnNewFolder(); });
        m_renameFolder =
            RowButton(folders, row, "RenameFolder", "Rename", "<name>Rename</name> renames the current preset folder.");
        m_renameFolder->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnRenameFolder(); });
        m_deleteFolder = RowButton(folders, row, "DeleteFolder", "Delete",
                                   "<name>Delete</name> deletes the current preset folder with all its presets.");
        m_deleteFolder->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDeleteFolder(); });
        RowButton(folders, row, "OpenFolder", "Open", "<name>Open</name> opens the current folder in the file manager.")
            ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnOpenFolder(); });
        // Created only in this branch: with folders off m_folderList and the two kept buttons stay
        // null, which is why the other methods test m_foldersOn before touching them.
        m_folderList = new ZeListBox(folders, ZeString("Folders"));
        // The complement is computed as an int, so the cast brings the mask back to the 8 bits of
        // listFlags. With this flag cleared "no selection" remains a possible state, which
        // GetCurrentFolder and SelectedPreset both handle.
        m_folderList->listFlags &= static_cast<uint8_t>(~ZeListControl::kSelectCurrentWhenNone);
        m_folderList->SetHelp(ZeString("<name>Folders</name> lists the preset folders."));
        folders->SetOverlayControl(m_folderList);
        m_folderList->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnFolderSelected(); });
        column->AddControl(folders);
    }

    ZePanel* presets = ListPanel(this, "PresetPanel", m_foldersOn ? "Presets" : nullptr, nullptr);
    auto* row = new ZeSideLayout(presets, kBottom);
    RowButton(presets, row, "LoadPreset", "Load", "<name>Load</name> loads the selected preset.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLoadPreset(); });
    RowButton(presets, row, "NewPreset", "New", "<name>New</name> saves the current settings as a new preset.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnNewPreset(); });
    RowButton(presets, row, "ReplacePreset", "Replace",
              "<name>Replace</name> saves the current settings over the selected preset.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnReplacePreset(); });
    RowButton(presets, row, "DeletePreset", "Delete", "<name>Delete</name> deletes the selected preset.")
        ->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDeletePreset(); });
    // The window is still under construction here; the list only stores the reference and uses it
    // on a later double-click.
    m_presetList = new PresetList(presets, *this);
    m_presetList->listFlags &= static_cast<uint8_t>(~ZeListControl::kSelectCurrentWhenNone);
    m_presetList->SetHelp(ZeString("<name>Presets</name> lists the presets of the current folder; a double-click "
                                   "loads one."));
    presets->SetOverlayControl(m_presetList);

    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    if (m_foldersOn)
    {
        column->AddControl(presets);
        // Must come before RefreshPresets, which takes its folder from the row selected here.
        RefreshFolders();
    }
    else
    {
        SetOverlayControl(presets);
    }
    RefreshPresets();
}

ZeDevicePresetsWindow::~ZeDevicePresetsWindow() = default;

// ---- the lists ----

void ZeDevicePresetsWindow::RefreshFolders()
{
    if (!m_foldersOn)
        return;
    m_folderNames.Clear();
    // The first two flags ask for folders without files; RefreshPresets passes them the other way
    // round. The filter below runs from the end so that RemoveAt does not shift entries that are
    // still to be visited.
    ZeFile::GetFileList(true, false, m_presetFolder, m_presetFolder, false, m_folderNames, nullptr, nullptr);
    // The "@" folders hold the presets of the other preset IDs.
    for (int32_t i = m_folderNames.Count() - 1; i >= 0; --i)
        if (!m_folderNames[i].IsEmpty() && m_folderNames[i][0] == u'@')
            m_folderNames.RemoveAt(i, false, true);
    m_folderList->ClearItems();
    // "Root" takes row 0, so the name at index i sits at row i + 1. With the names "Bass" and
    // "Lead", "Lead" has index 1 and row 2. GetCurrentFolder undoes this offset, so the list must
    // keep the order of m_folderNames.
    m_folderList->AddText(ZeString("Root"));
    for (const ZeString& name : m_folderNames)
        m_folderList->AddText(name);
    // Each A/B slot remembers its own folder; the mask keeps the index at 0 or 1.
    const ZeString& current = m_presetID.folders[ZeCustomPlugin::Of(m_plugin).currentSlot & 1];
    // Row 0 is the fallback when the slot names no folder or the named one is not found.
    int32_t row = 0;
    if (!current.IsEmpty())
        for (int32_t i = 0; i < m_folderNames.Count(); ++i)
            if (m_folderNames[i].EqualsNoCase(current))
            {
                row = i + 1;
                break;
            }
    // As no selection event is raised, the preset list does not follow by itself; the constructor
    // and Guarded call RefreshPresets afterwards.
    m_folderList->SelectIndex(row, false);
    m_folderList->Invalidate();
}

void ZeDevicePresetsWindow::RefreshPresets()
{
    // Follows the row selected in the folder list, not the folder stored in the preset ID, so the
    // user can browse other folders without changing what the slot has loaded.
    const ZeString folder = GetCurrentFolderPath();
    m_presetNames.Clear();
    ZeArray<ZeString> files;
    ZeFile::GetFileList(false, true, folder, folder, false, files, nullptr, nullptr);
    m_presetList->ClearItems();
    for (const ZeString& file : files)
    {
        // The folder may hold other files; they are left out whatever their name, and the
        // extension matches in any case.
        if (!ZeFile::GetFileExtension(file).EqualsNoCase(ZeString("preset")))
            continue;
        ZeString name = ZeFile::GetFileName(file);
        // Searches from the end so that dots inside a preset name survive: in "Pad.v2.preset" the
        // last dot is at 6, and Mid(0, 6) gives "Pad.v2".
        const int32_t dot = name.ReverseFindChar(u'.', name.Length());
        if (dot >= 0)
            name = name.Mid(0, dot);
        // Name and row are added together, so here a row number is directly the index into
        // m_presetNames; SelectedPreset depends on that.
        m_presetNames.Add(name);
        m_presetList->AddText(name);
    }
    m_presetList->SelectByText(m_presetID.presetNames[ZeCustomPlugin::Of(m_plugin).currentSlot & 1], false);
    m_presetList->Invalidate();
    if (m_foldersOn)
    {
        // Both buttons are off for "Root", in line with the early returns in OnRenameFolder and
        // OnDeleteFolder.
        const bool inFolder = !GetCurrentFolder().IsEmpty();
        m_renameFolder->SetEnabled(inFolder);
        m_deleteFolder->SetEnabled(inFolder);
    }
}

ZeString ZeDevicePresetsWindow::GetCurrentFolder() const
{
    if (!m_foldersOn)
        return ZeString();
    const int32_t row = m_folderList->GetSelection();
    // Row 0 is "Root" and a negative row means no selection; both give the empty name, which
    // GetCurrentFolderPath maps to the preset folder itself.
    if (row <= 0 || row > m_folderNames.Count())
        return ZeString();
    return m_folderNames[row - 1];
}

ZeString ZeDevicePresetsWindow::GetCurrentFolderPath() const
{
    const ZeString folder = GetCurrentFolder();
    return folder.IsEmpty() ? m_presetFolder : ZeFile::CombinePath(m_presetFolder, folder);
}

ZeString ZeDevicePresetsWindow::SelectedPreset() const
{
    const int32_t row = m_presetList->GetSelection();
    return row >= 0 && row < m_presetNames.Count() ? m_presetNames[row] : ZeString();
}

// Wraps the disk work of the commands so that a ZeException ends in an error box instead of
// leaving the click handler. Other exception types are not caught and skip the refresh. Pass true
// for folders when the operation may change the set of folders; with false the selected folder row
// stays as it is.
template <class F> void ZeDevicePresetsWindow::Guarded(bool folders, F&& operation)
{
    try
    {
        operation();
    }
    catch (const ZeException& error)
    {
        ShowErrorBox(this, ZeContentPtr(error.GetMessage(), 0), ZeString());
    }
    // Whatever happened, the lists show what is on the disk now.
    if (folders)
        RefreshFolders();
    // Runs after RefreshFolders because that may select another row, and with it another folder to
    // list.
    RefreshPresets();
}

// ---- the folder commands ----

void ZeDevicePresetsWindow::OnFolderSelected()
{
    RefreshPresets();
}

void ZeDevicePresetsWindow::OnNewFolder()
{
    ZeString name;
    // A cancelled dialog returns before Guarded, so nothing is checked, created or refreshed.
    if (!EditDialog(this, ZeString("Create new preset folder"), name, true))
        return;
    Guarded(true,
            [&]
            {
                CheckFolderName(name);
                ZeFile::CreatePath(ZeFile::CombinePath(m_presetFolder, name));
            });
}

void ZeDevicePresetsWindow::OnRenameFolder()
{
    const ZeString current = GetCurrentFolder();
    // "Root" is the preset folder itself, which is not renamed from here.
    if (current.IsEmpty())
        return;
    // The dialog starts with the present name, ready for editing.
    ZeString name = current;
    if (!EditDialog(this, ZeString("Rename current preset folder"), name, true))
        return;
    Guarded(true,
            [&]
            {
                CheckFolderName(name);
                // Read before Guarded rebuilds the folder list, while the old row is still
                // selected. The new path keeps the parent directory and swaps only the last part:
                // "Bass" renamed to "Lead" stays directly in the preset folder.
                const ZeString from = GetCurrentFolderPath();
                const ZeString to = ZeFile::CombinePath(ZeFile::GetDirectory(from), name);
                ZeFile::Rename(from, to, true);
            });
}

void ZeDevicePresetsWindow::OnDeleteFolder()
{
    // Deleting "Root" would delete every preset of the preset ID.
    if (GetCurrentFolder().IsEmpty())
        return;
    // Taken once, so the path shown in the question is the very path that is deleted.
    const ZeString path = GetCurrentFolderPath();
    const ZeString question = ZeFormatter(ZeString("Are you sure you want to delete folder {0} including all its "
                                                   "presets and sub-folders?"))
                                  .AddString(path)
                                  .GetText();
    if (!AskQuestion(this, ZeContentPtr(question, 0), true, ZeString()))
        return;
    Guarded(true, [&] { ZeFile::DeleteDirectory(path); });
}

void ZeDevicePresetsWindow::OnOpenFolder()
{
    // Works for "Root" too, where the path is the preset folder.
    const ZeString path = GetCurrentFolderPath();
    Guarded(false, [&] { ZeFile::Execute(path, nullptr, ZeString(), false, true); });
}

// ---- the preset commands ----

void ZeDevicePresetsWindow::OnLoadPreset()
{
    const ZeString name = SelectedPreset();
    if (name.IsEmpty())
        return;
    ZeCustomPlugin& custom = ZeCustomPlugin::Of(m_plugin);
    const int32_t slot = custom.currentSlot & 1;
    // LoadPreset gets no folder or name of its own, so both are stored in the current slot of the
    // preset ID before the call. The refresh that follows then selects the same preset by its
    // stored name.
    m_presetID.folders[slot] = GetCurrentFolder();
    m_presetID.presetNames[slot] = name;
    Guarded(false, [&] { custom.LoadPreset(m_plugin, m_presetID); });
}

void ZeDevicePresetsWindow::OnNewPreset()
{
    ZeString name;
    if (!EditDialog(this, ZeString("Create new preset"), name, true))
        return;
    // The preset path refuses a name that would leave the preset folder ("Invalid preset name.").
    Guarded(false, [&] { ZeCustomPlugin::Of(m_plugin).SavePreset(m_plugin, GetCurrentFolder(), name, m_presetID); });
}

void ZeDevicePresetsWindow::OnReplacePreset()
{
    // The same SavePreset call as in OnNewPreset, but the name comes from the selected row and the
    // user must confirm first.
    const ZeString name = SelectedPreset();
    if (name.IsEmpty())
        return;
    const ZeString question =
        ZeFormatter(ZeString("Are you sure you want to replace preset '{0}'?")).AddString(name).GetText();
    if (!AskQuestion(this, ZeContentPtr(question, 0), true, ZeString()))
        return;
    Guarded(false, [&] { ZeCustomPlugin::Of(m_plugin).SavePreset(m_plugin, GetCurrentFolder(), name, m_presetID); });
}

void ZeDevicePresetsWindow::OnDeletePreset()
{
    const ZeString name = SelectedPreset();
    if (name.IsEmpty())
        return;
    const ZeString question =
        ZeFormatter(ZeString("Are you sure you want to delete preset '{0}'?")).AddString(name).GetText();
    if (!AskQuestion(this, ZeContentPtr(question, 0), true, ZeString()))
        return;
    Guarded(false,
            [&]
            {
                ZeCustomPlugin& custom = ZeCustomPlugin::Of(m_plugin);
                // The plug-in builds the path because the listed name has lost its extension;
                // joining folder and name here would not give the file's name.
                ZeFile::Delete(custom.GetPresetPath(m_plugin, GetCurrentFolder(), name, m_presetID));
            });
}
