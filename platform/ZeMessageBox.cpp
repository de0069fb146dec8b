// Message boxes through SDL2 or standard error, behind a replaceable hook.
#include "platform/ZeMessageBox.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
std::atomic<ZeMessageBoxHook> s_hook{nullptr};

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

const char* DefaultCaption(const ZeMessageBoxRequest& request)
{
    // A box without a caption shows the system's default title, which reads "Error".
    return request.caption.empty() ? "Error" : request.caption.c_str();
}
} // namespace

void ZeMessageBox::Show(const ZeMessageBoxRequest& request)
{
    ZeMessageBoxHook hook = s_hook.load(std::memory_order_acquire);
    if (hook)
        hook(request);
    else
        ShowDefault(request);
}

ZeMessageBoxHook ZeMessageBox::SetHook(ZeMessageBoxHook hook)
{
    return s_hook.exchange(hook, std::memory_order_acq_rel);
}

void ZeMessageBox::ShowDefault(const ZeMessageBoxRequest& request)
{
    if (HasDisplay())
    {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if (request.icon == ZeMessageBoxIcon::Warning)
            flags = SDL_MESSAGEBOX_WARNING;
        else if (request.icon == ZeMessageBoxIcon::Error)
            flags = SDL_MESSAGEBOX_ERROR;
        // SDL's simple box works before SDL_Init and blocks until the user closes it.
        if (SDL_ShowSimpleMessageBox(flags, DefaultCaption(request), request.text.c_str(), nullptr) == 0)
            return;
    }
    WriteToStandardError(request);
}

void ZeMessageBox::WriteToStandardError(const ZeMessageBoxRequest& request)
{
    std::fprintf(stderr, "[%s] %s\n", DefaultCaption(request), request.text.c_str());
    std::fflush(stderr);
}
