// ZeCustomGUIKit: the custom GUI library's editor kit: the devices' custom GUIs, the custom plug-in
// window and the designer for the plug-in editor.
#pragma once

#include "hosting/editors/ZeHostingEditorKit.h"

#include <memory>

/// The editor kit of a program that links the custom GUI: the hosting editors' kit, and the plug-in
/// editor's custom GUI pieces. Devices whose side settings carry a "GUI" element show their custom
/// GUI on the Easy screen; the custom data path action (the bypass button with Ctrl, Alt and Shift)
/// opens the custom plug-in window on a folder; the editor menu's "Custom GUI designer" opens the
/// designer window (ZeCustomEditorWindow holds what they run). A program installs one object of the
/// highest kit class it links, once, at start (ZeEditorKit::Install); the developer tools' kit over
/// this one keeps these pieces. GUI thread.
class ZeCustomGUIKit : public ZeHostingEditorKit
{
public:
    /// The installed kit as a custom GUI kit, or null when the program's kit is none.
    static const ZeCustomGUIKit* GetInstalled() noexcept;

    bool ShowsDeviceCustomGUIs() const override { return true; }
    void LoadDeviceCustomGUIImages(ZeAudioPlugin& plugin, ZeXMLElement& gui) const override;
    ZeControl* MakeDeviceCustomGUIPage(ZeAudioPlugin& plugin, ZeControl& parent, ZeXMLElement& page,
                                       const ZeString& name) const override;
    void CloseCustomPluginWindow(ZeAudioPlugin& plugin) const override;
    void SelectCustomDataPath(ZeAudioPlugin& plugin) const override;
    void ShowCustomGUIDesigner(ZeAudioPlugin& plugin, bool toggle) const override;

    /// Makes the plug-in's designer window, owned by the caller, its owner window the plug-in's
    /// editor window (may be null): the custom GUI designer (ZeCustomGUIDesigner). Null: no designer.
    virtual std::unique_ptr<ZeControl> MakeDesigner(ZeAudioPlugin& plugin, ZeControl* owner) const;
};
