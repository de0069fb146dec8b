// The controls of ZeFileParameter: the path panel, path selector or edit box that shows its path,
// and their updates when the path or the folder's listing changes.
#include "plugin/parameters/kinds/ZeFileParameter.h"

#include "controls/edit/ZeEdit.h"
#include "core/files/ZeFile.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "plugin/editors/panel/ZePathPanel.h"

ZeControl* ZeFileParameter::CreateControl(ZeControl* parent, ZeControl*& control, int32_t* hint)
{
    ZeControl* made = nullptr;
    int32_t kind = 0;
    switch (m_presentation)
    {
    case ZeFilePresentation::FileList:
    {
        auto* panel = new ZePathPanel(parent, m_id, this);
        panel->FileClicked.AddHandler(this,
                                      [this, panel](ZeControlEventArgs&)
                                      {
                                          ZeArray<ZeString> chosen;
                                          panel->GetSelectedFiles(chosen);
                                          if (chosen.Count() > 0 && !chosen[0].EqualsNoCase(GetFullPath()))
                                              TakePathFromControl(chosen[0], true);
                                      });
        made = panel;
        kind = 3;
        break;
    }
    case ZeFilePresentation::PathSelector:
    {
        auto* selector = new ZePathSelector(parent, m_id, m_baseFolder);
        selector->SetPath(GetSelectorText());
        selector->ChangeEvent.AddHandler(
            this, [this, selector](ZeControlEventArgs&)
            { TakePathFromControl(ZeFile::CombinePath(selector->rootPath, selector->GetPath()), true); });
        made = selector;
        break;
    }
    case ZeFilePresentation::EditBox:
    {
        auto* edit = new ZeEdit(parent, m_id, m_path, false);
        edit->ChangeEvent.AddHandler(this, [this, edit](ZeControlEventArgs&)
                                     { TakePathFromControl(edit->GetText(), false); });
        made = edit;
        if (m_captioned)
        {
            // Placed by the parent itself with its caption: nothing for the caller to lay out.
            edit->SetMultiLine(false);
            edit->SetCaption(GetCaption(), 1);
            edit->minimalClientSize.width = 100;
        }
        break;
    }
    }
    if (m_controlWidth > 0)
        made->minimalClientSize.width = m_controlWidth;
    if (!m_help.IsEmpty())
        made->SetHelp(m_help);
    m_mainControl = made;
    made->DestroyEvent.AddHandler(this,
                                  [this, made](ZeControlEventArgs&)
                                  {
                                      if (m_mainControl == made)
                                          m_mainControl = nullptr;
                                  });
    OnChange.AddHandlerUnique(this, [this](ZeParameterEventArgs&) { UpdateControl(); });
    if (hint != nullptr)
        *hint = kind;
    const bool placedByParent = m_presentation == ZeFilePresentation::EditBox && m_captioned;
    control = placedByParent ? nullptr : made;
    return placedByParent ? nullptr : made;
}

void ZeFileParameter::UpdateControl()
{
    if (m_mainControl == nullptr)
        return;
    switch (m_presentation)
    {
    case ZeFilePresentation::FileList: m_mainControl->RequestRepaint(); break;
    case ZeFilePresentation::PathSelector:
        static_cast<ZePathSelector*>(m_mainControl)->SetPath(GetSelectorText());
        break;
    case ZeFilePresentation::EditBox: static_cast<ZeEdit*>(m_mainControl)->SetText(m_path); break;
    }
}

void ZeFileParameter::Rescan(bool rebuild)
{
    if (!IsFileList())
        return;
    {
        ZeLockGuard guard(m_listLock, true, 1);
        m_listed = false;
        RefreshListLocked();
    }
    auto* panel = static_cast<ZePathPanel*>(m_mainControl);
    if (panel == nullptr)
        return;
    if (rebuild)
        panel->SetPath(GetFullPath());
    else
        panel->Refresh(ZeString());
}
