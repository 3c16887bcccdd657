#pragma once
// The system's web browser control (CLSID_WebBrowser), made by CoCreateInstance. Its
// page runs in a helper process, DorvWebHost, which holds the web engine: the control
// is a child window whose area the helper's view covers on the display (embedded in
// the top-level window's X window), or, with no window on a display, a view the helper
// keeps off-screen. The control speaks to the helper over a socket (WebHostWire.h).
//
// The helper is $DORV_WEBHOST, else DorvWebHost beside the running program. It must be
// able to reach an X display ($DISPLAY): without one the control cannot be made.
//
// Where bubblewrap is installed the helper's engine runs the pages' processes in its
// sandbox, which shows them of the user's files only the page folder below, read-only.
// The engine may decline that sandbox (in a container where bubblewrap does not work):
// the helper tells whether the pages are contained once the first page is there, and
// the first such report of the process is logged (SetLogSink).
#include <sys/types.h>

#include <functional>
#include <string>

#include "win32/OleAuto.h"
#include "win32/WinDef.h"

namespace webbrowser {

HRESULT CreateWebBrowser(REFIID iid, void** out);

// The program's own page folder: <runtime folder>/pages (win32/NamedObject.h), made
// when missing, a real folder of this user closed to others (mode 0700). The program
// writes the local pages it shows (its temporary HTML files) here: with the sandbox,
// the pages see no other folder. Empty when the runtime folder is refused.
std::string PageFolder();

// Where the control's log lines go (the containment report); by default the standard
// error, as "dorv: web pages: ..." lines. A program with a log of its own sets it; each
// log hears the first report of each state once.
void SetLogSink(std::function<void(const std::string&)> sink);

// For tests: the helper process of the browser control whose window is `hwnd` (0: none).
pid_t HelperProcessOf(HWND hwnd);

// Asks the helper of the browser control whose window is `hwnd` whether its pages'
// processes run contained in the engine's sandbox: webhost::kContained, kNotContained
// (`account` says why), or kContainmentUnknown (no page process yet, or no helper).
// On the control's thread.
int ContainmentOf(HWND hwnd, std::string* account = nullptr);

}  // namespace webbrowser
