// ZeDirectoryTreeDynamic and ZeDirectoryTree: lazy folder nodes, ".dirsettings", paths and state.
#include "dialogs/files/ZeDirectoryTree.h"

#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "dialogs/files/ZeFileDialogs_Internal.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

namespace
{
// ".dirsettings" is read from any folder the user browses: a larger file is not read at all.
constexpr int64_t kMaxDirectorySettingsBytes = 64 * 1024;
// The font index of the root's caption, set wherever rootContent is built here.
constexpr int32_t kFontItalic = 2;

// Sibling order: priority ascending, files before folders, names in natural order.
// Three-way order of siblings: priority, then entries that are not folders, then natural names.
int32_t CompareSiblings(const ZeTreeControlItem* a, const ZeTreeControlItem* b)
{
    // The casts rely on the tree's nodes all being ZeDirectoryTreeDynamic; LoadChildren adds no
    // other kind.
    const auto* x = static_cast<const ZeDirectoryTreeDynamic*>(a);
    const auto* y = static_cast<const ZeDirectoryTreeDynamic*>(b);
    // The lower number comes first. Below the computer the drives (0) precede the user's folders
    // (1), and a ".dirsettings" with priority -1 lifts its folder above siblings that have 0.
    if (x->priority != y->priority)
        return x->priority < y->priority ? -1 : 1;
    if (x->isFolder != y->isFolder)
        return x->isFolder ? 1 : -1;
    return ZeCompareNatural(x->name, y->name);
}

// An optional '-' and digits, read up to the first other character.
int32_t ParseLeadingInt(const ZeString& text)
{
    int32_t i = 0;
    bool negative = false;
    if (i < text.Length() && text[i] == u'-')
    {
        negative = true;
        ++i;
    }
    // Counted in unsigned arithmetic, where too many digits wrap around instead of overflowing,
    // which would be undefined for a signed type. The text -12px gives 12 and then -12; a text
    // without leading digits gives 0.
    uint32_t value = 0;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - u'0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// Sorting moves only the pointers in the array, so the sibling links have to be rebuilt from the
// new order afterwards. The first and last child get null on their outer side.
void Relink(ZeArray<ZeTreeControlItem*>& children)
{
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        children[i]->previousSibling = i > 0 ? children[i - 1] : nullptr;
        children[i]->nextSibling = i + 1 < children.Count() ? children[i + 1] : nullptr;
    }
}

ZeString LastComponent(const ZeString& path)
{
    const ZeString name = ZeFile::GetFileName(path);
    // A path that has no last part to show is its own label.
    return name.IsEmpty() ? path : name;
}

// The loaded child of that name (natural order, case and accents ignored), or null.
ZeDirectoryTreeDynamic* FindChildNamed(const ZeDirectoryTreeDynamic* node, const ZeString& name)
{
    // The marker of an unread folder is passed over, so callers load the children before they
    // search.
    for (int32_t i = 0; i < node->children.Count(); ++i)
        if (!node->Child(i)->placeholder && ZeCompareNatural(node->Child(i)->name, name) == 0)
            return node->Child(i);
    return nullptr;
}

// The open state below a node: "open" (and "check" in check-box mode) on the node's element and an
// "item" with the child's name for each loaded child that has something to keep. Answers whether
// anything was written.
bool SaveOpenState(const ZeDirectoryTreeDynamic* node, ZeXMLElement& element, bool checks)
{
    // The check first, then the open mark, as the other trees write a node.
    bool wrote = false;
    if (checks && node->GetCheck() != 0)
    {
        element.SetAttribute(ZeHashedString("check"), ZeVariant(int32_t{1}));
        wrote = true;
    }
    if (node->IsOpen())
    {
        element.SetAttribute(ZeHashedString("open"), ZeVariant(int32_t{1}));
        wrote = true;
    }
    // A folder that has not been read holds at most its marker, so there is nothing below it to
    // save.
    if ((node->loadFlags & ZeDirectoryTreeDynamic::kLoaded) == 0)
        return wrote;
    for (int32_t i = 0; i < node->children.Count(); ++i)
    {
        const ZeDirectoryTreeDynamic* child = node->Child(i);
        if (child->placeholder)
            continue;
        // The recursion writes into the element, so it must exist before it is known whether the
        // child has anything to keep. If it has not, the element is removed again and a closed,
        // unchecked branch leaves no trace.
        ZeXMLElement* sub = element.AddSubItem(ZeString("item"));
        if (SaveOpenState(child, *sub, checks))
        {
            sub->SetAttribute(ZeHashedString("id"), ZeVariant(child->name));
            wrote = true;
        }
        else
            element.RemoveSubItem(sub);
    }
    return wrote;
}

// Reopens the stored folders that still exist and puts their check states back.
void LoadOpenState(ZeDirectoryTree* tree, ZeDirectoryTreeDynamic* node, const ZeXMLElement& element, bool checks)
{
    // Reopening also reads the children, which the nested items are then matched against by name.
    if (const ZeXMLAttribute* open = element.FindAttribute(ZeHashedString("open")); open && open->GetValue().ToBool())
        node->SetOpen(tree, true);
    // The two low bits of flags hold the check state; the other bits, kOpen among them, must
    // survive.
    if (const ZeXMLAttribute* check = element.FindAttribute(ZeHashedString("check")); check && checks)
        node->flags = static_cast<uint8_t>((node->flags & ~3) | (check->GetValue().ToInt() & 3));
    ZeXMLSubItemIterator items;
    // The iterator takes a non-const element, but nothing is changed through it here.
    items.Start(const_cast<ZeXMLElement&>(element), ZeString("item"));
    while (items.Next())
    {
        const ZeXMLAttribute* id = items.GetCurrent()->FindAttribute(ZeHashedString("id"));
        if (!id)
            continue;
        // An item can lie below a folder that was saved as closed, so the children are read
        // without opening it.
        node->LoadChildren();
        // A folder that no longer exists is skipped together with everything stored below it.
        if (ZeDirectoryTreeDynamic* child = FindChildNamed(node, id->GetValue().ToString()))
            LoadOpenState(tree, child, *items.GetCurrent(), checks);
    }
}
} // namespace

// [SECTION] Nodes

ZeDirectoryTreeDynamic::ZeDirectoryTreeDynamic()
{
    flags = 0x24;
}

// Builds a root node. It alone carries a basePath, from which GetPath starts for all nodes below;
// an empty one stands for the computer.
ZeDirectoryTreeDynamic::ZeDirectoryTreeDynamic(const ZeString& base, bool listFiles, bool loadIcons,
                                               int8_t rootPriority)
    : name(base)
    , priority(rootPriority)
    , options(static_cast<uint8_t>((listFiles ? kListFiles : 0) | (loadIcons ? kLoadIcons : 0)))
    , basePath(base)
{
    flags = 0x24;
}

// Builds a node below another one. Its parent link is set only after construction, so GetPath
// cannot be used here and the caller passes the parent's path instead.
ZeDirectoryTreeDynamic::ZeDirectoryTreeDynamic(const ZeString& parentPath, const ZeString& entryName, bool folder,
                                               bool fullPath, int8_t entryPriority, uint8_t inheritedOptions)
    : name(entryName)
    , label(fullPath ? LastComponent(entryName) : entryName)
    , isFolder(folder)
    , fullPathEntry(fullPath)
    , priority(entryPriority)
    , options(inheritedOptions)
{
    flags = 0x24;
    // Without icons the ".dirsettings" file is not read either, so font and priority stay as
    // given.
    if (!(options & kLoadIcons))
        return;
    const ZeString path = ZeFile::CombinePath(parentPath, name);
    icon = ze::detail::SafeFileIcon(path);
    if (isFolder)
        ReadDirectorySettings(path);
}

ZeDirectoryTreeDynamic::~ZeDirectoryTreeDynamic() = default;

void ZeDirectoryTreeDynamic::ReadDirectorySettings(const ZeString& path)
{
    try
    {
        const ZeString settingsPath = ZeFile::CombinePath(path, ZeString::Borrow(".dirsettings"));
        if (!ZeFile::FileExists(settingsPath, false) || ZeFile::GetFileSize(settingsPath) > kMaxDirectorySettingsBytes)
            return;
        // Read everything first: a damaged file changes nothing.
        ZeXMLElement settings;
        // A file that cannot be parsed throws here, before font or priority is touched.
        settings.LoadFromFile(settingsPath);
        int32_t newFont = font;
        int8_t newPriority = priority;
        if (const ZeXMLAttribute* a = settings.FindAttribute(ZeHashedString("font")))
            newFont = StringToStdFont(a->GetValue().ToString());
        // Only the low 8 bits are kept and read as a signed number: -1 stays -1, 300 becomes 44
        // and 200 becomes -56.
        if (const ZeXMLAttribute* a = settings.FindAttribute(ZeHashedString("priority")))
            newPriority = static_cast<int8_t>(static_cast<uint8_t>(ParseLeadingInt(a->GetValue().ToString()) & 0xFF));
        font = newFont;
        priority = newPriority;
    }
    catch (const ZeException&)
    {
        // Broken settings are logged and go no further, so the folder still appears in the tree
        // with its former font and priority.
        ZeLogSystemException("Load directory settings");
    }
}

ZeString ZeDirectoryTreeDynamic::GetPath() const
{
    ZeString path;
    const ZeDirectoryTreeDynamic* node = this;
    ZeArray<const ZeDirectoryTreeDynamic*> chain;
    // Climbs to the node without a parent, collecting names from the bottom up. Below the base
    // /work, the node b in a gives the chain b, a, which the loop below joins backwards to
    // /work/a/b.
    for (; node && node->parent; node = node->Parent())
        chain.Add(node);
    path = node ? node->basePath : ZeString();
    // Below the computer the base is empty and the topmost name is already a full path.
    for (int32_t i = chain.Count() - 1; i >= 0; --i)
        path = ZeFile::CombinePath(path, chain[i]->name);
    return path;
}

// Joins the names as GetPath does but leaves out the base path, so the root itself gives an empty
// string. FindNode takes paths of this form.
ZeString ZeDirectoryTreeDynamic::GetRelativePath() const
{
    ZeArray<const ZeDirectoryTreeDynamic*> chain;
    for (const ZeDirectoryTreeDynamic* node = this; node && node->parent; node = node->Parent())
        chain.Add(node);
    ZeString path;
    for (int32_t i = chain.Count() - 1; i >= 0; --i)
        path = path.IsEmpty() ? chain[i]->name : ZeFile::CombinePath(path, chain[i]->name);
    return path;
}

void ZeDirectoryTreeDynamic::UnloadChildren()
{
    // Deletes the child nodes. Pointers to them, above all the tree's selected node, must be moved
    // away before this call.
    children.DeleteAll();
    // What the subfolder probe found is kept; callers that want the disk asked again clear those
    // bits too.
    loadFlags = static_cast<uint8_t>(loadFlags & ~kLoaded);
}

void ZeDirectoryTreeDynamic::LoadChildren()
{
    if (loadFlags & kLoaded)
        return;
    // Removes the marker that MarkOpenable may have left.
    children.DeleteAll();
    // Set before anything is read, so that a folder that cannot be read is not tried again on each
    // call, but only after its children were unloaded.
    loadFlags |= kLoaded;
    if (!isFolder)
        return;
    const ZeString path = GetPath();
    // The parent link has to be in place before MarkOpenable runs below, because the probe builds
    // the child's path through it.
    const auto add = [&](ZeDirectoryTreeDynamic* child)
    {
        child->parent = this;
        child->depth = depth + 1;
        children.Add(child);
    };
    try
    {
        // An empty path alone is not enough: just the root node can stand for the computer.
        if (path.IsEmpty() && !parent)
        {
            // The computer: its drives, then the user's folders given by full path.
            ZeArray<ZeString> drives;
            ZeFile::GetDrives(drives);
            for (const ZeString& drive : drives)
            {
                // The name of such a child is a full path and its label a shorter text;
                // fullPathEntry tells GetContent to show the label.
                auto* child = new ZeDirectoryTreeDynamic(path, drive, true, true, 0, options);
                if (drive == ZeString::Borrow("/"))
                    child->label = drive;
                add(child);
            }
            const ZeSpecialPath specials[] = {ZeSpecialPath::UserDesktop, ZeSpecialPath::UserDocuments,
                                              ZeSpecialPath::Downloads};
            for (ZeSpecialPath kind : specials)
            {
                const ZeString folder = ZeFile::GetSpecialPath(kind);
                // A user folder that is not set or does not exist gets no row.
                if (!folder.IsEmpty() && ZeFile::DirectoryExists(folder, false))
                    add(new ZeDirectoryTreeDynamic(path, folder, true, true, 1, options));
            }
        }
        else
        {
            ZeArray<ZeString> folders;
            ZeFile::GetFileList(true, false, path, path, false, folders, nullptr, nullptr);
            // HasNoSubfolders leaves out the same entries. The two must agree, or a folder would
            // be shown as openable and then turn out empty.
            for (const ZeString& folder : folders)
                if (!ZeFile::IsHiddenSystemEntry(path, folder))
                    add(new ZeDirectoryTreeDynamic(path, folder, true, false, 0, options));
            if (options & kListFiles)
            {
                ZeArray<ZeString> files;
                ZeFile::GetFileList(false, true, path, path, false, files, nullptr, nullptr);
                for (const ZeString& file : files)
                    add(new ZeDirectoryTreeDynamic(path, file, false, false, 0, options));
            }
        }
    }
    catch (const ZeException&)
    {
        // An unreadable folder keeps the children read so far.
    }
    // The array's own merge sort is stable and needs no heap for a folder's worth of entries.
    children.Sort(CompareSiblings);
    // Needs the final order, so it follows the sort.
    Relink(children);
    // Giving the children their markers can list each child folder once, so reading one level also
    // touches the level below it.
    for (int32_t i = 0; i < children.Count(); ++i)
        Child(i)->MarkOpenable();
}

// Gives an unread folder one marker child, so that it can be shown as openable before its contents
// are read. Nothing is added to files, to folders already read, to folders that have a child, or
// to those the probe found without subfolders.
void ZeDirectoryTreeDynamic::MarkOpenable()
{
    if (!isFolder || (loadFlags & kLoaded) || !children.IsEmpty() || HasNoSubfolders())
        return;
    auto* marker = new ZeDirectoryTreeDynamic();
    marker->placeholder = true;
    marker->parent = this;
    marker->depth = depth + 1;
    children.Add(marker);
}

bool ZeDirectoryTreeDynamic::HasNoSubfolders()
{
    // The loaded children give the answer directly. Otherwise an earlier probe is reused, and only
    // then is the disk asked.
    if (loadFlags & kLoaded)
        return children.IsEmpty();
    if (loadFlags & kProbed)
        return (loadFlags & kNoSubfolders) != 0;
    if (!isFolder)
        return false;
    // Remembers that the question was asked. The early exits below leave kNoSubfolders clear, so
    // later calls answer false without listing the folder.
    loadFlags |= kProbed;
    const ZeString path = GetPath();
    // A full path of at most three characters, such as /, is taken as openable without being
    // listed.
    if (path.Length() <= 3 && (fullPathEntry || !parent))
        return false;
    // When files are listed too, a folder without subfolders can still have children, so it stays
    // openable.
    if (options & kListFiles)
        return false;
    ZeArray<ZeString> folders;
    ZeFile::GetFileList(true, false, path, path, false, folders, nullptr, nullptr);
    // One folder that would be shown settles the answer, so the loop stops there.
    for (const ZeString& folder : folders)
        if (!ZeFile::IsHiddenSystemEntry(path, folder))
            return false;
    loadFlags |= kNoSubfolders;
    return true;
}

void ZeDirectoryTreeDynamic::SetOpen(ZeDirectoryTree* tree, bool open)
{
    (void)tree;
    if (open)
    {
        // The children are read before the open flag is set, so an open node does not show its
        // marker.
        LoadChildren();
        flags |= kOpen;
    }
    else
    {
        // Closing drops the children; the open marker stays for what the probe found.
        flags = static_cast<uint8_t>(flags & ~kOpen);
        // The root keeps its children when it is closed; only nodes with a parent drop them.
        if (parent && (loadFlags & kLoaded))
        {
            UnloadChildren();
            // Forgets the probe, so that MarkOpenable asks the disk again and the marker follows
            // what the folder holds now.
            loadFlags = static_cast<uint8_t>(loadFlags & ~(kProbed | kNoSubfolders));
            MarkOpenable();
        }
    }
}

// Works on what lies below the node and leaves the open state of the node itself alone. A null
// node means the root.
void ZeDirectoryTree::SetOpenRecursive(ZeDirectoryTreeDynamic* node, bool open)
{
    if (node == nullptr)
        node = GetRootNode();
    if (node == nullptr)
        return;
    node->LoadChildren();
    for (int32_t i = 0; i < node->children.Count(); ++i)
    {
        ZeDirectoryTreeDynamic* child = node->Child(i);
        child->SetOpen(this, open);
        // Closing needs no recursion, because a closed child has already dropped its children.
        // Opening reads every folder level below the node from disk, which can take long on a
        // large tree.
        if (open)
            SetOpenRecursive(child, true);
    }
}

ZeContentPtr ZeDirectoryTreeDynamic::GetContent(ZeDirectoryTree* tree) const
{
    // The root's caption belongs to the tree, which can replace it through SetRootContent.
    if (!parent && tree)
        return tree->rootContent;
    ZeContentPtr content(fullPathEntry ? label : name, 24);
    if (icon)
        content.Edit().SetBitmap(icon);
    // A font of -1 means that none was chosen, so the content keeps its own.
    if (font != -1)
        content.Edit().fontIndex = font;
    return content;
}

// [SECTION] The control

ZeDirectoryTree::ZeDirectoryTree(ZeControl* parent, const ZeString& id, const ZeString& basePath, bool listFiles,
                                 bool loadIcons)
    : ZeTreeControl(parent, id)
{
    // Folder names are shown as they are, never in the style's capitals.
    flags.captionTextOption = false;
    // Several branches may stay open side by side.
    treeFlags = static_cast<uint8_t>(treeFlags & ~kCloseOtherBranches);
    if (loadIcons)
    {
        // Gives rows with icons at least 18 pixels and keeps a larger height.
        itemHeight = std::max(itemHeight, 18);
        itemOptions |= kItemHeightInPixels;
    }
    auto* node = new ZeDirectoryTreeDynamic(basePath, listFiles, loadIcons, 0);
    SetRoot(node, true);
    // Reads the first level at once, so a new tree already shows its folders.
    node->SetOpen(this, true);
    rootContent = ZeContentPtr(ZeString::Borrow("Root"), 24);
    rootContent.Edit().fontIndex = kFontItalic;
    ActualiseState();
}

ZeDirectoryTree::~ZeDirectoryTree()
{
    // The tree owns its popup menu; deleting null does nothing.
    delete popupMenu;
}

ZeString ZeDirectoryTree::GetPath(const ZeDirectoryTreeDynamic* node) const
{
    if (node)
        return node->GetPath();
    return GetRootNode() ? GetRootNode()->GetPath() : ZeString();
}

ZeString ZeDirectoryTree::GetRelativePathOf(const ZeDirectoryTreeDynamic* node) const
{
    return node ? node->GetRelativePath() : ZeString();
}

ZeString ZeDirectoryTree::GetRootPath() const
{
    return GetRootNode() ? GetRootNode()->basePath : ZeString();
}

ZeString ZeDirectoryTree::GetParentPathOf(const ZeDirectoryTreeDynamic* node) const
{
    return ZeFile::GetDirectory(GetPath(node));
}

// Walks down from the root one part at a time, reading the folders on the way without opening
// them. When a part is missing, partial answers the deepest folder reached instead of null.
ZeDirectoryTreeDynamic* ZeDirectoryTree::FindNode(const ZeString& relativePath, bool partial)
{
    ZeDirectoryTreeDynamic* node = GetRootNode();
    if (!node)
        return nullptr;
    node->LoadChildren();
    if (relativePath.IsEmpty())
        return node;
    ZeString rest = relativePath;
    // A full-path child of the computer root matches a leading run of parts at once.
    if (node->basePath.IsEmpty())
    {
        ZeDirectoryTreeDynamic* best = nullptr;
        for (int32_t i = 0; i < node->children.Count(); ++i)
        {
            ZeDirectoryTreeDynamic* child = node->Child(i);
            const ZeString& n = child->name;
            // The name must end where a part of the path ends: /home/ab does not lie in /home/a.
            // The drive / takes in any path.
            const bool inside = n == ZeString::Borrow("/") ||
                                (rest.Length() >= n.Length() && rest.CompareNoCase(0, n, 0, n.Length()) == 0 &&
                                 (rest.Length() == n.Length() || rest[n.Length()] == u'/'));
            // The longest match wins, so /home/u/Desktop/x is looked up below the desktop folder
            // and not below the drive /.
            if (inside && (!best || n.Length() > best->name.Length()))
                best = child;
        }
        if (!best)
            return partial ? node : nullptr;
        node = best;
        node->LoadChildren();
        // Cuts off the matched name and the slash after it. For /home/u/Desktop/x the name has 15
        // characters, so cut is 16 and x remains. The name / is itself the slash, so there only 1
        // character goes.
        const int32_t cut = best->name == ZeString::Borrow("/") ? 1 : best->name.Length() + 1;
        rest = cut < rest.Length() ? rest.Mid(cut, rest.Length() - cut) : ZeString();
        if (rest.IsEmpty())
            return node;
    }
    // A leading slash would otherwise yield an empty first part.
    int32_t start = rest.Length() > 0 && rest[0] == u'/' ? 1 : 0;
    // For a/b the first pass looks up a from 0 to 1 and the second b from 2 to 3; start is then 4,
    // past the length 3, and the loop ends.
    while (start <= rest.Length())
    {
        int32_t end = start;
        while (end < rest.Length() && rest[end] != u'/')
            ++end;
        ZeDirectoryTreeDynamic* found = FindChildNamed(node, rest.Mid(start, end - start));
        if (!found)
            return partial ? node : nullptr;
        node = found;
        node->LoadChildren();
        start = end + 1;
    }
    return node;
}

void ZeDirectoryTree::RevealAndSelect(ZeDirectoryTreeDynamic* node, bool notify)
{
    // Opens the folders above the node and leaves the node itself open or closed as it is.
    for (ZeDirectoryTreeDynamic* a = node->Parent(); a; a = a->Parent())
        a->SetOpen(this, true);
    // Brings the rows up to date with the folders just opened, before ShowNode is asked for one of
    // them.
    ActualiseState();
    ShowNode(node);
    // A node that is already current is not set again, so notify has no effect then. LoadState
    // makes up for this with an event of its own.
    if (node != selected)
        SetCurrent(node, notify);
    Invalidate();
}

void ZeDirectoryTree::SelectRelativePath(const ZeString& relativePath, bool notify)
{
    // A path that exists only in part selects its deepest existing folder.
    if (ZeDirectoryTreeDynamic* node = FindNode(relativePath, true))
        RevealAndSelect(node, notify);
}

void ZeDirectoryTree::SelectPath(const ZeString& fullPath, bool notify)
{
    const ZeString base = GetRootPath();
    SelectRelativePath(base.IsEmpty() ? fullPath : ZeFile::MakeRelativePath(fullPath, base), notify);
}

void ZeDirectoryTree::SetRootPath(const ZeString& basePath, bool notify, bool labelWithPath)
{
    const ZeDirectoryTreeDynamic* old = GetRootNode();
    // The new root takes over the file and icon options of the old one. Without an old root it
    // lists no files and loads icons.
    auto* node = new ZeDirectoryTreeDynamic(basePath, old && (old->options & ZeDirectoryTreeDynamic::kListFiles),
                                            !old || (old->options & ZeDirectoryTreeDynamic::kLoadIcons), 0);
    // The selection points into the nodes that are about to be replaced, so it is cleared first.
    selected = nullptr;
    SetRoot(node, true);
    node->SetOpen(this, true);
    rootContent = ZeContentPtr(labelWithPath && !basePath.IsEmpty() ? basePath : ZeString::Borrow("Root"), 24);
    rootContent.Edit().fontIndex = kFontItalic;
    ActualiseState();
    Actualise();
    Invalidate();
    if (notify)
    {
        FireChangeEvent();
        PostNodeEvent(SelectionChangedEvent, nullptr);
    }
}

void ZeDirectoryTree::SetRootContent(const ZeContentPtr& content)
{
    rootContent = content;
    Invalidate();
}

void ZeDirectoryTree::Refresh()
{
    // Remembered as a path, because the nodes themselves are deleted below.
    const ZeString remembered = GetRelativePathOf(GetCurrent());
    if (ZeDirectoryTreeDynamic* r = GetRootNode())
    {
        selected = nullptr;
        r->UnloadChildren();
        // Clears the probe bits as well, so that everything is asked from disk again.
        r->loadFlags = 0;
        r->SetOpen(this, true);
    }
    // If the current folder has disappeared, its nearest remaining parent becomes current.
    if (ZeDirectoryTreeDynamic* node = FindNode(remembered, true))
        RevealAndSelect(node, false);
    ActualiseState();
    Actualise();
    // Posted even if the same folder is current again, since its node is a new object.
    PostNodeEvent(SelectionChangedEvent, selected);
}

void ZeDirectoryTree::ReloadNode(ZeDirectoryTreeDynamic* node)
{
    if (!node)
        return;
    // Climbs from the selected node. If it lies below the reloaded node, the selection moves up to
    // that node before the children are deleted.
    for (ZeTreeControlItem* s = selected; s; s = s->parent)
        if (s->parent == node)
        {
            selected = node;
            break;
        }
    node->UnloadChildren();
    node->loadFlags = 0;
    // A closed folder is not read now but when its children are next needed.
    if (node->IsOpen() || node == root)
        node->LoadChildren();
    ActualiseState();
    Actualise();
}

ZeContentPtr ZeDirectoryTree::GetNodeContent(ZeTreeControlItem* node)
{
    return static_cast<ZeDirectoryTreeDynamic*>(node)->GetContent(this);
}

int32_t ZeDirectoryTree::OnMessage(ZeControlMessage& message)
{
    // Children are read before the tree opens a node: a folder not read yet holds only its marker.
    if (root && (message.code == ZeControlMessage::LeftDown || message.code == ZeControlMessage::LeftDoubleClick))
    {
        // Turns the message's position into one relative to this control, which GetRowAt works
        // with.
        const ZePoint point{message.x - windowPosition.x, message.y - windowPosition.y};
        const int32_t row = GetRowAt(point.y);
        // A click below the last row hits no node and loads nothing.
        if (row >= 0 && row < visible.Count())
            static_cast<ZeDirectoryTreeDynamic*>(visible[row])->LoadChildren();
    }
    else if (root && selected && message.code == ZeControlMessage::KeyDown)
        static_cast<ZeDirectoryTreeDynamic*>(selected)->LoadChildren();
    // A folder closed by this message drops its children, so that opening it again reads it afresh.
    ZeArray<ZeDirectoryTreeDynamic*> wasOpen;
    // Noted before the base class handles the message, because the folders it closes can only be
    // told by comparison afterwards. The root is left out, as it keeps its children.
    for (ZeTreeControlItem* node : visible)
        if (node->IsOpen() && node != root && node->HasChildren())
            wasOpen.Add(static_cast<ZeDirectoryTreeDynamic*>(node));
    const int32_t result = ZeTreeControl::OnMessage(message);
    bool dropped = false;
    for (ZeDirectoryTreeDynamic* node : wasOpen)
        if (!node->IsOpen())
        {
            // The open flag is already clear; this call drops the children and sets the marker
            // anew.
            node->SetOpen(this, false);
            dropped = true;
        }
    // The rows may still refer to nodes just deleted, so they are built again before returning.
    if (dropped)
        ActualiseState();
    return result;
}

bool ZeDirectoryTree::SaveState(ZeXMLElement& element)
{
    element.Clear();
    bool wrote = ZeControl::SaveState(element);
    if (ZeDirectoryTreeDynamic* node = GetCurrent())
    {
        ZeArray<ZeDirectoryTreeDynamic*> chain;
        // Inserted at the front while climbing, so the chain runs from the root's child down to
        // the current folder.
        for (; node && node != root; node = node->Parent())
            chain.Insert(0, node);
        // The path: one "item" per folder, from the root's child down to the current folder; the
        // root itself as the current folder leaves it empty.
        ZeXMLElement* sub = element.AddSubItem(ZeString("selected"));
        for (ZeDirectoryTreeDynamic* n : chain)
            sub->AddSubItem(ZeString("item"))->SetAttribute(ZeHashedString("id"), ZeVariant(n->name));
        wrote = wrote || !chain.IsEmpty();
    }
    if (ZeDirectoryTreeDynamic* top = GetRootNode())
    {
        // A hidden root is always open: its children are the tree's first rows.
        if (!ShowsRoot())
            top->flags |= ZeTreeControlItem::kOpen;
        // The call does the writing, so it is made whatever wrote already holds.
        if (SaveOpenState(top, element, ShowsCheckBoxes()))
            wrote = true;
    }
    return wrote;
}

void ZeDirectoryTree::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    ZeDirectoryTreeDynamic* node = GetRootNode();
    if (!node)
        return;
    // The root's children start fresh (read again, unchecked and closed), so the state alone decides.
    selected = nullptr;
    node->flags = static_cast<uint8_t>(node->flags & ~(ZeTreeControlItem::kOpen | 3));
    node->UnloadChildren();
    // Read without opening the root; whether it is open again is up to the stored state.
    node->LoadChildren();
    LoadOpenState(this, node, element, ShowsCheckBoxes());
    ActualiseState();
    // A missing path is an empty one: the root becomes current.
    const ZeXMLElement* sub = element.FindOrAddSubItem(ZeString("selected"));
    node->LoadChildren();
    ZeDirectoryTreeDynamic* reached = node;
    // The path's items are siblings; states written by earlier versions nest each item in the
    // one before, so a last item that holds an item continues the path one level down.
    bool matching = true;
    // One pass walks the items of one level and then goes on inside the last of them. For a flat
    // path a, b the first pass reaches b, the second finds no items in it, and last stays null and
    // ends the loop.
    for (const ZeXMLElement* level = sub; level && matching;)
    {
        const ZeXMLElement* last = nullptr;
        ZeXMLSubItemIterator items;
        items.Start(const_cast<ZeXMLElement&>(*level), ZeString("item"));
        while (items.Next())
        {
            last = items.GetCurrent();
            const ZeString id = last->GetAttributeString(ZeHashedString("id"), ZeString());
            // An item without an id stops the search just as a missing folder does.
            ZeDirectoryTreeDynamic* found = id.IsEmpty() ? nullptr : FindChildNamed(reached, id);
            if (!found)
            {
                // The deepest folder found so far stays in reached and becomes current.
                matching = false;
                break;
            }
            reached = found;
            reached->LoadChildren();
        }
        level = last;
    }
    // A hidden root is no row: the rows keep the first one they chose.
    if (reached == root && !ShowsRoot())
        return;
    // The rows may already have chosen the same node on their own; the loaded choice is announced either way.
    const bool alreadyCurrent = reached == selected;
    // Stays silent when the node is already selected, which is why the event is then posted
    // separately.
    RevealAndSelect(reached, true);
    if (alreadyCurrent)
        PostNodeEvent(SelectionChangedEvent, reached);
}
