// KnobPainterItem: the knobs and rotators of the style: a selector control painter with the knob's
// angle, selector ratio, value button offsets, its switches, label and units fonts and colours, and
// the centre, arc and background images.
#pragma once

#include "editor/ImageAdjustment.h"
#include "editor/SelectorPainterItem.h"

#include <cstdint>
#include <memory>
#include <vector>

class ControlPainterSection;
class ZeValueBinding;
class ZeValueBinding_Bool;
class ZeValueBinding_StdFont;

/// A knob or rotator entry ("Knob" ... "RotatorInEditor"): the selector control painter page without
/// the pointer, with the knob's own controls below it, and three more control painters without
/// geometry ("ImageCenter", "ImageArc", "ImageBackground"). The label font starts at "normal" while
/// its default is "bold" ("large1" for rotators), so a new knob writes "fontlabel" "normal". Save is
/// the selector's, then the label and units colorize flags with their prefixes.
///
/// Ownership as SelectorPainterItem. GUI thread; Save passes the image export's ZeExceptions on.
class KnobPainterItem : public SelectorPainterItem
{
public:
    KnobPainterItem(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow, bool rotator);
    ~KnobPainterItem() override;

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;

    double selectorRatio = 0.5;
    double baseAngle = 0.7853981633974483;
    int32_t valueButtonOffsetX = 0;
    int32_t valueButtonOffsetY = 0;
    uint8_t enabled = 0;
    uint8_t multiImage = 0;
    uint8_t hasCenterImage = 0;
    uint8_t hasArc = 0;
    uint8_t hasBackground = 0;
    uint8_t enableRotation = 0;
    uint8_t centerText = 1;
    uint8_t upperCaseName = 1;
    int32_t fontLabel = 0;
    int32_t fontUnits = 0;
    int32_t unitsAlpha = 255;
    int32_t unitsLightness = 0;
    ColorizeSettings labelColorize;
    ColorizeSettings unitsColorize;
    /// "imagecenter", "imagearc", "imagebackground".
    ControlPainterSection* centerImage = nullptr;
    ControlPainterSection* arcImage = nullptr;
    ControlPainterSection* backgroundImage = nullptr;

private:
    std::vector<std::unique_ptr<ZeValueBinding>> m_knobBindings;
};
