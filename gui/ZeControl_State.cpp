// ZeControl: the state of a control tree (geometry, collapsed states, children) and state files.
#include "gui/ZeControl.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/containers/ZeScopeHolders.h"
#include "core/module/ZeModule.h"
#include "core/text/format/ZeFormatScanner.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl_Internal.h"
#include "gui/windowing/ZeWindowSizeLimits.h"
#include "gui/windowing/ZeWindowStateFile.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{

// Turns a tree of controls into nested XML elements and back. SaveState and LoadState walk the
// tree in parallel: each control reads and writes its own attributes, then hands a sub-item named
// by the child's id to each participating child. Window sizes are stored without the style's
// resize factor and multiplied by the current one on loading. Presets run the same two methods
// with some of the control's flags switched for the duration, and state files wrap them in a root
// element and catch ZeException.
ZeString PairText(int32_t first, int32_t second)
{
    return ZeString::FromUTF8(std::to_string(first) + "," + std::to_string(second));
}

// Two integers joined by a comma, or by a semicolon; numbers not read stay 0.
ZePoint ScanPair(const ZeString& text)
{
    ZePoint p;
    {
        ZeFormatScanner scan(ZeString::Borrow("{0},{1}"), text);
        scan.ReadInteger(p.x).ReadInteger(p.y);
        if (scan.GetMatchCount() >= 2)
            return p;
    }
    // The first pattern may have read one number before failing, so both are cleared before the
    // second pattern is tried.
    p = {};
    ZeFormatScanner scan(ZeString::Borrow("{0};{1}"), text);
    scan.ReadInteger(p.x).ReadInteger(p.y);
    return p;
}

// The result is above zero even without a style or a callback, so SaveState can divide by it.
double ResizeFactorOf(const ZeControl* control)
{
    ZeObject* style = control->GetScaledStyle();
    if (!style || !ZeWindows::s_styleResizeFactor)
        return 1.0;
    const double factor = ZeWindows::s_styleResizeFactor(style);
    return factor > 0.0 ? factor : 1.0;
}

// Saving and loading must use this same test. The id names the child's sub-item, so a child
// without one has nothing to be found by.
bool Participates(const ZeControl* child) noexcept
{
    return child->flags.enableSaveState && child->id.Length() > 0;
}

// Reads the attribute that the preceding HasAttribute call selected, so that call must come
// directly before. Only the low 8 bits count: 256 reads as 0.
int32_t LowByte(ZeXMLElement& element)
{
    return static_cast<int32_t>(static_cast<uint8_t>(element.GetAttribute().ToInt()));
}
} // namespace

// The result tells the parent whether to keep the sub-item it made for this control; on false the
// parent removes it.
bool ZeControl::SaveState(ZeXMLElement& element)
{
    bool wrote = false;
    if (flags.collapsable)
    {
        element.SetAttribute("collapsed", ZeVariant(ZeString::Borrow(IsCollapsed() ? "1" : "0")));
        wrote = true;
    }
    if (IsWindow() && flags.saveWindowPos)
    {
        element.SetAttribute("WindowPos", ZeVariant(PairText(position.x, position.y)));
        wrote = true;
    }
    if (IsWindow() && flags.saveWindowSize)
    {
        // Dividing by the factor makes the stored size independent of the style's scale: 300 shown
        // at factor 1.5 is stored as 200, and loads as 400 at factor 2.
        const ZeSize shown = GetShownSize();
        const double factor = ResizeFactorOf(this);
        element.SetAttribute("WindowSize",
                             ZeVariant(PairText(static_cast<int32_t>(std::lround(shown.width / factor)),
                                                static_cast<int32_t>(std::lround(shown.height / factor)))));
        // The element may still hold attributes from an earlier save, so the mark is removed
        // explicitly when the window is not maximized.
        if (flags.hasNativeWindow && IsMaximized())
            element.SetAttribute("maximized", ZeVariant(ZeString::Borrow("1")));
        else
            element.RemoveAttribute("maximized");
    }
    if (flags.saveSubControlState)
    {
        for (const ZeCaptionButton* button : captionButtons)
        {
            if (button->savesState)
                element.SetAttribute(button->id, ZeVariant(ZeString::Borrow(button->IsSwitched() ? "1" : "0")));
        }
        for (ZeControl* child : children)
        {
            if (!Participates(child))
                continue;
            // An existing sub-item is reused, so siblings need distinct ids or they would write
            // into the same one.
            ZeXMLElement* sub = element.FindOrAddSubItem(child->id);
            if (child->SaveState(*sub))
                wrote = true;
            else
                element.RemoveSubItem(sub);
        }
    }
    return wrote;
}

void ZeControl::LoadState(ZeXMLElement& element)
{
    if (flags.collapsable)
    {
        // A missing attribute means expanded, not unchanged. This runs before the geometry is
        // loaded because SetWindowRect does not take over a new size while the control is
        // collapsed.
        const bool collapsedNow = element.HasAttribute("collapsed") && LowByte(element) != 0;
        SetCollapsed(ZeBoolBinding::Value(collapsedNow));
    }
    if (flags.saveSubControlState)
    {
        // A loaded switch state is taken silently: the item is marked changed, no event runs.
        for (ZeCaptionButton* button : captionButtons)
        {
            if (!button->savesState || !element.HasAttribute(button->id))
                continue;
            const bool state = LowByte(element) != 0;
            if (button->IsSwitched() != state)
            {
                button->changed = true;
                *button->value.flag = state;
            }
        }
    }
    if (IsWindow() && (flags.saveWindowPos || flags.saveWindowSize))
        LoadWindowGeometry(element);
    if (flags.saveSubControlState)
    {
        for (int32_t i = 0; i < children.Count(); ++i)
        {
            ZeControl* child = children[i];
            if (!Participates(child))
                continue;
            // SaveState drops the sub-items of children that report nothing written, so a missing
            // one is normal and sends the child to its default state.
            if (ZeXMLElement* sub = element.FindSubItem(child->id))
                child->LoadState(*sub);
            else
                child->LoadDefaultState();
        }
    }
}

void ZeControl::LoadWindowGeometry(ZeXMLElement& element)
{
    // A maximized window returns early, so its stored place and size are not applied.
    if (ze::detail::MayMaximize(*this) && element.HasAttribute("maximized") && element.GetAttribute().ToInt() != 0)
    {
        MaximizeWindow();
        flags.stateHadPosition = true;
        return;
    }
    if (!element.HasAttribute("WindowPos"))
        return;
    const ZePoint at = ScanPair(element.GetAttribute().ToString());
    // Both ZeClampToLayoutSize and SetWindowRect use minimalSize, so it has to be valid before
    // either runs.
    if (!flags.minimalSizeValid)
        ComputeMinimalSize();
    const ZeSize shown = GetShownSize();
    // The edges are worked out in 64 bits: a damaged or hand-written file may hold any 32-bit
    // numbers, and the window must still end up on a monitor rather than at a wrapped-around place.
    int64_t x1 = at.x, y1 = at.y;
    // Edges are inclusive: x1 = 100 with width 300 gives x2 = 399. This shown size stays in use
    // when no WindowSize is stored.
    int64_t x2 = x1 + shown.width - 1, y2 = y1 + shown.height - 1;
    if (element.HasAttribute("WindowSize"))
    {
        const ZePoint wh = ScanPair(element.GetAttribute().ToString());
        const double factor = ResizeFactorOf(this);
        // The clamp is done in double, before the cast, because converting an out-of-range double
        // to an integer is undefined.
        const auto scaled = [factor](int32_t length)
        { return static_cast<int32_t>(std::clamp<double>(std::round(length * factor), INT32_MIN, INT32_MAX)); };
        // A stored size never makes the window larger than its layout lets it grow.
        const ZeSize allowed = ZeClampToLayoutSize(*this, ZeSize{scaled(wh.x), scaled(wh.y)});
        x2 = x1 + allowed.width - 1;
        y2 = y1 + allowed.height - 1;
    }
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (system)
    {
        // The work area of the monitor nearest the stored place (the window is put there first, so
        // a window saved on a second monitor comes back on it) keeps the window reachable: first
        // back from the right and bottom, then onto the left and top edges, which win.
        position = at;
        const ZeRect area = system->GetWorkArea(this);
        // With an area of 0 to 1919, a window at 1800 to 2099 is 180 too far right and moves to
        // 1620 to 1919.
        auto clamp = [](int64_t& lo, int64_t& hi, int64_t areaLo, int64_t areaHi)
        {
            if (hi > areaHi)
            {
                lo -= hi - areaHi;
                hi = areaHi;
            }
            if (lo < areaLo)
            {
                hi += areaLo - lo;
                lo = areaLo;
            }
            // Cuts a window larger than the area. For 100 to 2299 in 0 to 1919, the steps above
            // give 0 to 2199, and this one 0 to 1919.
            hi = lo + std::min(hi - lo + 1, areaHi - areaLo + 1) - 1;
        };
        clamp(x1, x2, area.x1, area.x2);
        clamp(y1, y2, area.y1, area.y2);
    }
    // Without a window system the edges were not fitted to an area and may still lie outside 32
    // bits.
    const auto narrow = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const ZeRect r{narrow(x1), narrow(y1), narrow(x2), narrow(y2)};
    SetWindowRect(r);
    flags.stateHadPosition = true;
}

// Changes nothing in this control itself; it only passes the call down to the participating
// children.
void ZeControl::LoadDefaultState()
{
    for (int32_t i = 0; i < children.Count(); ++i)
        if (Participates(children[i]))
            children[i]->LoadDefaultState();
}

bool ZeControl::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parentWindow, bool alreadyNamed,
                           const ZeString& proposedName)
{
    ZePresetObject naming;
    if (!naming.SavePreset(preset, presetIndex, parentWindow, alreadyNamed, proposedName))
        return false;
    const bool subStates = flags.saveSubControlState;
    // Forces the children into the preset even if the control does not normally save them. The
    // scope exit below puts the flag back, also when saving throws.
    flags.saveSubControlState = true;
    auto restore = ZeScopeExit([this, subStates]() noexcept { flags.saveSubControlState = subStates; });
    // The element may also receive the window's place and collapsed state; LoadPreset leaves those
    // unread for this control.
    SaveState(*preset.FindOrAddSubItem(ZeString::Borrow("state")));
    return true;
}

bool ZeControl::LoadPreset(ZeXMLElement& preset)
{
    // A preset carries settings, not a place on the screen: the window stays where and as large
    // as it is, and the control keeps its collapsed state.
    const ZeControlFlags saved = flags;
    // Only this control's flags change. Children load with their own, so a collapsable child still
    // takes its collapsed state from the preset.
    flags.saveWindowPos = false;
    flags.saveWindowSize = false;
    flags.collapsable = false;
    flags.saveSubControlState = true;
    // Restores just these four flags rather than the whole saved copy, so that other flags changed
    // during loading keep their new values.
    auto restore = ZeScopeExit(
        [this, saved]() noexcept
        {
            flags.saveWindowPos = saved.saveWindowPos;
            flags.saveWindowSize = saved.saveWindowSize;
            flags.collapsable = saved.collapsable;
            flags.saveSubControlState = saved.saveSubControlState;
        });
    {
        // The window is laid out once when everything is loaded, not after each child's change.
        ZeControl* const live = window && window->flags.layoutLive ? window : nullptr;
        // If layout was already off, live is null and the flag is left alone, so an outer load is
        // not switched back to live layout too early.
        if (live)
            live->flags.layoutLive = false;
        auto relive = ZeScopeExit(
            [live]() noexcept
            {
                if (live)
                    live->flags.layoutLive = true;
            });
        // A preset without a "state" item gets an empty one here, which sends the participating
        // children to their default state.
        LoadState(*preset.FindOrAddSubItem(ZeString::Borrow("state")));
        Actualise();
    }
    // Comes after the inner block so that layoutLive is back on when the repaint is requested.
    RequestRepaint();
    return true;
}

// Saving and loading both get their path here, which keeps them on the same file. The name comes
// from the id, so controls sharing a module need different ids to have separate files.
ZeString ZeControl::GetStateFilePath() const
{
    const ZeString name = ZeWindowStateFile::GetFileName(id);
    return module ? module->GetDataPath_File_User(name, false) : ZeModule::GetRootDataPath_File_User(name, false);
}

// HideWindow calls this before it hides the native window, so the size and maximized state are
// still those on screen.
bool ZeControl::SaveStateFile()
{
    try
    {
        ZeXMLElement root;
        root.SetName(ZeString::Borrow("ControlState"));
        SaveState(root);
        return ZeWindowStateFile::Save(GetStateFilePath(), root);
    }
    catch (const ZeException&)
    {
        return true;
    }
}

// Returns 0 when the state was loaded and 1 when the file could not be loaded or a ZeException
// occurred. Whatever LoadState applied before an exception stays applied.
int32_t ZeControl::LoadStateFile()
{
    try
    {
        ZeXMLElement root;
        if (!ZeWindowStateFile::Load(GetStateFilePath(), root))
            return 1;
        LoadState(root);
        return 0;
    }
    catch (const ZeException&)
    {
        return 1;
    }
}

void ZeControl::HideShownWindow() noexcept
{
    if (!IsWindow() || !flags.visible)
        return;
    // HideWindow can save state and send notifications, and an exception leaving this noexcept
    // method would end the program, so all of them stop here.
    try
    {
        HideWindow();
    }
    catch (...)
    {
    }
}
