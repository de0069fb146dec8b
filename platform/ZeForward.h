// Forward declarations of the platform layer's types.
#pragma once

struct ZeMessageBoxRequest;
enum class ZeMessageBoxIcon;
class ZeFileHandle;
class ZeFileSystem;
class ZeMappedView;
enum class ZeFileOpenMode;
