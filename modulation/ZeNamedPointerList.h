// ZeNamedPointerList: the variables of a link formula, each bound by name to a value kept elsewhere.
#pragma once

#include "networks/expressions/ZeExpression.h"

/// The variable set a parameter-link formula is compiled against: every entry is a name bound to a
/// double that its owner keeps (the formula's input, the sample rate, the value of each link or
/// multiparameter the formula reads), so the owner writes its own doubles and evaluation reads them
/// through the pointers. The pointers are not owned; their owner keeps them alive as long as the
/// list. One thread at a time.
class ZeNamedPointerList : public ZeExpressionVariables
{
public:
    /// Appends the name bound to the double at pointer (marked as read through it) and returns the
    /// pointer.
    const double* Add(const ZeString& name, const double* pointer);
};
