// Small shared text services: an HTML fragment to plain text, a path without its extension, a short
// text ciphered into printable form, a strict Base64 decoder, and comparison functions for sorts.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

struct ZeColor;
class ZeXMLElement;

/// Line breaks ("<br>", "<br/>", "<br />", any case) become line feeds, tags are removed (an
/// unclosed "<" and what follows stay), stray ">" go, the entities &amp; &lt; &gt; &apos; &quot;
/// &#10; are decoded (the character after the name is taken as its terminator), "&nbsp;" becomes a
/// space. Converts in place.
void ZeHTMLToText(ZeString& text);
ZeString ZeHTMLToTextCopy(const ZeString& text);
/// The path without its extension and its dot; unchanged without an extension.
ZeString ZeRemoveExtension(const ZeString& path);
/// The text (one UTF-8 line) ciphered with Blowfish under the key text, as the framework's Base64
/// text without marker; an empty text stays empty. ZeBlowfishStream::DecryptText reads it back.
ZeString EncryptText(const ZeString& text, const ZeString& key);
/// Standard Base64 (A-Z a-z 0-9 + /) into out: the bytes written, or 0xFFFFFFFF for a character
/// outside the alphabet (whitespace too), one after padding, a lone last character, or no room.
/// Padding is optional.
uint32_t Base64Decode(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t capacity) noexcept;

/// The "Name" attributes of two elements, ignoring case (missing: empty).
int32_t ZeCompareElementsByName(const ZeXMLElement& a, const ZeXMLElement& b);
/// The sums of the three colour bytes, first minus second; alpha ignored.
int32_t CompareColorBrightness(const ZeColor& a, const ZeColor& b) noexcept;
/// Names without "/" before names with one; otherwise natural order (digit runs by value).
int32_t ComparePathsFoldersLast(const ZeString& a, const ZeString& b) noexcept;
