// The peer of the editor's start probe: a program linked with SDL2 only that opens a bare window and
// shows one software frame, what a program without the framework would do. Usage:
// ze_sdl_start_probe <fd>; it tells the parent as ze_start_probe does.
#include "bench/probes/ZeStartProbeReport.h"

#include <SDL.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int fd = std::atoi(argv[1]);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A plain software surface, as the framework's windows show theirs: SDL's default would put an
    // OpenGL renderer behind the window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        ZeTellStartParent(fd, std::string("E ") + SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("SDL2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 43, 45, 49));
    SDL_UpdateWindowSurface(window);
    ZeTellStartParent(fd, "S " + std::to_string(ZeStartProbeResidentKilobytes()));
    SDL_DestroyWindow(window);
    SDL_Quit();
    ZeTellStartParent(fd, "C");
    return 0;
}
