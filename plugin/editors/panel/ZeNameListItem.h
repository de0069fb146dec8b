// ZeNameListItem: the list row of one named object of a plug-in's list, shown by that object's name.
#pragma once

#include "controls/lists/ZeListModel.h"

/// A list row that stands for one object of a plug-in's list and shows the object's name. The item
/// refers to the name text that the object keeps (not owned: the list's owner builds the items
/// again whenever it rebuilds the list), and each GetContent makes a new content holding a copy of
/// the name, so a renamed object shows its new name at the next paint. GUI thread.
class ZeNameListItem : public ZeListItem
{
public:
    explicit ZeNameListItem(const ZeString& name) noexcept
        : m_name(&name)
    {
    }

    ZeContentPtr GetContent() const override;
    const ZeString& GetName() const noexcept { return *m_name; }

private:
    const ZeString* m_name;
};
