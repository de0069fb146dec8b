/*
 * Matches two recordings frame by frame. Align checks that the analyses are comparable,
 * ComputePath fills a cost table over pairs of follower frame x and reference frame y and walks it
 * back from the last pair, and the path is then flattened, cleaned of silence and reduced to one
 * entry per follower frame. The tables are members, but ComputePath refills them after its checks,
 * so no path depends on an earlier call. The frame helpers need both analyses attached; Align and
 * ComputePath test for that before using them.
 */
#include "audio/spectral/ZeMFCCAligner.h"

#include "audio/spectral/ZeMFCCAnalysis.h"
#include "kernels/ZeMeasureKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
// From this half-width on, the table has one column per follower frame instead of a band.
constexpr int32_t kFullWidth = 1 << 30;

// A missing analysis and an empty one (m_frames is -1) both give 0, so one test covers them.
int32_t FramesOf(const ZeMFCCAnalysis* analysis) noexcept
{
    return analysis != nullptr && analysis->m_frames > 0 ? analysis->m_frames : 0;
}

// Dereferences analysis, so ComputePath tests the frame counts first and relies on || stopping
// there for a null one.
bool HasChannel(const ZeMFCCAnalysis* analysis, int32_t channel) noexcept
{
    return channel >= 0 && channel < analysis->GetChannelCount();
}

/// The step function of the penalty curve at an offset: 0 before the first point or for an empty
/// curve, the last point's value from its offset on, else the value of the last point at or below.
double PenaltyAt(const std::vector<ZeAlignmentPenaltyPoint>& curve, int64_t offset) noexcept
{
    if (curve.empty() || offset < 0)
        return 0.0;
    if (offset >= curve.back().offset)
        return curve.back().value;
    // The points must be in ascending order of offset. With 0.2 from offset 0 and 0.8 from 1000,
    // offset 999 finds the second point and steps back to 0.2.
    const auto above = std::upper_bound(curve.begin(), curve.end(), offset,
                                        [](int64_t o, const ZeAlignmentPenaltyPoint& p) { return o < p.offset; });
    return above == curve.begin() ? 0.0 : std::prev(above)->value;
}
} // namespace

ZeMFCCAligner::ZeMFCCAligner(const ZeMFCCAnalysis* reference, const ZeMFCCAnalysis* follower) noexcept
    : m_reference(reference)
    , m_follower(follower)
{
}

void ZeMFCCAligner::Detach() noexcept
{
    m_reference = nullptr;
    m_follower = nullptr;
    m_costs.clear();
    m_pointers.clear();
}

double ZeMFCCAligner::GetFrameDistance(const ZeAlignmentPair& pair, int32_t channel) const noexcept
{
    const float* a = m_follower->GetCoefficients(pair.x, channel);
    const float* b = m_reference->GetCoefficients(pair.y, channel);
    // A frame or channel out of range counts as distance 0, not as an error.
    if (a == nullptr || b == nullptr)
        return 0.0;
    // The counts agree for Align; a direct caller with analyses that differ compares the shared
    // coefficients rather than reading past the shorter frame.
    const int32_t count = std::min(m_follower->m_coefficientCount, m_reference->m_coefficientCount);
    return std::sqrt(sumSquaredDifferencesFloat(a, b, count));
}

double ZeMFCCAligner::GetNovelty(int32_t referenceFrame, int32_t channel) const noexcept
{
    const int32_t frames = FramesOf(m_reference);
    const float* q = m_reference->GetCoefficients(referenceFrame, channel);
    if (q == nullptr || frames <= 2)
        return 0.0;
    const int32_t count = m_reference->m_coefficientCount;
    float energy = 0.0f;
    for (int32_t k = 0; k < count; ++k)
        energy += q[k] * q[k];
    // Dividing by a near-zero energy would make a quiet frame look like a transient.
    if (energy < 1e-12f)
        return 0.0;
    double novelty = 0.0;
    // The largest ratio wins, and neighbours beyond either end are skipped. An energy of 4 and a
    // squared difference of 1 give sqrt(1 / 4) = 0.5.
    for (const int32_t step : {-1, -2, 1, 2})
    {
        const float* n = m_reference->GetCoefficients(referenceFrame + step, channel);
        if (n != nullptr)
            novelty = std::max(novelty, std::sqrt(sumSquaredDifferencesFloat(n, q, count) / energy));
    }
    return novelty;
}

double ZeMFCCAligner::GetLevelRatio(const ZeAlignmentPair& pair, int32_t channel) const noexcept
{
    const float reference = m_reference->GetLevel(pair.y, channel);
    if (reference < 1e-6f)
        return 0.0;
    return static_cast<double>(m_follower->GetLevel(pair.x, channel)) / reference;
}

// One flagged side below the threshold is enough; a side whose flag is off does not count.
bool ZeMFCCAligner::IsSilent(const ZeAlignmentPair& pair, int32_t channel, double threshold, bool followerSilence,
                             bool referenceSilence) const noexcept
{
    return (followerSilence && m_follower->GetLevel(pair.x, channel) < threshold) ||
           (referenceSilence && m_reference->GetLevel(pair.y, channel) < threshold);
}

bool ZeMFCCAligner::ComputePath(std::vector<ZeAlignmentPair>& path, int32_t channel,
                                const std::vector<ZeAlignmentPenaltyPoint>& penaltyCurve, double silenceThreshold,
                                bool followerSilence, bool referenceSilence, int32_t halfWidth)
{
    path.clear();
    const int32_t followerFrames = FramesOf(m_follower);
    const int32_t referenceFrames = FramesOf(m_reference);
    if (followerFrames == 0 || referenceFrames == 0 || !HasChannel(m_follower, channel) ||
        !HasChannel(m_reference, channel))
        return false;
    // The back-tracking starts at the pair of last frames: a band that cannot hold it has no path.
    const bool full = halfWidth >= kFullWidth;
    // With 100 and 90 frames the last pair is (99, 89), 10 off the diagonal, so a half-width of 8
    // is refused.
    if (halfWidth < 0 || (!full && std::abs(static_cast<int64_t>(followerFrames) - referenceFrames) > halfWidth))
        return false;
    const int32_t e = halfWidth;
    const int64_t width = full ? followerFrames : 2 * static_cast<int64_t>(e) + 1;
    const size_t cells = static_cast<size_t>(referenceFrames) * static_cast<size_t>(width);
    m_costs.assign(cells, -1.0);
    m_pointers.assign(cells, ZeAlignmentPair{-1, -1});
    // Row j of a band holds follower frames j - e to j + e in columns 0 to 2e: with e = 2, row 5
    // has frame 3 in column 0 and frame 7 in column 4.
    const auto cellOf = [&](int32_t i, int32_t j) -> size_t
    {
        const int64_t column = full ? i : static_cast<int64_t>(e) + i - j;
        return static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(column);
    };
    const int64_t hop = m_follower->m_hop;
    // Step kinds in order of preference on ties: diagonal, reference alone, follower alone.
    constexpr int32_t kSteps[3][2] = {{1, 1}, {0, 1}, {1, 0}};

    // Rows and columns both ascend, so the three possible predecessors of a cell are final before
    // it is computed.
    for (int32_t j = 0; j < referenceFrames; ++j)
    {
        const double novelty = GetNovelty(j, channel);
        const bool transient = novelty > 0.11;
        // Holding a steady reference frame costs 0.9, a little less than the 1.0 of holding a
        // follower frame; the weight grows with novelty and reaches 2.0 at about 0.2.
        const double stretchWeight = std::min(0.9 + 5.405405405405405 * novelty, 2.0);
        const int32_t first = full ? 0 : std::max(j - e, 0);
        const int32_t last =
            full ? followerFrames - 1
                 : static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(j) + e, followerFrames - 1));
        for (int32_t i = first; i <= last; ++i)
        {
            const ZeAlignmentPair here{i, j};
            const double u = GetFrameDistance(here, channel);
            const bool silent = IsSilent(here, channel, silenceThreshold, followerSilence, referenceSilence);
            double best = 1.7e308;
            ZeAlignmentPair pointer{-1, -1};
            bool candidate = false;
            for (const auto& step : kSteps)
            {
                const int32_t di = step[0];
                const int32_t dj = step[1];
                const int32_t pi = i - di;
                const int32_t pj = j - dj;
                // Outside the band the column would be -1 or 2e + 1, which cellOf would turn into
                // a cell of another row.
                if (pi < 0 || pj < 0 || (!full && std::abs(pi - pj) > e))
                    continue;
                const double previous = m_costs[cellOf(pi, pj)];
                // Real costs are sums of non-negative terms, so -1 cannot be one of them.
                if (previous == -1.0)
                    continue;
                double weight = 1.0;
                // In row 0 this is the only step there is, so candidate is still false and the row
                // gets filled even at a transient.
                if (di == 1 && dj == 0)
                {
                    // Holding a reference frame at a transient is avoided unless silence makes it moot.
                    if (transient && !silent && candidate)
                        continue;
                    weight = stretchWeight;
                }
                // The curve is read at the follower sample where the predecessor's frame starts,
                // counted from the start of the analysed range.
                const double p = PenaltyAt(penaltyCurve, static_cast<int64_t>(pi) * hop);
                const double m = 0.6 * std::clamp(p, 0.0, 1.0);
                const double k = 1.0 - 1.3 * m * (2.0 - m);
                // The last factor is 0 for a straight step, which costs u * weight, and -1 for the
                // diagonal, which costs u * (1 - k). A penalty of 0 gives k = 1 and a free
                // diagonal; a penalty of 1 gives m = 0.6, k = -0.092 and a diagonal of 1.092 * u.
                const double cost = previous + u * (weight + k * (1 - di - dj));
                candidate = true;
                // The strict comparison lets the earlier entry of kSteps win a tie.
                if (cost < best)
                {
                    best = cost;
                    pointer = {pi, pj};
                }
            }
            const size_t cell = cellOf(i, j);
            // Pair (0, 0) has no predecessor: it starts with its own distance, and its pointer of
            // -1 ends the walk back.
            m_costs[cell] = pointer.x < 0 ? u : best;
            m_pointers[cell] = pointer;
        }
    }

    ZeAlignmentPair at{followerFrames - 1, referenceFrames - 1};
    while (at.x >= 0 && at.y >= 0)
    {
        path.push_back(at);
        at = m_pointers[cellOf(at.x, at.y)];
    }
    std::reverse(path.begin(), path.end());
    return true;
}

void ZeMFCCAligner::CleanSilentPath(std::vector<ZeAlignmentPair>& path, int32_t channel, double threshold,
                                    bool followerSilence) const
{
    if (threshold < 1e-6 || !followerSilence)
        return;
    const int32_t followerFrames = FramesOf(m_follower);
    const int32_t referenceFrames = FramesOf(m_reference);
    // Indices outside the analysis count as silent, including a y of -1 in the test below.
    const auto followerSilent = [&](int32_t i)
    { return i < 0 || i >= followerFrames || m_follower->GetLevel(i, channel) < threshold; };
    const auto referenceSilent = [&](int32_t j)
    { return j < 0 || j >= referenceFrames || m_reference->GetLevel(j, channel) < threshold; };
    const size_t n = path.size();
    size_t k = 0;
    while (k < n)
    {
        if (!followerSilent(path[k].x))
        {
            ++k;
            continue;
        }
        const size_t a = k;
        size_t b = a;
        while (b < n && followerSilent(path[b].x))
            ++b;
        k = b;
        // Runs of three entries or fewer stay as they are.
        if (a + 3 >= b)
            continue;
        // Widen to whole runs of one reference frame, then narrow past silent reference frames
        // that the path still advances through at either end.
        size_t s = a;
        while (s > 0 && path[s - 1].y == path[s].y)
            --s;
        size_t t = b - 1;
        while (t + 1 < n && path[t + 1].y == path[t].y)
            ++t;
        while (s < b - 1 && path[s + 1].y > path[s].y && referenceSilent(path[s].y))
            ++s;
        while (t > s && path[t - 1].y < path[t].y && referenceSilent(path[t].y))
            --t;
        // The entries at s and t keep their frames as anchors. If entries 10 to 15 are silent and
        // all on reference frame 4, with other frames on either side, 11 to 14 become -1.
        for (size_t m = s + 1; m < t; ++m)
            path[m].y = -1;
    }
}

bool ZeMFCCAligner::Align(std::vector<int32_t>& result, double penalty, int32_t halfWidth, int32_t passes,
                          double silenceThreshold, bool followerSilence, bool referenceSilence)
{
    result.clear();
    if (m_reference == nullptr || m_follower == nullptr || m_reference->m_frameSize != m_follower->m_frameSize ||
        m_reference->m_hop != m_follower->m_hop || m_reference->m_coefficientCount != m_follower->m_coefficientCount)
        return false;
    std::vector<ZeAlignmentPair> path;
    if (!ComputePath(path, 0, {ZeAlignmentPenaltyPoint{0, penalty}}, silenceThreshold, followerSilence,
                     referenceSilence, halfWidth))
        return false;
    // A path that deviates little needs few rounds; zero or negative passes leave it unflattened.
    const int32_t rounds = std::min(passes, GetPathMaxDeviation(path));
    for (int32_t r = 0; r < rounds; ++r)
        FlattenPathExcursions(path);
    // Cleaning comes after flattening, which therefore gets the path before any frame is set to -1
    // here.
    CleanSilentPath(path, 0, silenceThreshold, followerSilence);
    int32_t previous = -1;
    for (const ZeAlignmentPair& pair : path)
    {
        // Only the first entry of each follower frame counts: (0, 0), (0, 1), (1, 2) gives 0, 2.
        if (pair.x != previous)
            result.push_back(pair.y);
        previous = pair.x;
    }
    return true;
}
