// Alignment of a follower recording to a reference recording by dynamic time warping of their
// mel-frequency cepstral analyses.
#pragma once

#include "dsp/ZeAlignmentPath.h"

#include <cstdint>
#include <vector>

class ZeMFCCAnalysis;

/// One point of a penalty curve: from this offset (samples of the follower) on, the value holds
/// until the next point's offset.
struct ZeAlignmentPenaltyPoint
{
    int32_t offset = 0;
    double value = 0.0;
};

/// Finds, for every frame of the follower, the frame of the reference it corresponds to in time:
/// a dynamic-time-warping path through a band around the diagonal, with costs from the distance of
/// the cepstral coefficients, a preference against stretching a reference frame at its transients,
/// and optional handling of silence. Both analyses must have the same frame size, hop and
/// coefficient count, be analysed, and outlive the aligner (they are not owned). The cost and
/// back-pointer matrices stay in the aligner and are reused. One thread at a time; throws
/// std::bad_alloc only.
class ZeMFCCAligner
{
public:
    ZeMFCCAligner(const ZeMFCCAnalysis* reference, const ZeMFCCAnalysis* follower) noexcept;

    /// Forgets both analyses and the matrices' contents.
    void Detach() noexcept;

    /// Fills result with one reference frame per follower frame (-1 where a silent stretch was
    /// cleaned out), from the path of channel 0. penalty (0 to 1) prices the diagonal step: 0
    /// makes it free, 1 costs about as much as one straight step. halfWidth bounds |follower frame
    /// - reference frame|; 2^30 or more searches the full width. passes bounds the rounds of
    /// detour flattening. silenceThreshold is a normalised level (1 = the 75th percentile).
    /// False, with result empty, when an analysis is missing or empty, they differ in frame size,
    /// hop or coefficient count, or the band does not reach the last pair of frames.
    bool Align(std::vector<int32_t>& result, double penalty, int32_t halfWidth, int32_t passes, double silenceThreshold,
               bool followerSilence, bool referenceSilence);

    /// The warping path (first pair first) for one channel; false, with path empty, when the band
    /// cannot hold the pair of last frames (a negative half-width or |F - R| > half-width) or an
    /// analysis is missing or empty.
    bool ComputePath(std::vector<ZeAlignmentPair>& path, int32_t channel,
                     const std::vector<ZeAlignmentPenaltyPoint>& penaltyCurve, double silenceThreshold,
                     bool followerSilence, bool referenceSilence, int32_t halfWidth);

    /// Clears the reference frames inside silent follower stretches of more than 3 entries where
    /// the reference is silent too, so that silence is not matched to arbitrary frames. Nothing
    /// when the threshold is below 1e-6 or the flag is off.
    void CleanSilentPath(std::vector<ZeAlignmentPair>& path, int32_t channel, double threshold,
                         bool followerSilence) const;

    /// Euclidean distance of the follower's coefficients (x) and the reference's (y).
    double GetFrameDistance(const ZeAlignmentPair& pair, int32_t channel) const noexcept;
    /// How much reference frame j differs from its two neighbours on each side, relative to its
    /// own magnitude; 0 for a near-zero frame or a reference of 2 frames or fewer.
    double GetNovelty(int32_t referenceFrame, int32_t channel) const noexcept;
    /// Follower level over reference level; 0 when the reference level is below 1e-6.
    double GetLevelRatio(const ZeAlignmentPair& pair, int32_t channel) const noexcept;
    bool IsSilent(const ZeAlignmentPair& pair, int32_t channel, double threshold, bool followerSilence,
                  bool referenceSilence) const noexcept;

private:
    const ZeMFCCAnalysis* m_reference = nullptr;
    const ZeMFCCAnalysis* m_follower = nullptr;
    std::vector<double> m_costs;             ///< reference frames x band width, -1 = not computed
    std::vector<ZeAlignmentPair> m_pointers; ///< same shape, (-1, -1) = none
};
