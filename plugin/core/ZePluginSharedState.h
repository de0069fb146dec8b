// ZePluginSharedState: the record that a chain of plug-ins shares.
#pragma once

#include "core/containers/ZeTaggedSlots.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>
#include <mutex>

/// The record one chain of plug-ins shares: a hosted plug-in that shares its parent's state uses
/// the parent's record. Holds the stored version of the last loaded state, the notice texts a load
/// leaves for the device panel, the parameter replacement log, and options the stores keep.
/// Written on the GUI thread or the host's state thread, under the plug-in's locks during loads.
struct ZePluginSharedState
{
    /// The "Version" a whole state is saved with.
    static constexpr int32_t kWrittenVersion = 65536;
    static constexpr int32_t kEventListCount = 4;

    /// One of the chain's per-block event lists: its producers write from the start position on
    /// during a block; the owner of the record empties it before the next one (ResetBlockLists).
    struct EventList
    {
        /// Set when the list filled up; kept for one more block after a block that filled it.
        bool overflow = false;
        int32_t count = 0;
        int32_t capacity = 0;
        uint8_t* write = nullptr;
        uint8_t* start = nullptr;
        int64_t used = 0;
    };

    ZePluginSharedState() noexcept { ResetBlockLists(); }

    /// Empties the four event lists for the next block (audio thread, under the processing lock;
    /// allocates nothing): a list below its capacity loses its overflow mark, every list returns
    /// its write position to its start and its count and used size to 0.
    void ResetBlockLists() noexcept
    {
        for (EventList& list : eventLists)
        {
            if (list.count < list.capacity)
                list.overflow = false;
            list.write = list.start;
            list.used = 0;
            list.count = 0;
        }
    }

    bool sinc = false;
    EventList eventLists[kEventListCount];
    bool synchronizePhase = false;
    /// The chain's table of 16 tagged entries, made on first request
    /// (ZeAudioPluginBase::EnsureSharedSlotTable; the modular plug-in asks for it at its set-up).
    std::unique_ptr<ZeTaggedSlots<16>> slotTable;
    /// The "Version" of the last loaded whole state (0 when it had none).
    int32_t storedVersion = 0;
    ZeString noticeText;
    ZeString linkText;
    /// The replacement log's operations, each under the log's own lock: the stores of the chain's
    /// plug-ins (on a host's state thread) and the resets and rebuilds of their parameters (on the
    /// GUI thread) may meet in it. Never on the audio thread.
    /// A store begins (ZeReplacementLogGuard): the outermost one empties the log.
    void BeginReplacementLog();
    /// A store ends: true for the outermost one, which reports the log.
    bool EndReplacementLog() noexcept;
    /// Empties the log unless a store is running (whose rebuilds add to its log).
    void ClearReplacementLogOutsideStores();
    void ClearReplacementLog();
    void AppendToReplacementLog(const ZeString& text);
    /// The log, which is empty afterwards.
    ZeString TakeReplacementLog();

    /// One line per parameter name a load had to translate (old, "   >>>>   ", new).
    ZeString replacementLog;
    /// How many stores of the plug-ins sharing this record are running (ZeReplacementLogGuard): the
    /// outermost one alone empties the log when it starts and reports it when it ends.
    int32_t replacementLogNesting = 0;
    /// Guards replacementLog and replacementLogNesting.
    std::mutex replacementLogLock;
    /// The errors a load met and went past (hosted modules that did not load), and the context of
    /// the first one; the load report shows them.
    ZeString loadErrorText;
    ZeString loadErrorContext;
    /// The root plug-in's channel mode carries mid and side in place of left and right (set at
    /// every set-up); the meters name their two channels after it.
    bool midSide = false;
    int32_t maxLFOBlockSize = 32;
    int32_t maxLFOBlockSizeOffline = 2048;
    /// The shape parameters the oscillator shapes offer (all on): step sequencer, custom shape,
    /// transformation shapes, shape harmonics and the harmonics generator's harmonics.
    bool stepSequencerParameters = true;
    bool customShapeParameters = true;
    bool transformationShapeParameters = true;
    bool shapeHarmonicsParameters = true;
    bool harmonicsParameters = true;
};
