// ZeDrawerOpenGL: the drawer that paints a native window through OpenGL 1.x, with its context and frames.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "drawing/ZeDrawer.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAlphaMask;
class ZeBitmap;
class ZeOpenGLTexture;

/// What the drawer asks of the window it paints (the window system's side).
class ZeDrawerOpenGLOwner
{
public:
    virtual ~ZeDrawerOpenGLOwner() = default;
    /// While set, every repaint request repaints the whole window: the frame kept from earlier
    /// frames was lost or there is none.
    virtual void SetFullRepaint(bool on) = 0;
    /// The colour laid over the finished frame (the inactive-window shade); alpha 0 for none.
    virtual ZeColor GetFrameShade() = 0;
};

/// Paints one native window through OpenGL. Each window has its own context, sharing its objects
/// (textures) with one process-wide share context on a hidden window. With frame buffer objects
/// (GPU mode 1, a driver with more than 4096 texels per side) a window paints into a frame texture
/// that keeps the previous frame, so only dirty areas are painted again; without one every frame
/// is painted whole into the back buffer.
///
/// Calling order: CreateContext -> Setup -> for each paint BeginFrame, painting, EndFrame ->
/// ReleaseContext. The context is current only inside Setup, a frame, GetScreenShot,
/// MakeCurrent/ReleaseCurrent and ShutdownGlobal; each releases it before returning. A frame that
/// ends by an exception is closed with AbortFrame.
///
/// Primitives follow ZeDrawer's meaning in frame pixels (y down, integer coordinates at pixel
/// centres) and keep their state only in the open line path, the corner masks and the scratch
/// arrays. Blend modes map to GL blend functions; modes without a GL form blend by alpha. A mode
/// outside 1 to 26 paints nothing, as with the bitmap drawer. Texture upload errors pass to the
/// caller. GUI thread only.
class ZeDrawerOpenGL : public ZeDrawer
{
public:
    ZeDrawerOpenGL();
    ~ZeDrawerOpenGL() override;

    /// Prepares the process-wide state on first use and makes the window's context; false with
    /// the reason in GetErrorText. windowId is the platform window (ZeSdlVideo id).
    bool CreateContext(uint32_t windowId);
    /// Binds the drawer to its window and prepares the frame buffer (none when allowFrameBuffer is
    /// false: the basic GPU mode). Sets the owner's full-repaint flag as the frame buffer allows.
    void Setup(ZeDrawerOpenGLOwner* owner, bool allowFrameBuffer);
    void BeginFrame(int32_t width, int32_t height, double scaleX, double scaleY);
    /// Shows the frame. A screenshot target set by CaptureNextFrame is filled before the swap.
    void EndFrame();
    /// Ends a frame left by an exception: closes an open path, drops the frame buffer binding and
    /// releases the context, without showing anything. Never throws.
    void AbortFrame() noexcept;
    /// Reads the window's shown frame into the bitmap (device size, alpha 255, row 0 at the top,
    /// the inactive-window shade included), composed again from the kept frame texture. Without a
    /// frame buffer the swapped frame is gone: false, and the caller asks CaptureNextFrame and
    /// paints a frame instead.
    bool GetScreenShot(ZeBitmap& target);
    /// The next EndFrame copies the finished frame into target (device size, alpha 255, row 0 at
    /// the top) before it swaps. The target must live until then.
    void CaptureNextFrame(ZeBitmap* target) noexcept { m_capture = target; }
    void ReleaseContext() noexcept;
    bool MakeCurrent();
    void ReleaseCurrent() noexcept;

    static void FlushDeletedTextures();
    /// Deletes every texture and the share context; a later CreateContext builds everything again.
    static void ShutdownGlobal();

    bool HasContext() const noexcept { return m_context != nullptr; }
    bool HasFrameBuffer() const noexcept { return m_frameBuffer != 0; }
    const ZeString& GetErrorText() const noexcept { return m_errorText; }
    uint32_t GetWindowId() const noexcept { return m_windowId; }
    uint32_t GetFrameBufferName() const noexcept { return m_frameBuffer; }
    uint32_t GetFrameTextureName() const noexcept { return m_frameTexture; }
    int32_t GetFrameTextureWidth() const noexcept { return m_frameTextureWidth; }
    int32_t GetFrameTextureHeight() const noexcept { return m_frameTextureHeight; }
    int32_t GetPathPointCount() const noexcept { return m_pathPointCount; }
    bool IsInFrame() const noexcept { return m_inFrame; }

    /// The process-wide maximum texture size (GL_MAX_TEXTURE_SIZE after the first Setup).
    static int32_t GetMaxTextureSize() noexcept;
    static bool GetExactSizeTextures() noexcept;
    /// Lets tests play a driver with a small texture limit: a limit of 2048 or less also turns
    /// exact-size textures off for the rest of the process, as Setup does.
    static void SetMaxTextureSize(int32_t size) noexcept;

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    ZeRect GetClipRect() override;
    void SetClipRect(ZeRect rect) override;

    void PatBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void BitBlt(ZeRect dst, const ZeBitmap& source, ZePoint sourcePosition, uint8_t alpha, BlendMode blend) override;
    void AlphaMask(ZeRect dst, const ZeAlphaMask& mask, ZePoint maskPosition, ZeColor color, BlendMode blend) override;
    void StretchBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void StretchBlt(ZeRectD dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void StretchBltH(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void StretchBltV(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void RotatedBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, float angle, uint8_t alpha,
                    BlendMode blend) override;
    void StretchBltArc(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, double angleFrom, double angleTo,
                       uint8_t alpha, BlendMode blend) override;
    void AlignedTextOutDirect(ZeFont& font, ZeRect rect, const ZeString& text, uint8_t flags, ZeColor color,
                              BlendMode blend) override;

    void LineTo(ZePoint point, ZePen pen) override;
    void Line(ZePoint from, ZePoint to, ZePen pen) override;
    void LineToF(ZePointD point, ZePen pen) override;
    void Line(ZePointD from, ZePointD to, ZePen pen) override;
    void LineToF() override;

    void Rectangle(ZeRect rect, ZeColor color, BlendMode blend) override;
    void FillRectangle(ZeRect rect, ZeColor color, BlendMode blend) override;
    void FillRectangleGradient(ZeRect rect, ZeColor first, ZeColor second, int32_t direction, BlendMode blend) override;
    void RoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend) override;
    void FillRoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend) override;
    void Circle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend) override;
    void FillCircle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend) override;
    void FillTriangle(ZePoint p1, ZePoint p2, ZePoint p3, ZeColor color, BlendMode blend) override;

    void PolyLine(const ZeArray<ZePoint>& points, ZePen pen, ZePoint offset) override;
    void PolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset) override;
    void FillPolygon(const ZeArray<ZePoint>& points, ZeColor color, BlendMode blend, ZePoint offset) override;
    void FillPolygon(const ZeArray<ZePointD>& points, ZeColor color, BlendMode blend, ZePoint offset) override;
    void PaintHorizontalPolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset) override;
    void PaintHorizontalGraph(ZeArray<ZePointD>& points, int32_t baseLineY, ZeGraphColorSource& colors, BlendMode blend,
                              ZePoint offset) override;
    void PaintHorizontalIntervalGraph(ZeArray<ZePointD>& upper, const ZeArray<ZePointD>& lower, ZeColor color,
                                      BlendMode blend, ZePoint offset) override;
    void SetPixel(ZePoint point, ZeColor color) override;

    /// Sets the GL blend function of the mode; false for a mode outside 1 to 26.
    static bool SetBlendFunc(BlendMode blend) noexcept;
    /// The one textured-quad routine; a null texture draws nothing.
    void PaintGLTexture(ZeRectD dst, ZeRect src, ZeOpenGLTexture* texture, BlendMode blend, bool integerDestination,
                        bool repeat);

private:
    // Returns 0 without a frame buffer (or when it became incomplete and was deleted), 1 when the
    // frame texture kept its size, 2 when it was made anew.
    int32_t ResizeFrameTexture();
    void ApplyScissor() noexcept;
    // ApplyScissor, the colour and the blend function; false when the mode paints nothing.
    bool Prologue(ZeColor color, BlendMode blend) noexcept;
    void SetFilter(const ZeOpenGLTexture& texture, double srcW, double srcH, double dstW, double dstH) noexcept;
    void BuildQuarterArc(double radius, int32_t count, bool cornerForm);
    void DeleteFrameBuffer() noexcept;
    void EndOpenPath() noexcept;
    void ComposeShownFrame();
    void ReadPixels(ZeBitmap& target, int32_t width, int32_t height);

    uint32_t m_windowId = 0;
    void* m_context = nullptr;
    int32_t m_deviceWidth = 0;
    int32_t m_deviceHeight = 0;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    bool m_scaled = false;
    bool m_inFrame = false;
    ZeDrawerOpenGLOwner* m_owner = nullptr;
    ZeRect m_clip;
    bool m_clipChanged = false;
    int32_t m_pathPointCount = 0;
    uint32_t m_frameBuffer = 0;
    uint32_t m_frameTexture = 0;
    int32_t m_frameTextureWidth = 0;
    int32_t m_frameTextureHeight = 0;
    ZeBitmap* m_capture = nullptr;

    std::vector<double> m_arcA;
    std::vector<double> m_arcB;
    ZeAlignedArray<ZePointD, 0> m_normals;
    std::vector<float> m_vertices;
    std::vector<float> m_fringe;
    std::vector<uint32_t> m_colors;
    std::unique_ptr<ZeAlphaMask[]> m_roundMasks;
    std::unique_ptr<ZeAlphaMask[]> m_circleMasks;
    ZeString m_errorText;
};
