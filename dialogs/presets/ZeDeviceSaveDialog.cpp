// The device save dialog: flags and information of an exported device, and its storing.
#include "dialogs/presets/ZeDeviceSaveDialog.h"

#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "dialogs/files/ZeDirectoryTree.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/presets/ZeCategorizerFlagsPanel.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "presets/ZeCategorizer.h"

#include <cstring>

namespace
{
constexpr uint16_t kSelectorOptions = 62;

struct InfoField
{
    const char* key;
    const char* label;
    ZeString ZeDeviceInfo::*text;
};

constexpr InfoField kInfoFields[] = {
    {"Author", "Author", &ZeDeviceInfo::Author}, {"WWW", "Website", &ZeDeviceInfo::WWW},
    {"EMail", "E-mail", &ZeDeviceInfo::EMail},   {"Requirements", "Requirements", &ZeDeviceInfo::Requirements},
    {"Info", "Info", &ZeDeviceInfo::Info},
};
} // namespace

ZeDeviceSaveDialog::ZeDeviceSaveDialog(ZeControl* parent, const ZeString& windowId, const ZeString& title,
                                       ZeCategorizer* categorizer, ZeCategoryState* deviceState,
                                       ZeDeviceInfo* deviceInfo, const ZeString& proposedFileName)
    : ZeFileSelectorWindow(parent, windowId, true, title, &categorizer->GetFileTypes(), categorizer->GetFolder(),
                           kSelectorOptions)
    , m_categorizer(categorizer)
    , m_deviceState(deviceState)
    , m_deviceInfo(deviceInfo)
{
    auto* layout = new ZeSideLayout(customPanel, 2);
    m_flags = new ZeCategorizerFlagsPanel(customPanel, ZeString("State"), categorizer, deviceState);
    layout->AddControl(m_flags);
    auto* info = new ZePanel(customPanel, ZeString("Info"), false);
    layout->AddControl(info);
    auto* grid = new ZeLayoutGrid(info, 2);
    for (size_t i = 0; i < std::size(kInfoFields); ++i)
    {
        const InfoField& field = kInfoFields[i];
        auto* label = new ZeLabel(info, ZeString(), ZeContentPtr(ZeString::FromUTF8(field.label), 24), false);
        // The editor works on its own copy: the fields, read back by GetInfoCopy.
        auto* edit = new ZeEdit(info, ZeString::FromUTF8(field.key), deviceInfo->*field.text, false);
        edit->layoutRatio.x = 100;
        m_fields[i] = edit;
        grid->AddControl(label);
        grid->AddControl(edit);
    }
    if (!proposedFileName.IsEmpty())
        SetFileName(proposedFileName, true);
}

ZeEdit* ZeDeviceSaveDialog::GetInfoField(const char* key) const noexcept
{
    for (size_t i = 0; i < std::size(kInfoFields); ++i)
        if (std::strcmp(kInfoFields[i].key, key) == 0)
            return m_fields[i];
    return nullptr;
}

ZeDeviceInfo ZeDeviceSaveDialog::GetInfoCopy() const
{
    ZeDeviceInfo copy;
    for (size_t i = 0; i < std::size(kInfoFields); ++i)
        copy.*kInfoFields[i].text = m_fields[i]->GetText();
    return copy;
}

ZeString ZeDeviceSaveDialog::SaveDevice(ZeXMLElement& content)
{
    try
    {
        const ZeString fileName = GetFileName();
        if (fileName.IsEmpty())
            throw ZeException("", "Please enter a file name.");
        ZeDirectoryTree* tree = selector ? selector->tree : nullptr;
        const ZeString folder = tree && tree->GetCurrent() ? tree->GetRelativePathOf(tree->GetCurrent()) : ZeString();
        const ZeString itemName = ZeFile::CombinePath(folder, fileName);
        m_categorizer->StoreItem(itemName, *m_deviceState, *m_deviceInfo, content);
        return itemName;
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 24), ZeString());
        return ZeString();
    }
}
