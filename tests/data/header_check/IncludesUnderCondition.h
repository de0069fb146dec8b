// Includes <memory> under a condition, which the choice of tier does not follow: checked alone.
#pragma once

#if __cplusplus >= 201103L
#include <memory>
#endif

inline std::unique_ptr<int> MakeNumber();
