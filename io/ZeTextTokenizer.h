// ZeTextTokenizer: cuts the lines of a text stream into words, special characters and delimited runs.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeTextStream;

/// Reads the lines of a ZeTextStream and cuts them into words, special characters and delimited
/// runs of text. Every character code 0 to 255 has a class (word, blank or special); codes above
/// 255 are word characters. The end of a line counts as a blank between lines: words never
/// continue into the next line. The tokenizer knows nothing of any grammar.
///
/// Ownership: the text stream is borrowed and never closed here. Thread: one thread at a time.
/// Only ReadDelimited and ReadUntilText throw: ZeException "Invalid file contents. No ending
/// delimiter found." (code 256) when the text ends before the delimiter; the text stream's own
/// failures pass through. The other operations report the end by an empty result or 0.
class ZeTextTokenizer
{
public:
    /// Over an opened text stream; classes as SetClasses("", "").
    explicit ZeTextTokenizer(ZeTextStream& stream);
    ZeTextTokenizer(const ZeTextTokenizer&) = delete;
    ZeTextTokenizer& operator=(const ZeTextTokenizer&) = delete;

    /// Codes 0 to 32 become blanks and all others word characters; then each character of
    /// blanks becomes a blank and each of specials a special character.
    void SetClasses(const ZeString& blanks, const ZeString& specials);

    /// Reads the next line and moves to its start; false (end reached) at the end of the text.
    bool NextLine();
    /// True when the current line has characters left; otherwise NextLine.
    bool EnsureData();

    /// After blanks: a special character as a one-character text, not consumed; or the longest
    /// run of word characters, consumed with the one blank that ends it; empty at the end.
    ZeString NextToken();
    /// The next character (across line ends), not consumed; 0 at the end.
    char16_t PeekChar();
    /// The next character (across line ends), consumed; 0 at the end.
    char16_t GetChar();
    /// After blanks: a special character, consumed; 0 for a word character (left in place) and at
    /// the end.
    char16_t NextSpecial();
    /// The next character above code 32 whatever its class, across lines, consumed; 0 at the end.
    char16_t NextNonBlank();
    /// After blanks (by class, across lines): the next character, not consumed; 0 at the end.
    char16_t PeekNonBlank();

    /// The text up to the delimiter with every run of whitespace (codes up to 32 and line ends)
    /// turned into one blank, also at the start and before the delimiter. The delimiter is
    /// consumed and not part of the result; at the end of the text, what was collected.
    ZeString ReadTextUntilChar(char16_t delimiter);
    /// With normalise, ReadTextUntilChar; without, the characters up to the delimiter as they
    /// stand, with the lines joined without line ends. Throws when the text ends first.
    ZeString ReadDelimited(char16_t delimiter, bool normalise);
    /// The runs of non-whitespace characters up to the delimiter text (found ignoring ASCII case
    /// inside one run), joined by single blanks; the position moves just past the delimiter.
    /// Throws when the text ends first.
    ZeString ReadUntilText(const ZeString& delimiter);

    bool IsEndReached() const noexcept { return m_endReached; }

private:
    enum class CharClass : uint8_t
    {
        Word = 0,
        Blank = 1,
        Special = 2,
    };

    CharClass ClassOf(char16_t c) const noexcept { return c > 255 ? CharClass::Word : m_classes[c]; }
    bool HasCharacters() const noexcept { return m_position < m_line.Length(); }
    /// Passes over blanks (by class), reading further lines; false at the end of the text.
    bool SkipBlanks();
    /// ReadTextUntilChar that tells whether the delimiter was found.
    bool ReadNormalised(char16_t delimiter, ZeString& text);
    [[noreturn]] void ThrowNoDelimiter();
    /// True when the delimiter (ASCII case ignored) stands at position of the line without a blank.
    bool DelimiterAt(int32_t position, const ZeString& delimiter) const noexcept;

    ZeTextStream* m_stream;
    CharClass m_classes[256];
    ZeString m_line;
    int32_t m_position = 0;
    bool m_hasLine = false;
    bool m_endReached = false;
};
