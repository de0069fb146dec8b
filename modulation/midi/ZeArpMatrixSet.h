// ZeArpMatrixSet: the five step matrices of one arpeggiator bank (notes, octaves, velocity, length,
// probability), their defaults, randomisers, rotation and store.
#pragma once

#include <cstdint>

struct ZeStoreContext;

/// A plain block of five row-major byte matrices of 32 steps each; a cell is on when its byte is not
/// 0. The layout is also the stored form of each matrix. Read by the audio thread and written by the
/// GUI thread without a lock (a step being played may see the old or the new cells).
struct ZeArpMatrixSet
{
    static constexpr int32_t kSteps = 32;
    static constexpr int32_t kNoteRows = 25;
    static constexpr int32_t kOctaveRows = 5;
    static constexpr int32_t kLevelRows = 4;
    /// Note rows with a meaning of their own.
    static constexpr int32_t kRowLowest = 12;
    static constexpr int32_t kRowRandom = 17;
    static constexpr int32_t kRowUp = 18;
    static constexpr int32_t kRowAll = 24;

    using LevelMatrix = uint8_t[kLevelRows * kSteps];

    uint8_t notes[kNoteRows * kSteps];
    uint8_t octaves[kOctaveRows * kSteps];
    LevelMatrix velocity;
    LevelMatrix length;
    LevelMatrix probability;

    /// All five matrices at their defaults.
    ZeArpMatrixSet() noexcept;

    static constexpr int32_t Cell(int32_t row, int32_t step) noexcept { return row * kSteps + step; }

    void ResetNotes() noexcept;
    void ResetOctaves() noexcept;
    static void ResetRows(LevelMatrix& matrix) noexcept;
    bool IsDefaultNotes() const noexcept;
    bool IsDefaultOctaves() const noexcept;
    static bool IsDefaultRows(const LevelMatrix& matrix) noexcept;
    /// Every step without an octave row gets the unchanged octave (row 2).
    void FillEmptyOctaveColumns() noexcept;
    /// Random matrices from the framework's shared generator.
    void RandomizeNotes(bool monophonic) noexcept;
    void RandomizeOctaves() noexcept;
    static void RandomizeRows(LevelMatrix& matrix) noexcept;
    /// Every row of the five matrices moves n steps later (wrapping).
    void Rotate(int32_t n) noexcept;
    /// "Matrix", "OctaveMatrix", "VelocityMatrix", "LengthMatrix", "ProbabilityMatrix": written
    /// (compressed) only when they differ from their defaults; a missing or damaged one loads as its
    /// default (a short note matrix keeps what it holds). Never throws on content.
    void Store(ZeStoreContext& context);
};
