// Forward declarations of the plug-in framework's types.
#pragma once

// Lets headers name these types in pointers, references and function declarations without
// including their definitions; code that creates one, reaches its members or converts it to a base
// class still needs the full header.
class ZeParameter;
class ZeValueParameter;
class ZeDoubleParameter;
class ZeDecibelParameter;
class ZeVolumeParameter;
class ZeOffDoubleParameter;
class ZeChoiceParameter;
class ZeSwitchParameter;
class ZeParameterModulation;
class ZeModulationButton;
class ZeModulationMeterButton;
struct ZeParameterEventArgs;
struct ZeParameterTouch;
class ZeAudioPluginBase;
class ZeAudioPlugin;
class ZeAudioPluginInterface;
class ZeSurroundSettings;
class ZePluginFactoryRegistry;
struct ZeAudioTimeInfo;
struct ZePluginCreationContext;
struct ZeParameterEventNode;
struct ZeMIDIQueueEntry;
