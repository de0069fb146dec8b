// ZeFileSelectorWindow: the open and save window, and the helpers that pick and load a file.
#pragma once

#include "core/ZeEvent.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/text/ZeString.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <functional>

class ZeBitmap;
class ZeButton;
class ZeEdit;
class ZeFileSelector;
class ZeMenu;
class ZeMicroTuning;
class ZePanel;
class ZeSampleBuffer;

/// The framework's open and save window: a path line ("path"), the file selector ("fileselector"),
/// in save mode a file-name line ("filename"), a filter button ("filter") when the filter list has
/// several groups, a panel for the caller's controls ("custom"), "Ok" and "Cancel". Its window id
/// is "File_" + name; it remembers, when accepted, the folder, the file name and the filter group
/// ("Selector", "Custom", "filterindex", "RootPath", "Path", "FileName").
///
/// In save mode with a filter group of one extension the typed name gets that extension unless it
/// already ends with it ("abc" and "abc.png" both give "abc.png").
///
/// The caller owns the window (usually on its stack) and the filter list, which must outlive it.
/// GUI thread.
class ZeFileSelectorWindow : public ZeControl
{
public:
    /// Flag bits.
    static constexpr uint8_t kSaveMode = 1;
    static constexpr uint8_t kAskOverwrite = 2;
    static constexpr uint8_t kKeepOpenOnChoice = 4;
    /// The file list marks several files (Ctrl+click, Shift+click, Ctrl+A); see GetChosenFiles.
    static constexpr uint8_t kMultipleFiles = 8;

    /// startPath empty: the selector browses the whole computer. selectorOptions: the file
    /// selector's option bits (0x40 also hides the path line).
    ZeFileSelectorWindow(ZeControl* owner, const ZeString& name, bool saveMode, const ZeString& title,
                         const ZeFileTypeFilterList* filters, const ZeString& startPath, uint16_t selectorOptions);
    ~ZeFileSelectorWindow() override;

    /// Opens a folder given relative to the selector's base path when it exists; fixed keeps the
    /// stored state from replacing it.
    void SetPath(const ZeString& path, bool fixed);
    void SetFileName(const ZeString& name, bool fixed);
    void SetPathAndFileName(const ZeString& path, const ZeString& name, bool fixed);
    /// A path relative to the base path, split into folder and name.
    void SetRelativeFilePath(const ZeString& relativePath, bool fixed);
    /// A full path, first made relative to the base path.
    void SetFullFilePath(const ZeString& fullPath, bool fixed);
    /// Selects the folder of a path relative to the base path, then its file in the list and the
    /// name line.
    void SelectFile(const ZeString& relativePath, bool notify);
    /// The same for a full path, made relative to the tree's root folder first.
    void SelectFileInRoot(const ZeString& fullPath, bool notify);
    /// The chosen file name (open mode: the list's current file; save mode: the typed name with
    /// the one extension of the current group added when missing).
    ZeString GetFileName() const;
    /// The selector's current folder (or root) joined with GetFileName.
    ZeString GetFullPath() const;
    /// Lets the file list mark several files at once (kMultipleFiles).
    void AllowMultipleFiles();
    /// The chosen files' full paths in list order, appended to out: with kMultipleFiles every
    /// marked file (in open mode only those that exist), else the one of GetFullPath; in save mode
    /// without a marked file the typed name. Folders are never chosen.
    void GetChosenFiles(ZeArray<ZeString>& out) const;
    ZeString GetFilterCaption(int32_t index) const;
    int32_t GetFilterIndex() const noexcept { return filterIndex; }
    void SetFilterIndex(int32_t index);
    /// Ends the window with the result, asking first before a save overwrites a file.
    void ConfirmAndAccept(int32_t result);
    /// "Ok": accepts a usable file, else says "You have to select a file.".
    void OnOkClicked();
    /// Runs the window modally (the test hook sees it first); answers the modal result.
    int32_t RunDialog();

    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    ZeEdit* pathEdit = nullptr;
    ZeFileSelector* selector = nullptr;
    ZeEdit* fileNameEdit = nullptr;
    ZeButton* filterButton = nullptr;
    ZePanel* customPanel = nullptr;
    const ZeFileTypeFilterList* filters = nullptr;
    int32_t filterIndex = 0;
    ZeFileTypeFilterList currentFilter;
    uint8_t windowFlags = 0;
    ZeButton* okButton = nullptr;
    ZeButton* cancelButton = nullptr;
    ZeControlEvent fileActivated;

private:
    void UpdatePathEdit();
    /// Return in the path field: opens the typed folder (relative to the root, or absolute inside
    /// it); a folder that does not exist is reported and the typed text stays.
    void OpenTypedPath();
    void UpdateFileNameEdit();
    void OnFileChosen();
    void ApplyFilter();
    void ShowFilterMenu();
    /// The typed name with the current group's one extension removed when it ends with it.
    ZeString WithoutSingleExtension(const ZeString& name) const;

    ZeMenu* m_menu = nullptr;
    bool m_pathFixed = false;
    bool m_nameFixed = false;
};

/// What the file selection window calls while it runs; tests drive the window here. Empty: nothing.
struct ZeFileSelectorWindowHooks
{
    /// Called with the window, laid out, just before it runs modally.
    std::function<void(ZeFileSelectorWindow* window)> windowShown;
};
ZeFileSelectorWindowHooks& ZeGetFileSelectorWindowHooks() noexcept;

/// Asks for a file in the file selection window "File_" + name and answers whether one was
/// chosen; path receives its full path. saveMode asks for a name to save under (and before
/// overwriting); an empty startPath browses the computer; a non-empty path given in path opens
/// the window on that file (fixed for this use).
bool ZeSelectFile(ZeControl* owner, const ZeString& name, bool saveMode, const ZeString& title,
                  const ZeFileTypeFilterList* filters, const ZeString& startPath, ZeString& path);

/// The same for several files: the window lets the list mark several (Ctrl+click, Shift+click),
/// and paths receives every chosen full path in list order (replacing what it held). Answers
/// whether at least one was chosen.
bool ZeSelectFiles(ZeControl* owner, const ZeString& name, bool saveMode, const ZeString& title,
                   const ZeFileTypeFilterList* filters, const ZeString& startPath, ZeArray<ZeString>& paths);

/// Picks an image file ("LoadImage", "Load image" by default) and loads it into the bitmap;
/// a loading error is shown as "Error loading file \"{0}\"." and answers false.
bool SelectAndLoadImage(ZeControl* owner, ZeBitmap& bitmap, const ZeString& title, const ZeString& name,
                        ZeString* outPath, const ZeString& startPath);
/// The same for audio files ("LoadAudio", "Load audio file"); the buffer's file name becomes the path.
bool SelectAndLoadAudio(ZeControl* owner, ZeSampleBuffer& buffer, const ZeString& title, const ZeString& name,
                        ZeString* outPath, const ZeString& startPath);
/// The system file dialog: on this system the framework's own window ("SystemFileDialog"), browsing
/// the computer. Answers the chosen path (also written to out), empty when cancelled.
/// Chooses a TUN file in the file selection window and loads it into the tuning (the dialog of
/// `ZeMicroTuning::LoadFromDialog`, installed by the file dialogs' registration).
bool LoadMicroTuningFromDialog(ZeMicroTuning& tuning, ZeControl* parent);
ZeString ShowSystemFileDialog(ZeString& out, ZeControl* owner, bool save, const ZeString& title,
                              const ZeFileTypeFilterList* filters);

/// Registers the layout words "directorytree" (no files, icons), "filelistbox" (no folders, icons)
/// and "fileselector" (options 62, no filter, the whole computer). Idempotent.
void ZeRegisterFileDialogs();
