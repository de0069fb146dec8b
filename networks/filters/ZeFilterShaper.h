// The curve shapers of the filter and shaper networks: a curve through equally spaced points and a
// curve drawn as an envelope of control points.
#pragma once

#include "networks/filters/ZeFilterProcessor.h"

/// A transfer curve through equally spaced points, mixed dry/wet: mix "d", smoothness (0 linear to
/// 1 cubic), input warp (0 to 3), symmetric flag, then the points (none: the ramp 0 to 1).
class ZeFilterEzShaper final : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    /// Per control interval: the points, warp, symmetry and smoothness of its first sample; the mix
    /// of every sample.
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

    int32_t GetPointCount() const noexcept { return static_cast<int32_t>(m_points.size()); }

private:
    class State;
    struct Curve
    {
        int32_t warp = 0;
        bool symmetric = false;
        double smoothness = 0.0;
    };
    void RefreshTable(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index,
                      std::vector<float>& table);
    Curve ReadCurve(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index);
    /// The curve's value for the input x over the table of n points and its guards.
    static double Shape(const float* table, int32_t n, const Curve& curve, double x) noexcept;
    std::unique_ptr<ZeFilterValue> m_mix;
    std::unique_ptr<ZeFilterValue> m_smoothness;
    std::unique_ptr<ZeFilterValue> m_warp;
    std::unique_ptr<ZeFilterValue> m_symmetric;
    std::vector<std::unique_ptr<ZeFilterValue>> m_points;
};

/// A transfer curve drawn as an envelope of control points, mixed dry/wet: mix "d", input warp (0 to
/// 3), symmetric flag, then four values per point: x, y, segment type (0 to 12) and tension (-1 to
/// 1). Without points the curve is the ramp from (0, 0) to (1, 1). Points whose x decrease are held
/// at the largest x so far. The curve is rebuilt (allocating) only when a point changed.
class ZeFilterShaper final : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    /// Per control interval: the points, warp and symmetry of its first sample (a piece that starts
    /// with mix 0 passes its input); the curve through its buffer form; the mix of every sample.
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

    int32_t GetPointCount() const noexcept { return static_cast<int32_t>(m_points.size()); }

private:
    class State;
    struct Point
    {
        std::unique_ptr<ZeFilterValue> x;
        std::unique_ptr<ZeFilterValue> y;
        std::unique_ptr<ZeFilterValue> type;
        std::unique_ptr<ZeFilterValue> tension;
    };
    /// Moves the envelope's points to their values; true when any changed.
    bool UpdatePoints(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index,
                      State& state);

    std::unique_ptr<ZeFilterValue> m_mix;
    std::unique_ptr<ZeFilterValue> m_warp;
    std::unique_ptr<ZeFilterValue> m_symmetric;
    std::vector<Point> m_points;
};
