#include "framework/system/linux/View.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <utility>

namespace Vantor::System::Linux {

namespace {

/// A cursor drawn by the program. Rows of the art: 'X' is inside the shape,
/// anything else outside. A filled shape is black with a white rim around
/// it; an outlined one white with a black edge.
struct CursorArt {
  int width;
  int height;
  int hotX;
  int hotY;
  bool outlined;
  const char* const* rows;
};

// clang-format off
constexpr const char* kMoveRows[] = {
    "                   ",
    "         X         ",
    "        XXX        ",
    "       XXXXX       ",
    "      XXXXXXX      ",
    "        XXX        ",
    "    X   XXX   X    ",
    "   XX   XXX   XX   ",
    "  XXXXXXXXXXXXXXX  ",
    " XXXXXXXXXXXXXXXXX ",
    "  XXXXXXXXXXXXXXX  ",
    "   XX   XXX   XX   ",
    "    X   XXX   X    ",
    "        XXX        ",
    "      XXXXXXX      ",
    "       XXXXX       ",
    "        XXX        ",
    "         X         ",
    "                   ",
};

/// Also drawn turned by a quarter for the top-bottom cursor.
constexpr const char* kLeftRightRows[] = {
    "                 ",
    "    X       X    ",
    "   XX       XX   ",
    "  XXXXXXXXXXXXX  ",
    " XXXXXXXXXXXXXXX ",
    "  XXXXXXXXXXXXX  ",
    "   XX       XX   ",
    "    X       X    ",
    "                 ",
};

/// Also drawn mirrored for the north-east cursor.
constexpr const char* kNorthWestRows[] = {
    "             ",
    " XXXXX       ",
    " XXXX        ",
    " XXXX        ",
    " XXXXX       ",
    " X  XXX      ",
    "     XXX     ",
    "      XXX  X ",
    "       XXXXX ",
    "        XXXX ",
    "        XXXX ",
    "       XXXXX ",
    "             ",
};

constexpr const char* kHandRows[] = {
    "                ",
    "    XX          ",
    "   XXXX         ",
    "   XXXX         ",
    "   XXXX         ",
    "   XXXXXXXX     ",
    "   XXXXXXXXXXX  ",
    " XXXXXXXXXXXXXX ",
    " XXXXXXXXXXXXXX ",
    " XXXXXXXXXXXXXX ",
    "  XXXXXXXXXXXXX ",
    "  XXXXXXXXXXXXX ",
    "   XXXXXXXXXXX  ",
    "    XXXXXXXXXX  ",
    "    XXXXXXXXX   ",
    "    XXXXXXXXX   ",
    "                ",
};

constexpr const char* kZoomRows[] = {
    "                 ",
    "    XXXXX        ",
    "   XXXXXXX       ",
    "  XXX   XXX      ",
    " XXX  X  XXX     ",
    " XX   X   XX     ",
    " XX XXXXX XX     ",
    " XX   X   XX     ",
    " XXX  X  XXX     ",
    "  XXX   XXX      ",
    "   XXXXXXXXX     ",
    "    XXXXX XXX    ",
    "           XXX   ",
    "            XXX  ",
    "             XXX ",
    "              XX ",
    "                 ",
};
// clang-format on

constexpr CursorArt kMoveArt{19, 19, 9, 9, false, kMoveRows};
constexpr CursorArt kLeftRightArt{17, 9, 8, 4, false, kLeftRightRows};
constexpr CursorArt kNorthWestArt{13, 13, 6, 6, false, kNorthWestRows};
constexpr CursorArt kHandArt{16, 17, 4, 4, true, kHandRows};
constexpr CursorArt kZoomArt{17, 17, 4, 4, true, kZoomRows};

/// How the art is laid down: as drawn, turned a quarter (rows become
/// columns), or mirrored left to right.
enum class Placement { kAsDrawn, kTurned, kMirrored };

constexpr unsigned int kBlack = 0xFF000000u;
constexpr unsigned int kWhite = 0xFFFFFFFFu;

bool Inside(const CursorArt& art, Placement placement, int x, int y) {
  if (placement == Placement::kTurned) std::swap(x, y);
  if (placement == Placement::kMirrored) x = art.width - 1 - x;
  if (x < 0 || y < 0 || x >= art.width || y >= art.height) return false;
  return art.rows[y][x] == 'X';
}

unsigned int PixelOf(const CursorArt& art, Placement placement, int x, int y) {
  const bool inside = Inside(art, placement, x, y);
  bool edge = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (Inside(art, placement, x + dx, y + dy) != inside) edge = true;
  if (art.outlined) return inside ? (edge ? kBlack : kWhite) : 0;
  return inside ? kBlack : (edge ? kWhite : 0);
}

/// The art as a cursor, each pixel drawn scale × scale times so that it
/// keeps its size on dense screens; 0 when the server takes no colour cursors.
Cursor MakeCursor(Display* display, const CursorArt& art, Placement placement, int scale) {
  const bool turned = placement == Placement::kTurned;
  const int width = (turned ? art.height : art.width) * scale;
  const int height = (turned ? art.width : art.height) * scale;
  XcursorImage* image = XcursorImageCreate(width, height);
  if (!image) return 0;
  image->xhot = static_cast<XcursorDim>((turned ? art.hotY : art.hotX) * scale);
  image->yhot = static_cast<XcursorDim>((turned ? art.hotX : art.hotY) * scale);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->pixels[y * width + x] = PixelOf(art, placement, x / scale, y / scale);
  const Cursor cursor = XcursorImageLoadCursor(display, image);
  XcursorImageDestroy(image);
  return cursor;
}

/// A cursor of the theme by name, else the core font's shape.
Cursor LoadSystemCursor(Display* display, const char* name, unsigned int fallback) {
  const Cursor cursor = XcursorLibraryLoadCursor(display, name);
  return cursor ? cursor : XCreateFontCursor(display, fallback);
}

Cursor MakeHiddenCursor(Display* display, ::Window root) {
  static const char kEmpty[1] = {0};
  const Pixmap blank = XCreateBitmapFromData(display, root, kEmpty, 1, 1);
  XColor black{};
  const Cursor cursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
  XFreePixmap(display, blank);
  return cursor;
}

}  // namespace

View::Global::Global() : mConnection(&Connection::Aquire()) {
  if (mConnection->IsOpen()) CreateCursors();
}

View::Global::~Global() {
  if (!mConnection->IsOpen()) return;
  for (unsigned int i = 0; i < mOwnedCount; ++i) XFreeCursor(mConnection->GetDisplay(), mOwned[i]);
}

void View::Global::CreateCursors() {
  Display* display = mConnection->GetDisplay();
  // Themes that ask for large cursors get the drawn ones at twice the size.
  const int scale = XcursorGetDefaultSize(display) >= 32 ? 2 : 1;
  const bool colour = XcursorSupportsARGB(display);
  auto drawn = [&](const CursorArt& art, Placement placement, unsigned int fallback) {
    const Cursor cursor = colour ? MakeCursor(display, art, placement, scale) : 0;
    return cursor ? cursor : XCreateFontCursor(display, fallback);
  };
  const Cursor arrow = LoadSystemCursor(display, "left_ptr", XC_left_ptr);
  const unsigned long cursors[kMouseCursorCount] = {
      MakeHiddenCursor(display, mConnection->GetRoot()),
      arrow,
      arrow,
      drawn(kMoveArt, Placement::kAsDrawn, XC_fleur),
      drawn(kLeftRightArt, Placement::kAsDrawn, XC_sb_h_double_arrow),
      drawn(kLeftRightArt, Placement::kTurned, XC_sb_v_double_arrow),
      drawn(kNorthWestArt, Placement::kAsDrawn, XC_top_left_corner),
      drawn(kNorthWestArt, Placement::kMirrored, XC_top_right_corner),
      drawn(kHandArt, Placement::kAsDrawn, XC_hand2),
      LoadSystemCursor(display, "openhand", XC_hand1),
      LoadSystemCursor(display, "xterm", XC_xterm),
      arrow,
      drawn(kZoomArt, Placement::kAsDrawn, XC_crosshair),
  };
  for (unsigned int i = 0; i < kMouseCursorCount; ++i) {
    mCursors[i] = cursors[i];
    // Wait and deny share the arrow; it is freed once.
    if (i == kMouseCursorArrow || (cursors[i] != arrow && cursors[i])) mOwned[mOwnedCount++] = cursors[i];
  }
}

unsigned long View::Global::GetCursor(MouseCursor cursor) const noexcept {
  return mCursors[cursor < kMouseCursorCount ? cursor : kMouseCursorArrow];
}

MouseCursor View::Global::FindCursor(unsigned long cursor) const noexcept {
  for (unsigned int i = 0; i < kMouseCursorCount; ++i)
    if (mCursors[i] == cursor) return static_cast<MouseCursor>(i);
  return kMouseCursorArrow;
}

}  // namespace Vantor::System::Linux
