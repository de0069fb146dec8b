// ZeVectorEditor: a round control that edits a 2D direction of unit length.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>

/// A 2D direction: the own pair, or an outside pair to edit in place, and whether it was set.
/// Copying re-points a self reference.
struct ZeVectorBinding
{
    /// The own pair: x, then y.
    double own[2] = {0.0, 0.0};
    double* target = own;
    bool set = false;

    ZeVectorBinding() noexcept = default;
    ZeVectorBinding(const ZeVectorBinding& other) noexcept { *this = other; }
    ZeVectorBinding& operator=(const ZeVectorBinding& other) noexcept
    {
        own[0] = other.own[0];
        own[1] = other.own[1];
        set = other.set;
        target = other.target == other.own ? own : other.target;
        return *this;
    }
    /// An outside pair (two doubles, x then y; not owned).
    static ZeVectorBinding Outside(double* pair) noexcept
    {
        ZeVectorBinding b;
        b.target = pair;
        return b;
    }
    static ZeVectorBinding Value(double vx, double vy) noexcept
    {
        ZeVectorBinding b;
        b.own[0] = vx;
        b.own[1] = vy;
        b.set = true;
        return b;
    }
    bool IsOwn() const noexcept { return target == own; }
};

/// A circle with a line from its centre along the vector; a click or drag with the left button
/// points the vector at the pointer and posts the change event. The vector is kept normalised (a
/// zero vector stays zero). Bit 0 of `vectorFlags` makes y grow upwards. Layout word
/// "vector2deditor", "value" "x,y" or "x;y"; the state keeps "x" and "y". GUI thread.
class ZeVectorEditor : public ZeControl
{
public:
    ZeVectorEditor(ZeControl* parent, const ZeString& id, const ZeVectorBinding& vector);
    /// The layout word's form: an empty id and the own zero vector.
    explicit ZeVectorEditor(ZeControl* parent)
        : ZeVectorEditor(parent, ZeString(), ZeVectorBinding())
    {
    }

    /// Binds an outside pair, or returns to the own pair (taking a set binding's value when it
    /// differs); normalises and repaints.
    void BindVector(const ZeVectorBinding& vector);
    /// Points the vector at a point in control coordinates, as a drag does (no event).
    void SetFromPoint(ZePoint point);
    double GetX() const noexcept { return m_vector.target[0]; }
    double GetY() const noexcept { return m_vector.target[1]; }
    bool IsSet() const noexcept { return m_vector.set; }

    void LoadProperties(ZeXMLElement& element) override;
    /// 64 x 64 style units.
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    uint8_t vectorFlags = 0;

private:
    void Normalise() noexcept;
    /// Writes the vector when a component differs by 1e-10 or more; normalises and repaints.
    void AssignQuietly(double x, double y);
    ZePoint Centre() const noexcept;
    int32_t Radius() const noexcept;

    ZeVectorBinding m_vector;
};
