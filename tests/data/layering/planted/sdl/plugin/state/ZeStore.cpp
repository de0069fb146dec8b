// The parameters' store.
#include "plugin/parameters/ZeParameter.h"

#include <SDL2/SDL.h>
