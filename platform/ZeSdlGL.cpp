// ZeSdlGL: SDL2 OpenGL contexts sharing one hidden window's context.
#include "platform/ZeSdlGL.h"

#include "platform/ZeSdlEntryPoints.inl"
#include "platform/ZeSdlVideo.h"

#include <SDL.h>

namespace
{
bool g_openGLWindows = false;
bool g_libraryLoaded = false; // loaded with the shared context, given back when it goes
SDL_Window* g_hiddenWindow = nullptr;
SDL_GLContext g_shareContext = nullptr;

int32_t g_failingShareStep = ZeSdlGL::kShareDone;   // tests only
int32_t g_failingWindowStep = ZeSdlGL::kWindowDone; // tests only

// The attributes every context of the process is made with; false when SDL refused one.
bool SetAttributes(bool share) noexcept
{
    bool ok = ZeSdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY) == 0;
    ok = ZeSdl().SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) == 0 && ok;
    ok = ZeSdl().SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8) == 0 && ok;
    ok = ZeSdl().SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8) == 0 && ok;
    ok = ZeSdl().SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8) == 0 && ok;
    ok = ZeSdl().SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0) == 0 && ok;
    ok = ZeSdl().SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16) == 0 && ok;
    ok = ZeSdl().SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0) == 0 && ok;
    ok = ZeSdl().SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share ? 1 : 0) == 0 && ok;
    return ok;
}

// Whether a step of a context's set-up (the share context's, or with window a window's) is to fail
// for a test; the reason is then set.
bool Simulated(int32_t step, std::string& error, bool window = false)
{
    if ((window ? g_failingWindowStep : g_failingShareStep) != step)
        return false;
    error = "Simulated failure.";
    return true;
}

// Once the display is lost no OpenGL call reaches the driver: contexts and windows are left to the
// end of the process, which follows at once.
bool Lost() noexcept
{
    return ZeSdlVideo::IsDisplayLost();
}
} // namespace

void ZeSdlGL::SetOpenGLWindows(bool on) noexcept
{
    g_openGLWindows = on;
}

bool ZeSdlGL::GetOpenGLWindows() noexcept
{
    return g_openGLWindows;
}

int32_t ZeSdlGL::CreateShareContext(std::string& error)
{
    if (g_shareContext)
        return kShareDone;
    if (Lost())
    {
        error = "The connection to the X display was lost.";
        return kShareWindow;
    }
    if (Simulated(kShareLibrary, error))
        return kShareLibrary;
    if (!g_libraryLoaded)
    {
        if (ZeSdl().SDL_GL_LoadLibrary(nullptr) != 0)
        {
            error = ZeSdl().SDL_GetError();
            return kShareLibrary;
        }
        g_libraryLoaded = true;
    }
    if (Simulated(kShareWindow, error))
        return kShareWindow;
    if (!g_hiddenWindow)
    {
        g_hiddenWindow = ZeSdl().SDL_CreateWindow("", 0, 0, 1, 1,
                                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_OPENGL |
                                                      SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY);
        if (!g_hiddenWindow)
        {
            error = ZeSdl().SDL_GetError();
            return kShareWindow;
        }
    }
    if (Simulated(kShareDrawable, error))
        return kShareDrawable;
    if ((ZeSdl().SDL_GetWindowFlags(g_hiddenWindow) & SDL_WINDOW_OPENGL) == 0)
    {
        error = "The window has no OpenGL drawable.";
        return kShareDrawable;
    }
    if (Simulated(kSharePixelFormat, error))
        return kSharePixelFormat;
    if (!SetAttributes(false))
    {
        error = ZeSdl().SDL_GetError();
        return kSharePixelFormat;
    }
    if (Simulated(kShareContext, error))
        return kShareContext;
    g_shareContext = ZeSdl().SDL_GL_CreateContext(g_hiddenWindow);
    if (!g_shareContext)
    {
        error = ZeSdl().SDL_GetError();
        return kShareContext;
    }
    if (Simulated(kShareMakeCurrent, error) || ZeSdl().SDL_GL_MakeCurrent(g_hiddenWindow, g_shareContext) != 0)
    {
        if (g_failingShareStep != kShareMakeCurrent)
            error = ZeSdl().SDL_GetError();
        ZeSdl().SDL_GL_MakeCurrent(nullptr, nullptr);
        ZeSdl().SDL_GL_DeleteContext(g_shareContext);
        g_shareContext = nullptr;
        return kShareMakeCurrent;
    }
    ZeSdl().SDL_GL_MakeCurrent(nullptr, nullptr);
    return kShareDone;
}

void ZeSdlGL::SetShareStepFailureForTests(int32_t step) noexcept
{
    g_failingShareStep = step;
}

bool ZeSdlGL::HasShareContext() noexcept
{
    return g_shareContext != nullptr;
}

bool ZeSdlGL::MakeShareCurrent() noexcept
{
    return g_shareContext && !Lost() && ZeSdl().SDL_GL_MakeCurrent(g_hiddenWindow, g_shareContext) == 0;
}

void ZeSdlGL::DestroyShareContext() noexcept
{
    if (Lost())
    {
        g_shareContext = nullptr;
        g_hiddenWindow = nullptr;
        return;
    }
    if (g_shareContext)
    {
        ZeSdl().SDL_GL_MakeCurrent(nullptr, nullptr);
        ZeSdl().SDL_GL_DeleteContext(g_shareContext);
        g_shareContext = nullptr;
    }
    if (g_hiddenWindow)
    {
        ZeSdl().SDL_DestroyWindow(g_hiddenWindow);
        g_hiddenWindow = nullptr;
    }
    // SDL counts the loads; while windows with contexts remain, the library stays loaded for them.
    // Kept to the end, SDL's driver record would outlive the video subsystem and be lost.
    if (g_libraryLoaded)
    {
        ZeSdl().SDL_GL_UnloadLibrary();
        g_libraryLoaded = false;
    }
}

int32_t ZeSdlGL::CreateContext(uint32_t windowId, void*& context, std::string& error)
{
    context = nullptr;
    SDL_Window* w = Lost() ? nullptr : ZeSdl().SDL_GetWindowFromID(windowId);
    if (!w)
    {
        error = "No such window.";
        return kWindowContext;
    }
    // The window's pixel format: SDL fixes it when the window is made, so a window made while
    // OpenGL windows were not asked for has none.
    if (Simulated(kWindowPixelFormat, error, true))
        return kWindowPixelFormat;
    if ((ZeSdl().SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL) == 0)
    {
        error = "The window has no OpenGL drawable.";
        return kWindowPixelFormat;
    }
    if (!g_shareContext || ZeSdl().SDL_GL_MakeCurrent(g_hiddenWindow, g_shareContext) != 0)
    {
        error = g_shareContext ? ZeSdl().SDL_GetError() : "No share context.";
        return kWindowContext;
    }
    int32_t failed = kWindowDone;
    if (!SetAttributes(true))
    {
        error = ZeSdl().SDL_GetError();
        failed = kWindowPixelFormat;
    }
    else if (Simulated(kWindowContext, error, true))
        failed = kWindowContext;
    else if (SDL_GLContext made = ZeSdl().SDL_GL_CreateContext(w))
        context = made;
    else
    {
        error = ZeSdl().SDL_GetError();
        failed = kWindowContext;
    }
    ZeSdl().SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    ZeSdl().SDL_GL_MakeCurrent(nullptr, nullptr);
    return failed;
}

void ZeSdlGL::SetWindowStepFailureForTests(int32_t step) noexcept
{
    g_failingWindowStep = step;
}

void ZeSdlGL::DeleteContext(void* context) noexcept
{
    if (context && !Lost())
        ZeSdl().SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

bool ZeSdlGL::MakeCurrent(uint32_t windowId, void* context) noexcept
{
    SDL_Window* w = Lost() ? nullptr : ZeSdl().SDL_GetWindowFromID(windowId);
    return w && context && ZeSdl().SDL_GL_MakeCurrent(w, static_cast<SDL_GLContext>(context)) == 0;
}

void ZeSdlGL::ReleaseCurrent() noexcept
{
    if (Lost())
        return;
    ZeSdl().SDL_GL_MakeCurrent(nullptr, nullptr);
}

bool ZeSdlGL::HasCurrentContext() noexcept
{
    return !Lost() && ZeSdl().SDL_GL_GetCurrentContext() != nullptr;
}

void ZeSdlGL::SwapWindow(uint32_t windowId) noexcept
{
    if (SDL_Window* w = Lost() ? nullptr : ZeSdl().SDL_GetWindowFromID(windowId))
        ZeSdl().SDL_GL_SwapWindow(w);
}

void ZeSdlGL::GetDrawableSize(uint32_t windowId, int32_t& width, int32_t& height) noexcept
{
    width = height = 0;
    if (SDL_Window* w = Lost() ? nullptr : ZeSdl().SDL_GetWindowFromID(windowId))
        ZeSdl().SDL_GL_GetDrawableSize(w, &width, &height);
}
