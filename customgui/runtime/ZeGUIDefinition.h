// ZeGUIDefinition: the value forms, variants, root settings and control kinds of a custom GUI
// definition (the XML tree a device or a custom plug-in carries for its user-designed GUI).
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeXMLElement;
class ZeHashedString;

/// The kind of run-time control a "control" element makes, chosen from its "type" and "target".
enum class ZeGUIControlKind : uint8_t
{
    Analyzer,
    Tuner,
    GenerateNote,
    Lock,
    Knob,
    Switch,
    ModulationButton,
    Menu,
    Slider,
    XYPad,
    Order,
    Image,
    Needle,
    Meter,
    Units,
    Text,
    Set,
    /// A non-numeric target: the control runs a plug-in action named by the target.
    Action,
    /// A numeric target with a type that no run-time control has: the element is skipped.
    Skip,
};

/// The root settings of one GUI (read from the chosen variant W, "ResizingBorderSize" from the
/// element E handed over); "Height" within -ZeGUIDefinition::kMaxLength..kMaxLength.
struct ZeGUIDefinitionRoot
{
    ZeString background = ZeString("plugin");
    int32_t bottomStretch = 0;
    int32_t height = 0;
    ZeColor bottomColor;
    bool allowEnlarging = true;
    bool allowCentering = false;
    /// -1: absent (the editor keeps its own value).
    int32_t resizingBorderSize = -1;
};

/// The definition's value forms and structure. Element and attribute names match without regard to
/// ASCII case (the XML tree's hashed names). Stateless; any thread. Nothing here throws but the
/// allocation of texts.
class ZeGUIDefinition
{
public:
    /// The largest position or length, in pixels either way, that a definition gives: what a pair
    /// or "Height" names beyond it is taken as this, so that the design rectangles and their scaled
    /// sizes stay inside 32 bits.
    static constexpr int32_t kMaxLength = 1000000;

    /// Two integers joined by "," or, when the text does not split into two at ",", by ";";
    /// missing values are 0. Each is kept within -kMaxLength..kMaxLength.
    static ZePoint ReadPair(const ZeString& text);
    /// "x,y".
    static ZeString WritePair(ZePoint pair);
    /// The pair attribute, or fallback when absent.
    static ZePoint ReadPairAttribute(ZeXMLElement& element, const ZeHashedString& name, ZePoint fallback);
    /// Eight hex digits RRGGBBAA; any other length is RRGGBB with alpha 255.
    static ZeColor ReadColor(const ZeString& text) noexcept { return ZeColor::FromHexString(text); }
    static ZeString WriteColor(ZeColor color) { return color.ToHexString(); }
    /// A switch is written as 1 only when on; off removes the attribute.
    static void WriteSwitch(ZeXMLElement& element, const ZeHashedString& name, bool on);
    /// An integer attribute read as a truth value (non-zero = true).
    static bool ReadSwitch(ZeXMLElement& element, const ZeHashedString& name, bool fallback);
    /// An opacity 0..1 as rint(depth x 255) kept in a signed 8-bit value (128..255 are negative).
    static int8_t WriteOpacity(double depth) noexcept;
    /// The stored signed 8-bit opacity back as 0..255.
    static uint8_t ReadOpacity(int32_t stored) noexcept { return static_cast<uint8_t>(stored); }

    /// Only the characters 0-9 and "-" (the empty target counts): a multiparameter number.
    static bool IsNumericTarget(const ZeString& target) noexcept;
    /// The kind of a "control" element; type names match without regard to case.
    static ZeGUIControlKind ClassifyControl(const ZeString& type, const ZeString& target);

    /// The chosen variant W of E: "GUI" + (index mod "GUICount") when E has that sub-element, else
    /// E. variantIndex receives the reduced index (a count below 1 counts as 1).
    static ZeXMLElement& SelectVariant(ZeXMLElement& element, int32_t globalIndex, int32_t& variantIndex);
    static ZeGUIDefinitionRoot ReadRoot(ZeXMLElement& element, ZeXMLElement& variant);
};
