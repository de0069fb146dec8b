// ZeDirectorySelectorWindow and the path controls of settings panels: ZePathSelector,
// ZeFilePathSelector and ZeFileNameField.
#pragma once

#include "controls/panels/ZePanel.h"
#include "core/text/ZeString.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <functional>

class ZeButton;
class ZeDirectoryTree;
class ZeEdit;
class ZeFileTypeFilterList;

/// A window with a directory tree ("tree") and its directory buttons for choosing a folder, a
/// panel for the caller's controls ("custom") and optionally "Ok" and "Cancel". Its id is
/// "Directory_" + name; it remembers "Root" and "Path". The caller owns it. GUI thread.
class ZeDirectorySelectorWindow : public ZeControl
{
public:
    ZeDirectorySelectorWindow(ZeControl* owner, const ZeString& name, const ZeString& title, const ZeString& rootPath,
                              bool withButtons);
    ~ZeDirectorySelectorWindow() override;

    /// The tree's current folder, or its root.
    ZeString GetSelectedPath() const;
    /// Runs the window modally (the test hook sees it first); answers the modal result.
    int32_t RunDialog();

    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    ZeDirectoryTree* tree = nullptr;
    ZePanel* customPanel = nullptr;
};

/// What the directory selector window calls while it runs; tests drive it here. Empty: nothing.
struct ZeDirectorySelectorHooks
{
    std::function<void(ZeDirectorySelectorWindow* window)> windowShown;
};
ZeDirectorySelectorHooks& ZeGetDirectorySelectorHooks() noexcept;

/// An edit line ("path") with a "select" button that picks a folder in the directory selector
/// window; the text is the folder relative to the root path (full when the root is empty).
class ZePathSelector : public ZePanel
{
public:
    ZePathSelector(ZeControl* parent, const ZeString& id, const ZeString& rootPath);
    ~ZePathSelector() override;

    ZeString GetPath() const;
    /// Shows the text as it is, without a change event.
    void SetPath(const ZeString& text);
    /// Shows a full path as the line keeps it: relative to the root (as it is with no root), without
    /// a change event.
    void ShowPath(const ZeString& fullPath);
    /// Sets the path the user chose as ShowPath shows it; a change (ignoring case) posts the change
    /// event.
    void ApplyChosenPath(const ZeString& fullPath);
    void OnSelectClicked();
    /// The base state, then StateEvent runs at once (code 0, this selector).
    void LoadState(ZeXMLElement& element) override;

    ZeEdit* edit = nullptr;
    ZeString rootPath;
    ZeButton* selectButton = nullptr;
};

/// An edit line ("path") with a button that picks a file in the file selection window; with
/// AddStepButtons, "Left" and "Right" step to the neighbouring file of the same folder, wrapping.
class ZeFilePathSelector : public ZePanel
{
public:
    ZeFilePathSelector(ZeControl* parent, const ZeString& id, bool saveMode, const ZeString& title,
                       const ZeFileTypeFilterList* filters, const ZeString& baseFolder);
    ~ZeFilePathSelector() override;

    void AddStepButtons();
    /// Moves to the next (+1) or previous (-1) file of the folder that passes the filters.
    void Step(int32_t step);
    void OnSelectClicked();
    /// Shows the chosen full path (relative to the second base folder or the base folder when it
    /// lies in one) and posts the change event.
    void ApplyChosenPath(const ZeString& fullPath);
    ZeString GetPath() const;
    /// The base state, then StateEvent runs at once (code 0, this selector).
    void LoadState(ZeXMLElement& element) override;

    ZeEdit* edit = nullptr;
    const ZeFileTypeFilterList* filters = nullptr;
    bool saveMode = false;
    ZeString title;
    ZeString baseFolder;
    ZeButton* selectButton = nullptr;
    ZeString secondBaseFolder;
};

/// A read-only line showing the file name of a stored full path, with "Search" (the file
/// selection window), optionally "Clear", taking a dropped file; keeps "Path" in its state.
class ZeFileNameField : public ZePanel
{
public:
    ZeFileNameField(ZeControl* parent, const ZeString& id, bool saveMode, const ZeString& title,
                    const ZeFileTypeFilterList* filters, bool withClear, const ZeString& startFolder);
    ~ZeFileNameField() override;

    const ZeString& GetPath() const noexcept { return path; }
    void SetPath(const ZeString& fullPath, bool notify);
    void OnSearchClicked();

    void Actualise() override;
    bool AcceptFiles(const ZeArray<ZeString>& paths) override;
    bool SaveState(ZeXMLElement& element) override;
    /// The path from "Path" (missing: empty), shown; then StateEvent runs at once (code 0, this field).
    void LoadState(ZeXMLElement& element) override;

    ZeEdit* edit = nullptr;
    const ZeFileTypeFilterList* filters = nullptr;
    bool saveMode = false;
    ZeString path;
    ZeString title;
    ZeString startFolder;
};
