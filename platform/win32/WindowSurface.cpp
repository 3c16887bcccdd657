/*
 * Keeps one 32-bit surface per top-level window, shared by the window and all its descendants, and
 * an optional shape region per window. GetDC and GetWindowDC return a device context that draws
 * into the root's surface at the window's offset, clipped to the part of the window that is
 * visible. CaptureClient, CaptureScreenImage and PictureOf read the surfaces back; lit carets are
 * inverted only in these copies. A surface is made when first needed at the root's window size and
 * remade when that size changes; DropWindowSurface forgets both the surface and the region.
 */
#include "win32/WindowSurface.h"

#include <map>
#include <mutex>

#include "win32/Caret.h"
#include "win32/Gdi.h"
#include "win32/GdiDc.h"
#include "win32/GdiDraw.h"
#include "win32/GdiRegion.h"
#include "win32/Metrics.h"
#include "win32/WinError.h"
#include "win32/WindowTable.h"

namespace win32 {

namespace {

// The surfaces' lock is taken after the window lock, never before: nothing here asks the
// window layer anything while holding it.
struct Surfaces {
  std::mutex lock;
  // Keyed by the root window. A null pointer can be stored when making the bitmap failed.
  std::map<HWND, std::shared_ptr<GdiBitmap>> pixels;             // top-level windows
  // A window without an entry has no region and shows its whole rectangle.
  std::map<HWND, juce::RectangleList<int>> regions;             // window coordinates
};

Surfaces& TheSurfaces() {
  // Never destroyed, so calls made during static destruction still find it.
  static Surfaces* surfaces = new Surfaces;  // windows may go during exit
  return *surfaces;
}

// Converts edges to x, y, width and height.
juce::Rectangle<int> Box(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

std::shared_ptr<GdiBitmap> NewSurface(int width, int height) {
  // The negative height makes the rows top-down. A width or height of 0 or less gives a 1-pixel
  // side.
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), std::max(width, 1), -std::max(height, 1), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::shared_ptr<GdiBitmap> surface = GdiBitmap::Create(header, nullptr, false);
  if (surface) {  // what a window shows before it paints: its frame's face colour
    juce::Image image = surface->Image();
    juce::Graphics g(image);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    g.fillAll(juce::Colour(GetRValue(face), GetGValue(face), GetBValue(face)));
  }
  return surface;
}

// The surface of a top-level window of the given size: made on first use, and remade at a
// new size keeping what fits of the old pixels.
std::shared_ptr<GdiBitmap> SurfaceOf(HWND root, int width, int height) {
  Surfaces& s = TheSurfaces();
  std::lock_guard guard(s.lock);
  // operator[] adds an empty entry for a root seen for the first time.
  std::shared_ptr<GdiBitmap>& surface = s.pixels[root];
  int w = std::max(width, 1), h = std::max(height, 1);
  // An unchanged size returns the same shared bitmap, so drawing is kept.
  if (surface && surface->Width() == w && surface->Height() == h) return surface;
  std::shared_ptr<GdiBitmap> fresh = NewSurface(w, h);
  // The old pixels are copied to the top-left corner. A larger window keeps its old picture with
  // the new strip in the face colour; a smaller one is cropped.
  if (surface && fresh) {
    juce::Image to = fresh->Image();
    juce::Graphics g(to);
    g.drawImageAt(surface->Image(), 0, 0);
  }
  surface = fresh;
  return surface;
}

// Never creates a surface. Null for a root that has none yet.
std::shared_ptr<GdiBitmap> ExistingSurface(HWND root) {
  Surfaces& s = TheSurfaces();
  std::lock_guard guard(s.lock);
  auto found = s.pixels.find(root);
  return found == s.pixels.end() ? nullptr : found->second;
}

struct Placement {
  // The top-level ancestor whose surface the window draws into.
  HWND root = nullptr;
  RECT rootRect{};                 // screen
  juce::Rectangle<int> area;       // the window's client (or whole) rectangle, screen
  juce::RectangleList<int> visible;  // the same within its ancestors' client areas, less what
                                     // WS_CLIPCHILDREN and WS_CLIPSIBLINGS keep out, screen
};

juce::Rectangle<int> ScreenRectOf(HWND hwnd) {
  // A failed GetWindowRect leaves an empty rectangle at 0,0.
  RECT r{};
  GetWindowRect(hwnd, &r);
  return Box(r);
}

// Keeps the visible children (WS_CLIPCHILDREN) or the siblings above (WS_CLIPSIBLINGS) out.
void ExcludeOverlapping(HWND hwnd, bool nonClient, juce::RectangleList<int>& visible) {
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  // Children clip only a client DC; a non-client DC draws over them.
  if ((style & WS_CLIPCHILDREN) && !nonClient)
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (IsWindowVisible(c)) visible.subtract(ScreenRectOf(c));
  // Only child windows clip siblings. GW_HWNDPREV walks toward the top of the z-order, so only the
  // visible siblings above the window are removed.
  if ((style & WS_CHILD) && (style & WS_CLIPSIBLINGS))
    for (HWND s = GetWindow(hwnd, GW_HWNDPREV); s; s = GetWindow(s, GW_HWNDPREV))
      if (IsWindowVisible(s)) visible.subtract(ScreenRectOf(s));
}

bool PlacementOf(HWND hwnd, bool nonClient, Placement* out) {
  // Fails with ERROR_INVALID_WINDOW_HANDLE, leaving `out` untouched.
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  out->root = GetAncestor(hwnd, GA_ROOT);
  // A window without a root ancestor is its own root.
  if (!out->root) out->root = hwnd;
  GetWindowRect(out->root, &out->rootRect);
  if (nonClient) {
    RECT r;
    GetWindowRect(hwnd, &r);
    out->area = Box(r);
  } else {
    RECT client;
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // The client area in screen coordinates: its screen origin plus the client width and height.
    out->area = {origin.x, origin.y, client.right, client.bottom};
  }
  // The visible part starts as the area within the root's window rect.
  out->visible = juce::RectangleList<int>(out->area.getIntersection(Box(out->rootRect)));
  ExcludeOverlapping(hwnd, nonClient, out->visible);
  // Each ancestor, up to and including the root, clips the area to its client area. The root
  // itself is never clipped this way, so a top-level window keeps its frame.
  for (HWND a = hwnd; a != out->root;) {
    a = GetAncestor(a, GA_PARENT);
    if (!a) break;
    RECT client;
    GetClientRect(a, &client);
    POINT origin{0, 0};
    ClientToScreen(a, &origin);
    out->visible.clipTo(juce::Rectangle<int>(origin.x, origin.y, client.right, client.bottom));
  }
  return true;
}

juce::Image CopyRgb(GdiBitmap& surface, juce::Rectangle<int> part) {
  // The part is clipped to the surface first. An empty part gives an invalid Image.
  part = part.getIntersection({0, 0, surface.Width(), surface.Height()});
  if (part.isEmpty()) return {};
  juce::Image out(juce::Image::RGB, part.getWidth(), part.getHeight(), false);
  juce::Image::BitmapData data(out, juce::Image::BitmapData::writeOnly);
  for (int y = 0; y < part.getHeight(); ++y)
    for (int x = 0; x < part.getWidth(); ++x) {
      RGBQUAD p = surface.Pixel(part.getX() + x, part.getY() + y);
      // The unused fourth byte is dropped.
      data.setPixelColour(x, y, juce::Colour(p.rgbRed, p.rgbGreen, p.rgbBlue));
    }
  return out;
}

// Calls `invert(x, y)` for each pixel of the lit carets of `root` on a picture whose top left
// corner is at `origin` on the screen: pictures show the caret, surfaces never hold it.
template <typename Invert>
void DrawCarets(HWND root, POINT origin, int width, int height, Invert invert) {
  for (const LitCaret& caret : LitCarets()) {
    if (caret.root != root) continue;
    // The caret is kept in screen coordinates and moved by `origin` into picture coordinates, then
    // clipped to 0..width and 0..height.
    RECT r = caret.screen;
    OffsetRect(&r, -origin.x, -origin.y);
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(height, static_cast<int>(r.bottom)); ++y)
      for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(width, static_cast<int>(r.right)); ++x) invert(x, y);
  }
}

void InvertCarets(juce::Image::BitmapData& data, HWND root, POINT origin) {
  DrawCarets(root, origin, data.width, data.height, [&](int x, int y) {
    // Each of the three channels becomes 255 minus its value, so inverting twice gives the
    // original back.
    juce::Colour c = data.getPixelColour(x, y);
    data.setPixelColour(x, y, juce::Colour(static_cast<juce::uint8>(255 - c.getRed()), static_cast<juce::uint8>(255 - c.getGreen()),
                                           static_cast<juce::uint8>(255 - c.getBlue())));
  });
}

}  // namespace

HDC WindowDc(HWND hwnd, bool nonClient) {
  Placement at;
  if (!PlacementOf(hwnd, nonClient, &at)) return nullptr;
  // The surface has the root's window size; a resize of the root remakes it here.
  auto surface = SurfaceOf(at.root, at.rootRect.right - at.rootRect.left, at.rootRect.bottom - at.rootRect.top);
  if (!surface) return nullptr;
  // Where the window's area starts inside the root's surface.
  POINT offset{at.area.getX() - at.rootRect.left, at.area.getY() - at.rootRect.top};
  juce::RectangleList<int> bounds = at.visible;
  // The visible part is moved from screen into surface coordinates and kept within the surface.
  bounds.offsetAll(-at.rootRect.left, -at.rootRect.top);
  bounds.clipTo(juce::Rectangle<int>(0, 0, surface->Width(), surface->Height()));
  // Returns a GDI handle for the new DC, or null for an invalid window or a surface that could not
  // be made.
  return static_cast<HDC>(AddGdiObject(std::make_unique<GdiDc>(hwnd, surface, offset, bounds)));
}

juce::Image CaptureClient(HWND hwnd) {
  Placement at;
  if (!PlacementOf(hwnd, false, &at)) return {};
  // Uses only an existing surface, so a window that never drew gives an invalid image rather than
  // the face colour.
  auto surface = ExistingSurface(at.root);
  if (!surface) return {};
  juce::Image image = CopyRgb(*surface, at.area.translated(-at.rootRect.left, -at.rootRect.top));
  if (image.isValid()) {
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    // The caret origin is the client's screen position, matching the coordinates of the carets.
    InvertCarets(data, at.root, POINT{at.area.getX(), at.area.getY()});
  }
  return image;
}

juce::Image CaptureScreenImage() {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  juce::Image screen(juce::Image::RGB, std::max(width, 1), std::max(height, 1), false);
  // Uncovered screen shows the desktop background colour.
  COLORREF desk = GetSysColor(COLOR_BACKGROUND);
  juce::Graphics g(screen);
  g.fillAll(juce::Colour(GetRValue(desk), GetGValue(desk), GetBValue(desk)));
  std::vector<HWND> tops = TopLevelWindows();
  juce::Image::BitmapData data(screen, juce::Image::BitmapData::readWrite);
  // The list is walked from its end, so a window earlier in the list is drawn later and covers the
  // ones after it.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    HWND top = *it;
    RECT r;
    if (!IsWindowVisible(top) || !GetWindowRect(top, &r)) continue;
    auto surface = ExistingSurface(top);
    // A visible window that never drew gets a new face-coloured surface here.
    if (!surface) surface = SurfaceOf(top, r.right - r.left, r.bottom - r.top);
    if (!surface) continue;
    std::optional<juce::RectangleList<int>> region;
    {
      Surfaces& s = TheSurfaces();
      std::lock_guard guard(s.lock);
      auto found = s.regions.find(top);
      if (found != s.regions.end()) region = found->second;
    }
    // Surface coordinates: the whole surface, cut to the window's region, then to the screen. With
    // r.left at -50, the clip starts at column 50, and that column lands at screen x 0.
    juce::RectangleList<int> shown(juce::Rectangle<int>(0, 0, surface->Width(), surface->Height()));
    if (region) shown.clipTo(*region);
    shown.clipTo(juce::Rectangle<int>(-r.left, -r.top, width, height));
    for (const auto& part : shown)
      for (int y = part.getY(); y < part.getBottom(); ++y)
        for (int x = part.getX(); x < part.getRight(); ++x) {
          RGBQUAD p = surface->Pixel(x, y);
          data.setPixelColour(r.left + x, r.top + y, juce::Colour(p.rgbRed, p.rgbGreen, p.rgbBlue));
        }
    InvertCarets(data, top, POINT{0, 0});  // under the windows above, as on a screen
  }
  return screen;
}

bool PictureOf(HWND topLevel, WindowPicture* picture) {
  // Fails for a window that no longer exists.
  if (!IsWindow(topLevel) || !GetWindowRect(topLevel, &picture->rect)) return false;
  picture->visible = IsWindowVisible(topLevel) != FALSE;
  {
    std::lock_guard guard(WindowLock());
    const Window* w = LookupWindowLocked(topLevel);
    // Takes icons[1] when set, otherwise icons[0]; null when the window has gone from the table.
    picture->icon = !w ? nullptr : w->icons[1] ? w->icons[1] : w->icons[0];
  }
  // Creates the surface or resizes it to the window's current rect, so the picture always has the
  // window's size.
  auto surface = SurfaceOf(topLevel, picture->rect.right - picture->rect.left, picture->rect.bottom - picture->rect.top);
  if (!surface) return false;
  picture->width = surface->Width();
  picture->height = surface->Height();
  // 4 bytes per pixel, rows top-down with no padding.
  picture->pixels.resize(static_cast<size_t>(picture->width) * picture->height * 4);
  BYTE* out = picture->pixels.data();
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x, out += 4) {
      RGBQUAD p = surface->Pixel(x, y);
      out[0] = p.rgbBlue, out[1] = p.rgbGreen, out[2] = p.rgbRed, out[3] = 0;
    }
  // Carets are drawn in window coordinates, by subtracting the window's screen origin.
  DrawCarets(topLevel, POINT{picture->rect.left, picture->rect.top}, picture->width, picture->height, [&](int x, int y) {
    BYTE* p = &picture->pixels[(static_cast<size_t>(y) * picture->width + x) * 4];
    p[0] = static_cast<BYTE>(255 - p[0]), p[1] = static_cast<BYTE>(255 - p[1]), p[2] = static_cast<BYTE>(255 - p[2]);
  });
  Surfaces& s = TheSurfaces();
  std::lock_guard guard(s.lock);
  auto found = s.regions.find(topLevel);
  // Cleared first, so a reused picture does not keep an earlier region.
  picture->region.reset();
  if (found != s.regions.end()) {
    picture->region.emplace();
    // The region is copied as edges in window coordinates.
    for (const auto& r : found->second) picture->region->push_back(RECT{r.getX(), r.getY(), r.getRight(), r.getBottom()});
  }
  return true;
}

bool InWindowRegion(HWND hwnd, POINT screen) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return false;
  Surfaces& s = TheSurfaces();
  std::lock_guard guard(s.lock);
  auto found = s.regions.find(hwnd);
  // Without a region it returns true without looking at the point. With one, the point is moved to
  // window coordinates and tested.
  return found == s.regions.end() || found->second.containsPoint(juce::Point<int>(screen.x - r.left, screen.y - r.top));
}

// Erasing a handle that has no entry does nothing.
void DropWindowSurface(HWND hwnd) {
  Surfaces& s = TheSurfaces();
  std::lock_guard guard(s.lock);
  s.pixels.erase(hwnd);
  s.regions.erase(hwnd);
}

}  // namespace win32

HDC GetDC(HWND window) {
  // A client DC for a window. A null window gets a GdiDc built with false, not tied to any
  // surface.
  if (window) return win32::WindowDc(window, false);
  return static_cast<HDC>(win32::AddGdiObject(std::make_unique<win32::GdiDc>(false)));
}

HDC GetWindowDC(HWND window) {
  // A non-client DC covers the whole window rect, with children not clipped out.
  if (window) return win32::WindowDc(window, true);
  return GetDC(nullptr);
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::optional<juce::RectangleList<int>> area;
  if (region) {
    // An unknown region handle returns 0 and leaves the window's region as it was.
    auto* found = win32::FindGdi<win32::GdiRegion>(region);
    if (!found) return 0;
    area = found->Area();
    DeleteObject(region);  // the window owns the region from now on
  }
  {
    win32::Surfaces& s = win32::TheSurfaces();
    std::lock_guard guard(s.lock);
    // A null region removes the entry, so the whole rectangle shows again.
    if (area)
      s.regions[hwnd] = *area;
    else
      s.regions.erase(hwnd);
  }
  // Returns 1 once the region is stored, whether or not it redraws.
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  // Copies the window's region into the caller's region. ERROR for an unknown region handle or a
  // window without a region; otherwise the region's complexity.
  auto* target = win32::FindGdi<win32::GdiRegion>(region);
  if (!target) return ERROR;
  win32::Surfaces& s = win32::TheSurfaces();
  std::lock_guard guard(s.lock);
  auto found = s.regions.find(hwnd);
  if (found == s.regions.end()) return ERROR;
  target->Area() = found->second;
  return target->Complexity();
}
