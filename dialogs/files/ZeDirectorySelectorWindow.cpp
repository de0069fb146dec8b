// ZeDirectorySelectorWindow and the path controls: ZePathSelector, ZeFilePathSelector, ZeFileNameField.
#include "dialogs/files/ZeDirectorySelectorWindow.h"

#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileFinder.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/files/ZeDirectoryButtons.h"
#include "dialogs/files/ZeDirectoryTree.h"
#include "dialogs/files/ZeFileDialogs_Internal.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"

namespace
{
// Both file controls below open their file selector window with these same options.
constexpr uint16_t kSelectorOptions = 62;

ZeContentPtr Icon(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, icon);
    return content;
}

// The path line of the three controls: a full-width edit with its keyboard button whose changes
// become the panel's.
ZeEdit* MakePathEdit(ZePanel* panel, bool readOnly)
{
    auto* edit = new ZeEdit(panel, ZeString::Borrow("path"), ZeString(), true);
    edit->flags.useParentHelp = true;
    // File names are case-sensitive: the path shows as it is spelled, whatever the style's capitals.
    edit->flags.captionTextOption = false;
    if (readOnly)
        edit->SetReadOnly(true);
    panel->SetOverlayControl(edit);
    ZeControl::ForwardChangeEvent(panel, edit);
    return edit;
}

// Puts an icon button in a new side layout of its own on the panel. With a minimalWidth of 0 the
// button keeps the minimum width it was built with.
ZeButton* MakeSideButton(ZePanel* panel, const ZeString& id, int32_t icon, int32_t minimalWidth)
{
    auto* button = new ZeButton(panel, id, Icon(icon));
    button->flags.useParentHelp = true;
    button->layoutRatio.x = 0;
    if (minimalWidth > 0)
        button->minimalClientSize.width = minimalWidth;
    (new ZeSideLayout(panel, 1))->AddControl(button);
    return button;
}

// Setting the edit's text from code raises no change event, so methods that change a path for the
// user call this after the new text is in place.
void PostChange(ZeControl* control)
{
    ZeControlEventArgs args;
    args.control = control;
    control->ChangeEvent.Post(args);
}

// The path made relative to the folder when it is the folder or lies in it (ignoring case).
bool MakeRelativeIfInside(ZeString& path, const ZeString& folder)
{
    // An empty folder means that no base is set. The answer false leaves the path as it was, so
    // the caller can try another folder. With the folder /data, /data/maps/a.png becomes
    // maps/a.png.
    if (folder.IsEmpty() || !ZeIsSameOrBelowPath(path, folder))
        return false;
    path = ZeFile::MakeRelativePath(path, folder);
    return true;
}

// A full path: the edit holds one when the file chosen lay outside both base folders, and a base
// folder put in front of it would name a file that does not exist.
bool IsFullPath(const ZeString& path)
{
    // An empty path counts as not full; callers that must not put a folder in front of an empty
    // path test for that themselves.
    return !path.IsEmpty() && path[0] == u'/';
}
} // namespace

// One set of hooks serves the whole program and is built on first use. A hook stays in force for
// later windows until it is replaced.
ZeDirectorySelectorHooks& ZeGetDirectorySelectorHooks() noexcept
{
    static ZeDirectorySelectorHooks s_hooks;
    return s_hooks;
}

// [SECTION] Directory selector window

ZeDirectorySelectorWindow::ZeDirectorySelectorWindow(ZeControl* owner, const ZeString& name, const ZeString& title,
                                                     const ZeString& rootPath, bool withButtons)
    : ZeControl(ze::detail::DialogRootFor(owner), ZeString::Borrow("Directory_").Append(name))
{
    // Without an owner the module stays as the base constructor left it.
    if (owner)
        module = owner->module;
    controlType = 2;
    InitializeAsWindow(owner, title);
    if (withButtons)
        ZeControlBuilder::AddOkCancelButtons(this, 0, nullptr, ZeContentPtr(), ZeContentPtr());
    customPanel = new ZePanel(this, ZeString::Borrow("custom"), false);
    customPanel->layoutRatio.y = 0;
    (new ZeSideLayout(this, 3))->AddControl(customPanel);
    // Lists folders without files and loads icons, which also makes the nodes read their
    // ".dirsettings".
    tree = new ZeDirectoryTree(this, ZeString::Borrow("tree"), rootPath, false, true);
    tree->minimalClientSize = ZeSize{300, 300};
    // An empty rootPath makes this a tree over the whole computer, so the quick places are added
    // as well.
    AddDirectoryButtons(tree, nullptr, false);
    SetOverlayControl(tree);
}

ZeDirectorySelectorWindow::~ZeDirectorySelectorWindow() = default;

ZeString ZeDirectorySelectorWindow::GetSelectedPath() const
{
    // With no current folder the null node makes GetPath fall back to the root. For a tree over
    // the computer that is the empty string.
    return tree->GetPath(tree->GetCurrent());
}

int32_t ZeDirectorySelectorWindow::RunDialog()
{
    ze::detail::PlaceDialogWindow(*this);
    // Clears the result of an earlier run, so that the check after the hook sees just what the
    // hook did.
    modalResult = 0;
    if (const auto& shown = ZeGetDirectorySelectorHooks().windowShown)
    {
        // Shown first: only a shown window places its controls, and the hook works them.
        ShowWindow();
        shown(this);
        // The hook can finish the dialog by setting modalResult. The window is then hidden here
        // and the modal loop never starts.
        if (modalResult != 0)
        {
            flags.shown = false;
            HideWindow();
            return modalResult;
        }
    }
    return RunModal();
}

bool ZeDirectorySelectorWindow::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    // A null node stands for the root. Both paths are stored in full; LoadState makes "Path"
    // relative to the root again through SelectPath.
    element.SetAttribute(ZeHashedString("Root"), ZeVariant(tree->GetPath(nullptr)));
    element.SetAttribute(ZeHashedString("Path"), ZeVariant(GetSelectedPath()));
    return true;
}

void ZeDirectorySelectorWindow::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    // With the flag off the stored folder is ignored. ZePathSelector relies on this so that a
    // remembered folder cannot replace the one in its edit line.
    if (!tree->flags.enableSaveState)
        return;
    // The root has to come first: SetRootPath drops the selection, and SelectPath works relative
    // to the root in force.
    if (const ZeXMLAttribute* a = element.FindAttribute(ZeHashedString("Root")))
        tree->SetRootPath(a->GetValue().ToString(), false, true);
    if (const ZeXMLAttribute* a = element.FindAttribute(ZeHashedString("Path")))
    {
        tree->SelectPath(a->GetValue().ToString(), false);
        // The stored folder is applied once. Later loads return at the check above and keep the
        // folder the user has reached since.
        tree->flags.enableSaveState = false;
    }
}

// [SECTION] Path selector

ZePathSelector::ZePathSelector(ZeControl* parent, const ZeString& id, const ZeString& root)
    : ZePanel(parent, id, false)
    , rootPath(root)
{
    edit = MakePathEdit(this, false);
    selectButton = MakeSideButton(this, ZeString::Borrow("select"), kZeIconSearch, 50);
    selectButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSelectClicked(); });
}

ZePathSelector::~ZePathSelector() = default;

ZeString ZePathSelector::GetPath() const
{
    return edit->GetText();
}

void ZePathSelector::SetPath(const ZeString& text)
{
    edit->SetText(text);
}

void ZePathSelector::ShowPath(const ZeString& fullPath)
{
    // With the root /work, the folder /work/maps shows as maps.
    edit->SetText(rootPath.IsEmpty() ? fullPath : ZeFile::MakeRelativePath(fullPath, rootPath));
}

void ZePathSelector::ApplyChosenPath(const ZeString& fullPath)
{
    // Taken before ShowPath overwrites the line; the comparison below needs the old text.
    const ZeString previous = edit->GetText();
    ShowPath(fullPath);
    const ZeString text = edit->GetText();
    // A difference in letter case alone posts nothing, while a different length counts as a change
    // whatever the caseless comparison answers. Choosing Maps over maps updates the line silently.
    if (!text.EqualsNoCase(previous) || text.Length() != previous.Length())
        PostChange(this);
}

void ZePathSelector::OnSelectClicked()
{
    ZeDirectorySelectorWindow window(this, id, ZeString("Select path"), rootPath, true);
    // Turned off before the folder is selected, so that ZeDirectorySelectorWindow::LoadState
    // leaves the tree alone.
    window.tree->flags.enableSaveState = false;
    const ZeString current = edit->GetText();
    // SelectPath expects a full path, so a relative text gets the root in front first. If the
    // folder no longer exists, the deepest part of the path that does is selected.
    window.tree->SelectPath(rootPath.IsEmpty() ? current : ZeFile::CombinePath(rootPath, current), false);
    window.tree->flags.enableSaveState = false;
    // The result 1 accepts the choice; with any other result the line stays as it is.
    if (window.RunDialog() == 1)
        ApplyChosenPath(window.GetSelectedPath());
}

void ZePathSelector::LoadState(ZeXMLElement& element)
{
    ZePanel::LoadState(element);
    // Owners that follow the path hear of the restored one at once.
    StateEvent.ExecuteImmediately(ZeControlEventArgs{0, this, {}});
}

// [SECTION] File path selector

ZeFilePathSelector::ZeFilePathSelector(ZeControl* parent, const ZeString& id, bool saveMode_, const ZeString& title_,
                                       const ZeFileTypeFilterList* filters_, const ZeString& baseFolder_)
    : ZePanel(parent, id, false)
    , filters(filters_)
    , saveMode(saveMode_)
    , title(title_)
    , baseFolder(baseFolder_)
{
    // The filter list is kept as a pointer, not copied. It must live as long as this control,
    // which uses it for stepping and for the file window.
    edit = MakePathEdit(this, false);
    selectButton = MakeSideButton(this, ZeString(), kZeIconSearch, 50);
    selectButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSelectClicked(); });
}

ZeFilePathSelector::~ZeFilePathSelector() = default;

ZeString ZeFilePathSelector::GetPath() const
{
    return edit->GetText();
}

void ZeFilePathSelector::AddStepButtons()
{
    // Each call adds another pair of buttons, so an owner that wants them calls this once.
    ZeButton* left = MakeSideButton(this, ZeString(), kZeIconLeft, 0);
    left->SetHelp(
        ZeString("<name><img icon=left> Left</name> button selects the next usable file in the same folder."));
    left->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Step(-1); });
    ZeButton* right = MakeSideButton(this, ZeString(), kZeIconRight, 0);
    right->SetHelp(
        ZeString("<name><img icon=right> Right</name> button selects the next usable file in the same folder."));
    right->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { Step(1); });
}

void ZeFilePathSelector::Step(int32_t step)
{
    ZeString path = edit->GetText();
    // A relative text is taken to lie under the second base folder. An empty or full one is used
    // as it stands.
    if (!secondBaseFolder.IsEmpty() && !path.IsEmpty() && !IsFullPath(path))
        path = ZeFile::CombinePath(secondBaseFolder, path);
    // Searches from the end for the last separator of either kind. In /maps/a.png it is at index
    // 5, so the name is the 11 - 5 - 1 = 5 characters from index 6, a.png. Without a separator cut
    // stays -1 and the whole text is the name.
    int32_t cut = -1;
    for (int32_t i = path.Length() - 1; i >= 0 && cut < 0; --i)
        if (path[i] == u'\\' || path[i] == u'/')
            cut = i;
    const ZeString name = cut < 0 ? path : path.Mid(cut + 1, path.Length() - cut - 1);
    const ZeString folder = ZeFile::GetDirectory(path);
    ZeArray<ZeString> files;
    ze::detail::ZeFileTypeAcceptor acceptor(filters);
    // The acceptor applies the filters while the folder is listed, so the positions below count
    // accepted files alone.
    ZeFile::GetFileList(false, true, folder, folder, false, files, &acceptor, nullptr);
    const int32_t count = files.Count();
    // With fewer than two files there is no neighbour: the line stays and no event is posted.
    if (count < 2)
        return;
    int32_t index = -1;
    for (int32_t i = 0; i < count && index < 0; ++i)
        if (files[i].EqualsNoCase(name))
            index = i;
    // A file that is gone or does not pass the filters has no position to step from, so nothing
    // changes.
    if (index < 0)
        return;
    // In C++ the remainder of a negative number is negative or zero, so count is added before the
    // second remainder. With 3 files, -1 from index 0 gives (-1 + 3) % 3 = 2, and +1 from index 2
    // gives 0.
    ZeString chosen = ZeFile::CombinePath(folder, files[((index + step) % count + count) % count]);
    // The answer is not needed: a file outside the second base folder simply stays a full path.
    MakeRelativeIfInside(chosen, secondBaseFolder);
    edit->SetText(chosen);
    PostChange(this);
}

void ZeFilePathSelector::ApplyChosenPath(const ZeString& fullPath)
{
    ZeString shown = fullPath;
    // The second base folder takes precedence, and the base folder is tried when the path is not
    // in it. A path outside both stays full, which IsFullPath recognises later.
    if (!MakeRelativeIfInside(shown, secondBaseFolder))
        MakeRelativeIfInside(shown, baseFolder);
    edit->SetText(shown);
    // Posted even if the text is the same as before, unlike in ZePathSelector.
    PostChange(this);
}

void ZeFilePathSelector::OnSelectClicked()
{
    ZeString path = edit->GetText();
    if (!baseFolder.IsEmpty() && !IsFullPath(path))
        path = ZeFile::CombinePath(baseFolder, path);
    if (!secondBaseFolder.IsEmpty() && !path.IsEmpty() && !IsFullPath(path))
        path = ZeFile::CombinePath(secondBaseFolder, path);
    ZeFileSelectorWindow window(this, id, saveMode, title, filters, baseFolder, kSelectorOptions);
    const ZeString root = window.selector->tree->GetRootPath();
    // The path is made relative to the root the window's tree reports, not to baseFolder. An empty
    // root takes it unchanged.
    window.SetRelativeFilePath(root.IsEmpty() ? path : ZeFile::MakeRelativePath(path, root), true);
    if (window.RunDialog() == 1)
        ApplyChosenPath(window.GetFullPath());
}

void ZeFilePathSelector::LoadState(ZeXMLElement& element)
{
    ZePanel::LoadState(element);
    // Owners that follow the path hear of the restored one at once.
    StateEvent.ExecuteImmediately(ZeControlEventArgs{0, this, {}});
}

// [SECTION] File name field

ZeFileNameField::ZeFileNameField(ZeControl* parent, const ZeString& id, bool saveMode_, const ZeString& title_,
                                 const ZeFileTypeFilterList* filters_, bool withClear, const ZeString& startFolder_)
    : ZePanel(parent, id, false)
    , filters(filters_)
    , saveMode(saveMode_)
    , title(title_)
    , startFolder(startFolder_)
{
    // Dropped files arrive through AcceptFiles.
    SetAcceptsDroppedFiles(true);
    // Read-only, because the line shows just the file name and typed text could not supply the
    // folder.
    edit = MakePathEdit(this, true);
    if (withClear)
    {
        ZeButton* clear = MakeSideButton(this, ZeString::Borrow("Clear"), kZeIconDelete, 0);
        clear->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { SetPath(ZeString(), true); });
    }
    ZeButton* search = MakeSideButton(this, ZeString::Borrow("Search"), kZeIconSearch, 50);
    search->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSearchClicked(); });
}

ZeFileNameField::~ZeFileNameField() = default;

void ZeFileNameField::SetPath(const ZeString& fullPath, bool notify)
{
    // Stored first, because Actualise derives the shown text from it. The event comes last, so
    // listeners find the new path in place.
    path = fullPath;
    Actualise();
    if (notify)
        PostChange(this);
}

void ZeFileNameField::Actualise()
{
    Invalidate();
    // The folder part is lost here, so the full path must be taken from the path member, never
    // from the edit.
    edit->SetText(ZeFile::GetFileName(path));
}

void ZeFileNameField::OnSearchClicked()
{
    ZeFileSelectorWindow window(this, id, saveMode, title, filters, startFolder, kSelectorOptions);
    // A stored path preselects its file; without one the window keeps the start it was given with
    // startFolder.
    if (!path.IsEmpty())
        window.SetFullFilePath(path, true);
    if (window.RunDialog() == 1)
        SetPath(window.GetFullPath(), true);
}

bool ZeFileNameField::AcceptFiles(const ZeArray<ZeString>& paths)
{
    if (paths.IsEmpty())
        return false;
    // Of several dropped files the first one is taken. This counts as a user's change, so it is
    // announced.
    SetPath(paths[0], true);
    return true;
}

bool ZeFileNameField::SaveState(ZeXMLElement& element)
{
    ZePanel::SaveState(element);
    // Saves the full path, since the edit's own text holds the file name alone.
    element.SetAttribute(ZeHashedString("Path"), ZeVariant(path));
    return true;
}

void ZeFileNameField::LoadState(ZeXMLElement& element)
{
    ZePanel::LoadState(element);
    const ZeXMLAttribute* a = element.FindAttribute(ZeHashedString("Path"));
    // Assigned directly instead of through SetPath: a restored path is announced by StateEvent and
    // not by a change event.
    path = a ? a->GetValue().ToString() : ZeString();
    Actualise();
    StateEvent.ExecuteImmediately(ZeControlEventArgs{0, this, {}});
}
