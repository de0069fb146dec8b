// The tempo of the host that the program's plug-ins run in, for the GUI's tempo-dependent aids.
#pragma once

#include <atomic>

/// Beats per minute of the last block whose host supplied a tempo; below 0 while none did. Blocks
/// write it (only when it changes, so that blocks of one tempo leave its cache line alone); the
/// GUI reads it.
inline std::atomic<double> ZeHostTempo{-1.0};
