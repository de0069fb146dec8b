// Small helpers shared by the rich-text layout and the contents: alpha, font and picture sizes, keywords.
#pragma once

#include "core/text/ZeString.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeImage.h"
#include "graphics/fonts/ZeFont.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace ze::detail
{
/// The product of two alpha values, (a + 1) × b / 256.
inline uint8_t CombineAlpha(uint8_t a, uint8_t b) noexcept
{
    return static_cast<uint8_t>(((a + 1) * b) >> 8);
}

/// The line height of a font with a face, else 0.
inline int32_t FontHeight(ZeFont* font)
{
    return font != nullptr && font->HasFace() ? font->GetFace()->GetLineHeight() : 0;
}

/// The size a picture is shown at: scaled by the drawer and divided by the picture's resolution when
/// its flag 4 asks for it, else its own size; (0, 0) without a picture.
inline ZePoint PictureSize(ZeDrawer& drawer, const ZeImage* picture)
{
    if (picture == nullptr)
        return ZePoint{};
    if ((picture->GetFlags() & 4) != 0 && picture->GetResolution() != 0)
        return ZePoint{drawer.ScaleX(picture->GetWidth()) / picture->GetResolution(),
                       drawer.ScaleY(picture->GetHeight()) / picture->GetResolution()};
    return ZePoint{picture->GetWidth(), picture->GetHeight()};
}

/// Whether the text equals the ASCII word ignoring case; makes no string of the word, as the
/// parser compares every tag and attribute name with many words.
inline bool EqualsWordNoCase(const ZeString& text, const char* word) noexcept
{
    ZeTextRef ref;
    ref.narrow = word;
    ref.length = static_cast<int32_t>(std::char_traits<char>::length(word));
    return ref.length == text.Length() && CompareNoCase(text.Ref(), 0, ref, 0, ref.length) == 0;
}

/// The index of the first word that equals the text ignoring case, else the fallback.
inline int32_t Keyword(const ZeString& text, const char* const* words, size_t count, int32_t fallback)
{
    for (size_t i = 0; i < count; ++i)
        if (EqualsWordNoCase(text, words[i]))
            return static_cast<int32_t>(i);
    return fallback;
}
inline int32_t Keyword(const ZeString& text, std::initializer_list<const char*> words, int32_t fallback)
{
    return Keyword(text, words.begin(), words.size(), fallback);
}
/// The same over a name table.
template <size_t N> int32_t Keyword(const ZeString& text, const char* const (&words)[N], int32_t fallback)
{
    return Keyword(text, words, N, fallback);
}
} // namespace ze::detail
