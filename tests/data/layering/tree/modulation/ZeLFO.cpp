#include "modulation/ZeLFO.h"

#include <vector>
