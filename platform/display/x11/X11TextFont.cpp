/*
 * Opens the text face through Xft, measures text by its advance, and wraps text greedily one
 * character at a time against a pixel width.
 */
#include "display/x11/X11TextFont.h"

#include "win32/CodePage.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

namespace display {

XftFont* OpenTextFont(Display* display, int pixelSize) {
  int eventBase = 0, errorBase = 0;
  XRenderQueryExtension(display, &eventBase, &errorBase);  // none: Xft draws with the core protocol
  const std::string name = "WenQuanYi Zen Hei,DejaVu Sans:pixelsize=" + std::to_string(pixelSize);
  return XftFontOpenName(display, DefaultScreen(display), name.c_str());
}

int TextWidth(Display* display, XftFont* font, const std::string& utf8) {
  XGlyphInfo extents;
  XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()),
                     &extents);
  // xOff is the pen's advance past the text, which can differ from the inked extent.
  return extents.xOff;
}

std::vector<std::string> WrapLines(Display* display, XftFont* font, const std::wstring& text, int maxWidth) {
  std::vector<std::string> lines;
  std::wstring line;
  auto flush = [&] {
    lines.push_back(WideToUtf8(line));
    line.clear();
  };
  for (wchar_t c : text) {
    // A carriage return is dropped, so a CRLF pair breaks the line once.
    if (c == L'\r') continue;
    if (c == L'\n') {
      flush();
      continue;
    }
    std::wstring next = line + c;
    // The line is flushed before a character that would overflow it, and only when the line is not
    // empty. A character wider than maxWidth therefore stands alone, and empty text still yields
    // one empty line.
    if (!line.empty() && TextWidth(display, font, WideToUtf8(next)) > maxWidth) flush();
    line += c;
  }
  flush();
  return lines;
}

}  // namespace display
