// ZeABCDMorphingEditor: the pad that blends the plug-in's preset slots A, B, C and D.
#pragma once

#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"

#include <array>
#include <cstdint>
#include <vector>

class ZeAudioPlugin;

/// The window "ZeABCDMorphingEditor" ("ABCD morphing"): an XY pad whose corners stand for the
/// slots A (top left), B (top right), C (bottom left) and D (bottom right). Moving the handle sets
/// every morphable host parameter (option bit 0) to the bilinear blend of its values in the four
/// slots. At construction the current slot is saved, the whole state is kept as the snapshot, the
/// four slots (an empty one as the initial state) are read for their values and the snapshot is
/// loaded back. The plug-in must outlive the window. GUI thread; ApplyMorph waits for the plug-in's
/// and then the processing lock and throws "Could not acquire lock." when one cannot be taken.
class ZeABCDMorphingEditor : public ZeControl
{
public:
    ZeABCDMorphingEditor(ZeControl* parent, ZeAudioPlugin* plugin);
    ~ZeABCDMorphingEditor() override;

    /// Writes the blend at the current position into the plug-in (changes above 1e-5 only).
    void ApplyMorph();
    /// The blend of the corners a, b, c, d at (x, y).
    static double Blend(double a, double b, double c, double d, double x, double y) noexcept;

    /// The handle's centre in control coordinates.
    ZePoint GetHandleCentre() const noexcept;
    /// True on the 16 x 16 pixels of the handle (control coordinates).
    bool IsOnHandle(ZePoint point) const noexcept;
    /// No cursor while the handle is dragged, the move cursor over it, else the base cursor.
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    void PaintContents(ZeDrawer& drawer) override;

    double positionX = 0.5;
    double positionY = 0.5;
    bool dragging = false;
    ZePoint grabOffset{0, 0};
    /// The normalised values of each host parameter in A, B, C and D.
    std::vector<std::array<double, 4>> cornerValues;
    /// The whole state when the window opened (the caller restores it on cancel).
    ZeXMLElement stateSnapshot;

private:
    /// Moves the handle centre to the point (clamped to the pad), repaints and applies.
    void MoveTo(ZePoint centre);

    ZeAudioPlugin* m_plugin;
};
