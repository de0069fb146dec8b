// ZeModuleBanksEditor: the "Banks" panel of a modular module: how many banks it keeps, their names,
// and inserting, deleting, saving, loading and copying banks.
#pragma once

#include "controls/panels/ZePanel.h"
#include "hosting/ZeAudioPluginModular.h"

#include <cstdint>

class ZeEdit;
class ZeListBoxModel;
class ZeListControl;

/// Edits the banks of one module: the list "Banks" shows their names (one-based numbers), its
/// selection is the current bank; the buttons below it, the "Bank name" field of the selected bank
/// and the "Save & load on change" caption button (saveLoadOnChange) act on the module. Errors go
/// to the error box and change nothing. Does not own the module. GUI thread.
class ZeModuleBanksEditor : public ZePanel
{
public:
    ZeModuleBanksEditor(ZeControl* parent, ZeAudioPluginModular::Module& module);
    ~ZeModuleBanksEditor() override;

    /// "Number of banks": 1 to 128; banks beyond a lowered count are kept for a later raise.
    void SetBankCount(int32_t count);
    /// The list's selection became bank n: saved and loaded on the way when saveLoadOnChange is on.
    void SelectBank(int32_t n);
    /// A row was dragged from row from to row to: the bank moves there with its settings and name,
    /// and the list's selection then becomes the current bank (KeepMovedBankCurrent).
    void MoveBank(int32_t from, int32_t to, int32_t selection);
    /// After a drag: bank n becomes current without a save or a load, whatever saveLoadOnChange says.
    void KeepMovedBankCurrent(int32_t n);
    /// An empty bank before the current one, which it becomes; "There are too many banks." at 128.
    void InsertBank();
    /// Deletes the current bank and loads the one that takes its place; "There are no banks left
    /// to delete." below 2 banks.
    void DeleteBank();
    void SaveBank();
    void LoadBank();
    void CopyBank();
    void PasteBank();
    /// The names of the banks in use on the clipboard, each followed by a line feed.
    void CopyBankNames();
    /// The clipboard's lines become the names of the first banks (trimmed); other banks keep theirs.
    void PasteBankNames();
    /// The module's current bank's element on the clipboard in its compact "$" form.
    static void CopyBankToClipboard(const ZeAudioPluginModular::Module& module);
    /// The module's current bank's element becomes a copy of the clipboard's (not loaded into the
    /// plug-in); text that holds no element throws and leaves the bank as it was.
    static void PasteBankFromClipboard(ZeAudioPluginModular::Module& module);
    /// The rows and the name field from the module's banks.
    void Refresh();

    ZeListControl* GetList() const noexcept { return m_list; }
    /// The "Bank name" field; it edits the name of the selected bank.
    ZeEdit* GetNameEdit() const noexcept { return m_name; }
    bool saveLoadOnChange = false;

    /// The buttons in their row order: Insert, Delete, Save, Load, Copy bank, Paste bank, Copy
    /// bank names and Paste bank names.
    static constexpr int32_t kButtonCount = 8;
    void RunButton(int32_t index);

private:
    ZeAudioPluginModular::Module* m_module;
    ZeListControl* m_list = nullptr;
    ZeListBoxModel* m_rows = nullptr;
    ZeEdit* m_name = nullptr;
};
