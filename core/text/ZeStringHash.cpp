// The case-insensitive text hash: Jenkins's one-at-a-time over UTF-16 units, ASCII letters folded.
#include "core/text/ZeString.h"

uint32_t ze::detail::HashNoCase(ZeTextRef text) noexcept
{
    uint32_t h = 0;
    for (int32_t i = 0; i < text.length; ++i)
    {
        uint32_t c = text.At(i);
        if (c >= 'A' && c <= 'Z')
            c += 32;
        h += c;
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}
