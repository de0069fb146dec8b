// The plug-in menu's settings actions of ZeAudioPlugin: save and load through the clipboard or a
// settings file chosen in the file selection window, with the question before all A-H slots are
// overwritten.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "core/ZeException.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeClipboard.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/ZeFileStream.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/settings/ZePluginSettings_Internal.h"
#include "plugin/state/ZeAudioPlugin_Internal.h"

namespace
{
/// The modifier keys over the editor window, or of the window system when there is no editor.
uint8_t CurrentModifierKeys(ZeControl* editor)
{
    if (editor != nullptr)
        return editor->GetModifierKeys();
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    return system != nullptr ? system->GetModifierKeys() : 0;
}
} // namespace

bool ZeAudioPluginEditor::ChooseSettingsFile(bool save, ZeString& path)
{
    ZeFileTypeFilterList filters;
    // The two directions name their one group differently.
    filters.Add(ZeString::FromLatin1(save ? "Settings files" : "Setting files"), ZeString("zesettings"));
    path = ZeString();
    return ZeSelectFile(GetEditorWindow(), ZeString("SaveSettings"), save,
                        ZeString::FromLatin1(save ? "Save settings" : "Load settings"), &filters, ZeString(), path);
}

void ZeAudioPluginEditor::OnSaveSettings()
{
    try
    {
        const uint8_t modifiers = CurrentModifierKeys(GetEditorWindow());
        const bool alt = (modifiers & kModifierAlt) != 0;
        if ((modifiers & kModifierControl) == 0)
        {
            CopySettingsToClipboard(alt);
            return;
        }
        ZeString path;
        if (ChooseSettingsFile(true, path))
            m_plugin.SaveSettingsFile(path, alt);
    }
    catch (const ZeException&)
    {
    }
}

void ZeAudioPluginEditor::OnLoadSettings()
{
    try
    {
        ZeXMLElement tree(m_plugin.GetSettingsRootName());
        m_plugin.UndoStoreSettings(false);
        const uint8_t modifiers = CurrentModifierKeys(GetEditorWindow());
        if ((modifiers & kModifierControl) != 0)
        {
            ZeString path;
            if (!ChooseSettingsFile(false, path))
                return;
            // The whole file is read and parsed before anything is applied; a pipe, a device or a
            // file no plug-in could have written is refused at once.
            ZeFileStream::CheckUserFile(path, ze::detail::kMaxSettingsFileBytes);
            ZeFileStream file(path, ZeFileStream::kRead);
            tree.LoadFromStream(file);
        }
        else
        {
            const ZeString text = ZeClipboard::GetText();
            if (text.IsEmpty())
                return;
            ze::detail::LoadTreeFromText(tree, text);
            const bool allSlots =
                (modifiers & kModifierShift) != 0 &&
                AskQuestion(GetEditorWindow(),
                            ZeContentPtr(ZeString("Are you sure you want to overwrite all of the A-H slots with the "
                                                  "settings from the clipboard?"),
                                         8),
                            true, ZeString());
            ze::detail::LoadPastedSettings(m_plugin, tree, allSlots);
            return;
        }
        ze::detail::LoadPastedSettings(m_plugin, tree, false);
    }
    catch (const ZeException&)
    {
    }
}

void ZeAudioPluginEditor::CopySettingsToClipboard(bool xmlForm)
{
    try
    {
        ZeXMLElement tree(m_plugin.GetSettingsRootName());
        ZeStoreContext context{ZeStoreContext::kSaving, &tree};
        m_plugin.StoreSettingsSnapshot(context);
        ZeClipboard::SetXML(tree, !xmlForm);
    }
    catch (const ZeException&)
    {
    }
}

void ZeAudioPluginEditor::PasteSettingsFromClipboard(bool allSlots)
{
    try
    {
        m_plugin.UndoStoreSettings(false);
        const ZeString text = ZeClipboard::GetText();
        if (text.IsEmpty())
            return;
        m_plugin.LoadPastedSettingsText(text, allSlots);
    }
    catch (const ZeException&)
    {
    }
}
