// Forward declarations of the raster types: bitmaps, masks, images and fonts.
#pragma once

class ZeImage;
class ZeBitmap;
class ZeAlphaMask;
class ZeFont;
