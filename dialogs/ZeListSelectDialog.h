// ZeListSelectDialog: the modal choice of one text of a list, with a search field.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZeControl;
class ZeSearchListWindow;

/// Shows the texts in a list under a "Search" field (ZeSearchListWindow) with "Ok" and "Cancel"; a
/// double click on a row confirms it. The dialog copies the texts and lives for its Run; the parent
/// (may be null) is not owned. GUI thread.
class ZeListSelectDialog
{
public:
    /// Runs with the shown window before the modal loop starts; tests pick a row and end it here.
    static std::function<void(ZeControl& window)>& ShownHook() noexcept;

    ZeListSelectDialog(const ZeString& windowId, ZeControl* parent, const ZeString& title,
                       const ZeArray<ZeString>& texts);
    ~ZeListSelectDialog();
    ZeListSelectDialog(const ZeListSelectDialog&) = delete;
    ZeListSelectDialog& operator=(const ZeListSelectDialog&) = delete;

    /// Preselects the text at index (nothing outside the list).
    void Select(int32_t index);
    /// Runs the dialog modally; answers its result (1: confirmed).
    int32_t Run();
    /// The index of the chosen text, or -1.
    int32_t GetSelectedIndex() const;

private:
    ZeArray<ZeString> m_texts;
    std::unique_ptr<ZeSearchListWindow> m_window;
};
