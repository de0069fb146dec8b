// The quick reader of XML text held whole in memory as UTF-8 bytes.
#pragma once

#include <cstdint>

class ZeXMLTreeBuilder;

namespace ze::detail
{

/// Reads the XML text in data straight from its bytes into builder, reporting exactly the events
/// that ZeXMLParser reports for the same bytes read as UTF-8, without decoding lines or cutting
/// tokens into strings. It covers the text the framework writes and text like it: well-formed
/// UTF-8 without zero bytes, carriage returns or byte order marks, elements and attributes in
/// quotation marks or apostrophes, character data, comments and a declaration of UTF-8. At the
/// first thing it does not cover (CDATA sections, document types, unquoted values, another
/// encoding, stray specials, damaged markup, text that ends before the root closes) it stops and
/// returns false: the caller then clears the tree and reads the text again with ZeXMLParser, which
/// gives the same tree or the same failure. True when the root's closing tag was read. The
/// builder's own failures (nesting, closing names, text outside the root) pass through, at the
/// same event as ZeXMLParser would raise them.
bool ReadXMLBytes(const uint8_t* data, int64_t size, ZeXMLTreeBuilder& builder);

} // namespace ze::detail
