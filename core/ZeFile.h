// ZeFile: static file and path services; here the path texts and the file-system queries of start-up.
#pragma once

#include "core/ZeString.h"

#include <cstdint>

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

/// Static file and path services. Paths travel in one uniform form: absolute (they begin with
/// '/'), '/' as the only separator, no trailing separator; the root folder itself is the empty
/// text in that form, as a drive root is written without its separator. '\' is accepted on input
/// where a service says so.
///
/// The path texts (CombinePath, ChangeExtension, GetFullPath, MakeRelativePath, GetSiblingPath,
/// GetFileName, GetDirectory) work on text only and never touch the file system, except that
/// GetFullPath of a relative path asks for the current directory. The file-system services here
/// are the ones the module needs at start-up; the stream and file subsystem adds the rest of the
/// class (virtual files, folder trees, streams).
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

    /// The process's current directory in the uniform form (the root is the empty text).
    static ZeString GetCurrentDirectory();

    /// The path relative to the base folder ("../b/c.txt"); the empty text when the two are equal
    /// (ignoring case); the path itself when the base is empty or they share no leading part.
    static ZeString MakeRelativePath(const ZeString& path, const ZeString& base);

    /// The name placed in the folder of path: CombinePath(GetDirectory(path), name).
    static ZeString GetSiblingPath(ZeString path, const ZeString& name);

    /// The text after the last '\', or failing that the last '/'; the whole text without either.
    static ZeString GetFileName(const ZeString& path);

    /// The text before that same separator; the empty text when the path has none.
    static ZeString GetDirectory(const ZeString& path);

    // ---- File-system services --------------------------------------------------------------------

    /// True for an existing file or folder; the empty path counts as existing. includeVirtual
    /// asks for files packed in package folders as well (none are registered yet).
    static bool Exists(const ZeString& path, bool includeVirtual);

    /// Creates the folder and every missing folder above it ('/' separators only); true when at
    /// least one folder was created. Throws "Could not create path \"{0}\"." naming the partial
    /// path that failed, followed by the system's error text.
    static bool CreatePath(const ZeString& path);

    /// Copies one file's bytes to to, replacing it. Throws "Could not copy file \"{0}\" to
    /// \"{1}\"." followed by the system's error text.
    static void CopyFile(const ZeString& from, const ZeString& to);

    /// Copies a file (folder trees come with the file subsystem).
    static void Copy(const ZeString& from, const ZeString& to);

    /// The folder of a kind in the uniform form, cached on first use for the life of the process;
    /// the empty text for a kind the system has no folder for. UserData is
    /// $XDG_DATA_HOME/KorvantaProduction (by default ~/.local/share/KorvantaProduction), CommonData
    /// its sub-folder "Common". Neither is created here. UserTemp is created on every call.
    static ZeString GetSpecialPath(ZeSpecialPath kind);
};
