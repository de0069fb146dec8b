// Reaches <string> and <memory> through a project header: compiles alone.
#pragma once

#include "UsesMemory.h"

inline std::unique_ptr<std::string> MakeOtherName();
