// Uses what the tier's project header declares without including it: fails alone, so it must not
// start from the tier.
#pragma once

#include <string>

inline Declared MakeOther()
{
    return Declared{"other"};
}
