// ZeArpMatrixSet: defaults, tests, randomisers, rotation and the matrices' stored form.
#include "modulation/midi/ZeArpMatrixSet.h"

#include "core/settings/ZeGlobalDefaults.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cstring>

namespace
{
// Fills, tests, randomises, rotates and stores step matrices around one kind of default: a single
// row on in all 32 steps, everything else off. SetRow writes that pattern and IsRow recognises it.
// A matrix that passes IsRow is left out on saving, and one that cannot be read is rebuilt by
// SetRow on loading, so both directions must name the same default row. The randomisers clear a
// matrix and then set at least one cell in each step, while Rotate treats the whole object as one
// run of rows.
void SetRow(uint8_t* matrix, int32_t rows, int32_t row) noexcept
{
    std::fill_n(matrix, rows * ZeArpMatrixSet::kSteps, uint8_t{0});
    std::fill_n(matrix + ZeArpMatrixSet::Cell(row, 0), ZeArpMatrixSet::kSteps, uint8_t{1});
}

bool IsRow(const uint8_t* matrix, int32_t rows, int32_t row) noexcept
{
    // Every cell has to agree, not only the wanted row: one extra cell on in another row, or one
    // missing in this one, makes the matrix differ from its default.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t s = 0; s < ZeArpMatrixSet::kSteps; ++s)
            if ((matrix[ZeArpMatrixSet::Cell(r, s)] != 0) != (r == row))
                return false;
    return true;
}

void StoreMatrix(ZeStoreContext& context, const char* name, uint8_t* matrix, int32_t rows, int32_t defaultRow,
                 bool keepShort)
{
    const ZeString key = ZeString::FromUTF8(name);
    const int64_t size = rows * ZeArpMatrixSet::kSteps;
    if (context.IsSaving())
    {
        // A default matrix adds no element; loading finds none and arrives at the same row through
        // SetRow.
        if (!IsRow(matrix, rows, defaultRow))
            context.element->FindOrAddSubItem(key)->SetBuffer(matrix, size, true);
        return;
    }
    const ZeXMLElement* item = context.element->FindSubItem(key);
    int64_t read = 0;
    if (item != nullptr)
    {
        // A damaged value reads as nothing (the block zeroed); the default then takes its place.
        uint8_t block[ZeArpMatrixSet::kNoteRows * ZeArpMatrixSet::kSteps];
        // The block has room for the largest matrix, 25 * 32 = 800 bytes, so the smaller ones fit
        // too. The live matrix is written only after the read has been accepted.
        read = item->GetBuffer(block, size, true, 2);
        if (read > 0 && (keepShort || read == size))
            std::memcpy(matrix, block, static_cast<size_t>(size));
        else
            read = 0;
    }
    if (read == 0)
        SetRow(matrix, rows, defaultRow);
    // Every operation writes 1 for on.
    for (int64_t i = 0; i < size; ++i)
        matrix[i] = matrix[i] != 0 ? 1 : 0;
}
} // namespace

// The arrays have no initialisers of their own, so all five resets are needed before a cell may be
// read.
ZeArpMatrixSet::ZeArpMatrixSet() noexcept
{
    ResetNotes();
    ResetOctaves();
    ResetRows(velocity);
    ResetRows(length);
    ResetRows(probability);
}

void ZeArpMatrixSet::ResetNotes() noexcept
{
    SetRow(notes, kNoteRows, kRowUp);
}

void ZeArpMatrixSet::ResetOctaves() noexcept
{
    SetRow(octaves, kOctaveRows, 2);
}

void ZeArpMatrixSet::ResetRows(LevelMatrix& matrix) noexcept
{
    SetRow(matrix, kLevelRows, 0);
}

bool ZeArpMatrixSet::IsDefaultNotes() const noexcept
{
    return IsRow(notes, kNoteRows, kRowUp);
}

bool ZeArpMatrixSet::IsDefaultOctaves() const noexcept
{
    return IsRow(octaves, kOctaveRows, 2);
}

bool ZeArpMatrixSet::IsDefaultRows(const LevelMatrix& matrix) noexcept
{
    return IsRow(matrix, kLevelRows, 0);
}

void ZeArpMatrixSet::FillEmptyOctaveColumns() noexcept
{
    // Works column by column: a step with at least one octave row on is left as it is, whichever
    // row that is.
    for (int32_t s = 0; s < kSteps; ++s)
    {
        bool any = false;
        for (int32_t r = 0; r < kOctaveRows; ++r)
            any = any || octaves[Cell(r, s)] != 0;
        if (!any)
            octaves[Cell(2, s)] = 1;
    }
}

void ZeArpMatrixSet::RandomizeNotes(bool monophonic) noexcept
{
    std::memset(notes, 0, sizeof notes);
    // One draw fixes the count for all 32 steps, 1 to 4 notes each. Two draws of a step may hit
    // the same cell, so a step can end with fewer notes, but never with none.
    const uint32_t perStep = monophonic ? 1 : ZeRandom::Next() % 4 + 1;
    // Half the time the rows are 18 to 23, a quarter of the time 0 to 23, and a quarter 12 to 23.
    int32_t lowest = kRowUp;
    if (ZeRandom::Next() % 2 != 0)
        lowest = ZeRandom::Next() % 2 != 0 ? 0 : kRowLowest;
    // "All" is never chosen.
    const uint32_t span = static_cast<uint32_t>(kRowAll - lowest);
    for (int32_t s = 0; s < kSteps; ++s)
        for (uint32_t i = 0; i < perStep; ++i)
            notes[Cell(lowest + static_cast<int32_t>(ZeRandom::Next() % span), s)] = 1;
}

void ZeArpMatrixSet::RandomizeOctaves() noexcept
{
    std::memset(octaves, 0, sizeof octaves);
    // Five of the nine entries are row 2, so a step keeps its octave with a chance of 5 in 9 and
    // gets each other row with 1 in 9.
    static constexpr int32_t kRowOf[9] = {4, 3, 2, 2, 2, 2, 2, 1, 0};
    for (int32_t s = 0; s < kSteps; ++s)
        octaves[Cell(kRowOf[ZeRandom::Next() % 9], s)] = 1;
}

void ZeArpMatrixSet::RandomizeRows(LevelMatrix& matrix) noexcept
{
    std::memset(matrix, 0, sizeof matrix);
    for (int32_t s = 0; s < kSteps; ++s)
    {
        // Row 0 comes out three times in four (2/3 + 1/3 * 1/4); rows 1 to 3 share the rest
        // equally.
        int32_t row = 0;
        if (ZeRandom::Next() % 3 == 0)
            row = static_cast<int32_t>(ZeRandom::Next() % 4);
        matrix[Cell(row, s)] = 1;
    }
}

void ZeArpMatrixSet::Rotate(int32_t n) noexcept
{
    // The remainder is taken first, so a negative or large n is brought into 0 to 31: -1 gives 31,
    // and 33 gives 1.
    const int32_t shift = ((n % kSteps) + kSteps) % kSteps;
    if (shift == 0)
        return;
    // The five matrices lie one after another: 42 rows of 32 steps.
    uint8_t* rows = reinterpret_cast<uint8_t*>(this);
    constexpr int32_t kRows = kNoteRows + kOctaveRows + 3 * kLevelRows;
    static_assert(sizeof(ZeArpMatrixSet) == kRows * kSteps, "the matrices lie without gaps");
    // The last shift cells of a row wrap to its front: with shift 1, step 31 moves to step 0 and
    // step 0 to step 1. All matrices turn together, so a step's notes keep their octave, velocity,
    // length and probability.
    for (int32_t r = 0; r < kRows; ++r)
        std::rotate(rows + r * kSteps, rows + r * kSteps + (kSteps - shift), rows + (r + 1) * kSteps);
}

void ZeArpMatrixSet::Store(ZeStoreContext& context)
{
    // Saving changes the live set here, before the octave matrix is compared with its default and
    // written.
    if (context.IsSaving())
        FillEmptyOctaveColumns();
    StoreMatrix(context, "Matrix", notes, kNoteRows, kRowUp, true);
    StoreMatrix(context, "OctaveMatrix", octaves, kOctaveRows, 2, false);
    StoreMatrix(context, "VelocityMatrix", velocity, kLevelRows, 0, false);
    StoreMatrix(context, "LengthMatrix", length, kLevelRows, 0, false);
    StoreMatrix(context, "ProbabilityMatrix", probability, kLevelRows, 0, false);
}
