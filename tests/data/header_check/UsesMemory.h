// Reaches <string> and <memory> and uses both: compiles alone.
#pragma once

#include <memory>
#include <string>

inline std::unique_ptr<std::string> MakeName()
{
    return std::make_unique<std::string>("name");
}
