// ZeVellumar: the style object's construction, description, clone, style selection and scaled copies.
#include "style/ZeVellumar.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "style/ZeElementLooks.h"

#include <cmath>

namespace
{
// Picks a style file from a configuration, loads it, and serves windows of other scales with
// copies of the style. LoadSettings tries the configured name, then a built-in name, then the
// first file in the styles folder, and records the name it settled on for SaveSettings and
// MatchesSettings. PrepareElements then builds the looks for the current GUI scale, and
// GetForScale makes copies on demand by briefly changing the "Resize" attribute they read. The
// copies belong to this style and are dropped at each new preparation.
ZeString StyleFilePath(const ZeString& folder, const ZeString& name)
{
    ZeString file(name);
    file.Append(ZeString(".zestyle"));
    return ZeFile::CombinePath(folder, file);
}
} // namespace

ZeVellumar::ZeVellumar()
    : m_looks(std::make_unique<ZeStyleLooks>())
{
}

ZeVellumar::~ZeVellumar()
{
    DeleteScaledCopies();
}

void ZeVellumar::DeleteScaledCopies() noexcept
{
    // Copies of a style with a fixed definition borrow it and leave it alone when they go.
    m_scaledCopies.Free();
}

void ZeVellumar::GetDescription(ZeStyleDescription& record) const
{
    record.first = 0;
    record.second = 1;
    record.typeName = ZeString("ZeVellumar");
    record.description = ZeString("The universal Vellumar style, defined by XML.");
    record.notice = ZeString("Made by Korvanta Production.");
}

ZeStyle* ZeVellumar::Clone()
{
    // The name, configuration and definition are not carried over; the caller must load and
    // prepare the new style.
    return new ZeVellumar();
}

void ZeVellumar::LoadStyleFile(const ZeString& path)
{
    ZeFileStream stream(path, ZeFileStream::kRead);
    LoadDefinition(stream);
}

void ZeVellumar::CheckStyleFile(const ZeString& path)
{
    ZeVellumar probe;
    probe.LoadStyleFile(path);
}

void ZeVellumar::LoadSettings(ZeXMLElement& configuration)
{
    // A fixed definition isn't replaced by a configuration, so the name and stored settings stay
    // as they were too.
    if (IsDefinitionFixed())
        return;
    m_configuration.Clear();
    m_configuration.Assign(configuration);
    const ZeString folder = GetStylesFolder();
    m_styleName = configuration.GetAttributeString(ZeHashedString("Style"), ZeString());
    // The style is looked for in every styles folder, so that the styles beside the program stay
    // reachable when the user's folder holds styles of its own.
    if (const ZeString chosen = FindStyleFile(m_styleName); !chosen.IsEmpty())
    {
        try
        {
            // The file is loaded before the settings are applied to it. A failure in either step
            // moves on to the fallback below.
            LoadStyleFile(chosen);
            ZeXMLStyle::LoadSettings(configuration);
            return;
        }
        catch (const ZeException&)
        {
        }
        catch (...)
        {
            ZeLogSystemException("Load style");
        }
    }
    try
    {
        // Overwriting the name makes a later SaveSettings write the fallback instead of the style
        // that failed to load.
        m_styleName = ZeString("Charcoal");
        const ZeString builtIn = FindStyleFile(m_styleName);
        // When the search finds nothing, a path in the styles folder is tried anyway; a
        // ZeException from that load leads to the folder listing.
        LoadStyleFile(builtIn.IsEmpty() ? StyleFilePath(folder, m_styleName) : builtIn);
    }
    catch (const ZeException&)
    {
        ZeArray<ZeString> files;
        ListFilesSorted(folder, "zestyle", files);
        // The second extension counts only when no "zestyle" file exists, so the two kinds are
        // never mixed in the list.
        if (files.Count() == 0)
            ListFilesSorted(folder, "zerf", files);
        if (files.Count() == 0)
            throw ZeException("", "No styles are available. Please reinstall the software.", ZeErrorCode::General);
        m_styleName = ZeFile::GetFileNameWithoutExtension(files[0]);
        // This is the last attempt, so an error from this load reaches the caller.
        LoadStyleFile(files[0]);
    }
    ZeXMLStyle::LoadSettings(configuration);
}

void ZeVellumar::SaveSettings(ZeXMLElement& configuration)
{
    ZeXMLStyle::SaveSettings(configuration);
    configuration.SetAttribute(ZeHashedString("Style"), ZeVariant(m_styleName));
}

bool ZeVellumar::MatchesSettings(ZeXMLElement& configuration)
{
    const ZeString style = configuration.GetAttributeString(ZeHashedString("Style"), ZeString());
    if (!style.EqualsNoCase(m_styleName))
        return false;
    return ZeXMLStyle::MatchesSettings(configuration);
}

void ZeVellumar::PrepareElements(ZeModule* module)
{
    // Existing copies were built from the previous preparation, so pointers handed out by
    // GetForScale become invalid here.
    DeleteScaledCopies();
    m_scale = GetGUIScale();
    ZeXMLStyle::PrepareElements(module);
    m_looks->Load(GetDefinition().GetIndex(), *this, m_defaultLayoutBorders);
}

ZeStyle* ZeVellumar::GetForScale(double windowScale)
{
    // Scales come from floating-point arithmetic, so they are compared with a tolerance rather
    // than for equality.
    if (std::fabs(windowScale - m_scale) < 1e-10)
        return this;
    for (std::unique_ptr<ZeVellumar>& copy : m_scaledCopies)
        if (std::fabs(copy->m_scale - windowScale) < 1e-10)
            return copy.get();

    ZeXMLElement* holder = nullptr;
    if (IsDefinitionFixed())
    {
        if (!HasDefinition())
            return this;
        // A copy will borrow this very definition, so the temporary "Resize" has to be placed in
        // its index; otherwise the copy takes it from the configuration.
        holder = &GetDefinition().GetIndex();
    }
    else
        holder = &m_configuration;
    const ZeHashedString resizeKey("Resize");
    const bool hadResize = holder->HasAttribute(resizeKey);
    const ZeVariant oldResize = hadResize ? holder->GetAttribute() : ZeVariant();
    const double r = hadResize ? oldResize.ToDouble() : 1.0;
    auto restore = [&]()
    {
        if (hadResize)
            holder->SetAttribute(resizeKey, oldResize);
        else
            holder->RemoveAttribute(resizeKey);
    };
    // Preparation multiplies by the GUI scale again, hence the division. With Resize 1.5, GUI
    // scale 1.25 and window scale 2.5 this stores 3.0, and 3.0 * 1.25 equals the wanted 1.5 * 2.5.
    holder->SetAttribute(resizeKey, ZeVariant(r * windowScale / GetGUIScale()));

    auto copy = std::make_unique<ZeVellumar>();
    try
    {
        copy->SetModule(GetModule());
        copy->SetStylesFolderOverride(GetStylesFolderOverride());
        if (IsDefinitionFixed())
            copy->BorrowDefinition(GetDefinition());
        else
            copy->LoadSettings(m_configuration);
        copy->PrepareElements(GetModule());
        // PrepareElements has just set the copy's scale to the GUI scale. Without this line the
        // search above would miss the copy and build another on each request.
        copy->m_scale = windowScale;
    }
    catch (const ZeException&)
    {
        restore();
        return this;
    }
    ZeVellumar* result = copy.get();
    m_scaledCopies.Add(std::move(copy));
    // The old value must return, or the next copy would multiply its factor onto this one's.
    restore();
    return result;
}
