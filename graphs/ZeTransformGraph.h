// ZeTransformGraph: a graph layer that keeps the data-to-pixel mapping of its range.
#pragma once

#include "graphs/ZeValueGraph.h"

/// A graph whose only work before painting is to refresh its mapping from its full range
/// (`GetRange`) and the editor's plot rectangle and zoom, as its flags ask. The base of the
/// layers that draw over an editor's data view: the ADSR editor's voice markers and the step
/// sequencer's steps. Owns nothing. GUI thread.
class ZeTransformGraph : public ZeGraph
{
public:
    void UpdateTransform(ZeGraphEditor& editor) override
    {
        GetRange(mapping.minX, mapping.maxX, mapping.minY, mapping.maxY);
        mapping.Update(editor, flags);
    }

    ZeGraphMapping mapping;
};
