// ZeSdlEntryPoints: the SDL2 functions the video layer, its OpenGL side and the message boxes call,
// looked up in the library when they are first needed. Included by those sources only (it is no
// header of the library's, and brings SDL's own).
//
// A program that never opens a window (the tools' render tests, batch runs and listings) does not
// load SDL2 and the fifty libraries beneath it (sound servers, Wayland, codecs), whose loading was a
// quarter of such a program's start. A call goes through ZeSdl().SDL_Name(...).
#pragma once

#include <SDL.h>
#include <string>

#define ZE_SDL_ENTRY_POINTS(M)                                                                                         \
    M(SDL_CaptureMouse)                                                                                                \
    M(SDL_ConvertPixels)                                                                                               \
    M(SDL_CreateColorCursor)                                                                                           \
    M(SDL_CreateRGBSurfaceWithFormat)                                                                                  \
    M(SDL_CreateSystemCursor)                                                                                          \
    M(SDL_CreateWindow)                                                                                                \
    M(SDL_DestroyWindow)                                                                                               \
    M(SDL_EventState)                                                                                                  \
    M(SDL_FreeCursor)                                                                                                  \
    M(SDL_FreeSurface)                                                                                                 \
    M(SDL_GL_CreateContext)                                                                                            \
    M(SDL_GL_DeleteContext)                                                                                            \
    M(SDL_GL_GetCurrentContext)                                                                                        \
    M(SDL_GL_GetDrawableSize)                                                                                          \
    M(SDL_GL_LoadLibrary)                                                                                              \
    M(SDL_GL_MakeCurrent)                                                                                              \
    M(SDL_GL_SetAttribute)                                                                                             \
    M(SDL_GL_SwapWindow)                                                                                               \
    M(SDL_GL_UnloadLibrary)                                                                                            \
    M(SDL_GetClipboardText)                                                                                            \
    M(SDL_GetDisplayBounds)                                                                                            \
    M(SDL_GetDisplayDPI)                                                                                               \
    M(SDL_GetDisplayUsableBounds)                                                                                      \
    M(SDL_GetError)                                                                                                    \
    M(SDL_GetGlobalMouseState)                                                                                         \
    M(SDL_GetModState)                                                                                                 \
    M(SDL_GetMouseFocus)                                                                                               \
    M(SDL_GetMouseState)                                                                                               \
    M(SDL_GetNumVideoDisplays)                                                                                         \
    M(SDL_GetTicks)                                                                                                    \
    M(SDL_GetTicks64)                                                                                                  \
    M(SDL_GetWindowFlags)                                                                                              \
    M(SDL_GetWindowFromID)                                                                                             \
    M(SDL_GetWindowID)                                                                                                 \
    M(SDL_GetWindowPosition)                                                                                           \
    M(SDL_GetWindowSize)                                                                                               \
    M(SDL_GetWindowSurface)                                                                                            \
    M(SDL_HideWindow)                                                                                                  \
    M(SDL_InitSubSystem)                                                                                               \
    M(SDL_LockSurface)                                                                                                 \
    M(SDL_MinimizeWindow)                                                                                              \
    M(SDL_PollEvent)                                                                                                   \
    M(SDL_PushEvent)                                                                                                   \
    M(SDL_QuitSubSystem)                                                                                               \
    M(SDL_RaiseWindow)                                                                                                 \
    M(SDL_RegisterEvents)                                                                                              \
    M(SDL_RestoreWindow)                                                                                               \
    M(SDL_SetClipboardText)                                                                                            \
    M(SDL_SetCursor)                                                                                                   \
    M(SDL_SetHint)                                                                                                     \
    M(SDL_SetWindowInputFocus)                                                                                         \
    M(SDL_SetWindowMaximumSize)                                                                                        \
    M(SDL_SetWindowMinimumSize)                                                                                        \
    M(SDL_SetWindowPosition)                                                                                           \
    M(SDL_SetWindowResizable)                                                                                          \
    M(SDL_SetWindowSize)                                                                                               \
    M(SDL_SetWindowTitle)                                                                                              \
    M(SDL_ShowCursor)                                                                                                  \
    M(SDL_ShowMessageBox)                                                                                              \
    M(SDL_ShowSimpleMessageBox)                                                                                        \
    M(SDL_ShowWindow)                                                                                                  \
    M(SDL_StartTextInput)                                                                                              \
    M(SDL_UnlockSurface)                                                                                               \
    M(SDL_UpdateWindowSurfaceRects)                                                                                    \
    M(SDL_WaitEventTimeout)                                                                                            \
    M(SDL_WarpMouseInWindow)                                                                                           \
    M(SDL_free)

struct SDL_SysWMinfo;

/// One pointer per entry point, named as the function.
struct ZeSdlEntryPoints
{
#define ZE_SDL_ENTRY_POINT(name) decltype(&::name) name = nullptr;
    ZE_SDL_ENTRY_POINTS(ZE_SDL_ENTRY_POINT)
#undef ZE_SDL_ENTRY_POINT
    // Spelled out: its declaration comes with <SDL_syswm.h> and the X11 headers, which only the
    // video layer includes.
    SDL_bool(SDLCALL* SDL_GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info) = nullptr;
    /// Why the library cannot be used; empty when every entry point was found.
    std::string failure;
};

/// The entry points, the library loaded on the first call (any thread; thread-safe). Callers check
/// failure before the first SDL call of a path that may run without a display (the video layer's
/// start, the message boxes); every other call follows a successful start.
const ZeSdlEntryPoints& ZeSdl() noexcept;
