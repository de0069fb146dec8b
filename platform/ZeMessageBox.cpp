// Message boxes through SDL2 or standard error, behind a replaceable hook.
#include "platform/ZeMessageBox.h"

#include "platform/ZeSdlEntryPoints.inl"
#include "platform/ZeSdlVideo.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
std::atomic<ZeMessageBoxHook> s_hook{nullptr};
std::atomic<ZeQuestionBoxHook> s_questionHook{nullptr};

// A box can appear only on a display that is set and still answers: after the program lost its
// display (the crash guard may report then), a box would wait for ever on a user who cannot see it.
bool HasDisplay()
{
    if (ZeSdlVideo::IsDisplayLost())
        return false;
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

bool ZeMessageBox::HasHooks() noexcept
{
    return s_hook.load(std::memory_order_acquire) != nullptr ||
           s_questionHook.load(std::memory_order_acquire) != nullptr;
}

ZeMessageBoxHook ZeMessageBox::SetHook(ZeMessageBoxHook hook)
{
    return s_hook.exchange(hook, std::memory_order_acq_rel);
}

void ZeMessageBox::ShowDefault(const ZeMessageBoxRequest& request)
{
    if (HasDisplay() && ZeSdl().failure.empty())
    {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if (request.icon == ZeMessageBoxIcon::Warning)
            flags = SDL_MESSAGEBOX_WARNING;
        else if (request.icon == ZeMessageBoxIcon::Error)
            flags = SDL_MESSAGEBOX_ERROR;
        // SDL's simple box works before SDL_Init and blocks until the user closes it.
        if (ZeSdl().SDL_ShowSimpleMessageBox(flags, DefaultCaption(request), request.text.c_str(), nullptr) == 0)
            return;
    }
    WriteToStandardError(request);
}

void ZeMessageBox::WriteToStandardError(const ZeMessageBoxRequest& request)
{
    std::fprintf(stderr, "[%s] %s\n", DefaultCaption(request), request.text.c_str());
    std::fflush(stderr);
}

int32_t ZeMessageBox::Ask(const ZeMessageBoxRequest& request)
{
    ZeQuestionBoxHook hook = s_questionHook.load(std::memory_order_acquire);
    return hook ? hook(request) : AskDefault(request);
}

ZeQuestionBoxHook ZeMessageBox::SetQuestionHook(ZeQuestionBoxHook hook)
{
    return s_questionHook.exchange(hook, std::memory_order_acq_rel);
}

int32_t ZeMessageBox::AskDefault(const ZeMessageBoxRequest& request)
{
    if (HasDisplay() && !request.buttons.empty() && ZeSdl().failure.empty())
    {
        std::vector<SDL_MessageBoxButtonData> buttons(request.buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            buttons[i].buttonid = static_cast<int>(i);
            buttons[i].text = request.buttons[i].c_str();
            buttons[i].flags =
                static_cast<int32_t>(i) == request.defaultButton ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        }
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        if (request.icon == ZeMessageBoxIcon::Warning)
            data.flags = SDL_MESSAGEBOX_WARNING;
        else if (request.icon == ZeMessageBoxIcon::Error)
            data.flags = SDL_MESSAGEBOX_ERROR;
        data.title = request.caption.empty() ? "Question" : request.caption.c_str();
        data.message = request.text.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        // Closing the box without a button gives -1: SDL leaves the answer untouched then.
        int chosen = -1;
        if (ZeSdl().SDL_ShowMessageBox(&data, &chosen) == 0)
            return chosen >= 0 && chosen < static_cast<int>(buttons.size()) ? chosen : -1;
    }
    WriteToStandardError(request);
    return -1;
}
