// Forward declarations of the control base, layout and timer classes.
#pragma once

class ZeControl;
class ZeLayout;
struct ZeControlEventArgs;
struct ZeSize;
