// ZePaintADSRVoiceMarker.
#include "graphs/envelope/ZeADSRVoiceMarker.h"

#include "drawing/ZeDrawer.h"
#include "graphs/ZeValueGraph.h"
#include "synthesis/ZeADSR.h"

#include <algorithm>
#include <cmath>

// Maps a voice's position, as a fraction of its length, to a pixel column and fills a line there;
// the painting form takes a refusal to draw as the voice's end and sets its finished flag.
bool ZeDrawADSRVoiceMarker(const ZeADSRVoice& voice, const ZeGraphMapping& mapping, ZeDrawer& drawer, ZeRect rect,
                           ZeColor color)
{
    const double t = voice.position;
    const double length = voice.end;
    // The voice's position stays far below -1e10 until it starts.
    if (voice.finished || t >= length || !(t > -1e10))
        return false;
    // Position 0.5 with end 2 passes 0.25 to the mapping.
    const auto x = static_cast<int32_t>(std::nearbyint(mapping.PixelX(t / length)));
    drawer.FillRectangle(ZeRect{x, std::min(rect.y1, rect.y2), x, std::max(rect.y1, rect.y2)}, color,
                         BlendMode::AlphaBlend);
    return true;
}

void ZePaintADSRVoiceMarker(ZeADSRVoice& voice, const ZeGraphMapping& mapping, ZeDrawer& drawer, ZeRect rect,
                            ZeColor color)
{
    if (!voice.finished && !ZeDrawADSRVoiceMarker(voice, mapping, drawer, rect, color))
        voice.finished = true;
}
