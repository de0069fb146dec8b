// Forward declarations of the style model's classes.
#pragma once

class ZeStyle;
class ZeXMLStyle;
class ZeVellumar;
struct ZeStyleTarget;
struct ZeStyleCursor;
struct ZeImageRecolor;
struct ZeImageGeometry;
struct ZeShapeSettings;
class ZeStateImage;
class ZeStateImageLayer;
class ZeElementStates;
