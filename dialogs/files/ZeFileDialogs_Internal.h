// Shared internals of the file dialogs: safe icons, name texts and the listings' file-type filter.
#pragma once

#include "core/files/ZeFileTypeAcceptor.h"
#include "core/text/ZeString.h"
#include "drawing/ZeContent.h"

#include <string>

class ZeBitmap;

/// Natural order of names: digit runs compare by value, other characters ignoring case and accents;
/// negative, 0 or positive.
int32_t ZeCompareNatural(const ZeString& a, const ZeString& b) noexcept;
/// A key whose plain code-unit order is ZeCompareNatural's order: characters folded and lowered,
/// each digit run written as '0', its length without leading zeros, then those digits.
std::u16string ZeNaturalSortKey(const ZeString& name);

/// True when the path is the folder (ignoring case) or continues it with "/"; false for a path
/// shorter than the folder or one that continues its last name with other characters.
bool ZeIsSameOrBelowPath(const ZeString& path, const ZeString& folder) noexcept;

namespace ze::detail
{
/// The icon of a path, or null when the folder's own picture is damaged or too large: a folder the
/// user browses must not break the list that shows it.
ZeBitmap* SafeFileIcon(const ZeString& path) noexcept;
/// The name cut before the last '.' of its file-name part; a name without '.' stays whole.
ZeString StripExtension(const ZeString& name);
/// The text with '<', '>' and '&' written as STML entities.
ZeString EscapeSTML(const ZeString& text);
/// The text of an STML fragment: tags dropped, a paragraph as a line break, the entities
/// &lt; &gt; &amp; &quot; decoded.
ZeString STMLToPlainText(const ZeString& text);
/// A content holding the parsed STML text (plain text when it does not parse).
ZeContentPtr STMLContent(const ZeString& text);
} // namespace ze::detail
