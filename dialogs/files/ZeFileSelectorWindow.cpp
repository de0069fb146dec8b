// ZeFileSelectorWindow: construction, names and filters, accepting, the stored state, and the helpers.
#include "dialogs/files/ZeFileSelectorWindow.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/midi/ZeMicroTuning.h"
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeDirectoryTree.h"
#include "dialogs/files/ZeFileDialogs_Internal.h"
#include "dialogs/files/ZeFileListBox.h"
#include "dialogs/files/ZeFileSelector.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeControlFactory.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

namespace
{
// 62 is 0x3E: of the selector's documented option bits it sets 0x04, 0x08, 0x10 and 0x20 and
// leaves 0x01 and 0x40 clear. With 0x40 clear the tree stays, and the window shows its path line
// and the Locate button.
constexpr uint16_t kLoadOptions = 62;

// The result goes into modalValue. Cancel passes 2 and gets no click handler here; OK passes 0,
// because its click handler first checks the choice and then ends the window itself with 1.
ZeButton* MakeButton(ZeControl* parent, const char* id, const char* caption, int32_t icon, int32_t result)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(caption, icon, 1, 24);
    auto* button = new ZeButton(parent, ZeString::Borrow(id), content);
    button->modalValue = result;
    // Raises the minimum height to 24 when the content asked for less; a larger height is kept.
    button->minimalClientSize.height = std::max(button->minimalClientSize.height, 24);
    return button;
}

// The extension of a name: the text after the last '.' of its file-name part.
ZeString ExtensionOf(const ZeString& name)
{
    // With "a.tar.gz" the stripped name is "a.tar", 5 characters of 8, so Mid(6, 2) gives "gz",
    // the +1 skipping the dot. A name without an extension keeps its length and gives an empty
    // string.
    const ZeString stripped = ze::detail::StripExtension(name);
    return stripped.Length() < name.Length() ? name.Mid(stripped.Length() + 1, name.Length() - stripped.Length() - 1)
                                             : ZeString();
}

// Joins a group's extensions as "png;jpg", the form that goes both into the filter list and into
// the caption. A group without extensions gives an empty string.
ZeString JoinExtensions(const ZeFileTypeFilterList::Group& group)
{
    ZeString joined;
    for (int32_t i = 0; i < group.extensions.Count(); ++i)
    {
        if (i > 0)
            joined.AppendChar(u';');
        joined.Append(group.extensions[i]);
    }
    return joined;
}

ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}
} // namespace

// One object for the whole program, built on the first call. It is returned by reference, so a
// hook set here is seen by each later RunDialog.
ZeFileSelectorWindowHooks& ZeGetFileSelectorWindowHooks() noexcept
{
    static ZeFileSelectorWindowHooks s_hooks;
    return s_hooks;
}

// [SECTION] Construction

ZeFileSelectorWindow::ZeFileSelectorWindow(ZeControl* owner, const ZeString& name, bool saveMode, const ZeString& title,
                                           const ZeFileTypeFilterList* filters_, const ZeString& startPath,
                                           uint16_t selectorOptions)
    : ZeControl(ze::detail::DialogRootFor(owner), ZeString::Borrow("File_").Append(name))
    , filters(filters_)
{
    // The owner may be null; the module is then left as the base class set it.
    if (owner)
        module = owner->module;
    controlType = 2;
    InitializeAsWindow(owner, title);
    flags.saveSubControlState = false;
    flags.saveOnlyOnAccept = true;
    // kAskOverwrite is set for loading too, where it has no effect: ConfirmAndAccept tests it
    // together with kSaveMode.
    windowFlags = static_cast<uint8_t>((saveMode ? kSaveMode : 0) | kAskOverwrite);
    minimalClientSize.width = 600;
    SetHelp(Text("<name>File selection window</name> serves to select a file to save or load data. You can see a "
                 "file selector in the middle of the window. The file selector contains a directory tree that you "
                 "use to move across the file system. In many cases the range is limited to a sub-tree to maintain "
                 "better organisation. Next to the tree you can see the list of files present in the selected "
                 "directory. There is a splitter between both of them that you can use to change the width of both "
                 "of the lists."));

    // Bottom rows, from the bottom up: the buttons, the custom panel, the filter, the file name.
    auto* buttonRow = new ZeSideLayout(this, 3);
    // The modal value 0 leaves the decision to OnOkClicked, which can refuse and keep the window
    // open.
    okButton = MakeButton(this, "ok", "Ok", kZeIconOk, 0);
    okButton->SetDefault();
    okButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnOkClicked(); });
    buttonRow->AddControl(okButton);
    cancelButton = MakeButton(this, "cancel", "Cancel", kZeIconCancel, 2);
    buttonRow->AddControl(cancelButton);

    // Sits between the button row and the filter button. Its contents are stored apart from the
    // window's own state, under "Custom".
    customPanel = new ZePanel(this, ZeString::Borrow("custom"), false);
    customPanel->layoutRatio.y = 0;
    (new ZeSideLayout(this, 3))->AddControl(customPanel);

    // A single group leaves nothing to choose, so filterButton stays null and ApplyFilter has to
    // test it. ShowFilterMenu, SaveState and LoadState use the same "more than one group"
    // condition.
    if (filters && filters->GetGroupCount() > 1)
    {
        filterButton = new ZeButton(this, ZeString::Borrow("filter"), ZeContentPtr(ZeString::Borrow("Filter"), 24));
        filterButton->SetHelp(Text("<name>Filter</name> button changes the current filter, which modifies the set of "
                                   "files shown in the file list based on their extension."));
        filterButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowFilterMenu(); });
        (new ZeSideLayout(this, 3))->AddControl(filterButton);
    }

    // When loading, fileNameEdit stays null. The methods that touch it test for that, and
    // GetFileName then takes the name from the list.
    if (saveMode)
    {
        auto* row = new ZeSideLayout(this, 3);
        ZeStatic* label = ZeStatic::ZeStatic_Caption(this, ZeString::Borrow("filenamelabel"),
                                                     ZeContentPtr(Text("Filename"), 24), true);
        label->layoutRatio.x = 0;
        row->AddControl(label);
        fileNameEdit = new ZeEdit(this, ZeString::Borrow("filename"), ZeString(), true);
        fileNameEdit->layoutBorder = ZePoint{4, 4};
        // A typed name is shown as typed, never in the style's capitals.
        fileNameEdit->flags.captionTextOption = false;
        fileNameEdit->SetHelp(Text("<name>Filename</name> contains the current filename into which to save data. It "
                                   "is modified automatically when you select an existing file or you can modify it "
                                   "manually."));
        row->AddControl(fileNameEdit);
    }

    // The path line at the top.
    auto* topRow = new ZeSideLayout(this, 2);
    pathEdit = new ZeEdit(this, ZeString::Borrow("path"), ZeString(), true);
    pathEdit->layoutRatio.x = 100;
    pathEdit->flags.captionTextOption = false;
    pathEdit->layoutBorder.y = 4;
    pathEdit->SetHelp(Text("<name>Path</name> contains the current path. Write a different one and press Enter to "
                           "jump into it."));
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(Text("Path"), 24), pathEdit);
    pathEdit->enterEvent.AddHandler(this, [this](ZeControlEventArgs&) { OpenTypedPath(); });
    // Without a tree the path line is hidden but still created, since UpdatePathEdit, SetPath and
    // LoadState use pathEdit without a null test.
    if (selectorOptions & 0x40)
    {
        pathEdit->SetVisible(false);
        if (pathEdit->label)
            pathEdit->label->SetVisible(false);
    }
    else
    {
        ZeContentPtr search = ZeContentPtr_LiteralIcon(nullptr, kZeIconSearch);
        auto* locate = new ZeButton(this, ZeString(), search);
        locate->layoutRatio.x = 0;
        locate->minimalClientSize.width = 50;
        locate->SetHelp(Text("<name><img icon=search> Locate</name> button shows the selected folder in system "
                             "explorer/finder."));
        // The selector does not exist yet at this point. The handler captures the window and reads
        // the member when clicked, by which time it is set.
        locate->clickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                      { ZeFile::ExecuteWWW(selector->GetCurrentFolder()); });
        topRow->AddControl(locate);
    }

    // Starts without a filter; ApplyFilter below hands over currentFilter. The selector must be
    // created before ApplyFilter and UpdatePathEdit, as both dereference it.
    selector = new ZeFileSelector(this, ZeString::Borrow("fileselector"), startPath, nullptr, selectorOptions);
    selector->SetMinimumRows(16);
    SetOverlayControl(selector);
    selector->DirectoryChanged.AddHandler(this, [this](ZeControlEventArgs&) { UpdatePathEdit(); });
    selector->FileClicked.AddHandler(this, [this](ZeControlEventArgs&) { UpdateFileNameEdit(); });
    selector->FileChosen.AddHandler(this, [this](ZeControlEventArgs&) { OnFileChosen(); });
    ApplyFilter();
    // Saving starts in the name field, loading in the file list.
    if (fileNameEdit)
        fileNameEdit->SetFocus();
    else
        focusedControl = selector->list;
    UpdatePathEdit();
}

ZeFileSelectorWindow::~ZeFileSelectorWindow()
{
    // Frees the last filter menu, which ShowFilterMenu leaves alive after it returns. The pointer
    // is null when no menu was opened, and deleting null does nothing.
    delete m_menu;
}

// [SECTION] Path and name

void ZeFileSelectorWindow::UpdatePathEdit()
{
    pathEdit->SetText(selector->GetCurrentRelativeFolder());
}

// Handles Enter in the path field. The text becomes a full path, is checked against the root and
// the disk, and then goes through SetPath, the same way as a folder opened from the list.
void ZeFileSelectorWindow::OpenTypedPath()
{
    // The field shows the folder relative to the selector's root; a typed absolute path is taken
    // too when it lies inside the root.
    const ZeString typed = pathEdit->GetText();
    const ZeString root = selector->tree->GetRootPath();
    const bool absolute = !typed.IsEmpty() && typed[0] == u'/';
    // With the root "/data", typing "img" gives "/data/img", and typing "/data/img" gives the same
    // folder. "/etc" is absolute and lies outside the root, so it is refused below.
    const ZeString full = absolute ? ZeFile::GetFullPath(typed) : ZeFile::CombinePath(root, typed);
    // An empty root puts no limit on the folder.
    const bool inside = root.IsEmpty() || ZeIsSameOrBelowPath(full, root);
    if (full.IsEmpty() || !inside || !ZeFile::DirectoryExists(full, true))
    {
        // The typed text stays, so that it can be corrected.
        ShowErrorBox(this,
                     ZeContentPtr(ZeFormatter("The folder \"{0}\" does not exist.").AddString(typed).GetText(), 8),
                     ZeString());
        return;
    }
    // SetPath joins its argument to the root again, so the full path is first made relative.
    // Passing false also lifts an earlier fixed path, because the user has now chosen a folder.
    SetPath(root.IsEmpty() ? full : ZeFile::MakeRelativePath(full, root), false);
}

// Takes a path relative to the tree's root. If the folder does not exist, nothing changes: the
// shown folder stays, and so do the fixed marks from an earlier call.
void ZeFileSelectorWindow::SetPath(const ZeString& path, bool fixed)
{
    const ZeString full = ZeFile::CombinePath(selector->tree->GetRootPath(), path);
    if (full.IsEmpty() || !ZeFile::DirectoryExists(full, true))
        return;
    selector->OpenRelativeFolder(path, ZeString());
    UpdatePathEdit();
    // A fixed path comes from the caller and must survive LoadState, which tests both this mark
    // and the save flag below before it applies a stored root or folder.
    m_pathFixed = fixed;
    pathEdit->flags.enableSaveState = !fixed;
}

// Shortens a name for the name field. With a filter for "png" alone, "photo.png" becomes "photo"
// and "photo.jpg" stays whole; GetFileName adds the extension back. The result depends on
// currentFilter, so ApplyFilter has to run first.
ZeString ZeFileSelectorWindow::WithoutSingleExtension(const ZeString& name) const
{
    const ZeString single = ZeGetSingleExtension(&currentFilter);
    if (!single.IsEmpty() && ExtensionOf(name).EqualsNoCase(single))
        return ze::detail::StripExtension(name);
    return name;
}

void ZeFileSelectorWindow::SetFileName(const ZeString& name, bool fixed)
{
    // Selects the entry without raising an event, so UpdateFileNameEdit does not run; the name
    // field is filled below instead. That also covers a name that is not in the list, such as a
    // new file to save.
    selector->list->SelectItemByName(name, false);
    m_nameFixed = fixed;
    // With the flag off, LoadState skips both the stored selector state and the stored file name,
    // so the caller's name stays.
    selector->flags.enableSaveState = !fixed;
    if (fileNameEdit)
    {
        fileNameEdit->SetText(WithoutSingleExtension(name));
        // The whole name is selected, so the first typed character replaces it.
        fileNameEdit->SetSelection(0, fileNameEdit->GetText().Length());
    }
}

void ZeFileSelectorWindow::SetPathAndFileName(const ZeString& path, const ZeString& name, bool fixed)
{
    // The folder goes first, because SetFileName looks the name up in the list of the folder then
    // shown. If the folder does not exist, the name is still set, against the folder that was
    // already open.
    SetPath(path, fixed);
    SetFileName(name, fixed);
}

void ZeFileSelectorWindow::SetRelativeFilePath(const ZeString& relativePath, bool fixed)
{
    // "img/a.png" is split into the folder "img" and the name "a.png".
    SetPathAndFileName(ZeFile::GetDirectory(relativePath), ZeFile::GetFileName(relativePath), fixed);
}

void ZeFileSelectorWindow::SetFullFilePath(const ZeString& fullPath, bool fixed)
{
    const ZeString base = selector->tree->GetRootPath();
    // With the base "/data", "/data/img/a.png" becomes "img/a.png". Without a base the full path
    // is passed on as it is.
    SetRelativeFilePath(base.IsEmpty() ? fullPath : ZeFile::MakeRelativePath(fullPath, base), fixed);
}

// Unlike SetPathAndFileName, this leaves the fixed marks alone, does not check that the folder
// exists, and lets the caller choose whether the tree and the list report the change.
void ZeFileSelectorWindow::SelectFile(const ZeString& relativePath, bool notify)
{
    selector->tree->SelectRelativePath(ZeFile::GetDirectory(relativePath), notify);
    // The list is read again for the new folder with no file selected. The selection then happens
    // in SelectItemByName below, which honours notify.
    selector->Refresh(ZeString());
    UpdatePathEdit();
    const ZeString name = ZeFile::GetFileName(relativePath);
    selector->list->SelectItemByName(name, notify);
    if (fileNameEdit)
    {
        fileNameEdit->SetText(WithoutSingleExtension(name));
        fileNameEdit->SetSelection(0, fileNameEdit->GetText().Length());
    }
}

void ZeFileSelectorWindow::SelectFileInRoot(const ZeString& fullPath, bool notify)
{
    const ZeString base = selector->tree->GetRootPath();
    SelectFile(base.IsEmpty() ? fullPath : ZeFile::MakeRelativePath(fullPath, base), notify);
}

void ZeFileSelectorWindow::UpdateFileNameEdit()
{
    if (!fileNameEdit)
        return;
    const ZeString name = selector->list->GetSelectedFileName();
    // With nothing selected in the list, a name the user has typed is kept.
    if (name.IsEmpty())
        return;
    fileNameEdit->SetText(WithoutSingleExtension(name));
    fileNameEdit->SetSelection(0, fileNameEdit->GetText().Length());
}

void ZeFileSelectorWindow::OnFileChosen()
{
    // FileChosen is posted, so this runs later than the click. The item is looked up now, and
    // there may be none.
    const auto* item = static_cast<ZeFileListItem*>(selector->list->GetItem(selector->list->GetSelection()));
    if (!item)
        return;
    if (item->IsFolder())
    {
        // A chosen folder is opened and the window stays: in "img", choosing "old" goes to
        // "img/old".
        SetPath(ZeFile::CombinePath(selector->GetCurrentRelativeFolder(), item->fileName), false);
        return;
    }
    // The name field must hold the chosen file before ConfirmAndAccept, because in save mode
    // GetFullPath builds the path from that field.
    UpdateFileNameEdit();
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
    fileActivated.Post(args);
    // With kKeepOpenOnChoice the listeners are told of the choice and the window stays open.
    if (!(windowFlags & kKeepOpenOnChoice))
        ConfirmAndAccept(1);
}

ZeString ZeFileSelectorWindow::GetFileName() const
{
    // A name from the list is already complete, so no extension is added.
    if (!fileNameEdit)
        return selector->list->GetSelectedFileName();
    ZeString name = fileNameEdit->GetText();
    name.Trim();
    const ZeString single = ZeGetSingleExtension(&currentFilter);
    // A name typed with the group's extension keeps it once: "abc.png" stays "abc.png".
    if (!single.IsEmpty() && !name.IsEmpty() && !ExtensionOf(name).EqualsNoCase(single))
        name.AppendChar(u'.').Append(single);
    return name;
}

// Gives the file that the name and the shown folder stand for, or an empty string when they name
// none. It does not check that the file exists; OnOkClicked and GetChosenFiles do.
ZeString ZeFileSelectorWindow::GetFullPath() const
{
    const ZeString name = GetFileName();
    // A typed absolute path ("/home/me/x.zecustomgui", or "~/x.zecustomgui" under the home folder)
    // names the file itself, whichever folder is shown (also the computer view).
    if (name.Length() > 1 && name[0] == u'/')
        return ZeFile::ResolvePath(name);
    // "~/x.png" is cut after its first two characters and joined to the user's home folder. A bare
    // "~/" is too short for this branch.
    if (name.Length() > 2 && name[0] == u'~' && name[1] == u'/')
        return ZeFile::ResolvePath(
            ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::UserProfile), name.Mid(2, name.Length())));
    const ZeString folder = selector->GetCurrentFolder();
    // The computer view holds no files: a name typed there has no folder, and joined to nothing it
    // would name a file in whatever folder the process happens to run in.
    if (name.IsEmpty() || folder.IsEmpty())
        return ZeString();
    return ZeFile::CombinePath(folder, name);
}

void ZeFileSelectorWindow::AllowMultipleFiles()
{
    // Both flags are needed: the window's flag switches OnOkClicked, GetChosenFiles and
    // ConfirmAndAccept to several files, while the list's flag lets the user mark them. Call this
    // before RunDialog.
    windowFlags |= kMultipleFiles;
    selector->list->listFlags |= ZeListControl::kMultiSelect;
}

// Appends to the array without clearing it. Folders are left out, and when loading so are paths
// that do not exist; a file to be saved may be new.
void ZeFileSelectorWindow::GetChosenFiles(ZeArray<ZeString>& out) const
{
    const bool saveMode = (windowFlags & kSaveMode) != 0;
    if (!(windowFlags & kMultipleFiles))
    {
        const ZeString path = GetFullPath();
        if (!path.IsEmpty() && !ZeFile::DirectoryExists(path, true) && (saveMode || ZeFile::Exists(path, true)))
            out.Add(path);
        return;
    }
    // The computer view lists no files, so nothing marked there names one.
    if (selector->GetCurrentFolder().IsEmpty())
        return;
    ZeArray<ZeString> marked;
    selector->GetSelectedFiles(marked);
    // The caller's array may already hold paths, so the test for "nothing marked" compares against
    // this count and not against zero.
    const int32_t before = out.Count();
    for (const ZeString& path : marked)
        if (!ZeFile::DirectoryExists(path, true) && (saveMode || ZeFile::Exists(path, true)))
            out.Add(path);
    // Saving under a typed name that no listed file has yet.
    if (saveMode && out.Count() == before)
    {
        const ZeString path = GetFullPath();
        if (!path.IsEmpty() && !ZeFile::DirectoryExists(path, true))
            out.Add(path);
    }
}

// [SECTION] Accepting

void ZeFileSelectorWindow::OnOkClicked()
{
    // Tests the choice with GetChosenFiles, the method that ZeSelectFiles calls for its result
    // after the run. An empty choice shows a message and leaves the window open.
    if (windowFlags & kMultipleFiles)
    {
        ZeArray<ZeString> chosen;
        GetChosenFiles(chosen);
        if (!chosen.IsEmpty())
        {
            FireChangeEvent();
            ConfirmAndAccept(1);
            return;
        }
        ShowInformationBox(this, ZeContentPtr(Text("You have to select a file."), 24), ZeString());
        return;
    }
    const ZeString path = GetFullPath();
    const bool saveMode = (windowFlags & kSaveMode) != 0;
    // The same conditions as for a single file in GetChosenFiles: not a folder, and existing
    // unless a file is being saved.
    if (!path.IsEmpty() && (saveMode || ZeFile::Exists(path, true)) && !ZeFile::DirectoryExists(path, true))
    {
        // The change event is raised while the window is still open, before the overwrite question
        // and the end of the modal run.
        FireChangeEvent();
        ConfirmAndAccept(1);
        return;
    }
    ShowInformationBox(this, ZeContentPtr(Text("You have to select a file."), 24), ZeString());
}

void ZeFileSelectorWindow::ConfirmAndAccept(int32_t result)
{
    // The question is asked for result 1 when saving; any other result ends the window straight
    // away.
    if (result == 1 && (windowFlags & kSaveMode) && (windowFlags & kAskOverwrite))
    {
        ZeString path = GetFullPath();
        if (windowFlags & kMultipleFiles)
        {
            // Several marked files: asked once when any of them would be rewritten.
            ZeArray<ZeString> chosen;
            GetChosenFiles(chosen);
            // In this branch the path merely signals that at least one chosen file exists. If
            // several do, the last one stays in it, and the question for a multi-select list names
            // no file.
            path = ZeString();
            for (const ZeString& file : chosen)
                if (ZeFile::Exists(file, true))
                    path = file;
        }
        if (!path.IsEmpty() && ZeFile::Exists(path, true))
        {
            // The single-file question is STML markup, so the path is escaped; a "<" in a file
            // name would otherwise be read as the start of a tag.
            const ZeString text =
                selector->list->IsMultiSelect()
                    ? Text("Are you sure you want to rewrite selected files?")
                    : ZeString(
                          ZeFormatter("Are you sure you want to rewrite the file?<p><p singleline=1><cred>{0}</cred>")
                              .AddString(ze::detail::EscapeSTML(path)));
            // Declining returns before EndModal, so the window stays open and another name can be
            // chosen.
            if (!AskQuestion(this, ze::detail::STMLContent(text), false, ZeString()))
                return;
        }
    }
    EndModal(result);
}

int32_t ZeFileSelectorWindow::RunDialog()
{
    ze::detail::PlaceDialogWindow(*this);
    // Cleared before the hook runs, so that a value other than 0 after the call means the hook has
    // given a result, not that one is left from an earlier run.
    modalResult = 0;
    if (const auto& shown = ZeGetFileSelectorWindowHooks().windowShown)
    {
        // Shown first: only a shown window places its controls, and the hook works them.
        ShowWindow();
        // If the hook leaves the result at 0, the dialog goes on to the normal modal run.
        shown(this);
        // A result given before the run (a test answering for the user) ends the window at once.
        if (modalResult != 0)
        {
            flags.shown = false;
            HideWindow();
            return modalResult;
        }
    }
    return RunModal();
}

// [SECTION] Filters

ZeString ZeFileSelectorWindow::GetFilterCaption(int32_t index) const
{
    // A missing filter list or an index outside the groups gives an empty caption.
    if (!filters || index < 0 || index >= filters->GetGroupCount())
        return ZeString();
    const auto& group = filters->GetGroup(index);
    if (group.extensions.IsEmpty())
        return group.name;
    // A group "Images" with png and jpg reads "Images (png;jpg)"; a group without extensions shows
    // its name alone.
    return ZeFormatter("{0} ({1})").AddString(group.name).AddString(JoinExtensions(group));
}

void ZeFileSelectorWindow::SetFilterIndex(int32_t index)
{
    // An index outside the groups is ignored here, while ApplyFilter clamps whatever filterIndex
    // holds.
    if (!filters || index < 0 || index >= filters->GetGroupCount())
        return;
    filterIndex = index;
    ApplyFilter();
}

// Copies the current group into currentFilter, a list of that one group. The selector filters by
// it, and GetFileName and WithoutSingleExtension take the extension from it, so filterIndex must
// not change without a call to this method.
void ZeFileSelectorWindow::ApplyFilter()
{
    currentFilter.Clear();
    if (filters && filters->GetGroupCount() > 0)
    {
        // With 3 groups an index of 5 becomes 2. The group count is above zero here, so the upper
        // bound is not below the lower one, as std::clamp requires.
        filterIndex = std::clamp(filterIndex, 0, filters->GetGroupCount() - 1);
        const auto& group = filters->GetGroup(filterIndex);
        currentFilter.Add(group.name, JoinExtensions(group));
        selector->SetFilter(&currentFilter);
        if (filterButton)
        {
            filterButton->SetContent(ZeContentPtr(GetFilterCaption(filterIndex), 24));
            filterButton->SetVisible(true);
        }
    }
    else
    {
        // Passing null takes the filter off the selector; currentFilter was cleared above and
        // stays empty.
        selector->SetFilter(nullptr);
        if (filterButton)
            filterButton->SetVisible(false);
    }
}

void ZeFileSelectorWindow::ShowFilterMenu()
{
    if (!filters || filters->GetGroupCount() <= 1)
        return;
    // The previous menu, closed by now, goes before the new one opens.
    delete m_menu;
    m_menu = nullptr;
    // The menu is not freed here: m_menu keeps it until the next opening or the window's
    // destructor.
    auto* menu = new ZeMenu(this, ZeString::Borrow("Menu"));
    m_menu = menu;
    // Each item carries its group index as its code, which the handler below passes to
    // SetFilterIndex.
    for (int32_t i = 0; i < filters->GetGroupCount(); ++i)
        menu->AddMenuItem(GetFilterCaption(i), -1, i);
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args) { SetFilterIndex(static_cast<int32_t>(args.code)); });
    menu->ShowAtCursor();
}

// [SECTION] State

bool ZeFileSelectorWindow::SaveState(ZeXMLElement& element)
{
    // The selector and the custom panel are written by hand into their own sub-elements below, and
    // LoadState looks them up under the same names.
    ZeControl::SaveState(element);
    selector->SaveState(*element.FindOrAddSubItem(ZeString("Selector")));
    customPanel->SaveState(*element.FindOrAddSubItem(ZeString("Custom")));
    if (filters && filters->GetGroupCount() > 1)
        element.SetAttribute(ZeHashedString("filterindex"), ZeVariant(filterIndex));
    // The root is written under the same basePathEmpty test that LoadState uses when reading it;
    // otherwise the root given by the caller stands.
    if (selector->basePathEmpty)
        element.SetAttribute(ZeHashedString("RootPath"), ZeVariant(selector->tree->GetPath(nullptr)));
    element.SetAttribute(ZeHashedString("Path"), ZeVariant(selector->GetCurrentRelativeFolder()));
    // Stores the name with its extension and without a folder, which "Path" holds relative to the
    // root.
    element.SetAttribute(ZeHashedString("FileName"), ZeVariant(GetFileName()));
    return true;
}

// The order matters. The filter comes before the names, because it decides which extension is
// stripped or added; the root comes before the folder, which is relative to it; and the folder
// comes before the file name, which is looked up in that folder's list.
void ZeFileSelectorWindow::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    if (selector->flags.enableSaveState)
        if (ZeXMLElement* sub = element.FindSubItem(ZeString("Selector")))
            selector->LoadState(*sub);
    if (ZeXMLElement* sub = element.FindSubItem(ZeString("Custom")))
        customPanel->LoadState(*sub);
    if (filters && filters->GetGroupCount() > 1)
        if (const ZeXMLAttribute* a = element.FindAttribute(ZeHashedString("filterindex")))
        {
            // A stored index outside the groups is ignored: the current group stays.
            const int32_t index = a->GetValue().ToString().ToInt();
            if (index >= 0 && index < filters->GetGroupCount())
            {
                filterIndex = index;
                ApplyFilter();
            }
        }
    // Reading the selector's state or changing the filter may have altered the list, so the entry
    // matching the name field is selected again, without an event.
    if (fileNameEdit && !m_nameFixed)
        selector->list->SelectItemByName(GetFileName(), false);
    if (pathEdit->flags.enableSaveState && !m_pathFixed)
    {
        if (selector->basePathEmpty)
            if (const ZeXMLAttribute* a = element.FindAttribute(ZeHashedString("RootPath")))
            {
                const ZeString rootPath = a->GetValue().ToString();
                // The root is set again only when it differs from the current one, ignoring case.
                if (!rootPath.EqualsNoCase(selector->tree->GetPath(nullptr)))
                    selector->SetBasePath(rootPath, true);
            }
        if (const ZeXMLAttribute* a = element.FindAttribute(ZeHashedString("Path")))
            SetPath(a->GetValue().ToString(), false);
    }
    // SetFileName clears the save flag for a fixed name, so a name given by the caller is not
    // overwritten by the stored one.
    if (selector->flags.enableSaveState && !m_nameFixed)
        if (const ZeXMLAttribute* a = element.FindAttribute(ZeHashedString("FileName")))
            SetFileName(a->GetValue().ToString(), false);
}

// [SECTION] Helpers

bool ZeSelectFile(ZeControl* owner, const ZeString& name, bool saveMode, const ZeString& title,
                  const ZeFileTypeFilterList* filters, const ZeString& startPath, ZeString& path)
{
    ZeNormalCursorGuard normalCursor;
    ZeFileSelectorWindow window(owner, name, saveMode, title, filters, startPath, kLoadOptions);
    // A path passed in becomes the starting choice. It is marked as fixed, so a stored folder or
    // file name does not replace it.
    if (!path.IsEmpty())
        window.SetFullFilePath(path, true);
    // When the user does not accept, the caller's path keeps its old value.
    if (window.RunDialog() != 1)
        return false;
    path = window.GetFullPath();
    return !path.IsEmpty();
}

bool ZeSelectFiles(ZeControl* owner, const ZeString& name, bool saveMode, const ZeString& title,
                   const ZeFileTypeFilterList* filters, const ZeString& startPath, ZeArray<ZeString>& paths)
{
    ZeNormalCursorGuard normalCursor;
    ZeFileSelectorWindow window(owner, name, saveMode, title, filters, startPath, kLoadOptions);
    // Must come before RunDialog, since it sets up how files are marked and accepted.
    window.AllowMultipleFiles();
    // Cleared before the run, so a cancelled dialog leaves the array empty, unlike ZeSelectFile,
    // which keeps the old path.
    paths.Clear();
    if (window.RunDialog() != 1)
        return false;
    window.GetChosenFiles(paths);
    return !paths.IsEmpty();
}

namespace
{
// Picks a file and hands its path to the loader; a loading error is shown and answers false.
bool SelectAndLoad(ZeControl* owner, const ZeString& name, const ZeString& title, const ZeFileTypeFilterList& filters,
                   ZeString* outPath, const ZeString& startPath, const std::function<void(const ZeString&)>& load)
{
    // Starts empty, so ZeSelectFile fixes no starting file and a stored folder and name can apply.
    ZeString path;
    if (!ZeSelectFile(owner, name, false, title, &filters, startPath, path))
        return false;
    // Set before loading, so the caller also learns the path of a file that failed to load.
    if (outPath)
        *outPath = path;
    try
    {
        load(path);
        return true;
    }
    catch (const ZeException&)
    {
        ShowErrorBox(owner, ZeContentPtr(ZeFormatter("Error loading file \"{0}\".").AddString(path), 24), ZeString());
        return false;
    }
}
} // namespace

bool SelectAndLoadImage(ZeControl* owner, ZeBitmap& bitmap, const ZeString& title, const ZeString& name,
                        ZeString* outPath, const ZeString& startPath)
{
    // An empty name or title is replaced by a default. The name becomes part of the window's id,
    // here "File_LoadImage".
    return SelectAndLoad(owner, name.IsEmpty() ? Text("LoadImage") : name, title.IsEmpty() ? Text("Load image") : title,
                         ZeFileTypeFilterList::ImageFiles(), outPath, startPath,
                         [&bitmap](const ZeString& path) { bitmap.Load(path); });
}

bool SelectAndLoadAudio(ZeControl* owner, ZeSampleBuffer& buffer, const ZeString& title, const ZeString& name,
                        ZeString* outPath, const ZeString& startPath)
{
    return SelectAndLoad(owner, name.IsEmpty() ? Text("LoadAudio") : name,
                         title.IsEmpty() ? Text("Load audio file") : title, ZeFileTypeFilterList::AudioFiles(), outPath,
                         startPath,
                         [&buffer](const ZeString& path)
                         {
                             buffer.LoadFile(path);
                             // Names the buffer after the full path; this is skipped when LoadFile
                             // throws.
                             buffer.SetName(path);
                         });
}

bool LoadMicroTuningFromDialog(ZeMicroTuning& tuning, ZeControl* parent)
{
    ZeFileTypeFilterList filters;
    filters.Add(ZeString("Micro-tuning file"), ZeString("tun"));
    ZeString path;
    {
        ZeNormalCursorGuard normalCursor;
        ZeFileSelectorWindow window(parent, ZeString("MicroTuning"), false, ZeString("Load a micro-tuning file"),
                                    &filters, ZeString(), kLoadOptions);
        // The window opens in the machine-wide tuning folder and may browse anywhere from there.
        window.SetPath(ZeFile::CombinePath(ZeModule::GetDataPath_Global(ZeString("Data")), ZeString("Tuning")), false);
        if (window.RunDialog() != 1)
            return false;
        path = window.GetFullPath();
    }
    if (path.IsEmpty())
        return false;
    try
    {
        tuning.Load(path);
        return true;
    }
    catch (const ZeException& e)
    {
        // Shows the exception's own message, where SelectAndLoad shows a general text with the
        // path.
        ShowErrorBox(parent, ZeContentPtr(e.GetMessage(), 24), ZeString());
        return false;
    }
}

// The chosen path is both returned and written to out. Both are empty when the user cancels,
// whatever out held before.
ZeString ShowSystemFileDialog(ZeString& out, ZeControl* owner, bool save, const ZeString& title,
                              const ZeFileTypeFilterList* filters)
{
    // Used when the caller gives no filter list. It is declared outside the call, so it outlives
    // the window that points to it.
    ZeFileTypeFilterList allFiles;
    if (!filters)
        allFiles.Add(Text("All files"), ZeString());
    out = ZeString();
    ZeString path;
    if (ZeSelectFile(owner, Text("SystemFileDialog"), save, title, filters ? filters : &allFiles, ZeString(), path))
        out = path;
    return out;
}

// [SECTION] Layout words

void ZeRegisterFileDialogs()
{
    // Makes these controls available by name in layouts. For "fileselector" the constructor taking
    // just a parent serves: no base path, no filter, options 62.
    ZeControlFactory& factory = ZeControlFactory::Get();
    factory.RegisterControl<ZeDirectoryTree>("directorytree");
    factory.RegisterControl<ZeFileListBox>("filelistbox");
    factory.RegisterControl<ZeFileSelector>("fileselector");
    // Connects ZeMicroTuning to the dialog through a function pointer, so this must have run
    // before the tuning code uses that pointer.
    ZeMicroTuning::s_loadFromDialog = &LoadMicroTuningFromDialog;
}
