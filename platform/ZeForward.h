// Forward declarations of the platform layer's types.
#pragma once

struct ZeMessageBoxRequest;
enum class ZeMessageBoxIcon;
