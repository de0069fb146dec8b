// The style-wide colour pages: "Colors" (scheme colours, state alphas, the three signal colours) and
// "Content rendering" (the text shadow alpha of each element kind).
#pragma once

#include "core/ZeColor.h"
#include "editor/TreeItem.h"

#include <cstdint>
#include <memory>

struct EditedStyleSettings;
class ZeValueBinding_Color;
class ZeValueBindingInt;

/// "Colors": the five scheme colours ("MainColor0" to "MainColor4", written on the style's root
/// element) and the four state alphas, both held by the editor's settings block so that every
/// preview reads them, and the colours "red", "green" and "blue" (white with alpha 220 in a new
/// editor), written into the element "colors" after the alphas. The settings block must outlive
/// the section. GUI thread.
class ColorsSection : public TreeItem
{
public:
    static constexpr int32_t kMainColorCount = 5;
    static constexpr int32_t kOwnColorCount = 3;
    /// "red", "green", "blue".
    static const char* const kOwnColorKeys[kOwnColorCount];

    ColorsSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                  EditedStyleSettings& settings);
    ~ColorsSection() override;

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;

    ZeValueBinding_Color& GetMainColor(int32_t index) const { return *m_mainColors[static_cast<size_t>(index)]; }
    ZeValueBinding_Color& GetOwnColor(int32_t index) const { return *m_ownColors[static_cast<size_t>(index)]; }

    /// The bindings written on the parent element: the five scheme colours.
    ZeArray<ZeValueBinding*> mainBindings;
    /// "red", "green" and "blue".
    ZeColor ownColors[kOwnColorCount];

private:
    EditedStyleSettings& m_settings;
    std::unique_ptr<ZeValueBinding_Color> m_mainColors[kMainColorCount];
    std::unique_ptr<ZeValueBinding_Color> m_ownColors[kOwnColorCount];
};

/// "Content rendering": the text shadow alpha (0 to 255) of each of the 25 element kinds, written as
/// one element per kind that has one inside "contentrendering", and the "Change all shadows" knob,
/// which is not written. GUI thread.
class ContentRenderingSection : public TreeItem
{
public:
    static constexpr int32_t kKindCount = 25;
    /// The element kinds in page order.
    static const char* const kKinds[kKindCount];

    ContentRenderingSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow);
    ~ContentRenderingSection() override;

    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;
    /// The knob's change: sets every kind's shadow to the knob's value and repaints the page once.
    void ChangeAllShadows();

    ZeValueBindingInt& GetShadow(int32_t kind) const { return *m_shadows[static_cast<size_t>(kind)]; }
    ZeValueBindingInt& GetChangeAll() const { return *m_changeAll; }

    int32_t shadows[kKindCount] = {};
    int32_t changeAll = 0;

private:
    std::unique_ptr<ZeValueBindingInt> m_shadows[kKindCount];
    std::unique_ptr<ZeValueBindingInt> m_changeAll;
};
