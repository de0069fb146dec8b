// ZeParameter: the handler that other parameters subscribe to their change events (the control-side
// handlers are with the parameters' controls in plugin/editors/panel/).
#include "plugin/parameters/ZeParameter.h"

void ZeParameter::OnChangeNotify(ZeParameterEventArgs&)
{
    NotifyChange(true, false, true);
}
