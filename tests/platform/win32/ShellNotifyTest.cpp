// The notification area, OLE's per-thread count and the common controls' start.
#include <gtest/gtest.h>

#include <cwchar>
#include <utility>

#include "win32/Windows.h"

namespace {

// Builds a notify-icon record for one window and id: cbSize is the whole record's size, and the
// tip copy stops at 127 characters so the 128-element szTip, zeroed by the value-initialisation,
// keeps its terminator.
NOTIFYICONDATAW Record(HWND window, UINT id, UINT flags, const wchar_t* tip) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  data.uFlags = flags;
  data.uCallbackMessage = 0x240D;
  std::wcsncpy(data.szTip, tip, 127);
  return data;
}

// Icons are keyed by window and id together: adding the same pair twice fails, and modifying or
// deleting a pair that was never added fails as well.
TEST(ShellNotifyTest, IconsAreAddedChangedAndRemovedByWindowAndId) {
  HWND window = reinterpret_cast<HWND>(0x1234);
  NOTIFYICONDATAW data = Record(window, 135, NIF_MESSAGE | NIF_TIP, L"Dorv");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));  // already there

  // Same window but id 136, so this record names no icon in the tray.
  NOTIFYICONDATAW other = Record(window, 136, NIF_TIP, L"other");
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &other));  // never added
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &other));

  // A change touches only what its flags name.
  NOTIFYICONDATAW balloon = Record(window, 135, NIF_INFO, L"ignored");
  std::wcscpy(balloon.szInfoTitle, L"title");
  std::wcscpy(balloon.szInfo, L"text");
  balloon.dwInfoFlags = NIIF_WARNING;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &balloon));
  // The change carried only NIF_INFO, so its tip "ignored" did not replace "Dorv" and the callback
  // message set at the add survives.
  std::vector<win32::TrayIcon> icons = win32::TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tip, L"Dorv");
  EXPECT_EQ(icons[0].callbackMessage, 0x240Du);
  EXPECT_EQ(icons[0].balloonTitle, L"title");
  EXPECT_EQ(icons[0].balloonText, L"text");
  EXPECT_EQ(icons[0].balloonFlags, NIIF_WARNING);
  // The balloon's time is held to 10-30 s, as the shell holds it.
  for (const auto& [asked, held] : {std::pair<UINT, UINT>{0, 10000}, {20000, 20000}, {60000, 30000}}) {
    // Traced per row: 0 is raised to 10000, 20000 is kept, and 60000 is cut to 30000.
    balloon.uTimeout = asked;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &balloon));
    EXPECT_EQ(win32::TrayIcons()[0].balloonTimeout, held) << asked;
  }

  // Deleting needs only the window and id, so the flags are cleared to show they play no part.
  data.uFlags = 0;
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_TRUE(win32::TrayIcons().empty());

  // Last error is zeroed first so the check proves the null record itself set
  // ERROR_INVALID_PARAMETER.
  SetLastError(0);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The first start returns S_OK and a nested one S_FALSE; OLE stays initialised until a matching
// number of OleUninitialize calls, here two.
TEST(ShellNotifyTest, OleCountsNestedStartsPerThread) {
  EXPECT_FALSE(win32::OleInitialized());
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  OleUninitialize();
  EXPECT_TRUE(win32::OleInitialized());
  OleUninitialize();
  EXPECT_FALSE(win32::OleInitialized());
  OleUninitialize();  // unbalanced: nothing
  // The extra OleUninitialize did not push the count below zero, so a single start begins afresh
  // with S_OK.
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  OleUninitialize();
}

TEST(ShellNotifyTest, CommonControlsCheckTheRecordSize) {
  // INITCOMMONCONTROLSEX is two DWORDs, so 8 is the only dwSize accepted; 12 is refused with
  // ERROR_INVALID_PARAMETER.
  INITCOMMONCONTROLSEX good{8, ICC_WIN95_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&good));
  INITCOMMONCONTROLSEX wrong{12, ICC_WIN95_CLASSES};
  SetLastError(0);
  EXPECT_FALSE(InitCommonControlsEx(&wrong));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null record is refused too.
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
