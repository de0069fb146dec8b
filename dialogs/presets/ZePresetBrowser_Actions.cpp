// ZePresetBrowser: the folder buttons (add, rename, delete) and the preset actions (load, step, add,
// rename, information, favourite, replace, delete, permanent sort, online exchange).
#include "dialogs/presets/ZePresetBrowser.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/presets/ZePresetBrowser_Internal.h"
#include "dialogs/presets/ZePresetListControl.h"
#include "dialogs/presets/ZePresetTreeControl.h"
#include "io/ZeTextHelpers.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetObject.h"

#include <memory>

namespace
{
using Node = ZePresetTree;

// Result the window ends with once a preset has been added or replaced, saved and made current; a
// cancelled or refused action returns before EndModal, so the window stays open.
constexpr int32_t kModalAdded = 2;

// The text is parsed as markup, which is what makes the <cred> tags in the questions work. Text
// put into a question is parsed along with it.
ZeContentPtr Markup(const ZeString& text)
{
    ZeContentPtr content;
    content.Edit().SetSTMLText(text);
    return content;
}

/// The question, with the preset's name as plain text when the presets have names.
bool AskAboutPreset(ZeControl* window, bool named, ZeXMLElement& preset, const char* withName, const char* withoutName)
{
    // withName must hold a {0} for the name: with the name "Pad", "replace the selected preset
    // <cred>{0}</cred> ?" becomes "replace the selected preset <cred>Pad</cred> ?". withoutName is
    // shown as it stands and needs no placeholder.
    const ZeString text = named ? ZeFormatter(ZeString::FromUTF8(withName))
                                      .AddString(ZeHTMLToTextCopy(ze::detail::PresetText(preset, "name")))
                                      .GetText()
                                : ZeString::FromUTF8(withoutName);
    return AskQuestion(window, Markup(text), true, ZeString());
}

// Sets or clears kRootFlag and leaves the other flag bits as they were. The cast is needed because
// | and & promote to int. The flag stays until it is cleared, so a caller that sets it has to
// clear it on the exception path as well as on the normal one.
void SetStoreFlag(ZeXMLElement& root, bool saving) noexcept
{
    root.SetFlags(static_cast<uint8_t>(saving ? (root.GetFlags() | ZeXMLElement::kRootFlag)
                                              : (root.GetFlags() & ~ZeXMLElement::kRootFlag)));
}

/// The element and its node are removed together; false when the element has no parent.
void DestroyElement(ZeXMLElement* element) noexcept
{
    // Null is ignored, and so is an element without a parent, so the root of the preset tree
    // cannot be removed through here. Callers treat the pointer as dead afterwards.
    if (element && element->GetParent())
        element->GetParent()->RemoveSubItem(element);
}
} // namespace

// ---- Current preset --------------------------------------------------------------------------------

void ZePresetBrowser::SetCurrentPreset(ZeXMLElement* preset)
{
    // The id is worked out from the presets collected at this moment, so a caller that adds a
    // preset must have it in the tree before calling. Nothing is saved here.
    if (!preset)
        return;
    ZeArray<ZeXMLElement*> list;
    ZePresetManager::CollectPresets(m_manager->GetTree(), list, true);
    ZeCurrentPreset& current = m_manager->GetCurrentPreset();
    current.id = ZePresetManager::GetPresetID(*preset, list);
    current.name = ze::detail::PresetText(*preset, "name");
    m_manager->UpdatePresetBar();
}

// ---- Folder operations -----------------------------------------------------------------------------

void ZePresetBrowser::AddFolder()
{
    Node* node = m_tree->GetCurrent();
    if (!node || !node->element)
        return;
    // The action works directly on the live tree. An early return before the first change leaves
    // everything as it was; an exception after it is undone by the reload from the file that
    // recover = true asks for.
    Guarded(true,
            [&]
            {
                ZeString name("New folder ");
                if (!EditDialog(this, ZeString("Enter the name of the new folder"), name))
                    return;
                // A folder exists twice, as an element in the preset tree and as a node in the
                // folder tree. Both are made here and linked through child->element, which the
                // other folder actions use to get from the current node to its data. Both come
                // after the dialog, so cancelling leaves neither behind.
                ZeXMLElement* folder = node->element->AddSubItem(ZeString(ze::detail::kFolderElement));
                folder->SetAttribute("Name", ZeVariant(name));
                // The folder tree takes ownership of the new node.
                Node* child = node->AddFolder(new Node());
                child->element = folder;
                child->name = name;
                Save();
                m_tree->MakeCurrent(child);
                m_tree->Actualise();
                Actualise();
            });
}

void ZePresetBrowser::RenameFolder()
{
    Node* node = m_tree->GetCurrent();
    if (!node || !node->element)
        return;
    Guarded(true,
            [&]
            {
                // The dialog edits a copy, so cancelling changes neither the node nor the element.
                ZeString name = node->name;
                if (!EditDialog(this, ZeString("Enter the new name of the folder"), name))
                    return;
                // The node keeps its own copy of the name, which DeleteFolder's question reads, so
                // element and node have to be changed together.
                node->element->SetAttribute("Name", ZeVariant(name));
                node->name = name;
                Save();
                m_tree->Actualise();
                Actualise();
            });
}

void ZePresetBrowser::DeleteFolder()
{
    Node* node = m_tree->GetCurrent();
    // A node without a parent is the root: it cannot be deleted, and there would be no folder to
    // select afterwards.
    if (!node || !node->element || !node->Parent())
        return;
    Guarded(true,
            [&]
            {
                const ZeString question =
                    ZeFormatter("Are you sure you want to delete the selected folder <cred>{0}</cred> "
                                "including all its presets and sub-folders?")
                        .AddString(node->name)
                        .GetText();
                if (!AskQuestion(this, Markup(question), true, ZeString()))
                    return;
                // The order matters: the parent is fetched while the node still exists, and the
                // element is removed through the node before RemoveNode takes the node away.
                Node* parentNode = node->Parent();
                DestroyElement(node->element);
                // The displayed folder and the selection may point to the node being removed, so
                // both are moved off it before RemoveNode.
                m_displayed = nullptr;
                m_tree->selected = parentNode;
                m_tree->RemoveNode(node, false);
                Save();
                m_tree->MakeCurrent(parentNode);
                m_tree->Actualise();
                Actualise();
            });
}

// ---- Loading ---------------------------------------------------------------------------------------

void ZePresetBrowser::LoadSelectedPreset()
{
    // No recovery is asked for, because loading does not save or change the folder structure; an
    // error only shows its box.
    Guarded(false,
            [&]
            {
                ZeXMLElement* preset = GetSelectedPreset();
                if (!preset)
                    return;
                // Applied first, so that a preset that fails to load does not become the current
                // one.
                m_manager->ApplyPreset(*preset, this);
                SetCurrentPreset(preset);
            });
}

void ZePresetBrowser::StepPreset(int32_t kind)
{
    Guarded(false,
            [&]
            {
                const int32_t n = m_list->GetCount();
                // Also keeps the remainders below from dividing by zero.
                if (n == 0)
                    return;
                const int32_t s = m_list->GetSelection();
                int32_t row = 0;
                // Next and previous wrap around. With 5 rows, next from row 4 gives (4 + 1) % 5 =
                // 0, and previous from row 0 gives (0 + 5 - 1) % 5 = 4. Adding n before
                // subtracting keeps the dividend from going negative at row 0, since a C++
                // remainder takes the sign of its dividend. The random choice may land on the row
                // already selected.
                if (kind == 0)
                    row = static_cast<int32_t>(ZeGlobalRandom::Next() % static_cast<uint32_t>(n));
                else if (kind == 1)
                    row = (s + 1) % n;
                else
                    row = (s + n - 1) % n;
                // Reached only for a selection below -1: next from -2 with 5 rows gives -1 % 5 =
                // -1, which becomes the first row.
                if (row < 0)
                    row = 0;
                // The row has to be selected first, because LoadSelectedPreset takes its preset
                // from the list's selection. That call has its own Guarded, so a load error is
                // reported there.
                m_list->SelectIndex(row, false);
                ShowPresetInfo();
                LoadSelectedPreset();
            });
}

// ---- Creating and naming ---------------------------------------------------------------------------

void ZePresetBrowser::AddPreset()
{
    ZeXMLElement* folder = GetSelectedFolder();
    if (!folder)
        return;
    Guarded(true,
            [&]
            {
                ZePresetObject* owner = m_manager->GetOwner();
                ZeXMLElement& root = m_manager->GetTree();
                // SavePreset writes into an element that is already part of the folder, so each
                // way out other than success has to take it out again.
                ZeXMLElement* preset = folder->AddSubItem(ZeString(ze::detail::kPresetElement));
                SetStoreFlag(root, true);
                // The selected preset's name is offered as the proposal; without a selection the
                // proposal is empty.
                ZeXMLElement* selected = GetSelectedPreset();
                const ZeString proposed = selected ? ze::detail::PresetText(*selected, "name") : ZeString();
                bool saved = false;
                try
                {
                    // Without an owner nothing is stored, and saved stays false, which removes the
                    // new element below.
                    saved = owner && owner->SavePreset(*preset, m_list->GetCount(), this, false, proposed);
                }
                catch (...)
                {
                    // The flag is cleared and the unfinished preset removed before the exception
                    // goes on to Guarded, which shows the error and reloads the file.
                    SetStoreFlag(root, false);
                    DestroyElement(preset);
                    throw;
                }
                SetStoreFlag(root, false);
                if (!saved)
                {
                    DestroyElement(preset);
                    return;
                }
                // Saving comes before the preset is made current and the window ends, so a failed
                // save leaves the window open with its error box.
                Save();
                SetCurrentPreset(preset);
                EndModal(kModalAdded);
            });
}

void ZePresetBrowser::AddRandomPreset()
{
    ZeXMLElement* folder = GetSelectedFolder();
    if (!folder)
        return;
    Guarded(true,
            [&]
            {
                ZePresetObject* owner = m_manager->GetOwner();
                ZeXMLElement* preset = folder->AddSubItem(ZeString(ze::detail::kPresetElement));
                // Unlike AddPreset, no name is proposed. An exception here leaves the unfinished
                // element to Guarded's reload, which brings the tree back to the saved file.
                if (!owner || !owner->SavePreset(*preset, m_list->GetCount(), this, true, ZeString()))
                {
                    DestroyElement(preset);
                    return;
                }
                // Set after SavePreset, so the generated name replaces any name the owner wrote.
                preset->SetAttribute("name", ZeVariant(m_manager->GenerateRandomName()));
                Save();
                SetCurrentPreset(preset);
                EndModal(kModalAdded);
            });
}

void ZePresetBrowser::RenamePreset()
{
    Guarded(true,
            [&]
            {
                ZeXMLElement* preset = GetSelectedPreset();
                if (!preset)
                    return;
                ZeString name = ze::detail::PresetText(*preset, "name");
                ZeString info = ze::detail::PresetText(*preset, "info");
                if (!EditDialogWithInfo(this, ZeString("Rename preset"), name, ZeString("Information"), info))
                    return;
                preset->SetAttribute("name", ZeVariant(name));
                // An emptied information field keeps the stored information.
                if (!info.IsEmpty())
                    preset->SetAttribute("info", ZeVariant(info));
                Save();
                Actualise();
            });
}

void ZePresetBrowser::RandomRenamePreset()
{
    Guarded(true,
            [&]
            {
                ZeXMLElement* preset = GetSelectedPreset();
                if (!preset)
                    return;
                // The old name is replaced without a question; the information is left alone.
                preset->SetAttribute("name", ZeVariant(m_manager->GenerateRandomName()));
                Save();
                Actualise();
            });
}

void ZePresetBrowser::EditPresetInfo()
{
    Guarded(true,
            [&]
            {
                ZeXMLElement* preset = GetSelectedPreset();
                if (!preset)
                    return;
                ZeString info = ze::detail::PresetText(*preset, "info");
                if (!EditDialogMultiLine(this, ZeString("Edit preset information"), info))
                    return;
                // Empty text is stored too, so this is the way to clear an information that
                // RenamePreset would keep.
                preset->SetAttribute("info", ZeVariant(info));
                Save();
                Actualise();
            });
}

void ZePresetBrowser::ToggleFavourite()
{
    Guarded(true,
            [&]
            {
                ZeXMLElement* preset = GetSelectedPreset();
                if (!preset)
                    return;
                // The presence of the attribute marks a favourite, not its value, so switching it
                // off removes it instead of writing 0.
                if (preset->FindAttribute("Favourite"))
                    preset->RemoveAttribute("Favourite");
                else
                    preset->SetAttribute("Favourite", ZeVariant(static_cast<uint8_t>(1)));
                Save();
                Actualise();
            });
}

// ---- Replacing, deleting, sorting ------------------------------------------------------------------

void ZePresetBrowser::ReplacePreset()
{
    Guarded(true,
            [&]
            {
                ZeXMLElement* preset = GetSelectedPreset();
                if (!preset)
                    return;
                if (!AskAboutPreset(this, m_namedPresets, *preset,
                                    "Are you sure you want to replace the selected preset <cred>{0}</cred> ?",
                                    "Are you sure you want to replace the selected preset?"))
                    return;
                // These are read before Clear empties the element. The element itself is kept and
                // refilled, so the preset stays at its place in the folder.
                const bool favourite = preset->FindAttribute("Favourite") != nullptr;
                const ZeString name = ze::detail::PresetText(*preset, "name");
                const ZeString info = ze::detail::PresetText(*preset, "info");
                preset->Clear();
                ZeXMLElement& root = m_manager->GetTree();
                SetStoreFlag(root, true);
                try
                {
                    if (ZePresetObject* owner = m_manager->GetOwner())
                        owner->SavePreset(*preset, m_list->GetCount(), this, true, ZeString());
                }
                catch (...)
                {
                    // The preset has already been emptied here. Nothing has been saved yet, so
                    // Guarded's reload brings the old contents back from the file.
                    SetStoreFlag(root, false);
                    throw;
                }
                SetStoreFlag(root, false);
                // Put back after SavePreset, so the old name and information win over anything the
                // owner wrote. Presets without names keep what the owner stored.
                if (m_namedPresets)
                {
                    preset->SetAttribute("name", ZeVariant(name));
                    preset->SetAttribute("info", ZeVariant(info));
                }
                if (favourite)
                    preset->SetAttribute("Favourite", ZeVariant(static_cast<uint8_t>(1)));
                Save();
                SetCurrentPreset(preset);
                EndModal(kModalAdded);
            });
}

void ZePresetBrowser::DeletePreset()
{
    if (!GetSelectedFolder())
        return;
    Guarded(true,
            [&]
            {
                ZeXMLElement* preset = GetSelectedPreset();
                if (!preset)
                    return;
                if (!AskAboutPreset(this, m_namedPresets, *preset,
                                    "Are you sure you want to delete the selected preset <cred>{0}</cred> ?",
                                    "Are you sure you want to delete the selected preset?"))
                    return;
                // Read before anything is removed, since the row is needed to find the list item
                // that belongs to the preset.
                const int32_t row = m_list->GetSelection();
                DestroyElement(preset);
                ZeListBoxModel& model = m_list->GetPresetModel();
                if (ZeListItem* item = m_list->GetItem(row))
                {
                    // The row is taken out by hand so that the list no longer holds an entry for
                    // the removed preset while Save and Actualise run. The item is deleted only
                    // after it has left the array, and only when the model owns its items.
                    model.items.RemoveAt(row, true, false);
                    if (model.ownsItems)
                        delete item;
                }
                Save();
                Actualise();
            });
}

void ZePresetBrowser::SortFolder()
{
    ZeXMLElement* folder = GetSelectedFolder();
    if (!folder)
        return;
    Guarded(true,
            [&]
            {
                // Attribute names compare without case: a folder's "Name" sorts with the presets' "name".
                folder->SortSubItems(ZeString("name"));
                Save();
                Actualise();
            });
}

// ---- Online exchange -------------------------------------------------------------------------------

void ZePresetBrowser::SubmitPreset()
{
    Guarded(true,
            [&]
            {
                ZeXMLElement* preset = GetSelectedPreset();
                if (!preset)
                    return;
                if (GetHooks().exchange)
                    GetHooks().exchange(*m_manager, preset, this);
                // The exchange works on the manager itself and may change the tree the folder
                // nodes point into, so the nodes are built again. This happens even when no hook
                // is set.
                RebuildFolderTree();
            });
}

void ZePresetBrowser::DownloadPresets()
{
    Guarded(true,
            [&]
            {
                if (GetHooks().exchange)
                    GetHooks().exchange(*m_manager, nullptr, this);
                RebuildFolderTree();
            });
}
