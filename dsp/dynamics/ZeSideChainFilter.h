// ZeSideChainFilter: what a level detector hears before detection (band limits, psycho-acoustic and
// K-weighting prefilters, the side-chain equalizer, the three-phase pre-detector and a gain), with the
// equalizer's sections and their per-channel state.
#pragma once

#include "dsp/filters/ZeBiquad.h"
#include "dsp/filters/ZeBiquadCascade.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeLock;
class ZeXMLElement;
struct ZeStoreContext;

/// One section of the side-chain equalizer and the channels it filters (by parity).
struct ZeSideChainSection
{
    ZeBiquad section;
    bool evenChannels = true;
    bool oddChannels = true;
    /// The equalizer band the section was made for (-1: none).
    int32_t ownerBand = -1;
};

/// What a level detector's side-chain equalizer runs: its sections in series, or in parallel (mode
/// 1 the average of the filtered signals, mode 2 their sum), and two optional prefilter cascades.
/// The equalizer (its content) sets it up between blocks; one state per channel.
struct ZeSideChainSections
{
    bool enabled = false;
    std::vector<std::unique_ptr<ZeSideChainSection>> bands;
    bool parallel = false;
    int32_t mode = 0;
    bool psychoAcoustic = false;
    ZeBiquadCascade psychoAcousticCascade;
    bool itu1770 = false;
    ZeBiquadCascade ituCascade;
    /// The owner's lock over the bands, for editors that change them (not owned).
    ZeLock* lock = nullptr;

    /// Grows or shrinks the band list; new bands pass their input through and filter every channel.
    void SetBandCount(int32_t count);
    int32_t GetBandCount() const noexcept { return static_cast<int32_t>(bands.size()); }
};

/// The side-chain equalizer itself as the filter sees it: its stored settings (the "SideChainEq"
/// element: bands, areas, ...) and how it sets up the sections. The plug-in layer, which holds the
/// equalizer with its editor and format, supplies it through ZeSideChainFilter::SetContentFactory.
class ZeSideChainEqualizerContent
{
public:
    virtual ~ZeSideChainEqualizerContent() = default;
    /// Loads or saves the content on the context's element.
    virtual void Store(ZeStoreContext& context) = 0;
    /// Gives the equalizer its sections for the content at the sample rate (no coefficients below
    /// 1 Hz). Runs between blocks.
    virtual void ApplyTo(ZeSideChainSections& equalizer, double sampleRate) const = 0;
};

/// Creates the content of a side-chain equalizer; installed once by the plug-in layer.
using ZeSideChainEqualizerContentFactory = std::unique_ptr<ZeSideChainEqualizerContent> (*)();

/// One channel's state of a side-chain equalizer: a section state per band section and one per
/// cascade. It is made with room for kSections sections (the six bands with sixteen harmonics
/// each), and its owner's set-up grows it further (ZeSideChainFilter::PrepareChannel); a block never
/// resizes it, so sections beyond the room that a block meets (an editor gave them between
/// set-ups) pass through it unfiltered.
struct ZeSideChainSectionsState
{
    static constexpr size_t kSections = 6 * 17;

    std::vector<ZeBiquadSectionState> sections = std::vector<ZeBiquadSectionState>(kSections);
    ZeBiquadState psychoAcoustic;
    ZeBiquadState itu;

    void Clear() noexcept;
};

/// The state of one channel of a side-chain filter; zero-initialised by its owner. The owner sets
/// `channelIndex`, whose parity chooses the equalizer sections that apply.
struct ZeSideChainChannel
{
    ZeBiquadSectionState lowPass;
    ZeBiquadSectionState highPass;
    /// Made with the channel, on the owner's thread, so that the block never allocates it.
    std::unique_ptr<ZeSideChainSectionsState> equalizer = std::make_unique<ZeSideChainSectionsState>();
    ZeBiquadState psychoAcoustic;
    ZeBiquadState itu;
    ZeBiquadSectionState threePhase[8];
    int32_t channelIndex = 0;
};

/// The side-chain filter of dynamics processors and envelope followers: settings and coefficients
/// here, state per channel in ZeSideChainChannel, so one set-up serves several streams.
///
/// The equalizer's own settings element ("SideChainEq") is read and written by its content when the
/// plug-in layer has installed a content factory; without one the element is kept as it was read
/// and written back unchanged. Set-up runs on the owner's thread between blocks; Process on the audio thread
/// allocates nothing, for blocks of any length.
class ZeSideChainFilter
{
public:
    static constexpr double kDefaultResonance = 0.7071067811865476;
    static constexpr int32_t kEqualizerBands = 6;

    ZeSideChainFilter();
    ~ZeSideChainFilter();
    ZeSideChainFilter(const ZeSideChainFilter&) = delete;
    ZeSideChainFilter& operator=(const ZeSideChainFilter&) = delete;

    /// Installs the factory of the equalizer's content (null: keep the element as read). Filters
    /// initialised afterwards get a content; set once before any plug-in is built.
    static void SetContentFactory(ZeSideChainEqualizerContentFactory factory) noexcept;

    /// Stores the owner (not owned), restores the defaults, gives the equalizer its six bands, a
    /// fresh content when a factory is installed, and forgets the sample rate.
    void Initialize(void* newOwner);
    /// The ten settings back to their defaults.
    void ResetSettings() noexcept;
    /// True when any stage would change the signal; owners feed the detector directly otherwise.
    bool IsActive() const noexcept;
    /// Loads or saves the settings; the band settings only withBand.
    void Store(ZeStoreContext& context, bool withBand);
    /// Stores the rate and, from 1 Hz, sets up the prefilters, the three-phase network, the band
    /// limits and the sections of the equalizer's content.
    void SetSampleRate(double fs);
    /// Sets up the low-pass and high-pass of the band limit (switched off above 0.499 x fs).
    void SetupBandLimits(double fs);
    /// The owner edited the equalizer: the next block starts from its new sections.
    void EqualizerChanged() noexcept { equalizerChanged = true; }
    /// Sets up the equalizer's sections from its content at the current rate and marks the
    /// equalizer changed; nothing without a content.
    void ApplyContent();
    /// Zeroes every stage's state of the channel.
    void ResetChannel(ZeSideChainChannel& channel) noexcept;
    /// Zeroes only the states of the stages that are on (the equalizer state is left alone).
    void ResetActiveChannel(ZeSideChainChannel& channel) noexcept;
    /// Gives the channel an equalizer state with room for every band the equalizer has now; owners
    /// call it for each channel on their set-up, after resizing their channel array.
    void PrepareChannel(ZeSideChainChannel& channel);
    /// Filters a block (input may be output).
    void Process(ZeSideChainChannel& channel, const float* input, float* output, int32_t n, bool allowThreePhase);

    /// Sets up the eight all-pass sections of the three-phase network (always at 44100 Hz).
    static void SetupThreePhaseNetwork(ZeBiquad* sections);

    // ---- Settings -------------------------------------------------------------------------------
    bool enabled = false;
    double minimumFrequency = 20;
    double maximumFrequency = 20000;
    double resonance = kDefaultResonance;
    double maximumQ = 0.5;
    double gain = 1.0;
    bool psychoAcoustic = false;
    bool itu1770 = false;
    bool threePhase = false;
    bool equalizerEnabled = false;
    ZeSideChainSections equalizer;
    /// The equalizer's content, from the installed factory (null without one).
    std::unique_ptr<ZeSideChainEqualizerContent> content;
    /// Without a content: the "SideChainEq" element as last read, written back as it is.
    std::unique_ptr<ZeXMLElement> storedEqualizer;
    void* owner = nullptr;
    bool equalizerChanged = false;
    double sampleRate = 0;

    // ---- Coefficients ---------------------------------------------------------------------------
    ZeBiquad lowPass;
    ZeBiquad highPass;
    bool lowPassActive = false;
    bool highPassActive = false;
    ZeBiquadCascade psychoAcousticCascade;
    ZeBiquadCascade ituCascade;
    ZeBiquad threePhaseNetwork[8];
};
