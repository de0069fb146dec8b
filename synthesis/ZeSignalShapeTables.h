// ZeSignalShapeTables: the built-in one-period shapes every signal generator morphs through, and the step shapes.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// The global shape tables shared by all signal generators: 16 morph shapes of 8192 samples (index =
/// shape position 0 ... 15), the hard square used instead of "Rectangle" when a generator is
/// band-limited, and 37 step shapes of 1024 samples (index = step type), with their names. Built once
/// by Build (thread-safe) and never freed; read-only afterwards, from any thread.
class ZeSignalShapeTables
{
public:
    static constexpr int32_t kTableLength = 8192;
    static constexpr int32_t kMorphCount = 16;
    static constexpr int32_t kStepLength = 1024;
    static constexpr int32_t kStepCount = 37;

    /// Well-known shape positions (valid after Build).
    static constexpr double kSinePosition = 5.0;
    static constexpr double kSawPosition = 13.0;
    static constexpr double kRectanglePosition = 11.0;
    static constexpr double kTrianglePosition = 1.0;

    /// Builds every table once; later calls return at once.
    static void Build();
    static bool IsBuilt() noexcept;

    /// Sample 0 of morph shape index (0 ... 15); Build must have run.
    static const float* GetMorphTable(int32_t index) noexcept;
    static const char* GetMorphName(int32_t index) noexcept;
    static const float* GetHardSquare() noexcept;
    /// Sample 0 of step shape type (0 ... 36).
    static const float* GetStepTable(int32_t type) noexcept;
    static const char* GetStepName(int32_t type) noexcept;
    /// The four well-known positions: Sine, Saw, Rectangle, Triangle (-1 before Build).
    static double GetWellKnownPosition(int32_t which) noexcept;

    /// Limits the position to 0 ... 15; 15 gives index 14 and fraction 1, otherwise index =
    /// int(position) and fraction = position - index.
    static void SplitPosition(double position, int32_t& index, double& fraction) noexcept;
    /// The label of a position: the name, or "{0}% {1}, {2}% {3}" for a blend.
    static ZeString FormatPosition(double position);
};

/// The four forms of one periodic shape function; every form takes phases in periods and uses only
/// their fractional part. Plain function pointers, any thread.
struct ZeSignalShapeFunctions
{
    double (*scalarDouble)(double phase) = nullptr;
    float (*scalarFloat)(float phase) = nullptr;
    /// out[i] = shape(phases[i]) for double phases.
    void (*vectorDouble)(float* out, const double* phases, int32_t count) = nullptr;
    /// out[i] = shape(phases[i]) for float phases.
    void (*vectorFloat)(float* out, const float* phases, int32_t count) = nullptr;
};

/// Fills the record with shape index (0 sine, 1 and 2 partial sums, 3 sine squared, 4 saturated sine,
/// 5 rounded square, 6 triangle, 7 sine root, 8 skewed V, 9 half sine, 10 square, 11 saw); an index
/// outside 0 ... 11 leaves the record empty.
void SelectShapeFunctions(int32_t index, ZeSignalShapeFunctions& functions) noexcept;
