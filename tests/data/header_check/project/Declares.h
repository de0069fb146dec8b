// A project header that a tier holds: it reaches <string> and declares a type with it.
#pragma once

#include <string>

struct Declared
{
    std::string name;
};
