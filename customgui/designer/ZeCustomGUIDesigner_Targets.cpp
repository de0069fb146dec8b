// The designer's targets report, target fixing and the clearing of an exported GUI.
#include "customgui/designer/ZeCustomGUIDesigner.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "io/ZeTextHelpers.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <vector>

namespace
{
// One line of the targets report: a used multiparameter.
struct ReportEntry
{
    ZeString label;
    int32_t count = 1;
    ZeString note;
};

void AppendNote(ZeString& note, const ZeString& text)
{
    if (!note.IsEmpty())
        note.Append(ZeString(", "));
    note.Append(text);
}

// Counts one target of an item into the report, keeping the entries sorted by label.
void CountTarget(ZeAudioPlugin& device, std::vector<ReportEntry>& entries, std::vector<uint8_t>& seen, int32_t target,
                 const ZeString& storedId, const ZeCustomGUIItem& item)
{
    if (target < 0 || target >= device.GetMultiParameterCount())
        return;
    ZeMultiParameter* parameter = ZePluginModulation(device).GetMultiParameter(target);
    if (parameter == nullptr)
        return;
    seen[static_cast<size_t>(target)] = 1;
    const ZeString label = parameter->GetLabel(false, false);
    const auto before = [](const ReportEntry& entry, const ZeString& text)
    { return entry.label.CompareNatural(0, text, 0, 2147483647) < 0; };
    auto at = std::lower_bound(entries.begin(), entries.end(), label, before);
    if (at == entries.end() || at->label.CompareNatural(0, label, 0, 2147483647) != 0)
        at = entries.insert(at, ReportEntry{label, 1, ZeString()});
    else
        ++at->count;
    if (!item.name.EqualsNoCase(parameter->Name))
        AppendNote(at->note, item.name);
    if (!storedId.IsEmpty() && !storedId.EqualsNoCase(parameter->GetFullName()))
    {
        ZeString mismatch("ID mismatch (should be ");
        mismatch.Append(storedId);
        mismatch.Append(ZeString(") !!!"));
        AppendNote(at->note, mismatch);
    }
}

// The report and the fixing visit the enabled items and those bound to a target.
bool Visited(const ZeCustomGUIItem& item)
{
    return item.enabled || item.HasTarget();
}

// An output name is a file of the device folder itself, as the export writes it.
bool NamesAFileOfTheFolder(const ZeString& name)
{
    if (name.IsEmpty() || name == ZeString(".") || name == ZeString(".."))
        return false;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] == u'/' || name[i] == u'\\')
            return false;
    return true;
}
} // namespace

ZeString ZeCustomGUIDesigner::BuildTargetsReport() const
{
    ZeString text("CONTROLS & TARGETS:\n");
    if (m_device == nullptr)
        return text;
    ZeAudioPlugin& device = *m_device;
    std::vector<uint8_t> seen(static_cast<size_t>(std::max(0, device.GetMultiParameterCount())), 0);
    std::vector<ReportEntry> entries;
    for (int32_t i = 0; i < m_project->GetItemCount(); ++i)
    {
        const ZeCustomGUIItem& item = *m_project->GetItem(i);
        if (!Visited(item))
            continue;
        CountTarget(device, entries, seen, item.target, item.targetId, item);
        if (item.hasTarget2)
            CountTarget(device, entries, seen, item.target2, item.target2Id, item);
    }
    for (const ReportEntry& entry : entries)
    {
        text.Append(ZeString("\n"));
        if (entry.count > 1)
            text.Append(ZeFormatter(ZeString("{0}   {1}x")).AddString(entry.label).AddInteger(entry.count).GetText());
        else
            text.Append(entry.label);
        if (!entry.note.IsEmpty())
        {
            text.Append(ZeString("     ("));
            text.Append(entry.note);
            text.Append(ZeString(")"));
        }
    }
    ZeString unused;
    for (int32_t i = 0; i < device.GetMultiParameterCount(); ++i)
    {
        ZeMultiParameter* parameter = ZePluginModulation(device).GetMultiParameter(i);
        if (parameter == nullptr || seen[static_cast<size_t>(i)] != 0)
            continue;
        const ZeString name = parameter->Name;
        if (name.IsEmpty() || name[0] == u'*')
            continue;
        unused.Append(ZeString("\n"));
        unused.Append(parameter->GetLabel(false, false));
    }
    if (!unused.IsEmpty())
    {
        text.Append(ZeString("\n\nUNUSED TARGETS:\n"));
        text.Append(unused);
    }
    return text;
}

ZeString ZeCustomGUIDesigner::FixTargets()
{
    ZeString report;
    if (m_device == nullptr)
        return report;
    for (int32_t i = 0; i < m_project->GetItemCount(); ++i)
    {
        ZeCustomGUIItem& item = *m_project->GetItem(i);
        if (!Visited(item))
            continue;
        // A remapped target is told like an attached one, and an open settings window of the item
        // shows its new label instead of the mismatch.
        const auto attached = [&item](ZeMultiParameter& parameter)
        {
            item.OnTargetAttached(parameter);
            item.RefreshTargetLabels();
        };
        ZeCustomGUI::RemapTarget(*m_device, item.target, item.targetId, item.name, attached, report);
        if (item.hasTarget2)
            ZeCustomGUI::RemapTarget(*m_device, item.target2, item.target2Id, item.name, attached, report);
    }
    return report;
}

void ZeCustomGUIDesigner::ShowAllTargets()
{
    ShowInformationViewer(this, ZeContentPtr(BuildTargetsReport(), 0), ZeString(), false, ZeContentPtr(),
                          ZeContentPtr());
}

void ZeCustomGUIDesigner::FixAllTargets()
{
    const ZeString report = FixTargets();
    if (report.IsEmpty())
        ShowInformationBox(this, ZeContentPtr(ZeString("Nothing to fix."), 0), ZeString());
    else
        ShowInformationViewer(this, ZeContentPtr(report, 0), ZeString(), false, ZeContentPtr(), ZeContentPtr());
    Invalidate();
}

void ZeCustomGUIDesigner::ClearExport()
{
    const ZeString& output = m_project->settings.output;
    if (output.IsEmpty())
        throw ZeException(ZeString(), ZeString("Output path has not been defined yet."), 0);
    if (m_device != nullptr)
    {
        const ZeString deviceName = ZeCustomGUI::GetLoadedDeviceName(*m_device);
        if (!ZeCustomGUI::OutputNamesLoadedDevice(*m_device, output))
        {
            const ZeString question = ZeFormatter(ZeString("Output device \"{0}\" isn't the same as loaded device "
                                                           "\"{1}\".\n\nAre you sure you want to continue?"))
                                          .AddString(output)
                                          .AddString(deviceName)
                                          .GetText();
            if (!AskQuestion(this, ZeContentPtr(question, 0), false, ZeString()))
                return;
        }
    }
    // Only a file of the device folder itself is cleared: a name that climbs out of it (or into a
    // sub-folder the export never writes) would delete someone else's files. A plug-in with its own
    // device list exports for devices that have no file, so their GUI is cleared without one too.
    const ZeString devicePath = ZeFile::CombinePath(m_project->deviceFolder, output);
    if (m_project->deviceFolder.IsEmpty() || !NamesAFileOfTheFolder(output) ||
        (!ZeCustomGUI::TakesDevicesFromItsOwnList(m_device) && !ZeFile::FileExists(devicePath, true)))
        throw ZeException(ZeString(), ZeString("The output device doesn't exist."), 0);
    const ZeString definitionPath = ZeFile::ChangeExtension(devicePath, ZeString("xml"));
    ZeString folderName(".");
    folderName.Append(ZeFile::GetFileNameWithoutExtension(definitionPath));
    const ZeString imageFolder = ZeFile::CombinePath(ZeFile::GetDirectory(definitionPath), folderName);
    if (ZeFile::DirectoryExists(imageFolder, false))
        ZeFile::DeleteDirectory(imageFolder);
    if (ZeFile::FileExists(definitionPath, false))
        ZeFile::Delete(definitionPath);
}
