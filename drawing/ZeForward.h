// Forward declarations of the drawers and their kernels.
#pragma once

class ZeDrawer;
class ZeDrawerToZeBitmap;
