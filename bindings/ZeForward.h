// Forward declarations of the value bindings' types.
#pragma once

class ZeValueBinding;
class ZeValueBindingDouble;
class ZeValueBindingEnum;
class ZeValueBindingFrequency;
class ZeValueBindingIndex;
class ZeValueBindingInt;
class ZeValueBindingTime;
class ZeValueBinding_Bool;
class ZeValueBinding_Color;
struct ZeNameTable;
