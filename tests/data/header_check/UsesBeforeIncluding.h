// Declares with std::unique_ptr before the include that provides it: fails alone, although every
// standard header it needs is among those it reaches.
#pragma once

#include <string>

inline std::unique_ptr<std::string> MakeName();

#include <memory>
