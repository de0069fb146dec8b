// The controls of ZeFileParameter: the path panel, path selector or edit box that shows its path,
// and their updates when the path or the folder's listing changes.
#include "plugin/parameters/kinds/ZeFileParameter.h"

#include "controls/edit/ZeEdit.h"
#include "core/files/ZeFile.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/panel/ZePathPanel.h"

// Builds the control that a file parameter's presentation calls for and keeps the two in step.
// User changes go through TakePathFromControl into the parameter, and parameter changes come back
// through OnChange to UpdateControl. Both directions meet at m_mainControl, which follows the
// newest control and turns null when that control is destroyed. Rescan uses the same pointer to
// bring the file list up to date.
ZeControl* ZeCreateFileControl(ZeFileParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint)
{
    ZeFileParameter* self = &parameter;
    ZeControl* made = nullptr;
    int32_t kind = 0;
    switch (self->m_presentation)
    {
    case ZeFilePresentation::FileList:
    {
        auto* panel = new ZePathPanel(parent, self->m_id, self);
        panel->FileClicked.AddHandler(self,
                                      [self, panel](ZeControlEventArgs&)
                                      {
                                          // Only the first selected file counts, and clicking the
                                          // file that is already the value, in whatever letter
                                          // case, sets nothing.
                                          ZeArray<ZeString> chosen;
                                          panel->GetSelectedFiles(chosen);
                                          if (chosen.Count() > 0 && !chosen[0].EqualsNoCase(self->GetFullPath()))
                                              self->TakePathFromControl(chosen[0], true);
                                      });
        made = panel;
        kind = 3;
        break;
    }
    case ZeFilePresentation::PathSelector:
    {
        auto* selector = new ZePathSelector(parent, self->m_id, self->m_baseFolder);
        selector->ShowPath(self->GetFullPath());
        selector->ChangeEvent.AddHandler(
            self, [self, selector](ZeControlEventArgs&)
            { self->TakePathFromControl(ZeFile::CombinePath(selector->rootPath, selector->GetPath()), true); });
        made = selector;
        break;
    }
    case ZeFilePresentation::EditBox:
    {
        // The edit box shows and takes m_path as it stands, where the other two presentations work
        // with GetFullPath; UpdateControl keeps to the same split.
        auto* edit = new ZeEdit(parent, self->m_id, self->m_path, false);
        edit->ChangeEvent.AddHandler(self, [self, edit](ZeControlEventArgs&)
                                     { self->TakePathFromControl(edit->GetText(), false); });
        made = edit;
        if (self->m_captioned)
        {
            // Placed by the parent itself with its caption: nothing for the caller to lay out.
            edit->SetMultiLine(false);
            edit->SetCaption(self->GetCaption(), 1);
            edit->minimalClientSize.width = 100;
        }
        break;
    }
    }
    // Runs after the switch, so a set width also replaces the captioned edit box's 100: with
    // m_controlWidth 250 the minimum becomes 250, with 0 it stays 100.
    if (self->m_controlWidth > 0)
        made->minimalClientSize.width = self->m_controlWidth;
    if (!self->m_help.IsEmpty())
        made->SetHelp(self->m_help);
    self->m_mainControl = made;
    made->DestroyEvent.AddHandler(self,
                                  [self, made](ZeControlEventArgs&)
                                  {
                                      // A newer control may have taken over by now; destroying the
                                      // older one must not cut the newer one off from updates.
                                      if (self->m_mainControl == made)
                                          self->m_mainControl = nullptr;
                                  });
    // Captures the parameter and not the control, so it can still run after the control is gone:
    // UpdateControl then finds null and returns.
    self->OnChange.AddHandlerUnique(self, [self](ZeParameterEventArgs&) { self->UpdateControl(); });
    if (hint != nullptr)
        *hint = kind;
    const bool placedByParent = self->m_presentation == ZeFilePresentation::EditBox && self->m_captioned;
    // A captioned edit box is reported as null both ways, yet m_mainControl still holds it, so it
    // goes on following the value.
    control = placedByParent ? nullptr : made;
    return placedByParent ? nullptr : made;
}

void ZeFileParameter::UpdateControl()
{
    if (m_mainControl == nullptr)
        return;
    // The casts below rely on the presentation being the one the control was made for.
    switch (m_presentation)
    {
    case ZeFilePresentation::FileList:
    {
        // A value in another folder (SetPath, a load, the host) shows that folder's list; a value
        // in the folder shown only repaints it.
        auto* panel = static_cast<ZePathPanel*>(m_mainControl);
        // With folder A shown, a new value in A only repaints, while one in B calls SetPath.
        const ZeString folder = ZeFile::GetDirectory(GetFullPath());
        if (!folder.IsEmpty() && !folder.EqualsNoCase(panel->GetCurrentFolder()))
            panel->SetPath(GetFullPath());
        else
            m_mainControl->RequestRepaint();
        break;
    }
    case ZeFilePresentation::PathSelector: static_cast<ZePathSelector*>(m_mainControl)->ShowPath(GetFullPath()); break;
    case ZeFilePresentation::EditBox: static_cast<ZeEdit*>(m_mainControl)->SetText(m_path); break;
    }
}

void ZeFileParameter::Rescan(bool rebuild)
{
    if (!IsFileList())
        return;
    {
        // The lock covers only the listing and is released at the end of this block, before the
        // panel is touched.
        ZeLockGuard guard(m_listLock, true, 1);
        m_listed = false;
        RefreshListLocked();
    }
    // The cast keeps null as null, so without a panel the listing is still refreshed and only the
    // display step is skipped.
    auto* panel = static_cast<ZePathPanel*>(m_mainControl);
    if (panel == nullptr)
        return;
    if (rebuild)
        panel->SetPath(GetFullPath());
    else
        panel->Refresh(ZeString());
}
