// The playback position of an ADSR voice drawn over the graph of its envelope.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"

class ZeDrawer;
struct ZeADSRVoice;
struct ZeGraphMapping;

/// Draws a one-pixel vertical line over rect (top to bottom) where the voice is along its
/// envelope: x = round((position / end + X offset) x X scale + X origin), ties to even, through the
/// graph's mapping. A voice marked finished draws nothing; one at or past its end, or never started,
/// is marked finished and draws nothing, so that a voice that ended is drawn on no later paint.
/// GUI thread; the voice's fields are read as they are (an editor's own preview voices).
void ZePaintADSRVoiceMarker(ZeADSRVoice& voice, const ZeGraphMapping& mapping, ZeDrawer& drawer, ZeRect rect,
                            ZeColor color);
/// The same marker for a voice that another thread runs (an instrument's playing voices): drawn
/// where ZePaintADSRVoiceMarker draws it, but the voice is only read, never marked, so a voice that
/// has not started its first block is not ended from here. True when a line was drawn.
bool ZeDrawADSRVoiceMarker(const ZeADSRVoice& voice, const ZeGraphMapping& mapping, ZeDrawer& drawer, ZeRect rect,
                           ZeColor color);
