// The framework's built-in texts: help texts shared by the framework's windows, read through
// ZeFrameworkGlobals::GetText.
#include "core/ZeFrameworkGlobals.h"

namespace ze::detail
{
extern const ZeBuiltInText kFrameworkTexts[];

const ZeBuiltInText kFrameworkTexts[] = {
    {"F_Expressions",
     "<name>Expressions</name> are written as in most programming languages: numbers (<value>0.5</value>, "
     "<value>1e-3</value>), the variables the place offers, brackets and the operators <value>+</value>, "
     "<value>-</value>, <value>*</value>, <value>/</value>, <value>^</value> (power) and <value>%</value> "
     "(remainder). Comparisons (<value>==</value>, <value>!=</value>, <value>&lt;</value>, <value>&lt;=</value>, "
     "<value>&gt;</value>, <value>&gt;=</value>) give 1 or 0 and combine with <value>&amp;&amp;</value>, "
     "<value>||</value> and <value>^^</value>; <value>a ? b : c</value> chooses b when a is not 0.<p>"
     "Functions: <value>sin</value>, <value>cos</value>, <value>tan</value>, <value>asin</value>, "
     "<value>acos</value>, <value>atan</value>, <value>sinh</value>, <value>cosh</value>, <value>tanh</value>, "
     "<value>exp</value>, <value>ln</value>, <value>log10</value>, <value>log(x, base)</value>, "
     "<value>sqrt</value>, <value>sqr</value>, <value>abs</value>, <value>sgn</value>, <value>inv</value>, "
     "<value>floor</value>, <value>ceil</value>, <value>round</value>, <value>rand</value>, "
     "<value>min(a, b)</value>, <value>max(a, b)</value>, <value>limit(x, low, high)</value>, "
     "<value>to01</value>, <value>from01</value>, <value>tom11</value>, <value>fromm11</value> (ranges), "
     "<value>todb</value>, <value>fromdb</value> (decibels) and <value>f01</value>, <value>ffrom01</value> "
     "(frequencies from 20 Hz to 20 kHz on a 0 to 1 scale).<p>"
     "Constants: <value>pi</value>, <value>e</value>, <value>ln2</value>, <value>sqrt2</value>."},
    {"F_SignalGenerator",
     "<p>The <name>signal generator</name> makes one period of the waveform that its owner plays. The "
     "<reference>Normal</reference> and <reference>Harmonics</reference> buttons choose how the period is built; "
     "right-click the waveform picture to choose one of the built-in shapes from a menu."},
    {"F_SignalGenerator_Normal",
     "<name>Normal mode</name> builds the waveform from its shape: the <reference>Shape</reference> knob morphs "
     "between the built-in shapes, and the custom shape, the step sequencer, the smoothing and the settings window "
     "change it further. Drag the waveform picture sideways to move the phase, double-click it to set the phase "
     "back to 0."},
    {"F_SignalGenerator_Harmonics",
     "<name>Harmonics mode</name> adds the waveform up from as many as 256 harmonics, each with a level and a "
     "phase. Draw them in the graph, or let the <reference>Generator</reference> invent them from a few musical "
     "settings; <reference>Convert</reference> turns the current shape into its harmonics."},
    {"F_ParamLockButton",
     "<name>Lock</name> button keeps the locked parameters as they are while you load presets. Click it to open "
     "the list of locked parameters, use the check box to switch the lock on and off, and right-click it (or "
     "click its menu button) to learn the parameters to lock by moving them."},
    {"F_ParamLock",
     "<name>Parameter lock</name> window lists the parameters that keep their values when a preset is loaded "
     "while the lock is on. Add, delete or learn them here; a parameter whose box is unchecked stays in the list "
     "but is not locked."},
    {"DEV_Export",
     "Do you want to export the current settings as a new device? The multiparameters are set to their default "
     "values first, so the device starts from them when it is loaded."},
    {"DEV_ExportEditable",
     "Do you want to export the current settings as a new device? The multiparameters are set to their default "
     "values first. Mark the device <value>Editable</value> in the next window if its users may open it in edit "
     "mode."},
    {"DEV_Noneditable",
     "The device is not marked <value>Editable</value>, so its users will not be able to edit it. Do you want to "
     "export it anyway?"},
    {nullptr, nullptr},
};
} // namespace ze::detail
