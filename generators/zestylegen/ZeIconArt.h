// The drawings of the built-in style: standard icons, cursors and message bitmaps, as coverage masks.
#pragma once

#include <cstdint>

class ZeAlphaMask;
class ZeBitmap;

/// Draws standard icon index (0 to 137) as a size x size coverage mask.
void ZeDrawStandardIcon(int32_t index, int32_t size, ZeAlphaMask& mask);
/// Draws cursor index (0 to 15) as a 64 x 64 image: white shapes with a dark outline on transparency.
void ZeDrawCursor(int32_t index, ZeBitmap& image);
/// The cursors' hotspots.
void ZeGetCursorHotspot(int32_t index, int32_t& x, int32_t& y);
/// Draws message bitmap index (yes, no, notice, question, exclamation) at size x size.
void ZeDrawMessageBitmap(int32_t index, int32_t size, ZeBitmap& image);
