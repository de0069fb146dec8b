// ZeFileSelector: the tree and list pair, path changes, the filter and dropped files.
#include "dialogs/files/ZeFileSelector.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeSplitter.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "dialogs/files/ZeDirectoryButtons.h"
#include "dialogs/files/ZeDirectoryTree.h"
#include "dialogs/files/ZeFileDialogs_Internal.h"
#include "dialogs/files/ZeFileListBox.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

namespace
{
ZeControlEventArgs ArgsOf(ZeControl* control)
{
    ZeControlEventArgs args;
    args.control = control;
    return args;
}

} // namespace

ZeFileSelector::ZeFileSelector(ZeControl* parent, const ZeString& id, const ZeString& basePath,
                               const ZeFileTypeFilterList* filter_, uint16_t options_)
    : ZePanel(parent, id, false)
    , filter(filter_)
    , options(options_)
    , basePathEmpty(basePath.IsEmpty())
{
    controlType = 0;
    SetAcceptsDroppedFiles(true);
    const bool noTree = (options & 0x40) != 0;
    ZeControl* host = this;
    if (!noTree)
    {
        splitter = new ZeSplitter(this, ZeString::Borrow("splitter"), false);
        splitter->SetGridSize(2, 1);
        SetOverlayControl(splitter);
        host = splitter;
    }
    tree = new ZeDirectoryTree(host, ZeString::Borrow("DirectoryTree"), basePath, false, (options & 0x08) != 0);
    if (options & 0x01)
        tree->SetCaption(ZeString::Borrow("Directory tree"), 1);
    tree->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnDirectorySelected(); });
    if (options & 0x02)
        AddDirectoryButtons(tree, nullptr, false);
    tree->minVisibleRows = 4;

    const bool oneExtension = !ZeGetSingleExtension(filter).IsEmpty();
    const bool icons = (options & 0x10) && !((options & 0x20) && oneExtension);
    list = new ZeFileListBox(host, ZeString::Borrow("FileList"), false, icons);
    if (options & 0x01)
        list->SetCaption(ZeString::Borrow("Available files"), 1);
    list->minVisibleRows = 4;
    list->DoubleClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnListDoubleClicked(); });
    list->ItemActivatedEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnListDoubleClicked(); });
    if (options & 0x04)
        ZeFileListBox::AddFileButtons(list, nullptr, false);
    list->SelectionChangedEvent.AddHandler(this,
                                           [this](ZeControlEventArgs& args)
                                           {
                                               FileClicked.ExecuteImmediately(args);
                                               ChangeEvent.Post(ArgsOf(this));
                                           });
    if (options & 0x80)
    {
        auto* row = new ZeSideLayout(list, 2);
        new ZeOccupyBorderLayout(list, 0, 5, 0, 0);
        const struct
        {
            const char* id;
            int32_t icon;
            int32_t step;
        } buttons[] = {
            {"Previous", kZeIconLeftTriangle, -1}, {"Random", kZeIconRandomize, 0}, {"Next", kZeIconRightTriangle, 1}};
        for (const auto& b : buttons)
        {
            ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, b.icon);
            auto* button = new ZeButton(list, ZeString::Borrow(b.id), content);
            const int32_t step = b.step;
            button->clickEvent.AddHandler(this, [this, step](ZeControlEventArgs&)
                                          { step == 0 ? RandomFile() : StepFile(step); });
            row->AddControl(button);
        }
    }
    if (noTree)
    {
        tree->SetVisible(false);
        SetOverlayControl(list);
    }
    else
    {
        splitter->SetCell(0, 0, tree);
        splitter->SetCell(1, 0, list);
    }
    if (!basePath.IsEmpty())
    {
        try
        {
            ZeFile::CreatePath(basePath);
        }
        catch (const ZeException&)
        {
            ZeString context("ZeFileSelector::ZeFileSelector create root path ");
            context.Append(basePath);
            ZeLogSystemException(context);
        }
    }
    Refresh(ZeString());
}

ZeFileSelector::~ZeFileSelector() = default;

void ZeFileSelector::OnDirectorySelected()
{
    Refresh(ZeString());
    ZeControlEventArgs args = ArgsOf(tree);
    DirectoryChanged.ExecuteImmediately(args);
    ChangeEvent.Post(ArgsOf(this));
}

void ZeFileSelector::OnListDoubleClicked()
{
    const auto* item = static_cast<ZeFileListItem*>(list->GetItem(list->GetSelection()));
    if (!item)
        return;
    if (item->IsFolder())
        OpenRelativeFolder(ZeFile::CombinePath(GetCurrentRelativeFolder(), item->fileName), ZeString());
    else
        PostFileChosen();
}

void ZeFileSelector::StepFile(int32_t step)
{
    const int32_t count = list->GetCount();
    if (count < 2)
        return;
    const int32_t current = list->GetItem(list->GetSelection()) ? list->GetSelection() : -1;
    list->SelectIndex(std::clamp(current + step, 0, count - 1), false);
    ChangeEvent.Post(ArgsOf(this));
    PostFileChosen();
}

void ZeFileSelector::RandomFile()
{
    const int32_t count = list->GetCount();
    if (count < 2)
        return;
    // The draw steps the framework's shared generator, seeded at start, so that the first "Random"
    // of a session does not always pick the same file.
    list->SelectIndex(static_cast<int32_t>(ZeRandom::Next() % static_cast<uint32_t>(count)), true);
    ChangeEvent.Post(ArgsOf(this));
    PostFileChosen();
}

void ZeFileSelector::PostFileChosen()
{
    // Posted, as the change event before it, so that listeners see the change first and a handler
    // that ends the window runs outside the list's own message handling.
    FileChosen.Post(ArgsOf(this));
}

ZeString ZeFileSelector::GetCurrentFolder() const
{
    return tree->GetPath(tree->GetCurrent());
}

ZeString ZeFileSelector::GetCurrentRelativeFolder() const
{
    return tree->GetRelativePathOf(tree->GetCurrent());
}

void ZeFileSelector::Refresh(const ZeString& fileName)
{
    const ZeString path = GetCurrentFolder();
    if (!path.IsEmpty() && ZeFile::DirectoryExists(path, true))
    {
        list->SetEnabled(true);
        try
        {
            list->SetDirectory(path, filter);
        }
        catch (const ZeException&)
        {
            list->SetDirectory(ZeString(), filter);
        }
        if (!fileName.IsEmpty())
            list->SelectItemByName(fileName, false);
    }
    else
    {
        list->SetEnabled(false);
        list->SetItems(ZeArray<ZeListItem*>(), true);
        list->folder = path;
        list->Actualise();
    }
}

void ZeFileSelector::OpenRelativeFolder(const ZeString& relativeFolder, const ZeString& fileName)
{
    if (!GetCurrentRelativeFolder().EqualsNoCase(relativeFolder) || !tree->GetCurrent())
    {
        tree->SelectRelativePath(relativeFolder, false);
        Refresh(fileName);
    }
    else
        list->SelectItemByName(fileName, false);
}

void ZeFileSelector::SetRelativeFilePath(const ZeString& relativePath)
{
    int32_t cut = -1;
    for (int32_t i = relativePath.Length() - 1; i >= 0 && cut < 0; --i)
        if (relativePath[i] == u'/')
            cut = i;
    if (cut < 0)
        OpenRelativeFolder(ZeString(), relativePath);
    else
        OpenRelativeFolder(relativePath.Mid(0, cut), relativePath.Mid(cut + 1, relativePath.Length() - cut - 1));
}

void ZeFileSelector::SetPath(const ZeString& path)
{
    ZeString folder = path;
    ZeString fileName;
    if (!ZeFile::DirectoryExists(path, true))
    {
        fileName = ZeFile::GetFileName(path);
        folder = ZeFile::GetDirectory(path);
    }
    const ZeString base = tree->GetRootPath();
    const ZeString relative = base.IsEmpty() ? folder : ZeFile::MakeRelativePath(folder, base);
    if (!relative.EqualsNoCase(GetCurrentRelativeFolder()) || !tree->GetCurrent())
    {
        if (ZeDirectoryTreeDynamic* node = tree->FindNode(relative, true))
            tree->RevealAndSelect(node, false);
        Refresh(fileName);
    }
    else
        list->SelectItemByName(fileName, false);
}

void ZeFileSelector::SetBasePath(const ZeString& path, bool labelWithPath)
{
    if (tree->GetRootPath().EqualsNoCase(path) && tree->GetRootPath().Length() == path.Length())
        return;
    tree->SetRootPath(path, false, labelWithPath);
    Refresh(ZeString());
}

void ZeFileSelector::SetFilter(const ZeFileTypeFilterList* newFilter)
{
    filter = newFilter;
    const ZeString name = list->GetSelectedFileName();
    Refresh(name);
}

void ZeFileSelector::GetSelectedFiles(ZeArray<ZeString>& out) const
{
    const ZeString folder = GetCurrentFolder();
    const int32_t before = out.Count();
    for (int32_t i = 0; i < list->GetCount(); ++i)
    {
        const auto* item = static_cast<ZeFileListItem*>(list->GetItem(i));
        if (item->IsSelected())
            out.Add(ZeFile::CombinePath(folder, item->fileName));
    }
    if (out.Count() == before && !list->GetSelectedFileName().IsEmpty())
        out.Add(ZeFile::CombinePath(folder, list->GetSelectedFileName()));
}

void ZeFileSelector::GetSelectedRelativeFiles(ZeArray<ZeString>& out) const
{
    const ZeString folder = GetCurrentRelativeFolder();
    ZeArray<ZeString> names;
    for (int32_t i = 0; i < list->GetCount(); ++i)
    {
        const auto* item = static_cast<ZeFileListItem*>(list->GetItem(i));
        if (item->IsSelected())
            names.Add(item->fileName);
    }
    if (names.IsEmpty() && !list->GetSelectedFileName().IsEmpty())
        names.Add(list->GetSelectedFileName());
    for (const ZeString& name : names)
        out.Add(folder.IsEmpty() ? name : ZeFile::CombinePath(folder, name));
}

void ZeFileSelector::SetMinimumRows(int32_t rows)
{
    tree->minVisibleRows = rows;
    list->minVisibleRows = rows;
}

void ZeFileSelector::SelectFile(const ZeString& fileName)
{
    list->SelectItemByName(fileName, false);
}

void ZeFileSelector::UpdateClipRect()
{
    ZePanel::UpdateClipRect();
    // A colour given to the selector after it was built reaches the two lists it is made of.
    tree->colorize = colorize;
    list->colorize = colorize;
}

bool ZeFileSelector::AcceptFiles(const ZeArray<ZeString>& paths)
{
    if (paths.IsEmpty() || !IsEnabledUpToRoot())
        return false;
    try
    {
        // A file from outside the base folder cannot be shown: refusing it keeps the list from
        // choosing whatever file it would select in its place.
        const ZeString base = tree->GetRootPath();
        if (!base.IsEmpty() && base != ZeString::Borrow("/") && !ZeIsSameOrBelowPath(paths[0], base))
            return false;
        SetPath(paths[0]);
        if (list->GetSelectedFileName().IsEmpty() ||
            !ZeFile::GetFileName(paths[0]).EqualsNoCase(list->GetSelectedFileName()))
            return false;
        ChangeEvent.Post(ArgsOf(this));
        PostFileChosen();
        return true;
    }
    catch (const ZeException&)
    {
        ZeLogSystemException("ZeFileSelector::AcceptFiles");
        return false;
    }
}

void ZeFileSelector::LoadState(ZeXMLElement& element)
{
    // Two passes: the tree restores its folder first and the list is filled for it; then the list
    // restores its selection among the items of that folder.
    const bool listTakesPart = list->flags.enableSaveState;
    list->flags.enableSaveState = false;
    ZePanel::LoadState(element);
    list->flags.enableSaveState = listTakesPart;
    Refresh(ZeString());
    const bool treeTakesPart = tree->flags.enableSaveState;
    tree->flags.enableSaveState = false;
    ZePanel::LoadState(element);
    tree->flags.enableSaveState = treeTakesPart;
}

void ZeFileSelector::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString("controlname"), ZeVariant(ZeString("File selector")));
    element.SetAttribute(
        ZeHashedString("control"),
        ZeVariant(ZeString("File selector contains a directory tree that you use to move across the file system. In "
                           "many cases the range is limited to a sub-tree to maintain better organisation. Next to the "
                           "tree you can see the list of files present in the selected directory. There is a splitter "
                           "between both of them that you can use to change the width of both of the lists.")));
}
