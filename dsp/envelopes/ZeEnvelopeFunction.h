// ZeEnvelopeFunction: the evaluable form of a ZeEnvelope, a list of closed-formula segments.
#pragma once

#include "core/containers/ZeArray.h"
#include "dsp/envelopes/ZeEnvelope.h"

#include <cstdint>

/// One stretch of an envelope function: the kind's operation table, the end x (the segment applies
/// below its end and at or above the previous segment's end) and up to 13 parameters of the kind.
/// A plain record, copied as bytes.
struct ZeEnvelopeSegment
{
    struct Operations
    {
        double (*GetValue)(const ZeEnvelopeSegment& s, double x) noexcept;
        void (*RenderFloat)(const ZeEnvelopeSegment& s, float* out, double startX, double stepX, int32_t n) noexcept;
        void (*RenderDouble)(const ZeEnvelopeSegment& s, double* out, double startX, double stepX, int32_t n) noexcept;
        void (*ProcessFloat)(const ZeEnvelopeSegment& s, float* out, const float* positions, int32_t n) noexcept;
        void (*ProcessDouble)(const ZeEnvelopeSegment& s, double* out, const double* positions, int32_t n) noexcept;
        double (*GetSlopeLeft)(const ZeEnvelopeSegment& s, double x) noexcept;
        double (*GetSlopeRight)(const ZeEnvelopeSegment& s, double x) noexcept;
    };

    const Operations* operations;
    double end;
    double p[13];

    double GetValue(double x) const noexcept { return operations->GetValue(*this, x); }
    double GetSlopeLeft(double x) const noexcept { return operations->GetSlopeLeft(*this, x); }
    double GetSlopeRight(double x) const noexcept { return operations->GetSlopeRight(*this, x); }
    /// out[i] = value at startX + i x stepX (the bell kind adds to out instead).
    void RenderFloat(float* out, double startX, double stepX, int32_t n) const noexcept
    {
        operations->RenderFloat(*this, out, startX, stepX, n);
    }
    void RenderDouble(double* out, double startX, double stepX, int32_t n) const noexcept
    {
        operations->RenderDouble(*this, out, startX, stepX, n);
    }
    /// out[i] = value at positions[i]; out may be positions (the bell kind adds to out instead).
    void ProcessFloat(float* out, const float* positions, int32_t n) const noexcept
    {
        operations->ProcessFloat(*this, out, positions, n);
    }
    void ProcessDouble(double* out, const double* positions, int32_t n) const noexcept
    {
        operations->ProcessDouble(*this, out, positions, n);
    }
};

/// The evaluable form of an envelope. Build turns the points into segments (only when the
/// envelope changed), holding the envelope's lock shared; evaluation then takes no lock and
/// allocates nothing. One thread at a time (evaluation moves the cursor). Build throws
/// "Could not acquire lock." and "Invalid control point type.".
class ZeEnvelopeFunction
{
public:
    /// A smooth-type segment awaiting its slopes: the points before, at the start, at the end and
    /// after the segment.
    struct PendingSmooth
    {
        int32_t segment;
        int32_t type;
        double xBefore, yBefore, xA, yA, xB, yB, xAfter, yAfter;
    };

    static constexpr double kFarEnd = 1.7e308;

    ZeEnvelopeFunction() noexcept = default;
    /// The evaluable form of the envelope (Build with both flags off); Build's failures pass on.
    explicit ZeEnvelopeFunction(const ZeEnvelope& envelope) { Build(envelope, false, false); }
    ZeEnvelopeFunction(const ZeEnvelopeFunction&) = delete;
    /// Copies kind, line terms, cursor, ranges and segments; the next Build rebuilds.
    ZeEnvelopeFunction& operator=(const ZeEnvelopeFunction& other);

    /// Rebuilds the segments from the envelope unless it is the one of the last build and its
    /// change counter (not 0) did not move; true when rebuilt.
    bool Build(const ZeEnvelope& envelope, bool useStoredPoints, bool force);
    /// The value at x; moves the cursor forward only.
    double GetValue(double x) noexcept;
    /// For callers whose x may move backwards: when x lies below the last x evaluated, moves the
    /// cursor back to the last segment whose start is not above x (nothing for the summed kind).
    void SeekBack(double x) noexcept;
    /// The value at x as SeekBack and GetValue give it, but from a cursor of the caller's own: the
    /// function is only read, so that several threads can evaluate it at once.
    double GetValueFrom(double x, int32_t& cursor) const noexcept;
    /// The gain that a transfer curve drawn over the logarithm of the level applies at level x:
    /// exp(f(ln x)) / x; 1 (unity) for x at or below 1e-10 and for a function without segments.
    double GetLogRatio(double x) noexcept;
    /// The x in [lo, hi] where the function reaches y, by bisection: halves the interval while
    /// |f(lo) - y| > dy and lo < hi - dx, keeping the half across which f passes y; returns lo
    /// (lo at once when f(lo) already lies within dy of y). Meant for a monotonic function.
    static double FindInverse(double y, double lo, double hi, ZeEnvelopeFunction& function, double dy,
                              double dx) noexcept;
    /// out[i] = f(positions[i]); out may equal positions.
    void ProcessBuffer(float* out, const float* positions, int32_t n) const noexcept;
    /// out[i] = f(startX + i x stepX). A piecewise function keeps the x after the last value in its
    /// line offset.
    void Render(float* out, double startX, double stepX, int32_t n) noexcept;
    /// The double-precision twin of Render, with the same segment runs.
    void RenderDouble(double* out, double startX, double stepX, int32_t n) noexcept;
    /// Forgets the envelope and empties the arrays.
    void Clear() noexcept;

    int32_t GetSegmentCount() const noexcept { return segments.Count(); }
    const ZeEnvelopeSegment& GetSegment(int32_t index) const noexcept { return segments[index]; }
    /// The x from which the function stays 0 (not for the bells kind).
    double GetSilenceStartX() const noexcept { return lineSlope; }

    ZeSmallArray<ZeEnvelopePoint, 8> points;
    int32_t smoothingWidthMode = 0;
    double referenceRange[4] = {0, 1, 0, 1};
    ZeSmallArray<PendingSmooth, 8> pendingSmooth;
    ZeSmallArray<ZeEnvelopeSegment, 8> segments;
    int32_t kind = 0;
    int64_t builtCounter = -(int64_t(1) << 40); ///< wider than the counter: a fresh function matches no envelope
    const ZeEnvelope* builtFrom = nullptr;
    double lineOffset = 0;
    double lineSlope = 0;
    int32_t cursor = 0;
    double minX = 0;
    double maxX = 1;

private:
    void BuildSegments(const ZeEnvelope& envelope);
    void CompletePending();
    void SmoothCorners();
    template <class T> void RenderRuns(T* out, double startX, double stepX, int32_t n) noexcept;
};
