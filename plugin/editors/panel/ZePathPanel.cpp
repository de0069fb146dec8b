/*
 * Shows a file parameter's path in a file list and writes favourites and dropped files back into
 * that parameter. The parameter holds the path and the list follows it: the constructor seeds the
 * list from it, and a chosen favourite or a drop sets the parameter first, then the list, then
 * posts ChangeEvent. The check box works on the parameter's own byte. The favourites menu is
 * rebuilt at each opening, and its values come back through OnFavouriteChosen.
 */
#include "plugin/editors/panel/ZePathPanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlAcceptFilesT.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "plugin/parameters/kinds/ZeFileParameter.h"

#include <algorithm>

namespace
{
// Tree icons, list icons, and no list icons for a one-extension filter.
constexpr uint16_t kSelectorOptions = 0x08 | 0x10 | 0x20;

constexpr char kFavouritesHelp[] =
    "<name>Favourites</name> button lets you manage your personal favourites. Since you may have several file "
    "libraries installed on your system, it may be clumsy to search for them every time. Instead you can simply "
    "store them in favourites and then quickly go to the particular location without exploring the whole system.";

// The "Favourites" button, which also takes a file or folder dropped on it for the panel's parameter.
class FavouritesButton final : public ZeControlAcceptFilesT<ZeButton>
{
public:
    explicit FavouritesButton(ZePathPanel* panel)
        : ZeControlAcceptFilesT<ZeButton>(panel, ZeString("Favourites"), ZeContentPtr(ZeString("Favourites"), 24))
        , m_panel(panel)
    {
    }

    // The panel does the work, since it knows the parameter and the list that has to follow it.
    bool AcceptFiles(const ZeArray<ZeString>& paths) override { return m_panel->AcceptFavouriteDrop(paths); }

private:
    ZePathPanel* m_panel;
};
} // namespace

ZePathPanel::ZePathPanel(ZeControl* parent, const ZeString& id, ZeFileParameter* parameter_,
                         const ZeString& favouritesFile)
    : ZeFileSelector(parent, id, ZeString(), parameter_->GetFileTypes(), kSelectorOptions)
    , parameter(parameter_)
    , m_favourites(favouritesFile)
{
    minimalClientSize.width = 400;
    // An empty path is not handed to the selector, which then keeps the place it starts with.
    const ZeString start = parameter->GetFullPath();
    if (!start.IsEmpty())
        SetPath(start);

    auto* row = new ZeSideLayout(this, 3);
    customPath = new ZeCheckBox(this, ZeString("CustomPath"), ZeContentPtr(ZeString("Custom path"), 24),
                                ZeCheckStateReference::Outside(parameter->GetCustomPathByte()));
    // The check box has its state in the parameter's byte, so nothing is copied here; the handler
    // only repaints and reports the change.
    customPath->ChangeEvent.AddHandler(this,
                                       [this](ZeControlEventArgs&)
                                       {
                                           RequestRepaint();
                                           FireChangeEvent();
                                       });
    row->AddControl(customPath);
    favouritesButton = new FavouritesButton(this);
    favouritesButton->SetHelp(ZeString(kFavouritesHelp));
    favouritesButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OpenFavouritesMenu(); });
    row->AddControl(favouritesButton);
    // The row takes its place along the bottom edge before the selector's own layouts share the rest.
    layouts.Move(layouts.Count() - 1, 0);
}

ZePathPanel::~ZePathPanel() = default;

void ZePathPanel::LoadState(ZeXMLElement& element)
{
    ZeFileSelector::LoadState(element);
    StateEvent.ExecuteImmediately(ZeControlEventArgs{0, this, {}});
}

void ZePathPanel::OpenFavouritesMenu()
{
    // An empty text means the favourites were read without trouble. Otherwise the user sees the
    // message and the menu still opens.
    const ZeString damage = m_favourites.Open(parameter->GetPath(), parameter->IsCustomPath());
    if (!damage.IsEmpty())
        ShowErrorBox(this, ZeContentPtr(damage, 24), ZeString());

    auto* menu = new ZeMenu(this, ZeString("Menu"));
    // GetFavouritesMenu looks the menu up in this slot.
    ZeMenuOwnerSlot::Hold(this, menu);
    const std::vector<ZeFavouriteMenuItem> items = m_favourites.GetMenuItems();
    for (size_t i = 0; i < items.size(); ++i)
    {
        // Sets the last item apart from the favourites: with three items the separator comes
        // before index 2.
        if (i + 1 == items.size())
            menu->AddSeparator();
        // The value given here returns as the event's code and tells OnFavouriteChosen what was
        // picked.
        menu->AddMenuItem(items[i].text, -1, items[i].value);
    }
    menu->ChosenEvent.AddHandler(this, [this](ZeControlEventArgs& args)
                                 { OnFavouriteChosen(static_cast<int32_t>(args.code)); });
    if (menu->flags.hasNativeWindow)
        menu->ShowAtCursor();
}

bool ZePathPanel::AcceptFavouriteDrop(const ZeArray<ZeString>& paths)
{
    // Only the first path counts. If it is empty or does not exist, later ones are not tried.
    if (paths.IsEmpty() || paths[0].IsEmpty() || !ZeFile::Exists(paths[0], false))
        return false;
    const ZeString& path = paths[0];
    // Outside the base folder the path is the user's own: kept as it is, marked custom.
    const ZeString& base = parameter->GetBaseFolder();
    const int32_t n = std::min(base.Length(), path.Length());
    parameter->SetCustomPath(path.CompareNoCase(0, base, 0, n) != 0);
    parameter->SetPath(path);
    // Read back from the parameter, so the list shows the full path even if the parameter keeps a
    // shorter one.
    SetPath(parameter->GetFullPath());
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
    RequestRepaint();
    return false;
}

ZeMenu* ZePathPanel::GetFavouritesMenu() const
{
    // Null comes back both for an empty slot and for a held object of another type.
    return dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(this));
}

void ZePathPanel::OnFavouriteChosen(int32_t value)
{
    try
    {
        // Decided before Choose, which may store or delete an entry and so change the count. With
        // three favourites, the values 0 to 2 qualify.
        const bool favourite = value >= 0 && value < m_favourites.GetCount();
        // Choose works on local copies, so the parameter stays as it was if it fails or throws.
        ZeString path = parameter->GetPath();
        bool custom = parameter->IsCustomPath();
        // Storing or deleting a favourite leaves the parameter alone, so no change is posted for
        // it.
        if (!m_favourites.Choose(value, path, custom) || !favourite)
            return;
        parameter->SetCustomPath(custom);
        parameter->SetPath(path);
        // A favourite with an empty path clears the parameter's path but leaves the list where it
        // is.
        if (!path.IsEmpty())
            SetPath(parameter->GetFullPath());
        ZeControlEventArgs args;
        args.control = this;
        ChangeEvent.Post(args);
        RequestRepaint();
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 24), ZeString());
    }
}
