// Forward declarations of the vector-kernel and signal-processing types.
#pragma once
