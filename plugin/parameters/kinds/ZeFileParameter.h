// ZeFileParameter: a parameter whose value is a path, shown as an edit box, a path selector or a
// list of the files in the value's folder (which makes it automatable like a choice).
#pragma once

#include "core/containers/ZeArray.h"
#include "core/threads/ZeLock.h"
#include "plugin/parameters/ZeParameter.h"

#include <cstdint>

class ZeFileTypeFilterList;

/// How a file parameter is shown.
enum class ZeFilePresentation : int32_t
{
    EditBox = 0,
    PathSelector = 1,
    FileList = 2,
};

/// A path value. Relative paths resolve against BaseFolder; in the file-list presentation a path
/// inside the user's documents folder is stored as "~/..." so that a record survives a change of
/// the profile path. The file list (folder, names, current index) is guarded by the parameter's own
/// lock, since host automation may select a file while the editor shows the list. The file filter
/// is borrowed. Throws ZeException "Could not acquire lock." when the list lock cannot be taken.
///
/// Its editor control (made by the editor) is an edit box, a path selector or, for the file list,
/// the path panel with the user's favourite folders (ZePathPanel), which follows the path.
class ZeFileParameter : public ZeValueParameter
{
public:
    ZeFileParameter();
    ~ZeFileParameter() override;
    /// Nothing to reset: the group reset leaves it alone.
    void ResetToDefault() override {}

    /// Names the parameter and sets the default path, the presentation and the filter.
    void Setup(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
               const ZeString& defaultPath, ZeFilePresentation presentation, const ZeFileTypeFilterList* fileTypes);
    /// Sets the value: relative when the text lies in BaseFolder, else absolute; then announces it.
    void SetPath(const ZeString& text);
    /// Rescans the value's folder when it is not the one listed last (file list only).
    void RefreshList();
    /// File list: scans the value's folder again, listed or not.
    void RescanList();

    /// File list: the current file's position (0 with fewer than two files); else 0.
    double GetNormalisedValue() override;
    /// File list: selects the file nearest to position x (count - 1); true when the file changed.
    bool SetNormalizedValue(double position) override;
    int32_t GetStepCount() override;
    /// The path.
    ZeString GetValueText() override;
    /// File list: the name (without extension) of the file at x, "Undefined" for an empty folder.
    ZeString GetValueTextAt(double position) override;
    /// Saves or loads the path under the reference text (see the class comment for "~/").
    void Store(ZeStoreContext& context, bool force) override;
    /// The value the control chose: the path as it is (absolute), then announced as SetPath does.
    void TakePathFromControl(const ZeString& path, bool absolute);

    const ZeString& GetPath() const noexcept { return m_path; }
    bool IsAbsolute() const noexcept { return m_absolute; }
    void SetBaseFolder(const ZeString& folder) { m_baseFolder = folder; }
    ZeFilePresentation GetPresentation() const noexcept { return m_presentation; }
    /// The path resolved against BaseFolder unless it is absolute.
    ZeString GetFullPath() const;
    const ZeString& GetBaseFolder() const noexcept { return m_baseFolder; }
    const ZeFileTypeFilterList* GetFileTypes() const noexcept { return m_fileTypes; }
    bool IsCustomPath() const noexcept { return m_customPath != 0; }
    void SetCustomPath(bool custom) noexcept { m_customPath = custom ? 1 : 0; }
    /// The custom-path state as the byte a check box binds to.
    uint8_t* GetCustomPathByte() noexcept { return &m_customPath; }
    /// An edit box placed with its caption into the parent (the editor's CreateControl answers null
    /// then).
    bool IsCaptioned() const noexcept { return m_captioned; }
    void SetCaptioned(bool captioned) noexcept { m_captioned = captioned; }
    int32_t GetControlWidth() const noexcept { return m_controlWidth; }
    void SetControlWidth(int32_t width) noexcept { m_controlWidth = width; }
    /// The folder "~/" stands for; empty means the user's XDG documents folder, else the home folder.
    void SetDocumentsFolder(const ZeString& folder) { m_documentsFolder = folder; }
    ZeString GetDocumentsFolder() const;
    int32_t GetFileCount();
    int32_t GetCurrentIndex();

private:
    /// RefreshList with the list lock held.
    void RefreshListLocked();
    int32_t IndexAt(double position) const noexcept;
    bool IsFileList() const noexcept { return m_presentation == ZeFilePresentation::FileList; }

    ZeString m_path;
    ZeString m_baseFolder;
    ZeString m_documentsFolder;
    bool m_absolute = true;
    uint8_t m_customPath = 0;
    bool m_captioned = false;
    ZeFilePresentation m_presentation = ZeFilePresentation::EditBox;
    const ZeFileTypeFilterList* m_fileTypes = nullptr;
    int32_t m_controlWidth = 0;
    ZeCriticalSectionLock m_listLock;
    ZeString m_listedFolder;
    ZeArray<ZeString> m_files;
    int32_t m_currentIndex = -1;
    /// Set once the list was scanned, so that an empty folder is not rescanned on every look.
    bool m_listed = false;
};
