/*
 * Includes an SDL header through a macro defined just before its use.
 */
#include "modulation/ZeLFO.h"

#define ZE_CLOCK_HEADER <SDL_timer.h>
#include ZE_CLOCK_HEADER
