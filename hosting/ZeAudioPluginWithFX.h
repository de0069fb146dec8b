// ZeAudioPluginWithFX: the base of plug-ins that own other plug-ins and run them in their own
// processing, with its record of one hosted sub-plug-in and the forwarding of requests to them.
#pragma once

#include "core/containers/ZeArray.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZePluginFactoryRegistry.h"

#include <cstdint>
#include <memory>

/// A plug-in that holds sub-plug-ins, one record each (SubPlugin), and carries set-up, reset,
/// update, randomisation, latency, silence and file-path requests down to them in record order.
/// Queries combine the answers: OR for change flags, maximum for the tail, sum for latency and
/// replaced paths, minimum for block sizes. The derived class decides how audio flows through the
/// records (SubPlugin::Process).
/// Owns its records; a record owns its sub-plug-in. Set-up under both set-up locks; processing on
/// the audio thread; stores and edits on the GUI thread.
class ZeAudioPluginWithFX : public ZeAudioPlugin
{
    friend class ZeAudioPluginModularEditor;
    friend class ZeAudioPluginListBaseEditor;
    friend class ZeSynthesizerEditor;
    friend class ZeAudioPluginMultiEditor;

public:
    /// The factory of a record's sub-plug-in: a new plug-in, owned by the caller.
    using Factory = ZeAudioPlugin* (*)(const ZePluginCreationContext& context);

    /// One hosted sub-plug-in: its names, its switch and six meters (hidden host parameters when
    /// the host asks for them). Owns the sub-plug-in and deletes it with itself.
    class SubPlugin : public ZeEventReceiver
    {
    public:
        /// Builds the switch and the meters, creates the sub-plug-in through the factory and
        /// attaches it; appends itself to the host when add is set. A failure passes on with
        /// nothing appended.
        SubPlugin(ZeAudioPluginWithFX& host, const ZeString& caption, const ZeString& name, const ZeString& id,
                  Factory factory, bool add);
        /// Takes the sub-plug-in made elsewhere (owned from now on) instead of a factory's.
        SubPlugin(ZeAudioPluginWithFX& host, const ZeString& caption, const ZeString& name, const ZeString& id,
                  std::unique_ptr<ZeAudioPlugin> plugin, bool add);
        ~SubPlugin() override;
        SubPlugin(const SubPlugin&) = delete;
        SubPlugin& operator=(const SubPlugin&) = delete;

        virtual void SetUp(int32_t index);
        /// Registers the meters as host parameters of the target under the prefix (only with the
        /// target's MetersAsParameters, and not for an inactive target): In, In dB, Out, Out dB,
        /// then Gain reduction and Level detector for a sub-plug-in that shows those meters.
        virtual void RegisterMeters(ZeAudioPluginWithFX& target, const ZeString& prefix);
        virtual bool IsActive() const;
        /// The record takes the name of the device selected in its sub-plug-in (run by the
        /// sub-plug-in's device-changed event) and counts as renamed. GUI thread.
        virtual void AdoptDeviceName();
        /// Whether the record counts as an active effect: its sub-plug-in is no instrument (takes
        /// an audio input).
        virtual bool IsActiveEffect() const;

        /// Meters the inputs, runs the sub-plug-in's block from inputs to outputs with the host's
        /// timing, meters the outputs. Audio thread.
        void Process(float** inputs, float** outputs, int32_t n);
        void MeterInput(float* const* buffers, int32_t n, int32_t channels);
        void MeterOutput(float* const* buffers, int32_t n, int32_t channels);
        /// "Renamed" and "PluginSettings" (the sub-plug-in's own settings); a load first reads the
        /// sub-plug-in's current preset ("CurrentPresetID", "CurrentPresetName") from the element.
        void Store(ZeStoreContext& context);

        ZeAudioPluginWithFX& GetOwner() const noexcept { return *m_owner; }
        ZeAudioPlugin& GetPlugin() const noexcept { return *m_plugin; }
        ZeAudioPlugin* GetPluginPointer() const noexcept { return m_plugin.get(); }

        ZeString Caption;
        ZeString Name;
        ZeString Id;
        bool Renamed = false;
        ZeSwitchParameter Enabled;
        bool ReceivesNotes = false;
        ZeDoubleParameter MeterIn{ZeDoubleLaw::Percent};
        ZeDoubleParameter MeterOut{ZeDoubleLaw::Percent};
        ZeDoubleParameter MeterLevel{ZeDoubleLaw::Percent};
        ZeDecibelParameter MeterInDB;
        ZeDecibelParameter MeterOutDB;
        ZeDecibelParameter MeterGainReduction;

    protected:
        void Attach(std::unique_ptr<ZeAudioPlugin> plugin, bool add);

    private:
        void SetUpMeters();

        ZeAudioPluginWithFX* m_owner = nullptr;
        std::unique_ptr<ZeAudioPlugin> m_plugin;
    };

    ZeAudioPluginWithFX();
    ~ZeAudioPluginWithFX() override;

    // ---- options ----
    bool m_exposeSubPluginParameters = true;
    bool m_linkLatencyEvents = true;
    /// Off: metering costs nothing. On: every record registers its meters as host parameters and
    /// the meters follow the processing.
    bool m_metersAsParameters = false;

    // ---- records ----
    int32_t GetSubPluginCount() const noexcept { return m_subPlugins.Count(); }
    SubPlugin& GetSubPlugin(int32_t index) const noexcept { return *m_subPlugins[index]; }
    /// Appends a record (owned from now on); the record constructors call it.
    void AppendSubPlugin(SubPlugin* record);
    /// Takes the record at index out of the list and deletes it.
    void DeleteSubPlugin(int32_t index);
    /// Deletes every record.
    void DeleteSubPlugins() noexcept;
    /// The index of the record that holds the plug-in; -1 when none does.
    int32_t FindSubPlugin(const ZeAudioPlugin* plugin) const noexcept;
    /// The Name of the record that holds the plug-in (empty when none does).
    ZeString GetHostedName(const ZeAudioPlugin& hosted) const override;

    /// base + " " + n for the first n = 1, 2, ... that no record's Name equals (case and accents
    /// ignored).
    ZeString MakeUniqueName(const ZeString& base) const;
    /// Every record under "SubPlugin" + its Id; loading skips records without a stored element.
    void StoreSubPlugins(ZeStoreContext& context);

    // ---- forwarding (each on the host, then on every sub-plug-in in record order) ----
    void Setup_Locked() override;
    void ProcessUpdate() override;
    void AfterLoadSetup(bool lock) override;
    void RefreshAfterLoad() override;
    void CreateParameters() override;
    void ClearMIDIState() override;
    /// Latency in samples: the host's own plus the sum over the active records.
    int32_t GetProcessingLatency() override;
    /// Tail: the maximum over the active records (0 without any).
    int32_t GetProcessingTail() override;
    int32_t ReplaceFilePaths(const std::vector<ZeFileReplacement>& replacements, ZeProcessingDialog* progress) override;
    void CollectMissingFiles(std::vector<ZeString>& files) override;
    void CollectProcessors(std::vector<ZeAudioPlugin*>& processors) override;
    /// The host's own processing latency, added to what the records report.
    virtual int32_t GetOwnLatency() { return 0; }
    virtual void Teardown();
    virtual void ResetPlaybackState();
    /// True when anything changed.
    virtual bool ResetState();
    /// Its own parameters, and the switches and meters of its records.
    bool OwnsParameterObject(const ZeParameter* parameter) const override;
    virtual void OnLatencyChanged();
    /// Skipping silent input stays allowed only while every active sub-plug-in allows it.
    virtual void RestartSilenceDetection();
    /// The host's own preferred block size lowered to each switched-on record's; 1 when none is
    /// positive. True.
    virtual bool UpdateMaxBlockSize();
    int32_t GetMaxBlockSize() const noexcept { return m_maxBlockSize; }
    /// Whether every active, switched-on, unbypassed sub-plug-in may sleep.
    virtual bool IsReadyToSleep();
    virtual void ResetSettings();
    void ReportGainReduction(ZeAudioPlugin& child, const float* const* gains, int32_t n,
                             int32_t channels) noexcept override;
    void ReportLevelDetector(ZeAudioPlugin& child, const float* const* levels, int32_t n,
                             int32_t channels) noexcept override;
    virtual void GenerateRandomSettings(double amount);
    virtual void GenerateRandomSettingsSmart();
    virtual void OnSubPluginsSetUp() {}

    /// The preferred block size the host itself asks for (0: none).
    int32_t m_preferredBlockSize = 0;
    /// Whether silent input may be skipped (kept by RestartSilenceDetection).
    bool m_skipSilence = true;
    /// The index the host's parent gave this plug-in among its records.
    int32_t m_indexInParent = -1;

    /// The events of a structural change: before the records change, after they changed, and when
    /// the latency the host reports changed.
    ZeEvent<ZePluginEventArgs> OnBeforeChange;
    ZeEvent<ZePluginEventArgs> OnAfterChange;
    ZeEvent<ZePluginEventArgs> OnLatencyChangedEvent;

    /// The preferred block size of any plug-in: a host's own computation, else the largest block
    /// the plug-in processes in one call.
    static int32_t PreferredBlockSizeOf(ZeAudioPlugin& plugin);

protected:
    /// Sets up a record's sub-plug-in with this plug-in's processing configuration.
    void SetupSubPlugin(ZeAudioPlugin& plugin, bool setUp);

    ZeArray<SubPlugin*> m_subPlugins;
    int32_t m_maxBlockSize = 1;
    /// The host's latency as the last set-up reported it.
    int32_t m_reportedNetworkLatency = 0;
};

/// Holds a root plug-in's structural edit: one undo step (when asked and none is being stored),
/// the automation counter raised, then the state lock and both set-up locks, exclusive, waiting.
/// "Could not acquire lock." when one cannot be taken, with what was taken released and the
/// counters restored. Releases in reverse order. GUI thread.
class ZeStructuralEdit
{
public:
    ZeStructuralEdit(ZeAudioPlugin& plugin, bool undoStep);
    ~ZeStructuralEdit();
    ZeStructuralEdit(const ZeStructuralEdit&) = delete;
    ZeStructuralEdit& operator=(const ZeStructuralEdit&) = delete;

    ZeAudioPlugin& GetRoot() const noexcept { return m_root; }

private:
    void Release() noexcept;

    ZeAudioPlugin& m_root;
    bool m_undoRaised = false;
    bool m_locks[3] = {false, false, false};
};
