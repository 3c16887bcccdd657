#pragma once
// For the x11 tests of the program's forms: the program's own loop, a wait for what the
// X server hands over, and where a menu's row lies on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "X11Server.h"
#include "ui/menu/IMenu.h"
#include "ui/menu/MenuItem.h"
#include "ui/menu/UIMenu.h"
#include "win32/Windows.h"

namespace x11formtest {

// The program's loop: keys are offered to the windows first (Escape reaches a menu so).
inline void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Pumps the UI thread until `done`, for the input the X server hands over meanwhile.
inline bool WaitFor(const std::function<bool()>& done) { return x11test::WaitFor(done, Pump); }

inline std::string At(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// The screen point of the row of menu entry `id`.
inline POINT RowPoint(UI::CUIMenu* menu, int id) {
  for (int i = 0; i < menu->GetItemCount(); ++i) {
    UI::MenuItem* item = menu->GetItem(i);
    if (item->GetNode()->GetID() != id) continue;
    POINT at{40, item->GetPos() + item->GetHeight() / 2};
    ::ClientToScreen(menu->m_hWnd, &at);
    return at;
  }
  ADD_FAILURE() << "no row " << id;
  return POINT{};
}

}  // namespace x11formtest
