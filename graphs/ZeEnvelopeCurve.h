// ZeEnvelopeCurve: the graph that shows and edits a ZeEnvelope inside a ZeGraphEditor, with its drag
// handles, and ZeEnvelopeInterface, through which generic envelope code reaches an envelope.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphAxis.h"
#include "presets/ZePresetPictureSource.h"

#include <cstdint>

class ZeBitmap;
class ZeEnvelopeCurve;

/// The drag state of one pointer (0 the mouse, others touch).
struct ZeEnvelopeCurveHandle
{
    enum Mode : int32_t
    {
        RubberBand = 0,
        MovePoint = 1,
        MoveSelection = 2,
        Curvature = 3,
        Segment = 4,
        LeftSmoothing = 5,
        RightSmoothing = 6,
    };

    int32_t pointIndex = -1;
    int32_t mode = MovePoint;
    uint8_t changed = 0;
    ZePoint lastPosition;
    uint8_t held = 0;

    void Reset() noexcept
    {
        pointIndex = -1;
        mode = MovePoint;
        changed = 0;
        held = 0;
    }
};

/// What generic envelope code asks of an envelope editor.
class ZeEnvelopeInterface
{
public:
    virtual ~ZeEnvelopeInterface() = default;
    virtual ZeEnvelope* GetEnvelope() = 0;
    /// The envelope's lock, or null.
    virtual ZeLock* GetLock() = 0;
    /// Reports a change of the envelope.
    virtual void Changed() = 0;
};

/// Shows one envelope and lets the user edit it with the mouse, touch and keys. Every change takes
/// the envelope's lock exclusively ("Could not acquire lock." when it cannot be taken) and is
/// reported through the envelope's change events: the first at once, the second posted to the
/// global event queue, the third at once. The envelope is owned when curve flag bit 0 is set.
/// Painting copies the envelope under its lock and draws the copy. GUI thread.
class ZeEnvelopeCurve : public ZeGraph, public ZeEnvelopeInterface, public ZePresetPictureSource
{
public:
    /// Curve flag bits.
    static constexpr uint8_t kOwnsEnvelope = 0x01;
    static constexpr uint8_t kReportWhileDragging = 0x04;
    static constexpr uint8_t kFillArea = 0x10;
    /// Point flag bits as the curve reads them.
    static constexpr uint8_t kXLocked = 0x01;
    static constexpr uint8_t kYLocked = 0x02;
    static constexpr uint8_t kSymmetric = 0x04;
    static constexpr uint8_t kHalfDistances = 0x08;
    static constexpr uint8_t kSelected = 0x10;
    static constexpr uint8_t kFixed = 0x40;
    static constexpr int32_t kHandleCount = 16;

    /// The hook that opens the envelope menu for points (editor, position in editor coordinates,
    /// point indexes, no-point-hit flag). Until the envelope graph installs one, nothing opens.
    using MenuHook = void (*)(ZeEnvelopeCurve& curve, ZeGraphEditor& editor, ZePoint position,
                              const ZeArray<int32_t>& points, bool noPointHit);
    static MenuHook s_menuHook;
    /// The readout text of a point: (text out, curve, point).
    using PointTextFunction = void (*)(ZeString& text, ZeEnvelopeCurve* curve, const ZeEnvelopePoint& point);

    /// A curve with a new envelope of its own.
    ZeEnvelopeCurve();
    ~ZeEnvelopeCurve() override;

    /// Attaches an envelope (owned when owned is set), deleting a previously owned one.
    void SetEnvelope(ZeEnvelope* newEnvelope, bool owned);
    /// Attaches a new empty envelope of the curve's own.
    void NewEnvelope();

    // ZeEnvelopeInterface.
    ZeEnvelope* GetEnvelope() override { return envelope; }
    ZeLock* GetLock() override { return envelope != nullptr ? envelope->lock : nullptr; }
    void Changed() override { NotifyChanged(); }

    // ZeGraph.
    bool HasContentPreview() const override { return true; }
    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;
    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;
    /// The envelope graph's help: its description and six items, while curve flag bit 0 is set.
    void GetHelp(ZeXMLElement& element) override;
    /// Hands the envelope menu, built on the selection without being shown, to the documentation.
    void Document(ZeGraphEditor& editor, void* record) override;

    /// Draws the envelope's function into a thumbnail bitmap (at least 3 by 3) in the colour.
    static void DrawThumbnail(ZeEnvelope& source, ZeBitmap& bitmap, ZeColor color);
    /// The picture of a stored preset for a preset list: the preset loaded into a temporary envelope
    /// with this envelope's ranges (read under its lock, shared), drawn into a framed 48 by 48
    /// (style units of the window) ZeBitmap. Owned by the caller. Throws the envelope's load errors.
    ZeImage* CreatePresetPicture(ZeXMLElement& preset, ZeControl* window) override;

    // Reports.
    /// Advances the envelope's change counter and runs its first change event at once; the menu's
    /// option boxes report through it.
    void NotifyEnvelopeChanged();
    void NotifyChanged();
    void NotifyPointChanged(int32_t index);
    void NotifyHandle(ZeEnvelopeCurveHandle& handle);

    // Point operations (positions in editor coordinates).
    void InsertPoint(ZeGraphEditor& editor, int32_t pointerId, int32_t px, int32_t py, int32_t direction, bool onCurve);
    bool DeletePointAt(ZeGraphEditor& editor, int32_t pointerId, int32_t px, int32_t py);
    void DrawPoints(ZeGraphEditor& editor, int32_t pointerId, int32_t px, int32_t py, int32_t previousX);
    void ErasePoints(ZeGraphEditor& editor, int32_t pointerId, int32_t px, int32_t py, int32_t previousX);
    ZeArray<int32_t> CollectMenuPoints() const;
    void ShowMenu(ZeGraphEditor& editor, ZePoint position, const ZeArray<int32_t>& points, bool noPointHit);

    // Hit tests (editor coordinates; big doubles every tolerance).
    int32_t HitPoint(ZeGraphEditor& editor, ZePoint point, bool big);
    int32_t HitCurvatureHandle(ZeGraphEditor& editor, ZePoint point, bool big);
    /// The point whose smoothing handle lies under the point; left tells which side.
    int32_t HitSmoothingHandle(ZeGraphEditor& editor, ZePoint point, bool big, bool& left);
    /// The segment (its start point) under the point, or -1.
    int32_t HitSegment(ZeGraphEditor& editor, ZePoint point, bool big);

    // Geometry.
    /// The handle of the segment from point index to the next, in data units.
    ZePointD GetCurvatureHandle(int32_t index);
    /// The smoothing range (left end, right end) of a point, in data units.
    void GetSmoothingRange(const ZeEnvelope& source, int32_t index, double& left, double& right) const;
    double DataX(double pixelX) const noexcept { return (pixelX - xOrigin) * xInverseScale - xOffset; }
    double DataY(double pixelY) const noexcept { return (pixelY - yOrigin) * yInverseScale - yOffset; }
    double PixelX(double x) const noexcept { return (x + xOffset) * xScale + xOrigin; }
    double PixelY(double y) const noexcept { return (y + yOffset) * yScale + yOrigin; }
    /// The value under a pixel, snapped to the editor's grid when asked.
    double PixelToX(ZeGraphEditor& editor, double pixelX, bool snap);
    double PixelToY(ZeGraphEditor& editor, double pixelY, bool snap);
    double SnapX(ZeGraphEditor& editor, double x);
    double SnapY(ZeGraphEditor& editor, double y);
    double GetVisibleMaxY(ZeGraphEditor& editor) const;
    double GetVisibleMinY(ZeGraphEditor& editor) const;
    /// The editor's texts of the values under a pixel.
    ZeString GetPointText(ZeGraphEditor& editor, ZePoint pixel);
    /// The function's value at x (rebuilt from the envelope when it changed).
    double GetFunctionValue(double x);

    ZeEnvelope* envelope = nullptr;
    double xOffset = 0, xScale = 1, xInverseScale = 1, xOrigin = 0;
    double yOffset = 0, yScale = -1, yInverseScale = -1, yOrigin = 0;
    double xRangeReciprocal = 1, yRangeReciprocal = 1;
    double visibleMinX = 0, visibleMaxX = 1, visibleMinY = 0, visibleMaxY = 1;
    bool interfaceFlag = false;
    ZeEnvelopeCurveHandle handles[kHandleCount];
    double rubberX1 = 0, rubberY1 = 0, rubberX2 = 0, rubberY2 = 0;
    int32_t minimumPoints = 0;
    int32_t maximumPoints = 2147483647;
    PointTextFunction pointTextFunction = nullptr;
    ZeEnvelopeFunction function;
    int32_t stepCount = -1;
    ZeArray<ZePointD> stepValues;
    ZeCriticalSectionLock curveLock;
    ZeGraphAxis xGridAxis;
    ZeGraphAxis yGridAxis;
    ZeArray<ZePointD> pointCache;
    uint8_t curveFlags = 0x3F;

private:
    ZeEnvelopeCurveHandle& HandleOf(int32_t pointerId) noexcept;
    // OnMessage's handlers, one per message code, given what it read from the message.
    int32_t OnLeftDown(ZeGraphEditor& ed, ZeControlMessage& message, ZeEnvelopeCurveHandle& handle, ZePoint at,
                       bool big, uint8_t mods, bool drawing, const ZeRect& editorRect);
    int32_t OnRightDown(ZeGraphEditor& ed, ZeControlMessage& message, ZeEnvelopeCurveHandle& handle, ZePoint at,
                        uint8_t mods);
    int32_t OnMiddleDown(ZeGraphEditor& ed, ZeControlMessage& message, ZeEnvelopeCurveHandle& handle, ZePoint at);
    int32_t OnLeftUp(ZeGraphEditor& ed, ZeEnvelopeCurveHandle& handle, uint8_t mods);
    int32_t OnRightUp(ZeGraphEditor& ed, ZeEnvelopeCurveHandle& handle, ZePoint at, bool big, uint8_t mods,
                      bool drawing);
    int32_t OnMiddleUp(ZeEnvelopeCurveHandle& handle);
    int32_t OnLeftDoubleClick(ZeGraphEditor& ed, ZeControlMessage& message, ZePoint at, bool big,
                              const ZeRect& editorRect);
    int32_t OnMouseMove(ZeGraphEditor& ed, ZeControlMessage& message, ZeEnvelopeCurveHandle& handle, ZePoint at,
                        uint8_t mods, bool drawing);
    int32_t OnWheel(ZeGraphEditor& ed, ZeControlMessage& message, ZePoint at, bool big, uint8_t mods, bool drawing);
    int32_t OnKeyUp(ZeGraphEditor& ed, ZeControlMessage& message, uint8_t mods);
    int32_t OnFocusLost(ZeGraphEditor& ed);
    bool IsRubberBandActive() const noexcept;
    int32_t Tolerance(ZeGraphEditor& editor, int32_t units, bool big) const;
    void MoveDrag(ZeGraphEditor& editor, ZeEnvelopeCurveHandle& handle, const ZeControlMessage& message, ZePoint at);
    void PaintReadout(ZeGraphEditor& editor, const ZeEnvelope& copy);
    ZeString PointText(ZeGraphEditor& editor, const ZeEnvelopePoint& point);
};
