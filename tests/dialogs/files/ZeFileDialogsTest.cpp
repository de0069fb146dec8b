// Tests of the file dialogs on the headless window system over a folder tree made here: natural
// order, the file list's filter, rename and delete, the directory tree's lazy children, hidden
// names, ".dirsettings" and damaged files, its stored state, the file selector's dropped files and
// the file selection window's names, questions, filter index and state.
#include "audio/midi/ZeMicroTuning.h"
#include "controls/edit/ZeEdit.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/files/ZeDirectoryButtons.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "dialogs/files/ZeDirectoryTree.h"
#include "dialogs/files/ZeFileDialogs_Internal.h"
#include "dialogs/files/ZeFileListBox.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "graphics/ZeBitmap.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using controlstest::StyledScope;

// The text goes through c_str(), so it ends at the first zero byte.
ZeString FileDialogsZ(const std::string& s)
{
    return ZeString::FromUTF8(s.c_str());
}

std::string FileDialogsU(const ZeString& s)
{
    return s.ToUTF8();
}

// The parent folders are made first because an output stream creates a file but not its folder.
// Binary mode keeps the bytes as given, which the damaged files and their later comparison rely
// on.
void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The fixture folder tree, under the test's home folder.
struct FolderTree
{
    // Expected paths are built from this member, so it has to stay the same folder that was handed
    // to the controls through Path().
    fs::path root;

    explicit FolderTree(const std::string& home)
        : root(fs::path(home) / "tree")
    {
        // The names cover the sorting and filter cases: 9 against 10 for natural order, "a.b.wav"
        // for a second dot, "Snare.WAV" for an extension in capitals, and two files that a "wav"
        // filter leaves out.
        for (const char* file : {"Kick 9.wav", "Kick 10.wav", "a.b.wav", "notes.txt", "abc.png", "Snare.WAV"})
            Write(root / file, "data");
        // "a10" has a sub-folder to open while "a9" and "b" have none, and "a9" before "a10" tests
        // natural order. ".hidden" must not turn up among the tree's children.
        for (const char* folder : {"a9", "a10", "a10/sub", "b", ".hidden", "locked", "Zeta"})
            fs::create_directories(root / folder);
        // A negative priority puts a folder before those with priority 0, whatever its name.
        Write(root / "low" / ".dirsettings", "<dir priority=\"-1\"/>");
        // 300 does not fit in eight bits; the tree test expects 300 - 256 = 44.
        Write(root / "big" / ".dirsettings", "<dir priority=\"300\"/>");
        Write(root / "bold" / ".dirsettings", "<dir font=\"bold\"/>");
        Write(root / "oddfont" / ".dirsettings", "<dir font=\"fancy\"/>");
        // The closing "/>" is missing, but both attributes are complete before the break. A reader
        // that kept what it had parsed so far would report -5 and bold.
        Write(root / "damaged" / ".dirsettings", "<dir priority=\"-5\" font=\"bold\"");
        Write(root / "Zeta" / ".directoryicon", "not a picture at all");
        Write(root / "Zeta" / "inner" / "x.wav", "data");
        // Mode 0 denies an ordinary user both listing and entering the folder, which gives the
        // tree a child it cannot read.
        chmod((root / "locked").c_str(), 0);
    }
    // Gives the access back, so that a recursive removal of the test's home folder can open this
    // one.
    ~FolderTree() { chmod((root / "locked").c_str(), 0755); }

    ZeString Path() const { return FileDialogsZ(root.string()); }
};

// Questions and notices answered by the test: the texts seen, and the answer given.
struct Boxes
{
    // Static because Notice and Ask are plain functions without a Boxes object. The constructor
    // empties the list, so the counts in a test start at zero.
    static inline std::vector<std::string> seen;
    // 0 answers "Yes" and 1 answers "No". The constructor leaves the value as it was, so a test
    // sets it before a question whose answer matters.
    static inline int32_t answer = 1;
    static void Notice(const ZeMessageBoxRequest& r) { seen.push_back(r.text); }
    // Records the text before answering, so a refused question is counted like an accepted one.
    static int32_t Ask(const ZeMessageBoxRequest& r)
    {
        seen.push_back(r.text);
        return answer;
    }
    // The setters hand back the hooks they replace. Keeping those in the initialisers installs the
    // recorders and saves the old hooks in one step, for the destructor to put back.
    Boxes()
        : oldHook(ZeMessageBox::SetHook(&Notice))
        , oldQuestionHook(ZeMessageBox::SetQuestionHook(&Ask))
    {
        seen.clear();
    }
    // The program's own recorders come back, so that a later test's box never opens a real window.
    ~Boxes()
    {
        ZeMessageBox::SetHook(oldHook);
        ZeMessageBox::SetQuestionHook(oldQuestionHook);
    }
    ZeMessageBoxHook oldHook;
    ZeQuestionBoxHook oldQuestionHook;
};

// Reads the text a row displays, not the file's name, so an extension hidden by the list is
// missing here too. The cast relies on the list holding ZeFileListItem rows.
std::vector<std::string> Shown(ZeFileListBox& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(FileDialogsU(static_cast<ZeFileListItem*>(list.GetItem(i))->displayText));
    return out;
}

// Loads the children first, so an unread folder is read from disk here. A folder that is already
// loaded is not read again, which the test of the closed folder depends on. Entries with a full
// path of their own are reported by label, the others by name.
std::vector<std::string> ChildNames(ZeDirectoryTreeDynamic* node)
{
    node->LoadChildren();
    std::vector<std::string> out;
    for (int32_t i = 0; i < node->children.Count(); ++i)
        out.push_back(FileDialogsU(node->Child(i)->fullPathEntry ? node->Child(i)->label : node->Child(i)->name));
    return out;
}

// Loads the given node but not the child it returns, so a caller can still check that the child is
// unread. The comparison is exact, unlike FindNode, which ignores case; a missing name gives null.
ZeDirectoryTreeDynamic* ChildNamed(ZeDirectoryTreeDynamic* node, const char* name)
{
    node->LoadChildren();
    for (int32_t i = 0; i < node->children.Count(); ++i)
        if (FileDialogsU(node->Child(i)->name) == name)
            return node->Child(i);
    return nullptr;
}
} // namespace

// Runs every pair through the comparison and through the sort keys, since the two must agree: a
// list sorted by key would otherwise differ from one sorted by comparing names.
TEST(ZeFileDialogsTest, NaturalOrderComparesDigitRunsByValueAndFoldsCaseAndAccents)
{
    struct Case
    {
        const char* a;
        const char* b;
        // The expected order as -1, 0 or 1; 0 means that the two spellings rank as equal.
        int32_t sign;
    };
    // "x2y3" against "x2y10" gets past the equal runs 2 and 2 and is decided by 3 < 10. "Kick 010"
    // equals "kick 10" because both runs are worth 10 and case is folded. An underscore or a space
    // sorts before a letter or digit, and a name sorts before its own continuation.
    const Case cases[] = {
        {"a9", "a10", -1},
        {"Kick 9", "Kick 10", -1},
        {"Kick 010", "kick 10", 0},
        {"\xC3\x84rger", "arger", 0},
        {"b", "a10", 1},
        {"abc", "abcd", -1},
        {"x2y3", "x2y10", -1},
        {"a_b", "aab", -1},
        {"a 9", "a9", -1},
        {"a0", "a", 1},
    };
    for (const Case& c : cases)
    {
        const int32_t r = ZeCompareNatural(FileDialogsZ(c.a), FileDialogsZ(c.b));
        // Reduces the result to its sign, so the comparison is free to return any positive or
        // negative number.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        // The sort keys order the same way.
        const std::u16string ka = ZeNaturalSortKey(FileDialogsZ(c.a));
        // The keys are compared as plain strings of 16-bit units. Names that rank as equal must
        // therefore give identical keys, not merely similar ones.
        const std::u16string kb = ZeNaturalSortKey(FileDialogsZ(c.b));
        EXPECT_EQ((ka > kb) - (ka < kb), c.sign) << c.a << " / " << c.b;
    }
}

// Sets one list to a filter with one extension, then to a filter with two, and compares what is
// displayed; a second list adds the folders.
TEST(ZeFileDialogsTest, FileListFiltersSortsNaturallyAndHidesASingleExtension)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    // The first flag decides whether folders are listed: false here, true for the second list
    // below.
    auto* list = new ZeFileListBox(window.get(), FileDialogsZ("FileList"), false, true);

    ZeFileTypeFilterList wav;
    wav.Add(FileDialogsZ("Wave files"), FileDialogsZ("wav"));
    list->SetDirectory(tree.Path(), &wav);
    // With one extension in the group it is cut from the display, and just the last part goes:
    // "a.b.wav" shows as "a.b". "Snare.WAV" passes the filter in spite of its capitals.
    EXPECT_EQ(Shown(*list), (std::vector<std::string>{"a.b", "Kick 9", "Kick 10", "Snare"}));
    // The name is looked up without regard to case, and the checks below show that the answers use
    // the spelling on disk, with the extension the display hides.
    list->SelectItemByName(FileDialogsZ("kick 10.wav"), false);
    EXPECT_EQ(FileDialogsU(list->GetSelectedFileName()), "Kick 10.wav");
    EXPECT_EQ(FileDialogsU(list->GetSelectedPath()), (tree.root / "Kick 10.wav").string());

    ZeFileTypeFilterList two;
    // With two extensions in the group the display keeps them, as the name alone would not tell
    // the kinds apart. Five of the six files pass; "abc.png" does not.
    two.Add(FileDialogsZ("Sounds and notes"), FileDialogsZ("wav;txt"));
    list->SetDirectory(tree.Path(), &two);
    EXPECT_EQ(Shown(*list),
              (std::vector<std::string>{"a.b.wav", "Kick 9.wav", "Kick 10.wav", "notes.txt", "Snare.WAV"}));

    // With folders listed, files come first; hidden folders are listed by the list as it finds them.
    auto* withFolders = new ZeFileListBox(window.get(), FileDialogsZ("Folders"), true, false);
    withFolders->SetDirectory(tree.Path(), &wav);
    // The four wave files take rows 0 to 3, so row 4 is the first folder. The count is asserted
    // first because row 4 is read below.
    ASSERT_GT(withFolders->GetCount(), 4);
    EXPECT_FALSE(static_cast<ZeFileListItem*>(withFolders->GetItem(3))->IsFolder());
    EXPECT_TRUE(static_cast<ZeFileListItem*>(withFolders->GetItem(4))->IsFolder());
}

// Follows one file through a rename, a refused delete and a confirmed delete, checking the disk
// and the list after each step. The edit dialog is answered by its hook and the question by Boxes.
TEST(ZeFileDialogsTest, RenameKeepsTheSingleExtensionAndDeleteAsksFirst)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    Boxes boxes;
    auto window = scope.MakeWindow("w");
    auto* list = new ZeFileListBox(window.get(), FileDialogsZ("FileList"), true, false);
    ZeFileTypeFilterList wav;
    wav.Add(FileDialogsZ("Wave files"), FileDialogsZ("wav"));
    list->SetDirectory(tree.Path(), &wav);

    // Counts the dialogs shown, so the cases that must do nothing can be told from a dialog that
    // opened and was dismissed.
    int32_t dialogs = 0;
    ZeGetEditDialogHooks().dialogShown = [&](ZeEditDialog* d)
    {
        ++dialogs;
        // The blanks around the name must be trimmed: "  Drum  " ends up as "Drum.wav", with the
        // old extension added back.
        d->editor->SetText(FileDialogsZ("  Drum  "));
        // Both messages are queued in this order: Return takes the text, and the close request
        // behind it ends a dialog that is still open, so the modal call does not wait for a user.
        scope.system.PostKey(d, VK_RETURN);
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    };
    // Nothing current, then a folder current: neither rename nor delete does anything.
    list->SelectIndex(-1, false);
    list->RenameSelected();
    list->DeleteSelected();
    // Files are listed before folders, so the last row is a folder; the assertion below makes sure
    // of it.
    list->SelectIndex(list->GetCount() - 1, false);
    ASSERT_TRUE(static_cast<ZeFileListItem*>(list->GetItem(list->GetSelection()))->IsFolder());
    list->RenameSelected();
    list->DeleteSelected();
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(boxes.seen.empty());

    list->SelectItemByName(FileDialogsZ("Kick 10.wav"), false);
    list->RenameSelected();
    // The hook captures locals of this test by reference, so it is removed before they go out of
    // scope.
    ZeGetEditDialogHooks().dialogShown = nullptr;
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(fs::exists(tree.root / "Drum.wav"));
    EXPECT_FALSE(fs::exists(tree.root / "Kick 10.wav"));
    // The selection follows the renamed file, so the delete below acts on "Drum.wav" without
    // selecting it again.
    EXPECT_EQ(FileDialogsU(list->GetSelectedFileName()), "Drum.wav");
    EXPECT_EQ(FileDialogsU(list->GetSelectedDisplayName()), "Drum");

    Boxes::answer = 1; // "No"
    list->DeleteSelected();
    EXPECT_TRUE(fs::exists(tree.root / "Drum.wav"));
    // One question so far: the rename asked nothing through the message box, and the refused
    // delete asked once.
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_NE(boxes.seen[0].find("Are you sure you want to delete the file?"), std::string::npos);
    Boxes::answer = 0; // "Yes"
    // Taken while the file is still listed, so that the confirmed delete must remove exactly one
    // row.
    const int32_t before = list->GetCount();
    list->DeleteSelected();
    EXPECT_FALSE(fs::exists(tree.root / "Drum.wav"));
    EXPECT_EQ(list->GetCount(), before - 1);
}

// Reads the fixture tree through the directory tree and checks order, folder settings, lazy
// loading and path lookup. ChildNamed results are used without a null check, so the names have to
// exist in FolderTree.
TEST(ZeFileDialogsTest, DirectoryTreeOrdersHidesAndReadsFolderSettingsSafely)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    auto* control = new ZeDirectoryTree(window.get(), FileDialogsZ("tree"), tree.Path(), false, true);
    ZeDirectoryTreeDynamic* root = control->GetRootNode();
    // Priority decides first and natural order second: "low" has -1, the middle group 0 and "big"
    // 44. Case is ignored, so "Zeta" follows "oddfont", and ".hidden" is left out.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"low", "a9", "a10", "b", "bold", "damaged", "locked",
                                                          "oddfont", "Zeta", "big"}));
    EXPECT_EQ(ChildNamed(root, "low")->priority, -1);
    // The stored 300 wraps to 300 - 256 = 44. That is still above 0, so the folder stays last in
    // the order checked above.
    EXPECT_EQ(ChildNamed(root, "big")->priority, 44);
    // The three font values are 1 for "bold", 0 for a word that is not known, and -1 where no font
    // was read.
    EXPECT_EQ(ChildNamed(root, "bold")->font, 1);
    EXPECT_EQ(ChildNamed(root, "oddfont")->font, 0);
    // The damaged file changes nothing: neither its priority nor its font.
    EXPECT_EQ(ChildNamed(root, "damaged")->priority, 0);
    // -1 is also what "b" reports, which has no settings file, so the damaged file counts as if it
    // were absent.
    EXPECT_EQ(ChildNamed(root, "damaged")->font, -1);
    EXPECT_EQ(ChildNamed(root, "b")->font, -1);
    // The damaged folder picture leaves the folder without icon, and the folder usable.
    EXPECT_EQ(ChildNamed(root, "Zeta")->icon, nullptr);
    EXPECT_EQ(ChildNames(ChildNamed(root, "Zeta")), (std::vector<std::string>{"inner"}));
    // An unreadable folder just has no children.
    if (geteuid() != 0)
    {
        // The root user may list a folder of mode 0, so the check is made for other users only.
        EXPECT_TRUE(ChildNames(ChildNamed(root, "locked")).empty());
    }
    // Children are read on demand: a9 is not read yet and knows it has nothing to open.
    ZeDirectoryTreeDynamic* a9 = ChildNamed(root, "a9");
    EXPECT_EQ(a9->loadFlags & ZeDirectoryTreeDynamic::kLoaded, 0);
    // The answer is known while the loaded bit is still clear, so a row can be drawn without an
    // opener before its folder has been read.
    EXPECT_TRUE(a9->HasNoSubfolders());
    EXPECT_FALSE(ChildNamed(root, "a10")->HasNoSubfolders());

    // The lookup ignores case, while the path it leads to has the spelling on disk.
    EXPECT_EQ(FileDialogsU(control->FindNode(FileDialogsZ("A10/SUB"), false)->GetPath()),
              (tree.root / "a10" / "sub").string());
    // The second argument decides what a partly matching path gives: null with false, or the
    // deepest folder that was found with true, here "a10".
    EXPECT_EQ(control->FindNode(FileDialogsZ("a10/missing"), false), nullptr);
    EXPECT_EQ(FileDialogsU(control->FindNode(FileDialogsZ("a10/missing"), true)->name), "a10");
    control->SelectPath(FileDialogsZ((tree.root / "a10" / "sub").string()), false);
    // SelectPath took the full path; the relative path leaves out the root's part and joins the
    // rest with "/".
    EXPECT_EQ(FileDialogsU(control->GetRelativePathOf(control->GetCurrent())), "a10/sub");
}

// Builds the state of a node that is marked open but not loaded, then checks that updating the
// rows reads the folder.
TEST(ZeFileDialogsTest, AnOpenFolderNotReadYetListsItsFoldersAsRows)
{
    StyledScope scope;
    const fs::path base = fs::path(scope.home.Path()) / "tree";
    fs::create_directories(base / "p" / "a");
    fs::create_directories(base / "p" / "b");
    auto window = scope.MakeWindow("w");
    auto* control = new ZeDirectoryTree(window.get(), FileDialogsZ("tree"), FileDialogsZ(base.string()), false, true);
    // ChildNamed loads the root's children and leaves "p" itself unread, which the assertion on
    // its loaded bit confirms.
    ZeDirectoryTreeDynamic* p = ChildNamed(control->GetRootNode(), "p");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->loadFlags & ZeDirectoryTreeDynamic::kLoaded, 0);
    // Opened by its bit alone, as the way to a node is opened.
    p->flags |= ZeTreeControlItem::kOpen;
    // Building the rows has to load "p", because setting the bit directly went past SetOpen.
    control->Actualise();
    std::vector<std::string> rows;
    for (int32_t i = 0; i < control->GetVisibleCount(); ++i)
    {
        const auto* node = static_cast<ZeDirectoryTreeDynamic*>(control->GetVisibleNode(i));
        // The marker child that shows an unread folder can be opened must have been replaced by
        // the real folders before it becomes a row.
        EXPECT_FALSE(node->IsPlaceholder());
        rows.push_back(FileDialogsU(control->GetRelativePathOf(node)));
    }
    // The root is a row too; its relative path is empty, so the list starts with an empty string.
    EXPECT_EQ(rows, (std::vector<std::string>{"", "p", "p/a", "p/b"}));
}

// Removes the current folder in three layouts and checks which folder becomes current. The folders
// stay on disk; the node is what is taken out of the tree.
TEST(ZeFileDialogsTest, RemovingTheCurrentFolderSelectsTheFolderListedBeforeIt)
{
    // Folders not read yet hold only their open marker; the folder chosen after a removal is read
    // from disk, never that marker.
    struct Case
    {
        const char* name;
        std::vector<std::string> folders;
        const char* removed;
        const char* expected;
    };
    // The folder removed decides how far the choice goes. "p/b" without sub-folders falls back to
    // "p/a", although that one holds "x". "p/b" with a sub-folder goes on down through the last
    // children: "p/a", "y", "inner", "last".
    const Case cases[] = {
        {"first child: the parent", {"p/a/x", "p/b"}, "p/a", "p"},
        {"a leaf: its previous sibling", {"p/a/x", "p/b"}, "p/b", "p/a"},
        {"with sub-folders: the last folder below the previous sibling",
         {"p/a/x/deep", "p/a/y/inner/last", "p/b/sub"},
         "p/b",
         "p/a/y/inner/last"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new scope for each case gives it a new home folder, so folders made for one case do
        // not show up in the next.
        StyledScope scope;
        const fs::path base = fs::path(scope.home.Path()) / "tree";
        for (const std::string& folder : c.folders)
            fs::create_directories(base / folder);
        auto window = scope.MakeWindow("w");
        auto* control =
            new ZeDirectoryTree(window.get(), FileDialogsZ("tree"), FileDialogsZ(base.string()), false, true);
        control->SelectPath(FileDialogsZ((base / c.removed).string()), false);
        ZeDirectoryTreeDynamic* removed = control->GetCurrent();
        ASSERT_NE(removed, nullptr);
        // Makes sure that the selection reached the folder itself, since a path that is only
        // partly found could stop at a parent.
        ASSERT_EQ(FileDialogsU(control->GetRelativePathOf(removed)), c.removed);
        // The node is handed over for removal, so the code below asks for the current node again
        // and does not use the old pointer.
        control->RemoveNode(removed, false);
        ZeDirectoryTreeDynamic* current = control->GetCurrent();
        ASSERT_NE(current, nullptr);
        // Checked apart from the path, so that a marker chosen in place of a folder is reported as
        // such.
        EXPECT_FALSE(current->IsPlaceholder());
        EXPECT_EQ(FileDialogsU(control->GetRelativePathOf(current)), c.expected);
    }
}

// Opens the whole tree twice and then closes it, using node addresses and loaded bits to tell
// whether a folder was read again.
TEST(ZeFileDialogsTest, OpeningAllReadsEachFolderOnceAndClosingAllDropsTheirChildren)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    // Adds a third level, so that opening has to go on below "a10/sub", where the fixture stops.
    fs::create_directories(tree.root / "a10" / "sub" / "deep");
    auto window = scope.MakeWindow("w");
    auto* control = new ZeDirectoryTree(window.get(), FileDialogsZ("tree"), tree.Path(), false, true);
    ZeDirectoryTreeDynamic* root = control->GetRootNode();
    // A null node means the whole tree, as the checks on nested nodes below show.
    control->SetOpenRecursive(nullptr, true);
    ZeDirectoryTreeDynamic* sub = control->FindNode(FileDialogsZ("a10/sub"), false);
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(sub->flags & ZeTreeControlItem::kOpen, 0);
    EXPECT_EQ(ChildNames(sub), (std::vector<std::string>{"deep"}));
    ZeDirectoryTreeDynamic* deep = sub->Child(0);
    // "deep" has no sub-folders, yet it counts as loaded: having been read and having children are
    // separate facts.
    EXPECT_NE(deep->loadFlags & ZeDirectoryTreeDynamic::kLoaded, 0);
    // A second walk reads nothing again: the same nodes, no doubled children.
    control->SetOpenRecursive(nullptr, true);
    // An equal address shows that the node was kept. Reading the folder again would have built a
    // new one and lost the open state below it.
    EXPECT_EQ(control->FindNode(FileDialogsZ("a10/sub/deep"), false), deep);
    EXPECT_EQ(ChildNames(sub).size(), 1u);

    control->SetOpenRecursive(nullptr, false);
    for (int32_t i = 0; i < root->children.Count(); ++i)
    {
        EXPECT_EQ(root->Child(i)->flags & ZeTreeControlItem::kOpen, 0);
        // Closing clears the loaded bit as well as the open bit, so the next opening reads the
        // folder from disk again.
        EXPECT_EQ(root->Child(i)->loadFlags & ZeDirectoryTreeDynamic::kLoaded, 0) << FileDialogsU(root->Child(i)->name);
    }
    // The root stays loaded, because its children are the rows that remain after everything is
    // closed.
    EXPECT_NE(root->loadFlags & ZeDirectoryTreeDynamic::kLoaded, 0);
}

// An empty root path gives the computer view, whose children are drives and special folders, not
// the entries of one directory.
TEST(ZeFileDialogsTest, ComputerRootListsTheDrivesThenTheUserFolders)
{
    StyledScope scope;
    fs::create_directories(fs::path(scope.home.Path()) / "Documents");
    // Special folder paths are cached. The reset after "Documents" is made lets the lookup see
    // this test's home folder and not one remembered earlier.
    ze::detail::ResetSpecialPathCache();
    auto window = scope.MakeWindow("w");
    auto* control = new ZeDirectoryTree(window.get(), FileDialogsZ("tree"), ZeString(), false, false);
    const std::vector<std::string> names = ChildNames(control->GetRootNode());
    // Asserted because the first two names are read by index right after.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "/");
    // The home folder is listed by its last path part and not by its full path, directly after the
    // drive.
    EXPECT_EQ(names[1], fs::path(scope.home.Path()).filename().string());
    EXPECT_NE(std::find(names.begin(), names.end(), "Documents"), names.end());
    EXPECT_EQ(FileDialogsU(control->rootContent.GetText()), "Root");
    // A path below the home folder is found through the home drive.
    ZeDirectoryTreeDynamic* docs =
        control->FindNode(FileDialogsZ((fs::path(scope.home.Path()) / "Documents").string()), false);
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(FileDialogsU(docs->GetPath()), (fs::path(scope.home.Path()) / "Documents").string());
}

// Saves a selection, changes the disk and loads it into other trees. It covers the flat stored
// form, the nested older form and a name in another case.
TEST(ZeFileDialogsTest, TreeStateRestoresTheDeepestExistingFolderIgnoringCase)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    ZeXMLElement state;
    {
        // The saving tree lives in its own block, so the state element is all that passes to the
        // trees built later.
        ZeDirectoryTree control(window.get(), FileDialogsZ("tree"), tree.Path(), false, true);
        control.SelectRelativePath(FileDialogsZ("a10/sub"), false);
        control.SaveState(state);
    }
    // The path is stored as sibling items, from the root's child down.
    ZeXMLElement* path = state.FindSubItem(ZeString("selected"));
    ASSERT_NE(path, nullptr);
    std::vector<std::string> ids;
    ZeXMLSubItemIterator items;
    items.Start(*path, ZeString("item"));
    // Next comes before the first GetCurrent: Start only sets the iterator up, and each Next moves
    // to an item or ends the loop.
    while (items.Next())
    {
        ids.push_back(FileDialogsU(items.GetCurrent()->GetAttributeString(ZeHashedString("id"), ZeString())));
        // An item inside an item would mean that the nested form had been written.
        EXPECT_EQ(items.GetCurrent()->FindSubItem(ZeString("item")), nullptr);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"a10", "sub"}));
    // The state still says "a10", "sub". Loading follows the path as far as it exists and stops at
    // "a10".
    fs::remove(tree.root / "a10" / "sub");
    ZeDirectoryTree restored(window.get(), FileDialogsZ("tree"), tree.Path(), false, true);
    restored.LoadState(state);
    ASSERT_NE(restored.GetCurrent(), nullptr);
    EXPECT_EQ(FileDialogsU(restored.GetRelativePathOf(restored.GetCurrent())), "a10");

    // Earlier versions nested each item of the path in the one before; that form still loads.
    fs::create_directories(tree.root / "a10" / "sub");
    ZeXMLElement nested;
    ZeXMLElement* level = nested.AddSubItem(ZeString("selected"));
    for (const char* id : {"a10", "sub"})
    {
        // Moves down by one element each time, so "sub" ends up inside "a10" and not beside it.
        level = level->AddSubItem(ZeString("item"));
        level->SetAttribute(ZeHashedString("id"), ZeVariant(FileDialogsZ(id)));
    }
    ZeDirectoryTree older(window.get(), FileDialogsZ("tree"), tree.Path(), false, true);
    older.LoadState(nested);
    EXPECT_EQ(FileDialogsU(older.GetRelativePathOf(older.GetCurrent())), "a10/sub");

    ZeXMLElement upper;
    upper.AddSubItem(ZeString("selected"))
        ->AddSubItem(ZeString("item"))
        ->SetAttribute(ZeHashedString("id"), ZeVariant(FileDialogsZ("ZETA")));
    // Loaded into a tree that already has a selection, so the new one must replace "a10". "ZETA"
    // finds the folder spelled "Zeta".
    restored.LoadState(upper);
    EXPECT_EQ(FileDialogsU(restored.GetRelativePathOf(restored.GetCurrent())), "Zeta");
}

// Opens three folders, selects a closed one, saves, deletes one of the opened folders and
// restores. Open folders and the selection are stored apart, so both are checked.
TEST(ZeFileDialogsTest, TreeStateKeepsTheOpenFoldersThatStillExist)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    ZeXMLElement state;
    {
        ZeDirectoryTree control(window.get(), FileDialogsZ("tree"), tree.Path(), false, true);
        // The parent comes before its child, so "a10" is open when "a10/sub" is looked up and
        // opened.
        for (const char* path : {"a10", "a10/sub", "Zeta"})
            control.FindNode(FileDialogsZ(path), false)->SetOpen(&control, true);
        control.SelectRelativePath(FileDialogsZ("b"), false);
        control.SaveState(state);
    }
    // The stored form: the open folders as nested items below the hidden root.
    EXPECT_EQ(FileDialogsU(state.GetAttributeString(ZeHashedString("open"), ZeString())), "1");
    ZeXMLElement* a10 =
        state.FindSubItemByAttribute(FileDialogsZ("item"), FileDialogsZ("id"), ZeVariant(FileDialogsZ("a10")));
    ASSERT_NE(a10, nullptr);
    EXPECT_EQ(FileDialogsU(a10->GetAttributeString(ZeHashedString("open"), ZeString())), "1");
    // The item for "sub" is searched inside the one for "a10": open folders are nested, unlike the
    // flat path under "selected".
    EXPECT_NE(a10->FindSubItemByAttribute(FileDialogsZ("item"), FileDialogsZ("id"), ZeVariant(FileDialogsZ("sub"))),
              nullptr);
    // "b" is the selection, but a closed folder gets no item here; it is stored under "selected"
    // alone.
    EXPECT_EQ(state.FindSubItemByAttribute(FileDialogsZ("item"), FileDialogsZ("id"), ZeVariant(FileDialogsZ("b"))),
              nullptr)
        << "b is closed";

    // Removed after saving, so the state names an open folder that no longer exists. Loading has
    // to pass over it without making a node.
    fs::remove_all(tree.root / "Zeta");
    ZeDirectoryTree restored(window.get(), FileDialogsZ("tree"), tree.Path(), false, true);
    restored.LoadState(state);
    for (const char* path : {"a10", "a10/sub"})
    {
        SCOPED_TRACE(path);
        ZeDirectoryTreeDynamic* node = restored.FindNode(FileDialogsZ(path), false);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->IsOpen());
    }
    EXPECT_FALSE(restored.FindNode(FileDialogsZ("b"), false)->IsOpen());
    EXPECT_EQ(restored.FindNode(FileDialogsZ("Zeta"), false), nullptr);
    EXPECT_EQ(FileDialogsU(restored.GetRelativePathOf(restored.GetCurrent())), "b");

    // A state that holds only the selection starts the folders afresh: closed, with the way to the selection open.
    ZeXMLElement older;
    older.AddSubItem(ZeString("selected"))
        ->AddSubItem(ZeString("item"))
        ->SetAttribute(ZeHashedString("id"), ZeVariant(FileDialogsZ("a9")));
    // Loaded into the same tree, where "a10" is still open from the state before. It must be
    // closed now, although this state says nothing about it.
    restored.LoadState(older);
    EXPECT_FALSE(restored.FindNode(FileDialogsZ("a10"), false)->IsOpen());
    EXPECT_EQ(FileDialogsU(restored.GetRelativePathOf(restored.GetCurrent())), "a9");

    // A state without a selection gains an empty one, and the root (a row here) is made current and announced.
    ZeDirectoryTree shown(window.get(), FileDialogsZ("shown"), tree.Path(), false, true);
    // With the root shown as a row it can become the current node, which the checks below need.
    shown.treeFlags |= ZeDirectoryTree::kShowRoot;
    int32_t selections = 0;
    shown.SelectionChangedEvent.AddHandler(window.get(), [&selections](ZeControlEventArgs&) { ++selections; });
    ZeXMLElement bare;
    shown.LoadState(bare);
    // The selection event is posted to the queue, so the count is meaningful only after the queue
    // has run.
    ZeGlobalEventQueue().Run();
    // LoadState writes to the element it is given: the missing "selected" item has been added to
    // it.
    EXPECT_NE(bare.FindSubItem(ZeString("selected")), nullptr);
    EXPECT_EQ(shown.GetCurrent(), shown.GetRootNode());
    EXPECT_EQ(selections, 1);
}

// The stored form of a folder tree is the one of every tree: the root as the current folder leaves an
// empty "selected" element, and a node writes its check before its open mark.
TEST(ZeFileDialogsTest, TreeStateOfTheRootAsCurrentAndOfACheckedOpenFolder)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    ZeDirectoryTree control(window.get(), FileDialogsZ("tree"), tree.Path(), false, true);
    control.treeFlags |= ZeDirectoryTree::kShowRoot;
    // Turns the check marks on before saving, so that the check of "a10" is part of the stored
    // form.
    control.itemOptions |= ZeDirectoryTree::kItemChecks;
    // An empty relative path names the root.
    control.SelectRelativePath(ZeString(), false);
    ASSERT_EQ(control.GetCurrent(), control.GetRootNode());
    ZeDirectoryTreeDynamic* a10 = control.FindNode(FileDialogsZ("a10"), false);
    ASSERT_NE(a10, nullptr);
    a10->SetOpen(&control, true);
    // The two lowest bits hold the check. They are replaced as a pair while the bits above them,
    // such as the open mark, keep their value.
    a10->flags = static_cast<uint8_t>((a10->flags & ~3) | 3);
    ZeXMLElement state;
    control.SaveState(state);
    const ZeXMLElement* selected = state.FindSubItem(ZeString("selected"));
    ASSERT_NE(selected, nullptr) << "the root as the current folder is an empty path";
    // The element exists but has no items, which tells "the root is current" apart from a state
    // without any selection.
    EXPECT_EQ(selected->GetSubItemCount(), 0);
    const ZeXMLElement* item =
        state.FindSubItemByAttribute(FileDialogsZ("item"), FileDialogsZ("id"), ZeVariant(FileDialogsZ("a10")));
    ASSERT_NE(item, nullptr);
    std::vector<std::string> names;
    // Walks the attributes in the order they are stored; looking them up by name would not show
    // whether "check" comes before "open".
    for (const ZeXMLAttribute* a = item->GetFirstAttribute(); a != nullptr; a = a->GetNext())
        names.push_back(a->GetName().Text().ToUTF8());
    EXPECT_EQ(names, (std::vector<std::string>{"check", "open", "id"}));
    // Both check bits are set in the node's flags, and the stored value for that is "1", not 3.
    EXPECT_EQ(FileDialogsU(item->GetAttributeString(ZeHashedString("check"), ZeString())), "1");
}

// Runs the same dialog once cancelled and once accepted. Cancel must leave the tuning as it was
// built, even though a path had been entered.
TEST(ZeFileDialogsTest, AMicroTuningFileIsChosenInTheFileWindowAndLoaded)
{
    StyledScope scope;
    ZeRegisterFileDialogs();
    const std::string file = scope.home.Path() + "/exact.tun";
    // 1200 cents are one octave, so note 0 lies at 10 * 2^(1200/1200) = 20, the frequency expected
    // below after Ok.
    Write(file, "[Exact Tuning]\nbasefreq = 10\nnote 0 = 1200\n");
    for (const bool accept : {false, true})
    {
        SCOPED_TRACE(accept ? "Ok" : "Cancel");
        std::string id;
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
        {
            // The id is copied inside the hook, where the window is certain to exist, and compared
            // after the dialog has returned.
            id = window->id.ToUTF8();
            window->SetFullFilePath(ZeString::FromUTF8(file), false);
            // Result 1 stands for Ok and 2 for Cancel.
            window->ConfirmAndAccept(accept ? 1 : 2);
        };
        ZeMicroTuning tuning;
        EXPECT_EQ(tuning.LoadFromDialog(nullptr), accept);
        // Removed inside the loop, because the hook refers to the id and the flag of this round.
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        EXPECT_EQ(id, "File_MicroTuning");
        EXPECT_EQ(tuning.IsCustom(), accept);
        // After Cancel, note 0 still has the built-in frequency; after Ok it has the 20 worked out
        // from the file.
        EXPECT_NEAR(tuning.GetFrequency(0), accept ? 20.0 : ZeMicroTuning::kNote0Frequency, 1e-9);
    }
}

// A base folder that cannot be made (its parent is a file) is logged with its path; the selector
// is built all the same, with a disabled, empty list.
std::vector<std::string> g_selectorLog;
// A plain function without captures, which is why the lines are collected in a global. The test
// clears that list before it installs the function.
void RecordSelectorLog(const ZeString& text)
{
    g_selectorLog.push_back(text.ToUTF8());
}

TEST(ZeFileDialogsTest, ABaseFolderThatCannotBeMadeIsLoggedWithItsPath)
{
    StyledScope scope;
    const fs::path blocker = fs::path(scope.home.Path()) / "blocker";
    // An ordinary file stands where the parent folder should be, so making "Sub" below it fails
    // for any user.
    Write(blocker, "a file, not a folder");
    const std::string base = (blocker / "Sub").string();
    g_selectorLog.clear();
    // The previous log function is kept and put back right after the constructor, so just the
    // lines logged while building are collected.
    const ZeDebugLogFunction previous = ZeSetDebugLogFunction(&RecordSelectorLog);
    auto window = scope.MakeWindow("w");
    auto* selector = new ZeFileSelector(window.get(), FileDialogsZ("fs"), FileDialogsZ(base), nullptr, 62);
    ZeSetDebugLogFunction(previous);
    // Compares the whole list, so a second line or a line without the path fails as well.
    EXPECT_EQ(g_selectorLog,
              std::vector<std::string>{"SYSTEM EXCEPTION! ZeFileSelector::ZeFileSelector create root path " + base});
    EXPECT_FALSE(selector->list->flags.enabled);
    EXPECT_EQ(selector->list->GetCount(), 0);
}

// Drops files from outside and inside the root, then none at all, and checks both the return value
// and the selection.
TEST(ZeFileDialogsTest, SelectorRefusesADroppedFileFromOutsideItsFolder)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    // It has the same name as a file in the root. Matching by name alone would select that other
    // file, so the full path must decide.
    Write(fs::path(scope.home.Path()) / "outside" / "Kick 9.wav", "data");
    auto window = scope.MakeWindow("w");
    auto* selector = new ZeFileSelector(window.get(), FileDialogsZ("fs"), tree.Path(), nullptr, 62);
    int32_t chosen = 0;
    selector->FileChosen.AddHandler(window.get(), [&](ZeControlEventArgs&) { ++chosen; });

    ZeArray<ZeString> outside;
    outside.Add(FileDialogsZ((fs::path(scope.home.Path()) / "outside" / "Kick 9.wav").string()));
    EXPECT_FALSE(selector->AcceptFiles(outside));
    // A refused drop leaves the list without a selection, so nothing can be mistaken for the
    // dropped file.
    EXPECT_TRUE(selector->list->GetSelectedFileName().IsEmpty());
    EXPECT_EQ(chosen, 0);

    ZeArray<ZeString> inside;
    inside.Add(FileDialogsZ((tree.root / "Zeta" / "inner" / "x.wav").string()));
    inside.Add(FileDialogsZ((tree.root / "abc.png").string()));
    // Of several dropped files the first is taken: the selector goes to "Zeta/inner" and the
    // second path has no effect.
    EXPECT_TRUE(selector->AcceptFiles(inside));
    EXPECT_EQ(FileDialogsU(selector->GetCurrentRelativeFolder()), "Zeta/inner");
    EXPECT_EQ(FileDialogsU(selector->list->GetSelectedFileName()), "x.wav");
    // FileChosen is posted, so it reaches the handler when the queue runs.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(chosen, 1);
    // An empty drop is refused and not treated as an error.
    EXPECT_FALSE(selector->AcceptFiles(ZeArray<ZeString>()));
}

// Types names into a save window under different filter groups and checks the name it answers
// with; then the other direction, from a chosen file to the text shown.
TEST(ZeFileDialogsTest, SaveModeNamesGetTheGroupExtensionOnce)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    ZeFileTypeFilterList png;
    png.Add(FileDialogsZ("PNG files"), FileDialogsZ("png"));
    ZeFileTypeFilterList two;
    two.Add(FileDialogsZ("Pictures"), FileDialogsZ("png;jpg"));
    struct Case
    {
        const ZeFileTypeFilterList* filter;
        const char* typed;
        const char* name;
    };
    // An extension is added when the group has just one: "abc" becomes "abc.png" and "a.b" becomes
    // "a.b.png", since ".b" is not the group's. "abc.PNG" already has it in other letters, and an
    // empty name stays empty. With two extensions or no filter nothing is added; blanks at the
    // ends are trimmed.
    const Case cases[] = {
        {&png, "abc", "abc.png"},
        {&png, "abc.png", "abc.png"},
        {&png, "abc.PNG", "abc.PNG"},
        {&png, "a.b", "a.b.png"},
        {&png, "", ""},
        {&two, "abc", "abc"},
        {&two, "abc.jpg", "abc.jpg"},
        {nullptr, " x.txt ", "x.txt"},
    };
    for (const Case& c : cases)
    {
        ZeFileSelectorWindow w(nullptr, FileDialogsZ("Save"), true, FileDialogsZ("Save"), c.filter, tree.Path(), 62);
        w.fileNameEdit->SetText(FileDialogsZ(c.typed));
        EXPECT_EQ(FileDialogsU(w.GetFileName()), c.name) << c.typed;
    }
    // Choosing the existing abc.png shows "abc" and answers abc.png.
    ZeFileSelectorWindow w(nullptr, FileDialogsZ("Save"), true, FileDialogsZ("Save"), &png, tree.Path(), 62);
    w.SetFileName(FileDialogsZ("abc.png"), true);
    EXPECT_EQ(FileDialogsU(w.fileNameEdit->GetText()), "abc");
    EXPECT_EQ(FileDialogsU(w.GetFileName()), "abc.png");
    EXPECT_EQ(FileDialogsU(w.GetFullPath()), (tree.root / "abc.png").string());
}

// Presses Ok in the cases where it must ask, refuse or accept. The window is not run modally, so
// modalResult is read directly: 0 means still open and 1 means accepted.
TEST(ZeFileDialogsTest, OkAsksBeforeOverwritingAndWantsAFile)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    Boxes boxes;
    ZeFileTypeFilterList png;
    png.Add(FileDialogsZ("PNG files"), FileDialogsZ("png"));
    {
        ZeFileSelectorWindow w(nullptr, FileDialogsZ("Save"), true, FileDialogsZ("Save"), &png, tree.Path(), 62);
        // With the group's extension this is "abc.png", which the fixture has created, so saving
        // would replace a file.
        w.fileNameEdit->SetText(FileDialogsZ("abc"));
        Boxes::answer = 1; // "No": the window stays open
        w.OnOkClicked();
        EXPECT_EQ(w.modalResult, 0);
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_NE(boxes.seen[0].find("Are you sure you want to rewrite the file?"), std::string::npos) << boxes.seen[0];
        // The question names the full path with the added extension, not the text as it was typed.
        EXPECT_NE(boxes.seen[0].find((tree.root / "abc.png").string()), std::string::npos);
        Boxes::answer = 0;
        // The same window asks again after a refusal; the first answer is not remembered.
        w.OnOkClicked();
        EXPECT_EQ(w.modalResult, 1);
        w.fileNameEdit->SetText(FileDialogsZ("fresh"));
    }
    // Emptied between the blocks, so the index 0 used next refers to the new window's message.
    boxes.seen.clear();
    {
        ZeFileSelectorWindow w(nullptr, FileDialogsZ("Open"), false, FileDialogsZ("Open"), &png, tree.Path(), 62);
        // Nothing is selected in open mode, so Ok tells the user to choose a file and keeps the
        // window open.
        w.OnOkClicked();
        EXPECT_EQ(w.modalResult, 0);
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0], "You have to select a file.");
        w.selector->list->SelectItemByName(FileDialogsZ("abc.png"), false);
        w.OnOkClicked();
        EXPECT_EQ(w.modalResult, 1);
        // The count stays at one: opening an existing file needs no question about rewriting.
        EXPECT_EQ(boxes.seen.size(), 1u);
    }
    boxes.seen.clear();
    {
        // On the computer view a typed name has no folder: it names no file (never one relative to
        // the process's working folder), and Ok asks for a file.
        ZeFileSelectorWindow w(nullptr, FileDialogsZ("Save"), true, FileDialogsZ("Save"), &png, FileDialogsZ(""), 62);
        // The case depends on there being no current folder, so that is made sure of before a name
        // is typed.
        ASSERT_TRUE(FileDialogsU(w.selector->GetCurrentFolder()).empty());
        w.fileNameEdit->SetText(FileDialogsZ("abc"));
        EXPECT_EQ(FileDialogsU(w.GetFullPath()), "");
        w.OnOkClicked();
        EXPECT_EQ(w.modalResult, 0);
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0], "You have to select a file.");
    }
    boxes.seen.clear();
    {
        // A full path typed as the name names the file, whichever folder is shown: on the computer
        // view, "~/" standing for the home folder, and over another folder.
        const struct
        {
            const char* name;
            const char* folder;
            std::string typed;
            // The expected full path, with "~" replaced, "/./" reduced to "/" and ".png" added
            // where the typed name lacks it.
            std::string path;
        } cases[] = {
            {"home on the computer view", "", "~/x", scope.home.Path() + "/x.png"},
            {"absolute on the computer view", "", tree.Path().ToUTF8() + "/./y.png", tree.Path().ToUTF8() + "/y.png"},
            {"absolute over another folder", "/", scope.home.Path() + "/z", scope.home.Path() + "/z.png"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            ZeFileSelectorWindow w(nullptr, FileDialogsZ("Save"), true, FileDialogsZ("Save"), &png,
                                   FileDialogsZ(c.folder), 62);
            w.fileNameEdit->SetText(ZeString::FromUTF8(c.typed));
            EXPECT_EQ(FileDialogsU(w.GetFullPath()), c.path);
            w.OnOkClicked();
            // A full path is enough for Ok, even where no folder is shown.
            EXPECT_EQ(w.modalResult, 1);
        }
        // None of the three files exists yet, so nothing is asked before accepting.
        EXPECT_TRUE(boxes.seen.empty());
    }
}

// Saves the filter index and file name, loads them into a new window, then repeats the load with
// indexes outside the three groups.
TEST(ZeFileDialogsTest, StateRoundTripAndAStoredFilterIndexOutsideTheGroupsIsIgnored)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    ZeFileTypeFilterList three;
    three.Add(FileDialogsZ("Wave"), FileDialogsZ("wav"));
    three.Add(FileDialogsZ("Text"), FileDialogsZ("txt"));
    three.Add(FileDialogsZ("Pictures"), FileDialogsZ("png"));
    ZeXMLElement state;
    {
        ZeFileSelectorWindow w(nullptr, FileDialogsZ("Pick"), false, FileDialogsZ("Pick"), &three, tree.Path(), 62);
        // The caption is made from the group's name and its extensions in brackets.
        EXPECT_EQ(FileDialogsU(w.GetFilterCaption(0)), "Wave (wav)");
        // The filter is set before the file is chosen, because "notes.txt" is listed under the
        // text group and not under the wave group.
        w.SetFilterIndex(1);
        w.SetPath(FileDialogsZ("a10"), false);
        w.SetPath(FileDialogsZ("."), false);
        w.SetPath(FileDialogsZ(""), false);
        // Brings the tree back to its root after the folder changes above, since "notes.txt" lies
        // there.
        w.selector->tree->SelectRelativePath(ZeString(), false);
        // Lists the root's files again, so that the name chosen next is among the rows.
        w.selector->Refresh(ZeString());
        w.SetFileName(FileDialogsZ("notes.txt"), false);
        w.SaveState(state);
    }
    // The index is counted from 0 and stored as text: "1" is the text group.
    EXPECT_EQ(FileDialogsU(state.GetAttributeString(ZeHashedString("filterindex"), ZeString())), "1");
    EXPECT_EQ(FileDialogsU(state.GetAttributeString(ZeHashedString("FileName"), ZeString())), "notes.txt");
    {
        ZeFileSelectorWindow w(nullptr, FileDialogsZ("Pick"), false, FileDialogsZ("Pick"), &three, tree.Path(), 62);
        w.LoadState(state);
        EXPECT_EQ(w.GetFilterIndex(), 1);
        EXPECT_EQ(FileDialogsU(w.GetFileName()), "notes.txt");
    }
    // Three groups allow the indexes 0 to 2. "3" is the first one past the end, "5" is well beyond
    // it and "-1" lies below the range.
    for (const char* bad : {"5", "-1", "3"})
    {
        state.SetAttribute(ZeHashedString("filterindex"), ZeVariant(FileDialogsZ(bad)));
        ZeFileSelectorWindow w(nullptr, FileDialogsZ("Pick"), false, FileDialogsZ("Pick"), &three, tree.Path(), 62);
        w.LoadState(state);
        // The stored index is ignored, so the window keeps group 0, with which it started.
        EXPECT_EQ(w.GetFilterIndex(), 0) << bad;
    }
}

// Calls the helpers that open the window themselves. The hook plays the user, and the return value
// and output path are checked once the call is over.
TEST(ZeFileDialogsTest, SelectFileAndTheLoadHelpersRunTheWindow)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    Boxes boxes;
    ZeGetFileSelectorWindowHooks().windowShown = [](ZeFileSelectorWindow* w)
    {
        EXPECT_EQ(FileDialogsU(w->id), "File_LoadImage");
        // The file exists, but it holds the text "data" and not a picture, so choosing it succeeds
        // and loading it fails.
        w->selector->list->SelectItemByName(FileDialogsZ("abc.png"), false);
        w->OnOkClicked();
    };
    ZeBitmap bitmap;
    ZeString path;
    EXPECT_FALSE(SelectAndLoadImage(nullptr, bitmap, ZeString(), ZeString(), &path, tree.Path()));
    // The path is handed back even when the picture cannot be loaded, so the caller knows which
    // file was chosen.
    EXPECT_EQ(FileDialogsU(path), (tree.root / "abc.png").string());
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0], "Error loading file \"" + (tree.root / "abc.png").string() + "\".");

    ZeGetFileSelectorWindowHooks().windowShown = [](ZeFileSelectorWindow* w)
    {
        w->fileNameEdit->SetText(FileDialogsZ("new"));
        w->OnOkClicked();
    };
    ZeString saved;
    EXPECT_TRUE(ZeSelectFile(nullptr, FileDialogsZ("Save"), true, FileDialogsZ("Save"),
                             &ZeFileTypeFilterList::ImageFiles(), tree.Path(), saved));
    // The picture group adds no extension, so the name stays "new" as typed.
    EXPECT_EQ(FileDialogsU(saved), (tree.root / "new").string());
    // Ends with 2, the Cancel result, for which the helper returns false.
    ZeGetFileSelectorWindowHooks().windowShown = [](ZeFileSelectorWindow* w) { w->EndModal(2); };
    EXPECT_FALSE(ZeSelectFile(nullptr, FileDialogsZ("Save"), true, FileDialogsZ("Save"), nullptr, tree.Path(), saved));
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
}

// Calls the button handlers directly on a tree with a fixed root. Each acts on the tree's current
// folder, so the selection before a call decides what it changes.
TEST(ZeFileDialogsTest, DirectoryButtonsCreateRenameAndDeleteButNeverTheRoot)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    Boxes boxes;
    auto window = scope.MakeWindow("w");
    auto* control = new ZeDirectoryTree(window.get(), FileDialogsZ("tree"), tree.Path(), false, false);
    AddDirectoryButtons(control, nullptr, false);
    EXPECT_NE(control->FindControl(FileDialogsZ("create")), nullptr);
    // A tree rooted in one folder gets the button for making folders but not the one for drives,
    // which belongs to the computer view.
    EXPECT_EQ(control->FindControl(FileDialogsZ("Drives")), nullptr);

    // Captured by reference in the hook, so setting it before a call decides what the next dialog
    // is given.
    const char* typed = "";
    int32_t dialogs = 0;
    ZeGetEditDialogHooks().dialogShown = [&](ZeEditDialog* d)
    {
        ++dialogs;
        d->editor->SetText(FileDialogsZ(typed));
        scope.system.PostKey(d, VK_RETURN);
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    };
    // The root: neither renamed nor deleted, nothing asked.
    RenameDirectoryHandler(control);
    DeleteDirectoryHandler(control);
    // The pair above ran on the tree as it was built; now the root is made current explicitly and
    // both handlers must still refuse.
    control->SetCurrent(control->GetRootNode(), false);
    RenameDirectoryHandler(control);
    DeleteDirectoryHandler(control);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(boxes.seen.empty());

    control->SelectRelativePath(FileDialogsZ("b"), false);
    // The blanks are trimmed, and the slash makes two levels at once. The inner one becomes
    // current.
    typed = " new/inner ";
    CreateDirectoryHandler(control);
    EXPECT_TRUE(fs::is_directory(tree.root / "b" / "new" / "inner"));
    EXPECT_EQ(FileDialogsU(control->GetRelativePathOf(control->GetCurrent())), "b/new/inner");

    control->SelectRelativePath(FileDialogsZ("b/new"), false);
    typed = "renamed";
    RenameDirectoryHandler(control);
    // "inner" is still there, so the folder was renamed with its content and not made anew.
    EXPECT_TRUE(fs::is_directory(tree.root / "b" / "renamed" / "inner"));
    EXPECT_EQ(FileDialogsU(control->GetRelativePathOf(control->GetCurrent())), "b/renamed");
    ZeGetEditDialogHooks().dialogShown = nullptr;

    Boxes::answer = 0; // "Yes"
    // "renamed" still holds "inner", so the delete has to cover sub-folders, and it asks once for
    // the whole folder.
    DeleteDirectoryHandler(control);
    EXPECT_FALSE(fs::exists(tree.root / "b" / "renamed"));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_NE(boxes.seen[0].find("Are you sure you want to delete directory"), std::string::npos);
    // The deleted folder was the first child of "b", so its parent becomes current.
    EXPECT_EQ(FileDialogsU(control->GetRelativePathOf(control->GetCurrent())), "b");
}

// Goes from the buttons of the computer view to the favourites: adding, refusing a double,
// choosing and removing. The later steps depend on the current folder left by the earlier ones.
TEST(ZeFileDialogsTest, ComputerTreeGetsQuickPlacesAndFavouritesAreKeptInTheirFile)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    Boxes boxes;
    auto window = scope.MakeWindow("w");
    auto* control = new ZeDirectoryTree(window.get(), FileDialogsZ("tree"), ZeString(), false, false);
    AddDirectoryButtons(control, nullptr, false);
    for (const char* id : {"Root", "Home", "Desktop", "Documents", "Downloads", "Drives", "Favourites"})
        EXPECT_NE(control->FindControl(FileDialogsZ(id)), nullptr) << id;
    // Place 1 makes the home folder the tree's root and its caption; place 0 below returns to the
    // computer view.
    QuickPlaceHandler(control, 1);
    EXPECT_EQ(FileDialogsU(control->GetRootPath()), scope.home.Path());
    EXPECT_EQ(FileDialogsU(control->rootContent.GetText()), scope.home.Path());
    QuickPlaceHandler(control, 0);
    EXPECT_EQ(FileDialogsU(control->rootContent.GetText()), "Root");

    // No file: only the fixed entries; "Add" creates the file.
    ZeArray<ZeString> none;
    // Loading without a file gives an empty list and no notice, so a first start is not an error.
    LoadFavouritePaths(none);
    EXPECT_TRUE(none.IsEmpty());
    control->SelectPath(FileDialogsZ((tree.root / "a10").string()), false);
    // Adds the tree's current folder, so the selection has to be made before the call.
    FavouritesMenuHandler(control, kZeFavouritesAdd);
    control->SelectPath(FileDialogsZ((tree.root / "Zeta").string()), false);
    FavouritesMenuHandler(control, kZeFavouritesAdd);
    ZeArray<ZeString> two;
    LoadFavouritePaths(two);
    ASSERT_EQ(two.Count(), 2);
    // Favourites keep the order in which they were added: "a10" first, then "Zeta".
    EXPECT_EQ(FileDialogsU(two[0]), (tree.root / "a10").string());
    ZeXMLElement file;
    file.LoadFromFile(GetFavouritePathsFile());
    EXPECT_EQ(FileDialogsU(file.GetName()), "FavouritePaths");

    // Adding again (any case) is refused; choosing one shows it under the computer root.
    control->menuPaths = std::move(two);
    // The current folder is still "Zeta", the second favourite, so it is refused with one notice
    // and the file keeps two entries.
    FavouritesMenuHandler(control, kZeFavouritesAdd);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_NE(boxes.seen[0].find("already is in the Favourites."), std::string::npos);
    // Moves the root away from the computer view, so that choosing a favourite has to bring it
    // back.
    control->SetRootPath(tree.Path(), false, true);
    // A number from 0 up picks an entry of menuPaths, here the first one, "a10".
    FavouritesMenuHandler(control, 0);
    EXPECT_TRUE(control->GetRootPath().IsEmpty());
    EXPECT_EQ(FileDialogsU(control->GetPath(control->GetCurrent())), (tree.root / "a10").string());
    // Removes the current folder, which the choice above made "a10"; "Zeta" is left.
    FavouritesMenuHandler(control, kZeFavouritesRemove);
    ZeArray<ZeString> one;
    LoadFavouritePaths(one);
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(FileDialogsU(one[0]), (tree.root / "Zeta").string());
}

// Tries to add and to remove while the favourites file cannot be parsed, and compares its bytes
// afterwards. Writing a new list at that point would lose the paths still readable in the file.
TEST(ZeFileDialogsTest, AddingAFavouriteNeverReplacesAFavouritesFileThatCannotBeRead)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    auto* control = new ZeDirectoryTree(window.get(), FileDialogsZ("tree"), ZeString(), false, false);
    // Gives Add a valid folder, so the unreadable file is the reason for the refusal.
    control->SelectPath(FileDialogsZ((tree.root / "a10").string()), false);
    const fs::path file = FileDialogsU(GetFavouritePathsFile());
    // A file cut short while written, and one that is no XML at all.
    for (const std::string& damaged :
         {std::string("<FavouritePaths><Path>/music/loops</Path><Path>/mus"), std::string("\x01\x02\xFF not xml")})
    {
        // A new recorder in each round empties the notices, so the counts below start at zero for
        // both damaged files.
        Boxes boxes;
        Write(file, damaged);
        FavouritesMenuHandler(control, kZeFavouritesAdd);
        std::ifstream in(file, std::ios::binary);
        // The extra brackets around the first argument keep the line from being parsed as a
        // function declaration.
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, damaged);
        ASSERT_EQ(boxes.seen.size(), 1u);
        const std::string named = "The favourites file \"" + file.string() + "\" could not be read";
        // rfind with position 0 can match at the very beginning only, so this checks how the
        // message starts and leaves its ending open.
        EXPECT_EQ(boxes.seen[0].rfind(named + ", so it is not replaced.", 0), 0u) << boxes.seen[0];
        // Removing reads it first as well, and keeps it.
        FavouritesMenuHandler(control, kZeFavouritesRemove);
        std::ifstream again(file, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), damaged);
        // Adding and removing each gave one notice, so the user is told both times.
        EXPECT_EQ(boxes.seen.size(), 2u);
    }
    // A missing file is no error: the first favourite creates it.
    {
        Boxes boxes;
        // Takes the damaged file away, so the next Add starts from a missing file and may write
        // one.
        fs::remove(file);
        FavouritesMenuHandler(control, kZeFavouritesAdd);
        EXPECT_TRUE(boxes.seen.empty());
        ZeArray<ZeString> paths;
        LoadFavouritePaths(paths);
        ASSERT_EQ(paths.Count(), 1);
        EXPECT_EQ(FileDialogsU(paths[0]), (tree.root / "a10").string());
    }
}

// Steps through a folder's files from several starting texts, then checks when a chosen path is
// shortened to a relative one.
TEST(ZeFileDialogsTest, FilePathSelectorStepsWrapInTheFolder)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    ZeFileTypeFilterList wav;
    wav.Add(FileDialogsZ("Wave files"), FileDialogsZ("wav"));
    auto* selector =
        new ZeFilePathSelector(window.get(), FileDialogsZ("sample"), false, FileDialogsZ("Sample"), &wav, ZeString());
    selector->AddStepButtons();
    // The names in the cases are relative and the first base folder is empty, so they are looked
    // up below this one.
    selector->secondBaseFolder = tree.Path();
    struct Case
    {
        const char* start;
        int32_t step;
        const char* result;
    };
    // The folder's files in natural order: a.b.wav, Kick 9.wav, Kick 10.wav, Snare.WAV.
    const Case cases[] = {
        {"Snare.WAV", 1, "a.b.wav"},       {"a.b.wav", -1, "Snare.WAV"},
        {"Kick 9.wav", 1, "Kick 10.wav"},  {"kick 10.wav", -1, "Kick 9.wav"},
        {"missing.wav", 1, "missing.wav"}, {"Zeta/inner/x.wav", 1, "Zeta/inner/x.wav"},
    };
    // The four files have the indexes 0 to 3: from "Snare.WAV", 3 + 1 wraps to 0, and from
    // "a.b.wav", 0 - 1 wraps to 3. "kick 10.wav" is found in spite of its case. A name that is not
    // in the folder stays as it is, and "x.wav", alone in its folder, wraps to itself.
    for (const Case& c : cases)
    {
        selector->edit->SetText(FileDialogsZ(c.start));
        selector->Step(c.step);
        EXPECT_EQ(FileDialogsU(selector->GetPath()), c.result) << c.start;
    }
    // Without a base folder there is nothing to shorten against, so the chosen path is kept in
    // full.
    selector->secondBaseFolder = ZeString();
    selector->ApplyChosenPath(FileDialogsZ((tree.root / "a10" / "k.wav").string()));
    EXPECT_EQ(FileDialogsU(selector->GetPath()), (tree.root / "a10" / "k.wav").string());
    selector->baseFolder = tree.Path();
    // The same path below a base folder loses that part. "k.wav" does not exist, so the shortening
    // works on the text alone.
    selector->ApplyChosenPath(FileDialogsZ((tree.root / "a10" / "k.wav").string()));
    EXPECT_EQ(FileDialogsU(selector->GetPath()), "a10/k.wav");
}

// A file chosen outside both base folders is kept as a full path; stepping and searching go on
// from that path instead of putting a base folder in front of it.
TEST(ZeFileDialogsTest, FilePathSelectorTakesAFullPathAsItIs)
{
    // The files are made in "other", beside the tree and not inside it, so neither base folder
    // applies to them.
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    const fs::path other = fs::path(scope.home.Path()) / "other";
    for (const char* file : {"one.wav", "two.wav"})
        Write(other / file, "data");
    auto window = scope.MakeWindow("w");
    ZeFileTypeFilterList wav;
    wav.Add(FileDialogsZ("Wave files"), FileDialogsZ("wav"));
    auto* selector =
        new ZeFilePathSelector(window.get(), FileDialogsZ("sample"), false, FileDialogsZ("Sample"), &wav, ZeString());
    selector->secondBaseFolder = tree.Path();
    struct Case
    {
        fs::path start;
        int32_t step;
        std::string result;
    };
    // Of two files, a step either way from the first leads to the second: 0 + 1 = 1, and 0 - 1
    // wraps to 1. The last case starts with a full path inside the base folder and comes back as a
    // relative one.
    const Case cases[] = {
        {other / "one.wav", 1, (other / "two.wav").string()},
        {other / "one.wav", -1, (other / "two.wav").string()},
        {tree.root / "Kick 9.wav", 1, "Kick 10.wav"},
    };
    for (const Case& c : cases)
    {
        selector->edit->SetText(FileDialogsZ(c.start.string()));
        selector->Step(c.step);
        EXPECT_EQ(FileDialogsU(selector->GetPath()), c.result) << c.start;
    }

    // The search button opens the window at that file, whether or not a base folder is set.
    for (const bool withBase : {false, true})
    {
        // The base folder is the parent of "other", so the second round covers a file that does
        // lie below a base.
        selector->baseFolder = withBase ? FileDialogsZ(other.parent_path().string()) : ZeString();
        selector->edit->SetText(FileDialogsZ((other / "two.wav").string()));
        std::string folder;
        std::string file;
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* w)
        {
            // Read while the window is shown; afterwards it is closed with Cancel, so the
            // selector's path is not changed.
            folder = FileDialogsU(w->selector->GetCurrentFolder());
            file = FileDialogsU(w->selector->list->GetSelectedFileName());
            w->EndModal(2);
        };
        selector->OnSelectClicked();
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        EXPECT_EQ(folder, other.string()) << withBase;
        EXPECT_EQ(file, "two.wav") << withBase;
    }
}

// Paths are case-sensitive: the path line shows them as they are spelled, never in the style's
// capitals, so "/tmp/abc" and "/TMP/ABC" look different (the pictures go to the test output).
TEST(ZeFileDialogsTest, ThePathLineShowsAPathAsItIsSpelled)
{
    // Draws the same control with two spellings of one path and compares the pixels, since the
    // capitals would be applied in drawing and not in the stored text.
    StyledScope scope;
    auto window = scope.MakeWindow("w");
    // The style carries the capitals setting, so the window needs it for the pictures to prove
    // anything.
    window->style = scope.style.get();
    scope.system.CreateNativeWindow(window.get());
    auto* paths = new ZePathSelector(window.get(), FileDialogsZ("folder"), ZeString());
    // Gives the line enough width to draw the short paths.
    paths->minimalClientSize.width = 300;
    (new ZeSideLayout(window.get(), 2))->AddControl(paths);
    ZeTestShowWindow(scope.system, *window);
    const auto shot = [&](const char* path, const char* name)
    {
        paths->SetPath(FileDialogsZ(path));
        window->Invalidate();
        // Draws a frame after the invalidation, so the back buffer read next holds the new path.
        scope.system.Frame(window.get());
        const ZeBitmap* back = scope.system.GetBackBuffer(window.get());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one. The check below then leaves with an empty vector.
        EXPECT_NE(back, nullptr);
        if (back == nullptr)
            return std::vector<uint32_t>();
        const_cast<ZeBitmap*>(back)->SavePNGFile(FileDialogsZ(controlstest::OutputPath(name)));
        const uint32_t* first = const_cast<ZeBitmap*>(back)->GetPixels();
        // The pixels are copied, because the next picture is drawn by the same window and may
        // reuse its buffer.
        return std::vector<uint32_t>(first, first + back->GetWidth() * back->GetHeight());
    };
    const std::vector<uint32_t> lower = shot("/tmp/abc", "PathSelectorLower.png");
    const std::vector<uint32_t> upper = shot("/TMP/ABC", "PathSelectorUpper.png");
    ASSERT_FALSE(lower.empty());
    // If the text were put into capitals, both paths would be drawn as "/TMP/ABC" and the pictures
    // would be equal.
    EXPECT_NE(lower, upper);
}

// Covers two controls: a folder selector answered through its window, and a file name field that
// takes dropped files and stores its path.
TEST(ZeFileDialogsTest, PathSelectorAndFileNameFieldKeepWhatWasChosen)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    auto* paths = new ZePathSelector(window.get(), FileDialogsZ("folder"), tree.Path());
    ZeGetDirectorySelectorHooks().windowShown = [&](ZeDirectorySelectorWindow* w)
    {
        // The window's id is made from the selector's own id, "folder".
        EXPECT_EQ(FileDialogsU(w->id), "Directory_folder");
        w->tree->SelectRelativePath(FileDialogsZ("a10/sub"), false);
        w->EndModal(1);
    };
    paths->OnSelectClicked();
    ZeGetDirectorySelectorHooks().windowShown = nullptr;
    // The chosen folder lies below the selector's base, so a relative path is kept.
    EXPECT_EQ(FileDialogsU(paths->GetPath()), "a10/sub");

    auto* field =
        new ZeFileNameField(window.get(), FileDialogsZ("file"), false, FileDialogsZ("File"), nullptr, true, ZeString());
    ZeArray<ZeString> dropped;
    dropped.Add(FileDialogsZ((tree.root / "notes.txt").string()));
    dropped.Add(FileDialogsZ((tree.root / "abc.png").string()));
    // Two files are dropped on a field for one; the first is taken and the drop still counts as
    // accepted.
    EXPECT_TRUE(field->AcceptFiles(dropped));
    EXPECT_EQ(FileDialogsU(field->GetPath()), (tree.root / "notes.txt").string());
    // The field displays the bare name while GetPath keeps the folder, so its text must not be
    // used as the path.
    EXPECT_EQ(FileDialogsU(field->edit->GetText()), "notes.txt");
    ZeXMLElement state;
    field->SaveState(state);
    EXPECT_EQ(FileDialogsU(state.GetAttributeString(ZeHashedString("Path"), ZeString())),
              (tree.root / "notes.txt").string());
    // Emptied before loading, so the name seen afterwards can only come from the state.
    field->SetPath(ZeString(), true);
    EXPECT_TRUE(field->edit->GetText().IsEmpty());
    field->LoadState(state);
    EXPECT_EQ(FileDialogsU(field->edit->GetText()), "notes.txt");
    ASSERT_NE(field->FindControl(FileDialogsZ("Clear")), nullptr);
}

// Loads an empty state into three kinds of path control and expects the same notification from
// each.
TEST(ZeFileDialogsTest, LoadingAPathControlsStateTellsItsOwnerAtOnce)
{
    StyledScope scope;
    auto window = scope.MakeWindow("w");
    ZeFileTypeFilterList wav;
    wav.Add(FileDialogsZ("Wave files"), FileDialogsZ("wav"));
    ZeControl* controls[] = {
        new ZePathSelector(window.get(), FileDialogsZ("folder"), ZeString()),
        new ZeFilePathSelector(window.get(), FileDialogsZ("sample"), false, FileDialogsZ("Sample"), &wav, ZeString()),
        new ZeFileNameField(window.get(), FileDialogsZ("file"), false, FileDialogsZ("File"), nullptr, true,
                            ZeString())};
    // Kept beyond the loop: the handlers stay subscribed while the controls live.
    int32_t heard = 0;
    // The handlers refer to this variable and to the counter, so one pair serves the three
    // controls and is reset in each round.
    ZeControl* sender = nullptr;
    for (ZeControl* control : controls)
    {
        SCOPED_TRACE(FileDialogsU(control->id));
        heard = 0;
        sender = nullptr;
        control->StateEvent.AddHandler(window.get(),
                                       [&](ZeControlEventArgs& args)
                                       {
                                           ++heard;
                                           sender = args.control;
                                       });
        ZeXMLElement state;
        // The state has no attributes, so the event is raised for the load itself and not for a
        // changed path.
        control->LoadState(state);
        // Run at once, not posted: no queue run is needed.
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(sender, control);
    }
    // A file name field loaded from a state without "Path" is empty.
    auto* field = static_cast<ZeFileNameField*>(controls[2]);
    // Gives the field a path first, so that the load below has something to clear.
    field->SetPath(FileDialogsZ("/tmp/x.wav"), false);
    ZeXMLElement empty;
    field->LoadState(empty);
    EXPECT_TRUE(field->GetPath().IsEmpty());
    EXPECT_TRUE(field->edit->GetText().IsEmpty());
}

// Builds the controls from layout words and casts them to their types, which fails if a word makes
// some other control.
TEST(ZeFileDialogsTest, LayoutWordsMakeTheFileControls)
{
    StyledScope scope;
    ZeRegisterFileDialogs();
    auto window = scope.MakeWindow("w");
    ZeXMLElement layout;
    controlstest::Parse(layout,
                        "<w><directorytree id=\"dirs\"/><filelistbox id=\"files\"/><fileselector id=\"sel\"/></w>");
    ZeControl::CreateChildren(window.get(), layout, false);
    auto* dirs = dynamic_cast<ZeDirectoryTree*>(window->FindControl(FileDialogsZ("dirs")));
    ASSERT_NE(dirs, nullptr);
    // No folder is given in the layout, so the tree shows the computer view.
    EXPECT_TRUE(dirs->GetRootPath().IsEmpty());
    EXPECT_NE(dynamic_cast<ZeFileListBox*>(window->FindControl(FileDialogsZ("files"))), nullptr);
    auto* selector = dynamic_cast<ZeFileSelector*>(window->FindControl(FileDialogsZ("sel")));
    ASSERT_NE(selector, nullptr);
    // Without options in the layout the selector gets the same value that other tests here pass by
    // hand.
    EXPECT_EQ(selector->options, 62);
    EXPECT_NE(selector->tree->FindControl(FileDialogsZ("Favourites")), nullptr);
}

// First checks the path comparison by itself, then the selection of a file below the root, where
// the path is split between three fields.
TEST(ZeFileDialogsTest, SameOrBelowPathAndSelectingAFileInTheRoot)
{
    struct Case
    {
        const char* path;
        const char* folder;
        bool below;
    };
    // "/a/bc" begins with the text "/a/b" but is a sibling, so the match must end at a separator.
    // Case is ignored, a path counts as below itself, and a parent is not below its child.
    const Case cases[] = {
        {"/a/b/c", "/a/b", true}, {"/a/bc", "/a/b", false}, {"/A/B", "/a/b", true},
        {"/a", "/a/b", false},    {"/a/b", "/a/b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeIsSameOrBelowPath(FileDialogsZ(c.path), FileDialogsZ(c.folder)), c.below)
            << c.path << " in " << c.folder;

    StyledScope scope;
    FolderTree tree(scope.home.Path());
    Write(tree.root / "a10" / "sub" / "pad.png", "data");
    ZeFileTypeFilterList png;
    png.Add(FileDialogsZ("PNG files"), FileDialogsZ("png"));
    ZeFileSelectorWindow w(nullptr, FileDialogsZ("Save"), true, FileDialogsZ("Save"), &png, tree.Path(), 62);
    w.SelectFileInRoot(FileDialogsZ((tree.root / "a10" / "sub" / "pad.png").string()), false);
    // The full path is split: the folder relative to the root goes here, the file is selected in
    // the list, and the name field shows it without the group's extension. GetFullPath joins them
    // again.
    EXPECT_EQ(FileDialogsU(w.pathEdit->GetText()), "a10/sub");
    EXPECT_EQ(FileDialogsU(w.selector->list->GetSelectedFileName()), "pad.png");
    EXPECT_EQ(FileDialogsU(w.fileNameEdit->GetText()), "pad");
    EXPECT_EQ(FileDialogsU(w.GetFullPath()), (tree.root / "a10" / "sub" / "pad.png").string());
}

// Adds a folder on disk while its parent is open. It must show up after closing and opening, not
// before.
TEST(ZeFileDialogsTest, AClosedFolderIsReadAfreshWhenOpenedAgain)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    auto* control = new ZeDirectoryTree(window.get(), FileDialogsZ("tree"), tree.Path(), false, false);
    ZeDirectoryTreeDynamic* a10 = control->FindNode(FileDialogsZ("a10"), false);
    a10->SetOpen(control, true);
    EXPECT_EQ(ChildNames(a10), (std::vector<std::string>{"sub"}));
    fs::create_directories(tree.root / "a10" / "new");
    // The open folder still lists just "sub", as loaded children are not compared with the disk.
    EXPECT_EQ(ChildNames(a10), (std::vector<std::string>{"sub"}));
    a10->SetOpen(control, false);
    // Closed: only the marker that it has something to open.
    ASSERT_EQ(a10->children.Count(), 1);
    EXPECT_TRUE(a10->Child(0)->IsPlaceholder());
    a10->SetOpen(control, true);
    // Reopening threw the marker away and read the folder again, so "new" is found and sorted
    // before "sub".
    EXPECT_EQ(ChildNames(a10), (std::vector<std::string>{"new", "sub"}));
}

// Steps and random picks go through the selector's own methods. Both the selected row and the
// number of announced files are checked.
TEST(ZeFileDialogsTest, NavigationButtonsStepAndDrawFiles)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    ZeFileTypeFilterList wav;
    wav.Add(FileDialogsZ("Wave files"), FileDialogsZ("wav"));
    auto* selector = new ZeFileSelector(window.get(), FileDialogsZ("fs"), tree.Path(), &wav, 0x80);
    for (const char* id : {"Previous", "Random", "Next"})
        EXPECT_NE(selector->list->FindControl(FileDialogsZ(id)), nullptr) << id;
    int32_t chosen = 0;
    selector->FileChosen.AddHandler(window.get(), [&](ZeControlEventArgs&) { ++chosen; });
    selector->list->SelectIndex(-1, false);
    // From no selection a step forward lands on the first row. Stepping does not wrap here, unlike
    // in ZeFilePathSelector: row 0 and the last row, 3, hold their place.
    selector->StepFile(1);
    EXPECT_EQ(selector->list->GetSelection(), 0);
    selector->StepFile(-1);
    EXPECT_EQ(selector->list->GetSelection(), 0);
    selector->list->SelectIndex(3, false);
    selector->StepFile(1);
    EXPECT_EQ(selector->list->GetSelection(), 3);
    ZeGlobalEventQueue().Run();
    // Three steps gave three announcements, including the two that could not move. SelectIndex
    // with false added none.
    EXPECT_EQ(chosen, 3);
    for (int32_t i = 0; i < 20; ++i)
    {
        selector->RandomFile();
        EXPECT_GE(selector->list->GetSelection(), 0);
        EXPECT_LT(selector->list->GetSelection(), 4);
    }
    ZeGlobalEventQueue().Run();
    // The 3 from before plus 20 draws: a draw that hits the row already selected is announced too.
    EXPECT_EQ(chosen, 23);

    // Each draw steps the process-wide generator once, whichever selector draws, so a session
    // does not start with the same pick: index = (x >> 16) mod n.
    auto* second = new ZeFileSelector(window.get(), FileDialogsZ("fs2"), tree.Path(), &wav, 0x80);
    // The generator is shared by the whole process, so its state is kept and put back at the end
    // for the tests that follow.
    const uint64_t saved = ZeRandom::GetState();
    for (const uint64_t seed : {uint64_t{0x123456789ABC}, uint64_t{42}, uint64_t{7777777}})
    {
        ZeRandom::SetState(seed);
        const uint64_t x1 = ZeRandom::Step(seed);
        // The second selector's draw is expected to continue from here, which shows that the two
        // do not have generators of their own.
        const uint64_t x2 = ZeRandom::Step(x1);
        selector->RandomFile();
        // The shift leaves out the 16 lowest bits, and 4 is the number of wave files listed.
        EXPECT_EQ(selector->list->GetSelection(), static_cast<int32_t>((x1 >> 16) % 4)) << seed;
        second->RandomFile();
        EXPECT_EQ(second->list->GetSelection(), static_cast<int32_t>((x2 >> 16) % 4)) << seed;
        // Two draws moved the state by exactly two steps, so neither selector used up an extra
        // number.
        EXPECT_EQ(ZeRandom::GetState(), x2) << seed;
    }
    ZeRandom::SetState(saved);
}

// A chosen file is announced on the next run of the event queue, whichever way it was chosen, and
// after the selector's change event where the choice changes the selection; nothing reaches the
// listeners before the queue runs.
TEST(ZeFileDialogsTest, AChosenFileIsPostedAfterTheChangeEvent)
{
    // Runs the same check for five ways of choosing a file. Each case brings its action and the
    // events expected from it, in order.
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    ZeFileTypeFilterList wav;
    wav.Add(FileDialogsZ("Wave files"), FileDialogsZ("wav"));
    struct Case
    {
        const char* name;
        std::function<void(ZeFileSelector&)> choose;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"double click on a file",
         [](ZeFileSelector& s)
         {
             // Selected with false, so no change is announced; the double click then acts on the
             // row already chosen and leaves "chosen" as the one event.
             s.list->SelectIndex(1, false);
             ZeControlEventArgs args;
             args.control = s.list;
             s.list->DoubleClickEvent.ExecuteImmediately(args);
         },
         {"chosen"}},
        {"Next", [](ZeFileSelector& s) { s.StepFile(1); }, {"change", "chosen"}},
        {"Previous", [](ZeFileSelector& s) { s.StepFile(-1); }, {"change", "chosen"}},
        {"Random", [](ZeFileSelector& s) { s.RandomFile(); }, {"change", "chosen"}},
        {"dropped file",
         [&](ZeFileSelector& s)
         {
             ZeArray<ZeString> files;
             files.Add(FileDialogsZ((tree.root / "Kick 9.wav").string()));
             EXPECT_TRUE(s.AcceptFiles(files));
         },
         {"change", "chosen"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto window = scope.MakeWindow("w");
        auto* selector = new ZeFileSelector(window.get(), FileDialogsZ("fs"), tree.Path(), &wav, 0x80);
        // Delivers what building the selector has posted, before the handlers are added, so that
        // none of it is counted for the action.
        ZeGlobalEventQueue().Run();
        std::vector<std::string> seen;
        selector->ChangeEvent.AddHandler(window.get(), [&](ZeControlEventArgs&) { seen.push_back("change"); });
        selector->FileChosen.AddHandler(window.get(), [&](ZeControlEventArgs&) { seen.push_back("chosen"); });
        c.choose(*selector);
        EXPECT_TRUE(seen.empty());
        ZeGlobalEventQueue().Run();
        // A draw that selects another item posts the list's change too; one change is one here.
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        // Equal neighbours have been merged: "change", "change", "chosen" counts as "change",
        // "chosen". The order is kept, so a file announced before its change would still fail.
        EXPECT_EQ(seen, c.seen);
    }
}

// A file can be selected only while its folder is listed, so loading has to restore the folder
// before the file.
TEST(ZeFileDialogsTest, SelectorStateRestoresTheFolderThenTheFile)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    ZeXMLElement state;
    {
        auto* selector = new ZeFileSelector(window.get(), FileDialogsZ("fs"), tree.Path(), nullptr, 62);
        selector->SetPath(FileDialogsZ((tree.root / "Zeta" / "inner" / "x.wav").string()));
        ASSERT_EQ(FileDialogsU(selector->list->GetSelectedFileName()), "x.wav");
        selector->SaveState(state);
        // Deleted here, so that the selector built next is the only one in the window with the id
        // "fs".
        delete selector;
    }
    auto* restored = new ZeFileSelector(window.get(), FileDialogsZ("fs"), tree.Path(), nullptr, 62);
    restored->LoadState(state);
    EXPECT_EQ(FileDialogsU(restored->GetCurrentRelativeFolder()), "Zeta/inner");
    EXPECT_EQ(FileDialogsU(restored->list->GetSelectedFileName()), "x.wav");
}

namespace
{
// A path typed into PATH and taken with Return opens that folder, relative to the selector's root or
// absolute inside it; a folder that does not exist is named in a message and the typed text stays.
TEST(ZeFileDialogsTest, APathTypedIntoThePathFieldOpensItsFolder)
{
    // Runs the path field over a selector with a root and then over the computer view, which
    // differ in whether the field shows a relative or a full path.
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    Write(tree.root / "a10" / "sub" / "pad.png", "data");
    Boxes boxes;
    ZeFileTypeFilterList png;
    png.Add(FileDialogsZ("PNG files"), FileDialogsZ("png"));
    ZeFileSelectorWindow w(nullptr, FileDialogsZ("Open"), false, FileDialogsZ("Open"), &png, tree.Path(), 62);
    // Paths and file names are shown as they are, whatever the style's capitals.
    EXPECT_FALSE(w.pathEdit->flags.captionTextOption);
    EXPECT_FALSE(w.selector->list->flags.captionTextOption);
    EXPECT_FALSE(w.selector->tree->flags.captionTextOption);
    // What is typed, what the field shows then, and whether a message says the folder is missing.
    struct Case
    {
        const char* name;
        // True when a message about the missing folder is expected.
        bool told;
        std::string typed;
        std::string shown;
    };
    const Case cases[] = {
        {"relative", false, "a10/sub", "a10/sub"},
        {"absolute", false, (tree.root / "a10").string(), "a10"},
        {"missing", true, (tree.root / "nowhere").string(), (tree.root / "nowhere").string()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Boxes::seen.clear();
        w.pathEdit->SetText(FileDialogsZ(c.typed.c_str()));
        // Raises the field's own Return event, so no key message and no focus are needed.
        w.pathEdit->enterEvent.ExecuteImmediately(ZeControlEventArgs{0, w.pathEdit, {}});
        // Work that the event posts has to be done before the field, the messages and the folder
        // are checked.
        ZeGlobalEventQueue().Run();
        // An absolute path inside the root is rewritten as a relative one, so the full path of
        // "a10" shows as "a10". The missing path stays as typed, for the user to correct.
        EXPECT_EQ(FileDialogsU(w.pathEdit->GetText()), c.shown);
        ASSERT_EQ(Boxes::seen.size(), c.told ? 1u : 0u);
        // The missing case checks that the message names the folder; the others check that the
        // selector has really gone there.
        if (c.told)
            EXPECT_NE(Boxes::seen[0].find(c.typed), std::string::npos) << Boxes::seen[0];
        else
            EXPECT_EQ(FileDialogsU(w.selector->GetCurrentFolder()), (tree.root / c.shown).string());
    }

    // Over the whole computer (the system dialog's tree: "/" and the user's folders) a typed folder
    // opens wherever it lies, below "/" or below the home folder, and the field shows it.
    ZeFileSelectorWindow computer(nullptr, FileDialogsZ("Export"), true, FileDialogsZ("Export"), &png, ZeString(), 62);
    ASSERT_TRUE(computer.selector->tree->GetRootPath().IsEmpty());
    const std::string home = FileDialogsU(ZeFile::GetSpecialPath(ZeSpecialPath::UserProfile));
    for (const std::string& typed :
         {(tree.root / "a10" / "sub").string(), std::string("/usr/share"), home, (tree.root / "a10").string()})
    {
        SCOPED_TRACE(typed);
        Boxes::seen.clear();
        computer.pathEdit->SetText(FileDialogsZ(typed.c_str()));
        computer.pathEdit->enterEvent.ExecuteImmediately(ZeControlEventArgs{0, computer.pathEdit, {}});
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(Boxes::seen.empty());
        // With no root to leave out, the field shows the full path. The last round goes from the
        // home folder down again, so a folder below the current one works too.
        EXPECT_EQ(FileDialogsU(computer.pathEdit->GetText()), typed);
        EXPECT_EQ(FileDialogsU(computer.selector->GetCurrentFolder()), typed);
    }
}
} // namespace

// Marks files by mouse in a window that allows several, in one that does not, through the helper,
// and in save mode. Boxes records the questions along the way.
TEST(ZeFileDialogsTest, SeveralFilesAreMarkedWithCtrlAndShiftAndAllReachTheCaller)
{
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    Boxes boxes;
    ZeFileTypeFilterList wav;
    wav.Add(FileDialogsZ("Audio files"), FileDialogsZ("wav"));
    // Returns bare file names in the order the window hands them over, so order and extension can
    // be compared directly.
    const auto chosen = [](const ZeFileSelectorWindow& w)
    {
        ZeArray<ZeString> files;
        w.GetChosenFiles(files);
        std::vector<std::string> names;
        for (const ZeString& file : files)
            names.push_back(fs::path(FileDialogsU(file)).filename().string());
        return names;
    };
    const auto click = [](ZeFileSelectorWindow& w, int32_t index, uint8_t modifiers)
    {
        ZeFileListBox& list = *w.selector->list;
        const ZeRect r = list.GetItemRect(index);
        // The row's rectangle is relative to the list, so the list's position in the window is
        // added; the 20 and 4 move the point inside the row.
        const ZePoint p{list.windowPosition.x + r.x1 + 20, list.windowPosition.y + r.y1 + 4};
        controlstest::Send(list, controlstest::Message(ZeControlMessage::LeftDown, p.x, p.y, modifiers));
        // The release carries the same modifiers as the press, so the two read as one click.
        controlstest::Send(list, controlstest::Message(ZeControlMessage::LeftUp, p.x, p.y, modifiers));
    };
    using Names = std::vector<std::string>;
    {
        ZeFileSelectorWindow w(nullptr, FileDialogsZ("Batch"), false, FileDialogsZ("Batch"), &wav, tree.Path(), 62);
        // Marking more than one row has to be allowed before the clicks; the block for a single
        // file below shows what happens without it.
        w.AllowMultipleFiles();
        w.style = scope.style.get();
        ze::detail::PlaceDialogWindow(w);
        // Placed and shown before the clicks, as these are worked out from the positions of the
        // list and its rows.
        ZeTestShowWindow(scope.system, w);
        ASSERT_EQ(Shown(*w.selector->list), (Names{"a.b", "Kick 9", "Kick 10", "Snare"}));
        click(w, 0, 0);
        click(w, 2, kModifierControl);
        EXPECT_EQ(chosen(w), (Names{"a.b.wav", "Kick 10.wav"}));
        click(w, 3, kModifierShift);
        // The Shift range runs from the row clicked last, 2, to row 3 and replaces what was
        // marked, so "a.b.wav" drops out.
        EXPECT_EQ(chosen(w), (Names{"Kick 10.wav", "Snare.WAV"}));
        click(w, 0, kModifierControl);
        EXPECT_EQ(chosen(w), (Names{"a.b.wav", "Kick 10.wav", "Snare.WAV"})) << "list order, not click order";
        w.Invalidate();
        scope.system.Frame(&w);
        if (ZeBitmap* shot = const_cast<ZeBitmap*>(scope.system.GetBackBuffer(&w)))
            shot->SavePNGFile(FileDialogsZ(controlstest::OutputPath("FileSelectorSeveralFiles.png")));
        // A marked file removed from the disk meanwhile is not handed on.
        fs::remove(tree.root / "Kick 10.wav");
        // The marks are checked against the disk when they are collected, so the list itself did
        // not have to be refreshed.
        EXPECT_EQ(chosen(w), (Names{"a.b.wav", "Snare.WAV"}));
        w.OnOkClicked();
        EXPECT_EQ(w.modalResult, 1);
        EXPECT_TRUE(boxes.seen.empty());
    }
    {
        // Without the permission a Ctrl+click replaces the one chosen file.
        ZeFileSelectorWindow w(nullptr, FileDialogsZ("One"), false, FileDialogsZ("One"), &wav, tree.Path(), 62);
        ze::detail::PlaceDialogWindow(w);
        ZeTestShowWindow(scope.system, w);
        click(w, 0, 0);
        click(w, 1, kModifierControl);
        // Row 1 replaced row 0, although Ctrl was held down.
        EXPECT_EQ(chosen(w), (Names{"Kick 9.wav"}));
    }

    // The helper hands every marked file over; Cancel hands over none.
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* w)
    {
        EXPECT_EQ(FileDialogsU(w->id), "File_Batch");
        click(*w, 1, 0);
        click(*w, 0, kModifierControl);
        w->OnOkClicked();
        if (w->modalResult == 0)
            w->EndModal(2); // never left waiting for a user
    };
    ZeArray<ZeString> paths;
    // An old entry shows that the helper empties the array first: the count below must be 2 and
    // not 3.
    paths.Add(FileDialogsZ("stale"));
    ASSERT_TRUE(ZeSelectFiles(nullptr, FileDialogsZ("Batch"), false, FileDialogsZ("Batch"), &wav, tree.Path(), paths));
    ASSERT_EQ(paths.Count(), 2);
    EXPECT_EQ(FileDialogsU(paths[0]), (tree.root / "a.b.wav").string());
    EXPECT_EQ(FileDialogsU(paths[1]), (tree.root / "Kick 9.wav").string());
    ZeGetFileSelectorWindowHooks().windowShown = [](ZeFileSelectorWindow* w) { w->EndModal(2); };
    EXPECT_FALSE(ZeSelectFiles(nullptr, FileDialogsZ("Batch"), false, FileDialogsZ("Batch"), &wav, tree.Path(), paths));
    // Cancel empties the array as well; it still held the two paths from the call before.
    EXPECT_TRUE(paths.IsEmpty());
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;

    // Saving over several marked files asks once, with the several-files text.
    ZeFileSelectorWindow w(nullptr, FileDialogsZ("Over"), true, FileDialogsZ("Over"), &wav, tree.Path(), 62);
    w.AllowMultipleFiles();
    ze::detail::PlaceDialogWindow(w);
    ZeTestShowWindow(scope.system, w);
    click(w, 0, 0);
    // Shift marks rows 0 to 1, "a.b.wav" and "Kick 9.wav". Both are still on disk, so saving would
    // replace two files.
    click(w, 1, kModifierShift);
    Boxes::answer = 1; // "No"
    w.OnOkClicked();
    // "No" leaves the window open, as it does for a single file.
    EXPECT_EQ(w.modalResult, 0);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0], "Are you sure you want to rewrite selected files?");
    Boxes::answer = 0;
}

TEST(ZeFileDialogsTest, SelectorHandsItsColourToItsTreeAndList)
{
    // A colour given to the selector after it was built (a layout's "colorize", an owner's accent)
    // reaches the tree and the list at the next clip update, so the three paint alike.
    StyledScope scope;
    FolderTree tree(scope.home.Path());
    auto window = scope.MakeWindow("w");
    // The tree and the list are built in the constructor, before the colour is set, so they cannot
    // have received it from there.
    auto* selector = new ZeFileSelector(window.get(), FileDialogsZ("fs"), tree.Path(), nullptr, 62);
    const ZeColor accent = ZeColor::FromRGBA(0x20, 0x90, 0xE0, 0xFF);
    selector->colorize = accent;
    selector->UpdateClipRect();
    // Compares the packed 32-bit values, so the alpha part has to match as well.
    EXPECT_EQ(selector->tree->colorize.ToUInt32(), accent.ToUInt32());
    EXPECT_EQ(selector->list->colorize.ToUInt32(), accent.ToUInt32());
}
