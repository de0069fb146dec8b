// ZeHashedString: comparison of a name's text with another text.
#include "core/text/ZeHashedString.h"

bool ZeHashedString::MatchesText(ZeTextRef text) const noexcept
{
    return ze::detail::CompareNoCase(m_text.Ref(), 0, text, 0, 2147483647) == 0;
}
