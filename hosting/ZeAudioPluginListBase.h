// ZeAudioPluginListBase: the base of the plug-ins that host an ordered list of modules made from
// their processor catalogue (the order and the selector plug-ins).
#pragma once

#include "hosting/ZeAudioPluginProcessorHost.h"
#include "hosting/ZeModuleFade.h"

#include <memory>

/// A processor host whose modules form a list. Owns the list model (adding, removing, naming) and
/// its stored form; the derived class supplies the selection, the order and the processing.
/// Adding and removing take the root's state lock and both set-up locks (in that order), so the
/// audio thread, which only tries the first set-up lock, never sees a half-changed list. A load
/// that fails keeps the modules it had and reports the error in the load-error text. GUI thread.
class ZeAudioPluginListBase : public ZeAudioPluginProcessorHost
{
    friend class ZeAudioPluginListBaseEditor;

public:
    /// One module: a record made from a catalogue type, with its Enabled switch registered as a
    /// host parameter beside the meters.
    class Module : public SubPlugin
    {
    public:
        Module(ZeAudioPluginListBase& owner, const ZeProcessorType& type, const ZeString& name);
        void RegisterMeters(ZeAudioPluginWithFX& target, const ZeString& prefix) override;
        /// "Name" (the type), "FullName" (the unique name), "Enabled", then the record's keys.
        void StoreModule(ZeStoreContext& context);
        const ZeProcessorType& GetType() const noexcept { return *m_type; }

        /// The crossfade of Enabled in a running chain (the order plug-in's); a module the user
        /// inserts starts it faded out, so it fades in.
        ZeModuleFade Fade;

    private:
        const ZeProcessorType* m_type;
    };

    ZeAudioPluginListBase();
    ~ZeAudioPluginListBase() override;

    /// Creates a module of the type and appends it as the selected one; with notify one undo
    /// step, the change events and a new set-up. Throws "Could not acquire lock.".
    Module* AddModule(const ZeProcessorType& type, bool notify);
    /// Removes the module shown at the list position.
    void RemoveModule(int32_t position, bool notify);
    /// Renames a module (one undo step): an empty name gives a fresh one from its type's base name;
    /// the host's parameters follow and the selected editor shows again. The editor's list panel
    /// (hosting/editors/ZeModuleListPanel.cpp) renames through it.
    void RenameModule(Module& module, const ZeString& name);
    /// Deletes every module, without locks or events.
    void ClearModules() noexcept;
    Module& GetModule(int32_t index) const noexcept { return static_cast<Module&>(GetSubPlugin(index)); }
    int32_t GetModuleCount() const noexcept { return GetSubPluginCount(); }

    void Store(ZeStoreContext& context) override;
    void Teardown() override;
    ZeString GetModuleBaseName(int32_t index) const override { return GetModule(index).GetType().baseName; }

    virtual void SetSelected(int32_t position) = 0;
    virtual int32_t GetSelected() = 0;
    virtual int32_t PositionToIndex(int32_t position) { return position; }
    virtual void OnPositionRemoved(int32_t /*position*/) {}
    virtual Module* GetSelectedModule() = 0;
    /// How many modules the list holds at most.
    virtual int32_t GetModuleLimit() const = 0;
    /// The index of the module the list treats as active (see the derived classes).
    virtual int32_t GetActiveIndex() = 0;
    /// The plug-in of the active module; null when there is none.
    virtual ZeAudioPlugin* GetActiveProcessor() = 0;
    /// The active module's plug-in is the active one of the list (its row shows it).
    bool IsHostedActive(const ZeAudioPlugin& hosted) override { return &hosted == GetActiveProcessor(); }

    // ---- what the editor is told (its members in hosting/editors/ZeAudioPluginListBase_Editors.cpp) ----
    /// The plug-in's own update, then the selected module's, then the editor's (the modules shown
    /// in external windows; emptied windows are deleted there).
    void ProcessUpdate() override;
    /// The modules' refresh in item order, the plug-in's own, then the editor shows the selected
    /// module's editor.
    void RefreshAfterLoad() override;
    /// The list panel and the editor repainted after a module was switched or bypassed.
    virtual void RefreshEditorPanel();

    bool m_modularCollapsed = false;

protected:
    /// The after-change event, the host's parameter list rebuilt and a new set-up with the
    /// latency reported when it changed.
    void NotifyListChanged();
    /// Loads the modules of a "Plugins" element in place of the present ones. Throws on a damaged
    /// element before anything changed.
    void LoadModules(ZeXMLElement& plugins);
    /// The permutation hook of a load: called with the number of modules loaded.
    virtual void OnModulesLoaded(int32_t /*count*/) {}
};
