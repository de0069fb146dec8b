// Internals of ZeFile shared with its tests.
#pragma once

namespace ze::detail
{
/// Forgets the cached special folders so that the next GetSpecialPath asks the system again
/// (tests that point HOME or XDG_DATA_HOME elsewhere). Not for use while other threads ask.
void ResetSpecialPathCache() noexcept;
} // namespace ze::detail
