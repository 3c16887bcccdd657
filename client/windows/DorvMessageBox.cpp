/*
 * A modal message box built from a skin panel. SetContent must run before Create, because Create
 * uses the title it stores; Create makes the window and sends click events to OnClick.
 * OnBuildControlAfter builds the panel named by SetContent, styles the icon for the kind, finds
 * the two buttons and sets the tab order. OnSetSkinData sizes the frame to the panel and centres
 * it on the owner. The modal result is 1 for the confirm button and 0 for cancel.
 */
#include "client/windows/DorvMessageBox.h"

#include "ui/controls/UIPanel.h"
#include "ui/skin/FormConfig.h"
#include "ui/skin/UISkinManager.h"

namespace {

constexpr DWORD kBoxStyle = 0x80040000;  // WS_POPUP | WS_THICKFRAME
constexpr int kClickEvent = 1;
// The frame's height beyond the inner panel's.
constexpr int kFrameExtraHeight = 30;

}  // namespace

CDorvMessageBox::CDorvMessageBox() { SetObjectID(L"DorvMessageBox"); }

void CDorvMessageBox::SetContent(int kind, CString title, CString panelName) {
  m_nKind = kind;
  m_strTitle = title;
  m_strPanelName = panelName;
}

// Kinds 0 to 6 map to a style name; any other kind gets an empty style. For example, kind 2 gives
// "ErrorIcon" and kind 7 gives none.
CString CDorvMessageBox::IconStyle(int kind) {
  static const wchar_t* const kStyles[] = {L"InfoIcon",    L"WarningIcon", L"ErrorIcon", L"SuccessIcon",
                                           L"HelpIcon",    L"SmileIcon",   L"CryIcon"};
  return kind >= 0 && kind < static_cast<int>(std::size(kStyles)) ? CString(kStyles[kind]) : CString();
}

int CDorvMessageBox::Create(CWnd* owner) {
  // The window starts as a 1x1 rect at the origin; OnSetSkinData supplies the real size and
  // position through the form's config.
  if (!UI::CUIForm::Create(kBoxStyle, L"MergeFormClass", m_strTitle, owner, 0, CRect(0, 0, 1, 1))) return 0;
  CenterWindow();
  BringWindowToTop();
  ListenEvent(kClickEvent, fastdelegate::MakeDelegate(this, &CDorvMessageBox::OnClick));
  return 1;
}

// Clicks from any other control leave the box open, and the handler still returns 1.
int CDorvMessageBox::OnClick(UI::CUIControl* sender, void*) {
  if (sender && sender == m_pConfirmButton)
    EndDialog(1);
  else if (sender && sender == m_pCancelButton)
    EndDialog(0);
  return 1;
}

BOOL CDorvMessageBox::OnBuildControlAfter() {
  UI::CUISkinManager* skins = UI::CUISkinManager::GetInstance();
  CString path;
  // For the panel "InnerPanelExit", the node looked up is "BuildRoot InnerPanelExit".
  path.Format(L"%s %s", L"BuildRoot", static_cast<const wchar_t*>(m_strPanelName));
  void* node = skins ? skins->GetBuildNode(path) : nullptr;
  if (!node) return FALSE;
  auto* panel = new UI::CUIPanel;
  panel->SetObjectID(m_strPanelName);
  // On a failed build or registration the panel is released here, and the form reports failure.
  if (!panel->BuildFromXML(node) || !RegisterControl(panel)) {
    panel->Release();
    return FALSE;
  }
  if (UI::CUIControl* icon = FindControlRecusive(L"MessageIcon")) icon->SetCss(IconStyle(m_nKind));
  SetKeyFocusControl(this);
  ClearTABOrder();
  m_pConfirmButton = FindControlRecusive(L"ConfirmButton");
  m_pCancelButton = FindControlRecusive(L"CancleButton");
  if (m_pConfirmButton) AddTABOrder(m_pConfirmButton);
  if (m_pCancelButton) AddTABOrder(m_pCancelButton);
  // Enter on a fresh box cancels; a box with nothing to cancel (a refusal, a
  // notice) answers Enter with its only button.
  if (UI::CUIControl* first = m_pCancelButton ? m_pCancelButton : m_pConfirmButton) first->SetKBFocused(TRUE);
  return TRUE;
}

void CDorvMessageBox::OnSetSkinData() {
  auto* config = dynamic_cast<UI::_FormConfig*>(GetSkinConfig(CString()));
  UI::CUIControl* panel = FindControlRecusive(m_strPanelName);
  if (config && panel) {
    const CSize size = panel->GetSize();
    CRect& r = config->m_rcPosition;
    r.right = size.cx;
    // A 400x150 panel gives a frame rect of 0,0,400,180.
    r.bottom = size.cy + kFrameExtraHeight;
    UI::CUISkinManager* skins = UI::CUISkinManager::GetInstance();
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    // Without an owner, or during a theme change, the rect stays at the origin with the panel's
    // size.
    if (owner && !(skins && skins->IsThemeChanging())) {
      RECT p{};
      ::GetWindowRect(owner, &p);
      const int width = r.Width(), height = r.Height();
      // For example, an owner spanning x 100 to 700 and a box 400 wide give left = 100 + 300 - 200
      // = 200.
      r.left = p.left + (p.right - p.left) / 2 - width / 2;
      r.top = p.top + (p.bottom - p.top) / 2 - height / 2;
      r.right = r.left + width;
      r.bottom = r.top + height;
    }
  }
  // The base class runs after the rect has been adjusted, so it uses the new position.
  UI::CUIForm::OnSetSkinData();
}
