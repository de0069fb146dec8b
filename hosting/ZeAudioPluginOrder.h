// ZeAudioPluginOrder and ZeAudioPluginSelector: the list-hosting plug-ins that run their modules in
// a chosen order, or only the selected one; and the permutation code of the order.
#pragma once

#include "core/containers/ZeArray.h"
#include "hosting/ZeAudioPluginListBase.h"
#include "hosting/ZeModuleFade.h"

/// A permutation of up to 12 positions kept as one integer code in a mixed radix: position k
/// takes digit dk, the index of its item among the items not yet placed; the code is
/// d0 + n (d1 + (n - 1) (d2 + ...)). Code 0 is the list order. Each operation runs under the lock
/// when one is set (exclusive, waiting; "Could not acquire lock." when it cannot be taken).
struct ZePermutationCode
{
    static constexpr int32_t kCapacity = 12;

    int32_t count = 0;
    int32_t code = 0;
    int32_t positions[kCapacity] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    ZeLock* lock = nullptr;

    void Decode();
    void Encode();
    /// Adds a last position (nothing when full).
    void Append();
    void Reset(int32_t n);
    /// Removes list position p: its item goes, higher items move down by one.
    void RemovePosition(int32_t p);
    void Move(int32_t from, int32_t to);
    /// The code under the key: written only when not 0; loaded (0 when missing), then decoded.
    void Store(ZeStoreContext& context, const ZeHashedString& key);

private:
    void DecodeUnlocked() noexcept;
    void EncodeUnlocked() noexcept;
};

/// Runs every enabled module in series, in the order of the "Order" parameter (a permutation
/// code, so a host can store and automate the order). At most 12 modules; a stored list with more
/// loads the first 12 and names the others in the load report. Input buses "In" and "Sidechain";
/// the side-chain reaches every module unchanged.
class ZeAudioPluginOrder : public ZeAudioPluginListBase
{
public:
    ZeAudioPluginOrder();
    ~ZeAudioPluginOrder() override;

    void Store(ZeStoreContext& context) override;
    void Setup_Locked() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    void ApplyParameterChanges() override;
    /// A module runs while it is switched on or fades out.
    bool IsSubPluginRunning(const ZeAudioPlugin& child) noexcept override;
    /// The sum over the switched-on modules (bypassed ones included).
    int32_t GetProcessingLatency() override;

    void SetSelected(int32_t position) override { m_selected = position; }
    int32_t GetSelected() override { return m_selected; }
    int32_t PositionToIndex(int32_t position) override { return m_permutation.positions[position]; }
    void OnPositionRemoved(int32_t position) override;
    Module* GetSelectedModule() override;
    int32_t GetModuleLimit() const override { return ZePermutationCode::kCapacity; }
    /// The stored active (selected) row.
    int32_t GetActiveIndex() override { return m_selected; }
    /// The plug-in at the list position the order gives for the active row; null outside the list.
    ZeAudioPlugin* GetActiveProcessor() override;
    /// A new voice records the order code it was built under.
    std::unique_ptr<ZeVoiceState> CreateVoiceState() override;
    /// The chain in its order for one voice: every switched-on module whose plug-in is not bypassed
    /// plays its sub-voice (with this plug-in's timing), the side-chain reaching each unchanged; no
    /// meters and no fades. 3 for a state of another configuration or order code, or when a
    /// module's voice ended; else 0. The scratch lives on the stack, so voices may render at once.
    int32_t ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs, float** outputs, int32_t n,
                         bool flag) override;

    /// Adds a module last in the list and in the order; "Sorry, but you cannot add any more
    /// items." for a 13th.
    Module* AddModuleLast(const ZeProcessorType& type);
    /// Moves a list row to another row (the order code follows).
    void MoveRow(int32_t from, int32_t to);
    /// Sets the order code, as the host does through "Order".
    void SetOrderCode(int32_t code);
    /// "Order" changed (GUI thread, also after the host moved it): the positions follow its code
    /// (the editor's list panel then shows the modules in the new order).
    void OnOrderParameterChanged();
    const ZePermutationCode& GetPermutation() const noexcept { return m_permutation; }

    ZeDoubleParameter m_order{ZeDoubleLaw::Plain};

protected:
    void OnModulesLoaded(int32_t count) override { m_permutation.Reset(count); }

private:
    /// The chain's two pointer sets for c channels of stride s: a writes the outputs, b the scratch
    /// (channel i at scratch + i x scratchStride, only when two or more modules run); both read the
    /// side-chain from the inputs.
    void PrepareChainPointers(float** a, float** b, float** inputs, float** outputs, int32_t c, int32_t s,
                              int32_t count, float* scratch, size_t scratchStride) const noexcept;

    int32_t m_selected = 0;
    ZePermutationCode m_permutation;
    ZeAlignedArray<float> m_scratch;
};

/// Runs only the selected module (the "Selector" parameter, 0 to 63; readers clamp it to the
/// modules there are). At most 64 modules. Input buses "In" and "Sidechain".
class ZeAudioPluginSelector : public ZeAudioPluginListBase
{
public:
    ZeAudioPluginSelector();
    ~ZeAudioPluginSelector() override;

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    /// The selected module runs while it is switched on, and so does the one a change of selection
    /// fades from; the others do not.
    bool IsSubPluginRunning(const ZeAudioPlugin& child) noexcept override;
    /// The selected module's latency, enabled or not; 0 without modules.
    int32_t GetProcessingLatency() override;

    void SetSelected(int32_t position) override;
    int32_t GetSelected() override;
    Module* GetSelectedModule() override;
    int32_t GetModuleLimit() const override { return 64; }
    /// The selection clamped to the modules there are (0 without modules).
    int32_t GetActiveIndex() override;
    /// The plug-in of the clamped selection; null without modules.
    ZeAudioPlugin* GetActiveProcessor() override;

    /// A voice plays through the module selected at its start until it ends: StartVoice latches
    /// the selection in the voice's state (false with a stale state or no module, or when that
    /// module is being set up); the other events reach only the latched module.
    bool StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    void NoteOffVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    void ReleaseVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    void RetriggerVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    void EndVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    /// The latched module plays the voice when it is switched on and its plug-in is not bypassed;
    /// otherwise the input passes (silence without one). 3 for a stale state, a latched module
    /// outside the list, or when the module's voice ended.
    int32_t ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs, float** outputs, int32_t n,
                         bool flag) override;

    /// The module list's change: the "Selector" parameter announces its value again (the host and
    /// the controls hear of the selection); the editor then shows the selected module (GUI thread).
    void OnListChanged();
    /// Adds a module as the selected one; "Sorry, but you cannot add any more items." for a 65th.
    Module* AddSelectorModule(const ZeProcessorType& type);

    ZeDoubleParameter m_selector{ZeDoubleLaw::Plain};

protected:
    void Setup_Locked() override;

private:
    /// A change of selection in the running chain crossfades from the module that played to the
    /// new one over ZeModuleFade::kFadeSeconds (the old one still runs, into the scratch).
    void FadeFromPrevious(float** inputs, float** outputs, int32_t n);

    int32_t m_playing = -1;
    int32_t m_fadeFrom = -1;
    ZeModuleFade m_selectionFade;
    ZeAlignedArray<float> m_fadeScratch;
};
