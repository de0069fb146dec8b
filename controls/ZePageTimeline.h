// ZePageTimeline: the progress strip of a multi-page wizard.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>
#include <vector>

/// A horizontal line with one dot per page and the pages' captions above it; the current page has
/// a bigger dot and full strength, the others are faded. No input of its own.
///
/// Ownership: the captions array belongs to the wizard and must outlive the timeline (it is not
/// deleted here). GUI thread.
class ZePageTimeline : public ZeControl
{
public:
    ZePageTimeline(ZeControl* parent, const ZeString& id, std::vector<ZeContentPtr>* pages);

    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;
    /// The centre of page i's dot in a client rectangle.
    ZePoint GetDotCentre(ZeRect client, int32_t page) const noexcept;

    std::vector<ZeContentPtr>* pages;
    int32_t currentPage = 0;
    /// The font of the current page's caption; -1 the control's own.
    int32_t currentPageFont = -1;
};
