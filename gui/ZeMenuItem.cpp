#include "gui/ZeMenuItem.h"

#include "core/ZeFormatter.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeSTMLDocument.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControl.h"
#include "gui/ZePaintDispatch.h"
#include "io/ZeXMLEntities.h"

#include <cstdint>

// ---- ZeListItem ------------------------------------------------------------------------------------

int32_t ZeListItem::GetHeight(ZeControl* list)
{
    (void)list;
    return 0;
}

bool ZeListItem::GetTextColors(ZeControl*, uint8_t, const ZeRect&, ZeColor&, ZeColor&)
{
    return false;
}

bool ZeListItem::PaintCustom(ZeControl*, ZeDrawer&, const ZeRect&, uint8_t, int32_t)
{
    return false;
}

bool ZeListItem::OnClick(ZeControl*)
{
    return false;
}

bool ZeListItem::OnDoubleClick(ZeControl*)
{
    return false;
}

bool ZeListItem::OnRightClick(ZeControl*)
{
    return false;
}

int32_t ZeListItem::Compare(ZeListItem& other)
{
    return GetContent().GetText().CompareNoCase(0, other.GetContent().GetText(), 0, INT32_MAX);
}

int32_t ZeListItem::CompareWithText(const ZeString& text)
{
    return GetContent().GetText().CompareNoCase(0, text, 0, INT32_MAX);
}

// ---- ZeMenuItem ------------------------------------------------------------------------------------

void ZeMenuItem::BuildRowText(ZeString& out, const ZeString& caption, int32_t iconIndex, bool bold)
{
    ZeString text = EscapeXMLText(caption);
    if (bold)
    {
        ZeString marked("<b>");
        marked.Append(text);
        text = marked;
    }
    ZeString icon;
    if (iconIndex != -1)
    {
        // An index outside the table shows an empty icon name rather than reading past it.
        ZeFormatter cell(ZeString("<img icon={0} align=center valign=center>"));
        cell.AddString(iconIndex >= 0 && iconIndex < kZeStandardIconCount
                           ? ZeString::FromUTF8(ZeStandardIconNames[iconIndex])
                           : ZeString());
        icon = cell.GetText();
    }
    ZeFormatter row(ZeString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                             "fillalpha=50 padding=3><center>{0}</center></td><td valign=center><left>{1}</td></tr>"));
    row.AddString(icon).AddString(text);
    out = row.GetText();
}

ZeMenuItem::ZeMenuItem(const ZeString& caption, int32_t iconIndex, int64_t value, bool bold)
    : m_value(value)
    , m_content(std::make_unique<ZeContentPtr>())
{
    ZeString row;
    BuildRowText(row, caption, iconIndex, bold);
    ZeContent& content = m_content->Edit();
    content.SetSTMLText(row);
    content.SetBorder(ZePoint{0, 0});
}

ZeMenuItem::ZeMenuItem(const ZeString& caption, const ZeString& description, int32_t iconIndex, int64_t value)
    : m_value(value)
    , m_content(std::make_unique<ZeContentPtr>())
{
    ZeContent& content = m_content->Edit();
    content.SetSTMLText(ZeSTMLDocument::MakeIconTextRow(caption, description, iconIndex, false));
    content.SetBorder(ZePoint{0, 0});
}

ZeMenuItem::ZeMenuItem(const ZeContentPtr& content, int64_t value)
    : m_value(value)
    , m_content(std::make_unique<ZeContentPtr>(content))
{
}

ZeMenuItem::~ZeMenuItem()
{
    SetAttachedObject(nullptr, false);
}

void ZeMenuItem::SetAttachedObject(ZeObject* object, bool owned) noexcept
{
    ZeObject* const old = m_attached;
    const bool oldOwned = m_attachedOwned;
    m_attached = object;
    m_attachedOwned = object != nullptr && owned;
    if (oldOwned && old != object)
        delete old;
}

uint8_t ZeMenuItem::GetStateBits() const
{
    return static_cast<uint8_t>((kind & 3) | (second ? 4 : 0) | (third ? 8 : 0) | (fourth ? 16 : 0) | (fifth ? 32 : 0));
}

int32_t ZeMenuItem::GetHeight(ZeControl* list)
{
    // Measuring only fills the content's layout caches, so a shared content is measured in place.
    auto* content = const_cast<ZeContent*>(m_content->Get());
    if (content == nullptr || list == nullptr)
        return 0;
    // The window's paint strategy hands out the drawer it paints the list with, which answers
    // the style's fonts and metrics.
    ZeScopedControlDrawer drawer(list);
    return content->GetHeight(*m_content, drawer.Get());
}

ZeContentPtr ZeMenuItem::GetContent()
{
    return *m_content;
}
