// ZeListModel: the rows a list control shows, without the control.
#pragma once

struct ZeListModel
{
    int rows = 0;
};
