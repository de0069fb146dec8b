// ZeNamedPointerList: the variables of a link formula, each bound by name to a value kept elsewhere.
#include "modulation/ZeNamedPointerList.h"

const double* ZeNamedPointerList::Add(const ZeString& name, const double* pointer)
{
    ZeExpressionVariables::Add(name, 0.0);
    SetSource(GetCount() - 1, pointer);
    return pointer;
}
