// ZeFile: static file and path services: path texts, special folders, existence and times, listings, changes.
#pragma once

#include "core/ZeForward.h"
#include "core/text/ZeString.h"

#include <cstdint>

struct ZeDateTime;
class ZeFileInfo;
class ZeFileFilter;
class ZeFolderVisitor;
class ZeFileTreeNode;

/// The callback of ZeFile::WalkTree: the path of a file or folder, the caller's context, and
/// whether the path is a folder.
using ZeFileTreeVisitor = void (*)(const ZeString& path, void* context, bool isFolder);

/// The special folders of GetSpecialPath, numbered as the settings and file dialogs store them.
enum class ZeSpecialPath : int32_t
{
    CommonData = 0,
    UserData = 1,
    UserProfile = 2,
    CommonDocuments = 3,
    UserDocuments = 4,
    ProgramRoot = 5,
    CommonProgramRoot = 6,
    CommonStartMenu = 7,
    UserStartMenu = 8,
    CommonPrograms = 9,
    UserPrograms = 10,
    CommonDesktop = 11,
    UserDesktop = 12,
    Windows = 13,
    CommonLibrary = 14,
    Fonts = 15,
    Downloads = 16,
    Music = 17,
    Videos = 18,
    Pictures = 19,
    Temp = 20,
    UserTemp = 21,
};

/// How the file services reach the registry of package folders, which belongs to the stream
/// subsystem above the core. ZePackageFolders::RegisterVirtualFiles installs the hooks; with none
/// installed there are no virtual files or folders. Both are asked with a path in the uniform form.
struct ZeVirtualFileHooks
{
    /// True when the path is a folder of a package.
    bool (*isFolder)(const ZeString& path) = nullptr;
    /// True when the path is a file item of a package.
    bool (*isFile)(const ZeString& path) = nullptr;
    /// Writes the bytes of the file item at path (uniform form) to the file target, replacing it only
    /// once the copy is complete; throws the file streams' errors.
    void (*copyFile)(const ZeString& path, const ZeString& target) = nullptr;
    /// Appends the names of the package's folder items to folders and of its file items to files
    /// (either may be null), in the package's order, for the folder at path (uniform form); nothing
    /// for a folder that no package describes.
    void (*listItems)(const ZeString& path, ZeArray<ZeString>* folders, ZeArray<ZeString>* files) = nullptr;
    /// The path of the package file whose items a package folder at path lists (uniform form); the
    /// empty text for a folder that no package describes.
    ZeString (*packageFile)(const ZeString& path) = nullptr;
    /// The size in bytes of the file item at path (uniform form) as its package records it; -1 when
    /// it cannot be opened. Never throws.
    int64_t (*fileSize)(const ZeString& path) = nullptr;
    /// Told after the file services deleted, replaced or renamed a package file, or renamed a
    /// folder: forgets what is known of the packages and ordinary paths at or below the folder at
    /// path (uniform form), so that the next look-up there asks the disk again.
    void (*forgetFolder)(const ZeString& path) = nullptr;
};

/// Static file and path services. Paths travel in one uniform form: absolute (they begin with
/// '/'), '/' as the only separator, no trailing separator; the root folder itself is the empty
/// text in that form, as a drive root is written without its separator. '\' is accepted on input
/// where a service says so.
///
/// The path texts (CombinePath, ChangeExtension, GetFullPath, MakeRelativePath, GetSiblingPath,
/// GetFileName, GetDirectory) work on text only and never touch the file system, except that
/// GetFullPath of a relative path asks for the current directory. The file services below them
/// ask and change the file system.
///
/// Any thread. Failures of the file-system services throw ZeException; the path texts never throw
/// (except std::bad_alloc).
class ZeFile
{
public:
    ZeFile() = delete;

    // ---- Path texts ----------------------------------------------------------------------------

    /// Joins a folder and a name with one '/'. An empty part (or a lone separator) gives the
    /// other part; the root folder "/" keeps its separator. Leading "../" parts of the name climb
    /// out of the folder, which becomes empty (so the result relative) when they climb above its
    /// first part; a folder that itself climbs ("..", "a/..") keeps them.
    static ZeString CombinePath(ZeString folder, ZeString name);

    /// The path with its extension replaced by extension (given without its dot); a dot is added
    /// when the file name has none. A dot in a folder name does not count.
    static ZeString ChangeExtension(ZeString path, const ZeString& extension);

    /// The path in the uniform form: a relative path is put under the current directory, every
    /// '\' becomes '/', and one trailing '/' is removed. The empty text stays empty.
    static ZeString GetFullPath(ZeString path);
    /// GetFullPath with its "." parts dropped and each ".." taking its parent folder away, as text:
    /// nothing is asked of the file system, so the folders need not exist. ".." above the root stays
    /// at the root. Used where two spellings of one file must compare equal (include chains).
    static ZeString ResolvePath(const ZeString& path);

    /// The process's current directory in the uniform form (the root is the empty text).
    static ZeString GetCurrentDirectory();

    /// The path relative to the base folder ("../b/c.txt"); the empty text when the two are equal
    /// (ignoring case); the path itself when the base is empty or they share no leading part.
    static ZeString MakeRelativePath(const ZeString& path, const ZeString& base);

    /// The name placed in the folder of path: CombinePath(GetDirectory(path), name); for a path
    /// directly in the root ("/file") the name in the root ("/name").
    static ZeString GetSiblingPath(ZeString path, const ZeString& name);

    /// The text after the last '\', or failing that the last '/'; the whole text without either.
    static ZeString GetFileName(const ZeString& path);

    /// The text before that same separator; the empty text when the path has none.
    static ZeString GetDirectory(const ZeString& path);

    // ==== File services =========================================================================
    // Special folders, existence, times, listings and changes of files and folders, one source file
    // per concern: ZeFile_Folders.cpp, ZeFile_Info.cpp, ZeFile_Lists.cpp, ZeFile_Operations.cpp.
    // Paths are passed to the system as they are given (the file system is case-sensitive and is
    // asked for exact names); listings compare names ignoring case. Messages of failures end with
    // a blank and the system's error text when there is one; the code is 0 unless a service says
    // otherwise. includeVirtual asks the package folders as well (through the virtual-file hooks)
    // when the disk has no such entry.

    // -- Path texts and special folders (ZeFile_Folders.cpp)

    /// The text after the last '.' of the file name, without the dot; empty when the name has none.
    static ZeString GetFileExtension(const ZeString& path);
    /// The file name without its last '.' and what follows; the whole name when it has no '.'.
    static ZeString GetFileNameWithoutExtension(const ZeString& path);
    /// The path with every '/' replaced by '\'.
    static ZeString ToWindowsPath(ZeString path);
    /// Makes path the process's working folder; a refusal is not reported.
    static void SetCurrentDirectory(const ZeString& path);
    /// The folder of a kind in the uniform form, cached on first use for the life of the process;
    /// the empty text for a kind the system has no folder for. UserData is
    /// $XDG_DATA_HOME/KorvantaProduction (by default ~/.local/share/KorvantaProduction), CommonData
    /// its sub-folder "Common" and CommonLibrary that one's "LIB"; documents, desktop, music,
    /// videos and pictures come from the XDG user folders or default to those names in the home
    /// folder (UserProfile); Downloads is always "Downloads" in the home folder. Neither data folder
    /// is created here; UserTemp ("!temp" in UserData) is created on every call, whose failure
    /// throws as CreatePath. Throws "Could not acquire lock." when the cache lock fails.
    static ZeString GetSpecialPath(ZeSpecialPath kind);

    // -- Existence, attributes, sizes and file times (ZeFile_Info.cpp); only the time calls throw

    /// The hooks that answer includeVirtual. Process-wide; set at start-up (or by a test) while no
    /// other thread asks.
    static void SetVirtualFileHooks(const ZeVirtualFileHooks& hooks) noexcept;
    static const ZeVirtualFileHooks& GetVirtualFileHooks() noexcept;
    /// True for an existing file or folder; the empty path (the root) counts as existing.
    static bool Exists(const ZeString& path, bool includeVirtual);
    /// True for an existing entry that is not a folder; false for the empty path.
    static bool FileExists(const ZeString& path, bool includeVirtual);
    /// True for an existing folder; true for the empty path (the root).
    static bool DirectoryExists(const ZeString& path, bool includeVirtual);
    /// As DirectoryExists, but a path that does not start at the root ('/') is false.
    static bool DirectoryExistsOnReadyDrive(const ZeString& path, bool includeVirtual);
    /// Whether folder trees leave the entry out: an empty name or one starting with '.' (when the
    /// folder text is longer than one character).
    static bool IsHiddenSystemEntry(const ZeString& folder, const ZeString& name);
    /// The size in bytes of a file that can be opened for reading, or of a package's file item
    /// (includeVirtual lookups registered); -1 otherwise.
    static int64_t GetFileSize(const ZeString& path);
    /// The requested times of a file or folder (null pointers skip), as UTC with microseconds 0.
    /// Created is the birth time where the file system records one, else the modification time.
    /// A package's folder or file item, which has no times of its own, gives all-zero fields.
    /// Throws "Cannot retrieve file time of  \"{0}\"." (two blanks, as it stands).
    static void GetFileTimes(const ZeString& path, ZeDateTime* created, ZeDateTime* modified, ZeDateTime* accessed);
    /// Sets the given times (taken as UTC; null leaves a time as it is; whole seconds). This system
    /// cannot set a birth time, so created is not applied. Throws "Cannot change file time for
    /// \"{0}\"." when the file is missing or may not be changed, and "Could not set system times to
    /// {0}." for a time the file system cannot hold.
    static void SetFileTimes(const ZeString& path, const ZeDateTime* created, const ZeDateTime* modified,
                             const ZeDateTime* accessed);
    /// Does nothing: an entry is hidden here by a name that starts with '.', which is no attribute
    /// to set or clear without moving the entry.
    static void SetHidden(const ZeString& path, bool hidden);

    // -- File lists and searches (ZeFile_Lists.cpp); lists are appended to, never cleared

    /// Appends the files and folders in path (below it with recurse) named relative to base (or by
    /// full path when base is empty), then sorts the whole list in natural order. For a path that
    /// is a file, appends its relative or full name (the filter sees the full path). Never throws
    /// for a missing or unreadable path.
    static void GetFileList(bool includeFolders, bool includeFiles, const ZeString& base, const ZeString& path,
                            bool recurse, ZeArray<ZeString>& list, ZeFileFilter* filter, ZeFolderVisitor* visitor);
    /// GetFileList with entries (sizes and times) named as its items.
    static void GetFileInfoList(bool includeFolders, bool includeFiles, const ZeString& base, const ZeString& path,
                                bool recurse, ZeArray<ZeFileInfo>& list, ZeFileFilter* filter,
                                ZeFolderVisitor* visitor);
    /// The unsorted walk behind GetFileList: items are CombinePath(prefix, name). A folder that
    /// cannot be listed ends its own part of the walk silently.
    static void GetFileListRecursed(bool includeFolders, bool includeFiles, const ZeString& folder,
                                    const ZeString& prefix, bool recurse, ZeArray<ZeString>& list, ZeFileFilter* filter,
                                    ZeFolderVisitor* visitor);
    static void GetFileListRecursed(bool includeFolders, bool includeFiles, const ZeString& folder,
                                    const ZeString& prefix, bool recurse, ZeArray<ZeFileInfo>& list,
                                    ZeFileFilter* filter, ZeFolderVisitor* visitor);
    /// The full path of the first file below folder that the filter accepts, depth first with a
    /// folder's files before its subfolders; empty when none. Throws for a folder it cannot list.
    static ZeString FindFirstFile(const ZeString& folder, ZeFileFilter* filter);
    /// The path of a file called name (ignoring case) below folder, searching each subfolder as it
    /// is met; empty when none. Folders that cannot be listed are passed over.
    static ZeString SearchForFile(const ZeString& folder, const ZeString& name);
    /// Appends the paths relative to base of the files in base/relativeFolder (and below with
    /// recurse) that the filter accepts, that contain one of include (when it is not empty) and
    /// none of exclude, ignoring ASCII case; a folder's files before its subfolders', unsorted.
    static void SearchFiles(const ZeArray<ZeString>& include, const ZeArray<ZeString>& exclude, const ZeString& base,
                            const ZeString& relativeFolder, ZeArray<ZeString>& results, bool recurse,
                            ZeFileFilter* filter);
    /// Keeps the items whose extension is one of the ';'-separated extensions (ignoring case),
    /// cutting it off with strip; an empty extensions text keeps everything.
    static void FilterByExtensions(ZeArray<ZeString>& list, const ZeString& extensions, bool stripExtension);
    /// The first CombinePath(folder, name) that exists, in list order; name itself when none does.
    static ZeString FindInFolders(const ZeString& name, const ZeArray<ZeString>& folders);

    // -- Creating, deleting, copying and moving (ZeFile_Operations.cpp); no rollback on failure.
    // Every service that deletes, renames or moves refuses the empty path, and DeleteDirectory and
    // Move of a folder refuse the root and the home folder; names joined to a target folder must
    // stay inside it.

    /// Creates one folder; false when it exists already. Throws "Could not create path \"{0}\".".
    static bool CreateDirectory(const ZeString& path);
    /// Creates the folder and every missing folder above it ('/' separators only); true when at
    /// least one folder was created. Throws "Could not create path \"{0}\"." naming the partial
    /// path that failed.
    static bool CreatePath(const ZeString& path);
    /// Renames or moves a file or folder within one file system; nothing when skipWhenSame and the
    /// texts are equal (case counts). Never replaces an existing target. Throws "Could not rename
    /// file \"{0}\" to \"{1}\".".
    static void Rename(const ZeString& from, const ZeString& to, bool skipWhenSame);
    /// Deletes a file (or a link). Throws "Could not delete file \"{0}\".".
    static void Delete(const ZeString& path);
    /// Removes an empty folder. Throws "Could not remove directory \"{0}\".".
    static void RemoveDirectory(const ZeString& path);
    /// Calls visitor for every entry below path, depth first, a folder after its contents, and for
    /// path itself unless skipRoot; for a path that is no folder, once. Links are reported as
    /// files and never followed. The visitor's exceptions end the walk and propagate.
    static void WalkTree(const ZeString& path, ZeFileTreeVisitor visitor, void* context, bool skipRoot);
    /// Deletes a folder with everything in it (or a single file); stops at the first failure.
    static void DeleteDirectory(const ZeString& path);
    /// Copies one file's bytes to to, replacing it only once the copy is complete; a file of a
    /// package folder is copied out of its package. Throws the file stream's messages:
    /// "File \"{0}\" could not be opened. ..." (257) and the like.
    static void CopyFile(const ZeString& from, const ZeString& to);
    /// CopyFile into folder under the file's own name.
    static void CopyToFolder(const ZeString& file, const ZeString& folder);
    /// Copies a file, or a folder with everything in it (in natural order). A packed folder stays
    /// packed: its package file is copied, and the items it holds are not written out beside it;
    /// a folder inside a packed folder (no package file of its own) is written out as files.
    static void Copy(const ZeString& from, const ZeString& to);
    /// Moves a file (by renaming, else by copying and deleting), or a folder with everything in it;
    /// packed folders as Copy. A source that cannot be deleted after its copy stays; nothing is
    /// raised for it.
    static void Move(const ZeString& from, const ZeString& to);
    /// Move into folder under the file's own name.
    static void MoveToFolder(const ZeString& file, const ZeString& folder);
    /// Copies the named entries of folder from into to; a named folder is only created, empty.
    static void CopySelected(const ZeString& from, const ZeString& to, const ZeArray<ZeString>& names);
    /// Copies a folder tree without the entries whose relative paths equal an excluded name
    /// (ignoring case); only those items themselves are left out. Packed folders as Copy, except
    /// that a package file left out has its items written out as files.
    static void CopyExcept(const ZeString& from, const ZeString& to, const ZeArray<ZeString>& excluded);
    /// A path in the temporary folder that does not exist: the folder, '/', a number and suffix.
    /// Sequential numbers count up from none (then 1, 2, ...) to the first free name; otherwise the
    /// number is drawn from the system's unpredictable random source. Existing files are never
    /// touched.
    static ZeString GetTemporaryFileName(bool sequential, const ZeString& suffix);

    // -- Installed products (ZeFile_Installations.cpp)

    /// The common list of installed products: "ZeInstallations.dat" in the CommonData folder.
    static ZeString GetInstallationsListPath();
    /// True when the folder holds "setup.state", the mark a product's installer leaves.
    static bool IsInstallationFolder(const ZeString& folder);
    /// The installation folder of the product with that uninstall entry name: the uninstaller's
    /// folder from the entry (the registry is always empty here, so there is none), else
    /// ProgramRoot/KorvantaProduction/keyName, else that path with every "KorvantaProduction "
    /// (ASCII case ignored) removed; the first one that is an installation folder. Throws
    /// "Software installation has not been found. Please use the newest installer." otherwise.
    static ZeString GetSoftwareInstallationPath(const ZeString& keyName);

    // -- Folder trees and folder navigation (ZeFile_Trees.cpp)

    /// Appends the files (with includeFiles, first) and then the folders of folder below parent,
    /// each folder with its own subtree. Throws the listing's failure for a folder it cannot list.
    static void BuildFileTree(bool includeFiles, const ZeString& folder, ZeFileTreeNode* parent);
    /// The folder shown just above path in a folder tree (expanded fully when deep).
    static ZeString GetPreviousFolder(const ZeString& path, bool deep);
    /// The folder shown just below path in a folder tree; with deep and descend its first
    /// subfolder. After the last top-level item comes the first one again.
    static ZeString GetNextFolder(const ZeString& path, bool deep, bool descend);

    // -- Drives and the search path (ZeFile_Drives.cpp)

    /// Appends the machine's drives: "/" and the user's home folder.
    static void GetDrives(ZeArray<ZeString>& list);
    /// Volume labels cannot be set from here on this system: nothing happens.
    static void SetVolumeLabel(const ZeString& root, const ZeString& label);
    /// Appends the folders of the "PATH" variable, split at ':' (empty parts stay as empty texts).
    static void GetSystemPathList(ZeArray<ZeString>& list);
    /// Replaces the process's "PATH" variable with the list joined by ':'.
    static void SetSystemPathList(const ZeArray<ZeString>& list);

    // -- Running programs, commands and shortcuts (ZeFile_Programs.cpp). Programs are started
    // from argument vectors, never through a command text.

    /// Starts file with the arguments (may be null); a bare name is looked up in "PATH". With wait
    /// returns the exit code (-1 when it ended by a signal), else the process id. When the direct
    /// start fails (or shellOnly), the document or address is opened with its registered program
    /// ("xdg-open"; only http, https, mailto and file addresses and existing paths), then 0 or,
    /// with wait, the opener's exit code. Throws "Could not execute file \"{0}\"." when that fails too.
    static int32_t Execute(const ZeString& file, const ZeArray<ZeString>* arguments, const ZeString& workingFolder,
                           bool wait, bool shellOnly);
    /// Opens a web address in the browser; nothing for the empty text; never throws.
    static void ExecuteWWW(const ZeString& address);
    /// Opens a new mail to the address ("mailto: " address, "?subject=" subject); never throws.
    /// False when no program could be started for it (no mail client is configured).
    static bool ExecuteMail(const ZeString& address, const ZeString& subject);
    /// Runs the command through the command interpreter ("/bin/sh -c") and returns its exit status.
    static int32_t RunSystemCommand(const ZeString& command);
    /// The file, then each argument after a blank; one with a blank and no '"' in double quotes.
    static ZeString BuildCommandLine(const ZeString& file, const ZeArray<ZeString>* arguments);
    /// Writes "cd folder" (when not empty) and the command line as lines of a script.
    static void WriteCommand(ZeStream& stream, const ZeString& file, const ZeArray<ZeString>* arguments,
                             const ZeString& workingFolder);
    /// Writes the line "set name=value".
    static void WriteSetCommand(ZeStream& stream, const ZeString& name, const ZeString& value);
    /// A web address (holding "://") becomes the internet shortcut linkPath + ".url"; any other
    /// target the symbolic link linkPath + ".lnk" (arguments and description have no place in it).
    /// Throws "Could not resolve path {0}." for a target that does not exist or is longer than 259
    /// characters, "Could not create file link at \"{0}\" to \"{1}\"." when the link cannot be made.
    static void CreateLink(const ZeString& target, const ZeString& linkPath, const ZeString& arguments,
                           const ZeString& description);
    /// Deletes linkPath + ".url" when it exists, else linkPath + ".lnk" (which must exist).
    static void DeleteLink(const ZeString& linkPath);
    /// Sends the process's standard output to the file, or back where it went first for the empty path.
    static void RedirectStandardOutput(const ZeString& path);
    // ==== End of file services ==================================================================
};
