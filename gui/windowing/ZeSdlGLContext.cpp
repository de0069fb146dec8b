// ZeSdlGLContext: the OpenGL paint strategy and the frames of a window with an OpenGL context.
#include "gui/windowing/ZeSdlGLContext.h"

#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "gui/ZeControl_Internal.h"
#include "gui/ZeStyledControlDrawer.h"
#include "platform/ZeMessageBox.h"

namespace
{
bool g_toldUser = false;
ZeSdlGLWindow::ShadeSource g_shadeSource = nullptr;
} // namespace

const char* const ZeSdlGLWindow::kOutOfGpuResources =
    "Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. Please consider "
    "buying a modern graphics card. If this occurs commonly, use software settings to disable GPU acceleration "
    "permanently.\n\nInformation: ";

ZeOpenGLPaintDispatch::ZeOpenGLPaintDispatch(ZeDrawerOpenGL* drawer) noexcept
    : m_drawer(drawer)
{
    firstOption = 1;
    secondOption = 0;
}

bool ZeOpenGLPaintDispatch::AddDirtyRect(ZeControl* control, ZeRect rect)
{
    if (!ZeControl::MergeDirtyRect(control, rect))
        return false;
    ZeControl* const win = control->window ? control->window : control;
    if (firstOption != 0 && win != control)
    {
        const ZeRect moved = ze::detail::Intersect(ze::detail::Offset(rect, control->windowPosition), win->clipRect);
        ZeControl::MergeDirtyRect(win, moved);
    }
    return true;
}

void ZeOpenGLPaintDispatch::PaintControl(ZeControl* control, ZeRect rect, ZeControl* window)
{
    (void)window;
    if (control->controlType == 0)
        return;
    const ZeSize shown = control->GetShownSize();
    ZeStyledControlPainter painter(m_drawer, control, control->GetPaintState());
    painter.SetOrigin(control->windowPosition);
    painter.SetSizeOverride(ZePoint{shown.width, shown.height});
    painter.SetTextShadowAlpha(ze::detail::StyleServicesTextShadowAlpha(control));
    painter.SetClipRect(rect);
    // Every control draws onto the one frame of the window, so the window clears what it repaints
    // first, as the bitmap strategy's fresh back buffer is: a style without a background image
    // would otherwise leave the controls' old pixels under their new ones.
    if (!control->parent)
        painter.FillRectangle(rect, ZeColor::FromRGBA(0, 0, 0, 255), BlendMode::Copy);
    control->Paint(painter);
}

ZeDrawer* ZeOpenGLPaintDispatch::CreateDrawer(ZeControl* control)
{
    return new ZeStyledControlDrawer(control, control->GetPaintState());
}

void ZeOpenGLPaintDispatch::ControlHidden(ZeControl* control) noexcept
{
    (void)control;
}

void ZeOpenGLPaintDispatch::ControlReleased(ZeControl* control) noexcept
{
    (void)control;
}

ZeSdlGLWindow::ZeSdlGLWindow(ZeControl* window) noexcept
    : m_window(window)
{
}

ZeSdlGLWindow::~ZeSdlGLWindow()
{
    m_drawer.ReleaseContext();
}

std::unique_ptr<ZeSdlGLWindow> ZeSdlGLWindow::Attach(ZeControl* window, uint32_t windowId)
{
    ZeGlobalSettings& settings = ZeGetGlobalSettings();
    if (settings.GetGpuMode() == 0 || window == nullptr)
        return nullptr;
    std::unique_ptr<ZeSdlGLWindow> gl(new ZeSdlGLWindow(window));
    try
    {
        if (!gl->m_drawer.CreateContext(windowId))
            throw ZeException(ZeString(), gl->m_drawer.GetErrorText());
        // The window paints through the OpenGL strategy from now on.
        window->paintDispatch = std::make_unique<ZeOpenGLPaintDispatch>(&gl->m_drawer);
        gl->m_drawer.Setup(gl.get(), settings.GetGpuMode() != 2);
        return gl;
    }
    catch (const ZeException& e)
    {
        gl->m_drawer.ReleaseContext();
        window->paintDispatch = std::make_unique<ZePaintDispatch>();
        window->flags.fullRepaint = false;
        // Software for the rest of the process; the stored "Enable" stays the user's choice.
        settings.gpuFailed = true;
        if (!g_toldUser)
        {
            g_toldUser = true;
            ZeMessageBoxRequest request;
            request.text = std::string(kOutOfGpuResources) + e.GetMessage().ToUTF8();
            request.icon = ZeMessageBoxIcon::Warning;
            ZeMessageBox::Show(request);
        }
    }
    return nullptr;
}

bool ZeSdlGLWindow::Paint()
{
    const ZeSize shown = m_window->GetShownSize();
    m_drawer.BeginFrame(shown.width, shown.height, 1.0, 1.0);
    try
    {
        m_window->PerformPaintDispatch();
    }
    catch (...)
    {
        m_drawer.AbortFrame();
        throw;
    }
    m_drawer.EndFrame();
    const bool resized = shown.width != m_shownWidth || shown.height != m_shownHeight;
    m_shownWidth = shown.width;
    m_shownHeight = shown.height;
    return resized;
}

void ZeSdlGLWindow::GetScreenShot(ZeBitmap& target)
{
    if (m_drawer.HasFrameBuffer())
    {
        m_window->MarkWholeDirty();
        Paint();
        if (m_drawer.GetScreenShot(target))
            return;
    }
    // Without a kept frame the next full frame is read before it is swapped away.
    m_drawer.CaptureNextFrame(&target);
    const bool full = m_window->flags.fullRepaint;
    m_window->flags.fullRepaint = true;
    try
    {
        Paint();
    }
    catch (...)
    {
        m_drawer.CaptureNextFrame(nullptr);
        m_window->flags.fullRepaint = full;
        throw;
    }
    m_drawer.CaptureNextFrame(nullptr);
    m_window->flags.fullRepaint = full;
}

void ZeSdlGLWindow::SetFullRepaint(bool on)
{
    m_window->flags.fullRepaint = on;
}

ZeColor ZeSdlGLWindow::GetFrameShade()
{
    // A window waiting on a visible modal window of its own is shaded even while it is active.
    const bool inactive =
        (!m_window->flags.active && !m_window->HostKeepsInput()) || m_window->FindVisibleModalChild() != nullptr;
    if (!inactive || g_shadeSource == nullptr)
        return ZeColor{};
    return g_shadeSource(m_window);
}

void ZeSdlGLWindow::SetShadeSource(ShadeSource source) noexcept
{
    g_shadeSource = source;
}

bool ZeSdlGLWindow::HasToldUser() noexcept
{
    return g_toldUser;
}

void ZeSdlGLWindow::ResetToldUserForTests() noexcept
{
    g_toldUser = false;
}
