// Forward declarations of the graph editor and its graphs.
#pragma once

class ZeEnvelopeCurve;
class ZeGraph;
class ZeGraphAxis;
class ZeGraphAxisControl;
class ZeGraphAxisSource;
class ZeGraphEditor;
class ZeGraphPaintControl;
class ZeHorizontalMarkerGraph;
class ZeMarkerGraph;
class ZeRangeGraph;
class ZeTimeGraphAxis;
class ZeValueGraph;
class ZeVerticalMarkerGraph;
struct ZeGraphAxisLayout;
struct ZeGraphAxisLine;
struct ZeGraphAxisStyle;
struct ZeGraphViewRange;
