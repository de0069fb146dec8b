// scrambleBytes: the byte scrambler that hides the compressed bytes of scrambled zlib streams.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

namespace ze::detail
{
/// The scrambler's two fixed parameters. Data written by one build is read by every other, so
/// these never change. With this pair the state runs through all 256 values before it repeats,
/// whatever it starts from, so no short pattern shows in the scrambled bytes.
inline constexpr uint8_t kScrambleAddend = 0x3B;
inline constexpr uint8_t kScrambleMask = 0xA6;
} // namespace ze::detail

/// XORs each byte of the buffer with a running one-byte state, then moves the state on:
/// s = (s + addend) mod 256, XOR mask. The state sequence does not depend on the data, so the
/// same call undoes itself from the same start state, and a buffer split into pieces scrambles
/// as one run when the caller carries *state between the calls. length <= 0 changes nothing.
/// Thread: the state belongs to the caller, who serialises the calls on one state. Never throws.
ZE_KERNEL(void, scrambleBytes, (uint8_t* buffer, int32_t length, uint8_t* state));
