// Biquad section records: the pair service and the pair lock.
#include "dsp/ZeBiquad.h"

#include "dsp/kernels/ZeBiquadKernels.h"

ZeBiquad::~ZeBiquad()
{
    delete pairSection;
}

void ZeBiquad::SetCoefficients(double nb0, double na1, double nb1, double na2, double nb2) noexcept
{
    b0 = nb0;
    a1 = na1;
    b1 = nb1;
    a2 = na2;
    b2 = nb2;
    stale = 1;
}

ZeBiquadPair* ZeBiquad::GetPairSection(ZeBiquad* second, ZeBiquadSectionState* firstState,
                                       ZeBiquadSectionState* secondState)
{
    if (pairSection != nullptr && stale == 0 && second->stale == 0)
        return pairSection;
    if (pairSection == nullptr)
    {
        pairSection = new ZeBiquadPair();
        // A new pair starts from silence: the two histories now mean the pair's four inputs and outputs.
        if (firstState != nullptr)
            *firstState = ZeBiquadSectionState{};
        if (secondState != nullptr)
            *secondState = ZeBiquadSectionState{};
    }
    if (lanes == nullptr || stale != 0)
        prepareBiquadLanes(this);
    if (second->lanes == nullptr || second->stale != 0)
        prepareBiquadLanes(second);
    combineBiquadPair(pairSection, this, second);
    return pairSection;
}

void ZeBiquadPair::PrepareIfStale(void (*prepare)(ZeBiquadPair*) noexcept) noexcept
{
    std::lock_guard<std::mutex> guard(lock);
    if (stale != 0)
        prepare(this);
}
