// ZeClipboard: text, element trees and raw data on the clipboard.
#pragma once

#include "core/ZeForward.h"

#include <cstdint>

class ZeMemoryBlock;
class ZeMemoryStream;
class ZeXMLElement;

/// The clipboard as the framework uses it. Unicode text (format 13) goes through the current
/// window system to the desktop's clipboard, so other programs see it; every other format is the
/// framework's own and lives inside the process. Putting data on the clipboard replaces what the
/// private formats held. Failures raise ZeException with the system's texts ("No data present in
/// clipboard. " and its kin). GUI thread.
class ZeClipboard
{
public:
    static constexpr uint32_t kUnicodeText = 13;

    /// The id of a named format; the same name always answers the same id.
    static uint32_t RegisterFormat(const ZeString& name);
    /// Puts the bytes under the format; an empty block changes nothing.
    static void SetData(uint32_t format, const ZeMemoryBlock& block);
    /// Reads the bytes of the format; throws when the clipboard holds none.
    static void GetData(uint32_t format, ZeMemoryBlock& block);
    static void SetText(const ZeString& text);
    /// The text up to its first zero unit, without control characters other than tab and line
    /// feed; empty when there is none or it cannot be read.
    static ZeString GetText();
    /// The element as XML text, or with compact as its "$" form.
    static void SetXML(const ZeXMLElement& element, bool compact);
    /// Reads XML text, the binary form or the "$" form; an empty clipboard clears the element.
    static void GetXML(ZeXMLElement& element);
    static void SetStream(uint32_t format, ZeMemoryStream& stream);
    static void GetStream(uint32_t format, ZeMemoryStream& stream);
    /// The element in its compressed binary form under the format.
    static void SetTree(uint32_t format, const ZeXMLElement& element);
    static void GetTree(uint32_t format, ZeXMLElement& element);
};
