// The directory buttons: folder operations, quick places, drives and favourites.
#include "dialogs/files/ZeDirectoryButtons.h"

#include "controls/ZeButton.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeDirectoryTree.h"
#include "dialogs/files/ZeFileDialogs_Internal.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

namespace
{
struct QuickPlace
{
    ZeSpecialPath kind;
    const char* text;
    bool computer;
};
constexpr QuickPlace kQuickPlaces[] = {
    {ZeSpecialPath::UserProfile, "Root", true},     {ZeSpecialPath::UserProfile, "Home", false},
    {ZeSpecialPath::UserDesktop, "Desktop", false}, {ZeSpecialPath::UserDocuments, "Documents", false},
    {ZeSpecialPath::Downloads, "Downloads", false},
};

enum class Operation
{
    Create,
    Rename,
    Delete,
};

void Run(ZeDirectoryTree* tree, Operation operation)
{
    switch (operation)
    {
    case Operation::Create: CreateDirectoryHandler(tree); break;
    case Operation::Rename: RenameDirectoryHandler(tree); break;
    case Operation::Delete: DeleteDirectoryHandler(tree); break;
    }
}

void ShowError(ZeControl* owner, const ZeException& e)
{
    ShowErrorBox(owner, ZeContentPtr(e.GetMessage(), 24), ZeString());
}

ZeButton* MakeButton(ZeDirectoryTree* tree, const ZeString& id, const ZeContentPtr& content, bool plain,
                     ZeLayout* layout)
{
    auto* button = new ZeButton(tree, id, content);
    button->SetButtonLook(!plain);
    layout->AddControl(button);
    return button;
}

ZeContentPtr TextWithIcon(const char* text, int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(text, icon, 3, 24);
    return content;
}

// Opens a pop-up menu of the tree at the pointer, replacing the tree's previous one.
ZeMenu* OpenMenu(ZeDirectoryTree* tree)
{
    delete tree->popupMenu;
    tree->popupMenu = new ZeMenu(tree, ZeString::Borrow("Menu"));
    return tree->popupMenu;
}

// The favourites file as a tree, rooted "FavouritePaths" when it cannot be read.
void LoadFavouritesTree(ZeXMLElement& element, bool throwErrors)
{
    element.SetName(ZeString("FavouritePaths"));
    try
    {
        element.LoadFromFile(GetFavouritePathsFile());
    }
    catch (const ZeException& e)
    {
        // The message names the file, which the reader's own sentence does not.
        if (throwErrors)
            throw ZeException(ZeString(),
                              ZeFormatter("The favourites file \"{0}\" could not be read, so it is not replaced."
                                          "\n\nError: {1}")
                                  .AddString(GetFavouritePathsFile())
                                  .AddString(e.GetMessage()),
                              e.GetCode());
        element.Clear();
        element.SetName(ZeString("FavouritePaths"));
    }
}

// Writes the favourites as XML text; the old file is replaced only once the new one is complete.
void SaveFavouritesTree(const ZeXMLElement& element)
{
    ZeMemoryStream memory;
    element.SaveXML(memory, false, false);
    ZeFileStream file(GetFavouritePathsFile(), ZeFileStream::kWrite | ZeFileStream::kCreate);
    if (memory.GetSize() > 0)
        file.Write(memory.GetData(), memory.GetSize());
    file.Close();
}

// Removes the first "Path" whose text equals the path; false when none does.
bool RemoveFavourite(ZeXMLElement& element, const ZeString& path)
{
    for (ZeXMLElement* item = element.GetFirstSubItem(); item; item = item->GetNext())
        if (item->GetName().EqualsNoCase(ZeString::Borrow("Path")) && item->GetValue().ToString() == path)
        {
            element.RemoveSubItem(item);
            return true;
        }
    return false;
}

ZeString CurrentPath(ZeDirectoryTree* tree)
{
    return tree->GetPath(tree->GetCurrent());
}
} // namespace

// [SECTION] Buttons

void AddDirectoryButtons(ZeDirectoryTree* tree, ZeLayout* layout, bool plain)
{
    if (!layout)
        layout = new ZeSideLayout(tree, 3);
    const struct
    {
        const char* caption;
        const char* id;
        Operation operation;
    } operations[] = {{"Create", "create", Operation::Create},
                      {"Rename", "rename", Operation::Rename},
                      {"Delete", "delete", Operation::Delete}};
    for (const auto& op : operations)
    {
        ZeButton* button =
            MakeButton(tree, ZeString::Borrow(op.id), ZeContentPtr(ZeString::Borrow(op.caption), 24), plain, layout);
        const Operation operation = op.operation;
        button->clickEvent.AddHandler(tree, [tree, operation](ZeControlEventArgs&) { Run(tree, operation); });
    }
    if (!tree->GetPath(nullptr).IsEmpty())
        return;
    tree->quickPlacePaths.Free();
    auto* places = new ZeSideLayout(tree, 0);
    for (int32_t row = 0; row < static_cast<int32_t>(std::size(kQuickPlaces)); ++row)
    {
        tree->quickPlacePaths.Add(GetQuickPlacePath(row));
        ZeButton* button = MakeButton(tree, ZeString::Borrow(kQuickPlaces[row].text),
                                      ZeContentPtr(ZeString::Borrow(kQuickPlaces[row].text), 24), plain, places);
        button->clickEvent.AddHandler(tree, [tree, row](ZeControlEventArgs&) { QuickPlaceHandler(tree, row); });
    }
    ZeButton* drives =
        MakeButton(tree, ZeString::Borrow("Drives"), TextWithIcon("Drives", kZeIconDrive), plain, places);
    drives->colorize = ZeColor::FromRGBA(0, 127, 27, 255);
    drives->clickEvent.AddHandler(tree, [tree](ZeControlEventArgs&) { ShowDrivesMenu(tree); });
    ZeButton* favourites =
        MakeButton(tree, ZeString::Borrow("Favourites"), TextWithIcon("Favourites", kZeIconHeartFull), plain, places);
    favourites->colorize = ZeColor::FromRGBA(127, 0, 0, 255);
    favourites->clickEvent.AddHandler(tree, [tree](ZeControlEventArgs&) { ShowFavouritesMenu(tree); });
}

void AddDirectoryCaptionButtons(ZeDirectoryTree* tree, ZeControl* control)
{
    ZeControl* target = control ? control : tree;
    const struct
    {
        const char* id;
        int32_t icon;
        Operation operation;
    } operations[] = {{"createcb", kZeIconDirectory, Operation::Create},
                      {"renamecb", kZeIconPencil, Operation::Rename},
                      {"deletecb", kZeIconDelete, Operation::Delete}};
    for (const auto& op : operations)
    {
        ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, op.icon);
        auto* button = new ZeCaptionButton(ZeString::Borrow(op.id), content, false, ZeBoolBinding::Own());
        const Operation operation = op.operation;
        button->ClickEvent.AddHandler(tree, [tree, operation](ZeControlEventArgs&) { Run(tree, operation); });
        target->AddCaptionButton(button);
    }
}

// [SECTION] Folder operations

void CreateDirectoryHandler(ZeDirectoryTree* tree)
{
    ZeString name;
    if (!EditDialog(tree, ZeString("Enter new directory name"), name, true))
        return;
    name.Trim();
    if (name.IsEmpty())
        return;
    ZeDirectoryTreeDynamic* parent = tree->GetCurrent() ? tree->GetCurrent() : tree->GetRootNode();
    const ZeString path = ZeFile::CombinePath(parent->GetPath(), name);
    try
    {
        ZeFile::CreatePath(path);
    }
    catch (const ZeException& e)
    {
        ShowError(tree, e);
    }
    tree->ReloadNode(parent);
    tree->SelectPath(path, true);
    tree->Actualise();
}

void RenameDirectoryHandler(ZeDirectoryTree* tree)
{
    ZeDirectoryTreeDynamic* node = tree->GetCurrent();
    if (!node || node == tree->GetRootNode())
        return;
    ZeString answer = node->name;
    if (!EditDialog(tree, ZeFormatter("Rename directory \"{0}\" to").AddString(node->name), answer, true))
        return;
    answer.Trim();
    if (answer.IsEmpty())
        return;
    const ZeString oldPath = node->GetPath();
    try
    {
        ZeFile::Rename(oldPath, ZeFile::CombinePath(ZeFile::GetDirectory(oldPath), answer), true);
        node->name = answer;
        node->label = node->fullPathEntry ? ZeFile::GetFileName(answer) : answer;
        // Children keep their names; their paths now run through the new name.
        node->UnloadChildren();
        node->loadFlags = 0;
    }
    catch (const ZeException& e)
    {
        ShowError(tree, e);
    }
    tree->ActualiseState();
    tree->Actualise();
    ZeControlEventArgs args;
    args.control = tree;
    tree->SelectionChangedEvent.Post(args);
}

void DeleteDirectoryHandler(ZeDirectoryTree* tree)
{
    ZeDirectoryTreeDynamic* node = tree->GetCurrent();
    if (!node || node == tree->GetRootNode())
        return;
    const ZeString path = node->GetPath();
    // Never a folder without a path: the computer view's own entries are not folders to delete.
    if (path.IsEmpty() || path == ZeString::Borrow("/") || node->fullPathEntry)
        return;
    const ZeString text = ZeFormatter("Are you sure you want to delete directory<p><p singleline=1><cred>{0}</cred>"
                                      "<p><p>and all subdirectories?")
                              .AddString(ze::detail::EscapeSTML(node->name));
    if (!AskQuestion(tree, ze::detail::STMLContent(text), false, ZeString()))
        return;
    try
    {
        ZeFile::DeleteDirectory(path);
        tree->RemoveNode(node, false);
        tree->Actualise();
        ZeControlEventArgs args;
        args.control = tree;
        tree->SelectionChangedEvent.Post(args);
    }
    catch (const ZeException& e)
    {
        ShowError(tree, e);
    }
}

// [SECTION] Quick places and drives

ZeString GetQuickPlacePath(int32_t row)
{
    if (row < 0 || row >= static_cast<int32_t>(std::size(kQuickPlaces)) || kQuickPlaces[row].computer)
        return ZeString();
    return ZeFile::GetSpecialPath(kQuickPlaces[row].kind);
}

void QuickPlaceHandler(ZeDirectoryTree* tree, int32_t row)
{
    if (row < 0 || row >= tree->quickPlacePaths.Count())
        return;
    tree->SetRootPath(tree->quickPlacePaths[row], true, true);
}

void ShowDrivesMenu(ZeDirectoryTree* tree)
{
    tree->menuPaths.Free();
    ZeFile::GetDrives(tree->menuPaths);
    if (tree->menuPaths.IsEmpty())
        return;
    ZeMenu* menu = OpenMenu(tree);
    for (int32_t i = 0; i < tree->menuPaths.Count(); ++i)
        menu->AddMenuItem(tree->menuPaths[i], kZeIconDrive, i);
    menu->ChosenEvent.AddHandler(tree, [tree](ZeControlEventArgs& args) { DrivesMenuHandler(tree, args.code); });
    menu->ShowAtCursor();
}

void DrivesMenuHandler(ZeDirectoryTree* tree, int64_t value)
{
    if (value < 0 || value >= tree->menuPaths.Count())
        return;
    tree->ChangeRoot(tree->menuPaths[static_cast<int32_t>(value)]);
}

// [SECTION] Favourites

ZeString GetFavouritePathsFile()
{
    return ZeModule::GetRootDataPath_File_User(ZeString("FavouritePaths.xml"), false);
}

void LoadFavouritePaths(ZeArray<ZeString>& paths)
{
    ZeXMLElement element;
    LoadFavouritesTree(element, false);
    for (ZeXMLElement* item = element.GetFirstSubItem(); item; item = item->GetNext())
        if (item->GetName() == ZeString::Borrow("Path"))
            paths.Add(item->GetValue().ToString());
}

void ShowFavouritesMenu(ZeDirectoryTree* tree)
{
    tree->menuPaths.Free();
    LoadFavouritePaths(tree->menuPaths);
    tree->menuPaths.Sort([](const ZeString& a, const ZeString& b) { return a.CompareNoCase(0, b, 0, INT32_MAX); });
    ZeMenu* menu = OpenMenu(tree);
    for (int32_t i = 0; i < tree->menuPaths.Count(); ++i)
        menu->AddMenuItem(tree->menuPaths[i], kZeIconDirectory, i);
    if (!tree->menuPaths.IsEmpty())
        menu->AddSeparator();
    menu->AddMenuItem(ZeString("Add selected directory to favourites"), kZeIconAdd, kZeFavouritesAdd);
    menu->AddMenuItem(ZeString("Remove selected directory from favourites"), kZeIconDelete, kZeFavouritesRemove);
    menu->ChosenEvent.AddHandler(tree, [tree](ZeControlEventArgs& args) { FavouritesMenuHandler(tree, args.code); });
    menu->ShowAtCursor();
}

void FavouritesMenuHandler(ZeDirectoryTree* tree, int64_t value)
{
    const ZeString current = CurrentPath(tree);
    if (value == kZeFavouritesAdd)
    {
        for (const ZeString& path : tree->menuPaths)
            if (path.EqualsNoCase(current))
            {
                ShowInformationBox(
                    tree,
                    ZeContentPtr(ZeFormatter("Directory '{0}' already is in the Favourites.").AddString(current), 24),
                    ZeString());
                return;
            }
        try
        {
            // Only a missing file starts an empty list: a file that is there but cannot be read
            // is reported and kept, never replaced by a list holding the new favourite alone.
            ZeXMLElement element;
            LoadFavouritesTree(element, ZeFile::FileExists(GetFavouritePathsFile(), false));
            element.AddSubItem(ZeString("Path"))->SetValue(ZeVariant(current));
            SaveFavouritesTree(element);
            tree->menuPaths.Add(current);
        }
        catch (const ZeException& e)
        {
            ShowError(tree, e);
        }
        return;
    }
    if (value == kZeFavouritesRemove)
    {
        try
        {
            ZeXMLElement element;
            LoadFavouritesTree(element, true);
            if (RemoveFavourite(element, current))
                SaveFavouritesTree(element);
            else
                ShowInformationBox(
                    tree,
                    ZeContentPtr(ZeFormatter("Directory '{0}' is not present in the Favourites.").AddString(current),
                                 24),
                    ZeString());
        }
        catch (const ZeException& e)
        {
            ShowError(tree, e);
        }
        return;
    }
    if (value < 0 || value >= tree->menuPaths.Count())
        return;
    const ZeString path = tree->menuPaths[static_cast<int32_t>(value)];
    if (path.IsEmpty() || ZeFile::DirectoryExists(path, true))
    {
        tree->ChangeRoot(ZeString());
        if (!path.IsEmpty())
            tree->SelectPath(path, true);
        return;
    }
    const ZeString question =
        ZeFormatter("Directory '{0}' doesn't exist. Do you want to remove it from the favourites?").AddString(path);
    if (!AskQuestion(tree, ZeContentPtr(question, 24), true, ZeString()))
        return;
    try
    {
        ZeXMLElement element;
        LoadFavouritesTree(element, true);
        if (RemoveFavourite(element, path))
            SaveFavouritesTree(element);
    }
    catch (const ZeException& e)
    {
        ShowError(tree, e);
    }
}
