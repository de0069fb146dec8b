// ZeZIMGSettings: how ZeBitmap::SaveZIMG chooses and tunes the encodings of the ZIMG container.
#pragma once

#include <cstdint>

/// The writer's settings of the ZIMG container. The defaults are the ones ZeBitmap::Save uses for
/// the extension "zimg". A plain value.
struct ZeZIMGSettings
{
    /// JPEG quality from 0 to 1, as ZeBitmap::SaveJPEG takes it.
    double quality = 0.85;
    /// Quantisation of the alpha plane: an alpha below 250 keeps only the bits of 255 << alphaShift
    /// (0 keeps every alpha as it is); an alpha of 250 or more becomes 255.
    int32_t alphaShift = 3;
    /// Rows of the reference block of the alpha delta coding; below 1 means the width (square
    /// frames of a vertical strip).
    int32_t frameRows = 0;
    /// Never use JPEG.
    bool forceLossless = false;
    /// No JPEG for images whose sides are both below 256, unless the height is at least 16 times
    /// the width (strips).
    bool smallImageRule = true;
};
