// Biquad section records as the filter kernels see them: construction, the pair service and the
// pair lock.
#include "dsp/ZeBiquad.h"

#include "dsp/kernels/ZeBiquadKernels.h"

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
                                   ZeBiquadSectionState* secondState)
{
    if (cascade != nullptr && changed == 0 && second->changed == 0)
        return cascade.get();
    if (cascade == nullptr)
    {
        cascade = std::make_unique<ZeBiquadPair>();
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
    return cascade.get();
}

void ZeBiquadPair::PrepareIfChanged(void (*prepare)(ZeBiquadPair*) noexcept) noexcept
{
    std::lock_guard<std::mutex> guard(lock);
    if (changed != 0)
        prepare(this);
}
