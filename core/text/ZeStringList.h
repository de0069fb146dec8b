// String lists and pairs: joining and assigning string arrays, the string pair, the word-list and
// text similarity scores, body lines.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>

/// Two strings, the items of string-to-string maps. A value: copies and assigns both fields.
struct ZeStringPair
{
    ZeString first;
    ZeString second;
};

// ZeArray<ZeString>::operator= and Join are defined and instantiated in ZeStringList.cpp.

/// How well two word lists match, for finding the parameter whose name (split into words) best
/// matches a requested name. For each word of a, a position runs over b: an unequal word adds the
/// length of its common leading part with the word of a (exact characters) and moves on by one; a
/// run of c words equal ignoring case adds (128 x c)^2 and moves on by c. The int32 sum wraps.
int32_t ZeWordListSimilarity(const ZeArray<ZeString>& a, const ZeArray<ZeString>& b) noexcept;

/// The longest run of the word (length characters of name from wordStart) that matches other
/// from some position on, ASCII letters compared without case; 0 for an empty other text.
int32_t LongestWordMatch(const ZeString& name, int32_t wordStart, const ZeString& other, int32_t length);

/// How well a matches b, higher for a better match. When one text occurs in the other (ASCII case
/// ignored, overlapping finds counted), s = finds of b in a x length(b) + finds of a in b x
/// length(a) and the score is 1000 x s - length(b) - length(a) ("gain" against "Input gain" scores
/// 3986). Otherwise a's words (runs of ASCII letters and digits) score the sum of their
/// LongestWordMatch against b.
int32_t ZeTextMatchScore(const ZeString& a, const ZeString& b);

namespace ze::detail
{
/// The bytes up to the first zero byte, each the character of the same code (Latin-1, not UTF-8).
ZeString Latin1TextOf(const uint8_t* data, int64_t size);
/// The next line of a received body from position: up to a line feed, which is consumed but not
/// returned (a carriage return before it stays), cut at its first zero byte, read as Latin-1.
/// At or past the end: the empty string and position unchanged.
ZeString ReadLatin1Line(const uint8_t* data, int64_t size, int64_t& position);
/// One byte per character: literal bytes as they are, characters below 256 as their byte, others
/// as the low byte of their base letter (FoldDiacritic). Writes text.length bytes; returns them.
int32_t ToLatin1Bytes(ZeTextRef text, uint8_t* out) noexcept;
} // namespace ze::detail
