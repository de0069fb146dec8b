// Forward declarations of the drawers and their kernels.
#pragma once

class ZeArcRuns;
class ZeDrawer;
class ZeDrawerToZeBitmap;
class ZeControlDrawerToZeBitmap;
class ZeControlPainter;
class ZeDrawerStateGuard;
class ZeGraphColorSource;
struct ZePen;
struct ZeShapedRectangle;
