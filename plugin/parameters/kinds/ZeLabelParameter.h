// ZeLabelParameter and ZePositionParameter: parameters that only decorate the editor's layout, a
// line of text and an empty place holder named after a position.
#pragma once

#include "plugin/parameters/ZeParameter.h"

#include <cstdint>

/// A text in the editor's parameter layout. It has no value: it is never stored, never automated
/// and never reset. Its control (made by the editor: a titled rule with kColoured, a plain static
/// with kPlain, else a caption; its id is the short name) is owned by the panel it is made under.
class ZeLabelParameter : public ZeValueParameter
{
public:
    // LabelOptions bits.
    /// The control stretches across its row (layout ratio x 100, else 0).
    static constexpr uint8_t kStretch = 0x01;
    /// The control's size no longer follows its text.
    static constexpr uint8_t kFixedSize = 0x02;
    /// A plain static in place of a caption.
    static constexpr uint8_t kPlain = 0x04;
    /// A titled rule in the parameter's colour (wins over kPlain).
    static constexpr uint8_t kColoured = 0x08;

    /// Names the parameter (the name is the shown text unless a caption is set with SetCaption);
    /// the colour becomes the parameter's editor colour (editorHints.colour); not stored, not
    /// automatable.
    void Setup(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName, const ZeString& help,
               uint8_t options, int32_t font, ZeColor colour);
    /// The caption set with SetCaption, else the name.
    ZeString GetLabelText() const { return m_caption.IsEmpty() ? m_name : m_caption; }
    void Store(ZeStoreContext& /*context*/, bool /*force*/) override {}
    void ResetToDefault() override {}

    uint8_t LabelOptions = 0;
    int32_t LabelFont = 0;
};

/// An empty 8 x 8 place holder in the editor's layout whose id tells a position ("x,y"). No value,
/// never stored, never automated.
class ZePositionParameter : public ZeValueParameter
{
public:
    /// Names the parameter and keeps the position; not stored, not automatable.
    void Setup(ZeAudioPluginBase* owner, const ZeString& name, int32_t x, int32_t y);
    /// The control's id: "x,y".
    ZeString GetPositionText() const;
    void Store(ZeStoreContext& /*context*/, bool /*force*/) override {}
    void ResetToDefault() override {}

    int32_t PositionX = 0;
    int32_t PositionY = 0;
};
