// ZeSdlGLContext: OpenGL drawing for the windows of the SDL window system, and the OpenGL paint strategy.
#pragma once

#include "core/ZeColor.h"
#include "drawing/ZeDrawerOpenGL.h"
#include "gui/ZePaintDispatch.h"

#include <cstdint>
#include <memory>

/// The paint strategy of a window with an OpenGL context: no per-control back buffers; each
/// control is painted straight into the window's OpenGL frame through a ZeControlPainter placed at
/// the control's window position. With the first option byte set a control's dirty rectangle is
/// also merged into the window's pending rectangle.
class ZeOpenGLPaintDispatch final : public ZePaintDispatch
{
public:
    explicit ZeOpenGLPaintDispatch(ZeDrawerOpenGL* drawer) noexcept;

    bool AddDirtyRect(ZeControl* control, ZeRect rect) override;
    void PaintControl(ZeControl* control, ZeRect rect, ZeControl* window) override;
    ZeDrawer* CreateDrawer(ZeControl* control) override;
    void ControlHidden(ZeControl* control) noexcept override;
    void ControlReleased(ZeControl* control) noexcept override;

private:
    ZeDrawerOpenGL* m_drawer;
};

/// The OpenGL side of one native window: its drawer and the frames of its paints. Made by
/// Attach when the GPU mode ("Enable" of "GPU.xml") is not 0; owned by the window record.
class ZeSdlGLWindow final : public ZeDrawerOpenGLOwner
{
public:
    ~ZeSdlGLWindow() override;
    ZeSdlGLWindow(const ZeSdlGLWindow&) = delete;
    ZeSdlGLWindow& operator=(const ZeSdlGLWindow&) = delete;

    /// Gives the window (native window windowId) an OpenGL context and the OpenGL paint strategy.
    /// When the context or its set-up fails, the whole process switches to software drawing (GPU
    /// mode 0), the user is told once, and null comes back: the window keeps its software back
    /// buffer and later windows do not try OpenGL.
    static std::unique_ptr<ZeSdlGLWindow> Attach(ZeControl* window, uint32_t windowId);

    /// One frame: BeginFrame at the window's shown size, the paint dispatch, EndFrame. An exception
    /// from painting still ends the frame (no context left current, no open path) and passes on.
    /// True when the frame's size differs from the last shown frame's (the first frame too): then
    /// another frame must follow, because a software OpenGL (Mesa's under X) may have shown this
    /// one at the window size it knew before, and only learns the new size from a swap.
    bool Paint();
    /// The finished frame as the window shows it (client size, alpha 255): read out of the frame
    /// buffer, or captured from a full repaint before its swap when there is none.
    void GetScreenShot(ZeBitmap& target);

    ZeDrawerOpenGL& GetDrawer() noexcept { return m_drawer; }
    ZeControl* GetWindow() const noexcept { return m_window; }

    void SetFullRepaint(bool on) override;
    ZeColor GetFrameShade() override;

    /// The style's shade colour for an inactive window (the colour with its alpha halved, rounded
    /// up). Until a style provides one, no shade is painted.
    using ShadeSource = ZeColor (*)(ZeControl* window);
    static void SetShadeSource(ShadeSource source) noexcept;

    /// "Sorry, your system is out of GPU resources. ..." with the reason, as shown to the user.
    static const char* const kOutOfGpuResources;
    /// Whether the process already told the user that it switched to software drawing.
    static bool HasToldUser() noexcept;
    static void ResetToldUserForTests() noexcept;

private:
    ZeSdlGLWindow(ZeControl* window) noexcept;

    ZeControl* m_window;
    ZeDrawerOpenGL m_drawer;
    // The size of the last frame shown; none yet while negative.
    int32_t m_shownWidth = -1;
    int32_t m_shownHeight = -1;
};
