// The headless editor object: what a plug-in has for an editor when no editor library is linked.
#include "plugin/core/ZeAudioPluginEditorInterface.h"

#include "core/ZeException.h"

namespace
{

// Satisfies the editor interface without any window, so plug-in code can call its editor without
// testing for one. Questions get false, null or 0, notifications return at once, and only the
// request to show the window fails loudly. The sole state is the plug-in reference given at
// construction, so calls need no order. Virtuals with a default body in the interface are
// inherited; a new pure virtual there must be overridden here too, or the factory below stops
// compiling.
class ZeHeadlessEditor final : public ZeAudioPluginEditorInterface
{
public:
    explicit ZeHeadlessEditor(ZeAudioPlugin& plugin)
        : m_plugin(plugin)
    {
    }

    ZeAudioPlugin& GetAudioPlugin() const noexcept override { return m_plugin; }
    bool CreateEditorWindow() override { return false; }
    void ShowEditorWindow() override
    {
        // The method returns void, so an exception is the one way to tell the caller that nothing
        // appeared.
        throw ZeException(ZeString("ZeAudioPlugin::ShowEditor"), ZeString("Cannot display plugin editor."));
    }
    void SetEditorWindowShown(bool) override {}
    void DestroyEditorWindow() override {}
    ZeControl* GetEditorWindow() const override { return nullptr; }
    bool HasEditorWindow() const override { return false; }
    void OnValuesChanged() override {}
    void OnDisplayChanged() override {}
    void OnLayoutChanged() override {}
    void OnPresetsChanged() override {}
    void OnUndoHistoryChanged() override {}
    bool OnParameterMenuRequest(int32_t, void*) override { return false; }
    void OnStructureChanged() override {}
    void OnPeriodicUpdate() override {}
    void OnSleepStateChanged() override {}
    void OnStateLoaded() override {}
    void OnSubPluginRemoved(const ZeAudioPlugin*) override {}
    uint8_t GetHeldModifierKeys() const override { return 0; }
    ZeControl* GetEditorContainer() const override { return nullptr; }
    void ShowErrorMessage(const ZeString&, ZeErrorBoxPlace) override {}
    void RememberEditorSize() override {}
    void ActualiseDevicePanel(bool) override {}
    void ActualiseDeviceBrowser(bool) override {}
    void ClearEasyScreen() override {}
    void ForgetMultiParameterControls() override {}
    ZeControl* GetDeviceEditors() const override { return nullptr; }
    void ShowReplacementLog(const ZeString&) override {}
    // False here means that no "Find" ended a viewer.
    bool ShowMissingResourcesViewer(const ZeString&) override { return false; }
    bool FindMissingFiles() override { return false; }
    void CheckDeviceRequirements(const std::vector<ZeString>&) override {}
    bool SelectProgramInFolder(int32_t) override { return false; }
    void OnPresetStepRequest(int32_t) override {}
    void SetupGUI() override {}
    void ShowMIDIEditor(int32_t, bool, bool) override {}

private:
    // Not owned: the plug-in owns this object and must outlive it.
    ZeAudioPlugin& m_plugin;
};

} // namespace

std::unique_ptr<ZeAudioPluginEditorInterface> ZeMakeHeadlessEditor(ZeAudioPlugin& plugin)
{
    // The caller receives sole ownership through the interface's virtual destructor.
    return std::make_unique<ZeHeadlessEditor>(plugin);
}
