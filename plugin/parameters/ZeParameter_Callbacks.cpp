// ZeParameter: the handlers that other objects subscribe to their events.
#include "plugin/parameters/ZeParameter.h"

void ZeParameter::OnChangeNotify(ZeParameterEventArgs&)
{
    NotifyChange(true, false, true);
}
