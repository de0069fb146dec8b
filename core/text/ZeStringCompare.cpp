// Comparison of texts: accent folding, case-insensitive and case-sensitive ranges, natural order.
#include "core/text/ZeString.h"

#include <algorithm>

namespace
{
struct FoldPair
{
    char16_t accented;
    char16_t base;
};

constexpr FoldPair kFoldTable[] = {
#include "core/text/ZeFoldTable.inc"
};
static_assert(sizeof(kFoldTable) / sizeof(kFoldTable[0]) == 988, "the fold table has 988 pairs");

inline char16_t LowerAscii(char16_t c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
}

inline bool IsNumeric(char16_t c) noexcept
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-';
}

// A run of numeric characters of at most limit characters from position p; returns its length
// and its value. Only digits count towards the value; a sign is part of the run but not of the
// value. Values beyond 64 bits wrap.
int32_t ReadNumber(ZeTextRef t, int32_t p, int32_t limit, uint64_t& value) noexcept
{
    value = 0;
    int32_t len = 0;
    while (len < limit)
    {
        const char16_t c = t.At(p + len);
        if (!IsNumeric(c))
            break;
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
        ++len;
    }
    return len;
}
} // namespace

char16_t FoldDiacritic(char16_t c) noexcept
{
    if (c < 192)
        return c;
    const FoldPair* end = kFoldTable + sizeof(kFoldTable) / sizeof(kFoldTable[0]);
    const FoldPair* it =
        std::lower_bound(kFoldTable, end, c, [](const FoldPair& p, char16_t key) { return p.accented < key; });
    return (it != end && it->accented == c) ? it->base : c;
}

namespace
{
inline char16_t Unit(char c) noexcept
{
    return static_cast<unsigned char>(c);
}

inline char16_t Unit(char16_t c) noexcept
{
    return c;
}

inline char16_t FoldFast(char16_t c) noexcept
{
    return c < 192 ? c : FoldDiacritic(c);
}

struct FoldAndLower
{
    char16_t operator()(char16_t c) const noexcept { return LowerAscii(FoldFast(c)); }
};

struct FoldOnly
{
    char16_t operator()(char16_t c) const noexcept { return FoldFast(c); }
};

// The loop of the range comparisons over one pair of character types, so that the storage mode is
// decided once per call and not per character. Equal units need no folding; the fold maps only 0 to 0,
// so the end test on the folded value is the end test on the unit.
template <class A, class B, class Fold> int32_t CompareUnits(const A* a, const B* b, int32_t count, Fold fold) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        char16_t x = Unit(a[k]);
        char16_t y = Unit(b[k]);
        if (x != y)
        {
            x = fold(x);
            y = fold(y);
            if (x != y)
                return static_cast<int32_t>(x) - static_cast<int32_t>(y);
        }
        if (x == 0)
            return 0;
    }
    return 0;
}

template <class Fold>
int32_t CompareRefs(ZeTextRef a, int32_t aStart, ZeTextRef b, int32_t bStart, int32_t count, Fold fold) noexcept
{
    if (a.narrow)
        return b.narrow ? CompareUnits(a.narrow + aStart, b.narrow + bStart, count, fold)
                        : CompareUnits(a.narrow + aStart, b.wide + bStart, count, fold);
    return b.narrow ? CompareUnits(a.wide + aStart, b.narrow + bStart, count, fold)
                    : CompareUnits(a.wide + aStart, b.wide + bStart, count, fold);
}
} // namespace

int32_t ze::detail::CompareNoCase(ZeTextRef a, int32_t aStart, ZeTextRef b, int32_t bStart, int32_t count) noexcept
{
    return CompareRefs(a, aStart, b, bStart, count, FoldAndLower());
}

int32_t ze::detail::CompareRange(ZeTextRef a, int32_t aStart, ZeTextRef b, int32_t bStart, int32_t count) noexcept
{
    return CompareRefs(a, aStart, b, bStart, count, FoldOnly());
}

int32_t ze::detail::CompareNatural(ZeTextRef a, int32_t aStart, ZeTextRef b, int32_t bStart, int32_t count) noexcept
{
    int32_t p = aStart;
    int32_t q = bStart;
    int32_t n = count;
    while (n > 0)
    {
        if (IsNumeric(a.At(p)) && IsNumeric(b.At(q)))
        {
            uint64_t x = 0;
            uint64_t y = 0;
            const int32_t lenA = ReadNumber(a, p, n, x);
            const int32_t lenB = ReadNumber(b, q, n, y);
            if (x != y)
                return x < y ? -1 : 1;
            const char16_t e1 = a.At(p + lenA);
            const char16_t e2 = b.At(q + lenB);
            if (e1 == 0)
                return -static_cast<int32_t>(e2);
            if (e2 == 0)
                return 1;
            const int32_t advanceA = lenA + (e1 <= 32 ? 1 : 0);
            const int32_t advanceB = lenB + (e2 <= 32 ? 1 : 0);
            p += advanceA;
            q += advanceB;
            n -= std::min(advanceA, advanceB);
            continue;
        }
        // A word: characters compare folded and lowered until a space or control character ends it.
        for (;;)
        {
            const char16_t raw = a.At(p);
            const char16_t x = LowerAscii(FoldDiacritic(raw));
            const char16_t y = LowerAscii(FoldDiacritic(b.At(q)));
            ++p;
            ++q;
            --n;
            if (x != y)
                return static_cast<int32_t>(x) - static_cast<int32_t>(y);
            if (raw == 0)
                return 0;
            if (n <= 0)
                return 0;
            if (raw <= 32)
                break;
        }
    }
    return 0;
}
