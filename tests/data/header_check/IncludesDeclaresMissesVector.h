// Reaches the tier's project header but uses std::vector, which neither it nor the tier includes.
#pragma once

#include "project/Declares.h"

inline std::vector<Declared> AllDeclared();
