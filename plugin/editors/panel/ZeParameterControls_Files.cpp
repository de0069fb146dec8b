// ZeParameterControls: the controls of ZeFileParameter (the path panel, path selector or edit box
// that shows its path) and their updates when the path or the folder's listing changes.
#include "plugin/editors/panel/ZeParameterControls.h"

#include "controls/edit/ZeEdit.h"
#include "core/files/ZeFile.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "plugin/editors/panel/ZeParameterConnection.h"
#include "plugin/editors/panel/ZeParameterControls_Internal.h"
#include "plugin/editors/panel/ZePathPanel.h"
#include "plugin/parameters/kinds/ZeFileParameter.h"

// Builds one of three controls for a file parameter, chosen by its presentation, and keeps control
// and parameter in step. A user's change goes from the control's event into TakePathFromControl; a
// change of the parameter comes back through OnChange to UpdateControl, which looks up the
// registered main control and shows the new path. Creation therefore has to register the control
// before updates can reach it. Rescan is the separate route for a changed folder listing and
// concerns just the file list presentation.
ZeControl* ze::detail::CreateFileControl(ZeFileParameter& parameter, ZeControl* parent, ZeControl*& control,
                                         int32_t* hint)
{
    ZeFileParameter* self = &parameter;
    ZeControl* made = nullptr;
    int32_t kind = 0;
    switch (self->GetPresentation())
    {
    case ZeFilePresentation::FileList:
    {
        auto* panel = new ZePathPanel(parent, self->GetId(), self);
        panel->FileClicked.AddHandler(self,
                                      [self, panel](ZeControlEventArgs&)
                                      {
                                          ZeArray<ZeString> chosen;
                                          panel->GetSelectedFiles(chosen);
                                          // A click can leave nothing selected, and a click on the
                                          // current file is not taken again. The comparison
                                          // ignores case, so C:\A\Kick.wav chosen while
                                          // c:\a\kick.wav is set changes nothing.
                                          if (chosen.Count() > 0 && !chosen[0].EqualsNoCase(self->GetFullPath()))
                                              self->TakePathFromControl(chosen[0], true);
                                      });
        made = panel;
        kind = 3;
        break;
    }
    case ZeFilePresentation::PathSelector:
    {
        auto* selector = new ZePathSelector(parent, self->GetId(), self->GetBaseFolder());
        selector->ShowPath(self->GetFullPath());
        // The selector's path is joined to its root before it is handed over, whereas the edit box
        // below passes its text as typed.
        selector->ChangeEvent.AddHandler(
            self, [self, selector](ZeControlEventArgs&)
            { self->TakePathFromControl(ZeFile::CombinePath(selector->rootPath, selector->GetPath()), true); });
        made = selector;
        break;
    }
    case ZeFilePresentation::EditBox:
    {
        auto* edit = new ZeEdit(parent, self->GetId(), self->GetPath(), false);
        edit->ChangeEvent.AddHandler(self, [self, edit](ZeControlEventArgs&)
                                     { self->TakePathFromControl(edit->GetText(), false); });
        made = edit;
        if (self->IsCaptioned())
        {
            // Placed by the parent itself with its caption: nothing for the caller to lay out.
            edit->SetMultiLine(false);
            edit->SetCaption(self->GetCaption(), 1);
            edit->minimalClientSize.width = 100;
        }
        break;
    }
    }
    // Runs after the switch so that the parameter's own width wins: 240 replaces the 100 of a
    // captioned edit box, while 0 keeps it.
    if (self->GetControlWidth() > 0)
        made->minimalClientSize.width = self->GetControlWidth();
    const ZeString help = self->GetHelpText();
    if (!help.IsEmpty())
        made->SetHelp(help);
    // The control is the one that shows the path from now on; its connection goes with it.
    ZeParameterControls::SetMainControl(parameter, made);
    // The handler captures the parameter, not the control, so after a rebuild it updates whichever
    // control is registered at that moment.
    self->OnChange.AddHandlerUnique(self, [self](ZeParameterEventArgs&) { ZeParameterControls::UpdateControl(*self); });
    if (hint != nullptr)
        *hint = kind;
    // A captioned edit box is created and registered, yet both results are null; callers must not
    // read that null as a failure.
    const bool placedByParent = self->GetPresentation() == ZeFilePresentation::EditBox && self->IsCaptioned();
    control = placedByParent ? nullptr : made;
    return placedByParent ? nullptr : made;
}

void ZeParameterControls::UpdateControl(ZeFileParameter& parameter)
{
    ZeControl* control = GetMainControl(parameter);
    if (control == nullptr)
        return;
    // The casts below are unchecked and rely on the presentation still being the one the control
    // was created with.
    switch (parameter.GetPresentation())
    {
    case ZeFilePresentation::FileList:
    {
        // A value in another folder (SetPath, a load, the host) shows that folder's list; a value
        // in the folder shown only repaints it.
        auto* panel = static_cast<ZePathPanel*>(control);
        const ZeString folder = ZeFile::GetDirectory(parameter.GetFullPath());
        // A path without a folder part, or a folder differing only in letter case, leaves the list
        // where it is.
        if (!folder.IsEmpty() && !folder.EqualsNoCase(panel->GetCurrentFolder()))
            panel->SetPath(parameter.GetFullPath());
        else
            control->RequestRepaint();
        break;
    }
    case ZeFilePresentation::PathSelector:
        static_cast<ZePathSelector*>(control)->ShowPath(parameter.GetFullPath());
        break;
    case ZeFilePresentation::EditBox: static_cast<ZeEdit*>(control)->SetText(parameter.GetPath()); break;
    }
}

void ZeParameterControls::Rescan(ZeFileParameter& parameter, bool rebuild)
{
    if (parameter.GetPresentation() != ZeFilePresentation::FileList)
        return;
    // Comes before the panel lookup, so the parameter's list is renewed even while no control
    // shows it.
    parameter.RescanList();
    auto* panel = static_cast<ZePathPanel*>(GetMainControl(parameter));
    if (panel == nullptr)
        return;
    if (rebuild)
        panel->SetPath(parameter.GetFullPath());
    else
        panel->Refresh(ZeString());
}
