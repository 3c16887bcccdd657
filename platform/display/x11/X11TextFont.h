#pragma once
// The face that boxes, tips and balloons draw their text in through Xft (the skin's, for
// Chinese texts), and the measuring and wrapping of their texts in it.
#include <string>
#include <vector>

typedef struct _XDisplay Display;
struct _XftFont;

namespace display {

// Opens the face at `pixelSize` on a connection; null when it cannot be opened. Call it
// before any other Xft call on the connection: it makes the Render extension's record of
// the connection first, so that when the connection closes Xft frees its glyphs while that
// record is still there. (Otherwise Xft's last calls make a new record in the middle of the
// close, which outlives the connection, and a later connection at the same address would
// send its Render requests with the dead one's codes.)
_XftFont* OpenTextFont(Display* display, int pixelSize);

// The width the text takes in the face, in pixels.
int TextWidth(Display* display, _XftFont* font, const std::string& utf8);
// The text in UTF-8 lines: split at its line breaks and wherever a line would grow wider
// than `maxWidth` pixels (a line holds at least one character).
std::vector<std::string> WrapLines(Display* display, _XftFont* font, const std::wstring& text, int maxWidth);

}  // namespace display
