// ZeDeviceSaveDialog: the file selector window in which the user exports a device into the
// categorizer folder, with its flags and its device information.
#pragma once

#include "dialogs/files/ZeFileSelectorWindow.h"
#include "presets/ZeDeviceInfo.h"

class ZeCategorizer;
class ZeCategorizerFlagsPanel;
class ZeEdit;
class ZeXMLElement;
struct ZeCategoryState;

/// The save-mode file selector rooted at the categorizer folder with, below the file list, the
/// flags panel "State" on the device state and the information editor "Info" on the dialog's copy
/// of the device information (five one-line fields named after the record's keys). The plug-in
/// passes the window id "SaveDevice" and the title "Export device"; after the dialog ended with 1 it
/// copies GetInfoCopy back into its device information and calls SaveDevice.
///
/// The categorizer, the device state and the device information are the plug-in's and must outlive
/// the dialog. GUI thread.
class ZeDeviceSaveDialog : public ZeFileSelectorWindow
{
public:
    ZeDeviceSaveDialog(ZeControl* parent, const ZeString& windowId, const ZeString& title, ZeCategorizer* categorizer,
                       ZeCategoryState* deviceState, ZeDeviceInfo* deviceInfo, const ZeString& proposedFileName);

    /// Stores the device under the chosen name in the chosen sub-folder (flags of the device
    /// state, the device information) and returns its item name; on failure shows the error and
    /// returns the empty text.
    ZeString SaveDevice(ZeXMLElement& content);

    /// The information as the editor's fields hold it.
    ZeDeviceInfo GetInfoCopy() const;
    ZeCategorizerFlagsPanel* GetFlagsPanel() const noexcept { return m_flags; }
    /// The editor field of a key ("Author", "WWW", "EMail", "Requirements", "Info").
    ZeEdit* GetInfoField(const char* key) const noexcept;

private:
    ZeCategorizer* m_categorizer;
    ZeCategoryState* m_deviceState;
    ZeDeviceInfo* m_deviceInfo;
    ZeCategorizerFlagsPanel* m_flags = nullptr;
    ZeEdit* m_fields[5] = {};
};
