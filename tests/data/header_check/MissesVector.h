// Uses std::vector without including it; what it includes does not declare it either.
#pragma once

#include <string>

inline std::vector<std::string> Names();
