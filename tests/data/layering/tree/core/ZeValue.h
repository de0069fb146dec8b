// ZeValue: a number.
#pragma once

struct ZeValue
{
    int value = 0;
};
