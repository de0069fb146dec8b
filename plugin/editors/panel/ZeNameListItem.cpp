// ZeNameListItem: the content of a named object's list row.
#include "plugin/editors/panel/ZeNameListItem.h"

ZeContentPtr ZeNameListItem::GetContent() const
{
    return ZeContentPtr(ZeString(*m_name), 0);
}
