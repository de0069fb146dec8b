// The built-in tables of the standard icons (two sizes) and cursors, drawn at build time.
#pragma once

#include <cstdint>

/// One compressed picture: a zlib stream of length bytes.
struct ZeStandardIconData
{
    int64_t length;
    const uint8_t* bytes;
};

/// One cursor row: its hotspot and the zlib stream of a 64 x 64 32-bit TGA image.
struct ZeStandardCursorData
{
    int32_t hotspotX;
    int32_t hotspotY;
    int32_t length;
    const uint8_t* bytes;
};

/// 138 icons drawn at 13 x 13 pixels, each a zlib stream of the "MASK" form.
extern const ZeStandardIconData g_zeSmallStandardIcons[138];
/// The same icons drawn at 26 x 26 pixels.
extern const ZeStandardIconData g_zeLargeStandardIcons[138];
/// The 16 cursors.
extern const ZeStandardCursorData g_zeStandardCursors[16];
