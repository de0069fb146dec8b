// Placeholder benchmark so the benchmark program always links; real ones sit beside it.
#include "core/ZeString.h"

#include <benchmark/benchmark.h>
