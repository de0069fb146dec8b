// The platform layer's windows: the only folder that includes SDL2's headers.
#include "core/ZeValue.h"

#include <SDL2/SDL.h>
#include <SDL_syswm.h>
