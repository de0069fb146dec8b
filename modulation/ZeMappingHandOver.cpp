// ZeLinkMapping: the compact copy of a parameter link's mapping and its evaluation.
#include "modulation/ZeMappingHandOver.h"

#include "modulation/ZeParameterLink.h"

#include <algorithm>

// Flattens links into plain records and evaluates them. From copies one link's settings and
// ZeBuildLinkMappings does so for a whole list, while Map still calls into the link for shape and
// expression, so a record is usable only while its link lives. ZeLinkMappingsMatch tells whether
// records still belong to a list.
ZeLinkMapping ZeLinkMapping::From(const std::vector<std::unique_ptr<ZeParameterLink>>& links, size_t i) noexcept
{
    ZeParameterLink& link = *links[i];
    // Link 0 always uses its own range. For the others only mode, base, end and range are
    // borrowed; target and switches stay their own.
    const ZeParameterLink& source = i > 0 && link.m_useFirstRange ? *links[0] : link;
    ZeLinkMapping mapping;
    mapping.link = &link;
    mapping.targetIndex = link.GetTargetIndex();
    mapping.rangeMode = source.m_rangeMode;
    mapping.base = source.m_value.GetValue();
    mapping.end = source.m_maxValue.GetValue();
    mapping.range = source.m_range.GetValue();
    mapping.enabled = link.m_enabled;
    mapping.invert = link.m_invert;
    mapping.shaped = link.m_shapeEnabled;
    mapping.expression = link.m_expression.IsEnabled();
    mapping.postProcess = link.m_expression.IsPostProcess();
    return mapping;
}

double ZeLinkMapping::Map(double c) const noexcept
{
    double d = shaped ? link->Shape(c) : c;
    const bool before = expression && !postProcess;
    d = std::clamp(before ? link->m_expression.Evaluate(d) : d, 0.0, 1.0);
    // Stretches 0..1 to -1..1 first: 0.5 becomes 0 and 0.75 becomes 0.5.
    double t = ApplyRangeMode(2.0 * d - 1.0, base, end, range, rangeMode, invert ? 1 : 0);
    if (expression && postProcess)
        t = std::clamp(link->m_expression.Evaluate(t), 0.0, 1.0);
    return t;
}

void ZeBuildLinkMappings(const std::vector<std::unique_ptr<ZeParameterLink>>& links,
                         std::vector<ZeLinkMapping>& records)
{
    records.resize(links.size());
    for (size_t i = 0; i < links.size(); ++i)
        records[i] = ZeLinkMapping::From(links, i);
}

bool ZeLinkMappingsMatch(const std::vector<ZeLinkMapping>& records,
                         const std::vector<std::unique_ptr<ZeParameterLink>>& links) noexcept
{
    if (records.size() != links.size())
        return false;
    // Compares link addresses only, so swapping two links fails the match but a changed range does
    // not.
    for (size_t i = 0; i < links.size(); ++i)
        if (records[i].link != links[i].get())
            return false;
    return true;
}
