// Biquad section records as the filter kernels see them: construction, the pair service and the
// pair's lane table, rebuilt under a lock that is only tried.
#include "kernels/ZeBiquadRecords.h"

#include "kernels/ZeBiquadKernels.h"

#include <cstring>
#include <new>

ZeBiquad::ZeBiquad() = default;
ZeBiquad::~ZeBiquad() = default;

void ZeBiquad::SetCoefficients(double nb0, double nc1, double nb1, double nc2, double nb2) noexcept
{
    b0 = nb0;
    c1 = nc1;
    b1 = nb1;
    c2 = nc2;
    b2 = nb2;
    changed = 1;
}

ZeBiquadPair* ZeBiquad::GetCascade(ZeBiquad* second, ZeBiquadSectionState* firstState,
                                   ZeBiquadSectionState* secondState) noexcept
{
    // The change flags also drive the sections' own lane tables, and a section run on its own
    // clears its flag; the pair therefore also checks what it was combined from.
    const double from[10] = {b0, c1, b1, c2, b2, second->b0, second->c1, second->b1, second->c2, second->b2};
    if (cascade != nullptr && changed == 0 && second->changed == 0 && cascade->combinedWith == second &&
        std::memcmp(from, cascade->combinedFrom, sizeof from) == 0)
        return cascade.get();
    if (cascade == nullptr)
    {
        // The kernels that ask run without exceptions: without memory for the record they run the
        // two sections one by one.
        cascade.reset(new (std::nothrow) ZeBiquadPair());
        if (cascade == nullptr)
            return nullptr;
        // A new pair starts from silence: the two histories now mean the pair's four inputs and outputs.
        if (firstState != nullptr)
            *firstState = ZeBiquadSectionState{};
        if (secondState != nullptr)
            *secondState = ZeBiquadSectionState{};
    }
    if (blockMatrix == nullptr || changed != 0)
        prepareBiquadLanes(this);
    if (second->blockMatrix == nullptr || second->changed != 0)
        prepareBiquadLanes(second);
    combineBiquadPair(cascade.get(), this, second);
    cascade->combinedWith = second;
    std::memcpy(cascade->combinedFrom, from, sizeof from);
    return cascade.get();
}

const double* ZeBiquadPair::PrepareIfChanged(void (*fill)(const ZeBiquadPair* pair, double* table) noexcept,
                                             double* scratch) noexcept
{
    if (!lock.TryLockInline())
    {
        // Another thread checks or rebuilds the shared table: a table of this call's own, built from
        // the coefficients that both read, gives the same numbers without waiting for it.
        fill(this, scratch);
        return scratch;
    }
    if (changed != 0)
    {
        changed = 0;
        blockMatrix = blockMatrixStorage;
        fill(this, blockMatrixStorage);
    }
    const double* table = blockMatrix;
    lock.UnlockInline();
    return table;
}
