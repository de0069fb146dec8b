// ZeValueBinding: a value a control shows, bound without a control or a window.
#pragma once

struct ZeValueBinding
{
    double* bound = nullptr;
};
