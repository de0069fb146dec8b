#include "customgui/items/ZeCustomGUI.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "customgui/model/ZeCustomGUINames.h"
#include "gui/ZeControl.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

void ZeCustomGUI::RemapTarget(ZeAudioPlugin& plugin, int32_t& index, ZeString& id, const ZeString& itemName,
                              const std::function<void(ZeMultiParameter&)>& attached, ZeString& report)
{
    if (index < 0)
        return;
    const int32_t count = plugin.GetMultiParameterCount();
    ZeMultiParameter* current = index < count ? ZePluginModulation(plugin).GetMultiParameter(index) : nullptr;
    const ZeString currentName = current != nullptr ? current->GetFullName() : ZeString();
    if (current != nullptr && currentName.EqualsNoCase(id))
        return;
    if (id.IsEmpty() && current != nullptr)
    {
        id = currentName;
        report.Append(ZeFormatter(ZeString("Control {0} had no text ID (older version), set to {1}\n"))
                          .AddString(itemName)
                          .AddString(id)
                          .GetText());
        return;
    }
    bool matched = false;
    for (int32_t i = 0; i < count; ++i)
    {
        ZeMultiParameter* mp = ZePluginModulation(plugin).GetMultiParameter(i);
        if (mp == nullptr || !mp->GetFullName().EqualsNoCase(id))
            continue;
        // Every match remaps in turn: the last one wins.
        matched = true;
        report.Append(ZeFormatter(ZeString("Control {0} with ID {1} remapped from {2} to {3}\n"))
                          .AddString(itemName)
                          .AddString(id)
                          .AddInteger(index)
                          .AddInteger(mp->GetIndex())
                          .GetText());
        index = mp->GetIndex();
        if (attached)
            attached(*mp);
    }
    if (!matched)
        report.Append(ZeFormatter(ZeString("Control {0} with ID {1} (but currently {2}) cannot be remapped !!! No such "
                                           "MP found !!!\n"))
                          .AddString(itemName)
                          .AddString(id)
                          .AddString(currentName)
                          .GetText());
}

namespace
{
constexpr int32_t kFontElementNumbers[ZeCustomGUI::kFontCount] = {0, 1, 2, 3, 4, 5, 6, 10, 7, 8, 9};

// Loads every "Item" sub-element into new items, failing before anything is kept.
ZeArray<ZeCustomGUIItem*> LoadItems(ZeStoreContext& context)
{
    ZeArray<ZeCustomGUIItem*> loaded;
    static const ZeString kItem("Item");
    static const ZeHashedString kType("Type");
    try
    {
        for (ZeXMLElement* sub = context.element->GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        {
            if (!sub->GetName().EqualsNoCase(kItem))
                continue;
            const ZeString type = sub->GetRequiredAttribute(kType).ToString();
            std::unique_ptr<ZeCustomGUIItem> item = ZeCustomGUIItem::Create(type);
            ZeStoreContext itemContext = context.Sub(sub);
            item->Store(itemContext, true, ZeCustomGUIGroup::kAll);
            loaded.Add(item.release());
        }
    }
    catch (...)
    {
        for (int32_t i = 0; i < loaded.Count(); ++i)
            delete loaded[i];
        throw;
    }
    return loaded;
}

// The background from a TGA file in the sub-element's buffer; an empty buffer is an empty image
// (what a project without a background saves).
void LoadBackground(ZeXMLElement& element, ZeBitmap& bitmap)
{
    ZeMemoryStream stream;
    element.GetBufferToStream(stream, false);
    bitmap.Clear();
    if (stream.GetSize() == 0)
        return;
    bitmap.LoadTGA(stream, false);
}
} // namespace

ZeCustomGUI::ZeCustomGUI()
{
    for (int32_t i = 0; i < kFontCount; ++i)
    {
        m_fonts[i] = std::make_unique<ZeCustomGUIFont>();
        m_fonts[i]->owner = this;
        m_fonts[i]->styleName = ZeCustomGUIIndexToName(ZeCustomGUIEnum::TextRole, i);
    }
}

ZeCustomGUI::~ZeCustomGUI()
{
    ClearItems();
}

double ZeCustomGUI::GetSizeFactor(int32_t sizeIndex, int32_t sizeCount) noexcept
{
    // Rows by the number of variants (0 or 1, 2, 3, 4), columns by the variants 2 to 4; a variant
    // the GUI does not have has no size. More than four variants count as four, as the export and
    // the fonts take them.
    static constexpr double kFactors[4][3] = {{0.0, 0.0, 0.0}, {0.5, 0.0, 0.0}, {0.75, 0.5, 0.0}, {0.75, 0.5, 0.25}};
    if (sizeIndex <= 1)
        return 1.0;
    if (sizeIndex > 4)
        return 0.0;
    return kFactors[std::clamp(sizeCount, 1, 4) - 1][sizeIndex - 2];
}

int32_t ZeCustomGUI::GetFontRoleIndex(const ZeString& name)
{
    return ZeCustomGUINameToIndex(ZeCustomGUIEnum::TextRole, name);
}

ZeString ZeCustomGUI::GetFontElementName(int32_t styleIndex)
{
    ZeString name("Font");
    name.Append(ZeString::FromInteger(kFontElementNumbers[styleIndex]));
    return name;
}

ZeCustomGUIItem* ZeCustomGUI::AddItem(std::unique_ptr<ZeCustomGUIItem> item)
{
    item->owner = this;
    return m_items.Add(item.release());
}

ZeCustomGUIItem* ZeCustomGUI::InsertItem(int32_t index, std::unique_ptr<ZeCustomGUIItem> item)
{
    item->owner = this;
    index = std::clamp(index, 0, m_items.Count());
    m_items.Insert(index, item.get());
    return item.release();
}

void ZeCustomGUI::DeleteItem(int32_t index)
{
    // An open settings window may edit the item: its controls are bound to the item's fields.
    itemSettingsWindow.reset();
    // The array forgets the slot first, so a throwing destructor could not leave a dangling entry.
    std::unique_ptr<ZeCustomGUIItem> item(m_items[index]);
    m_items.RemoveAt(index, true, false);
    if (selectedItem >= m_items.Count())
        selectedItem = -1;
}

void ZeCustomGUI::ClearItems() noexcept
{
    // An open settings window edits one of the items.
    itemSettingsWindow.reset();
    for (int32_t i = 0; i < m_items.Count(); ++i)
        delete m_items[i];
    m_items.Clear();
    selectedItem = -1;
}

void ZeCustomGUI::StoreFonts(ZeStoreContext& context)
{
    for (int32_t i = 0; i < kFontCount; ++i)
    {
        ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(GetFontElementName(i)));
        m_fonts[i]->Store(sub);
    }
}

void ZeCustomGUI::StoreItems(ZeStoreContext& context, bool select)
{
    if (context.IsSaving())
    {
        for (int32_t i = 0; i < m_items.Count(); ++i)
        {
            ZeStoreContext sub = context.Sub(context.element->AddSubItem(ZeString("Item")));
            m_items[i]->Store(sub, true, ZeCustomGUIGroup::kAll);
        }
        return;
    }
    // Items are added one after another: those made before a child that fails (an unknown type)
    // stay in the GUI, and the error tells which type stopped the rest.
    static const ZeString kItem("Item");
    static const ZeHashedString kType("Type");
    for (ZeXMLElement* sub = context.element->GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
    {
        if (!sub->GetName().EqualsNoCase(kItem))
            continue;
        const ZeString type = sub->GetRequiredAttribute(kType).ToString();
        ZeCustomGUIItem* item = AddItem(ZeCustomGUIItem::Create(type));
        ZeStoreContext itemContext = context.Sub(sub);
        item->Store(itemContext, true, ZeCustomGUIGroup::kAll);
        item->selected = select;
    }
}

void ZeCustomGUI::Store(ZeStoreContext& context)
{
    static const ZeString kBackground("Background");
    if (context.IsSaving())
    {
        settings.Store(context);
        StoreFonts(context);
        ZeMemoryStream stream;
        if (background.GetWidth() > 0 && background.GetHeight() > 0)
            background.SaveTGA(stream);
        stream.Seek(0, ZeSeekOrigin::Begin);
        context.element->FindOrAddSubItem(kBackground)->SetBufferFromStream(stream, false);
        StoreItems(context, false);
        return;
    }

    // Everything that can fail is read into fresh records first, so that a project that does not
    // load leaves the open one as it was.
    ZeCustomGUISettings newSettings;
    newSettings.Store(context);
    ZeCustomGUIFont newFonts[kFontCount];
    for (int32_t i = 0; i < kFontCount; ++i)
    {
        newFonts[i].includeGlobalFontsDefault = m_fonts[i]->includeGlobalFontsDefault;
        newFonts[i].includeGlobalFonts = m_fonts[i]->includeGlobalFonts;
        newFonts[i].face = m_fonts[i]->face;
        ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(GetFontElementName(i)));
        newFonts[i].Store(sub);
    }
    ZeBitmap newBackground;
    LoadBackground(*context.element->FindOrAddSubItem(kBackground), newBackground);
    ZeArray<ZeCustomGUIItem*> loaded = LoadItems(context);

    // The open project is set aside rather than dropped: the items render into images of their
    // size, and a project whose images the memory cannot hold (each within the caps, together too
    // much) fails the load with the system's error and brings the open project back.
    ZeCustomGUISettings oldSettings = settings;
    ZeCustomGUIFont oldFonts[kFontCount];
    for (int32_t i = 0; i < kFontCount; ++i)
        oldFonts[i].CopySettings(*m_fonts[i]);
    const ZeString oldLoadErrors = loadErrors;
    const ZeString oldRenderError = renderError;
    const int32_t oldSelectedItem = selectedItem;
    ZeArray<ZeCustomGUIItem*> oldItems = std::move(m_items);
    m_items = ZeArray<ZeCustomGUIItem*>();
    ZeBitmap oldBackground;
    oldBackground.TakeOver(background);
    ZeBitmap oldWorkingBackground(std::move(workingBackground));
    try
    {
        settings = newSettings;
        for (int32_t i = 0; i < kFontCount; ++i)
        {
            m_fonts[i]->CopySettings(newFonts[i]);
            m_fonts[i]->PrepareFonts(settings.subSizeCount, loadErrors);
        }
        selectedItem = -1;
        background.TakeOver(newBackground);
        DropBlurredBackgrounds();
        for (int32_t i = 0; i < loaded.Count(); ++i)
        {
            AddItem(std::unique_ptr<ZeCustomGUIItem>(loaded[i]));
            loaded[i] = nullptr;
        }
        // The project has loaded whole at this point: an item that cannot be drawn (a template that
        // is not installed) is kept in renderError rather than failing a load that took place.
        try
        {
            renderError = ZeString();
            RenderBackground(1);
        }
        catch (const ZeException& error)
        {
            renderError = error.GetMessage();
        }
    }
    catch (const std::bad_alloc&)
    {
        // The open item settings window edits one of the kept items: it stays.
        for (int32_t i = 0; i < m_items.Count(); ++i)
            delete m_items[i];
        for (int32_t i = 0; i < loaded.Count(); ++i)
            delete loaded[i];
        m_items = std::move(oldItems);
        selectedItem = oldSelectedItem;
        background.TakeOver(oldBackground);
        workingBackground = std::move(oldWorkingBackground);
        DropBlurredBackgrounds();
        settings = oldSettings;
        ZeString ignored;
        for (int32_t i = 0; i < kFontCount; ++i)
        {
            m_fonts[i]->CopySettings(oldFonts[i]);
            m_fonts[i]->PrepareFonts(settings.subSizeCount, ignored);
        }
        loadErrors = oldLoadErrors;
        renderError = oldRenderError;
        throw ZeException("", "Invalid file contents. The image is too large to load.", ZeErrorCode::InvalidContent);
    }
    // An open item settings window edits one of the old items.
    itemSettingsWindow.reset();
    for (int32_t i = 0; i < oldItems.Count(); ++i)
        delete oldItems[i];
}

void ZeCustomGUI::SaveToFile(const ZeString& path)
{
    filePath = path;
    ZeXMLElement root;
    root.SetName(ZeString("CustomGUI"));
    ZeStoreContext context{ZeStoreContext::kSaving, &root};
    Store(context);
    // Compressed binary form, or plain XML text while the binary form is disabled.
    root.SaveToFile(path, !ZeXMLElement::GetDisableZBL());
}

void ZeCustomGUI::LoadFromFile(const ZeString& path)
{
    ZeXMLElement root;
    root.LoadFromFile(path);
    loadErrors = ZeString();
    ZeStoreContext context{0, &root};
    Store(context);
    filePath = path;
}

namespace
{
// Every pixel's alpha becomes 255. Rows that are opaque already (the usual case: an opaque
// background under items blended onto it) are only read, which halves the memory traffic.
void MakeOpaque(ZeBitmap& bitmap) noexcept
{
    if (bitmap.IsPaletteMode())
    {
        bitmap.SetAlpha(255);
        return;
    }
    const int32_t width = bitmap.GetWidth();
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
    {
        uint32_t* row = bitmap.GetRow(y);
        // Two pixels a step: the alpha bytes are the top bytes of each half of a 64-bit word.
        uint64_t all = ~uint64_t{0};
        int32_t x = 0;
        for (; x + 1 < width; x += 2)
        {
            uint64_t pair;
            std::memcpy(&pair, row + x, sizeof(pair));
            all &= pair;
        }
        for (; x < width; ++x)
            all &= 0xFFFFFFFF00000000ull | row[x];
        if ((all & 0xFF000000FF000000ull) == 0xFF000000FF000000ull)
            continue;
        for (int32_t x = 0; x < width; ++x)
            row[x] |= 0xFF000000u;
    }
}
} // namespace

void ZeCustomGUI::RenderBackground(int32_t sizeIndex, bool requestRepaint)
{
    if (sizeIndex <= 1)
        workingBackground = background;
    else
    {
        const double factor = GetSizeFactor(sizeIndex, settings.subSizeCount);
        const auto scaled = [factor](int32_t v) { return static_cast<int32_t>(std::nearbyint(v * factor)); };
        ZeBitmap::ResampleSmooth(workingBackground, background, scaled(background.GetWidth()),
                                 scaled(background.GetHeight()), ZeBitmap::kQualityBilinear);
    }
    for (int32_t i = m_items.Count() - 1; i >= 0; --i)
    {
        ZeCustomGUIItem& item = *m_items[i];
        item.owner = this;
        if (item.GetCheck() != 0)
            item.RenderToBackground(workingBackground, sizeIndex);
    }
    MakeOpaque(workingBackground);
    sizeText = ZeFormatter(ZeString("Size: {0} x {1}"))
                   .AddInteger(background.GetWidth())
                   .AddInteger(background.GetHeight())
                   .GetText();
    if (requestRepaint && repaintRequested)
        repaintRequested();
}

const ZeBitmap& ZeCustomGUI::GetBlurredBackground(int32_t sizeIndex)
{
    const int32_t index = std::clamp(sizeIndex, 1, 4) - 1;
    if (m_blurred[0].GetWidth() == 0 || m_blurredRadius != settings.blurRadius)
    {
        DropBlurredBackgrounds();
        m_blurredRadius = settings.blurRadius;
        m_blurred[0] = background;
        if (m_blurred[0].GetWidth() > 0 && settings.blurRadius > 0)
            m_blurred[0].Blur(settings.blurRadius);
    }
    if (index > 0 && m_blurred[index].GetWidth() == 0 && m_blurred[0].GetWidth() > 0)
    {
        const double factor = GetSizeFactor(index + 1, settings.subSizeCount);
        const auto scaled = [factor](int32_t v) { return static_cast<int32_t>(std::nearbyint(v * factor)); };
        ZeBitmap::ResampleSmooth(m_blurred[index], m_blurred[0], scaled(m_blurred[0].GetWidth()),
                                 scaled(m_blurred[0].GetHeight()), ZeBitmap::kQualityBilinear);
    }
    return m_blurred[index];
}

void ZeCustomGUI::DropBlurredBackgrounds() noexcept
{
    for (ZeBitmap& blurred : m_blurred)
        blurred.Clear();
    m_blurredRadius = -1;
}

int32_t ZeCustomGUI::HitTestItem(ZePoint point) const noexcept
{
    const auto hits = [&](const ZeCustomGUIItem& item)
    {
        const ZeRect r = item.GetRect(1);
        return item.selectable && item.enabled && point.x >= r.x1 && point.x <= r.x2 && point.y >= r.y1 &&
               point.y <= r.y2;
    };
    for (int32_t i = 0; i < m_items.Count(); ++i)
        if (m_items[i]->selected && hits(*m_items[i]))
            return i;
    for (int32_t i = 0; i < m_items.Count(); ++i)
        if (hits(*m_items[i]))
            return i;
    return -1;
}

void ZeCustomGUI::InvertColors()
{
    for (int32_t i = 0; i < m_items.Count(); ++i)
        m_items[i]->InvertColors();
}
