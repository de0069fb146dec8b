// ZeFileButton: a push button that chooses files in the file selection window or takes them dropped.
#pragma once

#include "controls/ZeButton.h"
#include "controls/ZeControlAcceptFilesT.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/text/ZeString.h"

#include <cstdint>

/// A button for a file tool. A click opens the file selection window ("File_" + the button's id) with
/// the title and the filter list: in save mode it asks for a file to write (and before rewriting
/// one), with multiple files several can be marked. Files dropped on the enabled button are taken
/// when their extension belongs to the filter list; in save mode only after "Are you sure you want
/// to rewrite the file(s)?" is answered Yes. Either way the chosen files replace the list and
/// FilesChosenEvent fires with the button as sender (posted after a click, at once on a drop), so a
/// handler reads the list from the button.
///
/// The parent owns the button; the button owns its filter list. GUI thread.
class ZeFileButton : public ZeControlAcceptFilesT<ZeButton>
{
public:
    /// Option bits.
    static constexpr uint8_t kSaveMode = 1;
    static constexpr uint8_t kMultipleFiles = 2;

    ZeFileButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& content, const ZeString& dialogTitle,
                 bool saveMode, bool multipleFiles);

    /// Opens the file selection window; on Ok the chosen files replace the list.
    void Click() override;
    /// The drop: false (the list unchanged) when nothing was taken.
    bool AcceptFiles(const ZeArray<ZeString>& paths) override;

    const ZeArray<ZeString>& GetFiles() const noexcept { return files; }
    bool IsSaveMode() const noexcept { return (options & kSaveMode) != 0; }

    /// The chosen or dropped files, full paths in the order given.
    ZeArray<ZeString> files;
    ZeString dialogTitle;
    uint8_t options = 0;
    /// The file-type groups of the window and of the drops (empty: every file).
    ZeFileTypeFilterList filters;
    ZeControlEvent FilesChosenEvent;
};
