// The platform layer's own tests may drive SDL2 directly.
#include <SDL.h>
#include "core/ZeValue.h"
