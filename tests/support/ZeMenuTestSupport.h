// What a menu's rows say, for tests that check captions and description lines.
#pragma once

#include "controls/menus/ZeMenu.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeSTMLDocument.h"

#include <string>

/// The dump of the STML row of item i of the menu (empty for a row without STML).
inline std::string ZeMenuRowText(ZeMenu& menu, int32_t i)
{
    std::string dump;
    const ZeContent* content = menu.GetMenuItem(i)->content.Get();
    if (content != nullptr && content->GetSTML() != nullptr)
        content->GetSTML()->Dump(dump, 0);
    return dump;
}
