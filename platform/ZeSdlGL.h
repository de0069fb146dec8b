// ZeSdlGL: OpenGL contexts on SDL2 windows (compatibility profile, objects shared with one hidden window's context).
#pragma once

#include <cstdint>
#include <string>

/// The OpenGL side of the SDL2 video layer. One process-wide share context lives on a hidden
/// 1 x 1 window; every window context is created sharing its objects. A window can carry a
/// context only when it was created while OpenGL windows were asked for (SetOpenGLWindows), as
/// SDL fixes that at creation. Contexts are opaque pointers. Only the GUI thread uses it; every
/// failure answers false or null with SDL's reason in error.
class ZeSdlGL
{
public:
    /// Windows created from now on can carry an OpenGL context (ZeSdlVideo::CreateWindow asks).
    static void SetOpenGLWindows(bool on) noexcept;
    static bool GetOpenGLWindows() noexcept;

    /// The steps of CreateShareContext, as it answers the one that failed.
    enum ShareStep : int32_t
    {
        kShareDone = 0,
        kShareLibrary = 1,     ///< loading the OpenGL library
        kShareWindow = 2,      ///< creating the hidden window
        kShareDrawable = 3,    ///< the hidden window has no OpenGL drawable
        kSharePixelFormat = 4, ///< the context attributes (pixel format) were refused
        kShareContext = 5,     ///< creating the share context
        kShareMakeCurrent = 6, ///< making the new share context current on the hidden window
    };

    /// Loads the OpenGL library and makes the hidden window and its context when there is none
    /// yet: double buffered, 24 colour bits, 16 depth bits, no alpha or stencil bits,
    /// compatibility profile. Answers the step that failed (ShareStep). Objects made before a
    /// failure stay for the next try.
    static int32_t CreateShareContext(std::string& error);
    /// Tests only: CreateShareContext fails at the given step (kShareDone: none) while there is no
    /// share context, with the reason "Simulated failure.".
    static void SetShareStepFailureForTests(int32_t step) noexcept;
    static bool HasShareContext() noexcept;
    /// Makes the share context current on its hidden window (teardown work); false without one.
    static bool MakeShareCurrent() noexcept;
    /// Deletes the share context and destroys the hidden window.
    static void DestroyShareContext() noexcept;

    /// The steps of CreateContext, as it answers the one that failed.
    enum WindowStep : int32_t
    {
        kWindowDone = 0,
        kWindowPixelFormat = 1, ///< the window has no OpenGL drawable, or the context attributes were refused
        kWindowContext = 2,     ///< creating the window's context (sharing the share context's objects)
    };

    /// Makes a context for the window sharing the share context's objects into context; answers the
    /// step that failed (WindowStep), with context null and the reason in error. The share context
    /// must exist. Leaves no context current.
    static int32_t CreateContext(uint32_t windowId, void*& context, std::string& error);
    /// Tests only: CreateContext fails at the given step (kWindowDone: none), with the reason
    /// "Simulated failure.".
    static void SetWindowStepFailureForTests(int32_t step) noexcept;
    static void DeleteContext(void* context) noexcept;
    static bool MakeCurrent(uint32_t windowId, void* context) noexcept;
    static void ReleaseCurrent() noexcept;
    /// Whether the calling thread has a context current.
    static bool HasCurrentContext() noexcept;
    static void SwapWindow(uint32_t windowId) noexcept;
    /// The window's drawable size in pixels.
    static void GetDrawableSize(uint32_t windowId, int32_t& width, int32_t& height) noexcept;
};
