#include "hosting/multiband/ZeBandSplit.h"
