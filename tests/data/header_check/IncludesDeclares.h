// Reaches the tier's project header and uses what it declares: compiles alone, from the tier.
#pragma once

#include "project/Declares.h"

inline Declared MakeDeclared()
{
    return Declared{"declared"};
}
