// ZeListSelectDialog: the modal choice of one text of a list, with a search field.
#include "dialogs/ZeListSelectDialog.h"

#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"

std::function<void(ZeControl& window)>& ZeListSelectDialog::ShownHook() noexcept
{
    static std::function<void(ZeControl & window)> hook;
    return hook;
}

ZeListSelectDialog::ZeListSelectDialog(const ZeString& windowId, ZeControl* parent, const ZeString& title,
                                       const ZeArray<ZeString>& texts)
{
    m_texts = texts;
    m_window = std::make_unique<ZeSearchListWindow>(parent, windowId, title, m_texts, false, true);
    // Each run starts from the given preselection, not from the last run's search and row.
    m_window->flags.saveSubControlState = false;
    // The texts are the caller's (names a user gave): shown as written, not in the style's capitals.
    if (m_window->list != nullptr)
        m_window->list->flags.captionTextOption = false;
}

ZeListSelectDialog::~ZeListSelectDialog() = default;

void ZeListSelectDialog::Select(int32_t index)
{
    if (index >= 0 && index < m_texts.Count())
        m_window->SelectIndex(index);
}

int32_t ZeListSelectDialog::Run()
{
    // Typing goes to the search field; Enter there confirms the selected row.
    m_window->search->SetFocus();
    if (const auto& shown = ShownHook())
    {
        // The hook sees the dialog shown, its controls placed by the first layout; only a shown
        // window places its controls.
        m_window->ShowWindow();
        shown(*m_window);
    }
    return m_window->RunModal();
}

int32_t ZeListSelectDialog::GetSelectedIndex() const
{
    return m_window->GetSelectedSourceIndex();
}
