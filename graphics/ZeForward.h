// Forward declarations of the raster types: bitmaps, masks, images and fonts.
#pragma once

class ZeImage;
class ZeBitmap;
class ZeAlphaMask;
class ZeFont;
class ZePrinter;
struct ZePrintChoice;
struct ZePrintDialogRequest;
struct ZePrintGeometry;
struct ZePrintPlacement;
enum class ZePrintScaling;
