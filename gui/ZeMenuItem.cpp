#include "gui/ZeMenuItem.h"

#include "core/ZeFormatter.h"
#include "drawing/ZeContent.h"
#include "gui/ZeValueBindingEnum.h"
#include "io/ZeXMLEntities.h"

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
        cell.AddString(GetNameTable(ZeNameTableId::StdIcon).NameAt(iconIndex));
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

ZeMenuItem::~ZeMenuItem() = default;

uint8_t ZeMenuItem::GetStateBits() const
{
    return static_cast<uint8_t>((kind & 3) | (second ? 4 : 0) | (third ? 8 : 0) | (fourth ? 16 : 0) | (fifth ? 32 : 0));
}

ZeContentPtr ZeMenuItem::GetContent()
{
    return *m_content;
}
