// ZeDrawerOpenGL: contexts, the frame buffer, a frame's begin and end, the scissor, screenshots and teardown.
#include "drawing/ZeDrawerOpenGL.h"

#include "core/ZeException.h"
#include "drawing/ZeOpenGLTexture.h"
#include "drawing/ZeOpenGL_Internal.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "platform/ZePages.h"
#include "platform/ZeSdlGL.h"
#include "platform/ZeSystemInfo.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <string>

using ze::detail::GetOpenGLGlobals;

namespace
{
constexpr int32_t kMaskCount = 64;

// Mesa's software rasterizer bins each frame's primitives into blocks it frees once the frame is
// drawn, some 20 MB for a full repaint of a large window full of text; the heap keeps those pages
// below what stays, so a window at rest would hold its largest frame's work. A frame after which
// the process grew by this much since the heap was last given back returns it; frames that change
// little (meters, hovers) never reach it and pay one read of the resident size.
constexpr uint64_t kHeapReturnGrowth = 8ull << 20;

// The resident size the last return left (GUI thread only, as every frame).
uint64_t g_residentAfterReturn = 0;

void ReturnFreeHeapAfterLargeFrame() noexcept
{
    const uint64_t resident = ZeSystemInfo::GetResidentSetSize();
    if (resident < g_residentAfterReturn + kHeapReturnGrowth)
    {
        // Memory given back elsewhere (a closed window, a page shown) lowers the mark.
        g_residentAfterReturn = std::min(g_residentAfterReturn, resident);
        return;
    }
    ZePages::ReturnFreeHeap();
    g_residentAfterReturn = ZeSystemInfo::GetResidentSetSize();
}

int32_t RoundToInt(double v) noexcept
{
    return static_cast<int32_t>(std::lround(v));
}

// GL keeps an error until it is read: one left by earlier work must not be taken for the next
// call's.
void ClearGLErrors() noexcept
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

ZeException ContextError(const char* sentence, const std::string& reason)
{
    return ZeException(ZeString(), ZeString::FromUTF8(std::string(sentence) + reason));
}
} // namespace

ZeDrawerOpenGL::ZeDrawerOpenGL()
    : m_clip{0, 0, -1, -1}
    , m_roundMasks(new ZeAlphaMask[kMaskCount])
    , m_circleMasks(new ZeAlphaMask[kMaskCount])
{
}

ZeDrawerOpenGL::~ZeDrawerOpenGL()
{
    ReleaseContext();
}

int32_t ZeDrawerOpenGL::GetMaxTextureSize() noexcept
{
    return GetOpenGLGlobals().maxTextureSize;
}

bool ZeDrawerOpenGL::GetExactSizeTextures() noexcept
{
    return GetOpenGLGlobals().exactSizeTextures;
}

void ZeDrawerOpenGL::SetMaxTextureSize(int32_t size) noexcept
{
    auto& globals = GetOpenGLGlobals();
    globals.maxTextureSize = size;
    if (size <= 2048)
        globals.exactSizeTextures = false;
}

bool ZeDrawerOpenGL::CreateContext(uint32_t windowId)
{
    m_errorText = ZeString();
    try
    {
        std::string reason;
        switch (ZeSdlGL::CreateShareContext(reason))
        {
        case ZeSdlGL::kShareDone: break;
        case ZeSdlGL::kShareLibrary: throw ContextError("Error opening OpenGL library. ", reason);
        case ZeSdlGL::kShareWindow:
            throw ZeException(ZeString(), ZeString::Borrow("Could not create temporary background window."));
        case ZeSdlGL::kShareDrawable: throw ContextError("Error creating global device context. ", reason);
        case ZeSdlGL::kSharePixelFormat: throw ContextError("Error retrieving OpenGL pixel format. ", reason);
        case ZeSdlGL::kShareMakeCurrent: throw ContextError("Error initializing global device context. ", reason);
        default: throw ContextError("Error creating global OpenGL context. ", reason);
        }
        void* context = nullptr;
        switch (ZeSdlGL::CreateContext(windowId, context, reason))
        {
        case ZeSdlGL::kWindowDone: break;
        case ZeSdlGL::kWindowPixelFormat: throw ContextError("Error initializing OpenGL pixel format. ", reason);
        default: throw ContextError("Error creating OpenGL context. ", reason);
        }
        m_windowId = windowId;
        m_context = context;
        return true;
    }
    catch (const ZeException& e)
    {
        m_errorText = e.GetMessage();
    }
    catch (const std::exception& e)
    {
        m_errorText = ZeString::FromUTF8(e.what());
    }
    return false;
}

void ZeDrawerOpenGL::Setup(ZeDrawerOpenGLOwner* owner, bool allowFrameBuffer)
{
    auto& globals = GetOpenGLGlobals();
    m_owner = owner;
    if (m_context)
        ZeSdlGL::MakeCurrent(m_windowId, m_context);
    FlushDeletedTextures();

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0)
        globals.maxTextureSize = maxSize;
    if (globals.maxTextureSize <= 2048)
        globals.exactSizeTextures = false;

    if (glewInit() != GLEW_OK)
    {
        // Without the entry points there is no frame buffer; textures of any size are tried.
        globals.exactSizeTextures = true;
        if (m_owner)
            m_owner->SetFullRepaint(true);
    }
    else
    {
        if (m_owner)
            m_owner->SetFullRepaint(true);
        if (globals.maxTextureSize > 4096 && GLEW_ARB_framebuffer_object && allowFrameBuffer)
        {
            ClearGLErrors();
            GLuint fb = 0;
            glGenFramebuffers(1, &fb);
            if (glGetError() == GL_NO_ERROR && fb != 0)
            {
                glBindFramebuffer(GL_FRAMEBUFFER, fb);
                GLuint tex = 0;
                glGenTextures(1, &tex);
                if (glGetError() != GL_NO_ERROR)
                {
                    glBindFramebuffer(GL_FRAMEBUFFER, 0);
                    glDeleteFramebuffers(1, &fb);
                }
                else
                {
                    m_frameBuffer = fb;
                    m_frameTexture = tex;
                    m_frameTextureWidth = m_frameTextureHeight = 0;
                    const int32_t result = ResizeFrameTexture();
                    if (m_owner)
                        m_owner->SetFullRepaint(result == 0);
                }
            }
        }
    }
    if (m_frameBuffer != 0)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ZeSdlGL::ReleaseCurrent();
}

void ZeDrawerOpenGL::DeleteFrameBuffer() noexcept
{
    // An incomplete frame buffer is given back to GL rather than leaked with the context.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_frameBuffer != 0)
    {
        GLuint fb = m_frameBuffer;
        glDeleteFramebuffers(1, &fb);
    }
    if (m_frameTexture != 0)
    {
        GLuint tex = m_frameTexture;
        glDeleteTextures(1, &tex);
    }
    m_frameBuffer = 0;
    m_frameTexture = 0;
    m_frameTextureWidth = m_frameTextureHeight = 0;
}

int32_t ZeDrawerOpenGL::ResizeFrameTexture()
{
    if (m_frameBuffer == 0)
        return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    int32_t w = m_frameWidth;
    int32_t h = m_frameHeight;
    if (!GetOpenGLGlobals().exactSizeTextures)
    {
        w = w <= 2 ? 64 : std::max(64, ze::detail::PowerOfTwoAtLeast(w));
        h = h <= 2 ? 64 : std::max(64, ze::detail::PowerOfTwoAtLeast(h));
    }
    if (w == m_frameTextureWidth && h == m_frameTextureHeight)
        return 1;
    m_frameTextureWidth = w;
    m_frameTextureHeight = h;
    glBindTexture(GL_TEXTURE_2D, m_frameTexture);
    // A frame texture needs at least one texel for the frame buffer to be complete. A size the
    // driver refuses leaves the old image in place: the frame buffer is given up then as well.
    ClearGLErrors();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, std::max(w, 1), std::max(h, 1), 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() != GL_NO_ERROR)
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        DeleteFrameBuffer();
        return 0;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_frameTexture, 0);
    const GLenum buffers[1] = {GL_COLOR_ATTACHMENT0};
    glDrawBuffers(1, buffers);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return 2;
    DeleteFrameBuffer();
    return 0;
}

void ZeDrawerOpenGL::BeginFrame(int32_t width, int32_t height, double scaleX, double scaleY)
{
    if (!m_context || !ZeSdlGL::MakeCurrent(m_windowId, m_context))
        throw ZeException(ZeString(), ZeString::Borrow("Could not make the OpenGL context current."));
    m_inFrame = true;
    FlushDeletedTextures();
    m_frameWidth = std::max(width, 0);
    m_frameHeight = std::max(height, 0);
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_scaled = std::fabs(scaleX - 1.0) >= 1e-10 || std::fabs(scaleY - 1.0) >= 1e-10;
    m_deviceWidth = RoundToInt(m_frameWidth * scaleX);
    m_deviceHeight = RoundToInt(m_frameHeight * scaleY);

    const int32_t resized = ResizeFrameTexture();
    if (m_owner)
        m_owner->SetFullRepaint(resized != 1);

    m_clip = ZeRect{0, 0, m_frameWidth - 1, m_frameHeight - 1};
    m_clipChanged = true;
    ApplyScissor();
    const int32_t vw = m_frameBuffer ? m_frameWidth : m_deviceWidth;
    const int32_t vh = m_frameBuffer ? m_frameHeight : m_deviceHeight;
    glViewport(0, 0, vw, vh);
    glScissor(0, 0, vw, vh);
    if (!m_frameBuffer)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, m_frameWidth, m_frameHeight, 0.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.0f);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    m_clipChanged = false;
}

void ZeDrawerOpenGL::EndOpenPath() noexcept
{
    if (m_pathPointCount > 0)
    {
        glEnd();
        m_pathPointCount = 0;
    }
}

// Brings the finished frame to the default frame buffer as it is shown: the frame texture copied
// over it (when there is one) and the inactive-window shade laid on top.
void ZeDrawerOpenGL::ComposeShownFrame()
{
    if (m_frameBuffer)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, m_deviceWidth, m_deviceHeight);
        m_clip = ZeRect{0, 0, m_deviceWidth - 1, m_deviceHeight - 1};
        m_clipChanged = true;
        ApplyScissor();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glColor4ub(255, 255, 255, 255);
        glBindTexture(GL_TEXTURE_2D, m_frameTexture);
        const GLint filter = m_scaled ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        const double w = m_frameWidth;
        const double h = m_frameHeight;
        const double tw = m_frameTextureWidth > 0 ? m_frameTextureWidth : 1;
        const double th = m_frameTextureHeight > 0 ? m_frameTextureHeight : 1;
        // The texture's rows run bottom-up; the projection still maps frame pixels, y down.
        glBegin(GL_QUADS);
        glTexCoord2d(0.0, h / th);
        glVertex2d(0.0, 0.0);
        glTexCoord2d(w / tw, h / th);
        glVertex2d(w, 0.0);
        glTexCoord2d(w / tw, 0.0);
        glVertex2d(w, h);
        glTexCoord2d(0.0, 0.0);
        glVertex2d(0.0, h);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (m_owner)
    {
        const ZeColor shade = m_owner->GetFrameShade();
        if (shade.a != 0)
        {
            glEnable(GL_SCISSOR_TEST);
            glEnable(GL_BLEND);
            FillRectangle(ZeRect{0, 0, m_deviceWidth - 1, m_deviceHeight - 1}, shade, BlendMode::AlphaBlend);
        }
    }
}

void ZeDrawerOpenGL::EndFrame()
{
    if (!m_inFrame)
        return;
    EndOpenPath();
    ComposeShownFrame();
    glFlush();
    if (m_capture)
    {
        // Read before the swap: the back buffer's content is undefined once it has been shown.
        ZeBitmap* target = m_capture;
        m_capture = nullptr;
        ReadPixels(*target, m_deviceWidth, m_deviceHeight);
    }
    ZeSdlGL::SwapWindow(m_windowId);
    ZeSdlGL::ReleaseCurrent();
    m_inFrame = false;
    ReturnFreeHeapAfterLargeFrame();
}

void ZeDrawerOpenGL::AbortFrame() noexcept
{
    if (!m_inFrame)
        return;
    EndOpenPath();
    if (m_frameBuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Whatever the frame texture holds now is half a frame: the next frame paints everything.
    if (m_owner)
        m_owner->SetFullRepaint(true);
    m_frameTextureWidth = m_frameTextureHeight = 0;
    m_capture = nullptr;
    ZeSdlGL::ReleaseCurrent();
    m_inFrame = false;
}

void ZeDrawerOpenGL::ReadPixels(ZeBitmap& target, int32_t width, int32_t height)
{
    target.SetSizeWithDirectAccess(width, height);
    if (target.IsEmpty())
        return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, target.GetPixels());
    target.SetAlpha(255);
    target.MirrorVertically();
    target.SetModified();
}

bool ZeDrawerOpenGL::GetScreenShot(ZeBitmap& target)
{
    if (!m_context || !m_frameBuffer)
        return false;
    if (!ZeSdlGL::MakeCurrent(m_windowId, m_context))
        return false;
    try
    {
        FlushDeletedTextures();
        // The shown frame is composed again into the back buffer (the swapped one is undefined),
        // so the shot holds what the window shows, shade included, at the device size.
        // The shade is painted by the primitives, which draw only inside a frame.
        m_inFrame = true;
        ComposeShownFrame();
        m_inFrame = false;
        glFinish();
        ReadPixels(target, m_deviceWidth, m_deviceHeight);
    }
    catch (...)
    {
        m_inFrame = false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ZeSdlGL::ReleaseCurrent();
        throw;
    }
    ZeSdlGL::ReleaseCurrent();
    return true;
}

void ZeDrawerOpenGL::ReleaseContext() noexcept
{
    if (m_inFrame)
        AbortFrame();
    m_deviceWidth = m_deviceHeight = 0;
    m_pathPointCount = 0;
    m_frameBuffer = 0;
    m_frameTexture = 0;
    m_frameTextureWidth = m_frameTextureHeight = 0;
    if (m_context)
    {
        ZeSdlGL::ReleaseCurrent();
        ZeSdlGL::DeleteContext(m_context);
        m_context = nullptr;
    }
    m_windowId = 0;
}

bool ZeDrawerOpenGL::MakeCurrent()
{
    if (!m_context || !ZeSdlGL::MakeCurrent(m_windowId, m_context))
        return false;
    FlushDeletedTextures();
    return true;
}

void ZeDrawerOpenGL::ReleaseCurrent() noexcept
{
    if (m_frameBuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ZeSdlGL::ReleaseCurrent();
}

void ZeDrawerOpenGL::FlushDeletedTextures()
{
    auto& globals = GetOpenGLGlobals();
    std::lock_guard<std::mutex> guard(globals.deletionLock);
    if (globals.pendingDeletions.empty())
        return;
    glDeleteTextures(static_cast<GLsizei>(globals.pendingDeletions.size()), globals.pendingDeletions.data());
    globals.pendingDeletions.clear();
}

void ZeDrawerOpenGL::ShutdownGlobal()
{
    auto& globals = GetOpenGLGlobals();
    while (!globals.textures.empty())
    {
        ZeOpenGLTexture* last = globals.textures.back();
        ZeImage* owner =
            last->m_ownerBitmap ? static_cast<ZeImage*>(last->m_ownerBitmap) : static_cast<ZeImage*>(last->m_ownerMask);
        if (owner && owner->GetTexture())
        {
            // The owner's whole-image texture: deleting it deletes its region textures too.
            owner->ReleaseTexture();
            if (!globals.textures.empty() && globals.textures.back() == last)
                delete last; // not attached to its owner after all
        }
        else
        {
            delete last;
        }
    }
    // Every mask left its page with its texture: the pages still made are the last ones filled.
    for (auto& page : globals.maskPages)
        if (page.name != 0 && ZeSdlGL::HasShareContext())
        {
            std::lock_guard<std::mutex> guard(globals.deletionLock);
            globals.pendingDeletions.push_back(page.name);
        }
    globals.maskPages.clear();
    if (ZeSdlGL::MakeShareCurrent())
    {
        FlushDeletedTextures();
        ZeSdlGL::ReleaseCurrent();
    }
    {
        std::lock_guard<std::mutex> guard(globals.deletionLock);
        globals.pendingDeletions.clear();
    }
    ZeSdlGL::DestroyShareContext();
}

int32_t ZeDrawerOpenGL::GetWidth()
{
    return m_deviceWidth;
}

int32_t ZeDrawerOpenGL::GetHeight()
{
    return m_deviceHeight;
}

ZeRect ZeDrawerOpenGL::GetClipRect()
{
    return m_clip;
}

void ZeDrawerOpenGL::SetClipRect(ZeRect rect)
{
    if (rect.x1 == m_clip.x1 && rect.y1 == m_clip.y1 && rect.x2 == m_clip.x2 && rect.y2 == m_clip.y2)
        return;
    m_clip = rect;
    m_clipChanged = true;
}

void ZeDrawerOpenGL::ApplyScissor() noexcept
{
    if (!m_clipChanged)
        return;
    m_clipChanged = false;
    int32_t x1 = m_clip.x1;
    int32_t y1 = m_clip.y1;
    int32_t x2 = m_clip.x2;
    int32_t y2 = m_clip.y2;
    const int32_t h = m_frameBuffer ? m_frameHeight : m_deviceHeight;
    if (!m_frameBuffer && m_scaled)
    {
        x1 = RoundToInt(x1 * m_scaleX);
        x2 = RoundToInt(x2 * m_scaleX);
        y1 = RoundToInt(y1 * m_scaleY);
        y2 = RoundToInt(y2 * m_scaleY);
    }
    // An empty clip gives an empty scissor box (GL refuses negative sizes).
    glScissor(x1, h - y2 - 1, std::max(0, x2 - x1 + 1), std::max(0, y2 - y1 + 1));
}
