// ZeControl: construction, destruction, tree changes, ids and lookups.
#include "gui/ZeControl.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "drawing/ZeContent.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZePaintDispatch.h"
#include "gui/ZeSortedArray.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace
{
// Orders controls by id without regard to case; keys are ids or other controls.
struct CompareControlId
{
    int32_t operator()(const ZeControl* item, const ZeString& key) const noexcept
    {
        return item->id.CompareNoCase(0, key, 0, 2147483647);
    }
    int32_t operator()(const ZeControl* item, const ZeControl* key) const noexcept { return (*this)(item, key->id); }
};

void RemoveFrom(ZeArray<ZeControl*>& list, const ZeControl* control) noexcept
{
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        if (list[i] == control)
        {
            list.RemoveAt(i, true, false);
            return;
        }
    }
}

// A child that goes while its parent is deleted is the last entry of the parent's list (see
// ~ZeControl), so the search starts at the back; the list holds each child once.
void RemoveChildFrom(ZeArray<ZeControl*>& list, const ZeControl* child) noexcept
{
    for (int32_t i = list.Count() - 1; i >= 0; --i)
    {
        if (list[i] == child)
        {
            list.RemoveAt(i, true, false);
            return;
        }
    }
}
} // namespace

/// Sixteen buckets of controls, each sorted by id; the bucket is the low four bits of the id's
/// case-insensitive hash.
struct ZeControl::IdIndex
{
    ZeArray<ZeControl*> buckets[16];
    int32_t count = 0;

    static int Bucket(const ZeString& id) noexcept { return static_cast<int>(id.HashNoCase() & 15u); }
    void Add(ZeControl* control)
    {
        ZeSortedArray::Insert(buckets[Bucket(control->id)], control, CompareControlId{});
        ++count;
        for (ZeControl* child : control->children)
            Add(child);
    }
};

ZeControl::ZeControl(RootTag, ZeModule* rootModule) noexcept
{
    ApplyDefaults();
    flags.isRoot = true;
    module = rootModule;
}

ZeControl::ZeControl(ZeControl* parentControl, const ZeString& controlId)
{
    ZE_ASSERT(parentControl && "a control needs a parent; a window passes the root control");
    ApplyDefaults();
    id = controlId;
    module = parentControl->module;
    if (parentControl->flags.isRoot)
    {
        window = this;
    }
    else
    {
        parent = parentControl;
        window = parentControl->window;
        parentControl->children.Add(this);
    }
    colorize = parentControl->colorize;
    position = {};
    size = {};
}

ZeControl* ZeControl::ZeControl_Spacer(ZeControl* parentControl, const ZeString& controlId, ZeSize spacerSize)
{
    auto* spacer = new ZeControl(parentControl, controlId);
    spacer->controlType = 0;
    spacer->minimalClientSize = spacerSize;
    spacer->layoutRatio = {0, 0};
    return spacer;
}

void ZeControl::ApplyDefaults() noexcept
{
    flags = ZeControlFlags{};
    layer = 0;
    id = ZeString("IDNotDefined");
    maximalSize = {2147483647, 2147483647};
    layoutRatio = {100, 100};
    plasticAspect = 1.0f;
    ownCollapsed = false;
    collapsed = &ownCollapsed;
    collapsedBound = true;
    layoutPlacement = 1;
    captionType = 0;
    controlType = 4;
    fontIndex = 0;
    captionButtonSet = 31;
    colorize = ZeColor::FromRGBA(0x80, 0x80, 0x80, 0);
    resizingBorderSize = 24;
    if (const ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        flags.closeOnDeactivate = system->closeOnDeactivateDefault;
}

void ZeControl::RequestDeferredUpdate()
{
    if (ZeWindows* windows = ZeWindows::Get())
        windows->AddDeferredInvalidate(this);
}

ZeControl::~ZeControl()
{
    // A control waiting for the next tick must not be invalidated after it is gone, and a window
    // (also one listed without a native window) must not stay in the window list.
    if (ZeWindows* windows = ZeWindows::Get())
    {
        if (IsWindow())
            windows->RemoveWindow(this);
        else
            windows->RemoveDeferredInvalidate(this);
    }
    if (flags.isRoot)
        return;
    // Nothing relayouts or paints while the tree comes apart.
    ZeControl* const win = window;
    const bool wasLive = win->flags.layoutLive;
    win->flags.layoutLive = false;

    // A handler that throws is caught and logged by the event itself; nothing escapes here.
    ZeControlEventArgs args;
    args.control = this;
    DestroyEvent.ExecuteImmediately(args);

    for (ZeControl* child : children)
    {
        try
        {
            child->OnParentDestroying();
        }
        catch (...)
        {
        }
    }
    ResetInteractionState(true);
    LeaveOwnerLayout();
    DeleteLayouts();
    flags.stylePrepared = false;
    // The children go first to last, each leaving this list in its destructor. Taken from the
    // front, each would move all the others down one place (quadratic in the number of siblings):
    // the list is turned round once, so that the child that goes is always its last entry.
    std::reverse(children.begin(), children.end());
    while (!children.IsEmpty())
        delete children[children.Count() - 1];
    DeleteCaptionButtons();
    ForgetInputLinks();
    if (parent)
    {
        RemoveChildFrom(parent->children, this);
        // A sibling this control labels must not keep a pointer to it, nor its label one to this.
        // The links go both ways so that deleting many siblings does not look through them all.
        if (labelled && labelled->label == this)
            labelled->label = nullptr;
        if (label && label->labelled == this)
            label->labelled = nullptr;
    }
    idIndex.reset();
    if (IsWindow())
    {
        if (flags.hasNativeWindow)
        {
            if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
                system->DestroyNativeWindow(this);
            flags.hasNativeWindow = false;
        }
        flags.autoSaveState = false;
        EndOwnedWindows();
        if (ownerWindow)
            RemoveFrom(ownerWindow->ownedWindows, this);
    }
    if (win != this)
        win->flags.layoutLive = wasLive;
}

void ZeControl::EndOwnedWindows()
{
    // Closing and hiding can change the lists walked here: the walks go over copies.
    const std::vector<ZeControl*> owned(ownedWindows.begin(), ownedWindows.end());
    ownedWindows.Clear();
    for (ZeControl* w : owned)
    {
        w->ownerWindow = nullptr;
        for (ZeControl* inner : std::vector<ZeControl*>(w->ownedWindows.begin(), w->ownedWindows.end()))
            inner->CloseWindow();
        if (!w->flags.modal)
            w->HideWindow();
        else if (w->flags.hasNativeWindow)
        {
            if (w->flags.nonBlockingModal)
            {
                w->modalResult = 2;
                w->HideWindow();
            }
            else if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
                system->EndModalLoop(w, 2);
        }
    }
}

void ZeControl::ForgetInputLinks() noexcept
{
    // No ancestor, filter list or pending drag may keep pointing at a deleted control.
    for (ZeControl* c = parent; c; c = c->parent)
    {
        if (c->hoverChild == this)
            c->hoverChild = nullptr;
        if (c->captureChild == this)
            c->captureChild = nullptr;
        if (c->focusedChild == this)
            c->focusedChild = nullptr;
    }
    if (window && window != this)
        RemoveFrom(window->messageFilters, this);
    if (ZeWindows::s_dragSource == this)
        ZeWindows::s_dragSource = nullptr;
    if (s_inputWindow == this)
        s_inputWindow = nullptr;
}

void ZeControl::LeaveOwnerLayout() noexcept
{
    if (ownerLayout)
    {
        ownerLayout->RemoveControl(this);
    }
    else if (parent && parent->overlayControl == this)
    {
        parent->overlayControl = nullptr;
        flags.layoutManaged = false;
    }
}

void ZeControl::DeleteLayouts() noexcept
{
    while (!layouts.IsEmpty())
    {
        ZeLayout* layout = layouts[layouts.Count() - 1];
        layouts.RemoveAt(layouts.Count() - 1, true, false);
        delete layout;
    }
}

void ZeControl::ResetInteractionState(bool clearWindowFocus) noexcept
{
    if (clearWindowFocus && window)
        window->focusedControl = nullptr;
    tabNext = nullptr;
    tabPrevious = nullptr;
    scrollOffset = {};
    hoverChild = nullptr;
    captureChild = nullptr;
    focusedControl = nullptr;
    focusedChild = nullptr;
    messageFilters.Clear();
}

void ZeControl::ReleaseStyleResources() noexcept
{
    if (!flags.stylePrepared)
        return;
    flags.stylePrepared = false;
    if (window && window->paintDispatch)
        window->paintDispatch->ControlReleased(this);
    if (ZeGuiStyleServices* services = ZeGuiStyleServices::Get())
        services->ReleaseControl(*this);
    for (ZeControl* child : children)
        child->ReleaseStyleResources();
}

int32_t ZeControl::ComputePlasticSize(int32_t, int32_t)
{
    throw ZeException(ZeString(), ZeString("Service \"compute plastic control size\" is not implemented."), 1);
}

void ZeControl::SetWindowInSubtree(ZeControl* newWindow) noexcept
{
    for (ZeControl* child : children)
    {
        child->window = newWindow;
        child->SetWindowInSubtree(newWindow);
    }
}

void ZeControl::PropagateWindow() noexcept
{
    SetWindowInSubtree(window);
}

int32_t ZeControl::CountDescendants() const noexcept
{
    int32_t n = children.Count();
    for (const ZeControl* child : children)
        n += child->CountDescendants();
    return n;
}

void ZeControl::SortChildren()
{
    children.Sort(&CompareSortIndex);
}

void ZeControl::BuildIdIndex()
{
    auto index = std::make_unique<IdIndex>();
    index->Add(this);
    idIndex = std::move(index);
}

ZeControl* ZeControl::FindControl(const ZeString& key) const
{
    if (id.CompareNoCase(0, key, 0, 2147483647) == 0)
        return const_cast<ZeControl*>(this);
    if (idIndex)
    {
        const ZeArray<ZeControl*>& bucket = idIndex->buckets[IdIndex::Bucket(key)];
        const int32_t at = ZeSortedArray::Find(bucket, 0, bucket.Count() - 1, key, CompareControlId{});
        return at >= 0 ? bucket[at] : nullptr;
    }
    for (const ZeControl* child : children)
    {
        if (ZeControl* found = child->FindControl(key))
            return found;
    }
    return nullptr;
}

ZeString ZeControl::GetIdPath(int32_t maxLength) const
{
    ZeArray<const ZeControl*> chain;
    for (const ZeControl* c = this; c; c = c->parent)
        chain.Add(c);
    ZeString path;
    bool first = true;
    for (int32_t i = chain.Count() - 1; i >= 0; --i)
    {
        const ZeString& part = chain[i]->id;
        if (part.Length() == 0)
            continue;
        if (!first)
            path.Append(ZeString("_"));
        first = false;
        if (maxLength >= 0 && part.Length() > maxLength)
            path.Append(part.Mid(0, maxLength));
        else
            path.Append(part);
    }
    return path;
}

int32_t ZeControl::FindBackgroundType() const noexcept
{
    for (const ZeControl* c = parent; c; c = c->parent)
    {
        const int32_t t = c->controlType;
        if (t == 2 || (t >= 3 && t <= 5) || t == 17 || t == 23)
            return t;
    }
    return 2;
}

void ZeControl::ApplyColorize() noexcept
{
    for (ZeCaptionButton* button : captionButtons)
    {
        if (!button->keepOwnColor)
            button->colorize = colorize;
    }
    for (ZeControl* child : children)
    {
        child->colorize = colorize;
        child->ApplyColorize();
    }
}

void ZeControl::FireChangeEvent() noexcept
{
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.ExecuteImmediately(args);
}

bool ZeControl::DeleteChildren(int32_t start)
{
    // A capture below this control goes with the children: the chain above and the window system let go.
    if (captureChild && !IsWindow())
        ReleaseCaptureChain();
    if (overlayControl)
    {
        overlayControl->flags.layoutManaged = false;
        overlayControl = nullptr;
    }
    DeleteLayouts();
    if (start == 0)
        flags.stylePrepared = false;
    // The focused control is taken before anything is deleted: each nested deletion clears the
    // window's focus pointer, which would hide it from the later checks.
    ZeControl* const focused = window ? window->focusedControl : nullptr;
    bool focusDeleted = false;
    // The children that go: every one from start on, except those flagged to stay; the child that
    // stands first in the list goes regardless of its flag. They are moved behind the others (both
    // groups keeping their order) and deleted from the back, so that each leaves the list as its
    // last entry: taken from the front, each would move all the others down one place, and deleting
    // many children would cost time quadratic in their number.
    const int32_t from = start < 0 ? 0 : start;
    std::unordered_set<const ZeControl*> doomed;
    for (int32_t i = from; i < children.Count(); ++i)
        if (i == 0 || !children[i]->flags.keepOnDelete)
            doomed.insert(children[i]);
    std::stable_partition(children.begin(), children.end(),
                          [&doomed](const ZeControl* child) { return doomed.count(child) == 0; });
    while (!children.IsEmpty() && doomed.count(children[children.Count() - 1]) != 0)
    {
        ZeControl* child = children[children.Count() - 1];
        if (captureChild == child && !child->captureChild)
            ReleaseCaptureChain();
        for (const ZeControl* c = focused; c && !focusDeleted; c = c->parent)
            focusDeleted = c == child;
        child->DeleteChildren(0);
        doomed.erase(child);
        delete child;
    }
    ResetInteractionState(true);
    return focusDeleted;
}

void ZeControl::MoveLastChildTo(int32_t index)
{
    const int32_t count = children.Count();
    if (count == 0)
        return;
    children.Move(count - 1, std::clamp(index, 0, count - 1));
}

void ZeControl::PostChangeOnEvent(ZeControlEvent& event)
{
    event.AddHandler(this,
                     [this](ZeControlEventArgs&)
                     {
                         ZeControlEventArgs args;
                         args.control = this;
                         ChangeEvent.Post(args);
                     });
}

void ZeControl::MoveChildrenTo(ZeControl* target, bool fullRelayout)
{
    if (!target || target == this)
        return;
    target->DeleteChildren(0);
    for (ZeControl* child : children)
    {
        child->ReleaseStyleResources();
        child->parent = target;
        child->window = target->window;
        child->SetWindowInSubtree(target->window);
        target->children.Add(child);
    }
    children.Clear();
    if (target->overlayControl && target->overlayControl != overlayControl)
        target->overlayControl->flags.layoutManaged = false;
    target->overlayControl = overlayControl;
    overlayControl = nullptr;
    for (ZeLayout* layout : layouts)
        target->layouts.Add(layout);
    layouts.Clear();
    ResetInteractionState(true);
    target->ResetInteractionState(true);
    // Both windows changed shape: lay them out again, or at least repaint both ends of the move.
    if (fullRelayout)
    {
        window->RequestLayout();
        if (target->window != window)
            target->window->RequestLayout();
    }
    else
    {
        window->flags.minimalSizeValid = false;
        target->window->flags.minimalSizeValid = false;
        RequestRepaint();
        target->RequestRepaint();
    }
    // Controls that take dropped files may have come into the target's window.
    target->PropagateAcceptFiles();
}

void ZeControl::SetParent(ZeControl* newParent)
{
    if (newParent == parent)
        return;
    LeaveOwnerLayout();
    ReleaseStyleResources();
    if (parent)
        RemoveFrom(parent->children, this);
    parent = newParent;
    if (parent)
    {
        window = parent->window;
        parent->children.Add(this);
    }
    else
    {
        window = this;
    }
    SetWindowInSubtree(window);
    window->ResetInteractionState(true);
    // The control (or one inside it) may take dropped files, which its new window must then take.
    if (flags.acceptsDroppedFiles)
        SetAcceptsDroppedFiles(true);
    else
        PropagateAcceptFiles();
}

void ZeControl::GetHelp(ZeXMLElement& element) const
{
    if (help.Length() > 0)
        element.SetAttribute("info", ZeVariant(help));
}

bool ZeControl::DragOver(ZeControl* source, const ZeString& text, ZePoint point)
{
    return parent ? parent->DragOver(source, text, point) : false;
}

bool ZeControl::Drop(ZeControl* source, const ZeString& text, ZePoint point)
{
    return parent ? parent->Drop(source, text, point) : false;
}

void ZeControl::DragFinished(ZeControl*, const ZeString&, ZePoint, bool)
{
}

bool ZeControl::AcceptFiles(const ZeArray<ZeString>& paths)
{
    return parent ? parent->AcceptFiles(paths) : false;
}

void ZeControl::PostNotify()
{
    ZeControlEventArgs args;
    args.control = this;
    NotifyEvent.Post(args);
}

ZeObject* ZeControl::GetStyle() const noexcept
{
    // A window without a style of its own paints with its module's current style.
    if (ZeObject* own = window ? window->style : style)
        return own;
    const auto* guiModule = dynamic_cast<const ZeWindowsModule*>(module);
    return guiModule ? guiModule->GetStyle() : nullptr;
}

ZeObject* ZeControl::GetScaledStyle() const noexcept
{
    ZeObject* unscaled = GetStyle();
    ZeGuiStyleServices* services = ZeGuiStyleServices::Get();
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!unscaled || !services || !system || !window)
        return unscaled;
    try
    {
        return services->GetForScale(*unscaled, system->GetScale(window));
    }
    catch (...)
    {
        // A copy that cannot be made leaves the window painting with the style itself.
        return unscaled;
    }
}

void ZeControl::SetStyle(ZeObject* newStyle)
{
    if (GetScaledStyle() == newStyle)
        return;
    ReleaseStyleResources();
    style = newStyle;
    if (GetScaledStyle())
        RequestLayout();
}

void ZeControl::TakeStyleFrom(const ZeControl* other)
{
    if (!other || !other->window || (window && other->window->style == window->style))
        return;
    ReleaseStyleResources();
    style = other->window->style;
    if (GetScaledStyle())
        RequestLayout();
}

void ZeControl::GetColorize(ZeColor& color) const noexcept
{
    color = colorize;
    const ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (system && !(controlType > 6 ? system->colorizeTypesAbove6 : system->colorizeOtherTypes))
        color.a = 0;
}
