// Forward declarations of the style model's classes.
#pragma once

class ZeStyle;
class ZeXMLStyle;
class ZeVellumar;
struct ZeStyleTarget;
struct ZeStyleCursor;
