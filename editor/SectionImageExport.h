// The image export of style sections: images and alpha masks written beside a style definition and
// registered as its resource entries.
#pragma once

#include "core/ZeForward.h"

class ZeBitmap;
class ZeXMLElement;

/// Finds or adds "resources" below the root of the element's tree and, below it, the entry
/// "resource" + id; sets its "id" and "filename" (the path relative to the definition's folder).
/// Answers the entry (owned by the tree).
ZeXMLElement* AddResourceEntry(const ZeString& relativePath, ZeXMLElement& element, const ZeString& id);

/// Writes the bitmap's alpha values as "images/" + id + ".am" below the output folder ("MASK", width,
/// height, 0, 0, then one byte per pixel, rows from the top) and registers it, stored compressed.
/// Throws the file services' ZeExceptions.
ZeXMLElement* ExportSectionAlphaMask(const ZeString& outputFolder, ZeXMLElement& element, const ZeString& id,
                                     const ZeBitmap& bitmap);

/// What a section's image is: a plain picture, or a strip of square frames stacked from top to
/// bottom (the positions of a knob).
enum class SectionImageKind
{
    Picture,
    FrameStrip
};

/// Writes the bitmap as "images/" + id + ".tga", or as ".jpg" when its longer side is at least
/// 1025 pixels and no pixel's alpha is below 250 (quality 0.8, or 0.6 from 2048 pixels on), and
/// registers it, stored compressed. A frame strip whose height is a whole number of frames is
/// written in the smallest of the knob-strip forms instead: plain TGA, frame-delta TGA (element
/// "knobcompression" 1) or a JPEG of quality 0.9 with its alpha plane as "images/" + id + ".alpha"
/// under the id id + "alpha" (element "knobcompression" "2"). The bitmap itself is left as it is.
/// Throws "Trying to export an empty image {0} to '{1}'." for an empty bitmap (nothing written),
/// "Unknown knob compression." and the file services' ZeExceptions.
ZeXMLElement* ExportSectionImage(const ZeString& outputFolder, ZeXMLElement& element, const ZeString& id,
                                 ZeBitmap& bitmap, SectionImageKind kind = SectionImageKind::Picture);
