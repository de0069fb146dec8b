// ZeAlignedArray<float>::FindBestMatch: the offset at which a pattern lines up best with a signal.
#include "core/containers/ZeArray.h"
#include "kernels/ZeMeasureKernels.h"

// Sizes this array to n, lets computeAmdfFloat fill it with one score per offset and returns the
// index of the smallest, so the scores stay readable afterwards. An empty signal empties the array
// and gives -1; an empty pattern gives all-zero scores and 0.
template <class T, int K>
int32_t ZeAlignedArray<T, K>::FindBestMatch(const float* signal, int32_t n, const float* pattern,
                                            int32_t m) requires std::is_same_v<T, float>
{
    if (n <= 0)
    {
        this->Truncate(0, false);
        return -1;
    }
    if (this->Count() > n)
        this->Truncate(n, false);
    else
    {
        this->Reserve(n);
        this->AddCopies(n - this->Count(), 0.0f);
    }
    float* values = this->begin();
    if (m <= 0)
    {
        for (int32_t i = 0; i < n; ++i)
            values[i] = 0.0f;
        return 0;
    }
    computeAmdfFloat(values, n, signal, n, pattern, m);
    int32_t best = 0;
    // The strict comparison keeps the earliest of equal scores: 3, 1, 1 gives 1.
    for (int32_t i = 1; i < n; ++i)
        if (values[i] < values[best])
            best = i;
    return best;
}

template int32_t ZeAlignedArray<float, 0>::FindBestMatch(const float*, int32_t, const float*, int32_t);
