/*
 * One process-wide desktop keeps its state behind a single mutex: the virtual screen size, an
 * optional presenter, a message box handler, queued answers and the record of every box. Calls
 * that need the presenter copy its shared_ptr under the lock and use it after the lock is
 * released, so a presenter replaced meanwhile stays alive until those calls return. ShowMessageBox
 * asks, in order, the handler, the presenter, the queued answers and the box type's default
 * button, and records the call whichever of them answered. The pump functions dispatch the calling
 * thread's messages and are meant for that thread.
 */
#include "display/Desktop.h"

#include <chrono>

#include "win32/MessageQueue.h"

namespace display {

Desktop& Desktop::Get() {
  static Desktop* desktop = new Desktop;  // used by windows until process end
  return *desktop;
}

RECT Desktop::ScreenRect() const {
  std::lock_guard guard(m_lock);
  return RECT{0, 0, m_width, m_height};
}

RECT Desktop::WorkArea() const {
  RECT area;
  // A presenter that reports a work area wins; otherwise the virtual screen minus the taskbar, so
  // the default 1280x800 screen with 40 pixels of taskbar gives {0, 0, 1280, 760}.
  if (std::shared_ptr<Presenter> presenter = CurrentPresenter(); presenter && presenter->WorkArea(&area)) return area;
  std::lock_guard guard(m_lock);
  return RECT{0, 0, m_width, m_height - m_taskbar};
}

void Desktop::SetScreenSize(int width, int height, int taskbarHeight) {
  std::lock_guard guard(m_lock);
  m_width = width;
  m_height = height;
  m_taskbar = taskbarHeight;
}

int DefaultMessageBoxAnswer(UINT type) {
  // The default button bits sit above the type bits: MB_DEFBUTTON2 (0x100) shifts down to index 1.
  int defButton = static_cast<int>((type & MB_DEFMASK) >> 8);
  // Rows are indexed by the MB_TYPEMASK value, MB_OK (0) to MB_CANCELTRYCONTINUE (6), with buttons
  // in their left-to-right order.
  static const std::vector<std::vector<int>> kButtons = {
      {IDOK},           {IDOK, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO},    {IDRETRY, IDCANCEL}, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}};
  UINT kind = type & MB_TYPEMASK;
  // An unknown type answers IDOK, and a default index past the row falls back to the first button:
  // MB_YESNO|MB_DEFBUTTON2 gives IDNO, while MB_OK|MB_DEFBUTTON3 gives IDOK.
  if (kind >= kButtons.size()) return IDOK;
  const auto& buttons = kButtons[kind];
  return buttons[static_cast<size_t>(defButton) < buttons.size() ? defButton : 0];
}

bool Desktop::UseSystemDisplay() {
  auto presenter = MakeSystemPresenter();
  if (!presenter) return false;
  SetPresenter(std::move(presenter));
  return true;
}

void Desktop::SetPresenter(std::unique_ptr<Presenter> presenter) {
  SIZE size;
  if (presenter && presenter->ScreenSize(&size)) SetScreenSize(size.cx, size.cy, 0);  // a display's work area is its own
  std::shared_ptr<Presenter> old;
  {
    std::lock_guard guard(m_lock);
    old = std::move(m_presenter);
    m_presenter = std::move(presenter);
  }
  // The old one goes outside the lock: its input thread may be asking the desktop meanwhile.
}

std::shared_ptr<Presenter> Desktop::CurrentPresenter() const {
  std::lock_guard guard(m_lock);
  return m_presenter;
}

bool Desktop::HasPresenter() const {
  std::lock_guard guard(m_lock);
  return m_presenter != nullptr;
}

unsigned long Desktop::NativeWindow(HWND hwnd) const {
  std::shared_ptr<Presenter> presenter = CurrentPresenter();
  return presenter ? presenter->NativeWindow(hwnd) : 0;
}

bool Desktop::MoveByManager(HWND hwnd, POINT start) const {
  std::shared_ptr<Presenter> presenter = CurrentPresenter();
  return presenter && presenter->MoveByManager(hwnd, start);
}

bool Desktop::StandOver(long pid, HWND owner) const {
  std::shared_ptr<Presenter> presenter = CurrentPresenter();
  return presenter && presenter->StandOver(pid, owner);
}

void Desktop::ReturnFocus(HWND hwnd) const {
  if (std::shared_ptr<Presenter> presenter = CurrentPresenter()) presenter->ReturnFocus(hwnd);
}

int Desktop::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  MessageBoxCall call{owner, text, caption, type, 0};
  MessageBoxHandler handler;
  std::shared_ptr<Presenter> presenter;
  {
    std::lock_guard guard(m_lock);
    handler = m_handler;
    presenter = m_presenter;
  }
  // The handler runs without the lock held, so it may call back into the desktop; returning 0
  // passes the box on to the presenter.
  if (handler) call.answer = handler(call);
  if (call.answer == 0 && presenter) call.answer = presenter->ShowMessageBox(call);
  std::lock_guard guard(m_lock);
  // The queued answer is taken under the lock, so two boxes on different threads never take the
  // same one.
  if (call.answer == 0 && !m_answers.empty()) {
    call.answer = m_answers.front();
    m_answers.pop_front();
  }
  if (call.answer == 0) call.answer = DefaultMessageBoxAnswer(type);
  // Every box is recorded with its final answer, whichever source gave it.
  m_boxes.push_back(call);
  return call.answer;
}

void Desktop::PushMessageBoxAnswer(int answer) {
  std::lock_guard guard(m_lock);
  m_answers.push_back(answer);
}

void Desktop::SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard guard(m_lock);
  m_handler = std::move(handler);
}

std::vector<MessageBoxCall> Desktop::MessageBoxes() const {
  std::lock_guard guard(m_lock);
  return m_boxes;
}

void Desktop::ClearMessageBoxes() {
  std::lock_guard guard(m_lock);
  m_boxes.clear();
  // Answers queued but not yet used are dropped too, so they cannot answer a later test's boxes.
  m_answers.clear();
}

int Desktop::PumpUntilIdle() {
  int count = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessage already removed the WM_QUIT, so it is posted again for the thread's own loop;
      // it is not counted.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++count;
  }
  return count;
}

bool Desktop::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  // Real time bounds this safety net: a test clock may stand still meanwhile.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto queue = win32::MessageQueue::Current();
  for (;;) {
    PumpUntilIdle();
    // The condition is checked before the deadline, so a timeout of 0 still pumps once and
    // succeeds when the work is already done.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Short slices, so that work finished without a message is seen too.
    queue->WaitForInputFor(std::chrono::milliseconds(5));
  }
}

}  // namespace display
